#pragma once
// The pop-up form panel: a panel placed over a screen with a close protocol and an optional modal mode
// that disables the screen underneath (BlockedControl) until the panel closes.
//
//   OK:         DoOk, AfterOk, ClosePanel     (a DoOk that finds bad input sets CanClose false first)
//   Cancel:     DoCancel (CanClose := true), ClosePanel
//   Apply:      DoApply, ClosePanel
//   close area: CanClose := true, ClosePanel
// ClosePanel hides the panel only while CanClose is true and, once the panel was shown modally
// (ModalMode is never reset), enables BlockedControl again. Steps that touch another control swallow
// their own failure.
//
// The panel holds the chrome (Form, a Tfr_mkCustomForm filling the panel): BindFormButtons points the
// chrome's close area and its three buttons at the panel's handlers, so the chrome's own click handlers
// never run inside a panel. A subclass puts its content frame inside Form.

#include "vcl/ExtCtrls.h"

#include <string>

namespace common {

class Tfr_mkCustomForm;

class TmkS_CustomFormPanel : public vcl::TPanel {
public:
    explicit TmkS_CustomFormPanel(vcl::TWinControl* owner);
    ~TmkS_CustomFormPanel() override;

    bool CanClose = true;
    bool ModalMode() const { return modalMode_; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& text);
    int PanelHeight() const { return panelHeight_; }
    int PanelWidth() const { return panelWidth_; }
    void SetPanelHeight(int height);
    void SetPanelWidth(int width);
    void SetPanelSize(int width, int height);
    bool ShowButtons() const { return showButtons_; }
    void SetShowButtons(bool v);
    vcl::TControl* BlockedControl = nullptr;
    // The chrome, owned by the panel.
    Tfr_mkCustomForm* Form() const { return form_; }
    void BindFormButtons();

    // An owner smaller than the panel grows to the panel's size + 30; then the panel is centred in it.
    void CenterInOwner();
    // Modal mode on, BlockedControl disabled; a panel larger than the control shrinks to its size - 5 and
    // is centred on it. The panel's visibility is left to the caller.
    void ShowModalOver();
    // Centred on the screen: left (screen width - width) / 2, top (screen height - height) / 2, in the
    // coordinates of the panel's parent; a failure of either step is ignored.
    void CenterOnScreen();

    // The handlers of the close area and the three buttons.
    void BackgroundClick(vcl::TObject* sender);
    void OkClick(vcl::TObject* sender);
    void CancelClick(vcl::TObject* sender);
    void ApplyClick(vcl::TObject* sender);

    virtual void ClosePanel();
    virtual void DoOk();
    virtual void DoCancel();
    virtual void DoApply();
    virtual void AfterOk() {}

private:
    Tfr_mkCustomForm* form_ = nullptr;
    bool modalMode_ = false;
    std::string caption_;
    int panelHeight_ = 0, panelWidth_ = 0;
    bool showButtons_ = false;
};

} // namespace common
