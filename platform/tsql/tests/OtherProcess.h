#pragma once
// Runs a script in another process: the tsql shell (TSQL_SHELL, the test program's definition) on the
// same database file, as another program of the machine writes it.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

extern char** environ;

namespace tsql::testing {

inline void RunInOtherProcess(const std::string& db, const std::filesystem::path& dir, const std::string& script) {
    const std::filesystem::path file = dir / "other_process.sql";
    std::ofstream(file) << script << "\n";
    std::string shell = TSQL_SHELL, dbArg = db, scriptArg = file.string();
    char* argv[] = {shell.data(),
                    const_cast<char*>("--db"),
                    dbArg.data(),
                    const_cast<char*>("-q"),
                    const_cast<char*>("-b"),
                    scriptArg.data(),
                    nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, shell.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << script;
}

} // namespace tsql::testing
