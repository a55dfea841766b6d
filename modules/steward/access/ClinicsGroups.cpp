// The clinic chooser and the list of a clinic's access groups.

#include "modules/steward/access/ClinicsGroups.h"
#include "modules/steward/access/ListColumn.h"

#include "common/foundation/Quietly.h"
#include "common/foundation/TUserInfo.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/Exception.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

namespace steward {

using common::TmySQL_Work;

// Record 1 gives 1 % 2 == 1 and so 16777215 (0xFFFFFF, white); record 2 gives 15329769 (0xE9E9E9).
// Zero and negative numbers also come out grey, as -1 % 2 is -1 in C++.
vcl::TColor AlternateRowColour(int recNo) {
    return static_cast<vcl::TColor>(recNo % 2 == 1 ? 16777215 : 15329769);
}

// ---------------------------------------------------------------- the clinic chooser

Tmk_treeOfClinics::Tmk_treeOfClinics(vcl::TComponent* owner) : common::TmkDBTree(owner) {
    OnClick = [](vcl::TObject*) {};
}

Tmk_treeOfClinics::~Tmk_treeOfClinics() = default;

// The worker and the tree are created with this window as their owner, while the data set is held
// by the unique_ptr. Nothing is asked of a server here: Load does that and needs the worker to
// have its connection by then.
Tmk_ListCliniks::Tmk_ListCliniks(vcl::TWinControl* owner)
    : common::Tfr_mkCustomForm(owner), dataSet_(std::make_unique<data::TClientDataSet>("clClinicTreeNew")) {
    SetCaption("Список клиник");
    worker_ = new TmySQL_Work(this);
    Tree = new Tmk_treeOfClinics(this);
    Tree->SetParent(this);
    Tree->SetAlign(vcl::alClient);
    StyleTree();
}

Tmk_ListCliniks::~Tmk_ListCliniks() {
    Destroying();
}

// 8421504 is 0x808080, the grey the tree keeps until Load darkens it.
void Tmk_ListCliniks::StyleTree() {
    Tree->SetColor(static_cast<vcl::TColor>(8421504));
    Tree->SetBorderOuter(vcl::rfsNone);
    Tree->Font().SetColor(vcl::clWhite);
    Tree->Font().SetStyle(vcl::TFontStyles{vcl::fsBold});
    Tree->SetReadOnly(true);
    Tree->SetCursor(vcl::crHandPoint);
}

// The provider is made on the worker's connection under the data set's own name and then addressed
// with "ds" in front: clClinicTreeNew becomes dsclClinicTreeNew. The data set and the flags are
// handed to the tree before LoadTree, which works from them. An rtl::Exception from any of these
// steps ends in the message box and does not reach the caller.
void Tmk_ListCliniks::Load() {
    try {
        Tree->SetRemoteServer(worker_->RemoteServer());
        Tree->MakeProvider("clClinicTreeNew");
        dataSet_->SetProviderName("dsclClinicTreeNew");
        // 0x363636, darker than the grey of StyleTree; a failure in the steps above leaves the old
        // colour.
        Tree->SetColor(static_cast<vcl::TColor>(3552822));
        Tree->DataSetRef = dataSet_.get();
        Tree->CanLoad = true;
        Tree->ClinicsOnly = true;
        Tree->OwnClinic = worker_->GetClinicID();
        Tree->LoadTree();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg("Ошибка в функции RefreshDataTree\r" + e.Message(), vcl::mtError, vcl::mbOK);
    }
}

// ---------------------------------------------------------------- the group edit frame

Tfr_edit_GroupUsers::Tfr_edit_GroupUsers(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_edit_GroupUsers.vfm");
    dsclMainData = &vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsclMainData")->Source();
}

Tfr_edit_GroupUsers::~Tfr_edit_GroupUsers() {
    Destroying();
}

// ---------------------------------------------------------------- the groups

Tmk_GroupsOfUsers::Tmk_GroupsOfUsers(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    LoadProviderName = "clListUserGroups";
    EditProviderName = "clEditUserGroup";
    SetupColumns();
    auto button = [this](const char* name, const char* hint) {
        auto* b = new vcl::TRzToolButton(this);
        b->SetName(name);
        b->SetParent(RzToolbar1);
        b->SetHint(hint);
        b->SetShowHint(true);
        return b;
    };
    btnBooks = button("btnBooks", "Доступ к справочникам");
    Editor = new Tfr_edit_GroupUsers(this);
    Editor->SetParent(rzEditPanel);
    // The panel takes its size from the frame as the form file gave it. This has to come before
    // alClient, after which the frame follows the panel instead.
    SetEditPanelSize(Editor->Width(), Editor->Height());
    Editor->SetAlign(vcl::alClient);
    DBGridEh1->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& r, int col, vcl::TColumnEh* c,
                                         vcl::TGridDrawState st) { DrawCell(r, col, c, st); };
    btnClinic = button("btnClinic", "Выбор клиники");
    GridMenu = new vcl::TPopupMenu(this);
    miShowAll = new vcl::TMenuItem(this);
    miShowAll->SetCaption("Показывать всех");
    miShowAll->OnClick = [this](vcl::TObject*) { ToggleShowAll(); };
    GridMenu->Items()->Add(miShowAll);
    DBGridEh1->SetPopupMenu(GridMenu);
    SetShowStatusBar(true);
}

