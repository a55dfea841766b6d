// Translation of T-SQL queries and expressions to SQLite SQL with SQL Server's typing.

#include "tsql/Engine.h"
#include "tsql/Parser.h"

#include <algorithm>
#include <set>

namespace tsql {

namespace {

int64_t P10(int n) {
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

[[noreturn]] void NotBoolean(const Expr& e) {
    RaiseAborting(4145, 15, 1,
                  "An expression of non-boolean type specified in a context where a condition is expected.",
                  e.line);
}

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
    if (a.chain == group && a.chainLength == a.sql.size() && x.size() >= 2 && x == a.sql)
        sql = x.substr(0, x.size() - 1) + " " + op + " " + y + ")";
    else
        sql = "(" + x + " " + op + " " + y + ")";
    TExpr r = Make(std::move(sql), t);
    r.chain = group;
    r.chainLength = r.sql.size();
    return r;
}

char ChainGroup(const std::string& op) {
    return op == "*" ? '*' : (op == "+" || op == "-") ? '+' : 0;
}

} // namespace

std::string Fold(std::string_view s) {
    return FoldName(s);
}

SqlType Translator::CommonType(const SqlType& a, const SqlType& b) {
    if (IsNullType(a)) return b;
    if (IsNullType(b)) return a;
    if (IsText(a) && IsText(b)) {
        bool uni = a.IsUnicode() || b.IsUnicode();
        int len = (a.length < 0 || b.length < 0) ? -1 : std::max(a.length, b.length);
        return SqlType::String(uni ? TypeId::NVarChar : TypeId::VarChar, len);
    }
    SqlType hi = TypePrecedence(a.id) >= TypePrecedence(b.id) ? a : b;
    SqlType lo = TypePrecedence(a.id) >= TypePrecedence(b.id) ? b : a;
    if ((hi.id == TypeId::Decimal || hi.id == TypeId::Numeric) && (lo.IsExact() || lo.IsInteger())) {
        SqlType l = lo.IsInteger() ? IntAsDecimal(lo) : lo;
        if (l.id == TypeId::Money) l = SqlType::Decimal(19, 4);
        if (l.id == TypeId::SmallMoney) l = SqlType::Decimal(10, 4);
        int s = std::max(hi.scale, l.scale);
        int ip = std::max(hi.precision - hi.scale, l.precision - l.scale);
        return SqlType::Decimal(std::min(38, ip + s), s);
    }
    if (hi.IsInteger() && lo.IsInteger()) return hi;
    return hi;
}

int Translator::Param(const std::string& var) {
    for (size_t i = 0; i < prep_.params.size(); ++i)
        if (prep_.params[i] == var) return (int)i + 1;
    prep_.params.push_back(var);
    return (int)prep_.params.size();
}

std::string Translator::Convert(const TExpr& e, const SqlType& to, bool forStore) {
    const SqlType& from = e.type;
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
        if (forStore && (to.IsText() || to.IsBinary()) && to.length > 0 && !e.constValue.IsNull()) {
            std::string s = e.constValue.Kind() == ValueKind::Text || e.constValue.Kind() == ValueKind::Binary
                                ? e.constValue.Str()
                                : v.Str();
            size_t n = to.IsBinary() ? s.size() : Utf8Length(s);
            while (n > (size_t)to.length && !s.empty() && s.back() == ' ') {
                s.pop_back();
                --n;
            }
            if (n > (size_t)to.length) Raise(8152, "String or binary data would be truncated.");
        }
        return LiteralSql(v, to);
    }
    std::string sql;
    if (from.IsInteger() && to.IsInteger()) {
        sql = e.sql;
        if (to.id == TypeId::Bit && from.id != TypeId::Bit) sql = "(" + e.sql + " <> 0)";
        if (to.id != TypeId::Bit && to.id != TypeId::BigInt &&
            TypePrecedence(to.id) < TypePrecedence(from.id))
            sql = fn();
    } else if (from.IsInteger() && to.IsExact()) {
        sql = to.scale > 0 ? "(" + e.sql + "*" + std::to_string(P10(to.scale)) + ")" : e.sql;
    } else if (from.IsExact() && to.IsExact()) {
        if (to.scale == from.scale)
            sql = e.sql;
        else if (to.scale > from.scale)
            sql = "(" + e.sql + "*" + std::to_string(P10(to.scale - from.scale)) + ")";
        else
            sql = "tsql_rescale(" + e.sql + "," + std::to_string(from.scale) + "," +
                  std::to_string(to.scale) + ")";
    } else if (from.IsExact() && to.IsInteger() && to.id != TypeId::Bit) {
        bool money = from.id == TypeId::Money || from.id == TypeId::SmallMoney; // rounded, not truncated
        if (from.scale > 0 && money)
            sql = "tsql_rescale(" + e.sql + "," + std::to_string(from.scale) + ",0)";
        else if (from.scale > 0)
            sql = "(" + e.sql + "/" + std::to_string(P10(from.scale)) + ")";
        else
            sql = e.sql;
        if (to.id != TypeId::BigInt)
            sql = "tsql_cvt(" + sql + "," + std::to_string(TypeCode(SqlType::Of(TypeId::BigInt))) + "," +
                  std::to_string(TypeCode(to)) + ")";
    } else if ((from.IsInteger() || from.IsExact()) && (to.id == TypeId::Float || to.id == TypeId::Real)) {
        sql = from.IsExact() && from.scale > 0
                  ? "(CAST(" + e.sql + " AS REAL)/" + std::to_string(P10(from.scale)) + ".0)"
                  : "CAST(" + e.sql + " AS REAL)";
    } else if ((from.id == TypeId::Float || from.id == TypeId::Real) &&
               (to.id == TypeId::Float || to.id == TypeId::Real)) {
        sql = e.sql;
    } else if (IsText(from) && IsText(to)) {
        bool needsCut = to.length > 0 && (from.length < 0 || from.length > to.length);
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
        sql = e.sql;
    } else if ((from.id == TypeId::DateTime || from.id == TypeId::SmallDateTime || from.id == TypeId::Date) &&
               to.id == TypeId::DateTime2) {
        sql = e.sql;
    } else if ((from.id == TypeId::Date) && (to.id == TypeId::DateTime || to.id == TypeId::SmallDateTime)) {
        sql = e.sql;
    } else {
        sql = fn();
        if (forStore && (to.IsText() || to.IsBinary()) && to.length > 0)
            sql = "tsql_fit(tsql_cvt(" + e.sql + "," + std::to_string(TypeCode(from)) + "," +
                  std::to_string(
                      TypeCode(SqlType::String(to.IsBinary() ? TypeId::VarBinary : TypeId::NVarChar, -1))) +
                  ")," + std::to_string(TypeCode(to)) + ")";
    }
    return sql;
}

TExpr Translator::ConvertExpr(const TExpr& e, const SqlType& to) {
    TExpr r = e;
    r.sql = Convert(e, to);
    r.type = to;
    if (e.isConst) r.constValue = tsql::Convert(e.constValue, e.type, to);
    r.isColumn = r.isColumn && e.type == to;
    return r;
}

std::string Translator::Compare(const TExpr& a, const TExpr& b, const std::string& op) {
    if (IsText(a.type) && IsText(b.type)) {
        Collation c = Collation::CI;
        if (a.explicitColl)
            c = a.coll;
        else if (b.explicitColl)
            c = b.coll;
        else if (a.isColumn)
            c = a.coll;
        else if (b.isColumn)
            c = b.coll;
        return "(" + a.sql + " " + op + " " + b.sql + " COLLATE " + CollationSqlName(c) + ")";
    }
    SqlType t = CommonType(a.type, b.type);
    if (IsText(a.type) && !IsText(b.type) && !IsNullType(b.type)) t = b.type;
    if (IsText(b.type) && !IsText(a.type) && !IsNullType(a.type)) t = a.type;
    // an integer column against a wider literal keeps the column's type when the literal fits
    return "(" + Convert(a, t) + " " + op + " " + Convert(b, t) + ")";
}

// ---- expressions ----

TExpr Translator::VariableExpr(const tsql::Expr& e) {
    std::string key = Fold(e.name);
    auto sub = substitutions.find(key);
    if (sub != substitutions.end()) return sub->second;
    Variable* v = frame_.Find(key);
    if (!v) {
        RaiseAborting(137, 15, 2, "Must declare the scalar variable \"" + e.name + "\".", e.line);
    }
    if (v->table) {
        RaiseAborting(137, 15, 2, "Must declare the scalar variable \"" + e.name + "\".", e.line);
    }
    if (liveItems_) {
        auto live = liveVars.find(key);
        if (live != liveVars.end()) return Make("tsql_live(" + std::to_string(live->second) + ")", v->type);
    }
    TExpr t = Make("?" + std::to_string(Param(key)), v->type);
    return t;
}

