#pragma once
// The world of a clinic's day: a demo data root made by scripts/run.sh --root-only (the embedded database
// from db/ with the demo clinic), the application server `pelmora` as a program of its own on a loopback
// port over it (stopped, killed and started again at will), a client connection to it as the shell makes
// one, and the module libraries of the build loaded by name from the module folder.

#include "common/entry/ModuleEntry.h"
#include "common/entry/TModuleLibrary.h"
#include "common/foundation/TmySQL_Work.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "remote/Connections.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace day::testing {

namespace fs = std::filesystem;

// A program of this build started with its output read line by line.
class Program {
public:
    Program() = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program() { Kill(); }

    // Starts `args` (the first is the program) with the environment less the display and the system's
    // own variables, plus `extra`.
    bool Start(std::vector<std::string> args, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 || v.rfind("CORVALT_", 0) == 0 ||
                v.rfind("PELMORA_", 0) == 0)
                continue;
            env.push_back(v);
        }
        for (const auto& v : extra) env.push_back(v);
        std::vector<char*> envp, argv;
        for (auto& v : env) envp.push_back(v.data());
        envp.push_back(nullptr);
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int fds[2];
        if (::pipe(fds) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const int rc = ::posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            pid_ = -1;
            return false;
        }
        out_ = ::fdopen(fds[0], "r");
        return true;
    }
    // Reads lines until one holds `marker`: the rest of that line, "" at the end of the output.
    std::string ReadUntil(const std::string& marker) {
        char buf[4096];
        while (out_ && std::fgets(buf, sizeof buf, out_)) {
            std::string line(buf);
            lines_ += line;
            if (auto at = line.find(marker); at != std::string::npos) {
                std::string rest = line.substr(at + marker.size());
                while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.pop_back();
                return rest;
            }
        }
        return {};
    }
    // The exit status after the program ended by itself (-1: by a signal).
    int Wait() {
        ReadRest();
        if (pid_ < 0) return -1;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Signal(int signal) {
        if (pid_ > 0) ::kill(pid_, signal);
    }
    // SIGKILL: ended at once, as a machine losing its power ends it.
    void Kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        ReadRest();
    }
    // SIGTERM and its own end.
    int Stop() {
        Signal(SIGTERM);
        return Wait();
    }
    const std::string& Lines() const { return lines_; }

private:
    void ReadRest() {
        if (!out_) return;
        char buf[4096];
        while (std::fgets(buf, sizeof buf, out_)) lines_ += buf;
        std::fclose(out_);
        out_ = nullptr;
    }
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
    std::string lines_;
};

// The demo data root (made once per test program) and the server over it.
class DayWorld {
public:
    fs::path root;
    std::string where; // host:port the server listens on
    std::unique_ptr<Program> server;

    // A fresh demo data root under the temporary folder, made by run.sh with the programs of this build.
    bool MakeRoot(const std::string& name, std::string& lines) {
        root = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
        fs::remove_all(root);
        Program run;
        if (!run.Start({"/bin/bash", CORVALT_RUN_SCRIPT, "--root-only"},
                       {std::string("CORVALT_BIN=") + CORVALT_BIN_DIR, "CORVALT_ROOT=" + root.string()}))
            return false;
        const int status = run.Wait();
        lines = run.Lines();
        return status == 0 && fs::is_regular_file(root / "c" / "corvalt" / "data" / "clinic.db");
    }
    // The server on any free loopback port; false (with its lines) when it does not say where it listens.
    // `listen` empty: any free port; a restart passes the one it listened on before.
    bool StartServer(std::string& lines, const std::string& listen = "127.0.0.1:0") {
        server = std::make_unique<Program>();
        const std::string program = std::string(CORVALT_BIN_DIR) + "/pelmora";
        if (!server->Start({program, "--root", root.string(), "--listen", listen, "--headless"},
                           {"ASAN_OPTIONS=detect_leaks=0"}))
            return false;
        where = server->ReadUntil("pelmora listens on ");
        lines = server->Lines();
        return !where.empty();
    }
    void KillServer() {
        if (server) server->Kill();
    }
    int StopServer() { return server ? server->Stop() : -1; }
    std::string InstallationKey() const {
        std::string key;
        std::ifstream(root / "c" / "corvalt" / "server" / "install.key") >> key;
        return key;
    }
    std::string Host() const { return where.substr(0, where.rfind(':')); }
    int Port() const { return std::stoi(where.substr(where.rfind(':') + 1)); }
    void Remove() {
        server.reset();
        if (!root.empty()) fs::remove_all(root);
    }
};

// A session of the application server as the shell opens one: over loopback TCP with the installation key,
// the modules' connection string chosen (index 0).
inline void OpenSession(remote::TSocketConnection& connection, const DayWorld& world) {
    remote::ClientSettings settings;
    settings.installationKey = world.InstallationKey();
    remote::SetClientSettings(settings);
    connection.SetHost(world.Host());
    connection.SetPort(world.Port());
    connection.SetServerName("Pelmora.PelmoServer");
    connection.Open();
    rtl::Variant err;
    connection.AppServer()->Call("SetConnectString", {0, com::ByRef(err)});
    connection.AppServer()->Call("getError", {com::ByRef(err)});
    EXPECT_EQ(err.AsInteger(), 0) << "the server's connection to the clinic database";
}

} // namespace day::testing
