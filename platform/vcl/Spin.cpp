/*
 * Implements a numeric edit whose value lives in its text: reading parses and limits the text,
 * writing formats a limited number back. Arrow keys, the two painted buttons and the wheel step
 * the value, while typed text may stay out of range until focus leaves.
 */
#include "vcl/Spin.h"

#include <algorithm>

#include "rtl/Strings.h"

namespace vcl {

TSpinEdit::TSpinEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
    SetBounds(0, 0, 121, 22);
    SetText("0");
}

int TSpinEdit::CheckValue(int v) const {
    // Both limits at zero mean no limits. A maximum below the minimum is raised to it, so limits 5
    // and 0 turn any value into 5.
    if (minValue_ == 0 && maxValue_ == 0) return v;
    return std::clamp(v, minValue_, std::max(minValue_, maxValue_));
}

int TSpinEdit::Value() const {
    std::int32_t v = 0;
    if (!rtl::TryStrToInt(rtl::Trim(text_), v)) v = minValue_;
    return CheckValue(v);
}

void TSpinEdit::SetValue(int v) {
    SetText(std::to_string(CheckValue(v)));
}

void TSpinEdit::SetMinValue(int v) {
    minValue_ = v;
    SetValue(Value());
}
void TSpinEdit::SetMaxValue(int v) {
    maxValue_ = v;
    SetValue(Value());
}

void TSpinEdit::KeyDown(int& key, TShiftState shift) {
    if (key == VK_UP) {
        StepUp();
        // The base handler still runs but sees no key, so it does not act on the arrow as well.
        key = 0;
    } else if (key == VK_DOWN) {
        StepDown();
        key = 0;
    }
    TCustomEdit::KeyDown(key, shift);
}

void TSpinEdit::KeyPress(std::string& key) {
    // digits, a leading minus and the editing keys only
    if (!key.empty() && static_cast<unsigned char>(key[0]) >= 32 && !(key[0] >= '0' && key[0] <= '9') &&
        key != "-") {
        TWinControl::KeyPress(key);
        return;
    }
    TCustomEdit::KeyPress(key);
}

void TSpinEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomEdit::MouseDown(button, shift, x, y);
    // The 16 pixel strip and the split at half height must match the rectangles in Paint.
    if (!IsEnabled() || button != mbLeft || x < width_ - 16) return;
    if (y < height_ / 2)
        StepUp();
    else
        StepDown();
}

bool TSpinEdit::MouseWheel(TShiftState shift, int delta, TPoint pos) {
    if (TControl::MouseWheel(shift, delta, pos)) return true;
    SetValue(Value() + (delta > 0 ? increment_ : -increment_));
    return true;
}

void TSpinEdit::DoExit() {
    // Normalises what was typed before the base class handles the exit: with limits 1 and 10, "50"
    // becomes "10" and "abc" becomes "1".
    SetValue(Value());
    TCustomEdit::DoExit();
}

void TSpinEdit::Paint(TCanvas& canvas) {
    TCustomEdit::Paint(canvas);
    TRect up{width_ - 16, 1, width_ - 1, height_ / 2};
    TRect down{width_ - 16, height_ / 2, width_ - 1, height_ - 1};
    for (TRect r : {up, down}) {
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(clBtnFace);
        canvas.FillRect(r);
        TRect f = r;
        Frame3D(canvas, f, clBtnHighlight, clBtnShadow, 1);
    }
}

} // namespace vcl
