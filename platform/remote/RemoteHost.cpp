/*
 * Accepts client connections, gives each one that completes its Hello a server object of the class
 * it names, and runs that client's calls on the object. An accept thread per listener starts one
 * thread per connection; that thread reads frames, hands them to a Session and writes back the
 * replies, while an optional timer thread runs instance timers, closes late handshakes and cancels
 * orphaned calls. In-process clients drive the same Session through LocalChannel, on their own
 * thread. Two locks guard the state: a slot's mutex for its object, the host's mutex for the
 * slots, connections and stop flag. Where both are needed the slot's is taken first, so code
 * holding the host's mutex must not wait for a slot.
 */
#include "remote/RemoteHost.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <thread>

#include "os/Clock.h"
#include "rtl/Cancel.h"

#include "com/ComErrors.h"
#include "remote/HeapTuning.h"
#include "remote/Session.h"
#include "remote/TRemoteDataModule.h"
#include "remote/Wire.h"

namespace remote {

using Clock = std::chrono::steady_clock;

// One server instance and the lock that serialises its calls, timers and destruction.
struct Slot {
    // Stays 0 until CreateInstance registers the slot; the numbers handed out start at 1.
    std::uint64_t id = 0;
    std::string progId;
    std::string peer;
    // Not recursive: code that already holds it ends the instance with DestroyLocked, since
    // Destroy would lock it a second time.
    std::mutex mutex;
    com::DispatchPtr object; // null once destroyed
    // Points into object and is null for a class that is not a TRemoteDataModule; such an instance
    // has no timers, no handlers and cannot free itself.
    TRemoteDataModule* module = nullptr;
};

// Held by shared_ptr from the connection, accept and timer threads and from sessions, so an
// in-process client can keep it alive after its RemoteHost is gone.
struct RemoteHost::Impl : std::enable_shared_from_this<RemoteHost::Impl> {
    HostOptions options;
    com::ClassRegistry classes;
    // Points at the OnInstanceChange member of the owning RemoteHost, whose destructor clears it
    // because this object may live longer.
    std::function<void(const InstanceInfo&, bool)>* onChange = nullptr;

    mutable std::mutex mutex; // slots, connections, state
    std::map<std::uint64_t, std::shared_ptr<Slot>> slots;
    std::uint64_t nextId = 1;

    struct Connection {
        std::unique_ptr<Stream> stream;
        std::thread thread;
        std::atomic<bool> done{false};
        std::atomic<bool> handshaking{true}; // no Hello yet
        // Taken from Now(), the same clock that DropLateHandshakes compares it with.
        Clock::time_point accepted;
        std::string address; // the peer without its port
        std::atomic<std::size_t> held{0}; // bytes of the frame buffer
        std::atomic<bool> inCall{false};  // a call of the client runs
        rtl::CancelFlag cancel;           // set for the call when its client has gone or the host stops
    };
    std::size_t refused = 0;
    std::size_t displaced = 0;
    std::atomic<std::size_t> cancelled{0};
    // A list because the serving threads keep references to their elements: erasing a neighbour or
    // splicing the list in Stop leaves those references valid.
    std::list<Connection> connections;
    std::vector<std::unique_ptr<Listener>> listeners;
    std::vector<std::thread> acceptThreads;
    std::unique_ptr<TlsContext> tls;
    std::thread timerThread;
    std::condition_variable timerWake;
    bool running = false;
    // Set by Stop and cleared only by Start; while it is set, CreateInstance refuses new instances
    // and the accept and timer loops end.
    bool stopping = false;

    Clock::time_point Now() const { return options.now ? options.now() : os::MonotonicNow(); }

    // Several callers hold the host's mutex here, so the log function must not call back into host
    // methods that lock it, such as Stats or Instances. What it throws is dropped, so logging
    // cannot break off the work around it.
    void Log(const std::string& line) const {
        if (options.log) {
            try {
                options.log(line);
            } catch (...) {
            }
        }
    }

    // Runs with the slot's mutex held but the host's mutex free, so the handler may ask for
    // InstanceCount or Instances.
    void Notify(const Slot& slot, bool created) {
        if (onChange && *onChange) {
            try {
                (*onChange)(InstanceInfo{slot.id, slot.progId, slot.peer}, created);
            } catch (...) {
            }
        }
    }

