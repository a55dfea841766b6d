/*
 * Runs a service's handlers on one thread of its own and feeds it control requests from other
 * threads or from signals. Stop, Pause, Continue and Shutdown only queue a request and set an
 * event; the service thread takes it inside ProcessRequests, which Sleep also calls, so an
 * OnExecute that calls neither sees no request until it returns. The state lies in Impl, where a
 * condition variable tells waiting callers of each status change. RunForeground wraps one run:
 * signal handlers write a byte to a pipe, a watcher thread turns it into a request, and the exit
 * code is returned after the service thread has ended.
 */
#include "os/TService.h"

#include "os/Clock.h"
#include "os/Paths.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace os {

namespace {

enum class Request { Stop, Pause, Continue, Shutdown };

// Tells systemd about the service's state when it runs as a unit of Type=notify.
void NotifySystemd(const std::string& state) {
    // The service manager sets this variable for a unit that should report its state; without it
    // the call does nothing, as in a terminal.
    const char* path = std::getenv("NOTIFY_SOCKET");
    if (!path || !*path) return;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::size_t len = std::strlen(path);
    // The path must leave room for the closing zero, so one that fills sun_path is refused, not
    // cut short.
    if (len >= sizeof addr.sun_path) return;
    std::memcpy(addr.sun_path, path, len);
    // The address length given to sendto counts just the bytes of the name, because in an abstract
    // name trailing zeros would be part of it.
    if (addr.sun_path[0] == '@') addr.sun_path[0] = '\0'; // an abstract socket
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    ::sendto(fd, state.data(), state.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&addr),
             static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + len));
    ::close(fd);
}

// Rethrowing is the way to reach the object behind an exception_ptr; what is not a std::exception
// has no text to ask for.
std::string TextOf(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "unknown exception";
    }
}

// Carries signal numbers from the handler to the watcher thread in RunForeground; -1 means there
// is no pipe.
int g_signalPipe[2] = {-1, -1};

// A signal handler may not lock a mutex, so it cannot queue a request itself; write is allowed
// here. errno is put back because the interrupted code may be about to read it.
extern "C" void OnServiceSignal(int sig) {
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(sig);
    if (g_signalPipe[1] >= 0) [[maybe_unused]]
        ssize_t n = ::write(g_signalPipe[1], &b, 1);
    errno = saved;
}

} // namespace

const char* StatusName(TCurrentStatus status) {
    switch (status) {
    case TCurrentStatus::csStopped:
        return "stopped";
    case TCurrentStatus::csStartPending:
        return "start pending";
    case TCurrentStatus::csStopPending:
        return "stop pending";
    case TCurrentStatus::csRunning:
        return "running";
    case TCurrentStatus::csContinuePending:
        return "continue pending";
    case TCurrentStatus::csPausePending:
        return "pause pending";
    case TCurrentStatus::csPaused:
        return "paused";
    }
    return "?";
}

// The mutex guards the queue, status, running, exit code and error text. The paused flag is
// changed by Start before the thread exists and then by the service thread, and terminated is
// atomic so that it can be polled without the lock.
struct TService::Impl {
    mutable std::mutex mutex;
    mutable std::condition_variable statusChanged;
    TEvent requestEvent{false, false};
    std::deque<Request> requests;
    TCurrentStatus status = TCurrentStatus::csStopped;
    std::atomic<bool> terminated{false};
    bool paused = false;
    bool running = false;
    std::thread thread;
    int exitCode = 0;
    // Holds the text of the latest exception from a handler. One thrown by a pause or stop handler
    // is recorded here but leaves the exit code at 0.
    std::string error;

    void SetStatus(TCurrentStatus s) {
        {
            std::lock_guard lock(mutex);
            status = s;
        }
        statusChanged.notify_all();
    }
};

TService::TService(std::string name, std::string displayName)
    : impl_(std::make_unique<Impl>()), name_(std::move(name)), displayName_(std::move(displayName)) {}

TService::~TService() {
    if (impl_->thread.joinable()) {
        // A thread cannot join itself, and destroying a std::thread that is still joinable would
        // end the process, hence the detach in the other case.
        if (impl_->thread.get_id() != std::this_thread::get_id()) {
            Stop();
            impl_->thread.join();
        } else {
            impl_->thread.detach();
        }
    }
}

