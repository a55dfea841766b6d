// The reception's editor of a material's units and prices over the materials catalogue in its reception
// build, against the real server in-process on the reference database: the combinations follow the
// catalogue's current material, the unit comes from the units of a group, each post and each deletion by
// the Delete key reaches the database at once (a refused one undone without a word), "Удалить" leaves
// its deletion to the catalogue's apply after Esc, which then asks for the price recalculation of the
// current link, and the price history of a combination.
#include "modules/frontdesk/money/Tfrm_EditEdMatPrice.h"

#include "common/catalog/Tfr_MaterialsVariant.h"
#include "common/rights/Tfr_histmatprice.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using common::Tfr_MaterialsVariant;
using frontdesk::Tfrm_EditEdMatPrice;

// Drives the units and prices editor the way a user does, through button clicks, key handlers and
// grid events, and checks results in the editor's dataset, in the database by a separate query, or
// in both. The fixture seeds two materials with three combinations, puts a catalogue on a host
// form and replaces the recalculation call with a recorder. A test moves the catalogue to a
// material, then either builds an editor over it with Editor() or lets the catalogue open one and
// plays the user inside its ShowDialog hook. Seeded rows carry fixed keys, so the tests name them
// by number.
constexpr int kDelete = 46, kEscape = 27;

class UnitsAndPricesTest : public common::testing::ExecutorTest {
protected:
    // Owns the catalogue below, which is created with this form as its owner; the raw pointer must
    // not be deleted or used after host is reset.
    std::unique_ptr<vcl::TForm> host;
    Tfr_MaterialsVariant* catalogue = nullptr;
    // Filled by the recorder installed in SetUp. It grows over a whole test, so a test with
    // several rounds clears it between them.
    std::vector<int> recalculated; // the links RecalcPriceServicePrMat was asked for

    void SetUp() override {
        ExecutorTest::SetUp();
        // The clinic's id already in SQL quotes, ready to be spliced into the statements below.
        const std::string c = std::string("'") + kClinic + "'";
        // a group of units with two units, and a unit outside any group
        Exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM, ID_PARENTE) values (9700, N'Штучные', NULL), "
             "(9701, N'шт', 9700), (9702, N'уп', 9700), (9703, N'без группы', NULL)");
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, CodeMaterial, Kind, idglobal_clinic, "
             "gl_id_svc_materials) values (9905, N'Бинт', N'B-1', 1, " + c + ", NEWID()), "
             "(9906, N'Вата', N'V-1', 1, " + c + ", NEWID())");
        // 9951 and 9952 belong to "Бинт", 9953 to "Вата". The adding test looks for its new row
        // under 9954, one past the highest key here, so that number must stay free.
        Exec("insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, ID_EDISM, PRICE_MATERIALS, "
             "SSEE, idglobal_Clinic) values (9951, 9905, 9701, 10, 1, " + c + "), (9952, 9905, 9702, 90, 1, " + c +
             "), (9953, 9906, 9702, 20, 1, " + c + ")");
        // Takes the place of the server's procedure: it keeps the first argument, the link, and
        // returns an empty value, so a test can tell which link was asked for and how often.
        connection.proxy->local["recalcpriceserviceprmat"] = [this](std::span<rtl::Variant> args) {
            recalculated.push_back(args[0].AsInteger());
            return rtl::Variant();
        };
        host = std::make_unique<vcl::TForm>(nullptr);
        host->SetBounds(0, 0, 900, 500);
        catalogue = new Tfr_MaterialsVariant(host.get(), common::TMaterialsVariantBuild::Frontdesk);
        // The catalogue comes from the common code and gets its editor through this factory, which
        // has to be in place before the units button is clicked.
        catalogue->MakeUnitsEditor = frontdesk::MakeUnitsEditor;
        catalogue->SetServer(&connection);
        catalogue->LoadMaterials();
        // Forgets the statements of the first load, so the log holds only what the test itself
        // causes.
        connection.proxy->commandTexts.clear();
    }
    void TearDown() override {
        // The catalogue holds a pointer to the connection, so it goes before the base fixture is
        // taken down.
        host.reset();
        ExecutorTest::TearDown();
    }
    // A failed assertion here leaves only this helper; the test is marked failed but runs on with
    // the catalogue on whatever row it had.
    void OnMaterial(const std::string& name) { ASSERT_TRUE(catalogue->List().Locate("NameMaterial", name)) << name; }
    // The editor as the catalogue makes it, over the catalogue's current material.
    std::unique_ptr<Tfrm_EditEdMatPrice> Editor() {
        common::TUnitsEditor made = frontdesk::MakeUnitsEditor(*catalogue);
        // Ownership passes from the factory's record to the typed pointer. The cast is unchecked
        // and relies on the factory making exactly this class.
        std::unique_ptr<Tfrm_EditEdMatPrice> editor(static_cast<Tfrm_EditEdMatPrice*>(made.Window.release()));
        EXPECT_EQ(made.Combinations, editor->clEditEdism);
        return editor;
    }
    // The combinations the editor shows: unit and price.
    static std::vector<std::string> Shown(Tfrm_EditEdMatPrice& editor) {
        // The walk moves the editor's cursor to the last row, so a test that goes on to change a
        // particular row must locate it again.
        std::vector<std::string> v;
        auto& ds = *editor.clEditEdism;
        for (ds.First(); !ds.Eof(); ds.Next())
            v.push_back(ds.FieldByName("NameEdism").AsString() + " " + ds.FieldByName("PRICE_MATERIALS").AsString());
        return v;
    }
    std::string Value(const std::string& select) {
        data::TClientDataSet ds;
        work->OpenQuery(select, "clTestValue", ds);
        return ds.Active() && !ds.IsEmpty() ? ds.Fields()[0].AsString() : "<none>";
    }
    static void Key(Tfrm_EditEdMatPrice& editor, int key) {
        int k = key;
        // Calls the grid's handler directly with an empty shift state, so the editor need not be
        // shown or focused.
        editor.DBGridEh1->OnKeyUp(editor.DBGridEh1, k, {});
    }
};

