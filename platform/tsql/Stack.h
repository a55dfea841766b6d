#pragma once
// How much of the calling thread's stack is left: the parser and the translator recurse as deep as their
// input nests, and stop with error 191 while there is still room to unwind, whatever the thread's stack size.

#include <cstddef>

namespace tsql {

// Bytes left below the caller on its thread's stack (very large when the stack's bounds cannot be read).
std::size_t StackLeft();
// Error 191 (ending the batch) when less than a reserve is left: an eighth of the thread's stack, at least
// 128 KiB.
void CheckStackRoom(int line);

} // namespace tsql
