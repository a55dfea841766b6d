// The languages of SET LANGUAGE and the date functions the translated SQL calls.

#include "tsql/FunctionsImpl.h"

#include <sqlite3.h>

#include <chrono>

namespace tsql {

using namespace fn;

namespace fn {

// The order of entries and of names inside them matters. DefaultLanguage returns entry 0,
// FnDateName takes month 1 from index 0, and the day lists run from Monday to Sunday to match
// weekday numbering with dateFirst 1. FunctionsImpl.h declares this array extern with a size of 3,
// so a new language needs the size changed there too.
const Language kLanguages[] = {
    {"русский",
     "Russian",
     21,
     DateOrder::Dmy,
     1,
     {"январь", "февраль", "март", "апрель", "май", "июнь", "июль", "август", "сентябрь", "октябрь", "ноябрь",
      "декабрь"},
     {"понедельник", "вторник", "среда", "четверг", "пятница", "суббота", "воскресенье"}},
    {"us_english",
     "English",
     0,
     DateOrder::Mdy,
     7,
     {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
      "November", "December"},
     {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}},
    {"British",
     "British English",
     23,
     DateOrder::Dmy,
     1,
     {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
      "November", "December"},
     {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}},
};

} // namespace fn

const Language& DefaultLanguage() {
    return kLanguages[0];
}

// Folds the input once and compares it with the folded name and alias of each entry, so
// "us_english" and "English" reach the same one. The pointer leads into the static table, so
// callers must not free it; nullptr means no match and has to be checked.
const Language* FindLanguage(std::string_view nameOrAlias) {
    std::string n = FoldName(nameOrAlias);
    for (const Language& l : kLanguages)
        if (n == FoldName(l.name) || n == FoldName(l.alias)) return &l;
    return nullptr;
}

namespace fn {

// ---- date functions ----
struct DatePart {
    // ParsePart turns text into these values, and DateAdd, DateDiff and DatePartOf switch on them.
    // No spelling maps to None.
    enum P {
        Year,
        Quarter,
        Month,
        DayOfYear,
        Day,
        Week,
        Weekday,
        Hour,
        Minute,
        Second,
        Millisecond,
        Microsecond,
        Nanosecond,
        ISOWeek,
        None
    };
};

// Matches on a lower-cased copy and keeps the caller's spelling for the error text. The short
// forms are easy to confuse: "m" is month while "mi" and "n" are minute, and "y" is day of year,
// not year.
DatePart::P ParsePart(const std::string& s0) {
    std::string s = AsciiLower(s0);
    if (s == "year" || s == "yy" || s == "yyyy") return DatePart::Year;
    if (s == "quarter" || s == "qq" || s == "q") return DatePart::Quarter;
    if (s == "month" || s == "mm" || s == "m") return DatePart::Month;
    if (s == "dayofyear" || s == "dy" || s == "y") return DatePart::DayOfYear;
    if (s == "day" || s == "dd" || s == "d") return DatePart::Day;
    if (s == "week" || s == "wk" || s == "ww") return DatePart::Week;
    if (s == "weekday" || s == "dw" || s == "w") return DatePart::Weekday;
    if (s == "hour" || s == "hh") return DatePart::Hour;
    if (s == "minute" || s == "mi" || s == "n") return DatePart::Minute;
    if (s == "second" || s == "ss" || s == "s") return DatePart::Second;
    if (s == "millisecond" || s == "ms") return DatePart::Millisecond;
    if (s == "microsecond" || s == "mcs") return DatePart::Microsecond;
    if (s == "nanosecond" || s == "ns") return DatePart::Nanosecond;
    if (s == "iso_week" || s == "isowk" || s == "isoww") return DatePart::ISOWeek;
    Raise(155, "'" + s0 + "' is not a recognized datepart option.", true);
}

// Moves the date by whole months and carries the time of day over unchanged. The split uses plain
// division, so it expects ticks that are not negative.
int64_t AddMonths(int64_t ticks, int64_t months) {
    int64_t days = ticks / kTicksPerDay, tod = ticks % kTicksPerDay;
    int y, m, d;
    CivilFromDays(days, y, m, d);
    // Months are counted from zero here so that December (11) stays in its own year when divided
    // by 12. For 2024-01-31 plus 1 month, total is 24289, giving year 2024 and remainder 1, which
    // is February.
    int64_t total = (int64_t)y * 12 + (m - 1) + months;
    int ny = (int)(total / 12), nm = (int)(total % 12) + 1;
    static const int md[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int lim = md[nm - 1];
    if (nm == 2 && ((ny % 4 == 0 && ny % 100 != 0) || ny % 400 == 0)) lim = 29;
    // A day the target month lacks becomes its last day: 31 January 2024 plus one month gives 29
    // February, and in 2023 it gives 28 February.
    if (d > lim) d = lim;
    if (ny < 1 || ny > 9999) Raise(517, "Adding a value to a 'datetime' column caused an overflow.");
    return DaysFromCivil(ny, nm, d) * kTicksPerDay + tod;
}

// Years and quarters go through AddMonths, since their length in ticks varies; the other units are
// a fixed number of 100 ns ticks. ISOWeek has no case and ends in error 9810.
int64_t DateAdd(DatePart::P p, int64_t n, int64_t ticks) {
    switch (p) {
    case DatePart::Year:
        return AddMonths(ticks, n * 12);
    case DatePart::Quarter:
        return AddMonths(ticks, n * 3);
    case DatePart::Month:
        return AddMonths(ticks, n);
    case DatePart::DayOfYear:
    case DatePart::Day:
    case DatePart::Weekday:
        return ticks + n * kTicksPerDay;
    case DatePart::Week:
        return ticks + n * 7 * kTicksPerDay;
    case DatePart::Hour:
        return ticks + n * 3600 * kTicksPerSecond;
    case DatePart::Minute:
        return ticks + n * 60 * kTicksPerSecond;
    case DatePart::Second:
        return ticks + n * kTicksPerSecond;
    case DatePart::Millisecond:
        return ticks + n * 10000;
    case DatePart::Microsecond:
        return ticks + n * 10;
    case DatePart::Nanosecond:
        // A tick is 100 ns, so the division drops what is smaller: 150 ns adds one tick and 99 ns
        // adds none.
        return ticks + n / 100;
    default:
        Raise(9810, "The datepart is not supported by date function dateadd.");
    }
}

// Rounds the quotient down, where C++ division rounds toward zero. For -8 and 7, C++ gives -1 with
// a remainder, the signs differ, and the result becomes -2. Callers rely on this to place ticks
// before day 0 in the right day. The divisor must not be zero.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Counts the unit boundaries between a and b, not full elapsed units: 23:59 on 31 December to
// 00:00 on 1 January is 1 for year, month, day and hour alike. Each end is therefore reduced to
// its unit before subtracting. The result is negative when b is earlier.
int64_t DateDiff(DatePart::P p, int64_t a, int64_t b, int dateFirst) {
    int y1, m1, d1, y2, m2, d2;
    CivilFromDays(FloorDiv(a, kTicksPerDay), y1, m1, d1);
    CivilFromDays(FloorDiv(b, kTicksPerDay), y2, m2, d2);
    switch (p) {
    case DatePart::Year:
        return y2 - y1;
    case DatePart::Quarter:
        // Numbers the quarters continuously across years: December 2023 is 8095 and January 2024
        // is 8096, so the difference is 1.
        return (y2 * 4 + (m2 - 1) / 3) - (y1 * 4 + (m1 - 1) / 3);
    case DatePart::Month:
        return (y2 * 12 + m2) - (y1 * 12 + m1);
    case DatePart::DayOfYear:
    case DatePart::Day:
    case DatePart::Weekday:
        return FloorDiv(b, kTicksPerDay) - FloorDiv(a, kTicksPerDay);
    case DatePart::Week: {
        // weeks start on Sunday for DATEDIFF regardless of DATEFIRST
        (void)dateFirst;
        // Saturday 0001-01-06 is day 5, and (5 + 1) / 7 is 0; the Sunday after it is day 6, and (6
        // + 1) / 7 is 1, so one week boundary lies between them.
        int64_t da = FloorDiv(a, kTicksPerDay), db = FloorDiv(b, kTicksPerDay);
        // 0001-01-01 is a Monday; shift so that Sunday starts a week
        return FloorDiv(db + 1, 7) - FloorDiv(da + 1, 7);
    }
    case DatePart::Hour:
        return FloorDiv(b, 3600 * kTicksPerSecond) - FloorDiv(a, 3600 * kTicksPerSecond);
    case DatePart::Minute:
        return FloorDiv(b, 60 * kTicksPerSecond) - FloorDiv(a, 60 * kTicksPerSecond);
    case DatePart::Second:
        return FloorDiv(b, kTicksPerSecond) - FloorDiv(a, kTicksPerSecond);
    case DatePart::Millisecond:
        return FloorDiv(b, 10000) - FloorDiv(a, 10000);
    case DatePart::Microsecond:
        return FloorDiv(b, 10) - FloorDiv(a, 10);
    case DatePart::Nanosecond:
        return (b - a) * 100;
    default:
        Raise(9810, "The datepart is not supported by date function datediff.");
    }
}

// Returns 1 to 7, counted from the day that dateFirst names (1 is Monday, 7 is Sunday). With
// dateFirst 7, a Sunday has iso 7 and yields 1, and a Monday yields (1 - 7 + 7) % 7 + 1 = 2. The
// formula needs dateFirst within 1 to 7.
int WeekdayOf(int64_t ticks, int dateFirst) {
    int64_t days = FloorDiv(ticks, kTicksPerDay);
    int iso = (int)((days % 7 + 7) % 7) + 1; // 0001-01-01 Monday -> 1
    return (iso - dateFirst + 7) % 7 + 1;
}

int64_t DatePartOf(DatePart::P p, int64_t ticks, int dateFirst) {
    int y, m, d;
    // Rounding the day down keeps tod between 0 and one day less a tick, even for negative ticks,
    // so the time parts below need no sign handling.
    int64_t days = FloorDiv(ticks, kTicksPerDay), tod = ticks - days * kTicksPerDay;
    CivilFromDays(days, y, m, d);
    switch (p) {
    case DatePart::Year:
        return y;
    case DatePart::Quarter:
        return (m - 1) / 3 + 1;
    case DatePart::Month:
        return m;
    case DatePart::DayOfYear:
        return days - DaysFromCivil(y, 1, 1) + 1;
    case DatePart::Day:
        return d;
    case DatePart::Week: {
        int64_t jan1 = DaysFromCivil(y, 1, 1);
        // The weekday of 1 January tells how much of week 1 falls before the year starts. In 2024
        // it is a Monday, so with dateFirst 7 it is 2: 6 January gives (5 + 2 - 1) / 7 + 1 = 1,
        // and Sunday 7 January gives 2.
        int wdJan1 = WeekdayOf(jan1 * kTicksPerDay, dateFirst);
        return (days - jan1 + wdJan1 - 1) / 7 + 1;
    }
    case DatePart::Weekday:
        return WeekdayOf(ticks, dateFirst);
    case DatePart::Hour:
        return tod / (3600 * kTicksPerSecond);
    case DatePart::Minute:
        return tod / (60 * kTicksPerSecond) % 60;
    case DatePart::Second:
        return tod / kTicksPerSecond % 60;
    case DatePart::Millisecond:
        return tod % kTicksPerSecond / 10000;
    case DatePart::Microsecond:
        // The sub-second parts each cover the whole fraction, not just their own three digits:
        // .1234567 s gives 123 milliseconds, 123456 microseconds and 123456700 nanoseconds.
        return tod % kTicksPerSecond / 10;
    case DatePart::Nanosecond:
        return tod % kTicksPerSecond * 100;
    case DatePart::ISOWeek: {
        int wd = (int)((days % 7 + 7) % 7); // Monday 0
        // An ISO week belongs to the year that holds its Thursday, so the week is counted in that
        // year. Friday 2021-01-01 has its Thursday on 2020-12-31, 365 days after 1 January 2020,
        // and 365 / 7 + 1 is week 53.
        int64_t thursday = days - wd + 3;
        int ty, tm, td;
        CivilFromDays(thursday, ty, tm, td);
        return (thursday - DaysFromCivil(ty, 1, 1)) / 7 + 1;
    }
    default:
        return 0;
    }
}

// DATEPART of a value of type t (tsql_datepart and tsql_datename pass it as their third argument): a datetime
// keeps 1/300 s, and its milliseconds are the nearest whole one, as SQL Server shows them (.997 is 299/300 s,
// 996.67 ms, and its part is 997)
int64_t DatePartOf(DatePart::P p, int64_t ticks, const SqlType& t, int dateFirst) {
    if (p == DatePart::Millisecond && t.id == TypeId::DateTime) {
        int64_t tod = ticks - FloorDiv(ticks, kTicksPerDay) * kTicksPerDay;
        // Adding half a millisecond before dividing rounds to the nearest: about 9,966,667 ticks
        // becomes 9,971,667 and then 997, where plain division would give 996.
        return (tod % kTicksPerSecond + 5000) / 10000;
    }
    return DatePartOf(p, ticks, dateFirst);
}

Engine* EngineOf(sqlite3_context* ctx) {
    return (Engine*)sqlite3_user_data(ctx);
}

// tsql_dateadd(part, n, ticks, typeCode)
void FnDateAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    if (NullResult(ctx, argv, {1, 2})) return;
    SqlType t = ArgType(argv[3]);
    // The cast from double cuts the fraction of the amount toward zero, so 1.9 adds 1 and -1.9
    // subtracts 1.
    int64_t r = DateAdd(ParsePart(ArgText(argv[0])), (int64_t)sqlite3_value_double(argv[1]),
                        sqlite3_value_int64(argv[2]));
    // DateAdd works in 100 ns ticks, so the sum is brought back to the precision of the argument's
    // type.
    if (t.id == TypeId::DateTime) r = RoundToDateTime(r);
    if (t.id == TypeId::SmallDateTime) r = RoundToSmallDateTime(r);
    // A time has no date to carry into, so it wraps at midnight: 23:00 plus 2 hours is 01:00, and
    // 00:30 minus 1 hour is 23:30. The second modulo handles negative sums.
    if (t.id == TypeId::Time) r = ((r % kTicksPerDay) + kTicksPerDay) % kTicksPerDay;
    sqlite3_result_int64(ctx, r);
    GUARD_END
}

void FnDateDiff(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    GUARD_BEGIN
    if (NullResult(ctx, argv, {1, 2})) return;
    int64_t r = DateDiff(ParsePart(ArgText(argv[0])), sqlite3_value_int64(argv[1]),
                         sqlite3_value_int64(argv[2]), EngineOf(ctx)->dateFirst);
    // DATEDIFF is an int (DATEDIFF_BIG passes no fourth argument)
    if (argc > 3 && (r > INT32_MAX || r < INT32_MIN))
        Raise(535, "The datediff function resulted in an overflow. The number of dateparts separating two "
                   "date/time instances is too large. Try to use datediff with a less precise datepart.");
    sqlite3_result_int64(ctx, r);
    GUARD_END
}

// DATEFROMPARTS(year, month, day): 289 for a day that does not exist
void FnDateFromParts(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    for (int i = 0; i < 3; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    // Read as 64-bit so that huge arguments reach the range check unshortened; the casts to int
    // come only after it.
    int64_t y = sqlite3_value_int64(argv[0]), m = sqlite3_value_int64(argv[1]), d = sqlite3_value_int64(argv[2]);
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    // The month test must stay ahead of kDays[m - 1], as it keeps the index in range. The table
    // allows 29 days in February, and the last condition rejects that day outside leap years.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] || (m == 2 && d == 29 && !leap))
        Raise(289, "Cannot construct data type date, some of the arguments have values which are not valid.");
    sqlite3_result_int64(ctx, DaysFromCivil((int)y, (int)m, (int)d) * kTicksPerDay);
    GUARD_END
}

void FnDatePart(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    GUARD_BEGIN
    if (NullResult(ctx, argv, {1})) return;
    // Without a type argument the value counts as datetime2, so milliseconds are cut, not rounded.
    SqlType t = argc > 2 ? ArgType(argv[2]) : SqlType::Of(TypeId::DateTime2);
    sqlite3_result_int64(ctx, DatePartOf(ParsePart(ArgText(argv[0])), sqlite3_value_int64(argv[1]), t,
                                         EngineOf(ctx)->dateFirst));
    GUARD_END
}

void FnDateName(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    GUARD_BEGIN
    if (NullResult(ctx, argv, {1})) return;
    SqlType type = argc > 2 ? ArgType(argv[2]) : SqlType::Of(TypeId::DateTime2);
    DatePart::P p = ParsePart(ArgText(argv[0]));
    int64_t t = sqlite3_value_int64(argv[1]);
    std::string r;
    const Language& lang = *EngineOf(ctx)->language;
    // Names come from the session language. Weekday is asked with dateFirst 1 whatever the session
    // setting, because the name list starts on Monday; for months the 7 has no effect.
    if (p == DatePart::Month)
        r = lang.months[DatePartOf(p, t, 7) - 1];
    else if (p == DatePart::Weekday)
        r = lang.days[DatePartOf(p, t, 1) - 1];
    else
        r = std::to_string(DatePartOf(p, t, type, EngineOf(ctx)->dateFirst));
    sqlite3_result_text(ctx, r.data(), (int)r.size(), SQLITE_TRANSIENT);
    GUARD_END
}

void FnNow(sqlite3_context* ctx, int, sqlite3_value**) {
    Engine* e = EngineOf(ctx);
    sqlite3_result_int64(ctx, e->StatementNow());
}

void FnUtcNow(sqlite3_context* ctx, int, sqlite3_value**) {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    // Microseconds since 1970 times 10 are ticks, and the added term moves the origin from 1970 to
    // 0001-01-01.
    int64_t t = std::chrono::duration_cast<std::chrono::microseconds>(now).count() * 10 +
                DaysFromCivil(1970, 1, 1) * kTicksPerDay;
    sqlite3_result_int64(ctx, t);
}

void FnNewId(sqlite3_context* ctx, int, sqlite3_value**) {
    std::string g = NewGuid();
    sqlite3_result_text(ctx, g.data(), (int)g.size(), SQLITE_TRANSIENT);
}

void FnEoMonth(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    GUARD_BEGIN
    if (NullResult(ctx, argv, {0})) return;
    int64_t t = sqlite3_value_int64(argv[0]);
    if (argc > 1) t = AddMonths(t, sqlite3_value_int64(argv[1]));
    int y, m, d;
    CivilFromDays(FloorDiv(t, kTicksPerDay), y, m, d);
    // Takes the first day of the next month and steps back one day, which avoids month lengths and
    // leap years: 2024-02-10 gives 1 March, then 29 February. December moves to January of the
    // following year, so DaysFromCivil must accept year 10000 for December 9999. Multiplying whole
    // days drops the time of day.
    int64_t first = DaysFromCivil(m == 12 ? y + 1 : y, m == 12 ? 1 : m + 1, 1);
    sqlite3_result_int64(ctx, (first - 1) * kTicksPerDay);
    GUARD_END
}

} // namespace fn

} // namespace tsql
