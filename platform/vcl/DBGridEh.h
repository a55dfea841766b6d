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
#include <optional>
#include <string>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/ScrollBars.h"
#include "vcl/ImgList.h"
#include "vcl/TypInfo.h"

#include "data/TDataSource.h"
#include "rtl/Variant.h"

namespace vcl {

class TListPopup;

enum TGridDrawStateFlag : unsigned { gdSelected = 1, gdFocused = 2, gdFixed = 4, gdCurrent = 8 };
using TGridDrawState = unsigned;

enum TFooterValueType { fvtNon, fvtSum, fvtAvg, fvtCount, fvtFieldValue, fvtStaticText };
enum TSortMarker { smNoneEh, smDownEh, smUpEh }; // smDownEh: ascending, as the vendor grid marks it
enum TTextOrientation { tohHorizontal, tohVertical };
enum TScrollBarVisibleModeEh { sbAutoShowEh, sbAlwaysShowEh, sbNeverShowEh };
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
    dghAutoFitRowHeight = 256, // each row as high as its text needs (up to MaxRowLines)
    dghDialogFind = 512,       // Ctrl+F opens the find dialog, F3 finds the next match
};
using TDBGridEhOptions = unsigned;

class TColumnEh;
class TDBGridEh;
class TPrintDBGridEh;

// What the find dialog (or a caller) looks for.
enum TGridFindMatch { gfmAnyPart, gfmWholeField, gfmFromBeginning };
enum TGridFindDirection { gfdDown, gfdUp, gfdAll };
struct TGridFindOptions {
    std::string Text;
    int Column = -1; // -1: every visible column
    TGridFindMatch Match = gfmAnyPart;
    TGridFindDirection Direction = gfdDown;
    bool MatchCase = false;
};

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
    bool TitleButton = false; // with the grid's SortLocal, a click on the title sorts (no other title does)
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

// The grid's columns as the collection "Columns" of its component stream (items: TColumnEh).
class TDBGridColumnsEh : public TCollection {
public:
    explicit TDBGridColumnsEh(TDBGridEh* grid);
    int Count() const override;
    TCollectionItem* Items(int index) const override;
    TCollectionItem* Add() override;
    void Delete(int index) override;
    void Clear() override;
    void Move(int from, int to) override;

private:
    TDBGridEh* grid_;
};

