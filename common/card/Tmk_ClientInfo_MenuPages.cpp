// The owner's contact data editor and its pages.

#include "common/card/Tmk_ClientInfo_MenuPages.h"

#include "common/card/CardTexts.h"
#include "common/card/Tfr_KladrForm.h"
#include "common/card/Tfr_orgInfoDetails.h"
#include "common/foundation/FormPanel.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/frames/TvxDataTreeView.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/DateTime.h"
#include "rtl/Strings.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/VendorClasses.h"

#include <map>

namespace common {

namespace {

// Edits one client record over pages that are created on demand and share a single in-memory row.
// A click in the menu tree leads to OpenSelectedPage, which finds or adds the page, and
// CreatePageFrame then binds the new frame to client_ and its look-up boxes to the lists in
// spraves_. Start loads the menu and the required field names; LoadClient and LoadReferenceLists
// fill the row and the lists separately. All of them use the server of Worker(), so it has to be
// set first. Save goes by the row's state, checks the required fields, posts, and runs the SQL the
// worker builds.
bool Editing(const data::TDataSet& ds) {
    return ds.State() == data::TDataSetState::dsEdit || ds.State() == data::TDataSetState::dsInsert;
}

// Runs a step whose failure must not stop the caller. An rtl::Exception is dropped without a
// message, and whatever the step did before it threw stays done; exceptions of unrelated types
// still pass through.
void Quiet(const std::function<void()>& step) {
    try {
        step();
    } catch (const rtl::Exception&) {
    }
}

} // namespace

// ---------------------------------------------------------------- collections

Tmk_Sprave::Tmk_Sprave()
    : DataSet(std::make_unique<data::TClientDataSet>()), DataSource(std::make_unique<data::TDataSource>()) {
    DataSource->SetDataSet(DataSet.get());
}

// Detaches the source while both objects are alive. The members then go in reverse order of
// declaration, DataSource before DataSet.
Tmk_Sprave::~Tmk_Sprave() {
    DataSource->SetDataSet(nullptr);
}

// The returned reference stays good when more lists are added, because the vector moves pointers
// and not the lists themselves. SQL remains empty until BuildAll runs.
Tmk_Sprave& Tmk_Spraves::Add(const std::string& code, const std::string& table) {
    items_.push_back(std::make_unique<Tmk_Sprave>());
    items_.back()->Code = code;
    items_.back()->TableName = table;
    return *items_.back();
}

Tmk_Sprave* Tmk_Spraves::FindByCode(const std::string& code) {
    if (code.empty()) return nullptr;
    Tmk_Sprave* found = nullptr;
    // The search goes on after a match, so of two lists with the same code the one added later is
    // returned.
    for (auto& s : items_)
        if (s->Code == code) found = s.get();
    return found;
}

// Has to run after the last Add and before the lists are loaded, since LoadReferenceLists sends
// this text as it stands.
void Tmk_Spraves::BuildAll() {
    for (auto& s : items_)
        s->SQL = "select * from " + s->TableName;
}

// ---------------------------------------------------------------- pages

Tfr_ContactData1::Tfr_ContactData1(vcl::TComponent* owner) : vcl::TFrame(owner) {
    using F = Tfr_ContactData1;
    // Pairs the handler names with member functions for ReadFormFile. The table is static, so it
    // is built once and shared by the instances.
    static const vcl::TMethodTable<F> methods{{"cxRadioButton1Click", &F::cxRadioButton1Click},
                                              {"cxRadioButton2Click", &F::cxRadioButton2Click},
                                              {"RzButton1Click", &F::RzButton1Click},
                                              {"cxDBTextEdit9KeyUp", &F::cxDBTextEdit9KeyUp}};
    vcl::ReadFormFile(*this, "Tfr_ContactData1.vfm", methods);
    // The components are looked up by name, which works only after ReadFormFile has created them.
    dsMain = &vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsMain")->Source();
    cxRadioButton1 = vcl::FindAs<vcl::TRadioButton>(*this, "cxRadioButton1");
    cxRadioButton2 = vcl::FindAs<vcl::TRadioButton>(*this, "cxRadioButton2");
    RzLabelSign = vcl::FindAs<vcl::TRzLabel>(*this, "RzLabelSign");
    RzPanelUr = vcl::FindAs<vcl::TRzPanel>(*this, "RzPanelUr");
    // the requisites pop-up panel
    RequisitesPanel = new TmkS_CustomFormPanel(this);
    RequisitesPanel->SetVisible(false);
    RequisitesPanel->SetPanelSize(565, 320);
    RequisitesPanel->SetCaption("Реквизиты");
    Requisites = new Tfr_orgInfoDetails(RequisitesPanel);
    Requisites->SetParent(RequisitesPanel);
    Requisites->SetAlign(vcl::alClient);
    Requisites->RzButton1->SetVisible(false);
    // the address pop-up panel
    AddressPanel = new TmkPanelKladr(this);
    AddressPanel->SetVisible(false);
    AddressPanel->SetCaption("Заполнение адреса");
    AddressPanel->SetShowButtons(true);
    // The panel takes its size from the address frame plus a margin for border and buttons: a
    // frame of 500 by 300 gives a panel of 520 by 360.
    AddressPanel->SetPanelSize(AddressPanel->Frame()->Width() + 20, AddressPanel->Frame()->Height() + 60);
    // A failure to centre the panel must not break the construction of the page.
    Quiet([&] { AddressPanel->CenterInOwner(); });
}

Tfr_ContactData1::~Tfr_ContactData1() {
    Destroying();
}

void Tfr_ContactData1::ApplyLegalEntity() {
    RzLabelSign->SetVisible(legalEntity_);
    RzPanelUr->SetVisible(legalEntity_);
}

// Changes the flag and the visible parts only. The row is written by SetUrist, so SyncFromData can
// call this without starting an edit.
void Tfr_ContactData1::SetLegalEntity(bool value) {
    legalEntity_ = value;
    ApplyLegalEntity();
}

// Takes the user's choice of person or legal entity to the screen and then to the row's Urist
// field. Without an open dataset only the display changes.
void Tfr_ContactData1::SetUrist(bool value) {
    if (syncing_) return; // the selection follows the row: no change of the row
    SetLegalEntity(value);
    data::TDataSet* row = dsMain->DataSet();
    if (!row || !row->Active()) return;
    // A field can be assigned only in edit or insert state. A row already in one of them keeps it,
    // so a new client is still an insert when Save looks at the state.
    if (!Editing(*row)) row->Edit();
    row->FieldByName("Urist").SetAsBoolean(value);
}

void Tfr_ContactData1::cxRadioButton1Click(vcl::TObject*) {
    SetUrist(false);
}

void Tfr_ContactData1::cxRadioButton2Click(vcl::TObject*) {
    SetUrist(true);
}

// Works in the opposite direction to SetUrist, from the row to the page. A closed dataset, an
// absent Urist field and a null value all count as a natural person.
void Tfr_ContactData1::SyncFromData() {
    data::TDataSet* row = dsMain->DataSet();
    data::TField* f = row && row->Active() ? row->FindField("Urist") : nullptr;
    const bool urist = f && !f->IsNull() && f->AsBoolean();
    SetLegalEntity(urist);
    // Checking a radio button from code may run its click handler, which would put a merely
    // displayed row into edit state. While the flag is set, SetUrist returns at once.
    syncing_ = true;
    (urist ? cxRadioButton2 : cxRadioButton1)->SetChecked(true);
    syncing_ = false;
}

void Tfr_ContactData1::RzButton1Click(vcl::TObject*) {
    // Bound at each opening, so the requisites show the dataset the page uses at that moment.
    Requisites->dsMain->SetDataSet(dsMain->DataSet());
    RequisitesPanel->SetVisible(true);
    RequisitesPanel->BringToFront();
}

// Enter in this editor opens the address panel. The regions are loaded on each Enter, but a panel
// that is already visible is neither raised nor given the focus again.
void Tfr_ContactData1::cxDBTextEdit9KeyUp(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key != vcl::VK_RETURN) return;
    AddressPanel->Frame()->LoadRegions();
    if (!AddressPanel->Visible()) {
        AddressPanel->SetVisible(true);
        AddressPanel->BringToFront();
        // SetFocus can raise when the control cannot take the focus; the panel then simply stays
        // open without it.
        Quiet([&] { AddressPanel->Frame()->_cxOBLAST->SetFocus(); });
    }
}

