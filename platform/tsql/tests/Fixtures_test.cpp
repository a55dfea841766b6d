// Batches exactly as the desktop modules and services send them, against small tables they touch.

#include "tsql/Connection.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace tsql;

namespace {

// SetUp runs this as one batch. The ids are written both with and without braces, and both forms
// must be read as the same kind of value. The tests count on these rows: two clinics, one visit of
// doctor 7 from 10:00 to 10:30, a setting stored as the text '1', and a page tree three levels
// deep.
const char* kSchema = R"(
create table dbo.repl_listfilials (idglobal_Clinic uniqueidentifier not null primary key, namefilial nvarchar(150),
    ShName nvarchar(50), nameOrgOnPrices nvarchar(150))
insert into repl_listfilials values ('{0E0B7A38-0C43-4D5A-9C36-2F8C3A7A0001}', N'Клиника на Ленина', N'Ленина', null)
insert into repl_listfilials values ('0E0B7A38-0C43-4D5A-9C36-2F8C3A7A0002', N'Клиника на Мира', N'Мира', N'ООО "Мира"')
create table dbo.cfg_menuparametrs_configsettings (idmenu_param uniqueidentifier primary key, ValueParametr nvarchar(100))
insert into cfg_menuparametrs_configsettings values ('65E8AF5F-7643-44AB-BAAC-3F53E276C08B', '1')
create table dbo.mkrtu_record (idrrr uniqueidentifier primary key default newid(), idDoctor int, idglobal_Clinic uniqueidentifier,
    DTBEG datetime, DTEND datetime)
insert into mkrtu_record(idDoctor, idglobal_Clinic, DTBEG, DTEND) values (7, '0E0B7A38-0C43-4D5A-9C36-2F8C3A7A0001', '20240311 10:00', '20240311 10:30')
create table dbo.cfg_MKN_NEWMODEL (idf nvarchar(150) primary key, idf_p nvarchar(150), namef nvarchar(100))
insert into cfg_MKN_NEWMODEL values ('root', null, N'Корень'), ('a', 'root', N'Альфа'), ('b', 'root', N'Бета'), ('a1', 'a', N'Альфа-1')
create table dbo.SPR (SSEE int, ID int, NAME nvarchar(20))
insert into SPR values (1, 2, N'да'), (1, 3, N'нет')
)";

// Each routine is a batch of its own, because CREATE FUNCTION and CREATE PROCEDURE must come first
// in a batch and take the rest of it as their body. dbo.getClinicID returns the id of the first
// clinic, Клиника на Ленина, so the tests that call it expect that clinic's row.
const char* kRoutines[] = {
    "create function dbo.getClinicID() returns uniqueidentifier as begin return "
    "'0E0B7A38-0C43-4D5A-9C36-2F8C3A7A0001' end",
    "create function dbo.repl_fn_tab_listclinic() returns table as return (select idglobal_Clinic, "
    "namefilial, ShName, nameOrgOnPrices from dbo.repl_listfilials)",
    "create function [dbo].[repl_fn_GetClinickNameMy](@id uniqueidentifier) returns nvarchar(150) as begin\n"
    "  declare @n nvarchar(150)\n  select @n = namefilial from repl_listfilials where idglobal_Clinic = "
    "@id\n  return @n\nend",
    "create procedure dbo.prsys_raspisanie_CheckCrossTime @self_idRecord uniqueidentifier, @idglobal_Clinic "
    "uniqueidentifier,\n"
    "  @idDoctor int, @dtReg1_beg datetime, @dtReg1_end datetime, @isCross bit output\nas\nbegin\n  set "
    "nocount on\n"
    "  set @isCross = 0\n  if exists (select 1 from mkrtu_record r where r.idDoctor = @idDoctor and "
    "r.idglobal_Clinic = @idglobal_Clinic\n"
    "      and r.idrrr <> isnull(@self_idRecord, newid()) and r.DTBEG < @dtReg1_end and r.DTEND > "
    "@dtReg1_beg)\n"
    "    set @isCross = 1\nend",
    "create procedure dbo.prsys_SaveMessageInTable_mkkvo_messages @idglobal_Clinic uniqueidentifier, @idrrr "
    "uniqueidentifier,\n"
    "  @idKindMessage int, @ErrCode int output, @idMessage uniqueidentifier output, @MessageText "
    "nvarchar(max) output,\n"
    "  @Phone nvarchar(50) output\nas\nbegin\n  set @ErrCode = 0\n  set @idMessage = newid()\n"
    "  set @MessageText = N'Вы записаны, вид ' + cast(@idKindMessage as nvarchar(10))\n  set @Phone = "
    "'+79990000000'\nend",
    "create procedure dbo.prsys_html_WhatsAppServices @idDoctor int, @idglobal_Clinic uniqueidentifier, "
    "@htmlCode nvarchar(max) output\n"
    "as set @htmlCode = '<p>' + cast(@idDoctor as varchar(10)) + '</p>'",
    // the text is read with CONVERT style 102 (yyyy.mm.dd), as db/routines has it: under DATEFORMAT dmy a
    // datetime parameter would read it year-day-month
    "create procedure [dbo].pr_FIX_RESTOTHER @dt nvarchar(30), @mode int as select convert(datetime, @dt, 102) "
    "as dt, @mode as mode",
};

