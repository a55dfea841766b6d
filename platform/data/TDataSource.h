#pragma once
// TDataSource joins a dataset to data-aware controls: it passes the dataset's notifications to its
// data links (one per control) and to its own events.
//
// Notifications: ActiveChanged (opened or closed), DataSetChanged (records changed as a whole:
// refresh, filter, index, post), DataSetScrolled (the current record moved), RecordChanged (a field
// of the active record changed; field is null when the whole record did), EditingChanged (edit or
// insert state entered or left), UpdateData (a pending edit is about to be posted: controls write
// their text into the fields). Between DisableControls and EnableControls nothing is sent; the
// final EnableControls sends one DataSetChanged.

#include "data/TDataSet.h"

#include <functional>
#include <vector>

namespace data {

class TDataLink {
public:
    virtual ~TDataLink();
    TDataSource* DataSource() const { return source_; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    bool Active() const;

    virtual void ActiveChanged() {}
    virtual void DataSetChanged() {}
    virtual void DataSetScrolled(int /*distance*/) {}
    virtual void RecordChanged(TField* /*field*/) {}
    virtual void EditingChanged() {}
    virtual void UpdateData() {}
    virtual void LayoutChanged() { DataSetChanged(); }

private:
    friend class TDataSource;
    TDataSource* source_ = nullptr;
};

class TDataSource {
public:
    explicit TDataSource(TDataSet* dataSet = nullptr);
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool AutoEdit() const { return autoEdit_; }
    void SetAutoEdit(bool v) { autoEdit_ = v; }
    TDataSetState State() const { return dataSet_ ? dataSet_->State() : TDataSetState::dsInactive; }
    void Edit(); // puts the dataset in edit state when AutoEdit allows

    std::function<void(TDataSource&, TField*)> OnDataChange;
    std::function<void(TDataSource&)> OnStateChange;
    std::function<void(TDataSource&)> OnUpdateData;

    // Called by the dataset.
    void Notify(TDataEvent event, TField* field);
    void DataSetGone(); // the dataset is being destroyed

private:
    friend class TDataLink;
    TDataSet* dataSet_ = nullptr;
    bool enabled_ = true;
    bool autoEdit_ = true;
    TDataSetState lastState_ = TDataSetState::dsInactive;
    std::vector<TDataLink*> links_;
};

} // namespace data
