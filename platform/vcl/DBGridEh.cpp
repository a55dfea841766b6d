/*
 * Draws and operates a database grid whose columns, banded titles, footers, sorting and multi-row
 * selection follow an attached dataset. The link object turns dataset notifications into
 * DataChanged or Scrolled, which refresh columns, selection, scroll position and footer texts and
 * ask for a repaint. PaintContent then measures the rows, holds the column widths for the length
 * of the paint and reads the visible records through Walk, which moves the dataset's own cursor
 * and puts it back. The flag walking_ keeps those moves from being handled as outside changes.
 * Geometry methods count rows from topRow_, while RecNo counts from one.
 */
#include "vcl/DBGridEh.h"

#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Popups.h"
#include "vcl/StdCtrls.h"

#include "data/TDataSet.h"
#include "rtl/DateTime.h"
#include "rtl/Strings.h"

#include "rtl/Exception.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>

namespace vcl {

using data::TDataSetState;
using data::TFieldType;

namespace {

// Empty parts are kept, so the result has at least one element and callers may use back() without
// a test: "" gives {""}, "A|B" gives {"A", "B"} and "A|" gives {"A", ""}.
std::vector<std::string> SplitCaption(const std::string& caption) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        auto p = caption.find('|', start);
        parts.push_back(caption.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return parts;
}

bool IsDate(TFieldType t) {
    return t == TFieldType::ftDate || t == TFieldType::ftTime || t == TFieldType::ftDateTime ||
           t == TFieldType::ftTimeStamp;
}

// Shared by cells and footers, so a missing format falls back to the plain number text in both.
std::string FormatNumber(const std::string& format, double v) {
    if (format.empty()) return rtl::FloatToStr(v);
    return rtl::FormatFloat(format, v);
}

} // namespace

// ---- TColumnEh

TDBGridColumnsEh::TDBGridColumnsEh(TDBGridEh* grid) : TCollection(grid, "TColumnEh", nullptr), grid_(grid) {}

// Reports 0 while the columns are generated from the dataset, so they do not count as defined
// columns, although Items still reaches them by index.
int TDBGridColumnsEh::Count() const {
    return grid_->AutoColumns() ? 0 : grid_->ColumnCount();
}

TCollectionItem* TDBGridColumnsEh::Items(int index) const {
    return &grid_->Columns(index);
}

// Goes through AddColumn, so the first Add on a grid with generated columns discards those and
// switches to explicit columns.
TCollectionItem* TDBGridColumnsEh::Add() {
    return &grid_->AddColumn("");
}

void TDBGridColumnsEh::Delete(int index) {
    grid_->Columns(index); // checks the index
    grid_->columns_.erase(grid_->columns_.begin() + index);
    grid_->Invalidate();
}

// Leaves the grid with no columns: with autoColumns_ off, BuildAutoColumns returns at once.
// TDBGridEh::ClearColumns is the call that goes back to generated columns.
void TDBGridColumnsEh::Clear() {
    grid_->columns_.clear();
    grid_->autoColumns_ = false;
    grid_->Invalidate();
}

// The target index refers to the list after the column has been taken out. The column object
// itself stays where it is in memory, as just its owning pointer moves, so references to it remain
// valid.
void TDBGridColumnsEh::Move(int from, int to) {
    grid_->Columns(from);
    auto column = std::move(grid_->columns_[static_cast<std::size_t>(from)]);
    grid_->columns_.erase(grid_->columns_.begin() + from);
    // Clamped after the erase, when the count is one lower. With three columns, Move(0, 5) leaves
    // two, so to becomes 2 and the column is appended.
    to = std::clamp(to, 0, grid_->ColumnCount());
    grid_->columns_.insert(grid_->columns_.begin() + to, std::move(column));
    grid_->Invalidate();
}

TColumnEh::TColumnEh(TDBGridEh* grid) : TCollectionItem(&grid->ColumnsCollection()), grid_(grid) {}

void TColumnEh::SetTitleCaption(const std::string& v) {
    title_.Caption = v;
    grid_->Invalidate();
}
void TColumnEh::SetTitleAlignment(TAlignment v) {
    title_.Alignment = v;
    grid_->Invalidate();
}
void TColumnEh::SetTitleOrientation(TTextOrientation v) {
    title_.Orientation = v;
    grid_->Invalidate();
}
void TColumnEh::SetTitleSortMarker(TSortMarker v) {
    title_.SortMarker = v;
    grid_->Invalidate();
}
void TColumnEh::SetTitleSortIndex(int v) {
    title_.SortIndex = std::max(0, v);
    grid_->Invalidate();
}
// The SetFooter... methods with a single value work on footer row 0; SetFooter reaches rows 0 to
// 2.
void TColumnEh::SetFooterValueType(TFooterValueType v) {
    footers_[0].ValueType = v;
    grid_->Invalidate();
}
void TColumnEh::SetFooterValue(const std::string& v) {
    footers_[0].Value = v;
    grid_->Invalidate();
}
void TColumnEh::SetFooterFieldName(const std::string& v) {
    footers_[0].FieldName = v;
    grid_->Invalidate();
}
void TColumnEh::SetFooterDisplayFormat(const std::string& v) {
    footers_[0].DisplayFormat = v;
    grid_->Invalidate();
}
void TColumnEh::SetFooterAlignment(TAlignment v) {
    footers_[0].Alignment = v;
    grid_->Invalidate();
}

// Found by address, not by field name, since two columns may show the same field. A column not yet
// in the grid's list gives -1.
int TColumnEh::Index() const {
    for (int i = 0; i < grid_->ColumnCount(); ++i)
        if (&grid_->Columns(i) == this) return i;
    return -1;
}

void TColumnEh::SetFieldName(const std::string& v) {
    fieldName_ = v;
    grid_->Invalidate();
}

// Looked up by name on each call and not kept, so no pointer outlives a closed or exchanged
// dataset. Callers must expect null: no dataset, an inactive one, or a column without a field
// name.
data::TField* TColumnEh::Field() const {
    auto* ds = grid_->DataSet();
    return ds && ds->Active() && !fieldName_.empty() ? ds->FindField(fieldName_) : nullptr;
}

// Room for the field's display width in "0" characters plus 4 pixels of margin: a display width of
// 10 with a 7 pixel "0" gives 74. Without a field there is nothing to measure and width_ is
// returned.
int TColumnEh::DefaultWidth() const {
    data::TField* f = Field();
    if (!f) return width_;
    const TFont& font = grid_->Font();
    int w = f->DisplayWidth() * TextExtentOf(font, "0").cx + 4;
    // Just the lowest caption part counts, since the parts above it may be merged headings spread
    // over several columns. For "Group|Sum" the text "Sum" is measured.
    if (grid_->Options() & dgTitles) w = std::max(w, TextExtentOf(font, SplitCaption(title_.Caption).back()).cx + 4);
    return w;
}

void TColumnEh::SetWidth(int v) {
    width_ = std::max(0, v);
    widthSet_ = true;
    grid_->Invalidate();
}

void TColumnEh::SetVisible(bool v) {
    visible_ = v;
    grid_->Invalidate();
}

// An alignment that was set wins. Otherwise numeric fields go right, and other fields, or a column
// without a field, go left.
TAlignment TColumnEh::Alignment() const {
    if (alignmentSet_) return alignment_;
    auto* f = Field();
    return f && data::IsNumericType(f->DataType()) ? taRightJustify : taLeftJustify;
}

// The range is the three footer slots a column has, not the number of footer rows shown, so a slot
// can be read or filled before its row is made visible.
const TColumnFooterEh& TColumnEh::Footer(int row) const {
    if (row < 0 || row > 2) throw rtl::EListError("List index out of bounds (" + std::to_string(row) + ")");
    return footers_[row];
}

void TColumnEh::SetFooter(int row, const TColumnFooterEh& footer) {
    if (row < 0 || row > 2) throw rtl::EListError("List index out of bounds (" + std::to_string(row) + ")");
    footers_[row] = footer;
    grid_->Invalidate();
}

const std::string& TColumnEh::FooterText(int row) const {
    if (row < 0 || row > 2) throw rtl::EListError("List index out of bounds (" + std::to_string(row) + ")");
    return footerText_[row];
}

// The display format applies to numeric and date or time fields; for other types it is ignored and
// the field's own text is used. Checkbox columns give no text because the cell draws a box
// instead.
std::string TColumnEh::DisplayText() const {
    auto* f = Field();
    if (!f || checkboxes_) return {};
    if (f->IsNull()) return {};
    if (!displayFormat_.empty()) {
        if (data::IsNumericType(f->DataType())) return FormatNumber(displayFormat_, f->AsFloat());
        if (IsDate(f->DataType())) return rtl::FormatDateTime(displayFormat_, f->AsDateTime());
    }
    return f->DisplayText();
}

// cbsAuto turns into a drop-down button as soon as the column has a pick list, and into no button
// without one.
TColumnButtonStyle TColumnEh::EditButtonKind() const {
    switch (buttonStyle_) {
    case cbsEllipsis:
        return cbsEllipsis;
    case cbsDropDown:
        return cbsDropDown;
    case cbsAuto:
        return pickList_.empty() ? cbsNone : cbsDropDown;
    default:
        return cbsNone;
    }
}

void TColumnEh::SetAutoFitColWidth(bool v) {
    autoFit_ = v;
    grid_->Invalidate();
}

// Without an image list the result is -1; with one, a missing field or null value gives
// notInKeyList_. With keys {"N", "Y"} the value "Y" gives 1. Without keys the value itself is the
// index: of five images "3" gives 3, while "5" and "3a" give notInKeyList_.
int TColumnEh::ImageIndex() const {
    auto* f = Field();
    if (!f || !imageList_ || f->IsNull()) return imageList_ ? notInKeyList_ : -1;
    std::string v = f->AsString();
    if (keyList_.empty()) {
        int i = 0;
        auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), i);
        // The parse must use up the whole text, as from_chars would otherwise accept "3a" as 3.
        bool ok = ec == std::errc() && p == v.data() + v.size() && i >= 0 && i < imageList_->Count();
        return ok ? i : notInKeyList_;
    }
    for (std::size_t i = 0; i < keyList_.size(); ++i)
        if (keyList_[i] == v) return static_cast<int>(i);
    return notInKeyList_;
}

