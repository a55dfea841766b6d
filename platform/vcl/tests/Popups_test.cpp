#include <gtest/gtest.h>

#include <algorithm>

#include "os/Clock.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"
#include "vcl/Popups.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

using namespace vcl;

namespace {

// Texts drawn in a display list.
std::vector<std::string> TextsOf(const std::vector<TDrawOp>& ops) {
    std::vector<std::string> texts;
    for (auto& op : ops)
        if ((op.Kind == TDrawKind::Text || op.Kind == TDrawKind::DrawText) && !op.Text.empty()) texts.push_back(op.Text);
    return texts;
}

struct Recorder : TPopupObserver {
    std::vector<std::pair<TPopupKind, TPopupChange>> seen;
    Recorder() { PopupLayer().AddObserver(this); }
    ~Recorder() override { PopupLayer().RemoveObserver(this); }
    void PopupChanged(TPopupSurface* s, TPopupChange change) override { seen.push_back({s->Kind(), change}); }
};

// A shown form at (100, 100) with a combo box of n items focused.
struct ComboForm {
    TForm form{nullptr};
    TComboBox* combo = new TComboBox(&form);
    TEdit* other = new TEdit(&form);
    std::vector<std::string> events;
    explicit ComboForm(int n = 5, TComboBoxStyle style = csDropDownList) {
        form.SetBounds(100, 100, 400, 300);
        combo->SetParent(&form);
        combo->SetBounds(10, 10, 150, 21);
        combo->SetStyle(style);
        other->SetParent(&form);
        other->SetBounds(10, 200, 100, 21);
        for (int i = 0; i < n; ++i)
            combo->Items().Add("Пункт " + std::to_string(i));
        combo->OnChange = [this](TObject*) { events.push_back("change " + combo->Text()); };
        combo->OnSelect = [this](TObject*) { events.push_back("select"); };
        combo->OnDropDown = [this](TObject*) { events.push_back("drop"); };
        combo->OnCloseUp = [this](TObject*) { events.push_back("close"); };
        form.Show();
        combo->SetFocus();
    }
    ~ComboForm() { PopupLayer().CloseAll(); }
    TListPopup* List() const { return combo->DropDownList(); }
};

} // namespace

TEST(PopupLayer, ComboDropDownOpensOnTheLayerBelowTheCombo) {
    Recorder rec;
    ComboForm f;
    TInput::ClickAt(f.combo, 140, 10); // the button
    ASSERT_NE(f.List(), nullptr);
    ASSERT_EQ(PopupLayer().Count(), 1);
    EXPECT_EQ(PopupLayer().Top(), f.List());
    EXPECT_EQ(PopupLayer().Top()->Kind(), pkList);
    EXPECT_EQ(PopupLayer().Top()->Owner(), f.combo);
    TPoint at = f.combo->ClientToScreen({0, 0});
    EXPECT_EQ(f.List()->BoundsRect(), Bounds(at.X, at.Y + 21, 150, 5 * 13 + 2));
    EXPECT_EQ(TextsOf(f.List()->PaintToOps()),
              (std::vector<std::string>{"Пункт 0", "Пункт 1", "Пункт 2", "Пункт 3", "Пункт 4"}));
    // the combo itself no longer paints the list
    for (auto& op : f.combo->PaintToOps())
        EXPECT_LE(op.Rect.Bottom, 21);
    TInput::ClickItem(f.List(), 3);
    EXPECT_EQ(f.combo->ItemIndex(), 3);
    EXPECT_EQ(PopupLayer().Count(), 0);
    EXPECT_EQ(f.events, (std::vector<std::string>{"drop", "close", "change Пункт 3", "select"}));
    ASSERT_GE(rec.seen.size(), 2u);
    EXPECT_EQ(rec.seen.front().second, pcOpened);
    EXPECT_EQ(rec.seen.back().second, pcClosed);
}

