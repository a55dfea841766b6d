// The rights check and menu builder in each module's build, against the real application server on
// the reference database: the user look-up, the rights row, the icons and both menus.
#include "common/rights/TCheckData.h"
#include "common/tests/ExecutorFixture.h"

#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using common::TCheckData;
using common::TCheckDataBuild;
using common::testing::ExecutorTest;

// The class name is data here: the seeded mkclasses row and the expected WindowClassName() both
// spell it out, so a rename has to change all of them.
class TfrmStockTest : public vcl::TForm {
public:
    using vcl::TForm::TForm;
};

// Turns raw bitmap bytes into a literal that can be joined into an insert statement.
std::string Hex(const std::string& bytes) {
    return common::TmySQL_Work::BinaryLiteral(bytes);
}

// A 16 x 16 icon of one colour whose pixel (0, 0) is the background.
std::string Icon(vcl::TColor fill, vcl::TColor corner) {
    vcl::TBitmap bmp(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) bmp.SetPixel(x, y, fill);
    // Set after the fill, which would otherwise overwrite it. Both seeded icons use a corner
    // colour that differs from the fill, so masking by the corner leaves the middle of the icon
    // opaque.
    bmp.SetPixel(0, 0, corner);
    return bmp.SaveToBytes();
}

const char* BuildName(TCheckDataBuild b) {
    switch (b) {
    case TCheckDataBuild::Storeroom: return "storeroom";
    case TCheckDataBuild::ClientCards: return "clientcards";
    case TCheckDataBuild::Steward: return "steward";
    case TCheckDataBuild::Frontdesk: return "frontdesk";
    case TCheckDataBuild::Analytics: return "analytics";
    case TCheckDataBuild::Phonedesk: return "phonedesk";
    case TCheckDataBuild::Treasury: return "treasury";
    }
    // Reached only by a value that matches none of the cases. With no default label, a compiler
    // can still warn when a new enumerator is not handled.
    return "?";
}

// The rights of the window TfrmStockTest: its left menu with a group of two items (the second one
// disabled) and an empty group, its top menu with two items of which the first has a sub-item. Users:
// 1 "o'neil" with the password "pa'ss" (granted), 2 "closed" (the window's row disabled), 3 "norow" (no
// row for the window).
class CheckDataTest : public ExecutorTest {
protected:
    vcl::TComponent application{nullptr};
    // Owned by application and created anew in SetUp, so the tests do not delete it.
    TfrmStockTest* window = nullptr;

    void SetUp() override {
        ExecutorTest::SetUp();
        // The doubled quotes are SQL escapes for o'neil and pa'ss. A login and password containing
        // a quote make the look-up fail if either is put into a statement unescaped.
        Exec("insert into dbo.mkuser (mklog, mkpas, IDDOCTOR) values (N'o''neil', N'pa''ss', 42), "
             "(N'closed', N'pw', 43), (N'norow', N'pw', 44)");
        const std::string c = std::string("'") + kClinic + "'";
        Exec("insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog) values "
             "(newid(), " + c + ", 1, 42, N'o''neil'), (newid(), " + c + ", 2, 43, N'closed'), "
             "(newid(), " + c + ", 3, 44, N'norow')");
        // the rights classes of this test alone (the reference database lists the windows of the modules)
        Exec("truncate table dbo.mkclasses");
        // Truncating restarts the identity counter, so the rows get the ids 1 to 10 noted beside
        // them, and idobject_p names a parent by that id. The pnomber values run against insertion
        // order among the items of a group and of the top menu: Приход has 2 and Расход 1. The
        // dumps therefore show which of the two orders a build follows.
        Exec("insert into dbo.mkclasses (idobject_p, nameobject, codobject, classname, idicon, pnomber) values "
             "(null, N'Склад', 0, 'TfrmStockTest', null, 0),"     // 1
             "(1, N'Левое меню', 0, 'TMenu', null, 0),"            // 2
             "(2, N'Документы', 0, 'TRzGroup', 1, 1),"             // 3
             "(3, N'Приход', 101, 'TRzGroupItem', 0, 2),"          // 4
             "(3, N'Расход', 102, 'TRzGroupItem', 1, 1),"          // 5
             "(2, N'Пустая', 0, 'TRzGroup', 0, 2),"                // 6
             "(1, N'Главное меню', 0, 'TMainMenu', null, 0),"      // 7
             "(7, N'Файл', 900, 'TMenuItem', 0, 2),"               // 8
             "(8, N'Выход', 901, 'TMenuItem', 1, 1),"              // 9
             "(7, N'Справка', 910, 'TMenuItem', 1, 1)");           // 10
        // Each triple is user, class row and enabled flag. User 1 has a row for all ten classes,
        // with only class 5 (Расход) switched off. User 3 has no triple at all, which is a
        // different refusal from user 2's disabled one.
        Exec("insert into dbo.mkuscl (id, idclass, isenable) values (1, 1, 1), (1, 2, 1), (1, 3, 1), (1, 4, 1), "
             "(1, 5, 0), (1, 6, 1), (1, 7, 1), (1, 8, 1), (1, 9, 1), (1, 10, 1), (2, 1, 0)");
        Exec("delete from dbo.AA_AA_ICONS");
        // The icon ids 7 and 9 differ on purpose from the 0 and 1 stored in mkclasses.idicon.
        // Those are positions in the loaded image list, so the menus show [0] and [1] whatever the
        // ids are.
        Exec("insert into dbo.AA_AA_ICONS (idicon, icon) values (7, " + Hex(Icon(vcl::clRed, vcl::clWhite)) +
             "), (9, " + Hex(Icon(vcl::clBlue, vcl::clLime)) + ")");
        window = new TfrmStockTest(&application);
        // Cleared last, so the logs a test reads do not include the seeding above.
        connection.proxy->calls.clear();
        connection.proxy->commandTexts.clear();
    }

