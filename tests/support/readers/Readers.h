#pragma once
// Runs the programs that people open our files with, so that tests compare what those programs see with
// what was written. A test whose reader is missing skips with a message, and fails when CI=true (CI
// installs every reader through scripts/deps.sh).

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace test {

// True when CI=true is set.
bool InCi();
// True when the program is on the PATH (or is an existing absolute path).
bool HaveProgram(const std::string& program);
// True when Debian's /usr/bin/python3 imports the module.
bool HavePythonModule(const std::string& module);

struct RunResult {
    int status = -1; // exit code, or -1 when the program could not run or died of a signal
    std::string out;
    std::string err;
};
// Runs argv (no shell) with LC_ALL=C.UTF-8, feeding input on stdin, and collects both outputs.
RunResult Run(const std::vector<std::string>& argv, const std::string& input = {});
// Runs a Python program with /usr/bin/python3; extra arguments land in sys.argv[1:].
RunResult Python(const std::string& program, const std::vector<std::string>& args = {});

// LibreOffice headless: converts file into outDir as the filter says ("csv:Text - txt - csv
// (StarCalc):..." or "ods", "xls"), with a user profile of its own so that parallel runs do not clash.
// Returns the result of the run.
RunResult Soffice(const std::filesystem::path& file, const std::string& filter, const std::filesystem::path& outDir);
// Every sheet of a spreadsheet as LibreOffice shows it (formatted, UTF-8, "," separated): the CSV text of
// each sheet by its name. Fails the test (and returns none) when the conversion fails.
std::map<std::string, std::string> SofficeSheetsAsCsv(const std::filesystem::path& file,
                                                      const std::filesystem::path& workDir);
// A CSV text as rows of fields (quotes removed).
std::vector<std::vector<std::string>> ParseCsv(const std::string& text);

} // namespace test

#define CORVALT_REQUIRE(have, what)                                                                    \
    do {                                                                                               \
        if (!(have)) {                                                                                 \
            if (::test::InCi()) FAIL() << what << " is missing (scripts/deps.sh installs it)";         \
            GTEST_SKIP() << what << " is missing: install it with scripts/deps.sh to run this test";   \
        }                                                                                              \
    } while (0)
#define CORVALT_REQUIRE_PROGRAM(program) CORVALT_REQUIRE(::test::HaveProgram(program), program)
#define CORVALT_REQUIRE_PYTHON_MODULE(module) \
    CORVALT_REQUIRE(::test::HavePythonModule(module), "python3 module " module)
