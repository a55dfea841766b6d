// Storage forms of values in SQLite and the functions and collations the translated SQL calls.

#include "tsql/Engine.h"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace tsql {

namespace {

int64_t P10(int n) {
    int64_t r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

const Language kLanguages[] = {
    {"русский",
     "Russian",
     21,
     DateOrder::Dmy,
     1,
     {"январь", "февраль", "март", "апрель", "май", "июнь", "июль", "август", "сентябрь", "октябрь", "ноябрь",
      "декабрь"},
     {"понедельник", "вторник", "среда", "четверг", "пятница", "суббота", "воскресенье"}},
    {"us_english",
     "English",
     0,
     DateOrder::Mdy,
     7,
     {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
      "November", "December"},
     {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}},
    {"British",
     "British English",
     23,
     DateOrder::Dmy,
     1,
     {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
      "November", "December"},
     {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}},
};

} // namespace

const Language& DefaultLanguage() {
    return kLanguages[0];
}

const Language* FindLanguage(std::string_view nameOrAlias) {
    std::string n = FoldName(nameOrAlias);
    for (const Language& l : kLanguages)
        if (n == FoldName(l.name) || n == FoldName(l.alias)) return &l;
    return nullptr;
}

int64_t TypeCode(const SqlType& t) {
    return (int64_t)t.id | ((int64_t)(t.scale & 0xFF) << 8) | ((int64_t)(t.precision & 0xFF) << 16) |
           ((int64_t)(t.length + 1) << 24);
}

SqlType TypeFromCode(int64_t c) {
    SqlType t;
    t.id = (TypeId)(c & 0xFF);
    t.scale = (int)((c >> 8) & 0xFF);
    t.precision = (int)((c >> 16) & 0xFF);
    t.length = (int)(c >> 24) - 1;
    return t;
}

std::string QuoteIdent(std::string_view name) {
    std::string r = "\"";
    for (char c : name) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + "\"";
}

std::string QuoteString(std::string_view s) {
    std::string r = "'";
    for (char c : s) {
        if (c == '\'') r += '\'';
        r += c;
    }
    return r + "'";
}

const char* CollationSqlName(Collation c) {
    switch (c) {
    case Collation::CI:
        return "TSQL_CI";
    case Collation::CS:
        return "TSQL_CS";
    case Collation::BIN:
        return "TSQL_BIN";
    }
    return "TSQL_CI";
}

namespace {

enum class Store { Int, Real, Text, Blob, Null };

Store StoreOf(const SqlType& t) {
    if (t.IsInteger() || t.IsExact() || t.IsDateTime()) return Store::Int;
    if (t.id == TypeId::Float || t.id == TypeId::Real) return Store::Real;
    if (t.IsBinary()) return Store::Blob;
    if (t.id == TypeId::Null) return Store::Null;
    return Store::Text;
}

// A value in its storage form for type t.
Value Decode(int stype, int64_t i, double d, const char* txt, int n, const SqlType& t) {
    if (stype == SQLITE_NULL) return Value();
    switch (t.id) {
    case TypeId::Null:
    case TypeId::SqlVariant:
        if (stype == SQLITE_INTEGER) return Value::Int(i);
        if (stype == SQLITE_FLOAT) return Value::Float(d);
        if (stype == SQLITE_BLOB) return Value::Binary(std::string(txt, n));
        return Value::Text(std::string(txt, n));
    case TypeId::Bit:
        if (stype == SQLITE_FLOAT) return Value::Bit(d != 0);
        if (stype == SQLITE_TEXT)
            return Convert(Value::Text(std::string(txt, n)), SqlType::Of(TypeId::VarChar), t);
        return Value::Bit(i != 0);
    case TypeId::TinyInt:
    case TypeId::SmallInt:
    case TypeId::Int:
    case TypeId::BigInt:
        if (stype == SQLITE_FLOAT) return Convert(Value::Float(d), SqlType::Of(TypeId::Float), t);
        if (stype == SQLITE_TEXT)
            return Convert(Value::Text(std::string(txt, n)), SqlType::Of(TypeId::VarChar), t);
        // 64-bit arithmetic inside SQLite: a result beyond the declared type is SQL Server's overflow
        if ((t.id == TypeId::Int && (i > INT32_MAX || i < INT32_MIN)) ||
            (t.id == TypeId::SmallInt && (i > 32767 || i < -32768)) ||
            (t.id == TypeId::TinyInt && (i > 255 || i < 0)))
            Raise(8115,
                  std::string("Arithmetic overflow error converting expression to data type ") +
                      t.BaseName() + ".",
                  true);
        return Value::Int(i);
    case TypeId::Decimal:
    case TypeId::Numeric:
    case TypeId::Money:
    case TypeId::SmallMoney:
        if (stype == SQLITE_FLOAT) {
            // an integer overflow inside SQLite arithmetic turned the value into a real
            if (std::fabs(d) >= 9.2e18)
                Raise(8115,
                      "Arithmetic overflow error converting expression to data type " +
                          std::string(t.BaseName()) + ".",
                      true);
            return Value::Decimal(std::llround(d), t.scale);
        }
        if (stype == SQLITE_TEXT)
            return Convert(Value::Text(std::string(txt, n)), SqlType::Of(TypeId::VarChar), t);
        return Value::Decimal(i, t.scale);
    case TypeId::Float:
    case TypeId::Real:
        if (stype == SQLITE_INTEGER) return Value::Float((double)i);
        if (stype == SQLITE_TEXT)
            return Convert(Value::Text(std::string(txt, n)), SqlType::Of(TypeId::VarChar), t);
        return Value::Float(d);
    case TypeId::DateTime:
    case TypeId::SmallDateTime:
    case TypeId::DateTime2:
        if (stype == SQLITE_TEXT)
            return Convert(Value::Text(std::string(txt, n)), SqlType::Of(TypeId::VarChar), t);
        return Value::DateTime(stype == SQLITE_FLOAT ? (int64_t)d : i);
    case TypeId::Date:
        if (stype == SQLITE_TEXT)
            return Convert(Value::Text(std::string(txt, n)), SqlType::Of(TypeId::VarChar), t);
        return Value::Date(i);
    case TypeId::Time:
        if (stype == SQLITE_TEXT)
            return Convert(Value::Text(std::string(txt, n)), SqlType::Of(TypeId::VarChar), t);
        return Value::Time(i);
    case TypeId::UniqueIdentifier: {
        if (stype == SQLITE_BLOB)
            return Convert(Value::Binary(std::string(txt, n)), SqlType::Of(TypeId::VarBinary), t);
        std::string c;
        c.reserve(38); // room for the braces of a client's form, added in place (ado's cells)
        if (ParseGuid(std::string_view(txt, static_cast<size_t>(n)), c)) return Value::Guid(std::move(c));
        return Value::Guid(std::string(txt, n));
    }
    case TypeId::Binary:
    case TypeId::VarBinary:
    case TypeId::Image:
        if (stype == SQLITE_INTEGER) return Convert(Value::Int(i), SqlType::Of(TypeId::BigInt), t);
        return Value::Binary(std::string(txt, n));
    default: // a text type (ReadColumnInto reads a text of one in place, as here)
        if (stype == SQLITE_INTEGER) return Value::Text(std::to_string(i));
        if (stype == SQLITE_FLOAT) return Value::Text(FormatFloat(d));
        return Value::Text(std::string(txt, n));
    }
}

// A value converted to the value kind that matches type t's storage (decimals at t's scale).
const Value& Normalize(const Value& v, const SqlType& t, Value& scratch) {
    if (v.IsNull() || t.id == TypeId::Null || t.id == TypeId::SqlVariant) return v;
    switch (StoreOf(t)) {
    case Store::Int:
        if (t.IsExact()) {
            if (v.Kind() == ValueKind::Decimal && v.Scale() == t.scale) return v;
            SqlType loose = t;
            loose.precision = 38;
            return scratch = Convert(v, NaturalType(v),
                                     t.id == TypeId::Money || t.id == TypeId::SmallMoney ? t : loose);
        }
        if (t.IsDateTime()) {
            if (v.Kind() == ValueKind::DateTime || v.Kind() == ValueKind::Date || v.Kind() == ValueKind::Time)
                return v;
            return scratch = Convert(v, NaturalType(v), t);
        }
        if (v.Kind() == ValueKind::Int || v.Kind() == ValueKind::Bit) return v;
        return scratch = Convert(v, NaturalType(v), t);
    case Store::Real:
        if (v.Kind() == ValueKind::Float) return v;
        return scratch = Convert(v, NaturalType(v), t);
    case Store::Blob:
        if (v.Kind() == ValueKind::Binary) return v;
        return scratch = Convert(v, NaturalType(v), t);
    case Store::Text:
        if (t.id == TypeId::UniqueIdentifier) {
            if (v.Kind() == ValueKind::Guid) return v;
            return scratch = Convert(v, NaturalType(v), t);
        }
        if (v.Kind() == ValueKind::Text) return v;
        return scratch = Convert(v, NaturalType(v), SqlType::String(TypeId::NVarChar, -1));
    case Store::Null:
        return v;
    }
    return v;
}

// How SQLite keeps a value of this kind: integers (also decimals scaled and dates as ticks), reals, text
// (also guids), blobs.
Store StoreOf(const Value& v) {
    switch (v.Kind()) {
    case ValueKind::Null:
        return Store::Null;
    case ValueKind::Bit:
    case ValueKind::Int:
    case ValueKind::Decimal:
    case ValueKind::DateTime:
    case ValueKind::Date:
    case ValueKind::Time:
        return Store::Int;
    case ValueKind::Float:
        return Store::Real;
    case ValueKind::Text:
    case ValueKind::Guid:
        return Store::Text;
    case ValueKind::Binary:
        return Store::Blob;
    }
    return Store::Null;
}

} // namespace

void BindValue(sqlite3_stmt* st, int index, const Value& v0, const SqlType& t) {
    Value scratch;
    const Value& v = Normalize(v0, t, scratch);
    switch (StoreOf(v)) {
    case Store::Null:
        sqlite3_bind_null(st, index);
        break;
    case Store::Int:
        sqlite3_bind_int64(st, index, v.AsInt());
        break;
    case Store::Real:
        sqlite3_bind_double(st, index, v.AsFloat());
        break;
    case Store::Text:
        sqlite3_bind_text(st, index, v.Str().data(), (int)v.Str().size(), SQLITE_TRANSIENT);
        break;
    case Store::Blob:
        sqlite3_bind_blob(st, index, v.Str().data(), (int)v.Str().size(), SQLITE_TRANSIENT);
        break;
    }
}

Value ReadColumn(sqlite3_stmt* st, int col, const SqlType& t) {
    // read through the column's value: each sqlite3_column_* call enters the handle's mutex and checks
    // for a failed allocation on its own, and a text takes four of them
    return ReadSqliteValue(sqlite3_column_value(st, col), t);
}

void ReadColumnInto(sqlite3_stmt* st, int col, const SqlType& t, Value& into) {
    sqlite3_value* v = sqlite3_column_value(st, col);
    // the text of a text column, as Decode reads it, into the room of the value's last text
    if (t.IsText() && sqlite3_value_type(v) == SQLITE_TEXT) {
        const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        into.AssignText(std::string_view(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(v))));
        return;
    }
    into = ReadSqliteValue(v, t);
}

