/*
 * Checks how controls are laid out, painted over one another, enabled, focused and fed with input,
 * without a real mouse or keyboard. Each test builds a small tree under a panel or a form, changes
 * it through the public setters or sends input through TInput, and then looks at bounds, focus or
 * recorded events. Layout is expected to follow each setter at once, so there is no separate call
 * to align. The input tests show the form first and only then send clicks and keys.
 */
#include <gtest/gtest.h>

#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

using namespace vcl;

namespace {
struct Box {
    int l, t, w, h;
};
// The name goes into the failure text, because one test checks several controls through this
// helper.
void ExpectBounds(TControl* c, Box b) {
    EXPECT_EQ(c->Left(), b.l) << c->Name();
    EXPECT_EQ(c->Top(), b.t) << c->Name();
    EXPECT_EQ(c->Width(), b.w) << c->Name();
    EXPECT_EQ(c->Height(), b.h) << c->Name();
}
// The bounds are set before the parent and the alignment, so the given position is already there
// when the panel takes its place among others with the same alignment. The parent is also the
// owner and frees the panel.
TPanel* MakePanel(TWinControl* parent, const char* name, TAlign align, Box b) {
    auto* p = new TPanel(parent);
    p->SetName(name);
    p->SetBounds(b.l, b.t, b.w, b.h);
    p->SetParent(parent);
    p->SetAlign(align);
    return p;
}
} // namespace

TEST(Layout, AlignFillsTopBottomLeftRightThenClient) {
    TPanel host(nullptr);
    // Without the outer bevel the whole panel is available to its children, so the numbers below
    // need no allowance for a border.
    host.SetBevelOuter(bvNone);
    host.SetBounds(0, 0, 400, 300);
    auto* top = MakePanel(&host, "Top", alTop, {0, 0, 10, 30});
    auto* bottom = MakePanel(&host, "Bottom", alBottom, {0, 0, 10, 20});
    auto* left = MakePanel(&host, "Left", alLeft, {0, 0, 50, 10});
    auto* right = MakePanel(&host, "Right", alRight, {0, 0, 60, 10});
    auto* client = MakePanel(&host, "Client", alClient, {0, 0, 10, 10});
    // Top and bottom take the full width first. The sides get the height that remains, 300 - 30 -
    // 20 = 250, and the client gets what is between them, 400 - 50 - 60 = 290 wide.
    ExpectBounds(top, {0, 0, 400, 30});
    ExpectBounds(bottom, {0, 280, 400, 20});
    ExpectBounds(left, {0, 30, 50, 250});
    ExpectBounds(right, {340, 30, 60, 250});
    ExpectBounds(client, {50, 30, 290, 250});

    host.SetBounds(0, 0, 500, 400);
    ExpectBounds(bottom, {0, 380, 500, 20});
    ExpectBounds(right, {440, 30, 60, 350});
    ExpectBounds(client, {50, 30, 390, 350});

    // hiding a side control gives its room to the client
    left->SetVisible(false);
    ExpectBounds(client, {0, 30, 440, 350});
}

TEST(Layout, StackedTopControlsKeepTheirOrderAndConstraintsLimitSizes) {
    TPanel host(nullptr);
    host.SetBevelOuter(bvNone);
    host.SetBounds(0, 0, 200, 200);
    auto* a = MakePanel(&host, "A", alTop, {0, 0, 10, 20});
    // With its top at 100, B sorts below A, which ends at 20.
    auto* b = MakePanel(&host, "B", alTop, {0, 100, 10, 30});
    // a control put above another takes the first place
    auto* c = MakePanel(&host, "C", alTop, {0, -5, 10, 10});
    ExpectBounds(c, {0, 0, 200, 10});
    ExpectBounds(a, {0, 10, 200, 20});
    ExpectBounds(b, {0, 30, 200, 30});
    auto* client = MakePanel(&host, "Client", alClient, {0, 0, 1, 1});
    // The limit applies at once to a control that is already aligned: the client would be 200 wide
    // and is cut to 120. Its top stays at 10 + 20 + 30 = 60, below the three stacked panels.
    client->Constraints().SetMaxWidth(120);
    EXPECT_EQ(client->Width(), 120);
    EXPECT_EQ(client->Top(), 60);
}

