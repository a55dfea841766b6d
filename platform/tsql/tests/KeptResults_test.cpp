// A connection answers a batch of queries run again from the results it kept while the file stayed as
// it was: whatever happens between the two runs (changes by the connection itself, by another one, by
// another process, transactions, session settings, temporary tables, functions whose value changes),
// it must answer exactly as a connection that keeps nothing.

#include "tsql/Connection.h"
#include "tsql/tests/BatchDump.h"
#include "tsql/tests/OtherProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace tsql;
using tsql::testing::Dump;
using tsql::testing::RunInOtherProcess;

namespace {

// Who makes the change between the runs.
enum class By {
    Nobody,
    Both,         // a session's own state: run on the connection that keeps and on the one that does not
    Itself,       // the connection that keeps results writes
    Other,        // another connection of the process
    OtherProcess, // the tsql shell
    OtherFile,    // another connection writes the attached file
};

struct KeptCase {
    const char* batch;
    bool kept;          // answered from kept results when nothing happened in between
    By by = By::Nobody; // what happens before the third run
    const char* change = nullptr;
    bool changes = false;        // the third run answers otherwise than the second
    bool anew = false;           // every run answers otherwise (the clock, NEWID, a procedure's writes)
    bool unlike = false;         // the two connections answer otherwise (NEWID, RAND): not compared
    const char* setup = nullptr; // run on both connections first
    bool stays = false;          // still answered from kept results after the change (it wrote none of
                                 // the tables the batch reads)
};

class KeptResultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tsql_kept_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = (dir_ / "kept.db").string();
        other_ = (dir_ / "other.db").string();
        auto con = Connection::Open(file_);
        con->Query(
            "create table dbo.T (id int primary key, name nvarchar(20) null, d datetime null, "
            "g uniqueidentifier null, amount money null)\n"
            "insert into dbo.T values (1, N'Ёж', '20200102', '6F9619FF-8B86-D011-B42D-00C04FC964F1', 1.5), "
            "(2, 'b', null, null, null), (3, 'c', '20210315 10:20', null, -2)\n"
            "create table dbo.U (a int)");
        con->Query("create view dbo.V as select id, name from dbo.T where id > 1");
        con->Query("create view dbo.VNow as select id, getdate() now from dbo.T");
        con->Query("create function dbo.F (@id int) returns nvarchar(20) as begin "
                   "return (select name from dbo.T where id = @id) end");
        con->Query("create function dbo.Rows (@min int) returns table as return (select id from dbo.T where "
                   "id >= @min)");
        con->Query("create procedure dbo.P as insert into dbo.U values (1) select count(*) c from dbo.U");
        Connection::Open(other_)->Query("create table dbo.X (a int) insert into dbo.X values (7)");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A connection with a clock of its own that moves one second at each reading.
    std::unique_ptr<Connection> Open(size_t keptBytes) {
        ConnectionOptions o;
        o.resultCacheBytes = keptBytes;
        auto ticks = std::make_shared<int64_t>(MakeTicks(2026, 1, 1));
        o.now = [ticks] { return *ticks += kTicksPerSecond; };
        auto con = Connection::Open(file_, o);
        con->Attach("OTHERDB", other_);
        return con;
    }

    fs::path dir_;
    std::string file_, other_;
};

