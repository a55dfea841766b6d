#include "tsql/Connection.h"

#include "tsql/Engine.h"
#include "tsql/Parser.h"

#include <sqlite3.h>

#include <functional>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace tsql {

ResultSink::~ResultSink() = default;
void ResultSink::OnResultSet(const std::vector<ColumnMeta>&) {}
void ResultSink::OnRow(const std::vector<Value>&) {}
void ResultSink::OnRowToKeep(std::vector<Value>& row) {
    OnRow(row);
}
void ResultSink::OnKeptRow(const std::vector<Value>& row) {
    std::vector<Value> copy(row);
    OnRowToKeep(copy);
}
void ResultSink::OnResultEnd(int64_t) {}
void ResultSink::OnMessage(const std::string&) {}
void ResultSink::OnError(const SqlError&) {}
void ResultSink::OnRowsAffected(int64_t) {}

void BufferedSink::OnResultSet(const std::vector<ColumnMeta>& columns) {
    results.emplace_back();
    results.back().columns = columns;
}
void BufferedSink::OnRow(const std::vector<Value>& row) {
    results.back().rows.push_back(row);
}
void BufferedSink::OnMessage(const std::string& text) {
    messages.push_back(text);
}
void BufferedSink::OnError(const SqlError& error) {
    errors.push_back(error);
}
void BufferedSink::OnRowsAffected(int64_t count) {
    rowsAffected.push_back(count);
}

struct Connection::Impl {
    Engine engine;
    // The primary keys asked for, by the table's text as given, while the catalog stays as it was
    // when they were looked up (a provider asks for the same few tables after every query).
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::vector<std::string>, TextHash, std::equal_to<>> keys;
    int64_t keysVersion = -1, keysTempVersion = -1;
};

namespace {

ObjectName ParseName(std::string_view text) {
    std::vector<std::string> parts;
    std::string cur;
    bool inBracket = false, inQuote = false;
    for (char c : text) {
        if (inBracket) {
            if (c == ']')
                inBracket = false;
            else
                cur += c;
        } else if (inQuote) {
            if (c == '"')
                inQuote = false;
            else
                cur += c;
        } else if (c == '[') {
            inBracket = true;
        } else if (c == '"') {
            inQuote = true;
        } else if (c == '.') {
            parts.push_back(cur);
            cur.clear();
        } else if (c != ' ') {
            cur += c;
        }
    }
    parts.push_back(cur);
    ObjectName n;
    n.name = parts.back();
    if (parts.size() >= 2) n.schema = parts[parts.size() - 2];
    if (parts.size() >= 3) n.db = parts[parts.size() - 3];
    return n;
}

Engine* EngineOf(sqlite3_context* ctx) {
    return (Engine*)sqlite3_user_data(ctx);
}

std::string Arg(sqlite3_value* v) {
    const char* p = (const char*)sqlite3_value_text(v);
    return p ? std::string(p, sqlite3_value_bytes(v)) : std::string();
}

void FnObjectId(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    Engine* e = EngineOf(ctx);
    ObjectName n = ParseName(Arg(argv[0]));
    std::string type = sqlite3_value_type(argv[1]) == SQLITE_NULL ? "" : AsciiUpper(Arg(argv[1]));
    while (!type.empty() && type.back() == ' ')
        type.pop_back();
    if (Fold(n.db) == "tempdb") n.db.clear();
    if (auto t = e->FindTable(n)) {
        std::string tt = t->type == 'V' ? "V" : "U";
        if (type.empty() || type == tt) return sqlite3_result_int64(ctx, t->id);
    }
    if (auto r = e->FindRoutine(n)) {
        if (type.empty() || type == r->type) return sqlite3_result_int64(ctx, r->id);
    }
    sqlite3_result_null(ctx);
}

void FnObjectName(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Engine* e = EngineOf(ctx);
    int64_t id = sqlite3_value_int64(argv[0]);
    for (auto& [k, cat] : e->catalogs) {
        for (auto& [n, t] : cat.objects->tables)
            if (t->id == id) return sqlite3_result_text(ctx, t->name.c_str(), -1, SQLITE_TRANSIENT);
        for (auto& [n, r] : cat.objects->routines)
            if (r->id == id) return sqlite3_result_text(ctx, r->name.c_str(), -1, SQLITE_TRANSIENT);
    }
    for (auto& [n, t] : e->tempCatalog.objects->tables)
        if (t->id == id) return sqlite3_result_text(ctx, t->name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_result_null(ctx);
}

// IDENT_CURRENT('[schema.]table'): the last identity value of the table, its seed before the first row
void FnIdentCurrent(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    Engine* e = EngineOf(ctx);
    ObjectName n = ParseName(Arg(argv[0]));
    if (Fold(n.db) == "tempdb") n.db.clear();
    auto t = e->FindTable(n);
    int col = t ? t->IdentityColumn() : -1;
    if (col < 0) return sqlite3_result_null(ctx);
    sqlite3_stmt* st =
        e->Prepare("SELECT seq FROM " + QuoteIdent(t->db) + ".sqlite_sequence WHERE name = ?1");
    std::string name = Unquote(t->sqliteName);
    sqlite3_bind_text(st, 1, name.c_str(), (int)name.size(), SQLITE_TRANSIENT);
    bool found = sqlite3_step(st) == SQLITE_ROW;
    int64_t seq = found ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_reset(st);
    sqlite3_result_int64(ctx, found && seq >= t->columns[col].seed ? seq : t->columns[col].seed);
}

void FnColLength(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Engine* e = EngineOf(ctx);
    ObjectName n = ParseName(Arg(argv[0]));
    if (Fold(n.db) == "tempdb") n.db.clear();
    auto t = e->FindTable(n);
    if (!t) return sqlite3_result_null(ctx);
    int i = t->FindColumn(Arg(argv[1]));
    if (i < 0) return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, t->columns[i].type.MaxLength());
}

} // namespace

