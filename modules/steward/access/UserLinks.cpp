// The category and speciality links of a user and the user's Telegram subscribers.

#include "modules/steward/access/UserLinks.h"
#include "modules/steward/access/ListColumn.h"

#include "common/foundation/Quietly.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/TmySQL_WorkModules.h"

#include "data/TClientDataSet.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

namespace steward {

using common::TmySQL_Work;

namespace {

// The field of the current row as text; "" when the list is empty, the field null or unreadable.
std::string RowText(data::TDataSet* ds, const char* field) {
    // Declared outside the lambda so that it is still "" when a read fails part way. Callers treat
    // "" as no row chosen and mostly stop there.
    std::string text;
    common::Quietly([&] {
        if (ds && ds->Active() && !ds->IsEmpty() && !ds->FieldByName(field).IsNull())
            text = ds->FieldByName(field).AsString();
    });
    return text;
}

// Runs a batch that changes data, then reloads the list. Old errors are cleared first, so that the
// count afterwards belongs to this batch alone. The reload happens after a failure too, so the
// grid shows what the server really holds.
void Run(common::Tfr_listSystemModuls& list, const std::string& batch) {
    list.SQLWork->SetRemoteServer(list.RemoteServer);
    list.SQLWork->Errors().Clear();
    list.SQLWork->ExecSQL(batch);
    if (list.SQLWork->ErrorCount() > 0) list.SQLWork->ShowErrors();
    list.RefreshData();
}

// A chooser list in a plain modal form centred on the main form; Enter in its grid calls add.
template <class Chooser, class Add>
void ShowChooser(common::Tfr_listSystemModuls& list, const std::string& caption, Add add) {
    // The form lives on the stack and owns the chooser. Both go when this function returns, which
    // ShowModal delays until the form is closed, so the raw chooser pointer in the key handler
    // stays valid.
    vcl::TForm form(nullptr);
    form.SetCaption(caption);
    auto* chooser = new Chooser(&form);
    chooser->RemoteServer = list.RemoteServer;
    // The chooser starts without a server, so it borrows that of the calling list, for itself and
    // for its SQLWork, before it loads.
    chooser->SQLWork->SetRemoteServer(list.RemoteServer);
    chooser->LoadData();
    // The handler receives every key and leaves the choice to add. Adding does not close the form,
    // so several rows can be added in one visit.
    chooser->DBGridEh1->OnKeyUp = [chooser, add](vcl::TObject*, int& key, vcl::TShiftState) { add(*chooser, key); };
    form.SetPosition(vcl::poMainFormCenter);
    form.ShowModal();
}

} // namespace

// ---------------------------------------------------------------- categories

Tmk_SprKategors::Tmk_SprKategors(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    LoadProviderName = "clSprKategors";
    AddListColumn(*DBGridEh1, "nkateg", "Наименование категории", 180);
    DBGridEh1->SetAutoFitColWidths(true);
}

Tmk_SprKategors::~Tmk_SprKategors() = default;

void Tmk_SprKategors::LoadData() {
    // LoadSQL keeps its lines between calls; without Clear a second load would send the statement
    // twice.
    LoadSQL.Clear();
    LoadSQL.Add("exec dbo.prsys_admin_see_list_SPB_KATEGOR;");
    Tfr_listSystemModuls::LoadData();
}

Tmk_KategorUsersList::Tmk_KategorUsersList(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    LoadProviderName = "clKategorUsers";
    AddListColumn(*DBGridEh1, "nkateg", "Наименование категории", 180);
    DBGridEh1->SetAutoFitColWidths(true);
}

Tmk_KategorUsersList::~Tmk_KategorUsersList() = default;

// Puts the user's number into the batch as a literal: UserCode 57 gives "set @iddoctor=57;".
// UserCode must therefore be set before each load.
void Tmk_KategorUsersList::BuildLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @iddoctor int;");
    LoadSQL.Add("set @iddoctor=" + std::to_string(UserCode) + ";");
    LoadSQL.Add("exec dbo.prsys_admin_see_list_V_USERKATEGOR @iddoctor;");
}