// ---- the link

void TDBGridEh::Link::ActiveChanged() {
    // The grid's destructor sets this pointer to null before it detaches the link, so a
    // notification that arrives during the detaching must find nothing to work on.
    if (!grid) return;
    // Scroll position, selected bookmarks and a pending edit belong to the dataset as it was, so
    // they are dropped before DataChanged rebuilds the rest.
    grid->topRow_ = 0;
    grid->selected_.clear();
    grid->editing_ = false;
    grid->DataChanged();
}
void TDBGridEh::Link::DataSetChanged() {
    // While the grid itself moves through records, notifications are ignored. Handling them would
    // run DataChanged, whose RecalcFooters walks the records again from inside the walk.
    if (grid && !grid->walking_) grid->DataChanged();
}
void TDBGridEh::Link::LayoutChanged() {
    DataSetChanged();
}
void TDBGridEh::Link::DataSetScrolled(int) {
    if (grid && !grid->walking_) grid->Scrolled();
}
void TDBGridEh::Link::RecordChanged(data::TField*) {
    if (grid && !grid->walking_) grid->Invalidate();
}
void TDBGridEh::Link::EditingChanged() {
    if (!grid) return;
    // The cell editor may not outlast the dataset's edit or insert state. Active is tested first
    // because there may be no dataset to ask for its state.
    if (!grid->link_.Active() || (grid->DataSet()->State() != TDataSetState::dsEdit &&
                                  grid->DataSet()->State() != TDataSetState::dsInsert))
        grid->editing_ = false;
    grid->Invalidate();
}
void TDBGridEh::Link::UpdateData() {
    if (grid) grid->UpdateData();
}

// ---- TDBGridEh

TDBGridEh::TDBGridEh(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(0, 0, 320, 120);
    SetTabStop(true);
    color_ = clWindow;
    link_.grid = this;
    // The trackers ask for the geometry when they need it rather than holding a copy, so a resize
    // or a change of the record count needs no extra call here.
    barTrack_.Attach([this] { return VertScrollBarGeometry(); }, [this](int pos) { VertBarScrolled(pos); });
    horzTrack_.Attach([this] { return HorzScrollBarGeometry(); }, [this](int pos) { SetLeftCol(pos); });
}

TDBGridEh::~TDBGridEh() {
    Destroying();
    pick_.reset();
    // The order matters: with the back pointer gone first, whatever SetDataSource reports to the
    // link no longer reaches a grid that is half torn down.
    link_.grid = nullptr;
    link_.SetDataSource(nullptr);
}

void TDBGridEh::SetDataSource(data::TDataSource* source) {
    link_.SetDataSource(source);
}

TColumnEh& TDBGridEh::Columns(int index) const {
    if (index < 0 || index >= ColumnCount())
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return *columns_[static_cast<std::size_t>(index)];
}

// The returned reference stays valid when further columns are added, since the list holds owning
// pointers; it ends when the column is removed.
TColumnEh& TDBGridEh::AddColumn(const std::string& fieldName) {
    // Generated and explicit columns are not mixed: the first explicit one throws the generated
    // ones away.
    if (autoColumns_) {
        columns_.clear();
        autoColumns_ = false;
    }
    auto col = std::make_unique<TColumnEh>(this);
    col->fieldName_ = fieldName;
    // The field's label is available just while the dataset is open. A column added earlier takes
    // the field name as its caption and keeps it when the dataset opens later.
    if (auto* f = col->Field())
        col->title_.Caption = f->DisplayLabel();
    else
        col->title_.Caption = fieldName;
    columns_.push_back(std::move(col));
    Invalidate();
    return *columns_.back();
}

// Ignores letter case and returns the first match, so of two columns on one field the later one is
// not reachable this way.
TColumnEh* TDBGridEh::FindColumn(const std::string& fieldName) const {
    for (auto& c : columns_)
        if (rtl::SameText(c->fieldName_, fieldName)) return c.get();
    return nullptr;
}

void TDBGridEh::ClearColumns() {
    columns_.clear();
    autoColumns_ = true;
    BuildAutoColumns();
}

// DataChanged calls this for each change of the data, so it has to be cheap and harmless when the
// fields are still the same. Explicit columns are left alone.
void TDBGridEh::BuildAutoColumns() {
    if (!autoColumns_) return;
    auto* ds = DataSet();
    if (!ds || !ds->Active()) {
        columns_.clear();
        return;
    }
    // the same fields keep their columns (widths, markers, events set on them)
    std::vector<std::string> names;
    for (int i = 0; i < ds->FieldCount(); ++i)
        if (ds->Fields()[i].Visible()) names.push_back(ds->Fields()[i].FieldName());
    // (in any order: a restored layout may have moved them)
    std::vector<std::string> have;
    for (auto& c : columns_)
        have.push_back(c->fieldName_);
    std::sort(names.begin(), names.end());
    std::sort(have.begin(), have.end());
    // Both lists are sorted, so this compares the sets of names and not their order. Any
    // difference rebuilds the whole list, and settings made on the old columns are lost.
    if (names == have) return;
    columns_.clear();
    for (int i = 0; i < ds->FieldCount(); ++i) {
        auto& f = ds->Fields()[i];
        if (!f.Visible()) continue;
        auto col = std::make_unique<TColumnEh>(this);
        col->fieldName_ = f.FieldName();
        col->title_.Caption = f.DisplayLabel();
        // Wide enough for the caption, or for the display width capped at 40 characters so that a
        // long text field does not fill the grid. With an 8 pixel "0", a display width of 200 asks
        // for 40 * 8 + 4 = 324 pixels.
        col->width_ = std::max(Canvas().TextWidth(col->title_.Caption),
                               Canvas().TextWidth("0") * std::min(f.DisplayWidth(), 40)) +
                      4;
        col->widthSet_ = true;
        columns_.push_back(std::move(col));
    }
}

void TDBGridEh::SetOptions(TDBGridOptions o) {
    options_ = o;
    // Selected rows make no sense without multi-selection. They are dropped directly, so
    // OnSelectionChange is not raised here.
    if (!(o & dgMultiSelect)) selected_.clear();
    Invalidate();
}

void TDBGridEh::SetFooterRowCount(int n) {
    // Three is the number of footer slots each column holds; a larger count would index past them
    // in RecalcFooters and PaintFooters.
    footerRows_ = std::clamp(n, 0, 3);
    RecalcFooters();
    Invalidate();
}

void TDBGridEh::SetDefaultRowHeight(int h) {
    // Zero and negative heights are ignored, so the previous height stays.
    if (h > 0) rowHeight_ = h;
    Invalidate();
}

// A value of 0 means that rowHeight_ decides the height. The measured heights were based on the
// old line count, and Scrolled fits topRow_ to the new number of visible rows.
void TDBGridEh::SetRowLines(int n) {
    rowLines_ = std::clamp(n, 0, 50);
    fittedHeights_.clear();
    Scrolled();
}

// The height of a row before any fitting to its text. Three lines of a 13 pixel font give 3 * 13 +
// 4 = 43.
int TDBGridEh::DataRowHeight() const {
    if (rowLines_ > 0) return rowLines_ * FontLineHeight(font_) + 4;
    return rowHeight_;
}

// The row counts from the top of the window. Measured heights hold just for the topRow_ they were
// taken at; after a scroll and until the next paint measures again, the uniform height stands in.
int TDBGridEh::RowHeightAt(int row) const {
    if ((optionsEh_ & dghAutoFitRowHeight) && fittedTop_ == topRow_ && row >= 0 &&
        row < static_cast<int>(fittedHeights_.size()))
        return fittedHeights_[static_cast<std::size_t>(row)];
    return DataRowHeight();
}

// Sums the heights above the row, as they may differ. RowTop(VisibleRowCount()) is therefore the
// lower edge of the last row, which is where PaintFooters starts.
int TDBGridEh::RowTop(int row) const {
    int y = TitleHeight();
    for (int r = 0; r < row; ++r)
        y += RowHeightAt(r);
    return y;
}

void TDBGridEh::SetAutoFitColWidths(bool v) {
    autoFitCols_ = v;
    Invalidate();
}

