#pragma once
// The embedded T-SQL engine: a connection to a database file that runs T-SQL batches with SQL Server's
// semantics on top of SQLite.
//
// Usage:
//   auto con = tsql::Connection::Open("/data/clinic.db");          // creates the file when missing
//   con->Attach("KLADR", "/data/kladr.db");                        // three-part names KLADR.dbo.X
//   tsql::BufferedSink sink;
//   std::vector<tsql::Parameter> params{{"@id", tsql::SqlType::Of(tsql::TypeId::Int), tsql::Value::Int(5)}};
//   con->Execute("select * from dbo.Clients where id = @id", params, sink);
//
// Execute() never throws for errors of the batch: they arrive at ResultSink::OnError in statement order,
// and the batch goes on after a statement error unless the error aborts the batch (conversion errors,
// unknown objects in a statement, THROW outside TRY, XACT_ABORT ON...), exactly as SQL Server does.
// Errors of the connection itself (the file cannot be opened) throw SqlError.
//
// One connection is used by one thread at a time; open one connection per thread. Many connections and
// processes may share one file (WAL journal, 10 s busy timeout).

#include "tsql/SqlError.h"
#include "tsql/Value.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tsql {

// A result-set column as the client sees it.
struct ColumnMeta {
    std::string name; // SQL Server's name: the alias, the column name, or "" for an unnamed expression
    SqlType type;     // declared type (size, precision, scale inside)
    bool nullable = true;
    bool identity = false;
    std::string baseTable;  // "dbo.Clients" when the column comes straight from a table, else ""
    std::string baseColumn; // the table's column name

    bool operator==(const ColumnMeta&) const = default;
};

// A named batch parameter (as sp_executesql declares it) or an EXEC output value.
struct Parameter {
    std::string name; // "@id"
    SqlType type;
    Value value;
    bool output = false; // written back after the batch
};

// What a sink put beside results the connection kept (docs/tsql.md), made of their rows in its own form:
// it lives and goes with them. kind tells whose form it is (the address of something of that sink's).
struct KeptAside {
    const void* kind = nullptr;
    std::shared_ptr<const void> value;
    size_t bytes = 0; // about what it holds
};

// Receives what a batch produces, in statement order.
class ResultSink {
public:
    virtual ~ResultSink();
    virtual void OnResultSet(const std::vector<ColumnMeta>& columns);
    virtual void OnRow(const std::vector<Value>& row);
    // The same row, for a sink that keeps the values: it may move them out (the engine fills every
    // value of the row anew before the next one). Calls OnRow unless overridden.
    virtual void OnRowToKeep(std::vector<Value>& row);
    // A row of results the connection kept (docs/tsql.md), which the sink must leave as it is: a copy
    // goes to OnRowToKeep unless overridden.
    virtual void OnKeptRow(const std::vector<Value>& row);
    virtual void OnResultEnd(int64_t rowCount);
    virtual void OnMessage(const std::string& text); // PRINT, RAISERROR of severity 10 and below
    virtual void OnError(const SqlError& error);
    virtual void OnRowsAffected(int64_t count); // INSERT/UPDATE/DELETE (also under NOCOUNT)
    // Kept results answer the batch; aside is what a sink put beside them (empty when nothing). True: the
    // sink makes their rows from it, and no OnKeptRow comes (OnResultSet and OnResultEnd still do).
    virtual bool OnKeptBatch(const KeptAside& aside);
    // The rows of a batch went to the sink, all of them, and are kept (just recorded, or answered again
    // with nothing beside them): the sink may put its form of them beside them. Nothing by default.
    virtual void OnKeptAside(KeptAside& aside);
};

// Keeps everything in memory: for tests, small look-ups and the shell.
struct ResultTable {
    std::vector<ColumnMeta> columns;
    std::vector<std::vector<Value>> rows;
};

class BufferedSink : public ResultSink {
public:
    std::vector<ResultTable> results;
    std::vector<std::string> messages;
    std::vector<SqlError> errors;
    std::vector<int64_t> rowsAffected;

    void OnResultSet(const std::vector<ColumnMeta>& columns) override;
    void OnRow(const std::vector<Value>& row) override;
    void OnMessage(const std::string& text) override;
    void OnError(const SqlError& error) override;
    void OnRowsAffected(int64_t count) override;
};

struct BatchOutcome {
    int errorCount = 0;
    bool hasReturnStatus = false; // the batch was a single top-level EXEC
    int returnStatus = 0;
};

// A procedure or function parameter from the catalog.
struct RoutineParameter {
    std::string name; // "@idClient"; "" for a function's return value
    int ordinal = 0;  // 1-based; 0 for the return value
    SqlType type;
    bool output = false;
    bool hasDefault = false;
    std::string typeName; // user-defined table type, else ""
};

// The error of a batch that ran beyond its command time-out (Connection::SetCommandTimeout): "Query
// timeout expired", the number the SQL Server driver reports for it. The batch ends there, and its open
// transaction is rolled back. A batch whose thread's cancel flag is set (rtl/Cancel.h: its client has
// gone, the server stops) ends the same way with SQL Server's error 3980. Neither is caught by TRY.
inline constexpr int kTimeoutErrorNumber = 20003;
// The bound of one value a batch makes or reads (a variable, a parameter, an expression's result, a
// column's value): a larger one ends the batch with error 1101 instead of growing without end.
inline constexpr std::size_t kMaxValueBytes = 128u << 20;

