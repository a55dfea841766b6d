#pragma once
// Masked editing with the class library's mask language: "mask;save literals;blank character".
//   0 digit (required)   9 digit (optional)   # digit or sign (optional)
//   L letter (required)  l letter (optional)  A letter or digit (required)  a (optional)
//   C any character (required)  c (optional)
//   > upper case  < lower case  <> no case change  \ the next character is a literal
//   ! optional characters stand as leading blanks   _ a blank   : and / separators
// Every other character is a literal. "00\-000\-000000;1;_" keeps its dashes in Text.

#include <string>
#include <vector>

#include "vcl/StdCtrls.h"

namespace vcl {

class EDBEditError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

class TCustomMaskEdit : public TCustomEdit {
public:
    explicit TCustomMaskEdit(TComponent* AOwner);
    const std::string& EditMask() const { return editMask_; }
    void SetEditMask(const std::string& mask);
    bool IsMasked() const { return !positions_.empty(); }
    // The text as shown: literals in place, unfilled positions as the blank character.
    const std::string& EditText() const { return editText_; }
    void SetEditText(const std::string& v);
    void SetText(const std::string& v) override;
    // True when every required position is filled.
    bool IsComplete() const;
    // Raises EDBEditError when a required position is empty (and the text is not all blank).
    void ValidateEdit() const;
    void KeyPress(std::string& key) override;
    void KeyDown(int& key, TShiftState shift) override;
    std::string DisplayedText() const { return editText_; }
    void Paint(TCanvas& canvas) override;

protected:
    bool InsertText(const std::string& text) override;
    void DeleteBackward() override;
    void DeleteForward() override;
    void TextChanged() override;

private:
    struct Pos {
        bool Literal = false;
        char32_t Ch = 0; // the literal, or the entered character (0 when empty)
        char Kind = 0;   // mask character of an input position
        bool Required = false;
        int Case = 0; // 1 upper, -1 lower
    };
    bool Accepts(const Pos& p, char32_t ch) const;
    void Rebuild();
    std::string ComputeText() const;
    int NextInput(int from) const;
    int PrevInput(int from) const;

    std::string editMask_;
    std::vector<Pos> positions_;
    bool saveLiterals_ = true;
    char32_t blank_ = '_';
    bool leadingBlanks_ = false;
    std::string editText_;
};

class TMaskEdit : public TCustomMaskEdit {
public:
    explicit TMaskEdit(TComponent* AOwner);
};

} // namespace vcl