TExpr Translator::GlobalExpr(const tsql::Expr& e) {
    const std::string& n = e.name;
    auto special = [&](const char* key, SqlType t) { return Make("?" + std::to_string(Param(key)), t); };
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
                const std::string& q = qual.back();
                if (q != src.alias && !(src.alias == src.tableName && q == src.tableName) &&
                    !(q == src.tableName && qual.size() >= 2))
                    continue;
            }
            for (const ScopeColumn& c : src.columns) {
                if (Fold(c.name) == col) {
                    found = &c;
                    ++hits;
                    break;
                }
            }
        }
        if (hits > 1) {
            RaiseAborting(209, 16, 1, "Ambiguous column name '" + colName + "'.", e.line);
        }
        if (found) {
            std::string sql = found->sql;
            if (sc == captureScope_) {
                // read from the ordered rows the select list runs over
                size_t k = 0;
                while (k < captured_.size() && captured_[k] != sql)
                    ++k;
                if (k == captured_.size()) captured_.push_back(sql);
                sql = "\"__a\".\"__k" + std::to_string(k) + "\"";
            }
            TExpr t = Make(sql, found->type);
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
            for (const auto& [alias, te] : *sc->selectAliases)
                if (Fold(alias) == col) return te;
        }
    }
    if (!qual.empty()) {
        std::string full;
        for (size_t i = 0; i < e.parts.size(); ++i)
            full += (i ? "." : "") + e.parts[i];
        RaiseAborting(4104, 16, 1, "The multi-part identifier \"" + full + "\" could not be bound.", e.line);
    }
    RaiseAborting(207, 16, 1, "Invalid column name '" + colName + "'.", e.line);
}

