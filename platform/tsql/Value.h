#pragma once
// Values and SQL Server data types of the embedded T-SQL engine.
//
// A Value is a small tagged union: null, bit, integer (64-bit), float, exact decimal (64-bit unscaled
// integer with a scale; money is a decimal of scale 4), text (UTF-8), binary, datetime (100 ns ticks
// since 0001-01-01), date (ticks at midnight), time (ticks since midnight) and guid (36 upper-case
// characters without braces). A SqlType names the declared SQL Server type of a column, variable or
// expression. Convert() turns a value into another type exactly as CAST does, raising SqlError with
// SQL Server's numbers and texts when the value does not convert.

#include <cstdint>
#include <string>
#include <string_view>

namespace tsql {

enum class TypeId : uint8_t {
    Null, // the type of a bare NULL literal
    Bit,
    TinyInt,
    SmallInt,
    Int,
    BigInt,
    Decimal,
    Numeric,
    Money,
    SmallMoney,
    Float,
    Real,
    Char,
    VarChar,
    NChar,
    NVarChar,
    Text,
    NText,
    Xml,
    DateTime,
    SmallDateTime,
    DateTime2,
    Date,
    Time,
    UniqueIdentifier,
    Binary,
    VarBinary,
    Image,
    SqlVariant,
};

struct SqlType {
    TypeId id = TypeId::Null;
    int length = 0;    // characters or bytes for char/binary types; -1 for max
    int precision = 0; // decimal/numeric precision; datetime2/time fractional digits in scale
    int scale = 0;

    bool operator==(const SqlType&) const = default;

    static SqlType Of(TypeId id);                     // default length/precision for the type
    static SqlType Decimal(int precision, int scale); // decimal(p,s)
    static SqlType String(TypeId id, int length);     // varchar(n) etc; -1 = max
    std::string Name() const;                         // "nvarchar(50)", "decimal(18,2)", "int"
    const char* BaseName() const;                     // "nvarchar"
    bool IsText() const;
    bool IsUnicode() const;
    bool IsInteger() const; // bit, tinyint .. bigint
    bool IsExact() const;   // decimal, numeric, money, smallmoney
    bool IsNumeric() const; // integer, exact or float
    bool IsDateTime() const;
    bool IsBinary() const;
    // Bytes that SQL Server reports as max_length (nvarchar(10) = 20; max = -1).
    int MaxLength() const;
};

// Parses a T-SQL type name ("int", "nvarchar", "decimal") into an id; false when unknown.
bool LookupTypeName(std::string_view name, TypeId& id);
// SQL Server's data type precedence: the higher wins in an expression of two types.
int TypePrecedence(TypeId id);

enum class ValueKind : uint8_t { Null, Bit, Int, Float, Decimal, Text, Binary, DateTime, Date, Time, Guid };

class Value {
public:
    Value() = default;
    static Value Null() { return Value(); }
    static Value Bit(bool b);
    static Value Int(int64_t i);
    static Value Float(double d);
    static Value Decimal(int64_t unscaled, int scale); // 12.34 = Decimal(1234, 2)
    static Value Money(int64_t tenThousandths) { return Decimal(tenThousandths, 4); }
    static Value Text(std::string s);
    static Value Binary(std::string bytes);
    static Value DateTime(int64_t ticks);       // 100 ns ticks since 0001-01-01 00:00
    static Value Date(int64_t ticks);           // ticks of the day's midnight
    static Value Time(int64_t ticks);           // ticks since midnight
    static Value Guid(std::string canonical36); // already canonical: see ParseGuid

    ValueKind Kind() const { return kind_; }
    bool IsNull() const { return kind_ == ValueKind::Null; }
    bool AsBool() const { return i_ != 0; }
    int64_t AsInt() const { return i_; } // Bit, Int, the unscaled Decimal, ticks
    double AsFloat() const { return f_; }
    int Scale() const { return scale_; }          // Decimal scale
    const std::string& Str() const { return s_; } // Text, Binary bytes, Guid text
    std::string TakeStr() { return std::move(s_); } // the same, moved out (the value keeps its kind)
    // Becomes the text of these bytes, in the room its string already has (a row read into again).
    void AssignText(std::string_view s) {
        kind_ = ValueKind::Text;
        scale_ = 0;
        i_ = 0;
        f_ = 0;
        s_.assign(s.data(), s.size());
    }
    // Becomes an Int or a Decimal of this scale, keeping its string's room (a row read into again).
    void AssignNumber(ValueKind kind, int64_t i, int scale) {
        kind_ = kind;
        scale_ = static_cast<uint8_t>(scale);
        i_ = i;
        f_ = 0;
        s_.clear();
    }
    int64_t Ticks() const { return i_; }

