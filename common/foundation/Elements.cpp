// Element panels and the labelled editors.

#include "common/foundation/Elements.h"

#include "common/foundation/Quietly.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "rtl/FormatSettings.h"
#include "rtl/Strings.h"
#include "vcl/DBCtrls.h"
#include "vcl/DataComponents.h"
#include "vcl/VendorClasses.h"

#include <algorithm>

namespace common {


// ---------------------------------------------------------------------------------------------------
// TmkS_CustomPanel

TmkS_CustomPanel::TmkS_CustomPanel(vcl::TWinControl* owner) : vcl::TPanel(owner) {
    // The owner serves as the parent window too, so the panel appears inside the control that owns
    // it.
    SetParent(owner);
    captionLabel_ = new vcl::TLabel(this);
    captionLabel_->SetParent(this);
    captionLabel_->SetLeft(0);
    captionLabel_->SetTop(0);
    captionLabel_->SetCaption("");
    OnMouseDown = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState sh, int x, int y) {
        PanelMouseDown(s, b, sh, x, y);
    };
    SetBevelInner(vcl::bvNone);
    SetBevelOuter(vcl::bvNone);
}

TmkS_CustomPanel::~TmkS_CustomPanel() = default;

// Compares with the last width set through this method, not with the control's actual width: after
// a direct SetWidth, repeating the old value here changes nothing.
void TmkS_CustomPanel::SetPanelWidth(int width) {
    if (width == panelWidth_) return;
    panelWidth_ = width;
    SetWidth(width);
}

void TmkS_CustomPanel::SetPanelHeight(int height) {
    if (height == panelHeight_) return;
    panelHeight_ = height;
    SetHeight(height);
}

// The text goes to the label and is not passed to the underlying TPanel's own caption.
void TmkS_CustomPanel::SetCaption(const std::string& text) {
    if (text == caption_) return;
    caption_ = text;
    captionLabel_->SetCaption(text);
}

void TmkS_CustomPanel::InitDefaults() {
    captionLabel_->SetTop(1);
    captionLabel_->SetLeft(1);
    // Written straight to the label, with caption_ left as it was. The placeholder therefore stays
    // until SetCaption receives a text that differs from caption_.
    captionLabel_->SetCaption("Панель");
    GapHorizontal = 2;
    GapVertical = 2;
    SetBorderStyle(vcl::bsNone);
    SetBevelInner(vcl::bvNone);
    SetBevelOuter(vcl::bvNone);
}

// With the label at Left 1, Width 40 and GapHorizontal 2 the point is X 43, on the caption's own
// line. It depends on the label's current width, so it has to be asked for again after the caption
// changes.
vcl::TPoint TmkS_CustomPanel::GetPointRightOfCaption() const {
    return {captionLabel_->Left() + captionLabel_->Width() + GapHorizontal, captionLabel_->Top()};
}

// With the label at 1,1, Height 13 and both gaps 2 the point is 3,16: the horizontal gap serves as
// an indent here.
vcl::TPoint TmkS_CustomPanel::GetPointBelowCaption() const {
    return {captionLabel_->Left() + GapHorizontal, captionLabel_->Top() + captionLabel_->Height() + GapVertical};
}

void TmkS_CustomPanel::PanelMouseDown(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
    if (!movable_) return;
    // The pressed button has given this panel the mouse capture. It must be released first, or the
    // system's move loop started by the next line would not receive the mouse.
    SetMouseCapture(false);
    Perform(vcl::WM_SYSCOMMAND, vcl::SC_DRAGMOVE, 0);
}

// ---------------------------------------------------------------------------------------------------
// TmkS_CustomMasterDetailsPanel

TmkS_CustomMasterDetailsPanel::TmkS_CustomMasterDetailsPanel(vcl::TWinControl* owner) : TmkS_CustomPanel(owner) {
    CreateParts();
}

