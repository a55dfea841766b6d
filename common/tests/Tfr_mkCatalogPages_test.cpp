/*
 * Builds catalogue frames on forms and panels, drives them with simulated mouse input from
 * vcl::TInput, and checks the sizes, visibility, captions and scroll positions that result. Each
 * test makes its own form and frame, so no state passes between tests. The tests that send input
 * call Show on the form first.
 */
#include "common/foundation/TfrEtalonComps.h"
#include "common/foundation/Tfr_mkCatalogPages.h"
#include "common/foundation/TmySQL_Work.h"

#include "vcl/ComCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using common::Tfr_mkCatalogPages;

TEST(CatalogPages, AnOwningFormTakesTheFramesSizeWithMargins) {
    vcl::TForm form(nullptr);
    // The starting size differs from the 1222 by 541 expected below, so that size can only come
    // from the frame's constructor.
    form.SetBounds(0, 0, 600, 400);
    auto* frame = new Tfr_mkCatalogPages(&form);
    EXPECT_EQ(form.Width(), 1222);
    EXPECT_EQ(form.Height(), 541);
    EXPECT_EQ(frame->Parent(), &form);
    EXPECT_EQ(frame->Align(), vcl::alClient);
    EXPECT_EQ(frame->RzLabel1->Caption(), "");
    EXPECT_EQ(frame->RzSizePanel1->Width(), 194);
    EXPECT_EQ(frame->RzPanel1->Width(), 274);
    EXPECT_FALSE(frame->RzPanel1->Visible());
    EXPECT_EQ(frame->RzLabel1->Font().Name(), "Verdana");
    EXPECT_EQ(frame->Image1->Hint(), "Спрятать меню");
    EXPECT_EQ(frame->IML1->Count(), 4);

    // a frame in a panel leaves the panel's size alone
    vcl::TPanel panel(nullptr);
    panel.SetBounds(0, 0, 300, 200);
    auto* inPanel = new Tfr_mkCatalogPages(&panel);
    EXPECT_EQ(panel.Width(), 300);
    EXPECT_EQ(inPanel->Parent(), &panel);
}

TEST(CatalogPages, TheSidePaneHidesToTheStripAndComesBackBesideIt) {
    vcl::TForm form(nullptr);
    auto* frame = new Tfr_mkCatalogPages(&form);
    form.Show();
    frame->SetMenuVisible(false);
    EXPECT_FALSE(frame->RzSizePanel1->Visible());
    EXPECT_TRUE(frame->RzPanel8->Visible());
    frame->SetMenuVisible(true);
    EXPECT_TRUE(frame->RzSizePanel1->Visible());
    EXPECT_TRUE(frame->RzPanel8->Visible()); // the strip stays
    EXPECT_TRUE(frame->MenuVisible());

    // the hide glyph, then the strip, its label and the show glyph each bring the pane back
    struct Case {
        const char* what;
        vcl::TControl* target;
        bool twice;
    };
    for (const Case& c : {Case{"strip", frame->RzPanel8, false}, Case{"strip twice", frame->RzPanel8, true},
                          Case{"label", frame->RzLabel1, false}, Case{"label twice", frame->RzLabel1, true},
                          Case{"glyph", frame->Image2, false}}) {
        // Each round first hides the pane through the hide glyph. The assertion stops the test if
        // that fails, because a pane still visible would let the check after the click pass
        // whatever the target did.
        vcl::TInput::Click(frame->Image1);
        ASSERT_FALSE(frame->RzSizePanel1->Visible()) << c.what;
        if (c.twice) vcl::TInput::DblClickAt(c.target, c.target->Width() / 2, c.target->Height() / 2);
        else vcl::TInput::Click(c.target);
        EXPECT_TRUE(frame->RzSizePanel1->Visible()) << c.what;
    }
}

TEST(CatalogPages, ThePageCaptionFollowsTheClickedTab) {
    vcl::TForm form(nullptr);
    auto* frame = new Tfr_mkCatalogPages(&form);
    for (const char* c : {"Жалобы", "Анамнез"}) {
        auto* page = new vcl::TTabSheet(frame);
        page->SetCaption(c);
        page->SetPageControl(frame->RzPageControl1);
    }
    form.Show();
    // Index 1 is the second page, "Анамнез". Three pixels in from the tab's corner is enough to
    // land inside it.
    vcl::TRect tab = frame->RzPageControl1->TabRect(1);
    vcl::TInput::ClickAt(frame->RzPageControl1, tab.Left + 3, tab.Top + 3);
    EXPECT_EQ(frame->PageCaption(), "Анамнез");
    EXPECT_EQ(frame->RzLabel1->Caption(), "Анамнез");
    // Changes the label behind the frame's back while the frame's stored caption stays "Анамнез".
    // A setter that returned early on an equal value would leave "другое" on the label.
    frame->RzLabel1->SetCaption("другое");
    frame->SetPageCaption("Анамнез"); // the stored text: the label still shows it
    EXPECT_EQ(frame->RzLabel1->Caption(), "Анамнез");
}

TEST(EtalonComps, TheModelPanelAndTheWheelUpScroll) {
    vcl::TForm form(nullptr);
    auto* frame = new common::TfrEtalonComps(&form);
    frame->SetParent(&form);
    EXPECT_EQ(frame->rzTestPanel->Color(), vcl::RGB(168, 179, 189));
    EXPECT_EQ(frame->rzTestPanel->BorderOuter(), vcl::rfsNone);
    EXPECT_EQ(frame->rzTestPanel->Left(), 8);
    EXPECT_EQ(frame->rzTestPanel->Width(), 145);
    auto* tall = new vcl::TPanel(frame);
    tall->SetParent(frame->ScrollBox1);
    // The tall child gives the scroll box something to scroll, which the position of 40 set below
    // depends on.
    tall->SetBounds(0, 0, 100, 400);
    form.Show();
    frame->ScrollBox1->VertScrollBar().SetPosition(40);
    // One notch up (120) moves the position by 15, from 40 to 25.
    vcl::TInput::Wheel(frame->ScrollBox1, 120);
    EXPECT_EQ(frame->ScrollBox1->VertScrollBar().Position(), 25);
    vcl::TInput::Wheel(frame->ScrollBox1, -120); // downwards: not this handler's
    // Only a lower bound is checked, so the test holds whether or not the box itself scrolls down;
    // it must just not move up.
    EXPECT_GE(frame->ScrollBox1->VertScrollBar().Position(), 25);
}

} // namespace
