/*
 * Reads, edits and writes XML trees held by pugixml, and escapes text for XML put together by
 * hand. A Document owns the tree through Impl, while a Node is a bare pointer into it, so loading,
 * CreateRoot and removals leave older handles to the lost nodes dangling. Text enters through
 * LoadFromText, which settles the encoding, parses into a fresh tree and swaps it in on success.
 * It leaves through SaveToText, which writes the declaration itself and converts to windows-1251
 * when encoding_ says so. The file methods wrap these two.
 */
#include "xml/XmlDocument.h"

#include "rtl/Encoding.h"

#include <cstdio>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <unistd.h>

namespace xml {

namespace {

// Node keeps the bare struct pointer so that the header can do with a forward declaration.
// Wrapping it takes no ownership.
pugi::xml_node Wrap(pugi::xml_node_struct* n) {
    return pugi::xml_node(n);
}

// SetText, AddChild and SetAttribute end here on a null node; the reading and removing methods
// answer with an empty result or false instead.
[[noreturn]] void NullNode() {
    throw EXmlError("The XML node does not exist");
}

// The cast to unsigned char is needed because tolower is undefined for negative values other than
// EOF, which bytes from 0x80 up would be where char is signed.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The encoding named in the XML declaration at the start of the text, lower case ("" when none).
std::string DeclaredEncoding(std::string_view text) {
    // A UTF-8 byte order mark may stand before the declaration; left in place, it would make the
    // next test miss.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (text.substr(0, 5) != "<?xml") return {};
    const auto end = text.find("?>");
    if (end == std::string_view::npos) return {};
    // The search stays inside the declaration, so the word encoding further down in the document
    // is not taken for it. Lower-casing lets LoadFromText compare with one spelling: 'CP1251'
    // comes out as cp1251.
    const std::string decl = Lower(text.substr(0, end));
    const auto at = decl.find("encoding");
    if (at == std::string::npos) return {};
    auto q = decl.find_first_of("\"'", at);
    if (q == std::string::npos) return {};
    // The value ends at the same kind of quote that opened it, since XML allows both kinds.
    const auto close = decl.find(decl[q], q + 1);
    if (close == std::string::npos) return {};
    return decl.substr(q + 1, close - q - 1);
}

// Goes depth first, which gives document order: an element holding x, then a child with y, then z
// yields xyz. Comments and processing instructions add nothing.
void CollectText(pugi::xml_node n, std::string& out) {
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            out += c.value();
        } else if (c.type() == pugi::node_element) {
            CollectText(c, out);
        }
    }
}

} // namespace

// ---- nodes ------------------------------------------------------------------------------------------

std::string Node::Name() const {
    return node_ ? Wrap(node_).name() : "";
}

std::string Node::Text() const {
    std::string out;
    if (node_) CollectText(Wrap(node_), out);
    return out;
}

void Node::SetText(std::string_view text) {
    if (!node_) NullNode();
    pugi::xml_node n = Wrap(node_);
    // Child elements go as well as text, and handles to them dangle afterwards.
    while (n.first_child())
        n.remove_child(n.first_child());
    // An empty text leaves the element with no children. The view is copied because pugixml wants
    // a NUL-terminated string.
    if (!text.empty()) n.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
}

// An empty name is no wildcard here, unlike in Children and NextSibling.
Node Node::Child(std::string_view name) const {
    if (!node_) return {};
    for (pugi::xml_node c = Wrap(node_).first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && name == c.name()) return Node(c.internal_object());
    }
    return {};
}

std::vector<Node> Node::Children(std::string_view name) const {
    std::vector<Node> out;
    if (!node_) return out;
    for (pugi::xml_node c = Wrap(node_).first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && (name.empty() || name == c.name())) {
            out.push_back(Node(c.internal_object()));
        }
    }
    return out;
}

// Takes one Child step per path part: "Base/Default" looks for Base, then for Default inside it.
// Empty parts are skipped, so "a//b" equals "a/b" and an empty path gives this node itself. A
// missing part makes current null, which ends the loop and is returned.
Node Node::Find(std::string_view path) const {
    Node current = *this;
    while (!path.empty() && current) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty()) current = current.Child(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return current;
}

// Above the root element comes the document node, which is not null although its name is empty;
// one step further up gives a null node.
Node Node::Parent() const {
    if (!node_) return {};
    pugi::xml_node p = Wrap(node_).parent();
    return p ? Node(p.internal_object()) : Node();
}

