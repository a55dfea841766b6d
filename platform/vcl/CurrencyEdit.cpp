/*
 * Turns typed currency text into a clamped double and back, for a plain editor and a field-bound
 * one. TCurrencyFormat holds the limits and the format and does the parsing for both.
 * TCurrencyEdit keeps its number in value_; leaving the control commits the text through
 * ValidateEdit() and SetValue(). TDBCurrencyEdit keeps no number of its own: its link handlers
 * move the value between the field and the text.
 */
#include "vcl/CurrencyEdit.h"

#include <algorithm>

#include "data/Fields.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"

namespace vcl {

double TCurrencyFormat::Clamp(double v) const {
    if (min_ == 0 && max_ == 0) return v;
    return std::clamp(v, std::min(min_, max_), std::max(min_, max_));
}

std::string TCurrencyFormat::Format(double v) const {
    return rtl::FormatFloat(format_, v);
}

// Brackets only set a flag, and with both separators present the earlier kind is erased:
// "(1,234.50)" becomes "1234.50" and returns -1234.5.
std::optional<double> TCurrencyFormat::Parse(const std::string& text) {
    std::string t;
    bool negative = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == '\t') continue;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0) {
            ++i; // no-break space, the thousands separator
            continue;
        }
        if (c == '(' || c == ')') {
            negative = true;
            continue;
        }
        t += static_cast<char>(c);
    }
    if (t.empty()) return std::nullopt;
    // with both separators, the last one is the decimal separator
    auto comma = t.rfind(','), dot = t.rfind('.');
    if (comma != std::string::npos && dot != std::string::npos) {
        char thousands = comma < dot ? ',' : '.';
        t.erase(std::remove(t.begin(), t.end(), thousands), t.end());
    }
    double v = rtl::StrToFloat(t);
    return negative ? -std::abs(v) : v;
}

// ---- TCurrencyEdit

TCurrencyEdit::TCurrencyEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
    TCustomEdit::SetText(Format(0));
}

double TCurrencyEdit::Value() const {
    if (Text() == Format(value_)) return value_; // shown as it is kept (with its full precision)
    try {
        const auto v = Parse(Text());
        return Clamp(v ? *v : 0);
    } catch (const rtl::EConvertError&) {
        return value_;
    }
}

void TCurrencyEdit::SetValue(double v) {
    v = Clamp(v);
    bool changed = v != value_;
    // Stored before the event fires, so a handler that calls Value() gets the new number.
    value_ = v;
    TCustomEdit::SetText(Format(v));
    if (changed && OnValueChanged && !IsLoading()) OnValueChanged(this);
}

void TCurrencyEdit::SetDisplayFormat(const std::string& v) {
    TCurrencyFormat::SetDisplayFormat(v);
    TCustomEdit::SetText(Format(value_));
}

void TCurrencyEdit::ValidateEdit() {
    auto v = Parse(Text());
    SetValue(v ? *v : 0);
}

void TCurrencyEdit::DoExit() {
    // Text that is no number throws here, and the base exit handling is then skipped.
    ValidateEdit();
    TCustomEdit::DoExit();
}

// ---- TDBCurrencyEdit

TDBCurrencyEdit::TDBCurrencyEdit(TComponent* AOwner) : TDBEdit(AOwner) {
    // Both handlers replace the ones the TDBEdit constructor has just set. Empty text writes null,
    // not zero.
    link_.OnDataChange = [this] { ShowField(); };
    link_.OnUpdateData = [this] {
        data::TField* f = Field();
        if (!f) return;
        auto v = Parse(Text());
        if (!v)
            f->Clear();
        else
            f->SetAsFloat(Clamp(*v));
    };
}

void TDBCurrencyEdit::SetDisplayFormat(const std::string& v) {
    TCurrencyFormat::SetDisplayFormat(v);
    ShowField();
}

void TDBCurrencyEdit::ShowField() {
    data::TField* f = Field();
    std::string t;
    // During an edit the field's plain text is shown, without the display format.
    if (f && !f->IsNull()) t = link_.Editing() ? f->Text() : Format(f->AsFloat());
    TCustomEdit::SetText(t);
}

} // namespace vcl