void Tmk_KategorUsersList::LoadData() {
    // Rebuilt on each load, so a changed UserCode takes effect without any further call.
    BuildLoadSQL();
    Tfr_listSystemModuls::LoadData();
}

// Mode 1 adds through the chooser and mode 3 deletes after a question; other modes do nothing,
// since a link has no fields to edit.
void Tmk_KategorUsersList::EditRecord(int mode) {
    if (mode == 1) {
        ShowChooser<Tmk_SprKategors>(*this, "Укажите категорию",
                                     [this](Tmk_SprKategors& chooser, int key) { AddCategory(chooser, key); });
    } else if (mode == 3) {
        // idun identifies the link between user and category, not the category itself, so deleting
        // by it leaves the reference list alone. The key is read before the question, and with no
        // current row no question is asked.
        const std::string key = RowText(clLoadData, "idun");
        if (key.empty()) return;
        if (vcl::MessageDlg("Вы действительно хотите удалить запись об категории?", vcl::mtWarning,
                            vcl::mbYes | vcl::mbNo) != vcl::mrYes)
            return;
        Run(*this, TmySQL_Work::Lines({"declare @idun uniqueidentifier;", "set @idun='" + key + "';",
                                       "exec dbo.prsys_admin_dell_from_SPB_USERKATEGOR @idun;"}));
    }
}

void Tmk_KategorUsersList::AddCategory(Tmk_SprKategors& chooser, int key) {
    // Called for every key released in the chooser's grid; only Enter adds.
    if (key != vcl::VK_RETURN) return;
    // The category comes from the chooser's current row, the user from this list. Run then reloads
    // this list, so the new link appears behind the open chooser.
    const std::string category = RowText(chooser.clLoadData, "idkateg");
    if (category.empty()) return;
    Run(*this, "insert into dbo.SPB_USERKATEGOR (iddoctor, idkategor) values (" + std::to_string(UserCode) + ", " +
                   TmySQL_Work::Quoted(category) + ");");
}

// ---------------------------------------------------------------- specialities

Tmk_SprSpecials::Tmk_SprSpecials(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    LoadProviderName = "clSprSpecials";
    AddListColumn(*DBGridEh1, "namespecial", "Наименование специальности", 180);
    DBGridEh1->SetAutoFitColWidths(true);
    // The chooser serves only to pick a row, so its toolbar is hidden.
    RzToolbar1->SetVisible(false);
}

Tmk_SprSpecials::~Tmk_SprSpecials() = default;

void Tmk_SprSpecials::LoadData() {
    // Cleared for the same reason as in the category chooser: repeated loads must not pile up
    // statements.
    LoadSQL.Clear();
    LoadSQL.Add("exec dbo.prsys_admin_spr_list_specials;");
    Tfr_listSystemModuls::LoadData();
}

Tmk_SpecialsUsersList::Tmk_SpecialsUsersList(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    LoadProviderName = "clSpecialsUsers";
    AddListColumn(*DBGridEh1, "namespecial", "Наименование специальности", 180);
    DBGridEh1->SetAutoFitColWidths(true);
}

Tmk_SpecialsUsersList::~Tmk_SpecialsUsersList() = default;

// Unlike categories, specialities are kept per clinic, so the batch carries both the clinic and
// the user. ClinicId goes into a uniqueidentifier variable and must hold the text of one, or the
// server rejects the batch.
void Tmk_SpecialsUsersList::BuildLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idglobal_clinic uniqueidentifier;");
    LoadSQL.Add("declare @idDoctor int;");
    LoadSQL.Add("set @idglobal_Clinic='" + ClinicId + "';");
    LoadSQL.Add("set @IDDoctor=" + std::to_string(UserCode) + ";");
    LoadSQL.Add("exec dbo.prsys_admin_ListSpecialnostOfDoctor @idglobal_Clinic,@idDoctor;");
}

void Tmk_SpecialsUsersList::LoadData() {
    BuildLoadSQL();
    Tfr_listSystemModuls::LoadData();
}