TExpr Translator::Expr(const tsql::Expr& e, Scope* s) {
    switch (e.kind) {
    case ExprKind::Literal: {
        TExpr t = Make(LiteralSql(e.value, e.type), e.type);
        t.isConst = true;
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
        a.explicitColl = true;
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
    if (left && x.chain == '|' && x.chainLength == x.sql.size()) return x.sql;
    return "ifnull(" + x.sql + ",'')";
}

TExpr Translator::ArithOf(const tsql::Expr& e, TExpr a, TExpr b) {
    const std::string& op = e.op;
    bool at = IsText(a.type) || IsNullType(a.type), bt = IsText(b.type) || IsNullType(b.type);
    if (op == "+" && at && bt && !(IsNullType(a.type) && IsNullType(b.type))) {
        SqlType t = CommonType(a.type, b.type);
        if (t.length > 0) {
            int la = IsNullType(a.type) ? 0 : a.type.length, lb = IsNullType(b.type) ? 0 : b.type.length;
            int len = (la < 0 || lb < 0) ? -1 : la + lb;
            int lim = t.IsUnicode() ? 4000 : 8000;
            if (len > lim) {
                // neither side is max: the result is cut at 8000 bytes (4000 characters)
                t.length = lim;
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
        std::string base = std::to_string(DaysFromCivil(1900, 1, 1) * kTicksPerDay);
        SqlType dt = d.type;
        if (n.type.IsDateTime()) {
            // datetime +/- datetime: both as offsets from 1900-01-01
            std::string expr = op == "+" ? "(" + a.sql + " + " + b.sql + " - " + base + ")"
                                         : "(" + a.sql + " - " + b.sql + " + " + base + ")";
            return Make(expr, SqlType::Of(TypeId::DateTime));
        }
        std::string days;
        if (n.type.IsInteger())
            days = "(" + Convert(n, SqlType::Of(TypeId::BigInt)) + "*" + std::to_string(kTicksPerDay) + ")";
        else
            days = "CAST(round(" + Convert(n, SqlType::Of(TypeId::Float)) + "*" +
                   std::to_string(kTicksPerDay) + ".0) AS INTEGER)";
        if (op == "-" && &d == &b) NotSupported("number minus datetime");
        std::string expr = "(" + d.sql + (op == "+" ? " + " : " - ") + days + ")";
        if (!n.type.IsInteger())
            expr = "tsql_cvt(" + expr + "," + std::to_string(TypeCode(SqlType::Of(TypeId::DateTime2))) + "," +
                   std::to_string(TypeCode(dt)) + ")";
        return Make(expr, dt);
    }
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
        if (op == "^") return Make("((" + x + " | " + y + ") & ~(" + x + " & " + y + "))", t);
        return Make("(" + x + " " + op + " " + y + ")", t);
    }
    bool isFloat =
        ta.id == TypeId::Float || ta.id == TypeId::Real || tb.id == TypeId::Float || tb.id == TypeId::Real;
    if (isFloat) {
        SqlType t = SqlType::Of(TypeId::Float);
        std::string x = Convert(a, t), y = Convert(b, t);
        if (op == "/") return Make("tsql_fdiv(" + x + "," + y + ")", t);
        if (op == "%") NotSupported("% on float");
        return ChainOp(a, x, op, y, t, ChainGroup(op));
    }
    if (ta.IsInteger() && tb.IsInteger()) {
        SqlType t = TypePrecedence(ta.id) >= TypePrecedence(tb.id) ? ta : tb;
        if (t.id == TypeId::Bit || t.id == TypeId::TinyInt || t.id == TypeId::SmallInt)
            t = SqlType::Of(TypeId::Int);
        if (ta.id == TypeId::BigInt || tb.id == TypeId::BigInt) t = SqlType::Of(TypeId::BigInt);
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
    if (money && !(anyDecimal && TypePrecedence(TypeId::Money) < TypePrecedence(TypeId::Decimal))) {
        SqlType t = SqlType::Of(TypeId::Money);
        std::string x = Convert(a, t), y = Convert(b, t);
        if (op == "+" || op == "-") return ChainOp(a, x, op, y, t, '+');
        if (op == "*") return Make("tsql_dmul(" + x + ",4," + y + ",4,4)", t);
        if (op == "/") return Make("tsql_ddiv(" + x + ",4," + y + ",4,4)", t);
        NotSupported("% on money");
    }
    SqlType da = ta.IsInteger() ? IntAsDecimal(ta) : ta, db = tb.IsInteger() ? IntAsDecimal(tb) : tb;
    // an integer constant takes the precision of its digits
    auto digits = [](const TExpr& x, SqlType& d) {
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
        if (p > 38) {
            int ip = p - s;
            s = std::max(38 - ip, std::min(s, 6));
            p = 38;
        }
    };
    if (op == "+" || op == "-") {
        int sc = std::max(s1, s2);
        int p = std::max(p1 - s1, p2 - s2) + sc + 1;
        limit(p, sc);
        SqlType t = SqlType::Decimal(p, sc);
        return ChainOp(a, Convert(a, SqlType::Decimal(38, sc)), op, Convert(b, SqlType::Decimal(38, sc)), t,
                       '+');
    }
    std::string x = Convert(a, SqlType::Decimal(38, s1)), y = Convert(b, SqlType::Decimal(38, s2));
    if (op == "*") {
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
        int ours = std::max(6, std::min(sc, 18 - ip));
        ours = std::min(ours, sc);
        return Make("tsql_ddiv(" + x + "," + std::to_string(s1) + "," + y + "," + std::to_string(s2) + "," +
                        std::to_string(ours) + ")",
                    SqlType::Decimal(p, ours));
    }
    if (op == "%") {
        if (s1 == 0 && s2 == 0)
            return Make("tsql_imod(" + x + "," + y + ")", SqlType::Decimal(std::max(p1, p2), 0));
        NotSupported("% on decimals with a scale");
    }
    NotSupported("operator " + op);
}

TExpr Translator::CaseExpr(const tsql::Expr& e, Scope* s) {
    std::vector<std::string> conds;
    std::vector<TExpr> results;
    size_t i = 0;
    TExpr operand;
    if (e.hasOperand) operand = Expr(*e.args[i++], s);
    size_t end = e.args.size() - (e.hasElse ? 1 : 0);
    for (; i + 1 < end + 1 && i < end; i += 2) {
        if (e.hasOperand)
            conds.push_back(Compare(operand, Expr(*e.args[i], s), "="));
        else
            conds.push_back(Cond(*e.args[i], s));
        results.push_back(Expr(*e.args[i + 1], s));
    }
    if (e.hasElse) results.push_back(Expr(*e.args.back(), s));
    SqlType t = SqlType::Of(TypeId::Null);
    for (const TExpr& r : results)
        t = CommonType(t, r.type);
    // text results with different lengths: the longest
    std::string sql = "CASE";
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
        if (!sample.IsNull()) {
            try {
                tsql::Convert(sample, a.type, to, style);
            } catch (const SqlError& x) {
                if (x.Number() == 529) RaiseAborting(529, 16, 1, x.what(), e.line);
            }
        }
    }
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
    bool single = tq.singleRowAggregate;
    if (q.spec && q.spec->top && q.spec->top->kind == ExprKind::Literal &&
        q.spec->top->value.Kind() == ValueKind::Int && q.spec->top->value.AsInt() <= 1 && !q.spec->topPercent)
        single = true;
    // a select without FROM gives one row at most (none when its WHERE fails: NULL, as SQLite gives)
    if (q.spec && q.spec->from.empty() && q.spec->groupBy.empty() && !q.spec->having) single = true;
    std::string sql = single ? "(" + tq.sql + ")"
                      : !tq.plainAnchor.empty()
                          ? "(SELECT tsql_single(" + tq.plainItem + "," + tq.plainAnchor + ")" + tq.plainRest + ")"
                          : "(SELECT tsql_single(\"__s\"." + QuoteIdent(tq.sqlNames[0]) + ") FROM (" + tq.sql +
                                ") AS \"__s\")";
    TExpr t = Make(sql, tq.columns[0].type);
    t.coll = tq.colls.empty() ? Collation::CI : tq.colls[0];
    return t;
}

std::string Translator::Cond(const tsql::Expr& e, Scope* s) {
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
        if (na && nb)
            return "(CASE WHEN " + a.sql + " IS NULL OR " + b.sql + " IS NULL THEN ((" + a.sql +
                   " IS NULL) " + (e.op == "=" ? "=" : "<>") + " (" + b.sql + " IS NULL)) ELSE " + cmp +
                   " END)";
        const TExpr& v = nb ? b : a;
        const TExpr& other = nb ? a : b;
        return "(CASE WHEN " + v.sql + " IS NULL THEN " + other.sql + is + " ELSE " + cmp + " END)";
    }
    case ExprKind::IsNull:
        return "(" + Expr(*e.args[0], s).sql + (e.negated ? " IS NOT NULL)" : " IS NULL)");
    case ExprKind::Like: {
        TExpr v = Expr(*e.args[0], s), p = Expr(*e.args[1], s);
        Collation c = v.explicitColl ? v.coll : p.explicitColl ? p.coll : v.isColumn ? v.coll : Collation::CI;
        std::string esc = e.args.size() > 2 ? Convert(Expr(*e.args[2], s), NVarCharMax()) : "NULL";
        bool unicode = v.type.IsUnicode() || p.type.IsUnicode();
        std::string sql = "tsql_like(" + Convert(v, NVarCharMax()) + "," + Convert(p, NVarCharMax()) + "," +
                          esc + "," + std::to_string((int)c) + "," + (unicode ? "1" : "0") + ")";
        return e.negated ? "(NOT " + sql + ")" : sql;
    }
    case ExprKind::Between: {
        TExpr v = Expr(*e.args[0], s), lo = Expr(*e.args[1], s), hi = Expr(*e.args[2], s);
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
            if (!IsText(items.back().type) && !IsNullType(items.back().type)) allText = false;
        }
        if (!allText) {
            for (const TExpr& it : items)
                if (!IsText(it.type) || IsText(t))
                    t = IsText(t) && !IsText(it.type) ? it.type : CommonType(t, it.type);
        }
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
        if (aliases && x.kind == ExprKind::Literal && x.value.Kind() == ValueKind::Int) {
            int64_t pos = x.value.AsInt();
            if (pos < 1 || pos > (int64_t)aliases->size()) {
                RaiseAborting(108, 16, 1,
                              "The ORDER BY position number " + std::to_string(pos) +
                                  " is out of range of the number of items in the select list.",
                              x.line);
            }
            t = (*aliases)[pos - 1].second;
            if (compound) t.sql = std::to_string(pos);
            done = true;
        }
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
        if (!done && compound) NotSupported("ORDER BY an expression over a UNION");
        if (!done) t = Expr(x, s);
        sql += (i ? ", " : "") + t.sql;
        if (IsText(t.type))
            sql += std::string(" COLLATE ") +
                   CollationSqlName(t.explicitColl || t.isColumn ? t.coll : Collation::CI);
        // SQL Server sorts NULLs first ascending, last descending: SQLite does the same
        if (items[i].desc) sql += " DESC";
    }
    return sql;
}

// ---- queries ----

const Translator::CteInfo* Translator::FindCte(const std::string& name) const {
    std::string k = Fold(name);
    for (auto it = ctes_.rbegin(); it != ctes_.rend(); ++it) {
        auto f = it->find(k);
        if (f != it->end()) return &f->second;
    }
    return nullptr;
}

std::string WithViews(const std::vector<std::string>& views, const std::string& sql) {
    std::string list;
    for (const auto& v : views)
        list += (list.empty() ? "" : ", ") + v;
    static const std::string kRecursive = "WITH RECURSIVE ", kWith = "WITH ";
    if (sql.compare(0, kRecursive.size(), kRecursive) == 0)
        return kRecursive + list + ", " + sql.substr(kRecursive.size());
    if (sql.compare(0, kWith.size(), kWith) == 0) return kWith + list + ", " + sql.substr(kWith.size());
    return kWith + list + " " + sql;
}

std::string Translator::CtePrefix(const std::vector<Cte>& ctes, Scope* outer) {
    if (ctes.empty()) return "";
    ctes_.emplace_back();
    std::string sql = "WITH RECURSIVE ";
    for (size_t i = 0; i < ctes.size(); ++i) {
        const Cte& c = ctes[i];
        CteInfo info;
        info.sqlName = QuoteIdent("cte_" + c.name);
        // the anchor gives the column types of a recursive CTE
        const QueryExpr* anchor = c.query.get();
        while (!anchor->spec && anchor->left)
            anchor = anchor->left.get();
        bool recursive = false;
        {
            // a CTE that names itself is recursive: translate its anchor first
            std::function<bool(const QueryExpr&)> refs = [&](const QueryExpr& q) -> bool {
                if (q.spec) {
                    std::function<bool(const TableRef&)> tr = [&](const TableRef& t) -> bool {
                        if (t.kind == TableRef::Named && t.name.schema.empty() &&
                            Fold(t.name.name) == Fold(c.name))
                            return true;
                        if (t.kind == TableRef::Join) return tr(*t.left) || tr(*t.right);
                        return false;
                    };
                    for (const auto& f : q.spec->from)
                        if (tr(*f)) return true;
                    return false;
                }
                return (q.left && refs(*q.left)) || (q.right && refs(*q.right));
            };
            recursive = refs(*c.query);
        }
        if (recursive) {
            std::function<void(const QueryExpr&)> mark = [&](const QueryExpr& q) {
                if (q.spec) {
                    levelSpecs_[q.spec.get()] = Fold(c.name);
                    return;
                }
                if (q.left) mark(*q.left);
                if (q.right) mark(*q.right);
            };
            mark(*c.query);
        }
        TQuery first = Query(recursive ? *anchor : *c.query, outer);
        for (size_t k = 0; k < first.columns.size(); ++k) {
            ScopeColumn sc;
            sc.name = k < c.columns.size() ? c.columns[k] : first.sqlNames[k];
            sc.type = first.columns[k].type;
            sc.coll = k < first.colls.size() ? first.colls[k] : Collation::CI;
            info.columns.push_back(sc);
        }
        ctes_.back()[Fold(c.name)] = info;
        TQuery full = recursive ? Query(*c.query, outer) : first;
        sql += (i ? ", " : "") + info.sqlName + "(";
        for (size_t k = 0; k < info.columns.size(); ++k)
            sql += (k ? "," : "") + QuoteIdent(info.columns[k].name);
        if (recursive) sql += ",\"__lvl\"";
        // deepest rows first (depth-first, as SQL Server's spool): MAXRECURSION is reached after as many
        // steps as it allows, also where each level multiplies the rows
        if (recursive) full.sql += " ORDER BY " + std::to_string(info.columns.size() + 1) + " DESC";
        sql += ") AS (" + full.sql + ")";
        if (recursive) {
            for (auto it = levelSpecs_.begin(); it != levelSpecs_.end();)
                it = it->second == Fold(c.name) ? levelSpecs_.erase(it) : std::next(it);
        }
    }
    return sql + " ";
}

ScopeSource Translator::TableSource(const TableInfo& t, const std::string& alias) {
    ScopeSource src;
    src.alias = Fold(alias.empty() ? t.name : alias);
    src.tableName = Fold(t.name);
    src.table = &t;
    std::string q = QuoteIdent(alias.empty() ? t.name : alias);
    for (const ColumnInfo& c : t.columns) {
        ScopeColumn sc;
        sc.name = c.name;
        sc.sql = q + "." + QuoteIdent(c.name);
        sc.type = c.type;
        sc.coll = c.coll;
        sc.nullable = c.nullable;
        sc.identity = c.identity;
        if (t.type == 'U') {
            sc.baseTable = t.DisplayName();
            sc.baseColumn = c.name;
        }
        src.columns.push_back(sc);
    }
    return src;
}

std::string Translator::TableRefSql(const TableRef& t, Scope& s, Scope* outer) {
    switch (t.kind) {
    case TableRef::Join: {
        std::string l = TableRefSql(*t.left, s, outer);
        if (t.joinType == "CROSS APPLY" || t.joinType == "OUTER APPLY") {
            const TableRef& r = *t.right;
            std::string fn = r.kind == TableRef::Function ? Fold(r.name.name) : "";
            if (fn != "openjson" && fn != "string_split")
                NotSupported(t.joinType + " (only OPENJSON and STRING_SPLIT)");
            std::string rs = TableRefSql(r, s, outer);
            return l + (t.joinType == "CROSS APPLY" ? " JOIN " : " LEFT JOIN ") + rs + " ON 1";
        }
        std::string r = TableRefSql(*t.right, s, outer);
        std::string jt = t.joinType == "INNER"   ? "JOIN"
                         : t.joinType == "CROSS" ? "CROSS JOIN"
                                                 : t.joinType + " JOIN";
        std::string sql = l + " " + jt + " " + r;
        if (t.on) sql += " ON " + Cond(*t.on, &s);
        return sql;
    }
    case TableRef::Derived:
    case TableRef::Values: {
        TQuery q;
        if (t.kind == TableRef::Derived) {
            q = Query(*t.query, outer);
        } else {
            // VALUES rows: typed by the common type of each column
            size_t n = t.rows[0].size();
            std::vector<std::vector<TExpr>> rows;
            std::vector<SqlType> types(n, SqlType::Of(TypeId::Null));
            for (const auto& row : t.rows) {
                if (row.size() != n)
                    Raise(10709,
                          "The number of columns for each row in a table value constructor must be the same.",
                          true);
                rows.emplace_back();
                for (size_t k = 0; k < n; ++k) {
                    rows.back().push_back(Expr(*row[k], outer));
                    types[k] = CommonType(types[k], rows.back().back().type);
                }
            }
            // SQLite's own VALUES list: a compound SELECT of the rows would be bound by its 500 terms
            q.sql = "SELECT ";
            for (size_t k = 0; k < n; ++k)
                q.sql +=
                    (k ? "," : "") + ("column" + std::to_string(k + 1)) + " AS " +
                    QuoteIdent(k < t.columnAliases.size() ? t.columnAliases[k] : "c" + std::to_string(k + 1));
            q.sql += " FROM (VALUES ";
            for (size_t r = 0; r < rows.size(); ++r) {
                q.sql += r ? ",(" : "(";
                for (size_t k = 0; k < n; ++k)
                    q.sql += (k ? "," : "") + Convert(rows[r][k], types[k]);
                q.sql += ")";
            }
            q.sql += ")";
            for (size_t k = 0; k < n; ++k) {
                q.sqlNames.push_back(k < t.columnAliases.size() ? t.columnAliases[k]
                                                                : "c" + std::to_string(k + 1));
                ColumnMeta m;
                m.name = k < t.columnAliases.size() ? t.columnAliases[k] : "c" + std::to_string(k + 1);
                m.type = types[k];
                q.columns.push_back(m);
                q.colls.push_back(Collation::CI);
            }
        }
        if (t.alias.empty()) {
            RaiseAborting(102, 15, 1, "Incorrect syntax near ')'.", t.line);
        }
        ScopeSource src;
        src.alias = Fold(t.alias);
        src.tableName = src.alias;
        std::string qa = QuoteIdent(t.alias);
        std::string sql = "(" + q.sql + ") AS " + qa;
        for (size_t k = 0; k < q.columns.size(); ++k) {
            ScopeColumn sc;
            sc.name = k < t.columnAliases.size() ? t.columnAliases[k] : q.columns[k].name;
            sc.type = q.columns[k].type;
            sc.coll = k < q.colls.size() ? q.colls[k] : Collation::CI;
            sc.nullable = q.columns[k].nullable;
            sc.baseTable = q.columns[k].baseTable;
            sc.baseColumn = q.columns[k].baseColumn;
            if (sc.name.empty()) {
                RaiseAborting(8155, 16, 2,
                              "No column name was specified for column " + std::to_string(k + 1) + " of '" +
                                  t.alias + "'.",
                              t.line);
            }
            sc.sql = qa + "." + QuoteIdent(q.sqlNames.size() > k ? q.sqlNames[k] : q.columns[k].name);
            src.columns.push_back(sc);
        }
        if (!t.columnAliases.empty() && t.kind == TableRef::Derived) {
            // rename through an outer select
            std::string inner = "SELECT ";
            for (size_t k = 0; k < q.columns.size(); ++k) {
                inner += (k ? "," : "") + QuoteIdent("__d") + "." + QuoteIdent(q.sqlNames[k]) + " AS " +
                         QuoteIdent(src.columns[k].name);
                src.columns[k].sql = qa + "." + QuoteIdent(src.columns[k].name);
            }
            sql = "(" + inner + " FROM (" + q.sql + ") AS \"__d\") AS " + qa;
        }
        s.sources.push_back(std::move(src));
        return sql;
    }
    case TableRef::VariableTable: {
        Variable* v = frame_.Find(Fold(t.variable));
        if (!v || !v->table) {
            RaiseAborting(1087, 16, 1, "Must declare the table variable \"" + t.variable + "\".", t.line);
        }
        std::string alias = t.alias.empty() ? v->table->name : t.alias;
        prep_.tableVars.emplace_back(Fold(t.variable), v->table->sqliteName);
        s.sources.push_back(TableSource(*v->table, alias));
        return v->table->SqlRef() + " AS " + QuoteIdent(alias);
    }
    case TableRef::Function: {
        std::string fn = Fold(t.name.name);
        std::string alias = t.alias.empty() ? t.name.name : t.alias;
        std::string qa = QuoteIdent(alias);
        if (t.name.schema.empty() && (fn == "openjson" || fn == "string_split")) {
            ScopeSource src;
            src.alias = Fold(alias);
            src.tableName = src.alias;
            std::string sql;
            auto col = [&](const char* name, SqlType ty) {
                ScopeColumn c;
                c.name = name;
                c.sql = qa + "." + QuoteIdent(name);
                c.type = ty;
                src.columns.push_back(c);
            };
            // SQLite's json_each straight in the FROM clause: its arguments may name columns of the
            // sources before it (CROSS/OUTER APPLY over a column), which a sub-query could not
            if (fn == "openjson") {
                std::string js = Convert(Expr(*t.args.at(0), &s), NVarCharMax());
                std::string path =
                    t.args.size() > 1 ? "," + Convert(Expr(*t.args[1], &s), NVarCharMax()) : "";
                sql = "json_each(" + js + path + ") AS " + qa;
                col("key", SqlType::String(TypeId::NVarChar, 4000));
                col("value", NVarCharMax());
                col("type", SqlType::Of(TypeId::TinyInt));
                src.columns[1].sql = "(CASE WHEN " + qa + ".\"type\" IN ('object','array') THEN json(" + qa +
                                     ".\"value\") WHEN " + qa + ".\"type\"='true' THEN 'true' WHEN " + qa +
                                     ".\"type\"='false' THEN 'false' ELSE CAST(" + qa +
                                     ".\"value\" AS TEXT) END)";
                src.columns[2].sql = "tsql_openjson_type(" + qa + ".\"type\")";
            } else {
                std::string str = Convert(Expr(*t.args.at(0), &s), NVarCharMax());
                std::string sep = Convert(Expr(*t.args.at(1), &s), NVarCharMax());
                sql = "json_each(tsql_split_json(" + str + "," + sep + ")) AS " + qa;
                col("value", NVarCharMax());
            }
            s.sources.push_back(std::move(src));
            return sql;
        }
        auto r = eng_.FindRoutine(t.name);
        if (!r || (r->type != "IF" && r->type != "TF")) {
            RaiseAborting(208, 16, 1, "Invalid object name '" + t.name.Text() + "'.", t.line);
        }
        const Stmt* cs = eng_.RoutineCreate(*r);
        if (t.args.size() > cs->params.size()) {
            RaiseAborting(8144, 16, 2,
                          "Procedure or function " + r->name + " has too many arguments specified.", t.line);
        }
        if (r->type == "IF") {
            std::unordered_map<std::string, TExpr> subs;
            for (size_t k = 0; k < cs->params.size(); ++k) {
                TExpr a;
                bool isDefault = k >= t.args.size() ||
                                 (t.args[k]->kind == ExprKind::Column && t.args[k]->parts.size() == 1 &&
                                  AsciiUpper(t.args[k]->parts[0]) == "DEFAULT");
                if (isDefault) {
                    if (!cs->params[k].defaultExpr) {
                        RaiseAborting(
                            313, 16, 3,
                            "An insufficient number of arguments were supplied for the procedure or "
                            "function " +
                                r->name + ".",
                            t.line);
                    }
                    a = Expr(*cs->params[k].defaultExpr, nullptr);
                } else {
                    a = Expr(*t.args[k], &s);
                }
                subs[Fold(cs->params[k].name)] = ConvertExpr(a, cs->params[k].type);
            }
            const Stmt* ret = nullptr;
            for (const auto& st : cs->body)
                if (st->kind == StmtKind::Return) ret = st.get();
            if (!ret || !ret->expr || ret->expr->kind != ExprKind::Subquery)
                NotSupported("this inline function body");
            auto saved = std::move(substitutions);
            auto savedCtes = std::move(ctes_);
            substitutions = std::move(subs);
            ctes_.clear();
            TQuery q = Query(*ret->expr->query, nullptr);
            substitutions = std::move(saved);
            ctes_ = std::move(savedCtes);
            ScopeSource src;
            src.alias = Fold(alias);
            src.tableName = Fold(r->name);
            for (size_t k = 0; k < q.columns.size(); ++k) {
                ScopeColumn c;
                c.name = q.columns[k].name;
                c.sql = qa + "." + QuoteIdent(q.sqlNames[k]);
                c.type = q.columns[k].type;
                c.coll = k < q.colls.size() ? q.colls[k] : Collation::CI;
                c.baseTable = q.columns[k].baseTable;
                c.baseColumn = q.columns[k].baseColumn;
                src.columns.push_back(c);
            }
            s.sources.push_back(std::move(src));
            return "(" + q.sql + ") AS " + qa;
        }
        // multi-statement function: run it before the statement into a table of the connection
        std::function<bool(const tsql::Expr&)> usesColumns = [&](const tsql::Expr& x) -> bool {
            if (x.kind == ExprKind::Column || x.query) return true;
            for (const auto& a : x.args)
                if (a && usesColumns(*a)) return true;
            return false;
        };
        for (const auto& a : t.args)
            if (usesColumns(*a))
                NotSupported("a multi-statement table function with column or subquery arguments");
        std::vector<TExpr> argExprs;
        for (const auto& a : t.args) {
            argExprs.push_back(Expr(*a, nullptr));
        }
        std::string tname = "tvf_" + std::to_string(++eng_.tableVarCounter);
        auto info = std::make_shared<TableInfo>();
        info->db = "temp";
        info->name = tname;
        info->sqliteName = QuoteIdent(tname);
        info->type = 'L';
        for (const ColumnDef& cd : cs->returnColumns) {
            ColumnInfo ci;
            ci.name = cd.name;
            ci.type = cd.type;
            ci.nullable = cd.nullable;
            if (!cd.collation.empty()) CollationFromName(cd.collation, ci.coll);
            info->columns.push_back(ci);
        }
        std::vector<const tsql::Expr*> args;
        for (const auto& a : t.args)
            args.push_back(a.get());
        RoutineInfo* rp = r.get();
        Engine* eng = &eng_;
        std::shared_ptr<RoutineInfo> keep = r;
        prep_.preSteps.push_back([eng, rp, keep, args, info](Frame& f) {
            std::vector<Value> vals;
            for (const tsql::Expr* a : args)
                vals.push_back(eng->Eval(*a, f));
            auto res = eng->RunTableFunction(*rp, vals, f);
            eng->Exec("DELETE FROM temp." + info->sqliteName);
            eng->Exec("INSERT INTO temp." + info->sqliteName + " SELECT * FROM " + res->SqlRef());
            eng->Exec("DROP TABLE " + res->SqlRef());
        });
        // the table exists for the life of the connection
        std::string ddl = "CREATE TABLE IF NOT EXISTS temp." + info->sqliteName + "(";
        for (size_t k = 0; k < info->columns.size(); ++k)
            ddl += (k ? "," : "") + QuoteIdent(info->columns[k].name) + " " +
                   eng_.ColumnSqlType(info->columns[k]);
        eng_.Exec(ddl + ")");
        s.sources.push_back(TableSource(*info, alias));
        prep_.extra.push_back(info.get());
        eng_.tempCatalog.objects->types["$keep" + tname] = info;
        return info->SqlRef() + " AS " + qa;
    }
    case TableRef::Named: {
        if (t.name.schema.empty() && t.name.db.empty()) {
            if (const CteInfo* c = FindCte(t.name.name)) {
                std::string alias = t.alias.empty() ? t.name.name : t.alias;
                ScopeSource src;
                src.alias = Fold(alias);
                src.tableName = Fold(t.name.name);
                src.cte = src.tableName;
                src.sqlAlias = QuoteIdent(alias);
                for (const ScopeColumn& col : c->columns) {
                    ScopeColumn sc = col;
                    sc.sql = QuoteIdent(alias) + "." + QuoteIdent(col.name);
                    src.columns.push_back(sc);
                }
                s.sources.push_back(std::move(src));
                return c->sqlName + " AS " + QuoteIdent(alias);
            }
        }
        std::string cv = CatalogView(t.name);
        if (!cv.empty()) {
            // a catalog view: SQL over the engine's catalog tables
            std::string alias = t.alias.empty() ? t.name.name : t.alias;
            std::vector<std::pair<std::string, SqlType>> cols;
            std::string sql = CatalogViewSql(cv, cols);
            ScopeSource src;
            src.alias = Fold(alias);
            src.tableName = Fold(t.name.name);
            for (const auto& [n, ty] : cols) {
                ScopeColumn c;
                c.name = n;
                c.type = ty;
                c.sql = QuoteIdent(alias) + "." + QuoteIdent(n);
                src.columns.push_back(c);
            }
            s.sources.push_back(std::move(src));
            return "(" + sql + ") AS " + QuoteIdent(alias);
        }
        auto tbl = eng_.FindTable(t.name);
        if (!tbl) {
            RaiseAborting(208, 16, 1, "Invalid object name '" + t.name.Text() + "'.", t.line);
        }
        std::string alias = t.alias.empty() ? t.name.name : t.alias;
        if (tbl->type == 'V') {
            const std::shared_ptr<Batch> body = eng_.ViewBatch(*tbl);
            const Stmt& cv = *body->statements.at(0);
            const Stmt* sel = nullptr;
            for (const auto& st : cv.body)
                if (st->kind == StmtKind::Select) sel = st.get();
            if (!sel) NotSupported("this view body");
            // a view inside 32 others is as deep as SQL Server goes
            if (viewDepth_ >= 33)
                RaiseAborting(
                    191, 15, 1,
                    "Some part of your SQL statement is nested too deeply. Rewrite the query or break "
                    "it up into smaller queries.",
                    t.line);
            auto savedCtes = std::move(ctes_);
            auto saved = std::move(substitutions);
            ctes_.clear();
            substitutions.clear();
            struct Depth {
                int& d;
                ~Depth() { --d; }
            } depth{++viewDepth_};
            TQuery q = Query(*sel->query, nullptr);
            ctes_ = std::move(savedCtes);
            substitutions = std::move(saved);
            ScopeSource src;
            src.alias = Fold(alias);
            src.tableName = Fold(tbl->name);
            std::string qa = QuoteIdent(alias);
            for (size_t k = 0; k < q.columns.size(); ++k) {
                ScopeColumn c;
                c.name = k < cv.columns.size() ? cv.columns[k] : q.columns[k].name;
                c.sql = qa + "." + QuoteIdent(q.sqlNames[k]);
                c.type = q.columns[k].type;
                c.coll = k < q.colls.size() ? q.colls[k] : Collation::CI;
                c.nullable = q.columns[k].nullable;
                c.baseTable = q.columns[k].baseTable;
                c.baseColumn = q.columns[k].baseColumn;
                src.columns.push_back(c);
            }
            s.sources.push_back(std::move(src));
            // one expression of the WITH list per reference, so that SQLite flattens each as a sub-query
            std::string cte = QuoteIdent("view$" + std::to_string(prep_.views.size() + 1));
            prep_.views.push_back(cte + " AS (" + q.sql + ")");
            return cte + " AS " + qa;
        }
        s.sources.push_back(TableSource(*tbl, alias));
        prep_.extra.push_back(tbl.get());
        if (tbl->db == "temp") prep_.usesTemp = true;
        return tbl->SqlRef() + " AS " + QuoteIdent(alias);
    }
    }
    NotSupported("this table source");
}

std::string Translator::CatalogView(const ObjectName& n) {
    std::string sch = Fold(n.schema), nm = Fold(n.name);
    if (sch == "sys" && (nm == "objects" || nm == "tables" || nm == "procedures" || nm == "columns" ||
                         nm == "parameters" || nm == "types" || nm == "views" || nm == "all_objects"))
        return "sys." + nm;
    if ((sch.empty() || sch == "dbo" || sch == "sys") && nm == "sysobjects") return "sys.sysobjects";
    if (sch == "information_schema" &&
        (nm == "tables" || nm == "columns" || nm == "routines" || nm == "parameters"))
        return "is." + nm;
    return "";
}

std::string Translator::CatalogViewSql(const std::string& view,
                                       std::vector<std::pair<std::string, SqlType>>& cols) {
    SqlType name = SqlType::String(TypeId::NVarChar, 128), i = SqlType::Of(TypeId::Int),
            si = SqlType::Of(TypeId::SmallInt), ti = SqlType::Of(TypeId::TinyInt),
            bit = SqlType::Of(TypeId::Bit), dt = SqlType::Of(TypeId::DateTime),
            c2 = SqlType::String(TypeId::Char, 2), nv60 = SqlType::String(TypeId::NVarChar, 60),
            v3 = SqlType::String(TypeId::VarChar, 3);
    std::string db = QuoteString(eng_.dbName);
    std::string typeDesc =
        "CASE o.type WHEN 'U' THEN 'USER_TABLE' WHEN 'V' THEN 'VIEW' WHEN 'P' THEN 'SQL_STORED_PROCEDURE' "
        "WHEN 'FN' THEN 'SQL_SCALAR_FUNCTION' WHEN 'IF' THEN 'SQL_INLINE_TABLE_VALUED_FUNCTION' WHEN 'TF' "
        "THEN 'SQL_TABLE_VALUED_FUNCTION' ELSE 'TYPE_TABLE' END";
    auto objects = [&](const std::string& where) {
        cols = {{"name", name},      {"object_id", i},    {"schema_id", i},   {"type", c2},
                {"type_desc", nv60}, {"create_date", dt}, {"modify_date", dt}};
        return "SELECT o.name AS \"name\", o.id AS \"object_id\", 1 AS \"schema_id\", substr(o.type || ' ', "
               "1, 2) AS \"type\", " +
               typeDesc +
               " AS \"type_desc\", o.create_date AS \"create_date\", o.modify_date AS \"modify_date\" FROM "
               "main.tsql_objects o WHERE o.type <> 'TT'" +
               where;
    };
    if (view == "sys.objects" || view == "sys.all_objects") return objects("");
    if (view == "sys.sysobjects") {
        cols = {{"name", name}, {"id", i}, {"xtype", c2}, {"type", c2}, {"uid", si}, {"crdate", dt}};
        return "SELECT o.name AS \"name\", o.id AS \"id\", substr(o.type || ' ', 1, 2) AS \"xtype\", "
               "substr(o.type || ' ', 1, 2) AS \"type\", 1 AS \"uid\", o.create_date AS \"crdate\" FROM "
               "main.tsql_objects o WHERE o.type <> 'TT'";
    }
    if (view == "sys.tables") return objects(" AND o.type = 'U'");
    if (view == "sys.views") return objects(" AND o.type = 'V'");
    if (view == "sys.procedures") return objects(" AND o.type = 'P'");
    if (view == "sys.columns") {
        cols = {{"object_id", i},     {"name", name},       {"column_id", i},    {"system_type_id", ti},
                {"user_type_id", i},  {"max_length", si},   {"precision", ti},   {"scale", ti},
                {"is_nullable", bit}, {"is_identity", bit}, {"is_computed", bit}};
        return "SELECT c.object_id AS \"object_id\", c.name AS \"name\", c.column_id AS \"column_id\", "
               "c.system_type_id AS \"system_type_id\", c.system_type_id AS \"user_type_id\", c.max_length "
               "AS \"max_length\", c.precision AS \"precision\", c.scale AS \"scale\", c.is_nullable AS "
               "\"is_nullable\", c.is_identity AS \"is_identity\", (c.computed_text <> '') AS "
               "\"is_computed\" FROM main.tsql_columns c JOIN main.tsql_objects o ON o.id = c.object_id AND "
               "o.type IN ('U','V')";
    }
    if (view == "sys.parameters") {
        cols = {{"object_id", i},          {"name", name},      {"parameter_id", i},
                {"system_type_id", ti},    {"user_type_id", i}, {"max_length", si},
                {"precision", ti},         {"scale", ti},       {"is_output", bit},
                {"has_default_value", bit}};
        return "SELECT p.object_id AS \"object_id\", p.name AS \"name\", p.parameter_id AS \"parameter_id\", "
               "p.system_type_id AS \"system_type_id\", CASE WHEN p.system_type_id = 243 THEN (SELECT t.id "
               "FROM "
               "main.tsql_objects t WHERE t.type = 'TT' AND t.name = tsql_type_base(p.user_type) COLLATE "
               "TSQL_CI) "
               "ELSE p.system_type_id END AS \"user_type_id\", p.max_length "
               "AS \"max_length\", p.precision AS \"precision\", p.scale AS \"scale\", p.is_output AS "
               "\"is_output\", p.has_default AS \"has_default_value\" FROM main.tsql_parameters p";
    }
    if (view == "sys.types") {
        cols = {{"name", name},     {"system_type_id", ti},   {"user_type_id", i},
                {"max_length", si}, {"is_user_defined", bit}, {"is_table_type", bit}};
        std::string sql = "SELECT name AS \"name\", sid AS \"system_type_id\", sid AS \"user_type_id\", len "
                          "AS \"max_length\", 0 AS \"is_user_defined\", 0 AS \"is_table_type\" FROM (";
        const char* types[][3] = {
            {"bit", "104", "1"},          {"tinyint", "48", "1"},       {"smallint", "52", "2"},
            {"int", "56", "4"},           {"bigint", "127", "8"},       {"decimal", "106", "17"},
            {"numeric", "108", "17"},     {"money", "60", "8"},         {"smallmoney", "122", "4"},
            {"float", "62", "8"},         {"real", "59", "4"},          {"char", "175", "8000"},
            {"varchar", "167", "8000"},   {"nchar", "239", "8000"},     {"nvarchar", "231", "8000"},
            {"text", "35", "16"},         {"ntext", "99", "16"},        {"xml", "241", "-1"},
            {"datetime", "61", "8"},      {"smalldatetime", "58", "4"}, {"datetime2", "42", "8"},
            {"date", "40", "3"},          {"time", "41", "5"},          {"uniqueidentifier", "36", "16"},
            {"binary", "173", "8000"},    {"varbinary", "165", "8000"}, {"image", "34", "16"},
            {"sql_variant", "98", "8016"}};
        bool first = true;
        for (auto& t : types) {
            sql += std::string(first ? "" : " UNION ALL ") + "SELECT '" + t[0] + "' AS name, " + t[1] +
                   " AS sid, " + t[2] + " AS len";
            first = false;
        }
        sql += ") UNION ALL SELECT o.name, 243, o.id, -1, 1, 1 FROM main.tsql_objects o WHERE o.type = 'TT'";
        return sql;
    }
    std::string dataType = "type_name";
    if (view == "is.tables") {
        cols = {{"TABLE_CATALOG", name},
                {"TABLE_SCHEMA", name},
                {"TABLE_NAME", name},
                {"TABLE_TYPE", SqlType::String(TypeId::VarChar, 10)}};
        return "SELECT " + db +
               " AS \"TABLE_CATALOG\", o.schema_name AS \"TABLE_SCHEMA\", o.name AS \"TABLE_NAME\", CASE "
               "o.type WHEN 'U' THEN 'BASE TABLE' ELSE 'VIEW' END AS \"TABLE_TYPE\" FROM main.tsql_objects o "
               "WHERE o.type IN ('U','V')";
    }
    if (view == "is.columns") {
        cols = {{"TABLE_CATALOG", name},
                {"TABLE_SCHEMA", name},
                {"TABLE_NAME", name},
                {"COLUMN_NAME", name},
                {"ORDINAL_POSITION", i},
                {"COLUMN_DEFAULT", SqlType::String(TypeId::NVarChar, 4000)},
                {"IS_NULLABLE", v3},
                {"DATA_TYPE", name},
                {"CHARACTER_MAXIMUM_LENGTH", i},
                {"NUMERIC_PRECISION", ti},
                {"NUMERIC_SCALE", i}};
        return "SELECT " + db +
               " AS \"TABLE_CATALOG\", o.schema_name AS \"TABLE_SCHEMA\", o.name AS \"TABLE_NAME\", c.name "
               "AS \"COLUMN_NAME\", c.column_id AS \"ORDINAL_POSITION\", CASE WHEN c.default_text = '' THEN "
               "NULL ELSE '(' || c.default_text || ')' END AS \"COLUMN_DEFAULT\", CASE WHEN c.is_nullable "
               "THEN 'YES' ELSE 'NO' END AS \"IS_NULLABLE\", c.type_name AS \"DATA_TYPE\", CASE WHEN "
               "c.type_name IN ('char','varchar','nchar','nvarchar','binary','varbinary') THEN c.length WHEN "
               "c.type_name IN ('text','ntext','image','xml') THEN 2147483647 END AS "
               "\"CHARACTER_MAXIMUM_LENGTH\", CASE WHEN c.type_name IN ('decimal','numeric') THEN "
               "c.precision WHEN c.type_name = 'int' THEN 10 WHEN c.type_name = 'bigint' THEN 19 WHEN "
               "c.type_name = 'smallint' THEN 5 WHEN c.type_name = 'tinyint' THEN 3 WHEN c.type_name = "
               "'money' THEN 19 WHEN c.type_name = 'float' THEN 53 END AS \"NUMERIC_PRECISION\", CASE WHEN "
               "c.type_name IN ('decimal','numeric','money','smallmoney') THEN c.scale WHEN c.type_name IN "
               "('int','bigint','smallint','tinyint') THEN 0 END AS \"NUMERIC_SCALE\" FROM main.tsql_columns "
               "c JOIN main.tsql_objects o ON o.id = c.object_id AND o.type IN ('U','V')";
    }
    if (view == "is.routines") {
        cols = {{"ROUTINE_CATALOG", name},
                {"ROUTINE_SCHEMA", name},
                {"ROUTINE_NAME", name},
                {"SPECIFIC_NAME", name},
                {"ROUTINE_TYPE", SqlType::String(TypeId::NVarChar, 20)},
                {"ROUTINE_DEFINITION", SqlType::String(TypeId::NVarChar, 4000)}};
        return "SELECT " + db +
               " AS \"ROUTINE_CATALOG\", o.schema_name AS \"ROUTINE_SCHEMA\", o.name AS \"ROUTINE_NAME\", "
               "o.name AS \"SPECIFIC_NAME\", CASE o.type WHEN 'P' THEN 'PROCEDURE' ELSE 'FUNCTION' END AS "
               "\"ROUTINE_TYPE\", substr(o.definition, 1, 4000) AS \"ROUTINE_DEFINITION\" FROM "
               "main.tsql_objects o WHERE o.type IN ('P','FN','IF','TF')";
    }
    if (view == "is.parameters") {
        cols = {{"SPECIFIC_CATALOG", name},
                {"SPECIFIC_SCHEMA", name},
                {"SPECIFIC_NAME", name},
                {"ORDINAL_POSITION", i},
                {"PARAMETER_MODE", SqlType::String(TypeId::NVarChar, 10)},
                {"IS_RESULT", SqlType::String(TypeId::NVarChar, 10)},
                {"PARAMETER_NAME", name},
                {"DATA_TYPE", name},
                {"CHARACTER_MAXIMUM_LENGTH", i},
                {"NUMERIC_PRECISION", ti},
                {"NUMERIC_SCALE", i}};
        return "SELECT " + db +
               " AS \"SPECIFIC_CATALOG\", o.schema_name AS \"SPECIFIC_SCHEMA\", o.name AS \"SPECIFIC_NAME\", "
               "p.parameter_id AS \"ORDINAL_POSITION\", CASE WHEN p.parameter_id = 0 THEN 'OUT' WHEN "
               "p.is_output THEN 'INOUT' ELSE 'IN' END AS \"PARAMETER_MODE\", CASE WHEN p.parameter_id = 0 "
               "THEN 'YES' ELSE 'NO' END AS \"IS_RESULT\", p.name AS \"PARAMETER_NAME\", p.type_name AS "
               "\"DATA_TYPE\", CASE WHEN p.type_name IN "
               "('char','varchar','nchar','nvarchar','binary','varbinary') THEN p.length END AS "
               "\"CHARACTER_MAXIMUM_LENGTH\", CASE WHEN p.type_name IN ('decimal','numeric') THEN "
               "p.precision WHEN p.type_name = 'int' THEN 10 END AS \"NUMERIC_PRECISION\", CASE WHEN "
               "p.type_name IN ('decimal','numeric','money') THEN p.scale WHEN p.type_name = 'int' THEN 0 "
               "END AS \"NUMERIC_SCALE\" FROM main.tsql_parameters p JOIN main.tsql_objects o ON o.id = "
               "p.object_id";
    }
    (void)dataType;
    NotSupported("the catalog view " + view);
}

std::string Translator::From(const std::vector<TableRefPtr>& from, Scope& s, Scope* outer) {
    std::string sql;
    for (size_t i = 0; i < from.size(); ++i)
        sql += (i ? ", " : "") + TableRefSql(*from[i], s, outer);
    return sql;
}

namespace {

bool HasAggregate(const Expr& e) {
    if (e.kind == ExprKind::Func && !e.over) {
        std::string n = AsciiUpper(e.name);
        if (e.schema.empty() && (n == "COUNT" || n == "SUM" || n == "AVG" || n == "MIN" || n == "MAX" ||
                                 n == "COUNT_BIG" || n == "STRING_AGG" || n == "STDEV" || n == "VAR"))
            return true;
    }
    if (e.kind == ExprKind::Subquery || e.kind == ExprKind::Exists || e.kind == ExprKind::InQuery) {
        for (const auto& a : e.args)
            if (HasAggregate(*a)) return true;
        return false;
    }
    for (const auto& a : e.args)
        if (a && HasAggregate(*a)) return true;
    return false;
}

// Whether an expression calls a window function (outside sub-queries).
bool HasWindow(const Expr& e) {
    if (e.over) return true;
    if (e.kind == ExprKind::Subquery || e.kind == ExprKind::Exists || e.kind == ExprKind::InQuery) return false;
    for (const auto& a : e.args)
        if (a && HasWindow(*a)) return true;
    return false;
}

// Whether an expression reads one of the variables (outside sub-queries).
bool ReadsAny(const Expr& e, const std::unordered_map<std::string, int>& vars) {
    if (e.kind == ExprKind::Variable) return vars.count(Fold(e.name)) > 0;
    for (const auto& a : e.args)
        if (a && ReadsAny(*a, vars)) return true;
    return false;
}

} // namespace

TQuery Translator::Query(const QueryExpr& q, Scope* outer, bool topLevel) {
    (void)topLevel;
    TQuery out;
    std::string prefix = CtePrefix(q.ctes, outer);
    if (q.spec) {
        const QuerySpec& sp = *q.spec;
        Scope sc;
        sc.outer = outer;
        std::string from = From(sp.from, sc, outer);
        std::vector<std::pair<std::string, TExpr>> items;
        bool anyAggregate = false;
        // A select list assigning variables that it also reads: each row reads them as the rows before
        // it left them. SQLite works out a select list before it sorts, so with an ORDER BY the list runs
        // over the ordered rows, its columns read from them.
        bool live = false, overOrdered = false;
        if (&sp == assignSpec && !liveVars.empty()) {
            for (const SelectItem& it : sp.items)
                if (it.expr && ReadsAny(*it.expr, liveVars)) live = true;
            if (live && !q.orderBy.empty() && sp.groupBy.empty() && !sp.having && !sp.distinct &&
                !sp.topPercent && !levelSpecs_.count(&sp)) {
                overOrdered = true;
                for (const SelectItem& it : sp.items)
                    if (it.expr && HasAggregate(*it.expr)) overOrdered = false;
                for (const OrderItem& o : q.orderBy)
                    if (o.expr && o.expr->kind == ExprKind::Literal) overOrdered = false;
            }
        }
        {
            struct LiveItems {
                Translator& tr;
                bool liveBefore;
                const Scope* captureBefore;
                ~LiveItems() {
                    tr.liveItems_ = liveBefore;
                    tr.captureScope_ = captureBefore;
                }
            } liveGuard{*this, liveItems_, captureScope_};
            if (live) liveItems_ = true;
            if (overOrdered) {
                captureScope_ = &sc;
                captured_.clear();
            }
            for (const SelectItem& it : sp.items) {
                if (it.star) {
                    bool any = false;
                    for (const ScopeSource& src : sc.sources) {
                        if (!it.starQualifier.empty() && Fold(it.starQualifier.back()) != src.alias &&
                            Fold(it.starQualifier.back()) != src.tableName)
                            continue;
                        any = true;
                        for (const ScopeColumn& c : src.columns) {
                            TExpr t = Make(c.sql, c.type);
                            t.isColumn = true;
                            t.coll = c.coll;
                            t.nullable = c.nullable;
                            t.baseTable = c.baseTable;
                            t.baseColumn = c.baseColumn;
                            t.identity = c.identity;
                            items.emplace_back(c.name, t);
                        }
                    }
                    if (!any) {
                        if (sc.sources.empty()) {
                            RaiseAborting(263, 16, 1, "Must specify table to select from.", q.line);
                        }
                        std::string qn;
                        for (size_t k = 0; k < it.starQualifier.size(); ++k)
                            qn += (k ? "." : "") + it.starQualifier[k];
                        RaiseAborting(4104, 16, 1,
                                      "The multi-part identifier \"" + qn + "\" could not be bound.", q.line);
                    }
                    continue;
                }
                TExpr t = Expr(*it.expr, &sc);
                if (HasAggregate(*it.expr)) anyAggregate = true;
                std::string name = it.alias;
                if (name.empty() && it.expr->kind == ExprKind::Column) name = it.expr->parts.back();
                items.emplace_back(name, t);
            }
        } // the list's own reading ends here: WHERE and ORDER BY read the values bound before the run
        std::string sql = "SELECT ";
        if (sp.distinct) sql += "DISTINCT ";
        std::set<std::string> used;
        for (size_t k = 0; k < items.size(); ++k) {
            TExpr& t = items[k].second;
            std::string name = items[k].first;
            std::string sqlName = name;
            if (sqlName.empty() || used.count(Fold(sqlName))) sqlName = "__c" + std::to_string(k + 1);
            used.insert(Fold(sqlName));
            std::string expr = t.sql;
            if (IsText(t.type) && !t.isColumn && !t.explicitColl) expr += " COLLATE TSQL_CI";
            if (k == 0) out.plainItem = expr;
            sql += (k ? ", " : "") + expr + " AS " + QuoteIdent(sqlName);
            ColumnMeta m;
            m.name = name;
            m.type = t.type;
            m.nullable = t.nullable;
            m.baseTable = t.baseTable;
            m.baseColumn = t.baseColumn;
            m.identity = t.identity;
            out.columns.push_back(m);
            out.colls.push_back(t.explicitColl || t.isColumn ? t.coll : Collation::CI);
            // names inside SQLite are the unique ones
            if (sqlName != name) out.columns.back().name = name;
            t.sql = t.sql; // the expression itself for ORDER BY
        }
        // derived tables and CTEs refer to the SQLite names: keep them in metadata for those callers
        std::vector<std::string> sqlNames;
        {
            std::set<std::string> u2;
            for (size_t k = 0; k < items.size(); ++k) {
                std::string n = items[k].first;
                if (n.empty() || u2.count(Fold(n))) n = "__c" + std::to_string(k + 1);
                u2.insert(Fold(n));
                sqlNames.push_back(n);
            }
        }
        if (auto lv = levelSpecs_.find(&sp); lv != levelSpecs_.end()) {
            // the hidden recursion level of a recursive CTE's member; past MAXRECURSION error 530
            const ScopeSource* self = nullptr;
            for (const ScopeSource& src : sc.sources)
                if (src.cte == lv->second) self = &src;
            sql += self ? ", tsql_maxrec(" + self->sqlAlias + ".\"__lvl\" + 1, " +
                              std::to_string(eng_.maxRecursion) + ") AS \"__lvl\""
                        : std::string(", 0 AS \"__lvl\"");
            out.level = true;
        }
        std::string selectList; // the list alone, run over the ordered rows
        if (overOrdered) {
            selectList = sql;
            sql = "SELECT ";
            for (size_t k = 0; k < captured_.size(); ++k)
                sql += (k ? ", " : "") + captured_[k] + " AS \"__k" + std::to_string(k) + "\"";
            if (captured_.empty()) sql += "1 AS \"__k0\"";
        }
        const size_t restAt = sql.size();
        if (!from.empty()) sql += " FROM " + from;
        if (sp.where) sql += " WHERE " + Cond(*sp.where, &sc);
        if (!sp.groupBy.empty()) {
            sql += " GROUP BY ";
            for (size_t k = 0; k < sp.groupBy.size(); ++k) {
                TExpr g = Expr(*sp.groupBy[k], &sc);
                sql += (k ? ", " : "") + g.sql;
                if (IsText(g.type) && !g.isColumn && !g.explicitColl) sql += " COLLATE TSQL_CI";
            }
        }
        if (sp.having) sql += " HAVING " + Cond(*sp.having, &sc);
        out.singleRowAggregate = anyAggregate && sp.groupBy.empty();
        // a plain select of one column from its sources: a scalar sub-query of it needs no SELECT around it
        // (Subquery), the anchor keeps SQLite's aggregate of it inside it when the column reads only outer
        // columns
        if (items.size() == 1 && !anyAggregate && !sp.distinct && !sp.top && sp.groupBy.empty() && !sp.having &&
            !overOrdered && !live && !levelSpecs_.count(&sp) && q.orderBy.empty() && !q.offset && !q.fetch &&
            prefix.empty() && !from.empty() && sp.items.size() == 1 && sp.items[0].expr &&
            !HasWindow(*sp.items[0].expr) && !sc.sources.empty() && !sc.sources[0].columns.empty() &&
            !sc.sources[0].columns[0].sql.empty()) {
            out.plainRest = sql.substr(restAt);
            out.plainAnchor = sc.sources[0].columns[0].sql;
        } else {
            out.plainItem.clear();
        }
        std::string order;
        if (!q.orderBy.empty()) {
            sc.selectAliases = overOrdered ? nullptr : &items;
            order = " " + OrderBy(q.orderBy, &sc, overOrdered ? nullptr : &items, false);
            sc.selectAliases = nullptr;
        }
        std::string limit;
        if (sp.top) {
            TExpr n = Expr(*sp.top, outer);
            if (sp.topPercent) {
                if (n.isConst && n.constValue.ToDouble() >= 100) {
                    limit = "";
                } else {
                    std::string pct = Convert(n, SqlType::Of(TypeId::Float));
                    limit = " LIMIT (SELECT CAST((count(*) * " + pct +
                            " + 99.9999999) / 100 AS INTEGER) FROM (" + sql + "))";
                }
            } else {
                limit = " LIMIT " + Convert(n, SqlType::Of(TypeId::BigInt));
            }
            if (sp.withTies) NotSupported("TOP ... WITH TIES");
        }
        if (q.offset) {
            if (limit.empty())
                limit = " LIMIT " + (q.fetch ? Convert(Expr(*q.fetch, outer), SqlType::Of(TypeId::BigInt))
                                             : std::string("-1"));
            limit += " OFFSET " + Convert(Expr(*q.offset, outer), SqlType::Of(TypeId::BigInt));
        }
        if (overOrdered) {
            // an OFFSET keeps SQLite from merging the rows into the list's query (which would sort after
            // working out the list again), and a LIMIT keeps their ORDER BY
            std::string keep = limit.empty() ? " LIMIT -1 OFFSET 0" : q.offset ? "" : " OFFSET 0";
            out.sql = prefix + selectList + " FROM (" + sql + order + limit + keep + ") AS \"__a\"";
        } else
            out.sql = prefix + sql + order + limit;
        // rename columns to their SQLite names for outer references
        for (size_t k = 0; k < out.columns.size(); ++k) {
            if (sqlNames[k] != out.columns[k].name) {
                // derived-table users see the SQLite name through TableRefSql
            }
        }
        out.columns.shrink_to_fit();
        // keep the SQLite names where outer queries need them
        out.sqlNames = sqlNames;
        if (!q.ctes.empty()) ctes_.pop_back();
        return out;
    }
    // set operations
    TQuery l = Query(*q.left, outer), r = Query(*q.right, outer);
    if (l.columns.size() != r.columns.size()) {
        RaiseAborting(205, 16, 1,
                      "All queries combined using a UNION, INTERSECT or EXCEPT operator must have an equal "
                      "number of expressions in their target lists.",
                      q.line);
    }
    std::vector<std::string> leftNames = l.sqlNames;
    bool same = true;
    for (size_t k = 0; k < l.columns.size(); ++k) {
        SqlType t = CommonType(l.columns[k].type, r.columns[k].type);
        if (!(t == l.columns[k].type) || !(t == r.columns[k].type)) same = false;
        l.columns[k].type = t;
        l.columns[k].baseTable.clear();
        l.columns[k].baseColumn.clear();
    }
    std::string ls = l.sql, rs = r.sql;
    if (!same) {
        // convert each side through an outer select by position
        auto wrap = [&](const TQuery& side, const std::vector<std::string>& names) {
            std::string w = "SELECT ";
            for (size_t k = 0; k < side.columns.size(); ++k) {
                TExpr c = Make("\"__u\"." + QuoteIdent(names.size() > k ? names[k] : side.columns[k].name),
                               side.columns[k].type);
                w += (k ? ", " : "") + Convert(c, l.columns[k].type) + " AS " +
                     QuoteIdent(leftNames.size() > k ? leftNames[k] : "c");
            }
            if (side.level) w += ", \"__u\".\"__lvl\"";
            return w + " FROM (" + side.sql + ") AS \"__u\"";
        };
        std::vector<std::string> rightNames = r.sqlNames;
        ls = wrap(l, leftNames);
        // the right side's SQLite names
        TQuery rr = r;
        rs = wrap(rr, rightNames);
    }
    std::string op = q.setOp;
    out.sql = prefix + (q.left->spec ? ls : "SELECT * FROM (" + ls + ")") + " " + op + " " +
              (q.right->spec && q.right->orderBy.empty() ? rs : "SELECT * FROM (" + rs + ")");
    out.columns = l.columns;
    out.colls = l.colls;
    out.level = l.level;
    if (!q.orderBy.empty()) {
        std::vector<std::pair<std::string, TExpr>> aliases;
        for (size_t k = 0; k < out.columns.size(); ++k) {
            TExpr t = Make(QuoteIdent(leftNames.size() > k ? leftNames[k] : out.columns[k].name),
                           out.columns[k].type);
            aliases.emplace_back(out.columns[k].name, t);
        }
        out.sql += " " + OrderBy(q.orderBy, nullptr, &aliases, true);
    }
    if (q.offset) {
        out.sql += " LIMIT " + (q.fetch ? Convert(Expr(*q.fetch, outer), SqlType::Of(TypeId::BigInt))
                                        : std::string("-1"));
        out.sql += " OFFSET " + Convert(Expr(*q.offset, outer), SqlType::Of(TypeId::BigInt));
    }
    out.sqlNames = leftNames;
    if (!q.ctes.empty()) ctes_.pop_back();
    return out;
}

} // namespace tsql
