#include "data/RecordStore.h"

#include <algorithm>

namespace data {

RecordEntry& RecordStore::Append(CellRow cells) {
    auto e = std::make_unique<RecordEntry>();
    e->id = nextId++;
    e->cur = std::move(cells);
    rows.push_back(std::move(e));
    Touch();
    return *rows.back();
}

RecordEntry& RecordStore::InsertBefore(std::uint64_t beforeId, CellRow cells) {
    auto e = std::make_unique<RecordEntry>();
    e->id = nextId++;
    e->cur = std::move(cells);
    auto it = rows.end();
    if (beforeId != 0)
        it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r->id == beforeId; });
    auto pos = rows.insert(it, std::move(e));
    Touch();
    return **pos;
}

RecordEntry* RecordStore::Find(std::uint64_t id) const {
    // Ids grow with the position in most stores: try the likely spot first.
    if (id != 0 && id <= rows.size() && rows[id - 1]->id == id) return rows[id - 1].get();
    for (auto& r : rows)
        if (r->id == id) return r.get();
    return nullptr;
}

void RecordStore::Remove(std::uint64_t id) {
    auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r->id == id; });
    if (it != rows.end()) rows.erase(it);
    Touch();
}

void RecordStore::Clear() {
    rows.clear();
    log.clear();
    Touch();
}

int RecordStore::ChangeCount() const {
    int n = 0;
    for (auto& r : rows)
        if (r->status != TUpdateStatus::usUnmodified && !r->dropped) ++n;
    return n;
}

void RecordStore::MergeChangeLog() {
    std::erase_if(rows, [](const auto& r) { return r->Deleted(); });
    for (auto& r : rows) {
        r->status = TUpdateStatus::usUnmodified;
        r->orig.clear();
        r->assigned.clear();
    }
    log.clear();
    Touch();
}

bool RecordStore::Revert(std::uint64_t id) {
    RecordEntry* e = Find(id);
    if (!e || e->status == TUpdateStatus::usUnmodified) return false;
    std::erase_if(log, [&](const UndoEntry& u) { return u.id == id; });
    bool inserted = e->dropped || e->status == TUpdateStatus::usInserted;
    if (inserted) {
        Remove(id);
        return true;
    }
    if (!e->orig.empty()) e->cur = std::move(e->orig);
    e->orig.clear();
    e->status = TUpdateStatus::usUnmodified;
    Touch();
    return true;
}

bool RecordStore::UndoLast() {
    if (log.empty()) return false;
    UndoEntry u = std::move(log.back());
    log.pop_back();
    RecordEntry* e = Find(u.id);
    if (!u.existed) {
        if (e) Remove(u.id);
    } else if (e) {
        e->cur = std::move(u.cur);
        e->orig = std::move(u.orig);
        e->status = u.status;
        e->dropped = u.dropped;
        e->assigned = std::move(u.assigned);
    }
    Touch();
    return true;
}

void RecordStore::CancelAll() {
    while (!log.empty())
        UndoLast();
    // Changes that came without a log (a loaded file with its change log) go back too.
    std::vector<std::uint64_t> changed;
    for (auto& r : rows)
        if (r->status != TUpdateStatus::usUnmodified) changed.push_back(r->id);
    for (auto id : changed)
        Revert(id);
    Touch();
}

} // namespace data
