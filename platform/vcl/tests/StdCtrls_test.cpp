#include <gtest/gtest.h>

#include "os/Clock.h"
#include "os/EventLoop.h"
#include "vcl/Buttons.h"
#include "vcl/Clipbrd.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Mask.h"
#include "vcl/Menus.h"
#include "vcl/Spin.h"
#include "vcl/StdCtrls.h"

using namespace vcl;

namespace {
// A shown form with one control focused, for typing.
struct Typing {
    TForm form{nullptr};
    template <class T> T* Make() {
        auto* c = new T(&form);
        c->SetParent(&form);
        form.Show();
        c->SetFocus();
        return c;
    }
};
} // namespace

TEST(MaskEdit, MasksOfTheCardsAndPhones) {
    struct Case {
        const char* mask;
        const char* typed;
        const char* text;
        const char* editText;
        bool complete;
    } cases[] = {
        {"00\\-000\\-000000;1;_", "1234", "12-34 -      ", "12-34_-______", false},
        {"00\\-000\\-000000;1;_", "12345678901", "12-345-678901", "12-345-678901", true},
        {"!\\+79990000000;1;_", "9161234567", "+79161234567", "+79161234567", true},
        {"!9990000000;1;_", "91612x34567", "9161234567", "9161234567", true},
        {"00\\-000\\-000000;0;_", "12345678901", "12345678901", "12-345-678901", true},
        {">LL<ll;1;_", "abCD", "ABcd", "ABcd", true},
    };
    for (auto& c : cases) {
        Typing t;
        auto* e = t.Make<TMaskEdit>();
        e->SetEditMask(c.mask);
        TInput::Type(&t.form, c.typed);
        EXPECT_EQ(e->Text(), c.text) << c.mask;
        EXPECT_EQ(e->EditText(), c.editText) << c.mask;
        EXPECT_EQ(e->IsComplete(), c.complete) << c.mask;
    }
}

TEST(MaskEdit, BackspaceSetTextAndValidation) {
    Typing t;
    auto* e = t.Make<TMaskEdit>();
    e->SetEditMask("00\\-000\\-000000;1;_");
    int changes = 0;
    e->OnChange = [&](TObject*) { ++changes; };
    TInput::Type(&t.form, "123");
    EXPECT_EQ(changes, 3);
    TInput::Key(&t.form, VK_BACK); // clears the 3, the caret goes back over the literal
    EXPECT_EQ(e->EditText(), "12-___-______");
    EXPECT_EQ(e->SelStart(), 3);
    EXPECT_THROW(e->ValidateEdit(), EDBEditError);
    e->SetText("98-765-432101");
    EXPECT_EQ(e->EditText(), "98-765-432101");
    EXPECT_NO_THROW(e->ValidateEdit());
    e->SetText("");
    EXPECT_NO_THROW(e->ValidateEdit()); // an empty mask is not an error
}

TEST(Edit, MaxLengthPasswordReadOnlyAndSelection) {
    Typing t;
    auto* e = t.Make<TEdit>();
    e->SetMaxLength(5);
    TInput::Type(&t.form, "1234567");
    EXPECT_EQ(e->Text(), "12345");
    e->SetSelStart(1);
    e->SetSelLength(2);
    EXPECT_EQ(e->SelText(), "23");
    TInput::Type(&t.form, "ж");
    EXPECT_EQ(e->Text(), "1ж45");
    e->SetPasswordChar("*");
    EXPECT_EQ(e->DisplayText(), "****");
    e->SetReadOnly(true);
    TInput::Type(&t.form, "9");
    EXPECT_EQ(e->Text(), "1ж45");
}

TEST(Memo, LinesAndTextStayTogetherAndScrollToALine) {
    TMemo memo(nullptr);
    memo.SetBounds(0, 0, 100, 30); // two lines visible
    memo.Lines().Add("first");
    memo.Lines().Add("second");
    EXPECT_EQ(memo.Text(), "first\r\nsecond");
    memo.SetText("a\r\nb\r\nc\r\nd");
    ASSERT_EQ(memo.Lines().Count(), 4);
    EXPECT_EQ(memo.Lines()[2], "c");
    memo.ScrollToLine(3);
    EXPECT_EQ(memo.TopLine(), 2);
    memo.Lines().Insert(0, "newest"); // newest line on top
    EXPECT_EQ(memo.Text().substr(0, 8), "newest\r\n");
}

