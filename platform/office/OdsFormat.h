#pragma once
// OpenDocument forms of formulas and number formats (internal to the spreadsheet writers and readers).

#include <string>

namespace office::detail {

// "='Прайс-лист'!F8*2" -> "of:=[$'Прайс-лист'.F8]*2"; "," between arguments becomes ";", texts in quotes
// stay as they are.
std::string OdfFormula(const std::string& formula);
// "of:=SUM([.A1:.B2];[$'Прайс-лист'.F8])" -> "=SUM(A1:B2,'Прайс-лист'!F8)".
std::string A1Formula(const std::string& odf);

struct DataStyle {
    enum Kind { None, Number, Percent, Date, Text } kind = None;
    std::string xml; // a <number:...-style style:name="..."> element; empty for General
};
// The data style that shows values as an Excel number format does ("dd.mm.yyyy", "#,##0.00 \"₽\"",
// "0.0%", "@"); only the first section of a format with several is kept.
DataStyle OdfDataStyle(const std::string& format, const std::string& name);

} // namespace office::detail
