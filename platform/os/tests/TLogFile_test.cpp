/*
 * Checks the log file's content byte by byte under a fake clock, so that the time stamps are
 * exact. Each Add puts its line at the front, and the file is read back at once to show that
 * nothing waits in a buffer. The remaining tests cover the stamp formats, the size limit, a folder
 * that does not exist and line breaks within a text.
 */
#include "os/TLogFile.h"

#include "TempRoot.h"
#include "os/Clock.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::string ReadAll(const std::filesystem::path& p) {
    // Binary mode keeps CR LF as written, which the exact comparisons rely on.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class LogFileTest : public ::testing::Test {
protected:
    TempRoot root;
    os::FakeClock clock;
    // Declared after the clock it refers to, so it is destroyed first.
    os::ScopedClock installed{clock};
    void SetUp() override {
        clock.SetLocalDateTime(rtl::EncodeDateTime(2024, 5, 1, 18, 5, 9, 42));
        os::ForceDirectories("c:\\corvalt\\logs");
    }
};

TEST_F(LogFileTest, NewestLineFirstAndWrittenAfterEachLine) {
    os::TLogFile log("c:\\corvalt\\logs\\server.log");
    log.Add("Сервер запущен");
    EXPECT_EQ(ReadAll(log.File()), "20240501 18:05:09 > Сервер запущен\r\n");
    // 61 seconds after 18:05:09 is 18:06:10.
    clock.AdvanceMs(61000);
    log.Add("second");
    EXPECT_EQ(ReadAll(log.File()), "20240501 18:06:10 > second\r\n20240501 18:05:09 > Сервер запущен\r\n");

    // Another spelling of the same path must reach the same file.
    os::TLogFile reloaded("C:\\CORVALT\\LOGS\\SERVER.LOG");
    ASSERT_TRUE(reloaded.Load());
    EXPECT_EQ(reloaded.Lines().size(), 2u);
    EXPECT_EQ(reloaded.Lines()[0], "20240501 18:06:10 > second");
}

TEST_F(LogFileTest, LineFormats) {
    EXPECT_EQ(os::TLogFile::Format(os::TLogFile::Stamp::Console, "x"), "20240501 18:05:09 > x");
    EXPECT_EQ(os::TLogFile::Format(os::TLogFile::Stamp::Bracketed, "Служба запущена"),
              "[01.05.2024 18:05:09] -> Служба запущена");
    EXPECT_EQ(os::TLogFile::Format(os::TLogFile::Stamp::Precise, "x"), "2024.05.01 18:05:09.042 -> x");
    EXPECT_EQ(os::TLogFile::Format(os::TLogFile::Stamp::None, "x"), "x");
}

TEST_F(LogFileTest, OldestLinesFallOffPastTheLimit) {
    os::TLogFile log("c:\\corvalt\\logs\\bounded.log", os::TLogFile::Stamp::None, 100);
    for (int i = 0; i < 50; ++i)
        log.Add("line " + std::to_string(i)); // 6-7 bytes + CR LF each
    const std::string text = ReadAll(log.File());
    EXPECT_LE(text.size(), 100u);
    // Searching backwards from position 0 can match only at the very start.
    EXPECT_EQ(text.rfind("line 49\r\n", 0), 0u);
    EXPECT_EQ(text.find("line 0\r\n"), std::string::npos);
    EXPECT_EQ(log.Lines().front(), "line 49");
    // A single line larger than the limit is still kept: the newest line is never lost.
    log.Add(std::string(300, 'x'));
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(LogFileTest, AMissingFolderIsIgnoredAndCounted) {
    os::TLogFile log("c:\\nowhere\\x.log");
    log.Add("lost");
    EXPECT_EQ(log.WriteFailures(), 1);
    // The line stays in memory although the write failed.
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_FALSE(log.Load());
}

TEST_F(LogFileTest, LineBreaksInsideATextStayOnOneLine) {
    os::TLogFile log("c:\\corvalt\\logs\\one.log", os::TLogFile::Stamp::None);
    log.Add("a\r\nb");
    // CR and LF each become one space, hence two.
    EXPECT_EQ(ReadAll(log.File()), "a  b\r\n");
}

} // namespace
