#pragma once
// Small helpers shared by the document writers (internal).

#include "rtl/Variant.h"

#include <string>

namespace office::detail {

std::string NumberText(double v);
// True for number formats that show dates or times.
bool IsDateFormat(const std::string& format);
// Cell values read back: a number shown with a date format becomes a date.
rtl::Variant NumberValue(double v, bool isDate);

} // namespace office::detail
