// The browser control's native view on a shown form, with the Qt renderer off screen: the page's view
// is a child of the form's window at the control's rectangle and follows its moves, its parents'
// moves and visibility, page-control tabs, the controls in front of it, the focus and the end of the
// control and of the form.

#include <gtest/gtest.h>

#include "os/EventLoop.h"
#include "qt/QtApp.h"
#include "qt/Renderer.h"
#include "rtl/Exception.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "web/Chromium.h"
#include "web/QtWebEngine.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QWebEngineView>
#include <QWidget>

#include <functional>
#include <memory>

using namespace vcl;
using web::TChromium;

namespace {

// Processes the loop and Qt's events until done() holds (at most 10 s); returns done().
bool Until(const std::function<bool()>& done) {
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
        os::EventLoop::Main().RunUntilIdle();
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

void Settle() {
    for (int i = 0; i < 5; ++i) {
        os::EventLoop::Main().RunUntilIdle();
        QApplication::processEvents();
    }
}

class Screen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // As a program does: the renderer first, the engine after it.
        static int argc = 1;
        static char arg0[] = "web_screen_tests";
        static char* argv[] = {arg0, nullptr};
        ASSERT_TRUE(qt::InstallRenderer(argc, argv));
        web::InstallQtWebEngine();
    }

    void SetUp() override {
        form.reset(new TForm(nullptr));
        form->SetBounds(50, 50, 640, 480);
        panel = new TPanel(form.get());
        panel->SetParent(form.get());
        panel->SetBounds(10, 20, 400, 300);
        browser = new TChromium(form.get());
        browser->SetParent(panel);
        browser->SetBounds(5, 6, 300, 200);
    }
    void TearDown() override {
        form.reset();
        Settle();
    }

    // Shows the form with a page in the browser and returns the page's native view.
    QWebEngineView* ShowPage() {
        form->Show();
        browser->LoadString("<html><body>Счет</body></html>", "http://127.0.0.1");
        EXPECT_TRUE(browser->WaitForLoad());
        window = qt::detail::WindowOf(form.get());
        EXPECT_NE(window, nullptr);
        QWebEngineView* view = window ? window->findChild<QWebEngineView*>() : nullptr;
        EXPECT_NE(view, nullptr);
        return view;
    }

    // The control's rectangle in its form's window.
    QRect Place(TControl* c) const {
        TPoint at = c->ClientToParentForm({0, 0});
        return QRect(at.X, at.Y + qt::detail::MenuBarHeight(form.get()), c->Width(), c->Height());
    }

    std::unique_ptr<TForm> form;
    TPanel* panel = nullptr;
    TChromium* browser = nullptr;
    QWidget* window = nullptr;
};

TEST_F(Screen, TheViewIsAChildOfTheFormWindowAtTheControlsRectangleAndFollowsItsMoves) {
    QWebEngineView* view = ShowPage();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), window);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->geometry(), QRect(15, 26, 300, 200));
    EXPECT_TRUE(view->mask().isEmpty());

    // The control's own move and size: at once.
    browser->SetBounds(20, 30, 250, 150);
    EXPECT_EQ(view->geometry(), QRect(30, 50, 250, 150));

    // Its parent's move: once the window took the change.
    panel->SetBounds(100, 40, 400, 300);
    EXPECT_TRUE(Until([&] { return view->geometry() == QRect(120, 70, 250, 150); })) << view->geometry().x();
    EXPECT_EQ(view->geometry(), Place(browser));

    // Aligned to the whole panel, and the form resized by its window.
    browser->SetAlign(alClient);
    EXPECT_TRUE(Until([&] { return view->geometry() == Place(browser); }));
    EXPECT_GT(browser->Width(), 390);
    EXPECT_EQ(view->geometry().size(), QSize(browser->Width(), browser->Height()));

    // The page still answers after moving into the window.
    EXPECT_EQ(browser->EvaluateJavaScript("document.body.textContent"), "Счет");
}

TEST_F(Screen, TheViewSitsBelowTheMenuBar) {
    auto* menu = new TMainMenu(form.get());
    auto* item = new TMenuItem(menu);
    item->SetCaption("Файл");
    menu->Items()->Add(item);
    form->SetMenu(menu);
    QWebEngineView* view = ShowPage();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(qt::detail::MenuBarHeight(form.get()), 20);
    EXPECT_EQ(view->geometry(), QRect(15, 46, 300, 200));
}

TEST_F(Screen, TheViewHidesWithTheControlItsParentsAndTheirTabs) {
    QWebEngineView* view = ShowPage();
    ASSERT_NE(view, nullptr);

    browser->Hide();
    EXPECT_FALSE(view->isVisible());
    browser->Show();
    EXPECT_TRUE(view->isVisible());

    panel->Hide();
    EXPECT_TRUE(Until([&] { return !view->isVisible(); }));
    panel->Show();
    EXPECT_TRUE(Until([&] { return view->isVisible(); }));

    // On the second page of a page control: shown only while that tab is active.
    auto* pages = new TPageControl(form.get());
    pages->SetParent(form.get());
    pages->SetBounds(0, 0, 600, 400);
    auto* first = new TTabSheet(form.get());
    first->SetPageControl(pages);
    auto* second = new TTabSheet(form.get());
    second->SetPageControl(pages);
    pages->SetActivePage(first);
    browser->SetParent(second);
    browser->SetBounds(10, 10, 200, 100);
    EXPECT_TRUE(Until([&] { return !view->isVisible(); }));
    EXPECT_EQ(view->parentWidget(), window);

    pages->SetActivePage(second);
    EXPECT_TRUE(Until([&] { return view->isVisible(); }));
    EXPECT_EQ(view->geometry(), Place(browser));

    pages->SetActivePage(first);
    EXPECT_TRUE(Until([&] { return !view->isVisible(); }));

    // The form hidden and shown again: the view is back with it.
    pages->SetActivePage(second);
    EXPECT_TRUE(Until([&] { return view->isVisible(); }));
    form->Hide();
    Settle();
    form->Show();
    EXPECT_TRUE(Until([&] { return view->isVisible(); }));
    EXPECT_EQ(view->parentWidget(), window);
}