Value ReadSqliteValue(sqlite3_value* v, const SqlType& t) {
    int type = sqlite3_value_type(v);
    switch (type) {
    case SQLITE_NULL:
        return Value();
    case SQLITE_INTEGER:
        return Decode(type, sqlite3_value_int64(v), 0, nullptr, 0, t);
    case SQLITE_FLOAT:
        return Decode(type, 0, sqlite3_value_double(v), nullptr, 0, t);
    case SQLITE_BLOB: {
        const char* p = (const char*)sqlite3_value_blob(v);
        return Decode(type, 0, 0, p ? p : "", sqlite3_value_bytes(v), t);
    }
    default: {
        const char* p = (const char*)sqlite3_value_text(v);
        return Decode(type, 0, 0, p ? p : "", sqlite3_value_bytes(v), t);
    }
    }
}

void ResultValue(sqlite3_context* ctx, const Value& v0, const SqlType& t) {
    Value scratch;
    const Value& v = Normalize(v0, t, scratch);
    switch (StoreOf(v)) {
    case Store::Null:
        sqlite3_result_null(ctx);
        break;
    case Store::Int:
        sqlite3_result_int64(ctx, v.AsInt());
        break;
    case Store::Real:
        sqlite3_result_double(ctx, v.AsFloat());
        break;
    case Store::Text:
        sqlite3_result_text(ctx, v.Str().data(), (int)v.Str().size(), SQLITE_TRANSIENT);
        break;
    case Store::Blob:
        sqlite3_result_blob(ctx, v.Str().data(), (int)v.Str().size(), SQLITE_TRANSIENT);
        break;
    }
}

std::string LiteralSql(const Value& v0, const SqlType& t) {
    Value scratch;
    const Value& v = Normalize(v0, t, scratch);
    switch (StoreOf(v)) {
    case Store::Null:
        return "NULL";
    case Store::Int:
        return std::to_string(v.AsInt());
    case Store::Real: {
        std::string s = FormatFloat(v.AsFloat());
        if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
        if (s == "inf" || s == "-inf" || s == "nan") return "NULL";
        return s;
    }
    case Store::Text:
        return QuoteString(v.Str());
    case Store::Blob: {
        static const char* hx = "0123456789ABCDEF";
        std::string r = "X'";
        for (unsigned char c : v.Str()) {
            r += hx[c >> 4];
            r += hx[c & 15];
        }
        return r + "'";
    }
    }
    return "NULL";
}

// ---- registered functions -------------------------------------------------------------------------------

namespace {

thread_local std::unique_ptr<SqlError> g_pendingError;

void Fail(sqlite3_context* ctx, const SqlError& e) {
    g_pendingError = std::make_unique<SqlError>(e);
    sqlite3_result_error(ctx, e.what(), -1);
}

#define GUARD_BEGIN try {
#define GUARD_END                                                                                            \
    }                                                                                                        \
    catch (const SqlError& e) {                                                                              \
        Fail(ctx, e);                                                                                        \
    }                                                                                                        \
    catch (const std::exception& e) {                                                                        \
        Fail(ctx, SqlError(50000, 16, 1, e.what()));                                                         \
    }

// A function of SQL whose result is NULL when one of the given arguments is NULL: sets that result.
bool NullResult(sqlite3_context* ctx, sqlite3_value** argv, std::initializer_list<int> args) {
    for (int i : args)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return true;
        }
    return false;
}

std::string ArgText(sqlite3_value* v) {
    const char* p = (const char*)sqlite3_value_text(v);
    return p ? std::string(p, sqlite3_value_bytes(v)) : std::string();
}

SqlType ArgType(sqlite3_value* v) {
    return TypeFromCode(sqlite3_value_int64(v));
}

// tsql_cvt(x, fromCode, toCode, style, try)
void FnConvert(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    GUARD_BEGIN
    SqlType from = ArgType(argv[1]), to = ArgType(argv[2]);
    int style = argc > 3 ? sqlite3_value_int(argv[3]) : -1;
    bool isTry = argc > 4 && sqlite3_value_int(argv[4]) != 0;
    Value v = ReadSqliteValue(argv[0], from);
    if (isTry) {
        try {
            ResultValue(ctx, Convert(v, from, to, style), to);
        } catch (const SqlError&) {
            sqlite3_result_null(ctx);
        }
        return;
    }
    ResultValue(ctx, Convert(v, from, to, style), to);
    GUARD_END
}

// tsql_fit(x, toCode, column, table): a value stored into a column: truncation is an error
void FnFit(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    SqlType to = ArgType(argv[1]);
    if (NullResult(ctx, argv, {0})) return;
    if (to.IsBinary()) {
        int n = sqlite3_value_bytes(argv[0]);
        if (to.length > 0 && n > to.length) Raise(8152, "String or binary data would be truncated.");
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    std::string s = ArgText(argv[0]);
    size_t n = Utf8Length(s);
    if (to.length > 0 && (int)n > to.length) {
        // trailing blanks may be cut silently
        std::string t = s;
        while (!t.empty() && t.back() == ' ' && (int)Utf8Length(t) > to.length)
            t.pop_back();
        if ((int)Utf8Length(t) > to.length) Raise(8152, "String or binary data would be truncated.");
        s = t;
        n = Utf8Length(s);
    }
    if ((to.id == TypeId::Char || to.id == TypeId::NChar) && to.length > 0 && (int)n < to.length)
        s.append(to.length - n, ' ');
    sqlite3_result_text(ctx, s.data(), (int)s.size(), SQLITE_TRANSIENT);
    GUARD_END
}

void FnError(sqlite3_context* ctx, int, sqlite3_value** argv) {
    SqlError e(sqlite3_value_int(argv[0]), 16, 1, ArgText(argv[1]));
    e.SetBatchAborting(sqlite3_value_int(argv[0]) == 245 || sqlite3_value_int(argv[0]) == 8114);
    Fail(ctx, e);
}

[[noreturn]] void DivideByZero() {
    Raise(8134, "Divide by zero error encountered.");
}

// integer division/modulo with SQL Server's errors
void FnIDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    if (NullResult(ctx, argv, {0, 1})) return;
    int64_t a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
    if (b == 0) DivideByZero();
    if (a == INT64_MIN && b == -1)
        Raise(8115, "Arithmetic overflow error converting expression to data type bigint.");
    sqlite3_result_int64(ctx, a / b);
    GUARD_END
}

void FnIMod(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    if (NullResult(ctx, argv, {0, 1})) return;
    int64_t a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
    if (b == 0) DivideByZero();
    if (b == -1) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    sqlite3_result_int64(ctx, a % b);
    GUARD_END
}

void FnFDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    if (NullResult(ctx, argv, {0, 1})) return;
    double b = sqlite3_value_double(argv[1]);
    if (b == 0) DivideByZero();
    sqlite3_result_double(ctx, sqlite3_value_double(argv[0]) / b);
    GUARD_END
}

int64_t RescaleRound(__int128 v, int from, int to) {
    if (to >= from) {
        __int128 r = v * (__int128)P10(to - from);
        if (r > INT64_MAX || r < INT64_MIN)
            Raise(8115, "Arithmetic overflow error converting expression to data type numeric.");
        return (int64_t)r;
    }
    __int128 p = P10(from - to);
    __int128 q = v / p, rem = v % p;
    if (rem * 2 >= p) ++q;
    if (rem * 2 <= -p) --q;
    if (q > INT64_MAX || q < INT64_MIN)
        Raise(8115, "Arithmetic overflow error converting expression to data type numeric.");
    return (int64_t)q;
}

// tsql_dmul(a, sa, b, sb, sr): exact product of two scaled integers at scale sr
void FnDMul(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    if (NullResult(ctx, argv, {0, 2})) return;
    __int128 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[2]);
    int sa = sqlite3_value_int(argv[1]), sb = sqlite3_value_int(argv[3]), sr = sqlite3_value_int(argv[4]);
    __int128 p = a * b;
    sqlite3_result_int64(ctx, RescaleRound(p, sa + sb, sr));
    GUARD_END
}

// tsql_ddiv(a, sa, b, sb, sr): a / b at scale sr, truncated as SQL Server does for decimals
void FnDDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    if (NullResult(ctx, argv, {0, 2})) return;
    __int128 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[2]);
    int sa = sqlite3_value_int(argv[1]), sb = sqlite3_value_int(argv[3]), sr = sqlite3_value_int(argv[4]);
    if (b == 0) DivideByZero();
    // a/10^sa / (b/10^sb) * 10^sr = a * 10^(sb + sr - sa) / b
    int e = sb + sr - sa;
    __int128 num = a, den = b;
    if (e >= 0) num *= (__int128)P10(std::min(e, 18));
    if (e > 18) num *= (__int128)P10(e - 18);
    if (e < 0) den *= (__int128)P10(-e);
    __int128 q = num / den, rem = num % den;
    // round half away from zero
    if (rem != 0) {
        __int128 r2 = rem * 2;
        if (r2 < 0) r2 = -r2;
        __int128 d2 = den < 0 ? -den : den;
        if (r2 >= d2) q += ((num < 0) != (den < 0)) ? -1 : 1;
    }
    if (q > INT64_MAX || q < INT64_MIN)
        Raise(8115, "Arithmetic overflow error converting expression to data type numeric.");
    sqlite3_result_int64(ctx, (int64_t)q);
    GUARD_END
}