TEST(ComboBox, ItemsWithObjectsAndSelectionEvents) {
    Typing t;
    auto* cb = t.Make<TComboBox>();
    cb->SetStyle(csDropDownList);
    cb->Items().AddObject("Кошка", std::any(10));
    cb->Items().AddObject("Собака", std::any(20));
    std::vector<std::string> events;
    cb->OnChange = [&](TObject*) { events.push_back("change"); };
    cb->OnSelect = [&](TObject*) { events.push_back("select"); };
    cb->SetItemIndex(1);
    EXPECT_EQ(cb->Text(), "Собака");
    EXPECT_TRUE(events.empty()); // setting in code fires nothing
    cb->SelectItem(0);
    EXPECT_EQ(std::any_cast<int>(cb->Items().Objects(cb->ItemIndex())), 10);
    TInput::Key(&t.form, VK_DOWN);
    EXPECT_EQ(cb->ItemIndex(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"change", "select", "change", "select"}));
    cb->Items().Clear();
    EXPECT_EQ(cb->ItemIndex(), -1);
    EXPECT_EQ(cb->Text(), "");
}

TEST(ListBoxes, MultiSelectOwnerDrawAndChecks) {
    TForm form(nullptr);
    auto* lb = new TListBox(&form);
    lb->SetParent(&form);
    lb->SetMultiSelect(true);
    lb->SetItems({"a", "b", "c", "d"});
    form.Show();
    TInput::ClickAt(lb, 5, 1);
    TInput::ClickAt(lb, 5, 13 * 2 + 1, ssCtrl);
    EXPECT_EQ(lb->SelCount(), 2);
    EXPECT_TRUE(lb->Selected(2));
    TInput::ClickAt(lb, 5, 13 * 3 + 1, ssShift);
    EXPECT_EQ(lb->SelCount(), 4);
    std::vector<int> drawn;
    lb->SetStyle(lbOwnerDrawFixed);
    lb->OnDrawItem = [&](TWinControl* c, int index, TRect r, TOwnerDrawItemState) {
        drawn.push_back(index);
        static_cast<TListBox*>(c)->Canvas().TextOut(r.Left + 20, r.Top, "*");
    };
    auto ops = lb->PaintToOps();
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2, 3}));
    int stars = 0;
    for (auto& op : ops)
        if (op.Kind == TDrawKind::Text && op.Text == "*") ++stars;
    EXPECT_EQ(stars, 4);

    // variable heights: item 1 is three lines high
    lb->SetStyle(lbOwnerDrawVariable);
    lb->OnMeasureItem = [](TWinControl*, int index, int& h) {
        if (index == 1) h = 39;
    };
    EXPECT_EQ(lb->ItemRect(2), Bounds(0, 52, lb->ClientWidth(), 13));
    EXPECT_EQ(lb->ItemAtPos({5, 50}), 1);
    EXPECT_EQ(lb->ItemAtPos({5, 60}), 2);

    auto* cl = new TCheckListBox(&form);
    cl->SetParent(&form);
    cl->SetLeft(150);
    cl->SetItems({"x", "y"});
    int checks = 0;
    cl->OnClickCheck = [&](TObject*) { ++checks; };
    TInput::ClickAt(cl, 5, 13 + 2);
    EXPECT_TRUE(cl->Checked(1));
    EXPECT_EQ(checks, 1);
    cl->CheckAll(cbChecked);
    EXPECT_TRUE(cl->Checked(0));
    cl->SetItemEnabled(0, false);
    cl->ToggleItem(0);
    EXPECT_TRUE(cl->Checked(0));
}

TEST(Buttons, CheckBoxesRadiosAndSpeedButtonGroups) {
    TForm form(nullptr);
    auto* cb = new TCheckBox(&form);
    cb->SetParent(&form);
    cb->SetAllowGrayed(true);
    int clicks = 0;
    cb->OnClick = [&](TObject*) { ++clicks; };
    form.Show();
    TInput::Click(cb);
    EXPECT_EQ(cb->State(), cbGrayed);
    TInput::Click(cb);
    EXPECT_EQ(cb->State(), cbChecked);
    cb->SetChecked(false); // setting it fires OnClick as well
    EXPECT_EQ(clicks, 3);

    auto* group = new TRadioGroup(&form);
    group->SetParent(&form);
    group->SetTop(30);
    group->SetItems({"Да", "Нет"});
    int groupClicks = 0;
    group->OnClick = [&](TObject*) { ++groupClicks; };
    TInput::Click(group->Buttons(1));
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_EQ(groupClicks, 1);
    group->SetItemIndex(0);
    EXPECT_TRUE(group->Buttons(0)->Checked());
    EXPECT_FALSE(group->Buttons(1)->Checked());

    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetTop(150);
    auto* s1 = new TSpeedButton(&form);
    auto* s2 = new TSpeedButton(&form);
    for (auto* s : {s1, s2}) {
        s->SetParent(panel);
        s->SetGroupIndex(1);
    }
    s2->SetLeft(30);
    TInput::Click(s1);
    EXPECT_TRUE(s1->Down());
    TInput::Click(s2);
    EXPECT_FALSE(s1->Down());
    EXPECT_TRUE(s2->Down());
    TInput::Click(s2); // stays down: all-up is not allowed
    EXPECT_TRUE(s2->Down());
}

