/*
 * Checks date and time values stored as a day count from 30.12.1899, with the time of day in the
 * fraction. The cases go from encoding and calendar arithmetic to formatting, parsing, the
 * replaceable clock and ISO 8601. Many results are compared as text with milliseconds, which
 * avoids comparing fractions that differ in the last bits. The clock hook is shared by the whole
 * process, so a test that sets it must clear it before the next one runs.
 */
#include "rtl/DateTime.h"

#include "rtl/Exception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace rtl;

namespace {

// Installs a fixed clock for the test and removes it afterwards.
struct FixedClock {
    // The lambda holds its own copy of the time, because the hook is called long after this
    // parameter is gone.
    explicit FixedClock(TDateTime at) {
        SetNowHook([at] { return at; });
    }
    // Runs on an early return too, such as the one FAIL() makes, so a failed test doesn't leave
    // its clock to the tests after it.
    ~FixedClock() { SetNowHook(nullptr); }
};

// Gives a fixed-width text down to the millisecond, so an expected value can be read as a date
// instead of a fraction.
std::string Iso(TDateTime dt) {
    return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", dt);
}

} // namespace

TEST(DateTime, EncodesDaysSinceZeroDate) {
    struct Case {
        int y, m, d;
        double value;
    } cases[] = {
        {1899, 12, 30, 0},  {2000, 1, 1, 36526}, {2026, 12, 15, 46371},   {2024, 2, 29, 45351},
        {1899, 12, 29, -1}, {1, 1, 1, -693593},  {9999, 12, 31, 2958465},
    };
    // Each case is checked both ways: the date gives the day number, and the number gives back the
    // same date. The day before the zero date is -1, and the first and last rows are at years 1
    // and 9999.
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(EncodeDate(c.y, c.m, c.d).Value(), c.value);
        int y, m, d;
        DecodeDate(TDateTime(c.value), y, m, d);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
    }
    EXPECT_EQ(ZeroDate().Value(), 0.0);
    // 2023 is not a leap year, so day 29 is refused rather than carried over to 1 March.
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    TDateTime out;
    // The Try form reports month 13 by returning false where EncodeDate would throw.
    EXPECT_FALSE(TryEncodeDate(2026, 13, 1, out));
    EXPECT_TRUE(TryEncodeDate(2000, 2, 29, out));
}

TEST(DateTime, TimesAndNegativeDates) {
    TDateTime dt = EncodeDateTime(2026, 12, 15, 18, 25, 7, 123);
    int h, n, s, ms;
    DecodeTime(dt, h, n, s, ms);
    // Packs the four parts into one number for a single comparison: 18 hours, 25 minutes, 7
    // seconds and 123 milliseconds make 182507123.
    EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 182507123);
    // In a negative value the whole part counts days back, but the fraction still counts forward
    // from midnight. So -1.25 is 29.12.1899 at 06:00, not 18:00 on the 28th.
    EXPECT_EQ(Iso(TDateTime(-1.25)), "1899-12-29 06:00:00.000");
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0).Value(), -1.25);
    // Decoding rounds to the millisecond, carrying into the next day.
    EXPECT_EQ(Iso(TDateTime(46371.0 - 0.4 / MSecsPerDay)), "2026-12-15 00:00:00.000");
    // The subtracted 1e-10 of a day is under 9 microseconds, so the value rounds up to midnight
    // and the date has to follow.
    EXPECT_EQ(Iso(EncodeDate(2026, 12, 16) - 0.0000000001), "2026-12-16 00:00:00.000");
    // Adding 20/24 straight to -1.25 would give about -0.417, which reads as 10:00 on the 30th.
    // The step must go through linear time to reach 02:00.
    EXPECT_EQ(Iso(IncHour(TDateTime(-1.25), 20)), "1899-12-30 02:00:00.000");
    EXPECT_EQ(Iso(IncMinute(TDateTime(0.0), -30)), "1899-12-29 23:30:00.000");
}

