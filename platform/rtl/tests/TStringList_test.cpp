/*
 * Exercises TStringList as a list of lines, a set of name and value pairs, a sorted list, a
 * carrier of objects and a file format. A test fills a list through one form, such as SetText,
 * SetCommaText or Add, and checks it by comparing the lines or writing them back. Sorting,
 * duplicate handling, delimiters and update counting are state of the list, so the order of calls
 * within a test matters. The file tests run in a fixture with its own temporary directory and
 * compare the bytes on disk as well as the lines read back.
 */
#include "rtl/TStringList.h"

#include "rtl/Exception.h"
#include "rtl/Streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace rtl;

namespace {

// Copies the lines into a vector so that one comparison covers count, order and content, and a
// failure prints both lists.
std::vector<std::string> Lines(const TStrings& s) {
    return s.ToVector();
}
using V = std::vector<std::string>;

} // namespace

TEST(TStringList, AddInsertDeleteAndBounds) {
    TStringList sl;
    EXPECT_EQ(sl.Add("a"), 0);
    EXPECT_EQ(sl.Add("b"), 1);
    sl.Insert(0, "z");
    // An index equal to the count is allowed and appends. Later, with three lines left, index 4 is
    // out of bounds.
    sl.Insert(3, "end");
    EXPECT_EQ(Lines(sl), (V{"z", "a", "b", "end"}));
    sl.Delete(1);
    EXPECT_EQ(sl[1], "b");
    sl.Put(1, "B");
    EXPECT_EQ(sl.Strings(1), "B");
    EXPECT_EQ(sl.IndexOf("b"), 1); // case-insensitive by default
    sl.SetCaseSensitive(true);
    EXPECT_EQ(sl.IndexOf("b"), -1);
    try {
        sl.Get(5);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (5)");
    }
    EXPECT_THROW(sl.Delete(-1), EStringListError);
    EXPECT_THROW(sl.Insert(4, "x"), EStringListError);
    sl.Clear();
    EXPECT_EQ(sl.Count(), 0);
    sl.Add("x");
    sl.Add("y");
    sl.Exchange(0, 1);
    EXPECT_EQ(Lines(sl), (V{"y", "x"}));
    sl.Move(0, 1);
    EXPECT_EQ(Lines(sl), (V{"x", "y"}));
    sl.Add("z");
    sl.Move(2, 0);
    EXPECT_EQ(Lines(sl), (V{"z", "x", "y"}));
    // The target index counts after the line has been taken out: z leaves index 0 and lands at 2,
    // behind x and y.
    sl.Move(0, 2);
    EXPECT_EQ(Lines(sl), (V{"x", "y", "z"}));
    sl.SetSorted(true);
    // The refusal has to come before the line is removed, or the list would be one line short
    // afterwards.
    EXPECT_THROW(sl.Move(0, 2), EStringListError);
    EXPECT_EQ(Lines(sl), (V{"x", "y", "z"})); // nothing lost
}

TEST(TStringList, NamesAndValues) {
    TStringList sl;
    sl.SetText("Server=db1\r\nPort=1433\r\nplain\r\nEmpty=\r\nx=a=b");
    EXPECT_EQ(sl.Values("server"), "db1");
    EXPECT_EQ(sl.Values("Port"), "1433");
    EXPECT_EQ(sl.Values("missing"), "");
    // The line is split at its first separator, so later ones belong to the value.
    EXPECT_EQ(sl.Values("x"), "a=b");
    // A line without a separator has neither name nor value; both read as empty, while the line
    // itself stays in the list.
    EXPECT_EQ(sl.Names(2), "");
    EXPECT_EQ(sl.ValueFromIndex(2), "");
    EXPECT_EQ(sl.Names(4), "x");
    EXPECT_EQ(sl.IndexOfName("EMPTY"), 3);
    sl.SetValues("Port", "1500");
    EXPECT_EQ(sl[1], "Port=1500");
    sl.SetValues("New", "1");
    EXPECT_EQ(sl[sl.Count() - 1], "New=1");
    sl.SetValues("Server", ""); // removes the line
    EXPECT_EQ(sl.IndexOfName("Server"), -1);
    // Port has moved to index 0 because the Server line was removed above. The name is kept and
    // only the value changes.
    sl.SetValueFromIndex(0, "9");
    EXPECT_EQ(sl[0], "Port=9");
    sl.SetNameValueSeparator(':');
    sl.Add("k:v");
    EXPECT_EQ(sl.Values("k"), "v");
}

