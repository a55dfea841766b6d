/*
 * Runs an in-memory dataset's cursor, editing and indexing over a RecordStore that clones may
 * share. Rows in the store are laid out by field index; the view is a filtered, sorted list of
 * pointers into it, and the cursor is kept both as a position and as a record id. Opening loads
 * rows, binds fields to definitions, rearranges the rows, then builds the view, and that order
 * matters. Edits go to a separate buffer until Post writes them into the store and its undo log.
 * The store's version number tells each dataset when its view or unique keys are stale, and
 * DataEvent carries changes to attached data sources.
 */
#include "data/TDataSet.h"

#include "data/FilterExpr.h"
#include "data/TDataSource.h"
#include "rtl/Exception.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <typeinfo>

namespace data {

// Watches the master's data source for a detail dataset.
class MasterLink : public TDataLink {
public:
    explicit MasterLink(TDataSet& detail) : detail_(detail) {}
    void ActiveChanged() override { detail_.MasterChanged(); }
    void DataSetChanged() override { detail_.MasterChanged(); }
    void DataSetScrolled(int) override { detail_.MasterChanged(); }
    // A change to one named field leaves the detail view alone; a notice without a field means the
    // record as a whole changed, so the detail rows are chosen again.
    void RecordChanged(TField* field) override {
        if (!field) detail_.MasterChanged();
    }

private:
    TDataSet& detail_;
};

namespace {

// Used as StateGuard g{state_, state_}: the first member binds to the variable and the second
// copies its value. The destructor puts the value back on an exception too, so a handler that
// raises cannot leave the dataset in a temporary state.
struct StateGuard {
    TDataSetState& ref;
    TDataSetState saved;
    ~StateGuard() { ref = saved; }
};

} // namespace

// Gives the one ordering used by sorting, key search, master links and unique checks. Nulls equal
// each other and come before every value. Cells of one kind compare directly and mixed numeric
// kinds by value, so integer 2 comes before double 2.5. Otherwise the variant index decides:
// integer 9 comes before text "10" because its alternative stands earlier.
int CompareCells(const Cell& a, const Cell& b, bool caseInsensitive) {
    bool an = IsNullCell(a), bn = IsNullCell(b);
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    if (a.index() == b.index()) {
        switch (a.index()) {
        case 1:
            return static_cast<int>(std::get<bool>(a)) - static_cast<int>(std::get<bool>(b));
        case 2: {
            auto x = std::get<std::int64_t>(a), y = std::get<std::int64_t>(b);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        case 3: {
            auto x = std::get<double>(a), y = std::get<double>(b);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        default: {
            const auto& x = std::get<std::string>(a);
            const auto& y = std::get<std::string>(b);
            if (caseInsensitive) {
                auto ux = UpperText(x), uy = UpperText(y);
                return ux.compare(uy) < 0 ? -1 : ux == uy ? 0 : 1;
            }
            int c = x.compare(y);
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        }
    }
    // Mixed kinds: numbers by value, anything else by kind.
    auto num = [](const Cell& c, double& d) {
        // The comma operator assigns the number first and then returns true. Booleans count as 0
        // or 1 here, so true equals integer 1 in a mixed comparison.
        if (auto i = std::get_if<std::int64_t>(&c)) return d = static_cast<double>(*i), true;
        if (auto f = std::get_if<double>(&c)) return d = *f, true;
        if (auto b = std::get_if<bool>(&c)) return d = *b, true;
        return false;
    };
    double x = 0, y = 0;
    if (num(a, x) && num(b, y)) return x < y ? -1 : x > y ? 1 : 0;
    return a.index() < b.index() ? -1 : 1;
}

// Names are unique without regard to case, which Find relies on when it returns the first match.
// The result refers to the stored definition, so AddIndex can fill in its descending fields
// afterwards.
TIndexDef& TIndexDefs::Add(std::string name, std::string fields, TIndexOptions options) {
    for (auto& d : items_)
        if (SameText(d.Name, name)) throw rtl::EDatabaseError("Duplicate index name '" + name + "'");
    TIndexDef d;
    d.Name = std::move(name);
    d.Fields = std::move(fields);
    d.Options = options;
    items_.push_back(std::move(d));
    return items_.back();
}

const TIndexDef* TIndexDefs::Find(std::string_view name) const {
    for (auto& d : items_)
        if (SameText(d.Name, name)) return &d;
    return nullptr;
}

// The store exists from construction on, so the other methods use store_ without a null test. It
// is held by shared_ptr because a clone takes the same one.
TDataSet::TDataSet(std::string name) : store_(std::make_shared<RecordStore>()), name_(std::move(name)) {}

TDataSet::~TDataSet() {
    // The master link goes first, so a notice from the master cannot call MasterChanged on a
    // dataset that is being torn down.
    masterLink_.reset();
    // The loop runs over a copy, because a source that learns its dataset is gone may detach
    // itself and change sources_ meanwhile.
    for (auto* s : std::vector<TDataSource*>(sources_))
        s->DataSetGone();
    for (auto& f : fields_.list_)
        f->SetLookupDataSet(nullptr);
    // These fields belong to datasets that look up values here. Their pointers are cleared
    // directly; going through SetLookupDataSet would erase from the list that is about to
    // disappear anyway.
    for (TField* user : std::vector<TField*>(lookupUsers_))
        user->lookupDataSet_ = nullptr;
}

// The dataset must be closed because rows are stored by field index: a field added while open
// would have no cell in the existing rows. The dataset takes ownership and gives the field the
// next index.
TField& TDataSet::AddField(std::unique_ptr<TField> field) {
    if (Active()) throw rtl::EDatabaseError("Cannot perform this operation on an open dataset");
    if (FindField(field->FieldName()))
        throw rtl::EDatabaseError("Duplicate field name '" + field->FieldName() + "'");
    field->dataSet_ = this;
    field->index_ = fields_.Count();
    fields_.list_.push_back(std::move(field));
    return *fields_.list_.back();
}

// Keeps both ends of the link in step: the field's pointer and the looked-up dataset's list of
// users. That dataset's destructor clears the pointers through this list, so assigning
// lookupDataSet_ alone would leave a dangling pointer later.
void TField::SetLookupDataSet(TDataSet* dataSet) {
    if (lookupDataSet_ == dataSet) return;
    if (lookupDataSet_) std::erase(lookupDataSet_->lookupUsers_, this);
    lookupDataSet_ = dataSet;
    if (lookupDataSet_) lookupDataSet_->lookupUsers_.push_back(this);
}

// Unlike AddField this tests neither for an open dataset nor for a duplicate name. The field is
// marked as a default one, so it leaves the dataset again at Close.
TField& TDataSet::AddTransientField(std::unique_ptr<TField> field) {
    field->default_ = true;
    field->dataSet_ = this;
    field->index_ = fields_.Count();
    fields_.list_.push_back(std::move(field));
    return *fields_.list_.back();
}

TField& TDataSet::CreateField(std::string name, TFieldType type, int size, TFieldKind kind) {
    return AddField(std::make_unique<TField>(std::move(name), type, size, kind));
}

void TDataSet::CheckActive() const {
    if (!Active()) throw rtl::EDatabaseError("Cannot perform this operation on a closed dataset");
}

// Matches definitions with fields in whichever direction is needed. Persistent data fields without
// definitions produce the definitions; definitions without data fields produce default fields.
// Afterwards it numbers the fields and builds the maps that LayoutLoadedRows and Post use, so it
// has to run after the definitions are loaded and before any row is rearranged.
void TDataSet::BindFields() {
    bool haveData = std::any_of(fields_.begin(), fields_.end(),
                                [](auto& f) { return f->FieldKind() == TFieldKind::fkData; });
    if (fieldDefs_.Count() == 0 && haveData) {
        for (auto& f : fields_)
            if (f->FieldKind() == TFieldKind::fkData) {
                auto& d = fieldDefs_.Add(f->FieldName(), f->DataType(), f->Size(), f->Required());
                d.Precision = f->Precision();
            }
    }
    std::size_t madeNow = 0; // default fields made now, at the front
    if (!haveData) {
        // Default fields, in definition order, ahead of any calculated ones.
        std::vector<std::unique_ptr<TField>> made = std::move(madeRoom_);
        // madeRoom_ is an empty vector kept between openings for its capacity. The field list is
        // built in it, swapped with the old list, and the old list's storage is kept for the next
        // opening.
        made.clear();
        made.reserve(static_cast<std::size_t>(fieldDefs_.Count()) + fields_.list_.size());
        for (auto& d : fieldDefs_) {
            std::unique_ptr<TField> f;
            if (!spareFields_.empty()) {
                // Spare fields were stored last first, so taking them from the back returns them
                // in definition order. Renew gives the parked field the new definition's name,
                // type, size and origin.
                f = std::move(spareFields_.back());
                spareFields_.pop_back();
                f->Renew(d.Name, d.DataType, d.Size, d.Origin);
            } else {
                f = std::make_unique<TField>(d.Name, d.DataType, d.Size);
                f->SetOrigin(d.Origin);
            }
            f->SetRequired(d.Required);
            f->SetReadOnly(d.ReadOnly);
            f->SetPrecision(d.Precision);
            if (d.Hidden) f->SetVisible(false);
            if (d.InKey) f->SetProviderFlags(f->ProviderFlags() | pfInKey);
            f->default_ = true;
            made.push_back(std::move(f));
        }
        madeNow = made.size();
        // Fields that already existed, such as calculated ones, follow the new ones. A default
        // field's index therefore equals its definition's index, which lets LayoutLoadedRows leave
        // the cells in place.
        for (auto& f : fields_.list_)
            made.push_back(std::move(f));
        fields_.list_.swap(made);
        made.clear();
        madeRoom_ = std::move(made);
    }
    for (int i = 0; i < fields_.Count(); ++i) {
        fields_.list_[static_cast<std::size_t>(i)]->dataSet_ = this;
        fields_.list_[static_cast<std::size_t>(i)]->index_ = i;
    }
    // Maps a definition's index to a field's index, with -1 where no data field takes the value.
    // With definitions A, B, C and persistent fields C, A the map becomes 1, -1, 0; dataFields_
    // holds 1, 0 and dataFieldDefs_ holds 0, 2.
    defToField_.assign(static_cast<std::size_t>(fieldDefs_.Count()), -1);
    dataFields_.clear();
    dataFields_.reserve(static_cast<std::size_t>(fieldDefs_.Count()));
    dataFieldDefs_.clear();
    dataFieldDefs_.reserve(static_cast<std::size_t>(fieldDefs_.Count()));
    for (int d = 0; d < fieldDefs_.Count(); ++d) {
        // a field made now from the definitions stands at the definition's place
        TField* f = static_cast<std::size_t>(d) < madeNow ? fields_.list_[static_cast<std::size_t>(d)].get()
                                                          : FindField(fieldDefs_[d].Name);
        if (f && f->FieldKind() == TFieldKind::fkData) {
            defToField_[static_cast<std::size_t>(d)] = f->Index();
            dataFields_.push_back(f->Index());
            dataFieldDefs_.push_back(d);
            if (fieldDefs_[d].InKey) f->SetProviderFlags(f->ProviderFlags() | pfInKey);
            if (f->Origin().empty()) f->SetOrigin(fieldDefs_[d].Origin);
        }
    }
    // (the fields made above from the definitions have theirs)
    for (std::size_t i = madeNow; i < fields_.list_.size(); ++i) {
        const TField& f = *fields_.list_[i];
        if (f.FieldKind() == TFieldKind::fkData && fieldDefs_.IndexOf(f.FieldName()) < 0)
            throw rtl::EDatabaseError("Field '" + f.FieldName() + "' not found");
    }
}

// Turns rows from definition order into field order and gives them room for calculated cells. Rows
// before the given index are taken as done: a clone passes the full row count, because the shared
// rows were already rearranged and a second pass would scramble them. Calculated cells and the
// next auto-increment number follow once the layout is right.
void TDataSet::LayoutLoadedRows(std::size_t from) {
    std::size_t nf = static_cast<std::size_t>(fields_.Count());
    // The layout is an identity when definition n maps to field n throughout. Then rows need at
    // most extra cells at the end, and no cell moves.
    bool identity = defToField_.size() <= nf;
    for (std::size_t d = 0; d < defToField_.size() && identity; ++d)
        identity = defToField_[d] == static_cast<int>(d);
    for (std::size_t ri = from; ri < store_->rows.size(); ++ri) {
        auto& r = store_->rows[ri];
        if (r->cur.size() == nf && identity) continue;
        auto remap = [&](CellRow& src) {
            // An empty row means that there is no original to keep, and it has to stay empty;
            // filling it with nulls would look like a record whose original values were null.
            if (src.empty()) return;
            CellRow out(nf);
            // With the map 1, -1, 0 a loaded row a, b, c becomes c, a: the first cell goes to
            // place 1, the second is discarded because no field takes it, and the third goes to
            // place 0.
            for (std::size_t d = 0; d < defToField_.size() && d < src.size(); ++d)
                if (defToField_[d] >= 0) out[static_cast<std::size_t>(defToField_[d])] = std::move(src[d]);
            src = std::move(out);
        };
        if (identity) {
            r->cur.resize(nf);
            if (!r->orig.empty()) r->orig.resize(nf);
        } else {
            remap(r->cur);
            remap(r->orig);
        }
        if (!r->assigned.empty() && r->assigned.size() != nf) {
            // Fields without a definition start as assigned; the others take over the flag of
            // their definition.
            std::vector<std::uint8_t> a(nf, 1);
            for (std::size_t d = 0; d < defToField_.size() && d < r->assigned.size(); ++d)
                if (defToField_[d] >= 0) a[static_cast<std::size_t>(defToField_[d])] = r->assigned[d];
            r->assigned = std::move(a);
        }
    }
    // Undo steps made while loading carry rows in the same layout.
    if (from == 0 && !identity)
        for (auto& u : store_->log) {
            CellRow* rows[] = {&u.cur, &u.orig};
            for (CellRow* row : rows) {
                if (row->empty() || row->size() == nf) continue;
                CellRow out(nf);
                for (std::size_t d = 0; d < defToField_.size() && d < row->size(); ++d)
                    if (defToField_[d] >= 0)
                        out[static_cast<std::size_t>(defToField_[d])] = std::move((*row)[d]);
                *row = std::move(out);
            }
        }
    else if (from == 0)
        for (auto& u : store_->log) {
            if (!u.cur.empty()) u.cur.resize(nf);
            if (!u.orig.empty()) u.orig.resize(nf);
        }
    bool anyCalc = std::any_of(fields_.begin(), fields_.end(), [](auto& f) { return f->Calculated(); });
    if (anyCalc)
        for (std::size_t ri = from; ri < store_->rows.size(); ++ri)
            ComputeCalcFields(*store_->rows[ri]);
    // Moves the counter past the highest number present, so a record inserted later cannot repeat
    // one: with 7 as the highest loaded value the next is at least 8. The counter never goes down
    // here.
    for (auto& f : fields_)
        if (f->DataType() == TFieldType::ftAutoInc)
            for (auto& r : store_->rows)
                if (auto v = std::get_if<std::int64_t>(&r->cur[static_cast<std::size_t>(f->Index())]))
                    store_->nextAutoInc = std::max(store_->nextAutoInc, *v + 1);
}

// Clears the calculated cells, fills the look-up ones, then calls OnCalcFields, so the handler can
// already read look-up results. While it runs, calcEntry_ makes field reads and writes go to this
// record instead of the cursor's record or the edit buffer.
void TDataSet::ComputeCalcFields(RecordEntry& entry) {
    bool any = false;
    for (auto& f : fields_)
        if (f->Calculated()) {
            any = true;
            entry.cur[static_cast<std::size_t>(f->Index())] = Cell{};
        }
    if (!any) return;
    RecordEntry* savedEntry = calcEntry_;
    calcEntry_ = &entry;
    StateGuard g{state_, state_};
    state_ = TDataSetState::dsCalcFields;
    // Restores the previous entry even when a look-up or the handler raises. The saved value may
    // itself be an entry, as a calculation can start while another is under way.
    struct EntryGuard {
        RecordEntry*& ref;
        RecordEntry* saved;
        ~EntryGuard() { ref = saved; }
    } eg{calcEntry_, savedEntry};
    for (auto& f : fields_) {
        // A look-up whose dataset is unset or closed is skipped and its cell stays null; the
        // calculation itself goes on.
        if (f->FieldKind() != TFieldKind::fkLookup || !f->LookupDataSet() || !f->LookupDataSet()->Active())
            continue;
        auto keys = FieldIndices(f->KeyFields);
        CellRow values;
        for (int k : keys)
            values.push_back(entry.cur[static_cast<std::size_t>(k)]);
        TDataSet& lds = *f->LookupDataSet();
        auto lkeys = lds.FieldIndices(f->LookupKeyFields);
        TField& result = lds.FieldByName(f->LookupResultField);
        if (lkeys.size() != keys.size()) continue;
        // The search runs through the other dataset's view, so its filter and index apply and the
        // first match in view order wins. It is linear, so the cost for each record grows with the
        // size of the looked-up view.
        lds.EnsureView();
        for (RecordEntry* r : lds.view_) {
            bool eq = true;
            for (std::size_t k = 0; k < lkeys.size() && eq; ++k) {
                // The key is converted to the look-up field's own type before comparing. A null
                // key matches nothing, although CompareCells treats two nulls as equal.
                Cell want = lds.fields_[lkeys[k]].Convert(values[k]);
                eq = !IsNullCell(want) &&
                     CompareCells(r->cur[static_cast<std::size_t>(lkeys[k])], want, false) == 0;
            }
            if (eq) {
                entry.cur[static_cast<std::size_t>(f->Index())] =
                    f->Convert(r->cur[static_cast<std::size_t>(result.Index())]);
                break;
            }
        }
    }
    if (OnCalcFields) OnCalcFields(*this);
}

// Keeps the order in which the names are given, because callers pair the result by position with
// key values, master fields or descending flags. A missing field raises.
std::vector<int> TDataSet::FieldIndices(std::string_view names) const {
    std::vector<int> out;
    for (auto& n : SplitFieldNames(names))
        out.push_back(FieldByName(n).Index());
    return out;
}

void TDataSet::InternalOpen() {
    if (fieldDefs_.Count() == 0 && fields_.Count() == 0)
        throw rtl::EDatabaseError("Missing data provider or data packet");
}

void TDataSet::InternalClose() {
    // a store no clone shares starts again as a new one, its records kept for the next opening
    if (store_.use_count() == 1)
        store_->Recycle();
    else
        store_ = std::make_shared<RecordStore>();
}

// Only the records are cleared here; Refresh binds the fields and rearranges the reloaded rows
// afterwards.
void TDataSet::InternalRefresh() {
    store_->Clear();
    InternalOpen();
}

// InternalOpen fills the definitions and the rows, BindFields decides where each value goes, and
// LayoutLoadedRows moves the values there. The filter is bound after that, as it needs the fields.
// During dsOpening MasterChanged returns at once, so a notice from the master cannot rebuild the
// view from half-loaded rows.
void TDataSet::Open() {
    if (Active()) return;
    if (BeforeOpen) BeforeOpen(*this);
    uniqueKeys_.reset();
    state_ = TDataSetState::dsOpening;
    try {
        InternalOpen();
        BindFields();
        LayoutLoadedRows(RowsLaidOut());
        if (filtered_ && filterExpr_) filterExpr_->Bind(*this);
    } catch (...) {
        state_ = TDataSetState::dsInactive;
        for (auto& f : fields_.list_)
            (void)f;
        // A failed opening takes the default fields out again, so the next attempt builds them
        // from its own definitions. Persistent fields stay.
        std::erase_if(fields_.list_, [](auto& f) { return f->default_; });
        throw;
    }
    state_ = TDataSetState::dsBrowse;
    if (masterSource_) MasterChanged();
    ResetView(false);
    cur_ = view_.empty() ? -1 : 0;
    curId_ = view_.empty() ? 0 : view_[0]->id;
    bof_ = true;
    // On a dataset with records eof_ starts false, even with a single one; it becomes true when a
    // move tries to pass the last record.
    eof_ = view_.empty();
    DataEvent(TDataEvent::deUpdateState);
    if (AfterOpen) AfterOpen(*this);
    if (AfterScroll) AfterScroll(*this);
}

// An edit in progress is cancelled, not posted. The view and the unique keys hold plain pointers
// to records, so both are emptied here once the store has let its records go.
void TDataSet::Close() {
    if (!Active()) return;
    if (BeforeClose) BeforeClose(*this);
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) Cancel();
    InternalClose();
    uniqueKeys_.reset();
    state_ = TDataSetState::dsInactive;
    KeepSpareFields();
    for (int i = 0; i < fields_.Count(); ++i)
        fields_.list_[static_cast<std::size_t>(i)]->index_ = i;
    view_.clear();
    cur_ = -1;
    curId_ = 0;
    bof_ = eof_ = true;
    DataEvent(TDataEvent::deUpdateState);
    if (AfterClose) AfterClose(*this);
}

void TDataSet::KeepSpareFields() {
    // the default fields leave the dataset; plain ones wait to be renewed at the next opening
    // (kept last field first: the next opening takes them back in their order, so that a field renewed
    // for the definition at its own place finds its name and origin already there)
    constexpr std::size_t kKept = 64;
    for (auto it = fields_.list_.rbegin(); it != fields_.list_.rend(); ++it) {
        auto& f = *it;
        const TField& field = *f;
        // A class derived from TField may carry state that Renew knows nothing of, so only exact
        // TField objects are parked. Default fields of other classes, and those beyond the limit,
        // are destroyed by the erase below.
        if (f->default_ && typeid(field) == typeid(TField) && spareFields_.size() < kKept) {
            f->SetLookupDataSet(nullptr);
            f->dataSet_ = nullptr;
            spareFields_.push_back(std::move(f));
        }
    }
    // Fields moved to the spare list left null pointers behind, so the null test comes before the
    // flag is read.
    std::erase_if(fields_.list_, [](auto& f) { return !f || f->default_; });
}

void TDataSet::SetActive(bool active) {
    if (active)
        Open();
    else
        Close();
}

// Settles a pending edit first, since reloading replaces the rows. The cursor follows its record
// id if that still exists. Otherwise it keeps its position within the new bounds: position 9 in a
// view that now has 5 records becomes 4.
void TDataSet::Refresh() {
    CheckBrowseMode();
    if (!Active()) return;
    if (BeforeRefresh) BeforeRefresh(*this);
    std::uint64_t keep = curId_;
    int keepPos = cur_;
    InternalRefresh();
    BindFields();
    LayoutLoadedRows();
    ResetView(false);
    if (store_->Find(keep)) {
        curId_ = keep;
        ResetView(true);
    } else {
        cur_ = view_.empty() ? -1 : std::clamp(keepPos, 0, static_cast<int>(view_.size()) - 1);
        curId_ = cur_ >= 0 ? view_[static_cast<std::size_t>(cur_)]->id : 0;
    }
    bof_ = cur_ <= 0;
    eof_ = view_.empty();
    DataEvent(TDataEvent::deDataSetChange);
    if (AfterRefresh) AfterRefresh(*this);
}

// ---- the view ----

bool TDataSet::Accepts(const RecordEntry& e) const {
    // Decides whether a record belongs in the view: it must be neither dropped nor hidden as
    // deleted, must match the master's current record, and must pass both the filter expression
    // and OnFilterRecord. ResetView and PlaceAfterPost both ask here, so a post and a rebuild
    // choose the same records.
    if (e.dropped || (e.Deleted() && !includeDeleted_)) return false;
    if (masterSource_ && masterLink_) {
        // The link forgets a data source that is destroyed; the detail then shows nothing.
        TDataSource* ms = masterLink_->DataSource();
        TDataSet* m = ms ? ms->DataSet() : nullptr;
        if (!m || !m->Active()) return false;
        const CellRow* mrow = m->ActiveCells();
        if (!mrow || m->IsEmpty()) return false;
        auto mfields = m->FieldIndices(masterFields_);
        std::vector<int> dfields;
        // Detail fields pair with master fields by position when IndexFieldNames is set; otherwise
        // they are the fields of the same names. With master field "OrderNo" and index fields
        // "OrdNo;Line", OrderNo pairs with OrdNo, and Line takes part in the sorting only. Fewer
        // detail fields than master fields show nothing.
        if (!indexFieldNames_.empty()) {
            dfields = FieldIndices(indexFieldNames_);
        } else {
            for (int mi : mfields)
                dfields.push_back(FieldByName(m->fields_[mi].FieldName()).Index());
        }
        if (dfields.size() < mfields.size()) return false;
        for (std::size_t k = 0; k < mfields.size(); ++k) {
            const Cell& mv = (*mrow)[static_cast<std::size_t>(mfields[k])];
            Cell want = fields_[dfields[k]].Convert(mv);
            // A null in the master's key shows no details, not even those whose own key is null.
            if (IsNullCell(want) ||
                CompareCells(e.cur[static_cast<std::size_t>(dfields[k])], want, false) != 0)
                return false;
        }
    }
    if (filtered_) {
        if (filterExpr_ && !filterExpr_->Matches(e.cur, filterOptions_)) return false;
        if (OnFilterRecord) {
            // Rebuilding a view is logically const, but the handler reads the candidate through
            // the dataset's ordinary fields. filterEntry_ therefore stands in for the current
            // record while the handler runs, and is put back on both the normal and the exception
            // path.
            auto* self = const_cast<TDataSet*>(this);
            const RecordEntry* saved = self->filterEntry_;
            self->filterEntry_ = &e;
            StateGuard g{self->state_, self->state_};
            self->state_ = TDataSetState::dsFilter;
            bool accept = true;
            try {
                self->OnFilterRecord(*self, accept);
            } catch (...) {
                self->filterEntry_ = saved;
                throw;
            }
            self->filterEntry_ = saved;
            if (!accept) return false;
        }
    }
    return true;
}

// Returns the sort fields, with a descending and a case flag for each if the caller asks for them.
// IndexFieldNames comes before IndexName and sorts ascending and case-sensitively. An index option
// covers all its fields, while a listed name covers one: Fields "Name;Date" with DescFields "Date"
// gives the flags false, true. An empty result means store order.
std::vector<int> TDataSet::ActiveIndexFields(std::vector<bool>* desc, std::vector<bool>* caseIns) const {
    std::vector<int> out;
    if (!indexFieldNames_.empty()) {
        out = FieldIndices(indexFieldNames_);
        if (desc) desc->assign(out.size(), false);
        if (caseIns) caseIns->assign(out.size(), false);
        return out;
    }
    if (!indexName_.empty()) {
        const TIndexDef* d = indexDefs_.Find(indexName_);
        if (!d) throw rtl::EDatabaseError("Index '" + indexName_ + "' not found");
        out = FieldIndices(d->Fields);
        auto descNames = SplitFieldNames(d->DescFields);
        auto ciNames = SplitFieldNames(d->CaseInsFields);
        if (desc) desc->assign(out.size(), false);
        if (caseIns) caseIns->assign(out.size(), false);
        for (std::size_t k = 0; k < out.size(); ++k) {
            const std::string& fn = fields_[out[k]].FieldName();
            bool dsc =
                (d->Options & ixDescending) != 0 ||
                std::any_of(descNames.begin(), descNames.end(), [&](auto& n) { return SameText(n, fn); });
            bool ci = (d->Options & ixCaseInsensitive) != 0 ||
                      std::any_of(ciNames.begin(), ciNames.end(), [&](auto& n) { return SameText(n, fn); });
            if (desc) (*desc)[k] = dsc;
            if (caseIns) (*caseIns)[k] = ci;
        }
    }
    return out;
}

int TDataSet::CompareRows(const CellRow& a, const CellRow& b, const std::vector<int>& fields,
                          const std::vector<bool>& desc, const std::vector<bool>& caseIns) const {
    for (std::size_t k = 0; k < fields.size(); ++k) {
        auto i = static_cast<std::size_t>(fields[k]);
        int c = CompareCells(a[i], b[i], k < caseIns.size() && caseIns[k]);
        // The first field that differs decides. Negating the result for a descending field also
        // puts its nulls last.
        if (c != 0) return (k < desc.size() && desc[k]) ? -c : c;
    }
    return 0;
}

// Builds the view afresh from the store. The cursor goes to the first record, or with keepCurrent
// to the same record id. If that record has left the view, the old position is clamped: position 4
// in a view of 3 becomes 2. bof_ and eof_ are set here only for an empty view; callers set them
// otherwise.
void TDataSet::ResetView(bool keepCurrent) {
    std::uint64_t keep = curId_;
    int keepPos = cur_;
    view_.clear();
    view_.reserve(store_->rows.size());
    for (auto& r : store_->rows)
        if (Accepts(*r)) view_.push_back(r.get());
    std::vector<bool> desc, ci;
    auto idx = ActiveIndexFields(&desc, &ci);
    if (!idx.empty())
        std::stable_sort(view_.begin(), view_.end(), [&](RecordEntry* x, RecordEntry* y) {
            return CompareRows(x->cur, y->cur, idx, desc, ci) < 0;
        });
    viewVersion_ = store_->version;
    cur_ = -1;
    if (keepCurrent && keep != 0) {
        for (std::size_t i = 0; i < view_.size(); ++i)
            if (view_[i]->id == keep) {
                cur_ = static_cast<int>(i);
                break;
            }
        if (cur_ < 0 && !view_.empty()) cur_ = std::clamp(keepPos, 0, static_cast<int>(view_.size()) - 1);
    } else if (!view_.empty()) {
        cur_ = 0;
    }
    curId_ = cur_ >= 0 ? view_[static_cast<std::size_t>(cur_)]->id : 0;
    if (view_.empty()) bof_ = eof_ = true;
}

void TDataSet::EnsureView() const {
    // Rebuilds only when the store has changed since the view was made. This is how a clone
    // notices edits made through another cursor: the shared version has moved, and its next access
    // rebuilds while keeping its own current record.
    if (Active() && viewVersion_ != store_->version) const_cast<TDataSet*>(this)->ResetView(true);
}

const RecordEntry* TDataSet::CurrentEntry() const {
    // A record being filtered or calculated takes precedence over the cursor. It also returns
    // before EnsureView, so a handler reading fields does not start another rebuild.
    if (filterEntry_) return filterEntry_;
    if (calcEntry_) return calcEntry_;
    if (!Active()) return nullptr;
    EnsureView();
    if (cur_ < 0 || cur_ >= static_cast<int>(view_.size())) return nullptr;
    return view_[static_cast<std::size_t>(cur_)];
}

const CellRow* TDataSet::ActiveCells() const {
    if (filterEntry_) return &filterEntry_->cur;
    if (calcEntry_) return &calcEntry_->cur;
    // While editing, reads come from the buffer and see values not yet posted. A detail dataset
    // linked to this one sees them as well, because it reads the master through this method.
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return &buf_;
    const RecordEntry* e = CurrentEntry();
    return e ? &e->cur : nullptr;
}

CellRow* TDataSet::ActiveCellsForWrite() {
    if (calcEntry_) return &calcEntry_->cur;
    return &buf_;
}

// While editing, the old value is the stored one that Post would replace; otherwise it comes from
// the record's original. A record fetched as 10, posted as 20 and now being edited to 30 gives 20,
// and after the post it gives 10.
const Cell& TDataSet::OldCell(int fieldIndex) const {
    static const Cell kNull;
    const RecordEntry* e = nullptr;
    if (state_ == TDataSetState::dsEdit)
        e = store_->Find(editId_);
    else
        e = CurrentEntry();
    if (!e) return kNull;
    const CellRow& row = (state_ == TDataSetState::dsEdit) ? e->cur : e->Original();
    return static_cast<std::size_t>(fieldIndex) < row.size() ? row[static_cast<std::size_t>(fieldIndex)]
                                                             : kNull;
}

void TDataSet::SetStateInternal(TDataSetState state) {
    if (state_ == state) return;
    state_ = state;
    DataEvent(TDataEvent::deUpdateState);
}

// ---- navigation ----

void TDataSet::MoveTo(int position, bool scrollEvents) {
    // Moves within the view and clamps the position. bof_ and eof_ are left to the caller unless
    // the view is empty. BeforeScroll runs before the cursor changes, so an exception raised there
    // leaves it where it was.
    EnsureView();
    int n = static_cast<int>(view_.size());
    if (n == 0) {
        cur_ = -1;
        curId_ = 0;
        bof_ = eof_ = true;
        return;
    }
    position = std::clamp(position, 0, n - 1);
    if (scrollEvents && BeforeScroll) BeforeScroll(*this);
    cur_ = position;
    curId_ = view_[static_cast<std::size_t>(cur_)]->id;
    DataEvent(TDataEvent::deDataSetScroll);
    if (scrollEvents && AfterScroll) AfterScroll(*this);
}

void TDataSet::First() {
    CheckActive();
    CheckBrowseMode();
    EnsureView();
    if (BeforeScroll) BeforeScroll(*this);
    cur_ = view_.empty() ? -1 : 0;
    curId_ = view_.empty() ? 0 : view_[0]->id;
    bof_ = true;
    eof_ = view_.empty();
    DataEvent(TDataEvent::deDataSetChange);
    if (AfterScroll) AfterScroll(*this);
}

void TDataSet::Last() {
    CheckActive();
    CheckBrowseMode();
    // The true last record is known only when every packet has arrived, so the rest is fetched
    // before the view is read.
    while (FetchMoreRecords()) {
    }
    EnsureView();
    if (BeforeScroll) BeforeScroll(*this);
    cur_ = static_cast<int>(view_.size()) - 1;
    curId_ = view_.empty() ? 0 : view_.back()->id;
    eof_ = true;
    bof_ = view_.empty();
    DataEvent(TDataEvent::deDataSetChange);
    if (AfterScroll) AfterScroll(*this);
}

void TDataSet::Next() {
    MoveBy(1);
}
void TDataSet::Prior() {
    MoveBy(-1);
}

// Returns the distance actually moved, negative when going back. With 5 records and the cursor at
// 3, MoveBy(4) aims at 7, moves 1 to position 4 and sets eof_. Calling Next on the last record
// moves 0 but sets eof_, so a loop that runs until Eof visits the last record exactly once.
int TDataSet::MoveBy(int distance) {
    CheckActive();
    CheckBrowseMode();
    EnsureView();
    int n = static_cast<int>(view_.size());
    if (distance == 0 || n == 0) {
        if (n == 0) bof_ = eof_ = true;
        return 0;
    }
    if ((distance > 0 && eof_) || (distance < 0 && bof_)) return 0;
    int target = cur_ + distance;
    // Going past the fetched records asks for more before giving up. Each fetch changes the store,
    // so the view and its size must be read again.
    while (target >= n && FetchMoreRecords()) {
        EnsureView();
        n = static_cast<int>(view_.size());
    }
    int moved = std::clamp(target, 0, n - 1) - cur_;
    if (moved != 0) {
        MoveTo(cur_ + moved, true);
        bof_ = false;
        eof_ = false;
    }
    if (target >= n) eof_ = true;
    if (target < 0) bof_ = true;
    return moved;
}

int TDataSet::RecordCount() const {
    CheckActive();
    EnsureView();
    // Counts the records in the view: the filter and the master link apply, and records not yet
    // fetched are left out.
    return static_cast<int>(view_.size());
}

int TDataSet::RecNo() const {
    // Positions start at 1. A record being inserted has none and gives -1; a closed or empty
    // dataset gives 0.
    if (!Active() || state_ == TDataSetState::dsInsert) return state_ == TDataSetState::dsInsert ? -1 : 0;
    EnsureView();
    return cur_ + 1;
}

void TDataSet::SetRecNo(int recNo) {
    CheckActive();
    CheckBrowseMode();
    EnsureView();
    // A number outside the view, or the current one, is ignored without an error, and no further
    // packet is fetched to reach it.
    if (recNo < 1 || recNo > static_cast<int>(view_.size()) || recNo == cur_ + 1) return;
    MoveTo(recNo - 1, true);
    bof_ = false;
    eof_ = false;
}

bool TDataSet::IsEmpty() const {
    if (!Active()) return true;
    EnsureView();
    return view_.empty() && state_ != TDataSetState::dsInsert;
}

// ---- editing ----

void TDataSet::CheckBrowseMode() {
    // Settles an edit before anything that moves or rebuilds the cursor. Controls first hand over
    // their text through deUpdateRecord, which can set modified_, so the flag is tested only after
    // that. A changed record is posted and an untouched one cancelled. If Post raises, the
    // exception stops the caller's operation and the edit stays open.
    CheckActive();
    DataEvent(TDataEvent::deCheckBrowseMode);
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        DataEvent(TDataEvent::deUpdateRecord);
        if (modified_)
            Post();
        else
            Cancel();
    }
}

void TDataSet::ApplyMasterValues(CellRow& row) const {
    // Copies the master's key into a new row, pairing the fields as Accepts does, so the record
    // still belongs to the same master once posted. Without an active, non-empty master the row is
    // left as it is.
    TDataSource* ms = masterLink_ ? masterLink_->DataSource() : nullptr;
    if (!ms || !ms->DataSet() || !ms->DataSet()->Active()) return;
    TDataSet* m = ms->DataSet();
    const CellRow* mrow = m->ActiveCells();
    if (!mrow || m->IsEmpty()) return;
    auto mfields = m->FieldIndices(masterFields_);
    std::vector<int> dfields;
    if (!indexFieldNames_.empty()) {
        dfields = FieldIndices(indexFieldNames_);
    } else {
        for (int mi : mfields)
            dfields.push_back(FieldByName(m->fields_[mi].FieldName()).Index());
    }
    for (std::size_t k = 0; k < mfields.size() && k < dfields.size(); ++k)
        row[static_cast<std::size_t>(dfields[k])] =
            fields_[dfields[k]].Convert((*mrow)[static_cast<std::size_t>(mfields[k])]);
}

void TDataSet::Append() {
    CheckActive();
    CheckBrowseMode();
    if (RecordsReadOnly()) throw rtl::EDatabaseError("Cannot modify a read-only dataset");
    if (BeforeInsert) BeforeInsert(*this);
    buf_.assign(static_cast<std::size_t>(fields_.Count()), Cell{});
    bufAssigned_.clear();
    // Zero means that the record goes to the end when posted. The cursor itself does not move, so
    // Cancel returns to the record that was current before.
    editId_ = 0;
    insertPos_ = -1;
    ApplyMasterValues(buf_);
    state_ = TDataSetState::dsInsert;
    modified_ = false;
    eof_ = true;
    bof_ = false;
    DataEvent(TDataEvent::deUpdateState);
    try {
        // The handler runs after the master's values are filled in and may replace them. If it
        // raises, the insertion is cancelled and the dataset is back in browse state.
        if (OnNewRecord) OnNewRecord(*this);
    } catch (...) {
        Cancel();
        throw;
    }
    DataEvent(TDataEvent::deDataSetChange);
    if (AfterInsert) AfterInsert(*this);
}

void TDataSet::Insert() {
    CheckActive();
    CheckBrowseMode();
    EnsureView();
    // The id is taken after CheckBrowseMode, as a post made there can change the view, and it is
    // stored after Append, which resets editId_ to 0.
    std::uint64_t before =
        (cur_ >= 0 && cur_ < static_cast<int>(view_.size())) ? view_[static_cast<std::size_t>(cur_)]->id : 0;
    Append();
    insertPos_ = 0;
    editId_ = before; // the record to insert before (0: at the end)
}

// Starts an edit on a copy, so the stored record keeps its values until Post. Calling it during an
// edit or insert does nothing, and on an empty dataset it begins an insertion. The record is
// remembered by id, so Post finds it even if the view has changed in between.
void TDataSet::Edit() {
    CheckActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
    if (IsEmpty()) {
        Insert();
        return;
    }
    if (RecordsReadOnly()) throw rtl::EDatabaseError("Cannot modify a read-only dataset");
    if (BeforeEdit) BeforeEdit(*this);
    const RecordEntry* e = CurrentEntry();
    if (buf_.empty()) buf_ = store_->TakeSpare(); // cells whose room the copy reuses
    buf_ = e->cur;
    bufAssigned_ = e->assigned;
    editId_ = e->id;
    state_ = TDataSetState::dsEdit;
    modified_ = false;
    DataEvent(TDataEvent::deUpdateState);
    if (AfterEdit) AfterEdit(*this);
}

void TDataSet::FieldChanged(TField& field) {
    // Writes outside an edit, such as those made while calculated fields are computed, neither
    // mark the record as modified nor notify the controls.
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        modified_ = true;
        if (!bufAssigned_.empty() && static_cast<std::size_t>(field.Index()) < bufAssigned_.size())
            bufAssigned_[static_cast<std::size_t>(field.Index())] = 1;
        DataEvent(TDataEvent::deFieldChange, &field);
    }
}

// Orders records (and probe rows) by the fields of one unique index, as CheckUnique compares them.
struct UniqueKeyOrder {
    using is_transparent = void;
    // The transparent comparison lets a plain row be looked up among the stored records, so
    // CheckUnique can probe with the edit buffer. Only pointers to the field list are held, and
    // the list must outlive the set.
    const std::vector<int>* fields;
    bool caseIns;
    int Compare(const CellRow& a, const CellRow& b) const {
        for (int f : *fields) {
            auto i = static_cast<std::size_t>(f);
            if (int c = CompareCells(a[i], b[i], caseIns); c != 0) return c;
        }
        return 0;
    }
    bool operator()(const RecordEntry* a, const RecordEntry* b) const { return Compare(a->cur, b->cur) < 0; }
    bool operator()(const RecordEntry* a, const CellRow* b) const { return Compare(a->cur, *b) < 0; }
    bool operator()(const CellRow* a, const RecordEntry* b) const { return Compare(*a, b->cur) < 0; }
};

// Caches one sorted set per unique index, so checking a post needs no scan of all rows. The sets
// are multisets because a deleted record may share its key with a live one. They are valid only
// for the store, version and index definitions they were built from.
struct TDataSet::UniqueKeys {
    struct Key {
        std::vector<int> fields;
        std::multiset<RecordEntry*, UniqueKeyOrder> entries;
        // The set's ordering keeps the address of this object's own field list. The list is
        // therefore declared before the set, and keys are held by unique_ptr, so growing the
        // vector of keys does not move them.
        explicit Key(std::vector<int> f, bool caseIns)
            : fields(std::move(f)), entries(UniqueKeyOrder{&fields, caseIns}) {}
    };
    const RecordStore* store = nullptr;
    std::uint64_t version = 0;
    std::string signature; // the unique indexes the keys were built for
    std::vector<std::unique_ptr<Key>> keys;