Connection::Connection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Connection::~Connection() {
    if (impl_) impl_->engine.Close();
}

std::unique_ptr<Connection> Connection::Open(const std::string& path, const ConnectionOptions& options) {
    auto impl = std::make_unique<Impl>();
    impl->engine.OpenFile(path, options);
    sqlite3* db = impl->engine.db;
    Engine* e = &impl->engine;
    sqlite3_create_function_v2(db, "tsql_object_id", 2, SQLITE_UTF8, e, FnObjectId, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "tsql_object_name", 1, SQLITE_UTF8, e, FnObjectName, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "tsql_ident_current", 1, SQLITE_UTF8, e, FnIdentCurrent, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "tsql_col_length", 2, SQLITE_UTF8, e, FnColLength, nullptr, nullptr,
                               nullptr);
    return std::unique_ptr<Connection>(new Connection(std::move(impl)));
}

void Connection::Attach(const std::string& name, const std::string& path) {
    impl_->engine.AttachDb(name, path);
}

namespace {
std::mutex backupFolderMutex;
std::string backupFolderOfProcess;
} // namespace

void SetBackupFolder(const std::string& folder) {
    std::lock_guard lock(backupFolderMutex);
    backupFolderOfProcess = folder;
}

std::string BackupFolder() {
    std::lock_guard lock(backupFolderMutex);
    return backupFolderOfProcess;
}

