// The rights window of a user group and its three pages.

#include "modules/steward/access/Tfr_MainDSP.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/frames/TvxDataTreeView.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StatusControls.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <array>

namespace steward {

namespace {

// The four rights of a reference book, the only columns the keys flip.
constexpr std::array<const char*, 4> kRightColumns = {"isopen", "isinsert", "isedit", "isdel"};

} // namespace

// ---- the tree pages

TGrantTreePage::TGrantTreePage(vcl::TComponent* owner, const char* formFile, const char* panel, const char* pane)
    : vcl::TFrame(owner) {
    // The form file is read first because the FindAs lookups below search this frame for
    // components by name.
    vcl::ReadFormFile(*this, formFile);
    // The rights window passes its content panel as owner, so the page becomes both a component
    // and a child control of that panel.
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    work_ = new common::TmySQL_Work(this);
    RzToolButton1 = vcl::FindAs<vcl::TRzToolButton>(*this, "RzToolButton1");
    StatusPane = vcl::FindAs<vcl::TRzStatusPane>(*this, pane);
    auto* host = vcl::FindAs<vcl::TRzPanel>(*this, panel);
    Tree = new common::TvxDataTreeView(this);
    Tree->SetParent(host);
    Tree->SetAlign(vcl::alClient);
    // The handler ends up in SwitchStatement and SwitchFailed, which are virtual. That is fine
    // here, since a click can only come after the derived constructor has finished.
    RzToolButton1->OnClick = [this](vcl::TObject*) { RzToolButton1Click(); };
}

// RemoteServer is a plain field that the window fills after construction, so the connection is
// bound here and not in the constructor. Each LoadTree calls this first, and both RemoteServer and
// GroupId must be set by then.
void TGrantTreePage::PrepareTree() {
    work_->SetRemoteServer(RemoteServer);
    Tree->SQLWork().SetRemoteServer(RemoteServer);
    Tree->RemoteServer = RemoteServer;
    Tree->LoadDetails = false;
    Tree->SetReadOnly(true);
    Tree->OnAdvancedCustomDrawItem = [this](vcl::TObject* sender, vcl::TTreeNode* node, vcl::TCustomDrawState state,
                                            vcl::TCustomDrawStage stage, bool& paintImages, bool& defaultDraw) {
        Tree->CustomDrawItem(sender, node, state, stage, paintImages, defaultDraw);
    };
}

void TGrantTreePage::RzToolButton1Click() {
    vcl::TTreeNode* node = Tree->Selected();
    if (!node || !node->Data()) return;
    auto* info = static_cast<common::TMKInfoNode*>(node->Data());
    // The pane gets the code before anything is tried, so it still names the node when the switch
    // is refused.
    StatusPane->SetCaption(info->Code);
    // The new state is the opposite of the mark held in memory, not of a fresh read: a node shown
    // as granted asks for 0, an ungranted one for 1.
    const bool enable = !info->Enabled;
    const std::string statement = SwitchStatement(info->Code, enable);
    // Old errors are cleared so that the count tested below belongs to this statement alone.
    work_->Errors().Clear();
    work_->ExecSQL(statement);
    if (work_->ErrorCount() > 0) {
        // the node keeps its mark: the grant is what the database holds
        SwitchFailed(rtl::Trim(work_->GetErrorText()), statement, enable);
        // Needed because SwitchFailed may return normally, as the interface page does when
        // switching off. Without it the refused node would still be marked.
        return;
    }
    // Only the clicked node's record is updated and redrawn. The tree is not read again, so other
    // rows that the procedure might touch are not fetched until the next LoadTree.
    info->Enabled = enable;
    info->Changed();
    Tree->Invalidate();
}

Tfr_editClasses::Tfr_editClasses(vcl::TComponent* owner)
    : TGrantTreePage(owner, "Tfr_editClasses.vfm", "rpPan1", "rzSTP1") {
    rpPan1 = vcl::FindAs<vcl::TRzPanel>(*this, "rpPan1");
    rzSTP1 = StatusPane;
}

void Tfr_editClasses::LoadTree() {
    PrepareTree();
    common::TInfoTable& t = Tree->MasterTable;
    // The source is a function call with the group's number in it: GroupId 7 gives
    // "dbo.fn_tab_mkclasses_users(7)".
    t.Table = "dbo.fn_tab_mkclasses_users(" + rtl::IntToStr(GroupId) + ")";
    t.IdField = "idobject";
    t.NameField = "nameobject";
    t.ParentField = "idobject_p";
    t.SortField = "pnomber";
    t.ImageField = "idicon";
    t.EnableField = "isenable";
    // This column has to hold integer text, because SwitchStatement turns the node's code into a
    // number.
    t.CodeField = "iddd";
    Tree->ImageList = Icons;
    Tree->LoadTree();
}

std::string Tfr_editClasses::SwitchStatement(const std::string& code, bool enable) const {
    // the grant row's key is an integer: it goes unquoted (a text that is no number is refused here)
    std::int32_t key = 0;
    // Code "15" with enable set gives "exec dbo.pr_upd_mkuscl 15, 1". A code such as "abc" raises
    // here, before the click handler reaches ExecSQL, so nothing is sent and the mark stays.
    if (!rtl::TryStrToInt(code, key)) throw rtl::EConvertError("'" + code + "' is not a valid integer value");
    return "exec dbo.pr_upd_mkuscl " + rtl::IntToStr(key) + ", " + (enable ? "1" : "0");
}

void Tfr_editClasses::SwitchFailed(const std::string& error, const std::string& statement, bool enable) {
    // A refused switch-off ends in two dialogs and a normal return, while a refused switch-on
    // leaves by exception. Callers must cope with both.
    if (!enable) {
        vcl::MessageDlg(error, vcl::mtError, vcl::mbOK);
        vcl::ShowMessage(statement);
        return;
    }
    throw rtl::Exception(error);
}

Tfr_dopobjects::Tfr_dopobjects(vcl::TComponent* owner)
    : TGrantTreePage(owner, "Tfr_dopobjects.vfm", "rpPan2", "rzID") {
    rpPan2 = vcl::FindAs<vcl::TRzPanel>(*this, "rpPan2");
    rzID = StatusPane;
    IML2 = vcl::FindAs<vcl::TImageList>(*this, "IML2");
}

void Tfr_dopobjects::LoadTree() {
    PrepareTree();
    Work().Errors().Clear();
    // Runs before the tree is read, so that rows it adds for the group can already appear in the
    // select below.
    Work().ExecSQL("exec dbo.pr_mknobj_insertgroup " + rtl::IntToStr(GroupId));
    // A failure ends the load before the tree is filled. The page itself stays on the panel until
    // the next menu choice clears it.
    if (Work().ErrorCount() > 0) throw rtl::Exception(rtl::Trim(Work().GetErrorText()));
    common::TInfoTable& t = Tree->MasterTable;
    t.Table = "dbo.fn_tab_mkobjcl_groups(" + rtl::IntToStr(GroupId) + ")";
    t.IdField = "idmkobj";
    t.NameField = "namemkobj";
    t.ParentField = "idmkobj_p";
    t.SortField.clear();
    t.ImageField = "typemkobj";
    t.EnableField = "isenable";
    t.CodeField = "idc";
    Tree->ImageList = IML2;
    Tree->LoadTree();
}

std::string Tfr_dopobjects::SwitchStatement(const std::string& code, bool enable) const {
    // The code is passed as quoted text, so unlike on the interface page it need not be a number.
    return "exec dbo.pr_upd_MKN_MKOBJCL " + common::TmySQL_Work::Quoted(code) + ", " + (enable ? "1" : "0");
}

void Tfr_dopobjects::SwitchFailed(const std::string& error, const std::string&, bool) {
    throw rtl::Exception(error);
}

// ---- the reference books page

Tfr_userdostup::Tfr_userdostup(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_userdostup.vfm");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    work_ = new common::TmySQL_Work(this);
    DBGridEh1 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    DBGridEh1->SetFrozenCols(0);
    DBGridEh1->SetHorzScrollBarMode(vcl::sbAutoShowEh);
    clGrants = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clGrants")->DataSet();
    source_ = &vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsGrants")->Source();
    // Only the key code is passed on. The shift state is dropped, so Shift with Space flips a
    // right just as Space does.
    DBGridEh1->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) { DBGridEh1KeyUp(key); };
}

