/*
 * Keeps lists of texts with an object slot per line and converts them to and from plain text,
 * delimited text, name=value lines and encoded files. TStrings builds these conversions on the
 * storage calls that a derived list supplies; TStringList supplies them with a vector of items and
 * adds sorting, duplicate handling and binary search. Loading runs from the stream through
 * DecodeText into SetText, and saving runs from Text through EncodeText to the stream. Bulk
 * changes are bracketed by BeginUpdate and EndUpdate, whose shared counter holds back the events
 * of the single steps. A sorted list refuses Put and InsertObject, while adding a line finds its
 * own place.
 */
#include "rtl/TStringList.h"

#include "rtl/Encoding.h"
#include "rtl/Exception.h"
#include "rtl/Streams.h"
#include "rtl/Strings.h"

#include <algorithm>
#include <numeric>

namespace rtl {

// ---- TStrings ----

TStrings::~TStrings() = default;

void TStrings::Error(const char* message, int index) {
    throw EStringListError(std::string(message) + " (" + std::to_string(index) + ")");
}

void TStrings::Error(const char* message) {
    throw EStringListError(message);
}

// Valid indices run from 0 to Count() - 1; allowEnd also admits Count() itself, which an insertion
// needs in order to append.
void TStrings::CheckIndex(int index, bool allowEnd) const {
    if (index < 0 || index > Count() || (index == Count() && !allowEnd))
        Error("List index out of bounds", index);
}

int TStrings::AddObject(std::string_view s, std::any object) {
    int index = Count();
    InsertObject(index, s, std::move(object));
    return index;
}

int TStrings::CompareStrings(std::string_view a, std::string_view b) const {
    return AnsiCompareText(a, b);
}

int TStrings::IndexOf(std::string_view s) const {
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(Get(i), s) == 0) return i;
    return -1;
}

// The predicate also sees the empty std::any of lines without an object. The pointer form of
// std::any_cast suits it, because the value form throws when the type does not match.
int TStrings::IndexOfObject(const std::function<bool(const std::any&)>& match) const {
    for (int i = 0; i < Count(); ++i)
        if (match(GetObject(i))) return i;
    return -1;
}

