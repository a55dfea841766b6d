// The custom form frame: designed chrome, bars, caption, moving and sizing the owner.

#include "common/foundation/Tfr_mkCustomForm.h"

#include "common/foundation/Quietly.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace common {

const vcl::TMethodTable<Tfr_mkCustomForm>& Tfr_mkCustomForm::Methods() {
    static const vcl::TMethodTable<Tfr_mkCustomForm> table{
        {"RzBackground4Click", &Tfr_mkCustomForm::RzBackground4Click},
        {"rzBtnOkClick", &Tfr_mkCustomForm::rzBtnOkClick},
        {"rzBtnCancelClick", &Tfr_mkCustomForm::rzBtnCancelClick},
        {"rzBtnSetClick", &Tfr_mkCustomForm::rzBtnSetClick},
        {"rzBgTopCaptionDblClick", &Tfr_mkCustomForm::rzBgTopCaptionDblClick}};
    return table;
}

Tfr_mkCustomForm::Tfr_mkCustomForm(vcl::TWinControl* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_mkCustomForm.vfm", Methods());
    RzPanel5 = vcl::FindAs<vcl::TRzPanel>(*this, "RzPanel5");
    RzPanel9 = vcl::FindAs<vcl::TRzPanel>(*this, "RzPanel9");
    RzBackground4 = vcl::FindAs<vcl::TRzBackground>(*this, "RzBackground4");
    IconImage = vcl::FindAs<vcl::TImage>(*this, "IconImage");
    rzCaption = vcl::FindAs<vcl::TRzLabel>(*this, "rzCaption");
    rzBgTopCaption = vcl::FindAs<vcl::TRzBackground>(*this, "rzBgTopCaption");
    rzBgRightTop = vcl::FindAs<vcl::TRzBackground>(*this, "rzBgRightTop");
    rzBtnPanel = vcl::FindAs<vcl::TRzPanel>(*this, "rzBtnPanel");
    rzBtnOk = vcl::FindAs<vcl::TRzButton>(*this, "rzBtnOk");
    rzBtnCancel = vcl::FindAs<vcl::TRzButton>(*this, "rzBtnCancel");
    rzBtnSet = vcl::FindAs<vcl::TRzButton>(*this, "rzBtnSet");
    rzStatusBr = vcl::FindAs<vcl::TStatusBar>(*this, "rzStatusBr");
    rzEtalonPanel = vcl::FindAs<vcl::TRzPanel>(*this, "rzEtalonPanel");
    rzEtalonPanel2 = vcl::FindAs<vcl::TRzPanel>(*this, "rzEtalonPanel2");

    // A small close cross, centred in the close area.
    vcl::TBitmap& glyph = RzBackground4->Glyph();
    // LineTo does not paint its end point, so the lines aim one pixel past the 8 by 8 square: the
    // first covers (0,0) to (7,7), the second (7,0) to (0,7). Ending at (7,7) and (0,7) would lose
    // a corner pixel of each.
    glyph.SetSize(8, 8);
    glyph.Canvas().Brush().SetColor(vcl::TColor(0x00363636));
    glyph.Canvas().FillRect({0, 0, 8, 8});
    glyph.Canvas().Pen().SetColor(vcl::clWhite);
    glyph.Canvas().MoveTo(0, 0);
    glyph.Canvas().LineTo(8, 8);
    glyph.Canvas().MoveTo(7, 0);
    glyph.Canvas().LineTo(-1, 8);

    if (owner) {
        SetParent(owner);
        SetAlign(vcl::alClient);
    }
    // The caption label lies on the bar and receives its own mouse moves, so both share one
    // handler; otherwise dragging by the text would do nothing.
    auto caption = [this](vcl::TObject* s, vcl::TShiftState sh, int x, int y) { CaptionMouseMove(s, sh, x, y); };
    auto bottom = [this](vcl::TObject* s, vcl::TShiftState sh, int x, int y) { BottomMouseMove(s, sh, x, y); };
    rzBgTopCaption->OnMouseMove = caption;
    rzCaption->OnMouseMove = caption;
    rzBtnPanel->OnMouseMove = bottom;
    rzStatusBr->OnMouseMove = bottom;
    rzBgRightTop->OnMouseMove = [this](vcl::TObject* s, vcl::TShiftState sh, int x, int y) {
        TopRightMouseMove(s, sh, x, y);
    };
    // Runs after the lookups because it uses rzBtnPanel and rzStatusBr, and brings both bars in
    // line with the flag whatever visibility the form file gave them.
    SetShowButtons(false);
    maximized_ = false;
}

