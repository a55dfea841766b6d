// The layout menu tree: groups and pages, the selection, the reference books, reading stored layouts
// from the server, and the value literals written through the engine and read back.
#include "common/documents/TmkMenuTree.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "rtl/DateTime.h"
#include "vcl/ComponentStream.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using common::TmkItem;
using common::TmkMenuTree;
using common::testing::ExecutorTest;
using F = data::TFieldType;

TEST(TmkMenuTreeItems, GroupsAndPagesAndTheSelectedCode) {
    vcl::TForm form(nullptr);
    // The form owns the tree and frees it, so the test never deletes it.
    auto* tree = new TmkMenuTree(&form);
    EXPECT_EQ(tree->Parent(), &form);
    EXPECT_TRUE(tree->ReadOnly());
    // The same as RGB(92, 92, 92): 92 * 65536 + 92 * 256 + 92 = 6052956.
    EXPECT_EQ(tree->Color(), static_cast<vcl::TColor>(6052956));
    EXPECT_EQ(tree->GetSelectedCode(), "");
    EXPECT_EQ(tree->GetSelectedItem(), nullptr);

    // two groups of three pages
    std::vector<TmkItem*> pages;
    for (int g = 0; g < 2; ++g) {
        TmkItem* group = tree->AddItem("G" + std::to_string(g), "Группа " + std::to_string(g));
        EXPECT_FALSE(group->IsPage());
        for (int p = 0; p < 3; ++p)
            pages.push_back(tree->AddChild("P" + std::to_string(g) + std::to_string(p), "Страница", group));
    }
    int roots = 0;
    // Going from sibling to sibling visits the root nodes only; the pages below them are counted
    // by Count.
    for (vcl::TTreeNode* n = tree->Items().GetFirstNode(); n; n = n->GetNextSibling()) {
        ++roots;
        EXPECT_EQ(n->Count(), 3);
    }
    EXPECT_EQ(roots, 2);
    // Pages are stored group by group, so index 4 is 1 * 3 + 1: group 1, page 1, with the code
    // "P11".
    EXPECT_TRUE(pages[4]->IsPage());
    EXPECT_EQ(pages[4]->Node()->Parent()->Text(), "Группа 1");
    // The links run both ways: the item knows its node, and the node's Data holds the item, which
    // the cast relies on.
    EXPECT_EQ(static_cast<TmkItem*>(pages[4]->Node()->Data()), pages[4]);
    EXPECT_EQ(pages[4]->Tree(), tree);

    tree->SetSelected(pages[4]->Node());
    EXPECT_EQ(tree->GetSelectedCode(), "P11");
    EXPECT_EQ(tree->GetSelectedItem(), pages[4]);

    // a page without a parent: the message "nil" and a root node
    vcl::TDialogScript dialogs;
    // Lets the message box return without a scripted answer; its text is still recorded for the
    // check below.
    dialogs.SetAcceptPlainMessages(true);
    TmkItem* orphan = tree->AddChild("X", "Сирота", nullptr);
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"nil"});
    EXPECT_EQ(orphan->Node()->Parent(), nullptr);
    EXPECT_TRUE(orphan->IsPage());
}

TEST(TmkMenuTreeItems, ReferenceBooksAreFoundByTypeAndKeyAndKeepTheirCommandText) {
    vcl::TForm form(nullptr);
    auto* tree = new TmkMenuTree(&form);
    // The string given to Add becomes the book's name and takes no part in the search. Both books
    // get the key "12" on purpose, so only the type can tell them apart.
    auto& books = tree->Spravochniks();
    auto* table = books.Add("1");
    table->SetSprType(0);
    table->SetKey("12");
    auto* user = books.Add("2");
    user->SetSprType(1);
    user->SetKey("12");
    EXPECT_EQ(books.Find(0, "12"), table);
    EXPECT_EQ(books.Find(1, "12"), user);
    // An unknown key gives null, so callers have to check the result.
    EXPECT_EQ(books.Find(0, "13"), nullptr);
    EXPECT_EQ(user->Name(), "2");
    user->SetSqlText("SELECT * FROM dbo.cfg_MKUSER_SPRVAL WHERE IDSPR='12'");
    EXPECT_EQ(user->Data().CommandText(), "SELECT * FROM dbo.cfg_MKUSER_SPRVAL WHERE IDSPR='12'");
}

// ---- literals

