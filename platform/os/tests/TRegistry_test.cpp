/*
 * Exercises the registry emulation, which keeps each root key in a file under the data root. The
 * fixture writes a small key first, and the tests then read it through fresh TRegistry objects, so
 * values must survive the object that wrote them. Errors are told apart by exception type and
 * message. The last tests bring in other processes, a helper and the command line tool, which work
 * on the same files through the root path they are given.
 */
#include "os/TRegistry.h"

#include "TempRoot.h"
#include "os/Process.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>

namespace {

using os::HKEY_LOCAL_MACHINE;

// Gives each test its own root with one key, MAIN, holding a text and two integers. Tests that
// count or list names depend on exactly these three values.
class RegistryTest : public ::testing::Test {
protected:
    TempRoot root;

    void SetUp() override {
        os::TRegistry reg(HKEY_LOCAL_MACHINE);
        // With true as the second argument the whole missing path is created; with false only an
        // existing key opens.
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true));
        reg.WriteString("SV_PATH", "C:\\CORVALT\\SERVER");
        reg.WriteInteger("IDF", 7);
        reg.WriteInteger("SY", 1);
    }
};

TEST_F(RegistryTest, MissingKeyMissingValueAndWrongTypeAreDistinct) {
    os::TRegistry reg(HKEY_LOCAL_MACHINE);
    // 1. a key that does not exist
    EXPECT_FALSE(reg.OpenKeyReadOnly("SOFTWARE\\CORVALT\\NOWHERE"));
    EXPECT_FALSE(reg.OpenKey("SOFTWARE\\CORVALT\\NOWHERE", false));
    EXPECT_FALSE(reg.KeyExists("SOFTWARE\\CORVALT\\NOWHERE"));
    // A failed open leaves the object without a current key.
    EXPECT_FALSE(reg.HasCurrentKey());

    ASSERT_TRUE(reg.OpenKeyReadOnly("SOFTWARE\\CORVALT\\MAIN"));
    // 2. a value that does not exist: the integer read fails, the text read gives an empty text
    try {
        reg.ReadInteger("Kassa");
        FAIL() << "no exception";
    } catch (const os::ERegistryValueMissing& e) {
        EXPECT_EQ(e.Message(), "Failed to get data for 'Kassa'");
    }
    EXPECT_EQ(reg.ReadString("KassaFFDVersion"), "");
    EXPECT_THROW(reg.ReadDateTime("_BeginDate"), os::ERegistryValueMissing);
    EXPECT_THROW(reg.ReadBool("GLOBAL"), os::ERegistryValueMissing);
    // The size query answers -1 for a missing value where the typed reads above throw.
    EXPECT_EQ(reg.GetDataSize("Kassa"), -1);

    // 3. a value of another type
    try {
        reg.ReadString("IDF");
        // Reached only when the read returned; the try block is there because the message is
        // checked as well as the type.
        FAIL() << "no exception";
    } catch (const os::ERegistryTypeError& e) {
        EXPECT_EQ(e.Message(), "Invalid data type for 'IDF'");
    }
    EXPECT_THROW(reg.ReadInteger("SV_PATH"), os::ERegistryTypeError);
    EXPECT_THROW(reg.ReadDateTime("SV_PATH"), os::ERegistryTypeError);
    // Both derive from the registry's exception, as callers that catch it expect.
    EXPECT_THROW(reg.ReadInteger("SV_PATH"), os::ERegistryException);
}

TEST_F(RegistryTest, NamesCompareWithoutRegardToCaseAndKeepTheirSpelling) {
    os::TRegistry reg(HKEY_LOCAL_MACHINE);
    // A leading backslash starts the path at the root key instead of the current key.
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Corvalt\\Main"));
    // The path is reported as it was first stored, not as it was asked for.
    EXPECT_EQ(reg.CurrentPath(), "SOFTWARE\\CORVALT\\MAIN");
    EXPECT_EQ(reg.ReadInteger("idf"), 7);
    EXPECT_TRUE(reg.ValueExists("sv_path"));
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey("software\\corvalt\\main", false));
    // Overwrites "IDF" instead of adding a fourth value, and the first spelling stays.
    reg.WriteInteger("Idf", 8);
    const auto names = reg.GetValueNames();
    // Compared as sets, so the test does not depend on the listing order.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"IDF", "SV_PATH", "SY"}));
    EXPECT_EQ(reg.ReadInteger("IDF"), 8);
}

