// The engine: catalog, sessions, and the interpreter of batches.

#include "tsql/Engine.h"

#include "rtl/Cancel.h"
#include "rtl/DateTime.h"
#include "tsql/Parser.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace tsql {


// Runs T-SQL batches on a SQLite file. RunBatch replays a kept result when it can; otherwise it
// gets the parsed batch, fills a Frame with the parameters and goes through ExecList, ExecGuarded
// and ExecStmt. Expressions and queries pass PrepareFor, which translates and caches them, then
// BindParams and the stepping, and a SQLite failure becomes a numbered SqlError in SqliteError.
// The fields stopped, tranCount, doomed and the version counters are shared by these steps.
// OpenFile comes before the rest and Close releases the handle. Idle engines and commit syncs are
// shared between connections under their own mutexes.
FrameGuard::~FrameGuard() {
    e.EndFrame(f);
}

// The engine forgets the statement before it is finalized: afterwards SQLite may hand out the same
// address for another statement, and notes kept under the old pointer would be taken for the new
// one's. tablesOf is null for an entry that was not built by PrepareFor.
Prepared::~Prepared() {
    if (tablesOf) tablesOf->ForgetStatement(stmt);
    if (stmt) sqlite3_finalize(stmt);
}

ErrorInfo ToInfo(const SqlError& e) {
    ErrorInfo i;
    i.number = e.Number();
    i.severity = e.Severity();
    i.state = e.State();
    i.line = e.Line();
    i.message = e.Message();
    i.procedure = e.Procedure();
    return i;
}

// Compares folded names one after another, so the lookup ignores case and the first match wins.
// The index counts from 0, while the catalog rows written by SaveTable count from 1; -1 means
// there is no such column.
int TableInfo::FindColumn(std::string_view n) const {
    std::string k = Fold(n);
    for (size_t i = 0; i < columns.size(); ++i)
        if (Fold(columns[i].name) == k) return (int)i;
    return -1;
}

// Gives the key's columns in the constraint's own order, or an empty list for a table without a
// primary key, so a caller has to test for empty before it takes the first one.
std::vector<std::string> TableInfo::PrimaryKey() const {
    for (const auto& c : constraints)
        if (c.kind == "PRIMARY KEY") return c.columns;
    return {};
}

// Takes the first column marked as identity; -1 means the table has none.
int TableInfo::IdentityColumn() const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].identity) return (int)i;
    return -1;
}

namespace {

// Joins with the byte 0x1f instead of a comma, so that a column name holding a comma or a blank
// does not split in two when the list is read again. The names a and b give three bytes: a, 0x1f,
// b. An empty list gives an empty text.
std::string JoinU(const std::vector<std::string>& v) {
    std::string r;
    for (size_t i = 0; i < v.size(); ++i)
        r += (i ? "\x1f" : "") + v[i];
    return r;
}

// The numbers are those SQL Server's sys.types shows as system_type_id, for example 56 for int and
// 231 for nvarchar. They are stored in the catalog tables, so changing one here leaves the rows
// already written with the old number. A type without a case gives 0 instead of failing the save.
int SysTypeId(TypeId id) {
    switch (id) {
    case TypeId::Bit:
        return 104;
    case TypeId::TinyInt:
        return 48;
    case TypeId::SmallInt:
        return 52;
    case TypeId::Int:
        return 56;
    case TypeId::BigInt:
        return 127;
    case TypeId::Decimal:
        return 106;
    case TypeId::Numeric:
        return 108;
    case TypeId::Money:
        return 60;
    case TypeId::SmallMoney:
        return 122;
    case TypeId::Float:
        return 62;
    case TypeId::Real:
        return 59;
    case TypeId::Char:
        return 175;
    case TypeId::VarChar:
        return 167;
    case TypeId::NChar:
        return 239;
    case TypeId::NVarChar:
        return 231;
    case TypeId::Text:
        return 35;
    case TypeId::NText:
        return 99;
    case TypeId::Xml:
        return 241;
    case TypeId::DateTime:
        return 61;
    case TypeId::SmallDateTime:
        return 58;
    case TypeId::DateTime2:
        return 42;
    case TypeId::Date:
        return 40;
    case TypeId::Time:
        return 41;
    case TypeId::UniqueIdentifier:
        return 36;
    case TypeId::Binary:
        return 173;
    case TypeId::VarBinary:
        return 165;
    case TypeId::Image:
        return 34;
    case TypeId::SqlVariant:
        return 98;
    default:
        return 0;
    }
}

int64_t LocalNowTicks() {
    // A fake clock of the process (tests, replays) stands for the system clock here too.
    if (rtl::NowIsHooked()) {
        int y, mo, d, h, mi, sec, ms;
        rtl::DecodeDateTime(rtl::Now(), y, mo, d, h, mi, sec, ms);
        return MakeTicks(y, mo, d, h, mi, sec, static_cast<int64_t>(ms) * 10000);
    }
    auto now = std::chrono::system_clock::now();
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    time_t secs = (time_t)(us / 1000000);
    // localtime_r fills a struct of the caller's own, where localtime would share one buffer among
    // the threads that run sessions.
    struct tm lt;
    localtime_r(&secs, &lt);
    return MakeTicks(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec,
                     (us % 1000000) * 10);
}

} // namespace

// ---- lifecycle --------------------------------------------------------------------------------------------

namespace {

// The engines connections do not need now (ReuseClosedHandles), each with its SQLite handle (the file's
// schema read), its caches and its catalog: those closed connections left, and those idle connections
// lend between their batches. Taken only for the file they were opened on (device and inode) with the
// same options.
struct EnginePool {
    struct Idle {
        std::uint64_t device, inode;
        std::string key;     // of the options (PoolKey)
        std::uint64_t owner; // the connection that lent it; 0: its connection closed
        std::unique_ptr<Engine> engine;
    };
    std::mutex mutex;
    // Counts the living ReuseClosedHandles objects. At zero KeepIdleEngine takes nothing more, and
    // the destructor that brought the count to zero empties the pool.
    int holders = 0;
    std::atomic<int> heldNow{0}; // holders, read without the lock (IdleEnginesMayBeKept)
    std::vector<Idle> idle;      // oldest first
    // A session of the application server opens a connection for every provider it makes (a client
    // card's window, about fifty), and idle connections lend theirs: the engines of the batches that
    // run at once, and some over. Each costs its schema and page cache (some hundreds of KB) and what
    // its caches keep.
    static constexpr std::size_t kKept = 64;
};

EnginePool& Pool() {
    static EnginePool* pool = new EnginePool; // outlives connections closed at exit
    return *pool;
}

// Device and inode name the file itself: two paths to one file agree, and a file put in place of
// another under the same path differs. An inode of 0 counts as failure because 0 stands for an
// unknown file elsewhere. When stat fails the two outputs are left as they were.
bool FileIdentity(const std::string& file, std::uint64_t& device, std::uint64_t& inode) {
    struct stat s;
    if (::stat(file.c_str(), &s) != 0) return false;
    device = static_cast<std::uint64_t>(s.st_dev);
    inode = static_cast<std::uint64_t>(s.st_ino);
    return inode != 0;
}

// Without a name in the options the file's stem serves, so /data/shop.db is the database shop.
std::string DatabaseNameOf(const std::string& file, const ConnectionOptions& o) {
    return o.databaseName.empty() ? std::filesystem::path(file).stem().string() : o.databaseName;
}

// What an engine opened with these options is taken for: empty when it is not to be shared (a clock of
// its own).
std::string PoolKey(const std::string& dbName, const ConnectionOptions& o) {
    // Two clocks given as functions cannot be compared, so such an engine gets the empty key,
    // which KeepIdleEngine and TakeIdleEngine both refuse.
    if (o.now || o.clock) return {};
    std::string key = dbName;
    for (const std::size_t n : {std::size_t(o.create), std::size_t(o.durableCommits), std::size_t(o.busyTimeoutMs),
                                o.maxValueBytes, o.resultCacheBytes, o.batchCacheBytes,
                                std::size_t(o.directExpressions)}) {
        // The separator keeps neighbouring numbers apart: 1 and 23 would otherwise give the same
        // text as 12 and 3. An option that changes how an engine behaves has to be part of this
        // key, or a connection could be handed an engine opened with another setting.
        key += '\x1f';
        key += std::to_string(n);
    }
    key += '\x1f';
    key += o.backupFolder;
    return key;
}

// Called after the pool's mutex has been let go, since closing a SQLite handle can write to the
// disk and would hold up the other connections.
void CloseEngines(std::vector<EnginePool::Idle>& engines) {
    for (auto& idle : engines)
        idle.engine->Close();
    engines.clear();
}

std::atomic<std::uint64_t> engineSerials{0};

} // namespace

// Lets a connection work out its key once and pass it to TakeIdleEngine as givenKey, instead of
// having it built again at each call.
std::string IdleEngineKey(const std::string& file, const ConnectionOptions& options) {
    return PoolKey(DatabaseNameOf(file, options), options);
}

std::unique_ptr<Engine> TakeIdleEngine(const std::string& file, const ConnectionOptions& options,
                                       std::uint64_t owner, bool& own, const std::string* givenKey) {
    // Looks in two passes: first for the engine this owner lent, by owner and key alone, then for
    // one that fits by file identity and key. nullptr means nothing fits. `own` tells the caller
    // whether it got its own engine back or one whose session state belongs to someone else.
    own = false;
    EnginePool& pool = Pool();
    {
        // An empty pool is answered first, before a key is built or the file is looked at. The
        // lock is let go again at once, so the answer may be out of date later, and the searches
        // below take it anew.
        std::lock_guard lock(pool.mutex);
        if (pool.idle.empty()) return nullptr;
    }
    std::string madeKey;
    if (!givenKey) madeKey = IdleEngineKey(file, options);
    const std::string& key = givenKey ? *givenKey : madeKey;
    if (key.empty()) return nullptr;
    // the engine the connection lent comes back as it went, on the file it was opened on (as an engine
    // the connection had kept would go on): no look at the file's identity
    if (owner != 0) {
        std::lock_guard lock(pool.mutex);
        for (auto it = pool.idle.rbegin(); it != pool.idle.rend(); ++it)
            if (it->owner == owner && it->key == key) {
                // A reverse iterator's base() points one element further on, so it has to be
                // advanced before it is turned round. For the last element base() is end(), and
                // next(it).base() is the element itself, as erase needs it.
                auto found = std::next(it).base();
                std::unique_ptr<Engine> engine = std::move(found->engine);
                pool.idle.erase(found);
                own = true;
                return engine;
            }
    }
    std::uint64_t device = 0, inode = 0;
    // The file is looked at without the mutex held, as a slow file system would otherwise block
    // the other connections. The pool may have changed meanwhile, which is why the search starts
    // afresh under the new lock.
    if (!FileIdentity(file, device, inode)) return nullptr;
    std::lock_guard lock(pool.mutex);
    auto fits = [&](const EnginePool::Idle& i) { return i.device == device && i.inode == inode && i.key == key; };
    // its own first, else the one lent or left last
    auto found = pool.idle.end();
    // Runs forward without stopping, so a later match replaces an earlier one and the engine this
    // owner lent last is what remains.
    if (owner != 0)
        for (auto it = pool.idle.begin(); it != pool.idle.end(); ++it)
            if (it->owner == owner && fits(*it)) found = it;
    own = found != pool.idle.end();
    if (!own)
        for (auto it = pool.idle.rbegin(); it != pool.idle.rend(); ++it)
            if (fits(*it)) {
                found = std::next(it).base();
                break;
            }
    if (found == pool.idle.end()) return nullptr;
    // The engine is moved out before its entry is erased; erasing first would destroy it with the
    // entry.
    std::unique_ptr<Engine> engine = std::move(found->engine);
    pool.idle.erase(found);
    return engine;
}

// Takes the owner's oldest entry without comparing the key or the file. An owner of 0 would match
// engines left by closed connections, so the number passed has to be a connection's own.
std::unique_ptr<Engine> TakeOwnIdleEngine(std::uint64_t owner) {
    EnginePool& pool = Pool();
    std::lock_guard lock(pool.mutex);
    for (auto it = pool.idle.begin(); it != pool.idle.end(); ++it)
        if (it->owner == owner) {
            std::unique_ptr<Engine> engine = std::move(it->engine);
            pool.idle.erase(it);
            return engine;
        }
    return nullptr;
}

// On true the pool owns the engine and the caller's pointer is empty. On false nothing was taken
// and the caller still has to close the engine or go on with it.
bool KeepIdleEngine(std::unique_ptr<Engine>& engine, std::uint64_t owner) {
    EnginePool& pool = Pool();
    {
        std::lock_guard lock(pool.mutex);
        // A first look, so that Lendable and its questions to SQLite are skipped when nobody wants
        // engines kept. It is repeated below because the last holder may go between the two locks,
        // and an engine added after that would stay in a pool that was already emptied.
        if (pool.holders == 0) return false;
    }
    if (!engine || engine->fileInode == 0 || engine->poolKey.empty() || !engine->Lendable()) return false;
    std::vector<EnginePool::Idle> evicted;
    {
        std::lock_guard lock(pool.mutex);
        if (pool.holders == 0) return false;
        // With 64 engines idle the oldest one, at the front, makes room. It is moved to a local
        // list and closed after the lock is released.
        if (pool.idle.size() >= EnginePool::kKept) {
            evicted.push_back(std::move(pool.idle.front()));
            pool.idle.erase(pool.idle.begin());
        }
        // The values in braces are evaluated from left to right, so the device, inode and key are
        // read before the last one moves the engine away. Moving `engine` further to the front
        // would read through an empty pointer.
        pool.idle.push_back({engine->fileDevice, engine->fileInode, engine->poolKey, owner, std::move(engine)});
    }
    CloseEngines(evicted);
    return true;
}

// While at least one such object lives, engines may be kept. The count changes under the mutex and
// is copied to heldNow for readers that do not take it.
ReuseClosedHandles::ReuseClosedHandles() {
    EnginePool& pool = Pool();
    std::lock_guard lock(pool.mutex);
    pool.heldNow.store(++pool.holders, std::memory_order_relaxed);
}

// A hint without a lock, to spare a connection the work of offering its engine. The answer may be
// outdated at once; KeepIdleEngine decides again under the mutex.
bool IdleEnginesMayBeKept() {
    return Pool().heldNow.load(std::memory_order_relaxed) > 0;
}

ReuseClosedHandles::~ReuseClosedHandles() {
    EnginePool& pool = Pool();
    std::vector<EnginePool::Idle> closing;
    {
        std::lock_guard lock(pool.mutex);
        pool.heldNow.store(--pool.holders, std::memory_order_relaxed);
        // The last holder takes the whole list out under the lock, so no connection can still take
        // an engine from it, and closes the engines after the lock is gone.
        if (pool.holders == 0) closing.swap(pool.idle);
    }
    CloseEngines(closing);
}

// Counts the engines whose connection has closed, those with owner 0; engines lent by living
// connections are left out.
std::size_t ReuseClosedHandles::Kept() {
    EnginePool& pool = Pool();
    std::lock_guard lock(pool.mutex);
    return static_cast<std::size_t>(
        std::count_if(pool.idle.begin(), pool.idle.end(), [](const EnginePool::Idle& i) { return i.owner == 0; }));
}

