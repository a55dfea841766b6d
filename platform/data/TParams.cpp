/*
 * Fills typed parameters, finds them by name and turns whole lists into variants and back. Each
 * setter stores its value and settles the data type only while that is still unknown, so a type
 * given at creation outlives later assignments. Lookups by name go through FindParam, a linear
 * scan in which the first match wins; Ensure, AssignValues and UnpackParams build on it.
 */
#include "data/TParams.h"

#include "data/Fields.h"
#include "rtl/Exception.h"

namespace data {

void TParam::SetAsString(std::string v) {
    Value = rtl::Variant(std::move(v));
    if (DataType == TFieldType::ftUnknown) DataType = TFieldType::ftString;
}
void TParam::SetAsInteger(std::int32_t v) {
    Value = rtl::Variant(v);
    if (DataType == TFieldType::ftUnknown) DataType = TFieldType::ftInteger;
}
void TParam::SetAsFloat(double v) {
    Value = rtl::Variant(v);
    if (DataType == TFieldType::ftUnknown) DataType = TFieldType::ftFloat;
}
void TParam::SetAsBoolean(bool v) {
    Value = rtl::Variant(v);
    if (DataType == TFieldType::ftUnknown) DataType = TFieldType::ftBoolean;
}
void TParam::SetAsCurrency(rtl::Currency v) {
    Value = rtl::Variant(v);
    if (DataType == TFieldType::ftUnknown) DataType = TFieldType::ftCurrency;
}
void TParam::SetAsDateTime(rtl::TDateTime v) {
    Value = rtl::Variant(v);
    if (DataType == TFieldType::ftUnknown) DataType = TFieldType::ftDateTime;
}
void TParam::SetAsBlob(rtl::Bytes v) {
    Value = rtl::Variant(std::move(v));
    if (DataType == TFieldType::ftUnknown) DataType = TFieldType::ftBlob;
}

TParam* TParams::FindParam(std::string_view name) {
    for (auto& p : items_)
        if (SameText(p.Name, name)) return &p;
    return nullptr;
}

const TParam* TParams::FindParam(std::string_view name) const {
    for (auto& p : items_)
        if (SameText(p.Name, name)) return &p;
    return nullptr;
}

TParam& TParams::ParamByName(std::string_view name) {
    if (auto* p = FindParam(name)) return *p;
    throw rtl::EDatabaseError("Parameter '" + std::string(name) + "' not found");
}

const TParam& TParams::ParamByName(std::string_view name) const {
    if (auto* p = FindParam(name)) return *p;
    throw rtl::EDatabaseError("Parameter '" + std::string(name) + "' not found");
}

// Appends without looking for the name first: a second parameter of the same name stays behind the
// earlier one in FindParam. The reference points into a vector, so a later addition may invalidate
// it.
TParam& TParams::CreateParam(TFieldType type, std::string name, TParamType paramType) {
    items_.emplace_back(std::move(name), type, paramType);
    return items_.back();
}

TParam& TParams::Ensure(std::string_view name) {
    if (auto* p = FindParam(name)) return *p;
    items_.emplace_back(std::string(name));
    return items_.back();
}

void TParams::AssignValues(const TParams& other) {
    for (auto& p : items_)
        if (auto* o = other.FindParam(p.Name)) {
            p.Value = o->Value;
            // A known type stays even when the new value is of another kind; ParamType and Size
            // are not touched.
            if (p.DataType == TFieldType::ftUnknown) p.DataType = o->DataType;
        }
}

// Size is not part of an entry, so it is 0 again after unpacking.
rtl::Variant PackParams(const TParams& params) {
    if (params.Count() == 0) return rtl::Variant();
    std::vector<rtl::Variant> items;
    for (auto& p : params)
        items.push_back(
            rtl::VarArrayOf({rtl::Variant(p.Name), p.Value, rtl::Variant(static_cast<int>(p.DataType)),
                             rtl::Variant(static_cast<int>(p.ParamType))}));
    return rtl::VarArrayOf(std::move(items));
}

TParams UnpackParams(const rtl::Variant& packed) {
    TParams out;
    if (packed.IsEmpty() || packed.IsNull()) return out;
    if (packed.Kind() != rtl::VariantKind::Array) throw rtl::EDatabaseError("Invalid parameter list");
    for (auto& item : packed.AsArray()) {
        // Name and value are enough; without the other two elements the parameter keeps ftUnknown
        // and ptInput.
        if (item.Kind() != rtl::VariantKind::Array || item.AsArray().size() < 2)
            throw rtl::EDatabaseError("Invalid parameter list");
        const auto& a = item.AsArray();
        if (a[0].Kind() != rtl::VariantKind::String) throw rtl::EDatabaseError("Invalid parameter list");
        TParam p(a[0].AsString());
        p.Value = a[1];
        if (a.size() > 2 && a[2].IsNumeric()) {
            int t = a[2].AsInteger();
            // Checked before the cast so that the enum holds no value outside its list.
            // FieldTypeCount is the first invalid number, whereas ptResult below is the last valid
            // one.
            if (t < 0 || t >= FieldTypeCount) throw rtl::EDatabaseError("Invalid parameter list");
            p.DataType = static_cast<TFieldType>(t);
        }
        if (a.size() > 3 && a[3].IsNumeric()) {
            int t = a[3].AsInteger();
            if (t < 0 || t > static_cast<int>(TParamType::ptResult))
                throw rtl::EDatabaseError("Invalid parameter list");
            p.ParamType = static_cast<TParamType>(t);
        }
        // A repeated name overwrites the earlier entry in its place: a=1, b=2, A=3 unpacks to A=3,
        // b=2.
        TParam& slot = out.Ensure(p.Name);
        slot = std::move(p);
    }
    return out;
}

} // namespace data