Tfr_userdostup::~Tfr_userdostup() = default;

// Each batch gets its own dataset, so a failing statement cannot disturb clGrants. Pass open for a
// select whose rows are wanted, and false for a batch that returns none. The caller owns the
// result; the insert in LoadGrants simply drops it.
std::unique_ptr<data::TClientDataSet> Tfr_userdostup::Run(const std::string& batch, bool open) {
    auto ds = std::make_unique<data::TClientDataSet>("clExe");
    ds->SetProviderName("dsclExe");
    ds->SetRemoteServer(RemoteServer);
    ds->SetCommandText(batch);
    if (open)
        ds->Open();
    else
        ds->Execute();
    return ds;
}

void Tfr_userdostup::LoadGrants(int group) {
    GroupId = group;
    const std::string g = rtl::IntToStr(group);
    // The count and the insert share this text, so the books that are offered and the books that
    // are granted are picked by the same condition. It begins with a space because both put it
    // straight after their column list.
    const std::string missing = " FROM dbo.cfg_AA_SS_TABLES t WHERE NOT EXISTS (SELECT 1 FROM dbo.mkuserspr u "
                                "WHERE u.usergroup = " + g + " AND u.ss_name = t.SS_NAME)";
    auto count = Run("SELECT COUNT(*) AS countitems" + missing, true);
    const int books = count->FieldByName("countitems").AsInteger();
    count.reset();
    // With no missing books the question is not asked at all. On No nothing is written, so the
    // same books are offered again at the next opening. With 3 missing books, Yes adds 3 rows with
    // all four rights at 1.
    if (books > 0 && vcl::MessageDlg("Обнаружены новые справочники! Выполнить подключение?", vcl::mtWarning,
                                     vcl::mbYesNo) == vcl::mrYes)
        Run("INSERT INTO dbo.mkuserspr (usergroup, ss_name, isopen, isinsert, isedit, isdel) SELECT " + g +
                ", t.SS_NAME, 1, 1, 1, 1" + missing,
            false);
    ShowRows();
}

