/*
 * Drives a TService through its life: start, pause, continue, stop, refusal, failure and a run in
 * the foreground. The handlers run on the service's side while the test sends requests and moves a
 * fake clock, so fifteen-minute sleeps take no real time. Every handler of the fixture writes to a
 * shared log, and the tests compare that log to prove the order of events. Requests are
 * asynchronous, so a test waits for a status, a sleeper or a counter before it checks anything.
 */
#include "os/TService.h"

#include "os/Clock.h"
#include "os/Paths.h"
#include "rtl/Exception.h"

#include <csignal>

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A service like the messaging services: a pass, then a long sleep, requests taken between passes.
class ServiceTest : public ::testing::Test {
protected:
    os::FakeClock clock;
    os::ScopedClock installed{clock};
    os::TService service{"srvTest", "Корвалт test service"};
    // Guards the log, which the handlers append to while the test reads it.
    std::mutex mutex;
    std::vector<std::string> log;
    std::atomic<int> passes{0};

    void Log(const std::string& s) {
        std::lock_guard lock(mutex);
        log.push_back(s);
    }
    // Returns a copy made under the lock, so the caller can inspect it while the service goes on
    // logging.
    std::vector<std::string> Log() {
        std::lock_guard lock(mutex);
        return log;
    }

    void SetUp() override {
        service.OnStart = [&](os::TService&, bool& started) {
            Log("start");
            started = true;
        };
        service.OnStop = [&](os::TService&, bool&) { Log("stop"); };
        service.OnPause = [&](os::TService&, bool&) { Log("pause"); };
        service.OnContinue = [&](os::TService&, bool&) { Log("continue"); };
        service.OnExecute = [&](os::TService& s) {
            while (!s.Terminated()) {
                ++passes;
                Log("pass " + std::to_string(passes.load()));
                // Fifteen minutes on the fake clock. A stop also ends the sleep, and the loop
                // condition then prevents another pass.
                s.Sleep(900000);
            }
        };
    }
};

TEST_F(ServiceTest, StartedPausedContinuedAndStopped) {
    ASSERT_TRUE(service.Start());
    EXPECT_FALSE(service.Start()); // already running
    // The service must be asleep before the clock moves; time that passes earlier would not count
    // towards its sleep.
    ASSERT_TRUE(clock.WaitForSleepers(1));
    EXPECT_EQ(service.Status(), os::TCurrentStatus::csRunning);
    EXPECT_EQ(passes.load(), 1); // the first pass starts at once

    clock.AdvanceMs(900000); // fifteen minutes: the next pass
    ASSERT_TRUE(clock.WaitForSleepers(1));
    // The counter rises on the service's thread, so the test has to wait for it.
    while (passes.load() < 2)
        std::this_thread::yield();
    EXPECT_EQ(passes.load(), 2);

    service.Pause();
    ASSERT_TRUE(service.WaitForStatus(os::TCurrentStatus::csPaused));
    // Three whole intervals go by, yet the count must stay at 2.
    clock.AdvanceMs(3 * 900000); // no passes while paused
    ASSERT_TRUE(clock.WaitForSleepers(1));
    EXPECT_EQ(passes.load(), 2);

    service.Continue();
    ASSERT_TRUE(service.WaitForStatus(os::TCurrentStatus::csRunning));
    // The sleep that was due during the pause ends at once: the next pass follows the continue.
    while (passes.load() < 3)
        std::this_thread::yield();

    service.Stop();
    service.WaitForStop();
    EXPECT_EQ(service.Status(), os::TCurrentStatus::csStopped);
    EXPECT_EQ(service.ExitCode(), 0);
    EXPECT_EQ(passes.load(), 3);
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"start", "pass 1", "pass 2", "pause", "continue", "pass 3", "stop"}));
}

TEST_F(ServiceTest, StopDuringPauseEndsTheLoopBeforeAnotherPass) {
    ASSERT_TRUE(service.Start());
    ASSERT_TRUE(clock.WaitForSleepers(1));
    service.Pause();
    ASSERT_TRUE(service.WaitForStatus(os::TCurrentStatus::csPaused));
    service.Stop();
    service.WaitForStop();
    // Only the pass from before the pause; the stop does not let the loop run once more.
    EXPECT_EQ(passes.load(), 1);
    EXPECT_EQ(Log().back(), "stop");
}

TEST_F(ServiceTest, RefusedRequestsAndRestart) {
    service.OnStop = [&](os::TService&, bool& stopped) {
        // On the first request the last entry is "pass 1", so the stop is refused and logged as
        // such. The next request finds that entry and agrees.
        stopped = !Log().empty() && Log().back() == "stop refused"; // refuses once
        Log(stopped ? "stop" : "stop refused");
    };
    service.SetAllowPause(false);
    ASSERT_TRUE(service.Start());
    ASSERT_TRUE(clock.WaitForSleepers(1));
    service.Pause(); // not allowed: ignored
    service.Stop();  // refused
    ASSERT_TRUE(service.WaitForStatus(os::TCurrentStatus::csRunning));
    // The status was csRunning before the request too, so only the log shows that the refusal has
    // happened. Without this wait the second stop could come too early.
    while (Log().back() != "stop refused")
        std::this_thread::yield();
    service.Stop();
    service.WaitForStop();
    EXPECT_EQ(Log(), (std::vector<std::string>{"start", "pass 1", "stop refused", "stop"}));

    // A stopped service starts again with a fresh loop.
    ASSERT_TRUE(service.Start());
    ASSERT_TRUE(clock.WaitForSleepers(1));
    service.Stop();
    // The handler refuses again in this run, because the last entry is now "pass 2"; the second
    // request gets through.
    service.Stop();
    service.WaitForStop();
    EXPECT_EQ(passes.load(), 2);
}

TEST_F(ServiceTest, FailuresEndTheRunWithAnExitCode) {
    service.OnExecute = [](os::TService&) { throw rtl::EDatabaseError("no database"); };
    // Start succeeds although the run fails, so the failure is visible only in the exit code and
    // the error text afterwards.
    ASSERT_TRUE(service.Start());
    service.WaitForStop();
    EXPECT_EQ(service.ExitCode(), 1);
    EXPECT_EQ(service.ErrorText(), "no database");

    // A start refused by its handler ends with the same exit code as an exception in the loop.
    service.OnStart = [](os::TService&, bool& started) { started = false; };
    ASSERT_TRUE(service.Start());
    service.WaitForStop();
    EXPECT_EQ(service.ExitCode(), 1);
}

TEST(Service, WithoutOnExecuteItWaitsForRequests) {
    os::TService service("idle", "Idle");
    ASSERT_TRUE(service.Start());
    ASSERT_TRUE(service.WaitForStatus(os::TCurrentStatus::csRunning));
    service.Shutdown();
    service.WaitForStop();
    EXPECT_EQ(service.Status(), os::TCurrentStatus::csStopped);
}

TEST(Service, SigtermStopsAForegroundServiceCleanly) {
    os::TService service("fg", "Foreground");
    std::atomic<bool> stopped{false};
    service.OnStop = [&](os::TService&, bool&) { stopped = true; };
    service.OnExecute = [&](os::TService& s) {
        ::raise(SIGTERM); // as systemd stops the unit
        // Sleep returns false once the service is to stop, which ends this loop.
        while (s.Sleep(60000)) {
        }
    };
    // Blocks until the service has stopped and returns its exit code.
    EXPECT_EQ(service.RunForeground(), 0);
    EXPECT_TRUE(stopped.load());
    // Sets the program kind for the tests that run after this one in the same process.
    os::SetProgramKind(os::ProgramKind::Desktop);
}

} // namespace
