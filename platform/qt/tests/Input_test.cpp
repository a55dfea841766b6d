// Input through Qt events into the model, and forms shown in windows compared by structure.

#include "QtTest.h"
#include "data/TClientDataSet.h"
#include "os/Clock.h"
#include "rtl/Exception.h"
#include "data/TDataSource.h"
#include "vcl/Clipbrd.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormCaption.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QWheelEvent>

#include <functional>
#include <map>
#include <optional>
#include <memory>

using namespace vcl;
using namespace qt::testing;

namespace {

// Gives each test a renderer before it starts and lets events still queued run out after it, so
// that they do not reach the next test.
class Desktop : public ::testing::Test {
protected:
    void SetUp() override { EnsureRenderer(); }
    void TearDown() override { Pump(); }
};

// A small dialog: two edits, OK (default) and Cancel.
struct Dialog {
    // The form is declared first because the initialisers below pass form.get() to each control,
    // and members are initialised in the order of declaration. The raw pointers belong to the form
    // and are not deleted here.
    std::unique_ptr<TForm> form{new TForm(nullptr)};
    TEdit* name = new TEdit(form.get());
    TEdit* phone = new TEdit(form.get());
    TButton* ok = new TButton(form.get());
    TButton* cancel = new TButton(form.get());
    // Counters raised by the button handlers. Those handlers capture this, so a Dialog must stay
    // where it was constructed.
    int okClicks = 0, cancelClicks = 0;
    Dialog() {
        form->SetBounds(100, 100, 320, 160);
        form->SetCaption("Карточка");
        // The list names its element type because TEdit* and TButton* would not deduce to a common
        // one.
        for (TWinControl* c : std::initializer_list<TWinControl*>{name, phone, ok, cancel})
            c->SetParent(form.get());
        name->SetBounds(8, 8, 200, 21);
        phone->SetBounds(8, 36, 200, 21);
        ok->SetBounds(8, 80, 75, 25);
        ok->SetCaption("OK");
        ok->SetDefault(true);
        ok->OnClick = [this](TObject*) { ++okClicks; };
        cancel->SetBounds(90, 80, 75, 25);
        cancel->SetCaption("Отмена");
        cancel->SetCancel(true);
        cancel->OnClick = [this](TObject*) { ++cancelClicks; };
        form->Show();
        form->SetActiveControl(name);
    }
    // Looks the window up on each call instead of keeping a pointer to it.
    QWidget* W() { return Window(form.get()); }
};

TEST_F(Desktop, AShownFormHasAWindowOfItsClientSizeAndHidingItHidesTheWindow) {
    Dialog d;
    QWidget* w = d.W();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    // The window system adds the frame outside the widget, so the widget matches the form's client
    // size and not the 320 by 160 given to SetBounds.
    EXPECT_EQ(w->width(), d.form->ClientWidth());
    EXPECT_EQ(w->height(), d.form->ClientHeight());
    EXPECT_EQ(w->windowTitle().toStdString(), "Карточка");
    d.form->Hide();
    // Hiding keeps the widget, so the pointer taken before can still be asked.
    EXPECT_FALSE(w->isVisible());
}

// One dialog goes through the whole sequence, so later counts include earlier steps. The click on
// OK makes the first press and Enter the second, hence the 2 expected further down.
TEST_F(Desktop, ClickTypingBackspaceTabEnterAndEscReachTheModel) {
    Dialog d;
    QWidget* w = d.W();
    Click(d.ok);
    EXPECT_EQ(d.okClicks, 1);

    Click(d.name);
    EXPECT_EQ(d.form->ActiveControl(), d.name);
    // Qt names a Cyrillic letter key by the code of its capital letter, while the text holds what
    // is typed. The second key has the capital's code and a small letter as text, and the small
    // letter must arrive.
    SendKey(w, 0x0416, "Ж");
    SendKey(w, 0x0423, "у");
    SendKey(w, 0x041A, "к");
    SendKey(w, Qt::Key_Exclam, "!");
    EXPECT_EQ(d.name->Text(), "Жук!");
    // The key event carries the control character as text, as real ones do. It must delete a
    // letter and not be inserted.
    SendKey(w, Qt::Key_Backspace, "\b");
    EXPECT_EQ(d.name->Text(), "Жук");

    SendKey(w, Qt::Key_Tab, "\t");
    EXPECT_EQ(d.form->ActiveControl(), d.phone);
    EXPECT_EQ(d.name->Text(), "Жук") << "Tab typed no character";
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, so the way back needs a separate
    // mapping.
    SendKey(w, Qt::Key_Backtab, "", Qt::ShiftModifier);
    EXPECT_EQ(d.form->ActiveControl(), d.name);

    SendKey(w, Qt::Key_Return, "\r");
    EXPECT_EQ(d.okClicks, 2) << "Enter presses the default button";
    SendKey(w, Qt::Key_Escape, "\x1b");
    EXPECT_EQ(d.cancelClicks, 1) << "Esc presses the cancel button";
}

// One key press as Qt sends it, with the virtual key the model must report for it.
struct KeyMapping {
    int qtKey;
    const char* text;
    Qt::KeyboardModifiers mods;
    int vk;
};

TEST_F(Desktop, KeysUnderARussianLayoutGiveTheLatinKeysAtTheirPlaces) {
    Dialog d;
    // With key preview on, the form's OnKeyDown sees the key although the edit has the focus.
    d.form->SetKeyPreview(true);
    std::vector<std::pair<int, TShiftState>> seen;
    d.form->OnKeyDown = [&](TObject*, int& key, TShiftState shift) { seen.emplace_back(key, shift); };
    const KeyMapping table[] = {
        {0x0421, "с", Qt::ControlModifier, 'C'}, // Ctrl+C
        {0x041C, "м", Qt::ControlModifier, 'V'}, // Ctrl+V
        {0x0410, "а", Qt::ControlModifier, 'F'}, // Ctrl+F
        {0x0427, "ч", Qt::ControlModifier, 'X'}, // Ctrl+X
        {0x042F, "я", Qt::ControlModifier, 'Z'}, // Ctrl+Z
        {0x0419, "Й", Qt::ControlModifier | Qt::ShiftModifier, 'Q'},
        {Qt::Key_C, "c", Qt::ControlModifier, 'C'}, // the Latin layout gives the same
        {Qt::Key_F5, "", Qt::NoModifier, VK_F5},
        {Qt::Key_F12, "", Qt::ShiftModifier, VK_F12},
        {Qt::Key_Delete, "", Qt::NoModifier, VK_DELETE},
        {Qt::Key_Down, "", Qt::NoModifier, VK_DOWN},
        {Qt::Key_5, "5", Qt::NoModifier, '5'},
    };
    for (const auto& k : table) {
        seen.clear();
        SendKey(d.W(), k.qtKey, QString::fromUtf8(k.text), k.mods);
        // Exactly one key-down per press: a key passed on twice would fail here, and an empty list
        // would make seen[0] invalid.
        ASSERT_EQ(seen.size(), 1u) << k.text;
        EXPECT_EQ(seen[0].first, k.vk) << "key " << std::hex << k.qtKey;
        // Both sides are turned into booleans, so a modifier that is missing and one that is
        // reported without being held both fail.
        EXPECT_EQ((seen[0].second & ssCtrl) != 0, (k.mods & Qt::ControlModifier) != 0);
        EXPECT_EQ((seen[0].second & ssShift) != 0, (k.mods & Qt::ShiftModifier) != 0);
    }
    // the X11 key code of the place wins over the layout's letter
    EXPECT_EQ(qt::detail::VirtualKeyOf(0x0421, 54, true), 'C');
    // Without a key code to go by, the Cyrillic letter alone has to lead to the Latin key at its
    // place.
    EXPECT_EQ(qt::detail::VirtualKeyOf(0x0421, 0, false), 'C');
}

TEST_F(Desktop, CopyAndPasteWithARussianLayoutGoThroughTheSystemClipboard) {
    Dialog d;
    QWidget* w = d.W();
    d.name->SetText("Привет, мир");
    // The copy takes the selection, so the text is selected first. Reading it back through Qt's
    // clipboard shows that it left the model.
    d.name->SelectAll();
    SendKey(w, 0x0421, "с", Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "Привет, мир");
    EXPECT_EQ(d.name->Text(), "Привет, мир") << "Ctrl+C typed nothing";

    // The text is placed from Qt's side, as another program would do it. The paste must fetch this
    // new content and not what the model copied before.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("из системы"));
    Click(d.phone);
    SendKey(w, 0x041C, "м", Qt::ControlModifier);
    EXPECT_EQ(d.phone->Text(), "из системы");
    EXPECT_EQ(Clipboard().AsText(), "из системы");
}

TEST_F(Desktop, TheHtmlFormatTravelsBesideTheTextThroughTheSystemClipboard) {
    // the model's two formats reach the system clipboard as one content
    Clipboard().SetAsHtml("<table><tr><td>Рекс</td><td>3</td></tr></table>", "Рекс\t3");
    // The clipboard owns this object and replaces it with the next content, so m is not used after
    // setMimeData below.
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->hasHtml());
    EXPECT_EQ(m->html().toStdString(), "<table><tr><td>Рекс</td><td>3</td></tr></table>");
    EXPECT_EQ(m->text().toStdString(), "Рекс\t3");
    // what another program places there comes back in both formats
    auto* theirs = new QMimeData;
    theirs->setHtml(QString::fromUtf8("<b>Мурка</b>"));
    theirs->setText(QString::fromUtf8("Мурка"));
    // The clipboard takes ownership of the new data, so the test does not delete it.
    QGuiApplication::clipboard()->setMimeData(theirs);
    EXPECT_EQ(Clipboard().AsHtml(), "<b>Мурка</b>");
    EXPECT_EQ(Clipboard().AsText(), "Мурка");
    // a text alone leaves no HTML behind
    Clipboard().SetAsText("Бим");
    // HTML left over from the earlier content would be pasted in place of the newer text, so
    // setting a text has to replace both formats.
    EXPECT_FALSE(Clipboard().HasHtml());
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "Бим");
}