bool Engine::Lendable() const {
    // An engine may change hands when nothing is left in it that SessionState does not carry over.
    // This line rules out a closed handle, a running batch, an open T-SQL transaction and a SQLite
    // transaction on one of its databases.
    if (!db || !frames.empty() || tranCount != 0 || sqlite3_txn_state(db, nullptr) != SQLITE_TXN_NONE) return false;
    // SQLite numbers its databases with main as 0 and temp as 1, so a name at 2 means something is
    // attached. The catalog map holds one entry, under the empty name, as long as AttachDb was not
    // used.
    if (catalogs.size() != 1 || sqlite3_db_name(db, 2) != nullptr) return false; // another database attached
    // Temporary tables, and table variables that EndFrame could merely empty, exist in the handle
    // itself and would show up in the next connection's session.
    if (!tempCatalog.objects->tables.empty() || !keptTableVars.empty()) return false;
    for (const auto& [table, on] : identityInsert)
        if (on) return false;
    return true;
}

// Copies the settings that belong to a connection, not to the handle. SetSession is its
// counterpart: a setting added to one has to be added to the other, or it would leak from one
// connection to the next through the pool.
Engine::SessionState Engine::Session() const {
    SessionState s;
    s.language = language;
    s.dateFirst = dateFirst;
    s.dateOrder = dateOrder;
    s.ansiNulls = ansiNulls;
    s.concatNullYieldsNull = concatNullYieldsNull;
    s.nocount = nocount;
    s.xactAbort = xactAbort;
    s.rowCount = rowCount;
    s.lastError = lastError;
    s.lastIdentity = lastIdentity;
    s.commandTimeoutSeconds = commandTimeoutSeconds;
    return s;
}

void Engine::SetSession(const SessionState& s) {
    if (language != s.language || ansiNulls != s.ansiNulls || concatNullYieldsNull != s.concatNullYieldsNull)
        ++version; // translations made under the other settings go stale
    // Goes through the setter, which raises `version` by itself when the order differs and also
    // sets the current date order used by conversions.
    SetDateOrder(s.dateOrder);
    language = s.language;
    dateFirst = s.dateFirst;
    ansiNulls = s.ansiNulls;
    concatNullYieldsNull = s.concatNullYieldsNull;
    nocount = s.nocount;
    xactAbort = s.xactAbort;
    rowCount = s.rowCount;
    lastError = s.lastError;
    lastIdentity = s.lastIdentity;
    commandTimeoutSeconds = s.commandTimeoutSeconds;
    // IDENTITY_INSERT is not carried in SessionState. Lendable lets entries that are switched off
    // pass, so leftovers of the previous session are cleared here.
    identityInsert.clear();
}

// ---- stopping a batch
// -----------------------------------------------------------------------------------------------

Engine::Stop Engine::StopDue() const {
    // A cancel is looked at before the deadline, so a batch that is both cancelled and late
    // reports the cancel. The flag is the one current where the call is made, and without one this
    // test is passed over.
    if (const rtl::CancelFlag* c = rtl::CurrentCancel(); c && c->IsSet()) return Stop::Cancelled;
    // The largest time point stands for no time-out and skips reading the clock. A clock given in
    // the options replaces the steady clock here just as in RunBatch, where the deadline is set;
    // the two have to use the same one to be comparable.
    if (deadline != std::chrono::steady_clock::time_point::max() &&
        (options.clock ? options.clock() : std::chrono::steady_clock::now()) >= deadline)
        return Stop::TimedOut;
    return Stop::None;
}

// A stop found earlier is raised again first. After an interrupted statement the batch therefore
// cannot carry on with the next one, even if the cancel flag has been cleared in between.
void Engine::CheckStop() {
    if (stopped != Stop::None) RaiseStop(stopped);
    if (Stop why = StopDue(); why != Stop::None) RaiseStop(why);
}

// Notes the stop before it throws. Later checks then see it, the progress handler lets the
// clean-up run, and the batch-aborting mark keeps ExecGuarded from reporting the error and going
// on with the next statement.
void Engine::RaiseStop(Stop why) {
    stopped = why;
    SqlError e = why == Stop::TimedOut
                     ? SqlError(kTimeoutErrorNumber, 16, 1, "Query timeout expired")
                     : SqlError(3980, 16, 1,
                                "The request failed to run because the batch is aborted, this can be caused "
                                "by abort signal sent from client, or another request is running in the same "
                                "session, which makes the session busy.");
    e.SetBatchAborting(true);
    throw e;
}

namespace {

// SQLite asks every few thousand steps of a statement: a nonzero answer interrupts it.
int StopWhileRunning(void* engine) {
    auto* e = static_cast<Engine*>(engine);
    if (e->stopped != Engine::Stop::None) return 0; // raised already: the clean-up runs
    // This is called from inside SQLite's C code, through which no exception may pass. The reason
    // is stored and the 1 interrupts the statement; SqliteError then finds `stopped` set and
    // raises the matching error.
    if (Engine::Stop why = e->StopDue(); why != Engine::Stop::None) {
        e->stopped = why;
        return 1;
    }
    return 0;
}

} // namespace

// ---- durable commits
// A commit is written into the WAL file under SQLite's write lock, which SQLite lets go at once
// (synchronous=NORMAL); the committing statement then returns only once a sync of the WAL file made
// after its write has ended. The sessions of the process that commit to one file at about the same time
// wait for the same sync: one fsync serves every commit written before it started, so concurrent
// commits no longer queue behind one another's syncs under the write lock, as under synchronous=FULL.
// A sync that fails leaves the file's later commits failing too (after a failed fsync the system may
// have dropped the unwritten pages and a second fsync would report success over them).
struct CommitSyncs {
    // Guards synced, syncing and failed, and is the mutex of both condition variables.
    std::mutex mutex;
    std::condition_variable done;     // a sync ended
    std::condition_variable released; // a commit was written: its writer let the write lock go
    // commits written to the file's WAL, numbered in the order they asked; a commit not synced counts
    // itself without the mutex and takes it only to wake sessions that wait (`waiting`, counted under it)
    std::atomic<std::uint64_t> written{0};
    std::atomic<int> waiting{0};
    std::uint64_t synced = 0; // every commit up to this one is on the disk
    // True while one session is inside the sync with the mutex released; the others wait on `done`
    // instead of starting a sync of their own.
    bool syncing = false;
    bool failed = false;
};

namespace {

// Never let go while the process runs: an engine keeps the one of its main file (Engine::mainSyncs).
CommitSyncs& SyncsOf(std::uint64_t device, std::uint64_t inode) {
    static std::mutex mutex;
    // Keyed by device and inode, so engines that opened one file by different paths meet in the
    // same entry. The entries are held by pointer, which keeps their address when the map grows.
    static std::map<std::pair<std::uint64_t, std::uint64_t>, std::unique_ptr<CommitSyncs>> files;
    std::lock_guard lock(mutex);
    auto& g = files[{device, inode}];
    if (!g) g = std::make_unique<CommitSyncs>();
    return *g;
}

// Keeps the pointer in the engine so that a commit does not pass through the mutex of the whole
// map. Callers test fileInode first: 0 stands for an unknown file, and unrelated files would share
// that entry.
CommitSyncs& MainSyncsOf(Engine& e) {
    if (!e.mainSyncs) e.mainSyncs = &SyncsOf(e.fileDevice, e.fileInode);
    return *e.mainSyncs;
}

// Waiting for another connection's lock: up to the busy time-out, but not beyond the batch's stop. A
// commit of another session of the process to the same file ends the wait at once (the writer has let
// its lock go), so that writers follow one another without sleeping out a poll's delay; the delays
// bound the wait for writers of other processes and for a rollback.
int WaitForLock(void* engine, int attempt) {
    // SQLite's busy handler: 1 means try the lock again, 0 gives up and the statement fails with
    // SQLITE_BUSY, which SqliteError turns into error 1222. `attempt` starts from 0 for each new
    // wait, and that is when the starting time is taken.
    auto* e = static_cast<Engine*>(engine);
    static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    constexpr int kSteps = sizeof kDelays / sizeof kDelays[0];
    const auto now = std::chrono::steady_clock::now();
    if (attempt == 0) e->lockWaitStart = now;
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - e->lockWaitStart).count();
    // The delay grows with the attempt: 1 ms at attempt 0, 10 ms at attempt 3, and 100 ms from
    // attempt 11 on, where the table ends.
    const int delay = attempt < kSteps ? kDelays[attempt] : kDelays[kSteps - 1];
    if (waited >= e->options.busyTimeoutMs) return 0;
    if (e->stopped != Engine::Stop::None) return 0;
    if (Engine::Stop why = e->StopDue(); why != Engine::Stop::None) {
        e->stopped = why;
        return 0;
    }
    // The last wait is cut to what is left of the time-out: with a time-out of 1000 ms and 980 ms
    // waited, a delay of 100 becomes 20. The test above has returned already when nothing is left,
    // so the difference is positive.
    const auto wait = std::chrono::milliseconds(std::min<long long>(delay, e->options.busyTimeoutMs - waited));
    // Without a file identity there is no entry in which other sessions could announce their
    // commits, so a plain sleep has to do.
    if (e->fileInode == 0) {
        std::this_thread::sleep_for(wait);
        return 1;
    }
    CommitSyncs& g = MainSyncsOf(*e);
    std::unique_lock lock(g.mutex);
    // counted before the commits are read: a writer that counted its commit after this read sees the
    // count and wakes the session (SyncCommit)
    g.waiting.fetch_add(1);
    // Later attempts keep the count noted at the end of the wait before. A commit that happened
    // while SQLite was trying the lock is thus seen as a change, and the next wait ends at once
    // instead of running its full delay.
    if (attempt == 0) e->commitsSeen = g.written.load();
    const std::uint64_t seen = e->commitsSeen;
    g.released.wait_for(lock, wait, [&] { return g.written.load() != seen; });
    e->commitsSeen = g.written.load();
    g.waiting.fetch_sub(1);
    return 1;
}

// SQLite's WAL hook, called after each commit into a WAL file, its write lock already let go: wakes the
// sessions waiting for the lock and, for durable commits, returns once a sync covers this commit.
int SyncCommit(void* engine, sqlite3* db, const char* schema, int frames) {
    auto* e = static_cast<Engine*>(engine);
    const bool main = std::strcmp(schema, "main") == 0;
    // Commits of the main file are told to the engine before a sync is attempted, so they are
    // noted even when the sync fails and the statement reports an error.
    if (main) e->OnMainCommitted(frames); // noted before it is synced
    std::uint64_t device = e->fileDevice, inode = e->fileInode;
    // For an attached database the identity in the engine is the wrong one, so the file is found
    // by its schema name. An empty file name, as for a database in memory, or a failed look-up
    // leaves both numbers at 0, which is handled below without a shared entry.
    if (!main || inode == 0) {
        const char* file = sqlite3_db_filename(db, schema);
        if (!file || !*file || !FileIdentity(file, device, inode)) device = inode = 0;
    }
    sqlite3_file* wal = nullptr;
    // Asks SQLite for its handle of the WAL file. `wal` stays null when commits are not to be
    // synced, and the branches below use exactly that to tell the two cases apart. A durable
    // commit whose WAL handle cannot be had fails instead of passing as synced.
    if (e->syncsCommits && (sqlite3_file_control(db, schema, SQLITE_FCNTL_JOURNAL_POINTER, &wal) != SQLITE_OK ||
                            !wal || !wal->pMethods))
        return SQLITE_IOERR_FSYNC;
    int rc = SQLITE_OK;
    if (inode == 0) {
        if (wal) rc = wal->pMethods->xSync(wal, SQLITE_SYNC_NORMAL); // a file of unknown identity syncs alone
    } else if (!wal) {
        // not synced: counted, and the sessions waiting for the lock woken only when there are some
        CommitSyncs& g = main && e->fileInode != 0 ? MainSyncsOf(*e) : SyncsOf(device, inode);
        // The commit is counted first and `waiting` read second, while WaitForLock counts itself
        // first and reads the commits second. Whichever runs later sees the other, so a waiting
        // session is either woken here or finds the new count itself.
        g.written.fetch_add(1);
        if (g.waiting.load() > 0) {
            // A waiter holds the mutex from its test of the count until it sleeps. Taking the
            // mutex before the notify keeps the wake-up from falling between the two and being
            // lost.
            std::lock_guard lock(g.mutex);
            g.released.notify_all();
        }
    } else {
        CommitSyncs& g = main && e->fileInode != 0 ? MainSyncsOf(*e) : SyncsOf(device, inode);
        std::unique_lock lock(g.mutex);
        // `mine` is this commit's number in the file's order. If commit 8 starts a sync and 9 and
        // 10 arrive meanwhile, they wait on `done`; then one of them syncs up to 10, and the other
        // finds `synced` at 10 and returns without a sync.
        const std::uint64_t mine = g.written.fetch_add(1) + 1;
        g.released.notify_all();
        while (!g.failed && g.synced < mine) {
            if (g.syncing) {
                g.done.wait(lock);
                continue;
            }
            g.syncing = true;
            const std::uint64_t covered = g.written.load(); // all of them are in the file already
            // The mutex is released during the slow sync, so that further commits can be counted
            // and line up for the next one. `covered` was read before, since a commit counted
            // during the sync may not be in it.
            lock.unlock();
            const int synced = wal->pMethods->xSync(wal, SQLITE_SYNC_NORMAL);
            lock.lock();
            g.syncing = false;
            // max keeps `synced` from going back. A failure sets `failed` for good, and the
            // waiters are woken in both cases, because otherwise they would sleep on after a sync
            // that brought nothing.
            if (synced == SQLITE_OK)
                g.synced = std::max(g.synced, covered);
            else
                g.failed = true;
            g.done.notify_all();
        }
        // Compares the number and not `failed`: a commit covered by an earlier good sync still
        // succeeds when a later one has gone wrong.
        if (g.synced < mine) rc = SQLITE_IOERR_FSYNC;
    }
    // what SQLite's own hook did: a passive checkpoint once the WAL holds 1 000 pages
    if (rc == SQLITE_OK && frames >= 1000)
        sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // SQLite passes an error returned from this hook on to the statement that committed, although
    // the commit itself stays in the WAL.
    return rc;
}

} // namespace

