/*
 * Converts between TDateTime values and calendar fields, text and Unix or UTC time, and does date
 * arithmetic. A TDateTime is a double counting days from 30.12.1899. Below zero the whole part
 * still names the day, but the fraction's size is the time of day, so -1.25 is 29.12.1899 06:00.
 * Reading therefore goes through SplitValue, and arithmetic goes through ToLinearMs and
 * FromLinearMs, instead of adding to the double. Parsing runs a Scanner over the text and hands
 * the numbers to the TryEncode functions, which do the range checks. The clock hook is the state
 * shared between threads, guarded by a mutex and an atomic flag.
 */
#include "rtl/DateTime.h"

#include "rtl/Exception.h"
#include "rtl/Strings.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <utility>

namespace rtl {

namespace {

// The 64-bit type matters: day counts multiplied by this constant do not fit into 32 bits.
constexpr std::int64_t kMSecsPerDay = 86400000;

// Days since 01.01.1970 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so January and February belong to the year before. The leap
    // day then falls at the very end of a year and does not shift the months after it.
    y -= m <= 2;
    // Floor division into 400-year eras, the period after which the Gregorian calendar repeats.
    // Subtracting 399 first keeps negative years rounding down, so yoe stays within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year. The -3 wraps in unsigned arithmetic, which still gives m - 3.
    // The 153/5 slope reproduces the 31/30 pattern of the months from March on: 1 January has
    // month index 10, and (153 * 10 + 2) / 5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 is the distance from 01.03.0000 to 01.01.1970. For
    // 01.01.1970 the era is 4 and doe is 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, using the same March-based years and 400-year eras.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far, so that a plain division by 365 gives the year of the
    // era. The last term matters only on the era's final day, doe 146096, which would otherwise
    // come out as year 400 instead of 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts from March = 0, so 0 to 9 are March to December, and 10 and 11 are January and
    // February. Those two belong to the next calendar year, which the year's line adds back.
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

constexpr std::int64_t kUnixDelta = 25569; // 01.01.1970 as a TDateTime day

// A TDateTime split into its day and the milliseconds of the time of day, rounded to the millisecond.
struct Split {
    // Whole days from 30.12.1899, negative before it.
    std::int64_t day;
    // From 0 to 86399999, also when day is negative.
    std::int64_t msec;
};

// Rounds the whole value to milliseconds before splitting it, so that a time within half a
// millisecond of midnight carries into the next day instead of yielding 24:00. For -1.25 the total
// is -108000000, which gives day -1 and 21600000 ms, that is 06:00. Raises EConvertError for NaN,
// infinity and values beyond 3.0e6 days; the end of year 9999 is below 2958466, and the limit
// keeps the product well inside int64.
Split SplitValue(TDateTime dt) {
    double v = dt.Value();
    if (!std::isfinite(v) || std::fabs(v) > 3.0e6) throw EConvertError("Invalid date/time value");
    auto total = static_cast<std::int64_t>(std::llround(v * static_cast<double>(kMSecsPerDay)));
    std::int64_t day = total / kMSecsPerDay; // truncates toward zero
    std::int64_t ms = (total < 0 ? -total : total) % kMSecsPerDay;
    return {day, ms};
}

// The inverse of SplitValue: on a negative day the time is subtracted, because the fraction there
// grows away from zero. Day -1 with 21600000 ms gives -1.25. Expects msec between 0 and
// kMSecsPerDay - 1.
TDateTime Compose(std::int64_t day, std::int64_t msec) {
    double t = static_cast<double>(msec) / static_cast<double>(kMSecsPerDay);
    double d = static_cast<double>(day);
    return TDateTime(d < 0 ? d - t : d + t);
}

// Milliseconds on a straight time line (the negative values' odd representation unfolded).
std::int64_t ToLinearMs(TDateTime dt) {
    // On this line later moments always have larger numbers: -1.25 becomes -86400000 + 21600000 =
    // -64800000, three quarters of a day before day 0. The raw doubles do not sort this way within
    // a negative day.
    Split s = SplitValue(dt);
    return s.day * kMSecsPerDay + s.msec;
}

// Rounds the day down, not toward zero, so that the rest is a valid time of day. For -1 ms the day
// is -1 and the rest 86399999, which is 29.12.1899 23:59:59.999.
TDateTime FromLinearMs(std::int64_t ms) {
    std::int64_t day = ms >= 0 ? ms / kMSecsPerDay : -((-ms + kMSecsPerDay - 1) / kMSecsPerDay);
    std::int64_t rest = ms - day * kMSecsPerDay;
    return Compose(day, rest);
}

// A function-local static is built at its first use, so the hook can also be set or read while
// other static objects are still being initialised.
std::mutex& HookMutex() {
    static std::mutex m;
    return m;
}

NowHook& Hook() {
    static NowHook hook;
    return hook;
}

// Whether a hook is set: written under HookMutex with the hook, read without the lock, so that the
// system clock's readings (the usual case) take no lock. A reading that races a SetNowHook sees the
// clock of just before or just after it.
std::atomic<bool>& Hooked() {
    static std::atomic<bool> hooked{false};
    return hooked;
}

} // namespace

// ---- clock ----

void SetNowHook(NowHook hook) {
    // The hook and its flag change under one lock, so two concurrent calls cannot leave the flag
    // of one with the hook of the other. An empty hook brings the system clock back.
    std::lock_guard<std::mutex> lock(HookMutex());
    Hook() = std::move(hook);
    Hooked().store(static_cast<bool>(Hook()), std::memory_order_release);
}

// Reads the local wall-clock time in the process's time zone and ignores any hook. Nanoseconds are
// cut, not rounded, to milliseconds, so the result never needs a carry into the next second.
TDateTime SystemNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    time_t secs = ts.tv_sec;
    localtime_r(&secs, &tm);
    // tm_sec can be 60 during a leap second, which TryEncodeTime refuses; the clamp to 59 keeps
    // the clock from raising an exception then.
    return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                          std::min(tm.tm_sec, 59), static_cast<int>(ts.tv_nsec / 1000000));
}

