#pragma once
// TItemDrawer: a non-visual component that takes over the drawing of the items of named menus (the
// menu bar and drop-down items of the module main windows) in a flat style: a gutter for check marks
// and images, a filled selection rectangle, shadowed images under the selected item, greyed images of
// disabled items and glyphs of its own for check and radio items.
//
// The form names the menus in Menus and calls Activate once; from then on every drawn item hooks the
// named menus again (items added since are served). Colours follow the system colours (the default) or
// come from Colors; all divisions of the layout truncate toward zero.

#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"
#include "vcl/TypInfo.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace common {

// The eight colour roles: 0 border, 1 fill, 2 gutter, 3 selected, 4 selected border, 5 text,
// 6 disabled text, 7 check-box square.
class TItemColors : public vcl::TPersistent {
public:
    TItemColors();
    void Assign(const vcl::TPersistent& source) override;
    vcl::TColor MenuBorder, MenuFill, Gutter, Selected, BorderSelected, Text, DisabledText, CheckBoxRect;
    // The colour of a role (0..7); black for any other role.
    vcl::TColor Role(int role) const;
};

// User glyphs that replace the built-in ones when not empty; each setter copies the picture.
class TItemBitmaps : public vcl::TPersistent {
public:
    TItemBitmaps();
    void Assign(const vcl::TPersistent& source) override;
    vcl::TBitmap& Radio() { return radio_; }
    vcl::TBitmap& HotRadio() { return hotRadio_; }
    vcl::TBitmap& CheckBox() { return checkBox_; }
    vcl::TBitmap& HotCheckBox() { return hotCheckBox_; }
    void SetRadio(const vcl::TBitmap& v) { radio_.Assign(v); }
    void SetHotRadio(const vcl::TBitmap& v) { hotRadio_.Assign(v); }
    void SetCheckBox(const vcl::TBitmap& v) { checkBox_.Assign(v); }
    void SetHotCheckBox(const vcl::TBitmap& v) { hotCheckBox_.Assign(v); }

private:
    vcl::TBitmap radio_, hotRadio_, checkBox_, hotCheckBox_;
};

// Each channel x becomes x + (255 - x) * p / 100, the product rounded as the window system's
// multiply-divide rounds.
vcl::TColor Lighten(vcl::TColor color, int percent);
// Each channel x becomes x - x * p / 100, rounded likewise.
vcl::TColor Darken(vcl::TColor color, int percent);
// RGB(a, a, a) with a = (red + green + blue) / 3 (integer division).
vcl::TColor Grey(vcl::TColor color);
// Every single "&" removed, "&&" leaves one "&"; the last character is never examined, so a trailing
// single "&" stays.
std::string StripHotKeys(const std::string& caption);

// What a click on an item of the rights-built menus names: the item's code (its tag), its caption (a menu
// item's without its hot keys) and its image; nothing for a sender that is neither a group-bar item nor a
// menu item.
struct TMenuChoice {
    int Code = 0;
    std::string Caption;
    int Image = -1;
};
std::optional<TMenuChoice> MenuChoiceOf(vcl::TObject* sender);

using TItemDrawEvent = std::function<void(vcl::TObject* Sender, vcl::TMenuItem* Item, vcl::TOwnerDrawState State)>;

class TItemDrawer : public vcl::TComponent {
public:
    explicit TItemDrawer(vcl::TComponent* owner);
    ~TItemDrawer() override;

    const std::vector<std::string>& Menus() const { return menus_; }
    // Copies the names, then hooks the menus.
    void SetMenus(const std::vector<std::string>& names);
    TItemBitmaps& Bitmaps() { return bitmaps_; }
    void SetBitmaps(const TItemBitmaps& v) { bitmaps_.Assign(v); }
    TItemColors& Colors() { return colors_; }
    void SetColors(const TItemColors& v) { colors_.Assign(v); }
    vcl::TFont& Font() { return font_; }
    void SetFont(const vcl::TFont& v) { font_.Assign(v); }
    bool UseSystemColors = true;
    bool UseSystemFont = true;
    bool ImageShadows = true;
    bool CheckboxRect = true;
    bool RadioRect = false;
    bool DrawDisabledSelRect = true;
    TItemDrawEvent OnDrawItem;

    // HookMenus, then every later draw hooks them again.
    void Activate();
    void HookMenus();
    // The first component of that name owned directly by one of the application's forms that is a menu.
    vcl::TMenu* FindMenu(const std::string& name) const;
    void HookItem(vcl::TMenuItem* item);

    void DrawItem(vcl::TMenuItem* item, vcl::TCanvas& canvas, const vcl::TRect& rect, vcl::TOwnerDrawState state);
    void MeasureItem(vcl::TMenuItem* item, vcl::TCanvas& canvas, int& width, int& height);
    vcl::TColor GetColor(int role) const;
    // max(22, height of "M" in the menu font + 4).
    int ItemHeight() const;
    // The system menu font with UseSystemFont, else Font.
    const vcl::TFont& MenuFont() const;
    bool ReHook() const { return reHook_; }

    // The workstation's menu font (TScreen::MenuFont).
    static vcl::TFont& SystemMenuFont();

private:
    void DrawBarItem(vcl::TMenuItem* item, vcl::TCanvas& canvas, const vcl::TRect& r, vcl::TOwnerDrawState state);
    void DrawPopupItem(vcl::TMenuItem* item, vcl::TCanvas& canvas, const vcl::TRect& r,
                       vcl::TOwnerDrawState state);
    std::vector<std::string> menus_;
    TItemBitmaps bitmaps_;
    TItemColors colors_;
    vcl::TFont font_;
    vcl::TBitmap radio_, radioHot_, checkBox_, checkBoxHot_; // the built-in glyphs
    bool reHook_ = false;
};

// True when the item hangs directly under a main menu's root (an item of the menu bar).
bool IsBarItem(const vcl::TMenuItem* item);

} // namespace common
