/*
 * Supplies time and blocking waits through one replaceable clock. A wait or sleep is turned into a
 * deadline and handed to the installed clock, which blocks on the event's own mutex and condition
 * variable. On the fake clock a blocked thread is entered in a registry of sleepers; moving time
 * takes the due ones out and notifies their events, so that they test the time again. Advancing
 * also runs the loops of the calling thread at each stop. The registry mutex is taken before an
 * event's mutex, and the fake monotonic time is atomic so that it can be read under either.
 */
#include "os/Clock.h"

#include "os/LoopHooks.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace os {

Duration Milliseconds(std::uint32_t ms) {
    return std::chrono::milliseconds(ms);
}

Clock::~Clock() = default;

bool Clock::IdleAdvance(TimePoint) {
    return false;
}

// ---- real clock -------------------------------------------------------------------------------------

TimePoint RealClock::Monotonic() const {
    return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
}

SystemTime RealClock::System() const {
    return std::chrono::time_point_cast<Duration>(std::chrono::system_clock::now());
}

bool RealClock::WaitEvent(TEvent& event, TimePoint deadline) {
    std::unique_lock lock(event.mutex_);
    // Waiting for ever has its own untimed wait, so the largest time point never enters the
    // library's deadline arithmetic.
    if (deadline == kForever) {
        event.cv_.wait(lock, [&] { return event.signaled_; });
    } else {
        event.cv_.wait_until(lock, deadline, [&] { return event.signaled_; });
    }
    // The flag is read once more under the lock, so an event set just as the deadline came still
    // counts as signalled.
    return event.TakeLocked();
}

// ---- fake clock -------------------------------------------------------------------------------------

struct FakeClock::Impl {
    struct Sleeper {
        // Identifies one wait rather than one event: several threads may wait on the same event,
        // so the pointer would not tell their entries apart.
        std::uint64_t id;
        TEvent* event;
        TimePoint deadline;
    };

    // Guards everything below except mono, which is written only under it but read without it.
    mutable std::mutex mutex;
    mutable std::condition_variable sleepersChanged;
    // Monotonic time, readable without the lock (sleepers read it while holding their event's lock).
    std::atomic<Duration::rep> mono{std::chrono::duration_cast<Duration>(std::chrono::hours(1000)).count()};
    SystemTime system;
    bool autoAdvance = false;
    std::uint64_t nextId = 1;
    std::vector<Sleeper> sleepers;

    // Moves time to t (never back) and wakes the sleepers due by then. Called without the lock.
    void MoveTo(TimePoint t) {
        std::vector<TEvent*> due;
        {
            std::lock_guard lock(mutex);
            const TimePoint now = Mono();
            if (t > now) {
                // Wall time moves by the same step as monotonic time, from wherever SetSystem left
                // it: at 09:00:00 a step of 2 s gives 09:00:02.
                system += t - now;
                mono.store(t.time_since_epoch().count(), std::memory_order_release);
            }
            // Read again because t may lie in the past; time then stays where it was, and the
            // sleepers are tested against the unchanged time.
            const TimePoint current = Mono();
            // Due sleepers leave the list at once, so that Sleepers() drops before they run again.
            // Their events are notified under the registry lock: a sleeper leaves the list only under it,
            // so the event outlives the notification.
            auto it = std::remove_if(sleepers.begin(), sleepers.end(), [&](const Sleeper& s) {
                if (s.deadline <= current) {
                    due.push_back(s.event);
                    return true;
                }
                return false;
            });
            sleepers.erase(it, sleepers.end());
            for (TEvent* e : due) {
                e->Notify();
            }
            if (!due.empty()) sleepersChanged.notify_all();
        }
    }

    TimePoint Mono() const { return TimePoint(Duration(mono.load(std::memory_order_acquire))); }

    // Untimed waits are registered with kForever, so they never lower the minimum. An empty list
    // gives kForever too.
    TimePoint NextSleeperDeadline() const {
        std::lock_guard lock(mutex);
        TimePoint next = kForever;
        for (const Sleeper& s : sleepers)
            next = std::min(next, s.deadline);
        return next;
    }
};

FakeClock::FakeClock(SystemTime start) : impl_(std::make_unique<Impl>()) {
    impl_->system = start;
}

// Defined here because unique_ptr needs the complete Impl to delete it.
FakeClock::~FakeClock() = default;

SystemTime FakeClock::DefaultStart() {
    // 2024-01-15 09:00:00 UTC
    return SystemTime(std::chrono::seconds(1705309200));
}

SystemTime FakeClock::LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    // The tm structure counts years from 1900 and months from 0, so May 2024 becomes 124 and 4.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value lets mktime work out from the time zone whether daylight saving time
    // applies on that date.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    return SystemTime(std::chrono::seconds(t));
}

