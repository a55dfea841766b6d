/*
 * Exercises the window chrome that a frame draws inside its owner: caption bar, button bar, status
 * bar and sizing corner. Most tests use a panel on a shown form as the owner, and judge the chrome
 * by what happens to that panel: its bounds, its visibility and the system commands it receives.
 * The last two tests change the owner, first to a component that is not a control, then to a
 * pop-up panel with its own closing rules.
 */
#include "common/foundation/Tfr_mkCustomForm.h"

#include "common/foundation/FormPanel.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using common::Tfr_mkCustomForm;

// Supplies a 900 by 700 form, a 400 by 300 panel on it and the chrome created with that panel as
// owner. The order in SetUp matters: the panel has its parent and bounds before the frame is
// constructed, and the expected chrome positions are derived from those bounds.
class CustomFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 900, 700);
        form->Show();
        host = new vcl::TPanel(form.get());
        host->SetParent(form.get());
        host->SetBevelOuter(vcl::bvNone);
        // The offset of 40, 30 lets a test tell a moved panel from one that stayed in place.
        host->SetBounds(40, 30, 400, 300);
        frame = new Tfr_mkCustomForm(host);
    }
    // The system commands the owner received.
    std::vector<std::intptr_t> Commands() const {
        std::vector<std::intptr_t> out;
        // The panel's message log keeps growing during a test, so a caller interested in one
        // action has to compare only the entries added since.
        for (const auto& m : host->Messages())
            if (m.Msg == vcl::WM_SYSCOMMAND) out.push_back(m.WParam);
        return out;
    }
    std::unique_ptr<vcl::TForm> form;
    vcl::TPanel* host = nullptr;
    Tfr_mkCustomForm* frame = nullptr;
};

TEST_F(CustomFormTest, DesignedComponentsByNameTextAndColour) {
    struct Case {
        vcl::TControl* control;
        const char* name;
        const char* text;
        vcl::TColor color; // 0: not checked
        bool visible;
    } cases[] = {
        {frame->RzPanel5, "RzPanel5", "", vcl::TColor(0x00414141), true},
        {frame->RzPanel9, "RzPanel9", "", vcl::TColor(0x00464646), true},
        {frame->rzCaption, "rzCaption", "Форма", 0, true},
        {frame->rzBtnPanel, "rzBtnPanel", "", vcl::TColor(0x005C5C5C), false},
        {frame->rzBtnOk, "rzBtnOk", "ОК", 0, true},
        {frame->rzBtnCancel, "rzBtnCancel", "Отмена", 0, true},
        {frame->rzBtnSet, "rzBtnSet", "Применить", 0, false},
        {frame->rzStatusBr, "rzStatusBr", "", 0, true},
        {frame->rzEtalonPanel, "rzEtalonPanel", "", vcl::TColor(0x00B4FEB8), false},
        {frame->rzEtalonPanel2, "rzEtalonPanel2", "", vcl::TColor(0x00C4FFFF), false},
    };
    for (const auto& c : cases) {
        // The lookup by name must return the very control the member points to, so a renamed or
        // duplicate component fails here.
        EXPECT_EQ(frame->FindComponent(c.name), c.control) << c.name;
        EXPECT_EQ(c.control->Caption(), c.text) << c.name;
        if (c.color) {
            EXPECT_EQ(c.control->Color(), c.color) << c.name;
        }
        EXPECT_EQ(c.control->Visible(), c.visible) << c.name;
    }
    EXPECT_EQ(frame->rzBgTopCaption->GradientColorStart(), vcl::TColor(0x00595959));
    EXPECT_EQ(frame->rzBgTopCaption->GradientColorStop(), vcl::TColor(0x00404040));
    EXPECT_EQ(frame->rzBgRightTop->GradientColorStart(), vcl::TColor(0x005C5C5C));
    EXPECT_EQ(frame->rzBgRightTop->Cursor(), vcl::crSizeNESW);
    EXPECT_EQ(frame->rzStatusBr->Cursor(), vcl::crSizeNWSE);
    EXPECT_EQ(frame->rzEtalonPanel->BorderOuter(), vcl::rfsFlat);
    EXPECT_EQ(frame->rzEtalonPanel2->BorderOuter(), vcl::rfsNone);
    EXPECT_TRUE(frame->RzPanel5->Font().Style() & vcl::fsBold);
    EXPECT_FALSE(frame->rzCaption->Font().Style() & vcl::fsBold);
    EXPECT_FALSE(frame->RzBackground4->Glyph().Empty());
    // The chrome fills its owner: caption bar on top, status bar at the bottom.
    EXPECT_EQ(frame->BoundsRect(), vcl::Rect(0, 0, 400, 300));
    EXPECT_EQ(frame->RzPanel5->BoundsRect(), vcl::Rect(0, 0, 400, 18));
    EXPECT_EQ(frame->rzStatusBr->Top() + frame->rzStatusBr->Height(), 300);
    // The sizing corner starts 25 pixels before the right edge of the 400 wide owner.
    EXPECT_EQ(frame->rzBgRightTop->Left(), 375);
}