TEST(PopupLayer, ComboListByKeys) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, TShiftState>> keys;
        int index;     // item index afterwards
        bool open;     // list still open
    } cases[] = {
        {"Alt+Down opens, Down Down Enter picks", {{VK_DOWN, ssAlt}, {VK_DOWN, 0}, {VK_DOWN, 0}, {VK_RETURN, 0}}, 1, false},
        {"F4 opens, End Enter picks the last", {{VK_F4, 0}, {VK_END, 0}, {VK_RETURN, 0}}, 19, false},
        {"Esc closes without a pick", {{VK_F4, 0}, {VK_DOWN, 0}, {VK_ESCAPE, 0}}, -1, false},
        {"PgDn walks a page", {{VK_F4, 0}, {VK_DOWN, 0}, {VK_NEXT, 0}}, -1, true},
        {"Alt+Up closes", {{VK_F4, 0}, {VK_UP, ssAlt}}, -1, false},
    };
    for (auto& c : cases) {
        ComboForm f(20);
        for (auto [key, shift] : c.keys)
            TInput::Key(&f.form, key, shift);
        EXPECT_EQ(f.combo->ItemIndex(), c.index) << c.name;
        EXPECT_EQ(f.combo->DroppedDown(), c.open) << c.name;
        EXPECT_EQ(PopupLayer().Count(), c.open ? 1 : 0) << c.name;
        if (c.open) {
            EXPECT_EQ(f.List()->HotItem(), 7) << c.name;
            EXPECT_EQ(f.List()->TopIndex(), 0) << c.name;
        }
    }
}

TEST(PopupLayer, PressOutsideClosesAndIsTaken) {
    ComboForm f;
    int clicks = 0;
    f.other->OnClick = [&](TObject*) { ++clicks; };
    f.combo->SetDroppedDown(true);
    ASSERT_EQ(PopupLayer().Count(), 1);
    TInput::ClickAt(f.other, 5, 5);
    EXPECT_EQ(PopupLayer().Count(), 0);
    EXPECT_FALSE(f.combo->DroppedDown());
    EXPECT_EQ(clicks, 0); // the press that closed the list went nowhere else
    EXPECT_EQ(f.combo->ItemIndex(), -1);
    // a press on the combo's button while open closes it (it does not open again)
    TInput::ClickAt(f.combo, 140, 10);
    EXPECT_TRUE(f.combo->DroppedDown());
    TInput::ClickAt(f.combo, 140, 10);
    EXPECT_FALSE(f.combo->DroppedDown());
    // leaving the combo closes its list
    f.combo->SetDroppedDown(true);
    f.other->SetFocus();
    EXPECT_EQ(PopupLayer().Count(), 0);
}

TEST(PopupLayer, LongListScrollsByWheelAndScrollBar) {
    ComboForm f(30);
    f.combo->SetDroppedDown(true);
    TListPopup* l = f.List();
    ASSERT_TRUE(l->HasScrollBar());
    EXPECT_EQ(l->BoundsRect().Height(), 8 * 13 + 2);
    TInput::Wheel(f.combo, -120);
    EXPECT_EQ(l->TopIndex(), 3);
    EXPECT_TRUE(l->ItemRect(2).IsEmpty());
    int w = l->BoundsRect().Width(), h = l->BoundsRect().Height();
    TInput::ClickAt(l, w - 9, h - 5); // the down arrow
    EXPECT_EQ(l->TopIndex(), 4);
    // drag the thumb (18 px long, 9 px down the track at the 4th of 22 positions) to the bottom
    TInput::MouseAt(l, 0, w - 9, 1 + 17 + 9 + 5, 0);
    TInput::MouseAt(l, 2, w - 9, h + 200, 0);
    TInput::MouseAt(l, 1, w - 9, h + 200, 0);
    EXPECT_EQ(l->TopIndex(), 22);
    EXPECT_TRUE(l->IsOpen());
    TInput::ClickItem(l, 25);
    EXPECT_EQ(f.combo->ItemIndex(), 25);
}

