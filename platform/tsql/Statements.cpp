// Execution of the statements of a batch: queries, DML, variables, options, messages, transactions.

#include "tsql/Engine.h"
#include "tsql/Parser.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace tsql {

// Strips the quotes around an identifier and turns each doubled quote inside into one, so "a""b"
// gives a"b. Text shorter than two characters, or without a quote at both ends, comes back
// unchanged. ExecInsert uses it to key identity values by the plain table name.
std::string Unquote(const std::string& q) {
    if (q.size() >= 2 && q.front() == '"' && q.back() == '"') {
        std::string r;
        for (size_t i = 1; i + 1 < q.size(); ++i) {
            if (q[i] == '"' && q[i + 1] == '"') ++i;
            r += q[i];
        }
        return r;
    }
    return q;
}

namespace {

// Ends in RaiseAborting and never returns, so callers may use the table pointer right after their
// null check.
[[noreturn]] void Invalid(const ObjectName& n, int line) {
    RaiseAborting(208, 16, 1, "Invalid object name '" + n.Text() + "'.", line);
}

// Wraps SQL text that is already written as a typed expression, so that Translator::Convert can
// convert it. ExecInsert needs this for the columns of its inner query.
TExpr MakeT(std::string sql, SqlType t) {
    TExpr e;
    e.sql = std::move(sql);
    e.type = t;
    return e;
}

// The type name a column is declared with in SQLite. Exact numerics and dates are declared INTEGER
// like the integers. A sql_variant column gets no type at all, because SQLite then leaves each
// stored value in the form it came in. Whatever is not listed becomes TEXT.
std::string SqliteAffinity(const SqlType& t) {
    if (t.IsInteger() || t.IsExact() || t.IsDateTime()) return "INTEGER";
    if (t.id == TypeId::Float || t.id == TypeId::Real) return "REAL";
    if (t.IsBinary()) return "BLOB";
    if (t.id == TypeId::SqlVariant) return "";
    return "TEXT";
}

// Builds names such as PK__Orders__ followed by eight hex digits, using at most 16 bytes of the
// table name. The counter moves on at each call and its multiplier is odd, so the digits for one
// table repeat only after 2^32 calls. Two unnamed constraints of one table thus get different
// names.
std::string GeneratedName(const char* prefix, const std::string& table) {
    static uint64_t counter = 0;
    char b[32];
    std::snprintf(
        b, sizeof b, "%08llX",
        (unsigned long long)(std::hash<std::string>{}(table) ^ (++counter * 0x9E3779B97F4A7C15ULL)) &
            0xFFFFFFFFULL);
    return std::string(prefix) + "__" + table.substr(0, 16) + "__" + b;
}

} // namespace

// Text columns carry their collation in the declaration, so SQLite applies it by default wherever
// it compares or sorts the column.
std::string Engine::ColumnSqlType(const ColumnInfo& c) const {
    std::string t = SqliteAffinity(c.type);
    if (c.type.IsText()) t += std::string(" COLLATE ") + CollationSqlName(c.coll);
    return t;
}

// ---- SELECT ----

void Engine::ExecSelect(const Stmt& s, Frame& f) {
    // spec can be null, so it is tested before each use below. SELECT INTO is handled first and
    // returns on its own; other queries try the direct way and then go to RunQuery.
    const QuerySpec* spec = s.query->spec.get();
    if (spec && !spec->into.empty()) {
        // SELECT ... INTO: a new table from the query's columns
        Prepared& q = PrepareFor(&s, f, [&](Prepared& p) {
            Translator tr(*this, f, p);
            TQuery tq = tr.Query(*s.query, nullptr, true);
            p.sql = tq.sql;
            p.columns = tq.columns;
            p.assignVars = tq.sqlNames; // remembered for the insert
        });
        ObjectName target = spec->into;
        if (target.name.empty() || target.name[0] != '#') OwnCatalogs();
        // Looked up before anything is created, so a name already in use leaves the existing table
        // as it was.
        if (FindTable(target)) {
            SqlError e(2714, 16, 6, "There is already an object named '" + target.name + "' in the database.",
                       s.line);
            throw e;
        }
        auto t = std::make_shared<TableInfo>();
        bool temp = !target.name.empty() && target.name[0] == '#';
        t->db = temp ? "temp" : (CatalogFor(target.db) ? CatalogFor(target.db)->sqliteName : "main");
        t->schema = target.schema.empty() ? "dbo" : target.schema;
        t->name = target.name;
        // SQLite has no schemas inside a database, so a schema other than dbo becomes part of the
        // name: dbo.T is stored as "T" and sales.T as "sales.T". Without this, equal names in two
        // schemas would collide.
        t->sqliteName = QuoteIdent(
            temp ? target.name : (Fold(t->schema) == "dbo" ? target.name : t->schema + "." + target.name));
        for (const auto& c : q.columns) {
            ColumnInfo ci;
            ci.name = c.name;
            // Raised while the columns are still being gathered, so a failure here leaves no
            // half-made table behind.
            if (ci.name.empty()) {
                RaiseAborting(
                    1038, 15, 5,
                    "An object or column name is missing or empty. For SELECT INTO statements, verify "
                    "each column has a name.",
                    s.line);
            }
            // A column that is a bare NULL has no type of its own to declare, so it is stored as
            // int.
            ci.type = c.type.id == TypeId::Null ? SqlType::Of(TypeId::Int) : c.type;
            ci.nullable = true;
            ci.identity = c.identity;
            t->columns.push_back(ci);
        }
        // Temporary tables take negative ids from the counter that also numbers table variables,
        // so they cannot meet the positive ids handed out below. For other tables 0 only holds the
        // place until the id is read.
        t->id = temp ? -(++tableVarCounter) : 0;
        CreateSqliteTable(*t, {}, f);
        if (temp) {
            tempCatalog.objects->tables[Key("dbo", t->name)] = t;
            // Only a table made below the outer batch is listed in its frame. One made at depth 0
            // is not tied to a frame here.
            if (f.depth > 0) f.tempTables.push_back(t->name);
            ++tempVersion;
        } else {
            // Must run before SaveTable, which uses the id. With no objects recorded the result is
            // 1001; with a highest id of 1007 it is 1008. The reset ends the read, so the
            // statement does not stay open during the writes that follow.
            sqlite3_stmt* idst =
                Prepare("SELECT coalesce(max(id), 1000) + 1 FROM " + QuoteIdent(t->db) + ".tsql_objects");
            if (sqlite3_step(idst) == SQLITE_ROW) t->id = sqlite3_column_int64(idst, 0);
            sqlite3_reset(idst);
            t->created = Now();
            SaveTable(*t);
            // Entries are compared by SQLite name because t->db holds that name and not the key of
            // the catalog map.
            for (auto& [k, cat] : catalogs)
                if (cat.sqliteName == t->db) cat.objects->tables[Key(t->schema, t->name)] = t;
            BumpCatalogVersion(t->db);
        }
        // The two lists pair up by position: cols has the names of the new table, sel the names
        // the translated query gives its columns in SQL. The latter were kept in assignVars, which
        // has no other use in SELECT INTO.
        std::vector<std::string> names = q.assignVars;
        std::string cols, sel;
        for (size_t i = 0; i < t->columns.size(); ++i) {
            cols += (i ? "," : "") + QuoteIdent(t->columns[i].name);
            sel += (i ? "," : "") + QuoteIdent(names[i]);
        }
        // Compiled only now because SQLite resolves table names while preparing, and the table did
        // not exist when the query itself was prepared.
        sqlite3_stmt* ins = nullptr;
        std::string sql =
            "INSERT INTO " + t->SqlRef() + "(" + cols + ") SELECT " + sel + " FROM (" + q.sql + ")";
        ClearPendingError();
        int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &ins, nullptr);
        if (rc != SQLITE_OK) SqliteError(rc, sql);
        Prepared tmp;
        tmp.stmt = ins;
        // The INSERT contains the query's text, so it needs the same parameters and preparatory
        // steps. The steps run before the parameters are bound, as in ExecInsert and RunChange.
        tmp.params = q.params;
        tmp.preSteps = q.preSteps;
        for (auto& pre : tmp.preSteps)
            pre(f);
        BindParams(tmp, f);
        int64_t n = Step(ins, t.get());
        rowCount = n;
        sink->OnRowsAffected(n);
        return;
    }
    Prepared& p = PrepareFor(&s, f, [&](Prepared& p) {
        Translator tr(*this, f, p);
        if (spec) {
            int k = 0;
            // Maps each assigned variable to its place in the select list, and must be filled
            // before the query is translated. emplace keeps the first place of a name: SELECT @a =
            // 1, @b = 2, @a = 3 records @a at 0 and @b at 1.
            for (const auto& it : spec->items) {
                if (!it.assignVar.empty()) tr.liveVars.emplace(Fold(it.assignVar), k);
                ++k;
            }
            tr.assignSpec = spec;
        }
        TQuery q = tr.Query(*s.query, nullptr, true);
        p.sql = q.sql;
        p.columns = q.columns;
        if (spec) {
            // Either every item assigns or none does. SELECT @a = 1, b leaves any true and all
            // false, which is error 141.
            bool any = false, all = true;
            for (const auto& it : spec->items) {
                if (!it.assignVar.empty())
                    any = true;
                else
                    all = false;
            }
            if (any && !all) {
                RaiseAborting(
                    141, 15, 1,
                    "A SELECT statement that assigns a value to a variable must not be combined with "
                    "data-retrieval operations.",
                    s.line);
            }
            if (any) {
                // One folded name for each result column, in select list order, so a value finds
                // its variable by position.
                for (const auto& it : spec->items)
                    p.assignVars.push_back(Fold(it.assignVar));
            }
        }
    });
    // When only compiling, the translation above has already reported its errors, and nothing may
    // run.
    if (compiling) return;
    // Below zero means not examined yet. It is set to 0 before the tests, so a query that fails
    // them is not examined again while p is kept.
    if (p.directState < 0) {
        // a SELECT of variables and literals alone, with no FROM: worked out without SQLite (Direct.cpp)
        p.directState = 0;
        const QueryExpr& q = *s.query;
        // Each clause excluded here could change the number or the order of the rows. What remains
        // yields exactly one row.
        if (spec && spec->from.empty() && !spec->where && spec->groupBy.empty() && !spec->having &&
            !spec->distinct && !spec->top && q.orderBy.empty() && !q.offset && !q.fetch && q.ctes.empty()) {
            std::vector<const Expr*> columns;
            // A star or an assignment leaves a null in its place, so positions in columns still
            // match the select list.
            for (const auto& it : spec->items)
                columns.push_back(it.star || !it.assignVar.empty() ? nullptr : it.expr.get());
            PlanDirect(p, f, columns);
        }
    }
    // A false result from SelectDirect is not an error: the query then runs through SQLite like
    // the others.
    if (p.directState > 0 && SelectDirect(p, f)) return;
    // the values of the scalar functions it calls, for the same arguments, while it runs
    // (the engine's map, emptied when the outermost SELECT ends: a map made and let go per statement no more)
    struct FunctionValues {
        Engine& e;
        bool owner;
        // Only the outermost SELECT finds the pointer empty and becomes the owner. A SELECT run by
        // a function inside it shares the same map and leaves it alone at its end.
        explicit FunctionValues(Engine& engine) : e(engine), owner(!engine.functionValues) {
            if (owner) e.functionValues = &e.selectFunctionValues;
        }
        // Being a destructor, this also runs when the query throws, so the engine is not left with
        // values of a finished SELECT. A map with more than 64 buckets is swapped for a new one
        // because clear() would keep its bucket array.
        ~FunctionValues() {
            if (!owner) return;
            auto& values = e.selectFunctionValues;
            if (values.bucket_count() > 64)
                std::unordered_map<std::string, Value>().swap(values); // the room of a large one goes too
            else
                values.clear();
            e.functionValues = nullptr;
        }
        // A copy would count as a second owner and empty the map while the first still uses it.
        FunctionValues(const FunctionValues&) = delete;
        FunctionValues& operator=(const FunctionValues&) = delete;
    } functionValues(*this);
    RunQuery(p, f, true);
}

