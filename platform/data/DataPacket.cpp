/*
 * Turns a DataPacket into bytes and back, in a compact binary form and in an XML form;
 * DecodePacket picks the decoder from the first bytes. A binary packet is a header (magic,
 * version, properties, field definitions, row count) followed by the rows, each with a flag byte,
 * an optional id and error, a null bitmap and the values that are not null. The storage derived
 * from a field's type decides how its value is written and read, so both directions take it from
 * PacketStorage. PacketRowWriter makes the rows before the field definitions are known: Start,
 * then Row or AddRows, then Finish. Input that breaks the format ends in an EDatabaseError.
 */
#include "data/DataPacket.h"
#include "data/IProviderSupport.h"

#include "rtl/Exception.h"

#include <pugixml.hpp>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace data {

namespace {

// These four bytes open every binary packet, and IsBinaryPacket tells the two forms apart by them
// alone.
constexpr char kMagic[4] = {'C', 'V', 'D', 'P'};
constexpr std::uint8_t kVersion = 1;

// One byte per field definition, put together by FieldFlags and taken apart in DecodeBinaryInto.
// The values are part of the format, so changing one changes the meaning of packets already
// written.
enum FieldFlag : std::uint8_t { ffRequired = 1, ffReadOnly = 2, ffHidden = 4, ffInKey = 8 };
// The flags share a byte with the row state, which takes the low four bits: a state of 1 with a
// record id gives 0x11. The bit 0x80 is unused and refused on reading.
enum RowFlag : std::uint8_t { rfRecordId = 0x10, rfError = 0x20, rfAssigned = 0x40 };

// Callers count on this not returning: several functions with a result end in it, and the Boolean
// case of ParseXmlValue has no break after it.
[[noreturn]] void Damaged(const std::string& what) {
    throw rtl::EDatabaseError("Invalid data packet: " + what);
}

// The same for a fixed text: a small call where the reading of every value checks (so that the reader's
// steps are inlined), the text made only when it is raised.
[[noreturn, gnu::cold, gnu::noinline]] void Damaged(const char* what) {
    Damaged(std::string(what));
}

// A type without a storage of its own travels as bytes, so that each field has a way to be written
// and read. Encoders and decoders must both come through here, or they would disagree on the
// layout of a row.
TStorage PacketStorage(TFieldType t) {
    TStorage s = StorageOf(t);
    return s == TStorage::None ? TStorage::Bytes : s;
}

// ---- binary writer / reader ----

// Writes into a std::string or a byte vector (the form a packet travels in).
template <class Buf>
class BasicWriter {
public:
    // Open to the encoders, which append bitmaps to it directly and move it out as their result.
    Buf out;
    void U8(std::uint8_t v) { out.push_back(static_cast<typename Buf::value_type>(v)); }
    // Seven bits to a byte, the lowest group first, with the high bit set on every byte but the
    // last. 300 becomes 0xAC 0x02: the low seven bits 0x2C with the high bit, then 300 >> 7 = 2.
    void VarU(std::uint64_t v) {
        while (v >= 0x80) {
            U8(static_cast<std::uint8_t>((v & 0x7F) | 0x80));
            v >>= 7;
        }
        U8(static_cast<std::uint8_t>(v));
    }
    // The sign is moved to the lowest bit, so that small negative numbers stay short: 0, -1, 1, -2
    // become 0, 1, 2, 3. Without it -1 would have all 64 bits set and take ten bytes.
    void VarS(std::int64_t v) {
        VarU((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
    }
    void F64(double d) {
        // The bytes are cut from the bit pattern by shifts, least significant first, so the packet
        // does not depend on the byte order of the machine. SpanWriter and Reader keep the same
        // order.
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        for (int i = 0; i < 8; ++i)
            U8(static_cast<std::uint8_t>((bits >> (8 * i)) & 0xFF));
    }
    void Raw(std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }
    void Str(std::string_view s) {
        VarU(s.size());
        Raw(s);
    }
};
using Writer = BasicWriter<std::string>;

// Writes into bytes already sized for what it writes (the rows of EncodePacketOf and of a
// PacketRowWriter): no check of room per byte.
class SpanWriter {
public:
    // The place given must have room for everything written after it, as the writer knows no end.
    // The buffer behind it must not be resized while the writer is in use, since at_ points into
    // it.
    explicit SpanWriter(std::uint8_t* at) : at_(at) {}
    std::uint8_t* At() const { return at_; }
    void U8(std::uint8_t v) { *at_++ = v; }
    void VarU(std::uint64_t v) {
        while (v >= 0x80) {
            *at_++ = static_cast<std::uint8_t>((v & 0x7F) | 0x80);
            v >>= 7;
        }
        *at_++ = static_cast<std::uint8_t>(v);
    }
    void VarS(std::int64_t v) {
        VarU((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
    }
    void F64(double d) {
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(at_, &bits, 8); // the bytes in their order, least significant first
            at_ += 8;
        } else {
            for (int i = 0; i < 8; ++i)
                *at_++ = static_cast<std::uint8_t>((bits >> (8 * i)) & 0xFF);
        }
    }
    void Raw(const void* p, std::size_t n) {
        // An empty view may hold a null pointer, which memcpy must not be given even for a length
        // of zero.
        if (n) std::memcpy(at_, p, n);
        at_ += n;
    }
    void Raw(std::string_view s) { Raw(s.data(), s.size()); }
    void Skip(std::size_t n) { at_ += n; } // past bytes written in place
    void Str(std::string_view s) {
        VarU(s.size());
        Raw(s.data(), s.size());
    }

private:
    std::uint8_t* at_;
};

// The bytes VarU takes for v.
std::size_t VarUSize(std::uint64_t v) {
    // Has to go in step with VarU, since buffers are sized by it and then written without checks:
    // 127 takes 1 byte, 128 takes 2, the largest 64-bit value 10.
    std::size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

// Reads forward through bytes it does not own. Each step checks what is left before it moves p_,
// so p_ stays within s_ and the subtraction in Left cannot wrap. The views it hands out point into
// the packet and are good only as long as the packet's bytes are.
class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}
    std::size_t Left() const { return s_.size() - p_; }
    std::uint8_t U8() {
        if (p_ >= s_.size()) Damaged("unexpected end");
        return static_cast<std::uint8_t>(s_[p_++]);
    }
    std::uint64_t VarU() {
        // one byte, the most of them, without the loop
        if (p_ < s_.size() && !(static_cast<std::uint8_t>(s_[p_]) & 0x80))
            return static_cast<std::uint8_t>(s_[p_++]);
        std::uint64_t v = 0;
        // At most ten bytes, at shifts 0, 7 and so on up to 63. If the tenth still has its high
        // bit set, the loop ends without a result and the number is refused as too long.
        for (int shift = 0; shift < 64; shift += 7) {
            std::uint8_t b = U8();
            // At shift 63 there is room for a single bit; any higher one would be shifted out
            // unseen and a wrong number returned.
            if (shift == 63 && (b & 0x7E)) Damaged("number too large");
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        Damaged("number too long");
    }
    std::int64_t VarS() {
        std::uint64_t u = VarU();
        // Undoes the step of VarS. For u = 3, u >> 1 is 1 and 0 - 1 is all ones; the two combined
        // by exclusive or give -2.
        return static_cast<std::int64_t>((u >> 1) ^ (0 - (u & 1)));
    }
    double F64() {
        if (Left() < 8) Damaged("unexpected end");
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |=
                static_cast<std::uint64_t>(static_cast<std::uint8_t>(s_[p_ + static_cast<std::size_t>(i)]))
                << (8 * i);
        p_ += 8;
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    std::string_view Bytes(std::size_t n) {
        if (n > Left()) Damaged("unexpected end");
        auto v = s_.substr(p_, n);
        p_ += n;
        return v;
    }
    std::string Str() { return std::string(View()); }
    std::size_t Pos() const { return p_; }
    // Whether the bytes from here on start with these; passes them when they do.
    bool Skip(std::string_view bytes) {
        if (bytes.size() > Left() || std::memcmp(s_.data() + p_, bytes.data(), bytes.size()) != 0) return false;
        p_ += bytes.size();
        return true;
    }
    // A text of the packet, where it stands.
    std::string_view View() {
        std::uint64_t n = VarU();
        // Compared as a 64-bit number before the cast, so a length too large for size_t is refused
        // and not cut down to one that fits.
        if (n > Left()) Damaged("text longer than the packet");
        return Bytes(static_cast<std::size_t>(n));
    }

private:
    std::string_view s_;
    std::size_t p_ = 0;
};

template <class W>
void WriteCell(W& w, TStorage st, const Cell& c) {
    // The cell must hold the very alternative its storage calls for; nothing is converted. A null
    // matches no case and ends in the error below, so callers leave nulls out and mark them in the
    // row's bitmap.
    switch (st) {
    case TStorage::Boolean:
        if (auto b = std::get_if<bool>(&c)) return w.U8(*b ? 1 : 0);
        break;
    case TStorage::Integer:
    case TStorage::Currency:
        if (auto i = std::get_if<std::int64_t>(&c)) return w.VarS(*i);
        break;
    case TStorage::Float:
    case TStorage::DateTime:
        if (auto d = std::get_if<double>(&c)) return w.F64(*d);
        break;
    default:
        if (auto s = std::get_if<std::string>(&c)) return w.Str(*s);
        break;
    }
    Damaged("a value does not match the type of its field");
}

// The next value put at the end of out, made there.
// The value into cell in place: a text read over a text keeps the room of the one it replaces.
void ReadCellAt(Reader& r, TStorage st, Cell& cell) {
    switch (st) {
    case TStorage::Boolean: {
        auto b = r.U8();
        // A value of 2 or more is taken as a sign of damage, not as true. Packets thus have one
        // spelling for each boolean.
        if (b > 1) Damaged("bad boolean");
        cell.emplace<bool>(b == 1);
        return;
    }
    case TStorage::Integer:
    case TStorage::Currency:
        cell.emplace<std::int64_t>(r.VarS());
        return;
    case TStorage::Float:
    case TStorage::DateTime: {
        double d = r.F64();
        // The eight bytes can spell infinity or NaN. These are refused, so floats and dates out of
        // a binary packet are finite.
        if (!std::isfinite(d)) Damaged("bad number");
        cell.emplace<double>(d);
        return;
    }
    default: {
        // The view still points into the packet; both ways below copy it, so the cell does not
        // depend on the packet's bytes afterwards.
        const std::string_view text = r.View();
        if (auto* held = std::get_if<std::string>(&cell))
            AssignText(*held, text);
        else
            cell.emplace<std::string>(text.data(), text.size());
        return;
    }
    }
}

// ---- base64 for the XML form ----

const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string ToBase64(std::string_view in) {
    std::string out;
    // Four characters for each group of three bytes begun: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((in.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(in[i]) << 16) |
                     (static_cast<unsigned char>(in[i + 1]) << 8) | static_cast<unsigned char>(in[i + 2]);
        out += kB64[v >> 18];
        out += kB64[(v >> 12) & 63];
        out += kB64[(v >> 6) & 63];
        out += kB64[v & 63];
    }
    // One or two bytes are left over. One gives two characters and two signs of padding ("M"
    // becomes "TQ=="), two give three characters and one ("Ma" becomes "TWE=").
    if (i < in.size()) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
        out += kB64[v >> 18];
        out += kB64[(v >> 12) & 63];
        out += i + 1 < in.size() ? kB64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string FromBase64(std::string_view in) {
    std::string out;
    // Six bits come in per character and a byte goes out whenever eight are there. "TQ==" brings
    // 12 bits: one byte "M" goes out and the last 4 bits are dropped. Bits already written leave
    // acc at the top, which unsigned shifting allows.
    unsigned acc = 0;
    int bits = 0;
    for (char c : in) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=' || c == '\r' || c == '\n' || c == ' ')
            continue;
        else
            Damaged("bad base64 value");
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

// ---- XML type names ----

struct XmlType {
    TFieldType type;
    const char* fieldtype;
    const char* subtype; // nullptr: none
};

// Searched from the top in both directions, the first match winning. A type must therefore stand
// here once, and so must a pair of fieldtype and subtype, or a field would come back from XML as
// another type.
const XmlType kXmlTypes[] = {
    {TFieldType::ftString, "string", nullptr},
    {TFieldType::ftWideString, "string.uni", nullptr},
    {TFieldType::ftFixedChar, "string", "FixedChar"},
    {TFieldType::ftGuid, "string", "Guid"},
    {TFieldType::ftSmallint, "i2", nullptr},
    {TFieldType::ftInteger, "i4", nullptr},
    {TFieldType::ftWord, "ui2", nullptr},
    {TFieldType::ftAutoInc, "i4", "Autoinc"},
    {TFieldType::ftLargeint, "i8", nullptr},
    {TFieldType::ftBoolean, "boolean", nullptr},
    {TFieldType::ftFloat, "r8", nullptr},
    {TFieldType::ftCurrency, "r8", "Money"},
    {TFieldType::ftBCD, "fixed", nullptr},
    {TFieldType::ftFMTBcd, "fixedFMT", nullptr},
    {TFieldType::ftDate, "date", nullptr},
    {TFieldType::ftTime, "time", nullptr},
    {TFieldType::ftDateTime, "dateTime", nullptr},
    {TFieldType::ftTimeStamp, "SQLdateTime", nullptr},
    {TFieldType::ftBytes, "bin.hex", "Bytes"},
    {TFieldType::ftVarBytes, "bin.hex", "VarBytes"},
    {TFieldType::ftBlob, "bin.hex", "Binary"},
    {TFieldType::ftMemo, "bin.hex", "Text"},
    {TFieldType::ftGraphic, "bin.hex", "Graphics"},
    {TFieldType::ftFmtMemo, "bin.hex", "Formatted"},
    {TFieldType::ftParadoxOle, "bin.hex", "Ole"},
    {TFieldType::ftDBaseOle, "bin.hex", "dBASEOle"},
    {TFieldType::ftTypedBinary, "bin.hex", "TypedBinary"},
    {TFieldType::ftOraBlob, "bin.hex", "OraBlob"},
    {TFieldType::ftOraClob, "bin.hex", "OraClob"},
};

void XmlTypeOf(TFieldType t, std::string& fieldtype, std::string& subtype) {
    for (auto& x : kXmlTypes)
        if (x.type == t) {
            fieldtype = x.fieldtype;
            subtype = x.subtype ? x.subtype : "";
            return;
        }
    // A type missing from the table is written as a string with its own name as subtype; TypeOfXml
    // then looks that subtype up as a type name.
    fieldtype = "string";
    subtype = std::string(FieldTypeName(t));
}

TFieldType TypeOfXml(std::string_view fieldtype, std::string_view subtype) {
    // The exact pair of fieldtype and subtype comes first. If that fails, the subtype is tried as
    // a type name, and after that it is ignored: "i4" with a subtype nobody knows becomes
    // ftInteger through the entry without subtype.
    for (auto& x : kXmlTypes)
        if (SameText(fieldtype, x.fieldtype) && SameText(subtype, x.subtype ? x.subtype : "")) return x.type;
    if (!subtype.empty()) {
        if (auto t = FieldTypeFromName(subtype); t != TFieldType::ftUnknown) return t;
        if (SameText(subtype, "WideText")) return TFieldType::ftMemo;
        for (auto& x : kXmlTypes)
            if (SameText(fieldtype, x.fieldtype) && !x.subtype) return x.type;
    }
    // Spellings that are read but not written by XmlTypeOf. Each goes to a type that can hold its
    // range: ui4 becomes a large integer because its upper half does not fit a signed 32-bit one.
    // A bin.hex without a known subtype has no plain entry in the table and ends here as a blob.
    if (SameText(fieldtype, "ui1") || SameText(fieldtype, "i1")) return TFieldType::ftSmallint;
    if (SameText(fieldtype, "ui4")) return TFieldType::ftLargeint;
    if (SameText(fieldtype, "r4")) return TFieldType::ftFloat;
    if (SameText(fieldtype, "bin.hex")) return TFieldType::ftBlob;
    throw rtl::EDatabaseError("Invalid data packet: unknown field type \"" + std::string(fieldtype) + "\"");
}

// Field names as XML attribute names: characters outside a name become _xHHHH_.
std::string XmlName(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        // Digits, "-" and "." may stand in an XML name but not begin it: "1st" becomes "_x0031_st"
        // and "A b" becomes "A_x0020_b". Bytes from 0x80 up belong to UTF-8 characters and pass as
        // they are.
        bool ok =
            std::isalpha(c) || c == '_' || c >= 0x80 || (i > 0 && (std::isdigit(c) || c == '-' || c == '.'));
        // An underscore before an x is escaped too, so that a name containing "_x0020_" as plain
        // text does not look like an escaped space.
        if (c == '_' && i + 1 < name.size() && name[i + 1] == 'x') ok = false;
        if (ok) {
            out.push_back(static_cast<char>(c));
        } else {
            char buf[12];
            std::snprintf(buf, sizeof buf, "_x%04X_", c);
            out += buf;
        }
    }
    // An attribute cannot have an empty name, so an empty one becomes an escaped space.
    return out.empty() ? "_x0020_" : out;
}

void XmlEscape(std::string& out, std::string_view s) {
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // Control characters go out as numeric references, a line feed as "&#10;". Written
            // raw, line breaks and tabs in an attribute would be turned into spaces by the XML
            // parser.
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "&#%u;", c);
                out += buf;
            } else {
                out.push_back(ch);
            }
        }
    }
}

void DecodeDate(double days, int& y, int& m, int& d, int& h, int& n, int& s, int& ms) {
    // Rounded to whole milliseconds before it is split into day and time, so that a fraction just
    // short of midnight carries into the next day.
    long long total = std::llround(days * 86400000.0);
    long long dayPart = total >= 0 ? total / 86400000 : -((-total + 86399999) / 86400000);
    long long msOfDay = total - dayPart * 86400000;
    if (days < 0) {
        // negative dates keep the time as the absolute fraction
        double whole = std::trunc(days);
        // Before day zero the whole part counts days backwards while the fraction still runs
        // forwards from midnight. -1.25 is day -1 with 0.25 of a day, which is 29.12.1899 06:00.
        // ParseXmlDate puts such values together in the same way.
        dayPart = static_cast<long long>(whole);
        msOfDay = std::llround((whole - days) * 86400000.0);
    }
    // Calendar date from a day count: 25569 is 1.1.1970 counted from 30.12.1899, and 719468 moves
    // the start to 1 March of year 0, so that a leap day falls at the end of a year. For day 0, z
    // is 693899, era 4, doe 109511, yoe 299 and doy 304.
    long long z = dayPart - 25569 + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    // mp counts months from March, so 10 and 11 are January and February and belong to the next
    // calendar year. In the example above mp is 9, which gives day 30, month 12 and year 299 +
    // 1600 = 1899.
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
    h = static_cast<int>(msOfDay / 3600000);
    n = static_cast<int>(msOfDay / 60000 % 60);
    s = static_cast<int>(msOfDay / 1000 % 60);
    ms = static_cast<int>(msOfDay % 1000);
}

std::string XmlValue(const TFieldDef& f, const Cell& c) {
    char buf[64];
    // The value must not be null and must match the field's storage, since std::get throws
    // otherwise. The caller passes over nulls, and EncodeXmlPacket turns the exception into a
    // packet error.
    switch (PacketStorage(f.DataType)) {
    case TStorage::Boolean:
        return std::get<bool>(c) ? "TRUE" : "FALSE";
    case TStorage::Integer:
        return std::to_string(std::get<std::int64_t>(c));
    case TStorage::Currency:
        return FormatCurrencyText(std::get<std::int64_t>(c));
    case TStorage::Float:
        // Seventeen significant digits are enough for reading to give back the very same double.
        std::snprintf(buf, sizeof buf, "%.17g", std::get<double>(c));
        return buf;
    case TStorage::DateTime: {
        int y, m, d, h, n, s, ms;
        DecodeDate(std::get<double>(c), y, m, d, h, n, s, ms);
        // The milliseconds follow the seconds as three digits with no separator: 1.5 as a date and
        // time is "18991231T12:00:00000". ParseXmlDate reads this form.
        if (f.DataType == TFieldType::ftDate)
            std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
        else if (f.DataType == TFieldType::ftTime)
            std::snprintf(buf, sizeof buf, "%02d:%02d:%02d%03d", h, n, s, ms);
        else
            std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d:%02d:%02d%03d", y, m, d, h, n, s, ms);
        return buf;
    }
    case TStorage::Bytes:
        return ToBase64(std::get<std::string>(c));
    default:
        // These are text in memory, but the type table declares them bin.hex, so they go out as
        // base64. ParseXmlValue must test for the same three types, or it would take the base64
        // itself for the text.
        if (f.DataType == TFieldType::ftMemo || f.DataType == TFieldType::ftFmtMemo ||
            f.DataType == TFieldType::ftOraClob)
            return ToBase64(std::get<std::string>(c));
        return std::get<std::string>(c);
    }
}

bool ParseXmlDate(std::string_view s, TFieldType type, double& out) {
    // Reads exactly n digits at pos. It fails when the text ends earlier or holds a sign or a
    // blank, so a fixed-width form is not confused with another spelling.
    auto digits = [&](std::size_t pos, std::size_t n, int& v) {
        if (pos + n > s.size()) return false;
        v = 0;
        for (std::size_t i = pos; i < pos + n; ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            v = v * 10 + (s[i] - '0');
        }
        return true;
    };
    // The date starts as day zero, so a time field, whose text has no date, comes out as a bare
    // fraction of a day.
    int y = 1899, m = 12, d = 30, h = 0, n = 0, sec = 0, ms = 0;
    std::size_t p = 0;
    if (type != TFieldType::ftTime) {
        // Text that does not begin with eight digits is left as a whole to ParseDateTimeText, as
        // is one whose time part has another shape.
        if (!digits(0, 4, y) || !digits(4, 2, m) || !digits(6, 2, d)) return ParseDateTimeText(s, out);
        p = 8;
        if (p < s.size() && s[p] == 'T') ++p;
    }
    if (p < s.size()) {
        if (!digits(p, 2, h) || p + 2 >= s.size() || s[p + 2] != ':' || !digits(p + 3, 2, n) ||
            p + 5 >= s.size() || s[p + 5] != ':' || !digits(p + 6, 2, sec))
            return ParseDateTimeText(s, out);
        p += 8;
        // The milliseconds may come straight after the seconds, as XmlValue writes them, or after
        // a point or a colon.
        if (p < s.size() && (s[p] == '.' || s[p] == ':')) ++p;
        if (p < s.size() && !digits(p, std::min<std::size_t>(3, s.size() - p), ms)) return false;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    if (!ParseDateTimeText(buf, out)) return false;
    // Only the date went through ParseDateTimeText, so the parts of the time need their own check.
    // Two digits could otherwise bring in an hour of 99.
    if (h > 23 || n > 59 || sec > 59) return false;
    double frac = (h * 3600000.0 + n * 60000.0 + sec * 1000.0 + ms) / 86400000.0;
    // The counterpart of the negative branch in DecodeDate: 29.12.1899 is -1, and 06:00 makes it
    // -1.25. Adding the fraction would give -0.75, which stands for another moment.
    out += out < 0 ? -frac : frac;
    return true;
}

Cell ParseXmlValue(const TFieldDef& f, std::string_view v) {
    TStorage st = PacketStorage(f.DataType);
    switch (st) {
    case TStorage::Boolean:
        if (SameText(v, "TRUE") || v == "1") return Cell{true};
        if (SameText(v, "FALSE") || v == "0") return Cell{false};
        Damaged("bad boolean \"" + std::string(v) + "\" of " + f.Name);
    case TStorage::Integer: {
        std::string t(v);
        char* end = nullptr;
        // strtoll reports an overflow through errno but does not reset it, so an old error would
        // make a good number fail. The test of *end refuses trailing text such as "12a".
        errno = 0;
        long long x = std::strtoll(t.c_str(), &end, 10);
        if (t.empty() || *end || errno) Damaged("bad integer \"" + t + "\" of " + f.Name);
        return Cell{std::int64_t{x}};
    }
    case TStorage::Currency: {
        std::int64_t sc = 0;
        if (!ParseCurrencyText(v, sc)) Damaged("bad amount \"" + std::string(v) + "\" of " + f.Name);
        return Cell{sc};
    }
    case TStorage::Float: {
        std::string t(v);
        char* end = nullptr;
        double d = std::strtod(t.c_str(), &end);
        // A number too large for a double comes back from strtod as infinity, so the finiteness
        // test catches overflow as well as the words for infinity and NaN.
        if (t.empty() || *end || !std::isfinite(d)) Damaged("bad number \"" + t + "\" of " + f.Name);
        return Cell{d};
    }
    case TStorage::DateTime: {
        double d = 0;
        if (!ParseXmlDate(v, f.DataType, d)) Damaged("bad date \"" + std::string(v) + "\" of " + f.Name);
        return Cell{d};
    }
    case TStorage::Bytes:
        return Cell{FromBase64(v)};
    default:
        if (f.DataType == TFieldType::ftMemo || f.DataType == TFieldType::ftFmtMemo ||
            f.DataType == TFieldType::ftOraClob)
            return Cell{FromBase64(v)};
        return Cell{std::string(v)};
    }
}

} // namespace

const std::string* DataPacket::Property(std::string_view name) const {
    // The first match wins, and the decoders append without looking for duplicates. The pointer
    // returned leads into the list and holds only until the list changes.
    for (auto& [k, v] : properties)
        if (SameText(k, name)) return &v;
    return nullptr;
}

void DataPacket::SetProperty(std::string name, std::string value) {
    // A property found keeps its place and the spelling of its name; only the value is replaced. A
    // new one goes to the end.
    for (auto& [k, v] : properties)
        if (SameText(k, name)) {
            v = std::move(value);
            return;
        }
    properties.emplace_back(std::move(name), std::move(value));
}

namespace {

std::uint8_t FieldFlags(const TFieldDef& f) {
    return static_cast<std::uint8_t>((f.Required ? ffRequired : 0) | (f.ReadOnly ? ffReadOnly : 0) |
                                     (f.Hidden ? ffHidden : 0) | (f.InKey ? ffInKey : 0));
}

// The magic, the properties, the fields and the row count.
template <class W> void WriteHeaderBytes(W& w, const DataPacket& p, std::size_t rows) {
    // HeaderSize must count exactly what is written here, because PacketRowWriter::Finish places
    // the header by that count. A change to one needs the same change to the other.
    w.Raw(std::string_view(kMagic, 4));
    w.U8(kVersion);
    w.VarU(p.properties.size());
    for (auto& [k, v] : p.properties) {
        w.Str(k);
        w.Str(v);
    }
    w.VarU(p.fields.size());
    for (const TFieldDef& f : p.fields) {
        w.Str(f.Name);
        w.U8(static_cast<std::uint8_t>(f.DataType));
        // A negative size is written as 0. Cast to unsigned it would be a huge number, which the
        // decoder refuses. Precision and scale are held to one byte each, so 300 goes out as 255.
        w.VarU(static_cast<std::uint64_t>(std::max(0, f.Size)));
        w.U8(static_cast<std::uint8_t>(std::clamp(f.Precision, 0, 255)));
        w.U8(static_cast<std::uint8_t>(std::clamp(f.Scale, 0, 255)));
        w.U8(FieldFlags(f));
        w.Str(f.Origin);
    }
    w.VarU(rows);
}

// The bytes WriteHeaderBytes writes.
std::size_t HeaderSize(const DataPacket& p, std::size_t rows) {
    auto str = [](const std::string& t) { return VarUSize(t.size()) + t.size(); };
    std::size_t n = 4 + 1 + VarUSize(p.properties.size()) + VarUSize(p.fields.size()) + VarUSize(rows);
    for (auto& [k, v] : p.properties)
        n += str(k) + str(v);
    // The 1 is the type, the 3 are precision, scale and flags. A field "ID" with size 0 and no
    // origin takes 3 + 1 + 1 + 3 + 1 = 9 bytes.
    for (const TFieldDef& f : p.fields)
        n += str(f.Name) + 1 + VarUSize(static_cast<std::uint64_t>(std::max(0, f.Size))) + 3 + str(f.Origin);
    return n;
}

// The magic, the properties and the fields; the storage of each field into st.
template <class W>
void WriteHeader(W& w, const DataPacket& p, std::size_t rows, std::vector<TStorage>& st,
                 std::size_t rowBytes = 0) {
    const std::size_t nf = p.fields.size();
    // Only an estimate, for fewer moves of the buffer; one that is too small costs time, not
    // correctness. With rowBytes 0 the rows are guessed: 3 fields and 10 rows give 64 + 72 + 10 *
    // 22 = 356.
    w.out.reserve(64 + nf * 24 + (rowBytes ? rowBytes : rows * (4 + nf * 6)));
    st.assign(nf, TStorage{});
    for (std::size_t i = 0; i < nf; ++i)
        st[i] = PacketStorage(p.fields[i].DataType);
    WriteHeaderBytes(w, p, rows);
}


} // namespace

std::string EncodePacket(const DataPacket& p) {
    Writer w;
    std::size_t nf = p.fields.size();
    std::vector<TStorage> st;
    WriteHeader(w, p, p.rows.size(), st);
    // One bit per field, rounded up to whole bytes: 9 fields take 2.
    std::size_t bm = (nf + 7) / 8;
    std::string bitmap(bm, '\0');
    for (auto& r : p.rows) {
        if (r.cells.size() != nf)
            Damaged("a row has " + std::to_string(r.cells.size()) + " values for " + std::to_string(nf) +
                    " fields");
        // An id of 0, an empty error and an empty assigned list are not written at all, only shown
        // by a missing flag. The decoder resets them to the same values.
        std::uint8_t flags = r.state & 0x0F;
        if (r.recordId) flags |= rfRecordId;
        if (!r.errorMessage.empty() || r.errorCode) flags |= rfError;
        if (!r.assigned.empty()) flags |= rfAssigned;
        w.U8(flags);
        if (r.recordId) w.VarU(r.recordId);
        if (flags & rfError) {
            w.VarS(r.errorCode);
            w.Str(r.errorMessage);
        }
        std::fill(bitmap.begin(), bitmap.end(), '\0');
        // A set bit means null. Field 10 is bit 2 of byte 1.
        for (std::size_t i = 0; i < nf; ++i)
            if (IsNullCell(r.cells[i])) bitmap[i / 8] = static_cast<char>(bitmap[i / 8] | (1 << (i % 8)));
        w.out += bitmap;
        if (flags & rfAssigned) {
            std::fill(bitmap.begin(), bitmap.end(), '\0');
            // Fields past the end of a shorter assigned list count as not assigned. Their values
            // are still written below, since only the null bitmap decides which values follow.
            for (std::size_t i = 0; i < nf && i < r.assigned.size(); ++i)
                if (r.assigned[i]) bitmap[i / 8] = static_cast<char>(bitmap[i / 8] | (1 << (i % 8)));
            w.out += bitmap;
        }
        for (std::size_t i = 0; i < nf; ++i)
            if (!IsNullCell(r.cells[i])) WriteCell(w, st[i], r.cells[i]);
    }
    return std::move(w.out);
}

namespace {

// The bytes WriteCell writes for a value (0 for a value that does not match its storage: WriteCell
// refuses it).
std::size_t CellSize(TStorage st, const Cell& c) {
    switch (st) {
    case TStorage::Boolean:
        return 1;
    case TStorage::Integer:
    case TStorage::Currency:
        // The same folding of the sign as in VarS, so that the size is that of the number really
        // written: -64 becomes 127 and takes 1 byte, -65 becomes 129 and takes 2.
        if (auto i = std::get_if<std::int64_t>(&c))
            return VarUSize((static_cast<std::uint64_t>(*i) << 1) ^ static_cast<std::uint64_t>(*i >> 63));
        return 0;
    case TStorage::Float:
    case TStorage::DateTime:
        return 8;
    default:
        if (auto t = std::get_if<std::string>(&c)) return VarUSize(t->size()) + t->size();
        return 0;
    }
}

} // namespace

std::vector<std::uint8_t> EncodePacketOf(const DataPacket& header, const std::vector<const CellRow*>& rows,
                                         const std::vector<int>& columns) {
    BasicWriter<std::vector<std::uint8_t>> w;
    const std::size_t nf = header.fields.size();
    // columns[i] is the place in each row of the value for field i, so rows may hold more values
    // than the packet or hold them in another order. The row pointers are dereferenced unchecked
    // and must not be null.
    if (columns.size() != nf)
        Damaged("rows of " + std::to_string(columns.size()) + " values for " + std::to_string(nf) +
                " fields");
    if (nf > 65535) Damaged("too many fields");
    std::vector<TStorage> st(nf);
    for (std::size_t i = 0; i < nf; ++i)
        st[i] = PacketStorage(header.fields[i].DataType);
    // The exact size first, so that the bytes are written once into one buffer.
    const std::size_t bm = (nf + 7) / 8;
    std::size_t rowBytes = 0;
    for (const CellRow* row : rows) {
        rowBytes += 1 + bm;
        for (std::size_t i = 0; i < nf; ++i) {
            const auto c = static_cast<std::size_t>(columns[i]);
            // A negative column turns into a huge number by the cast above, so this one test
            // refuses it too. The later passes over the same rows rely on it and do not check
            // again.
            if (c >= row->size()) Damaged("a row has no value for field " + std::to_string(i));
            if (!IsNullCell((*row)[c])) rowBytes += CellSize(st[i], (*row)[c]);
        }
    }
    WriteHeader(w, header, rows.size(), st, rowBytes);
    const std::size_t head = w.out.size();
    w.out.resize(head + rowBytes);
    // Made only after the resize, which may move the buffer. From here on the writing must take
    // exactly the rowBytes counted above.
    SpanWriter rw(w.out.data() + head);
    for (const CellRow* row : rows) {
        rw.U8(rsUnmodified);
        // The bitmap is filled where it stands in the buffer, and the writer is then moved past it
        // to the values.
        std::uint8_t* bitmap = rw.At();
        std::fill(bitmap, bitmap + bm, std::uint8_t{0});
        for (std::size_t i = 0; i < nf; ++i)
            if (IsNullCell((*row)[static_cast<std::size_t>(columns[i])]))
                bitmap[i / 8] = static_cast<std::uint8_t>(bitmap[i / 8] | (1 << (i % 8)));
        rw.Skip(bm);
        for (std::size_t i = 0; i < nf; ++i) {
            const Cell& cell = (*row)[static_cast<std::size_t>(columns[i])];
            if (!IsNullCell(cell)) WriteCell(rw, st[i], cell);
        }
    }
    return std::move(w.out);
}

void PacketRowWriter::Start(const std::vector<TFieldType>& types) {
    storages_.resize(types.size());
    for (std::size_t i = 0; i < types.size(); ++i)
        storages_[i] = PacketStorage(types[i]);
    if (types.size() > 65535) Damaged("too many fields");
    // room in front for the header, written when the fields are known (Finish)
    head_ = 256 + types.size() * 96;
    // Also cuts off any rows left from an earlier run, so the writer can be started again.
    bytes_.resize(head_);
    rows_ = 0;
}

void PacketRowWriter::Row(const CellRow& cells) {
    const std::size_t nf = storages_.size();
    if (cells.size() != nf)
        Damaged("a row has " + std::to_string(cells.size()) + " values for " + std::to_string(nf) + " fields");
    const std::size_t bm = (nf + 7) / 8;
    // room for the most the row can take (a number 10 bytes), written once, cut to what it took
    std::size_t most = 1 + bm;
    for (const Cell& c : cells)
        if (auto* text = std::get_if<std::string>(&c))
            most += 10 + text->size();
        else
            most += 10;
    const std::size_t at = bytes_.size();
    bytes_.resize(at + most);
    SpanWriter w(bytes_.data() + at);
    w.U8(rsUnmodified);
    std::uint8_t* bitmap = w.At();
    std::fill(bitmap, bitmap + bm, std::uint8_t{0});
    for (std::size_t i = 0; i < nf; ++i)
        if (IsNullCell(cells[i])) bitmap[i / 8] = static_cast<std::uint8_t>(bitmap[i / 8] | (1 << (i % 8)));
    w.Skip(bm);
    for (std::size_t i = 0; i < nf; ++i)
        if (!IsNullCell(cells[i])) WriteCell(w, storages_[i], cells[i]);
    // Cuts the row to what was written, so that the next one follows directly. For the integer 5
    // and a null, the room was 1 + 1 + 20 = 22 bytes and the row takes 3: flags, bitmap and 0x0A.
    bytes_.resize(static_cast<std::size_t>(w.At() - bytes_.data()));
    ++rows_;
}

void PacketRowWriter::CopyRows(WrittenRows& out) const {
    // Only the rows are copied, not the room in front of them. The storages go along because the
    // bytes do not say what types they were written for; AddRows compares them.
    out.storages = storages_;
    out.bytes.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(std::min(head_, bytes_.size())),
                     bytes_.end());
    out.count = rows_;
}