TEST(TStringList, TextForms) {
    // CR LF, a lone LF and a lone CR each end a line, so "\n\r" is two line ends with an empty
    // line between them. A line end at the very end adds no further line. Writing puts CR LF after
    // each line, which is why "a\r\nb" comes back longer than it went in.
    struct Case {
        const char* text;
        V lines;
        const char* back;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}, "a\r\nb\r\n"},
        {"a\r\nb", {"a", "b"}, "a\r\nb\r\n"},
        {"a\nb\rc", {"a", "b", "c"}, "a\r\nb\r\nc\r\n"},
        {"a\r\n\r\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {"a\r\n\r\n", {"a", ""}, "a\r\n\r\n"},
        {"\n", {""}, "\r\n"},
        {"", {}, ""},
        {"a\n\rb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
    };
    for (const auto& c : cases) {
        TStringList sl;
        sl.SetText(c.text);
        EXPECT_EQ(Lines(sl), c.lines) << c.text;
        EXPECT_EQ(sl.Text(), c.back) << c.text;
    }
}

TEST(TStringList, CommaAndDelimitedText) {
    // Written back, a single empty line becomes a pair of quotes, which keeps it apart from a list
    // with no lines. A closing quote ends the item even without a comma, so "a"b gives two lines,
    // and an unclosed quote runs to the end of the text.
    struct Case {
        const char* text;
        V lines;
        const char* back;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}, "a,b,c"},
        {"a b,c", {"a", "b", "c"}, "a,b,c"}, // blanks separate without StrictDelimiter
        {"\"a b\",c", {"a b", "c"}, "\"a b\",c"},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}, "\"say \"\"hi\"\"\",x"},
        {"a,,b", {"a", "", "b"}, "a,,b"},
        {"a,", {"a", ""}, "a,"},
        {"  a , b  ", {"a", "b"}, "a,b"},
        {"\"\"", {""}, "\"\""},
        {"", {}, ""},
        {"\"open", {"open"}, "open"},
        {"\"a\"b", {"a", "b"}, "a,b"},
        {"Жук,ёж", {"Жук", "ёж"}, "Жук,ёж"},
    };
    for (const auto& c : cases) {
        TStringList sl;
        sl.SetCommaText(c.text);
        EXPECT_EQ(Lines(sl), c.lines) << c.text;
        EXPECT_EQ(sl.CommaText(), c.back) << c.text;
    }
    TStringList withNul;
    // The length is passed because a plain literal would end at the NUL.
    withNul.SetCommaText(std::string("a\0b", 3)); // a NUL separates like a blank
    EXPECT_EQ(Lines(withNul), (V{"a", "b"}));
    TStringList sl;
    sl.SetDelimiter(';');
    sl.SetQuoteChar('\'');
    // With strict delimiting only the semicolon separates, so blanks stay part of the lines and
    // need no quotes when written.
    sl.SetStrictDelimiter(true);
    sl.SetDelimitedText("a b;'c;d'; e");
    EXPECT_EQ(Lines(sl), (V{"a b", "c;d", " e"}));
    EXPECT_EQ(sl.DelimitedText(), "a b;'c;d'; e");
    EXPECT_EQ(sl.CommaText(), "\"a b\",c;d,\" e\""); // CommaText keeps its own rules
    // Reading CommaText must leave the list's own delimiter as it was set.
    EXPECT_EQ(sl.Delimiter(), ';');
}