// ---- INSERT / UPDATE / DELETE ----

namespace {

struct TargetTable {
    std::shared_ptr<TableInfo> table;
};

} // namespace

// Finds the table that INSERT changes, and UPDATE or DELETE when their FROM clause does not supply
// it. The result is never null: each failed look-up raises an error. A scalar variable used as a
// target has no table and gets the same error as an undeclared one.
static std::shared_ptr<TableInfo> ResolveTarget(Engine& e, const Stmt& s, Frame& f) {
    if (!s.targetVar.empty()) {
        Variable* v = f.Find(Fold(s.targetVar));
        if (!v || !v->table) {
            RaiseAborting(1087, 16, 1, "Must declare the table variable \"" + s.targetVar + "\".", s.line);
        }
        return v->table;
    }
    auto t = e.FindTable(s.target);
    if (!t) Invalid(s.target, s.line);
    if (t->type == 'V') NotSupported("changing data through a view");
    return t;
}

// The SQL of a column's default, converted to the column's type. The default is translated without
// a scope, so it cannot refer to columns of the row. A column with no default gives NULL.
static std::string DefaultSql(Engine& e, Translator& tr, const ColumnInfo& c) {
    if (c.defaultText.empty()) return "NULL";
    return tr.Convert(tr.Expr(e.DefaultExpr(c.defaultText), nullptr), c.type, true);
}

// Returns the RETURNING clause and appends a description of each output column to cols, which the
// caller hands to the prepared statement. pseudo names the one row image SQLite returns for the
// statement: the new row for INSERT and UPDATE, the old one for DELETE.
static std::string OutputClause(Translator& tr, const Stmt& s, const TableInfo& t,
                                std::vector<ColumnMeta>& cols, const char* pseudo) {
    // An empty text lets callers append the result without testing for OUTPUT themselves.
    if (s.output.empty()) return "";
    if (!s.outputInto.empty() || !s.outputIntoVar.empty()) NotSupported("OUTPUT ... INTO");
    Scope sc;
    ScopeSource src = tr.TableSource(t, pseudo);
    // The source is registered under the pseudo name so that inserted.Id resolves, but RETURNING
    // knows no such table. Each column is therefore written by its bare name, here "Id".
    for (auto& c : src.columns)
        c.sql = QuoteIdent(c.name);
    sc.sources.push_back(src);
    std::string sql = " RETURNING ";
    bool first = true;
    for (const auto& it : s.output) {
        if (it.star) {
            if (!it.starQualifier.empty() && Fold(it.starQualifier.back()) != pseudo)
                NotSupported("OUTPUT deleted.* in this statement");
            for (const auto& c : t.columns) {
                sql += (first ? "" : ", ") + QuoteIdent(c.name);
                first = false;
                ColumnMeta m;
                m.name = c.name;
                m.type = c.type;
                m.nullable = c.nullable;
                cols.push_back(m);
            }
            continue;
        }
        // With pseudo "inserted", an item deleted.Price has the parts deleted and Price, and is
        // refused: SQLite returns only the new values of an updated row.
        if (it.expr->kind == ExprKind::Column && it.expr->parts.size() == 2 &&
            Fold(it.expr->parts[0]) != pseudo)
            NotSupported(std::string("OUTPUT ") + it.expr->parts[0] + ".* in this statement");
        TExpr x = tr.Expr(*it.expr, &sc);
        sql += (first ? "" : ", ") + x.sql;
        first = false;
        ColumnMeta m;
        // The alias wins, then the last part of a column name. Any other expression has no name,
        // as in SQL Server.
        m.name = !it.alias.empty()                   ? it.alias
                 : it.expr->kind == ExprKind::Column ? it.expr->parts.back()
                                                     : "";
        m.type = x.type;
        cols.push_back(m);
    }
    return sql;
}

