#pragma once
// TmySQL_Work: the SQL executor through which every desktop module reaches the clinic database.
//
// A frame hands it a T-SQL batch and a dataset name; the executor has the application server make the
// provider "ds" + name (late-bound MakeProviderR, then MakeProvider, then MakePr, every failure
// ignored), binds a client dataset to that provider and the executor's RemoteServer, and opens or
// executes the batch. SQL errors of the four batch operations are collected in Errors (newest at the
// top) instead of being raised; the frame looks at ErrorCount or calls ShowErrors.
//
//   OpenQuery(batch, name, ds)  clears Errors; on failure inserts "message\rbatch" at the top, ds closed
//   OpenQueryExepr(batch, ds)   "dsclExepr"; on failure Errors becomes the message alone
//   ExecSQL(batch)              "dsclExeprEx"; on failure Errors becomes "message batch"
//   ExecSQLCollect(batch)       "dsclExdasqlcde"; on failure inserts the message, then the batch above it
//
// Errors keeps growing until OpenQuery clears it or OpenQueryExepr / ExecSQL replace it after a failure.
// Texts put into batches are quoted literals with single quotes doubled; integers are decimal.
//
// The look-ups (NewGUID, GetClinicID, the user and doctor look-ups, configuration values, document codes)
// run their batch on a temporary client dataset and read the first column of the first row; the table
// of their batches and failure behaviour is in TmySQL_Work.cpp. Only exceptions derived from
// rtl::Exception are ever caught.
//
// Generic row insert and update (TmySQL_WorkRows.cpp): with TableName and DefaultDataSet set, the
// executor reads the parameter list of pr_cl_tab_ins_/pr_cl_tab_upd_ + TableName from the database,
// declares one variable per parameter, assigns it the typed literal of the current row's field of the
// same name and calls the procedure; the Insert/Update operations run that batch with ExecSQLCollect.
//
// The executor is used on its owner's thread; nothing in it is shared.

#include "rtl/TStringList.h"
#include "vcl/Classes.h"
#include "vcl/TreeView.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}

namespace common {

class TmySQL_Work : public vcl::TComponent {
public:
    explicit TmySQL_Work(vcl::TComponent* owner);
    ~TmySQL_Work() override;

    // ---- fields
    rtl::TStringList& Errors() { return errors_; }
    const rtl::TStringList& Errors() const { return errors_; }
    // The dataset whose current row feeds the generic row operations; the executor's own one until
    // replaced. A dataset the caller assigns is never freed by the executor.
    data::TClientDataSet* DefaultDataSet() const { return defaultDataSet_; }
    void SetDefaultDataSet(data::TClientDataSet* dataSet);
    std::string TableName;
    std::string Login;
    std::string ClinicId; // the clinic's GUID text (idglobal_Clinic)
    int IDDoctor = 0;
    bool UseIDDoctor = false; // element checks go by doctor id instead of login
    std::string Password;     // held for callers that pass it on; no operation reads it
    std::string UserGroupId;  // first argument of the button check
    // The connection to the application server: an unconnected one of the executor's own until the
    // caller assigns the shell's connection (which the executor never frees).
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    int UserId = 0;

    // ---- providers
    // MakeProviderR, on failure MakeProvider, on failure MakePr; every failure is ignored.
    void MakeProvider(const std::string& name);
    // DellProvider; a failure (also a server without that method) is ignored.
    void DropProvider(const std::string& name);

    // ---- batches (never raise on an SQL error)
    void OpenQuery(const std::string& batch, const std::string& name, data::TClientDataSet& dataSet);
    void OpenQueryExepr(const std::string& batch, data::TClientDataSet& dataSet);
    void ExecSQL(const std::string& batch);
    void ExecSQLCollect(const std::string& batch);

    // ---- errors
    // Every entry followed by CR LF.
    std::string GetErrorText() const;
    // The length of GetErrorText in characters; 0 means no error.
    int ErrorCount() const;
    // Asks "Ошибка выполнения запроса. Показать текст ошибки?"; on Yes shows the text, then shows a text
    // of up to 10 characters once more, or offers a longer one for the clipboard. The list stays.
    void ShowErrors();

    // ---- the right of a button: the server's CheckButGroup(UserGroupId, buttonId, true); not caught.
    bool CheckButGroup(const std::string& buttonId);

