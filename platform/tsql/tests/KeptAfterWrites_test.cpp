// Kept results outlive a commit that wrote none of the tables their batch read, and only such a commit:
// whatever is written between two runs (by the connection itself, another connection, a plain SQLite
// handle, another process; through views, inline functions, triggers, foreign keys' actions; DDL,
// rolled back and failed transactions), the batch must answer as a connection that keeps nothing.

#include "tsql/Connection.h"
#include "tsql/tests/BatchDump.h"
#include "tsql/tests/OtherProcess.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace tsql;
using tsql::testing::Dump;
using tsql::testing::RunInOtherProcess;

namespace {

// SQL run on a plain SQLite handle of the file, as a program that is not the engine writes it.
void RunOnPlainHandle(const std::string& db, const char* sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    sqlite3_busy_timeout(h, 5000);
    char* err = nullptr;
    const int rc = sqlite3_exec(h, sql, nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(h);
}

enum class By {
    Itself,       // the connection that keeps results
    Other,        // another connection of the process
    OtherTwice,   // two other connections in turn, each its own change
    PlainHandle,  // SQL on a plain SQLite handle of the process (as another program's)
    OtherProcess, // the tsql shell
};

struct WriteCase {
    const char* name;
    const char* batch; // recorded, kept, run again after the change
    By by;
    const char* change;
    bool stays;                      // still answered from kept results after the change
    const char* second = nullptr;    // By::OtherTwice: the second connection's change
    bool changesAnswer = false;      // the answer after the change differs from the one before
};

class KeptAfterWritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tsql_kept_writes_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = (dir_ / "kept.db").string();
        {
            auto con = Connection::Open(file_);
            con->Query("create table dbo.Stock (id int primary key, name nvarchar(20) not null)\n"
                       "insert into dbo.Stock values (1, N'Бинт'), (2, N'Шприц'), (3, N'Вата')\n"
                       "create table dbo.Part (id int primary key, stock int not null references dbo.Stock (id) "
                       "on delete cascade)\n"
                       "insert into dbo.Part values (10, 1), (20, 2), (21, 2)\n"
                       "create table dbo.Other (id int primary key, v int null)\n"
                       "create table dbo.Log (id int identity primary key, what nvarchar(20) null)\n"
                       "create table dbo.Quiet (a int null)");
            con->Query("create view dbo.StockNames as select id, name from dbo.Stock where id > 1");
            con->Query("create function dbo.StockFrom (@min int) returns table as return "
                       "(select id, name from dbo.Stock where id >= @min)");
        }
        // a trigger on the log (made as SQLite's own: the engine has none of its own) renames a stock
        RunOnPlainHandle(file_, "create trigger \"LogRenames\" after insert on \"Log\" begin "
                                "update \"Stock\" set \"name\" = new.\"what\" where \"id\" = 3 "
                                "and new.\"what\" is not null; end");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::unique_ptr<Connection> Open(size_t keptBytes) {
        ConnectionOptions o;
        o.resultCacheBytes = keptBytes;
        return Connection::Open(file_, o);
    }

    fs::path dir_;
    std::string file_;
};

TEST_F(KeptAfterWritesTest, AWriteDropsOnlyTheBatchesThatReadWhatItWrote) {
    const char* stock = "select id, name from dbo.Stock order by id";
    const WriteCase cases[] = {
        {"another table, by another connection", stock, By::Other, "insert into dbo.Other values (1, 1)", true},
        {"another table, by itself", stock, By::Itself, "insert into dbo.Other values (7, 2)", true},
        {"another table in a transaction", stock, By::Other,
         "begin tran insert into dbo.Other values (1, 1) update dbo.Quiet set a = 1 commit", true},
        {"other tables by two connections in turn", stock, By::OtherTwice, "insert into dbo.Other values (1, 1)",
         true, "insert into dbo.Quiet values (5)"},
        {"a delete of every row of another table", stock, By::Other, "delete from dbo.Quiet", true},
        {"a rolled back transaction", stock, By::Other,
         "begin tran update dbo.Stock set name = N'нет' where id = 1 rollback", true},
        {"a failed write", stock, By::Other, "insert into dbo.Stock values (1, N'дубль')", true},
        {"the table it reads, by another connection", stock, By::Other,
         "update dbo.Stock set name = N'Марля' where id = 2", false, nullptr, true},
        {"the table it reads, by itself", stock, By::Itself, "delete from dbo.Stock where id = 3", false, nullptr,
         true},
        // SQLite writes no page for a row set to what it was: the file stays as it was
        {"the table it reads, a row set to what it was", stock, By::Other,
         "update dbo.Stock set name = N'Шприц' where id = 2", true},
        {"the table it reads, after another one", stock, By::OtherTwice, "insert into dbo.Other values (1, 1)", false,
         "update dbo.Stock set name = N'Марля' where id = 1", true},
        {"the table it reads in a transaction", stock, By::Other,
         "begin tran insert into dbo.Other values (2, 2) update dbo.Stock set name = N'Ф' where id = 1 commit",
         false, nullptr, true},
        {"through a view", "select * from dbo.StockNames order by id", By::Other,
         "update dbo.Stock set name = N'Марля' where id = 2", false, nullptr, true},
        {"a view, another table written", "select * from dbo.StockNames order by id", By::Other,
         "insert into dbo.Other values (3, 3)", true},
        {"through an inline function", "select * from dbo.StockFrom(2) order by id", By::Other,
         "update dbo.Stock set name = N'Марля' where id = 3", false, nullptr, true},
        {"through a trigger of another table", stock, By::Other, "insert into dbo.Log (what) values (N'Йод')", false,
         nullptr, true},
        {"a trigger that writes nothing read", "select count(*) n from dbo.Other", By::Other,
         "insert into dbo.Log (what) values (null)", true},
        {"through a foreign key's cascade", "select id, stock from dbo.Part order by id", By::Other,
         "delete from dbo.Stock where id = 2", false, nullptr, true},
        {"the count of a table", "select count(*) n from dbo.Other", By::Other, "insert into dbo.Other values (9, 9)",
         false, nullptr, true},
        {"every row of the table it reads deleted", "select id, stock from dbo.Part order by id", By::Other,
         "delete from dbo.Part", false, nullptr, true},
        {"DDL of another table", stock, By::Other, "create table dbo.Later (a int)", false},
        {"a plain handle, another table", stock, By::PlainHandle, "insert into \"Other\" values (4, 4)", false},
        {"another process, another table", stock, By::OtherProcess, "insert into dbo.Other values (5, 5)", false},
        {"another process, the table it reads", stock, By::OtherProcess,
         "update dbo.Stock set name = N'Марля' where id = 1", false, nullptr, true},
    };
    const fs::path pristine = dir_ / "pristine.db";
    fs::copy_file(file_, pristine);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto keeps = Open(2000 * 1024);
            Dump(*keeps, c.batch); // marked as run
            const std::string before = Dump(*keeps, c.batch); // kept
            const int64_t answered = keeps->KeptAnswers();
            EXPECT_EQ(Dump(*keeps, c.batch), before);
            ASSERT_EQ(keeps->KeptAnswers(), answered + 1) << "kept before the change";
            switch (c.by) {
            case By::Itself:
                Dump(*keeps, c.change);
                break;
            case By::Other:
                Dump(*Open(0), c.change);
                break;
            case By::OtherTwice: {
                auto first = Open(0), second = Open(0);
                Dump(*first, c.change);
                Dump(*second, c.second);
                break;
            }
            case By::PlainHandle:
                RunOnPlainHandle(file_, c.change);
                break;
            case By::OtherProcess:
                RunInOtherProcess(file_, dir_, c.change);
                break;
            }
            const int64_t beforeAfter = keeps->KeptAnswers();
            const std::string after = Dump(*keeps, c.batch);
            EXPECT_EQ(keeps->KeptAnswers() - beforeAfter, c.stays ? 1 : 0);
            EXPECT_EQ(after, Dump(*Open(0), c.batch)) << "as a connection that keeps nothing";
            if (c.changesAnswer)
                EXPECT_NE(after, before);
            else
                EXPECT_EQ(after, before);
        }
        fs::copy_file(pristine, file_, fs::copy_options::overwrite_existing);
    }
}