// Works out the target columns on each run, then takes one of two ways: rows collected from an
// EXEC are inserted one at a time, while VALUES, DEFAULT VALUES and queries become a single SQLite
// statement. Both end in finish, which sets the row count and the identity values.
void Engine::ExecInsert(const Stmt& s, Frame& f) {
    CheckCommittable(s.line);
    auto t = ResolveTarget(*this, s, f);
    // The count comes first because operator[] alone would add an entry for every table that is
    // ever inserted into.
    bool identityInsertOn =
        identityInsert.count(Fold(t->DisplayName())) && identityInsert[Fold(t->DisplayName())];
    // the target columns
    std::vector<int> cols;
    if (!s.columns.empty()) {
        for (const auto& c : s.columns) {
            // cols keeps the order of the INSERT list, not of the table, since values are matched
            // to it by position: for a table (a, b), INSERT T(b, a) gives 1, 0.
            int i = t->FindColumn(c);
            if (i < 0) {
                RaiseAborting(207, 16, 1, "Invalid column name '" + c + "'.", s.line);
            }
            if (t->columns[i].identity && !identityInsertOn)
                throw SqlError(544, 16, 1,
                               "Cannot insert explicit value for identity column in table '" + t->name +
                                   "' when IDENTITY_INSERT is set to OFF.",
                               s.line);
            if (!t->columns[i].computedText.empty())
                throw SqlError(271, 16, 1,
                               "The column \"" + t->columns[i].name +
                                   "\" cannot be modified because it is either a computed column or is the "
                                   "result of a UNION operator.",
                               s.line);
            cols.push_back(i);
        }
    } else {
        // Without a column list, identity and computed columns take no value: a table (id
        // identity, a, b) gives 1, 2.
        for (size_t i = 0; i < t->columns.size(); ++i) {
            if (t->columns[i].identity || !t->columns[i].computedText.empty()) continue;
            cols.push_back((int)i);
        }
        if (s.execSource == nullptr && !s.values.empty() && identityInsertOn) {
            throw SqlError(
                8101, 16, 1,
                "An explicit value for the identity column in table '" + t->name +
                    "' can only be specified when a column list is used and IDENTITY_INSERT is ON.",
                s.line);
        }
    }
    if (s.defaultValues) cols.clear(); // every column takes its default (or NULL)
    // Columns the statement leaves out but that have a default; the translated INSERT names them
    // itself. For a table (id identity, a, b default 5, c), INSERT T(a) gives cols 1 and defaults
    // 2, while c is not mentioned at all. DEFAULT VALUES has emptied cols, so there each column
    // with a default lands here.
    std::vector<int> defaults;
    for (size_t i = 0; i < t->columns.size(); ++i) {
        const ColumnInfo& c = t->columns[i];
        if (c.identity || !c.computedText.empty() || c.defaultText.empty()) continue;
        if (std::find(cols.begin(), cols.end(), (int)i) != cols.end()) continue;
        defaults.push_back((int)i);
    }
    // The identity is read from the last rowid, so this must be called before another insert on
    // the connection. When no row went in, or the table has no identity column, the earlier
    // identity values stay. Inside a transaction the highest value per table is remembered too,
    // for KeepIdentities after a rollback.
    auto finish = [&](int64_t n) {
        rowCount = n;
        if (t->IdentityColumn() >= 0 && n > 0) {
            int64_t last = sqlite3_last_insert_rowid(db);
            Value id = Value::Decimal(last, 0);
            lastIdentity = id;
            scopeIdentity = id;
            if (tranCount > 0) {
                // The separator keeps database and table apart, so that a + bc and ab + c do not
                // give the same key.
                int64_t& high = identitiesUsed[t->db + '\x1f' + Unquote(t->sqliteName)];
                high = std::max(high, last);
            }
        }
        sink->OnRowsAffected(n);
    };
    if (s.execSource) {
        // INSERT ... EXEC: collect the procedure's rows, then insert them
        struct Collect : ResultSink {
            ResultSink* outer;
            // Rows are held until the call has ended, so the procedure does not see its own rows
            // arrive in the target table while it is still reading.
            std::vector<std::vector<Value>> rows;
            std::vector<ColumnMeta> meta;
            void OnResultSet(const std::vector<ColumnMeta>& c) override { meta = c; }
            void OnRow(const std::vector<Value>& r) override { rows.push_back(r); }
            void OnMessage(const std::string& m) override { outer->OnMessage(m); }
            void OnError(const SqlError& e) override { outer->OnError(e); }
        } collect;
        collect.outer = sink;
        // From here the engine's sink points to a local object. It has to be put back on the
        // normal path and in the catch block, or it would dangle after this branch. Messages and
        // errors still reach the client through outer.
        ResultSink* saved = sink;
        sink = &collect;
        try {
            if (s.execSource->kind == StmtKind::Exec)
                ExecProcedure(*s.execSource, f, &collect);
            else
                ExecString(*s.execSource, f);
        } catch (...) {
            sink = saved;
            throw;
        }
        sink = saved;
        // One statement with a numbered parameter for each column serves all the rows: for columns
        // a and b it ends in ("a","b") VALUES(?1,?2).
        std::string names, qs;
        for (size_t k = 0; k < cols.size(); ++k) {
            names += (k ? "," : "") + QuoteIdent(t->columns[cols[k]].name);
            qs += (k ? "," : "") + std::string("?") + std::to_string(k + 1);
        }
        sqlite3_stmt* st = Prepare("INSERT INTO " + t->SqlRef() + "(" + names + ") VALUES(" + qs + ")");
        int64_t n = 0;
        for (const auto& row : collect.rows) {
            if (row.size() != cols.size())
                throw SqlError(213, 16, 7,
                               "Column name or number of supplied values does not match table definition.",
                               s.line);
            for (size_t k = 0; k < cols.size(); ++k) {
                const ColumnInfo& c = t->columns[cols[k]];
                // The declared type of the result column decides the conversion. Where no
                // description was received for a column, the type is taken from the value itself.
                Value v = Convert(
                    row[k], k < collect.meta.size() ? collect.meta[k].type : NaturalType(row[k]), c.type);
                BindValue(st, (int)k + 1, v, c.type);
            }
            n += Step(st, t.get());
        }
        finish(n);
        return;
    }
    Prepared& p = PrepareFor(&s, f, [&](Prepared& p) {
        Translator tr(*this, f, p);
        // The SQL text below contains the table's SQLite name, so the prepared statement notes
        // which table variable it was built for, or that it uses a temporary table.
        if (!s.targetVar.empty()) p.tableVars.emplace_back(Fold(s.targetVar), t->sqliteName);
        if (t->db == "temp" && s.targetVar.empty()) p.usesTemp = true;
        std::string names;
        for (size_t k = 0; k < cols.size(); ++k)
            names += (k ? "," : "") + QuoteIdent(t->columns[cols[k]].name);
        for (size_t k = 0; k < defaults.size(); ++k)
            names += (names.empty() ? "" : ",") + QuoteIdent(t->columns[defaults[k]].name);
        std::string sql = "INSERT INTO " + t->SqlRef();
        // cols is empty here, so names holds only the columns that have a default. When there are
        // none, SQLite's own DEFAULT VALUES form is used, since an empty column list is not valid
        // there.
        if (s.defaultValues) {
            if (names.empty())
                sql += " DEFAULT VALUES";
            else {
                sql += "(" + names + ") VALUES(";
                for (size_t k = 0; k < defaults.size(); ++k)
                    sql += (k ? "," : "") + DefaultSql(*this, tr, t->columns[defaults[k]]);
                sql += ")";
            }
            // column list empty + no defaults
        } else if (!s.values.empty()) {
            sql += "(" + names + ") VALUES ";
            // The defaults follow the given values in each row, in the order names lists them.
            // Conversions aside, INSERT T(a) VALUES (1), (2) with b default 5 becomes ("a","b")
            // VALUES (1,5),(2,5).
            for (size_t r = 0; r < s.values.size(); ++r) {
                const auto& row = s.values[r];
                if (row.size() > cols.size())
                    throw SqlError(110, 15, 1,
                                   "There are fewer columns in the INSERT statement than values specified in "
                                   "the VALUES clause. The number of values in the VALUES clause must match "
                                   "the number of columns specified in the INSERT statement.",
                                   s.line);
                // Too few values have two errors: 213 when the statement has no column list, 109
                // when it has one.
                if (row.size() < cols.size()) {
                    if (s.columns.empty())
                        throw SqlError(
                            213, 16, 1,
                            "Column name or number of supplied values does not match table definition.",
                            s.line);
                    throw SqlError(109, 15, 1,
                                   "There are more columns in the INSERT statement than values specified in "
                                   "the VALUES clause. The number of values in the VALUES clause must match "
                                   "the number of columns specified in the INSERT statement.",
                                   s.line);
                }
                sql += r ? ",(" : "(";
                for (size_t k = 0; k < row.size(); ++k) {
                    const ColumnInfo& c = t->columns[cols[k]];
                    std::string v;
                    // The keyword DEFAULT arrives as a function node of this name. It is caught
                    // here because only here is it known which column's default is meant.
                    if (row[k]->kind == ExprKind::Func && row[k]->name == "$DEFAULT")
                        v = DefaultSql(*this, tr, c);
                    else
                        v = tr.Convert(tr.Expr(*row[k], nullptr), c.type, true);
                    sql += (k ? "," : "") + v;
                }
                for (size_t k = 0; k < defaults.size(); ++k)
                    sql += "," + DefaultSql(*this, tr, t->columns[defaults[k]]);
                sql += ")";
            }
        } else {
            // The common table expressions are translated before the query that refers to them,
            // and their text goes in front of INSERT, where SQLite accepts a WITH clause.
            std::string prefix = tr.CtePrefix(s.ctes, nullptr);
            TQuery q = tr.Query(*s.query, nullptr, true);
            if (q.columns.size() > cols.size())
                throw SqlError(121, 15, 1,
                               "The select list for the INSERT statement contains more items than the insert "
                               "list. The number of SELECT values must match the number of INSERT columns.",
                               s.line);
            if (q.columns.size() < cols.size())
                throw SqlError(
                    120, 15, 1,
                    "The select list for the INSERT statement contains fewer items than the insert list. The "
                    "number of SELECT values must match the number of INSERT columns.",
                    s.line);
            // The query is wrapped as "__s" so that each of its columns can be converted to the
            // type of its target column without touching the query itself.
            std::string sel;
            for (size_t k = 0; k < cols.size(); ++k) {
                TExpr x = MakeT("\"__s\"." + QuoteIdent(q.sqlNames[k]), q.columns[k].type);
                sel += (k ? "," : "") + tr.Convert(x, t->columns[cols[k]].type, true);
            }
            for (size_t k = 0; k < defaults.size(); ++k)
                sel += "," + DefaultSql(*this, tr, t->columns[defaults[k]]);
            // For one column a, the result has the form INSERT INTO T("a") SELECT (the converted
            // "__s" column) FROM (query) AS "__s" WHERE 1. The condition is always true and drops
            // no row.
            sql = prefix + sql + "(" + names + ") SELECT " + sel + " FROM (" + q.sql + ") AS \"__s\" WHERE 1";
        }
        std::vector<ColumnMeta> outCols;
        sql += OutputClause(tr, s, *t, outCols, "inserted");
        p.columns = outCols;
        p.sql = sql;
    });
    if (compiling) return;
    // The rows of OUTPUT have to be read and sent, which RunQuery does. finish then takes the
    // count from rowCount, so nothing may change it between the two calls.
    if (!s.output.empty()) {
        RunQuery(p, f, true);
        finish(rowCount);
        return;
    }
    Reentry again(*this, p);
    for (auto& pre : p.preSteps)
        pre(f);
    BindParams(p, f);
    finish(Step(p.stmt, t.get(), "INSERT"));
}