TEST_F(UnitsAndPricesTest, TheCombinationsFollowTheCataloguesMaterialAndTheUnitComesFromAGroup) {
    OnMaterial("Бинт");
    auto editor = Editor();
    EXPECT_EQ(editor->Caption(), "Установка Ед.измерения -> Цена");
    EXPECT_EQ(editor->Position(), vcl::poMainFormCenter);
    EXPECT_EQ(Shown(*editor), (std::vector<std::string>{"шт 10", "уп 90"}));
    EXPECT_EQ(editor->lbMaterial->Caption(), "Бинт");
    // A reference to the live log, which keeps growing; that is why the number of reads is copied
    // out below before the catalogue moves.
    const auto& texts = connection.proxy->commandTexts;
    // The text is compared exactly, with its two blanks after FROM and the one at the end. It has
    // no condition: the combinations of all materials are read in one go.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "SELECT * FROM  SVC_MATERIAL_COMB "), texts.end());
    // the catalogue moves: the grid follows without reading again
    const std::size_t reads = texts.size();
    OnMaterial("Вата");
    EXPECT_EQ(Shown(*editor), std::vector<std::string>{"уп 20"});
    EXPECT_EQ(editor->lbMaterial->Caption(), "Вата");
    // An unchanged count proves that the rows of the other material came from those already
    // loaded.
    EXPECT_EQ(texts.size(), reads);

    // the unit cell's button offers the units of a group, by name
    bool handled = false;
    editor->DBGridEh1->OnEditButtonClick(editor->DBGridEh1, editor->DBGridEh1->FindColumn("NameEdism"), handled);
    EXPECT_TRUE(handled);
    std::vector<std::string> offered;
    for (int i = 0; i < editor->pmUnits->Items()->Count(); ++i) offered.push_back(editor->pmUnits->Items()->Items(i)->Caption());
    // Sorted by name, "уп" comes before "шт", although their keys run the other way. The group
    // "Штучные" and the unit without a group are not offered.
    EXPECT_EQ(offered, (std::vector<std::string>{"уп", "шт"}));
    // Both refused names exist in the table but have no parent: 9703 stands outside any group and
    // 9700 is the group itself. A refusal must not even start an edit, hence the check that the
    // dataset is still browsing.
    EXPECT_FALSE(editor->ChooseUnit("без группы"));
    EXPECT_FALSE(editor->ChooseUnit("Штучные"));
    EXPECT_EQ(editor->clEditEdism->State(), data::TDataSetState::dsBrowse);
    // Index 1 is the second name in the sorted menu. The click puts 9701 into the row in memory;
    // the row still has to be posted.
    editor->pmUnits->Items()->Items(1)->Click(); // "шт"
    EXPECT_EQ(editor->clEditEdism->FieldByName("ID_EDISM").AsInteger(), 9701);
    editor->RzToolButton5->Click(); // saved at once
    EXPECT_EQ(Value("select ID_EDISM from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIAL_COMB=9953"), "9701");
    // Zero pending changes means the post was also applied, with nothing left for the catalogue to
    // write later.
    EXPECT_EQ(editor->clEditEdism->ChangeCount(), 0);
    EXPECT_EQ(Shown(*editor), std::vector<std::string>{"шт 20"});
}

