/*
 * Declares an integer editor on top of the plain edit: stepping reads the value, adds or subtracts
 * the increment and writes the sum back through SetValue.
 */
#pragma once
// A number editor with up and down buttons.

#include "vcl/StdCtrls.h"

namespace vcl {

class TSpinEdit : public TCustomEdit {
public:
    explicit TSpinEdit(TComponent* AOwner);
    int Value() const;
    void SetValue(int v);
    int MinValue() const { return minValue_; }
    void SetMinValue(int v);
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int v);
    int Increment() const { return increment_; }
    void SetIncrement(int v) { increment_ = v; }
    // MinValue = MaxValue = 0 means no limits.
    int CheckValue(int v) const;
    // The increment is stored as given, so a negative one swaps the directions: at 5 with
    // increment -1, StepUp asks for 4.
    void StepUp() { SetValue(Value() + increment_); }
    void StepDown() { SetValue(Value() - increment_); }
    void KeyDown(int& key, TShiftState shift) override;
    void KeyPress(std::string& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    bool MouseWheel(TShiftState shift, int delta, TPoint pos) override;
    void DoExit() override;
    void Paint(TCanvas& canvas) override;

private:
    int minValue_ = 0, maxValue_ = 0, increment_ = 1;
};

} // namespace vcl