struct LiteralCase {
    const char* name;
    F type;
    // Puts the value into the only field of a fresh record, or clears it for the NULL cases.
    std::function<void(data::TField&)> set;
    std::string literal;                // without the line break that follows it
    const char* column;                 // where the engine stores it
    // Where the text form of a value could hide a loss, the engine does the comparing or scaling
    // itself: money 1234.5678 times 10000 must give exactly 12345678, and a float is compared with
    // 0.1 inside the query.
    std::string readBack;               // the select expression over the column
    std::string expected;               // what it reads back as
};

// The values are chosen at the edges. 9007199254740993 is 2^53 + 1, which a double cannot hold, so
// a detour through floating point would show. A time without a date falls on 1899-12-30, day zero
// of TDateTime. Half a second survives the rounding of the datetime type. Quotes are doubled
// inside text, so O'Neil becomes N'O''Neil'. The blob is given its length of 3 because it starts
// with a zero byte, which would otherwise end the string at once.
std::vector<LiteralCase> LiteralCases() {
    // The setter captures a copy of this string, since the cases are used after this function has
    // returned.
    const std::string guid = "{6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60}";
    return {
        {"integer", F::ftInteger, [](data::TField& f) { f.SetAsInteger(-42); }, "-42", "v_int", "v_int", "-42"},
        {"small", F::ftSmallint, [](data::TField& f) { f.SetAsInteger(7); }, "7", "v_int", "v_int", "7"},
        {"word", F::ftWord, [](data::TField& f) { f.SetAsInteger(65535); }, "65535", "v_int", "v_int", "65535"},
        {"large", F::ftLargeint, [](data::TField& f) { f.SetAsLargeInt(9007199254740993LL); }, "9007199254740993",
         "v_big", "v_big", "9007199254740993"},
        {"true", F::ftBoolean, [](data::TField& f) { f.SetAsBoolean(true); }, "1", "v_bit", "cast(v_bit as int)", "1"},
        {"false", F::ftBoolean, [](data::TField& f) { f.SetAsBoolean(false); }, "0", "v_bit", "cast(v_bit as int)",
         "0"},
        {"float", F::ftFloat, [](data::TField& f) { f.SetAsFloat(0.1); }, "0.1", "v_float",
         "case when v_float = 0.1 then 'exact' else 'lost' end", "exact"},
        {"currency", F::ftCurrency, [](data::TField& f) { f.SetAsString("1234.5678"); }, "1234.5678", "v_money",
         "cast(v_money * 10000 as bigint)", "12345678"},
        {"bcd", F::ftBCD, [](data::TField& f) { f.SetAsString("-12.3456"); }, "-12.3456", "v_dec",
         "cast(v_dec * 10000 as bigint)", "-123456"},
        {"date-time", F::ftDateTime,
         [](data::TField& f) { f.SetAsDateTime(rtl::EncodeDateTime(2026, 12, 31, 23, 59, 1, 500)); },
         "'20261231 23:59:01.500'", "v_dt", "convert(varchar(23), v_dt, 121)", "2026-12-31 23:59:01.500"},
        {"date", F::ftDate, [](data::TField& f) { f.SetAsDateTime(rtl::EncodeDate(2026, 3, 9)); },
         "'20260309 00:00:00'", "v_dt", "convert(varchar(19), v_dt, 120)", "2026-03-09 00:00:00"},
        {"time", F::ftTime, [](data::TField& f) { f.SetAsDateTime(rtl::EncodeTime(7, 5, 9, 0)); },
         "'18991230 07:05:09'", "v_dt", "convert(varchar(8), v_dt, 108)", "07:05:09"},
        {"string", F::ftString, [](data::TField& f) { f.SetAsString("O'Neil"); }, "N'O''Neil'", "v_str", "v_str",
         "O'Neil"},
        {"wide string", F::ftWideString, [](data::TField& f) { f.SetAsString("Шприц 'Луер'"); },
         "N'Шприц ''Луер'''", "v_str", "v_str", "Шприц 'Луер'"},
        {"fixed", F::ftFixedChar, [](data::TField& f) { f.SetAsString("A'B"); }, "N'A''B'", "v_str", "v_str", "A'B"},
        {"guid", F::ftGuid, [guid](data::TField& f) { f.SetAsString(guid); }, "'" + guid + "'", "v_guid",
         "case when v_guid = '" + guid + "' then 'same' else 'other' end", "same"},
        // a memo is written line by line, each line followed by a line break
        {"memo", F::ftMemo, [](data::TField& f) { f.SetAsString("Жалобы: 'нет'\r\nАппетит хороший"); },
         "N'Жалобы: ''нет''\r\nАппетит хороший\r\n'", "v_memo", "v_memo", "Жалобы: 'нет'\r\nАппетит хороший\r\n"},
        {"blob", F::ftBlob, [](data::TField& f) { f.SetAsBytes(std::string("\x00\xFF\x27", 3)); }, "0x00FF27", "v_bin",
         "case when v_bin = 0x00FF27 then 'same' else 'other' end", "same"},
        {"null integer", F::ftInteger, [](data::TField& f) { f.Clear(); }, "NULL", "v_int", "v_int", "<null>"},
        {"null text", F::ftWideString, [](data::TField& f) { f.Clear(); }, "NULL", "v_str", "v_str", "<null>"},
        {"null date", F::ftDateTime, [](data::TField& f) { f.Clear(); }, "NULL", "v_dt", "v_dt", "<null>"},
    };
}

