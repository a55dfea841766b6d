// The engine's catalog: its tables in each database file, the objects read from them (shared
// read-only by the connections of a process that read the same catalog), and what each connection
// parses of them for itself.
#include "tsql/Engine.h"

#include "tsql/Parser.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <list>
#include <mutex>

namespace tsql {

namespace {

// Cuts a stored name list at each 0x1f character. An empty string gives no items instead of one
// empty item, so a constraint without columns ends up with an empty list; "a", 0x1f, "b" gives two
// items, and a trailing separator adds an empty last one.
std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> r;
    if (s.empty()) return r;
    size_t b = 0;
    for (;;) {
        size_t p = s.find('\x1f', b);
        r.push_back(s.substr(b, p == std::string::npos ? std::string::npos : p - b));
        if (p == std::string::npos) break;
        b = p + 1;
    }
    return r;
}
// Each entry is a printf format whose single %s takes the quoted database schema, so a literal
// percent sign added here would have to be doubled. IF NOT EXISTS lets a half-finished setup be
// run again.
const char* kCatalogDdl[] = {
    "CREATE TABLE IF NOT EXISTS %s.tsql_objects(id INTEGER PRIMARY KEY, schema_name TEXT, name TEXT, type "
    "TEXT, "
    "definition TEXT, sqlite_name TEXT, create_date INTEGER, modify_date INTEGER)",
    "CREATE TABLE IF NOT EXISTS %s.tsql_columns(object_id INTEGER, column_id INTEGER, name TEXT, type_name "
    "TEXT, "
    "system_type_id INTEGER, max_length INTEGER, precision INTEGER, scale INTEGER, length INTEGER, "
    "is_nullable "
    "INTEGER, is_identity INTEGER, seed INTEGER, increment INTEGER, default_text TEXT, default_name TEXT, "
    "computed_text TEXT, collation_name TEXT)",
    "CREATE TABLE IF NOT EXISTS %s.tsql_constraints(object_id INTEGER, name TEXT, kind TEXT, columns TEXT, "
    "ref_table TEXT, ref_columns TEXT, on_delete TEXT, on_update TEXT, check_text TEXT)",
    "CREATE TABLE IF NOT EXISTS %s.tsql_parameters(object_id INTEGER, parameter_id INTEGER, name TEXT, "
    "type_name "
    "TEXT, system_type_id INTEGER, max_length INTEGER, precision INTEGER, scale INTEGER, length INTEGER, "
    "is_output "
    "INTEGER, has_default INTEGER, user_type TEXT)",
    "CREATE TABLE IF NOT EXISTS %s.tsql_meta(key TEXT PRIMARY KEY, value INTEGER)",
};

// (A file is taken to have all of them once its catalog has a stamp: CatalogTablesComplete.)
// Look-up paths of the catalog views: a table's columns by its id, an object by its name (compared as the
// views compare it). Without them a join of the table and column views scans every column and builds a
// temporary index of the objects on every run.
const char* kCatalogIndexes[] = {
    "CREATE INDEX IF NOT EXISTS %s.tsql_columns_by_object ON tsql_columns(object_id, column_id)",
    "CREATE INDEX IF NOT EXISTS %s.tsql_objects_by_name ON tsql_objects(name COLLATE TSQL_CI)",
};

// The catalogs read lately, by database schema, stamp and version. Every write of a catalog table
// gives its catalog a new random stamp in the same statement (the triggers of EnsureCatalogTables), so
// one stamp always stands for the same objects - also in a copy of the file - and a connection that
// reads a stamp it finds here takes the objects without reading them.
class SharedCatalogs {
public:
    // Returns a shared_ptr, so the objects stay alive for the caller even when another connection
    // pushes the entry out right after the lock is released.
    std::shared_ptr<CatalogObjects> Find(const std::string& key) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = items_.begin(); it != items_.end(); ++it)
            if (it->first == key) {
                // splice relinks the node to the front without copying it; the back of the list is
                // therefore the entry unused for longest, which is the one Put drops.
                items_.splice(items_.begin(), items_, it);
                return items_.front().second;
            }
        return nullptr;
    }
    // The objects must be completely read before they come here, since other connections can pick
    // them up as soon as the lock is released. Dropping the last entry gives up only the list's
    // own reference; a connection still using those objects keeps them.
    void Put(const std::string& key, std::shared_ptr<CatalogObjects> objects) {
        std::lock_guard<std::mutex> lock(mutex_);
        items_.emplace_front(key, std::move(objects));
        if (items_.size() > kKept) items_.pop_back();
    }