    void Erase(RecordEntry* e) {
        for (auto& k : keys) {
            // The record is found through its key values, so it must be erased before they change.
            // Within the range of equal keys the pointer picks out the right one.
            auto [from, to] = k->entries.equal_range(e);
            for (auto it = from; it != to; ++it)
                if (*it == e) {
                    k->entries.erase(it);
                    break;
                }
        }
    }
    void Insert(RecordEntry* e) {
        for (auto& k : keys)
            k->entries.insert(e);
    }
};

// Returns the cached keys, rebuilding them from all rows when the store, its version or the index
// definitions have changed. Null means that there is no unique index, or that one uses a
// calculated field; CheckUnique then goes through the rows itself.
TDataSet::UniqueKeys* TDataSet::CurrentUniqueKeys() const {
    std::string signature;
    for (auto& d : indexDefs_)
        if (d.Options & (ixUnique | ixPrimary))
            signature += d.Fields + '\x1f' + std::to_string(d.Options) + '\x1e';
    if (signature.empty()) {
        uniqueKeys_.reset();
        return nullptr;
    }
    UniqueKeys* u = uniqueKeys_.get();
    if (u && u->store == store_.get() && u->version == store_->version && u->signature == signature) return u;
    auto fresh = std::make_unique<UniqueKeys>();
    for (auto& d : indexDefs_) {
        if (!(d.Options & (ixUnique | ixPrimary))) continue;
        auto idx = FieldIndices(d.Fields);
        // Calculated and look-up cells change without a post: such a key is checked by a scan.
        for (int fi : idx)
            if (fields_[fi].Calculated()) {
                uniqueKeys_.reset();
                return nullptr;
            }
        fresh->keys.push_back(
            std::make_unique<UniqueKeys::Key>(std::move(idx), (d.Options & ixCaseInsensitive) != 0));
    }
    for (auto& r : store_->rows)
        fresh->Insert(r.get());
    fresh->store = store_.get();
    fresh->version = store_->version;
    fresh->signature = std::move(signature);
    uniqueKeys_ = std::move(fresh);
    return uniqueKeys_.get();
}

// Raises if a record other than selfId that is not deleted has the same key. An insertion passes
// 0, since it has no id yet. Nulls compare as equal, so two records with null keys also violate a
// unique index.
void TDataSet::CheckUnique(const CellRow& row, std::uint64_t selfId) const {
    if (UniqueKeys* u = CurrentUniqueKeys()) {
        for (auto& k : u->keys) {
            auto [from, to] = k->entries.equal_range(&row);
            for (auto it = from; it != to; ++it)
                if ((*it)->id != selfId && !(*it)->Deleted()) throw rtl::EDatabaseError("Key violation.");
        }
        return;
    }
    for (auto& d : indexDefs_) {
        if (!(d.Options & (ixUnique | ixPrimary))) continue;
        auto idx = FieldIndices(d.Fields);
        std::vector<bool> desc(idx.size(), false), ci(idx.size(), (d.Options & ixCaseInsensitive) != 0);
        for (auto& r : store_->rows) {
            if (r->id == selfId || r->Deleted()) continue;
            if (CompareRows(r->cur, row, idx, desc, ci) == 0) throw rtl::EDatabaseError("Key violation.");
        }
    }
}

void TDataSet::UpdateRecord() {
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) DataEvent(TDataEvent::deUpdateRecord);
}

