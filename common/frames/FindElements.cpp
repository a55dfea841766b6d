// The captioned container, the search box and the labelled search and date editors.

#include "common/frames/FindElements.h"

#include "vcl/VendorClasses.h"

namespace common {

// ---------------------------------------------------------------------------------------------------
// the labelled editors

Tmks_FindEdit::Tmks_FindEdit(vcl::TWinControl* owner) : Tmks_CustomEdit(owner) {
    // The editor is created with this element as its owner and then handed to InstallEditor; from
    // then on it is reached through Editor().
    auto* edit = new vcl::TcxTextEdit(this);
    InstallEditor(edit, 0);
    edit->OnKeyUp = [this](vcl::TObject*, int&, vcl::TShiftState) { EditKeyUp(); };
}

// The cast is unchecked. It holds because the constructor installs a TcxTextEdit, so installing
// another editor class in this element would break it.
vcl::TcxTextEdit* Tmks_FindEdit::Edit() const {
    return static_cast<vcl::TcxTextEdit*>(Editor());
}

Tmks_Datetime::Tmks_Datetime(vcl::TWinControl* owner) : Tmks_CustomEdit(owner) {
    auto* edit = new vcl::TcxDateEdit(this);
    InstallEditor(edit, 1);
    // Key and shift state are dropped here; EditKeyUp is told only that a key was released.
    edit->OnKeyUp = [this](vcl::TObject*, int&, vcl::TShiftState) { EditKeyUp(); };
    SetUnitText("");
}

// Unchecked like Tmks_FindEdit::Edit(), and valid only while the installed editor is the
// TcxDateEdit from the constructor.
vcl::TcxDateEdit* Tmks_Datetime::DateEdit() const {
    return static_cast<vcl::TcxDateEdit*>(Editor());
}

// ---------------------------------------------------------------------------------------------------
// Tmks_CaptionPanel

Tmks_CaptionPanel::Tmks_CaptionPanel(vcl::TComponent* owner) : vcl::TPanel(owner) {
    SetBevelInner(vcl::bvNone);
    SetBevelOuter(vcl::bvNone);
    // The qualified name matters: this class's own SetCaption writes to captionBar_, which is
    // still null at this point.
    vcl::TPanel::SetCaption(""); // the panel itself shows no text
    captionBar_ = new vcl::TRzPanel(this);
    captionBar_->SetParent(this);
    captionBar_->SetAlign(vcl::alTop);
    captionBar_->SetParentColor(false);
    // The three setters dereference captionBar_, so they have to come after its creation.
    SetCaption("Заголовок панели");
    SetCaptionColor(vcl::RGB(65, 65, 65));
    SetCaptionFontColor(vcl::RGB(183, 183, 183));
}

Tmks_CaptionPanel::~Tmks_CaptionPanel() {
    delete captionBar_;
    captionBar_ = nullptr;
}

// The text is stored before the strip is touched, so Caption() returns the requested text even if
// the strip throws.
void Tmks_CaptionPanel::SetCaption(const std::string& text) {
    if (text != caption_) caption_ = text;
    try {
        captionBar_->SetCaption(caption_);
    } catch (const std::exception&) {
    }
}

// A first call with clBlack equals the field's initial value, yet the strip still receives it,
// since only the store depends on the comparison.
void Tmks_CaptionPanel::SetCaptionColor(vcl::TColor color) {
    if (color != captionColor_) captionColor_ = color;
    try {
        captionBar_->SetColor(captionColor_);
    } catch (const std::exception&) {
    }
}

void Tmks_CaptionPanel::SetCaptionFontColor(vcl::TColor color) {
    if (color != captionFontColor_) captionFontColor_ = color;
    try {
        // The strip is detached from its parent's font first, so that a later font change in the
        // parent does not replace this colour.
        captionBar_->SetParentFont(false);
        captionBar_->Font().SetColor(captionFontColor_);
        captionBar_->Invalidate();
    } catch (const std::exception&) {
    }
}

// ---------------------------------------------------------------------------------------------------
// Tmks_FindPanel

Tmks_FindPanel::Tmks_FindPanel(vcl::TComponent* owner) : vcl::TPanel(owner) {
    SetBevelInner(vcl::bvNone);
    SetBevelOuter(vcl::bvNone);
    SetCaption("");
    findEdit_ = new Tmks_FindEdit(this);
    findEdit_->SetAlign(vcl::alTop);
    findEdit_->SetBevelInner(vcl::bvNone);
    findEdit_->SetBevelOuter(vcl::bvNone);
    findEdit_->SetUnitText("");
    findEdit_->SetCaption("Поиск:");
    // The inner editor can be placed here because the Tmks_FindEdit constructor has already
    // installed it.
    findEdit_->Editor()->SetLeft(20);
    findEdit_->Editor()->SetWidth(300);
}

Tmks_FindPanel::~Tmks_FindPanel() {
    delete findEdit_;
    findEdit_ = nullptr;
}

} // namespace common
