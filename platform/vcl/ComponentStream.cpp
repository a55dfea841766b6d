#include "vcl/ComponentStream.h"

#include <cmath>
#include <cstring>
#include <map>

#include "rtl/Encoding.h"
#include "vcl/Controls.h"

namespace vcl {

// ---- nodes

const TValue* TStreamNode::Find(std::string_view property) const {
    for (auto& p : Properties)
        if (SameText(p.Name, property)) return &p.Val();
    return nullptr;
}

void TStreamNode::Set(std::string name, TValue value) {
    for (auto& p : Properties)
        if (SameText(p.Name, name)) {
            p.Value = {std::move(value)};
            return;
        }
    Properties.push_back({std::move(name), {std::move(value)}});
}

bool TStreamNode::operator==(const TStreamNode& o) const {
    if (ClassName != o.ClassName || Name != o.Name || Flags != o.Flags || ChildPos != o.ChildPos ||
        Properties.size() != o.Properties.size() || Children != o.Children)
        return false;
    for (std::size_t i = 0; i < Properties.size(); ++i)
        if (Properties[i].Name != o.Properties[i].Name || !(Properties[i].Val() == o.Properties[i].Val()))
            return false;
    return true;
}

// ---- extended floats

namespace {

void DoubleToExtended(double d, unsigned char out[10]) {
    std::memset(out, 0, 10);
    if (d == 0) {
        if (std::signbit(d)) out[9] = 0x80;
        return;
    }
    int sign = d < 0 ? 1 : 0;
    d = std::fabs(d);
    if (std::isinf(d) || std::isnan(d)) {
        std::uint16_t se = static_cast<std::uint16_t>((sign << 15) | 0x7FFF);
        std::uint64_t m = std::isnan(d) ? 0xC000000000000000ull : 0x8000000000000000ull;
        std::memcpy(out, &m, 8);
        std::memcpy(out + 8, &se, 2);
        return;
    }
    int exp = 0;
    double frac = std::frexp(d, &exp); // d = frac * 2^exp, frac in [0.5, 1)
    std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(frac, 64));
    int e = exp - 1 + 16383;
    std::uint16_t se = static_cast<std::uint16_t>((sign << 15) | (e & 0x7FFF));
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>((m >> (8 * i)) & 0xFF);
    out[8] = static_cast<unsigned char>(se & 0xFF);
    out[9] = static_cast<unsigned char>(se >> 8);
}

double ExtendedToDouble(const unsigned char in[10]) {
    std::uint64_t m = 0;
    for (int i = 0; i < 8; ++i)
        m |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    std::uint16_t se = static_cast<std::uint16_t>(in[8] | (in[9] << 8));
    int sign = se >> 15;
    int e = se & 0x7FFF;
    double d;
    if (e == 0 && m == 0)
        d = 0;
    else if (e == 0x7FFF)
        d = (m << 1) ? NAN : INFINITY;
    else
        d = std::ldexp(static_cast<double>(m), e - 16383 - 63);
    return sign ? -d : d;
}

// ---- binary reader

class BinReader {
public:
    explicit BinReader(std::string_view b) : b_(b) {}
    bool AtEnd() const { return pos_ >= b_.size(); }
    unsigned char Byte() {
        Need(1);
        return static_cast<unsigned char>(b_[pos_++]);
    }
    unsigned char Peek() {
        Need(1);
        return static_cast<unsigned char>(b_[pos_]);
    }
    std::uint64_t Uint(int n) {
        Need(static_cast<std::size_t>(n));
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |=
                static_cast<std::uint64_t>(static_cast<unsigned char>(b_[pos_ + static_cast<std::size_t>(i)]))
                << (8 * i);
        pos_ += static_cast<std::size_t>(n);
        return v;
    }
    std::string Bytes(std::size_t n) {
        Need(n);
        std::string s(b_.substr(pos_, n));
        pos_ += n;
        return s;
    }
    std::string ShortStr() { return Bytes(Byte()); }