Tfr_mkCustomForm::~Tfr_mkCustomForm() {
    Destroying();
}

// Null when there is no owner or the owner is not a control; callers must check the result.
vcl::TControl* Tfr_mkCustomForm::OwnerControl() const {
    return dynamic_cast<vcl::TControl*>(Owner());
}

void Tfr_mkCustomForm::SetCaption(const std::string& text) {
    if (text != caption_) caption_ = text;
    rzCaption->SetCaption(text);
}

void Tfr_mkCustomForm::SetShowButtons(bool value) {
    showButtons_ = value;
    // Two separate Quietly calls, so a failure on one bar does not keep the other from being
    // switched.
    Quietly([&] { rzBtnPanel->SetVisible(value); });
    Quietly([&] { rzStatusBr->SetVisible(!value); });
}

// The owner is hidden, not freed, so it and this frame can be shown again. The click handlers
// reach this virtual method too, so an override changes what the close area and all three buttons
// do.
void Tfr_mkCustomForm::CloseForm() {
    Quietly([&] {
        if (auto* owner = OwnerControl()) owner->Hide();
    });
}

void Tfr_mkCustomForm::DoOk() {
    CloseForm();
}
void Tfr_mkCustomForm::DoCancel() {
    CloseForm();
}
void Tfr_mkCustomForm::DoApply() {
    CloseForm();
}

void Tfr_mkCustomForm::RzBackground4Click(vcl::TObject*) {
    CloseForm();
}
void Tfr_mkCustomForm::rzBtnOkClick(vcl::TObject*) {
    CloseForm();
}
void Tfr_mkCustomForm::rzBtnCancelClick(vcl::TObject*) {
    CloseForm();
}
void Tfr_mkCustomForm::rzBtnSetClick(vcl::TObject*) {
    CloseForm();
}

// The mouse capture has to be released before the command is sent: the window system runs its own
// move or size loop and needs the mouse for itself. The commands are a base value plus a direction
// in the low four bits, for example 0xF000 for sizing plus 8 for the bottom-right corner gives
// 0xF008.
void Tfr_mkCustomForm::SendToOwner(vcl::TObject* sender, unsigned command) {
    Quietly([&] {
        if (auto* c = dynamic_cast<vcl::TControl*>(sender)) c->SetMouseCapture(false);
        vcl::ReleaseCapture();
        if (auto* owner = OwnerControl()) owner->Perform(vcl::WM_SYSCOMMAND, command, 0);
    });
}

void Tfr_mkCustomForm::CaptionMouseMove(vcl::TObject* Sender, vcl::TShiftState, int, int) {
    SendToOwner(Sender, vcl::SC_DRAGMOVE);
}

void Tfr_mkCustomForm::BottomMouseMove(vcl::TObject* Sender, vcl::TShiftState Shift, int, int) {
    // The whole shift state is compared, so the left button together with Ctrl or another mouse
    // button starts no sizing.
    if (Shift == vcl::ssLeft) SendToOwner(Sender, vcl::SC_SIZE_BOTTOMRIGHT);
}

void Tfr_mkCustomForm::TopRightMouseMove(vcl::TObject* Sender, vcl::TShiftState Shift, int, int) {
    if (Shift == vcl::ssLeft) SendToOwner(Sender, vcl::SC_SIZE_TOPRIGHT);
}

// Toggles between the stretched and the saved size. An owner of 400 by 300 has those numbers
// stored, is stretched, and gets 400 by 300 back on the next double-click. Only the size is
// remembered: the owner keeps the left and top it has at that moment.
void Tfr_mkCustomForm::rzBgTopCaptionDblClick(vcl::TObject*) {
    Quietly([&] {
        vcl::TControl* owner = OwnerControl();
        if (maximized_) {
            // Cleared before SetBounds, so a failure there still leaves the frame ready to stretch
            // again.
            maximized_ = false;
            if (owner) owner->SetBounds(owner->Left(), owner->Top(), savedWidth_, savedHeight_);
            return;
        }
        if (!owner) return;
        savedWidth_ = owner->Width();
        savedHeight_ = owner->Height();
        owner->SetAlign(vcl::alClient);
        // alClient has already stretched the owner; alNone keeps those bounds but frees it to be
        // moved and sized.
        owner->SetAlign(vcl::alNone);
        // Set last, so if stretching fails the flag stays false and the next double-click tries
        // again.
        maximized_ = true;
    });
}

} // namespace common
