// The synonyms of materials and the link of a material to a unit (Synonyms.h).

#include "modules/storeroom/exchange/Synonyms.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/Tfr_mkCustomForm.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/Paths.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Encoding.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <fstream>

namespace storeroom {

using common::TmySQL_Work;

namespace {

// A frame in a form of exactly the class TForm: the form sized to the frame plus 20 by 30.
void SizeOwner(vcl::TFrame& frame, vcl::TComponent* owner, bool anyForm = false) {
    // The class name is compared, so a form of a class derived from TForm keeps its own size
    // unless anyForm is true. In this file only Tfr_List_sp_sinonims passes true.
    if (auto* form = dynamic_cast<vcl::TForm*>(owner); form && (anyForm || form->ClassName() == "TForm")) {
        form->SetClientWidth(frame.Width() + 20);
        form->SetClientHeight(frame.Height() + 30);
    }
    // Parent and alignment come after the form was sized: a client-aligned frame takes the size of
    // its parent, so reading Width and Height later would no longer give the size from the form
    // file.
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) frame.SetParent(parent);
    frame.SetAlign(vcl::alClient);
}

// Setting the modal result is what ends a modal form, and its caller receives the result. With an
// owner that is not a form nothing happens.
void CloseOwner(vcl::TComponent* owner, int result) {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) form->SetModalResult(result);
}

} // namespace

// ---- the floating panel

const vcl::TMethodTable<TmkFramePanel>& TmkFramePanel::Methods() {
    // The string is the handler name by which the form file refers to the method, so it has to
    // stay the same when the member is renamed.
    static const vcl::TMethodTable<TmkFramePanel> table{{"CloseClick", &TmkFramePanel::CloseClick}};
    return table;
}

// The form file is read first because it creates the components that the lookups then find by
// name.
TmkFramePanel::TmkFramePanel(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "TmkFramePanel.vfm", Methods());
    rzEditPanel = vcl::FindAs<vcl::TRzPanel>(*this, "rzEditPanel");
    RzPanel60 = vcl::FindAs<vcl::TRzPanel>(*this, "RzPanel60");
    frzCaptionLabel = vcl::FindAs<vcl::TRzLabel>(*this, "frzCaptionLabel");
    rzBackGroundBrnClose = vcl::FindAs<vcl::TRzButton>(*this, "rzBackGroundBrnClose");
    rzDocCont = vcl::FindAs<vcl::TRzPanel>(*this, "rzDocCont");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
}

// The control shown or hidden is the owner, not the frame itself. In Tfr_sinons the owner is
// pnlLog, so closing the log panel hides pnlLog.
void TmkFramePanel::SetPanelVisible(bool value) {
    PanelVisible = value;
    if (auto* host = dynamic_cast<vcl::TControl*>(Owner())) host->SetVisible(value);
}

void TmkFramePanel::CloseClick(vcl::TObject*) {
    SetPanelVisible(false);
    // Frees what rzDocCont owns, from the last component back; each one leaves the owner's list as
    // it dies, so the count falls to zero. Controls that only have rzDocCont as parent are not
    // touched: the log memo of Tfr_sinons belongs to that frame and can be shown again after a
    // close.
    try {
        while (rzDocCont->ComponentCount() > 0) delete rzDocCont->Components(rzDocCont->ComponentCount() - 1);
    } catch (...) {
        // the content is only freed
    }
}

// ---- resolving names

const vcl::TMethodTable<Tfr_sinons>& Tfr_sinons::Methods() {
    static const vcl::TMethodTable<Tfr_sinons> table{
        {"btnSaveClick", &Tfr_sinons::btnSaveClick},   {"btnCancelClick", &Tfr_sinons::btnCancelClick},
        {"btnLogClick", &Tfr_sinons::btnLogClick},     {"miAllClick", &Tfr_sinons::miAllClick},
        {"miNoneClick", &Tfr_sinons::miNoneClick},     {"miInvertClick", &Tfr_sinons::miInvertClick},
        {"edSearchChange", &Tfr_sinons::edSearchChange}};
    return table;
}