TEST_F(Screen, ControlsInFrontOfTheViewAndTheParentsEdgesCutIt) {
    QWebEngineView* view = ShowPage();
    ASSERT_NE(view, nullptr);

    // A panel of the form over the browser's lower right corner: in front of it (later in z-order).
    auto* cover = new TPanel(form.get());
    cover->SetParent(form.get());
    cover->SetBounds(215, 126, 200, 200);
    EXPECT_TRUE(Until([&] { return !view->mask().isEmpty(); }));
    const QRegion expected = QRegion(0, 0, 300, 200) - QRegion(200, 100, 200, 200);
    EXPECT_EQ(view->mask(), expected);

    // Sent behind the panel that holds the browser: nothing covers it.
    cover->SendToBack();
    EXPECT_TRUE(Until([&] { return view->mask().isEmpty(); }));

    // The browser reaching out of its panel is cut at the panel's edge.
    browser->SetBounds(300, 250, 300, 200);
    EXPECT_EQ(view->mask(), QRegion(0, 0, 100, 50));

    // Entirely outside its parent: not shown at all.
    browser->SetBounds(500, 400, 100, 100);
    EXPECT_FALSE(view->isVisible());
    browser->SetBounds(5, 6, 300, 200);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->mask().isEmpty());
}

TEST_F(Screen, TheFocusedControlGivesThePageTheKeyboard) {
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(450, 20, 100, 21);
    QWebEngineView* view = ShowPage();
    ASSERT_NE(view, nullptr);
    auto pageHasFocus = [&] {
        QWidget* f = window->focusWidget();
        return f && (f == view || view->isAncestorOf(f));
    };

    browser->SetFocus();
    EXPECT_TRUE(Until(pageHasFocus));
    edit->SetFocus();
    EXPECT_TRUE(Until([&] { return !pageHasFocus(); }));
    EXPECT_EQ(window->focusWidget(), window);

    // The page taking the keyboard (a click into it) focuses the control in the model.
    window->activateWindow();
    QApplication::setActiveWindow(window);
    view->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(Until([&] { return browser->Focused(); }));
}

TEST_F(Screen, TheViewEndsWithItsControlAndWithItsForm) {
    QPointer<QWebEngineView> view = ShowPage();
    ASSERT_TRUE(view);
    delete browser;
    browser = nullptr;
    EXPECT_FALSE(view);
    EXPECT_EQ(window->findChild<QWebEngineView*>(), nullptr);

    // A second browser in the form: it goes with the form, before its window does.
    auto* other = new TChromium(form.get());
    other->SetParent(form.get());
    other->SetBounds(0, 0, 200, 100);
    other->LoadString("<p>2</p>", "http://127.0.0.1");
    ASSERT_TRUE(other->WaitForLoad());
    QPointer<QWebEngineView> second = window->findChild<QWebEngineView*>();
    ASSERT_TRUE(second);
    QPointer<QWidget> formWindow = window;
    form.reset();
    EXPECT_FALSE(second);
    EXPECT_TRUE(Until([&] { return !formWindow; }));
}

TEST_F(Screen, AViewMadeBeforeItsFormIsShownMovesIntoTheWindowAndOutWhenTheControlLeavesTheForm) {
    browser->LoadString("<p>early</p>", "http://127.0.0.1");
    ASSERT_TRUE(browser->WaitForLoad());
    form->Show();
    window = qt::detail::WindowOf(form.get());
    ASSERT_NE(window, nullptr);
    QWebEngineView* view = nullptr;
    EXPECT_TRUE(Until([&] { return (view = window->findChild<QWebEngineView*>()) != nullptr; }));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Until([&] { return view->isVisible() && view->geometry() == Place(browser); }));

    // Taken out of the form: the view leaves the window and the page lives on.
    browser->SetParent(nullptr);
    EXPECT_EQ(window->findChild<QWebEngineView*>(), nullptr);
    EXPECT_EQ(browser->EvaluateJavaScript("document.body.textContent"), "early");
    delete browser;
    browser = nullptr;
}

} // namespace

// What the page's load handler throws is reported by the program (a box with its text) and the page
// and the loop go on: the next load ends and the page still answers.
TEST_F(Screen, AnExceptionOfTheLoadHandlerIsShownAndThePageGoesOn) {
    form->Show();
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    int ends = 0;
    browser->OnLoadEnd = [&](vcl::TObject*, const web::TWebFrame& frame, int) {
        if (!frame.IsMain) return;
        if (++ends == 1) throw rtl::Exception("Счет не напечатан");
    };
    browser->LoadString("<html><body>Счет 1</body></html>", "http://127.0.0.1");
    EXPECT_TRUE(browser->WaitForLoad());
    EXPECT_TRUE(Until([&] { return !script.Shown().empty(); }));
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].Request.Text, "Счет не напечатан.");
    browser->LoadString("<html><body>Счет 2</body></html>", "http://127.0.0.1");
    EXPECT_TRUE(browser->WaitForLoad());
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(browser->EvaluateJavaScript("document.body.textContent"), "Счет 2");
    EXPECT_EQ(script.Shown().size(), 1u);
}
