#pragma once
// The one clock of the process: wall time, monotonic time, sleeps and timed waits.
//
// Everything that waits or measures time goes through the installed clock: timers of the event loop,
// sleeps of services and threads, the message-pumping waits of the desktop. Programs run on the real
// clock; tests install a FakeClock and advance it, so that a 15-minute loop runs in microseconds.
//
// The only blocking primitive is TEvent: every timed wait of the system is a wait on an event with a
// deadline of the clock, which is what lets a fake clock wake the sleepers whose deadline has come.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>

#include "rtl/DateTime.h"

namespace os {

class EventLoop;

using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;
using SystemTime = std::chrono::time_point<std::chrono::system_clock, Duration>;

// Milliseconds as the Windows calls count them; INFINITE waits for ever.
constexpr std::uint32_t INFINITE = 0xFFFFFFFFu;
Duration Milliseconds(std::uint32_t ms);

class TEvent;

class Clock {
public:
    virtual ~Clock();

    // Monotonic time: never goes back, unrelated to the calendar.
    virtual TimePoint Monotonic() const = 0;
    // Wall time (UTC); local date and time come from it through the time zone of the process.
    virtual SystemTime System() const = 0;

    // Blocks until the event is signalled or the monotonic deadline has come; true when signalled.
    // An auto-reset event is reset by a successful wait.
    virtual bool WaitEvent(TEvent& event, TimePoint deadline) = 0;

    // An event loop with nothing to do would block until the deadline. A fake clock that advances by
    // itself moves time there at once and returns true; the real clock returns false.
    virtual bool IdleAdvance(TimePoint deadline);
};

// Wall and monotonic time of the operating system.
class RealClock final : public Clock {
public:
    TimePoint Monotonic() const override;
    SystemTime System() const override;
    bool WaitEvent(TEvent& event, TimePoint deadline) override;
};

// A clock that moves only when told. Sleepers (threads waiting on events with a deadline) are woken
// when time passes their deadline; event loops on the advancing thread run their due timers.
class FakeClock final : public Clock {
public:
    // Starts at the given wall time (default: 2024-01-15 09:00:00 UTC) and at an arbitrary monotonic time.
    explicit FakeClock(SystemTime start = DefaultStart());
    ~FakeClock() override;

    static SystemTime DefaultStart();
    // Wall time from a local calendar date and time in the process's time zone.
    static SystemTime LocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    TimePoint Monotonic() const override;
    SystemTime System() const override;
    bool WaitEvent(TEvent& event, TimePoint deadline) override;
    bool IdleAdvance(TimePoint deadline) override;

    // Moves time forward by d in steps: at every deadline of a sleeper or of a timer of an event loop
    // owned by the calling thread that falls inside, time stops there, the due sleepers are woken and
    // those loops process their messages (so timers fire in time order, each with the clock at its
    // due time). Threads woken on the way run on their own: Advance does not wait for them.
    void Advance(Duration d);
    void AdvanceMs(std::uint32_t ms) { Advance(Milliseconds(ms)); }
    // Sets the wall time without moving monotonic time (a change of the system clock).
    void SetSystem(SystemTime t);
    // The same with a local date and time (EncodeDateTime(2024, 5, 1, 18, 0, 0, 0)).
    void SetLocalDateTime(rtl::TDateTime local);

    // When on, an event loop that would wait idle for its next timer moves the clock there at once, and
    // a timed wait or sleep of the main thread (or of any thread that owns an event loop) ends at its
    // deadline at once, since no other thread would move time for it ("retry after 2000 ms").
    void SetAutoAdvance(bool on);
    bool AutoAdvance() const;

    // Number of threads blocked in a wait on this clock right now.
    std::size_t Sleepers() const;
    // Blocks (in real time, at most realLimit) until at least n threads are blocked in a wait on this
    // clock; the way a test knows that a worker has reached its sleep. False when the limit passed.
    bool WaitForSleepers(std::size_t n, std::chrono::milliseconds realLimit = std::chrono::seconds(30)) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The installed clock (the real one unless a test installed another).
Clock& CurrentClock();
// Installs a clock for the whole process; nullptr restores the real clock. Returns the previous one.
// An installed clock also drives rtl::Now() (and so Date(), Time() and every "today" of the system).
Clock* InstallClock(Clock* clock);

// Local date and time of a wall time, and back (through the process's time zone).
rtl::TDateTime ToLocalDateTime(SystemTime t);
SystemTime FromLocalDateTime(rtl::TDateTime local);

// Installs a clock for the lifetime of the object (tests).
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) : previous_(InstallClock(&clock)) {}
    ~ScopedClock() { InstallClock(previous_); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

// Convenience forms on the installed clock.
TimePoint MonotonicNow();
SystemTime SystemNow();
// Milliseconds of monotonic time (GetTickCount).
std::uint64_t GetTickCount64();
std::uint32_t GetTickCount();
// Sleeps the calling thread (not pumping messages; see EventLoop::WaitFor for that).
void Sleep(std::uint32_t ms);
void SleepFor(Duration d);

enum class TWaitResult { wrSignaled, wrTimeout };

// A waitable event: manual reset (stays signalled until reset) or auto reset (a successful wait
// resets it). All timed waits go through the installed clock.
class TEvent {
public:
    explicit TEvent(bool manualReset = true, bool initialState = false);
    ~TEvent();
    TEvent(const TEvent&) = delete;
    TEvent& operator=(const TEvent&) = delete;

    void SetEvent();
    void ResetEvent();
    bool IsSet() const;

    TWaitResult WaitFor(std::uint32_t ms = INFINITE);
    TWaitResult WaitForDuration(Duration d);
    TWaitResult WaitUntil(TimePoint deadline);

private:
    friend class RealClock;
    friend class FakeClock;
    // A wait that found the event signalled consumes it (auto reset); called with mutex_ held.
    bool TakeLocked();
    // Wakes the waiters so that they look at the clock again.
    void Notify();

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool manualReset_;
    bool signaled_;
};

constexpr TimePoint kForever = TimePoint::max();

// Deadline after d from now on the installed clock (INFINITE-safe).
TimePoint DeadlineAfter(Duration d);

} // namespace os
