// The row statement builder against the real application server on the reference database: the
// literals of every field type, inserts with extra keys, updates, the guarded delete and failures.
#include "common/rights/TSQLLocal.h"
#include "common/rights/TmkClientDataSet.h"
#include "common/tests/ExecutorFixture.h"

#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

namespace {

// Splits at CR LF pairs and keeps empty pieces: a text without a break gives one element, and a
// break at the end gives an empty last one. A break inside a literal would split too, so the
// statements passed in hold no multi-line values.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find("\r\n", from);
        // Without a further break the length is npos, and substr then takes the rest of the text.
        out.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return out;
        from = at + 2;
    }
}

using common::TmkClientDataSet;
using common::TSQLLocal;
using common::testing::ExecutorTest;
using F = data::TFieldType;

// ---- literals, one in-memory field of each kind

struct LiteralCase {
    F type;
    // Fills the field through the setter of its own type, so that a large integer or raw bytes do
    // not pass through text on the way in.
    std::function<void(data::TField&)> set;
    std::string literal;
};

// FieldValueToSQL is static and needs no server. Null gives NULL whatever the type, and quotes
// inside text are doubled. Wide, fixed and memo text takes the N prefix, while ftString and ftGuid
// go without it. 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through
// floating point would show. Dates are written without separators, so the server's date order
// setting does not matter.
TEST(TSQLLocalLiterals, EachFieldTypeGivesItsLiteral) {
    const std::vector<LiteralCase> cases = {
        {F::ftInteger, [](data::TField& f) { f.SetAsInteger(-42); }, "-42"},
        {F::ftSmallint, [](data::TField& f) { f.SetAsInteger(7); }, "7"},
        {F::ftWord, [](data::TField& f) { f.SetAsInteger(65535); }, "65535"},
        {F::ftLargeint, [](data::TField& f) { f.SetAsLargeInt(9007199254740993LL); }, "9007199254740993"},
        {F::ftBoolean, [](data::TField& f) { f.SetAsBoolean(true); }, "1"},
        {F::ftBoolean, [](data::TField& f) { f.SetAsBoolean(false); }, "0"},
        // a decimal point whatever the workstation writes (the Russian settings write a comma)
        {F::ftFloat, [](data::TField& f) { f.SetAsFloat(0.1); }, "0.1"},
        {F::ftFloat, [](data::TField& f) { f.SetAsFloat(-1234.5); }, "-1234.5"},
        {F::ftCurrency, [](data::TField& f) { f.SetAsString("1234.5"); }, "1234.5"},
        {F::ftBCD, [](data::TField& f) { f.SetAsString("12.3456"); }, "12.3456"},
        {F::ftDate, [](data::TField& f) { f.SetAsDateTime(rtl::EncodeDate(2026, 3, 9)); }, "'20260309'"},
        {F::ftTime, [](data::TField& f) { f.SetAsDateTime(rtl::EncodeTime(7, 5, 9, 0)); }, "'07:05:09'"},
        {F::ftDateTime, [](data::TField& f) { f.SetAsDateTime(rtl::EncodeDateTime(2026, 12, 31, 23, 59, 1, 0)); },
         "'20261231 23:59:01'"},
        {F::ftDate, [](data::TField& f) { f.Clear(); }, "NULL"},
        {F::ftString, [](data::TField& f) { f.SetAsString("O'Neil"); }, "'O''Neil'"},
        {F::ftGuid, [](data::TField& f) { f.SetAsString("{6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60}"); },
         "'{6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60}'"},
        {F::ftWideString, [](data::TField& f) { f.SetAsString("Шприц 'Луер'"); }, "N'Шприц ''Луер'''"},
        {F::ftFixedChar, [](data::TField& f) { f.SetAsString("AB"); }, "N'AB'"},
        {F::ftMemo, [](data::TField& f) { f.SetAsString("строка 1\r\nстрока 2"); }, "N'строка 1\r\nстрока 2'"},
        {F::ftBlob, [](data::TField& f) { f.SetAsBytes(std::string("\x00\xFF\x10", 3)); }, "0x00FF10"},
        {F::ftInteger, [](data::TField& f) { f.Clear(); }, "NULL"},
    };
    for (const auto& c : cases) {
        TmkClientDataSet ds;
        // Just the four text-like kinds listed here need a declared length; the others are defined
        // with size 0.
        ds.FieldDefs().Add("V", c.type, c.type == F::ftString || c.type == F::ftWideString ||
                                                c.type == F::ftFixedChar || c.type == F::ftGuid
                                            ? 40
                                            : 0);
        ds.CreateDataSet();
        // A field takes a value only while its row is being edited or inserted. The row is not
        // posted, so the literal is read from the pending value.
        ds.Append();
        c.set(ds.Fields()[0]);
        EXPECT_EQ(TSQLLocal::FieldValueToSQL(ds.Fields()[0]), c.literal) << data::FieldTypeName(c.type);
    }
}

