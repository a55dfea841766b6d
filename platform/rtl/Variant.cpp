/*
 * Converts, compares, prints and calculates with a value whose kind is chosen at run time. Each
 * operation switches on Kind(), which is read from the std::variant inside the value, and either
 * takes the stored alternative or converts it. The As... methods are the base layer: Compare, the
 * text functions and Arith pick a common representation for their operands and then call those
 * methods to reach it. A conversion with no meaning ends in CastError, while a result outside the
 * target range is reported as an overflow. The operands stay unchanged; arithmetic and AsType
 * return new values.
 */
#include "rtl/Variant.h"

#include "rtl/Exception.h"
#include "rtl/Strings.h"

#include <cmath>
#include <limits>

namespace rtl {

IUnknownObject::~IUnknownObject() = default;

// Values above the int64 maximum are kept as Double, because there is no unsigned kind. Low digits
// can be lost there: 18446744073709551615 is stored as 18446744073709551616.0.
Variant::Variant(unsigned long v) {
    if (v > static_cast<unsigned long>(std::numeric_limits<std::int64_t>::max()))
        value_ = static_cast<double>(v);
    else
        value_ = static_cast<std::int64_t>(v);
}

// Same split as for unsigned long: up to 9223372036854775807 the value is an exact Int64, and from
// 9223372036854775808 on it is a Double.
Variant::Variant(unsigned long long v) {
    if (v > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max()))
        value_ = static_cast<double>(v);
    else
        value_ = static_cast<std::int64_t>(v);
}

TVarType Variant::VarType() const {
    // Kind() casts the index of value_ straight to VariantKind, so the enumerators and the
    // alternatives of value_ must stay in the same order. A new kind needs a place at the same
    // position in both, and a case here.
    switch (Kind()) {
    case VariantKind::Empty:
        return varEmpty;
    case VariantKind::Null:
        return varNull;
    case VariantKind::Boolean:
        return varBoolean;
    case VariantKind::Int32:
        return varInteger;
    case VariantKind::Int64:
        return varInt64;
    case VariantKind::Double:
        return varDouble;
    case VariantKind::Currency:
        return varCurrency;
    case VariantKind::Date:
        return varDate;
    case VariantKind::String:
        return varString;
    case VariantKind::Bytes:
        return varArray | varByte;
    case VariantKind::Array:
        return varArray | varVariant;
    case VariantKind::Dispatch:
        return varDispatch;
    }
    // Not reached for a listed kind. A std::variant left valueless by an exception has an index
    // outside the enumeration and would be reported as varEmpty.
    return varEmpty;
}

// Names the base type from the bits under varTypeMask, then puts the flags in front. For 0x2011
// the mask leaves 0x0011, "Byte", and the varArray bit makes it "Array Byte".
std::string VarTypeAsText(TVarType type) {
    std::string base;
    switch (type & varTypeMask) {
    case varEmpty:
        base = "Empty";
        break;
    case varNull:
        base = "Null";
        break;
    case varSmallint:
        base = "Smallint";
        break;
    case varInteger:
        base = "Integer";
        break;
    case varSingle:
        base = "Single";
        break;
    case varDouble:
        base = "Double";
        break;
    case varCurrency:
        base = "Currency";
        break;
    case varDate:
        base = "Date";
        break;
    case varOleStr:
        base = "OleStr";
        break;
    case varDispatch:
        base = "Dispatch";
        break;
    case varError:
        base = "Error";
        break;
    case varBoolean:
        base = "Boolean";
        break;
    case varVariant:
        base = "Variant";
        break;
    case varUnknown:
        base = "Unknown";
        break;
    case varByte:
        base = "Byte";
        break;
    case varInt64:
        base = "Int64";
        break;
    case varString:
        base = "String";
        break;
    default:
        // An unlisted code still gets a readable name, its hexadecimal value after a dollar sign,
        // so error messages can be built for any type code.
        base = "$" + IntToHex(type & varTypeMask, 4);
        break;
    }
    // The order of these two tests fixes the order of the words: a code with both flags, such as
    // 0x600C, reads "ByRef Array Variant".
    if (type & varArray) base = "Array " + base;
    if (type & varByRef) base = "ByRef " + base;
    return base;
}

