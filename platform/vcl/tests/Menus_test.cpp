/*
 * Drives main menus, pop-up menus and single menu items with simulated mouse and keyboard input,
 * then checks the open lists, the highlighted bar item, the recorded clicks and the drawing
 * operations. An open list is a surface on the shared PopupLayer(), so Count() there tells how
 * many levels are open, and a list left open would carry over into the next test. MenuForm builds
 * a shown form whose clicks are recorded and closes the layer when it goes. The tests of owner
 * drawing, item bitmaps and the bar's height set up smaller menus of their own.
 */
#include <gtest/gtest.h>

#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/Popups.h"
#include "vcl/StdCtrls.h"

using namespace vcl;

namespace {

// A shown form with a main menu "&Файл" (Открыть, Экспорт > В Excel / В PDF, -, disabled Печать,
// Выход) and "&Правка" (Копировать), "&Help" (About); clicks are recorded by caption.
struct MenuForm {
    // Must stay the first member: menu and edit are built in declaration order and take this form
    // as their owner.
    TForm form{nullptr};
    TMainMenu* menu = new TMainMenu(&form);
    TEdit* edit = new TEdit(&form);
    std::vector<std::string> clicked;
    MenuForm() {
        form.SetBounds(200, 150, 500, 400);
        edit->SetParent(&form);
        edit->SetBounds(300, 300, 100, 21); // clear of the drop-downs
        // Adds an enabled item under parent and returns it, so that calls can nest to build
        // sub-menus. The click handler copies the caption, ampersand included, but keeps a pointer
        // to this MenuForm, which therefore must not be copied or moved.
        auto item = [&](TMenuItem* parent, const std::string& caption) {
            auto* it = NewItem(&form, caption, 0, false, true,
                               [this, caption](TObject*) { clicked.push_back(caption); });
            parent->Add(it);
            return it;
        };
        auto* file = item(menu->Items(), "&Файл");
        item(file, "&Открыть");
        auto* exp = item(file, "&Экспорт");
        item(exp, "В &Excel");
        item(exp, "В &PDF");
        file->Add(NewLine(&form));
        // Row 3 of the drop-down, since the separator counts as row 2. It has a click handler like
        // the others, so an empty record shows that being disabled stopped the click.
        item(file, "Пе&чать")->SetEnabled(false);
        item(file, "&Выход");
        item(item(menu->Items(), "&Правка"), "&Копировать");
        item(item(menu->Items(), "&Help"), "&About");
        form.SetMenu(menu);
        form.Show();
        edit->SetFocus();
    }
    // Runs before the members are destroyed, so the lists close while the form and menu still
    // exist. It also cleans up when a failed ASSERT leaves a test early.
    ~MenuForm() { PopupLayer().CloseAll(); }
    // Centre of a bar item in the form's own coordinates, as the input helpers expect when the
    // form is their target.
    TPoint BarPoint(int i) const {
        TRect r = menu->BarItemRect(i);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    void ClickBar(int i) {
        TPoint p = BarPoint(i);
        TInput::ClickAt(&form, p.X, p.Y);
    }
    // Null when the layer is empty or when its top surface is not a menu list.
    TMenuPopup* Top() const { return dynamic_cast<TMenuPopup*>(PopupLayer().Top()); }
    // Joins the rows' captions with commas, separators showing as "-". With no menu on top the
    // result is an empty string, so a comparison fails instead of crashing.
    std::string TopCaptions() const {
        std::string s;
        for (int i = 0; Top() && i < Top()->ItemCount(); ++i)
            s += (i ? "," : "") + Top()->Item(i)->Caption();
        return s;
    }
    // Moves the mouse onto a row of a list and clicks it.
    static void HoverAndClick(TMenuPopup* p, int row) {
        TRect r = p->ItemRect(row);
        TInput::MouseAt(p, 2, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        TInput::ClickItem(p, row);
    }
};

} // namespace

TEST(MenuBar, MainMenuSubmenuItemByMouse) {
    MenuForm f;
    EXPECT_EQ(f.menu->BarItemAt(f.BarPoint(1)), 1);
    f.ClickBar(0);
    ASSERT_NE(f.Top(), nullptr);
    EXPECT_EQ(f.Top()->Kind(), pkMenu);
    EXPECT_EQ(f.menu->HotBarItem(), 0);
    EXPECT_EQ(f.TopCaptions(), "&Открыть,&Экспорт,-,Пе&чать,&Выход");
    // the drop-down hangs under the bar item, in screen coordinates
    TRect bar = f.menu->BarItemRect(0);
    TPoint under = f.form.ClientToScreen({bar.Left, bar.Bottom});
    EXPECT_EQ(f.Top()->BoundsRect().Left, under.X);
    EXPECT_EQ(f.Top()->BoundsRect().Top, under.Y);
    // hovering "Экспорт" opens its sub-menu beside it
    TMenuPopup* file = f.Top();
    // The rectangle is relative to the list, not the screen. It is used again further down, which
    // works because the file list stays open until the final pick.
    TRect er = file->ItemRect(1);
    TInput::MouseAt(file, 2, er.Left + 5, er.Top + 5);
    ASSERT_EQ(PopupLayer().Count(), 2);
    EXPECT_EQ(f.TopCaptions(), "В &Excel,В &PDF");
    // The sub-menu starts at the row's right edge, so the list's screen position is added to the
    // row's relative one.
    EXPECT_EQ(f.Top()->BoundsRect().Left, file->BoundsRect().Left + er.Right);
    // a disabled item does nothing and the menu stays
    TInput::ClickItem(file, 3);
    EXPECT_TRUE(f.clicked.empty());
    EXPECT_EQ(PopupLayer().Count(), 1); // moving onto another row closed the sub-menu
    // The sub-menu was closed by the move to row 3, so it has to be opened again. Picking an item
    // in it then closes both levels and clears the bar's highlight.
    TInput::MouseAt(file, 2, er.Left + 5, er.Top + 5);
    MenuForm::HoverAndClick(f.Top(), 1);
    EXPECT_EQ(f.clicked, std::vector<std::string>{"В &PDF"});
    EXPECT_EQ(PopupLayer().Count(), 0);
    EXPECT_EQ(f.menu->HotBarItem(), -1);
}

TEST(MenuBar, PressesOnTheBar) {
    MenuForm f;
    f.ClickBar(0);
    ASSERT_EQ(PopupLayer().Count(), 1);
    // the open drop-down follows the mouse along the bar
    TPoint p = f.BarPoint(1);
    // A plain move is enough here, with no button down, because a drop-down is already open.
    TInput::MouseMove(&f.form, 0, p.X, p.Y);
    EXPECT_EQ(f.TopCaptions(), "&Копировать");
    // a press on another bar item switches, a press on the open one closes
    f.ClickBar(2);
    EXPECT_EQ(f.TopCaptions(), "&About");
    f.ClickBar(2);
    EXPECT_EQ(PopupLayer().Count(), 0);
    EXPECT_EQ(f.menu->HotBarItem(), -1);
    // a press in the client area closes the menu and goes nowhere else
    int clicks = 0;
    f.edit->OnClick = [&](TObject*) { ++clicks; };
    f.ClickBar(0);
    // The edit lies clear of the drop-down, so this press lands outside the list. The menu uses it
    // up to close itself, and the edit gets no click.
    TInput::Click(f.edit);
    EXPECT_EQ(PopupLayer().Count(), 0);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(f.clicked.empty());
}

TEST(MenuBar, Keyboard) {
    // One input: when typed is set its characters are sent and key and shift are ignored,
    // otherwise the key is sent with its shift state.
    struct Step {
        int key;
        TShiftState shift;
        const char* typed; // characters instead of a key
    };
    // The first case traced: Alt highlights bar item 0, Down opens it with the first row hot, Down
    // moves to "&Экспорт", Right opens the sub-menu on "В &Excel", Down moves to "В &PDF" and
    // Enter clicks it.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* clicked; // "" none
        // The bar wraps around: in the Left and Right case Alt gives 0, Right 1, Down opens that
        // list, and two Lefts go to 0 and then to 2. It is -1 once the bar has been left.
        int hotBar;          // afterwards
        // Separate from hotBar, because Esc can close the drop-down while its bar item stays
        // highlighted: hotBar 0 with open 0.
        int open;            // surfaces open afterwards
    } cases[] = {
        {"Alt, Down, Down, Right, Down, Enter",
         {{VK_MENU, 0, nullptr}, {VK_DOWN, 0, nullptr}, {VK_DOWN, 0, nullptr}, {VK_RIGHT, 0, nullptr},
          {VK_DOWN, 0, nullptr}, {VK_RETURN, 0, nullptr}},
         "В &PDF", -1, 0},
        {"F10 and accelerators typed", {{VK_F10, 0, nullptr}, {0, 0, "ф"}, {0, 0, "Э"}, {0, 0, "e"}}, "В &Excel", -1, 0},
        {"Alt+H opens Help, Enter", {{'H', ssAlt, nullptr}, {VK_RETURN, 0, nullptr}}, "&About", -1, 0},
        {"Up wraps past the separator and skips nothing else", {{VK_F10, 0, nullptr}, {VK_DOWN, 0, nullptr}, {VK_UP, 0, nullptr}, {VK_RETURN, 0, nullptr}}, "&Выход", -1, 0},
        {"Esc closes the drop-down, the bar stays", {{VK_MENU, 0, nullptr}, {VK_DOWN, 0, nullptr}, {VK_ESCAPE, 0, nullptr}}, "", 0, 0},
        {"a second Esc leaves the bar", {{VK_MENU, 0, nullptr}, {VK_RETURN, 0, nullptr}, {VK_ESCAPE, 0, nullptr}, {VK_ESCAPE, 0, nullptr}}, "", -1, 0},
        {"Right on the bar, then Left and Right between drop-downs",
         {{VK_MENU, 0, nullptr}, {VK_RIGHT, 0, nullptr}, {VK_DOWN, 0, nullptr}, {VK_LEFT, 0, nullptr}, {VK_LEFT, 0, nullptr}},
         "", 2, 1},
        {"Left closes a sub-menu only", {{VK_F10, 0, nullptr}, {VK_DOWN, 0, nullptr}, {VK_DOWN, 0, nullptr}, {VK_RIGHT, 0, nullptr}, {VK_LEFT, 0, nullptr}}, "", 0, 1},
        {"Alt again leaves the bar", {{VK_MENU, 0, nullptr}, {VK_MENU, 0, nullptr}}, "", -1, 0},
        {"a disabled item's accelerator does nothing", {{VK_F10, 0, nullptr}, {VK_DOWN, 0, nullptr}, {0, 0, "ч"}}, "", 0, 1},
    };
    for (auto& c : cases) {
        // A new form for each case, as some cases end with a drop-down still open and the
        // destructor closes it before the next one starts.
        MenuForm f;
        int typedIntoEdit = 0;
        // The edit has the focus, so a character that slipped past the menu would change its text
        // and be counted here.
        f.edit->OnChange = [&](TObject*) { ++typedIntoEdit; };
        for (auto& s : c.steps) {
            if (s.typed)
                TInput::Type(&f.form, s.typed);
            else
                TInput::Key(&f.form, s.key, s.shift);
        }
        std::string clicked = f.clicked.empty() ? "" : f.clicked.back();
        EXPECT_EQ(clicked, c.clicked) << c.name;
        // Only the last click is compared above, so this rules out an extra one before it.
        EXPECT_LE(f.clicked.size(), 1u) << c.name;
        EXPECT_EQ(f.menu->HotBarItem(), c.hotBar) << c.name;
        EXPECT_EQ(PopupLayer().Count(), c.open) << c.name;
        EXPECT_EQ(typedIntoEdit, 0) << c.name; // the menu kept the keys
    }
}

TEST(PopupMenu, AtAPointAndNearTheScreenEdge) {
    MenuForm f;
    auto* pm = new TPopupMenu(&f.form);
    std::vector<std::string> clicked;
    // The caption is captured by value because the loop variable is gone by the time the item is
    // clicked.
    for (const char* caption : {"&Добавить", "&Удалить"})
        pm->Items()->Add(NewItem(&f.form, caption, 0, false, true,
                                 [&, caption](TObject*) { clicked.push_back(caption); }));
    f.edit->SetPopupMenu(pm);
    // The point is in the edit's client coordinates, so the list is expected at the same point
    // converted to the screen.
    TInput::RightClickAt(f.edit, 5, 6);
    ASSERT_TRUE(pm->IsOpen());
    TPoint at = f.edit->ClientToScreen({5, 6});
    EXPECT_EQ(pm->OpenList()->BoundsRect().Left, at.X);
    EXPECT_EQ(pm->OpenList()->BoundsRect().Top, at.Y);
    // The list belongs to the control that was right-clicked, not to the form that owns the menu.
    EXPECT_EQ(pm->OpenList()->Owner(), f.edit);
    TInput::ClickItem(pm->OpenList(), 1);
    EXPECT_EQ(clicked, std::vector<std::string>{"&Удалить"});
    EXPECT_FALSE(pm->IsOpen());
    EXPECT_EQ(PopupLayer().Count(), 0);
    // near the bottom right corner it opens to the left and above the point
    TRect work = Screen->WorkAreaRect();
    // Popup takes screen coordinates. Five pixels from both edges leave no room, so the list's
    // bottom right corner, not its top left, lands on the point.
    pm->Popup(Screen->Width() - 5, work.Bottom - 5);
    TRect r = pm->OpenList()->BoundsRect();
    EXPECT_EQ(r.Right, Screen->Width() - 5);
    EXPECT_EQ(r.Bottom, work.Bottom - 5);
    // Keys sent to the form reach the open list. It opens with no row hot, so a single Down
    // arrives at the first item.
    TInput::Key(&f.form, VK_DOWN);
    TInput::Key(&f.form, VK_RETURN);
    EXPECT_EQ(clicked.back(), "&Добавить");
    // a press outside closes it without a click
    pm->Popup(10, 10);
    TInput::Click(f.edit);
    EXPECT_FALSE(pm->IsOpen());
    EXPECT_EQ(clicked.size(), 2u);
}

TEST(PopupMenu, OwnerDrawnItemsAreMeasuredAndDrawnThroughTheirEvents) {
    TForm form(nullptr);
    auto* pm = new TPopupMenu(&form);
    pm->SetOwnerDraw(true);
    std::vector<std::pair<std::string, TOwnerDrawState>> drawn;
    for (const char* caption : {"Клиенты", "Животные"}) {
        auto* it = NewItem(&form, caption, 0, false, true, nullptr);
        // The sizes set here replace the list's own, which the 180 by 30 row rectangle below
        // confirms.
        it->OnMeasureItem = [](TObject*, TCanvas&, int& w, int& h) {
            w = 180;
            h = 30;
        };
        // The item pointer is copied since it changes with each pass of the loop, while drawn is
        // shared by both handlers.
        it->OnAdvancedDrawItem = [&drawn, it](TObject*, TCanvas& c, TRect r, TOwnerDrawState st) {
            drawn.push_back({it->Caption(), st});
            c.Brush().SetColor(st & odSelected ? clRed : clGray);
            c.FillRect(r);
        };
        pm->Items()->Add(it);
    }
    pm->Popup(100, 100);
    TMenuPopup* list = pm->OpenList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ItemRect(1).Height(), 30);
    EXPECT_EQ(list->ItemRect(1).Width(), 180);
    list->SetHotItem(1);
    // Forgets whatever was drawn up to now, so the two entries expected below come from this one
    // painting.
    drawn.clear();
    auto ops = list->PaintToOps();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_FALSE(drawn[0].second & odSelected);
    EXPECT_TRUE(drawn[1].second & odSelected);
    // Looks for a red fill of exactly row 1, which shows that the handler's canvas feeds the
    // list's own output and that the hot row gets odSelected.
    bool red = false;
    for (auto& op : ops)
        red |= op.Kind == TDrawKind::FillRect && op.BrushColor == clRed && op.Rect == list->ItemRect(1);
    EXPECT_TRUE(red);
    // No MenuForm here to close the layer, so the list is closed before the form that owns the
    // menu is destroyed.
    pm->CloseMenu();
}

