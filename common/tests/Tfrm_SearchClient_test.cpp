// The owner search and the change of owner against the application server in-process: the used rows and
// their connectors as one table of cases, the search over V_VV_SEARCHCLIENTA with the user's wildcard and
// a quote searched literally, and the move of a card to the chosen owner in a clinic's base and in the
// central base (only the card's row of its own clinic).
#include "ExecutorFixture.h"

#include "common/card/Tfr_newDiscont.h"
#include "common/card/Tfrm_SearchClient.h"

#include "data/TClientDataSet.h"
#include "vcl/Dialogs.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using common::Tfrm_SearchClient;
using Row = Tfrm_SearchClient::Row;

constexpr const char* kOtherClinic = "{7B2E3F4A-1C8D-4F66-8B4C-2D3E4F5A6B71}";

TEST(SearchClientCondition, UsedRowsAndTheirConnectors) {
    struct Case {
        const char* what;
        std::array<Row, 4> rows;
        // Counted from the first row up to the first empty one, so a filled second row after an
        // empty first gives 0. Parameter 0 is a real choice; an empty Row{} is not.
        int used;
        std::string text;
    };
    // Connector 0 gives AND, 1 gives OR and 2 gives AND NOT. A row's connector stands between it
    // and the next row, so the third row's 0 in the three-row case is dropped, and with -1 in the
    // later rows the first row's OR is repeated up to the end.
    const std::vector<Case> cases = {
        {"nothing chosen", {}, 0, ""},
        {"only the second row: nothing used", {Row{}, Row{1, "Ив%", 0}, Row{}, Row{}}, 0, ""},
        {"one row", {Row{1, "Ив%", -1}, Row{}, Row{}, Row{}}, 1, " (Famil LIKE 'Ив%') "},
        {"three rows joined by the first two connectors",
         {Row{1, "Ив%", 0}, Row{2, "%Ленина%", 1}, Row{3, "+7%", 0}, Row{}},
         3,
         " (Famil LIKE 'Ив%')  AND  (Adress LIKE '%Ленина%')  OR  (Phone LIKE '+7%') "},
        {"a row without a condition keeps the connector before it",
         {Row{0, "C-1", 1}, Row{1, "А%", -1}, Row{2, "%", -1}, Row{3, "1", -1}},
         4,
         " (ID_CLIENT LIKE 'C-1')  OR  (Famil LIKE 'А%')  OR  (Adress LIKE '%')  OR  (Phone LIKE '1') "},
        {"the negation", {Row{1, "%", 2}, Row{1, "Ив%", -1}, Row{}, Row{}}, 2,
         " (Famil LIKE '%')  AND NOT  (Famil LIKE 'Ив%') "},
        {"quotes doubled", {Row{1, "О'Нил", -1}, Row{}, Row{}, Row{}}, 1, " (Famil LIKE 'О''Нил') "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Tfrm_SearchClient::UsedRows(c.rows), c.used);
        EXPECT_EQ(Tfrm_SearchClient::BuildCondition(c.rows), c.text);
    }
}

class SearchClientTest : public common::testing::ExecutorTest {
protected:
    vcl::TDialogScript dialogs;
    // Иванов is the beginning of Иванова, two owners share one street and three phones begin with
    // +7900, so a lost wildcard or a swapped connector changes the set of codes found.
    void SetUp() override {
        ExecutorTest::SetUp();
        Exec("insert into dbo.Clients (ID_Client, FAMIL, Adress, tel_sot, ISCALL) values "
             "('C-001', N'Иванов', N'ул. Ленина, 5', '+79001112233', 1), "
             "('C-002', N'Иванова', N'пр. Мира, 1', '+79004445566', 0), "
             "('C-003', N'О''Нил', N'ул. Садовая, 2', '+79007778899', 0), "
             "('C-004', N'Петров', N'ул. Ленина, 9', '+79990001122', 0)");
    }
    // Fills the form's controls as a user would and presses the search button, so the rows pass
    // through the form's own reading of its controls. Codes come back in the dataset's order.
    std::vector<std::string> Search(Tfrm_SearchClient& form, std::array<Row, 4> rows) {
        for (int i = 0; i < 4; ++i) {
            form.cbParam[i]->SetItemIndex(rows[i].parameter);
            form.edValue[i]->SetText(rows[i].value);
            if (i < 3) form.cbCond[i]->SetItemIndex(rows[i].condition);
        }
        form.RzButton1Click(nullptr);
        std::vector<std::string> found;
        if (!form.clResSZ->Active()) return found;
        // The loop ends past the last record, so a caller that wants a current row has to move the
        // cursor back with First.
        for (form.clResSZ->First(); !form.clResSZ->Eof(); form.clResSZ->Next())
            found.push_back(form.clResSZ->FieldByName("ID_CLIENT").AsString());
        return found;
    }
    std::string Scalar(const std::string& sql) {
        data::TClientDataSet ds("clTestScalar");
        work->OpenQuery(sql, "clTestScalar", ds);
        // IsEmpty is tested first because a result without rows has no field value to read. A
        // missing row and a null value both come back as the text NULL.
        return ds.IsEmpty() || ds.Fields()[0].IsNull() ? "NULL" : ds.Fields()[0].AsString();
    }
};