TEST(DateTime, MonthArithmeticClampsTheDay) {
    struct Case {
        int y, m, d, months;
        const char* result;
    } cases[] = {
        {2026, 1, 31, 1, "2026-02-28"},  {2024, 1, 31, 1, "2024-02-29"},  {2026, 3, 31, -1, "2026-02-28"},
        {2026, 12, 15, 1, "2027-01-15"}, {2026, 1, 15, -1, "2025-12-15"}, {2026, 5, 31, 12, "2027-05-31"},
        {2024, 2, 29, 12, "2025-02-28"}, {2026, 1, 1, -25, "2023-12-01"}, {2026, 8, 31, 1, "2026-09-30"},
    };
    // A day missing from the target month becomes that month's last day: 31 January plus one month
    // is 28 February, or the 29th in 2024. Steps may cross years, so -25 months from January 2026
    // lands in December 2023.
    for (const auto& c : cases) {
        TDateTime dt = EncodeDateTime(c.y, c.m, c.d, 10, 30, 0, 0);
        TDateTime r = IncMonth(dt, c.months);
        EXPECT_EQ(FormatDateTime("yyyy-mm-dd", r), c.result)
            << c.y << "-" << c.m << "-" << c.d << " " << c.months;
        // Moving the month must leave the time of day as it was.
        EXPECT_EQ(HourOf(r), 10);
        EXPECT_EQ(MinuteOf(r), 30);
    }
    // The step would lead into year 10000, beyond the last date that can be encoded.
    EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
}

TEST(DateTime, WeeksAndMonths) {
    TDateTime tue = EncodeDateTime(2026, 12, 15, 13, 0, 0, 0);
    // The two functions number days differently: DayOfTheWeek runs from Monday = 1 to Sunday = 7,
    // DayOfWeek from Sunday = 1 to Saturday = 7. A Tuesday is therefore 2 in one and 3 in the
    // other.
    EXPECT_EQ(DayOfTheWeek(tue), 2);
    EXPECT_EQ(DayOfWeek(tue), 3);
    EXPECT_EQ(DayOfTheWeek(EncodeDate(2026, 12, 20)), 7); // Sunday
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 20)), 1);
    EXPECT_EQ(DayOfWeek(TDateTime(0.0)), 7); // 30.12.1899 was a Saturday
    EXPECT_EQ(DayOfTheWeek(TDateTime(-1.0)), 5);
    EXPECT_EQ(Iso(StartOfTheWeek(tue)), "2026-12-14 00:00:00.000");
    // Sunday closes the week, so its start is the Monday six days earlier, not the next day.
    EXPECT_EQ(Iso(StartOfTheWeek(EncodeDate(2026, 12, 20))), "2026-12-14 00:00:00.000");
    // An end is the last millisecond of the period, not the first moment of the next one.
    EXPECT_EQ(Iso(EndOfTheWeek(tue)), "2026-12-20 23:59:59.999");
    EXPECT_EQ(Iso(StartOfTheMonth(tue)), "2026-12-01 00:00:00.000");
    EXPECT_EQ(Iso(EndOfTheMonth(EncodeDate(2024, 2, 10))), "2024-02-29 23:59:59.999");
    // 2100 divides by 100 but not by 400, so its February has 28 days.
    EXPECT_EQ(DaysInMonth(EncodeDate(2100, 2, 1)), 28);
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_EQ(Iso(DateOf(tue)), "2026-12-15 00:00:00.000");
    EXPECT_EQ(FormatDateTime("hh:nn", TimeOf(tue)), "13:00");
    EXPECT_EQ(DayOfTheYear(EncodeDate(2024, 12, 31)), 366);
}