// tsql_rescale(a, from, to): rounding rescale
void FnRescale(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    if (NullResult(ctx, argv, {0})) return;
    sqlite3_result_int64(ctx, RescaleRound(sqlite3_value_int64(argv[0]), sqlite3_value_int(argv[1]),
                                           sqlite3_value_int(argv[2])));
    GUARD_END
}

void FnLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (NullResult(ctx, argv, {0, 1})) return;
    uint32_t esc = 0;
    if (argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL) {
        std::string e = ArgText(argv[2]);
        size_t i = 0;
        if (!e.empty()) esc = Utf8Next(e, i);
    }
    Collation c = argc > 3 ? (Collation)sqlite3_value_int(argv[3]) : Collation::CI;
    bool unicode = argc > 4 && sqlite3_value_int(argv[4]) != 0;
    sqlite3_result_int(ctx, LikeMatch(ArgText(argv[0]), ArgText(argv[1]), esc, c, unicode) ? 1 : 0);
}

int CollCi(void*, int n1, const void* a, int n2, const void* b) {
    return CollateCompare(std::string_view((const char*)a, n1), std::string_view((const char*)b, n2),
                          Collation::CI);
}
int CollCs(void*, int n1, const void* a, int n2, const void* b) {
    return CollateCompare(std::string_view((const char*)a, n1), std::string_view((const char*)b, n2),
                          Collation::CS);
}
int CollBin(void*, int n1, const void* a, int n2, const void* b) {
    return CollateCompare(std::string_view((const char*)a, n1), std::string_view((const char*)b, n2),
                          Collation::BIN);
}

// ---- date functions ----
struct DatePart {
    enum P {
        Year,
        Quarter,
        Month,
        DayOfYear,
        Day,
        Week,
        Weekday,
        Hour,
        Minute,
        Second,
        Millisecond,
        Microsecond,
        Nanosecond,
        ISOWeek,
        None
    };
};

DatePart::P ParsePart(const std::string& s0) {
    std::string s = AsciiLower(s0);
    if (s == "year" || s == "yy" || s == "yyyy") return DatePart::Year;
    if (s == "quarter" || s == "qq" || s == "q") return DatePart::Quarter;
    if (s == "month" || s == "mm" || s == "m") return DatePart::Month;
    if (s == "dayofyear" || s == "dy" || s == "y") return DatePart::DayOfYear;
    if (s == "day" || s == "dd" || s == "d") return DatePart::Day;
    if (s == "week" || s == "wk" || s == "ww") return DatePart::Week;
    if (s == "weekday" || s == "dw" || s == "w") return DatePart::Weekday;
    if (s == "hour" || s == "hh") return DatePart::Hour;
    if (s == "minute" || s == "mi" || s == "n") return DatePart::Minute;
    if (s == "second" || s == "ss" || s == "s") return DatePart::Second;
    if (s == "millisecond" || s == "ms") return DatePart::Millisecond;
    if (s == "microsecond" || s == "mcs") return DatePart::Microsecond;
    if (s == "nanosecond" || s == "ns") return DatePart::Nanosecond;
    if (s == "iso_week" || s == "isowk" || s == "isoww") return DatePart::ISOWeek;
    Raise(155, "'" + s0 + "' is not a recognized datepart option.", true);
}

int64_t AddMonths(int64_t ticks, int64_t months) {
    int64_t days = ticks / kTicksPerDay, tod = ticks % kTicksPerDay;
    int y, m, d;
    CivilFromDays(days, y, m, d);
    int64_t total = (int64_t)y * 12 + (m - 1) + months;
    int ny = (int)(total / 12), nm = (int)(total % 12) + 1;
    static const int md[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int lim = md[nm - 1];
    if (nm == 2 && ((ny % 4 == 0 && ny % 100 != 0) || ny % 400 == 0)) lim = 29;
    if (d > lim) d = lim;
    if (ny < 1 || ny > 9999) Raise(517, "Adding a value to a 'datetime' column caused an overflow.");
    return DaysFromCivil(ny, nm, d) * kTicksPerDay + tod;
}

int64_t DateAdd(DatePart::P p, int64_t n, int64_t ticks) {
    switch (p) {
    case DatePart::Year:
        return AddMonths(ticks, n * 12);
    case DatePart::Quarter:
        return AddMonths(ticks, n * 3);
    case DatePart::Month:
        return AddMonths(ticks, n);
    case DatePart::DayOfYear:
    case DatePart::Day:
    case DatePart::Weekday:
        return ticks + n * kTicksPerDay;
    case DatePart::Week:
        return ticks + n * 7 * kTicksPerDay;
    case DatePart::Hour:
        return ticks + n * 3600 * kTicksPerSecond;
    case DatePart::Minute:
        return ticks + n * 60 * kTicksPerSecond;
    case DatePart::Second:
        return ticks + n * kTicksPerSecond;
    case DatePart::Millisecond:
        return ticks + n * 10000;
    case DatePart::Microsecond:
        return ticks + n * 10;
    case DatePart::Nanosecond:
        return ticks + n / 100;
    default:
        Raise(9810, "The datepart is not supported by date function dateadd.");
    }
}

int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

int64_t DateDiff(DatePart::P p, int64_t a, int64_t b, int dateFirst) {
    int y1, m1, d1, y2, m2, d2;
    CivilFromDays(FloorDiv(a, kTicksPerDay), y1, m1, d1);
    CivilFromDays(FloorDiv(b, kTicksPerDay), y2, m2, d2);
    switch (p) {
    case DatePart::Year:
        return y2 - y1;
    case DatePart::Quarter:
        return (y2 * 4 + (m2 - 1) / 3) - (y1 * 4 + (m1 - 1) / 3);
    case DatePart::Month:
        return (y2 * 12 + m2) - (y1 * 12 + m1);
    case DatePart::DayOfYear:
    case DatePart::Day:
    case DatePart::Weekday:
        return FloorDiv(b, kTicksPerDay) - FloorDiv(a, kTicksPerDay);
    case DatePart::Week: {
        // weeks start on Sunday for DATEDIFF regardless of DATEFIRST
        (void)dateFirst;
        int64_t da = FloorDiv(a, kTicksPerDay), db = FloorDiv(b, kTicksPerDay);
        // 0001-01-01 is a Monday; shift so that Sunday starts a week
        return FloorDiv(db + 1, 7) - FloorDiv(da + 1, 7);
    }
    case DatePart::Hour:
        return FloorDiv(b, 3600 * kTicksPerSecond) - FloorDiv(a, 3600 * kTicksPerSecond);
    case DatePart::Minute:
        return FloorDiv(b, 60 * kTicksPerSecond) - FloorDiv(a, 60 * kTicksPerSecond);
    case DatePart::Second:
        return FloorDiv(b, kTicksPerSecond) - FloorDiv(a, kTicksPerSecond);
    case DatePart::Millisecond:
        return FloorDiv(b, 10000) - FloorDiv(a, 10000);
    case DatePart::Microsecond:
        return FloorDiv(b, 10) - FloorDiv(a, 10);
    case DatePart::Nanosecond:
        return (b - a) * 100;
    default:
        Raise(9810, "The datepart is not supported by date function datediff.");
    }
}

int WeekdayOf(int64_t ticks, int dateFirst) {
    int64_t days = FloorDiv(ticks, kTicksPerDay);
    int iso = (int)((days % 7 + 7) % 7) + 1; // 0001-01-01 Monday -> 1
    return (iso - dateFirst + 7) % 7 + 1;
}

int64_t DatePartOf(DatePart::P p, int64_t ticks, int dateFirst) {
    int y, m, d;
    int64_t days = FloorDiv(ticks, kTicksPerDay), tod = ticks - days * kTicksPerDay;
    CivilFromDays(days, y, m, d);
    switch (p) {
    case DatePart::Year:
        return y;
    case DatePart::Quarter:
        return (m - 1) / 3 + 1;
    case DatePart::Month:
        return m;
    case DatePart::DayOfYear:
        return days - DaysFromCivil(y, 1, 1) + 1;
    case DatePart::Day:
        return d;
    case DatePart::Week: {
        int64_t jan1 = DaysFromCivil(y, 1, 1);
        int wdJan1 = WeekdayOf(jan1 * kTicksPerDay, dateFirst);
        return (days - jan1 + wdJan1 - 1) / 7 + 1;
    }
    case DatePart::Weekday:
        return WeekdayOf(ticks, dateFirst);
    case DatePart::Hour:
        return tod / (3600 * kTicksPerSecond);
    case DatePart::Minute:
        return tod / (60 * kTicksPerSecond) % 60;
    case DatePart::Second:
        return tod / kTicksPerSecond % 60;
    case DatePart::Millisecond:
        return tod % kTicksPerSecond / 10000;
    case DatePart::Microsecond:
        return tod % kTicksPerSecond / 10;
    case DatePart::Nanosecond:
        return tod % kTicksPerSecond * 100;
    case DatePart::ISOWeek: {
        int wd = (int)((days % 7 + 7) % 7); // Monday 0
        int64_t thursday = days - wd + 3;
        int ty, tm, td;
        CivilFromDays(thursday, ty, tm, td);
        return (thursday - DaysFromCivil(ty, 1, 1)) / 7 + 1;
    }
    default:
        return 0;
    }
}

// DATEPART of a value of type t (tsql_datepart and tsql_datename pass it as their third argument): a datetime
// keeps 1/300 s, and its milliseconds are the nearest whole one, as SQL Server shows them (.997 is 299/300 s,
// 996.67 ms, and its part is 997)
int64_t DatePartOf(DatePart::P p, int64_t ticks, const SqlType& t, int dateFirst) {
    if (p == DatePart::Millisecond && t.id == TypeId::DateTime) {
        int64_t tod = ticks - FloorDiv(ticks, kTicksPerDay) * kTicksPerDay;
        return (tod % kTicksPerSecond + 5000) / 10000;
    }
    return DatePartOf(p, ticks, dateFirst);
}

Engine* EngineOf(sqlite3_context* ctx) {
    return (Engine*)sqlite3_user_data(ctx);
}

// tsql_dateadd(part, n, ticks, typeCode)
void FnDateAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    if (NullResult(ctx, argv, {1, 2})) return;
    SqlType t = ArgType(argv[3]);
    int64_t r = DateAdd(ParsePart(ArgText(argv[0])), (int64_t)sqlite3_value_double(argv[1]),
                        sqlite3_value_int64(argv[2]));
    if (t.id == TypeId::DateTime) r = RoundToDateTime(r);
    if (t.id == TypeId::SmallDateTime) r = RoundToSmallDateTime(r);
    if (t.id == TypeId::Time) r = ((r % kTicksPerDay) + kTicksPerDay) % kTicksPerDay;
    sqlite3_result_int64(ctx, r);
    GUARD_END
}