// ---- statements against the server

class SQLLocalTest : public ExecutorTest {
protected:
    std::unique_ptr<TSQLLocal> sql;

    void SetUp() override {
        ExecutorTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        // 1 is the parent of 2; 3 stands alone; a row of another clinic has the same key as 3
        Exec("insert into dbo.repl_sample_reftree (idglobal_clinic, ID, ID_PARENT, NAME) values "
             "(" + c + ", 1, null, N'Корень'), (" + c + ", 2, 1, N'Ветка'), (" + c + ", 3, null, N'Лист'),"
             "('{0B0B0B0B-1111-4222-8333-444455556666}', 3, null, N'Чужой')");
        // The builder is set up as an editor would set it: the key and the clinic select the row,
        // and ParentField is the column the delete searches for children.
        sql = std::make_unique<TSQLLocal>(nullptr);
        sql->SetRemoteServer(&connection);
        sql->TableName = "repl_sample_reftree";
        sql->KeyField = "ID";
        sql->ParentField = "ID_PARENT";
        sql->Clinic = kClinic;
    }
    void TearDown() override {
        // The builder points to the fixture's connection, so it is released before the base class
        // tears down.
        sql.reset();
        ExecutorTest::TearDown();
    }
    // Opens the bound dataset the way an editor does.
    void OpenRow(const std::string& where, const std::string& columns = "*") {
        // The provider has to exist before the dataset opens, and the dataset refers to it with ds
        // put before the name given here.
        work->MakeProvider("clSampleRow");
        auto& ds = sql->DataSet();
        // The dataset may still be open from an earlier call in the same test, so it is closed
        // before its provider and command change.
        ds.Close();
        ds.SetProviderName("dsclSampleRow");
        // The clinic condition is added to whatever the caller asks for. The selected columns
        // matter as much as the row, since the builder writes the columns the dataset has; a
        // condition of 1=0 gives the columns with no row.
        ds.SetCommandText("select " + columns + " from repl_sample_reftree where idglobal_clinic='" + std::string(kClinic) +
                          "' and " + where);
        ds.Open();
    }
    std::string Value(const std::string& select) {
        data::TClientDataSet ds;
        // A separate dataset and provider name keep this check from disturbing the row that is
        // open in the builder.
        work->OpenQuery(select, "clCheck", ds);
        EXPECT_EQ(work->GetErrorText(), "");
        if (!ds.Active() || ds.IsEmpty()) return "<none>";
        return ds.Fields()[0].IsNull() ? "<null>" : ds.Fields()[0].AsString();
    }
};

