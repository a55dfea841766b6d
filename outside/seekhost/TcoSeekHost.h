#pragma once
// The stand-in of the client-search application server (class "seekhost.coSeekHost"), through which the
// reception's search and its results grid run their queries. Each client connection gets one instance,
// with the late-bound
//   SetConnectString(index, out error)  keeps the index; error 0
//   MakeProvider(name, out result)      a query of that name over the clinic database with the provider
//                                       "ds" + name (0; a name already made is kept; 1 when it cannot be made)
// Everything is the shared query host's (outside/queryhost); the instance opens no connection of its own
// until a dataset is read.

#include <string>

#include "outside/queryhost/TQueryHostModule.h"

namespace outside {

inline constexpr const char* kSeekHostProgId = "seekhost.coSeekHost";
inline constexpr const char* kSeekHostClsid = "{C46F9A49-7812-44C2-8FFA-29796417D9AA}";

class TcoSeekHost : public TQueryHostModule {
public:
    // connectionString: the clinic database.
    explicit TcoSeekHost(std::string connectionString);
    ~TcoSeekHost() override;

    const com::MethodTable& Methods() const override;

    // The class entry of a host serving the stand-in over the given database.
    static com::ClassInfo ClassInfoFor(std::string connectionString);
    // The activation entry of the class at an endpoint (what a workstation's registry holds).
    static remote::ActivationEntry ActivationEntryAt(const remote::Endpoint& at);
};

} // namespace outside