TimePoint FakeClock::Monotonic() const {
    return impl_->Mono();
}

SystemTime FakeClock::System() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->system;
}

bool FakeClock::WaitEvent(TEvent& event, TimePoint deadline) {
    if (deadline != kForever && AutoAdvance() && detail::IsLoopThread()) {
        // Nobody else moves time for the main thread: a timed wait there ends at its deadline at once
        // (an event already signalled still wins).
        {
            std::lock_guard elock(event.mutex_);
            if (event.TakeLocked()) return true;
        }
        // The event's lock is released before this call: MoveTo takes the registry lock first and
        // may notify this very event for another thread. Only time moves here; timers that become
        // due on the way run at the next pass of their loop.
        impl_->MoveTo(deadline);
        std::lock_guard elock(event.mutex_);
        return event.TakeLocked();
    }
    std::uint64_t id = 0;
    {
        std::lock_guard lock(impl_->mutex);
        // The deadline test and the registration share one hold of the registry lock. MoveTo needs
        // the same lock, so time cannot step past the deadline between the two and leave the
        // sleeper unnoticed.
        if (deadline <= impl_->Mono()) {
            std::lock_guard elock(event.mutex_);
            return event.TakeLocked();
        }
        id = impl_->nextId++;
        impl_->sleepers.push_back({id, &event, deadline});
        impl_->sleepersChanged.notify_all();
    }
    bool result = false;
    {
        std::unique_lock elock(event.mutex_);
        // MoveTo stores the new time before it takes the event's lock to notify, and the event's lock is
        // held here between the test and the wait, so no wake-up is lost. The registry lock is never
        // taken while the event's lock is held (MoveTo takes them the other way round).
        event.cv_.wait(elock, [&] { return event.signaled_ || Monotonic() >= deadline; });
        result = event.TakeLocked();
    }
    {
        std::lock_guard lock(impl_->mutex);
        // MoveTo has already removed the entry when the deadline woke this thread; after a signal
        // it is usually still there. It must go before returning, since it points to an event the
        // caller may destroy next.
        auto it = std::find_if(impl_->sleepers.begin(), impl_->sleepers.end(),
                               [&](const Impl::Sleeper& s) { return s.id == id; });
        if (it != impl_->sleepers.end()) {
            impl_->sleepers.erase(it);
            impl_->sleepersChanged.notify_all();
        }
    }
    return result;
}

bool FakeClock::IdleAdvance(TimePoint deadline) {
    if (!AutoAdvance() || deadline == kForever) return false;
    const TimePoint now = Monotonic();
    // A deadline already reached needs no move, but the result is still true, so that the caller
    // makes another pass instead of blocking.
    if (deadline > now) Advance(deadline - now);
    return true;
}

// Walks from one due time to the next instead of jumping to the target. With a 100 ms timer armed
// now, a step of 250 ms stops at 100 and 200, then ends at 250. The next stop is worked out afresh
// each time, so timers armed by a handler inside the span are met too.
void FakeClock::Advance(Duration d) {
    if (d < Duration::zero()) d = Duration::zero();
    const TimePoint target = Monotonic() + d;
    // The smallest time point lets the first step take a timer that is already overdue; MoveTo
    // does not go back for it.
    TimePoint previous = TimePoint::min();
    for (;;) {
        const TimePoint next = std::min(impl_->NextSleeperDeadline(), detail::NextDueOnThisThread());
        // A step that does not move forward means nothing more is due before the target.
        if (next > target || next <= previous) break;
        previous = next;
        impl_->MoveTo(next);
        detail::ProcessLoopsOnThisThread();
        if (next == target) break;
    }
    impl_->MoveTo(target);
    detail::ProcessLoopsOnThisThread();
}

void FakeClock::SetSystem(SystemTime t) {
    std::lock_guard lock(impl_->mutex);
    impl_->system = t;
}

void FakeClock::SetAutoAdvance(bool on) {
    std::lock_guard lock(impl_->mutex);
    impl_->autoAdvance = on;
}

bool FakeClock::AutoAdvance() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->autoAdvance;
}

std::size_t FakeClock::Sleepers() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->sleepers.size();
}

// The limit runs on real time, because the fake time may stand still while the test waits.
bool FakeClock::WaitForSleepers(std::size_t n, std::chrono::milliseconds realLimit) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->sleepersChanged.wait_for(lock, realLimit, [&] { return impl_->sleepers.size() >= n; });
}

// ---- the installed clock ----------------------------------------------------------------------------