TEST(TStringList, SortedDuplicatesAndFind) {
    TStringList sl;
    sl.SetSorted(true);
    for (const char* s : {"жук", "Арбуз", "ёж", "есть", "banana", "Apple"})
        sl.Add(s);
    EXPECT_EQ(Lines(sl), (V{"Apple", "banana", "Арбуз", "есть", "ёж", "жук"}));
    int index;
    EXPECT_TRUE(sl.Find("ЁЖ", index));
    EXPECT_EQ(index, 4);
    EXPECT_FALSE(sl.Find("в", index));
    // On a miss the index is where the line would go: "в" belongs after "Арбуз" at 2 and before
    // "есть", so 3.
    EXPECT_EQ(index, 3);
    EXPECT_EQ(sl.Add("APPLE"), 0); // dupIgnore: the existing line
    EXPECT_EQ(sl.Count(), 6);
    sl.SetDuplicates(dupError);
    try {
        sl.Add("banana");
        FAIL();
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), "String list does not allow duplicates");
    }
    sl.SetDuplicates(dupAccept);
    // An accepted duplicate goes behind its equal: "banana" is at 1 and the new line at 2. IndexOf
    // below still finds the first.
    EXPECT_EQ(sl.Add("banana"), 2);
    EXPECT_EQ(sl.Count(), 7);
    // Placing or replacing a line by index could break the order that Find relies on, so a sorted
    // list refuses both until sorting is turned off.
    EXPECT_THROW(sl.Insert(0, "x"), EStringListError);
    EXPECT_THROW(sl.Put(0, "x"), EStringListError);
    EXPECT_EQ(sl.IndexOf("BANANA"), 1);
    sl.SetSorted(false);
    sl.Insert(0, "zzz");
    EXPECT_EQ(sl[0], "zzz");
}

TEST(TStringList, SortAndCustomSort) {
    TStringList sl;
    sl.SetCommaText("10,9,100,b,A");
    sl.Sort();
    EXPECT_EQ(sl.CommaText(), "10,100,9,A,b");
    sl.CustomSort([](TStringList& l, int a, int b) {
        // The sizes are cast before subtracting because they are unsigned: 1 - 2 would wrap to a
        // huge number instead of giving -1.
        return static_cast<int>(l[a].size()) - static_cast<int>(l[b].size());
    });
    EXPECT_EQ(sl.CommaText(), "9,A,b,10,100"); // stable for equal lengths
}

TEST(TStringList, ObjectsTravelWithTheirLines) {
    auto shared = std::make_shared<int>(5);
    int plain = 9;
    TStringList sl;
    sl.AddObject("b", 2);
    sl.AddObject("a", shared);
    // The list holds the bare pointer, so plain must outlive its use. A cast from std::any must
    // name the exact stored type, here int*.
    sl.AddObject("c", &plain);
    sl.Add("d");
    sl.Sort();
    EXPECT_EQ(*std::any_cast<std::shared_ptr<int>>(sl.Objects(0)), 5);
    EXPECT_EQ(std::any_cast<int>(sl.Objects(1)), 2);
    EXPECT_EQ(*std::any_cast<int*>(sl.Objects(2)), 9);
    EXPECT_FALSE(sl.Objects(3).has_value());
    sl.SetObjects(3, std::string("x"));
    // The search takes a predicate because std::any has no comparison of its own.
    EXPECT_EQ(sl.IndexOfObject([](const std::any& o) { return o.type() == typeid(std::string); }), 3);
    TStringList copy;
    copy.Assign(sl);
    EXPECT_EQ(copy.Count(), 4);
    EXPECT_EQ(std::any_cast<int>(copy.Objects(1)), 2);
    // Adding a list to itself must stop at the original four lines; a loop that kept asking the
    // growing list for its count would not end.
    copy.AddStrings(copy);
    EXPECT_EQ(copy.Count(), 8);
    EXPECT_THROW(sl.Objects(4), EStringListError);
}

TEST(TStringList, ChangeNotifications) {
    TStringList sl;
    int changes = 0, changing = 0;
    sl.OnChange = [&](TStrings&) { ++changes; };
    sl.OnChanging = [&](TStrings&) { ++changing; };
    sl.Add("a");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(changing, 1);
    sl.BeginUpdate();
    sl.Add("b");
    sl.Add("c");
    sl.BeginUpdate();
    sl.Delete(0);
    sl.EndUpdate();
    // The inner EndUpdate only lowers the nesting count. The outermost one reports the whole block
    // as a single change.
    EXPECT_EQ(changes, 1);
    sl.EndUpdate();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(changing, 2);
    sl.SetText("x\ny");
    EXPECT_EQ(changes, 3);
    sl.EndUpdate(); // unbalanced: ignored
    EXPECT_EQ(sl.UpdateCount(), 0);
}