// Reads the rows of GroupId, which LoadGrants must have set. The left join keeps a grant whose
// book is not in the catalogue; its catalogue columns are then null.
void Tfr_userdostup::ShowRows() {
    // the book and its rights first, then the catalogue's columns; the keys are kept but not shown
    auto rows = Run("SELECT u.ss_name, u.isopen, u.isinsert, u.isedit, u.isdel, t.SPR_CODE, t.SS_DISCR, "
                    "t.SS_CAPTION, u.usergroup, u.idun FROM dbo.mkuserspr u LEFT JOIN dbo.cfg_AA_SS_TABLES t "
                    "ON t.SS_NAME = u.ss_name WHERE u.usergroup = " + rtl::IntToStr(GroupId) + " ORDER BY u.ss_name",
                    true);
    // the rows are opened aside first, so that a failing select leaves the grid as it was
    const std::string key = clGrants->Active() && !clGrants->IsEmpty() ? clGrants->FieldByName("idun").AsString() : "";
    // The grid is cut off from the dataset while the rows are swapped and the key columns hidden,
    // and is attached again once both are done.
    source_->SetDataSet(nullptr);
    clGrants->SetData(rows->Data());
    // The rows cannot be edited in place. A right changes only through the UPDATE in
    // DBGridEh1KeyUp, followed by a new read.
    clGrants->SetReadOnly(true);
    // The loop's key hides the saved row key only inside the loop; the Locate below uses the saved
    // one.
    for (const char* key : {"usergroup", "idun"}) clGrants->FieldByName(key).SetVisible(false);
    source_->SetDataSet(clGrants);
    // Puts the cursor back on the row it was on, so a flip does not throw the user to the top. The
    // saved key is empty on the first load or after an empty grid, and then no search is made.
    if (!key.empty()) clGrants->Locate("idun", key, {});
}

void Tfr_userdostup::DBGridEh1KeyUp(int key) {
    if (key != 13 && key != 32) return;
    if (!clGrants->Active() || clGrants->IsEmpty() || clGrants->State() != data::TDataSetState::dsBrowse) return;
    vcl::TColumnEh* column = DBGridEh1->SelectedField();
    if (!column) return;
    const std::string field = column->FieldName();
    bool right = false;
    // The column's name goes into the UPDATE unquoted, so it must match one of the four fixed
    // names first. The comparison ignores case.
    for (const char* c : kRightColumns)
        if (rtl::SameText(field, c)) right = true;
    if (!right) return;
    const data::TField& value = clGrants->FieldByName(field);
    // Null counts as not granted, so the first key press on such a cell writes 1 and the next one
    // 0.
    const bool set = !value.IsNull() && value.AsBoolean();
    work_->SetRemoteServer(RemoteServer);
    work_->Errors().Clear();
    work_->ExecSQL("UPDATE dbo.mkuserspr SET " + field + " = " + (set ? "0" : "1") + " WHERE idun = " +
                   common::TmySQL_Work::Quoted(clGrants->FieldByName("idun").AsString()));
    // Raising before ShowRows leaves the grid with the value it showed. After a success the rows
    // are read again, so the grid shows what the database holds.
    if (work_->ErrorCount() > 0) throw rtl::Exception(rtl::Trim(work_->GetErrorText()));
    ShowRows();
}

