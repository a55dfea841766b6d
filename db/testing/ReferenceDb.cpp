/*
 * Gives each object its own folder and database copy, so changes made through one do not reach
 * another or the template.
 */
#include "db/testing/ReferenceDb.h"

#include <atomic>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tsql::testing {

namespace {
std::atomic<int> g_counter{0};
}

std::string ReferenceDb::TemplatePath() {
    if (const char* p = std::getenv("CORVALT_REFERENCE_DB")) return p;
    return CORVALT_REFERENCE_DB;
}

ReferenceDb::ReferenceDb(ConnectionOptions options) : options_(std::move(options)) {
    fs::path dir = fs::temp_directory_path() /
                   ("corvalt_refdb_" + std::to_string(::getpid()) + "_" + std::to_string(g_counter++));
    // A folder left by an earlier process with the same id would make copy_file throw on the
    // existing file.
    fs::remove_all(dir);
    fs::create_directories(dir);
    dir_ = dir.string();
    path_ = (dir / "clinic.db").string();
    fs::copy_file(TemplatePath(), path_);
    if (options_.databaseName.empty()) options_.databaseName = "clinic";
    options_.create = false;
    con_ = Connection::Open(path_, options_);
}

ReferenceDb::~ReferenceDb() {
    // The connection closes before its file is deleted; the error code keeps a failed removal from
    // throwing out of the destructor.
    con_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

std::unique_ptr<Connection> ReferenceDb::Connect() const {
    return Connection::Open(path_, options_);
}

} // namespace tsql::testing