Tfr_sinons::Tfr_sinons(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_sinons.vfm", Methods());
    using vcl::FindAs;
    // The frame keeps plain pointers to data sets that live inside components of the form file, so
    // they are valid only as long as the frame is.
    clListSinon = &FindAs<vcl::TClientDataSetComponent>(*this, "clListSinon")->DataSet();
    clSpMaatss = &FindAs<vcl::TClientDataSetComponent>(*this, "clSpMaatss")->DataSet();
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    pnlButtons = FindAs<vcl::TRzPanel>(*this, "pnlButtons");
    pnlSearch = FindAs<vcl::TRzPanel>(*this, "pnlSearch");
    lbSearchName = FindAs<vcl::TRzLabel>(*this, "lbSearchName");
    edSearch = FindAs<vcl::TEdit>(*this, "edSearch");
    grFound = FindAs<vcl::TDBGridEh>(*this, "grFound");
    pbSave = FindAs<vcl::TProgressBar>(*this, "pbSave");
    pnlLog = FindAs<vcl::TRzPanel>(*this, "pnlLog");
    SizeOwner(*this, owner);
    SQLWork = new TmySQL_Work(this);
    // Owned by pnlLog, because the panel shows and hides its owner.
    LogPanel = new TmkFramePanel(pnlLog);
    LogPanel->frzCaptionLabel->SetCaption("Лог");
    // The owner is the frame and only the parent is rzDocCont; with rzDocCont as owner the memo
    // would be deleted by the panel's close button and mmLog would dangle.
    mmLog = new vcl::TMemo(this);
    mmLog->SetParent(LogPanel->rzDocCont);
    mmLog->SetAlign(vcl::alClient);
    pnlLog->SetVisible(false);
    pnlSearch->SetVisible(false);
    // Keyboard path of the frame: Enter on a name opens the search, Enter in the search text moves
    // to the found grid, Enter there takes the material. Escape in either search control returns
    // to the names with the row unchanged.
    DBGridEh1->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) OpenSearch();
    };
    edSearch->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) grFound->SetFocus();
        if (key == vcl::VK_ESCAPE) CloseSearch();
    };
    grFound->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) ChooseFound();
        if (key == vcl::VK_ESCAPE) CloseSearch();
    };
    // The list is open and empty from here on, so rows can be added before a server is set;
    // searching and saving go through SQLWork and need SetServer and Clinic first.
    CreateListDataSet();
}

Tfr_sinons::~Tfr_sinons() = default;

void Tfr_sinons::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    SQLWork->SetRemoteServer(server);
}

// Builds the in-memory list anew, so a repeated call drops its rows. A row is resolved when
// ID_myMaterial is filled or isNewValue is true. The names hold 150 characters, the same length as
// the nvarchar(150) variables in the batches of Save.
void Tfr_sinons::CreateListDataSet() {
    using F = data::TFieldType;
    auto& ds = *clListSinon;
    ds.Close();
    ds.FieldDefs().Clear();
    ds.FieldDefs().Add("NameMaterial", F::ftString, 150);
    ds.FieldDefs().Add("NameMaterialSIN", F::ftString, 150);
    ds.FieldDefs().Add("ID_myMaterial", F::ftInteger);
    ds.FieldDefs().Add("isNewValue", F::ftBoolean);
    ds.FieldDefs().Add("cntSimv_M1", F::ftInteger);
    ds.CreateDataSet();
}

void Tfr_sinons::OpenSearch() {
    if (!clListSinon->Active() || clListSinon->IsEmpty()) return;
    const std::string name = clListSinon->FieldByName("NameMaterial").AsString();
    pnlSearch->SetVisible(true);
    // The caption is more than a label: ChooseFound compares it with the current row's name before
    // writing.
    lbSearchName->SetCaption(name);
    // The name grid and the buttons are switched off while the search is open, so the user can't
    // move to another row or start a save in the middle of a choice.
    DBGridEh1->SetEnabled(false);
    DBGridEh1->SetVisible(false);
    pnlButtons->SetEnabled(false);
    pnlButtons->SetVisible(false);
    edSearch->SetText(name);
    // Called directly, so the first result does not depend on the change event of the edit.
    Search(name);
    edSearch->SetFocus();
}

void Tfr_sinons::edSearchChange(vcl::TObject*) {
    // The visibility test keeps text changes made while the search panel is hidden from querying
    // the server.
    if (pnlSearch->Visible()) Search(edSearch->Text());
}

