// Panels, bevels, group boxes, pictures and flat buttons look as the class library draws them at run
// time: no designer outline, frames by their bevels and borders, a flat button's frame only under the
// pointer or when down, the classic scheme's system colours, and the stock pictures of picture-only buttons.
#include <gtest/gtest.h>

#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/ComponentStream.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Hover.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StockPictures.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <set>
#include <string>
#include <vector>
#include <utility>

using namespace vcl;

namespace {

bool IsLine(const TDrawOp& op) {
    return op.Kind == TDrawKind::Line || op.Kind == TDrawKind::Polyline || op.Kind == TDrawKind::Rectangle ||
           op.Kind == TDrawKind::FrameRect;
}

// The colours of the lines (and framed rectangles) a control draws, in device colours.
std::multiset<TColor> LineColours(TControl& c) {
    std::multiset<TColor> colours;
    for (const auto& op : c.PaintToOps()) {
        if (op.Kind == TDrawKind::FrameRect) colours.insert(ColorToRGB(op.BrushColor));
        else if (IsLine(op) && op.PenStyle != psClear) colours.insert(ColorToRGB(op.PenColor));
    }
    return colours;
}

bool HasDashedLine(const std::vector<TDrawOp>& ops) {
    for (const auto& op : ops)
        if (IsLine(op) && op.PenStyle != psSolid && op.PenStyle != psClear) return true;
    return false;
}

} // namespace

TEST(RunTimeLook, EmptyPicturesDrawNoOutlineAndLeaveNoPenToTheControlsAfterThem) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* image = new TImage(&form);
    image->SetParent(&form);
    image->SetBounds(0, 0, 40, 40);
    auto* box = new TPaintBox(&form);
    box->SetParent(&form);
    box->SetBounds(50, 0, 40, 40);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(100, 0, 100, 50);
    const auto ops = form.PaintToOps();
    EXPECT_FALSE(HasDashedLine(ops));
    for (const auto& op : image->PaintToOps()) EXPECT_FALSE(IsLine(op));
    for (const auto& op : box->PaintToOps()) EXPECT_FALSE(IsLine(op));
    // the designer still shows where they stand
    image->SetDesigning(true);
    EXPECT_TRUE(HasDashedLine(image->PaintToOps()));
}

TEST(RunTimeLook, PanelsAndBevelsDrawTheirEdges) {
    const TColor light = ColorToRGB(clBtnHighlight), dark = ColorToRGB(clBtnShadow);
    struct Case {
        TBevelCut outer, inner;
        std::multiset<TColor> lines;
    } cases[] = {
        {bvNone, bvNone, {}},
        {bvRaised, bvNone, {light, dark}},
        {bvLowered, bvNone, {dark, light}},
        {bvRaised, bvLowered, {light, dark, dark, light}},
    };
    for (const auto& c : cases) {
        TForm form(nullptr);
        TPanel panel(&form);
        panel.SetParent(&form);
        panel.SetCaption("");
        panel.SetBevelOuter(c.outer);
        panel.SetBevelInner(c.inner);
        EXPECT_EQ(LineColours(panel), c.lines) << c.outer << " " << c.inner;
    }
    TForm form(nullptr);
    TBevel bevel(&form);
    bevel.SetParent(&form);
    // a lowered box: shadow above and left, highlight below and right
    const auto ops = bevel.PaintToOps();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ColorToRGB(ops[0].PenColor), dark);
    EXPECT_EQ(ColorToRGB(ops[1].PenColor), light);
}

TEST(RunTimeLook, RaizePanelsFrameByTheirBordersAndGroupBoxesAreEtched) {
    const TColor light = ColorToRGB(clBtnHighlight), dark = ColorToRGB(clBtnShadow);
    struct Case {
        const char* border;
        std::multiset<TColor> lines;
        int inset;
    } cases[] = {
        {"", {light, dark}, 1},                  // never set: raised
        {"  BorderOuter = fsNone\n", {}, 0},     // none: nothing at all
        {"  BorderOuter = fsLowered\n", {dark, light}, 1},
        {"  BorderOuter = fsFlat\n", {dark, light, dark}, 1}, // a line of the frame colour over it
    };
    for (const auto& c : cases) {
        const std::string text = std::string("object p: TRzPanel\n  Width = 100\n  Height = 40\n") + c.border +
                                 "  object l: TLabel\n    Align = alClient\n    AutoSize = False\n  end\nend\n";
        TForm form(nullptr);
        TRzPanel panel(&form);
        panel.SetParent(&form);
        ReadComponentRes(WrapResource("P", ObjectTextToBinary(text)), &panel);
        panel.SetCaption("");
        EXPECT_EQ(LineColours(panel), c.lines) << c.border;
        auto* l = dynamic_cast<TControl*>(panel.FindComponent("l"));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->Left(), c.inset) << c.border;
    }
    TForm form(nullptr);
    TGroupBox group(&form);
    group.SetParent(&form);
    group.SetCaption("");
    // the etched frame: two rings, the highlight one and the shadow one over it
    std::multiset<TColor> rings = LineColours(group);
    EXPECT_EQ(rings.count(light), 2u);
    EXPECT_EQ(rings.count(dark), 2u);
}

