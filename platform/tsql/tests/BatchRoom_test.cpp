// A connection keeps its parsed batches, their translations and SQLite statements within a room of
// bytes (ConnectionOptions::batchCacheBytes): large batches of literals that come once each must not
// pile up, and a batch that is dropped or never kept must answer exactly as one that is kept.

#include "tsql/Connection.h"
#include "tsql/tests/BatchDump.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace tsql;
using tsql::testing::Dump;

namespace {

constexpr size_t kRoom = 1024 * 1024;

class BatchRoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tsql_room_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A connection on a file of its own with the materials table; `room` 0: the default room.
    std::unique_ptr<Connection> Open(const std::string& name, size_t room) {
        ConnectionOptions o;
        if (room) o.batchCacheBytes = room;
        auto con = Connection::Open((dir_ / (name + ".db")).string(), o);
        con->Query("create table dbo.M (id int primary key, code varchar(20) not null, name nvarchar(60) not "
                   "null, price numeric(12,2) not null, added datetime not null)");
        return con;
    }

    // `rows` rows of literals from id `first` on: a text of its own each time
    static std::string Insert(int first, int rows) {
        std::string t = "insert into dbo.M (id, code, name, price, added) values ";
        for (int id = first; id < first + rows; ++id) {
            if (id > first) t += ", ";
            t += "(" + std::to_string(id) + ", 'M-" + std::to_string(id) + "', N'Материал " +
                 std::to_string(id) + "', " + std::to_string(id % 300) + ".25, '202601" +
                 std::to_string(10 + id % 18) + "')";
        }
        return t;
    }

    static std::string Values(int rows) {
        std::string t = "select v.a, v.b, v.a * 2 as c from (values ";
        for (int i = 0; i < rows; ++i)
            t += (i ? ", (" : "(") + std::to_string(i) + ", N'значение " + std::to_string(i) + "')";
        return t + ") v(a, b) order by v.a desc";
    }

    fs::path dir_;
};

// Distinct large inserts (each kept at first, then let go by bytes), inserts too large to keep, and
// small queries of one shape in between: what the connection holds stays within its room after every
// batch, and every answer is the one of a connection whose room keeps them all.
TEST_F(BatchRoomTest, ManyLargeDistinctBatchesStayInTheRoomAndAnswerAlike) {
    auto con = Open("small", kRoom);
    auto reference = Open("reference", 256 * kRoom);
    int next = 1;
    size_t keptBatches = 0;
    for (int step = 0; step < 60; ++step) {
        const int rows = step % 10 == 9 ? 400 : 25; // 400 rows: more than a quarter of the room
        const std::string insert = Insert(next, rows);
        next += rows;
        const std::string query =
            "select count(*), sum(price), max(name) from dbo.M where id between 3 and " +
            std::to_string(next / 2) + " and price > 10";
        for (const std::string* text : {&insert, &query}) {
            ASSERT_EQ(Dump(*reference, *text), Dump(*con, *text)) << "step " << step;
            const CacheFootprint held = con->Caches();
            ASSERT_LE(held.Batches(), kRoom) << "step " << step;
            keptBatches = std::max(keptBatches, held.batches);
        }
    }
    // the statements are counted with the trees, and the small room did let batches go
    const CacheFootprint all = reference->Caches();
    EXPECT_GT(all.parseBytes, 0u);
    EXPECT_GT(all.translationBytes, 0u);
    EXPECT_GT(all.statementBytes, 0u);
    EXPECT_GT(all.Batches(), 4 * kRoom);
    EXPECT_GT(keptBatches, 1u);
    EXPECT_EQ(Dump(*reference, "select * from dbo.M order by id"),
              Dump(*con, "select * from dbo.M order by id"));
}

// A batch too large to keep is parsed for its run alone, also as dynamic SQL inside a batch that runs on
// (once, in a loop, through sp_executesql with a parameter), and gives the same each time it comes.
TEST_F(BatchRoomTest, ABatchTooLargeToKeepRunsAlikeEveryTime) {
    auto con = Open("small", kRoom);
    auto reference = Open("reference", 256 * kRoom);
    const std::string values = Values(1500);
    std::string quoted;
    for (char c : values)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    const std::string cases[] = {
        values,
        "declare @s nvarchar(max) = N'" + quoted + "'\nexec (@s)\nselect @@rowcount as n",
        "declare @s nvarchar(max) = N'" + quoted +
            " where v.a < @top'\ndeclare @i int = 0\n"
            "while @i < 3 begin\n  exec sp_executesql @s, N'@top int', @top = @i\n  set @i += 1\nend\n"
            "select @i as i",
    };
    for (const auto& text : cases) {
        const size_t before = con->Caches().batches;
        const std::string first = Dump(*con, text);
        EXPECT_EQ(Dump(*reference, text), first);
        EXPECT_EQ(first, Dump(*con, text));
        // the large one is never kept (the batch around dynamic SQL may be)
        EXPECT_LE(con->Caches().batches, before + (text == values ? 0 : 1)) << text.substr(0, 60);
        EXPECT_LE(con->Caches().Batches(), kRoom);
    }
    // what is small is kept as before
    const size_t before = con->Caches().batches;
    EXPECT_EQ(Dump(*reference, "select count(*) from dbo.M where id > 5"),
              Dump(*con, "select count(*) from dbo.M where id > 5"));
    EXPECT_EQ(before + 1, con->Caches().batches);
}

} // namespace
