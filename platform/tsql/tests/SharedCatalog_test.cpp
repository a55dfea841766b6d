// The connections of a process to one database read its catalog once and share it: a change of the
// catalog made through one of them must be seen by the others, and never by a connection to another
// file, even one copied from the same file. A closed connection's handle taken over by the next one
// (ReuseClosedHandles) shows nothing of the connection that left it.

#include "tsql/Connection.h"
#include "tsql/tests/BatchDump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace tsql;
using tsql::testing::Answer;

namespace {

class SharedCatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tsql_sharedcat_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = (dir_ / "shared.db").string();
        Connection::Open(file_)->Query("create table dbo.Base (id int primary key, name varchar(20) null)\n"
                                       "insert into dbo.Base values (1, 'one'), (2, 'two')");
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    std::string file_;
};

struct DdlStep {
    const char* ddl;   // run on the connection that changes the catalog
    const char* check; // run on the other one afterwards
    const char* expected;
};

TEST_F(SharedCatalogTest, ChangesOfOneConnectionAreSeenByTheOthers) {
    const DdlStep steps[] = {
        {"create table dbo.T (a int not null, b varchar(10) null)", "insert into dbo.T(a) values (1) select * from dbo.T",
         "1,NULL"},
        {"alter table dbo.T add c varchar(5) not null constraint DF_T_c default 'x'",
         "insert into dbo.T(a) values (2) select a, c from dbo.T order by a", "1,x;2,x"},
        {"alter table dbo.T drop constraint DF_T_c", "insert into dbo.T(a, c) values (3, 'y') select count(*) from dbo.T",
         "3"},
        {"alter table dbo.T alter column b nvarchar(20) null",
         "update dbo.T set b = N'Ёжик' where a = 1 select b from dbo.T where a = 1", "Ёжик"},
        {"alter table dbo.T drop column b", "select * from dbo.T where a = 1", "1,x"},
        {"create view dbo.V as select id, name from dbo.Base where id > 1", "select * from dbo.V", "2,two"},
        {"alter view dbo.V as select name, id * 10 as id10 from dbo.Base", "select * from dbo.V order by id10",
         "one,10;two,20"},
        {"create procedure dbo.P @x int as select @x + 1 as r", "exec dbo.P 41", "42"},
        {"alter procedure dbo.P @x int as select @x * 2 as r, 'new' as w", "exec dbo.P 21", "42,new"},
        {"create function dbo.F(@x int) returns int as begin return @x - 1 end", "select dbo.F(10)", "9"},
        {"alter function dbo.F(@x int) returns int as begin return @x * 3 end", "select dbo.F(10)", "30"},
        {"drop function dbo.F", "select dbo.F(10)", "E4121"},
        {"create function dbo.F(@x int) returns int as begin return @x + 5 end", "select dbo.F(10)", "15"},
        {"create index IX_T_a on dbo.T(a)", "select count(*) from dbo.T where a = 2", "1"},
        {"drop procedure dbo.P", "exec dbo.P 1", "E2812"},
        {"drop view dbo.V", "select * from dbo.V", "E208"},
        {"drop table dbo.T", "select * from dbo.T", "E208"},
        {"select id, name into dbo.Copy from dbo.Base", "select name from dbo.Copy order by id", "one;two"},
    };
    // both directions: the first connection changes, the second reads, and the other way round
    for (int direction = 0; direction < 2; ++direction) {
        auto a = Connection::Open(file_);
        auto b = Connection::Open(file_);
        Connection& changer = direction == 0 ? *a : *b;
        Connection& reader = direction == 0 ? *b : *a;
        // the reader has read (and shares) the catalog before each change
        ASSERT_EQ(Answer(reader, "select count(*) from dbo.Base"), "2");
        for (const auto& step : steps) {
            SCOPED_TRACE(std::string("direction ") + std::to_string(direction) + ": " + step.ddl);
            ASSERT_EQ(Answer(changer, step.ddl), "");
            EXPECT_EQ(Answer(reader, step.check), step.expected);
            // a connection opened now reads the same
            auto fresh = Connection::Open(file_);
            EXPECT_EQ(Answer(*fresh, "select count(*) from dbo.Base"), "2");
        }
        ASSERT_EQ(Answer(changer, "drop table dbo.Copy drop function dbo.F"), "");
    }
}