// The file is named after the process alone, so tests in one process use the same path one after
// another. Each gets a new database because SetUp and TearDown both remove the files.
class Fixtures : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = fs::temp_directory_path() / ("tsql_fixtures_" + std::to_string(::getpid()) + ".db");
        // Files left by a run that was killed would make the create table statements fail. The
        // -wal and -shm files go too, as they belong to the database file beside them.
        for (const char* ext : {"", "-wal", "-shm"})
            fs::remove(path_.string() + ext);
        con_ = Connection::Open(path_.string());
        // The tables come first, since the routines name them.
        con_->Query(kSchema);
        for (const char* r : kRoutines)
            con_->Query(r);
    }
    void TearDown() override {
        // The connection is closed before its files are removed.
        con_.reset();
        for (const char* ext : {"", "-wal", "-shm"})
            fs::remove(path_.string() + ext);
    }
    // the last result set's first row as texts
    std::vector<std::string> Row(const std::string& batch) {
        BufferedSink sink;
        con_->Execute(batch, sink);
        // ADD_FAILURE marks the test as failed but does not leave it, so the values are still
        // returned and compared. A test that uses Row therefore also checks that its batch raised
        // no error.
        for (const auto& e : sink.errors)
            ADD_FAILURE() << e.Header() << ": " << e.what();
        std::vector<std::string> out;
        // The last result set is taken, so rows sent earlier by a procedure do not get in the way.
        // A batch without a result set, such as an update, gives an empty list, and so does a last
        // set without rows.
        if (sink.results.empty() || sink.results.back().rows.empty()) return out;
        const auto& rs = sink.results.back();
        // The column's type decides the text, for example the decimals of money, and a null
        // becomes the word NULL.
        for (size_t i = 0; i < rs.columns.size(); ++i)
            out.push_back(FormatValue(rs.rows[0][i], rs.columns[i].type));
        return out;
    }
    fs::path path_;
    std::unique_ptr<Connection> con_;
};

// The three batches reach the clinic's row through a table function, through a scalar function,
// and through the table function with two columns. The last one expects NULL for nameOrgOnPrices,
// which the schema leaves empty for the first clinic.
TEST_F(Fixtures, ClinicNameThroughATableFunction) {
    // Tfr_grWork.ShowScheduleGrid
    std::string clinic = "0E0B7A38-0C43-4D5A-9C36-2F8C3A7A0002";
    // The variable is declared as @idglobal_clinic and used as @idglobal_Clinic, so names of
    // variables must match without regard to case. The id ending in 0002 belongs to the second
    // clinic.
    EXPECT_EQ(Row("declare @idglobal_clinic uniqueidentifier;\nset @idglobal_clinic='" + clinic +
                  "';\n"
                  "select top 1 namefilial from dbo.repl_fn_tab_listclinic() \nwhere "
                  "idglobal_Clinic=@idglobal_Clinic;"),
              std::vector<std::string>{"Клиника на Мира"});
    // TmySQL_Work.GetClinicName
    EXPECT_EQ(Row("declare @idglobal_clinic uniqueidentifier;\nset @idglobal_clinic=dbo.getClinicID();\n"
                  "select [dbo].[repl_fn_GetClinickNameMy](@idglobal_clinic);"),
              std::vector<std::string>{"Клиника на Ленина"});
    // LoadOrgInfo
    EXPECT_EQ(Row("declare @idglobal_Clinic uniqueidentifier;\nset @idglobal_Clinic=dbo.getClinicID();\n"
                  "select [ShName], [nameOrgOnPrices] from repl_fn_tab_listClinic() \nwhere "
                  "idglobal_Clinic=@idglobal_Clinic"),
              (std::vector<std::string>{"Ленина", "NULL"}));
}

