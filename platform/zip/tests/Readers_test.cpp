// Archives made by the programs people use (bsdtar, Info-ZIP, Python, DOS and Windows archivers) read here,
// and archives written here read by those programs. The test process never sets a locale, as none of
// the programs of the system do.
#include "zip/Zip.h"

#include "readers/Readers.h"
#include "rtl/Encoding.h"

#include <gtest/gtest.h>

#include "TempDir.h"

#include <clocale>
#include <fstream>
#include <map>
#include <random>
#include <set>

namespace fs = std::filesystem;

namespace {

using ziptest::TempDir;

// The text depends on the name, so an entry returned under the wrong name shows up as wrong
// content. The Python script below builds the same text and must be kept in step with this.
std::string Content(const std::string& name) { return "content of " + name + "\n"; }

void WriteFile(const fs::path& p, const std::string& data) {
    fs::create_directories(p.parent_path());
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before an archiver is started on it.
    std::ofstream(p, std::ios::binary) << data;
}

// A file that cannot be opened reads as an empty string, so the caller sees a content mismatch
// instead of an exception.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Files named as given (raw bytes of the file system) with Content(utf8 name) each.
void MakeTree(const fs::path& root, const std::vector<std::pair<std::string, std::string>>& rawAndUtf8) {
    // Only the path takes the raw bytes. The content is built from the UTF-8 name, which is what
    // the reader is expected to report.
    for (const auto& [raw, utf8] : rawAndUtf8)
        WriteFile(root / raw, Content(utf8));
}

// Writes an archive with Python's zipfile, each name stored in the given encoding by the given maker
// system (0 MS-DOS, 3 Unix, 10 Windows NTFS), without the UTF-8 flag unless the encoding is "utf-8-flag".
const char* kPythonMaker = R"(
import sys, zipfile
class Info(zipfile.ZipInfo):
    def _encodeFilenameFlags(self):
        if self.enc == 'utf-8-flag':
            return self.filename.encode('utf-8'), self.flag_bits | 0x800
        return self.filename.encode(self.enc), self.flag_bits & ~0x800
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    args = sys.argv[2:]
    for i in range(0, len(args), 3):
        info = Info(args[i], date_time=(2024, 1, 1, 12, 0, 0))
        info.create_system = int(args[i + 1])
        info.enc = args[i + 2]
        info.compress_type = zipfile.ZIP_DEFLATED
        z.writestr(info, ('content of ' + args[i] + '\n').encode('utf-8'))
)";

// Checks one archive in three ways: the listing, reading by name, and extraction to out. The names
// are files only, in UTF-8, and each must hold Content(name).
void ExpectReadsAsMade(const fs::path& archive, const std::vector<std::string>& names, const fs::path& out) {
    zip::ZipArchive z(archive);
    std::set<std::string> listed, expected(names.begin(), names.end());
    // Some makers store an entry for the folder itself and others do not, so folders stay out of
    // the comparison.
    for (const auto& e : z.Entries())
        if (!e.isDirectory) listed.insert(e.name);
    EXPECT_EQ(listed, expected);
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        // A failed ASSERT leaves only this function, so the remaining cases of the calling test
        // still run.
        ASSERT_TRUE(z.Contains(name));
        EXPECT_EQ(z.ReadText(name), Content(name));
    }
    auto written = z.ExtractTo(out);
    EXPECT_EQ(written.size(), names.size());
    for (const auto& name : names)
        EXPECT_EQ(ReadFile(out / name), Content(name)) << name;
}

} // namespace

