#pragma once
// The element framework: element panels (a panel with a caption label that can be dragged by the mouse
// and lays out one part below or beside its caption) and the labelled editors built on them (a caption,
// a unit label and one editor, with an optional numeric range check that colours the editor).
//
// Layout of a labelled editor (Arrange): 1 puts the panel around an editor below the caption, 2 moves
// the editor right of the caption and its unit; 0 leaves everything. SetCaption alone never moves the
// editor: callers that change the caption after laying out call Arrange again.

#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <string>
#include <vector>

namespace vcl {
class TDBEdit;
class TDBMemo;
class TDBLookupComboBox;
class TDBDateTimeEdit;
class TDBCheckBox;
class TRzPanel;
class TRzSizePanel;
class TDataSourceComponent;
} // namespace vcl

namespace common {

class TmkS_CustomPanel : public vcl::TPanel {
public:
    // Placed inside the owner, the caption label inside the panel; no InitDefaults (subclasses call it).
    explicit TmkS_CustomPanel(vcl::TWinControl* owner);
    ~TmkS_CustomPanel() override;

    vcl::TLabel* CaptionLabel() const { return captionLabel_; }
    const std::string& Caption() const { return caption_; }
    int PanelWidth() const { return panelWidth_; }
    int PanelHeight() const { return panelHeight_; }
    int GapVertical = 0;
    int GapHorizontal = 0;
    bool Movable() const { return movable_; }
    void SetMovable(bool v) { movable_ = v; }
    void SetPanelWidth(int width);
    void SetPanelHeight(int height);

    // An equal text changes nothing; otherwise stored and shown in the caption label.
    virtual void SetCaption(const std::string& text);
    // Caption label at (1, 1) showing "Панель" (Caption stays empty), gaps 2 and 2, no border or bevels.
    virtual void InitDefaults();
    virtual void DoCustomize() {}

    vcl::TPoint GetPointRightOfCaption() const;
    vcl::TPoint GetPointBelowCaption() const;

    // Any button: when Movable, the mouse capture is released and the panel moves with the mouse.
    void PanelMouseDown(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);

private:
    vcl::TLabel* captionLabel_ = nullptr;
    std::string caption_;
    int panelWidth_ = 0, panelHeight_ = 0;
    bool movable_ = false;
};

// An element split into a master part (MasterPanel inside the resizable top part SizePanel, 350 high at
// first) and a detail part (DetailPanel, the rest), each with a data source. Both parts take the border
// styles of the chrome's model panel. SetMasterHeight applies a new height to the top part; an equal
// height changes nothing, so the first 350 stays until another height is given.
class TmkS_CustomMasterDetailsPanel : public TmkS_CustomPanel {
public:
    explicit TmkS_CustomMasterDetailsPanel(vcl::TWinControl* owner);
    ~TmkS_CustomMasterDetailsPanel() override;

    int MasterHeight() const { return masterHeight_; }
    void SetMasterHeight(int height);
    vcl::TRzSizePanel* SizePanel = nullptr;
    vcl::TDataSourceComponent* MasterSource = nullptr;
    vcl::TDataSourceComponent* DetailSource = nullptr;
    vcl::TRzPanel* MasterPanel = nullptr;
    vcl::TRzPanel* DetailPanel = nullptr;

    virtual void CreateParts();
    // Frees MasterPanel, DetailPanel, SizePanel, DetailSource and MasterSource, in this order.
    virtual void FreeParts();

private:
    int masterHeight_ = 0;
};

// A header element: a bold header label of size 10 (after SetHeaderStyle) showing HeaderText.
class Tmks_CustomDiv : public TmkS_CustomPanel {
public:
    explicit Tmks_CustomDiv(vcl::TWinControl* owner);
    ~Tmks_CustomDiv() override;

    vcl::TLabel* HeaderLabel() const { return headerLabel_; }
    const std::string& HeaderText() const { return headerText_; }
    // Stored when it differs; the label shows it in every case.
    void SetText(const std::string& text) override;
    // The label at (1, 1) showing one blank, bold, size 10; no border or bevels.
    void SetHeaderStyle();

private:
    vcl::TLabel* headerLabel_ = nullptr;
    std::string headerText_;
};

// Editor kinds: 0 plain text, 1 data-aware text, 2 look-up combo box, 3 memo, 4 date, 5 check box.
class Tmks_CustomEdit : public TmkS_CustomPanel {
public:
    explicit Tmks_CustomEdit(vcl::TWinControl* owner);
    ~Tmks_CustomEdit() override;

