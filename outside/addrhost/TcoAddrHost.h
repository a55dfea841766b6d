#pragma once
// The stand-in of the address-classifier server (class "addrhost.coAddrHost"): the address frames of the
// card reach the KLADR database through it. Each client connection gets one instance; its late-bound
// MakeProviderK(name, out result) makes a query named so, on the server's connection to the KLADR
// database, with the dataset provider "ds" + name, which runs whatever command text the client sends and
// returns its rows (result 0; a name already made is left as it is; 1 when the query cannot be made).
// The instance opens no connection of its own until a dataset is read.

#include <string>

#include "outside/queryhost/TQueryHostModule.h"

namespace outside {

inline constexpr const char* kAddrHostProgId = "addrhost.coAddrHost";
inline constexpr const char* kAddrHostClsid = "{8C7F7C29-FA4C-4990-9D9E-7F92AFBB0318}";

class TcoAddrHost : public TQueryHostModule {
public:
    // connectionString: the KLADR database (an embedded file whose database name is "KLADR", or a
    // SQL Server holding it).
    explicit TcoAddrHost(std::string connectionString);
    ~TcoAddrHost() override;

    const com::MethodTable& Methods() const override;

    // The class entry of a host serving the stand-in over the given database.
    static com::ClassInfo ClassInfoFor(std::string connectionString);
    // The activation entry of the class at an endpoint (what a workstation's registry holds).
    static remote::ActivationEntry ActivationEntryAt(const remote::Endpoint& at);

    // The connection string of an embedded KLADR database file.
    static std::string EmbeddedConnectionString(const std::string& file);
};

} // namespace outside