Tmk_GroupsOfUsers::~Tmk_GroupsOfUsers() {
    // The edit frame's source is let go of clEditData, which belongs to the base list, before
    // either of them is torn down.
    Editor->dsclMainData->SetDataSet(nullptr);
}

// DGD is the narrow column in which DrawCell puts the deletion mark. It and ID are not fitted, so
// they keep 18 and 80 pixels while the two text columns share the remaining width.
void Tmk_GroupsOfUsers::SetupColumns() {
    DBGridEh1->ClearColumns();
    AddListColumn(*DBGridEh1, "DGD", " ", 18, false);
    AddListColumn(*DBGridEh1, "ID", "ID", 80, false);
    AddListColumn(*DBGridEh1, "NameGroup", "Наименование группы", 180);
    AddListColumn(*DBGridEh1, "context", "Примечание", 180);
    DBGridEh1->SetAutoFitColWidths(true);
}

// Built anew for each load, so a change of ClinicId or ShowAll takes effect with the next one. The
// clinic is converted to uniqueidentifier on the server, so ClinicId must hold a GUID's text
// before the list is loaded.
void Tmk_GroupsOfUsers::BuildLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    LoadSQL.Add("declare @isSeeAll bit;");
    LoadSQL.Add("set @idglobal_Clinic='" + ClinicId + "';");
    LoadSQL.Add(ShowAll ? "set @isSeeAll=1;" : "set @isSeeAll=0;");
    LoadSQL.Add("exec dbo.prsys_admin_ListUserGroups @idglobal_Clinic, @isSeeAll;");
}

void Tmk_GroupsOfUsers::LoadData() {
    BuildLoadSQL();
    Tfr_listSystemModuls::LoadData();
}

// The flag is turned before the refresh because BuildLoadSQL reads it; the menu's check mark
// follows the same flag.
void Tmk_GroupsOfUsers::ToggleShowAll() {
    ShowAll = !ShowAll;
    miShowAll->SetChecked(ShowAll);
    RefreshData();
}

// The connection and the group are copied to the worker on each call, so the answer follows the
// present RemoteServer and UserInfo and not those of an earlier check.
bool Tmk_GroupsOfUsers::CheckRight(const std::string& right) {
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->UserGroupId = UserInfo->GroupId;
    return SQLWork->CheckButGroup(right);
}

// Points the list at one group row for the base's editing: table and key field, the worker's data
// set, the select by key, and the edit frame's source. EditRecord calls it before the base's own
// EditRecord, for a new key as well as for an existing one.
void Tmk_GroupsOfUsers::OpenRow(const std::string& key) {
    TableName = "repl_mkgroup";
    KeyFieldName = "gl_id";
    SQLWork->TableName = TableName;
    SQLWork->SetDefaultDataSet(clEditData);
    EditSQL.Clear();
    EditSQL.Add("declare @idkey uniqueidentifier;");
    EditSQL.Add("set @idkey='" + key + "';");
    EditSQL.Add("exec dbo.pr_sel_bykey_repl_mkgroup @idkey;");
    Editor->dsclMainData->SetDataSet(clEditData);
}

