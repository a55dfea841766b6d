// The user data editor in the users list's edit panel over the real server in-process: every menu item's
// page on its own tab, the main page's look-ups of the current clinic, the masked and limited login and
// password and the kind of user, the file name split and the files page (a stored file, a missing one, a
// refused row undone), the category and speciality links with their choosers, the Telegram subscribers
// with their chooser panel, and the screens' captions under the real fonts.
#include "AccessFixture.h"

#include "modules/steward/access/PrivateRights.h"
#include "modules/steward/access/UserData.h"
#include "modules/steward/access/UserLinks.h"
#include "modules/steward/access/UserPages.h"

#include "common/admin/Tmk_MenuPages.h"
#include "common/foundation/TUserInfo.h"
#include "common/frames/TvxDataTreeView.h"

#include "textfit/TextFit.h"
#include "vcl/DBGridEh.h"
#include "vcl/ImageComboBox.h"
#include "vcl/ListView.h"
#include "vcl/VendorClasses.h"

#include <fstream>

namespace {

using namespace steward;
namespace pages = steward::userpages;

class UserEditorTest : public steward::testing::AccessTest {
protected:
    Tfr_listUsers* screen = nullptr;

    void SetUp() override {
        AccessTest::SetUp();
        screen = new Tfr_listUsers(window.get());
        screen->Server = &connection;
        screen->GroupId = 1;
        screen->SetUserName("Админ А.А.");
        screen->Start();
    }
    Tmk_UsersList& List() { return screen->Users(); }
    common::Tmk_MenuPages& Menu() { return List().Editor->MenuPages(); }
    void Edit(const std::string& login) {
        auto& ds = *List().clLoadData;
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName("mklog").AsString() == login) break;
        List().EditRecord(2);
    }
    template <class Page> Page* Open(const char* key) {
        EXPECT_TRUE(Menu().OpenPageByKey(key)) << key;
        auto* page = Menu().Pages().FindById(key);
        return page ? dynamic_cast<Page*>(page->PageFrame) : nullptr;
    }
};

TEST_F(UserEditorTest, EveryItemOpensItsPageOnItsTabBoundToTheEditedRow) {
    Edit("admin");
    const char* keys[] = {pages::kMainData, pages::kBills,      pages::kRecording,        pages::kRevenue,
                          pages::kStock,    pages::kCategories, pages::kFiles,            pages::kPowerOfAttorney,
                          pages::kSpecialities, pages::kSubscribers};
    for (const char* key : keys) ASSERT_TRUE(Menu().OpenPageByKey(key)) << key;
    for (const char* key : keys) ASSERT_TRUE(Menu().OpenPageByKey(key)) << key; // chosen again
    EXPECT_EQ(Menu().RzPageControl1->PageCount(), 10);
    for (const char* key : keys) EXPECT_NE(Menu().Pages().FindById(key)->PageFrame, nullptr) << key;
    auto* attorney = dynamic_cast<Tfr_edit_user_08*>(Menu().Pages().FindById(pages::kPowerOfAttorney)->PageFrame);
    ASSERT_NE(attorney, nullptr);
    EXPECT_EQ(attorney->dsclMainData->DataSet(), List().clEditData);
}

TEST_F(UserEditorTest, TheMainPageMasksThePasswordAndListsTheCurrentClinicsGroups) {
    Exec("insert into dbo.repl_mkgroup (gl_id, idglobal_clinic, ID, NameGroup) values (newid(), '" +
         std::string(steward::testing::kOtherClinic) + "', 1, N'Чужая группа')");
    Edit("admin");
    auto* main = Open<Tfr_edit_user_01>(pages::kMainData);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->edLogin->MaxLength(), 7);
    EXPECT_EQ(main->edPassword->MaxLength(), 7);
    EXPECT_EQ(main->edPassword->PasswordChar(), "*");
    EXPECT_EQ(main->Groups().RecordCount(), 2);
    for (main->Groups().First(); !main->Groups().Eof(); main->Groups().Next())
        EXPECT_NE(main->Groups().FieldByName("namegroup").AsString(), "Чужая группа");
    EXPECT_EQ(main->Positions().RecordCount(), 4);
    EXPECT_EQ(main->GlobalLogins().RecordCount(), 3); // the deleted user is not offered
    EXPECT_EQ(main->icbKind->Value(), "1");
    main->icbKind->SetValue("2");
    main->icbKind->OnChange(main->icbKind);
    EXPECT_EQ(List().clEditData->FieldByName("idkinduser").AsString(), "2");
    List().RzButton1->Click();
    EXPECT_EQ(Scalar("select idkinduser from dbo.repl_mkuser where mklog = 'admin'"), "2");
    EXPECT_EQ(Scalar("select mkpas from dbo.repl_mkuser where mklog = 'admin'"), "pw1");
}

