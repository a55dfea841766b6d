#pragma once
// The refresh notices of the reception's frames through the local notification relay. A frame owns one
// TRefreshNotices for its notice ("ref_table_cabs", "ref_table_plan"): at creation it binds a UDP
// listener to 127.0.0.1 on a port the system chooses and sends once "regme:" + that port to the relay
// (127.0.0.1, RelayPort(): 15543 unless set). A datagram whose text is shorter than 50 characters and
// equals the notice exactly marks a refresh as pending (an atomic flag); anything else is ignored. The
// frame's timer takes the mark on the main thread. Network failures at the start are ignored: the
// listener is then inactive and the frame simply hears no notices.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace os {
class UdpListener;
}

namespace frontdesk {

inline constexpr const char* kCabinetsNotice = "ref_table_cabs";
inline constexpr const char* kPlansNotice = "ref_table_plan";

// The relay's port (process-wide): 15543 until set.
std::uint16_t RelayPort();
void SetRelayPort(std::uint16_t port);

class TRefreshNotices {
public:
    explicit TRefreshNotices(std::string notice);
    ~TRefreshNotices();
    TRefreshNotices(const TRefreshNotices&) = delete;
    TRefreshNotices& operator=(const TRefreshNotices&) = delete;

    bool Active() const { return listener_ != nullptr; }
    std::uint16_t Port() const;
    // "UDP включен " + the port, or "UDP выключен".
    std::string StateText() const;
    bool Pending() const { return pending_.load(); }
    // Clears the mark; true when it was set.
    bool TakePending() { return pending_.exchange(false); }
    // What a received datagram does (the listener calls it).
    void Received(const std::string& text);
    // The datagrams received so far, notices or not.
    int Heard() const { return heard_.load(); }

private:
    std::string notice_;
    std::atomic<bool> pending_{false};
    std::atomic<int> heard_{0};
    std::unique_ptr<os::UdpListener> listener_;
};

} // namespace frontdesk