// A radio group places its items again when it changes size, whether its layout or its alignment sizes it:
// items made while the group had its default size would hang below it otherwise.
TEST(RadioGroup, PlacesItsItemsAgainWhenResized) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto* group = new TRadioGroup(&form);
    group->SetParent(&form);
    group->SetItems({"Наличными", "Картой", "Бонусами", "Сертификатом"});
    const auto inside = [](TRadioGroup& g) {
        const TRect r = g.AdjustClientRect();
        for (int i = 0; i < g.Items().Count(); ++i)
            if (g.Buttons(i)->Top() < r.Top || g.Buttons(i)->Top() + g.Buttons(i)->Height() > r.Bottom ||
                g.Buttons(i)->Left() + g.Buttons(i)->Width() > r.Right)
                return false;
        return true;
    };
    group->SetBounds(8, 8, 200, 120);
    EXPECT_TRUE(inside(*group));
    EXPECT_GT(group->Buttons(3)->Top(), group->Buttons(2)->Top());
    group->SetColumns(2);
    group->SetHeight(60);
    EXPECT_TRUE(inside(*group));
    EXPECT_EQ(group->Buttons(2)->Top(), group->Buttons(0)->Top());
    group->SetAlign(alTop);
    group->SetColumns(1);
    group->SetHeight(100);
    form.SetWidth(120); // the group follows the form's width
    EXPECT_TRUE(inside(*group));
    EXPECT_LE(group->Buttons(0)->Width(), group->Width());
}

TEST(Menus, BuiltAtRunTimeAndClicked) {
    TForm form(nullptr);
    auto* menu = new TPopupMenu(&form);
    std::vector<std::string> clicked;
    auto add = [&](const std::string& caption) {
        auto* it = NewItem(&form, caption, 0, false, true,
                           [&clicked, caption](TObject*) { clicked.push_back(caption); });
        menu->Items()->Add(it);
        return it;
    };
    auto* a = add("Добавить");
    menu->Items()->Add(NewLine(&form));
    auto* b = add("Удалить");
    auto* r1 = add("Все");
    auto* r2 = add("Мои");
    for (auto* r : {r1, r2}) {
        r->SetRadioItem(true);
        r->SetAutoCheck(true);
        r->SetGroupIndex(3);
    }
    b->SetEnabled(false);
    a->SetShortCut(ShortCut(VK_INSERT, 0));
    EXPECT_EQ(ShortCutToText(ShortCut('S', ssCtrl)), "Ctrl+S");
    EXPECT_EQ(TextToShortCut("Ctrl+S"), ShortCut('S', ssCtrl));
    EXPECT_TRUE(menu->Items()->Items(1)->IsLine());

    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetPopupMenu(menu);
    int popups = 0;
    menu->OnPopup = [&](TObject*) { ++popups; };
    form.Show();
    TInput::RightClickAt(panel, 10, 10);
    EXPECT_EQ(popups, 1);
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_EQ(menu->PopupComponent(), panel);
    b->Click(); // disabled: nothing
    r2->Click();
    r1->Click();
    EXPECT_TRUE(r1->Checked());
    EXPECT_FALSE(r2->Checked());
    EXPECT_TRUE(menu->IsShortCut(VK_INSERT, 0));
    EXPECT_EQ(clicked, (std::vector<std::string>{"Мои", "Все", "Добавить"}));
    // items removed at run time; freeing the menu frees its items (ASan checks)
    delete b;
    EXPECT_EQ(menu->Items()->Count(), 4);
    EXPECT_EQ(panel->PopupMenu(), menu);
    delete menu;
    EXPECT_EQ(panel->PopupMenu(), nullptr);
}

TEST(Menus, OwnerDrawMeasuresAndDraws) {
    TForm form(nullptr);
    auto* menu = new TMainMenu(&form);
    menu->SetOwnerDraw(true);
    auto* file = NewItem(&form, "&Файл", 0, false, true, nullptr);
    menu->Items()->Add(file);
    auto* open = NewItem(&form, "Открыть", 0, true, true, nullptr);
    file->Add(open);
    open->OnMeasureItem = [](TObject*, TCanvas&, int& w, int& h) {
        w = 150;
        h = 22;
    };
    std::vector<TOwnerDrawState> states;
    open->OnAdvancedDrawItem = [&](TObject*, TCanvas& c, TRect r, TOwnerDrawState s) {
        states.push_back(s);
        c.Brush().SetColor(RGB(182, 189, 210));
        c.FillRect(r);
    };
    TCanvas canvas;
    menu->PaintItems(canvas, file, 0, 0, 0);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_TRUE(states[0] & odSelected);
    EXPECT_TRUE(states[0] & odChecked);
    ASSERT_EQ(canvas.Ops().size(), 1u);
    EXPECT_EQ(canvas.Ops()[0].Rect, Rect(0, 0, 150, 22));
}