void FnDateDiff(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    GUARD_BEGIN
    if (NullResult(ctx, argv, {1, 2})) return;
    int64_t r = DateDiff(ParsePart(ArgText(argv[0])), sqlite3_value_int64(argv[1]),
                         sqlite3_value_int64(argv[2]), EngineOf(ctx)->dateFirst);
    // DATEDIFF is an int (DATEDIFF_BIG passes no fourth argument)
    if (argc > 3 && (r > INT32_MAX || r < INT32_MIN))
        Raise(535, "The datediff function resulted in an overflow. The number of dateparts separating two "
                   "date/time instances is too large. Try to use datediff with a less precise datepart.");
    sqlite3_result_int64(ctx, r);
    GUARD_END
}

// DATEFROMPARTS(year, month, day): 289 for a day that does not exist
void FnDateFromParts(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    for (int i = 0; i < 3; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    int64_t y = sqlite3_value_int64(argv[0]), m = sqlite3_value_int64(argv[1]), d = sqlite3_value_int64(argv[2]);
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] || (m == 2 && d == 29 && !leap))
        Raise(289, "Cannot construct data type date, some of the arguments have values which are not valid.");
    sqlite3_result_int64(ctx, DaysFromCivil((int)y, (int)m, (int)d) * kTicksPerDay);
    GUARD_END
}

void FnDatePart(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    GUARD_BEGIN
    if (NullResult(ctx, argv, {1})) return;
    SqlType t = argc > 2 ? ArgType(argv[2]) : SqlType::Of(TypeId::DateTime2);
    sqlite3_result_int64(ctx, DatePartOf(ParsePart(ArgText(argv[0])), sqlite3_value_int64(argv[1]), t,
                                         EngineOf(ctx)->dateFirst));
    GUARD_END
}

void FnDateName(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    GUARD_BEGIN
    if (NullResult(ctx, argv, {1})) return;
    SqlType type = argc > 2 ? ArgType(argv[2]) : SqlType::Of(TypeId::DateTime2);
    DatePart::P p = ParsePart(ArgText(argv[0]));
    int64_t t = sqlite3_value_int64(argv[1]);
    std::string r;
    const Language& lang = *EngineOf(ctx)->language;
    if (p == DatePart::Month)
        r = lang.months[DatePartOf(p, t, 7) - 1];
    else if (p == DatePart::Weekday)
        r = lang.days[DatePartOf(p, t, 1) - 1];
    else
        r = std::to_string(DatePartOf(p, t, type, EngineOf(ctx)->dateFirst));
    sqlite3_result_text(ctx, r.data(), (int)r.size(), SQLITE_TRANSIENT);
    GUARD_END
}

void FnNow(sqlite3_context* ctx, int, sqlite3_value**) {
    Engine* e = EngineOf(ctx);
    sqlite3_result_int64(ctx, e->StatementNow());
}

void FnUtcNow(sqlite3_context* ctx, int, sqlite3_value**) {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    int64_t t = std::chrono::duration_cast<std::chrono::microseconds>(now).count() * 10 +
                DaysFromCivil(1970, 1, 1) * kTicksPerDay;
    sqlite3_result_int64(ctx, t);
}

void FnNewId(sqlite3_context* ctx, int, sqlite3_value**) {
    std::string g = NewGuid();
    sqlite3_result_text(ctx, g.data(), (int)g.size(), SQLITE_TRANSIENT);
}

void FnEoMonth(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    GUARD_BEGIN
    if (NullResult(ctx, argv, {0})) return;
    int64_t t = sqlite3_value_int64(argv[0]);
    if (argc > 1) t = AddMonths(t, sqlite3_value_int64(argv[1]));
    int y, m, d;
    CivilFromDays(FloorDiv(t, kTicksPerDay), y, m, d);
    int64_t first = DaysFromCivil(m == 12 ? y + 1 : y, m == 12 ? 1 : m + 1, 1);
    sqlite3_result_int64(ctx, (first - 1) * kTicksPerDay);
    GUARD_END
}

// ---- string functions ----
bool AnyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    return false;
}

void ResultText(sqlite3_context* ctx, const std::string& s) {
    sqlite3_result_text(ctx, s.data(), (int)s.size(), SQLITE_TRANSIENT);
}

void FnLen(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string s = ArgText(argv[0]);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    sqlite3_result_int64(ctx, (int64_t)Utf8Length(s));
}

void FnLeft(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
    int64_t n = sqlite3_value_int64(argv[1]);
    if (n < 0) Raise(537, "Invalid length parameter passed to the LEFT or SUBSTRING function.");
    ResultText(ctx, Utf8Substr(ArgText(argv[0]), 0, n));
    GUARD_END
}

void FnRight(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
    int64_t n = sqlite3_value_int64(argv[1]);
    if (n < 0) Raise(536, "Invalid length parameter passed to the right function.");
    std::string s = ArgText(argv[0]);
    int64_t len = (int64_t)Utf8Length(s);
    ResultText(ctx, Utf8Substr(s, std::max<int64_t>(0, len - n), n));
    GUARD_END
}

void FnSubstring(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    if (AnyNull(3, argv)) return sqlite3_result_null(ctx);
    int64_t start = sqlite3_value_int64(argv[1]), n = sqlite3_value_int64(argv[2]);
    if (n < 0) Raise(537, "Invalid length parameter passed to the LEFT or SUBSTRING function.");
    // characters from start (1-based); a start before 1 eats into the length
    int64_t from = start - 1, count = n;
    if (from < 0) {
        count += from;
        from = 0;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
        std::string b((const char*)sqlite3_value_blob(argv[0]), sqlite3_value_bytes(argv[0]));
        if (from >= (int64_t)b.size() || count <= 0) return sqlite3_result_blob(ctx, "", 0, SQLITE_TRANSIENT);
        b = b.substr(from, count);
        return sqlite3_result_blob(ctx, b.data(), (int)b.size(), SQLITE_TRANSIENT);
    }
    ResultText(ctx, Utf8Substr(ArgText(argv[0]), from, count));
    GUARD_END
}

// finds needle in hay from a 0-based character position; returns 1-based or 0
int64_t FindCi(const std::string& hay, const std::string& needle, int64_t startChar, Collation c) {
    if (needle.empty()) return 0;
    std::vector<uint32_t> h, n;
    size_t i = 0;
    while (i < hay.size())
        h.push_back(Utf8Next(hay, i));
    i = 0;
    while (i < needle.size())
        n.push_back(Utf8Next(needle, i));
    auto eq = [&](uint32_t a, uint32_t b) {
        return c == Collation::CI ? FoldLower(a) == FoldLower(b) : a == b;
    };
    for (size_t k = (size_t)std::max<int64_t>(0, startChar); k + n.size() <= h.size(); ++k) {
        bool ok = true;
        for (size_t j = 0; j < n.size() && ok; ++j)
            ok = eq(h[k + j], n[j]);
        if (ok) return (int64_t)k + 1;
    }
    return 0;
}

void FnCharIndex(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
    int64_t start =
        argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL ? sqlite3_value_int64(argv[2]) - 1 : 0;
    Collation c = argc > 3 ? (Collation)sqlite3_value_int(argv[3]) : Collation::CI;
    sqlite3_result_int64(ctx, FindCi(ArgText(argv[1]), ArgText(argv[0]), start, c));
}

void FnPatIndex(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
    std::string pat = ArgText(argv[0]), s = ArgText(argv[1]);
    // the position of the first match of a pattern "%x%": try each start
    std::string inner = pat;
    bool lead = !inner.empty() && inner.front() == '%';
    if (lead) inner.erase(0, 1);
    std::vector<size_t> starts;
    size_t i = 0;
    while (i < s.size()) {
        starts.push_back(i);
        Utf8Next(s, i);
    }
    if (!lead) {
        sqlite3_result_int64(ctx, LikeMatch(s, pat, 0, Collation::CI) ? 1 : 0);
        return;
    }
    for (size_t k = 0; k < starts.size(); ++k) {
        if (LikeMatch(s.substr(starts[k]), inner, 0, Collation::CI)) {
            sqlite3_result_int64(ctx, (int64_t)k + 1);
            return;
        }
    }
    sqlite3_result_int64(ctx, 0);
}

// s with every `from` replaced by `to`, compared under the collation c
std::string ReplaceText(const std::string& s, const std::string& from, const std::string& to, Collation c) {
    if (from.empty()) return s;
    std::string out;
    std::vector<size_t> pos; // byte offsets of characters
    size_t i = 0;
    while (i < s.size()) {
        pos.push_back(i);
        Utf8Next(s, i);
    }
    pos.push_back(s.size());
    size_t nchars = Utf8Length(from);
    const std::string lowerFrom = c == Collation::CI ? Lower(from) : std::string();
    size_t k = 0;
    while (k < pos.size() - 1) {
        if (k + nchars < pos.size()) {
            std::string_view cand(s.data() + pos[k], pos[k + nchars] - pos[k]);
            bool eq = c == Collation::CI ? Lower(cand) == lowerFrom : cand == from;
            if (eq) {
                out += to;
                k += nchars;
                continue;
            }
        }
        out.append(s, pos[k], pos[k + 1] - pos[k]);
        ++k;
    }
    return out;
}

void FnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(3, argv)) return sqlite3_result_null(ctx);
    Collation c = argc > 3 ? (Collation)sqlite3_value_int(argv[3]) : Collation::CI;
    ResultText(ctx, ReplaceText(ArgText(argv[0]), ArgText(argv[1]), ArgText(argv[2]), c));
}