// One entry per column, hidden ones included with 0, so the result is indexed like columns_.
// During a paint the widths worked out at its start are returned.
std::vector<int> TDBGridEh::FittedWidths() const {
    if (paintWidths_) return *paintWidths_;
    if (!autoFitCols_) return FittedWidthsIn(0);
    // VertScrollBarShown needs the titles' height, which is measured through FittedWidthsIn and
    // not through this method. Calling FittedWidths there would make the two call each other
    // without end.
    return FittedWidthsIn(ClientWidth() - IndicatorWidth() - (VertScrollBarShown() ? kScrollBarSize : 0));
}

// Fixed columns keep their widths and the auto-fit ones share what is left in proportion to
// theirs. With avail 300, one fixed column of 100 and flexible ones of 50 and 100, rest is 200:
// the first gets 200 * 50 / 150 = 66 and the last 134.
std::vector<int> TDBGridEh::FittedWidthsIn(int avail) const {
    std::vector<int> w(columns_.size(), 0);
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i]->visible_) w[i] = columns_[i]->Width();
    if (!autoFitCols_) return w;
    int fixed = 0, flexTotal = 0;
    std::vector<std::size_t> flex;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (!columns_[i]->visible_) continue;
        if (columns_[i]->autoFit_) {
            flex.push_back(i);
            // A column of width 0 counts as 1, which keeps flexTotal above zero for the division
            // below.
            flexTotal += std::max(1, w[i]);
        } else {
            fixed += w[i];
        }
    }
    if (flex.empty()) return w;
    int rest = std::max(0, avail - fixed);
    int given = 0;
    for (std::size_t k = 0; k < flex.size(); ++k) {
        std::size_t i = flex[k];
        // The last flexible column takes the remainder, so pixels lost to integer division do not
        // leave a gap at the right edge. The product is formed in long long because it can exceed
        // an int.
        int share = k + 1 == flex.size()
                        ? rest - given
                        : static_cast<int>(static_cast<long long>(rest) * std::max(1, w[i]) / flexTotal);
        // The minimum is applied after sharing and given adds up the unraised shares, so in a
        // narrow window the columns together can be wider than avail.
        w[i] = std::max(minAutoFit_, share);
        given += share;
    }
    return w;
}

int TDBGridEh::ColWidth(int column) const {
    if (column < 0 || column >= ColumnCount())
        throw rtl::EListError("List index out of bounds (" + std::to_string(column) + ")");
    return FittedWidths()[static_cast<std::size_t>(column)];
}

int TDBGridEh::CellTextLines(TColumnEh& column, const std::string& text, int width) {
    if (text.empty() || column.checkboxes_) return 1;
    // The 4 pixels are the margins of 2 on each side that DefaultDrawColumnCell leaves; a
    // different margin there would make the wrapping measured here differ from the wrapping drawn.
    TRect r{0, 0, std::max(1, width - 4), 0};
    auto& c = Canvas();
    // Measuring needs the grid's font on the shared canvas, so the font found there is put back
    // afterwards.
    TFont saved;
    saved.Assign(c.Font());
    c.Font().Assign(font_);
    int h = c.DrawText(text, r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    c.SetFont(saved);
    return std::max(1, h / FontLineHeight(font_));
}

// Gives the rows from topRow_ on the heights their wrapped texts need and sets how many fit. It
// may also raise topRow_ to bring the current row into view, so PaintContent runs it before it
// asks for any row position.
void TDBGridEh::MeasureRows() {
    if (!(optionsEh_ & dghAutoFitRowHeight)) return;
    // Records cannot be visited while one is being edited. The heights from the last measurement
    // stay in use as long as the top row is the same.
    if (!Walkable()) {
        if (fittedTop_ != topRow_) fittedHeights_.clear();
        return;
    }
    auto* ds = DataSet();
    int avail = ClientHeight() - TitleHeight() - footerRows_ * rowHeight_ -
                (HorzScrollBarShown() ? kScrollBarSize : 0);
    int lineH = FontLineHeight(font_);
    int minLines = std::max(1, rowLines_);
    auto widths = FittedWidths();
    auto vis = VisibleColumns();
    int cur = CurrentRow();
    // Each round measures from topRow_; if the current row lies below the rows that fit, the view
    // moves down by one and is measured again. With top 0, current row 5 and three rows fitting
    // each time, it stops at top 3. The limit bounds the time spent in one paint.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::vector<int> heights;
        int used = 0;
        // No row is lower than DataRowHeight, so this many are enough to fill the space, with one
        // more for the remainder: 100 pixels at 20 per row gives 6.
        int maxRows = std::max(1, avail / std::max(1, DataRowHeight()) + 1);
        Walk(topRow_, topRow_ + maxRows, [&](int) {
            // Walk has no way to stop early, so once the space is filled the remaining records are
            // passed over without measuring.
            if (used >= avail) return;
            int lines = minLines;
            for (int ci : vis) {
                auto& col = Columns(ci);
                // The text is taken through CellText so that what an OnGetCellParams handler puts
                // in its place is what gets measured. Such handlers therefore run during measuring
                // as well as drawing.
                TColCellParamsEh p;
                lines = std::max(
                    lines, CellTextLines(col, CellText(col, p, false), widths[static_cast<std::size_t>(ci)]));
            }
            // The upper limit gives way to the configured minimum: with maxRowLines_ 2 and
            // rowLines_ 3 a row still gets 3 lines.
            if (maxRowLines_ > 0) lines = std::min(lines, std::max(minLines, maxRowLines_));
            int h = std::max(DataRowHeight(), lines * lineH + 4);
            heights.push_back(h);
            used += h;
        });
        // the last row counts only when it fits whole (but one row always shows)
        int fit = 0, y = 0;
        for (int h : heights) {
            if (y + h > avail && fit > 0) break;
            y += h;
            ++fit;
        }
        heights.resize(static_cast<std::size_t>(fit));
        fittedHeights_ = std::move(heights);
        fittedTop_ = topRow_;
        // Stops when there is no current row, when it lies within the fitted rows, when the top is
        // already the last record, or when nothing was measured.
        if (cur < 0 || cur < topRow_ + fit || topRow_ >= ds->RecordCount() - 1 || fit == 0) break;
        ++topRow_; // the current row does not fit yet
    }
}

// Takes the deepest caption among the visible columns: "A" beside "B|C|D" gives 3. Hiding a column
// can thus make the title lower.
int TDBGridEh::TitleLevels() const {
    if (!(options_ & dgTitles)) return 0;
    int levels = 1;
    for (auto& c : columns_)
        if (c->visible_) levels = std::max(levels, static_cast<int>(SplitCaption(c->title_.Caption).size()));
    return levels;
}

// In automatic mode the bar appears when the records outnumber the whole rows of uniform height.
// The horizontal bar is left out of the sum, because HorzScrollBarShown calls this method and
// asking back would recurse.
bool TDBGridEh::VertScrollBarShown() const {
    if (vertBar_ != sbAutoShowEh) return vertBar_ == sbAlwaysShowEh;
    auto* ds = DataSet();
    int h = ClientHeight() - TitleHeight() - footerRows_ * rowHeight_;
    return ds && ds->Active() && ds->RecordCount() > std::max(0, h / std::max(1, DataRowHeight()));
}

bool TDBGridEh::HorzScrollBarShown() const {
    if (horzBar_ != sbAutoShowEh) return horzBar_ == sbAlwaysShowEh;
    // Auto-fitted columns are laid out to the window's width, so no horizontal bar is offered for
    // them.
    if (autoFitCols_) return false;
    int total = 0;
    for (auto& c : columns_)
        if (c->visible_) total += c->Width();
    return total > ClientWidth() - IndicatorWidth() - (VertScrollBarShown() ? kScrollBarSize : 0);
}

// When both bars show, each ends short of the other and the corner square belongs to neither. This
// bar starts at 0 and so runs beside the titles too.
TRect TDBGridEh::VertScrollBarRect() const {
    if (!VertScrollBarShown()) return {};
    int bottom = ClientHeight() - (HorzScrollBarShown() ? kScrollBarSize : 0);
    return {ClientWidth() - kScrollBarSize, 0, ClientWidth(), bottom};
}

TRect TDBGridEh::HorzScrollBarRect() const {
    if (!HorzScrollBarShown()) return {};
    int right = ClientWidth() - (VertScrollBarShown() ? kScrollBarSize : 0);
    return {0, ClientHeight() - kScrollBarSize, right, ClientHeight()};
}

int TDBGridEh::TitleHeight() const {
    auto h = FittedTitleLevelHeights();
    int total = 0;
    for (int v : h)
        total += v;
    return total;
}