    // Creates the instance of a class for a connection; raises EOleException.
    std::shared_ptr<Slot> CreateInstance(const std::string& className, const std::string& peer) {
        auto info = classes.Find(className);
        if (!info) com::RaiseOleError(com::REGDB_E_CLASSNOTREG);
        auto slot = std::make_shared<Slot>();
        // A class registered without a ProgID is listed and logged under its CLSID.
        slot->progId = info->progId.empty() ? info->clsid : info->progId;
        slot->peer = peer;
        // Held until the function returns: once the slot is in the map a timer round can find it,
        // and this keeps its timers from running before the creation has been announced.
        std::lock_guard callLock(slot->mutex);
        slot->object = classes.Create(className);
        slot->module = dynamic_cast<TRemoteDataModule*>(slot->object.get());
        if (slot->module) {
            // A weak reference, since the host owns the slot, the slot the object and the object
            // this clock; a shared one would close the circle and nothing in it would be freed.
            // Without a host the module falls back to the real clock.
            auto self = weak_from_this();
            slot->module->SetClock([self]() {
                auto host = self.lock();
                return host ? host->Now() : Clock::now();
            });
            if (slot->module->OnCreate) {
                try {
                    slot->module->OnCreate();
                } catch (const std::exception& e) {
                    // The instance is still created: its calls report what the handler could not do.
                    Log("Create handler of " + slot->progId + " failed: " + e.what());
                }
            }
        }
        {
            std::lock_guard lock(mutex);
            // Checked under the same lock as the insertion: Stop sets the flag under this mutex
            // and lists the slots later, so an instance is either refused here or seen by Stop.
            if (stopping) com::RaiseOleError(com::RPC_S_SERVER_UNAVAILABLE);
            slot->id = nextId++;
            slots.emplace(slot->id, slot);
        }
        Notify(*slot, true);
        return slot;
    }

    // Destroys the instance of a slot; the caller holds slot.mutex.
    void DestroyLocked(Slot& slot) {
        // Makes a second destruction harmless, as when a client disconnects after its instance has
        // already freed itself.
        if (!slot.object) return;
        {
            std::lock_guard lock(mutex);
            // Drops the map's reference, so the caller must hold a shared_ptr of its own, or the
            // slot would vanish together with the mutex that is locked. From here on the instance
            // is no longer counted, even while its destroy handler still runs.
            slots.erase(slot.id);
        }
        if (slot.module && slot.module->OnDestroy) {
            try {
                slot.module->OnDestroy();
            } catch (const std::exception& e) {
                Log("Destroy handler of " + slot.progId + " failed: " + e.what());
            }
        }
        // Cleared before the object goes, because it points into it.
        slot.module = nullptr;
        try {
            slot.object.reset();
        } catch (...) {
            slot.object = nullptr;
        }
        Notify(slot, false);
    }

    void Destroy(Slot& slot) {
        std::lock_guard callLock(slot.mutex);
        DestroyLocked(slot);
    }

    // Closes the connections that have not sent their Hello within the time-out.
    void DropLateHandshakes() {
        const auto now = Now();
        std::lock_guard lock(mutex);
        for (auto& conn : connections) {
            // With the default of 3000 ms a connection of age 2999 ms stays and one of 3000 ms is
            // closed. As the timer thread looks about once a second, the closing can come up to
            // about a second late.
            if (conn.done || !conn.handshaking || now - conn.accepted < options.handshakeTimeout) continue;
            // The flag is the referee between this time-out, MakeHandshakeRoom and the arriving
            // first frame: whoever swaps true for false has won, and the others leave the
            // connection alone.
            if (!conn.handshaking.exchange(false)) continue;
            Log("Connection " + conn.stream->Peer() + ": no handshake within " +
                std::to_string(options.handshakeTimeout.count()) + " ms; closed");
            // Only shuts the stream down; the serving thread, waiting in its read, then ends and
            // cleans up after itself.
            conn.stream->Shutdown();
        }
    }

