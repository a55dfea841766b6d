#pragma once
// Two grid views over datasets besides TDBGridEh:
//
// TDBMasterDetailGrid shows up to three levels of records: the first level's dataset row by row,
// and under an expanded row the records of the next level's dataset whose MasterField equals the
// row's KeyField, each level with its own column titles, colours and footer (sums and counts over
// the rows shown under one parent). The levels are read whole when the data changes (the datasets
// are walked under DisableControls and come back to their record).
//
// TDBVerticalGrid shows the current record of one dataset as rows of caption and value (with
// category rows that only carry a caption) and edits the values in place.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/DBGridEh.h"

#include "data/TDataSet.h"
#include "data/TDataSource.h"
#include "rtl/Variant.h"

namespace vcl {

struct TGridLevelColumn {
    std::string FieldName;
    std::string Caption; // the field's display label when empty
    int Width = 80;
    std::string DisplayFormat;
    TFooterValueType Footer = fvtNon; // fvtSum, fvtAvg, fvtCount or fvtStaticText (FooterText)
    std::string FooterText;
};

struct TGridLevel {
    data::TDataSource* DataSource = nullptr;
    std::string KeyField;    // this level's key, matched by the next level's MasterField
    std::string MasterField; // this level's field that holds the parent's key (not for level 0)
    std::vector<TGridLevelColumn> Columns;
    TColor Color = clWindow;
    TColor HeaderColor = clBtnFace;
    TColor FooterColor = clInfoBk;
    bool ShowFooter = false;
    TGridLevelColumn& AddColumn(const std::string& fieldName, const std::string& caption = {},
                                int width = 80);
};

enum TGridRowKind { grkData, grkHeader, grkFooter };

// One shown row.
struct TGridViewRow {
    TGridRowKind Kind = grkData;
    int Level = 0;
    int Node = -1; // the record's node (data rows) or the parent's node (headers and footers; -1 on top)
    std::vector<std::string> Texts;
};

class TDBMasterDetailGrid : public TCustomControl {
public:
    explicit TDBMasterDetailGrid(TComponent* AOwner);
    ~TDBMasterDetailGrid() override;

    // Adds a level (at most three); returns it for its columns and colours.
    TGridLevel& AddLevel(data::TDataSource* source, const std::string& keyField,
                         const std::string& masterField = {});
    int LevelCount() const { return static_cast<int>(levels_.size()); }
    TGridLevel& Levels(int index);
    // Reads the levels again (expanded rows stay expanded by their keys).
    void Refresh();

    int RowCount() const { return static_cast<int>(rows_.size()); }
    const TGridViewRow& Rows(int index) const;
    // Data rows: whether the record has detail records, and whether they are shown.
    bool HasChildren(int row) const;
    bool Expanded(int row) const;
    void Expand(int row);
    void Collapse(int row);
    void FullExpand();
    void FullCollapse();
    // The key value of a data row's record.
    rtl::Variant RowKey(int row) const;

    int FocusedRow() const { return focused_; }
    // Data rows only (others move on to the next data row). The focused row's level dataset is
    // moved to its record, so handlers read the row's fields there.
    void SetFocusedRow(int row);
    int TopRow() const { return top_; }
    int RowHeight() const { return rowHeight_; }
    void SetRowHeight(int h);
    int LevelIndent() const { return 16; }
    TRect RowRect(int row) const; // empty when scrolled away
    int RowAt(int y) const;
    int VisibleRowCount() const;
    // The expander box of a data row with children.
    TRect ExpanderRect(int row) const;

    void KeyDown(int& key, TShiftState shift) override;
    bool WantsKey(int key, TShiftState shift) const override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DblClick() override;

    TNotifyEvent OnFocusedRowChanged;
    std::function<void(TObject* Sender, int Row, bool& Allow)> OnExpanding;

protected:
    void PaintContent() override;

private:
    class Link;
    struct Node {
        int Level = 0;
        int Parent = -1;
        rtl::Variant Key;
        data::TBookmark Mark; // the record in its level's dataset
        std::vector<std::string> Texts;
        std::vector<rtl::Variant> Values;
        std::vector<int> Children;
        bool Expanded = false;
    };
    void DataChanged();
    void Flatten();
    void AddRows(int level, int parent, const std::vector<int>& nodes);
    int LevelLeft(int level) const { return level * LevelIndent() + 14; }
    int FocusedNode() const;
    void SyncDataSet();
    void ScrollIntoView();

    std::vector<TGridLevel> levels_;
    std::vector<std::unique_ptr<Link>> links_;
    std::vector<Node> nodes_;
    std::vector<int> topNodes_;
    std::vector<TGridViewRow> rows_;
    int focused_ = -1;
    int top_ = 0;
    int rowHeight_ = 17;
    bool reading_ = false;
};

struct TVerticalGridRow {
    std::string Caption;
    std::string FieldName; // empty for a category row
    bool ReadOnly = false;
    std::string DisplayFormat;
    bool Category() const { return FieldName.empty(); }
};

class TDBVerticalGrid : public TCustomControl {
public:
    explicit TDBVerticalGrid(TComponent* AOwner);
    ~TDBVerticalGrid() override;
    data::TDataSource* DataSource() const;
    void SetDataSource(data::TDataSource* source);
    TVerticalGridRow& AddRow(const std::string& fieldName, const std::string& caption = {});
    TVerticalGridRow& AddCategory(const std::string& caption);
    int RowCount() const { return static_cast<int>(rows_.size()); }
    TVerticalGridRow& Rows(int index);
    void ClearRows();
    // The value shown in a row for the current record.
    std::string ValueText(int row) const;
    int HeaderWidth() const { return headerWidth_; }
    void SetHeaderWidth(int w);
    int RowHeight() const { return rowHeight_; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    TColor CategoryColor() const { return categoryColor_; }
    void SetCategoryColor(TColor c) { categoryColor_ = c; }
    TRect ValueRect(int row) const;
    TRect CaptionRect(int row) const;
    int RowAt(int y) const;

    int FocusedRow() const { return focused_; }
    void SetFocusedRow(int row);
    bool CanEditRow(int row) const;
    // In-place editing of the focused row: typing or F2 opens the editor (the dataset goes into edit
    // state), Enter writes and posts, Esc drops the text (a second Esc cancels the record), moving to
    // another row writes the text.
    bool EditorMode() const { return editing_; }
    const std::string& EditText() const { return editText_; }
    void ShowEditor();
    void SetEditText(const std::string& text);
    void UpdateData();

    void KeyDown(int& key, TShiftState shift) override;
    void KeyPress(std::string& key) override;
    bool WantsKey(int key, TShiftState shift) const override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoExit() override;

protected:
    void PaintContent() override;

private:
    class Link;
    std::unique_ptr<Link> link_;
    std::vector<TVerticalGridRow> rows_;
    int headerWidth_ = 120;
    int rowHeight_ = 17;
    bool readOnly_ = false;
    TColor categoryColor_ = clBtnFace;
    int focused_ = 0;
    bool editing_ = false;
    std::string editText_;
};

} // namespace vcl
