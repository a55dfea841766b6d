// The results of batches of queries, kept to answer the same batch again while nothing changed.
//
// A batch is kept when it holds SELECT statements alone (no INTO, no assignment, no SET), runs outside a
// transaction without output parameters, and each of its statements reads tables of the main database
// only and calls only functions whose value depends on their arguments (SQLite's authorizer tells, as
// each statement is prepared). Its key is the whole text, the parameters with their types and values,
// and the session's DATEFORMAT, DATEFIRST, LANGUAGE, ANSI_NULLS and CONCAT_NULL_YIELDS_NULL; it is kept only
// when it gave no error, message or count.
//
// "Nothing changed" is the database file's WAL index header: SQLite writes a new one with every commit
// of any connection of any process (a change counter, the frames, their checksums), in the file's shared
// memory. The header is read, without a lock, the way SQLite reads it (two copies that must agree, and
// their checksum) before the batch's read transaction takes its snapshot. When the header has moved
// since, the kept batches outlive the commits in between only when each of them is known: the engines
// of the process note each commit they make to a file (CommitLinks) as the header it was made on (read
// in SQLite's commit hook, under the write lock), the header it wrote (read in the WAL hook of the same
// step, taken only when its change counter is the next one and its frame count the commit's own) and
// the tables its statements wrote, as the authorizer reported them while each statement was prepared
// (its triggers and its foreign keys' actions are prepared with it). A kept batch knows the tables its
// statements read; the commits from its header to the file's now known, those that read a table one of
// them wrote go and the others stay. A commit of another process, of a plain SQLite handle, one whose
// statements did what no table names (DDL, a PRAGMA, a statement prepared outside the engine's roads or
// prepared again by SQLite after a change of the schema) or one with another database attached is not
// noted, and a header no note leads to drops every kept batch, as does a WAL restart by a checkpoint.

#include "tsql/Engine.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>

namespace tsql {

namespace {
std::atomic<bool> keptResultsOfProcess{true};
} // namespace

void SetKeptResults(bool on) {
    keptResultsOfProcess.store(on, std::memory_order_relaxed);
}

bool KeptResults() {
    return keptResultsOfProcess.load(std::memory_order_relaxed);
}

// ---- the commits of the process to a file ----

namespace {

struct StampHash {
    size_t operator()(const WalStamp& s) const noexcept {
        std::uint64_t h = 0xcbf29ce484222325ULL;
        for (uint32_t w : s)
            h = (h ^ w) * 0x100000001b3ULL;
        return static_cast<size_t>(h);
    }
};

void FoldInto(std::string_view name, std::string& out) {
    out.assign(name.data(), name.size());
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

void AddOnce(std::vector<std::string>& to, std::string_view table) {
    for (const auto& t : to)
        if (t == table) return;
    to.emplace_back(table);
}

bool Meet(const std::vector<std::string>& sorted, const std::vector<std::string>& other) {
    for (const auto& t : other)
        if (std::binary_search(sorted.begin(), sorted.end(), t)) return true;
    return false;
}

} // namespace

struct CommitLinks {
    static constexpr size_t kMost = 4096; // the oldest notes go beyond it
    struct Link {
        WalStamp to{};
        std::vector<std::string> tables;
    };
    std::mutex mutex;
    std::unordered_map<WalStamp, Link, StampHash> links; // by the header the commit was made on
    std::deque<WalStamp> order;                          // as noted, for the oldest to go

    void Add(const WalStamp& from, const WalStamp& to, std::vector<std::string> tables) {
        std::lock_guard lock(mutex);
        auto [it, made] = links.try_emplace(from);
        if (!made) {
            // two commits made on one header cannot both be: trust neither
            if (it->second.to != to) links.erase(it);
            return;
        }
        it->second.to = to;
        it->second.tables = std::move(tables);
        order.push_back(from);
        while (order.size() > kMost) {
            links.erase(order.front());
            order.pop_front();
        }
    }

