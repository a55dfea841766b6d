// The pop-up form panel: close protocol and geometry.

#include "common/foundation/FormPanel.h"

#include "common/foundation/Quietly.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "vcl/VendorClasses.h"

#include "rtl/Exception.h"
#include "vcl/Forms.h"
#include "vcl/TypInfo.h"

namespace common {


// The chrome is created before SetShowButtons and BindFormButtons because both reach through
// form_.
TmkS_CustomFormPanel::TmkS_CustomFormPanel(vcl::TWinControl* owner) : vcl::TPanel(owner) {
    SetParent(owner);
    SetBevelInner(vcl::bvNone);
    SetBevelOuter(vcl::bvNone);
    form_ = new Tfr_mkCustomForm(this);
    SetShowButtons(false);
    modalMode_ = false;
    BindFormButtons();
    CanClose = true;
}

TmkS_CustomFormPanel::~TmkS_CustomFormPanel() {
    Destroying();
}

// The lambdas capture this, so they must not outlive the panel. All four assignments share one
// Quietly, so a failure at one of them skips the rest.
void TmkS_CustomFormPanel::BindFormButtons() {
    Quietly([&] {
        form_->RzBackground4->OnClick = [this](vcl::TObject* s) { BackgroundClick(s); };
        form_->rzBtnOk->OnClick = [this](vcl::TObject* s) { OkClick(s); };
        form_->rzBtnCancel->OnClick = [this](vcl::TObject* s) { CancelClick(s); };
        form_->rzBtnSet->OnClick = [this](vcl::TObject* s) { ApplyClick(s); };
    });
}

// The chrome gets the text even when it equals the stored one, so a chrome whose caption was
// changed elsewhere is brought back in line.
void TmkS_CustomFormPanel::SetCaption(const std::string& text) {
    if (text != caption_) caption_ = text;
    Quietly([&] { form_->SetCaption(text); });
}

// The height is applied even when the number is unchanged. ShowModalOver shrinks the panel without
// touching panelHeight_, and setting the same height again restores it.
void TmkS_CustomFormPanel::SetPanelHeight(int height) {
    if (height != panelHeight_) panelHeight_ = height;
    SetHeight(panelHeight_);
}

void TmkS_CustomFormPanel::SetPanelWidth(int width) {
    if (width != panelWidth_) panelWidth_ = width;
    SetWidth(panelWidth_);
}

void TmkS_CustomFormPanel::SetPanelSize(int width, int height) {
    SetPanelWidth(width);
    SetPanelHeight(height);
}

// The constructor passes false while showButtons_ is already false, so the chrome has to be told
// outside the comparison.
void TmkS_CustomFormPanel::SetShowButtons(bool v) {
    if (v != showButtons_) showButtons_ = v;
    Quietly([&] { form_->SetShowButtons(v); });
}

// Each step has its own Quietly, so an owner that refuses to grow still gets the panel centred. An
// owner 300 wide with a panel 400 wide grows to 430, and the panel's left becomes 15.
void TmkS_CustomFormPanel::CenterInOwner() {
    auto* owner = dynamic_cast<vcl::TControl*>(Owner());
    if (!owner) return;
    if (owner->Width() < Width()) Quietly([&] { owner->SetWidth(Width() + 30); });
    if (owner->Height() < Height()) Quietly([&] { owner->SetHeight(Height() + 30); });
    Quietly([&] { SetLeft((owner->Width() - Width()) / 2); });
    Quietly([&] { SetTop((owner->Height() - Height()) / 2); });
}

void TmkS_CustomFormPanel::CenterOnScreen() {
    Quietly([&] { SetLeft((vcl::Screen->Width() - Width()) / 2); });
    Quietly([&] { SetTop((vcl::Screen->Height() - Height()) / 2); });
}

void TmkS_CustomFormPanel::ShowModalOver() {
    // Set before the null check, so a BlockedControl assigned later is still enabled when the
    // panel closes.
    modalMode_ = true;
    vcl::TControl* blocked = BlockedControl;
    if (!blocked) return; // nothing to block: the steps on the control end silently
    Quietly([&] { blocked->SetEnabled(false); });
    Quietly([&] {
        // Shrinking comes first because the centring below reads the new size. For a control of
        // 600 by 400 and a panel of 800 by 300, the width becomes 595, left 2 and top 50.
        if (blocked->Width() < Width()) SetWidth(blocked->Width() - 5);
        if (blocked->Height() < Height()) SetHeight(blocked->Height() - 5);
        SetTop((blocked->Height() - Height()) / 2);
        SetLeft((blocked->Width() - Width()) / 2);
    });
}

void TmkS_CustomFormPanel::BackgroundClick(vcl::TObject*) {
    CanClose = true;
    ClosePanel();
}

// The base DoOk already closes the panel, so AfterOk then runs with it hidden and the last
// ClosePanel merely repeats the step. AfterOk also runs after a DoOk that refused, so an override
// that needs accepted input must test CanClose.
void TmkS_CustomFormPanel::OkClick(vcl::TObject*) {
    DoOk();
    AfterOk();
    ClosePanel();
}

void TmkS_CustomFormPanel::CancelClick(vcl::TObject*) {
    DoCancel();
    ClosePanel();
}

void TmkS_CustomFormPanel::ApplyClick(vcl::TObject*) {
    DoApply();
    ClosePanel();
}

// BlockedControl is read at closing time, so it must still point to a living control or be null.
void TmkS_CustomFormPanel::ClosePanel() {
    if (!CanClose) return;
    SetVisible(false);
    if (modalMode_ && BlockedControl) Quietly([&] { BlockedControl->SetEnabled(true); });
}

void TmkS_CustomFormPanel::DoOk() {
    ClosePanel();
}

// An override has to set CanClose or call this one, otherwise a refusal left by an earlier OK also
// keeps Cancel from closing.
void TmkS_CustomFormPanel::DoCancel() {
    CanClose = true;
    ClosePanel();
}

void TmkS_CustomFormPanel::DoApply() {
    ClosePanel();
}

// The panel as a class of the form files: the screen that holds it designs its place, size, caption and
// buttons; its content is made by the code that fills it.
namespace {
// The initialiser of this constant does the registering, so no explicit call is needed.
const bool formPanelRegistered = [] {
    vcl::RegisterStandardClasses();
    vcl::TClassInfo info;
    info.Name = "TmkS_CustomFormPanel";
    info.Parent = "TPanel";
    info.Create = [](vcl::TComponent* owner) -> vcl::TComponent* {
        return new TmkS_CustomFormPanel(dynamic_cast<vcl::TWinControl*>(owner));
    };
    // The cast also accepts objects of classes derived from the panel.
    info.IsInstance = [](const vcl::TPersistent& o) {
        return dynamic_cast<const TmkS_CustomFormPanel*>(&o) != nullptr;
    };
    info.Properties = {
        vcl::StrProp("Caption", &TmkS_CustomFormPanel::Caption, &TmkS_CustomFormPanel::SetCaption),
        vcl::IntProp("PanelWidth", &TmkS_CustomFormPanel::PanelWidth, &TmkS_CustomFormPanel::SetPanelWidth,
                     0),
        vcl::IntProp("PanelHeight", &TmkS_CustomFormPanel::PanelHeight, &TmkS_CustomFormPanel::SetPanelHeight,
                     0),
        vcl::BoolProp("ShowButtons", &TmkS_CustomFormPanel::ShowButtons,
                      &TmkS_CustomFormPanel::SetShowButtons, false),
    };
    vcl::TClassRegistry::Instance().Register(std::move(info));
    return true;
}();
} // namespace

} // namespace common
