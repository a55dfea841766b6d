#pragma once
// The chrome of every pop-up panel and floating list: a dark caption bar (close area, icon, caption,
// top-right sizing grip), a button bar with "ОК", "Отмена" and "Применить", a status bar that is the
// bottom-right sizing grip while the buttons are hidden, and two hidden model panels whose border
// styles element classes copy. Its components come from Tfr_mkCustomForm.vfm.
//
// It moves and sizes the control that owns it through the window system's commands, sent to the owner:
// a mouse move over the caption sends SC_DRAGMOVE (0xF012) whatever the buttons; over the button bar or
// the status bar with exactly the left button SC_SIZE_BOTTOMRIGHT (0xF008); over the top-right grip
// with exactly the left button SC_SIZE_TOPRIGHT (0xF005). A double-click on the caption stretches the
// owner over its parent's client area (and leaves it unaligned there); the next gives its size back.
// Every step that touches the owner or the bars swallows its own failure.

#include "vcl/Forms.h"

#include <string>

namespace vcl {
class TRzPanel;
class TRzBackground;
class TRzLabel;
class TRzButton;
class TImage;
class TStatusBar;
template <class Form> class TMethodTable;
} // namespace vcl

namespace common {

class Tfr_mkCustomForm : public vcl::TFrame {
public:
    // Fills the owner's client area, placed inside it; buttons hidden, status bar shown.
    explicit Tfr_mkCustomForm(vcl::TWinControl* owner);
    ~Tfr_mkCustomForm() override;

    vcl::TRzPanel* RzPanel5;
    vcl::TRzPanel* RzPanel9;
    vcl::TRzBackground* RzBackground4;
    vcl::TImage* IconImage;
    vcl::TRzLabel* rzCaption;
    vcl::TRzBackground* rzBgTopCaption;
    vcl::TRzBackground* rzBgRightTop;
    vcl::TRzPanel* rzBtnPanel;
    vcl::TRzButton* rzBtnOk;
    vcl::TRzButton* rzBtnCancel;
    vcl::TRzButton* rzBtnSet;
    vcl::TStatusBar* rzStatusBr;
    vcl::TRzPanel* rzEtalonPanel;
    vcl::TRzPanel* rzEtalonPanel2;

    const std::string& FormCaption() const { return caption_; }
    void SetCaption(const std::string& text);
    bool ShowButtons() const { return showButtons_; }
    // The button bar shows exactly when true, the status bar exactly when false, on every call.
    void SetShowButtons(bool value);
    bool Maximized() const { return maximized_; }
    int SavedWidth() const { return savedWidth_; }
    int SavedHeight() const { return savedHeight_; }

    // Hides the owner.
    virtual void CloseForm();
    // Hooks for users of the frame; the base bodies close the form. The frame's own handlers do not
    // call them.
    virtual void DoOk();
    virtual void DoCancel();
    virtual void DoApply();

    void RzBackground4Click(vcl::TObject* Sender);
    void rzBtnOkClick(vcl::TObject* Sender);
    void rzBtnCancelClick(vcl::TObject* Sender);
    void rzBtnSetClick(vcl::TObject* Sender);
    void rzBgTopCaptionDblClick(vcl::TObject* Sender);

private:
    static const vcl::TMethodTable<Tfr_mkCustomForm>& Methods();
    vcl::TControl* OwnerControl() const;
    void SendToOwner(vcl::TObject* sender, unsigned command);
    void CaptionMouseMove(vcl::TObject* Sender, vcl::TShiftState Shift, int X, int Y);
    void BottomMouseMove(vcl::TObject* Sender, vcl::TShiftState Shift, int X, int Y);
    void TopRightMouseMove(vcl::TObject* Sender, vcl::TShiftState Shift, int X, int Y);

    std::string caption_;
    bool showButtons_ = false;
    bool maximized_ = false;
    int savedWidth_ = 0, savedHeight_ = 0;
};

} // namespace common