    // Connection, login and password are all set before the caller asks Get_GO. The tests hold the
    // result in a unique_ptr although it has an owner; a VCL component destroyed early removes
    // itself from its owner, so it is not freed twice.
    TCheckData* Make(TCheckDataBuild build, const std::string& login, const std::string& password) {
        TCheckData* check = nullptr;
        if (build == TCheckDataBuild::ClientCards) {
            // the card build's owner is the application; the card window decides
            check = new TCheckData(&application, build);
            check->Window = window;
        } else {
            check = new TCheckData(window, build);
        }
        check->mk_GetRSS(&connection);
        check->Set_US_NAME(login);
        check->Set_US_PASS(password);
        return check;
    }
    int Made() const {
        // Adds up the three provider-creating calls. The tests only ask whether the sum is above
        // zero.
        return connection.proxy->CountOf("MakeProviderR") + connection.proxy->CountOf("MakeProvider") +
               connection.proxy->CountOf("MakePr");
    }
    // Covers every statement recorded since commandTexts was last cleared, so a caller has to
    // clear it before the step it wants to judge.
    bool RightsQueried() const {
        for (const auto& t : connection.proxy->commandTexts)
            if (t.find("V_AA_CLASSES") != std::string::npos) return true;
        return false;
    }

    // Writes the bar as one comparable string: caption, image index in brackets, "#" and the tag
    // for items, and a trailing "-" for anything disabled. A group without items still appears, as
    // in "Пустая[0]:;".
    static std::string Dump(const vcl::TGroupBar& bar) {
        std::string out;
        for (int g = 0; g < bar.GroupCount(); ++g) {
            const auto& group = bar.Groups(g);
            out += group.Caption() + "[" + std::to_string(group.ImageIndex()) + "]" + (group.Enabled() ? "" : "-") + ":";
            for (int i = 0; i < group.ItemCount(); ++i) {
                const auto& item = group.Items(i);
                out += " " + item.Caption() + "#" + std::to_string(item.Tag()) + "[" + std::to_string(item.ImageIndex()) +
                       "]" + (item.Enabled() ? "" : "-");
            }
            out += ";";
        }
        return out;
    }
    static std::string Dump(const vcl::TMenuItem& root) {
        std::string out;
        for (int i = 0; i < root.Count(); ++i) {
            const auto* item = root.Items(i);
            out += item->Caption() + "#" + std::to_string(item->Tag()) + "[" + std::to_string(item->ImageIndex()) + "]" +
                   (item->Enabled() ? "" : "-");
            // Submenus are written by recursion inside parentheses, as in
            // "Файл#900[0](Выход#901[1];);".
            if (item->Count()) out += "(" + Dump(*item) + ")";
            out += ";";
        }
        return out;
    }
};

