// The variant side of fields and datasets: conversions between record cells and rtl::Variant.
#include "data/FieldVariant.h"

#include "data/TDataSet.h"
#include "rtl/Exception.h"
#include "rtl/Variant.h"

namespace data {

// Maps by kind alone, with no field type known. Currency and dates become doubles here, so
// CellForField deals with the cases where that would lose something before it falls back on this.
// A kind without a case raises EVariantTypeCastError.
Cell NaturalCell(const rtl::Variant& v) {
    using K = rtl::VariantKind;
    switch (v.Kind()) {
    case K::Empty:
    case K::Null:
        return Cell{};
    case K::Boolean:
        return Cell{v.AsBoolean()};
    case K::Int32:
    case K::Int64:
        return Cell{v.AsInt64()};
    case K::Double:
        return Cell{v.AsDouble()};
    case K::Currency:
        return Cell{v.AsCurrency().ToDouble()};
    case K::Date:
        return Cell{v.AsDateTime().Value()};
    case K::String:
        return Cell{v.AsString()};
    case K::Bytes: {
        auto b = v.AsBytes();
        return Cell{std::string(b.begin(), b.end())};
    }
    default:
        throw rtl::EVariantTypeCastError("Could not convert variant of type (" + v.TypeName() +
                                         ") into a field value");
    }
}

Cell CellForField(const TField& field, const rtl::Variant& v) {
    using K = rtl::VariantKind;
    TStorage st = StorageOf(field.DataType());
    // A currency cell holds the same scaled integer as the variant: 12.5 is raw 125000 and is
    // stored as it stands. By way of NaturalCell it would pass through a double, which cannot hold
    // every large raw value exactly.
    if (v.Kind() == K::Currency && st == TStorage::Currency) return Cell{v.AsCurrency().Raw()};
    if (v.Kind() == K::Currency && (st == TStorage::Text || st == TStorage::Bytes))
        return Cell{FormatCurrencyText(v.AsCurrency().Raw())};
    // NaturalCell would make the date a number and Convert would write that number as digits.
    // Passing ftDateTime keeps a time of day in the text.
    if (v.Kind() == K::Date && st == TStorage::Text)
        return Cell{FormatDateTimeText(v.AsDateTime().Value(), TFieldType::ftDateTime)};
    return field.Convert(NaturalCell(v));
}

// The storage class decides first, because the same int64 cell means different things: 125000 is
// 125000 in an integer field but 12.5 in a currency field.
rtl::Variant CellToVariant(const Cell& c, TFieldType type) {
    if (IsNullCell(c)) return rtl::Null();
    switch (StorageOf(type)) {
    case TStorage::Boolean:
        if (auto b = std::get_if<bool>(&c)) return rtl::Variant(*b);
        break;
    case TStorage::Integer:
        if (auto i = std::get_if<std::int64_t>(&c)) {
            // The other integer types are narrowed to int. Cells that went through TField::Convert
            // fit, since it checks the range of each of those types.
            if (type == TFieldType::ftLargeint) return rtl::Variant(static_cast<long long>(*i));
            return rtl::Variant(static_cast<int>(*i));
        }
        break;
    case TStorage::Float:
        if (auto d = std::get_if<double>(&c)) return rtl::Variant(*d);
        break;
    case TStorage::Currency:
        if (auto i = std::get_if<std::int64_t>(&c)) return rtl::Variant(rtl::Currency::FromRaw(*i));
        break;
    case TStorage::DateTime:
        if (auto d = std::get_if<double>(&c)) return rtl::Variant(rtl::TDateTime(*d));
        break;
    case TStorage::Bytes:
        if (auto s = std::get_if<std::string>(&c)) return rtl::Variant(rtl::Bytes(s->begin(), s->end()));
        break;
    default:
        break;
    }
    // Reached when the cell holds another kind of value than its field type calls for; it then
    // goes out as what it holds.
    if (auto s = std::get_if<std::string>(&c)) return rtl::Variant(*s);
    if (auto b = std::get_if<bool>(&c)) return rtl::Variant(*b);
    if (auto i = std::get_if<std::int64_t>(&c)) return rtl::Variant(static_cast<long long>(*i));
    if (auto d = std::get_if<double>(&c)) return rtl::Variant(*d);
    return rtl::Null();
}

rtl::Variant TField::AsVariant() const {
    return CellToVariant(GetCell(), dataType_);
}
void TField::SetAsVariant(const rtl::Variant& value) {
    SetCell(CellForField(*this, value));
}
rtl::Variant TField::Value() const {
    return AsVariant();
}
void TField::SetValue(const rtl::Variant& value) {
    SetAsVariant(value);
}

rtl::Variant TField::OldValue() const {
    if (!dataSet_) return rtl::Null();
    return CellToVariant(dataSet_->OldCell(index_), dataType_);
}

rtl::Variant TField::NewValue() const {
    // Unassigned says that the record carries no value for this field, which differs from Null, a
    // value that was set to null.
    if (!IsAssigned()) return rtl::Unassigned();
    return AsVariant();
}

rtl::Currency TField::AsCurrency() const {
    return rtl::Currency::FromRaw(AsCurrencyValue().scaled);
}
void TField::SetAsCurrency(rtl::Currency value) {
    SetAsCurrencyValue({value.Raw()});
}
rtl::TDateTime TField::AsDateTime() const {
    return rtl::TDateTime(AsDateTimeValue());
}
void TField::SetAsDateTime(rtl::TDateTime value) {
    SetAsDateTimeValue(value.Value());
}

bool TDataSet::Locate(std::string_view keyFields, const std::vector<rtl::Variant>& keyValues,
                      TLocateOptions options) {
    CellRow cells;
    for (auto& v : keyValues)
        cells.push_back(NaturalCell(v));
    return LocateCells(keyFields, cells, options);
}

bool TDataSet::Locate(std::string_view keyField, const rtl::Variant& keyValue, TLocateOptions options) {
    // An array variant supplies one value per key field; other variants are wrapped as a single
    // key value.
    if (keyValue.Kind() == rtl::VariantKind::Array) return Locate(keyField, keyValue.AsArray(), options);
    return Locate(keyField, std::vector<rtl::Variant>{keyValue}, options);
}

// Searches with Locate and then puts the cursor back, so the caller sees no move. Returns Null
// when no record matches, the plain value for one result field, and an array in the order of
// resultFields otherwise.
rtl::Variant TDataSet::Lookup(std::string_view keyFields, const std::vector<rtl::Variant>& keyValues,
                              std::string_view resultFields) {
    CheckActive();
    auto results = FieldIndices(resultFields);
    TBookmark saved = GetBookmark();
    int savedPos = cur_;
    bool savedBof = bof_, savedEof = eof_;
    // The handlers are taken out so that the search and the way back fire no scroll events. Moving
    // alone does not promise an empty handler, hence the explicit nullptr below.
    auto savedScrollB = std::move(BeforeScroll), savedScrollA = std::move(AfterScroll);
    BeforeScroll = nullptr;
    AfterScroll = nullptr;
    DisableControls();
    rtl::Variant out = rtl::Null();
    try {
        if (Locate(keyFields, keyValues, 0)) {
            if (results.size() == 1) {
                out = fields_[results[0]].AsVariant();
            } else {
                std::vector<rtl::Variant> items;
                for (int r : results)
                    items.push_back(fields_[r].AsVariant());
                out = rtl::VarArrayOf(std::move(items));
            }
        }
    } catch (...) {
        BeforeScroll = std::move(savedScrollB);
        AfterScroll = std::move(savedScrollA);
        // Cleared before EnableControls, so that a change noted during the search is not left
        // pending when the controls come back.
        pendingChange_ = false;
        EnableControls();
        throw;
    }
    if (saved.Valid()) {
        EnsureView();
        // The old position is the fallback; the loop then looks for the record by id, because its
        // place in the view may differ after EnsureView.
        cur_ = savedPos;
        for (std::size_t i = 0; i < view_.size(); ++i)
            if (view_[i]->id == saved.id) cur_ = static_cast<int>(i);
        curId_ = saved.id;
    }
    // The search may have changed both flags, and they cannot be worked out from the position
    // alone, so the saved ones return.
    bof_ = savedBof;
    eof_ = savedEof;
    BeforeScroll = std::move(savedScrollB);
    AfterScroll = std::move(savedScrollA);
    pendingChange_ = false;
    EnableControls();
    return out;
}

rtl::Variant TDataSet::FieldValues(std::string_view fieldNames) const {
    // One name gives the plain value; several names, or none, give an array with one item per
    // name.
    auto names = SplitFieldNames(fieldNames);
    if (names.size() == 1) return FieldByName(names[0]).AsVariant();
    std::vector<rtl::Variant> items;
    for (auto& n : names)
        items.push_back(FieldByName(n).AsVariant());
    return rtl::VarArrayOf(std::move(items));
}

void TDataSet::SetFieldValues(std::string_view fieldName, const rtl::Variant& value) {
    FieldByName(fieldName).SetAsVariant(value);
}

bool TDataSet::FindKey(const std::vector<rtl::Variant>& keyValues) {
    CellRow cells;
    for (auto& v : keyValues)
        cells.push_back(NaturalCell(v));
    return FindKeyCells(cells, false);
}

void TDataSet::FindNearest(const std::vector<rtl::Variant>& keyValues) {
    CellRow cells;
    for (auto& v : keyValues)
        cells.push_back(NaturalCell(v));
    FindKeyCells(cells, true);
}

// Values go to the data fields by position. Surplus values are ignored, and fields beyond the last
// value stay as Append left them.
void TDataSet::AppendRecord(const std::vector<rtl::Variant>& values) {
    Append();
    try {
        std::size_t k = 0;
        for (int fi : dataFields_) {
            if (k >= values.size()) break;
            // An Empty value skips its field but still uses up its place: Unassigned followed by 5
            // sets the second data field alone. Null is stored as null.
            if (!values[k].IsEmpty()) fields_[fi].SetAsVariant(values[k]);
            ++k;
        }
        Post();
    } catch (...) {
        // A value that cannot be converted, or a failed Post, discards the new record before the
        // exception goes on.
        Cancel();
        throw;
    }
}

} // namespace data
