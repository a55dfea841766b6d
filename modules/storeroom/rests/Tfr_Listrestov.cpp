// The rests of a stock (Tfr_Listrestov.h).

#include "modules/storeroom/rests/Tfr_Listrestov.h"

#include "modules/storeroom/history/History.h"
#include "modules/storeroom/rests/MinimumRests.h"
#include "modules/storeroom/rests/RestsWithoutDocuments.h"

#include "common/foundation/PrintWebForm.h"
#include "common/foundation/TmySQL_Work.h"

#include "remote/Connections.h"
#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "vcl/Clipbrd.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace storeroom {

using common::TmySQL_Work;

namespace {

// Shows the rests of one stock in a grid, lets the user search, mark and recalculate them, and
// opens their history, a report and the positions without documents. Actions read the current row
// of clRealRests through HasRow and Text, build an SQL batch as text and run it through Work. The
// server, Clinic and StockId have to be set before the first load, because the batches are built
// from them. Actions that change rests end in ReloadRests, which puts the cursor back by row
// number. The marks in isSelected live in the loaded rows and feed ReportBatch.
template <class F> void Quietly(F&& fn) {
    try {
        fn();
    } catch (const std::exception&) {
    }
}

constexpr const char* kNoSelection =
    "У вас не выбрано ни одной позиции! Выборка осуществляется клавишей <Insert>.";

} // namespace

// The strings are matched with the handler names in the form file, so a handler name changed here
// must change in Tfr_Listrestov.vfm too. The table is static and is built on the first call.
const vcl::TMethodTable<Tfr_Listrestov>& Tfr_Listrestov::Methods() {
    static const vcl::TMethodTable<Tfr_Listrestov> table{
        {"miHistoryClick", &Tfr_Listrestov::miHistoryClick},
        {"miRecalcOneClick", &Tfr_Listrestov::miRecalcOneClick},
        {"miRecalcAllClick", &Tfr_Listrestov::miRecalcAllClick},
        {"miWithoutDocumentsClick", &Tfr_Listrestov::miWithoutDocumentsClick},
        {"miReportClick", &Tfr_Listrestov::miReportClick}};
    return table;
}