private:
    // Small enough for Find to search linearly; a ninth catalog pushes out the least recently used
    // one.
    static constexpr size_t kKept = 8;
    std::mutex mutex_;
    std::list<std::pair<std::string, std::shared_ptr<CatalogObjects>>> items_; // most recent first
};

SharedCatalogs& Shared() {
    static SharedCatalogs* shared = new SharedCatalogs; // outlives connections closed at exit
    return *shared;
}

} // namespace

namespace {

// Crossed with the three events this gives twelve triggers, such as tsql_objects_INSERT_stamp.
// tsql_meta is left out: the triggers write to it themselves, and a change of the version counter
// already alters the cache key.
const char* const kStampedTables[] = {"objects", "columns", "constraints", "parameters"};
const char* const kStampEvents[] = {"INSERT", "UPDATE", "DELETE"};

// Whether the catalog's tables, indexes, triggers and counters are all there already (a file opened
// before): its stamp is written last of all (EnsureCatalogTables).
bool CatalogTablesComplete(sqlite3* db, const std::string& sqliteDb) {
    const std::string sql = "SELECT 1 FROM " + QuoteIdent(sqliteDb) + ".tsql_meta WHERE key = 'stamp'";
    sqlite3_stmt* st = nullptr;
    // In a file without tsql_meta the prepare itself fails, which counts as not complete. st is
    // then still null, and sqlite3_finalize accepts null.
    bool complete = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
                    sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return complete;
}

} // namespace

// Creates what the catalog needs in an order that can be resumed: if it stops midway there is no
// stamp, so the next call runs through the steps again and skips what exists. The early return
// also means that a table, index or trigger added to these lists reaches only files that have no
// stamp yet.
void Engine::EnsureCatalogTables(const std::string& sqliteDb) {
    if (CatalogTablesComplete(db, sqliteDb)) return;
    for (const char* ddl : kCatalogDdl) {
        char buf[1024];
        // snprintf cuts silently at the buffer size, so a longer table definition must still fit
        // here together with the quoted schema name.
        std::snprintf(buf, sizeof buf, ddl, QuoteIdent(sqliteDb).c_str());
        Exec(buf);
    }
    // key is the primary key, so OR IGNORE keeps the counter of a file that already has one
    // instead of setting it back to 0.
    Exec("INSERT OR IGNORE INTO " + QuoteIdent(sqliteDb) + ".tsql_meta(key, value) VALUES('version', 0)");
    for (const char* ddl : kCatalogIndexes) {
        char buf[256];
        std::snprintf(buf, sizeof buf, ddl, QuoteIdent(sqliteDb).c_str());
        Exec(buf);
    }
    // Until the stamp row is inserted below, the UPDATE in these triggers matches no row and does
    // nothing.
    for (const char* table : kStampedTables)
        for (const char* event : kStampEvents) {
            char buf[256];
            std::snprintf(buf, sizeof buf,
                          "CREATE TRIGGER IF NOT EXISTS %s.tsql_%s_%s_stamp AFTER %s ON tsql_%s BEGIN "
                          "UPDATE tsql_meta SET value = random() WHERE key = 'stamp'; END",
                          QuoteIdent(sqliteDb).c_str(), table, event, event, table);
            Exec(buf);
        }
    // last: a file with a stamp has everything above
    Exec("INSERT OR IGNORE INTO " + QuoteIdent(sqliteDb) +
         ".tsql_meta(key, value) VALUES('stamp', random())");
}