    // The tables written from header `from` to header `to`; false when a commit between is not known.
    bool Walk(WalStamp from, const WalStamp& to, std::vector<std::string>& written) {
        std::lock_guard lock(mutex);
        for (size_t steps = 0; from != to; ++steps) {
            auto it = links.find(from);
            if (it == links.end() || steps > links.size()) return false;
            for (const auto& t : it->second.tables)
                AddOnce(written, t);
            from = it->second.to;
        }
        return true;
    }
};

namespace {

// The notes of each file, alive while an engine has the file open: with the last one the file's shared
// memory may go, and a header made anew after that could read as one noted before.
std::shared_ptr<CommitLinks> LinksOfFile(std::uint64_t device, std::uint64_t inode) {
    static std::mutex mutex;
    static std::map<std::pair<std::uint64_t, std::uint64_t>, std::weak_ptr<CommitLinks>> files;
    std::lock_guard lock(mutex);
    for (auto it = files.begin(); it != files.end();)
        it = it->second.expired() && it->first != std::pair{device, inode} ? files.erase(it) : std::next(it);
    auto& slot = files[{device, inode}];
    std::shared_ptr<CommitLinks> links = slot.lock();
    if (!links) {
        links = std::make_shared<CommitLinks>();
        slot = links;
    }
    return links;
}

} // namespace

void StatementTables::Read(std::string_view table, const char* db) {
    if (!db || std::strcmp(db, "main") != 0) {
        readsKnown = false;
        return;
    }
    std::string folded;
    FoldInto(table, folded);
    // SQLite's own tables (sqlite_sequence, the schema) change without an authorizer's report
    if (folded.empty() || folded.rfind("sqlite_", 0) == 0) readsKnown = false;
    AddOnce(reads, folded);
}

void StatementTables::Wrote(std::string_view table, const char* db) {
    if (db && std::strcmp(db, "temp") == 0) return; // the connection's own, not in the file
    if (!db || std::strcmp(db, "main") != 0 || table.empty()) {
        writesKnown = false;
        return;
    }
    std::string folded;
    FoldInto(table, folded);
    AddOnce(writes, folded);
}

// ---- ResultCache ----

void ResultCache::SetBudget(size_t bytes) {
    budget_ = bytes;
    Clear();
}

void ResultCache::Erase(std::list<Item>::iterator it) {
    bytes_ -= it->second.bytes + it->second.aside.bytes;
    index_.erase(it->first);
    items_.erase(it);
}

void ResultCache::MoveTo(const WalStamp& stamp) {
    if (stamp == stamp_) return;
    if (!items_.empty()) {
        std::vector<std::string> written;
        if (!links_ || !links_->Walk(stamp_, stamp, written)) {
            Clear();
        } else {
            // which sets of tables read one that was written (the set of every table always does)
            std::sort(written.begin(), written.end());
            std::vector<bool> hit(readSets_.size(), true);
            for (size_t i = 1; i < readSets_.size(); ++i)
                hit[i] = Meet(written, readSets_[i]);
            for (auto it = items_.begin(); it != items_.end();) {
                auto next = std::next(it);
                if (it->second.readSet >= hit.size() || hit[it->second.readSet]) Erase(it);
                it = next;
            }
            if (items_.empty()) Clear();
        }
    }
    stamp_ = stamp;
}

const KeptBatch* ResultCache::Find(const std::string& key, const WalStamp& stamp) {
    if (items_.empty()) return nullptr;
    MoveTo(stamp);
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    items_.splice(items_.begin(), items_, it->second);
    return &it->second->second;
}

std::uint32_t ResultCache::ReadSet(const std::vector<std::string>& reads) {
    if (readSets_.empty()) readSets_.emplace_back(); // 0: every table
    if (auto it = readSetIndex_.find(reads); it != readSetIndex_.end()) return it->second;
    if (readSets_.size() >= 4096) return 0; // so many kinds: these go with any commit
    size_t setBytes = 64 + reads.size() * sizeof(std::string);
    for (const auto& t : reads)
        setBytes += t.size();
    bytes_ += 2 * setBytes; // the set and its key, until everything kept goes
    const auto index = static_cast<std::uint32_t>(readSets_.size());
    readSets_.push_back(reads);
    readSetIndex_.emplace(reads, index);
    return index;
}

const KeptBatch* ResultCache::Put(std::string key, const WalStamp& stamp, KeptBatch batch, size_t bytes,
                                  const std::vector<std::string>& reads, bool readsAll) {
    MoveTo(stamp);
    bytes += key.size() + sizeof(Item) + 64;
    if (bytes > budget_ / 4 || bytes > UINT32_MAX) return nullptr;
    batch.bytes = static_cast<std::uint32_t>(bytes);
    batch.readSet = readsAll ? 0 : ReadSet(reads);
    if (auto it = index_.find(key); it != index_.end()) Erase(it->second);
    while (!items_.empty() && bytes_ + batch.bytes > budget_)
        Erase(std::prev(items_.end()));
    bytes_ += batch.bytes;
    items_.emplace_front(std::move(key), std::move(batch));
    index_.emplace(items_.front().first, items_.begin());
    return &items_.front().second;
}

void ResultCache::Aside(const KeptBatch& batch, KeptAside aside) {
    // no more than the rows themselves take: a form of them larger than that is not worth its room
    if (!aside.value || aside.bytes > batch.bytes || batch.aside.value) return;
    bytes_ += aside.bytes;
    batch.aside = std::move(aside);
}

void ResultCache::Clear() {
    index_.clear();
    items_.clear();
    columns_.clear();
    readSets_.clear();
    readSetIndex_.clear();
    bytes_ = 0;
}

bool ResultCache::RanBefore(std::uint64_t keyHash) {
    // 512 lines of the processor's cache, 16 marks of 32 bits each: a probe reads one line (a table of
    // 64-bit hashes probed at random missed the cache at nearly every batch). A mark taken for another
    // batch's (one chance in some 2^27) only has a batch's rows copied the first time it runs.
    std::uint64_t h = keyHash;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 29;
    if (ran_.empty()) ran_.resize(kRanLines);
    RanLine& line = ran_[h >> (64 - 9)];
    const std::uint32_t mark = static_cast<std::uint32_t>(h) | 1;
    for (std::uint32_t m : line.marks)
        if (m == mark) return true;
    for (std::uint32_t& m : line.marks)
        if (m == 0) {
            m = mark;
            return false;
        }
    // a full line: a mark of it goes, chosen by the new one's other bits
    line.marks[(h >> 32) & 15] = mark;
    return false;
}

std::shared_ptr<const std::vector<ColumnMeta>> ResultCache::Columns(const std::vector<ColumnMeta>& columns) {
    for (const auto& known : columns_)
        if (*known == columns) return known;
    if (columns_.size() >= 8) columns_.erase(columns_.begin());
    columns_.push_back(std::make_shared<const std::vector<ColumnMeta>>(columns));
    return columns_.back();
}

// ---- the engine's side ----

bool Engine::ReadWalStamp(WalStamp& out) const {
    if (!walStamps || !db) return false;
    if (walFileOf != db) {
        sqlite3_file* asked = nullptr;
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &asked) != SQLITE_OK) asked = nullptr;
        walFile = asked;
        walFileOf = db;
    }
    sqlite3_file* file = walFile;
    if (!file || !file->pMethods || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap) return false;
    // the first page of the shared memory, mapped since the connection's first read
    void volatile* region = nullptr;
    if (file->pMethods->xShmMap(file, 0, 32768, 0, &region) != SQLITE_OK || !region) return false;
    const volatile uint32_t* words = static_cast<const volatile uint32_t*>(region);
    // a writer writes the second copy, then the first: read the first, then the second
    WalStamp first, second;
    for (size_t i = 0; i < first.size(); ++i)
        first[i] = words[i];
    std::atomic_thread_fence(std::memory_order_seq_cst);
    for (size_t i = 0; i < second.size(); ++i)
        second[i] = words[first.size() + i];
    if (first != second) return false; // a commit is writing it
    // the checksum of the fields before it, in the machine's own order, as SQLite writes it
    uint32_t s1 = 0, s2 = 0;
    for (size_t i = 0; i < 10; i += 2) {
        s1 += first[i] + s2;
        s2 += first[i + 1] + s1;
    }
    if (s1 != first[10] || s2 != first[11]) return false;
    unsigned char isInit = 0;
    std::memcpy(&isInit, reinterpret_cast<const unsigned char*>(first.data()) + 12, 1);
    if (!isInit) return false;
    out = first;
    return true;
}