TEST_F(CustomFormTest, TheBarsSwapOnEveryCall) {
    frame->SetShowButtons(true);
    EXPECT_TRUE(frame->rzBtnPanel->Visible());
    EXPECT_FALSE(frame->rzStatusBr->Visible());
    // Someone hid the button bar meanwhile: the same value puts both back.
    frame->rzBtnPanel->Hide();
    frame->rzStatusBr->Show();
    // ShowButtons is already true here, so the setter must apply the visibility again instead of
    // skipping an unchanged value.
    frame->SetShowButtons(true);
    EXPECT_TRUE(frame->rzBtnPanel->Visible());
    EXPECT_FALSE(frame->rzStatusBr->Visible());
    frame->SetShowButtons(false);
    EXPECT_FALSE(frame->rzBtnPanel->Visible());
    EXPECT_TRUE(frame->rzStatusBr->Visible());
    EXPECT_FALSE(frame->ShowButtons());
}

// The three caption rows expect a move command for each shift state tried, including no button at
// all. The sizing rows expect a command only for the left button alone; adding Shift or Ctrl, or
// using another button, sends nothing.
TEST_F(CustomFormTest, MouseMovesSendTheOwnerMoveAndSizeCommandsPerShiftState) {
    frame->SetShowButtons(true);
    struct Case {
        vcl::TControl* over;
        vcl::TShiftState shift;
        // An empty list means the mouse move must send no system command.
        std::vector<std::intptr_t> commands;
    } cases[] = {
        {frame->rzBgTopCaption, 0, {vcl::SC_DRAGMOVE}},
        {frame->rzBgTopCaption, vcl::ssLeft, {vcl::SC_DRAGMOVE}},
        {frame->rzCaption, vcl::ssRight | vcl::ssShift, {vcl::SC_DRAGMOVE}},
        {frame->rzBtnPanel, vcl::ssLeft, {vcl::SC_SIZE_BOTTOMRIGHT}},
        {frame->rzBtnPanel, vcl::ssRight, {}},
        {frame->rzBtnPanel, vcl::ssLeft | vcl::ssShift, {}},
        {frame->rzBtnPanel, 0, {}},
        {frame->rzBgRightTop, vcl::ssLeft, {vcl::SC_SIZE_TOPRIGHT}},
        {frame->rzBgRightTop, vcl::ssLeft | vcl::ssCtrl, {}},
        {frame->rzBgRightTop, 0, {}},
    };
    for (const auto& c : cases) {
        // Remembering the count isolates this row: with 2 commands logged before and 3 after, only
        // the third is compared.
        const size_t before = Commands().size();
        // Capture is taken by hand so that its release can be observed: it must be gone after a
        // row that sends a command and still held after one that does not.
        c.over->SetMouseCapture(true);
        vcl::TInput::MouseMove(c.over, c.shift, c.over->Width() - 3, 3);
        const auto all = Commands();
        std::vector<std::intptr_t> got(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        EXPECT_EQ(got, c.commands) << c.over->Name() << " shift " << c.shift;
        EXPECT_EQ(c.over->MouseCaptured(), c.commands.empty()) << c.over->Name();
        // Rows that sent nothing still hold the capture, so it is dropped here before the next
        // control is tried.
        c.over->SetMouseCapture(false);
    }
    // The status bar sizes too (while the buttons are hidden).
    frame->SetShowButtons(false);
    // The status bar is visible only while the button bar is hidden, hence the switch just before.
    vcl::TInput::MouseMove(frame->rzStatusBr, vcl::ssLeft, 3, 3);
    EXPECT_EQ(Commands().back(), static_cast<std::intptr_t>(vcl::SC_SIZE_BOTTOMRIGHT));
}

TEST_F(CustomFormTest, CaptionDoubleClickStretchesTheOwnerAndGivesItsSizeBack) {
    vcl::TInput::DblClickAt(frame->rzBgTopCaption, 100, 5);
    EXPECT_TRUE(frame->Maximized());
    EXPECT_EQ(frame->SavedWidth(), 400);
    EXPECT_EQ(frame->SavedHeight(), 300);
    EXPECT_EQ(host->BoundsRect(), vcl::Rect(0, 0, form->ClientWidth(), form->ClientHeight()));
    // The stretch is done by setting bounds, not by aligning to the parent, which is why the
    // resize of the form below leaves the panel's width alone.
    EXPECT_EQ(host->Align(), vcl::alNone);
    // It no longer follows the parent.
    const int stretched = host->Width();
    form->SetBounds(0, 0, 1000, 800);
    EXPECT_EQ(host->Width(), stretched);
    vcl::TInput::DblClickAt(frame->rzBgTopCaption, 100, 5);
    EXPECT_FALSE(frame->Maximized());
    // Only the size is restored, from the saved 400 by 300. The position stays at 0, 0 and does
    // not return to the original 40, 30.
    EXPECT_EQ(host->BoundsRect(), vcl::Rect(0, 0, 400, 300));
}

TEST_F(CustomFormTest, ChromeHandlersHideTheOwnerAndAFrameWithoutAControlOwnerFailsNothing) {
    host->Show();
    frame->SetShowButtons(true);
    vcl::TInput::Click(frame->rzBtnCancel);
    EXPECT_FALSE(host->Visible());

    vcl::TComponent plain(nullptr);
    auto* loose = new Tfr_mkCustomForm(nullptr);
    // Makes a plain component the owner, so there is no control for the chrome to hide or stretch.
    plain.InsertComponent(loose);
    loose->CloseForm();
    // The handler is called directly and must leave Maximized false, as there are no owner bounds
    // to save or change.
    loose->rzBgTopCaptionDblClick(loose);
    EXPECT_FALSE(loose->Maximized());
    loose->SetCaption("Клиенты");
    EXPECT_EQ(loose->rzCaption->Caption(), "Клиенты");
    EXPECT_EQ(loose->FormCaption(), "Клиенты");
}

// Inside a pop-up panel the chrome's buttons run the panel's close protocol.
TEST_F(CustomFormTest, InsideAPanelTheButtonsRunThePanelsProtocol) {
    // Stands in for a panel that vetoes OK: DoOk counts its calls and clears CanClose, so the test
    // can tell that the panel was asked and that its refusal was respected.
    struct RefusingPanel : common::TmkS_CustomFormPanel {
        using TmkS_CustomFormPanel::TmkS_CustomFormPanel;
        int oks = 0;
        void DoOk() override {
            ++oks;
            CanClose = false;
        }
    };
    auto* panel = new RefusingPanel(form.get());
    panel->SetPanelSize(300, 200);
    // Buttons and caption are set before Show, and the chrome read afterwards must already carry
    // both.
    panel->SetShowButtons(true);
    panel->SetCaption("Счёт");
    panel->Show();
    common::Tfr_mkCustomForm* chrome = panel->Form();
    ASSERT_NE(chrome, nullptr);
    EXPECT_EQ(chrome->Parent(), panel);
    EXPECT_EQ(chrome->rzCaption->Caption(), "Счёт");
    EXPECT_TRUE(chrome->rzBtnPanel->Visible());

    vcl::TInput::Click(chrome->rzBtnOk);
    EXPECT_EQ(panel->oks, 1);
    EXPECT_TRUE(panel->Visible()); // the chrome's own handler would have hidden it
    // The earlier refusal applies to OK only: this glyph closes the panel although DoOk had
    // cleared CanClose.
    vcl::TInput::Click(chrome->RzBackground4);
    EXPECT_FALSE(panel->Visible());

    // The same caption stored again still reaches the chrome.
    chrome->rzCaption->SetCaption("x");
    // The panel already stores this text, so the setter must pass it on even when the value is
    // unchanged.
    panel->SetCaption("Счёт");
    EXPECT_EQ(chrome->rzCaption->Caption(), "Счёт");
}

} // namespace
