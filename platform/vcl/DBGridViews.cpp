/*
 * Implements two data-bound controls. The master-detail grid copies the records of its levels into
 * a list of nodes, links them by key text, and flattens the expanded part into the rows it paints
 * and focuses; a change in a dataset rebuilds the copy, except while the grid itself is moving the
 * dataset. The vertical grid keeps no copy: it shows the current record with one field to a row,
 * reads the fields as it paints, and holds only the text being edited. That text must be written
 * to the field before the focus moves or the record is posted.
 */
#include "vcl/DBGridViews.h"

#include "data/TDataSet.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"

#include <algorithm>
#include <map>

namespace vcl {

using data::TDataSetState;
using data::TFieldType;

namespace {

// A missing field and NULL both give an empty text. The format applies to numbers and dates; other
// types use the field's own display text even when a format is set.
std::string FieldText(const data::TField* f, const std::string& format) {
    if (!f || f->IsNull()) return {};
    if (!format.empty()) {
        if (data::IsNumericType(f->DataType())) return rtl::FormatFloat(format, f->AsFloat());
        if (f->DataType() == TFieldType::ftDate || f->DataType() == TFieldType::ftDateTime ||
            f->DataType() == TFieldType::ftTime || f->DataType() == TFieldType::ftTimeStamp)
            return rtl::FormatDateTime(format, f->AsDateTime());
    }
    return f->DisplayText();
}

// Walks every record of an active dataset in browse state, under DisableControls, and comes back.
// A key as the text the levels are matched by; NULL is a text no value has.
std::string KeyText(const rtl::Variant& key) {
    // Comparing as text lets a numeric key 7 match a detail that stores "7" as a string. NULL
    // stays distinct from an empty string.
    return key.IsNull() ? std::string("\x01") : key.AsString();
}

// Does nothing unless the dataset is active and in browse state. The callback may read the current
// record but must not move the dataset, since the loop depends on its position.
template <class Fn> void WalkAll(data::TDataSet* ds, Fn fn) {
    if (!ds || !ds->Active() || ds->State() != TDataSetState::dsBrowse) return;
    auto mark = ds->GetBookmark();
    ds->DisableControls();
    try {
        for (ds->First(); !ds->Eof(); ds->Next())
            fn();
        // An invalid bookmark is skipped, leaving the dataset where the loop ended.
        if (mark.Valid()) ds->GotoBookmark(mark);
    } catch (...) {
        // DisableControls must be matched on this path as well, or the controls bound to the
        // dataset would stay frozen after an exception.
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

rtl::EListError BadIndex(int i) {
    return rtl::EListError("List index out of bounds (" + std::to_string(i) + ")");
}

} // namespace

// Adding a column does not read the records again. Nodes already read have no text for it until
// the next DataChanged, so call Refresh once the columns are set up.
TGridLevelColumn& TGridLevel::AddColumn(const std::string& fieldName, const std::string& caption, int width) {
    TGridLevelColumn c;
    c.FieldName = fieldName;
    c.Caption = caption;
    c.Width = width;
    Columns.push_back(std::move(c));
    return Columns.back();
}

// ---- TDBMasterDetailGrid

class TDBMasterDetailGrid::Link : public data::TDataLink {
public:
    // Cleared by the grid's destructor, after which notifications are ignored.
    TDBMasterDetailGrid* grid = nullptr;
    void ActiveChanged() override { Changed(); }
    void DataSetChanged() override { Changed(); }
    void LayoutChanged() override { Changed(); }
    void RecordChanged(data::TField*) override {}
    // Scrolling changes no record, so the copied rows stay valid.
    void DataSetScrolled(int) override {}
    void EditingChanged() override { Changed(); }

private:
    void Changed() {
        // Walking or positioning a dataset raises notifications of its own. Without the reading_
        // test, these would start a rebuild inside the running one.
        if (grid && !grid->reading_) grid->DataChanged();
    }
};

TDBMasterDetailGrid::TDBMasterDetailGrid(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(0, 0, 400, 200);
    SetTabStop(true);
    color_ = clWindow;
}

TDBMasterDetailGrid::~TDBMasterDetailGrid() {
    Destroying();
    for (auto& l : links_) {
        // The pointer is cleared before the source is detached, so a notification raised by
        // detaching cannot rebuild a grid that is being destroyed.
        l->grid = nullptr;
        l->SetDataSource(nullptr);
    }
}

// Levels are nested in the order they are added, and links_ runs parallel to levels_. The first
// level's master field is not used. The level is stored before its link is attached, so a
// notification from attaching already finds it.
TGridLevel& TDBMasterDetailGrid::AddLevel(data::TDataSource* source, const std::string& keyField,
                                          const std::string& masterField) {
    if (levels_.size() >= 3) throw EInvalidOperation("A grid shows at most three levels");
    TGridLevel level;
    level.DataSource = source;
    level.KeyField = keyField;
    level.MasterField = masterField;
    levels_.push_back(std::move(level));
    auto link = std::make_unique<Link>();
    link->grid = this;
    links_.push_back(std::move(link));
    links_.back()->SetDataSource(source);
    DataChanged();
    return levels_.back();
}

TGridLevel& TDBMasterDetailGrid::Levels(int index) {
    if (index < 0 || index >= LevelCount()) throw BadIndex(index);
    return levels_[static_cast<std::size_t>(index)];
}

void TDBMasterDetailGrid::Refresh() {
    DataChanged();
}

// Rebuilds everything from the datasets: saves the expanded and focused keys, reads the nodes,
// links them, restores the saved state and flattens. One level in an edit state holds back the
// rebuild of all levels.
void TDBMasterDetailGrid::DataChanged() {
    // a dataset being edited cannot be walked (moving would post): the rows read last stay until
    // it is posted or cancelled
    for (auto& level : levels_) {
        auto* ds = level.DataSource ? level.DataSource->DataSet() : nullptr;
        if (ds && ds->Active() && ds->State() != TDataSetState::dsBrowse) {
            Invalidate();
            return;
        }
    }
    // remember what was expanded and focused, by level and key
    std::vector<std::pair<int, std::string>> expanded;
    // Node ids are positions in nodes_ and change with each rebuild, so the state is carried over
    // by level and key text. Records of one level that share a key therefore expand together.
    for (auto& n : nodes_)
        if (n.Expanded) expanded.push_back({n.Level, KeyText(n.Key)});
    int fnode = FocusedNode();
    std::pair<int, std::string> focusKey{-1, {}};
    if (fnode >= 0)
        focusKey = {nodes_[static_cast<std::size_t>(fnode)].Level,
                    KeyText(nodes_[static_cast<std::size_t>(fnode)].Key)};

    nodes_.clear();
    topNodes_.clear();
    reading_ = true;
    try {
        // the records of each level, and each level's records grouped by their master key
        std::vector<std::map<std::string, std::vector<int>>> byMaster(levels_.size());
        // Level by level, each dataset is read once. A record on level 1 whose master is 7 puts
        // its node id into byMaster[1]["7"].
        for (std::size_t li = 0; li < levels_.size(); ++li) {
            auto& level = levels_[li];
            auto* ds = level.DataSource ? level.DataSource->DataSet() : nullptr;
            WalkAll(ds, [&] {
                Node n;
                n.Level = static_cast<int>(li);
                n.Mark = ds->GetBookmark();
                if (auto* k = ds->FindField(level.KeyField)) n.Key = k->Value();
                for (auto& c : level.Columns) {
                    auto* f = ds->FindField(c.FieldName);
                    n.Texts.push_back(FieldText(f, c.DisplayFormat));
                    n.Values.push_back(f ? f->Value() : rtl::Variant());
                }
                // This is the index the node will have once pushed. The early return below happens
                // before the push, so a skipped record uses up no id.
                int id = static_cast<int>(nodes_.size());
                if (li == 0) {
                    topNodes_.push_back(id);
                } else if (auto* m = ds->FindField(level.MasterField)) {
                    // a NULL master belongs to the parent whose key is NULL (a group of no value)
                    byMaster[li][KeyText(m->Value())].push_back(id);
                } else {
                    return; // a detail record without a master is not shown
                }
                nodes_.push_back(std::move(n));
            });
        }
        // link children to their parents (a parent's key text against the detail's master text)
        for (std::size_t id = 0; id < nodes_.size(); ++id) {
            auto& n = nodes_[id];
            std::size_t next = static_cast<std::size_t>(n.Level) + 1;
            if (next >= levels_.size()) continue;
            // A detail whose master matches no parent stays in nodes_ but never gets a row. If two
            // parents share a key, both list the same children and Parent names the later one.
            auto it = byMaster[next].find(KeyText(n.Key));
            if (it == byMaster[next].end()) continue;
            n.Children = it->second;
            for (int c : n.Children)
                nodes_[static_cast<std::size_t>(c)].Parent = static_cast<int>(id);
        }
    } catch (...) {
        // If the flag stayed set after an exception, the links would ignore later changes.
        reading_ = false;
        throw;
    }
    reading_ = false;
    for (auto& n : nodes_)
        n.Expanded = std::find(expanded.begin(), expanded.end(), std::make_pair(n.Level, KeyText(n.Key))) !=
                     expanded.end();
    Flatten();
    // The first data row is the fallback; the row with the remembered key replaces it if it is
    // still visible. With no data rows the focus stays at -1.
    focused_ = -1;
    for (int r = 0; r < RowCount(); ++r)
        if (rows_[static_cast<std::size_t>(r)].Kind == grkData) {
            auto& n = nodes_[static_cast<std::size_t>(rows_[static_cast<std::size_t>(r)].Node)];
            if (focused_ < 0) focused_ = r;
            if (n.Level == focusKey.first && KeyText(n.Key) == focusKey.second) {
                focused_ = r;
                break;
            }
        }
    ScrollIntoView();
    Invalidate();
}

// Adds one group of siblings: a header, the data rows with their expanded children directly
// beneath, and a footer if the level has one. An empty group adds nothing, not even a header.
// Header and footer rows store the parent's id in Node, -1 at the top level, so Kind must be
// checked before Node is taken as the row's own record.
void TDBMasterDetailGrid::AddRows(int level, int parent, const std::vector<int>& nodes) {
    if (nodes.empty()) return;
    auto& lv = levels_[static_cast<std::size_t>(level)];
    TGridViewRow header;
    header.Kind = grkHeader;
    header.Level = level;
    header.Node = parent;
    for (auto& c : lv.Columns) {
        std::string caption = c.Caption;
        // The caption falls back to the field's display label, and to the field name when the
        // dataset is closed or has no such field.
        if (caption.empty()) {
            auto* ds = lv.DataSource ? lv.DataSource->DataSet() : nullptr;
            auto* f = ds && ds->Active() ? ds->FindField(c.FieldName) : nullptr;
            caption = f ? f->DisplayLabel() : c.FieldName;
        }
        header.Texts.push_back(caption);
    }
    rows_.push_back(std::move(header));
    for (int id : nodes) {
        auto& n = nodes_[static_cast<std::size_t>(id)];
        TGridViewRow row;
        row.Kind = grkData;
        row.Level = level;
        row.Node = id;
        row.Texts = n.Texts;
        rows_.push_back(std::move(row));
        if (n.Expanded && !n.Children.empty()) AddRows(level + 1, id, n.Children);
    }
    if (!lv.ShowFooter) return;
    TGridViewRow footer;
    footer.Kind = grkFooter;
    footer.Level = level;
    footer.Node = parent;
    for (std::size_t ci = 0; ci < lv.Columns.size(); ++ci) {
        auto& c = lv.Columns[ci];
        // Totals cover this group alone, not the whole level: each parent's details get their own.
        double sum = 0;
        int count = 0;
        for (int id : nodes) {
            auto& v = nodes_[static_cast<std::size_t>(id)].Values[ci];
            // NULLs are left out of sum and average, but fvtCount counts records: 10, NULL and 20
            // give a sum of 30, an average of 15 and a count of 3.
            if (v.IsNull()) continue;
            if (c.Footer == fvtSum || c.Footer == fvtAvg) sum += v.AsDouble();
            ++count;
        }
        std::string text;
        switch (c.Footer) {
        case fvtSum:
            text = c.DisplayFormat.empty() ? rtl::FloatToStr(sum) : rtl::FormatFloat(c.DisplayFormat, sum);
            break;
        case fvtAvg:
            // With no values the average stays blank, which avoids dividing by zero.
            if (count)
                text = c.DisplayFormat.empty() ? rtl::FloatToStr(sum / count)
                                               : rtl::FormatFloat(c.DisplayFormat, sum / count);
            break;
        case fvtCount:
            text = std::to_string(nodes.size());
            break;
        case fvtStaticText:
            text = c.FooterText;
            break;
        default:
            break;
        }
        // A column without a footer still gets an empty text, so texts and columns keep the same
        // index.
        footer.Texts.push_back(text);
    }
    rows_.push_back(std::move(footer));
}

// Row indices change here, and focused_ is not adjusted. Callers take the focused node beforehand
// and look for its new row afterwards.
void TDBMasterDetailGrid::Flatten() {
    rows_.clear();
    if (!levels_.empty()) AddRows(0, -1, topNodes_);
}

const TGridViewRow& TDBMasterDetailGrid::Rows(int index) const {
    if (index < 0 || index >= RowCount()) throw BadIndex(index);
    return rows_[static_cast<std::size_t>(index)];
}

bool TDBMasterDetailGrid::HasChildren(int row) const {
    auto& r = Rows(row);
    // The kind is tested first because the Node of a header or footer is the parent, which may be
    // -1.
    return r.Kind == grkData && !nodes_[static_cast<std::size_t>(r.Node)].Children.empty();
}

bool TDBMasterDetailGrid::Expanded(int row) const {
    auto& r = Rows(row);
    return r.Kind == grkData && nodes_[static_cast<std::size_t>(r.Node)].Expanded;
}

// A header or footer gives a NULL key, just as a record whose key is NULL does.
rtl::Variant TDBMasterDetailGrid::RowKey(int row) const {
    auto& r = Rows(row);
    return r.Kind == grkData ? nodes_[static_cast<std::size_t>(r.Node)].Key : rtl::Variant();
}

// Looks focused_ up in the present rows_, so it must be called before Flatten replaces them.
int TDBMasterDetailGrid::FocusedNode() const {
    return focused_ >= 0 && focused_ < RowCount() ? rows_[static_cast<std::size_t>(focused_)].Node : -1;
}

void TDBMasterDetailGrid::Expand(int row) {
    if (!HasChildren(row) || Expanded(row)) return;
    bool allow = true;
    // The handler can refuse by setting allow to false; nothing has been changed by then.
    if (OnExpanding) OnExpanding(this, row, allow);
    if (!allow) return;
    int node = rows_[static_cast<std::size_t>(row)].Node;
    int fnode = FocusedNode();
    nodes_[static_cast<std::size_t>(node)].Expanded = true;
    Flatten();
    // The focus stays on its record. If row 2 opens and adds a header and three details, a focus
    // on row 5 moves to row 9. The view is not scrolled.
    for (int r = 0; r < RowCount(); ++r)
        if (rows_[static_cast<std::size_t>(r)].Kind == grkData &&
            rows_[static_cast<std::size_t>(r)].Node == fnode)
            focused_ = r;
    Invalidate();
}

void TDBMasterDetailGrid::Collapse(int row) {
    if (!Expanded(row)) return;
    int node = rows_[static_cast<std::size_t>(row)].Node;
    int fnode = FocusedNode();
    nodes_[static_cast<std::size_t>(node)].Expanded = false;
    Flatten();
    // the focus inside the collapsed part moves to the collapsed row
    bool inside = false;
    // Climbs from the focused node through its parents. With the chain 9, 4, 1 and node 4
    // collapsing, a focus on 9 is inside and goes to 4; a focus on 1 never meets 4 and stays.
    for (int p = fnode; p >= 0; p = nodes_[static_cast<std::size_t>(p)].Parent)
        if (p == node) inside = true;
    int target = inside ? node : fnode;
    int old = focused_;
    for (int r = 0; r < RowCount(); ++r)
        if (rows_[static_cast<std::size_t>(r)].Kind == grkData &&
            rows_[static_cast<std::size_t>(r)].Node == target)
            focused_ = r;
    ScrollIntoView();
    Invalidate();
    // The dataset is moved before the event, so a handler already finds it on the newly focused
    // record. If the focus was on the collapsed row itself, it has not changed and no event
    // follows.
    if (inside) SyncDataSet();
    if (inside && OnFocusedRowChanged && old != focused_) OnFocusedRowChanged(this);
}

void TDBMasterDetailGrid::FullExpand() {
    // Leaf records are not marked, so Expanded is true only where there is something to collapse.
    for (auto& n : nodes_)
        n.Expanded = !n.Children.empty();
    int fnode = FocusedNode();
    Flatten();
    for (int r = 0; r < RowCount(); ++r)
        if (rows_[static_cast<std::size_t>(r)].Kind == grkData &&
            rows_[static_cast<std::size_t>(r)].Node == fnode)
            focused_ = r;
    Invalidate();
}

void TDBMasterDetailGrid::FullCollapse() {
    int fnode = FocusedNode();
    // Only top-level records keep a row, so the focus climbs to its outermost ancestor before the
    // rows are rebuilt.
    while (fnode >= 0 && nodes_[static_cast<std::size_t>(fnode)].Parent >= 0)
        fnode = nodes_[static_cast<std::size_t>(fnode)].Parent;
    for (auto& n : nodes_)
        n.Expanded = false;
    Flatten();
    for (int r = 0; r < RowCount(); ++r)
        if (rows_[static_cast<std::size_t>(r)].Kind == grkData &&
            rows_[static_cast<std::size_t>(r)].Node == fnode)
            focused_ = r;
    ScrollIntoView();
    Invalidate();
}

void TDBMasterDetailGrid::SetFocusedRow(int row) {
    if (row < 0 || row >= RowCount()) throw BadIndex(row);
    // A header or footer cannot hold the focus, so it passes to the next data row below: asking
    // for row 0, the top header, gives row 1. If none follows, nothing changes.
    while (row < RowCount() && rows_[static_cast<std::size_t>(row)].Kind != grkData)
        ++row;
    if (row >= RowCount()) return;
    if (row == focused_) return;
    focused_ = row;
    ScrollIntoView();
    Invalidate();
    // The order is focus, then dataset, then event, so that OnFocusedRowChanged sees both in step.
    SyncDataSet();
    if (OnFocusedRowChanged) OnFocusedRowChanged(this);
}

// Moves the dataset of the focused record's own level; those of its parents are not touched. A
// dataset that is closed, being edited, or no longer has the bookmarked record is left alone.
void TDBMasterDetailGrid::SyncDataSet() {
    int node = FocusedNode();
    if (node < 0) return;
    auto& n = nodes_[static_cast<std::size_t>(node)];
    auto& level = levels_[static_cast<std::size_t>(n.Level)];
    auto* ds = level.DataSource ? level.DataSource->DataSet() : nullptr;
    if (!ds || !ds->Active() || ds->State() != TDataSetState::dsBrowse || !n.Mark.Valid() ||
        !ds->BookmarkValid(n.Mark))
        return;
    // Positioning the dataset notifies the links, and rebuilding the rows in answer would be
    // wasted work in the middle of a focus change.
    reading_ = true;
    try {
        ds->GotoBookmark(n.Mark);
    } catch (...) {
        reading_ = false;
        throw;
    }
    reading_ = false;
}

void TDBMasterDetailGrid::SetRowHeight(int h) {
    // A height of zero or less is ignored, because the height is used as a divisor when rows are
    // counted and hit-tested.
    if (h > 0) rowHeight_ = h;
    Invalidate();
}

int TDBMasterDetailGrid::VisibleRowCount() const {
    // Only whole rows count, but at least one, so paging always moves.
    return std::max(1, ClientHeight() / rowHeight_);
}

void TDBMasterDetailGrid::ScrollIntoView() {
    int vis = VisibleRowCount();
    if (focused_ >= 0) {
        if (focused_ < top_) top_ = focused_;
        // With 5 rows visible from 0, a focus on row 7 sets the top to 3, showing rows 3 to 7.
        if (focused_ >= top_ + vis) top_ = focused_ - vis + 1;
    }
    // Keeps the last page full and pulls the view back when rows disappear: 10 rows with 5 visible
    // allow a top of 5 at most.
    top_ = std::clamp(top_, 0, std::max(0, RowCount() - vis));
}

TRect TDBMasterDetailGrid::RowRect(int row) const {
    if (row < top_ || row >= top_ + VisibleRowCount() || row >= RowCount()) return {};
    int y = (row - top_) * rowHeight_;
    return {0, y, ClientWidth(), y + rowHeight_};
}

int TDBMasterDetailGrid::RowAt(int y) const {
    if (y < 0) return -1;
    int r = top_ + y / rowHeight_;
    // The strip beneath the last whole row belongs to no row, in agreement with RowRect.
    return r < RowCount() && y / rowHeight_ < VisibleRowCount() ? r : -1;
}

TRect TDBMasterDetailGrid::ExpanderRect(int row) const {
    TRect r = RowRect(row);
    if (r.IsEmpty() || !HasChildren(row)) return {};
    // A box of 9 by 9 pixels to the left of the level's first column, centred on the row: a row
    // from 20 to 40 has it from 26 to 35.
    int x = LevelLeft(rows_[static_cast<std::size_t>(row)].Level) - 12;
    int cy = (r.Top + r.Bottom) / 2;
    return {x, cy - 4, x + 9, cy + 5};
}

bool TDBMasterDetailGrid::WantsKey(int key, TShiftState shift) const {
    return key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT ||
           TCustomControl::WantsKey(key, shift);
}

void TDBMasterDetailGrid::KeyDown(int& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    // A key of 0 means that the inherited handling has already used it up.
    if (!key || focused_ < 0) return;
    // Steps count data rows only; headers and footers in between are passed over. If fewer rows
    // remain than asked for, it stops at the last data row found.
    auto move = [&](int dir, int steps) {
        int r = focused_;
        int target = focused_;
        for (int moved = 0; moved < steps;) {
            r += dir;
            if (r < 0 || r >= RowCount()) break;
            if (rows_[static_cast<std::size_t>(r)].Kind == grkData) {
                target = r;
                ++moved;
            }
        }
        // The focus is set once for the whole move, so paging positions the dataset and raises the
        // event a single time.
        if (target != focused_) SetFocusedRow(target);
    };
    switch (key) {
    case VK_DOWN:
        move(1, 1);
        break;
    case VK_UP:
        move(-1, 1);
        break;
    case VK_NEXT:
        move(1, VisibleRowCount());
        break;
    case VK_PRIOR:
        move(-1, VisibleRowCount());
        break;
    case VK_RIGHT:
    case 107: // the keypad's plus
        Expand(focused_);
        break;
    case VK_LEFT:
    case 109: // the keypad's minus
        // Left closes an open record first; on a closed or childless one it goes to the parent's
        // row.
        if (Expanded(focused_)) {
            Collapse(focused_);
        } else if (int p = nodes_[static_cast<std::size_t>(FocusedNode())].Parent; p >= 0) {
            for (int r = 0; r < RowCount(); ++r)
                if (rows_[static_cast<std::size_t>(r)].Kind == grkData &&
                    rows_[static_cast<std::size_t>(r)].Node == p)
                    SetFocusedRow(r);
        }
        break;
    default:
        return;
    }
    // Marks the key as used. Keys not handled here return earlier and keep their value.
    key = 0;
}

void TDBMasterDetailGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (CanFocus() && !Focused()) SetFocus();
    int r = RowAt(y);
    if (r < 0 || button != mbLeft) return;
    // A click on the expander opens or closes the record without focusing it.
    if (ExpanderRect(r).Contains({x, y})) {
        if (Expanded(r))
            Collapse(r);
        else
            Expand(r);
        return;
    }
    // The kind is tested here because SetFocusedRow would otherwise turn a click on a header into
    // a focus on the record beneath it.
    if (rows_[static_cast<std::size_t>(r)].Kind == grkData) SetFocusedRow(r);
}

void TDBMasterDetailGrid::DblClick() {
    TCustomControl::DblClick();
}

void TDBMasterDetailGrid::PaintContent() {
    auto& c = Canvas();
    c.SetFont(font_);
    c.Brush().SetColor(color_);
    c.Brush().SetStyle(bsSolid);
    c.FillRect(ClientRect());
    int last = std::min(RowCount(), top_ + VisibleRowCount());
    for (int r = top_; r < last; ++r) {
        auto& row = rows_[static_cast<std::size_t>(r)];
        auto& lv = levels_[static_cast<std::size_t>(row.Level)];
        TRect rr = RowRect(r);
        int x = LevelLeft(row.Level);
        TColor bg = row.Kind == grkHeader   ? lv.HeaderColor
                    : row.Kind == grkFooter ? lv.FooterColor
                                            : lv.Color;
        bool focused = r == focused_;
        // The focused row is grey while another control has the keyboard.
        if (focused) bg = Focused() ? clHighlight : clBtnFace;
        c.Brush().SetColor(bg);
        c.Brush().SetStyle(bsSolid);
        c.FillRect({x, rr.Top, rr.Right, rr.Bottom});
        if (row.Kind == grkData && HasChildren(r)) {
            TRect e = ExpanderRect(r);
            c.Brush().SetColor(clWindow);
            c.FillRect(e);
            c.Pen().SetColor(clBtnShadow);
            c.FrameRect(e);
            int cy = (e.Top + e.Bottom) / 2;
            c.Pen().SetColor(clBlack);
            c.MoveTo(e.Left + 2, cy);
            c.LineTo(e.Right - 2, cy);
            // The horizontal stroke alone is a minus; the vertical one makes it a plus for a
            // closed record.
            if (!Expanded(r)) {
                int cx = (e.Left + e.Right) / 2;
                c.MoveTo(cx, e.Top + 2);
                c.LineTo(cx, e.Bottom - 2);
            }
        }
        // Assigned for each row so that the bold of a header or the highlight colour does not
        // carry over to the next.
        c.Font().Assign(font_);
        if (row.Kind != grkData) c.Font().SetStyle(fsBold);
        if (focused && Focused()) c.Font().SetColor(clHighlightText);
        // Stops at the shorter of the two lists, as a column added since the last read has no text
        // yet.
        for (std::size_t ci = 0; ci < lv.Columns.size() && ci < row.Texts.size(); ++ci) {
            auto& col = lv.Columns[ci];
            TRect cell{x, rr.Top, x + col.Width, rr.Bottom};
            c.Pen().SetColor(clBtnShadow);
            c.Brush().SetStyle(bsClear);
            c.FrameRect(cell);
            TRect t{cell.Left + 2, cell.Top, cell.Right - 2, cell.Bottom};
            // Calculated footers are aligned right like numbers, static texts left.
            bool right = row.Kind == grkFooter && col.Footer != fvtStaticText && col.Footer != fvtNon;
            c.DrawText(row.Texts[ci], t,
                       DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS |
                           (row.Kind == grkHeader ? DT_CENTER
                            : right               ? DT_RIGHT
                                                  : DT_LEFT));
            x += col.Width;
        }
    }
}

// ---- TDBVerticalGrid

class TDBVerticalGrid::Link : public data::TDataLink {
public:
    TDBVerticalGrid* grid = nullptr;
    void ActiveChanged() override { Changed(); }
    void DataSetChanged() override { Changed(); }
    void DataSetScrolled(int) override { Changed(); }
    void RecordChanged(data::TField*) override {
        // Only repaints: a change to one field must not throw away the text being typed in the
        // editor.
        if (grid) grid->Invalidate();
    }
    void EditingChanged() override {
        if (!grid) return;
        auto* ds = DataSet();
        // Once the dataset has left its edit states, by a post or a cancel, there is nothing left
        // for the editor to write to.
        if (!ds || (ds->State() != TDataSetState::dsEdit && ds->State() != TDataSetState::dsInsert))
            grid->editing_ = false;
        grid->Invalidate();
    }
    void UpdateData() override {
        if (grid) grid->UpdateData();
    }

private:
    void Changed() {
        if (!grid) return;
        // The open text belongs to the record shown before, so it is dropped and not written to
        // the one now current.
        grid->editing_ = false;
        grid->Invalidate();
    }
};

TDBVerticalGrid::TDBVerticalGrid(TComponent* AOwner)
    : TCustomControl(AOwner), link_(std::make_unique<Link>()) {
    SetBounds(0, 0, 300, 200);
    SetTabStop(true);
    color_ = clWindow;
    link_->grid = this;
}

TDBVerticalGrid::~TDBVerticalGrid() {
    Destroying();
    // Clearing the pointer first keeps the detaching from calling back into the grid.
    link_->grid = nullptr;
    link_->SetDataSource(nullptr);
}

data::TDataSource* TDBVerticalGrid::DataSource() const {
    return link_->DataSource();
}

void TDBVerticalGrid::SetDataSource(data::TDataSource* source) {
    link_->SetDataSource(source);
    Invalidate();
}

TVerticalGridRow& TDBVerticalGrid::AddRow(const std::string& fieldName, const std::string& caption) {
    TVerticalGridRow r;
    r.FieldName = fieldName;
    r.Caption = caption;
    // The caption is settled once, when the row is added. If the dataset is closed at that time,
    // the field name stays even after it opens.
    if (r.Caption.empty()) {
        auto* ds = link_->DataSet();
        auto* f = ds && ds->Active() ? ds->FindField(fieldName) : nullptr;
        r.Caption = f ? f->DisplayLabel() : fieldName;
    }
    rows_.push_back(std::move(r));
    Invalidate();
    return rows_.back();
}

TVerticalGridRow& TDBVerticalGrid::AddCategory(const std::string& caption) {
    TVerticalGridRow r;
    r.Caption = caption;
    rows_.push_back(std::move(r));
    Invalidate();
    return rows_.back();
}

TVerticalGridRow& TDBVerticalGrid::Rows(int index) {
    if (index < 0 || index >= RowCount()) throw BadIndex(index);
    return rows_[static_cast<std::size_t>(index)];
}

void TDBVerticalGrid::ClearRows() {
    editing_ = false;
    rows_.clear();
    // The focus is 0 even with no rows, so code that uses it has to check the range, as CanEditRow
    // does.
    focused_ = 0;
    Invalidate();
}

std::string TDBVerticalGrid::ValueText(int row) const {
    if (row < 0 || row >= RowCount()) throw BadIndex(row);
    auto& r = rows_[static_cast<std::size_t>(row)];
    // The row being edited shows the typed text, which the field does not have yet.
    if (row == focused_ && editing_) return editText_;
    auto* ds = link_->DataSet();
    if (r.Category() || !ds || !ds->Active()) return {};
    return FieldText(ds->FindField(r.FieldName), r.DisplayFormat);
}

void TDBVerticalGrid::SetHeaderWidth(int w) {
    headerWidth_ = std::max(0, w);
    Invalidate();
}

TRect TDBVerticalGrid::CaptionRect(int row) const {
    if (row < 0 || row >= RowCount()) return {};
    int y = row * rowHeight_;
    bool cat = rows_[static_cast<std::size_t>(row)].Category();
    // A category's caption spans the whole width, as it has no value cell. Rows are placed from
    // the top without scrolling.
    return {0, y, cat ? ClientWidth() : headerWidth_, y + rowHeight_};
}

TRect TDBVerticalGrid::ValueRect(int row) const {
    if (row < 0 || row >= RowCount() || rows_[static_cast<std::size_t>(row)].Category()) return {};
    int y = row * rowHeight_;
    return {headerWidth_, y, ClientWidth(), y + rowHeight_};
}

int TDBVerticalGrid::RowAt(int y) const {
    if (y < 0) return -1;
    int r = y / rowHeight_;
    return r < RowCount() ? r : -1;
}

void TDBVerticalGrid::SetFocusedRow(int row) {
    if (row < 0 || row >= RowCount()) throw BadIndex(row);
    if (row == focused_) return;
    // The text must be written while focused_ still names the edited row, or it would go into the
    // field of the new one. editing_ is cleared afterwards, because UpdateData does nothing
    // without it.
    if (editing_) UpdateData();
    editing_ = false;
    focused_ = row;
    Invalidate();
}

// Both the grid and the row may forbid editing, and the field must exist, be writable and not be
// calculated.
bool TDBVerticalGrid::CanEditRow(int row) const {
    if (readOnly_ || row < 0 || row >= RowCount()) return false;
    auto& r = rows_[static_cast<std::size_t>(row)];
    auto* ds = link_->DataSet();
    if (r.Category() || r.ReadOnly || !ds || !ds->Active()) return false;
    auto* f = ds->FindField(r.FieldName);
    return f && !f->ReadOnly() && !f->Calculated();
}

void TDBVerticalGrid::ShowEditor() {
    if (editing_ || !CanEditRow(focused_)) return;
    auto* ds = link_->DataSet();
    if (ds->State() == TDataSetState::dsBrowse) {
        // Without AutoEdit the editor opens only if the dataset has already been put into an edit
        // state.
        if (!DataSource()->AutoEdit()) return;
        DataSource()->Edit();
    }
    // Checked again because the call to Edit may not have led to an edit state. editing_ is set
    // only after that call, since the notifications it raises can clear the flag.
    if (ds->State() != TDataSetState::dsEdit && ds->State() != TDataSetState::dsInsert) return;
    editing_ = true;
    // The raw value is edited, not the formatted one, and UpdateData compares against the same
    // form.
    editText_ = ds->FieldByName(rows_[static_cast<std::size_t>(focused_)].FieldName).AsString();
    Invalidate();
}

// Opens the editor if needed; where editing is not possible, the text is ignored.
void TDBVerticalGrid::SetEditText(const std::string& text) {
    if (!editing_) ShowEditor();
    if (!editing_) return;
    editText_ = text;
    Invalidate();
}

void TDBVerticalGrid::UpdateData() {
    if (!editing_ || !CanEditRow(focused_)) return;
    auto& f = link_->DataSet()->FieldByName(rows_[static_cast<std::size_t>(focused_)].FieldName);
    // An unchanged text is not written, so merely opening the editor does not modify the field.
    // editing_ is left set for the caller to clear.
    if (f.AsString() != editText_) f.SetAsString(editText_);
}

bool TDBVerticalGrid::WantsKey(int key, TShiftState shift) const {
    return key == VK_RETURN || key == VK_ESCAPE || key == VK_UP || key == VK_DOWN ||
           TCustomControl::WantsKey(key, shift);
}

void TDBVerticalGrid::KeyDown(int& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    auto* ds = link_->DataSet();
    if (!key || RowCount() == 0) return;
    switch (key) {
    case VK_DOWN:
        if (focused_ + 1 < RowCount()) SetFocusedRow(focused_ + 1);
        break;
    case VK_UP:
        if (focused_ > 0) SetFocusedRow(focused_ - 1);
        break;
    case VK_F2:
        ShowEditor();
        break;
    case VK_RETURN:
        if (!ds || !ds->Active()) break;
        if (editing_) {
            // Enter writes the open text to the field first, so that the post includes it.
            UpdateData();
            editing_ = false;
        }
        if (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert) ds->Post();
        break;
    case VK_ESCAPE:
        // Escape works in two steps: the first drops the typed text, the next cancels the record's
        // changes.
        if (editing_) {
            editing_ = false;
            Invalidate();
        } else if (ds && ds->Active() &&
                   (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert)) {
            ds->Cancel();
        }
        break;
    default:
        return;
    }
    key = 0;
}

void TDBVerticalGrid::KeyPress(std::string& key) {
    TCustomControl::KeyPress(key);
    if (key.empty()) return;
    if (key == "\b") {
        if (editing_ && !editText_.empty()) {
            std::size_t n = editText_.size() - 1;
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so backspace goes back to its
            // first byte. For "aé", bytes 61 C3 A9, it steps from A9 to C3 and leaves "a".
            while (n > 0 && (static_cast<unsigned char>(editText_[n]) & 0xC0) == 0x80)
                --n;
            editText_.erase(n);
            Invalidate();
        }
        return;
    }
    if (static_cast<unsigned char>(key[0]) < 32) return;
    // Typing on a closed editor opens it and starts from an empty text, whereas F2 keeps the
    // present value for editing.
    if (!editing_) {
        ShowEditor();
        if (!editing_) return;
        editText_.clear(); // typing replaces the value
    }
    editText_ += key;
    Invalidate();
}

void TDBVerticalGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (CanFocus() && !Focused()) SetFocus();
    int r = RowAt(y);
    // A click on another row stores an open editor's text by way of SetFocusedRow.
    if (r >= 0 && button == mbLeft) SetFocusedRow(r);
}

void TDBVerticalGrid::DoExit() {
    if (editing_) {
        // Leaving the control writes the text to the field but does not post the record.
        UpdateData();
        editing_ = false;
    }
    TCustomControl::DoExit();
}

void TDBVerticalGrid::PaintContent() {
    auto& c = Canvas();
    c.SetFont(font_);
    c.Brush().SetColor(color_);
    c.Brush().SetStyle(bsSolid);
    c.FillRect(ClientRect());
    for (int r = 0; r < RowCount(); ++r) {
        auto& row = rows_[static_cast<std::size_t>(r)];
        TRect cap = CaptionRect(r);
        // Rows lie in order from top to bottom, so the first one below the client area ends the
        // painting.
        if (cap.Top >= ClientHeight()) break;
        c.Font().Assign(font_);
        c.Brush().SetColor(row.Category() ? categoryColor_ : clBtnFace);
        c.Brush().SetStyle(bsSolid);
        c.FillRect(cap);
        c.Pen().SetColor(clBtnShadow);
        c.FrameRect(cap);
        if (row.Category()) c.Font().SetStyle(fsBold);
        TRect t{cap.Left + 4, cap.Top, cap.Right - 2, cap.Bottom};
        c.Brush().SetStyle(bsClear);
        c.DrawText(row.Caption, t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        if (row.Category()) continue;
        TRect v = ValueRect(r);
        bool focused = r == focused_;
        // While editing, the cell keeps the normal background and text colour, which sets it apart
        // from a row that is only focused.
        c.Brush().SetColor(focused && !editing_ ? (Focused() ? clHighlight : clBtnFace) : color_);
        c.Brush().SetStyle(bsSolid);
        c.FillRect(v);
        c.FrameRect(v);
        c.Font().Assign(font_);
        if (focused && !editing_ && Focused()) c.Font().SetColor(clHighlightText);
        TRect vt{v.Left + 2, v.Top, v.Right - 2, v.Bottom};
        c.Brush().SetStyle(bsClear);
        c.DrawText(ValueText(r), vt, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
}

} // namespace vcl
