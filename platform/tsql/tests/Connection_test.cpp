// The C++ API: parameters and output values, result metadata, errors in statement order, catalog
// look-ups, several connections on one file, attached databases.

#include "rtl/Cancel.h"
#include "rtl/DateTime.h"
#include "tsql/Connection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace fs = std::filesystem;
using namespace tsql;

namespace {

// Each test works in a folder of its own, named after the process and the test, so tests run side
// by side do not share a database. The two clients made in SetUp are the base of the row counts
// expected below.
class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tsql_api_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed may have left this folder behind; its old clinic.db would make the
        // create table below fail.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        con_ = Connection::Open((dir_ / "clinic.db").string());
        // The identity column gives Иванов id 1 with 10.50 and Petrov id 2 with 2.00. Both leave
        // created to its default.
        con_->Query(
            "create table dbo.Clients (id int identity(1,1) constraint PK_Clients primary key, "
            "name nvarchar(50) not null, balance money null default 0, created datetime default getdate())\n"
            "insert into dbo.Clients(name, balance) values (N'Иванов', 10.5), ('Petrov', 2)");
    }
    void TearDown() override {
        // The connection must close before its files are removed.
        con_.reset();
        fs::remove_all(dir_);
    }
    fs::path dir_;
    std::unique_ptr<Connection> con_;
};

TEST_F(ConnectionTest, ParametersAndOutputValues) {
    con_->Query("create procedure dbo.GetBalance @id int, @bal money output as\n"
                "select @bal = balance from Clients where id = @id\nreturn 3");
    // The arguments are matched by position, so @b here may feed @bal there. @b starts as null,
    // and the last field marks it as an output value: Execute writes the result back into this
    // vector, which is why params is not const and is read again after the call.
    std::vector<Parameter> params{{"@id", SqlType::Of(TypeId::Int), Value::Int(1)},
                                  {"@b", SqlType::Of(TypeId::Money), Value(), true}};
    BufferedSink sink;
    BatchOutcome r = con_->Execute("exec dbo.GetBalance @id, @b output", params, sink);
    EXPECT_EQ(r.errorCount, 0);
    EXPECT_TRUE(r.hasReturnStatus);
    EXPECT_EQ(r.returnStatus, 3);
    // The value comes back as money, which is shown with four decimals: 10.5 becomes 10.5000.
    EXPECT_EQ(FormatValue(params[1].value, params[1].type), "10.5000");
}

TEST_F(ConnectionTest, GetdateFollowsTheProcessClock) {
    // The hook holds for the whole process, not just for con_, and the connection was opened
    // before it was set.
    rtl::SetNowHook([] { return rtl::EncodeDateTime(2026, 3, 8, 9, 30, 15, 250); });
    auto res =
        con_->Query("select convert(varchar(23), getdate(), 121), convert(varchar(10), sysdatetime(), 104)");
    // The hook is taken off before the first check, because a failing ASSERT leaves the test at
    // once and would hand the frozen clock to the tests that follow.
    rtl::SetNowHook({});
    ASSERT_EQ(res[0].rows.size(), 1u);
    EXPECT_EQ(res[0].rows[0][0].Str(), "2026-03-08 09:30:15.250");
    EXPECT_EQ(res[0].rows[0][1].Str(), "08.03.2026");
    auto after = con_->Query("select convert(varchar(23), getdate(), 121)")[0].rows[0][0].Str();
    EXPECT_NE(after, "2026-03-08 09:30:15.250") << "without a hook the system clock answers again";
}

TEST_F(ConnectionTest, ResultMetadataNamesTheBaseTable) {
    // The literal is in lower case and has no N prefix, yet it has to find 'Иванов': comparison
    // ignores case for Cyrillic letters too.
    auto res = con_->Query(
        "select c.id, c.name as n, c.balance * 2 as dbl from dbo.Clients c where c.name = 'иванов'");
    ASSERT_EQ(res.size(), 1u);
    const auto& cols = res[0].columns;
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_EQ(cols[0].baseTable, "dbo.Clients");
    EXPECT_EQ(cols[0].baseColumn, "id");
    EXPECT_TRUE(cols[0].identity);
    EXPECT_EQ(cols[1].name, "n");
    EXPECT_EQ(cols[1].type.Name(), "nvarchar(50)");
    // The alias n changes the name alone; the type and the not null still come from the base
    // column.
    EXPECT_FALSE(cols[1].nullable);
    // A computed column belongs to no table, so baseTable is empty, but it keeps the type of its
    // operand: money times int is money, and 10.5 * 2 is shown as 21.0000.
    EXPECT_EQ(cols[2].baseTable, "");
    EXPECT_EQ(cols[2].type.id, TypeId::Money);
    ASSERT_EQ(res[0].rows.size(), 1u);
    EXPECT_EQ(FormatValue(res[0].rows[0][2], cols[2].type), "21.0000");
}