TmkS_CustomMasterDetailsPanel::~TmkS_CustomMasterDetailsPanel() {
    FreeParts();
    Destroying();
}

// The height is remembered even when there is no SizePanel to apply it to.
void TmkS_CustomMasterDetailsPanel::SetMasterHeight(int height) {
    if (height == masterHeight_) return;
    masterHeight_ = height;
    Quietly([&] {
        if (SizePanel) SizePanel->SetHeight(height);
    });
}

void TmkS_CustomMasterDetailsPanel::CreateParts() {
    MasterSource = new vcl::TDataSourceComponent(this);
    DetailSource = new vcl::TDataSourceComponent(this);
    SizePanel = new vcl::TRzSizePanel(this);
    SizePanel->SetParent(this);
    SizePanel->SetHeight(350);
    // The size panel takes the top and DetailPanel, aligned to the client area, takes what is
    // left, so resizing the master part resizes the detail part.
    SizePanel->SetAlign(vcl::alTop);
    MasterPanel = new vcl::TRzPanel(this);
    MasterPanel->SetParent(SizePanel);
    MasterPanel->SetAlign(vcl::alClient);
    Quietly([&] {
        // The model panel of a chrome frame made only to read its border styles.
        Tfr_mkCustomForm model(nullptr);
        // The model form lives only until the end of this lambda, so its styles are copied to
        // MasterPanel here.
        MasterPanel->SetBorderInner(model.rzEtalonPanel->BorderInner());
        MasterPanel->SetBorderOuter(model.rzEtalonPanel->BorderOuter());
    });
    DetailPanel = new vcl::TRzPanel(this);
    DetailPanel->SetParent(this);
    DetailPanel->SetAlign(vcl::alClient);
    // Taken from MasterPanel because the model form is already destroyed. If the styles were not
    // read, both panels still look alike.
    DetailPanel->SetBorderInner(MasterPanel->BorderInner());
    DetailPanel->SetBorderOuter(MasterPanel->BorderOuter());
}

