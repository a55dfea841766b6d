// Commits under a power cut. A file system shim in front of SQLite's own keeps, for every file, what
// its last sync put on the disk; a power cut is that image alone (what was written and not synced is
// gone), opened afresh as the restarted server would open it.

#include "tsql/Connection.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace tsql;

namespace {

// ---- the shim: SQLite's default file system, remembering each file as its last sync left it
struct Disk {
    std::mutex mutex;
    std::map<std::string, std::string> synced; // path -> the file's content at its last sync
};
Disk& TheDisk() {
    static Disk d;
    return d;
}

struct CutFile {
    sqlite3_file base;
    sqlite3_file* real;
    std::string* path;
};

sqlite3_vfs* Real() {
    static sqlite3_vfs* v = sqlite3_vfs_find("unix");
    return v;
}
sqlite3_file* R(sqlite3_file* f) {
    return reinterpret_cast<CutFile*>(f)->real;
}

int Close(sqlite3_file* f) {
    auto* c = reinterpret_cast<CutFile*>(f);
    int rc = c->real->pMethods->xClose(c->real);
    sqlite3_free(c->real);
    delete c->path;
    return rc;
}
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return R(f)->pMethods->xRead(R(f), b, n, o); }
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    return R(f)->pMethods->xWrite(R(f), b, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 n) { return R(f)->pMethods->xTruncate(R(f), n); }
int Sync(sqlite3_file* f, int flags) {
    auto* c = reinterpret_cast<CutFile*>(f);
    int rc = c->real->pMethods->xSync(c->real, flags);
    if (rc == SQLITE_OK) {
        std::lock_guard lock(TheDisk().mutex);
        std::ifstream in(*c->path, std::ios::binary);
        TheDisk().synced[*c->path].assign(std::istreambuf_iterator<char>(in), {});
    }
    return rc;
}
int FileSize(sqlite3_file* f, sqlite3_int64* n) { return R(f)->pMethods->xFileSize(R(f), n); }
int Lock(sqlite3_file* f, int l) { return R(f)->pMethods->xLock(R(f), l); }
int Unlock(sqlite3_file* f, int l) { return R(f)->pMethods->xUnlock(R(f), l); }
int CheckLock(sqlite3_file* f, int* out) { return R(f)->pMethods->xCheckReservedLock(R(f), out); }
int Control(sqlite3_file* f, int op, void* arg) { return R(f)->pMethods->xFileControl(R(f), op, arg); }
int Sector(sqlite3_file* f) { return R(f)->pMethods->xSectorSize(R(f)); }
int Caps(sqlite3_file* f) { return R(f)->pMethods->xDeviceCharacteristics(R(f)); }
int ShmMap(sqlite3_file* f, int i, int n, int w, void volatile** p) {
    return R(f)->pMethods->xShmMap(R(f), i, n, w, p);
}
int ShmLock(sqlite3_file* f, int o, int n, int fl) { return R(f)->pMethods->xShmLock(R(f), o, n, fl); }
void ShmBarrier(sqlite3_file* f) { R(f)->pMethods->xShmBarrier(R(f)); }
int ShmUnmap(sqlite3_file* f, int d) { return R(f)->pMethods->xShmUnmap(R(f), d); }

const sqlite3_io_methods kMethods = {2,     Close,    Read,      Write,   Truncate, Sync,       FileSize,
                                     Lock,  Unlock,   CheckLock, Control, Sector,   Caps,       ShmMap,
                                     ShmLock, ShmBarrier, ShmUnmap, nullptr, nullptr};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* c = reinterpret_cast<CutFile*>(f);
    c->base.pMethods = nullptr;
    c->real = static_cast<sqlite3_file*>(sqlite3_malloc(Real()->szOsFile));
    std::memset(c->real, 0, static_cast<size_t>(Real()->szOsFile));
    int rc = Real()->xOpen(Real(), name, c->real, flags, outFlags);
    if (rc != SQLITE_OK || !c->real->pMethods) {
        sqlite3_free(c->real);
        return rc;
    }
    c->path = new std::string(name ? name : "");
    c->base.pMethods = &kMethods;
    return SQLITE_OK;
}
int Delete(sqlite3_vfs*, const char* name, int dirSync) {
    {
        std::lock_guard lock(TheDisk().mutex);
        TheDisk().synced.erase(name);
    }
    return Real()->xDelete(Real(), name, dirSync);
}
int Access(sqlite3_vfs*, const char* n, int f, int* out) { return Real()->xAccess(Real(), n, f, out); }
int FullPath(sqlite3_vfs*, const char* n, int sz, char* out) { return Real()->xFullPathname(Real(), n, sz, out); }
int Random(sqlite3_vfs*, int n, char* out) { return Real()->xRandomness(Real(), n, out); }
int SleepFor(sqlite3_vfs*, int us) { return Real()->xSleep(Real(), us); }
int Now(sqlite3_vfs*, double* out) { return Real()->xCurrentTime(Real(), out); }
int LastError(sqlite3_vfs*, int n, char* out) { return Real()->xGetLastError(Real(), n, out); }
int Now64(sqlite3_vfs*, sqlite3_int64* out) { return Real()->xCurrentTimeInt64(Real(), out); }

