#pragma once
// TADOConnection: a database connection opened from an ADO connection string (ado/Driver.h tells
// which driver a string selects). Errors raise EADOError with the driver's message; a password never
// appears in a message (MaskedConnectionString shows the string with asterisks).
//
// The embedded engine has no logins: User ID and Password are accepted and not checked; the
// CommandTimeout is kept for the SQL Server driver.

#include "ado/Driver.h"
#include "data/TParams.h"

#include <functional>
#include <memory>
#include <string>

namespace ado {

class TADOConnection {
public:
    explicit TADOConnection(std::string name = {});
    ~TADOConnection();
    TADOConnection(const TADOConnection&) = delete;
    TADOConnection& operator=(const TADOConnection&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& ConnectionString() const { return connectionString_; }
    void SetConnectionString(std::string text); // closes an open connection
    std::string MaskedConnectionString() const { return MaskPassword(connectionString_); }

    void Open();
    void Close();
    bool Connected() const { return driver_ != nullptr; }
    void SetConnected(bool v) { v ? Open() : Close(); }
    int CommandTimeout() const { return commandTimeout_; }
    void SetCommandTimeout(int seconds) { commandTimeout_ = seconds; }
    int ConnectionTimeout() const { return connectionTimeout_; }
    void SetConnectionTimeout(int seconds) { connectionTimeout_ = seconds; }
    bool LoginPrompt() const { return loginPrompt_; }
    void SetLoginPrompt(bool v) { loginPrompt_ = v; }
    bool KeepConnection() const { return keepConnection_; }
    void SetKeepConnection(bool v) { keepConnection_ = v; }

    // Runs a batch without a result; returns the rows affected (-1 when no statement reported any).
    int Execute(const std::string& sql);
    int Execute(const std::string& sql, data::TParams& params);

    int BeginTrans(); // the nesting level
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction();

    std::function<void(TADOConnection&)> BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;

    // For datasets and commands: runs a statement with :name parameters (opening the connection); given
    // rows, the rows of its result sets go there as they come (Driver::ExecuteStreaming).
    BatchResults Run(const std::string& sql, data::TParams* params, int timeoutSeconds,
                     data::IRowStream* rows = nullptr);
    const std::vector<std::string>& PrimaryKey(const std::string& table); // lives until the next call
    Driver& GetDriver();

private:
    std::string name_;
    std::string connectionString_;
    std::unique_ptr<Driver> driver_;
    int commandTimeout_ = 30;
    int connectionTimeout_ = 15;
    bool loginPrompt_ = true;
    bool keepConnection_ = true;
};

} // namespace ado
