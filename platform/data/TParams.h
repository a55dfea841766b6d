#pragma once
// Parameters of queries, commands and provider calls (TParam, TParams).
//
// On the provider wire the parameters travel as one variant: an array with one entry per parameter,
// each entry an array [Name, Value, DataType (TFieldType as integer), ParamType (TParamType as
// integer)]. PackParams and UnpackParams convert; an empty or null variant is an empty list.

#include "data/FieldTypes.h"
#include "rtl/Variant.h"

#include <string>
#include <string_view>
#include <vector>

namespace data {

enum class TParamType : std::uint8_t { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TParam {
public:
    TParam() = default;
    TParam(std::string name, TFieldType type = TFieldType::ftUnknown,
           TParamType paramType = TParamType::ptInput)
        : Name(std::move(name)), DataType(type), ParamType(paramType) {}

    std::string Name;
    TFieldType DataType = TFieldType::ftUnknown;
    TParamType ParamType = TParamType::ptInput;
    int Size = 0;
    rtl::Variant Value; // empty until set; a null parameter is rtl::Null()

    bool IsNull() const { return Value.IsNull() || Value.IsEmpty(); }
    void Clear() { Value = rtl::Null(); }
    std::string AsString() const { return IsNull() ? std::string() : Value.AsString(); }
    void SetAsString(std::string v);
    std::int32_t AsInteger() const { return IsNull() ? 0 : Value.AsInteger(); }
    void SetAsInteger(std::int32_t v);
    double AsFloat() const { return IsNull() ? 0 : Value.AsDouble(); }
    void SetAsFloat(double v);
    bool AsBoolean() const { return !IsNull() && Value.AsBoolean(); }
    void SetAsBoolean(bool v);
    rtl::Currency AsCurrency() const { return IsNull() ? rtl::Currency() : Value.AsCurrency(); }
    void SetAsCurrency(rtl::Currency v);
    rtl::TDateTime AsDateTime() const { return IsNull() ? rtl::TDateTime() : Value.AsDateTime(); }
    void SetAsDateTime(rtl::TDateTime v);
    void SetAsBlob(rtl::Bytes v);
};

class TParams {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    TParam& operator[](int i) { return items_.at(static_cast<std::size_t>(i)); }
    const TParam& operator[](int i) const { return items_.at(static_cast<std::size_t>(i)); }
    TParam* FindParam(std::string_view name); // case-insensitive
    const TParam* FindParam(std::string_view name) const;
    TParam& ParamByName(std::string_view name); // raises "Parameter 'x' not found"
    const TParam& ParamByName(std::string_view name) const;
    TParam& CreateParam(TFieldType type, std::string name, TParamType paramType = TParamType::ptInput);
    // Adds the parameter, or returns the one of that name.
    TParam& Ensure(std::string_view name);
    void Clear() { items_.clear(); }
    // Values of params of the same names are taken over (parameters that exist in both).
    void AssignValues(const TParams& other);
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<TParam> items_;
};

rtl::Variant PackParams(const TParams& params);
TParams UnpackParams(const rtl::Variant& packed); // raises EDatabaseError on a malformed list

} // namespace data