TEST_F(Desktop, WheelScrollsAGridOfTenThousandRows) {
    data::TClientDataSet ds;
    ds.FieldDefs().Add("ID", data::TFieldType::ftInteger, 0, true);
    ds.FieldDefs().Add("NAME", data::TFieldType::ftString, 20);
    ds.CreateDataSet();
    for (int i = 0; i < 10000; ++i)
        ds.AppendRecord({rtl::Variant(i + 1), rtl::Variant("row " + std::to_string(i + 1))});
    // Appending leaves the cursor on the last record. The counts below start from ID 1.
    ds.First();
    // Source and data set are declared before the form, so they outlive the grid that reads from
    // them. Keep this order when changing the test.
    data::TDataSource src(&ds);
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetBounds(0, 0, 500, 400);
    auto* grid = new TDBGridEh(form.get());
    grid->SetParent(form.get());
    grid->SetAlign(alClient);
    grid->SetDataSource(&src);
    form->Show();
    QWidget* w = Window(form.get());
    ASSERT_NE(w, nullptr);
    const QPoint p = Centre(grid);
    for (int i = 0; i < 3; ++i) {
        // An angle delta of 120 is one notch of a usual wheel, and a negative one turns towards
        // the user. Three notches down lead from ID 1 to ID 4, one record each, and the notch back
        // up gives 3.
        QWheelEvent e(QPointF(p), w->mapToGlobal(QPointF(p)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    }
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 4);
    QWheelEvent back(QPointF(p), w->mapToGlobal(QPointF(p)), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &back);
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 3);
    form.reset();
}

