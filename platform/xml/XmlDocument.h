#pragma once
// A thin XML document model (in place of MSXML) on pugixml: the settings file, the tax service's
// invoices and the other XML of the system.
//
// Documents load from a file or a text and save back; elements are found among the children by name,
// their texts and attributes read and written. Names compare exactly, as XML's do. Texts are UTF-8
// inside the program; a document declared as windows-1251 is read from that encoding and written back
// in it. A text that is not well-formed raises EXmlParseError with the line, the column and the reason.
//
// A Node is a handle into its document: cheap to copy, valid while the document lives. A null node
// (IsNull) answers every question with nothing and refuses changes with EXmlError.

#include "rtl/Exception.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
struct xml_node_struct;
}

namespace xml {

class EXmlError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

class EXmlParseError : public EXmlError {
public:
    EXmlParseError(std::string message, int line, int column, std::string reason)
        : EXmlError(std::move(message)), line_(line), column_(column), reason_(std::move(reason)) {}
    int Line() const { return line_; }
    int Column() const { return column_; }
    const std::string& Reason() const { return reason_; }

private:
    int line_;
    int column_;
    std::string reason_;
};

class Node {
public:
    Node() = default;

    bool IsNull() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const Node& other) const { return node_ == other.node_; }

    // Element name ("" for the document itself and for null nodes).
    std::string Name() const;
    // The text of the element: its character data and that of its descendants, in order (MSXML's text).
    std::string Text() const;
    // Replaces the element's content by one text.
    void SetText(std::string_view text);

    // The first child element with the name, or a null node.
    Node Child(std::string_view name) const;
    // The child elements, all or those with the name, in document order.
    std::vector<Node> Children(std::string_view name = {}) const;
    // The element at a path of child names ("ConfigSQL/ServerName/Data_Source"), or a null node.
    Node Find(std::string_view path) const;
    Node Parent() const;
    Node NextSibling(std::string_view name = {}) const;

    // Appends a child element and returns it.
    Node AddChild(std::string_view name);
    // Removes a child element; false when it is not a child of this node.
    bool RemoveChild(const Node& child);

    bool HasAttribute(std::string_view name) const;
    std::string Attribute(std::string_view name, std::string_view defaultValue = {}) const;
    void SetAttribute(std::string_view name, std::string_view value);
    bool RemoveAttribute(std::string_view name);
    std::vector<std::string> AttributeNames() const;

    // The element as XML text (its outer XML).
    std::string Xml() const;

private:
    friend class Document;
    explicit Node(pugi::xml_node_struct* node) : node_(node) {}
    pugi::xml_node_struct* node_ = nullptr;
};

class Document {
public:
    Document();
    ~Document();
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;

    static Document FromText(std::string_view text);
    static Document FromFile(const std::filesystem::path& file);

    // Replaces the content; on failure the document keeps what it had.
    void LoadFromText(std::string_view text);
    void LoadFromFile(const std::filesystem::path& file);

    // The document as text (UTF-8 unless declared windows-1251) with an XML declaration; indented.
    std::string SaveToText() const;
    // Writes the file (replacing it atomically); EXmlError when it cannot be written.
    void SaveToFile(const std::filesystem::path& file) const;

    // The document node: its children are the root element (and comments, declarations).
    Node DocumentNode() const;
    // The root element, or a null node for an empty document.
    Node Root() const;
    // Replaces the content by a new root element.
    Node CreateRoot(std::string_view name);

    // The encoding of the declaration when saving ("UTF-8" by default, or "windows-1251").
    const std::string& Encoding() const { return encoding_; }
    void SetEncoding(std::string encoding);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string encoding_ = "UTF-8";
};

// Escapes the markup characters of a text for building XML by hand: & < > in element content, and
// also " ' in attribute values.
std::string EscapeText(std::string_view text);
std::string EscapeAttribute(std::string_view text);
// For files written by hand that are read back by other programs: a text fit both for element content and
// for an attribute value in double quotes (& < > " escaped); a carriage return as &#13; so that it
// survives reading; the other control characters but tab and line feed left out (XML 1.0 does not
// allow them). ' stays as it is.
std::string EscapeValue(std::string_view text);

} // namespace xml