// Checks the buffer in full before the store is touched: controls deliver their text, BeforePost
// may still change values, then come auto-increment, required fields and unique keys. An exception
// in any of these leaves the edit open with its buffer. Only then is the record written and placed
// in the view.
void TDataSet::Post() {
    CheckActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    DataEvent(TDataEvent::deUpdateRecord);
    if (BeforePost) BeforePost(*this);
    bool inserting = state_ == TDataSetState::dsInsert;
    for (int fi : dataFields_) {
        TField& f = fields_[fi];
        auto i = static_cast<std::size_t>(fi);
        if (inserting && f.DataType() == TFieldType::ftAutoInc && IsNullCell(buf_[i])) {
            // The number is taken before the required test, so an auto-increment field may be
            // required. If the post fails further on, the buffer keeps its number and a second try
            // does not take another.
            buf_[i] = store_->nextAutoInc++;
        }
        if (f.Required() && IsNullCell(buf_[i]) && !f.AutoGenerateValue())
            throw rtl::EDatabaseError("Field '" + f.FieldName() + "' must have a value");
    }
    CheckUnique(buf_, inserting ? 0 : editId_);
    const std::uint64_t versionBefore = store_->version;
    // Tells whether the view matched the store before this post. Only then can the record be
    // placed in it singly; a view that was already behind needs a full rebuild.
    const bool inSync = viewVersion_ == versionBefore;
    const std::uint64_t target = editId_; // inserting: the record to go before (0: the end)
    // The unique keys follow the post: the edited record leaves them before its values change.
    UniqueKeys* keys =
        uniqueKeys_ && uniqueKeys_->store == store_.get() && uniqueKeys_->version == versionBefore
            ? uniqueKeys_.get()
            : nullptr;
    RecordEntry* edited = keys && !inserting ? store_->Find(editId_) : nullptr;
    if (edited) keys->Erase(edited);
    try {
        InternalPost(inserting);
    } catch (...) {
        // The edited record has already left the keys, so they no longer match the store; they are
        // dropped and the next check builds them again.
        uniqueKeys_.reset();
        throw;
    }
    if (keys) {
        // A version raised by exactly one means that nothing but this post changed the store. If a
        // calculation handler changed it as well, the keys cannot be patched and are dropped.
        RecordEntry* posted = store_->version == versionBefore + 1 ? store_->Find(curId_) : nullptr;
        if (posted && (inserting || posted == edited)) {
            keys->Insert(posted);
            keys->version = store_->version;
        } else {
            uniqueKeys_.reset();
        }
    }
    state_ = TDataSetState::dsBrowse;
    modified_ = false;
    buf_.clear();
    bufAssigned_.clear();
    // The patched view is used only under the same version test; otherwise the view is rebuilt
    // around the posted record, whose id InternalPost left in curId_.
    if (!(inSync && store_->version == versionBefore + 1 && PlaceAfterPost(inserting, target)))
        ResetView(true);
    bof_ = eof_ = false;
    if (view_.empty()) bof_ = eof_ = true;
    DataEvent(TDataEvent::deUpdateState);
    DataEvent(TDataEvent::deDataSetChange);
    if (AfterPost) AfterPost(*this);
}