// Runs one query for each change of the text. The text may stand anywhere in the name: "abc"
// becomes N'%abc%', and an empty text gives N'%%', which matches every name. The group name comes
// from a left join of the table to itself, so a material without a parent row is still found, with
// an empty group.
void Tfr_sinons::Search(const std::string& text) {
    // Cleared first, so that the error test below sees only the errors of this query.
    SQLWork->Errors().Clear();
    clSpMaatss->Close();
    SQLWork->OpenQuery(TmySQL_Work::Lines({"select A1.ID_SVC_MATERIALS as id_svc_materials, A1.NameMaterial, "
                                           "G.NameMaterial as NameGroup from dbo.SVC_MATERIALS A1",
                                           "left join dbo.SVC_MATERIALS G on G.ID_SVC_MATERIALS=A1.ID_SVC_MATERIALS_P",
                                           "where A1.kind=1 and A1.NameMaterial like " +
                                               TmySQL_Work::QuotedN("%" + text + "%") + " and A1.idglobal_clinic=" +
                                               TmySQL_Work::Quoted(Clinic),
                                           "order by A1.NameMaterial"}),
                       "clSpMaatss", *clSpMaatss);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
}

void Tfr_sinons::ChooseFound() {
    // With nothing found, Enter does nothing and the search stays open for another text.
    if (!clSpMaatss->Active() || clSpMaatss->IsEmpty()) return;
    // Writes only if the current row is still the one the search was opened for; otherwise the
    // search just closes.
    if (clListSinon->FieldByName("NameMaterial").AsString() == lbSearchName->Caption()) {
        clListSinon->Edit();
        clListSinon->FieldByName("ID_myMaterial").SetAsInteger(clSpMaatss->FieldByName("id_svc_materials").AsInteger());
        clListSinon->FieldByName("NameMaterialSIN").SetAsString(clSpMaatss->FieldByName("NameMaterial").AsString());
        // A chosen material and the mark for a new one exclude each other here, so the mark is
        // removed.
        clListSinon->FieldByName("isNewValue").SetAsBoolean(false);
        clListSinon->Post();
    }
    CloseSearch();
}

void Tfr_sinons::CloseSearch() {
    pnlSearch->SetVisible(false);
    DBGridEh1->SetEnabled(true);
    DBGridEh1->SetVisible(true);
    pnlButtons->SetEnabled(true);
    pnlButtons->SetVisible(true);
}

// Changes only the mark, not the chosen material. A row that has ID_myMaterial is therefore still
// saved as a synonym even when marked new, because Save tests the id first.
void Tfr_sinons::SelectAll(int how) {
    auto& ds = *clListSinon;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const auto& f = ds.FieldByName("isNewValue");
        ds.Edit();
        // A null mark counts as false, so inverting (-1) turns null into true and true into false.
        // For 1 the result is true, for 0 it is false.
        ds.FieldByName("isNewValue").SetAsBoolean(how < 0 ? !(!f.IsNull() && f.AsBoolean()) : how == 1);
        ds.Post();
    }
}