    TValue Value() {
        TValue v;
        v.Type = static_cast<TValueType>(Byte());
        switch (v.Type) {
        case vaNull:
        case vaNil:
            break;
        case vaFalse:
            v.Int = 0;
            break;
        case vaTrue:
            v.Int = 1;
            break;
        case vaInt8:
            v.Int = static_cast<std::int8_t>(Uint(1));
            break;
        case vaInt16:
            v.Int = static_cast<std::int16_t>(Uint(2));
            break;
        case vaInt32:
            v.Int = static_cast<std::int32_t>(Uint(4));
            break;
        case vaInt64:
        case vaCurrency:
            v.Int = static_cast<std::int64_t>(Uint(8));
            break;
        case vaExtended: {
            std::string raw = Bytes(10);
            v.Float = ExtendedToDouble(reinterpret_cast<const unsigned char*>(raw.data()));
            break;
        }
        case vaSingle: {
            std::uint32_t u = static_cast<std::uint32_t>(Uint(4));
            float f;
            std::memcpy(&f, &u, 4);
            v.Float = f;
            break;
        }
        case vaDouble:
        case vaDate: {
            std::uint64_t u = Uint(8);
            std::memcpy(&v.Float, &u, 8);
            break;
        }
        case vaString:
            v.Str = rtl::Cp1251ToUtf8(ShortStr());
            break;
        case vaLString:
            v.Str = rtl::Cp1251ToUtf8(Bytes(static_cast<std::size_t>(Uint(4))));
            break;
        case vaUTF8String:
            v.Str = Bytes(static_cast<std::size_t>(Uint(4)));
            break;
        case vaWString: {
            std::size_t n = static_cast<std::size_t>(Uint(4));
            std::u16string w;
            for (std::size_t i = 0; i < n; ++i)
                w += static_cast<char16_t>(Uint(2));
            v.Str = rtl::Utf16ToUtf8(w);
            break;
        }
        case vaIdent:
            v.Str = ShortStr();
            break;
        case vaBinary:
            v.Str = Bytes(static_cast<std::size_t>(Uint(4)));
            break;
        case vaSet:
            for (;;) {
                std::string s = ShortStr();
                if (s.empty()) break;
                v.Set.push_back(s);
            }
            break;
        case vaList:
            while (Peek() != vaNull)
                v.List.push_back(Value());
            Byte();
            break;
        case vaCollection:
            while (Peek() != vaNull) {
                TCollectionItemValue item;
                unsigned char t = Peek();
                if (t == vaInt8 || t == vaInt16 || t == vaInt32) {
                    item.HasIndex = true;
                    item.Index = Value().Int;
                }
                if (Byte() != vaList) throw EReadError("Invalid stream format");
                while (Peek() != vaNull)
                    item.Properties.push_back(Property());
                Byte();
                v.Items.push_back(std::move(item));
            }
            Byte();
            break;
        default:
            throw EReadError("Invalid property value type " + std::to_string(static_cast<int>(v.Type)));
        }
        return v;
    }

    TStreamProperty Property() {
        TStreamProperty p;
        p.Name = ShortStr();
        p.Value = {Value()};
        return p;
    }

    TStreamNode Node() {
        TStreamNode n;
        unsigned char first = Peek();
        if ((first & 0xF0) == 0xF0) {
            Byte();
            n.Flags = first & 0x0F;
            if (n.Flags & ffChildPos) n.ChildPos = static_cast<int>(Value().AsInteger());
        }
        n.ClassName = ShortStr();
        if (n.ClassName.empty()) throw EReadError("Invalid stream format");
        n.Name = ShortStr();
        while (Peek() != 0)
            n.Properties.push_back(Property());
        Byte();
        while (Peek() != 0)
            n.Children.push_back(Node());
        Byte();
        return n;
    }

private:
    void Need(std::size_t n) const {
        if (pos_ + n > b_.size()) throw EReadError("Stream read error");
    }
    std::string_view b_;
    std::size_t pos_ = 0;
};

// ---- binary writer

class BinWriter {
public:
    std::string out;
    void Byte(unsigned v) { out += static_cast<char>(v & 0xFF); }
    void Uint(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            Byte(static_cast<unsigned>((v >> (8 * i)) & 0xFF));
    }
    void ShortStr(const std::string& s) {
        if (s.size() > 255) throw EFilerError("Identifier too long: " + s.substr(0, 40));
        Byte(static_cast<unsigned>(s.size()));
        out += s;
    }
    void Value(const TValue& v) {
        Byte(v.Type);
        switch (v.Type) {
        case vaInt8:
            Uint(static_cast<std::uint64_t>(v.Int), 1);
            break;
        case vaInt16:
            Uint(static_cast<std::uint64_t>(v.Int), 2);
            break;
        case vaInt32:
            Uint(static_cast<std::uint64_t>(v.Int), 4);
            break;
        case vaInt64:
        case vaCurrency:
            Uint(static_cast<std::uint64_t>(v.Int), 8);
            break;
        case vaExtended: {
            unsigned char raw[10];
            DoubleToExtended(v.Float, raw);
            out.append(reinterpret_cast<char*>(raw), 10);
            break;
        }
        case vaSingle: {
            float f = static_cast<float>(v.Float);
            std::uint32_t u;
            std::memcpy(&u, &f, 4);
            Uint(u, 4);
            break;
        }
        case vaDouble:
        case vaDate: {
            std::uint64_t u;
            std::memcpy(&u, &v.Float, 8);
            Uint(u, 8);
            break;
        }
        case vaString: {
            std::string a = rtl::Utf8ToCp1251(v.Str);
            if (a.size() > 255) throw EFilerError("String too long for a short string");
            Byte(static_cast<unsigned>(a.size()));
            out += a;
            break;
        }
        case vaLString: {
            std::string a = rtl::Utf8ToCp1251(v.Str);
            Uint(a.size(), 4);
            out += a;
            break;
        }
        case vaUTF8String:
            Uint(v.Str.size(), 4);
            out += v.Str;
            break;
        case vaWString: {
            std::u16string w = rtl::Utf8ToUtf16(v.Str);
            Uint(w.size(), 4);
            for (char16_t c : w)
                Uint(c, 2);
            break;
        }
        case vaIdent:
            ShortStr(v.Str);
            break;
        case vaBinary:
            Uint(v.Str.size(), 4);
            out += v.Str;
            break;
        case vaSet:
            for (auto& s : v.Set)
                ShortStr(s);
            Byte(0);
            break;
        case vaList:
            for (auto& e : v.List)
                Value(e);
            Byte(vaNull);
            break;
        case vaCollection:
            for (auto& item : v.Items) {
                if (item.HasIndex) Value(TValue::Integer(item.Index));
                Byte(vaList);
                for (auto& p : item.Properties)
                    Property(p);
                Byte(0);
            }
            Byte(0);
            break;
        default:
            break;
        }
    }
    void Property(const TStreamProperty& p) {
        ShortStr(p.Name);
        Value(p.Val());
    }
    void Node(const TStreamNode& n) {
        if (n.Flags) {
            Byte(0xF0 | (n.Flags & 0x0F));
            if (n.Flags & ffChildPos) Value(TValue::Integer(n.ChildPos));
        }
        ShortStr(n.ClassName);
        ShortStr(n.Name);
        for (auto& p : n.Properties)
            Property(p);
        Byte(0);
        for (auto& c : n.Children)
            Node(c);
        Byte(0);
    }
};

} // namespace