namespace {

// finds the FROM source that is the UPDATE/DELETE target; returns its alias or ""
bool FindTargetAlias(const TableRef& r, const ObjectName& target, const std::string& targetVar,
                     std::string& alias) {
    // The left side is searched first and a match there ends the search, so the leftmost matching
    // source of a join supplies the alias.
    if (r.kind == TableRef::Join)
        return FindTargetAlias(*r.left, target, targetVar, alias) ||
               FindTargetAlias(*r.right, target, targetVar, alias);
    // A table variable as target is compared only with sources of that name, and never falls
    // through to the matching of named tables below.
    if (!targetVar.empty()) {
        if (r.kind == TableRef::VariableTable && Fold(r.variable) == Fold(targetVar)) {
            alias = r.alias.empty() ? r.variable : r.alias;
            return true;
        }
        if (r.kind == TableRef::Named && Fold(r.name.name) == Fold(targetVar)) {
            alias = r.name.name;
            return true;
        }
        return false;
    }
    if (r.kind != TableRef::Named) return false;
    // "UPDATE a SET ... FROM T a": the target names the alias
    if (target.schema.empty() && !r.alias.empty() && Fold(r.alias) == Fold(target.name)) {
        alias = r.alias;
        return true;
    }
    // A schema missing on either side matches any schema: UPDATE T with FROM dbo.T x matches and
    // gives the alias x. Two different schemas do not match.
    if (Fold(r.name.name) == Fold(target.name) &&
        (target.schema.empty() || r.name.schema.empty() || Fold(r.name.schema) == Fold(target.schema))) {
        alias = r.alias.empty() ? r.name.name : r.alias;
        return true;
    }
    return false;
}

} // namespace

// The column an assignment of UPDATE ... SET names.
static const ColumnInfo& SetColumn(const TableInfo& t, const SetAssign& a, const Stmt& s) {
    // The target may be written T.col or a.col; only the last part is looked up. The reference
    // returned points into t.columns, so it is valid only as long as the table is and its columns
    // do not change.
    const std::string& cn = a.target->parts.back();
    int ci = t.FindColumn(cn);
    if (ci < 0) {
        RaiseAborting(207, 16, 1, "Invalid column name '" + cn + "'.", s.line);
    }
    return t.columns[ci];
}

// The new value of "col op= value": col op value, with the column as the target row's.
static TExpr AssignedValue(Translator& tr, const SetAssign& a, Scope* sc) {
    if (a.op == "=") return tr.Expr(*a.value, sc);
    // A compound assignment is built as an ordinary binary expression, its operator being the
    // first character of op: SET n += 2 is translated as n + 2, so a row with n = 5 stores 7.
    Expr bin(ExprKind::Binary);
    bin.op = a.op.substr(0, 1);
    bin.line = a.value->line;
    auto col = std::make_unique<Expr>(ExprKind::Column);
    col->parts = a.target->parts;
    col->line = a.value->line;
    bin.args.push_back(std::move(col));
    // The statement still owns this expression; bin only borrows it. release is declared after bin
    // and so is destroyed first, handing the pointer back before bin would delete it, even when
    // the translation throws. Without that the expression would be freed twice.
    bin.args.push_back(ExprPtr(const_cast<Expr*>(a.value.get())));
    struct Release {
        Expr& e;
        ~Release() { (void)e.args[1].release(); }
    } release{bin};
    return tr.Expr(bin, sc);
}

// The SQL of the value an assignment of UPDATE ... SET stores in column c (DEFAULT or an expression).
static std::string SetValueSql(Engine& e, Translator& tr, const SetAssign& a, const ColumnInfo& c,
                               Scope* sc) {
    if (a.value->kind == ExprKind::Func && a.value->name == "$DEFAULT") return DefaultSql(e, tr, c);
    return tr.Convert(AssignedValue(tr, a, sc), c.type, true);
}

