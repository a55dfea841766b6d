// Hints: the hint of the control under the mouse, shown on the popup layer after the application's
// hint pause and hidden after its hide pause (os timers, so a fake clock drives them in tests).

#include <algorithm>

#include "os/EventLoop.h"
#include "vcl/Forms.h"
#include "vcl/Popups.h"

namespace vcl {

std::string GetShortHint(const std::string& hint) {
    auto bar = hint.find('|');
    return bar == std::string::npos ? hint : hint.substr(0, bar);
}

std::string TControl::HintAt(TPoint p) const {
    std::string h = GetShortHint(Hint());
    if (OnHintAt) OnHintAt(const_cast<TControl*>(this), p, h);
    return h;
}

THintPopup::THintPopup(TControl* owner) : TPopupSurface(pkHint, owner) {}

void THintPopup::ShowAt(TPoint screen, const std::string& text) {
    text_ = text;
    TSize ext = TextExtentOf(font_, text);
    TRect work = Screen->WorkAreaRect();
    int w = ext.cx + 8, h = ext.cy + 4;
    int x = std::clamp(screen.X, 0, std::max(0, Screen->Width() - w));
    int y = screen.Y + 20;
    if (y + h > work.Bottom) y = screen.Y - h - 2;
    SetBounds(Bounds(x, y, w, h));
    Invalidate();
    Open();
}

void THintPopup::Paint(TCanvas& c) {
    TRect r{0, 0, BoundsRect().Width(), BoundsRect().Height()};
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(clInfoBk);
    c.FillRect(r);
    c.Brush().SetColor(clInfoText);
    c.FrameRect(r);
    c.SetFont(font_);
    c.Font().SetColor(clInfoText);
    c.Brush().SetStyle(bsClear);
    TRect tr = InflateRect(r, -4, -2);
    c.DrawText(text_, tr, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
}

namespace {

struct HintState {
    TRef<TControl> control;
    std::string text;
    TPoint at;
    THintPopup popup{nullptr};
    os::Timer show;
    os::Timer hide;
    HintState() {
        show.SetOneShot(true);
        hide.SetOneShot(true);
        show.OnTimer = [this] {
            if (!control || text.empty()) return;
            popup.ShowAt(at, text);
            hide.SetInterval(static_cast<std::uint32_t>(std::max(1, Application->HintHidePause())));
            hide.SetEnabled(true);
        };
        hide.OnTimer = [this] { popup.Close(); };
    }
};

HintState& State() {
    static auto* s = new HintState; // lives as long as the process (timers of the main loop)
    return *s;
}

} // namespace

THintPopup* ShownHint() {
    auto& s = State();
    return s.popup.IsOpen() ? &s.popup : nullptr;
}

void CancelHint() {
    auto& s = State();
    s.show.SetEnabled(false);
    s.hide.SetEnabled(false);
    s.popup.Close();
    s.control = nullptr;
    s.text.clear();
}

void TrackHint(TControl* c, TPoint local) {
    auto& s = State();
    std::string text;
    TControl* owner = nullptr;
    if (Application->ShowHint())
        for (TControl* h = c; h; h = h->Parent()) {
            if (!h->ShowHint()) continue;
            TPoint p = h == c ? local : h->ScreenToClient(c->ClientToScreen(local));
            text = h->HintAt(p);
            if (!text.empty()) {
                owner = h;
                break;
            }
        }
    if (!owner) {
        CancelHint();
        return;
    }
    if (owner == s.control.get() && text == s.text) return; // the same hint: shown or on its way
    bool wasShown = s.popup.IsOpen();
    s.popup.Close();
    s.hide.SetEnabled(false);
    s.control = owner;
    s.text = text;
    s.at = c->ClientToScreen(local);
    // once a hint is up, the next one follows at once
    s.show.SetInterval(static_cast<std::uint32_t>(std::max(1, wasShown ? 1 : Application->HintPause())));
    s.show.SetEnabled(true);
}

} // namespace vcl
