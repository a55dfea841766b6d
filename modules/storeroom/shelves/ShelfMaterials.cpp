// The materials of a shelf and the scan buffers (ShelfMaterials.h).

#include "modules/storeroom/shelves/ShelfMaterials.h"

#include "modules/storeroom/window/StockNames.h"

#include "common/catalog/Tfr_SPRAV_MATERIALOV_NEW.h"
#include "common/entry/FrameMakers.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/Tfr_mkCustomForm.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/MPlayer.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <vector>

namespace storeroom {

using common::TmySQL_Work;

namespace {

// Fills a storeroom shelf with materials, from a searchable list or from a buffer of scanned
// codes, and takes them off again. The screen holds two data sets, clListMatsSeeAll and
// clListMatShelf, whose rows are marked through isChecked; the put and remove actions collect
// keys, run one statement per material and then reload the shelf. BufferId is kept both in the
// screen and in its buffer list, so that scans go to the buffer being displayed. The server,
// ShelfId and StockId have to be set before the first search, as RegisterShelfScreens does.
bool Marked(const data::TClientDataSet& list) {
    const auto* f = list.FindField("isChecked");
    return f && !f->IsNull() && f->AsBoolean();
}

// Writes isChecked and SGS1 together, 0 for a marked row and -1 for an unmarked one, so the two
// stay in step. The list must have a current row: Edit on an empty data set would begin a new
// record, which is why callers test for that or walk the rows.
void SetMark(data::TClientDataSet& list, bool value) {
    list.Edit();
    list.FieldByName("isChecked").SetAsBoolean(value);
    list.FieldByName("SGS1").SetAsInteger(value ? 0 : -1);
    list.Post();
}

// A missing field and a null value both give an empty string, so callers can test for empty
// without asking which it was.
std::string FieldText(const data::TClientDataSet& list, const char* field) {
    const auto* f = list.FindField(field);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

// The values of a field over the rows that pass a test (the cursor is left on the first row).
std::vector<std::string> Collect(data::TClientDataSet& list, const char* field,
                                 const std::function<bool(const data::TClientDataSet&)>& take) {
    // The values are copied out before a caller runs its statements, so its loop does not depend
    // on the cursor or on a later reload. A closed list gives no values, and that loop then does
    // nothing.
    std::vector<std::string> values;
    if (!list.Active()) return values;
    // Rows that pass the test but have an empty value are skipped, so no statement is built with
    // an empty key. Equal values are not merged.
    for (list.First(); !list.Eof(); list.Next())
        if (take(list) && !FieldText(list, field).empty()) values.push_back(FieldText(list, field));
    list.First();
    return values;
}

} // namespace

// ---- the buffer's codes

TListMaterialsBuffer::TListMaterialsBuffer(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("ListMaterialsBuffer");
    LoadProviderName = "clListMaterialsBuffer";
    SetListCaption("Буфер материалов");
    SetShowExportButton(true);
    // The first two buttons are hidden because EditRecord answers mode 3 alone, which is what the
    // third button sends.
    RzToolButton1->SetVisible(false);
    RzToolButton2->SetVisible(false);
    RzToolButton3->OnClick = [this](vcl::TObject*) { EditRecord(3); };
    SetupGrid();
}

void TListMaterialsBuffer::SetupGrid() {
    // The old columns go first, otherwise a second call would add the same six again.
    DBGridEh1->ClearColumns();
    const struct {
        const char* field;
        const char* caption;
        int width;
    } columns[] = {{"idSostFind", "Код ошибки", 80},
                   {"isNew", " ", 24},
                   {"dtPutData", "Дата и время сканирования", 80},
                   {"SCode", "Штрих-код (сканированный)", 120},
                   {"CodeMaterial", "Код (старое поле)", 120},
                   {"NameMaterial", "Наименование материала", 250}};
    for (const auto& c : columns) {
        auto& column = DBGridEh1->AddColumn(c.field);
        column.SetTitleCaption(c.caption);
        column.SetWidth(c.width);
    }
}

// The text is built anew from the current BufferId, so the id has to be set before a load. Clear
// is needed because Add appends to what the last load left.
void TListMaterialsBuffer::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idTempTable uniqueidentifier;");
    LoadSQL.Add("set  @idTempTable=" + TmySQL_Work::Quoted(BufferId) + ";");
    LoadSQL.Add("exec dbo.prsys_stock_LoadListTempBufferTablesData @idTempTable;");
}

// Deletes the current scanned row after a question and does nothing for a mode other than 3 or
// without a row. The clinic and the record key both come from the row itself.
void TListMaterialsBuffer::EditRecord(int mode) {
    if (mode != 3 || !clLoadData->Active() || clLoadData->IsEmpty()) return;
    if (vcl::MessageDlg("Вы хотите удалить данную позицию?", vcl::mtConfirmation, vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    // The screen's SetServer gives this list RemoteServer only, so the connection is passed on to
    // SQLWork right before it is used.
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->ExecSQL(TmySQL_Work::Lines(
        {"declare @idglobal_Clinic uniqueidentifier;", "declare @idRecord uniqueidentifier;",
         "set @idglobal_Clinic=" + TmySQL_Work::Quoted(FieldText(*clLoadData, "idglobal_Clinic")),
         "set @idRecord=" + TmySQL_Work::Quoted(FieldText(*clLoadData, "idRecord")),
         "exec [dbo].[prsys_stock_del_tmp_BufferTablesData] @idglobal_Clinic,@idRecord;"}));
    SQLWork->ShowErrors();
    RefreshData();
}

// The pictures do not follow the order of the states: 400 gives 8 but 401 gives 7. An unlisted
// state gives -1, which is no picture index.
int TListMaterialsBuffer::StatePicture(int state) {
    switch (state) {
    case 0: return 5;
    case 1: return 6;
    case 400: return 8;
    case 401: return 7;
    case 500: return 9;
    case 501: return 10;
    default: return -1;
    }
}

// Returns a colour, or -1 for a row that keeps its background. State 0 is coloured at once; state
// 1 only if the stored code equals the scanned one, so CodeMaterial 123 with SCode 123 is coloured
// and with SCode 124 is not. Other states, a null state and an empty list give -1.
int TListMaterialsBuffer::RowColour() const {
    if (!clLoadData->Active() || clLoadData->IsEmpty()) return -1;
    const auto& state = clLoadData->FieldByName("idSostFind");
    if (state.IsNull()) return -1;
    const int s = state.AsInteger();
    if (s == 0 || (s == 1 && FieldText(*clLoadData, "CodeMaterial") == FieldText(*clLoadData, "SCode"))) return 0xB4FEB8;
    return -1;
}

// ---- the buffers

TListTablesOfBuffer::TListTablesOfBuffer(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("ListTablesOfBuffer");
    LoadProviderName = "clListTablesOfBuffer";
    RzToolButton1->SetVisible(false);
    RzToolButton2->SetVisible(false);
    RzToolButton3->OnClick = [this](vcl::TObject*) { EditRecord(3); };
    // The callback is tested first, so a list used without OnChoose simply ignores the double
    // click.
    DBGridEh1->OnDblClick = [this](vcl::TObject*) {
        if (OnChoose && clLoadData->Active() && !clLoadData->IsEmpty()) OnChoose(FieldText(*clLoadData, "idTempTable"));
    };
    SetupGrid();
}

void TListTablesOfBuffer::SetupGrid() {
    DBGridEh1->ClearColumns();
    auto& a = DBGridEh1->AddColumn("dtCreateTable");
    a.SetTitleCaption("Дата и время создания таблицы");
    a.SetWidth(80);
    auto& b = DBGridEh1->AddColumn("CountRecords");
    b.SetTitleCaption("Число позиций");
    b.SetWidth(120);
}

void TListTablesOfBuffer::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("exec dbo.prsys_stock_LoadListTempBufferTables;");
}

// Clears the selected buffer after a question. The row supplies the buffer's key only; the clinic
// is worked out on the server by dbo.getClinicID(), unlike in the list of codes, where the row
// carries it.
void TListTablesOfBuffer::EditRecord(int mode) {
    if (mode != 3 || !clLoadData->Active() || clLoadData->IsEmpty()) return;
    if (vcl::MessageDlg("Вы хотите очистить выбранный буфер?", vcl::mtConfirmation, vcl::mbYes | vcl::mbNo) !=
        vcl::mrYes)
        return;
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->ExecSQL(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                         "declare @idTempTable uniqueidentifier;",
                                         "set @idglobal_Clinic=dbo.getClinicID();",
                                         "set @idTempTable=" + TmySQL_Work::Quoted(FieldText(*clLoadData, "idTempTable")),
                                         "exec [dbo].[prsys_stock_del_tmp_BufferTables] @idglobal_Clinic,@idTempTable;"}));
    SQLWork->ShowErrors();
    RefreshData();
}