// Puts the posted record into the view without rebuilding it, where the view's order allows: no index,
// or an appended record (it sorts after its equals, as a full rebuild would place it).
bool TDataSet::PlaceAfterPost(bool inserting, std::uint64_t target) {
    RecordEntry* e = store_->Find(curId_);
    if (!e) return false;
    std::vector<bool> desc, ci;
    auto idx = ActiveIndexFields(&desc, &ci);
    // Under an index, an edited record may sort to a different place, and one inserted before
    // another need not stand next to it, so both cases are left to a full rebuild.
    if (!idx.empty() && !(inserting && target == 0)) return false;
    std::size_t pos = view_.size();
    if (!inserting) {
        if (cur_ >= 0 && cur_ < static_cast<int>(view_.size()) &&
            view_[static_cast<std::size_t>(cur_)] == e) {
            pos = static_cast<std::size_t>(cur_);
        } else {
            auto it = std::find(view_.begin(), view_.end(), e);
            if (it == view_.end()) return false;
            pos = static_cast<std::size_t>(it - view_.begin());
        }
        // Values can have changed so that the record no longer passes the filter or matches the
        // master, so it is asked again before it keeps its place.
        if (Accepts(*e)) { // without an index an edited record keeps its place
            cur_ = static_cast<int>(pos);
            curId_ = e->id;
            viewVersion_ = store_->version;
            return true;
        }
        view_.erase(view_.begin() + static_cast<std::ptrdiff_t>(pos));
    } else if (target != 0) {
        auto it = std::find_if(view_.begin(), view_.end(), [&](RecordEntry* r) { return r->id == target; });
        // If the target record is not in the view, the search gives the end, and the new record
        // goes there.
        pos = static_cast<std::size_t>(it - view_.begin());
    }
    if (Accepts(*e)) {
        // Finds the place after all equal keys: appending 5 to keys 3, 5, 5, 8 gives position 3.
        // The comparison is the one used by ResetView, so the view stays sorted.
        if (!idx.empty())
            pos = static_cast<std::size_t>(std::upper_bound(view_.begin(), view_.end(), e,
                                                            [&](RecordEntry* x, RecordEntry* y) {
                                                                return CompareRows(x->cur, y->cur, idx, desc,
                                                                                   ci) < 0;
                                                            }) -
                                           view_.begin());
        pos = std::min(pos, view_.size());
        view_.insert(view_.begin() + static_cast<std::ptrdiff_t>(pos), e);
        cur_ = static_cast<int>(pos);
    } else {
        // The record does not show, so the cursor takes whatever now stands at its place: if the
        // last of 4 leaves, position 3 becomes 2.
        cur_ = view_.empty() ? -1 : static_cast<int>(std::min(pos, view_.size() - 1));
    }
    curId_ = cur_ >= 0 ? view_[static_cast<std::size_t>(cur_)]->id : 0;
    viewVersion_ = store_->version;
    return true;
}