std::string Variant::TypeName() const {
    return VarTypeAsText(VarType());
}

// Narrower than the IsNumber helper used by Compare: Boolean and Date are not numeric here,
// although both convert to numbers and compare as numbers.
bool Variant::IsNumeric() const {
    switch (Kind()) {
    case VariantKind::Int32:
    case VariantKind::Int64:
    case VariantKind::Double:
    case VariantKind::Currency:
        return true;
    default:
        return false;
    }
}

// Always throws, and is declared [[noreturn]], which is why callers can end a switch branch with
// it and return nothing. The source type comes from this variant; the caller supplies the name of
// the target.
void Variant::CastError(const char* target) const {
    throw EVariantTypeCastError("Could not convert variant of type (" + TypeName() + ") into type (" +
                                target + ")");
}

namespace {

// Round half to even, as the class library's Round does; false when out of the int64 range.
bool RoundToInt64(double d, std::int64_t& out) {
    // NaN and the infinities have no integer value, and converting them with a cast would be
    // undefined behavior.
    if (!std::isfinite(d)) return false;
    // std::nearbyint follows the current floating-point rounding mode. Ties go to even under the
    // default mode: 2.5 gives 2 and 3.5 gives 4.
    double r = std::nearbyint(d);
    // The bounds are -2^63 and 2^63, both exact as doubles. The lower one is a valid int64 and the
    // upper one is one too large, hence "<" on one side and ">=" on the other.
    if (r < -9223372036854775808.0 || r >= 9223372036854775808.0) return false;
    out = static_cast<std::int64_t>(r);
    return true;
}

std::int64_t CurrencyToInt(Currency c) {
    // Ties to even, like the floating-point unit.
    std::int64_t raw = c.Raw();
    // Division truncates toward zero, so r carries the sign of raw. For an amount of -3.5, q is -3
    // and r is minus half of Scale.
    std::int64_t q = raw / Currency::Scale, r = raw % Currency::Scale;
    std::int64_t twice = (r < 0 ? -r : r) * 2;
    // Doubling the remainder compares it with one half without fractions. 2.5 stays 2 because q is
    // even, while -3.5 has an odd q and moves to -4. The direction is taken from raw and not from
    // q, since q is 0 for an amount like -0.7, which must become -1.
    if (twice > Currency::Scale || (twice == Currency::Scale && q % 2 != 0)) q += raw < 0 ? -1 : 1;
    return q;
}

} // namespace

// The widest integer conversion; AsInteger, AsCurrency, Compare and the integer arithmetic build
// on it. Null, Bytes, Array and Dispatch fall to the default branch and raise.
std::int64_t Variant::AsInt64() const {
    switch (Kind()) {
    case VariantKind::Empty:
        return 0;
    case VariantKind::Boolean:
        return std::get<bool>(value_) ? -1 : 0;
    case VariantKind::Int32:
        return std::get<std::int32_t>(value_);
    case VariantKind::Int64:
        return std::get<std::int64_t>(value_);
    case VariantKind::Double: {
        std::int64_t r;
        if (!RoundToInt64(std::get<double>(value_), r)) throw EVariantOverflowError("Arithmetic overflow");
        return r;
    }
    case VariantKind::Currency:
        return CurrencyToInt(std::get<Currency>(value_));
    case VariantKind::Date: {
        std::int64_t r;
        if (!RoundToInt64(std::get<TDateTime>(value_).Value(), r))
            throw EVariantOverflowError("Arithmetic overflow");
        return r;
    }
    case VariantKind::String: {
        const std::string& s = std::get<std::string>(value_);
        std::int64_t i;
        // Whole numbers are tried first so that large ones keep all their digits; going through
        // double would round those beyond 2^53. A text like "2.5" fails here and is rounded by the
        // next step to 2.
        if (TryStrToInt64(s, i)) return i;
        double d;
        if (TryStrToFloat(s, d)) {
            if (!RoundToInt64(d, i)) throw EVariantOverflowError("Arithmetic overflow");
            return i;
        }
        bool b;
        std::string t = Trim(s);
        // Only the two words are let through to TryStrToBool. They give -1 and 0, the same numbers
        // as a stored Boolean.
        if ((SameText(t, "True") || SameText(t, "False")) && TryStrToBool(t, b)) return b ? -1 : 0;
        CastError("Int64");
    }
    default:
        CastError("Int64");
    }
}

