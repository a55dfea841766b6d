// The common part of the stand-ins of outside data servers.

#include "outside/queryhost/TQueryHostModule.h"

#include "ado/TADOQuery.h"
#include "data/TDataSetProvider.h"
#include "rtl/Strings.h"

namespace outside {

// Makes datasets available by name: the late-bound MakeQueryCall unpacks its arguments for
// MakeQuery, which pairs a query kept in queries_ with a provider handed to the base module. Each
// provider is built on a raw pointer to its query, so creation and teardown follow a fixed order.
// The static functions only fill in registration records and the connection string, and touch no
// instance.
TQueryHostModule::TQueryHostModule(std::string connectionString) : connectionString_(std::move(connectionString)) {}

TQueryHostModule::~TQueryHostModule() {
    // Providers go before the queries they were built on; clearing queries_ first would leave them
    // with dangling pointers.
    RemoveOwnedProviders();
    queries_.clear();
}

void TQueryHostModule::MakeQueryCall(com::CallArgs& args) {
    const std::string name = args[0].AsString();
    args.Out(1) = MakeQuery(name);
}

void TQueryHostModule::SetConnectStringCall(com::CallArgs& args) {
    configIndex_ = args[0].AsInteger();
    args.Out(1) = 0;
}

int TQueryHostModule::MakeQuery(const std::string& name) {
    // Names differing only in case share one entry: after "Plan", a call for "plan" returns 0 and
    // the provider stays "dsPlan".
    const std::string key = rtl::LowerCase(name);
    if (queries_.count(key)) return 0;
    try {
        auto query = std::make_unique<ado::TADOQuery>(name);
        query->SetConnectionString(connectionString_);
        auto provider = std::make_unique<data::TDataSetProvider>("ds" + name, query.get());
        provider->SetOptions(data::poAllowCommandText);
        AddProvider(std::move(provider));
        // The key is stored last, so when an earlier step throws, a later call with the same name
        // tries again.
        queries_.emplace(key, std::move(query));
    } catch (const std::exception&) {
        return 1;
    }
    return 0;
}

com::ClassInfo TQueryHostModule::EntryOf(const TQueryHostClass& cls, std::function<com::DispatchPtr()> factory) {
    com::ClassInfo info;
    info.progId = cls.progId;
    info.clsid = cls.clsid;
    info.description = cls.description;
    info.threading = com::ThreadingModel::Free;
    info.instancing = com::Instancing::MultiInstance;
    info.factory = std::move(factory);
    return info;
}

remote::ActivationEntry TQueryHostModule::ActivationEntryOf(const TQueryHostClass& cls, const remote::Endpoint& at) {
    remote::ActivationEntry entry;
    entry.progId = cls.progId;
    entry.clsid = cls.clsid;
    entry.description = cls.description;
    entry.threadingModel = "Free";
    entry.endpoint = at;
    return entry;
}

std::string TQueryHostModule::EmbeddedConnectionString(const std::string& catalog, const std::string& file) {
    return "Provider=SQLOLEDB.1;Persist Security Info=False;Initial Catalog=" + catalog + ";Data Source=" + file;
}

} // namespace outside
