// The racks of a stock and the shelves of a rack (StockRacks.h).

#include "modules/storeroom/stocks/StockRacks.h"

#include "modules/storeroom/window/StockNames.h"

#include "common/entry/FrameMakers.h"
#include "common/foundation/PrintWebForm.h"
#include "common/foundation/TmySQL_Work.h"

#include "remote/Connections.h"
#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace storeroom {

namespace {

using common::TmySQL_Work;

// The caption given here replaces the header text, and the title is made a button so that the
// header can be clicked.
void AddColumn(vcl::TDBGridEh& grid, const char* field, const char* title, int width) {
    auto& column = grid.AddColumn(field);
    column.SetTitleCaption(title);
    column.SetWidth(width);
    column.SetTitleButton(true);
}

// Collapses a null data set, a closed or empty one, an unknown field and a null value into the
// empty string. Callers can therefore test "no current row" with a single empty() check on a key
// field.
std::string RowText(data::TDataSet* ds, const char* field) {
    if (!ds || !ds->Active() || ds->IsEmpty()) return {};
    const data::TField* f = ds->FindField(field);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

// Places the new button 4 pixels right of the rightmost visible control, so calls made in sequence
// line up from left to right. If the bar's controls end at 75, a button 120 wide starts at 79 and
// ends at 199, and the next one starts at 203. On a bar without visible controls the button starts
// at 4.
vcl::TRzToolButton* AddButton(vcl::TRzToolbar* bar, vcl::TComponent* owner, const char* name, const char* caption,
                              const char* hint, int width, int image) {
    int right = 0;
    for (int i = 0; i < bar->ControlCount(); ++i) {
        vcl::TControl* c = bar->Controls(i);
        if (c->Visible()) right = std::max(right, c->Left() + c->Width());
    }
    auto* button = new vcl::TRzToolButton(owner);
    button->SetName(name);
    button->SetCaption(caption);
    button->SetHint(hint);
    button->SetImageIndex(image);
    button->SetBounds(right + 4, 2, width, 24);
    // The parent is set after the scan above, so the button's own bounds do not count towards the
    // right edge.
    button->SetParent(bar);
    return button;
}

void SetOwnerCaption(vcl::TComponent* frame, const std::string& caption) {
    // Works when the frame's direct owner is a form, which is why the dialogs below pass the host
    // form to the frame's constructor. With another owner the caption is left alone.
    if (auto* form = dynamic_cast<vcl::TForm*>(frame->Owner())) form->SetCaption(caption);
}

// A modal form for a list frame, centred on the main form.
struct ListForm {
    // Meant to live on the stack around ShowModal. The form owns the frame placed on it, so the
    // frame and its data sets stay readable after the dialog closes, until the enclosing function
    // returns.
    explicit ListForm(vcl::TComponent* owner) : form(owner) {
        form.SetPosition(vcl::poMainFormCenter);
        form.SetClientWidth(560);
        form.SetClientHeight(420);
    }
    vcl::TForm form;
};

} // namespace

// ---- the row editor

TStockRackEditor::TStockRackEditor(vcl::TComponent* owner, const std::string& numberCaption,
                                   const std::string& nameCaption, const std::string& numberField,
                                   const std::string& nameField)
    : vcl::TFrame(owner) {
    // The form file has to be read first, because it creates the labels, edits and data source
    // that the lookups by name rely on.
    vcl::ReadFormFile(*this, "StockRackEditor.vfm");
    using vcl::FindAs;
    FindAs<vcl::TLabel>(*this, "lbNumber")->SetCaption(numberCaption);
    FindAs<vcl::TLabel>(*this, "lbName")->SetCaption(nameCaption);
    edNumber = FindAs<vcl::TDBEdit>(*this, "edNumber");
    edName = FindAs<vcl::TDBEdit>(*this, "edName");
    // The edits get their field names here, but show nothing until the list attaches its edit data
    // set through Source(). This lets one layout serve both racks and shelves.
    edNumber->SetDataField(numberField);
    edName->SetDataField(nameField);
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
}

// Both list constructors use this to attach clEditData, so the editor shows the row that EditRow
// has put into insert or edit state.
data::TDataSource& TStockRackEditor::Source() {
    return vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsRow")->Source();
}

// ---- racks

void TStockRowList::EditRow(int mode, const TRowEdit& edit) {
    // Passed on at each call, because callers assign RemoteServer after the list has been
    // constructed.
    SQLWork->SetRemoteServer(RemoteServer);
    if (mode == 1) {
        // The key is made before the row exists. The edit query is bound to it and FillNew writes
        // the same key into the appended row, so query and row agree.
        const std::string key = SQLWork->NewGUID();
        edit.BindEditQuery(key);
        Tfr_listSystemModuls::EditRecord(1);
        // If the edit query did not open there is no data set to append to, so the insert ends
        // here.
        if (!clEditData->Active()) return;
        clEditData->Append();
        edit.FillNew(key);
        return;
    }
    // Editing and deleting need a current row in the loaded list. Without one its key is empty and
    // nothing happens, not even the delete question.
    const std::string key = RowText(clLoadData, edit.KeyField);
    if (key.empty()) return;
    if (mode == 2) {
        edit.BindEditQuery(key);
        Tfr_listSystemModuls::EditRecord(2);
        // The row may have disappeared since the list was loaded, so edit state is entered when
        // the query returned something.
        if (clEditData->Active() && !clEditData->IsEmpty()) clEditData->Edit();
    } else if (mode == 3) {
        if (vcl::MessageDlg("Удалить запись?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) != vcl::mrYes) return;
        // Errors of earlier batches are cleared first, so that ShowErrors reports those of this
        // delete. The list is reloaded even when errors were collected.
        SQLWork->Errors().Clear();
        SQLWork->ExecSQLCollect(edit.DeleteBatch(key));
        SQLWork->ShowErrors();
        RefreshData();
    }
}

TmkSee_ListStells::TmkSee_ListStells(vcl::TWinControl* owner) : TStockRowList(owner) {
    LoadProviderName = "clListStells";
    EditProviderName = "clEdStell";
    KeyFieldName = "id_stockStel";
    TableName = "repl_stock_stels";
    // The last two arguments are the edit fields the editor writes. They match the first two grid
    // columns, while CountShelfs is shown in the grid and has no edit box.
    editor_ = new TStockRackEditor(rzEditPanel, "Номер п/п", "Название стеллажа", "PosNomber", "Name_stockStel");
    editor_->Source().SetDataSet(clEditData);
    SetEditPanelSize(400, 150);
    AddColumn(*DBGridEh1, "PosNomber", "Позиция п/п", 80);
    AddColumn(*DBGridEh1, "Name_stockStel", "Номер стеллажа", 150);
    AddColumn(*DBGridEh1, "CountShelfs", "Число полок", 80);
    BtnShelves = AddButton(RzToolbar1, this, "BtnShelves", "Настройка", "Настроить список полок", 120, 5);
    BtnShelves->OnClick = [this](vcl::TObject*) { OpenShelves(); };
    BtnMap = AddButton(RzToolbar1, this, "BtnMap", "Карта", "Стеллажная карта", 80, 11);
    BtnMap->OnClick = [this](vcl::TObject*) { ShowRackMap(); };
    // Goes through RowDoubleClicked instead of calling OpenShelves directly, because the chooser
    // has its own version that closes the dialog.
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { RowDoubleClicked(); };
    RzToolButton1->OnClick = [this](vcl::TObject*) { EditRecord(1); };
    RzToolButton2->OnClick = [this](vcl::TObject*) { EditRecord(2); };
    RzToolButton3->OnClick = [this](vcl::TObject*) { EditRecord(3); };
    // Built once with the list as owner and reused by each ShowRackMap call.
    PrintWindow = new vcl::TForm(this);
    PrintWindow->SetCaption("Стеллажная карта");
    PrintWindow->SetPosition(vcl::poMainFormCenter);
    PrintWindow->SetClientWidth(900);
    PrintWindow->SetClientHeight(600);
    PrintWeb = new common::Tfr_printWebForm(PrintWindow);
    PrintWeb->SetParent(PrintWindow);
    PrintWeb->SetAlign(vcl::alClient);
}

TmkSee_ListStells::~TmkSee_ListStells() {
    Destroying();
}

// The text is also kept, because OpenShelves adds it to the caption of the shelves window.
void TmkSee_ListStells::SetStockText(const std::string& text) {
    stockText_ = text;
    SetOwnerCaption(this, "Список стеллажей на складе " + text);
}

// The batch is rebuilt from the current fields, so StockId and Clinic must be set before LoadData.
// A StockId of 7 gives "set @idStock=7;", while the clinic goes in as a quoted literal.
void TmkSee_ListStells::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idStock int;");
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    LoadSQL.Add("set @idStock=" + std::to_string(StockId) + ";");
    LoadSQL.Add("set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";");
    LoadSQL.Add("exec dbo.prsys_stock_SeeListStelsOfStock @idStock,@idglobal_Clinic;");
}

// EditRow calls this before the inherited EditRecord, so that the query for the right key is in
// place. The table name and default data set of SQLWork are set along with it.
void TmkSee_ListStells::BindEditQuery(const std::string& key) {
    EditSQL.Clear();
    EditSQL.Add("declare @id_stockStel uniqueidentifier;");
    EditSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    EditSQL.Add("set @id_stockStel=" + TmySQL_Work::Quoted(key) + ";");
    EditSQL.Add("set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";");
    EditSQL.Add("exec dbo.prsys_stock_ListStelsOfStock @id_stockStel, @idglobal_Clinic ;");
    SQLWork->TableName = TableName;
    SQLWork->SetDefaultDataSet(clEditData);
}

void TmkSee_ListStells::EditRecord(int mode) {
    // The braces fill TRowEdit in order: key field, query binder, filler of a new row, delete
    // batch. EditRow picks from them by mode, so an edit uses neither the filler nor the delete
    // batch.
    EditRow(mode, {"id_stockStel", [this](const std::string& key) { BindEditQuery(key); },
                   [this](const std::string& key) {
                       // The editor has boxes for the number and the name, so the key, clinic and
                       // stock of a new rack have to be filled in here.
                       clEditData->FieldByName("id_stockStel").SetAsString(key);
                       clEditData->FieldByName("idglobal_clinic").SetAsString(Clinic);
                       clEditData->FieldByName("id_Stock").SetAsInteger(StockId);
                   },
                   [this](const std::string& key) {
                       return TmySQL_Work::Lines({"declare @id_stockStel uniqueidentifier;",
                                                  "declare @idglobal_Clinic uniqueidentifier;",
                                                  "set @id_stockStel=" + TmySQL_Work::Quoted(key) + ";",
                                                  "set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";",
                                                  "exec [dbo].[prsys_stel_dellStel] @id_stockStel,@idglobal_Clinic;"});
                   }});
}

void TmkSee_ListStells::RowDoubleClicked() {
    OpenShelves();
}

void TmkSee_ListStells::OpenShelves() {
    const std::string rack = RowText(clLoadData, "id_stockStel");
    // With no current rack there is nothing to show, so no window opens.
    if (rack.empty()) return;
    ListForm host(this);
    auto* shelves = new TmkSee_ShelfsOfStel(&host.form);
    shelves->SetParent(&host.form);
    shelves->SetAlign(vcl::alClient);
    shelves->RemoteServer = RemoteServer;
    // The rack goes into the shelf list's query and must be set before LoadData. StockId plays no
    // part in that query; the list hands it on when a shelf's materials are opened.
    shelves->RackId = rack;
    shelves->StockId = StockId;
    shelves->SetCaptionText("Настройка списка полок стеллажа поз.:" + RowText(clLoadData, "PosNomber") +
                            " склад:" + stockText_);
    shelves->LoadData();
    host.form.ShowModal();
    // Shelves may have been added or deleted in the dialog, which would leave the CountShelfs
    // column out of date.
    RefreshData();
}

void TmkSee_ListStells::ShowRackMap() {
    const std::string rack = RowText(clLoadData, "id_stockStel");
    // Shown without ShowModal, so the list stays usable while the map is open.
    PrintWindow->Show();
    data::TClientDataSet map;
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->MakeProvider("clStellMap");
    // The provider is made under the name clStellMap, and the client data set addresses it with
    // the prefix "ds". The two names must change together.
    map.SetProviderName("dsclStellMap");
    map.SetRemoteServer(RemoteServer);
    map.SetCommandText(TmySQL_Work::Lines({"declare @id_stell uniqueidentifier;",
                                           "declare @idglobal_Clinic uniqueidentifier;",
                                           "set @id_stell=" + TmySQL_Work::Quoted(rack) + ";",
                                           "set @idglobal_Clinic=dbo.getClinicID()",
                                           "exec [dbo].[pr_HTML_StellMap] @id_stell,@idglobal_clinic;"}));
    try {
        map.Open();
    } catch (const rtl::Exception& e) {
        // A failed query ends in a message, and the page is not rendered again.
        vcl::ShowMessage(e.Message());
        return;
    }
    // The procedure returns the finished page as HTML text in the first field of its first row.
    if (!map.IsEmpty() && !map.Fields()[0].AsString().empty()) PrintWeb->HtmlLines().SetText(map.Fields()[0].AsString());
    PrintWeb->ShowHtml();
}

// ---- shelves

TmkSee_ShelfsOfStel::TmkSee_ShelfsOfStel(vcl::TWinControl* owner) : TStockRowList(owner) {
    LoadProviderName = "clListShelfs";
    EditProviderName = "clEdShelf";
    KeyFieldName = "id_shelf";
    TableName = "repl_stock_stels_shelf";
    // Same editor as for racks, bound to the shelf's number and name fields.
    editor_ = new TStockRackEditor(rzEditPanel, "Номер полки", "Название полки", "nomber_shelf", "name_shelf");
    editor_->Source().SetDataSet(clEditData);
    SetEditPanelSize(400, 150);
    AddColumn(*DBGridEh1, "nomber_shelf", "Номер полки", 80);
    AddColumn(*DBGridEh1, "name_shelf", "Название полки", 150);
    AddColumn(*DBGridEh1, "CntMats", "Число наименований материалов", 150);
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { OpenShelfMaterials(); };
    RzToolButton1->OnClick = [this](vcl::TObject*) { EditRecord(1); };
    RzToolButton2->OnClick = [this](vcl::TObject*) { EditRecord(2); };
    RzToolButton3->OnClick = [this](vcl::TObject*) { EditRecord(3); };
}

TmkSee_ShelfsOfStel::~TmkSee_ShelfsOfStel() {
    Destroying();
}

void TmkSee_ShelfsOfStel::SetCaptionText(const std::string& text) {
    SetOwnerCaption(this, text);
}

// The shelves are selected by RackId alone, so it must be set before LoadData.
void TmkSee_ShelfsOfStel::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idStockStel uniqueidentifier;");
    LoadSQL.Add("set @idStockStel=" + TmySQL_Work::Quoted(RackId) + ";");
    LoadSQL.Add("exec dbo.prsys_SeeListShelfsOfStock @idStockStel;");
}

// Takes the rack as well as the shelf key, and EditRow calls it with a freshly made key for a new
// shelf.
void TmkSee_ShelfsOfStel::BindEditQuery(const std::string& key) {
    EditSQL.Clear();
    EditSQL.Add("declare @id_shelf uniqueidentifier;");
    EditSQL.Add("declare @id_stockStel uniqueidentifier;");
    EditSQL.Add("set @id_shelf=" + TmySQL_Work::Quoted(key) + ";");
    EditSQL.Add("set @id_stockStel=" + TmySQL_Work::Quoted(RackId) + ";");
    EditSQL.Add("exec dbo.prsys_stock_SeeListshelfsOfStell @id_shelf, @id_stockStel;");
    SQLWork->TableName = TableName;
    SQLWork->SetDefaultDataSet(clEditData);
}

void TmkSee_ShelfsOfStel::EditRecord(int mode) {
    EditRow(mode, {"id_shelf", [this](const std::string& key) { BindEditQuery(key); },
                   [this](const std::string& key) {
                       // Ties the new shelf to the rack whose list is open. The user has no box
                       // for this value.
                       clEditData->FieldByName("id_stockStel").SetAsString(RackId);
                       clEditData->FieldByName("id_shelf").SetAsString(key);
                   },
                   [](const std::string& key) {
                       // The shelf key is enough for the delete, so this lambda captures nothing,
                       // unlike the rack version, which also passes the clinic.
                       return TmySQL_Work::Lines({"declare @id_shelf uniqueidentifier;",
                                                  "set @id_shelf=" + TmySQL_Work::Quoted(key) + ";",
                                                  "exec dbo.prsys_stell_dellshelf @id_shelf;"});
                   }});
}

void TmkSee_ShelfsOfStel::OpenShelfMaterials() {
    const std::string shelf = RowText(clLoadData, "id_shelf");
    if (shelf.empty()) return;
    // The materials frame is found by family and name at run time, so this code does not depend on
    // its class. If no maker is registered, the double click does nothing.
    auto maker = common::FindFrameMaker(kStockFamily, "Tfr_setMaterialsToStelShelf");
    if (!maker) return;
    ListForm host(this);
    host.form.SetCaption("Список материалов на полке");
    common::TFrameContext context;
    context.Server = RemoteServer;
    context.TableKey = shelf;
    context.RunCode = StockId;
    context.Host = this;
    // The context must be complete before this call, since the maker builds the frame on the form
    // from it.
    maker(host.form, context);
    host.form.ShowModal();
    // Materials may have been put on or taken off the shelf, which changes the CntMats column.
    RefreshData();
}

// ---- the chooser

void TmkStellsOfStock::RowDoubleClicked() {
    // Setting the modal result closes the dialog, and mrOk is what ChooseRack takes as a choice.
    if (auto* form = dynamic_cast<vcl::TForm*>(Owner())) form->SetModalResult(vcl::mrOk);
}

// Returns true when a rack was chosen. If the dialog is cancelled rackId keeps its old value; if
// it is confirmed without a current row, rackId becomes empty and the result is false.
bool ChooseRack(vcl::TComponent* owner, remote::TCustomRemoteServer* server, int stockId, const std::string& clinic,
                std::string& rackId) {
    ListForm host(owner);
    host.form.SetCaption("Выбор стеллажа");
    auto* racks = new TmkStellsOfStock(&host.form);
    racks->SetParent(&host.form);
    racks->SetAlign(vcl::alClient);
    racks->RemoteServer = server;
    racks->StockId = stockId;
    racks->Clinic = clinic;
    racks->LoadData();
    if (host.form.ShowModal() != vcl::mrOk) return false;
    // The list can still be read here, because the host form that owns it lives until the function
    // returns.
    rackId = RowText(racks->clLoadData, "id_stockStel");
    return !rackId.empty();
}

void ShowRacksOfStock(vcl::TComponent* owner, remote::TCustomRemoteServer* server, const std::string& clinic,
                      int stockId, const std::string& stockText) {
    ListForm host(owner);
    auto* racks = new TmkSee_ListStells(&host.form);
    racks->SetParent(&host.form);
    racks->SetAlign(vcl::alClient);
    racks->RemoteServer = server;
    racks->StockId = stockId;
    racks->Clinic = clinic;
    // Needs the list to be owned by the host form already, since it also sets that form's caption.
    racks->SetStockText(stockText);
    racks->LoadData();
    host.form.ShowModal();
}

} // namespace storeroom