TEST_F(KeptResultsTest, AnswersAsAConnectionThatKeepsNothing) {
    const KeptCase cases[] = {
        // kept, and a change by anyone is seen
        {"select * from dbo.T order by id", true},
        {"select * from dbo.T order by id", true, By::Itself, "update dbo.T set name = 'zz' where id = 1",
         true},
        {"select * from dbo.T order by id", true, By::Other, "insert into dbo.T (id) values (4)", true},
        {"select * from dbo.T order by id", true, By::OtherProcess, "delete from dbo.T where id = 3", true},
        {"select * from dbo.T order by id", true, By::Other, "alter table dbo.T add extra int null", true},
        {"select * from dbo.T order by id", true, By::Other, "insert into dbo.U values (1)", false, false, false,
         nullptr, true},
        {"select * from dbo.V", true, By::Itself, "update dbo.T set name = 'v' where id = 2", true},
        {"select * from dbo.Rows(2)", true, By::OtherProcess, "insert into dbo.T (id) values (9)", true},
        {"select count(*) n from dbo.T select max(d) m, sum(amount) s from dbo.T where id = 3", true,
         By::Other, "update dbo.T set amount = 5 where id = 3", true},
        {"select name from sys.tables order by name", true, By::Other, "create table dbo.W (a int)", true},
        {"select @@spid s, suser_sname() u, host_name() h, db_name() d", true},
        {"select id from dbo.T where name = N'Ёж' and d < '02.03.2020'", true},
        // the session's date format reads the texts of the batch
        {"select cast('02.01.2020' as datetime) d", true, By::Both, "set dateformat mdy", true},
        // errors are not kept: each run reports them
        {"select 1 / 0", false},
        {"select * from dbo.Missing", false},
        {"select cast('x' as int)", false},
        // what may answer otherwise with nothing changed in the file is not kept
        {"select getdate() now", false, By::Nobody, nullptr, false, true},
        {"select * from dbo.VNow", false, By::Nobody, nullptr, false, true},
        {"select newid() g", false, By::Nobody, nullptr, false, true, true},
        {"select rand() r", false, By::Nobody, nullptr, false, true, true},
        {"select dbo.F(1) f", false, By::Itself, "update dbo.T set name = 'f' where id = 1", true},
        {"select object_id('tempdb..#t') o", false, By::Both, "create table #t (a int)", true},
        {"select * from #t", false, By::Both, "insert into #t values (2)", true, false, false,
         "create table #t (a int) insert into #t values (1)"},
        {"declare @v table (a int) insert into @v values (1) select * from @v", false},
        {"select * from OTHERDB.dbo.X", false, By::OtherFile, "insert into dbo.X values (8)", true},
        {"set nocount on select * from dbo.T", false},
        {"select count(*) c from dbo.T select @@rowcount r", false},
        {"exec dbo.P", false, By::Nobody, nullptr, false, true, true},
    };
    const fs::path pristine = dir_ / "pristine.db", pristineOther = dir_ / "pristine_other.db";
    fs::copy_file(file_, pristine);
    fs::copy_file(other_, pristineOther);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.batch);
        {
            auto keeps = Open(2000 * 1024), plain = Open(0);
            if (c.setup) {
                Dump(*keeps, c.setup);
                Dump(*plain, c.setup);
            }
            auto run = [&](int64_t answeredFromKept) {
                const int64_t before = keeps->KeptAnswers();
                std::string kept = Dump(*keeps, c.batch);
                EXPECT_EQ(keeps->KeptAnswers() - before, answeredFromKept);
                if (!c.unlike) {
                    EXPECT_EQ(kept, Dump(*plain, c.batch));
                }
                return kept;
            };
            // a batch is kept from its second run on: the first only marks it as run
            run(0);
            const std::string first = run(0);
            const std::string second = run(c.kept ? 1 : 0);
            if (c.anew)
                EXPECT_NE(first, second);
            else
                EXPECT_EQ(first, second);
            switch (c.by) {
            case By::Nobody:
                break;
            case By::Both:
                Dump(*keeps, c.change);
                Dump(*plain, c.change);
                break;
            case By::Itself:
                EXPECT_EQ(Dump(*keeps, c.change).find("error"), std::string::npos);
                break;
            case By::Other:
                Connection::Open(file_)->Query(c.change);
                break;
            case By::OtherProcess:
                RunInOtherProcess(file_, dir_, c.change);
                break;
            case By::OtherFile:
                Connection::Open(other_)->Query(c.change);
                break;
            }
            const std::string third = run(c.kept && (c.by == By::Nobody || c.stays) ? 1 : 0);
            if (c.changes || c.anew)
                EXPECT_NE(third, second);
            else
                EXPECT_EQ(third, second);
        }
        // every connection is closed: the next case starts from the files as they were
        fs::copy_file(pristine, file_, fs::copy_options::overwrite_existing);
        fs::copy_file(pristineOther, other_, fs::copy_options::overwrite_existing);
    }
}

