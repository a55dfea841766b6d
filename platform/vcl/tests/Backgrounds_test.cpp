// The gradient background and the size panel: look, input and streams.
#include <gtest/gtest.h>

#include "vcl/Backgrounds.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include <memory>

using namespace vcl;

namespace {

// The tests below compute their expected rectangles from these sizes, so a change here must be
// carried into them.
const char* const kLayout = R"(object Host: TForm
  Width = 500
  Height = 400
  object bg: TRzBackground
    Left = 10
    Top = 200
    Width = 40
    Height = 20
    GradientColorStart = clRed
    GradientColorStop = clBlue
  end
  object top: TRzSizePanel
    Left = 0
    Top = 0
    Width = 300
    Height = 120
    Align = alTop
    SizeBarWidth = 6
    BorderOuter = fsFlat
  end
end
)";

// Builds the form from the layout and shows it before each test acts. The two pointers are looked
// up by the names in the layout, so they can be set only after reading.
struct Host {
    Host() {
        form = std::make_unique<TForm>(nullptr);
        ReadFormText(*form, kLayout);
        form->Show();
        bg = FindAs<TRzBackground>(*form, "bg");
        top = FindAs<TRzSizePanel>(*form, "top");
    }
    std::unique_ptr<TForm> form;
    TRzBackground* bg;
    TRzSizePanel* top;
};

TEST(GradientBackgroundTest, PaintsItsGradientAndCentresItsGlyph) {
    Host h;
    EXPECT_EQ(h.bg->GradientColorStart(), clRed);
    h.bg->Glyph().SetSize(8, 6);
    auto ops = h.bg->PaintToOps();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].Kind, TDrawKind::Gradient);
    EXPECT_EQ(ops[0].Color, clRed);
    EXPECT_EQ(ops[0].Color2, clBlue);
    EXPECT_EQ(ops[0].Rect, Rect(0, 0, 40, 20));
    EXPECT_EQ(ops[1].Kind, TDrawKind::Picture);
    // The 8 by 6 glyph is centred in 40 by 20: left (40 - 8) / 2 = 16, top (20 - 6) / 2 = 7, hence
    // right 24 and bottom 13.
    EXPECT_EQ(ops[1].Rect, Rect(16, 7, 24, 13));
    h.bg->SetShowGlyph(false);
    EXPECT_EQ(h.bg->PaintToOps().size(), 1u);
}

TEST(GradientBackgroundTest, ClickAndDoubleClickReachTheHandlers) {
    Host h;
    std::string journal;
    h.bg->OnClick = [&](TObject*) { journal += "click "; };
    h.bg->OnDblClick = [&](TObject*) { journal += "dbl "; };
    TInput::Click(h.bg);
    TInput::DblClickAt(h.bg, 5, 5);
    // Searching the journal instead of comparing it whole leaves the number and order of the
    // events open.
    EXPECT_NE(journal.find("click "), std::string::npos);
    EXPECT_NE(journal.find("dbl "), std::string::npos);
    // Written back as it was read.
    const std::string text = WriteFormText(*h.form);
    EXPECT_NE(text.find("GradientColorStart = clRed"), std::string::npos) << text;
    EXPECT_NE(text.find("SizeBarWidth = 6"), std::string::npos) << text;
}

TEST(SizePanelTest, TheBarOnTheFreeEdgeSizesThePanel) {
    Host h;
    // With alTop the free edge is the bottom one, so the bar starts at 120 - 6 = 114. The width is
    // asked of the panel because alignment may change the 300 of the layout.
    EXPECT_EQ(h.top->SizeBarRect(), Rect(0, 114, h.top->Width(), 120));
    EXPECT_LE(h.top->AdjustClientRect().Bottom, 114);
    int resized = 0;
    h.top->OnResize = [&](TObject*) { ++resized; };
    // A press beside the bar does nothing.
    TInput::MouseDown(h.top, mbLeft, ssLeft, 50, 50);
    TInput::MouseMove(h.top, ssLeft, 50, 90);
    TInput::MouseUp(h.top, mbLeft, 0, 50, 90);
    EXPECT_EQ(h.top->Height(), 120);
    // Dragging the bar down 30 pixels.
    TInput::MouseDown(h.top, mbLeft, ssLeft, 50, 116);
    TInput::MouseMove(h.top, ssLeft, 50, 146);
    TInput::MouseUp(h.top, mbLeft, 0, 50, 146);
    EXPECT_EQ(h.top->Height(), 150);
    EXPECT_EQ(resized, 1);
    EXPECT_FALSE(h.top->Sizing());

    // The bar sits opposite the aligned edge: for alLeft in an 80 wide panel it spans 80 - 6 = 74
    // to 80. alNone expects the same bar as alLeft.
    struct Case {
        TAlign align;
        TRect bar;
    } cases[] = {{alBottom, {0, 0, 80, 6}}, {alLeft, {74, 0, 80, 60}}, {alRight, {0, 0, 6, 60}},
                 {alNone, {74, 0, 80, 60}}};
    for (const auto& c : cases) {
        TSizePanel p(nullptr);
        p.SetSizeBarWidth(6);
        p.SetBounds(0, 0, 80, 60);
        p.SetAlign(c.align);
        EXPECT_EQ(p.SizeBarRect(), c.bar) << c.align;
    }
}

} // namespace