bool NowIsHooked() {
    return Hooked().load(std::memory_order_acquire);
}

TDateTime Now() {
    if (!Hooked().load(std::memory_order_acquire)) return SystemNow();
    NowHook hook;
    {
        // The hook is copied under the lock but called after its release. The mutex is not
        // recursive, so a hook that itself calls Now or SetNowHook would otherwise deadlock.
        std::lock_guard<std::mutex> lock(HookMutex());
        hook = Hook();
    }
    // The hook may have been removed between the reading of the flag and the lock, hence the
    // second check.
    return hook ? hook() : SystemNow();
}

TDateTime Date() {
    return DateOf(Now());
}
TDateTime Time() {
    return TimeOf(Now());
}

// ---- encoding ----

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Raises an exception where the Try functions return false, so those check the month before
    // calling here.
    if (month < 1 || month > 12) throw EConvertError("Invalid argument to date encode");
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
    // The order of the tests matters: DaysInAMonth raises on a bad month and is reached only when
    // the month is known to be 1 to 12. On failure result is left as it was.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    result = TDateTime(static_cast<double>(
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kUnixDelta));
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result) {
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
        return false;
    // The milliseconds of the day as a fraction of a day: 06:00 is 21600000 / 86400000 = 0.25.
    result = TDateTime(static_cast<double>(((hour * 60 + min) * 60 + sec) * 1000LL + msec) /
                       static_cast<double>(kMSecsPerDay));
    return true;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec,
                       TDateTime& result) {
    TDateTime d, t;
    if (!TryEncodeDate(year, month, day, d) || !TryEncodeTime(hour, min, sec, msec, t)) return false;
    // Before 30.12.1899 the time is subtracted, as in Compose: 29.12.1899 06:00 is -1 - 0.25 =
    // -1.25. The result is written only after both parts have passed their checks.
    result = TDateTime(d.Value() < 0 ? d.Value() - t.Value() : d.Value() + t.Value());
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime r;
    if (!TryEncodeDate(year, month, day, r)) throw EConvertError("Invalid argument to date encode");
    return r;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
    TDateTime r;
    if (!TryEncodeTime(hour, min, sec, msec, r)) throw EConvertError("Invalid argument to time encode");
    return r;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
    TDateTime r;
    // The date is encoded separately first only to pick the message: once it has passed, a failure
    // of the full encoding can only come from the time.
    if (!TryEncodeDate(year, month, day, r)) throw EConvertError("Invalid argument to date encode");
    if (!TryEncodeDateTime(year, month, day, hour, min, sec, msec, r))
        throw EConvertError("Invalid argument to time encode");
    return r;
}

// Rounds in the same way as DecodeTime, so the two agree near midnight: a value 0.4 ms before
// midnight gives the next day here and 00:00:00.000 there.
void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
    Split s = SplitValue(dt);
    CivilFromDays(s.day - kUnixDelta, year, month, day);
}

void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec) {
    Split s = SplitValue(dt);
    std::int64_t ms = s.msec;
    msec = static_cast<int>(ms % 1000);
    ms /= 1000;
    sec = static_cast<int>(ms % 60);
    ms /= 60;
    min = static_cast<int>(ms % 60);
    hour = static_cast<int>(ms / 60);
}

void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec) {
    DecodeDate(dt, year, month, day);
    DecodeTime(dt, hour, min, sec, msec);
}

int DaysInMonth(TDateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return DaysInAMonth(y, m);
}

int YearOf(TDateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return y;
}

int MonthOf(TDateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return m;
}

int DayOf(TDateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return d;
}

int HourOf(TDateTime dt) {
    return static_cast<int>(SplitValue(dt).msec / 3600000);
}
int MinuteOf(TDateTime dt) {
    return static_cast<int>(SplitValue(dt).msec / 60000 % 60);
}
int SecondOf(TDateTime dt) {
    return static_cast<int>(SplitValue(dt).msec / 1000 % 60);
}
int MilliSecondOf(TDateTime dt) {
    return static_cast<int>(SplitValue(dt).msec % 1000);
}