    // Sets the cancel flag of the calls whose client has closed its end.
    void CancelOrphanedCalls() {
        std::lock_guard lock(mutex);
        for (auto& conn : connections) {
            // Skipping a flag that is already set counts and logs an orphaned call once, however
            // many rounds it takes to end.
            if (conn.done || !conn.inCall || conn.cancel.IsSet() || !conn.stream->PeerGone()) continue;
            conn.cancel.Set();
            ++cancelled;
            Log("Connection " + conn.stream->Peer() + " closed during a call; the call is cancelled");
        }
    }

    void RunTimers() {
        DropLateHandshakes();
        CancelOrphanedCalls();
        // The slots are copied out so that the host's mutex is free while timers run; the copied
        // pointers also keep a slot alive when DestroyLocked takes it off the map.
        std::vector<std::shared_ptr<Slot>> live;
        {
            std::lock_guard lock(mutex);
            for (auto& [id, slot] : slots)
                live.push_back(slot);
        }
        // One reading serves the whole round, so the instances are judged against the same instant
        // even when an earlier one's timers take long.
        const auto now = Now();
        for (auto& slot : live) {
            // an instance inside a call has its timers at a later round: waiting for the call would hold
            // up every other instance's timers and the cancelling of calls whose clients have gone
            std::unique_lock callLock(slot->mutex, std::try_to_lock);
            if (!callLock.owns_lock() || !slot->module) continue;
            try {
                slot->module->RunDueTimers(now);
            } catch (const std::exception& e) {
                Log("Timer of " + slot->progId + " failed: " + e.what());
            }
            // Looked at after the timers have returned, so a timer that asks for the end of its
            // own instance is not destroyed while it runs.
            if (slot->module && slot->module->FreeRequested()) {
                Log("Instance " + std::to_string(slot->id) + " of " + slot->progId + " freed itself");
                DestroyLocked(*slot);
            }
        }
    }

    // The earliest due time among the idle instances, or the maximum time point when there is
    // none; TimerLoop caps the wait in that case.
    Clock::time_point NextDue() {
        std::vector<std::shared_ptr<Slot>> live;
        {
            std::lock_guard lock(mutex);
            for (auto& [id, slot] : slots)
                live.push_back(slot);
        }
        auto due = Clock::time_point::max();
        for (auto& slot : live) {
            std::unique_lock callLock(slot->mutex, std::try_to_lock);
            // A busy instance is left out: RunTimers skips it as well, so an overdue timer of it
            // would have TimerLoop go round without a pause until the call ends.
            if (!callLock.owns_lock()) continue;
            if (slot->module) due = std::min(due, slot->module->NextDue());
        }
        return due;
    }

    void ServeConnection(Connection& conn) {
        // conn.stream stays in place for the whole connection so that Stop can shut it down.
        std::string peer = conn.stream->Peer();
        try {
            // Declared before the session, so the session and its instance go first and the TLS
            // layer after them. The layer works over conn.stream, which other threads can
            // therefore shut down even during the TLS handshake.
            std::unique_ptr<Stream> secure;
            if (tls) secure = StartTlsOver(*conn.stream, *tls);
            Stream& stream = secure ? *secure : *conn.stream;
            Session session(shared_from_this(), peer);
            std::vector<std::uint8_t> payload;
            // Until the Hello, only a frame that size; then the host's limit.
            std::uint32_t limit = std::min(options.maxFrame, wire::kMaxHelloFrame);
            while (ReadFrame(stream, payload, limit, &conn.held)) {
                if (limit != options.maxFrame) {
                    // Too late: the time-out closed the connection meanwhile.
                    if (!conn.handshaking.exchange(false)) break;
                    // Raised before Handle runs: handshaking is already false while the create
                    // handler works, so a slow handler does not run into the handshake time-out.
                    limit = options.maxFrame;
                }
                bool close = false;
                std::vector<std::uint8_t> reply;
                {
                    // the flag covers the call only: the instance's destroy handler runs without it
                    rtl::ScopedCancel cancelScope(conn.cancel);
                    conn.inCall = true;
                    // Clears inCall on an exception too; otherwise the timer and Stop would take
                    // the connection for one still inside a call.
                    struct Done {
                        std::atomic<bool>& inCall;
                        ~Done() { inCall = false; }
                    } done{conn.inCall};
                    reply = session.Handle(payload, close);
                }
                // The flag is not reset, so a cancelled call is the last one of its connection.
                // Leaving the loop destroys the session and with it the instance.
                if (conn.cancel.IsSet()) break; // nobody waits for the reply
                // A Release has an empty reply and nothing is sent. A refusal is written before
                // close ends the loop, so the client still learns the reason.
                if (!reply.empty()) WriteFrame(stream, reply);
                if (close) break;
            }
        } catch (const EProtocolError& e) {
            Log("Protocol error from " + peer + ": " + e.Message() + "; connection closed");
        } catch (const ETransportError& e) {
            Log("Connection " + peer + ": " + e.Message());
        } catch (const std::exception& e) {
            Log("Connection " + peer + " failed: " + e.what());
        }
        conn.stream->Shutdown();
        conn.handshaking = false;
        conn.held = 0;
        // Must stay last: AcceptLoop joins a done thread while holding the host's mutex. The
        // session, whose end needs that mutex, was already destroyed when the try block was left,
        // so the join cannot deadlock.
        conn.done = true;
    }

