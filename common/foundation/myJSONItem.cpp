/*
 * Holds a JSON tree whose nodes are values kept as text, arrays or objects, and converts it from
 * and to JSON text. Parse empties the node and lets Parser fill it recursively, with SetKind
 * giving a node its form, while WriteTo walks the tree back into text. Parsing and GetField store
 * names in lower case, so lookups by name ignore case. A node owns its children, so a pointer
 * handed out is good until the parent is cleared, turned into a value or destroyed. The static
 * overloads accept a null node, which lets lookups be chained without checks.
 */
#include "common/foundation/myJSONItem.h"

#include "rtl/Strings.h"

#include <unordered_map>

namespace common {

namespace {

bool IsBlank(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string Lower(std::string_view s) {
    return rtl::AnsiLowerCase(s);
}

} // namespace

myJSONItem::myJSONItem() = default;

myJSONItem::~myJSONItem() = default;

myJSONItem* myJSONItem::Items(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return items_[static_cast<std::size_t>(index)].get();
}

void myJSONItem::Clear() {
    items_.clear();
}

// Converts the node in place. Children are dropped on becoming a value and the text is dropped on
// leaving that kind, but a change between array and object keeps the children.
void myJSONItem::SetKind(std::uint8_t kind) {
    if (kind == kindValue && Kind != kindValue) {
        items_.clear();
        ValueType = typeString;
    } else if (Kind == kindValue && kind != kindValue) {
        Value.clear();
    } else if (Kind == kindArray && kind == kindObject) {
        // Array items have no names, so they take their positions: the first becomes "0", the
        // second "1".
        for (std::size_t i = 0; i < items_.size(); ++i)
            items_[i]->Name = std::to_string(i);
    } else if (Kind == kindObject && kind == kindArray) {
        // WriteTo prints any name that is not empty, so names left here would appear inside the
        // array.
        for (auto& item : items_)
            item->Name.clear();
    }
    Kind = kind;
}

// Not a pure lookup: it turns the node into an object and adds the field when it is absent. Use
// HasField to test without changing the tree.
myJSONItem* myJSONItem::GetField(std::string_view name) {
    if (Kind != kindObject) SetKind(kindObject);
    const std::string key = Lower(name);
    for (auto& item : items_)
        if (Lower(item->Name) == key) return item.get();
    items_.push_back(std::make_unique<myJSONItem>());
    items_.back()->Name = key;
    return items_.back().get();
}

// An array grows to reach the index, so asking an empty one for item 3 creates four nodes. An
// object is not extended and gives null past its end, as a value does for any index.
myJSONItem* myJSONItem::GetItem(int index) {
    if (Kind == kindValue || index < 0) return nullptr;
    if (Kind == kindObject) return Items(index);
    while (Count() <= index)
        items_.push_back(std::make_unique<myJSONItem>());
    return items_[static_cast<std::size_t>(index)].get();
}

bool myJSONItem::HasField(std::string_view name) const {
    const std::string key = Lower(name);
    for (const auto& item : items_)
        if (item->Name == key) return true;
    return false;
}

// The default stands in for arrays and objects, while an empty value is returned as empty.
std::string myJSONItem::GetStr(std::string_view def) const {
    return Kind == kindValue ? Value : std::string(def);
}

// Numbers count as true when above zero, so "2" is true while "0" and "-1" are false. Text that is
// neither a boolean word nor a number, such as "null", gives the default.
bool myJSONItem::GetBool(bool def) const {
    if (Kind != kindValue || Value.empty()) return def;
    if (rtl::SameText(Value, "true")) return true;
    if (rtl::SameText(Value, "false")) return false;
    double number = 0;
    if (!rtl::TryStrToFloat(Value, number, rtl::FormatSettings())) return def;
    return number > 0;
}

void myJSONItem::SetStr(std::string_view text) {
    SetKind(kindValue);
    ValueType = typeString;
    Value = std::string(text);
}

void myJSONItem::SetBool(bool flag) {
    SetKind(kindValue);
    ValueType = typeBoolean;
    Value = flag ? "true" : "false";
}

// The flag governs this node's own name and lets GetJSON leave out the root's. Children are always
// written with theirs.
void myJSONItem::WriteTo(std::string& out, bool named) const {
    if (named && !Name.empty()) out += "\"" + Name + "\":";
    if (Kind == kindValue) {
        if (ValueType == typeString)
            out += "\"" + Value + "\"";
        else
            out += Value;
        return;
    }
    out += Kind == kindObject ? '{' : '[';
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (i) out += ',';
        items_[i]->WriteTo(out, true);
    }
    out += Kind == kindObject ? '}' : ']';
}

std::string myJSONItem::GetJSON() const {
    std::string out;
    WriteTo(out, false);
    return out;
}

std::string myJSONItem::GetNamedJSON() const {
    std::string out;
    WriteTo(out, true);
    return out;
}

// ---------------------------------------------------------------------------------------------------

class myJSONItem::Parser {
public:
    explicit Parser(std::string_view text) : s_(text) {}

