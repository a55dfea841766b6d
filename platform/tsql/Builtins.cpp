// Built-in functions and calls of user-defined scalar functions in translated SQL.

#include "tsql/Engine.h"

#include <algorithm>
#include <cstring>

namespace tsql {

namespace {

// Ten to the power n by repeated multiplication: P10(2) is 100, and an n of zero or less gives 1.
// An int64_t holds these powers only up to n = 18.
int64_t P10(int n) {
    int64_t r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// Pairs a piece of SQL text with its T-SQL type and leaves every other TExpr field at its default.
// A caller that needs the result to carry a collation or nullability sets it afterwards, as ISNULL
// and COUNT do.
TExpr Make(std::string sql, SqlType t) {
    TExpr e;
    e.sql = std::move(sql);
    e.type = t;
    return e;
}

// A length of -1 stands for max, so NV() is NVARCHAR(MAX), the type in which most string arguments
// are handed over.
SqlType NV(int len = -1) {
    return SqlType::String(TypeId::NVarChar, len);
}
SqlType Int() {
    return SqlType::Of(TypeId::Int);
}

// The type's code as decimal digits, to be spliced into the SQL as an argument. A tsql_ function
// sees only SQLite values when it runs, so this is how it learns the T-SQL type of one.
std::string Code(const SqlType& t) {
    return std::to_string(TypeCode(t));
}

// Being [[noreturn]], it lets callers go straight on to use the argument after the check, as arg()
// does when it indexes e.args.
[[noreturn]] void ArgCount(const std::string& name, int line) {
    RaiseAborting(174, 15, 1,
                  "The " + AsciiLower(name) + " function requires the correct number of arguments.", line);
}

// SQL Server's built-in functions (those called by name, upper case, sorted): a name among them that the
// engine does not offer is 40001, any other is SQL Server's 195.
const char* const kSqlServerBuiltins[] = {
    "ABS", "ACOS", "APPLOCK_MODE", "APPLOCK_TEST", "APPROX_COUNT_DISTINCT", "APPROX_PERCENTILE_CONT",
    "APPROX_PERCENTILE_DISC", "APP_NAME", "ASCII", "ASIN", "ASSEMBLYPROPERTY", "ASYMKEYPROPERTY",
    "ASYMKEY_ID", "ATAN", "ATN2", "AVG", "BINARY_CHECKSUM", "BIT_COUNT", "CAST", "CEILING", "CERTENCODED",
    "CERTPRIVATEKEY", "CERTPROPERTY", "CERT_ID", "CHAR", "CHARINDEX", "CHECKSUM", "CHECKSUM_AGG", "CHOOSE",
    "COALESCE", "COLUMNPROPERTY", "COLUMNS_UPDATED", "COL_LENGTH", "COL_NAME", "COMPRESS", "CONCAT",
    "CONCAT_WS", "CONNECTIONPROPERTY", "CONTEXT_INFO", "CONVERT", "COS", "COT", "COUNT", "COUNT_BIG",
    "CRYPT_GEN_RANDOM", "CUME_DIST", "CURRENT_DATE", "CURRENT_REQUEST_ID", "CURRENT_TIMESTAMP",
    "CURRENT_TIMEZONE", "CURRENT_TIMEZONE_ID", "CURRENT_TRANSACTION_ID", "CURRENT_USER", "CURSOR_STATUS",
    "DATABASEPROPERTY", "DATABASEPROPERTYEX", "DATABASE_PRINCIPAL_ID", "DATALENGTH", "DATEADD", "DATEDIFF",
    "DATEDIFF_BIG", "DATEFROMPARTS", "DATENAME", "DATEPART", "DATETIME2FROMPARTS", "DATETIMEFROMPARTS",
    "DATETIMEOFFSETFROMPARTS", "DATETRUNC", "DATE_BUCKET", "DAY", "DB_ID", "DB_NAME", "DECOMPRESS",
    "DECRYPTBYASYMKEY", "DECRYPTBYCERT", "DECRYPTBYKEY", "DECRYPTBYKEYAUTOASYMKEY", "DECRYPTBYKEYAUTOCERT",
    "DECRYPTBYPASSPHRASE", "DEGREES", "DENSE_RANK", "DIFFERENCE", "EDIT_DISTANCE",
    "EDIT_DISTANCE_SIMILARITY", "ENCRYPTBYASYMKEY", "ENCRYPTBYCERT", "ENCRYPTBYKEY", "ENCRYPTBYPASSPHRASE",
    "EOMONTH", "ERROR_LINE", "ERROR_MESSAGE", "ERROR_NUMBER", "ERROR_PROCEDURE", "ERROR_SEVERITY",
    "ERROR_STATE", "EVENTDATA", "EXP", "FILEGROUPPROPERTY", "FILEGROUP_ID", "FILEGROUP_NAME",
    "FILEPROPERTY", "FILEPROPERTYEX", "FILE_ID", "FILE_IDEX", "FILE_NAME", "FIRST_VALUE", "FLOOR", "FORMAT",
    "FORMATMESSAGE", "FULLTEXTCATALOGPROPERTY", "FULLTEXTSERVICEPROPERTY", "GENERATE_SERIES", "GETANSINULL",
    "GETDATE", "GETUTCDATE", "GET_BIT", "GET_FILESTREAM_TRANSACTION_CONTEXT", "GREATEST", "GROUPING",
    "GROUPING_ID", "HASHBYTES", "HAS_DBACCESS", "HAS_PERMS_BY_NAME", "HOST_ID", "HOST_NAME", "IDENTITY",
    "IDENT_CURRENT", "IDENT_INCR", "IDENT_SEED", "IIF", "INDEXKEY_PROPERTY", "INDEXPROPERTY", "INDEX_COL",
    "ISDATE", "ISJSON", "ISNULL", "ISNUMERIC", "IS_MEMBER", "IS_OBJECTSIGNED", "IS_ROLEMEMBER",
    "IS_SRVROLEMEMBER", "JARO_WINKLER_DISTANCE", "JARO_WINKLER_SIMILARITY", "JSON_ARRAY", "JSON_ARRAYAGG",
    "JSON_MODIFY", "JSON_OBJECT", "JSON_OBJECTAGG", "JSON_PATH_EXISTS", "JSON_QUERY", "JSON_VALUE",
    "KEY_GUID", "KEY_ID", "KEY_NAME", "LAG", "LAST_VALUE", "LEAD", "LEAST", "LEFT", "LEFT_SHIFT", "LEN",
    "LOG", "LOG10", "LOGINPROPERTY", "LOWER", "LTRIM", "MAX", "MIN", "MIN_ACTIVE_ROWVERSION", "MONTH",
    "NCHAR", "NEWID", "NEWSEQUENTIALID", "NTILE", "NULLIF", "OBJECTPROPERTY", "OBJECTPROPERTYEX",
    "OBJECT_DEFINITION", "OBJECT_ID", "OBJECT_NAME", "OBJECT_SCHEMA_NAME", "OPENDATASOURCE", "OPENJSON",
    "OPENQUERY", "OPENROWSET", "OPENXML", "ORIGINAL_DB_NAME", "ORIGINAL_LOGIN", "PARSE", "PARSENAME",
    "PATINDEX", "PERCENTILE_CONT", "PERCENTILE_DISC", "PERCENT_RANK", "PERMISSIONS", "PI", "POWER",
    "PUBLISHINGSERVERNAME", "PWDCOMPARE", "PWDENCRYPT", "QUOTENAME", "RADIANS", "RAND", "RANK",
    "REGEXP_COUNT", "REGEXP_INSTR", "REGEXP_LIKE", "REGEXP_REPLACE", "REGEXP_SUBSTR", "REPLACE",
    "REPLICATE", "REVERSE", "RIGHT", "RIGHT_SHIFT", "ROUND", "ROWCOUNT_BIG", "ROW_NUMBER", "RTRIM",
    "SCHEMA_ID", "SCHEMA_NAME", "SCOPE_IDENTITY", "SERVERPROPERTY", "SESSIONPROPERTY", "SESSION_CONTEXT",
    "SESSION_USER", "SET_BIT", "SIGN", "SIGNBYASYMKEY", "SIGNBYCERT", "SIN", "SMALLDATETIMEFROMPARTS",
    "SOUNDEX", "SPACE", "SQL_VARIANT_PROPERTY", "SQRT", "SQUARE", "STATS_DATE", "STDEV", "STDEVP", "STR",
    "STRING_AGG", "STRING_ESCAPE", "STRING_SPLIT", "STUFF", "SUBSTRING", "SUM", "SUSER_ID", "SUSER_NAME",
    "SUSER_SID", "SUSER_SNAME", "SWITCHOFFSET", "SYMKEYPROPERTY", "SYSDATETIME", "SYSDATETIMEOFFSET",
    "SYSTEM_USER", "SYSUTCDATETIME", "TAN", "TEXTPTR", "TEXTVALID", "TIMEFROMPARTS", "TODATETIMEOFFSET",
    "TRANSLATE", "TRIGGER_NESTLEVEL", "TRIM", "TRY_CAST", "TRY_CONVERT", "TRY_PARSE", "TYPEPROPERTY",
    "TYPE_ID", "TYPE_NAME", "UNICODE", "UNISTR", "UPPER", "USER", "USER_ID", "USER_NAME", "VAR", "VARP",
    "VECTOR_DISTANCE", "VECTOR_NORM", "VECTOR_NORMALIZE", "VERIFYSIGNEDBYASYMKEY", "VERIFYSIGNEDBYCERT",
    "XACT_STATE", "YEAR"};

// A binary search, so the table above must stay sorted in strcmp order, where an underscore comes
// after the capital letters: APPROX_COUNT_DISTINCT stands before APP_NAME. An entry put in the
// wrong place could make its neighbours impossible to find. The name must already be in upper
// case.
bool IsSqlServerBuiltin(const std::string& upper) {
    auto at = std::lower_bound(std::begin(kSqlServerBuiltins), std::end(kSqlServerBuiltins), upper,
                               [](const char* a, const std::string& b) { return std::strcmp(a, b.c_str()) < 0; });
    // lower_bound gives the first entry that is not less than the name, which may be another name
    // or the end of the table. The end must be ruled out before the entry is read.
    return at != std::end(kSqlServerBuiltins) && upper == *at;
}

// A call with an OVER clause is a window function and does not count as an aggregate here, nor
// does one written with a schema. This is why SUM(SUM(x)) OVER () gets past the nesting check in
// Builtin while SUM(SUM(x)) does not.
bool IsAggregate(const tsql::Expr& e) {
    if (e.kind != ExprKind::Func || !e.schema.empty() || e.over) return false;
    std::string n = AsciiUpper(e.name);
    return n == "COUNT" || n == "SUM" || n == "AVG" || n == "MIN" || n == "MAX" || n == "COUNT_BIG" ||
           n == "STRING_AGG" || n == "STDEV" || n == "VAR";
}

// Whether an aggregate's argument holds an aggregate or a sub-query (neither may stand there).
bool AggregateOrSubquery(const tsql::Expr& e) {
    // The node itself is tested before its arguments, so the caller must pass in each argument and
    // not the aggregate call, which would match at once. In SUM(1 + MAX(x)) the argument is a sum
    // that does not match, and the recursion then finds MAX one level down.
    if (e.kind == ExprKind::Subquery || e.kind == ExprKind::Exists || e.kind == ExprKind::InQuery ||
        IsAggregate(e))
        return true;
    // An argument slot may hold a null pointer, so each is tested before it is followed.
    for (const auto& a : e.args)
        if (a && AggregateOrSubquery(*a)) return true;
    return false;
}

} // namespace

// Decides by the schema. Any schema but sys means a user function, which is looked up and becomes
// tsql_udf(id, database, arguments...). No schema, or sys, goes to Builtin under the upper-cased
// name. The name string lives here for the whole translation, because BuiltinCall only refers to
// it.
TExpr Translator::Function(const tsql::Expr& e, Scope* s) {
    std::string name = AsciiUpper(e.name);
    if (!e.schema.empty() && Fold(e.schema) != "sys") {
        // a user-defined scalar function
        ObjectName on;
        on.db = e.db;
        on.schema = e.schema;
        on.name = e.name;
        if (Fold(e.name) == "fn_base64_decode" && !eng_.FindRoutine(on)) {
            // the reference database offers it; a database without it still decodes
        }
        auto r = eng_.FindRoutine(on);
        // Only a routine of type FN can be called for a single value. A name that is not found and
        // a table-valued function both end in error 4121.
        if (!r || r->type != "FN") {
            if (r && (r->type == "IF" || r->type == "TF")) {
                RaiseAborting(4121, 16, 1,
                              "Cannot find either column \"" + e.schema +
                                  "\" or the user-defined function or aggregate \"" + e.schema + "." +
                                  e.name + "\", or the name is ambiguous.",
                              e.line);
            }
            RaiseAborting(4121, 16, 1,
                          "Cannot find either column \"" + e.schema +
                              "\" or the user-defined function or aggregate \"" + e.schema + "." + e.name +
                              "\", or the name is ambiguous.",
                          e.line);
        }
        // The routine's CREATE statement gives the declared parameters and the return type. Too
        // many arguments are refused at once, while too few are dealt with in the loop below,
        // where defaults may fill the gap.
        const Stmt* cs = eng_.RoutineCreate(*r);
        if (e.args.size() > cs->params.size()) {
            RaiseAborting(8144, 16, 2,
                          "Procedure or function " + r->name + " has too many arguments specified.", e.line);
        }
        std::string sql = "tsql_udf(" + std::to_string(r->id) + "," + QuoteString(r->db);
        // The loop runs over the declared parameters and not over the arguments, so tsql_udf gets
        // one value for each parameter, in declared order. With parameters @a and @b = 5, a call
        // f(1) passes 1 for k = 0 and the default 5 for k = 1.
        for (size_t k = 0; k < cs->params.size(); ++k) {
            // The keyword DEFAULT reaches this point as a column name of one part, so it is
            // recognised by its text in any case. The size test has to come first, since e.args[k]
            // does not exist for an argument that was left out.
            bool isDefault =
                k >= e.args.size() || (e.args[k]->kind == ExprKind::Column && e.args[k]->parts.size() == 1 &&
                                       AsciiUpper(e.args[k]->parts[0]) == "DEFAULT");
            TExpr a;
            if (isDefault) {
                if (!cs->params[k].defaultExpr) {
                    RaiseAborting(
                        313, 16, 3,
                        "An insufficient number of arguments were supplied for the procedure or function " +
                            e.schema + "." + r->name + ".",
                        e.line);
                }
                // A default belongs to the function's declaration, so it is translated without a
                // scope; the scope s describes the calling query and is used only for arguments
                // written in the call.
                a = Expr(*cs->params[k].defaultExpr, nullptr);
            } else {
                a = Expr(*e.args[k], s);
            }
            // Each value is converted to its parameter's declared type here, because the tsql_udf
            // call carries no argument types.
            sql += "," + Convert(a, cs->params[k].type);
        }
        return Make(sql + ")", cs->returnType);
    }
    return Builtin(e, s, name);
}

// A call of a built-in being translated, with what every kind of built-in reads of it.
struct Translator::BuiltinCall {
    // The translator, the expression and the name are held by reference and the scope by pointer,
    // none of them owned. The object must not outlive the Builtin call that creates it.
    Translator& tr;
    const tsql::Expr& e;
    Scope* s;
    const std::string& name;
    // Empty when the call has no OVER clause, so it can be appended after a closing parenthesis
    // without a test.
    std::string over; // its OVER clause, translated