    static std::string AddressOf(const std::string& peer) {
        auto colon = peer.rfind(':');
        return colon == std::string::npos ? peer : peer.substr(0, colon);
    }

    // Before a connection from address joins: when the room of connections without their Hello is full,
    // or the address has its share of it, the oldest of them (of the address in the second case) is
    // closed. The caller holds mutex.
    void MakeHandshakeRoom(const std::string& address) {
        // Only the silent ones count: a connection that has sent a byte has its Hello on the way (its
        // buffer holds a Hello at most, its time-out and maxConnections bound it).
        std::size_t silent = 0, silentOfAddress = 0;
        Connection* oldest = nullptr;
        Connection* oldestOfAddress = nullptr;
        for (auto& c : connections) {
            if (c.done || !c.handshaking || c.stream->Heard()) continue;
            ++silent;
            if (!oldest || c.accepted < oldest->accepted) oldest = &c;
            if (c.address == address) {
                ++silentOfAddress;
                if (!oldestOfAddress || c.accepted < oldestOfAddress->accepted) oldestOfAddress = &c;
            }
        }
        Connection* victim = nullptr;
        // The address's own share is tested first, so an address that has used it up gives way
        // itself, even when the whole room is full. With the defaults, the ninth silent connection
        // of one address closes the oldest of its eight, and the 65th over many addresses closes
        // the oldest of the 64.
        if (silentOfAddress >= options.maxHandshakesPerAddress)
            victim = oldestOfAddress;
        else if (silent >= options.maxHandshakes)
            victim = oldest;
        // There is no victim while there is room. Clearing the flag takes the victim out of the
        // silent count at once, before its thread has ended; if its first frame got in first, it
        // stays and the newcomer joins all the same.
        if (!victim || !victim->handshaking.exchange(false)) return;
        ++displaced;
        Log("Connection " + victim->stream->Peer() + " without its Hello closed to make room (" +
            std::to_string(silent) + " silent, " + std::to_string(silentOfAddress) + " of " + address + ")");
        victim->stream->Shutdown();
    }

    // Answers a connection beyond the caps with a Fault and closes it; the caller holds mutex.
    void Refuse(std::unique_ptr<Stream> stream, const std::string& why) {
        ++refused;
        Log("Connection from " + stream->Peer() + " refused: " + why);
        // Under TLS the client expects a TLS handshake and could not read a plain frame, so it
        // only sees the connection close.
        if (!tls) {
            try {
                // A fresh socket: the short frame fits its send buffer, the write does not wait.
                WriteFrame(*stream,
                           wire::EncodeFault(wire::Fault{0, com::RPC_S_SERVER_TOO_BUSY,
                                                         com::ErrorText(com::RPC_S_SERVER_TOO_BUSY), ""}));
            } catch (const std::exception&) {
            }
        }
        stream->Shutdown();
    }

