#pragma once
// The bounds of a period as batches write them: a period begins at 00:00:00 of its first day and ends at
// the end of its last day less 3 milliseconds (23:59:59.996, the last value SQL Server's datetime keeps
// before midnight), so that rows of the day's last second are inside it. Every list that closes its
// period with the end of a day writes it through PeriodEndText (a bare " 23:59:59" lost the rows of
// the last second).

#include "rtl/DateTime.h"

#include <string>

namespace common {

// The day's start as "yyyymmdd hh:nn:ss" (time 00:00:00).
std::string PeriodBeginText(rtl::TDateTime day);
// The day's end as "yyyymmdd 23:59:59.996", whatever time `day` carries.
std::string PeriodEndText(rtl::TDateTime day);
// The day's end as a date-time: the date at 23:59:59.996.
rtl::TDateTime PeriodEnd(rtl::TDateTime day);
// The same two texts enclosed in single quotes, ready to stand in a batch (the administration's
// SQLDateBegin and SQLDateEnd).
std::string SQLDateBegin(rtl::TDateTime day);
std::string SQLDateEnd(rtl::TDateTime day);

} // namespace common
