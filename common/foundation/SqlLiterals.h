#pragma once
// The T-SQL literals of field values that the statement builders share.

#include <string>

namespace data {
class TField;
}

namespace common {

// The literal of a number field (float, currency, BCD, FMTBcd) with a point for the decimals: currency
// and BCD with their four places as CurrToStr writes them, FMTBcd as stored, a float as its shortest
// exact text.
std::string DecimalLiteral(const data::TField& field);
// The shortest text that reads back as the same double.
std::string FloatLiteral(double value);

} // namespace common