// Starts each level at rowHeight_, makes the bottom one high enough for vertical captions, lays
// the titles out on one long line of columns to see where captions wrap, and raises the levels to
// fit. TitleHeight sums the result, so the visible rows and the vertical bar depend on it.
std::vector<int> TDBGridEh::FittedTitleLevelHeights() const {
    const int levels = TitleLevels();
    std::vector<int> h(static_cast<std::size_t>(levels), rowHeight_);
    if (levels == 0) return h;
    h.back() = BottomTitleHeight(rowHeight_);
    // Measured on every shown column side by side (scrolling changes no height), in the widths the
    // columns are shown with; auto-fitted ones as if no vertical scroll bar took room, since the bar
    // itself depends on the titles' height.
    std::vector<int> widths;
    if (paintWidths_)
        widths = *paintWidths_;
    else
        widths = FittedWidthsIn(ClientWidth() - IndicatorWidth());
    // Positions in an imaginary row of all visible columns, without indicator, frozen part or
    // scrolling. With real positions, a merged heading would change its width, and perhaps its
    // line count, as the grid scrolls.
    std::vector<int> left(columns_.size(), 0);
    int x = 0;
    for (int c : VisibleColumns()) {
        left[static_cast<std::size_t>(c)] = x;
        x += widths[static_cast<std::size_t>(c)];
    }
    // with unit level heights a cell's top and bottom are the levels it starts at and ends before
    const auto cells = LayoutTitleCells(
        [&](int c) {
            const int l = left[static_cast<std::size_t>(c)];
            return TRect{l, 0, l + widths[static_cast<std::size_t>(c)], 1};
        },
        std::vector<int>(static_cast<std::size_t>(levels), 1));
    const int lineH = FontLineHeight(font_);
    auto need = [&](const TTitleCellEh& cell) {
        const int lines =
            static_cast<int>(WrapSpans(font_, cell.Text, std::max(1, cell.Rect.Width() - 4)).size());
        return std::max(1, lines) * lineH + 4;
    };
    // Vertical captions are kept out of the wrapping steps, as BottomTitleHeight has already made
    // room for their length.
    auto vertical = [&](const TTitleCellEh& cell) {
        const auto& col = *columns_[static_cast<std::size_t>(cell.FirstCol)];
        return cell.Rect.Bottom == levels && cell.FirstCol == cell.LastCol &&
               col.title_.Orientation == tohVertical;
    };
    // a caption within one level makes that level high enough for its lines
    for (const auto& cell : cells)
        if (cell.Rect.Bottom == cell.Rect.Top + 1 && !vertical(cell))
            h[static_cast<std::size_t>(cell.Level)] =
                std::max(h[static_cast<std::size_t>(cell.Level)], need(cell));
    // a column's last caption that fills the levels below it may take them all; the bottom level grows
    // by what they still lack
    for (const auto& cell : cells) {
        // Captions of one level were dealt with in the loop above, which has to finish first
        // because the heights summed here include what it added.
        if (cell.Rect.Bottom == cell.Rect.Top + 1 || vertical(cell)) continue;
        int have = 0;
        for (int l = cell.Level; l < levels; ++l)
            have += h[static_cast<std::size_t>(l)];
        // Two levels of 20 and a caption across both needing 3 * 13 + 4 = 43 leave 3 lacking, so
        // the bottom level becomes 23. Later cells already see that growth.
        h.back() += std::max(0, need(cell) - have);
    }
    return h;
}

int TDBGridEh::BottomTitleHeight(int levelHeight) const {
    // vertical captions stand in the bottom level, which grows to the longest of them
    int h = levelHeight;
    for (auto& c : columns_) {
        if (!c->visible_ || c->title_.Orientation != tohVertical) continue;
        auto parts = SplitCaption(c->title_.Caption);
        // The extent is measured along the text, so for a caption turned upright its width cx is
        // the height it needs.
        h = std::max(h, TextExtentOf(font_, parts.back()).cx + 8);
    }
    return h;
}

// Title height for a given level height without regard to wrapped captions, the same heights as
// the LayoutTitleCells overload with a single level height uses. Three levels of 20 without
// vertical captions give 60.
int TDBGridEh::TitleHeightFor(int levelHeight) const {
    int levels = TitleLevels();
    return levels == 0 ? 0 : (levels - 1) * levelHeight + BottomTitleHeight(levelHeight);
}

int TDBGridEh::IndicatorWidth() const {
    return (options_ & dgIndicator) ? 11 : 0;
}

// Counts rows that fit whole. Measured rows are preferred while they belong to the present
// topRow_; otherwise the space between titles and footers is divided by the uniform height.
int TDBGridEh::VisibleRowCount() const {
    if ((optionsEh_ & dghAutoFitRowHeight) && fittedTop_ == topRow_ && !fittedHeights_.empty())
        return static_cast<int>(fittedHeights_.size());
    int h = ClientHeight() - TitleHeight() - footerRows_ * rowHeight_ -
            (HorzScrollBarShown() ? kScrollBarSize : 0);
    return std::max(0, h / std::max(1, DataRowHeight()));
}

void TDBGridEh::SetTopRow(int row) {
    auto* ds = DataSet();
    int count = ds && ds->Active() ? ds->RecordCount() : 0;
    // The upper limit keeps the last page full: 100 records with 10 visible rows allow a top row
    // of at most 90. With fewer records than rows it is 0.
    topRow_ = std::clamp(row, 0, std::max(0, count - VisibleRowCount()));
    Invalidate();
}

std::vector<int> TDBGridEh::VisibleColumns() const {
    std::vector<int> out;
    for (int i = 0; i < ColumnCount(); ++i)
        if (columns_[static_cast<std::size_t>(i)]->visible_) out.push_back(i);
    return out;
}

// The position is the number of unfrozen visible columns scrolled out, not a column index. Ten
// visible columns with two frozen allow at most 10 - 1 - 2 = 7, which leaves the last column in
// view.
void TDBGridEh::SetLeftCol(int col) {
    int n = static_cast<int>(VisibleColumns().size());
    leftCol_ = std::clamp(col, 0, std::max(0, n - 1 - std::min(frozenCols_, n)));
    Invalidate();
}

int TDBGridEh::ColumnLeft(int column) const {
    // frozen columns first, then the scrolled ones from LeftCol
    auto vis = VisibleColumns();
    auto widths = FittedWidths();
    int x = IndicatorWidth();
    int frozen = std::min(frozenCols_, static_cast<int>(vis.size()));
    for (int k = 0; k < static_cast<int>(vis.size()); ++k) {
        // Passes over the columns scrolled out behind the frozen ones without adding their widths,
        // so the next one moves up to the frozen edge.
        if (k >= frozen && k < frozen + leftCol_) continue;
        if (vis[static_cast<std::size_t>(k)] == column) return x;
        x += widths[static_cast<std::size_t>(vis[static_cast<std::size_t>(k)])];
    }
    // A hidden or scrolled-out column has no position. ColumnRect turns this into an empty
    // rectangle, which is what callers test for.
    return -1;
}

TRect TDBGridEh::ColumnRect(int column) const {
    int x = ColumnLeft(column);
    if (x < 0) return {};
    return {x, 0, x + FittedWidths()[static_cast<std::size_t>(column)], ClientHeight()};
}

// The row counts from the top of the window, not from the first record, and a row beyond the
// visible ones gives an empty rectangle.
TRect TDBGridEh::CellRect(int column, int row) const {
    TRect c = ColumnRect(column);
    if (c.IsEmpty() || row < 0 || row >= VisibleRowCount()) return {};
    int y = RowTop(row);
    return {c.Left, y, c.Right, y + RowHeightAt(row)};
}

// Uses the columns' places on screen, so headings cover the part of their columns that is not
// scrolled out.
std::vector<TTitleCellEh> TDBGridEh::TitleCells() const {
    return LayoutTitleCells([this](int c) { return ColumnRect(c); }, FittedTitleLevelHeights());
}

std::vector<TTitleCellEh> TDBGridEh::LayoutTitleCells(const std::function<TRect(int)>& columnRect,
                                                      int levelHeight) const {
    std::vector<int> heights(static_cast<std::size_t>(TitleLevels()), levelHeight);
    if (!heights.empty()) heights.back() = BottomTitleHeight(levelHeight);
    return LayoutTitleCells(columnRect, heights);
}