TEST(PopupLayer, ListNearTheScreenBottomOpensAbove) {
    ComboForm f;
    f.form.SetTop(Screen->WorkAreaRect().Bottom - 80);
    f.combo->SetDroppedDown(true);
    TPoint at = f.combo->ClientToScreen({0, 0});
    EXPECT_EQ(f.List()->BoundsRect().Bottom, at.Y);
}

// The list's own width: DropDownWidth from the form file when it is wider than the combo (the plain
// property and the lookup combo's "Properties." name); the items are drawn across it.
TEST(PopupLayer, DropDownWidthWidensTheListNeverNarrowsIt) {
    struct Case {
        const char* name;
        const char* combo; // the combo's class and its width line, empty: none
        int listWidth;
    } cases[] = {
        {"none: the combo's width", "TComboBox\n", 150},
        {"wider", "TComboBox\n    DropDownWidth = 250\n", 250},
        {"narrower: the combo's width", "TComboBox\n    DropDownWidth = 100\n", 150},
        {"lookup combo, wider", "TcxDBLookupComboBox\n    Properties.DropDownWidth = 250\n", 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TForm form(nullptr);
        ReadFormText(form, std::string("object F: TForm\n  Left = 100\n  Top = 100\n  Width = 400\n  Height = 300\n"
                                       "  object C: ") +
                               c.combo + "    Left = 10\n    Top = 10\n    Width = 150\n    Height = 21\n  end\nend\n");
        auto* combo = FindAs<TCustomComboBox>(form, "C");
        for (int i = 0; i < 5; ++i)
            combo->Items().Add("Пункт " + std::to_string(i));
        form.Show();
        combo->SetDroppedDown(true);
        TListPopup* list = combo->DropDownList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->BoundsRect().Width(), c.listWidth);
        int widest = 0, texts = 0;
        for (const auto& op : list->PaintToOps()) {
            if (op.Kind == TDrawKind::FillRect) widest = std::max(widest, op.Rect.Width());
            if (op.Kind == TDrawKind::DrawText && op.Text == "Пункт 2") {
                ++texts;
                EXPECT_EQ(op.Rect.Right, c.listWidth - 3) << "inside the frame, 2 pixels from the item's edge";
            }
        }
        EXPECT_EQ(widest, c.listWidth);
        EXPECT_EQ(texts, 1);
        PopupLayer().CloseAll();
    }
}

