/*
 * Runs posted calls and timers on the thread that owns a loop, and lets that thread sleep until
 * there is more to do. Other threads append to a queue under the loop's mutex and then signal it;
 * a pass takes out what is ready and runs it with the mutex released, so handlers may post, change
 * timers or start nested loops. Running levels repeat such passes and, when one finds nothing,
 * sleep until the earliest timer or their own deadline. Timers and loops share their state through
 * shared pointers, so either may be destroyed first. A registry of loops lets the fake clock find
 * those of the calling thread.
 */
#include "os/EventLoop.h"

#include "os/LoopHooks.h"
#include "rtl/Exception.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <thread>
#include <vector>

namespace os {

// Held by the timer, by the loop's list and, during a pass, by the list of due timers, so it
// survives the destruction of the timer. The loop's mutex guards its fields.
struct Timer::State {
    Timer* owner = nullptr; // null once the timer is destroyed
    std::uint32_t interval = 1000;
    bool enabled = true;
    bool oneShot = false;
    bool firing = false;
    TimePoint due = kForever;
    // Order of arming; decides which of two timers with the same due time fires first.
    std::uint64_t seq = 0;

    // A firing timer does not count, so a nested loop opened by its handler neither runs it again
    // nor wakes for its due time.
    bool Armed() const { return owner && enabled && interval > 0 && !firing; }
};

namespace {
std::atomic<LoopBackend*> g_backend{nullptr};
} // namespace

LoopBackend::~LoopBackend() = default;

LoopBackend* InstallLoopBackend(LoopBackend* backend) {
    return g_backend.exchange(backend);
}

LoopBackend* CurrentLoopBackend() {
    return g_backend.load();
}

struct EventLoop::Impl {
    std::thread::id owner = std::this_thread::get_id();
    std::atomic<bool> isMain{false}; // the main loop: the backend's waits are its waits
    mutable std::mutex mutex;
    std::deque<std::function<void()>> posted;
    std::vector<std::shared_ptr<Timer::State>> timers;
    std::uint64_t nextSeq = 1;
    // Auto reset: a signal given while the loop is busy stays set until the next wait takes it, so
    // that wait returns at once.
    TEvent wake{false, false};
    std::atomic<bool> quit{false};
    std::atomic<int> exitCode{0};
    std::atomic<int> depth{0};

    // Call with the loop's mutex held, which guards nextSeq and the timer. The count starts afresh
    // from now, and a disabled timer or a zero interval gets kForever.
    void Arm(Timer::State& t, TimePoint now) {
        t.seq = nextSeq++;
        t.due = (t.enabled && t.interval > 0) ? now + Milliseconds(t.interval) : kForever;
        // A loop idling on another thread looks again at its next due time.
        if (std::this_thread::get_id() != owner) Signal();
    }

    // Wakes the loop wherever it sleeps: on its event or, for the main loop, in the backend.
    void Signal() {
        wake.SetEvent();
        if (isMain.load(std::memory_order_relaxed)) {
            if (LoopBackend* b = g_backend.load()) b->Wake();
        }
    }

    LoopBackend* Backend() const { return isMain.load(std::memory_order_relaxed) ? g_backend.load() : nullptr; }

    // The idle wait of a loop pass: in the backend on the real clock, otherwise on the loop's event.
    void IdleWait(TimePoint until) {
        LoopBackend* b = Backend();
        // The backend sleeps by the real clock, so it can stand in for the event only while that
        // clock is installed. A fake clock has to see the wait as a sleeper of its own.
        if (b && dynamic_cast<RealClock*>(&CurrentClock())) {
            // A post that came before this wait also signalled the backend, so nothing is lost.
            wake.ResetEvent();
            b->WaitUntil(until);
            return;
        }
        wake.WaitUntil(until);
    }