TEST_F(UnitsAndPricesTest, AnAddedCombinationIsWrittenAtOnceAndListedUnderItsMaterialOnly) {
    OnMaterial("Вата");
    auto editor = Editor();
    editor->RzToolButton1->Click(); // "Добавить"
    ASSERT_EQ(editor->clEditEdism->State(), data::TDataSetState::dsInsert);
    // The unit is chosen while the row is still being inserted, so ChooseUnit has to work on the
    // new row and not only on an existing one.
    ASSERT_TRUE(editor->ChooseUnit("шт"));
    editor->clEditEdism->FieldByName("PRICE_MATERIALS").SetAsString("15.5");
    editor->clEditEdism->FieldByName("ARTICUL").SetAsString("A-1");
    editor->RzToolButton5->Click(); // the save button
    EXPECT_EQ(editor->clEditEdism->State(), data::TDataSetState::dsBrowse);
    EXPECT_EQ(editor->clEditEdism->ChangeCount(), 0);
    // The test never sets the material; 9906 has to come from the catalogue's current row, "Вата".
    EXPECT_EQ(Value("select ID_SVC_MATERIALS from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIAL_COMB=9954"), "9906");
    EXPECT_EQ(Value("select ID_EDISM from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIAL_COMB=9954"), "9701");
    EXPECT_EQ(Value("select PRICE_MATERIALS from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIAL_COMB=9954"), "15.5");
    EXPECT_EQ(Value("select ARTICUL from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIAL_COMB=9954"), "A-1");
    // The row's global id and its clinic are not typed either, so they must be filled in on the
    // way to the database.
    EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIAL_COMB=9954 and "
                    "gl_id_svc_materials_comb is not null and idglobal_Clinic='" + std::string(kClinic) + "'"),
              "1");
    EXPECT_EQ(Shown(*editor), (std::vector<std::string>{"уп 20", "шт 15.5"}));
    OnMaterial("Бинт");
    EXPECT_EQ(Shown(*editor), (std::vector<std::string>{"шт 10", "уп 90"}));

    // an edit through the tool bar, written when it is posted
    ASSERT_TRUE(editor->clEditEdism->Locate("ID_SVC_MATERIAL_COMB", rtl::Variant(9952)));
    editor->RzToolButton2->Click(); // "Редактировать"
    editor->clEditEdism->FieldByName("PRICE_MATERIALS").SetAsString("95");
    // Posts the dataset itself instead of clicking the save button, which shows that the write
    // hangs on the post and not on the button.
    editor->clEditEdism->Post();
    EXPECT_EQ(Value("select PRICE_MATERIALS from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIAL_COMB=9952"), "95");
}

// A change the database refuses (the row another user deleted meanwhile) is undone without a word, and
// the grid reads the database's state again.
TEST_F(UnitsAndPricesTest, ARefusedChangeIsUndoneSilentlyAndTheCombinationsReadAgain) {
    OnMaterial("Бинт");
    auto editor = Editor();
    ASSERT_TRUE(editor->clEditEdism->Locate("ID_SVC_MATERIAL_COMB", rtl::Variant(9951)));
    editor->clEditEdism->Edit();
    editor->clEditEdism->FieldByName("PRICE_MATERIALS").SetAsString("11");
    // Removes the row while its edit is still open, so the update sent by the save button finds
    // nothing to change.
    Exec("delete from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIAL_COMB=9951");
    vcl::TDialogScript dialogs; // no box may come
    editor->RzToolButton5->Click();
    EXPECT_EQ(dialogs.Problems(), "");
    // The refused edit must not stay pending, or it would be sent again with the next change.
    EXPECT_EQ(editor->clEditEdism->ChangeCount(), 0);
    // The row 9951 is gone from the grid as well. Undoing the edit alone would have brought back
    // "шт 10", so this also proves the new read.
    EXPECT_EQ(Shown(*editor), std::vector<std::string>{"уп 90"});
}