TEST(Layout, AnchorsFollowTheParentOnResize) {
    TPanel host(nullptr);
    host.SetBounds(0, 0, 300, 200);
    auto* fixed = MakePanel(&host, "Fixed", alNone, {10, 10, 50, 20});
    auto* right = MakePanel(&host, "Right", alNone, {240, 10, 50, 20});
    // Anchored to the right only, the panel keeps its gap of 300 - 290 = 10 and its width, so in a
    // host 400 wide it starts at 340.
    right->SetAnchors(akTop | akRight);
    auto* stretch = MakePanel(&host, "Stretch", alNone, {10, 50, 280, 100});
    // Anchored on all four sides, it keeps its gaps and grows by the same 100 and 60 as the host.
    stretch->SetAnchors(akLeft | akTop | akRight | akBottom);
    auto* corner = MakePanel(&host, "Corner", alNone, {200, 150, 90, 40});
    corner->SetAnchors(akRight | akBottom);
    auto* centred = MakePanel(&host, "Centred", alNone, {100, 80, 100, 40});
    // With no anchors the control moves by half of the growth: 100 / 2 = 50 across and 60 / 2 = 30
    // down.
    centred->SetAnchors(0);

    host.SetBounds(0, 0, 400, 260);
    ExpectBounds(fixed, {10, 10, 50, 20});
    ExpectBounds(right, {340, 10, 50, 20});
    ExpectBounds(stretch, {10, 50, 380, 160});
    ExpectBounds(corner, {300, 210, 90, 40});
    ExpectBounds(centred, {150, 110, 100, 40});
    // and back: nothing drifts
    host.SetBounds(0, 0, 300, 200);
    ExpectBounds(right, {240, 10, 50, 20});
    ExpectBounds(stretch, {10, 50, 280, 100});
    ExpectBounds(centred, {100, 80, 100, 40});
}

TEST(Controls, DisabledParentDisablesChildrenAndInputSkipsThem) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* panel = MakePanel(&form, "Panel", alNone, {0, 0, 200, 100});
    auto* button = new TButton(&form);
    button->SetParent(panel);
    button->SetBounds(10, 10, 75, 25);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    form.Show();
    TInput::Click(button);
    EXPECT_EQ(clicks, 1);
    panel->SetEnabled(false);
    // Enabled is the control's own flag and stays true; IsEnabled also takes the parents into
    // account, and focus and clicks follow it.
    EXPECT_TRUE(button->Enabled());
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_FALSE(button->CanFocus());
    TInput::Click(button);
    EXPECT_EQ(clicks, 1);
    EXPECT_THROW(button->SetFocus(), EInvalidOperation);
}

TEST(Controls, ClickGoesToTheControlOnTop) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* under = new TButton(&form);
    under->SetParent(&form);
    under->SetBounds(10, 10, 100, 30);
    auto* over = new TPanel(&form);
    over->SetParent(&form);
    over->SetBounds(0, 0, 60, 60);
    int underClicks = 0, overClicks = 0;
    under->OnClick = [&](TObject*) { ++underClicks; };
    over->OnClick = [&](TObject*) { ++overClicks; };
    form.Show();
    // Coordinates are relative to the button at (10, 10), so this is (15, 15) on the form, inside
    // the 60 by 60 panel. The next click lands at x = 90, clear of the panel.
    TInput::ClickAt(under, 5, 5); // covered by the panel
    TInput::ClickAt(under, 80, 5);
    EXPECT_EQ(overClicks, 1);
    EXPECT_EQ(underClicks, 1);
    // Once the panel is at the back, the same point belongs to the button.
    over->SendToBack();
    TInput::ClickAt(under, 5, 5);
    EXPECT_EQ(underClicks, 2);
}

TEST(Controls, ParentFontAndColourFollowUntilSetOwn) {
    TPanel host(nullptr);
    auto* label = new TLabel(&host);
    label->SetParent(&host);
    host.Font().SetSize(12);
    EXPECT_EQ(label->Font().Size(), 12);
    // Changing any part of the label's own font ends the link to the parent. The size reached so
    // far, 12, is kept when the host goes to 14.
    label->Font().SetStyle(fsBold);
    EXPECT_FALSE(label->ParentFont());
    host.Font().SetSize(14);
    EXPECT_EQ(label->Font().Size(), 12);
    host.SetColor(clRed);
    EXPECT_EQ(label->Color(), clRed); // labels take the parent's colour
    label->SetColor(clBlue);
    host.SetColor(clGreen);
    EXPECT_EQ(label->Color(), clBlue);
}

TEST(Controls, SystemCommandsAreRecordedAndMouseEventsCarryShiftStates) {
    TForm form(nullptr);
    auto* panel = MakePanel(&form, "P", alNone, {0, 0, 100, 100});
    std::vector<TShiftState> downs;
    panel->OnMouseDown = [&](TObject* s, TMouseButton, TShiftState shift, int, int) {
        downs.push_back(shift);
        // The handler sends the message to the control itself, and Perform leaves it in Messages,
        // where the test reads it.
        static_cast<TControl*>(s)->Perform(WM_SYSCOMMAND, SC_DRAGMOVE, 0);
    };
    form.Show();
    TInput::ClickAt(panel, 5, 5, ssCtrl);
    ASSERT_EQ(downs.size(), 1u);
    // The caller passed only ssCtrl; the pressed button's own state is added on the way.
    EXPECT_EQ(downs[0], ssCtrl | ssLeft);
    ASSERT_EQ(panel->Messages().size(), 1u);
    EXPECT_EQ(panel->Messages()[0].Msg, WM_SYSCOMMAND);
    EXPECT_EQ(panel->Messages()[0].WParam, 61458);
}

