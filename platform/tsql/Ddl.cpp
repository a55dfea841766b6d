// Definitions: tables, indexes, views, procedures, functions, table types.

#include "tsql/Engine.h"
#include "tsql/Parser.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace tsql {

// Catalog entries hold sqliteName already quoted. SQLite's own tables (sqlite_master,
// sqlite_sequence) store the bare name, so this is applied wherever such a name is compared or
// bound as a value.
std::string Unquote(const std::string& q);

namespace {

// Builds a name for a constraint declared without one: prefix, at most 16 bytes of the table name,
// and 16 hex digits. The product wraps modulo 2^64, and because the multiplier is odd, two
// different ids give two different digit strings. For table Clients, "PK" with id 1 gives
// PK__Clients__9E3779B97F4A7C15, and id 0 gives sixteen zeros.
std::string GenName(const char* prefix, const std::string& table, int64_t id) {
    char b[32];
    std::snprintf(b, sizeof b, "%016llX", (unsigned long long)(id * 0x9E3779B97F4A7C15ULL));
    return std::string(prefix) + "__" + table.substr(0, 16) + "__" + b;
}

// Temporary objects count downwards from the engine's counter, so their ids are negative and
// cannot meet those of a database file, which are one above the highest stored (1001 in an empty
// catalog). The number is read from tsql_objects and not reserved: until the object is saved
// there, a second call for the same database returns the same id.
int64_t NextObjectId(Engine& e, const std::string& sqliteDb) {
    if (sqliteDb == "temp") return -(++e.tableVarCounter);
    sqlite3_stmt* st =
        e.Prepare("SELECT coalesce(max(id), 1000) + 1 FROM " + QuoteIdent(sqliteDb) + ".tsql_objects");
    int64_t id = 1001;
    if (sqlite3_step(st) == SQLITE_ROW) id = sqlite3_column_int64(st, 0);
    sqlite3_reset(st);
    return id;
}

// Joins the quoted names with commas and adds no parentheses, which the callers write themselves.
// An empty list gives an empty string.
std::string Quoted(const std::vector<std::string>& cols) {
    std::string r;
    for (size_t i = 0; i < cols.size(); ++i)
        r += (i ? "," : "") + QuoteIdent(cols[i]);
    return r;
}

} // namespace