// Takes column places through a function, so the same merging serves the screen and the measuring
// in FittedTitleLevelHeights. For captions "G|A", "G|B" and "C", level 0 yields "G" over the first
// two columns and "C" down to the bottom; level 1 yields "A" and "B", and the third column is
// passed over.
std::vector<TTitleCellEh> TDBGridEh::LayoutTitleCells(const std::function<TRect(int)>& columnRect,
                                                      const std::vector<int>& levelHeights) const {
    std::vector<TTitleCellEh> cells;
    int levels = static_cast<int>(levelHeights.size());
    if (levels == 0) return cells;
    // Running sums with one extra entry for the bottom edge: heights 20, 20 and 35 give 0, 20, 40
    // and 75.
    std::vector<int> tops(levelHeights.size() + 1, 0);
    for (std::size_t l = 0; l < levelHeights.size(); ++l)
        tops[l + 1] = tops[l] + levelHeights[l];
    auto vis = VisibleColumns();
    std::vector<std::vector<std::string>> parts;
    for (int c : vis)
        parts.push_back(SplitCaption(columns_[static_cast<std::size_t>(c)]->title_.Caption));
    // Neighbours merge a level whose captions up to it are the same, unless both end there (two columns of
    // one caption stay two); a column whose caption ends in a merged heading ("Сумма" beside "Сумма| ")
    // shows an empty cell below it.
    auto ends = [&](std::size_t a, int level) { return static_cast<int>(parts[a].size()) == level + 1; };
    // The comparison covers the levels above as well, so "A|X" and "B|X" do not share a cell for
    // "X".
    auto samePrefix = [&](std::size_t a, std::size_t b, int level) {
        if (static_cast<int>(parts[a].size()) <= level || static_cast<int>(parts[b].size()) <= level) return false;
        if (ends(a, level) && ends(b, level)) return false;
        for (int l = 0; l <= level; ++l)
            if (parts[a][static_cast<std::size_t>(l)] != parts[b][static_cast<std::size_t>(l)]) return false;
        return true;
    };
    // the level below which a column shows an empty cell (levels: none)
    std::vector<int> emptyFrom(vis.size(), levels);
    for (int level = 0; level < levels; ++level) {
        std::size_t k = 0;
        while (k < vis.size()) {
            int n = static_cast<int>(parts[k].size());
            if (level == emptyFrom[k]) {
                if (TRect a = columnRect(vis[k]); !a.IsEmpty()) {
                    TTitleCellEh cell;
                    cell.Level = level;
                    cell.FirstCol = cell.LastCol = vis[k];
                    cell.Rect = {a.Left, a.Top + tops[static_cast<std::size_t>(level)], a.Right,
                                 a.Top + tops[static_cast<std::size_t>(levels)]};
                    cells.push_back(cell);
                }
                ++k;
                continue;
            }
            if (level >= n) { // covered by the column's last part or its empty cell
                ++k;
                continue;
            }
            std::size_t end = k + 1;
            // The new column must match both its neighbour and the first of the run. In "S",
            // "S|a", "S" the third matches the second, but it ends where the first ends, so it
            // keeps its own cell. Columns without a rectangle end the run.
            while (end < vis.size() && samePrefix(end - 1, end, level) && samePrefix(k, end, level) &&
                   !columnRect(vis[end]).IsEmpty() && !columnRect(vis[end - 1]).IsEmpty())
                ++end;
            bool goesOn = false; // a column of the run has levels below this one
            for (std::size_t j = k; j < end; ++j)
                goesOn = goesOn || !ends(j, level);
            // Within a run that continues downwards, columns whose caption ends here are marked to
            // get an empty cell on the next level, which then reaches to the bottom.
            if (goesOn)
                for (std::size_t j = k; j < end; ++j)
                    if (ends(j, level)) emptyFrom[j] = level + 1;
            int first = vis[k], last = vis[end - 1];
            TRect a = columnRect(first), b = columnRect(last);
            if (!a.IsEmpty() && !b.IsEmpty()) {
                TTitleCellEh cell;
                cell.Level = level;
                cell.FirstCol = first;
                cell.LastCol = last;
                cell.Text = parts[k][static_cast<std::size_t>(level)];
                // the last part fills the levels below, unless a merged neighbour goes on under it
                int bottom = level == n - 1 && !goesOn ? levels : level + 1;
                cell.Rect = {a.Left, a.Top + tops[static_cast<std::size_t>(level)], b.Right,
                             a.Top + tops[static_cast<std::size_t>(bottom)]};
                cells.push_back(cell);
            }
            k = end;
        }
    }
    return cells;
}

// Column and row are set to what was hit even when the result is false, and to -1 where nothing
// was. The result is true for a title or an existing record under a shown column. The row counts
// from topRow_.
bool TDBGridEh::MouseToCell(int x, int y, int& column, int& row, bool& title) const {
    column = -1;
    row = -1;
    title = false;
    for (int c : VisibleColumns()) {
        TRect r = ColumnRect(c);
        if (!r.IsEmpty() && x >= r.Left && x < r.Right) column = c;
    }
    if (y < TitleHeight()) {
        title = true;
    } else {
        int n = VisibleRowCount();
        for (int r = 0, top = TitleHeight(); r < n; top += RowHeightAt(r), ++r)
            if (y >= top && y < top + RowHeightAt(r)) {
                row = r;
                break;
            }
    }
    auto* ds = DataSet();
    // The space below the last record still falls into a visible row, so it is ruled out here by
    // the record count.
    if (row >= 0 && (!ds || !ds->Active() || topRow_ + row >= ds->RecordCount())) row = -1;
    return column >= 0 && (title || row >= 0);
}

void TDBGridEh::SetSelectedIndex(int column) {
    if (column < 0 || column >= ColumnCount() || column == selectedIndex_) return;
    // The typed text has to be handed over while selectedIndex_ still names the column it was
    // typed in.
    if (editing_) UpdateData();
    editing_ = false;
    selectedIndex_ = column;
    if (OnColEnter && !IsLoading()) OnColEnter(this);
    Invalidate();
}

// Despite its name this returns the selected grid column, not a dataset field. It is null when the
// index lies beyond the columns, as in a grid without any.
TColumnEh* TDBGridEh::SelectedField() const {
    return selectedIndex_ < ColumnCount() ? columns_[static_cast<std::size_t>(selectedIndex_)].get()
                                          : nullptr;
}

// A record position counted from 0, not a window row: RecNo 5 gives 4. Without records the result
// is -1.
int TDBGridEh::CurrentRow() const {
    auto* ds = DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return -1;
    int r = ds->RecNo();
    if (r == 0) return topRow_; // a record being inserted shows on top
    return r - 1;
}

// Reading several rows means moving the dataset's cursor, and that must not happen to a record
// being edited or inserted. Other states count as not walkable too.
bool TDBGridEh::Walkable() const {
    auto* ds = DataSet();
    return ds && ds->Active() && ds->State() == TDataSetState::dsBrowse;
}

// Calls fn with the dataset standing on each record of the half-open range from..to, numbered from
// 0, then returns to the bookmarked record. The upper end is cut to the record count. If the
// dataset is not walkable it does nothing, so callers that need a result check Walkable first.
void TDBGridEh::Walk(int from, int to, const std::function<void(int)>& fn) {
    auto* ds = DataSet();
    if (!Walkable()) return;
    to = std::min(to, ds->RecordCount());
    if (from >= to) return;
    auto mark = ds->GetBookmark();
    walking_ = true;
    ds->DisableControls();
    try {
        for (int i = from; i < to; ++i) {
            ds->SetRecNo(i + 1);
            fn(i);
        }
        if (mark.Valid()) ds->GotoBookmark(mark);
    } catch (...) {
        // A callback can run user event handlers, which may throw. Without this the controls would
        // stay disabled and the grid would go on ignoring notifications.
        ds->EnableControls();
        walking_ = false;
        throw;
    }
    // Controls are enabled before walking_ is cleared, so a notification held back until now is
    // still recognised as the grid's own.
    ds->EnableControls();
    walking_ = false;
}

// The order matters: the columns come first, then the selected index and selection are checked
// against them and the dataset, then Scrolled places the top row, and the footers are computed
// last for the final set of columns.
void TDBGridEh::DataChanged() {
    fittedHeights_.clear(); // measured again by the next paint
    fittedTop_ = -1;
    BuildAutoColumns();
    if (selectedIndex_ >= ColumnCount()) selectedIndex_ = 0;
    // forget selected records that are gone
    if (auto* ds = DataSet(); ds && ds->Active())
        std::erase_if(selected_, [&](const data::TBookmark& b) { return !ds->BookmarkValid(b); });
    else
        selected_.clear();
    rowCache_.clear();
    Scrolled();
    RecalcFooters();
}

// Brings the current record into view with the least movement: with top 10 and ten visible rows,
// current row 25 moves the top to 16. The clamp afterwards pulls the view back if records have
// gone from the end.
void TDBGridEh::Scrolled() {
    ClosePickList(false); // it belonged to the row left
    // A move made by the incremental search itself, while searching_ is set, keeps the text typed
    // so far; other moves start a new search.
    if (!searching_) incSearch_.clear();
    int cur = CurrentRow();
    int vis = std::max(1, VisibleRowCount());
    if (cur >= 0) {
        if (cur < topRow_) topRow_ = cur;
        if (cur >= topRow_ + vis) topRow_ = cur - vis + 1;
    }
    if (auto* ds = DataSet(); ds && ds->Active())
        topRow_ = std::clamp(topRow_, 0, std::max(0, ds->RecordCount() - vis));
    else
        topRow_ = 0;
    Invalidate();
}

void TDBGridEh::Resize() {
    TCustomControl::Resize();
    Scrolled();
}