TEST_F(Desktop, AColumnIsResizedByDraggingItsTitleBorderWithTheMouse) {
    data::TClientDataSet ds;
    ds.FieldDefs().Add("ID", data::TFieldType::ftInteger, 0, true);
    ds.FieldDefs().Add("NAME", data::TFieldType::ftString, 20);
    ds.CreateDataSet();
    for (int i = 0; i < 20; ++i)
        ds.AppendRecord({rtl::Variant(i + 1), rtl::Variant("row " + std::to_string(i + 1))});
    data::TDataSource src(&ds);
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetBounds(0, 0, 500, 300);
    auto* grid = new TDBGridEh(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(10, 10, 450, 250);
    grid->SetDataSource(&src);
    // The option is added to those already set, so the grid's defaults stay in force.
    grid->SetOptions(grid->Options() | dgColumnResize);
    form->Show();
    QWidget* w = Window(form.get());
    ASSERT_NE(w, nullptr);
    const int w0 = grid->ColWidth(0);
    const int y = grid->TitleHeight() / 2;
    // The press lands on the right border of column 0, halfway down the title row, where a drag
    // sizes the column and does not select a cell.
    const QPoint from = At(grid, grid->ColumnRect(0).Right, y);
    SendMouse(w, QEvent::MouseButtonPress, from);
    for (int dx : {10, 25, 35}) {
        // Each offset counts from the press point and not from the previous move. The widths must
        // therefore be w0 + 10, w0 + 25 and w0 + 35; adding up the moves would give w0 + 70 at the
        // end.
        const QPoint p = from + QPoint(dx, 0);
        // A move event names no button that caused it. The held left button stands in the argument
        // after that, and this is what makes it a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        EXPECT_EQ(grid->ColWidth(0), w0 + dx);
    }
    SendMouse(w, QEvent::MouseButtonRelease, from + QPoint(35, 0));
    EXPECT_EQ(grid->Columns(0).Width(), w0 + 35);
    // after the release the mouse no longer sizes
    const QPoint later = from + QPoint(60, 0);
    // The same kind of event with no button held. A drag that did not end with the release would
    // widen the column by 60.
    QMouseEvent hover(QEvent::MouseMove, QPointF(later), w->mapToGlobal(QPointF(later)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &hover);
    EXPECT_EQ(grid->Columns(0).Width(), w0 + 35);
    form.reset();
}

// Answers the Qt print dialog that the next Execute opens: accepts it (after setting the orientation
// there, as the user would) or rejects it, and tells what it was opened with.
struct PrintDialogAnswer {
    bool accept = true;
    // Empty means the dialog's orientation is left as it was found.
    std::optional<QPageLayout::Orientation> choose;
    QString title;
    QPageLayout::Orientation openedWith = QPageLayout::Portrait;
    bool seen = false;
    // Called before Execute, which blocks: the zero timer fires inside the dialog's own event
    // loop. While no print dialog is visible it arms itself again. The timer captures this, so the
    // object must live until the dialog has been answered.
    void Arm() {
        QTimer::singleShot(0, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QPrintDialog*>(w); d && d->isVisible()) {
                    // What the dialog was opened with is recorded before the choice below changes
                    // the printer and before the answer ends the dialog.
                    seen = true;
                    title = d->windowTitle();
                    openedWith = d->printer()->pageLayout().orientation();
                    if (choose) d->printer()->setPageOrientation(*choose);
                    accept ? d->accept() : d->reject();
                    return;
                }
            Arm(); // not up yet
        });
    }
};

TEST_F(Desktop, ThePrinterSetupDialogIsQtsPrintDialogAtTheOrientationAskedFor) {
    TPrinterSetupDialog dlg(nullptr);
    // Landscape differs from the Portrait that openedWith starts with, so the check below cannot
    // pass on the initial value.
    dlg.SetOrientation(orLandscape);
    PrintDialogAnswer ok;
    ok.Arm();
    EXPECT_TRUE(dlg.Execute());
    EXPECT_TRUE(ok.seen);
    EXPECT_EQ(ok.title.toStdString(), "Настройка печати");
    EXPECT_EQ(ok.openedWith, QPageLayout::Landscape);
    EXPECT_EQ(dlg.Orientation(), orLandscape);
    // cancelled: what was set stays
    PrintDialogAnswer cancel;
    cancel.accept = false;
    // The orientation is changed in the dialog and then rejected. The change reaches the dialog's
    // printer but must not come back into dlg.
    cancel.choose = QPageLayout::Portrait;
    cancel.Arm();
    EXPECT_FALSE(dlg.Execute());
    EXPECT_TRUE(cancel.seen);
    EXPECT_EQ(dlg.Orientation(), orLandscape);
}

TEST_F(Desktop, TheApplicationSharesGlContextsSoTheBrowserEngineCanComeLater) {
    // Qt honours this attribute only if it is set before the application object is created, so a
    // test can do no more than read it.
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
}

TEST_F(Desktop, ShowModalReturnsOkWhileATimerKeepsFiring) {
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetBounds(50, 50, 240, 120);
    auto* ok = new TButton(form.get());
    ok->SetParent(form.get());
    ok->SetBounds(10, 10, 75, 25);
    // The button has no click handler; its modal result alone must end ShowModal.
    ok->SetModalResult(mrOk);
    int ticks = 0;
    TTimer timer(nullptr);
    timer.SetInterval(5);
    timer.OnTimer = [&](TObject*) {
        // Comparing for equality queues the click once, although the timer goes on firing while
        // the modal wait lasts.
        if (++ticks == 3) {
            // the user clicks OK: Qt events queued for the window, delivered by the modal wait
            QWidget* w = qt::detail::WindowOf(form.get());
            ASSERT_NE(w, nullptr);
            const QPoint p = Centre(ok);
            for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                // The held buttons describe the state after the event: the left one is down after
                // a press, and none after a release.
                Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
                // postEvent takes ownership of the event and delivers it later from the loop, so
                // it must be allocated on the heap. The press is queued first and arrives first.
                QApplication::postEvent(w, new QMouseEvent(type, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::LeftButton,
                                                            held, Qt::NoModifier));
            }
        }
    };
    timer.SetEnabled(true);
    // Blocks until the queued click arrives, so both timer events and Qt events have to be handled
    // inside the modal wait.
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_GE(ticks, 3);
    EXPECT_FALSE(qt::detail::WindowOf(form.get())->isVisible());
}

