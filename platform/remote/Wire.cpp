/*
 * Encodes the messages of the remote protocol into length-prefixed frames and decodes payloads
 * back into structures. An Encode function opens a frame with Start, writes its fields through
 * Writer and has Finish fill in the length; the matching Decode function takes the payload without
 * that prefix, checks the type byte and reads the same fields in the same order with Reader.
 * Numbers are little-endian, texts and byte arrays carry a 32-bit byte count, and a variant is a
 * tag byte followed by its data. The two sides must change together, because a decoder ends with
 * ExpectEnd and refuses a message with a field too many. Malformed input and values that cannot be
 * sent raise EProtocolError.
 */
#include "remote/Wire.h"

#include <algorithm>
#include <cstring>

#include "rtl/Encoding.h"

namespace remote::wire {

// ---------------------------------------------------------------------------------------------------
// Writer

void Writer::Grow(std::size_t n) {
    // the room the buffer has, else twice as much as it had (or what is needed)
    const std::size_t need = pos_ + n;
    const std::size_t to = buf_.capacity() >= need ? buf_.capacity() : std::max(need, 2 * buf_.capacity());
    // The size covers the whole room while pos_ marks what is written, so the buffer may be longer
    // than the message in progress. With capacity 64, pos_ 60 and n 8, need is 68 and the buffer
    // goes to 128; one without capacity starts at 64 or at what is needed, if that is more.
    buf_.resize(std::max<std::size_t>(to, 64));
}

void Writer::U16(std::uint16_t v) {
    std::uint8_t* p = Room(2);
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Writer::U64(std::uint64_t v) {
    std::uint8_t* p = Room(8);
    // Shifting makes the byte order independent of the host: the lowest byte always goes first.
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void Writer::F64(double v) {
    std::uint64_t bits;
    // Copies the bit pattern, so that NaNs and negative zero keep their exact bits; a pointer cast
    // would break the aliasing rules.
    std::memcpy(&bits, &v, sizeof bits);
    U64(bits);
}

void Writer::F32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    U32(bits);
}

// Returns a valid text unchanged and rebuilds any other one code point by code point. EncodeFault
// needs this: Writer::Str raises on a bad text, and an error message in a foreign encoding would
// otherwise keep the fault itself from being sent.
std::string ValidUtf8(std::string_view text) {
    if (rtl::IsValidUtf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    std::size_t pos = 0;
    while (pos < text.size())
        rtl::Utf8Append(out, rtl::Utf8Next(text, pos));
    return out;
}

void Writer::Str(std::string_view s) {
    // The length goes out in 32 bits; without this check the cast below would cut it off and the
    // reader would lose its place. It counts bytes, not characters: "é" is sent as length 2 and
    // then C3 A9.
    if (s.size() > 0xFFFFFFFFu) throw EProtocolError("Text too long to send");
    if (!rtl::IsValidUtf8(s)) throw EProtocolError("A text to send is not UTF-8");
    U32(static_cast<std::uint32_t>(s.size()));
    if (!s.empty()) std::memcpy(Room(s.size()), s.data(), s.size());
}

void Writer::Raw(std::span<const std::uint8_t> bytes) {
    // An empty span may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
}

void Writer::Blob(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > 0xFFFFFFFFu) throw EProtocolError("Byte array too long to send");
    // Room for what usually follows the array too (the rest of the message: some small values), so that
    // the buffer is not moved again; a small array does not get kilobytes it never uses.
    const std::size_t need = pos_ + 4 + bytes.size();
    // For 1000 bytes at pos_ 10, need is 1014 and the extra room 256 + 250 = 506, so at least 1520
    // bytes are asked for. The extra stops growing at 4096, reached with an array of 15360 bytes.
    // Doubling the capacity keeps a run of arrays from moving the buffer each time.
    if (need > buf_.size())
        Reserve(std::max(need + std::min<std::size_t>(4096, 256 + bytes.size() / 4), buf_.capacity() * 2));
    U32(static_cast<std::uint32_t>(bytes.size()));
    Raw(bytes);
}

// Writes the tag and then the data in the form Reader::Value expects for that tag. Arrays recurse
// with depth + 1, and the limit is the constant the reader uses too, so nesting too deep is
// refused before it is sent.
void Writer::Value(const rtl::Variant& v, int depth) {
    if (depth > kMaxDepth) throw EProtocolError("Variant arrays nested too deep");
    using K = rtl::VariantKind;
    switch (v.Kind()) {
    case K::Empty:
        U8(static_cast<std::uint8_t>(Tag::Empty));
        break;
    case K::Null:
        U8(static_cast<std::uint8_t>(Tag::Null));
        break;
    case K::Boolean:
        U8(static_cast<std::uint8_t>(Tag::Boolean));
        U8(v.AsBoolean() ? 1 : 0);
        break;
    case K::Int32:
        U8(static_cast<std::uint8_t>(Tag::Int32));
        I32(v.AsInteger());
        break;
    case K::Int64:
        U8(static_cast<std::uint8_t>(Tag::Int64));
        I64(v.AsInt64());
        break;
    case K::Double:
        U8(static_cast<std::uint8_t>(Tag::Double));
        F64(v.AsDouble());
        break;
    case K::Currency:
        U8(static_cast<std::uint8_t>(Tag::Currency));
        // The raw 64-bit integer travels, not a double, so no digit is lost to rounding.
        I64(v.AsCurrency().Raw());
        break;
    case K::Date:
        U8(static_cast<std::uint8_t>(Tag::DateTime));
        F64(v.AsDateTime().Value());
        break;
    case K::String: {
        U8(static_cast<std::uint8_t>(Tag::String));
        Str(*v.StringIf());
        break;
    }
    case K::Bytes: {
        U8(static_cast<std::uint8_t>(Tag::Bytes));
        Blob(v.BytesRef());
        break;
    }
    case K::Array: {
        const auto& items = v.AsArray();
        U8(static_cast<std::uint8_t>(Tag::Array));
        U32(static_cast<std::uint32_t>(items.size()));
        for (const auto& item : items)
            Value(item, depth + 1);
        break;
    }
    case K::Dispatch:
        throw EProtocolError("An object reference cannot be sent to another process");
    }
}

// Starts over at the beginning of the buffer, overwriting what it held, and keeps four bytes free
// for the length that FinishFrame fills in.
void Writer::BeginFrame() {
    pos_ = 0;
    U32(0);
}

void Writer::FinishFrame() {
    if (pos_ < 4) throw EProtocolError("Frame without a length");
    // The length leaves out its own four bytes. A Release message is just its type byte: pos_ is
    // 5, n is 1 and the prefix becomes 01 00 00 00.
    const std::size_t n = pos_ - 4;
    if (n > 0xFFFFFFFFu) throw EProtocolError("Message too long to send");
    for (int i = 0; i < 4; ++i)
        buf_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n >> (8 * i));
}

// ---------------------------------------------------------------------------------------------------
// Reader

void Reader::Truncated() {
    throw EProtocolError("Truncated message");
}

void Reader::ExpectEnd() const {
    if (!AtEnd()) throw EProtocolError("Trailing bytes after the message");
}

std::uint16_t Reader::U16() {
    const std::uint8_t* p = Take(2);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint64_t Reader::U64() {
    const std::uint8_t* p = Take(8);
    std::uint64_t v = 0;
    // Goes from the highest byte down, since the last byte on the wire is the most significant
    // one.
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

double Reader::F64() {
    std::uint64_t bits = U64();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

float Reader::F32() {
    std::uint32_t bits = U32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::string Reader::Str() {
    const std::uint32_t n = U32();
    const std::uint8_t* p = Take(n);
    std::string_view text(reinterpret_cast<const char*>(p), n);
    // The bytes of a bad text are never quoted: not in the log, not back to the client.
    if (!rtl::IsValidUtf8(text)) throw EProtocolError("A text that is not UTF-8");
    return std::string(text);
}

// Takes n values off the budget of the whole message, which nested arrays share. The comparison
// comes first because the unsigned subtraction would wrap around.
void Reader::UseVariants(std::size_t n) {
    if (n > variantsLeft_) throw EProtocolError("More values than a message of this length may carry");
    variantsLeft_ -= n;
}

std::vector<std::uint8_t> Reader::Blob() {
    const std::uint32_t n = U32();
    const std::uint8_t* p = Take(n);
    return std::vector<std::uint8_t>(p, p + n);
}

// Reads an element count and refuses one that the remaining bytes cannot hold, so callers can
// reserve memory for it. minSize is the fewest bytes an element takes: with 12 bytes left and
// minSize 5, at most 2 are accepted. Dividing avoids the overflow that n * minSize could have; a
// minSize of 0 skips the check.
std::uint32_t Reader::Count(std::size_t minSize) {
    const std::uint32_t n = U32();
    if (minSize && n > Left() / minSize) throw EProtocolError("Element count beyond the message");
    return n;
}

rtl::Variant Reader::Value(int depth) {
    if (depth > kMaxDepth) throw EProtocolError("Variant arrays nested too deep");
    // Each value pays for itself here, array items included, so the array case below only compares
    // its count with the budget and does not subtract it.
    UseVariants(1);
    const auto tag = static_cast<Tag>(U8());
    switch (tag) {
    case Tag::Empty:
        return rtl::Variant();
    case Tag::Null:
        return rtl::Null();
    case Tag::Boolean: {
        const std::uint8_t b = U8();
        // Only 0 and 1 are accepted, the two bytes Writer::Value produces.
        if (b > 1) throw EProtocolError("Malformed boolean");
        return rtl::Variant(b == 1);
    }
    case Tag::Int32:
        return rtl::Variant(static_cast<int>(I32()));
    case Tag::Int64:
        return rtl::Variant(static_cast<long long>(I64()));
    case Tag::Double:
        return rtl::Variant(F64());
    case Tag::Currency:
        return rtl::Variant(rtl::Currency::FromRaw(I64()));
    case Tag::DateTime:
        return rtl::Variant(rtl::TDateTime(F64()));
    case Tag::String:
        return rtl::Variant(Str());
    case Tag::Bytes:
        return rtl::Variant(rtl::Bytes(Blob()));
    case Tag::Array: {
        const std::uint32_t n = Count(1);
        // An item can be a single tag byte on the wire but takes a whole Variant in memory, so the
        // count is held against the budget before reserve, not item by item afterwards.
        if (n > variantsLeft_) throw EProtocolError("More values than a message of this length may carry");
        std::vector<rtl::Variant> items;
        items.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i)
            items.push_back(Value(depth + 1));
        return rtl::Variant(std::move(items));
    }
    }
    // Reached when the byte matches no tag; the cast from U8 does not check it.
    throw EProtocolError("Unknown variant type " + std::to_string(static_cast<int>(tag)));
}

// ---------------------------------------------------------------------------------------------------
// Messages

namespace {

// The bytes Writer::Value writes for a value, near enough to size a buffer once (a text or byte array
// exactly, an array by its items, any other value at most 9).
std::size_t ValueSize(const rtl::Variant& v, int depth = 0) {
    switch (v.Kind()) {
    case rtl::VariantKind::String:
        return 5 + v.StringIf()->size();
    case rtl::VariantKind::Bytes:
        return 5 + v.BytesRef().size();
    case rtl::VariantKind::Array: {
        std::size_t n = 5;
        // Arrays nested deeper count only their 5 bytes of tag and length. An estimate that falls
        // short is harmless, as the writer grows its buffer when needed.
        if (depth < 4)
            for (const auto& item : v.AsArray())
                n += ValueSize(item, depth + 1);
        return n;
    }
    default:
        return 9;
    }
}

// (room for a call or reply of a few values without growing the buffer on the way, or for the values
// sized beforehand)
Writer Start(MessageType type, std::size_t room = 256, std::vector<std::uint8_t> buffer = {}) {
    // A buffer passed in is reused for its memory only: BeginFrame goes back to position 0. The
    // type byte lands right after the length, at offset 4, which makes it the first byte of the
    // payload.
    Writer w(std::move(buffer));
    w.Reserve(room);
    w.BeginFrame();
    w.U8(static_cast<std::uint8_t>(type));
    return w;
}

std::vector<std::uint8_t> Finish(Writer& w) {
    w.FinishFrame();
    return w.Take();
}

Reader Open(std::span<const std::uint8_t> payload, MessageType expected) {
    if (TypeOf(payload) != expected) throw EProtocolError("Unexpected message");
    Reader r(payload);
    // Skips the type byte TypeOf has just checked, so that the caller's next read is the first
    // field.
    r.U8();
    return r;
}

} // namespace

std::vector<std::uint8_t> EncodeHello(const Hello& m) {
    Writer w = Start(MessageType::Hello);
    w.U32(kMagic);
    w.U16(m.version);
    w.Str(m.key);
    w.Str(m.className);
    return Finish(w);
}

std::vector<std::uint8_t> EncodeWelcome(const Welcome& m) {
    Writer w = Start(MessageType::Welcome);
    w.U16(m.version);
    w.U64(m.instanceId);
    w.Str(m.progId);
    return Finish(w);
}

std::vector<std::uint8_t> EncodeCall(const Call& m, MessageType type) {
    return EncodeCall(m, m.args, type);
}

std::vector<std::uint8_t> EncodeCall(const Call& m, std::span<const rtl::Variant> args, MessageType type) {
    return EncodeCall(m, args, type, {});
}

// Writes the arguments from args and does not look at m.args, so a caller can send values it holds
// elsewhere without copying them into the Call. Call and GetIds share this layout; only the type
// byte differs.
std::vector<std::uint8_t> EncodeCall(const Call& m, std::span<const rtl::Variant> args, MessageType type,
                                     std::vector<std::uint8_t> buffer) {
    // In order: length prefix, type, call id, kind, name length, name, dispId and argument count,
    // 22 bytes plus the name.
    std::size_t room = 4 + 1 + 4 + 1 + 4 + m.name.size() + 4 + 4;
    for (const auto& a : args)
        room += ValueSize(a);
    Writer w = Start(type, std::max<std::size_t>(room, 64), std::move(buffer));
    w.U32(m.callId);
    w.U8(m.kind);
    w.Str(m.name);
    w.I32(m.dispId);
    w.U32(static_cast<std::uint32_t>(args.size()));
    for (const auto& a : args)
        w.Value(a);
    return Finish(w);
}

std::vector<std::uint8_t> EncodeReply(const Reply& m) {
    // a reply carries a data packet: the buffer is sized for it and the written arguments at once
    std::size_t room = 4 + 1 + 4 + ValueSize(m.result) + 4;
    for (const auto& written : m.written)
        room += 4 + ValueSize(written.second);
    Writer w = Start(MessageType::Reply, std::max<std::size_t>(room, 64));
    w.U32(m.callId);
    w.Value(m.result);
    w.U32(static_cast<std::uint32_t>(m.written.size()));
    for (const auto& [index, value] : m.written) {
        w.U32(index);
        w.Value(value);
    }
    return Finish(w);
}

std::vector<std::uint8_t> EncodeFault(const Fault& m) {
    Writer w = Start(MessageType::Fault);
    w.U32(m.callId);
    w.I32(m.code);
    w.Str(ValidUtf8(m.message));
    w.Str(ValidUtf8(m.source));
    return Finish(w);
}

std::vector<std::uint8_t> EncodeRelease() {
    Writer w = Start(MessageType::Release);
    return Finish(w);
}

MessageType TypeOf(std::span<const std::uint8_t> payload) {
    if (payload.empty()) throw EProtocolError("Empty message");
    const std::uint8_t t = payload[0];
    // The valid types are taken as one unbroken range from Hello to GetIds; a type added outside
    // it would be refused here.
    if (t < static_cast<std::uint8_t>(MessageType::Hello) ||
        t > static_cast<std::uint8_t>(MessageType::GetIds))
        throw EProtocolError("Unknown message type " + std::to_string(t));
    return static_cast<MessageType>(t);
}

Hello DecodeHello(std::span<const std::uint8_t> payload) {
    Reader r = Open(payload, MessageType::Hello);
    // Checked before anything else is read, so a peer speaking another protocol is turned away at
    // once. The version is only handed on; comparing it is up to the caller.
    if (r.U32() != kMagic) throw EProtocolError("Not a client of this protocol");
    Hello m;
    m.version = r.U16();
    m.key = r.Str();
    m.className = r.Str();
    r.ExpectEnd();
    return m;
}

Welcome DecodeWelcome(std::span<const std::uint8_t> payload) {
    Reader r = Open(payload, MessageType::Welcome);
    Welcome m;
    m.version = r.U16();
    m.instanceId = r.U64();
    m.progId = r.Str();
    r.ExpectEnd();
    return m;
}

Call DecodeCall(std::span<const std::uint8_t> payload) {
    Reader r(payload);
    // Both types are accepted and the result does not tell which one it was; a caller that needs
    // to know asks TypeOf.
    const auto type = TypeOf(payload);
    if (type != MessageType::Call && type != MessageType::GetIds) throw EProtocolError("Unexpected message");
    r.U8();
    Call m;
    m.callId = r.U32();
    m.kind = r.U8();
    if (m.kind != 1 && m.kind != 2 && m.kind != 4) throw EProtocolError("Unknown invoke kind");
    m.name = r.Str();
    m.dispId = r.I32();
    const std::uint32_t n = r.Count(1);
    // Checked before reserve, for the same reason as in Reader::Value: one byte on the wire can
    // stand for a whole Variant.
    if (n > MaxVariants(payload.size()))
        throw EProtocolError("More values than a message of this length may carry");
    m.args.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i)
        m.args.push_back(r.Value());
    r.ExpectEnd();
    return m;
}

Reply DecodeReply(std::span<const std::uint8_t> payload) {
    Reader r = Open(payload, MessageType::Reply);
    Reply m;
    m.callId = r.U32();
    m.result = r.Value();
    // A written argument takes at least 5 bytes: 4 for its index and 1 for the tag of its value.
    const std::uint32_t n = r.Count(5);
    m.written.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        // Read in a statement of its own because the order in which call arguments are evaluated
        // is not fixed, and the index must be read before the value.
        const std::uint32_t index = r.U32();
        m.written.emplace_back(index, r.Value());
    }
    r.ExpectEnd();
    return m;
}

Fault DecodeFault(std::span<const std::uint8_t> payload) {
    Reader r = Open(payload, MessageType::Fault);
    Fault m;
    m.callId = r.U32();
    m.code = r.I32();
    m.message = r.Str();
    m.source = r.Str();
    r.ExpectEnd();
    return m;
}

} // namespace remote::wire