// Gathers sums and counts in one pass over the records and then writes the texts that PaintFooters
// draws. During an edit it returns early and the previous texts stay.
void TDBGridEh::RecalcFooters() {
    if (footerRows_ == 0 || !Walkable()) return;
    auto* ds = DataSet();
    struct Acc {
        double sum = 0;
        int count = 0;
        bool any = false;
    };
    // One flat list with three slots per column: footer row 2 of column 4 is at 4 * 3 + 2 = 14.
    std::vector<Acc> acc(columns_.size() * 3);
    bool needsWalk = false;
    // Records are visited just for a sum or an average in a shown footer row, as the other kinds
    // need no pass over the data.
    for (auto& c : columns_)
        for (int r = 0; r < footerRows_; ++r)
            needsWalk |= c->footers_[r].ValueType == fvtSum || c->footers_[r].ValueType == fvtAvg;
    if (needsWalk) {
        Walk(0, ds->RecordCount(), [&](int) {
            for (std::size_t ci = 0; ci < columns_.size(); ++ci)
                for (int r = 0; r < footerRows_; ++r) {
                    auto& ft = columns_[ci]->footers_[r];
                    if (ft.ValueType != fvtSum && ft.ValueType != fvtAvg) continue;
                    auto* f = ds->FindField(ft.FieldName.empty() ? columns_[ci]->fieldName_ : ft.FieldName);
                    // Null values do not count, so the average is taken over the filled ones: 10,
                    // null and 20 give 30 / 2 = 15.
                    if (!f || f->IsNull()) continue;
                    auto& a = acc[ci * 3 + static_cast<std::size_t>(r)];
                    a.sum += f->AsFloat();
                    ++a.count;
                    a.any = true;
                }
        });
    }
    for (std::size_t ci = 0; ci < columns_.size(); ++ci) {
        auto& col = *columns_[ci];
        for (int r = 0; r < 3; ++r) {
            auto& ft = col.footers_[r];
            auto& a = acc[ci * 3 + static_cast<std::size_t>(r)];
            std::string fmt = ft.DisplayFormat.empty() ? col.displayFormat_ : ft.DisplayFormat;
            std::string text;
            // Slots beyond the shown rows are treated as having no value, which clears texts left
            // from a time when more rows were shown.
            switch (r < footerRows_ ? ft.ValueType : fvtNon) {
            case fvtStaticText:
                text = ft.Value;
                break;
            case fvtCount:
                text = std::to_string(ds->RecordCount());
                break;
            case fvtSum:
                text = FormatNumber(fmt, a.sum);
                break;
            case fvtAvg:
                // Without any value the average stays blank, which also avoids dividing by zero; a
                // sum shows 0 in that case.
                text = a.count ? FormatNumber(fmt, a.sum / a.count) : std::string();
                break;
            case fvtFieldValue:
                if (auto* f = ds->FindField(ft.FieldName.empty() ? col.fieldName_ : ft.FieldName))
                    text = f->DisplayText();
                break;
            default:
                break;
            }
            col.footerText_[r] = text;
        }
    }
}

// ---- sorting

std::vector<TColumnEh*> TDBGridEh::SortMarkedColumns() const {
    std::vector<TColumnEh*> out;
    for (auto& c : columns_)
        if (c->title_.SortMarker != smNoneEh) out.push_back(c.get());
    // The sort index gives the rank of the key, so the first column in the result is the primary
    // one, wherever it stands in the grid.
    std::sort(out.begin(), out.end(),
              [](TColumnEh* a, TColumnEh* b) { return a->title_.SortIndex < b->title_.SortIndex; });
    return out;
}

// Replaces the whole sort order. For A ascending and B descending, A gets smDownEh with index 1, B
// gets smUpEh with index 2, fields becomes "A;B" and desc becomes "B". A name without a column
// gets no marker but still takes part in the index.
void TDBGridEh::SortBy(const std::vector<std::pair<std::string, bool>>& fieldsDescending) {
    for (auto& c : columns_) {
        c->title_.SortMarker = smNoneEh;
        c->title_.SortIndex = 0;
    }
    int idx = 0;
    std::string fields, desc;
    for (auto& [name, descending] : fieldsDescending) {
        if (auto* c = FindColumn(name)) {
            // In this grid smDownEh stands for ascending and smUpEh for descending. TitleClick,
            // RestoreColumnsLayout and PaintTitles depend on the same reading.
            c->title_.SortMarker = descending ? smUpEh : smDownEh;
            c->title_.SortIndex = ++idx;
        }
        fields += (fields.empty() ? "" : ";") + name;
        if (descending) desc += (desc.empty() ? "" : ";") + name;
    }
    auto* ds = DataSet();
    // Without local sorting just the markers change, and ordering the data is left to the
    // OnSortMarkingChanged handler.
    if (sortLocal_ && ds && ds->Active()) {
        // A pending edit is finished before the index changes, since that puts the records into a
        // new order.
        if (editing_) UpdateData();
        editing_ = false;
        ds->CheckBrowseMode();
        static const char* kIndex = "GridSortIndex";
        // The index is taken out of use before it is deleted, then built anew under the same name,
        // so sorting again and again does not pile up indexes.
        if (ds->IndexName() == kIndex) ds->SetIndexName("");
        if (ds->IndexDefs().Find(kIndex)) ds->DeleteIndex(kIndex);
        if (!fields.empty()) {
            ds->AddIndex(kIndex, fields, 0, desc);
            ds->SetIndexName(kIndex);
        } else {
            ds->SetIndexFieldNames("");
        }
    }
    if (OnSortMarkingChanged) OnSortMarkingChanged(this);
    Invalidate();
}

// Works out the new order from the present markers and passes it to SortBy. A first click sorts
// ascending, a second on the same title descending, a third ascending again.
void TDBGridEh::TitleClick(int column, TShiftState shift) {
    if (column < 0 || column >= ColumnCount()) return;
    auto& col = Columns(column);
    // Raised for each click on a valid column, before it is known whether the click will sort, so
    // it also serves grids that do not sort by title.
    if (OnTitleBtnClick) OnTitleBtnClick(this, &col);
    if (!sortLocal_ && !(optionsEh_ & dghAutoSortMarking)) return;
    if (sortLocal_ && !col.title_.TitleButton) return;
    if (col.fieldName_.empty()) return;
    std::vector<std::pair<std::string, bool>> order;
    bool multi = (optionsEh_ & dghMultiSortMarking) && (shift & ssCtrl);
    bool found = false;
    // With Ctrl and multi-marking the other keys keep rank and direction: for A ascending and B
    // descending, Ctrl-click on A gives both descending, A still first. Without Ctrl the other
    // keys are dropped.
    for (auto* c : SortMarkedColumns()) {
        if (c == &col) {
            found = true;
            order.push_back({c->fieldName_, c->title_.SortMarker == smDownEh});
        } else if (multi) {
            order.push_back({c->fieldName_, c->title_.SortMarker == smUpEh});
        }
    }
    // A column not yet marked joins as the last key, ascending.
    if (!found) order.push_back({col.fieldName_, false});
    SortBy(order);
}

// ---- layout

std::string TDBGridEh::SaveColumnsLayout() const {
    // Writes one line per column as field;width;visible;marker;sortIndex, for example starting
    // "NAME;120;1;". The order of the lines is the order of the columns, which
    // RestoreColumnsLayout uses to put them back.
    std::string out;
    for (auto& c : columns_)
        out += c->fieldName_ + ";" + std::to_string(c->Width()) + ";" + (c->visible_ ? "1" : "0") + ";" +
               std::to_string(static_cast<int>(c->title_.SortMarker)) + ";" +
               std::to_string(c->title_.SortIndex) + "\n";
    return out;
}

void TDBGridEh::RestoreColumnsLayout(const std::string& layout) {
    struct Entry {
        std::string field;
        int width, visible, marker, sortIndex;
    };
    // The whole text is read and checked before a column is touched, so an invalid line throws and
    // leaves the grid as it was.
    std::vector<Entry> entries;
    std::istringstream in(layout);
    std::string line;
    while (std::getline(in, line)) {
        // getline splits at "\n", so text with Windows line ends leaves a "\r" that would make the
        // last number invalid.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> parts;
        std::size_t start = 0;
        for (std::size_t p; (p = line.find(';', start)) != std::string::npos; start = p + 1)
            parts.push_back(line.substr(start, p - start));
        parts.push_back(line.substr(start));
        // The whole piece must be a number within its range, so "12x", an empty piece or a
        // negative width rejects the layout.
        auto num = [&](const std::string& t, int lo, int hi) {
            int v = 0;
            auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
            if (ec != std::errc() || ptr != t.data() + t.size() || v < lo || v > hi)
                throw rtl::EConvertError("Invalid column layout line: '" + line + "'");
            return v;
        };
        if (parts.size() != 5 || parts[0].empty())
            throw rtl::EConvertError("Invalid column layout line: '" + line + "'");
        entries.push_back({parts[0], num(parts[1], 0, 100000), num(parts[2], 0, 1), num(parts[3], 0, 2),
                           num(parts[4], 0, 1000)});
    }
    std::vector<std::unique_ptr<TColumnEh>> ordered;
    // Columns are moved out of columns_ in the order of the lines, leaving null pointers behind.
    // The search skips those, so a repeated line cannot take the same column twice, and lines for
    // unknown fields are passed over.
    for (auto& e : entries) {
        auto it = std::find_if(columns_.begin(), columns_.end(),
                               [&](auto& c) { return c && rtl::SameText(c->fieldName_, e.field); });
        if (it == columns_.end()) continue;
        auto& c = **it;
        c.width_ = e.width;
        c.widthSet_ = true;
        c.visible_ = e.visible != 0;
        c.title_.SortMarker = static_cast<TSortMarker>(e.marker);
        c.title_.SortIndex = e.marker ? e.sortIndex : 0;
        ordered.push_back(std::move(*it));
    }
    // Columns the layout does not mention, such as ones added since it was saved, follow at the
    // end in their present order.
    for (auto& c : columns_)
        if (c) ordered.push_back(std::move(c));
    columns_ = std::move(ordered);
    if (selectedIndex_ >= ColumnCount()) selectedIndex_ = 0;
    // The order is copied out first because SortBy clears the markers it is derived from. Without
    // local sorting the restored markers stay as they are and the data is not reordered.
    std::vector<std::pair<std::string, bool>> order;
    for (auto* c : SortMarkedColumns())
        order.push_back({c->fieldName_, c->title_.SortMarker == smUpEh});
    if (sortLocal_) SortBy(order);
    Invalidate();
}

