/*
 * Checks the owner-drawn menus: the colour arithmetic, the colour roles, the measured sizes, the
 * hooking of menus and the drawing itself. Drawing is tested through the list of operations that a
 * canvas records, so the expectations are about rectangles, colours and their order, not about
 * pixels on a screen. The expected colours are mostly taken from GetColor by role number, so the
 * tests of the roles carry the ones of the drawing. Tests that change system colours or the menu
 * font put them back, since these are shared by the whole process.
 */
#include "common/frames/ItemDrawer.h"

#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using common::TItemDrawer;
using vcl::RGB;
using vcl::TDrawKind;
using vcl::TDrawOp;

// The expected values fit a rounded share that is added or taken away. Lighten 100 by 50%: 155 *
// 0.5 = 77.5, rounded to 78, gives 178. Darken 255 by 50%: 127.5, rounded to 128, leaves 127. 0%
// changes nothing; 100% reaches white or black.
TEST(ItemDrawerColours, LightenRoundsLikeMultiplyDivideAndGreyTruncates) {
    struct Case {
        vcl::TColor in;
        int percent;
        vcl::TColor lighter, darker;
    } cases[] = {
        {RGB(100, 0, 255), 50, RGB(178, 128, 255), RGB(50, 0, 127)}, // halves round away from zero
        {RGB(240, 240, 240), 82, RGB(252, 252, 252), RGB(43, 43, 43)},
        {RGB(10, 20, 30), 0, RGB(10, 20, 30), RGB(10, 20, 30)},
        {RGB(10, 20, 30), 100, RGB(255, 255, 255), RGB(0, 0, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(common::Lighten(c.in, c.percent), c.lighter) << c.percent;
        EXPECT_EQ(common::Darken(c.in, c.percent), c.darker) << c.percent;
    }
    // Grey is the plain mean of the three parts with the fraction dropped: 4 / 3 gives 1, and 256
    // / 3 gives 85.
    EXPECT_EQ(common::Grey(RGB(1, 1, 2)), RGB(1, 1, 1));
    EXPECT_EQ(common::Grey(RGB(255, 0, 1)), RGB(85, 85, 85));
    EXPECT_EQ(common::Grey(vcl::clWhite), vcl::clWhite);
}

TEST(ItemDrawerColours, RolesFollowTheSystemColoursOrTheColorsObject) {
    TItemDrawer drawer(nullptr);
    const vcl::TColor menu = vcl::GetSysColor(4), highlight = vcl::GetSysColor(13);
    vcl::SetSysColor(4, RGB(240, 240, 240));
    vcl::SetSysColor(13, RGB(0, 120, 215));
    // Role 1 is the menu colour lightened by 82%, as in the table above: 240 + 12 = 252. Role 3 is
    // the highlight lightened by 70%: 0 becomes 179, 120 becomes 215 and 215 becomes 243. Role 4
    // is the highlight itself.
    EXPECT_EQ(drawer.GetColor(1), RGB(252, 252, 252));
    EXPECT_EQ(drawer.GetColor(3), RGB(179, 215, 243));
    EXPECT_EQ(drawer.GetColor(4), RGB(0, 120, 215));
    EXPECT_EQ(drawer.GetColor(8), vcl::clBlack);
    // The checks above are EXPECT and not ASSERT, so a failing one still lets the run reach this
    // restore.
    vcl::SetSysColor(4, menu);
    vcl::SetSysColor(13, highlight);

    drawer.UseSystemColors = false;
    // The index is the role number. Numbers outside the table, such as -1, give black.
    const vcl::TColor defaults[] = {RGB(102, 102, 102), RGB(249, 248, 247), RGB(219, 216, 209),
                                    RGB(182, 189, 210), RGB(10, 36, 106),   vcl::clBlack,
                                    RGB(166, 166, 166), RGB(212, 212, 216)};
    for (int role = 0; role < 8; ++role)
        EXPECT_EQ(drawer.GetColor(role), defaults[role]) << role;
    EXPECT_EQ(drawer.GetColor(-1), vcl::clBlack);
}

// An ampersand is dropped and the character after it is kept, even if that is another ampersand:
// "A&&B" gives "A&B". Because the last character is not looked at, "Save&" keeps its ampersand,
// and "&&" loses just the first.
TEST(ItemDrawerMeasures, HotKeysAreStrippedButTheLastCharacterIsNeverExamined) {
    const std::pair<const char*, const char*> cases[] = {
        {"&File", "File"}, {"A&&B", "A&B"}, {"Save&", "Save&"}, {"&", "&"}, {"&&", "&"}, {"a&b&c", "abc"}, {"", ""}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(common::StripHotKeys(in), out) << in;
}

// A click names the item's code, caption and image: a group-bar item as it is, a menu item without its
// hot keys; any other sender names nothing.
TEST(ItemDrawerMenus, AChoiceIsTheClickedItemsCodeCaptionAndImage) {
    vcl::TForm owner(nullptr);
    auto* group = new vcl::TRzGroup(&owner);
    auto* item = static_cast<vcl::TRzGroupItem*>(group->Items().Add());
    item->SetCaption("Склады && стеллажи");
    item->SetTag(321);
    item->SetImageIndex(4);
    auto* menu = new vcl::TMenuItem(&owner);
    menu->SetCaption("&Единицы измерения");
    menu->SetTag(322);
    menu->SetImageIndex(7);
    const auto fromGroup = common::MenuChoiceOf(item);
    // Must hold before the result is dereferenced, as an unsuitable sender gives an empty one.
    ASSERT_TRUE(fromGroup);
    EXPECT_EQ(fromGroup->Code, 321);
    EXPECT_EQ(fromGroup->Caption, "Склады && стеллажи");
    EXPECT_EQ(fromGroup->Image, 4);
    const auto fromMenu = common::MenuChoiceOf(menu);
    ASSERT_TRUE(fromMenu);
    EXPECT_EQ(fromMenu->Code, 322);
    EXPECT_EQ(fromMenu->Caption, "Единицы измерения");
    EXPECT_EQ(fromMenu->Image, 7);
    EXPECT_FALSE(common::MenuChoiceOf(&owner));
    EXPECT_FALSE(common::MenuChoiceOf(nullptr));
}

TEST(ItemDrawerMeasures, ItemHeightAndWidths) {
    TItemDrawer drawer(nullptr);
    drawer.UseSystemFont = false;
    vcl::TCanvas probe;
    for (int size : {8, 10, 20, 28}) {
        drawer.Font().SetSize(size);
        probe.SetFont(drawer.Font());
        const int m = probe.TextHeight("M");
        // The row is the height of "M" plus 4, but at least 22. The sizes run from 8 to 28 to
        // exercise the formula with small and large fonts.
        EXPECT_EQ(drawer.ItemHeight(), m + 4 <= 22 ? 22 : m + 4) << size;
    }
    drawer.Font().SetSize(8);
    probe.SetFont(drawer.Font());
    // The widths and heights below are written with the constant 22, which is right only while the
    // font fits the least row height.
    ASSERT_LE(probe.TextHeight("M") + 4, 22);

    vcl::TMenuItem item(nullptr);
    // This canvas keeps its default font while probe carries the drawer's, so the widths below
    // agree only if measuring uses the drawer's font.
    vcl::TCanvas canvas;
    int w = 0, h = 0;
    drawer.MeasureItem(&item, canvas, w, h); // no caption: the item height and 38, above the least 48
    EXPECT_EQ(w, 22 + 38);
    EXPECT_EQ(h, 22);
    item.SetCaption("-");
    drawer.MeasureItem(&item, canvas, w, h);
    EXPECT_EQ(h, 7);
    item.SetCaption("&Открыть документ");
    item.SetShortCut(vcl::ShortCut('O', vcl::scCtrl));
    drawer.MeasureItem(&item, canvas, w, h);
    // The caption counts without its ampersand, and the shortcut text adds its own width; 22 and
    // 38 are the same fixed parts as for the empty item.
    EXPECT_EQ(w, probe.TextWidth("Открыть документ") + 22 + probe.TextWidth(vcl::ShortCutToText(item.ShortCut())) + 38);
    EXPECT_EQ(h, 22);
}

// A form with a main menu "MainMenu1" (a bar item with one drop-down item) and a pop-up menu.
class DrawerMenus : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<vcl::TForm>(nullptr);
        menu = new vcl::TMainMenu(form.get());
        menu->SetName("MainMenu1");
        bar = new vcl::TMenuItem(form.get());
        bar->SetCaption("&Файл");
        menu->Items()->Add(bar);
        open = new vcl::TMenuItem(form.get());
        open->SetCaption("&Открыть");
        bar->Add(open);
        drawer = std::make_unique<TItemDrawer>(form.get());
        // With its own colours and font the drawer gives the same results whatever the
        // workstation's settings are.
        drawer->UseSystemColors = false;
        drawer->UseSystemFont = false;
    }
    // Draws one item on a fresh canvas and returns what was recorded, so ops[0] is the first
    // operation of this very draw. The default rectangle is one row of the least height, 22.
    std::vector<TDrawOp> Draw(vcl::TMenuItem* item, vcl::TOwnerDrawState state, vcl::TRect r = {0, 0, 200, 22}) {
        vcl::TCanvas canvas;
        drawer->DrawItem(item, canvas, r, state);
        return canvas.TakeOps();
    }
    std::unique_ptr<vcl::TForm> form;
    vcl::TMainMenu* menu = nullptr;
    vcl::TMenuItem* bar = nullptr;
    vcl::TMenuItem* open = nullptr;
    // Declared after the form and so destroyed before it: the form given to the constructor still
    // exists when the drawer goes.
    std::unique_ptr<TItemDrawer> drawer;
};

TEST_F(DrawerMenus, ActivateHooksNamedMenusAndEveryDrawHooksThemAgain) {
    drawer->SetMenus({"NoSuchMenu"}); // skipped
    EXPECT_FALSE(open->OnAdvancedDrawItem);
    drawer->SetMenus({"NoSuchMenu", "MainMenu1"});
    EXPECT_TRUE(bar->OnAdvancedDrawItem);
    EXPECT_FALSE(bar->OnMeasureItem); // bar items are measured by the menu bar
    EXPECT_TRUE(open->OnMeasureItem);

    // Added after SetMenus, so only a new hooking pass can reach this item.
    auto* later = new vcl::TMenuItem(form.get());
    later->SetCaption("Позже");
    bar->Add(later);
    Draw(open, 0);
    EXPECT_FALSE(later->OnAdvancedDrawItem); // not activated: no re-hook
    drawer->Activate();
    // Added after Activate, so it is the draw of another item that has to hook it.
    auto* last = new vcl::TMenuItem(form.get());
    bar->Add(last);
    std::vector<std::string> drawn;
    drawer->OnDrawItem = [&](vcl::TObject*, vcl::TMenuItem* item, vcl::TOwnerDrawState) {
        drawn.push_back(item->Caption());
    };
    Draw(open, 0);
    EXPECT_TRUE(last->OnAdvancedDrawItem);
    // The handler runs once for the one draw and sees the caption with its ampersand.
    EXPECT_EQ(drawn, std::vector<std::string>{"&Открыть"});
}

TEST_F(DrawerMenus, BarItemHotPressedAndPlain) {
    const vcl::TRect r{10, 0, 60, 20};
    auto ops = Draw(bar, vcl::odHotLight, r);
    ASSERT_GE(ops.size(), 2u);
    EXPECT_EQ(ops[0].Kind, TDrawKind::Rectangle);
    EXPECT_EQ(ops[0].BrushColor, drawer->GetColor(3));
    EXPECT_EQ(ops[0].PenColor, drawer->GetColor(4));
    EXPECT_EQ(ops[0].Rect, r);

    ops = Draw(bar, vcl::odSelected, r); // has a visible sub-item: pressed, three lines, bottom open
    std::vector<vcl::TPoint> path;
    for (const auto& op : ops)
        if (op.Kind == TDrawKind::Line) {
            // The first line gives its start and every line its end, so three joined lines make
            // four points.
            if (path.empty()) path.push_back(op.Points.front());
            path.push_back(op.Points.back());
            EXPECT_EQ(op.PenColor, drawer->GetColor(0));
        }
    // Up the left side, along the top and down the right side. The rectangle's right and bottom
    // edges are exclusive, so 60 and 20 are drawn at 59 and 19.
    EXPECT_EQ(path, (std::vector<vcl::TPoint>{{10, 19}, {10, 0}, {59, 0}, {59, 19}}));

    bar->SetEnabled(false);
    ops = Draw(bar, vcl::odHotLight, r);
    EXPECT_EQ(ops[0].BrushColor, vcl::ColorToRGB(vcl::clBtnFace));
    EXPECT_EQ(ops.back().FontColor, drawer->GetColor(6));
}

TEST_F(DrawerMenus, CheckedItemsGetASquareForCheckItemsOnlyByDefault) {
    // Squares are recognised by the fill colour of role 7, which no other default role shares; the
    // glyph itself is counted apart, as a picture.
    auto squares = [&](const std::vector<TDrawOp>& ops) {
        int n = 0;
        for (const auto& op : ops)
            n += op.Kind == TDrawKind::Rectangle && op.BrushColor == drawer->GetColor(7);
        return n;
    };
    auto pictures = [](const std::vector<TDrawOp>& ops) {
        int n = 0;
        for (const auto& op : ops)
            n += op.Kind == TDrawKind::Picture;
        return n;
    };
    open->SetChecked(true);
    auto ops = Draw(open, 0);
    EXPECT_EQ(squares(ops), 1);
    EXPECT_EQ(pictures(ops), 1);
    open->SetRadioItem(true);
    ops = Draw(open, 0);
    EXPECT_EQ(squares(ops), 0);
    EXPECT_EQ(pictures(ops), 1);
    drawer->RadioRect = true;
    EXPECT_EQ(squares(Draw(open, 0)), 1);
    EXPECT_EQ(squares(Draw(open, vcl::odSelected)), 0); // selected: no square
}

TEST_F(DrawerMenus, SelectedDisabledItemKeepsItsColoursAndGetsAFrame) {
    open->SetEnabled(false);
    const vcl::TRect r{0, 0, 200, 22};
    auto ops = Draw(open, vcl::odSelected, r);
    ASSERT_GE(ops.size(), 4u);
    // The order matters: gutter first, then the rest of the row, and the frame last with a clear
    // brush, so that it does not paint over the two fills.
    EXPECT_EQ(ops[0].Rect, (vcl::TRect{0, 0, 22, 22}));
    EXPECT_EQ(ops[0].BrushColor, drawer->GetColor(2));
    EXPECT_EQ(ops[1].Rect, (vcl::TRect{22, 0, 200, 22}));
    EXPECT_EQ(ops[1].BrushColor, drawer->GetColor(1));
    EXPECT_EQ(ops[2].Rect, r);
    EXPECT_EQ(ops[2].BrushStyle, vcl::bsClear);
    EXPECT_EQ(ops[2].PenColor, drawer->GetColor(4));
    EXPECT_EQ(ops.back().FontColor, drawer->GetColor(6));

    // Without the frame no rectangle may cover the whole row; the gutter and the rest are still
    // separate fills.
    drawer->DrawDisabledSelRect = false;
    ops = Draw(open, vcl::odSelected, r);
    for (const auto& op : ops)
        EXPECT_FALSE(op.Kind == TDrawKind::Rectangle && op.Rect == r);

    open->SetEnabled(true);
    ops = Draw(open, vcl::odSelected, r);
    // An enabled item gets one fill over the full row in place of the two parts.
    EXPECT_EQ(ops[0].Rect, r);
    EXPECT_EQ(ops[0].BrushColor, drawer->GetColor(3));
    EXPECT_EQ(ops.back().FontColor, drawer->GetColor(5));
}

TEST_F(DrawerMenus, ASeparatorIsALineInTheGutterColourRightOfTheGutter) {
    open->SetCaption("-");
    auto ops = Draw(open, 0, {0, 0, 200, 7});
    ASSERT_EQ(ops.back().Kind, TDrawKind::Line);
    // Halfway down the row, 7 / 2 = 3, and starting where the gutter of width 22 ends.
    EXPECT_EQ(ops.back().Points.front(), (vcl::TPoint{22, 3}));
    EXPECT_EQ(ops.back().Points.back(), (vcl::TPoint{200, 3}));
    EXPECT_EQ(ops.back().PenColor, drawer->GetColor(2));
}

// A 10 × 8 picture on a white ground with a red mark.
void PaintOwnPicture(vcl::TBitmap& bmp) {
    // Columns 3 to 6 are red in every row, so the pixel (4, 2) read by the test below lies inside
    // the mark.
    bmp.SetSize(10, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            bmp.SetPixel(x, y, x >= 3 && x <= 6 ? vcl::clRed : vcl::clWhite);
}

TEST_F(DrawerMenus, AnItemsOwnPictureTakesThePlaceOfTheGlyphsAndTheMenusImage) {
    auto pictures = [](const std::vector<TDrawOp>& ops) {
        std::vector<TDrawOp> out;
        for (const auto& op : ops)
            if (op.Kind == TDrawKind::Picture) out.push_back(op);
        return out;
    };
    const int ih = drawer->ItemHeight();
    PaintOwnPicture(open->Bitmap());
    // unchecked: drawn centred in the gutter
    auto drawn = pictures(Draw(open, 0));
    ASSERT_EQ(drawn.size(), 1u);
    // With a row height of 22 this is Left 6 and Top 7.
    EXPECT_EQ(drawn[0].Rect, vcl::Bounds((ih - 10) / 2, 11 - 4, 10, 8));
    EXPECT_EQ(drawn[0].Image->Pixel(4, 2), vcl::clRed);
    // selected: its shadow first, one pixel right and down, then the picture one up and left
    drawn = pictures(Draw(open, vcl::odSelected));
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].Rect, vcl::Bounds((ih - 10) / 2 + 1, 11 - 4 + 1, 10, 8));
    // The shadow has the picture's shape in one colour, the selection fill darkened by 20%. It is
    // drawn first, so the picture at 5, 6 covers most of the shadow at 7, 8.
    EXPECT_EQ(drawn[0].Image->Pixel(4, 2), common::Darken(drawer->GetColor(3), 20));
    EXPECT_EQ(drawn[1].Rect, vcl::Bounds((ih - 10) / 2 - 1, 11 - 4 - 1, 10, 8));
    // checked: the own picture instead of the check glyph
    open->SetChecked(true);
    drawn = pictures(Draw(open, 0));
    ASSERT_EQ(drawn.size(), 1u);
    // The width of 10 tells the item's own picture from a check glyph.
    EXPECT_EQ(drawn[0].Rect.Width(), 10);
    // disabled: greyed half-way to the gutter colour
    open->SetChecked(false);
    open->SetEnabled(false);
    drawn = pictures(Draw(open, 0));
    ASSERT_EQ(drawn.size(), 1u);
    const vcl::TColor grey = common::Grey(vcl::clRed), gutter = drawer->GetColor(2);
    // Grey of red is 255 / 3 = 85, and the default gutter is 219, 216, 209, so the mean of each
    // part, truncated, is 152, 150, 147.
    EXPECT_EQ(drawn[0].Image->Pixel(4, 2),
              vcl::RGB((vcl::GetRValue(grey) + vcl::GetRValue(gutter)) / 2,
                       (vcl::GetGValue(grey) + vcl::GetGValue(gutter)) / 2,
                       (vcl::GetBValue(grey) + vcl::GetBValue(gutter)) / 2));
}

TEST(ItemDrawerMeasures, TheSystemFontIsTheWorkstationsMenuFont) {
    TItemDrawer drawer(nullptr);
    vcl::TFont saved;
    // A copy, because the size is changed in the shared font object itself and a reference would
    // change with it.
    saved.Assign(vcl::Screen->MenuFont());
    vcl::Screen->MenuFont().SetSize(28);
    vcl::TCanvas probe;
    probe.SetFont(vcl::Screen->MenuFont());
    // Makes sure that the large font exceeds the least height; otherwise the next check could pass
    // on the minimum of 22 alone.
    EXPECT_GT(probe.TextHeight("M") + 4, 22);
    EXPECT_EQ(drawer.ItemHeight(), probe.TextHeight("M") + 4);
    // The addresses are compared: the drawer hands out the Screen's font object, so a later change
    // of the menu font is seen at once.
    EXPECT_EQ(&drawer.MenuFont(), &vcl::Screen->MenuFont());
    drawer.UseSystemFont = false; // its own font
    EXPECT_EQ(drawer.ItemHeight(), 22);
    vcl::Screen->MenuFont().Assign(saved);
}

} // namespace