    // Translates the argument afresh on each call, so keep the result when its text or type is
    // needed more than once. An index past the end raises error 174, which also covers functions
    // that make no need() check, such as LAG without arguments.
    TExpr arg(size_t i) {
        if (i >= e.args.size()) ArgCount(name, e.line);
        return tr.Expr(*e.args[i], s);
    }
    // Both bounds are inclusive. Call it before arg(), so that a wrong count is reported before
    // any argument is translated.
    void need(size_t lo, size_t hi) const {
        if (e.args.size() < lo || e.args.size() > hi) ArgCount(name, e.line);
    }
    // The argument's own type is lost in the conversion to NVARCHAR(MAX). A function whose result
    // type depends on that type must call arg() first and do the conversion itself, as LEFT and
    // STUFF do.
    std::string text(size_t i) { return tr.Convert(arg(i), NV()); }
    std::string integer(size_t i) { return tr.Convert(arg(i), SqlType::Of(TypeId::BigInt)); }
    // Reads a session value through a numbered SQLite parameter: if Param gives 3 for the key, the
    // text is built from "?3". The value itself is therefore not written into the SQL.
    TExpr special(const char* key, SqlType t) {
        return Make(tr.Capture("?" + std::to_string(tr.Param(key)), 0, false), t);
    }
    // The result type of a function that returns part or a variant of its text argument.
    // Fixed-length types become variable, because the result may be shorter: CHAR(10) gives
    // VARCHAR(10). TEXT and NTEXT become the max types, and a non-text argument gives NVARCHAR
    // with its length if that is positive, otherwise max.
    static SqlType textResult(const TExpr& a) {
        SqlType t = a.type.IsText() ? a.type : NV(a.type.length > 0 ? a.type.length : -1);
        if (t.id == TypeId::Char) t.id = TypeId::VarChar;
        if (t.id == TypeId::NChar) t.id = TypeId::NVarChar;
        if (t.id == TypeId::Text) t = SqlType::String(TypeId::VarChar, -1);
        if (t.id == TypeId::NText) t = NV();
        return t;
    }
};

// Each kind of built-in is a function of its own, so that a call nested in a call holds only its own kind's
// frame on the stack.
TExpr Translator::Builtin(const tsql::Expr& e, Scope* s, const std::string& name) {
    // Checked before any argument is translated. A call with OVER does not pass IsAggregate, so
    // its arguments may hold ordinary aggregates.
    if (IsAggregate(e))
        for (const auto& a : e.args)
            if (a && AggregateOrSubquery(*a))
                RaiseAborting(130, 16, 1,
                              "Cannot perform an aggregate function on an expression containing an aggregate "
                              "or a subquery.",
                              e.line);
    BuiltinCall call{*this, e, s, name, e.over ? Over(*e.over, s) : ""};
    // Each kind returns nullopt for a name it does not handle, and the first one to answer wins.
    // BuiltinAggregates has to stay first: it refuses an OVER clause on any function that cannot
    // take one, and the later kinds never look at call.over, so the clause would be dropped
    // without a word.
    for (auto kind : {&Translator::BuiltinAggregates, &Translator::BuiltinLogic, &Translator::BuiltinDates,
                      &Translator::BuiltinStrings, &Translator::BuiltinNumbers, &Translator::BuiltinJson,
                      &Translator::BuiltinSession})
        if (std::optional<TExpr> r = (this->*kind)(call)) return std::move(*r);
    if (name == "COLUMNPROPERTY" || name == "OBJECTPROPERTY") NotSupported(name);
    if (!IsSqlServerBuiltin(name))
        RaiseAborting(195, 15, 10, "'" + e.name + "' is not a recognized built-in function name.", e.line);
    // Reached only for a name in the table that no kind took. NotSupported must not return, since
    // no value follows it.
    NotSupported("the function " + e.name);
}

// ---- aggregates and window functions ----
std::optional<TExpr> Translator::BuiltinAggregates(BuiltinCall& call) {
    // The functions here append call.over to the SQLite call they build, so one path serves both
    // SUM(x) and SUM(x) OVER (...).
    const tsql::Expr& e = call.e;
    const std::string& name = call.name;
    if (name == "COUNT" || name == "COUNT_BIG") {
        SqlType t = SqlType::Of(name == "COUNT" ? TypeId::Int : TypeId::BigInt);
        // The star is a flag and not an argument, so COUNT(*) has to be answered before the check
        // for one argument.
        if (e.star) return Make("count(*)" + call.over, t);
        call.need(1, 1);
        TExpr a = call.arg(0);
        std::string x = a.sql;
        // DISTINCT on a text expression that is not a column would compare by SQLite's binary
        // collation and count 'A' and 'a' as two values. A column is left alone because it brings
        // its own collation.
        if (e.distinct && a.type.IsText() && !a.isColumn) x += " COLLATE TSQL_CI";
        TExpr r = Make("count(" + std::string(e.distinct ? "DISTINCT " : "") + x + ")" + call.over, t);
        // A count over no rows is 0 and not NULL.
        r.nullable = false;
        return r;
    }
    if (name == "SUM" || name == "AVG" || name == "MIN" || name == "MAX") {
        call.need(1, 1);
        TExpr a = call.arg(0);
        std::string d = e.distinct ? "DISTINCT " : "";
        // MIN and MAX are settled before the operand check below, since they also accept text and
        // dates. They return one of their input values, so the argument's type is kept.
        if (name == "MIN" || name == "MAX") {
            std::string x = a.sql;
            if (a.type.IsText() && !a.isColumn) x += " COLLATE TSQL_CI";
            return Make(AsciiLower(name) + "(" + d + x + ")" + call.over, a.type);
        }
        if (a.type.IsText() || a.type.IsDateTime() || a.type.id == TypeId::UniqueIdentifier) {
            RaiseAborting(8117, 16, 1,
                          std::string("Operand data type ") + a.type.BaseName() + " is invalid for " +
                              AsciiLower(name) + " operator.",
                          e.line);
        }
        SqlType t = a.type;
        // The result type is widened as SQL Server does it: integers below BIGINT sum as INT,
        // DECIMAL(10,2) becomes DECIMAL(38,2), REAL becomes FLOAT and SMALLMONEY becomes MONEY.
        // The integer test goes first, and the later lines leave INT and BIGINT as they are.
        if (t.IsInteger()) t = t.id == TypeId::BigInt ? t : Int();
        if (t.id == TypeId::Decimal || t.id == TypeId::Numeric) t = SqlType::Decimal(38, a.type.scale);
        if (t.id == TypeId::Real) t = SqlType::Of(TypeId::Float);
        if (t.id == TypeId::SmallMoney) t = SqlType::Of(TypeId::Money);
        std::string x = a.type.id == TypeId::Bit ? "CAST(" + a.sql + " AS INTEGER)" : a.sql;
        if (name == "SUM") return Make("sum(" + d + x + ")" + call.over, t);
        // SQLite's avg always returns a floating-point number, so it serves only FLOAT. The
        // average of an integer or exact type is built from sum and count below.
        if (t.id == TypeId::Float) return Make("avg(" + d + x + ")" + call.over, t);
        // The average of integers is an integer: for 1 and 2 it is 3 divided by 2, which gives 1.
        // DISTINCT and the OVER clause must be repeated on both calls, or the sum and the count
        // would cover different rows.
        if (t.IsInteger())
            return Make("tsql_idiv(sum(" + d + x + ")" + call.over + ",count(" + d + x + ")" + call.over + ")", t);
        // An exact average has at least six decimals: DECIMAL(10,2) gives scale 6, while a scale
        // of 8 stays 8. MONEY keeps its four. The division is told the scale of the sum, 0 for the
        // count and the scale wanted, and nullif turns a count of zero into NULL so that an empty
        // set does not divide by zero.
        int sc = t.id == TypeId::Money ? 4 : std::max(6, a.type.scale);
        SqlType rt = t.id == TypeId::Money ? t : SqlType::Decimal(38, sc);
        return Make("tsql_ddiv(sum(" + d + x + ")" + call.over + "," + std::to_string(a.type.scale) +
                        ",nullif(count(" + d + x + ")" + call.over + ",0),0," + std::to_string(sc) + ")",
                    rt);
    }
    if (name == "STRING_AGG") {
        call.need(2, 2);
        // The ordering is refused rather than ignored, since leaving it out would return the
        // pieces in some other order.
        if (!e.withinGroup.empty()) NotSupported("STRING_AGG ... WITHIN GROUP");
        TExpr a = call.arg(0);
        SqlType t = a.type.IsUnicode() ? NV() : SqlType::String(TypeId::VarChar, -1);
        return Make("tsql_string_agg(" + Convert(a, NV()) + "," + call.text(1) + ")" + call.over, t);
    }
    if (name == "ROW_NUMBER" || name == "RANK" || name == "DENSE_RANK" || name == "NTILE") {
        if (!e.over) {
            RaiseAborting(10753, 15, 1, "The function '" + AsciiLower(name) + "' must have an OVER clause.",
                          e.line);
        }
        // Only NTILE takes an argument, the number of groups; the others are written with empty
        // parentheses.
        std::string a = name == "NTILE" ? call.integer(0) : "";
        return Make(AsciiLower(name) + "(" + a + ")" + call.over,
                    SqlType::Of(name == "NTILE" ? TypeId::BigInt : TypeId::BigInt));
    }
    if (name == "LAG" || name == "LEAD" || name == "FIRST_VALUE" || name == "LAST_VALUE") {
        TExpr a = call.arg(0);
        std::string sql = AsciiLower(name) + "(" + a.sql;
        // The offset and the default are both optional. The default is converted to the type of
        // the first argument, so rows that fall back on it have the same type as the rest.
        if (e.args.size() > 1) sql += "," + call.integer(1);
        if (e.args.size() > 2) sql += "," + Convert(call.arg(2), a.type);
        return Make(sql + ")" + call.over, a.type);
    }
    if (e.over) NotSupported(name + " with OVER");
    return std::nullopt;
}

// ---- null handling and logic ----
std::optional<TExpr> Translator::BuiltinLogic(BuiltinCall& call) {
    const tsql::Expr& e = call.e;
    Scope* s = call.s;
    const std::string& name = call.name;
    if (name == "ISNULL") {
        call.need(2, 2);
        TExpr a = call.arg(0), b = call.arg(1);
        // ISNULL takes the type of its first argument, where COALESCE takes the common type: for a
        // VARCHAR(3) first argument the replacement is converted to VARCHAR(3). A bare NULL has no
        // type of its own, so the second argument then decides.
        SqlType t = a.type.id == TypeId::Null ? b.type : a.type;
        TExpr r = Make("coalesce(" + a.sql + "," + Convert(b, t) + ")", t);
        r.coll = a.coll;
        // The result can be NULL only if the replacement can. Its collation remains that of the
        // first argument.
        r.nullable = b.nullable;
        return r;
    }
    if (name == "COALESCE") {
        if (e.args.size() < 2) ArgCount(name, e.line);
        std::vector<TExpr> as;
        // The fold starts from the NULL type, which any real type replaces. It needs its own loop,
        // because no argument can be converted until the types of all of them are known.
        SqlType t = SqlType::Of(TypeId::Null);
        for (size_t i = 0; i < e.args.size(); ++i) {
            as.push_back(call.arg(i));
            t = CommonType(t, as.back().type);
        }
        std::string sql = "coalesce(";
        for (size_t i = 0; i < as.size(); ++i)
            sql += (i ? "," : "") + Convert(as[i], t);
        return Make(sql + ")", t);
    }
    if (name == "NULLIF") {
        call.need(2, 2);
        TExpr a = call.arg(0), b = call.arg(1);
        if (a.type.id == TypeId::Null)
            RaiseAborting(4151, 16, 1,
                          "The type of the first argument to NULLIF cannot be the NULL constant because the type "
                          "of the first argument has to be known.",
                          e.line);
        // A comparison with NULL is never true, so the result is simply the first argument and no
        // call is needed.
        if (b.type.id == TypeId::Null) return Make(a.sql, a.type);
        // compared as `a = b` compares them; `a` is written once (NULLIF call.over NULLIF stays linear)
        SqlType t = CommonType(a.type, b.type);
        Collation c = Collation::CI;
        if (a.type.IsText() && b.type.IsText()) {
            // Two texts are compared with no length limit, as Unicode if either side is. When only
            // one side is text, it is compared in the type of the other, so NULLIF('1', 1)
            // compares as integers.
            t = SqlType::String(a.type.IsUnicode() || b.type.IsUnicode() ? TypeId::NVarChar : TypeId::VarChar, -1);
            // An explicit COLLATE wins, the left one before the right; then a column's own
            // collation, again left before right; otherwise the comparison ignores case.
            c = a.explicitColl ? a.coll : b.explicitColl ? b.coll : a.isColumn ? a.coll : b.isColumn ? b.coll : c;
        } else if (a.type.IsText()) {
            t = b.type;
        } else if (b.type.IsText()) {
            t = a.type;
        }
        // Both values go in unconverted, with the codes of their own types and of the type to
        // compare in. That leaves the first value untouched, so it can be returned in its own
        // type.
        return Make("tsql_nullif(" + a.sql + "," + b.sql + "," + Code(a.type) + "," + Code(b.type) + "," +
                        Code(t) + "," + std::to_string((int)c) + ")",
                    a.type);
    }
    if (name == "IIF") {
        call.need(3, 3);
        // The first argument is a condition and not a value, so it goes through Cond and not
        // through arg().
        std::string c = Cond(*e.args[0], s);
        TExpr a = call.arg(1), b = call.arg(2);
        SqlType t = CommonType(a.type, b.type);
        return Make("CASE WHEN " + c + " THEN " + Convert(a, t) + " ELSE " + Convert(b, t) + " END", t);
    }
    if (name == "CHOOSE") {
        TExpr i = call.arg(0);
        std::vector<TExpr> as;
        SqlType t = SqlType::Of(TypeId::Null);
        for (size_t k = 1; k < e.args.size(); ++k) {
            as.push_back(call.arg(k));
            t = CommonType(t, as.back().type);
        }
        // The choices are numbered from 1, hence k + 1: CHOOSE(2, 'a', 'b') becomes CASE 2 WHEN 1
        // THEN 'a' WHEN 2 THEN 'b' END. There is no ELSE, so an index that is NULL or out of range
        // gives NULL.
        std::string sql = "CASE " + Convert(i, Int());
        for (size_t k = 0; k < as.size(); ++k)
            sql += " WHEN " + std::to_string(k + 1) + " THEN " + Convert(as[k], t);
        return Make(sql + " END", t);
    }
    return std::nullopt;
}

// ---- dates ----
std::optional<TExpr> Translator::BuiltinDates(BuiltinCall& call) {
    const tsql::Expr& e = call.e;
    const std::string& name = call.name;
    if (name == "GETDATE" || name == "CURRENT_TIMESTAMP")
        return Make("tsql_getdate()", SqlType::Of(TypeId::DateTime));
    if (name == "SYSDATETIME") return Make("tsql_getdate()", SqlType::Of(TypeId::DateTime2));
    // tsql_getutcdate yields a DATETIME2 value, which SYSUTCDATETIME returns as it is. GETUTCDATE
    // has to convert it to its own type, DATETIME.
    if (name == "GETUTCDATE")
        return Make("tsql_cvt(tsql_getutcdate()," + Code(SqlType::Of(TypeId::DateTime2)) + "," +
                        Code(SqlType::Of(TypeId::DateTime)) + ")",
                    SqlType::Of(TypeId::DateTime));
    if (name == "SYSUTCDATETIME") return Make("tsql_getutcdate()", SqlType::Of(TypeId::DateTime2));
    if (name == "DATEADD") {
        call.need(3, 3);
        TExpr d = call.arg(2);
        // The result has the type of the date argument. Text, NULL and anything else that is not a
        // date type is taken as DATETIME, so adding a day to '2024-01-31' gives a DATETIME.
        SqlType t = d.type.IsText() || d.type.id == TypeId::Null ? SqlType::Of(TypeId::DateTime) : d.type;
        if (!t.IsDateTime()) t = SqlType::Of(TypeId::DateTime);
        return Make("tsql_dateadd(" + call.arg(0).sql + "," + Convert(call.arg(1), SqlType::Of(TypeId::Float)) + "," +
                        Convert(d, t) + "," + Code(t) + ")",
                    t);
    }
    if (name == "DATEDIFF" || name == "DATEDIFF_BIG") {
        call.need(3, 3);
        TExpr a = call.arg(1), b = call.arg(2);
        SqlType ta = a.type.IsDateTime() ? a.type : SqlType::Of(TypeId::DateTime2);
        SqlType tb = b.type.IsDateTime() ? b.type : SqlType::Of(TypeId::DateTime2);
        // These two lines override the defaults set above, so they must come after them: a number
        // is read as DATETIME, while text is read as DATETIME2.
        if (a.type.IsInteger() || a.type.IsExact()) ta = SqlType::Of(TypeId::DateTime);
        if (b.type.IsInteger() || b.type.IsExact()) tb = SqlType::Of(TypeId::DateTime);
        // DATEDIFF passes one more argument than DATEDIFF_BIG and is typed INT instead of BIGINT;
        // otherwise the two calls are the same.
        return Make("tsql_datediff(" + call.arg(0).sql + "," + Convert(a, ta) + "," + Convert(b, tb) +
                        (name == "DATEDIFF" ? ",1)" : ")"),
                    SqlType::Of(name == "DATEDIFF" ? TypeId::Int : TypeId::BigInt));
    }
    if (name == "DATEPART" || name == "DATENAME") {
        call.need(2, 2);
        TExpr d = call.arg(1);
        SqlType t = d.type.IsDateTime() ? d.type : SqlType::Of(TypeId::DateTime2);
        return Make(std::string(name == "DATEPART" ? "tsql_datepart(" : "tsql_datename(") + call.arg(0).sql + "," +
                        Convert(d, t) + "," + Code(t) + ")",
                    name == "DATEPART" ? Int() : NV(30));
    }
    if (name == "YEAR" || name == "MONTH" || name == "DAY") {
        call.need(1, 1);
        TExpr d = call.arg(0);
        SqlType t = d.type.IsDateTime() ? d.type : SqlType::Of(TypeId::DateTime);
        // Shares tsql_datepart with DATEPART. The function's own name in lower case serves as the
        // part, so YEAR(d) asks for 'year'.
        return Make("tsql_datepart('" + AsciiLower(name) + "'," + Convert(d, t) + ")", Int());
    }
    if (name == "EOMONTH") {
        call.need(1, 2);
        TExpr d = call.arg(0);
        SqlType t = d.type.IsDateTime() ? d.type : SqlType::Of(TypeId::Date);
        return Make("tsql_eomonth(" + Convert(d, t) + (e.args.size() > 1 ? "," + call.integer(1) : "") + ")",
                    SqlType::Of(TypeId::Date));
    }
    if (name == "DATEFROMPARTS") {
        call.need(3, 3);
        return Make("tsql_datefromparts(" + call.integer(0) + "," + call.integer(1) + "," + call.integer(2) + ")",
                    SqlType::Of(TypeId::Date));
    }
    if (name == "ISDATE") {
        call.need(1, 1);
        // The argument counts as a date if its conversion to DATETIME gives a value. In SQLite, IS
        // NOT NULL yields 1 or 0 and never NULL, which suits the INT result.
        return Make("(tsql_cvt(" + call.text(0) + "," + Code(NV()) + "," + Code(SqlType::Of(TypeId::DateTime)) +
                        ",-1,1) IS NOT NULL)",
                    Int());
    }
    return std::nullopt;
}

// ---- strings ----
std::optional<TExpr> Translator::BuiltinStrings(BuiltinCall& call) {
    const tsql::Expr& e = call.e;
    Scope* s = call.s;
    const std::string& name = call.name;
    if (name == "LEN") {
        call.need(1, 1);
        return Make("tsql_len(" + call.text(0) + ")", Int());
    }
    if (name == "DATALENGTH") {
        call.need(1, 1);
        TExpr a = call.arg(0);
        // The argument goes in unconverted with its type code, because the number of bytes depends
        // on the type: 'abc' takes 3 as VARCHAR and 6 as NVARCHAR.
        return Make("tsql_datalength(" + a.sql + "," + Code(a.type) + ")", Int());
    }
    if (name == "LEFT" || name == "RIGHT") {
        call.need(2, 2);
        TExpr a = call.arg(0);
        return Make("tsql_" + AsciiLower(name) + "(" + Convert(a, NV()) + "," + call.integer(1) + ")",
                    call.textResult(a));
    }
    if (name == "SUBSTRING") {
        call.need(3, 3);
        TExpr a = call.arg(0);
        // Binary data must not go through the conversion to NVARCHAR that text takes, as positions
        // would then count characters and not bytes.
        if (a.type.IsBinary())
            return Make("tsql_substring(" + a.sql + "," + call.integer(1) + "," + call.integer(2) + ")",
                        SqlType::String(TypeId::VarBinary, a.type.length));
        return Make("tsql_substring(" + Convert(a, NV()) + "," + call.integer(1) + "," + call.integer(2) + ")",
                    call.textResult(a));
    }
    if (name == "CHARINDEX") {
        call.need(2, 3);
        TExpr a = call.arg(0), b = call.arg(1);
        // An explicit COLLATE on either argument decides first, then the collation of the searched
        // column. A column that only supplies the text to look for has no say.
        Collation c = a.explicitColl ? a.coll : b.explicitColl ? b.coll : b.isColumn ? b.coll : Collation::CI;
        return Make("tsql_charindex(" + Convert(a, NV()) + "," + Convert(b, NV()) + "," +
                        (e.args.size() > 2 ? call.integer(2) : "NULL") + "," + std::to_string((int)c) + ")",
                    Int());
    }
    if (name == "PATINDEX") {
        call.need(2, 2);
        return Make("tsql_patindex(" + call.text(0) + "," + call.text(1) + ")", Int());
    }
    if (name == "REPLACE") {
        call.need(3, 3);
        // a chain REPLACE(REPLACE(x, a, b), c, d) ... runs as calls of up to 40 steps each, so that a chain
        // of any length nests no deeper in SQLite than that call.over 40
        std::vector<const tsql::Expr*> chain{&e};
        // Follows the first argument inward for as long as it is another plain three-argument
        // REPLACE, so the chain lists the outermost call first and the innermost last.
        for (const tsql::Expr* in = e.args[0].get();
             in->kind == ExprKind::Func && in->schema.empty() && !in->over && AsciiUpper(in->name) == "REPLACE" &&
             in->args.size() == 3;
             in = in->args[0].get())
            chain.push_back(in);
        // (in a function of its own: Builtin's frame, taken at every level of a nested call, stays small)
        if (chain.size() > 1) return [&]() __attribute__((noinline)) {
            // The innermost text is the only value the whole chain works on, so its type and
            // collation serve every step. The length becomes max because a replacement can make
            // the text longer.
            TExpr a = Expr(*chain.back()->args[0], s);
            SqlType t = call.textResult(a);
            t.length = -1;
            std::string sql = Convert(a, NV());
            // Each pass wraps the SQL built so far in one more call and takes up to 40 steps. A
            // chain of 85 REPLACEs thus becomes three nested calls, of 40, 40 and 5 steps.
            for (size_t step = 0; step < chain.size();) {
                std::string call = "tsql_replace_chain(" + sql;
                for (size_t k = 0; k < 40 && step < chain.size(); ++k, ++step) {
                    // Counts back from the end of the chain, since the innermost REPLACE must run
                    // first: step 0 is the last entry and the final step is e itself. Another
                    // order could change the result, as a later step may replace text that an
                    // earlier one put in.
                    const tsql::Expr& r = *chain[chain.size() - 1 - step];
                    // each step compares under the text's collation, which its result keeps
                    Collation c = a.explicitColl || a.isColumn ? a.coll : Collation::CI;
                    call += "," + std::to_string((int)c) + "," + Convert(Expr(*r.args[1], s), NV()) + "," +
                            Convert(Expr(*r.args[2], s), NV());
                }
                sql = call + ")";
            }
            return Make(sql, t);
        }();
        TExpr a = call.arg(0);
        Collation c = a.explicitColl ? a.coll : a.isColumn ? a.coll : Collation::CI;
        SqlType t = call.textResult(a);
        t.length = -1;
        return Make("tsql_replace(" + Convert(a, NV()) + "," + call.text(1) + "," + call.text(2) + "," +
                        std::to_string((int)c) + ")",
                    t);
    }
    if (name == "STUFF") {
        call.need(4, 4);
        TExpr a = call.arg(0);
        SqlType t = call.textResult(a);
        t.length = -1;
        return Make(
            "tsql_stuff(" + Convert(a, NV()) + "," + call.integer(1) + "," + call.integer(2) + "," + call.text(3) + ")", t);
    }
    if (name == "REPLICATE") {
        call.need(2, 2);
        TExpr a = call.arg(0);
        SqlType t = call.textResult(a);
        std::string sql = "tsql_replicate(" + Convert(a, NV()) + "," + call.integer(1) + ")";
        if (t.length == -1) return Make(sql, t);
        // a result of a type that is not max is cut at 8000 bytes (4000 characters), as SQL Server's
        t.length = t.IsUnicode() ? 4000 : 8000;
        return Make("substr(" + sql + ",1," + std::to_string(t.length) + ")", t);
    }
    if (name == "SPACE") {
        call.need(1, 1);
        return Make("tsql_space(" + call.integer(0) + ")", SqlType::String(TypeId::VarChar, 8000));
    }
    if (name == "LTRIM" || name == "RTRIM" || name == "TRIM" || name == "UPPER" || name == "LOWER" ||
        name == "REVERSE") {
        // LTRIM and RTRIM take an optional second argument, the characters to remove; the other
        // functions here take exactly one.
        call.need(1, name == "TRIM" ? 1 : (name == "LTRIM" || name == "RTRIM") ? 2 : 1);
        TExpr a = call.arg(0);
        std::string extra = e.args.size() > 1 ? "," + call.text(1) : "";
        TExpr r = Make("tsql_" + AsciiLower(name) + "(" + Convert(a, NV()) + extra + ")", call.textResult(a));
        return r;
    }
    if (name == "CHAR" || name == "NCHAR") {
        call.need(1, 1);
        return Make("tsql_" + AsciiLower(name) + "(" + call.integer(0) + ")",
                    name == "CHAR" ? SqlType::String(TypeId::Char, 1) : SqlType::String(TypeId::NChar, 1));
    }
    if (name == "ASCII" || name == "UNICODE") {
        call.need(1, 1);
        return Make("tsql_" + AsciiLower(name) + "(" + call.text(0) + ")", Int());
    }
    if (name == "STR") {
        call.need(1, 3);
        std::string sql = "tsql_str(" + Convert(call.arg(0), SqlType::Of(TypeId::Float));
        for (size_t i = 1; i < e.args.size(); ++i)
            sql += "," + call.integer(i);
        return Make(sql + ")", SqlType::String(TypeId::VarChar, 10));
    }
    if (name == "CONCAT") {
        if (e.args.size() < 2 || e.args.size() > 254)
            RaiseAborting(189, 15, 1, "The concat function requires 2 to 254 arguments.", e.line);
        std::string sql = "(";
        bool uni = false;
        for (size_t i = 0; i < e.args.size(); ++i) {
            TExpr a = call.arg(i);
            if (a.type.IsUnicode()) uni = true;
            // SQLite's || gives NULL as soon as one side is NULL, while CONCAT treats NULL as
            // empty text. With coalesce on each piece, CONCAT('a', NULL, 1) gives 'a1'.
            sql += (i ? " || " : "") + std::string("coalesce(") + Convert(a, NV()) + ",'')";
        }
        return Make(sql + ")", uni ? NV() : SqlType::String(TypeId::VarChar, 8000));
    }
    if (name == "CONCAT_WS") {
        TExpr sep = call.arg(0);
        std::string parts;
        // Each value becomes a row of its own and group_concat joins the rows. The WHERE drops
        // NULLs, so they leave no doubled separator. It has to be UNION ALL, because UNION would
        // merge equal values: CONCAT_WS(',', 'a', NULL, 'a') must give 'a,a'.
        std::string sql = "(SELECT group_concat(v, " + Convert(sep, NV()) + ") FROM (";
        for (size_t i = 1; i < e.args.size(); ++i)
            sql += (i > 1 ? " UNION ALL " : "") + std::string("SELECT ") + Convert(call.arg(i), NV()) + " AS v";
        return Make(sql + ") WHERE v IS NOT NULL)", NV());
    }
    if (name == "FORMAT") {
        call.need(2, 3);
        TExpr a = call.arg(0);
        // The value is passed unconverted along with its type code, since what a format string
        // means depends on whether it is applied to a number or a date.
        return Make("tsql_format(" + a.sql + "," + call.text(1) + "," + Code(a.type) + ")", NV(4000));
    }
    if (name == "QUOTENAME") {
        call.need(1, 2);
        return Make("tsql_quotename(" + call.text(0) + "," + (e.args.size() > 1 ? call.text(1) : "'['") + ")", NV(258));
    }
    if (name == "ISNUMERIC") {
        call.need(1, 1);
        TExpr a = call.arg(0);
        // A value of a numeric type needs no parsing; only NULL makes the answer 0.
        if (a.type.IsNumeric()) return Make("CASE WHEN " + a.sql + " IS NULL THEN 0 ELSE 1 END", Int());
        return Make("tsql_isnumeric(" + Convert(a, NV()) + ")", Int());
    }
    if (name == "NEWID") return Make("tsql_newid()", SqlType::Of(TypeId::UniqueIdentifier));
    if (name == "NEWSEQUENTIALID") return Make("tsql_newid()", SqlType::Of(TypeId::UniqueIdentifier));
    return std::nullopt;
}

// ---- numbers ----
std::optional<TExpr> Translator::BuiltinNumbers(BuiltinCall& call) {
    const tsql::Expr& e = call.e;
    const std::string& name = call.name;
    if (name == "ABS" || name == "SIGN") {
        call.need(1, 1);
        TExpr a = call.arg(0);
        SqlType t = a.type.IsText() ? SqlType::Of(TypeId::Float) : a.type;
        if (name == "ABS") return Make("abs(" + Convert(a, t) + ")", t);
        // -1, 0 or 1 in the argument's type (its argument once: SIGN(SIGN(x)) stays as long as it is written)
        std::string one = t.IsExact() ? std::to_string(P10(t.scale)) : t.id == TypeId::Float ? "1.0" : "1";
        // An exact value is held as an integer scaled by its decimals, so a one in DECIMAL(5,2) is
        // 100 and the sign is multiplied by that. For FLOAT the factor 1.0 makes the result a
        // floating-point number.
        return Make("(sign(" + Convert(a, t) + ") * " + one + ")", t);
    }
    if (name == "ROUND") {
        call.need(2, 3);
        TExpr a = call.arg(0);
        // The third argument chooses between rounding and cutting off. When absent it is passed as
        // 0, which rounds.
        std::string n = call.integer(1), tr = e.args.size() > 2 ? call.integer(2) : "0";
        // An exact value is a scaled integer, so the function needs the scale to know where the
        // decimal point lies. The precision is passed only for DECIMAL and NUMERIC; the money
        // types pass 0.
        if (a.type.IsExact())
            return Make("tsql_round_dec(" + a.sql + "," + std::to_string(a.type.scale) + "," + n + "," + tr +
                            "," +
                            std::to_string(a.type.id == TypeId::Decimal || a.type.id == TypeId::Numeric
                                               ? a.type.precision
                                               : 0) +
                            ")",
                        a.type);
        if (a.type.IsInteger()) return Make("tsql_round_int(" + a.sql + "," + n + "," + tr + ")", a.type);
        return Make("tsql_round_float(" + Convert(a, SqlType::Of(TypeId::Float)) + "," + n + "," + tr + ")",
                    SqlType::Of(TypeId::Float));
    }
    if (name == "FLOOR" || name == "CEILING") {
        call.need(1, 1);
        TExpr a = call.arg(0);
        if (a.type.IsInteger()) return a;
        if (a.type.IsExact()) {
            SqlType t = a.type.id == TypeId::Money ? a.type : SqlType::Decimal(a.type.precision, 0);
            std::string f = std::string(name == "FLOOR" ? "tsql_floor_dec(" : "tsql_ceil_dec(") + a.sql +
                            "," + std::to_string(a.type.scale) + ")";
            // The rounded value still has the argument's scale, and the division brings it to
            // scale 0: 12.34 is held as 1234, FLOOR makes it 1200, and 1200 / 100 is 12. MONEY
            // keeps its own type and scale, so it is not divided.
            if (t.scale != a.type.scale) f = "(" + f + "/" + std::to_string(P10(a.type.scale)) + ")";
            return Make(f, t);
        }
        return Make("tsql_m_" + AsciiLower(name) + "(" + Convert(a, SqlType::Of(TypeId::Float)) + ")",
                    SqlType::Of(TypeId::Float));
    }
    if (name == "POWER") {
        call.need(2, 2);
        TExpr a = call.arg(0);
        std::string r = "tsql_m_power(" + Convert(a, SqlType::Of(TypeId::Float)) + "," +
                        Convert(call.arg(1), SqlType::Of(TypeId::Float)) + ")";
        // The power is computed in floating point and then brought back to the type of the base.
        // The cast cuts toward zero, so POWER(2, -1) is 0 and not 0.5. An integer base smaller
        // than BIGINT gives INT.
        if (a.type.IsInteger())
            return Make("CAST(" + r + " AS INTEGER)", a.type.id == TypeId::BigInt ? a.type : Int());
        // An exact base keeps its scale in the result. The conversion has to go through Convert,
        // not a plain cast, because an exact value is held as a scaled integer.
        if (a.type.IsExact())
            return Make(Convert(Make(r, SqlType::Of(TypeId::Float)), SqlType::Decimal(38, a.type.scale)),
                        SqlType::Decimal(38, a.type.scale));
        return Make(r, SqlType::Of(TypeId::Float));
    }
    if (name == "DEGREES" || name == "RADIANS") {
        // the argument's type: an integer's result is cut to an integer (RADIANS(180) is 3)
        call.need(1, 1);
        // The separate function keeps these temporaries out of the frame of BuiltinNumbers, which
        // remains on the stack while nested arguments are translated.
        return [&]() __attribute__((noinline)) {
            TExpr a = call.arg(0);
            std::string r = "tsql_m_" + AsciiLower(name) + "(" + Convert(a, SqlType::Of(TypeId::Float)) + ")";
            if (a.type.IsInteger())
                return Make("CAST(" + r + " AS INTEGER)", a.type.id == TypeId::BigInt ? a.type : Int());
            if (a.type.IsExact())
                return Make(Convert(Make(r, SqlType::Of(TypeId::Float)), SqlType::Decimal(38, 18)),
                            SqlType::Decimal(38, 18));
            return Make(r, SqlType::Of(TypeId::Float));
        }();
    }
    // Only ATN2 must have two arguments. The shared branch below passes on a second one when it is
    // there, which is how LOG gets its optional base.
    if (name == "ATN2") call.need(2, 2);
    if (name == "SQRT" || name == "EXP" || name == "LOG" || name == "LOG10" || name == "SIN" ||
        name == "COS" || name == "TAN" || name == "ATAN" || name == "SQUARE" || name == "ASIN" ||
        name == "ACOS" || name == "COT" || name == "ATN2") {
        std::string sql = "tsql_m_" + AsciiLower(name) + "(" + Convert(call.arg(0), SqlType::Of(TypeId::Float));
        if (e.args.size() > 1) sql += "," + Convert(call.arg(1), SqlType::Of(TypeId::Float));
        return Make(sql + ")", SqlType::Of(TypeId::Float));
    }
    if (name == "PI") return Make("3.141592653589793", SqlType::Of(TypeId::Float));
    // SQLite's random() is a signed 64-bit integer. The mask keeps its low 53 bits, which a double
    // holds exactly, and dividing by 2 to the 53rd gives a value from 0 up to but not including 1.
    if (name == "RAND")
        return Make("((random() & 9007199254740991) / 9007199254740992.0)", SqlType::Of(TypeId::Float));
    return std::nullopt;
}

// ---- JSON ----
std::optional<TExpr> Translator::BuiltinJson(BuiltinCall& call) {
    const tsql::Expr& e = call.e;
    const std::string& name = call.name;
    if (name == "JSON_VALUE") {
        call.need(2, 2);
        return Make("tsql_json_value(" + call.text(0) + "," + call.text(1) + ")", NV(4000));
    }
    if (name == "JSON_QUERY") {
        call.need(1, 2);
        std::string path = e.args.size() > 1 ? call.text(1) : "'$'";
        // Only an object or an array is returned. For '{"a":1}' with the path '$.a' the type is
        // 'integer', no branch matches, and the CASE without ELSE gives NULL. A path left out
        // means '$', the whole document.
        return Make("CASE WHEN json_type(" + call.text(0) + "," + path +
                        ") IN ('object','array') THEN json_extract(" + call.text(0) + "," + path + ") END",
                    NV());
    }
    if (name == "ISJSON") {
        call.need(1, 2);
        // without a type: an object or an array, as SQL Server's ISJSON (a bare number or string is 0)
        int kind = 0;
        if (e.args.size() > 1) {
            const tsql::Expr& k = *e.args[1];
            // The type keyword reaches this point as a column name of one part, much like DEFAULT
            // in a user function's arguments. Any other expression leaves w empty, and that ends
            // in the syntax error below.
            std::string w = k.kind == ExprKind::Column && k.parts.size() == 1 ? AsciiUpper(k.parts[0]) : "";
            kind = w == "VALUE" ? 1 : w == "ARRAY" ? 2 : w == "OBJECT" ? 3 : w == "SCALAR" ? 4 : -1;
            if (kind < 0) RaiseAborting(102, 15, 1, "Incorrect syntax near ')'.", e.line);
        }
        return Make("tsql_isjson(" + call.text(0) + "," + std::to_string(kind) + ")", Int());
    }
    return std::nullopt;
}

// ---- session and catalog ----
std::optional<TExpr> Translator::BuiltinSession(BuiltinCall& call) {
    const tsql::Expr& e = call.e;
    const std::string& name = call.name;
    // Values that change as a batch runs, such as the last identity or the current error, go
    // through special() and so are read from parameters. The names and ids further down are
    // written into the SQL as constants.
    if (name == "SCOPE_IDENTITY") return call.special("$scope_identity", SqlType::Decimal(38, 0));
    if (name == "IDENT_CURRENT") {
        call.need(1, 1);
        return Make("tsql_ident_current(" + call.text(0) + ")", SqlType::Decimal(38, 0));
    }
    if (name == "ERROR_NUMBER") return call.special("$error_number", Int());
    if (name == "ERROR_MESSAGE") return call.special("$error_message", NV(4000));
    if (name == "ERROR_SEVERITY") return call.special("$error_severity", Int());
    if (name == "ERROR_STATE") return call.special("$error_state", Int());
    if (name == "ERROR_LINE") return call.special("$error_line", Int());
    if (name == "ERROR_PROCEDURE") return call.special("$error_procedure", NV(128));
    if (name == "XACT_STATE") return call.special("$xact_state", SqlType::Of(TypeId::SmallInt));
    // The database name is fixed in the text at translation, so the SQL holds good only for the
    // database the engine had at that moment.
    if (name == "DB_NAME") return Make(QuoteString(eng_.dbName), NV(128));
    if (name == "DB_ID") return Make("1", SqlType::Of(TypeId::SmallInt));
    if (name == "SCHEMA_NAME") return Make("'dbo'", NV(128));
    if (name == "SCHEMA_ID") return Make("1", Int());
    if (name == "USER_NAME" || name == "SUSER_SNAME" || name == "SUSER_NAME" || name == "CURRENT_USER" ||
        name == "ORIGINAL_LOGIN")
        return Make("'dbo'", NV(128));
    if (name == "HOST_NAME") return Make("'localhost'", NV(128));
    if (name == "APP_NAME") return Make("'corvalt'", NV(128));
    if (name == "OBJECT_ID") {
        call.need(1, 2);
        return Make("tsql_object_id(" + call.text(0) + "," + (e.args.size() > 1 ? call.text(1) : "NULL") + ")", Int());
    }
    if (name == "OBJECT_NAME") {
        call.need(1, 2);
        return Make("tsql_object_name(" + call.integer(0) + ")", NV(128));
    }
    if (name == "COL_LENGTH") {
        call.need(2, 2);
        return Make("tsql_col_length(" + call.text(0) + "," + call.text(1) + ")", SqlType::Of(TypeId::SmallInt));
    }
    if (name == "TYPE_NAME") {
        // a system type by its id, a table type by the id sys.types gives it
        call.need(1, 1);
        std::string id = call.integer(0);
        // System types are tried first, and coalesce reads the catalog only when that gives NULL.
        // The id appears twice in the text, so it is translated once and kept.
        return Make("coalesce(tsql_type_name(" + id +
                        "),(SELECT o.name FROM main.tsql_objects o WHERE o.id = " + id +
                        " AND o.type = 'TT'))",
                    NV(128));
    }
    if (name == "TYPE_ID") {
        call.need(1, 1);
        std::string n = call.text(0);
        // The reverse of TYPE_NAME, again with system types first. The name of a table type is
        // compared under TSQL_CI, so the case in which it is written does not matter.
        return Make("coalesce(tsql_type_id(" + n +
                        "),(SELECT o.id FROM main.tsql_objects o WHERE o.type = 'TT' AND "
                        "o.name = tsql_type_base(" +
                        n + ") COLLATE TSQL_CI))",
                    Int());
    }
    // As the last kind to be asked, a nullopt from here sends Builtin on to its errors for
    // unsupported and unknown names.
    return std::nullopt;
}

} // namespace tsql