std::int32_t Variant::AsInteger() const {
    std::int64_t v;
    try {
        v = AsInt64();
    } catch (const EVariantTypeCastError&) {
        // Raised again so that the message names "Integer", the type the caller asked for, and not
        // the "Int64" of the inner step.
        CastError("Integer");
    }
    // The value was rounded before this check, so a Double of 2147483647.4 still fits, while
    // 2147483647.5 rounds to 2147483648 and overflows.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw EVariantOverflowError("Arithmetic overflow");
    return static_cast<std::int32_t>(v);
}

// Int64 values beyond 2^53 may be rounded here, so Compare and Arith use this conversion only
// after their exact integer and currency paths.
double Variant::AsDouble() const {
    switch (Kind()) {
    case VariantKind::Empty:
        return 0;
    case VariantKind::Boolean:
        return std::get<bool>(value_) ? -1 : 0;
    case VariantKind::Int32:
        return std::get<std::int32_t>(value_);
    case VariantKind::Int64:
        return static_cast<double>(std::get<std::int64_t>(value_));
    case VariantKind::Double:
        return std::get<double>(value_);
    case VariantKind::Currency:
        return std::get<Currency>(value_).ToDouble();
    case VariantKind::Date:
        return std::get<TDateTime>(value_).Value();
    case VariantKind::String: {
        const std::string& s = std::get<std::string>(value_);
        double d;
        if (TryStrToFloat(s, d)) return d;
        std::string t = Trim(s);
        if (SameText(t, "True")) return -1;
        if (SameText(t, "False")) return 0;
        CastError("Double");
    }
    default:
        CastError("Double");
    }
}

Currency Variant::AsCurrency() const {
    switch (Kind()) {
    case VariantKind::Empty:
        return Currency();
    case VariantKind::Currency:
        return std::get<Currency>(value_);
    case VariantKind::Boolean:
    case VariantKind::Int32:
    case VariantKind::Int64:
        try {
            // Whole numbers go through AsInt64 and avoid double, which keeps large ones exact;
            // true becomes -1.
            return Currency(static_cast<long long>(AsInt64()));
        } catch (const EOverflow&) {
            // Errors of the Currency type are translated, so callers see the variant overflow
            // error whichever kind the value had.
            throw EVariantOverflowError("Arithmetic overflow");
        }
    case VariantKind::Double:
    case VariantKind::Date:
        try {
            return Currency(AsDouble());
        } catch (const EMathError&) {
            throw EVariantOverflowError("Arithmetic overflow");
        }
    case VariantKind::String: {
        Currency c;
        // Unlike AsInt64 and AsDouble, this branch has no separate step for the words "True" and
        // "False".
        if (TryStrToCurr(std::get<std::string>(value_), c)) return c;
        CastError("Currency");
    }
    default:
        CastError("Currency");
    }
}

TDateTime Variant::AsDateTime() const {
    switch (Kind()) {
    case VariantKind::Empty:
        return TDateTime();
    case VariantKind::Date:
        return std::get<TDateTime>(value_);
    case VariantKind::Boolean:
    case VariantKind::Int32:
    case VariantKind::Int64:
    case VariantKind::Double:
    case VariantKind::Currency: {
        double d = AsDouble();
        // A number outside this range, on either side of zero, is treated as not being a date, so
        // it raises a cast error and not an overflow. The finite test is needed for NaN, which
        // would pass the comparison.
        if (!std::isfinite(d) || std::fabs(d) > 2958466.0) CastError("Date");
        return TDateTime(d);
    }
    case VariantKind::String: {
        const std::string& s = std::get<std::string>(value_);
        TDateTime dt;
        // Date text is tried before a plain number, so a text readable both ways is taken as a
        // date. The numeric fallback has the same limit as the numeric kinds above, and NaN fails
        // its "<=" test.
        if (TryStrToDateTime(s, dt)) return dt;
        double d;
        if (TryStrToFloat(s, d) && std::fabs(d) <= 2958466.0) return TDateTime(d);
        CastError("Date");
    }
    default:
        CastError("Date");
    }
}

