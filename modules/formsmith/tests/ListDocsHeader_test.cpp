// The header pages of the list of all kinds: the header's tables and fields edited in two grids (a posted
// row written at once, the fields following the current table; a failed write shown and undone), the tree
// of their names with the placeholder a double click inserts, and the header HTML kept in Windows-1251.

#include "FormsmithFixture.h"

#include "modules/formsmith/print/Tfr_ListDocs.h"

#include "data/TClientDataSet.h"
#include "rtl/Encoding.h"
#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

namespace {

using namespace formsmith;

// Drives a Tfr_ListDocs frame over a database seeded with two header tables and three fields, and
// checks both what the frame shows and what the tables hold afterwards. SetUp inserts the rows
// before a test calls NewList, so they are there when the frame loads. The two datasets are
// linked: moving in the tables changes what the fields dataset lists, so the cursor's place
// matters from step to step. The second test takes the header text from the tree through the memo
// to its stored row and back.
constexpr const char* kClient = "E9000000-0000-4000-8000-000000000001";
constexpr const char* kClinicTable = "E9000000-0000-4000-8000-000000000002";

class ListDocsHeaderTest : public formsmith::testing::FormsmithTest {
protected:
    void SetUp() override {
        FormsmithTest::SetUp();
        Exec(std::string("insert into dbo.cfg_AA_HTML_TABLES (idTable, DiscrTable) values ('") + kClient +
             "', N'Клиент'), ('" + kClinicTable + "', N'Клиника')");
        // Field ids come from newid(), so the tests can find a field by its DiscrFld alone. Two
        // rows belong to kClient and one to kClinicTable, which lets a wrong link show as a wrong
        // number of names.
        Exec(std::string("insert into dbo.cfg_AA_HTML_FIELDS (idFld, idTable, DiscrFld) values (newid(), '") +
             kClient + "', N'ФИО'), (newid(), '" + kClient + "', N'Адрес'), (newid(), '" + kClinicTable +
             "', N'Телефон')");
    }
    // Walks from First to Eof and leaves the cursor at the end. Reading the tables this way also
    // moves the fields to another table, so a caller must place the cursor again before relying on
    // the current row.
    static std::vector<std::string> Values(data::TClientDataSet& ds, const char* field) {
        std::vector<std::string> v;
        for (ds.First(); !ds.Eof(); ds.Next())
            v.push_back(ds.FieldByName(field).AsString());
        return v;
    }
    // Owns the frame that NewList makes, so the raw pointer returned there stays valid until the
    // fixture goes and must not be deleted by a test.
    std::unique_ptr<vcl::TForm> host = std::make_unique<vcl::TForm>(nullptr);
    Tfr_ListDocs* NewList() {
        auto* list = new Tfr_ListDocs(host.get());
        list->SetParent(host.get());
        list->SetRemoteServer(&connection);
        list->LoadKinds();
        host->Show();
        return list;
    }
};

TEST_F(ListDocsHeaderTest, TheHeaderTablesAndFieldsAreEditedInTheirGrids) {
    Tfr_ListDocs* list = NewList();
    auto& tables = list->HeaderTables();
    auto& fields = list->HeaderFields();
    EXPECT_EQ(Values(tables, "DiscrTable"), (std::vector<std::string>{"Клиент", "Клиника"}));
    // Values left the cursor on the last table, Клиника; going back to Клиент is what makes its
    // two fields the expected ones.
    tables.First();
    EXPECT_EQ(Values(fields, "DiscrFld"), (std::vector<std::string>{"Адрес", "ФИО"}));
    tables.Next();
    EXPECT_EQ(Values(fields, "DiscrFld"), std::vector<std::string>{"Телефон"});
    EXPECT_FALSE(vcl::FindAs<vcl::TButton>(*list, "btTableGroup")->Enabled());
    EXPECT_FALSE(vcl::FindAs<vcl::TButton>(*list, "btFieldList")->Enabled());

    // a field of the current table, then a new table, each written when posted
    fields.Append();
    // Клиника is still current and no idTable is set here, so the query below shows that the new
    // row took it from the current table. The apostrophes check that quotes in a value survive the
    // write.
    fields.FieldByName("DiscrFld").SetAsString("Сайт 'клиники'");
    fields.Post();
    EXPECT_EQ(Rows(std::string("select DiscrFld from dbo.cfg_AA_HTML_FIELDS where idTable = '") +
                   kClinicTable + "' order by DiscrFld"),
              (std::vector<std::string>{"Сайт 'клиники'", "Телефон"}));
    tables.Append();
    tables.FieldByName("DiscrTable").SetAsString("Питомец");
    tables.Post();
    EXPECT_EQ(Count("select count(*) from dbo.cfg_AA_HTML_TABLES where DiscrTable = N'Питомец'"), 1);
    // The append left Питомец current, so the table to rename has to be found first.
    ASSERT_TRUE(tables.Locate("DiscrTable", "Клиент"));
    tables.Edit();
    tables.FieldByName("DiscrTable").SetAsString("Владелец");
    tables.Post();
    EXPECT_EQ(Rows("select DiscrTable from dbo.cfg_AA_HTML_TABLES order by DiscrTable"),
              (std::vector<std::string>{"Владелец", "Клиника", "Питомец"}));

    // a write the database refuses is shown and the grid read again
    ASSERT_TRUE(tables.Locate("DiscrTable", "Клиника"));
    fields.Append();
    fields.FieldByName("DiscrFld").SetAsString(std::string(200, 'x')); // longer than the column
    // Has to exist before Post, because the failed write raises its message inside that call.
    vcl::TDialogScript script;
    script.Answer(vcl::mrNo);
    fields.Post();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Values(fields, "DiscrFld"), (std::vector<std::string>{"Сайт 'клиники'", "Телефон"}));
}