std::string Engine::ResultKey(std::string_view text, const std::vector<Parameter>* params) const {
    // sized first and written in place: the key is made for every batch of queries that may be kept
    const char mode = static_cast<char>((ansiNulls ? 1 : 0) | (concatNullYieldsNull ? 2 : 0));
    const char order = static_cast<char>(dateOrder);
    size_t size = text.size() + 2 + sizeof dateFirst + sizeof language + 1;
    if (params)
        for (const auto& p : *params)
            size += 1 + 4 + p.name.size() + 8 + 2 + 8 + 8 + 8 + p.value.Str().size();
    std::string key(size, '\0');
    char* at = key.data();
    auto bytes = [&at](const void* p, size_t n) {
        std::memcpy(at, p, n);
        at += n;
    };
    bytes(text.data(), text.size());
    *at++ = '\x1e';
    *at++ = order;
    bytes(&dateFirst, sizeof dateFirst);
    bytes(&language, sizeof language);
    *at++ = mode;
    if (params) {
        for (const auto& p : *params) {
            *at++ = '\x1f';
            const uint32_t nameSize = static_cast<uint32_t>(p.name.size());
            bytes(&nameSize, sizeof nameSize);
            bytes(p.name.data(), p.name.size());
            const int64_t type = TypeCode(p.type);
            bytes(&type, sizeof type);
            const Value& v = p.value;
            *at++ = static_cast<char>(v.Kind());
            *at++ = static_cast<char>(v.Scale());
            const int64_t i = v.AsInt();
            const double d = v.AsFloat();
            bytes(&i, sizeof i);
            bytes(&d, sizeof d);
            const uint64_t n = v.Str().size();
            bytes(&n, sizeof n);
            bytes(v.Str().data(), n);
        }
    }
    return key;
}