class PowerCut : public ::testing::Test {
protected:
    void SetUp() override {
        vfs_ = {};
        vfs_.iVersion = 2;
        vfs_.szOsFile = static_cast<int>(sizeof(CutFile));
        vfs_.mxPathname = Real()->mxPathname;
        vfs_.zName = "powercut";
        vfs_.xOpen = Open;
        vfs_.xDelete = Delete;
        vfs_.xAccess = Access;
        vfs_.xFullPathname = FullPath;
        vfs_.xRandomness = Random;
        vfs_.xSleep = SleepFor;
        vfs_.xCurrentTime = Now;
        vfs_.xGetLastError = LastError;
        vfs_.xCurrentTimeInt64 = Now64;
        ASSERT_EQ(sqlite3_vfs_register(&vfs_, 1), SQLITE_OK); // the engine opens its files through it
        dir_ = fs::temp_directory_path() / ("tsql_cut_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = (dir_ / "clinic.db").string();
    }
    void TearDown() override {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(Real(), 1);
        {
            std::lock_guard lock(TheDisk().mutex);
            TheDisk().synced.clear();
        }
        fs::remove_all(dir_);
    }
    // The database as a power cut now would leave it, copied to `as` (the database file and its WAL).
    void CutTo(const fs::path& as) {
        fs::remove_all(as);
        fs::create_directories(as);
        std::lock_guard lock(TheDisk().mutex);
        for (const char* tail : {"", "-wal"}) {
            auto it = TheDisk().synced.find(file_ + tail);
            if (it == TheDisk().synced.end()) continue;
            std::ofstream out(as / (std::string("clinic.db") + tail), std::ios::binary);
            out << it->second;
        }
    }
    // Whether the database a power cut now would leave holds the visit (session, n).
    bool SurvivesACut(int session, int n) {
        const fs::path at = dir_ / ("cut" + std::to_string(session));
        CutTo(at);
        auto con = Connection::Open((at / "clinic.db").string());
        auto r = con->Query("select count(*) from dbo.Visits where session = " + std::to_string(session) +
                            " and n = " + std::to_string(n));
        return r[0].rows[0][0].AsInt() == 1;
    }
    void MakeTable(const ConnectionOptions& o) {
        Connection::Open(file_, o)->Query("create table dbo.Visits (session int, n int, amount money)");
    }
    sqlite3_vfs vfs_{};
    fs::path dir_;
    std::string file_;
};

// Sessions commit at once, each checking after every acknowledged commit that a power cut at that
// moment would keep it: the sync that ends a commit may serve another session's, never stop short of
// its own.
TEST_F(PowerCut, EveryAcknowledgedCommitOfConcurrentSessionsSurvives) {
    MakeTable({});
    constexpr int kSessions = 4, kCommits = 12;
    std::vector<std::vector<int>> lost(kSessions);
    std::vector<std::thread> sessions;
    auto keeper = Connection::Open(file_); // keeps the WAL open, as the server's other sessions do
    for (int s = 0; s < kSessions; ++s)
        sessions.emplace_back([&, s] {
            auto con = Connection::Open(file_);
            for (int n = 0; n < kCommits; ++n) {
                if (n % 2 == 0)
                    con->Query("begin tran insert into dbo.Visits values (" + std::to_string(s) + ", " +
                               std::to_string(n) + ", 1500) update dbo.Visits set amount = amount where 1 = 0 "
                               "commit");
                else // a statement outside a transaction commits by itself
                    con->Query("insert into dbo.Visits values (" + std::to_string(s) + ", " + std::to_string(n) +
                               ", 700)");
                if (!SurvivesACut(s, n)) lost[s].push_back(n);
            }
        });
    for (auto& t : sessions)
        t.join();
    for (int s = 0; s < kSessions; ++s)
        EXPECT_TRUE(lost[s].empty()) << "session " << s << " lost " << lost[s].size() << " commits";
    EXPECT_TRUE(keeper->CommitsAreDurable());
}

// Asked for commits that are not durable, the last commits are lost to a cut (the file itself stays
// sound): the shim tells a synced commit from one that is not.
TEST_F(PowerCut, CommitsAskedNotToBeDurableAreLostToACut) {
    ConnectionOptions fast;
    fast.durableCommits = false;
    MakeTable(fast);
    auto con = Connection::Open(file_, fast);
    con->Query("insert into dbo.Visits values (0, 0, 1)");
    con->Query("insert into dbo.Visits values (0, 1, 1)");
    EXPECT_FALSE(SurvivesACut(0, 1));
    auto durable = Connection::Open(file_);
    durable->Query("insert into dbo.Visits values (0, 2, 1)");
    EXPECT_TRUE(SurvivesACut(0, 1)); // the later durable commit syncs what came before it in the WAL
    EXPECT_TRUE(SurvivesACut(0, 2));
}

} // namespace