TEST(SplitFileNameTest, TheNameEndsAtTheFirstDotOfTheFileName) {
    const struct {
        const char* path;
        const char* name;
        const char* extension;
    } cases[] = {
        {"C:\\scans\\scan.final.pdf", "scan", "final.pdf"},
        {"C:\\my.docs\\readme", "readme", ""},
        {"/home/clinic/photo.jpg", "photo", "jpg"},
        {"report.", "report", ""},
        {"plain", "plain", ""},
    };
    for (const auto& c : cases) {
        std::string name = "x", extension = "x";
        Tfr_edit_user_07::SplitFileName(c.path, name, extension);
        EXPECT_EQ(name, c.name) << c.path;
        EXPECT_EQ(extension, c.extension) << c.path;
    }
}

TEST_F(UserEditorTest, AChosenFileIsStoredForTheUserAndARefusedOneIsUndone) {
    const std::string path = "C:\\scans\\scan.final.pdf";
    os::ForceDirectories("C:\\scans");
    std::ofstream(os::MapPath(path), std::ios::binary) << std::string("%PDF-1.4\0x", 10);
    Edit("admin");
    auto* files = Open<Tfr_edit_user_07>(pages::kFiles);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->lvFiles->ItemCount(), 0);
    vcl::TDialogScript script;
    script.AnswerFiles({"C:\\scans\\missing.pdf"});
    files->RzToolButton5->Click();
    EXPECT_EQ(Scalar("select count(*) from dbo.xum_pabul_filesuser"), "0");
    script.AnswerFiles({path});
    files->RzToolButton5->Click();
    EXPECT_EQ(Scalar("select fn + '|' + rashir + '|' + OpisCaption + '|' + cast(ID_Doctor as varchar(10)) + '|' + "
                     "cast(datalength(Sfile) as varchar(10)) from dbo.xum_pabul_filesuser"),
              "scan|final.pdf|scan|101|10");
    ASSERT_EQ(files->lvFiles->ItemCount(), 1);
    EXPECT_EQ(files->lvFiles->Items(0)->Caption(), "scan");
    // a row the database refuses: undone, the list as it was
    Exec("create unique index UX_files_name on dbo.xum_pabul_filesuser (fn)");
    script.AnswerFiles({path});
    files->RzToolButton5->Click();
    EXPECT_EQ(Scalar("select count(*) from dbo.xum_pabul_filesuser"), "1");
    EXPECT_EQ(files->lvFiles->ItemCount(), 1);
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(UserEditorTest, CategoryLinksAreAddedInTheChooserThatStaysOpenAndNeedAUserCode) {
    Exec("insert into dbo.SPB_KATEGOR (idkateg, nkateg) values (1, N'Высшая категория'), (2, N'Первая категория')");
    // a new user has no code: the page is disabled
    List().EditRecord(1);
    auto* categories = Open<Tfr_edit_user_06>(pages::kCategories);
    ASSERT_NE(categories, nullptr);
    EXPECT_FALSE(categories->RzPanel1->Enabled());
    List().RzButton2->Click();
    // chosen again for a user with a code: enabled and loaded
    Edit("petrov");
    ASSERT_TRUE(Menu().OpenPageByKey(pages::kCategories));
    EXPECT_TRUE(categories->RzPanel1->Enabled());
    EXPECT_EQ(categories->List->UserCode, 102);
    vcl::TDialogScript script;
    int shown = 0;
    script.OnModal("TForm", [&](vcl::TCustomForm& form) {
        ++shown;
        EXPECT_EQ(form.Caption(), "Укажите категорию");
        Tmk_SprKategors* chooser = nullptr;
        for (int i = 0; i < form.ComponentCount(); ++i)
            if (auto* c = dynamic_cast<Tmk_SprKategors*>(form.Components(i))) chooser = c;
        ASSERT_NE(chooser, nullptr);
        ASSERT_EQ(chooser->clLoadData->RecordCount(), 2);
        for (int row : {1, 2, 2}) { // the same category twice: the database decides
            chooser->clLoadData->SetRecNo(row);
            int enter = vcl::VK_RETURN;
            chooser->DBGridEh1->OnKeyUp(chooser->DBGridEh1, enter, {});
        }
        form.SetModalResult(vcl::mrCancel);
    });
    categories->List->RzToolButton1->Click(); // "Новый"
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Scalar("select count(*) from dbo.SPB_USERKATEGOR where iddoctor = 102"), "3");
    EXPECT_EQ(categories->List->clLoadData->RecordCount(), 3);
    // removed after the question
    script.Answer("Вы действительно хотите удалить запись об категории?", vcl::mrNo);
    categories->List->EditRecord(3);
    script.Answer("Вы действительно хотите удалить запись об категории?", vcl::mrYes);
    categories->List->EditRecord(3);
    EXPECT_EQ(categories->List->clLoadData->RecordCount(), 2);
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(UserEditorTest, SpecialityLinksCarryTheClinic) {
    Edit("petrov");
    auto* specialities = Open<Tfr_edit_user_09>(pages::kSpecialities);
    ASSERT_NE(specialities, nullptr);
    vcl::TDialogScript script;
    script.OnModal("TForm", [&](vcl::TCustomForm& form) {
        EXPECT_EQ(form.Caption(), "Укажите специализацию");
        for (int i = 0; i < form.ComponentCount(); ++i)
            if (auto* c = dynamic_cast<Tmk_SprSpecials*>(form.Components(i))) {
                EXPECT_FALSE(c->RzToolbar1->Visible());
                int enter = vcl::VK_RETURN;
                c->DBGridEh1->OnKeyUp(c->DBGridEh1, enter, {});
            }
        form.SetModalResult(vcl::mrCancel);
    });
    specialities->List->RzToolButton1->Click();
    EXPECT_EQ(Scalar("select cast(idglobal_clinic as varchar(40)) from dbo.xumr_doctors_special where IDDoctor = 102"),
              std::string(kClinic).substr(1, 36));
    EXPECT_EQ(specialities->List->clLoadData->RecordCount(), 1);
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(UserEditorTest, SubscribersAreAddedFromTheChooserPanelThatStaysOpen) {
    Edit("admin");
    auto* page = Open<Tmk_panel_UserTelegram_Subscribers>(pages::kSubscribers);
    ASSERT_NE(page, nullptr);
    auto& list = *page->List;
    EXPECT_FALSE(list.RzToolButton2->Visible());
    list.EditRecord(1);
    ASSERT_TRUE(list.Chooser->Visible());
    EXPECT_EQ(list.Chooser->Caption(), "Укажите подписчиков");
    auto& candidates = *list.Chooser->List;
    ASSERT_EQ(candidates.clLoadData->RecordCount(), 1); // Петров (the deleted and other clinic's users are not)
    auto& grid = *candidates.DBGridEh1;
    grid.OnDblClick(&grid);
    EXPECT_TRUE(list.Chooser->Visible());
    grid.OnDblClick(&grid); // again: the database answers 409, nothing shown
    EXPECT_EQ(Scalar("select count(*) from dbo.mkrt_telegram_user_subscribers where self_idDoctor = 101"), "1");
    ASSERT_EQ(list.clLoadData->RecordCount(), 1);
    EXPECT_EQ(list.clLoadData->FieldByName("NameDoc").AsString(), "Петров П.П.");
    vcl::TDialogScript script;
    script.Answer("Удалить подписчика?", vcl::mrNo);
    list.EditRecord(3);
    EXPECT_EQ(list.clLoadData->RecordCount(), 1);
    script.Answer("Удалить подписчика?", vcl::mrYes);
    list.EditRecord(3);
    EXPECT_EQ(list.clLoadData->RecordCount(), 0);
    // a failing add (the executor's code 404): its error offered, the list refreshed all the same
    Exec("drop procedure dbo.prsys_admin_telegram_AddUserToSubscribers");
    Exec("insert into dbo.mkrt_telegram_user_subscribers (idsubscribers, idglobal_clinic, self_idDoctor, "
         "sub_idDoctor) values (newid(), '" + std::string(kClinic) + "', 101, 102)");
    script.Answer("Ошибка выполнения запроса. Показать текст ошибки?", vcl::mrNo);
    grid.OnDblClick(&grid);
    EXPECT_EQ(list.clLoadData->RecordCount(), 1);
    EXPECT_EQ(script.Problems(), "");
}

// The screens made under the real fonts.
class AccessFitTest : public steward::testing::AccessTest {
protected:
    textfit::RealFonts fonts;
};

TEST_F(AccessFitTest, TheUsersScreenItsEditorsPagesAndThePrivateRightsShowTheirCaptionsWhole) {
    auto* screen = new Tfr_listUsers(window.get());
    screen->Server = &connection;
    screen->GroupId = 1;
    screen->Start();
    window->Show();
    auto& list = screen->Users();
    list.EditRecord(2);
    auto& menu = list.Editor->MenuPages();
    for (vcl::TTreeNode* node = menu.MenuTree().Items().GetFirstNode(); node; node = node->GetNext()) {
        menu.MenuTree().SetSelected(node);
        menu.OpenPage();
        EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*window).cut), "") << node->Text();
    }
    vcl::TForm form(nullptr);
    auto* rights = new Tfr_nastrprav(&form);
    rights->Server = &connection;
    rights->UserCode = 101;
    rights->Load();
    form.Show();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(form).cut), "");
    vcl::TForm groupForm(nullptr);
    groupForm.SetBounds(0, 0, 900, 600);
    auto* groups = new Tmk_GroupsSee(&groupForm);
    groups->List->RemoteServer = &connection;
    groups->List->SQLWork->SetRemoteServer(&connection);
    groups->List->UserInfo->GroupId = "1";
    groups->List->ClinicId = kClinic;
    groups->List->EditRecord(1);
    groupForm.Show();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(groupForm).cut), "");
}

} // namespace
