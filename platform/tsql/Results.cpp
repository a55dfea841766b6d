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
// memory. The header is read, without a lock, the way SQLite reads it (two copies that must agree)
// before the batch's read transaction takes its snapshot; the batch is answered again only while the
// header is still the one read then.

#include "tsql/Engine.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>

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

// ---- ResultCache ----

void ResultCache::SetBudget(size_t bytes) {
    budget_ = bytes;
    Clear();
}

const KeptBatch* ResultCache::Find(const std::string& key, const WalStamp& stamp) {
    if (items_.empty()) return nullptr;
    if (stamp != stamp_) {
        Clear();
        return nullptr;
    }
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    items_.splice(items_.begin(), items_, it->second);
    return &it->second->second;
}

const KeptBatch* ResultCache::Put(std::string key, const WalStamp& stamp, KeptBatch batch) {
    if (stamp != stamp_) {
        Clear();
        stamp_ = stamp;
    }
    batch.bytes += key.size() + sizeof(Item) + 64;
    if (batch.bytes > budget_ / 4) return nullptr;
    if (auto it = index_.find(key); it != index_.end()) {
        bytes_ -= it->second->second.bytes;
        items_.erase(it->second);
        index_.erase(it);
    }
    while (!items_.empty() && bytes_ + batch.bytes > budget_) {
        bytes_ -= items_.back().second.bytes;
        index_.erase(items_.back().first);
        items_.pop_back();
    }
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
    bytes_ = 0;
}

bool ResultCache::RanBefore(std::uint64_t keyHash) {
    constexpr size_t kSlots = 16384, kMarks = kSlots / 2;
    if (ran_.empty()) ran_.assign(kSlots, 0);
    const std::uint64_t mark = keyHash | 1;
    for (size_t i = mark & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
        if (ran_[i] == mark) return true;
        if (ran_[i] != 0) continue;
        if (ranCount_ >= kMarks) { // forget them all: the batches run since count from now on
            std::fill(ran_.begin(), ran_.end(), 0);
            ranCount_ = 0;
            i = mark & (kSlots - 1);
        }
        ran_[i] = mark;
        ++ranCount_;
        return false;
    }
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
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap)
        return false;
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

namespace {

// Marks the statement being prepared as one whose results cannot be kept when it does anything but
// read tables of the main database and call functions whose value depends on their arguments.
int Authorize(void* engine, int action, const char* a, const char* b, const char* dbName, const char*) {
    Prepared* p = static_cast<Engine*>(engine)->authorizing;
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
