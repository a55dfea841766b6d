/*
 * Exercises the zip reader and writer together: each test packs its own archive with ZipWriter in
 * a temporary folder, then opens it again and checks what comes back. The cases go from a plain
 * round trip through names that point outside the target folder and limits on size and count to
 * randomly damaged bytes. What ties them together is that a refusal has to arrive as
 * zip::EZipError.
 */
#include "zip/Zip.h"

#include <gtest/gtest.h>

#include "TempDir.h"

#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

using ziptest::TempDir;

// Entries are added in the given order, which the tests rely on when they index Entries() by
// position. Close comes before the return, so the caller can reopen a finished file.
fs::path MakeZip(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries) {
    zip::ZipWriter w(file);
    for (const auto& [name, data] : entries)
        w.Add(name, data);
    w.Close();
    return file;
}

std::vector<std::uint8_t> FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST(ZipArchive, ListsReadsAndExtracts) {
    TempDir t;
    auto file =
        MakeZip(t.path / "invoice.zip", {{"ON_NSCHFDOPPR_1.xml", "<Файл/>"}, {"docs/readme.txt", "текст"}});
    zip::ZipArchive z(file);
    ASSERT_EQ(z.Entries().size(), 2u);
    EXPECT_EQ(z.Entries()[0].name, "ON_NSCHFDOPPR_1.xml");
    // The size counts bytes, not letters: five Cyrillic letters take ten bytes in UTF-8.
    EXPECT_EQ(z.Entries()[1].size, static_cast<std::int64_t>(std::string("текст").size()));
    EXPECT_TRUE(z.Contains("docs\\readme.txt"));
    EXPECT_EQ(z.ReadText("docs/readme.txt"), "текст");
    EXPECT_THROW(z.Read("missing.xml"), zip::EZipError);

    auto written = z.ExtractTo(t.path / "out");
    ASSERT_EQ(written.size(), 2u);
    std::ifstream in(t.path / "out" / "docs" / "readme.txt");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "текст");

    auto mem = zip::ZipArchive::FromBytes(FileBytes(file));
    EXPECT_EQ(mem.ReadText("ON_NSCHFDOPPR_1.xml"), "<Файл/>");
}

TEST(ZipArchive, HostileNamesAreRefusedBeforeAnythingIsWritten) {
    const char* names[] = {"../x", "a/../../x", "/tmp/abs", "C:/x", "a\\..\\..\\x", "..", "./../x"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        TempDir t;
        // The harmless entry comes first, so its absence afterwards shows that all names are
        // checked before any file is written.
        auto file = MakeZip(t.path / "bad.zip", {{"good.txt", "ok"}, {name, "evil"}});
        zip::ZipArchive z(file);
        fs::create_directories(t.path / "out");
        EXPECT_THROW(z.ExtractTo(t.path / "out"), zip::EZipError);
        EXPECT_FALSE(fs::exists(t.path / "out" / "good.txt"));
        EXPECT_FALSE(fs::exists(t.path / "x"));
        EXPECT_THROW(zip::ZipArchive::SafeRelativePath(name), zip::EZipError);
    }
    EXPECT_EQ(zip::ZipArchive::SafeRelativePath("./a//b/./c.xml"), fs::path("a/b/c.xml"));
}

TEST(ZipArchive, BombStopsAtTheLimits) {
    TempDir t;
    std::string zeros(8 << 20, '\0');
    auto file = MakeZip(t.path / "bomb.zip", {{"a.bin", zeros}, {"b.bin", zeros}});
    EXPECT_LT(fs::file_size(file), 100000u);
    // An 8 MiB entry is over the 1 MiB entry limit, while the 1 GiB total is out of reach, so only
    // the entry limit can be what throws.
    zip::ZipArchive small(file, {.maxEntrySize = 1 << 20, .maxTotalSize = 1LL << 30, .maxEntries = 10});
    EXPECT_THROW(small.Read("a.bin"), zip::EZipError);
    EXPECT_THROW(small.ExtractTo(t.path / "out1"), zip::EZipError);
    // Here each 8 MiB entry fits under 16 MiB, but the two make 16 MiB against a total of 12: one
    // Read passes, extracting both fails.
    zip::ZipArchive total(file, {.maxEntrySize = 16 << 20, .maxTotalSize = 12 << 20, .maxEntries = 10});
    EXPECT_EQ(total.Read("a.bin").size(), zeros.size());
    EXPECT_THROW(total.ExtractTo(t.path / "out2"), zip::EZipError);
    EXPECT_THROW(zip::ZipArchive(file, {.maxEntrySize = 1 << 20, .maxTotalSize = 1 << 20, .maxEntries = 1}),
                 zip::EZipError);
}

TEST(ZipArchive, DamagedInputRaises) {
    TempDir t;
    auto file = MakeZip(t.path / "ok.zip", {{"a.txt", std::string(5000, 'a') + "tail"}});
    auto bytes = FileBytes(file);
    EXPECT_THROW(zip::ZipArchive(t.path / "none.zip"), zip::EZipError);
    // The fixed seed repeats the same damage on every run, so a failing round can be reproduced.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        auto damaged = bytes;
        // Odd rounds also cut the file to between 1 and size - 1 bytes. It must not become empty,
        // because the loop below takes a remainder by its size.
        if (round % 2) damaged.resize(1 + rng() % (damaged.size() - 1));
        for (int i = 0; i < 8; ++i)
            damaged[rng() % damaged.size()] = static_cast<std::uint8_t>(rng());
        // Damage may go unnoticed or raise EZipError, and both pass; another exception type would
        // escape and fail the test.
        try {
            auto z = zip::ZipArchive::FromBytes(damaged);
            for (const auto& e : z.Entries())
                if (!e.isDirectory) (void)z.Read(e.name);
        } catch (const zip::EZipError&) {
        }
    }
}
