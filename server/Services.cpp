// The server methods of services and materials.
#include "server/Handlers.h"

namespace pelmora {

void AddServiceHandlers(HandlerMap&) {}

} // namespace pelmora