TEST_F(ConnectionTest, StatementErrorsDoNotEndTheBatch) {
    BufferedSink sink;
    con_->Execute(
        "insert into Clients(name) values (null)\nselect 1 as a\nselect cast('x' as int)\nselect 2 as b",
        sink);
    ASSERT_EQ(sink.errors.size(), 2u);
    EXPECT_EQ(sink.errors[0].Number(), 515);
    EXPECT_EQ(sink.errors[0].Line(), 1);
    EXPECT_EQ(sink.errors[1].Number(), 245);
    EXPECT_EQ(sink.errors[1].Line(), 3);
    ASSERT_EQ(sink.results.size(), 1u); // the conversion error ended the batch before "select 2"
}

TEST_F(ConnectionTest, CatalogLookups) {
    con_->Query("create procedure dbo.P @a int, @b nvarchar(20) = N'x', @c decimal(10,2) output as return 0");
    // Names are found with or without brackets and schema, and in any case of letters.
    EXPECT_TRUE(con_->ObjectExists("[dbo].[Clients]"));
    EXPECT_TRUE(con_->ObjectExists("clients"));
    EXPECT_FALSE(con_->ObjectExists("dbo.Nope"));
    EXPECT_EQ(con_->PrimaryKey("dbo.Clients"), std::vector<std::string>{"id"});
    auto cols = con_->TableColumns("dbo.Clients");
    ASSERT_EQ(cols.size(), 4u);
    // Columns come in the order of the create table: id, name, balance, created.
    EXPECT_EQ(cols[2].type.id, TypeId::Money);
    auto ps = con_->RoutineParameters("dbo.P");
    ASSERT_EQ(ps.size(), 3u);
    EXPECT_EQ(ps[1].name, "@b");
    // The length counts characters, as in the declaration, not bytes.
    EXPECT_EQ(ps[1].type.length, 20);
    EXPECT_TRUE(ps[1].hasDefault);
    EXPECT_TRUE(ps[2].output);
    EXPECT_EQ(ps[2].type.Name(), "decimal(10,2)");
}

// A provider asks for the key of its table after every query: the answer follows every change of the
// catalog, made on this connection, on another one, or to a temporary table of the same name.
TEST_F(ConnectionTest, PrimaryKeyFollowsTheCatalog) {
    // the same with the engines lent between calls, the keys answered while this connection's is lent
    for (const bool lending : {false, true}) {
        SCOPED_TRACE(lending ? "engines lent between calls" : "own engines");
        // The guard works for as long as it lives, and the optional lets the first pass go without
        // one. It is declared before other, so it is still in force when other closes at the end
        // of the pass.
        std::optional<ReuseClosedHandles> reuse;
        if (lending) reuse.emplace();
        // Each pass needs a new connection: temporary tables belong to their connection, so the #t
        // of the first pass would be in the way of the second one's create table.
        con_ = Connection::Open((dir_ / "clinic.db").string());
        // The first pass ends with a dbo.Visits keyed by vid; without this drop the second could
        // not create its own.
        con_->Query("if object_id(N'dbo.Visits') is not null drop table dbo.Visits");
        auto other = Connection::Open((dir_ / "clinic.db").string());
        using Key = std::vector<std::string>;
        // The steps build on each other and must keep their order: each change starts from the
        // tables the steps before it left.
        struct Step {
            const char* what;
            Connection* on;       // where the change is made (nullptr: no change)
            const char* batch;    // the change
            const char* table;    // the table asked about on con_
            Key key;              // its key afterwards
        };
        // The table is built inside the loop because its pointers must refer to the connections
        // just opened. A key lists its columns in the order of the constraint, not of the table:
        // primary key (day, id) on a table declared as (id, day) gives day, id. A table without a
        // key and a table that is not there both give an empty list.
        const Step steps[] = {
            {"asked first", nullptr, "", "dbo.Clients", {"id"}},
            {"asked again, other spelling", nullptr, "", "[dbo].[clients]", {"id"}},
            {"a table without a key", &*con_, "create table dbo.Visits (id int not null, day int not null)",
             "dbo.Visits", {}},
            {"its key added here", &*con_, "alter table dbo.Visits add constraint PK_V primary key (day, id)",
             "dbo.Visits", {"day", "id"}},
            {"made again without a key by another connection", &*other,
             "drop table dbo.Visits\ncreate table dbo.Visits (id int not null, day int not null)", "dbo.Visits", {}},
            {"made again by another connection with another key", &*other,
             "drop table dbo.Visits\ncreate table dbo.Visits (vid int primary key, day int)", "dbo.Visits", {"vid"}},
            {"a temporary table", &*con_, "create table #t (a int, b int, primary key (b))", "#t", {"b"}},
            {"the temporary table made again", &*con_, "drop table #t\ncreate table #t (a int primary key, b int)",
             "#t", {"a"}},
            {"a table that is not there", nullptr, "", "dbo.Nope", {}},
        };
        for (const Step& s : steps) {
            if (s.on) s.on->Query(s.batch);
            con_->Query("select 1"); // the provider's query, which sees the catalog as it is now
            EXPECT_EQ(con_->PrimaryKey(s.table), s.key) << s.what;
            // Asking again with no change in between also checks an answer the connection may have
            // kept from the first call.
            EXPECT_EQ(con_->PrimaryKey(s.table), s.key) << s.what << " (asked twice)";
        }
    }
}