// Replaces the connection's view of one database: drops the syntax trees parsed from the old
// objects, then takes the new objects from the process-wide cache or reads them from the tables.
void Engine::LoadCatalog(DbCatalog& cat) {
    // Parsed bodies are keyed by the address of their object. The old objects may be freed below
    // and their addresses reused, so an entry left behind could be taken for the body of a new
    // object. Entries of other databases stay.
    for (auto it = parsedBodies.begin(); it != parsedBodies.end();) {
        if (it->second.db != cat.sqliteName) {
            ++it;
            continue;
        }
        // Has to come before the erase, which may release the last reference to the batch whose
        // address is passed here.
        if (it->second.batch) ForgetBatch(it->second.batch.get());
        it = parsedBodies.erase(it);
    }
    // the objects, the version and the stamp from one snapshot
    const bool ownRead = sqlite3_get_autocommit(db) != 0;
    // BEGIN fails inside an open transaction, so one is started only in autocommit mode; otherwise
    // the transaction already open supplies the snapshot.
    if (ownRead) Exec("BEGIN");
    try {
        sqlite3_stmt* st = Prepare("SELECT key, value FROM " + QuoteIdent(cat.sqliteName) +
                                   ".tsql_meta WHERE key IN ('version', 'stamp')");
        // -1 stands for a missing version row. CheckCatalogFresh uses the same default, so a file
        // without the row compares equal and is not reloaded each time.
        int64_t fileVersion = -1, stamp = 0;
        bool stamped = false;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const char* k = (const char*)sqlite3_column_text(st, 0);
            if (k && std::strcmp(k, "version") == 0) fileVersion = sqlite3_column_int64(st, 1);
            if (k && std::strcmp(k, "stamp") == 0) {
                stamp = sqlite3_column_int64(st, 1);
                stamped = true;
            }
        }
        sqlite3_reset(st);
        // inside a transaction of our own the catalog may hold what only we see
        const bool share = stamped && tranCount == 0;
        // For example "main", stamp 81 and version 3, joined by 0x1f. The schema name belongs in
        // the key because ReadCatalog writes it into the db field of tables and routines: the same
        // file attached under another name needs its own objects.
        const std::string key =
            cat.sqliteName + '\x1f' + std::to_string(stamp) + '\x1f' + std::to_string(fileVersion);
        std::shared_ptr<CatalogObjects> objects = share ? Shared().Find(key) : nullptr;
        if (!objects) {
            // Filled completely before Put publishes it. From then on other connections may read
            // the same objects, so they must not be changed in place; OwnCatalogs makes private
            // copies first.
            objects = std::make_shared<CatalogObjects>();
            ReadCatalog(*objects, cat.sqliteName);
            if (share) Shared().Put(key, objects);
        }
        cat.objects = std::move(objects);
        // Also true for objects just read here, because the cache now holds the same pointer.
        cat.shared = share;
        cat.loadedVersion = fileVersion;
    } catch (...) {
        // Only ends the read. The result is ignored so that the original exception is the one that
        // reaches the caller; cat still has its previous objects.
        if (ownRead) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        throw;
    }
    if (ownRead) Exec("COMMIT");
    // Makes results tied to the old objects stale, among them the routines remembered by FindUdf.
    ++version;
}