void TDBGridEh::SaveColumnsLayoutToFile(const std::string& fileName) const {
    // Binary mode keeps the line ends as SaveColumnsLayout writes them, and an existing file is
    // replaced.
    std::ofstream f(fileName, std::ios::binary | std::ios::trunc);
    if (!f) throw rtl::EFCreateError("Cannot create file \"" + fileName + "\"");
    f << SaveColumnsLayout();
    if (!f) throw rtl::EFCreateError("Cannot create file \"" + fileName + "\"");
}

void TDBGridEh::RestoreColumnsLayoutFromFile(const std::string& fileName) {
    std::ifstream f(fileName, std::ios::binary);
    if (!f) throw rtl::EFOpenError("Cannot open file \"" + fileName + "\"");
    std::ostringstream s;
    s << f.rdbuf();
    RestoreColumnsLayout(s.str());
}

// ---- selection

bool TDBGridEh::CurrentRowSelected() const {
    auto* ds = DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return false;
    // Selection is kept as bookmarks rather than row numbers, so it follows a record when sorting
    // or inserting changes its position.
    auto b = ds->GetBookmark();
    return std::find(selected_.begin(), selected_.end(), b) != selected_.end();
}

void TDBGridEh::SetCurrentRowSelected(bool v) {
    auto* ds = DataSet();
    if (!(options_ & dgMultiSelect) || !ds || !ds->Active() || ds->IsEmpty()) return;
    auto b = ds->GetBookmark();
    if (!b.Valid()) return;
    auto it = std::find(selected_.begin(), selected_.end(), b);
    // Asking for the state the row already has ends here, so OnSelectionChange is raised for real
    // changes only.
    if (v == (it != selected_.end())) return;
    if (v)
        selected_.push_back(b);
    else
        selected_.erase(it);
    SelectionChanged();
}

void TDBGridEh::SelectAllRows() {
    auto* ds = DataSet();
    if (!(options_ & dgMultiSelect) || !Walkable()) return;
    selected_.clear();
    // Each record has to be visited to get its bookmark, which is why this needs a walkable
    // dataset. The change is reported once, after the last record.
    Walk(0, ds->RecordCount(), [&](int) { selected_.push_back(ds->GetBookmark()); });
    SelectionChanged();
}

void TDBGridEh::ClearSelection() {
    if (selected_.empty()) return;
    selected_.clear();
    SelectionChanged();
}

void TDBGridEh::SelectionChanged() {
    Invalidate();
    if (OnSelectionChange && !IsLoading()) OnSelectionChange(this);
}

// Returns the field's value for each selected record, in the order the records were selected. The
// reference f is fetched once and read anew at each record.
std::vector<rtl::Variant> TDBGridEh::SelectedKeys(const std::string& fieldName) {
    std::vector<rtl::Variant> out;
    auto* ds = DataSet();
    if (!ds || !ds->Active()) return out;
    auto& f = ds->FieldByName(fieldName);
    if (selected_.empty()) return out;
    ds->CheckBrowseMode();
    auto mark = ds->GetBookmark();
    // The same bracket as in Walk, needed here because the records are reached by bookmark and not
    // by a range of positions.
    walking_ = true;
    ds->DisableControls();
    try {
        for (auto& b : selected_) {
            ds->GotoBookmark(b);
            out.push_back(f.Value());
        }
        if (mark.Valid()) ds->GotoBookmark(mark);
    } catch (...) {
        ds->EnableControls();
        walking_ = false;
        throw;
    }
    ds->EnableControls();
    walking_ = false;
    return out;
}

// ---- painting

std::string TDBGridEh::CellText(TColumnEh& column, TColCellParamsEh& params, bool current) {
    // The cell being edited shows the editor's text, other cells the field's. A handler may then
    // replace it, so drawing, measuring and the row cache all see the same text.
    params.Text = current && editing_ && &column == SelectedField() ? editText_ : column.DisplayText();
    if (column.OnGetCellParams) column.OnGetCellParams(this, false, params);
    return params.Text;
}

// Relies on the caller for the background brush and the font, as PaintContent sets both, with
// changes from OnGetCellParams, before calling it.
void TDBGridEh::DefaultDrawColumnCell(const TRect& rect, int, TColumnEh* column, TGridDrawState state) {
    auto& c = Canvas();
    c.FillRect(rect);
    if (!column) return;
    if (column->checkboxes_) {
        auto* f = column->Field();
        // A boolean field is checked when true, any other when its integer value is not 0. Null
        // shows as unchecked.
        bool on = f && !f->IsNull() &&
                  (f->DataType() == TFieldType::ftBoolean ? f->AsBoolean() : f->AsInteger() != 0);
        int cx = (rect.Left + rect.Right) / 2, cy = (rect.Top + rect.Bottom) / 2;
        TRect box{cx - 6, cy - 6, cx + 7, cy + 7};
        c.Pen().SetColor(clBlack);
        c.FrameRect(box);
        if (on) {
            c.MoveTo(box.Left + 3, cy);
            c.LineTo(cx - 1, box.Bottom - 4);
            c.LineTo(box.Right - 3, box.Top + 3);
        }
        return;
    }
    TColCellParamsEh params;
    params.State = state;
    params.ImageIndex = column->ImageIndex();
    std::string text = CellText(*column, params, (state & gdCurrent) != 0);
    TRect r = rect;
    if (auto* images = column->ImageList()) {
        // Read after CellText, because the handler called there may choose another image. An index
        // outside the list draws nothing.
        int idx = params.ImageIndex;
        int y = (rect.Top + rect.Bottom - images->Height()) / 2;
        int x = column->imageAndText_ ? rect.Left + 2 : (rect.Left + rect.Right - images->Width()) / 2;
        if (idx >= 0 && idx < images->Count()) images->Draw(c, x, y, idx);
        if (!column->imageAndText_) return;
        r.Left += images->Width() + 2;
    }
    r.Left += 2;
    r.Right -= 2;
    // This must agree with the cells that get a button in PaintContent, or the text would run
    // under it. The max keeps the rectangle from turning inside out in a narrow column.
    if (column->EditButtonKind() != cbsNone &&
        (((state & gdCurrent) && column->Index() == selectedIndex_) || column->alwaysShowButton_))
        r.Right = std::max(r.Left, r.Right - 16); // room for the cell's button
    bool wrap = column->wordWrap_ || rowLines_ > 1 || (optionsEh_ & dghAutoFitRowHeight);
    unsigned flags =
        wrap ? DT_WORDBREAK | DT_NOPREFIX : DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    TAlignment a = column->Alignment();
    flags |= a == taRightJustify ? DT_RIGHT : a == taCenter ? DT_CENTER : DT_LEFT;
    auto brush = c.Brush().Style();
    // Text is drawn without a background so that it does not paint over the cell's fill; the
    // caller's brush style is put back after it.
    c.Brush().SetStyle(bsClear);
    c.DrawText(text, r, flags);
    c.Brush().SetStyle(brush);
}

void TDBGridEh::PaintTitles(TCanvas& c) {
    int th = TitleHeight();
    if (th == 0) return;
    c.Brush().SetColor(fixedColor_);
    c.Brush().SetStyle(bsSolid);
    c.FillRect({0, 0, ClientWidth(), th});
    c.Pen().SetColor(clBtnShadow);
    for (auto& cell : TitleCells()) {
        c.FrameRect(cell.Rect);
        TRect r = cell.Rect;
        r.Left += 2;
        r.Right -= 2;
        auto& col = Columns(cell.FirstCol);
        // True for the cell with a column's own last caption part. Merged headings and the empty
        // cells below short captions are not, so they are centred and carry no sort marker or
        // vertical text.
        bool lastLevel = cell.FirstCol == cell.LastCol &&
                         cell.Level == static_cast<int>(SplitCaption(col.title_.Caption).size()) - 1;
        TFont saved;
        saved.Assign(c.Font());
        bool vertical = lastLevel && col.title_.Orientation == tohVertical;
        if (vertical) c.Font().SetOrientation(900);
        // a vertical caption runs upwards from the bottom of its cell and is not wrapped
        unsigned flags =
            vertical ? DT_SINGLELINE | DT_BOTTOM | DT_NOPREFIX : DT_VCENTER | DT_NOPREFIX | DT_WORDBREAK;
        if (vertical) r.Bottom -= 4;
        flags |= col.title_.Alignment == taCenter || !lastLevel ? DT_CENTER
                 : col.title_.Alignment == taRightJustify       ? DT_RIGHT
                                                                : DT_LEFT;
        auto bs = c.Brush().Style();
        c.Brush().SetStyle(bsClear);
        c.DrawText(cell.Text, r, flags);
        c.Brush().SetStyle(bs);
        c.SetFont(saved);
        if (lastLevel && col.title_.SortMarker != smNoneEh) {
            // the sort marker: a small triangle at the right, pointing up for ascending
            int x = cell.Rect.Right - 10, y = (cell.Rect.Top + cell.Rect.Bottom) / 2;
            c.Brush().SetColor(clBtnShadow);
            // The ascending marker smDownEh has its tip at y - 2 and so points up; the name does
            // not describe the drawing.
            if (col.title_.SortMarker == smDownEh)
                c.Polygon({{x, y + 2}, {x + 6, y + 2}, {x + 3, y - 2}});
            else
                c.Polygon({{x, y - 2}, {x + 6, y - 2}, {x + 3, y + 2}});
            c.Brush().SetColor(fixedColor_);
        }
    }
}

