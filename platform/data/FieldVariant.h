#pragma once
// Conversions between record cells and rtl::Variant (for parameters, packets and providers).

#include "data/Cell.h"
#include "data/FieldTypes.h"

namespace rtl {
class Variant;
}

namespace data {

class TField;

// The cell a variant naturally makes: null, bool, int64, double (currency and dates as numbers), text.
Cell NaturalCell(const rtl::Variant& v);
// The cell of a variant stored into the field (exact for currency).
Cell CellForField(const TField& field, const rtl::Variant& v);
// The variant of a stored cell of a field type (currency as rtl::Currency, dates as TDateTime).
rtl::Variant CellToVariant(const Cell& c, TFieldType type);

} // namespace data