// Fills objects in three passes. The object rows come first because the column and constraint rows
// carry only an object id, which byId resolves to the table being built.
void Engine::ReadCatalog(CatalogObjects& objects, const std::string& sqliteDb) {
    std::string q = QuoteIdent(sqliteDb);
    std::map<int64_t, std::shared_ptr<TableInfo>> byId;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       ("SELECT id, schema_name, name, type, definition, sqlite_name, create_date FROM " + q +
                        ".tsql_objects")
                           .c_str(),
                       -1, &st, nullptr);
    // Captures st by reference, so the same helper reads whichever of the three statements is
    // current. SQL NULL becomes an empty string.
    auto text = [&](int c) {
        const char* p = (const char*)sqlite3_column_text(st, c);
        return p ? std::string(p) : std::string();
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string type = text(3);
        if (type == "U" || type == "V" || type == "TT") {
            auto t = std::make_shared<TableInfo>();
            t->id = sqlite3_column_int64(st, 0);
            t->db = sqliteDb;
            t->schema = text(1);
            t->name = text(2);
            // Table types are stored as "TT" but carry the single letter 'T'; they go into a map
            // of their own, so a type and a table may have the same schema and name.
            t->type = type == "TT" ? 'T' : type[0];
            t->definition = text(4);
            t->sqliteName = text(5);
            t->created = std::to_string(sqlite3_column_int64(st, 6));
            byId[t->id] = t;
            if (type == "TT")
                objects.types[Key(t->schema, t->name)] = t;
            else
                objects.tables[Key(t->schema, t->name)] = t;
        } else if (type == "SN") {
            SynonymInfo syn;
            syn.id = sqlite3_column_int64(st, 0);
            syn.schema = text(1);
            syn.name = text(2);
            const std::string base = text(4); // schema.name
            // Only the first dot separates: "sales.orders" gives schema sales and name orders,
            // while plain "orders" falls back to dbo.
            const size_t dot = base.find('.');
            syn.baseSchema = dot == std::string::npos ? "dbo" : base.substr(0, dot);
            syn.baseName = dot == std::string::npos ? base : base.substr(dot + 1);
            objects.synonyms[Key(syn.schema, syn.name)] = syn;
        } else {
            // Whatever is not a table, view, table type or synonym is taken as a routine, with its
            // type code kept as stored.
            auto r = std::make_shared<RoutineInfo>();
            r->id = sqlite3_column_int64(st, 0);
            r->db = sqliteDb;
            r->schema = text(1);
            r->name = text(2);
            r->type = type;
            r->definition = text(4);
            objects.routines[Key(r->schema, r->name)] = r;
        }
    }
    sqlite3_finalize(st);
    // The order by column_id matters: columns are appended as they arrive, so their position in
    // the vector is the column order of the table.
    sqlite3_prepare_v2(
        db,
        ("SELECT object_id, name, type_name, length, precision, scale, is_nullable, is_identity, seed, "
         "increment, default_text, default_name, computed_text, collation_name FROM " +
         q + ".tsql_columns ORDER BY object_id, column_id")
            .c_str(),
        -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        auto it = byId.find(sqlite3_column_int64(st, 0));
        // Rows whose id belongs to no table, view or table type are skipped.
        if (it == byId.end()) continue;
        ColumnInfo c;
        c.name = text(1);
        // The type a column keeps if LookupTypeName leaves id unset.
        TypeId id = TypeId::SqlVariant;
        LookupTypeName(text(2), id);
        c.type.id = id;
        c.type.length = sqlite3_column_int(st, 3);
        c.type.precision = sqlite3_column_int(st, 4);
        c.type.scale = sqlite3_column_int(st, 5);
        c.nullable = sqlite3_column_int(st, 6) != 0;
        c.identity = sqlite3_column_int(st, 7) != 0;
        c.seed = sqlite3_column_int64(st, 8);
        c.increment = sqlite3_column_int64(st, 9);
        c.defaultText = text(10);
        c.defaultName = text(11);
        c.computedText = text(12);
        c.collationName = text(13);
        // Without a stored collation name, coll keeps the value it was constructed with.
        if (!c.collationName.empty()) CollationFromName(c.collationName, c.coll);
        it->second->columns.push_back(std::move(c));
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db,
                       ("SELECT object_id, name, kind, columns, ref_table, ref_columns, on_delete, "
                        "on_update, check_text FROM " +
                        q + ".tsql_constraints")
                           .c_str(),
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        auto it = byId.find(sqlite3_column_int64(st, 0));
        if (it == byId.end()) continue;
        ConstraintInfo c;
        c.name = text(1);
        c.kind = text(2);
        c.columns = Split(text(3));
        c.refTable = text(4);
        c.refColumns = Split(text(5));
        c.onDelete = text(6);
        c.onUpdate = text(7);
        c.checkText = text(8);
        it->second->constraints.push_back(std::move(c));
    }
    sqlite3_finalize(st);
}

