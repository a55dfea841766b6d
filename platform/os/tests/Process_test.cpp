/*
 * Starts real child programs and checks their exit codes, records what the desktop opener passes
 * on, and asks for the user and computer names. The first two tests create a TempRoot before
 * anything else, so the paths they use lie under a temporary data root that goes away with the
 * test.
 */
#include "os/Process.h"

#include "TempRoot.h"

#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(Process, ArgumentsNeverPassThroughAShell) {
    TempRoot root;
    const auto marker = root.Path() / "marker";
    // Were this run by a shell, the argument would create the marker file.
    const std::string hostile = "x; touch " + marker.string() + " $(touch " + marker.string() + ")";
    EXPECT_EQ(os::RunProcess("/bin/true", {hostile}), 0);
    EXPECT_FALSE(std::filesystem::exists(marker));
    // Here the shell is the program itself, and its exit code 3 comes back unchanged.
    EXPECT_EQ(os::RunProcess("/bin/sh", {"-c", "exit 3"}), 3);
    EXPECT_THROW(os::StartProcess("/nonexistent/program", {}), os::EProcessError);
}

TEST(Process, DesktopHandlerIsRecordedInTests) {
    TempRoot root;
    std::vector<std::string> opened;
    auto previous = os::SetDesktopHandler([&](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    EXPECT_TRUE(os::ShellOpen("https://example.org/a?b=1"));
    EXPECT_TRUE(os::ShellOpen("C:\\CORVALT\\TMP\\report.doc"));
    EXPECT_TRUE(os::ShellOpen("mailto:clinic@example.org"));
    EXPECT_FALSE(os::ShellOpen(""));
    EXPECT_FALSE(os::ShellOpen("FILE:///etc/passwd")); // outside the data root: refused
    // Restored before the first ASSERT, which could leave the test while the handler still refers
    // to these locals.
    os::SetDesktopHandler(previous);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], "https://example.org/a?b=1");
    EXPECT_EQ(opened[1], (root.Path() / "c/CORVALT/TMP/report.doc").string());
    EXPECT_EQ(opened[2], "mailto:clinic@example.org");
}

TEST(Process, UserAndComputerNames) {
    EXPECT_FALSE(os::UserName().empty());
    EXPECT_FALSE(os::ComputerName().empty());
}

} // namespace
