/*
 * Pins the remote protocol's wire format from both ends. The encoders return whole frames, a
 * four-byte length and then the message, while the decoders take the message alone, so most tests
 * pass a frame through Payload in between. Fixed byte tables hold the encoding in place, and round
 * trips show that each field survives. Malformed, random and oversized messages must end in
 * EProtocolError and no other exception. A change to the format has to change the byte tables here
 * along with the encoder and decoder.
 */
#include "remote/Wire.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace remote::wire;
using rtl::Variant;

// Drops the four-byte length prefix, leaving the type byte first, as the decoders expect. The
// frame must have at least four bytes.
std::vector<std::uint8_t> Payload(const std::vector<std::uint8_t>& frame) {
    return std::vector<std::uint8_t>(frame.begin() + 4, frame.end());
}

// The length does not count itself: a release is only its type byte, so the prefix says 1 and the
// frame has 5 bytes.
TEST(Wire, FrameCarriesItsPayloadLengthLittleEndian) {
    auto frame = EncodeRelease();
    ASSERT_EQ(frame.size(), 5u);
    EXPECT_EQ(frame[0], 1);
    EXPECT_EQ(frame[1], 0);
    EXPECT_EQ(frame[4], static_cast<std::uint8_t>(MessageType::Release));
}

TEST(Wire, VariantsHaveTheDocumentedEncoding) {
    struct Case {
        Variant value;
        std::vector<std::uint8_t> bytes;
    };
    // Each value is a tag byte and then its data, low byte first. 1 << 40 sets the sixth of eight
    // bytes, and a currency of raw 10000 (0x2710) becomes 10 27. A text's length counts bytes, not
    // letters, so two Cyrillic letters give 4. Array elements carry their own tags after the
    // count.
    const std::vector<Case> cases = {
        {Variant(), {0}},
        {rtl::Null(), {1}},
        {Variant(true), {2, 1}},
        {Variant(-2), {3, 0xFE, 0xFF, 0xFF, 0xFF}},
        {Variant(static_cast<long long>(1) << 40), {4, 0, 0, 0, 0, 0, 1, 0, 0}},
        {Variant(1.0), {5, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {Variant(rtl::Currency::FromRaw(10000)), {6, 0x10, 0x27, 0, 0, 0, 0, 0, 0}},
        {Variant(rtl::TDateTime(2.0)), {7, 0, 0, 0, 0, 0, 0, 0, 0x40}},
        {Variant("Да"), {8, 4, 0, 0, 0, 0xD0, 0x94, 0xD0, 0xB0}},
        {Variant(rtl::Bytes{9, 0}), {9, 2, 0, 0, 0, 9, 0}},
        {rtl::VarArrayOf({1, rtl::Null()}), {10, 2, 0, 0, 0, 3, 1, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.TypeName());
        Writer w;
        w.Value(c.value);
        EXPECT_EQ(w.Buffer(), c.bytes);
        Reader r(c.bytes);
        Variant back = r.Value();
        // The reader must use up exactly the bytes of the value, or whatever follows it in a
        // message would be read from the wrong place.
        EXPECT_TRUE(r.AtEnd());
        // The kind is checked apart from the value, so a number that comes back in another numeric
        // type is noticed.
        EXPECT_EQ(back.Kind(), c.value.Kind());
        EXPECT_EQ(back, c.value);
    }
}

TEST(Wire, MessagesRoundTrip) {
    Call call;
    call.callId = 42;
    call.kind = 2;
    call.name = "DOCUMCODE";
    call.dispId = 335;
    call.args = {1, "x", rtl::Bytes{1, 2}};
    Call back = DecodeCall(Payload(EncodeCall(call)));
    EXPECT_EQ(back.callId, 42u);
    EXPECT_EQ(back.kind, 2);
    EXPECT_EQ(back.name, "DOCUMCODE");
    EXPECT_EQ(back.dispId, 335);
    EXPECT_EQ(back.args, call.args);

    // The written values are pairs of number and value. The numbers 1 and 3 leave a gap, so the
    // decoder has to carry them and cannot count positions instead.
    Reply reply{7, Variant("r"), {{1, Variant(5)}, {3, rtl::Null()}}};
    Reply rb = DecodeReply(Payload(EncodeReply(reply)));
    EXPECT_EQ(rb.callId, 7u);
    EXPECT_EQ(rb.result, Variant("r"));
    ASSERT_EQ(rb.written.size(), 2u);
    EXPECT_EQ(rb.written[1].first, 3u);

    // The negative code shows that all 32 bits and the sign survive.
    Fault f = DecodeFault(Payload(EncodeFault({9, -2147352570, "Unknown name.", "Pelmora.PelmoServer"})));
    EXPECT_EQ(f.code, -2147352570);
    EXPECT_EQ(f.message, "Unknown name.");

    Hello h = DecodeHello(Payload(EncodeHello({kVersion, "k", "Pelmora.PelmoServer"})));
    EXPECT_EQ(h.className, "Pelmora.PelmoServer");
    Welcome w = DecodeWelcome(Payload(EncodeWelcome({kVersion, 12, "Pelmora.PelmoServer"})));
    EXPECT_EQ(w.instanceId, 12u);
}

// A call written into the room of the one before (as a remote object writes each call) is byte for byte
// the call written afresh: nothing of a longer call before shows through, and values whose size is not
// worked out beforehand (arrays nested deeper than the sizing looks) still find their room.
TEST(Wire, ACallWrittenIntoTheRoomOfAnotherIsTheCallWrittenAfresh) {
    // Each step wraps the value so far in a new two-element array, so depth 6 puts the inner value
    // under six arrays.
    auto nested = [](Variant inner, int depth) {
        for (int i = 0; i < depth; ++i)
            inner = Variant(std::vector<Variant>{inner, Variant(i)});
        return inner;
    };
    // Long, short and empty argument lists alternate, so the buffer is reused both for a much
    // smaller call and for a much larger one.
    const std::vector<std::vector<Variant>> calls = {
        {Variant(std::string(3000, 'q')), Variant(1), rtl::Bytes(5000, 7)},
        {Variant("x")},
        {},
        {nested(Variant(rtl::Bytes(70000, 1)), 6), Variant(2.5)},
        {Variant(std::string(10, 'z')), rtl::Null(), Variant(true)},
        {nested(Variant("deep"), 8)},
    };
    std::vector<std::uint8_t> room;
    // The second round starts with the buffer left by the last call, so the first call is written
    // over old content too.
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < calls.size(); ++i) {
            Call call;
            call.callId = static_cast<std::uint32_t>(i + 1);
            call.name = i % 2 ? "AS_GetRecords" : "";
            const auto fresh = EncodeCall(call, calls[i], MessageType::Call);
            // The buffer is given away and comes back as the result, so room is not read between
            // the move and the assignment.
            room = EncodeCall(call, calls[i], MessageType::Call, std::move(room));
            EXPECT_EQ(room, fresh) << "call " << i;
            EXPECT_EQ(DecodeCall(Payload(room)).args, calls[i]) << "call " << i;
        }
}

// The reference is empty, so the refusal goes by the kind of the value and not by what it points
// to.
TEST(Wire, ObjectReferencesAreRefused) {
    Writer w;
    EXPECT_THROW(w.Value(Variant(std::shared_ptr<rtl::IUnknownObject>())), remote::EProtocolError);
}

TEST(Wire, HostileLengthsCountsAndNestingAreProtocolErrors) {
    // Lengths and counts come from the sender. EXPECT_THROW names the exception type, so a
    // std::bad_alloc from reserving the announced size would fail the test too.
    const std::vector<std::vector<std::uint8_t>> cases = {
        {8, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}, // string longer than the message
        {9, 0x00, 0x00, 0x00, 0x80},      // bytes longer than the message
        {10, 0xFF, 0xFF, 0xFF, 0x0F, 0},  // array of 268 million elements announced
        {2, 7},                           // boolean other than 0 or 1
        {99},                             // unknown tag
        {3, 1, 2},                        // truncated integer
    };
    for (const auto& c : cases) {
        Reader r(c);
        EXPECT_THROW(r.Value(), remote::EProtocolError);
    }
    // A hundred arrays of one element each, around one Empty value. Every count here is true to
    // its content, so only a limit on depth can refuse the message.
    std::vector<std::uint8_t> deep;
    for (int i = 0; i < 100; ++i)
        deep.insert(deep.end(), {10, 1, 0, 0, 0});
    deep.push_back(0);
    Reader r(deep);
    EXPECT_THROW(r.Value(), remote::EProtocolError);
    // An empty message has no type byte, and 200 is not the type of a call.
    EXPECT_THROW(DecodeCall(std::vector<std::uint8_t>{}), remote::EProtocolError);
    EXPECT_THROW(DecodeCall(std::vector<std::uint8_t>{200}), remote::EProtocolError);
}

// Random and mutated messages: the decoder either decodes or raises EProtocolError, never anything else
// (the sanitizers watch for reads out of bounds).
TEST(Wire, DecoderSurvivesFuzzing) {
    // The fixed seed repeats the same mutations on each run of a build, so a failure can be
    // reproduced.
    std::mt19937 rng(20261215);
    Call call;
    call.callId = 1;
    call.name = "SetConnectString";
    call.args = {Variant(1), rtl::VarArrayOf({"a", rtl::Bytes{1, 2, 3}, 2.5}), rtl::Null()};
    const std::vector<std::vector<std::uint8_t>> seeds = {
        Payload(EncodeCall(call)),
        Payload(EncodeReply({3, Variant("x"), {{0, Variant(1)}}})),
        Payload(EncodeHello({kVersion, "key", "Pelmora.PelmoServer"})),
        Payload(EncodeFault({1, 5, "m", "s"})),
        Payload(EncodeWelcome({kVersion, 1, "p"})),
    };
    int decoded = 0, refused = 0;
    for (int i = 0; i < 30000; ++i) {
        std::vector<std::uint8_t> m = seeds[static_cast<std::size_t>(i) % seeds.size()];
        // One to four mutations: overwrite a byte, cut the end off, insert a byte, or, in every
        // seventh message, replace the whole by up to 63 random bytes. In the other messages that
        // last choice changes nothing, so some seeds go through intact.
        const int mutations = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < mutations; ++k) {
            switch (rng() % 4) {
            case 0:
                if (!m.empty()) m[rng() % m.size()] = static_cast<std::uint8_t>(rng());
                break;
            case 1:
                // The new size is below the old one, so this always shortens the message and may
                // empty it.
                if (!m.empty()) m.resize(rng() % m.size());
                break;
            case 2:
                m.insert(m.begin() + static_cast<std::ptrdiff_t>(m.empty() ? 0 : rng() % m.size()),
                         static_cast<std::uint8_t>(rng()));
                break;
            default:
                if (i % 7 == 0) {
                    m.resize(rng() % 64);
                    for (auto& b : m)
                        b = static_cast<std::uint8_t>(rng());
                }
            }
        }
        try {
            // TypeOf stands inside the try, so a message refused for its type byte counts as
            // refused as well.
            switch (TypeOf(m)) {
            case MessageType::Call:
            case MessageType::GetIds:
                DecodeCall(m);
                break;
            case MessageType::Reply:
                DecodeReply(m);
                break;
            case MessageType::Hello:
                DecodeHello(m);
                break;
            case MessageType::Fault:
                DecodeFault(m);
                break;
            case MessageType::Welcome:
                DecodeWelcome(m);
                break;
            // A release has no body to decode and counts as decoded.
            case MessageType::Release:
                break;
            }
            ++decoded;
        } catch (const remote::EProtocolError&) {
            ++refused;
        }
    }
    // Any other exception would leave the loop and fail the test. This check makes sure that the
    // mutations did produce messages the decoder refuses.
    EXPECT_GT(refused, 0);
    EXPECT_EQ(decoded + refused, 30000);
}

} // namespace

