// The users screen of the administration.

#include "modules/steward/access/UsersList.h"
#include "modules/steward/access/ClinicsGroups.h"
#include "modules/steward/access/ListColumn.h"
#include "modules/steward/access/PrivateRights.h"
#include "modules/steward/access/UserData.h"

#include "common/foundation/Quietly.h"
#include "common/foundation/TUserInfo.h"
#include "common/foundation/TelegramBot.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/frames/MarkSquares.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "rtl/TStringList.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <array>

namespace steward {

using common::TmySQL_Work;

namespace {

// A null flag counts as off. The calls sit inside Quietly blocks, so a field missing from the
// result simply draws no picture.
bool FieldIsOn(data::TDataSet& ds, const char* name) {
    const data::TField& f = ds.FieldByName(name);
    return !f.IsNull() && f.AsBoolean();
}

} // namespace

// ---------------------------------------------------------------- the list

Tmk_UsersList::Tmk_UsersList(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    LoadProviderName = "clListUsersOfClinic";
    EditProviderName = "clEditUserOfClinic";
    SetupColumns();
    DBGridEh1->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& r, int col, vcl::TColumnEh* c,
                                         vcl::TGridDrawState st) { DrawCell(r, col, c, st); };
    // Makes a toolbar button owned by this list. The pictures and click handlers are assigned
    // later by Tfr_listUsers, in its constructor and in Start.
    auto button = [this](const char* name, const char* hint) {
        auto* b = new vcl::TRzToolButton(this);
        b->SetName(name);
        b->SetParent(RzToolbar1);
        b->SetHint(hint);
        b->SetShowHint(true);
        return b;
    };
    btnPrivateRights = button("btnPrivateRights", "Частные права доступа к элементам");
    btnClinic = button("btnClinic", "Выбор клиники");
    Editor = new Tfr_edit_UserData(rzEditPanel);
    Editor->SetParent(rzEditPanel);
    // The panel takes its size from the editor before the editor is aligned to fill it. In the
    // opposite order the editor's own designed size would already be lost.
    SetEditPanelSize(Editor->Width(), Editor->Height());
    Editor->SetAlign(vcl::alClient);
    Editor->MenuPages().SetImages(Editor->myImList);
    TelegramPanel = new common::TmkTelegaPanel(this);
    TelegramPanel->SetParent(this);
    TelegramPanel->SetCaption("Сообщение пользователю в Telegram");
    // The panel stays hidden until SendTelegramMessage shows it; SendTomorrowRecords uses it
    // without showing it.
    TelegramPanel->SetVisible(false);
    BuildMenu();
    SetShowStatusBar(true);
}

Tmk_UsersList::~Tmk_UsersList() {
    // OpenRow points the pages' source at clEditData. It is detached here so that the pages do not
    // refer to that data set while the list is being torn down.
    Editor->MenuPages().Source().SetDataSet(nullptr);
}

void Tmk_UsersList::SetupColumns() {
    DBGridEh1->ClearColumns();
    // These three narrow columns carry pictures painted by DrawCell: the deleted mark in DGD, the
    // user's kind in GGG and the call-centre mark in SGS. Their field names are what DrawCell
    // compares, so both places must change together.
    AddListColumn(*DBGridEh1, "DGD", " ", 18, false);
    AddListColumn(*DBGridEh1, "GGG", " ", 18, false);
    AddListColumn(*DBGridEh1, "SGS", " ", 18, false);
    // The part of a title before "|" is a heading shared by neighbouring columns, so these columns
    // stand under one "Пользователь".
    AddListColumn(*DBGridEh1, "IDDoctor", "Пользователь|ID", 60, false);
    AddListColumn(*DBGridEh1, "NameDoc", "Пользователь|Наименование", 120);
    AddListColumn(*DBGridEh1, "mklog", "Пользователь|Логин", 80);
    AddListColumn(*DBGridEh1, "namedol", "Пользователь|Должность", 80);
    AddListColumn(*DBGridEh1, "namegroup", "Пользователь|Группа доступа", 80);
    AddListColumn(*DBGridEh1, "grouplogin", "Пользователь|Глобальный логин", 80);
    AddListColumn(*DBGridEh1, "namefilial", "Клиника", 80);
    AddListColumn(*DBGridEh1, "prim", "Примечание", 80);
    AddListColumn(*DBGridEh1, "havedopusk", "Допуск к пациентам", 65);
    AddListColumn(*DBGridEh1, "Lock", "Блокировать", 65);
    AddListColumn(*DBGridEh1, "InRW", "Показывать в расписании", 65);
    AddListColumn(*DBGridEh1, "maxPercent", "% макс.скидки", 65);
    AddListColumn(*DBGridEh1, "WaitMoneyClock", "Ожидаемая выручка в час", 65);
    DBGridEh1->SetAutoFitColWidths(true);
}

