// pelmora: the application server program.
//
//   pelmora [--root DIR] [--listen HOST:PORT] [--tls | --no-tls] [--tls-cert FILE] [--tls-key FILE]
//           [--tls-ca FILE] [--register | --unregister] [--headless]
//
// Serves the class Pelmora.PelmoServer to the clinic's modules, one session per client connection, on
// the listen address (default 127.0.0.1:211). Only one server runs per data root (the lock
// "server pelmo"). The console (TForm1) runs on the main thread: in its window when a display is present
// (DISPLAY or WAYLAND_DISPLAY; not with --headless), otherwise without one; its lines also go to standard
// output and to its log. SIGTERM or SIGINT closes the console: every session ends, the open
// sessions of aa_sessions are marked as ended, and the program stops: the batches the sessions run are
// cancelled first (each rolls back what it had begun).
//
// TLS: on when "UseSSL" of the settings file's "SSL" says so or with --tls, off with --no-tls; the
// certificate and key are the settings' ("CertFile", "KeyFile") unless --tls-cert and --tls-key name
// others, and a CA (settings "CAFile" or --tls-ca) makes every client present a certificate it signed.
// Without TLS the server listens on loopback only. No peer can end the process: SIGPIPE is ignored, and
// every write already asks for no signal.

#include "os/EventLoop.h"
#include "os/Paths.h"
#include "os/TNamedMutex.h"
#include "server/Backup.h"
#include "server/ConnectData.h"
#include "remote/ActivationRegistry.h"
#include "remote/RemoteHost.h"
#include "rtl/Guid.h"
#include "server/Console.h"
#include "server/MethodSupport.h"
#include "server/PelmoServer.h"
#include "vcl/Forms.h"

#ifdef CORVALT_WITH_QT
#include "qt/QtApp.h"
#endif

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Takes SIGTERM/SIGINT (blocked in every thread) with sigwait and hands `stop` to the main loop. Ending
// the program first wakes the thread with a signal of its own and waits for it.
class SignalThread {
public:
    SignalThread(const sigset_t& signals, std::function<void()> stop) {
        thread_ = std::thread([this, signals, stop = std::move(stop)] {
            int sig = 0;
            ::sigwait(&signals, &sig);
            if (done_.exchange(true)) return; // the program ends by itself
            os::EventLoop::Main().Post(stop);
        });
    }
    ~SignalThread() {
        if (!done_.exchange(true)) ::pthread_kill(thread_.native_handle(), SIGTERM);
        thread_.join();
    }
    SignalThread(const SignalThread&) = delete;
    SignalThread& operator=(const SignalThread&) = delete;

private:
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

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
    std::cerr << "usage: pelmora [--root DIR] [--listen HOST:PORT] [--tls | --no-tls] [--tls-cert FILE]\n"
                 "               [--tls-key FILE] [--tls-ca FILE] [--register | --unregister] [--headless]\n";
}

// The command line's TLS settings, over those of the settings file.
struct TlsArguments {
    int use = -1; // -1: as the settings say
    std::string cert, key, ca;
};

remote::TlsOptions ServerTls(const TlsArguments& given) {
    pelmora::ServerTlsSettings settings = pelmora::ReadServerTlsSettings();
    remote::TlsOptions tls;
    tls.enabled = given.use >= 0 ? given.use == 1 : settings.useSsl;
    tls.certFile = given.cert.empty() ? settings.certFile : given.cert;
    tls.keyFile = given.key.empty() ? settings.keyFile : given.key;
    tls.caFile = given.ca.empty() ? settings.caFile : given.ca;
    return tls;
}

} // namespace