    void AcceptLoop(Listener& listener) {
        for (;;) {
            std::unique_ptr<Stream> stream;
            try {
                stream = listener.Accept();
            } catch (const std::exception& e) {
                Log(std::string("Accept failed: ") + e.what());
                return;
            }
            if (!stream) return;
            // Held to the end of the round, so that no other thread meets a list entry whose
            // stream or thread is not yet in place.
            std::lock_guard lock(mutex);
            if (stopping) return;
            // Reap the threads of finished connections; count the others.
            std::size_t open = 0;
            for (auto it = connections.begin(); it != connections.end();) {
                // Finished connections are reaped only here, or in Stop; until the next accept
                // they remain in the list, marked done.
                if (it->done) {
                    it->thread.join();
                    it = connections.erase(it);
                } else {
                    ++open;
                    ++it;
                }
            }
            // With the default cap of 1000, the connection arriving while 1000 are open is
            // refused; finished ones do not count.
            if (open >= options.maxConnections) {
                Refuse(std::move(stream), std::to_string(open) + " connections are open");
                continue;
            }
            // Must come before the new entry is added: the entry has no stream at first, and the
            // search for a victim asks the stream of every handshaking connection.
            MakeHandshakeRoom(AddressOf(stream->Peer()));
            connections.emplace_back();
            Connection& conn = connections.back();
            conn.address = AddressOf(stream->Peer());
            conn.stream = std::move(stream);
            conn.accepted = Now();
            auto self = shared_from_this();
            conn.thread = std::thread([self, &conn] { self->ServeConnection(conn); });
        }
    }

    void TimerLoop() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            // RunTimers and NextDue lock this mutex themselves and run program code, so it cannot
            // be held across them.
            lock.unlock();
            RunTimers();
            auto due = NextDue();
            lock.lock();
            // Stop may have set the flag and notified while the mutex was free; that notification
            // is lost, and without this check the loop would wait once more.
            if (stopping) break;
            // Read from the real clock even when options.now is replaced, because the wait runs in
            // real time. The cap of one second also sets how soon orphaned calls and late
            // handshakes are noticed while no timer is due.
            auto limit = Clock::now() + std::chrono::seconds(1);
            timerWake.wait_until(lock, std::min(due, limit));
        }
    }
};

// ---------------------------------------------------------------------------------------------------
// Session

Session::Session(std::shared_ptr<RemoteHost::Impl> host, std::string peer)
    : host_(std::move(host)), peer_(std::move(peer)) {}

Session::~Session() {
    End();
}

// Does nothing when the Hello was refused or the session has already ended. Destroy waits for the
// slot's mutex, so a timer round in progress finishes first.
void Session::End() {
    if (slot_) {
        host_->Destroy(*slot_);
        slot_.reset();
    }
}

namespace {

bool SameKey(const std::string& a, const std::string& b) {
    // Compares in time independent of where the texts differ.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    // A missing character counts as 0, so "ab" and "ab" followed by a zero byte show no difference
    // in the loop; the unequal lengths have set diff to 1 beforehand and tell them apart.
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<unsigned char>(x ^ y);
    }
    return diff == 0;
}

std::vector<std::uint8_t> FaultFrame(std::uint32_t callId, int code, std::string message,
                                     std::string source) {
    return wire::EncodeFault(wire::Fault{callId, code, std::move(message), std::move(source)});
}

} // namespace

// Takes one payload and returns the complete reply frame, empty when there is nothing to send.
// slot_ is the state: until it is set only a Hello is accepted, afterwards a second Hello is a
// protocol error. An EProtocolError leaves to the caller, which ends the connection.
std::vector<std::uint8_t> Session::Handle(std::span<const std::uint8_t> payload, bool& close) {
    const auto type = wire::TypeOf(payload);
    if (!slot_) {
        if (type != wire::MessageType::Hello) throw EProtocolError("A call before the handshake");
        return Hello(payload, close);
    }
    switch (type) {
    case wire::MessageType::Call:
        return Call(payload, false);
    case wire::MessageType::GetIds:
        return Call(payload, true);
    case wire::MessageType::Release:
        // A release consists of its type byte alone.
        if (payload.size() != 1) throw EProtocolError("Malformed release");
        End();
        close = true;
        return {};
    default:
        throw EProtocolError("Unexpected message from the client");
    }
}