    // An overdue timer gives a time in the past, which makes the following wait end at once.
    TimePoint NextDue() const {
        std::lock_guard lock(mutex);
        TimePoint next = kForever;
        for (const auto& t : timers) {
            if (t->Armed()) next = std::min(next, t->due);
        }
        return next;
    }
};

namespace {

// Guards the list of loops. It is not held while handlers run, since a handler may create or
// destroy a loop.
std::mutex g_registryMutex;

std::vector<EventLoop*>& LoopObjects() {
    static std::vector<EventLoop*> loops;
    return loops;
}

std::atomic<EventLoop*> g_main{nullptr};
// The thread that loaded this library: the process's main thread, even if a worker asks for the main
// loop first.
const std::thread::id g_processMainThread = std::this_thread::get_id();
// Lets only one thread build the main loop; once g_main is set, callers no longer take this lock.
std::mutex g_mainMutex;

// What Send queues: runs the call once, or reports that the loop went away without running it.
struct SendTask {
    std::function<void()> call;
    std::exception_ptr error;
    // Manual reset, so the finish stays visible even when the call ends before the sender begins
    // to wait.
    TEvent done{true, false};
};

// Owned by the queued call. When the last copy of that call goes without having run, the
// destructor stores the error and then wakes the sender, which reads the error only after the
// event.
struct SendGuard {
    std::shared_ptr<SendTask> task;
    bool ran = false;
    ~SendGuard() {
        if (!ran) {
            task->error = std::make_exception_ptr(
                rtl::EInvalidOperation("The event loop was destroyed before it ran the call"));
            task->done.SetEvent();
        }
    }
};

} // namespace

EventLoop::EventLoop() : impl_(std::make_shared<Impl>()) {
    std::lock_guard lock(g_registryMutex);
    LoopObjects().push_back(this);
}

EventLoop::~EventLoop() {
    {
        std::lock_guard lock(g_registryMutex);
        auto& objs = LoopObjects();
        objs.erase(std::remove(objs.begin(), objs.end(), this), objs.end());
    }
    // Declared outside the locked block so that the calls are destroyed after the mutex is
    // released; their destructors may run other code, such as that of SendGuard.
    std::deque<std::function<void()>> pending;
    {
        std::lock_guard lock(impl_->mutex);
        pending.swap(impl_->posted);
        // Without an owner a timer is no longer armed, so a Timer object that outlives the loop
        // stays silent.
        for (auto& t : impl_->timers)
            t->owner = nullptr;
        impl_->timers.clear();
    }
    // Dropping the pending calls releases the senders that still wait for theirs.
}

EventLoop& EventLoop::Main() {
    EventLoop* loop = g_main.load(std::memory_order_acquire);
    if (loop) return *loop;
    std::lock_guard lock(g_mainMutex);
    loop = g_main.load(std::memory_order_acquire);
    if (!loop) {
        // Lives as long as the process: threads may still post to it while static objects go away.
        loop = new EventLoop();
        // The constructor recorded the calling thread, which may be a worker. Owner and main flag
        // are corrected before the pointer is published, so other threads never see them half set.
        loop->impl_->owner = g_processMainThread;
        loop->impl_->isMain.store(true);
        g_main.store(loop, std::memory_order_release);
    }
    return *loop;
}

bool EventLoop::IsMainThread() {
    return Main().IsOwnerThread();
}

bool EventLoop::IsOwnerThread() const {
    return std::this_thread::get_id() == impl_->owner;
}

void EventLoop::Post(std::function<void()> call) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->posted.push_back(std::move(call));
    }
    // Signalled after the call is in the queue, so a loop that wakes finds it there.
    impl_->Signal();
}

void EventLoop::Send(std::function<void()> call) {
    // Queuing here would block for ever, because the thread that has to run the call would be the
    // one waiting for it.
    if (IsOwnerThread()) {
        call();
        return;
    }
    auto task = std::make_shared<SendTask>();
    task->call = std::move(call);
    // Shared because std::function needs a copyable callable; the guard's destructor must act
    // once, not for each copy.
    auto guard = std::make_shared<SendGuard>();
    guard->task = task;
    Post([guard] {
        // Set before the call, so that one which throws still counts as run and its own exception
        // reaches the sender.
        guard->ran = true;
        try {
            guard->task->call();
        } catch (...) {
            guard->task->error = std::current_exception();
        }
        guard->task->done.SetEvent();
    });
    // Leaves the queued call as the sole owner of the guard. With this reference kept, dropping
    // the queue would not destroy the guard, and the wait below would never end.
    guard.reset();
    task->done.WaitFor(INFINITE);
    if (task->error) std::rethrow_exception(task->error);
}

bool EventLoop::ProcessPosted() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(impl_->mutex);
        // Taking the whole queue at once ends the batch: calls posted by these calls wait for the
        // next pass, so a call that posts itself again cannot keep the timers from their turn.
        batch.swap(impl_->posted);
    }
    if (batch.empty()) return false;
    while (!batch.empty()) {
        std::function<void()> call = std::move(batch.front());
        // Removed before it runs, so a call that throws is not put back with the rest.
        batch.pop_front();
        try {
            call();
        } catch (...) {
            if (OnException) {
                OnException(std::current_exception());
            } else {
                // The rest of the batch goes back to the front of the queue, in order.
                std::lock_guard lock(impl_->mutex);
                // Works from the back so that the order holds: if A of A, B, C throws after
                // posting D, first C and then B go in front, leaving B, C, D.
                while (!batch.empty()) {
                    impl_->posted.push_front(std::move(batch.back()));
                    batch.pop_back();
                }
                throw;
            }
        }
    }
    return true;
}

