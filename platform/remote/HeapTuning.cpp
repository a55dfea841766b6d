#include "remote/HeapTuning.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace remote {

bool TuneHeapForLargeResults() {
    static std::once_flag once;
    static bool applied = false;
    std::call_once(once, [] {
        const char* keep = std::getenv("CORVALT_HEAP_DEFAULTS");
        if (keep && std::strcmp(keep, "1") == 0) return;
#if defined(__GLIBC__)
        // mallopt answers 1 when it took the setting; a replaced allocator answers 0 and keeps its own.
        applied = mallopt(M_ARENA_MAX, kArenas) == 1;
        applied = mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMmapThreshold)) == 1 && applied;
        applied = mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimThreshold)) == 1 && applied;
#endif
    });
    return applied;
}

} // namespace remote
