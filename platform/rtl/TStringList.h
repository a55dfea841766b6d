#pragma once
// TStrings and TStringList: lists of texts with an object slot per line.
//
// Objects: each line carries a std::any, empty by default. Store a small value (an id: std::any(42)), a
// std::shared_ptr for shared ownership, or a raw pointer that the list does not own (the caller keeps the
// object alive while it is listed). Read it back with std::any_cast.
//
// Text forms: Text() joins the lines with CR LF after every line; SetText() splits on CR LF, LF or CR and a
// final line break does not add an empty line. CommaText is DelimitedText with ',' and '"'. Without
// StrictDelimiter blanks also separate items and items with blanks are quoted; with it only the delimiter
// does.
//
// Files are written in Windows-1251 by default, as the original programs wrote them; reading detects a UTF-8
// or UTF-16 byte order mark and otherwise reads Windows-1251, unless an encoding is given.
//
// Errors raise EStringListError: "List index out of bounds (5)", "String list does not allow duplicates",
// "Operation not allowed on sorted list".

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

class TStream;

enum class TEncoding { Auto, Windows1251, UTF8, UTF16LE };
enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings {
public:
    TStrings() = default;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;
    virtual ~TStrings();

    // The storage, provided by the derived list.
    virtual int Count() const = 0;
    virtual const std::string& Get(int index) const = 0;
    virtual void Put(int index, std::string_view s) = 0;
    virtual const std::any& GetObject(int index) const = 0;
    virtual void PutObject(int index, std::any object) = 0;
    virtual void Clear() = 0;
    virtual void Delete(int index) = 0;
    virtual void InsertObject(int index, std::string_view s, std::any object) = 0;
    virtual int AddObject(std::string_view s, std::any object);
    virtual int IndexOf(std::string_view s) const;

    int Add(std::string_view s) { return AddObject(s, std::any()); }
    void Insert(int index, std::string_view s) { InsertObject(index, s, std::any()); }
    const std::string& operator[](int index) const { return Get(index); }
    const std::string& Strings(int index) const { return Get(index); }
    void SetStrings(int index, std::string_view s) { Put(index, s); }
    const std::any& Objects(int index) const { return GetObject(index); }
    void SetObjects(int index, std::any object) { PutObject(index, std::move(object)); }
    int IndexOfObject(const std::function<bool(const std::any&)>& match) const;
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    void Append(std::string_view s) { Add(s); }
    void AddStrings(const TStrings& other);
    void AddStrings(const std::vector<std::string>& lines);
    virtual void Assign(const TStrings& other);
    std::vector<std::string> ToVector() const;

    // Name=value lines.
    char NameValueSeparator() const { return nameValueSeparator_; }
    void SetNameValueSeparator(char c) { nameValueSeparator_ = c; }
    int IndexOfName(std::string_view name) const;
    std::string Names(int index) const;          // "" when the line has no separator
    std::string ValueFromIndex(int index) const; // "" when the line has no separator
    void SetValueFromIndex(int index, std::string_view value);
    std::string Values(std::string_view name) const;
    void SetValues(std::string_view name, std::string_view value); // "" removes the line

    std::string Text() const;
    void SetText(std::string_view text);
    std::string LineBreak() const { return lineBreak_; }
    void SetLineBreak(std::string lineBreak) { lineBreak_ = std::move(lineBreak); }

    char Delimiter() const { return delimiter_; }
    void SetDelimiter(char c) { delimiter_ = c; }
    char QuoteChar() const { return quoteChar_; }
    void SetQuoteChar(char c) { quoteChar_ = c; }
    bool StrictDelimiter() const { return strictDelimiter_; }
    void SetStrictDelimiter(bool v) { strictDelimiter_ = v; }
    std::string DelimitedText() const;
    void SetDelimitedText(std::string_view text);
    std::string CommaText() const;
    void SetCommaText(std::string_view text);

    void LoadFromFile(std::string_view fileName, TEncoding encoding = TEncoding::Auto);
    void SaveToFile(std::string_view fileName, TEncoding encoding = TEncoding::Windows1251) const;
    void LoadFromStream(TStream& stream, TEncoding encoding = TEncoding::Auto);
    void SaveToStream(TStream& stream, TEncoding encoding = TEncoding::Windows1251) const;
    // Whether SaveTo* writes a byte order mark for UTF-8 and UTF-16 (on by default).
    bool WriteBOM() const { return writeBOM_; }
    void SetWriteBOM(bool v) { writeBOM_ = v; }

    // Changes between BeginUpdate and the matching EndUpdate signal one change at the end.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    // Text comparison of this list: Ansi order, case-insensitive unless the list is case-sensitive.
    virtual int CompareStrings(std::string_view a, std::string_view b) const;

protected:
    virtual void SetUpdateState(bool updating);
    [[noreturn]] static void Error(const char* message, int index);
    [[noreturn]] static void Error(const char* message);
    void CheckIndex(int index, bool allowEnd = false) const;
    std::string JoinDelimited(char delimiter, char quoteChar, bool strict) const;

private:
    char nameValueSeparator_ = '=';
    char delimiter_ = ',';
    char quoteChar_ = '"';
    bool strictDelimiter_ = false;
    bool writeBOM_ = true;
    std::string lineBreak_ = "\r\n";
    int updateCount_ = 0;
};

class TStringList : public TStrings {
public:
    TStringList() = default;
    ~TStringList() override;

    int Count() const override { return static_cast<int>(items_.size()); }
    const std::string& Get(int index) const override;
    void Put(int index, std::string_view s) override;
    const std::any& GetObject(int index) const override;
    void PutObject(int index, std::any object) override;
    void Clear() override;
    void Delete(int index) override;
    void InsertObject(int index, std::string_view s, std::any object) override;
    int AddObject(std::string_view s, std::any object) override;
    int IndexOf(std::string_view s) const override;
    int CompareStrings(std::string_view a, std::string_view b) const override;

    // Binary search in a sorted list (a linear search otherwise): true when found, index of the first match
    // or of the insertion point.
    bool Find(std::string_view s, int& index) const;
    virtual void Sort();
    // compare(list, i, j) < 0 when line i goes before line j.
    void CustomSort(const std::function<int(TStringList&, int, int)>& compare);

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates d) { duplicates_ = d; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool v);
    bool OwnsObjects() const { return false; }

    std::function<void(TStrings&)> OnChange;
    std::function<void(TStrings&)> OnChanging;

protected:
    void SetUpdateState(bool updating) override;
    void Changed();
    void Changing();

private:
    struct Item {
        std::string text;
        std::any object;
    };
    std::vector<Item> items_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
    TDuplicates duplicates_ = dupIgnore;
};

} // namespace rtl