bool Tfr_sinons::Save() {
    auto& ds = *clListSinon;
    // Ends an edit still open in the grid, so the check below reads posted values.
    ds.CheckBrowseMode();
    // The whole list is checked before the first batch is sent. A single unresolved row thus stops
    // the save with nothing written, and the cursor stays on that row.
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const auto& n = ds.FieldByName("isNewValue");
        // Unresolved means no material id and a mark that is false or null. An id alone is enough,
        // and so is the mark alone.
        if (ds.FieldByName("ID_myMaterial").IsNull() && !(!n.IsNull() && n.AsBoolean())) {
            vcl::MessageDlg("Сохранение невозможно, имеются  нераспределеные записи!", vcl::mtError, vcl::mbOK);
            return false;
        }
    }
    const int count = ds.RecordCount();
    pbSave->SetMax(100);
    int row = 0;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        ++row;
        // Whole-number percentage: row 3 of 8 gives 300 / 8 = 37, and the last row gives 100.
        pbSave->SetPosition(row * 100 / (count ? count : 1));
        // Lets the progress bar repaint, since the loop otherwise keeps the message queue waiting.
        vcl::Application->ProcessMessages();
        const std::string name = ds.FieldByName("NameMaterial").AsString();
        const std::string chosen = ds.FieldByName("NameMaterialSIN").AsString();
        std::string batch;
        // The check above let a row without an id pass only if it was marked new, so the invoice's
        // name itself is sent as the material's name.
        if (ds.FieldByName("ID_myMaterial").IsNull()) {
            batch = TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @NameMaterial nvarchar(150);",
                                        "set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";",
                                        "set @NameMaterial=" + TmySQL_Work::QuotedN(name) + ";",
                                        "exec dbo.pr_repl_fn_getID_of_Material @idglobal_Clinic, @NameMaterial, 1"});
        } else if (!chosen.empty()) {
            // The synonym is stored by the two names and the clinic; the chosen id is not sent and
            // only decides which branch is taken.
            batch = TmySQL_Work::Lines(
                {"declare @idglobal_Clinic uniqueidentifier;", "declare @NameMaterial nvarchar(150);",
                 "declare @NameMaterialSIN nvarchar(150);", "set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";",
                 "set @NameMaterial=" + TmySQL_Work::QuotedN(name) + ";",
                 "set @NameMaterialSIN=" + TmySQL_Work::QuotedN(chosen) + ";",
                 "exec dbo.repl_pr_insert_material_in_sinonims @NameMaterial, @NameMaterialSIN, @idglobal_Clinic;"});
        } else {
            // Reached when a row has an id but no material name. It is logged and skipped, and the
            // remaining rows are still saved.
            AddLog("Не имею права сохранять " + name + " т.к. пустое значение синонима и не стоит признак нового");
            continue;
        }
        // Cleared for each row, so a log entry holds the errors of that row's batch only. A failed
        // row does not stop the loop.
        SQLWork->Errors().Clear();
        SQLWork->ExecSQL(batch);
        if (SQLWork->ErrorCount() > 0) AddLog(SQLWork->GetErrorText());
    }
    CloseOwner(Owner(), vcl::mrOk);
    return true;
}

void Tfr_sinons::btnCancelClick(vcl::TObject*) { CloseOwner(Owner(), vcl::mrCancel); }

void Tfr_sinons::AddLog(const std::string& text) {
    // In the format nn stands for minutes, while mm is the month. Inserting at the front keeps the
    // newest entry on top.
    LogLines.insert(LogLines.begin(), rtl::FormatDateTime("yyyymmdd hh:nn:ss", rtl::Now()) + "> " + text);
}

void Tfr_sinons::ShowLog() {
    // The memo gets the entries present at this moment; later ones appear when the log is opened
    // again.
    mmLog->SetLines(LogLines);
    pnlLog->SetVisible(true);
    LogPanel->SetPanelVisible(true);
    pnlLog->BringToFront();
}

// ---- a link

const vcl::TMethodTable<Tfr_svyska_link>& Tfr_svyska_link::Methods() {
    static const vcl::TMethodTable<Tfr_svyska_link> table{{"btnSaveClick", &Tfr_svyska_link::btnSaveClick},
                                                          {"btnCancelClick", &Tfr_svyska_link::btnCancelClick}};
    return table;
}

Tfr_svyska_link::Tfr_svyska_link(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_svyska_link.vfm", Methods());
    clDsD = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clDsD")->DataSet();
    clCategors = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clCategors")->DataSet();
    cbCategor = vcl::FindAs<vcl::TcxDBLookupComboBox>(*this, "cbCategor");
    edPrice = vcl::FindAs<vcl::TcxDBTextEdit>(*this, "edPrice");
    // The combo shows NameCategor but works with idCategor, the value that SaveBatch sends.
    cbCategor->SetListSource(&vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsCategors")->Source());
    cbCategor->SetKeyField("idCategor");
    cbCategor->SetListField("NameCategor");
    SizeOwner(*this, owner);
    SQLWork = new TmySQL_Work(this);
}

// The combo lets go of its list source before the base class destroys the frame's components, so
// it can't reach a data source that is already gone, whatever the order of destruction.
Tfr_svyska_link::~Tfr_svyska_link() { cbCategor->SetListSource(nullptr); }

void Tfr_svyska_link::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    SQLWork->SetRemoteServer(server);
}

// The query has no clinic filter: the same categories are offered whatever Clinic is.
void Tfr_svyska_link::LoadCategories() {
    SQLWork->Errors().Clear();
    SQLWork->OpenQuery("select idCategor, NameCategor from [dbo].[cfgmat_listCategors] order by NameCategor",
                       "clCategors", *clCategors);
}

