#pragma once
// TADOQuery, TADOTable and TADOCommand: statements on a TADOConnection.
//
// TADOQuery is a dataset over the result of its SQL: Open runs the batch and keeps its last result
// set; ExecSQL runs it without one (RowsAffected). Parameters are the :name placeholders of SQL
// (refreshed when SQL changes, values kept by name) and travel as parameters, never as text.
// Records edited and posted on an open query are written to the base table at once (the same
// resolution as a provider's), and deleted ones deleted. A query either uses a shared connection
// (SetConnection) or one of its own from SetConnectionString.
//
// As a provider's dataset it implements IProviderSupport: the client's command text replaces SQL,
// the base table is the first table of the FROM clause (else the base table of the result columns),
// keys come from the engine's catalog.

#include "ado/SqlText.h"
#include "ado/TADOConnection.h"
#include "data/IProviderSupport.h"
#include "data/TDataSet.h"

#include <memory>

namespace ado {

class TADOQuery : public data::TDataSet, public data::IProviderSupport {
public:
    explicit TADOQuery(std::string name = {});
    ~TADOQuery() override;

    TADOConnection* Connection() const { return connection_; }
    void SetConnection(TADOConnection* connection);
    // A connection of the query's own.
    void SetConnectionString(std::string text);
    std::string ConnectionString() const;

    TSQLStrings& SQL() { return sql_; }
    data::TParams& Parameters() { return params_; }
    bool ParamCheck() const { return paramCheck_; }
    void SetParamCheck(bool v) { paramCheck_ = v; }
    int CommandTimeout() const { return commandTimeout_; }
    void SetCommandTimeout(int seconds) { commandTimeout_ = seconds; }
    int RowsAffected() const { return rowsAffected_; }
    int ExecSQL();
    bool Prepared() const { return prepared_; }
    void SetPrepared(bool v) { prepared_ = v; }
    const std::vector<std::string>& Messages() const { return messages_; }

    // IProviderSupport
    void PSSetCommandText(const std::string& commandText) override;
    const std::string& PSGetCommandText() const override { return sql_.Text(); }
    data::TParams PSGetParams() const override { return params_; }
    void PSSetParams(const data::TParams& params) override;
    void PSExecute() override { ExecSQL(); }
    int PSExecuteStatement(const std::string& sql, const data::TParams& params) override;
    std::string PSGetTableName() const override;
    const std::vector<std::string>& PSGetKeyFields(const std::string& tableName) override;
    bool PSOpenStreaming(data::IRowStream& rows) override;
    void PSStartTransaction() override;
    void PSEndTransaction(bool commit) override;
    bool PSInTransaction() const override;

protected:
    void InternalOpen() override;
    void InternalPost(bool inserting) override;
    void InternalDelete() override;
    virtual const std::string& StatementText() const { return sql_.Text(); }
    TADOConnection& Conn() const;

private:
    void RefreshParams();
    // The field definitions are those the columns make (as the last open made them).
    bool DefinitionsMatch(const std::vector<ColumnInfo>& columns);

    TADOConnection* connection_ = nullptr;
    std::unique_ptr<TADOConnection> own_;
    TSQLStrings sql_;
    data::TParams params_;
    bool paramCheck_ = true;
    bool prepared_ = false;
    int commandTimeout_ = 30;
    int rowsAffected_ = -1;
    data::IRowStream* streamTo_ = nullptr; // while PSOpenStreaming opens: where the rows go
    std::string resultTable_;
    std::vector<std::string> messages_;
    mutable std::vector<std::pair<std::string, std::string>>
        tablesOfTexts_; // the last statements, their tables
    mutable std::size_t nextTableOfText_ = 0; // the place the next one takes
};

// A table opened whole: "select * from <TableName>".
class TADOTable : public TADOQuery {
public:
    using TADOQuery::TADOQuery;
    const std::string& TableName() const { return tableName_; }
    void SetTableName(std::string name);

protected:
    const std::string& StatementText() const override;

private:
    std::string tableName_;
    mutable std::string statement_; // the statement of the table's name, made at each call
};

// A statement without a dataset.
class TADOCommand {
public:
    explicit TADOCommand(std::string name = {}) : name_(std::move(name)) {}
    TADOConnection* Connection() const { return connection_; }
    void SetConnection(TADOConnection* c) { connection_ = c; }
    const std::string& CommandText() const { return commandText_; }
    void SetCommandText(std::string text);
    data::TParams& Parameters() { return params_; }
    int CommandTimeout() const { return commandTimeout_; }
    void SetCommandTimeout(int seconds) { commandTimeout_ = seconds; }
    int Execute(); // rows affected

private:
    std::string name_;
    TADOConnection* connection_ = nullptr;
    std::string commandText_;
    data::TParams params_;
    int commandTimeout_ = 30;
};

} // namespace ado
