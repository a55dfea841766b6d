#pragma once
// Internal to platform/remote: the server side of one client connection (Session) and the client side's
// channel and late-bound proxy (RemoteObject). Not for use outside this folder.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "com/Dispatch.h"
#include "remote/RemoteHost.h"
#include "remote/Transport.h"
#include "remote/Wire.h"

namespace remote {

struct Slot;

// The protocol of one connection on the server: handshake, then calls on its instance.
class Session {
public:
    Session(std::shared_ptr<RemoteHost::Impl> host, std::string peer);
    ~Session(); // End()
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Handles one payload; returns the reply frame (possibly empty). close is set when the connection
    // must end after the reply. Raises EProtocolError for a malformed message.
    std::vector<std::uint8_t> Handle(std::span<const std::uint8_t> payload, bool& close);
    // The connection is gone: destroys the instance.
    void End();

private:
    std::vector<std::uint8_t> Hello(std::span<const std::uint8_t> payload, bool& close);
    std::vector<std::uint8_t> Call(std::span<const std::uint8_t> payload, bool getIds);

    std::shared_ptr<RemoteHost::Impl> host_;
    std::string peer_;
    std::shared_ptr<Slot> slot_;
};

// The client side of a connection: sends a frame, returns the reply payload (valid until the next round
// trip: the channel keeps one buffer, so large replies do not allocate afresh every time).
class Channel {
public:
    virtual ~Channel();
    virtual std::span<const std::uint8_t> RoundTrip(const std::vector<std::uint8_t>& frame) = 0;
    // Sends a frame without waiting for a reply (Release), ignoring failures.
    virtual void Post(const std::vector<std::uint8_t>& frame) = 0;
    virtual void Close() = 0;
};

std::unique_ptr<Channel> MakeStreamChannel(std::unique_ptr<Stream> stream, std::uint32_t maxFrame);
std::unique_ptr<Channel> MakeLocalChannel(std::shared_ptr<RemoteHost::Impl> host);

// The late-bound proxy of a server instance.
class RemoteObject : public com::IDispatchObject {
public:
    RemoteObject(std::unique_ptr<Channel> channel, std::string progId, std::uint64_t instanceId);
    ~RemoteObject() override; // releases the instance

    com::DispId GetIDOfName(std::string_view name) override;
    rtl::Variant Invoke(com::DispId id, com::InvokeKind kind, std::span<rtl::Variant> args) override;
    rtl::Variant InvokeByName(std::string_view name, com::InvokeKind kind,
                              std::span<rtl::Variant> args) override;

    // Releases the instance and closes the channel; later calls fail with RPC_E_DISCONNECTED.
    void Disconnect();
    const std::string& ProgId() const { return progId_; }
    std::uint64_t InstanceId() const { return instanceId_; }

private:
    rtl::Variant Send(wire::Call& call, wire::MessageType type, std::span<rtl::Variant> args);

    std::mutex mutex_;
    std::unique_ptr<Channel> channel_;
    std::string progId_;
    std::uint64_t instanceId_;
    std::uint32_t nextCall_ = 1;
    std::unordered_map<std::string, com::DispId> ids_;
    std::vector<std::uint8_t> sent_; // the frame of the last call, its room kept for the next (small ones)
};

// Runs the handshake over a channel and returns the proxy; raises rtl::EOleException with the reason.
std::shared_ptr<RemoteObject> Handshake(std::unique_ptr<Channel> channel, const std::string& className,
                                        const std::string& key);

} // namespace remote