bool Connection::CommitsAreDurable() const {
    if (impl_->engine.syncsCommits) return true;
    sqlite3_stmt* st = nullptr;
    bool durable = false;
    if (sqlite3_prepare_v2(impl_->engine.db, "PRAGMA synchronous", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        durable = sqlite3_column_int(st, 0) >= 2; // FULL or EXTRA
    sqlite3_finalize(st);
    return durable;
}

void Connection::SetCommandTimeout(int seconds) {
    impl_->engine.commandTimeoutSeconds = seconds > 0 ? seconds : 0;
}

BatchOutcome Connection::Execute(std::string_view batch, ResultSink& sink) {
    return impl_->engine.RunBatch(batch, nullptr, sink);
}

BatchOutcome Connection::Execute(std::string_view batch, std::vector<Parameter>& params, ResultSink& sink) {
    return impl_->engine.RunBatch(batch, &params, sink);
}

std::vector<ResultTable> Connection::Query(std::string_view batch) {
    std::vector<Parameter> none;
    return Query(batch, none);
}

std::vector<ResultTable> Connection::Query(std::string_view batch, std::vector<Parameter>& params) {
    BufferedSink sink;
    impl_->engine.RunBatch(batch, &params, sink);
    if (!sink.errors.empty()) throw sink.errors.front();
    return std::move(sink.results);
}

bool Connection::ObjectExists(std::string_view name) {
    Engine& e = impl_->engine;
    e.CheckCatalogFresh();
    ObjectName n = ParseName(name);
    return e.FindTable(n) || e.FindRoutine(n) ||
           e.FindType(n.schema.empty() ? n.name : n.schema + "." + n.name);
}

std::vector<ColumnMeta> Connection::TableColumns(std::string_view table) {
    Engine& e = impl_->engine;
    e.CheckCatalogFresh();
    auto t = e.FindTable(ParseName(table));
    std::vector<ColumnMeta> out;
    if (!t) return out;
    for (const auto& c : t->columns) {
        ColumnMeta m;
        m.name = c.name;
        m.type = c.type;
        m.nullable = c.nullable;
        m.identity = c.identity;
        m.baseTable = t->DisplayName();
        m.baseColumn = c.name;
        out.push_back(m);
    }
    return out;
}

std::vector<std::string> Connection::PrimaryKey(std::string_view table) {
    Engine& e = impl_->engine;
    // the key as the last batch saw the catalog (a provider asks right after its query); the catalog
    // is read fresh only when the connection has not checked it since it opened
    if (e.dataVersion < 0) e.CheckCatalogFresh();
    Impl& m = *impl_;
    if (m.keysVersion != e.version || m.keysTempVersion != e.tempVersion || m.keys.size() >= 256) {
        m.keys.clear();
        m.keysVersion = e.version;
        m.keysTempVersion = e.tempVersion;
    }
    if (auto known = m.keys.find(table); known != m.keys.end()) return known->second;
    auto t = e.FindTable(ParseName(table));
    std::vector<std::string> key = t ? t->PrimaryKey() : std::vector<std::string>{};
    m.keys.emplace(std::string(table), key);
    return key;
}

std::vector<RoutineParameter> Connection::RoutineParameters(std::string_view routine) {
    Engine& e = impl_->engine;
    e.CheckCatalogFresh();
    auto r = e.FindRoutine(ParseName(routine));
    std::vector<RoutineParameter> out;
    if (!r) return out;
    const Stmt* cs = e.RoutineCreate(*r);
    if (r->type == "FN") {
        RoutineParameter p;
        p.type = cs->returnType;
        p.output = true;
        out.push_back(p);
    }
    for (size_t i = 0; i < cs->params.size(); ++i) {
        RoutineParameter p;
        p.name = cs->params[i].name;
        p.ordinal = (int)i + 1;
        p.type = cs->params[i].type;
        p.output = cs->params[i].output;
        p.hasDefault = (bool)cs->params[i].defaultExpr;
        p.typeName = cs->params[i].typeName;
        out.push_back(p);
    }
    return out;
}

int Connection::TranCount() const {
    return impl_->engine.tranCount;
}
int64_t Connection::KeptAnswers() const {
    return impl_->engine.keptAnswers;
}
CacheFootprint Connection::Caches() const {
    const Engine& e = impl_->engine;
    CacheFootprint f;
    f.batches = e.batchCache.Size() + e.shapeCache.Size();
    f.parseBytes = e.batchCache.Bytes() + e.shapeCache.Bytes();
    f.translationBytes = e.keptSqlBytes;
    f.statementBytes = e.keptStmtBytes;
    f.resultBytes = e.results.Bytes();
    return f;
}
const std::string& Connection::Path() const {
    return impl_->engine.path;
}
const std::string& Connection::DatabaseName() const {
    return impl_->engine.dbName;
}

} // namespace tsql