// Gives the connection private copies of the catalogs it shares, so that it can change them
// without other connections seeing it. Catalogs that are already private are left alone, which
// makes repeated calls cheap.
void Engine::OwnCatalogs() {
    for (auto& [k, cat] : catalogs) {
        if (!cat.shared) continue;
        // This copies the maps, but their table, type and routine pointers still lead to the
        // shared objects; the loops below replace each with a copy. Synonyms are held by value and
        // are already separate.
        auto mine = std::make_shared<CatalogObjects>(*cat.objects);
        // Moves a parsed body to the address of the copy, so that it need not be parsed again and
        // pointers into its batch stay valid. Objects not parsed yet have no entry.
        auto rekey = [&](const void* from, const void* to) {
            auto it = parsedBodies.find(from);
            if (it == parsedBodies.end()) return;
            ParsedBody body = std::move(it->second);
            parsedBodies.erase(it);
            parsedBodies[to] = std::move(body);
        };
        for (auto* map : {&mine->tables, &mine->types})
            for (auto& [n, t] : *map) {
                auto copy = std::make_shared<TableInfo>(*t);
                // Must run while t still points to the shared object, whose address is the old
                // key.
                rekey(t.get(), copy.get());
                t = std::move(copy);
            }
        for (auto& [n, r] : mine->routines) {
            auto copy = std::make_shared<RoutineInfo>(*r);
            rekey(r.get(), copy.get());
            r = std::move(copy);
        }
        // Kept instead of released, because raw pointers to the old objects may still be in use,
        // such as those FindUdf returned.
        retiredCatalogs.push_back(std::move(cat.objects));
        cat.objects = std::move(mine);
        cat.shared = false;
        ++version; // statements prepared with the shared objects are prepared again
    }
}

void Engine::CheckCatalogFresh() {
    // inside our own transaction we hold the write lock: nobody else can change the catalog
    if (tranCount > 0) return;
    // another connection may have changed the catalog: compare the version counters
    sqlite3_stmt* st = Own(kDataVersion);
    int64_t dv = -1;
    if (sqlite3_step(st) == SQLITE_ROW) dv = sqlite3_column_int64(st, 0);
    sqlite3_reset(st);
    // The cheap way out: with this counter unchanged, no catalog is queried.
    if (dv == dataVersion) return;
    dataVersion = dv;
    for (auto& [k, cat] : catalogs) {
        sqlite3_stmt* vs =
            Prepare("SELECT value FROM " + QuoteIdent(cat.sqliteName) + ".tsql_meta WHERE key='version'");
        int64_t v = -1;
        if (sqlite3_step(vs) == SQLITE_ROW) v = sqlite3_column_int64(vs, 0);
        sqlite3_reset(vs);
        // The first counter may also move for changes that leave the catalog alone. With
        // loadedVersion 7, a file still at 7 keeps its objects and one at 8 is read again.
        if (v != cat.loadedVersion) LoadCatalog(cat);
    }
}

// Announces a catalog change made by this connection: the counter in memory makes its own cached
// results stale, the one in the file tells other connections to reload. The temp schema has only a
// counter in memory, as its objects are not seen by other connections.
void Engine::BumpCatalogVersion(const std::string& sqliteDb) {
    if (sqliteDb == "temp") {
        ++tempVersion;
        return;
    }
    ++version;
    Exec("UPDATE " + QuoteIdent(sqliteDb) + ".tsql_meta SET value = value + 1 WHERE key='version'");
    for (auto& [k, cat] : catalogs) {
        if (cat.sqliteName != sqliteDb) continue;
        sqlite3_stmt* vs =
            Prepare("SELECT value FROM " + QuoteIdent(cat.sqliteName) + ".tsql_meta WHERE key='version'");
        // Takes over the new number, say 5 after 4, so that CheckCatalogFresh does not reload
        // objects this connection has just changed itself.
        if (sqlite3_step(vs) == SQLITE_ROW) cat.loadedVersion = sqlite3_column_int64(vs, 0);
        sqlite3_reset(vs);
    }
    // our own change must not look like another connection's
    sqlite3_stmt* st = Own(kDataVersion);
    if (sqlite3_step(st) == SQLITE_ROW) dataVersion = sqlite3_column_int64(st, 0);
    sqlite3_reset(st);
}