TEST(Timers, FireOnTheFakeClock) {
    os::FakeClock clock;
    os::ScopedClock scoped(clock);
    TComponent owner(nullptr);
    auto* t = new TTimer(&owner);
    int ticks = 0;
    t->OnTimer = [&](TObject*) { ++ticks; };
    t->SetInterval(300);
    clock.AdvanceMs(299);
    EXPECT_EQ(ticks, 0);
    clock.AdvanceMs(1);
    EXPECT_EQ(ticks, 1);
    clock.AdvanceMs(900);
    EXPECT_EQ(ticks, 4);
    t->SetEnabled(false);
    clock.AdvanceMs(3000);
    EXPECT_EQ(ticks, 4);
    t->SetEnabled(true); // counts again from now
    clock.AdvanceMs(299);
    EXPECT_EQ(ticks, 4);
    clock.AdvanceMs(1);
    EXPECT_EQ(ticks, 5);
    delete t;
    clock.AdvanceMs(1000);
    EXPECT_EQ(ticks, 5);
}

TEST(PageControl, TabsMadeAndClosedAtRunTime) {
    TForm form(nullptr);
    auto* pc = new TPageControl(&form);
    pc->SetParent(&form);
    std::vector<std::string> events;
    int changing = 0;
    pc->OnChanging = [&](TObject*, bool& allow) {
        events.push_back("changing");
        allow = ++changing < 2;
    };
    pc->OnChange = [&](TObject*) { events.push_back("change"); };
    std::vector<TTabSheet*> sheets;
    for (const char* c : {"Карта", "Визиты", "Счета"}) {
        auto* s = new TTabSheet(&form);
        s->SetCaption(c);
        s->SetPageControl(pc);
        sheets.push_back(s);
    }
    EXPECT_EQ(pc->PageCount(), 3);
    EXPECT_EQ(pc->ActivePage(), sheets[0]);
    EXPECT_TRUE(sheets[0]->Visible());
    EXPECT_FALSE(sheets[1]->Visible());
    form.Show();
    TRect tab = pc->TabRect(2);
    TInput::ClickAt(pc, tab.Left + 3, tab.Top + 3);
    EXPECT_EQ(pc->ActivePage(), sheets[2]);
    sheets[1]->SetTabVisible(false);
    EXPECT_EQ(sheets[2]->TabIndex(), 1);
    tab = pc->TabRect(0);
    TInput::ClickAt(pc, tab.Left + 3, tab.Top + 3); // refused by OnChanging
    EXPECT_EQ(pc->ActivePage(), sheets[2]);
    EXPECT_EQ(events, (std::vector<std::string>{"changing", "change", "changing"}));
    delete sheets[2]; // closing the active tab activates the next visible one
    EXPECT_EQ(pc->PageCount(), 2);
    EXPECT_EQ(pc->ActivePage(), sheets[0]);
}

// The active tab draws its caption in bold: every tab has the room of its bold caption, so the active
// one is not cut, and choosing another tab moves none of them.
TEST(PageControl, TheActiveTabsBoldCaptionFitsItsTab) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 900, 300);
    auto* pc = new TPageControl(&form);
    pc->SetParent(&form);
    pc->SetBounds(0, 0, 900, 300);
    const std::vector<std::string> captions = {"Визиты, документы, план", "Перемещение", "Окно просмотра"};
    for (const auto& c : captions) {
        auto* s = new TTabSheet(&form);
        s->SetCaption(c);
        s->SetPageControl(pc);
    }
    TCanvas bold;
    bold.SetFont(pc->Font());
    bold.Font().SetStyle(fsBold);
    const TRect last = pc->TabRect(2);
    for (int active : {0, 2}) {
        pc->SetActivePageIndex(active);
        EXPECT_EQ(pc->TabRect(2), last);
        int drawn = 0;
        for (const auto& op : pc->PaintToOps())
            if (op.Kind == TDrawKind::DrawText && op.Text == captions[active]) {
                ++drawn;
                EXPECT_GE(op.Rect.Width(), bold.TextWidth(op.Text)) << op.Text;
            }
        EXPECT_EQ(drawn, 1) << captions[active];
    }
}