// Checks the version, then the key, then creates the instance, so a client with a wrong key learns
// nothing about the classes. Refusals are Faults with call id 0, as there is no call yet, and set
// close; slot_ stays empty then.
std::vector<std::uint8_t> Session::Hello(std::span<const std::uint8_t> payload, bool& close) {
    const wire::Hello hello = wire::DecodeHello(payload);
    if (hello.version != wire::kVersion) {
        close = true;
        host_->Log("Connection from " + peer_ + " refused: protocol version " +
                   std::to_string(hello.version));
        return FaultFrame(0, com::E_FAIL, "Unsupported protocol version " + std::to_string(hello.version),
                          "");
    }
    if (!SameKey(hello.key, host_->options.installationKey)) {
        close = true;
        host_->Log("Connection from " + peer_ + " refused: wrong installation key");
        return FaultFrame(0, com::E_ACCESSDENIED, com::ErrorText(com::E_ACCESSDENIED), "");
    }
    try {
        slot_ = host_->CreateInstance(hello.className, peer_);
    } catch (const rtl::EOleException& e) {
        close = true;
        host_->Log("Connection from " + peer_ + " for " + hello.className + " refused: " + e.Message());
        return FaultFrame(0, e.ErrorCode(), e.Message(), e.Source());
    } catch (const std::exception& e) {
        close = true;
        host_->Log("Connection from " + peer_ + " for " + hello.className + " failed: " + e.what());
        return FaultFrame(0, com::E_FAIL, e.what(), hello.className);
    }
    host_->Log("Client " + peer_ + " connected to " + slot_->progId + " (instance " +
               std::to_string(slot_->id) + ")");
    return wire::EncodeWelcome(wire::Welcome{wire::kVersion, slot_->id, slot_->progId});
}

std::vector<std::uint8_t> Session::Call(std::span<const std::uint8_t> payload, bool getIds) {
    wire::Call call = wire::DecodeCall(payload);
    // Held until the reply is encoded, which keeps the instance's timers and its destruction by
    // Stop out of the call.
    std::lock_guard callLock(slot_->mutex);
    // The instance freed itself or the host has stopped; the session goes on, and further calls
    // get the same answer.
    if (!slot_->object)
        return FaultFrame(call.callId, com::CO_E_OBJNOTCONNECTED, com::ErrorText(com::CO_E_OBJNOTCONNECTED),
                          slot_->progId);
    wire::Reply reply;
    reply.callId = call.callId;
    try {
        auto& obj = *slot_->object;
        if (getIds) {
            reply.result = rtl::Variant(static_cast<int>(obj.GetIDOfName(call.name)));
        } else {
            const auto kind = static_cast<com::InvokeKind>(call.kind);
            // A table-driven object's member is looked up once: it is run and tells which arguments go back.
            const com::Member* member = nullptr;
            if (auto* d = obj.AsDispatch()) {
                // An empty name means the call goes by its dispatch id.
                member = call.name.empty() ? &d->MemberOf(call.dispId) : &d->MemberOf(call.name);
                reply.result = d->InvokeMember(*member, kind, call.args);
            } else {
                reply.result = call.name.empty() ? obj.Invoke(call.dispId, kind, call.args)
                                                 : obj.InvokeByName(call.name, kind, call.args);
            }
            // Send back what the callee may have written: its by-reference and out parameters.
            reply.written.reserve(call.args.size());
            for (std::size_t i = 0; i < call.args.size(); ++i) {
                // With a table, only parameters that write back are returned, and none of a
                // variadic member. For three arguments of which only the second is an out
                // parameter, written holds the single pair of index 1 and its value. Without a
                // table nothing is known about the parameters, so every argument goes back.
                const bool writes = member ? (!member->variadic && i < member->params.size() &&
                                              com::WritesBack(member->params[i].kind))
                                           : true;
                if (writes)
                    reply.written.emplace_back(static_cast<std::uint32_t>(i), std::move(call.args[i]));
            }
        }
    } catch (const rtl::EOleException& e) {
        reply = {};
        // A call may ask for the end of its instance and then fail; the instance goes in this case
        // too.
        if (slot_->module && slot_->module->FreeRequested()) host_->DestroyLocked(*slot_);
        return FaultFrame(call.callId, e.ErrorCode(), e.Message(), e.Source());
    } catch (const std::exception& e) {
        if (slot_->module && slot_->module->FreeRequested()) host_->DestroyLocked(*slot_);
        return FaultFrame(call.callId, com::E_UNEXPECTED, e.what(), slot_->progId);
    }
    if (slot_->module && slot_->module->FreeRequested()) {
        host_->Log("Instance " + std::to_string(slot_->id) + " of " + slot_->progId + " freed itself");
        // Done after the member has returned, so its code does not run on a destroyed object. The
        // reply is already filled and still reaches the client.
        host_->DestroyLocked(*slot_);
    }
    try {
        return wire::EncodeReply(reply);
    } catch (const EProtocolError& e) {
        // A result that cannot be encoded becomes a Fault of this one call. Let through, the
        // exception would end the whole connection in ServeConnection. The call itself has run, so
        // its effects remain.
        return FaultFrame(call.callId, com::DISP_E_TYPEMISMATCH, e.Message(), slot_->progId);
    }
}

