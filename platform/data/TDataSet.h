#pragma once
// TDataSet: fields, the state machine, navigation, editing, bookmarks, Locate/Lookup, filters,
// indexes and master-detail over an in-memory record store.
//
// Every dataset keeps its records in memory (a RecordStore, shared with its clones); a derived
// class fills the store when it opens (TADOQuery from a result set, TClientDataSet from a data
// packet or its field definitions). Navigation works on a view of the store: the records that pass
// the filter and the master range, ordered by the active index (IndexFieldNames or IndexName),
// else in arrival order.
//
// States: dsInactive -> Open -> dsBrowse; Edit -> dsEdit; Append/Insert -> dsInsert; Post and
// Cancel return to dsBrowse. Moving off a record in edit or insert state posts it first.
// Errors are EDatabaseError ("Field 'x' not found", "Dataset not in edit or insert mode", ...).

#include "data/Cell.h"
#include "data/FieldTypes.h"
#include "data/Fields.h"
#include "data/RecordStore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {
class Variant;
}

namespace data {

class TDataSource;
class FilterExpression;
class MasterLink;

struct TBookmark {
    std::uint64_t id = 0;
    bool Valid() const { return id != 0; }
    bool operator==(const TBookmark&) const = default;
};

struct TIndexDef {
    std::string Name;
    std::string Fields; // "A;B"
    TIndexOptions Options = 0;
    std::string DescFields;    // fields sorted descending
    std::string CaseInsFields; // fields compared without letter case
};

class TIndexDefs {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    const TIndexDef& operator[](int i) const { return items_.at(static_cast<std::size_t>(i)); }
    TIndexDef& Add(std::string name, std::string fields, TIndexOptions options = 0);
    const TIndexDef* Find(std::string_view name) const;
    void Clear() { items_.clear(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<TIndexDef> items_;
};

enum class TDataEvent : std::uint8_t {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
};

class TDataSet {
public:
    using TDataSetNotifyEvent = std::function<void(TDataSet&)>;

    explicit TDataSet(std::string name = {});
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    // Fields
    TFields& Fields() { return fields_; }
    const TFields& Fields() const { return fields_; }
    int FieldCount() const { return fields_.Count(); }
    TFieldDefs& FieldDefs() { return fieldDefs_; }
    const TFieldDefs& FieldDefs() const { return fieldDefs_; }
    TField* FindField(std::string_view name) const { return fields_.FindField(name); }
    TField& FieldByName(std::string_view name) const { return fields_.FieldByName(name); }
    // Persistent fields, made before opening: data fields bind to the field definition of the same
    // name; calculated and look-up fields get their values from OnCalcFields and the look-up.
    TField& AddField(std::unique_ptr<TField> field);
    TField& CreateField(std::string name, TFieldType type, int size = 0,
                        TFieldKind kind = TFieldKind::fkData);

    // Opening and closing
    bool Active() const { return state_ != TDataSetState::dsInactive; }
    void SetActive(bool active);
    void Open();
    void Close();
    TDataSetState State() const { return state_; }
    virtual void Refresh();

    // Navigation
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    int RecordCount() const;
    int RecNo() const; // 1-based; 0 on an empty dataset or in insert state
    void SetRecNo(int recNo);
    bool IsEmpty() const;
    // False for a dataset whose records cannot be changed (a read-only client dataset).
    bool CanModify() const { return !RecordsReadOnly(); }

    // Editing
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode(); // posts a pending edit
    // Data-aware controls write what the user typed into the current record (as before a post).
    void UpdateRecord();
    bool Modified() const { return modified_; }
    void AppendRecord(const std::vector<rtl::Variant>& values);
    TUpdateStatus UpdateStatus() const;

    // Bookmarks
    TBookmark GetBookmark() const;
    TBookmark Bookmark() const { return GetBookmark(); }
    void GotoBookmark(const TBookmark& bookmark);
    void SetBookmark(const TBookmark& bookmark) { GotoBookmark(bookmark); }
    bool BookmarkValid(const TBookmark& bookmark) const;
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;
    void FreeBookmark(TBookmark&) {}

    // Search. keyFields "A;B"; one value per key field.
    bool Locate(std::string_view keyFields, const std::vector<rtl::Variant>& keyValues,
                TLocateOptions options = 0);
    bool Locate(std::string_view keyField, const rtl::Variant& keyValue, TLocateOptions options = 0);
    // The result fields ("X" or "X;Y", the latter as a variant array) of the first matching record,
    // null when none matches. Does not move the cursor.
    rtl::Variant Lookup(std::string_view keyFields, const std::vector<rtl::Variant>& keyValues,
                        std::string_view resultFields);
    bool LocateCells(std::string_view keyFields, const CellRow& keyValues, TLocateOptions options);

    // Filters
    const std::string& Filter() const { return filter_; }
    void SetFilter(std::string filter); // parsed at once: a bad expression raises
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool filtered);
    TFilterOptions FilterOptions() const { return filterOptions_; }
    void SetFilterOptions(TFilterOptions options);
    std::function<void(TDataSet&, bool& accept)> OnFilterRecord;

    // Indexes
    const std::string& IndexFieldNames() const { return indexFieldNames_; }
    void SetIndexFieldNames(std::string names);
    const std::string& IndexName() const { return indexName_; }
    void SetIndexName(std::string name);
    TIndexDefs& IndexDefs() { return indexDefs_; }
    void AddIndex(std::string name, std::string fields, TIndexOptions options = 0,
                  std::string descFields = {});
    void DeleteIndex(std::string_view name);
    // Exact search on the fields of the active index; moves to the record when found.
    bool FindKey(const std::vector<rtl::Variant>& keyValues);
    // Moves to the first record whose key is not below the values.
    void FindNearest(const std::vector<rtl::Variant>& keyValues);
    bool FindKeyCells(const CellRow& keyValues, bool nearest);

    // Master-detail: the detail shows the records whose fields (the index fields when
    // IndexFieldNames is set, else the fields of the same names) equal MasterFields of the master's
    // current record, and new detail records take the master's values.
    TDataSource* MasterSource() const;
    void SetMasterSource(TDataSource* source);
    const std::string& MasterFields() const { return masterFields_; }
    void SetMasterFields(std::string fields);

    // Field values by name: FieldValues("A") or, for "A;B", a variant array.
    rtl::Variant FieldValues(std::string_view fieldNames) const;
    void SetFieldValues(std::string_view fieldName, const rtl::Variant& value);

    // Data-aware controls
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    // Events
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh, OnNewRecord, OnCalcFields;

    // For the record layer: the active record's cells (the edit buffer while editing).
    const CellRow* ActiveCells() const;
    CellRow* ActiveCellsForWrite();
    const RecordEntry* CurrentEntry() const;
    // The old value of a field of the active record (before the edit, else as fetched or merged).
    const Cell& OldCell(int fieldIndex) const;
    RecordStore& Store() { return *store_; }
    const std::shared_ptr<RecordStore>& SharedStore() const { return store_; }

    // Data sources that watch this dataset (TDataSource registers itself).
    void AttachSource(TDataSource* source);
    void DetachSource(TDataSource* source);
    void DataEvent(TDataEvent event, TField* field = nullptr);

    // Indices of the data fields (not calculated, not look-up), in field order.
    const std::vector<int>& DataFieldIndices() const { return dataFields_; }
    // The field definition of each data field, in the same order (indices into FieldDefs).
    const std::vector<int>& DataFieldDefIndices() const { return dataFieldDefs_; }

protected:
    // Derived classes: fill FieldDefs and the store (rows with one cell per FieldDefs entry, in
    // FieldDefs order). The default opens an empty store from FieldDefs.
    virtual void InternalOpen();
    virtual void InternalClose();
    // Called by Refresh between close and open of the records; the default does InternalOpen.
    virtual void InternalRefresh();
    // A post of the edit buffer; the default writes it into the store and logs the change.
    virtual void InternalPost(bool inserting);
    virtual void InternalDelete();
    virtual bool RecordsReadOnly() const { return false; }

    // Builds fields from FieldDefs (or binds persistent ones) and widens rows to all fields.
    void BindFields();
    // Rows loaded by InternalOpen are in FieldDefs order; this lays them out as fields.
    void LayoutLoadedRows(std::size_t from = 0);
    // Rows already laid out when opening (a clone shares laid-out rows); the default is none.
    virtual std::size_t RowsLaidOut() const { return 0; }
    // Navigation reached the end: a dataset that fetches in packets gets the next one.
    virtual bool FetchMoreRecords() { return false; }
    // A field made for this opening only (removed on close).
    TField& AddTransientField(std::unique_ptr<TField> field);
    bool includeDeleted_ = false; // deleted records stay visible (a delta)
    void ComputeCalcFields(RecordEntry& entry);
    void ResetView(bool keepCurrent);
    void EnsureView() const;
    void SetStateInternal(TDataSetState state);
    void CopyStructureFrom(const TDataSet& source);
    void ShareStoreWith(const TDataSet& source);
    std::shared_ptr<RecordStore> store_;
    void CheckActive() const;

private:
    friend class TField;
    friend class TDataSource;
    friend class MasterLink;
    bool Accepts(const RecordEntry& entry) const;
    std::vector<int> ActiveIndexFields(std::vector<bool>* desc, std::vector<bool>* caseIns) const;
    int CompareRows(const CellRow& a, const CellRow& b, const std::vector<int>& fields,
                    const std::vector<bool>& desc, const std::vector<bool>& caseIns) const;
    void CheckUnique(const CellRow& row, std::uint64_t selfId) const;
    // The records of the store ordered by each unique index, kept in step with the store across posts so
    // that the key check of a post does not scan every record.
    struct UniqueKeys;
    UniqueKeys* CurrentUniqueKeys() const; // null when no index needs it or it cannot be kept
    mutable std::unique_ptr<UniqueKeys> uniqueKeys_;
    void MoveTo(int position, bool scrollEvents);
    bool PlaceAfterPost(bool inserting, std::uint64_t target);
    void FieldChanged(TField& field);
    void MasterChanged();
    std::vector<int> FieldIndices(std::string_view names) const;
    void ApplyMasterValues(CellRow& row) const;

    std::string name_;
    int tag_ = 0;
    TFields fields_;
    TFieldDefs fieldDefs_;
    std::vector<int> dataFields_;    // field index of each data field, in FieldDefs order
    std::vector<int> dataFieldDefs_; // its definition's index
    std::vector<int> defToField_;
    TDataSetState state_ = TDataSetState::dsInactive;
    bool bof_ = true, eof_ = true;
    bool modified_ = false;
    mutable std::vector<RecordEntry*> view_;
    mutable int cur_ = -1;
    mutable std::uint64_t viewVersion_ = 0;
    mutable std::uint64_t curId_ = 0;
    CellRow buf_;
    std::uint64_t editId_ = 0;
    int insertPos_ = 0;
    RecordEntry* calcEntry_ = nullptr;
    std::string filter_;
    bool filtered_ = false;
    TFilterOptions filterOptions_ = 0;
    std::shared_ptr<FilterExpression> filterExpr_;
    std::string indexFieldNames_;
    std::string indexName_;
    TIndexDefs indexDefs_;
    TDataSource* masterSource_ = nullptr;
    std::string masterFields_;
    std::unique_ptr<MasterLink> masterLink_;
    std::vector<std::uint8_t> bufAssigned_;
    const RecordEntry* filterEntry_ = nullptr;
    int disableCount_ = 0;
    bool pendingChange_ = false;
    std::vector<TDataSource*> sources_;
    std::vector<TField*> lookupUsers_; // fields of other datasets that look values up here
    // The default fields of the last opening, for the next one to renew instead of making new ones.
    std::vector<std::unique_ptr<TField>> spareFields_;
    std::vector<std::unique_ptr<TField>> madeRoom_; // BindFields' room for the fields it lays out
    void KeepSpareFields();
};

// Compares two cells of one storage kind: nulls first; text by Unicode letters without case when
// caseInsensitive.
int CompareCells(const Cell& a, const Cell& b, bool caseInsensitive);

} // namespace data