int main(int argc, char** argv) {
    // the screen first, before any control exists; it keeps the arguments it does not take
    bool screen = false;
#ifdef CORVALT_WITH_QT
    screen = qt::InstallRenderer(argc, argv);
#endif
    remote::Endpoint at{"127.0.0.1", 211, ""};
    bool doRegister = false, doUnregister = false;
    TlsArguments tlsArguments;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--root" && i + 1 < argc) {
            os::SetDataRoot(argv[++i]);
        } else if (a == "--listen" && i + 1 < argc) {
            if (!ParseEndpoint(argv[++i], at)) {
                std::cerr << "pelmora: bad listen address " << argv[i] << '\n';
                return 2;
            }
        } else if (a == "--tls") {
            tlsArguments.use = 1;
        } else if (a == "--no-tls") {
            tlsArguments.use = 0;
        } else if (a == "--tls-cert" && i + 1 < argc) {
            tlsArguments.cert = argv[++i];
        } else if (a == "--tls-key" && i + 1 < argc) {
            tlsArguments.key = argv[++i];
        } else if (a == "--tls-ca" && i + 1 < argc) {
            tlsArguments.ca = argv[++i];
        } else if (a == "--register") {
            doRegister = true;
        } else if (a == "--unregister") {
            doUnregister = true;
        } else if (a == "--headless") {
            // no window even with a display (taken by the renderer's installation)
        } else {
            Usage();
            return 2;
        }
    }
    // a peer that goes while the server writes to it ends that connection, never the process
    ::signal(SIGPIPE, SIG_IGN);
    try {
        const remote::TlsOptions tls = ServerTls(tlsArguments);
        if (doRegister || doUnregister) {
            pelmora::UpdateServerRegistry(doRegister, at, tls.enabled, remote::ActivationRegistry::Default());
            return 0;
        }

        os::TNamedMutex lock("server pelmo");
        if (lock.AlreadyExists()) {
            std::cerr << "pelmora: the server is already running\n";
            return 1;
        }

        // The signals reach only the signal thread: blocked here, before any other thread exists (the
        // threads inherit the mask), and taken by sigwait, which hands the stop to the main loop.
        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGTERM);
        sigaddset(&stopSignals, SIGINT);
        ::pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

        auto state = std::make_shared<pelmora::ServerState>();
        std::mutex outLock;
        auto print = [&outLock](const std::string& line) {
            std::lock_guard guard(outLock);
            std::cout << line << std::endl;
        };
        vcl::Application->SetTitle("Сервер КОРВАЛТ");
        vcl::Application->SetExeName(os::ProgramPath().string());
        pelmora::TConsoleDialogs dialogs(print);

        remote::HostOptions options;
        options.listen.push_back(at);
        options.installationKey = InstallationKey();
        options.tls = tls;
        // BACKUP and restore reach the console's backup folder only
        pelmora::ConfineBackupsToTheBackupFolder();
        // the console's printer once the console exists (set before the host starts its threads)
        auto hostLog = std::make_shared<std::function<void(const std::string&)>>(print);
        options.log = [hostLog](const std::string& line) { (*hostLog)(line); };
        remote::RemoteHost host(options);

        pelmora::ConsoleOptions consoleOptions;
        consoleOptions.state = state;
        consoleOptions.output = print;
        consoleOptions.programArguments = {"--root", os::DataRoot().string(), "--listen", at.ToString()};
        // the command line's TLS choices go to the service entry too
        if (tlsArguments.use >= 0) consoleOptions.programArguments.push_back(tlsArguments.use ? "--tls" : "--no-tls");
        for (auto [flag, value] : {std::pair{"--tls-cert", &tlsArguments.cert}, std::pair{"--tls-key", &tlsArguments.key},
                                   std::pair{"--tls-ca", &tlsArguments.ca}})
            if (!value->empty()) {
                consoleOptions.programArguments.push_back(flag);
                consoleOptions.programArguments.push_back(*value);
            }
        consoleOptions.endSessions = [&host] { host.Stop(); };
        std::unique_ptr<pelmora::TForm1> console;
        try {
            console = std::make_unique<pelmora::TForm1>(nullptr, consoleOptions);
        } catch (const std::exception& e) {
            std::cerr << "pelmora: " << e.what() << '\n';
            return 1;
        }
        vcl::Application->RegisterForm(console.get());
        console->ReadDataFolders();
        console->LoadOpenSessions();
        if (screen) console->Show();

        *hostLog = console->Printer();
        // the business methods reach the console through the process's state
        pelmora::SetMethodConsole([state](pelmora::TPelmoServer&) { return state.get(); });
        host.AddClass(pelmora::TPelmoServer::ClassInfoFor(state));
        host.AddClass(pelmora::TPelmoServer::StockClassInfoFor(state));

        host.Start();
        for (const auto& e : host.Bound())
            console->Output("pelmora listens on " + e.ToString());
        // a signal that came before this point waits, blocked, for the signal thread
        SignalThread signals(stopSignals, [c = console.get()] { c->Close(); });
        vcl::Application->Run();
        console->Output("pelmora stops");
        host.Stop();
        return 0; // the signal thread ends first, then the console, then the host
    } catch (const std::exception& e) {
        std::cerr << "pelmora: " << e.what() << '\n';
        return 1;
    }
}