// Translates the table into one SQLite CREATE TABLE and runs it. It also settles t on the way: key
// and identity columns become not nullable, a computed column without a type of its own takes that
// of its expression, and a type 'L' table gets the SQL as its definition. Callers therefore save t
// after this call, not before.
void Engine::CreateSqliteTable(TableInfo& t, const std::vector<ConstraintInfo>& cons, Frame& f) {
    (void)f;
    // The translator works against an empty frame and a scratch statement, so no variable of the
    // running batch can enter the table's definition. Whatever parameters an expression would need
    // show up in scratch.params.
    Prepared scratch;
    Frame empty;
    Translator tr(*this, empty, scratch);
    int identity = t.IdentityColumn();
    std::vector<std::string> pk;
    for (const auto& c : cons)
        if (c.kind == "PRIMARY KEY") pk = c.columns;
    std::string sql = "CREATE TABLE " + t.SqlRef() + "(";
    Scope sc;
    ScopeSource src = tr.TableSource(t, t.name);
    // Inside CREATE TABLE the expressions name the table's columns directly, so each column's SQL
    // becomes its bare quoted name. This is done before push_back, which stores a copy of src.
    for (auto& c : src.columns)
        c.sql = QuoteIdent(c.name);
    sc.sources.push_back(src);
    for (size_t i = 0; i < t.columns.size(); ++i) {
        ColumnInfo& c = t.columns[i];
        if (i) sql += ", ";
        if (!c.computedText.empty()) {
            // The parser takes whole batches, so the stored expression is wrapped in a SELECT and
            // its single item taken out again. ex points into b, which must stay alive until the
            // translation is done.
            Batch b = Parse("SELECT " + c.computedText);
            const Expr& ex = *b.statements.at(0)->query->spec->items.at(0).expr;
            TExpr x = tr.Expr(ex, &sc);
            // A generated column is evaluated by SQLite long after this batch, with nothing there
            // to bind a parameter to, hence the refusal of variables.
            if (!scratch.params.empty()) NotSupported("a computed column that uses variables");
            // SQLite takes only deterministic functions into a generated column. The test looks at
            // the translated text, so it also finds such a call nested deep in the expression.
            if (x.sql.find("tsql_udf(") != std::string::npos || x.sql.find("tsql_newid(") != std::string::npos)
                NotSupported("a computed column that calls a user-defined function or NEWID()");
            // Must come before ColumnSqlType(c) below, which writes the type into the definition.
            // As c refers into t, the caller saves the derived type too.
            if (c.type.id == TypeId::SqlVariant) c.type = x.type;
            // the clock of a non-deterministic computed column (made AS GETDATE()) through its twins
            // that SQLite takes into a generated column
            for (const char* fn : {"tsql_getdate()", "tsql_getutcdate()"}) {
                // Drops the closing "()" and adds the suffix: tsql_getdate() becomes
                // tsql_getdate_col(). The search goes on behind the replacement, so several calls
                // in one expression are all changed.
                std::string col = std::string(fn, std::strlen(fn) - 2) + "_col()";
                for (size_t at = x.sql.find(fn); at != std::string::npos;
                     at = x.sql.find(fn, at + col.size()))
                    x.sql.replace(at, std::strlen(fn), col);
            }
            // VIRTUAL means the value is worked out when the column is read and takes no room in
            // the row. The column is finished here: the key, identity and NOT NULL steps below are
            // for stored columns.
            sql +=
                QuoteIdent(c.name) + " " + ColumnSqlType(c) + " GENERATED ALWAYS AS (" + x.sql + ") VIRTUAL";
            continue;
        }
        sql += QuoteIdent(c.name) + " " + ColumnSqlType(c);
        bool inPk = false;
        for (const auto& k : pk)
            if (Fold(k) == Fold(c.name)) inPk = true;
        // SQLite lets NULL into a primary key that is not an INTEGER PRIMARY KEY, while SQL Server
        // does not. Marking the column here makes the NOT NULL further down appear even when the
        // declaration left it out.
        if (inPk) c.nullable = false;
        if ((int)i == identity) {
            if (!c.type.IsInteger() && !(c.type.IsExact() && c.type.scale == 0)) {
                RaiseAborting(
                    2749, 16, 2,
                    "Identity column '" + c.name +
                        "' must be of data type int, bigint, smallint, tinyint, or decimal or numeric "
                        "with a scale of 0, and constrained to be nonnullable.");
            }
            // AUTOINCREMENT counts up by one and has no setting for the step. The seed, unlike the
            // increment, can be given to SQLite and is handled after the table is made.
            if (c.increment != 1) NotSupported("IDENTITY with an increment other than 1");
            // Takes off the type appended a few lines above, because a column becomes SQLite's row
            // id only when its type is written exactly INTEGER. Being the row id, it cannot hold
            // NULL and needs no NOT NULL clause.
            sql = sql.substr(0, sql.size() - ColumnSqlType(c).size());
            sql += "INTEGER PRIMARY KEY AUTOINCREMENT";
            c.nullable = false;
            continue;
        }
        if (!c.nullable) sql += " NOT NULL";
    }
    for (const auto& c : cons) {
        if (c.kind == "PRIMARY KEY") {
            // A key on the identity column alone is already written with that column, and SQLite
            // refuses a second PRIMARY KEY in a table.
            bool isIdentityPk = identity >= 0 && c.columns.size() == 1 &&
                                Fold(c.columns[0]) == Fold(t.columns[identity].name);
            if (isIdentityPk) continue;
            // With an identity column the table's PRIMARY KEY is taken, so a key over other
            // columns is written as UNIQUE. With id as IDENTITY and PRIMARY KEY (code), SQLite
            // gets id INTEGER PRIMARY KEY AUTOINCREMENT and UNIQUE (code). The NOT NULL set on the
            // key columns above supplies the rest of the key's rule.
            sql += ", CONSTRAINT " + QuoteIdent(c.name) + (identity >= 0 ? " UNIQUE (" : " PRIMARY KEY (") +
                   Quoted(c.columns) + ")";
        } else if (c.kind == "UNIQUE") {
            sql += ", CONSTRAINT " + QuoteIdent(c.name) + " UNIQUE (" + Quoted(c.columns) + ")";
        } else if (c.kind == "FOREIGN KEY") {
            if (t.db == "temp") continue; // SQL Server ignores foreign keys of temporary tables
            ObjectName rn;
            // FillColumns stores the target as schema.name, so "dbo.Clients" splits into dbo and
            // Clients at its last dot. Text without a dot is taken as a dbo name.
            size_t dot = c.refTable.rfind('.');
            rn.schema = dot == std::string::npos ? "dbo" : c.refTable.substr(0, dot);
            rn.name = dot == std::string::npos ? c.refTable : c.refTable.substr(dot + 1);
            // A table that references itself is not in the catalog yet while it is being created,
            // so a look-up would miss it. The name is compared first and t itself stands in for
            // the target.
            std::shared_ptr<TableInfo> ref = Fold(rn.name) == Fold(t.name) ? nullptr : FindTable(rn);
            const TableInfo* refp = ref ? ref.get() : (Fold(rn.name) == Fold(t.name) ? &t : nullptr);
            if (!refp) {
                RaiseAborting(1767, 16, 0,
                              "Foreign key '" + c.name + "' references invalid table '" + c.refTable + "'.");
            }
            // No columns after REFERENCES means the target's primary key. The list can still be
            // empty here for a self-reference, whose table FillColumns could not look up.
            std::vector<std::string> rc = c.refColumns.empty() ? refp->PrimaryKey() : c.refColumns;
            // The target is written by sqliteName and not by SqlRef(): SQLite's REFERENCES takes
            // no database prefix, as parent and child must be in the same database.
            sql += ", CONSTRAINT " + QuoteIdent(c.name) + " FOREIGN KEY (" + Quoted(c.columns) +
                   ") REFERENCES " + refp->sqliteName + "(" + Quoted(rc) + ")";
            if (!c.onDelete.empty()) sql += " ON DELETE " + c.onDelete;
            if (!c.onUpdate.empty()) sql += " ON UPDATE " + c.onUpdate;
        } else if (c.kind == "CHECK") {
            // Wrapped as a WHERE clause, unlike the computed column above, because a CHECK is a
            // condition and not a value. It is then translated with Cond over the same scope of
            // bare column names.
            Batch b = Parse("SELECT 1 WHERE " + c.checkText);
            const Expr& ex = *b.statements.at(0)->query->spec->where;
            std::string cond = tr.Cond(ex, &sc);
            sql += ", CONSTRAINT " + QuoteIdent(c.name) + " CHECK (" + cond + ")";
        }
    }
    sql += ")";
    bool reuse = false;
    if (t.type == 'L') {
        t.definition = sql;
        // A type 'L' table may find an earlier table of its name still in SQLite, noted in
        // keptTableVars with the SQL that made it. Normally that one is dropped and made anew. If
        // the drop fails, the table is taken over when its definition is the same text; with a
        // different definition the error goes on to the caller.
        if (auto kept = keptTableVars.find(t.sqliteName); kept != keptTableVars.end()) {
            // Compared before the erase, which invalidates the iterator.
            const bool same = kept->second == sql;
            keptTableVars.erase(kept);
            try {
                Exec("DROP TABLE IF EXISTS " + t.SqlRef());
            } catch (...) {
                if (!same) throw;
                reuse = true; // still in use: the emptied table of the same definition
            }
        }
    }
    if (!reuse) Exec(sql);
    // AUTOINCREMENT hands out one more than the number in sqlite_sequence, so the seed less one is
    // stored: IDENTITY(100,1) stores 99 and the first row gets 100. A seed of 1 is what SQLite
    // does by itself. This has to follow the CREATE TABLE, since SQLite makes sqlite_sequence with
    // the first AUTOINCREMENT table.
    if (identity >= 0 && t.columns[identity].seed != 1) {
        Exec("INSERT INTO " + QuoteIdent(t.db) + ".sqlite_sequence(name, seq) VALUES(" +
             QuoteString(Unquote(t.sqliteName)) + "," + std::to_string(t.columns[identity].seed - 1) + ")");
    }
}

