// The users screen over the real server in-process: the list batches of the clinic with and without the
// users marked deleted (the position kept), the rights of new, edit and delete refused and granted, a new
// user's key and clinic before anything is typed and its save, the group that is not a number, the delete
// question, the cell drawing of the name column and the marks on the canvas's display list, the row
// colours, the clinic chosen in the chooser, and the two Telegram messages on the recording Bot API peer.
#include "AccessFixture.h"

#include "modules/steward/access/UserData.h"

#include "common/admin/Tmk_MenuPages.h"
#include "common/foundation/TUserInfo.h"
#include "common/foundation/TelegramBot.h"
#include "common/frames/TvxDataTreeView.h"

#include "os/Clock.h"
#include "rtl/DateTime.h"
#include "vcl/DBGridEh.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using steward::Tfr_listUsers;
using steward::Tmk_UsersList;
using steward::testing::kBotToken;

class UsersListTest : public steward::testing::AccessTest {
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
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        auto& ds = *List().clLoadData;
        for (ds.First(); !ds.Eof(); ds.Next()) names.push_back(ds.FieldByName("NameDoc").AsString());
        return names;
    }
    void Select(const std::string& login) {
        auto& ds = *List().clLoadData;
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName("mklog").AsString() == login) return;
        FAIL() << login;
    }
};

TEST_F(UsersListTest, TheClinicsUsersWithAndWithoutTheDeletedOnesKeepingThePosition) {
    EXPECT_EQ(List().LoadSQL.Text(), "declare @idglobal_Clinic uniqueidentifier;\r\ndeclare @isSeeAll bit;\r\n"
                                     "set @idglobal_Clinic='" + std::string(kClinic) + "';\r\nset @isSeeAll=0;\r\n"
                                     "exec dbo.prsys_admin_listUsersOfClinic @idglobal_Clinic, @isSeeAll;\r\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Админ А.А.", "Петров П.П."}));
    List().clLoadData->SetRecNo(2);
    ASSERT_EQ(List().GridMenu->Items()->Count(), 4);
    EXPECT_EQ(List().GridMenu->Items()->Items(2)->Caption(), "-");
    List().miShowAll->Click();
    EXPECT_TRUE(List().miShowAll->Checked());
    EXPECT_NE(List().LoadSQL.Text().find("set @isSeeAll=1;"), std::string::npos);
    EXPECT_EQ(List().clLoadData->RecNo(), 2);
    EXPECT_EQ(List().clLoadData->RecordCount(), 3);
    EXPECT_EQ(List().rzStatPanelCountRecords->Text(), "3 записей");
    // the columns: the first four keep their widths
    auto& grid = *List().DBGridEh1;
    ASSERT_EQ(grid.ColumnCount(), 16);
    EXPECT_FALSE(grid.Columns(3).AutoFitColWidth());
    EXPECT_TRUE(grid.Columns(4).AutoFitColWidth());
    EXPECT_EQ(grid.Columns(3).TitleCaption(), "Пользователь|ID");
    EXPECT_EQ(grid.Columns(15).FieldName(), "WaitMoneyClock");
}

TEST_F(UsersListTest, AnotherClinicChosenInTheChooserListsItsUsers) {
    auto& tree = *screen->Clinics->Tree;
    ASSERT_EQ(tree.Items().Count(), 2); // clinics only
    for (vcl::TTreeNode* n = tree.Items().GetFirstNode(); n; n = n->GetNextSibling()) EXPECT_FALSE(n->HasChildren());
    screen->Users().btnClinic->Click();
    EXPECT_TRUE(screen->rzPanelClinics->Visible());
    for (vcl::TTreeNode* n = tree.Items().GetFirstNode(); n; n = n->GetNextSibling())
        if (n->Text().find("Лесной") != std::string::npos) tree.SetSelected(n);
    tree.OnClick(&tree);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Лесной Л.Л."}));
    EXPECT_EQ(screen->ListWindow->FormCaption(), "Клиника на Лесной");
    EXPECT_FALSE(screen->rzPanelClinics->Visible());
}