void Engine::OpenFile(const std::string& file, const ConnectionOptions& opts) {
    options = opts;
    path = file;
    serial = ++engineSerials;
    // NOMUTEX makes SQLite do no locking for this handle, so an engine must not be used by two
    // threads at the same time. It may pass from thread to thread between batches, as the pool
    // does.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (opts.create ? SQLITE_OPEN_CREATE : 0);
    walFileOf = nullptr; // asked again of this handle (ReadWalStamp)
    walFile = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still return a handle that holds the message and has to be closed. The
        // text is copied first, as it belongs to the handle.
        std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        if (db) sqlite3_close(db);
        db = nullptr;
        throw SqlError(4060, 11, 1, "Cannot open database \"" + file + "\" requested by the login. " + msg);
    }
    if (!FileIdentity(file, fileDevice, fileInode)) fileDevice = fileInode = 0;
    mainSyncs = nullptr; // asked again for this file (MainSyncsOf)
    sqlite3_busy_handler(db, WaitForLock, this);
    // 4000 is the number of SQLite's virtual machine steps between two calls: a smaller one
    // notices a cancel sooner, at the cost of more clock reads in long statements.
    sqlite3_progress_handler(db, 4000, StopWhileRunning, this);
    // The limit is an int for SQLite, so the option is capped at 2^30 bytes before it is narrowed.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, static_cast<int>(std::min<std::size_t>(opts.maxValueBytes, 1u << 30)));
    dbName = DatabaseNameOf(file, opts);
    poolKey = PoolKey(dbName, opts);
    InstallAuthorizer(*this);
    RegisterFunctions(db, this);
    {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        const char* mode = rc == SQLITE_ROW ? (const char*)sqlite3_column_text(st, 0) : nullptr;
        walStamps = mode && std::strcmp(mode, "wal") == 0;
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) SqliteError(rc, "PRAGMA journal_mode=WAL");
    }
    results.SetBudget(opts.resultCacheBytes);
    batchCache.ShareClock(&batchClock);
    shapeCache.ShareClock(&batchClock);
    // a commit is on the disk before its statement returns: synced by SyncCommit over the WAL (one sync
    // for the commits of several sessions), by SQLite itself in any other journal mode
    syncsCommits = opts.durableCommits && walStamps;
    directOff = !opts.directExpressions;
    if (walStamps) sqlite3_wal_hook(db, SyncCommit, this);
    WatchCommits();
    // Over a WAL file NORMAL suffices, since SyncCommit makes the commits durable. FULL is needed
    // where commits are to be durable and there is no WAL hook to sync them.
    Exec(opts.durableCommits && !walStamps ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    // SQLite holds this setting per connection and commonly starts with it off, so it has to be
    // set on each handle for the foreign keys to be enforced.
    Exec("PRAGMA foreign_keys=ON");
    Exec("PRAGMA recursive_triggers=ON");
    EnsureCatalogTables("main");
    // The engine's own database is kept under the empty name, which is where CatalogFor looks for
    // an object without a database part. Attached databases stand under their folded names.
    DbCatalog& cat = catalogs[""];
    cat.sqliteName = "main";
    cat.dbName = dbName;
    LoadCatalog(cat);
    tempCatalog.sqliteName = "temp";
    tempCatalog.dbName = "tempdb";
}

// Releases what depends on the handle before the handle itself. Clearing `prepared` runs
// destructors that call ForgetStatement on this engine, so the engine's tables have to be in place
// until the statements are gone.
void Engine::Close() {
    StopWatchingCommits();
    results.Clear();
    ForgetTextShapes();
    batchCache.Clear();
    shapeCache.Clear();
    passing.clear();
    keptSqlBytes = keptStmtBytes = 0;
    parsedBodies.clear();
    defaultExprs.clear();
    prepared.clear();
    // PrepareFor keeps raw pointers into `prepared` as hints; a new generation makes it ignore
    // those that point at the entries just removed.
    ++preparedGen;
    for (auto& [k, st] : stmtCache) {
        ForgetStatement(st);
        sqlite3_finalize(st);
    }
    stmtCache.clear();
    for (sqlite3_stmt*& st : ownStatements) {
        ForgetStatement(st);
        sqlite3_finalize(st);
        // Set to null so that Own prepares the text again on a new handle instead of returning a
        // finalized statement.
        st = nullptr;
    }
    statementTables.clear();
    catalogs.clear();
    retiredCatalogs.clear();
    tempCatalog.objects->tables.clear();
    tempCatalog.objects->types.clear();
    // close_v2 puts the closing off while statements are still unfinalized, where sqlite3_close
    // would refuse it.
    if (db) sqlite3_close_v2(db);
    db = nullptr;
    walFileOf = nullptr;
    walFile = nullptr;
}

// Attaches the file and loads its catalog under the folded name. SQLite gets the name as it was
// written, and the catalog keeps both spellings for later SQL and messages. The file and the name
// are bound as values, so quotes in them need no escaping.
void Engine::AttachDb(const std::string& name, const std::string& file) {
    std::string sqliteName = name;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS ?2", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, file.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, sqliteName.c_str(), -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw SqlError(4060, 11, 1, "Cannot open database \"" + name + "\": " + sqlite3_errmsg(db));
    EnsureCatalogTables(sqliteName);
    DbCatalog& cat = catalogs[Fold(name)];
    cat.sqliteName = sqliteName;
    cat.dbName = name;
    LoadCatalog(cat);
    // Names that could not be resolved before may now exist, so translations made earlier have to
    // be made again.
    ++version;
}

// Has to run before a parsed batch is freed: the caches use the addresses of the batch and its
// parts as keys, and a new batch placed at the same address would be given the old one's
// statements.
void Engine::ForgetBatch(const Batch* b) {
    compiledAt.erase(b);
    compiledAt.erase(&b->statements);
    for (const auto& st : b->statements)
        if (st) compiledAt.erase(&st->body);
    auto it = batchKeys.find(b);
    if (it == batchKeys.end()) return;
    for (const void* k : it->second.keys)
        prepared.erase(k);
    ++preparedGen;
    // Takes off what PrepareFor added for this batch. The two sums cover kept batches alone, so a
    // batch that was never marked as kept changes nothing here.
    if (it->second.kept) {
        keptSqlBytes -= it->second.sqlBytes;
        keptStmtBytes -= it->second.stmtBytes;
    }
    batchKeys.erase(it);
}

// ---- sqlite helpers
// -----------------------------------------------------------------------------------------

sqlite3_stmt* Engine::Prepare(const std::string& sql) {
    // The cache owns what it returns: callers bind and step the statement but do not finalize it.
    // The SQL text is the key, so a value put into the text makes a new entry, while a bound
    // parameter reuses the old one.
    auto it = stmtCache.find(sql);
    if (it != stmtCache.end()) return it->second;
    sqlite3_stmt* st = nullptr;
    int rc = PrepareKnown(sql.c_str(), (int)sql.size(), SQLITE_PREPARE_PERSISTENT, &st);
    if (rc != SQLITE_OK) SqliteError(rc, sql);
    // Past 2000 entries the whole cache is emptied, so a pointer from an earlier call must not be
    // held across this one. The new statement was prepared before and is stored after the
    // clearing, and so survives it.
    if (stmtCache.size() > 2000) {
        for (auto& [k, s] : stmtCache) {
            ForgetStatement(s);
            sqlite3_finalize(s);
        }
        stmtCache.clear();
    }
    stmtCache[sql] = st;
    return st;
}

// Statements used around nearly each batch are kept by number, without a text lookup. The texts
// have to stand in the order of the OwnStatement values, since the value is used as the index.
sqlite3_stmt* Engine::Own(OwnStatement which) {
    sqlite3_stmt*& st = ownStatements[which];
    if (st) return st;
    static constexpr const char* kTexts[kOwnStatements] = {"BEGIN", "COMMIT", "PRAGMA data_version"};
    const int rc = PrepareKnown(kTexts[which], -1, SQLITE_PREPARE_PERSISTENT, &st);
    if (rc != SQLITE_OK) {
        ForgetStatement(st);
        sqlite3_finalize(st);
        st = nullptr;
        SqliteError(rc, kTexts[which]);
    }
    return st;
}

// Runs a text without results and throws when it fails. An SqlError left over from an earlier call
// is cleared first, as SqliteError would otherwise raise that one in place of the new failure.
void Engine::Exec(const std::string& sql) {
    char* err = nullptr;
    ClearPendingError();
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    if (err) sqlite3_free(err);
    if (rc != SQLITE_OK) SqliteError(rc, sql);
}

// Runs the statement to its end, dropping rows it may return, and resets it before an error is
// raised so that it holds no lock on. The count is SQLite's for the last INSERT, UPDATE or DELETE.
// target and verb serve the wording of a constraint error alone.
int64_t Engine::Step(sqlite3_stmt* st, const TableInfo* target, const char* verb) {
    ClearPendingError();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) SqliteError(rc, sqlite3_sql(st) ? sqlite3_sql(st) : "", target, verb);
    return sqlite3_changes64(db);
}

// Turns a SQLite failure into an error with SQL Server's number and leaves by a throw on each
// path. The order matters: a stop comes first, then an error raised inside one of the engine's
// functions, whose own number would be lost in SQLite's message, then constraints, locks and the
// general codes.
void Engine::SqliteError(int rc, const std::string& sql, const TableInfo* target, const char* verb) {
    if (stopped != Stop::None) RaiseStop(stopped); // interrupted, or a nested statement was

    if (auto pending = TakePendingError()) throw *pending;
    std::string msg = sqlite3_errmsg(db);
    int ext = sqlite3_extended_errcode(db);
    std::string obj = target ? target->DisplayName() : "";
    std::string verbS = verb ? verb : "INSERT";
    if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY) {
        // "UNIQUE constraint failed: T.a, T.b"
        std::vector<std::string> cols;
        // The text after the colon is cut at the commas, and each item after its last dot: "UNIQUE
        // constraint failed: T.Id, T.Line" gives the folded names id and line, ready to be
        // compared with the table's constraints.
        size_t c = msg.find(": ");
        if (c != std::string::npos) {
            std::string list = msg.substr(c + 2);
            size_t b = 0;
            while (b < list.size()) {
                size_t e = list.find(", ", b);
                std::string item = list.substr(b, e == std::string::npos ? std::string::npos : e - b);
                size_t dot = item.rfind('.');
                cols.push_back(Fold(dot == std::string::npos ? item : item.substr(dot + 1)));
                if (e == std::string::npos) break;
                b = e + 2;
            }
        }
        if (target) {
            for (const auto& con : target->constraints) {
                if (con.kind != "PRIMARY KEY" && con.kind != "UNIQUE" && con.kind != "UNIQUE INDEX") continue;
                std::vector<std::string> cc;
                for (const auto& x : con.columns)
                    cc.push_back(Fold(x));
                // The lists have to agree in order as well as in content, so a key on (a, b) is
                // not taken for an index on (b, a).
                if (cc == cols) {
                    if (con.kind == "UNIQUE INDEX")
                        throw SqlError(2601, 14, 1,
                                       "Cannot insert duplicate key row in object '" + obj +
                                           "' with unique index '" + con.name + "'.");
                    throw SqlError(2627, 14, 1,
                                   "Violation of " +
                                       std::string(con.kind == "PRIMARY KEY" ? "PRIMARY KEY" : "UNIQUE KEY") +
                                       " constraint '" + con.name +
                                       "'. Cannot insert duplicate key in object '" + obj + "'.");
                }
            }
            throw SqlError(2601, 14, 1,
                           "Cannot insert duplicate key row in object '" + obj + "' with unique index.");
        }
        throw SqlError(2627, 14, 1,
                       "Violation of UNIQUE KEY constraint. Cannot insert duplicate key. " + msg);
    }
    if (ext == SQLITE_CONSTRAINT_NOTNULL) {
        // SQLite writes table and column with a dot between them. The last part is looked up in
        // the catalog so that the message shows the column in the spelling of its declaration.
        size_t c = msg.rfind('.');
        std::string col = c == std::string::npos ? msg : msg.substr(c + 1);
        if (target) {
            int ci = target->FindColumn(col);
            if (ci >= 0) col = target->columns[ci].name;
        }
        // Temporary tables live in SQLite's temp schema, which T-SQL clients know as tempdb.
        std::string dbn = target && target->db == "temp" ? "tempdb" : dbName;
        throw SqlError(515, 16, 2,
                       "Cannot insert the value NULL into column '" + col + "', table '" + dbn + "." + obj +
                           "'; column does not allow nulls. " + (verbS == "UPDATE" ? "UPDATE" : "INSERT") +
                           " fails.");
    }
    if (ext == SQLITE_CONSTRAINT_FOREIGNKEY) {
        if (target && verbS == "DELETE") {
            // find a table that references this one
            for (auto& [k, cat] : catalogs)
                for (auto& [n, t] : cat.objects->tables)
                    for (const auto& con : t->constraints)
                        if (con.kind == "FOREIGN KEY" && Fold(con.refTable) == Fold(target->DisplayName()))
                            throw SqlError(
                                547, 16, 0,
                                "The DELETE statement conflicted with the REFERENCE constraint \"" +
                                    con.name + "\". The conflict occurred in database \"" + dbName +
                                    "\", table \"" + t->DisplayName() + "\", column '" +
                                    (con.columns.empty() ? "" : con.columns[0]) + "'.");
        }
        // SQLite's message does not say which foreign key failed. For an INSERT or UPDATE the
        // first foreign key of the written table supplies the names, and without one the general
        // text below is used.
        if (target) {
            for (const auto& con : target->constraints)
                if (con.kind == "FOREIGN KEY")
                    throw SqlError(547, 16, 0,
                                   "The " + verbS +
                                       " statement conflicted with the FOREIGN KEY constraint \"" + con.name +
                                       "\". The conflict occurred in database \"" + dbName + "\", table \"" +
                                       con.refTable + "\", column '" +
                                       (con.refColumns.empty() ? "" : con.refColumns[0]) + "'.");
        }
        throw SqlError(547, 16, 0, "The " + verbS + " statement conflicted with a FOREIGN KEY constraint.");
    }
    if (ext == SQLITE_CONSTRAINT_CHECK) {
        size_t c = msg.find(": ");
        std::string name = c == std::string::npos ? "" : msg.substr(c + 2);
        throw SqlError(547, 16, 0,
                       "The " + verbS + " statement conflicted with the CHECK constraint \"" + name +
                           "\". The conflict occurred in database \"" + dbName + "\", table \"" + obj +
                           "\".");
    }
    // Reached after WaitForLock has given up or SQLite has refused to wait at all. A wait ended by
    // a stop does not get this far, as the first line has raised that already.
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        throw SqlError(1222, 16, 56, "Lock request time out period exceeded.");
    if (msg.find("integer overflow") != std::string::npos)
        throw SqlError(8115, 16, 2, "Arithmetic overflow error converting expression to data type int.");
    (void)sql;
    // Nothing of SQLite's own wording reaches a caller: what the translation can still run into has
    // SQL Server's number, the rest is named by SQLite's result code only.
    if (msg.find("parser stack overflow") != std::string::npos ||
        msg.find("Expression tree is too large") != std::string::npos ||
        msg.find("too many terms in compound SELECT") != std::string::npos ||
        msg.find("too many FROM clause terms") != std::string::npos)
        throw SqlError(
            191, 15, 1,
            "Some part of your SQL statement is nested too deeply. Rewrite the query or break it up "
            "into smaller queries.");
    // Cuts SQLite's prefix and then a table name before the column: "no such column: t.Price"
    // gives Price.
    auto name = [&](const char* prefix) {
        std::string n = msg.substr(std::strlen(prefix));
        size_t dot = n.rfind('.');
        return dot == std::string::npos ? n : n.substr(dot + 1);
    };
    if (msg.rfind("no such column: ", 0) == 0)
        throw SqlError(207, 16, 1, "Invalid column name '" + name("no such column: ") + "'.");
    if (msg.rfind("ambiguous column name: ", 0) == 0)
        throw SqlError(209, 16, 1, "Ambiguous column name '" + name("ambiguous column name: ") + "'.");
    if (rc == SQLITE_TOOBIG) {
        SqlError e(1101, 17, 1,
                   "The value is too large for the embedded engine to hold: a value of a batch may take " +
                       std::to_string(options.maxValueBytes >> 20) + " MB at most.");
        e.SetBatchAborting(true); // as SQL Server ends a batch that runs out of memory
        throw e;
    }
    if (rc == SQLITE_NOMEM)
        throw SqlError(701, 19, 1, "There is insufficient system memory to run this query.");
    // the rest in words, with SQL Server's number where it has one
    switch (rc & 0xFF) {
    case SQLITE_READONLY:
        throw SqlError(3906, 16, 1,
                       "Failed to update database \"" + dbName + "\" because the database is read-only.");
    case SQLITE_FULL:
        throw SqlError(1105, 17, 2,
                       "Could not allocate space in database '" + dbName + "' because the disk is full.");
    case SQLITE_IOERR:
        throw SqlError(823, 24, 2,
                       "The operating system returned an error on a read or write of the file of database '" +
                           dbName + "'.");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        throw SqlError(824, 24, 2,
                       "The file of database '" + dbName + "' is damaged: a page read from it is not valid.");
    case SQLITE_CANTOPEN:
        throw SqlError(5120, 16, 101, "Unable to open the physical file of database '" + dbName + "'.");
    default:
        break;
    }
    throw SqlError(40002, 16, 1,
                   std::string("The embedded engine could not run the statement: ") +
                       (rc == SQLITE_CONSTRAINT ? "a constraint of the table does not allow the change."
                        : rc == SQLITE_MISMATCH ? "a value does not match its column's type."
                        : rc == SQLITE_RANGE    ? "a parameter is out of range."
                                                : "the statement cannot be prepared or run in this form."));
}

