/*
 * Builds the locale tables and hands out references to three function-local statics: two constant
 * sets and one that callers may change. Each static is initialised on its first call, so it is
 * ready even when another file's static initialiser asks for it.
 */
#include "rtl/FormatSettings.h"

namespace rtl {

namespace {

TFormatSettings MakeRussian() {
    TFormatSettings s;
    s.ShortMonthNames = {"янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"};
    s.LongMonthNames = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                        "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    s.LongMonthNamesGenitive = {"Января", "Февраля", "Марта",    "Апреля",  "Мая",    "Июня",
                                "Июля",   "Августа", "Сентября", "Октября", "Ноября", "Декабря"};
    s.ShortDayNames = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
    s.LongDayNames = {"воскресенье", "понедельник", "вторник", "среда", "четверг", "пятница", "суббота"};
    return s;
}

TFormatSettings MakeInvariant() {
    // Starts from the built-in Russian values, not from FormatSettings(), so a change to the
    // process-wide settings does not reach this set.
    TFormatSettings s = MakeRussian();
    s.DecimalSeparator = '.';
    s.ThousandSeparator.clear();
    return s;
}

} // namespace

const TFormatSettings& TFormatSettings::Russian() {
    static const TFormatSettings settings = MakeRussian();
    return settings;
}

const TFormatSettings& TFormatSettings::Invariant() {
    static const TFormatSettings settings = MakeInvariant();
    return settings;
}

TFormatSettings& FormatSettings() {
    static TFormatSettings settings = MakeRussian();
    return settings;
}

} // namespace rtl