// ---------------------------------------------------------------------------------------------------
// RemoteHost

RemoteHost::RemoteHost(HostOptions options) : impl_(std::make_shared<Impl>()) {
    impl_->options = std::move(options);
    // Keeps the address of the member, so a handler assigned after construction is found as well.
    impl_->onChange = &OnInstanceChange;
}

RemoteHost::~RemoteHost() {
    Stop();
    std::lock_guard lock(impl_->mutex);
    impl_->onChange = nullptr;
}

void RemoteHost::AddClass(com::ClassInfo info) {
    impl_->classes.Register(std::move(info));
}

// Does nothing on a running host. The endpoints are checked and bound before any state changes, so
// a refused or occupied address leaves the host not running, and the listeners bound up to then
// close with the local vector.
void RemoteHost::Start() {
    auto& impl = *impl_;
    {
        std::lock_guard lock(impl.mutex);
        if (impl.running) return;
    }
    TuneHeapForLargeResults(); // before the connection threads take their arenas
    for (const auto& ep : impl.options.listen) {
        if (!ep.IsUnix() && !IsLoopbackHost(ep.host) && !impl.options.tls.enabled)
            throw rtl::EInvalidOperation("Listening on " + ep.ToString() +
                                         " beyond the loopback interface requires TLS");
    }
    if (impl.options.tls.enabled) impl.tls = std::make_unique<TlsContext>(impl.options.tls, true);
    std::vector<std::unique_ptr<Listener>> listeners;
    for (const auto& ep : impl.options.listen)
        listeners.push_back(std::make_unique<Listener>(ep));
    std::lock_guard lock(impl.mutex);
    impl.stopping = false;
    impl.running = true;
    impl.listeners = std::move(listeners);
    for (auto& l : impl.listeners) {
        impl.Log("Listening on " + l->Bound().ToString() + (impl.tls ? " (TLS)" : ""));
        // Stays valid for the accept thread because Stop clears the listeners only after joining
        // those threads.
        Listener* raw = l.get();
        auto self = impl_;
        impl.acceptThreads.emplace_back([self, raw] { self->AcceptLoop(*raw); });
    }
    if (impl.options.timerThread) {
        auto self = impl_;
        impl.timerThread = std::thread([self] { self->TimerLoop(); });
    }
}

// Ends things in the order in which they could create new ones: listeners and timer, then
// connections, then the instances left over. It joins the host's threads, so it must not be called
// from a handler or call that runs on one of them.
void RemoteHost::Stop() {
    auto& impl = *impl_;
    std::vector<std::thread> accepts;
    std::thread timer;
    {
        std::lock_guard lock(impl.mutex);
        impl.stopping = true;
        for (auto& l : impl.listeners)
            l->Close();
        // Moved out so that the joins below run without the mutex, which the threads need in order
        // to end; a second Stop finds nothing left to join.
        accepts = std::move(impl.acceptThreads);
        timer = std::move(impl.timerThread);
        impl.timerWake.notify_all();
    }
    for (auto& t : accepts)
        t.join();
    if (timer.joinable()) timer.join();
    // Taken up only now: with the accept threads gone, no connection can join the list any more.
    std::list<Impl::Connection> connections;
    {
        std::lock_guard lock(impl.mutex);
        for (auto& c : impl.connections) {
            if (c.inCall && !c.cancel.IsSet()) {
                ++impl.cancelled;
                impl.Log("Connection " + c.stream->Peer() + ": the host stops; the call is cancelled");
            }
            // Set before the shutdown and for idle connections too, so a call that starts just now
            // finds its flag set.
            c.cancel.Set();
            if (c.stream) c.stream->Shutdown();
        }
        // Moves the list nodes without relocating them, so the references held by the threads stay
        // good until they are joined.
        connections.splice(connections.end(), impl.connections);
    }
    for (auto& c : connections)
        c.thread.join();
    // Instances of in-process connections.
    std::vector<std::shared_ptr<Slot>> rest;
    {
        std::lock_guard lock(impl.mutex);
        for (auto& [id, slot] : impl.slots)
            rest.push_back(slot);
        impl.listeners.clear();
        impl.running = false;
    }
    // Waits for an in-process call still running, which has no cancel flag from the host. The
    // client's session survives, and its later calls get CO_E_OBJNOTCONNECTED.
    for (auto& slot : rest)
        impl.Destroy(*slot);
}

