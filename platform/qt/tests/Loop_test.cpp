// The main loop sleeping in Qt: woken at once by other threads, and the fake clock as before.

#include "QtTest.h"
#include "vcl/StdCtrls.h"

#include <atomic>
#include <thread>

using namespace vcl;

namespace {

// Runs the main event loop against Qt from two sides: real worker threads that hand it work, and a
// fake clock that stands in for waiting. The tests share that one loop, so SetUp pumps it before
// each of them, and a test with a worker joins it before the captured locals go. LoopWaits counts
// the loop's sleeps and so tells real waiting from none.
class QtLoop : public ::testing::Test {
protected:
    void SetUp() override {
        qt::testing::EnsureRenderer();
        qt::testing::Pump();
    }
    os::EventLoop& loop = os::EventLoop::Main();
};

TEST_F(QtLoop, APostFromAnotherThreadEndsTheWaitWithoutAPollInterval) {
    for (int round = 0; round < 3; ++round) {
        std::atomic<bool> handled{false};
        // Read before the worker starts, because the worker takes a change of this count as the
        // sign that the loop has gone to sleep.
        const long before = qt::detail::LoopWaits();
        std::thread worker([&] {
            // the loop sleeps in Qt with nothing due; only the post can wake it
            while (qt::detail::LoopWaits() == before)
                std::this_thread::yield();
            loop.Post([&] { handled = true; });
        });
        EXPECT_TRUE(loop.RunUntil([&] { return handled.load(); }));
        worker.join();
        EXPECT_LE(qt::detail::LoopWaits() - before, 3) << "the loop woke without reason";
    }
}

TEST_F(QtLoop, SynchronizeAndQueueFromAThreadRunOnTheMainThread) {
    std::thread::id ranOn;
    std::atomic<bool> queued{false};
    std::thread worker([&] {
        // ranOn needs no lock: when Send keeps its promise, the main thread both writes it and
        // reads it below.
        os::EventLoop::Main().Send([&] { ranOn = std::this_thread::get_id(); });
        os::EventLoop::Main().Post([&] { queued = true; });
    });
    EXPECT_TRUE(loop.RunUntil([&] { return queued.load(); }));
    worker.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(QtLoop, TheFakeClockDrivesTimersAndQtInputIsStillDelivered) {
    os::FakeClock clock;
    os::ScopedClock installed(clock);
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetBounds(0, 0, 200, 100);
    auto* b = new TButton(form.get());
    b->SetParent(form.get());
    b->SetBounds(10, 10, 80, 25);
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    QWidget* w = qt::testing::Window(form.get());
    ASSERT_NE(w, nullptr);

    int ticks = 0;
    os::Timer t(loop);
    t.SetInterval(1000);
    t.OnTimer = [&] { ++ticks; };
    const QPoint p = qt::testing::Centre(b);
    // postEvent takes ownership of the event and only queues it; the click arrives while the clock
    // is being advanced.
    QApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, QPointF(p), w->mapToGlobal(QPointF(p)),
                                               Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(p), w->mapToGlobal(QPointF(p)),
                                               Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    // With a 1000 ms interval the ticks fall at 1000 and 2000, and 500 ms of the third interval
    // remain.
    clock.AdvanceMs(2500);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(clicks, 1);

    // a message-pumping wait of 10 minutes under an advancing fake clock takes no real time
    clock.SetAutoAdvance(true);
    const long waits = qt::detail::LoopWaits();
    EXPECT_TRUE(loop.WaitFor(600000));
    // The clock now stands at 2500 + 600000 = 602500 ms, which holds 602 whole intervals.
    EXPECT_EQ(ticks, 602);
    EXPECT_EQ(qt::detail::LoopWaits(), waits);
}

} // namespace
