#pragma once
// Variant: the class library's dynamically typed value.
//
// Kinds and their VarType() codes:
//   Empty 0 (varEmpty), Null 1 (varNull), Int32 3 (varInteger), Double 5 (varDouble), Currency 6
//   (varCurrency), Date 7 (varDate), Dispatch 9 (varDispatch), Boolean 11 (varBoolean), Int64 20 (varInt64),
//   String 0x100 (varString, UTF-8 text), Array 0x200C (varArray | varVariant),
//   Bytes 0x2011 (varArray | varByte).
// Scalars and short strings are held inline (no heap). Arrays and bytes are values: copying copies them.
//
// Conversions follow the class library: Empty converts to 0, "", false and the zero date; Null raises
// EVariantTypeCastError for every conversion except VarToStr (which gives ""); text converts to numbers with
// StrToInt/StrToFloat rules (blanks around, '.' or ','), to booleans from "True"/"False" or a number, to
// dates from "dd.mm.yyyy[ hh:nn[:ss]]" or a number. Doubles convert to integers by rounding (ties to even);
// values out of range raise EVariantOverflowError. Booleans convert to numbers as -1 and 0, and to text as
// "True" and "False". Impossible conversions raise EVariantTypeCastError "Could not convert variant of type
// (String) into type (Integer)".

#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Interface.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rtl {

enum class VariantKind {
    Empty,
    Null,
    Boolean,
    Int32,
    Int64,
    Double,
    Currency,
    Date,
    String,
    Bytes,
    Array,
    Dispatch
};

using TVarType = std::uint16_t;
constexpr TVarType varEmpty = 0x0000;
constexpr TVarType varNull = 0x0001;
constexpr TVarType varSmallint = 0x0002;
constexpr TVarType varInteger = 0x0003;
constexpr TVarType varSingle = 0x0004;
constexpr TVarType varDouble = 0x0005;
constexpr TVarType varCurrency = 0x0006;
constexpr TVarType varDate = 0x0007;
constexpr TVarType varOleStr = 0x0008;
constexpr TVarType varDispatch = 0x0009;
constexpr TVarType varError = 0x000A;
constexpr TVarType varBoolean = 0x000B;
constexpr TVarType varVariant = 0x000C;
constexpr TVarType varUnknown = 0x000D;
constexpr TVarType varByte = 0x0011;
constexpr TVarType varInt64 = 0x0014;
constexpr TVarType varString = 0x0100;
constexpr TVarType varTypeMask = 0x0FFF;
constexpr TVarType varArray = 0x2000;
constexpr TVarType varByRef = 0x4000;

using Bytes = std::vector<std::uint8_t>;

class Variant {
public:
    struct NullTag {
        friend bool operator==(NullTag, NullTag) = default;
    };

    Variant() = default;
    Variant(NullTag) : value_(NullTag{}) {}
    Variant(bool v) : value_(v) {}
    Variant(char c)
        : value_(std::string(1, c)) {} // a character is a one-letter text, as in the class library
    Variant(int v) : value_(static_cast<std::int32_t>(v)) {}
    Variant(unsigned v) : value_(static_cast<std::int64_t>(v)) {}
    Variant(long v) : value_(static_cast<std::int64_t>(v)) {}
    Variant(long long v) : value_(static_cast<std::int64_t>(v)) {}
    Variant(unsigned long v);
    Variant(unsigned long long v);
    Variant(double v) : value_(v) {}
    Variant(Currency v) : value_(v) {}
    Variant(TDateTime v) : value_(v) {}
    Variant(const char* v) : value_(std::string(v ? v : "")) {}
    Variant(std::string v) : value_(std::move(v)) {}
    Variant(std::string_view v) : value_(std::string(v)) {}
    Variant(Bytes v) : value_(std::move(v)) {}
    Variant(std::vector<Variant> v) : value_(std::move(v)) {}
    Variant(std::shared_ptr<IUnknownObject> v) : value_(std::move(v)) {}
    Variant(const void*) = delete; // no silent pointer-to-bool conversion

    VariantKind Kind() const { return static_cast<VariantKind>(value_.index()); }
    TVarType VarType() const;
    // The class library's name of the type: "Empty", "Null", "Integer", "String", "Array Variant", ...
    std::string TypeName() const;

    bool IsEmpty() const { return Kind() == VariantKind::Empty; }
    bool IsNull() const { return Kind() == VariantKind::Null; }
    bool IsClear() const { return IsEmpty(); }
    bool IsNumeric() const;
    bool IsString() const { return Kind() == VariantKind::String; }
    bool IsArray() const { return Kind() == VariantKind::Array || Kind() == VariantKind::Bytes; }