Node Node::NextSibling(std::string_view name) const {
    if (!node_) return {};
    for (pugi::xml_node c = Wrap(node_).next_sibling(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && (name.empty() || name == c.name()))
            return Node(c.internal_object());
    }
    return {};
}

Node Node::AddChild(std::string_view name) {
    if (!node_) NullNode();
    if (name.empty()) throw EXmlError("An element needs a name");
    pugi::xml_node c = Wrap(node_).append_child(std::string(name).c_str());
    if (!c) throw EXmlError("Cannot add the element \"" + std::string(name) + "\" here");
    return Node(c.internal_object());
}

bool Node::RemoveChild(const Node& child) {
    if (!node_ || !child.node_) return false;
    // Direct children pass this test, deeper descendants do not. After a successful removal, child
    // and its copies point to a freed node and must not be used.
    if (Wrap(child.node_).parent() != Wrap(node_)) return false;
    return Wrap(node_).remove_child(Wrap(child.node_));
}

bool Node::HasAttribute(std::string_view name) const {
    return node_ && Wrap(node_).attribute(std::string(name).c_str());
}

// The default stands in for a missing attribute or a null node; an attribute that is present but
// empty gives the empty string.
std::string Node::Attribute(std::string_view name, std::string_view defaultValue) const {
    if (!node_) return std::string(defaultValue);
    pugi::xml_attribute a = Wrap(node_).attribute(std::string(name).c_str());
    return a ? a.value() : std::string(defaultValue);
}

void Node::SetAttribute(std::string_view name, std::string_view value) {
    if (!node_) NullNode();
    const std::string n(name);
    pugi::xml_node e = Wrap(node_);
    pugi::xml_attribute a = e.attribute(n.c_str());
    // An existing attribute is reused, so setting a name twice changes its value and does not add
    // a duplicate, which would be malformed XML.
    if (!a) a = e.append_attribute(n.c_str());
    if (!a) throw EXmlError("Cannot set the attribute \"" + n + "\" here");
    a.set_value(std::string(value).c_str());
}

bool Node::RemoveAttribute(std::string_view name) {
    return node_ && Wrap(node_).remove_attribute(std::string(name).c_str());
}

std::vector<std::string> Node::AttributeNames() const {
    std::vector<std::string> out;
    if (!node_) return out;
    for (pugi::xml_attribute a = Wrap(node_).first_attribute(); a; a = a.next_attribute())
        out.push_back(a.name());
    return out;
}

std::string Node::Xml() const {
    if (!node_) return {};
    std::ostringstream out;
    Wrap(node_).print(out, "", pugi::format_raw);
    return out.str();
}

// ---- documents --------------------------------------------------------------------------------------

struct Document::Impl {
    // Impl lives on the heap, so moving a Document leaves the tree at its address and Node handles
    // stay valid. A moved-from Document has no tree until it is loaded or assigned again.
    pugi::xml_document doc;
};

Document::Document() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

Document Document::FromText(std::string_view text) {
    Document d;
    d.LoadFromText(text);
    return d;
}

Document Document::FromFile(const std::filesystem::path& file) {
    Document d;
    d.LoadFromFile(file);
    return d;
}

