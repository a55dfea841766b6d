/*
 * Turns a day into the first and last moment of a period, as text or as a date-time, ignoring the
 * time the day carries.
 */
#include "common/foundation/PeriodTexts.h"

namespace common {

std::string PeriodBeginText(rtl::TDateTime day) {
    return rtl::FormatDateTime("yyyymmdd hh:nn:ss", rtl::DateOf(day));
}

std::string PeriodEndText(rtl::TDateTime day) {
    return rtl::FormatDateTime("yyyymmdd", day) + " 23:59:59.996";
}

rtl::TDateTime PeriodEnd(rtl::TDateTime day) {
    // EncodeTime yields a fraction of a day, so 5 March 14:30 becomes 5 March 23:59:59.996.
    return rtl::DateOf(day) + rtl::EncodeTime(23, 59, 59, 996).Value();
}

std::string SQLDateBegin(rtl::TDateTime day) {
    return "'" + PeriodBeginText(day) + "'";
}

std::string SQLDateEnd(rtl::TDateTime day) {
    return "'" + PeriodEndText(day) + "'";
}

} // namespace common
