/*
 * Checks a panel of two captioned halves, each with a search strip, and a strip of two buttons for
 * moving things between them. The tests build it on a shown form, inspect the parts it made for
 * itself, click the buttons and change the captions and the search flag. The buttons end in
 * virtual methods that do nothing in the base class, so a recording subclass shows which method
 * each button reaches.
 */
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/frames/DoublePanel.h"
#include "common/frames/FindElements.h"

#include "vcl/DataComponents.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using common::TmkS_CustomDoublePanel;

class TMovingPanel : public TmkS_CustomDoublePanel {
public:
    using TmkS_CustomDoublePanel::TmkS_CustomDoublePanel;
    std::vector<std::string> moves;
    void MoveToLeft() override { moves.push_back("left"); }
    void MoveToRight() override { moves.push_back("right"); }
};

TEST(DoublePanel, AFreshPanelShowsItsTwoHalvesAndTheStrip) {
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 1000, 700);
    auto* panel = new TmkS_CustomDoublePanel(&form);
    panel->SetBounds(0, 0, 900, 600);
    form.Show();
    // The halves hang on the inner Form(), not on the panel itself, so a control meant to stand
    // beside them needs that same parent.
    EXPECT_EQ(panel->LeftSizePanel->Parent(), panel->Form());
    EXPECT_EQ(panel->LeftSizePanel->Align(), vcl::alLeft);
    EXPECT_EQ(panel->LeftSizePanel->Width(), 350);
    EXPECT_EQ(panel->LeftCaptionPanel->Parent(), panel->LeftSizePanel);
    EXPECT_EQ(panel->LeftCaptionPanel->CaptionBar()->Caption(), "Левая панель");
    EXPECT_EQ(panel->RightCaptionPanel->CaptionBar()->Caption(), "Правая панель");
    EXPECT_EQ(panel->LeftFindPanel->Parent(), panel->LeftCaptionPanel);
    EXPECT_EQ(panel->RightFindPanel->Parent(), panel->RightCaptionPanel);
    EXPECT_EQ(panel->RightArea->Parent(), panel->Form());
    EXPECT_EQ(panel->ButtonStrip->Parent(), panel->RightArea);
    EXPECT_EQ(panel->ButtonStrip->Width(), 120);
    EXPECT_EQ(panel->ButtonStrip->Color(), vcl::RGB(209, 215, 220));
    EXPECT_EQ(panel->MoveLeftButton->Caption(), "<<");
    EXPECT_EQ(panel->MoveRightButton->Caption(), ">>");
    // Bounds takes left, top, width and height: the first button ends at 20 + 25 = 45 and the
    // second starts at 65, and both end at 20 + 75 = 95, inside the strip's width of 120.
    EXPECT_EQ(panel->MoveLeftButton->BoundsRect(), vcl::Bounds(20, 20, 75, 25));
    EXPECT_EQ(panel->MoveRightButton->BoundsRect(), vcl::Bounds(20, 65, 75, 25));
    // the borders of the chrome's model panels
    EXPECT_EQ(panel->RightArea->BorderOuter(), panel->Form()->rzEtalonPanel->BorderOuter());
    // Borders are compared with the model panels instead of fixed values, so the test still holds
    // when the chrome's border style changes. The button strip follows the second model panel, the
    // other parts the first.
    EXPECT_EQ(panel->LeftCaptionPanel->CaptionBar()->BorderOuter(), panel->Form()->rzEtalonPanel->BorderOuter());
    EXPECT_EQ(panel->ButtonStrip->BorderOuter(), panel->Form()->rzEtalonPanel2->BorderOuter());
    // the base class's buttons do nothing
    vcl::TInput::Click(panel->MoveLeftButton);
    vcl::TInput::Click(panel->MoveRightButton);
    EXPECT_TRUE(panel->Visible());
}

TEST(DoublePanel, TheButtonsCallTheMovesAndTheCaptionsAreAlwaysSet) {
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 1000, 700);
    auto* panel = new TMovingPanel(&form);
    panel->SetBounds(0, 0, 900, 600);
    form.Show();
    vcl::TInput::Click(panel->MoveRightButton);
    vcl::TInput::Click(panel->MoveLeftButton);
    // Clicking right before left makes crossed wiring visible: it would give left, right.
    EXPECT_EQ(panel->moves, (std::vector<std::string>{"right", "left"}));

    panel->SetCaption1("Услуги данной категории");
    panel->SetCaption2("Все услуги");
    EXPECT_EQ(panel->LeftCaptionPanel->CaptionBar()->Caption(), "Услуги данной категории");
    EXPECT_EQ(panel->RightCaptionPanel->CaptionBar()->Caption(), "Все услуги");
    // The label is changed behind the panel's back while its stored text stays the same. A setter
    // that skipped equal texts would leave the wrong caption standing.
    panel->LeftCaptionPanel->SetCaption("сбито");
    panel->SetCaption1("Услуги данной категории"); // the stored text still sets the left caption
    EXPECT_EQ(panel->LeftCaptionPanel->CaptionBar()->Caption(), "Услуги данной категории");
    EXPECT_EQ(panel->Caption1(), "Услуги данной категории");
    // Deleting a component takes it off its owner's list, so the form will not free it again. A
    // count of 0 also shows that no part was left registered with the form.
    delete panel; // everything it built goes with it
    EXPECT_EQ(form.ComponentCount(), 0);
}

} // namespace

// The search strips of both halves follow the flag on every call; a panel without them keeps its halves.
TEST(DoublePanel, TheSearchStripsFollowTheFlag) {
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 1000, 700);
    auto* panel = new TmkS_CustomDoublePanel(&form);
    panel->SetBounds(0, 0, 900, 600);
    form.Show();
    EXPECT_TRUE(panel->ShowSearch());
    EXPECT_TRUE(panel->LeftFindPanel->Visible());
    // The repeated false covers a call that changes nothing, and the final true shows that hidden
    // strips come back.
    for (bool show : {false, false, true}) {
        panel->SetShowSearch(show);
        EXPECT_EQ(panel->ShowSearch(), show);
        EXPECT_EQ(panel->LeftFindPanel->Visible(), show);
        EXPECT_EQ(panel->RightFindPanel->Visible(), show);
        // The strips are children of the caption panels, so hiding a caption panel instead of its
        // strip would take the whole half away.
        EXPECT_TRUE(panel->LeftCaptionPanel->Visible());
        EXPECT_TRUE(panel->RightCaptionPanel->Visible());
    }
}
