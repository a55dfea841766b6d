/*
 * Checks worker threads and their way back to the main thread. Synchronize runs a call there and
 * waits for it, Queue hands one over without waiting, and OnTerminate arrives there at the end.
 * The test body is the main thread, so it has to pump its queue, through WaitFor or the event
 * loop, or such calls would not run. Exceptions are followed in both directions, and misuse such
 * as a second Start must throw.
 */
#include "os/TThread.h"

#include "os/EventLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A worker that hands its results to the main thread, as the card's loaders do.
class Loader : public os::TThread {
public:
    // Started in the constructor body, when the fields that Execute uses are already set.
    Loader(std::vector<int>& target, int value) : target_(target), value_(value) { Start(); }
    // Waits here because Execute uses this class's fields, which are gone once this destructor has
    // finished.
    ~Loader() override {
        Terminate();
        WaitFor();
    }

protected:
    void Execute() override {
        Synchronize([this] {
            onMain_ = os::EventLoop::IsMainThread();
            target_.push_back(value_); // touched only on the main thread
        });
    }

public:
    bool onMain_ = false;

private:
    // Refers to the caller's vector, which must outlive the thread.
    std::vector<int>& target_;
    int value_;
};

TEST(TThread, SynchronizeFromManyWorkersRunsOnTheMainThread) {
    std::vector<int> target;
    {
        std::vector<std::unique_ptr<Loader>> loaders;
        for (int i = 0; i < 8; ++i)
            loaders.push_back(std::make_unique<Loader>(target, i));
        for (auto& l : loaders) {
            l->WaitFor(); // pumps the main thread's queue while waiting
            EXPECT_TRUE(l->onMain_);
        }
    }
    // The workers finish in no fixed order, so the values are sorted before the comparison.
    std::sort(target.begin(), target.end());
    EXPECT_EQ(target, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(TThread, SuspendedUntilStartAndTerminateIsARequest) {
    std::atomic<int> passes{0};
    os::TThread t([&](os::TThread& self) {
        while (!self.Terminated()) {
            ++passes;
            std::this_thread::yield();
        }
        self.SetReturnValue(42);
    });
    EXPECT_FALSE(t.Started());
    t.Start();
    EXPECT_THROW(t.Start(), os::EThread);
    // Waits for one pass, so that the terminate request meets a running loop.
    while (passes.load() == 0)
        std::this_thread::yield();
    t.Terminate();
    // The 42 is set after the loop, which shows that Terminate let the body finish instead of
    // cutting it off.
    EXPECT_EQ(t.WaitFor(), 42);
    EXPECT_TRUE(t.Finished());
}

TEST(TThread, OnTerminateRunsOnTheMainThreadAndExceptionsAreKept) {
    bool onMain = false;
    os::TThread t([](os::TThread&) { throw rtl::EConvertError("bad date"); });
    t.OnTerminate = [&](os::TThread& self) {
        onMain = os::EventLoop::IsMainThread();
        EXPECT_TRUE(self.FatalException() != nullptr);
    };
    t.Start();
    t.WaitFor();
    EXPECT_TRUE(onMain);
    ASSERT_TRUE(t.FatalException());
    // The exception kept its original type across the threads.
    EXPECT_THROW(std::rethrow_exception(t.FatalException()), rtl::EConvertError);
}

TEST(TThread, SynchronizeCarriesTheMainThreadsExceptionBack) {
    std::string message;
    os::TThread t([&](os::TThread&) {
        try {
            // Thrown on the main thread, caught by the worker that waits in Synchronize.
            os::TThread::Synchronize([] { throw rtl::EDatabaseError("no connection"); });
        } catch (const rtl::EDatabaseError& e) {
            message = e.Message();
        }
    });
    t.Start();
    t.WaitFor();
    EXPECT_EQ(message, "no connection");
}

TEST(TThread, FreeOnTerminateDeletesItselfAfterQueuedWork) {
    // A thread without an owner: it deletes itself after Execute, and the destructor reports this
    // through a flag that the test holds.
    struct Self : os::TThread {
        std::atomic<bool>* deleted;
        explicit Self(std::atomic<bool>* d) : deleted(d) {
            SetFreeOnTerminate(true);
            Start();
        }
        ~Self() override {
            *deleted = true;
            // Wake the main loop so that it sees the flag even when it has already gone idle.
            os::EventLoop::Main().Post([] {});
        }
        void Execute() override {
            // Captures nothing, so it can still run when the thread object is gone.
            Queue([] { os::EventLoop::Main().Post([] {}); });
        }
    };
    std::atomic<bool> deleted{false};
    new Self(&deleted);
    bool queued = false;
    // The queued call arrives on the main loop; the thread frees itself meanwhile.
    os::EventLoop::Main().RunUntil([&] {
        // Set by the condition itself, so it records that RunUntil evaluated it.
        queued = true;
        return deleted.load();
    });
    EXPECT_TRUE(queued);
    os::EventLoop::Main().RunUntilIdle();
    EXPECT_TRUE(deleted.load());
}

TEST(TThread, WaitingForItselfOrAnUnstartedThreadIsRefused) {
    os::TThread idle([](os::TThread&) {});
    EXPECT_THROW(idle.WaitFor(), os::EThread);
    bool refused = false;
    os::TThread self([&](os::TThread& me) {
        try {
            // A thread waiting for its own end would wait forever, so the call must throw.
            me.WaitFor();
        } catch (const os::EThread&) {
            refused = true;
        }
    });
    self.Start();
    self.WaitFor();
    EXPECT_TRUE(refused);
    // The main thread is not a TThread.
    EXPECT_EQ(os::TThread::Current(), nullptr);
}

} // namespace