namespace {
// Tabs with a close button, read from a form file with their close handler.
struct ClosingTabs {
    TForm form{nullptr};
    TPageControl* pc = nullptr;
    std::vector<TTabSheet*> sheets;
    std::function<void(bool&)> onClose = [](bool&) {};
    std::vector<std::string> closed; // captions of the active page at each OnClose
    ClosingTabs() {
        std::vector<TEventMethod> methods{{"pcClose", TTabCloseEvent([this](TObject*, bool& allow) {
                                               closed.push_back(pc->ActivePage()->Caption());
                                               onClose(allow);
                                           })}};
        ReadFormText(form,
                     "object F: TForm\n  Width = 500\n  Height = 300\n  object pc: TPageControl\n"
                     "    Align = alClient\n    ShowCloseButton = True\n    OnClose = pcClose\n  end\nend\n",
                     methods);
        pc = FindAs<TPageControl>(form, "pc");
        for (const char* c : {"Пользователи", "Группы", "Кабинеты"}) {
            auto* s = new TTabSheet(&form);
            s->SetCaption(c);
            s->SetPageControl(pc);
            sheets.push_back(s);
        }
        form.Show();
    }
    void ClickClose(int tab) {
        TRect cb = pc->CloseButtonRect(tab);
        TInput::ClickAt(pc, cb.Left + cb.Width() / 2, cb.Top + cb.Height() / 2);
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> out;
        for (int i = 0; i < pc->PageCount(); ++i)
            out.push_back(pc->Pages(i)->Caption());
        return out;
    }
};
} // namespace

TEST(PageControl, CloseButtonClosesItsTab) {
    {
        ClosingTabs t;
        EXPECT_TRUE(t.pc->ShowCloseButton());
        // the button lies inside its tab, at the right end, and a tab is wider by it
        TRect tab = t.pc->TabRect(1), cb = t.pc->CloseButtonRect(1);
        EXPECT_TRUE(tab.Contains({cb.Left, cb.Top}) && tab.Contains({cb.Right - 1, cb.Bottom - 1}));
        EXPECT_GT(cb.Left, tab.Left + tab.Width() / 2);
        t.ClickClose(0); // the active tab: freed, the next one active
        EXPECT_EQ(t.closed, (std::vector<std::string>{"Пользователи"}));
        EXPECT_EQ(t.Captions(), (std::vector<std::string>{"Группы", "Кабинеты"}));
        EXPECT_EQ(t.pc->ActivePage(), t.sheets[1]);
        t.ClickClose(1); // an inactive tab becomes active before it is asked about and closed
        EXPECT_EQ(t.closed, (std::vector<std::string>{"Пользователи", "Кабинеты"}));
        EXPECT_EQ(t.Captions(), (std::vector<std::string>{"Группы"}));
        TRect body = t.pc->TabRect(0);
        TInput::ClickAt(t.pc, body.Left + 3, body.Top + 3); // the tab itself closes nothing
        EXPECT_EQ(t.pc->PageCount(), 1);
    }
    {
        ClosingTabs t; // refused: the page stays
        t.onClose = [](bool& allow) { allow = false; };
        t.ClickClose(2);
        EXPECT_EQ(t.pc->PageCount(), 3);
        EXPECT_EQ(t.pc->ActivePage(), t.sheets[2]);
    }
    {
        ClosingTabs t; // the handler frees the page itself and answers false, then picks the last page
        t.onClose = [&t](bool& allow) {
            delete t.pc->ActivePage();
            allow = false;
            t.pc->SetActivePage(t.pc->Pages(t.pc->PageCount() - 1));
        };
        t.ClickClose(0);
        EXPECT_EQ(t.Captions(), (std::vector<std::string>{"Группы", "Кабинеты"}));
        EXPECT_EQ(t.pc->ActivePage(), t.sheets[2]);
    }
    {
        ClosingTabs t; // OnChanging refusing the switch keeps the other tab open
        t.pc->OnChanging = [](TObject*, bool& allow) { allow = false; };
        t.ClickClose(1);
        EXPECT_TRUE(t.closed.empty());
        EXPECT_EQ(t.pc->PageCount(), 3);
    }
}

TEST(PageControl, CloseButtonPaintedAndStreamed) {
    ClosingTabs t;
    TCanvas canvas;
    t.pc->Paint(canvas);
    TRect cb = t.pc->CloseButtonRect(2);
    int frames = 0, crossLines = 0;
    for (const TDrawOp& op : canvas.Ops()) {
        if (op.Kind == TDrawKind::Rectangle && op.Rect == cb) ++frames;
        if (op.Kind == TDrawKind::Line && op.Points.size() == 2 && cb.Contains(op.Points[0]) &&
            cb.Contains(op.Points[1]))
            ++crossLines;
    }
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(crossLines, 2);
    std::string text = WriteFormText(t.form);
    EXPECT_NE(text.find("ShowCloseButton = True"), std::string::npos);
    EXPECT_NE(text.find("OnClose = pcClose"), std::string::npos);
    t.pc->SetShowCloseButton(false);
    EXPECT_TRUE(t.pc->CloseButtonRect(0).IsEmpty());
}