// Leaves one open, empty data set for the link. SaveBatch reads only the two ids, idCategor and
// price; the four name fields are not sent to the server.
void Tfr_svyska_link::CreateLinkDataSet() {
    using F = data::TFieldType;
    auto& ds = *clDsD;
    ds.Close();
    ds.FieldDefs().Clear();
    for (const char* f : {"nk_namematerial", "nk_ne"}) ds.FieldDefs().Add(f, F::ftString, 150);
    ds.FieldDefs().Add("id_svc_materials", F::ftInteger);
    ds.FieldDefs().Add("id_e", F::ftInteger);
    for (const char* f : {"basa_namematerial", "basa_ne", "idCategor"}) ds.FieldDefs().Add(f, F::ftString, 150);
    ds.FieldDefs().Add("price", F::ftCurrency);
    ds.CreateDataSet();
}

std::string Tfr_svyska_link::SaveBatch() const {
    const auto& ds = *clDsD;
    rtl::TFormatSettings point;
    // The price is written into the SQL text, where a comma separates arguments: 12.5 has to
    // appear as 12.5, since 12,5 would be read as two arguments.
    point.DecimalSeparator = '.';
    const auto& category = ds.FieldByName("idCategor");
    auto id = [&](const char* f) {
        return ds.FieldByName(f).IsNull() ? std::string("null") : std::to_string(ds.FieldByName(f).AsInteger());
    };
    // The arguments are positional: material, unit, clinic, price, category. With material 15, no
    // unit, price 12.5 and no category the list is 15,null,then the quoted clinic,12.5,NULL. An
    // empty category text is sent as NULL, just like a null one.
    return "EXEC dbo.repl_pr_insert_svc_materials_comb " + id("id_svc_materials") + "," + id("id_e") + "," +
           TmySQL_Work::Quoted(Clinic) + "," + rtl::CurrToStr(ds.FieldByName("price").AsCurrency(), point) + "," +
           (category.IsNull() || category.AsString().empty() ? std::string("NULL") : TmySQL_Work::Quoted(category.AsString()));
}

bool Tfr_svyska_link::Save() {
    // Posts a price still being typed, so the test and the batch see it.
    clDsD->CheckBrowseMode();
    // Only a missing price is refused; a price of 0 passes.
    if (clDsD->FieldByName("price").IsNull()) {
        vcl::MessageDlg("Вы не указали цену продажи материала!", vcl::mtError, vcl::mbOK);
        return false;
    }
    // Kept in a variable because the same text is executed, shown in the error message and, if the
    // user agrees, written to a file.
    const std::string batch = SaveBatch();
    SQLWork->Errors().Clear();
    SQLWork->ExecSQL(batch);
    if (SQLWork->ErrorCount() > 0 &&
        vcl::MessageDlg("Ошибка " + SQLWork->GetErrorText() + "\r\n" + batch + "\r\nСохранить запрос?", vcl::mtError,
                        vcl::mbYesNo) == vcl::mrYes) {
        vcl::TSaveDialog save(nullptr);
        // The file is written in the Windows-1251 code page; binary mode leaves the line ends of
        // the batch as they are. Cancelling the dialog writes nothing.
        if (save.Execute()) std::ofstream(os::MapPath(save.FileName() + ".sql"), std::ios::binary) << rtl::Utf8ToCp1251(batch);
    }
    CloseOwner(Owner(), vcl::mrOk);
    return true;
}

void Tfr_svyska_link::btnCancelClick(vcl::TObject*) { CloseOwner(Owner(), vcl::mrCancel); }

// ---- the list of material synonyms

const vcl::TMethodTable<Tfr_List_sp_sinonims>& Tfr_List_sp_sinonims::Methods() {
    // Empty because this frame sets its handlers in the constructor instead of through the form
    // file.
    static const vcl::TMethodTable<Tfr_List_sp_sinonims> table{};
    return table;
}