namespace {
// A local static is built on first use, so the clock also works for code that runs during static
// initialization.
RealClock& TheRealClock() {
    static RealClock clock;
    return clock;
}
std::atomic<Clock*> g_clock{nullptr};
} // namespace

Clock& CurrentClock() {
    Clock* c = g_clock.load(std::memory_order_acquire);
    return c ? *c : TheRealClock();
}

// Stores the pointer without taking ownership, so the clock must outlive its installation. The
// hook looks up the current clock at each call instead of capturing this one.
Clock* InstallClock(Clock* clock) {
    Clock* previous = g_clock.exchange(clock, std::memory_order_acq_rel);
    if (clock) {
        rtl::SetNowHook([] { return ToLocalDateTime(CurrentClock().System()); });
    } else {
        rtl::SetNowHook({});
    }
    return previous;
}

rtl::TDateTime ToLocalDateTime(SystemTime t) {
    const auto sinceEpoch = t.time_since_epoch();
    // Rounding down keeps the milliseconds from going negative before 1970: -0.5 s becomes second
    // -1 plus 500 ms, where truncation would give second 0 and -500 ms.
    const auto secs = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - secs).count();
    const std::time_t tt = static_cast<std::time_t>(secs.count());
    std::tm tm{};
    localtime_r(&tt, &tm);
    return rtl::EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                               static_cast<int>(ms));
}

SystemTime FromLocalDateTime(rtl::TDateTime local) {
    int y, mo, d, h, mi, s, ms;
    rtl::DecodeDateTime(local, y, mo, d, h, mi, s, ms);
    return FakeClock::LocalTime(y, mo, d, h, mi, s) + std::chrono::milliseconds(ms);
}

TimePoint MonotonicNow() {
    return CurrentClock().Monotonic();
}
SystemTime SystemNow() {
    return CurrentClock().System();
}

std::uint64_t GetTickCount64() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(MonotonicNow().time_since_epoch()).count());
}

std::uint32_t GetTickCount() {
    // Keeps the low 32 bits, so the count wraps to 0 after about 49.7 days. Unsigned subtraction
    // of two counts still gives the right distance across one wrap.
    return static_cast<std::uint32_t>(GetTickCount64());
}

TimePoint DeadlineAfter(Duration d) {
    const TimePoint now = MonotonicNow();
    // Comparing with the room left avoids overflow in the addition. If the largest value is M and
    // now is 10, a duration of M - 5 exceeds M - 10 and becomes kForever.
    if (d >= kForever - now) return kForever;
    return now + d;
}

void SleepFor(Duration d) {
    // Nobody else can reach this event, so the wait ends only at its deadline. Going through an
    // event makes the sleep visible to a fake clock.
    TEvent never;
    never.WaitForDuration(d);
}

void Sleep(std::uint32_t ms) {
    if (ms == 0) {
        std::this_thread::yield();
        return;
    }
    TEvent never;
    never.WaitFor(ms);
}

// ---- events -----------------------------------------------------------------------------------------

TEvent::TEvent(bool manualReset, bool initialState) : manualReset_(manualReset), signaled_(initialState) {}

TEvent::~TEvent() = default;

void TEvent::SetEvent() {
    std::lock_guard lock(mutex_);
    signaled_ = true;
    // All waiters wake even for an auto-reset event: the first to get the lock clears the flag in
    // TakeLocked, and the others find it false and keep waiting.
    cv_.notify_all();
}

void TEvent::ResetEvent() {
    std::lock_guard lock(mutex_);
    signaled_ = false;
}

bool TEvent::IsSet() const {
    std::lock_guard lock(mutex_);
    return signaled_;
}

void TEvent::Notify() {
    std::lock_guard lock(mutex_);
    cv_.notify_all();
}

bool TEvent::TakeLocked() {
    if (!signaled_) return false;
    if (!manualReset_) signaled_ = false;
    return true;
}

TWaitResult TEvent::WaitFor(std::uint32_t ms) {
    // INFINITE must be mapped before conversion; as a plain number it would mean a wait of about
    // 49.7 days.
    return WaitUntil(ms == INFINITE ? kForever : DeadlineAfter(Milliseconds(ms)));
}

TWaitResult TEvent::WaitForDuration(Duration d) {
    return WaitUntil(DeadlineAfter(d));
}

TWaitResult TEvent::WaitUntil(TimePoint deadline) {
    return CurrentClock().WaitEvent(*this, deadline) ? TWaitResult::wrSignaled : TWaitResult::wrTimeout;
}

} // namespace os

namespace os {
void FakeClock::SetLocalDateTime(rtl::TDateTime local) {
    SetSystem(FromLocalDateTime(local));
}
} // namespace os