// Panes with a colour of their own and a glyph of the bar's images: the colour fills inside the bevel,
// the glyph stands at the pane's left and the text follows it; both come from a form file.
TEST(StatusAndTools, PaneColourAndGlyph) {
    TForm form(nullptr);
    auto* images = new TImageList(&form);
    images->SetName("il");
    TBitmap glyph(16, 16);
    glyph.Canvas().Brush().SetColor(clBlue);
    glyph.Canvas().FillRect({0, 0, 16, 16});
    images->AddMasked(glyph, clFuchsia);
    ReadFormText(form,
                 "object F: TForm\n  Width = 400\n  Height = 300\n  object sb: TStatusBar\n    Images = il\n"
                 "    Panels = <\n      item\n        Text = 'Вкл'\n        Width = 120\n        Color = 12648155\n"
                 "      end\n      item\n        Text = 'Вр'\n        Width = 100\n        ImageIndex = 0\n"
                 "      end>\n  end\nend\n");
    auto* sb = FindAs<TStatusBar>(form, "sb");
    form.Show();
    ASSERT_EQ(sb->Panels().Count(), 2);
    EXPECT_EQ(sb->Panel(0)->Color(), TColor(0x00C0FEDB));
    EXPECT_EQ(sb->Panel(1)->Color(), clNone);
    EXPECT_EQ(sb->Panel(1)->ImageIndex(), 0);
    TBitmap shot(sb->Width(), sb->Height());
    TCanvas canvas;
    sb->PaintTo(canvas, 0, 0);
    canvas.Rasterise(shot);
    EXPECT_EQ(shot.Pixel(100, sb->Height() / 2), TColor(0x00C0FEDB));
    EXPECT_NE(shot.Pixel(200, sb->Height() / 2), TColor(0x00C0FEDB)) << "a pane without colour keeps the bar's";
    EXPECT_EQ(shot.Pixel(127, sb->Height() / 2), clBlue) << "the glyph at the pane's left";
    int glyphText = -1;
    for (auto& op : sb->PaintToOps())
        if (op.Kind == TDrawKind::DrawText && op.Text == "Вр") glyphText = op.Rect.Left;
    EXPECT_GE(glyphText, 123 + 16) << "the text after the glyph";
    // a later colour change repaints; clNone gives the bar's colour back
    sb->Panel(0)->SetColor(clNone);
    TCanvas again;
    sb->PaintTo(again, 0, 0);
    again.Rasterise(shot);
    EXPECT_NE(shot.Pixel(100, sb->Height() / 2), TColor(0x00C0FEDB));
    EXPECT_NE(WriteFormText(form).find("ImageIndex = 0"), std::string::npos);
    delete images;
    EXPECT_EQ(sb->Images(), nullptr) << "a freed image list is let go";
}

TEST(StatusAndTools, PanelsDoubleClickAndRunTimeButtons) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto* sb = new TStatusBar(&form);
    sb->SetParent(&form);
    sb->AddPanel("Пользователь", 150);
    sb->AddPanel("Сервер", 100);
    int dbl = -1;
    sb->OnDblClick = [&](TObject*) { dbl = sb->ClickedPanel(); };
    form.Show();
    TInput::DblClickAt(sb, 160, 5);
    EXPECT_EQ(dbl, 1);
    EXPECT_EQ(sb->Top() + sb->Height(), form.ClientHeight());
    auto ops = sb->PaintToOps();
    bool shown = false;
    for (auto& op : ops)
        if (op.Kind == TDrawKind::DrawText && op.Text == "Сервер") shown = true;
    EXPECT_TRUE(shown);
    // an owner-drawn pane paints itself in its own colour
    sb->Panel(1)->SetStyle(psOwnerDraw);
    TRect paneRect;
    sb->OnDrawPanel = [&](TStatusBar* bar, TStatusPanel* panel, const TRect& r) {
        paneRect = r;
        bar->Canvas().Brush().SetColor(clRed);
        bar->Canvas().FillRect(r);
        bar->Canvas().TextOut(r.Left + 2, r.Top, panel->Text());
    };
    TBitmap shot(sb->Width(), sb->Height());
    TCanvas canvas;
    sb->PaintTo(canvas, 0, 0);
    canvas.Rasterise(shot);
    EXPECT_EQ(paneRect.Left, 152); // inside the pane's bevel
    EXPECT_EQ(shot.Pixel(paneRect.Left + 60, 2), clRed);

    auto* tb = new TToolBar(&form);
    tb->SetParent(&form);
    auto* menu = new TPopupMenu(&form);
    std::vector<int> clicked;
    for (int i = 0; i < 3; ++i) {
        auto* b = new TToolButton(&form);
        b->SetParent(tb);
        b->SetLeft(1000 + i); // appended at the end
        b->SetTag(i);
        b->SetHint("Кабинет " + std::to_string(i));
        b->OnClick = [&clicked, b](TObject*) { clicked.push_back(static_cast<int>(b->Tag())); };
    }
    auto* sep = new TToolButton(&form);
    sep->SetParent(tb);
    sep->SetLeft(2000);
    sep->SetStyle(tbsSeparator);
    auto* drop = new TToolButton(&form);
    drop->SetParent(tb);
    drop->SetLeft(3000);
    drop->SetStyle(tbsDropDown);
    drop->SetDropdownMenu(menu);
    EXPECT_EQ(tb->ButtonCount(), 5);
    EXPECT_EQ(tb->Buttons(1)->Left(), 23);
    EXPECT_EQ(sep->Left(), 69);
    EXPECT_EQ(drop->Left(), 77);
    TInput::Click(tb->Buttons(2));
    TInput::ClickAt(drop, drop->Width() - 3, 5);
    EXPECT_EQ(clicked, (std::vector<int>{2}));
    EXPECT_TRUE(menu->IsOpen());
}