Tfr_Listrestov::Tfr_Listrestov(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // The form file creates the components, so it has to be read before the FindAs lookups, which
    // find them by name.
    vcl::ReadFormFile(*this, "Tfr_Listrestov.vfm", Methods());
    using vcl::FindAs;
    gridRests = FindAs<vcl::TDBGridEh>(*this, "gridRests");
    gridMoveRest = FindAs<vcl::TDBGridEh>(*this, "gridMoveRest");
    clRealRests = &FindAs<vcl::TClientDataSetComponent>(*this, "clRealRests")->DataSet();
    clMoveRest = &FindAs<vcl::TClientDataSetComponent>(*this, "clMoveRest")->DataSet();
    edFind = FindAs<vcl::TEdit>(*this, "edFind");
    imgRefresh = FindAs<vcl::TImage>(*this, "imgRefresh");
    pmRests = FindAs<vcl::TPopupMenu>(*this, "pmRests");
    rzEditPanel = FindAs<vcl::TRzPanel>(*this, "rzEditPanel");
    rzEditCaption = FindAs<vcl::TRzPanel>(*this, "rzEditCaption");
    rzCorner = FindAs<vcl::TRzPanel>(*this, "rzCorner");
    imgCloseEdit = FindAs<vcl::TImage>(*this, "imgCloseEdit");
    rzProgressPanel = FindAs<vcl::TRzPanel>(*this, "rzProgressPanel");
    rzPrgBar1 = FindAs<vcl::TProgressBar>(*this, "rzPrgBar1");
    FindAs<vcl::TMenuItem>(*this, "miShowClosed")->SetChecked(ShowClosedMaterials);
    FindAs<vcl::TMenuItem>(*this, "miShowClosedLinks")->SetChecked(ShowClosedLinks);
    Work = new TmySQL_Work(this);
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);

    edFind->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState shift) {
        if (key != vcl::VK_RETURN) return;
        Find((shift & vcl::ssCtrl) ? 1 : 0);
    };
    imgRefresh->OnClick = [this](vcl::TObject*) { ReloadRests(); };
    gridRests->OnDblClick = [this](vcl::TObject*) {
        if (MinRestEditing && HasRow()) EditMinRest();
    };
    // Setting key to 0 after Insert keeps the grid from also taking the key as its own command to
    // insert a row.
    gridRests->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_INSERT) {
            ToggleSelected();
            key = 0;
        } else if (key == vcl::VK_F10) {
            CopyLastBatch();
        }
    };
    ImageList1 = FindAs<vcl::TImageList>(*this, "ImageList1");
    ImageList4 = FindAs<vcl::TImageList>(*this, "ImageList4");
    // The default drawing comes first, because it fills the cell and would cover a marker drawn
    // before it. MarkerOf can read the current row since the grid makes the painted row current
    // while it paints.
    gridRests->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column,
                                         vcl::TGridDrawState state) {
        gridRests->DefaultDrawColumnCell(rect, dataCol, column, state);
        if (!column || !HasRow()) return;
        const auto [list, index] = MarkerOf(column->FieldName(), *clRealRests);
        const vcl::TImageList* images = list == 4 ? ImageList4 : ImageList1;
        // The index test also covers a cell without a marker: {0, -1} picks ImageList1 above, and
        // -1 then stops the drawing.
        if (index >= 0 && index < images->Count()) images->Draw(gridRests->Canvas(), rect.Left + 2, rect.Top + 1, index);
    };
    gridRests->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& background,
                                        vcl::TGridDrawState) { Quietly([&] { background = RowColor(background); }); };
    rzEditCaption->OnMouseDown = [this](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
        Quietly([&] {
            // The caption holds the mouse capture after the press; unless it is released, the
            // system does not start its own move loop for the panel.
            vcl::ReleaseCapture();
            rzEditPanel->Perform(vcl::WM_SYSCOMMAND, vcl::SC_DRAGMOVE, 0);
        });
    };
    rzCorner->OnMouseDown = [this](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
        Quietly([&] {
            vcl::ReleaseCapture();
            rzEditPanel->Perform(vcl::WM_SYSCOMMAND, vcl::SC_SIZE_BOTTOMRIGHT, 0);
        });
    };
    imgCloseEdit->OnClick = [this](vcl::TObject*) { HideEditPanel(); };

    HistoryForm = new vcl::TForm(this);
    HistoryForm->SetPosition(vcl::poMainFormCenter);
    History = new Tfr_histrory_rest_material(HistoryForm);
    ReportForm = new vcl::TForm(this);
    ReportForm->SetCaption("История движения выбранных материалов");
    ReportForm->SetPosition(vcl::poMainFormCenter);
    ReportForm->SetClientWidth(900);
    ReportForm->SetClientHeight(600);
    Report = new common::Tfr_printWebForm(ReportForm);
    Report->SetParent(ReportForm);
    Report->SetAlign(vcl::alClient);
    Report->SetShowPrint(true);
    Report->SetShowExport(true);
    Report->SetShowSave(false);
    Report->SetShowSendMail(false);
}

Tfr_Listrestov::~Tfr_Listrestov() = default;

// Hands the connection to Work and to clMoveRest, which opens through its own provider.
// clRealRests gets none, since Work->OpenQuery fills it. Nothing is loaded here.
void Tfr_Listrestov::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    Work->SetRemoteServer(server);
    clMoveRest->SetRemoteServer(server);
}

bool Tfr_Listrestov::HasRow() const { return clRealRests->Active() && !clRealRests->IsEmpty(); }