TEST(RunTimeLook, FlatButtonsShowTheirFrameOnlyUnderThePointerOrWhenDown) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 200);
    auto* speed = new TSpeedButton(&form);
    speed->SetParent(&form);
    speed->SetBounds(10, 60, 30, 30);
    speed->SetFlat(true);
    auto* bar = new TToolBar(&form);
    bar->SetParent(&form);
    bar->SetFlat(true); // along the top
    auto* tool = new TToolButton(&form);
    tool->SetParent(bar);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(200, 60, 150, 40);
    panel->SetCaption("");
    auto* raize = new TRzToolButton(&form);
    raize->SetParent(panel);
    raize->SetCaption("Первичный");
    const std::pair<TControl*, const char*> buttons[] = {{speed, "speed"}, {tool, "tool"}, {raize, "raize"}};
    for (auto [b, name] : buttons) {
        EXPECT_TRUE(LineColours(*b).empty()) << name;
        const TPoint centre = b->ClientToParentForm({b->Width() / 2, b->Height() / 2});
        form.DispatchMouse(2, mbLeft, 0, centre.X, centre.Y);
        EXPECT_EQ(HoverControl(), b) << name;
        const std::multiset<TColor> raised{ColorToRGB(clBtnHighlight), ColorToRGB(clBtnShadow)};
        EXPECT_EQ(LineColours(*b), raised) << name;
        form.DispatchMouse(2, mbLeft, 0, 5, 190);
        EXPECT_TRUE(LineColours(*b).empty()) << name;
        form.DispatchMouse(2, mbLeft, 0, centre.X, centre.Y);
        SetHoverControl(nullptr); // the pointer left the window
        EXPECT_TRUE(LineColours(*b).empty()) << name;
    }
    speed->SetGroupIndex(1);
    speed->SetDown(true);
    EXPECT_FALSE(LineColours(*speed).empty());
    // a plain (not flat) button keeps its frame
    speed->SetDown(false);
    speed->SetFlat(false);
    EXPECT_FALSE(LineColours(*speed).empty());
}

TEST(RunTimeLook, SystemColoursAreTheClassicScheme) {
    struct Case {
        TColor system, rgb;
    } cases[] = {
        {clBtnFace, RGB(212, 208, 200)}, {clBtnShadow, RGB(128, 128, 128)}, {clBtnHighlight, RGB(255, 255, 255)},
        {clWindow, RGB(255, 255, 255)},  {clWindowText, RGB(0, 0, 0)},      {clHighlight, RGB(10, 36, 106)},
        {clHighlightText, RGB(255, 255, 255)}, {clGrayText, RGB(128, 128, 128)}, {clInfoBk, RGB(255, 255, 225)},
        {clActiveCaption, RGB(10, 36, 106)}, {clAppWorkSpace, RGB(128, 128, 128)}, {cl3DDkShadow, RGB(64, 64, 64)},
    };
    for (const auto& c : cases) EXPECT_EQ(ColorToRGB(c.system), c.rgb) << std::hex << c.system;
}

namespace {

int Pictures(TControl& c) {
    int n = 0;
    for (const auto& op : c.PaintToOps()) n += op.Kind == TDrawKind::Picture;
    return n;
}

// A table naming pictures for the list "Pics" of the form class, image 2, and the button "btnRefresh",
// with a loader giving a square of the size for each icon.
struct StockScope {
    std::vector<std::string> loaded;
    StockScope() {
        InstallStockTable([](const TStockKey& k) -> std::string {
            if (k.Owner == "TForm" && k.Name == "Pics" && k.Index == 2) return "go-up";
            if (k.Owner == "TForm" && (k.Name == "btnRefresh" || k.Name == "miRefresh") && k.Index == -1)
                return "view-refresh";
            return {};
        });
        InstallIconLoader([this](const std::string& icon, int size) {
            loaded.push_back(icon + " " + std::to_string(size));
            auto b = std::make_unique<TBitmap>(size, size);
            b->Canvas().Brush().SetColor(clRed);
            b->Canvas().FillRect({0, 0, size, size});
            return b;
        });
    }
    ~StockScope() {
        InstallStockTable(nullptr);
        InstallIconLoader(nullptr);
    }
};

} // namespace

