/*
 * Keeps the process's set of hooks behind one mutex and hands out copies, so a report runs its
 * hook after the lock is released and a hook may itself call SetSessionHooks without a deadlock.
 */
#include "server/SessionHooks.h"

#include <mutex>

namespace pelmora {

namespace {

std::mutex& HooksLock() {
    static std::mutex m;
    return m;
}

SessionHooks& Hooks() {
    static SessionHooks hooks;
    return hooks;
}

} // namespace

void SetSessionHooks(SessionHooks hooks) {
    std::lock_guard guard(HooksLock());
    Hooks() = std::move(hooks);
}

SessionHooks GetSessionHooks() {
    std::lock_guard guard(HooksLock());
    return Hooks();
}

void HookEvent(const std::string& line) {
    auto hook = GetSessionHooks().event;
    if (hook) hook(line);
}

void HookConnection(const std::string& line) {
    auto hook = GetSessionHooks().connection;
    if (hook) hook(line);
}

} // namespace pelmora