// ---- the window

Tfr_MainDSP::Tfr_MainDSP(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_MainDSP.vfm");
    using vcl::FindAs;
    CapNam = FindAs<vcl::TLabel>(*this, "CapNam");
    rzCont1 = FindAs<vcl::TRzPanel>(*this, "rzCont1");
    MainMenu1 = FindAs<vcl::TMainMenu>(*this, "MainMenu1");
    N2 = FindAs<vcl::TMenuItem>(*this, "N2");
    N3 = FindAs<vcl::TMenuItem>(*this, "N3");
    N4 = FindAs<vcl::TMenuItem>(*this, "N4");
    v21 = FindAs<vcl::TMenuItem>(*this, "v21");
    N2->OnClick = [this](vcl::TObject*) { N2Click(); };
    N3->OnClick = [this](vcl::TObject*) { N3Click(); };
    N4->OnClick = [this](vcl::TObject*) { N4Click(); };
    v21->OnClick = [this](vcl::TObject*) { v21Click(); };
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        // The frame's own size is read before it gets a parent and alClient, because from then on
        // it follows the form. A frame of 600 by 400 gives a form of 610 by 420.
        form->SetWidth(Width() + 10);
        form->SetHeight(Height() + 20);
        form->SetPosition(vcl::poMainFormCenter);
        form->SetMenu(MainMenu1);
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
}

Tfr_MainDSP::~Tfr_MainDSP() {
    // The menu goes away with this frame, so a form that still uses it has to let go first. A form
    // that has been given another menu keeps it.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner()); form && form->Menu() == MainMenu1)
        form->SetMenu(nullptr);
}

// Deleting a component or control takes it out of the panel's list, so each loop removes item 0
// until none is left; a rising index would skip items. The second loop catches controls that sit
// on the panel but are not owned by it.
void Tfr_MainDSP::ClearContent() {
    page_ = nullptr;
    while (rzCont1->ComponentCount() > 0) delete rzCont1->Components(0);
    while (rzCont1->ControlCount() > 0) delete rzCont1->Controls(0);
}

void Tfr_MainDSP::N2Click() {
    ClearContent();
    CapNam->SetCaption("Настройка доступа к элементам интерфейса");
    auto* page = new Tfr_editClasses(rzCont1);
    // The page is recorded before it loads, so a page whose load raises is still the one that
    // InterfacePage returns.
    page_ = page;
    // These fields must be filled before LoadTree, which reads the connection, the group and the
    // icons from them.
    page->RemoteServer = RemoteServer;
    page->GroupId = GroupId;
    page->Icons = Icons;
    page->LoadTree();
}

void Tfr_MainDSP::N3Click() {
    ClearContent();
    CapNam->SetCaption("Настройка доступа к справочникам");
    auto* page = new Tfr_userdostup(rzCont1);
    page_ = page;
    page->RemoteServer = RemoteServer;
    // The group is handed over as an argument, and LoadGrants stores it in the page's GroupId
    // itself.
    page->LoadGrants(GroupId);
}

void Tfr_MainDSP::N4Click() {
    ClearContent();
    CapNam->SetCaption("Настройка доступа к объектам");
    auto* page = new Tfr_dopobjects(rzCont1);
    page_ = page;
    page->RemoteServer = RemoteServer;
    page->GroupId = GroupId;
    page->LoadTree();
}

// The cast gives null both without a page and with a page of another kind, so at most one of the
// three accessors returns a page at a time.
Tfr_editClasses* Tfr_MainDSP::InterfacePage() const {
    return dynamic_cast<Tfr_editClasses*>(page_);
}
Tfr_userdostup* Tfr_MainDSP::BooksPage() const {
    return dynamic_cast<Tfr_userdostup*>(page_);
}
Tfr_dopobjects* Tfr_MainDSP::ObjectsPage() const {
    return dynamic_cast<Tfr_dopobjects*>(page_);
}

} // namespace steward