int FieldSize(F type) {
    // Text fields need a declared size, and 40 is enough for the longest value here, the 38
    // characters of a GUID with its braces. The other types take 0.
    return type == F::ftString || type == F::ftWideString || type == F::ftFixedChar || type == F::ftGuid ? 40 : 0;
}

class MenuTreeServerTest : public ExecutorTest {
protected:
    std::string Value(const std::string& select) {
        data::TClientDataSet ds;
        work->OpenQuery(select, "clCheck", ds);
        // A failed query is reported through the error text, so it is checked here with the
        // statement as the message.
        EXPECT_EQ(work->GetErrorText(), "") << select;
        // Active is tested first, so that a data set that did not open is not asked for its rows.
        if (!ds.Active() || ds.IsEmpty()) return "<none>";
        return ds.Fields()[0].IsNull() ? "<null>" : ds.Fields()[0].AsString();
    }
};

// Each case goes the whole way: field, literal, insert, select. The literal is compared as text as
// well, so a failure shows whether the writing or the engine's reading of it is wrong.
TEST_F(MenuTreeServerTest, EveryLiteralIsReadBackByTheEngineAsTheValueWritten) {
    Exec("create table dbo.menutree_literals (id int not null, v_int int null, v_big bigint null, v_bit bit null, "
         "v_float float null, v_money money null, v_dec numeric(18, 4) null, v_dt datetime null, "
         "v_str nvarchar(100) null, v_guid uniqueidentifier null, v_memo nvarchar(max) null, "
         "v_bin varbinary(max) null)");
    const auto cases = LiteralCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const LiteralCase& c = cases[i];
        // Adds the case's name to each failure inside the loop.
        SCOPED_TRACE(c.name);
        data::TClientDataSet ds;
        // A new data set for every case, as the field type differs from case to case.
        ds.FieldDefs().Add("V", c.type, FieldSize(c.type));
        ds.CreateDataSet();
        ds.Append();
        c.set(ds.Fields()[0]);
        const std::string literal = TmkMenuTree::fn_sql_get_value_to_string(ds.Fields()[0]);
        EXPECT_EQ(literal, c.literal + "\r\n");
        const std::string id = std::to_string(i);
        // Only the case's own column is filled. The line break that ends the literal lands before
        // the closing bracket, where SQL takes it as white space.
        Exec("insert into dbo.menutree_literals (id, " + std::string(c.column) + ") values (" + id + ", " + literal +
             ")");
        EXPECT_EQ(Value("select " + c.readBack + " from dbo.menutree_literals where id=" + id), c.expected);
    }
}

// ---- stored layouts

class MenuTreeLayoutTest : public MenuTreeServerTest {
protected:
    // One id for the layout that can be read or is empty, the other for the layout with a class
    // that is refused.
    static constexpr const char* kLayout = "{0D0C0B0A-1111-4222-8333-444455550001}";
    static constexpr const char* kForeign = "{0D0C0B0A-1111-4222-8333-444455550002}";
    std::unique_ptr<vcl::TForm> form;
    TmkMenuTree* tree = nullptr;