bool TService::Start() {
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->running) return false;
        // Set under the same lock as the test, so of two simultaneous calls only one starts a
        // thread. From here on Push accepts requests, and they wait in the queue until OnStart is
        // done.
        impl_->running = true;
        impl_->requests.clear();
        impl_->terminated = false;
        impl_->paused = false;
        impl_->exitCode = 0;
        impl_->error.clear();
        impl_->status = TCurrentStatus::csStartPending;
    }
    impl_->statusChanged.notify_all();
    // Assigning to a std::thread that is still joinable would end the process.
    if (impl_->thread.joinable()) impl_->thread.join(); // the thread of an earlier run
    // Drops a signal left over from the earlier run. A request queued just before this is not
    // lost, since ProcessRequests looks at the queue before it waits.
    impl_->requestEvent.ResetEvent();
    impl_->thread = std::thread([this] {
        bool started = true;
        if (OnStart) {
            try {
                OnStart(*this, started);
            } catch (...) {
                // An exception counts as a refusal, whatever the handler had put in the flag:
                // OnExecute is skipped and the exit code becomes 1.
                started = false;
                std::lock_guard lock(impl_->mutex);
                impl_->error = TextOf(std::current_exception());
            }
        }
        if (started) {
            impl_->SetStatus(TCurrentStatus::csRunning);
            NotifySystemd("READY=1");
            try {
                if (OnExecute) {
                    OnExecute(*this);
                } else {
                    ProcessRequests(true);
                }
                // Takes requests that came in after the last pass, so a late stop still reaches
                // OnStop; a pause taken here holds the thread until it is continued or stopped.
                ProcessRequests(false);
            } catch (...) {
                std::lock_guard lock(impl_->mutex);
                impl_->error = TextOf(std::current_exception());
                impl_->exitCode = 1;
            }
            NotifySystemd("STOPPING=1");
        } else {
            std::lock_guard lock(impl_->mutex);
            impl_->exitCode = 1;
        }
        impl_->terminated = true;
        {
            // Both change under one lock, so a caller woken by either finds the other already set.
            std::lock_guard lock(impl_->mutex);
            impl_->running = false;
            impl_->status = TCurrentStatus::csStopped;
        }
        impl_->statusChanged.notify_all();
    });
    return true;
}

namespace {
// Requests to a service that is not running are dropped. The event is set after the push, so the
// woken thread finds the request in the queue.
void Push(TService::Impl& impl, Request r) {
    {
        std::lock_guard lock(impl.mutex);
        if (!impl.running) return;
        impl.requests.push_back(r);
    }
    impl.requestEvent.SetEvent();
}
} // namespace

void TService::Stop() {
    Push(*impl_, Request::Stop);
}
void TService::Pause() {
    Push(*impl_, Request::Pause);
}
void TService::Continue() {
    Push(*impl_, Request::Continue);
}
void TService::Shutdown() {
    Push(*impl_, Request::Shutdown);
}

TCurrentStatus TService::Status() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->status;
}

// The status is tested only when the waiter gets the lock, so a short-lived one such as
// csPausePending can pass unseen.
bool TService::WaitForStatus(TCurrentStatus status, int realLimitMs) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->statusChanged.wait_for(lock, std::chrono::milliseconds(realLimitMs),
                                         [&] { return impl_->status == status; });
}

void TService::WaitForStop() {
    {
        std::unique_lock lock(impl_->mutex);
        impl_->statusChanged.wait(lock, [&] { return !impl_->running; });
    }
    if (impl_->thread.joinable() && impl_->thread.get_id() != std::this_thread::get_id())
        impl_->thread.join();
}

int TService::ExitCode() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->exitCode;
}

std::string TService::ErrorText() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->error;
}

bool TService::Terminated() const {
    return impl_->terminated.load();
}

