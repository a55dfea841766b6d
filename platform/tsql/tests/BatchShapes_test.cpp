// Texts that differ only in their literals share one parse, translation and statement on a connection:
// each one must still answer exactly as it does on a connection that never saw the other.

#include "tsql/Connection.h"
#include "tsql/tests/BatchDump.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace tsql;
using tsql::testing::Dump;

namespace {

// Checks that sharing between like texts stays invisible by running pairs of batches on one
// long-lived connection and comparing the dumps with those of a connection opened for the
// comparison. Each test has a database file of its own, filled in SetUp with rows chosen so that
// the two literals of a pair select different rows. Both connections read that same file, so the
// batches under test must leave its data as they found it.
class BatchShapesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time in separate
        // processes out of each other's files.
        dir_ = fs::temp_directory_path() / ("tsql_shapes_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left under the same name; otherwise the create
        // table below would meet an existing table.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = (dir_ / "shapes.db").string();
        // This connection ends with SetUp, so whatever it keeps is gone before a test opens its
        // own.
        auto con = Connection::Open(file_);
        // The values sit close together on purpose: 2147483647 and 2147483648 lie on either side
        // of int's upper limit, 'ab ' has a trailing blank, and 2 January and 1 February swap when
        // day and month are read the other way round. Changing a row can make the two answers of a
        // pair equal, which fails the test.
        con->Query(
            "create table dbo.T (id int primary key, big bigint null, amount numeric(10,2) null, "
            "name varchar(20) null, wide nvarchar(20) null, d datetime null, g uniqueidentifier null, k int)\n"
            "insert into dbo.T values "
            "(1, 2147483647, 1.50, 'abc', N'Ёж', '20200102', '6F9619FF-8B86-D011-B42D-00C04FC964F1', 1),"
            "(2, 2147483648, 1.55, 'abd', N'еж', '20200201', '6F9619FF-8B86-D011-B42D-00C04FC964F2', 1),"
            "(3, null, 2.00, 'ab ', N'Ёж ', '20200103', null, 2),"
            "(-1, 5, -1.00, 'b', null, null, null, 3)");
    }
    // The connections are locals of the test body, so they are destroyed before the directory is
    // removed.
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    std::string file_;
};

struct ShapeCase {
    const char* first;
    const char* second;
    // Left false, the two dumps must differ; a new pair whose answers coincide needs true here.
    bool sameResult = false; // both fail alike: only the error texts are compared
};