Tfr_n_ContactData2::Tfr_n_ContactData2(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_n_ContactData2.vfm");
    dsMain = &vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsMain")->Source();
}

Tfr_n_ContactData2::~Tfr_n_ContactData2() {
    Destroying();
}

Tfr_n_ContactData3::Tfr_n_ContactData3(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_n_ContactData3.vfm");
    dsMain = &vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsMain")->Source();
}

Tfr_n_ContactData3::~Tfr_n_ContactData3() {
    Destroying();
}

// ---------------------------------------------------------------- the editor

Tmk_ClientInfo_MenuPages::Tmk_ClientInfo_MenuPages(vcl::TComponent* owner)
    : Tfr_mkCatalogPages(owner), client_(std::make_unique<data::TClientDataSet>("clInfoViewCL12777")),
      clientSource_(std::make_unique<data::TDataSource>()) {
    tree_ = new TvxDataTreeView(this);
    tree_->CardBuild = true;
    tree_->SetParent(LeftMP);
    tree_->SetAlign(vcl::alClient);
    tree_->OnClick = [this](vcl::TObject*) { OpenSelectedPage(); };
    images_ = new vcl::TImageList(this);
    clientSource_->SetDataSet(client_.get());
    // The codes are the Tag values of the look-up boxes written as text: a box with Tag 1004 gets
    // the rows of xum_sp_TypeClients. A new Tag on a page needs an entry here, or
    // BindReferenceBoxes finds no list for it.
    for (const auto& [code, table] : std::vector<std::pair<const char*, const char*>>{
             {"70102", "xum_sp_sp_metro"},
             {"10114", "xum_sp_sp_lgcat"},
             {"1008", "viddocum"},
             {"1007", "xum_sp_aa_s_istok"},
             {"1004", "xum_sp_TypeClients"},
             {"1003", "sp_Medstrah"}})
        spraves_.Add(code, table);
    spraves_.BuildAll();
}

