/*
 * Compiles an edit mask into positions_, one entry for each character shown, and edits by filling
 * or clearing the entries that take input. Rebuild then derives both the shown text and the
 * control's Text from that array, so it has to follow a change to the positions. A caret index is
 * also an index into positions_, because an entry is shown as exactly one character. Without a
 * mask the array is empty, and the methods hand over to the plain edit control and copy its text
 * into editText_.
 */
#include "vcl/Mask.h"

#include <algorithm>

#include "rtl/Encoding.h"
#include "rtl/Strings.h"

namespace vcl {

namespace {
bool IsDigit(char32_t c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char32_t c) {
    // Latin letters without accents and the Cyrillic block U+0400 to U+04FF; é (U+00E9) is not a
    // letter here.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0x400 && c <= 0x4FF);
}
// Works in code points, so that one element of the result matches one mask position whatever its
// length in UTF-8.
std::u32string Decode(const std::string& s) {
    std::u32string out;
    std::size_t i = 0;
    while (i < s.size())
        out += rtl::Utf8Next(s, i);
    return out;
}
std::string Encode(char32_t c) {
    std::string s;
    rtl::Utf8Append(s, c);
    return s;
}
} // namespace

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
TMaskEdit::TMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {}

void TCustomMaskEdit::SetEditMask(const std::string& mask) {
    // Saved before anything changes, since Rebuild below overwrites text_ with the new mask's
    // empty text.
    std::string oldText = text_;
    editMask_ = mask;
    positions_.clear();
    // Back to the defaults, so a mask without the later fields does not inherit those of the
    // previous mask.
    saveLiterals_ = true;
    blank_ = '_';
    leadingBlanks_ = false;
    std::u32string m = Decode(mask);
    // the fields after the mask: ";1;_" (the last ';' fields are taken from the end)
    std::size_t end = m.size();
    std::vector<std::u32string> fields;
    {
        std::u32string cur;
        for (std::size_t i = 0; i < m.size(); ++i) {
            // The backslash stays in the field with its character. An escaped ';' therefore does
            // not split the mask, and the loop over the body still sees the escape: "0\;0;0" gives
            // the fields "0\;0" and "0".
            if (m[i] == '\\' && i + 1 < m.size()) {
                cur += m[i];
                cur += m[++i];
            } else if (m[i] == ';') {
                fields.push_back(cur);
                cur.clear();
            } else
                cur += m[i];
        }
        // Also pushed when empty, so fields[0] exists even for an empty mask.
        fields.push_back(cur);
    }
    (void)end;
    std::u32string body = fields[0];
    // Only a leading '0' turns saving off; an empty or absent field leaves it on.
    if (fields.size() > 1 && !fields[1].empty()) saveLiterals_ = fields[1][0] != '0';
    if (fields.size() > 2 && !fields[2].empty()) blank_ = fields[2][0];
    // Stays in force from one case directive to the next and is copied into the positions between
    // them. In ">L<l" the first position gets 1 and the second -1; the directives themselves use
    // continue and add no position.
    int caseMode = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        char32_t c = body[i];
        Pos p;
        switch (c) {
        case '!':
            leadingBlanks_ = true;
            continue;
        case '>':
            // The pair is taken in either order, "><" or "<>", and both characters are consumed,
            // or the second would start a new case mode.
            if (i + 1 < body.size() && body[i + 1] == '<') {
                ++i;
                caseMode = 0;
            } else
                caseMode = 1;
            continue;
        case '<':
            if (i + 1 < body.size() && body[i + 1] == '>') {
                ++i;
                caseMode = 0;
            } else
                caseMode = -1;
            continue;
        case '\\':
            if (i + 1 < body.size()) {
                p.Literal = true;
                p.Ch = body[++i];
            }
            break;
        case 'L':
        case 'A':
        case 'C':
        case '0':
            p.Kind = static_cast<char>(c);
            p.Required = true;
            break;
        case 'l':
        case 'a':
        case 'c':
        case '9':
        case '#':
            p.Kind = static_cast<char>(c);
            break;
        case '_':
            p.Literal = true;
            p.Ch = ' ';
            break;
        default:
            p.Literal = true;
            p.Ch = c;
            break;
        }
        p.Case = caseMode;
        positions_.push_back(p);
    }
    Rebuild();
    // Fits the old text to the new mask; characters a position does not accept are dropped.
    if (!oldText.empty()) SetText(oldText);
}

bool TCustomMaskEdit::Accepts(const Pos& p, char32_t ch) const {
    switch (p.Kind) {
    case '0':
    case '9':
        return IsDigit(ch);
    case '#':
        return IsDigit(ch) || ch == '+' || ch == '-';
    case 'L':
    case 'l':
        return IsLetter(ch);
    case 'A':
    case 'a':
        return IsLetter(ch) || IsDigit(ch);
    case 'C':
    case 'c':
        return ch >= 32;
    default:
        return false;
    }
}