// ---- the panels

TBufferOfMaterials::TBufferOfMaterials(vcl::TWinControl* owner) : common::TmkS_CustomFormPanel(owner) {
    SetName("panelOfBuffer1");
    SetCaption("Буфер материалов");
    SetLeft(10);
    SetTop(10);
    SetPanelSize(800, 500);
    List = new TListMaterialsBuffer(Form());
    List->SetAlign(vcl::alClient);
}

// OnClosed is called after the base method and only if the panel is really hidden by then, so a
// close that leaves it visible does not switch off the bar code edit.
void TBufferOfMaterials::ClosePanel() {
    common::TmkS_CustomFormPanel::ClosePanel();
    if (!Visible() && OnClosed) OnClosed();
}

THistoryBufferTables::THistoryBufferTables(vcl::TWinControl* owner) : common::TmkS_CustomFormPanel(owner) {
    SetName("panelOfBufferHistory1");
    SetCaption("История буферных таблиц");
    SetLeft(150);
    SetTop(30);
    SetPanelSize(600, 300);
    List = new TListTablesOfBuffer(Form());
    List->SetAlign(vcl::alClient);
}

// Works as in the buffer panel; here the callback takes the check off the history menu item.
void THistoryBufferTables::ClosePanel() {
    common::TmkS_CustomFormPanel::ClosePanel();
    if (!Visible() && OnClosed) OnClosed();
}

