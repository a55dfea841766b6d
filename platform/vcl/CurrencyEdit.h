#pragma once
// The currency (calculator) editor: a number edited as text and shown in its DisplayFormat
// (",0.00;-,0.00": two decimals with thousands; ",0.000;(,0.000)": negatives in brackets), kept
// inside MinValue..MaxValue (no limits while both are 0). TDBCurrencyEdit is its data-aware form:
// the field's value shown formatted, the typed value written to the field on exit or post.

#include <optional>
#include <string>

#include "vcl/DBCtrls.h"
#include "vcl/StdCtrls.h"

namespace vcl {

class TCurrencyFormat {
public:
    double MinValue() const { return min_; }
    void SetMinValue(double v) { min_ = v; }
    double MaxValue() const { return max_; }
    void SetMaxValue(double v) { max_ = v; }
    const std::string& DisplayFormat() const { return format_; }
    void SetDisplayFormat(const std::string& v) { format_ = v; }
    // The value kept inside the limits.
    double Clamp(double v) const;
    std::string Format(double v) const;
    // The typed text as a value: blanks and thousands separators dropped, ',' or '.' as the decimal
    // separator, "(x)" or "-x" negative; empty text is no value; text that is no number raises
    // EConvertError.
    static std::optional<double> Parse(const std::string& text);

private:
    double min_ = 0;
    double max_ = 0;
    std::string format_ = ",0.00;-,0.00";
};

class TCurrencyEdit : public TCustomEdit, public TCurrencyFormat {
public:
    explicit TCurrencyEdit(TComponent* AOwner);
    // The typed text's value (clamped), as soon as it is typed; text that is no number gives the value
    // the edit had.
    double Value() const;
    void SetValue(double v); // clamped; shows the formatted text
    void SetDisplayFormat(const std::string& v);
    // The typed text becomes the value (clamped) and is shown formatted; text that is no number
    // raises EConvertError and keeps the value.
    void ValidateEdit();
    void DoExit() override;
    TNotifyEvent OnValueChanged;

private:
    double value_ = 0;
};

class TDBCurrencyEdit : public TDBEdit, public TCurrencyFormat {
public:
    explicit TDBCurrencyEdit(TComponent* AOwner);
    void SetDisplayFormat(const std::string& v);

private:
    void ShowField();
};

} // namespace vcl
