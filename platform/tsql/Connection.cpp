#include "tsql/Connection.h"

#include "tsql/Engine.h"
#include "tsql/Parser.h"

#include <sqlite3.h>

#include <atomic>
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
bool ResultSink::OnKeptBatch(const KeptAside&) {
    return false;
}
void ResultSink::OnKeptAside(KeptAside&) {}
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

// A connection's session and, while it needs one, its engine. While a ReuseClosedHandles lives, an idle
// connection whose engine holds nothing of its session but the settings (Engine::Lendable) lends the
// engine to the pool between its calls, keeping its session's settings itself, and takes an engine again
// for its next call (its own when it is still idle): the connections of the process share as many
// engines as run batches at once, each with its schema read and its caches.
struct Connection::Impl {
    std::string path, dbName;
    ConnectionOptions options;
    std::uint64_t id = 0; // unique in the process, the owner of the engine it lends
    std::unique_ptr<Engine> engine;
    Engine::SessionState session; // while the engine is lent
    std::uint64_t lastEngine = 0; // the serial of the engine the last batch ran on
    int64_t keptAnswers = 0;
    // The primary keys asked for, by the table's text as given, while the catalog stays as it was
    // when they were looked up (a provider asks for the same few tables after every query).
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::vector<std::string>, TextHash, std::equal_to<>> keys;
    int64_t keysVersion = -1, keysTempVersion = -1;
    std::uint64_t keysEngine = 0;
    // The catalog's versions of the engine when the connection lent it after its last call (serial 0:
    // not lent since): the keys looked up under them are still the ones its last batch saw.
    std::uint64_t lentSerial = 0;
    int64_t lentVersion = -1, lentTempVersion = -1;

    // The engine for the next call: the connection's own, else one the pool holds (given the session),
    // else one opened now.
    std::string poolKey; // IdleEngineKey of the path and options, once made
    Engine& Use() {
        if (engine) return *engine;
        lentSerial = 0;
        bool own = false;
        if (poolKey.empty()) poolKey = IdleEngineKey(path, options);
        engine = TakeIdleEngine(path, options, id, own, &poolKey);
        if (!engine) Open();
        if (!own) engine->SetSession(session);
        return *engine;
    }
    // After a call: the engine goes to the pool when nothing of the session is left in it.
    void Release() {
        if (!engine || !IdleEnginesMayBeKept() || !engine->Lendable()) return;
        Engine::SessionState kept = engine->Session();
        const std::uint64_t serial = engine->serial;
        const int64_t version = engine->version, tempVersion = engine->tempVersion;
        if (KeepIdleEngine(engine, id)) {
            session = kept;
            lentSerial = serial;
            lentVersion = version;
            lentTempVersion = tempVersion;
        }
    }
    // A new engine on the file.
    void Open();
    // The engine goes: to the pool when it may serve another connection, else closed.
    void Close() {
        lentSerial = 0;
        if (!engine) engine = TakeOwnIdleEngine(id);
        if (!engine) return;
        engine->SetSession(Engine::SessionState{});
        if (!KeepIdleEngine(engine, 0)) {
            engine->Close();
            engine.reset();
        }
    }
};

namespace {
std::atomic<std::uint64_t> connectionIds{0};
} // namespace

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
    if (impl_) impl_->Close();
}

void Connection::Impl::Open() {
    engine = std::make_unique<Engine>();
    try {
        engine->OpenFile(path, options);
    } catch (...) {
        engine->Close();
        engine.reset();
        throw;
    }
    sqlite3* db = engine->db;
    Engine* e = engine.get();
    sqlite3_create_function_v2(db, "tsql_object_id", 2, SQLITE_UTF8, e, FnObjectId, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "tsql_object_name", 1, SQLITE_UTF8, e, FnObjectName, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "tsql_ident_current", 1, SQLITE_UTF8, e, FnIdentCurrent, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "tsql_col_length", 2, SQLITE_UTF8, e, FnColLength, nullptr, nullptr,
                               nullptr);
}

std::unique_ptr<Connection> Connection::Open(const std::string& path, const ConnectionOptions& options) {
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->options = options;
    impl->id = ++connectionIds;
    // an engine a closed or idle connection left, with the file's schema read and its caches, in the
    // state of a session that has just begun; else a new one
    bool own = false;
    impl->engine = TakeIdleEngine(path, options, 0, own);
    if (impl->engine)
        impl->engine->SetSession(Engine::SessionState{});
    else
        impl->Open();
    impl->dbName = impl->engine->dbName;
    impl->Release();
    return std::unique_ptr<Connection>(new Connection(std::move(impl)));
}

void Connection::Attach(const std::string& name, const std::string& path) {
    // the attached database lives in the engine: it stays with this connection from now on
    impl_->Use().AttachDb(name, path);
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
    Engine& e = impl_->Use();
    bool durable = e.syncsCommits;
    if (!durable) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(e.db, "PRAGMA synchronous", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            durable = sqlite3_column_int(st, 0) >= 2; // FULL or EXTRA
        sqlite3_finalize(st);
    }
    impl_->Release();
    return durable;
}