int DayOfWeek(TDateTime dt) {
    // Day 0 (30.12.1899) was a Saturday.
    std::int64_t day = SplitValue(dt).day;
    // The second modulo keeps days before 1899 in range, since % keeps the sign of its left side.
    // Day 0 gives (-1 + 7) % 7 = 6, Saturday, and the function returns 7.
    std::int64_t w = ((day - 1) % 7 + 7) % 7; // 0 = Sunday
    return static_cast<int>(w) + 1;
}

// Numbers the week from Monday = 1 to Sunday = 7, unlike DayOfWeek, which starts with Sunday = 1.
// The week functions below rely on this numbering.
int DayOfTheWeek(TDateTime dt) {
    int w = DayOfWeek(dt); // Sunday 1
    return w == 1 ? 7 : w - 1;
}

int DayOfTheYear(TDateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return static_cast<int>(SplitValue(dt).day - SplitValue(EncodeDate(y, 1, 1)).day) + 1;
}

TDateTime DateOf(TDateTime dt) {
    return TDateTime(static_cast<double>(SplitValue(dt).day));
}

// The result lies on day 0 and is never negative, whatever the sign of the argument, so times of
// different days can be compared.
TDateTime TimeOf(TDateTime dt) {
    return Compose(0, SplitValue(dt).msec);
}

// Moves the date by calendar months and keeps the time of day. A day that the target month lacks
// is clamped to its last one: 31.01.2023 plus one month is 28.02.2023. Because of this, going
// forward and back again need not return the original date.
TDateTime IncMonth(TDateTime dt, int months) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    // Months are counted from year 0 with January as 0, which turns the carry into the year into
    // one division. For 31.01.2023 plus one month the total is 24277, giving year 2023 and
    // remainder 1, February. The division rounds down so that nm stays within 1 to 12 for negative
    // totals too.
    std::int64_t total = static_cast<std::int64_t>(y) * 12 + (m - 1) + months;
    std::int64_t ny = total >= 0 ? total / 12 : -((-total + 11) / 12);
    int nm = static_cast<int>(total - ny * 12) + 1;
    if (ny < 1 || ny > 9999) throw EConvertError("Invalid argument to date encode");
    int nd = std::min(d, DaysInAMonth(static_cast<int>(ny), nm));
    TDateTime date = EncodeDate(static_cast<int>(ny), nm, nd);
    return Compose(SplitValue(date).day, SplitValue(dt).msec);
}

// Inherits the clamping of IncMonth, so 29.02.2024 plus one year is 28.02.2025.
TDateTime IncYear(TDateTime dt, int years) {
    return IncMonth(dt, years * 12);
}

// Accepts fractions of a day, rounded to the millisecond: 1.5 adds 129600000 ms.
TDateTime IncDay(TDateTime dt, double days) {
    return FromLinearMs(ToLinearMs(dt) + std::llround(days * static_cast<double>(kMSecsPerDay)));
}

TDateTime IncHour(TDateTime dt, std::int64_t hours) {
    // The detour over the linear scale is needed before 30.12.1899. Six hours after -1.25 (06:00)
    // is -1.5 (12:00), whereas adding 0.25 to the double would give -1.0, midnight of the same
    // day.
    return FromLinearMs(ToLinearMs(dt) + hours * 3600000);
}
TDateTime IncMinute(TDateTime dt, std::int64_t minutes) {
    return FromLinearMs(ToLinearMs(dt) + minutes * 60000);
}
TDateTime IncSecond(TDateTime dt, std::int64_t seconds) {
    return FromLinearMs(ToLinearMs(dt) + seconds * 1000);
}
TDateTime IncMilliSecond(TDateTime dt, std::int64_t msecs) {
    return FromLinearMs(ToLinearMs(dt) + msecs);
}

TDateTime StartOfTheDay(TDateTime dt) {
    return DateOf(dt);
}
TDateTime EndOfTheDay(TDateTime dt) {
    // The last representable moment is 23:59:59.999, so ranges that end here are inclusive.
    return Compose(SplitValue(dt).day, kMSecsPerDay - 1);
}

// Weeks run from Monday to Sunday: a Monday is its own start, and a Sunday goes back six days.
TDateTime StartOfTheWeek(TDateTime dt) {
    return TDateTime(static_cast<double>(SplitValue(dt).day - (DayOfTheWeek(dt) - 1)));
}

TDateTime EndOfTheWeek(TDateTime dt) {
    return Compose(SplitValue(dt).day + (7 - DayOfTheWeek(dt)), kMSecsPerDay - 1);
}

TDateTime StartOfTheMonth(TDateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return EncodeDate(y, m, 1);
}

TDateTime EndOfTheMonth(TDateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return EndOfTheDay(EncodeDate(y, m, DaysInAMonth(y, m)));
}

TDateTime StartOfTheYear(TDateTime dt) {
    return EncodeDate(YearOf(dt), 1, 1);
}
TDateTime EndOfTheYear(TDateTime dt) {
    return EndOfTheDay(EncodeDate(YearOf(dt), 12, 31));
}

// The distance has no sign, so the arguments may come in either order. The functions for larger
// units divide it and drop the remainder: 23 hours 59 minutes are 0 days, even across midnight.
std::int64_t MilliSecondsBetween(TDateTime a, TDateTime b) {
    std::int64_t d = ToLinearMs(a) - ToLinearMs(b);
    return d < 0 ? -d : d;
}

