/*
 * Guards the console's data with one mutex and passes display work to the main thread through a
 * replaceable poster, which has a mutex of its own.
 */
#include "remote/ConsoleState.h"

#include "os/TThread.h"

namespace remote {

ConsoleState::ConsoleState() = default;
ConsoleState::~ConsoleState() = default;

void ConsoleState::Change(const std::function<void(Data&)>& fn) {
    {
        std::lock_guard lock(mutex_);
        fn(data_);
    }
    // Posted after the lock is released: a poster may run the call at once, and a handler that
    // calls Snapshot would otherwise deadlock on the non-recursive mutex.
    if (OnChanged) ToMainThread(OnChanged);
}

void ConsoleState::Read(const std::function<void(const Data&)>& fn) const {
    std::lock_guard lock(mutex_);
    fn(data_);
}

ConsoleState::Data ConsoleState::Snapshot() const {
    std::lock_guard lock(mutex_);
    return data_;
}

void ConsoleState::ToMainThread(std::function<void()> call) {
    std::function<void(std::function<void()>)> poster;
    {
        std::lock_guard lock(posterMutex_);
        // Copied so that the poster runs outside posterMutex_ and may itself call ToMainThread or
        // SetPoster.
        poster = poster_;
    }
    if (poster)
        poster(std::move(call));
    else
        os::TThread::Queue(std::move(call));
}

void ConsoleState::SetPoster(std::function<void(std::function<void()>)> poster) {
    std::lock_guard lock(posterMutex_);
    poster_ = std::move(poster);
}

} // namespace remote