TEST_F(UsersListTest, RefusedRightsWarnAndGrantedOnesOpenTheEditor) {
    vcl::TDialogScript script;
    List().SetGroupId("2");
    for (int mode : {1, 2, 3}) {
        script.Answer("У вас недостаточно прав!", vcl::mrOk);
        List().EditRecord(mode);
        EXPECT_FALSE(List().rzEditPanel->Visible()) << mode;
    }
    EXPECT_EQ(Scalar("select count(*) from dbo.repl_mkuser where isDell = 1"), "1");
    List().SetGroupId("1");
    Select("petrov");
    List().EditRecord(2);
    EXPECT_TRUE(List().rzEditPanel->Visible());
    EXPECT_EQ(List().clEditData->FieldByName("mklog").AsString(), "petrov");
    EXPECT_EQ(List().Editor->MenuPages().GroupId, 1);
    EXPECT_EQ(List().Editor->MenuPages().Record(), List().clEditData);
    EXPECT_EQ(List().Editor->MenuPages().MenuTree().Items().Count(), 10);
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(UsersListTest, ANewUserHasItsKeyAndClinicBeforeTypingAndIsSaved) {
    List().EditRecord(1);
    auto& row = *List().clEditData;
    ASSERT_EQ(row.State(), data::TDataSetState::dsInsert);
    const std::string key = row.FieldByName("id_mklog_clinic").AsString();
    EXPECT_EQ(key.size(), 38u);
    EXPECT_EQ(row.FieldByName("idglobal_clinic").AsString(), kClinic);
    EXPECT_EQ(List().Editor->MenuPages().GroupId, 0) << "a new user's editor gets no group";
    row.FieldByName("NameDoc").SetAsString("Новикова Н.Н.");
    row.FieldByName("mklog").SetAsString("novik");
    row.FieldByName("mkpas").SetAsString("x'1");
    List().RzButton1->Click(); // "Сохранить"
    EXPECT_FALSE(List().rzEditPanel->Visible());
    EXPECT_EQ(Scalar("select NameDoc + '|' + mkpas + '|' + cast(IDDoctor as varchar(10)) from dbo.repl_mkuser "
                     "where id_mklog_clinic = '" + key + "'"),
              "Новикова Н.Н.|x'1|105");
    EXPECT_EQ(Names().size(), 3u);
    // the password is kept as typed in the database and written to no log of the data root
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name.find(".db") != std::string::npos) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.find("x'1"), std::string::npos) << entry.path();
        EXPECT_EQ(text.find("x''1"), std::string::npos) << entry.path();
    }
}

