#pragma once
// TDateTime: days since 30.12.1899 00:00 as a double; the fraction is the time of day. Dates before the zero
// date are negative with the time as the absolute fraction (-1.25 is 29.12.1899 06:00), as the class library
// keeps them.
//
// Now() reads the clock hook (SetNowHook); without a hook it is the system's local time. Decoding rounds to
// the nearest millisecond, so 23:59:59.9996 decodes as the next day 00:00:00.000.
//
// Text forms use the global FormatSettings() (Russian: short date "dd.mm.yyyy", long time "h:nn:ss"), or the
// settings passed explicitly.

#include "rtl/FormatSettings.h"

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace rtl {

class TDateTime {
public:
    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double days) : value_(days) {}

    constexpr double Value() const { return value_; }
    constexpr explicit operator double() const { return value_; }

    TDateTime& operator+=(double days) {
        value_ += days;
        return *this;
    }
    TDateTime& operator-=(double days) {
        value_ -= days;
        return *this;
    }
    friend TDateTime operator+(TDateTime a, double days) { return a += days; }
    friend TDateTime operator-(TDateTime a, double days) { return a -= days; }
    friend double operator-(TDateTime a, TDateTime b) { return a.value_ - b.value_; }
    friend constexpr bool operator==(TDateTime a, TDateTime b) = default;
    friend constexpr auto operator<=>(TDateTime a, TDateTime b) = default;

private:
    double value_ = 0;
};

// The zero date 30.12.1899.
constexpr TDateTime ZeroDate() {
    return TDateTime(0.0);
}

constexpr double HoursPerDay = 24;
constexpr double MinsPerDay = 24 * 60;
constexpr double SecsPerDay = 24 * 60 * 60;
constexpr double MSecsPerDay = 24.0 * 60 * 60 * 1000;

// The clock. The hook is process-wide; an empty hook restores the system clock.
using NowHook = std::function<TDateTime()>;
void SetNowHook(NowHook hook);
TDateTime SystemNow(); // the system's local time, ignoring the hook
bool NowIsHooked();    // whether a hook (a fake clock) stands in for the system clock
TDateTime Now();
TDateTime Date(); // today, Now() without the time
TDateTime Time(); // the time of day of Now()

// Encoding raises EConvertError "Invalid argument to date encode" / "... time encode".
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result);
bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime& result);
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec);

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
int DaysInMonth(TDateTime dt);
int YearOf(TDateTime dt);
int MonthOf(TDateTime dt);
int DayOf(TDateTime dt);
int HourOf(TDateTime dt);
int MinuteOf(TDateTime dt);
int SecondOf(TDateTime dt);
int MilliSecondOf(TDateTime dt);
int DayOfTheWeek(TDateTime dt); // ISO: Monday 1 .. Sunday 7
int DayOfWeek(TDateTime dt);    // Sunday 1 .. Saturday 7
int DayOfTheYear(TDateTime dt);

TDateTime DateOf(TDateTime dt);                   // the date without the time
TDateTime TimeOf(TDateTime dt);                   // the time of day only
TDateTime IncMonth(TDateTime dt, int months = 1); // the day is clamped to the month's length; the time stays
TDateTime IncYear(TDateTime dt, int years = 1);
TDateTime IncDay(TDateTime dt, double days = 1);
TDateTime IncHour(TDateTime dt, std::int64_t hours = 1);
TDateTime IncMinute(TDateTime dt, std::int64_t minutes = 1);
TDateTime IncSecond(TDateTime dt, std::int64_t seconds = 1);
TDateTime IncMilliSecond(TDateTime dt, std::int64_t msecs = 1);
TDateTime StartOfTheDay(TDateTime dt);
TDateTime EndOfTheDay(TDateTime dt);    // 23:59:59.999
TDateTime StartOfTheWeek(TDateTime dt); // Monday 00:00
TDateTime EndOfTheWeek(TDateTime dt);   // Sunday 23:59:59.999
TDateTime StartOfTheMonth(TDateTime dt);
TDateTime EndOfTheMonth(TDateTime dt); // last day 23:59:59.999
TDateTime StartOfTheYear(TDateTime dt);
TDateTime EndOfTheYear(TDateTime dt);