bool PacketRowWriter::AddRows(const WrittenRows& rows) {
    // Encoded rows fit only a writer with the same storages in the same order. On false nothing
    // has been added, and the caller still has to write the rows some other way.
    if (rows.storages != storages_ || bytes_.size() < head_) return false;
    bytes_.insert(bytes_.end(), rows.bytes.begin(), rows.bytes.end());
    rows_ += rows.count;
    return true;
}

bool PacketRowWriter::Finish(const DataPacket& header, std::vector<std::uint8_t>& out) {
    const std::size_t nf = header.fields.size();
    // The rows are already encoded, so the header may only name fields with the storages given to
    // Start. On false the writer keeps its rows and out is untouched.
    if (nf != storages_.size()) return false;
    for (std::size_t i = 0; i < nf; ++i)
        if (PacketStorage(header.fields[i].DataType) != storages_[i]) return false;
    const std::size_t size = HeaderSize(header, rows_);
    if (size <= head_) {
        // the header written in place where the room ends and the room before it dropped: the rows move
        // once, in place
        const std::size_t from = head_ - size;
        SpanWriter in(bytes_.data() + from);
        WriteHeaderBytes(in, header, rows_);
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(from));
        out = std::move(bytes_);
    } else {
        // a header longer than the room left for it (names of hundreds of characters): the rows are
        // copied behind it
        BasicWriter<std::vector<std::uint8_t>> w;
        std::vector<TStorage> st;
        WriteHeader(w, header, rows_, st, bytes_.size() - head_);
        w.out.insert(w.out.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(head_), bytes_.end());
        out = std::move(w.out);
    }
    // Leaves the writer empty after either way, including the vector whose contents were moved
    // out. Start has to be called before rows of any fields are written again.
    bytes_.clear();
    storages_.clear();
    rows_ = 0;
    head_ = 0;
    return true;
}