namespace {

// The table an UPDATE or DELETE changes: when the target names a source of its FROM clause (by alias
// or by name), the table behind that source, otherwise the target itself.
struct ChangedTable {
    std::shared_ptr<TableInfo> table;
    // The name the target goes by inside the FROM clause; empty when no source matches, and the
    // callers then use the table's own name.
    std::string fromAlias;
    bool inFrom = false;
};

// Works in two passes: the first finds the alias of the source the target names, the second finds
// the table behind that alias. For UPDATE a SET ... FROM Orders a JOIN Lines l, the alias is a and
// the table is Orders.
ChangedTable ResolveChangedTable(Engine& e, const Stmt& s, Frame& f) {
    ChangedTable c;
    for (const auto& r : s.from)
        if (FindTargetAlias(*r, s.target, s.targetVar, c.fromAlias)) c.inFrom = true;
    // A table variable is looked up in the frame even when FROM names it, because FindTable is
    // used only for named tables.
    if (!c.inFrom || !s.targetVar.empty()) {
        c.table = ResolveTarget(e, s, f);
        return c;
    }
    // A std::function and not a plain lambda, since it calls itself for both sides of a join. It
    // compares the name a source is known by: its alias if it has one, otherwise its table name.
    std::function<std::shared_ptr<TableInfo>(const TableRef&)> find =
        [&](const TableRef& r) -> std::shared_ptr<TableInfo> {
        if (r.kind == TableRef::Join) {
            auto x = find(*r.left);
            return x ? x : find(*r.right);
        }
        if (r.kind == TableRef::Named && Fold(r.alias.empty() ? r.name.name : r.alias) == Fold(c.fromAlias))
            return e.FindTable(r.name);
        return nullptr;
    };
    for (const auto& r : s.from)
        if (!c.table) c.table = find(*r);
    if (!c.table) Invalid(s.target, s.line);
    return c;
}

// The FROM of an UPDATE or DELETE that has a FROM clause: the changed table first (unless a source of
// the clause names it), then the sources of the clause.
std::string ChangedTableFrom(Translator& tr, const Stmt& s, const TableInfo& t, const std::string& alias,
                             bool targetInFrom, Scope& sc) {
    // Besides returning text, this fills sc, so it must be called before the SET values and the
    // WHERE condition are translated against that scope. For UPDATE T ... FROM S it gives "T" AS
    // "T", followed by S: each row of T is paired with each row of S, and the WHERE condition
    // narrows the pairs.
    std::string from;
    if (!targetInFrom) {
        sc.sources.push_back(tr.TableSource(t, alias));
        from = t.SqlRef() + " AS " + QuoteIdent(alias) + (s.from.empty() ? "" : ", ");
    }
    return from + tr.From(s.from, sc, nullptr);
}

// Runs a prepared UPDATE or DELETE (its OUTPUT rows go to the client) and reports the rows it changed.
void RunChange(Engine& e, Prepared& p, Frame& f, const Stmt& s, const TableInfo* t, const char* verb) {
    // The builder has already run by now, so compiling alone still reports translation errors but
    // changes no data.
    if (e.compiling) return;
    int64_t n;
    if (!s.output.empty()) {
        n = e.RunQuery(p, f, true);
    } else {
        Reentry again(e, p);
        for (auto& pre : p.preSteps)
            pre(f);
        e.BindParams(p, f);
        n = e.Step(p.stmt, t, verb);
    }
    // Set from the count of either way, so @@ROWCOUNT agrees with the number reported to the
    // client.
    e.rowCount = n;
    e.sink->OnRowsAffected(n);
}

} // namespace

void Engine::ExecUpdate(const Stmt& s, Frame& f) {
    CheckCommittable(s.line);
    // Resolved on each execution and outside the builder, because the table is also needed when
    // the statement runs.
    auto [t, fromAlias, targetInFrom] = ResolveChangedTable(*this, s, f);
    // A table found through the FROM clause has not passed through ResolveTarget, which is where
    // views are otherwise refused.
    if (targetInFrom && s.targetVar.empty() && t->type == 'V') NotSupported("changing data through a view");
    // the bindings captured by name: clang 14 cannot capture a structured binding itself
    Prepared& p = PrepareFor(&s, f, [&, &t = t, &fromAlias = fromAlias,
                                     &targetInFrom = targetInFrom](Prepared& p) {
        Translator tr(*this, f, p);
        if (!s.targetVar.empty()) p.tableVars.emplace_back(Fold(s.targetVar), t->sqliteName);
        if (t->db == "temp" && s.targetVar.empty()) p.usesTemp = true;
        std::string prefix = tr.CtePrefix(s.ctes, nullptr);
        for (const auto& a : s.sets)
            if (!a.var.empty()) NotSupported("SET @variable inside UPDATE");
        std::vector<ColumnMeta> outCols;
        // With no other source, the assignments go straight into an UPDATE. The table is aliased
        // by its own name, so that both col and T.col resolve.
        if (s.from.empty()) {
            Scope sc;
            std::string alias = t->name;
            sc.sources.push_back(tr.TableSource(*t, alias));
            std::string sql = prefix + "UPDATE " + t->SqlRef() + " AS " + QuoteIdent(alias) + " SET ";
            for (size_t k = 0; k < s.sets.size(); ++k) {
                const auto& a = s.sets[k];
                const ColumnInfo& c = SetColumn(*t, a, s);
                if (c.identity)
                    throw SqlError(8102, 16, 1, "Cannot update identity column '" + c.name + "'.", s.line);
                sql += (k ? ", " : "") + QuoteIdent(c.name) + " = " + SetValueSql(*this, tr, a, c, &sc);
            }
            if (s.where) sql += " WHERE " + tr.Cond(*s.where, &sc);
            if (s.top)
                sql = prefix + "UPDATE " + t->SqlRef() + sql.substr(sql.find(" SET ")); // handled below
            if (s.top) NotSupported("UPDATE TOP");
            sql += OutputClause(tr, s, *t, outCols, "inserted");
            p.sql = sql;
            p.columns = outCols;
            return;
        }
        // UPDATE ... FROM: compute the new values per target row in a subquery
        Scope sc;
        std::string alias = fromAlias.empty() ? t->name : fromAlias;
        std::string from = ChangedTableFrom(tr, s, *t, alias, targetInFrom, sc);
        // The inner query computes each target row's new values as "__v0", "__v1" and so on, next
        // to its rowid. The changed table must therefore have a rowid; one created WITHOUT ROWID
        // would not work here.
        std::string inner = "SELECT " + QuoteIdent(alias) + ".rowid AS \"__rid\"";
        std::vector<std::string> setCols;
        for (size_t k = 0; k < s.sets.size(); ++k) {
            const auto& a = s.sets[k];
            const ColumnInfo& c = SetColumn(*t, a, s);
            if (c.identity)
                throw SqlError(8102, 16, 1, "Cannot update identity column '" + c.name + "'.", s.line);
            inner += ", " + SetValueSql(*this, tr, a, c, &sc) + " AS \"__v" + std::to_string(k) + "\"";
            setCols.push_back(c.name);
        }
        inner += " FROM " + from;
        if (s.where) inner += " WHERE " + tr.Cond(*s.where, &sc);
        std::string sql = prefix + "UPDATE " + t->SqlRef() + " SET ";
        for (size_t k = 0; k < setCols.size(); ++k)
            sql += (k ? ", " : "") + QuoteIdent(setCols[k]) + " = \"__u\".\"__v" + std::to_string(k) + "\"";
        // Ties the computed values to their rows by rowid. SET a = s.x therefore becomes SET "a" =
        // "__u"."__v0". When a join yields several rows for one target row, SQLite applies just
        // one of them, and which one is not defined.
        sql += " FROM (" + inner + ") AS \"__u\" WHERE " + t->SqlRef() + ".rowid = \"__u\".\"__rid\"";
        sql += OutputClause(tr, s, *t, outCols, "inserted");
        p.sql = sql;
        p.columns = outCols;
    });
    RunChange(*this, p, f, s, t.get(), "UPDATE");
}