TEST_F(UnitsAndPricesTest, TheDeleteKeyAsksAndWritesAtOnceButNotWhileARowIsTyped) {
    OnMaterial("Бинт");
    auto editor = Editor();
    vcl::TDialogScript dialogs;
    // a new row being typed: no question, nothing deleted
    editor->RzToolButton1->Click();
    Key(*editor, kDelete);
    EXPECT_EQ(editor->clEditEdism->State(), data::TDataSetState::dsInsert);
    EXPECT_TRUE(dialogs.Texts().empty());
    // Leaves the insert, so that the key presses below meet a dataset that is only browsing.
    editor->clEditEdism->Cancel();
    ASSERT_TRUE(editor->clEditEdism->Locate("ID_SVC_MATERIAL_COMB", rtl::Variant(9952)));
    // Answers are queued before the key press that raises the box, and the text has to match the
    // question.
    dialogs.Answer("Вы действительно хотите удалить запись? Восстановление не возможно!", vcl::mrNo);
    Key(*editor, kDelete);
    EXPECT_EQ(Shown(*editor).size(), 2u);
    dialogs.Answer("Вы действительно хотите удалить запись? Восстановление не возможно!", vcl::mrYes);
    // Counting the rows through Shown moved the cursor, so the row is located again before the
    // second press.
    ASSERT_TRUE(editor->clEditEdism->Locate("ID_SVC_MATERIAL_COMB", rtl::Variant(9952)));
    Key(*editor, kDelete);
    EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIAL_COMB=9952"), "0");
    EXPECT_EQ(editor->clEditEdism->ChangeCount(), 0);
    EXPECT_EQ(Shown(*editor), std::vector<std::string>{"шт 10"});
    EXPECT_EQ(dialogs.Problems(), "");
    // Only the No and the Yes rounds showed a box; the press during typing added none.
    ASSERT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_EQ(dialogs.Shown()[0].Request.Icon, vcl::TDialogIcon::Warning);
}

// "Удалить" asks nothing and writes nothing; Esc closes with OK and the catalogue applies the deletion,
// asks for the price recalculation of its current link and reads its list again. When its apply is
// refused it says so and asks for no recalculation.
TEST_F(UnitsAndPricesTest, UdalitLeavesTheDeletionToTheCataloguesApplyAfterEsc) {
    // Both rounds run on one fixture, so the second starts from what the first left: 9952 is
    // already deleted and 9951 is the combination still there to refuse.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "applied");
        recalculated.clear();
        OnMaterial("Бинт");
        // Taken before the click, because the catalogue reads its list again afterwards and its
        // current row may then be another.
        const int link = catalogue->List().FieldByName("ID_SVC_MATERIALS_COMB").AsInteger();
        const int deleted = refused ? 9951 : 9952;
        std::string shownClass;
        int result = vcl::mrNone;
        vcl::TDialogScript dialogs;
        if (refused) dialogs.Answer("Ошибка записи в единицы измерения при материале", vcl::mrOk);
        // Stands in for the modal loop: the body does what the user would do in the open window
        // and returns the result the window closed with.
        catalogue->ShowDialog = [&](vcl::TForm& window) {
            shownClass = window.ClassName();
            auto& editor = static_cast<Tfrm_EditEdMatPrice&>(window);
            // An EXPECT and not an ASSERT, since ASSERT returns without a value and cannot be used
            // in a function that returns one.
            EXPECT_TRUE(editor.clEditEdism->Locate("ID_SVC_MATERIAL_COMB", rtl::Variant(deleted)));
            editor.RzToolButton3->Click(); // "Удалить"
            // One deletion waits in the editor while the row is still in the database, unlike the
            // Delete key, which writes at once.
            EXPECT_EQ(editor.clEditEdism->ChangeCount(), 1);
            EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIAL_COMB=" +
                            std::to_string(deleted)),
                      "1");
            // Takes the row away under the pending deletion, so the catalogue's apply finds no row
            // and is refused.
            if (refused) Exec("delete from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIAL_COMB=" + std::to_string(deleted));
            window.DispatchKeyUp(kEscape, {});
            result = window.ModalResult();
            return result;
        };
        // Cleared just before the click, so the last entry checked below belongs to this round.
        connection.proxy->commandTexts.clear();
        catalogue->btnUnits->Click(); // "Редактировать"
        // the list read again last
        EXPECT_EQ(connection.proxy->commandTexts.back(), catalogue->LastListSQL());
        EXPECT_EQ(catalogue->btnUnits->Caption(), "Редактировать");
        EXPECT_EQ(shownClass, "Tfrm_EditEdMatPrice");
        EXPECT_EQ(result, vcl::mrOk);
        EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIAL_COMB=" + std::to_string(deleted)),
                  "0");
        // In the refused round the row is gone as well, though by the test's own statement, so the
        // missing recalculation is what tells the two rounds apart.
        EXPECT_EQ(recalculated, refused ? std::vector<int>{} : std::vector<int>{link});
        EXPECT_EQ(dialogs.Problems(), "");
        if (refused) {
            ASSERT_EQ(dialogs.Shown().size(), 1u);
            EXPECT_EQ(dialogs.Shown()[0].Request.Icon, vcl::TDialogIcon::Error);
        }
        EXPECT_FALSE(catalogue->List().Locate("ID_SVC_MATERIALS_COMB", rtl::Variant(deleted)));
    }
}