std::int64_t SecondsBetween(TDateTime a, TDateTime b) {
    return MilliSecondsBetween(a, b) / 1000;
}
std::int64_t MinutesBetween(TDateTime a, TDateTime b) {
    return MilliSecondsBetween(a, b) / 60000;
}
std::int64_t HoursBetween(TDateTime a, TDateTime b) {
    return MilliSecondsBetween(a, b) / 3600000;
}
std::int64_t DaysBetween(TDateTime a, TDateTime b) {
    return MilliSecondsBetween(a, b) / kMSecsPerDay;
}

// Whole calendar months: the later moment has reached the earlier one moved by that many months (the day
// clamped to the month's length), so 31.01 to 28.02 is one month.
std::int64_t MonthsBetween(TDateTime a, TDateTime b) {
    // Puts the earlier moment into a, so the result is never negative.
    if (CompareDateTime(a, b) > 0) std::swap(a, b);
    int ya, ma, da, yb, mb, db;
    DecodeDate(a, ya, ma, da);
    DecodeDate(b, yb, mb, db);
    std::int64_t months = (static_cast<std::int64_t>(yb) - ya) * 12 + (mb - ma);
    // The difference in month numbers can be one too high, because it ignores the day and time.
    // From 15.01. 10:00 to 15.02. 09:00 it is 1, but IncMonth gives 15.02. 10:00, which is later
    // than b, so the answer is 0.
    while (months > 0 && CompareDateTime(IncMonth(a, static_cast<int>(months)), b) > 0)
        --months;
    return months;
}

std::int64_t YearsBetween(TDateTime a, TDateTime b) {
    return MonthsBetween(a, b) / 12;
}

