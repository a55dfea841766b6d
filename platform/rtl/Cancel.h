#pragma once
// A request to stop the work a thread does for someone who no longer waits for it: the client whose
// connection closed, a server that is stopping. The one who hands out the work sets the flag from any
// thread; the code that runs long (the embedded engine's batches) looks at the flag of its own thread
// now and then and ends its work with an error once it is set.

#include <atomic>

namespace rtl {

class CancelFlag {
public:
    void Set() { set_.store(true, std::memory_order_release); }
    void Reset() { set_.store(false, std::memory_order_release); }
    bool IsSet() const { return set_.load(std::memory_order_acquire); }

private:
    std::atomic<bool> set_{false};
};

// The flag of the work the calling thread does now; nullptr when none was given.
const CancelFlag* CurrentCancel();

// Gives the calling thread's work a flag for the scope (the one before comes back at its end).
class ScopedCancel {
public:
    explicit ScopedCancel(const CancelFlag& flag);
    ~ScopedCancel();
    ScopedCancel(const ScopedCancel&) = delete;
    ScopedCancel& operator=(const ScopedCancel&) = delete;

private:
    const CancelFlag* saved_;
};

} // namespace rtl
