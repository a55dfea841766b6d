// The stand-in of the schedule application server.

#include "outside/schedhost/TcoSchedHost.h"

#include "rtl/DateTime.h"

namespace outside {

namespace {
// Both the class entry and the activation entry are built from this one record, so the ids a host
// serves and the ids a client looks up stay the same.
const TQueryHostClass kSchedHostClass{kSchedHostProgId, kSchedHostClsid, "coSchedHost Object"};
}

TcoSchedHost::TcoSchedHost(std::string connectionString) : TQueryHostModule(std::move(connectionString)) {}

TcoSchedHost::~TcoSchedHost() = default;

// The table is built on the first call and then shared by all instances. SetConnectString and
// MakeProvider go to handlers inherited from the query host; only GetSystemDT is handled in this
// class.
const com::MethodTable& TcoSchedHost::Methods() const {
    static const com::MethodTable table =
        com::MethodTable::Builder("IcoSchedHost", 301, &AppServerMethods())
            .Method("SetConnectString", {com::InRef("exeParam"), com::Out("ErrCode")}, &TcoSchedHost::SetConnectStringCall)
            .Method("MakeProvider", {com::In("nProv"), com::Out("nRes")}, &TcoSchedHost::MakeQueryCall)
            .Method("GetSystemDT", {com::Out("SystDT")}, &TcoSchedHost::GetSystemDT)
            .Build();
    return table;
}

void TcoSchedHost::GetSystemDT(com::CallArgs& args) {
    // SystDT is the method's sole parameter, hence index 0.
    args.Out(0) = rtl::Variant(rtl::Now());
}

com::ClassInfo TcoSchedHost::ClassInfoFor(std::string connectionString) {
    return EntryFor<TcoSchedHost>(kSchedHostClass, std::move(connectionString));
}

remote::ActivationEntry TcoSchedHost::ActivationEntryAt(const remote::Endpoint& at) {
    return ActivationEntryOf(kSchedHostClass, at);
}

} // namespace outside