void TDBGridEh::PaintFooters(TCanvas& c) {
    if (footerRows_ == 0) return;
    // The footers follow directly below the last visible row and not at the window's bottom edge,
    // so they move with the row heights.
    int top = RowTop(VisibleRowCount());
    for (int r = 0; r < footerRows_; ++r) {
        int y = top + r * rowHeight_;
        c.Brush().SetColor(footerColor_);
        c.Brush().SetStyle(bsSolid);
        c.FillRect({0, y, ClientWidth(), y + rowHeight_});
        for (int ci : VisibleColumns()) {
            TRect cr = ColumnRect(ci);
            if (cr.IsEmpty()) continue;
            TRect cell{cr.Left, y, cr.Right, y + rowHeight_};
            c.Pen().SetColor(clBtnShadow);
            c.FrameRect(cell);
            auto& col = Columns(ci);
            auto& ft = col.footers_[r];
            cell.Left += 2;
            cell.Right -= 2;
            // Computed numbers line up at the right whatever alignment is set; the setting counts
            // for static text and field values.
            TAlignment a = ft.ValueType == fvtSum || ft.ValueType == fvtAvg || ft.ValueType == fvtCount
                               ? taRightJustify
                               : ft.Alignment;
            unsigned flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX |
                             (a == taRightJustify ? DT_RIGHT
                              : a == taCenter     ? DT_CENTER
                                                  : DT_LEFT);
            auto bs = c.Brush().Style();
            c.Brush().SetStyle(bsClear);
            c.DrawText(col.footerText_[r], cell, flags);
            c.Brush().SetStyle(bs);
        }
    }
}

void TDBGridEh::PaintContent() {
    auto& c = Canvas();
    c.SetFont(font_);
    paintedRows_ = 0;
    // Widths left from before must not be used while measuring; MeasureRows works them out for the
    // present window size.
    paintWidths_.reset();
    MeasureRows();
    // the columns keep their widths for the time of the paint (cells ask for them often)
    paintWidths_ = FittedWidths();
    // Clears the held widths on leaving the paint, also when an event handler throws. Otherwise
    // later geometry calls would go on using widths from this paint.
    struct Reset {
        std::optional<std::vector<int>>& w;
        ~Reset() { w.reset(); }
    } reset{paintWidths_};
    PaintTitles(c);
    auto* ds = DataSet();
    int visRows = VisibleRowCount();
    auto vis = VisibleColumns();
    if (ds && ds->Active()) {
        int cur = CurrentRow();
        // Draws one record and returns its cell texts for the cache. With live set, the dataset
        // stands on that record and its fields can be read; without it the texts come from the
        // last complete paint.
        auto paintRow = [&](int rowPos, bool live) {
            int row = rowPos - topRow_;
            bool isCurrent = rowPos == cur;
            // The test compares the dataset's current bookmark, so it says something about this
            // row just when the row is live.
            bool selected = (options_ & dgMultiSelect) && live && CurrentRowSelected();
            int y = RowTop(row), rh = RowHeightAt(row);
            if (options_ & dgIndicator) {
                c.Brush().SetColor(fixedColor_);
                c.Brush().SetStyle(bsSolid);
                TRect ir{0, y, IndicatorWidth(), y + rh};
                c.FillRect(ir);
                if (isCurrent) {
                    // the current-row arrow in the text colour (never the pen a cell left behind)
                    c.Pen().SetColor(clWindowText);
                    c.Pen().SetStyle(psSolid);
                    c.Pen().SetWidth(1);
                    c.Brush().SetColor(clWindowText);
                    c.Polygon({{3, y + 4}, {3, y + rh - 4}, {8, y + rh / 2}});
                }
            }
            std::vector<std::string> texts;
            for (int ci : vis) {
                TRect r = CellRect(ci, row);
                if (r.IsEmpty()) continue;
                auto& col = Columns(ci);
                TGridDrawState state = 0;
                if (isCurrent) state |= gdCurrent;
                bool focusedCell = isCurrent && (ci == selectedIndex_ || (options_ & dgRowSelect));
                if (selected || focusedCell) state |= gdSelected;
                if (focusedCell && Focused()) state |= gdFocused;
                TColor bg = col.color_;
                // Multi-selected rows and the focused cell use the highlight colour; the current
                // cell of a grid without focus turns grey instead.
                if (state & gdSelected) bg = (state & gdFocused) || selected ? clHighlight : clBtnFace;
                c.Font().Assign(font_);
                if ((state & gdSelected) && bg == clHighlight) c.Font().SetColor(clHighlightText);
                if (live) {
                    // The handler may change font, colour and nothing else of the drawing set-up,
                    // so it runs after the defaults are chosen and before the brush takes the
                    // colour.
                    if (OnGetCellParams) OnGetCellParams(this, &col, c.Font(), bg, state);
                    c.Brush().SetColor(bg);
                    c.Brush().SetStyle(bsSolid);
                    if (OnDrawColumnCell)
                        OnDrawColumnCell(this, r, ci, &col, state);
                    else
                        DefaultDrawColumnCell(r, ci, &col, state);
                    TColCellParamsEh p;
                    texts.push_back(CellText(col, p, isCurrent));
                } else {
                    // a row read by an earlier paint (the dataset is being edited)
                    c.Brush().SetColor(bg);
                    c.Brush().SetStyle(bsSolid);
                    c.FillRect(r);
                    std::size_t k = texts.size();
                    // For a row above the cached ones the difference is negative and becomes a
                    // huge unsigned number, so the size test below also covers that case and gives
                    // an empty text.
                    std::size_t cacheRow = static_cast<std::size_t>(rowPos - rowCacheTop_);
                    std::string t = cacheRow < rowCache_.size() && k < rowCache_[cacheRow].size()
                                        ? rowCache_[cacheRow][k]
                                        : std::string();
                    texts.push_back(t);
                    TRect tr = r;
                    tr.Left += 2;
                    tr.Right -= 2;
                    auto bs = c.Brush().Style();
                    c.Brush().SetStyle(bsClear);
                    c.DrawText(t, tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
                    c.Brush().SetStyle(bs);
                }
                if (live && !EditButtonRect(ci, row).IsEmpty()) {
                    TRect b = EditButtonRect(ci, row);
                    c.Brush().SetColor(clBtnFace);
                    c.Brush().SetStyle(bsSolid);
                    c.FillRect(b);
                    c.Pen().SetColor(clBtnShadow);
                    c.FrameRect(b);
                    c.Font().Assign(font_);
                    if (col.EditButtonKind() == cbsEllipsis) {
                        c.Brush().SetStyle(bsClear);
                        c.DrawText("...", b, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
                    } else {
                        int mx = (b.Left + b.Right) / 2, my = (b.Top + b.Bottom) / 2;
                        c.Brush().SetColor(clBtnText);
                        c.Polygon({{mx - 3, my - 1}, {mx + 4, my - 1}, {mx, my + 3}});
                    }
                }
                if (options_ & dgColLines) {
                    c.Pen().SetColor(clBtnFace);
                    c.MoveTo(r.Right - 1, r.Top);
                    c.LineTo(r.Right - 1, r.Bottom);
                }
                if (options_ & dgRowLines) {
                    c.Pen().SetColor(clBtnFace);
                    c.MoveTo(r.Left, r.Bottom - 1);
                    c.LineTo(r.Right, r.Bottom - 1);
                }
            }
            ++paintedRows_;
            return texts;
        };
        int count = ds->RecordCount();
        int last = std::min(topRow_ + visRows, count);
        if (Walkable()) {
            // Collected apart and stored after the walk, so a paint broken off by an exception
            // leaves the earlier cache whole. Entry 0 belongs to the record at rowCacheTop_.
            std::vector<std::vector<std::string>> cache;
            Walk(topRow_, last, [&](int pos) { cache.push_back(paintRow(pos, true)); });
            rowCache_ = std::move(cache);
            rowCacheTop_ = topRow_;
        } else {
            // During an edit the cursor stays put, so just the current row is read from the
            // dataset. The second condition lets the current row be drawn even when it lies just
            // past the counted records.
            for (int pos = topRow_; pos < last || (pos == cur && pos < topRow_ + visRows); ++pos)
                paintRow(pos, pos == cur);
        }
    }
    PaintFooters(c);
    if (int frozen = std::min(frozenCols_, static_cast<int>(vis.size()));
        frozen > 0 && frozen < static_cast<int>(vis.size())) {
        // the frozen columns end at a dark line
        TRect fr = ColumnRect(vis[static_cast<std::size_t>(frozen - 1)]);
        c.Pen().SetColor(clBtnShadow);
        c.MoveTo(fr.Right - 1, 0);
        c.LineTo(fr.Right - 1, RowTop(VisibleRowCount()) + footerRows_ * rowHeight_);
    }
    // The bars are painted last, over whatever the cells, titles and footers drew into their area.
    if (auto g = VertScrollBarGeometry(); !g.Bar.IsEmpty()) g.Paint(c);
    if (auto g = HorzScrollBarGeometry(); !g.Bar.IsEmpty()) g.Paint(c);
}

} // namespace vcl
