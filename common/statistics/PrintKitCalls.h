#pragma once
// The statistics screens' calls of the outside print library printkit, loaded by name at each call and
// freed after it: PRINT_GRID_IN_EXCEL writes a grid with its title lines to a spreadsheet,
// PrintUniversalOtchet prints a numbered report of a doctor over a period.

#include "common/entry/ModuleEntry.h"

#include "rtl/DateTime.h"

#include <string>
#include <vector>

namespace rtl {
class TStrings;
}
namespace vcl {
class TDBGridEh;
}

namespace common {

// PRINT_GRID_IN_EXCEL (application handle, the grid, the title lines).
using TPRINT_GRID_IN_EXCEL = void (*)(AppHandle app, vcl::TDBGridEh* grid, const rtl::TStrings* title);
// PrintUniversalOtchet (application handle, server, report number, flag, doctor key, begin date, end date).
using TPrintUniversalOtchet = void (*)(AppHandle app, Server server, int report, int flag, int doctor, double begin,
                                       double end);

// The boxes of a failed grid export.
inline constexpr const char* kPrintKitMissing = "Не найдена библиотека печати printkit.dll: выгрузка в Excel невозможна!";
inline constexpr const char* kGridExportMissing =
    "В библиотеке printkit.dll нет функции PRINT_GRID_IN_EXCEL: нужна более новая версия библиотеки!";
inline constexpr const char* kGridExportFailed = "Ошибка выгрузки в Excel: ";

// Hands the grid and the title lines to PRINT_GRID_IN_EXCEL. A missing library, a missing function and a
// call that raises are each told in an error box (the last with the error's text); true when the call
// went through.
bool PrintGridInExcel(vcl::TDBGridEh& grid, const std::vector<std::string>& title);

// PrintUniversalOtchet of the report for the doctor and the period. Without the library or the function
// nothing is printed; an error the call raises is shown as "Exception error: " and its text.
void PrintUniversalReport(Server server, int report, int flag, int doctor, rtl::TDateTime begin, rtl::TDateTime end);

} // namespace common