// A message box's text as long as the card's rights messages: wrapped in the box, its every line shown
// whole above the buttons (under real metrics).
TEST_F(Desktop, AMessageBoxShowsItsWholeTextAboveItsButtons) {
    const std::string text = "Нет доступа. Элемент не указан. Проверьте настройки в администрировании "
                             "(Tmkrt_Document.pr_load_universal_document)";
    bool seen = false;
    // Queued before MessageDlg, which blocks. The task runs in the box's own modal loop, when the
    // box is the active form, and ends by pressing its button.
    os::EventLoop::Main().Post([&] {
        TCustomForm* box = Screen->ActiveForm();
        ASSERT_NE(box, nullptr);
        TLabel* label = nullptr;
        TButton* ok = nullptr;
        for (int i = 0; i < box->ControlCount(); ++i) {
            if (auto* l = dynamic_cast<TLabel*>(box->Controls(i))) label = l;
            if (auto* b = dynamic_cast<TButton*>(box->Controls(i))) ok = b;
        }
        ASSERT_NE(label, nullptr);
        ASSERT_NE(ok, nullptr);
        TCanvas c;
        c.SetFont(label->Font());
        // The rectangle gives the label's width and no height. DT_CALCRECT draws nothing and
        // extends the rectangle to the height the wrapped text needs.
        TRect lines{0, 0, label->Width(), 0};
        c.DrawText(text, lines, DT_WORDBREAK | DT_CALCRECT);
        // Makes sure the text really wraps at this width; with a single line the height check
        // below would show little.
        EXPECT_GE(lines.Height(), 2 * c.TextHeight("Ау_")) << "the text takes more than a line";
        EXPECT_GE(label->Height(), lines.Height()) << "every line shown, descenders and underscores too";
        EXPECT_LE(label->BoundsRect().Bottom, ok->Top());
        seen = true;
        ok->Click();
    });
    EXPECT_EQ(MessageDlg(text, mtError, mbOK), mrOk);
    // Shows that the task ran its checks to the end and that the box was not closed in some other
    // way.
    EXPECT_TRUE(seen);
}

TEST_F(Desktop, ClosingTheWindowClosesTheModalFormWithCancel) {
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetBounds(50, 50, 240, 120);
    // Queued ahead of ShowModal for the same reason as in the message box test. Closing the
    // QWidget is what the window system's close button leads to.
    os::EventLoop::Main().Post([&] { qt::detail::WindowOf(form.get())->close(); });
    EXPECT_EQ(form->ShowModal(), mrCancel);
}

TEST_F(Desktop, FreedFormsLoseTheirWindowsAndWindowKindsFollowTheForm) {
    // A raw pointer, because freeing the form in the middle of the test is part of what is tested.
    auto* tool = new TForm(nullptr);
    tool->SetBorderStyle(bsToolWindow);
    tool->SetFormStyle(fsStayOnTop);
    tool->SetAlphaBlend(true);
    tool->SetAlphaBlendValue(128);
    tool->Show();
    QWidget* w = Window(tool);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->windowFlags() & Qt::Tool);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    // 128 of 255 is about 0.502; the tolerance leaves room for rounding on the way to the window
    // and back.
    EXPECT_NEAR(w->windowOpacity(), 128 / 255.0, 0.01);
    delete tool;
    Pump();
    EXPECT_EQ(qt::detail::WindowOf(tool), nullptr);

    auto* bare = new TForm(nullptr);
    bare->SetBorderStyle(bsNone);
    bare->Show();
    EXPECT_TRUE(Window(bare)->windowFlags() & Qt::FramelessWindowHint);
    delete bare;
}

// ---- a test form compared by structure

struct Region {
    QRect rect;
    TColor colour;
};

// Finds the most frequent colour in a rectangle by counting pixels with the alpha byte masked off.
// The map is ordered and the comparison strict, so a tie goes to the smallest RGB value. A
// rectangle with no pixel inside the image gives black.
TColor Dominant(const QImage& img, QRect r) {
    std::map<QRgb, int> count;
    // QRect's bottom() and right() are the last row and column inside it, so the loops include
    // them.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.valid(x, y)) ++count[img.pixel(x, y) & 0xFFFFFF];
    QRgb best = 0;
    int n = -1;
    for (auto [c, k] : count)
        if (k > n) best = c, n = k;
    // Rebuilt channel by channel, because QRgb and TColor keep red and blue in opposite places.
    return RGB(qRed(best), qGreen(best), qBlue(best));
}

// Counts the pixels in a rectangle that differ from the background; points outside the image are
// left out.
int Ink(const QImage& img, QRect r, TColor background) {
    // Turns a system colour such as clBtnFace into plain RGB, since pixels can only be compared
    // with that.
    const TColor bg = ColorToRGB(background);
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.valid(x, y)) {
                QRgb c = img.pixel(x, y);
                if (RGB(qRed(c), qGreen(c), qBlue(c)) != bg) ++n;
            }
    return n;
}