// The insert is built and compared as text here, not run; the next test runs one.
TEST_F(SQLLocalTest, InsertWritesEveryKindAndTheExtraKeysButNeitherKeyNorRowguid) {
    sql->DopKeys().Add()->ColumnName = "ID_KIND";
    sql->DopKeys().Items(0)->Value = "0";
    auto& owner = *sql->DopKeys().Add();
    owner.ColumnName = "ID_OWNER";
    // The value of an extra key goes into the statement as it stands, so text has to bring its own
    // quotes, while the 0 above needs none.
    owner.Value = "'{C0DE0000-0000-4000-8000-00000000A11C}'";
    OpenRow("1=0", "idglobal_clinic, ID, ID_PARENT, NAME, CODE, FLAG, PRICE, RATE, SMALLV, BIGV, DT, NOTE, DATA, "
                   "rowguid");
    auto& ds = sql->DataSet();
    ds.Append();
    ds.FieldByName("idglobal_clinic").SetAsString(kClinic);
    ds.FieldByName("ID").SetAsInteger(99); // left to the database: the statement does not carry it
    ds.FieldByName("NAME").SetAsString("Капли 'Барс'");
    ds.FieldByName("CODE").SetAsString("A-1");
    ds.FieldByName("FLAG").SetAsBoolean(true);
    ds.FieldByName("PRICE").SetAsString("1234.5");
    ds.FieldByName("RATE").SetAsFloat(0.125);
    ds.FieldByName("SMALLV").SetAsInteger(-3);
    ds.FieldByName("BIGV").SetAsLargeInt(5000000000LL);
    ds.FieldByName("DT").SetAsDateTime(rtl::EncodeDateTime(2026, 12, 16, 9, 30, 0, 0));
    ds.FieldByName("NOTE").SetAsString("заметка");
    ds.FieldByName("DATA").SetAsBytes(std::string("\x01\x02\xFE", 3));
    // Filled in on purpose: it shows that the column is left out by name and not because it is
    // null.
    ds.FieldByName("rowguid").SetAsString("{11111111-2222-4333-8444-555555555555}");
    ds.Post();

    const std::string text = sql->BuildStatement(1);
    const std::vector<std::string> lines = SplitLines(text);
    ASSERT_EQ(lines.size(), 7u) << text;
    EXPECT_EQ(lines[0], "insert into repl_sample_reftree");
    EXPECT_EQ(lines[1], "(");
    // The dataset's columns in select order without ID and rowguid, then the extra keys in the
    // order they were added.
    EXPECT_EQ(lines[2], "idglobal_clinic,ID_PARENT,NAME,CODE,FLAG,PRICE,RATE,SMALLV,BIGV,DT,NOTE,DATA,ID_KIND,"
                        "ID_OWNER");
    EXPECT_EQ(lines[3], ")");
    EXPECT_EQ(lines[4], "VALUES (");
    EXPECT_EQ(lines[6], ")");
    // The values stand in the same order as the columns. ID_PARENT was not set but keeps its place
    // as NULL, so a column is not dropped for being empty.
    EXPECT_EQ(lines[5], "'" + std::string(kClinic) + "',NULL,N'Капли ''Барс''','A-1',1,1234.5,0.125,-3,5000000000,"
                        "'20261216 09:30:00',N'заметка',0x0102FE,0,'{C0DE0000-0000-4000-8000-00000000A11C}'");
    EXPECT_EQ(text.find("rowguid"), std::string::npos);
    EXPECT_EQ(text.find("{11111111"), std::string::npos);
}

