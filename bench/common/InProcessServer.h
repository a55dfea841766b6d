/*
 * Sets up a whole server for one benchmark program: a fresh folder becomes the data root, the
 * server data is made in it, a local host is started, and a client connection is opened and given
 * its connect string. A benchmark then hands the connection to the client objects it measures,
 * which must not outlive this object.
 */
#pragma once
// The application server in-process on a copy of the reference database, with a data root of its own
// and a connected client, for the benchmarks of the client library.

#include "os/Paths.h"
#include "remote/Connections.h"
#include "remote/RemoteHost.h"
#include "server/PelmoServer.h"
#include "server/testing/ServerData.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

struct InProcessServer {
    std::filesystem::path root;
    std::unique_ptr<os::ScopedDataRoot> scoped;
    std::shared_ptr<pelmora::ServerState> state = std::make_shared<pelmora::ServerState>();
    std::unique_ptr<remote::RemoteHost> host;
    std::unique_ptr<remote::TLocalConnection> connection;

    explicit InProcessServer(const std::string& folder) {
        // The process id in the name keeps programs running at the same time out of each other's
        // folders.
        root = std::filesystem::temp_directory_path() / (folder + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        // The root is switched before the server data is made, so that the data lands in this
        // folder.
        scoped = std::make_unique<os::ScopedDataRoot>(root);
        auto cd = pelmora::testing::MakeServerData("pw");
        host = pelmora::testing::StartLocalHost(state, "bench-key");
        remote::SetClientSettings({"bench-key", {}, 64u * 1024u * 1024u});
        connection = std::make_unique<remote::TLocalConnection>();
        connection->SetHost(host.get());
        connection->SetServerName(pelmora::kPelmoProgId);
        rtl::Variant err;
        connection->AppServer()->Call("SetConnectString", {0, com::ByRef(err)});
    }
    ~InProcessServer() {
        // Taken down in reverse order: the client before its host, and the files last, once
        // nothing uses them.
        connection.reset();
        host.reset();
        scoped.reset();
        std::filesystem::remove_all(root);
    }
    InProcessServer(const InProcessServer&) = delete;
    InProcessServer& operator=(const InProcessServer&) = delete;
};
