/*
 * Builds a floating panel from an outer container and an inner frame read from a form file, and
 * turns mouse events on the frame into window commands for the container. The container creates
 * the frame, stretches it over its client area and then enters itself as the frame's Container.
 * Until that assignment the move, size and hide handlers have no effect.
 */
#include "common/reception/TmyConteinerPanel.h"

#include "vcl/StatusControls.h"

namespace common {

const vcl::TMethodTable<Tfrmxum_seePanel>& Tfrmxum_seePanel::Methods() {
    static const vcl::TMethodTable<Tfrmxum_seePanel> table{
        {"HeaderMouseMove", &Tfrmxum_seePanel::HeaderMouseMove},
        {"RzBackground15Click", &Tfrmxum_seePanel::RzBackground15Click},
        {"StatusMouseDown", &Tfrmxum_seePanel::StatusMouseDown},
        {"StatusMouseMove", &Tfrmxum_seePanel::StatusMouseMove},
        {"StatusMouseUp", &Tfrmxum_seePanel::StatusMouseUp}};
    return table;
}

Tfrmxum_seePanel::Tfrmxum_seePanel(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // Reading the form creates the components, so it has to come before the lookups by name below.
    vcl::ReadFormFile(*this, "Tfrmxum_seePanel.vfm", Methods());
    using vcl::FindAs;
    RzPanel13 = FindAs<vcl::TRzPanel>(*this, "RzPanel13");
    RzBackground14 = FindAs<vcl::TRzBackground>(*this, "RzBackground14");
    RzBackground15 = FindAs<vcl::TRzBackground>(*this, "RzBackground15");
    RzLabel4 = FindAs<vcl::TRzLabel>(*this, "RzLabel4");
    rzCallsPanel = FindAs<vcl::TRzPanel>(*this, "rzCallsPanel");
    RzStatusBar1 = FindAs<vcl::TRzStatusBar>(*this, "RzStatusBar1");
    // Taking over the designed caption keeps the comparison in SetCaption true to the label;
    // otherwise a first call with an empty text would leave the designed one showing.
    caption_ = RzLabel4->Caption();
}

void Tfrmxum_seePanel::SetCaption(const std::string& text) {
    if (text == caption_) return;
    caption_ = text;
    RzLabel4->SetCaption(text);
}

void Tfrmxum_seePanel::HeaderMouseMove(vcl::TObject*, vcl::TShiftState, int, int) {
    if (!Container) return;
    // The pressed control holds the mouse capture, and the system's own move loop needs it
    // released first.
    vcl::ReleaseCapture();
    Container->Perform(vcl::WM_SYSCOMMAND, vcl::SC_DRAGMOVE, 0);
}

void Tfrmxum_seePanel::RzBackground15Click(vcl::TObject*) {
    if (Container) Container->Hide();
}

void Tfrmxum_seePanel::StatusMouseDown(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
    resizing_ = true;
}

void Tfrmxum_seePanel::StatusMouseMove(vcl::TObject*, vcl::TShiftState, int, int) {
    if (!resizing_ || !Container) return;
    vcl::ReleaseCapture();
    Container->Perform(vcl::WM_SYSCOMMAND, vcl::SC_SIZE_BOTTOMRIGHT, 0);
    // The system's sizing loop consumes the button release, so StatusMouseUp may not arrive;
    // without this reset the next plain mouse move would start sizing again.
    resizing_ = false;
}

void Tfrmxum_seePanel::StatusMouseUp(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
    resizing_ = false;
}

TmyConteinerPanel::TmyConteinerPanel(vcl::TComponent* owner) : vcl::TRzPanel(owner) {
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    inner_ = new Tfrmxum_seePanel(this);
    inner_->SetParent(this);
    inner_->SetAlign(vcl::alClient);
    inner_->Container = this;
}

} // namespace common