Tmk_ClientInfo_MenuPages::~Tmk_ClientInfo_MenuPages() {
    // The page frames go with the base frame's components, after the client row and the reference lists
    // this editor holds: they let go of both first.
    for (auto& page : pages_.Items()) {
        // Pages with an unknown id have a tab sheet but no frame, so there is nothing to unbind.
        if (!page->PageFrame) continue;
        for (int i = 0; i < page->PageFrame->ComponentCount(); ++i) {
            vcl::TComponent* c = page->PageFrame->Components(i);
            if (auto* box = dynamic_cast<vcl::TcxDBLookupComboBox*>(c)) box->SetListSource(nullptr);
            if (auto* source = dynamic_cast<vcl::TDataSourceComponent*>(c)) source->Source().SetDataSet(nullptr);
        }
        // These two data sources belong to frames nested inside the pop-up panels, which the loop
        // over the page's own components does not reach. The address source was bound in
        // CreatePageFrame, the requisites source in RzButton1Click.
        if (auto* first = dynamic_cast<Tfr_ContactData1*>(page->PageFrame)) {
            first->AddressPanel->Frame()->dsMainData->SetDataSet(nullptr);
            first->Requisites->dsMain->SetDataSet(nullptr);
        }
    }
    clientSource_->SetDataSet(nullptr);
}

// The text is remembered in any case, but a window caption changes only when the direct owner is a
// form.
void Tmk_ClientInfo_MenuPages::SetFormCaption(const std::string& text) {
    formCaption_ = text;
    Quiet([&] {
        if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetCaption(text);
    });
}

// Describes the menu source to the tree: idMenuItem_p holds the id of the parent item and
// idPosition gives the order. It is virtual, so a derived editor can supply another menu; Start
// calls it just before LoadTree.
void Tmk_ClientInfo_MenuPages::SetupMenuTable() {
    auto& t = tree_->MasterTable;
    t.Table = "dbo.treeFn_alfa_config_MenuItems_ClientInfo()";
    t.IdField = "idMenuItem";
    t.NameField = "nameMenuItem";
    t.ParentField = "idMenuItem_p";
    t.SortField = "idPosition";
    t.Where.clear();
    t.ImageField.clear();
    t.CodeField.clear();
    // Normal and selected index are equal, so selecting a node does not change its picture.
    tree_->DetailImageIndex = tree_->DetailSelectedIndex = 2;
    tree_->FlaggedDetailImageIndex = tree_->FlaggedDetailSelectedIndex = 4;
}

// The server, the image list and the table description must be in place before LoadTree reads the
// menu. LoadDetails is off because the menu consists of master rows alone. SetTableName has to
// come earlier still if another table's required fields are wanted.
void Tmk_ClientInfo_MenuPages::Start() {
    tree_->RemoteServer = Worker().RemoteServer();
    tree_->SQLWork().SetRemoteServer(Worker().RemoteServer());
    tree_->LoadDetails = false;
    tree_->SetCursor(vcl::crHandPoint);
    tree_->ImageList = images_;
    SetupMenuTable();
    tree_->LoadTree();
    LoadRequiredFields();
}

