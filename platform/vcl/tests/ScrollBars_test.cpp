#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "data/TClientDataSet.h"
#include "os/Clock.h"
#include "rtl/Variant.h"
#include "vcl/DBGridEh.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"

using namespace vcl;

namespace {

// One scroll bar of a control on a shown form: its geometry (control coordinates) and position.
struct Bar {
    TControl* control = nullptr;
    std::function<TScrollBarGeometry()> geometry;
    std::function<int()> position;
    bool wheel = true; // the wheel scrolls it
};

struct Scene {
    os::FakeClock clock;
    os::ScopedClock scoped{clock};
    data::TClientDataSet ds;
    data::TDataSource src{&ds};
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    Scene() { form->SetBounds(0, 0, 700, 500); }
    template <class T> T* Make(int w, int h) {
        auto* c = new T(form.get());
        c->SetParent(form.get());
        c->SetBounds(20, 20, w, h);
        return c;
    }
    void Show() { form->Show(); }
};

using Build = std::function<Bar(Scene&)>;

Bar ListBox(Scene& s) {
    auto* l = s.Make<TListBox>(150, 100);
    for (int i = 0; i < 100; ++i)
        l->Items().Add("Пункт " + std::to_string(i));
    return {l, [l] { return l->VertScrollBar(); }, [l] { return l->TopIndex(); }};
}

Bar Tree(Scene& s) {
    auto* t = s.Make<TTreeView>(150, 100);
    for (int i = 0; i < 100; ++i)
        t->Items().Add(nullptr, "Узел " + std::to_string(i));
    return {t, [t] { return t->VertScrollBar(); }, [t] { return t->TopItem() ? t->TopItem()->Index() : -1; }};
}

Bar Memo(Scene& s) {
    auto* m = s.Make<TMemo>(150, 100);
    m->SetScrollBars(ssVertical);
    std::vector<std::string> lines;
    for (int i = 0; i < 60; ++i)
        lines.push_back("Строка " + std::to_string(i));
    m->SetLines(lines);
    return {m, [m] { return m->VertScrollBar(); }, [m] { return m->TopLine(); }};
}

// A scroll box with a panel reaching beyond it both ways (the panel lies under the bars too).
TScrollBox* BoxWithPanel(Scene& s) {
    auto* b = s.Make<TScrollBox>(200, 150);
    auto* p = new TPanel(s.form.get());
    p->SetParent(b);
    p->SetBounds(0, 0, 800, 1000);
    return b;
}

Bar BoxVertical(Scene& s) {
    auto* b = BoxWithPanel(s);
    return {b, [b] { return b->ScrollBarGeometry(true); }, [b] { return b->VertScrollBar().Position(); }};
}

Bar BoxHorizontal(Scene& s) {
    auto* b = BoxWithPanel(s);
    return {b, [b] { return b->ScrollBarGeometry(false); }, [b] { return b->HorzScrollBar().Position(); }, false};
}

Bar GridHorizontal(Scene& s) {
    for (int i = 0; i < 20; ++i)
        s.ds.FieldDefs().Add("F" + std::to_string(i), data::TFieldType::ftInteger);
    s.ds.CreateDataSet();
    for (int r = 0; r < 5; ++r) {
        std::vector<rtl::Variant> row;
        for (int i = 0; i < 20; ++i)
            row.emplace_back(r * 100 + i);
        s.ds.AppendRecord(row);
    }
    auto* g = s.Make<TDBGridEh>(400, 150);
    g->SetDataSource(&s.src);
    for (int i = 0; i < 20; ++i)
        g->Columns(i).SetWidth(60);
    g->SetFrozenCols(1);
    g->SetHorzScrollBarMode(sbAutoShowEh);
    return {g, [g] { return g->HorzScrollBarGeometry(); }, [g] { return g->LeftCol(); }, false};
}

TPoint Mid(const TRect& r) {
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

} // namespace

TEST(ScrollBars, ArrowsRepeatWhileHeldTrackPagesThumbDragsAndWheel) {
    struct Case {
        const char* name;
        Build build;
    } cases[] = {{"list box", ListBox},         {"tree", Tree},
                 {"memo", Memo},                {"scroll box, vertical", BoxVertical},
                 {"scroll box, horizontal", BoxHorizontal}, {"grid, horizontal", GridHorizontal}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        Bar bar = c.build(s);
        s.Show();
        auto g = bar.geometry();
        ASSERT_FALSE(g.Bar.IsEmpty());
        ASSERT_EQ(bar.position(), 0);
        TControl* ctl = bar.control;

        // the down (right) arrow held: a step at once, again after the delay, then at the interval
        TPoint arrow = Mid(g.ArrowRect(false));
        TInput::MouseDown(ctl, mbLeft, ssLeft, arrow.X, arrow.Y);
        int step = bar.position();
        EXPECT_GT(step, 0);
        s.clock.AdvanceMs(kScrollRepeatDelay - 1);
        EXPECT_EQ(bar.position(), step);
        s.clock.AdvanceMs(1);
        EXPECT_EQ(bar.position(), 2 * step);
        s.clock.AdvanceMs(kScrollRepeatInterval);
        EXPECT_EQ(bar.position(), 3 * step);
        // the pointer moved off the arrow: no more steps until it comes back
        TPoint off = Mid(g.TrackRect());
        TInput::MouseMove(ctl, ssLeft, off.X, off.Y);
        s.clock.AdvanceMs(kScrollRepeatInterval * 2);
        EXPECT_EQ(bar.position(), 3 * step);
        TInput::MouseUp(ctl, mbLeft, 0, off.X, off.Y);
        s.clock.AdvanceMs(1000);
        EXPECT_EQ(bar.position(), 3 * step);

        // the up arrow clicked once
        TPoint up = Mid(bar.geometry().ArrowRect(true));
        TInput::ClickAt(ctl, up.X, up.Y);
        EXPECT_EQ(bar.position(), 2 * step);

        // the track beyond the thumb: a page
        g = bar.geometry();
        TRect thumb = g.ThumbRect();
        TPoint beyond = g.Vertical ? TPoint{Mid(thumb).X, thumb.Bottom + 2} : TPoint{thumb.Right + 2, Mid(thumb).Y};
        int before = bar.position();
        TInput::ClickAt(ctl, beyond.X, beyond.Y);
        EXPECT_EQ(bar.position(), std::min(g.MaxPosition(), before + g.Page));

        // the thumb dragged past the end, then back to the start
        g = bar.geometry();
        TPoint grip = Mid(g.ThumbRect());
        TInput::MouseDown(ctl, mbLeft, ssLeft, grip.X, grip.Y);
        TPoint far = g.Vertical ? TPoint{grip.X, grip.Y + 2000} : TPoint{grip.X + 2000, grip.Y};
        TInput::MouseMove(ctl, ssLeft, far.X, far.Y);
        EXPECT_EQ(bar.position(), g.MaxPosition());
        TPoint back = g.Vertical ? TPoint{grip.X, -2000} : TPoint{-2000, grip.Y};
        TInput::MouseMove(ctl, ssLeft, back.X, back.Y);
        EXPECT_EQ(bar.position(), 0);
        TInput::MouseUp(ctl, mbLeft, 0, back.X, back.Y);

        if (bar.wheel) {
            TInput::Wheel(ctl, -120);
            EXPECT_GT(bar.position(), 0);
        }
    }
}

TEST(ScrollBars, ScrollBoxBarsTakeTheirRoomAndOnlyWhileTheChildrenReachBeyond) {
    Scene s;
    auto* box = s.Make<TScrollBox>(200, 150);
    auto* p = new TPanel(s.form.get());
    p->SetParent(box);
    p->SetBounds(0, 0, 100, 100);
    s.Show();
    EXPECT_TRUE(box->ScrollBarGeometry(true).Bar.IsEmpty());
    EXPECT_TRUE(box->ScrollBarGeometry(false).Bar.IsEmpty());
    EXPECT_EQ(box->ClientWidth(), 200);
    // taller than the box: the vertical bar takes 17 px of the width
    p->SetHeight(400);
    EXPECT_FALSE(box->ScrollBarGeometry(true).Bar.IsEmpty());
    EXPECT_TRUE(box->ScrollBarGeometry(false).Bar.IsEmpty());
    EXPECT_EQ(box->ClientWidth(), 200 - kScrollBarSize);
    EXPECT_EQ(box->VertScrollBar().Range(), 400 - 150);
    // a width that fits the box but not beside the vertical bar brings the horizontal one too
    p->SetWidth(195);
    EXPECT_FALSE(box->ScrollBarGeometry(false).Bar.IsEmpty());
    EXPECT_EQ(box->ClientHeight(), 150 - kScrollBarSize);
    // a press on the bar over the panel goes to the box, not the panel
    int panelClicks = 0;
    p->OnClick = [&](TObject*) { ++panelClicks; };
    TPoint arrow = Mid(box->ScrollBarGeometry(true).ArrowRect(false));
    TInput::ClickAt(box, arrow.X, arrow.Y);
    EXPECT_EQ(panelClicks, 0);
    EXPECT_EQ(box->VertScrollBar().Position(), box->VertScrollBar().Increment());
    EXPECT_EQ(p->Top(), -box->VertScrollBar().Increment());
    // the bar's Visible off: no bar, the whole box is client area
    box->VertScrollBar().SetVisible(false);
    box->HorzScrollBar().SetVisible(false);
    EXPECT_TRUE(box->ScrollBarGeometry(true).Bar.IsEmpty());
    EXPECT_EQ(box->ClientWidth(), 200);
}