// Turns parsed column and constraint definitions into catalog form, appending columns to t and
// constraints to cons. CREATE passes the table's own constraint list; ALTER TABLE ADD passes a
// separate one to tell the new constraints from the old. t.name and t.id must be set beforehand,
// as generated constraint names are made from them.
static void FillColumns(TableInfo& t, const std::vector<ColumnDef>& defs, std::vector<ConstraintInfo>& cons,
                        const std::vector<TableConstraint>& tcons, Engine& e) {
    for (const auto& d : defs) {
        ColumnInfo c;
        c.name = d.name;
        c.type = d.type;
        if (!d.userType.empty()) NotSupported("the column type " + d.userType);
        // An identity column is not nullable, even when declared NULL.
        c.nullable = d.nullable && !d.identity;
        c.identity = d.identity;
        c.seed = d.identitySeed;
        c.increment = d.identityIncrement;
        c.defaultText = d.defaultText;
        // The generated name comes from the column's name, not from a counter. A column without a
        // default has an empty defaultName.
        c.defaultName =
            d.defaultExpr
                ? (d.defaultName.empty() ? GenName("DF", t.name, (int64_t)std::hash<std::string>{}(d.name))
                                         : d.defaultName)
                : "";
        c.computedText = d.computedText;
        if (!d.collation.empty()) {
            if (!CollationFromName(d.collation, c.coll)) NotSupported("collation " + d.collation);
            c.collationName = d.collation;
        }
        // Checked before the column is appended, against all that t has so far: for ALTER TABLE
        // ADD these are the existing columns as well as the earlier ones of the same statement.
        if (t.FindColumn(c.name) >= 0) {
            RaiseAborting(2705, 16, 3,
                          "Column names in each table must be unique. Column name '" + c.name +
                              "' in table '" + t.name + "' is specified more than once.");
        }
        t.columns.push_back(std::move(c));
    }
    for (const auto& tc : tcons) {
        // A default belongs to its column and does not go into cons, so adding one does not by
        // itself make ALTER TABLE rebuild the table. Its expression arrives in checkText and
        // replaces a default given with the column.
        if (tc.kind == "DEFAULT") {
            int i = t.FindColumn(tc.defaultColumn);
            if (i < 0)
                throw SqlError(1752, 16, 0,
                               "Column '" + tc.defaultColumn + "' in table '" + t.name +
                                   "' is invalid for creating a default constraint.");
            t.columns[i].defaultText = tc.checkText;
            t.columns[i].defaultName = tc.name;
            continue;
        }
        ConstraintInfo c;
        c.kind = tc.kind;
        c.columns = tc.columns;
        // Names are replaced by the spelling of the column's declaration, so later code and the
        // catalog see one form. A CHECK may list a name that is not a column; it is left as
        // written, because the condition itself is resolved when it is translated.
        for (auto& col : c.columns) {
            int i = t.FindColumn(col);
            if (i < 0 && tc.kind != "CHECK") {
                RaiseAborting(1911, 16, 1,
                              "Column name '" + col + "' does not exist in the target table or view.");
            }
            if (i >= 0) col = t.columns[i].name;
        }
        // The number behind a generated name is the table id times 31 plus the count of
        // constraints before this one. For table 1001 the first constraint gets 31031 and the
        // second 31032; constraints with a name of their own are counted too.
        c.name = tc.name.empty() ? GenName(tc.kind == "PRIMARY KEY" ? "PK"
                                           : tc.kind == "UNIQUE"    ? "UQ"
                                           : tc.kind == "CHECK"     ? "CK"
                                                                    : "FK",
                                           t.name, (int64_t)cons.size() + t.id * 31)
                                 : tc.name;
        if (tc.kind == "FOREIGN KEY") {
            // Stored as schema.name with dbo filled in. CreateSqliteTable splits this form again,
            // and ExecDrop compares it with a table's DisplayName() to find references.
            c.refTable = (tc.references.schema.empty() ? std::string("dbo") : tc.references.schema) + "." +
                         tc.references.name;
            c.refColumns = tc.refColumns;
            // The key columns are filled in now, so that they are saved with the constraint. When
            // the target is not found the list stays empty, and CreateSqliteTable either resolves
            // a self-reference or raises error 1767.
            if (c.refColumns.empty()) {
                auto ref = e.FindTable(tc.references);
                if (ref) c.refColumns = ref->PrimaryKey();
            }
            c.onDelete = tc.onDelete;
            c.onUpdate = tc.onUpdate;
        }
        c.checkText = tc.checkText;
        cons.push_back(std::move(c));
    }
}

