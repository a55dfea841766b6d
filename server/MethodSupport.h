#pragma once
// What the business methods of the server share: their statements on the session connection and the
// console lines they write.
//
// A method runs its statements on a query of its own over the instance's session connection (ADOC1);
// every value goes in as a parameter. Console lines go to the console of the instance's process: the
// event history (ServerState::Event) and the information pane (ServerState::Info), each new line at
// the top. The server instance does not hand out its state, so the program names it once with
// SetMethodConsole; without it event lines go to the event hook of the session methods
// (SessionHooks.h) and information lines are dropped.

#include <functional>
#include <memory>
#include <string>

namespace ado {
class TADOQuery;
} // namespace ado

namespace pelmora {

struct ServerState;
class TPelmoServer;

// The statement time-out of the methods' queries, in seconds (0: none).
inline constexpr int kMethodTimeout = 30;

// A query on the session connection of the instance with the given statement.
std::unique_ptr<ado::TADOQuery> SessionQuery(TPelmoServer& server, const std::string& sql,
                                             int timeoutSeconds = kMethodTimeout);

// The console of an instance's process; nullptr when none.
using MethodConsoleLookup = std::function<ServerState*(TPelmoServer&)>;
void SetMethodConsole(MethodConsoleLookup lookup);
ServerState* MethodConsole(TPelmoServer& server);

// A line at the top of the event history / of the information pane.
void EventLine(TPelmoServer& server, const std::string& line);
void InfoLine(TPelmoServer& server, const std::string& line);
// A line at the end of the event history (dropped without a named console).
void EventLineAtEnd(TPelmoServer& server, const std::string& line);

} // namespace pelmora
