// The stand-in of the address-classifier server.

#include "outside/addrhost/TcoAddrHost.h"

namespace outside {

namespace {
// One constant feeds both the class entry and the activation entry, so the host and the
// workstation agree on the identity.
const TQueryHostClass kAddrHostClass{kAddrHostProgId, kAddrHostClsid, "coAddrHost Object"};
}

TcoAddrHost::TcoAddrHost(std::string connectionString) : TQueryHostModule(std::move(connectionString)) {}

TcoAddrHost::~TcoAddrHost() = default;

const com::MethodTable& TcoAddrHost::Methods() const {
    // Built on the first call and then shared by all instances. MakeProviderK goes to
    // MakeQueryCall, which comes from the base class.
    static const com::MethodTable table =
        com::MethodTable::Builder("IcoAddrHost", 301, &AppServerMethods())
            .Method("MakeProviderK", {com::In("nProv"), com::Out("nRes")}, &TcoAddrHost::MakeQueryCall)
            .Build();
    return table;
}

com::ClassInfo TcoAddrHost::ClassInfoFor(std::string connectionString) {
    return EntryFor<TcoAddrHost>(kAddrHostClass, std::move(connectionString));
}

remote::ActivationEntry TcoAddrHost::ActivationEntryAt(const remote::Endpoint& at) {
    return ActivationEntryOf(kAddrHostClass, at);
}

// Fixes the database name to KLADR, so the caller gives just the file.
std::string TcoAddrHost::EmbeddedConnectionString(const std::string& file) {
    return TQueryHostModule::EmbeddedConnectionString("KLADR", file);
}

} // namespace outside
