// The stand-in of the local notification relay.

#include "outside/relay/TNoticeRelay.h"

#include "os/EventLoop.h"
#include "os/Udp.h"

#include <cctype>

namespace outside {

// Turns loopback datagrams into notices: the socket's callback passes each payload to Handle,
// which either adds a port to listeners_ or sends a notice to the ports already there. Ports are
// not removed again while the relay lives.
TNoticeRelay::TNoticeRelay(std::uint16_t port) : TNoticeRelay(port, os::EventLoop::Main()) {}

TNoticeRelay::TNoticeRelay(std::uint16_t port, os::EventLoop& loop)
    : socket_(std::make_unique<os::UdpListener>(port, "127.0.0.1", loop)) {
    socket_->OnDatagram = [this](const os::Datagram& d) { Handle(d.data); };
}

// Defined here because the header only forward-declares UdpListener, and unique_ptr needs the
// complete type to delete it.
TNoticeRelay::~TNoticeRelay() = default;

std::uint16_t TNoticeRelay::Port() const {
    return socket_->Port();
}

void TNoticeRelay::Handle(const std::string& text) {
    static const std::string kRegister = "regme:";
    if (text.compare(0, kRegister.size(), kRegister) == 0) {
        const std::string digits = text.substr(kRegister.size());
        // Five digits cap the value at 99999, so the sum below cannot overflow; "70000" passes
        // here and fails the range check.
        if (digits.empty() || digits.size() > 5) return;
        unsigned long port = 0;
        for (char c : digits) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return;
            port = port * 10 + static_cast<unsigned long>(c - '0');
        }
        if (port >= 1 && port <= 65535) listeners_.insert(static_cast<std::uint16_t>(port));
        return;
    }
    std::string notice;
    if (text == "refreshcabs")
        notice = "ref_table_cabs";
    else if (text == "refresh")
        notice = "ref_table_plan";
    else
        return;
    for (std::uint16_t port : listeners_) socket_->SendTo("127.0.0.1", port, notice);
}

} // namespace outside