void TStrings::Exchange(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    if (index1 == index2) return;
    BeginUpdate();
    try {
        // Get and GetObject return references into the list, so both lines are copied before the
        // first Put overwrites one of them.
        std::string s1 = Get(index1), s2 = Get(index2);
        std::any o1 = GetObject(index1), o2 = GetObject(index2);
        Put(index1, s2);
        PutObject(index1, std::move(o2));
        Put(index2, s1);
        PutObject(index2, std::move(o1));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    BeginUpdate();
    try {
        // Insert the copy first: a list that refuses the insertion (a sorted one) loses nothing.
        std::string s = Get(curIndex);
        // Copied rather than moved out, so the old line still has its object if the insertion is
        // refused.
        std::any o = GetObject(curIndex);
        if (newIndex > curIndex) {
            // Moving down: the old line still occupies its place, so the copy goes one further.
            // With A B C D, Move(0, 2) inserts A at 3, giving A B C A D, and deleting 0 leaves B C
            // A D with A at index 2.
            InsertObject(newIndex + 1, s, std::move(o));
            Delete(curIndex);
        } else {
            InsertObject(newIndex, s, std::move(o));
            // Moving up: the inserted copy has pushed the old line down by one. With A B C D,
            // Move(2, 0) gives C A B C D, and the old C is now at 3.
            Delete(curIndex + 1);
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::AddStrings(const TStrings& other) {
    // Adding a list to itself works from a snapshot: Count() grows with each line added, so a loop
    // over the live list would never reach its end.
    if (&other == this) {
        std::vector<std::string> copy = ToVector();
        std::vector<std::any> objects;
        for (int i = 0; i < other.Count(); ++i)
            objects.push_back(other.GetObject(i));
        BeginUpdate();
        for (std::size_t i = 0; i < copy.size(); ++i)
            AddObject(copy[i], objects[i]);
        EndUpdate();
        return;
    }
    BeginUpdate();
    try {
        for (int i = 0; i < other.Count(); ++i)
            AddObject(other.Get(i), other.GetObject(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::AddStrings(const std::vector<std::string>& lines) {
    BeginUpdate();
    try {
        for (const auto& s : lines)
            Add(s);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Replaces the lines and takes over the separator, quote and line break settings. The lines go
// through AddObject, so a target that is a sorted TStringList places them in its own order and
// applies its own duplicate rule.
void TStrings::Assign(const TStrings& other) {
    if (&other == this) return;
    BeginUpdate();
    try {
        Clear();
        nameValueSeparator_ = other.nameValueSeparator_;
        delimiter_ = other.delimiter_;
        quoteChar_ = other.quoteChar_;
        strictDelimiter_ = other.strictDelimiter_;
        lineBreak_ = other.lineBreak_;
        AddStrings(other);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

std::vector<std::string> TStrings::ToVector() const {
    std::vector<std::string> v;
    v.reserve(static_cast<std::size_t>(Count()));
    for (int i = 0; i < Count(); ++i)
        v.push_back(Get(i));
    return v;
}

// Names are compared with CompareStrings, so they follow the case rule of the list. Lines without
// the separator are skipped, and the first match wins. Only the first separator splits a line:
// "a=b=c" has the name "a" and the value "b=c".
int TStrings::IndexOfName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        const std::string& s = Get(i);
        std::size_t p = s.find(nameValueSeparator_);
        if (p != std::string::npos && CompareStrings(std::string_view(s).substr(0, p), name) == 0) return i;
    }
    return -1;
}

std::string TStrings::Names(int index) const {
    const std::string& s = Get(index);
    std::size_t p = s.find(nameValueSeparator_);
    return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStrings::ValueFromIndex(int index) const {
    const std::string& s = Get(index);
    std::size_t p = s.find(nameValueSeparator_);
    return p == std::string::npos ? std::string() : s.substr(p + 1);
}

// An empty value deletes the line, and a negative index with a value adds a line with an empty
// name. Otherwise the line is rebuilt from its name through Put, which a sorted TStringList
// refuses.
void TStrings::SetValueFromIndex(int index, std::string_view value) {
    if (value.empty()) {
        if (index >= 0) Delete(index);
        return;
    }
    if (index < 0) {
        Add(std::string(1, nameValueSeparator_) + std::string(value));
        return;
    }
    Put(index, Names(index) + nameValueSeparator_ + std::string(value));
}

std::string TStrings::Values(std::string_view name) const {
    int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(i);
}

// An unknown name is added as a new line, which also works on a sorted TStringList. A known name
// is replaced through Put, which such a list refuses.
void TStrings::SetValues(std::string_view name, std::string_view value) {
    int i = IndexOfName(name);
    if (value.empty()) {
        if (i >= 0) Delete(i);
        return;
    }
    std::string line = std::string(name) + nameValueSeparator_ + std::string(value);
    if (i < 0)
        Add(line);
    else
        Put(i, line);
}

std::string TStrings::Text() const {
    std::string r;
    for (int i = 0; i < Count(); ++i) {
        r += Get(i);
        r += lineBreak_;
    }
    return r;
}

// The list is cleared before text is read, so text must not be a view of one of its own lines.
void TStrings::SetText(std::string_view text) {
    BeginUpdate();
    try {
        Clear();
        std::size_t i = 0;
        while (i < text.size()) {
            std::size_t start = i;
            while (i < text.size() && text[i] != '\r' && text[i] != '\n')
                ++i;
            Add(text.substr(start, i - start));
            // CR followed by LF is consumed as one break, while a lone CR or LF also ends a line.
            // "a\r\n\r\nb" therefore gives "a", "" and "b".
            if (i < text.size() && text[i] == '\r') ++i;
            if (i < text.size() && text[i] == '\n') ++i;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

std::string TStrings::DelimitedText() const {
    return JoinDelimited(delimiter_, quoteChar_, strictDelimiter_);
}

std::string TStrings::JoinDelimited(char delimiter, char quoteChar, bool strict) const {
    int n = Count();
    // A single empty line is written as a pair of quotes; an empty result would read back as no
    // lines at all.
    if (n == 1 && Get(0).empty()) return std::string(2, quoteChar);
    std::string r;
    for (int i = 0; i < n; ++i) {
        const std::string& s = Get(i);
        bool quote = false;
        for (char c : s) {
            // Through unsigned char, because the bytes of non-ASCII UTF-8 characters can be
            // negative as plain char and would then pass for blanks.
            auto u = static_cast<unsigned char>(c);
            if ((u <= ' ' && !strict) || c == quoteChar || c == delimiter) {
                quote = true;
                break;
            }
        }
        if (i > 0) r.push_back(delimiter);
        r += quote ? AnsiQuotedStr(s, quoteChar) : s;
    }
    return r;
}

// Parses one item per pass and then skips the blanks and the one delimiter that follow it. Without
// strictDelimiter_, the text 'a, "b c",' gives "a", "b c" and "". As in SetText, text must not
// view a line of this list.
void TStrings::SetDelimitedText(std::string_view text) {
    auto blank = [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u <= ' '; // NUL too: it separates like a blank
    };
    BeginUpdate();
    try {
        Clear();
        std::size_t p = 0, n = text.size();
        if (!strictDelimiter_)
            while (p < n && blank(text[p]))
                ++p;
        while (p < n) {
            std::string item;
            if (text[p] == quoteChar_) {
                // A quoted item: doubled quotes stand for one; an unclosed quote runs to the end.
                ++p;
                while (p < n) {
                    if (text[p] == quoteChar_) {
                        // Two quotes in a row add one quote to the item and parsing goes on; a
                        // single one closes the item.
                        if (p + 1 < n && text[p + 1] == quoteChar_) {
                            item.push_back(quoteChar_);
                            p += 2;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    item.push_back(text[p++]);
                }
            } else {
                std::size_t start = p;
                while (p < n && text[p] != delimiter_ &&
                       (strictDelimiter_ || static_cast<unsigned char>(text[p]) > ' '))
                    ++p;
                item.assign(text.substr(start, p - start));
            }
            Add(item);
            if (!strictDelimiter_)
                while (p < n && blank(text[p]))
                    ++p;
            if (p < n && text[p] == delimiter_) {
                // A delimiter as the very last character stands for one more, empty item. The loop
                // ends after it, so that item has to be added here.
                if (p + 1 == n) Add("");
                do {
                    ++p;
                } while (p < n && !strictDelimiter_ && blank(text[p]));
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Passes the fixed settings as arguments, so the delimiter settings of the list play no part and
// the method can stay const.
std::string TStrings::CommaText() const {
    return JoinDelimited(',', '"', false);
}

// SetDelimitedText reads its settings from the members, so they are swapped for the comma form
// during the call and put back on both the normal and the exception path.
void TStrings::SetCommaText(std::string_view text) {
    char d = delimiter_, q = quoteChar_;
    bool strict = strictDelimiter_;
    delimiter_ = ',';
    quoteChar_ = '"';
    strictDelimiter_ = false;
    try {
        SetDelimitedText(text);
    } catch (...) {
        delimiter_ = d;
        quoteChar_ = q;
        strictDelimiter_ = strict;
        throw;
    }
    delimiter_ = d;
    quoteChar_ = q;
    strictDelimiter_ = strict;
}

namespace {

// Auto is first resolved from the byte order mark, with Windows-1251 as the fallback. A mark is
// also removed when UTF-8 or UTF-16 was asked for explicitly, so it does not end up in the first
// line.
std::string DecodeText(std::string_view raw, TEncoding encoding) {
    auto starts = [&](std::string_view bom) { return raw.substr(0, bom.size()) == bom; };
    if (encoding == TEncoding::Auto) {
        if (starts("\xEF\xBB\xBF"))
            encoding = TEncoding::UTF8;
        else if (starts("\xFF\xFE"))
            encoding = TEncoding::UTF16LE;
        else
            encoding = TEncoding::Windows1251;
    }
    switch (encoding) {
    case TEncoding::UTF8: {
        if (starts("\xEF\xBB\xBF")) raw.remove_prefix(3);
        if (IsValidUtf8(raw)) return std::string(raw);
        std::string clean;
        std::size_t pos = 0;
        // Invalid UTF-8 is rebuilt one character at a time; the loop ends only because Utf8Next
        // moves pos forward.
        while (pos < raw.size())
            Utf8Append(clean, Utf8Next(raw, pos));
        return clean;
    }
    case TEncoding::UTF16LE: {
        if (starts("\xFF\xFE")) raw.remove_prefix(2);
        std::u16string w;
        // The low byte comes first: 0x41 0x04 becomes 0x0441. An odd byte at the end has no
        // partner and is dropped.
        for (std::size_t i = 0; i + 1 < raw.size(); i += 2)
            w.push_back(static_cast<char16_t>(static_cast<unsigned char>(raw[i]) |
                                              (static_cast<unsigned char>(raw[i + 1]) << 8)));
        return Utf16ToUtf8(w);
    }
    default:
        return Cp1251ToUtf8(raw);
    }
}

std::string EncodeText(const std::string& text, TEncoding encoding, bool bom) {
    switch (encoding) {
    case TEncoding::UTF8:
        return bom ? "\xEF\xBB\xBF" + text : text;
    case TEncoding::UTF16LE: {
        std::string out = bom ? "\xFF\xFE" : "";
        for (char16_t c : Utf8ToUtf16(text)) {
            out.push_back(static_cast<char>(c & 0xFF));
            out.push_back(static_cast<char>(c >> 8));
        }
        return out;
    }
    // Auto lands here too and is written as Windows-1251, where bom has no effect.
    default:
        return Utf8ToCp1251(text);
    }
}

} // namespace

// Decoding finishes before SetText clears the list, so an exception while reading or decoding
// leaves the old lines in place.
void TStrings::LoadFromStream(TStream& stream, TEncoding encoding) {
    std::string raw = stream.ReadAllText();
    SetText(DecodeText(raw, encoding));
}

void TStrings::SaveToStream(TStream& stream, TEncoding encoding) const {
    stream.WriteText(EncodeText(Text(), encoding, writeBOM_));
}

void TStrings::LoadFromFile(std::string_view fileName, TEncoding encoding) {
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(f, encoding);
}

void TStrings::SaveToFile(std::string_view fileName, TEncoding encoding) const {
    TFileStream f(fileName, fmCreate);
    SaveToStream(f, encoding);
}

// The state is signalled before the counter goes up, because TStringList::Changing stays silent
// once UpdateCount() is above zero. Nested calls only count.
void TStrings::BeginUpdate() {
    if (updateCount_ == 0) SetUpdateState(true);
    ++updateCount_;
}

// Mirrors BeginUpdate: the counter drops first, so that Changed sees zero and fires. A call
// without a matching BeginUpdate does nothing.
void TStrings::EndUpdate() {
    if (updateCount_ == 0) return;
    --updateCount_;
    if (updateCount_ == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

// ---- TStringList ----

TStringList::~TStringList() = default;

void TStringList::SetUpdateState(bool updating) {
    if (updating)
        Changing();
    else
        Changed();
}

void TStringList::Changing() {
    if (UpdateCount() == 0 && OnChanging) OnChanging(*this);
}

void TStringList::Changed() {
    if (UpdateCount() == 0 && OnChange) OnChange(*this);
}

int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
    return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

const std::string& TStringList::Get(int index) const {
    CheckIndex(index);
    return items_[static_cast<std::size_t>(index)].text;
}

// Refused on a sorted list, since a new text in the same place could break the order that the
// binary search in Find relies on. The checks come before Changing, so a refused call signals
// nothing.
void TStringList::Put(int index, std::string_view s) {
    if (sorted_) Error("Operation not allowed on sorted list");
    CheckIndex(index);
    Changing();
    items_[static_cast<std::size_t>(index)].text.assign(s);
    Changed();
}

const std::any& TStringList::GetObject(int index) const {
    CheckIndex(index);
    return items_[static_cast<std::size_t>(index)].object;
}

// Allowed on a sorted list as well, because the order depends on the texts alone.
void TStringList::PutObject(int index, std::any object) {
    CheckIndex(index);
    Changing();
    items_[static_cast<std::size_t>(index)].object = std::move(object);
    Changed();
}

// Clearing an empty list fires no events.
void TStringList::Clear() {
    if (items_.empty()) return;
    Changing();
    items_.clear();
    Changed();
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    Changing();
    items_.erase(items_.begin() + index);
    Changed();
}

void TStringList::InsertObject(int index, std::string_view s, std::any object) {
    if (sorted_) Error("Operation not allowed on sorted list");
    CheckIndex(index, true);
    Changing();
    items_.insert(items_.begin() + index, Item{std::string(s), std::move(object)});
    Changed();
}

// Overrides the base version so that a sorted list can take new lines. The duplicate rule applies
// only when the list is sorted; an unsorted one appends every line.
int TStringList::AddObject(std::string_view s, std::any object) {
    int index;
    if (!sorted_) {
        index = Count();
    } else if (Find(s, index)) {
        // The existing line keeps its own object; the one passed in is discarded.
        if (duplicates_ == dupIgnore) return index;
        if (duplicates_ == dupError) Error("String list does not allow duplicates");
        // dupAccept: after the equal lines
        while (index < Count() && CompareStrings(items_[static_cast<std::size_t>(index)].text, s) == 0)
            ++index;
    }
    Changing();
    items_.insert(items_.begin() + index, Item{std::string(s), std::move(object)});
    Changed();
    return index;
}

// When nothing matches, index is where s would go: Count() in an unsorted list, the sorted
// position otherwise. It is set on every path, and IndexOf and AddObject depend on that.
bool TStringList::Find(std::string_view s, int& index) const {
    if (!sorted_) {
        for (int i = 0; i < Count(); ++i)
            if (CompareStrings(items_[static_cast<std::size_t>(i)].text, s) == 0) {
                index = i;
                return true;
            }
        index = Count();
        return false;
    }
    int lo = 0, hi = Count() - 1;
    bool found = false;
    // Lines before lo are less than s, and lines after hi are equal or greater. Searching "b" in a
    // b b c tests index 1 (equal, hi = 0), then index 0 (less, lo = 1), and ends with index 1, the
    // first "b".
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int c = CompareStrings(items_[static_cast<std::size_t>(mid)].text, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) found = true; // keep going left: the first equal line
        }
    }
    index = lo;
    return found;
}

int TStringList::IndexOf(std::string_view s) const {
    int index;
    return Find(s, index) ? index : -1;
}

void TStringList::Sort() {
    CustomSort([](TStringList& list, int a, int b) { return list.CompareStrings(list.Get(a), list.Get(b)); });
}

// Sorts a list of indices and moves the items afterwards, because compare addresses lines by index
// and must see them unmoved. For c a b the order becomes 1 2 0. Equal lines keep their relative
// order. compare must be a consistent ordering and must not change the list; on a sorted list it
// also has to agree with CompareStrings, or Find will miss lines.
void TStringList::CustomSort(const std::function<int(TStringList&, int, int)>& compare) {
    if (items_.size() < 2) return;
    std::vector<int> order(items_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    Changing();
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    for (int i : order)
        sorted.push_back(std::move(items_[static_cast<std::size_t>(i)]));
    items_ = std::move(sorted);
    Changed();
}

// Sorting comes before the flag is set, so Find never searches unsorted lines by halves, and an
// exception leaves the list marked unsorted. Duplicates already present stay, and switching off
// keeps the current order.
void TStringList::SetSorted(bool sorted) {
    if (sorted == sorted_) return;
    if (sorted) Sort();
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool v) {
    if (v == caseSensitive_) return;
    // Set before sorting, because Sort compares through CompareStrings, which reads this flag. A
    // sorted list needs the new order at once, since Find compares by the new rule from here on.
    caseSensitive_ = v;
    if (sorted_) Sort();
}

} // namespace rtl
