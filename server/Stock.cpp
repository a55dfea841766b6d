// The server methods of bills, payments and stock.
#include "server/Handlers.h"

namespace pelmora {

void AddStockHandlers(HandlerMap&) {}

} // namespace pelmora