    std::int32_t AsInteger() const;
    std::int64_t AsInt64() const;
    double AsDouble() const;
    Currency AsCurrency() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    std::string AsString() const; // Null raises; see VarToStr
    Bytes AsBytes() const;        // bytes, or the bytes of a text
    // The bytes held, without a copy (a data packet of megabytes passes through several layers);
    // raises EVariantTypeCastError unless the variant holds bytes. Valid while the variant lives unchanged.
    const Bytes& BytesRef() const;
    // The text held, without a copy, or null unless the variant holds a text.
    const std::string* StringIf() const { return std::get_if<std::string>(&value_); }
    const std::vector<Variant>& AsArray() const;
    std::vector<Variant>& ArrayRef(); // the elements of an array, for changing them
    std::shared_ptr<IUnknownObject> AsDispatch() const;

    // This value converted to another kind (VarAsType).
    Variant AsType(TVarType type) const;

    // -1, 0, 1. Numbers compare by value across kinds; texts by AnsiCompareStr; a number and a text by
    // converting the text; Null and Empty are equal to themselves and sort before every other value.
    // Values that cannot be compared raise EVariantTypeCastError.
    int Compare(const Variant& other) const;
    friend bool operator==(const Variant& a, const Variant& b);
    friend bool operator<(const Variant& a, const Variant& b) { return a.Compare(b) < 0; }
    friend bool operator>(const Variant& a, const Variant& b) { return a.Compare(b) > 0; }
    friend bool operator<=(const Variant& a, const Variant& b) { return a.Compare(b) <= 0; }
    friend bool operator>=(const Variant& a, const Variant& b) { return a.Compare(b) >= 0; }

private:
    [[noreturn]] void CastError(const char* target) const;

    std::variant<std::monostate, NullTag, bool, std::int32_t, std::int64_t, double, Currency, TDateTime,
                 std::string, Bytes, std::vector<Variant>, std::shared_ptr<IUnknownObject>>
        value_;
};

// Arithmetic as the class library does it on variants: Null in either operand gives Null; Empty counts as 0
// (or "" next to a text); '+' of two texts concatenates, otherwise texts are converted to numbers; integers
// stay integers (widening to Int64, then Double, instead of overflowing); Currency with integers or Currency
// stays Currency; a Date plus or minus a number is a Date and the difference of two Dates a Double; '/' gives
// a Double (EZeroDivide on division by zero). Arrays, bytes and interfaces raise EVariantInvalidOpError.
Variant operator+(const Variant& a, const Variant& b);
Variant operator-(const Variant& a, const Variant& b);
Variant operator*(const Variant& a, const Variant& b);
Variant operator/(const Variant& a, const Variant& b);
Variant operator-(const Variant& a);

inline Variant Null() {
    return Variant(Variant::NullTag{});
}
inline Variant Unassigned() {
    return Variant();
}

// Text of a value; Null and Empty give "" (VarToStrDef gives the default instead).
std::string VarToStr(const Variant& v);
std::string VarToStrDef(const Variant& v, std::string_view def);
// Text with explicit settings (decimal separator of doubles, date formats).
std::string VarToStr(const Variant& v, const TFormatSettings& settings);
TDateTime VarToDateTime(const Variant& v);
inline bool VarIsNull(const Variant& v) {
    return v.IsNull();
}
inline bool VarIsEmpty(const Variant& v) {
    return v.IsEmpty();
}
inline bool VarIsClear(const Variant& v) {
    return v.IsClear();
}
inline bool VarIsArray(const Variant& v) {
    return v.IsArray();
}
inline bool VarIsStr(const Variant& v) {
    return v.IsString();
}
inline bool VarIsNumeric(const Variant& v) {
    return v.IsNumeric();
}
inline TVarType VarType(const Variant& v) {
    return v.VarType();
}
inline Variant VarAsType(const Variant& v, TVarType type) {
    return v.AsType(type);
}
// An array of variants with the given elements (VarArrayOf).
Variant VarArrayOf(std::vector<Variant> items);
int VarArrayLowBound(const Variant& v, int dim = 1);
int VarArrayHighBound(const Variant& v, int dim = 1);
// The class library's name of a type code: "Integer", "String", "Array Variant".
std::string VarTypeAsText(TVarType type);

} // namespace rtl