void Engine::ExecDelete(const Stmt& s, Frame& f) {
    CheckCommittable(s.line);
    auto [t, fromAlias, targetInFrom] = ResolveChangedTable(*this, s, f);
    Prepared& p = PrepareFor(&s, f, [&, &t = t, &fromAlias = fromAlias,
                                     &targetInFrom = targetInFrom](Prepared& p) {
        Translator tr(*this, f, p);
        if (!s.targetVar.empty()) p.tableVars.emplace_back(Fold(s.targetVar), t->sqliteName);
        if (t->db == "temp" && s.targetVar.empty()) p.usesTemp = true;
        std::string prefix = tr.CtePrefix(s.ctes, nullptr);
        std::vector<ColumnMeta> outCols;
        // A delete without FROM or TOP needs no subquery. The others select rowids first and
        // delete with IN, so a row that a join finds twice is still deleted once.
        if (s.from.empty() && !s.top) {
            Scope sc;
            sc.sources.push_back(tr.TableSource(*t, t->name));
            std::string sql = prefix + "DELETE FROM " + t->SqlRef() + " AS " + QuoteIdent(t->name);
            if (s.where) sql += " WHERE " + tr.Cond(*s.where, &sc);
            sql += OutputClause(tr, s, *t, outCols, "deleted");
            p.sql = sql;
            p.columns = outCols;
            return;
        }
        Scope sc;
        std::string alias = fromAlias.empty() ? t->name : fromAlias;
        std::string from = ChangedTableFrom(tr, s, *t, alias, targetInFrom, sc);
        std::string inner = "SELECT " + QuoteIdent(alias) + ".rowid FROM " + from;
        if (s.where) inner += " WHERE " + tr.Cond(*s.where, &sc);
        // The inner query has no ORDER BY, so which rows fall within the limit is not defined.
        if (s.top) inner += " LIMIT " + tr.Convert(tr.Expr(*s.top, nullptr), SqlType::Of(TypeId::BigInt));
        p.sql = prefix + "DELETE FROM " + t->SqlRef() + " WHERE rowid IN (" + inner + ")";
        p.sql += OutputClause(tr, s, *t, outCols, "deleted");
        p.columns = outCols;
    });
    RunChange(*this, p, f, s, t.get(), "DELETE");
}

// ---- variables ----

std::shared_ptr<TableInfo> Engine::CreateTableVariable(const std::string& name,
                                                       const std::vector<ColumnDef>& cols,
                                                       const std::vector<TableConstraint>& cons, Frame& f,
                                                       const TableInfo* type, const void* declKey) {
    // Creates a real SQLite table in the temp database behind a table variable. The frame and the
    // caller share ownership of its description.
    auto t = std::make_shared<TableInfo>();
    t->db = "temp";
    t->type = 'L';
    t->name = name;
    // a declaration keeps its table name at a nesting depth, so that cached statements stay valid
    if (declKey) {
        // The address of the declaration tells apart two declarations of one name, and the depth
        // tells apart the calls of a recursive procedure, which would otherwise share a single
        // table.
        char b[40];
        std::snprintf(b, sizeof b, "#%d#%llX", f.depth, (unsigned long long)(uintptr_t)declKey);
        t->sqliteName = QuoteIdent(name + b);
    } else {
        t->sqliteName = QuoteIdent(name + "#" + std::to_string(++tableVarCounter));
    }
    std::vector<ConstraintInfo> ci;
    // A table type supplies columns and constraints alike; cols and cons are then not used.
    if (type) {
        t->columns = type->columns;
        ci = type->constraints;
    } else {
        for (const auto& c : cols) {
            ColumnInfo x;
            x.name = c.name;
            x.type = c.type;
            x.nullable = c.nullable;
            x.identity = c.identity;
            x.seed = c.identitySeed;
            x.increment = c.identityIncrement;
            x.defaultText = c.defaultText;
            x.computedText = c.computedText;
            if (!c.collation.empty()) {
                x.collationName = c.collation;
                CollationFromName(c.collation, x.coll);
            }
            t->columns.push_back(x);
        }
        for (const auto& c : cons) {
            ConstraintInfo k;
            k.kind = c.kind;
            k.columns = c.columns;
            k.name = c.name.empty() ? GeneratedName(c.kind == "PRIMARY KEY" ? "PK" : "UQ", name) : c.name;
            // Only keys and unique constraints are kept for a table variable; other kinds are
            // dropped here.
            if (c.kind == "PRIMARY KEY" || c.kind == "UNIQUE") ci.push_back(k);
        }
        for (const auto& c : cols)
            if (!c.constraintName.empty()) {
            }
    }
    t->constraints = ci;
    // Runs before the table is added to the frame, so a failed creation leaves no entry for a
    // table that does not exist.
    CreateSqliteTable(*t, ci, f);
    f.tableVars.push_back(t);
    return t;
}

void Engine::ExecDeclare(const Stmt& s, Frame& f) {
    for (const auto& d : s.decls) {
        std::string scratch;
        const std::string& key = Folded(d.key, d.name, scratch);
        // one look-up: the declaration recorded, or the one recorded before found
        auto [prev, first] = f.declaredBy.Record(key, &d);
        // The same declaration reached again, as in a loop, finds itself recorded and is allowed.
        // A different declaration of the same name is error 134.
        if (!first && prev != &d) {
            RaiseAborting(
                134, 15, 1,
                "The variable name '" + d.name +
                    "' has already been declared. Variable names must be unique within a query batch "
                    "or stored procedure.",
                s.line);
        }
        bool again = !first;
        if (d.isTable) {
            // A table variable declared inside a loop is created once and keeps its rows from one
            // pass to the next.
            if (again) continue;
            const TableInfo* type = nullptr;
            std::shared_ptr<TableInfo> tt;
            if (!d.typeName.empty()) {
                tt = FindType(d.typeName);
                if (!tt) {
                    RaiseAborting(2715, 16, 3,
                                  "Column, parameter, or variable #1: Cannot find data type " + d.typeName +
                                      ".",
                                  s.line);
                }
                type = tt.get();
            }
            Variable v;
            v.table = CreateTableVariable(d.name, d.columns, d.constraints, f, type, &d);
            f.vars[key] = v;
            continue;
        }
        // the outer batch's variables of the entries the batch before gave back (RunBatch)
        Variable& v = frames.size() == 1 && frames.front() == &f ? TakeVariable(f, key) : f.vars[key];
        // Only the first pass resets the value. In a loop, DECLARE @i int keeps what @i held,
        // while DECLARE @i int = 0 sets it to 0 each time through the initializer below.
        if (!again) {
            v.type = d.type;
            v.value = Value();
        }
        if (d.init) {
            SqlType t;
            Value val = Eval(*d.init, f, &t);
            v.value = Convert(std::move(val), t, v.type);
        }
    }
}

void Engine::ExecSet(const Stmt& s, Frame& f) {
    std::string scratch;
    const std::string& key = Folded(s.varKey, s.var, scratch);
    Variable* v = f.Find(key);
    if (!v || v->table) {
        RaiseAborting(137, 15, 1, "Must declare the scalar variable \"" + s.var + "\".", s.line);
    }
    SqlType t;
    // v points into the frame's variables, and evaluating the expression can run code that removes
    // entries. A changed serial means the pointer may be stale; comparing it saves a second
    // look-up in the usual case.
    const std::uint64_t serial = f.varsSerial.value;
    Value val = Eval(*s.expr, f, &t);
    if (f.varsSerial.value != serial) v = f.Find(key); // entries went while it ran
    v->value = Convert(std::move(val), t, v->type);
    rowCount = 1;
}