// Compares at millisecond precision: values that round to the same millisecond are equal, even if
// their doubles differ slightly.
int CompareDateTime(TDateTime a, TDateTime b) {
    std::int64_t x = ToLinearMs(a), y = ToLinearMs(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

int CompareDate(TDateTime a, TDateTime b) {
    std::int64_t x = SplitValue(a).day, y = SplitValue(b).day;
    return x < y ? -1 : (x > y ? 1 : 0);
}

int CompareTime(TDateTime a, TDateTime b) {
    std::int64_t x = SplitValue(a).msec, y = SplitValue(b).msec;
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool SameDate(TDateTime a, TDateTime b) {
    return CompareDate(a, b) == 0;
}

// ---- names ----

const std::array<std::string, 12>& LongMonthNames() {
    return FormatSettings().LongMonthNames;
}
const std::array<std::string, 12>& LongMonthNamesGenitive() {
    return FormatSettings().LongMonthNamesGenitive;
}
const std::array<std::string, 12>& ShortMonthNames() {
    return FormatSettings().ShortMonthNames;
}
const std::array<std::string, 7>& LongDayNames() {
    return FormatSettings().LongDayNames;
}
const std::array<std::string, 7>& ShortDayNames() {
    return FormatSettings().ShortDayNames;
}

// ---- formatting ----

namespace {

// digits is a minimum width filled with zeros, not a limit: 5 with width 3 gives "005", and 123
// with width 1 stays "123".
void AppendNumber(std::string& out, int value, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", digits, value);
    out += buf;
}

// Only s is folded to lower case, so what has to be given in lower case.
bool StartsNoCase(std::string_view s, std::size_t pos, std::string_view what) {
    if (pos + what.size() > s.size()) return false;
    for (std::size_t i = 0; i < what.size(); ++i) {
        char a = s[pos + i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
        if (a != what[i]) return false;
    }
    return true;
}

struct Parts {
    int year, month, day, hour, min, sec, msec, dow; // dow: 0 = Sunday
};

// Walks the format once and appends to out. Tokens that stand for another format (c, t, ddddd,
// dddddd) call it again with the settings' format and a greater depth. genitive is set only for
// the long date format and makes a full month name appear in its lower-case genitive form, as
// needed after a day number.
void FormatInto(std::string& out, std::string_view f, const Parts& p, const TFormatSettings& fs, int depth,
                bool genitive) {
    if (depth > 2) return; // settings that refer to each other
    // The last format letter seen outside quotes, in upper case; it decides whether an m means
    // month or minute.
    char last = 0;
    std::size_t i = 0;
    auto count = [&](char) { // a run of the same character, as written
        std::size_t n = 1;
        // Compares the exact character, so a change of case ends the run: "MMmm" is two tokens of
        // two.
        while (i + n < f.size() && f[i + n] == f[i])
            ++n;
        return static_cast<int>(n);
    };
    // 12-hour clock when an am/pm token follows before the next hour token.
    auto twelveHour = [&](std::size_t from) {
        char quote = 0;
        for (std::size_t k = from; k < f.size(); ++k) {
            char c = f[k];
            if (quote) {
                if (c == quote) quote = 0;
                continue;
            }
            if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == 'a' || c == 'A') {
                return StartsNoCase(f, k, "am/pm") || StartsNoCase(f, k, "a/p") || StartsNoCase(f, k, "ampm");
            } else if (c == 'h' || c == 'H') {
                return false;
            }
        }
        return false;
    };
    while (i < f.size()) {
        char c = f[i];
        char up = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        if (up >= 'A' && up <= 'Z') {
            // An m directly after an hour token means minutes, so "hh:mm" works like "hh:nn".
            // Separators and quoted text in between do not matter, but another letter does: in
            // "hh:nn mm" the last token is the month.
            if (up == 'M' && last == 'H') up = 'N';
            last = up;
        }
        switch (up) {
        case '\'':
        case '"': {
            std::size_t close = f.find(c, i + 1);
            // An unclosed quote takes the rest of the format as literal text; i then passes the
            // end and the loop stops.
            if (close == std::string_view::npos) close = f.size();
            out.append(f.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        case 'Y': {
            int n = count('y');
            if (n <= 2)
                AppendNumber(out, p.year % 100, 2);
            else
                AppendNumber(out, p.year, 4);
            i += static_cast<std::size_t>(n);
            continue;
        }
        case 'M': {
            int n = count('m');
            if (n == 1)
                AppendNumber(out, p.month, 1);
            else if (n == 2)
                AppendNumber(out, p.month, 2);
            else if (n == 3)
                out += fs.ShortMonthNames[static_cast<std::size_t>(p.month - 1)];
            else if (genitive)
                out += AnsiLowerCase(fs.LongMonthNamesGenitive[static_cast<std::size_t>(p.month - 1)]);
            else
                out += fs.LongMonthNames[static_cast<std::size_t>(p.month - 1)];
            i += static_cast<std::size_t>(n);
            continue;
        }
        case 'D': {
            int n = count('d');
            switch (n) {
            case 1:
                AppendNumber(out, p.day, 1);
                break;
            case 2:
                AppendNumber(out, p.day, 2);
                break;
            case 3:
                out += fs.ShortDayNames[static_cast<std::size_t>(p.dow)];
                break;
            case 4:
                out += fs.LongDayNames[static_cast<std::size_t>(p.dow)];
                break;
            case 5:
                FormatInto(out, fs.ShortDateFormat, p, fs, depth + 1, false);
                break;
            default:
                FormatInto(out, fs.LongDateFormat, p, fs, depth + 1, true);
                break;
            }
            i += static_cast<std::size_t>(n);
            continue;
        }
        case 'H': {
            int n = count('h');
            int h = p.hour;
            // Looks ahead from behind the hour token. In "h:nn am/pm" hour 15 is shown as 3 and
            // hour 0 as 12; without a marker before the next hour token the 24-hour value stays.
            if (twelveHour(i + static_cast<std::size_t>(n))) {
                h %= 12;
                if (h == 0) h = 12;
            }
            AppendNumber(out, h, n >= 2 ? 2 : 1);
            i += static_cast<std::size_t>(n);
            continue;
        }
        case 'N': {
            int n = count('n');
            AppendNumber(out, p.min, n >= 2 ? 2 : 1);
            i += static_cast<std::size_t>(n);
            continue;
        }
        case 'S': {
            int n = count('s');
            AppendNumber(out, p.sec, n >= 2 ? 2 : 1);
            i += static_cast<std::size_t>(n);
            continue;
        }
        case 'Z': {
            int n = count('z');
            // Fewer than three z give the plain number without padding, so 5 ms is "5" with z and
            // "005" with zzz.
            AppendNumber(out, p.msec, n >= 3 ? 3 : 1);
            i += static_cast<std::size_t>(n);
            continue;
        }
        case 'T': {
            int n = count('t');
            FormatInto(out, n == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, p, fs, depth + 1, false);
            i += static_cast<std::size_t>(n);
            continue;
        }
        case 'C': {
            FormatInto(out, fs.ShortDateFormat, p, fs, depth + 1, false);
            // The time is left out at exactly midnight, so a pure date prints without "00:00:00".
            if (p.hour != 0 || p.min != 0 || p.sec != 0 || p.msec != 0) {
                out.push_back(' ');
                FormatInto(out, fs.LongTimeFormat, p, fs, depth + 1, false);
            }
            ++i;
            continue;
        }
        case 'A': {
            bool pm = p.hour >= 12;
            if (StartsNoCase(f, i, "am/pm")) {
                // The marker is copied from the format itself and so keeps its case: "AM/PM" gives
                // "PM" and "am/pm" gives "pm". Only the ampm token takes its text from the
                // settings.
                out.append(f.substr(pm ? i + 3 : i, 2));
                i += 5;
            } else if (StartsNoCase(f, i, "a/p")) {
                out.append(f.substr(pm ? i + 2 : i, 1));
                i += 3;
            } else if (StartsNoCase(f, i, "ampm")) {
                out += pm ? fs.TimePMString : fs.TimeAMString;
                i += 4;
            } else {
                out.push_back(c);
                ++i;
            }
            continue;
        }
        case '/':
            out.push_back(fs.DateSeparator);
            ++i;
            continue;
        case ':':
            out.push_back(fs.TimeSeparator);
            ++i;
            continue;
        default:
            out.push_back(c);
            ++i;
            continue;
        }
    }
}

Parts PartsOf(TDateTime dt) {
    Parts p{};
    DecodeDateTime(dt, p.year, p.month, p.day, p.hour, p.min, p.sec, p.msec);
    p.dow = DayOfWeek(dt) - 1;
    return p;
}

} // namespace

std::string FormatDateTime(std::string_view format, TDateTime dt) {
    return FormatDateTime(format, dt, FormatSettings());
}

std::string FormatDateTime(std::string_view format, TDateTime dt, const TFormatSettings& settings) {
    std::string out;
    // An empty format means "c", the short date followed by the time if there is one.
    FormatInto(out, format.empty() ? std::string_view("c") : format, PartsOf(dt), settings, 0, false);
    return out;
}

std::string DateToStr(TDateTime dt) {
    return DateToStr(dt, FormatSettings());
}
std::string DateToStr(TDateTime dt, const TFormatSettings& settings) {
    return FormatDateTime(settings.ShortDateFormat, dt, settings);
}
std::string TimeToStr(TDateTime dt) {
    return TimeToStr(dt, FormatSettings());
}
std::string TimeToStr(TDateTime dt, const TFormatSettings& settings) {
    return FormatDateTime(settings.LongTimeFormat, dt, settings);
}
std::string DateTimeToStr(TDateTime dt) {
    return DateTimeToStr(dt, FormatSettings());
}
std::string DateTimeToStr(TDateTime dt, const TFormatSettings& settings) {
    return FormatDateTime("c", dt, settings);
}

// ---- parsing ----

namespace {

// A cursor over text that it does not own. Its methods skip leading blanks even when they then
// fail, so callers that try an optional part save pos and restore it.
struct Scanner {
    std::string_view s;
    std::size_t pos = 0;

    void Blanks() {
        while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t'))
            ++pos;
    }
    bool Char(char c) {
        Blanks();
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool Number(int& value, int& digits) {
        Blanks();
        value = 0;
        digits = 0;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            // Nine digits always fit into an int. A tenth makes the scan fail instead of
            // overflowing.
            if (digits >= 9) return false;
            value = value * 10 + (s[pos] - '0');
            ++digits;
            ++pos;
        }
        return digits > 0;
    }
    bool AtEnd() {
        Blanks();
        return pos >= s.size();
    }
};

// The order of day, month and year in the short date format.
enum class Order { DMY, MDY, YMD };

// The first of y, m or d in the format decides: "dd.mm.yyyy" gives DMY and "yyyy-mm-dd" gives YMD.
// A format with none of them counts as DMY.
Order DateOrder(const std::string& fmt) {
    for (char c : fmt) {
        char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        if (u == 'Y') return Order::YMD;
        if (u == 'M') return Order::MDY;
        if (u == 'D') return Order::DMY;
    }
    return Order::DMY;
}

bool ScanDate(Scanner& sc, TDateTime& out, const TFormatSettings& fs) {
    int n1, n2, n3 = 0, l1, l2, l3 = 0;
    if (!sc.Number(n1, l1) || !sc.Char(fs.DateSeparator) || !sc.Number(n2, l2)) return false;
    std::size_t save = sc.pos;
    bool three = sc.Char(fs.DateSeparator) && sc.Number(n3, l3);
    // Without a third number the position returns to just after the second one, so that what
    // follows is still there for the time scan or the end check.
    if (!three) sc.pos = save;
    Order order = DateOrder(fs.ShortDateFormat);
    int y, m, d, yl;
    // Taken from Now, so a clock hook also governs the default year and the century window.
    int current = YearOf(Now());
    if (!three) {
        y = current;
        // Marks the filled-in year as complete, so that the two-digit rule below leaves it alone.
        yl = 4;
        if (order == Order::MDY) {
            m = n1;
            d = n2;
        } else {
            d = n1;
            m = n2;
            if (order == Order::YMD) {
                m = n1;
                d = n2;
            }
        }
    } else if (order == Order::DMY) {
        d = n1, m = n2, y = n3, yl = l3;
    } else if (order == Order::MDY) {
        m = n1, d = n2, y = n3, yl = l3;
    } else {
        y = n1, m = n2, d = n3, yl = l1;
    }
    // Decided by the digits typed, not by the value: "0005" stays year 5. With a window of 50 and
    // the current year 2024 the base is 1974, so 80 becomes 1980, while 30 first becomes 1930 and
    // then, being below the base, 2030. A window of 0 always takes the current century.
    if (yl <= 2) {
        int window = fs.TwoDigitYearCenturyWindow;
        int base = current - window;
        y += base / 100 * 100;
        if (window > 0 && y < base) y += 100;
    }
    return TryEncodeDate(y, m, d, out);
}

bool ScanTime(Scanner& sc, TDateTime& out, const TFormatSettings& fs) {
    int h, m, s = 0, ms = 0, l;
    if (!sc.Number(h, l) || !sc.Char(fs.TimeSeparator) || !sc.Number(m, l)) return false;
    std::size_t save = sc.pos;
    if (sc.Char(fs.TimeSeparator)) {
        if (!sc.Number(s, l)) return false;
        save = sc.pos;
        if (sc.pos < sc.s.size() &&
            (sc.s[sc.pos] == '.' || sc.s[sc.pos] == ',' || sc.s[sc.pos] == fs.DecimalSeparator)) {
            ++sc.pos;
            if (sc.pos >= sc.s.size() || sc.s[sc.pos] < '0' || sc.s[sc.pos] > '9') return false;
            int digits = 0;
            ms = 0;
            while (sc.pos < sc.s.size() && sc.s[sc.pos] >= '0' && sc.s[sc.pos] <= '9') {
                // Digits after the third are read but dropped, and missing ones are filled with
                // zeros below: ".5" is 500 ms and ".1239" is 123 ms.
                if (digits < 3) ms = ms * 10 + (sc.s[sc.pos] - '0');
                ++digits;
                ++sc.pos;
            }
            for (; digits < 3; ++digits)
                ms *= 10;
        }
        save = sc.pos;
    }
    sc.pos = save;
    sc.Blanks();
    // AM/PM
    auto rest = sc.s.substr(sc.pos);
    if (rest.size() >= 2 && (SameText(rest.substr(0, 2), "AM") || SameText(rest.substr(0, 2), "PM"))) {
        bool pm = SameText(rest.substr(0, 2), "PM");
        // With a marker the hour has to be 1 to 12. 12 AM becomes 0, 12 PM stays 12 and 1 PM
        // becomes 13.
        if (h < 1 || h > 12) return false;
        if (pm && h != 12) h += 12;
        if (!pm && h == 12) h = 0;
        sc.pos += 2;
    }
    return TryEncodeTime(h, m, s, ms, out);
}

} // namespace

bool TryStrToDate(std::string_view s, TDateTime& value) {
    return TryStrToDate(s, value, FormatSettings());
}
bool TryStrToDate(std::string_view s, TDateTime& value, const TFormatSettings& settings) {
    Scanner sc{s};
    TDateTime d;
    // Text left over after the date makes the whole conversion fail. The local d keeps the
    // caller's value unchanged in that case.
    if (!ScanDate(sc, d, settings) || !sc.AtEnd()) return false;
    value = d;
    return true;
}

bool TryStrToTime(std::string_view s, TDateTime& value) {
    return TryStrToTime(s, value, FormatSettings());
}
bool TryStrToTime(std::string_view s, TDateTime& value, const TFormatSettings& settings) {
    Scanner sc{s};
    TDateTime t;
    if (!ScanTime(sc, t, settings) || !sc.AtEnd()) return false;
    value = t;
    return true;
}

bool TryStrToDateTime(std::string_view s, TDateTime& value) {
    return TryStrToDateTime(s, value, FormatSettings());
}
bool TryStrToDateTime(std::string_view s, TDateTime& value, const TFormatSettings& settings) {
    Scanner sc{s};
    TDateTime d;
    // Accepts a date, a date with a time, or a time alone. If no date can be read, the text is
    // scanned again from its start as a time; once a date has been read, a bad time is a failure.
    if (ScanDate(sc, d, settings)) {
        if (sc.AtEnd()) {
            value = d;
            return true;
        }
        TDateTime t;
        if (!ScanTime(sc, t, settings) || !sc.AtEnd()) return false;
        // The sign rule of Compose again: for days before 30.12.1899 the time is subtracted.
        value = TDateTime(d.Value() < 0 ? d.Value() - t.Value() : d.Value() + t.Value());
        return true;
    }
    return TryStrToTime(s, value, settings);
}

TDateTime StrToDate(std::string_view s) {
    return StrToDate(s, FormatSettings());
}
TDateTime StrToDate(std::string_view s, const TFormatSettings& settings) {
    TDateTime v;
    if (!TryStrToDate(s, v, settings)) throw EConvertError("'" + std::string(s) + "' is not a valid date");
    return v;
}

TDateTime StrToTime(std::string_view s) {
    return StrToTime(s, FormatSettings());
}
TDateTime StrToTime(std::string_view s, const TFormatSettings& settings) {
    TDateTime v;
    if (!TryStrToTime(s, v, settings)) throw EConvertError("'" + std::string(s) + "' is not a valid time");
    return v;
}

TDateTime StrToDateTime(std::string_view s) {
    return StrToDateTime(s, FormatSettings());
}
TDateTime StrToDateTime(std::string_view s, const TFormatSettings& settings) {
    TDateTime v;
    if (!TryStrToDateTime(s, v, settings))
        throw EConvertError("'" + std::string(s) + "' is not a valid date and time");
    return v;
}

TDateTime StrToDateDef(std::string_view s, TDateTime def) {
    TDateTime v;
    return TryStrToDate(s, v) ? v : def;
}

TDateTime StrToDateTimeDef(std::string_view s, TDateTime def) {
    TDateTime v;
    return TryStrToDateTime(s, v) ? v : def;
}

// ---- UTC, Unix time, ISO 8601 ----

TDateTime UnixToDateTime(std::int64_t seconds) {
    return FromLinearMs((seconds + kUnixDelta * 86400) * 1000);
}

std::int64_t DateTimeToUnix(TDateTime dt) {
    std::int64_t ms = ToLinearMs(dt) - kUnixDelta * kMSecsPerDay;
    // Rounds down to whole seconds, so moments before 1970 behave like later ones: -1500 ms gives
    // -2, not -1.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

TDateTime LocalToUTC(TDateTime local) {
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(local, y, mo, d, h, mi, s, ms);
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // Lets mktime work out from the time zone rules whether daylight saving time applies to this
    // date.
    tm.tm_isdst = -1;
    time_t t = mktime(&tm);
    // mktime works in whole seconds, so the milliseconds are put back afterwards.
    return IncMilliSecond(UnixToDateTime(static_cast<std::int64_t>(t)), ms);
}

TDateTime UTCToLocal(TDateTime utc) {
    std::int64_t ms = ToLinearMs(utc) - kUnixDelta * kMSecsPerDay;
    std::int64_t secs = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    // As secs is rounded down, the rest is 0 to 999 also before 1970: -1 ms splits into second -1
    // and 999 ms.
    int rest = static_cast<int>(ms - secs * 1000);
    time_t t = static_cast<time_t>(secs);
    std::tm tm{};
    localtime_r(&t, &tm);
    return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                          std::min(tm.tm_sec, 59), rest);
}

std::string DateToISO8601(TDateTime dt, bool inputIsUTC) {
    // Uses the invariant settings because ':' in a format is replaced by the settings' time
    // separator. The T is quoted, since a bare T is itself a format token.
    std::string r = FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss.zzz", dt, TFormatSettings::Invariant());
    if (inputIsUTC) return r + "Z";
    // The offset is the local time minus the same moment in UTC, so it fits the date given rather
    // than today: 12:00 local at 10:00 UTC gives 120 and "+02:00". The sign is written separately,
    // so that -30 minutes appears as "-00:30".
    std::int64_t offsetMin = (ToLinearMs(dt) - ToLinearMs(LocalToUTC(dt))) / 60000;
    char buf[16];
    std::int64_t a = offsetMin < 0 ? -offsetMin : offsetMin;
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", offsetMin < 0 ? '-' : '+', static_cast<int>(a / 60),
                  static_cast<int>(a % 60));
    return r + buf;
}

// Reads strictly from left to right with fixed digit counts and allows no blanks around the text.
// An offset is used to convert to UTC, and then to local time unless returnUTC is set. Text
// without an offset is returned as written, whatever returnUTC says.
bool TryISO8601ToDate(std::string_view s, TDateTime& value, bool returnUTC) {
    std::size_t i = 0;
    auto digits = [&](int n, int& v) {
        v = 0;
        for (int k = 0; k < n; ++k) {
            if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
            v = v * 10 + (s[i++] - '0');
        }
        return true;
    };
    auto ch = [&](char c) {
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    };
    int y, mo, d, h = 0, mi = 0, sec = 0, ms = 0;
    if (!digits(4, y) || !ch('-') || !digits(2, mo) || !ch('-') || !digits(2, d)) return false;
    bool hasOffset = false;
    int offsetMin = 0;
    if (i < s.size() && (s[i] == 'T' || s[i] == 't' || s[i] == ' ')) {
        ++i;
        if (!digits(2, h) || !ch(':') || !digits(2, mi)) return false;
        if (ch(':')) {
            if (!digits(2, sec)) return false;
            if (ch('.') || ch(',')) {
                int n = 0;
                ms = 0;
                while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
                    if (n < 3) ms = ms * 10 + (s[i] - '0');
                    ++n;
                    ++i;
                }
                if (n == 0) return false;
                for (; n < 3; ++n)
                    ms *= 10;
            }
        }
        if (ch('Z') || ch('z')) {
            hasOffset = true;
        } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            bool neg = s[i++] == '-';
            int oh, om = 0;
            if (!digits(2, oh)) return false;
            if (ch(':')) {
                if (!digits(2, om)) return false;
            } else if (i < s.size()) {
                if (!digits(2, om)) return false;
            }
            if (oh > 23 || om > 59) return false;
            hasOffset = true;
            offsetMin = (oh * 60 + om) * (neg ? -1 : 1);
        }
    }
    if (i != s.size()) return false;
    // ISO 8601 allows 24:00 for the end of a day. TryEncodeTime refuses hour 24, so it is turned
    // into midnight of the next day here.
    if (h == 24 && mi == 0 && sec == 0 && ms == 0) {
        TDateTime day;
        if (!TryEncodeDate(y, mo, d, day)) return false;
        value = IncDay(day, 1);
    } else if (!TryEncodeDateTime(y, mo, d, h, mi, sec, ms, value)) {
        return false;
    }
    if (hasOffset) {
        // Local time is UTC plus the offset, so the offset is subtracted: 12:00+02:00 becomes
        // 10:00 UTC.
        value = IncMinute(value, -offsetMin); // now UTC
        if (!returnUTC) value = UTCToLocal(value);
    }
    return true;
}

TDateTime ISO8601ToDate(std::string_view s, bool returnUTC) {
    TDateTime v;
    if (!TryISO8601ToDate(s, v, returnUTC))
        throw EConvertError("'" + std::string(s) + "' is not a valid ISO 8601 date");
    return v;
}

} // namespace rtl
