#pragma once
// Test support: a fresh copy of the reference database (built from db/ at build time) per test.
//
//   #include "db/testing/ReferenceDb.h"
//   tsql::testing::ReferenceDb db;             // copies the template into a temporary folder
//   auto res = db.Con().Query("select dbo.fn_base64_decode('QUJD')");
//
// The copy and its folder are removed when the object goes; copying takes a few milliseconds.

#include "tsql/Connection.h"

#include <memory>
#include <string>

namespace tsql::testing {

class ReferenceDb {
public:
    explicit ReferenceDb(ConnectionOptions options = {});
    ~ReferenceDb();
    ReferenceDb(const ReferenceDb&) = delete;
    ReferenceDb& operator=(const ReferenceDb&) = delete;

    const std::string& Path() const { return path_; }
    // The connection opened with the copy.
    Connection& Con() { return *con_; }
    // Another connection to the same copy (for other threads).
    std::unique_ptr<Connection> Connect() const;

    // The template the copies come from.
    static std::string TemplatePath();

private:
    std::string dir_, path_;
    ConnectionOptions options_;
    std::unique_ptr<Connection> con_;
};

} // namespace tsql::testing