std::uint64_t Engine::ResultKeyHash(std::string_view text, const std::vector<Parameter>* params,
                                    const std::string& paramsKey) const {
    auto mix = [](std::uint64_t h, std::uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h * 0xff51afd7ed558ccdULL;
    };
    if (hashedText.size() != text.size() || std::memcmp(hashedText.data(), text.data(), text.size()) != 0) {
        hashedText.assign(text.data(), text.size());
        hashedTextHash = std::hash<std::string_view>{}(text);
    }
    std::uint64_t h = hashedTextHash;
    h = mix(h, static_cast<std::uint64_t>(dateOrder) | static_cast<std::uint64_t>(ansiNulls ? 1 : 0) << 8 |
                   static_cast<std::uint64_t>(concatNullYieldsNull ? 1 : 0) << 9);
    h = mix(h, static_cast<std::uint64_t>(dateFirst));
    h = mix(h, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(language)));
    if (params) {
        // the parameters' names and types are in their key, hashed once while it comes again
        if (hashedParamsKey != paramsKey) {
            hashedParamsKey = paramsKey;
            hashedParamsKeyHash = std::hash<std::string_view>{}(paramsKey);
        }
        h = mix(h, hashedParamsKeyHash);
        for (const auto& p : *params) {
            const Value& v = p.value;
            h = mix(h, static_cast<std::uint64_t>(v.Kind()) | static_cast<std::uint64_t>(v.Scale()) << 8);
            h = mix(h, static_cast<std::uint64_t>(v.AsInt()));
            if (v.Kind() == ValueKind::Float) {
                const double d = v.AsFloat();
                std::uint64_t bits = 0;
                std::memcpy(&bits, &d, sizeof bits);
                h = mix(h, bits);
            }
            if (!v.Str().empty()) h = mix(h, std::hash<std::string_view>{}(v.Str()));
        }
    }
    return h;
}