void TService::ProcessRequests(bool waitForMessage) {
    // The flag comes in as true, so a missing handler means consent. After an exception it keeps
    // its last value: an OnStop that throws without touching it still stops the service.
    auto call = [this](const auto& handler, bool& flag) {
        if (!handler) return;
        try {
            handler(*this, flag);
        } catch (...) {
            std::lock_guard lock(impl_->mutex);
            impl_->error = TextOf(std::current_exception());
        }
    };
    for (;;) {
        for (;;) {
            Request r;
            {
                std::lock_guard lock(impl_->mutex);
                if (impl_->requests.empty()) break;
                r = impl_->requests.front();
                impl_->requests.pop_front();
            }
            // Once a stop is taken, the rest of the queue is emptied without calling handlers.
            if (impl_->terminated) continue;
            const TCurrentStatus before = Status();
            switch (r) {
            case Request::Stop: {
                if (!allowStop_) break;
                impl_->SetStatus(TCurrentStatus::csStopPending);
                bool stopped = true;
                call(OnStop, stopped);
                if (stopped) {
                    impl_->terminated = true;
                } else {
                    // A refused stop returns to the earlier status; a paused service shows
                    // csPaused again and keeps waiting below.
                    impl_->SetStatus(before);
                }
                break;
            }
            // Unlike a stop, this ignores allowStop_ and gives the handler no flag to refuse with.
            case Request::Shutdown:
                impl_->SetStatus(TCurrentStatus::csStopPending);
                if (OnShutdown) {
                    try {
                        OnShutdown(*this);
                    } catch (...) {
                        std::lock_guard lock(impl_->mutex);
                        impl_->error = TextOf(std::current_exception());
                    }
                }
                impl_->terminated = true;
                break;
            case Request::Pause: {
                if (!allowPause_ || impl_->paused) break;
                impl_->SetStatus(TCurrentStatus::csPausePending);
                bool paused = true;
                call(OnPause, paused);
                impl_->paused = paused;
                impl_->SetStatus(paused ? TCurrentStatus::csPaused : before);
                break;
            }
            case Request::Continue: {
                if (!impl_->paused) break;
                impl_->SetStatus(TCurrentStatus::csContinuePending);
                bool continued = true;
                call(OnContinue, continued);
                impl_->paused = !continued;
                impl_->SetStatus(continued ? TCurrentStatus::csRunning : TCurrentStatus::csPaused);
                break;
            }
            }
        }
        if (impl_->terminated) return;
        // With waitForMessage the loop goes on after each request and ends only on termination,
        // which keeps a service without OnExecute alive.
        if (!impl_->paused && !waitForMessage) return;
        impl_->requestEvent.WaitFor(INFINITE);
    }
}

bool TService::Sleep(std::uint32_t ms) {
    // The deadline is fixed once, so paused time counts: Sleep(1000) paused after 400 ms and
    // continued 5000 ms later returns at once.
    const TimePoint deadline = ms == INFINITE ? kForever : DeadlineAfter(Milliseconds(ms));
    for (;;) {
        // Requests come before the deadline test, so a pending stop wins over a sleep that has run
        // out.
        ProcessRequests(false);
        if (Terminated()) return false;
        if (MonotonicNow() >= deadline) return true;
        impl_->requestEvent.WaitUntil(deadline);
    }
}

int TService::RunForeground() {
    SetProgramKind(ProgramKind::Service);
    if (::pipe2(g_signalPipe, O_CLOEXEC) != 0) g_signalPipe[0] = g_signalPipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = OnServiceSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    struct sigaction previous[4];
    const int signals[4] = {SIGTERM, SIGINT, SIGUSR1, SIGUSR2};
    for (int i = 0; i < 4; ++i)
        ::sigaction(signals[i], &action, &previous[i]);

    std::thread watcher([this] {
        for (;;) {
            unsigned char b = 0;
            const ssize_t n = ::read(g_signalPipe[0], &b, 1);
            if (n < 0 && errno == EINTR) continue;
            // Zero is no signal number, so it serves as the end mark; a failed read or a closed
            // pipe ends the watcher too.
            if (n <= 0 || b == 0) return;
            if (b == SIGTERM || b == SIGINT)
                Stop();
            else if (b == SIGUSR1)
                Pause();
            else if (b == SIGUSR2)
                Continue();
        }
    });
    Start();
    WaitForStop();

    const unsigned char end = 0;
    if (g_signalPipe[1] >= 0) [[maybe_unused]]
        ssize_t n = ::write(g_signalPipe[1], &end, 1);
    // The watcher must be gone before the pipe is closed, or it could read from a descriptor
    // number already reused.
    watcher.join();
    // The earlier handlers return before the pipe closes, so a late signal does not write to a
    // closed descriptor.
    for (int i = 0; i < 4; ++i)
        ::sigaction(signals[i], &previous[i], nullptr);
    ::close(g_signalPipe[0]);
    ::close(g_signalPipe[1]);
    g_signalPipe[0] = g_signalPipe[1] = -1;
    return ExitCode();
}

} // namespace os
