/*
 * Tests the number generators, which keep their counters in database tables, and the age
 * arithmetic, which works on dates alone. The generators take an open connection, so two clients
 * share a counter only through the database. Functions that use the current date run on a fake
 * clock, which keeps their results fixed.
 */
#include "server/Generators.h"
#include "server/tests/ServerFixture.h"

#include "ado/TADOConnection.h"
#include "os/Clock.h"

#include <algorithm>
#include <set>
#include <thread>

namespace {

using namespace pelmora;

// Each test gets a new database, so every counter starts from nothing.
class GeneratorTest : public pelmora::testing::DataRootTest {
protected:
    std::string dataSource;
    ado::TADOConnection con;
    void SetUp() override {
        DataRootTest::SetUp();
        dataSource = MakeDatabase();
        Connect(con);
    }
    // Also called from worker threads, each with its own connection; it only reads dataSource,
    // which SetUp has filled by then.
    void Connect(ado::TADOConnection& c) {
        c.SetConnectionString(
            "Provider=SQLOLEDB.1;Password=p;User ID=sa;Initial Catalog=clinic;Data Source=" + dataSource);
        c.Open();
    }
};

TEST_F(GeneratorTest, CountersStartAtOneAndRunOn) {
    EXPECT_EQ(GeneratorID(con, "clients"), 1);
    EXPECT_EQ(GeneratorID(con, "clients"), 2);
    EXPECT_EQ(GeneratorID(con, "visits"), 1);
    EXPECT_EQ(GeneratorID(con, "clients"), 3);
    EXPECT_EQ(GeneratorN(con, "A", "B", "2024", "05"), "AB202405000001");
    // Only the row for 2024 05 exists here, so the update needs no condition. The next number,
    // 1234567, has seven digits and is written in full: six is the least width, not a limit. June
    // then starts again at 1.
    con.Execute("update dbo.generatorN set ID = 1234566");
    EXPECT_EQ(GeneratorN(con, "A", "B", "2024", "05"), "AB2024051234567");
    EXPECT_EQ(GeneratorN(con, "A", "B", "2024", "06"), "AB202406000001");
}

TEST_F(GeneratorTest, CardCodes) {
    // The clock says 2025 while the calls pass 2024, which shows that the leading 25 comes from
    // the clock, not from the argument.
    os::FakeClock clock(os::FakeClock::LocalTime(2025, 3, 1, 10));
    os::ScopedClock scopedClock(clock);
    auto k = GeneratorKart(con, 2024, 7);
    EXPECT_EQ(k.Number, 1);
    EXPECT_EQ(k.Code, "25-007-000001");
    EXPECT_EQ(GeneratorKart(con, 2024, 7).Code, "25-007-000002");
    EXPECT_EQ(GeneratorKart(con, 2024, 1234).Code, "25-1234-000001");
    // Gives 1 although GeneratorKart has already handed out two numbers for the same year and 7,
    // so the two count separately.
    auto n = GeneratorNew(con, "cards", 2024, 7);
    EXPECT_EQ(n.Number, 1);
    EXPECT_EQ(n.Code, "25-007-000001");
    EXPECT_EQ(CardCode(7, 1234567), "25-007-1234567");
}

TEST_F(GeneratorTest, TwoRowsOfOneKeyWriteNothing) {
    con.Execute("insert into dbo.generator (NameTab, IDGen) values (N'dup', 5), (N'dup', 9)");
    // Either row may be read first, so both values are accepted. The second call returns the same
    // value, which shows that the counter did not move.
    int first = GeneratorID(con, "dup");
    EXPECT_TRUE(first == 5 || first == 9);
    EXPECT_EQ(GeneratorID(con, "dup"), first);
}

TEST_F(GeneratorTest, ParallelClientsNeverShareANumber) {
    constexpr int kThreads = 4, kEach = 25;
    // Sized before the threads start, so each thread appends to its own element without a lock.
    std::vector<std::vector<int>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ado::TADOConnection c;
            Connect(c);
            for (int i = 0; i < kEach; ++i)
                got[static_cast<std::size_t>(t)].push_back(GeneratorKart(c, 2024, 3).Number);
        });
    for (auto& th : threads)
        th.join();
    std::set<int> all;
    for (auto& v : got)
        all.insert(v.begin(), v.end());
    // 4 threads with 25 calls each give 100 numbers. A set of 100 from 1 to 100 means no number
    // came twice and none was skipped.
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), kThreads * kEach);
}

struct AgeCase {
    int y1, m1, d1, y2, m2, d2;
    Age expected;
};

TEST(AgeArithmetic, ReturnAgeTable) {
    // Whole years come from the day count divided by 365.25, months from the rest divided by
    // 30.4375, and days are what is left after adding both to the first date. In the first row 365
    // days give 0 years and 11 months; 2001-12-01 is then 31 days short of the end.
    const AgeCase cases[] = {
        {2001, 1, 1, 2002, 1, 1, {0, 11, 31}}, // 365 days are less than 365.25
        {2000, 1, 1, 2001, 1, 1, {1, 0, 0}},
        {2000, 1, 31, 2000, 3, 1, {0, 0, 30}}, // 30 days are less than a month of 30.4375
        {2000, 1, 31, 2000, 3, 2, {0, 1, 2}},  // Jan 31 + 1 month is clamped to Feb 29
        {2010, 5, 15, 2010, 5, 15, {0, 0, 0}},
        {2020, 2, 29, 2024, 2, 28, {3, 11, 31}}, // Feb 29 + 3 years is Feb 28
        // spans are absolute, but months are added forwards: a reversed pair gives a large day count
        {2002, 1, 1, 2001, 1, 1, {0, 11, 699}},
    };
    for (const auto& c : cases) {
        Age a = ReturnAge(rtl::EncodeDate(c.y1, c.m1, c.d1), rtl::EncodeDate(c.y2, c.m2, c.d2));
        EXPECT_EQ(a, c.expected) << c.y1 << "-" << c.m1 << "-" << c.d1 << " .. " << c.y2 << "-" << c.m2 << "-"
                                 << c.d2 << ": " << a.Years << " " << a.Months << " " << a.Days;
    }
}

TEST(AgeArithmetic, ReverseAndToday) {
    EXPECT_EQ(ReversReturnAge(rtl::EncodeDate(2024, 3, 31), 1, 1, 0).Value(),
              rtl::EncodeDate(2023, 2, 28).Value());
    EXPECT_EQ(ReversReturnAge(rtl::EncodeDate(2024, 3, 1), 0, 0, 1).Value(),
              rtl::EncodeDate(2024, 2, 29).Value());
    // Shows that days are taken off before months: March 31 less a day is March 30, and a month
    // back is clamped to February 29. The other order would give February 28.
    EXPECT_EQ(ReversReturnAge(rtl::EncodeDate(2024, 3, 31), 0, 1, 1).Value(),
              rtl::EncodeDate(2024, 2, 29).Value());

    os::FakeClock clock(os::FakeClock::LocalTime(2025, 6, 10, 15));
    os::ScopedClock scopedClock(clock);
    // From 2025-06-10, three days back is June 7, a month back May 7, and two years back
    // 2023-05-07. GetAGE below turns that date into the same 2, 1 and 3.
    EXPECT_EQ(GetAGER(2, 1, 3).Value(), rtl::EncodeDate(2023, 5, 7).Value());
    EXPECT_EQ(GetAGE(rtl::EncodeDate(2023, 5, 7), 1), "2лет 1м 3дней");
    EXPECT_EQ(GetAGE(rtl::EncodeDate(2023, 5, 7), 0), "");
}

} // namespace