// Works from the inside out: MasterPanel is a child of SizePanel and goes before it, and the data
// sources go last. Each pointer is cleared, so a second call deletes nulls and has no effect.
void TmkS_CustomMasterDetailsPanel::FreeParts() {
    delete MasterPanel;
    MasterPanel = nullptr;
    delete DetailPanel;
    DetailPanel = nullptr;
    delete SizePanel;
    SizePanel = nullptr;
    delete DetailSource;
    DetailSource = nullptr;
    delete MasterSource;
    MasterSource = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Tmks_CustomDiv

Tmks_CustomDiv::Tmks_CustomDiv(vcl::TWinControl* owner) : TmkS_CustomPanel(owner) {
    // A label of its own beside the caption label made by the base class; SetText changes this one
    // and SetCaption the other.
    headerLabel_ = new vcl::TLabel(this);
    SetParent(owner);
    headerLabel_->SetParent(this);
    SetBevelInner(vcl::bvNone);
    SetBevelOuter(vcl::bvNone);
}

Tmks_CustomDiv::~Tmks_CustomDiv() {
    delete headerLabel_;
    headerLabel_ = nullptr;
    Destroying();
}

void Tmks_CustomDiv::SetText(const std::string& text) {
    if (text != headerText_) headerText_ = text;
    // Done even for an unchanged text: SetHeaderStyle blanks the label without touching
    // headerText_, and setting the same text again brings it back.
    headerLabel_->SetCaption(text);
}

// Blanks the header, so the text has to be set after this call.
void Tmks_CustomDiv::SetHeaderStyle() {
    headerLabel_->SetTop(1);
    headerLabel_->SetLeft(1);
    headerLabel_->SetCaption(" ");
    // Adds bold to the styles the font already has instead of replacing them.
    headerLabel_->Font().SetStyle(headerLabel_->Font().Style() | vcl::fsBold);
    headerLabel_->Font().SetSize(10);
    SetBorderStyle(vcl::bsNone);
    SetBevelInner(vcl::bvNone);
    SetBevelOuter(vcl::bvNone);
}

// ---------------------------------------------------------------------------------------------------
// Tmks_CustomEdit

Tmks_CustomEdit::Tmks_CustomEdit(vcl::TWinControl* owner)
    : TmkS_CustomPanel(owner), OutOfRangeColor(vcl::RGB(255, 199, 198)), InRangeColor(vcl::RGB(233, 255, 221)),
      ErrorColor(vcl::RGB(255, 19, 13)) {
    unitLabel_ = new vcl::TLabel(this);
    unitLabel_->SetParent(this);
    unitLabel_->SetCaption(unitText_);
    // Runs before any editor exists; the concrete classes install theirs once this constructor is
    // done.
    Tmks_CustomEdit::InitDefaults();
}

Tmks_CustomEdit::~Tmks_CustomEdit() = default;

void Tmks_CustomEdit::InitDefaults() {
    TmkS_CustomPanel::InitDefaults();
    // Must follow the base defaults, which move the caption label and give it the placeholder text
    // whose width decides where the unit label goes.
    PlaceUnitLabel();
    SetUnitText(" ");
    SetShowUnit(true);
}

void Tmks_CustomEdit::SetCaption(const std::string& text) {
    TmkS_CustomPanel::SetCaption(text);
    // A new text can change the caption's width, so the unit label is moved to stay right beside
    // it.
    PlaceUnitLabel();
}

void Tmks_CustomEdit::PlaceUnitLabel() {
    const vcl::TPoint p = GetPointRightOfCaption();
    unitLabel_->SetLeft(p.X);
    unitLabel_->SetTop(p.Y);
}

void Tmks_CustomEdit::SetUnitText(const std::string& text) {
    if (text == unitText_) return;
    unitText_ = text;
    unitLabel_->SetCaption(text);
}

void Tmks_CustomEdit::SetShowUnit(bool v) {
    if (v == showUnit_) return;
    showUnit_ = v;
    unitLabel_->SetVisible(v);
}

// Only stores the name. Tmks_DBMemo and Tmks_DBLookUpEdit have their own versions, which also pass
// it to the control.
void Tmks_CustomEdit::SetDataField(const std::string& v) {
    if (v != dataField_) dataField_ = v;
}
void Tmks_CustomEdit::SetKeyFieldNames(const std::string& v) {
    if (v != keyFieldNames_) keyFieldNames_ = v;
}
void Tmks_CustomEdit::SetListFieldNames(const std::string& v) {
    if (v != listFieldNames_) listFieldNames_ = v;
}
void Tmks_CustomEdit::SetExtraFieldName(const std::string& v) {
    if (v != extraFieldName_) extraFieldName_ = v;
}

// The key handlers of the concrete editors end here, so the value is checked again after each key
// released in them.
void Tmks_CustomEdit::EditKeyUp() {
    CheckValue();
}

// Reaches the control only when an editor is installed. The panel is not resized here; Arrange
// does that, on installing an editor and on a change of layout.
void Tmks_CustomEdit::SetEditWidth(int width) {
    editWidth_ = width;
    if (editor_) editor_->SetWidth(width);
}

void Tmks_CustomEdit::SetEditHeight(int height) {
    editHeight_ = height;
    if (editor_) editor_->SetHeight(height);
}

void Tmks_CustomEdit::SetLayout(int value) {
    if (value == layout_) return;
    layout_ = value;
    Arrange();
}

std::string Tmks_CustomEdit::EditorText() const {
    return editor_ ? editor_->Text() : std::string();
}

// Colours the editor by its text. With MinValue 1 and MaxValue 5, "3" and "5" get InRangeColor as
// the bounds count as inside, "7" gets OutOfRangeColor and "abc" ErrorColor. Kinds other than 0
// and 1 (the plain and the database edit) are left alone, as is everything while checkRange_ is
// off.
void Tmks_CustomEdit::CheckValue() {
    if ((editKind_ != 0 && editKind_ != 1) || !checkRange_ || !editor_) return;
    const std::string text = EditorText();
    if (text.empty()) {
        // An empty field is neither right nor wrong, so it returns to the normal window colour.
        editor_->SetColor(vcl::clWindow);
        return;
    }
    double value = 0;
    // Parsed with the program's format settings, so the accepted decimal separator follows them.
    if (!rtl::TryStrToFloat(text, value, rtl::FormatSettings())) editor_->SetColor(ErrorColor);
    else if (MinValue <= value && value <= MaxValue) editor_->SetColor(InRangeColor);
    else editor_->SetColor(OutOfRangeColor);
}

// Fits the panel around the editor; layout values other than 1 and 2 change nothing.
void Tmks_CustomEdit::Arrange() {
    if (!editor_) return;
    if (layout_ == 1) {
        // Layout 1 leaves the editor where it is and takes the wider of the two rows. With a gap
        // of 2, an editor at 3 with width 121 needs 126 and a unit label at 43 with width 4 needs
        // 49, so the panel becomes 126 wide.
        SetPanelWidth(std::max(editor_->Left() + editor_->Width() + GapHorizontal,
                               UnitLabel()->Left() + UnitLabel()->Width() + GapHorizontal));
        SetPanelHeight(editor_->Top() + editor_->Height() + GapVertical);
    } else if (layout_ == 2) {
        // Layout 2 puts everything on one line. The editor moves first because the panel's size is
        // taken from its new place: after a unit label at 43 with width 4 it starts at 49, and
        // with width 121 the panel becomes 172 wide.
        editor_->SetTop(CaptionLabel()->Top());
        editor_->SetLeft(UnitLabel()->Left() + UnitLabel()->Width() + GapHorizontal);
        SetPanelWidth(editor_->Left() + editor_->Width() + GapHorizontal);
        SetPanelHeight(editor_->Top() + editor_->Height() + GapVertical);
    }
}

// Called once by each concrete constructor. editor_ is set first because Arrange returns without
// it, and the place below the caption is set before Arrange because layout 1 measures the editor
// where it stands.
void Tmks_CustomEdit::InstallEditor(vcl::TControl* editor, int kind) {
    editor_ = editor;
    editor->SetParent(this);
    const vcl::TPoint p = GetPointBelowCaption();
    editor->SetLeft(p.X);
    editor->SetTop(p.Y);
    Arrange();
    SetEditKind(kind);
}

// ---------------------------------------------------------------------------------------------------
// The concrete editors

Tmks_Edit::Tmks_Edit(vcl::TWinControl* owner) : Tmks_CustomEdit(owner) {
    auto* edit = new vcl::TEdit(this);
    InstallEditor(edit, 0);
    edit->OnKeyUp = [this](vcl::TObject*, int&, vcl::TShiftState) { EditKeyUp(); };
}

// The cast holds because the constructor installed a TEdit; the accessors of the other editors
// rely on their constructors in the same way.
vcl::TEdit* Tmks_Edit::Edit() const {
    return static_cast<vcl::TEdit*>(Editor());
}

Tmks_DBEdit::Tmks_DBEdit(vcl::TWinControl* owner) : Tmks_CustomEdit(owner) {
    auto* edit = new vcl::TDBEdit(this);
    InstallEditor(edit, 1);
    edit->OnKeyUp = [this](vcl::TObject*, int&, vcl::TShiftState) { EditKeyUp(); };
}

vcl::TDBEdit* Tmks_DBEdit::Edit() const {
    return static_cast<vcl::TDBEdit*>(Editor());
}

Tmks_DBMemo::Tmks_DBMemo(vcl::TWinControl* owner) : Tmks_CustomEdit(owner) {
    auto* memo = new vcl::TDBMemo(this);
    // With kind 3 the key handler still runs, but CheckValue returns at once, so a memo is never
    // coloured by range.
    InstallEditor(memo, 3);
    memo->OnKeyUp = [this](vcl::TObject*, int&, vcl::TShiftState) { EditKeyUp(); };
}

void Tmks_DBMemo::SetDataField(const std::string& v) {
    Tmks_CustomEdit::SetDataField(v);
    // The base setter only stores the name; this line binds the memo to the field.
    Memo()->SetDataField(v);
}

vcl::TDBMemo* Tmks_DBMemo::Memo() const {
    return static_cast<vcl::TDBMemo*>(Editor());
}

Tmks_DBLookUpEdit::Tmks_DBLookUpEdit(vcl::TWinControl* owner) : Tmks_CustomEdit(owner) {
    auto* lookUp = new vcl::TDBLookupComboBox(this);
    InstallEditor(lookUp, 2);
    lookUp->OnKeyUp = [this](vcl::TObject*, int&, vcl::TShiftState) { LookupKeyUp(); };
}

// Ends in CheckValue, which ignores kind 2, so no colour changes for a lookup.
void Tmks_DBLookUpEdit::LookupKeyUp() {
    EditKeyUp();
}

void Tmks_DBLookUpEdit::SetDataField(const std::string& v) {
    Tmks_CustomEdit::SetDataField(v);
    LookUp()->SetDataField(v);
}

void Tmks_DBLookUpEdit::SetKeyFieldNames(const std::string& v) {
    Tmks_CustomEdit::SetKeyFieldNames(v);
    // The key field is the one whose value is stored, the list field set below is the one shown in
    // the drop-down.
    LookUp()->SetKeyField(v);
}

void Tmks_DBLookUpEdit::SetListFieldNames(const std::string& v) {
    Tmks_CustomEdit::SetListFieldNames(v);
    LookUp()->SetListField(v);
}

vcl::TDBLookupComboBox* Tmks_DBLookUpEdit::LookUp() const {
    return static_cast<vcl::TDBLookupComboBox*>(Editor());
}

Tmks_DBDateTime::Tmks_DBDateTime(vcl::TWinControl* owner) : Tmks_CustomEdit(owner) {
    // No key handler is attached, so typing a date does not lead to CheckValue.
    InstallEditor(new vcl::TDBDateTimeEdit(this), 4);
}

vcl::TDBDateTimeEdit* Tmks_DBDateTime::DateEdit() const {
    return static_cast<vcl::TDBDateTimeEdit*>(Editor());
}

Tmks_DBCheckBox::Tmks_DBCheckBox(vcl::TWinControl* owner) : Tmks_CustomEdit(owner) {
    auto* box = new vcl::TDBCheckBox(this);
    box->SetTransparent(true);
    InstallEditor(box, 5);
}

vcl::TDBCheckBox* Tmks_DBCheckBox::CheckBox() const {
    return static_cast<vcl::TDBCheckBox*>(Editor());
}

// ---------------------------------------------------------------------------------------------------

std::string CheckedTextsAsSqlList(const std::vector<std::string>& texts) {
    // Bare NULL without quotes, so that an empty choice reaches SQL as a null and not as a text.
    if (texts.empty()) return "NULL";
    std::string list;
    // Builds the inside of a quoted SQL literal, hence the doubled quotes: a and b give
    // '(''a'',''b'')', whose value is ('a','b'). A quote within a text is undoubled twice, once
    // for the outer literal and once for the inner one, so it is written four times.
    for (const auto& t : texts)
        list += "''" + rtl::StringReplace(t, "'", "''''", rtl::rfReplaceAll) + "'',";
    // Drops the comma after the last text; the list cannot be empty here because of the early
    // return.
    list.pop_back();
    return "'(" + list + ")'";
}

} // namespace common
