// The server methods of cards, receptions and look-ups.
#include "server/Handlers.h"

namespace pelmora {

void AddCardHandlers(HandlerMap&) {}

} // namespace pelmora
