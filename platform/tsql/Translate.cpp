// Translation of T-SQL expressions and conditions to SQLite SQL with SQL Server's typing (the queries:
// TranslateQueries.cpp).

#include "tsql/Engine.h"
#include "tsql/Parser.h"

#include <algorithm>
#include <set>

namespace tsql {

namespace {

// Ten to the power n, the factor between an exact number and the integer it is carried as: at
// scale 2 the factor is 100, so 1.25 is carried as 125. Zero or a negative n gives 1. The result
// fits int64_t for n up to 18.
int64_t ScaleFactor(int n) {
    int64_t r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

bool IsText(const SqlType& t) {
    return t.IsText();
}
bool IsNullType(const SqlType& t) {
    return t.id == TypeId::Null;
}

// Gives an integer type the decimal precision that holds its largest value, for example 3 digits
// for tinyint's 255 and 10 for int's 2147483647, so that the decimal rules of CommonType and
// ArithOf can take integer operands. Other types come back unchanged.
SqlType IntAsDecimal(const SqlType& t) {
    switch (t.id) {
    case TypeId::Bit:
        return SqlType::Decimal(1, 0);
    case TypeId::TinyInt:
        return SqlType::Decimal(3, 0);
    case TypeId::SmallInt:
        return SqlType::Decimal(5, 0);
    case TypeId::Int:
        return SqlType::Decimal(10, 0);
    case TypeId::BigInt:
        return SqlType::Decimal(19, 0);
    default:
        return t;
    }
}

SqlType NVarCharMax() {
    return SqlType::String(TypeId::NVarChar, -1);
}

// Ends CondOf for expression kinds that give a value and not a truth value. It must stay noreturn,
// because CondOf has no return statement after that case.
[[noreturn]] void NotBoolean(const Expr& e) {
    RaiseAborting(4145, 15, 1,
                  "An expression of non-boolean type specified in a context where a condition is expected.",
                  e.line);
}

// Sets the text and the type and leaves the other fields at TExpr's defaults. A caller that wants
// the result known as a constant, a column or a chain has to mark it afterwards, or Convert,
// Compare and ChainOp will treat it as a plain expression.
TExpr Make(std::string sql, SqlType t) {
    TExpr e;
    e.sql = std::move(sql);
    e.type = t;
    return e;
}

// "(x op y)" of an operator of `group`; a left operand that is already such a chain (`x` is its text
// unchanged) is extended inside its parentheses: (a + b) + c -> (a + b + c)
TExpr ChainOp(const TExpr& a, const std::string& x, const std::string& op, const std::string& y, SqlType t,
              char group) {
    std::string sql;
    // The tests make sure that x is still the untouched text of a finished chain: the group
    // matches, the recorded length still covers the whole text, and no conversion has changed it.
    // Then dropping the last character removes the chain's own closing parenthesis: "(a + b)"
    // becomes "(a + b" and grows to "(a + b + c)". The nesting depth therefore stays the same
    // however long the chain gets.
    if (a.chain == group && a.chainLength == a.sql.size() && x.size() >= 2 && x == a.sql)
        sql = x.substr(0, x.size() - 1) + " " + op + " " + y + ")";
    else
        sql = "(" + x + " " + op + " " + y + ")";
    TExpr r = Make(std::move(sql), t);
    // Marks the result for the next operator. If later code wraps the text, its size no longer
    // equals chainLength and the mark stops counting.
    r.chain = group;
    r.chainLength = r.sql.size();
    return r;
}

// + and - share a group because they rank equally and run from left to right, so (a - b) + c may
// be written a - b + c. * has its own group: adding "* c" inside "(a + b)" would bind to b alone.
// Other operators give 0.
char ChainGroup(const std::string& op) {
    return op == "*" ? '*' : (op == "+" || op == "-") ? '+' : 0;
}

} // namespace

// The key under which variables, columns and aliases are looked up here, so that names differing
// in case meet.
std::string Fold(std::string_view s) {
    // an ASCII name (most are) in one pass; the rest as FoldName maps it
    std::string r(s.size(), '\0');
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // A byte of 0x80 or above belongs to a multi-byte character, which cannot be folded byte
        // by byte, so the partial result is dropped and the whole name starts over in FoldName.
        if (c >= 0x80) return FoldName(s);
        r[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    return r;
}

// The type in which two operands meet, used by comparisons, CASE, IN and the bitwise operators. An
// untyped NULL gives way to the other side, two texts become varchar or nvarchar, and otherwise
// the type of higher precedence wins. Where a decimal wins over an exact or integer type, a new
// decimal wide enough for both is built.
SqlType Translator::CommonType(const SqlType& a, const SqlType& b) {
    if (IsNullType(a)) return b;
    if (IsNullType(b)) return a;
    if (IsText(a) && IsText(b)) {
        bool uni = a.IsUnicode() || b.IsUnicode();
        // A negative length means max and wins over a number: 10 with max gives max, 10 with 20
        // gives 20. One Unicode side is enough to make the result nvarchar.
        int len = (a.length < 0 || b.length < 0) ? -1 : std::max(a.length, b.length);
        return SqlType::String(uni ? TypeId::NVarChar : TypeId::VarChar, len);
    }
    // Both lines must use the same test. On equal precedence a becomes hi and b becomes lo; with
    // differing tests one operand could be taken twice and the other lost.
    SqlType hi = TypePrecedence(a.id) >= TypePrecedence(b.id) ? a : b;
    SqlType lo = TypePrecedence(a.id) >= TypePrecedence(b.id) ? b : a;
    if ((hi.id == TypeId::Decimal || hi.id == TypeId::Numeric) && (lo.IsExact() || lo.IsInteger())) {
        SqlType l = lo.IsInteger() ? IntAsDecimal(lo) : lo;
        if (l.id == TypeId::Money) l = SqlType::Decimal(19, 4);
        if (l.id == TypeId::SmallMoney) l = SqlType::Decimal(10, 4);
        // The larger scale and the larger count of integer digits are chosen separately.
        // decimal(5,2) with int, read as decimal(10,0), has s = 2 and ip = max(3, 10) = 10, which
        // gives decimal(12,2).
        int s = std::max(hi.scale, l.scale);
        int ip = std::max(hi.precision - hi.scale, l.precision - l.scale);
        // Above 38 digits the scale is kept and the integer digits give way: ip = 30 with s = 20
        // gives decimal(38,20).
        return SqlType::Decimal(std::min(38, ip + s), s);
    }
    if (hi.IsInteger() && lo.IsInteger()) return hi;
    return hi;
}

// Returns the 1-based number of the parameter that carries `var`, adding it on first use, so a
// variable read several times takes one slot. The number is written into the SQL as ?N, so entries
// already handed out must keep their place in the list.
int Translator::Param(const std::string& var) {
    for (size_t i = 0; i < prep_.params.size(); ++i)
        if (prep_.params[i] == var) return (int)i + 1;
    prep_.params.push_back(var);
    return (int)prep_.params.size();
}

// Gives the SQL text that yields e as type `to`. Constants are converted during translation,
// conversions between numbers use plain SQLite arithmetic where that is enough, and the rest calls
// tsql_cvt with the codes of both types. With `forStore` a text or binary constant too long for
// its target raises an error, and values that are not constant go through tsql_fit where their
// length may matter.
std::string Translator::Convert(const TExpr& e, const SqlType& to, bool forStore) {
    const SqlType& from = e.type;
    // These targets impose no form on the value, so the text passes through. This also lets
    // CaseExpr call Convert when its results are all NULL and their common type is still Null.
    if (to.id == TypeId::Null || to.id == TypeId::SqlVariant) return e.sql;
    if (IsNullType(from)) return "NULL";
    auto fn = [&]() {
        return "tsql_cvt(" + e.sql + "," + std::to_string(TypeCode(from)) + "," +
               std::to_string(TypeCode(to)) + ")";
    };
    if (e.isConst) {
        Value v;
        try {
            v = tsql::Convert(e.constValue, from, to);
        } catch (const SqlError&) {
            // a constant that does not convert fails where its value is produced, not before: a CASE
            // branch that is not taken converts nothing
            return fn();
        }
        // For text and binary constants the original value is measured and not v, because v has
        // already been brought to the target type, whose length may have shortened it.
        if (forStore && (to.IsText() || to.IsBinary()) && to.length > 0 && !e.constValue.IsNull()) {
            std::string s = e.constValue.Kind() == ValueKind::Text || e.constValue.Kind() == ValueKind::Binary
                                ? e.constValue.Str()
                                : v.Str();
            // Binary length counts bytes and text length counts characters, so a Cyrillic letter
            // is one here although it takes two bytes in UTF-8.
            size_t n = to.IsBinary() ? s.size() : Utf8Length(s);
            // Surplus trailing blanks are given up without an error: 'ab  ' for varchar(2) goes
            // from 4 to 2 and passes, while 'abc' stays at 3 and raises 8152. A blank is one byte
            // in UTF-8, so one pop_back matches one step of n.
            while (n > (size_t)to.length && !s.empty() && s.back() == ' ') {
                s.pop_back();
                --n;
            }
            if (n > (size_t)to.length) Raise(8152, "String or binary data would be truncated.");
        }
        return LiteralSql(v, to);
    }
    std::string sql;
    // SQLite integers are 64 bits wide, so widening needs no work and the text is used as it is.
    if (from.IsInteger() && to.IsInteger()) {
        sql = e.sql;
        // Each value other than zero becomes 1, so 5 as bit is 1; a plain cut to one bit would be
        // wrong for even numbers.
        if (to.id == TypeId::Bit && from.id != TypeId::Bit) sql = "(" + e.sql + " <> 0)";
        // Narrowing, such as bigint to int, cannot reuse the text because the value may lie
        // outside the target's range.
        if (to.id != TypeId::Bit && to.id != TypeId::BigInt &&
            TypePrecedence(to.id) < TypePrecedence(from.id))
            sql = fn();
    } else if (from.IsInteger() && to.IsExact()) {
        // An exact number is carried as an integer multiplied by its scale factor: 7 as
        // decimal(10,2) becomes 7*100 = 700. At scale 0 both forms are the same integer.
        sql = to.scale > 0 ? "(" + e.sql + "*" + std::to_string(ScaleFactor(to.scale)) + ")" : e.sql;
    } else if (from.IsExact() && to.IsExact()) {
        // Only the scale decides here. Raising it is a multiplication: 1.5 at scale 1 is 15, and
        // at scale 3 it is 15*100 = 1500. Lowering it loses digits and needs tsql_rescale.
        if (to.scale == from.scale)
            sql = e.sql;
        else if (to.scale > from.scale)
            sql = "(" + e.sql + "*" + std::to_string(ScaleFactor(to.scale - from.scale)) + ")";
        else
            sql = "tsql_rescale(" + e.sql + "," + std::to_string(from.scale) + "," +
                  std::to_string(to.scale) + ")";
    } else if (from.IsExact() && to.IsInteger() && to.id != TypeId::Bit) {
        // Integer division in SQLite cuts toward zero, as decimal to int does: 2.75 at scale 2 is
        // 275, and 275/100 is 2. Money must round, so it takes tsql_rescale to scale 0 instead.
        bool money = from.id == TypeId::Money || from.id == TypeId::SmallMoney; // rounded, not truncated
        if (from.scale > 0 && money)
            sql = "tsql_rescale(" + e.sql + "," + std::to_string(from.scale) + ",0)";
        else if (from.scale > 0)
            sql = "(" + e.sql + "/" + std::to_string(ScaleFactor(from.scale)) + ")";
        else
            sql = e.sql;
        // The text is now a plain whole number, so its source type is given as bigint. Passing the
        // code of `from` would describe a scaled value that is no longer there.
        if (to.id != TypeId::BigInt)
            sql = "tsql_cvt(" + sql + "," + std::to_string(TypeCode(SqlType::Of(TypeId::BigInt))) + "," +
                  std::to_string(TypeCode(to)) + ")";
    } else if ((from.IsInteger() || from.IsExact()) && (to.id == TypeId::Float || to.id == TypeId::Real)) {
        // The scale factor is divided out in floating point: 275 at scale 2 becomes 2.75, where an
        // integer division would give 2.
        sql = from.IsExact() && from.scale > 0
                  ? "(CAST(" + e.sql + " AS REAL)/" + std::to_string(ScaleFactor(from.scale)) + ".0)"
                  : "CAST(" + e.sql + " AS REAL)";
        if (to.id == TypeId::Real) sql = "tsql_real(" + sql + ")";
    } else if ((from.id == TypeId::Float || from.id == TypeId::Real) &&
               (to.id == TypeId::Float || to.id == TypeId::Real)) {
        // SQLite keeps both types as 8-byte floating point, so real to float changes nothing,
        // while float to real still has to lose its extra precision.
        sql = from.id == TypeId::Float && to.id == TypeId::Real ? "tsql_real(" + e.sql + ")" : e.sql;
    } else if (IsText(from) && IsText(to)) {
        // Decided from the declared lengths, since the value is not known yet. A source of max
        // length counts as possibly too long, while varchar(10) into varchar(20) needs no call.
        bool needsCut = to.length > 0 && (from.length < 0 || from.length > to.length);
        // A fixed-length target goes through a function even when the lengths agree, because a
        // value shorter than its declared length has to be padded.
        bool pad = (to.id == TypeId::Char || to.id == TypeId::NChar) && to.length > 0;
        if (forStore && (needsCut || pad))
            sql = "tsql_fit(" + e.sql + "," + std::to_string(TypeCode(to)) + ")";
        else if (needsCut || pad)
            sql = fn();
        else
            sql = e.sql;
    } else if (from.IsBinary() && to.IsBinary()) {
        bool needsCut = to.length > 0 && (from.length < 0 || from.length > to.length);
        if (forStore && needsCut)
            sql = "tsql_fit(" + e.sql + "," + std::to_string(TypeCode(to)) + ")";
        else if (needsCut || to.id == TypeId::Binary)
            sql = fn();
        else
            sql = e.sql;
    } else if (from.id == to.id && (from.id == TypeId::UniqueIdentifier || from.id == TypeId::Date)) {
        sql = e.sql;
    } else if (from.IsDateTime() && to.IsDateTime() && from.id == to.id && from.scale == to.scale) {
        // A differing scale falls through to tsql_cvt, since the fraction of a second may have to
        // change.
        sql = e.sql;
    } else if ((from.id == TypeId::DateTime || from.id == TypeId::SmallDateTime || from.id == TypeId::Date) &&
               to.id == TypeId::DateTime2) {
        // Dates and times of day are carried as ticks on one scale, so a type at least as fine
        // takes the number unchanged. The other direction, datetime2 to datetime or datetime to
        // date, drops precision and is left to tsql_cvt.
        sql = e.sql;
    } else if ((from.id == TypeId::Date) && (to.id == TypeId::DateTime || to.id == TypeId::SmallDateTime)) {
        sql = e.sql;
    } else {
        sql = fn();
        // The value is first converted to the max form of the type and then handed to tsql_fit,
        // which so receives it at full length. Converting straight to the target could shorten it
        // before its length is looked at.
        if (forStore && (to.IsText() || to.IsBinary()) && to.length > 0)
            sql = "tsql_fit(tsql_cvt(" + e.sql + "," + std::to_string(TypeCode(from)) + "," +
                  std::to_string(
                      TypeCode(SqlType::String(to.IsBinary() ? TypeId::VarBinary : TypeId::NVarChar, -1))) +
                  ")," + std::to_string(TypeCode(to)) + ")";
    }
    return sql;
}

// As Convert, but keeps the other attributes of e, such as its collation, and holds constValue in
// step with the new text and type.
TExpr Translator::ConvertExpr(const TExpr& e, const SqlType& to) {
    TExpr r = e;
    r.sql = Convert(e, to);
    r.type = to;
    if (e.isConst) r.constValue = tsql::Convert(e.constValue, e.type, to);
    // A converted column no longer counts as a column, so its collation stops taking part in the
    // choice Compare makes; converting to the type it already has changes nothing.
    r.isColumn = r.isColumn && e.type == to;
    return r;
}

std::string Translator::Compare(const TExpr& a, const TExpr& b, const std::string& op) {
    if (IsText(a.type) && IsText(b.type)) {
        // The first that applies wins: a COLLATE clause on the left, one on the right, the
        // collation of a column on the left, one on the right, and CI when neither side has one.
        Collation c = Collation::CI;
        if (a.explicitColl)
            c = a.coll;
        else if (b.explicitColl)
            c = b.coll;
        else if (a.isColumn)
            c = a.coll;
        else if (b.isColumn)
            c = b.coll;
        // In SQLite a COLLATE written on one operand governs the whole comparison, so one on the
        // right is enough. If the left text carries its own, SQLite prefers that one, and it is
        // the same as c.
        return "(" + a.sql + " " + op + " " + b.sql + " COLLATE " + CollationSqlName(c) + ")";
    }
    SqlType t = CommonType(a.type, b.type);
    // Text against another type is compared in that other type, whatever the precedence: a varchar
    // column against 5 is compared as int. An untyped NULL is left out, as its type would give
    // Convert nothing to convert to.
    if (IsText(a.type) && !IsText(b.type) && !IsNullType(b.type)) t = b.type;
    if (IsText(b.type) && !IsText(a.type) && !IsNullType(a.type)) t = a.type;
    // an integer column against a wider literal keeps the column's type when the literal fits
    return "(" + Convert(a, t) + " " + op + " " + Convert(b, t) + ")";
}

// ---- expressions ----

TExpr Translator::VariableExpr(const tsql::Expr& e) {
    // Looks for the name first among the arguments of an inlined function and then among the
    // variables of the frame. A frame variable is read through tsql_live or as a bound parameter.
    std::string key = Fold(e.name);
    auto sub = substitutions.find(key);
    if (sub != substitutions.end()) {
        // With no further part lifted since the substitutions were set, the argument's text can
        // stand where it is. Inside a deeper part it has to go through Capture.
        if (lifts_.size() <= substitutionLifts_) return sub->second;
        TExpr a = sub->second; // an inline function's argument, read inside a part lifted out of its body
        a.sql = Capture(a.sql, substitutionLifts_, true);
        // The captured text need not be the parenthesized chain that the copied mark describes, so
        // the mark is cleared to keep ChainOp from cutting it open.
        a.chain = 0;
        return a;
    }
    Variable* v = frame_.Find(key);
    if (!v) {
        RaiseAborting(137, 15, 2, "Must declare the scalar variable \"" + e.name + "\".", e.line);
    }
    // A table variable exists under this name but has no scalar value, so it gives the same error
    // as an undeclared one.
    if (v->table) {
        RaiseAborting(137, 15, 2, "Must declare the scalar variable \"" + e.name + "\".", e.line);
    }
    // A bound parameter has one value for a whole run of the statement. While liveItems_ is set,
    // the variables listed in liveVars are therefore read by a function call, with their index as
    // its argument.
    if (liveItems_) {
        auto live = liveVars.find(key);
        if (live != liveVars.end()) return Make("tsql_live(" + std::to_string(live->second) + ")", v->type);
    }
    return Make(Capture("?" + std::to_string(Param(key)), 0, false), v->type);
}

TExpr Translator::GlobalExpr(const tsql::Expr& e) {
    const std::string& n = e.name;
    // Reads a value the engine supplies at run time as a parameter. The keys beginning with $
    // share Param's list with the variables, so repeated reads reuse one number; the other globals
    // below are written into the text as literals.
    auto special = [&](const char* key, SqlType t) {
        return Make(Capture("?" + std::to_string(Param(key)), 0, false), t);
    };
    if (n == "@@ROWCOUNT") return special("$rowcount", SqlType::Of(TypeId::Int));
    if (n == "@@ERROR") return special("$error", SqlType::Of(TypeId::Int));
    if (n == "@@IDENTITY") return special("$identity", SqlType::Decimal(38, 0));
    if (n == "@@TRANCOUNT") return special("$trancount", SqlType::Of(TypeId::Int));
    if (n == "@@NESTLEVEL") return special("$nestlevel", SqlType::Of(TypeId::Int));
    if (n == "@@FETCH_STATUS") return Make("-1", SqlType::Of(TypeId::Int));
    if (n == "@@SPID") return Make("52", SqlType::Of(TypeId::SmallInt));
    if (n == "@@DATEFIRST") return special("$datefirst", SqlType::Of(TypeId::TinyInt));
    if (n == "@@VERSION")
        return Make(QuoteString("Corvalt embedded T-SQL engine on SQLite"),
                    SqlType::String(TypeId::NVarChar, 300));
    if (n == "@@SERVERNAME") return Make("'localhost'", SqlType::String(TypeId::NVarChar, 128));
    if (n == "@@LANGUAGE")
        return Make(QuoteString(eng_.language->name), SqlType::String(TypeId::NVarChar, 128));
    if (n == "@@LANGID") return Make(std::to_string(eng_.language->langid), SqlType::Of(TypeId::SmallInt));
    if (n == "@@MAX_PRECISION") return Make("38", SqlType::Of(TypeId::TinyInt));
    NotSupported(n);
}

TExpr Translator::Column(const tsql::Expr& e, Scope* s) {
    // Searches from the innermost scope outwards and stops at the first one that knows the name.
    // This is what lets a subquery read columns of the query around it, and what makes an inner
    // column hide an outer one of the same name.
    const std::string& colName = e.parts.back();
    std::string col = Fold(colName);
    std::vector<std::string> qual;
    for (size_t i = 0; i + 1 < e.parts.size(); ++i)
        qual.push_back(Fold(e.parts[i]));
    for (Scope* sc = s; sc; sc = sc->outer) {
        const ScopeColumn* found = nullptr;
        int hits = 0;
        for (const ScopeSource& src : sc->sources) {
            if (!qual.empty()) {
                // Only the last qualifier is compared, t in dbo.T.c. It has to be the alias of the
                // source; the name of a table that has another alias is accepted only when a
                // further qualifier such as dbo stands before it.
                const std::string& q = qual.back();
                if (q != src.alias && !(src.alias == src.tableName && q == src.tableName) &&
                    !(q == src.tableName && qual.size() >= 2))
                    continue;
            }
            for (const ScopeColumn& c : src.columns) {
                if (Fold(c.name) == col) {
                    found = &c;
                    ++hits;
                    // One hit per source is enough, because the ambiguity test counts sources and
                    // not columns.
                    break;
                }
            }
        }
        // Tested before moving outwards: two matches in one scope are an error even if an outer
        // scope has a single one.
        if (hits > 1) {
            RaiseAborting(209, 16, 1, "Ambiguous column name '" + colName + "'.", e.line);
        }
        if (found) {
            std::string sql = found->sql;
            if (sc == captureScope_) {
                // read from the ordered rows the select list runs over
                size_t k = 0;
                // Each distinct column text gets one slot. The first column read becomes
                // "__a"."__k0", the next different one "__k1", and a repeated read finds its
                // earlier slot. The order of captured_ must not change afterwards, as the names
                // are already in the text.
                while (k < captured_.size() && captured_[k] != sql)
                    ++k;
                if (k == captured_.size()) captured_.push_back(sql);
                sql = "\"__a\".\"__k" + std::to_string(k) + "\"";
            }
            // Comes after the renaming above, so that a lifted part carries the captured column
            // and not the source column it stands for.
            if (!lifts_.empty()) sql = Capture(sql, LiftsOutside(sc), true);
            TExpr t = Make(sql, found->type);
            // Marks the text as a plain column, which makes Compare and OrderBy use the collation
            // set below instead of CI.
            t.isColumn = true;
            t.coll = found->coll;
            t.nullable = found->nullable;
            t.baseTable = found->baseTable;
            t.baseColumn = found->baseColumn;
            t.identity = found->identity;
            return t;
        }
        // ORDER BY may name a select-list alias
        if (qual.empty() && sc == s && sc->selectAliases) {
            // Reached when no source of this scope has the name, so in an expression such as ORDER
            // BY x + 1 a source column x wins over an alias x. For a bare name OrderBy itself
            // tries the aliases first.
            for (const auto& [alias, te] : *sc->selectAliases) {
                if (Fold(alias) != col) continue;
                if (lifts_.empty()) return te;
                TExpr a = te;
                a.sql = Capture(a.sql, LiftsOutside(sc), true);
                a.chain = 0;
                return a;
            }
        }
    }
    // The message depends on how the name was written: a qualified name is quoted in full as error
    // 4104, and a bare one becomes error 207.
    if (!qual.empty()) {
        std::string full;
        for (size_t i = 0; i < e.parts.size(); ++i)
            full += (i ? "." : "") + e.parts[i];
        RaiseAborting(4104, 16, 1, "The multi-part identifier \"" + full + "\" could not be bound.", e.line);
    }
    RaiseAborting(207, 16, 1, "Invalid column name '" + colName + "'.", e.line);
}

TExpr Translator::ExprOf(const tsql::Expr& e, Scope* s) {
    // Values and conditions are translated apart: a predicate is an error here, and CondOf rejects
    // the kinds that give a value.
    switch (e.kind) {
    case ExprKind::Literal: {
        TExpr t = Make(LiteralSql(e.value, e.type), e.type);
        t.isConst = true;
        // The value is kept beside its text so that Convert and CastExpr can convert the literal
        // during translation and not in the running statement.
        t.constValue = e.value;
        t.nullable = e.value.IsNull();
        return t;
    }
    case ExprKind::Variable:
        return VariableExpr(e);
    case ExprKind::Global:
        return GlobalExpr(e);
    case ExprKind::Column: {
        if (e.parts.size() == 1 && !s) {
            // a bare word where no table is in scope
            RaiseAborting(207, 16, 1, "Invalid column name '" + e.parts[0] + "'.", e.line);
        }
        return Column(e, s);
    }
    case ExprKind::Unary: {
        TExpr a = Expr(*e.args[0], s);
        if (e.op == "~")
            return Make("(~" + Convert(a, a.type.IsInteger() ? a.type : SqlType::Of(TypeId::BigInt)) + ")",
                        a.type.IsInteger() ? a.type : SqlType::Of(TypeId::BigInt));
        // Negated text is read as float, and an untyped NULL takes int, so that the result has a
        // numeric type for the operators around it.
        SqlType t = IsText(a.type) ? SqlType::Of(TypeId::Float) : a.type;
        if (IsNullType(t)) t = SqlType::Of(TypeId::Int);
        return Make("(-" + Convert(a, t) + ")", t);
    }
    case ExprKind::Binary:
        return Arith(e, s);
    case ExprKind::Compare:
    case ExprKind::And:
    case ExprKind::Or:
    case ExprKind::Not:
    case ExprKind::IsNull:
    case ExprKind::Like:
    case ExprKind::Between:
    case ExprKind::InList:
    case ExprKind::InQuery:
    case ExprKind::Exists:
    case ExprKind::Quantified: {
        // a predicate where a value is expected (e.g. IIF's first argument handled elsewhere)
        RaiseAborting(102, 15, 1,
                      "Incorrect syntax near '" +
                          std::string(e.kind == ExprKind::Compare ? e.op : "predicate") + "'.",
                      e.line);
    }
    case ExprKind::Subquery:
        return Subquery(*e.query, s);
    case ExprKind::Case:
        return CaseExpr(e, s);
    case ExprKind::Func:
        return Function(e, s);
    case ExprKind::Cast:
        return CastExpr(e, s);
    case ExprKind::Collate: {
        TExpr a = Expr(*e.args[0], s);
        Collation c;
        if (!CollationFromName(e.name, c)) NotSupported("collation " + e.name);
        if (!IsText(a.type)) {
            RaiseAborting(447, 16, 1,
                          "Expression type " + std::string(a.type.BaseName()) +
                              " is invalid for COLLATE clause.",
                          e.line);
        }
        a.coll = c;
        // An explicit collation outranks a column's in Compare, which is also why isColumn is
        // cleared below.
        a.explicitColl = true;
        // The wrapping makes the text longer than chainLength, so a following + opens new
        // parentheses instead of adding its operand behind the COLLATE.
        a.sql = "(" + a.sql + " COLLATE " + CollationSqlName(c) + ")";
        a.isColumn = false;
        return a;
    }
    }
    NotSupported("this expression");
}

TExpr Translator::Arith(const tsql::Expr& e, Scope* s) {
    // a chain a + b - c * d (a left-deep tree) walked along its left side without recursion: only the
    // right operands, nested no deeper than their parentheses, recurse
    std::vector<const tsql::Expr*> spine;
    const tsql::Expr* cur = &e;
    for (; cur->kind == ExprKind::Binary; cur = cur->args[0].get())
        spine.push_back(cur);
    TExpr acc = Expr(*cur, s);
    // The spine was collected from the outermost operator inwards and is read backwards. For a + b
    // - c it holds - and then +, so acc goes from a to a + b and then to a + b - c.
    for (size_t i = spine.size(); i-- > 0;) {
        TExpr b = Expr(*spine[i]->args[1], s);
        acc = ArithOf(*spine[i], std::move(acc), std::move(b));
    }
    return acc;
}

// An operand of + of texts: under SET CONCAT_NULL_YIELDS_NULL OFF a NULL is read as '' (a chain of + is
// never NULL then: its operands were read so as it grew).
std::string Translator::ConcatOperand(const TExpr& x, bool left) const {
    if (eng_.concatNullYieldsNull) return x.sql;
    // A chain on the left stays unwrapped so that ChainOp still finds its own text and can extend
    // it. Wrapping it would nest one more ifnull for each operand.
    if (left && x.chain == '|' && x.chainLength == x.sql.size()) return x.sql;
    return "ifnull(" + x.sql + ",'')";
}

TExpr Translator::ArithOf(const tsql::Expr& e, TExpr a, TExpr b) {
    // The order of the branches is part of the typing: text, dates, binary and the type errors
    // come first, then bitwise operators, float, integers and exact numbers. A branch that applies
    // returns or raises, so the later ones rely on the earlier types being gone.
    const std::string& op = e.op;
    // An untyped NULL counts as text beside a text, so 'a' + NULL is a concatenation. With NULL on
    // both sides there is no text to decide that, and the case is left to the branches below.
    bool at = IsText(a.type) || IsNullType(a.type), bt = IsText(b.type) || IsNullType(b.type);
    if (op == "+" && at && bt && !(IsNullType(a.type) && IsNullType(b.type))) {
        SqlType t = CommonType(a.type, b.type);
        if (t.length > 0) {
            // CommonType gave the longer length, but a concatenation needs the sum: 10 and 20 give
            // 30. An untyped NULL adds nothing. nvarchar 3000 and 2000 would give 5000, above the
            // limit of 4000, and is cut.
            int la = IsNullType(a.type) ? 0 : a.type.length, lb = IsNullType(b.type) ? 0 : b.type.length;
            int len = (la < 0 || lb < 0) ? -1 : la + lb;
            int lim = t.IsUnicode() ? 4000 : 8000;
            if (len > lim) {
                // neither side is max: the result is cut at 8000 bytes (4000 characters)
                t.length = lim;
                // The result carries no chain mark, so a further + is added outside substr. If it
                // were added inside, the cut would come after that operand and not before it.
                return Make("substr(" + ConcatOperand(a, false) + " || " + ConcatOperand(b, false) + ",1," +
                                std::to_string(lim) + ")",
                            t);
            }
            t.length = len;
        }
        if (t.id == TypeId::Text || t.id == TypeId::NText) {
            RaiseAborting(402, 16, 1,
                          std::string("The data types ") + a.type.BaseName() + " and " + b.type.BaseName() +
                              " are incompatible in the add operator.",
                          e.line);
        }
        return ChainOp(a, ConcatOperand(a, true), "||", ConcatOperand(b, false), t, '|');
    }
    // dates: datetime +/- number (days), datetime - datetime
    if (a.type.IsDateTime() || b.type.IsDateTime()) {
        // d is the date and n the other operand; when both are dates, d is a. They are references,
        // so their addresses still tell on which side the date stood.
        const TExpr& d = a.type.IsDateTime() ? a : b;
        const TExpr& n = a.type.IsDateTime() ? b : a;
        if (d.type.id != TypeId::DateTime && d.type.id != TypeId::SmallDateTime) {
            RaiseAborting(8117, 16, 1,
                          std::string("Operand data type ") + d.type.BaseName() + " is invalid for " +
                              (op == "+" ? "add" : "subtract") + " operator.",
                          e.line);
        }
        if ((op != "+" && op != "-") || (op == "+" && n.type.IsDateTime() && false))
            NotSupported("this date arithmetic");
        // The ticks of 1900-01-01, the zero point of datetime arithmetic. A difference loses that
        // offset and needs it added back, and a sum holds it twice and drops one: 1900-01-03 minus
        // 1900-01-02 is one day past the zero point, 1900-01-02.
        std::string base = std::to_string(DaysFromCivil(1900, 1, 1) * kTicksPerDay);
        SqlType dt = d.type;
        if (n.type.IsDateTime()) {
            // datetime +/- datetime: both as offsets from 1900-01-01
            std::string expr = op == "+" ? "(" + a.sql + " + " + b.sql + " - " + base + ")"
                                         : "(" + a.sql + " - " + b.sql + " + " + base + ")";
            return Make(expr, SqlType::Of(TypeId::DateTime));
        }
        std::string days;
        // Whole days are multiplied exactly as integers. A fraction such as 0.5 is multiplied in
        // floating point and rounded to a whole tick, so that the sum stays an integer like other
        // date values.
        if (n.type.IsInteger())
            days = "(" + Convert(n, SqlType::Of(TypeId::BigInt)) + "*" + std::to_string(kTicksPerDay) + ")";
        else
            days = "CAST(round(" + Convert(n, SqlType::Of(TypeId::Float)) + "*" +
                   std::to_string(kTicksPerDay) + ".0) AS INTEGER)";
        if (op == "-" && &d == &b) NotSupported("number minus datetime");
        std::string expr = "(" + d.sql + (op == "+" ? " + " : " - ") + days + ")";
        // A fraction of a day can land between the steps that datetime or smalldatetime can hold,
        // so the sum is read as datetime2 and converted back to the date's own type. Whole days
        // leave the time of day as it was.
        if (!n.type.IsInteger())
            expr = "tsql_cvt(" + expr + "," + std::to_string(TypeCode(SqlType::Of(TypeId::DateTime2))) + "," +
                   std::to_string(TypeCode(dt)) + ")";
        return Make(expr, dt);
    }
    // The + of two texts has returned above. For the remaining operators two texts offer no number
    // type that either could be converted to.
    if ((IsText(a.type) && IsText(b.type))) {
        RaiseAborting(8117, 16, 1,
                      std::string("Operand data type ") + a.type.BaseName() + " is invalid for " +
                          (op == "-"   ? "subtract"
                           : op == "*" ? "multiply"
                           : op == "/" ? "divide"
                                       : "modulo") +
                          " operator.",
                      e.line);
    }
    if (op == "+" && (a.type.IsBinary() || IsNullType(a.type)) && (b.type.IsBinary() || IsNullType(b.type))) {
        int len = (a.type.length < 0 || b.type.length < 0) ? -1 : a.type.length + b.type.length;
        return Make("tsql_binconcat(" + a.sql + "," + b.sql + ")",
                    SqlType::String(TypeId::VarBinary, len > 8000 ? -1 : len));
    }
    if (a.type.id == TypeId::UniqueIdentifier || b.type.id == TypeId::UniqueIdentifier || a.type.IsBinary() ||
        b.type.IsBinary()) {
        RaiseAborting(8117, 16, 1,
                      std::string("Operand data type ") +
                          (a.type.id == TypeId::UniqueIdentifier || a.type.IsBinary() ? a.type.BaseName()
                                                                                      : b.type.BaseName()) +
                          " is invalid for " +
                          (op == "+"   ? "add"
                           : op == "-" ? "subtract"
                           : op == "*" ? "multiply"
                                       : "divide") +
                          " operator.",
                      e.line);
    }
    // numbers: text operands convert to the other side's type
    SqlType ta = IsNullType(a.type) ? b.type : a.type, tb = IsNullType(b.type) ? a.type : b.type;
    // ta and tb are the types the operands count as in the arithmetic: in '5' * 2 ta becomes int.
    // a.type itself stays text, so Convert still knows what it starts from.
    if (IsText(ta)) ta = tb;
    if (IsText(tb)) tb = ta;
    if (IsNullType(ta) && IsNullType(tb)) ta = tb = SqlType::Of(TypeId::Int);
    if (op == "&" || op == "|" || op == "^") {
        SqlType t = CommonType(ta, tb);
        if (!t.IsInteger()) {
            RaiseAborting(402, 16, 1,
                          std::string("The data types ") + ta.BaseName() + " and " + tb.BaseName() +
                              " are incompatible in the '" + op + "' operator.",
                          e.line);
        }
        std::string x = Convert(a, t), y = Convert(b, t);
        // SQLite has no exclusive-or operator, so it is built from the others: for 6 ^ 3, (6 | 3)
        // & ~(6 & 3) is 7 & ~2 = 5. Both operand texts appear twice in the result.
        if (op == "^") return Make("((" + x + " | " + y + ") & ~(" + x + " & " + y + "))", t);
        return Make("(" + x + " " + op + " " + y + ")", t);
    }
    bool isFloat =
        ta.id == TypeId::Float || ta.id == TypeId::Real || tb.id == TypeId::Float || tb.id == TypeId::Real;
    if (isFloat) {
        // float with anything is float; real with anything but float is real, its result rounded to a real
        bool real = ta.id != TypeId::Float && tb.id != TypeId::Float;
        SqlType t = SqlType::Of(real ? TypeId::Real : TypeId::Float);
        std::string x = Convert(a, t), y = Convert(b, t);
        // Division goes through a function because SQLite's own / gives NULL for a zero divisor,
        // where T-SQL by default raises an error.
        if (real && op == "/") return Make("tsql_real(tsql_fdiv(" + x + "," + y + "))", t);
        if (real && op != "%") {
            // a chain of one operator stays one call, tsql_real((a + b + c)), rounded at its end (else each
            // operand would nest a call in SQLite's parser); its groups are not float's, whose chain would
            // extend the text inside the call
            const char group = ChainGroup(op) == '*' ? 'm' : 'r';
            const std::string head = "tsql_real(";
            TExpr inner = a;
            std::string ix = x;
            if (a.chain == group && a.chainLength == a.sql.size() && x == a.sql) {
                // Takes the call off again: "tsql_real((a + b))" loses its head and its last
                // parenthesis and leaves "(a + b)". That inner text is marked with the ordinary
                // group, so ChainOp extends it to "(a + b + c)" before the call is put back around
                // it.
                ix = x.substr(head.size(), x.size() - head.size() - 1);
                inner = Make(ix, t);
                inner.chain = ChainGroup(op);
                inner.chainLength = ix.size();
            }
            TExpr r = ChainOp(inner, ix, op, y, t, ChainGroup(op));
            r.sql = head + r.sql + ")";
            r.chain = group;
            // The length has to cover the call as well, since the next step compares it with the
            // whole text.
            r.chainLength = r.sql.size();
            return r;
        }
        if (op == "/") return Make("tsql_fdiv(" + x + "," + y + ")", t);
        if (op == "%")
            RaiseAborting(402, 16, 1,
                          std::string("The data types ") + ta.BaseName() + " and " + tb.BaseName() +
                              " are incompatible in the modulo operator.",
                          e.line);
        return ChainOp(a, x, op, y, t, ChainGroup(op));
    }
    if (ta.IsInteger() && tb.IsInteger()) {
        // The result is at least int, so tinyint + tinyint is int, and one bigint operand makes it
        // bigint.
        SqlType t = TypePrecedence(ta.id) >= TypePrecedence(tb.id) ? ta : tb;
        if (t.id == TypeId::Bit || t.id == TypeId::TinyInt || t.id == TypeId::SmallInt)
            t = SqlType::Of(TypeId::Int);
        if (ta.id == TypeId::BigInt || tb.id == TypeId::BigInt) t = SqlType::Of(TypeId::BigInt);
        // Integer operands keep their own type, since SQLite calculates in 64 bits either way and
        // a conversion would add nothing. Text and untyped NULL take the result type: in a
        // smallint column + '7' the text becomes int.
        std::string x = Convert(a, ta.IsInteger() && IsText(a.type) ? t
                                                                    : (IsText(a.type)       ? t
                                                                       : a.type.IsInteger() ? a.type
                                                                                            : t));
        std::string y = Convert(b, IsText(b.type) ? t : b.type.IsInteger() ? b.type : t);
        if (op == "/") return Make("tsql_idiv(" + x + "," + y + ")", t);
        if (op == "%") return Make("tsql_imod(" + x + "," + y + ")", t);
        return ChainOp(a, x, op, y, t, ChainGroup(op));
    }
    // exact arithmetic on scaled integers
    bool money = ta.id == TypeId::Money || tb.id == TypeId::Money || ta.id == TypeId::SmallMoney ||
                 tb.id == TypeId::SmallMoney;
    bool anyDecimal = ta.id == TypeId::Decimal || ta.id == TypeId::Numeric || tb.id == TypeId::Decimal ||
                      tb.id == TypeId::Numeric;
    // Money rules apply unless a decimal that ranks above money takes part; in that case the
    // decimal rules further down decide the type.
    if (money && !(anyDecimal && TypePrecedence(TypeId::Money) < TypePrecedence(TypeId::Decimal))) {
        SqlType t = SqlType::Of(TypeId::Money);
        std::string x = Convert(a, t), y = Convert(b, t);
        if (op == "+" || op == "-") return ChainOp(a, x, op, y, t, '+');
        // The number after each operand is its scale and the last one is the scale of the result.
        // The raw product of two values at scale 4 would be at scale 8, so a plain * cannot be
        // used.
        if (op == "*") return Make("tsql_dmul(" + x + ",4," + y + ",4,4)", t);
        if (op == "/") return Make("tsql_ddiv(" + x + ",4," + y + ",4,4)", t);
        return Make("tsql_imod(" + x + "," + y + ")", t); // %: both at money's scale
    }
    SqlType da = ta.IsInteger() ? IntAsDecimal(ta) : ta, db = tb.IsInteger() ? IntAsDecimal(tb) : tb;
    // an integer constant takes the precision of its digits
    auto digits = [](const TExpr& x, SqlType& d) {
        // The constant 125 counts as decimal(3,0) and not as int's decimal(10,0): the loop divides
        // 125 to 12 and to 1 and counts 3 digits. This keeps results narrow, for example
        // decimal(5,2) * 125 has precision 5 + 3 + 1 = 9.
        if (x.isConst && x.constValue.Kind() == ValueKind::Int) {
            int64_t v = x.constValue.AsInt();
            int n = 1;
            for (v = v < 0 ? -v : v; v >= 10; v /= 10)
                ++n;
            d = SqlType::Decimal(n, 0);
        }
    };
    digits(a, da);
    digits(b, db);
    if (da.id == TypeId::Money) da = SqlType::Decimal(19, 4);
    if (db.id == TypeId::SmallMoney) db = SqlType::Decimal(10, 4);
    int p1 = da.precision, s1 = da.scale, p2 = db.precision, s2 = db.scale;
    auto limit = [](int& p, int& s) {
        // Above 38 digits the integer part has priority, and the scale shrinks, but not below the
        // smaller of 6 and its own value. p = 40 with s = 20 has ip = 20 and becomes (38,18); p =
        // 45 with s = 10 has ip = 35 and becomes (38,6).
        if (p > 38) {
            int ip = p - s;
            s = std::max(38 - ip, std::min(s, 6));
            p = 38;
        }
    };
    if (op == "+" || op == "-") {
        int sc = std::max(s1, s2);
        // The extra digit is for the carry. decimal(5,2) + decimal(4,3) has sc = 3 and p = max(3,
        // 1) + 3 + 1 = 7, which gives decimal(7,3).
        int p = std::max(p1 - s1, p2 - s2) + sc + 1;
        limit(p, sc);
        SqlType t = SqlType::Decimal(p, sc);
        // Both operands are brought to the common scale, after which their integers add directly:
        // 1.25 + 0.005 at scale 3 is 1250 + 5 = 1255. Precision 38 leaves room, so that the
        // conversion is about the scale alone.
        return ChainOp(a, Convert(a, SqlType::Decimal(38, sc)), op, Convert(b, SqlType::Decimal(38, sc)), t,
                       '+');
    }
    std::string x = Convert(a, SqlType::Decimal(38, s1)), y = Convert(b, SqlType::Decimal(38, s2));
    if (op == "*") {
        // A product adds the scales: decimal(5,2) * decimal(4,1) gives p = 10 and sc = 3. The
        // scale is afterwards held to 18, the last one whose factor of ten fits int64_t.
        int p = p1 + p2 + 1, sc = s1 + s2;
        limit(p, sc);
        sc = std::min(sc, 18);
        return Make("tsql_dmul(" + x + "," + std::to_string(s1) + "," + y + "," + std::to_string(s2) + "," +
                        std::to_string(sc) + ")",
                    SqlType::Decimal(p, sc));
    }
    if (op == "/") {
        int sc = std::max(6, s1 + p2 + 1);
        int p = p1 - s1 + s2 + sc;
        limit(p, sc);
        int ip = p - sc;
        // Aims at 18 digits in all, yet keeps at least 6 decimals. decimal(18,2) / decimal(10,0)
        // starts with sc = 13 and p = 29, so ip = 16; 18 - 16 leaves 2, which is raised to 6, and
        // the type is decimal(29,6).
        int ours = std::max(6, std::min(sc, 18 - ip));
        ours = std::min(ours, sc);
        return Make("tsql_ddiv(" + x + "," + std::to_string(s1) + "," + y + "," + std::to_string(s2) + "," +
                        std::to_string(ours) + ")",
                    SqlType::Decimal(p, ours));
    }
    if (op == "%") {
        // both at the larger scale, the remainder is at it too; its sign is the dividend's
        int sc = std::max(s1, s2);
        // A remainder is no larger than either operand, so the smaller count of integer digits is
        // enough: decimal(5,2) % decimal(4,1) gives decimal(5,2). The lower bound of 1 keeps the
        // precision valid.
        SqlType t = SqlType::Decimal(std::max(1, std::min(p1 - s1, p2 - s2) + sc), sc);
        return Make("tsql_imod(" + Convert(a, SqlType::Decimal(38, sc)) + "," +
                        Convert(b, SqlType::Decimal(38, sc)) + ")",
                    t);
    }
    NotSupported("operator " + op);
}

TExpr Translator::CaseExpr(const tsql::Expr& e, Scope* s) {
    std::vector<std::string> conds;
    std::vector<TExpr> results;
    size_t i = 0;
    TExpr operand;
    if (e.hasOperand) operand = Expr(*e.args[i++], s);
    // The arguments are the operand if there is one, then WHEN and THEN in pairs, then ELSE. CASE
    // x WHEN 1 THEN 'a' ELSE 'b' has four of them, so end is 3 and the loop handles the one pair
    // at index 1 and 2.
    size_t end = e.args.size() - (e.hasElse ? 1 : 0);
    std::vector<TExpr> whens;
    for (; i + 1 < end + 1 && i < end; i += 2) {
        if (e.hasOperand)
            whens.push_back(Expr(*e.args[i], s));
        else
            conds.push_back(Cond(*e.args[i], s));
        // Results are added in step with whens or conds, so index k means the same branch in both
        // lists. ELSE is added after the loop and is therefore results.back().
        results.push_back(Expr(*e.args[i + 1], s));
    }
    if (e.hasElse) results.push_back(Expr(*e.args.back(), s));
    // Starting from Null makes CommonType take the first result's type as it is; if the results
    // are all NULL, the type stays Null.
    SqlType t = SqlType::Of(TypeId::Null);
    for (const TExpr& r : results)
        t = CommonType(t, r.type);
    // CASE x WHEN a ... WHEN b: x = a, x = b each as a comparison; an operand more than a column or a value is
    // written once, as SQLite's own CASE x WHEN, its values converted to the type they all compare in (so
    // that CASE over CASE ... WHEN stays as long as it is written)
    std::string sql = "CASE";
    if (e.hasOperand) {
        // An operand of more than 64 bytes is worth writing once. texts and others record which
        // sorts of type occur among the operand and the WHEN values, since the short form works
        // with one common type.
        bool once = operand.sql.size() > 64, texts = IsText(operand.type), others = !texts;
        SqlType common = operand.type;
        for (const TExpr& w : whens) {
            // A WHEN value with its own COLLATE, or an untyped NULL, needs a comparison of its
            // own, which the short form cannot give it.
            if (w.explicitColl || IsNullType(w.type)) once = false;
            (IsText(w.type) ? texts : others) = true;
            common = CommonType(common, w.type);
        }
        if (once && !(texts && others)) {
            if (texts) {
                Collation c = operand.explicitColl || operand.isColumn ? operand.coll : Collation::CI;
                // SQLite evaluates this form as operand = value for each WHEN with the operand on
                // the left, so one COLLATE on the operand governs them all.
                sql += " " + operand.sql + " COLLATE " + CollationSqlName(c);
                for (size_t k = 0; k < whens.size(); ++k)
                    sql += " WHEN " + whens[k].sql + " THEN " + Convert(results[k], t);
            } else {
                sql += " " + Convert(operand, common);
                for (size_t k = 0; k < whens.size(); ++k)
                    sql += " WHEN " + Convert(whens[k], common) + " THEN " + Convert(results[k], t);
            }
        } else {
            // The comparisons become ordinary conditions, and the loop below writes them as it
            // does those of a CASE without an operand. After the short form conds is empty and
            // that loop adds nothing.
            for (const TExpr& w : whens)
                conds.push_back(Compare(operand, w, "="));
        }
    }
    // text results with different lengths: the longest
    for (size_t k = 0; k < conds.size(); ++k)
        sql += " WHEN " + conds[k] + " THEN " + Convert(results[k], t);
    if (e.hasElse) sql += " ELSE " + Convert(results.back(), t);
    sql += " END";
    return Make(sql, t);
}

TExpr Translator::CastExpr(const tsql::Expr& e, Scope* s) {
    TExpr a = Expr(*e.args[0], s);
    SqlType to = e.type;
    if ((to.IsText() || to.IsBinary()) && to.length == 1 && !e.isConvert && false) to.length = 30;
    // -1 stands for no style given. A given style must be constant, because its number is written
    // into the call.
    int style = -1;
    if (e.args.size() > 1) {
        TExpr st = Expr(*e.args[1], s);
        if (!st.isConst) NotSupported("a CONVERT style that is not a constant");
        style = (int)st.constValue.AsInt();
    }
    // CAST(x AS varchar) without a length is varchar(30)
    if (e.isConvert || !e.isConvert) {
        // the parser gives char types length 1 when none is written; CAST/CONVERT make that 30
    }
    // TRY_CAST is kept out even for constants: a conversion that fails there has to yield NULL, so
    // it is left to tsql_cvt with its last argument set to 1.
    if (a.isConst && !e.tryCast) {
        Value v = tsql::Convert(a.constValue, a.type, to, style);
        TExpr r = Make(LiteralSql(v, to), to);
        r.isConst = true;
        r.constValue = v;
        return r;
    }
    if (e.tryCast && !IsText(a.type) && !IsNullType(a.type) && !a.type.IsBinary()) {
        // TRY_CAST and TRY_CONVERT fail, as CAST does, where the types never convert (529): a value of the
        // argument's type tells
        Value sample;
        const int64_t day0 = DaysFromCivil(1900, 1, 1) * kTicksPerDay;
        switch (a.type.id) {
        case TypeId::Bit:
            sample = Value::Bit(false);
            break;
        case TypeId::Float:
        case TypeId::Real:
            sample = Value::Float(0);
            break;
        case TypeId::Decimal:
        case TypeId::Numeric:
        case TypeId::Money:
        case TypeId::SmallMoney:
            sample = Value::Decimal(0, a.type.scale);
            break;
        case TypeId::Date:
            sample = Value::Date(day0);
            break;
        case TypeId::Time:
            sample = Value::Time(0);
            break;
        case TypeId::DateTime:
        case TypeId::SmallDateTime:
        case TypeId::DateTime2:
            sample = Value::DateTime(day0);
            break;
        case TypeId::UniqueIdentifier:
            sample = Value::Guid("00000000-0000-0000-0000-000000000000");
            break;
        default:
            if (a.type.IsInteger()) sample = Value::Int(0);
        }
        // A type without a sample skips the probe, and its conversion is left to the running
        // statement.
        if (!sample.IsNull()) {
            try {
                tsql::Convert(sample, a.type, to, style);
            } catch (const SqlError& x) {
                // Only 529 says that the two types never convert. Another error concerns the
                // sample value itself and tells nothing about the real values, so it is dropped.
                if (x.Number() == 529) RaiseAborting(529, 16, 1, x.what(), e.line);
            }
        }
    }
    // The style and the try flag exist only in this longer call. A plain CAST goes to Convert
    // instead, which can often do without a call.
    if (e.tryCast || style >= 0) {
        std::string sql = "tsql_cvt(" + a.sql + "," + std::to_string(TypeCode(a.type)) + "," +
                          std::to_string(TypeCode(to)) + "," + std::to_string(style) + "," +
                          (e.tryCast ? "1" : "0") + ")";
        return Make(sql, to);
    }
    return Make(Convert(a, to), to);
}

TExpr Translator::Subquery(const QueryExpr& q, Scope* s) {
    TQuery tq = Query(q, s);
    if (tq.columns.size() != 1) {
        RaiseAborting(116, 16, 1,
                      "Only one expression can be specified in the select list when the subquery is not "
                      "introduced with EXISTS.",
                      q.line);
    }
    // SQLite takes the first row of a scalar subquery without complaint, while T-SQL raises an
    // error when there are more. `single` marks the queries that give one row at most, such as
    // those with a literal TOP 1, which can be used without tsql_single.
    bool single = tq.singleRowAggregate;
    if (q.spec && q.spec->top && q.spec->top->kind == ExprKind::Literal &&
        q.spec->top->value.Kind() == ValueKind::Int && q.spec->top->value.AsInt() <= 1 && !q.spec->topPercent)
        single = true;
    // a select without FROM gives one row at most (none when its WHERE fails: NULL, as SQLite gives)
    if (q.spec && q.spec->from.empty() && q.spec->groupBy.empty() && !q.spec->having) single = true;
    // When Query supplies the plain pieces, tsql_single is put directly into the select list of
    // the subquery. Otherwise the whole query becomes a derived table "__s" and its one column is
    // read from there.
    std::string sql = single ? "(" + tq.sql + ")"
                      : !tq.plainAnchor.empty()
                          ? "(SELECT tsql_single(" + tq.plainItem + "," + tq.plainAnchor + ")" + tq.plainRest + ")"
                          : "(SELECT tsql_single(\"__s\"." + QuoteIdent(tq.sqlNames[0]) + ") FROM (" + tq.sql +
                                ") AS \"__s\")";
    TExpr t = Make(sql, tq.columns[0].type);
    t.coll = tq.colls.empty() ? Collation::CI : tq.colls[0];
    return t;
}

std::string Translator::CondOf(const tsql::Expr& e, Scope* s) {
    switch (e.kind) {
    case ExprKind::And:
    case ExprKind::Or: {
        // a chain a AND b AND c (a left-deep tree) as one flat list, walked without recursion
        std::vector<const tsql::Expr*> terms;
        const tsql::Expr* cur = &e;
        for (; cur->kind == e.kind; cur = cur->args[0].get())
            terms.push_back(cur->args[1].get());
        terms.push_back(cur);
        std::string sql = "(";
        // The terms were collected from the right, so a AND b AND c is stored as c, b, a and read
        // backwards to keep the written order. Only nodes of the same kind are flattened; an OR
        // inside an AND is translated by Cond with its own parentheses.
        for (size_t i = terms.size(); i-- > 0;) {
            sql += Cond(*terms[i], s);
            if (i) sql += e.kind == ExprKind::And ? " AND " : " OR ";
        }
        return sql + ")";
    }
    case ExprKind::Not:
        return "(NOT " + Cond(*e.args[0], s) + ")";
    case ExprKind::Compare: {
        TExpr a = Expr(*e.args[0], s), b = Expr(*e.args[1], s);
        std::string cmp = Compare(a, b, e.op);
        if (eng_.ansiNulls || (e.op != "=" && e.op != "<>")) return cmp;
        // SET ANSI_NULLS OFF: = and <> against a variable or a literal that is NULL read as IS NULL and
        // IS NOT NULL; against a value they compare as always, and two columns are not affected
        auto nullable = [](const tsql::Expr& x) {
            return x.kind == ExprKind::Variable || (x.kind == ExprKind::Literal && x.value.IsNull());
        };
        bool na = nullable(*e.args[0]), nb = nullable(*e.args[1]);
        if (!na && !nb) return cmp;
        const std::string is = e.op == "=" ? " IS NULL" : " IS NOT NULL";
        // When either side is NULL, the two IS NULL tests are compared with each other: for =, two
        // NULLs give 1 = 1, true, and a single one gives 1 = 0, which is false and not unknown.
        if (na && nb)
            return "(CASE WHEN " + a.sql + " IS NULL OR " + b.sql + " IS NULL THEN ((" + a.sql +
                   " IS NULL) " + (e.op == "=" ? "=" : "<>") + " (" + b.sql + " IS NULL)) ELSE " + cmp +
                   " END)";
        const TExpr& v = nb ? b : a;
        const TExpr& other = nb ? a : b;
        // v is the side that may be NULL. For c = @p the text asks whether the parameter is NULL:
        // if so the result is c IS NULL, else the ordinary comparison.
        return "(CASE WHEN " + v.sql + " IS NULL THEN " + other.sql + is + " ELSE " + cmp + " END)";
    }
    case ExprKind::IsNull:
        return "(" + Expr(*e.args[0], s).sql + (e.negated ? " IS NOT NULL)" : " IS NULL)");
    case ExprKind::Like: {
        TExpr v = Expr(*e.args[0], s), p = Expr(*e.args[1], s);
        // A column's collation counts only on the value's side, not on the pattern's. It is passed
        // to tsql_like as a number, because the matching happens inside the function and not in an
        // SQLite comparison.
        Collation c = v.explicitColl ? v.coll : p.explicitColl ? p.coll : v.isColumn ? v.coll : Collation::CI;
        std::string esc = e.args.size() > 2 ? Convert(Expr(*e.args[2], s), NVarCharMax()) : "NULL";
        // One Unicode side is enough to make trailing blanks of the value significant.
        bool unicode = v.type.IsUnicode() || p.type.IsUnicode();
        std::string sql = "tsql_like(" + Convert(v, NVarCharMax()) + "," + Convert(p, NVarCharMax()) + "," +
                          esc + "," + std::to_string((int)c) + "," + (unicode ? "1" : "0") + ")";
        return e.negated ? "(NOT " + sql + ")" : sql;
    }
    case ExprKind::Between: {
        TExpr v = Expr(*e.args[0], s), lo = Expr(*e.args[1], s), hi = Expr(*e.args[2], s);
        // Each bound is compared on its own, so the tested value can take a different type or
        // collation against lo than against hi. Its text appears twice.
        std::string sql = "(" + Compare(v, lo, ">=") + " AND " + Compare(v, hi, "<=") + ")";
        return e.negated ? "(NOT " + sql + ")" : sql;
    }
    case ExprKind::InList: {
        TExpr v = Expr(*e.args[0], s);
        std::vector<TExpr> items;
        SqlType t = v.type;
        bool allText = IsText(v.type);
        for (size_t i = 1; i < e.args.size(); ++i) {
            items.push_back(Expr(*e.args[i], s));
            // An untyped NULL in the list does not end the pure text case, since it needs no
            // conversion.
            if (!IsText(items.back().type) && !IsNullType(items.back().type)) allText = false;
        }
        if (!allText) {
            // Once a type other than text is found, text items no longer influence t and are
            // converted to it. For '5' IN (1, 2.5, '7') t goes from text to int to decimal(11,1),
            // and '5' and '7' are converted to that.
            for (const TExpr& it : items)
                if (!IsText(it.type) || IsText(t))
                    t = IsText(t) && !IsText(it.type) ? it.type : CommonType(t, it.type);
        }
        // SQLite takes the collation of IN from the left operand, so COLLATE is written there and
        // not on the items.
        std::string sql =
            "(" +
            (allText ? v.sql + " COLLATE " +
                           CollationSqlName(v.explicitColl || v.isColumn ? v.coll : Collation::CI)
                     : Convert(v, t)) +
            (e.negated ? " NOT IN (" : " IN (");
        for (size_t i = 0; i < items.size(); ++i)
            sql += (i ? "," : "") + (allText ? items[i].sql : Convert(items[i], t));
        return sql + "))";
    }
    case ExprKind::InQuery: {
        TExpr v = Expr(*e.args[0], s);
        TQuery probe = Query(*e.query, s);
        if (probe.columns.size() != 1) {
            RaiseAborting(116, 16, 1,
                          "Only one expression can be specified in the select list when the subquery is not "
                          "introduced with EXISTS.",
                          e.line);
        }
        SqlType qt = probe.columns[0].type;
        std::string lhs;
        if (IsText(v.type) && IsText(qt)) {
            lhs =
                v.sql + " COLLATE " + CollationSqlName(v.explicitColl || v.isColumn ? v.coll : Collation::CI);
        } else {
            SqlType t = CommonType(v.type, qt);
            if (IsText(v.type)) t = qt;
            if (IsText(qt)) t = v.type;
            // When the subquery's column already has the common type, or both are integers, its
            // rows compare correctly as they are and the query goes in unchanged. Otherwise it is
            // wrapped in "__q" so that its column can be converted row by row.
            if (!(t == qt) && !(t.IsInteger() && qt.IsInteger())) {
                lhs = Convert(v, t);
                std::string sql = "(" + lhs + (e.negated ? " NOT IN (" : " IN (") + "SELECT " +
                                  Convert(Make("\"__q\"." + QuoteIdent(probe.sqlNames[0]), qt), t) +
                                  " FROM (" + probe.sql + ") AS \"__q\"))";
                return sql;
            }
            lhs = Convert(v, t);
        }
        return "(" + lhs + (e.negated ? " NOT IN (" : " IN (") + probe.sql + "))";
    }
    case ExprKind::Exists: {
        TQuery q = Query(*e.query, s);
        return "EXISTS (" + q.sql + ")";
    }
    case ExprKind::Quantified: {
        TExpr v = Expr(*e.args[0], s);
        TQuery q = Query(*e.query, s);
        if (q.columns.size() != 1) NotSupported("ALL/ANY over this subquery");
        TExpr c = Make("\"__q\"." + QuoteIdent(q.sqlNames[0]), q.columns[0].type);
        std::string cmp = Compare(v, c, e.op);
        // ALL holds when no row fails the comparison, and ANY when some row passes it. Over an
        // empty subquery ALL is therefore true and ANY false.
        if (e.name == "ALL")
            return "(NOT EXISTS (SELECT 1 FROM (" + q.sql + ") AS \"__q\" WHERE NOT " + cmp + "))";
        return "EXISTS (SELECT 1 FROM (" + q.sql + ") AS \"__q\" WHERE " + cmp + ")";
    }
    default:
        NotBoolean(e);
    }
}

std::string Translator::Over(const OverClause& o, Scope* s) {
    std::string sql = " OVER (";
    if (!o.partitionBy.empty()) {
        sql += "PARTITION BY ";
        for (size_t i = 0; i < o.partitionBy.size(); ++i) {
            TExpr p = Expr(*o.partitionBy[i], s);
            sql += (i ? "," : "") + p.sql +
                   (IsText(p.type) ? std::string(" COLLATE ") + CollationSqlName(p.coll) : "");
        }
    }
    // No alias list is passed, so a number or a select-list alias gets no special meaning in the
    // ORDER BY of a window.
    if (!o.orderBy.empty()) sql += (o.partitionBy.empty() ? "" : " ") + OrderBy(o.orderBy, s, nullptr, false);
    if (!o.frame.empty()) sql += " " + o.frame;
    return sql + ")";
}

std::string Translator::OrderBy(const std::vector<OrderItem>& items, Scope* s,
                                const std::vector<std::pair<std::string, TExpr>>* aliases, bool compound) {
    std::string sql = "ORDER BY ";
    for (size_t i = 0; i < items.size(); ++i) {
        const tsql::Expr& x = *items[i].expr;
        TExpr t;
        bool done = false;
        // An integer literal is a position in the select list, counted from 1; 0 or a number past
        // the end raises 108. Without an alias list it is an ordinary expression.
        if (aliases && x.kind == ExprKind::Literal && x.value.Kind() == ValueKind::Int) {
            int64_t pos = x.value.AsInt();
            if (pos < 1 || pos > (int64_t)aliases->size()) {
                RaiseAborting(108, 16, 1,
                              "The ORDER BY position number " + std::to_string(pos) +
                                  " is out of range of the number of items in the select list.",
                              x.line);
            }
            t = (*aliases)[pos - 1].second;
            // SQLite sorts a compound select by its result columns, so the position itself is
            // written. For a simple select the text of the chosen item is repeated instead.
            if (compound) t.sql = std::to_string(pos);
            done = true;
        }
        // A bare name is tried as an alias before Expr looks for a column, so in SELECT a AS b ...
        // ORDER BY b the alias wins over a source column b.
        if (!done && aliases && x.kind == ExprKind::Column && x.parts.size() == 1) {
            for (size_t k = 0; k < aliases->size(); ++k) {
                if (!(*aliases)[k].first.empty() && Fold((*aliases)[k].first) == Fold(x.parts[0])) {
                    t = (*aliases)[k].second;
                    if (compound) t.sql = std::to_string(k + 1);
                    done = true;
                    break;
                }
            }
        }
        // Must come after both lookups: over a UNION only a position or the name of a result
        // column can be sorted by, as there is no single row source left to evaluate an expression
        // on.
        if (!done && compound) NotSupported("ORDER BY an expression over a UNION");
        if (!done) t = Expr(x, s);
        sql += (i ? ", " : "") + t.sql;
        // Text is sorted by its own collation when it comes from a column or a COLLATE clause and
        // by CI otherwise, since SQLite's default would compare bytes and separate upper from
        // lower case.
        if (IsText(t.type))
            sql += std::string(" COLLATE ") +
                   CollationSqlName(t.explicitColl || t.isColumn ? t.coll : Collation::CI);
        // SQL Server sorts NULLs first ascending, last descending: SQLite does the same
        if (items[i].desc) sql += " DESC";
    }
    return sql;
}

} // namespace tsql
