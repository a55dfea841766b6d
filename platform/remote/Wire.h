#pragma once
// The binary encoding of the remote protocol (docs/remote-protocol.md): little-endian integers, strings
// and byte arrays with a 32-bit length, tagged variants, and the messages of a connection.
//
// The decoder trusts nothing: every length is checked against what is left of the frame, nesting depth
// and element counts are bounded, texts must be UTF-8, and the number of variants a message may carry is
// bounded by its length (kMaxVariants), so that decoding a frame takes a small multiple of its size. Any
// violation raises EProtocolError (the connection is then closed). The encoder sends only UTF-8 texts.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Exception.h"
#include "rtl/Variant.h"

namespace remote {

// A malformed, truncated or oversized message.
class EProtocolError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

namespace wire {

constexpr std::uint32_t kMagic = 0x54565243; // "CRVT" as little-endian bytes 43 52 56 54
constexpr std::uint16_t kVersion = 1;
constexpr std::uint32_t kDefaultMaxFrame = 64u * 1024u * 1024u;
constexpr int kMaxDepth = 32;
// The frames of a connection before its handshake (a Hello) may not be longer than this.
constexpr std::uint32_t kMaxHelloFrame = 16u * 1024u;

// The most variants (every array element counts, and every array) a payload of n bytes may carry: an
// array of one-byte values (Empty, Null) would otherwise cost some forty times its frame in memory.
constexpr std::size_t MaxVariants(std::size_t payloadSize) {
    return payloadSize / 4 + 1024;
}

// The text with every byte that is not part of well-formed UTF-8 replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

enum class MessageType : std::uint8_t {
    Hello = 1,   // client: magic, version, installation key, class
    Welcome = 2, // server: version, instance id, class ProgID
    Call = 3,    // client: call id, kind, name, arguments
    Reply = 4,   // server: call id, result, written-back arguments
    Fault = 5,   // server: call id, error code, message, source
    Release = 6, // client: frees the instance; the server closes the connection
    GetIds = 7,  // client: call id, name -> Reply with the dispatch id as result
};

// Variant type tags on the wire.
enum class Tag : std::uint8_t {
    Empty = 0,
    Null = 1,
    Boolean = 2,
    Int32 = 3,
    Int64 = 4,
    Double = 5,
    Currency = 6,
    DateTime = 7,
    String = 8,
    Bytes = 9,
    Array = 10,
};

// Writes into a buffer whose bytes past the written ones are room already made (Size() is what was
// written): a value's bytes are stored in place, without the vector's checks at every byte.
class Writer {
public:
    Writer() = default;
    // Writes into the room of a buffer used before (its bytes are written over).
    explicit Writer(std::vector<std::uint8_t> room) : buf_(std::move(room)) {}
    // The bytes written (the room past them let go).
    std::vector<std::uint8_t>& Buffer() {
        buf_.resize(pos_);
        return buf_;
    }
    std::vector<std::uint8_t> Take() {
        buf_.resize(pos_);
        pos_ = 0;
        return std::move(buf_);
    }
    std::size_t Size() const { return pos_; }
    // Room for n bytes in all, made at once.
    void Reserve(std::size_t n) {
        if (n > buf_.size()) buf_.resize(n);
    }

    void U8(std::uint8_t v) { *Room(1) = v; }
    void U16(std::uint16_t v);
    void U32(std::uint32_t v) {
        std::uint8_t* p = Room(4);
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        p[2] = static_cast<std::uint8_t>(v >> 16);
        p[3] = static_cast<std::uint8_t>(v >> 24);
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void U64(std::uint64_t v);
    void I64(std::int64_t v) { U64(static_cast<std::uint64_t>(v)); }
    void F64(double v);
    void F32(float v);
    // A text; raises EProtocolError (and writes nothing) when it is not UTF-8.
    void Str(std::string_view s);
    void Raw(std::span<const std::uint8_t> bytes);
    void Blob(std::span<const std::uint8_t> bytes); // length + bytes
    void Value(const rtl::Variant& v, int depth = 0);
    // Reserves a 4-byte frame length at the start; Finish writes it.
    void BeginFrame();
    void FinishFrame();

private:
    // n bytes to write at the end of those written
    std::uint8_t* Room(std::size_t n) {
        if (buf_.size() - pos_ < n) Grow(n);
        std::uint8_t* p = buf_.data() + pos_;
        pos_ += n;
        return p;
    }
    void Grow(std::size_t n);

    std::vector<std::uint8_t> buf_; // the bytes written, then room
    std::size_t pos_ = 0;           // the bytes written
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data), variantsLeft_(MaxVariants(data.size())) {}
    std::size_t Left() const { return data_.size() - pos_; }
    bool AtEnd() const { return pos_ == data_.size(); }
    void ExpectEnd() const;

