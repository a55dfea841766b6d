/*
 * Checks a log that collects lines in memory and writes them to a text file: how the file name is
 * put together, the order and time stamp of the lines, and what remains after a save that fails.
 * The fixture empties a temporary data root before and after each test, so Windows paths such as
 * c:\corvalt\logs map to a folder of this run. It also fixes the clock at 2026-03-07 09:05:02,
 * which lets the stamps be compared as plain text.
 */
#include "common/foundation/TmkHistoryLogs.h"

#include "os/Paths.h"
#include "rtl/DateTime.h"
#include "rtl/Encoding.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using common::TmkHistoryLogs;

class HistoryLogsTest : public ::testing::Test {
protected:
    std::filesystem::path root;
    std::unique_ptr<os::ScopedDataRoot> scoped;
    void SetUp() override {
        // The process id keeps two runs at the same time from deleting each other's folder.
        root = std::filesystem::temp_directory_path() / ("common_logs_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        scoped = std::make_unique<os::ScopedDataRoot>(root);
        rtl::SetNowHook([] { return rtl::EncodeDateTime(2026, 3, 7, 9, 5, 2, 0); });
    }
    void TearDown() override {
        rtl::SetNowHook(nullptr);
        scoped.reset();
        std::filesystem::remove_all(root);
    }
    static std::string Read(const std::string& windowsPath) {
        std::ifstream in(os::MapPath(windowsPath), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(HistoryLogsTest, FileNames) {
    struct Case {
        // A null folder or file leaves the component's own default in place, while an empty string
        // replaces it.
        const char* folder;
        const char* file;
        // The ending is compared by case: "bot.log" stays as it is, but "bot.LOG" becomes
        // "bot.LOG.log".
        const char* result;
    } cases[] = {
        {nullptr, nullptr, "c:\\corvalt\\logs\\mylogsTelega.log"},
        {"c:\\corvalt\\logs\\", "bot.log", "c:\\corvalt\\logs\\bot.log"},
        {"c:\\corvalt\\logs", "bot.LOG", "c:\\corvalt\\logs\\bot.LOG.log"},
        {"", "", "c:\\mylog.log"},
        {"d:\\x", "log", "d:\\x\\log.log"},
    };
    for (const auto& c : cases) {
        TmkHistoryLogs log(nullptr);
        if (c.folder) log.Folder = c.folder;
        if (c.file) log.FileName = c.file;
        EXPECT_EQ(log.GetLogFileName(), c.result);
    }
}

TEST_F(HistoryLogsTest, LinesNewestFirstWithTimeAndSavedOnRequestOrAfterEveryLine) {
    // The folder has to exist beforehand, because saving does not create it.
    std::filesystem::create_directories(os::MapPath("c:\\corvalt\\logs"));
    TmkHistoryLogs log(nullptr);
    EXPECT_TRUE(log.WithTime);
    EXPECT_FALSE(log.AutoSave);
    log.AddLog("первая");
    log.WithTime = false;
    log.AddLog("second");
    // A line added without the time still gets the " > " in front.
    EXPECT_EQ(log.Lines().ToVector(), (std::vector<std::string>{" > second", "20260307 09:05:02 > первая"}));
    EXPECT_FALSE(std::filesystem::exists(os::MapPath(log.GetLogFileName())));
    log.SaveLog();
    // The file is in code page 1251, and the last line ends with a line break too.
    EXPECT_EQ(Read(log.GetLogFileName()), rtl::Utf8ToCp1251(" > second\r\n20260307 09:05:02 > первая\r\n"));

    log.AutoSave = true;
    log.AddLog("third");
    EXPECT_EQ(Read(log.GetLogFileName()),
              rtl::Utf8ToCp1251(" > third\r\n > second\r\n20260307 09:05:02 > первая\r\n"));
    log.SetCaption("Журнал");
    EXPECT_EQ(log.Caption(), "Журнал");
}

TEST_F(HistoryLogsTest, AFailedSaveIsShownAndTheLinesStay) {
    TmkHistoryLogs log(nullptr);
    log.Folder = "c:\\no\\such\\folder";
    log.AutoSave = true;
    vcl::TDialogScript script;
    // Answers the error message that the automatic save brings up.
    script.Answer(vcl::mrOk);
    log.AddLog("kept");
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].Request.Icon, vcl::TDialogIcon::Error);
    EXPECT_EQ(log.Lines().Count(), 1);
    EXPECT_FALSE(std::filesystem::exists(os::MapPath("c:\\no\\such\\folder"))) << "the folder is never made";
}

} // namespace