bool EventLoop::ProcessMessages() {
    bool any = false;
    if (LoopBackend* b = impl_->Backend(); b && IsOwnerThread()) any = b->ProcessPending();
    // ProcessPosted stands on the left so that it runs even when the backend has already delivered
    // input.
    any = ProcessPosted() || any;

    // One reading serves the whole pass. Timers that come due while handlers run wait for the next
    // pass, so this one ends.
    const TimePoint now = MonotonicNow();
    std::vector<std::shared_ptr<Timer::State>> due;
    {
        std::lock_guard lock(impl_->mutex);
        for (const auto& t : impl_->timers) {
            if (t->Armed() && t->due <= now) due.push_back(t);
        }
    }
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
        return a->due != b->due ? a->due < b->due : a->seq < b->seq;
    });
    for (const auto& t : due) {
        std::function<void()> handler;
        {
            std::lock_guard lock(impl_->mutex);
            // An earlier handler may have changed or destroyed this timer.
            if (!t->Armed() || t->due > now) continue;
            if (t->oneShot) {
                // Disabled before the handler runs, so the handler can enable the timer again and
                // SetEnabled sees a change that arms it.
                t->enabled = false;
                t->due = kForever;
            } else {
                // Counting from the old due time keeps the rhythm despite a late pass. With
                // interval 100 and due 1000, a pass at 1030 gives 1100; at 1250 the result 1100 is
                // already past, so it becomes 1350.
                t->due += Milliseconds(t->interval);
                if (t->due <= now) t->due = now + Milliseconds(t->interval);
            }
            t->firing = true;
            // The copy keeps the function alive when the handler destroys its own timer.
            handler = t->owner->OnTimer;
        }
        any = true;
        auto finish = [&] {
            std::lock_guard lock(impl_->mutex);
            t->firing = false;
            // Periods that passed while the handler ran (a modal loop, say) are dropped.
            const TimePoint after = MonotonicNow();
            // A handler that ends at 1500 with the next due time at 1100 and interval 100 gets
            // 1600, not a burst of late calls. The owner test skips a timer destroyed meanwhile.
            if (t->owner && t->enabled && t->interval > 0 && t->due <= after) {
                t->due = after + Milliseconds(t->interval);
            }
        };
        try {
            if (handler) handler();
        } catch (...) {
            // The timer is released before the exception is passed on, otherwise it would stay
            // marked as firing and never run again. Due timers not yet reached keep their due time
            // for a later pass.
            finish();
            if (OnException) {
                OnException(std::current_exception());
                continue;
            }
            throw;
        }
        finish();
    }
    return any;
}

void EventLoop::ProcessPostedUntil(const std::function<bool()>& done) {
    for (;;) {
        if (done()) return;
        if (ProcessPosted()) continue;
        if (done()) return;
        // Waits on the event itself and not through IdleWait, because neither timers nor backend
        // input are handled here.
        impl_->wake.WaitFor(INFINITE);
    }
}

void EventLoop::RunUntilIdle() {
    // A call that always posts itself again would keep this from returning.
    while (ProcessMessages()) {
    }
}

namespace {
// Restores the level count on every way out, including an exception that leaves the loop.
struct DepthGuard {
    std::atomic<int>& depth;
    explicit DepthGuard(std::atomic<int>& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
};
} // namespace

// Shared by all running levels. The condition is tested before the quit flag, so it wins when both
// hold. After an empty pass both are tested again before sleeping, and anything signalled after
// that is kept by the wake event.
static bool RunLoop(EventLoop& loop, EventLoop::Impl& impl, const std::function<bool()>& done,
                    TimePoint deadline) {
    DepthGuard guard(impl.depth);
    for (;;) {
        if (done()) return true;
        if (impl.quit.load()) return false;
        if (loop.ProcessMessages()) continue;
        if (done()) return true;
        if (impl.quit.load()) return false;
        // A level with a deadline wakes for whichever comes first: with a timer due in 500 ms and
        // 200 ms left to wait, it sleeps 200 ms.
        const TimePoint wakeAt = std::min(impl.NextDue(), deadline);
        if (CurrentClock().IdleAdvance(wakeAt)) continue;
        impl.IdleWait(wakeAt);
    }
}

void EventLoop::WaitIdle() {
    const TimePoint wakeAt = impl_->NextDue();
    if (CurrentClock().IdleAdvance(wakeAt)) return;
    impl_->IdleWait(wakeAt);
}

int EventLoop::Run() {
    RunLoop(
        *this, *impl_, [] { return false; }, kForever);
    return impl_->exitCode.load();
}

bool EventLoop::RunUntil(const std::function<bool()>& done) {
    return RunLoop(*this, *impl_, done, kForever);
}

bool EventLoop::WaitFor(std::uint32_t ms) {
    // With a condition that never holds, this wait can end only by quitting and so returns false.
    if (ms == INFINITE) return RunUntil([] { return false; });
    return WaitForDuration(Milliseconds(ms));
}

bool EventLoop::WaitForDuration(Duration d) {
    const TimePoint deadline = DeadlineAfter(d);
    // The deadline serves twice: as the condition that ends the loop and as the latest time to
    // wake. A zero duration returns true at once, before any pass.
    return RunLoop(
        *this, *impl_, [&] { return MonotonicNow() >= deadline; }, deadline);
}

void EventLoop::Quit(int exitCode) {
    // The code is stored before the flag, so a loop that sees the flag reads the matching exit
    // code.
    impl_->exitCode.store(exitCode);
    impl_->quit.store(true);
    impl_->Signal();
}

bool EventLoop::QuitRequested() const {
    return impl_->quit.load();
}
int EventLoop::ExitCode() const {
    return impl_->exitCode.load();
}
void EventLoop::ClearQuit() {
    impl_->quit.store(false);
    impl_->exitCode.store(0);
}

void EventLoop::Wake() {
    impl_->Signal();
}

std::size_t EventLoop::Pending() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->posted.size();
}