bool IsBinaryPacket(std::string_view bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), kMagic, 4) == 0;
}

DataPacket DecodeBinaryPacket(std::string_view bytes) {
    DataPacket p;
    DecodeBinaryPacketInto(bytes, p);
    return p;
}

namespace {

void DecodeBinaryInto(std::string_view bytes, DataPacket& p) {
    if (!IsBinaryPacket(bytes)) Damaged("not a data packet");
    Reader r(bytes.substr(4));
    if (r.U8() != kVersion) Damaged("unknown version");
    p.properties.clear();
    std::uint64_t np = r.VarU();
    // A property takes at least two bytes, one for each length, so a count above half of what is
    // left cannot be true. It is refused before the loop starts.
    if (np > r.Left() / 2) Damaged("too many properties");
    for (std::uint64_t i = 0; i < np; ++i) {
        std::string k = r.Str();
        std::string v = r.Str();
        p.properties.emplace_back(std::move(k), std::move(v));
    }
    // the same definitions as the last decode's (checked then) leave the fields as they are
    const std::size_t fieldsAt = r.Pos();
    // fieldsFrom holds the raw definitions, field count included, of the last packet decoded into
    // p. If this packet has the same bytes here, Skip passes them and the parsing is saved. This
    // relies on p.fields and p.fieldStorages being as that decode left them.
    const bool sameFields = !p.fieldsFrom.empty() && p.fieldStorages.size() == p.fields.size() &&
                            r.Skip(p.fieldsFrom);
    // Forgotten before the fields are touched; it is set again only when all of them have been
    // read and checked.
    if (!sameFields) p.fieldsFrom.clear();
    std::uint64_t nf = sameFields ? p.fields.size() : r.VarU();
    // A definition takes more than six bytes, so a larger count cannot be true. The test stands
    // before the reserve calls, so that a damaged count does not ask for a huge block of memory.
    if (!sameFields && (nf > r.Left() / 6 || nf > 65535)) Damaged("too many fields");
    std::vector<TStorage>& st = p.fieldStorages;
    if (!sameFields) st.clear();
    st.reserve(static_cast<std::size_t>(nf));
    // the definitions already there keep the room of their texts
    if (p.fields.size() > nf) p.fields.resize(static_cast<std::size_t>(nf));
    p.fields.reserve(static_cast<std::size_t>(nf));
    // With the same definitions the loop starts at its end and does nothing.
    for (std::uint64_t i = sameFields ? nf : 0; i < nf; ++i) {
        if (i == p.fields.size()) p.fields.emplace_back();
        TFieldDef& f = p.fields[static_cast<std::size_t>(i)];
        AssignText(f.Name, r.View());
        if (f.Name.empty()) Damaged("a field without a name");
        auto t = r.U8();
        if (t >= FieldTypeCount) Damaged("unknown field type " + std::to_string(t));
        f.DataType = static_cast<TFieldType>(t);
        auto size = r.VarU();
        if (size > 0x7FFFFFFF) Damaged("bad field size");
        f.Size = static_cast<int>(size);
        f.Precision = r.U8();
        f.Scale = r.U8();
        auto flags = r.U8();
        f.Required = flags & ffRequired;
        f.ReadOnly = flags & ffReadOnly;
        f.Hidden = flags & ffHidden;
        f.InKey = flags & ffInKey;
        AssignText(f.Origin, r.View());
        // Compares each name with all those before it, work that grows with the square of the
        // field count but is done only when the definitions have changed.
        for (std::uint64_t g = 0; g < i; ++g)
            if (SameText(p.fields[static_cast<std::size_t>(g)].Name, f.Name))
                Damaged("duplicate field " + f.Name);
        st.push_back(PacketStorage(f.DataType));
    }
    // Positions of the reader count from behind the magic, hence the 4.
    if (!sameFields) p.fieldsFrom.assign(bytes.substr(4 + fieldsAt, r.Pos() - fieldsAt));
    std::size_t bm = (static_cast<std::size_t>(nf) + 7) / 8;
    std::uint64_t nr = r.VarU();
    // Each row takes at least its flag byte and its null bitmap. With 9 fields that is 3 bytes, so
    // 30 bytes left allow at most 10 rows. This also bounds the reserve below.
    if (nr > r.Left() / (1 + bm)) Damaged("row count larger than the packet");
    // the rows already there (a packet decoded into again) and the spare ones are filled anew, their
    // cells keeping their room; those left over wait as spare rows (as many as the packet had at most)
    constexpr std::size_t kSpareRows = 1024;
    while (p.rows.size() > nr) {
        if (p.spareRows.size() < kSpareRows) p.spareRows.push_back(std::move(p.rows.back()));
        p.rows.pop_back();
    }
    p.rows.reserve(static_cast<std::size_t>(nr));
    for (std::uint64_t k = 0; k < nr; ++k) {
        if (k == p.rows.size()) {
            if (p.spareRows.empty()) {
                p.rows.emplace_back();
            } else {
                p.rows.push_back(std::move(p.spareRows.back()));
                p.spareRows.pop_back();
            }
        }
        PacketRow& row = p.rows[static_cast<std::size_t>(k)];
        // A reused row still holds the id, the error and the assignments of an earlier packet. The
        // flags below set these only when they are present, so they must be cleared first.
        row.recordId = 0;
        row.errorCode = 0;
        row.errorMessage.clear();
        row.assigned.clear();
        std::uint8_t flags = r.U8();
        row.state = flags & 0x0F;
        if (row.state != rsUnmodified && row.state != rsOriginal && row.state != rsDeleted &&
            row.state != rsInserted && row.state != rsModified)
            Damaged("bad row state " + std::to_string(row.state));
        if (flags & 0x80) Damaged("bad row flags");
        if (flags & rfRecordId) row.recordId = r.VarU();
        if (flags & rfError) {
            row.errorCode = static_cast<int>(r.VarS());
            row.errorMessage = r.Str();
        }
        // The order is fixed by EncodePacket: null bitmap, assigned bitmap if flagged, then the
        // values. Both bitmaps are views into the packet and are not copied.
        std::string_view nulls = r.Bytes(bm);
        std::string_view assigned;
        if (flags & rfAssigned) assigned = r.Bytes(bm);
        row.cells.resize(static_cast<std::size_t>(nf));
        for (std::size_t i = 0; i < nf; ++i) {
            bool isNull = static_cast<std::uint8_t>(nulls[i / 8]) & (1 << (i % 8));
            if (isNull)
                row.cells[i].emplace<std::monostate>();
            else
                ReadCellAt(r, st[i], row.cells[i]);
        }
        if (flags & rfAssigned) {
            row.assigned.resize(static_cast<std::size_t>(nf));
            for (std::size_t i = 0; i < nf; ++i)
                row.assigned[i] = (static_cast<std::uint8_t>(assigned[i / 8]) >> (i % 8)) & 1;
        }
    }
    // The rows must use up the packet to its last byte; anything left means that counts and
    // contents do not agree.
    if (r.Left() != 0) Damaged("extra bytes after the rows");
}

} // namespace