// Writes the buffer into the store and logs one undo step when changes are logged. An inserted
// record's step holds just its id, as there are no earlier values. Without logging a new record
// counts as unmodified, as if it had been fetched.
void TDataSet::InternalPost(bool inserting) {
    RecordStore& s = *store_;
    RecordEntry* e = nullptr;
    if (inserting) {
        e = &s.InsertBefore(editId_, buf_);
        e->status = TUpdateStatus::usInserted;
        if (s.logChanges) {
            UndoEntry u;
            u.id = e->id;
            s.log.push_back(std::move(u));
        } else {
            e->status = TUpdateStatus::usUnmodified;
        }
    } else {
        e = s.Find(editId_);
        if (!e) throw rtl::EDatabaseError("Record not found");
        if (s.logChanges) {
            // The step keeps the values the post replaces, moved rather than copied: those of an
            // unmodified record become its original values, which the step then points at.
            UndoEntry u;
            u.id = e->id;
            u.existed = true;
            u.status = e->status;
            u.dropped = e->dropped;
            u.assigned = e->assigned;
            if (e->status == TUpdateStatus::usUnmodified) {
                // Example: a record fetched as 10 is posted as 20 and then as 30. The first step
                // moves 10 into orig and only marks that it is found there; the second stores 20
                // in its own cur. The record's original stays 10 throughout, which is what the
                // delta needs.
                u.curIsOrig = true; // u.orig: the record had none
                // An unmodified record's orig is empty: it changes places with cur.
                e->orig.clear();
                std::swap(e->orig, e->cur);
                e->status = TUpdateStatus::usModified;
            } else {
                u.cur = std::move(e->cur);
                u.origKept = true;
            }
            s.log.push_back(std::move(u));
        }
        // The edit buffer's cells move into the record. Values replaced that no log step keeps become a
        // spare row, as do the original values a merge lets go: the next Edit copies into one of them
        // without allocating (no allocation per edit once a dataset has been edited and merged).
        store_->KeepSpare(std::move(e->cur));
        e->cur.clear();
        // The swap hands over the buffer's cells without copying and leaves the buffer empty for
        // Post to clear.
        std::swap(e->cur, buf_);
        if (!bufAssigned_.empty()) e->assigned = bufAssigned_;
        s.Touch();
    }
    // Post and PlaceAfterPost find the record through this id. Calculated cells come last because
    // they depend on the values just stored.
    curId_ = e->id;
    ComputeCalcFields(*e);
}

