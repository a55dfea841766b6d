/*
 * Tests how the executor turns the current row of a dataset into a Transact-SQL batch and runs it.
 * A test hands over the row through SetDefaultDataSet and names the table in TableName; the
 * executor then asks the server for the parameters of that table's insert or update procedure and
 * writes declarations, assignments and an EXEC. Some tests compare the batch text literally, while
 * the round-trip test sends rows to cl_editor_sample and reads them back. TableName must be set
 * before a batch is asked for, since an empty one raises. A failed batch is collected in the error
 * list, but a failed parameter look-up is raised.
 */
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

namespace {

using common::TmySQL_Work;
using common::testing::ExecutorTest;
using data::TFieldType;

// Adds a row builder to the executor fixture, so that the text tests can feed the executor without
// a table behind the row.
class RowSqlTest : public ExecutorTest {
protected:
    // An in-memory row with the given fields.
    static void MakeRow(data::TClientDataSet& ds,
                        const std::vector<std::pair<std::string, TFieldType>>& fields) {
        // The two string types need a length and get 100 characters, enough for the texts the
        // tests store; other types are defined with size 0.
        for (const auto& [name, type] : fields)
            ds.FieldDefs().Add(name, type,
                               type == TFieldType::ftWideString || type == TFieldType::ftString ? 100 : 0);
        // The definitions must be complete before CreateDataSet builds the fields from them.
        // Append then leaves a new row open for editing, so a caller can assign fields at once,
        // and a field it skips stays null.
        ds.CreateDataSet();
        ds.Append();
    }
};

// Checks the whole batch text, line by line, and which look-up procedure supplied the parameters.
// Parameters are numbered @p1, @p2, @p3 in the procedure's order, while the values come from the
// row fields of the same names.
TEST_F(RowSqlTest, BatchesDeclareAssignAndCallTheTableProcedure) {
    // The insert and update procedures differ only in the precision of @weight, so a batch built
    // from the wrong procedure's parameters shows up in its declare line.
    Exec("create procedure dbo.pr_cl_tab_ins_cl_three @id uniqueidentifier, @name nvarchar(100), "
         "@weight numeric(12,3) as select 1");
    Exec("create procedure dbo.pr_cl_tab_upd_cl_three @id uniqueidentifier, @name nvarchar(100), "
         "@weight numeric as select 1");
    Exec("create procedure dbo.pr_cl_tab_ins_cl_none as select 1");
    data::TClientDataSet row;
    MakeRow(
        row,
        {{"id", TFieldType::ftGuid}, {"name", TFieldType::ftWideString}, {"weight", TFieldType::ftFloat}});
    row.FieldByName("id").SetAsString("{0A0A0A0A-1111-2222-3333-444444444444}");
    row.FieldByName("name").SetAsString("O'Brien");
    row.FieldByName("weight").SetAsFloat(12.5);
    work->SetDefaultDataSet(&row);
    work->TableName = "cl_three";
    // The assignments are shared by both batches because they depend on the row's values. The
    // quote in O'Brien is doubled inside an N'' literal, the id keeps its braces, and 12.5 is
    // written without quotes.
    const std::string assignments = "set @p1='{0A0A0A0A-1111-2222-3333-444444444444}';\r\n"
                                    "set @p2=N'O''Brien';\r\n"
                                    "set @p3=12.5;\r\n";
    // Declarations carry the type with its length or precision as the procedure has it, here
    // numeric(12,3). The statements end in CR LF, but the EXEC line ends the batch without one.
    const std::string insert = "declare @p1 uniqueidentifier;\r\ndeclare @p2 nvarchar(100);\r\n"
                               "declare @p3 numeric(12,3);\r\n" +
                               assignments + "EXEC [dbo].[pr_cl_tab_ins_cl_three] @p1,@p2,@p3";
    EXPECT_EQ(work->GetInsertSQL(), insert);
    // For this table the universal variant must give exactly the same text; what differs is the
    // look-up procedure, checked further down for the update.
    EXPECT_EQ(work->GetInsertSQLUniversal(), insert);
    // A numeric parameter written without precision is numeric(18,0).
    EXPECT_EQ(work->GetUpdateSQL(), "declare @p1 uniqueidentifier;\r\ndeclare @p2 nvarchar(100);\r\n"
                                    "declare @p3 numeric(18,0);\r\n" +
                                        assignments + "EXEC [dbo].[pr_cl_tab_upd_cl_three] @p1,@p2,@p3");
    // A reference, not a copy, so back() also sees the commands sent by the calls below.
    const auto& texts = connection.proxy->commandTexts;
    // The last command is the parameter look-up: building a batch asks the server for parameters
    // but does not run the batch itself.
    EXPECT_EQ(texts.back(), "exec  [dbo].[pr_cl_editor_get_params_of_tab_procedures] 'cl_three','update'");
    // Only the start is compared, because this step is about which look-up procedure the universal
    // variant calls.
    EXPECT_EQ(work->GetUpdateSQLUniversal().substr(0, 10), "declare @p");
    EXPECT_EQ(texts.back(),
              "exec  [dbo].[pr_cl_editor_get_params_of_tab_procedures_universal] 'cl_three','update'");

    // A procedure without parameters gives neither declare nor set lines, just the EXEC with its
    // trailing blank. The batch must still run without an error.
    work->TableName = "cl_none";
    EXPECT_EQ(work->GetInsertSQL(), "EXEC [dbo].[pr_cl_tab_ins_cl_none] ");
    work->InsertRecord();
    EXPECT_EQ(work->ErrorCount(), 0);

    // The table name becomes part of a procedure name, so a bracket, a dot, a quote or an empty
    // name is refused before a look-up is built from it.
    for (const char* bad : {"cl_three] drop table x --", "", "a.b", "a'b"}) {
        work->TableName = bad;
        // Clearing the recorded calls first makes the emptiness check below speak for this one
        // call.
        connection.proxy->calls.clear();
        EXPECT_THROW(work->GetInsertSQL(), rtl::EArgumentException) << bad;
        EXPECT_TRUE(connection.proxy->calls.empty()) << "nothing reaches the server";
    }
}

// Checks the assignment text for pairs of field type and parameter type, without a procedure or a
// batch around it.
TEST_F(RowSqlTest, AssignmentTexts) {
    // With a comma as decimal separator, a number formatted by the locale would come out as 12,5.
    // The expected texts keep the point, as T-SQL needs it whatever the workstation uses.
    rtl::FormatSettings().DecimalSeparator = ','; // the workstations' locale
    data::TClientDataSet row;
    MakeRow(row, {{"f_null", TFieldType::ftString},
                  {"f_guid", TFieldType::ftGuid},
                  {"f_text", TFieldType::ftWideString},
                  {"f_memo", TFieldType::ftMemo},
                  {"f_int", TFieldType::ftLargeint},
                  {"f_bool", TFieldType::ftBoolean},
                  {"f_money", TFieldType::ftCurrency},
                  {"f_date", TFieldType::ftDateTime},
                  {"f_float", TFieldType::ftFloat},
                  {"f_bcd", TFieldType::ftBCD},
                  {"f_bytes", TFieldType::ftBlob}});
    // The field f_null is left out on purpose: it stays null and gives NULL for a text and a date
    // parameter alike.
    row.FieldByName("f_guid").SetAsString("{0A0A0A0A-1111-2222-3333-444444444444}");
    row.FieldByName("f_text").SetAsString("a'b\r\nc");
    row.FieldByName("f_memo").SetAsString("line 'one'\nline two\r\n");
    // This is 2 to the 40th, too large for 32 bits. The cases expect the same digits for bigint,
    // int and smallint, so the assignment neither narrows the value nor checks its range.
    row.FieldByName("f_int").SetAsLargeInt(1099511627776LL);
    row.FieldByName("f_bool").SetAsBoolean(true);
    row.FieldByName("f_money").SetAsCurrency(rtl::Currency(12.5));
    row.FieldByName("f_date").SetAsDateTime(rtl::EncodeDateTime(2026, 3, 7, 9, 5, 2, 0));
    row.FieldByName("f_float").SetAsFloat(0.1);
    // The raw value counts ten-thousandths: 123450 stands for 12.345, and the text must not gain a
    // trailing zero.
    row.FieldByName("f_bcd").SetAsCurrency(rtl::Currency::FromRaw(123450));
    // The length is given explicitly because the first byte is zero and would end a C string at
    // once. The two bytes come out as 0x00FF.
    row.FieldByName("f_bytes").SetAsBytes(std::string("\x00\xFF", 2));
    work->SetDefaultDataSet(&row);
    // One conversion: the parameter name with its @, the parameter's SQL type, and the expected
    // text. The field is found by the parameter name without the @. An empty text means that the
    // type has no assignment, as with sql_variant.
    struct Case {
        const char* param;
        const char* type;
        std::string text;
    } cases[] = {
        {"@f_null", "nvarchar", "@v=NULL"},
        {"@f_null", "datetime", "@v=NULL"},
        {"@f_guid", "uniqueidentifier", "@v='{0A0A0A0A-1111-2222-3333-444444444444}'"},
        {"@f_text", "nvarchar", "@v=N'a''b\r\nc'"},
        {"@f_text", "char", "@v=N'a''b\r\nc'"},
        {"@f_memo", "text", "@v=N'line ''one''\nline two\r\n'"},
        {"@f_memo", "ntext", "@v=N'line ''one''\nline two\r\n'"},
        {"@f_int", "bigint", "@v=1099511627776"},
        {"@f_int", "int", "@v=1099511627776"},
        {"@f_int", "smallint", "@v=1099511627776"},
        {"@f_bool", "bit", "@v=1"},
        {"@f_money", "money", "@v=12.5"},
        {"@f_money", "smallmoney", "@v=12.5"},
        {"@f_date", "datetime", "@v='20260307 09:05:02'"},
        {"@f_date", "date", "@v='20260307 09:05:02'"},
        {"@f_float", "float", "@v=0.1"},
        {"@f_float", "numeric", "@v=0.1"},
        {"@f_bcd", "numeric", "@v=12.345"},
        {"@f_bcd", "decimal", "@v=12.345"},
        {"@f_bytes", "varbinary", "@v=0x00FF"},
        {"@f_text", "sql_variant", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(work->FieldToSQLValue(c.param, "@v", c.type), c.text) << c.param << " " << c.type;
    // The parameter types text and ntext read the field as a long-text field. The ftMemo field
    // passes above, but the ftWideString field cannot be cast.
    EXPECT_THROW(work->FieldToSQLValue("@f_text", "@v", "text"), rtl::EInvalidCast)
        << "not a long-text field";
    // A parameter with no field of its name in the row raises instead of yielding NULL.
    EXPECT_THROW(work->FieldToSQLValue("@nothing", "@v", "int"), rtl::EDatabaseError);
    // The settings are shared beyond this test, so the changed separator must not stay behind for
    // later tests.
    rtl::FormatSettings() = rtl::TFormatSettings::Russian();
}

// Every column type of cl_editor_sample through its insert and update procedures and back.
TEST_F(RowSqlTest, EveryColumnTypeRoundTrips) {
    const std::string id = "{0A0A0A0A-1111-2222-3333-444444444444}";
    data::TClientDataSet row;
    // The condition 1 = 0 returns no rows but still delivers the columns, so the row gets its
    // field types and sizes from the real table.
    work->OpenQuery("select * from dbo.cl_editor_sample where 1 = 0", "clSampleEdit", row);
    ASSERT_EQ(work->ErrorCount(), 0) << work->GetErrorText();
    work->SetDefaultDataSet(&row);
    work->TableName = "cl_editor_sample";

    // One value per column other than the key. The decimals are held as Currency, which is exact
    // to four places, so they can be compared for equality after the trip.
    struct Values {
        std::string name, code, mark, note, memo, umemo;
        bool active;
        int level, rank, count;
        std::int64_t big;
        rtl::Currency price, fee, weight, ratio;
        double value, share;
        rtl::TDateTime dt, sdt, day, time;
        std::string bytes;
    };
    // Line breaks are CR LF, as the workstations write them: the server's query keeps a batch as lines,
    // so a bare LF inside a literal arrives as CR LF.
    const Values first{"О'Брайен\r\nвторая строка",
                       "A-1'2",
                       "abcd",
                       std::string(5000, 'x') + "'\r\n\r\n\"",
                       "text 'one'\r\nline two",
                       "Юникод ✓ 'q'",
                       true,
                       200,
                       -1234,
                       2000000000,
                       9007199254740993LL,
                       rtl::Currency(12.5),
                       rtl::Currency(3.1415),
                       rtl::Currency::FromRaw(1234567891250LL), // 123456789.125
                       rtl::Currency::FromRaw(123456789LL),     // 12345.6789
                       0.1 + 0.2,
                       1.5,
                       rtl::EncodeDateTime(2026, 3, 7, 9, 5, 2, 123),
                       rtl::EncodeDateTime(2026, 3, 7, 9, 5, 0, 0),
                       rtl::EncodeDate(2026, 3, 7),
                       rtl::EncodeTime(9, 5, 2, 0),
                       std::string("\x00\x01\xFF"
                                   "abc",
                                   6)};
    // Every value here differs from the first set, so an update that skips a column is caught.
    // Several sit on an edge: 32767 is the largest signed 16-bit number, raw -1 is -0.0001, and
    // .997 is the last datetime step before midnight. The number 9007199254740993 is 2 to the 53rd
    // plus 1, which a double cannot hold, so its negative reveals a detour through floating point.
    const Values second{"Новое имя",
                        "B",
                        "wxyz",
                        "n",
                        "m",
                        "u",
                        false,
                        0,
                        32767,
                        -5,
                        -9007199254740993LL,
                        rtl::Currency(-0.5),
                        rtl::Currency(0.01),
                        rtl::Currency::FromRaw(-10),
                        rtl::Currency::FromRaw(-1),
                        1e-300,
                        -2.25,
                        rtl::EncodeDateTime(1999, 12, 31, 23, 59, 59, 997),
                        rtl::EncodeDateTime(2000, 1, 1, 0, 1, 0, 0),
                        rtl::EncodeDate(1999, 12, 31),
                        rtl::EncodeTime(23, 59, 59, 0),
                        std::string(1, '\0')};

    // Overwrites all columns of the open row under the same id, so that the insert and both
    // updates address one record.
    auto fill = [&](const Values& v) {
        row.FieldByName("id_sample").SetAsString(id);
        row.FieldByName("name_sample").SetAsString(v.name);
        row.FieldByName("code_sample").SetAsString(v.code);
        row.FieldByName("mark_sample").SetAsString(v.mark);
        row.FieldByName("note_sample").SetAsString(v.note);
        row.FieldByName("memo_sample").SetAsString(v.memo);
        row.FieldByName("umemo_sample").SetAsString(v.umemo);
        row.FieldByName("is_active").SetAsBoolean(v.active);
        row.FieldByName("level_sample").SetAsInteger(v.level);
        row.FieldByName("rank_sample").SetAsInteger(v.rank);
        row.FieldByName("count_sample").SetAsInteger(v.count);
        row.FieldByName("big_sample").SetAsLargeInt(v.big);
        row.FieldByName("price_sample").SetAsCurrency(v.price);
        row.FieldByName("fee_sample").SetAsCurrency(v.fee);
        row.FieldByName("weight_sample").SetAsCurrency(v.weight);
        row.FieldByName("ratio_sample").SetAsCurrency(v.ratio);
        row.FieldByName("value_sample").SetAsFloat(v.value);
        row.FieldByName("share_sample").SetAsFloat(v.share);
        row.FieldByName("dt_sample").SetAsDateTime(v.dt);
        row.FieldByName("sdt_sample").SetAsDateTime(v.sdt);
        row.FieldByName("day_sample").SetAsDateTime(v.day);
        row.FieldByName("time_sample").SetAsDateTime(v.time);
        row.FieldByName("bytes_sample").SetAsBytes(v.bytes);
    };
    // Reads the record back into a fresh dataset, so the comparison sees what the server stored
    // and not the local row. An ASSERT in here leaves only the lambda, not the test; the trace
    // names the step that failed.
    auto check = [&](const Values& v, const char* step) {
        SCOPED_TRACE(step);
        // This check must come before the query below, because OpenQuery clears the error list and
        // would hide a failed insert or update.
        ASSERT_EQ(work->ErrorCount(), 0) << work->GetErrorText();
        data::TClientDataSet back;
        work->OpenQuery("select * from dbo.cl_editor_sample where id_sample = '" + id + "'", "clSampleBack",
                        back);
        ASSERT_EQ(work->ErrorCount(), 0) << work->GetErrorText();
        ASSERT_EQ(back.RecordCount(), 1);
        auto f = [&](const char* n) -> data::TField& { return back.FieldByName(n); };
        EXPECT_EQ(f("name_sample").AsString(), v.name);
        EXPECT_EQ(f("code_sample").AsString(), v.code);
        EXPECT_EQ(f("mark_sample").AsString(), v.mark);
        EXPECT_EQ(f("note_sample").AsString(), v.note);
        EXPECT_EQ(f("memo_sample").AsString(), v.memo);
        EXPECT_EQ(f("umemo_sample").AsString(), v.umemo);
        EXPECT_EQ(f("is_active").AsBoolean(), v.active);
        EXPECT_EQ(f("level_sample").AsInteger(), v.level);
        EXPECT_EQ(f("rank_sample").AsInteger(), v.rank);
        EXPECT_EQ(f("count_sample").AsInteger(), v.count);
        EXPECT_EQ(f("big_sample").AsLargeInt(), v.big);
        EXPECT_EQ(f("price_sample").AsCurrency(), v.price);
        EXPECT_EQ(f("fee_sample").AsCurrency(), v.fee);
        EXPECT_EQ(f("weight_sample").AsCurrency(), v.weight);
        EXPECT_EQ(f("ratio_sample").AsCurrency(), v.ratio);
        EXPECT_EQ(f("value_sample").AsFloat(), v.value);
        EXPECT_EQ(f("share_sample").AsFloat(), v.share);
        // Dates are floating-point day counts, so they are compared as text down to the
        // millisecond rather than bit by bit.
        const char* full = "yyyymmdd hh:nn:ss.zzz";
        EXPECT_EQ(rtl::FormatDateTime(full, f("dt_sample").AsDateTime()), rtl::FormatDateTime(full, v.dt));
        EXPECT_EQ(rtl::FormatDateTime(full, f("sdt_sample").AsDateTime()), rtl::FormatDateTime(full, v.sdt));
        // Only the date part counts for the day column and only the clock part for the time
        // column; the other half is not compared.
        EXPECT_EQ(rtl::FormatDateTime("yyyymmdd", f("day_sample").AsDateTime()),
                  rtl::FormatDateTime("yyyymmdd", v.day));
        EXPECT_EQ(rtl::FormatDateTime("hh:nn:ss", f("time_sample").AsDateTime()),
                  rtl::FormatDateTime("hh:nn:ss", v.time));
        EXPECT_EQ(f("bytes_sample").AsBytes(), v.bytes);
    };

    // The row stays open from here on: each step refills it and sends it again. Alternating first,
    // second and first means that an update which changed nothing would fail its check.
    row.Append();
    fill(first);
    work->InsertRecordUniversal();
    check(first, "insert");
    fill(second);
    work->UpdateRecord();
    check(second, "plain update");
    fill(first);
    work->UpdateRecordUniversal();
    check(first, "universal update");

    // Nulls everywhere but the key.
    for (int i = 0; i < row.FieldCount(); ++i)
        if (row.Fields()[i].FieldName() != "id_sample") row.Fields()[i].Clear();
    // With the other fields cleared, the update must write NULL into the columns and not keep
    // their old values.
    work->UpdateRecordUniversal();
    ASSERT_EQ(work->ErrorCount(), 0) << work->GetErrorText();
    data::TClientDataSet back;
    work->OpenQuery(
        "select count(*) from dbo.cl_editor_sample where name_sample is null and bytes_sample is null "
        "and dt_sample is null and big_sample is null",
        "clSampleBack", back);
    // The count is 1 only if the update reached the existing record and its name, bytes, date and
    // big number all became null.
    EXPECT_EQ(back.Fields()[0].AsInteger(), 1);

    // The plain insert of a second row, then a duplicate key: the failure is collected.
    row.FieldByName("id_sample").SetAsString("{0B0B0B0B-1111-2222-3333-444444444444}");
    // Only the key was changed, so the second record is inserted with nulls in its other columns.
    work->InsertRecord();
    EXPECT_EQ(work->ErrorCount(), 0) << work->GetErrorText();
    // Taken before the failing call, so that it can be compared with the batch that ends up in the
    // error list.
    const std::string batch = work->GetInsertSQL();
    work->InsertRecord();
    // Count() is the number of entries, whereas ErrorCount() is a text length. One failure leaves
    // two entries, the batch and below it the server's message.
    ASSERT_EQ(work->Errors().Count(), 2);
    EXPECT_EQ(work->Errors()[0], batch);
}

// Shows what follows from a parameter type without an assignment text: the batch is still built
// and sent, and the server is the one to reject it.
TEST_F(RowSqlTest, ATypeWithoutAssignmentFailsOnTheServerAndIsCollected) {
    Exec("create procedure dbo.pr_cl_tab_ins_cl_variant @v sql_variant as select 1");
    data::TClientDataSet row;
    MakeRow(row, {{"v", TFieldType::ftString}});
    row.FieldByName("v").SetAsString("x");
    work->SetDefaultDataSet(&row);
    work->TableName = "cl_variant";
    const std::string batch = work->GetInsertSQL();
    // The empty assignment leaves a bare "set ;" between the declaration and the EXEC, which is a
    // syntax error on the server.
    EXPECT_EQ(batch, "declare @p1 sql_variant;\r\nset ;\r\nEXEC [dbo].[pr_cl_tab_ins_cl_variant] @p1");
    work->InsertRecord();
    ASSERT_EQ(work->Errors().Count(), 2);
    EXPECT_EQ(work->Errors()[0], batch);
}

// Without the look-up procedure no batch can be built. The failure is shown in a box and raised,
// and the error list stays empty.
TEST_F(RowSqlTest, AFailedParameterListIsShownAndRaised) {
    Exec("drop procedure dbo.pr_cl_editor_get_params_of_tab_procedures");
    work->TableName = "cl_editor_sample";
    const std::string list =
        "exec  [dbo].[pr_cl_editor_get_params_of_tab_procedures] 'cl_editor_sample','insert'";
    {
        // A script per block keeps the boxes of the two calls apart; plain messages are accepted
        // without a prepared answer.
        vcl::TDialogScript script;
        script.SetAcceptPlainMessages(true);
        EXPECT_THROW(work->InsertRecord(), rtl::EDatabaseError);
        ASSERT_EQ(script.Shown().size(), 1u);
        const std::string& text = script.Shown()[0].Request.Text;
        // For the insert, the box holds the server's message, a CR and then the look-up command.
        EXPECT_TRUE(rtl::EndsText("\r" + list, text)) << text;
        EXPECT_GT(text.size(), list.size() + 1) << "the message comes first";
    }
    {
        vcl::TDialogScript script;
        script.SetAcceptPlainMessages(true);
        // For the update, the box holds the look-up command alone, without the message.
        EXPECT_THROW(work->GetUpdateSQL(), rtl::EDatabaseError);
        EXPECT_EQ(script.Texts(),
                  std::vector<std::string>{
                      "exec  [dbo].[pr_cl_editor_get_params_of_tab_procedures] 'cl_editor_sample','update'"});
    }
    EXPECT_EQ(work->ErrorCount(), 0) << "nothing ran";
}

} // namespace