// A connection finds the functions its statements call once, not per call: a function it changed, or
// dropped and made again, runs as it stands now.
TEST_F(SharedCatalogTest, AConnectionCallsItsFunctionsAsTheyStandNow) {
    auto con = Connection::Open(file_);
    ASSERT_EQ(Answer(*con, "create function dbo.F(@x int) returns int as begin return @x + 1 end"), "");
    ASSERT_EQ(Answer(*con, "create function dbo.G(@x int) returns int as begin return @x * 2 end"), "");
    const char* call = "select dbo.F(id), dbo.G(id) from dbo.Base order by id";
    const DdlStep steps[] = {
        {"select 1 where 0 = 1", call, "2,2;3,4"},
        {"alter function dbo.F(@x int) returns int as begin return @x + 100 end", call, "101,2;102,4"},
        {"drop function dbo.G", call, "E4121"},
        {"create function dbo.G(@x int) returns int as begin return -@x end", call, "101,-1;102,-2"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.ddl);
        Answer(*con, step.ddl);
        EXPECT_EQ(Answer(*con, step.check), step.expected);
        EXPECT_EQ(Answer(*con, step.check), step.expected); // once more, from what was found
    }
}

// A batch run again finds the procedures it calls once, not at every run: a procedure changed, dropped
// or made again, by this connection or another, and a procedure called from one, run as they stand now.
TEST_F(SharedCatalogTest, ABatchCallsItsProceduresAsTheyStandNow) {
    auto con = Connection::Open(file_);
    auto other = Connection::Open(file_);
    ASSERT_EQ(Answer(*con, "create procedure dbo.P @x int as select @x + 1"), "");
    ASSERT_EQ(Answer(*con, "create procedure dbo.Outer @x int as exec dbo.P @x"), "");
    const char* call = "declare @r int exec dbo.P 1 exec dbo.Outer 2 exec @r = dbo.P 3 select @r";
    struct Step {
        Connection* by;
        const char* ddl;
        const char* expected;
    } steps[] = {
        {con.get(), "select 1 where 0 = 1", "2 | 3 | 4 | 0"},
        {con.get(), "alter procedure dbo.P @x int as begin select @x * 10 return 7 end", "10 | 20 | 30 | 7"},
        {other.get(), "alter procedure dbo.P @x int as select -@x", "-1 | -2 | -3 | 0"},
        {con.get(), "drop procedure dbo.P", "NULL E2812 E2812 E2812"},
        {other.get(), "create procedure dbo.P @x int as select @x * 100", "100 | 200 | 300 | 0"},
        {other.get(), "drop procedure dbo.P", "NULL E2812 E2812 E2812"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.ddl);
        ASSERT_EQ(Answer(*step.by, step.ddl), "");
        EXPECT_EQ(Answer(*con, call), step.expected);
        EXPECT_EQ(Answer(*con, call), step.expected); // once more, from what was found
    }
    // the system procedure goes before one of the database's own of the same name
    ASSERT_EQ(Answer(*other, "create procedure dbo.sp_executesql @x nvarchar(20) as select 'own'"), "");
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(Answer(*con, "exec sp_executesql N'select 5'"), "5");
}