TEST_F(UsersListTest, AGroupThatIsNoNumberIsReportedAndTheEditorStillOpens) {
    vcl::TDialogScript script;
    script.Answer("Ошибка при передачи кода группы: 'адм' is not a valid integer value", vcl::mrOk);
    connection.proxy->local["checkbutgroup"] = [](std::span<rtl::Variant> args) {
        args[3] = true; // granted, whatever the group
        return rtl::Variant(0);
    };
    List().SetGroupId("адм");
    Select("admin");
    List().EditRecord(2);
    EXPECT_TRUE(List().rzEditPanel->Visible());
    EXPECT_EQ(List().clEditData->FieldByName("mklog").AsString(), "admin");
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(UsersListTest, DeletingAsksFirst) {
    vcl::TDialogScript script;
    Select("petrov");
    script.Answer("Вы действительно хотите удалить пользователя?", vcl::mrNo);
    List().EditRecord(3);
    EXPECT_EQ(Names().size(), 2u);
    Select("petrov");
    script.Answer("Вы действительно хотите удалить пользователя?", vcl::mrYes);
    List().EditRecord(3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Админ А.А."}));
    EXPECT_EQ(Scalar("select isDell from dbo.repl_mkuser where mklog = 'petrov'"), "True");
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(UsersListTest, TheNameCellDrawsItsIconsAfterTheNameAndTheMarkColumnsTheirs) {
    auto& grid = *List().DBGridEh1;
    auto& canvas = grid.Canvas();
    auto* images = screen->ImageList1;
    Select("admin"); // e-mail and phone valid, bound to the bot
    const vcl::TRect cell{100, 40, 400, 58};
    canvas.ClearOps();
    grid.OnDrawColumnCell(&grid, cell, 4, grid.FindColumn("NameDoc"), 0);
    std::vector<std::pair<int, int>> pictures; // x and the picture's colour at (2, 2)
    std::string text;
    for (const auto& op : canvas.Ops()) {
        if (op.Image) pictures.emplace_back(op.Rect.Left, static_cast<int>(op.Image->Pixel(2, 2)));
        if (!op.Text.empty()) text = op.Text;
    }
    EXPECT_EQ(text, "Админ А.А.");
    const int space = canvas.TextWidth(" ");
    const int first = cell.Left + canvas.TextWidth("Админ А.А.") + space + 2;
    auto colour = [&](int index) {
        vcl::TBitmap b;
        images->GetBitmap(index, b);
        return static_cast<int>(b.Pixel(2, 2));
    };
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[0], std::make_pair(first, colour(18)));                 // e-mail
    EXPECT_EQ(pictures[1], std::make_pair(first + space + 19, colour(19)));    // phone
    EXPECT_EQ(pictures[2], std::make_pair(first + 2 * (space + 19), colour(21))); // Telegram
    EXPECT_EQ(List().NameMinWidth, first + 3 * (space + 19) - cell.Left + 2);

    Select("petrov"); // mobile, call-centre, an assistant
    canvas.ClearOps();
    grid.OnDrawColumnCell(&grid, vcl::TRect{0, 40, 18, 58}, 2, grid.FindColumn("SGS"), 0);
    ASSERT_NE(canvas.Ops().back().Image, nullptr);
    EXPECT_EQ(static_cast<int>(canvas.Ops().back().Image->Pixel(2, 2)), colour(14));
    canvas.ClearOps();
    grid.OnDrawColumnCell(&grid, vcl::TRect{18, 40, 36, 58}, 1, grid.FindColumn("GGG"), 0);
    vcl::TBitmap assistant;
    screen->ImageList2->GetBitmap(1, assistant);
    ASSERT_NE(canvas.Ops().back().Image, nullptr);
    EXPECT_EQ(canvas.Ops().back().Image->Pixel(2, 2), assistant.Pixel(2, 2));
    canvas.ClearOps();
    grid.OnDrawColumnCell(&grid, vcl::TRect{36, 40, 54, 58}, 0, grid.FindColumn("DGD"), 0);
    for (const auto& op : canvas.Ops()) EXPECT_EQ(op.Image, nullptr) << "not deleted: no mark";
}

TEST_F(UsersListTest, RowsAlternateAndTheSelectedRowIsBlue) {
    struct Case {
        int recNo;
        unsigned state;
        int colour;
    } cases[] = {{1, 0, 16777215}, {2, 0, 15329769}, {1, vcl::gdSelected, 16764831}, {2, vcl::gdSelected, 16756059},
                 {1, vcl::gdSelected | vcl::gdFocused, 16777215}};
    vcl::TFont font;
    for (const auto& c : cases) {
        List().clLoadData->SetRecNo(c.recNo);
        vcl::TColor background = vcl::clBlack;
        List().GridGetCellParams(nullptr, nullptr, font, background, c.state);
        EXPECT_EQ(static_cast<int>(background), c.colour) << c.recNo << " " << c.state;
    }
}

TEST_F(UsersListTest, TheMessagesGoToTheUsersChatSignedAndTheRecordsAreTomorrows) {
    os::FakeClock clock{os::FakeClock::LocalTime(2026, 12, 17, 10, 0)};
    os::Clock* previous = os::InstallClock(&clock);
    Exec("insert into dbo.repl_mkrtu_record_to_priem (idrrr, idglobal_clinic, iddoctor, dtbeg, client_fio) values "
         "(newid(), '" + std::string(kClinic) + "', 101, '20261218 09:30', N'Сидоров'), "
         "(newid(), '" + std::string(kClinic) + "', 101, '20261217 11:00', N'Сегодняшний')");
    vcl::TDialogScript script;
    // a user without a chat
    Select("petrov");
    script.Answer("Необходимо привязать пользователя к вашему TelegramBot!", vcl::mrOk);
    List().SendTomorrowRecords();
    EXPECT_EQ(api.RequestCount(), 0u);

    Select("admin");
    List().SendTomorrowRecords();
    ASSERT_EQ(api.RequestCount(), 2u); // getMe, then the message
    const std::string sent = api.Requests()[1].Target;
    const std::string expected = "<b>Записи на прием 18.12.2026</b>\r\n09:30 Сидоров\r\n<b>\r\nС уважением, Админ А.А..</b>";
    EXPECT_EQ(sent, std::string("/bot") + kBotToken + "/sendMessage?chat_id=5550001&text=" +
                        common::TmknewTelega::UrlEncode(expected) + "&parse_mode=html");
    EXPECT_FALSE(List().TelegramPanel->Visible());

    // the typed message: the panel shown for the chat with the other signature, sent by its OK
    List().SendTelegramMessage();
    auto& panel = *List().TelegramPanel;
    EXPECT_TRUE(panel.Visible());
    EXPECT_EQ(panel.Caption(), "Сообщение пользователю в Telegram");
    EXPECT_EQ(panel.ChatId, "5550001");
    panel.SetMessageText("Зайдите в регистратуру");
    panel.OkClick(&panel);
    ASSERT_EQ(api.RequestCount(), 4u);
    EXPECT_EQ(api.Requests()[3].Target,
              std::string("/bot") + kBotToken + "/sendMessage?chat_id=5550001&text=" +
                  common::TmknewTelega::UrlEncode("Зайдите в регистратуру<b>\r С уважением, Админ А.А..</b>") +
                  "&parse_mode=html");
    EXPECT_EQ(script.Problems(), "");
    os::InstallClock(previous);
}

} // namespace
