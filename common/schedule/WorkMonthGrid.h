#pragma once
// The month grid of one doctor's working time as the month editor and the copy wizard's preview show it:
// the range column "Время работы" (150 wide, frozen), then one column "d|Пн" per day of the month (27
// wide, centred). A set day is painted in its category's colour ($00EA777A without one) with a strip of
// the actual-time status along its top; an unset Saturday or Sunday is grey, any other unset day white;
// the range cell takes the row's colour with a white font. The rows are those of
// repl_fn_mkrtu_tab_seeGRW (diapason_name, ssColor, fN, gN, sN).

#include "rtl/DateTime.h"
#include "vcl/Graphics.h"

#include <string>

namespace data {
class TDataSet;
}
namespace vcl {
class TDBGridEh;
class TColumnEh;
} // namespace vcl

namespace common {

// Status of a day's actual time against the plan: its colour and legend text (0..4), clNone outside.
vcl::TColor WorkStatusColor(int status);
const char* WorkStatusText(int status);

// "f" followed by the day number.
bool IsWorkDayField(const std::string& field);
void BuildWorkMonthColumns(vcl::TDBGridEh& grid, rtl::TDateTime month);
// Before a cell is drawn: its background (and the range cell's font).
void WorkMonthCellParams(data::TDataSet& rows, const vcl::TColumnEh* column, vcl::TFont& font,
                         vcl::TColor& background);
// After a cell is drawn: the status strip of a set day.
void DrawWorkMonthStatus(vcl::TDBGridEh& grid, data::TDataSet& rows, const vcl::TRect& rect,
                         const vcl::TColumnEh* column);

} // namespace common