// tsql_replace_chain(text, collation1, from1, to1, collation2, from2, to2, ...): REPLACE over REPLACE
void FnReplaceChain(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 1 || (argc - 1) % 3 != 0) return sqlite3_result_error(ctx, "tsql_replace_chain: arguments", -1);
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    std::string text = ArgText(argv[0]);
    for (int k = 1; k + 2 < argc; k += 3)
        text = ReplaceText(text, ArgText(argv[k + 1]), ArgText(argv[k + 2]), (Collation)sqlite3_value_int(argv[k]));
    ResultText(ctx, text);
}

void FnStuff(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(3, argv)) return sqlite3_result_null(ctx);
    std::string s = ArgText(argv[0]);
    int64_t start = sqlite3_value_int64(argv[1]), n = sqlite3_value_int64(argv[2]);
    int64_t len = (int64_t)Utf8Length(s);
    if (start < 1 || start > len || n < 0) return sqlite3_result_null(ctx);
    std::string ins = sqlite3_value_type(argv[3]) == SQLITE_NULL ? "" : ArgText(argv[3]);
    ResultText(ctx, Utf8Substr(s, 0, start - 1) + ins + Utf8Substr(s, start - 1 + n, len));
}

void FnReplicate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
    int64_t n = sqlite3_value_int64(argv[1]);
    if (n < 0) return sqlite3_result_null(ctx);
    std::string s = ArgText(argv[0]), r;
    if ((int64_t)s.size() * n > 100000000) return sqlite3_result_error_toobig(ctx);
    for (int64_t i = 0; i < n; ++i)
        r += s;
    ResultText(ctx, r);
}

void FnLTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string s = ArgText(argv[0]);
    std::string chars = argc > 1 ? ArgText(argv[1]) : " ";
    size_t b = s.find_first_not_of(chars);
    ResultText(ctx, b == std::string::npos ? "" : s.substr(b));
}

void FnRTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string s = ArgText(argv[0]);
    std::string chars = argc > 1 ? ArgText(argv[1]) : " ";
    size_t e = s.find_last_not_of(chars);
    ResultText(ctx, e == std::string::npos ? "" : s.substr(0, e + 1));
}

void FnTrim(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string s = ArgText(argv[0]);
    size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    ResultText(ctx, b == std::string::npos ? "" : s.substr(b, e - b + 1));
}

void FnUpper(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    ResultText(ctx, Upper(ArgText(argv[0])));
}

void FnLower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    ResultText(ctx, Lower(ArgText(argv[0])));
}

// CHAR(n): Windows-1251 code page for 128..255, as the clinic's databases use
void FnChar(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    int64_t n = sqlite3_value_int64(argv[0]);
    if (n < 0 || n > 255) return sqlite3_result_null(ctx);
    static const uint16_t cp1251[128] = {
        0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
        0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
        0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
        0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
        0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};
    uint32_t cp = (uint32_t)n;
    if (n >= 128 && n < 192)
        cp = cp1251[n - 128];
    else if (n >= 192)
        cp = 0x410 + (uint32_t)(n - 192);
    std::string r;
    Utf8Append(r, cp);
    ResultText(ctx, r);
}

void FnNChar(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    int64_t n = sqlite3_value_int64(argv[0]);
    if (n < 0 || n > 0xFFFF) return sqlite3_result_null(ctx); // a code unit of UCS-2 (the collations are not _SC)
    std::string r;
    Utf8Append(r, (uint32_t)n);
    ResultText(ctx, r);
}

void FnUnicode(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::string s = ArgText(argv[0]);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || s.empty()) return sqlite3_result_null(ctx);
    size_t i = 0;
    sqlite3_result_int64(ctx, Utf8Next(s, i));
}

void FnAscii(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::string s = ArgText(argv[0]);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || s.empty()) return sqlite3_result_null(ctx);
    size_t i = 0;
    uint32_t cp = Utf8Next(s, i);
    if (cp >= 0x410 && cp <= 0x44F)
        cp = cp - 0x410 + 192;
    else if (cp == 0x401)
        cp = 168;
    else if (cp == 0x451)
        cp = 184;
    sqlite3_result_int64(ctx, cp);
}

void FnSpace(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    int64_t n = sqlite3_value_int64(argv[0]);
    if (n < 0) return sqlite3_result_null(ctx);
    ResultText(ctx, std::string((size_t)std::min<int64_t>(n, 8000), ' '));
}

void FnReverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string s = ArgText(argv[0]);
    std::vector<uint32_t> cps;
    size_t i = 0;
    while (i < s.size())
        cps.push_back(Utf8Next(s, i));
    std::string r;
    for (auto it = cps.rbegin(); it != cps.rend(); ++it)
        Utf8Append(r, *it);
    ResultText(ctx, r);
}

// STR(float, length, decimals)
// d with `dec` decimals, a half rounded away from zero (printf rounds it to even)
std::string FixedAwayFromZero(double d, int dec) {
    const double scale = std::pow(10.0, dec);
    const double scaled = d * scale;
    char b[512];
    if (std::isfinite(scaled) && std::fabs(scaled) < 1e15)
        std::snprintf(b, sizeof b, "%.*f", dec, std::round(scaled) / scale);
    else
        std::snprintf(b, sizeof b, "%.*f", dec, d);
    return b;
}

void FnStr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    double d = sqlite3_value_double(argv[0]);
    int len = argc > 1 ? sqlite3_value_int(argv[1]) : 10;
    int dec = argc > 2 ? sqlite3_value_int(argv[2]) : 0;
    if (len <= 0 || len > 8000) return sqlite3_result_null(ctx);
    if (dec > 16) dec = 16;
    if (dec < 0) return sqlite3_result_null(ctx);
    std::string s = FixedAwayFromZero(d, dec);
    if ((int)s.size() > len) {
        // fewer decimals, then stars
        while (dec > 0 && (int)s.size() > len) {
            --dec;
            s = FixedAwayFromZero(d, dec);
        }
        if ((int)s.size() > len) s = std::string(len, '*');
    }
    if ((int)s.size() < len) s.insert(0, len - s.size(), ' ');
    ResultText(ctx, s);
}

// QUOTENAME(name, quote): the name between the quote's pair with its closing character doubled; NULL
// for a name past 128 characters or a quote that is none of SQL Server's
void FnQuoteName(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
    const std::string name = ArgText(argv[0]), quote = ArgText(argv[1]);
    if (Utf8Length(name) > 128 || quote.size() != 1) return sqlite3_result_null(ctx);
    char open = 0, close = 0;
    switch (quote[0]) {
    case '[': case ']': open = '['; close = ']'; break;
    case '(': case ')': open = '('; close = ')'; break;
    case '<': case '>': open = '<'; close = '>'; break;
    case '{': case '}': open = '{'; close = '}'; break;
    case '\'': open = close = '\''; break;
    case '"': open = close = '"'; break;
    case '`': open = close = '`'; break;
    default: return sqlite3_result_null(ctx);
    }
    std::string out(1, open);
    for (char ch : name) {
        out += ch;
        if (ch == close) out += ch;
    }
    out += close;
    ResultText(ctx, out);
}

void FnDataLength(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    SqlType t = argc > 1 ? ArgType(argv[1]) : SqlType();
    int64_t n = 0;
    switch (t.id) {
    case TypeId::NVarChar:
    case TypeId::NChar:
    case TypeId::NText:
    case TypeId::Xml: {
        std::string s = ArgText(argv[0]);
        size_t i = 0;
        while (i < s.size())
            n += Utf8Next(s, i) > 0xFFFF ? 4 : 2;
        break;
    }
    case TypeId::VarChar:
    case TypeId::Char:
    case TypeId::Text:
        n = (int64_t)Utf8Length(ArgText(argv[0]));
        break;
    case TypeId::Binary:
    case TypeId::VarBinary:
    case TypeId::Image:
        n = sqlite3_value_bytes(argv[0]);
        break;
    default:
        n = t.MaxLength() > 0 ? t.MaxLength() : sqlite3_value_bytes(argv[0]);
    }
    sqlite3_result_int64(ctx, n);
}

// tsql_round(x, scale, n, truncate): rounding a scaled integer to n decimals
void FnRoundDec(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    if (AnyNull(3, argv)) return sqlite3_result_null(ctx);
    int64_t v = sqlite3_value_int64(argv[0]);
    int scale = sqlite3_value_int(argv[1]);
    int64_t n = sqlite3_value_int64(argv[2]);
    bool trunc = sqlite3_value_int(argv[3]) != 0;
    int drop = (int)(scale - n);
    if (drop <= 0) return sqlite3_result_int64(ctx, v);
    if (drop > 18) return sqlite3_result_int64(ctx, 0);
    int64_t p = P10(drop);
    int64_t q = v / p, rem = v % p;
    if (!trunc) {
        if (rem * 2 >= p) ++q;
        if (rem * 2 <= -p) --q;
    }
    __int128 r = (__int128)q * p;
    // the result keeps the argument's type: ROUND(9.6, 0) of a decimal(2,1) has no room for 10.0
    int precision = sqlite3_value_int(argv[4]);
    bool fits = precision <= 0 || precision > 18 || (r < P10(precision) && r > -P10(precision));
    if (r > INT64_MAX || r < INT64_MIN || !fits)
        Raise(8115, "Arithmetic overflow error converting expression to data type numeric.");
    sqlite3_result_int64(ctx, (int64_t)r);
    GUARD_END
}

void FnRoundFloat(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
    double d = sqlite3_value_double(argv[0]);
    int64_t n = sqlite3_value_int64(argv[1]);
    bool trunc = sqlite3_value_int(argv[2]) != 0;
    double p = std::pow(10.0, (double)n);
    double r = trunc ? std::trunc(d * p) / p : std::round(d * p) / p;
    sqlite3_result_double(ctx, r);
}

void FnRoundInt(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
    int64_t v = sqlite3_value_int64(argv[0]);
    int64_t n = sqlite3_value_int64(argv[1]);
    bool trunc = sqlite3_value_int(argv[2]) != 0;
    if (n >= 0) return sqlite3_result_int64(ctx, v);
    if (-n > 18) return sqlite3_result_int64(ctx, 0);
    int64_t p = P10((int)-n);
    int64_t q = v / p, rem = v % p;
    if (!trunc) {
        if (rem * 2 >= p) ++q;
        if (rem * 2 <= -p) --q;
    }
    sqlite3_result_int64(ctx, q * p);
}

// FLOOR/CEILING of a scaled integer: stays at its scale
void FnFloorDec(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
    int64_t v = sqlite3_value_int64(argv[0]);
    int64_t p = P10(sqlite3_value_int(argv[1]));
    sqlite3_result_int64(ctx, FloorDiv(v, p) * p);
}

