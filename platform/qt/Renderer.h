#pragma once
// Inside the Qt renderer (and for its tests and benchmarks): the pieces QtApp.cpp puts together.
// Qt types are only declared here.

#include "vcl/Graphics.h"

#include <exception>
#include <string>
#include <vector>

class QPoint;
class QWidget;

namespace vcl {
class TCustomForm;
class TControl;
class TPopupSurface;
class TSoundOutput;
} // namespace vcl

namespace qt::detail {

// Deletes the closed windows that no longer run one of their own handlers; the others wait for the
// next call.
template <class Window>
void DeleteIdle(std::vector<Window*>& closed) {
    std::erase_if(closed, [](Window* w) {
        if (w->Busy()) return false;
        delete w;
        return true;
    });
}

// An exception thrown while Qt delivers an event (an input handler, a paint, a web view's signal)
// never crosses Qt's delivery: it is handed to the main loop, whose exception handler (the
// application's HandleException) reports it on the loop's next pass, after the event.
void DeferException(std::exception_ptr e);
template <class F>
void Guarded(F&& f) noexcept {
    try {
        f();
    } catch (...) {
        DeferException(std::current_exception());
    }
}
// The main loop reports what a posted call or a timer threw through Application->HandleException
// (a box with the text, a log line) and goes on.
void InstallExceptionHandler();

// The main loop's backend on Qt's event dispatcher (installed once).
void InstallLoopBackend();
// Number of times the main loop slept in Qt so far.
long LoopWaits();

// The renderer of forms (installed once), and what it counts.
void InstallFormRenderer();
// Number of input events handed to the model so far.
long InputDelivered();
// Frees the windows of destroyed forms whose handlers have returned.
void DeleteClosedWindows();
// The window that shows a form (nullptr when it is not shown).
QWidget* WindowOf(vcl::TCustomForm* form);
// Where the form's client point (0, 0) is in its window: below the menu bar, and inside the frame
// and caption where the model draws them.
QPoint ClientOrigin(vcl::TCustomForm* form);
// The height of the form's menu bar in its window (0 without a menu).
int MenuBarHeight(vcl::TCustomForm* form);
// Whether windows show the model's own frame and caption with its close box: where no window manager
// draws frames (an X display without one). Decided when the renderer is installed; tests set it.
bool DrawnFrames();
void SetDrawnFrames(bool on);

// The popup layer's surfaces (lists, calendars, menus, hints) in windows of their own.
void InstallPopupRenderer();
QWidget* WindowOfPopup(vcl::TPopupSurface* surface);
void DeleteClosedPopups();

// The dialog service, clipboard, cursors and screen of the desktop.
void InstallDesktopServices();
// The preview window behind printed grids and reports.
void InstallPreview();
// Shows pages (display lists of a sheet in millimetres) in the preview window and returns when it closes.
void ShowPreview(std::vector<std::vector<vcl::TDrawOp>> pages, double widthMm, double heightMm, double unitsPerInch,
                 const std::string& title);
// The preview window open now (nullptr when none).
QWidget* PreviewWindowOpen();

// The sound output of the desktop (installed with the renderer): sound files through Qt Multimedia on the
// default audio output, the beep through the window system. SoundFilesPlay is false where the program is
// built without Qt Multimedia (files stay silent). What the output did so far: files started, files that
// played to their end, files the player failed on, files left silent for want of an audio output.
bool SoundFilesPlay();
vcl::TSoundOutput* InstallSoundOutput();
struct SoundCounts {
    long Started = 0, Ended = 0, Failed = 0, Silent = 0;
};
SoundCounts SoundsSoFar();

// Virtual key of a Qt key event's key (layout-independent for letters: a Cyrillic letter gives the
// Latin key at its place on the keyboard); 0 when the key has none.
int VirtualKeyOf(int qtKey, unsigned nativeScanCode, bool x11);

} // namespace qt::detail