TEST_F(ListDocsHeaderTest, TheTreeInsertsPlaceholdersAndTheHeaderIsKeptInWindows1251) {
    // Without a stored header the load has to give an empty memo, which is checked below.
    Exec("delete from dbo.cfg_AA_HTML_PARS where IDHTML_PAR = N'SHAPKA_DOCS'");
    Tfr_ListDocs* list = NewList();
    vcl::FindAs<vcl::TButton>(*list, "btLoadHeader")->Click();
    auto& items = list->tvHeader->Items();
    // Items counts nodes of both levels: 2 tables and 3 fields make 5, while Count on a node gives
    // its direct children.
    ASSERT_EQ(items.Count(), 5);
    vcl::TTreeNode* client = items.Item(0);
    EXPECT_EQ(client->Text(), "Клиент");
    EXPECT_EQ(client->ImageIndex(), 1);
    EXPECT_EQ(client->SelectedIndex(), 2);
    ASSERT_EQ(client->Count(), 2);
    EXPECT_EQ(client->Item(0)->Text(), "Адрес");
    EXPECT_EQ(client->Item(0)->ImageIndex(), 4);
    EXPECT_EQ(client->Item(0)->SelectedIndex(), 5);
    EXPECT_EQ(list->meHeader->Text(), "");

    struct Case {
        vcl::TTreeNode* node;
        std::string placeholder;
    };
    // Item 1 is ФИО, since Адрес sorts before it. A table node and a null node both give an empty
    // placeholder.
    for (const Case& c : {Case{client->Item(1), "[f#Клиент.ФИО#]"}, Case{client, ""}, Case{nullptr, ""}})
        EXPECT_EQ(Tfr_ListDocs::HeaderPlaceholderOf(c.node), c.placeholder);

    list->meHeader->SetText("<p>Владелец: </p>");
    // Counted in characters, not UTF-8 bytes: 3 for the tag, 8 for the word, then the colon and
    // the space make 13, just before the closing tag.
    list->meHeader->SetSelStart(13);
    list->tvHeader->SetSelected(client->Item(1));
    list->tvHeader->DblClick();
    EXPECT_EQ(list->meHeader->Text(), "<p>Владелец: [f#Клиент.ФИО#]</p>");
    list->tvHeader->SetSelected(client);
    list->tvHeader->DblClick();
    EXPECT_EQ(list->meHeader->Text(), "<p>Владелец: [f#Клиент.ФИО#]</p>");

    vcl::FindAs<vcl::TButton>(*list, "btSaveHeader")->Click();
    // Windows-1251 takes one byte per character, so the 32 characters of this text must be 32
    // bytes; UTF-8 would need 49, one more for each of the 17 Cyrillic letters.
    EXPECT_EQ(Scalar("select cast(datalength(HTML_VAL) as int) from dbo.cfg_AA_HTML_PARS where IDHTML_PAR = "
                     "N'SHAPKA_DOCS'"),
              std::to_string(rtl::Utf8ToCp1251(list->meHeader->Text()).size()));
    // Emptied first, so the text compared below can only have come from the database.
    list->meHeader->SetText("");
    list->LoadHeader();
    EXPECT_EQ(list->meHeader->Text(), "<p>Владелец: [f#Клиент.ФИО#]</p>");
}

} // namespace