// Without a selected node the id is "-1" and the title is empty. The first such call adds an empty
// page under that id, and later ones find it again.
void Tmk_ClientInfo_MenuPages::OpenSelectedPage() {
    vcl::TTreeNode* node = tree_->SelectedNode();
    const std::string id = node ? tree_->GetNodeID(node) : "-1";
    const std::string text = node ? node->Text() : std::string();
    SetPageCaption(text);
    if (Tmk_Page* page = pages_.FindById(id)) {
        RzPageControl1->SetActivePage(page->TabSheet);
        ActivatePage(*page);
    } else {
        // The page enters the list before its frame is made, because CreatePageFrame takes its
        // number from the length of the list.
        Tmk_Page& added = pages_.Add();
        added.PageId = id;
        added.Caption = text;
        added.TabSheet = new vcl::TRzTabSheet(this);
        added.TabSheet->SetPageControl(RzPageControl1);
        added.TabSheet->SetCaption(text);
        RzPageControl1->SetActivePage(added.TabSheet);
        CreatePageFrame(id, added);
    }
    SetMenuVisible(false);
}

// Gives each look-up box the frame owns the list whose code equals its Tag, and with f3 also the
// key handler, except for Tag 1008. The guarded argument decides what a missing list means: the
// box is passed over, or the exception ends the creation of the page.
void Tmk_ClientInfo_MenuPages::BindReferenceBoxes(vcl::TFrame& frame, bool f3, bool guarded) {
    for (int i = 0; i < frame.ComponentCount(); ++i) {
        auto* box = dynamic_cast<vcl::TcxDBLookupComboBox*>(frame.Components(i));
        if (!box) continue;
        auto bind = [&] {
            Tmk_Sprave* list = spraves_.FindByCode(std::to_string(box->Tag()));
            // Thrown before anything is assigned, so a guarded box without a list also gets no F3
            // handler.
            if (!list) throw rtl::EArgumentException("No reference list of code " + std::to_string(box->Tag()));
            box->SetListSource(list->DataSource.get());
            if (f3 && box->Tag() != 1008)
                box->OnKeyUp = [this](vcl::TObject* s, int& k, vcl::TShiftState sh) { ReferenceKeyUp(s, k, sh); };
        };
        if (guarded)
            Quiet(bind);
        else
            bind();
    }
}

void Tmk_ClientInfo_MenuPages::CreatePageFrame(const std::string& pageId, Tmk_Page& page) {
    // Counts this page and the empty ones as well: if the second contact page is the third page
    // opened, its frame is named "_ContactData2_3".
    const std::string number = std::to_string(pages_.Items().size());
    vcl::TFrame* frame = nullptr;
    data::TDataSource* source = nullptr;
    if (pageId == kContactPage1) {
        auto* f = new Tfr_ContactData1(this);
        f->SetName("_ContactData1_" + number);
        source = f->dsMain;
        // The address frame has a data source of its own and is tied to the same row, so both show
        // one record.
        f->AddressPanel->Frame()->dsMainData->SetDataSet(client_.get());
        frame = f;
    } else if (pageId == kContactPage2) {
        auto* f = new Tfr_n_ContactData2(this);
        f->SetName("_ContactData2_" + number);
        source = f->dsMain;
        frame = f;
    } else if (pageId == kContactPage3) {
        auto* f = new Tfr_n_ContactData3(this);
        f->SetName("_ContactData3_" + number);
        source = f->dsMain;
        frame = f;
    } else {
        return; // another id: an empty page
    }
    frame->SetParent(page.TabSheet);
    frame->SetAlign(vcl::alClient);
    source->SetDataSet(client_.get());
    // Only the first page is bound unguarded, so a Tag without a list raises there, while on the
    // other two it is skipped.
    BindReferenceBoxes(*frame, true, pageId != kContactPage1);
    page.PageFrame = frame;
}

