/*
 * Keeps records in arrival order with a log of their changes, finds them by id, and takes changes
 * back or settles them. Lookups go through Position, which tries cheap guesses before a side map;
 * steps that shift records bump layout_, which marks that map as stale. UndoLast takes back one
 * logged step, Revert one record and CancelAll the whole lot, while MergeChangeLog makes the
 * current values the new originals. Records and value rows let go can be kept for reuse, with
 * their old cells still in them.
 */
#include "data/RecordStore.h"

#include <algorithm>

namespace data {

// Runs right after the insertion, when rows already counts the new record. A record at the end
// moves nothing, so a current map just gains its id; any other place makes the map stale.
void RecordStore::Placed(std::size_t position) {
    if (position + 1 != rows.size())
        ++layout_; // the records after it moved
    else if (mappedLayout_ == layout_)
        where_.emplace(rows.back()->id, position);
}

std::unique_ptr<RecordEntry> RecordStore::NewEntry() {
    if (recycled_.empty()) return std::make_unique<RecordEntry>();
    auto e = std::move(recycled_.back().entry);
    recycledBytes_ -= recycled_.back().bytes;
    recycled_.pop_back();
    return e;
}

RecordEntry& RecordStore::Append(CellRow cells) {
    auto e = NewEntry();
    e->id = nextId++;
    e->cur = std::move(cells);
    rows.push_back(std::move(e));
    Placed(rows.size() - 1);
    Touch();
    return *rows.back();
}

// A recycled record hands its old values back in cells, so the caller must overwrite them; without
// one, cells comes back empty.
RecordEntry& RecordStore::AppendSwapping(CellRow& cells) {
    auto e = NewEntry();
    e->id = nextId++;
    e->cur.swap(cells);
    rows.push_back(std::move(e));
    Placed(rows.size() - 1);
    Touch();
    return *rows.back();
}

RecordEntry& RecordStore::InsertBefore(std::uint64_t beforeId, CellRow cells) {
    auto e = NewEntry();
    e->id = nextId++;
    e->cur = std::move(cells);
    auto it = rows.end();
    if (beforeId != 0) it = rows.begin() + static_cast<std::ptrdiff_t>(Position(beforeId));
    auto pos = rows.insert(it, std::move(e));
    Placed(static_cast<std::size_t>(pos - rows.begin()));
    Touch();
    return **pos;
}

// Example: with ids 1 to 10 and the first three removed, id 5 sits at position 1, which sets
// shift_ to 3; a search for id 8 then hits position 8 - 3 - 1 = 4 at once, without the map.
std::size_t RecordStore::Position(std::uint64_t id) const {
    const std::size_t n = rows.size();
    if (id == 0) return n;
    // Ids grow with the position in most stores: try the likely spots first.
    if (id <= n && rows[id - 1]->id == id) return id - 1;
    if (n > 0 && rows[n - 1]->id == id) return n - 1;
    // After records before it went (a delete, a merge), a run of records keeps one shift between id and
    // position: the one the last search found.
    if (id > shift_ && id - shift_ <= n && rows[id - shift_ - 1]->id == id) return id - shift_ - 1;
    auto found = [&](std::size_t at) {
        // A record can sit past its id's place when others were inserted before it; shift_ is
        // unsigned, so that case leaves it alone.
        if (at < id) shift_ = id - 1 - at;
        return at;
    };
    // A current map that covers all rows can also tell that an id is gone, without a scan.
    if (mappedLayout_ == layout_ && where_.size() == n) {
        auto it = where_.find(id);
        if (it == where_.end()) return n;
        if (it->second < n && rows[it->second]->id == id) return found(it->second);
    }
    // Records have moved since they were mapped: map them all again.
    mappedLayout_ = layout_;
    where_.clear();
    where_.reserve(n);
    std::size_t at = n;
    for (std::size_t i = 0; i < n; ++i) {
        where_.emplace(rows[i]->id, i);
        if (rows[i]->id == id) at = i;
    }
    return at < n ? found(at) : n;
}

RecordEntry* RecordStore::Find(std::uint64_t id) const {
    const std::size_t i = Position(id);
    return i < rows.size() ? rows[i].get() : nullptr;
}

void RecordStore::Remove(std::uint64_t id) {
    const std::size_t i = Position(id);
    if (i < rows.size()) {
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
        ++layout_;
    }
    Touch();
}

void RecordStore::Recycle() {
    // what the kept values may hold: small records of a list, never a large fetch or its long texts
    constexpr std::size_t kKeptBytes = 256 * 1024, kLongText = 256;
    for (auto& e : rows) {
        if (recycled_.size() >= kKeptRecords) break;
        std::size_t bytes = sizeof(RecordEntry) + e->cur.capacity() * sizeof(Cell);
        for (Cell& c : e->cur)
            if (auto* text = std::get_if<std::string>(&c)) {
                if (text->capacity() > kLongText)
                    c.emplace<std::monostate>();
                else
                    bytes += text->capacity();
            }
        // The first record that would pass the limit ends the keeping; it and those after it are
        // freed by rows.clear().
        if (recycledBytes_ + bytes > kKeptBytes) break;
        e->id = 0;
        e->orig.clear();
        e->status = TUpdateStatus::usUnmodified;
        e->assigned.clear();
        e->tag = 0;
        e->dropped = false;
        recycled_.push_back({std::move(e), bytes});
        recycledBytes_ += bytes;
    }
    rows.clear();
    log.clear();
    where_.clear();
    spare_.clear();
    // Ids start over, so an old id may name a new record; version is bumped rather than reset, so
    // that cursors still notice.
    nextId = 1;
    nextAutoInc = 1;
    logChanges = true;
    ++layout_;
    mappedLayout_ = ~std::uint64_t{0};
    shift_ = 0;
    Touch();
}

// Unlike Recycle it leaves nextId alone, so new records do not take the ids of the cleared ones.
void RecordStore::Clear() {
    rows.clear();
    where_.clear();
    spare_.clear();
    ++layout_;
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
    if (std::erase_if(rows, [](const auto& r) { return r->Deleted(); }) > 0) ++layout_;
    for (auto& r : rows) {
        r->status = TUpdateStatus::usUnmodified;
        if (!r->orig.empty()) KeepSpare(std::move(r->orig));
        r->orig.clear();
        r->assigned.clear();
    }
    log.clear();
    Touch();
}

void RecordStore::KeepSpare(CellRow&& row) {
    if (row.empty() || spare_.size() >= rows.size()) return;
    spare_.push_back(std::move(row));
}

CellRow RecordStore::TakeSpare() {
    if (spare_.empty()) return {};
    CellRow row = std::move(spare_.back());
    spare_.pop_back();
    return row;
}

bool RecordStore::Revert(std::uint64_t id) {
    RecordEntry* e = Find(id);
    if (!e || e->status == TUpdateStatus::usUnmodified) return false;
    // The record's log steps go too, or a later UndoLast would bring back a state that was
    // reverted.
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
        // With curIsOrig the earlier current values live in orig, so they must move to cur before
        // the next line overwrites orig. With origKept alone, orig already holds the right values
        // and stays.
        e->cur = u.curIsOrig ? std::move(e->orig) : std::move(u.cur);
        if (u.curIsOrig || !u.origKept) e->orig = std::move(u.orig);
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
    // The ids were gathered first because Revert can erase from rows, which would break a loop
    // over them.
    for (auto id : changed)
        Revert(id);
    Touch();
}

} // namespace data