// Whole units between two moments (order does not matter), counted on milliseconds; months and years are
// calendar months (see MonthsBetween).
std::int64_t YearsBetween(TDateTime a, TDateTime b);
std::int64_t MonthsBetween(TDateTime a, TDateTime b);
std::int64_t DaysBetween(TDateTime a, TDateTime b);
std::int64_t HoursBetween(TDateTime a, TDateTime b);
std::int64_t MinutesBetween(TDateTime a, TDateTime b);
std::int64_t SecondsBetween(TDateTime a, TDateTime b);
std::int64_t MilliSecondsBetween(TDateTime a, TDateTime b);
// -1, 0, 1 (to the millisecond); CompareDate compares the days only.
int CompareDateTime(TDateTime a, TDateTime b);
int CompareDate(TDateTime a, TDateTime b);
int CompareTime(TDateTime a, TDateTime b);
bool SameDate(TDateTime a, TDateTime b);

// Names (index 0 = January; weekdays index 0 = Sunday), from the global settings.
const std::array<std::string, 12>& LongMonthNames();         // "Январь"
const std::array<std::string, 12>& LongMonthNamesGenitive(); // "Января"
const std::array<std::string, 12>& ShortMonthNames();        // "янв"
const std::array<std::string, 7>& LongDayNames();  // "воскресенье", "понедельник", ...
const std::array<std::string, 7>& ShortDayNames(); // "Вс", "Пн", ...

// Tokens: yyyy yy mmmm mmm mm m dddd ddd dd d ddddd (short date) dddddd (long date) hh h nn n ss s zzz z
// am/pm a/p ampm c (short date and long time) t tt, '/' the date separator, ':' the time separator, text in
// '...' or "..." as it stands, other characters as they stand. m/mm right after an hour token mean minutes.
std::string FormatDateTime(std::string_view format, TDateTime dt);
std::string FormatDateTime(std::string_view format, TDateTime dt, const TFormatSettings& settings);
std::string DateToStr(TDateTime dt);
std::string DateToStr(TDateTime dt, const TFormatSettings& settings);
std::string TimeToStr(TDateTime dt);
std::string TimeToStr(TDateTime dt, const TFormatSettings& settings);
std::string DateTimeToStr(TDateTime dt); // the time only when it is not midnight
std::string DateTimeToStr(TDateTime dt, const TFormatSettings& settings);

// Parsing in the short date order with the date separator: "dd.mm.yyyy", "dd.mm.yy" (two-digit years in the
// century window around the current year), "dd.mm" (current year); times "hh:nn[:ss[.zzz]]" with an optional
// AM/PM. Errors raise EConvertError "'x' is not a valid date" / "... valid time" / "... valid date and time".
TDateTime StrToDate(std::string_view s);
TDateTime StrToDate(std::string_view s, const TFormatSettings& settings);
TDateTime StrToTime(std::string_view s);
TDateTime StrToTime(std::string_view s, const TFormatSettings& settings);
TDateTime StrToDateTime(std::string_view s);
TDateTime StrToDateTime(std::string_view s, const TFormatSettings& settings);
TDateTime StrToDateDef(std::string_view s, TDateTime def);
TDateTime StrToDateTimeDef(std::string_view s, TDateTime def);
bool TryStrToDate(std::string_view s, TDateTime& value);
bool TryStrToDate(std::string_view s, TDateTime& value, const TFormatSettings& settings);
bool TryStrToTime(std::string_view s, TDateTime& value);
bool TryStrToTime(std::string_view s, TDateTime& value, const TFormatSettings& settings);
bool TryStrToDateTime(std::string_view s, TDateTime& value);
bool TryStrToDateTime(std::string_view s, TDateTime& value, const TFormatSettings& settings);

// ISO 8601. DateToISO8601 writes "yyyy-mm-ddThh:nn:ss.zzzZ" when the value is UTC, otherwise with the local
// offset ("+03:00"). ISO8601ToDate reads "yyyy-mm-dd", "yyyy-mm-ddThh:nn[:ss[.fff]]" with an optional "Z" or
// "+hh:mm"/"-hh:mm"/"+hhmm"; a value with an offset is converted to UTC (returnUTC) or to local time; a
// value without one is returned as written. Errors raise EConvertError.
std::string DateToISO8601(TDateTime dt, bool inputIsUTC = true);
TDateTime ISO8601ToDate(std::string_view s, bool returnUTC = true);
bool TryISO8601ToDate(std::string_view s, TDateTime& value, bool returnUTC = true);

// Unix time (seconds since 01.01.1970 UTC) to and from a TDateTime in UTC.
TDateTime UnixToDateTime(std::int64_t seconds);
std::int64_t DateTimeToUnix(TDateTime dt);
// Local time and UTC with the system's time zone.
TDateTime LocalToUTC(TDateTime local);
TDateTime UTCToLocal(TDateTime utc);

} // namespace rtl