TEST_F(SharedCatalogTest, ACopyOfTheFileAndAFileMadeAgainKeepTheirOwnCatalogs) {
    auto original = Connection::Open(file_);
    ASSERT_EQ(Answer(*original, "select count(*) from dbo.Base"), "2");
    const std::string copyFile = (dir_ / "copy.db").string();
    fs::copy_file(file_, copyFile);
    for (const char* ext : {"-wal", "-shm"})
        if (fs::exists(file_ + ext)) fs::copy_file(file_ + ext, copyFile + ext);
    auto copy = Connection::Open(copyFile);
    ASSERT_EQ(Answer(*copy, "alter table dbo.Base add extra int null"), "");
    ASSERT_EQ(Answer(*copy, "create view dbo.OnlyInCopy as select id from dbo.Base"), "");
    // the original, and a connection opened to it now, still have their own catalog
    EXPECT_EQ(Answer(*original, "select * from dbo.Base where id = 1"), "1,one");
    EXPECT_EQ(Answer(*original, "select * from dbo.OnlyInCopy"), "E208");
    auto again = Connection::Open(file_);
    EXPECT_EQ(Answer(*again, "select * from dbo.Base where id = 1"), "1,one");
    EXPECT_EQ(Answer(*again, "select * from dbo.OnlyInCopy"), "E208");
    // a second connection to the copy sees its change
    auto copy2 = Connection::Open(copyFile);
    EXPECT_EQ(Answer(*copy2, "select * from dbo.Base where id = 1"), "1,one,NULL");
    EXPECT_EQ(Answer(*copy2, "select count(*) from dbo.OnlyInCopy"), "2");

    // the same change on the original: the same catalog version, other objects
    ASSERT_EQ(Answer(*original, "alter table dbo.Base add other varchar(3) not null default 'o'"), "");
    ASSERT_EQ(Answer(*original, "create view dbo.OnlyInOriginal as select name from dbo.Base"), "");
    auto third = Connection::Open(file_);
    EXPECT_EQ(Answer(*third, "select * from dbo.Base where id = 2"), "2,two,o");
    EXPECT_EQ(Answer(*third, "select * from dbo.OnlyInCopy"), "E208");
    auto copy3 = Connection::Open(copyFile);
    EXPECT_EQ(Answer(*copy3, "select * from dbo.OnlyInOriginal"), "E208");

    // a file made again under the same name with other objects
    copy.reset();
    copy2.reset();
    copy3.reset();
    for (const char* ext : {"", "-wal", "-shm"})
        fs::remove(copyFile + ext);
    auto made = Connection::Open(copyFile);
    ASSERT_EQ(Answer(*made, "create table dbo.Base (id int primary key, code char(2) null)"), "");
    ASSERT_EQ(Answer(*made, "insert into dbo.Base values (7, 'ab')"), "");
    auto madeAgain = Connection::Open(copyFile);
    EXPECT_EQ(Answer(*madeAgain, "select * from dbo.Base"), "7,ab");
    EXPECT_EQ(Answer(*madeAgain, "select * from dbo.OnlyInCopy"), "E208");
}

TEST_F(SharedCatalogTest, ARolledBackChangeIsNotShared) {
    auto a = Connection::Open(file_);
    ASSERT_EQ(Answer(*a, "begin tran create table dbo.Gone (x int) create procedure dbo.GoneP as select 1"),
              "");
    // opened while the change is not committed; the change then rolled back
    ASSERT_EQ(Answer(*a, "rollback"), "");
    auto b = Connection::Open(file_);
    EXPECT_EQ(Answer(*b, "select * from dbo.Gone"), "E208");
    EXPECT_EQ(Answer(*b, "exec dbo.GoneP"), "E2812");
    EXPECT_EQ(Answer(*b, "select name from dbo.Base where id = 2"), "two");
    // nor kept by the connection that rolled it back, whether the rollback was its own or the error's
    EXPECT_EQ(Answer(*a, "select * from dbo.Gone"), "E208");
    EXPECT_EQ(Answer(*a, "exec dbo.GoneP"), "E2812");
    ASSERT_EQ(Answer(*a, "create function dbo.F(@x int) returns int as begin return @x + 1 end"), "");
    ASSERT_EQ(Answer(*a, "select dbo.F(1)"), "2");
    ASSERT_EQ(Answer(*a, "begin tran\nexec('alter function dbo.F(@x int) returns int as begin return 0 end')\n"
                         "select dbo.F(1)\nrollback"),
              "0");
    EXPECT_EQ(Answer(*a, "select dbo.F(1)"), "2");
    ASSERT_EQ(Answer(*a, "set xact_abort on\nbegin tran\ncreate table dbo.Gone (x int)\nselect 1 / 0"), "E8134");
    EXPECT_EQ(Answer(*a, "select @@trancount"), "0");
    EXPECT_EQ(Answer(*a, "select * from dbo.Gone"), "E208");
}

// Connections on their own threads run the same procedure, view and column default: what each
// parses of the shared catalog is its own.
TEST_F(SharedCatalogTest, ConnectionsOnThreadsUseTheSharedObjectsAtOnce) {
    Connection::Open(file_)->Query(
        "create table dbo.Log (id int identity primary key, who int not null, at varchar(8) not null default 'now')\n"
        "exec('create view dbo.Names as select id, upper(name) as name from dbo.Base')\n"
        "exec('create procedure dbo.Add @who int as insert into dbo.Log(who) values (@who) "
        "select count(*) from dbo.Names where id <= @who')");
    std::vector<std::string> failures(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            auto con = Connection::Open(file_);
            for (int i = 0; i < 50; ++i) {
                std::string got = Answer(*con, "exec dbo.Add " + std::to_string(t % 2 + 1));
                if (got != std::to_string(t % 2 + 1)) failures[t] = got;
            }
        });
    for (auto& th : threads)
        th.join();
    for (const auto& f : failures)
        EXPECT_EQ(f, "");
    auto con = Connection::Open(file_);
    EXPECT_EQ(Answer(*con, "select count(*), min(at), max(at) from dbo.Log"), "200,now,now");
}