void Engine::ExecSetOption(const Stmt& s, Frame& f) {
    struct ResetRowCount { // a SET option sets @@ROWCOUNT to 0 (after reading it: SET DATEFIRST @@ROWCOUNT)
        int64_t& n;
        // Run by a destructor, so the count is also reset when an option ends in an error.
        ~ResetRowCount() { n = 0; }
    } reset{rowCount};
    const std::string& o = s.option;
    bool on = s.optionValue == "ON";
    if (o == "NOCOUNT")
        nocount = on;
    else if (o == "XACT_ABORT")
        xactAbort = on;
    else if (o == "IDENTITY_INSERT") {
        auto t = FindTable(s.target);
        if (!t) Invalid(s.target, s.line);
        identityInsert[Fold(t->DisplayName())] = on;
    } else if (o == "DATEFORMAT") {
        // SET DATEFORMAT dmy or 'dmy' or @v
        std::string fmt;
        // A bare word such as dmy is parsed as a column name, so its text is taken as it stands
        // and not evaluated.
        if (s.expr->kind == ExprKind::Column) {
            fmt = AsciiLower(s.expr->parts.back());
        } else {
            SqlType ty;
            Value v = Eval(*s.expr, f, &ty);
            fmt = AsciiLower(v.IsNull() ? "" : (v.Kind() == ValueKind::Text ? v.Str() : ""));
        }
        DateOrder order;
        if (!DateOrderFromName(fmt, order))
            throw SqlError(2741, 16, 1, "SET DATEFORMAT date order '" + fmt + "' not supported.", s.line);
        SetDateOrder(order);
    } else if (o == "DATEFIRST") {
        SqlType ty;
        Value v = Eval(*s.expr, f, &ty);
        dateFirst = (int)Convert(v, ty, SqlType::Of(TypeId::Int)).AsInt();
    } else if (o == "LANGUAGE") {
        // SET LANGUAGE us_english, 'British', N'русский' or @v: the language's DATEFORMAT, DATEFIRST and
        // names, and SQL Server's message
        std::string name;
        // As with DATEFORMAT, a bare word arrives as a column name. A NULL value leaves the name
        // empty.
        if (s.expr->kind == ExprKind::Column) {
            name = s.expr->parts.back();
        } else {
            SqlType ty;
            Value v = Eval(*s.expr, f, &ty);
            if (!v.IsNull()) name = Convert(v, ty, SqlType::String(TypeId::NVarChar, -1)).Str();
        }
        const Language* l = FindLanguage(name);
        if (!l) throw SqlError(2732, 16, 1, "Error: Language " + name + " is not supported.", s.line);
        if (l != language) ++version; // @@LANGUAGE is translated as a constant
        language = l;
        // The language replaces any earlier DATEFORMAT and DATEFIRST; setting those afterwards
        // overrides it again.
        SetDateOrder(l->order);
        dateFirst = l->dateFirst;
        sink->OnMessage(std::string("Changed language setting to ") + l->name + ".");
    } else if (o == "LOCK_TIMEOUT" || o == "DEADLOCK_PRIORITY" || o == "TEXTSIZE" ||
               o == "TRANSACTION ISOLATION LEVEL" || o == "CONTEXT_INFO") {
        // accepted; the embedded engine serialises writers
    } else if (o == "ROWCOUNT") {
        SqlType ty;
        Value v = Eval(*s.expr, f, &ty);
        // SET ROWCOUNT 0 means no limit, which is how the engine works anyway, so 0 and NULL are
        // accepted and any other limit is refused.
        if (!v.IsNull() && Convert(v, ty, SqlType::Of(TypeId::Int)).AsInt() != 0)
            NotSupported("SET ROWCOUNT");
    } else {
        // ANSI_NULLS, QUOTED_IDENTIFIER, ANSI_WARNINGS, ARITHABORT, CONCAT_NULL_YIELDS_NULL...: the engine
        // always behaves as with the defaults ON
        static const char* kAccepted[] = {"ANSI_NULLS",
                                          "QUOTED_IDENTIFIER",
                                          "ANSI_WARNINGS",
                                          "ARITHABORT",
                                          "ANSI_PADDING",
                                          "CONCAT_NULL_YIELDS_NULL",
                                          "ANSI_NULL_DFLT_ON",
                                          "NUMERIC_ROUNDABORT",
                                          "IMPLICIT_TRANSACTIONS",
                                          "FMTONLY",
                                          "STATISTICS",
                                          "SHOWPLAN_ALL",
                                          "NOEXEC",
                                          "PARSEONLY",
                                          "ANSI_DEFAULTS",
                                          "CURSOR_CLOSE_ON_COMMIT"};
        std::string first = o.substr(0, o.find(','));
        bool ok = false;
        for (const char* a : kAccepted)
            if (first == a) ok = true;
        if (!ok) NotSupported("SET " + o);
        // SET ANSI_NULLS, CONCAT_NULL_YIELDS_NULL, QUOTED_IDENTIFIER ON: each option of the list
        for (size_t b = 0; b <= o.size();) {
            // For ANSI_NULLS,QUOTED_IDENTIFIER the first pass takes characters 0 to 9 and moves b
            // to 11; the second finds no comma, takes the rest up to 28 and sets b to 29, which
            // ends the loop. Blanks are not trimmed, so the names must be separated by commas
            // alone.
            size_t e = o.find(',', b);
            if (e == std::string::npos) e = o.size();
            std::string one = o.substr(b, e - b);
            b = e + 1;
            // Only these two options have a setting in the engine. The other accepted names pass
            // through without effect.
            bool* flag = one == "ANSI_NULLS"                ? &ansiNulls
                         : one == "CONCAT_NULL_YIELDS_NULL" ? &concatNullYieldsNull
                                                            : nullptr;
            if (one == "QUOTED_IDENTIFIER" && !on) NotSupported("SET " + one + " OFF");
            if (flag && *flag != on) {
                *flag = on;
                ++version; // translations made under the other setting go stale
            }
        }
        // Switched on, these would change which statements run or when they commit, so they are
        // refused and not silently ignored. OFF is accepted.
        if ((first == "IMPLICIT_TRANSACTIONS" || first == "FMTONLY" || first == "NOEXEC" ||
             first == "PARSEONLY") &&
            on)
            NotSupported("SET " + first + " ON");
    }
}

// ---- RAISERROR / THROW ----

namespace {

// Fills in printf-style placeholders, taking the arguments from left to right through ai. '%s has
// %5d rows' with T and 42 gives T has, then 42 padded to five places, then rows. A missing
// argument counts as NULL and is printed as (null).
std::string FormatMessage(const std::string& fmt, const std::vector<Value>& args) {
    std::string out;
    size_t ai = 0;
    for (size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // %[flags][width|*][.precision|*][h|l|I64]type: a * takes its number from the arguments
        size_t j = i + 1;
        std::string flags, width, precision;
        bool hasPrecision = false;
        // Takes the argument for a *, before the value itself is taken: %*d with 6 and 42 prints
        // 42 in a field of six. NULL or a missing argument counts as 0.
        auto number = [&]() {
            Value w = ai < args.size() ? args[ai++] : Value();
            return w.IsNull() ? 0LL : (long long)w.ToDouble();
        };
        while (j < fmt.size() && std::strchr("-+ #0", fmt[j]))
            flags += fmt[j++];
        if (j < fmt.size() && fmt[j] == '*') {
            long long w = number();
            // A negative width means left alignment, as in C: -8 becomes the flag - and the width
            // 8.
            if (w < 0) flags += '-';
            width = std::to_string(std::min(std::llabs(w), 400LL));
            ++j;
        } else {
            while (j < fmt.size() && std::isdigit((unsigned char)fmt[j]))
                width += fmt[j++];
        }
        if (j < fmt.size() && fmt[j] == '.') {
            hasPrecision = true;
            ++j;
            if (j < fmt.size() && fmt[j] == '*') {
                precision = std::to_string(std::max(0LL, std::min(number(), 400LL)));
                ++j;
            } else {
                while (j < fmt.size() && std::isdigit((unsigned char)fmt[j]))
                    precision += fmt[j++];
            }
        }
        while (j < fmt.size() &&
               (fmt[j] == 'l' || fmt[j] == 'h' || fmt[j] == 'I' || fmt[j] == '6' || fmt[j] == '4'))
            ++j;
        // The text ended inside a placeholder, so it is copied as written from the percent sign
        // on: 50% stays 50%.
        if (j >= fmt.size()) {
            out += fmt.substr(i);
            break;
        }
        char conv = fmt[j];
        // Taken before the conversion letter is examined, so an unknown letter uses up an argument
        // too, while its placeholder is copied unchanged.
        Value v = ai < args.size() ? args[ai++] : Value();
        size_t w = width.empty() ? 0 : std::stoul(width);
        // Pads by characters and not by bytes, so text outside ASCII lines up as well. This is why
        // strings do not go through snprintf.
        auto pad = [&](std::string text) {
            size_t n = Utf8Length(text);
            if (n >= w) return text;
            std::string fill(w - n, ' ');
            return flags.find('-') != std::string::npos ? text + fill : fill + text;
        };
        if (conv == 's') {
            std::string sv = v.IsNull() ? "(null)" : v.ToText();
            // Precision cuts a string: %.3s of Orders gives Ord. A dot without digits means 0 and
            // leaves nothing.
            if (hasPrecision) sv = Utf8Prefix(sv, precision.empty() ? 0 : std::stoul(precision));
            out += pad(sv);
        } else if (conv == 'd' || conv == 'i' || conv == 'u' || conv == 'x' || conv == 'X' || conv == 'o') {
            if (v.IsNull()) {
                out += pad("(null)");
            } else {
                // Integers are read directly, because a detour through double would round values
                // beyond 2^53.
                long long n = v.Kind() == ValueKind::Int ? v.AsInt() : (long long)v.ToDouble();
                char b[64];
                std::string spec = "%" + flags + width + (hasPrecision ? "." + precision : "");
                // The length letters of the original placeholder were skipped, and ll is put in to
                // match the argument passed: %05d with 42 is run as %05lld and gives 00042. With
                // -1, %d prints -1 and %x prints ffffffff.
                if (conv == 'd' || conv == 'i')
                    std::snprintf(b, sizeof b, (spec + "lld").c_str(), n);
                else // unsigned forms are 32-bit, as SQL Server's
                    std::snprintf(b, sizeof b, (spec + "ll" + std::string(1, conv)).c_str(),
                                  (unsigned long long)(uint32_t)n);
                out += b;
            }
        } else {
            out += fmt.substr(i, j - i + 1);
        }
        // Leaves i on the conversion letter; the loop's own step then moves past it.
        i = j;
    }
    return out;
}

} // namespace