void Tmk_UsersList::BuildMenu() {
    GridMenu = new vcl::TPopupMenu(this);
    // Adds one item to the menu. An empty function leaves the item without a handler, as the
    // separator "-" needs.
    auto item = [this](const char* caption, std::function<void()> run) {
        auto* it = new vcl::TMenuItem(this);
        it->SetCaption(caption);
        if (run) it->OnClick = [run = std::move(run)](vcl::TObject*) { run(); };
        GridMenu->Items()->Add(it);
        return it;
    };
    item("Отправить сообщение пользователю", [this] { SendTelegramMessage(); });
    item("Отправить записи на прием на текущую дату", [this] { SendTomorrowRecords(); });
    item("-", {});
    // The item is kept because ToggleShowAll sets its check mark.
    miShowAll = item("Показывать всех", [this] { ToggleShowAll(); });
    DBGridEh1->SetPopupMenu(GridMenu);
}

// The batch is rebuilt at every load, so a changed ClinicId or ShowAll takes effect the next time.
// Without the Clear, the lines would pile up and declare the same variables twice. The base class
// then runs the finished LoadSQL.
void Tmk_UsersList::LoadData() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    LoadSQL.Add("declare @isSeeAll bit;");
    LoadSQL.Add("set @idglobal_Clinic='" + ClinicId + "';");
    LoadSQL.Add(ShowAll ? "set @isSeeAll=1;" : "set @isSeeAll=0;");
    LoadSQL.Add("exec dbo.prsys_admin_listUsersOfClinic @idglobal_Clinic, @isSeeAll;");
    Tfr_listSystemModuls::LoadData();
}

void Tmk_UsersList::ToggleShowAll() {
    // The flag is flipped before the refresh because LoadData reads it while building the batch.
    ShowAll = !ShowAll;
    miShowAll->SetChecked(ShowAll);
    RefreshData();
}

// Server and group are handed to the worker before each check, since both are set on the list
// after its construction and may have changed since.
bool Tmk_UsersList::CheckRight(const std::string& right) {
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->UserGroupId = groupId_;
    return SQLWork->CheckButGroup(right);
}

// Prepares the editing of one row without opening it: the table and key names, the batch that
// selects by key, and the data set behind the pages. EditRecord calls it before starting the pages
// and before the base class takes over. A newly generated key matches no existing row, so the same
// batch serves a new user.
void Tmk_UsersList::OpenRow(const std::string& key) {
    TableName = "repl_mkuser";
    KeyFieldName = "id_mklog_clinic";
    SQLWork->TableName = TableName;
    SQLWork->SetDefaultDataSet(clEditData);
    EditSQL.Clear();
    EditSQL.Add("declare @idkey uniqueidentifier;");
    EditSQL.Add("set @idkey='" + key + "';");
    EditSQL.Add("exec dbo.pr_sel_bykey_repl_mkuser @idkey;");
    common::Tmk_MenuPages& pages = Editor->MenuPages();
    // All pages edit through this one source, so pointing it at clEditData binds them to the row
    // being edited.
    pages.Source().SetDataSet(clEditData);
    pages.Worker().SetRemoteServer(RemoteServer);
}

