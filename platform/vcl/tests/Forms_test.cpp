/*
 * Checks modal loops, message and file dialogs, exception handling, and the placing and scrolling
 * of forms, with no user present. A TDialogScript plays the user: it answers boxes from a queue,
 * records them in Shown, and calls the OnModal handler registered under a form's name when that
 * form goes modal. Such a handler posts its input to the main event loop, so the input runs inside
 * the modal loop once the form is up. Application, Screen and the main loop are shared by all the
 * tests, so a main form, a handle or a quit request set by one test is cleared before it ends.
 */
#include <gtest/gtest.h>

#include "os/Clock.h"
#include "os/EventLoop.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

using namespace vcl;

namespace {

// A question form built in code, with an OK button that Enter presses and a Cancel button that Esc
// presses. Each button carries a modal result, so a click is enough to end ShowModal with that
// value.
class TAskForm : public TForm {
public:
    explicit TAskForm(TComponent* owner) : TForm(owner) {
        // The script finds its handler by this name, so two such forms in one test need different
        // names.
        SetName("AskForm");
        SetCaption("Вопрос");
        Ok = new TButton(this);
        Ok->SetName("btnOk");
        Ok->SetParent(this);
        Ok->SetModalResult(mrOk);
        Ok->SetDefault(true);
        Cancel = new TButton(this);
        Cancel->SetName("btnCancel");
        Cancel->SetParent(this);
        Cancel->SetLeft(80);
        Cancel->SetModalResult(mrCancel);
        Cancel->SetCancel(true);
        // Must be set before DoCreate, which fires it; set later, Created would stay 0.
        OnCreate = [this](TObject*) { ++Created; };
        DoCreate();
    }
    TButton* Ok;
    TButton* Cancel;
    int Created = 0;
};

} // namespace

TEST(Modal, AButtonsModalResultEndsTheLoop) {
    TDialogScript script;
    TAskForm form(nullptr);
    script.OnModal("AskForm", [](TCustomForm& f) {
        // the user clicks OK once the form is up: posted like a renderer's input
        os::EventLoop::Main().Post([&f] { TInput::Click(static_cast<TAskForm&>(f).Ok); });
    });
    EXPECT_EQ(Application->ModalLevel(), 0);
    EXPECT_EQ(form.ShowModal(), mrOk);
    // Ending the loop only hides the form; the object lives on and its fields can still be read.
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(form.Created, 1);
    EXPECT_EQ(Application->ModalLevel(), 0);
    EXPECT_EQ(script.Problems(), "");
}

TEST(Modal, CloseQueryCanRefuseAndCloseGivesCancel) {
    TDialogScript script;
    TAskForm form(nullptr);
    int queries = 0;
    std::vector<TCloseAction> closes;
    form.OnCloseQuery = [&](TObject*, bool& can) {
        // The first query, from the OK button, makes the count 1 and is refused; the second, from
        // the close box, makes it 2 and is allowed. The refused mrOk must not linger, as the
        // result is then mrCancel.
        can = ++queries > 1;
        // refused: the user then uses the close box, which gives mrCancel
        if (!can) os::EventLoop::Main().Post([&form] { form.Perform(WM_CLOSE); });
    };
    // Runs only once a query has been allowed, so two attempts to close give one entry. The action
    // is recorded as it comes in and left unchanged.
    form.OnClose = [&](TObject*, TCloseAction& a) { closes.push_back(a); };
    script.OnModal("AskForm", [](TCustomForm& f) {
        os::EventLoop::Main().Post([&f] { TInput::Key(&f, VK_RETURN); }); // the default button
    });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(queries, 2);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0], caHide);
}