void DecodeBinaryPacketInto(std::string_view bytes, DataPacket& p) {
    try {
        DecodeBinaryInto(bytes, p);
    } catch (...) {
        p.rows.clear(); // a damaged packet leaves no row of an earlier one behind
        // The definitions may be half replaced, so the next decode must read them in full.
        p.fieldsFrom.clear();
        throw;
    }
}

std::string EncodeXmlPacketImpl(const DataPacket& p);

std::string EncodeXmlPacket(const DataPacket& p) {
    // Gives a value of the wrong kind the same error here as WriteCell gives in the binary form.
    try {
        return EncodeXmlPacketImpl(p);
    } catch (const std::bad_variant_access&) {
        Damaged("a value does not match the type of its field");
    }
}

std::string EncodeXmlPacketImpl(const DataPacket& p) {
    std::string out =
        "<?xml version=\"1.0\" standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    // The attribute name of each field, by the field's index; the rows below use the same names as
    // the definitions.
    std::vector<std::string> names;
    for (auto& f : p.fields) {
        std::string ft, sub;
        XmlTypeOf(f.DataType, ft, sub);
        names.push_back(XmlName(f.Name));
        out += "<FIELD attrname=\"";
        XmlEscape(out, names.back());
        out += "\"";
        // The real name is added only where escaping changed it. DecodeXmlPacket takes fieldname
        // when it is there and attrname otherwise.
        if (names.back() != f.Name) {
            out += " fieldname=\"";
            XmlEscape(out, f.Name);
            out += "\"";
        }
        out += " fieldtype=\"" + ft + "\"";
        // For decimals WIDTH carries the precision and not the size: precision 18 and scale 4 give
        // DECIMALS="4" WIDTH="18". The decoder makes the same distinction.
        if (f.DataType == TFieldType::ftBCD || f.DataType == TFieldType::ftFMTBcd) {
            out +=
                " DECIMALS=\"" + std::to_string(f.Scale) + "\" WIDTH=\"" + std::to_string(f.Precision) + "\"";
        } else if (f.Size > 0) {
            out += " WIDTH=\"" + std::to_string(f.Size) + "\"";
        }
        if (!sub.empty()) out += " SUBTYPE=\"" + sub + "\"";
        if (f.Required) out += " required=\"true\"";
        if (f.ReadOnly) out += " readonly=\"true\"";
        if (f.Hidden) out += " hidden=\"true\"";
        if (f.InKey) out += " inkey=\"true\"";
        if (!f.Origin.empty()) {
            out += " origin=\"";
            XmlEscape(out, f.Origin);
            out += "\"";
        }
        out += "/>";
    }
    out += "</FIELDS><PARAMS";
    for (auto& [k, v] : p.properties) {
        // A property is itself an attribute, with no place for a second name, so one whose name
        // would need escaping is left out of the XML form.
        if (XmlName(k) != k) continue;
        out += " " + k + "=\"";
        XmlEscape(out, v);
        out += "\"";
    }
    out += "/></METADATA><ROWDATA>";
    for (auto& r : p.rows) {
        out += "<ROW";
        if (r.state != rsUnmodified) out += " RowState=\"" + std::to_string(r.state) + "\"";
        if (r.recordId) out += " RecordId=\"" + std::to_string(r.recordId) + "\"";
        if (r.errorCode || !r.errorMessage.empty()) {
            out += " ErrorCode=\"" + std::to_string(r.errorCode) + "\" ErrorMessage=\"";
            XmlEscape(out, r.errorMessage);
            out += "\"";
        }
        std::string nullFields;
        for (std::size_t i = 0; i < p.fields.size() && i < r.cells.size(); ++i) {
            bool assigned = r.assigned.empty() || (i < r.assigned.size() && r.assigned[i]);
            if (IsNullCell(r.cells[i])) {
                // A null is normally shown by leaving its attribute out. In a row with an assigned
                // list that would look like a field not touched, so assigned nulls are listed by
                // name. With A set to 5, B set to null and C untouched, the row has A="5",
                // Assigned="1" and NullFields="B".
                if (!r.assigned.empty() && assigned) nullFields += (nullFields.empty() ? "" : ";") + names[i];
                continue;
            }
            // Unlike in the binary form, a value that is not assigned is dropped and comes back as
            // null.
            if (!assigned) continue;
            out += " " + names[i] + "=\"";
            XmlEscape(out, XmlValue(p.fields[i], r.cells[i]));
            out += "\"";
        }
        if (!r.assigned.empty()) {
            // Written even when no field is marked, so that the decoder gives the row an assigned
            // list of zeros and not an empty one.
            out += " Assigned=\"1\"";
            if (!nullFields.empty()) out += " NullFields=\"" + nullFields + "\"";
        }
        out += "/>";
    }
    out += "</ROWDATA></DATAPACKET>\n";
    return out;
}