TEST_F(Desktop, ATestFormShowsEachControlsColourTextInkAndNoRunCutByItsClip) {
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetBounds(0, 0, 420, 260);
    form->SetColor(clBtnFace);
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(8, 8, 200, 80);
    panel->SetColor(clSkyBlue);
    panel->SetCaption("");
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetLeft(220);
    label->SetTop(12);
    label->SetCaption("Итого к оплате: 12 345,67 руб.");
    auto* sum = new TLabel(form.get());
    sum->SetParent(form.get());
    sum->SetAutoSize(false);
    sum->SetAlignment(taRightJustify);
    sum->SetBounds(220, 40, 180, 16);
    sum->SetCaption("1 234 567,89");
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(8, 100, 200, 21);
    edit->SetText("Шарик");
    auto* button = new TButton(form.get());
    button->SetParent(form.get());
    button->SetBounds(8, 140, 120, 25);
    button->SetCaption("Записать приём");
    form->SetActiveControl(button); // the edit shows its text unselected
    form->Show();
    QImage img = Grab(form.get());
    ASSERT_FALSE(img.isNull());

    // Gives a control's outer rectangle in the form's client area. The client origin is mapped to
    // the form and the control's own client offset taken off again, so that a border, such as the
    // edit's, is included.
    auto rectOf = [](TControl* c) {
        TPoint p = c->ClientToParentForm({0, 0});
        TPoint o = c->ClientOffset();
        return QRect(p.X - o.X, p.Y - o.Y, c->Width(), c->Height());
    };
    EXPECT_EQ(Dominant(img, rectOf(panel)), ColorToRGB(clSkyBlue));
    EXPECT_EQ(Dominant(img, rectOf(edit)), ColorToRGB(clWindow));
    EXPECT_EQ(Dominant(img, rectOf(button)), ColorToRGB(clBtnFace));
    // A patch no control reaches: the lowest one, the button, ends at y = 165.
    EXPECT_EQ(Dominant(img, QRect(300, 200, 100, 40)), ColorToRGB(clBtnFace));

    // every text run of the form: ink inside its rectangle, and the run fits its clip under real fonts
    int runs = 0;
    // The recorded operations count from the form's outer corner, while the grabbed image begins
    // at the client area. This offset is subtracted before looking into the image.
    const TPoint off = form->ClientOffset();
    for (const TDrawOp& op : form->PaintToOps()) {
        if ((op.Kind != TDrawKind::Text && op.Kind != TDrawKind::DrawText) || op.Rect.IsEmpty()) continue;
        const bool caption = op.Rect.Top < off.Y; // the modelled caption bar: the window system draws it
        if (caption) continue;
        // The font is rebuilt from the operation, so the width measured below belongs to the font
        // the text was drawn with.
        TFont f;
        f.SetName(op.FontName);
        f.SetSize(op.FontSize);
        f.SetStyle(op.FontStyle);
        // Brings both kinds to one form: a Text operation has one position and one string, a
        // DrawText operation a position for each of its lines.
        std::vector<std::pair<TPoint, std::string>> lines;
        if (op.Kind == TDrawKind::Text)
            lines.push_back({op.Points[0], op.Text});
        else
            for (std::size_t i = 0; i < op.Lines.size(); ++i)
                lines.push_back({op.LinePoints[i], op.Lines[i]});
        for (auto& [at, text] : lines) {
            if (text.empty()) continue;
            ++runs;
            const int w = TextExtentOf(f, text).cx;
            // With DT_NOCLIP a text may leave its own rectangle, so only the clip limits it.
            // Otherwise the tighter of the two applies.
            const TRect clip = (op.Flags & DT_NOCLIP) ? op.Clip : IntersectRect(op.Clip, op.Rect);
            EXPECT_GE(at.X, clip.Left) << text;
            EXPECT_LE(at.X + w, clip.Right) << "cut by its clip: " << text;
            QRect inWindow(at.X - off.X, at.Y - off.Y, w, FontLineHeight(f));
            // The background is taken from the run's own rectangle, so the check works on any
            // control's colour. More than three differing pixels count as a text that was drawn.
            EXPECT_GT(Ink(img, inWindow, Dominant(img, inWindow)), 3) << "no ink for " << text;
        }
    }
    // Two labels, the edit and the button each give at least one run; the panel's caption is
    // empty. Without this count the loop could skip everything and still pass.
    EXPECT_GE(runs, 4);
}

} // namespace

