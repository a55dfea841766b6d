#pragma once
// myJSONItem: a small JSON tree that keeps text as written. A node is a value (Kind 0), an object (1)
// or an array (2); a value is a string (ValueType 0), a number (1), a boolean (2) or null (3), its
// Value the text exactly as in JSON (a string without its quotes but with its escapes unchanged, a
// number as written). Escapes are neither decoded on reading nor produced on writing: SetStr takes the
// text already in its JSON form.
//
// Keys are lower-cased: GetField lower-cases its name, and so does the parser for every key it reads.
// GetItem on an array grows it to index + 1 places. Writing adds no blanks or line breaks.
//
// Parsing reads one value and ignores whatever follows it. Strings run to the next quote not taken by a
// backslash; numbers are a sign, digits and an optional "." with digits (no exponent: "1e5" reads 1);
// "true", "false" and "null" in any letter case. In an array, consecutive commas leave empty string
// elements and a comma before "]" adds nothing. An object key runs from the character after the first
// one to the character before the one that precedes the first ":" (a quoted key directly followed by
// the colon). A parse error raises EJSONParseError: "JSON parsing error " + the remaining text in
// double quotes + " is not valid JSON"; the tree keeps what was read before. Nesting deeper than
// MaxDepth levels is a parse error too, so that no input exhausts the stack.
//
// The static overloads taking a node pointer accept no node at all: GetField then gives nothing,
// GetStr and GetBool the default, GetJSON and GetNamedJSON two double quotes, and SetKind, SetStr and
// SetBool do nothing.

#include "rtl/Exception.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace common {

class EJSONParseError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

class myJSONItem {
public:
    enum : std::uint8_t { kindValue = 0, kindObject = 1, kindArray = 2 };
    enum : std::uint8_t { typeString = 0, typeNumber = 1, typeBoolean = 2, typeNull = 3 };
    static constexpr int MaxDepth = 512;

    myJSONItem();
    ~myJSONItem();
    myJSONItem(const myJSONItem&) = delete;
    myJSONItem& operator=(const myJSONItem&) = delete;

    std::string Name;
    std::uint8_t Kind = kindValue;
    std::uint8_t ValueType = typeString;
    std::string Value;
    int Count() const { return static_cast<int>(items_.size()); }
    // The child at a position (nullptr out of range); Items(i) never grows the list.
    myJSONItem* Items(int index) const;

    void Clear();
    void SetKind(std::uint8_t kind);
    myJSONItem* GetField(std::string_view name);
    myJSONItem* GetItem(int index);
    bool HasField(std::string_view name) const;
    std::string GetStr(std::string_view def) const;
    bool GetBool(bool def) const;
    void SetStr(std::string_view text);
    void SetBool(bool flag);
    std::string GetJSON() const;
    std::string GetNamedJSON() const;
    void Parse(std::string_view text);

    static myJSONItem* GetField(myJSONItem* node, std::string_view name);
    static std::string GetStr(const myJSONItem* node, std::string_view def);
    static bool GetBool(const myJSONItem* node, bool def);
    static std::string GetJSON(const myJSONItem* node);
    static std::string GetNamedJSON(const myJSONItem* node);
    static void SetKind(myJSONItem* node, std::uint8_t kind);
    static void SetStr(myJSONItem* node, std::string_view text);
    static void SetBool(myJSONItem* node, bool flag);

private:
    class Parser;
    void WriteTo(std::string& out, bool named) const;

    std::vector<std::unique_ptr<myJSONItem>> items_;
};

} // namespace common