void FnCeilDec(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
    int64_t v = sqlite3_value_int64(argv[0]);
    int64_t p = P10(sqlite3_value_int(argv[1]));
    sqlite3_result_int64(ctx, -FloorDiv(-v, p) * p);
}

void FnMath(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    GUARD_BEGIN
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    const char* fn = (const char*)sqlite3_user_data(ctx);
    double a = sqlite3_value_double(argv[0]);
    double r = 0;
    std::string f = fn;
    if (f == "floor")
        r = std::floor(a);
    else if (f == "ceiling")
        r = std::ceil(a);
    else if (f == "sqrt") {
        if (a < 0) Raise(3623, "An invalid floating point operation occurred.");
        r = std::sqrt(a);
    } else if (f == "power")
        r = std::pow(a, sqlite3_value_double(argv[1]));
    else if (f == "exp")
        r = std::exp(a);
    else if (f == "log") {
        if (a <= 0) Raise(3623, "An invalid floating point operation occurred.");
        r = argc > 1 ? std::log(a) / std::log(sqlite3_value_double(argv[1])) : std::log(a);
    } else if (f == "log10") {
        if (a <= 0) Raise(3623, "An invalid floating point operation occurred.");
        r = std::log10(a);
    } else if (f == "sin")
        r = std::sin(a);
    else if (f == "cos")
        r = std::cos(a);
    else if (f == "tan")
        r = std::tan(a);
    else if (f == "atan")
        r = std::atan(a);
    else if (f == "pi")
        r = M_PI;
    else if (f == "square")
        r = a * a;
    else if (f == "asin" || f == "acos") {
        if (a < -1 || a > 1) Raise(3623, "An invalid floating point operation occurred.");
        r = f == "asin" ? std::asin(a) : std::acos(a);
    } else if (f == "cot") {
        if (a == 0) Raise(3623, "An invalid floating point operation occurred.");
        r = 1 / std::tan(a);
    } else if (f == "atn2")
        r = std::atan2(a, sqlite3_value_double(argv[1]));
    else if (f == "degrees")
        r = a * 180 / M_PI;
    else if (f == "radians")
        r = a * M_PI / 180;
    // a result outside the numbers: no value (a negative base to a fractional power), or past float's range
    if (std::isnan(r)) Raise(3623, "An invalid floating point operation occurred.");
    if (std::isinf(r)) Raise(8115, "Arithmetic overflow error converting expression to data type float.");
    sqlite3_result_double(ctx, r);
    GUARD_END
}

void FnIsNumeric(sqlite3_context* ctx, int, sqlite3_value** argv) {
    int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_NULL) return sqlite3_result_int(ctx, 0);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return sqlite3_result_int(ctx, 1);
    std::string s = ArgText(argv[0]);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return sqlite3_result_int(ctx, 0);
    s = s.substr(b);
    // a sign and a currency sign, in either order: on their own they convert to money (0), as SQL
    // Server's ISNUMERIC('+'), ('-'), ('$') = 1 show
    bool prefix = false;
    for (int k = 0; k < 2 && !s.empty() && (s[0] == '+' || s[0] == '-' || s[0] == '$'); ++k) {
        s.erase(0, 1);
        prefix = true;
    }
    bool digit = false, dot = false, ok = true, comma = false;
    for (size_t i = 0; i < s.size() && ok; ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !dot)
            dot = true;
        else if ((c == 'e' || c == 'E' || c == 'd' || c == 'D') && digit) {
            // exponent (ISNUMERIC('1d5') is 1 as '1e5')
            size_t j = i + 1;
            if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
            bool ed = false;
            for (; j < s.size(); ++j) {
                if (s[j] < '0' || s[j] > '9') {
                    ok = false;
                    break;
                }
                ed = true;
            }
            ok = ok && ed;
            break;
        } else if (c == ',')
            comma = true;
        else
            ok = false;
    }
    sqlite3_result_int(ctx, ok && (digit || dot || comma || prefix) ? 1 : 0);
}

// The system types by their ids in sys.types (sysname is nvarchar(128) of its own id)
const std::pair<int, const char*> kSystemTypes[] = {{34, "image"},
                                                    {35, "text"},
                                                    {36, "uniqueidentifier"},
                                                    {40, "date"},
                                                    {41, "time"},
                                                    {42, "datetime2"},
                                                    {43, "datetimeoffset"},
                                                    {48, "tinyint"},
                                                    {52, "smallint"},
                                                    {56, "int"},
                                                    {58, "smalldatetime"},
                                                    {59, "real"},
                                                    {60, "money"},
                                                    {61, "datetime"},
                                                    {62, "float"},
                                                    {98, "sql_variant"},
                                                    {99, "ntext"},
                                                    {104, "bit"},
                                                    {106, "decimal"},
                                                    {108, "numeric"},
                                                    {122, "smallmoney"},
                                                    {127, "bigint"},
                                                    {165, "varbinary"},
                                                    {167, "varchar"},
                                                    {173, "binary"},
                                                    {175, "char"},
                                                    {189, "timestamp"},
                                                    {231, "nvarchar"},
                                                    {239, "nchar"},
                                                    {241, "xml"},
                                                    {256, "sysname"}};

// TYPE_NAME of a system type's id (NULL for another: the translation looks up table types)
void FnTypeName(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    int64_t id = sqlite3_value_int64(argv[0]);
    for (const auto& [tid, name] : kSystemTypes)
        if (tid == id) return sqlite3_result_text(ctx, name, -1, SQLITE_STATIC);
    sqlite3_result_null(ctx);
}

// The name of TYPE_ID's argument without its schema and brackets ('dbo.[IdList]' -> 'IdList')
std::string TypeBaseName(sqlite3_value* v) {
    std::string n = ArgText(v);
    size_t dot = n.rfind('.');
    if (dot != std::string::npos) n = n.substr(dot + 1);
    if (n.size() >= 2 && n.front() == '[' && n.back() == ']') n = n.substr(1, n.size() - 2);
    return n;
}

// TYPE_ID of a system type's name, case-insensitive (NULL for another)
void FnTypeId(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string n = ArgText(argv[0]);
    bool qualified = n.find('.') != std::string::npos;
    n = AsciiLower(TypeBaseName(argv[0]));
    if (qualified && AsciiLower(ArgText(argv[0])).rfind("sys.", 0) != 0) return sqlite3_result_null(ctx);
    for (const auto& [tid, name] : kSystemTypes)
        if (n == name) return sqlite3_result_int64(ctx, tid);
    sqlite3_result_null(ctx);
}

void FnTypeBaseName(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string n = TypeBaseName(argv[0]);
    sqlite3_result_text(ctx, n.data(), (int)n.size(), SQLITE_TRANSIENT);
}

// JSON_VALUE(json, path): text of a scalar, NULL for objects, arrays and missing paths
void FnJsonValue(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
    sqlite3* db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt* st = nullptr;
    std::string path = ArgText(argv[1]);
    bool strict = false;
    if (path.rfind("strict ", 0) == 0) {
        strict = true;
        path = path.substr(7);
    } else if (path.rfind("lax ", 0) == 0) {
        path = path.substr(4);
    }
    if (sqlite3_prepare_v2(db, "SELECT json_type(?1, ?2), json_extract(?1, ?2)", -1, &st, nullptr) !=
        SQLITE_OK) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string js = ArgText(argv[0]);
    sqlite3_bind_text(st, 1, js.data(), (int)js.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, path.data(), (int)path.size(), SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) {
        std::string msg = sqlite3_errmsg(db);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            Fail(ctx, SqlError(13609, 16, 4,
                               "JSON text is not properly formatted. Unexpected character '" +
                                   (js.empty() ? std::string("") : js.substr(0, 1)) +
                                   "' is found at position 0."));
        else
            sqlite3_result_null(ctx);
        return;
    }
    const char* type = (const char*)sqlite3_column_text(st, 0);
    std::string ty = type ? type : "";
    if (ty.empty() || ty == "object" || ty == "array" || ty == "null") {
        sqlite3_finalize(st);
        if (strict && ty.empty())
            Fail(ctx, SqlError(13608, 16, 2, "Property cannot be found on the specified JSON path."));
        else
            sqlite3_result_null(ctx);
        return;
    }
    std::string v;
    if (ty == "true")
        v = "true";
    else if (ty == "false")
        v = "false";
    else {
        const char* t = (const char*)sqlite3_column_text(st, 1);
        v = t ? t : "";
    }
    sqlite3_finalize(st);
    ResultText(ctx, v);
}

void FnOpenJsonType(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::string t = ArgText(argv[0]);
    int r = 0;
    if (t == "null")
        r = 0;
    else if (t == "text")
        r = 1;
    else if (t == "integer" || t == "real")
        r = 2;
    else if (t == "true" || t == "false")
        r = 3;
    else if (t == "array")
        r = 4;
    else if (t == "object")
        r = 5;
    sqlite3_result_int(ctx, r);
}

void FnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    GUARD_BEGIN
    if (NullResult(ctx, argv, {0, 1})) return;
    SqlType t = ArgType(argv[2]);
    (void)argc;
    std::string fmt = ArgText(argv[1]);
    Value v = ReadSqliteValue(argv[0], t);
    std::string out;
    if (t.IsDateTime()) {
        int64_t ticks = v.Ticks();
        int y, m, d;
        int64_t days = FloorDiv(ticks, kTicksPerDay), tod = ticks - days * kTicksPerDay;
        CivilFromDays(days, y, m, d);
        int hh = (int)(tod / (3600 * kTicksPerSecond)), mi = (int)(tod / (60 * kTicksPerSecond) % 60),
            ss = (int)(tod / kTicksPerSecond % 60);
        int64_t frac = tod % kTicksPerSecond;
        size_t i = 0;
        auto run = [&](char c) {
            size_t n = 0;
            while (i + n < fmt.size() && fmt[i + n] == c)
                ++n;
            return n;
        };
        char b[32];
        while (i < fmt.size()) {
            char c = fmt[i];
            size_t n = run(c);
            if (c == 'y') {
                std::snprintf(b, sizeof b, n <= 2 ? "%02d" : "%04d", n <= 2 ? y % 100 : y);
                out += b;
            } else if (c == 'M') {
                if (n >= 4)
                    out += kLanguages[1].months[m - 1];
                else if (n == 3)
                    out += std::string(kLanguages[1].months[m - 1]).substr(0, 3);
                else {
                    std::snprintf(b, sizeof b, n == 2 ? "%02d" : "%d", m);
                    out += b;
                }
            } else if (c == 'd') {
                if (n >= 4)
                    out += kLanguages[1].days[WeekdayOf(ticks, 1) - 1];
                else if (n == 3)
                    out += std::string(kLanguages[1].days[WeekdayOf(ticks, 1) - 1]).substr(0, 3);
                else {
                    std::snprintf(b, sizeof b, n == 2 ? "%02d" : "%d", d);
                    out += b;
                }
            } else if (c == 'H' || c == 'h') {
                int h = c == 'h' ? (hh % 12 == 0 ? 12 : hh % 12) : hh;
                std::snprintf(b, sizeof b, n >= 2 ? "%02d" : "%d", h);
                out += b;
            } else if (c == 'm') {
                std::snprintf(b, sizeof b, n >= 2 ? "%02d" : "%d", mi);
                out += b;
            } else if (c == 's') {
                std::snprintf(b, sizeof b, n >= 2 ? "%02d" : "%d", ss);
                out += b;
            } else if (c == 'f' || c == 'F') {
                std::snprintf(b, sizeof b, "%07lld", (long long)frac);
                out += std::string(b).substr(0, std::min<size_t>(n, 7));
            } else if (c == 't') {
                out += hh < 12 ? (n >= 2 ? "AM" : "A") : (n >= 2 ? "PM" : "P");
            } else if (c == '\\' && i + 1 < fmt.size()) {
                out += fmt[i + 1];
                i += 2;
                continue;
            } else {
                out.append(n, c);
            }
            i += n;
        }
        return ResultText(ctx, out);
    }
    double d = v.ToDouble();
    // numeric formats: N2, F2, 0.00, #,##0.00, D, P
    char b[128];
    if (!fmt.empty() && (fmt[0] == 'N' || fmt[0] == 'n' || fmt[0] == 'F' || fmt[0] == 'f' || fmt[0] == 'D' ||
                         fmt[0] == 'd' || fmt[0] == 'P' || fmt[0] == 'p')) {
        char k = (char)std::toupper((unsigned char)fmt[0]);
        int digits = fmt.size() > 1 ? std::atoi(fmt.c_str() + 1) : (k == 'D' ? 0 : 2);
        if (k == 'P') d *= 100;
        if (k == 'D') {
            std::snprintf(b, sizeof b, "%0*lld", digits, (long long)std::llround(d));
            return ResultText(ctx, b);
        }
        std::snprintf(b, sizeof b, "%.*f", digits, d);
        std::string s = b;
        if (k == 'N' || k == 'P') {
            size_t dot = s.find('.');
            std::string ip = s.substr(0, dot == std::string::npos ? s.size() : dot);
            std::string fp = dot == std::string::npos ? "" : s.substr(dot);
            bool neg = !ip.empty() && ip[0] == '-';
            if (neg) ip.erase(0, 1);
            std::string o;
            for (size_t i = 0; i < ip.size(); ++i) {
                if (i > 0 && (ip.size() - i) % 3 == 0) o += ',';
                o += ip[i];
            }
            s = (neg ? "-" : "") + o + fp;
            if (k == 'P') s += "%";
        }
        return ResultText(ctx, s);
    }
    // custom pattern with 0 and #
    size_t dot = fmt.find('.');
    int decimals = 0;
    if (dot != std::string::npos)
        for (size_t i = dot + 1; i < fmt.size() && (fmt[i] == '0' || fmt[i] == '#'); ++i)
            ++decimals;
    bool group = fmt.find(',') != std::string::npos && (dot == std::string::npos || fmt.find(',') < dot);
    std::snprintf(b, sizeof b, "%.*f", decimals, d);
    std::string s = b;
    size_t sd = s.find('.');
    std::string ip = s.substr(0, sd == std::string::npos ? s.size() : sd);
    std::string fp = sd == std::string::npos ? "" : s.substr(sd);
    bool neg = !ip.empty() && ip[0] == '-';
    if (neg) ip.erase(0, 1);
    size_t minInt = 0;
    for (size_t i = 0; i < (dot == std::string::npos ? fmt.size() : dot); ++i)
        if (fmt[i] == '0') ++minInt;
    while (ip.size() < minInt)
        ip.insert(0, "0");
    if (minInt == 0 && ip == "0") ip = "";
    if (group) {
        std::string o;
        for (size_t i = 0; i < ip.size(); ++i) {
            if (i > 0 && (ip.size() - i) % 3 == 0) o += ',';
            o += ip[i];
        }
        ip = o;
    }
    // optional decimals (#) drop trailing zeros
    if (dot != std::string::npos) {
        size_t req = 0;
        for (size_t i = dot + 1; i < fmt.size() && fmt[i] == '0'; ++i)
            ++req;
        while (fp.size() > req + 1 && fp.back() == '0')
            fp.pop_back();
        if (fp == ".") fp.clear();
    }
    ResultText(ctx, (neg ? "-" : "") + ip + fp);
    GUARD_END
}

// tsql_live(k): the value of the k-th variable the running SELECT assigns, as the rows before left it
void FnLive(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    const std::vector<Variable*>* targets = EngineOf(ctx)->liveTargets;
    int64_t k = sqlite3_value_int64(argv[0]);
    if (!targets || k < 0 || k >= (int64_t)targets->size()) {
        sqlite3_result_null(ctx);
    } else {
        const Variable& v = *(*targets)[(size_t)k];
        ResultValue(ctx, v.value, v.type);
    }
    GUARD_END
}

void FnUdf(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    GUARD_BEGIN
    Engine* e = EngineOf(ctx);
    RoutineInfo* r = e->FindUdf(ArgText(argv[1]), sqlite3_value_int64(argv[0]));
    if (!r) Raise(4121, "Cannot find the user-defined function.");
    const Stmt* cs = e->RoutineCreate(*r);
    std::vector<Value> args;
    for (int i = 2; i < argc; ++i) {
        size_t pi = (size_t)(i - 2);
        SqlType t = pi < cs->params.size() ? cs->params[pi].type : SqlType();
        args.push_back(ReadSqliteValue(argv[i], t));
    }
    Value v = e->CallScalarFunction(*r, args);
    ResultValue(ctx, v, cs->returnType);
    GUARD_END
}

void FnBase64Decode(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string s = ArgText(argv[0]), out;
    int val = 0, bits = -8;
    for (unsigned char c : s) {
        int d;
        if (c >= 'A' && c <= 'Z')
            d = c - 'A';
        else if (c >= 'a' && c <= 'z')
            d = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            d = c - '0' + 52;
        else if (c == '+' || c == '-')
            d = 62;
        else if (c == '/' || c == '_')
            d = 63;
        else if (c == '=')
            break;
        else
            continue; // CR, LF, blanks
        val = (val << 6) | d;
        bits += 6;
        if (bits >= 0) {
            out += (char)((val >> bits) & 0xFF);
            bits -= 8;
        }
    }
    sqlite3_result_blob(ctx, out.data(), (int)out.size(), SQLITE_TRANSIENT);
}

void FnBinConcat(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
    std::string r;
    for (int i = 0; i < 2; ++i) {
        const char* p = (const char*)sqlite3_value_blob(argv[i]);
        r.append(p ? p : "", sqlite3_value_bytes(argv[i]));
    }
    sqlite3_result_blob(ctx, r.data(), (int)r.size(), SQLITE_TRANSIENT);
}

void FnBase64Encode(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const unsigned char* p = (const unsigned char*)sqlite3_value_blob(argv[0]);
    int n = sqlite3_value_bytes(argv[0]);
    static const char* tbl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (int i = 0; i < n; i += 3) {
        uint32_t v =
            (uint32_t)p[i] << 16 | (i + 1 < n ? (uint32_t)p[i + 1] << 8 : 0) | (i + 2 < n ? p[i + 2] : 0);
        out += tbl[(v >> 18) & 63];
        out += tbl[(v >> 12) & 63];
        out += i + 1 < n ? tbl[(v >> 6) & 63] : '=';
        out += i + 2 < n ? tbl[v & 63] : '=';
    }
    ResultText(ctx, out);
}

// STRING_AGG keeps NULL-free values joined by the separator
struct AggState {
    std::string s;
    bool any = false;
};

void AggStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    auto** st = (AggState**)sqlite3_aggregate_context(ctx, sizeof(AggState*));
    if (!st) return;
    if (!*st) *st = new AggState();
    if ((*st)->any) (*st)->s += ArgText(argv[1]);
    (*st)->s += ArgText(argv[0]);
    (*st)->any = true;
}

void AggFinal(sqlite3_context* ctx) {
    auto** st = (AggState**)sqlite3_aggregate_context(ctx, 0);
    if (!st || !*st) return sqlite3_result_null(ctx);
    ResultText(ctx, (*st)->s);
    delete *st;
    *st = nullptr;
}

// tsql_split_json(text, separator): STRING_SPLIT's pieces as a JSON array for json_each (NULL: no rows)
void FnSplitJson(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
    std::string text = ArgText(argv[0]), sep = ArgText(argv[1]);
    std::string json = "[\"";
    auto piece = [&](char c) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if ((unsigned char)c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", (unsigned char)c);
            json += buf;
        } else {
            json += c;
        }
    };
    for (size_t i = 0; i < text.size();) {
        if (!sep.empty() && text.compare(i, sep.size(), sep) == 0) {
            json += "\",\"";
            i += sep.size();
        } else {
            piece(text[i++]);
        }
    }
    json += "\"]";
    sqlite3_result_text(ctx, json.data(), (int)json.size(), SQLITE_TRANSIENT);
}

// tsql_maxrec(level, limit): the recursion level of a row of a recursive CTE; past the limit (unless 0)
// error 530 ends the statement
void FnMaxRec(sqlite3_context* ctx, int, sqlite3_value** argv) {
    int64_t level = sqlite3_value_int64(argv[0]), limit = sqlite3_value_int64(argv[1]);
    if (limit > 0 && level > limit) {
        Fail(ctx, SqlError(530, 16, 1,
                           "The statement terminated. The maximum recursion " + std::to_string(limit) +
                               " has been exhausted before statement completion."));
        return;
    }
    sqlite3_result_int64(ctx, level);
}