TEST_F(ConnectionTest, DefinitionsSurviveReopeningAndReachOtherConnections) {
    // This connection is opened before the view exists, so it has to notice a definition made
    // later by another one.
    auto other = Connection::Open((dir_ / "clinic.db").string());
    con_->Query("create view dbo.vRich as select name from Clients where balance > 5");
    auto res = other->Query("select name from dbo.vRich");
    ASSERT_EQ(res[0].rows.size(), 1u);
    EXPECT_EQ(res[0].rows[0][0].Str(), "Иванов");
    con_.reset();
    auto again = Connection::Open((dir_ / "clinic.db").string());
    // Of the balances 10.5 and 2 just the first is above 5, hence one row.
    EXPECT_EQ(again->Query("select count(*) from vRich")[0].rows[0][0].AsInt(), 1);
}

TEST_F(ConnectionTest, ThreadsWithTheirOwnConnections) {
    std::vector<std::thread> ts;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value, since the loop changes it while the threads run. Each thread
        // opens its own connection and they all write to the same file, so the inserts have to
        // wait for each other rather than fail.
        ts.emplace_back([this, t] {
            auto c = Connection::Open((dir_ / "clinic.db").string());
            for (int i = 0; i < 25; ++i)
                c->Query("insert into Clients(name) values ('t" + std::to_string(t) + "')");
        });
    }
    for (auto& t : ts)
        t.join();
    // 4 threads with 25 inserts each, plus the 2 rows of SetUp, make 102. The joins above must
    // come first, or rows could still be on their way.
    EXPECT_EQ(con_->Query("select count(*) from Clients")[0].rows[0][0].AsInt(), 102);
}

TEST_F(ConnectionTest, BackupDatabaseWritesAConsistentCopy) {
    std::string file = (dir_ / "clinic.bcd").string();
    std::string sql = "BACKUP DATABASE [clinic] TO DISK = N'" + file + "' WITH PASSWORD = N'x', INIT";
    BufferedSink sink;
    con_->Execute(sql, sink);
    // The message is built just when the check fails, and then errors[0] exists.
    ASSERT_TRUE(sink.errors.empty()) << sink.errors[0].what();
    con_->Execute(sql, sink); // INIT overwrites
    EXPECT_TRUE(sink.errors.empty());
    ConnectionOptions existing;
    // With create off, a missing backup cannot be hidden by a new empty database made in its
    // place. The backup is itself a database file that opens like any other.
    existing.create = false;
    auto copy = Connection::Open(file, existing);
    EXPECT_EQ(copy->Query("select count(*) from Clients")[0].rows[0][0].AsInt(), 2);
    BufferedSink again;
    // The file is there by now, and without INIT the backup is refused with 3013.
    con_->Execute("BACKUP DATABASE [clinic] TO DISK = N'" + file + "'", again);
    ASSERT_EQ(again.errors.size(), 1u);
    EXPECT_EQ(again.errors[0].Number(), 3013);
}