// No row, no such field and a null value all give an empty string, so a caller that turns the text
// into a number must be sure of a value or test for empty first.
std::string Tfr_Listrestov::Text(const char* field) const {
    if (!HasRow()) return {};
    const data::TField* f = clRealRests->FindField(field);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

// The mark is tested before the closed links, so a marked row with closed links gets the colour of
// the mark. A missing or null flag counts as not set.
vcl::TColor Tfr_Listrestov::RowColor(vcl::TColor base) const {
    if (!HasRow()) return base;
    auto flag = [this](const char* name) {
        const data::TField* f = clRealRests->FindField(name);
        return f && !f->IsNull() && f->AsBoolean();
    };
    if (flag("isSelected")) return static_cast<vcl::TColor>(14451971);
    if (flag("isCloseLinks")) return static_cast<vcl::TColor>(13092862);
    return base;
}

// For SGS the first test wins: CMAX 5 with ATT 5 gives {1, 0} whatever CNCONTROL holds, while CMAX
// 8 with ATT 5 gives {1, 1} if CNCONTROL is above 0, else {0, -1}. A missing or null number counts
// as 0, so a row with neither CMAX nor ATT gives {1, 0}.
std::pair<int, int> Tfr_Listrestov::MarkerOf(const std::string& field, const data::TDataSet& row) {
    auto number = [&row](const char* name) {
        const data::TField* f = row.FindField(name);
        return f && !f->IsNull() ? f->AsFloat() : 0.0;
    };
    auto flag = [&row](const char* name) {
        const data::TField* f = row.FindField(name); // a missing field is no mark
        return f && !f->IsNull() && f->AsBoolean();
    };
    if (field == "SGS") {
        if (number("CMAX") <= number("ATT")) return {1, 0};
        if (number("CNCONTROL") > 0) return {1, 1};
    } else if (field == "SGS_isClose" && flag("isCloseMaterial")) {
        return {4, 6};
    } else if (field == "SGS_isCloseLinks" && flag("isCloseLinks")) {
        return {4, 6};
    } else if (field == "SGSisMarking" && flag("isMarking")) {
        return {4, 9};
    }
    return {0, -1};
}

// The text is read from the edit at each call, so a plain reload also applies words typed but not
// yet searched for, with the kind of the last search.
std::string Tfr_Listrestov::RestsBatch() const {
    return TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;", "declare @id_stock int;",
                               "declare @wFind nvarchar(150);", "declare @kindFind int;",
                               "set @idglobal_clinic=" + TmySQL_Work::Quoted(Clinic) + ";",
                               "set @id_stock=" + std::to_string(StockId) + ";",
                               "set @wFind=" + TmySQL_Work::QuotedN(edFind->Text()) + ";",
                               KindFind == 1 ? "set @kindFind=1;" : "set @kindFind=0;",
                               "exec [dbo].[prsys_stock_restOfStock_Find] @idglobal_clinic,@id_stock,@wFind,@kindFind;"});
}

// Loads in two steps: Work shows the errors of the rests, then the moves are opened separately,
// and an rtl::Exception there gives a message while the loaded rests remain.
void Tfr_Listrestov::LoadRests() {
    clRealRests->Close();
    Work->SetRemoteServer(server_);
    // Kept before the query runs, so F10 copies the statement even when the server refuses it.
    lastBatch_ = RestsBatch();
    Work->OpenQuery(lastBatch_, "clRealRests", *clRealRests);
    Work->ShowErrors();
    clMoveRest->Close();
    try {
        Work->MakeProvider("clMoveRest");
        clMoveRest->SetRemoteServer(server_);
        clMoveRest->SetProviderName("dsclMoveRest");
        clMoveRest->SetCommandText("SELECT * FROM repl_VV_VVV_MOVERESTSTOCK WHERE (idglobal_Clinic=" +
                                   TmySQL_Work::Quoted(Clinic) + ") and (ID_PSTOCK=" + std::to_string(StockId) + ")");
        clMoveRest->Open();
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage(e.Message());
    }
}

// The three steps are guarded apart, so a row number that cannot be read still lets the rests
// load.
void Tfr_Listrestov::ReloadRests() {
    int recNo = 0;
    Quietly([&] { recNo = clRealRests->RecNo(); });
    Quietly([&] { LoadRests(); });
    Quietly([&] {
        // Row 12 of a list that comes back with 5 rows becomes row 5. An empty result gives row 0,
        // and whatever that raises is swallowed.
        if (recNo > 0 && clRealRests->Active()) clRealRests->SetRecNo(std::min(recNo, clRealRests->RecordCount()));
    });
}

