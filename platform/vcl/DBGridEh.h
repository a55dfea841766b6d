#pragma once
// TDBGridEh: a grid over a data source. One column per field (or the columns set up), titles with
// levels split at "|" (neighbouring columns with the same upper parts share one merged title cell),
// footer rows (static text, sum, count, field value), local sorting by title clicks on several
// columns, multi-row selection, in-place editing that posts on leaving the row or on Enter, and
// painting of the visible rows only.
//
// Painting and footers read other records by moving the dataset under DisableControls and coming
// back; this is not done while the dataset is in edit or insert state (moving would post), so
// during an edit the other rows show what the last paint read.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Controls.h"

#include "data/TDataSource.h"
#include "rtl/Variant.h"

namespace vcl {

enum TGridDrawStateFlag : unsigned { gdSelected = 1, gdFocused = 2, gdFixed = 4, gdCurrent = 8 };
using TGridDrawState = unsigned;

enum TFooterValueType { fvtNon, fvtSum, fvtAvg, fvtCount, fvtFieldValue, fvtStaticText };
enum TSortMarker { smNoneEh, smDownEh, smUpEh }; // smDownEh: ascending, as the vendor grid marks it
enum TTextOrientation { tohHorizontal, tohVertical };
enum TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone, cbsUpDown, cbsDropDown };

// Grid options (Options) and the vendor's extra options (OptionsEh).
enum TDBGridOption : unsigned {
    dgEditing = 1,
    dgTitles = 2,
    dgIndicator = 4,
    dgColumnResize = 8,
    dgColLines = 16,
    dgRowLines = 32,
    dgTabs = 64,
    dgRowSelect = 128,
    dgAlwaysShowSelection = 256,
    dgConfirmDelete = 512,
    dgCancelOnExit = 1024,
    dgMultiSelect = 2048,
};
using TDBGridOptions = unsigned;
enum TDBGridEhOption : unsigned {
    dghFixed3D = 1,
    dghFooter3D = 2,
    dghHighlightFocus = 4,
    dghClearSelection = 8,
    dghMultiSortMarking = 16,
    dghAutoSortMarking = 32,
    dghIncSearch = 64,
    dghRowHighlight = 128,
};
using TDBGridEhOptions = unsigned;

class TColumnEh;
class TDBGridEh;

struct TColumnFooterEh {
    TFooterValueType ValueType = fvtNon;
    std::string Value;         // the text of a static footer
    std::string FieldName;     // the field summed or shown (empty: the column's field)
    std::string DisplayFormat; // numbers of sums and averages
    TAlignment Alignment = taLeftJustify;
};

struct TColumnTitleEh {
    std::string Caption; // "Level 1|Level 2"
    TTextOrientation Orientation = tohHorizontal;
    TAlignment Alignment = taCenter;
    TSortMarker SortMarker = smNoneEh;
    int SortIndex = 0; // 1.. among the sorted columns; 0: not sorted
    std::string Hint;
};

// What a column's OnGetCellParams may change for one cell.
struct TColCellParamsEh {
    std::string Text;
    int ImageIndex = -1;
    TColor Background = clWindow;
    TFont Font;
    TGridDrawState State = 0;
    bool ReadOnly = false;
};

class TColumnEh {
public:
    explicit TColumnEh(TDBGridEh* grid) : grid_(grid) {}
    TDBGridEh* Grid() const { return grid_; }
    int Index() const;
    const std::string& FieldName() const { return fieldName_; }
    void SetFieldName(const std::string& v);
    data::TField* Field() const;
    TColumnTitleEh& Title() { return title_; }
    const TColumnTitleEh& Title() const { return title_; }
    int Width() const { return width_; }
    void SetWidth(int v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    TAlignment Alignment() const;
    void SetAlignment(TAlignment a) {
        alignment_ = a;
        alignmentSet_ = true;
    }
    const std::string& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const std::string& v) { displayFormat_ = v; }
    TColor Color() const { return color_; }
    void SetColor(TColor c) { color_ = c; }
    bool Checkboxes() const { return checkboxes_; }
    void SetCheckboxes(bool v) { checkboxes_ = v; }
    TColumnButtonStyle ButtonStyle() const { return buttonStyle_; }
    void SetButtonStyle(TColumnButtonStyle s) { buttonStyle_ = s; }
    std::vector<std::string>& PickList() { return pickList_; }
    // Footer(0) is the first footer row (Footers up to 3).
    TColumnFooterEh& Footer(int row = 0);
    const std::string& FooterText(int row = 0) const;
    // The text shown for the dataset's current record (DisplayFormat, check boxes show nothing).
    std::string DisplayText() const;

