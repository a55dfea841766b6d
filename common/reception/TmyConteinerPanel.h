#pragma once
// TmyConteinerPanel with its inner frame Tfrmxum_seePanel: a movable, resizable, closable panel that
// floats inside the reception window and holds another frame, which the host docks into the inner
// frame's client panel rzCallsPanel. Dragging the header (background or caption) sends the container the
// system command 61458 (move by the caption); pressing the status bar and moving the mouse sends 61448
// (size from the bottom-right corner), once per press; the close picture hides the container, the hosted
// frame stays alive.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include <string>

namespace vcl {
class TRzStatusBar;
}

namespace common {

class Tfrmxum_seePanel : public vcl::TFrame {
public:
    explicit Tfrmxum_seePanel(vcl::TComponent* owner);

    // Stores the text and shows it in RzLabel4 when it differs from the stored one.
    void SetCaption(const std::string& text);
    const std::string& CaptionText() const { return caption_; }
    // The control it moves, resizes and hides (its container).
    vcl::TControl* Container = nullptr;
    bool Resizing() const { return resizing_; }

    vcl::TRzPanel* RzPanel13 = nullptr;
    vcl::TRzBackground* RzBackground14 = nullptr;
    vcl::TRzBackground* RzBackground15 = nullptr;
    vcl::TRzLabel* RzLabel4 = nullptr;
    vcl::TRzPanel* rzCallsPanel = nullptr;
    vcl::TRzStatusBar* RzStatusBar1 = nullptr;

protected:
    static const vcl::TMethodTable<Tfrmxum_seePanel>& Methods();
    void HeaderMouseMove(vcl::TObject* Sender, vcl::TShiftState Shift, int X, int Y);
    void RzBackground15Click(vcl::TObject* Sender);
    void StatusMouseDown(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);
    void StatusMouseMove(vcl::TObject* Sender, vcl::TShiftState Shift, int X, int Y);
    void StatusMouseUp(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);

private:
    std::string caption_;
    bool resizing_ = false;
};

class TmyConteinerPanel : public vcl::TRzPanel {
public:
    explicit TmyConteinerPanel(vcl::TComponent* owner);
    Tfrmxum_seePanel& Inner() { return *inner_; }

private:
    Tfrmxum_seePanel* inner_ = nullptr;
};

} // namespace common
