#pragma once
// TDrawGrid and TStringGrid: a grid of cells with fixed rows and columns at the top and left,
// per-column widths and per-row heights, scrolling by TopRow/LeftCol, a current cell and a range
// selection, owner drawing through OnDrawCell and cell texts (TStringGrid).
//
// Geometry: each cell is followed by a grid line of GridLineWidth pixels; fixed cells never scroll;
// the scrolled cells start at LeftCol/TopRow right after the fixed ones. CellRect of a cell scrolled
// out of view is empty.

#include <functional>
#include <string>
#include <vector>

#include "vcl/Controls.h"

namespace vcl {

enum TGridOption : unsigned {
    goFixedVertLine = 1,
    goFixedHorzLine = 2,
    goVertLine = 4,
    goHorzLine = 8,
    goRangeSelect = 16,
    goDrawFocusSelected = 32,
    goRowSizing = 64,
    goColSizing = 128,
    goEditing = 512,
    goTabs = 1024,
    goRowSelect = 2048,
    goAlwaysShowEditor = 4096,
    goThumbTracking = 8192,
};
using TGridOptions = unsigned;

// gdSelected, gdFocused, gdFixed are shared with the data grid (DBGridEh.h defines the same values).
enum TGridCellState : unsigned { gcsSelected = 1, gcsFocused = 2, gcsFixed = 4 };

struct TGridRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Contains(int col, int row) const {
        return col >= Left && col <= Right && row >= Top && row <= Bottom;
    }
    bool operator==(const TGridRect&) const = default;
};

class TCustomGrid : public TCustomControl {
public:
    using TDrawCellEvent =
        std::function<void(TObject* Sender, int ACol, int ARow, TRect Rect, unsigned State)>;
    using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;

    explicit TCustomGrid(TComponent* AOwner);

    int ColCount() const { return static_cast<int>(colWidths_.size()); }
    virtual void SetColCount(int n);
    int RowCount() const { return static_cast<int>(rowHeights_.size()); }
    virtual void SetRowCount(int n);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int n);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int n);
    int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int w); // resets every column
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int h); // resets every row
    int ColWidths(int col) const;
    void SetColWidths(int col, int w);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int h);
    int GridLineWidth() const { return lineWidth_; }
    void SetGridLineWidth(int w);
    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions o) {
        options_ = o;
        Invalidate();
    }
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool v) { defaultDrawing_ = v; }
    TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor c) { fixedColor_ = c; }

    int TopRow() const { return topRow_; }
    void SetTopRow(int row);
    int LeftCol() const { return leftCol_; }
    void SetLeftCol(int col);
    // Scrolled rows/columns that fit wholly.
    int VisibleRowCount() const;
    int VisibleColCount() const;

    TRect CellRect(int col, int row) const;
    // The cell under a client point; false (and -1, -1) when none.
    bool MouseToCell(int x, int y, int& col, int& row) const;

    int Col() const { return col_; }
    void SetCol(int c) { FocusCell(c, row_, true); }
    int Row() const { return row_; }
    void SetRow(int r) { FocusCell(col_, r, true); }
    TGridRect Selection() const { return selection_; }
    void SetSelection(const TGridRect& r);
    // Moves the current cell (OnSelectCell may refuse); extend keeps the range anchor (goRangeSelect).
    bool FocusCell(int col, int row, bool moveAnchor);

    void KeyDown(int& key, TShiftState shift) override;
    bool WantsKey(int key, TShiftState shift) const override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TNotifyEvent OnTopLeftChanged;

protected:
    void PaintContent() override;
    virtual void DrawCell(int col, int row, const TRect& rect, unsigned state);
    void MakeVisible(int col, int row);

    std::vector<int> colWidths_, rowHeights_;

private:
    int Pos(const std::vector<int>& sizes, int fixed, int first, int index) const;
    int Hit(const std::vector<int>& sizes, int fixed, int first, int p) const;
    int fixedCols_ = 1, fixedRows_ = 1;
    int defaultColWidth_ = 64, defaultRowHeight_ = 24;
    int lineWidth_ = 1;
    TGridOptions options_ = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    bool defaultDrawing_ = true;
    TColor fixedColor_ = clBtnFace;
    int topRow_ = 1, leftCol_ = 1;
    int col_ = 1, row_ = 1;
    int anchorCol_ = 1, anchorRow_ = 1;
    TGridRect selection_{1, 1, 1, 1};
    bool dragging_ = false;
};

class TDrawGrid : public TCustomGrid {
public:
    explicit TDrawGrid(TComponent* AOwner);
};

class TStringGrid : public TDrawGrid {
public:
    explicit TStringGrid(TComponent* AOwner);
    const std::string& Cells(int col, int row) const;
    void SetCells(int col, int row, const std::string& text);
    void SetColCount(int n) override;
    void SetRowCount(int n) override;

protected:
    void DrawCell(int col, int row, const TRect& rect, unsigned state) override;

private:
    void CheckCell(int col, int row) const;
    std::vector<std::vector<std::string>> cells_; // [row][col]
};

} // namespace vcl