void Document::LoadFromText(std::string_view text) {
    std::string encoding = "UTF-8";
    std::string buffer;
    const std::string declared = DeclaredEncoding(text);
    pugi::xml_encoding parseEncoding = pugi::encoding_auto;
    if (declared == "windows-1251" || declared == "cp1251") {
        // The declaration in the converted buffer still says windows-1251, so the parser is told
        // outright that the bytes are now UTF-8.
        buffer = rtl::Cp1251ToUtf8(text);
        encoding = "windows-1251";
        parseEncoding = pugi::encoding_utf8;
    } else if (declared == "iso-8859-1" || declared == "latin1") {
        buffer.assign(text);
        parseEncoding = pugi::encoding_latin1; // read into UTF-8, written back as UTF-8
    } else {
        buffer.assign(text);
    }
    auto fresh = std::make_unique<Impl>();
    const pugi::xml_parse_result result =
        fresh->doc.load_buffer(buffer.data(), buffer.size(), pugi::parse_default, parseEncoding);
    if (!result) {
        int line = 1, column = 1;
        const auto offset = static_cast<std::size_t>(result.offset);
        for (std::size_t i = 0; i < offset && i < buffer.size(); ++i) {
            if (buffer[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        const std::string reason = result.description();
        throw EXmlParseError("XML parse error at line " + std::to_string(line) + ", column " +
                                 std::to_string(column) + ": " + reason,
                             line, column, reason);
    }
    // Tree and encoding change together, after parsing has succeeded. The old tree dies here, and
    // with it the nodes that earlier handles point to.
    impl_ = std::move(fresh);
    encoding_ = encoding;
}

void Document::LoadFromFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw EXmlError("Cannot open the XML file " + file.string());
    std::ostringstream s;
    // An empty file yields an empty text, which LoadFromText then reports as a parse error.
    s << in.rdbuf();
    LoadFromText(s.str());
}

std::string Document::SaveToText() const {
    std::ostringstream out;
    // The tree is UTF-8, and pugixml's own declaration is switched off because the one below must
    // name encoding_. Conversion comes last so that it covers declaration and content alike.
    impl_->doc.save(out, "  ", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
    std::string text = "<?xml version=\"1.0\" encoding=\"" + encoding_ + "\"?>\n" + out.str();
    if (encoding_ == "windows-1251") text = rtl::Utf8ToCp1251(text);
    return text;
}

void Document::SaveToFile(const std::filesystem::path& file) const {
    const std::string text = SaveToText();
    // The temporary file sits beside the target so that rename stays within one file system, where
    // it replaces the target in one step. The process id keeps two processes from sharing a
    // temporary file.
    const std::string temp = file.string() + ".tmp." + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing first brings buffered write errors into the check below; the closing brace then
        // closes the file before it is renamed.
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            throw EXmlError("Cannot write the XML file " + file.string());
        }
    }
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        std::remove(temp.c_str());
        throw EXmlError("Cannot write the XML file " + file.string());
    }
}

Node Document::DocumentNode() const {
    return Node(impl_->doc.internal_object());
}

Node Document::Root() const {
    pugi::xml_node e = impl_->doc.document_element();
    return e ? Node(e.internal_object()) : Node();
}

Node Document::CreateRoot(std::string_view name) {
    // Tested before the reset, so an empty name leaves the old content alone.
    if (name.empty()) throw EXmlError("An element needs a name");
    impl_->doc.reset();
    return Node(impl_->doc.append_child(std::string(name).c_str()).internal_object());
}

void Document::SetEncoding(std::string encoding) {
    // Changes just what SaveToText writes, not the tree. The alias cp1251 is stored as
    // windows-1251 because SaveToText compares with that spelling.
    const std::string e = Lower(encoding);
    if (e == "utf-8") {
        encoding_ = "UTF-8";
    } else if (e == "windows-1251" || e == "cp1251") {
        encoding_ = "windows-1251";
    } else {
        throw EXmlError("Unsupported XML encoding \"" + encoding + "\"");
    }
}

namespace {
enum EscapeFlags : unsigned {
    kQuotes = 1,      // " as &quot;
    kApostrophes = 2, // ' as &apos;
    kControls = 4,    // a carriage return as &#13;, other control characters but tab and line feed left out
};

// Works byte by byte, which suits UTF-8: the bytes of a multi-byte character are 0x80 or higher
// and cannot be mistaken for markup.
std::string Escape(std::string_view text, unsigned flags) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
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
            if (flags & kQuotes) {
                out += "&quot;";
            } else {
                out.push_back(c);
            }
            break;
        case '\'':
            if (flags & kApostrophes) {
                out += "&apos;";
            } else {
                out.push_back(c);
            }
            break;
        case '\r':
            if (flags & kControls) {
                out += "&#13;";
            } else {
                out.push_back(c);
            }
            break;
        default:
            // Without the cast, UTF-8 bytes would be negative where char is signed, fall below
            // 0x20 and be dropped. The continue goes on with the next character of the loop.
            if ((flags & kControls) && static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t')
                continue; // not allowed in XML 1.0
            out.push_back(c);
        }
    }
    return out;
}
} // namespace

std::string EscapeText(std::string_view text) {
    return Escape(text, 0);
}
// Both kinds of quotes are escaped, so the result fits between either. Control characters pass
// unchanged.
std::string EscapeAttribute(std::string_view text) {
    return Escape(text, kQuotes | kApostrophes);
}
std::string EscapeValue(std::string_view text) {
    return Escape(text, kQuotes | kControls);
}

} // namespace xml