TEST(MenuItemBitmap, DrawnWhereTheMenusImageWouldGo) {
    TPopupMenu pm(nullptr);
    auto* item = new TMenuItem(&pm);
    item->SetCaption("Печать");
    pm.Items()->Add(item);
    EXPECT_FALSE(item->HasBitmap());
    TCanvas plain;
    item->DrawItem(plain, Rect(0, 0, 120, 22), 0);
    for (const auto& op : plain.Ops())
        EXPECT_NE(op.Kind, TDrawKind::Picture);
    // Giving the bitmap a size is enough for the item to draw it; nothing has to be painted into
    // it.
    item->Bitmap().SetSize(16, 16);
    TCanvas canvas;
    item->DrawItem(canvas, Rect(0, 0, 120, 22), 0);
    int pictures = 0;
    for (const auto& op : canvas.Ops())
        if (op.Kind == TDrawKind::Picture) {
            ++pictures;
            // The 16 by 16 picture starts 2 pixels from the left and is centred in the height: (22
            // - 16) / 2 = 3, so it spans 3 to 19.
            EXPECT_EQ(op.Rect, Rect(2, 3, 18, 19));
        }
    EXPECT_EQ(pictures, 1);
}

// The bar keeps room above the client area only while it shows an item, a borderless form's too (a
// module's window docked under the shell's bar); the client area and its aligned controls follow the
// bar's items as they are added, hidden, shown and removed.
TEST(MenuBar, KeepsItsRoomOnlyWhileItShowsAnItem) {
    for (TBorderStyle style : {bsNone, bsSizeable}) {
        SCOPED_TRACE(style);
        TForm form(nullptr);
        form.SetBorderStyle(style);
        form.SetBounds(0, 0, 400, 300);
        auto* bottom = new TEdit(&form);
        bottom->SetParent(&form);
        bottom->SetAlign(alBottom);
        form.Show();
        // Measured before a menu is set, as the offset may differ between the border styles; the
        // later checks are relative to these two values.
        const TPoint bare = form.ClientOffset();
        const int height = form.ClientHeight();
        auto* menu = new TMainMenu(&form);
        form.SetMenu(menu);
        EXPECT_EQ(form.MenuBarHeight(), 0) << "a menu without items shows no bar";
        EXPECT_EQ(form.ClientOffset().Y, bare.Y);
        EXPECT_EQ(form.ClientHeight(), height);

        auto* item = NewItem(&form, "&Файл", 0, false, true, nullptr);
        // The menu is already attached, so the form has to notice the new item and lay itself out
        // again without another SetMenu.
        menu->Items()->Add(item);
        EXPECT_EQ(form.MenuBarHeight(), 20);
        EXPECT_EQ(form.ClientOffset(), (TPoint{bare.X, bare.Y + 20}));
        EXPECT_EQ(form.ClientHeight(), height - 20);
        // The edit is aligned to the bottom, so its lower edge must move up by the bar's 20 pixels
        // along with the client area.
        EXPECT_EQ(bottom->Top() + bottom->Height(), form.ClientHeight());
        // the bar is drawn in the room it keeps, the item's caption on it
        bool caption = false;
        for (const TDrawOp& op : form.PaintToOps())
            if ((op.Kind == TDrawKind::DrawText || op.Kind == TDrawKind::Text) &&
                op.Text.find("Файл") != std::string::npos)
                caption = op.Rect.Top >= bare.Y && op.Rect.Bottom <= bare.Y + 20;
        EXPECT_TRUE(caption);
        // a press on the bar opens the item's drop-down (it has none: the item is clicked)
        int clicks = 0;
        item->OnClick = [&](TObject*) { ++clicks; };
        const TRect r = menu->BarItemRect(0);
        TInput::ClickAt(&form, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        EXPECT_EQ(clicks, 1);

        item->SetVisible(false);
        EXPECT_EQ(form.MenuBarHeight(), 0) << "a bar whose items are all hidden";
        EXPECT_EQ(form.ClientHeight(), height);
        EXPECT_EQ(bottom->Top() + bottom->Height(), height) << "the aligned controls follow";
        item->SetVisible(true);
        EXPECT_EQ(form.ClientHeight(), height - 20);
        // Deleting the item also takes it out of the menu, which leaves an empty menu and gives
        // the room back.
        delete item;
        EXPECT_EQ(form.ClientHeight(), height);
        form.SetMenu(nullptr);
        EXPECT_EQ(form.ClientOffset(), bare);
    }
}