Tfr_List_sp_sinonims::Tfr_List_sp_sinonims(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_List_sp_sinonims.vfm", Methods());
    clList = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clList")->DataSet();
    DBGridEh1 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    // True: a form of a derived class is sized to the frame as well.
    SizeOwner(*this, owner, true);
    SQLWork = new TmySQL_Work(this);
    DBGridEh1->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_DELETE) DeleteCurrent();
    };
    DBGridEh1->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& background,
                                        vcl::TGridDrawState) {
        // This runs while the grid paints, so an exception from the data set is swallowed and the
        // cell merely keeps its normal colour. The id is null when the left join in LoadList found
        // no material of that name.
        try {
            if (clList->Active() && !clList->IsEmpty() && clList->FieldByName("id_svc_materials").IsNull())
                background = vcl::RGB(255, 0, 0);
        } catch (...) {
            // colours only
        }
    };
}

void Tfr_List_sp_sinonims::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    SQLWork->SetRemoteServer(server);
}

// Materials are grouped by name and clinic before the join, so two materials with the same name,
// say ids 7 and 12, give one row with id 7 instead of showing the synonym twice. The left join
// keeps synonyms that have no matching material, with a null id.
void Tfr_List_sp_sinonims::LoadList() {
    SQLWork->Errors().Clear();
    clList->Close();
    SQLWork->OpenQuery(
        TmySQL_Work::Lines({"select A1.nak_namematerial, A1.namematerial, A2.id_svc_materials from "
                            "[dbo].[xum_materials_sinonims] A1",
                            "left join (select min(ID_SVC_MATERIALS) as id_svc_materials, NameMaterial, idglobal_clinic "
                            "from dbo.SVC_MATERIALS where kind=1 group by NameMaterial, idglobal_clinic) A2 on "
                            "A2.idglobal_clinic=A1.idglobal_clinic and A2.NameMaterial=A1.namematerial",
                            "where A1.idglobal_clinic=" + TmySQL_Work::Quoted(Clinic),
                            "order by A1.nak_namematerial, A1.namematerial"}),
        "clListSinonims", *clList);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
}