TEST_F(RegistryTest, TypedValuesRoundTrip) {
    os::TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVALT\\SETTINGS", true));
    const rtl::TDateTime when = rtl::EncodeDateTime(2024, 3, 8, 9, 30, 0, 0);
    reg.WriteDateTime("TfrmJournal_BeginDate", when);
    reg.WriteBool("useFTP", true);
    // Quotes, backslash, line feed and tab would each break a line-based file if they were stored
    // unescaped.
    reg.WriteString("Adress", "сервер \"отчётов\"\\\n\tвторая строка");
    reg.WriteExpandString("TEMP_PATH", "%TEMP%\\corvalt");
    // The zero byte shows that the length counts, not a terminator.
    const unsigned char bytes[] = {0, 1, 2, 0xFF};
    reg.WriteBinaryData("Blob", bytes, sizeof bytes);
    reg.WriteInteger("Negative", -42);

    os::TRegistry again(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(again.OpenKeyReadOnly("SOFTWARE\\CORVALT\\SETTINGS"));
    EXPECT_EQ(again.ReadDateTime("TfrmJournal_BeginDate"), when);
    // A date is kept as 8 raw bytes, which is why it compares exactly equal above.
    EXPECT_EQ(again.GetDataType("TfrmJournal_BeginDate"), os::TRegDataType::rdBinary);
    EXPECT_EQ(again.GetDataSize("TfrmJournal_BeginDate"), 8);
    EXPECT_TRUE(again.ReadBool("useFTP"));
    EXPECT_EQ(again.ReadString("Adress"), "сервер \"отчётов\"\\\n\tвторая строка");
    // The variable comes back unexpanded, so expanding it is up to the caller.
    EXPECT_EQ(again.ReadString("TEMP_PATH"), "%TEMP%\\corvalt");
    EXPECT_EQ(again.ReadBinaryData("Blob"), (std::vector<std::uint8_t>{0, 1, 2, 0xFF}));
    unsigned char small[2];
    // Four stored bytes do not fit into two, and the read throws instead of cutting them off.
    EXPECT_THROW(again.ReadBinaryData("Blob", small, sizeof small), os::ERegistryTypeError);
    EXPECT_EQ(again.ReadInteger("Negative"), -42);
    // A key opened read-only refuses writes.
    try {
        // This key has no "IDF" yet, so the refusal comes from the read-only open and not from an
        // existing value.
        again.WriteInteger("IDF", 1);
        FAIL() << "no exception";
    } catch (const os::ERegistryException& e) {
        EXPECT_EQ(e.Message(), "Failed to set data for 'IDF'");
    }
}

TEST(EscapeLine, KeepsTextOnOneLine) {
    // One input with its expected form without and with the quoted flag. Both forms escape
    // backslash, line feed, CR and tab; the quoted form also escapes double quotes and writes
    // other control bytes as \xNN. UTF-8 text passes unchanged.
    struct Case {
        std::string in, plain, quoted;
    };
    // The zero byte is appended as a std::string of length 1, since a plain literal would end
    // there and the byte would be lost.
    const Case cases[] = {
        {"a\\b\nc\rd\te", "a\\\\b\\nc\\rd\\te", "a\\\\b\\nc\\rd\\te"},
        {"say \"hi\"", "say \"hi\"", "say \\\"hi\\\""},
        {std::string("\x01") + "x\x7f" + std::string(1, '\0'),
         std::string("\x01") + "x\x7f" + std::string(1, '\0'), "\\x01x\\x7f\\x00"},
        {"сервер №1", "сервер №1", "сервер №1"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(os::EscapeLine(c.in), c.plain) << c.in;
        EXPECT_EQ(os::EscapeLine(c.in, true), c.quoted) << c.in;
    }
}

TEST_F(RegistryTest, KeysRelativeToTheOpenKeyListingAndDeletion) {
    os::TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVALT", false));
    EXPECT_TRUE(reg.KeyExists("MAIN"));
    ASSERT_TRUE(reg.OpenKey("ST", true)); // relative: SOFTWARE\CORVALT\ST
    EXPECT_EQ(reg.CurrentPath(), "SOFTWARE\\CORVALT\\ST");
    reg.WriteString("Adress", "reports-host");
    // The leading backslash is needed because ST is the current key now, and a plain path would be
    // looked up below it.
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\CORVALT", false));
    const auto keys = reg.GetKeyNames();
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), (std::set<std::string>{"MAIN", "ST"}));
    EXPECT_TRUE(reg.HasSubKeys());
    EXPECT_TRUE(reg.DeleteKey("ST"));
    // The second deletion finds nothing and returns false, without an exception.
    EXPECT_FALSE(reg.DeleteKey("ST"));
    EXPECT_FALSE(reg.KeyExists("\\SOFTWARE\\CORVALT\\ST"));
    ASSERT_TRUE(reg.OpenKey("MAIN", false));
    EXPECT_TRUE(reg.DeleteValue("SY"));
    EXPECT_FALSE(reg.DeleteValue("SY"));
    EXPECT_FALSE(reg.ValueExists("SY"));
    // Deleting a key takes its subkeys with it.
    EXPECT_TRUE(reg.DeleteKey("\\SOFTWARE"));
    // The current key, MAIN, went away with the tree above it, so the object must not go on
    // pointing to it.
    EXPECT_FALSE(reg.HasCurrentKey());
    EXPECT_FALSE(reg.KeyExists("\\SOFTWARE\\CORVALT\\MAIN"));
}