namespace {

// Gives each test a fresh directory and removes it afterwards, so fixed file names cannot collide
// between tests.
class StringListFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "rtl_sl_XXXXXX").string();
        // mkdtemp writes the final name over the six X characters, so it needs a writable buffer,
        // and dir_ can be set only after the call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Path(const char* name) const { return (dir_ / name).string(); }
    // Reads the bytes without the list's decoding, so encoding and line ends are checked as they
    // are stored.
    std::string Raw(const std::string& path) const {
        TFileStream f(path, fmOpenRead);
        return f.ReadAllText();
    }
    void WriteRaw(const std::string& path, const std::string& bytes) const {
        TFileStream f(path, fmCreate);
        f.WriteText(bytes);
    }
    std::filesystem::path dir_;
};

} // namespace

TEST_F(StringListFiles, Windows1251ByDefault) {
    TStringList sl;
    sl.Add("Привет");
    sl.Add("ёж №1");
    sl.SaveToFile(Path("a.txt"));
    // One byte per letter, and no byte order mark. The literal is split before the 1, which would
    // otherwise be read as part of the escape \xB9.
    EXPECT_EQ(Raw(Path("a.txt")), "\xCF\xF0\xE8\xE2\xE5\xF2\r\n\xB8\xE6 \xB9"
                                  "1\r\n");
    TStringList back;
    back.LoadFromFile(Path("a.txt"));
    EXPECT_EQ(back.ToVector(), sl.ToVector());
}

TEST_F(StringListFiles, Utf8WithAndWithoutBom) {
    TStringList sl;
    sl.Add("Жук");
    sl.SaveToFile(Path("u.txt"), TEncoding::UTF8);
    EXPECT_EQ(Raw(Path("u.txt")), "\xEF\xBB\xBFЖук\r\n");
    TStringList back;
    back.LoadFromFile(Path("u.txt")); // the BOM tells UTF-8
    EXPECT_EQ(back[0], "Жук");
    sl.SetWriteBOM(false);
    sl.SaveToFile(Path("n.txt"), TEncoding::UTF8);
    back.LoadFromFile(Path("n.txt"), TEncoding::UTF8);
    EXPECT_EQ(back[0], "Жук");
    back.LoadFromFile(Path("n.txt")); // no BOM: read as Windows-1251
    EXPECT_NE(back[0], "Жук");
    WriteRaw(Path("bad.txt"), "a\xFF"
                              "b\n");
    back.LoadFromFile(Path("bad.txt"), TEncoding::UTF8);
    // EF BF BD is U+FFFD in UTF-8: the invalid byte is replaced and the letters around it survive.
    EXPECT_EQ(back[0], "a\xEF\xBF\xBD"
                       "b");
    sl.SetWriteBOM(true);
    sl.SaveToFile(Path("w.txt"), TEncoding::UTF16LE);
    // The mark FF FE is followed by Ж, U+0416, low byte first. Only four bytes are compared; the
    // UTF-16 line end contains zero bytes, at which a plain literal would stop.
    EXPECT_EQ(Raw(Path("w.txt")).substr(0, 4), "\xFF\xFE\x16\x04");
    back.LoadFromFile(Path("w.txt"));
    EXPECT_EQ(back[0], "Жук");
    EXPECT_THROW(back.LoadFromFile(Path("missing.txt")), EFOpenError);
}

TEST_F(StringListFiles, Streams) {
    TStringList sl;
    sl.SetCommaText("a,b");
    TMemoryStream m;
    sl.SaveToStream(m);
    // Rewinds the stream so that loading starts at the first byte saved.
    m.SetPosition(0);
    TStringList back;
    back.LoadFromStream(m);
    EXPECT_EQ(back.CommaText(), "a,b");
}
