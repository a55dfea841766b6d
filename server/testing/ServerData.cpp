/*
 * Prepares a server environment in two separate steps: MakeServerData lays down the database, the
 * registry value and the settings, and StartLocalHost then serves a ServerState that the caller
 * has built. Paths are resolved by os::MapPath, so the data root has to be in place before the
 * first call.
 */
#include "server/testing/ServerData.h"

#include "db/testing/ReferenceDb.h"
#include "os/Paths.h"
#include "os/TRegistry.h"
#include "remote/RemoteHost.h"
#include "rtl/Exception.h"
#include "server/PelmoServer.h"

#include <filesystem>

namespace pelmora::testing {

TmkConnectData MakeServerData(const std::string& password) {
    auto dir = os::MapPath("C:\\CORVALT\\DATA");
    std::filesystem::create_directories(dir);
    // Overwriting lets the function run again under the same root; without the option the second
    // copy would throw.
    std::filesystem::copy_file(tsql::testing::ReferenceDb::TemplatePath(), dir / "clinic.db",
                               std::filesystem::copy_options::overwrite_existing);
    {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        reg.OpenKey("SOFTWARE\\CORVALT\\MAIN\\MAIN", true);
        reg.WriteString("SV_PATH", "C:\\CORVALT\\SERVER");
    }
    std::filesystem::create_directories(os::MapPath("C:\\CORVALT\\SERVER"));
    TmkConnectData cd;
    cd.ServerName = dir.string() + "/";
    cd.UserID = "sa";
    cd.Password = password;
    cd.DataBase = "clinic";
    cd.SaveData();
    // Filled in after SaveData, so the string is built once the fields above are final.
    cd.ConnectionString = cd.BuildConnectionString();
    if (!cd.prSaveUserConnects()) throw rtl::Exception("the user connections could not be saved");
    return cd;
}

std::unique_ptr<remote::RemoteHost> StartLocalHost(std::shared_ptr<ServerState> state,
                                                   const std::string& installationKey) {
    remote::HostOptions o;
    o.installationKey = installationKey;
    o.timerThread = false;
    auto host = std::make_unique<remote::RemoteHost>(o);
    host->AddClass(TPelmoServer::ClassInfoFor(std::move(state)));
    // The class is registered before Start, so a caller receives a host that already knows it.
    host->Start();
    return host;
}

} // namespace pelmora::testing