// Unfilled positions become spaces here, whereas Rebuild shows them as blank_. With "00-00;1;_"
// and only 12 entered, the shown text is "12-__" and Text is "12-" plus two spaces; with ";0" Text
// is "12" plus two spaces.
std::string TCustomMaskEdit::ComputeText() const {
    if (!IsMasked()) return editText_;
    std::string out;
    for (const Pos& p : positions_) {
        if (p.Literal) {
            if (saveLiterals_) out += Encode(p.Ch);
        } else
            out += p.Ch ? Encode(p.Ch) : std::string(" ");
    }
    return out;
}

void TCustomMaskEdit::Rebuild() {
    if (!IsMasked()) {
        editText_ = text_;
        return;
    }
    editText_.clear();
    for (const Pos& p : positions_)
        editText_ += p.Literal ? Encode(p.Ch) : (p.Ch ? Encode(p.Ch) : Encode(blank_));
    std::string t = ComputeText();
    internalSet_ = true;
    // Calls the base class directly, because this class's SetText ends in Rebuild and would
    // recurse without end.
    TControl::SetText(t);
    internalSet_ = false;
}

void TCustomMaskEdit::SetText(const std::string& v) {
    if (!IsMasked()) {
        TCustomEdit::SetText(v);
        editText_ = text_;
        return;
    }
    std::u32string s = Decode(v);
    // Literals keep their Ch, which is part of the mask; only entered characters are cleared.
    for (Pos& p : positions_)
        if (!p.Literal) p.Ch = 0;
    std::size_t k = 0;
    if (saveLiterals_) {
        // character by character over all positions; literals are skipped when they match
        for (std::size_t i = 0; i < positions_.size() && k < s.size(); ++i) {
            Pos& p = positions_[i];
            if (p.Literal) {
                if (s[k] == p.Ch) ++k;
                continue;
            }
            char32_t ch = s[k++];
            // The character is used up although the position stays empty, which keeps the rest
            // aligned: "1_-34" leaves only the second digit blank.
            if (ch == ' ' || ch == blank_) continue;
            if (Accepts(p, ch)) p.Ch = ch;
        }
    } else {
        for (Pos& p : positions_) {
            if (p.Literal) continue;
            if (k >= s.size()) break;
            char32_t ch = s[k++];
            if (ch != ' ' && ch != blank_ && Accepts(p, ch)) p.Ch = ch;
        }
    }
    Rebuild();
    selStart_ = std::min(selStart_, Utf8CharCount(editText_));
}

void TCustomMaskEdit::TextChanged() {
    if (!IsMasked()) return TCustomEdit::TextChanged();
    DoChange();
}

void TCustomMaskEdit::SetEditText(const std::string& v) {
    bool save = saveLiterals_;
    // Shown text contains the literals even when Text leaves them out, so it is parsed as if they
    // were saved. The second Rebuild then recomputes Text with the real setting: for "00-00;0;_"
    // and "12-34", Text is first "12-34" and then "1234".
    saveLiterals_ = true;
    SetText(v);
    saveLiterals_ = save;
    Rebuild();
}

bool TCustomMaskEdit::IsComplete() const {
    for (const Pos& p : positions_)
        if (!p.Literal && p.Required && !p.Ch) return false;
    return true;
}

void TCustomMaskEdit::ValidateEdit() const {
    if (!IsMasked()) return;
    // An entirely unfilled mask passes, so a user can leave the field without entering a value.
    bool empty =
        std::all_of(positions_.begin(), positions_.end(), [](const Pos& p) { return p.Literal || !p.Ch; });
    if (!empty && !IsComplete())
        throw EDBEditError("Invalid input value.  Use escape key to abandon changes");
}

// Returns the first input position at or after from, or -1 when only literals remain.
int TCustomMaskEdit::NextInput(int from) const {
    for (int i = std::max(0, from); i < static_cast<int>(positions_.size()); ++i)
        if (!positions_[static_cast<std::size_t>(i)].Literal) return i;
    return -1;
}

int TCustomMaskEdit::PrevInput(int from) const {
    for (int i = std::min(from, static_cast<int>(positions_.size()) - 1); i >= 0; --i)
        if (!positions_[static_cast<std::size_t>(i)].Literal) return i;
    return -1;
}