TmkPanelSpravMaterials::TmkPanelSpravMaterials(vcl::TWinControl* owner) : common::TmkS_CustomFormPanel(owner) {
    SetName("_panelOfSpravMaterials1");
    SetCaption("Справочник материалов");
    SetLeft(100);
    SetTop(10);
    SetPanelSize(800, 500);
    Catalogue = new common::Tfr_SPRAV_MATERIALOV_NEW(Form());
    Catalogue->SetAlign(vcl::alClient);
}

// ---- the shelf's screen

const vcl::TMethodTable<Tfr_setMaterialsToStelShelf>& Tfr_setMaterialsToStelShelf::Methods() {
    using F = Tfr_setMaterialsToStelShelf;
    static const vcl::TMethodTable<F> table{
        {"tbBufferClick", &F::tbBufferClick},         {"btnPutClick", &F::btnPutClick},
        {"btnRemoveClick", &F::btnRemoveClick},       {"btnFromBufferClick", &F::btnFromBufferClick},
        {"btnMaterialsClick", &F::btnMaterialsClick}, {"btnOkClick", &F::btnOkClick},
        {"miGroupClick", &F::miGroupClick},           {"miAllAllClick", &F::miAllAllClick},
        {"miAllInvertClick", &F::miAllInvertClick},   {"miAllNoneClick", &F::miAllNoneClick},
        {"miHistoryClick", &F::miHistoryClick},       {"miClearClick", &F::miClearClick},
        {"miShelfAllClick", &F::miShelfAllClick},     {"miShelfNoneClick", &F::miShelfNoneClick},
        {"miShelfInvertClick", &F::miShelfInvertClick}};
    return table;
}

