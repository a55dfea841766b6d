#include "os/TThread.h"

#include "os/EventLoop.h"

#include <mutex>
#include <pthread.h>
#include <thread>

namespace os {

struct TThread::Impl {
    std::thread thread;
    std::mutex mutex;
    std::exception_ptr fatal;
    TEvent done{true, false};
};

namespace {
thread_local TThread* t_current = nullptr;
}

TThread::TThread() : impl_(std::make_unique<Impl>()) {}

TThread::TThread(std::function<void(TThread&)> execute, bool createSuspended)
    : execute_(std::move(execute)), impl_(std::make_unique<Impl>()) {
    if (!createSuspended) Start();
}

TThread::~TThread() {
    if (!impl_->thread.joinable()) return;
    if (impl_->thread.get_id() == std::this_thread::get_id()) {
        // A FreeOnTerminate thread deleting itself at the end of its run.
        impl_->thread.detach();
        return;
    }
    Terminate();
    WaitDone();
    impl_->thread.join();
}

void TThread::WaitDone() {
    if (EventLoop::IsMainThread()) {
        // Let the worker's Synchronize calls (and OnTerminate) through while waiting.
        EventLoop::Main().ProcessPostedUntil([this] { return impl_->done.IsSet(); });
    } else {
        impl_->done.WaitFor(INFINITE);
    }
}

void TThread::Execute() {
    if (execute_) execute_(*this);
}

void TThread::Start() {
    if (started_.exchange(true)) throw EThread("Cannot call Start on a running or finished thread");
    // The new thread waits until its std::thread is stored: a thread that frees itself on termination
    // could otherwise delete this object while the assignment below is still writing into it.
    std::lock_guard lock(impl_->mutex);
    impl_->thread = std::thread([this] {
        { std::lock_guard started(impl_->mutex); }
        Run();
    });
}

void TThread::Terminate() {
    terminated_.store(true);
}

void TThread::SetName(std::string name) {
    name_ = std::move(name);
    if (impl_->thread.joinable()) {
        pthread_setname_np(impl_->thread.native_handle(), name_.substr(0, 15).c_str());
    }
}

std::exception_ptr TThread::FatalException() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->fatal;
}

TThread* TThread::Current() {
    return t_current;
}

void TThread::Run() {
    t_current = this;
    if (!name_.empty()) pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
    try {
        Execute();
    } catch (...) {
        std::lock_guard lock(impl_->mutex);
        impl_->fatal = std::current_exception();
    }
    if (OnTerminate) {
        try {
            Synchronize([this] { OnTerminate(*this); });
        } catch (...) {
            std::lock_guard lock(impl_->mutex);
            if (!impl_->fatal) impl_->fatal = std::current_exception();
        }
    }
    const bool freeSelf = freeOnTerminate_.load();
    // The main loop looks again at what it waits for (a loop waiting for this thread to end, say).
    EventLoop& main = EventLoop::Main();
    finished_.store(true);
    t_current = nullptr;
    if (freeSelf) {
        delete this;
        main.Wake();
        return;
    }
    // After this, the object may be gone at any moment (WaitFor returned to its owner).
    impl_->done.SetEvent();
    main.Wake();
}

int TThread::WaitFor() {
    if (t_current == this) throw EThread("A thread cannot wait for itself");
    if (!started_.load()) throw EThread("Cannot wait for a thread that was not started");
    if (freeOnTerminate_.load()) throw EThread("Cannot wait for a thread that frees itself");
    WaitDone();
    if (impl_->thread.joinable()) impl_->thread.join();
    return returnValue_.load();
}

void TThread::Synchronize(std::function<void()> call) {
    EventLoop& main = EventLoop::Main();
    if (main.IsOwnerThread()) {
        call();
        return;
    }
    main.Send(std::move(call));
}

void TThread::Queue(std::function<void()> call) {
    EventLoop& main = EventLoop::Main();
    if (main.IsOwnerThread()) {
        call();
        return;
    }
    main.Post(std::move(call));
}

} // namespace os
