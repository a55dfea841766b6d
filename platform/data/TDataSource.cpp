/*
 * Relays a dataset's events to the links registered with a source, then to the source's own
 * callbacks. Links register and unregister themselves through SetDataSource, while the source
 * attaches to one dataset at a time. The last seen state is kept so that Notify can tell opening,
 * closing and edit changes apart from plain data events.
 */
#include "data/TDataSource.h"

#include <algorithm>

namespace data {

TDataLink::~TDataLink() {
    // During base destruction the virtual ActiveChanged call resolves to the empty TDataLink
    // version, not to an override.
    SetDataSource(nullptr);
}

void TDataLink::SetDataSource(TDataSource* source) {
    if (source_ == source) return;
    if (source_) std::erase(source_->links_, this);
    source_ = source;
    if (source_) source_->links_.push_back(this);
    ActiveChanged();
}

TDataSet* TDataLink::DataSet() const {
    return source_ ? source_->DataSet() : nullptr;
}

bool TDataLink::Active() const {
    return DataSet() && DataSet()->Active();
}

TDataSource::TDataSource(TDataSet* dataSet) {
    SetDataSet(dataSet);
}

TDataSource::~TDataSource() {
    SetDataSet(nullptr);
    // Clears the back pointers directly, so a link that outlives the source does not later erase
    // itself from a destroyed list.
    for (auto* l : std::vector<TDataLink*>(links_))
        l->source_ = nullptr;
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet_ == dataSet) return;
    if (dataSet_) dataSet_->DetachSource(this);
    dataSet_ = dataSet;
    if (dataSet_) dataSet_->AttachSource(this);
    // Recorded before the callbacks, so the next Notify does not report this same change again.
    lastState_ = State();
    for (auto* l : std::vector<TDataLink*>(links_))
        l->ActiveChanged();
    if (OnStateChange) OnStateChange(*this);
}

void TDataSource::DataSetGone() {
    // No DetachSource call here, because the dataset is already being destroyed.
    dataSet_ = nullptr;
    lastState_ = TDataSetState::dsInactive;
    for (auto* l : std::vector<TDataLink*>(links_))
        l->ActiveChanged();
}

void TDataSource::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Notify returns early while disabled and leaves lastState_ stale, so it is resynchronised
    // here.
    lastState_ = State();
    for (auto* l : std::vector<TDataLink*>(links_))
        l->ActiveChanged();
}

void TDataSource::Edit() {
    if (autoEdit_ && dataSet_ && dataSet_->State() == TDataSetState::dsBrowse) dataSet_->Edit();
}

void TDataSource::Notify(TDataEvent event, TField* field) {
    if (!enabled_) return;
    // Handlers may attach or detach links, so the loops walk a copy and skip those no longer in
    // links_.
    auto links = links_;
    auto alive = [&](TDataLink* l) { return std::find(links_.begin(), links_.end(), l) != links_.end(); };
    TDataSetState now = State();
    if (now != lastState_) {
        bool wasActive = lastState_ != TDataSetState::dsInactive, isActive = now != TDataSetState::dsInactive;
        auto editing = [](TDataSetState s) {
            return s == TDataSetState::dsEdit || s == TDataSetState::dsInsert;
        };
        bool editChanged = editing(lastState_) != editing(now);
        lastState_ = now;
        // dsInactive to dsBrowse sends ActiveChanged, dsBrowse to dsEdit sends EditingChanged, and
        // dsEdit to dsInsert reaches only OnStateChange. Closing from dsEdit sends ActiveChanged
        // alone.
        if (wasActive != isActive) {
            for (auto* l : links)
                if (alive(l)) l->ActiveChanged();
        } else if (editChanged) {
            for (auto* l : links)
                if (alive(l)) l->EditingChanged();
        }
        if (OnStateChange) OnStateChange(*this);
        if (wasActive != isActive && isActive && OnDataChange) OnDataChange(*this, nullptr);
    }
    switch (event) {
    case TDataEvent::deFieldChange:
    case TDataEvent::deRecordChange:
        for (auto* l : links)
            if (alive(l)) l->RecordChanged(field);
        if (OnDataChange) OnDataChange(*this, field);
        break;
    case TDataEvent::deDataSetChange:
        for (auto* l : links)
            if (alive(l)) l->DataSetChanged();
        if (OnDataChange) OnDataChange(*this, nullptr);
        break;
    case TDataEvent::deLayoutChange:
        for (auto* l : links)
            if (alive(l)) l->LayoutChanged();
        if (OnDataChange) OnDataChange(*this, nullptr);
        break;
    case TDataEvent::deDataSetScroll:
        // The distance is passed as 0 whatever the move, so a link cannot use it to shift its
        // rows.
        for (auto* l : links)
            if (alive(l)) l->DataSetScrolled(0);
        if (OnDataChange) OnDataChange(*this, nullptr);
        break;
    case TDataEvent::deUpdateRecord:
        for (auto* l : links)
            if (alive(l)) l->UpdateData();
        if (OnUpdateData) OnUpdateData(*this);
        break;
    default:
        break;
    }
}

} // namespace data