    void InitDefaults() override;
    void SetCaption(const std::string& text) override;
    virtual void SetDataField(const std::string& v);
    virtual void SetKeyFieldNames(const std::string& v);
    virtual void SetListFieldNames(const std::string& v);
    virtual void SetExtraFieldName(const std::string& v);
    // The editor's key-up: CheckValue.
    virtual void EditKeyUp();

    vcl::TLabel* UnitLabel() const { return unitLabel_; }
    const std::string& UnitText() const { return unitText_; }
    void SetUnitText(const std::string& text);
    bool ShowUnit() const { return showUnit_; }
    void SetShowUnit(bool v);
    void PlaceUnitLabel();
    int EditKind() const { return editKind_; }
    void SetEditKind(int kind) { editKind_ = kind; }
    const std::string& DataField() const { return dataField_; }
    const std::string& KeyFieldNames() const { return keyFieldNames_; }
    const std::string& ListFieldNames() const { return listFieldNames_; }
    const std::string& ExtraFieldName() const { return extraFieldName_; }
    int EditWidth() const { return editWidth_; }
    int EditHeight() const { return editHeight_; }
    void SetEditWidth(int width);
    void SetEditHeight(int height);
    double MinValue = 0, MaxValue = 0;
    bool CheckRange() const { return checkRange_; }
    void SetCheckRange(bool v) { checkRange_ = v; }
    int Layout() const { return layout_; }
    // On a change: stored, then Arrange.
    void SetLayout(int value);
    vcl::TColor OutOfRangeColor, InRangeColor, ErrorColor;
    void SetOutOfRangeColor(vcl::TColor c) { OutOfRangeColor = c; }
    void SetInRangeColor(vcl::TColor c) { InRangeColor = c; }
    void SetErrorColor(vcl::TColor c) { ErrorColor = c; }
    vcl::TControl* Editor() const { return editor_; }

    // Kinds 0 and 1 with CheckRange only: the editor's text in the workstation's number format colours
    // it ErrorColor (not a number), InRangeColor (MinValue..MaxValue, both included), OutOfRangeColor,
    // or the window colour when empty.
    void CheckValue();
    void Arrange();

protected:
    // The concrete editors: the control, placed below the caption, then Arrange and the kind.
    void InstallEditor(vcl::TControl* editor, int kind);
    // The editor's text as the range check reads it.
    virtual std::string EditorText() const;

private:
    vcl::TLabel* unitLabel_ = nullptr;
    std::string unitText_ = " ";
    bool showUnit_ = true;
    int editKind_ = 0;
    std::string dataField_, keyFieldNames_, listFieldNames_, extraFieldName_;
    int editWidth_ = 0, editHeight_ = 0;
    bool checkRange_ = false;
    int layout_ = 0;
    vcl::TControl* editor_ = nullptr;
};

class Tmks_Edit : public Tmks_CustomEdit {
public:
    explicit Tmks_Edit(vcl::TWinControl* owner);
    vcl::TEdit* Edit() const;
};

class Tmks_DBEdit : public Tmks_CustomEdit {
public:
    explicit Tmks_DBEdit(vcl::TWinControl* owner);
    vcl::TDBEdit* Edit() const;
};

class Tmks_DBMemo : public Tmks_CustomEdit {
public:
    explicit Tmks_DBMemo(vcl::TWinControl* owner);
    void SetDataField(const std::string& v) override;
    vcl::TDBMemo* Memo() const;
};

// Kind 2: the data-aware look-up combo box; the field names also go to the editor.
class Tmks_DBLookUpEdit : public Tmks_CustomEdit {
public:
    explicit Tmks_DBLookUpEdit(vcl::TWinControl* owner);
    void SetDataField(const std::string& v) override;
    void SetKeyFieldNames(const std::string& v) override;
    void SetListFieldNames(const std::string& v) override;
    vcl::TDBLookupComboBox* LookUp() const;
    // The editor's key-up: EditKeyUp.
    void LookupKeyUp();
};

// Kind 4: the data-aware date editor (no key-up handling).
class Tmks_DBDateTime : public Tmks_CustomEdit {
public:
    explicit Tmks_DBDateTime(vcl::TWinControl* owner);
    vcl::TDBDateTimeEdit* DateEdit() const;
};

// Kind 5: the data-aware check box, transparent (no key-up handling).
class Tmks_DBCheckBox : public Tmks_CustomEdit {
public:
    explicit Tmks_DBCheckBox(vcl::TWinControl* owner);
    vcl::TDBCheckBox* CheckBox() const;
};

// Ticked texts as one T-SQL string literal of a parenthesised list of quoted values: A and B give
// '(''A'',''B'')' (a quote inside a text written fourfold); no text gives NULL.
std::string CheckedTextsAsSqlList(const std::vector<std::string>& texts);

} // namespace common