TEST(ZipReaders, NamesOfOtherMakersComeOutAsUtf8InTheCLocale) {
    // A null argument only queries the locale. The test proves nothing about independence from the
    // locale if something in the process has already set one, so it stops here in that case.
    ASSERT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    CORVALT_REQUIRE_PROGRAM("bsdtar");
    CORVALT_REQUIRE_PROGRAM("zip");
    CORVALT_REQUIRE(test::HaveProgram("/usr/bin/python3"), "/usr/bin/python3");
    TempDir t;
    const std::vector<std::string> names = {"Счёт №1.xml", "папка/акт сверки.txt", "readme.txt"};
    std::vector<std::pair<std::string, std::string>> utf8Tree, cp866Tree;
    for (const auto& n : names) {
        utf8Tree.emplace_back(n, n);
        // The first string is the name on disk in CP866 bytes, the second is the UTF-8 name
        // expected back from the archive.
        cp866Tree.emplace_back(rtl::Utf8ToCp866(n), n);
    }
    MakeTree(t.path / "utf8", utf8Tree);
    MakeTree(t.path / "cp866", cp866Tree);

    struct Case {
        const char* maker;
        std::vector<std::string> argv; // makes <archive>; "@" stands for the archive path
        std::vector<std::string> names;
    };
    // bsdtar given the names as they are (no "./" in front).
    auto bsdtar = [&](std::vector<std::string> options) {
        std::vector<std::string> argv = {"bsdtar", "-C", (t.path / "utf8").string()};
        argv.insert(argv.end(), options.begin(), options.end());
        // Naming the folder is enough, as bsdtar descends into it and picks up the file inside.
        for (const char* n : {"Счёт №1.xml", "папка", "readme.txt"})
            argv.push_back(n);
        return argv;
    };
    // The spec is a flat list of triples, name, maker system and encoding, which the script walks
    // three arguments at a time.
    auto py = [&](std::vector<std::string> spec) {
        std::vector<std::string> argv = {"/usr/bin/python3", "-c", kPythonMaker, "@"};
        argv.insert(argv.end(), spec.begin(), spec.end());
        return argv;
    };
    // "рав" in CP866 is E0 A0 A2, a valid UTF-8 sequence: only the maker tells the two apart.
    const std::vector<Case> cases = {
        {"bsdtar zip, UTF-8", bsdtar({"--format", "zip", "-cf", "@"}), names},
        {"bsdtar tar, UTF-8", bsdtar({"-cf", "@"}), names},
        {"bsdtar zip, CP866", bsdtar({"--format", "zip", "--options", "zip:hdrcharset=CP866", "-cf", "@"}), names},
        {"Info-ZIP, UTF-8", {"sh", "-c", "cd \"$1\" && zip -qr \"$0\" *", "@", (t.path / "utf8").string()}, names},
        {"Info-ZIP, CP866 file names",
         {"sh", "-c", "cd \"$1\" && LC_ALL=C zip -qr \"$0\" *", "@", (t.path / "cp866").string()},
         names},
        {"Python, UTF-8 flag", py({"Счёт №1.xml", "3", "utf-8-flag", "папка/акт.txt", "0", "utf-8-flag"}),
         {"Счёт №1.xml", "папка/акт.txt"}},
        {"DOS archiver, CP866", py({"Счёт №1.xml", "0", "cp866", "рав.txt", "0", "cp866", "readme.txt", "0", "ascii"}),
         {"Счёт №1.xml", "рав.txt", "readme.txt"}},
        {"Windows archiver, CP866", py({"ПРАЙС/рав.xml", "10", "cp866"}), {"ПРАЙС/рав.xml"}},
        {"Unix maker, UTF-8 without the flag", py({"рав.txt", "3", "utf-8", "Счёт.xml", "3", "utf-8"}),
         {"рав.txt", "Счёт.xml"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maker);
        // The comma in "tar," matters: "bsdtar zip, UTF-8" contains "tar" as well, but only the
        // tar case has the comma right after it. The counter gives each case its own file, so no
        // archiver finds an earlier archive to add to.
        auto archive = t.path / ("a" + std::to_string(n++) + (std::string(c.maker).find("tar,") != std::string::npos ? ".tar" : ".zip"));
        auto argv = c.argv;
        // Only an argument that is exactly "@" is replaced. The shell cases therefore pass the
        // archive as a separate argument, which sh -c sees as $0, with the tree as $1.
        for (auto& a : argv)
            if (a == "@") a = archive.string();
        auto r = test::Run(argv);
        ASSERT_EQ(r.status, 0) << r.err;
        // n has already moved on, so archive a0 is extracted to out1.
        ExpectReadsAsMade(archive, c.names, t.path / ("out" + std::to_string(n)));
        // The same bytes opened from memory must give the same names. Only the listing is compared
        // here, as the contents were checked from the file.
        auto mem = zip::ZipArchive::FromBytes([&] {
            auto s = ReadFile(archive);
            return std::vector<std::uint8_t>(s.begin(), s.end());
        }());
        std::set<std::string> listed;
        for (const auto& e : mem.Entries())
            if (!e.isDirectory) listed.insert(e.name);
        EXPECT_EQ(listed, std::set<std::string>(c.names.begin(), c.names.end()));
    }
}

namespace {

// What the readers see in an archive written here: the names they list, and each entry's bytes.
struct Seen {
    std::set<std::string> names;
    std::map<std::string, std::string> data;
};

// unzip shows its view through the files it creates, so the names are read back from the folder
// relative to out. The -o option keeps it from stopping to ask about overwriting.
Seen SeenByUnzip(const fs::path& archive, const fs::path& out) {
    Seen s;
    auto r = test::Run({"unzip", "-q", "-o", archive.string(), "-d", out.string()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const auto& e : fs::recursive_directory_iterator(out))
        if (e.is_regular_file()) {
            auto name = e.path().lexically_relative(out).string();
            s.names.insert(name);
            s.data[name] = ReadFile(e.path());
        }
    return s;
}

// Lists the names first, then runs bsdtar once more for each file to get its bytes on standard
// output.
Seen SeenByBsdtar(const fs::path& archive) {
    Seen s;
    auto r = test::Run({"bsdtar", "-tf", archive.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::size_t pos = 0;
    while (pos < r.out.size()) {
        auto end = r.out.find('\n', pos);
        auto name = r.out.substr(pos, end - pos);
        // A last line without a newline is still taken: substr runs to the end of the text and pos
        // then ends the loop.
        pos = end == std::string::npos ? r.out.size() : end + 1;
        if (name.empty() || name.back() == '/') continue;
        s.names.insert(name);
        s.data[name] = test::Run({"bsdtar", "-xOf", archive.string(), name}).out;
    }
    return s;
}

// The script writes each file as name, NUL, decimal length, NUL and then the raw bytes. testzip
// first reads every entry and checks its CRC.
Seen SeenByPython(const fs::path& archive) {
    Seen s;
    auto r = test::Python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    bad = z.testzip()
    if bad: sys.exit('bad entry ' + bad)
    for i in z.infolist():
        if i.is_dir(): continue
        data = z.read(i)
        sys.stdout.buffer.write(i.filename.encode('utf-8') + b'\0' + str(len(data)).encode() + b'\0' + data)
)",
                          {archive.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::size_t pos = 0;
    while (pos < r.out.size()) {
        auto a = r.out.find('\0', pos);
        auto b = a == std::string::npos ? a : r.out.find('\0', a + 1);
        // Output that stops before both separators ends the parsing, and the missing entries then
        // fail the caller's comparison of names.
        if (b == std::string::npos) break;
        auto name = r.out.substr(pos, a - pos);
        auto size = std::stoul(r.out.substr(a + 1, b - a - 1));
        s.names.insert(name);
        s.data[name] = r.out.substr(b + 1, size);
        // Skipping by length rather than searching lets the data hold NUL bytes, as the noise
        // does. For an empty file the length is 0 and the next name starts right after the second
        // separator.
        pos = b + 1 + size;
    }
    return s;
}

} // namespace

TEST(ZipReaders, ArchivesWrittenHereReadAsWrittenByInfoZipBsdtarAndPython) {
    CORVALT_REQUIRE_PROGRAM("unzip");
    CORVALT_REQUIRE_PROGRAM("bsdtar");
    CORVALT_REQUIRE(test::HaveProgram("/usr/bin/python3"), "/usr/bin/python3");
    // With a fixed seed mt19937 gives the same sequence on every run, so a failure can be
    // repeated. Random bytes hardly deflate: the packed size stays above 1024 and pushes the
    // directory past that offset, which brings in the ZIP64 end records. The 3000 equal letters
    // shrink well below it, so there only the uncompressed size moves to the extra field.
    std::mt19937 rng(5);
    std::string noise(6000, '\0');
    for (auto& ch : noise)
        ch = static_cast<char>(rng());
    const std::map<std::string, std::string> entries = {
        {"Счёт №1.xml", "<Файл Версия=\"5.01\"/>"},
        {"папка/акт сверки.txt", "акт"},
        {"readme.txt", std::string(3000, 'r')},
        {"шум.bin", noise},
        {"пусто.txt", ""},
    };
    // storeNoise stores the noise entry uncompressed while the others stay deflated, so one
    // archive mixes both methods.
    struct Case {
        const char* what;
        std::uint64_t zip64From;
        bool storeNoise;
    };
    // The ZIP64 bound lowered to 1 KiB puts every size and offset past it into the ZIP64 form on a small
    // file: the headers entries past 4 GiB get, checked without writing 4 GiB.
    const Case cases[] = {{"plain", 0xFFFFFFFFu, false}, {"ZIP64 headers", 1024, false}, {"ZIP64, stored", 1024, true}};
    TempDir t;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto archive = t.path / ("w" + std::to_string(n++) + ".zip");
        {
            zip::ZipWriter w(archive, c.zip64From);
            for (const auto& [name, data] : entries)
                w.Add(name, data, c.storeNoise && name == "шум.bin");
            // Called explicitly because the destructor would swallow an EZipError. The block ends
            // before any reader opens the file.
            w.Close();
        }
        // Lookup before "::" skips variables, so test::Python further down still finds the
        // namespace despite this local name.
        auto test = test::Run({"unzip", "-t", archive.string()});
        EXPECT_EQ(test.status, 0) << test.out << test.err;
        std::set<std::string> names;
        for (const auto& [name, data] : entries)
            names.insert(name);
        // All three readers run before the first comparison. Each pair holds a const char* and a
        // Seen, so the list has a single element type although the reader names differ in length.
        for (const auto& [reader, seen] :
             {std::pair{"unzip", SeenByUnzip(archive, t.path / ("unzip" + std::to_string(n)))},
              std::pair{"bsdtar", SeenByBsdtar(archive)}, std::pair{"python", SeenByPython(archive)}}) {
            SCOPED_TRACE(reader);
            EXPECT_EQ(seen.names, names);
            for (const auto& [name, data] : entries)
                EXPECT_TRUE(seen.data.count(name) && seen.data.at(name) == data) << name;
        }
        // The project's own reader has to agree with the other three on the same file.
        zip::ZipArchive z(archive);
        for (const auto& [name, data] : entries)
            EXPECT_EQ(z.ReadText(name), data) << name;
        // Made on Unix, names flagged UTF-8, and the ZIP64 fields where the bound asks for them.
        auto info = test::Python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for i in z.infolist():
        print(i.create_system, i.flag_bits & 0x800, i.extra[:2] == b'\x01\x00', i.filename)
)",
                                 {archive.string()});
        EXPECT_EQ(info.status, 0) << info.err;
        // The flag printed in the third column comes from the extra field in the central
        // directory. In the lowered cases readme.txt alone is enough to set it, as its 3000 bytes
        // are past 1024.
        bool anyZip64 = info.out.find(" True ") != std::string::npos;
        EXPECT_EQ(anyZip64, c.zip64From < 0xFFFFFFFFu) << info.out;
        // Each line starts with the maker and the UTF-8 flag. readme.txt prints "3 0" because a
        // plain ASCII name needs no flag, while the Cyrillic names print "3 2048"; "0 0" would
        // mean an unflagged entry marked as made on DOS.
        EXPECT_EQ(info.out.find("0 0 "), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("3 2048 "), std::string::npos) << info.out;
    }
}