TEST_F(Fixtures, UpdateWithDoubledQuotes) {
    // Enter in cxNameOrg: the text with every single quote doubled; errors are ignored
    Row("declare @idglobal_Clinic uniqueidentifier;\ndeclare @nameOrgOnPrices nvarchar(150);\n"
        "set @idglobal_Clinic=dbo.getClinicID();\nset @nameOrgOnPrices='ИП ''Петров'''\nupdate "
        "repl_listfilials \n"
        "set nameOrgOnPrices=@nameOrgOnPrices\nwhere idglobal_Clinic=@idglobal_Clinic;");
    // Inside a literal two single quotes stand for one, so 'ИП ''Петров''' is stored as ИП
    // 'Петров'. The column was null before, so the text can only come from the update.
    EXPECT_EQ(Row("select nameOrgOnPrices from repl_listfilials where idglobal_Clinic = dbo.getClinicID()"),
              std::vector<std::string>{"ИП 'Петров'"});
}

// The setting is kept as nvarchar and cast to bit, so the text '1' becomes 1. The id is compared
// as a braced string with a uniqueidentifier column, which means the string has to be converted
// first.
TEST_F(Fixtures, BitParameterWithBracedGuid) {
    // Tfr_VarRaspis.CanSendSMSToDoctor
    EXPECT_EQ(Row("declare @isCanSendSMS bit;\nselect @isCanSendSMS=cast(ValueParametr as bit) from "
                  "[dbo].[cfg_menuparametrs_configsettings] \nwhere "
                  "idmenu_param='{65E8AF5F-7643-44AB-BAAC-3F53E276C08B}';\n"
                  "select isnull(@isCanSendSMS, 0);"),
              std::vector<std::string>{"1"});
    // No row has this id. A select that assigns from no rows leaves the variable as it was, here
    // null from its declaration, and isnull turns that into 0.
    EXPECT_EQ(Row("declare @isCanSendSMS bit;\nselect @isCanSendSMS=cast(ValueParametr as bit) from "
                  "[dbo].[cfg_menuparametrs_configsettings] \nwhere "
                  "idmenu_param='{00000000-7643-44AB-BAAC-3F53E276C08B}';\n"
                  "select isnull(@isCanSendSMS, 0);"),
              std::vector<std::string>{"0"});
}

TEST_F(Fixtures, CrossTimeCheckWithMillisecondDates) {
    // Tfr_ExpressRecClient.CheckCrossTime: dates as "yyyymmdd hh:nn:ss.zzz"
    auto batch = [](const std::string& beg, const std::string& end) {
        // Just the two dates change between the calls. The last argument is passed by name after
        // five by position: in @isCross=@isCross the left side is the procedure's parameter and
        // the right side the caller's variable, which output fills for the final select.
        return "declare @self_idRecord uniqueidentifier;\ndeclare @idglobal_Clinic "
               "uniqueidentifier;\ndeclare @idDoctor int;\n"
               "declare @dtReg1_beg datetime;\ndeclare @dtReg1_end datetime;\ndeclare @isCross bit;\n"
               "set @self_idRecord='00000000-0000-0000-0000-000000000000';\n"
               "set @idglobal_clinic='0E0B7A38-0C43-4D5A-9C36-2F8C3A7A0001';\nset @idDoctor=7;\n"
               "set @dtReg1_beg='" +
               beg + "';\nset @dtReg1_end='" + end +
               "';\n"
               "exec dbo.prsys_raspisanie_CheckCrossTime "
               "@self_idRecord,@idglobal_Clinic,@idDoctor,@dtReg1_beg, @dtReg1_end,@isCross=@isCross "
               "output;\n"
               "select @isCross as isCross;";
    };
    // The visit lasts from 10:00 to 10:30. It begins before 10:49:57 and ends after 10:20:03, so
    // the two times cross.
    EXPECT_EQ(Row(batch("20240311 10:20:03.000", "20240311 10:49:57.000")), std::vector<std::string>{"1"});
    // The visit ends at 10:30:00, which is not after 10:30:03, so the next slot does not cross it.
    // The three seconds keep neighbouring visits apart.
    EXPECT_EQ(Row(batch("20240311 10:30:03.000", "20240311 10:59:57.000")), std::vector<std::string>{"0"});
}

