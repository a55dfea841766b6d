/*
 * Implements a scrolling cell grid with fixed leading rows and columns, plus a variant that stores
 * a string for each cell. Positions are derived from the per-column and per-row size vectors, the
 * line width and the first scrolled column and row; painting, hit testing and scrolling share that
 * arithmetic. Keyboard and mouse input ends in FocusCell, which asks OnSelectCell, then updates
 * the current cell, anchor and selection and scrolls the cell into view. Painting fills the
 * background, calls the virtual DrawCell, then draws the grid lines. The setters keep the fixed
 * counts below the totals and the scroll position and current cell outside the fixed area.
 */
#include "vcl/Grids.h"

#include "rtl/Exception.h"

#include <algorithm>

namespace vcl {

namespace {
// Valid indexes run from 0 to n - 1, so with n = 5 both -1 and 5 throw.
void CheckIndex(int i, int n) {
    if (i < 0 || i >= n) throw rtl::EListError("Grid index out of range");
}
} // namespace

TCustomGrid::TCustomGrid(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(0, 0, 320, 120);
    SetTabStop(true);
    color_ = clWindow;
    colWidths_.assign(5, defaultColWidth_);
    rowHeights_.assign(5, defaultRowHeight_);
}

// At least one column always remains. The fixed count is lowered first because both clamps use it
// as their lower bound, which must not exceed n - 1. Going from 5 columns to 1 therefore gives no
// fixed columns, with current and left column 0. Surviving columns keep their widths, and the
// selection shrinks to the current cell.
void TCustomGrid::SetColCount(int n) {
    n = std::max(n, 1);
    colWidths_.resize(static_cast<std::size_t>(n), defaultColWidth_);
    fixedCols_ = std::min(fixedCols_, n - 1);
    col_ = std::clamp(col_, fixedCols_, n - 1);
    leftCol_ = std::clamp(leftCol_, fixedCols_, n - 1);
    selection_ = {col_, row_, col_, row_};
    Invalidate();
}

void TCustomGrid::SetRowCount(int n) {
    n = std::max(n, 1);
    rowHeights_.resize(static_cast<std::size_t>(n), defaultRowHeight_);
    fixedRows_ = std::min(fixedRows_, n - 1);
    row_ = std::clamp(row_, fixedRows_, n - 1);
    topRow_ = std::clamp(topRow_, fixedRows_, n - 1);
    selection_ = {col_, row_, col_, row_};
    Invalidate();
}

// At least one column must stay scrollable, so n equal to the column count throws before anything
// changes. The left and current columns are pushed right if the fixed area would now cover them.
void TCustomGrid::SetFixedCols(int n) {
    if (n < 0 || n >= ColCount())
        throw EInvalidOperation("Fixed column count must be less than column count");
    fixedCols_ = n;
    leftCol_ = std::max(leftCol_, n);
    col_ = std::max(col_, n);
    selection_ = {col_, row_, col_, row_};
    Invalidate();
}

void TCustomGrid::SetFixedRows(int n) {
    if (n < 0 || n >= RowCount()) throw EInvalidOperation("Fixed row count must be less than row count");
    fixedRows_ = n;
    topRow_ = std::max(topRow_, n);
    row_ = std::max(row_, n);
    selection_ = {col_, row_, col_, row_};
    Invalidate();
}

// Overwrites the width of every existing column, including those set one by one through
// SetColWidths. Negative widths become 0.
void TCustomGrid::SetDefaultColWidth(int w) {
    defaultColWidth_ = std::max(0, w);
    std::fill(colWidths_.begin(), colWidths_.end(), defaultColWidth_);
    Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(int h) {
    defaultRowHeight_ = std::max(0, h);
    std::fill(rowHeights_.begin(), rowHeights_.end(), defaultRowHeight_);
    Invalidate();
}

int TCustomGrid::ColWidths(int col) const {
    CheckIndex(col, ColCount());
    return colWidths_[static_cast<std::size_t>(col)];
}

void TCustomGrid::SetColWidths(int col, int w) {
    CheckIndex(col, ColCount());
    colWidths_[static_cast<std::size_t>(col)] = std::max(0, w);
    Invalidate();
}

int TCustomGrid::RowHeights(int row) const {
    CheckIndex(row, RowCount());
    return rowHeights_[static_cast<std::size_t>(row)];
}

void TCustomGrid::SetRowHeights(int row, int h) {
    CheckIndex(row, RowCount());
    rowHeights_[static_cast<std::size_t>(row)] = std::max(0, h);
    Invalidate();
}

// The line width is added to each cell's step in Pos and Hit, so changing it moves every cell
// after the first.
void TCustomGrid::SetGridLineWidth(int w) {
    lineWidth_ = std::max(0, w);
    Invalidate();
}

void TCustomGrid::SetTopRow(int row) {
    row = std::clamp(row, fixedRows_, std::max(fixedRows_, RowCount() - 1));
    // An unchanged row returns here, so OnTopLeftChanged fires only when the clamped position
    // really moves.
    if (row == topRow_) return;
    topRow_ = row;
    Invalidate();
    if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TCustomGrid::SetLeftCol(int col) {
    col = std::clamp(col, fixedCols_, std::max(fixedCols_, ColCount() - 1));
    if (col == leftCol_) return;
    leftCol_ = col;
    Invalidate();
    if (OnTopLeftChanged) OnTopLeftChanged(this);
}

// The start of cell `index` along one axis, -1 when it is scrolled out of view.
int TCustomGrid::Pos(const std::vector<int>& sizes, int fixed, int first, int index) const {
    // Sums the fixed cells first, then the cells from `first` up to `index`; the scrolled-out ones
    // between take no space. With sizes of 20, a line of 1, fixed = 1 and first = 3, index 0 is at
    // 0, index 2 gives -1, index 3 is at 21 and index 4 at 42.
    int p = 0;
    for (int i = 0; i < fixed && i < index; ++i)
        p += sizes[static_cast<std::size_t>(i)] + lineWidth_;
    if (index < fixed) return p;
    if (index < first) return -1;
    for (int i = first; i < index; ++i)
        p += sizes[static_cast<std::size_t>(i)] + lineWidth_;
    return p;
}

// The inverse of Pos: walks the cells in screen order, skipping the scrolled-out ones, and returns
// the first whose end lies beyond p. The grid line counts as part of the cell before it: with
// sizes of 20 and a line of 1, p = 20 is still cell 0 and p = 21 is the next one shown. Returns -1
// for a negative p or one past the last cell.
int TCustomGrid::Hit(const std::vector<int>& sizes, int fixed, int first, int p) const {
    if (p < 0) return -1;
    int pos = 0;
    int n = static_cast<int>(sizes.size());
    for (int i = 0; i < n; ++i) {
        if (i >= fixed && i < first) continue;
        int end = pos + sizes[static_cast<std::size_t>(i)] + lineWidth_;
        if (p < end) return i;
        pos = end;
    }
    return -1;
}

// Counts only scrollable rows that fit completely, line included. With a client height of 120, one
// fixed row and all rows 24 high plus a line of 1, 95 pixels remain and the result is 3. It can be
// 0 when the top row alone is too tall, so callers raise it to at least 1.
int TCustomGrid::VisibleRowCount() const {
    int h = ClientHeight() - Pos(rowHeights_, fixedRows_, topRow_, topRow_);
    int n = 0;
    for (int r = topRow_; r < RowCount(); ++r) {
        h -= rowHeights_[static_cast<std::size_t>(r)] + lineWidth_;
        if (h < 0) break;
        ++n;
    }
    return n;
}

int TCustomGrid::VisibleColCount() const {
    int w = ClientWidth() - Pos(colWidths_, fixedCols_, leftCol_, leftCol_);
    int n = 0;
    for (int c = leftCol_; c < ColCount(); ++c) {
        w -= colWidths_[static_cast<std::size_t>(c)] + lineWidth_;
        if (w < 0) break;
        ++n;
    }
    return n;
}

// The rectangle leaves out the grid line to the right and below. Cells outside the grid or
// scrolled out of view give an empty rectangle.
TRect TCustomGrid::CellRect(int col, int row) const {
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return {};
    int x = Pos(colWidths_, fixedCols_, leftCol_, col), y = Pos(rowHeights_, fixedRows_, topRow_, row);
    if (x < 0 || y < 0) return {};
    return {x, y, x + colWidths_[static_cast<std::size_t>(col)],
            y + rowHeights_[static_cast<std::size_t>(row)]};
}

bool TCustomGrid::MouseToCell(int x, int y, int& col, int& row) const {
    col = Hit(colWidths_, fixedCols_, leftCol_, x);
    row = Hit(rowHeights_, fixedRows_, topRow_, y);
    // Both outputs become -1 on failure, even if one axis did hit a cell.
    if (col < 0 || row < 0 || x >= ClientWidth() || y >= ClientHeight()) {
        col = row = -1;
        return false;
    }
    return true;
}

// Accepts corners in any order and stores them sorted, which lets FocusCell pass an anchor to the
// right of or below the current cell.
void TCustomGrid::SetSelection(const TGridRect& r) {
    selection_ = {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
                  std::max(r.Top, r.Bottom)};
    Invalidate();
}

// Scrolling back jumps straight to the cell, while scrolling forward goes one step at a time
// because sizes vary and the number of visible cells must be measured again after each step. The
// `topRow_ < row` test ends the loop when the row itself is taller than the view. Fixed cells need
// no scrolling, so their axis is skipped.
void TCustomGrid::MakeVisible(int col, int row) {
    if (row >= fixedRows_) {
        if (row < topRow_) SetTopRow(row);
        while (row >= topRow_ + std::max(1, VisibleRowCount()) && topRow_ < row)
            SetTopRow(topRow_ + 1);
    }
    if (col >= fixedCols_) {
        if (col < leftCol_) SetLeftCol(col);
        while (col >= leftCol_ + std::max(1, VisibleColCount()) && leftCol_ < col)
            SetLeftCol(leftCol_ + 1);
    }
}

// Moves the current cell, with out-of-range targets clamped to the scrollable area, so callers may
// pass col_ - 1 or row_ + page unchecked. If OnSelectCell refuses, the cell, anchor and selection
// stay as they were. With moveAnchor false and goRangeSelect set, the anchor stays put: anchor (1,
// 1) and a move to (1, 3) select rows 1 to 3 of column 1.
bool TCustomGrid::FocusCell(int col, int row, bool moveAnchor) {
    col = std::clamp(col, fixedCols_, ColCount() - 1);
    row = std::clamp(row, fixedRows_, RowCount() - 1);
    bool can = true;
    if (OnSelectCell && !IsLoading()) OnSelectCell(this, col, row, can);
    if (!can) return false;
    col_ = col;
    row_ = row;
    if (moveAnchor || !(options_ & goRangeSelect)) {
        anchorCol_ = col;
        anchorRow_ = row;
    }
    SetSelection({anchorCol_, anchorRow_, col_, row_});
    MakeVisible(col, row);
    return true;
}

bool TCustomGrid::WantsKey(int key, TShiftState shift) const {
    if (key == VK_TAB) return (options_ & goTabs) != 0;
    return key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT ||
           TCustomControl::WantsKey(key, shift);
}

void TCustomGrid::KeyDown(int& key, TShiftState shift) {
    // The inherited handler runs first and takes key by reference, so the switch acts on whatever
    // value it leaves.
    TCustomControl::KeyDown(key, shift);
    bool extend = (shift & ssShift) && (options_ & goRangeSelect);
    int page = std::max(1, VisibleRowCount());
    switch (key) {
    case VK_UP:
        FocusCell(col_, row_ - 1, !extend);
        break;
    case VK_DOWN:
        FocusCell(col_, row_ + 1, !extend);
        break;
    case VK_LEFT:
        FocusCell(col_ - 1, row_, !extend);
        break;
    case VK_RIGHT:
        FocusCell(col_ + 1, row_, !extend);
        break;
    case VK_PRIOR:
        FocusCell(col_, row_ - page, !extend);
        break;
    case VK_NEXT:
        FocusCell(col_, row_ + page, !extend);
        break;
    case VK_HOME:
        // Ctrl turns Home and End from moves along the row into moves along the column.
        FocusCell((shift & ssCtrl) ? col_ : fixedCols_, (shift & ssCtrl) ? fixedRows_ : row_, !extend);
        break;
    case VK_END:
        FocusCell((shift & ssCtrl) ? col_ : ColCount() - 1, (shift & ssCtrl) ? RowCount() - 1 : row_,
                  !extend);
        break;
    case VK_TAB:
        // Shift means backwards here rather than extend, so the anchor always moves along.
        // Clamping in FocusCell stops Tab at the row's ends instead of wrapping.
        if (options_ & goTabs) FocusCell(col_ + ((shift & ssShift) ? -1 : 1), row_, true);
        break;
    default:
        break;
    }
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (CanFocus() && !Focused()) SetFocus();
    int c, r;
    // MouseToCell must come before the comparisons, since it is what fills c and r. Clicks on
    // fixed cells take the focus but select nothing.
    if (button != mbLeft || !MouseToCell(x, y, c, r) || c < fixedCols_ || r < fixedRows_) return;
    bool extend = (shift & ssShift) && (options_ & goRangeSelect);
    // Dragging starts only if the cell was accepted and ranges are allowed.
    if (FocusCell(c, r, !extend)) dragging_ = (options_ & goRangeSelect) != 0;
}

void TCustomGrid::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    int c, r;
    // Passing false keeps the anchor where the button went down, so the selection stretches from
    // there to the cell under the mouse.
    if (dragging_ && MouseToCell(x, y, c, r) && c >= fixedCols_ && r >= fixedRows_) FocusCell(c, r, false);
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseUp(button, shift, x, y);
    dragging_ = false;
}

void TCustomGrid::DrawCell(int col, int row, const TRect& rect, unsigned state) {
    if (OnDrawCell) OnDrawCell(this, col, row, rect, state);
}

void TCustomGrid::PaintContent() {
    auto& c = Canvas();
    int w = ClientWidth(), h = ClientHeight();
    auto paintCell = [&](int col, int row) {
        TRect r = CellRect(col, row);
        // Skips cells scrolled out of view, of zero size or starting beyond the client area; their
        // grid lines are left out too.
        if (r.IsEmpty() || r.Left >= w || r.Top >= h) return;
        bool fixed = col < fixedCols_ || row < fixedRows_;
        unsigned state = fixed ? unsigned(gcsFixed) : 0u;
        if (!fixed) {
            bool inSel = (options_ & goRowSelect) ? (row >= selection_.Top && row <= selection_.Bottom)
                                                  : selection_.Contains(col, row);
            if (inSel) state |= gcsSelected;
            if (col == col_ && row == row_ && Focused()) state |= gcsFocused;
        }
        if (defaultDrawing_) {
            c.Brush().SetStyle(bsSolid);
            // A selected cell is highlighted, except that the focused one keeps the normal colour
            // unless goDrawFocusSelected or goRowSelect is set.
            bool highlight =
                (state & gcsSelected) &&
                !((state & gcsFocused) && !(options_ & goDrawFocusSelected) && !(options_ & goRowSelect));
            c.Brush().SetColor(fixed ? fixedColor_ : highlight ? clHighlight : color_);
            // Reset for each cell, because a highlighted cell before it or an OnDrawCell handler
            // may have changed the canvas font.
            c.Font().Assign(font_);
            if (highlight) c.Font().SetColor(clHighlightText);
            c.FillRect(r);
        }
        DrawCell(col, row, r, state);
        if (lineWidth_ > 0) {
            bool vert = fixed ? (options_ & goFixedVertLine) : (options_ & goVertLine);
            bool horz = fixed ? (options_ & goFixedHorzLine) : (options_ & goHorzLine);
            c.Pen().SetColor(fixed ? clBlack : clSilver);
            if (vert) {
                // The lines run just outside the cell rectangle and are lengthened by the line
                // width to cover the corner where they meet.
                c.MoveTo(r.Right, r.Top);
                c.LineTo(r.Right, r.Bottom + lineWidth_);
            }
            if (horz) {
                c.MoveTo(r.Left, r.Bottom);
                c.LineTo(r.Right + lineWidth_, r.Bottom);
            }
        }
    };
    // only the rows and columns that are on screen
    std::vector<int> rows, cols;
    for (int r = 0; r < fixedRows_; ++r)
        rows.push_back(r);
    // Starts below the fixed rows and stops at the first row beginning at or past the bottom edge,
    // so a partly visible last row is painted although VisibleRowCount leaves it out.
    for (int r = topRow_, y = Pos(rowHeights_, fixedRows_, topRow_, topRow_); r < RowCount() && y < h; ++r) {
        rows.push_back(r);
        y += rowHeights_[static_cast<std::size_t>(r)] + lineWidth_;
    }
    for (int k = 0; k < fixedCols_; ++k)
        cols.push_back(k);
    for (int k = leftCol_, x = Pos(colWidths_, fixedCols_, leftCol_, leftCol_); k < ColCount() && x < w;
         ++k) {
        cols.push_back(k);
        x += colWidths_[static_cast<std::size_t>(k)] + lineWidth_;
    }
    for (int r : rows)
        for (int k : cols)
            paintCell(k, r);
}

TDrawGrid::TDrawGrid(TComponent* AOwner) : TCustomGrid(AOwner) {}

TStringGrid::TStringGrid(TComponent* AOwner) : TDrawGrid(AOwner) {
    // The base constructor has already set the counts, so the table starts as 5 by 5 empty
    // strings.
    cells_.assign(static_cast<std::size_t>(RowCount()),
                  std::vector<std::string>(static_cast<std::size_t>(ColCount())));
}

void TStringGrid::CheckCell(int col, int row) const {
    CheckIndex(col, ColCount());
    CheckIndex(row, RowCount());
}

// Text is stored row by row, so the indexes are swapped against the (col, row) arguments.
const std::string& TStringGrid::Cells(int col, int row) const {
    CheckCell(col, row);
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void TStringGrid::SetCells(int col, int row, const std::string& text) {
    CheckCell(col, row);
    cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = text;
    Invalidate();
}

void TStringGrid::SetColCount(int n) {
    // The base call comes first because it raises n to at least 1; the table then follows
    // ColCount() rather than n. Text in removed columns is lost, and added columns start empty.
    TCustomGrid::SetColCount(n);
    for (auto& r : cells_)
        r.resize(static_cast<std::size_t>(ColCount()));
}

void TStringGrid::SetRowCount(int n) {
    TCustomGrid::SetRowCount(n);
    // Only added rows get the new empty vector; existing rows keep their text.
    cells_.resize(static_cast<std::size_t>(RowCount()),
                  std::vector<std::string>(static_cast<std::size_t>(ColCount())));
}

// Draws the text over the background PaintContent has filled, inset by 2 pixels and clipped to the
// cell. The inherited call comes last, so an OnDrawCell handler paints on top of the text and
// finds the brush style restored. The table is indexed without a check, which relies on it
// matching the grid's counts.
void TStringGrid::DrawCell(int col, int row, const TRect& rect, unsigned state) {
    if (DefaultDrawing()) {
        const auto& t = cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
        if (!t.empty()) {
            auto& c = Canvas();
            auto bs = c.Brush().Style();
            c.Brush().SetStyle(bsClear);
            c.TextRect(rect, rect.Left + 2, rect.Top + 2, t);
            c.Brush().SetStyle(bs);
        }
    }
    TDrawGrid::DrawCell(col, row, rect, state);
}

} // namespace vcl