void Tfr_Listrestov::Find(int kind) {
    KindFind = kind == 1 ? 1 : 0;
    ReloadRests();
}

// A null mark counts as unmarked, so the first Insert sets it. Post stores the mark before Next
// leaves the row; on the last row the cursor stays there.
void Tfr_Listrestov::ToggleSelected() {
    if (!HasRow()) return;
    data::TField& field = clRealRests->FieldByName("isSelected");
    const bool selected = !field.IsNull() && field.AsBoolean();
    clRealRests->Edit();
    field.SetAsBoolean(!selected);
    clRealRests->Post();
    clRealRests->Next();
}

void Tfr_Listrestov::CopyLastBatch() { vcl::Clipboard().SetAsText(lastBatch_); }

// Needs a current row, which the double click tests beforehand: std::stoi throws on the empty text
// Text would return. Only iddd may be empty and then becomes 0. The rests are reloaded after OK
// alone.
void Tfr_Listrestov::EditMinRest() {
    Tfrm_EdMinR editor(this);
    editor.SetServer(server_);
    const std::string iddd = Text("iddd");
    editor.Iddd = iddd.empty() ? 0 : std::stoi(iddd);
    editor.Clinic = Clinic;
    editor.MaterialId = std::stoi(Text("id_svc_materials"));
    editor.UnitId = std::stoi(Text("ID_E_P"));
    editor.LoadMinRest(StockId);
    if (editor.ShowModal() == vcl::mrOk) ReloadRests();
}

void Tfr_Listrestov::ShowHistory() {
    if (!HasRow()) return;
    HistoryForm->SetCaption("История: " + Text("NameMaterial"));
    History->SetServer(server_);
    History->Clinic = Clinic;
    History->MaterialId = std::stoi(Text("id_svc_materials"));
    History->StockId = StockId;
    History->UnitId = std::stoi(Text("ID_E_P"));
    History->LoadHistory();
    HistoryForm->Show();
}

// Turning the text into an int and back puts nothing but a number into the statement. Field names
// are found without regard to case, so id_e_p here and ID_E_P in ShowHistory read the same field.
std::string Tfr_Listrestov::RecalcBatch() const {
    return TmySQL_Work::Lines({"declare @id_pstock int;", "declare @idglobal_Clinic uniqueidentifier;",
                               "declare @id_svc_materials int;", "declare @id_e_p int;",
                               "set @id_pstock=" + std::to_string(StockId), "set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";",
                               "set @id_svc_materials=" + std::to_string(std::stoi(Text("id_svc_materials"))) + ";",
                               "set @id_e_p=" + std::to_string(std::stoi(Text("id_e_p"))) + ";",
                               "exec dbo.prsys_stock_restMaterialsInStock @id_PStock,@idglobal_Clinic,@id_svc_materials,@id_e_p;"});
}