TEST(DateTime, Spans) {
    TDateTime a = EncodeDateTime(2026, 12, 15, 10, 0, 0, 0);
    TDateTime b = EncodeDateTime(2026, 12, 17, 9, 59, 59, 999);
    // The span is one millisecond short of two days, and only whole units count: 1 day, and 2879
    // minutes instead of 2880. Swapping the arguments changes nothing.
    EXPECT_EQ(DaysBetween(a, b), 1);
    EXPECT_EQ(DaysBetween(b, a), 1);
    EXPECT_EQ(MinutesBetween(a, b), 2879);
    EXPECT_EQ(SecondsBetween(a, IncSecond(a, 90)), 90);
    EXPECT_EQ(HoursBetween(a, IncDay(a, 2)), 48);
    // CompareDate looks at the day alone, so five hours later on the same day is still equal.
    EXPECT_EQ(CompareDate(a, b), -1);
    EXPECT_EQ(CompareDate(a, IncHour(a, 5)), 0);
    EXPECT_EQ(CompareDateTime(b, a), 1);
    EXPECT_EQ(MonthsBetween(EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31)), 11);
    EXPECT_EQ(YearsBetween(EncodeDate(2000, 3, 1), EncodeDate(2026, 3, 1)), 26);
    // From 2 March 2000 to 1 March 2026 one day is missing to the 26th year, so 25 are complete.
    EXPECT_EQ(YearsBetween(EncodeDate(2026, 3, 1), EncodeDate(2000, 3, 2)), 25);
    // Month ends count as IncMonth clamps them: 31 January plus a month is 28 February, so the
    // month is complete.
    EXPECT_EQ(MonthsBetween(EncodeDate(2026, 1, 31), EncodeDate(2026, 2, 28)), 1);
    // The time of day counts as well: noon to midnight leaves the month half a day short.
    EXPECT_EQ(MonthsBetween(EncodeDateTime(2026, 1, 15, 12, 0, 0, 0), EncodeDate(2026, 2, 15)), 0);
}

TEST(DateTime, FormatTokens) {
    TFormatSettings fs = TFormatSettings::Russian();
    TDateTime dt = EncodeDateTime(2026, 3, 5, 7, 8, 9, 45);
    struct Case {
        const char* format;
        const char* text;
    } cases[] = {
        {"yyyymmdd hh:nn:ss", "20260305 07:08:09"},
        {"yyyymmdd hh:nn:ss.zzz", "20260305 07:08:09.045"},
        {"yyyymmdd hh:nn:ss:zzz", "20260305 07:08:09:045"},
        {"dd.mm.yyyy", "05.03.2026"},
        {"dd.mm.yy hh:nn", "05.03.26 07:08"},
        {"yyyy.mm.dd hh:nn:ss.zzz", "2026.03.05 07:08:09.045"},
        {"hh:nn:ss.zzz", "07:08:09.045"},
        {"yyyy_mm", "2026_03"},
        {"mmmm yyyy", "Март 2026"},
        {"dd mmmm yyyy", "05 Март 2026"},
        {"d.m.yy h:n:s z", "5.3.26 7:8:9 45"},
        {"mmm", "мар"},
        {"ddd dddd", "Чт четверг"},
        {"hh:mm", "07:08"},
        {"hh:mmm", "07:08"},    // m after an hour means minutes
        {"h 'h' mm", "7 h 08"}, // still minutes after a quoted text
        {"dd.mm", "05.03"},
        {"'Дата: 'dd.mm.yyyy", "Дата: 05.03.2026"},
        {"\"yyyy\" yyyy", "yyyy 2026"},
        {"dd/mm/yyyy", "05.03.2026"}, // '/' is the date separator
        {"c", "05.03.2026 7:08:09"},
        {"ddddd", "05.03.2026"},
        {"dddddd", "5 марта 2026 г."},
        {"t", "7:08"},
        {"tt", "7:08:09"},
        {"hh:nn am/pm", "07:08 am"},
        {"", "05.03.2026 7:08:09"},
        {"yyyy-mm-dd\"T\"hh:nn:ss", "2026-03-05T07:08:09"},
    };
    // The month name stays nominative after dd in a custom format, while the ready-made dddddd
    // form uses the genitive. An empty format gives the same text as c.
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(c.format, dt, fs), c.text) << c.format;
    // Despite the name this is five past midnight: hour 0 is shown as 12 on the 12-hour clock, and
    // 13 hours later it is 1:05 p.
    TDateTime pm = EncodeDateTime(2026, 3, 5, 0, 5, 0, 0);
    EXPECT_EQ(FormatDateTime("h:nn AM/PM", pm, fs), "12:05 AM");
    EXPECT_EQ(FormatDateTime("h:nn a/p", IncHour(pm, 13), fs), "1:05 p");
    // At exactly midnight the c format leaves the time out.
    EXPECT_EQ(FormatDateTime("c", EncodeDate(2026, 3, 5), fs), "05.03.2026");
}