// Makes the table in SQLite first, then saves its description, then enters it in the in-memory
// catalog, and bumps the version last. An error in the definition or in SQLite's CREATE thus
// leaves the catalog map without the table.
void Engine::ExecCreateTable(const Stmt& s, Frame& f) {
    ObjectName n = s.target;
    bool temp = !n.name.empty() && n.name[0] == '#';
    if (!temp) OwnCatalogs();
    // Tables, views, routines and synonyms share one space of names. A temporary name is checked
    // against tables only.
    if (FindTable(n, false) || (!temp && (FindRoutine(n) || FindSynonym(n)))) {
        SqlError e(2714, 16, 6, "There is already an object named '" + n.name + "' in the database.", s.line);
        throw e;
    }
    DbCatalog* cat = temp ? &tempCatalog : CatalogFor(n.db);
    if (!cat) throw SqlError(2702, 16, 2, "Database '" + n.db + "' does not exist.", s.line);
    auto t = std::make_shared<TableInfo>();
    t->db = cat->sqliteName;
    t->schema = n.schema.empty() ? "dbo" : n.schema;
    t->name = n.name;
    // A SQLite file has no schemas, so any schema but dbo becomes part of the table's name:
    // sales.Orders is one identifier with a dot inside, and dbo.Orders is just Orders. The two can
    // live side by side in one file.
    t->sqliteName = QuoteIdent(temp || Fold(t->schema) == "dbo" ? n.name : t->schema + "." + n.name);
    t->id = NextObjectId(*this, t->db);
    t->created = Now();
    // Runs after the id and name are set, which the generated constraint names need, and before
    // the CREATE, which reads the columns and constraints it fills in.
    FillColumns(*t, s.columnDefs, t->constraints, s.constraints, *this);
    CreateSqliteTable(*t, t->constraints, f);
    SaveTable(*t);
    cat->objects->tables[Key(t->schema, t->name)] = t;
    // SQL Server drops a temporary table made in a procedure when that procedure ends. The frame
    // keeps the names made below the top level; at depth 0 nothing is noted.
    if (temp && f.depth > 0) f.tempTables.push_back(t->name);
    BumpCatalogVersion(t->db);
}

