/*
 * Stops deep recursion with an error before the thread's stack runs out, by comparing the address
 * of a local variable with the stack's lowest address. If the bounds can't be read, the check lets
 * the call go on.
 */
#include "tsql/Stack.h"

#include "tsql/SqlError.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>

namespace tsql {

namespace {

struct Bounds {
    std::uintptr_t low = 0; // the lowest address of the stack (it grows down towards it)
    std::size_t size = 0;
};

const Bounds& ThreadBounds() {
    // Each thread has its own stack, so the bounds are read once per thread and then reused.
    thread_local Bounds b = [] {
        Bounds r;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* addr = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attr, &addr, &size) == 0) {
                r.low = (std::uintptr_t)addr;
                r.size = size;
            }
            pthread_attr_destroy(&attr);
        }
        return r;
    }();
    return b;
}

} // namespace

std::size_t StackLeft() {
    const Bounds& b = ThreadBounds();
    char here;
    auto at = (std::uintptr_t)&here;
    if (!b.low || at < b.low) return SIZE_MAX;
    return at - b.low;
}

void CheckStackRoom(int line) {
    const Bounds& b = ThreadBounds();
    if (!b.size) return;
    // An 8 MiB stack raises below 1 MiB left; for a 512 KiB stack the 128 KiB minimum applies.
    if (StackLeft() < std::max<std::size_t>(128 * 1024, b.size / 8))
        RaiseAborting(191, 15, 1,
                      "Some part of your SQL statement is nested too deeply. Rewrite the query or break it up "
                      "into smaller queries.",
                      line);
}

} // namespace tsql
