/*
 * Prepares queries on an instance's session connection and routes console lines to the ServerState
 * that a registered lookup finds for the instance. Without a state, EventLine falls back to
 * HookEvent, while the other two drop their line.
 */
#include "server/MethodSupport.h"

#include "ado/TADOQuery.h"
#include "server/PelmoServer.h"
#include "server/SessionHooks.h"

#include <mutex>

namespace pelmora {

namespace {

std::mutex& LookupLock() {
    static std::mutex m;
    return m;
}
MethodConsoleLookup& Lookup() {
    static MethodConsoleLookup lookup;
    return lookup;
}

} // namespace

std::unique_ptr<ado::TADOQuery> SessionQuery(TPelmoServer& server, const std::string& sql,
                                             int timeoutSeconds) {
    // The query is returned unopened and owned by the caller, who still has to set its parameters
    // and run it.
    auto q = std::make_unique<ado::TADOQuery>();
    q->SetConnection(&server.Connection());
    q->SetCommandTimeout(timeoutSeconds);
    q->SQL().SetText(sql);
    return q;
}

void SetMethodConsole(MethodConsoleLookup lookup) {
    std::lock_guard guard(LookupLock());
    Lookup() = std::move(lookup);
}

ServerState* MethodConsole(TPelmoServer& server) {
    // The lookup is copied under the lock but called after its release, so a slow lookup, or one
    // that calls SetMethodConsole, cannot block on this non-recursive mutex.
    MethodConsoleLookup lookup;
    {
        std::lock_guard guard(LookupLock());
        lookup = Lookup();
    }
    return lookup ? lookup(server) : nullptr;
}

void EventLine(TPelmoServer& server, const std::string& line) {
    if (ServerState* state = MethodConsole(server))
        state->Event(line);
    else
        HookEvent(line);
}

void EventLineAtEnd(TPelmoServer& server, const std::string& line) {
    if (ServerState* state = MethodConsole(server)) state->EventAtEnd(line);
}

void InfoLine(TPelmoServer& server, const std::string& line) {
    if (ServerState* state = MethodConsole(server)) state->Info(line);
}

} // namespace pelmora