TStreamNode ReadBinaryStream(std::string_view bytes) {
    if (bytes.size() < 4 || bytes.substr(0, 4) != "TPF0") throw EReadError("Invalid stream format");
    BinReader r(bytes.substr(4));
    return r.Node();
}

std::string WriteBinaryStream(const TStreamNode& root) {
    BinWriter w;
    w.out = "TPF0";
    w.Node(root);
    return w.out;
}

// ---- text form

namespace {

std::string FloatText(double d, char suffix) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    std::string s = buf;
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    if (suffix) s += suffix;
    return s;
}

std::string QuoteString(const std::string& s) {
    if (s.empty()) return "''";
    std::string out;
    bool inQuote = false;
    std::size_t pos = 0;
    while (pos < s.size()) {
        char32_t ch = rtl::Utf8Next(s, pos);
        if (ch >= 32 && ch < 127) {
            if (!inQuote) {
                out += '\'';
                inQuote = true;
            }
            if (ch == '\'') out += '\'';
            out += static_cast<char>(ch);
        } else {
            if (inQuote) {
                out += '\'';
                inQuote = false;
            }
            std::u16string w;
            std::string one;
            rtl::Utf8Append(one, ch);
            for (char16_t u : rtl::Utf8ToUtf16(one))
                out += "#" + std::to_string(static_cast<unsigned>(u));
        }
    }
    if (inQuote) out += '\'';
    return out;
}

void WriteValue(std::string& out, const TValue& v, const std::string& indent);

void WriteProps(std::string& out, const std::vector<TStreamProperty>& props, const std::string& indent) {
    for (auto& p : props) {
        out += indent + p.Name + " = ";
        WriteValue(out, p.Val(), indent);
        out += "\n";
    }
}

void WriteValue(std::string& out, const TValue& v, const std::string& indent) {
    switch (v.Type) {
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
        out += std::to_string(v.Int);
        break;
    case vaCurrency:
        out += FloatText(static_cast<double>(v.Int) / 10000.0, 'c');
        break;
    case vaExtended:
        out += FloatText(v.Float, 0);
        break;
    case vaSingle:
        out += FloatText(v.Float, 's');
        break;
    case vaDouble:
        out += FloatText(v.Float, 'f');
        break;
    case vaDate:
        out += FloatText(v.Float, 'd');
        break;
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String:
        out += QuoteString(v.Str);
        break;
    case vaIdent:
        out += v.Str;
        break;
    case vaFalse:
        out += "False";
        break;
    case vaTrue:
        out += "True";
        break;
    case vaNil:
        out += "nil";
        break;
    case vaNull:
        out += "Null";
        break;
    case vaSet: {
        out += "[";
        for (std::size_t i = 0; i < v.Set.size(); ++i)
            out += (i ? ", " : "") + v.Set[i];
        out += "]";
        break;
    }
    case vaList:
        out += "(";
        for (auto& e : v.List) {
            out += "\n" + indent + "  ";
            WriteValue(out, e, indent + "  ");
        }
        out += ")";
        break;
    case vaBinary: {
        static const char* hex = "0123456789ABCDEF";
        out += "{";
        for (std::size_t i = 0; i < v.Str.size(); ++i) {
            if (i % 32 == 0) out += "\n" + indent + "  ";
            auto c = static_cast<unsigned char>(v.Str[i]);
            out += hex[c >> 4];
            out += hex[c & 15];
        }
        out += "}";
        break;
    }
    case vaCollection:
        out += "<";
        for (auto& item : v.Items) {
            out += "\n" + indent + "  item";
            if (item.HasIndex) out += " [" + std::to_string(item.Index) + "]";
            out += "\n";
            WriteProps(out, item.Properties, indent + "    ");
            out += indent + "  end";
        }
        out += ">";
        break;
    default:
        break;
    }
}

