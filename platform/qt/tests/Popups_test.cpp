// The popup layer on the screen: drop-down lists and menus in windows of their own, driven by Qt events.

#include "QtTest.h"
#include "os/Clock.h"
#include "vcl/Menus.h"
#include "vcl/Popups.h"
#include "vcl/StdCtrls.h"

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

using namespace vcl;
using namespace qt::testing;

namespace {

// Plays mouse and key events into real Qt windows and checks both the popup model and the window
// that shows it. A test opens a popup through the form's window, pumps the loop, asks
// WindowOfPopup for the popup's window and goes on clicking there. All tests share one popup
// layer, so TearDown closes what is still open and pumps once more to let the windows go.
class Popups : public ::testing::Test {
protected:
    void SetUp() override { EnsureRenderer(); }
    void TearDown() override {
        PopupLayer().CloseAll();
        Pump();
    }
    // A click on a surface's window at a point of the surface.
    static void ClickSurface(TPopupSurface* s, TPoint p) {
        QWidget* w = qt::detail::WindowOfPopup(s);
        // A fatal failure leaves only this helper; the calling test carries on and fails at its
        // own checks.
        ASSERT_NE(w, nullptr);
        // The pointer is moved there before the press, as a real mouse would be. Points of the
        // surface serve unchanged as points of its window.
        SendMouse(w, QEvent::MouseMove, QPoint(p.X, p.Y), Qt::NoButton);
        SendMouse(w, QEvent::MouseButtonPress, QPoint(p.X, p.Y));
        SendMouse(w, QEvent::MouseButtonRelease, QPoint(p.X, p.Y));
    }
    static TPoint ItemCentre(TPopupSurface* s, int i) {
        TRect r = s->ItemRect(i);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
};

TEST_F(Popups, AComboDropsItsListIntoAWindowBelowItAndAClickThereSelects) {
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetBounds(100, 100, 300, 200);
    auto* combo = new TComboBox(form.get());
    combo->SetParent(form.get());
    combo->SetBounds(10, 10, 150, 21);
    combo->SetStyle(csDropDownList);
    for (const char* s : {"Кошка", "Собака", "Попугай", "Хомяк"})
        combo->Items().Add(s);
    form->Show();
    QWidget* fw = Window(form.get());
    ASSERT_NE(fw, nullptr);
    // The combo is 150 wide, so x = 140 lies on the drop-down button at its right end.
    const QPoint button = At(combo, 140, 10);
    SendMouse(fw, QEvent::MouseButtonPress, button);
    SendMouse(fw, QEvent::MouseButtonRelease, button);
    TListPopup* list = combo->DropDownList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->IsOpen());
    Pump();
    QWidget* lw = qt::detail::WindowOfPopup(list);
    ASSERT_NE(lw, nullptr);
    EXPECT_TRUE(lw->isVisible());
    EXPECT_EQ(lw->size(), QSize(list->BoundsRect().Width(), list->BoundsRect().Height()));
    // the list's window hangs under the combo on the display
    const QPoint comboBottom = fw->mapToGlobal(At(combo, 0, combo->Height()));
    EXPECT_EQ(lw->pos().x(), comboBottom.x());
    // Allows the list to overlap the combo's bottom edge by one pixel.
    EXPECT_GE(lw->pos().y(), comboBottom.y() - 1);
    QImage shot = lw->grab().toImage();
    EXPECT_FALSE(shot.isNull());

