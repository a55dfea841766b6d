#pragma once
// The process heap's settings for moving large results (docs/perf.md): set once, when the process first
// serves (RemoteHost::Start) or first connects as a client (ConnectRemote).
//
// glibc gives freed memory back to the system as soon as the top of a heap is 128 KiB free and lets each
// thread have an arena of its own; a fetch of 100 000 rows then touches some 80 MiB of fresh pages every
// time (a page fault each, 18-54 us on a virtual machine), and a connection thread's arena is made of 64 MiB
// heaps that are unmapped whenever they empty. These settings keep up to kTrimThreshold of free memory at
// the heap's top, take blocks below kMmapThreshold from the heap (not a mapping of their own) and use one
// arena for every thread. CORVALT_HEAP_DEFAULTS=1 in the environment leaves glibc's defaults.

#include <cstddef>

namespace remote {

constexpr std::size_t kTrimThreshold = 128u * 1024u * 1024u;
constexpr std::size_t kMmapThreshold = 32u * 1024u * 1024u;
constexpr int kArenas = 1;

// Applies the settings once per process; later calls do nothing. False when they were not applied (left
// to the defaults by the environment, or a heap that is not glibc's, as under the address sanitizer).
bool TuneHeapForLargeResults();

} // namespace remote
