#pragma once
// The stand-in of the schedule application server (class "schedhost.coSchedHost"), which the reception's
// schedule frame connects to for its clock. Each client connection gets one instance, with the late-bound
//   SetConnectString(index, out error)  keeps the configuration index; error 0
//   MakeProvider(name, out result)      a query of that name over the clinic database with the provider
//                                       "ds" + name (0; a name already made is kept; 1 when it cannot be made)
//   GetSystemDT(out moment)             the date and time of the server's clock (the process's clock)
// The instance opens no connection of its own until a dataset is read.

#include <string>

#include "outside/queryhost/TQueryHostModule.h"

namespace outside {

inline constexpr const char* kSchedHostProgId = "schedhost.coSchedHost";
inline constexpr const char* kSchedHostClsid = "{800814BD-283A-4CFD-A49D-E3277C06558A}";

class TcoSchedHost : public TQueryHostModule {
public:
    // connectionString: the clinic database.
    explicit TcoSchedHost(std::string connectionString);
    ~TcoSchedHost() override;

    const com::MethodTable& Methods() const override;

    // The class entry of a host serving the stand-in over the given database.
    static com::ClassInfo ClassInfoFor(std::string connectionString);
    // The activation entry of the class at an endpoint (what a workstation's registry holds).
    static remote::ActivationEntry ActivationEntryAt(const remote::Endpoint& at);

private:
    void GetSystemDT(com::CallArgs& args);
};

} // namespace outside