// ---- what a connection parses for itself ----

std::shared_ptr<Batch> Engine::ViewBatch(const TableInfo& view) {
    // The tree is kept per connection, under the address of the view object, because the object
    // itself may be shared. If Parse throws, the batch stays empty and the next call parses again.
    ParsedBody& body = parsedBodies[&view];
    if (!body.batch) {
        body.batch = std::make_shared<Batch>(Parse(view.definition));
        // Lets LoadCatalog find the entry when this database is read again.
        body.db = view.db;
    }
    return body.batch;
}

// The returned statement is owned by the batch in parsedBodies and is valid only as long as that
// batch; a caller that needs it longer holds the batch through RoutineBatch.
const Stmt* Engine::RoutineCreate(const RoutineInfo& r) {
    ParsedBody& body = parsedBodies[&r];
    if (!body.batch) {
        body.batch = std::make_shared<Batch>(Parse(r.definition));
        body.db = r.db;
        body.create = body.batch->statements.empty() ? nullptr : body.batch->statements[0].get();
        if (!body.create || body.create->kind != StmtKind::CreateRoutine)
            NotSupported("the stored definition of " + r.name);
    }
    return body.create;
}

std::shared_ptr<Batch> Engine::RoutineBatch(const RoutineInfo& r) {
    // Called for its effect: it fills the entry that the next line reads.
    RoutineCreate(r);
    return parsedBodies[&r].batch;
}

// Finds a routine by database and id, since ids are distinct only within one database. The first
// lookup scans the routines by name map; later ones use udfById, which also keeps the routine
// alive behind the returned pointer until the next clear. Misses are not remembered.
RoutineInfo* Engine::FindUdf(const std::string& sqliteDb, int64_t id) {
    // every change of the routines (made here, read from the file, the catalog copied or attached)
    // moves version or tempVersion on
    if (udfByIdVersion != version || udfByIdTempVersion != tempVersion) {
        udfById.clear();
        udfByIdVersion = version;
        udfByIdTempVersion = tempVersion;
    }
    auto key = std::make_pair(sqliteDb, id);
    auto it = udfById.find(key);
    if (it != udfById.end()) return it->second.get();
    std::shared_ptr<RoutineInfo> found;
    for (auto& [k, cat] : catalogs) {
        if (cat.sqliteName != sqliteDb) continue;
        for (auto& [n, r] : cat.objects->routines)
            if (r->id == id) found = r;
    }
    if (!found) return nullptr;
    // Taken before the move below, which leaves found empty.
    RoutineInfo* r = found.get();
    udfById.emplace(std::move(key), std::move(found));
    return r;
}

// To be called while the object's address is still its own, before it is freed or when its
// definition changes; an object that was not parsed is simply ignored.
void Engine::ForgetParsed(const void* object) {
    auto it = parsedBodies.find(object);
    if (it == parsedBodies.end()) return;
    if (it->second.batch) ForgetBatch(it->second.batch.get());
    parsedBodies.erase(it);
}

// Keyed by the text alone, so columns with the same default share one tree, and a catalog reload
// does not affect it.
const Expr& Engine::DefaultExpr(const std::string& text) {
    std::shared_ptr<Expr>& e = defaultExprs[text];
    if (!e) {
        // The parser takes statements, so the default is wrapped in one: "(0)" becomes "SELECT
        // (0)", and the expression of its first item is moved out, surviving the temporary batch.
        Batch b = Parse("SELECT " + text);
        e = std::shared_ptr<Expr>(std::move(b.statements.at(0)->query->spec->items.at(0).expr));
    }
    return *e;
}

} // namespace tsql