// The procedure returns no rows itself. Its four output values travel through the caller's
// variables, and the select at the end makes them one row in the order checked below.
TEST_F(Fixtures, SeveralOutputParametersThenSelect) {
    // QueueClientMessage
    auto row = Row(
        "declare @idglobal_Clinic uniqueidentifier;declare @idrrr uniqueidentifier;declare @ErrCode int;"
        "declare @idMessage uniqueidentifier;declare @MessageText nvarchar(max);declare @Phone nvarchar(50);"
        "declare @idKindMessage int;set @idKindMessage=11;set "
        "@idglobal_Clinic='0E0B7A38-0C43-4D5A-9C36-2F8C3A7A0001';"
        "set @idrrr='0E0B7A38-0C43-4D5A-9C36-2F8C3A7A0009';"
        "exec dbo.prsys_SaveMessageInTable_mkkvo_messages "
        "@idglobal_Clinic,@idrrr,@idKindMessage,@ErrCode=@ErrCode output, "
        "@idMessage=@idMessage output, @MessageText=@MessageText output, @Phone=@Phone output;"
        "select @ErrCode as ErrCode, @idMessage as idMessage, @MessageText as MessageText, @Phone as Phone;");
    // ASSERT ends the test here if the row is missing, since the checks below index into it.
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(row[0], "0");
    // newid() gives another value each time, so just the length is checked: 32 hex digits and 4
    // hyphens, without braces.
    EXPECT_EQ(row[1].size(), 36u);
    // The int 11 is cast to nvarchar inside the procedure and joined to the text, so this also
    // shows that the third argument arrived.
    EXPECT_EQ(row[2], "Вы записаны, вид 11");
    EXPECT_EQ(row[3], "+79990000000");
}

// A tab must separate words just as a blank does, here between the comma and the name of the
// parameter. The doctor's number 7 comes back inside the paragraph tags.
TEST_F(Fixtures, TabBeforeANamedOutputArgument) {
    // TUserWhatsAppService: a TAB character before "@htmlCode=@htmlCode output;"
    EXPECT_EQ(Row("declare @idDoctor int;\ndeclare @idglobal_Clinic uniqueidentifier;\ndeclare @htmlCode "
                  "nvarchar(max);\n"
                  "set @idDoctor=7;\nset @idglobal_Clinic='0E0B7A38-0C43-4D5A-9C36-2F8C3A7A0001';\n"
                  "exec dbo.prsys_html_WhatsAppServices @idDoctor,@idglobal_Clinic,\t@htmlCode=@htmlCode "
                  "output;\nselect @htmlCode"),
              std::vector<std::string>{"<p>7</p>"});
}

// Style 102 has to read the time after the dotted date as well, down to the milliseconds. A
// datetime moves in steps of 1/300 second: .997 is the last value of a day, and .999 would round
// up to midnight of the next one. That is why the end of a day is written as 23:59:59.997.
TEST_F(Fixtures, ProcedureTakesDottedDateText) {
    // RecalcStockItogs: "yyyy.mm.dd hh:nn:ss.zzz" and 1
    EXPECT_EQ(Row("execute [dbo].pr_FIX_RESTOTHER '2024.03.11 08:15:00.500', 1"),
              (std::vector<std::string>{"2024-03-11 08:15:00.500", "1"}));
    // LoadDoctorWeekRecords: " 23:59:59.997" stays on the same day
    EXPECT_EQ(Row("declare @dtEnd datetime;\nset @dtend='20240317 23:59:59.997';\nselect @dtEnd"),
              std::vector<std::string>{"2024-03-17 23:59:59.997"});
}