// The name arrays start at 0: January is the first month, and Sunday, not Monday, is the first
// day.
TEST(DateTime, RussianNames) {
    EXPECT_EQ(LongMonthNames()[0], "Январь");
    EXPECT_EQ(LongMonthNames()[11], "Декабрь");
    EXPECT_EQ(LongMonthNamesGenitive()[0], "Января");
    EXPECT_EQ(LongMonthNamesGenitive()[2], "Марта");
    EXPECT_EQ(ShortMonthNames()[4], "май");
    EXPECT_EQ(LongDayNames()[1], "понедельник");
    EXPECT_EQ(ShortDayNames()[0], "Вс");
    TDateTime dt = EncodeDate(2026, 12, 15);
    EXPECT_EQ(FormatDateTime("dddd, d mmmm", dt), "вторник, 15 Декабрь");
}

TEST(DateTime, ShortForms) {
    TDateTime dt = EncodeDateTime(2026, 12, 15, 9, 5, 3, 0);
    EXPECT_EQ(DateToStr(dt), "15.12.2026");
    EXPECT_EQ(TimeToStr(dt), "9:05:03");
    EXPECT_EQ(DateTimeToStr(dt), "15.12.2026 9:05:03");
    // The time is dropped at midnight, but the date stays even for the zero date.
    EXPECT_EQ(DateTimeToStr(DateOf(dt)), "15.12.2026");
    EXPECT_EQ(DateTimeToStr(ZeroDate()), "30.12.1899");
}

TEST(DateTime, ParsesShortForms) {
    // Short dates depend on the current year, so the clock is fixed at 2026. A missing year
    // becomes 2026, and two-digit years fall within 1976 to 2075: 76 gives 1976, 75 gives 2075.
    FixedClock clock(EncodeDateTime(2026, 12, 15, 12, 0, 0, 0));
    struct Case {
        const char* text;
        const char* result; // nullptr: not a date and time
    } cases[] = {
        {"15.12.2026", "2026-12-15 00:00:00.000"},
        {" 5.3.2026 ", "2026-03-05 00:00:00.000"},
        {"15.12.26", "2026-12-15 00:00:00.000"},
        {"01.01.76", "1976-01-01 00:00:00.000"},
        {"01.01.75", "2075-01-01 00:00:00.000"},
        {"15.12", "2026-12-15 00:00:00.000"},
        {"15.12.2026 10:20", "2026-12-15 10:20:00.000"},
        {"15.12.2026 10:20:30", "2026-12-15 10:20:30.000"},
        {"15.12.2026 10:20:30.5", "2026-12-15 10:20:30.500"},
        {"15.12.2026 1:02:03 PM", "2026-12-15 13:02:03.000"},
        {"10:20", "1899-12-30 10:20:00.000"},
        {"31.02.2026", nullptr},
        {"15.12.2026 24:00", nullptr},
        {"15-12-2026", nullptr},
        {"2026.12.15x", nullptr},
        {"", nullptr},
        {"15.12.2026 10", nullptr},
        {"15.12.2026 10:61", nullptr},
    };
    for (const auto& c : cases) {
        TDateTime v;
        bool ok = TryStrToDateTime(c.text, v);
        // Success must match the presence of an expected text, so a refused good value and an
        // accepted bad one both fail here.
        EXPECT_EQ(ok, c.result != nullptr) << c.text;
        if (ok && c.result) {
            EXPECT_EQ(Iso(v), c.result) << c.text;
        }
    }
    EXPECT_EQ(Iso(StrToDate("29.02.2024")), "2024-02-29 00:00:00.000");
    EXPECT_EQ(FormatDateTime("hh:nn:ss", StrToTime("7:05")), "07:05:00");
    try {
        StrToDate("32.01.2026");
        // Reached only when nothing was thrown; without it a silent success would pass the test.
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'32.01.2026' is not a valid date");
    }
    try {
        StrToDateTime("x");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'x' is not a valid date and time");
    }
    EXPECT_THROW(StrToTime("25:00"), EConvertError);
    TDateTime v;
    EXPECT_FALSE(TryStrToDate("15.12.2026 10:00", v)); // a date only
    EXPECT_EQ(StrToDateDef("bad", ZeroDate()), ZeroDate());
}