void Tfr_Listrestov::RecalcCurrent() {
    if (!HasRow()) return;
    if (vcl::MessageDlg("Перерасчитать остатки по данной позиции?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    // Emptied first, so that ShowErrors tells of this run alone.
    Work->Errors().Clear();
    Work->ExecSQLCollect(RecalcBatch());
    Work->ShowErrors();
    ReloadRests();
}

void Tfr_Listrestov::RecalcAll() {
    if (!HasRow()) return;
    if (vcl::MessageDlg("Вы действительно хотите пересчитать остатки всех позции по складу?", vcl::mtWarning,
                        vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    // RecalcBatch reads the current row, so the loop has to move the real cursor from the first
    // row to the end.
    clRealRests->First();
    rzPrgBar1->SetPosition(0);
    rzProgressPanel->SetVisible(true);
    const int n = clRealRests->RecordCount();
    Work->Errors().Clear();
    for (int i = 0; !clRealRests->Eof(); ++i) {
        // With 3 rows the bar goes 33, 66, 100. It counts a row as it starts, so 100 appears
        // before the last statement runs.
        rzPrgBar1->SetPosition(n > 0 ? (i + 1) * 100 / n : 100);
        vcl::Application->ProcessMessages();
        Work->ExecSQLCollect(RecalcBatch()); // collected, not shown
        clRealRests->Next();
    }
    rzProgressPanel->SetVisible(false);
    ReloadRests();
}

void Tfr_Listrestov::ShowWithoutDocuments() {
    // The form lives on the stack, and ShowModal holds the method until it is closed; the list is
    // owned by the form and is destroyed with it.
    vcl::TForm form(this);
    form.SetCaption("Список материалов без накладных");
    form.SetPosition(vcl::poMainFormCenter);
    form.SetClientWidth(760);
    form.SetClientHeight(460);
    auto* list = new TListMaterialsWOUT_Documents(&form);
    list->SetParent(&form);
    list->SetAlign(vcl::alClient);
    list->RemoteServer = server_;
    list->SQLWork->SetRemoteServer(server_);
    list->StockId = StockId;
    list->Clinic = Clinic;
    list->LoadData();
    form.ShowModal();
}

// Each marked row becomes one insert into a table variable. Such a variable exists only within its
// batch, so the inserts and the procedures that read them have to go to the server together. The
// page comes back in the column scode.
std::string Tfr_Listrestov::ReportBatch() const {
    if (!HasRow()) return {};
    std::vector<std::string> lines{"declare @myTabListMaterials dbo.ustab_lsitMaterialLinks;"};
    bool any = false;
    // The method is const but moves the cursor, so the row number is kept and the controls are
    // switched off; the grid then neither scrolls along nor ends on another row.
    const int keep = clRealRests->RecNo();
    clRealRests->DisableControls();
    for (clRealRests->First(); !clRealRests->Eof(); clRealRests->Next()) {
        const data::TField& selected = clRealRests->FieldByName("isSelected");
        if (selected.IsNull() || !selected.AsBoolean()) continue;
        any = true;
        lines.push_back("insert @myTabListMaterials values (" + TmySQL_Work::Quoted(Clinic) + "," + std::to_string(StockId) +
                        "," + std::to_string(clRealRests->FieldByName("id_svc_materials").AsInteger()) + "," +
                        std::to_string(clRealRests->FieldByName("id_e_p").AsInteger()) + ");");
    }
    if (keep > 0) clRealRests->SetRecNo(keep);
    clRealRests->EnableControls();
    if (!any) return {};
    lines.push_back(" declare @shablone nvarchar(max); ");
    lines.push_back("\texec [dbo].[prsys_stock_html_load_shablone] @shablone=@shablone output;");
    lines.push_back("declare @my_jsondata nvarchar(max);");
    lines.push_back("exec [dbo].[prsys_stock_JSON_ListHistoryOfMaterials] @myTabListMaterials,@jsondata=@my_jsondata output;");
    lines.push_back("declare @html_code nvarchar(max);");
    lines.push_back("exec [dbo].[prsys_universal_HTML_code] @shablone,@my_jsondata,@html_code=@html_code output");
    lines.push_back("select @html_code as scode");
    std::string batch;
    for (const auto& line : lines) batch += (batch.empty() ? "" : "\r\n") + line;
    return batch;
}

void Tfr_Listrestov::ShowReport() {
    const std::string batch = ReportBatch();
    // Cleared first, so a query that fails or returns no row leaves an empty page and not the
    // report shown before.
    Report->HtmlLines().Clear();
    if (batch.empty()) {
        Report->HtmlLines().SetText(kNoSelection);
    } else {
        data::TClientDataSet page;
        Work->OpenQuery(batch, "dscdkjhwfgdb", page);
        if (Work->ErrorCount() == 0 && page.Active() && !page.IsEmpty())
            Report->HtmlLines().SetText(page.FieldByName("scode").AsString());
    }
    ReportForm->Show();
    Report->ShowHtml();
}

void Tfr_Listrestov::HideEditPanel() {
    rzEditPanel->SetVisible(false);
    // Enabled before the focus is asked for, since a disabled control cannot take it. SetFocus can
    // also raise while the grid is not visible, hence Quietly.
    gridRests->SetEnabled(true);
    Quietly([&] { gridRests->SetFocus(); });
}

} // namespace storeroom