    // Items count from 0, so 2 is the third one, "Попугай".
    ClickSurface(list, ItemCentre(list, 2));
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(combo->Text(), "Попугай");
    EXPECT_FALSE(list->IsOpen());
    // No Pump may come between the click and this line, since lw is a plain pointer to a window
    // that the next pass frees.
    EXPECT_FALSE(lw->isVisible()); // freed on the loop's next pass
}

struct MenuForm {
    // Must stay the first member: menu and edit are initialised after it, in the order of
    // declaration, and take it as their owner.
    std::unique_ptr<TForm> form{new TForm(nullptr)};
    TMainMenu* menu = new TMainMenu(form.get());
    TEdit* edit = new TEdit(form.get());
    std::vector<std::string> clicked;
    MenuForm() {
        form->SetBounds(200, 150, 500, 400);
        edit->SetParent(form.get());
        edit->SetBounds(300, 300, 100, 21);
        auto item = [&](TMenuItem* parent, const std::string& caption) {
            // The handler stores the caption with its ampersand, so the tests compare with "В
            // &PDF". It also captures this, so a MenuForm must not be copied or moved.
            auto* it = NewItem(form.get(), caption, 0, false, true,
                               [this, caption](TObject*) { clicked.push_back(caption); });
            parent->Add(it);
            return it;
        };
        // Item 0 of this menu is "Открыть", 1 is "Экспорт" with "Excel" and "PDF" below it, and 2
        // is "Выход". The tests pick by these positions.
        auto* file = item(menu->Items(), "&Файл");
        item(file, "&Открыть");
        auto* exp = item(file, "&Экспорт");
        item(exp, "В &Excel");
        item(exp, "В &PDF");
        item(file, "&Выход");
        item(item(menu->Items(), "&Правка"), "&Копировать");
        form->SetMenu(menu);
        form->Show();
        edit->SetFocus();
    }
    // Null when nothing is open, and also when the topmost popup is not a menu.
    TMenuPopup* Top() const { return dynamic_cast<TMenuPopup*>(PopupLayer().Top()); }
};

TEST_F(Popups, MainMenuToSubmenuToItemByMouseInTheirWindows) {
    MenuForm f;
    QWidget* fw = Window(f.form.get());
    ASSERT_NE(fw, nullptr);
    EXPECT_EQ(fw->height(), f.form->ClientHeight() + 20) << "the menu bar is part of the window";
    TRect bar = f.menu->BarItemRect(0);
    // The bar lies above the client area, so the 20 pixels of its height are added to get from
    // client to window coordinates.
    const QPoint onBar((bar.Left + bar.Right) / 2, (bar.Top + bar.Bottom) / 2 + 20);
    SendMouse(fw, QEvent::MouseButtonPress, onBar);
    SendMouse(fw, QEvent::MouseButtonRelease, onBar);
    TMenuPopup* file = f.Top();
    ASSERT_NE(file, nullptr);
    Pump();
    QWidget* fileWindow = qt::detail::WindowOfPopup(file);
    ASSERT_NE(fileWindow, nullptr);
    EXPECT_TRUE(fileWindow->isVisible());
    // hovering "Экспорт" opens its sub-menu, a click in the sub-menu's window picks "В PDF"
    TPoint exp = ItemCentre(file, 1);
    SendMouse(fileWindow, QEvent::MouseMove, QPoint(exp.X, exp.Y), Qt::NoButton);
    // Two layers are open now: the file menu and the sub-menu above it, which Top returns next.
    ASSERT_EQ(PopupLayer().Count(), 2);
    TMenuPopup* sub = f.Top();
    Pump();
    ClickSurface(sub, ItemCentre(sub, 1));
    EXPECT_EQ(f.clicked, std::vector<std::string>{"В &PDF"});
    EXPECT_EQ(PopupLayer().Count(), 0);
    EXPECT_FALSE(fileWindow->isVisible());
    EXPECT_EQ(qt::detail::WindowOfPopup(file), nullptr);
}

TEST_F(Popups, MainMenuByKeyboardThroughTheFormsWindow) {
    MenuForm f;
    QWidget* fw = Window(f.form.get());
    // Alt alone selects the bar; Down opens "Файл", Down, Right into "Экспорт", Down, Enter
    SendKey(fw, Qt::Key_Alt, "", Qt::AltModifier);
    // The first Down opens the menu on "Открыть", the second moves to "Экспорт", Right opens the
    // sub-menu on "Excel", and the last Down reaches "PDF".
    for (int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Down})
        SendKey(fw, key);
    EXPECT_EQ(PopupLayer().Count(), 2);
    Pump();
    EXPECT_NE(qt::detail::WindowOfPopup(f.Top()), nullptr);
    SendKey(fw, Qt::Key_Return, "\r");
    EXPECT_EQ(f.clicked, std::vector<std::string>{"В &PDF"});
    EXPECT_EQ(f.edit->Text(), "") << "the menu kept the keys";
    // F10 and a Cyrillic accelerator
    SendKey(fw, Qt::Key_F10);
    // Qt's code for a letter key is the Unicode value of its capital: 0x0424 is Ф and 0x041E is О,
    // the letters marked in "&Файл" and "&Открыть".
    SendKey(fw, 0x0424, "ф");
    SendKey(fw, 0x041E, "о");
    // The list still holds the earlier pick of "PDF", so only its last entry is looked at.
    EXPECT_EQ(f.clicked.back(), "&Открыть");
}

