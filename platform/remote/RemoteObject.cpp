/*
 * Lets a client create an object on a server and call it over one connection. ConnectRemote opens
 * the stream, Handshake sends the hello over a channel and hands that channel to a RemoteObject,
 * whose calls then pass through Send as one frame out and one reply back. A mutex keeps each
 * exchange whole. A transport or protocol error drops the channel for good, whereas a fault sent
 * by the server is raised to the caller and leaves the connection usable.
 */
#include <mutex>

#include "com/ComErrors.h"
#include "remote/Connections.h"
#include "remote/HeapTuning.h"
#include "remote/Session.h"

namespace remote {

Channel::~Channel() = default;

namespace {

class StreamChannel : public Channel {
public:
    StreamChannel(std::unique_ptr<Stream> stream, std::uint32_t maxFrame)
        : stream_(std::move(stream)), maxFrame_(maxFrame) {}
    ~StreamChannel() override { Close(); }

    std::span<const std::uint8_t> RoundTrip(const std::vector<std::uint8_t>& frame) override {
        if (!stream_) throw ETransportError("The connection is closed");
        try {
            WriteFrame(*stream_, frame);
            if (!ReadFrame(*stream_, payload_, maxFrame_))
                throw ETransportError("The server closed the connection");
            return payload_;
        } catch (...) {
            // After a failed exchange a late reply could still be on its way and would be read as
            // the answer to the next call, so the stream is given up; later round trips fail at
            // the null check.
            stream_.reset();
            throw;
        }
    }
    void Post(const std::vector<std::uint8_t>& frame) override {
        if (!stream_) return;
        try {
            WriteFrame(*stream_, frame);
        } catch (...) {
        }
    }
    void Close() override {
        if (stream_) stream_->Shutdown();
        stream_.reset();
    }

private:
    std::unique_ptr<Stream> stream_;
    std::uint32_t maxFrame_;
    std::vector<std::uint8_t> payload_;
};

[[noreturn]] void RaiseDisconnected(const std::string& reason) {
    com::RaiseOleError(com::RPC_E_DISCONNECTED,
                       com::ErrorText(com::RPC_E_DISCONNECTED) + (reason.empty() ? "" : " " + reason), "");
}

} // namespace

std::unique_ptr<Channel> MakeStreamChannel(std::unique_ptr<Stream> stream, std::uint32_t maxFrame) {
    return std::make_unique<StreamChannel>(std::move(stream), maxFrame);
}

RemoteObject::RemoteObject(std::unique_ptr<Channel> channel, std::string progId, std::uint64_t instanceId)
    : channel_(std::move(channel)), progId_(std::move(progId)), instanceId_(instanceId) {}

RemoteObject::~RemoteObject() {
    Disconnect();
}

void RemoteObject::Disconnect() {
    // Waits for a call in flight, because Send holds the same mutex for its whole round trip. The
    // release goes out before the close, and errors are swallowed because the destructor comes
    // through here and must not throw.
    std::lock_guard lock(mutex_);
    if (!channel_) return;
    try {
        channel_->Post(wire::EncodeRelease());
        channel_->Close();
    } catch (...) {
    }
    channel_.reset();
}

rtl::Variant RemoteObject::Send(wire::Call& call, wire::MessageType type, std::span<rtl::Variant> args) {
    std::lock_guard lock(mutex_);
    if (!channel_) RaiseDisconnected("");
    call.callId = nextCall_++;
    std::span<const std::uint8_t> reply;
    // the frame is written into the room of the last one (a large one's room is let go after it)
    constexpr std::size_t kKeptRoom = 64 * 1024;
    // Runs on every way out, exceptions included, and before the mutex is released, since it is
    // declared after the lock. Swapping with an empty vector gives the memory back, which clear()
    // would not: room for 200 KB is freed, room for 10 KB stays.
    struct LetLargeGo {
        std::vector<std::uint8_t>& sent;
        ~LetLargeGo() {
            if (sent.capacity() > kKeptRoom) std::vector<std::uint8_t>().swap(sent);
        }
    } letLargeGo{sent_};
    try {
        sent_ = wire::EncodeCall(call, args, type, std::move(sent_));
        reply = channel_->RoundTrip(sent_);
    } catch (const rtl::Exception& e) {
        channel_.reset();
        RaiseDisconnected(e.Message());
    }
    try {
        // The reply is a view into the channel's buffer, so it is decoded before the lock goes and
        // another call can overwrite it. The EOleException raised here passes the handler below,
        // which catches EProtocolError, so a fault does not cost the connection.
        if (wire::TypeOf(reply) == wire::MessageType::Fault) {
            wire::Fault f = wire::DecodeFault(reply);
            throw rtl::EOleException(std::move(f.message), f.code, std::move(f.source));
        }
        wire::Reply r = wire::DecodeReply(reply);
        if (r.callId != call.callId) throw EProtocolError("Reply to another call");
        for (auto& [index, value] : r.written) {
            if (index >= args.size()) throw EProtocolError("Reply writes an argument that was not passed");
            args[index] = std::move(value);
        }
        return std::move(r.result);
    } catch (const EProtocolError& e) {
        channel_->Close();
        channel_.reset();
        RaiseDisconnected(e.Message());
    }
}

com::DispId RemoteObject::GetIDOfName(std::string_view name) {
    {
        // The lock covers the lookup only: Send takes the same non-recursive mutex and would
        // deadlock if it were still held. Two threads may therefore both ask the server for one
        // name; emplace then keeps the first id stored.
        std::lock_guard lock(mutex_);
        auto it = ids_.find(std::string(name));
        if (it != ids_.end()) return it->second;
    }
    wire::Call call;
    call.name = std::string(name);
    const auto id = static_cast<com::DispId>(Send(call, wire::MessageType::GetIds, {}).AsInteger());
    std::lock_guard lock(mutex_);
    ids_.emplace(std::string(name), id);
    return id;
}

// (the arguments are encoded straight from the caller's span)
rtl::Variant RemoteObject::Invoke(com::DispId id, com::InvokeKind kind, std::span<rtl::Variant> args) {
    wire::Call call;
    call.kind = static_cast<std::uint8_t>(kind);
    call.dispId = id;
    return Send(call, wire::MessageType::Call, args);
}

rtl::Variant RemoteObject::InvokeByName(std::string_view name, com::InvokeKind kind,
                                        std::span<rtl::Variant> args) {
    wire::Call call;
    call.kind = static_cast<std::uint8_t>(kind);
    call.name = std::string(name);
    return Send(call, wire::MessageType::Call, args);
}

std::shared_ptr<RemoteObject> Handshake(std::unique_ptr<Channel> channel, const std::string& className,
                                        const std::string& key) {
    std::span<const std::uint8_t> reply;
    try {
        reply = channel->RoundTrip(wire::EncodeHello(wire::Hello{wire::kVersion, key, className}));
    } catch (const rtl::Exception& e) {
        com::RaiseOleError(com::RPC_S_SERVER_UNAVAILABLE, "Cannot create " + className + ": " + e.Message(),
                           className);
    }
    try {
        if (wire::TypeOf(reply) == wire::MessageType::Fault) {
            wire::Fault f = wire::DecodeFault(reply);
            throw rtl::EOleException("Cannot create " + className + ": " + f.message, f.code,
                                     f.source.empty() ? className : f.source);
        }
        wire::Welcome w = wire::DecodeWelcome(reply);
        // The welcome is decoded before the channel moves into the object, as the reply points
        // into the channel's buffer. On the error paths the channel is destroyed with this
        // function's parameter.
        return std::make_shared<RemoteObject>(std::move(channel), w.progId, w.instanceId);
    } catch (const EProtocolError& e) {
        com::RaiseOleError(com::RPC_S_SERVER_UNAVAILABLE, "Cannot create " + className + ": " + e.Message(),
                           className);
    }
}

// ---------------------------------------------------------------------------------------------------

namespace {

std::mutex& SettingsMutex() {
    static std::mutex m;
    return m;
}

ClientSettings& Settings() {
    static ClientSettings s;
    return s;
}

} // namespace

void SetClientSettings(ClientSettings settings) {
    std::lock_guard lock(SettingsMutex());
    Settings() = std::move(settings);
}

ClientSettings GetClientSettings() {
    std::lock_guard lock(SettingsMutex());
    return Settings();
}

com::DispatchPtr ConnectRemote(const Endpoint& at, const std::string& className,
                               const ClientSettings& settings) {
    TuneHeapForLargeResults();
    // Refused before a socket is opened, so the installation key is not sent to another machine in
    // clear text: localhost and Unix sockets pass without TLS, other hosts do not.
    if (!at.IsUnix() && !IsLoopbackHost(at.host) && !settings.tls.enabled)
        com::RaiseOleError(com::E_ACCESSDENIED,
                           "Cannot create " + className + ": a connection to " + at.host + " requires TLS",
                           className);
    std::unique_ptr<Stream> stream;
    try {
        std::unique_ptr<TlsContext> tls;
        // The context can go at the end of this block although the stream lives on, because an SSL
        // object holds its own reference to its SSL_CTX.
        if (settings.tls.enabled) tls = std::make_unique<TlsContext>(settings.tls, false);
        stream = Connect(at, tls.get());
    } catch (const rtl::Exception& e) {
        com::RaiseOleError(com::RPC_S_SERVER_UNAVAILABLE, "Cannot create " + className + ": " + e.Message(),
                           className);
    }
    return Handshake(MakeStreamChannel(std::move(stream), settings.maxFrame), className,
                     settings.installationKey);
}

} // namespace remote
