#pragma once
// The records of a dataset and their change log, shared by a dataset and its clones.

#include "data/Cell.h"
#include "data/FieldTypes.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace data {

struct RecordEntry {
    std::uint64_t id = 0;
    CellRow cur;  // current values, one cell per field of the dataset
    CellRow orig; // values as of the last merge; kept only while modified or deleted
    TUpdateStatus status = TUpdateStatus::usUnmodified;
    // Delta rows only: 1 where the field carries a value; empty means every field does.
    std::vector<std::uint8_t> assigned;
    std::uint64_t tag = 0; // a delta row: the client's record id
    bool dropped = false;  // inserted and deleted again: in no delta, gone at the next merge
    bool Deleted() const { return status == TUpdateStatus::usDeleted; }
    const CellRow& Original() const { return orig.empty() ? cur : orig; }
};

// One step of the change log, enough to take the step back.
struct UndoEntry {
    std::uint64_t id = 0;
    bool existed = false; // false: the step inserted the record
    CellRow cur, orig;
    TUpdateStatus status = TUpdateStatus::usUnmodified;
    bool dropped = false;
    std::vector<std::uint8_t> assigned;
    // Saved without copies: curIsOrig - cur was the record's original values (an edit of an unmodified
    // record moved them there); origKept - the step left the record's original values as they were.
    bool curIsOrig = false;
    bool origKept = false;
};

class RecordStore {
public:
    std::vector<std::unique_ptr<RecordEntry>> rows; // in arrival order; deleted rows stay until merged
    std::vector<UndoEntry> log;
    std::uint64_t nextId = 1;
    std::uint64_t version = 0; // bumped on every change, so that cursors sharing the store resync
    std::int64_t nextAutoInc = 1;
    bool logChanges = true;

    RecordEntry& Append(CellRow cells);
    // Appends the values of cells and gives back in cells those of a record the store let go (Recycle),
    // so that the caller fills them again without allocating.
    RecordEntry& AppendSwapping(CellRow& cells);
    RecordEntry& InsertBefore(std::uint64_t beforeId, CellRow cells); // appends when beforeId is 0 or gone
    // By id: the record's position when ids follow positions (or keep the shift of the last one found
    // off its place), else a map of positions kept on the side
    // and rebuilt when rows have moved. Not safe for two threads at once, like the rest of the store.
    RecordEntry* Find(std::uint64_t id) const;
    void Remove(std::uint64_t id);
    void Clear();
    // As a new store (no record, no log, ids from 1, changes logged), the records kept aside with their
    // values (at most kKeptRecords, 256 KiB of them, texts over 256 bytes let go) for the next ones
    // appended.
    void Recycle();
    static constexpr std::size_t kKeptRecords = 1024;
    // Records that differ from their original: inserted, modified, deleted.
    int ChangeCount() const;
    // Forgets every change: deleted rows go, the others become unmodified.
    void MergeChangeLog();
    // Takes one record back to its state at the last merge; false when it had no change.
    bool Revert(std::uint64_t id);
    bool UndoLast();
    void CancelAll();
    void Touch() { ++version; }
    // Rows of values no record holds any more (the original values a merge let go, an edit buffer
    // cancelled), kept with their cells so that an edit copies into them without allocating: a text
    // cell copied onto a text cell keeps its room. At most one a record.
    void KeepSpare(CellRow&& row);
    CellRow TakeSpare();
    void ClearSpare() { spare_.clear(); }

private:
    std::size_t Position(std::uint64_t id) const; // rows.size() when the id is not there
    void Placed(std::size_t position);            // a record was added at position
    std::uint64_t layout_ = 0;                    // bumped whenever records move
    mutable std::uint64_t mappedLayout_ = ~std::uint64_t{0};
    mutable std::unordered_map<std::uint64_t, std::size_t> where_;
    mutable std::uint64_t shift_ = 0; // id - 1 - position of the record found last off its id's position
    std::vector<CellRow> spare_;
    struct Recycled {
        std::unique_ptr<RecordEntry> entry; // a record let go, its cur values kept
        std::size_t bytes = 0;              // what it held then
    };
    std::vector<Recycled> recycled_;
    std::size_t recycledBytes_ = 0;
    std::unique_ptr<RecordEntry> NewEntry();
};

} // namespace data
