// Storage forms of values in SQLite: type codes, quoting, binding and reading values, literals.

#include "tsql/FunctionsImpl.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>

namespace tsql {

using namespace fn;

// Packs a type into one integer: id in bits 0 to 7, scale in 8 to 15, precision in 16 to 23, and
// length plus one from bit 24 up. The plus one lets length -1, used here for an nvarchar without a
// limit, be kept as 0. With scale 2, precision 10 and length 0 the code is id + 512 + 655360 +
// 16777216. The id is not masked, so it must fit in eight bits.
int64_t TypeCode(const SqlType& t) {
    return (int64_t)t.id | ((int64_t)(t.scale & 0xFF) << 8) | ((int64_t)(t.precision & 0xFF) << 16) |
           ((int64_t)(t.length + 1) << 24);
}

// Exact inverse of TypeCode; the two layouts have to change together. Scale and precision come
// back as 0 to 255, and the length loses the one that was added.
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
        // A double quote inside the name is doubled, so a"b becomes "a""b" and cannot end the
        // identifier early.
        if (c == '"') r += '"';
        r += c;
    }
    return r + "\"";
}

std::string QuoteString(std::string_view s) {
    std::string r = "'";
    for (char c : s) {
        // Only the single quote needs doubling: it's becomes 'it''s'. A backslash has no special
        // meaning in a SQLite string and is copied as it is.
        if (c == '\'') r += '\'';
        r += c;
    }
    return r + "'";
}

// SQLite refuses a statement that names a collation its connection does not know, so these
// spellings have to agree with the registered ones.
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

// Text is the fallback, so uniqueidentifier ends up there as well as the character types.
// SqlVariant would too, but Normalize returns before it asks.
Store StoreOf(const SqlType& t) {
    if (t.IsInteger() || t.IsExact() || t.IsDateTime()) return Store::Int;
    if (t.id == TypeId::Float || t.id == TypeId::Real) return Store::Real;
    if (t.IsBinary()) return Store::Blob;
    if (t.id == TypeId::Null) return Store::Null;
    return Store::Text;
}

// A value in its storage form for type t.
Value Decode(int stype, int64_t i, double d, const char* txt, int n, const SqlType& t) {
    // NULL is settled before the type is looked at, so the cases below deal only with integers,
    // reals, texts and blobs.
    if (stype == SQLITE_NULL) return Value();
    switch (t.id) {
    case TypeId::Null:
    case TypeId::SqlVariant:
        // These two types say nothing about the content, so SQLite's storage class alone picks the
        // kind of the result.
        if (stype == SQLITE_INTEGER) return Value::Int(i);
        if (stype == SQLITE_FLOAT) return Value::Float(d);
        if (stype == SQLITE_BLOB) return Value::Binary(std::string(txt, n));
        return Value::Text(std::string(txt, n));
    case TypeId::Bit:
        // Any number other than zero reads as 1, so 0.5 and 7 both give a set bit. Text has to be
        // parsed by Convert instead.
        if (stype == SQLITE_FLOAT) return Value::Bit(d != 0);
        if (stype == SQLITE_TEXT)
            return Convert(Value::Text(std::string(txt, n)), SqlType::Of(TypeId::VarChar), t);
        return Value::Bit(i != 0);
    case TypeId::TinyInt:
    case TypeId::SmallInt:
    case TypeId::Int:
    case TypeId::BigInt:
        // SQLite arithmetic can hand back a real for an integer expression. Convert then brings it
        // to t, so the range check below is needed only for values that arrive as integers.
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
        // BigInt has no range test above because every int64_t fits it.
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
            // The real already counts units of the last decimal place, so it is rounded and not
            // multiplied: 1250.4 at scale 2 becomes 1250, which is 12.50. The limit of 9.2e18 lies
            // just under the int64_t maximum of about 9.223e18, which keeps llround within its
            // range.
            return Value::Decimal(std::llround(d), t.scale);
        }
        // Text carries the number as written, such as 12.50, and not the scaled integer, so it is
        // parsed rather than given t.scale directly.
        if (stype == SQLITE_TEXT)
            return Convert(Value::Text(std::string(txt, n)), SqlType::Of(TypeId::VarChar), t);
        return Value::Decimal(i, t.scale);
    case TypeId::Float:
    case TypeId::Real:
        // A double holds integers exactly only up to 2^53; larger ones are rounded here.
        if (stype == SQLITE_INTEGER) return Value::Float((double)i);
        if (stype == SQLITE_TEXT)
            return Convert(Value::Text(std::string(txt, n)), SqlType::Of(TypeId::VarChar), t);
        return Value::Float(d);
    case TypeId::DateTime:
    case TypeId::SmallDateTime:
    case TypeId::DateTime2:
        if (stype == SQLITE_TEXT)
            return Convert(Value::Text(std::string(txt, n)), SqlType::Of(TypeId::VarChar), t);
        // A real tick count loses its fraction by truncation toward zero.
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
        // Text that ParseGuid does not accept is kept as it came instead of raising an error.
        return Value::Guid(std::string(txt, n));
    }
    case TypeId::Binary:
    case TypeId::VarBinary:
    case TypeId::Image:
        if (stype == SQLITE_INTEGER) return Convert(Value::Int(i), SqlType::Of(TypeId::BigInt), t);
        return Value::Binary(std::string(txt, n));
    default: // a text type (ReadColumnInto reads a text of one in place, as here)
        // A number found in a text column is written out, so integer 42 reads as the text 42.
        if (stype == SQLITE_INTEGER) return Value::Text(std::to_string(i));
        if (stype == SQLITE_FLOAT) return Value::Text(FormatFloat(d));
        return Value::Text(std::string(txt, n));
    }
}