bool Variant::AsBoolean() const {
    switch (Kind()) {
    case VariantKind::Empty:
        return false;
    case VariantKind::Boolean:
        return std::get<bool>(value_);
    case VariantKind::Int32:
    case VariantKind::Int64:
        return AsInt64() != 0;
    case VariantKind::Double:
    case VariantKind::Date:
        // Tests the unrounded value: 0.4 is true here, although AsInt64 turns it into 0.
        return AsDouble() != 0;
    case VariantKind::Currency:
        // The raw amount is compared, so a fraction too small to survive rounding to an integer
        // still counts as true.
        return std::get<Currency>(value_).Raw() != 0;
    case VariantKind::String: {
        bool b;
        if (TryStrToBool(std::get<std::string>(value_), b)) return b;
        CastError("Boolean");
    }
    default:
        CastError("Boolean");
    }
}

namespace {

// Shared by AsString and VarToStr, which deal with the remaining kinds before calling it; the
// empty result of the default branch is a fallback and not a conversion. The settings affect
// Double, Currency and Date, but not Boolean or the integers.
std::string ToText(const Variant& v, const TFormatSettings& fs) {
    switch (v.Kind()) {
    case VariantKind::Boolean:
        return v.AsBoolean() ? "True" : "False";
    case VariantKind::Int32:
    case VariantKind::Int64:
        return IntToStr(v.AsInt64());
    case VariantKind::Double:
        return FloatToStr(v.AsDouble(), fs);
    case VariantKind::Currency:
        return CurrToStr(v.AsCurrency(), fs);
    case VariantKind::Date:
        return DateTimeToStr(v.AsDateTime(), fs);
    default:
        return {};
    }
}

} // namespace

std::string Variant::AsString() const {
    switch (Kind()) {
    case VariantKind::Empty:
        return {};
    case VariantKind::String:
        return std::get<std::string>(value_);
    case VariantKind::Bytes: {
        const Bytes& b = std::get<Bytes>(value_);
        // The bytes are copied unchanged, with no check or conversion of encoding, and zero bytes
        // are kept. AsBytes does the reverse for a text.
        return std::string(b.begin(), b.end());
    }
    case VariantKind::Null:
    case VariantKind::Array:
    case VariantKind::Dispatch:
        CastError("String");
    default:
        return ToText(*this, FormatSettings());
    }
}

Bytes Variant::AsBytes() const {
    switch (Kind()) {
    case VariantKind::Empty:
        return {};
    case VariantKind::Bytes:
        return std::get<Bytes>(value_);
    case VariantKind::String: {
        const std::string& s = std::get<std::string>(value_);
        return Bytes(s.begin(), s.end());
    }
    default:
        CastError("Array Byte");
    }
}

// Stricter than AsBytes: Empty and texts raise here, because there is no stored byte vector to
// refer to.
const Bytes& Variant::BytesRef() const {
    if (Kind() != VariantKind::Bytes) CastError("Array Byte");
    return std::get<Bytes>(value_);
}

const std::vector<Variant>& Variant::AsArray() const {
    if (Kind() != VariantKind::Array) CastError("Array Variant");
    return std::get<std::vector<Variant>>(value_);
}

// Gives direct access to the stored vector. Adding or removing elements can invalidate references
// and iterators obtained earlier from it or from AsArray.
std::vector<Variant>& Variant::ArrayRef() {
    if (Kind() != VariantKind::Array) CastError("Array Variant");
    return std::get<std::vector<Variant>>(value_);
}

std::shared_ptr<IUnknownObject> Variant::AsDispatch() const {
    // Empty gives a null pointer instead of an error, so callers must test the result before using
    // it.
    if (Kind() == VariantKind::Empty) return nullptr;
    if (Kind() != VariantKind::Dispatch) CastError("Dispatch");
    return std::get<std::shared_ptr<IUnknownObject>>(value_);
}