TEST(StockPictures, EmptyListsAndPictureOnlyButtonsShowThePicturesTheTableNames) {
    StockScope stock;
    TForm form(nullptr);
    auto* pics = new TImageList(&form);
    pics->SetName("Pics");
    auto* bar = new TToolBar(&form);
    bar->SetParent(&form);
    bar->SetImages(pics);
    auto* listed = new TToolButton(&form);
    listed->SetParent(bar);
    listed->SetImageIndex(2);
    auto* unlisted = new TToolButton(&form);
    unlisted->SetParent(bar);
    unlisted->SetImageIndex(3);
    auto* refresh = new TSpeedButton(&form);
    refresh->SetName("btnRefresh");
    refresh->SetParent(&form);
    refresh->SetTop(40);
    auto* other = new TSpeedButton(&form);
    other->SetName("btnOther");
    other->SetParent(&form);
    other->SetTop(70);
    EXPECT_EQ(Pictures(*listed), 1);
    EXPECT_EQ(Pictures(*unlisted), 0) << "a picture the table lacks leaves the button as it was";
    EXPECT_EQ(Pictures(*refresh), 1);
    EXPECT_EQ(Pictures(*other), 0);
    // a button with a caption keeps it alone
    refresh->SetCaption("Обновить");
    EXPECT_EQ(Pictures(*refresh), 0);
    // each icon is loaded once per size
    Pictures(*listed);
    EXPECT_EQ(stock.loaded, (std::vector<std::string>{"go-up 16", "view-refresh 16"}));
}

// A menu item whose menu has no picture for it shows the table's, by its form's class and its name; one
// with its own bitmap or one the table lacks stays as it was.
TEST(StockPictures, AMenuItemWithoutAPictureOfItsMenuShowsTheTables) {
    StockScope stock;
    TForm form(nullptr);
    auto* menu = new TPopupMenu(&form);
    auto item = [&](const char* name, int index) {
        auto* it = new TMenuItem(&form);
        it->SetName(name);
        it->SetCaption(name);
        it->SetImageIndex(index);
        menu->Items()->Add(it);
        return it;
    };
    auto pictures = [](TMenuItem& it) {
        TCanvas canvas;
        it.DrawItem(canvas, Rect(0, 0, 160, 22), 0);
        int n = 0;
        for (const auto& op : canvas.Ops()) n += op.Kind == TDrawKind::Picture;
        return n;
    };
    TMenuItem* refresh = item("miRefresh", -1);
    TMenuItem* other = item("miOther", -1);
    EXPECT_EQ(pictures(*refresh), 1);
    EXPECT_EQ(pictures(*other), 0) << "a picture the table lacks leaves the item as it was";
    refresh->SetImageIndex(4);
    EXPECT_EQ(pictures(*refresh), 1) << "an index the table lacks: the name alone";
    refresh->Bitmap().SetSize(16, 16);
    EXPECT_EQ(pictures(*refresh), 1) << "its own bitmap, once";
}

// A Raize tool button as tall as two lines shows a caption wider than itself on two lines, centred.
TEST(RunTimeLook, ATallRaizeToolButtonWrapsACaptionWiderThanItself) {
    TForm form(nullptr);
    TRzToolButton button(&form);
    button.SetParent(&form);
    button.SetBounds(0, 0, 90, 40);
    button.SetCaption("Амбулаторной карты");
    ASSERT_GT(TextExtentOf(button.Font(), button.Caption()).cx, 90);
    std::vector<std::string> lines;
    for (const auto& op : button.PaintToOps())
        if (op.Kind == TDrawKind::DrawText)
            for (std::size_t i = 0; i < op.Lines.size(); ++i) {
                lines.push_back(op.Lines[i]);
                EXPECT_GE(op.LinePoints[i].X, 0);
                EXPECT_LE(op.LinePoints[i].X + TextExtentOf(button.Font(), op.Lines[i]).cx, 90);
                EXPECT_GE(op.LinePoints[i].Y, 0);
                EXPECT_LE(op.LinePoints[i].Y + FontLineHeight(button.Font()), 40);
            }
    EXPECT_EQ(lines, (std::vector<std::string>{"Амбулаторной", "карты"}));
    // a low one keeps its single line
    button.SetHeight(22);
    int single = 0;
    for (const auto& op : button.PaintToOps()) single += op.Kind == TDrawKind::DrawText && op.Lines.size() == 1;
    EXPECT_EQ(single, 1);
}