namespace {

// The session shown byte by byte in docs/remote-protocol.md.
std::vector<std::uint8_t> Hex(const char* text) {
    // Turns pairs of hex digits into bytes, with any number of blanks between the pairs: "23 00"
    // gives 0x23, 0x00. Each byte needs both digits, since p moves on by two characters.
    std::vector<std::uint8_t> out;
    for (const char* p = text; *p;) {
        while (*p == ' ')
            ++p;
        // Blanks at the end lead here; without the check std::stoi would get an empty text and
        // throw.
        if (!*p) break;
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return out;
}

TEST(Wire, TheDocumentedSessionIsWhatTheEncoderWrites) {
    // The length 0x23 is 35: 1 type byte, 4 bytes the encoder adds itself, 2 of version, 4 + 1 of
    // key and 4 + 19 of class name.
    EXPECT_EQ(EncodeHello({kVersion, "k", "Pelmora.PelmoServer"}),
              Hex("23 00 00 00  01  43 52 56 54  01 00  01 00 00 00 6B  13 00 00 00 50 65 6C 6D 6F 72 61 2E "
                  "50 65 6C "
                  "6D 6F 53 65 72 76 65 72"));
    EXPECT_EQ(EncodeWelcome({kVersion, 1, "Pelmora.PelmoServer"}),
              Hex("22 00 00 00  02  01 00  01 00 00 00 00 00 00 00  13 00 00 00 50 65 6C 6D 6F 72 61 2E 50 "
                  "65 6C 6D "
                  "6F 53 65 72 76 65 72"));
    // kind and dispId keep their defaults, which show in the bytes as 01 and FF FF FF FF (-1).
    Call c;
    c.callId = 1;
    c.name = "getError";
    c.args = {Variant()};
    EXPECT_EQ(EncodeCall(c),
              Hex("1B 00 00 00  03  01 00 00 00  01  08 00 00 00 67 65 74 45 72 72 6F 72  FF FF FF FF  "
                  "01 00 00 00  00"));
    EXPECT_EQ(EncodeReply({1, Variant(), {{0, Variant(0)}}}),
              Hex("13 00 00 00  04  01 00 00 00  00  01 00 00 00  00 00 00 00  03 00 00 00 00"));
    EXPECT_EQ(EncodeRelease(), Hex("01 00 00 00 06"));
}

} // namespace

namespace remote_utf8 {

// What a decoded value holds in memory: the variant, the elements of its array, the heap bytes of its text.
std::size_t Footprint(const Variant& v) {
    std::size_t n = sizeof(Variant);
    if (v.Kind() == rtl::VariantKind::String) {
        const auto& s = v.AsString();
        // A text of up to 15 bytes fits inside the libstdc++ string object; a longer one has a
        // heap block with one byte more for the terminator.
        if (s.capacity() > 15) n += s.capacity() + 1;
    } else if (v.Kind() == rtl::VariantKind::Bytes) {
        n += v.BytesRef().size();
    } else if (v.Kind() == rtl::VariantKind::Array) {
        const auto& items = v.AsArray();
        // Only the spare capacity is added here, because the recursion counts sizeof(Variant) for
        // each element in use.
        n += (items.capacity() - items.size()) * sizeof(Variant);
        for (const auto& item : items)
            n += Footprint(item);
    }
    return n;
}

// Builds the message by hand, so that large arrays need no Variant values first. A call without
// arguments ends in its four-byte count, which is cut off and written anew. 1000 elements of one
// byte give 18 + 9 + 1000 = 1027 bytes.
std::vector<std::uint8_t> CallWithArray(std::uint32_t count, const std::vector<std::uint8_t>& element) {
    Call call;
    call.name = "Echo";
    std::vector<std::uint8_t> payload = Payload(EncodeCall(call));
    // replace the argument count (0) by one array argument of count elements
    payload.resize(payload.size() - 4);
    payload.insert(payload.end(), {1, 0, 0, 0, 10});
    for (int i = 0; i < 4; ++i)
        payload.push_back(static_cast<std::uint8_t>(count >> (8 * i)));
    for (std::uint32_t i = 0; i < count; ++i)
        payload.insert(payload.end(), element.begin(), element.end());
    return payload;
}

} // namespace remote_utf8

// An Empty value takes one byte on the wire but a whole Variant in memory, so a modest frame could
// ask for many times its size. Such arrays are refused when large and accepted when small.
TEST(Wire, DecodingAFrameTakesASmallMultipleOfItsSize) {
    using remote_utf8::CallWithArray;
    struct Case {
        const char* name;
        std::uint32_t count;
        std::vector<std::uint8_t> element;
        bool decodes;
    };
    const std::vector<Case> cases = {
        {"300 000 Empty values", 300000, {0}, false},
        {"300 000 Nulls", 300000, {1}, false},
        {"300 000 Booleans", 300000, {2, 1}, false},
        {"a thousand Empty values", 1000, {0}, true},
        {"100 000 empty arrays", 100000, {10, 0, 0, 0, 0}, true},
        {"100 000 integers", 100000, {3, 1, 2, 3, 4}, true},
        {"100 000 doubles", 100000, {5, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, true},
        {"20 000 texts of 20 bytes",
         20000,
         {8,   20,  0,   0,   0,   'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h',
          'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't'},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto payload = CallWithArray(c.count, c.element);
        if (!c.decodes) {
            EXPECT_THROW(DecodeCall(payload), remote::EProtocolError);
            continue;
        }
        const Call call = DecodeCall(payload);
        ASSERT_EQ(call.args.size(), 1u);
        ASSERT_EQ(call.args[0].AsArray().size(), c.count);
        // The bound is 12 bytes of memory per byte of message plus a fixed allowance of 1024
        // variants. An empty array takes 5 bytes on the wire, so it may use about 60 in memory.
        EXPECT_LE(remote_utf8::Footprint(call.args[0]), 12 * payload.size() + 1024 * sizeof(Variant));
    }
}

TEST(Wire, TextsAreUtf8BothWays) {
    const std::vector<std::string> bad = {
        "\x80",             // a lone continuation byte
        "ab\xFF",           // a byte that never occurs
        "\xC0\xAF",         // an overlong slash
        "\xE2\x82",         // a sequence cut short
        "\xED\xA0\x80",     // a surrogate
        "\xF4\x90\x80\x80", // beyond U+10FFFF
    };
    for (const auto& text : bad) {
        SCOPED_TRACE(testing::PrintToString(text));
        // The tag and length are written by hand because Writer refuses these texts.
        std::vector<std::uint8_t> bytes = {8};
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(text.size() >> (8 * i)));
        bytes.insert(bytes.end(), text.begin(), text.end());
        Reader r(bytes);
        EXPECT_THROW(r.Value(), remote::EProtocolError);
        Writer w;
        EXPECT_THROW(w.Str(text), remote::EProtocolError);
        // The text has to be checked before its length is written, or a failed Str would leave
        // half a value in the buffer.
        EXPECT_TRUE(w.Buffer().empty()) << "nothing of the text is written";
        EXPECT_THROW(w.Value(Variant(text)), remote::EProtocolError);
        // A fault carries the text with U+FFFD in place of the bad bytes.
        const Fault f = DecodeFault(Payload(EncodeFault(Fault{1, 5, "name " + text, text})));
        // EF BF BD is U+FFFD in UTF-8. Encoding a fault replaces bad bytes where Str throws, so an
        // error report with a bad text still gets through.
        EXPECT_NE(f.message.find("\xEF\xBF\xBD"), std::string::npos);
        EXPECT_EQ(f.message.find(text), std::string::npos);
    }
    const std::vector<std::uint8_t> good = {8, 4, 0, 0, 0, 0xD0, 0x94, 0xD0, 0xB0};
    Reader r(good);
    EXPECT_EQ(r.Value(), Variant("Да"));
    EXPECT_EQ(ValidUtf8("Да"), "Да");
}