// ClientId and ClinicId must be set first, as both are written into the batch as quoted literals.
// Closing the dataset discards the previous record. The radio buttons of the first page do not
// follow a load by themselves; SyncPersonKind brings them into line.
void Tmk_ClientInfo_MenuPages::LoadClient() {
    client_->Close();
    Worker().OpenQuery("declare @id_client nvarchar(50);\r\ndeclare @idglobal_Clinic uniqueidentifier;\r\nset @id_client=" +
                           CardQuoted(ClientId) + ";\r\nset @idglobal_Clinic=" + CardQuoted(ClinicId) +
                           ";\r\nexec [dbo].[pr_cl_tab_sel_repl_Clients]  @id_client, @idglobal_Clinic;",
                       "clInfoViewCL12777", *client_);
}

// The datasets are filled in place, so boxes bound earlier show the new rows without being bound
// again.
void Tmk_ClientInfo_MenuPages::LoadReferenceLists() {
    for (auto& s : spraves_.Items())
        Worker().OpenQuery(s->SQL, "ds" + s->TableName, *s->DataSet);
}

// Does nothing until the first contact page has been opened, since its frame does not exist before
// that.
void Tmk_ClientInfo_MenuPages::SyncPersonKind() {
    if (Tmk_Page* page = pages_.FindById(kContactPage1))
        if (auto* f = dynamic_cast<Tfr_ContactData1*>(page->PageFrame)) f->SyncFromData();
}

// Takes the names from the first column of the procedure's result for tableName_. If no result
// opens, the list ends up empty and CheckRequiredFields has nothing to test.
void Tmk_ClientInfo_MenuPages::LoadRequiredFields() {
    data::TClientDataSet list("dsfdfvgszxsd");
    Worker().OpenQuery("declare @TableName nvarchar(150);\r\nset @TableName=" + CardQuoted(tableName_) +
                           ";\r\nexec dbo.prsys_editor_getListControlFields  @TableName;",
                       "dsfdfvgszxsd", list);
    if (Worker().ErrorCount() > 0) Worker().ShowErrors();
    required_.clear();
    Quiet([&] {
        if (!list.Active()) return;
        for (list.First(); !list.Eof(); list.Next())
            required_.push_back(list.Fields()[0].AsString());
    });
}

// Rebuilds missing_ on each call and returns true when it stays empty. Only null counts as
// unfilled: an empty string that is not null passes. The names are looked up with FieldByName, so
// each of them must be a field of the client row.
bool Tmk_ClientInfo_MenuPages::CheckRequiredFields() {
    missing_.clear();
    for (const auto& name : required_)
        if (client_->FieldByName(name).IsNull()) missing_.push_back(name);
    return missing_.empty();
}

// Relies on missing_ from the last CheckRequiredFields. Text and memo editors are all repainted,
// so a field filled in since the previous refusal returns to FilledColour while the others get
// MissingColour.
void Tmk_ClientInfo_MenuPages::MarkRequiredFields() {
    if (missing_.empty()) return;
    // Compared without regard to case, because one name comes from the database and the other from
    // the form file.
    auto isMissing = [this](const std::string& field) {
        for (const auto& m : missing_)
            if (rtl::SameText(m, field)) return true;
        return false;
    };
    for (auto& page : pages_.Items()) {
        if (!page->PageFrame) continue;
        // Look-up boxes are coloured on the third page only; on the other pages they keep their
        // colour.
        const bool third = page->PageId == kContactPage3;
        for (int i = 0; i < page->PageFrame->ComponentCount(); ++i) {
            vcl::TComponent* c = page->PageFrame->Components(i);
            vcl::TDBControlLink* link = nullptr;
            if (auto* e = dynamic_cast<vcl::TcxDBTextEdit*>(c))
                link = e;
            else if (auto* m = dynamic_cast<vcl::TcxDBMemo*>(c))
                link = m;
            else if (auto* l = dynamic_cast<vcl::TcxDBLookupComboBox*>(c); l && third)
                link = l;
            if (!link) continue;
            // The data link is not itself a control, so the colour is set through the component.
            // The cast holds because the component has just matched one of the three editor
            // classes.
            static_cast<vcl::TControl*>(c)->SetColor(isMissing(link->DataField()) ? MissingColour : FilledColour);
        }
    }
}

// Old errors are cleared first, so a message shows those of this batch alone. Errors are shown and
// not returned to the caller.
void Tmk_ClientInfo_MenuPages::RunAndShow(const std::string& batch) {
    Worker().Errors().Clear();
    Worker().ExecSQL(batch);
    if (Worker().ErrorCount() > 0) Worker().ShowErrors();
}