// What a handler throws while Qt delivers an event, or a timer throws, is shown in a box with its text
// and written to the log; the program goes on and answers the next click. EAbort stays silent.
TEST_F(Desktop, AnExceptionOfAClickAKeyATimerOrAPaintIsShownAndTheProgramGoesOn) {
    os::FakeClock clock;
    // The fake clock is in force before the timer exists, so the timer fires when the test
    // advances the time and not with real time.
    os::ScopedClock installed(clock);
    Dialog d;
    auto* box = new TPaintBox(d.form.get());
    box->SetParent(d.form.get());
    box->SetBounds(220, 8, 60, 40);
    auto* fails = new TButton(d.form.get());
    fails->SetParent(d.form.get());
    fails->SetBounds(180, 80, 75, 25);
    d.form->SetKeyPreview(true);
    TTimer timer(nullptr);
    timer.SetEnabled(false);
    timer.SetInterval(100);
    // Lets the first paint and other start-up events pass before a handler that throws is
    // installed.
    Pump();
    QWidget* w = d.W();
    ASSERT_NE(w, nullptr);

    struct Case {
        const char* what;
        // arm installs the handler that throws, fire sets it off. They are separate so that stderr
        // is captured around the second step.
        std::function<void()> arm, fire;
    };
    const std::vector<Case> cases = {
        {"a click",
         [&] { fails->OnClick = [](TObject*) { throw rtl::Exception("Не удалось сохранить счет"); }; },
         [&] { Click(fails); }},
        {"a key",
         [&] {
             d.form->OnKeyDown = [](TObject*, int& key, TShiftState) {
                 // Other keys pass, so the handler can stay installed for the later cases.
                 if (key == VK_F5) throw rtl::Exception("Список не обновлен");
             };
         },
         [&] { SendKey(w, Qt::Key_F5); }},
        {"a timer",
         [&] {
             timer.OnTimer = [&](TObject*) {
                 // Stops the timer before throwing, as nothing after the throw would run. The 150
                 // ms advance also covers just one interval of 100, so one box is expected.
                 timer.SetEnabled(false);
                 throw rtl::Exception("Касса не отвечает");
             };
             timer.SetEnabled(true);
         },
         [&] { clock.AdvanceMs(150); }},
        {"a paint",
         [&] { box->OnPaint = [](TObject*) { throw rtl::Exception("Рисунок испорчен"); }; },
         [&] { w->repaint(); }},
    };
    for (const Case& c : cases) {
        // A new script for each case, so that Shown() holds the boxes of this case alone. It
        // answers the box in place of a user, who is not there to close it.
        TDialogScript script;
        script.SetAcceptPlainMessages(true);
        c.arm();
        ::testing::internal::CaptureStderr();
        c.fire();
        Pump();
        const std::string log = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(script.Shown().size(), 1u) << c.what;
        const std::string text = script.Shown()[0].Request.Text;
        // The log is searched for the box's text without its last byte, so the two have to agree
        // up to there.
        EXPECT_NE(log.find(text.substr(0, text.size() - 1)), std::string::npos) << c.what << ": " << log;
        // Otherwise the next repaint, which the click below may cause, would throw again.
        box->OnPaint = nullptr;
        // The count adds up over the cases, so the check compares it with the value just before
        // the click.
        const int before = d.okClicks;
        Click(d.ok);
        EXPECT_EQ(d.okClicks, before + 1) << "the program answers after " << c.what;
    }

    // This script is not told to accept plain messages, as none may appear.
    TDialogScript silent;
    fails->OnClick = [](TObject*) { throw rtl::EAbort("silent"); };
    Click(fails);
    Pump();
    EXPECT_TRUE(silent.Shown().empty()) << "EAbort shows no box";
}

