// corvalt-relay: the local notification relay's stand-in for a demo data root.
//
//   corvalt-relay [--port N]     (default 15543)
//
// Relays the card's refresh requests to the registered reception frames until SIGINT or SIGTERM. Writes
// "relay listens on 127.0.0.1:<port>" once it listens.

#include "outside/relay/TNoticeRelay.h"

#include "os/EventLoop.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {
volatile std::sig_atomic_t stopping = 0;
void Stop(int) { stopping = 1; }
} // namespace

int main(int argc, char** argv) {
    unsigned long port = outside::kRelayPort;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--port" && i + 1 < argc) {
            port = std::strtoul(argv[++i], nullptr, 10);
        } else {
            std::cerr << "usage: corvalt-relay [--port N]\n";
            return 2;
        }
    }
    try {
        outside::TNoticeRelay relay(static_cast<std::uint16_t>(port));
        std::signal(SIGINT, Stop);
        std::signal(SIGTERM, Stop);
        std::cout << "relay listens on 127.0.0.1:" << relay.Port() << std::endl;
        auto& loop = os::EventLoop::Main();
        while (!stopping) loop.WaitFor(200);
    } catch (const std::exception& e) {
        std::cerr << "corvalt-relay: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