TEST_F(ConnectionTest, AttachedDatabaseByThreePartNames) {
    {
        // The block closes this connection before the file is attached below.
        auto k = Connection::Open((dir_ / "kladr.db").string());
        k->Query("create table dbo.KLADR (CODE varchar(13) primary key, NAME nvarchar(40))\n"
                 "insert into KLADR values ('7700000000000', N'Москва')");
    }
    // The first argument is the name queries use, independent of the file's name. In
    // KLADR.DBO.KLADR it stands first, followed by the schema and the table of the same name.
    con_->Attach("KLADR", (dir_ / "kladr.db").string());
    auto res = con_->Query("select NAME from KLADR.DBO.KLADR where CODE = '7700000000000'");
    ASSERT_EQ(res[0].rows.size(), 1u);
    EXPECT_EQ(res[0].rows[0][0].Str(), "Москва");
}

} // namespace

// ---- batches that run on: the command time-out, the thread's cancel flag, the bound of a value ----

namespace {

// Batches that never end by themselves, each inside a transaction that has written a row.
struct Runaway {
    const char* name;
    std::string batch;
};
std::vector<Runaway> Runaways() {
    // The transaction is opened and not committed, so a row 'half done' that can be counted
    // afterwards means the rollback did not happen.
    const std::string begin = "begin tran insert into Clients(name) values (N'half done')\n";
    return {
        {"a loop", begin + "declare @i int = 0 while 1 = 1 set @i = @i + 1"},
        {"a loop inside TRY", begin + "declare @i int = 0\nbegin try while 1 = 1 set @i = @i + 1 end try\n"
                                      "begin catch select N'caught' end catch"},
        {"a recursive query without a bound",
         begin + "with n(i) as (select 1 union all select i + 1 from n) select count(*) from n "
                 "option (maxrecursion 0)"},
        {"a procedure that loops", begin + "exec dbo.Spin"},
    };
}

// The last batch of Runaways calls dbo.Spin, so a test must call this before it runs them. The
// procedure has a batch to itself because CREATE PROCEDURE takes the rest of its batch as the
// body.
void MakeSpin(Connection& con) {
    con.Query("create procedure dbo.Spin as begin declare @i int = 0 while 1 = 1 set @i = @i + 1 end");
}

} // namespace

TEST_F(ConnectionTest, ARunawayBatchEndsAtItsCommandTimeOutAndLeavesNothingHalfDone) {
    // a clock that moves a tenth of a second each time the engine reads it
    auto reads = std::make_shared<std::atomic<long long>>(0);
    ConnectionOptions o;
    // The counter is shared through a pointer because a std::function may be copied, and all
    // copies must go on counting together. It is not set back between batches, so each batch needs
    // its time-out measured from its own start.
    o.clock = [reads] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(100 * ++*reads)); };
    auto con = Connection::Open((dir_ / "clinic.db").string(), o);
    // At a tenth of a second per reading, 30 seconds are over after about 300 readings, so a batch
    // ends quickly in real time.
    con->SetCommandTimeout(30);
    MakeSpin(*con_);
    for (const auto& c : Runaways()) {
        SCOPED_TRACE(c.name);
        BufferedSink sink;
        con->Execute(c.batch, sink);
        ASSERT_EQ(sink.errors.size(), 1u);
        EXPECT_EQ(sink.errors[0].Number(), kTimeoutErrorNumber);
        EXPECT_EQ(sink.errors[0].Message(), "Query timeout expired");
        // The batch with TRY would return a row 'caught' if its CATCH block could take the
        // time-out and carry on.
        for (const auto& r : sink.results)
            for (const auto& row : r.rows)
                EXPECT_NE(row[0].Str(), "caught");
        // the transaction is gone: nothing of it stays, and another connection writes at once
        EXPECT_EQ(con->TranCount(), 0);
        EXPECT_EQ(con_->Query("select count(*) from Clients")[0].rows[0][0].AsInt(), 2);
        con_->Query("update Clients set balance = balance + 1 where id = 1");
        // the connection runs the next batch as usual
        EXPECT_EQ(con->Query("select count(*) from Clients")[0].rows[0][0].AsInt(), 2);
    }
}