// ---- catalog
// -----------------------------------------------------------------------------------------------

std::string Engine::Key(const std::string& schema, const std::string& name) const {
    // Builds the key of the catalog maps: schema and name folded, with a dot between them and dbo
    // where no schema is given. Order without a schema gives dbo.order. Entries and lookups have
    // to use this one form.
    if (schema.empty()) return "dbo." + Fold(name);
    std::string key = Fold(schema);
    key += '.';
    key += Fold(name);
    return key;
}

DbCatalog* Engine::CatalogFor(const std::string& dbPart) {
    // No database part, or the engine's own name, leads to the main catalog, and tempdb to the
    // temporary one; other names have to have been attached. nullptr means the database is
    // unknown, and callers test for it.
    if (dbPart.empty() || Fold(dbPart) == Fold(dbName)) return &catalogs[""];
    if (Fold(dbPart) == "tempdb") return &tempCatalog;
    auto it = catalogs.find(Fold(dbPart));
    if (it == catalogs.end()) return nullptr;
    return &it->second;
}

std::shared_ptr<TableInfo> Engine::FindTable(const ObjectName& n, bool synonyms) {
    // A name listed in `deferred` is treated as not existing, even when the catalog holds a table
    // of that name.
    if (deferred && deferred->count(Fold(n.name))) return nullptr;
    // A name starting with # is looked up in the temporary catalog under dbo, whatever database or
    // schema was written before it.
    if (!n.name.empty() && n.name[0] == '#') {
        auto it = tempCatalog.objects->tables.find(Key("dbo", n.name));
        return it == tempCatalog.objects->tables.end() ? nullptr : it->second;
    }
    DbCatalog* cat = CatalogFor(n.db);
    if (!cat) return nullptr;
    auto it = cat->objects->tables.find(Key(n.schema, n.name));
    if (it != cat->objects->tables.end()) return it->second;
    if (!synonyms) return nullptr;
    auto syn = cat->objects->synonyms.find(Key(n.schema, n.name));
    if (syn == cat->objects->synonyms.end()) return nullptr;
    // a synonym names a table of its own database, never another synonym
    auto base = cat->objects->tables.find(Key(syn->second.baseSchema, syn->second.baseName));
    return base == cat->objects->tables.end() ? nullptr : base->second;
}

// The pointer leads into the catalog's map and holds while the entry stays there, so it must not
// be kept across a change of the catalog.
const SynonymInfo* Engine::FindSynonym(const ObjectName& n) {
    if (n.name.empty() || n.name[0] == '#') return nullptr;
    DbCatalog* cat = CatalogFor(n.db);
    if (!cat) return nullptr;
    auto it = cat->objects->synonyms.find(Key(n.schema, n.name));
    return it == cat->objects->synonyms.end() ? nullptr : &it->second;
}

std::shared_ptr<RoutineInfo> Engine::FindRoutine(const ObjectName& n) {
    DbCatalog* cat = CatalogFor(n.db);
    if (!cat) return nullptr;
    auto it = cat->objects->routines.find(Key(n.schema, n.name));
    return it == cat->objects->routines.end() ? nullptr : it->second;
}

// Table types are looked for in the main database alone. The name is split at its last dot:
// sales.IdList is IdList in schema sales, and IdList alone belongs to dbo.
std::shared_ptr<TableInfo> Engine::FindType(const std::string& name) {
    DbCatalog& cat = catalogs[""];
    size_t dot = name.rfind('.');
    std::string k =
        dot == std::string::npos ? Key("dbo", name) : Key(name.substr(0, dot), name.substr(dot + 1));
    auto it = cat.objects->types.find(k);
    return it == cat.objects->types.end() ? nullptr : it->second;
}

std::string Engine::Now() const {
    return std::to_string(options.now ? options.now() : LocalNowTicks());
}

