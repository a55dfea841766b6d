// The stand-in of the client-search application server.

#include "outside/seekhost/TcoSeekHost.h"

namespace outside {

namespace {
// ClassInfoFor and ActivationEntryAt both read this record, which keeps the served and the
// registered ids equal.
const TQueryHostClass kSeekHostClass{kSeekHostProgId, kSeekHostClsid, "coSeekHost Object"};
}

TcoSeekHost::TcoSeekHost(std::string connectionString) : TQueryHostModule(std::move(connectionString)) {}

TcoSeekHost::~TcoSeekHost() = default;

// Built once, on the first call, and shared by all instances. Late-bound clients call by the
// quoted names, so those must stay as they are, while the handlers behind them, both inherited
// from the query host, are bound by address.
const com::MethodTable& TcoSeekHost::Methods() const {
    static const com::MethodTable table =
        com::MethodTable::Builder("IcoSeekHost", 301, &AppServerMethods())
            .Method("SetConnectString", {com::InRef("exeParam"), com::Out("ErrCode")}, &TcoSeekHost::SetConnectStringCall)
            .Method("MakeProvider", {com::In("nProv"), com::Out("nRes")}, &TcoSeekHost::MakeQueryCall)
            .Build();
    return table;
}

com::ClassInfo TcoSeekHost::ClassInfoFor(std::string connectionString) {
    return EntryFor<TcoSeekHost>(kSeekHostClass, std::move(connectionString));
}

remote::ActivationEntry TcoSeekHost::ActivationEntryAt(const remote::Endpoint& at) {
    return ActivationEntryOf(kSeekHostClass, at);
}

} // namespace outside