void WriteNode(std::string& out, const TStreamNode& n, const std::string& indent) {
    out += indent + ((n.Flags & ffInline) ? "inline " : (n.Flags & ffInherited) ? "inherited " : "object ");
    if (!n.Name.empty()) out += n.Name + ": ";
    out += n.ClassName;
    if (n.Flags & ffChildPos) out += " [" + std::to_string(n.ChildPos) + "]";
    out += "\n";
    WriteProps(out, n.Properties, indent + "  ");
    for (auto& c : n.Children)
        WriteNode(out, c, indent + "  ");
    out += indent + "end\n";
}

// Tokenizer and parser of the text form.
class TextParser {
public:
    explicit TextParser(std::string_view s) : s_(s) {}

    TStreamNode Node() {
        std::string kw = Ident();
        TStreamNode n;
        if (SameText(kw, "inherited"))
            n.Flags = ffInherited;
        else if (SameText(kw, "inline"))
            n.Flags = ffInline;
        else if (!SameText(kw, "object"))
            Fail("'object' expected");
        std::string first = Ident();
        Skip();
        if (Peek() == ':') {
            ++pos_;
            n.Name = first;
            n.ClassName = Ident();
        } else
            n.ClassName = first;
        Skip();
        if (Peek() == '[') {
            ++pos_;
            n.Flags |= ffChildPos;
            n.ChildPos = static_cast<int>(Number().Int);
            Expect(']');
        }
        for (;;) {
            Skip();
            std::size_t save = pos_;
            std::string word = Ident();
            if (SameText(word, "end")) break;
            if (SameText(word, "object") || SameText(word, "inherited") || SameText(word, "inline")) {
                pos_ = save;
                n.Children.push_back(Node());
                continue;
            }
            Expect('=');
            n.Properties.push_back({word, {Value()}});
        }
        return n;
    }

    void Skip() {
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                ++pos_;
            else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
                while (pos_ < s_.size() && s_[pos_] != '\n')
                    ++pos_;
            } else
                break;
        }
    }
    bool AtEnd() {
        Skip();
        return pos_ >= s_.size();
    }

