// tsql [--db FILE] [--attach NAME=FILE ...] [-b] [-q] [--unsynced] [SCRIPT.sql ...]
// Runs T-SQL scripts against a database file of the embedded engine. Scripts are split at lines that hold
// only GO; each batch's result sets go to standard output as a TAB-separated header line, one line per
// row and an empty line; PRINT text goes to standard output; errors go to standard error as
// "Msg N, Level L, State S, Line X" and the message. With -b the shell stops at the first failing batch
// and exits with 1; -q writes errors only. --unsynced leaves each commit unsynced (the file is synced when
// its log is written back at the end): for building a database file from scripts, which is made again
// from them when a crash cuts it short.

#include "tsql/Connection.h"
#include "tsql/ScriptRunner.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

int Usage() {
    std::cerr << "usage: tsql [--db FILE] [--attach NAME=FILE ...] [-b] [-q] [--unsynced] [SCRIPT.sql ...]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string dbPath = ":memory:";
    std::vector<std::pair<std::string, std::string>> attach;
    std::vector<std::string> scripts;
    bool stopOnError = false;
    bool quiet = false; // errors only (the database loader)
    tsql::ConnectionOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--db" && i + 1 < argc)
            dbPath = argv[++i];
        else if (a == "--attach" && i + 1 < argc) {
            std::string v = argv[++i];
            size_t eq = v.find('=');
            if (eq == std::string::npos) return Usage();
            attach.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a == "-b")
            stopOnError = true;
        else if (a == "-q")
            quiet = true;
        else if (a == "--unsynced")
            options.durableCommits = false;
        else if (a == "-h" || a == "--help")
            return Usage();
        else if (!a.empty() && a[0] == '-' && a != "-")
            return Usage();
        else
            scripts.push_back(a);
    }
    std::ios::sync_with_stdio(false);
    try {
        auto con = tsql::Connection::Open(dbPath, options);
        for (const auto& [name, file] : attach)
            con->Attach(name, file);
        if (scripts.empty()) scripts.push_back("-");
        for (const auto& script : scripts) {
            std::string text;
            if (script == "-") {
                std::stringstream ss;
                ss << std::cin.rdbuf();
                text = ss.str();
            } else {
                std::ifstream in(script, std::ios::binary);
                if (!in) {
                    std::cerr << "tsql: cannot open " << script << "\n";
                    return 1;
                }
                std::stringstream ss;
                ss << in.rdbuf();
                text = ss.str();
            }
            std::ostringstream discard;
            if (tsql::RunScript(*con, text, quiet ? static_cast<std::ostream&>(discard) : std::cout,
                                std::cerr, stopOnError) > 0 &&
                stopOnError)
                return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "tsql: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
