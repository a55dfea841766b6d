#include "qt/Renderer.h"

#include "os/EventLoop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <atomic>
#include <chrono>

namespace qt::detail {

namespace {

// The main loop's waits are Qt's waits: the loop sleeps in Qt's event dispatcher (which also wakes
// for the window system's input), a Qt timer ends the wait at the loop's next due time, and a wake
// from any thread is the dispatcher's own thread-safe wakeUp. Qt's exec is never called.
class QtLoopBackend final : public os::LoopBackend {
public:
    bool ProcessPending() override {
        const long before = InputDelivered();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        DeleteClosedWindows();
        return InputDelivered() != before;
    }

    void WaitUntil(os::TimePoint deadline) override {
        if (woken_.exchange(false)) return;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        if (deadline != os::kForever) {
            const auto left = deadline - os::MonotonicNow();
            if (left <= os::Duration::zero()) return;
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
            timer.start(static_cast<int>(std::min<long long>(ms, 24LL * 3600 * 1000)));
        }
        waits_.fetch_add(1);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        woken_.store(false);
    }

    void Wake() override {
        woken_.store(true);
        if (auto* d = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread())) d->wakeUp();
    }

    long Waits() const { return waits_.load(); }

private:
    std::atomic<bool> woken_{false};
    std::atomic<long> waits_{0};
};

QtLoopBackend* g_backend = nullptr;

} // namespace

void InstallLoopBackend() {
    if (g_backend) return;
    g_backend = new QtLoopBackend(); // stays for the process: other threads may still wake it
    os::InstallLoopBackend(g_backend);
}

long LoopWaits() {
    return g_backend ? g_backend->Waits() : 0;
}

} // namespace qt::detail