TEST_F(BatchShapesTest, TextsDifferingByLiteralsAnswerAsOnAFreshConnection) {
    const ShapeCase cases[] = {
        // bound values of every literal type
        {"select id from dbo.T where id = 1", "select id from dbo.T where id = 2"},
        {"select id from dbo.T where name = 'abc'", "select id from dbo.T where name = 'abd'"},
        {"select id from dbo.T where name = 'ab '", "select id from dbo.T where name = 'abc'"},
        {"select id from dbo.T where wide = N'Ёж'", "select id from dbo.T where wide = N'еж'"},
        {"select id, N'ab' v from dbo.T where wide = N'Ёж'", "select id, 'ab' v from dbo.T where wide = 'Ёж'"},
        {"select id from dbo.T where amount = 1.50", "select id from dbo.T where amount = 1.55"},
        {"select id from dbo.T where amount = 2", "select id from dbo.T where amount = 1.55"},
        {"select id from dbo.T where big = 2147483647", "select id from dbo.T where big = 2147483648"},
        {"select id from dbo.T where d = '20200102'", "select id from dbo.T where d = '20200103'"},
        {"select id from dbo.T where d < '02.01.2020'", "select id from dbo.T where d < '01.02.2020'"},
        {"select id from dbo.T where g = '6F9619FF-8B86-D011-B42D-00C04FC964F1'",
         "select id from dbo.T where g = '6F9619FF-8B86-D011-B42D-00C04FC964F2'"},
        {"select id from dbo.T where id = 1.5e0", "select id from dbo.T where id = 2e0"},
        {"select id from dbo.T where 3 > id", "select id from dbo.T where 2 > id"},
        {"select id from dbo.T where id between 1 and 2", "select id from dbo.T where id between 2 and 3"},
        {"select k, count(*) c from dbo.T group by k having count(*) > 1",
         "select k, count(*) c from dbo.T group by k having count(*) > 0"},
        {"select a.id from dbo.T a join dbo.T b on b.id = a.id and b.name = 'abc'",
         "select a.id from dbo.T a join dbo.T b on b.id = a.id and b.name = 'abd'"},
        {"select id from dbo.T a where exists (select 1 from dbo.T x where x.id = a.id and x.k = 1)",
         "select id from dbo.T a where exists (select 1 from dbo.T x where x.id = a.id and x.k = 2)"},
        {"select id from dbo.T where id in (select id from dbo.T where k = 1)",
         "select id from dbo.T where id in (select id from dbo.T where k = 3)"},
        {"update dbo.T set k = k where id = 1 select @@rowcount", "update dbo.T set k = k where id = 9 select @@rowcount"},
        // literals that are no bindable value keep their meaning
        {"select id from dbo.T where id = -1", "select id from dbo.T where id = -2"},
        {"select id from dbo.T where id = null", "select id from dbo.T where id = 1"},
        {"select id from dbo.T where 1 = 1", "select id from dbo.T where 1 = 0"},
        {"select top 1 id from dbo.T order by id", "select top 2 id from dbo.T order by id"},
        {"select id, name from dbo.T order by 1", "select id, name from dbo.T order by 2"},
        {"select id from dbo.T where id in (1, 2)", "select id from dbo.T where id in (1, 3)"},
        {"select id from dbo.T where name like 'a%'", "select id from dbo.T where name like 'b%'"},
        {"select 'ab' x, 1 y from dbo.T where id = 1", "select 'cd' x, 2 y from dbo.T where id = 1"},
        {"select case when id = 1 then 'one' else 'other' end c from dbo.T where id = 1",
         "select case when id = 2 then 'one' else 'other' end c from dbo.T where id = 1"},
        {"select id from dbo.T where name = 'abc' + ''", "select id from dbo.T where name = 'abd' + ''"},
        // conversions of a bound value fail as the literal did, with its text
        {"select id from dbo.T where id = '1'", "select id from dbo.T where id = 'x'"},
        {"select id from dbo.T where id = 'xa'", "select id from dbo.T where id = 'xb'"},
        {"select id from dbo.T where d = '20200102'", "select id from dbo.T where d = '20201302'"},
        // a bad statement reports the same errors for every value
        {"select id from dbo.T where nocolumn = 1", "select id from dbo.T where nocolumn = 2", true},
        {"select id from dbo.T where id = 1 and", "select id from dbo.T where id = 2 and", true},
        {"select id from dbo.T\nwhere id = 1 / 0", "select id from dbo.T\nwhere id = 2 / 0", true},
    };
    // One connection serves all pairs, so each pair also runs after everything the earlier ones
    // left behind.
    auto warm = Connection::Open(file_);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "  |  " + c.second);
        const std::string first = Dump(*warm, c.first);
        // Must run after the first text, since the point is what the second one finds already
        // kept.
        const std::string second = Dump(*warm, c.second);
        // Opened anew for each pair and given only the second text. It sees the same rows because
        // the one update among the cases sets k to itself.
        auto fresh = Connection::Open(file_);
        EXPECT_EQ(second, Dump(*fresh, c.second));
        // Guards against a check that proves nothing: id = 1 gives row 1 and id = 2 gives row 2,
        // so a literal carried over from the first text would make the dumps equal.
        if (c.sameResult)
            EXPECT_EQ(first, second);
        else
            EXPECT_NE(first, second);
        // and back: the first text again after the second
        EXPECT_EQ(first, Dump(*warm, c.first));
    }
}

TEST_F(BatchShapesTest, ParametersAndDateFormatOfTheRunCount) {
    auto con = Connection::Open(file_);
    // the same text under another date format reads its date literal anew (one after the other: the
    // session keeps the last format, dmy, the default, which the fresh connection's reading below has too)
    const std::string monthFirst =
        Dump(*con, "set dateformat mdy select id from dbo.T where d = '02.01.2020'");
    const std::string dayFirst = Dump(*con, "set dateformat dmy select id from dbo.T where d = '02.01.2020'");
    // Month first, '02.01.2020' is 1 February and finds id 2; day first it is 2 January and finds
    // id 1.
    EXPECT_NE(dayFirst, monthFirst);
    auto fresh = Connection::Open(file_);
    // Day first, this is 1 February and finds id 2; a leftover month-first reading would give 2
    // January and id 1.
    EXPECT_EQ(Dump(*con, "select id from dbo.T where d = '01.02.2020'"),
              Dump(*fresh, "select id from dbo.T where d = '01.02.2020'"));

    // a parameter's type is part of what is kept
    for (auto type : {SqlType::Of(TypeId::Int), SqlType::String(TypeId::VarChar, 10)}) {
        // The value is the text "2" in both rounds, so only the declared type differs between two
        // runs of one batch text.
        std::vector<Parameter> ps{{"@p", type, Value::Text("2")}};
        BufferedSink sink;
        con->Execute("select id, @p p from dbo.T where id = 1", ps, sink);
        // Stops the test here when there is no result, since the next line indexes into it.
        ASSERT_EQ(sink.results.size(), 1u);
        // Column 1 is @p. In the second round it must report varchar, although the same text has
        // just run with an int.
        EXPECT_EQ(sink.results[0].columns[1].type.id, type.id);
    }
}

} // namespace