TEST_F(SQLLocalTest, InsertAndUpdateRunAndReadBackExactly) {
    // the dataset without the extra-key columns, as an editor's select names its columns
    work->MakeProvider("clSampleRow");
    auto& ds = sql->DataSet();
    ds.SetProviderName("dsclSampleRow");
    ds.SetCommandText("select idglobal_clinic, ID, ID_PARENT, NAME, FLAG, PRICE, RATE, BIGV, DT, NOTE, DATA, rowguid "
                      "from repl_sample_reftree where 1=0");
    ds.Open();
    auto& kind = *sql->DopKeys().Add();
    // The builder leaves the key field out of the dataset's columns, so naming ID as an extra key
    // puts it into the insert once, with the value 10.
    kind.ColumnName = "ID";
    kind.Value = "10"; // the key given as an extra key: the table has no identity
    ds.Append();
    ds.FieldByName("idglobal_clinic").SetAsString(kClinic);
    ds.FieldByName("ID_PARENT").SetAsInteger(3);
    ds.FieldByName("NAME").SetAsString("Капли 'Барс'");
    ds.FieldByName("FLAG").SetAsBoolean(true);
    ds.FieldByName("PRICE").SetAsString("1234.5678");
    ds.FieldByName("RATE").SetAsFloat(0.1);
    ds.FieldByName("BIGV").SetAsLargeInt(5000000000LL);
    ds.FieldByName("DT").SetAsDateTime(rtl::EncodeDateTime(2026, 12, 16, 9, 30, 15, 0));
    ds.FieldByName("NOTE").SetAsString("две\r\nстроки");
    ds.FieldByName("DATA").SetAsBytes(std::string("\x01\x02\xFE", 3));
    ds.Post();
    // No answer is scripted because a successful run must not show a dialog.
    vcl::TDialogScript dialogs;
    ASSERT_TRUE(sql->ExecuteScript(sql->BuildStatement(1)));
    EXPECT_TRUE(dialogs.Shown().empty());

    const std::string row = "from repl_sample_reftree where ID=10 and idglobal_clinic='" + std::string(kClinic) + "'";
    EXPECT_EQ(Value("select NAME " + row), "Капли 'Барс'");
    EXPECT_EQ(Value("select cast(FLAG as int) " + row), "1");
    // Scaling by 10000 turns 1234.5678 into the whole number 12345678, so all four decimals are
    // checked without depending on number formatting.
    EXPECT_EQ(Value("select cast(PRICE * 10000 as bigint) " + row), "12345678");
    // The comparison is made on the server, so it tests the stored number and not a rounded text
    // of it.
    EXPECT_EQ(Value("select case when RATE = 0.1 then 'exact' else 'lost' end " + row), "exact");
    EXPECT_EQ(Value("select BIGV " + row), "5000000000");
    // Style 120 fixes the form yyyy-mm-dd hh:mi:ss, whatever the date settings of the server or
    // workstation.
    EXPECT_EQ(Value("select convert(varchar(19), DT, 120) " + row), "2026-12-16 09:30:15");
    EXPECT_EQ(Value("select NOTE " + row), "две\r\nстроки");
    EXPECT_EQ(Value("select cast(len(DATA) as int) " + row), "3");
    EXPECT_EQ(Value("select ID_PARENT " + row), "3");
    // The insert did not carry the column, so it stays null in the table.
    EXPECT_EQ(Value("select rowguid " + row), "<null>");

    // update the row: its key and clinic stay, the other clinic's row of the same key is not touched
    OpenRow("ID=3");
    // The reference taken above is still good: OpenRow reopens the same dataset, this time with
    // all columns of the table.
    ds.Edit();
    ds.FieldByName("NAME").SetAsString("Лист 2");
    ds.FieldByName("DT").Clear();
    ds.Post();
    // The extra key ID = 10 belonged to the insert, so it is dropped before a statement for row 3
    // is built.
    sql->DopKeys().Clear();
    const std::string update = sql->BuildStatement(2);
    const std::vector<std::string> lines = SplitLines(update);
    ASSERT_EQ(lines.size(), 6u) << update;
    EXPECT_EQ(lines[0], "update repl_sample_reftree");
    EXPECT_EQ(lines[1], " SET ");
    // Only the start is compared, because the row was opened with all columns and more assignments
    // follow the name.
    EXPECT_EQ(lines[2].rfind("ID_PARENT=NULL,NAME=N'Лист 2',", 0), 0u) << lines[2];
    EXPECT_EQ(lines[2].find("idglobal_clinic"), std::string::npos);
    EXPECT_NE(lines[2].find("DT=NULL"), std::string::npos);
    EXPECT_EQ(lines[3], "WHERE ");
    // The clinic is part of the condition and not of the assignments; without it the update would
    // also hit the other clinic's row with ID 3.
    EXPECT_EQ(lines[4], "idglobal_clinic='" + std::string(kClinic) + "'");
    EXPECT_EQ(lines[5], " and ID=3");
    ASSERT_TRUE(sql->ExecuteScript(update));
    EXPECT_EQ(Value("select NAME from repl_sample_reftree where ID=3 and idglobal_clinic='" + std::string(kClinic) +
                    "'"),
              "Лист 2");
    EXPECT_EQ(Value("select NAME from repl_sample_reftree where ID=3 and idglobal_clinic<>'" +
                    std::string(kClinic) + "'"),
              "Чужой");
}