// Maps a type code to the matching As... method, whose rules and errors apply. varEmpty and
// varNull do not look at the stored value, so they succeed for every kind.
Variant Variant::AsType(TVarType type) const {
    switch (type) {
    case varEmpty:
        return Variant();
    case varNull:
        return rtl::Null();
    case varSmallint:
    case varInteger:
    case varByte:
        // Smallint and Byte have no kind of their own; the result is an Int32 checked against the
        // 32-bit range, so 300 converted to varByte remains 300.
        return Variant(AsInteger());
    case varInt64:
        return Variant(static_cast<long long>(AsInt64()));
    case varSingle:
    case varDouble:
        return Variant(AsDouble());
    case varCurrency:
        return Variant(AsCurrency());
    case varDate:
        return Variant(AsDateTime());
    case varBoolean:
        return Variant(AsBoolean());
    case varString:
    case varOleStr:
        return Variant(AsString());
    case varVariant:
        return *this;
    case varDispatch:
        return Variant(AsDispatch());
    case varArray | varByte:
        return Variant(AsBytes());
    case varArray | varVariant:
        return Variant(AsArray());
    default:
        CastError(VarTypeAsText(type).c_str());
    }
}

namespace {

// Boolean belongs here because it takes part as -1 or 0; hence true sorts before false. Empty is
// absent, since Compare replaces it by another kind before asking.
bool IsIntegral(VariantKind k) {
    return k == VariantKind::Boolean || k == VariantKind::Int32 || k == VariantKind::Int64;
}

bool IsNumber(VariantKind k) {
    return IsIntegral(k) || k == VariantKind::Double || k == VariantKind::Currency || k == VariantKind::Date;
}

template <typename T> int Cmp(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

int Variant::Compare(const Variant& other) const {
    VariantKind a = Kind(), b = other.Kind();
    // Null sorts first and equals only Null; Empty acts as 0 / "" against numbers and texts.
    if (a == VariantKind::Null || b == VariantKind::Null) {
        if (a == b) return 0;
        // With Null on one side the order is Empty, then Null, then all other kinds. This is
        // settled before any conversion, because converting Null would raise.
        return a == VariantKind::Null ? (b == VariantKind::Empty ? 1 : -1)
                                      : (a == VariantKind::Empty ? -1 : 1);
    }
    if (a == VariantKind::Empty && b == VariantKind::Empty) return 0;
    if (a == VariantKind::Empty || b == VariantKind::Empty) {
        VariantKind k = a == VariantKind::Empty ? b : a;
        // Bytes, Array and Dispatch have no counterpart of 0 or "", so Empty simply sorts before
        // them.
        if (!IsNumber(k) && k != VariantKind::String) return a == VariantKind::Empty ? -1 : 1;
    }
    // From here on Empty plays the kind of its partner: beside a text it is "", otherwise the
    // integer 0. Only the local kinds change; the As... methods give the matching value for the
    // stored Empty.
    if (a == VariantKind::Empty) a = b == VariantKind::String ? VariantKind::String : VariantKind::Int32;
    if (b == VariantKind::Empty) b = a == VariantKind::String ? VariantKind::String : VariantKind::Int32;

    if (IsNumber(a) && IsNumber(b)) {
        if (IsIntegral(a) && IsIntegral(b)) return Cmp(AsInt64(), other.AsInt64());
        bool exact =
            (IsIntegral(a) || a == VariantKind::Currency) && (IsIntegral(b) || b == VariantKind::Currency);
        if (exact) {
            // Brings both sides to Currency's raw units, so no digit is lost to double.
            // Multiplying a large Int64 by Scale can exceed 64 bits, hence __int128.
            auto raw = [](const Variant& v, VariantKind k) -> __int128 {
                return k == VariantKind::Currency ? static_cast<__int128>(v.AsCurrency().Raw())
                                                  : static_cast<__int128>(v.AsInt64()) * Currency::Scale;
            };
            return Cmp(raw(*this, a), raw(other, b));
        }
        return Cmp(AsDouble(), other.AsDouble());
    }
    if (a == VariantKind::String && b == VariantKind::String) {
        std::string x = AsString(), y = other.AsString();
        if (x == y) return 0;
        int c = AnsiCompareStr(x, y);
        // AnsiCompareStr may rank two different texts as equal. The plain comparison then decides,
        // so 0 is returned only for identical texts.
        return c != 0 ? c : Cmp(x, y);
    }
    if (a == VariantKind::String && IsNumber(b)) {
        // Beside a Date the text is read as a date, beside other numbers as a double. Text that
        // cannot be read that way raises from the conversion.
        if (b == VariantKind::Date) return CompareDateTime(AsDateTime(), other.AsDateTime());
        return Cmp(AsDouble(), other.AsDouble());
    }
    // Swapping the operands puts the text on the left, where the branch above handles it, so the
    // recursion ends after one step.
    if (IsNumber(a) && b == VariantKind::String) return -other.Compare(*this);
    if (a == VariantKind::Bytes && b == VariantKind::Bytes) {
        const Bytes &x = std::get<Bytes>(value_), &y = std::get<Bytes>(other.value_);
        return Cmp(x, y);
    }
    if (a == VariantKind::Array && b == VariantKind::Array) {
        const auto &x = AsArray(), &y = other.AsArray();
        // The first unequal pair decides, and after a common prefix the shorter array sorts first:
        // [1, 2] comes before [1, 2, 3], but [1, 5] after it. Nested arrays recurse, and a pair
        // that cannot be compared raises.
        for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
            int c = x[i].Compare(y[i]);
            if (c != 0) return c;
        }
        return Cmp(x.size(), y.size());
    }
    if (a == VariantKind::Dispatch && b == VariantKind::Dispatch) {
        auto x = AsDispatch().get(), y = other.AsDispatch().get();
        // Identity of the objects decides, not their content. std::less gives a total order even
        // for unrelated pointers, which the built-in "<" does not promise.
        return x == y ? 0 : (std::less<const void*>()(x, y) ? -1 : 1);
    }
    other.CastError(TypeName().c_str());
}

// Differs from the ordering operators, which let the exception out: comparing "abc" with 5 gives
// false here, but raises with "<".
bool operator==(const Variant& a, const Variant& b) {
    try {
        return a.Compare(b) == 0;
    } catch (const Exception&) {
        return false; // values that cannot be compared are not equal
    }
}

std::string VarToStr(const Variant& v) {
    return VarToStr(v, FormatSettings());
}

std::string VarToStr(const Variant& v, const TFormatSettings& settings) {
    switch (v.Kind()) {
    case VariantKind::Empty:
    case VariantKind::Null:
        return {};
    case VariantKind::String:
    case VariantKind::Bytes:
    case VariantKind::Array:
    case VariantKind::Dispatch:
        // Array and Dispatch are sent to AsString on purpose: it raises the cast error for them.
        return v.AsString();
    default:
        return ToText(v, settings);
    }
}

std::string VarToStrDef(const Variant& v, std::string_view def) {
    // The default replaces Null and Empty only; a stored empty text is returned as it is.
    if (v.IsNull() || v.IsEmpty()) return std::string(def);
    return VarToStr(v);
}

TDateTime VarToDateTime(const Variant& v) {
    return v.AsDateTime();
}

Variant VarArrayOf(std::vector<Variant> items) {
    return Variant(std::move(items));
}

int VarArrayLowBound(const Variant& v, int dim) {
    if (!v.IsArray()) throw EVariantError("Variant is not an array");
    if (dim != 1) throw EVariantError("Variant array bounds error");
    return 0;
}

int VarArrayHighBound(const Variant& v, int dim) {
    if (!v.IsArray()) throw EVariantError("Variant is not an array");
    if (dim != 1) throw EVariantError("Variant array bounds error");
    // An empty array gives -1, so a loop from the low bound to the high bound runs zero times. The
    // size is cast to int before subtracting, since an unsigned 0 minus 1 would wrap around.
    return v.Kind() == VariantKind::Bytes ? static_cast<int>(v.BytesRef().size()) - 1
                                          : static_cast<int>(v.AsArray().size()) - 1;
}

// ---- arithmetic ----

namespace {

enum class Op { Add, Sub, Mul, Div };

[[noreturn]] void InvalidOp() {
    throw EVariantInvalidOpError("Invalid variant operation");
}

bool Scalar(VariantKind k) {
    return k != VariantKind::Array && k != VariantKind::Bytes && k != VariantKind::Dispatch;
}

// Unlike IsIntegral, this includes Empty, which counts as 0 in arithmetic.
bool Integral(VariantKind k) {
    return k == VariantKind::Empty || k == VariantKind::Boolean || k == VariantKind::Int32 ||
           k == VariantKind::Int64;
}

// The size of the result, not the kinds of the operands, picks the narrowest kind that holds it:
// 2147483647 + 1 becomes the Int64 2147483648, and two Int64 operands with a small sum give an
// Int32.
Variant IntegerResult(__int128 r) {
    if (r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max())
        return Variant(static_cast<int>(r));
    if (r >= std::numeric_limits<std::int64_t>::min() && r <= std::numeric_limits<std::int64_t>::max())
        return Variant(static_cast<long long>(r));
    return Variant(static_cast<double>(r));
}

Variant Arith(const Variant& a, const Variant& b, Op op) {
    VariantKind ka = a.Kind(), kb = b.Kind();
    // Checked before Null, so an array plus Null raises instead of giving Null.
    if (!Scalar(ka) || !Scalar(kb)) InvalidOp();
    if (ka == VariantKind::Null || kb == VariantKind::Null) return Null();
    bool sa = ka == VariantKind::String, sb = kb == VariantKind::String;
    // Needs at least one text, with the other side a text or Empty. "5" + "3" is "53", whereas "5"
    // + 3 passes on to the double path and gives 8; two Empty operands go to the integer path and
    // give 0.
    if (op == Op::Add && (sa || sb) && (sa || ka == VariantKind::Empty) && (sb || kb == VariantKind::Empty))
        return Variant(a.AsString() + b.AsString());
    // Division leaves before the integer and currency paths, so its result is a Double for those
    // kinds too: 6 / 3 is 2.0.
    if (op == Op::Div) {
        double n = a.AsDouble(), d = b.AsDouble();
        if (d == 0) throw EZeroDivide("Division by zero");
        return Variant(n / d);
    }
    if (Integral(ka) && Integral(kb)) {
        // The product of two int64 values is at most 2^126 in size, so none of the three
        // operations can overflow __int128.
        __int128 x = a.AsInt64(), y = b.AsInt64();
        return IntegerResult(op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y);
    }
    bool ca = ka == VariantKind::Currency, cb = kb == VariantKind::Currency;
    // Applies when one side is Currency and the other is Currency, an integer, a Boolean or Empty.
    // Currency with a Double or a text falls through to double arithmetic.
    if ((ca || cb) && (ca || Integral(ka)) && (cb || Integral(kb))) {
        try {
            Currency x = a.AsCurrency(), y = b.AsCurrency();
            return Variant(op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y);
        } catch (const EOverflow&) {
            throw EVariantOverflowError("Arithmetic overflow");
        }
    }
    bool da = ka == VariantKind::Date, db = kb == VariantKind::Date;
    double x = a.AsDouble(), y = b.AsDouble();
    if ((da || db) && op != Op::Mul) {
        // Two dates subtracted give a plain number of days. Other sums and differences with a date
        // stay dates, and a product with a date goes on to the Double result below.
        if (op == Op::Sub && da && db) return Variant(x - y);
        return Variant(TDateTime(op == Op::Add ? x + y : x - y));
    }
    return Variant(op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y);
}

} // namespace

Variant operator+(const Variant& a, const Variant& b) {
    return Arith(a, b, Op::Add);
}
Variant operator-(const Variant& a, const Variant& b) {
    return Arith(a, b, Op::Sub);
}
Variant operator*(const Variant& a, const Variant& b) {
    return Arith(a, b, Op::Mul);
}
Variant operator/(const Variant& a, const Variant& b) {
    return Arith(a, b, Op::Div);
}

Variant operator-(const Variant& a) {
    switch (a.Kind()) {
    case VariantKind::Null:
        return a;
    case VariantKind::Currency:
        // Subtracting from zero reuses Arith, including its translation of currency overflow.
        return Arith(Variant(0), a, Op::Sub);
    case VariantKind::Date:
        return Variant(TDateTime(-a.AsDouble()));
    case VariantKind::Double:
    case VariantKind::String:
        return Variant(-a.AsDouble());
    case VariantKind::Empty:
    case VariantKind::Boolean:
    case VariantKind::Int32:
    case VariantKind::Int64:
        // Negated in 128 bits because the most negative value has no positive partner of its own
        // width: -2147483648 becomes the Int64 2147483648, and the int64 minimum becomes a Double.
        // Empty gives 0 and true gives 1.
        return IntegerResult(-static_cast<__int128>(a.AsInt64()));
    default:
        InvalidOp();
    }
}

} // namespace rtl