TEST_F(Popups, APopupMenuOpensAtTheRightClickAndPicksInItsWindow) {
    MenuForm f;
    auto* pm = new TPopupMenu(f.form.get());
    std::vector<std::string> clicked;
    for (const char* caption : {"&Добавить", "&Удалить"})
        pm->Items()->Add(NewItem(f.form.get(), caption, 0, false, true,
                                 [&, caption](TObject*) { clicked.push_back(caption); }));
    f.edit->SetPopupMenu(pm);
    QWidget* fw = Window(f.form.get());
    const QPoint p = At(f.edit, 5, 6);
    SendMouse(fw, QEvent::MouseButtonPress, p, Qt::RightButton);
    SendMouse(fw, QEvent::MouseButtonRelease, p, Qt::RightButton);
    ASSERT_TRUE(pm->IsOpen());
    Pump();
    QWidget* pw = qt::detail::WindowOfPopup(pm->OpenList());
    ASSERT_NE(pw, nullptr);
    // The menu's top left corner belongs exactly at the clicked point, in screen coordinates.
    EXPECT_EQ(pw->pos(), fw->mapToGlobal(p));
    ClickSurface(pm->OpenList(), ItemCentre(pm->OpenList(), 1));
    EXPECT_EQ(clicked, std::vector<std::string>{"&Удалить"});
    EXPECT_FALSE(pm->IsOpen());
}

} // namespace

TEST_F(Popups, AHintShowsInAWindowOfItsOwnAfterItsDelayUnderTheMouse) {
    os::FakeClock clock;
    // Installed before the mouse moves, so that the hint's delay is measured on the fake clock.
    os::ScopedClock scoped(clock);
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetBounds(100, 100, 300, 200);
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 150, 21);
    // The part before the bar is the short hint, the one shown in the popup; the rest must not
    // appear there.
    edit->SetHint("Кличка животного|полностью");
    edit->SetShowHint(true);
    form->Show();
    QWidget* fw = Window(form.get());
    ASSERT_NE(fw, nullptr);
    const QPoint p = At(edit, 20, 8);
    SendMouse(fw, QEvent::MouseMove, p, Qt::NoButton);
    // Stops one millisecond short of the delay. The single step that follows pins the moment at
    // which the hint appears.
    clock.AdvanceMs(Application->HintPause() - 1);
    Pump();
    EXPECT_EQ(ShownHint(), nullptr);
    clock.AdvanceMs(1);
    Pump();
    THintPopup* hint = ShownHint();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->Text(), "Кличка животного");
    // The window may be deleted during a later Pump; QPointer then turns null where a plain
    // pointer would dangle.
    QPointer<QWidget> hw = qt::detail::WindowOfPopup(hint);
    ASSERT_NE(hw, nullptr);
    EXPECT_TRUE(hw->isVisible());
    EXPECT_EQ(hw->geometry(), QRect(hint->BoundsRect().Left, hint->BoundsRect().Top, hint->BoundsRect().Width(),
                                    hint->BoundsRect().Height()));
    const TPoint at = edit->ClientToScreen({20, 8});
    // The hint opens 20 pixels below the mouse, which rests at (20, 8) of the edit.
    EXPECT_EQ(hint->BoundsRect().Top, at.Y + 20);
    // its window shows the info colour with ink of the text on it
    QImage img = hw->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const TColor bk = ColorToRGB(clInfoBk);
    // The image keeps red in the high byte and TColor in the low one, so the wanted value is put
    // together channel by channel.
    EXPECT_EQ(img.pixel(2, img.height() / 2) & 0xFFFFFF,
              static_cast<unsigned>((GetRValue(bk) << 16) | (GetGValue(bk) << 8) | GetBValue(bk)));
    bool ink = false;
    // Leaves out 4 columns at either side and 2 rows at top and bottom, so that a dark border is
    // not taken for text.
    for (int x = 4; x < img.width() - 4 && !ink; ++x)
        for (int y = 2; y < img.height() - 2 && !ink; ++y)
            ink = qGray(img.pixel(x, y)) < 100;
    EXPECT_TRUE(ink);
    // a press closes it and its window goes
    SendMouse(fw, QEvent::MouseButtonPress, p);
    SendMouse(fw, QEvent::MouseButtonRelease, p);
    Pump();
    EXPECT_EQ(ShownHint(), nullptr);
    // Either outcome will do: the window is already deleted, or it is hidden and still waiting for
    // that.
    EXPECT_TRUE(!hw || !hw->isVisible());
}
