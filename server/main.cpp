// pelmora: the application server program.
//
//   pelmora [--root DIR] [--listen HOST:PORT] [--register | --unregister]
//
// Serves the class Pelmora.PelmoServer to the clinic's modules, one session per client connection, on
// the listen address (default 127.0.0.1:211). Only one server runs per data root (the lock
// "server pelmo"). SIGTERM or SIGINT ends every session and stops the program.

#include "os/Paths.h"
#include "os/TNamedMutex.h"
#include "remote/ActivationRegistry.h"
#include "remote/RemoteHost.h"
#include "rtl/Guid.h"
#include "server/PelmoServer.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void OnSignal(int) {
    stopRequested = 1;
}

// The installation key the modules present: "C:\CORVALT\SERVER\install.key", made on first start.
std::string InstallationKey() {
    auto file = os::MapPath("C:\\CORVALT\\SERVER\\install.key");
    std::string key;
    if (std::ifstream in(file); in) std::getline(in, key);
    if (!key.empty()) return key;
    std::filesystem::create_directories(file.parent_path());
    key = rtl::GUIDToString(rtl::CreateGUID()) + rtl::GUIDToString(rtl::CreateGUID());
    {
        std::ofstream out(file, std::ios::trunc);
        out << key << '\n';
    }
    ::chmod(file.c_str(), 0600);
    return key;
}

bool ParseEndpoint(const std::string& text, remote::Endpoint& at) {
    auto colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    try {
        int port = std::stoi(text.substr(colon + 1));
        if (port < 0 || port > 65535) return false;
        at.host = text.substr(0, colon);
        at.port = static_cast<std::uint16_t>(port);
        return !at.host.empty();
    } catch (const std::exception&) {
        return false;
    }
}

void Usage() {
    std::cerr << "usage: pelmora [--root DIR] [--listen HOST:PORT] [--register | --unregister]\n";
}

} // namespace

int main(int argc, char** argv) {
    remote::Endpoint at{"127.0.0.1", 211, ""};
    bool doRegister = false, doUnregister = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--root" && i + 1 < argc) {
            os::SetDataRoot(argv[++i]);
        } else if (a == "--listen" && i + 1 < argc) {
            if (!ParseEndpoint(argv[++i], at)) {
                std::cerr << "pelmora: bad listen address " << argv[i] << '\n';
                return 2;
            }
        } else if (a == "--register") {
            doRegister = true;
        } else if (a == "--unregister") {
            doUnregister = true;
        } else {
            Usage();
            return 2;
        }
    }
    try {
        if (doRegister || doUnregister) {
            pelmora::UpdateRegistry(doRegister, pelmora::PelmoActivationEntry(at),
                                    remote::ActivationRegistry::Default());
            return 0;
        }

        os::TNamedMutex lock("server pelmo");
        if (lock.AlreadyExists()) {
            std::cerr << "pelmora: the server is already running\n";
            return 1;
        }

        auto state = std::make_shared<pelmora::ServerState>();
        std::mutex outLock;
        auto print = [&outLock](const std::string& line) {
            std::lock_guard guard(outLock);
            std::cout << line << std::endl;
        };
        state->addEvent = print;
        state->addInfo = print;

        remote::HostOptions options;
        options.listen.push_back(at);
        options.installationKey = InstallationKey();
        options.log = print;
        remote::RemoteHost host(options);
        host.AddClass(pelmora::TPelmoServer::ClassInfoFor(state));

        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGTERM, &sa, nullptr);
        ::sigaction(SIGINT, &sa, nullptr);
        // The signals reach only the waiting main thread: blocked here (the host's threads inherit the
        // mask) and let through while sigsuspend waits, so none is lost between check and wait.
        sigset_t blocked, waitMask;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGTERM);
        sigaddset(&blocked, SIGINT);
        ::pthread_sigmask(SIG_BLOCK, &blocked, &waitMask);
        sigdelset(&waitMask, SIGTERM);
        sigdelset(&waitMask, SIGINT);

        host.Start();
        for (const auto& e : host.Bound())
            print("pelmora listens on " + e.ToString());
        while (!stopRequested)
            ::sigsuspend(&waitMask);
        print("pelmora stops");
        host.Stop();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "pelmora: " << e.what() << '\n';
        return 1;
    }
}
