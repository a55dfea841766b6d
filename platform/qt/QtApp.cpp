#include "qt/QtApp.h"

#include "qt/Paint.h"
#include "qt/Renderer.h"
#include "vcl/Graphics.h"

#include <QApplication>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace qt {

namespace {

bool g_installed = false;

// QApplication keeps references to argc and argv for its whole life.
int g_argc = 1;
char g_arg0[] = "corvalt";
char* g_argv[] = {g_arg0, nullptr};

bool HasDisplay() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

void MakeApplication(int& argc, char** argv) {
    if (QCoreApplication::instance()) return;
    if (!HasDisplay()) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The browser engine may come after the application: it needs shared GL contexts, which can only
    // be asked for before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Lives as long as the process: windows and fonts refer to it until the very end.
    new QApplication(argc, argv);
}

} // namespace

void EnsureApplication() {
    MakeApplication(g_argc, g_argv);
}

bool InstallRenderer(int& argc, char** argv) {
    if (g_installed) return true;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && std::strcmp(argv[i], "--headless") == 0) return false;
    }
    if (!HasDisplay()) return false;
    MakeApplication(argc, argv);
    // Real fonts measure the text from the first control on; the model's 96-dpi pixels are scaled
    // to the screen by Qt.
    vcl::InstallTextMetrics(RealTextMetrics());
    detail::InstallLoopBackend();
    detail::InstallFormRenderer();
    detail::InstallDesktopServices();
    detail::InstallPreview();
    detail::InstallSoundOutput();
    detail::InstallExceptionHandler();
    InstallIconTheme();
    g_installed = true;
    return true;
}

bool RendererInstalled() {
    return g_installed;
}

vcl::TTextMetrics* RealTextMetrics() {
    EnsureApplication();
    static std::unique_ptr<vcl::TTextMetrics> metrics = detail::MakeTextMetrics();
    return metrics.get();
}

} // namespace qt