// Modes are 1 new, 2 edit and 3 delete; another number returns before the rights are asked. The
// right is checked before a key is fetched or a panel opened, so a refusal changes nothing on the
// screen. New and edit go on to the base's EditRecord, while delete runs its own procedure and
// never opens the panel.
void Tmk_GroupsOfUsers::EditRecord(int mode) {
    const char* right = mode == 1 ? kNewRight : mode == 2 ? kEditRight : mode == 3 ? kDeleteRight : nullptr;
    if (!right) return;
    if (!CheckRight(right)) {
        vcl::MessageDlg("Не достаточно прав!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    SQLWork->SetRemoteServer(RemoteServer);
    if (mode == 1) {
        const std::string key = SQLWork->NewGUID();
        OpenRow(key);
        CenterEditPanel();
        Tfr_listSystemModuls::EditRecord(1);
        // The key and the clinic are written after Append because they belong to the inserted row.
        // The key is the one OpenRow has just used, and ClinicId ties the group to the clinic
        // whose list is shown.
        clEditData->Append();
        clEditData->FieldByName("gl_id").SetAsString(key);
        clEditData->FieldByName("idglobal_clinic").SetAsString(ClinicId);
    } else if (mode == 2) {
        std::string key;
        // With no readable row the key stays empty, and the edit ends without a message.
        common::Quietly([&] { key = clLoadData->FieldByName("gl_id").AsString(); });
        if (key.empty()) return;
        OpenRow(key);
        CenterEditPanel();
        Tfr_listSystemModuls::EditRecord(2);
    } else {
        std::string key;
        common::Quietly([&] { key = clLoadData->FieldByName("gl_id").AsString(); });
        // Cleared first, so that the count after ExecSQL speaks of this deletion alone.
        SQLWork->Errors().Clear();
        SQLWork->ExecSQL(TmySQL_Work::Lines({"declare @gl_id uniqueidentifier;", "set @gl_id='" + key + "';",
                                             "exec dbo.prssys_admin_DellGroupOfUsers @gl_id;"}));
        if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
        // The list is read again after a failed deletion too, so it shows what the server really
        // holds.
        RefreshData();
    }
}

void Tmk_GroupsOfUsers::GridGetCellParams(vcl::TObject* sender, vcl::TColumnEh* column, vcl::TFont& font,
                                          vcl::TColor& background, unsigned state) {
    // Set before the base handler, which gets the same colour by reference and may still replace
    // it.
    common::Quietly([&] { background = AlternateRowColour(clLoadData->RecNo()); });
    Tfr_listSystemModuls::GridGetCellParams(sender, column, font, background, state);
}

// The grid draws the cell first, since its background would otherwise cover the mark. Images is
// null until the host sets it, and then the list works without marks.
void Tmk_GroupsOfUsers::DrawCell(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column, unsigned state) {
    DBGridEh1->DefaultDrawColumnCell(rect, dataCol, column, state);
    if (!column || column->FieldName() != "DGD" || !Images) return;
    common::Quietly([&] {
        if (clLoadData->FieldByName("IsDell").AsBoolean())
            Images->Draw(DBGridEh1->Canvas(), rect.Left, rect.Top, DeletedImage);
    });
}

Tmk_GroupsSee::Tmk_GroupsSee(vcl::TWinControl* owner) : common::Tfr_mkCustomForm(owner) {
    SetCaption("Список групп пользователей");
    RzBackground4->SetVisible(false); // no close area
    List = new Tmk_GroupsOfUsers(this);
    List->SetParent(this);
    List->SetAlign(vcl::alClient);
}

Tmk_GroupsSee::~Tmk_GroupsSee() {
    Destroying();
}

} // namespace steward
