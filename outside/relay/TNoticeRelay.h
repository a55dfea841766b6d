#pragma once
// The stand-in of the local notification relay (UDP, 127.0.0.1:15543). A datagram "regme:<port>"
// registers the listener on that loopback port (once; a port that is no number from 1 to 65535 is
// ignored); "refreshcabs" is sent on to every registered listener as "ref_table_cabs", "refresh" as
// "ref_table_plan". Anything else is ignored. Datagrams are handled on the relay's event loop.

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace os {
class EventLoop;
class UdpListener;
} // namespace os

namespace outside {

inline constexpr std::uint16_t kRelayPort = 15543;

class TNoticeRelay {
public:
    // Binds at once (os::ESocketError when the port is taken); port 0 takes a free one.
    explicit TNoticeRelay(std::uint16_t port = kRelayPort);
    TNoticeRelay(std::uint16_t port, os::EventLoop& loop);
    ~TNoticeRelay();

    std::uint16_t Port() const;
    const std::set<std::uint16_t>& Listeners() const { return listeners_; }
    // Handles one datagram's text as if it had arrived.
    void Handle(const std::string& text);

private:
    std::unique_ptr<os::UdpListener> socket_;
    std::set<std::uint16_t> listeners_;
};

} // namespace outside