    // Loose views for callers: the value as a double / 64-bit integer / text (ToText: CAST to nvarchar).
    double ToDouble() const;
    std::string ToText() const;

    bool operator==(const Value& o) const = default;

private:
    ValueKind kind_ = ValueKind::Null;
    uint8_t scale_ = 0;
    int64_t i_ = 0;
    double f_ = 0;
    std::string s_;
};

// CAST(value AS target) with SQL Server's rules; from names the source type for error texts.
// style is CONVERT's style (-1: none). Raises SqlError (245, 8114, 241, 8115, 220, 8169, 529...).
Value Convert(const Value& v, const SqlType& from, const SqlType& target, int style = -1);
// The same of a value let go: a text into a character type keeps its string's room.
Value Convert(Value&& v, const SqlType& from, const SqlType& target, int style = -1);
// The length in bytes of the currency sign s starts with (one of money's symbols, in UTF-8), 0 if none.
size_t CurrencySignLength(std::string_view s);
// The length of what a money text may start with: a sign and a currency sign, either or both, in either
// order ('$-', '-$'); *currency tells whether a currency sign is among them.
size_t MoneyPrefixLength(std::string_view s, bool* currency = nullptr);
// The type a value has when nothing declares it (literal typing of host values).
SqlType NaturalType(const Value& v);

// Calendar helpers (proleptic Gregorian). Ticks are 100 ns since 0001-01-01.
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerDay = 864000000000LL;
int64_t DaysFromCivil(int y, int m, int d);
void CivilFromDays(int64_t days, int& y, int& m, int& d);
int64_t MakeTicks(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int64_t fracTicks = 0);
// Rounds ticks to what a datetime keeps (1/300 s, '.999' goes to the next second).
int64_t RoundToDateTime(int64_t ticks);
int64_t RoundToSmallDateTime(int64_t ticks);
// TDateTime's form of a moment (days since 1899-12-30, the time as the fraction) and back.
double TicksToOleDate(int64_t ticks);
int64_t OleDateToTicks(double days);
// SET DATEFORMAT: the order of the parts of a date written with separators. Each thread reads texts
// in its current order (the engine sets its session's while a batch runs; dmy otherwise).
enum class DateOrder { Dmy, Mdy, Ymd, Ydm, Myd, Dym };
DateOrder CurrentDateOrder();
void SetCurrentDateOrder(DateOrder o);
bool DateOrderFromName(std::string_view name, DateOrder& o); // "dmy", "MDY"...
enum class DateParse { Ok, Invalid, OutOfRange };
// Parses the date/time text forms SQL Server accepts: 'yyyymmdd[ time]' under any order, numbers with
// '-', '/' or '.' in `order` (a four-digit year where it stands, month and day in the order's
// sequence), 'yyyy-mm-ddThh:mm:ss' as ISO 8601, and 'yyyy-mm-dd' too when `isoDashes` (date,
// datetime2). OutOfRange: the form of a date whose parts are no date (month 13).
DateParse ParseDateTimeText(std::string_view text, int64_t& ticks, bool& hasDate, bool& hasTime,
                            DateOrder order = DateOrder::Dmy, bool isoDashes = false);
// Canonical upper-case form without braces; false when not a GUID.
bool ParseGuid(std::string_view text, std::string& canonical);
std::string NewGuid();

// The shell's text form of a value of a type (datetime "yyyy-mm-dd hh:mm:ss.fff", money 4 decimals...).
std::string FormatValue(const Value& v, const SqlType& type);
std::string FormatDecimal(int64_t unscaled, int scale);
std::string FormatFloat(double d);
std::string FormatTicks(int64_t ticks, int fractionDigits, bool withDate, bool withTime);

} // namespace tsql