// Builds the screen in a fixed order: components from the form file, then SQLWork and the panels,
// then the server, then the key handlers, which use all of these. The connection made here serves
// until a caller passes another to SetServer.
Tfr_setMaterialsToStelShelf::Tfr_setMaterialsToStelShelf(vcl::TComponent* owner)
    : vcl::TFrame(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()) {
    vcl::ReadFormFile(*this, "Tfr_setMaterialsToStelShelf.vfm", Methods());
    using vcl::FindAs;
    clListMatsSeeAll = &FindAs<vcl::TClientDataSetComponent>(*this, "clListMatsSeeAll")->DataSet();
    clListMatShelf = &FindAs<vcl::TClientDataSetComponent>(*this, "clListMatShelf")->DataSet();
    edFindAll = FindAs<vcl::TEdit>(*this, "edFindAll");
    edFindShelf = FindAs<vcl::TEdit>(*this, "edFindShelf");
    edBarcode = FindAs<vcl::TEdit>(*this, "edBarcode");
    grAll = FindAs<vcl::TDBGridEh>(*this, "grAll");
    grShelf = FindAs<vcl::TDBGridEh>(*this, "grShelf");
    tbBuffer = FindAs<vcl::TRzToolButton>(*this, "tbBuffer");
    miHistory = FindAs<vcl::TMenuItem>(*this, "miHistory");
    Player = FindAs<vcl::TMediaPlayer>(*this, "MediaPlayer1");
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        // Read before the frame is aligned to the client area, while Width and Height are still
        // its own: a frame of 900 by 600 gives a client area of 920 by 630.
        form->SetClientWidth(Width() + 20);
        form->SetClientHeight(Height() + 30);
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    SQLWork = new TmySQL_Work(this);
    BufferPanel = new TBufferOfMaterials(this);
    BufferPanel->SetParent(this);
    BufferPanel->SetVisible(false);
    // Runs when the panel is closed by itself; ToggleBuffer hides it through SetVisible and sets
    // the edit on its own.
    BufferPanel->OnClosed = [this] { edBarcode->SetEnabled(false); };
    HistoryPanel = new THistoryBufferTables(this);
    HistoryPanel->SetParent(this);
    HistoryPanel->SetVisible(false);
    HistoryPanel->OnClosed = [this] { miHistory->SetChecked(false); };
    HistoryPanel->List->OnChoose = [this](const std::string& buffer) { UseBuffer(buffer); };
    CataloguePanel = new TmkPanelSpravMaterials(this);
    CataloguePanel->SetParent(this);
    CataloguePanel->SetVisible(false);
    // Has to follow the creation of SQLWork and both buffer panels, because SetServer writes into
    // them.
    SetServer(ownServer_.get());

    // Makes one key handler per list. The lambda captures the data set the parameter refers to,
    // not the parameter itself, so it stays valid after this call for as long as the data set
    // exists.
    auto marks = [](data::TClientDataSet& list) {
        return [&list](vcl::TObject*, int& key, vcl::TShiftState) {
            if ((key == vcl::VK_INSERT || key == vcl::VK_SPACE) && list.Active() && !list.IsEmpty()) ToggleMark(list);
        };
    };
    auto allKeys = marks(*clListMatsSeeAll);
    // The shared handler marks on Insert or Space, then Enter puts the current material on the
    // shelf whether it is marked or not.
    grAll->OnKeyDown = [this, allKeys](vcl::TObject* s, int& key, vcl::TShiftState shift) {
        allKeys(s, key, shift);
        if (key == vcl::VK_RETURN) PutCurrent();
    };
    auto shelfKeys = marks(*clListMatShelf);
    grShelf->OnKeyDown = [this, shelfKeys](vcl::TObject* s, int& key, vcl::TShiftState shift) {
        shelfKeys(s, key, shift);
        if (key == vcl::VK_DELETE) RemoveCurrent();
    };
    edFindAll->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) FindAllMaterials();
    };
    edFindShelf->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) FindShelfMaterials();
    };
    edBarcode->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) AddScannedCode(edBarcode->Text());
    };
    BufferPanel->List->DBGridEh1->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& bg,
                                                           vcl::TGridDrawState) {
        const int colour = BufferPanel->List->RowColour();
        // The test for a negative value matters, since -1 from RowColour means no colour and must
        // not be cast into one.
        if (colour >= 0) bg = static_cast<vcl::TColor>(colour);
    };
}

