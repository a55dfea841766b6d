#pragma once
// The message loop of a thread (normally the main thread): posted calls, timers, nested loops, quitting.
//
// A loop belongs to the thread that made it; only that thread runs it. Any thread may post calls to it
// (Post), or hand it a call and wait for the result (Send, which is what TThread::Synchronize uses).
// Modal windows run nested loops (RunUntil) that process the same queue until their condition holds or
// the application quits. Works without a screen: the visual model feeds its input as posted calls.
//
// Time comes from the installed clock (os/Clock.h). Under a FakeClock, advancing the clock on the
// loop's thread fires the due timers in time order; RunUntilIdle runs everything that is ready now
// without blocking, which is how a test runs the loop deterministically.

#include "os/Clock.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace os {

class Timer;

// What the main loop waits on besides its own queue: the input of a window system (the screen's
// renderer installs one). The loop asks it for the input waiting now on every pass, and sleeps in it
// when idle; posts, timers armed from other threads and Quit wake it through Wake.
class LoopBackend {
public:
    virtual ~LoopBackend();
    // Delivers the input waiting now without blocking; true when any reached the program.
    virtual bool ProcessPending() = 0;
    // Blocks until input arrives, Wake is called or the monotonic deadline of the real clock has come
    // (kForever: no deadline). A Wake that came before the call ends it at once.
    virtual void WaitUntil(TimePoint deadline) = 0;
    // Ends the current (or the next) WaitUntil; any thread.
    virtual void Wake() = 0;
};

// Installs the backend of the main loop (nullptr: none, the default); returns the previous one. Call on
// the main thread; a backend stays alive as long as any thread may post to the main loop. Under a fake
// clock the loop keeps waiting on the clock (the backend's input is still delivered on every pass).
LoopBackend* InstallLoopBackend(LoopBackend* backend);
LoopBackend* CurrentLoopBackend();

class EventLoop {
public:
    // A loop owned by the calling thread.
    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // The loop of the main thread, made on first use. It belongs to the process's main thread (the
    // thread that loaded this library), even when a worker asks for it first.
    static EventLoop& Main();
    // True on the thread that owns the main loop.
    static bool IsMainThread();

    // True on the thread that owns this loop.
    bool IsOwnerThread() const;

    // Queues a call; any thread. Calls run in the order they were posted.
    void Post(std::function<void()> call);
    // Runs the call on the loop's thread and waits for it; an exception of the call is raised again in
    // the caller. On the loop's own thread the call runs at once. If the loop is destroyed before it
    // ran the call, the caller gets EInvalidOperation.
    void Send(std::function<void()> call);

    // Runs the calls queued at this moment and the timers due now, then returns (never blocks).
    // True when anything ran.
    bool ProcessMessages();
    // Only the queued calls, no timers (what a thread's WaitFor on the main thread lets through).
    bool ProcessPosted();
    // Runs only the queued calls, waiting when there are none, until done() holds (tested after every
    // wake-up; call Wake to have it tested). Quit does not end it.
    void ProcessPostedUntil(const std::function<bool()>& done);
    // Repeats ProcessMessages until nothing is queued and no timer is due.
    void RunUntilIdle();

    // Runs until Quit; returns the exit code given to Quit.
    int Run();
    // A nested loop: processes messages, waiting when idle, until done() holds (true) or the loop is
    // told to quit (false). done() is tested on the loop's thread before and after each pass.
    bool RunUntil(const std::function<bool()>& done);
    // A message-pumping wait: runs the loop for the given time (true) unless it is told to quit (false).
    bool WaitFor(std::uint32_t ms);
    bool WaitForDuration(Duration d);

    // Asks every running level of the loop to return, the outermost Run included; stays set until
    // ClearQuit (a program that quits does not start its loops again).
    void Quit(int exitCode = 0);
    bool QuitRequested() const;
    int ExitCode() const;
    void ClearQuit();

    // Wakes the loop if it waits idle (any thread).
    void Wake();
    // Waits once as an idle loop does, until a call is posted, Wake, input of the backend or the next
    // timer (a fake clock that advances by itself moves there at once). What a modal form's own loop
    // does when nothing is left to run.
    void WaitIdle();

    // Number of calls queued and not yet run.
    std::size_t Pending() const;

    // Number of loop levels running now (0 when none, 1 inside Run, 2 inside a modal loop, ...).
    int Depth() const;

    // Handles an exception thrown by a posted call or a timer. Without a handler the exception leaves
    // ProcessMessages (and the loop that called it); the calls not yet run stay queued.
    std::function<void(std::exception_ptr)> OnException;

    // Earliest due time of an enabled timer (kForever when none).
    TimePoint NextTimerDue() const;

    struct Impl;

private:
    friend class Timer;
    std::shared_ptr<Impl> impl_;
};

// A timer of an event loop (the class library's TTimer without the component): fires OnTimer on the
// loop's thread every Interval milliseconds while Enabled. Interval 0 or no OnTimer: never fires.
// Enabling (or changing the interval of an enabled timer) starts the count again from now. A one-shot
// timer disables itself when it fires. A timer does not fire again while its own handler still runs
// (a modal loop opened from a timer does not re-enter it); periods missed meanwhile are dropped.
// Create, change and destroy it on the loop's thread; destroying it inside its own handler is allowed.
class Timer {
public:
    explicit Timer(EventLoop& loop = EventLoop::Main());
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    std::uint32_t Interval() const;
    void SetInterval(std::uint32_t ms);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool OneShot() const;
    void SetOneShot(bool oneShot);

    // Next time it fires (kForever when it does not).
    TimePoint Due() const;

    std::function<void()> OnTimer;

    struct State;

private:
    std::shared_ptr<EventLoop::Impl> loop_; // kept alive: a timer may outlive its loop (it then never fires)
    std::shared_ptr<State> state_;
};

} // namespace os
