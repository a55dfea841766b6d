#pragma once
// Test and benchmark support: the data a server needs under the current data root (os::ScopedDataRoot):
// the reference database as "C:\CORVALT\DATA\clinic.db", the registry naming "C:\CORVALT\SERVER" as the
// settings folder, a settings file pointing at the database, and the user connections saved in it; and
// a remote host serving the server class in-process.

#include "server/ConnectData.h"

#include <memory>
#include <string>

namespace remote {
class RemoteHost;
}

namespace pelmora {
struct ServerState;
}

namespace pelmora::testing {

// Copies the reference database and writes the settings; returns them with the master connection
// string filled in. Throws when the user connections cannot be saved.
TmkConnectData MakeServerData(const std::string& password = "Secret1");

// A started host (no timer thread) serving TPelmoServer over `state`, accepting `installationKey`.
std::unique_ptr<remote::RemoteHost> StartLocalHost(std::shared_ptr<ServerState> state,
                                                   const std::string& installationKey);

} // namespace pelmora::testing