TEST_F(SearchClientTest, SearchesTheOwnersByTheUsedRows) {
    Tfrm_SearchClient form(nullptr);
    form.RemoteServer = &connection;
    EXPECT_EQ(form.Caption(), "Форма поиска клиента");
    using V = std::vector<std::string>;
    EXPECT_EQ(Search(form, {Row{1, "Иванов%", -1}, Row{}, Row{}, Row{}}), (V{"C-001", "C-002"}));
    EXPECT_EQ(Search(form, {Row{1, "Иванов", -1}, Row{}, Row{}, Row{}}), (V{"C-001"}));
    EXPECT_EQ(Search(form, {Row{1, "О'Нил", -1}, Row{}, Row{}, Row{}}), (V{"C-003"}));
    // The street alone fits C-001 and C-004, the phone prefix fits C-001, C-002 and C-003; AND
    // leaves the one code in both.
    EXPECT_EQ(Search(form, {Row{2, "%Ленина%", 0}, Row{3, "+7900%", -1}, Row{}, Row{}}), (V{"C-001"}));
    EXPECT_EQ(Search(form, {Row{2, "%Ленина%", 1}, Row{1, "Иванова", -1}, Row{}, Row{}}), (V{"C-001", "C-002", "C-004"}));
    EXPECT_EQ(form.clResSZ->PacketRecords(), 20);
    form.clResSZ->First();
    EXPECT_EQ(form.SelectedClient(), "C-001");
    EXPECT_TRUE(form.clResSZ->FieldByName("IsCall").AsBoolean());
    // the first row empty: the warning, nothing searched
    dialogs.Answer("Введите параметры, значения и условия сочетаний параметров!", vcl::mrOk);
    // Emptied right before the refused search, so the check below sees the statements of that
    // click and not those of the searches above.
    connection.proxy->commandTexts.clear();
    Search(form, {Row{}, Row{1, "Иванов%", -1}, Row{}, Row{}});
    EXPECT_EQ(dialogs.Problems(), "");
    EXPECT_TRUE(connection.proxy->commandTexts.empty());
}

// The change of owner: "Выбрать" takes the owner chosen in the search form; "Сохранить" moves the card.
TEST_F(SearchClientTest, TheCardMovesToTheChosenOwnerOfItsOwnClinicRow) {
    // The card's owner is stored in two places: once in Pacients and once per clinic in
    // repl_Pacients. They start at C-001, so a row that was moved by mistake shows up.
    Exec("insert into dbo.Pacients (IDKART, ID_Client, SHORTNAME) values ('K-001', 'C-001', N'Барсик')");
    for (const char* clinic : {kClinic, kOtherClinic})
        Exec("insert into dbo.repl_Pacients (idglobal_clinic, IDKART, ID_CLIENT) values ('" + std::string(clinic) +
             "', 'K-001', 'C-001')");
    struct Case {
        bool global;
        const char* clinic;
    };
    // The order of the cases matters: the clinic pass moves Pacients to C-002, and the central
    // pass then expects that value to be untouched while the other clinic's replica row goes to
    // C-004.
    for (const Case c : {Case{false, kClinic}, Case{true, kOtherClinic}}) {
        SCOPED_TRACE(c.global ? "central base" : "clinic base");
        vcl::TForm owner(nullptr);
        auto* frame = new common::Tfr_newDiscont(&owner);
        frame->RemoteServer = &connection;
        frame->CardCode = "K-001";
        frame->IsGlobal = c.global;
        frame->ClinicId = c.clinic;
        const std::string wanted = c.global ? "C-004" : "C-002";
        // The handler must be in place before the button is clicked, because the click opens the
        // search form modally and the handler plays the user inside it.
        dialogs.OnModal("frm_SearchClient", [this, wanted](vcl::TCustomForm& f) {
            auto& search = static_cast<Tfrm_SearchClient&>(f);
            Search(search, {Row{0, wanted, -1}, Row{}, Row{}, Row{}});
            search.RzButton2Click(nullptr);
        });
        frame->RzButton1Click(nullptr);
        EXPECT_EQ(frame->cxTextEdit1->Text(), wanted);
        frame->RzButton2Click(nullptr);
        EXPECT_EQ(owner.ModalResult(), vcl::mrOk);
        const std::string repl = "select ID_CLIENT from dbo.repl_Pacients where IDKART='K-001' and idglobal_clinic=";
        if (c.global) {
            EXPECT_EQ(Scalar(repl + "'" + kOtherClinic + "'"), "C-004");
            EXPECT_EQ(Scalar(repl + "'" + kClinic + "'"), "C-001");
            EXPECT_EQ(Scalar("select ID_Client from dbo.Pacients where IDKART='K-001'"), "C-002");
        } else {
            EXPECT_EQ(Scalar("select ID_Client from dbo.Pacients where IDKART='K-001'"), "C-002");
        }
    }
    // an empty choice closes without a change
    vcl::TForm owner(nullptr);
    auto* frame = new common::Tfr_newDiscont(&owner);
    frame->RemoteServer = &connection;
    frame->CardCode = "K-001";
    connection.proxy->commandTexts.clear();
    frame->RzButton2Click(nullptr);
    EXPECT_EQ(owner.ModalResult(), vcl::mrOk);
    EXPECT_TRUE(connection.proxy->commandTexts.empty());
}

} // namespace