TEST_F(RegistryTest, RootKeysAreSeparate) {
    os::TRegistry user; // HKEY_CURRENT_USER
    EXPECT_EQ(user.RootKey(), os::HKEY_CURRENT_USER);
    // The fixture wrote this path under HKEY_LOCAL_MACHINE only.
    EXPECT_FALSE(user.OpenKeyReadOnly("SOFTWARE\\CORVALT\\MAIN"));
    ASSERT_TRUE(user.OpenKey("\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", true));
    user.WriteString("MKPLMServer", "/opt/corvalt/bin/pelmora");
    os::TRegistry machine(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(machine.KeyExists("Software\\Microsoft"));
}

TEST_F(RegistryTest, ADamagedFileIsReportedNotGuessed) {
    {
        // Mode "w" empties the file that the fixture has just filled.
        std::FILE* f = std::fopen((root.Path() / "registry" / "HKEY_LOCAL_MACHINE.reg").c_str(), "w");
        ASSERT_NE(f, nullptr);
        // The key line is well formed and the integer is not, so the failure comes from the value.
        std::fputs("key \"SOFTWARE\"\n  integer \"X\" notanumber\n", f);
        std::fclose(f);
    }
    os::TRegistry reg(HKEY_LOCAL_MACHINE);
    // An exception and not false, since false would look like a key that does not exist.
    EXPECT_THROW(reg.OpenKeyReadOnly("SOFTWARE"), os::ERegistryException);
}

// Runs a command and returns what it prints. The command goes through a shell, so callers put
// single quotes around paths and keys with backslashes. The deleter, pclose, also waits for the
// child to end. A pipe that cannot be opened gives an empty text, and the exit code is dropped;
// tests that need the code use os::RunProcess.
std::string Capture(const std::string& command) {
    std::string out;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    char buf[256];
    while (pipe && std::fgets(buf, sizeof buf, pipe.get()))
        out += buf;
    return out;
}

TEST_F(RegistryTest, TwoProcessesSeeEachOthersWrites) {
    const std::string helper = OS_TEST_HELPER;
    const std::string rootArg = root.Path().string();
    {
        os::TRegistry reg(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\T", true));
        reg.WriteString("Greeting", "from the parent");
    }
    EXPECT_EQ(Capture(helper + " '" + rootArg + "' regread Greeting"), "from the parent");

    // Two writers at once, in other processes, while this one writes too: nothing is lost.
    const int a = os::StartProcess(helper, {rootArg, "regwrite", "a", "40"});
    const int b = os::StartProcess(helper, {rootArg, "regwrite", "b", "40"});
    {
        os::TRegistry reg(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\T", true));
        for (int i = 0; i < 40; ++i)
            reg.WriteInteger("c" + std::to_string(i), i);
    }
    // Both writers must have ended before the values are counted.
    EXPECT_EQ(os::WaitProcess(a), 0);
    EXPECT_EQ(os::WaitProcess(b), 0);

    os::TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKeyReadOnly("SOFTWARE\\T"));
    // Greeting plus three writers with 40 values each: 1 + 3 * 40 = 121. A writer that saved an
    // outdated copy of the file would make this smaller.
    EXPECT_EQ(reg.GetValueNames().size(), 121u);
    EXPECT_EQ(reg.ReadInteger("a39"), 39);
    EXPECT_EQ(reg.ReadInteger("b0"), 0);
}

TEST_F(RegistryTest, CommandLineToolListsReadsAndWrites) {
    // The trailing space separates the root from the subcommand that each call appends.
    const std::string tool = std::string(OS_TEST_REG_TOOL) + " --root '" + root.Path().string() + "' ";
    EXPECT_EQ(Capture(tool + "get 'HKLM\\SOFTWARE\\CORVALT\\MAIN' IDF"), "7\n");
    // Started without a shell, so the key needs no quotes here and the exit code is available.
    EXPECT_EQ(os::RunProcess(OS_TEST_REG_TOOL,
                             {"--root", root.Path().string(), "set",
                              "HKEY_LOCAL_MACHINE\\SOFTWARE\\CORVALT\\MAIN", "Kassa", "integer", "1"}),
              0);
    os::TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKeyReadOnly("SOFTWARE\\CORVALT\\MAIN"));
    EXPECT_EQ(reg.ReadInteger("Kassa"), 1);
    const std::string listing = Capture(tool + "list 'HKLM\\SOFTWARE\\CORVALT\\MAIN'");
    EXPECT_NE(listing.find("SV_PATH\tstring\tC:\\CORVALT\\SERVER\n"), std::string::npos) << listing;
    // Exit code 1 stands for a key that is not there, 2 below for a number that does not parse as
    // a whole.
    EXPECT_EQ(os::RunProcess(OS_TEST_REG_TOOL,
                             {"--root", root.Path().string(), "get", "HKLM\\SOFTWARE\\NONE", "X"}),
              1);
    EXPECT_EQ(os::RunProcess(OS_TEST_REG_TOOL, {"--root", root.Path().string(), "set", "HKLM\\SOFTWARE\\X",
                                                "N", "integer", "12abc"}),
              2);
}

} // namespace