// A value converted to the value kind that matches type t's storage (decimals at t's scale).
const Value& Normalize(const Value& v, const SqlType& t, Value& scratch) {
    // The result refers either to v itself or to scratch, so both must outlive its use; a value
    // that already fits is not copied. Null values and the types Null and SqlVariant pass through,
    // leaving the storage to be chosen from the value's own kind.
    if (v.IsNull() || t.id == TypeId::Null || t.id == TypeId::SqlVariant) return v;
    switch (StoreOf(t)) {
    case Store::Int:
        if (t.IsExact()) {
            if (v.Kind() == ValueKind::Decimal && v.Scale() == t.scale) return v;
            // Precision is widened to 38 so that extra digits are not held against the declared
            // precision: 12345.67 for a decimal(5,2) is converted with room for 38 digits, at
            // scale 2. Money and smallmoney are converted to t itself.
            SqlType loose = t;
            loose.precision = 38;
            return scratch = Convert(v, NaturalType(v),
                                     t.id == TypeId::Money || t.id == TypeId::SmallMoney ? t : loose);
        }
        if (t.IsDateTime()) {
            // A value of any of the three date kinds passes unconverted, even if its kind is not
            // the one t names. Other kinds, such as text, go through Convert.
            if (v.Kind() == ValueKind::DateTime || v.Kind() == ValueKind::Date || v.Kind() == ValueKind::Time)
                return v;
            return scratch = Convert(v, NaturalType(v), t);
        }
        // No range check happens here: 300 for a tinyint passes as 300, and Decode raises error
        // 8115 if it is read back as tinyint.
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
        // The declared length plays no part: text is kept whole, and other kinds are converted to
        // nvarchar with length -1.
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
    // BindValue, ResultValue and LiteralSql all switch on this after Normalize, which is what
    // makes them write the same storage class for the same value and type.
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

// Parameter numbers in SQLite start at 1. The first switch is a shortcut past Normalize and must
// stay in step with it, or a value would be stored differently depending on the path. A null value
// fails the kind tests there and is bound as NULL by the second switch.
void BindValue(sqlite3_stmt* st, int index, const Value& v0, const SqlType& t) {
    // an integer of an integer type, a decimal of its exact type's scale, a text of a text type: bound
    // as they are (what Normalize gives)
    switch (t.id) {
    case TypeId::Decimal:
    case TypeId::Numeric:
    case TypeId::Money:
    case TypeId::SmallMoney:
        if (v0.Kind() == ValueKind::Decimal && v0.Scale() == t.scale) {
            // For a decimal this is the scaled integer, so 12.50 at scale 2 is bound as 1250, the
            // form Decode reads back.
            sqlite3_bind_int64(st, index, v0.AsInt());
            return;
        }
        break;
    case TypeId::Bit:
    case TypeId::TinyInt:
    case TypeId::SmallInt:
    case TypeId::Int:
    case TypeId::BigInt:
        if (v0.Kind() == ValueKind::Int || v0.Kind() == ValueKind::Bit) {
            sqlite3_bind_int64(st, index, v0.AsInt());
            return;
        }
        break;
    case TypeId::Char:
    case TypeId::VarChar:
    case TypeId::NChar:
    case TypeId::NVarChar:
        if (v0.Kind() == ValueKind::Text) {
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the Value may
            // change or go away before the statement is stepped.
            sqlite3_bind_text(st, index, v0.Str().data(), (int)v0.Str().size(), SQLITE_TRANSIENT);
            return;
        }
        break;
    default:
        break;
    }
    // v may refer to this local, which is gone when the function returns. That is why the text and
    // blob calls below must also let SQLite take a copy.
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

// Has to give the same value as ReadColumn for the same column; the shortcuts only avoid building
// a new Value. Whoever changes how Decode treats text, int, bigint or the exact types must change
// it here too.
void ReadColumnInto(sqlite3_stmt* st, int col, const SqlType& t, Value& into) {
    sqlite3_value* v = sqlite3_column_value(st, col);
    // the text of a text column, as Decode reads it, into the room of the value's last text
    const bool text = t.id == TypeId::Char || t.id == TypeId::VarChar || t.id == TypeId::NChar ||
                      t.id == TypeId::NVarChar || t.id == TypeId::Text || t.id == TypeId::NText ||
                      t.id == TypeId::Xml; // SqlType::IsText, without the call
    if (text && sqlite3_value_type(v) == SQLITE_TEXT) {
        // The text is fetched before its byte count: fetching can convert the encoding, and the
        // count must belong to the converted form. A null pointer is read as empty text.
        const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        into.AssignText(std::string_view(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(v))));
        return;
    }
    // an integer of an integer or exact column in place, as Decode reads it (out of range: Decode raises)
    if (sqlite3_value_type(v) == SQLITE_INTEGER) {
        const int64_t i = sqlite3_value_int64(v);
        switch (t.id) {
        case TypeId::BigInt:
            into.AssignNumber(ValueKind::Int, i, 0);
            return;
        case TypeId::Int:
            if (i <= INT32_MAX && i >= INT32_MIN) {
                into.AssignNumber(ValueKind::Int, i, 0);
                return;
            }
            // An integer such as 2147483648 leaves the switch and reaches ReadSqliteValue below,
            // where Decode raises the overflow.
            break;
        case TypeId::Decimal:
        case TypeId::Numeric:
        case TypeId::Money:
        case TypeId::SmallMoney:
            into.AssignNumber(ValueKind::Decimal, i, t.scale);
            return;
        default:
            break;
        }
    }
    // Everything without a shortcut lands here: nulls, reals, blobs, and integers for types such
    // as bit, smallint or datetime.
    into = ReadSqliteValue(v, t);
}

// The storage class is read first and only the matching accessor is called, because SQLite's
// accessors convert the value when asked for another class. Decode receives zeros or a null
// pointer for the parts that do not apply.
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
        // SQLite returns a null pointer for a blob of length zero, so an empty string stands in
        // for it.
        const char* p = (const char*)sqlite3_value_blob(v);
        return Decode(type, 0, 0, p ? p : "", sqlite3_value_bytes(v), t);
    }
    default: {
        const char* p = (const char*)sqlite3_value_text(v);
        return Decode(type, 0, 0, p ? p : "", sqlite3_value_bytes(v), t);
    }
    }
}