private:
    [[noreturn]] void Fail(const std::string& what) {
        int line = 1;
        for (std::size_t i = 0; i < pos_ && i < s_.size(); ++i)
            if (s_[i] == '\n') ++line;
        throw EReadError("Invalid text stream at line " + std::to_string(line) + ": " + what);
    }
    char Peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
    void Expect(char c) {
        Skip();
        if (Peek() != c) Fail(std::string("'") + c + "' expected");
        ++pos_;
    }
    static bool IdChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '.';
    }
    std::string Ident() {
        Skip();
        std::size_t start = pos_;
        while (pos_ < s_.size() && IdChar(s_[pos_]))
            ++pos_;
        if (start == pos_) Fail("identifier expected");
        return std::string(s_.substr(start, pos_ - start));
    }
    TValue Number() {
        Skip();
        std::size_t start = pos_;
        if (Peek() == '-' || Peek() == '+') ++pos_;
        bool isFloat = false;
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c >= '0' && c <= '9')
                ++pos_;
            else if (c == '.' || c == 'e' || c == 'E' ||
                     ((c == '-' || c == '+') && (s_[pos_ - 1] == 'e' || s_[pos_ - 1] == 'E'))) {
                isFloat = true;
                ++pos_;
            } else
                break;
        }
        std::string text(s_.substr(start, pos_ - start));
        if (text.empty() || text == "-" || text == "+") Fail("number expected");
        char suffix = Peek();
        if (suffix == 's' || suffix == 'c' || suffix == 'd' || suffix == 'f') {
            ++pos_;
            isFloat = true;
        } else
            suffix = 0;
        if (!isFloat) {
            try {
                return TValue::Integer(std::stoll(text));
            } catch (...) {
                Fail("integer out of range: " + text);
            }
        }
        double d = std::strtod(text.c_str(), nullptr);
        TValue v;
        v.Float = d;
        switch (suffix) {
        case 's':
            v.Type = vaSingle;
            break;
        case 'c':
            v.Type = vaCurrency;
            v.Int = std::llround(d * 10000.0);
            v.Float = 0;
            break;
        case 'd':
            v.Type = vaDate;
            break;
        case 'f':
            v.Type = vaDouble;
            break;
        default:
            v.Type = vaExtended;
            break;
        }
        return v;
    }
    std::string StringLit() {
        std::string out;
        Skip();
        for (;;) {
            if (Peek() == '\'') {
                ++pos_;
                for (;;) {
                    if (pos_ >= s_.size()) Fail("unterminated string");
                    char c = s_[pos_++];
                    if (c == '\'') {
                        if (Peek() == '\'') {
                            out += '\'';
                            ++pos_;
                            continue;
                        }
                        break;
                    }
                    out += c;
                }
            } else if (Peek() == '#') {
                std::u16string units;
                while (Peek() == '#') {
                    ++pos_;
                    std::size_t start = pos_;
                    while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9')
                        ++pos_;
                    if (start == pos_) Fail("character code expected");
                    units += static_cast<char16_t>(std::stoul(std::string(s_.substr(start, pos_ - start))));
                }
                out += rtl::Utf16ToUtf8(units);
            } else
                Fail("string expected");
            // 'a'#13'b' joins without blanks; across blanks or lines only with '+'
            if (Peek() == '#' || Peek() == '\'') continue;
            std::size_t save = pos_;
            Skip();
            if (Peek() == '+') {
                ++pos_;
                Skip();
                continue;
            }
            pos_ = save;
            break;
        }
        return out;
    }
    TValue Value() {
        Skip();
        char c = Peek();
        if (c == '\'' || c == '#') return TValue::String(StringLit());
        if ((c >= '0' && c <= '9') || c == '-' || c == '+') return Number();
        if (c == '[') {
            ++pos_;
            std::vector<std::string> names;
            Skip();
            if (Peek() != ']')
                for (;;) {
                    names.push_back(Ident());
                    Skip();
                    if (Peek() == ',') {
                        ++pos_;
                        continue;
                    }
                    break;
                }
            Expect(']');
            return TValue::SetOf(names);
        }
        if (c == '(') {
            ++pos_;
            TValue v;
            v.Type = vaList;
            for (;;) {
                Skip();
                if (Peek() == ')') {
                    ++pos_;
                    break;
                }
                v.List.push_back(Value());
            }
            return v;
        }
        if (c == '{') {
            ++pos_;
            std::string bytes;
            int nib = -1;
            for (;;) {
                Skip();
                char h = Peek();
                if (h == '}') {
                    ++pos_;
                    break;
                }
                int d = (h >= '0' && h <= '9')   ? h - '0'
                        : (h >= 'A' && h <= 'F') ? h - 'A' + 10
                        : (h >= 'a' && h <= 'f') ? h - 'a' + 10
                                                 : -1;
                if (d < 0) Fail("hexadecimal digit expected");
                ++pos_;
                if (nib < 0)
                    nib = d;
                else {
                    bytes += static_cast<char>(nib * 16 + d);
                    nib = -1;
                }
            }
            if (nib >= 0) Fail("odd number of hexadecimal digits");
            return TValue::Binary(bytes);
        }
        if (c == '<') {
            ++pos_;
            TValue v;
            v.Type = vaCollection;
            for (;;) {
                Skip();
                if (Peek() == '>') {
                    ++pos_;
                    break;
                }
                std::string kw = Ident();
                if (!SameText(kw, "item")) Fail("'item' expected");
                TCollectionItemValue item;
                Skip();
                if (Peek() == '[') {
                    ++pos_;
                    item.HasIndex = true;
                    item.Index = Number().Int;
                    Expect(']');
                }
                for (;;) {
                    std::string name = Ident();
                    if (SameText(name, "end")) break;
                    Expect('=');
                    item.Properties.push_back({name, {Value()}});
                }
                v.Items.push_back(std::move(item));
            }
            return v;
        }
        std::string id = Ident();
        if (SameText(id, "True")) return TValue::Boolean(true);
        if (SameText(id, "False")) return TValue::Boolean(false);
        if (SameText(id, "nil")) {
            TValue v;
            v.Type = vaNil;
            return v;
        }
        if (SameText(id, "Null")) return TValue{};
        return TValue::Ident(id);
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

} // namespace

std::string ValueToText(const TValue& value) {
    std::string out;
    WriteValue(out, value, "");
    return out;
}

