#pragma once
// Private link between the fake clock and the event loops (not for use outside platform/os).

#include "os/Clock.h"

namespace os::detail {

// Earliest due time of an enabled timer of the event loops owned by the calling thread (kForever if none).
TimePoint NextDueOnThisThread();
// Lets the event loops owned by the calling thread process their posted calls and due timers.
void ProcessLoopsOnThisThread();
// True on the process's main thread and on any thread that owns an event loop.
bool IsLoopThread();

} // namespace os::detail
