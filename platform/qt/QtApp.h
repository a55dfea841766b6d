#pragma once
// The screen of a program: installs the Qt renderer that shows the visual model (platform/vcl) in
// windows of the display and feeds the user's input back into it. Only a program's main() calls
// InstallRenderer; the rest of the system never knows which renderer runs. No Qt header here.

namespace vcl {
class TTextMetrics;
}

namespace qt {

// Installs the renderer when a display is present (DISPLAY or WAYLAND_DISPLAY) or QT_QPA_PLATFORM is
// set, unless "--headless" is among the arguments; returns whether it did. Call it before the first
// control exists (the text metrics of real fonts are installed with it). argc and argv must outlive
// the program's run (main's own arguments).
bool InstallRenderer(int& argc, char** argv);

// Makes sure a Qt application object exists (on the "offscreen" platform when there is no display),
// for parts that need Qt without the renderer (the browser engine). Call it on the main thread.
void EnsureApplication();

// True once InstallRenderer installed the renderer.
bool RendererInstalled();

// The text metrics of the real fonts, the ones the renderer installs (made once, with a Qt application
// when none exists): for tests that measure layouts as the screen shows them.
vcl::TTextMetrics* RealTextMetrics();

// Buttons' stock pictures load from the Tango icon theme (InstallRenderer does this too).
void InstallIconTheme();

} // namespace qt