Tfr_setMaterialsToStelShelf::~Tfr_setMaterialsToStelShelf() = default;

// Drops the cached clinic, because it was asked from the old server. The catalogue is not told
// here; it gets the server each time ShowCatalogue opens it.
void Tfr_setMaterialsToStelShelf::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    clinic_.clear();
    SQLWork->SetRemoteServer(server);
    BufferPanel->List->RemoteServer = server;
    HistoryPanel->List->RemoteServer = server;
}

// Asks the server on first use and keeps the answer. An empty answer is not kept as final: the
// next call asks again.
std::string Tfr_setMaterialsToStelShelf::Clinic() {
    if (clinic_.empty()) clinic_ = SQLWork->GetClinicID();
    return clinic_;
}

// Reloads the left list by the text of its edit. The marks are part of the loaded rows, so a new
// search starts from what the server returns.
void Tfr_setMaterialsToStelShelf::FindAllMaterials() {
    SQLWork->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;", "declare @id_stock int; ",
                                           "declare @stFind nvarchar(150);",
                                           "set @idglobal_clinic=" + TmySQL_Work::Quoted(Clinic()) + ";",
                                           "set @id_stock=" + std::to_string(StockId) + ";",
                                           "set @stFind=" + TmySQL_Work::QuotedN(edFindAll->Text()) + ";",
                                           "exec prsys_stock_ListMatersSprav @idglobal_clinic,@id_stock,@stFind;"}),
                       "clListMatsSeeAll", *clListMatsSeeAll);
    SQLWork->ShowErrors();
}

// Reloads the shelf's own list. The put, remove and clear actions end here, so its search text
// goes on filtering after them.
void Tfr_setMaterialsToStelShelf::FindShelfMaterials() {
    SQLWork->OpenQuery(
        TmySQL_Work::Lines({"declare @id_shelf uniqueidentifier;", "declare @idglobal_Clinic uniqueidentifier;",
                            "declare @stFind nvarchar(150);", "set @id_shelf=" + TmySQL_Work::Quoted(ShelfId) + ";",
                            "set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic()) + ";",
                            "set @stFind=" + TmySQL_Work::QuotedN(edFindShelf->Text()) + ";",
                            "exec dbo.prsys_stock_stell_shelfListMaterials @id_shelf,@idglobal_clinic, @stFind;"}),
        "clListMatShelf", *clListMatShelf);
    SQLWork->ShowErrors();
}

// Static, since the key handlers call it without the screen. The guard keeps SetMark from an empty
// list.
void Tfr_setMaterialsToStelShelf::ToggleMark(data::TClientDataSet& list) {
    if (!list.Active() || list.IsEmpty()) return;
    SetMark(list, !Marked(list));
}

// A negative value of how inverts each row, 0 clears and a positive one marks: with rows on, off,
// on, the value -1 gives off, on, off. An empty list passes through the loop untouched. The cursor
// ends on the first row, not where it was.
void Tfr_setMaterialsToStelShelf::MarkAll(data::TClientDataSet& list, int how) {
    if (!list.Active()) return;
    for (list.First(); !list.Eof(); list.Next()) SetMark(list, how < 0 ? !Marked(list) : how > 0);
    list.First();
}

void Tfr_setMaterialsToStelShelf::MarkGroup() {
    auto& list = *clListMatsSeeAll;
    if (!list.Active() || list.IsEmpty()) return;
    // Read before the walk, because First moves the cursor away from the row that names the group.
    // With groups 5, 7, 5 and the cursor on the first row, rows one and three are marked; marks
    // set elsewhere are left alone.
    const std::string group = FieldText(list, "id_svc_materials_p");
    for (list.First(); !list.Eof(); list.Next())
        if (FieldText(list, "id_svc_materials_p") == group) SetMark(list, true);
    list.First();
}

