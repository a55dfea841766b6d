#pragma once
// The dataset-provider calls of client datasets (IAppServer) as the data layer defines them: the remote
// data module serves them on the server side, the client connections carry them over the wire.

#include "data/IAppServer.h"

namespace remote {

using data::IAppServer;

} // namespace remote