bool Engine::ReplayResults(const std::string& key, ResultSink& sink) {
    WalStamp now;
    if (!ReadWalStamp(now)) return false;
    const KeptBatch* kept = results.Find(key, now);
    if (!kept) return false;
    int64_t last = 0;
    const bool madeBySink = sink.OnKeptBatch(kept->aside);
    for (const KeptResultSet& set : kept->sets) {
        sink.OnResultSet(*set.columns);
        if (!madeBySink)
            for (const auto& row : set.rows)
                sink.OnKeptRow(row);
        last = static_cast<int64_t>(set.rows.size());
        sink.OnResultEnd(last);
    }
    if (!madeBySink && !kept->aside.value) {
        KeptAside aside;
        sink.OnKeptAside(aside);
        results.Aside(*kept, std::move(aside));
    }
    // what running the batch leaves in the session
    rowCount = last;
    lastError = 0;
    scopeIdentity = Value();
    ++keptAnswers;
    return true;
}

// ---- what the statements read and write, what a commit wrote ----

void Engine::RegisterStatement(sqlite3_stmt* st, std::shared_ptr<const StatementTables> tables) {
    if (!st) return;
    statementTables[st] = KnownStatement{std::move(tables), sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0)};
}

void Engine::ForgetStatement(sqlite3_stmt* st) noexcept {
    if (st) statementTables.erase(st);
}

int Engine::PrepareKnown(const char* sql, int bytes, unsigned flags, sqlite3_stmt** st) {
    auto tables = std::make_shared<StatementTables>();
    StatementTables* saved = collecting;
    collecting = tables.get();
    const int rc = sqlite3_prepare_v3(db, sql, bytes, flags, st, nullptr);
    collecting = saved;
    if (rc == SQLITE_OK && *st) RegisterStatement(*st, std::move(tables));
    return rc;
}

void Engine::OnStatementStart(sqlite3_stmt* st) {
    if (pendingCommit.open) {
        // the step of the last commit ended without the main database's WAL hook: when it wrote
        // pages, SQLite still holds its frame count for the next hook
        int pages = 0, high = 0;
        sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_WRITE, &pages, &high, 0);
        if (pages != pendingCommit.pagesWritten) walCountStale = true;
        pendingCommit.open = false;
    }
    const bool readOnly = sqlite3_stmt_readonly(st) != 0;
    // a statement that reads while no batch is recorded, nothing written to forget: nothing to note
    if (readOnly && !recording && !transactionWrites.unknown && transactionWrites.tables.empty()) return;
    // no write transaction open: what the last one wrote is over (a COMMIT that failed keeps it open);
    // asked only when there is something to forget
    if ((transactionWrites.unknown || !transactionWrites.tables.empty()) && sqlite3_get_autocommit(db) &&
        sqlite3_txn_state(db, "main") != SQLITE_TXN_WRITE)
        transactionWrites.Clear();
    if (readOnly && !recording) return;
    const StatementTables* t = nullptr;
    if (auto it = statementTables.find(st);
        it != statementTables.end() && it->second.prepared == sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0))
        t = it->second.tables.get();
    if (!readOnly) {
        if (!t || !t->writesKnown)
            transactionWrites.unknown = true;
        else
            for (const auto& w : t->writes)
                AddOnce(transactionWrites.tables, w);
    }
    if (recording) {
        if (!t || !t->readsKnown)
            recording->readsAll = true;
        else
            for (const auto& r : t->reads)
                AddOnce(recording->reads, r);
    }
}

void Engine::OnCommitHook() {
    pendingCommit.open = false;
    // only a commit that holds the main file's write lock, with no other database attached
    if (!commitLinks || sqlite3_txn_state(db, "main") != SQLITE_TXN_WRITE || sqlite3_db_name(db, 2)) return;
    if (!ReadWalStamp(pendingCommit.from)) return;
    int pages = 0, high = 0;
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_WRITE, &pages, &high, 0);
    pendingCommit.pagesWritten = pages;
    pendingCommit.open = true;
}

void Engine::OnRollbackHook() {
    pendingCommit.open = false;
    transactionWrites.Clear();
}