TEST(PopupLayer, DatePickerCalendarOpensBelowThePickerAndPicksADay) {
    TForm form(nullptr);
    form.SetBounds(100, 100, 400, 300);
    auto* dtp = new TDateTimePicker(&form);
    dtp->SetParent(&form);
    dtp->SetBounds(10, 10, 186, 21);
    dtp->SetDateTime(rtl::EncodeDateTime(2024, 3, 5, 9, 30, 0, 0));
    dtp->SetMaxDate(rtl::EncodeDate(2024, 3, 20));
    auto* other = new TEdit(&form);
    other->SetParent(&form);
    other->SetBounds(10, 200, 100, 21);
    std::vector<std::string> events;
    dtp->OnDropDown = [&](TObject*) { events.push_back("drop"); };
    dtp->OnCloseUp = [&](TObject*) { events.push_back("close"); };
    dtp->OnChange = [&](TObject*) { events.push_back("change " + dtp->Text()); };
    form.Show();
    dtp->SetFocus();

    // the button opens the month of the date on the layer, under the picker and outside the form's painting
    TInput::ClickAt(dtp, 180, 10);
    TCalendarPopup* cal = dtp->Calendar();
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(PopupLayer().Top(), cal);
    EXPECT_EQ(cal->Kind(), pkCalendar);
    TPoint below = dtp->ClientToScreen({0, dtp->ClientHeight()});
    EXPECT_EQ(cal->BoundsRect().Left, below.X);
    EXPECT_EQ(cal->BoundsRect().Top, below.Y);
    EXPECT_EQ(cal->Date(), rtl::EncodeDate(2024, 3, 5));
    auto texts = TextsOf(cal->PaintToOps());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Пн"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "31"), texts.end());
    // March 2024 starts on a Friday: the 5th is on the second row, a Tuesday
    EXPECT_EQ(cal->HotItem(), 7 + 1);

    // keys walk the days through the form's dispatch (the layer first), not the picker's own Up/Down
    struct Case {
        int key;
        TShiftState shift;
        int y, m, d;
    } cases[] = {{VK_RIGHT, 0, 2024, 3, 6}, {VK_DOWN, 0, 2024, 3, 13}, {VK_UP, 0, 2024, 3, 6},
                 {VK_LEFT, 0, 2024, 3, 5},  {VK_PRIOR, 0, 2024, 2, 5}, {VK_NEXT, 0, 2024, 3, 5},
                 {VK_NEXT, 0, 2024, 3, 20}}; // not past MaxDate
    for (const auto& c : cases) {
        TInput::Key(&form, c.key, c.shift);
        EXPECT_EQ(cal->Date(), rtl::EncodeDate(c.y, c.m, c.d)) << c.key;
    }
    EXPECT_EQ(dtp->Date(), rtl::EncodeDate(2024, 3, 5)); // nothing picked yet
    // a click on a day picks it and keeps the time
    cal->SetDate(rtl::EncodeDate(2024, 3, 5));
    TInput::ClickItem(cal, 7 + 3); // Thursday the 7th
    EXPECT_EQ(dtp->Calendar(), nullptr);
    EXPECT_EQ(dtp->DateTime(), rtl::EncodeDateTime(2024, 3, 7, 9, 30, 0, 0));
    EXPECT_EQ(events, (std::vector<std::string>{"drop", "close", "change 07.03.2024"}));

    // Alt+Down opens, the arrow in the header goes to the next month, Enter picks
    TInput::Key(&form, VK_DOWN, ssAlt);
    ASSERT_NE(dtp->Calendar(), nullptr);
    TRect next = dtp->Calendar()->Month().ArrowRect(false);
    TInput::ClickAt(dtp->Calendar(), next.Left + 1 + 5, next.Top + 1 + 5);
    EXPECT_EQ(dtp->Calendar()->Date(), rtl::EncodeDate(2024, 3, 20)); // April is past MaxDate
    dtp->SetMaxDate(rtl::EncodeDate(2030, 1, 1));
    dtp->Calendar()->SetRange(dtp->MinDate(), dtp->MaxDate());
    TInput::ClickAt(dtp->Calendar(), next.Left + 1 + 5, next.Top + 1 + 5);
    EXPECT_EQ(dtp->Calendar()->Date(), rtl::EncodeDate(2024, 4, 20));
    TInput::Key(&form, VK_RETURN);
    EXPECT_EQ(dtp->Date(), rtl::EncodeDate(2024, 4, 20));
    // Esc closes without picking; a press outside closes; leaving the picker closes
    TInput::Key(&form, VK_F4);
    ASSERT_NE(dtp->Calendar(), nullptr);
    TInput::Key(&form, VK_ESCAPE);
    EXPECT_EQ(dtp->Calendar(), nullptr);
    EXPECT_FALSE(dtp->DroppedDown());
    EXPECT_EQ(dtp->Date(), rtl::EncodeDate(2024, 4, 20));
    dtp->SetDroppedDown(true);
    TInput::ClickAt(other, 5, 5);
    EXPECT_FALSE(dtp->DroppedDown());
    dtp->SetDroppedDown(true);
    other->SetFocus();
    EXPECT_EQ(PopupLayer().Count(), 0);
}