TEST_F(SQLLocalTest, DeleteRunsOnlyForARowWithoutChildren) {
    OpenRow("ID=1");
    const std::string text = sql->BuildStatement(3);
    const std::string c = "idglobal_clinic='" + std::string(kClinic) + "'";
    // Count and delete travel as one script: the children of row 1 are counted first, and the
    // delete runs only when the count is 0. Both halves carry the clinic, so rows of another
    // clinic are neither counted nor deleted.
    EXPECT_EQ(text, "declare @cnt int; \r\nselect @cnt=count(*) from repl_sample_reftree\r\n     where  \r\n" + c +
                        "\r\n and ID_PARENT=1\r\nif isnull(@cnt,0)=0 begin  \r\ndelete from repl_sample_reftree\r\n"
                        "WHERE \r\n" + c + "\r\n and ID=1\r\nend;");
    // A delete held back by a child is not an error: the script succeeds and the row stays, so a
    // caller cannot tell from the result whether a row went.
    ASSERT_TRUE(sql->ExecuteScript(text));
    EXPECT_EQ(Value("select count(*) from repl_sample_reftree where ID=1"), "1"); // 2 still points at it

    // The child goes first; after that the count for row 1 is 0 and the same kind of statement
    // removes it.
    OpenRow("ID=2");
    ASSERT_TRUE(sql->ExecuteScript(sql->BuildStatement(3)));
    EXPECT_EQ(Value("select count(*) from repl_sample_reftree where ID=2"), "0");
    OpenRow("ID=1");
    ASSERT_TRUE(sql->ExecuteScript(sql->BuildStatement(3)));
    EXPECT_EQ(Value("select count(*) from repl_sample_reftree where ID in (1, 2)"), "0");
    // Kinds 1, 2 and 3 are insert, update and delete; 4 gives an empty text instead of raising.
    EXPECT_EQ(sql->BuildStatement(4), "");
}

TEST_F(SQLLocalTest, MissingKeyOrClinicFieldRaisesBeforeAnythingRuns) {
    work->MakeProvider("clSampleRow");
    auto& ds = sql->DataSet();
    ds.SetProviderName("dsclSampleRow");
    // The key is selected but the clinic column is not, so the builder's field look-up is what
    // fails.
    ds.SetCommandText("select ID, NAME from repl_sample_reftree where ID=3");
    ds.Open();
    connection.proxy->calls.clear();
    EXPECT_THROW(sql->BuildStatement(2), rtl::EListError); // no idglobal_clinic
    sql->KeyField = "id_missing";
    // Opened with all columns this time, so the misnamed key is the one thing missing.
    OpenRow("ID=3");
    // Opening the row made calls of its own; clearing them lets the empty list below prove that
    // building sent nothing to the server.
    connection.proxy->calls.clear();
    // Even the insert, which does not write the key, needs the key field to be in the dataset.
    EXPECT_THROW(sql->BuildStatement(1), rtl::EListError);
    EXPECT_TRUE(connection.proxy->calls.empty());
    sql->KeyField = "id"; // letter case does not matter
    EXPECT_NO_THROW(sql->BuildStatement(3));
}

TEST_F(SQLLocalTest, AFailedStatementIsShownWithItsTextAndReported) {
    OpenRow("ID=3");
    // The row is already open from the real table, and building only puts text together, so the
    // wrong name does not show until the server runs the statement.
    sql->TableName = "repl_no_such_table";
    const std::string text = sql->BuildStatement(2);
    vcl::TDialogScript dialogs;
    dialogs.Answer(vcl::mrOk);
    connection.proxy->calls.clear();
    EXPECT_FALSE(sql->ExecuteScript(text));
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    // The message ends with the complete statement, so the user sees exactly what was sent.
    EXPECT_EQ(dialogs.Shown()[0].Request.Text, "Ошибка выполнения скрипта:\r\n" + text);
    EXPECT_EQ(dialogs.Shown()[0].Request.Icon, vcl::TDialogIcon::Error);
    // Counted from the clear above: the failed run takes two provider calls, whichever of the two
    // methods they use.
    EXPECT_EQ(connection.proxy->CountOf("MakeProviderR") + connection.proxy->CountOf("MakeProvider"), 2);
}

} // namespace
