// The refresh notices through the local notification relay.

#include "modules/frontdesk/lists/RefreshNotices.h"

#include "os/Udp.h"

namespace frontdesk {

namespace {
std::atomic<std::uint16_t> relayPort{15543};
}

std::uint16_t RelayPort() {
    return relayPort.load();
}

void SetRelayPort(std::uint16_t port) {
    relayPort.store(port);
}

TRefreshNotices::TRefreshNotices(std::string notice) : notice_(std::move(notice)) {
    try {
        listener_ = std::make_unique<os::UdpListener>(0, "127.0.0.1");
        listener_->OnDatagram = [this](const os::Datagram& d) { Received(d.data); };
        os::UdpSocket client;
        client.Bind(0);
        client.SendTo("127.0.0.1", RelayPort(), "regme:" + std::to_string(listener_->Port()));
    } catch (const os::ESocketError&) {
        // without the network the frame hears no notices; a listener that bound keeps listening
    }
}

TRefreshNotices::~TRefreshNotices() = default;

std::uint16_t TRefreshNotices::Port() const {
    return listener_ ? listener_->Port() : 0;
}

std::string TRefreshNotices::StateText() const {
    return Active() ? "UDP включен " + std::to_string(Port()) : std::string("UDP выключен");
}

void TRefreshNotices::Received(const std::string& text) {
    ++heard_;
    if (text.size() < 50 && text == notice_) pending_.store(true);
}

} // namespace frontdesk
