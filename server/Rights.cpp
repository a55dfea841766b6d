// The server methods of users and rights.
#include "server/Handlers.h"

namespace pelmora {

void AddRightsHandlers(HandlerMap&) {}

} // namespace pelmora