TStreamNode ReadTextStream(std::string_view text) {
    TextParser p(text);
    TStreamNode n = p.Node();
    if (!p.AtEnd()) throw EReadError("Invalid text stream: text after the last 'end'");
    return n;
}

std::string WriteTextStream(const TStreamNode& root) {
    std::string out;
    WriteNode(out, root, "");
    return out;
}

std::string ObjectBinaryToText(std::string_view bytes) {
    return WriteTextStream(ReadBinaryStream(bytes));
}
std::string ObjectTextToBinary(std::string_view text) {
    return WriteBinaryStream(ReadTextStream(text));
}

// ---- resources

std::string WrapResource(const std::string& name, std::string_view image) {
    std::string out;
    out += static_cast<char>(0xFF);
    out += static_cast<char>(10);
    out += static_cast<char>(0);
    for (char c : name)
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    out += '\0';
    out += static_cast<char>(0x30);
    out += static_cast<char>(0x10);
    auto n = static_cast<std::uint32_t>(image.size());
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((n >> (8 * i)) & 0xFF);
    out.append(image);
    return out;
}

std::string_view UnwrapResource(std::string_view b) {
    if (b.size() < 3 || static_cast<unsigned char>(b[0]) != 0xFF || static_cast<unsigned char>(b[1]) != 10 ||
        b[2] != 0)
        throw EReadError("Invalid stream format");
    std::size_t pos = 3;
    while (pos < b.size() && b[pos] != 0)
        ++pos;
    pos += 1 + 2; // zero, flags
    if (pos + 4 > b.size()) throw EReadError("Invalid stream format");
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[pos + static_cast<std::size_t>(i)]))
             << (8 * i);
    pos += 4;
    if (pos + n > b.size()) throw EReadError("Stream read error");
    return b.substr(pos, n);
}

// ---- live components

