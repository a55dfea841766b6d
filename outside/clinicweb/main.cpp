// clinicweb: the local clinic web service stand-in for a demo data root, on a loopback port.
//
//   clinicweb --db FILE
//
// Serves the clinic web service's paths (TClinicWebService) over the clinic database FILE (a file of
// the embedded engine) until SIGINT or SIGTERM. The key its requests must carry is the database's
// configuration parameter of the service's key (none when it is empty). Writes
// "clinicweb listens on http://127.0.0.1:<port>" once it listens.

#include "outside/clinicweb/ClinicWebService.h"
#include "tsql/Connection.h"

#include <csignal>
#include <pthread.h>
#include <iostream>
#include <string>

namespace {

// The service's key as the clinic's configuration keeps it.
std::string ServiceKey(const std::string& database) {
    tsql::ConnectionOptions options;
    options.create = false;
    auto con = tsql::Connection::Open(database, options);
    auto result = con->Query("select value_parametr from dbo.cfg_menuparametrs_configsettings "
                             "where idmenu_parametr = 'DCE6FF4B-2846-41AF-95B4-11CD1DF50843'");
    if (result.empty() || result.back().rows.empty()) return std::string();
    const tsql::Value& v = result.back().rows.front().front();
    return v.IsNull() ? std::string() : v.ToText();
}

} // namespace

int main(int argc, char** argv) {
    std::string database;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--db" && i + 1 < argc) {
            database = argv[++i];
        } else {
            database.clear();
            break;
        }
    }
    if (database.empty()) {
        std::cerr << "usage: clinicweb --db FILE\n";
        return 2;
    }
    try {
        const std::string key = ServiceKey(database);
        // the signals that end it are waited for here, never delivered to the service's threads
        sigset_t ending;
        sigemptyset(&ending);
        sigaddset(&ending, SIGINT);
        sigaddset(&ending, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &ending, nullptr);
        outside::TClinicWebService service;
        service.ServeWithoutBounds();
        service.SetDatabase(database);
        if (!key.empty()) service.SetAuthorization(key);
        std::cout << "clinicweb listens on " << service.Url("") << std::endl;
        int signal = 0;
        sigwait(&ending, &signal);
        service.Stop();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "clinicweb: " << e.what() << '\n';
        return 1;
    }
}