// Puts one material on the shelf and leaves the reload to the caller, so ten marked rows cost ten
// statements but a single reload.
void Tfr_setMaterialsToStelShelf::PutMaterial(const std::string& material) {
    SQLWork->ExecSQL(TmySQL_Work::Lines({"declare @id_shelf uniqueidentifier;",
                                         "declare @gl_id_svc_materials  uniqueidentifier;",
                                         "set @id_shelf=" + TmySQL_Work::Quoted(ShelfId) + ";",
                                         "set @gl_id_svc_materials=" + TmySQL_Work::Quoted(material) + ";",
                                         "exec dbo.prsys_stock_stellShelfPutMaterial @id_shelf,@gl_id_svc_materials;"}));
}

// Takes the current row whatever its mark, for the Enter key. A row without a key is ignored, and
// then the shelf is not reloaded either.
void Tfr_setMaterialsToStelShelf::PutCurrent() {
    if (!clListMatsSeeAll->Active() || clListMatsSeeAll->IsEmpty()) return;
    const std::string material = FieldText(*clListMatsSeeAll, "gl_id_svc_materials");
    if (material.empty()) return;
    PutMaterial(material);
    FindShelfMaterials();
}

// The keys are collected in full before the first statement runs. With nothing marked, the shelf
// list is still reloaded.
void Tfr_setMaterialsToStelShelf::PutMarked() {
    for (const auto& m : Collect(*clListMatsSeeAll, "gl_id_svc_materials", Marked)) PutMaterial(m);
    FindShelfMaterials();
}

void Tfr_setMaterialsToStelShelf::PutFromBuffer() {
    auto& rows = *BufferPanel->List->clLoadData;
    // Every row is taken, whatever its scan state, but Collect drops those without a material key,
    // so a code with no material is passed over. A material scanned twice is sent twice.
    for (const auto& m : Collect(rows, "gl_id_svc_materials", [](const data::TClientDataSet&) { return true; }))
        PutMaterial(m);
    FindShelfMaterials();
}

// Takes one material off the shelf; unlike PutMaterial it also needs the clinic, and it shows
// errors after each statement. The caller reloads the list.
void Tfr_setMaterialsToStelShelf::RemoveMaterial(const std::string& material) {
    SQLWork->ExecSQL(TmySQL_Work::Lines(
        {"declare @id_shelf uniqueidentifier;", "declare @gl_id_svc_materials  uniqueidentifier;",
         "declare @idglobal_clinic uniqueidentifier;", "set @id_shelf=" + TmySQL_Work::Quoted(ShelfId) + ";",
         "set @gl_id_svc_materials=" + TmySQL_Work::Quoted(material) + ";",
         "set @idglobal_clinic=" + TmySQL_Work::Quoted(Clinic()) + ";",
         "exec prsys_DelMaterialFromShelf_ClearStockShelf @id_shelf,@gl_id_svc_materials,@idglobal_clinic;"}));
    SQLWork->ShowErrors();
}

void Tfr_setMaterialsToStelShelf::RemoveMarked() {
    for (const auto& m : Collect(*clListMatShelf, "gl_id_svc_materials", Marked)) RemoveMaterial(m);
    FindShelfMaterials();
}

void Tfr_setMaterialsToStelShelf::RemoveCurrent() {
    if (!clListMatShelf->Active() || clListMatShelf->IsEmpty()) return;
    // Noted before the reload, which would otherwise lose the place in the list.
    const int row = clListMatShelf->RecNo();
    RemoveMaterial(FieldText(*clListMatShelf, "gl_id_svc_materials"));
    FindShelfMaterials();
    // Removing row 5 of 5 leaves 4 rows, so the cursor goes to row 4; removing row 2 leaves it on
    // row 2, now the following material. An emptied shelf has no row to go to and is skipped.
    if (clListMatShelf->Active() && !clListMatShelf->IsEmpty())
        clListMatShelf->SetRecNo(std::min(row, clListMatShelf->RecordCount()));
}