namespace {

struct Fixup {
    TComponent* Component;
    const TPropInfo* Prop;
    TPersistent* Target;
    std::string Name;
};

struct ReadContext {
    TComponent* Root;
    const TReadOptions& Options;
    std::vector<TComponent*> Loaded;
    std::vector<Fixup> Fixups;
    std::vector<TRef<TWinControl>> AlignDisabled;
};

std::string PathOf(const TComponent* c) {
    return c->Name().empty() ? c->ClassName() : c->Name();
}

void ApplyCollection(TCollection& coll, const TValue& v, ReadContext& ctx, TComponent* owner);

void BindEvent(TPersistent& obj, TComponent* comp, const TPropInfo& p, const std::string& path,
               const TValue& v, ReadContext& ctx) {
    if (v.Type == vaNil || v.Type == vaNull) return;
    if (v.Type != vaIdent)
        throw EReadError("Error reading " + PathOf(comp) + "." + path + ": Invalid property value");
    if (ctx.Options.OnEvent) {
        ctx.Options.OnEvent(comp, p.Name, v.Str);
        return;
    }
    if (!ctx.Options.Methods) return;
    for (const TEventMethod& m : *ctx.Options.Methods) {
        if (!SameText(m.Name, v.Str)) continue;
        if (!p.SetEvent(obj, m.Handler))
            throw EReadError("Error reading " + PathOf(comp) + "." + path + ": method " + v.Str +
                             " does not fit the event " + p.Name);
        obj.SetEventMethod(p.Name, m.Name);
        return;
    }
    throw EReadError("Error reading " + PathOf(comp) + "." + path + ": method " + v.Str + " not found in " +
                     ctx.Root->ClassName());
}

void ApplyProperty(TPersistent& obj, TComponent* comp, const std::string& path, const TValue& v,
                   ReadContext& ctx) {
    RegisterStandardClasses();
    auto& reg = TClassRegistry::Instance();
    TPersistent* cur = &obj;
    std::string_view rest = path;
    for (;;) {
        auto dot = rest.find('.');
        std::string_view head = rest.substr(0, dot);
        const TClassInfo* cls = reg.ClassOf(*cur);
        const TPropInfo* p = cls ? reg.FindProperty(cls->Name, head) : nullptr;
        // a nested record registered under its dotted name ("Title.Caption" of a grid column)
        if (!p && dot != std::string_view::npos && cls) {
            if ((p = reg.FindProperty(cls->Name, rest))) dot = std::string_view::npos;
        }
        if (p && p->Kind == TPropKind::Event) {
            BindEvent(*cur, comp, *p, path, v, ctx);
            return;
        }
        if (!p) {
            if (head.size() > 2 && SameText(head.substr(0, 2), "On") && v.Type == vaIdent) {
                if (ctx.Options.OnEvent) ctx.Options.OnEvent(comp, std::string(head), v.Str);
                return;
            }
            if (ctx.Options.SkipUnknownProperties) return;
            throw EReadError("Error reading " + PathOf(comp) + "." + path + ": Property " +
                             std::string(head) + " does not exist");
        }
        if (dot == std::string_view::npos) {
            switch (p->Kind) {
            case TPropKind::Component:
                if (v.Type == vaIdent)
                    ctx.Fixups.push_back({comp, p, cur, v.Str});
                else if (p->SetComponent)
                    p->SetComponent(*cur, nullptr);
                return;
            case TPropKind::Collection:
                ApplyCollection(*p->Collection(*cur), v, ctx, comp);
                return;
            default:
                if (!p->Set)
                    throw EReadError("Error reading " + PathOf(comp) + "." + path +
                                     ": property is read-only");
                try {
                    p->Set(*cur, v);
                } catch (const EReadError& e) {
                    throw EReadError("Error reading " + PathOf(comp) + "." + path + ": " + e.Message());
                }
                return;
            }
        }
        std::string_view next = rest.substr(dot + 1);
        if (p->Kind == TPropKind::Strings && SameText(next, "Strings")) {
            p->Set(*cur, v);
            return;
        }
        if (p->Kind != TPropKind::Class || !p->Object)
            throw EReadError("Error reading " + PathOf(comp) + "." + path + ": Property " +
                             std::string(head) + " is not an object");
        cur = p->Object(*cur);
        rest = next;
    }
}

void ApplyCollection(TCollection& coll, const TValue& v, ReadContext& ctx, TComponent* owner) {
    if (v.Type != vaCollection) throw EReadError("Error reading " + PathOf(owner) + ": collection expected");
    coll.BeginUpdate();
    coll.Clear();
    for (auto& item : v.Items) {
        TCollectionItem* it = coll.Add();
        for (auto& p : item.Properties)
            ApplyProperty(*it, owner, p.Name, p.Val(), ctx);
    }
    coll.EndUpdate();
}

void ReadInto(const TStreamNode& node, TComponent* comp, ReadContext& ctx) {
    comp->BeginLoading();
    ctx.Loaded.push_back(comp);
    // children are laid out once, when the whole tree is in (Loaded)
    if (auto* w = dynamic_cast<TWinControl*>(comp)) {
        w->DisableAlign();
        ctx.AlignDisabled.push_back(w);
    }
    for (auto& p : node.Properties)
        ApplyProperty(*comp, comp, p.Name, p.Val(), ctx);
    for (auto& childNode : node.Children) {
        if (childNode.Flags & ffInherited) {
            // a component the root already has, read from the file of the class it derives from: it keeps
            // what it has, takes the node's properties and stands under the node it is written in
            TComponent* child = childNode.Name.empty() ? nullptr : ctx.Root->FindComponent(childNode.Name);
            if (!child)
                throw EReadError("Inherited component " + childNode.Name + " not found in " + PathOf(ctx.Root));
            auto& reg = TClassRegistry::Instance();
            const TClassInfo* have = reg.ClassOf(*child);
            if (!have || !reg.InheritsFrom(have->Name, childNode.ClassName))
                throw EReadError("Inherited component " + childNode.Name + " is a " +
                                 (have ? have->Name : child->ClassName()) + ", not a " + childNode.ClassName);
            child->BeginLoading();
            child->SetParentComponent(comp);
            ReadInto(childNode, child, ctx);
            continue;
        }
        const TClassInfo* cls = GetClass(childNode.ClassName);
        if (!cls || !cls->Create) {
            if (ctx.Options.SkipUnknownClasses) continue;
            throw EClassNotFound("Class " + childNode.ClassName + " not found");
        }
        TComponent* child = cls->Create(ctx.Root);
        try {
            if (!childNode.Name.empty()) child->SetName(childNode.Name);
        } catch (...) {
            delete child;
            throw;
        }
        child->BeginLoading();
        child->SetParentComponent(comp);
        ReadInto(childNode, child, ctx);
    }
}

void WriteProps(const TPersistent& obj, const std::string& prefix, std::vector<TStreamProperty>& out) {
    RegisterStandardClasses();
    auto& reg = TClassRegistry::Instance();
    const TClassInfo* cls = reg.ClassOf(obj);
    if (!cls) return;
    for (const TPropInfo* p : reg.Properties(cls->Name)) {
        if (p->Stored && !p->Stored(obj)) continue;
        TPersistent& o = const_cast<TPersistent&>(obj);
        switch (p->Kind) {
        case TPropKind::Class: {
            TPersistent* nested = p->Object(o);
            if (nested) WriteProps(*nested, prefix + p->Name + ".", out);
            break;
        }
        case TPropKind::Collection: {
            TCollection* coll = p->Collection(o);
            if (!coll || coll->Count() == 0) break;
            TValue v;
            v.Type = vaCollection;
            for (int i = 0; i < coll->Count(); ++i) {
                TCollectionItemValue item;
                WriteProps(*coll->Items(i), "", item.Properties);
                v.Items.push_back(std::move(item));
            }
            out.push_back({prefix + p->Name, {std::move(v)}});
            break;
        }
        case TPropKind::Strings: {
            TValue v = p->Get(obj);
            if (!v.List.empty()) out.push_back({prefix + p->Name + ".Strings", {std::move(v)}});
            break;
        }
        default: {
            if (!p->Get) break;
            TValue v = p->Get(obj);
            if (v.Type == vaNull) break;
            if (p->HasDefault && v == p->Default) break;
            out.push_back({prefix + p->Name, {std::move(v)}});
            break;
        }
        }
    }
}

TStreamNode NodeOf(const TComponent* c, const TComponent* root) {
    TStreamNode n;
    n.ClassName = c->ClassName();
    n.Name = c->Name();
    WriteProps(*c, "", n.Properties);
    c->GetChildren([&](TComponent* child) { n.Children.push_back(NodeOf(child, root)); }, root);
    return n;
}

} // namespace