// The same modes as for categories: 1 adds, 3 deletes after a question, others are ignored.
void Tmk_SpecialsUsersList::EditRecord(int mode) {
    if (mode == 1) {
        ShowChooser<Tmk_SprSpecials>(*this, "Укажите специализацию",
                                     [this](Tmk_SprSpecials& chooser, int key) { AddSpeciality(chooser, key); });
    } else if (mode == 3) {
        // idspec is the key of the user's link row; the chooser's iddoctorspecial, used when
        // adding, is the key of the speciality. The two must not be swapped.
        const std::string key = RowText(clLoadData, "idspec");
        if (key.empty()) return;
        if (vcl::MessageDlg("Вы действительно хотите удалить запись о специальности?", vcl::mtWarning,
                            vcl::mbYes | vcl::mbNo) != vcl::mrYes)
            return;
        Run(*this, TmySQL_Work::Lines({"declare @idspec uniqueidentifier;", "set @idspec='" + key + "';",
                                       "exec dbo.prsys_admin_dell_xumr_doctors_special @idspec;"}));
    }
}

void Tmk_SpecialsUsersList::AddSpeciality(Tmk_SprSpecials& chooser, int key) {
    // Keys other than Enter are ignored, as is Enter on an empty chooser, where RowText gives "".
    if (key != vcl::VK_RETURN) return;
    const std::string speciality = RowText(chooser.clLoadData, "iddoctorspecial");
    if (speciality.empty()) return;
    // The row ties together user, clinic and speciality. The clinic is the one this list was
    // loaded for, so the added row belongs to the set that the reload asks for.
    Run(*this, "insert into dbo.xumr_doctors_special (IDDoctor, idglobal_clinic, iddoctorspecial) values (" +
                   std::to_string(UserCode) + ", " + TmySQL_Work::Quoted(ClinicId) + ", " +
                   TmySQL_Work::Quoted(speciality) + ");");
}

// ---------------------------------------------------------------- Telegram subscribers

TmkUserList::TmkUserList(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    LoadProviderName = "clTelegramCandidates";
    SetShowEditButtons(false);
    // Called from this constructor because, while the base constructor runs, the object is not yet
    // a TmkUserList and this class's version cannot be reached.
    SetupGrid();
}

TmkUserList::~TmkUserList() = default;

void TmkUserList::SetupGrid() {
    Tfr_listSystemModuls::SetupGrid();
    // Drops the columns the base setup may have made, so that the name is the only one shown.
    DBGridEh1->ClearColumns();
    AddListColumn(*DBGridEh1, "NameDoc", "Наименование пользователя", 200);
}

// The user and the clinic become literals in the batch, so the owner of this list must set both
// before loading, as EditRecord of the subscribers list does.
void TmkUserList::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @self_idDoctor int;");
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    LoadSQL.Add("set @self_idDoctor=" + std::to_string(UserCode) + ";");
    LoadSQL.Add("set @idglobal_Clinic='" + ClinicId + "';");
    LoadSQL.Add("exec dbo.prsys_admin_telegram_ListSubscribers @self_idDoctor,@idglobal_Clinic;");
}

Tmk_panel_UsersList::Tmk_panel_UsersList(vcl::TWinControl* owner) : common::TmkS_CustomFormPanel(owner) {
    List = new TmkUserList(this);
}

Tmk_panel_UsersList::~Tmk_panel_UsersList() = default;

TmkUserTelegram_Subscribers::TmkUserTelegram_Subscribers(vcl::TWinControl* owner)
    : common::Tfr_listSystemModuls(owner) {
    LoadProviderName = "clTelegramSubscribers";
    SetupGrid();
    // Unlike the modal choosers above, this one is made once, kept hidden inside the list and
    // reused for each add.
    Chooser = new Tmk_panel_UsersList(this);
    Chooser->SetParent(this);
    Chooser->SetVisible(false);
    Chooser->SetCaption("Укажите подписчиков");
    Chooser->SetPanelSize(500, 200);
    // A double click on a candidate adds it; the handler belongs to the outer list because the new
    // link is stored for that list's user.
    Chooser->List->DBGridEh1->OnDblClick = [this](vcl::TObject*) { AddSubscriber(); };
    RzToolButton2->SetVisible(false);
}

TmkUserTelegram_Subscribers::~TmkUserTelegram_Subscribers() = default;

