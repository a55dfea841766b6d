#pragma once
// Locale settings used by the number and date conversions. The global settings start with the Russian
// defaults of the clinics' workstations; every conversion also has an overload taking explicit settings
// (e.g. a copy with DecimalSeparator '.' for texts that must use a dot).

#include <array>
#include <string>

namespace rtl {

struct TFormatSettings {
    std::string CurrencyString = "р.";
    int CurrencyFormat = 3; // "1 р." : value, blank, currency string
    int NegCurrFormat = 8;  // "-1 р."
    int CurrencyDecimals = 2;
    char DecimalSeparator = ',';
    std::string ThousandSeparator = "\u00A0"; // no-break space (UTF-8 text, may be several bytes)
    char DateSeparator = '.';
    char TimeSeparator = ':';
    char ListSeparator = ';';
    std::string ShortDateFormat = "dd.mm.yyyy";
    std::string LongDateFormat = "d mmmm yyyy 'г.'";
    std::string TimeAMString;
    std::string TimePMString;
    std::string ShortTimeFormat = "h:nn";
    std::string LongTimeFormat = "h:nn:ss";
    std::array<std::string, 12> ShortMonthNames;
    std::array<std::string, 12> LongMonthNames;         // nominative: "Январь"
    std::array<std::string, 12> LongMonthNamesGenitive; // "Января"
    std::array<std::string, 7> ShortDayNames;           // index 0 = Sunday: "Вс", "Пн", ...
    std::array<std::string, 7> LongDayNames;            // index 0 = Sunday: "воскресенье", ...
    int TwoDigitYearCenturyWindow = 50;

    // The Russian defaults (the values the global settings start with). Shared constants: copy them to
    // change.
    static const TFormatSettings& Russian();
    // Russian names with '.' as the decimal separator and no thousand separator: for texts read by
    // programs (SQL literals, XML, files).
    static const TFormatSettings& Invariant();
};

// The process-wide settings. Change them at start-up only; conversions on worker threads read them.
TFormatSettings& FormatSettings();

} // namespace rtl