void TDataSet::Cancel() {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    if (BeforeCancel) BeforeCancel(*this);
    // The state changes first, so that field reads go to the stored record again and no longer to
    // the buffer, whose cells are handed to the store for reuse.
    state_ = TDataSetState::dsBrowse;
    store_->KeepSpare(std::move(buf_));
    buf_.clear();
    bufAssigned_.clear();
    modified_ = false;
    EnsureView();
    bof_ = view_.empty() || cur_ <= 0;
    eof_ = view_.empty();
    DataEvent(TDataEvent::deUpdateState);
    DataEvent(TDataEvent::deDataSetChange);
    if (AfterCancel) AfterCancel(*this);
}

void TDataSet::Delete() {
    CheckActive();
    // A record being inserted is not in the store yet, so deleting it only cancels the insertion
    // and no delete event fires.
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (IsEmpty()) throw rtl::EDatabaseError("Cannot perform this operation on an empty dataset");
    if (RecordsReadOnly()) throw rtl::EDatabaseError("Cannot modify a read-only dataset");
    if (state_ == TDataSetState::dsEdit) Cancel();
    if (BeforeDelete) BeforeDelete(*this);
    int pos = cur_;
    InternalDelete();
    // The cursor keeps its position, so the following record moves under it. With 5 records,
    // deleting position 2 leaves the cursor at 2, and deleting position 4 moves it to 3.
    ResetView(false);
    if (!view_.empty()) {
        cur_ = std::clamp(pos, 0, static_cast<int>(view_.size()) - 1);
        curId_ = view_[static_cast<std::size_t>(cur_)]->id;
    }
    bof_ = view_.empty() || cur_ == 0;
    eof_ = view_.empty();
    DataEvent(TDataEvent::deDataSetChange);
    if (AfterDelete) AfterDelete(*this);
    if (AfterScroll) AfterScroll(*this);
}