void TmkUserTelegram_Subscribers::SetupGrid() {
    Tfr_listSystemModuls::SetupGrid();
    // As in the candidates list, only the name column is to remain after the base setup.
    DBGridEh1->ClearColumns();
    AddListColumn(*DBGridEh1, "NameDoc", "Наименование пользователя", 200);
}

// Differs from the candidates' batch in the procedure called: this one asks for the subscribers
// the user already has.
void TmkUserTelegram_Subscribers::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @self_idDoctor int;");
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    LoadSQL.Add("set @self_idDoctor=" + std::to_string(UserCode) + ";");
    LoadSQL.Add("set @idglobal_Clinic='" + ClinicId + "';");
    LoadSQL.Add("exec dbo.prsys_admin_telegram_ListSubscribersOfDoctor @self_idDoctor,@idglobal_Clinic;");
}

// Mode 1 only opens the panel of candidates; the adding itself waits for a double click there.
// Mode 3 deletes the current subscriber after a question.
void TmkUserTelegram_Subscribers::EditRecord(int mode) {
    if (mode == 1) {
        Chooser->SetVisible(true);
        Chooser->BringToFront();
        TmkUserList& list = *Chooser->List;
        // The panel outlives a change of user, so server, user and clinic are copied again at each
        // opening. Otherwise it would offer the candidates of the user it was last opened for.
        list.RemoteServer = RemoteServer;
        list.SQLWork->SetRemoteServer(RemoteServer);
        list.UserCode = UserCode;
        list.ClinicId = ClinicId;
        list.LoadData();
    } else if (mode == 3) {
        const std::string key = RowText(clLoadData, "idsubscribers");
        // An empty list or a null key ends the deletion before the question is asked.
        if (key.empty()) return;
        if (vcl::MessageDlg("Удалить подписчика?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) != vcl::mrYes) return;
        Run(*this, TmySQL_Work::Lines({"declare @idsubscribers uniqueidentifier;",
                                       "declare @idglobal_Clinic uniqueidentifier;",
                                       "set @idsubscribers='" + key + "';", "set @idglobal_Clinic='" + ClinicId + "';",
                                       "exec dbo.prsys_admin_telegram_delete_subscriber @idsubscribers,@idglobal_Clinic;"}));
    }
}

void TmkUserTelegram_Subscribers::AddSubscriber() {
    // The candidate's number, or "" when the panel has no current row. That case is not stopped
    // here: the batch then passes null, and the answer is left to the procedure.
    const std::string candidate = RowText(Chooser->List->clLoadData, "IDDoctor");
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->Errors().Clear();
    // Run is not used because this batch returns a result: the procedure fills @responseCode, and
    // the closing select hands it back as the column ResponseCode. With UserCode 57 and candidate
    // 12 the batch sets @self_idDoctor=57 and @sub_idDoctor=12.
    common::ExecSQLResponse(
        *SQLWork,
        TmySQL_Work::Lines({"declare @self_idDoctor int;", "declare @sub_idDoctor int;",
                            "declare @idglobal_Clinic uniqueidentifier;", "declare @responseCode int;",
                            "set @idglobal_Clinic='" + ClinicId + "';",
                            "set @self_idDoctor=" + std::to_string(UserCode) + ";",
                            "set @sub_idDoctor=" + (candidate.empty() ? std::string("null") : candidate) + ";",
                            "exec  dbo.prsys_admin_telegram_AddUserToSubscribers "
                            "@self_idDoctor,@sub_idDoctor,@idglobal_Clinic,@responseCode=@responseCode output;",
                            "select @responseCode as ResponseCode;"}));
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    // Reloads the subscribers only. The panel stays open with its earlier candidates until mode 1
    // loads them again.
    RefreshData();
}

Tmk_panel_UserTelegram_Subscribers::Tmk_panel_UserTelegram_Subscribers(vcl::TWinControl* owner)
    : common::TmkS_CustomFormPanel(owner) {
    SetCaption("Подписчики Telegram");
    List = new TmkUserTelegram_Subscribers(this);
}

Tmk_panel_UserTelegram_Subscribers::~Tmk_panel_UserTelegram_Subscribers() = default;

} // namespace steward