TEST(DateTime, ClockHook) {
    // Relies on earlier tests in the process having removed their hooks.
    EXPECT_FALSE(NowIsHooked());
    {
        FixedClock clock(EncodeDateTime(2026, 12, 15, 18, 30, 0, 0));
        EXPECT_TRUE(NowIsHooked());
        EXPECT_EQ(Iso(Now()), "2026-12-15 18:30:00.000");
        EXPECT_EQ(Iso(Date()), "2026-12-15 00:00:00.000");
    }
    EXPECT_FALSE(NowIsHooked());
    TDateTime system = SystemNow();
    // The limit is one hour, as 1.0 / 24 is a fraction of a day; two readings of a running clock
    // can't be expected to be equal.
    EXPECT_LE(std::abs(Now() - system), 1.0 / 24); // back on the system clock
    SetNowHook(NowHook{});                         // an empty hook is no hook
    EXPECT_FALSE(NowIsHooked());
    EXPECT_LE(std::abs(Now() - system), 1.0 / 24);
}

// The fake clock is set and taken away by other threads while the clock is read: every reading is
// either the fake clock's or the system's, and the last setting holds once the setter is done.
TEST(DateTime, ClockHookSetFromAnotherThread) {
    // A time in 2000 is far from the system clock, so a mixed-up reading would match neither
    // source.
    const TDateTime fake = EncodeDateTime(2000, 1, 1, 0, 0, 0, 0);
    std::atomic<bool> done{false};
    std::thread setter([&] {
        for (int i = 0; i < 2000; ++i) {
            SetNowHook([fake] { return fake; });
            SetNowHook(nullptr);
        }
        // Set once more after the loop, which ends with the hook cleared, and before done is
        // raised, so the checks after the join have a definite last state.
        SetNowHook([fake] { return fake; });
        done = true;
    });
    int odd = 0;
    while (!done) {
        const TDateTime now = Now();
        // The fake is tested for first, since it is legitimately years away from the system time.
        // Misses are counted and checked once after the loop.
        if (now != fake && std::abs(now - SystemNow()) > 1.0 / 24) ++odd;
    }
    // The thread uses this function's locals by reference, so it must end before they do.
    setter.join();
    EXPECT_EQ(odd, 0);
    EXPECT_TRUE(NowIsHooked());
    EXPECT_EQ(Now(), fake);
    // No FixedClock guards this test, so the hook has to be removed by hand.
    SetNowHook(nullptr);
    EXPECT_FALSE(NowIsHooked());
}

TEST(DateTime, Iso8601) {
    TDateTime dt = EncodeDateTime(2026, 12, 15, 18, 30, 5, 7);
    EXPECT_EQ(DateToISO8601(dt), "2026-12-15T18:30:05.007Z");
    struct Case {
        const char* text;
        const char* utc;
    } cases[] = {
        {"2026-12-15", "2026-12-15 00:00:00.000"},
        {"2026-12-15T18:30:05", "2026-12-15 18:30:05.000"},
        {"2026-12-15T18:30:05.007Z", "2026-12-15 18:30:05.007"},
        {"2026-12-15T18:30:05.5", "2026-12-15 18:30:05.500"},
        {"2026-12-15T18:30", "2026-12-15 18:30:00.000"},
        {"2026-12-15T01:30:00+03:00", "2026-12-14 22:30:00.000"},
        {"2026-12-15T22:30:00-0130", "2026-12-16 00:00:00.000"},
        {"2026-12-15 18:30:05", "2026-12-15 18:30:05.000"},
        {"2026-12-15T24:00:00", "2026-12-16 00:00:00.000"},
    };
    // An offset is taken off to reach UTC: 01:30 at +03:00 is 22:30 the day before, and 22:30 at
    // -0130 is midnight of the next day. Hour 24 is accepted here as the next midnight, though the
    // short-form parser refuses it.
    for (const auto& c : cases)
        EXPECT_EQ(Iso(ISO8601ToDate(c.text)), c.utc) << c.text;
    for (const char* bad :
         {"2026-13-01", "2026-12-15T", "15.12.2026", "2026-12-15T18:30:05+3", "2026-12-15Tx"})
        EXPECT_THROW(ISO8601ToDate(bad), EConvertError) << bad;
    // 2 January 1970 is one day after the Unix epoch, or 86400 seconds.
    EXPECT_EQ(DateTimeToUnix(EncodeDate(1970, 1, 2)), 86400);
    EXPECT_EQ(Iso(UnixToDateTime(0)), "1970-01-01 00:00:00.000");
    EXPECT_EQ(Iso(UTCToLocal(LocalToUTC(dt))), Iso(dt));
}