// Hands a function's result to SQLite in the same form BindValue stores, so computed and stored
// values of one type can be compared directly.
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
        // The text may live in scratch, so SQLite has to copy it before this function returns.
        sqlite3_result_text(ctx, v.Str().data(), (int)v.Str().size(), SQLITE_TRANSIENT);
        break;
    case Store::Blob:
        sqlite3_result_blob(ctx, v.Str().data(), (int)v.Str().size(), SQLITE_TRANSIENT);
        break;
    }
}

// Writes the storage form and not the T-SQL form: a decimal 12.50 at scale 2 becomes 1250, and a
// date becomes its tick count.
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
        // A whole number gets .0 so that SQLite parses a real and not an integer, which would
        // change a division: 1/2 is 0 but 1.0/2 is 0.5. The n in the set keeps inf and nan from
        // getting the suffix, so the next test can still recognize them.
        if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
        if (s == "inf" || s == "-inf" || s == "nan") return "NULL";
        return s;
    }
    case Store::Text:
        return QuoteString(v.Str());
    case Store::Blob: {
        static const char* hx = "0123456789ABCDEF";
        std::string r = "X'";
        // The unsigned loop variable matters: with a signed char, bytes from 0x80 up would give
        // negative indexes into the digits. Byte 0xAF is written as AF, and an empty value as X''.
        for (unsigned char c : v.Str()) {
            r += hx[c >> 4];
            r += hx[c & 15];
        }
        return r + "'";
    }
    }
    return "NULL";
}

} // namespace tsql