TEST(Modal, NestedModalFormsDisableTheOnesBelow) {
    TDialogScript script;
    TAskForm outer(nullptr);
    TAskForm inner(nullptr);
    // Without a new name both forms would be AskForm and the script could not tell them apart.
    inner.SetName("InnerForm");
    bool outerEnabledDuringInner = true;
    int innerResult = -1;
    script.OnModal("AskForm", [&](TCustomForm&) {
        os::EventLoop::Main().Post([&] {
            // This blocks inside a task of the outer form's loop while the inner form runs a loop
            // of its own. The click on the next line therefore comes only after the inner form has
            // closed and the outer one is enabled again.
            innerResult = inner.ShowModal();
            TInput::Click(outer.Cancel);
        });
    });
    script.OnModal("InnerForm", [&](TCustomForm&) {
        EXPECT_EQ(Application->ModalLevel(), 2);
        // Noted while the inner form is up, because by the time ShowModal returns the outer form
        // has been enabled again.
        outerEnabledDuringInner = outer.Enabled();
        os::EventLoop::Main().Post([&] { TInput::Key(&inner, VK_ESCAPE); });
    });
    EXPECT_EQ(outer.ShowModal(), mrCancel);
    EXPECT_EQ(innerResult, mrCancel);
    EXPECT_FALSE(outerEnabledDuringInner);
    EXPECT_TRUE(outer.Enabled());
    EXPECT_EQ(Application->ModalLevel(), 0);
}

TEST(Modal, AFormNobodyAnswersFailsInsteadOfHanging) {
    TDialogScript script;
    TAskForm form(nullptr);
    // No handler is registered for AskForm and nothing else could close it, so ShowModal throws.
    // The checks below make sure that the exception leaves neither a visible form nor a raised
    // modal level behind.
    EXPECT_THROW(form.ShowModal(), EUnexpectedDialog);
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(Application->ModalLevel(), 0);
    // A form that is already shown can't be made modal; it stays visible after the error, hence
    // the Hide below.
    EXPECT_THROW(
        {
            form.Show();
            form.ShowModal();
        },
        EInvalidOperation);
    form.Hide();
}

TEST(Modal, TimerOnTheFakeClockClosesTheForm) {
    // Declared before the form and its timer, so that it outlives both.
    os::FakeClock clock;
    os::ScopedClock scoped(clock);
    // The clock moves on by itself while the loop waits, so the test takes no real seconds. No
    // handler is scripted for AskForm here either, but the running timer can still end the loop,
    // so ShowModal doesn't give up.
    clock.SetAutoAdvance(true);
    TDialogScript script;
    TAskForm form(nullptr);
    auto* timer = new TTimer(&form);
    timer->SetInterval(1500);
    int ticks = 0;
    auto start = os::MonotonicNow();
    timer->OnTimer = [&](TObject*) {
        // The second tick closes the form: 2 ticks of 1500 ms make the 3000 ms checked below.
        if (++ticks == 2) form.SetModalResult(mrYes);
    };
    EXPECT_EQ(form.ShowModal(), mrYes);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(os::MonotonicNow() - start, os::Milliseconds(3000));
}