    std::function<void(TObject* Sender, bool EditMode, TColCellParamsEh& Params)> OnGetCellParams;
    std::function<void(TObject* Sender, bool& Handled)> OnEditButtonClick;

private:
    friend class TDBGridEh;
    TDBGridEh* grid_;
    std::string fieldName_;
    TColumnTitleEh title_;
    int width_ = 64;
    bool widthSet_ = false;
    bool visible_ = true;
    bool readOnly_ = false;
    TAlignment alignment_ = taLeftJustify;
    bool alignmentSet_ = false;
    std::string displayFormat_;
    TColor color_ = clWindow;
    bool checkboxes_ = false;
    TColumnButtonStyle buttonStyle_ = cbsAuto;
    std::vector<std::string> pickList_;
    TColumnFooterEh footers_[3];
    std::string footerText_[3];
};

// One title cell as laid out (merged cells span several columns or levels).
struct TTitleCellEh {
    TRect Rect;
    std::string Text;
    int Level = 0;
    int FirstCol = 0, LastCol = 0; // column indices
};

class TDBGridEh : public TCustomControl {
public:
    using TGetCellEhParamsEvent = std::function<void(TObject* Sender, TColumnEh* Column, TFont& AFont,
                                                     TColor& Background, TGridDrawState State)>;
    using TDrawColumnEhCellEvent = std::function<void(TObject* Sender, const TRect& Rect, int DataCol,
                                                      TColumnEh* Column, TGridDrawState State)>;
    using TColumnEvent = std::function<void(TObject* Sender, TColumnEh* Column)>;

    explicit TDBGridEh(TComponent* AOwner);
    ~TDBGridEh() override;

    data::TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(data::TDataSource* source);
    data::TDataSet* DataSet() const { return link_.DataSet(); }

    // Columns: set up by AddColumn, or one per visible field while none was added.
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    TColumnEh& Columns(int index) const;
    TColumnEh& AddColumn(const std::string& fieldName);
    TColumnEh* FindColumn(const std::string& fieldName) const;
    void ClearColumns();
    bool AutoColumns() const { return autoColumns_; }

    TDBGridOptions Options() const { return options_; }
    void SetOptions(TDBGridOptions o);
    TDBGridEhOptions OptionsEh() const { return optionsEh_; }
    void SetOptionsEh(TDBGridEhOptions o) { optionsEh_ = o; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    bool SortLocal() const { return sortLocal_; }
    void SetSortLocal(bool v) { sortLocal_ = v; }
    int FooterRowCount() const { return footerRows_; }
    void SetFooterRowCount(int n);
    int FrozenCols() const { return frozenCols_; }
    void SetFrozenCols(int n) { frozenCols_ = n < 0 ? 0 : n; }
    int DefaultRowHeight() const { return rowHeight_; }
    void SetDefaultRowHeight(int h);
    TColor FooterColor() const { return footerColor_; }
    void SetFooterColor(TColor c) { footerColor_ = c; }
    TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor c) { fixedColor_ = c; }

    // Geometry
    int TitleLevels() const;
    int TitleHeight() const;
    int IndicatorWidth() const;
    int VisibleRowCount() const;           // data rows that fit
    int TopRow() const { return topRow_; } // 0-based position of the first shown record
    void SetTopRow(int row);
    int LeftCol() const { return leftCol_; } // first scrolled (non-frozen) visible column
    void SetLeftCol(int col);
    // The rectangle of a column's cell in data row `row` (0 = the first shown row); empty when hidden.
    TRect CellRect(int column, int row) const;
    TRect ColumnRect(int column) const; // left and right of a column, top/bottom of the grid
    std::vector<TTitleCellEh> TitleCells() const;
    // Which column and shown data row a client point is on (-1 for none); title=true in the titles.
    bool MouseToCell(int x, int y, int& column, int& row, bool& title) const;

    // Current cell
    int SelectedIndex() const { return selectedIndex_; } // the current column
    void SetSelectedIndex(int column);
    TColumnEh* SelectedField() const;

    // Sorting (SortLocal sorts the dataset; otherwise only the markers change)
    void SortBy(const std::vector<std::pair<std::string, bool>>& fieldsDescending);
    std::vector<TColumnEh*> SortMarkedColumns() const;
    void TitleClick(int column, TShiftState shift);

    // Multi-row selection (dgMultiSelect): bookmarks of the selected records.
    const std::vector<data::TBookmark>& SelectedRows() const { return selected_; }
    bool CurrentRowSelected() const;
    void SetCurrentRowSelected(bool v);
    void SelectAllRows();
    void ClearSelection();
    // Values of a field of the selected records, in selection order.
    std::vector<rtl::Variant> SelectedKeys(const std::string& fieldName);

