// The server methods of log-in sessions and work shifts.
#include "server/Handlers.h"

namespace pelmora {

void AddSessionHandlers(HandlerMap&) {}

} // namespace pelmora
