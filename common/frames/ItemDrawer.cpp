// The menu item drawer: colours, measures and the flat drawing of bar and pop-up items.

#include "common/frames/ItemDrawer.h"

#include "rtl/Math.h"
#include "rtl/Strings.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/VendorClasses.h"

#include <algorithm>

namespace common {

using vcl::TColor;

// ---------------------------------------------------------------------------------------------------
// Colours

TItemColors::TItemColors()
    : MenuBorder(vcl::RGB(102, 102, 102)), MenuFill(vcl::RGB(249, 248, 247)), Gutter(vcl::RGB(219, 216, 209)),
      Selected(vcl::RGB(182, 189, 210)), BorderSelected(vcl::RGB(10, 36, 106)), Text(vcl::clBlack),
      DisabledText(vcl::RGB(166, 166, 166)), CheckBoxRect(vcl::RGB(212, 212, 216)) {}

// A source of another class goes to the base Assign, and no colour is changed here. A new colour
// must be added to this list, to the constructor and to Role, or it will be lost on copying.
void TItemColors::Assign(const vcl::TPersistent& source) {
    const auto* o = dynamic_cast<const TItemColors*>(&source);
    if (!o) {
        vcl::TPersistent::Assign(source);
        return;
    }
    MenuBorder = o->MenuBorder;
    MenuFill = o->MenuFill;
    Gutter = o->Gutter;
    Selected = o->Selected;
    BorderSelected = o->BorderSelected;
    Text = o->Text;
    DisabledText = o->DisabledText;
    CheckBoxRect = o->CheckBoxRect;
}

// The numbers are the ones the drawing code passes to GetColor. An unknown role gives black, the
// same answer GetColor gives for one.
TColor TItemColors::Role(int role) const {
    switch (role) {
    case 0: return MenuBorder;
    case 1: return MenuFill;
    case 2: return Gutter;
    case 3: return Selected;
    case 4: return BorderSelected;
    case 5: return Text;
    case 6: return DisabledText;
    case 7: return CheckBoxRect;
    default: return vcl::clBlack;
    }
}

TItemBitmaps::TItemBitmaps() = default;

// Copies the pictures themselves through each bitmap's Assign. An empty source picture matters
// too: DrawPopupItem then falls back to the built-in glyph.
void TItemBitmaps::Assign(const vcl::TPersistent& source) {
    const auto* o = dynamic_cast<const TItemBitmaps*>(&source);
    if (!o) {
        vcl::TPersistent::Assign(source);
        return;
    }
    radio_.Assign(o->radio_);
    hotRadio_.Assign(o->hotRadio_);
    checkBox_.Assign(o->checkBox_);
    hotCheckBox_.Assign(o->hotCheckBox_);
}

// Moves each channel the given percentage of its way to 255: a channel of 55 at 70 percent gains
// 140 and becomes 195. ColorToRGB comes first because a system colour is an index, not a set of
// channels.
TColor Lighten(TColor color, int percent) {
    const TColor c = vcl::ColorToRGB(color);
    auto ch = [&](int x) { return x + rtl::MulDiv(255 - x, percent, 100); };
    return vcl::RGB(ch(vcl::GetRValue(c)), ch(vcl::GetGValue(c)), ch(vcl::GetBValue(c)));
}

// Takes the given percentage off each channel, so 200 at 20 percent becomes 160; 0 leaves the
// colour as it is and 100 gives black.
TColor Darken(TColor color, int percent) {
    const TColor c = vcl::ColorToRGB(color);
    auto ch = [&](int x) { return x - rtl::MulDiv(x, percent, 100); };
    return vcl::RGB(ch(vcl::GetRValue(c)), ch(vcl::GetGValue(c)), ch(vcl::GetBValue(c)));
}

// Uses the plain mean of the channels with integer division: (182, 189, 210) sums to 581 and gives
// 193 for all three.
TColor Grey(TColor color) {
    const TColor c = vcl::ColorToRGB(color);
    const int a = (vcl::GetRValue(c) + vcl::GetGValue(c) + vcl::GetBValue(c)) / 3;
    return vcl::RGB(a, a, a);
}

// Only a menu item's caption loses its hot key marks; a group item's caption is passed on
// unchanged. A null sender fails both casts and gives nothing, like a sender of any other class.
std::optional<TMenuChoice> MenuChoiceOf(vcl::TObject* sender) {
    if (auto* item = dynamic_cast<vcl::TRzGroupItem*>(sender))
        return TMenuChoice{static_cast<int>(item->Tag()), item->Caption(), item->ImageIndex()};
    if (auto* item = dynamic_cast<vcl::TMenuItem*>(sender))
        return TMenuChoice{static_cast<int>(item->Tag()), StripHotKeys(item->Caption()), item->ImageIndex()};
    return std::nullopt;
}

std::string StripHotKeys(const std::string& caption) {
    std::string out;
    const std::size_t n = caption.size();
    std::size_t i = 0;
    // Comparing i + 1 with n, rather than i with n - 1, keeps an empty caption from wrapping the
    // unsigned size. "&Save && exit" becomes "Save & exit", while the lone mark at the end of "A&"
    // stays.
    while (i + 1 < n) { // the last character is copied as it is
        if (caption[i] == '&') {
            if (caption[i + 1] == '&') {
                out += '&';
                i += 2;
            } else {
                ++i;
            }
            continue;
        }
        out += caption[i++];
    }
    if (i < n) out += caption[i];
    return out;
}

// The test looks at the parent's RootMenu, not at the item's own. No item and an item without a
// parent both give false.
bool IsBarItem(const vcl::TMenuItem* item) {
    const vcl::TMenuItem* parent = item ? item->Parent() : nullptr;
    return parent && dynamic_cast<vcl::TMainMenu*>(parent->RootMenu()) != nullptr;
}

// ---------------------------------------------------------------------------------------------------
// The built-in glyphs: a check mark of 7 x 7 and a radio dot of 13 x 14 pixels, on white (the bottom-left
// pixel is the transparent colour).

namespace {

// The ink must not be white, or the mark would merge with its background. The bottom-left cell of
// the pattern has to stay blank, as its colour is the transparent one.
void MakeCheckGlyph(vcl::TBitmap& bmp, TColor ink) {
    bmp.SetSize(7, 7);
    static const char* rows[7] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            bmp.SetPixel(x, y, rows[y][x] == '#' ? ink : vcl::clWhite);
}

void MakeRadioGlyph(vcl::TBitmap& bmp, TColor ink) {
    bmp.SetSize(13, 14);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 13; ++x) {
            // Distances are doubled so that the centre at (6, 6.5) needs no fractions; 36 is then
            // the square of a doubled radius of 3 pixels. In column 6, rows 4 to 9 get ink: row 9
            // gives 25, row 10 gives 49.
            const int dx = 2 * x - 12, dy = 2 * y - 13;
            bmp.SetPixel(x, y, dx * dx + dy * dy <= 36 ? ink : vcl::clWhite);
        }
}

// The picture with every pixel other than the bottom-left one replaced by f(pixel).
void Recolour(vcl::TBitmap& bmp, const std::function<TColor(TColor)>& f) {
    // An empty bitmap has no bottom-left pixel to read; its row would be -1.
    if (bmp.Width() == 0 || bmp.Height() == 0) return;
    // Pixels of this colour are skipped wherever they lie, so the bottom-left pixel survives and
    // the picture's transparent area stays transparent.
    const TColor back = bmp.Pixel(0, bmp.Height() - 1);
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x)
            if (bmp.Pixel(x, y) != back) bmp.SetPixel(x, y, f(bmp.Pixel(x, y)));
}