TEST_F(UnitsAndPricesTest, EnterInTheCatalogueOpensTheEditorAndNoLinkAsksNoRecalculation) {
    int shown = 0;
    catalogue->ShowDialog = [&](vcl::TForm& window) {
        ++shown;
        // Nothing closes the window here, so its result is returned untouched; the recalculation
        // expected below therefore does not depend on an OK.
        return window.ModalResult();
    };
    OnMaterial("Бинт");
    int enter = 13;
    catalogue->Grid->OnKeyDown(catalogue->Grid, enter, {});
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(recalculated, std::vector<int>{9951});
    // no current link (the list closed): no recalculation
    recalculated.clear();
    // Without an open list there is no current row to take a link from. The next hook even answers
    // OK, so only the missing link can hold the recalculation back.
    catalogue->List().Close();
    catalogue->ShowDialog = [&](vcl::TForm&) { return ++shown, vcl::mrOk; };
    catalogue->btnUnits->Click();
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(recalculated.empty());
}

TEST_F(UnitsAndPricesTest, ThePriceHistoryOfTheCurrentCombinationNewestFirst) {
    const std::string c = std::string("'") + kClinic + "'";
    // Two rows belong to combination 9952 in this clinic. The other two, one of combination 9951
    // and one of another clinic, carry the latest dates, so a lost filter would put them at the
    // top of the history.
    Exec("insert into dbo.repl_svc_material_hist_price (id_hist, idglobal_Clinic, id_svc_materials_comb, dtprice, "
         "pricevalold, pricevalnew) values (newid(), " + c + ", 9952, '20261201 10:00:00', 80, 85), "
         "(newid(), " + c + ", 9952, '20261210 09:00:00', 85, 90), (newid(), " + c + ", 9951, '20261211 09:00:00', 9, 10), "
         "(newid(), '{0B0B0B0B-1111-4222-8333-444455556666}', 9952, '20261212 09:00:00', 90, 99)");
    OnMaterial("Бинт");
    auto editor = Editor();
    ASSERT_TRUE(editor->clEditEdism->Locate("ID_SVC_MATERIAL_COMB", rtl::Variant(9952)));
    std::string caption;
    std::vector<std::string> prices;
    int iconWidth = 0;
    editor->ShowDialog = [&](vcl::TForm& window) {
        caption = window.Caption();
        iconWidth = window.Icon().Bitmap().Width();
        // The history is a frame owned by the window, so it is found by its type among the
        // components. Were it absent, prices would stay empty and the check after the click would
        // fail.
        for (int i = 0; i < window.ComponentCount(); ++i)
            if (auto* history = dynamic_cast<common::Tfr_histmatprice*>(window.Components(i))) {
                auto& ds = history->clRseeDosq();
                for (ds.First(); !ds.Eof(); ds.Next()) prices.push_back(ds.FieldByName("pricevalnew").AsString());
                // The history is only for reading.
                EXPECT_FALSE(ds.CanModify());
            }
        return vcl::mrOk;
    };
    editor->RzToolButton4->Click();
    // The caption names the catalogue's material and the unit of the editor's current combination,
    // here 9952 with "уп".
    EXPECT_EQ(caption, "История изменения цены (Бинт, уп)");
    EXPECT_EQ(prices, (std::vector<std::string>{"90", "85"}));
    EXPECT_EQ(iconWidth, 16);
}

TEST_F(UnitsAndPricesTest, TheEditorShowsItsCaptionsWholeUnderTheRealFonts) {
    // Declared before the editor, so it outlives it: locals are destroyed in reverse order.
    textfit::RealFonts fonts;
    OnMaterial("Бинт");
    auto editor = Editor();
    // The captions are measured on a shown window. An empty description means that none was found
    // cut off or, in the second check, blank.
    editor->Show();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*editor).cut), "");
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*editor).blank), "");
    // A picture is written only when the variable is set; it has no part in the result of the
    // test.
    if (const char* dir = std::getenv("CORVALT_SCREEN_DIR")) textfit::SavePicture(*editor, std::string(dir) + "/frontdesk-units-and-prices.png");
    editor->Hide();
}

} // namespace
