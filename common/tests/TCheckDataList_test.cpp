/*
 * Runs a tickable category list against a database and checks both what the list shows and what
 * its saves leave in the link table. A test builds a list on the fixture's connection, usually
 * loads it, changes ticks by row index and saves; the stored links are then read back with a
 * separate query, so the list's own state is not taken as proof. Rows exist only after LoadItems,
 * so SetChecked has to come after it. The proxy's logs of calls and statement texts are shared by
 * the whole fixture, and their counts depend on when they were last cleared.
 */
#include "common/frames/TCheckDataList.h"

#include "common/tests/ExecutorFixture.h"
#include "data/TClientDataSet.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

namespace {

using common::TCheckDataList;
using common::testing::ExecutorTest;

const std::string kCatA = "{A0000000-0000-0000-0000-00000000000A}";
const std::string kCatB = "{B0000000-0000-0000-0000-00000000000B}";
const std::string kCatC = "{C0000000-0000-0000-0000-00000000000C}";
const std::string kModul = "{10000000-0000-0000-0000-000000000001}";
const std::string kParam = "{20000000-0000-0000-0000-000000000001}";
const std::string kOtherParam = "{20000000-0000-0000-0000-000000000002}";

// Three categories ("Бета" sorts between the others); the edited parameter links A and C, another
// parameter of the same module links B.
class CheckDataListTest : public ExecutorTest {
protected:
    // Owner of the lists that MakeList creates, which is why no test deletes one. gtest builds a
    // new fixture for each test, so each test also gets its own form.
    vcl::TForm form{nullptr};

    void SetUp() override {
        ExecutorTest::SetUp();
        Exec("insert into dbo.cfgmat_listCategors (idCategor, NameCategor) values ('" + kCatA + "', N'Альфа'), ('" +
             kCatB + "', N'Бета'), ('" + kCatC + "', N'Вега');");
        // In caption order (Альфа, Бета, Вега) these rows give kParam the tick pattern "x-x". The
        // Бета row under kOtherParam shares the module, so it exposes a read or delete that
        // filters by module alone.
        Exec("insert into dbo.cfg_sys_ParametrsModulsValues (idsysModul, idparam, ValueParam) values ('" + kModul +
             "', '" + kParam + "', '" + kCatA + "'), ('" + kModul + "', '" + kParam + "', '" + kCatC + "'), ('" +
             kModul + "', '" + kOtherParam + "', '" + kCatB + "');");
        // Cleared after seeding, so indexes such as commandTexts[0] start at the list's own first
        // statement.
        connection.proxy->calls.clear();
        connection.proxy->commandTexts.clear();
    }

    TCheckDataList* MakeList(TCheckDataList::Build build = TCheckDataList::Build::Full, bool withParams = true) {
        auto* list = new TCheckDataList(&form, build);
        list->SetServer(&connection);
        list->ItemsTable = "cfgmat_ListCategors";
        list->KeyField = "idCategor";
        list->CaptionField = "NameCategor";
        list->LinkTable = "cfg_sys_ParametrsModulsValues";
        list->LinkKeyName = "ValueParam";
        list->ProcedureName = "dbo.prsys_admin_settings_set_cfgsysmodulsValues";
        if (withParams) {
            // The order of these two calls shows in the generated SQL: the where clause, the
            // declarations and the procedure's arguments all put idsysModul before idparam.
            list->Parametrs().Add("idsysModul", kModul);
            list->Parametrs().Add("idparam", kParam);
        }
        return list;
    }

    // Gives one character per row in list order, so the seeded state reads "x-x".
    static std::string Ticks(TCheckDataList& list) {
        std::string out;
        for (int i = 0; i < list.Items().Count(); ++i) out += list.Checked(i) ? 'x' : '-';
        return out;
    }