void TDataSet::InternalDelete() {
    RecordStore& s = *store_;
    RecordEntry* e = const_cast<RecordEntry*>(CurrentEntry());
    if (!s.logChanges) {
        // Without logging the record leaves the store for good. With logging it stays, marked as
        // deleted, so that it can be sent in the delta or brought back by an undo.
        s.Remove(e->id);
        return;
    }
    UndoEntry u;
    u.id = e->id;
    u.existed = true;
    u.cur = e->cur;
    u.orig = e->orig;
    u.status = e->status;
    u.dropped = e->dropped;
    u.assigned = e->assigned;
    s.log.push_back(std::move(u));
    if (e->status == TUpdateStatus::usInserted) {
        // A record that was inserted and then deleted never existed for the server, so it is
        // hidden even when deleted records are shown. An unmodified record gets its current values
        // as the original; a modified one already has its original and keeps it.
        e->dropped = true;
    } else if (e->status == TUpdateStatus::usUnmodified) {
        e->orig = e->cur;
    }
    e->status = TUpdateStatus::usDeleted;
    s.Touch();
}

TUpdateStatus TDataSet::UpdateStatus() const {
    if (state_ == TDataSetState::dsInsert) return TUpdateStatus::usInserted;
    const RecordEntry* e = CurrentEntry();
    return e ? e->status : TUpdateStatus::usUnmodified;
}

// ---- bookmarks ----

TBookmark TDataSet::GetBookmark() const {
    const RecordEntry* e = Active() ? CurrentEntry() : nullptr;
    // A bookmark holds the record id and not a position, so it survives sorting and other changes
    // of the view. An empty bookmark comes back when there is no current record.
    return e ? TBookmark{e->id} : TBookmark{};
}

bool TDataSet::BookmarkValid(const TBookmark& b) const {
    if (!Active() || !b.Valid()) return false;
    EnsureView();
    return std::any_of(view_.begin(), view_.end(), [&](RecordEntry* r) { return r->id == b.id; });
}

void TDataSet::GotoBookmark(const TBookmark& b) {
    CheckActive();
    CheckBrowseMode();
    EnsureView();
    // The record must be in the present view: one that is hidden by a filter raises just like one
    // that is gone.
    for (std::size_t i = 0; i < view_.size(); ++i)
        if (view_[i]->id == b.id) {
            MoveTo(static_cast<int>(i), true);
            bof_ = eof_ = false;
            return;
        }
    throw rtl::EDatabaseError("Record not found");
}

// Orders bookmarks by view position, with empty ones first. A valid bookmark whose record is not
// in the view keeps position -1 and so comes before one that is.
int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
    if (a.id == b.id) return 0;
    if (!a.Valid()) return -1;
    if (!b.Valid()) return 1;
    EnsureView();
    int pa = -1, pb = -1;
    for (std::size_t i = 0; i < view_.size(); ++i) {
        if (view_[i]->id == a.id) pa = static_cast<int>(i);
        if (view_[i]->id == b.id) pb = static_cast<int>(i);
    }
    return pa < pb ? -1 : 1;
}

// ---- search ----

bool TDataSet::LocateCells(std::string_view keyFields, const CellRow& keyValues, TLocateOptions options) {
    // Scans the view from the top and stops at the first match, whatever the index. Records not
    // yet fetched are not searched. When nothing matches the cursor stays where it was, though a
    // pending edit has already been settled.
    CheckActive();
    CheckBrowseMode();
    auto keys = FieldIndices(keyFields);
    if (keys.size() != keyValues.size())
        throw rtl::EDatabaseError("Locate: " + std::to_string(keys.size()) + " key fields and " +
                                  std::to_string(keyValues.size()) + " values");
    bool ci = options & loCaseInsensitive, partial = options & loPartialKey;
    CellRow want;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        TField& f = fields_[keys[k]];
        bool text = StorageOf(f.DataType()) == TStorage::Text;
        want.push_back(text ? keyValues[k] : f.Convert(keyValues[k]));
        if (text && !IsNullCell(want.back()) && !std::holds_alternative<std::string>(want.back()))
            want.back() = f.Convert(want.back());
        // The wanted text is put in upper case once, before the scan; only the record's text is
        // converted inside it.
        if (text && ci && std::holds_alternative<std::string>(want.back()))
            want.back() = UpperText(std::get<std::string>(want.back()));
    }
    EnsureView();
    for (std::size_t i = 0; i < view_.size(); ++i) {
        const CellRow& row = view_[i]->cur;
        bool eq = true;
        for (std::size_t k = 0; k < keys.size() && eq; ++k) {
            const Cell& have = row[static_cast<std::size_t>(keys[k])];
            if (IsNullCell(want[k])) {
                eq = IsNullCell(have);
            } else if (auto ws = std::get_if<std::string>(&want[k]);
                       ws && StorageOf(fields_[keys[k]].DataType()) == TStorage::Text) {
                auto hs = std::get_if<std::string>(&have);
                if (!hs) {
                    eq = false;
                    continue;
                }
                std::string h = ci ? UpperText(*hs) : *hs;
                // A partial key compares just as many characters as were given: "Smi" finds
                // "Smith", while a text shorter than the key cannot match. The option applies to
                // text fields only.
                eq = partial ? h.compare(0, ws->size(), *ws) == 0 : h == *ws;
            } else {
                eq = CompareCells(have, want[k], false) == 0;
            }
        }
        if (eq) {
            MoveTo(static_cast<int>(i), true);
            bof_ = eof_ = false;
            return true;
        }
    }
    return false;
}

// Looks up a key by binary search in the sorted view. Fewer values than index fields are allowed
// and compare only the leading fields, which are still in order; more values raise.
bool TDataSet::FindKeyCells(const CellRow& keyValues, bool nearest) {
    CheckActive();
    CheckBrowseMode();
    std::vector<bool> desc, ci;
    auto idx = ActiveIndexFields(&desc, &ci);
    if (idx.empty()) throw rtl::EDatabaseError("No index currently active");
    if (keyValues.size() > idx.size()) throw rtl::EDatabaseError("Too many key values");
    std::size_t n = keyValues.size();
    CellRow want(n);
    for (std::size_t k = 0; k < n; ++k)
        want[k] = fields_[idx[k]].Convert(keyValues[k]);
    EnsureView();
    auto cmp = [&](const CellRow& row) {
        for (std::size_t k = 0; k < n; ++k) {
            int c = CompareCells(row[static_cast<std::size_t>(idx[k])], want[k], ci[k]);
            // The sign is reversed for descending fields just as in CompareRows. The search is
            // correct only while both follow the same rule.
            if (c != 0) return desc[k] ? -c : c;
        }
        return 0;
    };
    // Finds the first record not before the key. With keys 10, 20, 30 a search for 25 lands on 30:
    // nearest moves there but the result is still false. A search for 35 finds the end, and
    // nearest then goes to the last record and sets eof_.
    auto it =
        std::partition_point(view_.begin(), view_.end(), [&](RecordEntry* r) { return cmp(r->cur) < 0; });
    if (it == view_.end()) {
        if (nearest && !view_.empty()) {
            MoveTo(static_cast<int>(view_.size()) - 1, true);
            bof_ = false;
            eof_ = true;
        }
        return false;
    }
    bool found = cmp((*it)->cur) == 0;
    if (found || nearest) {
        MoveTo(static_cast<int>(it - view_.begin()), true);
        bof_ = eof_ = false;
    }
    return found;
}

