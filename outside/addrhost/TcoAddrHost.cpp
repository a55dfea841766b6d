// The stand-in of the address-classifier server.

#include "outside/addrhost/TcoAddrHost.h"

#include "ado/TADOQuery.h"
#include "data/TDataSetProvider.h"
#include "rtl/Strings.h"

namespace outside {

TcoAddrHost::TcoAddrHost(std::string connectionString) : connectionString_(std::move(connectionString)) {}

TcoAddrHost::~TcoAddrHost() {
    RemoveOwnedProviders();
    queries_.clear();
}

const com::MethodTable& TcoAddrHost::Methods() const {
    static const com::MethodTable table =
        com::MethodTable::Builder("IcoAddrHost", 301, &AppServerMethods())
            .Method("MakeProviderK", {com::In("nProv"), com::Out("nRes")}, &TcoAddrHost::MakeProviderK)
            .Build();
    return table;
}

void TcoAddrHost::MakeProviderK(com::CallArgs& args) {
    const std::string name = args[0].AsString();
    const std::string key = rtl::LowerCase(name);
    int result = 0;
    if (!queries_.count(key)) {
        try {
            auto query = std::make_unique<ado::TADOQuery>(name);
            query->SetConnectionString(connectionString_);
            auto provider = std::make_unique<data::TDataSetProvider>("ds" + name, query.get());
            provider->SetOptions(data::poAllowCommandText);
            AddProvider(std::move(provider));
            queries_.emplace(key, std::move(query));
        } catch (const std::exception&) {
            result = 1;
        }
    }
    args.Out(1) = result;
}

com::ClassInfo TcoAddrHost::ClassInfoFor(std::string connectionString) {
    com::ClassInfo info;
    info.progId = kAddrHostProgId;
    info.clsid = kAddrHostClsid;
    info.description = "coAddrHost Object";
    info.threading = com::ThreadingModel::Free;
    info.instancing = com::Instancing::MultiInstance;
    info.factory = [cs = std::move(connectionString)] {
        return com::DispatchPtr(std::make_shared<TcoAddrHost>(cs));
    };
    return info;
}

remote::ActivationEntry TcoAddrHost::ActivationEntryAt(const remote::Endpoint& at) {
    remote::ActivationEntry entry;
    entry.progId = kAddrHostProgId;
    entry.clsid = kAddrHostClsid;
    entry.description = "coAddrHost Object";
    entry.threadingModel = "Free";
    entry.endpoint = at;
    return entry;
}

std::string TcoAddrHost::EmbeddedConnectionString(const std::string& file) {
    return "Provider=SQLOLEDB.1;Persist Security Info=False;Initial Catalog=KLADR;Data Source=" + file;
}

} // namespace outside
