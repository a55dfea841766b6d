// scripts/run.sh --server on a fresh data root (with the programs of this build): the demo root is made,
// the server starts, and a client reads the demo clinic's clients through it as a module would; with
// PELMORA_TLS=1 over TLS with the self-signed pair the script makes.
#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "net/TIdHTTP.h"
#include "remote/Connections.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// One run of the script from start to SIGTERM, shared by both tests below. It returns void because
// the ASSERT_ macros leave the function with a plain return.
void ServeTheDemoClinic(bool tls) {
    // Process id and suffix keep runs apart: process 4711 uses corvalt_run_4711 for the plain case
    // and corvalt_run_4711_tls for the other, so neither finds a root already made.
    const fs::path root =
        fs::temp_directory_path() / ("corvalt_run_" + std::to_string(::getpid()) + (tls ? "_tls" : ""));
    fs::remove_all(root);

    // the child's environment: this build's programs, the fresh root, any free port, no display
    std::vector<std::string> env;
    // rfind(prefix, 0) == 0 tests for a leading prefix. Inherited CORVALT_ and PELMORA_ values
    // must go, or a PELMORA_TLS=1 from the caller would reach the plain case as well.
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 || v.rfind("CORVALT_", 0) == 0 ||
            v.rfind("PELMORA_", 0) == 0)
            continue;
        env.push_back(v);
    }
    env.push_back(std::string("CORVALT_BIN=") + CORVALT_BIN_DIR);
    env.push_back("CORVALT_ROOT=" + root.string());
    // Port 0 lets the system pick a free port, so the real one is known only from the line the
    // server prints.
    env.push_back("PELMORA_LISTEN=127.0.0.1:0");
    if (tls) env.push_back("PELMORA_TLS=1");
    // These pointers lead into the strings of env, which must stay unchanged until the spawn.
    std::vector<char*> envp;
    for (auto& v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output and errors share one pipe, so the lines shown on a failure hold both in the order
    // written.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string bash = "/bin/bash", script = CORVALT_RUN_SCRIPT, flag = "--server";
    char* argv[] = {bash.data(), script.data(), flag.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, bash.c_str(), &actions, nullptr, argv, envp.data()), 0);
    // The parent also gives up its write end; while it held one, the read to the end of the output
    // below would never finish.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    FILE* out = ::fdopen(fds[0], "r");

    std::string lines, where;
    char buf[4096];
    while (where.empty() && std::fgets(buf, sizeof buf, out)) {
        std::string line = buf;
        lines += line;
        const std::string marker = "pelmora listens on ";
        if (auto at = line.find(marker); at != std::string::npos) {
            where = line.substr(at + marker.size());
            while (!where.empty() && (where.back() == '\n' || where.back() == '\r'))
                where.pop_back();
        }
    }
    ASSERT_FALSE(where.empty()) << lines;
    EXPECT_NE(lines.find("making the demo data root"), std::string::npos) << lines;
    EXPECT_TRUE(fs::is_directory(root / "c" / "base" / "OLD"));
    EXPECT_TRUE(fs::is_directory(root / "c" / "base" / "SMALL"));

    std::string key;
    // Extraction with >> stops at white space, so a closing newline does not become part of the
    // key.
    std::ifstream(root / "c" / "corvalt" / "server" / "install.key") >> key;
    remote::ClientSettings settings;
    settings.installationKey = key;
    const fs::path crt = root / "c" / "corvalt" / "server" / "pelmora.crt";
    if (tls) {
        EXPECT_NE(lines.find("TLS on"), std::string::npos) << lines;
        EXPECT_TRUE(fs::is_regular_file(crt)) << lines;
        // No bit for group or others may be set: mode 0600 masks to 0, while 0640 would leave 0040
        // and fail.
        EXPECT_EQ(fs::status(root / "c" / "corvalt" / "server" / "pelmora.key").permissions() &
                      (fs::perms::group_all | fs::perms::others_all),
                  fs::perms::none);
        // a client that does not trust the demo's certificate is refused, one that does is served
        settings.tls.enabled = true;
        // The connection goes to a numeric address, so the name is given separately.
        settings.tls.serverName = "localhost";
        remote::SetClientSettings(settings);
        remote::TSocketConnection untrusting;
        untrusting.SetHost(where.substr(0, where.rfind(':')));
        untrusting.SetPort(std::stoi(where.substr(where.rfind(':') + 1)));
        untrusting.SetServerName("Pelmora.PelmoServer");
        EXPECT_ANY_THROW(untrusting.Open());
        // A self-signed certificate is its own issuer, so the file itself serves as the authority
        // to trust.
        settings.tls.caFile = crt.string();
    }
    remote::SetClientSettings(settings);
    {
        // The inner block ends the connection and its data sets before the server is told to stop.
        remote::TSocketConnection con;
        con.SetHost(where.substr(0, where.rfind(':')));
        con.SetPort(std::stoi(where.substr(where.rfind(':') + 1)));
        con.SetServerName("Pelmora.PelmoServer");
        con.Open();
        rtl::Variant err, made;
        con.AppServer()->Call("SetConnectString", {0, com::ByRef(err)});
        con.AppServer()->Call("getError", {com::ByRef(err)});
        EXPECT_EQ(err.AsInteger(), 0);
        // The data set below names this provider with "ds" in front: clDemoClients becomes
        // dsclDemoClients.
        con.AppServer()->Call("MakeProvider", {"clDemoClients", com::ByRef(made)});
        data::TClientDataSet clients;
        clients.SetRemoteServer(&con);
        clients.SetProviderName("dsclDemoClients");
        // The left join keeps clients without animals, and count(p.IDKART) skips nulls, giving
        // them 0. The row count is therefore the number of clients, and the animals sum to those
        // that have a client.
        clients.SetCommandText("select c.ID_Client, c.FAMIL, count(p.IDKART) as animals from dbo.Clients c "
                               "left join dbo.Pacients p on p.ID_Client = c.ID_Client group by c.ID_Client, c.FAMIL "
                               "order by c.ID_Client");
        clients.Open();
        EXPECT_EQ(clients.RecordCount(), 60);
        EXPECT_EQ(clients.FieldByName("ID_Client").AsString(), "CL0001");
        EXPECT_FALSE(clients.FieldByName("FAMIL").AsString().empty());
        int animals = 0;
        for (clients.First(); !clients.Eof(); clients.Next())
            animals += clients.FieldByName("animals").AsInteger();
        EXPECT_EQ(animals, 80);
        rtl::Variant group;
        con.AppServer()->Call("GetUserPas", {"admin", "demo", com::ByRef(group)});
        EXPECT_GT(group.AsInteger(), 0) << "the demo login the script prints";

        // the clinic's web service settings point at the stand-in the script started on loopback: a bills
        // request with the clinic's key is answered by it
        con.AppServer()->Call("MakeProvider", {"clDemoService", com::ByRef(made)});
        data::TClientDataSet service;
        service.SetRemoteServer(&con);
        service.SetProviderName("dsclDemoService");
        // Two scalar subqueries give exactly one row, with null for a setting that is absent.
        service.SetCommandText("select (select value_parametr from dbo.cfg_menuparametrs_configsettings where "
                               "idmenu_parametr = 'E51BF1A1-3F07-4E5E-A020-8ADABB4D0DE9') as url, (select "
                               "value_parametr from dbo.cfg_menuparametrs_configsettings where idmenu_parametr = "
                               "'DCE6FF4B-2846-41AF-95B4-11CD1DF50843') as apikey");
        service.Open();
        const std::string url = service.FieldByName("url").AsString(), apiKey = service.FieldByName("apikey").AsString();
        EXPECT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
        EXPECT_FALSE(apiKey.empty());
        net::TIdHTTP http;
        http.Request().CustomHeaders.AddValue("Authorization", apiKey);
        const std::string body = R"({"jsonrpc": "2.0", "method": "bills.details", "params": {}, "id": "1"})";
        const net::TIdHTTPResponse& reply = http.Execute("POST", url + "/bills", body, true);
        // With empty params this proves only that the address and key lead to a service answering
        // in JSON-RPC form, not that bills are found.
        EXPECT_EQ(reply.ResponseCode, 200) << reply.Body;
        EXPECT_NE(reply.Body.find("\"jsonrpc\""), std::string::npos) << reply.Body;
        con.Close();
    }

    ::kill(pid, SIGTERM);
    // Drained before waiting, since a child blocked on a full pipe could not exit. The loop ends
    // when the last process holding the write end has closed it.
    while (std::fgets(buf, sizeof buf, out))
        lines += buf;
    std::fclose(out);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The script has to end by itself with status 0; death by the signal fails here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << lines;
    // The settings outlive the connections, so they are reset to keep this key and certificate
    // from the next test.
    remote::SetClientSettings({});
    fs::remove_all(root);
}

TEST(RunScriptTest, TheServerOnAFreshRootServesTheDemoClinic) {
    ServeTheDemoClinic(false);
}

TEST(RunScriptTest, WithTlsTheServerServesTheDemoClinicToAClientTrustingItsCertificate) {
    ServeTheDemoClinic(true);
}

} // namespace