// Returns whether a position changed. The caret can move and the selection collapse even when the
// result is false.
bool TCustomMaskEdit::InsertText(const std::string& text) {
    if (!IsMasked()) {
        bool r = TCustomEdit::InsertText(text);
        editText_ = text_;
        return r;
    }
    if (ReadOnly()) return false;
    bool changed = false;
    int pos = selStart_;
    // a typed character replaces the selection's first input position onwards
    if (selLength_ > 0)
        for (int i = selStart_; i < selStart_ + selLength_ && i < static_cast<int>(positions_.size()); ++i)
            if (!positions_[static_cast<std::size_t>(i)].Literal)
                positions_[static_cast<std::size_t>(i)].Ch = 0, changed = true;
    for (char32_t ch : Decode(text)) {
        int at = NextInput(pos);
        if (at < 0) break;
        Pos& p = positions_[static_cast<std::size_t>(at)];
        if (p.Case > 0) ch = rtl::AnsiUpperChar(ch);
        if (p.Case < 0) ch = rtl::AnsiLowerChar(ch);
        // For "12-34" pasted into "00-00", the dash arrives with pos at 2 and at already at 3. The
        // digit position refuses it, but it equals the literal at pos, so only pos advances.
        // Another refused character ends the insertion and keeps what was entered before it.
        if (!Accepts(p, ch)) {
            // a literal typed at its own place just moves over it
            if (pos < static_cast<int>(positions_.size()) &&
                positions_[static_cast<std::size_t>(pos)].Literal &&
                positions_[static_cast<std::size_t>(pos)].Ch == ch) {
                ++pos;
                continue;
            }
            break;
        }
        p.Ch = ch;
        changed = true;
        pos = at + 1;
    }
    // Moves the caret past literals to where the next character will go, or behind the last
    // position when no input position is left.
    int next = NextInput(pos);
    selStart_ = next < 0 ? static_cast<int>(positions_.size()) : next;
    selLength_ = 0;
    if (changed) {
        Rebuild();
        SetModified(true);
    }
    return changed;
}

void TCustomMaskEdit::DeleteBackward() {
    if (!IsMasked()) {
        TCustomEdit::DeleteBackward();
        editText_ = text_;
        return;
    }
    if (ReadOnly()) return;
    // Steps back over literals: in "00-00" with the caret at 3, the digit at 1 is cleared and the
    // caret lands there. Characters further on do not shift left.
    int at = PrevInput(selStart_ - 1);
    if (at < 0) return;
    positions_[static_cast<std::size_t>(at)].Ch = 0;
    selStart_ = at;
    selLength_ = 0;
    Rebuild();
    SetModified(true);
}

void TCustomMaskEdit::DeleteForward() {
    if (!IsMasked()) {
        TCustomEdit::DeleteForward();
        editText_ = text_;
        return;
    }
    if (ReadOnly()) return;
    // Clears the next input position and leaves the caret where it is.
    int at = NextInput(selStart_);
    if (at < 0) return;
    positions_[static_cast<std::size_t>(at)].Ch = 0;
    Rebuild();
    SetModified(true);
}

void TCustomMaskEdit::KeyPress(std::string& key) {
    if (!IsMasked()) {
        TCustomEdit::KeyPress(key);
        editText_ = text_;
        return;
    }
    // Skips TCustomEdit's handling, so that the character is entered through the mask just once.
    // The key is passed by reference and can come back empty, which means there is nothing to
    // insert.
    TWinControl::KeyPress(key);
    if (key.empty()) return;
    if (key == "\b") {
        DeleteBackward();
        return;
    }
    // The cast matters for UTF-8: where char is signed, lead bytes above 127 are negative and
    // would be dropped as control characters.
    if (static_cast<unsigned char>(key[0]) < 32) return;
    InsertText(key);
}

void TCustomMaskEdit::KeyDown(int& key, TShiftState shift) {
    if (IsMasked() && key == VK_END) {
        TWinControl::KeyDown(key, shift);
        // End goes behind the last input position and not behind trailing literals: for "(00)" the
        // caret goes to 3, before the closing bracket.
        int last = PrevInput(static_cast<int>(positions_.size()) - 1);
        selStart_ = last < 0 ? 0 : last + 1;
        selLength_ = 0;
        return;
    }
    TCustomEdit::KeyDown(key, shift);
    if (IsMasked()) selStart_ = std::min(selStart_, static_cast<int>(positions_.size()));
}

void TCustomMaskEdit::Paint(TCanvas& canvas) {
    if (!IsMasked()) return TCustomEdit::Paint(canvas);
    TRect r = ClientRect();
    canvas.Brush().SetColor(IsEnabled() ? color_ : clBtnFace);
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect(r);
    if (BorderStyle() == bsSingle) Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
    canvas.SetFont(font_);
    canvas.Brush().SetStyle(bsClear);
    TRect tr = InflateRect(r, -2, 0);
    // Draws the masked text and not Text; DT_NOPREFIX keeps an '&' visible as a character.
    canvas.DrawText(editText_, tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

} // namespace vcl