// A bar keeps its buttons' order when one wraps to a second row or is hidden and shown again, and a button
// its owner moves, or one added, takes its place by its Left.
TEST(ToolBar, ButtonsKeepTheirOrderThroughWrapsAndHiding) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto* tb = new TToolBar(&form);
    tb->SetParent(&form);
    tb->SetAlign(alNone);
    tb->SetBounds(0, 0, 80, 60);
    std::vector<TToolButton*> buttons;
    for (int i = 0; i < 4; ++i) {
        auto* b = new TToolButton(&form);
        b->SetParent(tb);
        b->SetLeft(1000 + i);
        b->SetTag(i);
        buttons.push_back(b);
    }
    tb->ArrangeButtons();
    auto order = [&] {
        std::string tags;
        for (int i = 0; i < tb->ButtonCount(); ++i)
            tags += std::to_string(tb->Buttons(i)->Tag());
        return tags;
    };
    // three in the first row of 80 pixels, the fourth wrapped below at the left
    EXPECT_EQ(buttons[3]->Left(), 0);
    EXPECT_EQ(buttons[3]->Top(), 22);
    tb->ArrangeButtons();
    EXPECT_EQ(order(), "0123");
    EXPECT_EQ(buttons[3]->Top(), 22);
    tb->SetWidth(200); // one row again, in the same order
    EXPECT_EQ(order(), "0123");
    EXPECT_EQ(buttons[3]->Left(), 69);
    buttons[1]->SetVisible(false);
    tb->ArrangeButtons();
    buttons[1]->SetVisible(true);
    tb->ArrangeButtons();
    EXPECT_EQ(order(), "0123");
    EXPECT_EQ(buttons[1]->Left(), 23);
    buttons[0]->SetLeft(60); // moved by its owner between the third and the fourth
    tb->ArrangeButtons();
    EXPECT_EQ(order(), "1203");
}

TEST(DateAndNumbers, PickerEmptyStateCalendarAndSpin) {
    TDateTimePicker dtp(nullptr);
    dtp.SetDate(rtl::EncodeDate(2024, 3, 5));
    EXPECT_EQ(dtp.Text(), "05.03.2024");
    dtp.SetShowCheckbox(true);
    dtp.SetChecked(false);
    EXPECT_TRUE(dtp.IsEmpty());
    EXPECT_EQ(dtp.Text(), "");
    dtp.SetChecked(true);
    dtp.SetKind(dtkTime);
    dtp.SetTime(rtl::TDateTime(0.5));
    EXPECT_EQ(dtp.Text(), "12:00:00");
    dtp.Clear();
    EXPECT_TRUE(dtp.IsEmpty());
    dtp.SetDateTime(rtl::EncodeDateTime(2024, 3, 5, 9, 30, 0, 0));
    EXPECT_FALSE(dtp.IsEmpty());

    TMonthCalendar cal(nullptr);
    cal.SetDate(rtl::EncodeDate(2024, 1, 17));
    // January 2024 starts on a Monday: the first cell of the grid
    EXPECT_EQ(cal.CellDate(0, 0), rtl::EncodeDate(2024, 1, 1));
    EXPECT_EQ(cal.CellDate(0, 6), rtl::EncodeDate(2024, 1, 7));
    cal.SetDate(rtl::EncodeDate(2024, 2, 10)); // Thursday the 1st: three days of January first
    EXPECT_EQ(cal.CellDate(0, 0), rtl::EncodeDate(2024, 1, 29));

    Typing t;
    auto* spin = t.Make<TSpinEdit>();
    spin->SetMinValue(1);
    spin->SetMaxValue(10);
    spin->SetValue(20);
    EXPECT_EQ(spin->Value(), 10);
    TInput::Key(&t.form, VK_DOWN);
    EXPECT_EQ(spin->Value(), 9);
    TInput::Type(&t.form, "x");
    EXPECT_EQ(spin->Text(), "9");
}