    // The parameter's linked categories in key order, as the database holds them.
    std::string StoredLinks(const std::string& param) {
        data::TClientDataSet ds;
        work->OpenQuery("select c.NameCategor from dbo.cfg_sys_ParametrsModulsValues v join dbo.cfgmat_listCategors c"
                        " on c.idCategor = v.ValueParam where v.idsysModul = '" + kModul + "' and v.idparam = '" +
                            param + "' order by c.NameCategor",
                        "clProbe", ds);
        // Without this check a failed query would pass for a record with no links, since both give
        // an empty string.
        EXPECT_EQ(work->GetErrorText(), "");
        std::string out;
        for (ds.First(); !ds.Eof(); ds.Next()) out += (out.empty() ? "" : ",") + ds.Fields()[0].AsString();
        return out;
    }
};

TEST_F(CheckDataListTest, LoadShowsEveryCategoryInCaptionOrderAndTicksTheRecordsLinks) {
    auto* list = MakeList();
    list->LoadItems();
    ASSERT_EQ(list->Items().Count(), 3);
    EXPECT_EQ(list->Items()[0], "Альфа");
    EXPECT_EQ(list->Items()[2], "Вега");
    // Items and CheckItems run in parallel: index 1 is the same category in both, with the key
    // held only in CheckItems.
    ASSERT_EQ(list->CheckItems().Count(), 3);
    EXPECT_EQ(list->CheckItems()[1].Key, kCatB);
    EXPECT_EQ(list->CheckItems()[1].Caption, "Бета");
    EXPECT_EQ(Ticks(*list), "x-x");
    const auto& texts = connection.proxy->commandTexts;
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "select * from cfgmat_ListCategors order by NameCategor");
    // Each parameter becomes its own parenthesised condition, joined by "and" in the order added.
    // The line breaks are part of the expected text.
    EXPECT_EQ(texts[1], "select * from cfg_sys_ParametrsModulsValues\r\nwhere (idsysModul='" + kModul +
                            "')\r\n and \r\n(idparam='" + kParam + "')");

    // Loading again replaces the entries rather than adding to them.
    list->LoadItems();
    EXPECT_EQ(list->Items().Count(), 3);
    EXPECT_EQ(list->CheckItems().Count(), 3);
}

TEST_F(CheckDataListTest, WithoutParametersEveryLinkedCategoryIsTickedAndAKeyTicksAllItsEntries) {
    auto* list = MakeList(TCheckDataList::Build::Full, false);
    list->LoadItems();
    // With no parameters the link query has no where clause, so the Бета link of kOtherParam
    // counts as well and all three rows are ticked.
    EXPECT_EQ(Ticks(*list), "xxx");
    EXPECT_EQ(connection.proxy->commandTexts.back(), "select * from cfg_sys_ParametrsModulsValues");

    // Both collections are extended by hand to keep their indexes aligned. Row 3 now repeats the
    // key of row 0, so one CheckByKey call has to reach both and the pattern grows from "xxx" to
    // "xxxx".
    list->Items().Add("Альфа ещё раз");
    list->CheckItems().Add(kCatA, "Альфа ещё раз");
    list->CheckItems().CheckByKey(kCatA);
    EXPECT_EQ(Ticks(*list), "xxxx");
}

TEST_F(CheckDataListTest, SaveReplacesTheRecordsLinksInOneBatchAndLeavesOtherRecordsAlone) {
    auto* list = MakeList();
    list->LoadItems();
    // Turns "x-x" into "xx-": Бета is a new link, Вега goes and Альфа stays.
    list->SetChecked(1, true);
    list->SetChecked(2, false);
    connection.proxy->calls.clear();
    EXPECT_TRUE(list->SaveLinks());
    EXPECT_EQ(list->Work().GetErrorText(), "");
    // The delete and both inserts travel in a single execute call.
    EXPECT_EQ(connection.proxy->CountOf("AS_Execute"), 1);
    EXPECT_EQ(StoredLinks(kParam), "Альфа,Бета");
    EXPECT_EQ(StoredLinks(kOtherParam), "Бета");

    // Nothing ticked: every link of the record goes, none is written.
    for (int i = 0; i < list->Items().Count(); ++i) list->SetChecked(i, false);
    EXPECT_TRUE(list->SaveLinks());
    EXPECT_EQ(StoredLinks(kParam), "");
    EXPECT_EQ(StoredLinks(kOtherParam), "Бета");
}