DataPacket DecodeXmlPacket(std::string_view text) {
    pugi::xml_document doc;
    auto res = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
    if (!res) Damaged(std::string("XML: ") + res.description());
    auto root = doc.child("DATAPACKET");
    if (!root) Damaged("no DATAPACKET element");
    DataPacket p;
    auto meta = root.child("METADATA");
    // Keyed by attribute name, not by field name, as the rows and NullFields refer to fields by
    // attribute name.
    std::unordered_map<std::string, std::size_t> byName;
    for (auto f : meta.child("FIELDS").children("FIELD")) {
        TFieldDef d;
        std::string attr = f.attribute("attrname").as_string();
        if (attr.empty()) Damaged("a FIELD without attrname");
        d.Name = f.attribute("fieldname") ? f.attribute("fieldname").as_string() : attr;
        d.DataType = TypeOfXml(f.attribute("fieldtype").as_string(), f.attribute("SUBTYPE").as_string());
        int width = f.attribute("WIDTH").as_int(0);
        if (width < 0) Damaged("bad WIDTH of " + d.Name);
        if (d.DataType == TFieldType::ftBCD || d.DataType == TFieldType::ftFMTBcd) {
            d.Precision = width;
            d.Scale = f.attribute("DECIMALS").as_int(0);
        } else {
            d.Size = width;
        }
        d.Required = f.attribute("required").as_bool();
        d.ReadOnly = f.attribute("readonly").as_bool();
        d.Hidden = f.attribute("hidden").as_bool();
        d.InKey = f.attribute("inkey").as_bool();
        d.Origin = f.attribute("origin").as_string();
        if (byName.count(attr)) Damaged("duplicate field " + d.Name);
        byName[attr] = p.fields.size();
        p.fields.push_back(std::move(d));
    }
    for (auto a : meta.child("PARAMS").attributes())
        p.properties.emplace_back(a.name(), a.value());
    for (auto row : root.child("ROWDATA").children("ROW")) {
        PacketRow r;
        // New cells are null, so a field without an attribute in the row stays null.
        r.cells.resize(p.fields.size());
        int state = row.attribute("RowState").as_int(0);
        // Other flags of the class library's RowState (detail updates and the like) are dropped.
        state &= 0x0F;
        if (state != rsUnmodified && state != rsOriginal && state != rsDeleted && state != rsInserted &&
            state != rsModified)
            Damaged("bad RowState " + std::to_string(state));
        r.state = static_cast<std::uint8_t>(state);
        r.recordId = row.attribute("RecordId").as_ullong(0);
        r.errorCode = row.attribute("ErrorCode").as_int(0);
        r.errorMessage = row.attribute("ErrorMessage").as_string();
        bool withAssigned = row.attribute("Assigned").as_bool();
        if (withAssigned) r.assigned.assign(p.fields.size(), 0);
        for (auto a : row.attributes()) {
            auto it = byName.find(a.name());
            // Attributes that match no field are passed over; the ones describing the row itself
            // are read by name above.
            if (it == byName.end()) continue;
            r.cells[it->second] = ParseXmlValue(p.fields[it->second], a.value());
            if (withAssigned) r.assigned[it->second] = 1;
        }
        if (withAssigned) {
            std::string nulls = row.attribute("NullFields").as_string();
            for (auto& n : SplitFieldNames(nulls)) {
                // Marks nulls that were assigned on purpose; their cells are null already. Names
                // that match no field are ignored.
                auto it = byName.find(n);
                if (it != byName.end()) r.assigned[it->second] = 1;
            }
        }
        p.rows.push_back(std::move(r));
    }
    return p;
}

void DecodePacketInto(std::string_view bytes, DataPacket& packet) {
    // Only the binary form reuses the memory held by packet; the XML form replaces it as a whole.
    // They differ on failure too: bad XML leaves packet as it was, while a damaged binary packet
    // leaves it without rows.
    if (IsBinaryPacket(bytes))
        DecodeBinaryPacketInto(bytes, packet);
    else
        packet = DecodePacket(bytes);
}

DataPacket DecodePacket(std::string_view bytes) {
    if (IsBinaryPacket(bytes)) return DecodeBinaryPacket(bytes);
    std::size_t i = 0;
    // 0xEF is the first of the three bytes of a UTF-8 byte order mark. The mark and leading blanks
    // are passed only to find the first "<"; the XML decoder gets the whole text and detects the
    // encoding itself.
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF) i = 3;
    while (i < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[i])))
        ++i;
    if (i < bytes.size() && bytes[i] == '<') return DecodeXmlPacket(bytes);
    Damaged("not a data packet");
}

} // namespace data