    // In-place editing
    bool EditorMode() const { return editing_; }
    void ShowEditor();
    void HideEditor(); // drops the edit text
    const std::string& EditText() const { return editText_; }
    void SetEditText(const std::string& text);
    // Writes the edit text into the field (the dataset stays in edit state).
    void UpdateData();
    bool CanEditColumn(int column) const;

    // Incremental search (dghIncSearch, in a column that is not being edited): typed characters
    // move to the first record whose field starts with the typed text (letter case ignored).
    const std::string& IncSearchText() const { return incSearch_; }

    // Column layout (order, widths, visibility, sort markers): one line per column,
    // "FIELD;width;visible;marker;sortIndex". Restoring reorders the columns it names, leaves out
    // fields the grid does not have, and sorts again when SortLocal; a malformed line raises
    // EConvertError and changes nothing.
    std::string SaveColumnsLayout() const;
    void RestoreColumnsLayout(const std::string& layout);
    void SaveColumnsLayoutToFile(const std::string& fileName) const;
    void RestoreColumnsLayoutFromFile(const std::string& fileName);

    // Footers: recomputed when the data changes.
    void RecalcFooters();
    // Rows painted by the last paint (tests and benchmarks).
    int PaintedRows() const { return paintedRows_; }

    // Drawing helpers for OnDrawColumnCell.
    void DefaultDrawColumnCell(const TRect& rect, int dataCol, TColumnEh* column, TGridDrawState state);

    void KeyDown(int& key, TShiftState shift) override;
    void KeyPress(std::string& key) override;
    bool WantsKey(int key, TShiftState shift) const override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DblClick() override;
    bool MouseWheel(TShiftState shift, int delta, TPoint pos) override;
    void DoExit() override;

    TGetCellEhParamsEvent OnGetCellParams;
    TDrawColumnEhCellEvent OnDrawColumnCell;
    TColumnEvent OnTitleBtnClick;
    TColumnEvent OnCellClick;
    TNotifyEvent OnColEnter;
    TNotifyEvent OnSelectionChange;
    TNotifyEvent OnSortMarkingChanged;

protected:
    void PaintContent() override;
    void Resize() override;

private:
    class Link : public data::TDataLink {
    public:
        TDBGridEh* grid = nullptr;
        void ActiveChanged() override;
        void DataSetChanged() override;
        void DataSetScrolled(int) override;
        void RecordChanged(data::TField*) override;
        void EditingChanged() override;
        void UpdateData() override;
        void LayoutChanged() override;
    };
    friend class TColumnEh;
    void BuildAutoColumns();
    void DataChanged();
    void Scrolled();
    int CurrentRow() const; // 0-based position of the current record, -1 when none
    bool Walkable() const;
    // Calls fn at each record position [from, to) with the dataset on it, then comes back.
    void Walk(int from, int to, const std::function<void(int)>& fn);
    std::vector<int> VisibleColumns() const;
    int ColumnLeft(int column) const;
    std::string CellText(TColumnEh& column, TColCellParamsEh& params, bool current);
    void PaintTitles(TCanvas& c);
    void PaintFooters(TCanvas& c);
    void MoveRow(int distance, TShiftState shift);
    void ToggleCheckbox(TColumnEh& column);
    void SelectionChanged();

    Link link_;
    std::vector<std::unique_ptr<TColumnEh>> columns_;
    bool autoColumns_ = true;
    TDBGridOptions options_ = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines |
                              dgTabs | dgConfirmDelete | dgCancelOnExit;
    TDBGridEhOptions optionsEh_ = dghFixed3D | dghHighlightFocus | dghClearSelection;
    bool readOnly_ = false;
    bool sortLocal_ = false;
    int footerRows_ = 0;
    int frozenCols_ = 0;
    int rowHeight_ = 17;
    TColor footerColor_ = clWindow;
    TColor fixedColor_ = clBtnFace;
    int topRow_ = 0;
    int leftCol_ = 0;
    int selectedIndex_ = 0;
    std::vector<data::TBookmark> selected_;
    data::TBookmark anchor_;
    bool editing_ = false;
    std::string editText_;
    std::string incSearch_;
    bool searching_ = false;
    bool walking_ = false;
    int paintedRows_ = 0;
    std::vector<std::vector<std::string>> rowCache_; // texts of the rows last painted
    int rowCacheTop_ = 0;
};

} // namespace vcl