TEST_F(KeptResultsTest, ParametersTransactionsAndTheRowCountOfAnAnsweredBatch) {
    auto keeps = Open(2000 * 1024), plain = Open(0);
    // the same text with other values (or another type) of its parameters is another batch
    const std::string byId = "select id, name from dbo.T where id >= @id";
    for (int round = 0; round < 3; ++round) { // kept at the second round, answered at the third
        for (auto value : {Value::Int(1), Value::Int(2), Value::Text("2")}) {
            std::vector<Parameter> ps{{"@id",
                                       value.Kind() == ValueKind::Text ? SqlType::String(TypeId::VarChar, 5)
                                                                       : SqlType::Of(TypeId::Int),
                                       value}};
            std::vector<Parameter> same = ps;
            EXPECT_EQ(Dump(*keeps, byId, &ps), Dump(*plain, byId, &same));
        }
    }
    EXPECT_EQ(keeps->KeptAnswers(), 3);

    // @@ROWCOUNT after an answered batch is the count of its last query
    const std::string rows = "select * from dbo.T where id > 1";
    Dump(*keeps, rows);
    Dump(*keeps, rows);
    Dump(*keeps, rows);
    EXPECT_EQ(keeps->KeptAnswers(), 4);
    Dump(*plain, rows);
    EXPECT_EQ(Dump(*keeps, "select @@rowcount r"), Dump(*plain, "select @@rowcount r"));

    // inside its own transaction the connection reads its own changes; what it kept before comes back
    // when they are rolled back, and a commit is seen
    const std::string all = "select * from dbo.T order by id";
    const std::string before = Dump(*keeps, all);
    EXPECT_EQ(Dump(*keeps, "begin tran update dbo.T set name = 'tx' where id = 1"), "affected 1\n");
    const int64_t answered = keeps->KeptAnswers();
    const std::string inside = Dump(*keeps, all);
    EXPECT_NE(inside, before);
    EXPECT_EQ(Dump(*keeps, all), inside);
    EXPECT_EQ(keeps->KeptAnswers(), answered);
    EXPECT_EQ(Dump(*plain, all), before) << "the other connection does not see what is not committed";
    Dump(*keeps, "rollback");
    EXPECT_EQ(Dump(*keeps, all), before);
    Dump(*keeps, "begin tran update dbo.T set name = 'tx' where id = 1 commit");
    EXPECT_EQ(Dump(*keeps, all), inside);
    EXPECT_EQ(Dump(*plain, all), inside);
}

TEST_F(KeptResultsTest, KeepsNoMoreThanItsBytes) {
    auto keeps = Open(64 * 1024), plain = Open(0);
    Connection::Open(file_)->Query("create table dbo.Big (id int primary key, t nvarchar(100))");
    Connection::Open(file_)->Query("declare @i int = 0 while @i < 1000 begin "
                                   "insert into dbo.Big values (@i, replicate(N'ы', 50)) set @i += 1 end");
    // too big for the room: answered from the file each time, and alike
    const std::string big = "select * from dbo.Big order by id";
    Dump(*keeps, big);
    EXPECT_EQ(Dump(*keeps, big), Dump(*plain, big));
    EXPECT_EQ(keeps->KeptAnswers(), 0);
    // many small ones: the least recently used go, the last ones stay
    for (int i = 0; i < 2000; ++i)
        for (int run = 0; run < 2; ++run) // kept from the second run on
            Dump(*keeps, "select " + std::to_string(i) + " n from dbo.T where id = 1");
    const int64_t answered = keeps->KeptAnswers();
    EXPECT_EQ(Dump(*keeps, "select 1999 n from dbo.T where id = 1"),
              Dump(*plain, "select 1999 n from dbo.T where id = 1"));
    EXPECT_EQ(keeps->KeptAnswers(), answered + 1);
    Dump(*keeps, "select 0 n from dbo.T where id = 1");
    EXPECT_EQ(keeps->KeptAnswers(), answered + 1);
}