    std::uint8_t U8() { return *Take(1); }
    std::uint16_t U16();
    std::uint32_t U32() {
        const std::uint8_t* p = Take(4);
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    std::uint64_t U64();
    std::int64_t I64() { return static_cast<std::int64_t>(U64()); }
    double F64();
    float F32();
    std::string Str(); // raises EProtocolError for a text that is not UTF-8
    std::vector<std::uint8_t> Blob();
    rtl::Variant Value(int depth = 0);
    // A count that announces elements of at least minSize bytes each: checked against what is left.
    std::uint32_t Count(std::size_t minSize);

private:
    // The next n bytes (the small readers above are inline: a call's values are read by the tens of
    // thousands a screen).
    const std::uint8_t* Take(std::size_t n) {
        if (n > Left()) Truncated();
        const std::uint8_t* p = data_.data() + pos_;
        pos_ += n;
        return p;
    }
    [[noreturn]] static void Truncated();
    void UseVariants(std::size_t n);
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    std::size_t variantsLeft_;
};

// Messages (the payload of one frame, after the length).
struct Hello {
    std::uint16_t version = kVersion;
    std::string key;
    std::string className; // ProgID or CLSID
};
struct Welcome {
    std::uint16_t version = kVersion;
    std::uint64_t instanceId = 0;
    std::string progId;
};
struct Call {
    std::uint32_t callId = 0;
    std::uint8_t kind = 1; // com::InvokeKind
    std::string name;      // empty: by dispId
    std::int32_t dispId = -1;
    std::vector<rtl::Variant> args;
};
struct Reply {
    std::uint32_t callId = 0;
    rtl::Variant result;
    std::vector<std::pair<std::uint32_t, rtl::Variant>> written; // argument index, value
};
struct Fault {
    std::uint32_t callId = 0;
    std::int32_t code = 0;
    std::string message;
    std::string source;
};

std::vector<std::uint8_t> EncodeHello(const Hello& m);
std::vector<std::uint8_t> EncodeWelcome(const Welcome& m);
// A Call, or (type GetIds) the look-up of m.name whose Reply carries the dispatch id as its result.
std::vector<std::uint8_t> EncodeCall(const Call& m, MessageType type = MessageType::Call);
// The same with the arguments given apart (m.args is not used): they are sent without a copy.
std::vector<std::uint8_t> EncodeCall(const Call& m, std::span<const rtl::Variant> args, MessageType type);
// The same written into room (a buffer of a call before, its bytes written over; it is returned).
std::vector<std::uint8_t> EncodeCall(const Call& m, std::span<const rtl::Variant> args, MessageType type,
                                     std::vector<std::uint8_t> room);
std::vector<std::uint8_t> EncodeReply(const Reply& m);
// A Fault; a message or source that is not UTF-8 is sent with U+FFFD in place of the bad bytes.
std::vector<std::uint8_t> EncodeFault(const Fault& m);
std::vector<std::uint8_t> EncodeRelease();

// The type byte of a payload; raises EProtocolError on an empty payload or an unknown type.
MessageType TypeOf(std::span<const std::uint8_t> payload);
Hello DecodeHello(std::span<const std::uint8_t> payload);
Welcome DecodeWelcome(std::span<const std::uint8_t> payload);
Call DecodeCall(std::span<const std::uint8_t> payload); // a Call or a GetIds
Reply DecodeReply(std::span<const std::uint8_t> payload);
Fault DecodeFault(std::span<const std::uint8_t> payload);

} // namespace wire
} // namespace remote
