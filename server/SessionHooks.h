#pragma once
// Where the rights and session methods report to the console: its event history (lines inserted at the
// top), its connection history (lines appended), its live-session list and its open-session grid.
// One set per process, installed by the console; a missing hook drops the report. Hooks are called on
// the worker thread of the calling instance, outside any lock of this module.

#include <functional>
#include <string>

namespace pelmora {

struct SessionHooks {
    std::function<void(const std::string&)> event;
    std::function<void(const std::string&)> connection;
    std::function<void(const std::string& sessionId, const std::string& address, const std::string& login)>
        touchSession;
    std::function<void()> refreshSessions;
};

void SetSessionHooks(SessionHooks hooks);
SessionHooks GetSessionHooks();

// Convenience forms: each calls its hook when one is set.
void HookEvent(const std::string& line);
void HookConnection(const std::string& line);

} // namespace pelmora