TEST_F(ConnectionTest, ABatchWhoseThreadIsCancelledEndsAndRollsBack) {
    // Declared before con, so that it outlives the connection whose clock refers to it.
    rtl::CancelFlag flag;
    auto reads = std::make_shared<std::atomic<long long>>(0);
    ConnectionOptions o;
    // the flag is set while the batch runs, once the engine has looked at the clock fifty times
    o.clock = [reads, &flag] {
        // The comparison is with exactly 50, so the flag is set once for each time the count
        // starts from zero.
        if (++*reads == 50) flag.Set();
        return std::chrono::steady_clock::time_point{};
    };
    auto con = Connection::Open((dir_ / "clinic.db").string(), o);
    // The clock stands still, so this limit is not reached and the flag alone ends the batch.
    con->SetCommandTimeout(3600);
    MakeSpin(*con_);
    for (const auto& c : Runaways()) {
        SCOPED_TRACE(c.name);
        // Both must be set back for each batch. A flag still set would keep the next batch from
        // starting, and a count already past 50 would not meet it again, so the loop would run on.
        flag.Reset();
        *reads = 0;
        BufferedSink sink;
        {
            // The flag binds this thread just inside the block. The checks below run on the same
            // thread while the flag is still set, and would be cancelled too if the scope reached
            // them.
            rtl::ScopedCancel scope(flag);
            con->Execute(c.batch, sink);
        }
        ASSERT_EQ(sink.errors.size(), 1u);
        EXPECT_EQ(sink.errors[0].Number(), 3980);
        EXPECT_EQ(con->TranCount(), 0);
        EXPECT_EQ(con_->Query("select count(*) from Clients")[0].rows[0][0].AsInt(), 2);
        con_->Query("update Clients set balance = balance + 1 where id = 1");
    }
    // a batch of a thread whose flag stays set does not start; without the flag it runs
    {
        // The flag is still set from the last round of the loop, as nothing has reset it since.
        rtl::ScopedCancel scope(flag);
        BufferedSink sink;
        con->Execute("insert into Clients(name) values (N'late')", sink);
        ASSERT_EQ(sink.errors.size(), 1u);
        EXPECT_EQ(sink.errors[0].Number(), 3980);
    }
    EXPECT_EQ(con->Query("select count(*) from Clients")[0].rows[0][0].AsInt(), 2);
}

TEST_F(ConnectionTest, AValueBeyondTheBoundEndsTheBatchWithAClearError) {
    // the bound of the test's connection: a megabyte (the default is kMaxValueBytes)
    ConnectionOptions o;
    o.maxValueBytes = 1u << 20;
    auto con = Connection::Open((dir_ / "clinic.db").string(), o);
    BufferedSink sink;
    // The text doubles each time: 1, 2, 4 and so on, so 20 rounds would make 1,048,576 characters.
    // The bound is met after a few steps, not after a long run.
    con->Execute("declare @s nvarchar(max) = N'x', @n int = 0\n"
                  "while 1 = 1 begin set @s = @s + @s set @n = @n + 1 end",
                  sink);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].Number(), 1101);
    EXPECT_NE(sink.errors[0].Message().find("1 MB at most"), std::string::npos) << sink.errors[0].Message();
    // a value the bound holds is made and read
    EXPECT_EQ(con->Query("select len(replicate(cast(N'x' as nvarchar(max)), 200000))")[0].rows[0][0].AsInt(), 200000);
    EXPECT_EQ(con->Query("select count(*) from Clients")[0].rows[0][0].AsInt(), 2);
}