TEST(Hints, ShownAfterTheDelayOnTheFakeClockPerControlAndPerCell) {
    os::FakeClock clock;
    os::ScopedClock scoped(clock);
    TForm form(nullptr);
    form.SetBounds(50, 60, 400, 300);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(10, 10, 100, 21);
    edit->SetHint("Кличка|Кличка животного полностью");
    edit->SetShowHint(true);
    auto* list = new TListBox(&form);
    list->SetParent(&form);
    list->SetBounds(10, 50, 150, 100);
    list->SetItems({"Рекс", "Мурка", "Бим"});
    list->SetShowHint(true);
    list->OnHintAt = [list](TControl*, TPoint p, std::string& hint) {
        int i = list->ItemAtPos(p);
        hint = i >= 0 ? "Строка " + list->Items().Get(i) : "";
    };
    auto* quiet = new TEdit(&form); // no ShowHint
    quiet->SetParent(&form);
    quiet->SetBounds(200, 10, 100, 21);
    quiet->SetHint("Не видно");
    form.Show();

    TInput::MouseMove(edit, 0, 5, 5);
    clock.AdvanceMs(499);
    EXPECT_EQ(ShownHint(), nullptr);
    clock.AdvanceMs(1);
    ASSERT_NE(ShownHint(), nullptr);
    EXPECT_EQ(ShownHint()->Text(), "Кличка");
    EXPECT_EQ(PopupLayer().Find(pkHint), ShownHint());
    TPoint at = edit->ClientToScreen({5, 5});
    EXPECT_EQ(ShownHint()->BoundsRect().Left, at.X);
    EXPECT_EQ(ShownHint()->BoundsRect().Top, at.Y + 20);
    EXPECT_EQ(TextsOf(ShownHint()->PaintToOps()), std::vector<std::string>{"Кличка"});
    // moving inside the control keeps it; it goes after the hide pause
    TInput::MouseMove(edit, 0, 8, 6);
    clock.AdvanceMs(2499);
    EXPECT_NE(ShownHint(), nullptr);
    clock.AdvanceMs(1);
    EXPECT_EQ(ShownHint(), nullptr);

    // per row: a new row restarts the hint with its text
    int rowH = list->ItemHeight();
    TInput::MouseMove(list, 0, 5, rowH + 2);
    clock.AdvanceMs(500);
    ASSERT_NE(ShownHint(), nullptr);
    EXPECT_EQ(ShownHint()->Text(), "Строка Мурка");
    TInput::MouseMove(list, 0, 5, 2 * rowH + 2);
    clock.AdvanceMs(1); // while a hint is up the next follows at once
    ASSERT_NE(ShownHint(), nullptr);
    EXPECT_EQ(ShownHint()->Text(), "Строка Бим");
    // below the items there is none, and a control without ShowHint shows none
    TInput::MouseMove(list, 0, 5, 90);
    EXPECT_EQ(ShownHint(), nullptr);
    TInput::MouseMove(quiet, 0, 5, 5);
    clock.AdvanceMs(5000);
    EXPECT_EQ(ShownHint(), nullptr);
    // a press closes a shown hint and cancels one on its way
    TInput::MouseMove(edit, 0, 5, 5);
    clock.AdvanceMs(500);
    ASSERT_NE(ShownHint(), nullptr);
    TInput::MouseDown(edit, mbLeft, ssLeft, 5, 5);
    TInput::MouseUp(edit, mbLeft, 0, 5, 5);
    EXPECT_EQ(ShownHint(), nullptr);
    TInput::MouseMove(list, 0, 5, 2);
    TInput::Key(&form, VK_DOWN);
    clock.AdvanceMs(500);
    EXPECT_NE(ShownHint(), nullptr); // the key came before the hint: it still shows when due
    TInput::Key(&form, VK_DOWN);
    EXPECT_EQ(ShownHint(), nullptr);
    Application->SetShowHint(false);
    TInput::MouseMove(edit, 0, 6, 6);
    clock.AdvanceMs(1000);
    EXPECT_EQ(ShownHint(), nullptr);
    Application->SetShowHint(true);
    CancelHint();
}