void Engine::OnMainCommitted(int frames) {
    const bool stale = walCountStale;
    walCountStale = false;
    // SQLite calls the hook once a step ends with no transaction open: what the transaction wrote,
    // noted since the commit hook ran in the same step, is over once it is registered
    Writes written = std::move(transactionWrites);
    transactionWrites.Clear();
    if (!pendingCommit.open) return;
    pendingCommit.open = false;
    if (stale || written.unknown || frames <= 0 || !commitLinks) return;
    WalStamp to;
    if (!ReadWalStamp(to)) return;
    // the header this commit wrote: the next change counter, its own frame count (a later commit of
    // another has more frames or the same counter as a restart of the log after this one)
    const WalStamp& from = pendingCommit.from;
    if (to[2] != from[2] + 1 || to[4] != static_cast<uint32_t>(frames)) return;
    commitLinks->Add(from, to, std::move(written.tables));
}

namespace {

int TraceStatement(unsigned type, void* engine, void* statement, void*) {
    if (type == SQLITE_TRACE_STMT)
        static_cast<Engine*>(engine)->OnStatementStart(static_cast<sqlite3_stmt*>(statement));
    return 0;
}

int CommitHook(void* engine) {
    static_cast<Engine*>(engine)->OnCommitHook();
    return 0;
}

void RollbackHook(void* engine) {
    static_cast<Engine*>(engine)->OnRollbackHook();
}

} // namespace

void Engine::WatchCommits() {
    if (!walStamps || fileInode == 0) return;
    commitLinks = LinksOfFile(fileDevice, fileInode);
    results.SetLinks(commitLinks);
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, TraceStatement, this);
    sqlite3_commit_hook(db, CommitHook, this);
    sqlite3_rollback_hook(db, RollbackHook, this);
}

void Engine::StopWatchingCommits() noexcept {
    if (db) {
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        sqlite3_commit_hook(db, nullptr, nullptr);
        sqlite3_rollback_hook(db, nullptr, nullptr);
    }
    results.SetLinks(nullptr);
    commitLinks.reset();
    pendingCommit = PendingCommit();
    transactionWrites.Clear();
    walCountStale = false;
}

namespace {

// Notes what the statement being prepared through the engine's roads reads and writes (collecting);
// a statement prepared otherwise that writes (SQLite preparing one again inside a step after a change
// of the schema, sqlite3_exec) makes the open transaction's writes unknown, one that reads while a
// batch is recorded makes the batch depend on every table. And marks the statement being prepared as
// one whose results cannot be kept when it does anything but read tables of the main database and
// call functions whose value depends on their arguments.
int Authorize(void* engine, int action, const char* a, const char* b, const char* dbName, const char*) {
    Engine& e = *static_cast<Engine*>(engine);
    const bool reads = action == SQLITE_SELECT || action == SQLITE_READ || action == SQLITE_FUNCTION ||
                       action == SQLITE_RECURSIVE || action == SQLITE_TRANSACTION || action == SQLITE_SAVEPOINT;
    if (StatementTables* t = e.collecting) {
        if (action == SQLITE_READ)
            t->Read(a ? a : "", dbName);
        else if (action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE)
            t->Wrote(a ? a : "", dbName);
        else if (action == SQLITE_PRAGMA && a && sqlite3_stricmp(a, "data_version") == 0 && !b)
            ; // the file's change counter as this connection saw it: no table
        else if (!reads)
            t->readsKnown = t->writesKnown = false;
    } else if (!reads) {
        e.transactionWrites.unknown = true;
    } else if (action == SQLITE_READ && e.recording) {
        e.recording->readsAll = true;
    }
    Prepared* p = e.authorizing;
    if (!p) return SQLITE_OK;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        break;
    case SQLITE_READ:
        p->readsTables = true;
        if (!dbName || std::strcmp(dbName, "main") != 0) p->keepsResults = false;
        break;
    case SQLITE_FUNCTION:
        if (!b || !IsPureFunction(b)) p->keepsResults = false;
        break;
    default:
        p->keepsResults = false;
        (void)a;
        break;
    }
    return SQLITE_OK;
}

} // namespace

void InstallAuthorizer(Engine& e) {
    sqlite3_set_authorizer(e.db, Authorize, &e);
}

} // namespace tsql
