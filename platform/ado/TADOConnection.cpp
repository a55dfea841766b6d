/*
 * Runs SQL with :name parameters over one driver, which is opened from the connection string when
 * first needed. The driver pointer is the state: set means connected, null means closed. Run
 * translates the parameters, sends the batch and copies output values back; the Execute overloads
 * and the transaction methods are thin callers of it, and the nesting level is asked from the
 * driver rather than counted here.
 */
#include "ado/TADOConnection.h"

#include "ado/SqlText.h"

namespace ado {

TADOConnection::TADOConnection(std::string name) : name_(std::move(name)) {}

// Close runs event handlers that may throw, and an exception leaving a destructor would end the
// program.
TADOConnection::~TADOConnection() {
    try {
        Close();
    } catch (...) {
    }
}

void TADOConnection::SetConnectionString(std::string text) {
    if (text == connectionString_) return;
    Close();
    connectionString_ = std::move(text);
}

void TADOConnection::Open() {
    if (driver_) return;
    if (BeforeConnect) BeforeConnect(*this);
    // Parsed after BeforeConnect has run, so a handler can still change the connection string.
    ado::ConnectionString cs = ado::ConnectionString::Parse(connectionString_);
    driver_ = OpenDriver(cs, connectionTimeout_);
    if (AfterConnect) AfterConnect(*this);
}

void TADOConnection::Close() {
    if (!driver_) return;
    if (BeforeDisconnect) BeforeDisconnect(*this);
    // An open transaction ends with the connection, as the server rolls it back.
    try {
        // One rollback ends all nesting levels. A failure here is swallowed, since a broken
        // connection must still be released below.
        if (driver_->TranCount() > 0) {
            std::vector<DriverParam> none;
            driver_->Execute("if @@trancount > 0 rollback transaction", none, commandTimeout_);
        }
    } catch (const rtl::Exception&) {
    }
    driver_.reset();
    if (AfterDisconnect) AfterDisconnect(*this);
}

Driver& TADOConnection::GetDriver() {
    Open();
    return *driver_;
}

BatchResults TADOConnection::Run(const std::string& sql, data::TParams* params, int timeoutSeconds,
                                 data::IRowStream* rows) {
    Driver& d = GetDriver();
    std::vector<std::pair<std::string, std::string>> names;
    std::string batch = TranslateParams(sql, names);
    std::vector<DriverParam> dp;
    dp.reserve(names.size());
    for (auto& [name, var] : names) {
        DriverParam p;
        p.name = var;
        if (params) {
            if (data::TParam* tp = params->FindParam(name)) {
                p.type = tp->DataType;
                p.value = tp->Value;
                p.output = tp->ParamType == data::TParamType::ptOutput ||
                           tp->ParamType == data::TParamType::ptInputOutput;
            }
        }
        // A name without a matching parameter, or one with an empty value, is sent as Null, so
        // each variable of the batch is bound.
        if (p.value.IsEmpty()) p.value = rtl::Null();
        dp.push_back(std::move(p));
    }
    BatchResults r =
        rows ? d.ExecuteStreaming(batch, dp, timeoutSeconds, *rows) : d.Execute(batch, dp, timeoutSeconds);
    // dp[i] was made from names[i], so the index leads from an output value back to its parameter.
    if (params)
        for (std::size_t i = 0; i < names.size(); ++i)
            if (dp[i].output)
                if (data::TParam* tp = params->FindParam(names[i].first)) tp->Value = dp[i].value;
    return r;
}

int TADOConnection::Execute(const std::string& sql) {
    BatchResults r = Run(sql, nullptr, commandTimeout_);
    return static_cast<int>(r.rowsAffected);
}

int TADOConnection::Execute(const std::string& sql, data::TParams& params) {
    BatchResults r = Run(sql, &params, commandTimeout_);
    return static_cast<int>(r.rowsAffected);
}

int TADOConnection::BeginTrans() {
    Run("begin transaction", nullptr, commandTimeout_);
    return driver_->TranCount();
}

void TADOConnection::CommitTrans() {
    // Refused here, without a round trip; a closed connection is not opened just to find no
    // transaction.
    if (!driver_ || driver_->TranCount() == 0) throw EADOError("No transaction is active", 3902, 16);
    Run("commit transaction", nullptr, commandTimeout_);
}

void TADOConnection::RollbackTrans() {
    if (!driver_ || driver_->TranCount() == 0) throw EADOError("No transaction is active", 3903, 16);
    Run("rollback transaction", nullptr, commandTimeout_);
}

bool TADOConnection::InTransaction() {
    return driver_ && driver_->TranCount() > 0;
}

const std::vector<std::string>& TADOConnection::PrimaryKey(const std::string& table) {
    return GetDriver().PrimaryKey(table);
}

} // namespace ado
