#include "rtl/FormatSettings.h"

namespace rtl {

TFormatSettings TFormatSettings::Russian() {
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

TFormatSettings TFormatSettings::Invariant() {
    TFormatSettings s = Russian();
    s.DecimalSeparator = '.';
    s.ThousandSeparator.clear();
    return s;
}

TFormatSettings& FormatSettings() {
    static TFormatSettings settings = TFormatSettings::Russian();
    return settings;
}

} // namespace rtl