// ---- filters, indexes, master ----

void TDataSet::SetFilter(std::string filter) {
    // The new expression is parsed, and bound if in use, before any member changes, so a faulty
    // filter raises and leaves the old one working. Text of blanks alone gives no expression and
    // so accepts every record.
    std::shared_ptr<FilterExpression> expr;
    auto trimmed = filter.find_first_not_of(" \t\r\n");
    if (trimmed != std::string::npos) {
        expr = std::make_shared<FilterExpression>(filter);
        if (Active() && filtered_) expr->Bind(*this);
    }
    if (Active()) CheckBrowseMode();
    filter_ = std::move(filter);
    filterExpr_ = std::move(expr);
    if (Active() && filtered_) {
        ResetView(false);
        bof_ = true;
        eof_ = view_.empty();
        DataEvent(TDataEvent::deDataSetChange);
    }
}

void TDataSet::SetFiltered(bool filtered) {
    if (filtered == filtered_) return;
    if (Active()) {
        CheckBrowseMode();
        // Binding comes before the flag is set, so an expression that does not fit the fields
        // raises while the dataset is still unfiltered.
        if (filtered && filterExpr_) filterExpr_->Bind(*this);
    }
    filtered_ = filtered;
    if (Active()) {
        ResetView(false);
        bof_ = true;
        eof_ = view_.empty();
        DataEvent(TDataEvent::deDataSetChange);
    }
}

void TDataSet::SetFilterOptions(TFilterOptions options) {
    filterOptions_ = options;
    if (Active() && filtered_) {
        ResetView(false);
        DataEvent(TDataEvent::deDataSetChange);
    }
}

void TDataSet::SetIndexFieldNames(std::string names) {
    if (Active()) {
        CheckBrowseMode();
        // The names are checked before they are stored; otherwise each later rebuild of the view
        // would raise. IndexFieldNames and IndexName exclude each other, so setting one clears the
        // other.
        FieldIndices(names); // raises for a missing field
    }
    indexFieldNames_ = std::move(names);
    if (!indexFieldNames_.empty()) indexName_.clear();
    if (Active()) {
        ResetView(true);
        DataEvent(TDataEvent::deDataSetChange);
    }
}

void TDataSet::SetIndexName(std::string name) {
    if (!name.empty() && !indexDefs_.Find(name)) throw rtl::EDatabaseError("Index '" + name + "' not found");
    if (Active()) CheckBrowseMode();
    indexName_ = std::move(name);
    if (!indexName_.empty()) indexFieldNames_.clear();
    if (Active()) {
        ResetView(true);
        DataEvent(TDataEvent::deDataSetChange);
    }
}

void TDataSet::AddIndex(std::string name, std::string fields, TIndexOptions options, std::string descFields) {
    // Missing fields raise before the definition is added. On a closed dataset nothing can be
    // checked yet.
    if (Active()) FieldIndices(fields);
    auto& d = indexDefs_.Add(std::move(name), std::move(fields), options);
    d.DescFields = std::move(descFields);
    if (Active() && (options & (ixUnique | ixPrimary))) {
        // An existing duplicate makes the unique index impossible.
        auto idx = FieldIndices(d.Fields);
        std::vector<bool> desc(idx.size(), false), ci(idx.size(), (options & ixCaseInsensitive) != 0);
        std::vector<RecordEntry*> live;
        for (auto& r : store_->rows)
            if (!r->Deleted()) live.push_back(r.get());
        // After sorting, duplicates stand next to each other, so one pass over neighbours finds
        // them. Deleted records are left out, as a new record may reuse their key.
        std::sort(live.begin(), live.end(),
                  [&](auto* x, auto* y) { return CompareRows(x->cur, y->cur, idx, desc, ci) < 0; });
        for (std::size_t i = 1; i < live.size(); ++i)
            if (CompareRows(live[i - 1]->cur, live[i]->cur, idx, desc, ci) == 0) {
                // The name is copied because DeleteIndex replaces the whole list that d refers to.
                std::string made = d.Name;
                DeleteIndex(made);
                throw rtl::EDatabaseError("Key violation.");
            }
    }
}

void TDataSet::DeleteIndex(std::string_view indexName) {
    // The argument may be a view of a name stored in the list that is replaced below, so the name
    // is copied first.
    const std::string name(indexName);
    TIndexDefs rebuilt;
    for (auto& d : indexDefs_)
        if (!SameText(d.Name, name)) {
            auto& n = rebuilt.Add(d.Name, d.Fields, d.Options);
            n.DescFields = d.DescFields;
            n.CaseInsFields = d.CaseInsFields;
        }
    indexDefs_ = std::move(rebuilt);
    // If the deleted index was the active one, the view returns to store order; otherwise
    // ActiveIndexFields would raise for the missing name.
    if (SameText(indexName_, name)) SetIndexName({});
}

void TDataSet::SetMasterSource(TDataSource* source) {
    if (source && source->DataSet() == this) throw rtl::EDatabaseError("Circular datalinks are not allowed");
    // The old link goes before the new one is made, so the former master can no longer send
    // notices here.
    masterLink_.reset();
    masterSource_ = source;
    if (source) {
        masterLink_ = std::make_unique<MasterLink>(*this);
        masterLink_->SetDataSource(source);
    }
    if (Active()) MasterChanged();
}

void TDataSet::SetMasterFields(std::string fields) {
    masterFields_ = std::move(fields);
    if (Active()) MasterChanged();
}

void TDataSet::MasterChanged() {
    if (!Active() || state_ == TDataSetState::dsOpening) return;
    // When the master moves, an edit in the detail is cancelled and not posted; code that wants to
    // keep it must post before moving the master.
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) Cancel();
    ResetView(false);
    bof_ = true;
    eof_ = view_.empty();
    DataEvent(TDataEvent::deDataSetChange);
    if (AfterScroll) AfterScroll(*this);
}

// ---- controls ----

void TDataSet::DisableControls() {
    ++disableCount_;
}

void TDataSet::EnableControls() {
    // Calls nest, and only the last one lets notices through again. However many were held back,
    // the controls then get one state and one data notice. A call without a matching
    // DisableControls is ignored.
    if (disableCount_ == 0) return;
    if (--disableCount_ == 0 && pendingChange_) {
        pendingChange_ = false;
        DataEvent(TDataEvent::deUpdateState);
        DataEvent(TDataEvent::deDataSetChange);
    }
}

void TDataSet::AttachSource(TDataSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void TDataSet::DetachSource(TDataSource* source) {
    std::erase(sources_, source);
}

void TDataSet::DataEvent(TDataEvent event, TField* field) {
    if (disableCount_ > 0) {
        if (event != TDataEvent::deUpdateRecord && event != TDataEvent::deCheckBrowseMode)
            pendingChange_ = true;
        // Even with controls disabled deUpdateRecord passes, because Post needs the text still
        // held in them. Other notices stop here, and all but deCheckBrowseMode are remembered for
        // EnableControls.
        if (event != TDataEvent::deUpdateRecord) return;
    }
    // A source's handler may detach sources, so the loop runs over a copy and each source is
    // looked up in the live list again before it is called.
    for (auto* s : std::vector<TDataSource*>(sources_))
        if (std::find(sources_.begin(), sources_.end(), s) != sources_.end()) s->Notify(event, field);
}

void TDataSet::CopyStructureFrom(const TDataSet& source) {
    fieldDefs_ = source.fieldDefs_;
    // A source without definitions still has its bound data fields, and the structure is then
    // taken from those.
    if (fieldDefs_.Count() == 0)
        for (int fi : source.dataFields_) {
            const TField& f = source.fields_[fi];
            fieldDefs_.Add(f.FieldName(), f.DataType(), f.Size(), f.Required());
        }
}

void TDataSet::ShareStoreWith(const TDataSet& source) {
    // Both datasets now use the same records and change log, while view and cursor stay separate.
    // As the store then has more than one owner, closing one dataset gives it a new store and
    // leaves the other's records alone.
    store_ = source.store_;
}

} // namespace data

namespace data {

TDataSource* TDataSet::MasterSource() const {
    // The link is asked rather than masterSource_, because it forgets a source that has been
    // destroyed while the plain pointer would still hold the old address.
    return masterLink_ ? masterLink_->DataSource() : nullptr;
}

} // namespace data
