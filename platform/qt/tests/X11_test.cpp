// The renderer's windows on an X display: what it writes on the native windows (their titles, the
// client area's corner) read back from the X server. The tests start a virtual display of their own
// (Xvfb, without a window manager), so the windows show the model's frames; where Xvfb is not
// installed they are skipped.

#include "QtTest.h"
#include "vcl/Forms.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace vcl;
using namespace qt::testing;

namespace {

// Xvfb on a display number it picks itself (-displayfd); it ends itself when its last client (this
// program) goes (-terminate), and is ended here when no client ever came.
class VirtualDisplay : public ::testing::Environment {
public:
    static bool Running() { return running_; }

    void SetUp() override {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            if (int null = ::open("/dev/null", O_WRONLY); null >= 0) {
                dup2(null, 1);
                dup2(null, 2);
            }
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                   "-terminate", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            return;
        }
        std::string number;
        char ch;
        while (read(fds[0], &ch, 1) == 1 && ch != '\n')
            number += ch;
        close(fds[0]);
        if (number.empty()) {
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return;
        }
        const std::string display = ":" + number;
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        running_ = true;
    }

    void TearDown() override {
        // with a client connected the server ends when the program does
        if (pid_ > 0 && !qGuiApp) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
    static inline bool running_ = false;
};

[[maybe_unused]] ::testing::Environment* const g_display = ::testing::AddGlobalTestEnvironment(new VirtualDisplay);

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t AtomOf(const char* name) {
    xcb_connection_t* c = Connection();
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// A property of a window as bytes (not present when the window has none).
struct Property {
    bool present = false;
    std::vector<std::uint8_t> bytes;
    std::string Text() const { return {bytes.begin(), bytes.end()}; }
    std::vector<std::uint32_t> Cardinals() const {
        std::vector<std::uint32_t> out(bytes.size() / 4);
        if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    }
};

Property Read(xcb_window_t window, const char* name) {
    xcb_connection_t* c = Connection();
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, AtomOf(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
                               nullptr),
        &std::free);
    Property p;
    if (!r || r->type == XCB_ATOM_NONE) return p;
    p.present = true;
    const auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(r.get()));
    const int length = xcb_get_property_value_length(r.get());
    p.bytes.assign(data, data + length);
    return p;
}

// The X window that shows the form now.
xcb_window_t NativeOf(TCustomForm* form) {
    QWidget* w = Window(form);
    return w && w->windowHandle() && w->windowHandle()->handle() ? static_cast<xcb_window_t>(w->windowHandle()->winId())
                                                                 : 0;
}

class X11Window : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VirtualDisplay::Running()) GTEST_SKIP() << "Xvfb is not installed: no X display to test on";
        EnsureRenderer();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }
    void TearDown() override { Pump(); }
};

// A form's caption is its window's title, in both of the names the window system keeps; an empty
// caption leaves them empty (Qt would name the window after the program).
TEST_F(X11Window, TheTitleIsTheFormsCaptionAndAnEmptyCaptionStaysEmpty) {
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetBounds(50, 50, 300, 160);
    form->Show();
    xcb_window_t window = NativeOf(form.get());
    ASSERT_NE(window, 0u);
    for (const char* name : {"_NET_WM_NAME", "WM_NAME"})
        EXPECT_EQ(Read(window, name).Text(), "") << name;

    form->SetCaption("Карточка");
    Pump();
    EXPECT_EQ(Read(window, "_NET_WM_NAME").Text(), "Карточка");
    form->SetCaption("");
    Pump();
    for (const char* name : {"_NET_WM_NAME", "WM_NAME"})
        EXPECT_EQ(Read(window, name).Text(), "") << name;
}

// Where no window manager runs the window names its client area's corner; when Qt makes the native
// window anew (for a web view's surface, or for changed window flags) the new one is named too, and
// keeps the empty title.
TEST_F(X11Window, TheClientOriginAndTheTitleAreWrittenOnEveryNativeWindowMade) {
    ASSERT_TRUE(qt::detail::DrawnFrames()) << "the virtual display runs no window manager";
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetBorderStyle(bsSizeable);
    form->SetBounds(60, 40, 320, 200);
    form->Show();
    const TPoint o = form->ClientOffset();
    const std::vector<std::uint32_t> origin{static_cast<std::uint32_t>(o.X), static_cast<std::uint32_t>(o.Y)};
    xcb_window_t first = NativeOf(form.get());
    ASSERT_NE(first, 0u);
    EXPECT_EQ(Read(first, "_CORVALT_CLIENT_ORIGIN").Cardinals(), origin);

    // the QWindow makes its native window anew, as Qt does to change the window's surface
    QWindow* win = Window(form.get())->windowHandle();
    win->destroy();
    win->create();
    win->setVisible(true);
    Pump();
    xcb_window_t second = NativeOf(form.get());
    ASSERT_NE(second, 0u);
    ASSERT_NE(second, first);
    EXPECT_EQ(Read(second, "_CORVALT_CLIENT_ORIGIN").Cardinals(), origin);
    EXPECT_EQ(Read(second, "_NET_WM_NAME").Text(), "");

    // the widget's own native window made anew (destroyed with its flags changed, made when shown)
    form->Hide();
    Window(form.get())->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    form->Show();
    Pump();
    xcb_window_t third = NativeOf(form.get());
    ASSERT_NE(third, 0u);
    EXPECT_EQ(Read(third, "_CORVALT_CLIENT_ORIGIN").Cardinals(), origin);
    EXPECT_EQ(Read(third, "_NET_WM_NAME").Text(), "");
}

} // namespace