// The insert of a link the record already has fails (here the procedure refuses "Вега"); what the
// record had before the save must still be there.
TEST_F(CheckDataListTest, ASaveWhoseInsertFailsKeepsTheLinksAsTheyWere) {
    Exec("drop procedure dbo.prsys_admin_settings_set_cfgsysmodulsValues");
    // The parameter names and types match what the list's statement passes, so only the Вега value
    // makes the call fail.
    Exec("create procedure dbo.prsys_admin_settings_set_cfgsysmodulsValues @idsysModul uniqueidentifier,"
         " @idparam uniqueidentifier, @ValueParam uniqueidentifier as begin"
         " if @ValueParam = '" + kCatC + "' raiserror('no room for the link', 16, 1);"
         " else insert into dbo.cfg_sys_ParametrsModulsValues (idsysModul, idparam, ValueParam)"
         " values (@idsysModul, @idparam, @ValueParam); end");
    auto* list = MakeList();
    list->LoadItems();
    ASSERT_EQ(Ticks(*list), "x-x");
    // All three rows are now ticked, so the save asks for Альфа, Бета and the refused Вега.
    // Afterwards Бета must be absent and Вега present, which holds only if the delete and the
    // accepted inserts are undone together.
    list->SetChecked(1, true);
    EXPECT_FALSE(list->SaveLinks());
    EXPECT_NE(list->Work().GetErrorText().find("no room for the link"), std::string::npos);
    EXPECT_EQ(StoredLinks(kParam), "Альфа,Вега");

    // A later save that succeeds writes: the failed one left no transaction open.
    list->SetChecked(2, false);
    list->Work().Errors().Clear();
    EXPECT_TRUE(list->SaveLinks());
    EXPECT_EQ(StoredLinks(kParam), "Альфа,Бета");
}

// A category removed by someone else while the list was open: its new link is refused by the database
// and the save changes nothing.
TEST_F(CheckDataListTest, ASaveOfARemovedCategoryChangesNothing) {
    auto* list = MakeList();
    list->LoadItems();
    list->SetChecked(1, true);
    list->SetChecked(2, false);
    // The links to Бета go first, so no row still points at the category when it is deleted.
    Exec("delete from dbo.cfg_sys_ParametrsModulsValues where ValueParam = '" + kCatB + "';"
         "delete from dbo.cfgmat_listCategors where idCategor = '" + kCatB + "';");
    EXPECT_FALSE(list->SaveLinks());
    EXPECT_NE(list->Work().GetErrorText(), "");
    EXPECT_EQ(StoredLinks(kParam), "Альфа,Вега");
}

TEST_F(CheckDataListTest, TheTwoStatementsOfOneLinkAsTheOwnerSeesThem) {
    auto* list = MakeList();
    // Needs no LoadItems: the text comes from the parameters and the procedure name, with "_del"
    // appended for the delete.
    EXPECT_EQ(list->BuildDeleteLinksSQL(),
              "declare @idsysModul uniqueidentifier;\r\nset @idsysModul='" + kModul +
                  "';\r\ndeclare @idparam uniqueidentifier;\r\nset @idparam='" + kParam +
                  "';\r\nexec dbo.prsys_admin_settings_set_cfgsysmodulsValues_del @idsysModul,@idparam;");
    EXPECT_EQ(list->BuildInsertLinkSQL(kCatA),
              list->Parametrs().BuildDeclareSQL() + "\r\ndeclare @ValueParam  uniqueidentifier;\r\nset @ValueParam='" +
                  kCatA + "';\r\nexec dbo.prsys_admin_settings_set_cfgsysmodulsValues @idsysModul,@idparam,@ValueParam;");
    // A quote in a value stays inside its literal.
    list->Parametrs()[0].Value = "x'; drop table dbo.cfgmat_listCategors; --";
    EXPECT_NE(list->Parametrs().BuildWhereClause().find("x''; drop"), std::string::npos);
}

TEST_F(CheckDataListTest, TheSmallerBuildReadsNoLinksAndGivesTheTickedKeysForADynamicStatement) {
    auto* list = MakeList(TCheckDataList::Build::Small);
    list->LoadItems();
    EXPECT_EQ(list->Items().Count(), 3);
    // Альфа and Вега are linked in the database, yet no row is ticked, because this build runs
    // only the category query.
    EXPECT_EQ(Ticks(*list), "---");
    EXPECT_EQ(connection.proxy->commandTexts.size(), 1u);
    // NULL keeps an "in (...)" list valid SQL when nothing is ticked, and it matches no row.
    EXPECT_EQ(list->CheckItems().GetCheckedKeysSQL(), "NULL");
    list->SetChecked(0, true);
    list->SetChecked(2, true);
    // The quotes are doubled because the keys are meant to sit inside a string literal, where two
    // quotes stand for one.
    EXPECT_EQ(list->CheckItems().GetCheckedKeysSQL(), "''" + kCatA + "'',''" + kCatC + "''");
    EXPECT_FALSE(list->SaveLinks());
    EXPECT_EQ(StoredLinks(kParam), "Альфа,Вега");
}

} // namespace