void Connection::SetCommandTimeout(int seconds) {
    const int timeout = seconds > 0 ? seconds : 0;
    if (impl_->engine)
        impl_->engine->commandTimeoutSeconds = timeout;
    else
        impl_->session.commandTimeoutSeconds = timeout;
}

namespace {

// Lends the connection's engine once the call that used it has ended, whichever way it ends.
struct Using {
    Connection::Impl& c;
    Engine& e;
    explicit Using(Connection::Impl& impl) : c(impl), e(impl.Use()) {}
    ~Using() { c.Release(); }
    Using(const Using&) = delete;
    Using& operator=(const Using&) = delete;
};

} // namespace

BatchOutcome Connection::Execute(std::string_view batch, ResultSink& sink) {
    Using use(*impl_);
    const int64_t kept = use.e.keptAnswers;
    BatchOutcome out = use.e.RunBatch(batch, nullptr, sink);
    impl_->keptAnswers += use.e.keptAnswers - kept;
    impl_->lastEngine = use.e.serial;
    return out;
}

BatchOutcome Connection::Execute(std::string_view batch, std::vector<Parameter>& params, ResultSink& sink) {
    Using use(*impl_);
    const int64_t kept = use.e.keptAnswers;
    BatchOutcome out = use.e.RunBatch(batch, &params, sink);
    impl_->keptAnswers += use.e.keptAnswers - kept;
    impl_->lastEngine = use.e.serial;
    return out;
}

std::vector<ResultTable> Connection::Query(std::string_view batch) {
    std::vector<Parameter> none;
    return Query(batch, none);
}

std::vector<ResultTable> Connection::Query(std::string_view batch, std::vector<Parameter>& params) {
    BufferedSink sink;
    Execute(batch, params, sink);
    if (!sink.errors.empty()) throw sink.errors.front();
    return std::move(sink.results);
}

bool Connection::ObjectExists(std::string_view name) {
    Using use(*impl_);
    Engine& e = use.e;
    e.CheckCatalogFresh();
    ObjectName n = ParseName(name);
    return e.FindTable(n) || e.FindRoutine(n) ||
           e.FindType(n.schema.empty() ? n.name : n.schema + "." + n.name);
}

std::vector<ColumnMeta> Connection::TableColumns(std::string_view table) {
    Using use(*impl_);
    Engine& e = use.e;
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

const std::vector<std::string>& Connection::PrimaryKey(std::string_view table) {
    {
        // the engine lent since the last call, the keys still of the catalog it had then: answered
        // without taking an engine
        const Impl& m = *impl_;
        if (!m.engine && m.lentSerial != 0 && m.lentSerial == m.keysEngine && m.lentSerial == m.lastEngine &&
            m.lentVersion == m.keysVersion && m.lentTempVersion == m.keysTempVersion)
            if (auto known = m.keys.find(table); known != m.keys.end()) return known->second;
    }
    Using use(*impl_);
    Engine& e = use.e;
    // the key as the last batch saw the catalog (a provider asks right after its query); the catalog
    // is read fresh when the connection has not checked it since it opened, or its last batch ran on
    // another engine
    if (e.dataVersion < 0 || e.serial != impl_->lastEngine) e.CheckCatalogFresh();
    Impl& m = *impl_;
    if (m.keysVersion != e.version || m.keysTempVersion != e.tempVersion || m.keysEngine != e.serial ||
        m.keys.size() >= 256) {
        m.keys.clear();
        m.keysVersion = e.version;
        m.keysTempVersion = e.tempVersion;
        m.keysEngine = e.serial;
    }
    if (auto known = m.keys.find(table); known != m.keys.end()) return known->second;
    auto t = e.FindTable(ParseName(table));
    return m.keys.emplace(std::string(table), t ? t->PrimaryKey() : std::vector<std::string>{}).first->second;
}

std::vector<RoutineParameter> Connection::RoutineParameters(std::string_view routine) {
    Using use(*impl_);
    Engine& e = use.e;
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
    // a lent engine holds no transaction
    return impl_->engine ? impl_->engine->tranCount : 0;
}
int64_t Connection::KeptAnswers() const {
    return impl_->keptAnswers;
}
CacheFootprint Connection::Caches() const {
    Using use(*impl_);
    const Engine& e = use.e;
    CacheFootprint f;
    f.batches = e.batchCache.Size() + e.shapeCache.Size();
    f.parseBytes = e.batchCache.Bytes() + e.shapeCache.Bytes();
    f.translationBytes = e.keptSqlBytes;
    f.statementBytes = e.keptStmtBytes;
    f.resultBytes = e.results.Bytes();
    return f;
}
const std::string& Connection::Path() const {
    return impl_->path;
}
const std::string& Connection::DatabaseName() const {
    return impl_->dbName;
}

} // namespace tsql
