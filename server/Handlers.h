#pragma once
// The interface methods of the server are grouped by area; each area adds its handlers by member name
// to the table that TPelmoServer::PelmoMethods builds. A member without a handler answers
// "<name> is not implemented yet".

#include "com/Dispatch.h"

#include <map>
#include <string>

namespace pelmora {

class TPelmoServer;

using HandlerMap = std::map<std::string, com::Handler>;

// The server behind a call's dispatch object.
TPelmoServer& Self(com::Dispatch& d);

void AddRightsHandlers(HandlerMap& h);  // users and rights
void AddSessionHandlers(HandlerMap& h); // log-in sessions and work shifts
void AddServiceHandlers(HandlerMap& h); // services and materials
void AddStockHandlers(HandlerMap& h);   // bills, payments and stock
void AddCardHandlers(HandlerMap& h);    // cards, receptions and look-ups

} // namespace pelmora