// Automatic mode takes the transparent colour from the bottom-left pixel, which is why Recolour
// must not change it. The settings remain on the bitmap, so it cannot be passed as const.
void DrawTransparent(vcl::TCanvas& canvas, int x, int y, vcl::TBitmap& bmp) {
    bmp.SetTransparentMode(vcl::tmAuto);
    bmp.SetTransparent(true);
    canvas.Draw(x, y, &bmp);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TItemDrawer

TItemDrawer::TItemDrawer(vcl::TComponent* owner) : vcl::TComponent(owner) {
    // The glyphs are drawn once, black for normal items and dark blue for selected ones. They do
    // not follow later changes of the colour set.
    MakeRadioGlyph(radio_, vcl::clBlack);
    MakeRadioGlyph(radioHot_, vcl::RGB(10, 36, 106));
    MakeCheckGlyph(checkBox_, vcl::clBlack);
    MakeCheckGlyph(checkBoxHot_, vcl::RGB(10, 36, 106));
}

TItemDrawer::~TItemDrawer() = default;

vcl::TFont& TItemDrawer::SystemMenuFont() {
    return vcl::Screen->MenuFont();
}

// Hooks at once. A name for which no menu is found is skipped silently and gets another chance
// whenever HookMenus runs again.
void TItemDrawer::SetMenus(const std::vector<std::string>& names) {
    menus_ = names;
    HookMenus();
}

// Hooks what exists now and sets the flag that makes DrawItem hook again before it draws, which
// reaches menus and items created in between.
void TItemDrawer::Activate() {
    HookMenus();
    reHook_ = true;
}

void TItemDrawer::HookMenus() {
    for (const auto& name : menus_)
        if (vcl::TMenu* menu = FindMenu(name)) HookItem(menu->Items());
}

// Looks through the components of every form on the screen, ignoring letter case. A component with
// the right name that is no menu does not end the search, and the first matching menu wins when
// several share the name.
vcl::TMenu* TItemDrawer::FindMenu(const std::string& name) const {
    if (!vcl::Screen) return nullptr;
    for (int f = 0; f < vcl::Screen->FormCount(); ++f) {
        vcl::TCustomForm* form = vcl::Screen->Forms(f);
        for (int i = 0; i < form->ComponentCount(); ++i) {
            vcl::TComponent* c = form->Components(i);
            if (!rtl::SameText(c->Name(), name)) continue;
            if (auto* menu = dynamic_cast<vcl::TMenu*>(c)) return menu;
        }
    }
    return nullptr;
}

// Goes down through all submenus. The handlers are assigned, not added, so hooking an item twice
// still leaves it with one of each. They capture the item and ignore the sender.
void TItemDrawer::HookItem(vcl::TMenuItem* item) {
    if (!item) return;
    item->OnAdvancedDrawItem = [this, item](vcl::TObject*, vcl::TCanvas& canvas, vcl::TRect rect,
                                            vcl::TOwnerDrawState state) { DrawItem(item, canvas, rect, state); };
    // Bar items keep their own measuring; only items in drop-down and pop-up menus get their size
    // from MeasureItem.
    if (!IsBarItem(item))
        item->OnMeasureItem = [this, item](vcl::TObject*, vcl::TCanvas& canvas, int& w, int& h) {
            MeasureItem(item, canvas, w, h);
        };
    for (int i = 0; i < item->Count(); ++i)
        HookItem(item->Items(i));
}

const vcl::TFont& TItemDrawer::MenuFont() const {
    return UseSystemFont ? SystemMenuFont() : font_;
}

// The result is also the width of the glyph gutter, so measuring and drawing must both take it
// from here. A text height of 15 gives 19 and is raised to 22; a height of 20 gives 24.
int TItemDrawer::ItemHeight() const {
    vcl::TCanvas canvas; // a temporary off-screen canvas
    canvas.SetFont(MenuFont());
    return std::max(22, canvas.TextHeight("M") + 4);
}

TColor TItemDrawer::GetColor(int role) const {
    // This check leaves 7 as the only role that can reach the default branch of the switch below.
    if (role < 0 || role >= 8) return vcl::clBlack;
    if (!UseSystemColors) return colors_.Role(role);
    switch (role) {
    case 0: return vcl::ColorToRGB(vcl::clBtnShadow);
    case 1: return Lighten(vcl::clMenu, 82);
    case 2: return Lighten(vcl::clBtnFace, 16);
    case 3: return Lighten(vcl::clHighlight, 70);
    case 4: return vcl::ColorToRGB(vcl::clHighlight);
    case 5: return vcl::ColorToRGB(vcl::clMenuText);
    case 6: return vcl::ColorToRGB(vcl::clGrayText);
    default: return Lighten(vcl::clBtnFace, 24);
    }
}

void TItemDrawer::MeasureItem(vcl::TMenuItem* item, vcl::TCanvas& canvas, int& width, int& height) {
    // The font has to be set before any text is measured, as the widths depend on it.
    canvas.SetFont(MenuFont());
    const int ih = ItemHeight();
    // The 38 covers the gaps DrawPopupItem leaves: 8 before the caption and 18 after the shortcut,
    // with 12 left between the two. A caption of 60, a shortcut of 40 and a gutter of 22 make 160.
    width = canvas.TextWidth(StripHotKeys(item->Caption())) + ih +
            canvas.TextWidth(vcl::ShortCutToText(item->ShortCut())) + 38;
    width = std::max(width, 48);
    height = item->IsLine() ? 7 : ih;
}

void TItemDrawer::DrawItem(vcl::TMenuItem* item, vcl::TCanvas& canvas, const vcl::TRect& rect,
                           vcl::TOwnerDrawState state) {
    // Comes before the drawing, so items added since the last hooking have their handlers by the
    // time they are drawn themselves.
    if (reHook_) HookMenus();
    if (IsBarItem(item)) DrawBarItem(item, canvas, rect, state);
    else DrawPopupItem(item, canvas, rect, state);
    // Called after the built-in drawing, so a handler can paint on top of it.
    if (OnDrawItem) OnDrawItem(this, item, state);
}

void TItemDrawer::DrawBarItem(vcl::TMenuItem* item, vcl::TCanvas& canvas, const vcl::TRect& r,
                              vcl::TOwnerDrawState state) {
    // Hidden subitems do not count: an item whose children are all invisible opens nothing and is
    // treated like a plain command.
    bool visibleSub = false;
    for (int i = 0; i < item->Count(); ++i)
        visibleSub = visibleSub || item->Items(i)->Visible();
    const bool selected = (state & vcl::odSelected) != 0;
    // A selected item without a visible submenu looks hot; with one it looks pressed, unless it is
    // also hot-lit. A disabled item passes neither test below and gets the plain background, even
    // when selected.
    const bool hot = (state & vcl::odHotLight) != 0 || (selected && !visibleSub);
    const bool pressed = !hot && selected && item->Enabled();

    canvas.Brush().SetStyle(vcl::bsSolid);
    canvas.Pen().SetStyle(vcl::psSolid);
    if (hot && item->Enabled()) {
        canvas.Brush().SetColor(GetColor(3));
        canvas.Pen().SetColor(GetColor(4));
        canvas.Rectangle(r);
    } else if (pressed) {
        canvas.Brush().SetColor(GetColor(2));
        canvas.Pen().SetColor(GetColor(0));
        // The line runs up the left side, across the top and down the right side. The bottom stays
        // open.
        canvas.MoveTo(r.Left, r.Bottom - 1);
        canvas.LineTo(r.Left, r.Top);
        canvas.LineTo(r.Right - 1, r.Top);
        canvas.LineTo(r.Right - 1, r.Bottom - 1);
    } else {
        canvas.Brush().SetColor(vcl::clBtnFace);
        canvas.Pen().SetColor(vcl::clBtnFace);
        canvas.Rectangle(r);
    }

    // With a clear brush the text is drawn without a background box over the fill made above.
    canvas.Brush().SetStyle(vcl::bsClear);
    canvas.SetFont(MenuFont());
    canvas.Font().SetColor(GetColor(item->Enabled() ? 5 : 6));
    // Bold is applied before the widths are taken, so a default item is centred by its wider text.
    // It must also follow SetFont, which replaces the style.
    if (item->Default()) canvas.Font().SetStyle(canvas.Font().Style() | vcl::fsBold);
    // The width is measured without the hot key marks, but DrawText gets the raw caption because
    // it interprets them itself. In a bar cell from 0 to 60, a text 40 wide starts at 30 - 20 =
    // 10.
    const int x = r.Left + (r.Right - r.Left) / 2 - canvas.TextWidth(StripHotKeys(item->Caption())) / 2;
    const int y = r.Top + (r.Bottom - r.Top) / 2 - canvas.TextHeight("M") / 2 - 1;
    vcl::TRect tr{x, y, x + canvas.TextWidth(StripHotKeys(item->Caption())), y + canvas.TextHeight("M")};
    canvas.DrawText(item->Caption(), tr, vcl::DT_SINGLELINE | vcl::DT_NOCLIP);
}

void TItemDrawer::DrawPopupItem(vcl::TMenuItem* item, vcl::TCanvas& canvas, const vcl::TRect& r,
                                vcl::TOwnerDrawState state) {
    const int ih = ItemHeight();
    const bool selected = (state & vcl::odSelected) != 0;
    const bool enabled = item->Enabled();
    // Takes colour roles for GetColor, not colours. The same role twice gives an area without a
    // visible border.
    auto fill = [&](int brush, int pen, const vcl::TRect& rc) {
        canvas.Brush().SetColor(GetColor(brush));
        canvas.Pen().SetColor(GetColor(pen));
        canvas.Rectangle(rc);
    };

    // 1. Background.
    canvas.Brush().SetStyle(vcl::bsSolid);
    canvas.Pen().SetStyle(vcl::psSolid);
    // A disabled item keeps the normal two-part background even when selected: gutter on the left,
    // menu fill on the right.
    if (!selected || !enabled) {
        fill(2, 2, {r.Left, r.Top, r.Left + ih, r.Bottom});
        fill(1, 1, {r.Left + ih, r.Top, r.Right, r.Bottom});
        if (selected && DrawDisabledSelRect) {
            canvas.Pen().SetColor(GetColor(4));
            // The clear brush draws only the frame, so the two fills beneath stay visible; the
            // solid style is then put back for later fills.
            canvas.Brush().SetStyle(vcl::bsClear);
            canvas.Rectangle(r);
            canvas.Brush().SetStyle(vcl::bsSolid);
        }
    } else {
        fill(3, 4, r);
    }

    // 2. Centre line.
    const int c = r.Top + (r.Bottom - r.Top) / 2;
    const bool hotGlyph = selected && enabled;

    // 3. Glyph.
    if (!item->IsLine()) {
        vcl::TBitmap picture;
        int offset = 0;
        if (item->Checked()) {
            // The box behind a checked glyph is left out on selected items, where the selection
            // colour already fills the whole row.
            if (enabled && !selected && ((!item->RadioItem() && CheckboxRect) || (item->RadioItem() && RadioRect))) {
                // Gives a square of ih - 2 centred on c: with ih 22 it starts 10 above the centre
                // and is 20 high, and it leaves one pixel free on either side of the gutter.
                const int top = c - (ih - 2) / 2;
                fill(7, 4, {r.Left + 1, top, r.Left + ih - 1, top + ih - 2});
            }
            vcl::TBitmap& user = item->RadioItem() ? (hotGlyph ? bitmaps_.HotRadio() : bitmaps_.Radio())
                                                   : (hotGlyph ? bitmaps_.HotCheckBox() : bitmaps_.CheckBox());
            const vcl::TBitmap& builtIn = item->RadioItem() ? (hotGlyph ? radioHot_ : radio_)
                                                            : (hotGlyph ? checkBoxHot_ : checkBox_);
            // The item's own bitmap comes first, then the user's picture for this state, then the
            // built-in glyph. A user picture counts only if neither dimension is zero.
            if (item->HasBitmap()) picture.Assign(item->Bitmap());
            else picture.Assign(user.Width() > 0 && user.Height() > 0 ? user : builtIn);
        } else {
            // An unchecked item takes its picture from its own bitmap or, failing that, from the
            // menu's image list. A missing list or an index outside it leaves the picture empty.
            vcl::TMenu* menu = item->GetParentMenu();
            vcl::TCustomImageList* images = menu ? menu->Images() : nullptr;
            bool hasPicture = false;
            if (item->HasBitmap()) {
                picture.Assign(item->Bitmap());
                hasPicture = true;
            } else if (images && item->ImageIndex() >= 0 && item->ImageIndex() < images->Count()) {
                images->GetBitmap(item->ImageIndex(), picture);
                hasPicture = true;
            }
            if (hasPicture) {
                // The shadow is a one-colour copy drawn one pixel right and down, while the
                // picture itself moves one pixel left and up. It must be drawn first so that the
                // picture covers it.
                if (hotGlyph && ImageShadows) {
                    vcl::TBitmap shadow;
                    shadow.Assign(picture);
                    const TColor shade = Darken(GetColor(3), 20);
                    Recolour(shadow, [&](TColor) { return shade; });
                    DrawTransparent(canvas, (ih - shadow.Width()) / 2 + r.Left + 1, c - shadow.Height() / 2 + 1,
                                    shadow);
                    offset = -1;
                }
            }
        }
        // Fades the picture halfway into the gutter behind it: a grey of 100 over a gutter channel
        // of 219 gives 159. This applies to check marks and radio dots as well.
        if (!enabled && picture.Width() > 0) {
            const TColor gutter = GetColor(2);
            Recolour(picture, [&](TColor p) {
                const TColor g = Grey(p);
                return vcl::RGB((vcl::GetRValue(g) + vcl::GetRValue(gutter)) / 2,
                                (vcl::GetGValue(g) + vcl::GetGValue(gutter)) / 2,
                                (vcl::GetBValue(g) + vcl::GetBValue(gutter)) / 2);
            });
        }
        // Items without a picture reach this point with an empty bitmap and draw nothing.
        // Otherwise the picture is centred in the gutter and on the centre line.
        if (picture.Width() > 0 && picture.Height() > 0)
            DrawTransparent(canvas, (ih - picture.Width()) / 2 + r.Left + offset, c + offset - picture.Height() / 2,
                            picture);
    }

    // 4. Separator line.
    canvas.Brush().SetStyle(vcl::bsClear);
    // A separator ends here, before any text is drawn; its line starts to the right of the gutter.
    if (item->IsLine()) {
        canvas.Pen().SetColor(GetColor(2));
        canvas.MoveTo(r.Left + ih, c);
        canvas.LineTo(r.Right, c);
        return;
    }

    // 5.-7. Caption and shortcut.
    canvas.SetFont(MenuFont());
    // Colour and bold style come after SetFont, which would otherwise overwrite them, and before
    // the measuring below.
    canvas.Font().SetColor(GetColor(enabled ? 5 : 6));
    if (item->Default()) canvas.Font().SetStyle(canvas.Font().Style() | vcl::fsBold);
    const int captionHeight = canvas.TextHeight(StripHotKeys(item->Caption()));
    vcl::TRect tr{r.Left + ih + 8, c - captionHeight / 2 - 1, r.Right, r.Bottom};
    canvas.DrawText(item->Caption(), tr, vcl::DT_SINGLELINE | vcl::DT_NOCLIP);
    const std::string shortcut = vcl::ShortCutToText(item->ShortCut());
    // Right-aligned, ending 18 pixels before the edge, so shortcuts of different lengths line up
    // on their right side.
    if (!shortcut.empty())
        canvas.TextOut(r.Right - canvas.TextWidth(shortcut) - 18, c - canvas.TextHeight("M") / 2 - 1, shortcut);
}

} // namespace common
