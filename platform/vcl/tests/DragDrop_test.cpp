/*
 * Drives drag and drop between the controls of one form with simulated mouse and key input, and
 * checks what each side is told. Every test works on its own Lists, whose handlers write enter,
 * move, leave, drop and end into one log. The order of that log matters: the target hears of a
 * leave or a drop before the source hears of the end. The target's items are checked as well,
 * since only a drop may add one.
 */
#include <gtest/gtest.h>

#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

using namespace vcl;

namespace {
// Two list boxes on a shown form: animals are dragged from the left one to the right one, which
// takes only what comes from the left one; a label refuses everything.
struct Lists {
    // Stays first: the initialisers below pass its address as the owner, and it frees the controls
    // when it is destroyed.
    TForm form{nullptr};
    TListBox* from = new TListBox(&form);
    TListBox* to = new TListBox(&form);
    TLabel* label = new TLabel(&form);
    std::vector<std::string> log;
    Lists() {
        form.SetBounds(0, 0, 500, 300);
        for (auto* l : {from, to}) l->SetParent(&form);
        label->SetParent(&form);
        from->SetBounds(10, 10, 150, 200);
        to->SetBounds(200, 10, 150, 200);
        label->SetBounds(400, 10, 60, 20);
        from->SetItems({"Рекс", "Мурка"});
        from->SetDragMode(dmAutomatic);
        to->OnDragOver = [this](TObject*, TObject* source, int x, int y, TDragState state, bool& accept) {
            // Indexed by the state, so the names must stand in the order of the TDragState values.
            const char* names[] = {"enter", "leave", "move"};
            log.push_back(std::string(names[state]) + " " + std::to_string(x) + "," + std::to_string(y));
            accept = source == from;
        };
        to->OnDragDrop = [this](TObject*, TObject* source, int x, int y) {
            auto* src = static_cast<TListBox*>(source);
            log.push_back("drop " + std::to_string(x) + "," + std::to_string(y));
            // The item is whatever the source has selected at the time of the drop, so something
            // must be selected before the drag. It is copied, and the source keeps its own.
            to->Items().Add(src->Items().Get(src->ItemIndex()));
        };
        // A null target means that nobody took the drop, be it refused or cancelled.
        from->OnEndDrag = [this](TObject*, TObject* target, int, int) {
            log.push_back(target == to ? "end on target" : target ? "end elsewhere" : "end refused");
        };
        form.Show();
    }
    // Moves the mouse (button down) to a point of a control.
    void MoveTo(TControl* c, int x, int y) { TInput::MouseMove(c, ssLeft, x, y); }
};
} // namespace

TEST(DragDrop, BetweenTwoControls) {
    Lists l;
    TInput::MouseDown(l.from, mbLeft, ssLeft, 20, l.from->ItemHeight() + 3); // "Мурка"
    EXPECT_EQ(l.from->ItemIndex(), 1);
    EXPECT_TRUE(l.from->Dragging());
    l.MoveTo(l.from, 22, l.from->ItemHeight() + 4); // within the threshold: not yet a drag
    EXPECT_FALSE(DragActive());
    l.MoveTo(l.to, 30, 40);
    EXPECT_TRUE(DragActive());
    EXPECT_EQ(Screen->Cursor(), crDrag);
    l.MoveTo(l.to, 31, 41);
    TInput::MouseUp(l.to, mbLeft, 0, 31, 41);
    // Two moves at 31,41 are expected from one MoveTo and one MouseUp at that point, both ahead of
    // the drop.
    EXPECT_EQ(l.log, (std::vector<std::string>{"enter 30,40", "move 31,41", "move 31,41", "drop 31,41", "end on target"}));
    ASSERT_EQ(l.to->Items().Count(), 1);
    EXPECT_EQ(l.to->Items().Get(0), "Мурка");
    EXPECT_FALSE(l.from->Dragging());
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST(DragDrop, RefusedLeftCancelledAndPlainClicks) {
    struct Case {
        const char* name;
        int how; // 0 drop on the label, 1 leave the target then drop outside, 2 Esc, 3 a plain click
        std::vector<std::string> log;
    } cases[] = {
        {"a control without OnDragOver refuses", 0, {"end refused"}},
        {"leaving the target tells it", 1, {"enter 5,5", "leave 5,5", "end refused"}},
        {"Esc cancels", 2, {"enter 5,5", "leave 5,5", "end refused"}},
        {"a click is no drag", 3, {}},
    };
    for (auto& c : cases) {
        Lists l;
        int clicks = 0;
        l.from->OnClick = [&](TObject*) { ++clicks; };
        TInput::MouseDown(l.from, mbLeft, ssLeft, 20, 3);
        if (c.how == 0) {
            l.MoveTo(l.label, 5, 5);
            EXPECT_EQ(Screen->Cursor(), crNoDrop) << c.name;
            TInput::MouseUp(l.label, mbLeft, 0, 5, 5);
        } else if (c.how == 1) {
            l.MoveTo(l.to, 5, 5);
            l.MoveTo(l.label, 5, 5);
            TInput::MouseUp(l.label, mbLeft, 0, 5, 5);
        } else if (c.how == 2) {
            l.MoveTo(l.to, 5, 5);
            // Esc ends the drag while the button is still down, so the release that follows must
            // add neither a drop nor a second end to the log.
            TInput::Key(&l.form, VK_ESCAPE);
            TInput::MouseUp(l.to, mbLeft, 0, 5, 5);
        } else {
            TInput::MouseUp(l.from, mbLeft, 0, 20, 3);
            EXPECT_EQ(clicks, 1) << c.name;
        }
        EXPECT_EQ(l.log, c.log) << c.name;
        EXPECT_EQ(l.to->Items().Count(), 0) << c.name;
        EXPECT_FALSE(DragActive()) << c.name;
    }
}

TEST(DragDrop, BeginDragAtOnceFromCode) {
    Lists l;
    l.from->SetDragMode(dmManual);
    l.from->SetItemIndex(0);
    // With true the drag starts inside the press itself, with no threshold to cross, so it is
    // active before the mouse has moved.
    l.from->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { l.from->BeginDrag(true); };
    TInput::MouseDown(l.from, mbLeft, ssLeft, 20, 3);
    EXPECT_TRUE(DragActive());
    l.MoveTo(l.to, 8, 9);
    TInput::MouseUp(l.to, mbLeft, 0, 8, 9);
    EXPECT_EQ(l.to->Items().Count(), 1);
    EXPECT_EQ(l.log.back(), "end on target");
}
