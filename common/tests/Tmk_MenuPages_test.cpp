// The page menu engine against the application server in-process: the tree of the user editor's menu
// items, one tab and one frame per item however often it is chosen (a later choice refreshes it), an item
// without a work frame as an empty tab, the collection's find by key, and the reference books opened
// through the refbooks stand-in with the logged-in user's group (0 until the host gives one).
#include "ExecutorFixture.h"

#include "common/admin/Tmk_MenuPages.h"
#include "common/frames/TvxDataTreeView.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/TLibrary.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using common::Tmk_MenuPages;
using common::Tmk_Page;

constexpr const char* kMainData = "{E334D060-1E4E-48BA-AE9D-AC97AEDA1D1E}";
constexpr const char* kFiles = "{1441A65B-4A86-4268-A558-EFD9976D5EF1}";
constexpr const char* kPowerOfAttorney = "{4486C4F9-76DD-4EE2-AA43-7E86F7A199C5}";

class MenuPagesTest : public common::testing::ExecutorTest {
protected:
    std::unique_ptr<vcl::TForm> window;
    common::T_mkrtu_FormPageMenu* panel = nullptr;
    Tmk_MenuPages* menu = nullptr;
    data::TClientDataSet record{"clTestRecord"};
    std::vector<std::string> made, refreshed;

    void SetUp() override {
        ExecutorTest::SetUp();
        window = std::make_unique<vcl::TForm>(nullptr);
        window->SetBounds(0, 0, 900, 600);
        panel = new common::T_mkrtu_FormPageMenu(window.get());
        panel->SetParent(window.get());
        panel->SetAlign(vcl::alClient);
        menu = &panel->MenuPages();
        // two items with work frames: a panel that shows the record's name
        for (const char* key : {kMainData, kFiles}) {
            menu->SetPageKind(key, {[this, key](Tmk_MenuPages& m, Tmk_Page&) -> vcl::TControl* {
                                        made.push_back(key);
                                        EXPECT_EQ(m.Record(), &record);
                                        return new vcl::TPanel(&m);
                                    },
                                    [this, key](Tmk_MenuPages&, Tmk_Page& page) {
                                        refreshed.push_back(key);
                                        EXPECT_NE(page.PageFrame, nullptr);
                                    }});
        }
        work->OpenQuery("select top 1 * from dbo.repl_mkuser", "clTestRecord", record);
        menu->Source().SetDataSet(&record);
        menu->Worker().SetRemoteServer(&connection);
        menu->Start();
    }
    void TearDown() override {
        window.reset();
        ExecutorTest::TearDown();
    }
    int Tabs() const { return menu->RzPageControl1->PageCount(); }
};

TEST_F(MenuPagesTest, EachItemGetsOneTabAndOneFrameAndIsRefreshedWhenChosenAgain) {
    auto& tree = menu->MenuTree();
    ASSERT_EQ(tree.Items().Count(), 10); // the editor's ten items, all at the top level
    EXPECT_EQ(tree.Items().GetFirstNode()->Text(), "Основное");
    EXPECT_EQ(Tabs(), 0);

    ASSERT_TRUE(menu->OpenPageByKey(kMainData));
    ASSERT_TRUE(menu->OpenPageByKey(kFiles));
    ASSERT_TRUE(menu->OpenPageByKey(kMainData));
    ASSERT_TRUE(menu->OpenPageByKey(kMainData));
    EXPECT_EQ(made, (std::vector<std::string>{kMainData, kFiles}));
    EXPECT_EQ(refreshed, (std::vector<std::string>{kMainData, kMainData}));
    EXPECT_EQ(Tabs(), 2);
    EXPECT_EQ(menu->Pages().Count(), 2);
    Tmk_Page* page = menu->Pages().FindById(kMainData);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(menu->RzPageControl1->ActivePage(), page->TabSheet);
    EXPECT_EQ(page->TabSheet->Caption(), "Основное");
    EXPECT_EQ(page->Caption, "Основное");
    ASSERT_NE(page->PageFrame, nullptr);
    EXPECT_EQ(page->PageFrame->Parent(), page->TabSheet);
    EXPECT_EQ(page->PageFrame->Align(), vcl::alClient);

    // a new start (the next edited user) keeps the tabs and pages
    menu->Start();
    ASSERT_TRUE(menu->OpenPageByKey(kFiles));
    EXPECT_EQ(Tabs(), 2);
    EXPECT_EQ(made.size(), 2u);
    EXPECT_EQ(refreshed.back(), kFiles);
}

TEST_F(MenuPagesTest, AnItemWithoutAWorkFrameOpensAnEmptyTab) {
    ASSERT_TRUE(menu->OpenPageByKey(kPowerOfAttorney));
    Tmk_Page* page = menu->Pages().FindById(kPowerOfAttorney);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageFrame, nullptr);
    EXPECT_EQ(page->TabSheet->ControlCount(), 0);
    EXPECT_EQ(page->TabSheet->Caption(), "Доверенность");
    ASSERT_TRUE(menu->OpenPageByKey(kPowerOfAttorney)); // chosen again: still one empty tab
    EXPECT_EQ(Tabs(), 1);
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(refreshed.empty());
    EXPECT_FALSE(menu->OpenPageByKey("{00000000-0000-0000-0000-000000000000}"));
}

TEST(MenuPagesCollection, AnEmptyKeyFindsNothingAndTheLastEqualKeyWins) {
    common::Tmk_Pages pages;
    std::vector<std::string> changes;
    pages.OnItemChange = [&](Tmk_Page& p) { changes.push_back(p.PageId); };
    pages.Add().PageId = "A";
    Tmk_Page& second = pages.Add();
    second.PageId = "A";
    pages.Add(); // an empty key
    EXPECT_EQ(pages.FindById(""), nullptr);
    EXPECT_EQ(pages.FindById("A"), &second);
    EXPECT_EQ(pages.FindById("B"), nullptr);
    EXPECT_EQ(&pages.Item(1), &second);
    EXPECT_EQ(pages.Count(), 3);
    pages.Changed(second);
    EXPECT_EQ(changes, (std::vector<std::string>{"", "", "", "A"}));
}

TEST_F(MenuPagesTest, TheReferenceBooksGetTheGroupOfTheLoggedInUser) {
    auto lib = os::TLibrary::Load("refbooks");
    auto clear = lib->Function<void (*)()>("RefbooksClear");
    auto calls = lib->Function<const char* (*)()>("RefbooksCalls");
    clear();
    vcl::TDialogScript script;
    std::vector<std::string> captions;
    script.OnModal("frmRefBook", [&](vcl::TCustomForm& form) {
        captions.push_back(form.Caption());
        form.SetModalResult(vcl::mrCancel);
    });
    menu->OpenSpecialitiesBook(); // a new user's editor: no group handed over yet
    menu->GroupId = 3;
    menu->OpenCategoriesBook();
    EXPECT_EQ(std::string(calls()), "LoadSpravN|xumr_sp_special|0|0|1\nLoadSpravN|SPB_KATEGOR|0|3|1\n");
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