// Replaces a table by one of a new definition: create, copy (through the given expressions per column),
// drop, rename, and the indexes again.
void Engine::RebuildTable(TableInfo& t, TableInfo& next, const std::map<std::string, std::string>& copyExpr,
                          Frame& f) {
    // t is the table as it stands and next the wanted description; the data moves through a table
    // with "__rebuild" added to its name. t itself is left unchanged, and the callers assign next
    // to it once this returns.
    std::string oldRef = t.SqlRef();
    std::vector<std::string> indexes;
    {
        // The index texts must be read now, as DROP TABLE removes the indexes with the table.
        // Indexes that SQLite made for PRIMARY KEY and UNIQUE constraints have no SQL text and are
        // left out; the new CREATE TABLE brings them back.
        sqlite3_stmt* st = Prepare("SELECT sql FROM " + QuoteIdent(t.db) +
                                   ".sqlite_master WHERE type='index' AND tbl_name=?1 AND sql IS NOT NULL");
        // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because the string from
        // Unquote is gone at the end of this line.
        sqlite3_bind_text(st, 1, Unquote(t.sqliteName).c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            indexes.push_back((const char*)sqlite3_column_text(st, 0));
        // Ends the read of sqlite_master; a statement still open on it could make the DROP TABLE
        // below fail as locked.
        sqlite3_reset(st);
    }
    TableInfo built = next;
    built.sqliteName = QuoteIdent(Unquote(t.sqliteName) + "__rebuild");
    CreateSqliteTable(built, built.constraints, f);
    std::string cols, sel;
    // Copies just the columns that both tables have. A computed column cannot be inserted into,
    // and a column new in next has no source: the copied rows get NULL there, or a number from
    // SQLite if it is the identity.
    for (const auto& c : next.columns) {
        if (!c.computedText.empty() || t.FindColumn(c.name) < 0) continue;
        cols += (cols.empty() ? "" : ",") + QuoteIdent(c.name);
        // copyExpr is keyed by the folded column name and gives the SQL to read in place of the
        // column. ALTER COLUMN uses it for its conversion; with an empty map each column is copied
        // as it is.
        auto it = copyExpr.find(Fold(c.name));
        sel += (sel.empty() ? "" : ",") + (it == copyExpr.end() ? QuoteIdent(c.name) : it->second);
    }
    // With foreign keys enforced, SQLite treats dropping a table as deleting its rows, and rows of
    // other tables that point to them would stop the DROP at once. Deferred, the check waits for
    // the commit. SQLite switches the setting off again by itself when the transaction ends.
    Exec("PRAGMA defer_foreign_keys=ON");
    Exec("INSERT INTO " + built.SqlRef() + "(" + cols + ") SELECT " + sel + " FROM " + oldRef);
    Exec("DROP TABLE " + oldRef);
    Exec("ALTER TABLE " + built.SqlRef() + " RENAME TO " + t.sqliteName);
    // Follows the rename, because the saved texts name the table by its final name.
    for (const auto& ix : indexes)
        Exec(ix);
    // CreateSqliteTable may have changed nullability and computed types in built, and these go
    // back to the caller. The other fields of next stay, above all sqliteName, which in built is
    // the temporary one.
    next.columns = built.columns;
}

void Engine::ExecAlterTable(const Stmt& s, Frame& f) {
    OwnCatalogs();
    auto t = FindTable(s.target, false);
    if (!t || t->type != 'U') {
        SqlError e(4902, 16, 1,
                   "Cannot find the object \"" + s.target.Text() +
                       "\" because it does not exist or you do not have permissions.",
                   s.line);
        throw e;
    }
    if (s.alterAction == "NOOP") return;
    if (s.alterAction == "ADD") {
        // columns: SQLite adds them in place; constraints need a rebuild of the table
        TableInfo next = *t;
        // The new constraints are collected apart from those copied with next, so that the loop
        // below looks at the new ones alone.
        std::vector<ConstraintInfo> cons;
        FillColumns(next, s.columnDefs, cons, s.constraints, *this);
        bool needsRebuild = false;
        // Any new constraint, CHECK included, leads to a rebuild. A default does not count here,
        // since FillColumns puts it on its column.
        for (const auto& c : cons)
            if (c.kind != "CHECK" || true) needsRebuild = true;
        // An identity column is written as the table's primary key, which SQLite's ADD COLUMN
        // cannot add. A computed column also goes through the rebuild, where CreateSqliteTable
        // translates its expression.
        for (size_t i = t->columns.size(); i < next.columns.size(); ++i)
            if (next.columns[i].identity || !next.columns[i].computedText.empty()) needsRebuild = true;
        for (auto& c : cons)
            next.constraints.push_back(c);
        if (!needsRebuild) {
            // FillColumns appended the new columns behind the old, so they start at the old count,
            // and t keeps that count until the loop is over. With 4 existing columns, i = 5 is the
            // second definition of the statement, def = 1.
            for (size_t i = t->columns.size(); i < next.columns.size(); ++i) {
                ColumnInfo& c = next.columns[i];
                std::string sql = "ALTER TABLE " + t->SqlRef() + " ADD COLUMN " + QuoteIdent(c.name) + " " +
                                  ColumnSqlType(c);
                size_t def = i - t->columns.size();
                bool withValues = def < s.columnDefs.size() && s.columnDefs[def].withValues;
                // a nullable column leaves the existing rows NULL unless WITH VALUES (inserts apply
                // defaults themselves)
                if (!c.defaultText.empty() && (!c.nullable || withValues)) {
                    Prepared scratch;
                    Frame empty;
                    Translator tr(*this, empty, scratch);
                    Batch b = Parse("SELECT " + c.defaultText);
                    // No scope is passed, so a default has no columns to refer to.
                    TExpr d = tr.Expr(*b.statements.at(0)->query->spec->items.at(0).expr, nullptr);
                    // A constant goes into the DEFAULT clause, and SQLite then gives that value to
                    // the rows already there without rewriting them. SQLite takes no other kind of
                    // default in ADD COLUMN on a table with rows, so a nullable column is added
                    // first and filled by the UPDATE below, while a NOT NULL one would have no
                    // value to begin with and is refused.
                    if (d.isConst)
                        sql += " DEFAULT " + tr.Convert(d, c.type);
                    else if (!c.nullable)
                        NotSupported("adding a NOT NULL column with a non-constant default");
                    Exec(sql + (c.nullable ? "" : " NOT NULL"));
                    if (!d.isConst)
                        Exec("UPDATE " + t->SqlRef() + " SET " + QuoteIdent(c.name) + " = " +
                             tr.Convert(d, c.type));
                } else {
                    if (!c.nullable) {
                        // Counting first gives a table with rows SQL Server's error 4901 and not
                        // SQLite's own message. The statement is reset before the ALTER so that no
                        // read of the table is open.
                        sqlite3_stmt* st = Prepare("SELECT count(*) FROM " + t->SqlRef());
                        int64_t n = 0;
                        if (sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int64(st, 0);
                        sqlite3_reset(st);
                        if (n > 0)
                            throw SqlError(4901, 16, 1,
                                           "ALTER TABLE only allows columns to be added that can contain "
                                           "nulls, or have a DEFAULT definition specified, or the column "
                                           "being added is an identity or timestamp column, or alternatively "
                                           "if none of the previous conditions are satisfied the table must "
                                           "be empty to allow addition of this column. Column '" +
                                               c.name + "' cannot be added to non-empty table '" + t->name +
                                               "' because it does not satisfy these conditions.",
                                           s.line);
                        Exec(sql + " NOT NULL DEFAULT NULL");
                    } else {
                        Exec(sql);
                    }
                }
            }
        } else {
            RebuildTable(*t, next, {}, f);
        }
        *t = next;
        SaveTable(*t);
        BumpCatalogVersion(t->db);
        return;
    }
    if (s.alterAction == "DROP COLUMN") {
        // Each column leaves SQLite first and the description after, since the statement takes its
        // name from the entry about to be erased. The description is saved once, after the last
        // name.
        for (const auto& n : s.dropNames) {
            int i = t->FindColumn(n);
            if (i < 0) {
                if (s.ifExists) continue;
                throw SqlError(4924, 16, 1,
                               "ALTER TABLE DROP COLUMN failed because column '" + n +
                                   "' does not exist in table '" + t->name + "'.",
                               s.line);
            }
            Exec("ALTER TABLE " + t->SqlRef() + " DROP COLUMN " + QuoteIdent(t->columns[i].name));
            t->columns.erase(t->columns.begin() + i);
        }
        SaveTable(*t);
        BumpCatalogVersion(t->db);
        return;
    }
    // No SQL runs against the table here: inserts take defaults from the catalog, so clearing the
    // text and the name there is enough. A key, foreign key or check is part of SQLite's table
    // definition and is refused.
    if (s.alterAction == "DROP CONSTRAINT") {
        for (const auto& n : s.dropNames) {
            bool found = false;
            for (auto& c : t->columns)
                if (Fold(c.defaultName) == Fold(n)) {
                    c.defaultText.clear();
                    c.defaultName.clear();
                    found = true;
                }
            for (size_t k = 0; k < t->constraints.size(); ++k)
                if (Fold(t->constraints[k].name) == Fold(n))
                    NotSupported("dropping a key or check constraint");
            if (!found && !s.ifExists)
                throw SqlError(3728, 16, 1, "'" + n + "' is not a constraint.", s.line);
        }
        SaveTable(*t);
        BumpCatalogVersion(t->db);
        return;
    }
    if (s.alterAction == "ALTER COLUMN") {
        const ColumnDef& d = s.columnDefs.at(0);
        int i = t->FindColumn(d.name);
        if (i < 0)
            throw SqlError(4924, 16, 1,
                           "ALTER TABLE ALTER COLUMN failed because column '" + d.name +
                               "' does not exist in table '" + t->name + "'.",
                           s.line);
        if (!d.userType.empty() || d.identity || d.computed) NotSupported("this ALTER COLUMN form");
        // The changes are made on a copy, so a conversion that fails in the rebuild leaves the
        // catalog's entry with the old type.
        TableInfo next = *t;
        ColumnInfo& c = next.columns[i];
        // Kept because the copy reads the old table: the column's values there still have the old
        // type, and Convert needs both ends. For int to varchar, col.type is int and c.type
        // varchar.
        SqlType from = c.type;
        c.type = d.type;
        c.nullable = d.nullable;
        if (!d.collation.empty()) {
            if (!CollationFromName(d.collation, c.coll)) NotSupported("collation " + d.collation);
            c.collationName = d.collation;
        }
        Prepared scratch;
        Frame empty;
        Translator tr(*this, empty, scratch);
        TExpr col;
        col.sql = QuoteIdent(c.name);
        col.type = from;
        // A single entry: the other columns have none and are copied unchanged by RebuildTable.
        std::map<std::string, std::string> copy{{Fold(c.name), tr.Convert(col, c.type, true)}};
        RebuildTable(*t, next, copy, f);
        *t = next;
        SaveTable(*t);
        BumpCatalogVersion(t->db);
        return;
    }
    NotSupported("ALTER TABLE " + s.alterAction);
}

void Engine::ExecDrop(const Stmt& s, Frame& f) {
    (void)f;
    // A pass of its own over all names, so that OwnCatalogs runs before the first look-up of the
    // statement. Names starting with # live in tempCatalog and do not ask for it.
    for (const auto& n : s.names)
        if (n.name.empty() || n.name[0] != '#') OwnCatalogs();
    for (const auto& n : s.names) {
        if (s.objectType == "SYNONYM") {
            const SynonymInfo* syn = FindSynonym(n);
            if (!syn) {
                if (s.ifExists) continue;
                throw SqlError(3701, 11, 5,
                               "Cannot drop the synonym '" + n.Text() +
                                   "', because it does not exist or you do not have permission.",
                               s.line);
            }
            DbCatalog* cat = CatalogFor(n.db);
            // The row is deleted while syn can still be read; the erase below destroys the map's
            // entry.
            DeleteObject(cat->sqliteName, syn->id);
            const std::string db = cat->sqliteName;
            cat->objects->synonyms.erase(Key(n.schema, n.name));
            BumpCatalogVersion(db);
        } else if (s.objectType == "TABLE" || s.objectType == "VIEW") {
            auto t = FindTable(n, false);
            // An object of the other kind counts as missing: DROP TABLE on a view gives error
            // 3701, or is passed over with IF EXISTS.
            if (!t || (s.objectType == "TABLE" && t->type != 'U') ||
                (s.objectType == "VIEW" && t->type != 'V')) {
                if (s.ifExists) continue;
                throw SqlError(3701, 11, 5,
                               "Cannot drop the " + std::string(s.objectType == "TABLE" ? "table" : "view") +
                                   " '" + n.Text() +
                                   "', because it does not exist or you do not have permission.",
                               s.line);
            }
            // Only a table exists in SQLite. A view is kept as a definition in the catalog, so
            // dropping one needs no SQL here. The scan for references leaves out the table itself,
            // so one that refers to its own rows can be dropped.
            if (t->type == 'U') {
                // referenced by a foreign key of another table?
                for (auto& [k, cat] : catalogs)
                    for (auto& [kn, other] : cat.objects->tables)
                        if (other != t)
                            for (const auto& c : other->constraints)
                                if (c.kind == "FOREIGN KEY" && Fold(c.refTable) == Fold(t->DisplayName()))
                                    throw SqlError(
                                        3726, 16, 1,
                                        "Could not drop object '" + t->DisplayName() +
                                            "' because it is referenced by a FOREIGN KEY constraint.",
                                        s.line);
                Exec("DROP TABLE " + t->SqlRef());
            }
            // A temporary table is removed from tempCatalog and counted by tempVersion; the steps
            // for stored objects below are skipped.
            if (t->db == "temp") {
                tempCatalog.objects->tables.erase(Key("dbo", t->name));
                ++tempVersion;
                continue;
            }
            DeleteObject(t->db, t->id);
            parsedBodies.erase(t.get()); // a running statement may still use its parse
            for (auto& [k, cat] : catalogs)
                if (cat.sqliteName == t->db) cat.objects->tables.erase(Key(t->schema, t->name));
            BumpCatalogVersion(t->db);
        } else if (s.objectType == "PROCEDURE" || s.objectType == "FUNCTION") {
            auto r = FindRoutine(n);
            // Functions come in several types (FN, IF, TF), so DROP FUNCTION accepts whatever is
            // not "P".
            bool kindOk = r && (s.objectType == "PROCEDURE" ? r->type == "P" : r->type != "P");
            if (!kindOk) {
                if (s.ifExists) continue;
                throw SqlError(
                    3701, 11, 5,
                    "Cannot drop the " + std::string(s.objectType == "PROCEDURE" ? "procedure" : "function") +
                        " '" + n.Text() + "', because it does not exist or you do not have permission.",
                    s.line);
            }
            DeleteObject(r->db, r->id);
            parsedBodies.erase(r.get()); // the running procedure keeps its parse
            for (auto& [k, cat] : catalogs)
                if (cat.sqliteName == r->db) cat.objects->routines.erase(Key(r->schema, r->name));
            BumpCatalogVersion(r->db);
        } else if (s.objectType == "INDEX") {
            std::string idx = n.name;
            // Indexes are looked up by name in SQLite itself, as a non-unique one has no entry in
            // the catalog. NOCASE ignores the case of ASCII letters.
            sqlite3_stmt* st =
                Prepare("SELECT name FROM sqlite_master WHERE type='index' AND name = ?1 COLLATE NOCASE");
            sqlite3_bind_text(st, 1, idx.c_str(), -1, SQLITE_TRANSIENT);
            bool exists = sqlite3_step(st) == SQLITE_ROW;
            sqlite3_reset(st);
            if (!exists) {
                if (s.ifExists) continue;
                throw SqlError(3701, 11, 7,
                               "Cannot drop the index '" + n.Text() +
                                   "', because it does not exist or you do not have permission.",
                               s.line);
            }
            Exec("DROP INDEX " + QuoteIdent(idx));
            // A unique index is also listed among its table's constraints, where ExecCreateIndex
            // put it. It is removed there as well, and only a table whose list became shorter is
            // saved again.
            for (auto& [k, cat] : catalogs)
                for (auto& [tn, tbl] : cat.objects->tables) {
                    auto& cs = tbl->constraints;
                    size_t before = cs.size();
                    cs.erase(std::remove_if(cs.begin(), cs.end(),
                                            [&](const ConstraintInfo& c) {
                                                return c.kind == "UNIQUE INDEX" && Fold(c.name) == Fold(idx);
                                            }),
                             cs.end());
                    if (cs.size() != before) SaveTable(*tbl);
                }
            BumpCatalogVersion("main");
        } else if (s.objectType == "TYPE") {
            auto tt = FindType(n.schema.empty() ? n.name : n.schema + "." + n.name);
            if (!tt) {
                if (s.ifExists) continue;
                throw SqlError(218, 16, 1,
                               "Could not find the type '" + n.Text() +
                                   "'. Either it does not exist or you do not have the necessary permission.",
                               s.line);
            }
            DeleteObject("main", tt->id);
            // The empty key is the connection's own database, the one SQLite calls main; the line
            // above deletes from the same one.
            catalogs[""].objects->types.erase(Key(tt->schema, tt->name));
            BumpCatalogVersion("main");
        } else {
            NotSupported("DROP " + s.objectType);
        }
    }
}

void Engine::ExecCreateIndex(const Stmt& s, Frame& f) {
    (void)f;
    OwnCatalogs();
    auto t = FindTable(s.target, false);
    if (!t || t->type != 'U')
        throw SqlError(1088, 16, 12,
                       "Cannot find the object \"" + s.target.Text() +
                           "\" because it does not exist or you do not have permissions.",
                       s.line);
    std::string cols;
    for (size_t i = 0; i < s.indexColumns.size(); ++i) {
        const Expr& e = *s.indexColumns[i].expr;
        if (e.kind != ExprKind::Column) NotSupported("an index on an expression");
        // A column may be written with its table in front; the last part is its name. The
        // definition then uses the catalog's spelling.
        int ci = t->FindColumn(e.parts.back());
        if (ci < 0)
            throw SqlError(1911, 16, 1,
                           "Column name '" + e.parts.back() + "' does not exist in the target table or view.",
                           s.line);
        cols += (i ? "," : "") + QuoteIdent(t->columns[ci].name) + (s.indexColumns[i].desc ? " DESC" : "");
    }
    std::string where;
    if (s.where) {
        // The filter of a filtered index becomes the WHERE of SQLite's partial index. As in
        // CreateSqliteTable, columns are named bare and a scratch frame keeps variables of the
        // batch out.
        Prepared scratch;
        Frame empty;
        Translator tr(*this, empty, scratch);
        Scope sc;
        ScopeSource src = tr.TableSource(*t, t->name);
        for (auto& c : src.columns)
            c.sql = QuoteIdent(c.name);
        sc.sources.push_back(src);
        where = " WHERE " + tr.Cond(*s.where, &sc);
    }
    // SQL Server's index names are unique within a table, SQLite's within a database. For
    // temporary tables the table's name goes in front: ix on #t becomes #t$ix. Other indexes keep
    // their name, by which ExecDrop finds them.
    std::string name = t->db == "temp" ? Unquote(t->sqliteName) + "$" + s.indexName : s.indexName;
    // SQLite wants the database before the index name and the table without one.
    Exec(std::string("CREATE ") + (s.unique ? "UNIQUE " : "") + "INDEX " + QuoteIdent(t->db) + "." +
         QuoteIdent(name) + " ON " + t->sqliteName + "(" + cols + ")" + where);
    // A unique index is recorded as a constraint of the kind "UNIQUE INDEX". CreateSqliteTable
    // passes over that kind, so a rebuild does not make it twice: RebuildTable creates it again
    // from its own SQL text.
    if (s.unique) {
        ConstraintInfo c;
        c.kind = "UNIQUE INDEX";
        c.name = s.indexName;
        for (const auto& ic : s.indexColumns)
            c.columns.push_back(t->columns[t->FindColumn(ic.expr->parts.back())].name);
        t->constraints.push_back(c);
        SaveTable(*t);
    }
    BumpCatalogVersion(t->db);
}

void Engine::ExecCreateRoutine(const Stmt& s, Frame& f) {
    (void)f;
    OwnCatalogs();
    ObjectName n = s.target;
    DbCatalog* cat = CatalogFor(n.db);
    if (!cat) throw SqlError(2702, 16, 2, "Database '" + n.db + "' does not exist.", s.line);
    // A table type is a description without a table in SQLite: its columns and constraints are
    // saved under type 'T', and no CREATE TABLE runs.
    if (s.objectType == "TYPE") {
        if (FindType(n.schema.empty() ? n.name : n.schema + "." + n.name))
            throw SqlError(219, 16, 1,
                           "The type '" + n.Text() +
                               "' already exists, or you do not have permission to create it.",
                           s.line);
        auto t = std::make_shared<TableInfo>();
        t->db = cat->sqliteName;
        t->schema = n.schema.empty() ? "dbo" : n.schema;
        t->name = n.name;
        t->type = 'T';
        t->id = NextObjectId(*this, t->db);
        t->definition = s.definition;
        FillColumns(*t, s.columnDefs, t->constraints, s.constraints, *this);
        SaveTable(*t);
        cat->objects->types[Key(t->schema, t->name)] = t;
        BumpCatalogVersion(t->db);
        return;
    }
    if (s.objectType == "SYNONYM") {
        if (FindTable(n, false) || FindRoutine(n) || FindSynonym(n))
            throw SqlError(2714, 16, 3, "There is already an object named '" + n.name + "' in the database.",
                           s.line);
        // The base object is not looked up, so a synonym may be made before the object it stands
        // for. Without a database in the synonym's own name, the base's database is compared with
        // the connection's.
        const ObjectName& base = s.names.at(0);
        if (!base.db.empty() && Fold(base.db) != Fold(n.db.empty() ? dbName : n.db))
            NotSupported("a synonym of another database's object");
        SynonymInfo syn;
        syn.id = NextObjectId(*this, cat->sqliteName);
        syn.schema = n.schema.empty() ? "dbo" : n.schema;
        syn.name = n.name;
        syn.baseSchema = base.schema.empty() ? "dbo" : base.schema;
        syn.baseName = base.name;
        const std::string q = QuoteIdent(cat->sqliteName);
        // A synonym is one row of type 'SN' whose definition is the base object as schema.name. It
        // has no object in SQLite, hence the empty sqlite_name, and ?5 serves as both the creation
        // and the modification date.
        sqlite3_stmt* st = Prepare("INSERT INTO " + q +
                                   ".tsql_objects(id, schema_name, name, type, definition, sqlite_name, "
                                   "create_date, modify_date) VALUES(?1,?2,?3,'SN',?4,'',?5,?5)");
        sqlite3_bind_int64(st, 1, syn.id);
        sqlite3_bind_text(st, 2, syn.schema.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, syn.name.c_str(), -1, SQLITE_TRANSIENT);
        const std::string baseText = syn.baseSchema + "." + syn.baseName;
        sqlite3_bind_text(st, 4, baseText.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 5, std::stoll(Now()));
        Step(st);
        cat->objects->synonyms[Key(syn.schema, syn.name)] = syn;
        BumpCatalogVersion(cat->sqliteName);
        return;
    }
    if (s.objectType == "VIEW") {
        auto existing = FindTable(n, false);
        if (!existing && FindSynonym(n))
            throw SqlError(2714, 16, 3, "There is already an object named '" + n.name + "' in the database.",
                           s.line);
        // An existing object is accepted only if it is a view and the statement is ALTER or CREATE
        // OR ALTER. A plain ALTER also needs the view to exist, which the next test checks; CREATE
        // OR ALTER goes on either way.
        if (existing && (!(s.alter || s.orAlter) || existing->type != 'V'))
            throw SqlError(2714, 16, 3, "There is already an object named '" + n.name + "' in the database.",
                           s.line);
        if (!existing && s.alter)
            throw SqlError(208, 16, 1, "Invalid object name '" + n.Text() + "'.", s.line);
        // An altered view keeps its entry and its id; only a new one asks for the next id.
        auto t = existing ? existing : std::make_shared<TableInfo>();
        t->db = cat->sqliteName;
        t->schema = n.schema.empty() ? "dbo" : n.schema;
        t->name = n.name;
        t->type = 'V';
        if (!existing) t->id = NextObjectId(*this, t->db);
        t->definition = s.definition;
        // Drops the parse kept for the old text before ViewBatch is asked for the body, which has
        // to come from the definition just set.
        ForgetParsed(t.get());
        // Held until the end of the branch, because cv and sel point into it.
        const std::shared_ptr<Batch> body = ViewBatch(*t);
        // the columns of the view, checked now
        Prepared scratch;
        Frame empty;
        Translator tr(*this, empty, scratch);
        const Stmt& cv = *body->statements.at(0);
        const Stmt* sel = nullptr;
        for (const auto& st : cv.body)
            if (st->kind == StmtKind::Select) sel = st.get();
        if (!sel) NotSupported("this view body");
        // Translating the query yields the view's columns and brings up errors in it now, before
        // SaveTable. Nothing of the translated SQL is kept.
        TQuery q = tr.Query(*sel->query, nullptr);
        t->columns.clear();
        for (size_t k = 0; k < q.columns.size(); ++k) {
            ColumnInfo c;
            // A column list after the view's name goes before the query's names: v(a, b) over
            // SELECT id, name has the columns a and b. Without a list the query's own names are
            // used.
            c.name = k < cv.columns.size() ? cv.columns[k] : q.columns[k].name;
            c.type = q.columns[k].type;
            c.nullable = q.columns[k].nullable;
            t->columns.push_back(c);
        }
        SaveTable(*t);
        cat->objects->tables[Key(t->schema, t->name)] = t;
        BumpCatalogVersion(t->db);
        return;
    }
    // P is a procedure, FN a function returning a single value, IF one returning a table from a
    // query alone, and TF one that declares a table variable to return.
    std::string type = s.objectType == "PROCEDURE" ? "P"
                       : !s.returnsTable           ? "FN"
                       : s.returnTable.empty()     ? "IF"
                                                   : "TF";
    auto existing = FindRoutine(n);
    if (existing && !(s.alter || s.orAlter))
        throw SqlError(2714, 16, 3, "There is already an object named '" + n.name + "' in the database.",
                       s.line);
    if (!existing && (FindTable(n, false) || FindSynonym(n)))
        throw SqlError(2714, 16, 3, "There is already an object named '" + n.name + "' in the database.",
                       s.line);
    if (!existing && s.alter) throw SqlError(208, 16, 1, "Invalid object name '" + n.Text() + "'.", s.line);
    // As with views, an altered routine keeps its entry and id, and its text is replaced.
    auto r = existing ? existing : std::make_shared<RoutineInfo>();
    r->db = cat->sqliteName;
    r->schema = n.schema.empty() ? "dbo" : n.schema;
    r->name = n.name;
    r->type = type;
    if (!existing) r->id = NextObjectId(*this, r->db);
    // the definition is kept from CREATE on; ALTER is stored as CREATE
    std::string def = s.definition;
    if (s.alter || s.orAlter) {
        // Cuts the first word off and, for CREATE OR ALTER, everything up to and including ALTER.
        // "ALTER PROC p" leaves " PROC p"; "CREATE OR ALTER PROC p" leaves " OR ALTER PROC p",
        // where ALTER is at 4 and the text from 9 on is again " PROC p". Both are stored as
        // "CREATE PROC p". The text must begin with the keyword.
        size_t p = def.find_first_of(" \t\r\n");
        std::string rest = def.substr(p);
        if (s.orAlter) {
            // The search runs on an upper-cased copy, so "alter" is found in any case; the offset
            // is then used on the original text, whose case is kept.
            size_t a = AsciiUpper(rest).find("ALTER");
            rest = rest.substr(a + 5);
        }
        def = "CREATE" + rest;
    }
    r->definition = def;
    // The old parse has to go before RoutineCreate works on the new definition. That call comes
    // before SaveRoutine, so an error from it leaves the stored text as it was.
    ForgetParsed(r.get());
    RoutineCreate(*r);
    SaveRoutine(*r);
    cat->objects->routines[Key(r->schema, r->name)] = r;
    BumpCatalogVersion(r->db);
}

} // namespace tsql