// A statement prepared before a trigger was made writes, once SQLite has prepared it again inside its
// step, what the trigger writes too: its commit must not pass for one that wrote its table alone.
TEST_F(KeptAfterWritesTest, AStatementPreparedAgainAfterAChangeOfTheSchema) {
    auto writer = Open(0), keeps = Open(2000 * 1024);
    const std::string insert = "insert into dbo.Other values (@id, 1)";
    std::vector<Parameter> one{{"@id", SqlType::Of(TypeId::Int), Value::Int(1)}};
    ASSERT_EQ(Dump(*writer, insert, &one), "affected 1\n"); // prepared, kept by the writer's engine
    RunOnPlainHandle(file_, "create trigger \"OtherRenames\" after insert on \"Other\" begin "
                            "update \"Stock\" set \"name\" = 'renamed' where \"id\" = 1; end");
    const char* stock = "select id, name from dbo.Stock order by id";
    Dump(*keeps, stock);
    const std::string before = Dump(*keeps, stock);
    const int64_t answered = keeps->KeptAnswers();
    EXPECT_EQ(Dump(*keeps, stock), before);
    ASSERT_EQ(keeps->KeptAnswers(), answered + 1);
    std::vector<Parameter> two{{"@id", SqlType::Of(TypeId::Int), Value::Int(2)}};
    ASSERT_EQ(Dump(*writer, insert, &two), "affected 1\n");
    const std::string after = Dump(*keeps, stock);
    EXPECT_EQ(keeps->KeptAnswers(), answered + 1);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, Dump(*Open(0), stock));
}