// tsql_single(x): the only value of a scalar subquery; a second row is error 512
SqlError SubqueryRows() {
    return SqlError(512, 16, 1,
                    "Subquery returned more than 1 value. This is not permitted when the subquery "
                    "follows =, !=, <, <= , >, >= or when the subquery is used as an expression.");
}

struct SingleState {
    sqlite3_value* v = nullptr;
    int64_t n = 0;
};

void SingleStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* st = (SingleState*)sqlite3_aggregate_context(ctx, sizeof(SingleState));
    if (!st) return;
    if (++st->n == 1) st->v = sqlite3_value_dup(argv[0]);
    if (st->n == 2) Fail(ctx, SubqueryRows()); // at the second row, without reading further
}

void SingleFinal(sqlite3_context* ctx) {
    auto* st = (SingleState*)sqlite3_aggregate_context(ctx, 0);
    if (!st || st->n == 0) return sqlite3_result_null(ctx);
    if (st->n > 1) {
        sqlite3_value_free(st->v);
        st->v = nullptr;
        Fail(ctx, SubqueryRows());
        return;
    }
    sqlite3_result_value(ctx, st->v);
    sqlite3_value_free(st->v);
    st->v = nullptr;
}

} // namespace

std::unique_ptr<SqlError> TakePendingError() {
    return std::move(g_pendingError);
}
void ClearPendingError() {
    g_pendingError.reset();
}

namespace {

struct F {
    const char* name;
    int n;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

const F kScalarFunctions[] = {
    {"tsql_cvt", 3, FnConvert, true},
    {"tsql_cvt", 4, FnConvert, true},
    {"tsql_cvt", 5, FnConvert, true},
    {"tsql_fit", 2, FnFit, true},
    {"tsql_error", 2, FnError, false},
    {"tsql_idiv", 2, FnIDiv, true},
    {"tsql_imod", 2, FnIMod, true},
    {"tsql_fdiv", 2, FnFDiv, true},
    {"tsql_dmul", 5, FnDMul, true},
    {"tsql_ddiv", 5, FnDDiv, true},
    {"tsql_rescale", 3, FnRescale, true},
    {"tsql_like", 5, FnLike, true},
    {"tsql_dateadd", 4, FnDateAdd, true},
    {"tsql_datediff", 3, FnDateDiff, true},
    {"tsql_datediff", 4, FnDateDiff, true},
    {"tsql_datefromparts", 3, FnDateFromParts, true},
    {"tsql_datepart", 2, FnDatePart, true},
    {"tsql_datepart", 3, FnDatePart, true},
    {"tsql_datename", 2, FnDateName, true},
    {"tsql_datename", 3, FnDateName, true},
    {"tsql_getdate", 0, FnNow, false},
    {"tsql_getutcdate", 0, FnUtcNow, false},
    // the clock in a computed column: SQLite takes only functions flagged deterministic into a generated
    // column; the value is the statement's (GETDATE() is one value per statement), and the results of a
    // query that reads it are not kept (IsPureFunction)
    {"tsql_getdate_col", 0, FnNow, true},
    {"tsql_getutcdate_col", 0, FnUtcNow, true},
    {"tsql_newid", 0, FnNewId, false},
    {"tsql_eomonth", 1, FnEoMonth, true},
    {"tsql_eomonth", 2, FnEoMonth, true},
    {"tsql_len", 1, FnLen, true},
    {"tsql_left", 2, FnLeft, true},
    {"tsql_right", 2, FnRight, true},
    {"tsql_substring", 3, FnSubstring, true},
    {"tsql_charindex", 4, FnCharIndex, true},
    {"tsql_patindex", 2, FnPatIndex, true},
    {"tsql_replace", 4, FnReplace, true},
    {"tsql_replace_chain", -1, FnReplaceChain, true},
    {"tsql_stuff", 4, FnStuff, true},
    {"tsql_replicate", 2, FnReplicate, true},
    {"tsql_ltrim", 1, FnLTrim, true},
    {"tsql_rtrim", 1, FnRTrim, true},
    {"tsql_ltrim", 2, FnLTrim, true},
    {"tsql_rtrim", 2, FnRTrim, true},
    {"tsql_trim", 1, FnTrim, true},
    {"tsql_upper", 1, FnUpper, true},
    {"tsql_lower", 1, FnLower, true},
    {"tsql_char", 1, FnChar, true},
    {"tsql_nchar", 1, FnNChar, true},
    {"tsql_unicode", 1, FnUnicode, true},
    {"tsql_ascii", 1, FnAscii, true},
    {"tsql_space", 1, FnSpace, true},
    {"tsql_reverse", 1, FnReverse, true},
    {"tsql_str", 1, FnStr, true},
    {"tsql_str", 2, FnStr, true},
    {"tsql_str", 3, FnStr, true},
    {"tsql_quotename", 2, FnQuoteName, true},
    {"tsql_datalength", 2, FnDataLength, true},
    {"tsql_round_dec", 5, FnRoundDec, true},
    {"tsql_round_float", 3, FnRoundFloat, true},
    {"tsql_round_int", 3, FnRoundInt, true},
    {"tsql_floor_dec", 2, FnFloorDec, true},
    {"tsql_ceil_dec", 2, FnCeilDec, true},
    {"tsql_isnumeric", 1, FnIsNumeric, true},
    {"tsql_type_name", 1, FnTypeName, true},
    {"tsql_type_id", 1, FnTypeId, true},
    {"tsql_type_base", 1, FnTypeBaseName, true},
    {"tsql_json_value", 2, FnJsonValue, true},
    {"tsql_openjson_type", 1, FnOpenJsonType, true},
    {"tsql_format", 3, FnFormat, true},
    {"tsql_format", 4, FnFormat, true},
    {"tsql_base64_decode", 1, FnBase64Decode, true},
    {"tsql_base64_encode", 1, FnBase64Encode, true},
    {"tsql_binconcat", 2, FnBinConcat, true},
};

const char* const kMathFunctions[] = {"floor", "ceiling", "sqrt", "power", "exp",  "log",  "log10",
                                      "sin",   "cos",     "tan",  "atan",  "pi",   "square", "asin",
                                      "acos",  "cot",     "atn2", "degrees", "radians"};

} // namespace

void RegisterFunctions(sqlite3* db, Engine* engine) {
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    for (const F& f : kScalarFunctions) {
        sqlite3_create_function_v2(db, f.name, f.n, f.deterministic ? det : SQLITE_UTF8, engine, f.fn,
                                   nullptr, nullptr, nullptr);
    }
    for (const char* m : kMathFunctions) {
        std::string name = std::string("tsql_m_") + m;
        sqlite3_create_function_v2(db, name.c_str(), -1, det, (void*)m, FnMath, nullptr, nullptr, nullptr);
    }
    sqlite3_create_function_v2(db, "tsql_udf", -1, SQLITE_UTF8, engine, FnUdf, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "tsql_live", 1, SQLITE_UTF8, engine, FnLive, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "tsql_split_json", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               FnSplitJson, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "tsql_maxrec", 2, SQLITE_UTF8, nullptr, FnMaxRec, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "tsql_single", 1, SQLITE_UTF8, nullptr, nullptr, SingleStep, SingleFinal,
                               nullptr);
    // tsql_single(x, anchor): the anchor, a column of the sub-query's own, only binds the aggregate to it
    sqlite3_create_function_v2(db, "tsql_single", 2, SQLITE_UTF8, nullptr, nullptr, SingleStep, SingleFinal,
                               nullptr);
    sqlite3_create_function_v2(db, "tsql_string_agg", 2, SQLITE_UTF8, nullptr, nullptr, AggStep, AggFinal,
                               nullptr);
    sqlite3_create_collation_v2(db, "TSQL_CI", SQLITE_UTF8, nullptr, CollCi, nullptr);
    sqlite3_create_collation_v2(db, "TSQL_CS", SQLITE_UTF8, nullptr, CollCs, nullptr);
    sqlite3_create_collation_v2(db, "TSQL_BIN", SQLITE_UTF8, nullptr, CollBin, nullptr);
    // SQLite 3.40 puts a Bloom filter in front of an automatic index that hashes a text by its length, so
    // a join on texts that TSQL_CI holds equal but whose lengths differ ('x' and 'x  ', a char column's
    // padding) skipped the row; with the filter off the index alone, in its collation, decides
    const int kBloomFilter = 0x00080000; // SQLite's SQLITE_BloomFilter
    sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, db, kBloomFilter);
}

bool IsPureFunction(std::string_view name) {
    // registered without SQLite's flag only so that SQLite neither folds nor moves them: the error a
    // value raises, the recursion check, the aggregates
    static const char* const kEngine[] = {"tsql_error", "tsql_split_json", "tsql_maxrec", "tsql_single",
                                          "tsql_string_agg"};
    for (const char* n : kEngine)
        if (name == n) return true;
    if (name == "tsql_getdate_col" || name == "tsql_getutcdate_col") return false;
    for (const F& f : kScalarFunctions)
        if (name == f.name) return f.deterministic; // not: the clock, NEWID
    if (name.substr(0, 7) == "tsql_m_") {
        for (const char* m : kMathFunctions)
            if (name.substr(7) == m) return true;
        return false;
    }
    // SQLite's own: random(), the clock, the connection's counters and the rest are not here
    static const char* const kSqlite[] = {
        "abs",          "avg",         "char",      "coalesce",     "count",     "cume_dist",
        "dense_rank",   "first_value", "glob",      "group_concat", "hex",       "ifnull",
        "iif",          "instr",       "json",      "json_array",   "json_each", "json_extract",
        "json_object",  "json_quote",  "json_type", "json_valid",   "lag",       "last_value",
        "lead",         "length",      "like",      "likelihood",   "likely",    "lower",
        "ltrim",        "max",         "min",       "nth_value",    "ntile",     "nullif",
        "percent_rank", "printf",      "format",    "quote",        "rank",      "replace",
        "round",        "row_number",  "rtrim",     "sign",         "substr",    "substring",
        "sum",          "total",       "trim",      "typeof",       "unicode",   "unlikely",
        "upper",        "zeroblob"};
    for (const char* n : kSqlite)
        if (name == n) return true;
    return false;
}

} // namespace tsql