// Empties the whole shelf with one statement, not only the rows the search displays, and asks
// first.
void Tfr_setMaterialsToStelShelf::ClearShelf() {
    if (vcl::MessageDlg("Вы хотите очистить полку?", vcl::mtConfirmation, vcl::mbYes | vcl::mbNo) != vcl::mrYes) return;
    SQLWork->ExecSQL(TmySQL_Work::Lines({"declare @id_shelf uniqueidentifier; ",
                                         "set  @id_shelf=" + TmySQL_Work::Quoted(ShelfId) + ";",
                                         "exec dbo.pr_ClearStockShelf @id_shelf;"}));
    SQLWork->ShowErrors();
    FindShelfMaterials();
}

// Shows or hides the buffer. The first showing makes a new buffer on the server under a fresh
// GUID; later ones reuse it, so hiding the panel does not lose the scanned codes.
void Tfr_setMaterialsToStelShelf::ToggleBuffer() {
    const bool show = !BufferPanel->Visible();
    if (show && !BufferCreated) {
        const std::string id = SQLWork->NewGUID();
        // Leaves before BufferCreated is set, so the next click tries again; the panel stays
        // hidden and no scan can go to a buffer without an id.
        if (id.empty()) return SQLWork->ShowErrors();
        BufferCreated = true;
        BufferId = id;
        BufferPanel->List->BufferId = id;
        SQLWork->ExecSQL(TmySQL_Work::Lines({"declare @idTempTable uniqueidentifier;",
                                             "set @idTempTable=" + TmySQL_Work::Quoted(id) + ";",
                                             "exec dbo.prsys_stock_BufferTempTableCreateNew @idTempTable;"}));
        SQLWork->ShowErrors();
        // Both lists are loaded after the server has made the buffer, so the history can include
        // it.
        HistoryPanel->List->LoadData();
        BufferPanel->List->LoadData();
    }
    BufferPanel->SetVisible(show);
    edBarcode->SetEnabled(show);
    // The edit is enabled just above, because a disabled one cannot take the focus. CanFocus
    // covers the case where a parent is hidden or disabled.
    if (show && edBarcode->CanFocus()) edBarcode->SetFocus();
}

// The history is loaded at every opening, so buffers made since the last one appear. The menu
// check follows the panel; closing the panel itself clears it through OnClosed.
void Tfr_setMaterialsToStelShelf::ToggleHistory() {
    const bool show = !HistoryPanel->Visible();
    if (show) HistoryPanel->List->LoadData();
    HistoryPanel->SetVisible(show);
    miHistory->SetChecked(show);
}

// Sends one scanned code to the current buffer and returns the server's error code, or 0 when no
// answer came. The list is refreshed whatever the result.
int Tfr_setMaterialsToStelShelf::AddScannedCode(const std::string& code) {
    data::TClientDataSet result;
    SQLWork->OpenQuery(
        TmySQL_Work::Lines({"declare @SCode nvarchar(150);", "declare @idTempTable uniqueidentifier;",
                            "declare @idglobal_Clinic uniqueidentifier;", "declare @ErrCode int;",
                            "set @SCode=" + TmySQL_Work::QuotedN(code) + ";",
                            "set @idTempTable=" + TmySQL_Work::Quoted(BufferId) + ";",
                            "set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic()) + ";",
                            "exec dbo.prsys_BufferDataAddSCode @SCode,@idTempTable,@idglobal_Clinic,@ErrCode=@ErrCode "
                            "output;",
                            "select @ErrCode;"}),
        "cldfsdxczasq", result);
    SQLWork->ShowErrors();
    int err = 0;
    // The batch selects @ErrCode without a column name, so it is read by position.
    if (result.Active() && !result.IsEmpty() && !result.Fields()[0].IsNull()) err = result.Fields()[0].AsInteger();
    // Codes 0 and 1 stay silent; from 2 up the error sound plays, so that someone scanning need
    // not watch the screen.
    if (err > 1) {
        try {
            Player->SetFileName(ErrorSoundFile);
            Player->Open();
            Player->Play();
        } catch (const std::exception&) {
            // a sound that cannot be played only stays silent
        }
    }
    BufferPanel->List->RefreshData();
    // The text is selected and the focus kept, so the next scan replaces this code instead of
    // being added to its end.
    edBarcode->SelectAll();
    if (edBarcode->CanFocus()) edBarcode->SetFocus();
    return err;
}