// Two sessions write their own tables over and over while a third runs batches kept across their
// commits: each answer holds at least what was committed before it was asked, and the batch of a
// table nobody writes is answered from kept results.
TEST_F(KeptAfterWritesTest, WritersOfOtherTablesWhileKeptBatchesAnswer) {
    constexpr int kRows = 150;
    // each writer's rows: begun (its commit may be seen from then on) and committed
    std::atomic<int> begunOther{0}, begunQuiet{0}, committedOther{0}, committedQuiet{0};
    auto writer = [&](const char* table, std::atomic<int>& begun, std::atomic<int>& committed) {
        auto con = Open(0);
        for (int i = 1; i <= kRows; ++i) {
            begun.store(i);
            const std::string sql = std::string("insert into dbo.") + table + " values (" + std::to_string(i) +
                                    (std::string(table) == "Other" ? ", 0)" : ")");
            ASSERT_EQ(Dump(*con, sql), "affected 1\n");
            committed.store(i);
        }
    };
    auto keeps = Open(2000 * 1024);
    const std::string stock = Dump(*Open(0), "select id, name from dbo.Stock order by id");
    std::thread a(writer, "Other", std::ref(begunOther), std::ref(committedOther)),
        b(writer, "Quiet", std::ref(begunQuiet), std::ref(committedQuiet));
    int64_t stockAnswers = 0;
    auto count = [](const std::string& dump) {
        const size_t at = dump.rfind(':');
        return at == std::string::npos ? -1 : std::stoi(dump.substr(at + 1));
    };
    for (bool done = false; !done;) {
        done = committedOther.load() == kRows && committedQuiet.load() == kRows;
        const int otherBefore = committedOther.load(), quietBefore = committedQuiet.load();
        const int other = count(Dump(*keeps, "select count(*) n from dbo.Other"));
        const int quiet = count(Dump(*keeps, "select count(*) n from dbo.Quiet"));
        EXPECT_GE(other, otherBefore);
        EXPECT_LE(other, begunOther.load());
        EXPECT_GE(quiet, quietBefore);
        EXPECT_LE(quiet, begunQuiet.load());
        const int64_t answered = keeps->KeptAnswers();
        EXPECT_EQ(Dump(*keeps, "select id, name from dbo.Stock order by id"), stock);
        stockAnswers += keeps->KeptAnswers() - answered;
    }
    a.join();
    b.join();
    EXPECT_EQ(count(Dump(*keeps, "select count(*) n from dbo.Other")), kRows);
    EXPECT_EQ(count(Dump(*keeps, "select count(*) n from dbo.Quiet")), kRows);
    EXPECT_GT(stockAnswers, 0) << "the batch nobody's commits touch is answered from kept results";
}

} // namespace
