#pragma once
// What the renderer's tests share: the renderer installed once on the off-screen platform, windows
// grabbed as images, and input given as Qt events.

#include "os/EventLoop.h"
#include "qt/QtApp.h"
#include "qt/Renderer.h"
#include "vcl/Forms.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace qt::testing {

inline void EnsureRenderer() {
    static int argc = 1;
    static char arg0[] = "qt_tests";
    static char* argv[] = {arg0, nullptr};
    static bool installed = qt::InstallRenderer(argc, argv);
    ASSERT_TRUE(installed);
}

// Runs what is waiting (posted calls, Qt's events, paints).
inline void Pump() {
    os::EventLoop::Main().RunUntilIdle();
    QApplication::processEvents();
}

inline QWidget* Window(vcl::TCustomForm* f) {
    Pump();
    return qt::detail::WindowOf(f);
}

inline QImage Grab(vcl::TCustomForm* f) {
    QWidget* w = Window(f);
    return w ? w->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

// A point of a control in its form's window.
inline QPoint At(vcl::TControl* c, int x, int y) {
    vcl::TPoint p = c->ClientToParentForm({x, y});
    return QPoint(p.X, p.Y) + qt::detail::ClientOrigin(c->ParentForm());
}
inline QPoint Centre(vcl::TControl* c) {
    return At(c, c->ClientWidth() / 2, c->ClientHeight() / 2);
}

inline void SendMouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton b = Qt::LeftButton,
                      Qt::KeyboardModifiers m = Qt::NoModifier) {
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b);
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), b, held, m);
    QApplication::sendEvent(w, &e);
}

inline void Click(vcl::TControl* c) {
    QWidget* w = Window(c->ParentForm());
    ASSERT_NE(w, nullptr);
    const QPoint p = Centre(c);
    SendMouse(w, QEvent::MouseButtonPress, p);
    SendMouse(w, QEvent::MouseButtonRelease, p);
}

inline void SendKey(QWidget* w, int key, const QString& text = {}, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, key, m, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, m, text);
    QApplication::sendEvent(w, &up);
}

} // namespace qt::testing