class TColumnEh : public TCollectionItem {
public:
    explicit TColumnEh(TDBGridEh* grid);
    TDBGridEh* Grid() const { return grid_; }
    int Index() const;
    const std::string& FieldName() const { return fieldName_; }
    void SetFieldName(const std::string& v);
    data::TField* Field() const;
    // The title and the footers are read as records and changed through setters that repaint the grid.
    const TColumnTitleEh& Title() const { return title_; }
    const std::string& TitleCaption() const { return title_.Caption; }
    void SetTitleCaption(const std::string& v);
    TAlignment TitleAlignment() const { return title_.Alignment; }
    void SetTitleAlignment(TAlignment v);
    TTextOrientation TitleOrientation() const { return title_.Orientation; }
    void SetTitleOrientation(TTextOrientation v);
    const std::string& TitleHint() const { return title_.Hint; }
    void SetTitleHint(const std::string& v) { title_.Hint = v; }
    // The title is a button: with the grid's SortLocal only such titles sort when clicked.
    bool TitleButton() const { return title_.TitleButton; }
    void SetTitleButton(bool v) { title_.TitleButton = v; }
    // The sort marker (and its place among the sorted columns) as the user's clicks set it; setting
    // it sorts nothing by itself.
    TSortMarker TitleSortMarker() const { return title_.SortMarker; }
    void SetTitleSortMarker(TSortMarker v);
    int TitleSortIndex() const { return title_.SortIndex; }
    void SetTitleSortIndex(int v);
    // The first footer row, field by field.
    TFooterValueType FooterValueType() const { return footers_[0].ValueType; }
    void SetFooterValueType(TFooterValueType v);
    const std::string& FooterValue() const { return footers_[0].Value; }
    void SetFooterValue(const std::string& v);
    const std::string& FooterFieldName() const { return footers_[0].FieldName; }
    void SetFooterFieldName(const std::string& v);
    const std::string& FooterDisplayFormat() const { return footers_[0].DisplayFormat; }
    void SetFooterDisplayFormat(const std::string& v);
    TAlignment FooterAlignment() const { return footers_[0].Alignment; }
    void SetFooterAlignment(TAlignment v);
    // The width given (the form file's, SetWidth's, a restored layout's); without one, DefaultWidth.
    int Width() const { return widthSet_ ? width_ : DefaultWidth(); }
    void SetWidth(int v);
    // The width of a column whose width is not given: the field's display width in digits of the
    // grid's font, or its title (the part in its own cell) where that is wider, each with 4 pixels of
    // margin; 64 while the column has no field.
    int DefaultWidth() const;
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
    // Drop-down pick list: the items offered for the cell (a button shows with cbsAuto or
    // cbsDropDown); a pick writes the item into the field.
    std::vector<std::string>& PickList() { return pickList_; }
    const std::vector<std::string>& PickList() const { return pickList_; }
    int DropDownRows() const { return dropDownRows_; }
    void SetDropDownRows(int n) { dropDownRows_ = n < 1 ? 1 : n; }
    // The cell's button (ellipsis or drop-down) shows in every row, not only the current one.
    bool AlwaysShowEditButton() const { return alwaysShowButton_; }
    void SetAlwaysShowEditButton(bool v) { alwaysShowButton_ = v; }
    // Whether the cell has a button, and which: cbsEllipsis, cbsDropDown or cbsNone.
    TColumnButtonStyle EditButtonKind() const;
    // With the grid's AutoFitColWidths: false keeps the column at its Width.
    bool AutoFitColWidth() const { return autoFit_; }
    void SetAutoFitColWidth(bool v);
    // Image column: the field's value is looked up in KeyList (or, with an empty key list, taken as
    // the image index) and that image of ImageList is drawn; values not in the list use
    // NotInKeyListIndex (-1: nothing). ShowImageAndText draws the text after the image.
    TCustomImageList* ImageList() const { return imageList_.get(); }
    void SetImageList(TCustomImageList* list) { imageList_ = list; }
    std::vector<std::string>& KeyList() { return keyList_; }
    int NotInKeyListIndex() const { return notInKeyList_; }
    void SetNotInKeyListIndex(int i) { notInKeyList_ = i; }
    bool ShowImageAndText() const { return imageAndText_; }
    void SetShowImageAndText(bool v) { imageAndText_ = v; }
    // The image index for the dataset's current record (-1: none).
    int ImageIndex() const;
    // Long texts wrap inside the cell (always with RowLines above 1 or fitted row heights).
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v) { wordWrap_ = v; }
    // Footer(0) is the first footer row (Footers up to 3); SetFooter replaces a row's footer.
    const TColumnFooterEh& Footer(int row = 0) const;
    void SetFooter(int row, const TColumnFooterEh& footer);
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
    int dropDownRows_ = 7;
    bool alwaysShowButton_ = false;
    bool autoFit_ = true;
    TRef<TCustomImageList> imageList_;
    std::vector<std::string> keyList_;
    int notInKeyList_ = -1;
    bool imageAndText_ = false;
    bool wordWrap_ = false;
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

    // Columns: set up by AddColumn (or read as the collection Columns), or one per visible field
    // while none was added.
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    TDBGridColumnsEh& ColumnsCollection() { return columnsCollection_; }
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
    // Text lines per data row (0: one line of DefaultRowHeight); rows are lines x text height + 4.
    int RowLines() const { return rowLines_; }
    void SetRowLines(int n);
    // The height of a data row without fitting (RowLines or DefaultRowHeight).
    int DataRowHeight() const;
    // With dghAutoFitRowHeight: the most lines a fitted row shows (0: no limit).
    int MaxRowLines() const { return maxRowLines_; }
    void SetMaxRowLines(int n) { maxRowLines_ = n < 0 ? 0 : n; }
    // The height of shown data row `row` (fitted rows: as measured by the last layout).
    int RowHeightAt(int row) const;
    // Columns stretched or shrunk to fill the client width; columns with AutoFitColWidth false keep
    // their width, the others share the rest in proportion to their widths (at least MinAutoFitWidth).
    bool AutoFitColWidths() const { return autoFitCols_; }
    void SetAutoFitColWidths(bool v);
    int MinAutoFitWidth() const { return minAutoFit_; }
    void SetMinAutoFitWidth(int w) { minAutoFit_ = w < 0 ? 0 : w; }
    // Scroll bars (17 px, taken from the data area): shown when needed, always or never (the
    // default: no room is reserved for them).
    TScrollBarVisibleModeEh VertScrollBarMode() const { return vertBar_; }
    void SetVertScrollBarMode(TScrollBarVisibleModeEh m) {
        vertBar_ = m;
        Invalidate();
    }
    TScrollBarVisibleModeEh HorzScrollBarMode() const { return horzBar_; }
    void SetHorzScrollBarMode(TScrollBarVisibleModeEh m) {
        horzBar_ = m;
        Invalidate();
    }
    bool VertScrollBarShown() const;
    bool HorzScrollBarShown() const;
    TRect VertScrollBarRect() const;
    TRect HorzScrollBarRect() const;
    // The width a column is shown with (after fitting); 0 for a hidden column.
    int ColWidth(int column) const;
    TColor FooterColor() const { return footerColor_; }
    void SetFooterColor(TColor c) { footerColor_ = c; }
    TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor c) { fixedColor_ = c; }

    // Geometry
    int TitleLevels() const;
    // The titles' height on screen: every level at least a row high, and as high as its captions
    // need, wrapped in the width of their cells (a column's last caption may use the levels below it).
    int TitleHeight() const;
    // The titles' height with levels of levelHeight (the bottom level grows to vertical captions).
    int TitleHeightFor(int levelHeight) const;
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
    // Title cells laid out over columns placed by columnRect (printing), levelHeight per level.
    std::vector<TTitleCellEh> LayoutTitleCells(const std::function<TRect(int)>& columnRect,
                                               int levelHeight) const;
    // Which column and shown data row a client point is on (-1 for none); title=true in the titles.
    bool MouseToCell(int x, int y, int& column, int& row, bool& title) const;

    // Current cell
    int SelectedIndex() const { return selectedIndex_; } // the current column
    void SetSelectedIndex(int column);
    TColumnEh* SelectedField() const;

    // Sorting (SortLocal sorts the dataset; otherwise only the markers change). With SortLocal a title
    // click sorts only on a column whose title is a button (TColumnEh::TitleButton); SortBy and a
    // restored layout sort on any column. OnTitleBtnClick comes for every title click.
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

    // The cell's button: the current cell's (or, with AlwaysShowEditButton, any row's) right part.
    TRect EditButtonRect(int column, int row) const;
    // Presses the current cell's button: an ellipsis fires the column's OnEditButtonClick, then the
    // grid's unless handled; a drop-down opens the pick list (Ctrl+Enter and a click do the same).
    void EditButtonClick();
    // The pick list of the current cell (Alt+Down, F4, the drop-down button; Up/Down, Enter, Esc):
    // a drop-down list on the popup layer under the cell (above it near the work area's bottom).
    bool PickListOpen() const;
    int PickListIndex() const;
    TListPopup* PickListPopup() const; // nullptr when closed
    void OpenPickList();
    void ClosePickList(bool accept);
    // The user picks item `index` of the open list: the item is written into the field.
    void SelectPickItem(int index);

    // Finding text in the cells: moves to the next record (from the current one, as the direction
    // says) whose cell text matches, and to its column; false when none does.
    bool FindText(const TGridFindOptions& options);
    // The find dialog (a modal "TDBGridEhFindForm"): finds with what the user entered; a miss shows
    // "Текст не найден.". The last options are kept for F3.
    bool ShowFindDialog();
    const TGridFindOptions& LastFind() const { return lastFind_; }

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
    // A press on the vertical scroll bar moves by a row (arrows) or a page (track), the thumb drags;
    // a press on a title's right border (dgColumnResize) sizes the column until the release.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DblClick() override;
    // One record a notch (120).
    bool MouseWheel(TShiftState shift, int delta, TPoint pos) override;
    TScrollBarGeometry VertScrollBarGeometry() const;
    // The horizontal bar scrolls the columns after the frozen ones (LeftCol), a column a step; it
    // ends where the last column is shown whole.
    TScrollBarGeometry HorzScrollBarGeometry() const;
    // The column whose title's right border is at a point (-1 none; only with dgColumnResize).
    int ColumnBorderAt(int x, int y) const;
    static constexpr int kMinColumnWidth = 8;
    static constexpr int kScrollBarSize = vcl::kScrollBarSize;
    void DoExit() override;

    TGetCellEhParamsEvent OnGetCellParams;
    TDrawColumnEhCellEvent OnDrawColumnCell;
    TColumnEvent OnTitleBtnClick;
    TColumnEvent OnCellClick;
    std::function<void(TObject* Sender, TColumnEh* Column, bool& Handled)> OnEditButtonClick;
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
    friend class TPrintDBGridEh;
    std::vector<int> FittedWidths() const;
    int BottomTitleHeight(int levelHeight) const;
    std::vector<int> FittedTitleLevelHeights() const;
    std::vector<int> FittedWidthsIn(int avail) const;
    std::vector<TTitleCellEh> LayoutTitleCells(const std::function<TRect(int)>& columnRect,
                                               const std::vector<int>& levelHeights) const;
    void MeasureRows();
    int RowTop(int row) const;
    int CellTextLines(TColumnEh& column, const std::string& text, int width);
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
    bool ScrollBarOrSizingDown(TMouseButton button, int x, int y);
    bool ScrollBarOrSizingMove(int x, int y);
    bool ScrollBarOrSizingUp();
    void VertBarScrolled(int pos);
    TScrollBarTracker barTrack_, horzTrack_;
    int sizingCol_ = -1, sizingX_ = 0, sizingWidth_ = 0;
    int wheelRest_ = 0;

    Link link_;
    friend class TDBGridColumnsEh;
    TDBGridColumnsEh columnsCollection_{this}; // before the columns, which refer to it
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
    int rowLines_ = 0;
    int maxRowLines_ = 0;
    std::vector<int> fittedHeights_; // rows from topRow_ measured by the last layout
    int fittedTop_ = -1;
    bool autoFitCols_ = false;
    TScrollBarVisibleModeEh vertBar_ = sbNeverShowEh, horzBar_ = sbNeverShowEh;
    int minAutoFit_ = 0;
    std::unique_ptr<TListPopup> pick_;
    TGridFindOptions lastFind_;
    std::optional<std::vector<int>> paintWidths_; // the fitted widths while a paint runs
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
