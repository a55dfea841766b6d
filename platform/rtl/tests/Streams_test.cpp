/*
 * Checks the memory, string, bytes and file streams, which share one interface for reading,
 * writing and seeking. Reads and writes start at the current position and move it, so the order of
 * calls within a test matters. The file tests work in a temporary directory of their own, and one
 * of them redirects file names through a process-wide resolver.
 */
#include "rtl/Streams.h"

#include "rtl/Exception.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace rtl;

namespace {

// Gives a test its own directory and cleans up after it, including the file name resolver a test
// may have set.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "rtl_streams_XXXXXX").string();
        // mkdtemp writes the unique name over the X characters in place, so it needs the writable
        // buffer, and the path is taken from it afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // The resolver outlives the test object unless it is reset, and would redirect files
        // opened by later tests.
        SetFileNameResolver(nullptr);
        std::filesystem::remove_all(dir_);
    }
    std::string Path(const char* name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

} // namespace

TEST(MemoryStream, ReadWriteSeek) {
    TMemoryStream m;
    m.WriteText("hello");
    EXPECT_EQ(m.Size(), 5);
    EXPECT_EQ(m.Position(), 5);
    EXPECT_EQ(m.Seek(-2, soFromEnd), 3);
    char buf[8] = {};
    // Read returns what is left, 2 bytes from position 3, and then 0 at the end, without an error.
    EXPECT_EQ(m.Read(buf, 8), 2);
    EXPECT_EQ(std::string(buf, 2), "lo");
    EXPECT_EQ(m.Read(buf, 8), 0);
    m.SetPosition(7); // beyond the end: writing fills the gap with zeros
    m.WriteText("!");
    EXPECT_EQ(m.Size(), 8);
    EXPECT_EQ(m.Memory()[5], 0);
    m.Seek(1, soFromBeginning);
    m.Seek(1, soFromCurrent);
    EXPECT_EQ(m.Position(), 2);
    EXPECT_THROW(m.Seek(-1, soFromBeginning), EStreamError);
    m.SetSize(3);
    // The new size of 3 still covers position 2, so the position stays.
    EXPECT_EQ(m.Position(), 2);
    m.SetPosition(0);
    EXPECT_EQ(m.ReadAllText(), "hel");
    m.SetPosition(0);
    // Unlike Read, ReadBuffer needs the full count: 4 bytes are asked for and 3 remain.
    EXPECT_THROW(m.ReadBuffer(buf, 4), EReadError);
    m.Clear();
    EXPECT_EQ(m.Size(), 0);
    EXPECT_EQ(m.Position(), 0);
}

TEST(MemoryStream, CopyFromAndStringAndBytesStreams) {
    TStringStream src("abcdef");
    EXPECT_EQ(src.DataString(), "abcdef");
    EXPECT_EQ(src.ReadString(2), "ab");
    TBytesStream dst;
    EXPECT_EQ(dst.CopyFrom(src, 3), 3); // from the source's position
    EXPECT_EQ(std::string(dst.Bytes().begin(), dst.Bytes().end()), "cde");
    // A count of 0 copies the source from its start, whatever its position: 3 bytes plus 6 make 9.
    EXPECT_EQ(dst.CopyFrom(src, 0), 6); // the whole source
    EXPECT_EQ(dst.Size(), 9);
    EXPECT_THROW(dst.CopyFrom(src, 1), EReadError); // the source is at its end
    TBytesStream b(std::vector<std::uint8_t>{1, 2, 3});
    std::uint8_t x[3];
    b.ReadBuffer(x, 3);
    EXPECT_EQ(x[2], 3);
    TStringStream s;
    s.WriteString("Жук");
    EXPECT_EQ(s.DataString(), "Жук");
}

TEST_F(TempDir, FileStreamModes) {
    std::string path = Path("a.bin");
    {
        TFileStream f(path, fmCreate);
        f.WriteText("0123456789");
        EXPECT_EQ(f.Size(), 10);
        f.SetSize(4);
        EXPECT_EQ(f.Size(), 4);
        // The position was 10 after writing and is pulled back to the new end.
        EXPECT_EQ(f.Position(), 4);
    }
    {
        TFileStream f(path, fmOpenRead | fmShareDenyNone);
        EXPECT_EQ(f.ReadAllText(), "0123");
        EXPECT_THROW(f.WriteText("x"), EWriteError);
    }
    {
        TFileStream f(path, fmOpenReadWrite | fmShareExclusive);
        f.Seek(0, soFromEnd);
        f.WriteText("45");
        f.SetPosition(0);
        EXPECT_EQ(f.ReadAllText(), "012345");
    }
    {
        // Opening for writing keeps the old content, so ab replaces only the first two bytes of
        // 012345.
        TFileStream f(path, fmOpenWrite);
        f.WriteText("ab");
    }
    TMemoryStream m;
    m.LoadFromFile(path);
    // The length is given because the buffer holds raw bytes and need not end in a zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.Memory()), 6), "ab2345");
    m.SaveToFile(Path("copy.bin"));
    TFileStream copy(Path("copy.bin"), fmOpenRead);
    EXPECT_EQ(copy.Size(), 6);
}

TEST_F(TempDir, FileErrorsNameTheFileAndReason) {
    std::string missing = Path("missing.txt");
    try {
        TFileStream f(missing, fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + missing + "\". No such file or directory");
    }
    EXPECT_THROW(TFileStream(Path("no/dir/x.txt"), fmCreate), EFCreateError);
    // A directory exists but can't be opened as a file stream.
    EXPECT_THROW(TFileStream(dir_.string(), fmOpenRead), EFOpenError);
    TMemoryStream m;
    EXPECT_THROW(m.LoadFromFile(missing), EStreamError);
}

TEST_F(TempDir, FileNamesGoThroughTheResolver) {
    std::string root = dir_.string();
    SetFileNameResolver([root](std::string_view name) {
        std::string n(name);
        for (char& c : n)
            if (c == '\\') c = '/';
        // Keeps the part after the last slash: the path below becomes x.txt. With no slash, npos +
        // 1 wraps to 0 and the whole name is kept.
        return root + "/" + n.substr(n.find_last_of('/') + 1);
    });
    {
        TFileStream f("c:\\corvalt\\logs\\x.txt", fmCreate);
        f.WriteText("x");
        // The stream reports the name it was given, while the file on disk has the resolved one.
        EXPECT_EQ(f.FileName(), "c:\\corvalt\\logs\\x.txt");
    }
    EXPECT_TRUE(std::filesystem::exists(dir_ / "x.txt"));
}