TEST_F(CheckDataTest, EachBuildGrantsAndBuildsItsMenus) {
    struct Case {
        TCheckDataBuild build;
        int doctor;
        std::string bar, menu;
        bool makesProviders;
    };
    // Rows in id order. The "-" after Расход comes from its disabled rights row, so a disabled
    // item is still shown, only greyed.
    const std::string bar = "Документы[1]: Приход#101[0] Расход#102[1]-;Пустая[0]:;";
    // Файл and Справка carry the tag 0 here although their rows hold the codes 900 and 910; only
    // the sub-item Выход keeps its code, 901.
    const std::string menu = "Файл#0[0](Выход#901[1];);Справка#0[1];";
    // The builds differ in few ways. ClientCards and Frontdesk order the top menu by pnomber, so
    // Справка (1) precedes Файл (2), and ClientCards alone keeps the codes 910 and 900 as tags.
    // Phonedesk applies pnomber to the items of the left menu instead. ClientCards and Treasury
    // report no doctor, and only Storeroom and ClientCards create providers.
    const std::vector<Case> cases = {
        {TCheckDataBuild::Storeroom, 42, bar, menu, true},
        {TCheckDataBuild::ClientCards, 0, bar, "Справка#910[1];Файл#900[0](Выход#901[1];);", true},
        {TCheckDataBuild::Steward, 42, bar, menu, false},
        {TCheckDataBuild::Frontdesk, 42, bar, "Справка#0[1];Файл#0[0](Выход#901[1];);", false},
        {TCheckDataBuild::Analytics, 42, bar, menu, false},
        {TCheckDataBuild::Phonedesk, 42, "Документы[1]: Расход#102[1]- Приход#101[0];Пустая[0]:;", menu, false},
        {TCheckDataBuild::Treasury, 0, bar, menu, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(BuildName(c.build));
        // All builds share one connection, so the provider count has to start from zero in each
        // round.
        connection.proxy->calls.clear();
        vcl::TDialogScript dialogs;
        std::unique_ptr<TCheckData> check(Make(c.build, "o'neil", "pa'ss"));
        // Fatal on failure, because the icon and menu checks below rely on what a granted Get_GO
        // has loaded.
        ASSERT_TRUE(check->Get_GO());
        EXPECT_EQ(check->WindowClassName(), "TfrmStockTest");
        EXPECT_EQ(check->GroupId(), 1);
        EXPECT_EQ(check->WindowObjectId(), 1);
        EXPECT_EQ(check->Get_DOCTOR_ID(), c.doctor);
        EXPECT_EQ(Made() > 0, c.makesProviders);

        // two icons in the order the server returned them, each masked by its pixel (0, 0)
        ASSERT_EQ(check->IMAGE_LIST_MAIN->Count(), 2);
        vcl::TBitmap first, second;
        check->IMAGE_LIST_MAIN->GetBitmap(0, first);
        check->IMAGE_LIST_MAIN->GetBitmap(1, second);
        EXPECT_EQ(first.Pixel(8, 8), vcl::clRed);
        EXPECT_EQ(second.Pixel(8, 8), vcl::clBlue);
        // Pixel (0, 0) holds the mask colour, white in the first icon, while (8, 8) lies in the
        // red fill and has to stay visible.
        EXPECT_TRUE(check->IMAGE_LIST_MAIN->IsTransparentAt(0, 0, 0));
        EXPECT_FALSE(check->IMAGE_LIST_MAIN->IsTransparentAt(0, 8, 8));

        // Declared after check, so both menus are destroyed before the component whose image list
        // they point to.
        vcl::TRzGroupBar groupBar(window);
        vcl::TMainMenu mainMenu(window);
        check->CREATE_MENU_LEFT(groupBar);
        check->CREATE_MENU_TOP_(mainMenu);
        EXPECT_EQ(Dump(groupBar), c.bar);
        EXPECT_EQ(Dump(*mainMenu.Items()), c.menu);
        EXPECT_EQ(groupBar.Images(), check->IMAGE_LIST_MAIN);
        EXPECT_EQ(mainMenu.Images(), check->IMAGE_LIST_MAIN);
        // The items belong to the owner of the TCheckData, not to the menu: the application for
        // ClientCards and the window for the other builds.
        EXPECT_EQ(mainMenu.Items()->Items(0)->Owner(), c.build == TCheckDataBuild::ClientCards
                                                           ? static_cast<vcl::TComponent*>(&application)
                                                           : window);
        // no handlers: the window assigns its own
        EXPECT_FALSE(mainMenu.Items()->Items(0)->OnClick);
        // a rebuild replaces the menus completely
        check->CREATE_MENU_LEFT(groupBar);
        check->CREATE_MENU_TOP_(mainMenu);
        EXPECT_EQ(Dump(groupBar), c.bar);
        EXPECT_EQ(Dump(*mainMenu.Items()), c.menu);
        // No answer was scripted for this round, so a granted entry is expected to finish without
        // a dialog.
        EXPECT_EQ(dialogs.Problems(), "");
    }
}

TEST_F(CheckDataTest, RefusedUsersAndWindows) {
    struct Case {
        std::string login, password;
        bool asksRights; // the rights view is read only for a known user
    };
    const std::vector<Case> cases = {
        {"nobody", "pw", false},     // no user row
        {"o'neil", "wrong", false},  // wrong password
        {"closed", "pw", true},      // the window's row is disabled
        {"norow", "pw", true},       // no row for the window class
    };
    for (TCheckDataBuild build : {TCheckDataBuild::Storeroom, TCheckDataBuild::ClientCards, TCheckDataBuild::Steward,
                                  TCheckDataBuild::Frontdesk, TCheckDataBuild::Analytics, TCheckDataBuild::Phonedesk,
                                  TCheckDataBuild::Treasury})
        for (const auto& c : cases) {
            // the card build looks the user up by login alone
            if (build == TCheckDataBuild::ClientCards && c.password == "wrong") continue;
            SCOPED_TRACE(std::string(BuildName(build)) + " " + c.login);
            // Emptied for each case so that RightsQueried cannot find a statement from the
            // previous user.
            connection.proxy->commandTexts.clear();
            std::unique_ptr<TCheckData> check(Make(build, c.login, c.password));
            EXPECT_FALSE(check->Get_GO());
            EXPECT_EQ(RightsQueried(), c.asksRights);
            // A user who was not found must leave both ids at 0. For "closed" and "norow" the
            // look-up itself succeeds, so their ids are not checked here.
            if (!c.asksRights) {
                EXPECT_EQ(check->Get_ID_GROUP(), 0);
                EXPECT_EQ(check->Get_DOCTOR_ID(), 0);
            }
        }
    // the card build ignores the password
    std::unique_ptr<TCheckData> card(Make(TCheckDataBuild::ClientCards, "o'neil", "wrong"));
    EXPECT_TRUE(card->Get_GO());
    // a window that is not the owner decides only when it is stored in the component
    std::unique_ptr<TCheckData> owned(new TCheckData(&application, TCheckDataBuild::Steward));
    owned->mk_GetRSS(&connection);
    owned->Set_US_NAME("o'neil");
    owned->Set_US_PASS("pa'ss");
    // Login and password are right, but the class name compared is that of the owner, a plain
    // TComponent, and the seeded classes hold no such name.
    EXPECT_FALSE(owned->Get_GO());
    EXPECT_EQ(owned->WindowClassName(), "TComponent");
}

TEST_F(CheckDataTest, DisabledRootEmptiesTheBarAndLeavesTheTopMenu) {
    std::unique_ptr<TCheckData> check(Make(TCheckDataBuild::Storeroom, "o'neil", "pa'ss"));
    ASSERT_TRUE(check->Get_GO());
    vcl::TRzGroupBar groupBar(window);
    vcl::TMainMenu mainMenu(window);
    check->CREATE_MENU_LEFT(groupBar);
    ASSERT_EQ(groupBar.GroupCount(), 2);
    // Switches off class 2, the root of the left menu, for user 1, while the groups 3 and 6 below
    // it stay enabled. The bar goes from two groups to none without another Get_GO, so
    // CREATE_MENU_LEFT reads the rights afresh.
    Exec("update dbo.mkuscl set isenable=0 where id=1 and idclass=2");
    check->CREATE_MENU_LEFT(groupBar);
    EXPECT_EQ(groupBar.GroupCount(), 0);
    check->CREATE_MENU_TOP_(mainMenu);
    // The top menu hangs from class 7, which the update did not touch, so Файл and Справка are
    // both still there.
    EXPECT_EQ(mainMenu.Items()->Count(), 2);
    // the group components went with the rebuild: none is left on the window
    int groups = 0;
    // Walks the components the window owns, because a group taken off the bar but not destroyed
    // would still be listed there.
    for (int i = 0; i < window->ComponentCount(); ++i)
        if (dynamic_cast<vcl::TRzGroup*>(window->Components(i))) ++groups;
    EXPECT_EQ(groups, 0);
}

TEST_F(CheckDataTest, IconFailuresAsEachBuildHandlesThem) {
    Exec("insert into dbo.AA_AA_ICONS (idicon, icon) values (20, 0x00112233)"); // not a bitmap
    struct Case {
        TCheckDataBuild build;
        // Refused means a message and no entry, Skipped means entry with the readable icons only,
        // and Raised means the exception leaves Get_GO.
        enum { Refused, Skipped, Raised } outcome;
    };
    const std::vector<Case> cases = {
        {TCheckDataBuild::Storeroom, Case::Refused}, {TCheckDataBuild::ClientCards, Case::Skipped},
        {TCheckDataBuild::Steward, Case::Skipped},   {TCheckDataBuild::Frontdesk, Case::Skipped},
        {TCheckDataBuild::Analytics, Case::Raised},  {TCheckDataBuild::Phonedesk, Case::Raised},
        {TCheckDataBuild::Treasury, Case::Raised},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(BuildName(c.build));
        vcl::TDialogScript dialogs;
        std::unique_ptr<TCheckData> check(Make(c.build, "o'neil", "pa'ss"));
        switch (c.outcome) {
        case Case::Refused:
            // Scripted before the call, since the dialog opens while Get_GO is still running.
            dialogs.Answer(vcl::mrOk);
            EXPECT_FALSE(check->Get_GO());
            ASSERT_EQ(dialogs.Shown().size(), 1u);
            // An rfind limited to position 0 tests for a prefix, so the rest of the message may
            // vary.
            EXPECT_EQ(dialogs.Shown()[0].Request.Text.rfind("LOAD_IMAGE_LIST_DATA->", 0), 0u);
            break;
        case Case::Skipped:
            EXPECT_TRUE(check->Get_GO());
            // The table holds three rows; the two valid bitmaps remain and the unreadable one
            // takes no place in the list.
            EXPECT_EQ(check->IMAGE_LIST_MAIN->Count(), 2);
            EXPECT_TRUE(dialogs.Shown().empty());
            break;
        case Case::Raised:
            EXPECT_THROW(check->Get_GO(), rtl::Exception);
            break;
        }
    }
}

TEST_F(CheckDataTest, AnUnreadableIconTableIsShownByTheBuildsThatCatchIt) {
    auto& proxy = *connection.proxy;
    // Takes over the record-reading call on the proxy and fails only the statements that name the
    // icon table, found in the fifth argument. The size test keeps shorter argument lists from
    // being read past their end.
    proxy.local["as_getrecords"] = [&proxy](std::span<rtl::Variant> args) -> rtl::Variant {
        if (args.size() > 4 && args[4].AsString().find("AA_AA_ICONS") != std::string::npos)
            throw rtl::EOleException("Invalid object name 'AA_AA_ICONS'.", -2147467259);
        // Other statements go on to the real object, so the user and rights queries still work.
        // Calling inner directly also keeps the call from coming back into this handler.
        return proxy.inner->InvokeByName("AS_GetRecords", com::InvokeKind::Method, args);
    };
    {
        vcl::TDialogScript dialogs;
        dialogs.Answer(vcl::mrOk);
        std::unique_ptr<TCheckData> check(Make(TCheckDataBuild::Frontdesk, "o'neil", "pa'ss"));
        EXPECT_TRUE(check->Get_GO()); // the entry goes on without icons
        ASSERT_EQ(dialogs.Shown().size(), 1u);
        EXPECT_EQ(dialogs.Shown()[0].Request.Text, "Ошибка открытия таблицы иконок AA_AA_ICONS ");
    }
    {
        // the card build offers the collected error and goes on
        vcl::TDialogScript dialogs;
        // Matched to the question by its text and answered with No, so the entry continues without
        // the error text being asked for.
        dialogs.Answer("Показать текст ошибки?", vcl::mrNo);
        std::unique_ptr<TCheckData> check(Make(TCheckDataBuild::ClientCards, "o'neil", "pa'ss"));
        EXPECT_TRUE(check->Get_GO());
        EXPECT_EQ(dialogs.Problems(), "");
    }
}

} // namespace