namespace {

// Refuses a tree that names a class outside the allowed ones (the root's own class is not created).
void CheckAllowedClasses(const TStreamNode& node, const std::vector<std::string>& allowed) {
    for (const auto& child : node.Children) {
        bool ok = false;
        for (const auto& name : allowed)
            if (SameText(name, child.ClassName)) ok = true;
        if (!ok) throw EReadError("Class " + child.ClassName + " may not be created here");
        CheckAllowedClasses(child, allowed);
    }
}

} // namespace

void ReadComponent(const TStreamNode& node, TComponent* root, const TReadOptions& options) {
    if (!root) throw EReadError("No root component to read into");
    if (options.AllowedClasses) CheckAllowedClasses(node, *options.AllowedClasses);
    ReadContext ctx{root, options, {}, {}, {}};
    auto enableAlign = [&ctx] {
        for (auto it = ctx.AlignDisabled.rbegin(); it != ctx.AlignDisabled.rend(); ++it)
            if (TWinControl* w = it->get()) w->EnableAlign();
        ctx.AlignDisabled.clear();
    };
    if (root->Name().empty() && !node.Name.empty()) root->SetName(node.Name);
    try {
        ReadInto(node, root, ctx);
        for (auto& f : ctx.Fixups) {
            TComponent* target = SameText(f.Name, root->Name()) ? root : root->FindComponent(f.Name);
            if (target && f.Prop->SetComponent) f.Prop->SetComponent(*f.Target, target);
        }
    } catch (...) {
        for (TComponent* c : ctx.Loaded)
            if (c->IsLoading()) c->EndLoading();
        enableAlign();
        throw;
    }
    for (TComponent* c : ctx.Loaded)
        c->Loaded();
    enableAlign();
}

void ReadComponent(std::string_view binary, TComponent* root, const TReadOptions& options) {
    ReadComponent(ReadBinaryStream(binary), root, options);
}

void ReadComponentRes(std::string_view bytes, TComponent* root, const TReadOptions& options) {
    ReadComponent(UnwrapResource(bytes), root, options);
}

TComponent* ReadNewComponent(std::string_view binary, TComponent* owner, TComponent* parent,
                             const TReadOptions& options) {
    TStreamNode node = ReadBinaryStream(binary);
    if (options.AllowedClasses) {
        bool ok = false;
        for (const auto& name : *options.AllowedClasses)
            if (SameText(name, node.ClassName)) ok = true;
        if (!ok) throw EReadError("Class " + node.ClassName + " may not be created here");
    }
    const TClassInfo& cls = FindClass(node.ClassName);
    if (!cls.Create) throw EClassNotFound("Class " + node.ClassName + " not found");
    TComponent* root = cls.Create(owner);
    try {
        if (parent) root->SetParentComponent(parent);
        ReadComponent(node, root, options);
    } catch (...) {
        delete root;
        throw;
    }
    return root;
}

TStreamNode WriteComponentNode(const TComponent* root) {
    return NodeOf(root, root);
}

std::string WriteComponent(const TComponent* root) {
    return WriteBinaryStream(WriteComponentNode(root));
}

std::string WriteComponentRes(const std::string& resName, const TComponent* root) {
    return WrapResource(resName, WriteComponent(root));
}

void RenameWithSuffix(TComponent* root, const std::string& suffix) {
    if (!root) return;
    if (!root->Name().empty()) root->SetName(root->Name() + "_" + suffix);
    for (int i = 0; i < root->ComponentCount(); ++i) {
        TComponent* c = root->Components(i);
        if (!c->Name().empty()) c->SetName(c->Name() + "_" + suffix);
    }
}

} // namespace vcl
