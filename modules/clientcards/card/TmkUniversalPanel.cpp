/*
 * Implements a hidden floating panel that shows another frame under a caption strip. The panel
 * creates its strip frame and passes caption and icon changes on to it, while the strip acts back
 * on the panel, hiding it on a close click and dragging it on a mouse press. Dock sizes the panel
 * around a hosted frame. The class is also registered with the form-file reader, so a window can
 * declare such panels in its design.
 */
#include "modules/clientcards/card/TmkUniversalPanel.h"

#include "common/foundation/ButtonPictures.h"

#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/TypInfo.h"

namespace clientcards {

const vcl::TMethodTable<Txumfr_NonModalPanels>& Txumfr_NonModalPanels::Methods() {
    static const vcl::TMethodTable<Txumfr_NonModalPanels> table{
        {"RzBackground28Click", &Txumfr_NonModalPanels::RzBackground28Click},
        {"StripMouseDown", &Txumfr_NonModalPanels::StripMouseDown}};
    return table;
}

Txumfr_NonModalPanels::Txumfr_NonModalPanels(vcl::TWinControl* owner) : vcl::TFrame(owner), panel_(owner) {
    vcl::ReadFormFile(*this, "Txumfr_NonModalPanels.vfm", Methods());
    RzPanel1 = vcl::FindAs<vcl::TRzPanel>(*this, "RzPanel1");
    RzBackground28 = vcl::FindAs<vcl::TRzBackground>(*this, "RzBackground28");
    RzBackground1 = vcl::FindAs<vcl::TRzBackground>(*this, "RzBackground1");
    IconImage = vcl::FindAs<vcl::TImage>(*this, "IconImage");
    CloseImage = vcl::FindAs<vcl::TImage>(*this, "CloseImage");
    common::ShowTablePicture(*CloseImage);
    common::ShowTablePicture(*IconImage);
    rzCaption = vcl::FindAs<vcl::TRzLabel>(*this, "rzCaption");
    SetParent(owner);
    SetAlign(vcl::alClient);
    SetCaption({}); // an empty request: the label keeps its text
    SetShowIcon(true);
}

void Txumfr_NonModalPanels::SetCaption(const std::string& text) {
    // The stored caption starts empty, so the constructor's empty request returns here and the
    // text from the form file survives.
    if (text == caption_) return;
    caption_ = text;
    rzCaption->SetCaption(text);
}

void Txumfr_NonModalPanels::SetShowIcon(bool show) {
    showIcon_ = show;
    IconImage->SetVisible(show);
    // The caption moves 16 pixels left, from 41 to 25, when the icon no longer takes up room
    // before it.
    rzCaption->SetLeft(show ? 41 : 25);
}

void Txumfr_NonModalPanels::RzBackground28Click(vcl::TObject*) {
    if (panel_) panel_->SetVisible(false);
}

void Txumfr_NonModalPanels::StripMouseDown(vcl::TObject* Sender, vcl::TMouseButton, vcl::TShiftState, int, int) {
    // The press has given the mouse capture to the clicked control; it must be released before the
    // system move command, or the panel would not follow the mouse.
    if (auto* control = dynamic_cast<vcl::TControl*>(Sender)) control->SetMouseCapture(false);
    if (panel_) panel_->Perform(vcl::WM_SYSCOMMAND, vcl::SC_DRAGMOVE, 0);
}

TmkUniversalPanel::TmkUniversalPanel(vcl::TWinControl* owner) : vcl::TRzPanel(owner) {
    SetParent(owner);
    SetVisible(false);
    SetBorderOuter(vcl::rfsFlat);
    SetFrameColor(static_cast<vcl::TColor>(14733257));
    SetColor(static_cast<vcl::TColor>(11974326));
    SetBounds(Left(), Top(), 350, 250);
    frame_ = new Txumfr_NonModalPanels(this);
    // The strip frame starts with its icon shown but the panel's own flag starts false. This call
    // brings the two into line, which matters because SetShowIcon forwards nothing but changes.
    frame_->SetShowIcon(false);
}

void TmkUniversalPanel::SetCaption(const std::string& text) {
    const bool changed = text != caption_;
    caption_ = text;
    if (changed) frame_->SetCaption(text);
}

void TmkUniversalPanel::SetShowIcon(bool show) {
    const bool changed = show != showIcon_;
    showIcon_ = show;
    if (changed) frame_->SetShowIcon(show);
}

void TmkUniversalPanel::Dock(vcl::TControl& frame) {
    // The size is read before the frame is aligned, since alClient then stretches it to its
    // parent. A 400 by 300 frame gives a panel of 400 by 318.
    const int width = frame.Width(), height = frame.Height();
    SetBounds(Left(), Top(), width, Txumfr_NonModalPanels::kStripHeight + height);
    frame.SetParent(frame_);
    frame.SetAlign(vcl::alClient);
}

// The floating panel as a class of the form files: the window designs its place, size, colour and strip;
// the frame it shows is docked by the code.
namespace {
// The initialiser runs during static initialisation, so the class is known before a window that
// uses it reads its form file.
const bool universalPanelRegistered = [] {
    vcl::RegisterStandardClasses();
    vcl::TClassInfo info;
    info.Name = "TmkUniversalPanel";
    info.Parent = "TRzPanel";
    info.Create = [](vcl::TComponent* owner) -> vcl::TComponent* {
        return new TmkUniversalPanel(dynamic_cast<vcl::TWinControl*>(owner));
    };
    info.IsInstance = [](const vcl::TPersistent& o) {
        return dynamic_cast<const TmkUniversalPanel*>(&o) != nullptr;
    };
    info.Properties = {
        vcl::StrProp("Caption", &TmkUniversalPanel::Caption, &TmkUniversalPanel::SetCaption),
        vcl::BoolProp("ShowIcon", &TmkUniversalPanel::ShowIcon, &TmkUniversalPanel::SetShowIcon, false),
    };
    vcl::TClassRegistry::Instance().Register(std::move(info));
    return true;
}();
} // namespace

} // namespace clientcards