    void ReadValue(myJSONItem& node, int depth) {
        SkipBlanks();
        // The depth limit bounds the recursion, and the end test makes empty or blank text an
        // error.
        if (depth > MaxDepth || AtEnd()) Fail();
        const char c = s_[pos_];
        if (c == '"') {
            std::size_t start = ++pos_;
            while (true) {
                if (AtEnd()) Fail();
                if (s_[pos_] == '\\') {
                    // Skips the escaped character too, so an escaped quote does not end the
                    // string. A backslash at the very end moves the position past the text, which
                    // AtEnd catches.
                    pos_ += 2;
                    continue;
                }
                if (s_[pos_] == '"') break;
                ++pos_;
            }
            node.SetKind(kindValue);
            node.ValueType = typeString;
            // Escape sequences are kept as written. WriteTo adds just the quotes, so a parsed
            // string goes out as it came in.
            node.Value = std::string(s_.substr(start, pos_ - start));
            ++pos_;
        } else if (c == '+' || c == '-' || IsDigit(c)) {
            std::size_t start = pos_++;
            while (!AtEnd() && IsDigit(s_[pos_]))
                ++pos_;
            if (!AtEnd() && s_[pos_] == '.') {
                ++pos_;
                while (!AtEnd() && IsDigit(s_[pos_]))
                    ++pos_;
            }
            node.SetKind(kindValue);
            node.ValueType = typeNumber;
            // The number stays text, so 1.50 is written back as 1.50 and loses no digits.
            node.Value = std::string(s_.substr(start, pos_ - start));
        } else if (c == 't' || c == 'T' || c == 'f' || c == 'F' || c == 'n' || c == 'N') {
            const bool isNull = c == 'n' || c == 'N';
            const bool isTrue = c == 't' || c == 'T';
            const std::string_view word = isNull ? "null" : (isTrue ? "true" : "false");
            // The length is compared first so that a cut-off word fails. Case is ignored, and the
            // stored word is the lower-case one, so TRUE is kept as "true".
            if (s_.size() - pos_ < word.size() || !rtl::SameText(s_.substr(pos_, word.size()), word)) Fail();
            pos_ += word.size();
            node.SetKind(kindValue);
            node.ValueType = isNull ? typeNull : typeBoolean;
            node.Value = std::string(word);
        } else if (c == '[') {
            ++pos_;
            node.SetKind(kindArray);
            SkipBlanks();
            int position = 0;
            while (true) {
                if (AtEnd()) Fail();
                if (s_[pos_] == ']') break;
                // The node is already an array and the position is not negative, so GetItem cannot
                // return null here.
                ReadValue(*node.GetItem(position), depth + 1);
                SkipBlanks();
                while (!AtEnd() && s_[pos_] == ',') {
                    ++pos_;
                    SkipBlanks();
                    // Each comma moves one place on: [1,,3] fills places 0 and 2, and GetItem
                    // creates place 1 as an untouched node. A comma before the closing bracket
                    // adds nothing.
                    ++position;
                }
            }
            ++pos_;
        } else if (c == '{') {
            ++pos_;
            node.SetKind(kindObject);
            // The children by lower-cased name, first one first, so that a large object is read in
            // linear time; the node may already hold children (a key that occurred before).
            std::unordered_map<std::string, myJSONItem*> byName;
            for (auto& item : node.items_)
                byName.emplace(Lower(item->Name), item.get());
            SkipBlanks();
            while (true) {
                if (AtEnd()) Fail();
                if (s_[pos_] == '}') break;
                const std::size_t colon = s_.find(':', pos_);
                if (colon == std::string_view::npos) Fail();
                std::string key;
                // Takes what lies between the quotes. For "ab":1 read from position 0 the colon is
                // at 4, so two characters are taken from position 1. The condition keeps the
                // length from going below zero.
                if (colon >= pos_ + 2) key = std::string(s_.substr(pos_ + 1, colon - 1 - (pos_ + 1)));
                pos_ = colon + 1;
                key = Lower(key);
                auto found = byName.find(key);
                myJSONItem* child = nullptr;
                if (found != byName.end()) {
                    // A repeated key reuses its node, so two objects under one key are merged: x
                    // from the first and y from the second both remain.
                    child = found->second;
                } else {
                    node.items_.push_back(std::make_unique<myJSONItem>());
                    child = node.items_.back().get();
                    child->Name = key;
                    // The map can hold raw pointers because the nodes are allocated separately and
                    // stay put when items_ grows.
                    byName.emplace(key, child);
                }
                ReadValue(*child, depth + 1);
                SkipBlanks();
                while (!AtEnd() && s_[pos_] == ',') {
                    ++pos_;
                    SkipBlanks();
                }
            }
            ++pos_;
        } else {
            Fail();
        }
    }

private:
    bool AtEnd() const { return pos_ >= s_.size(); }
    void SkipBlanks() {
        while (!AtEnd() && IsBlank(s_[pos_]))
            ++pos_;
    }
    [[noreturn]] void Fail() const {
        // The position may lie past the end after a trailing backslash, where substr would throw
        // its own exception, so the range is tested first.
        const std::string_view rest = pos_ < s_.size() ? s_.substr(pos_) : std::string_view();
        throw EJSONParseError("JSON parsing error \"" + std::string(rest) + "\" is not valid JSON");
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

// The node keeps its own name. The tree is built directly in it, so after a parse error it holds
// whatever was read up to that point.
void myJSONItem::Parse(std::string_view text) {
    Clear();
    Parser(text).ReadValue(*this, 0);
}

// ---------------------------------------------------------------------------------------------------
// Calls on no node at all

myJSONItem* myJSONItem::GetField(myJSONItem* node, std::string_view name) {
    return node ? node->GetField(name) : nullptr;
}

std::string myJSONItem::GetStr(const myJSONItem* node, std::string_view def) {
    return node ? node->GetStr(def) : std::string(def);
}

bool myJSONItem::GetBool(const myJSONItem* node, bool def) {
    return node ? node->GetBool(def) : def;
}

std::string myJSONItem::GetJSON(const myJSONItem* node) {
    // The result for a null node is two quote characters, an empty JSON string, and not an empty
    // text.
    return node ? node->GetJSON() : "\"\"";
}

std::string myJSONItem::GetNamedJSON(const myJSONItem* node) {
    return node ? node->GetNamedJSON() : "\"\"";
}

void myJSONItem::SetKind(myJSONItem* node, std::uint8_t kind) {
    if (node) node->SetKind(kind);
}

void myJSONItem::SetStr(myJSONItem* node, std::string_view text) {
    if (node) node->SetStr(text);
}

void myJSONItem::SetBool(myJSONItem* node, bool flag) {
    if (node) node->SetBool(flag);
}

} // namespace common