TEST_F(ConnectionTest, BackupsAreWrittenIntoTheBackupFolderOnly) {
    const fs::path folder = dir_ / "backup";
    fs::create_directories(folder);
    ConnectionOptions o;
    // The folder binds con alone; con_, opened without it, is not used for the backups here.
    o.backupFolder = folder.string();
    auto con = Connection::Open((dir_ / "clinic.db").string(), o);
    {
        // The block closes the stream, so the text is on disk before a backup is aimed at this
        // file.
        std::ofstream key(folder / "install.key");
        key << "secret\n";
    }
    // 3201 stands for a place that is not allowed, 3241 for a file in the right place that INIT
    // may not overwrite because it is no backup.
    const std::vector<std::pair<std::string, int>> refused = {
        {(dir_ / "clinic.bcd").string(), 3201},              // beside the database, outside the folder
        {(folder / ".." / "x.bcd").string(), 3201},          // climbing out
        {"x.bcd", 3201},                                     // relative to the working folder
        {folder.string(), 3201},                             // the folder itself
        {"", 3201},                                          // no file
        {(dir_ / "clinic.db").string(), 3201},               // the database
        {(folder / "install.key").string(), 3241},           // inside, but not a backup
    };
    for (const auto& [file, number] : refused) {
        SCOPED_TRACE(file);
        BufferedSink sink;
        con->Execute("BACKUP DATABASE [clinic] TO DISK = N'" + file + "' WITH INIT", sink);
        ASSERT_EQ(sink.errors.size(), 1u);
        EXPECT_EQ(sink.errors[0].Number(), number) << sink.errors[0].Message();
        if (number == 3201) {
            EXPECT_NE(sink.errors[0].Message().find("backup folder"), std::string::npos) << sink.errors[0].Message();
        }
    }
    // A refusal must come before anything is written: no file appears outside the folder, and the
    // key file keeps its text.
    EXPECT_FALSE(fs::exists(dir_ / "clinic.bcd"));
    EXPECT_FALSE(fs::exists(dir_ / "x.bcd"));
    std::ifstream key(folder / "install.key");
    std::string line;
    std::getline(key, line);
    EXPECT_EQ(line, "secret");
    con->Query("BACKUP DATABASE [clinic] TO DISK = N'" + (folder / "clinic.bcd").string() + "' WITH INIT");
    EXPECT_TRUE(fs::exists(folder / "clinic.bcd"));
}

TEST_F(ConnectionTest, BackupWithInitKeepsTheLastBackupUntilTheNewOneIsWhole) {
    const std::string file = (dir_ / "clinic.bcd").string();
    const std::string backup = "BACKUP DATABASE [clinic] TO DISK = N'" + file + "' WITH INIT";
    con_->Query(backup);
    // The 3000 rows make the copy long enough to be stopped midway, and tell the backups apart: 2
    // rows in the first, 3002 in the later one. One transaction spares 3000 separate commits.
    con_->Query("begin tran declare @i int = 0 while @i < 3000 begin insert into Clients(name) values (N'n') "
                "set @i = @i + 1 end commit");
    // A backup that stops in the middle of its copy: the clock runs out once the copy has begun.
    auto reads = std::make_shared<std::atomic<long long>>(0);
    ConnectionOptions o;
    o.clock = [reads] {
        // The first two readings give zero and the later ones ten hours, far past the limit of 30
        // seconds. Nothing else may run on con before the backup, since its readings would use up
        // the first two.
        return std::chrono::steady_clock::time_point(std::chrono::hours(++*reads > 2 ? 10 : 0));
    };
    auto con = Connection::Open((dir_ / "clinic.db").string(), o);
    con->SetCommandTimeout(30);
    BufferedSink sink;
    con->Execute(backup, sink);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].Number(), kTimeoutErrorNumber);
    // Each call opens the file anew, so it sees what is on disk now, and closes it again before
    // the next backup replaces it.
    auto countIn = [&](const std::string& path) {
        ConnectionOptions existing;
        existing.create = false;
        return Connection::Open(path, existing)->Query("select count(*) from Clients")[0].rows[0][0].AsInt();
    };
    EXPECT_EQ(countIn(file), 2); // the last good backup, whole
    // A backup that ends replaces it whole, and leaves nothing else beside it.
    con_->Query(backup);
    EXPECT_EQ(countIn(file), 3002);
    // This covers the stopped backup as well as the finished one: neither may leave a partial copy
    // behind.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << entry.path();
}

TEST_F(ConnectionTest, CommitsAreDurableUnlessAskedOtherwise) {
    EXPECT_TRUE(con_->CommitsAreDurable());
    ConnectionOptions fast;
    fast.durableCommits = false;
    EXPECT_FALSE(Connection::Open((dir_ / "clinic.db").string(), fast)->CommitsAreDurable());
    {
        // a handle a closed connection left for reuse is made durable again
        ReuseClosedHandles reuse;
        // With reuse in force, closing this connection leaves its handle, still set to fast
        // commits, for the next one that opens the file. That one asks for the default and must
        // not inherit the setting.
        Connection::Open((dir_ / "clinic.db").string(), fast).reset();
        EXPECT_TRUE(Connection::Open((dir_ / "clinic.db").string())->CommitsAreDurable());
    }
}
