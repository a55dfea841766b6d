#pragma once
// The users screen of the administration (menu code 501, run code 111001): Tfr_listUsers with the
// floating clinic chooser and the list window Tmk_UsersListSee, whose Tmk_UsersList lists the users of
// one clinic (prsys_admin_listUsersOfClinic; the rows marked deleted too under "Показывать всех").
//
// New, edit and delete ask the server's CheckButGroup for the logged-in user's group; a refusal is "У вас
// недостаточно прав!". New and edit put the user data editor (UserData.h) into the edit panel over the
// row of pr_sel_bykey_repl_mkuser: a new row gets its key from the server and the list's clinic before
// anything is typed; an edit hands the group to the editor (a group text that is not a number is
// reported, "Ошибка при передачи кода группы: ", and the editor opens all the same). Saving is the list
// frame's own (pr_cl_tab_ins_/pr_cl_tab_upd_repl_mkuser). Delete asks first and runs
// prssys_admin_DellUsers. The pop-up menu sends a user bound to the clinic's bot a typed message or the
// user's records of the day after today; both are signed with the logged-in user's name.
//
// Passwords (mkpas) stay as the database keeps them: shown masked in the editor, never logged.

#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include <string>

namespace vcl {
class TCustomImageList;
class TImageList;
class TMenuItem;
class TPopupMenu;
class TRzPanel;
class TRzToolButton;
} // namespace vcl
namespace remote {
class TCustomRemoteServer;
}
namespace common {
class TmkTelegaPanel;
}

namespace steward {

class Tfr_edit_UserData;
class Tmk_ListCliniks;

class Tmk_UsersList : public common::Tfr_listSystemModuls {
public:
    static constexpr const char* kNewRight = "{D3BF46EC-2DF1-4B46-A48F-EA829B4D57F1}";
    static constexpr const char* kEditRight = "{75B544C1-9EBA-4903-B72B-CB011183DFC9}";
    static constexpr const char* kDeleteRight = "{47505BCC-0D7C-4559-8268-816BA425D861}";

    explicit Tmk_UsersList(vcl::TWinControl* owner);
    ~Tmk_UsersList() override;

    std::string ClinicId;
    bool ShowAll = false;
    vcl::TCustomImageList* StateImages = nullptr; // the host's
    vcl::TCustomImageList* KindImages = nullptr;
    vcl::TPopupMenu* GridMenu;
    vcl::TMenuItem* miShowAll;
    common::TmkTelegaPanel* TelegramPanel;
    Tfr_edit_UserData* Editor;
    vcl::TRzToolButton* btnPrivateRights; // "Частные права доступа к элементам"
    vcl::TRzToolButton* btnClinic;        // "Выбор клиники"
    // The least width of the name column that shows its icons (set by DrawCell).
    int NameMinWidth = 0;

    void SetupColumns();
    void BuildMenu();
    void LoadData() override;
    void EditRecord(int mode) override;
    void ToggleShowAll();
    const std::string& GroupId() const { return groupId_; }
    void SetGroupId(const std::string& group) { groupId_ = group; }
    bool CheckRight(const std::string& right);
    int SelectedDoctorId() const;
    void SendTelegramMessage();
    void SendTomorrowRecords();
    std::string BuildRecordsMessage(int userCode, const std::string& clinicId, rtl::TDateTime day);
    void DrawCell(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column, unsigned state);
    void GridGetCellParams(vcl::TObject* sender, vcl::TColumnEh* column, vcl::TFont& font,
                           vcl::TColor& background, unsigned state) override;

private:
    void OpenRow(const std::string& key);
    bool BotChat(std::string& chat);
    std::string groupId_;
};

class Tmk_UsersListSee : public common::Tfr_mkCustomForm {
public:
    explicit Tmk_UsersListSee(vcl::TWinControl* owner);
    ~Tmk_UsersListSee() override;
    Tmk_UsersList* List;
};

class Tfr_listUsers : public vcl::TFrame {
public:
    explicit Tfr_listUsers(vcl::TWinControl* owner);
    ~Tfr_listUsers() override;

    vcl::TRzPanel* rzPanelGridData;
    vcl::TRzPanel* rzPanelClinics;
    vcl::TImageList* ImageList1; // the users' states
    vcl::TImageList* ImageList2; // the users' kinds
    vcl::TImageList* IL1;
    vcl::TImageList* imlistTreeStocks;
    Tmk_ListCliniks* Clinics;
    Tmk_UsersListSee* ListWindow;
    Tmk_UsersList& Users() { return *ListWindow->List; }

    remote::TCustomRemoteServer* Server = nullptr;
    int GroupId = 0;
    void SetUserName(const std::string& name);
    const std::string& UserName() const { return userName_; }
    // Server to the chooser and the list, the clinic tree, the current clinic's users.
    void Start();
    void ShowClinicChooser();
    void SelectClinic();
    void OpenPrivateRights();

private:
    std::string userName_;
};

} // namespace steward