// Modes 1, 2 and 3 stand for new, edit and delete, each with its own right. Another value, such as
// 4, gives a null right and the method returns without a message. The right is checked before any
// data set or panel is touched.
void Tmk_UsersList::EditRecord(int mode) {
    const char* right = mode == 1 ? kNewRight : mode == 2 ? kEditRight : mode == 3 ? kDeleteRight : nullptr;
    if (!right) return;
    if (!CheckRight(right)) {
        vcl::MessageDlg("У вас недостаточно прав!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    SQLWork->SetRemoteServer(RemoteServer);
    common::Tmk_MenuPages& pages = Editor->MenuPages();
    if (mode == 1) {
        // The key is generated here because it is needed twice: in the selecting batch and in the
        // appended row.
        const std::string key = SQLWork->NewGUID();
        OpenRow(key);
        pages.Start();
        CenterEditPanel();
        Tfr_listSystemModuls::EditRecord(1);
        // Append needs an open data set, so it follows the base class call. The key and the clinic
        // are then filled in by code, which ties the new user to the clinic now listed.
        clEditData->Append();
        clEditData->FieldByName("id_mklog_clinic").SetAsString(key);
        clEditData->FieldByName("idglobal_clinic").SetAsString(ClinicId);
    } else if (mode == 2) {
        std::string key;
        common::Quietly([&] { key = clLoadData->FieldByName("id_mklog_clinic").AsString(); });
        // The key stays empty when no row is selected or the field cannot be read, and then no
        // editor opens.
        if (key.empty()) return;
        OpenRow(key);
        // The group is kept as text here but the pages want a number. If the text does not
        // convert, the message is shown and editing goes on with the GroupId the pages already
        // had.
        try {
            pages.GroupId = rtl::StrToInt(groupId_);
        } catch (const rtl::Exception& e) {
            vcl::MessageDlg("Ошибка при передачи кода группы: " + e.Message(), vcl::mtError, vcl::mbOK);
        }
        // Start comes after OpenRow and the group code, so the pages begin with their source,
        // server and group in place.
        pages.Start();
        CenterEditPanel();
        Tfr_listSystemModuls::EditRecord(2);
    } else {
        std::string key;
        common::Quietly([&] { key = clLoadData->FieldByName("id_mklog_clinic").AsString(); });
        // The key was read before the question, so the answer applies to the row that was selected
        // when the deletion was asked for.
        if (vcl::MessageDlg("Вы действительно хотите удалить пользователя?", vcl::mtWarning,
                            vcl::mbYes | vcl::mbNo) != vcl::mrYes)
            return;
        // Old errors are cleared so that ShowErrors reports only this deletion. The list is
        // refreshed afterwards whether or not the deletion succeeded.
        SQLWork->Errors().Clear();
        SQLWork->ExecSQL(TmySQL_Work::Lines({"declare @id_mklog_clinic uniqueidentifier;",
                                             "set @id_mklog_clinic='" + key + "';",
                                             "exec [dbo].[prssys_admin_DellUsers] @id_mklog_clinic;"}));
        SQLWork->ShowErrors();
        RefreshData();
    }
}

// Returns 0 when there is no current row or IDDoctor is null or unreadable, so 0 means that no
// user is selected.
int Tmk_UsersList::SelectedDoctorId() const {
    int id = 0;
    common::Quietly([&] { id = clLoadData->FieldByName("IDDoctor").AsInteger(); });
    return id;
}

// The caller must pass an empty string: a null TelegUserID leaves chat untouched, and leftover
// text would count as a found chat. When none is found the warning is shown here, so callers only
// have to return.
bool Tmk_UsersList::BotChat(std::string& chat) {
    common::Quietly([&] {
        if (!clLoadData->FieldByName("TelegUserID").IsNull()) chat = clLoadData->FieldByName("TelegUserID").AsString();
    });
    if (!chat.empty()) return true;
    vcl::MessageDlg("Необходимо привязать пользователя к вашему TelegramBot!", vcl::mtWarning, vcl::mbOK);
    return false;
}

// Opens the panel addressed to the selected user and leaves the writing and sending to the
// operator. The server is set before CheckBot, which works on the panel's bot.
void Tmk_UsersList::SendTelegramMessage() {
    std::string chat;
    if (!BotChat(chat)) return;
    TelegramPanel->SetVisible(true);
    TelegramPanel->BringToFront();
    TelegramPanel->Bot().SetRemoteServer(RemoteServer);
    TelegramPanel->CheckBot();
    TelegramPanel->ChatId = chat;
    TelegramPanel->AddSignature = true;
    TelegramPanel->Signature = "\r С уважением, " + UserInfo->UserName + ".";
}

void Tmk_UsersList::SendTomorrowRecords() {
    std::string chat;
    if (!BotChat(chat)) return;
    TelegramPanel->Bot().SetRemoteServer(RemoteServer);
    TelegramPanel->CheckBot();
    TelegramPanel->ChatId = chat;
    TelegramPanel->AddSignature = true;
    TelegramPanel->Signature = "\r\nС уважением, " + UserInfo->UserName + ".";
    // the day after today, although the item reads "на текущую дату"
    TelegramPanel->SetMessageText(BuildRecordsMessage(SelectedDoctorId(), ClinicId, rtl::Date() + 1));
    // The panel's own OK handler is called directly, so the message goes out at once with no
    // chance to edit it. Chat, signature and text must therefore all be set before this line.
    TelegramPanel->OkClick(TelegramPanel);
}

std::string Tmk_UsersList::BuildRecordsMessage(int userCode, const std::string& clinicId, rtl::TDateTime day) {
    data::TClientDataSet ds("clsfgdbfg");
    SQLWork->SetRemoteServer(RemoteServer);
    // The procedure returns its text in an output parameter, so the closing select turns it into a
    // single row and column, read below as Fields()[0]. The day is written as yyyymmdd, which SQL
    // Server understands the same way under every language setting, and its time part is dropped.
    SQLWork->OpenQuery(
        TmySQL_Work::Lines({"declare @idDoctor int;", "declare @idglobal_Clinic uniqueidentifier;", "declare @dt datetime;",
                            "declare @TelegramMessage nvarchar(max);", "set @idDoctor=" + std::to_string(userCode) + ";",
                            "set @idglobal_Clinic='" + clinicId + "';",
                            "set @dt='" + rtl::FormatDateTime("yyyymmdd", day) + "';",
                            "exec [dbo].[prsys_transport_makeHTMLBody_forTelegram_raspisanie] @idDoctor, "
                            "@idglobal_Clinic, @dt,\t@TelegramMessage output;",
                            "select @TelegramMessage;"}),
        "clsfgdbfg", ds);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    // The dash is what the caller gets when the query fails, returns no row or returns null.
    // SendTomorrowRecords sends it as it stands.
    std::string text = "-";
    common::Quietly([&] {
        if (!ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull()) return;
        rtl::TStringList lines;
        lines.SetText(ds.Fields()[0].AsString());
        text = lines.Text();
    });
    return text;
}

// The name cell is painted completely by hand, with the contact pictures after the text. The other
// cells get the default drawing first and the mark afterwards, as the default drawing would
// otherwise cover it.
void Tmk_UsersList::DrawCell(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column, unsigned state) {
    if (!column) return;
    vcl::TCanvas& canvas = DBGridEh1->Canvas();
    const std::string field = column->FieldName();
    data::TDataSet& ds = *clLoadData;
    // The image lists are supplied from outside by Tfr_listUsers, so a null list just draws
    // nothing.
    auto draw = [&](vcl::TCustomImageList* list, int x, int y, int index) {
        if (list) list->Draw(canvas, x, y, index);
    };
    if (field == "NameDoc") {
        canvas.FillRect(rect);
        std::string name;
        common::Quietly([&] { name = ds.FieldByName("NameDoc").AsString(); });
        canvas.TextOut(rect.Left + 2, rect.Top + 1, name);
        // With a name 50 pixels wide, a space of 4 and a cell starting at 100, the first picture
        // stands at 156 and the step is 23, so the second stands at 179.
        const int step = canvas.TextWidth(" ") + 19;
        int x = rect.Left + canvas.TextWidth(name) + canvas.TextWidth(" ") + 2;
        const std::array<std::pair<const char*, int>, 4> icons{
            {{"isValidEmail", 18}, {"IsMobile", 17}, {"isValidPhone", 19}, {"TelegUserID", 21}}};
        for (const auto& [flag, image] : icons) {
            // The names are copied in the capture because C++17 does not let a lambda capture
            // structured bindings directly. Each picture has its own Quietly, so one missing field
            // does not suppress the rest.
            common::Quietly([&, flag = flag, image = image] {
                // TelegUserID holds an identifier, not a flag, so being non-null is enough.
                const bool shown = std::string(flag) == "TelegUserID" ? !ds.FieldByName(flag).IsNull()
                                                                       : FieldIsOn(ds, flag);
                if (!shown) return;
                draw(StateImages, x, rect.Top + 1, image);
                // The position moves on only after a picture was drawn, so absent contacts leave
                // no gaps.
                x += step;
            });
        }
        // The width this cell needs. In the example above two pictures leave x at 202, giving 104.
        // Every drawn name cell overwrites it, so it describes the row painted last.
        NameMinWidth = x - rect.Left + 2;
        return;
    }
    DBGridEh1->DefaultDrawColumnCell(rect, dataCol, column, state);
    common::Quietly([&] {
        if (field == "SGS" && FieldIsOn(ds, "IsCall")) draw(StateImages, rect.Left, rect.Top, 14);
        else if (field == "DGD" && FieldIsOn(ds, "IsDell"))
            draw(StateImages, (rect.Left + rect.Right) / 2 - 9, rect.Top, 6);
        else if (field == "GGG" && !ds.FieldByName("idkinduser").IsNull()) {
            const int kind = ds.FieldByName("idkinduser").AsInteger();
            // Kinds 1 to 3 use pictures 0 to 2 of KindImages, in the order Tfr_listUsers adds
            // them. A kind outside that range gets no picture.
            if (kind >= 1 && kind <= 3) draw(KindImages, rect.Left, rect.Top, kind - 1);
        }
    });
}

void Tmk_UsersList::GridGetCellParams(vcl::TObject* sender, vcl::TColumnEh* column, vcl::TFont& font,
                                      vcl::TColor& background, unsigned state) {
    common::Quietly([&] {
        // Rows are striped by record number: record 1 is odd and takes the first colour of each
        // pair, record 2 the second. Selected rows have their own pair, so the stripes remain
        // visible in a selection.
        const bool odd = clLoadData->RecNo() % 2 == 1;
        if (state == vcl::gdSelected)
            background = static_cast<vcl::TColor>(odd ? 16764831 : 16756059);
        else
            background = static_cast<vcl::TColor>(odd ? 16777215 : 15329769);
    });
    // The base class is called last with the same references, so it can still change the colour
    // chosen here.
    Tfr_listSystemModuls::GridGetCellParams(sender, column, font, background, state);
}

// ---------------------------------------------------------------- the list window

Tmk_UsersListSee::Tmk_UsersListSee(vcl::TWinControl* owner) : common::Tfr_mkCustomForm(owner) {
    // This caption stands until SelectClinic replaces it with the name of the chosen clinic.
    SetCaption("Список пользователей клиники ");
    RzBackground4->SetVisible(false); // no close area
    List = new Tmk_UsersList(this);
    List->SetParent(this);
    List->SetAlign(vcl::alClient);
}

Tmk_UsersListSee::~Tmk_UsersListSee() {
    Destroying();
}

// ---------------------------------------------------------------- the screen

Tfr_listUsers::Tfr_listUsers(vcl::TWinControl* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_listUsers.vfm");
    rzPanelGridData = vcl::FindAs<vcl::TRzPanel>(*this, "rzPanelGridData");
    rzPanelClinics = vcl::FindAs<vcl::TRzPanel>(*this, "rzPanelClinics");
    ImageList1 = vcl::FindAs<vcl::TImageList>(*this, "ImageList1");
    ImageList2 = vcl::FindAs<vcl::TImageList>(*this, "ImageList2");
    IL1 = vcl::FindAs<vcl::TImageList>(*this, "IL1");
    imlistTreeStocks = vcl::FindAs<vcl::TImageList>(*this, "imlistTreeStocks");
    // the pictures: the states (6 deleted, 14 call-centre, 15 private rights, 17 mobile, 18 e-mail,
    // 19 phone, 21 Telegram), the three kinds, the clinic button
    std::array<vcl::TColor, 22> states{};
    // A colour's position in the array is the picture's number, so the unused places are filled to
    // keep the later numbers right. The size of 22 makes 21, the Telegram picture, the last valid
    // number.
    states.fill(vcl::clSilver);
    states[6] = vcl::clRed;
    // Colours are written with blue in the high byte and red in the low one, so 0x00A5FF has full
    // red, some green and no blue, which is orange.
    states[14] = static_cast<vcl::TColor>(0x00A5FF);
    states[15] = static_cast<vcl::TColor>(0x2A7FFF);
    states[17] = static_cast<vcl::TColor>(0x8B4513);
    states[18] = static_cast<vcl::TColor>(0x228B22);
    states[19] = static_cast<vcl::TColor>(0x0080FF);
    states[21] = static_cast<vcl::TColor>(0xE0A030);
    common::AddMarkSquares(*ImageList1, states);
    // The order matters: DrawCell subtracts 1 from the kind, so kind 1 is navy, 2 teal and 3
    // purple.
    const std::array<vcl::TColor, 3> kinds{vcl::clNavy, vcl::clTeal, vcl::clPurple};
    common::AddMarkSquares(*ImageList2, kinds);
    const std::array<vcl::TColor, 1> clinic{vcl::clGreen};
    common::AddMarkSquares(*IL1, clinic);
    // A null owner fails the cast and leaves the frame without a parent.
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    Clinics = new Tmk_ListCliniks(rzPanelClinics);
    Clinics->Tree->SetImages(imlistTreeStocks);
    // One click in the tree is already the choice: SelectClinic loads the clinic's users and hides
    // the chooser.
    Clinics->Tree->OnClick = [this](vcl::TObject*) { SelectClinic(); };
    rzPanelClinics->BringToFront();
    rzPanelGridData->SetAlign(vcl::alClient);
    ListWindow = new Tmk_UsersListSee(rzPanelGridData);
    Users().StateImages = ImageList1;
    Users().KindImages = ImageList2;
    Users().btnPrivateRights->SetImageIndex(15);
    Users().btnPrivateRights->OnClick = [this](vcl::TObject*) { OpenPrivateRights(); };
    rzPanelClinics->SetVisible(false);
}

Tfr_listUsers::~Tfr_listUsers() {
    Destroying();
}

// The name is also passed to the list's UserInfo, from which the Telegram signatures are made.
void Tfr_listUsers::SetUserName(const std::string& name) {
    userName_ = name;
    Users().UserInfo->UserName = name;
}

// Server and GroupId must be set before the call. The server is handed to every worker first,
// because loading the clinics and asking for the current clinic both go through it.
void Tfr_listUsers::Start() {
    Clinics->Worker().SetRemoteServer(Server);
    Clinics->Tree->SetRemoteServer(Server);
    Users().RemoteServer = Server;
    Users().SQLWork->SetRemoteServer(Server);
    Clinics->Load();
    // The first clinic comes from the SQL worker, not from the tree, so users are listed before
    // anything is clicked.
    Users().ClinicId = Users().SQLWork->GetClinicID();
    Users().SetGroupId(std::to_string(GroupId));
    Users().btnClinic->SetImageIndex(0);
    Users().btnClinic->OnClick = [this](vcl::TObject*) { ShowClinicChooser(); };
    // A failure of this first load does not stop the screen from opening; another clinic can still
    // be chosen.
    common::Quietly([&] { Users().LoadData(); });
}

void Tfr_listUsers::ShowClinicChooser() {
    rzPanelClinics->SetVisible(true);
    rzPanelClinics->BringToFront();
}

void Tfr_listUsers::SelectClinic() {
    // The clinic must be stored before LoadData, which writes it into the batch.
    Users().ClinicId = Clinics->Tree->GetSelectedID();
    Users().LoadData();
    std::string name;
    Clinics->Tree->GetSelectedClinicName(name);
    ListWindow->SetCaption(name);
    rzPanelClinics->SetVisible(false);
    Users().RzButton2->Click(); // an open edit is given up
}

void Tfr_listUsers::OpenPrivateRights() {
    // The form lives on the stack and owns the rights frame, so both are gone when the method
    // returns. ShowModal keeps them alive until the window is closed.
    vcl::TForm form(nullptr);
    auto* rights = new Tfr_nastrprav(&form);
    // The selected user is read once, before the window opens. With no row selected the code
    // passed on is 0.
    rights->UserCode = Users().SelectedDoctorId();
    rights->Server = Server;
    rights->Load();
    form.ShowModal();
}

} // namespace steward
