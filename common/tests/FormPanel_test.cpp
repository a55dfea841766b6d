/*
 * Checks how a form panel closes, blocks another control while modal, places itself and loads from
 * a form file. JournalPanel writes a word for each virtual step, so a test can compare the order
 * of the calls as well as the final state. Most tests share a fixture with an 800 x 600 form, a
 * 600 x 400 control to block and a 300 x 200 panel. A modal run sets BlockedControl, calls
 * ShowModalOver, makes the panel visible and then sends a click.
 */
#include "common/foundation/FormPanel.h"
#include "common/foundation/Tfr_mkCustomForm.h"

#include "vcl/FormFile.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A panel whose DoOk refuses bad input and which journals its virtual steps.
class JournalPanel : public common::TmkS_CustomFormPanel {
public:
    using TmkS_CustomFormPanel::TmkS_CustomFormPanel;
    bool badInput = false;
    std::string journal;
    void DoOk() override {
        journal += "ok ";
        // CanClose is the veto: DoOk cannot stop the sequence, it only leaves the flag for
        // ClosePanel to obey.
        CanClose = !badInput;
    }
    void AfterOk() override { journal += "after "; }
    void DoApply() override { journal += "apply "; }
    void ClosePanel() override {
        // Journalled before the base class decides, so "close " means that closing was asked for,
        // not that the panel went away.
        journal += "close ";
        TmkS_CustomFormPanel::ClosePanel();
    }
};

class FormPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 800, 600);
        screen = new vcl::TPanel(form.get());
        screen->SetParent(form.get());
        screen->SetBounds(0, 0, 600, 400);
        panel = new JournalPanel(form.get());
        panel->SetPanelSize(300, 200);
    }
    // The form owns the controls behind the two raw pointers below, so they are valid only as long
    // as it lives.
    std::unique_ptr<vcl::TForm> form;
    vcl::TPanel* screen = nullptr;
    JournalPanel* panel = nullptr;
};

// Each row gives the click, the expected journal and the state left behind. A refused OK still
// runs AfterOk and ClosePanel, and differs from a good one only in that the panel stays visible
// and the control blocked. Cancel and the background click close in spite of a refusal; Cancel
// passes through ClosePanel twice, hence "close close ".
TEST_F(FormPanelTest, CloseProtocol) {
    struct Case {
        const char* name;
        bool modal, badInput;
        void (common::TmkS_CustomFormPanel::*click)(vcl::TObject*);
        const char* journal;
        bool visibleAfter, screenEnabledAfter;
    } cases[] = {
        {"ok", true, false, &common::TmkS_CustomFormPanel::OkClick, "ok after close ", false, true},
        {"refused ok", true, true, &common::TmkS_CustomFormPanel::OkClick, "ok after close ", true, false},
        {"cancel", true, true, &common::TmkS_CustomFormPanel::CancelClick, "close close ", false, true},
        {"close area", true, true, &common::TmkS_CustomFormPanel::BackgroundClick, "close ", false, true},
        {"apply", true, false, &common::TmkS_CustomFormPanel::ApplyClick, "apply close ", false, true},
        {"never modal", false, false, &common::TmkS_CustomFormPanel::OkClick, "ok after close ", false, false},
    };
    for (const auto& c : cases) {
        auto* p = new JournalPanel(form.get());
        p->SetPanelSize(300, 200);
        p->BlockedControl = screen;
        // In the row that is never modal the control starts disabled, so finding it still disabled
        // proves that closing leaves alone what the panel did not block.
        screen->SetEnabled(!c.modal ? false : true);
        p->badInput = c.badInput;
        if (c.modal) p->ShowModalOver();
        p->SetVisible(true);
        // Only OK runs DoOk, which sets the flag itself. For the other clicks the refusal has to
        // be put in place by hand.
        if (c.badInput && c.click != &common::TmkS_CustomFormPanel::OkClick) p->CanClose = false;
        (p->*c.click)(p);
        EXPECT_EQ(p->journal, c.journal) << c.name;
        EXPECT_EQ(p->Visible(), c.visibleAfter) << c.name;
        EXPECT_EQ(screen->Enabled(), c.screenEnabledAfter) << c.name;
        // Closing does not reset ModalMode; it still tells whether the panel was ever shown
        // modally.
        EXPECT_EQ(p->ModalMode(), c.modal) << c.name;
    }
}

TEST_F(FormPanelTest, ARefusedOkKeepsThePanelAndCancelThenClosesIt) {
    panel->BlockedControl = screen;
    panel->badInput = true;
    panel->ShowModalOver();
    panel->SetVisible(true);
    panel->OkClick(panel);
    EXPECT_TRUE(panel->Visible());
    EXPECT_FALSE(screen->Enabled());
    panel->CancelClick(panel);
    EXPECT_FALSE(panel->Visible());
    EXPECT_TRUE(screen->Enabled());
    // ModalMode stays: a later close enables the control again.
    screen->SetEnabled(false);
    panel->ClosePanel();
    EXPECT_TRUE(screen->Enabled());
}