// A batch may begin with a blank, and keywords may be written as Declare. A variable set to NULL
// stays null whatever its type, so isnull gives 'none', while the doubled quotes leave single ones
// in the list of names.
TEST_F(Fixtures, LeadingBlanksDoubleBlanksAndNullLiterals) {
    // Tfr_VarRaspis.BuildDoctorListSQL: lines beginning with a blank; "NULL" when nothing is ticked
    EXPECT_EQ(Row(" Declare @NameDoc nvarchar(max);\n declare @DocSpec varchar(150);\n declare @NameClinic "
                  "varchar(150);\n"
                  " set @NameClinic=NULL;\n set @NameDoc='(''Иванов'',''Петров'')';\n set @DocSpec=NULL;\n"
                  " select @NameDoc as d, isnull(@DocSpec, 'none') as s;"),
              (std::vector<std::string>{"('Иванов','Петров')", "none"}));
    // Two blanks before the type are as good as one, and a variable that is declared but not used
    // does no harm. The id comes back as it was written: upper case, without braces.
    EXPECT_EQ(Row("declare @DOCUM_CODE nvarchar(50);\ndeclare @idCategorPrice  uniqueidentifier;\n"
                  "set @idCategorPrice='0E0B7A38-0C43-4D5A-9C36-2F8C3A7A0001';\nselect @idCategorPrice"),
              std::vector<std::string>{"0E0B7A38-0C43-4D5A-9C36-2F8C3A7A0001"});
}

TEST_F(Fixtures, NumberGluedToAKeywordAndCyrillicWithoutN) {
    // In 1AND the number ends where the letters begin, and AND is read as the next word. Both
    // conditions must hold, as the row with ID 3 has SSEE 1 too.
    EXPECT_EQ(Row("select NAME from SPR where SSEE=1AND ID=2"), std::vector<std::string>{"да"});
    // The stored text is 'нет' in lower case and the literal has no N prefix. It must still match,
    // so Cyrillic letters survive a plain literal and are compared without regard to case.
    EXPECT_EQ(Row("select count(*) from SPR where NAME = 'НЕТ'"), std::vector<std::string>{"1"});
    // The alias in double quotes is a name, not a text, and may hold a blank and Cyrillic letters.
    // The table has two rows, so the text ends in 2.
    EXPECT_EQ(Row("select 'Итого: ' + cast(count(*) as varchar(5)) as \"Всего строк\" from SPR"),
              std::vector<std::string>{"Итого: 2"});
}

TEST_F(Fixtures, RecursivePageTreeThroughSpExecuteSql) {
    // the page tree of a model, built as text and run with sp_executesql
    BufferedSink sink;
    // In N'...''' + @CD + '''...' each doubled quote puts one quote into the text, so the inner
    // query reads WHERE idf = 'root'. That query begins with a semicolon before WITH, which has to
    // be accepted as an empty statement, and blanks follow the last argument of sp_executesql.
    con_->Execute(
        "DECLARE @SQLGO NVARCHAR(2500)\nDECLARE @CD NVARCHAR(150) \nSET @CD = 'root'\n"
        "SET @SQLGO = N';WITH tree (idf, idf_p, namef, lvl) AS (SELECT idf, idf_p, namef, 0 FROM "
        "cfg_MKN_NEWMODEL "
        "WHERE idf = ''' + @CD + ''' UNION ALL SELECT m.idf, m.idf_p, m.namef, t.lvl + 1 FROM "
        "cfg_MKN_NEWMODEL m "
        "JOIN tree t ON m.idf_p = t.idf) SELECT idf, idf_p, namef, lvl FROM tree ORDER BY lvl, namef'\n"
        "  exec sp_executesql @SQLGO  ",
        sink);
    for (const auto& e : sink.errors)
        ADD_FAILURE() << e.what();
    // The declare and set statements return nothing, so the inner query's set is the one result.
    ASSERT_EQ(sink.results.size(), 1u);
    std::vector<std::string> ids;
    for (const auto& r : sink.results[0].rows)
        ids.push_back(r[0].Str());
    // The order is by level and then by name: root at level 0, Альфа and Бета at level 1, and
    // Альфа-1, the child of a, at level 2.
    EXPECT_EQ(ids, (std::vector<std::string>{"root", "a", "b", "a1"}));
}

TEST_F(Fixtures, LastResultSetCountsAfterAnExec) {
    BufferedSink sink;
    // Here the procedure returns a result set itself, and the count follows on the same line. Its
    // date comes without dots, which style 102 has to read as well.
    con_->Execute("exec dbo.pr_FIX_RESTOTHER '20240101', 2; select count(*) as n from repl_listfilials",
                  sink);
    // Both sets must arrive, in the order the statements ran, so that a caller who takes the last
    // one gets the count of the two clinics and not the procedure's row.
    ASSERT_EQ(sink.results.size(), 2u);
    EXPECT_EQ(sink.results.back().rows[0][0].AsInt(), 2);
}

} // namespace