    // ---- look-ups
    std::string NewGUID();
    std::string GetServerTime(); // ISO 8601 text of the server's clock
    std::string GetClinicID();
    std::string GetClinicName();
    std::string GetDBNameID();
    std::string GetDoctorIdByLogin(const std::string& login, const std::string& clinicId);
    std::string GetUserIdByLogin(const std::string& login, const std::string& clinicId);
    std::string GetClinicUserIdByLogin(const std::string& login, const std::string& clinicId);
    // A failure is shown in an error box; the result is then empty.
    std::string GetDoctorNameByLogin(const std::string& login, const std::string& clinicId);
    int GetDoctorIdByLoginLocal(const std::string& login);
    int GetUserIdByDoctor(); // by IDDoctor
    // -1 when the value cannot be read, 0 when no clinic matches.
    int GetFilialId(const std::string& clinicId);
    std::string GenerateCode(const std::string& tableKey);
    // Empty when the batch fails.
    std::string GetMenuParamValue(const std::string& paramId);
    // True only for ErrCode 200 with ValuePar 1; a failure asks whether to copy the batch and gives false.
    bool GetSystemConfigParam(const std::string& paramId);
    // On failure asks whether to copy the batch and leaves uuid as it was.
    void GetCashierUuid(const std::string& login, const std::string& clinicId, std::string& uuid);
    // 0 allows the element; 1, 2, 3 refuse it; -100: the check failed (shown).
    int CheckElementAccess(const std::string& elementId);
    // The settings text as lines, each followed by CR LF. The failure is collected by OpenQuery, and
    // reading the closed dataset then raises.
    std::string LoadKkmSettings(const std::string& kkmId);
    std::string LoadKkmSettingsByModul(const std::string& moduleId);

    // ---- generic row insert and update
    std::string BuildInsertSQL();
    std::string BuildInsertSQLUniversal();
    std::string BuildUpdateSQL();
    std::string BuildUpdateSQLUniversal();
    std::string GetInsertSQL() { return BuildInsertSQL(); }
    std::string GetInsertSQLUniversal() { return BuildInsertSQLUniversal(); }
    std::string GetUpdateSQL() { return BuildUpdateSQL(); }
    std::string GetUpdateSQLUniversal() { return BuildUpdateSQLUniversal(); }
    void InsertRecord();
    void InsertRecordUniversal();
    void UpdateRecord();
    void UpdateRecordUniversal();
    // "variable=literal" for the DefaultDataSet field named like the parameter without its first
    // character; "" for a type it cannot write.
    // The declared type of the current row of a procedure's parameter list (DATA_TYPE with its length,
    // or its precision and scale, (10,3) for a numeric without them): "nvarchar(40)", "numeric(12,2)".
    static std::string DeclaredParameterType(const data::TClientDataSet& list);
    std::string FieldToSQLValue(const std::string& paramName, const std::string& variable,
                                const std::string& sqlType);

    // Batch lines joined by CR LF.
    static std::string Lines(std::initializer_list<std::string> lines);
    // A T-SQL literal of a text: 'text' with single quotes doubled.
    static std::string Quoted(std::string_view text);
    // The same as a Unicode literal: N'text'.
    static std::string QuotedN(std::string_view text);
    // A binary literal: 0x and two hexadecimal digits per byte.
    static std::string BinaryLiteral(std::string_view bytes);

private:
    // The late-bound call on the server, raising on failure.
    void CallServer(const std::string& method, const std::string& name);
    // MakeProviderR, then MakeProvider; the second step's failure is raised.
    void MakeProviderTwoSteps(const std::string& name);
    // Opens the batch on a temporary dataset under "ds" + name and returns the first column as text.
    std::unique_ptr<data::TClientDataSet> OpenTemp(const std::string& batch, const std::string& name);
    std::string LookupText(const std::string& batch, const std::string& name);
    std::string ReadLongTextLines(data::TClientDataSet& dataSet);
    enum class RowOp { Insert, Update };
    std::string BuildRowSQL(RowOp op, bool universal);

    rtl::TStringList errors_;
    std::unique_ptr<data::TClientDataSet> ownDataSet_;
    data::TClientDataSet* defaultDataSet_ = nullptr;
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
};

// The base class of the documents tree of the client card: a tree view with nothing of its own,
// registered for streams as "TmkSTreeHistory".
class TmkSTreeHistory : public vcl::TTreeView {
public:
    explicit TmkSTreeHistory(vcl::TComponent* owner);
    ~TmkSTreeHistory() override;
};

} // namespace common