// Where no window manager draws frames, the window shows the model's frame and caption: its close box
// closes the form (a modal one with Cancel), a drag on the caption moves it, and the client area's
// controls still take their clicks.
TEST_F(Desktop, WithoutAWindowManagerTheModelsCaptionClosesAndMovesTheWindow) {
    qt::detail::SetDrawnFrames(true);
    // Drawn frames are a global switch. The destructor turns it off even when a failed ASSERT
    // leaves the test early, so later tests find the usual windows.
    struct Restore {
        ~Restore() { qt::detail::SetDrawnFrames(false); }
    } restore;
    for (TBorderStyle style : {bsDialog, bsToolWindow, bsSizeable}) {
        std::unique_ptr<TForm> form(new TForm(nullptr));
        form->SetBorderStyle(style);
        form->SetBounds(60, 40, 300, 160);
        form->SetCaption("Выбор документа");
        auto* button = new TButton(form.get());
        button->SetParent(form.get());
        button->SetBounds(10, 10, 75, 25);
        int clicks = 0;
        button->OnClick = [&](TObject*) { ++clicks; };
        int result = -1;
        // ShowModal below blocks, so the clicks and the drag are queued first and run inside its
        // loop.
        os::EventLoop::Main().Post([&] {
            QWidget* w = qt::detail::WindowOf(form.get());
            ASSERT_NE(w, nullptr);
            // With drawn frames the window covers the form's full bounds, unlike the first test,
            // where it has the client size.
            EXPECT_EQ(w->size(), QSize(300, 160)) << "the whole form, frame and caption included";
            Click(button);
            EXPECT_EQ(clicks, 1) << "the client area keeps its place under the caption";
            const TRect cap = CaptionRect(*form);
            // A point on the caption near its left end, away from the close box.
            const QPoint grip(cap.Left + 20, cap.Top + cap.Height() / 2);
            SendMouse(w, QEvent::MouseButtonPress, grip);
            // The local position stays at the grip and only the global one moves, as when a window
            // follows the pointer. From (60, 40) the shift by (30, 15) gives the 90 and 55 checked
            // below.
            QMouseEvent move(QEvent::MouseMove, QPointF(grip), w->mapToGlobal(QPointF(grip)) + QPointF(30, 15),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(w, &move);
            SendMouse(w, QEvent::MouseButtonRelease, grip);
            EXPECT_EQ(form->Left(), 90);
            EXPECT_EQ(form->Top(), 55);
            const TRect box = CloseBoxRect(*form);
            ASSERT_GT(box.Width(), 0);
            // The centre of the close box. The rectangle is relative to the form, so the move just
            // made does not matter.
            const QPoint close((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
            SendMouse(w, QEvent::MouseButtonPress, close);
            SendMouse(w, QEvent::MouseButtonRelease, close);
        });
        result = form->ShowModal();
        EXPECT_EQ(result, mrCancel) << style;
    }
}

// A floating panel sends the system's move and size commands from its own mouse handlers (as the pop-up
// panels' caption strips and grips do): the renderer moves or sizes the panel inside the form, whose
// window stays where and as large as it was; the pointer stays over the form's client area, the size
// above the smallest track size, and nothing follows a pointer whose left button is up.
TEST_F(Desktop, AMoveOrSizeCommandOfAPanelMovesOrSizesThePanelInsideItsForm) {
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetBounds(100, 100, 420, 320);
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    const TRect start{20, 20, 170, 100};
    // The pointer is held inside the client area, at most at (cw - 1, ch - 1). A drag far past the
    // edge therefore shifts the panel by cw - 1 - 95 and ch - 1 - 60, the distance from the grip
    // to that last point.
    const int cw = form->ClientWidth(), ch = form->ClientHeight();
    const QPoint grip(95, 60); // the panel's centre in the form's client area
    // by is the pointer's way from the grip and want the panel's rectangle as left, top, right,
    // bottom. Sizing by the top right with (40, -10) moves the right edge from 170 to 210 and the
    // top from 20 to 10. Sizing by (-90, -70) would leave 60 by 10, so the smallest size, 112 by
    // 27, is expected.
    struct Case {
        const char* name;
        unsigned command;
        bool fromMove; // sent from the move handler whatever the buttons, else from the press
        Qt::MouseButtons held;
        QPoint by;
        TRect want;
    } cases[] = {
        {"moved", SC_DRAGMOVE, false, Qt::LeftButton, {30, 15}, {50, 35, 200, 115}},
        {"moved past the form's edge",
         SC_DRAGMOVE,
         false,
         Qt::LeftButton,
         {1000, 1000},
         {20 + cw - 1 - grip.x(), 20 + ch - 1 - grip.y(), 170 + cw - 1 - grip.x(), 100 + ch - 1 - grip.y()}},
        {"sized by its bottom right",
         SC_SIZE_BOTTOMRIGHT,
         false,
         Qt::LeftButton,
         {40, 25},
         {20, 20, 210, 125}},
        {"sized by its top right", SC_SIZE_TOPRIGHT, false, Qt::LeftButton, {40, -10}, {20, 10, 210, 100}},
        {"sized below the smallest",
         SC_SIZE_BOTTOMRIGHT,
         false,
         Qt::LeftButton,
         {-90, -70},
         {20, 20, 132, 47}},
        {"the caption's move without a button", SC_DRAGMOVE, true, Qt::NoButton, {30, 15}, start},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same rectangle, whatever the one before left.
        panel->SetBoundsRect(start);
        panel->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
            // The command is sent during the press, so the renderer takes the drag over while the
            // button is already down.
            if (!c.fromMove) panel->Perform(WM_SYSCOMMAND, c.command, 0);
        };
        panel->OnMouseMove = [&](TObject*, TShiftState, int, int) {
            if (c.fromMove) panel->Perform(WM_SYSCOMMAND, c.command, 0);
        };
        form->Show();
        QWidget* w = Window(form.get());
        ASSERT_NE(w, nullptr);
        const QRect window = w->geometry();
        // Mouse events count from the window's corner, the grip from the client area, so the
        // client origin is added.
        const QPoint at = grip + qt::detail::ClientOrigin(form.get());
        auto move = [&](QPoint to, Qt::MouseButtons held) {
            QMouseEvent e(QEvent::MouseMove, QPointF(to), w->mapToGlobal(QPointF(to)), Qt::NoButton, held,
                          Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        };
        if (c.fromMove)
            move(at, c.held);
        else
            SendMouse(w, QEvent::MouseButtonPress, at);
        // Going there in two steps shows that the result depends on the way from the press and
        // that the intermediate move is not added twice.
        move(at + c.by / 2, c.held);
        move(at + c.by, c.held);
        SendMouse(w, QEvent::MouseButtonRelease, at + c.by);
        move(at + c.by + QPoint(7, 7), Qt::NoButton); // after the release the panel stays
        Pump();
        // Turns a rectangle into text, so that a failure shows its four edges.
        auto text = [](const TRect& r) {
            return std::to_string(r.Left) + "," + std::to_string(r.Top) + " - " + std::to_string(r.Right) +
                   "," + std::to_string(r.Bottom);
        };
        EXPECT_EQ(text(panel->BoundsRect()), text(c.want));
        EXPECT_EQ(panel->Parent(), form.get());
        EXPECT_EQ(w->geometry(), window) << "the form's window neither moves nor changes its size";
        // The bounds given at the start, 100 + 420 and 100 + 320, as right and bottom: the command
        // must not reach the form itself.
        EXPECT_EQ(form->BoundsRect(), (TRect{100, 100, 520, 420}));
        form->Hide();
    }
}

// Where no window manager runs, a form's own size command sizes its window from the corner the command
// names, and its move command moves it.
TEST_F(Desktop, WithoutAWindowManagerAFormsOwnMoveAndSizeCommandsMoveAndSizeItsWindow) {
    qt::detail::SetDrawnFrames(true);
    struct Restore {
        ~Restore() { qt::detail::SetDrawnFrames(false); }
    } restore;
    // want holds x, y, width and height, starting from 60, 40, 300, 160. By the top right, (40,
    // -20) raises the top to 20 and makes the height 180, so the bottom stays at 200.
    struct Case {
        unsigned command;
        QPoint by;
        QRect want;
    } cases[] = {
        {SC_SIZE_BOTTOMRIGHT, {40, 30}, {60, 40, 340, 190}},
        {SC_SIZE_TOPRIGHT, {40, -20}, {60, 20, 340, 180}},
        {SC_DRAGMOVE, {25, 10}, {85, 50, 300, 160}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        std::unique_ptr<TForm> form(new TForm(nullptr));
        form->SetBorderStyle(bsSizeable);
        form->SetBounds(60, 40, 300, 160);
        auto* grip = new TPanel(form.get());
        grip->SetParent(form.get());
        grip->SetBounds(10, 10, 60, 30);
        // The press lands on a child panel, but the command goes to the form, so the form's window
        // is what the drag moves or sizes.
        grip->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
            form->Perform(WM_SYSCOMMAND, c.command, 0);
        };
        form->Show();
        QWidget* w = Window(form.get());
        ASSERT_NE(w, nullptr);
        const QPoint at = Centre(grip);
        SendMouse(w, QEvent::MouseButtonPress, at);
        // The local point stays as it was and the global one carries the drag, since the window
        // may change under the pointer.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)) + QPointF(c.by),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        SendMouse(w, QEvent::MouseButtonRelease, at);
        Pump();
        EXPECT_EQ(QRect(form->Left(), form->Top(), form->Width(), form->Height()), c.want);
        // The model and the Qt window are checked separately, because one could change without the
        // other. With drawn frames both have the same outer rectangle.
        EXPECT_EQ(w->geometry(), c.want);
    }
}

// ---- the menu bar's room and what the form leaves of its window

namespace {
// Counts fully black pixels. The tests below use it on areas whose colours are not black, where
// such a pixel means that nothing was painted there.
int BlackPixels(const QImage& img, QRect r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.valid(x, y) && (img.pixel(x, y) & 0xFFFFFF) == 0) ++n;
    return n;
}
} // namespace

// A borderless form (a module's window docked under the shell's bar) shows its menu bar inside its own
// bounds; a bar without a visible item keeps no room, and the client area (its top-aligned panel)
// moves up into it when the last item is hidden.
TEST_F(Desktop, AMenuBarKeepsItsRoomOnlyWhileItShowsAnItem) {
    for (TBorderStyle style : {bsNone, bsSizeable}) {
        std::unique_ptr<TForm> form(new TForm(nullptr));
        form->SetBorderStyle(style);
        form->SetBounds(40, 40, 300, 200);
        form->SetColor(RGB(200, 220, 240));
        auto* strip = new TPanel(form.get());
        strip->SetParent(form.get());
        strip->SetAlign(alTop);
        strip->SetHeight(30);
        strip->SetBevelOuter(bvNone);
        strip->SetCaption("");
        strip->SetColor(clSkyBlue);
        // freed after the menu when the form goes, while its parent is still there to be repainted
        auto* inner = new TPanel(form.get());
        inner->SetParent(strip);
        inner->SetBounds(200, 4, 40, 20);
        inner->SetColor(clSkyBlue);
        inner->SetBevelOuter(bvNone);
        inner->SetCaption("");
        auto* menu = new TMainMenu(form.get());
        auto* item = new TMenuItem(menu);
        item->SetCaption("Файл");
        menu->Items()->Add(item);
        form->SetMenu(menu);
        form->Show();
        QWidget* w = Window(form.get());
        ASSERT_NE(w, nullptr);
        // The bar takes 20 pixels of the window above the client area.
        EXPECT_EQ(w->height(), form->ClientHeight() + 20) << style;
        if (style == bsNone) {
            EXPECT_EQ(w->size(), QSize(300, 200)) << "the bar lies inside the form's bounds";
        }
        EXPECT_EQ(qt::detail::ClientOrigin(form.get()), QPoint(0, 20)) << style;
        QImage img = Grab(form.get());
        EXPECT_EQ(Dominant(img, QRect(0, 0, w->width(), 20)), ColorToRGB(clMenuBar)) << style;
        // Starts at x = 60 to leave out the item's caption, whose letters may be black.
        EXPECT_EQ(BlackPixels(img, QRect(60, 0, w->width() - 60, 20)), 0) << style;
        EXPECT_EQ(Dominant(img, QRect(0, 20, w->width(), 30)), ColorToRGB(clSkyBlue)) << style;

        const int client = form->ClientHeight();
        // The menu stays attached and still has its item, so the bar's room has to depend on
        // visible items and not on the number of items.
        item->SetVisible(false);
        Pump();
        // The window keeps its height and the client area gains the bar's 20 pixels. Without a
        // frame that is 180 before and 200 after.
        EXPECT_EQ(form->ClientHeight(), client + 20) << style;
        EXPECT_EQ(w->height(), form->ClientHeight()) << style;
        EXPECT_EQ(qt::detail::ClientOrigin(form.get()), QPoint(0, 0)) << style;
        EXPECT_EQ(strip->Top(), 0);
        img = Grab(form.get());
        EXPECT_EQ(Dominant(img, QRect(0, 0, w->width(), 30)), ColorToRGB(clSkyBlue)) << style;
        // No caption is left to draw, so this time the whole window is searched, including the
        // strip the bar gave up.
        EXPECT_EQ(BlackPixels(img, img.rect()), 0) << style;

        item->SetVisible(true);
        Pump();
        // Showing the item again must restore the first sizes exactly, so nothing is lost or added
        // over a round trip.
        EXPECT_EQ(form->ClientHeight(), client) << style;
        EXPECT_EQ(w->height(), client + 20) << style;
    }
}

// Where the window is larger than the form lets itself be (its constraints refuse the size the window
// system gave), the rest of the window shows the form's colour.
TEST_F(Desktop, WhatTheFormLeavesOfItsWindowShowsTheFormsColour) {
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetBorderStyle(bsNone);
    form->SetBounds(40, 40, 200, 120);
    form->SetColor(RGB(200, 220, 240));
    form->Constraints().SetMaxWidth(200);
    form->Constraints().SetMaxHeight(120);
    form->Show();
    QWidget* w = Window(form.get());
    ASSERT_NE(w, nullptr);
    // Resized from the window's side, as a window system would do it, so the form has to answer a
    // size its constraints do not allow.
    w->resize(320, 180);
    Pump();
    // If the form had followed to 320, nothing would be left over and the colour checks would
    // prove nothing.
    ASSERT_EQ(form->Width(), 200);
    const QImage img = Grab(form.get());
    ASSERT_EQ(img.size(), QSize(320, 180));
    // The rest is checked as two strips: 120 pixels to the right of the form over the full height,
    // then 60 pixels below it over the full width.
    EXPECT_EQ(Dominant(img, QRect(200, 0, 120, 180)), ColorToRGB(RGB(200, 220, 240)));
    EXPECT_EQ(Dominant(img, QRect(0, 120, 320, 60)), ColorToRGB(RGB(200, 220, 240)));
    EXPECT_EQ(BlackPixels(img, img.rect()), 0);
}
