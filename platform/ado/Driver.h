#pragma once
// The drivers under ADO connections. A connection string's Data Source chooses one:
// - a path, a "file:" URL or a drive path opens the embedded T-SQL engine's database file; when the
//   path names a folder, Initial Catalog names the file inside it (<folder>/<catalog>.db);
// - anything else (host, host,port, host\instance) is a SQL Server.
// Batches carry parameters as @name; results come back whole, one result set after another.

#include "ado/ConnectionString.h"
#include "data/Cell.h"
#include "data/FieldTypes.h"
#include "data/IProviderSupport.h"
#include "rtl/Exception.h"
#include "rtl/Variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ado {

// A database error with SQL Server's number and severity.
class EADOError : public rtl::EDatabaseError {
public:
    EADOError(std::string message, int number = 0, int severity = 16)
        : EDatabaseError(std::move(message)), number_(number), severity_(severity) {}
    int Number() const { return number_; }
    int Severity() const { return severity_; }

private:
    int number_;
    int severity_;
};

struct ColumnInfo {
    std::string name;
    data::TFieldType type = data::TFieldType::ftUnknown;
    int size = 0, precision = 0, scale = 0;
    bool nullable = true;
    bool identity = false;
    std::string baseTable, baseColumn; // "dbo.Clients", "Name" when the column comes straight from a table
};

struct ResultSet {
    // shared with the result sets of the same columns before (a statement run again)
    std::shared_ptr<const std::vector<ColumnInfo>> columns;
    std::vector<data::CellRow> rows; // cells by the columns' field types (data/Cell.h)
};

struct BatchResults {
    std::vector<ResultSet> sets;
    std::vector<std::string> messages;
    std::int64_t rowsAffected = -1; // the last INSERT/UPDATE/DELETE count; -1 when none ran
};

struct DriverParam {
    std::string name; // without '@'
    data::TFieldType type = data::TFieldType::ftUnknown;
    rtl::Variant value;
    bool output = false;
};

class Driver {
public:
    virtual ~Driver();
    // Runs a batch; raises EADOError with the batch's first error.
    virtual BatchResults Execute(const std::string& batch, std::vector<DriverParam>& params,
                                 int timeoutSeconds) = 0;
    // The same with the rows of each result set going to rows as they come, not into the result (whose
    // sets come with their columns and no rows). This default runs the batch whole and hands its rows
    // over after it.
    virtual BatchResults ExecuteStreaming(const std::string& batch, std::vector<DriverParam>& params,
                                          int timeoutSeconds, data::IRowStream& rows);
    // The answer lives until the next call of PrimaryKey on this driver.
    virtual const std::vector<std::string>& PrimaryKey(const std::string& table) = 0;
    virtual int TranCount() = 0;
    virtual std::string Description() const = 0; // for messages; never holds a password
};

enum class DriverKind { Embedded, SqlServer };
DriverKind KindOf(const ConnectionString& cs);
// The database file an embedded connection string names (raises for a bad catalog name).
std::string EmbeddedPath(const ConnectionString& cs);
std::unique_ptr<Driver> OpenDriver(const ConnectionString& cs, int connectionTimeoutSeconds);

// The field type of SQL Server's type names as ADO reports them ("int", "nvarchar", "decimal", ...).
data::TFieldType FieldTypeOfSqlType(std::string_view typeName, int length, int precision, int scale,
                                    bool identity);

} // namespace ado