// Empty before Start and after Stop.
std::vector<Endpoint> RemoteHost::Bound() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<Endpoint> out;
    for (auto& l : impl_->listeners)
        out.push_back(l->Bound());
    return out;
}

std::size_t RemoteHost::InstanceCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->slots.size();
}

std::vector<InstanceInfo> RemoteHost::Instances() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<InstanceInfo> out;
    for (auto& [id, slot] : impl_->slots)
        out.push_back(InstanceInfo{slot->id, slot->progId, slot->peer});
    return out;
}

void RemoteHost::RunTimers() {
    impl_->RunTimers();
}

HostStats RemoteHost::Stats() const {
    std::lock_guard lock(impl_->mutex);
    HostStats stats;
    stats.refused = impl_->refused;
    stats.displaced = impl_->displaced;
    stats.cancelled = impl_->cancelled;
    for (auto& c : impl_->connections) {
        // Finished but not yet reaped connections are left out.
        if (c.done) continue;
        ++stats.connections;
        if (c.handshaking) ++stats.handshaking;
        stats.bufferBytes += c.held.load(std::memory_order_relaxed);
    }
    return stats;
}

// Needs no Start, as stopping is false from the beginning; after Stop the creation is refused with
// RPC_S_SERVER_UNAVAILABLE.
com::DispatchPtr RemoteHost::ConnectLocal(std::string_view className, std::string_view installationKey) {
    return Handshake(MakeLocalChannel(impl_), std::string(className), std::string(installationKey));
}

// ---------------------------------------------------------------------------------------------------
// The in-process channel: the same frames, handed to a session without a socket.

namespace {

// Stands in for socket and serving thread: calls run on the caller's thread, and dropping the
// session plays the part of closing the connection. It has no lock of its own, so its user must
// make one call at a time.
class LocalChannel : public Channel {
public:
    explicit LocalChannel(std::shared_ptr<RemoteHost::Impl> host)
        : session_(std::make_unique<Session>(host, "in-process")) {}
    // The returned bytes lie in reply_ and are good until the next RoundTrip or the end of the
    // channel.
    std::span<const std::uint8_t> RoundTrip(const std::vector<std::uint8_t>& frame) override {
        if (!session_) throw ETransportError("The connection is closed");
        bool close = false;
        try {
            // Handle takes the payload without the four bytes in front of it, so a frame must have
            // at least those four.
            reply_ = session_->Handle(std::span(frame).subspan(4), close);
        } catch (const EProtocolError&) {
            session_.reset();
            throw;
        }
        // A refused Hello ends the session here, but its Fault is still returned below, since
        // reply_ belongs to the channel.
        if (close) session_.reset();
        // A Release has an empty reply, so there is no frame to hand back.
        if (reply_.size() < 4) throw ETransportError("The connection is closed");
        return std::span<const std::uint8_t>(reply_).subspan(4);
    }
    // For messages without an answer: a reply is dropped and errors are swallowed, and a channel
    // already closed ignores the message.
    void Post(const std::vector<std::uint8_t>& frame) override {
        if (!session_) return;
        bool close = false;
        try {
            session_->Handle(std::span(frame).subspan(4), close);
        } catch (...) {
        }
        if (close) session_.reset();
    }
    // The session's destructor destroys the instance, as the end of a socket connection does.
    void Close() override { session_.reset(); }

private:
    std::unique_ptr<Session> session_;
    std::vector<std::uint8_t> reply_;
};

} // namespace

std::unique_ptr<Channel> MakeLocalChannel(std::shared_ptr<RemoteHost::Impl> host) {
    return std::make_unique<LocalChannel>(std::move(host));
}

} // namespace remote
