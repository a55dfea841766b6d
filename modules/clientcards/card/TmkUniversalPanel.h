#pragma once
// The card window's floating panels: TmkUniversalPanel (a flat Raize panel created hidden in its
// owner) with its caption frame Txumfr_NonModalPanels (Txumfr_NonModalPanels.vfm): an 18-pixel strip
// with a close area at the left (its picture over it; hides the panel, never frees it), an icon and the caption; a press on
// the strip or the caption drags the panel (the system command 61458 sent to it). The caller sets the
// caption, the position and the size (the hosted frame's plus the strip) and docks its frame into the
// caption frame.

#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include <string>

namespace vcl {
class TImage;
template <class Form> class TMethodTable;
} // namespace vcl

namespace clientcards {

class Txumfr_NonModalPanels : public vcl::TFrame {
public:
    static constexpr int kStripHeight = 18;
    // Aligned to the whole of its owner and docked there; the owner is the panel it hides.
    explicit Txumfr_NonModalPanels(vcl::TWinControl* owner);

    vcl::TRzPanel* RzPanel1;
    vcl::TRzBackground* RzBackground28;
    vcl::TRzBackground* RzBackground1;
    vcl::TImage* IconImage;
    vcl::TImage* CloseImage; // over the close area
    vcl::TRzLabel* rzCaption;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& text);
    bool ShowIcon() const { return showIcon_; }
    void SetShowIcon(bool show);
    void RzBackground28Click(vcl::TObject* Sender);
    void StripMouseDown(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);

private:
    static const vcl::TMethodTable<Txumfr_NonModalPanels>& Methods();
    vcl::TWinControl* panel_;
    std::string caption_;
    bool showIcon_ = true;
};

class TmkUniversalPanel : public vcl::TRzPanel {
public:
    // Hidden, docked into its owner.
    explicit TmkUniversalPanel(vcl::TWinControl* owner);
    Txumfr_NonModalPanels* CaptionFrame() const { return frame_; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& text);
    bool ShowIcon() const { return showIcon_; }
    void SetShowIcon(bool show);
    // Docks a frame under the strip: the panel takes the frame's width and its height plus the strip.
    void Dock(vcl::TControl& frame);

private:
    Txumfr_NonModalPanels* frame_;
    std::string caption_;
    bool showIcon_ = false;
};

} // namespace clientcards