int EventLoop::Depth() const {
    return impl_->depth.load();
}

TimePoint EventLoop::NextTimerDue() const {
    return impl_->NextDue();
}

// ---- timers -----------------------------------------------------------------------------------------

Timer::Timer(EventLoop& loop) : loop_(loop.impl_), state_(std::make_shared<State>()) {
    state_->owner = this;
    std::lock_guard lock(loop_->mutex);
    // A new timer is enabled with an interval of 1000 ms, so its count starts here, before OnTimer
    // is set. An empty OnTimer is skipped when the time comes.
    loop_->Arm(*state_, MonotonicNow());
    loop_->timers.push_back(state_);
}

Timer::~Timer() {
    std::lock_guard lock(loop_->mutex);
    // A pass that has already picked this timer as due sees the missing owner and skips it.
    state_->owner = nullptr;
    auto& timers = loop_->timers;
    timers.erase(std::remove(timers.begin(), timers.end(), state_), timers.end());
}

std::uint32_t Timer::Interval() const {
    std::lock_guard lock(loop_->mutex);
    return state_->interval;
}

void Timer::SetInterval(std::uint32_t ms) {
    std::lock_guard lock(loop_->mutex);
    // Setting the same value does not restart the count; only a change arms the timer again.
    if (state_->interval == ms) return;
    state_->interval = ms;
    loop_->Arm(*state_, MonotonicNow());
}

bool Timer::Enabled() const {
    std::lock_guard lock(loop_->mutex);
    return state_->enabled;
}

void Timer::SetEnabled(bool enabled) {
    std::lock_guard lock(loop_->mutex);
    // Enabling a timer that is already enabled leaves its due time alone. To restart the count,
    // disable it first.
    if (state_->enabled == enabled) return;
    state_->enabled = enabled;
    loop_->Arm(*state_, MonotonicNow());
}

bool Timer::OneShot() const {
    std::lock_guard lock(loop_->mutex);
    return state_->oneShot;
}

void Timer::SetOneShot(bool oneShot) {
    std::lock_guard lock(loop_->mutex);
    state_->oneShot = oneShot;
}

TimePoint Timer::Due() const {
    std::lock_guard lock(loop_->mutex);
    // Inside its own handler a periodic timer reports its next period here, although the loop
    // leaves it out of its idle wait.
    return (state_->enabled && state_->interval > 0) ? state_->due : kForever;
}

// ---- the fake clock's view of the loops ------------------------------------------------------------

namespace detail {

namespace {
// Returns a copy, so that callers can run handlers after the registry lock is released.
std::vector<EventLoop*> LoopsOnThisThread() {
    std::vector<EventLoop*> result;
    std::lock_guard lock(g_registryMutex);
    for (EventLoop* loop : LoopObjects()) {
        if (loop->IsOwnerThread()) result.push_back(loop);
    }
    return result;
}
} // namespace

bool IsLoopThread() {
    // The main thread counts even before it has a loop, so a timed wait there under an
    // auto-advancing clock does not block.
    if (std::this_thread::get_id() == g_processMainThread) return true;
    return !LoopsOnThisThread().empty();
}

TimePoint NextDueOnThisThread() {
    TimePoint next = kForever;
    for (EventLoop* loop : LoopsOnThisThread())
        next = std::min(next, loop->NextTimerDue());
    return next;
}

void ProcessLoopsOnThisThread() {
    for (EventLoop* loop : LoopsOnThisThread()) {
        // A handler may destroy another loop of this thread; only loops still registered run.
        bool alive = false;
        {
            std::lock_guard lock(g_registryMutex);
            auto& objs = LoopObjects();
            // Compares addresses only, so a loop destroyed in the meantime is not touched.
            alive = std::find(objs.begin(), objs.end(), loop) != objs.end();
        }
        if (alive) loop->ProcessMessages();
    }
}

} // namespace detail

} // namespace os