void Engine::ExecRaiserror(const Stmt& s, Frame& f) {
    if (s.args.size() < 3) throw SqlError(102, 15, 1, "Incorrect syntax near 'RAISERROR'.", s.line);
    SqlType t;
    Value msg = Eval(*s.args[0], f, &t);
    int number = 50000;
    std::string text;
    // An integer first argument is a message number and not a text. Numbers below 50000 are
    // refused; for others the text says that the message is not found. A text message is given the
    // number 50000.
    if (t.IsInteger()) {
        number = (int)msg.AsInt();
        text = "The message " + std::to_string(number) + " is not found in sys.messages.";
        if (number < 50000) NotSupported("RAISERROR with a system message number");
    } else {
        text = msg.IsNull() ? "" : msg.ToText();
    }
    Value sev = Eval(*s.args[1], f, &t);
    int severity = (int)Convert(sev, t, SqlType::Of(TypeId::Int)).AsInt();
    Value st = Eval(*s.args[2], f, &t);
    int state = (int)Convert(st, t, SqlType::Of(TypeId::Int)).AsInt();
    std::vector<Value> args;
    for (size_t i = 3; i < s.args.size(); ++i)
        args.push_back(Eval(*s.args[i], f));
    text = FormatMessage(text, args);
    bool setError = false;
    for (const auto& w : s.with)
        if (w == "SETERROR") setError = true;
    // Severity 10 or less is only a message: execution goes on, and @@ERROR changes only when
    // SETERROR was given.
    if (severity <= 10) {
        sink->OnMessage(text);
        if (setError) lastError = number;
        return;
    }
    // Higher severities are capped, so 20 is raised as 18. The error is thrown directly and not
    // through RaiseAborting, which THROW uses.
    if (severity > 18) severity = 18;
    SqlError e(number, severity, state < 0 ? 1 : state, text, s.line, f.procName);
    throw e;
}

void Engine::ExecThrow(const Stmt& s, Frame& f) {
    if (s.args.empty()) {
        if (errorStack.empty())
            throw SqlError(
                10704, 15, 1,
                "To rethrow an error, a THROW statement must be used inside a CATCH block. Insert the THROW "
                "statement inside a CATCH block, or add error parameters to the THROW statement.",
                s.line);
        // The last entry belongs to the innermost error being handled. It is raised again with its
        // own number, line and procedure, not those of the THROW statement.
        const ErrorInfo& ei = errorStack.back();
        RaiseAborting(ei.number, ei.severity, ei.state, ei.message, ei.line, ei.procedure);
    }
    if (s.args.size() != 3) throw SqlError(102, 15, 1, "Incorrect syntax near 'THROW'.", s.line);
    SqlType t;
    Value n = Eval(*s.args[0], f, &t);
    int number = (int)Convert(n, t, SqlType::Of(TypeId::Int)).AsInt();
    Value m = Eval(*s.args[1], f, &t);
    std::string text = m.IsNull() ? "" : m.ToText();
    Value st = Eval(*s.args[2], f, &t);
    int state = (int)Convert(st, t, SqlType::Of(TypeId::Int)).AsInt();
    if (number < 50000)
        throw SqlError(35100, 16, 10,
                       "Error number " + std::to_string(number) +
                           " in the THROW statement is outside the valid range. Specify an error number in "
                           "the valid range of 50000 to 2147483647.",
                       s.line);
    // THROW has no severity argument and always uses 16.
    RaiseAborting(number, 16, state, text, s.line, f.procName);
}

// ---- transactions ----

void Engine::ExecTransaction(const Stmt& s, Frame& f) {
    (void)f;
    switch (s.kind) {
    case StmtKind::BeginTran:
        // Only the outermost BEGIN starts a transaction in SQLite; inner ones just raise the
        // count. IMMEDIATE takes the write lock at once, so a later write need not upgrade a read
        // lock and fail. The count goes up only after this has succeeded.
        if (tranCount == 0) {
            doomed = false;
            Step(Prepare("BEGIN IMMEDIATE")); // a statement the engine knows writes no table
            CheckCatalogFresh(); // what others committed before we took the lock
        }
        ++tranCount;
        rowCount = 0; // BEGIN TRANSACTION and COMMIT set @@ROWCOUNT to 0
        break;
    case StmtKind::CommitTran:
        if (tranCount == 0)
            throw SqlError(3902, 16, 1,
                           "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.", s.line);
        CheckCommittable(s.line);
        // With a count of 2, COMMIT only lowers it to 1 and writes nothing. The real COMMIT runs
        // before the count drops, so if it throws, the count still matches the open transaction.
        if (tranCount == 1) {
            Exec("COMMIT");
            identitiesUsed.clear();
        }
        --tranCount;
        rowCount = 0;
        break;
    case StmtKind::SaveTran:
        if (tranCount == 0)
            throw SqlError(628, 16, 0, "Cannot issue SAVE TRANSACTION when there is no active transaction.",
                           s.line);
        CheckCommittable(s.line);
        // The name is folded here and in ROLLBACK alike, so the two match whatever case they are
        // written in. The count does not change.
        Exec("SAVEPOINT " + QuoteIdent(Fold(s.tranName)));
        break;
    case StmtKind::RollbackTran:
        if (tranCount == 0)
            throw SqlError(3903, 16, 1,
                           "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.",
                           s.line);
        if (!s.tranName.empty()) {
            // a savepoint of this name rolls back to it; the outer transaction's name rolls back all
            sqlite3_stmt* st = nullptr;
            std::string sp = "ROLLBACK TO " + QuoteIdent(Fold(s.tranName));
            // Prepared by hand and not through Exec, so that an unknown savepoint is no error: the
            // step then fails, and control goes on to the full rollback below.
            if (sqlite3_prepare_v2(db, sp.c_str(), -1, &st, nullptr) == SQLITE_OK) {
                int rc = sqlite3_step(st);
                sqlite3_finalize(st);
                // Rolling back to a savepoint leaves the transaction open and the count as it was.
                // SQLite also keeps the savepoint, so it can be rolled back to again.
                if (rc == SQLITE_DONE) break;
            } else {
                sqlite3_finalize(st);
            }
        }
        // Ends the whole transaction however deeply it is nested: a count of 3 goes straight to 0.
        Exec("ROLLBACK");
        tranCount = 0;
        dataVersion = -1; // a change of the catalog rolled back: the next batch reads the catalog again
        // Called after the rollback has undone the inserted rows, while identitiesUsed still holds
        // the highest values they had taken.
        KeepIdentities();
        break;
    default:
        break;
    }
}

} // namespace tsql