// Writes the table's definition by replacing it: the old column and constraint rows go, the object
// row is replaced, and the rows are inserted anew. It opens no transaction of its own, so the
// steps hold together as one change when the caller has one open. Temporary tables are not
// written.
void Engine::SaveTable(const TableInfo& t) {
    if (t.db == "temp") return;
    std::string q = QuoteIdent(t.db);
    Exec("DELETE FROM " + q + ".tsql_columns WHERE object_id=" + std::to_string(t.id));
    Exec("DELETE FROM " + q + ".tsql_constraints WHERE object_id=" + std::to_string(t.id));
    {
        sqlite3_stmt* st = Prepare("INSERT OR REPLACE INTO " + q +
                                   ".tsql_objects(id, schema_name, name, type, definition, sqlite_name, "
                                   "create_date, modify_date) VALUES(?1,?2,?3,?4,?5,?6,?7,?7)");
        sqlite3_bind_int64(st, 1, t.id);
        sqlite3_bind_text(st, 2, t.schema.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, t.name.c_str(), -1, SQLITE_TRANSIENT);
        // A type letter of T marks a table type and is stored as the two letters TT, SQL Server's
        // code for it; the other letters are stored as they are.
        std::string type = t.type == 'T' ? "TT" : std::string(1, t.type);
        sqlite3_bind_text(st, 4, type.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, t.definition.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 6, t.sqliteName.c_str(), -1, SQLITE_TRANSIENT);
        // `created` holds ticks as decimal text. An empty one marks a table that is being saved
        // for the first time and takes the present time.
        sqlite3_bind_int64(st, 7, std::stoll(t.created.empty() ? Now() : t.created));
        Step(st);
    }
    sqlite3_stmt* st =
        Prepare("INSERT INTO " + q +
                ".tsql_columns VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17)");
    for (size_t i = 0; i < t.columns.size(); ++i) {
        const ColumnInfo& c = t.columns[i];
        sqlite3_bind_int64(st, 1, t.id);
        // Column numbers count from 1 as in T-SQL's catalog views, so index 0 is stored as column
        // 1. The list's order is the table's column order.
        sqlite3_bind_int64(st, 2, (int64_t)i + 1);
        sqlite3_bind_text(st, 3, c.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, c.type.BaseName(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 5, SysTypeId(c.type.id));
        sqlite3_bind_int(st, 6, c.type.MaxLength());
        sqlite3_bind_int(st, 7, c.type.precision);
        sqlite3_bind_int(st, 8, c.type.scale);
        sqlite3_bind_int(st, 9, c.type.length);
        sqlite3_bind_int(st, 10, c.nullable ? 1 : 0);
        sqlite3_bind_int(st, 11, c.identity ? 1 : 0);
        sqlite3_bind_int64(st, 12, c.seed);
        sqlite3_bind_int64(st, 13, c.increment);
        sqlite3_bind_text(st, 14, c.defaultText.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 15, c.defaultName.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 16, c.computedText.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 17, c.collationName.c_str(), -1, SQLITE_TRANSIENT);
        Step(st);
    }
    st = Prepare("INSERT INTO " + q + ".tsql_constraints VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9)");
    for (const auto& c : t.constraints) {
        sqlite3_bind_int64(st, 1, t.id);
        sqlite3_bind_text(st, 2, c.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, c.kind.c_str(), -1, SQLITE_TRANSIENT);
        // JoinU returns a temporary string that is gone at the end of this line, so
        // SQLITE_TRANSIENT is needed to make SQLite copy the text.
        sqlite3_bind_text(st, 4, JoinU(c.columns).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, c.refTable.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 6, JoinU(c.refColumns).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 7, c.onDelete.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 8, c.onUpdate.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 9, c.checkText.c_str(), -1, SQLITE_TRANSIENT);
        Step(st);
    }
}

// Removes the rows of one object from the four catalog tables, whichever kind of object it is; a
// table has no parameter rows, and that DELETE then finds nothing. The catalog in memory is not
// touched here.
void Engine::DeleteObject(const std::string& sqliteDb, int64_t id) {
    std::string q = QuoteIdent(sqliteDb);
    std::string ids = std::to_string(id);
    Exec("DELETE FROM " + q + ".tsql_objects WHERE id=" + ids);
    Exec("DELETE FROM " + q + ".tsql_columns WHERE object_id=" + ids);
    Exec("DELETE FROM " + q + ".tsql_constraints WHERE object_id=" + ids);
    Exec("DELETE FROM " + q + ".tsql_parameters WHERE object_id=" + ids);
}

void Engine::SaveRoutine(RoutineInfo& r) {
    std::string q = QuoteIdent(r.db);
    sqlite3_stmt* st = Prepare("INSERT OR REPLACE INTO " + q +
                               ".tsql_objects(id, schema_name, name, type, definition, sqlite_name, "
                               "create_date, modify_date) VALUES(?1,?2,?3,?4,?5,'',?6,?6)");
    sqlite3_bind_int64(st, 1, r.id);
    sqlite3_bind_text(st, 2, r.schema.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, r.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, r.type.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, r.definition.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 6, std::stoll(Now()));
    Step(st);
    // The old parameter rows go first: a routine altered from three parameters to two would
    // otherwise keep its third.
    Exec("DELETE FROM " + q + ".tsql_parameters WHERE object_id=" + std::to_string(r.id));
    const Stmt* cs = RoutineCreate(r);
    st = Prepare("INSERT INTO " + q + ".tsql_parameters VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12)");
    auto add = [&](int ord, const std::string& name, const SqlType& t, bool out, bool def,
                   const std::string& ut) {
        sqlite3_bind_int64(st, 1, r.id);
        sqlite3_bind_int(st, 2, ord);
        sqlite3_bind_text(st, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        // A parameter with a type name of its own, such as a table type, is stored under that name
        // and with 243 in place of the SysTypeId number.
        sqlite3_bind_text(st, 4, ut.empty() ? t.BaseName() : ut.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 5, ut.empty() ? SysTypeId(t.id) : 243);
        sqlite3_bind_int(st, 6, t.MaxLength());
        sqlite3_bind_int(st, 7, t.precision);
        sqlite3_bind_int(st, 8, t.scale);
        sqlite3_bind_int(st, 9, t.length);
        sqlite3_bind_int(st, 10, out ? 1 : 0);
        sqlite3_bind_int(st, 11, def ? 1 : 0);
        sqlite3_bind_text(st, 12, ut.c_str(), -1, SQLITE_TRANSIENT);
        Step(st);
    };
    // The result type of a scalar function is stored as parameter 0 with an empty name and marked
    // as output; the declared parameters follow from 1.
    if (r.type == "FN") add(0, "", cs->returnType, true, false, "");
    for (size_t i = 0; i < cs->params.size(); ++i) {
        const Param& p = cs->params[i];
        add((int)i + 1, p.name, p.type, p.output, (bool)p.defaultExpr, p.typeName);
    }
}

// ---- values and expressions
// --------------------------------------------------------------------------------

Prepared& Engine::PrepareFor(const void* key, Frame& f, FunctionRef<void(Prepared&)> build) {
    // The address picks a place in a small table of hints, which spares a map lookup. The low four
    // bits go because they hardly differ between heap objects, and the mask needs a table size
    // that is a power of two. With 256 places, address 0x12340 gives 0x34.
    const std::size_t at = (reinterpret_cast<std::uintptr_t>(key) >> 4) & (preparedHints.size() - 1);
    PreparedHint& hint = preparedHints[at];
    // A hint holds a pointer to the entry in `prepared`, good until entries are erased. Code that
    // erases there has to raise preparedGen, as ForgetBatch and Close do, or an old hint would
    // lead to freed memory.
    if (hint.key != key || hint.gen != preparedGen) hint = {key, &prepared[key], preparedGen};
    auto& slot = *hint.slot;
    // A translation is reused while the version is the one it was made under and, if it uses
    // temporary tables, tempVersion too.
    if (slot && slot->version == version && (!slot->usesTemp || slot->tempVersion == tempVersion)) {
        bool same = true;
        // The SQL text names the SQLite table behind each table variable. Another call of the same
        // routine has its own table under the same variable name, so the names are compared for
        // this frame before the text is reused.
        for (const auto& [var, table] : slot->tableVars) {
            Variable* v = f.Find(var);
            if (!v || !v->table || v->table->sqliteName != table) same = false;
        }
        if (same) return *slot;
    }
    // a statement running further up (a routine that calls itself) must outlive its replacement
    if (slot && slot->stmt && sqlite3_stmt_busy(slot->stmt)) retired.push_back(std::move(slot));
    std::unique_ptr<Prepared> p;
    // A statement nested deeper than SQLite's parser takes is translated again with its deepest parts
    // lifted out as statements of their own (Lift.cpp), more of them at each attempt.
    for (int attempt = 0;; ++attempt) {
        p = std::make_unique<Prepared>();
        p->tablesOf = this;
        {
            // Sets the attempt for the time of the build and puts the old value back even when the
            // build throws, so that a build started inside another one does not change the outer
            // one's number.
            struct Attempt {
                int& now;
                int before;
                ~Attempt() { now = before; }
            } scope{liftAttempt, liftAttempt};
            liftAttempt = attempt;
            build(*p);
        }
        p->version = version;
        if (!p->views.empty() && !p->sql.empty()) p->sql = WithViews(p->views, p->sql);
        // A build that leaves no SQL text needs nothing from SQLite; the entry is stored with a
        // null statement.
        if (p->sql.empty()) break;
        ClearPendingError();
        // Set before the compiling and combined with the other conditions after it, so that what
        // runs while SQLite compiles can still clear it. `authorizing` names the entry being
        // compiled for just that time.
        p->keepsResults = true;
        authorizing = p.get();
        int rc = SQLITE_OK;
        const std::string* failed = &p->sql;
        // The lifted parts are compiled before the main statement, and the first that fails
        // supplies the text for the error.
        for (auto& part : p->parts) {
            rc = PrepareKnown(part->sql.c_str(), (int)part->sql.size(), SQLITE_PREPARE_PERSISTENT, &part->stmt);
            if (rc != SQLITE_OK) {
                failed = &part->sql;
                break;
            }
        }
        if (rc == SQLITE_OK)
            rc = PrepareKnown(p->sql.c_str(), (int)p->sql.size(), SQLITE_PREPARE_PERSISTENT, &p->stmt);
        authorizing = nullptr;
        if (rc != SQLITE_OK) {
            std::string msg = sqlite3_errmsg(db);
            bool tooDeep = msg.find("parser stack overflow") != std::string::npos ||
                           msg.find("Expression tree is too large") != std::string::npos;
            // Goes round again with a higher attempt, which lifts more parts out, until
            // LiftAttempts is used up; then the error is raised like others. The entry of the
            // failed attempt is dropped when p is replaced.
            if (tooDeep && attempt + 1 < LiftAttempts()) continue;
            SqliteError(rc, *failed);
        }
        // its results follow from the tables it reads and the values it binds alone
        p->keepsResults = p->keepsResults && p->stmt && sqlite3_stmt_readonly(p->stmt) &&
                          p->preSteps.empty() && p->assignVars.empty() && !p->usesTemp &&
                          p->tableVars.empty() && !p->target;
        for (const auto& part : p->parts)
            if (!sqlite3_stmt_readonly(part->stmt)) p->keepsResults = false;
        // Names starting with $ stand for session values such as the row count or the last error.
        // They are not among the batch's parameters, so a kept result could not be told apart by
        // them.
        for (const auto& name : p->params)
            if (name.empty() || name[0] == '$') p->keepsResults = false;
        break;
    }
    // An entry replaced in place still fills the slot here and is not counted a second time. What
    // is recorded under the batch lets ForgetBatch find its statements and take their sizes off
    // again.
    if (f.batch && !slot) {
        BatchStatements& of = batchKeys[f.batch];
        of.keys.push_back(key);
        // what the statement takes: its entry, SQLite text and columns, and SQLite's own count
        const size_t sqlBytes = sizeof(Prepared) + 64 + p->sql.capacity() +
                                p->columns.size() * sizeof(ColumnMeta) +
                                p->params.size() * sizeof(std::string);
        size_t stmtBytes = p->stmt ? (size_t)sqlite3_stmt_status(p->stmt, SQLITE_STMTSTATUS_MEMUSED, 0) : 0;
        for (const auto& part : p->parts)
            stmtBytes += sizeof(LiftedPart) + part->sql.capacity() +
                         (part->stmt ? (size_t)sqlite3_stmt_status(part->stmt, SQLITE_STMTSTATUS_MEMUSED, 0) : 0);
        of.sqlBytes += sqlBytes;
        of.stmtBytes += stmtBytes;
        if (of.kept) {
            keptSqlBytes += sqlBytes;
            keptStmtBytes += stmtBytes;
        }
    }
    // building may have bumped the version (a table created for a function result)
    p->version = version;
    p->tempVersion = tempVersion;
    slot = std::move(p);
    return *slot;
}

void Engine::BindParams(Prepared& p, Frame& f) {
    sqlite3_stmt* st = p.stmt;
    // the variables found in this frame before, while its entries stay (VarsSerial)
    const bool known = p.boundSerial == f.varsSerial.value && p.bound.size() == p.params.size();
    if (!known) {
        // Cleared before the search, and the serial is set at the very end. If a variable is
        // missing and the loop throws halfway, the half-filled list is not taken for a complete
        // one next time.
        p.boundSerial = 0;
        p.bound.assign(p.params.size(), nullptr);
    }
    for (size_t i = 0; i < p.params.size(); ++i) {
        int idx = (int)i + 1;
        // Entries for $ names stay null in the list, so they pass this test and are read afresh on
        // each run.
        if (known && p.bound[i]) {
            BindValue(st, idx, p.bound[i]->value, p.bound[i]->type);
            continue;
        }
        const std::string& n = p.params[i];
        if (n[0] == '$') {
            // The innermost caught error is on top of the stack, so a CATCH within a CATCH sees
            // its own. With an empty stack the error values bind NULL. The session values are
            // tested before that and do not depend on it; $xact_state gives -1 for a doomed
            // transaction, 1 for an open one and 0 for none.
            const ErrorInfo* ei = errorStack.empty() ? nullptr : &errorStack.back();
            if (n == "$rowcount")
                sqlite3_bind_int64(st, idx, rowCount);
            else if (n == "$error")
                sqlite3_bind_int64(st, idx, lastError);
            else if (n == "$identity")
                BindValue(st, idx, lastIdentity, SqlType::Decimal(38, 0));
            else if (n == "$scope_identity")
                BindValue(st, idx, scopeIdentity, SqlType::Decimal(38, 0));
            else if (n == "$trancount")
                sqlite3_bind_int64(st, idx, tranCount);
            else if (n == "$nestlevel")
                sqlite3_bind_int64(st, idx, nestLevel);
            else if (n == "$datefirst")
                sqlite3_bind_int64(st, idx, dateFirst);
            else if (n == "$xact_state")
                sqlite3_bind_int64(st, idx, tranCount > 0 ? (doomed ? -1 : 1) : 0);
            else if (!ei)
                sqlite3_bind_null(st, idx);
            else if (n == "$error_number")
                sqlite3_bind_int64(st, idx, ei->number);
            else if (n == "$error_message")
                sqlite3_bind_text(st, idx, ei->message.c_str(), -1, SQLITE_TRANSIENT);
            else if (n == "$error_severity")
                sqlite3_bind_int64(st, idx, ei->severity);
            else if (n == "$error_state")
                sqlite3_bind_int64(st, idx, ei->state);
            else if (n == "$error_line")
                sqlite3_bind_int64(st, idx, ei->line);
            else if (n == "$error_procedure") {
                if (ei->procedure.empty())
                    sqlite3_bind_null(st, idx);
                else
                    sqlite3_bind_text(st, idx, ei->procedure.c_str(), -1, SQLITE_TRANSIENT);
            }
            continue;
        }
        Variable* v = f.Find(n);
        if (!v) {
            RaiseAborting(137, 15, 2, "Must declare the scalar variable \"" + n + "\".");
        }
        p.bound[i] = v;
        BindValue(st, idx, v->value, v->type);
    }
    p.boundSerial = f.varsSerial.value;
}

// Takes the cheapest way that fits: a literal or scalar variable is returned directly, then
// RunDirect may compute the value without SQLite, and otherwise the expression runs as a SELECT of
// one column. `type`, when given, receives the type of the result.
Value Engine::Eval(const Expr& e, Frame& f, SqlType* type) {
    if (e.kind == ExprKind::Literal) {
        if (type) *type = e.type;
        return e.value;
    }
    if (e.kind == ExprKind::Variable) {
        std::string scratch;
        Variable* v = f.Find(Folded(e.key, e.name, scratch));
        // A table variable is no value; it goes on to the translator like an unknown name.
        if (v && !v->table) {
            if (type) *type = v->type;
            return v->value;
        }
    }
    Prepared& p = PrepareExpr(e, f);
    // A negative directState means the expression has not been planned yet, so the planning
    // happens once per translation. RunDirect may still decline a run, and then the SQLite
    // statement is used.
    if (p.directState < 0) PlanDirect(p, f, {&e});
    Value v;
    if (p.directState > 0 && RunDirect(p.direct[0], f, v)) {
        if (type) *type = p.columns[0].type;
        return v;
    }
    // Has to come before the pre-steps and the binding: if this expression is already running
    // further up, it swaps in a statement of its own, and binding to the running one would fail.
    Reentry again(*this, p);
    for (auto& pre : p.preSteps)
        pre(f);
    BindParams(p, f);
    ClearPendingError();
    int rc = sqlite3_step(p.stmt);
    if (rc == SQLITE_ROW) {
        // The value is read before the reset, which ends the life of the row's data in SQLite.
        v = ReadColumn(p.stmt, 0, p.columns[0].type);
        sqlite3_reset(p.stmt);
    } else {
        sqlite3_reset(p.stmt);
        // A statement that ends without a row is no error here; the value stays NULL.
        if (rc != SQLITE_DONE) SqliteError(rc, p.sql);
    }
    if (type) *type = p.columns[0].type;
    return v;
}

// Keyed by the address of the expression node, so the node has to live as long as the entry or be
// released through ForgetBatch. PrepareCond uses the same map with the same kind of key: one node
// is to be prepared in one of the two forms, or the second caller would get the first one's
// statement.
Prepared& Engine::PrepareExpr(const Expr& e, Frame& f) {
    return PrepareFor(&e, f, [&](Prepared& p) {
        Translator tr(*this, f, p);
        TExpr t = tr.Expr(e, nullptr);
        p.sql = "SELECT " + t.sql;
        ColumnMeta m;
        m.type = t.type;
        p.columns.push_back(m);
    });
}

// The CASE turns SQL's three truth values into two: with @a NULL, the condition @a = 1 is unknown,
// takes the ELSE branch and counts as false, as IF and WHILE need it.
Prepared& Engine::PrepareCond(const Expr& e, Frame& f) {
    return PrepareFor(&e, f, [&](Prepared& p) {
        Translator tr(*this, f, p);
        p.sql = "SELECT CASE WHEN " + tr.Cond(e, nullptr) + " THEN 1 ELSE 0 END";
    });
}

bool Engine::EvalCond(const Expr& e, Frame& f) {
    Prepared& p = PrepareCond(e, f);
    Reentry again(*this, p);
    for (auto& pre : p.preSteps)
        pre(f);
    BindParams(p, f);
    ClearPendingError();
    int rc = sqlite3_step(p.stmt);
    bool r = false;
    if (rc == SQLITE_ROW) {
        r = sqlite3_column_int(p.stmt, 0) != 0;
        sqlite3_reset(p.stmt);
    } else {
        // The SELECT yields one row whenever it works, so ending without a row is treated as a
        // failure here, unlike in Eval.
        sqlite3_reset(p.stmt);
        SqliteError(rc, p.sql);
    }
    return r;
}

void Engine::Assign(Variable& v, const Value& val, const SqlType& from, const std::string& op,
                    const std::string& name) {
    (void)op;
    (void)name;
    v.value = Convert(val, from, v.type);
}

// A statement that is still being stepped, as when a function calls itself, cannot be bound or
// reset without ending the outer run. A second statement of the same text takes its place while
// this object lives, and the destructor finalizes it and puts the outer one back. An idle
// statement is used as it is.
Reentry::Reentry(Engine& e, Prepared& prepared) : p(prepared) {
    if (!p.stmt || !sqlite3_stmt_busy(p.stmt)) return;
    sqlite3_stmt* fresh = nullptr;
    int rc = sqlite3_prepare_v2(e.db, p.sql.c_str(), (int)p.sql.size(), &fresh, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(fresh);
        e.SqliteError(rc, p.sql);
    }
    outer = p.stmt;
    p.stmt = fresh;
}

Reentry::~Reentry() {
    if (!outer) return;
    sqlite3_finalize(p.stmt);
    p.stmt = outer;
}

// Steps the query in one of three ways: rows go into variables for SELECT @x = ..., or to the
// sink, or are just counted when neither applies. It returns the number of rows and stores it as
// the row count; a failed query leaves the row count unchanged.
int64_t Engine::RunQuery(Prepared& p, Frame& f, bool toClient) {
    // A statement whose result depends on more than tables and parameters spoils the recording of
    // the whole batch, including one run deep inside a function.
    if (recording && !p.keepsResults) recording->ok = false;
    Reentry again(*this, p);
    for (auto& pre : p.preSteps)
        pre(f);
    BindParams(p, f);
    sqlite3_stmt* st = p.stmt;
    int64_t n = 0;
    ClearPendingError();
    bool assigning = !p.assignVars.empty();
    // The target variables are found before the first step, so an undeclared one fails before rows
    // are read and the loop does no lookups.
    std::vector<Variable*> targets;
    if (assigning) {
        targets.reserve(p.assignVars.size());
        for (const auto& name : p.assignVars) {
            Variable* v = f.Find(name);
            if (!v) {
                RaiseAborting(137, 15, 2, "Must declare the scalar variable \"" + name + "\".");
            }
            targets.push_back(v);
        }
    }
    // Borrows a row of values from the engine so that a query does not allocate a new one. A query
    // started while this one runs takes another row from the list, so the two do not overwrite
    // each other.
    struct RowBuffer {
        Engine& e;
        std::vector<Value> row;
        RowBuffer(Engine& engine, size_t columns) : e(engine) {
            // The room is reserved here because the destructor gives the row back, and an
            // allocation failing there could not be reported.
            if (e.spareRows.capacity() == 0) e.spareRows.reserve(8); // given back without allocating
            if (!e.spareRows.empty()) {
                row = std::move(e.spareRows.back());
                e.spareRows.pop_back();
            }
            row.resize(columns);
        }
        ~RowBuffer() {
            if (e.spareRows.size() >= 8) return;
            // the values stay, each read over by the next query's row, so that their texts keep their
            // room; a text of more than a short room goes, and so does a row that would keep much
            size_t kept = 0;
            for (Value& v : row) {
                const size_t room = v.Str().capacity();
                // Up to 15 characters commonly sit inside the string object itself, so nothing is
                // gained by dropping them. The sum limits the row as a whole: twenty texts with
                // room for 200 make 4000 and stay, while the next one brings 4200 and is released.
                if (room <= 15) continue;
                if (room > 256 || (kept += room) > 4096) v = Value();
            }
            e.spareRows.push_back(std::move(row));
        }
        RowBuffer(const RowBuffer&) = delete;
        RowBuffer& operator=(const RowBuffer&) = delete;
    } buffer(*this, p.columns.size());
    std::vector<Value>& row = buffer.row;
    bool started = false;
    int rc;
    // Restores the outer query's targets at the end, whichever way this query ends, because a
    // query run from within another would otherwise leave its own list behind.
    struct Live {
        Engine& e;
        const std::vector<Variable*>* before;
        ~Live() { e.liveTargets = before; }
    } live{*this, liveTargets};
    if (assigning) liveTargets = &targets;
    try {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (assigning) {
                // The variables are assigned again for each row, so the last row's values remain:
                // over the rows 1, 2, 3 the variable ends as 3. A query without rows leaves them
                // as they were.
                for (size_t i = 0; i < targets.size(); ++i)
                    targets[i]->value = Convert(ReadColumn(st, (int)i, p.columns[i].type), p.columns[i].type,
                                                targets[i]->type);
            } else if (toClient) {
                // The columns are announced with the first row, so a query that fails before it
                // sends nothing. For an empty result they are sent after the loop.
                if (!started) {
                    sink->OnResultSet(p.columns);
                    started = true;
                }
                for (size_t i = 0; i < row.size(); ++i)
                    ReadColumnInto(st, (int)i, p.columns[i].type, row[i]);
                sink->OnRowToKeep(row);
            }
            ++n;
        }
    } catch (...) {
        // The statement is reset first, so it is idle before the sink is called again. A result
        // set that was begun is closed before the error goes on, which gives the client a complete
        // sequence of calls.
        sqlite3_reset(st);
        if (started) sink->OnResultEnd(n);
        throw;
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        if (started) sink->OnResultEnd(n);
        SqliteError(rc, p.sql);
    }
    if (toClient && !assigning) {
        if (!started) sink->OnResultSet(p.columns);
        sink->OnResultEnd(n);
    }
    rowCount = n;
    return n;
}

// ---- batches
// -----------------------------------------------------------------------------------------------

namespace {

// The variable of a parameter: its name folded, with the @ a client may leave out (most names come
// folded already and are taken as they are).
const std::string& ParameterVariable(const std::string& name, std::string& scratch) {
    // Returns either the name itself or `scratch`, so the result is good while both live and
    // scratch is not reused. @id comes back untouched, while Id becomes @id. Bytes from 0x80 up go
    // through Fold, as their case cannot be judged here.
    bool folded = !name.empty() && name[0] == '@';
    for (size_t i = 0; folded && i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        folded = c < 0x80 && !(c >= 'A' && c <= 'Z');
    }
    if (folded) return name;
    return scratch = Fold(!name.empty() && name[0] == '@' ? name : "@" + name);
}

// The value of a parameter's variable: the parameter's converted to its type (an integer in the type's
// range as it is).
void SetParameterValue(Value& into, const Parameter& p) {
    const Value& v = p.value;
    if (v.IsNull()) {
        into = Value();
        return;
    }
    // Spares the conversion for whole numbers that fit. The range test matters for Int: 3000000000
    // does not pass it and goes to Convert, which has to deal with the overflow.
    if (v.Kind() == ValueKind::Int &&
        (p.type.id == TypeId::BigInt ||
         (p.type.id == TypeId::Int && v.AsInt() >= INT32_MIN && v.AsInt() <= INT32_MAX))) {
        into.AssignNumber(ValueKind::Int, v.AsInt(), 0);
        return;
    }
    into = Convert(v, NaturalType(v), p.type);
}

// Only SELECTs that write nothing (no INTO) and session options.
bool OnlyQueriesOf(const Batch& b) {
    if (b.statements.empty()) return false;
    for (const auto& s : b.statements) {
        if (!s) return false;
        if (s->kind == StmtKind::SetOption) continue;
        if (s->kind != StmtKind::Select || !s->query) return false;
        // For a UNION the tree leans to the left, and INTO belongs to its first SELECT, so the
        // walk goes down the left side until it reaches one.
        const QueryExpr* q = s->query.get();
        while (!q->spec && q->left)
            q = q->left.get();
        if (!q->spec || !q->spec->into.empty()) return false;
    }
    return true;
}

// How many of the batch's first statements read and write nothing: DECLAREs of scalar variables, SET of a
// variable, SELECTs without INTO.
size_t LeadingReads(const Batch& b) {
    // Counts from the front and stops at the first statement of another kind: DECLARE @a, SELECT,
    // INSERT, SELECT gives 2. The declaration of a table variable ends the count too, because it
    // makes a table.
    size_t n = 0;
    for (const auto& s : b.statements) {
        if (!s) break;
        if (s->kind == StmtKind::Declare) {
            bool table = false;
            for (const auto& d : s->decls)
                table = table || d.isTable;
            if (table) break;
        } else if (s->kind == StmtKind::Select && s->query) {
            const QueryExpr* q = s->query.get();
            while (!q->spec && q->left)
                q = q->left.get();
            if (!q->spec || !q->spec->into.empty()) break;
        } else if (s->kind != StmtKind::Set) {
            break;
        }
        ++n;
    }
    return n;
}

bool OnlyQueries(const Batch& b) {
    // The answer is kept on the batch, with a negative number meaning not yet asked; a parsed
    // batch that runs often is walked through once.
    if (b.onlyQueries < 0) b.onlyQueries = OnlyQueriesOf(b) ? 1 : 0;
    return b.onlyQueries != 0;
}

// SELECTs alone, none of them with INTO.
bool SelectsOnly(const Batch& b) {
    // Stricter than OnlyQueries, which lets session options pass. A replayed result would not set
    // the option again, so batches with one are not kept.
    if (b.selectsOnly < 0) {
        bool only = !b.statements.empty();
        for (const auto& s : b.statements)
            if (!s || s->kind != StmtKind::Select) only = false;
        b.selectsOnly = only && OnlyQueries(b) ? 1 : 0;
    }
    return b.selectsOnly != 0;
}

// Records what a batch of queries gives its sink, to be kept (Results.cpp); it is the engine's
// recording while it lives.
class Recorder : public ResultSink {
public:
    // Publishes its recording as the engine's current one, which is how RunQuery can mark it as
    // unfit; the destructor takes the pointer back before the recording is gone.
    Recorder(ResultCache& cache, ResultRecording*& current) : cache_(cache), current_(current) {
        current_ = &rec_;
    }
    ~Recorder() override { current_ = nullptr; }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void OnResultSet(const std::vector<ColumnMeta>& columns) override {
        if (!rec_.ok) return;
        rec_.batch.sets.emplace_back();
        rec_.batch.sets.back().columns = cache_.Columns(columns);
        rec_.bytes += sizeof(KeptResultSet);
    }
    void OnRow(const std::vector<Value>& row) override {
        if (!rec_.ok || rec_.batch.sets.empty()) return;
        rec_.batch.sets.back().rows.push_back(row);
        // An estimate of the memory taken. Texts of up to 15 characters are counted with the Value
        // itself, longer ones with their length and closing byte.
        rec_.bytes += sizeof(row) + row.size() * sizeof(Value);
        for (const Value& v : row)
            if (v.Str().size() > 15) rec_.bytes += v.Str().size() + 1;
        // One result may take a quarter of the cache: with a budget of 8 MB, recording stops at
        // more than 2 MB and the copied rows are released at once. The client still receives its
        // rows, as the recorder merely listens.
        if (rec_.bytes > cache_.Budget() / 4) Drop(); // too big to be kept: stop copying
    }
    void OnResultEnd(int64_t) override {}
    // A kept batch consists of result sets. One that also gave messages, errors or row counts
    // could not be played back in full, so the recording is given up.
    void OnMessage(const std::string&) override { Drop(); }
    void OnError(const SqlError&) override { Drop(); }
    void OnRowsAffected(int64_t) override { Drop(); }

    // The batch kept, or nullptr.
    const KeptBatch* Keep(std::string key, const WalStamp& stamp) {
        if (!rec_.ok) return nullptr;
        auto& reads = rec_.reads;
        // The tables read were noted once per use; sorted and without repeats they form the list
        // handed to the cache. The recording is moved out here, so this is to be called once, at
        // the end.
        std::sort(reads.begin(), reads.end());
        reads.erase(std::unique(reads.begin(), reads.end()), reads.end());
        return cache_.Put(std::move(key), stamp, std::move(rec_.batch), rec_.bytes, reads, rec_.readsAll);
    }

private:
    void Drop() {
        rec_.ok = false;
        rec_.batch = KeptBatch();
        rec_.bytes = 0;
    }
    ResultCache& cache_;
    ResultRecording*& current_;
    ResultRecording rec_;
};

} // namespace

// Fills a map entry given back by an earlier batch, which saves an allocation per variable. If the
// frame already has the name, as when two parameters fold to the same one, the entry returns to
// the spares and the existing variable is used.
Variable& Engine::TakeVariable(Frame& f, const std::string& name) {
    if (spareVarEntries.empty()) return f.vars[name];
    auto entry = std::move(spareVarEntries.back());
    spareVarEntries.pop_back();
    entry.key() = name;
    auto put = f.vars.insert(std::move(entry));
    if (!put.inserted) spareVarEntries.push_back(std::move(put.node)); // the frame had it already
    return put.position->second;
}

namespace {
constexpr size_t kSpareEntries = 64, kSpareBuckets = 256;
// The parameters whose variables are kept from batch to batch (Engine::KeptParameters), at most.
constexpr size_t kKeptParameters = 64;
} // namespace

// Empties the map into the spare entries, at most 64 of them. Each variable is reset on the way,
// so large values and table references are not held until the next batch. The room is reserved
// first, so the push_back calls below do not allocate.
void Engine::GiveBackEntries(VariableMap& vars) noexcept {
    if (spareVarEntries.capacity() < kSpareEntries) spareVarEntries.reserve(kSpareEntries);
    while (!vars.empty()) {
        auto entry = vars.extract(vars.begin());
        if (spareVarEntries.size() >= kSpareEntries) continue; // freed here
        entry.mapped() = Variable();
        spareVarEntries.push_back(std::move(entry));
    }
}

void Engine::GiveBackVariables(Frame& f) noexcept {
    GiveBackEntries(f.vars);
    // Prepared statements keep pointers to the variables just taken out. A new serial makes
    // BindParams search again instead of using them.
    f.varsSerial.Renew();
    // The empty map is set aside with its buckets for the next batch, unless a batch with very
    // many variables has made it large.
    if (f.vars.bucket_count() <= kSpareBuckets) f.vars.swap(spareVars);
}

// Keeps the outer batch's parameter variables for a next batch with the same names and types, so
// that statements find them still bound. The frame's map moves into keptParameters together with
// its serial. If something does not fit, it falls back to giving everything back.
void Engine::KeepParameters(Frame& top, size_t count, std::string& key, bool keep) noexcept {
    KeptParameters& kept = keptParameters;
    // the batch ran on the kept variables (RunBatch), or on variables made for it (parameterSlots)
    const bool adopted = kept.serial != 0 && kept.serial == top.varsSerial.value;
    const std::vector<Variable*>& slots = adopted ? kept.slots : parameterSlots;
    // A batch that failed while its parameters were being filled has fewer slots than parameters,
    // and such a half set is not kept.
    if (keep && slots.size() != count) keep = false;
    for (const Variable* v : slots)
        if (!v) keep = false;
    if (keep) {
        // what the batch declared goes; the parameters and the shapes' hidden variables stay, large
        // values let go
        if (spareVarEntries.capacity() < kSpareEntries) spareVarEntries.reserve(kSpareEntries);
        bool letGo = false;
        // as many variables as parameters, each parameter's its own: the parameters' alone
        const bool onlyParameters =
            top.vars.size() == count && (adopted ? kept.distinct : parameterSlotsDistinct);
        for (auto it = top.vars.begin(); it != top.vars.end();) {
            Variable* v = &it->second;
            const bool hidden = it->first.size() > 1 && it->first[1] == '\x01';
            if (!onlyParameters && !hidden && std::find(slots.begin(), slots.end(), v) == slots.end()) {
                // The iterator is moved on before the entry leaves the map, since extract makes
                // the iterator of that entry useless.
                auto entry = top.vars.extract(it++);
                letGo = true;
                if (spareVarEntries.size() < kSpareEntries) {
                    entry.mapped() = Variable();
                    spareVarEntries.push_back(std::move(entry));
                }
                continue;
            }
            v->table.reset();
            if (v->value.Str().capacity() > 256) v->value = Value();
            ++it;
        }
        // beyond them, the hidden variables of many earlier shapes: not kept
        if (top.vars.size() > count + kKeptParameters) keep = false;
        if (letGo) top.varsSerial.Renew(); // what the statements found of the entries gone
    }
    if (!keep) {
        GiveBackEntries(kept.vars);
        kept.key.clear();
        kept.slots.clear();
        kept.serial = 0;
        GiveBackVariables(top);
        return;
    }
    if (!adopted) {
        GiveBackEntries(kept.vars); // the parameters kept before, of other names or types
        kept.slots.swap(parameterSlots);
        kept.distinct = parameterSlotsDistinct;
        kept.key.swap(key);
    }
    // Swapping the maps leaves the variables at their addresses, so the slots and the pointers in
    // prepared statements stay good. The serial goes along with them, and the frame takes a new
    // one so that two maps do not carry the same.
    kept.vars.swap(top.vars);
    kept.serial = top.varsSerial.value;
    top.varsSerial.Renew();
    // the map left to the frame is empty: the spare one keeps the larger room of buckets
    if (top.vars.bucket_count() <= kSpareBuckets && top.vars.bucket_count() > spareVars.bucket_count())
        top.vars.swap(spareVars);
}

// Runs one text with its parameters and sends what it gives to the sink; SQL errors are reported
// there and counted, not thrown. Early returns rely on the guard objects declared on the way. They
// run in reverse order: the read transaction ends before the variables are given back, and the
// stop state is cleared last.
BatchOutcome Engine::RunBatch(std::string_view text, std::vector<Parameter>* params, ResultSink& s) {
    BatchOutcome out;
    // The command time-out counts from the start of the outer batch; its end, whichever way it ends,
    // leaves no transaction of a stopped batch open.
    struct StopScope {
        Engine& e;
        bool outer;
        ~StopScope() {
            if (!outer) return;
            // A stopped batch could otherwise leave its transaction open with nobody to end it.
            // This is a destructor, so a failure of the rollback is swallowed.
            if (e.stopped != Stop::None && e.tranCount > 0) {
                try {
                    e.RollbackAll();
                } catch (...) {
                }
            }
            e.stopped = Stop::None;
            e.deadline = std::chrono::steady_clock::time_point::max();
        }
    } stopScope{*this, frames.empty()};
    // The time starts with the outermost batch; a batch run from within another goes on under the
    // deadline already set.
    if (stopScope.outer) {
        stopped = Stop::None;
        deadline = commandTimeoutSeconds > 0
                       ? (options.clock ? options.clock() : std::chrono::steady_clock::now()) +
                             std::chrono::seconds(commandTimeoutSeconds)
                       : std::chrono::steady_clock::time_point::max();
    }
    // a batch of queries run again while the file stayed as it was gives what it gave (Results.cpp)
    bool mayKeep = results.On() && KeptResults() && walStamps && tranCount == 0 && frames.empty();
    // A kept result holds result sets alone, so a batch that returns values through output
    // parameters has to run.
    if (mayKeep && params)
        for (const auto& p : *params)
            if (p.output) mayKeep = false;
    std::string resultKey;
    // A hit ends here, before the text is parsed, a frame is filled or a lock is taken. With
    // nothing kept, even the making of the key is skipped.
    if (mayKeep && !results.Empty()) {
        resultKey = ResultKey(text, params);
        if (ReplayResults(resultKey, s)) return out;
    }
    ResultSink* savedSink = sink;
    sink = &s;
    struct Restore {
        Engine& e;
        ResultSink* saved;
        ~Restore() { e.sink = saved; }
    } restore{*this, savedSink};
    int errors = 0;
    // Stands between the engine and the caller's sink: it counts the errors for the outcome and
    // passes a copy of the calls to the recorder when there is one.
    struct Counting : ResultSink {
        ResultSink& inner;
        int& errors;
        ResultSink* record = nullptr; // the recording of a batch that may be kept
        Counting(ResultSink& i, int& e) : inner(i), errors(e) {}
        void OnResultSet(const std::vector<ColumnMeta>& c) override {
            if (record) record->OnResultSet(c);
            inner.OnResultSet(c);
        }
        void OnRow(const std::vector<Value>& r) override {
            if (record) record->OnRow(r);
            inner.OnRow(r);
        }
        // The recorder comes first because the inner sink may move the values out of the row, and
        // a copy made after that could be empty.
        void OnRowToKeep(std::vector<Value>& r) override {
            if (record) record->OnRow(r);
            inner.OnRowToKeep(r);
        }
        void OnResultEnd(int64_t n) override {
            if (record) record->OnResultEnd(n);
            inner.OnResultEnd(n);
        }
        void OnMessage(const std::string& t) override {
            if (record) record->OnMessage(t);
            inner.OnMessage(t);
        }
        void OnError(const SqlError& e) override {
            ++errors;
            if (record) record->OnError(e);
            inner.OnError(e);
        }
        void OnRowsAffected(int64_t n) override {
            if (record) record->OnRowsAffected(n);
            inner.OnRowsAffected(n);
        }
    } counting(s, errors);
    sink = &counting;
    struct RestoreOrder {
        DateOrder saved = CurrentDateOrder();
        ~RestoreOrder() { SetCurrentDateOrder(saved); }
    } restoreOrder;
    SetCurrentDateOrder(dateOrder);
    std::string paramsKey;
    if (params) {
        // a key, never read back: each type's code as its bytes
        size_t size = 1;
        // Each parameter takes its name, two separator bytes and eight bytes of type code, and one
        // byte stands in front: a single @id needs 1 + 3 + 2 + 8 = 14. The size has to agree with
        // what the loop below writes, as that writes through a bare pointer.
        for (const auto& p : *params)
            size += p.name.size() + 2 + sizeof(int64_t);
        paramsKey.resize(size);
        char* at = paramsKey.data();
        *at++ = '\x1e';
        for (const auto& p : *params) {
            std::memcpy(at, p.name.data(), p.name.size());
            at += p.name.size();
            *at++ = ':';
            const int64_t code = TypeCode(p.type);
            std::memcpy(at, &code, sizeof code);
            at += sizeof code;
            *at++ = ';';
        }
    }
    Frame top;
    // The outer batch's variables: those the batch before kept when its parameters had the same names
    // and types (KeptParameters), else made of the entries the batch before gave back. A text with the
    // shapes' marker byte keeps none (its hidden variables could be named by it).
    const bool keepsParameters = stopScope.outer && params && !params->empty() &&
                                 params->size() <= kKeptParameters &&
                                 text.find('\x01') == std::string_view::npos;
    const bool sameParameters =
        keepsParameters && keptParameters.serial != 0 && keptParameters.key == paramsKey;
    // Declared after `top` and so destroyed before it, while the variables still exist. It runs on
    // the early returns as well, so a batch that fails to parse also gives its map back.
    struct GiveBack {
        Engine& e;
        Frame& f;
        bool outer, keep;
        size_t count;
        std::string& key;
        ~GiveBack() {
            if (!outer) return;
            if (keep)
                e.KeepParameters(f, count, key, true);
            else
                e.GiveBackVariables(f);
        }
    } giveBack{*this, top, stopScope.outer, keepsParameters, params ? params->size() : 0, paramsKey};
    // The frame takes the kept variables and their serial, so statements prepared by the batch
    // before may use the pointers they hold. keptParameters is left with the frame's empty map
    // until KeepParameters fills it again.
    if (sameParameters) {
        top.vars.swap(keptParameters.vars);
        top.varsSerial.value = keptParameters.serial;
    } else if (stopScope.outer) {
        top.vars.swap(spareVars);
        if (keepsParameters) {
            parameterSlots.clear();
            parameterSlotsDistinct = false;
        }
    }
    std::shared_ptr<Batch> batch;
    // the parsed batches kept within their room once the batch has ended, whichever way it ends
    struct KeepInRoom {
        Engine& e;
        const std::shared_ptr<Batch>& batch;
        ~KeepInRoom() {
            if (e.frames.empty()) e.KeepBatchesInRoom(batch.get());
        }
    } keepInRoom{*this, batch};
    try {
        batch = BatchFor(text, paramsKey, top);
    } catch (SqlError& e) {
        counting.OnError(e);
        out.errorCount = errors;
        return out;
    } catch (const std::exception& e) {
        SqlError se(102, 15, 1,
                    std::string("Incorrect syntax: a number or name is out of range (") + e.what() + ").", 1);
        counting.OnError(se);
        out.errorCount = errors;
        return out;
    }
    // PrepareFor files the statements it makes under this pointer, so that they can be released
    // together with the batch.
    top.batch = batch.get();
    // A batch of SELECTs alone run before is recorded to be kept, under the file's stamp read before its
    // snapshot.
    WalStamp stamp{};
    std::optional<Recorder> recorder;
    if (mayKeep && SelectsOnly(*batch) && results.RanBefore(ResultKeyHash(text, params, paramsKey)) &&
        ReadWalStamp(stamp)) {
        if (resultKey.empty()) resultKey = ResultKey(text, params);
        // If another session commits between the reading of the stamp and the snapshot, the result
        // stands under an older stamp and is simply not found again. Reading the stamp afterwards
        // could offer old rows as current ones.
        recorder.emplace(results, recording);
        counting.record = &*recorder;
    }
    // Outside a transaction a batch of queries alone reads in one SQLite transaction: the check of the
    // catalog and its statements share one read lock (and one snapshot) instead of taking one each.
    // A batch that writes reads so up to its first statement that may write: its leading declarations,
    // SETs and SELECTs without INTO share the check's read lock and snapshot, ended (ExecGuarded)
    // before that statement takes its own.
    struct ReadTransaction {
        Engine& e;
        bool open = false;
        ~ReadTransaction() {
            e.readEndsBefore = nullptr;
            e.leadingRead = nullptr;
            // ended before a statement that may write (ExecGuarded): a transaction open now is that one's
            if (open && !sqlite3_get_autocommit(e.db)) {
                sqlite3_stmt* st = e.Own(kCommit);
                sqlite3_step(st);
                sqlite3_reset(st);
            }
        }
    } readTransaction{*this};
    const bool onlyQueries = OnlyQueries(*batch);
    const size_t leadingReads = tranCount == 0 && !onlyQueries && frames.empty() ? LeadingReads(*batch) : 0;
    if (tranCount == 0 && (onlyQueries || leadingReads > 0)) {
        // BEGIN takes no lock by itself; the first read does. It fails when a transaction is
        // already open, and `open` then stays false, so that this batch does not end a transaction
        // it did not start.
        sqlite3_stmt* st = Own(kBegin);
        Own(kCommit); // prepared now: the transaction's end prepares nothing
        readTransaction.open = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
        // The statement after the leading reads marks the end: with two reads before an INSERT it
        // is the one at index 2, and ExecGuarded commits before it runs. If the whole batch
        // consists of reads no mark is set and the destructor ends the transaction.
        if (readTransaction.open && leadingReads > 0 && leadingReads < batch->statements.size()) {
            readEndsBefore = batch->statements[leadingReads].get();
            leadingRead = &readTransaction.open;
        }
    }
    try {
        CheckCatalogFresh();
    } catch (SqlError& e) {
        counting.OnError(e);
        out.errorCount = errors;
        return out;
    }
    scopeIdentity = Value(); // SCOPE_IDENTITY() belongs to the batch; @@IDENTITY to the session
    // a value that does not convert to its parameter's type is the batch's error, as any other
    try {
        // The same key means the same parameters in the same order, so each value goes straight
        // into its slot without a lookup by name.
        if (params && sameParameters) {
            for (size_t i = 0; i < params->size(); ++i) {
                const Parameter& p = (*params)[i];
                Variable& v = *keptParameters.slots[i];
                v.type = p.type;
                SetParameterValue(v.value, p);
            }
        } else if (params) {
            top.vars.reserve(top.vars.size() + params->size());
            if (keepsParameters) parameterSlots.reserve(params->size());
            const size_t before = top.vars.size();
            std::string scratch;
            for (const auto& p : *params) {
                const std::string& name = ParameterVariable(p.name, scratch);
                Variable& v = stopScope.outer ? TakeVariable(top, name) : top.vars[name];
                v.type = p.type;
                SetParameterValue(v.value, p);
                if (keepsParameters) parameterSlots.push_back(&v);
            }
            // Compares how many variables came in with the number of parameters. @Id and @ID fold
            // to one variable, so two parameters add one entry and the result is false.
            parameterSlotsDistinct = top.vars.size() - before == params->size();
        }
    } catch (SqlError& e) {
        counting.OnError(e);
        out.errorCount = errors;
        return out;
    }
    frames.push_back(&top);
    try {
        // Runs before the first statement, so an error found here ends the batch with nothing
        // executed. The frame is already on the stack and has to be taken off again by hand, since
        // the guard comes later.
        CompileScope(batch->statements, top, &batch->statements);
    } catch (SqlError& e) {
        frames.pop_back();
        ReportError(e, top, nullptr);
        out.errorCount = errors;
        return out;
    }
    // A batch that is a single EXEC is treated as a procedure call, and the procedure's return
    // status goes into the outcome.
    bool singleExec = batch->statements.size() == 1 && batch->statements[0]->kind == StmtKind::Exec;
    try {
        // The guard lives inside the try block, so the frame's temporary tables are dropped before
        // the handler below reports the error.
        FrameGuard guard{*this, top};
        Flow fl = ExecList(batch->statements, top);
        if (fl == Flow::Return && singleExec) {
        }
    } catch (const std::exception& e) {
        // a failure that is not an SQL error (out of memory, a number out of range...) ends the batch too
        SqlError se(40002, 16, 1, std::string("The embedded engine failed to run the batch: ") + e.what());
        // An SqlError is reported as itself; other exceptions get the general text made above.
        const SqlError* sqlErr = dynamic_cast<const SqlError*>(&e);
        SqlError report = sqlErr ? *sqlErr : se;
        ReportError(report, top, nullptr);
        if (xactAbort && tranCount > 0) RollbackAll();
    }
    frames.pop_back();
    // Statements and catalogs set aside during the batch could still have been in use further up.
    // With no frame left nothing is running, and they can be released.
    if (frames.empty()) {
        retired.clear();
        retiredCatalogs.clear();
    }
    // A transaction doomed by an error under XACT_ABORT may outlive the CATCH block but not the
    // batch. It is rolled back here, and the client is told with error 3998.
    if (doomed && tranCount > 0) {
        RollbackAll();
        SqlError e(3998, 16, 1,
                   "Uncommittable transaction is detected at the end of the batch. The transaction is rolled "
                   "back.",
                   1);
        counting.OnError(e);
    }
    doomed = false;
    if (singleExec) {
        out.hasReturnStatus = true;
        out.returnStatus = top.returnStatus;
    }
    if (params) {
        // Read back after the frame has ended, which dropped its tables but left its variables.
        // Parameters that are not output keep the caller's value.
        for (auto& p : *params) {
            if (!p.output) continue;
            std::string scratch;
            Variable* v = top.Find(ParameterVariable(p.name, scratch));
            if (v) p.value = v->value;
        }
    }
    // A result is kept when the batch ran without errors and the recording is still whole. The
    // sink may then add something of its own, which is stored along with the kept batch.
    if (recorder && errors == 0)
        if (const KeptBatch* kept = recorder->Keep(std::move(resultKey), stamp)) {
            KeptAside aside;
            s.OnKeptAside(aside);
            results.Aside(*kept, std::move(aside));
        }
    out.errorCount = errors;
    return out;
}

// Drops what the batch or routine created for itself. It is called from FrameGuard's destructor,
// possibly while an error is under way, so failures of the SQL are swallowed.
void Engine::EndFrame(Frame& f) {
    for (const std::string& t : f.tempTables) {
        auto it = tempCatalog.objects->tables.find(Key("dbo", t));
        if (it == tempCatalog.objects->tables.end()) continue;
        try {
            Exec("DROP TABLE IF EXISTS " + it->second->SqlRef());
        } catch (...) {
        }
        tempCatalog.objects->tables.erase(it);
        // Translations that use temporary tables are made again, as the name may next stand for
        // another table or none.
        ++tempVersion;
    }
    f.tempTables.clear();
    for (auto& tv : f.tableVars) {
        try {
            Exec("DROP TABLE IF EXISTS " + tv->SqlRef());
        } catch (...) {
            // SQLite drops no table while a statement of the connection runs: emptied and kept instead
            try {
                Exec("DELETE FROM " + tv->SqlRef());
                keptTableVars[tv->sqliteName] = tv->definition;
            } catch (...) {
            }
            try {
                // Takes out SQLite's counter for the emptied table, so that its identity values
                // start over at the next use. The table sqlite_sequence need not exist, and the
                // failure is then ignored.
                Exec("DELETE FROM " + QuoteIdent(tv->db) +
                     ".sqlite_sequence WHERE name=" + QuoteString(Unquote(tv->sqliteName)));
            } catch (...) {
            }
        }
    }
    f.tableVars.clear();
}

// Hands a Break, Continue or Return up at once; the statements after it do not run.
Flow Engine::ExecList(const std::vector<StmtPtr>& list, Frame& f) {
    for (const auto& s : list) {
        Flow fl = ExecGuarded(*s, f);
        if (fl != Flow::Normal) return fl;
    }
    return Flow::Normal;
}

// Severity 10 and below is information and goes out as a message, which does not count as an error
// in RunBatch; higher ones go to OnError. The statement's line is filled in when the error has
// none yet.
void Engine::ReportError(SqlError& e, Frame& f, const Stmt* s) {
    if (e.Line() == 0 && s) e.SetLine(s->line);
    e.PlaceIn(f.procName);
    lastError = e.Number();
    if (e.Severity() <= 10) {
        sink->OnMessage(e.Message());
        return;
    }
    sink->OnError(e);
}

void Engine::RollbackAll() {
    // SQLite may have rolled back by itself after some errors, and ROLLBACK then fails because
    // nothing is open. The counters are reset in either case, so they agree with SQLite
    // afterwards.
    try {
        Exec("ROLLBACK");
    } catch (...) {
    }
    tranCount = 0;
    doomed = false;
    dataVersion = -1; // a change of the catalog rolled back: the next batch reads the catalog again
    KeepIdentities();
}

void Engine::KeepIdentities() {
    // identity values handed out inside the rolled back transaction are not handed out again
    for (const auto& [key, value] : identitiesUsed) {
        // The key is the database and the table joined by 0x1f and is cut there again.
        size_t cut = key.find('\x1f');
        std::string dbName = key.substr(0, cut), table = key.substr(cut + 1);
        try {
            // The rollback has set SQLite's counter back as well. If it stands at 10 again and 13
            // had been handed out, max makes it 13 and the next row gets 14; a counter that is
            // already higher is left alone.
            sqlite3_stmt* up = Prepare("UPDATE " + QuoteIdent(dbName) +
                                       ".sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1");
            sqlite3_bind_text(up, 1, table.c_str(), (int)table.size(), SQLITE_TRANSIENT);
            sqlite3_bind_int64(up, 2, value);
            Step(up);
            sqlite3_reset(up);
            // No row changed means the rollback also removed the counter's row, because the table
            // had no rows before the transaction. It is then inserted with the value used.
            if (sqlite3_changes(db) == 0)
                Exec("INSERT INTO " + QuoteIdent(dbName) + ".sqlite_sequence(name, seq) VALUES(" +
                     QuoteString(table) + "," + std::to_string(value) + ")");
        } catch (const SqlError&) {
        }
    }
    identitiesUsed.clear();
}

// Translations may contain dates read under the old order, so a change makes them stale. The
// current order is set even when nothing changed, as another session may have set it in between.
void Engine::SetDateOrder(DateOrder o) {
    if (o != dateOrder) ++version;
    dateOrder = o;
    SetCurrentDateOrder(o);
}

// Holds the time of the first request for the rest of the statement, so that two calls within one
// statement agree. ExecGuarded sets it back to -1.
int64_t Engine::StatementNow() {
    if (fixedNow < 0) fixedNow = options.now ? options.now() : LocalNowTicks();
    return fixedNow;
}

// Refuses work with error 3930 while a doomed transaction is open. RollbackAll clears the state.
void Engine::CheckCommittable(int line) {
    if (doomed && tranCount > 0)
        throw SqlError(
            3930, 16, 1,
            "The current transaction cannot be committed and cannot support operations that write to "
            "the log file. Roll back the transaction.",
            line);
}

bool IsNameResolutionError(int number) {
    return number == 208;
}

// Runs one statement and decides what an error does. Within TRY or a function it travels on, under
// XACT_ABORT it rolls back and ends the batch, and otherwise it is reported and the next statement
// runs. Nested statements pass through here too, so what is set for an inner statement holds for
// that one.
Flow Engine::ExecGuarded(const Stmt& s, Frame& f) {
    fixedNow = -1; // read from the clock when the statement first asks (StatementNow)
    maxRecursion = s.maxRecursion;
    if (&s == readEndsBefore) [[unlikely]] {
        // the batch's leading reads are over: this statement may write (RunBatch)
        readEndsBefore = nullptr;
        // The commit releases the snapshot before the writing statement asks for its lock: a
        // transaction that began by reading cannot be raised to a writing one if another session
        // has committed since. The autocommit test skips it when no transaction is open any more.
        if (leadingRead && *leadingRead && !sqlite3_get_autocommit(db)) {
            sqlite3_stmt* st = Own(kCommit);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        if (leadingRead) *leadingRead = false; // what opens from here on is not the batch's to end
        leadingRead = nullptr;
    }
    try {
        CheckStop();
        Flow fl = ExecStmt(s, f);
        // Control statements leave the last error number alone, since it belongs to the statements
        // inside them; IF @@ERROR <> 0 needs to see what the statement before it set.
        if (s.kind != StmtKind::If && s.kind != StmtKind::While && s.kind != StmtKind::Block &&
            s.kind != StmtKind::TryCatch && s.kind != StmtKind::Declare && s.kind != StmtKind::Return)
            lastError = 0;
        return fl;
    } catch (SqlError& e) {
        if (e.Line() == 0) e.SetLine(s.line);
        e.PlaceIn(f.procName);
        lastError = e.Number();
        // The error passes through this handler once for each statement around it. The first frame
        // to see it is noted, and later passes find the same exception and keep that frame; the
        // TRY handling compares it with its own.
        if (IsNameResolutionError(e.Number()) && nameError != std::current_exception()) {
            nameError = std::current_exception();
            nameErrorFrame = &f;
        }
        // an error inside a scalar function ends the function and the statement that called it
        if (tryDepth > 0 || f.isFunction) throw;
        if (xactAbort && e.Severity() > 10) {
            if (tranCount > 0) RollbackAll();
            e.SetBatchAborting(true);
            throw;
        }
        if (e.BatchAborting()) throw;
        // The ordinary case in T-SQL: the error goes to the client, and Flow::Normal lets the list
        // continue with the next statement.
        ReportError(e, f, &s);
        return Flow::Normal;
    }
}

namespace {

// Compares 16 bytes: the 15 characters of SQLite's file header and the zero byte after them, which
// the literal brings along. A shorter or unreadable file gives false.
bool IsDatabaseFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char head[16] = {};
    in.read(head, sizeof head);
    return in.gcount() == sizeof head && std::memcmp(head, "SQLite format 3", 16) == 0;
}

// Writes the file's data to the disk, renames it over `to` and makes the rename durable (the folder
// synced); false with the reason in err.
bool SyncAndRename(const std::filesystem::path& from, const std::filesystem::path& to, std::string& err) {
    // The data has to be on the disk before the rename. In the other order a crash could leave the
    // target's name on a file with missing contents, in place of the good backup that was there.
    int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        err = std::string("Cannot write the backup: ") + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    ::close(fd);
    if (::rename(from.c_str(), to.c_str()) != 0) {
        err = std::string("Cannot write the backup: ") + std::strerror(errno);
        return false;
    }
    // A target without a folder part lies in the working directory, which is then the folder to
    // sync.
    int dir = ::open(to.parent_path().empty() ? "." : to.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace

std::filesystem::path Engine::ConfinedBackupPath(const std::string& file, int line) const {
    std::string folder = options.backupFolder.empty() ? BackupFolder() : options.backupFolder;
    std::error_code ec;
    // Without a configured folder, backups go beside the database file.
    std::filesystem::path root = folder.empty() ? std::filesystem::absolute(path, ec).parent_path()
                                                : std::filesystem::path(folder);
    root = std::filesystem::weakly_canonical(root, ec);
    // Both paths are resolved before they are compared, so symbolic links and .. parts count by
    // where they lead. The weak form accepts a target that does not exist yet. A relative name
    // counts from the process's working directory.
    std::filesystem::path target = std::filesystem::weakly_canonical(std::filesystem::absolute(file, ec), ec);
    const auto rel = target.lexically_relative(root);
    // With the root /b, the file /b/x.bak gives x.bak and is inside, while /c/x.bak gives
    // ../c/x.bak and is refused by its first part. Refused as well are an empty name, the folder
    // itself, a name that ends in a slash, and a path that could not be resolved.
    const bool inside = !file.empty() && !ec && !rel.empty() && *rel.begin() != ".." && rel != "." &&
                        std::filesystem::path(file).filename() != "";
    // never the database itself
    if (inside && std::filesystem::equivalent(target, path, ec))
        throw SqlError(3201, 16, 1, "Cannot open backup device '" + file + "'. It is the database file itself.",
                       line);
    if (!inside)
        throw SqlError(3201, 16, 1,
                       "Cannot open backup device '" + file + "'. Backups are written to the backup folder " +
                           root.string() + " only.",
                       line);
    return target;
}

// Sends the statement to its handler and returns how the list around it should go on. The bodies
// of IF, WHILE, blocks and TRY go back through ExecGuarded, so an error inside them is handled at
// the inner statement and does not end the whole construct by itself.
Flow Engine::ExecStmt(const Stmt& s, Frame& f) {
    switch (s.kind) {
    case StmtKind::Select:
        ExecSelect(s, f);
        return Flow::Normal;
    case StmtKind::Insert:
        ExecInsert(s, f);
        return Flow::Normal;
    case StmtKind::Update:
        ExecUpdate(s, f);
        return Flow::Normal;
    case StmtKind::Delete:
        ExecDelete(s, f);
        return Flow::Normal;
    case StmtKind::Declare:
        ExecDeclare(s, f);
        return Flow::Normal;
    case StmtKind::Set:
        ExecSet(s, f);
        return Flow::Normal;
    case StmtKind::SetOption:
        ExecSetOption(s, f);
        return Flow::Normal;
    case StmtKind::If: {
        bool c = EvalCond(*s.expr, f);
        if (c) return ExecGuarded(*s.body[0], f);
        if (s.body.size() > 1) return ExecGuarded(*s.body[1], f);
        return Flow::Normal;
    }
    case StmtKind::While: {
        int64_t guard = 0;
        while (EvalCond(*s.expr, f)) {
            // Break ends this loop and is used up here, and Return goes further up. Continue needs
            // no case: the body has already stopped, and the next round starts with the condition.
            Flow fl = ExecGuarded(*s.body[0], f);
            if (fl == Flow::Break) break;
            if (fl == Flow::Return) return fl;
            if (++guard > 100000000) NotSupported("a loop of more than 100 million iterations");
        }
        return Flow::Normal;
    }
    case StmtKind::Break:
        return Flow::Break;
    case StmtKind::Continue:
        return Flow::Continue;
    case StmtKind::Block: {
        for (const auto& st : s.body) {
            Flow fl = ExecGuarded(*st, f);
            if (fl != Flow::Normal) return fl;
        }
        return Flow::Normal;
    }
    case StmtKind::Return: {
        if (s.expr) {
            if (f.isFunction) {
                SqlType t;
                Value v = Eval(*s.expr, f, &t);
                // A function's result goes into the variable $return, converted to the type that
                // variable was given.
                Variable& rv = f.vars["$return"];
                rv.value = Convert(v, t, rv.type);
            } else {
                SqlType t;
                Value v = Eval(*s.expr, f, &t);
                Value iv = Convert(v, t, SqlType::Of(TypeId::Int));
                // A procedure's return status is an int, and RETURN with a NULL value gives 0.
                f.returnStatus = iv.IsNull() ? 0 : (int)iv.AsInt();
            }
        }
        return Flow::Return;
    }
    // While tryDepth is above 0, ExecGuarded throws errors on instead of reporting them, which is
    // how they arrive at the handler here. The old depth is restored before the CATCH body runs,
    // so an error in there is treated as the surroundings of the whole statement demand.
    case StmtKind::TryCatch: {
        int saved = tryDepth;
        ++tryDepth;
        size_t savedErrors = errorStack.size();
        try {
            Flow fl = Flow::Normal;
            for (const auto& st : s.body[0]->body) {
                fl = ExecGuarded(*st, f);
                if (fl != Flow::Normal) break;
            }
            tryDepth = saved;
            return fl;
        } catch (SqlError& e) {
            tryDepth = saved;
            if (stopped != Stop::None) throw; // a time-out or a cancel ends the batch whatever catches
            // an unknown object of this very scope is not caught here (it ends the batch or the routine)
            if (IsNameResolutionError(e.Number()) && nameError == std::current_exception() && nameErrorFrame == &f)
                throw;
            // Under XACT_ABORT a caught error does not roll back at once. The transaction stays
            // open but can no longer be committed, and XACT_STATE() gives -1 until it is rolled
            // back.
            if (xactAbort && tranCount > 0) doomed = true;
            if (e.Line() == 0) e.SetLine(s.line);
            // The stack is cut back to its height at the start of TRY before the new error is put
            // on top. Pop does the same when the CATCH block ends, so the error functions outside
            // give the outer error again, or NULL.
            errorStack.resize(savedErrors);
            errorStack.push_back(ToInfo(e));
            lastError = e.Number();
            struct Pop {
                std::vector<ErrorInfo>& st;
                size_t n;
                ~Pop() { st.resize(n); }
            } pop{errorStack, savedErrors};
            for (const auto& st : s.body[1]->body) {
                Flow fl = ExecGuarded(*st, f);
                if (fl != Flow::Normal) return fl;
            }
            return Flow::Normal;
        }
    }
    case StmtKind::Print: {
        SqlType t;
        Value v = Eval(*s.expr, f, &t);
        // NULL prints as an empty line. Other values are converted to nvarchar without a length
        // limit, in the same form a conversion in T-SQL gives.
        std::string text = v.IsNull() ? "" : Convert(v, t, SqlType::String(TypeId::NVarChar, -1)).Str();
        sink->OnMessage(text);
        rowCount = 0; // PRINT and RAISERROR set @@ROWCOUNT to 0
        return Flow::Normal;
    }
    case StmtKind::Raiserror:
        ExecRaiserror(s, f);
        rowCount = 0;
        return Flow::Normal;
    case StmtKind::Throw:
        ExecThrow(s, f);
        return Flow::Normal;
    case StmtKind::Exec:
        ExecProcedure(s, f, nullptr);
        return Flow::Normal;
    case StmtKind::ExecString:
        ExecString(s, f);
        return Flow::Normal;
    case StmtKind::BeginTran:
    case StmtKind::CommitTran:
    case StmtKind::RollbackTran:
    case StmtKind::SaveTran:
        ExecTransaction(s, f);
        return Flow::Normal;
    case StmtKind::CreateTable:
        ExecCreateTable(s, f);
        return Flow::Normal;
    case StmtKind::AlterTable:
        ExecAlterTable(s, f);
        return Flow::Normal;
    case StmtKind::DropObject:
        ExecDrop(s, f);
        return Flow::Normal;
    case StmtKind::CreateIndex:
        ExecCreateIndex(s, f);
        return Flow::Normal;
    case StmtKind::CreateRoutine:
        ExecCreateRoutine(s, f);
        return Flow::Normal;
    case StmtKind::TruncateTable: {
        auto t = FindTable(s.target);
        if (!t) {
            SqlError e(4701, 16, 1,
                       "Cannot find the object \"" + s.target.name +
                           "\" because it does not exist or you do not have permissions.");
            throw e;
        }
        Exec("DELETE FROM " + t->SqlRef());
        // Truncating also resets the identity, so SQLite's counter row is removed. SQLite creates
        // sqlite_sequence along with the first table that needs it, so a missing one is ignored.
        try {
            Exec("DELETE FROM " + QuoteIdent(t->db) +
                 ".sqlite_sequence WHERE name=" + QuoteString(Unquote(t->sqliteName)));
        } catch (...) {
        }
        return Flow::Normal;
    }
    case StmtKind::Use: {
        if (Fold(s.var) != Fold(dbName) && !CatalogFor(s.var))
            throw SqlError(911, 16, 1,
                           "Database '" + s.var +
                               "' does not exist. Make sure that the name is entered correctly.");
        // Naming the present database does nothing, an unknown one is error 911, and a known other
        // one is refused as not supported, in that order.
        if (Fold(s.var) != Fold(dbName)) NotSupported("USE of another database");
        return Flow::Normal;
    }
    case StmtKind::Backup: {
        // a consistent copy of the database file (the media password of SQL Server has no meaning here)
        if (Fold(s.var) != Fold(dbName) && !CatalogFor(s.var))
            throw SqlError(911, 16, 1,
                           "Database '" + s.var +
                               "' does not exist. Make sure that the name is entered correctly.",
                           s.line);
        // SQLite cannot run VACUUM inside a transaction, so this is refused up front with SQL
        // Server's error.
        if (tranCount > 0)
            throw SqlError(3021, 16, 1, "Cannot perform a backup or restore operation within a transaction.",
                           s.line);
        SqlType t;
        Value target = Eval(*s.expr, f, &t);
        // A NULL target becomes an empty name, which ConfinedBackupPath refuses.
        std::string file = target.IsNull() ? "" : target.ToText();
        bool init = false;
        for (const auto& w : s.with)
            if (w == "INIT" || w == "FORMAT") init = true;
        const std::filesystem::path destination = ConfinedBackupPath(file, s.line);
        std::error_code ec;
        // An existing file is replaced under INIT or FORMAT alone, and then just when it has
        // SQLite's file header.
        if (std::filesystem::exists(destination, ec)) {
            if (!init)
                throw SqlError(3013, 16, 1,
                               "BACKUP DATABASE is terminating abnormally. The backup file exists; use WITH "
                               "INIT to overwrite it.",
                               s.line);
            // INIT overwrites a backup, never a file of another kind
            if (!IsDatabaseFile(destination))
                throw SqlError(3241, 16, 1,
                               "The media family on device '" + file +
                                   "' is incorrectly formed. SQL Server cannot process this media family.",
                               s.line);
        }
        // The copy goes to a file beside the target, reaches the disk, and only then takes the target's
        // name: a failure or a crash on the way leaves the last backup as it was.
        static std::atomic<unsigned> serial{0};
        // The temporary file lies in the target's own folder, because a rename works within one
        // file system. The process number and the counter keep backups running at the same time
        // apart: shop.bak.part-4711-1 and shop.bak.part-4711-2.
        std::filesystem::path temp = destination;
        temp += ".part-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
        DbCatalog* cat = Fold(s.var) == Fold(dbName) ? &catalogs[""] : CatalogFor(s.var);
        sqlite3_stmt* st = nullptr;
        // VACUUM INTO writes a consistent copy while other connections go on. The file name can be
        // bound as a value, whereas a database name cannot and is quoted into the text.
        std::string sql = "VACUUM " + QuoteIdent(cat->sqliteName) + " INTO ?1";
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        sqlite3_bind_text(st, 1, temp.c_str(), -1, SQLITE_TRANSIENT);
        int rc = sqlite3_step(st);
        // Copied before the finalize, since the message belongs to the handle and a later call can
        // replace it. SyncAndRename overwrites it with its own reason if it fails.
        std::string err = sqlite3_errmsg(db);
        sqlite3_finalize(st);
        if (rc == SQLITE_DONE && !SyncAndRename(temp, destination, err)) rc = SQLITE_IOERR;
        if (rc != SQLITE_DONE) {
            // The unfinished copy is removed on failure. A cancel or time-out that interrupted the
            // VACUUM is then raised as such, and other failures as error 3201 with the reason.
            std::filesystem::remove(temp, ec);
            if (stopped != Stop::None) RaiseStop(stopped);
            throw SqlError(3201, 16, 1, "Cannot open backup device '" + file + "'. " + err, s.line);
        }
        sink->OnMessage("BACKUP DATABASE successfully processed.");
        return Flow::Normal;
    }
    case StmtKind::Label:
    case StmtKind::Empty:
        return Flow::Normal;
    default:
        NotSupported("this statement");
    }
}

} // namespace tsql
