// The conformance suite: every cases/NAME.sql runs in a fresh database through the shell's script runner;
// its standard output and standard error (in order) must equal cases/NAME.out.
// TSQL_UPDATE_CASES=1 writes the .out files instead (review them before committing).

#include "tsql/ScriptRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are, so line ends count in the comparison. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(TSQL_CASES_DIR))
        if (e.path().extension() == ".sql") names.push_back(e.path().stem().string());
    // The directory is listed in no fixed order; sorting gives the cases the same order in each
    // run.
    std::sort(names.begin(), names.end());
    return names;
}

class Conformance : public ::testing::TestWithParam<std::string> {};

TEST_P(Conformance, OutputMatches) {
    fs::path dir = TSQL_CASES_DIR;
    std::string name = GetParam();
    fs::path tmp =
        fs::temp_directory_path() / ("tsql_case_" + name + "_" + std::to_string(::getpid()) + ".db");
    fs::remove(tmp);
    std::string actual;
    {
        // The fixed clock lets a script print the current time and still match its .out file.
        auto con = tsql::Connection::Open(
            tmp.string(), {.create = true, .busyTimeoutMs = 1000, .databaseName = "clinic", .now = [] {
                               return tsql::MakeTicks(2024, 3, 15, 10, 20, 30, 1230000);
                           }});
        std::ostringstream out;
        // One stream takes both output and errors, which keeps them in the order they were
        // written.
        tsql::RunScript(*con, ReadFile(dir / (name + ".sql")), out, out, false);
        actual = out.str();
    }
    // The block above has closed the connection by now, so its files are free to be removed.
    for (const char* ext : {"", "-wal", "-shm"})
        fs::remove(tmp.string() + ext);
    fs::path expectedPath = dir / (name + ".out");
    // Returning here skips the comparison: in this mode a case passes whatever it printed.
    if (std::getenv("TSQL_UPDATE_CASES")) {
        std::ofstream(expectedPath, std::ios::binary) << actual;
        return;
    }
    ASSERT_TRUE(fs::exists(expectedPath)) << "missing " << expectedPath;
    EXPECT_EQ(ReadFile(expectedPath), actual) << "case " << name;
}

// The case's file name becomes part of the test's name, so it should hold just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Conformance, ::testing::ValuesIn(CaseNames()),
                         [](const auto& info) { return info.param; });

} // namespace
