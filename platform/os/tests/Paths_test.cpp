/*
 * Checks how Windows paths are mapped to files under a data root: the drive letter becomes a
 * lower-case folder, existing entries are found whatever their case, and parent steps stop at the
 * drive. Names that cannot be mapped are refused with an exception. Relative paths depend on a
 * current directory shared by the whole process, so the fixture resets it after each test.
 */
#include "os/Paths.h"

#include "TempRoot.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class PathsTest : public ::testing::Test {
protected:
    TempRoot root;
    void TearDown() override { os::SetCurrentDir("C:\\"); }
};

TEST_F(PathsTest, DriveLetterBecomesAFolderUnderTheRoot) {
    struct Case {
        const char* windows;
        const char* expected; // relative to the root
    } cases[] = {
        {"c:\\corvalt\\logs\\x.log", "c/corvalt/logs/x.log"},
        {"C:\\BASE\\OLD\\", "c/BASE/OLD"},
        {"W:\\vypiska\\mbasa.xls", "w/vypiska/mbasa.xls"},
        {"Y:\\", "y"},
        {"\\CorvaltSet.xml", "c/CorvaltSet.xml"},   // root of the current drive
        {"c:/corvalt//tmp/./a", "c/corvalt/tmp/a"}, // forward slashes, doubled and dot parts
        {"logs\\x.log", "c/logs/x.log"},            // relative to the current directory
    };
    for (const Case& c : cases) {
        // The Windows path is added to the message because the loop would not otherwise show which
        // case failed.
        EXPECT_EQ(os::MapPath(c.windows), root.Path() / c.expected) << c.windows;
    }
}

TEST_F(PathsTest, ExistingEntriesAreFoundWithoutRegardToCase) {
    // The spelling created here is the one on disk, so later look-ups in other cases must return
    // "CORVALT/Logs" and not what they were given.
    ASSERT_TRUE(os::ForceDirectories("C:\\CORVALT\\Logs"));
    std::ofstream(os::MapPath("c:\\corvalt\\logs\\Server.log")) << "x";
    EXPECT_EQ(os::MapPath("c:\\corvalt\\logs\\server.LOG"), root.Path() / "c/CORVALT/Logs/Server.log");
    EXPECT_TRUE(os::FileExists("C:\\Corvalt\\LOGS\\SERVER.log"));
    EXPECT_TRUE(os::DirectoryExists("c:\\corvalt\\logs\\"));
    // Cyrillic names meet across case as well.
    ASSERT_TRUE(os::ForceDirectories("c:\\Выписки"));
    EXPECT_EQ(os::MapPath("C:\\ВЫПИСКИ\\a.xls"), root.Path() / "c/Выписки/a.xls");
    // A new name keeps the case it is given.
    EXPECT_EQ(os::MapPath("c:\\corvalt\\New\\File.TXT"), root.Path() / "c/CORVALT/New/File.TXT");
}

TEST_F(PathsTest, DotDotNeverClimbsAboveTheDrive) {
    const char* attempts[] = {"c:\\..\\..\\etc\\passwd", "..\\..\\..\\etc\\passwd", "\\..\\etc\\passwd",
                              "c:\\corvalt\\..\\..\\..\\etc\\passwd", "c:/../../etc/passwd"};
    // Surplus parent steps are dropped rather than refused: "c:\..\..\etc\passwd" loses both and
    // ends as c/etc/passwd.
    for (const char* a : attempts) {
        const fs::path mapped = os::MapPath(a);
        EXPECT_EQ(mapped, root.Path() / "c/etc/passwd") << a;
    }
    os::SetCurrentDir("C:\\corvalt\\server");
    EXPECT_EQ(os::MapPath("..\\logs\\a.log"), root.Path() / "c/corvalt/logs/a.log");
    // The current directory is two levels deep, so two of the four steps reach the drive's root
    // and the other two have no effect.
    EXPECT_EQ(os::MapPath("..\\..\\..\\..\\x"), root.Path() / "c/x");
    EXPECT_EQ(os::MapPath("d:x"), root.Path() / "d/x"); // another drive: from its root
}

TEST_F(PathsTest, NetworkPathsAndStreamNamesAreRefused) {
    EXPECT_THROW(os::MapPath("\\\\server\\share\\x"), os::EPathError);
    EXPECT_THROW(os::MapPath("//server/share"), os::EPathError);
    EXPECT_THROW(os::MapPath("c:\\a:b"), os::EPathError);
    // The explicit length 6 keeps the zero byte and the "b" after it; built from a plain C string,
    // the path would end at "a".
    EXPECT_THROW(os::MapPath(std::string("c:\\a\0b", 6)), os::EPathError);
}

TEST_F(PathsTest, NormalisedWindowsForm) {
    // Forward slashes are turned, "logs" is cancelled by the parent step, and the trailing
    // separator goes.
    EXPECT_EQ(os::NormalizeWindowsPath("c:/corvalt\\logs\\..\\tmp\\"), "C:\\corvalt\\tmp");
    EXPECT_EQ(os::NormalizeWindowsPath("\\"), "C:\\");
    os::SetCurrentDir("w:\\vypiska");
    EXPECT_EQ(os::GetCurrentDir(), "W:\\vypiska");
    EXPECT_EQ(os::NormalizeWindowsPath("mbasa.xls"), "W:\\vypiska\\mbasa.xls");
}

TEST(DataRoot, ComesFromTheEnvironmentAndIsCreated) {
    TempRoot scratch;
    const fs::path wanted = scratch.Path() / "from-env";
    os::SetDataRoot({}); // no override: the environment decides
    ::setenv("CORVALT_ROOT", wanted.c_str(), 1);
    // Nothing in the test creates this folder, so the checks below show that DataRoot makes it,
    // with no access for other users.
    EXPECT_EQ(os::DataRoot(), wanted);
    EXPECT_TRUE(fs::is_directory(wanted));
    EXPECT_EQ(fs::status(wanted).permissions() & fs::perms::others_all, fs::perms::none);
    ::unsetenv("CORVALT_ROOT");
    // Without the variable and an override the next look-up would have to choose another root, so
    // one is set explicitly.
    os::SetDataRoot(scratch.Path());
}

} // namespace