// A sink that writes its own form of the rows puts it beside the kept results and is answered from it
// while they stay; a write drops both; a sink that puts nothing beside them still gets the rows.
TEST_F(KeptResultsTest, WhatASinkPutsBesideKeptResultsLivesAndGoesWithThem) {
    static const char kind = 0;
    struct Forming : ResultSink {
        std::vector<std::string> rows;  // the rows as this sink got them
        std::vector<std::string> aside; // its form beside kept results, when they answer
        bool fromAside = false, tookAside = false;
        int sets = 0;
        int64_t lastCount = -1;
        void OnResultSet(const std::vector<ColumnMeta>&) override {
            ++sets;
            rows = aside; // the last set's rows alone, as a stream keeps them
        }
        void OnRowToKeep(std::vector<Value>& row) override { OnKeptRow(row); }
        void OnKeptRow(const std::vector<Value>& row) override {
            std::string line;
            for (const auto& v : row)
                line += v.ToText() + "|";
            rows.push_back(line);
        }
        void OnResultEnd(int64_t n) override { lastCount = n; }
        bool OnKeptBatch(const KeptAside& aside) override {
            if (aside.kind != &kind) return false;
            this->aside = *static_cast<const std::vector<std::string>*>(aside.value.get());
            fromAside = true;
            return true;
        }
        void OnKeptAside(KeptAside& aside) override {
            aside.kind = &kind;
            aside.value = std::make_shared<const std::vector<std::string>>(rows);
            aside.bytes = 64;
            tookAside = true;
        }
    };
    auto keeps = Open(1 << 20);
    const std::string batch = "select 1 one select id, name from dbo.T order by id";
    auto run = [&] {
        Forming sink;
        std::vector<Parameter> none;
        keeps->Execute(batch, none, sink);
        return sink;
    };
    const Forming first = run(); // runs and is marked
    EXPECT_FALSE(first.tookAside);
    const Forming second = run(); // runs and is kept: the sink's form goes beside
    EXPECT_TRUE(second.tookAside);
    EXPECT_FALSE(second.fromAside);
    const int64_t answered = keeps->KeptAnswers();
    const Forming third = run(); // answered from kept results, its rows from the sink's form
    EXPECT_EQ(keeps->KeptAnswers(), answered + 1);
    EXPECT_TRUE(third.fromAside);
    EXPECT_FALSE(third.tookAside);
    EXPECT_EQ(third.rows, first.rows);
    EXPECT_EQ(third.sets, 2);
    EXPECT_EQ(third.lastCount, 3);
    ASSERT_EQ(first.rows.size(), 3u);
    // a sink of another form gets the rows themselves
    BufferedSink plain;
    std::vector<Parameter> none;
    keeps->Execute(batch, none, plain);
    EXPECT_EQ(keeps->KeptAnswers(), answered + 2);
    ASSERT_EQ(plain.results.size(), 2u);
    EXPECT_EQ(plain.results[1].rows.size(), 3u);
    // after a write the batch runs again and nothing of the old form answers it
    keeps->Query("update dbo.T set name = N'новое' where id = 2");
    const Forming afterWrite = run();
    EXPECT_FALSE(afterWrite.fromAside);
    EXPECT_NE(afterWrite.rows, first.rows);
    EXPECT_EQ(afterWrite.rows[1], "2|новое|");
    const Forming again = run();
    EXPECT_TRUE(again.fromAside);
    EXPECT_EQ(again.rows, afterWrite.rows);
}

} // namespace