TEST(Splitter, PositionSizesTheControlBeside) {
    TPanel host(nullptr);
    host.SetBevelOuter(bvNone);
    host.SetBounds(0, 0, 400, 100);
    auto* left = new TPanel(&host);
    left->SetParent(&host);
    left->SetWidth(100);
    left->SetAlign(alLeft);
    auto* split = new TSplitter(&host);
    split->SetParent(&host);
    split->SetLeft(200);
    auto* client = new TPanel(&host);
    client->SetParent(&host);
    client->SetAlign(alClient);
    EXPECT_EQ(split->Left(), 100);
    EXPECT_EQ(split->Position(), 100);
    split->SetPosition(250);
    EXPECT_EQ(left->Width(), 250);
    EXPECT_EQ(client->Left(), 253);
    split->SetPosition(10000); // keeps MinSize for the client part
    EXPECT_EQ(left->Width(), 400 - 3 - 30);
}

TEST(Labels, AutoSizeWordWrapAndRotation) {
    TLabel l(nullptr);
    l.SetCaption("Кличка");
    EXPECT_EQ(l.Width(), TextExtentOf(l.Font(), "Кличка").cx);
    EXPECT_EQ(l.Height(), 13);
    l.SetAngle(90);
    EXPECT_EQ(l.Width(), 13);
    EXPECT_EQ(l.Height(), TextExtentOf(l.Font(), "Кличка").cx);
    TLabel w(nullptr);
    w.SetWordWrap(true);
    w.SetWidth(40);
    w.SetCaption("очень длинная подпись");
    EXPECT_EQ(w.Width(), 40);
    EXPECT_GE(w.Height(), 3 * 13);
}

TEST(Clipboard, HtmlFormatBesideTheTextAndReplacedAsOneContent) {
    TClipboard& clip = Clipboard();
    clip.SetAsHtml("<table><tr><td>Барсик</td></tr></table>", "Барсик");
    EXPECT_TRUE(clip.HasHtml());
    EXPECT_EQ(clip.AsText(), "Барсик");
    EXPECT_EQ(clip.AsHtml(), "<table><tr><td>Барсик</td></tr></table>");

    // A text copied afterwards replaces both formats.
    TForm form(nullptr);
    TEdit edit(&form);
    edit.SetParent(&form);
    edit.SetText("Мурка");
    edit.SelectAll();
    edit.CopyToClipboard();
    EXPECT_EQ(clip.AsText(), "Мурка");
    EXPECT_FALSE(clip.HasHtml());
    EXPECT_EQ(clip.AsHtml(), "");

    clip.SetAsHtml("<b>x</b>", "x");
    clip.Clear();
    EXPECT_FALSE(clip.HasText());
    EXPECT_FALSE(clip.HasHtml());

    // A renderer's hooks get both formats together; our HTML is dropped once another program's text
    // replaced ours on the desktop when the renderer maps only the text.
    std::string desktopText, desktopHtml;
    clip.WriteHook = [&](const std::string& t) { desktopText = t; desktopHtml.clear(); };
    clip.ReadHook = [&] { return desktopText; };
    clip.SetAsHtml("<i>y</i>", "y");
    EXPECT_EQ(desktopText, "y");
    EXPECT_EQ(clip.AsHtml(), "<i>y</i>");
    desktopText = "from another program";
    EXPECT_EQ(clip.AsHtml(), "");
    clip.WriteHtmlHook = [&](const std::string& h, const std::string& t) { desktopHtml = h; desktopText = t; };
    clip.ReadHtmlHook = [&] { return desktopHtml; };
    clip.SetAsHtml("<u>z</u>", "z");
    EXPECT_EQ(desktopHtml, "<u>z</u>");
    EXPECT_EQ(clip.AsText(), "z");
    EXPECT_EQ(clip.AsHtml(), "<u>z</u>");
    clip.ReadHook = nullptr;
    clip.WriteHook = nullptr;
    clip.ReadHtmlHook = nullptr;
    clip.WriteHtmlHook = nullptr;
    clip.Clear();
}