void Tfr_List_sp_sinonims::DeleteCurrent() {
    if (!clList->Active() || clList->IsEmpty()) return;
    if (vcl::MessageDlg("Удалить связку?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) return;
    SQLWork->Errors().Clear();
    // The row is identified by clinic and both names, the columns that LoadList reads from the
    // synonym table, so identical duplicates of the pair are deleted together.
    SQLWork->ExecSQL(TmySQL_Work::Lines(
        {"delete from [dbo].[xum_materials_sinonims] ", "where idglobal_clinic=" + TmySQL_Work::Quoted(Clinic),
         "and nak_namematerial=" + TmySQL_Work::QuotedN(clList->FieldByName("nak_namematerial").AsString()) +
             " and namematerial=" + TmySQL_Work::QuotedN(clList->FieldByName("namematerial").AsString())}));
    // On an error the exception leaves before the reload, so the list stays as it was.
    if (SQLWork->ErrorCount() > 0) throw rtl::Exception(SQLWork->GetErrorText());
    LoadList();
}

} // namespace storeroom

namespace storeroom {

Tfr_spLinkEdism::Tfr_spLinkEdism(vcl::TComponent* owner) : vcl::TFrame(owner) {
    static const vcl::TMethodTable<Tfr_spLinkEdism> methods{};
    vcl::ReadFormFile(*this, "Tfr_spLinkEdism.vfm", methods);
    edNakEdism = vcl::FindAs<vcl::TcxDBTextEdit>(*this, "edNakEdism");
    edNEdism = vcl::FindAs<vcl::TcxDBTextEdit>(*this, "edNEdism");
}

// Both edits get the same source, so they show and change the same record. TListSprEdism calls
// this before an insert or an edit.
void Tfr_spLinkEdism::SetDataSource(data::TDataSource* source) {
    edNakEdism->SetDataSource(source);
    edNEdism->SetDataSource(source);
}

TListSprEdism::TListSprEdism(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("ListSprEdism");
    LoadProviderName = "clListSprEdism";
    // The source stands over the base class's edit data set and is owned by this list; the edit
    // frame only borrows it.
    editSource_ = std::make_unique<data::TDataSource>();
    editSource_->SetDataSet(clEditData);
    EditFrame = new Tfr_spLinkEdism(rzEditPanel);
    EditFrame->SetParent(rzEditPanel);
    EditFrame->SetTop(30);
    EditFrame->SetLeft(4);
    // The frame sits at 4 from the left and 30 from the top, so the extra 8 and 80 leave 4 on the
    // right and 50 below it.
    SetEditPanelSize(EditFrame->Width() + 8, EditFrame->Height() + 80);
    RzToolButton1->OnClick = [this](vcl::TObject*) { EditRecord(1); };
    RzToolButton2->OnClick = [this](vcl::TObject*) { EditRecord(2); };
    RzToolButton3->OnClick = [this](vcl::TObject*) { EditRecord(3); };
    SetupGrid();
}

void TListSprEdism::SetupGrid() {
    // Removing the old columns first lets the method run again without doubling them.
    DBGridEh1->ClearColumns();
    auto& a = DBGridEh1->AddColumn("nak_edism");
    a.SetTitleCaption("Наименование в накладной");
    a.SetWidth(180);
    a.SetTitleButton(true);
    auto& b = DBGridEh1->AddColumn("n_edism");
    b.SetTitleCaption("Наименование в базе данных");
    b.SetWidth(180);
}

// The clinic is put into the text at this point, so SetClinic has to come before the list is
// loaded.
void TListSprEdism::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    LoadSQL.Add("set @idglobal_Clinic=" + TmySQL_Work::Quoted(clinic_) + ";");
    LoadSQL.Add("exec dbo.prsys_admin_listedism @idglobal_Clinic;");
}

// Prepares table, key and select text, then hands over to the base class. Mode 1 inserts and mode
// 2 edits; any other mode goes to the base class without binding the edit frame or changing the
// edit data here.
void TListSprEdism::EditRecord(int mode) {
    // A call that arrives while an outer one is still running goes straight to the base class, so
    // the setup isn't repeated and no second key is made.
    if (inner_) {
        common::Tfr_listSystemModuls::EditRecord(mode);
        return;
    }
    TableName = "xum_edism_sinonims";
    KeyFieldName = "id_sinonimedism";
    EditProviderName = "clxum_edism_sinonims";
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->TableName = TableName;
    SQLWork->SetDefaultDataSet(clEditData);
    auto editSql = [this](const std::string& key) {
        EditSQL.Clear();
        EditSQL.Add("declare @idkey uniqueidentifier;");
        EditSQL.Add("set @idkey=" + TmySQL_Work::Quoted(key) + ";");
        EditSQL.Add("exec pr_sel_bykey_xum_edism_sinonims @idkey;");
    };
    // Resets the flag on every way out, early returns and exceptions included; otherwise later
    // calls would skip the setup. The assignment yields the member itself, so the reference is
    // bound to inner_ and not to a copy.
    struct Inner {
        bool& flag;
        ~Inner() { flag = false; }
    } inner{inner_ = true};
    if (mode == 1) {
        // The key is made before the select, which for a fresh key is expected to find no row and
        // only supplies the columns for the insert.
        const std::string key = SQLWork->NewGUID();
        editSql(key);
        EditFrame->SetDataSource(editSource_.get());
        common::Tfr_listSystemModuls::EditRecord(1);
        // The base class has to have opened the edit data set before a row can be inserted.
        if (!clEditData->Active()) return;
        clEditData->Insert();
        // The edit frame has fields for the two names only, so key and clinic are filled in here.
        clEditData->FieldByName("id_sinonimedism").SetAsString(key);
        clEditData->FieldByName("idglobal_clinic").SetAsString(clinic_);
        return;
    }
    // The other modes work on the current row of the list, so an unopened or empty list ends the
    // call.
    if (!clLoadData->Active() || clLoadData->IsEmpty()) return;
    const std::string key = clLoadData->FieldByName("id_sinonimedism").AsString();
    editSql(key);
    if (mode == 2) EditFrame->SetDataSource(editSource_.get());
    common::Tfr_listSystemModuls::EditRecord(mode);
    // Puts the loaded record into edit state; if the row was no longer found there is nothing to
    // edit.
    if (mode == 2 && clEditData->Active() && !clEditData->IsEmpty()) clEditData->Edit();
}

TmkPanel_SprEdismer::TmkPanel_SprEdismer(vcl::TWinControl* owner) : common::TmkS_CustomFormPanel(owner) {
    SetName("mkPanel_SprEdismer");
    SetPanelSize(800, 400);
    SetCaption("Список синонимов единиц измерения");
    List = new TListSprEdism(Form());
    List->SetAlign(vcl::alClient);
}

} // namespace storeroom
