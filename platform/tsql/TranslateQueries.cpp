// Translation of T-SQL queries to SQLite SQL: common table expressions, the sources of a FROM list (tables,
// views, derived tables, VALUES, table functions) and SELECT with its clauses.

#include "tsql/Engine.h"
#include "tsql/Parser.h"
#include "tsql/Stack.h"

#include <algorithm>
#include <functional>
#include <set>

namespace tsql {

namespace {

bool IsText(const SqlType& t) {
    return t.IsText();
}

// A length of -1 is how this type model writes MAX, so arguments converted to this type are not
// cut to a fixed length.
SqlType NVarCharMax() {
    return SqlType::String(TypeId::NVarChar, -1);
}

TExpr Make(std::string sql, SqlType t) {
    TExpr e;
    e.sql = std::move(sql);
    e.type = t;
    return e;
}

} // namespace

// ---- queries ----

const Translator::CteInfo* Translator::FindCte(const std::string& name) const {
    std::string k = Fold(name);
    for (auto it = ctes_.rbegin(); it != ctes_.rend(); ++it) {
        auto f = it->find(k);
        if (f != it->end()) return &f->second;
    }
    return nullptr;
}

// Splices ready-made "name AS (query)" entries in front of a statement's own WITH list, or starts
// a list if it has none. With the entry v, "WITH a AS ..." becomes "WITH v, a AS ..." and "SELECT
// 1" becomes "WITH v SELECT 1". The list must not be empty, or the result would hold a WITH
// without entries.
std::string WithViews(const std::vector<std::string>& views, const std::string& sql) {
    std::string list;
    for (const auto& v : views)
        list += (list.empty() ? "" : ", ") + v;
    static const std::string kRecursive = "WITH RECURSIVE ", kWith = "WITH ";
    // The longer keyword has to be tested first: a recursive list also begins with "WITH ", and
    // the shorter match would put the entries before the word RECURSIVE.
    if (sql.compare(0, kRecursive.size(), kRecursive) == 0)
        return kRecursive + list + ", " + sql.substr(kRecursive.size());
    if (sql.compare(0, kWith.size(), kWith) == 0) return kWith + list + ", " + sql.substr(kWith.size());
    return kWith + list + " " + sql;
}

// Translates a WITH list to its SQL, ending in a space so that the query can follow directly. A
// non-empty list pushes a level onto ctes_ and leaves it there, because the query that follows
// must find the names; Query pops it when it is done. An empty list pushes nothing, and Query
// tests the same condition before popping.
std::string Translator::CtePrefix(const std::vector<Cte>& ctes, Scope* outer) {
    if (ctes.empty()) return "";
    ctes_.emplace_back();
    std::string sql = "WITH RECURSIVE ";
    for (size_t i = 0; i < ctes.size(); ++i) {
        const Cte& c = ctes[i];
        CteInfo info;
        info.sqlName = QuoteIdent("cte_" + c.name);
        // Remembers how many lifts were under way when the CTE was declared. TableRefSql compares
        // this with the current count to see whether a reference stands inside a later lift.
        info.lifts = lifts_.size();
        info.group = &ctes;
        // the anchor gives the column types of a recursive CTE
        const QueryExpr* anchor = c.query.get();
        // Follows the left branches down to the first plain SELECT. For "a UNION ALL b UNION ALL
        // c", nested as ((a, b), c), that is a.
        while (!anchor->spec && anchor->left)
            anchor = anchor->left.get();
        bool recursive = false;
        {
            // a CTE that names itself is recursive: translate its anchor first
            std::function<bool(const QueryExpr&)> refs = [&](const QueryExpr& q) -> bool {
                if (q.spec) {
                    std::function<bool(const TableRef&)> tr = [&](const TableRef& t) -> bool {
                        // A name with a schema cannot mean a CTE, so only an unqualified name
                        // counts as a self reference.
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
            // Registers each plain SELECT of the recursive CTE, anchor and recursive members
            // alike, so that Query appends the hidden "__lvl" column to it. The marks must be in
            // place before the first Query call below, and all members need them, since the sides
            // of a UNION must have equally many columns.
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
        // For a recursive CTE only the anchor can be translated here: its own name is not
        // registered yet, and the recursive member needs the column types that this result
        // supplies.
        TQuery first = Query(recursive ? *anchor : *c.query, outer);
        for (size_t k = 0; k < first.columns.size(); ++k) {
            ScopeColumn sc;
            // Names in the CTE's column list win by position; further columns keep the unique
            // SQLite name of the query, which is never empty, unlike its T-SQL name.
            sc.name = k < c.columns.size() ? c.columns[k] : first.sqlNames[k];
            sc.type = first.columns[k].type;
            sc.coll = k < first.colls.size() ? first.colls[k] : Collation::CI;
            info.columns.push_back(sc);
        }
        // Registering the CTE before the full translation lets the recursive member resolve its
        // own name. Doing it after the anchor, and one CTE at a time, means that a CTE sees those
        // declared before it in the list.
        ctes_.back()[Fold(c.name)] = info;
        // A recursive CTE is translated again as a whole, now that its name resolves; otherwise
        // the first result is already the full query.
        TQuery full = recursive ? Query(*c.query, outer) : first;
        ctes_.back()[Fold(c.name)].complete = true;
        sql += (i ? ", " : "") + info.sqlName + "(";
        for (size_t k = 0; k < info.columns.size(); ++k)
            sql += (k ? "," : "") + QuoteIdent(info.columns[k].name);
        // The level column comes last, after the visible ones, in the same place where Query puts
        // it in each member. It is not in info.columns, so a star over the CTE does not show it.
        if (recursive) sql += ",\"__lvl\"";
        // deepest rows first (depth-first, as SQL Server's spool): MAXRECURSION is reached after as many
        // steps as it allows, also where each level multiplies the rows
        if (recursive) full.sql += " ORDER BY " + std::to_string(info.columns.size() + 1) + " DESC";
        sql += ") AS (" + full.sql + ")";
        if (recursive) {
            // The marks are dropped once the CTE is finished; entries under other names stay,
            // since they may belong to a recursive CTE still being translated further out. The
            // loop goes on from erase's result, as the erased iterator is no longer valid.
            for (auto it = levelSpecs_.begin(); it != levelSpecs_.end();)
                it = it->second == Fold(c.name) ? levelSpecs_.erase(it) : std::next(it);
        }
    }
    return sql + " ";
}

// Describes a table as a source of a scope, with column SQL qualified by the alias, or by the
// table name where there is none. The source keeps a bare pointer to the table, so the TableInfo
// must outlive the scope.
ScopeSource Translator::TableSource(const TableInfo& t, const std::string& alias) {
    ScopeSource src;
    src.alias = Fold(alias.empty() ? t.name : alias);
    // Kept beside the alias, because a qualified star in Query may match either of them.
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
        // Only user tables are reported as the origin of a column; for table variables, function
        // results and other kinds the base names stay empty.
        if (t.type == 'U') {
            sc.baseTable = t.DisplayName();
            sc.baseColumn = c.name;
        }
        src.columns.push_back(sc);
    }
    return src;
}

// Returns the SQLite text of one FROM item and appends the sources it brings to s, from left to
// right. Star expansion follows that order, and later items can bind to sources already added. The
// scope outer is that of the enclosing query: derived tables and VALUES rows are translated
// against it, so they cannot see their neighbours in the same FROM list.
std::string Translator::TableRefSql(const TableRef& t, Scope& s, Scope* outer) {
    switch (t.kind) {
    case TableRef::Join: {
        // The left side goes first, because the arguments of an applied function on the right may
        // read its columns through s.
        std::string l = TableRefSql(*t.left, s, outer);
        if (t.joinType == "CROSS APPLY" || t.joinType == "OUTER APPLY") {
            const TableRef& r = *t.right;
            std::string fn = r.kind == TableRef::Function ? Fold(r.name.name) : "";
            if (fn != "openjson" && fn != "string_split")
                NotSupported(t.joinType + " (only OPENJSON and STRING_SPLIT)");
            std::string rs = TableRefSql(r, s, outer);
            // The function's arguments already tie it to the left row, so the join condition is
            // constantly true. With LEFT JOIN a left row for which the function yields nothing is
            // kept, its function columns NULL, as OUTER APPLY asks.
            return l + (t.joinType == "CROSS APPLY" ? " JOIN " : " LEFT JOIN ") + rs + " ON 1";
        }
        std::string r = TableRefSql(*t.right, s, outer);
        std::string jt = t.joinType == "INNER"   ? "JOIN"
                         : t.joinType == "CROSS" ? "CROSS JOIN"
                                                 : t.joinType + " JOIN";
        std::string sql = l + " " + jt + " " + r;
        // Translated after both sides have added their sources, since the condition may name
        // columns of either.
        if (t.on) sql += " ON " + Cond(*t.on, &s);
        return sql;
    }
    case TableRef::Derived:
    case TableRef::Values: {
        TQuery q;
        std::string ref; // the table in the FROM clause: the query in parentheses or its name in the WITH list
        if (t.kind == TableRef::Derived) {
            // An empty result means that the query was not lifted; it is then translated in place
            // and put in parentheses. Otherwise ref is the name to use, and q must describe the
            // columns in both cases, as the code below reads it.
            ref = LiftedDerived(*t.query, outer, q);
            if (ref.empty()) {
                q = Query(*t.query, outer);
                ref = "(" + q.sql + ")";
            }
        } else {
            // VALUES rows: typed by the common type of each column
            size_t n = t.rows[0].size();
            std::vector<std::vector<TExpr>> rows;
            // Each column starts as the Null type and widens row by row through CommonType, so the
            // final types are known only after the last row. That is why the cells are kept in
            // rows and converted in a second pass.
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
            // SQLite names the columns of a VALUES list column1, column2 and so on; this select
            // gives them their T-SQL alias, or c1, c2 where the alias list is short or absent. For
            // two rows (1,2) and (3,4) aliased a and b it reads column1 AS a, column2 AS b over
            // both rows.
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
            ref = "(" + q.sql + ")";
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
        // T-SQL requires an alias on a derived table, so its absence is reported as the syntax
        // error SQL Server gives at the closing parenthesis.
        if (t.alias.empty()) {
            RaiseAborting(102, 15, 1, "Incorrect syntax near ')'.", t.line);
        }
        ScopeSource src;
        src.alias = Fold(t.alias);
        src.tableName = src.alias;
        std::string qa = QuoteIdent(t.alias);
        std::string sql = ref + " AS " + qa;
        for (size_t k = 0; k < q.columns.size(); ++k) {
            ScopeColumn sc;
            sc.name = k < t.columnAliases.size() ? t.columnAliases[k] : q.columns[k].name;
            sc.type = q.columns[k].type;
            sc.coll = k < q.colls.size() ? q.colls[k] : Collation::CI;
            sc.nullable = q.columns[k].nullable;
            sc.baseTable = q.columns[k].baseTable;
            sc.baseColumn = q.columns[k].baseColumn;
            // A column must get a name from the alias list or from the query itself. An unnamed
            // expression such as a + 1 is legal in a plain SELECT but not in a derived table.
            if (sc.name.empty()) {
                RaiseAborting(8155, 16, 2,
                              "No column name was specified for column " + std::to_string(k + 1) + " of '" +
                                  t.alias + "'.",
                              t.line);
            }
            // References use the SQLite name, not the T-SQL one: for a repeated column the two
            // differ, as Query renames the second to something like __c2.
            sc.sql = qa + "." + QuoteIdent(q.sqlNames.size() > k ? q.sqlNames[k] : q.columns[k].name);
            src.columns.push_back(sc);
        }
        // VALUES columns already carry their aliases from the select built above, so only a
        // derived query needs renaming. The columns are matched by position, and their reference
        // SQL is switched to the new names, because the inner ones are no longer visible outside.
        if (!t.columnAliases.empty() && t.kind == TableRef::Derived) {
            // rename through an outer select
            std::string inner = "SELECT ";
            for (size_t k = 0; k < q.columns.size(); ++k) {
                inner += (k ? "," : "") + QuoteIdent("__d") + "." + QuoteIdent(q.sqlNames[k]) + " AS " +
                         QuoteIdent(src.columns[k].name);
                src.columns[k].sql = qa + "." + QuoteIdent(src.columns[k].name);
            }
            sql = "(" + inner + " FROM " + ref + " AS \"__d\") AS " + qa;
        }
        // Added only now, so that the source does not become visible before its own text is
        // complete.
        s.sources.push_back(std::move(src));
        return sql;
    }
    case TableRef::VariableTable: {
        Variable* v = frame_.Find(Fold(t.variable));
        if (!v || !v->table) {
            RaiseAborting(1087, 16, 1, "Must declare the table variable \"" + t.variable + "\".", t.line);
        }
        std::string alias = t.alias.empty() ? v->table->name : t.alias;
        // Records which SQLite table the variable was bound to during translation, since the
        // generated SQL names that table directly.
        prep_.tableVars.emplace_back(Fold(t.variable), v->table->sqliteName);
        s.sources.push_back(TableSource(*v->table, alias));
        return v->table->SqlRef() + " AS " + QuoteIdent(alias);
    }
    case TableRef::Function: {
        std::string fn = Fold(t.name.name);
        std::string alias = t.alias.empty() ? t.name.name : t.alias;
        std::string qa = QuoteIdent(alias);
        // These two built-ins have no schema; a name with a schema goes on to the lookup of user
        // routines.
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
                // Index 1 is the "value" column, so the order of the col calls above matters.
                // SQLite's json_each gives 1 and 0 for JSON booleans, while OPENJSON gives the
                // words true and false. Objects and arrays come back as JSON text, numbers are
                // cast to text, and a JSON null stays NULL through the cast.
                src.columns[1].sql = "(CASE WHEN " + qa + ".\"type\" IN ('object','array') THEN json(" + qa +
                                     ".\"value\") WHEN " + qa + ".\"type\"='true' THEN 'true' WHEN " + qa +
                                     ".\"type\"='false' THEN 'false' ELSE CAST(" + qa +
                                     ".\"value\" AS TEXT) END)";
                // Index 2 is "type": json_each reports a type name such as 'object', whereas the
                // column is declared as a TINYINT, so the name is mapped to its number.
                src.columns[2].sql = "tsql_openjson_type(" + qa + ".\"type\")";
            } else {
                std::string str = Convert(Expr(*t.args.at(0), &s), NVarCharMax());
                std::string sep = Convert(Expr(*t.args.at(1), &s), NVarCharMax());
                // The split function returns a JSON array of the parts and json_each turns that
                // into rows, so both functions share one mechanism. Only "value" is exposed.
                sql = "json_each(tsql_split_json(" + str + "," + sep + ")) AS " + qa;
                col("value", NVarCharMax());
            }
            s.sources.push_back(std::move(src));
            return sql;
        }
        auto r = eng_.FindRoutine(t.name);
        // Only inline (IF) and multi-statement (TF) table functions can stand in a FROM list;
        // another kind of routine is reported like an unknown name.
        if (!r || (r->type != "IF" && r->type != "TF")) {
            RaiseAborting(208, 16, 1, "Invalid object name '" + t.name.Text() + "'.", t.line);
        }
        const Stmt* cs = eng_.RoutineCreate(*r);
        if (t.args.size() > cs->params.size()) {
            RaiseAborting(8144, 16, 2,
                          "Procedure or function " + r->name + " has too many arguments specified.", t.line);
        }
        if (r->type == "IF") {
            // An inline function is expanded in place: each parameter maps to the SQL of its
            // argument, and the body is translated with that map as a sub-query. The arguments are
            // translated before the map is installed, since they belong to the caller and may use
            // the caller's own substitutions.
            std::unordered_map<std::string, TExpr> subs;
            for (size_t k = 0; k < cs->params.size(); ++k) {
                TExpr a;
                // The parser delivers the keyword DEFAULT as a column reference with a single
                // part. An argument left off the end is treated the same way and takes the
                // declared default, or raises error 313 if there is none.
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
                // Converted to the declared parameter type, so that the body computes with that
                // type and not with the one the caller happened to pass.
                subs[Fold(cs->params[k].name)] = ConvertExpr(a, cs->params[k].type);
            }
            const Stmt* ret = nullptr;
            for (const auto& st : cs->body)
                if (st->kind == StmtKind::Return) ret = st.get();
            if (!ret || !ret->expr || ret->expr->kind != ExprKind::Subquery)
                NotSupported("this inline function body");
            // The body is translated in a context of its own: the caller's substitutions and CTEs
            // are set aside, so that a name in the function cannot bind to them, and put back
            // afterwards. The null outer scope likewise keeps the caller's columns out of reach.
            auto saved = std::move(substitutions);
            auto savedCtes = std::move(ctes_);
            const size_t savedLifts = substitutionLifts_;
            substitutions = std::move(subs);
            // Notes the lift depth at which these substitutions were made; it is saved and
            // restored together with the map it belongs to.
            substitutionLifts_ = lifts_.size();
            ctes_.clear();
            TQuery q = Query(*ret->expr->query, nullptr);
            substitutions = std::move(saved);
            substitutionLifts_ = savedLifts;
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
        // A fresh number per reference gives each its own table, so two calls of one function in
        // the same statement do not overwrite each other's rows.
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
        // This step runs before the statement, possibly long after translation, so it holds shared
        // ownership of the routine and the table description. The argument expressions are
        // captured as bare pointers; the parsed statement must stay alive as long as the step can
        // run.
        prep_.preSteps.push_back([eng, rp, keep, args, info](Frame& f) {
            std::vector<Value> vals;
            for (const tsql::Expr* a : args)
                vals.push_back(eng->Eval(*a, f));
            auto res = eng->RunTableFunction(*rp, vals, f);
            // The table survives from one run to the next, so rows of an earlier run are removed
            // before the new ones go in. The copy matches columns by position, which relies on the
            // result table having the same column order as returnColumns.
            eng->Exec("DELETE FROM temp." + info->sqliteName);
            eng->Exec("INSERT INTO temp." + info->sqliteName + " SELECT * FROM " + res->SqlRef());
            // The rows are copied by now, so the function's own result table can go; otherwise
            // each run would leave one behind.
            eng->Exec("DROP TABLE " + res->SqlRef());
        });
        // the table exists for the life of the connection
        std::string ddl = "CREATE TABLE IF NOT EXISTS temp." + info->sqliteName + "(";
        for (size_t k = 0; k < info->columns.size(); ++k)
            ddl += (k ? "," : "") + QuoteIdent(info->columns[k].name) + " " +
                   eng_.ColumnSqlType(info->columns[k]);
        // Created during translation rather than in the step above, because SQLite must find the
        // table when it compiles the statement that names it.
        eng_.Exec(ddl + ")");
        s.sources.push_back(TableSource(*info, alias));
        prep_.extra.push_back(info.get());
        // The scope source and prep_.extra hold only bare pointers to the description. This
        // catalog entry shares ownership and keeps it alive with them.
        eng_.tempCatalog.objects->types["$keep" + tname] = info;
        return info->SqlRef() + " AS " + qa;
    }
    case TableRef::Named: {
        // An unqualified name is tried as a CTE first, then as a catalog view, then as a table or
        // view, so a CTE hides a table of the same name.
        if (t.name.schema.empty() && t.name.db.empty()) {
            if (const CteInfo* c = FindCte(t.name.name)) {
                // The CTE was declared outside a lift that has begun since, so its group is first
                // brought into the part being built. The lookup is repeated because the old
                // pointer may no longer be valid.
                if (c->lifts < lifts_.size()) {
                    CtesIntoPart(*c);
                    c = FindCte(t.name.name);
                }
                std::string alias = t.alias.empty() ? t.name.name : t.alias;
                ScopeSource src;
                src.alias = Fold(alias);
                src.tableName = Fold(t.name.name);
                // Query uses these two fields to recognise a recursive member's reference to its
                // own CTE and to read "__lvl" through the alias.
                src.cte = src.tableName;
                src.sqlAlias = QuoteIdent(alias);
                for (const ScopeColumn& col : c->columns) {
                    ScopeColumn sc = col;
                    // The column name here is the one CtePrefix wrote into the CTE's column list,
                    // so the reference holds whatever the inner query called the column.
                    sc.sql = QuoteIdent(alias) + "." + QuoteIdent(col.name);
                    src.columns.push_back(sc);
                }
                s.sources.push_back(std::move(src));
                return c->sqlName + " AS " + QuoteIdent(alias);
            }
        }
        // An empty result means that the name is no catalog view and the lookup goes on with the
        // ordinary tables.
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
            // Holding the batch keeps cv and sel valid while the body is translated, as both refer
            // into it.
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
            // A view's body must mean the same wherever it is used, so the CTEs and parameter
            // substitutions of the referencing query are hidden while it is translated and
            // restored afterwards.
            auto savedCtes = std::move(ctes_);
            auto saved = std::move(substitutions);
            ctes_.clear();
            substitutions.clear();
            // Gives the level back when the block ends, also when the translation leaves it by an
            // exception; otherwise later references would start too deep.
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
                // Names from the view's own column list come first, by position; the SQL reference
                // still uses the inner SQLite name, because the WITH entry is written without a
                // column list.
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

// Joins the items with commas, which SQLite treats as a cross join. Each item adds its sources to
// s before the next is translated, so the text and the scope keep the same order.
std::string Translator::From(const std::vector<TableRefPtr>& from, Scope& s, Scope* outer) {
    std::string sql;
    for (size_t i = 0; i < from.size(); ++i)
        sql += (i ? ", " : "") + TableRefSql(*from[i], s, outer);
    return sql;
}

namespace {

// Tells whether an expression contains an aggregate of its own query level. A call with OVER is a
// window function and does not count, but its arguments are still searched, so SUM(SUM(x)) OVER ()
// does.
bool HasAggregate(const Expr& e) {
    if (e.kind == ExprKind::Func && !e.over) {
        std::string n = AsciiUpper(e.name);
        if (e.schema.empty() && (n == "COUNT" || n == "SUM" || n == "AVG" || n == "MIN" || n == "MAX" ||
                                 n == "COUNT_BIG" || n == "STRING_AGG" || n == "STDEV" || n == "VAR"))
            return true;
    }
    // The body of a sub-query has aggregates of its own that do not group the enclosing query, so
    // only the operands outside it are searched, such as the left side of an IN.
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
    // The name is folded before the lookup, so the keys of vars must be folded too.
    if (e.kind == ExprKind::Variable) return vars.count(Fold(e.name)) > 0;
    for (const auto& a : e.args)
        if (a && ReadsAny(*a, vars)) return true;
    return false;
}

} // namespace

// Translates one query expression, a plain SELECT or a set operation over two further queries,
// calling itself for the operands. The result carries the SQL together with two sets of names: the
// T-SQL names in columns, which may be empty or repeated, and the unique sqlNames by which
// enclosing queries must refer to the columns. The scope outer serves correlated references and is
// null where there is none.
TQuery Translator::Query(const QueryExpr& q, Scope* outer, bool topLevel) {
    (void)topLevel;
    CheckStackRoom(q.line);
    TQuery out;
    // Has to come before the FROM list and the operands, since it makes the CTE names visible to
    // them.
    std::string prefix = CtePrefix(q.ctes, outer);
    if (q.spec) {
        const QuerySpec& sp = *q.spec;
        Scope sc;
        sc.outer = outer;
        // Fills sc.sources, so it must run before the select list, although the list comes first
        // in the text: star expansion and column binding depend on it.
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
            // Moving the list over ordered rows is limited to simple queries: with grouping,
            // DISTINCT or TOP PERCENT the list itself has a part in deciding which rows exist, so
            // it cannot be separated from them.
            if (live && !q.orderBy.empty() && sp.groupBy.empty() && !sp.having && !sp.distinct &&
                !sp.topPercent && !levelSpecs_.count(&sp)) {
                overOrdered = true;
                for (const SelectItem& it : sp.items)
                    if (it.expr && HasAggregate(*it.expr)) overOrdered = false;
                // A literal in ORDER BY is a position in the select list, and the inner, ordered
                // query does not contain that list.
                for (const OrderItem& o : q.orderBy)
                    if (o.expr && o.expr->kind == ExprKind::Literal) overOrdered = false;
            }
        }
        {
            // Puts the translator's previous state back at the end of the block, also on an
            // exception, so that the special reading of variables cannot leak into WHERE or into
            // an enclosing query.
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
                // While this scope is set, the columns that the list reads are gathered in
                // captured_; the inner query built further down supplies them under the names
                // __k0, __k1 and so on.
                captureScope_ = &sc;
                captured_.clear();
            }
            for (const SelectItem& it : sp.items) {
                if (it.star) {
                    bool any = false;
                    for (const ScopeSource& src : sc.sources) {
                        // Only the last part of the qualifier is compared, so dbo.t.* and t.*
                        // match the same source.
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
                    // Nothing matched: without a source there is no FROM to expand from, which is
                    // error 263; otherwise the qualifier is unknown, which is error 4104.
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
                // An unaliased column is named after its last part, so t.price becomes price;
                // other expressions without an alias stay unnamed.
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
            // Empty and repeated names are replaced by position, because an enclosing query could
            // not address them. SELECT x, x, 1 yields the SQLite names x, __c2 and __c3, while the
            // metadata keeps x, x and an empty name.
            if (sqlName.empty() || used.count(Fold(sqlName))) sqlName = "__c" + std::to_string(k + 1);
            used.insert(Fold(sqlName));
            std::string expr = t.sql;
            // A computed text value has no collation in SQLite and would compare byte by byte in
            // DISTINCT, for example. Columns bring the collation of their table, and an explicit
            // COLLATE must not be overridden.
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
            // The same rule as for sqlName above; the two must stay in step, because enclosing
            // queries refer to columns by this list while the SQL text uses the other.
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
            // A member that does not read the CTE is an anchor and starts at 0; one that does adds
            // 1 to the level of the row it reads, so the levels run 0, 1, 2. The column is left
            // out of out.columns, and level tells the set operation below that it exists.
            sql += self ? ", tsql_maxrec(" + self->sqlAlias + ".\"__lvl\" + 1, " +
                              std::to_string(eng_.maxRecursion) + ") AS \"__lvl\""
                        : std::string(", 0 AS \"__lvl\"");
            out.level = true;
        }
        std::string selectList; // the list alone, run over the ordered rows
        // The list is set aside and sql restarts as a select of the captured columns, to which
        // FROM, WHERE, ORDER BY and LIMIT are then added. A list that reads no column still needs
        // one result column to give one row per source row, hence the constant.
        if (overOrdered) {
            selectList = sql;
            sql = "SELECT ";
            for (size_t k = 0; k < captured_.size(); ++k)
                sql += (k ? ", " : "") + captured_[k] + " AS \"__k" + std::to_string(k) + "\"";
            if (captured_.empty()) sql += "1 AS \"__k0\"";
        }
        // Marks where the select list ends, so that the text from FROM onwards can be handed out
        // separately as plainRest.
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
            // The item was stored provisionally while the list was built; an empty plainItem tells
            // callers that the short form is not available.
            out.plainItem.clear();
        }
        std::string order;
        if (!q.orderBy.empty()) {
            // ORDER BY may name select aliases, but over ordered rows it belongs to the inner
            // query, where the list's items do not exist, so they are withheld. The pointer refers
            // to the local items and is cleared right after use.
            sc.selectAliases = overOrdered ? nullptr : &items;
            order = " " + OrderBy(q.orderBy, &sc, overOrdered ? nullptr : &items, false);
            sc.selectAliases = nullptr;
        }
        std::string limit;
        if (sp.top) {
            // Translated against outer, not sc: the row count is fixed for the whole query and
            // cannot depend on the query's own rows.
            TExpr n = Expr(*sp.top, outer);
            if (sp.topPercent) {
                // A constant of 100 percent or more keeps all rows, which spares counting them.
                if (n.isConst && n.constValue.ToDouble() >= 100) {
                    limit = "";
                } else {
                    std::string pct = Convert(n, SqlType::Of(TypeId::Float));
                    // Counts the rows of the same query and rounds the share up. For 3 rows and 50
                    // percent, (150 + 99.9999999) / 100 is about 2.5 and is cut to 2; for 10 rows
                    // and 10 percent the result is just under 2 and is cut to 1, so exact shares
                    // do not gain a row.
                    limit = " LIMIT (SELECT CAST((count(*) * " + pct +
                            " + 99.9999999) / 100 AS INTEGER) FROM (" + sql + "))";
                }
            } else {
                limit = " LIMIT " + Convert(n, SqlType::Of(TypeId::BigInt));
            }
            if (sp.withTies) NotSupported("TOP ... WITH TIES");
        }
        if (q.offset) {
            // SQLite accepts OFFSET only after a LIMIT, and a negative limit means no limit, so -1
            // is used where there is no FETCH.
            if (limit.empty())
                limit = " LIMIT " + (q.fetch ? Convert(Expr(*q.fetch, outer), SqlType::Of(TypeId::BigInt))
                                             : std::string("-1"));
            limit += " OFFSET " + Convert(Expr(*q.offset, outer), SqlType::Of(TypeId::BigInt));
        }
        if (overOrdered) {
            // an OFFSET keeps SQLite from merging the rows into the list's query (which would sort after
            // working out the list again), and a LIMIT keeps their ORDER BY
            std::string keep = limit.empty() ? " LIMIT -1 OFFSET 0" : q.offset ? "" : " OFFSET 0";
            // The WITH list stays at the very front, where the inner query can still see its
            // names. For a list reading only name, ordered by id, the inner part is SELECT name AS
            // "__k0" FROM t ORDER BY id LIMIT -1 OFFSET 0.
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
        // Undoes the push made by CtePrefix, under the same condition, so that the names end with
        // the query that declared them.
        if (!q.ctes.empty()) ctes_.pop_back();
        Checked(out.sql);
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
    // Stays true while both sides already have the common type in each column; the operands can
    // then be combined as they are, without an outer select.
    bool same = true;
    for (size_t k = 0; k < l.columns.size(); ++k) {
        SqlType t = CommonType(l.columns[k].type, r.columns[k].type);
        if (!(t == l.columns[k].type) || !(t == r.columns[k].type)) same = false;
        l.columns[k].type = t;
        // A combined column takes its values from two queries, so it no longer has a single table
        // column as its origin.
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
            // The hidden level is not among side.columns and has to be passed on by hand; without
            // it the members of a recursive CTE would differ in their number of columns.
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
    // SQLite takes no parentheses around an operand and evaluates a chain from left to right, so a
    // nested set operation goes into a sub-select: a UNION (b EXCEPT c) becomes a UNION SELECT *
    // FROM (b EXCEPT c). A right side with its own ORDER BY is wrapped as well, because SQLite
    // allows that clause only after the last operand.
    out.sql = prefix + (q.left->spec ? ls : "SELECT * FROM (" + ls + ")") + " " + op + " " +
              (q.right->spec && q.right->orderBy.empty() ? rs : "SELECT * FROM (" + rs + ")");
    out.columns = l.columns;
    out.colls = l.colls;
    out.level = l.level;
    // The order of a set operation can refer only to result columns, so no scope is passed. Each
    // T-SQL name is paired with the SQLite name of the left side, which is what names the columns
    // of the compound.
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
