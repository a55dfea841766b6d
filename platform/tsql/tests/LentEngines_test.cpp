// While a ReuseClosedHandles lives, a connection between its calls lends its engine (the SQLite handle
// with its schema read, its caches, its kept results) to whichever connection to the same file runs a
// batch next, and keeps what its own session holds: its SET options, @@ROWCOUNT, @@ERROR, @@IDENTITY.
// A connection whose engine holds more of its session (a temporary table, a transaction, IDENTITY_INSERT,
// another database attached) keeps its engine to itself. Whatever engine runs a batch, each connection
// must answer as if it had its own.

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

class LentEnginesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tsql_lent_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = (dir_ / "lent.db").string();
        Connection::Open(file_)->Query(
            "create table dbo.Base (id int primary key, name varchar(20) null)\n"
            "create table dbo.Ident (id int identity(10, 1) primary key, v int null)\n"
            "insert into dbo.Base values (1, 'one'), (2, 'two')");
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    std::string file_;
};

// The settings and values one session keeps from batch to batch.
const char* const kSessionProbe =
    "select @@datefirst, @@language, convert(varchar(10), cast('03/04/2020' as datetime), 120), @@rowcount\n"
    "select @@identity, @@error, object_id('tempdb..#t'), @@trancount";

TEST_F(LentEnginesTest, AnIdleConnectionsEngineServesAnotherAndEachKeepsItsSession) {
    ReuseClosedHandles reuse;
    const std::string fresh = Answer(*Connection::Open(file_), kSessionProbe);
    ASSERT_EQ(fresh, "1,русский,2020-04-03,0 | NULL,0,NULL,0");

    auto a = Connection::Open(file_);
    auto b = Connection::Open(file_);
    // a's batches leave its session changed; b's next batch runs on the engine a has lent
    ASSERT_EQ(Answer(*a, "insert into dbo.Ident(v) values (1), (2)"), "");
    for (int run = 0; run < 2; ++run) // kept from its second run on
        ASSERT_EQ(Answer(*a, "select name from dbo.Base where id = 2"), "two");
    ASSERT_EQ(Answer(*a, "set language us_english set nocount on"), "");
    EXPECT_EQ(Answer(*b, "select name from dbo.Base where id = 2"), "two");
    EXPECT_EQ(b->KeptAnswers(), 1) << "b is answered from the results a's engine kept";
    // b's settings are a new session's, its @@ROWCOUNT that of its own select
    EXPECT_EQ(Answer(*b, kSessionProbe), "1,русский,2020-04-03,1 | NULL,0,NULL,0");
    EXPECT_EQ(Answer(*a, kSessionProbe), "7,us_english,2020-03-04,0 | 11,0,NULL,0");
    // an error of b's is b's
    EXPECT_EQ(Answer(*b, "select 1 / 0"), "E8134");
    EXPECT_EQ(Answer(*a, "select @@error"), "0");
    EXPECT_EQ(Answer(*b, "select @@error"), "8134");
}

// What a session holds in its engine beyond the settings keeps the engine with it: another connection
// neither sees it nor runs on that engine, and the session finds it again in its next batch.
TEST_F(LentEnginesTest, ASessionThatHoldsMoreThanItsSettingsKeepsItsEngine) {
    const std::string other = (dir_ / "other.db").string();
    Connection::Open(other)->Query("create table dbo.X (a int null) insert into dbo.X values (9)");
    struct Held {
        const char* leave;  // run on the holding connection
        const char* probe;  // run on another connection, and on the holder after it
        const char* others; // what another connection answers
        const char* own;    // what the holder answers
        bool attach;
    };
    const Held cases[] = {
        {"create table #t (a int) insert into #t values (5)", "select case when object_id('tempdb..#t') is null then 0 else 1 end",
         "0", "1", false},
        {"begin tran insert into dbo.Base values (3, 'three')", "select count(*), @@trancount from dbo.Base",
         "2,0", "3,1", false},
        {"set identity_insert dbo.Ident on", "insert into dbo.Ident(id, v) values (50, 1) select max(id) from dbo.Ident",
         "NULL E544", "50", false},
        {"select 1", "select count(*) from Other.dbo.X", "E208", "1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leave);
        ReuseClosedHandles reuse;
        auto holder = Connection::Open(file_);
        if (c.attach) holder->Attach("Other", other);
        Answer(*holder, c.leave);
        auto another = Connection::Open(file_);
        EXPECT_EQ(Answer(*another, c.probe), c.others);
        EXPECT_EQ(Answer(*holder, c.probe), c.own);
        Answer(*holder, "if @@trancount > 0 rollback");
    }
}

// Connections on their own threads, each with settings of its own, run batches at once over the engines
// their neighbours lend: every answer follows the session's own settings.
TEST_F(LentEnginesTest, ConnectionsOnThreadsEachKeepTheirSettings) {
    ReuseClosedHandles reuse;
    constexpr int kThreads = 4, kPerThread = 3, kRounds = 40;
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::vector<std::unique_ptr<Connection>> mine;
            for (int k = 0; k < kPerThread; ++k) {
                mine.push_back(Connection::Open(file_));
                if ((t + k) % 2) Answer(*mine.back(), "set dateformat mdy set datefirst 7");
            }
            for (int i = 0; i < kRounds && failures[t].empty(); ++i)
                for (int k = 0; k < kPerThread; ++k) {
                    const bool mdy = (t + k) % 2;
                    const std::string got = Answer(
                        *mine[k], "select @@datefirst, convert(varchar(10), cast('03/04/2020' as datetime), 120), "
                                  "count(*) from dbo.Base where id <= " +
                                      std::to_string(i % 2 + 1));
                    const std::string want =
                        std::string(mdy ? "7,2020-03-04," : "1,2020-04-03,") + std::to_string(i % 2 + 1);
                    if (got != want) failures[t] = got + " (expected " + want + ")";
                }
        });
    for (auto& th : threads)
        th.join();
    for (const auto& f : failures)
        EXPECT_EQ(f, "");
}

} // namespace