struct ConnectionOptions {
    bool create = true;        // create the file when missing
    int busyTimeoutMs = 10000; // waiting for other writers (cut short by the batch's stop)
    // A commit is on the disk before it is acknowledged, so it survives a power cut or a crash of the
    // system: synced after SQLite's write lock is let go, one sync serving the concurrent sessions'
    // commits (docs/tsql.md). false: no sync at a commit, where the last commits may be lost to such a
    // crash (the file stays sound); for comparisons only.
    bool durableCommits = true;
    // The bound of one value of a batch (kMaxValueBytes); smaller for tests.
    std::size_t maxValueBytes = kMaxValueBytes;
    // The folder BACKUP DATABASE may write into (docs/tsql.md); empty: the process's
    // (SetBackupFolder), and without one the folder of the database file.
    std::string backupFolder{};
    std::string databaseName;  // DB_NAME() and error texts; default: the file name without extension
    // GETDATE(): local time as 100 ns ticks since 0001-01-01; default: the system clock (tests inject theirs)
    std::function<int64_t()> now;
    // The monotonic clock of the command time-out; default: the steady clock (tests inject theirs).
    std::function<std::chrono::steady_clock::time_point()> clock{};
    // Bytes of results a connection keeps to answer a batch of queries run again while the file has not
    // changed (docs/tsql.md): as much as SQLite's page cache of a connection holds; 0 keeps none.
    size_t resultCacheBytes = 2000 * 1024;
    // Bytes of parsed batches, with their translations and SQLite statements, a connection keeps to
    // run texts of the same shape again (docs/tsql.md): besides the 512 most recently used of each
    // kind, the least recently used go first beyond this room, and a batch that takes more than a
    // quarter of it (a long script of literals) is not kept.
    size_t batchCacheBytes = 16 * 1024 * 1024;
    // Statements over variables and literals alone (SET @n = @n + 1, a SELECT without FROM of them)
    // worked out without SQLite where that gives what SQLite gives; false: each one through SQLite, for
    // comparisons only.
    bool directExpressions = true;
};

// What a connection's caches hold now, by their own count (Connection::Caches).
struct CacheFootprint {
    size_t batches = 0;          // parsed batches kept (by text and by shape)
    size_t parseBytes = 0;       // their trees, keys and entries
    size_t translationBytes = 0; // their statements' SQLite texts and metadata
    size_t statementBytes = 0;   // SQLite's prepared statements of them, by SQLite's count
    size_t resultBytes = 0;      // kept results (ConnectionOptions::resultCacheBytes)
    size_t Batches() const { return parseBytes + translationBytes + statementBytes; }
};

// Reuse of the SQLite handles of closed connections. While an instance lives (the application server
// holds one for its sessions), a connection that closes clean leaves its handle, with the file's schema
// already read, to the next connection opened on the same file: that one skips SQLite's schema read,
// most of the opening of a connection to a large database. A handle is kept only when nothing of its
// connection is left in it (no open transaction, no temporary table or table variable, no other
// database attached, no statement alive), and it is taken only for the file it was opened on (the same
// device and inode at the path); the new connection binds its own functions and settings to it, so it
// behaves as one opened afresh. At most 64 are kept (a session's worth of providers), the oldest closed
// first; when the last instance goes, the kept handles are closed.
class ReuseClosedHandles {
public:
    ReuseClosedHandles();
    ~ReuseClosedHandles();
    ReuseClosedHandles(const ReuseClosedHandles&) = delete;
    ReuseClosedHandles& operator=(const ReuseClosedHandles&) = delete;
    // The handles kept now, of the whole process.
    static std::size_t Kept();
};

// Whether the connections of the process keep the results of batches of queries and answer the same
// batches from them (ConnectionOptions::resultCacheBytes): on unless switched off. Off, every batch runs
// on SQLite (what a batch costs when nothing is replayed, for benchmarks).
void SetKeptResults(bool on);
bool KeptResults();

// The folder BACKUP DATABASE writes into for connections that name none (the application server's
// backup folder under its data root); empty: each database file's own folder.
void SetBackupFolder(const std::string& folder);
std::string BackupFolder();

class Connection {
public:
    static std::unique_ptr<Connection> Open(const std::string& path, const ConnectionOptions& options = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Makes another database file reachable as Name.dbo.Object.
    void Attach(const std::string& name, const std::string& path);

    BatchOutcome Execute(std::string_view batch, ResultSink& sink);
    // Runs the batch with named parameters; output parameters receive their values afterwards.
    BatchOutcome Execute(std::string_view batch, std::vector<Parameter>& params, ResultSink& sink);
    // Runs the batch and throws its first error; returns every result set.
    std::vector<ResultTable> Query(std::string_view batch);
    std::vector<ResultTable> Query(std::string_view batch, std::vector<Parameter>& params);

    // Catalog look-ups ("dbo.Clients", "Clients", "[dbo].[Clients]", "KLADR.dbo.X", "#tmp").
    bool ObjectExists(std::string_view name);
    std::vector<ColumnMeta> TableColumns(std::string_view table); // empty when the table is unknown
    // The key columns in key order (none when the table is unknown or has no key); the answer lives until
    // the next call of PrimaryKey on this connection.
    const std::vector<std::string>& PrimaryKey(std::string_view table);
    std::vector<RoutineParameter>
    RoutineParameters(std::string_view routine); // return value first for functions

    int TranCount() const;
    // The time a batch may run from its start, in seconds (ADO's CommandTimeout); 0: no limit (the
    // default).
    void SetCommandTimeout(int seconds);
    // True when a commit of this connection is on the disk before it is acknowledged
    // (ConnectionOptions::durableCommits).
    bool CommitsAreDurable() const;
    // Batches answered from the results kept for them (ConnectionOptions::resultCacheBytes).
    int64_t KeptAnswers() const;
    // What the connection keeps of the batches it ran (ConnectionOptions::batchCacheBytes and
    // resultCacheBytes).
    CacheFootprint Caches() const;
    const std::string& Path() const;
    const std::string& DatabaseName() const;

    struct Impl;

private:
    explicit Connection(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace tsql