// Switches to a buffer chosen in the history. Both copies of the id change together: the screen's
// decides where scans go, the list's what is displayed.
void Tfr_setMaterialsToStelShelf::UseBuffer(const std::string& buffer) {
    BufferId = buffer;
    BufferPanel->List->BufferId = buffer;
    BufferPanel->List->LoadData();
}

// Server and clinic are set at each opening, before the load, so a SetServer call in between takes
// effect. The panel appears once the materials are loaded.
void Tfr_setMaterialsToStelShelf::ShowCatalogue() {
    CataloguePanel->Catalogue->SetServer(server_);
    CataloguePanel->Catalogue->ClinicId = Clinic();
    CataloguePanel->Catalogue->LoadMaterials();
    CataloguePanel->SetVisible(true);
}

void Tfr_setMaterialsToStelShelf::tbBufferClick(vcl::TObject*) { ToggleBuffer(); }
void Tfr_setMaterialsToStelShelf::btnPutClick(vcl::TObject*) { PutMarked(); }
void Tfr_setMaterialsToStelShelf::btnRemoveClick(vcl::TObject*) { RemoveMarked(); }
void Tfr_setMaterialsToStelShelf::btnFromBufferClick(vcl::TObject*) { PutFromBuffer(); }
void Tfr_setMaterialsToStelShelf::btnMaterialsClick(vcl::TObject*) { ShowCatalogue(); }
void Tfr_setMaterialsToStelShelf::btnOkClick(vcl::TObject*) {
    // A modal result closes a form opened with ShowModal. If the owner is not a form, as when the
    // frame sits in another control, the button does nothing.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(vcl::mrOk);
}
void Tfr_setMaterialsToStelShelf::miGroupClick(vcl::TObject*) { MarkGroup(); }
void Tfr_setMaterialsToStelShelf::miAllAllClick(vcl::TObject*) { MarkAll(*clListMatsSeeAll, 1); }
void Tfr_setMaterialsToStelShelf::miAllInvertClick(vcl::TObject*) { MarkAll(*clListMatsSeeAll, -1); }
void Tfr_setMaterialsToStelShelf::miAllNoneClick(vcl::TObject*) { MarkAll(*clListMatsSeeAll, 0); }
void Tfr_setMaterialsToStelShelf::miHistoryClick(vcl::TObject*) { ToggleHistory(); }
void Tfr_setMaterialsToStelShelf::miClearClick(vcl::TObject*) { ClearShelf(); }
void Tfr_setMaterialsToStelShelf::miShelfAllClick(vcl::TObject*) { MarkAll(*clListMatShelf, 1); }
void Tfr_setMaterialsToStelShelf::miShelfNoneClick(vcl::TObject*) { MarkAll(*clListMatShelf, 0); }
void Tfr_setMaterialsToStelShelf::miShelfInvertClick(vcl::TObject*) { MarkAll(*clListMatShelf, -1); }

// Registers the maker that opens the screen from a context: TableKey is the shelf and RunCode the
// stock.
void RegisterShelfScreens() {
    common::RegisterFrameMaker(kStockFamily, "Tfr_setMaterialsToStelShelf",
                               [](vcl::TWinControl& parent, const common::TFrameContext& c) -> vcl::TControl* {
                                   auto* frame = new Tfr_setMaterialsToStelShelf(&parent);
                                   // Replaces the connection the constructor made. It comes before
                                   // the searches, as do both keys, because their statements are
                                   // built from them.
                                   frame->SetServer(c.Server);
                                   frame->ShelfId = c.TableKey;
                                   frame->StockId = c.RunCode;
                                   frame->FindAllMaterials();
                                   frame->FindShelfMaterials();
                                   return frame;
                               });
}

} // namespace storeroom