    void SetUp() override {
        // The base set-up comes first, because the statement below and the tree both need its
        // connection.
        MenuTreeServerTest::SetUp();
        // the designer's table of stored layouts, where this database does not hold it yet
        Exec("if object_id(N'dbo.cfg_mkn_newmodel') is null create table dbo.cfg_mkn_newmodel (idf uniqueidentifier "
             "not null, idf_p uniqueidentifier null, namef nvarchar(150) null, id int null, dfmsee varbinary(max) "
             "null)");
        form = std::make_unique<vcl::TForm>(nullptr);
        tree = new TmkMenuTree(form.get());
        tree->SetRemoteServer(&connection);
    }
    void TearDown() override {
        // Frees the tree and the panels while the connection the tree points to is still there.
        form.reset();
        MenuTreeServerTest::TearDown();
    }
    // Stores a layout the way the loader expects it: the text form is turned into a binary
    // component stream, wrapped as a resource named MKKVO and written as a binary literal.
    void StoreLayout(const std::string& id, const std::string& text) {
        Exec("insert into dbo.cfg_mkn_newmodel (idf, idf_p, namef, id, dfmsee) values ('" + id + "', null, N'Осмотр', 1, " +
             common::TmySQL_Work::BinaryLiteral(vcl::WrapResource("MKKVO", vcl::ObjectTextToBinary(text))) + ")");
    }
    // Makes an empty panel to read a layout into. The form owns it, so it goes away in TearDown.
    vcl::TPanel* NewRoot(const std::string& name) {
        auto* panel = new vcl::TPanel(form.get());
        panel->SetName(name);
        panel->SetParent(form.get());
        return panel;
    }
};

// The second argument of the load becomes the suffix: "0" turns lblWeight into lblWeight_0. This
// lets the same layout be open twice without two controls sharing a name.
TEST_F(MenuTreeLayoutTest, OneLayoutReadTwiceGivesTwoSetsOfControlsNamedBySuffix) {
    StoreLayout(kLayout, "object pnlPage: TRzPanel\n"
                         "  Width = 500\n"
                         "  Color = clWhite\n"
                         "  object lblWeight: TRzLabel\n"
                         "    Caption = 'Вес'\n"
                         "  end\n"
                         "  object edWeight: TcxDBTextEdit\n"
                         "    Left = 80\n"
                         "    DataBinding.DataField = 'WEIGHT'\n"
                         "  end\n"
                         "end\n");
    vcl::TPanel* first = NewRoot("inner");
    vcl::TPanel* second = NewRoot("other");
    // Drops the calls made so far, so that the count at the end covers the two loads alone.
    connection.proxy->calls.clear();
    tree->LoadDataFrom_DBBlob(kLayout, "0", first);
    tree->LoadDataFrom_DBBlob(kLayout, "1", second);
    // The panel keeps its own name and gets the suffix; the name pnlPage from the layout is not
    // used. The width and colour of the layout's root object are applied to it.
    EXPECT_EQ(first->Name(), "inner_0");
    EXPECT_EQ(second->Name(), "other_1");
    EXPECT_EQ(first->Width(), 500);
    EXPECT_EQ(first->Color(), vcl::clWhite);
    for (auto [root, suffix] : {std::pair{first, "_0"}, std::pair{second, "_1"}}) {
        // The controls belong to the panel they were read into, not to the form. This has to be an
        // ASSERT, since the lines below index into the list.
        ASSERT_EQ(root->ComponentCount(), 2);
        EXPECT_EQ(root->Components(0)->Name(), std::string("lblWeight") + suffix);
        EXPECT_EQ(root->Components(1)->Name(), std::string("edWeight") + suffix);
        auto* edit = dynamic_cast<vcl::TcxDBTextEdit*>(root->Components(1));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->DataField(), "WEIGHT");
        EXPECT_EQ(edit->Parent(), root);
    }
    // One provider for each load: the second one asks the server again.
    EXPECT_EQ(connection.proxy->CountOf("MakeProvider"), 2);
}

TEST_F(MenuTreeLayoutTest, AMissingOrEmptyLayoutChangesNothingAndAClassNoTemplateLayoutHoldsFails) {
    vcl::TPanel* root = NewRoot("inner");
    // No row has this id. The next call finds a row whose dfmsee is NULL, and both must return
    // before the panel is renamed.
    tree->LoadDataFrom_DBBlob("{0D0C0B0A-1111-4222-8333-44445555FFFF}", "0", root);
    Exec(std::string("insert into dbo.cfg_mkn_newmodel (idf, namef, dfmsee) values ('") + kLayout +
         "', N'Пустая', null)");
    tree->LoadDataFrom_DBBlob(kLayout, "0", root);
    EXPECT_EQ(root->Name(), "inner");
    EXPECT_EQ(root->ComponentCount(), 0);

    StoreLayout(kForeign, "object pnlPage: TRzPanel\n"
                          "  object btnRun: TButton\n"
                          "  end\n"
                          "end\n");
    // TButton is not a class that a layout may hold, so the load throws instead of skipping the
    // control, and the panel is left without any half-read controls.
    EXPECT_THROW(tree->LoadDataFrom_DBBlob(kForeign, "0", root), rtl::Exception);
    EXPECT_EQ(root->ComponentCount(), 0);
}

} // namespace