TEST(Dialogs, ScriptAnswersInOrderOrByTextAndRecordsEveryBox) {
    TDialogScript script;
    // The answer bound to "Сохранить" goes to the first box, whose text contains it. The unbound
    // mrYes is left for the next box, and the text answer goes to the input box with the prompt
    // "Кличка".
    script.Answer(mrYes).Answer("Сохранить", mrNo).AnswerText("Мурзик", "Кличка");
    // the matching answer is taken even though another one is first in line
    EXPECT_EQ(MessageDlg("Сохранить изменения?", mtConfirmation, mbYesNoCancel), mrNo);
    EXPECT_EQ(Application->MessageBox("Удалить запись?", "Внимание", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(InputBox("Животное", "Кличка", "<Empty>"), "Мурзик");
    ASSERT_EQ(script.Shown().size(), 3u);
    auto& box = script.Shown()[1].Request;
    EXPECT_EQ(box.Kind, TDialogKind::MessageBox);
    EXPECT_EQ(box.Icon, TDialogIcon::Question);
    EXPECT_EQ(box.Buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(box.Caption, "Внимание");
    EXPECT_EQ(script.Shown()[0].Request.Buttons, (std::vector<std::string>{"Yes", "No", "Cancel"}));
    EXPECT_EQ(script.Problems(), "");
}

TEST(Dialogs, MessageDlgIsCaptionedInRussianByItsKind) {
    const std::pair<TMsgDlgType, const char*> cases[] = {{mtWarning, "Предупреждение"},
                                                         {mtError, "Ошибка"},
                                                         {mtInformation, "Информация"},
                                                         {mtConfirmation, "Подтверждение"}};
    for (auto& [type, caption] : cases) {
        // A fresh script for each kind, so the box at index 0 is the one just shown.
        TDialogScript script;
        script.Answer(mrOk);
        MessageDlg("Счет оплачен", type, mbOK);
        EXPECT_EQ(script.Shown().at(0).Request.Caption, caption);
    }
}

TEST(Dialogs, UnexpectedBoxFailsWithItsText) {
    TDialogScript script;
    try {
        ShowMessage("Нет связи с сервером");
        FAIL() << "no exception";
    } catch (const EUnexpectedDialog& e) {
        EXPECT_NE(std::string(e.what()).find("Нет связи с сервером"), std::string::npos);
    }
    // The script keeps the failure too, so a box still shows up in Problems when the code under
    // test swallows the exception.
    EXPECT_EQ(script.Failures().size(), 1u);
    EXPECT_NE(script.Problems(), "");
}

TEST(Dialogs, MessageBoxButtonSetsAndIcons) {
    struct Case {
        unsigned flags;
        std::vector<std::string> buttons;
        TDialogIcon icon;
    } cases[] = {
        {MB_OK, {"OK"}, TDialogIcon::None},
        {MB_OKCANCEL | MB_ICONWARNING, {"OK", "Cancel"}, TDialogIcon::Warning},
        {MB_YESNOCANCEL | MB_ICONINFORMATION, {"Yes", "No", "Cancel"}, TDialogIcon::Information},
        {MB_YESONLY | MB_ICONWARNING, {"Yes"}, TDialogIcon::Warning},
        {MB_OK | MB_ICONERROR, {"OK"}, TDialogIcon::Error},
    };
    for (auto& c : cases) {
        TDialogScript script;
        // The same answer serves every set, even those without an OK button, because only the
        // recorded request is checked and not the returned value.
        script.Answer(mrOk);
        Application->MessageBox("x", "y", c.flags);
        EXPECT_EQ(script.Shown()[0].Request.Buttons, c.buttons);
        EXPECT_EQ(script.Shown()[0].Request.Icon, c.icon);
    }
}

TEST(Dialogs, FileAndColourDialogsAndInputQueryCancel) {
    TDialogScript script;
    // Taken in the order of the dialogs below: open, save, colour, input query. An empty list of
    // files stands for a cancelled file dialog.
    script.AnswerFiles({"/tmp/a.xls", "/tmp/b.xls"}).AnswerFiles({}).AnswerColor(clRed).Answer(mrCancel);
    TOpenDialog open(nullptr);
    open.SetFilter("Excel|*.xls");
    // Added to the options already set, so the defaults are kept.
    open.SetOptions(open.Options() | ofAllowMultiSelect);
    EXPECT_TRUE(open.Execute());
    EXPECT_EQ(open.Files().size(), 2u);
    EXPECT_EQ(open.FileName(), "/tmp/a.xls");
    TSaveDialog save(nullptr);
    save.SetFileName("report");
    EXPECT_FALSE(save.Execute());
    // A cancelled dialog keeps the name it was given, just as the cancelled query below leaves
    // value alone.
    EXPECT_EQ(save.FileName(), "report");
    TColorDialog colour(nullptr);
    EXPECT_TRUE(colour.Execute());
    EXPECT_EQ(colour.Color(), clRed);
    std::string value = "5";
    EXPECT_FALSE(InputQuery("Узел :", "Порядковый ID узла:", value));
    EXPECT_EQ(value, "5");
    EXPECT_EQ(script.Shown()[0].Request.Filter, "Excel|*.xls");
}

TEST(Application, HandleExceptionShowsTheDefaultBoxAndAbortIsSilent) {
    TDialogScript script;
    // One answer for two exceptions: EAbort must show no box, and a second one would find no
    // answer.
    script.Answer(mrOk);
    Application->SetTitle("Клиника");
    try {
        throw rtl::Exception("Ошибка выполнения запроса");
    } catch (...) {
        // The exception isn't passed in: the call takes the one being handled, so it has to be
        // made inside the catch block.
        Application->HandleException(nullptr);
    }
    try {
        throw rtl::EAbort();
    } catch (...) {
        Application->HandleException(nullptr);
    }
    ASSERT_EQ(script.Shown().size(), 1u);
    // The box adds a full stop to a message that has none.
    EXPECT_EQ(script.Shown()[0].Request.Text, "Ошибка выполнения запроса.");
    EXPECT_EQ(script.Shown()[0].Request.Icon, TDialogIcon::Error);
    EXPECT_EQ(script.Shown()[0].Request.Caption, "Клиника");
    std::string seen;
    Application->OnException = [&](TObject*, const std::exception& e) { seen = e.what(); };
    try {
        throw rtl::Exception("x");
    } catch (...) {
        Application->HandleException(nullptr);
    }
    // The handler refers to a local of this test, while Application outlives it. With a handler
    // set no box is shown, which is why the script needed no further answer.
    Application->OnException = nullptr;
    EXPECT_EQ(seen, "x");
}

TEST(Forms, PositionFramesAndMaximisedSizeQuery) {
    Screen->SetSize(1280, 1024, Rect(0, 0, 1280, 984));
    TForm main(nullptr);
    main.SetBounds(100, 100, 800, 600);
    Application->SetMainForm(&main);
    TForm dlg(nullptr);
    auto* frame = new TFrame(&dlg);
    frame->SetParent(&dlg);
    frame->SetBounds(0, 0, 400, 300);
    // The form becomes the frame's size plus the two margins, 400 + 20 by 300 + 30, and is centred
    // on the main form: left 100 + 190 = 290, top 100 + 135 = 235.
    frame->SizeOwnerForm(20, 30);
    EXPECT_EQ(dlg.Width(), 420);
    EXPECT_EQ(dlg.Height(), 330);
    EXPECT_EQ(dlg.Left(), 100 + (800 - 420) / 2);
    EXPECT_EQ(dlg.Top(), 100 + (600 - 330) / 2);

    class TTopForm : public TForm {
    public:
        using TForm::TForm;
        // Says where a maximised window goes: it leaves 60 pixels free at the top, and its height
        // of 984 - 60 = 924 ends it at the bottom of the work area.
        void WMGetMinMaxInfo(TMinMaxInfo& info) override {
            TRect wa = Screen->WorkAreaRect();
            info.ptMaxPosition = {0, 60};
            info.ptMaxSize = {wa.Right, wa.Bottom - 60};
        }
    } top(nullptr);
    top.SetBorderStyle(bsNone);
    top.SetWindowState(wsMaximized);
    EXPECT_EQ(top.BoundsRect(), Rect(0, 60, 1280, 984));
    top.SetWindowState(wsNormal);
    // Back to the width from before maximising; no bounds were set, so this is the width a new
    // form starts with.
    EXPECT_EQ(top.Width(), 320);
    // The main form is a local, so Application must let go of it before it is destroyed.
    Application->SetMainForm(nullptr);
    Screen->SetSize(1920, 1080, Rect(0, 0, 1920, 1040));
}

// A shell whose main form is a bar across the top of the screen: windows centred on it stay on the
// desktop, and a maximised one keeps the work area whatever its position says.
TEST(Forms, WindowsCentredOnABarStayOnTheDesktop) {
    Screen->SetSize(1280, 800, Rect(0, 0, 1280, 800));
    TForm bar(nullptr);
    bar.SetBounds(0, 0, 1280, 64);
    Application->SetMainForm(&bar);
    bar.Show();

    TForm card(nullptr);
    // Taller than the screen on purpose: when maximised, neither this size nor the centring may
    // show.
    card.SetBounds(0, 0, 1240, 813);
    card.SetPosition(poMainFormCenter);
    card.SetWindowState(wsMaximized);
    card.Show();
    EXPECT_EQ(card.BoundsRect(), Rect(0, 0, 1280, 800));

    TForm list(nullptr);
    list.SetBounds(0, 0, 761, 180);
    list.SetPosition(poMainFormCenter);
    list.Show();
    // Centred on a bar 64 high, a window 180 high would start at (64 - 180) / 2 = -58, so its top
    // is held at 0. Across, it is centred as usual, at 259.
    EXPECT_EQ(list.BoundsRect(), Rect((1280 - 761) / 2, 0, (1280 - 761) / 2 + 761, 180));

    TForm dlg(nullptr);
    auto* frame = new TFrame(&dlg);
    frame->SetParent(&dlg);
    frame->SetBounds(0, 0, 400, 300);
    frame->SizeOwnerForm(0, 0);
    EXPECT_EQ(dlg.Top(), 0) << "a frame's form centred on the bar";

    list.Hide();
    card.Hide();
    bar.Hide();
    Application->SetMainForm(nullptr);
    Screen->SetSize(1920, 1080, Rect(0, 0, 1920, 1040));
}

TEST(Forms, ScrollBoxScrollsByTheWheel) {
    TScrollBox box(nullptr);
    box.SetBounds(0, 0, 200, 100);
    auto* panel = new TPanel(&box);
    panel->SetParent(&box);
    panel->SetBounds(0, 0, 180, 400);
    // The range is the furthest scroll position, not the height of the content: 400 - 100 = 300.
    EXPECT_EQ(box.VertScrollBar().Range(), 300);
    // One notch towards the user scrolls down by 8, and the child moves up by as much.
    TInput::Wheel(&box, -120);
    EXPECT_EQ(box.VertScrollBar().Position(), 8);
    EXPECT_EQ(panel->Top(), -8);
    // A position past the end is cut to the range.
    box.VertScrollBar().SetPosition(1000);
    EXPECT_EQ(box.VertScrollBar().Position(), 300);
    EXPECT_EQ(panel->Top(), -300);
}

TEST(Application, HandleSwapAndCursorAreRestored) {
    Application->SetHandle(111);
    try {
        // Both scopes put the old value back in their destructors, so the exception thrown below
        // must restore the handle and the cursor while the stack unwinds.
        TApplicationHandleScope entry(4242);
        TScreenCursorScope busy(crHourGlass);
        EXPECT_EQ(Application->Handle(), 4242);
        EXPECT_EQ(Screen->Cursor(), crHourGlass);
        throw rtl::Exception("failure inside the entry point");
    } catch (const rtl::Exception&) {
    }
    EXPECT_EQ(Application->Handle(), 111);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    Application->SetHandle(0);
}

TEST(Modal, QuittingTheApplicationEndsModalLoops) {
    TDialogScript script;
    TAskForm form(nullptr);
    // Refuses every close, so the form can go away only if quitting doesn't depend on the query's
    // consent.
    form.OnCloseQuery = [](TObject*, bool& can) { can = false; };
    script.OnModal("AskForm",
                   [](TCustomForm&) { os::EventLoop::Main().Post([] { Application->Terminate(); }); });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_FALSE(form.Visible());
    // The request to quit stays with the shared main loop, so it is cleared here to keep it from
    // ending the modal loops of later tests.
    os::EventLoop::Main().ClearQuit();
}

TEST(FormIconAndMenuFont, KeptUntilChanged) {
    TForm form(nullptr);
    EXPECT_TRUE(form.Icon().Graphic() == nullptr);
    TBitmap icon;
    icon.SetSize(16, 16);
    form.Icon().Assign(icon);
    ASSERT_NE(form.Icon().Graphic(), nullptr);
    EXPECT_EQ(form.Icon().Graphic()->Width(), 16);
    // A reference to the screen's own font: the size set through it is seen by the next call to
    // MenuFont, and has to be set back at the end.
    TFont& font = Screen->MenuFont();
    const std::string name = font.Name();
    EXPECT_FALSE(name.empty());
    font.SetSize(12);
    EXPECT_EQ(Screen->MenuFont().Size(), 12);
    font.SetSize(9);
}