// The state of the row picks the branch: dsEdit updates, dsInsert inserts, and anything else
// leaves the panel open.
void Tmk_ClientInfo_MenuPages::Save() {
    auto refused = [this] {
        vcl::MessageDlg("Сохранение не возможно, имеются незаполненные поля!", vcl::mtError, vcl::mbOK);
        MarkRequiredFields();
        if (HostPanel) HostPanel->CanClose = false;
    };
    if (client_->State() == data::TDataSetState::dsEdit) {
        if (!CheckRequiredFields()) return refused();
        // Posting returns the row to browse state, so a second Save without a new change ends in
        // the last branch. The table name and default dataset are set before the worker is asked
        // for the statement because it is built from them.
        client_->Post();
        Worker().TableName = "repl_Clients";
        Worker().SetDefaultDataSet(client_.get());
        RunAndShow(Worker().GetUpdateSQLUniversal());
        if (RefreshButton1) RefreshButton1->Click();
    } else if (client_->State() == data::TDataSetState::dsInsert) {
        // Stamped before the check, so NewPole is never reported as missing even if the database
        // lists it as required.
        client_->FieldByName("NewPole").SetAsDateTime(rtl::Now());
        if (!CheckRequiredFields()) return refused();
        client_->Post();
        Worker().TableName = "repl_Clients";
        Worker().SetDefaultDataSet(client_.get());
        RunAndShow(Worker().GetInsertSQLUniversal());
        // Runs after the insert because the procedure is given the ID_Client of the new row.
        if (Worker().GetMenuParamValue(kDopsServicesParam) == "1")
            RunAndShow("declare @id_Clienta nvarchar(50);\r\ndeclare @idglobal_Clinic uniqueidentifier;\r\nset @id_Clienta=" +
                       CardQuoted(client_->FieldByName("ID_Client").AsString()) +
                       ";\r\nset @idglobal_Clinic=dbo.getClinicID();\r\nexec dbo.prsys_addDopsServiceKarts  "
                       "@id_Clienta,@idglobal_Clinic; ");
        RunAndShow("exec [dbo].[repl_CreateGroupsOfClientov];");
        RunAndShow("exec [dbo].[repl_CreateGroupsOfPacients];");
        if (RefreshButton1) RefreshButton1->Click();
        if (RefreshButton2) RefreshButton2->Click();
    } else {
        if (HostPanel) HostPanel->CanClose = false; // browse: nothing to save, the panel stays
        return;
    }
    if (HostPanel) {
        // Set again before closing, as an earlier refused Save may have left it false.
        HostPanel->CanClose = true;
        HostPanel->ClosePanel();
    }
}

// Covers more tags than spraves_ has lists: 1002 gives "Towns" here, though the constructor adds
// no list under that code. An unknown tag gives an empty string, which ReferenceKeyUp takes as
// nothing to edit.
std::string Tmk_ClientInfo_MenuPages::ReferenceTableOfTag(int tag) {
    static const std::map<int, const char*> tables = {
        {1001, "sp_Proffession"}, {1002, "Towns"},           {1003, "sp_MedStrah"},   {1004, "xum_sp_TypeClients"},
        {1005, "sp_vbot"},        {1006, "sp_vonk"},         {1007, "xum_sp_aa_s_istok"}, {1008, "viddocum"},
        {3001, "AA_S_PRICUS"},    {3002, "AA_S_SLIS"},       {3003, "AA_S_DESNA"},    {3004, "AA_S_NEBO"},
        {3005, "AA_S_ALV"},       {10109, "SP_ADRESOBLAST"}, {10110, "SP_ADRESREGION"}, {10111, "SP_STREETS"},
        {10114, "xum_sp_sp_lgcat"}, {70102, "xum_sp_sp_metro"}};
    auto it = tables.find(tag);
    return it == tables.end() ? std::string() : it->second;
}

void Tmk_ClientInfo_MenuPages::ReferenceKeyUp(vcl::TObject* sender, int& key, vcl::TShiftState) {
    if (key != vcl::VK_F3) return;
    auto* c = dynamic_cast<vcl::TComponent*>(sender);
    const std::string table = c ? ReferenceTableOfTag(static_cast<int>(c->Tag())) : std::string();
    if (!table.empty()) EditReferenceBook(table, false);
}

// Adds the editor's server and user to the call. This method does not reload the look-up lists
// itself; LoadReferenceLists does that.
void Tmk_ClientInfo_MenuPages::EditReferenceBook(const std::string& table, bool flag) {
    EditCardReferenceBook(table, flag, Worker().RemoteServer(), UserId);
}

} // namespace common