// A panel too large for the control gets the control's size less 5: 250 gives width 245, Left (250
// - 245) / 2 = 2 and a right edge at 247. The same sum on height 150 gives 145, from 2 to 147.
TEST_F(FormPanelTest, ShowModalOverShrinksToTheControlLessFiveAndCentresWithoutShowing) {
    struct Case {
        int cw, ch, pw, ph;
        vcl::TRect expected;
    } cases[] = {
        {600, 400, 300, 200, {150, 100, 450, 300}},
        {601, 401, 300, 200, {150, 100, 450, 300}}, // truncating division
        {250, 400, 300, 200, {2, 100, 247, 300}},   // narrower: width 245
        {600, 150, 300, 200, {150, 2, 450, 147}},   // lower: height 145
    };
    for (const auto& c : cases) {
        screen->SetBounds(0, 0, c.cw, c.ch);
        // The size is set anew in each round because the round before may have shrunk the panel.
        panel->SetPanelSize(c.pw, c.ph);
        panel->SetVisible(false);
        panel->BlockedControl = screen;
        screen->SetEnabled(true);
        panel->ShowModalOver();
        EXPECT_EQ(panel->BoundsRect(), c.expected) << c.cw << "x" << c.ch;
        EXPECT_FALSE(panel->Visible());
        EXPECT_FALSE(screen->Enabled());
    }
    // Without a control nothing is blocked and nothing fails.
    auto* alone = new JournalPanel(form.get());
    alone->ShowModalOver();
    EXPECT_TRUE(alone->ModalMode());
    alone->ClosePanel();
    EXPECT_FALSE(alone->Visible());
}

TEST_F(FormPanelTest, CenterInOwnerGrowsASmallerOwnerFirst) {
    panel->CenterInOwner();
    EXPECT_EQ(panel->Left(), (800 - 300) / 2);
    EXPECT_EQ(panel->Top(), (600 - 200) / 2);
    // The owner is now smaller than the panel both ways, so it first grows to the panel's size
    // plus 30, which leaves 15 on each side: 300 + 30 = 330 and 200 + 30 = 230.
    form->SetBounds(0, 0, 200, 101);
    panel->CenterInOwner();
    EXPECT_EQ(form->Width(), 330);
    EXPECT_EQ(form->Height(), 230);
    EXPECT_EQ(panel->Left(), 15);
    EXPECT_EQ(panel->Top(), 15);
}

// A panel designed in a screen's form file: its caption reaches the chrome, its buttons show, it keeps its
// place and size and still closes by its protocol; a panel left undesigned keeps the panel's defaults.
TEST(FormPanelFile, DesignedPanelReachesItsChrome) {
    vcl::TForm window(nullptr);
    vcl::ReadFormText(window, R"(object fmHost: TForm
  Width = 900
  Height = 700
  object pnOwner: TmkS_CustomFormPanel
    Left = 50
    Top = 40
    Width = 800
    Height = 600
    Visible = False
    Caption = 'Контактные данные'
    PanelWidth = 800
    PanelHeight = 600
    ShowButtons = True
  end
  object pnPlain: TmkS_CustomFormPanel
    Visible = False
  end
end
)");
    auto* panel = vcl::FindAs<common::TmkS_CustomFormPanel>(window, "pnOwner");
    EXPECT_EQ(panel->Parent(), &window);
    EXPECT_EQ(panel->Caption(), "Контактные данные");
    EXPECT_EQ(panel->Form()->rzCaption->Caption(), "Контактные данные");
    EXPECT_TRUE(panel->Form()->rzBtnPanel->Visible());
    EXPECT_EQ(panel->PanelWidth(), 800);
    EXPECT_EQ(panel->PanelHeight(), 600);
    EXPECT_EQ((std::vector<int>{panel->Left(), panel->Top(), panel->Width(), panel->Height()}),
              (std::vector<int>{50, 40, 800, 600}));
    panel->SetVisible(true);
    // Goes through the real button, so it also proves that the button is wired to the closing
    // protocol. The panel was never modal, and Cancel still hides it.
    vcl::TInput::Click(panel->Form()->rzBtnCancel);
    EXPECT_FALSE(panel->Visible());

    auto* plain = vcl::FindAs<common::TmkS_CustomFormPanel>(window, "pnPlain");
    EXPECT_FALSE(plain->Form()->rzBtnPanel->Visible());
    EXPECT_EQ(plain->Caption(), "");
    // Writing the form back must keep the designed properties, or saving a screen would lose them.
    // A failure prints the whole text.
    const std::string written = vcl::WriteFormText(window);
    EXPECT_NE(written.find("ShowButtons = True"), std::string::npos) << written;
    EXPECT_NE(written.find("PanelWidth = 800"), std::string::npos) << written;
}

} // namespace