// Each case leaves something on its connection before it closes; the connection that takes the handle
// over answers the probe as one opened afresh, and a handle with something left in it is not kept.
TEST_F(SharedCatalogTest, AHandleTakenOverShowsNothingOfTheConnectionThatLeftIt) {
    const std::string other = (dir_ / "other.db").string();
    Connection::Open(other)->Query("create table dbo.X (a int null) insert into dbo.X values (9)");
    Connection::Open(file_)->Query("create table dbo.Ident (id int identity(5, 1) primary key, v int null)");
    const std::string probe =
        "select count(*), max(name) from dbo.Base\n"
        "select object_id('tempdb..#t'), @@identity, scope_identity(), @@trancount\n"
        "select @@datefirst, convert(varchar(10), cast('03/04/2020' as datetime), 120)\n"
        "create table #t (a int) insert into #t values (2) select count(*) from #t\n"
        "select * from Other.dbo.X";
    const std::string fresh = Answer(*Connection::Open(file_), probe);
    ASSERT_NE(fresh.find("2,two | "), std::string::npos) << fresh;

    struct Left {
        const char* batch;
        bool attach; // the connection also attaches another database
        bool kept;   // its handle is kept for the next connection
    };
    const Left cases[] = {
        {"select * from dbo.Base", false, true},
        {"set dateformat mdy set datefirst 1 set nocount on set xact_abort on", false, true},
        {"insert into dbo.Ident(v) values (1)", false, true},
        {"declare @t table (a int) insert into @t values (1) select * from @t", false, true},
        {"select 1 / 0", false, true},
        {"create table #t (a int) insert into #t values (1)", false, false},
        {"begin tran insert into dbo.Base values (3, 'three')", false, false},
        {"begin tran select count(*) from dbo.Base", false, false},
        {"select * from Other.dbo.X", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.batch);
        ReuseClosedHandles reuse;
        auto leaving = Connection::Open(file_);
        if (c.attach) leaving->Attach("Other", other);
        Answer(*leaving, c.batch);
        leaving.reset();
        EXPECT_EQ(ReuseClosedHandles::Kept(), c.kept ? 1u : 0u);
        auto next = Connection::Open(file_);
        EXPECT_EQ(ReuseClosedHandles::Kept(), 0u);
        EXPECT_EQ(Answer(*next, probe), fresh);
    }
    EXPECT_EQ(ReuseClosedHandles::Kept(), 0u); // closed with the last instance
}

// A kept handle sees what others committed while it was kept, and is not taken for another file made
// under its file's name.
TEST_F(SharedCatalogTest, AKeptHandleSeesLaterChangesAndOnlyItsOwnFile) {
    ReuseClosedHandles reuse;
    auto writer = Connection::Open(file_);
    // a temporary table keeps the writer's engine to itself: the kept one is another
    ASSERT_EQ(Answer(*writer, "create table #pin (a int)"), "");
    Answer(*Connection::Open(file_), "select * from dbo.Base");
    ASSERT_EQ(ReuseClosedHandles::Kept(), 1u);
    ASSERT_EQ(Answer(*writer, "update dbo.Base set name = 'uno' where id = 1\n"
                              "alter table dbo.Base add code char(1) not null default 'c'"),
              "");
    EXPECT_EQ(Answer(*Connection::Open(file_), "select * from dbo.Base order by id"), "1,uno,c;2,two,c");
    writer.reset(); // with its temporary table: not kept
    ASSERT_EQ(ReuseClosedHandles::Kept(), 1u);

    for (const char* ext : {"", "-wal", "-shm"})
        fs::remove(file_ + ext);
    Connection::Open(file_)->Query("create table dbo.Base (id int primary key, code char(2) null)\n"
                                   "insert into dbo.Base values (7, 'ab')");
    EXPECT_EQ(Answer(*Connection::Open(file_), "select * from dbo.Base"), "7,ab");
}

} // namespace
