#pragma once
// Worker threads in the manner of the class library's TThread.
//
// A thread runs Execute (override it, or pass a function) on its own system thread. Terminate only asks
// it to stop: Execute looks at Terminated() between steps. Synchronize runs a call on the main thread
// and waits for it; Queue hands a call to the main thread and goes on. After Execute, OnTerminate runs
// on the main thread (through Synchronize); then a FreeOnTerminate thread deletes itself.
//
// An exception that leaves Execute ends the thread and is kept in FatalException().
// WaitFor on the main thread lets the main loop's posted calls run while it waits, so a worker that
// synchronizes with the main thread cannot dead-lock against it.
//
// Destroying a thread that still runs terminates it and waits for it. A subclass whose Execute uses
// its own members must wait in its own destructor (Terminate(); WaitFor();) before they go away.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "rtl/Exception.h"

namespace os {

// Misuse of a thread: starting it twice, waiting for it from itself.
class EThread : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

class TThread {
public:
    // A subclass's thread is made suspended: its constructor calls Start() when it is ready (a system
    // thread started from the base constructor would run before the subclass exists).
    TThread();
    // A thread that runs the given function as its Execute; started at once unless createSuspended.
    explicit TThread(std::function<void(TThread&)> execute, bool createSuspended = true);
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    void Start();
    void Terminate();
    bool Terminated() const { return terminated_.load(); }
    bool Started() const { return started_.load(); }
    bool Finished() const { return finished_.load(); }

    // Waits for the end of Execute and OnTerminate; returns ReturnValue.
    int WaitFor();

    bool FreeOnTerminate() const { return freeOnTerminate_.load(); }
    void SetFreeOnTerminate(bool value) { freeOnTerminate_.store(value); }

    int ReturnValue() const { return returnValue_.load(); }
    void SetReturnValue(int value) { returnValue_.store(value); }

    // The exception that ended Execute, if any.
    std::exception_ptr FatalException() const;

    // Name for debuggers and logs (the system thread's name, at most 15 bytes).
    const std::string& Name() const { return name_; }
    void SetName(std::string name);

    // Runs on the main thread after Execute ends (before a FreeOnTerminate thread deletes itself).
    std::function<void(TThread&)> OnTerminate;

    // Runs call on the main thread and waits for it; an exception of the call is raised in the caller.
    // On the main thread the call runs at once.
    static void Synchronize(std::function<void()> call);
    // Hands call to the main thread without waiting (on the main thread it runs at once).
    static void Queue(std::function<void()> call);

    // The TThread whose Execute runs on the calling thread (nullptr elsewhere).
    static TThread* Current();

protected:
    virtual void Execute();

private:
    struct Impl;
    void Run();
    void WaitDone();

    std::function<void(TThread&)> execute_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> started_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> freeOnTerminate_{false};
    std::atomic<int> returnValue_{0};
    std::string name_;
    std::unique_ptr<Impl> impl_;
};

} // namespace os
