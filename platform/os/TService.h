#pragma once
// The service host: what the Windows service manager gave the background programs.
//
// A TService has a name and a display name and runs OnExecute on its own service thread until it is
// stopped (a service without OnExecute just waits for requests). Control requests (stop, pause,
// continue, shutdown) may come from any thread or from signals; they are taken between passes, when
// OnExecute calls ProcessRequests or Sleep. A paused service stays inside that call until it is
// continued or stopped. OnStart, OnStop, OnPause, OnContinue and OnShutdown run on the service thread
// and may refuse by setting their flag to false.
//
// RunForeground runs a service as a program: in a terminal or as a systemd unit (Type=notify; see
// platform/os/systemd/). SIGTERM and SIGINT stop it cleanly, SIGUSR1 pauses and SIGUSR2 continues it.
// It marks the program as a service, so the data root is /var/lib/corvalt unless CORVALT_ROOT says else.
//
// Sleeps go through the installed clock; under a FakeClock a test drives the passes by advancing it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace os {

enum class TCurrentStatus {
    csStopped,
    csStartPending,
    csStopPending,
    csRunning,
    csContinuePending,
    csPausePending,
    csPaused
};

const char* StatusName(TCurrentStatus status);

class TService {
public:
    TService(std::string name, std::string displayName);
    virtual ~TService(); // stops a running service and waits for its thread

    const std::string& Name() const { return name_; }
    const std::string& DisplayName() const { return displayName_; }
    void SetDisplayName(std::string name) { displayName_ = std::move(name); }
    bool AllowStop() const { return allowStop_; }
    void SetAllowStop(bool on) { allowStop_ = on; }
    bool AllowPause() const { return allowPause_; }
    void SetAllowPause(bool on) { allowPause_ = on; }

    std::function<void(TService&, bool& started)> OnStart;
    std::function<void(TService&, bool& stopped)> OnStop;
    std::function<void(TService&, bool& paused)> OnPause;
    std::function<void(TService&, bool& continued)> OnContinue;
    std::function<void(TService&)> OnShutdown;
    std::function<void(TService&)> OnExecute;

    // ---- the service manager's side (any thread) ----
    // Starts the service thread; false when it runs already.
    bool Start();
    void Stop();
    void Pause();
    void Continue();
    // The system goes down: OnShutdown, then the service ends as if stopped.
    void Shutdown();
    TCurrentStatus Status() const;
    // Waits (real time, at most realLimitMs) until the status is reached; false on time-out.
    bool WaitForStatus(TCurrentStatus status, int realLimitMs = 30000) const;
    // Waits until the service thread has ended (after a stop, or when OnExecute returned).
    void WaitForStop();
    // Exit code of the run: 0, or 1 when OnStart refused or OnExecute failed with an exception.
    int ExitCode() const;
    // The text of the exception that ended OnExecute, if any.
    std::string ErrorText() const;

    // ---- the service thread's side ----
    // True once a stop (or shutdown) has been taken.
    bool Terminated() const;
    // Takes the pending requests; while paused waits for continue or stop. With waitForMessage, also
    // waits for a request when there is none.
    void ProcessRequests(bool waitForMessage);
    // Sleeps between passes, taking requests on the way: returns early (false) when stopped, holds
    // while paused, and returns true when the time has passed and the service goes on.
    bool Sleep(std::uint32_t ms);

    // Runs the service as the program: starts it, stops it on SIGTERM/SIGINT, returns its exit code.
    int RunForeground();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    std::string name_;
    std::string displayName_;
    bool allowStop_ = true;
    bool allowPause_ = true;
};

} // namespace os