TEST(Focus, TabOrderAndEnterMoveFocus) {
    TForm form(nullptr);
    form.SetKeyPreview(true);
    std::vector<TEdit*> edits;
    for (int i = 0; i < 3; ++i) {
        auto* e = new TEdit(&form);
        e->SetName("Edit" + std::to_string(i));
        e->SetParent(&form);
        e->SetTop(i * 30);
        edits.push_back(e);
    }
    // Giving Edit2 position 0 moves the others down, so the tab order becomes Edit2, Edit0, Edit1.
    edits[2]->SetTabOrder(0); // Edit2 comes first
    std::vector<std::string> trail;
    for (auto* e : edits) {
        // The handlers are attached before Show, so the focus given when the form first appears is
        // recorded as well.
        e->OnEnter = [&trail](TObject* s) {
            trail.push_back("enter " + static_cast<TComponent*>(s)->Name());
        };
        e->OnExit = [&trail](TObject* s) { trail.push_back("exit " + static_cast<TComponent*>(s)->Name()); };
    }
    // Enter moves focus like Tab, as the forms' key-preview handlers do
    form.OnKeyDown = [&form](TObject*, int& key, TShiftState) {
        if (key == VK_RETURN) {
            form.SelectNext(form.ActiveControl(), true, true);
            // A zero key marks it as handled, so the preview handler's Enter goes no further to
            // the focused edit.
            key = 0;
        }
    };
    form.Show();
    EXPECT_EQ(form.ActiveControl(), edits[2]);
    TInput::Key(&form, VK_RETURN);
    EXPECT_EQ(form.ActiveControl(), edits[0]);
    TInput::Key(&form, VK_TAB);
    EXPECT_EQ(form.ActiveControl(), edits[1]);
    TInput::Key(&form, VK_TAB, ssShift);
    EXPECT_EQ(form.ActiveControl(), edits[0]);
    // a disabled control is skipped; the focused one that gets hidden loses the focus
    edits[1]->SetEnabled(false);
    // From Edit0 the next one, Edit1, is disabled, so the search goes on past the end and wraps
    // round to Edit2.
    TInput::Key(&form, VK_TAB);
    EXPECT_EQ(form.ActiveControl(), edits[2]);
    edits[2]->SetVisible(false);
    EXPECT_EQ(form.ActiveControl(), nullptr);
    EXPECT_EQ(trail.front(), "enter Edit2");
    // The old control's exit is reported before the new one's enter.
    EXPECT_EQ(trail[1], "exit Edit2");
    EXPECT_EQ(trail[2], "enter Edit0");
}

TEST(Focus, TypingGoesToTheFocusedEditAndClickFocuses) {
    TForm form(nullptr);
    auto* a = new TEdit(&form);
    a->SetParent(&form);
    auto* b = new TEdit(&form);
    b->SetParent(&form);
    b->SetTop(40);
    form.Show();
    // The click must move the focus by itself: b is second in tab order, and the typing that
    // follows goes to the form, not to a given edit.
    TInput::Click(b);
    EXPECT_TRUE(b->Focused());
    TInput::Type(&form, "Кот");
    EXPECT_EQ(b->Text(), "Кот");
    EXPECT_EQ(a->Text(), "");
    // Backspace removes one whole letter, which takes two bytes in UTF-8, and not just its last
    // byte.
    TInput::Key(&form, VK_BACK);
    EXPECT_EQ(b->Text(), "Ко");
}

TEST(Controls, ThePressedControlKeepsTheMouseUntilRelease) {
    // dragging a control by the mouse, as the layout pages do: press, move outside, release
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    label->SetCaption("Вес");
    label->SetBounds(10, 10, 40, 13);
    TPoint down;
    // The grip point is kept in the label's own coordinates, as OnMouseMove gets its coordinates
    // in the same way.
    label->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) { down = {x, y}; };
    label->OnMouseMove = [&](TObject* s, TShiftState shift, int x, int y) {
        if (!(shift & ssLeft)) return;
        auto* c = static_cast<TControl*>(s);
        // The label moves by the distance from the grip point: Left 10 + 105 - 5 = 110 and Top 10
        // + 55 - 5 = 60. The grip point stays under the mouse and need not be updated.
        c->SetBounds(c->Left() + x - down.X, c->Top() + y - down.Y, c->Width(), c->Height());
    };
    form.Show();
    TInput::MouseDown(label, mbLeft, ssLeft, 5, 5);
    TInput::MouseMove(label, ssLeft, 105, 55); // far outside the label: still its move
    EXPECT_EQ(label->Left(), 110);
    EXPECT_EQ(label->Top(), 60);
    TInput::MouseUp(label, mbLeft, 0, 5, 5);
    // Releasing the button must end the capture, or later mouse input would still go to the label.
    EXPECT_EQ(form.MouseCaptureControl(), nullptr);
}
