// The SQL executor: provider making, the four batch operations, the error list and the look-ups.
//
// Look-ups (dataset name; batch; on failure):
//   NewGUID                "clGenid"        select newid()                                  raises
//   GetServerTime          "clGenid"        select CONVERT(VARCHAR(33), getDate(), 126)     raises
//   GetClinicID            "clGenid"        select dbo.getClinicID()                        raises
//   GetClinicName          "clGenid"        repl_fn_GetClinickNameMy of getClinicID()        raises
//   GetDBNameID            "clGenDb"        select dbo.getDBNameID()                        raises
//   GetDoctorIdByLogin     "cluslogiddoc"   IDDoctor of repl_mkuser by mklog and clinic     raises
//   GetUserIdByLogin       "cluslogiddoc"   ID of repl_mkuser                               raises
//   GetClinicUserIdByLogin "cluslogiddoc"   id_mklog_clinic of repl_mkuser                  raises
//   GetDoctorNameByLogin   "cluslogiddocss" NameDoc of repl_mkuser                          error box, ""
//   GetDoctorIdByLoginLocal "clGenlog"      idDoctor of mkuser by mklog                     raises
//   GetUserIdByDoctor      "clGenlog"       [id] of mkuser by IDDoctor                      raises
//   GetFilialId            "clExepr"        idfilial of repl_fn_tab_listClinic()            -1 / 0 no row
//   GenerateCode           "clGenCode"      exec dbo.fnsys_GeneratorCode ...                raises
//   GetMenuParamValue      "clEselcnPr"     exec dbo.prsys_admin_getValueParametr           ""
//   GetSystemConfigParam   "cluslUdsvals"   exec dbo.prsys_admin_getSystemConfigParametr    copy question,
//   false GetCashierUuid         "cluslogiddocss" exec dbo.prsys_uds_get_idKassir ...             copy
//   question CheckElementAccess     "clEselcn"       select dbo.fn_cfg_elementCheckDo(...)           message,
//   -100 LoadKkmSettings[ByModule] "clewdfrs"    exec dbo.pr_kkmLoadSettingsNew[_byIdKkm] ...    collected,
//   raises
// The first five make their provider in two steps (MakeProviderR, then MakeProvider, whose failure is
// raised); GetMenuParamValue and CheckElementAccess call MakeProvider alone and raise its failure; the
// others use MakeProvider with its fallbacks.

#include "common/foundation/TmySQL_Work.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/TypInfo.h"

#include <initializer_list>

namespace common {

namespace {

// Runs T-SQL batches through a late-bound application server. A provider is made on the server
// under a name, a client dataset is bound to "ds" plus that name, and the dataset is then opened
// or executed, so the provider call comes first and both must use the same name. The batch
// operations put SQL failures into errors_, which GetErrorText, ErrorCount and ShowErrors read.
// Look-ups either run on a temporary dataset through OpenTemp or use OpenQuery and OpenQueryExepr
// on a local one, and read the first column.
const char* const kShowErrorQuestion = "Ошибка выполнения запроса. Показать текст ошибки?";
const char* const kCopyTextQuestion = "Текст скопировать в буфер?";
const char* const kCopyCodeQuestion = "Копировать код в буфер?";


// The first column of an open dataset; reading a closed one raises the dataset's error.
data::TField& FirstField(data::TClientDataSet& ds) {
    // OpenQuery and OpenQueryExepr swallow a failed open and leave the dataset closed. This check
    // turns that state back into an exception, which GetFilialId maps to -1 and the
    // LoadKkmSettings look-ups let out.
    if (!ds.Active()) throw rtl::EDatabaseError("Cannot perform this operation on a closed dataset");
    if (ds.FieldCount() == 0) throw rtl::EDatabaseError("The query returned no columns");
    return ds.Fields()[0];
}

// Only prepares the dataset; the caller still has to open or execute it. The name "clGenid" binds
// it to the provider "dsclGenid", which must have been made on the same server before.
std::unique_ptr<data::TClientDataSet> NewDataSet(remote::TCustomRemoteServer* server, const std::string& name,
                                                 const std::string& batch) {
    auto ds = std::make_unique<data::TClientDataSet>();
    ds->SetProviderName("ds" + name);
    ds->SetRemoteServer(server);
    ds->SetCommandText(batch);
    return ds;
}

} // namespace

// Members are initialised in the order of their declaration, so ownDataSet_ and ownServer_ exist
// before the raw pointers are taken from them. Together with the two setters, which replace null
// by the own object, this keeps both pointers non-null until the destructor runs.
TmySQL_Work::TmySQL_Work(vcl::TComponent* owner)
    : vcl::TComponent(owner), ownDataSet_(std::make_unique<data::TClientDataSet>()),
      defaultDataSet_(ownDataSet_.get()), ownServer_(std::make_unique<remote::TDCOMConnection>()),
      remoteServer_(ownServer_.get()) {}

TmySQL_Work::~TmySQL_Work() {
    Destroying();
    // Only the raw pointers are cleared here. The own dataset and connection are freed by their
    // unique_ptr members after this body, and objects assigned by the caller are left to the
    // caller.
    defaultDataSet_ = nullptr;
    remoteServer_ = nullptr;
}

// Passing null returns to the executor's own dataset. The caller must keep an assigned dataset
// alive for as long as it is set here.
void TmySQL_Work::SetDefaultDataSet(data::TClientDataSet* dataSet) {
    defaultDataSet_ = dataSet ? dataSet : ownDataSet_.get();
}

void TmySQL_Work::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server ? server : ownServer_.get();
}

std::string TmySQL_Work::Lines(std::initializer_list<std::string> lines) {
    std::string out;
    for (const auto& l : lines) {
        // The separator depends on the text gathered so far, not on the position. Empty lines at
        // the start therefore vanish, while {"a", "", "b"} keeps its blank line in the middle.
        if (!out.empty()) out += "\r\n";
        out += l;
    }
    return out;
}

std::string TmySQL_Work::Quoted(std::string_view text) {
    return rtl::QuotedStr(text);
}

std::string TmySQL_Work::QuotedN(std::string_view text) {
    return "N" + rtl::QuotedStr(text);
}

std::string TmySQL_Work::BinaryLiteral(std::string_view bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out = "0x";
    out.reserve(2 + bytes.size() * 2);
    // The bytes are taken as unsigned so that values from 128 up do not become negative and index
    // outside the digits. The bytes 1F and A0 give "0x1FA0", and empty input gives "0x".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Providers

void TmySQL_Work::CallServer(const std::string& method, const std::string& name) {
    rtl::Variant result;
    // The by-reference argument is required by the call but not read afterwards, so an exception
    // is the only sign of failure.
    remoteServer_->AppServer()->Call(method, {name, com::ByRef(result)});
}

void TmySQL_Work::MakeProviderTwoSteps(const std::string& name) {
    try {
        CallServer("MakeProviderR", name);
    } catch (const rtl::Exception&) {
        // An exception from this second call leaves the handler and reaches the caller, unlike in
        // MakeProvider.
        CallServer("MakeProvider", name);
    }
}

// Stops at the first method that succeeds. When all three fail it still returns normally, and the
// trouble shows only when a dataset is opened on the missing provider.
void TmySQL_Work::MakeProvider(const std::string& name) {
    for (const char* method : {"MakeProviderR", "MakeProvider", "MakePr"}) {
        try {
            CallServer(method, name);
            return;
        } catch (const rtl::Exception&) {
        }
    }
}

void TmySQL_Work::DropProvider(const std::string& name) {
    try {
        CallServer("DellProvider", name);
    } catch (const rtl::Exception&) {
    }
}

// ---------------------------------------------------------------------------------------------------
// Batches

void TmySQL_Work::OpenQuery(const std::string& batch, const std::string& name,
                            data::TClientDataSet& dataSet) {
    dataSet.Close();
    // Clearing first makes ErrorCount after this call speak of this batch alone.
    errors_.Clear();
    MakeProvider(name);
    dataSet.SetProviderName("ds" + name);
    dataSet.SetRemoteServer(remoteServer_);
    dataSet.SetCommandText(batch);
    try {
        dataSet.Open();
    } catch (const rtl::Exception& e) {
        errors_.Insert(0, e.Message() + "\r" + batch);
    }
}

void TmySQL_Work::OpenQueryExepr(const std::string& batch, data::TClientDataSet& dataSet) {
    try {
        dataSet.Close();
    } catch (const rtl::Exception&) {
    }
    try {
        // A provider failure is shown at once but does not end the method: the open below is still
        // tried, and its own failure is what lands in Errors.
        MakeProviderTwoSteps("clExepr");
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage(e.Message());
    }
    dataSet.SetProviderName("dsclExepr");
    dataSet.SetRemoteServer(remoteServer_);
    dataSet.SetCommandText(batch);
    try {
        dataSet.Open();
    } catch (const rtl::Exception& e) {
        // Errors is touched only on failure. Entries of earlier operations survive a successful
        // open, so a caller that judges this call by ErrorCount has to clear the list beforehand.
        errors_.Clear();
        errors_.Add(e.Message());
    }
}

void TmySQL_Work::ExecSQL(const std::string& batch) {
    try {
        MakeProviderTwoSteps("clExeprEx");
    } catch (const rtl::Exception& e) {
        // The batch is executed even after a provider failure. If it succeeds, this message stays
        // in Errors; if it fails too, the handler below replaces it.
        errors_.Clear();
        errors_.Add(e.Message());
    }
    auto ds = NewDataSet(remoteServer_, "clExeprEx", batch);
    try {
        ds->Execute();
    } catch (const rtl::Exception& e) {
        errors_.Clear();
        errors_.Add(e.Message() + " " + batch);
    }
}

void TmySQL_Work::ExecSQLCollect(const std::string& batch) {
    try {
        MakeProviderTwoSteps("clExdasqlcde");
    } catch (const rtl::Exception& e) {
        errors_.Insert(0, e.Message());
        // The whole list goes to the clipboard here, older entries included, and replaces what was
        // there. The batch is then still tried.
        vcl::Clipboard().SetAsText(GetErrorText());
    }
    auto ds = NewDataSet(remoteServer_, "clExdasqlcde", batch);
    try {
        ds->Execute();
    } catch (const rtl::Exception& e) {
        // Both inserts go to the top, so the batch ends up above its message: a list holding X
        // becomes batch, message, X. Earlier failures are kept, which lets a caller run several
        // batches and look at the errors once.
        errors_.Insert(0, e.Message());
        errors_.Insert(0, batch);
    }
}

// ---------------------------------------------------------------------------------------------------
// Errors

std::string TmySQL_Work::GetErrorText() const {
    std::string text;
    for (int i = 0; i < errors_.Count(); ++i)
        text += errors_[i] + "\r\n";
    return text;
}

// This is a text length, not a number of entries: one entry "abc" gives 5 because of its CR LF.
// Compare it with 0 only.
int TmySQL_Work::ErrorCount() const {
    return static_cast<int>(rtl::Length(GetErrorText()));
}

void TmySQL_Work::ShowErrors() {
    if (ErrorCount() <= 0) return;
    if (vcl::MessageDlg(kShowErrorQuestion, vcl::mtError, vcl::mbYesNo) != vcl::mrYes) return;
    const std::string text = GetErrorText();
    vcl::ShowMessage(text);
    // The line ends count towards the limit, so a single entry of up to 8 characters takes the
    // short branch.
    if (rtl::Length(text) <= 10) {
        vcl::MessageDlg(text, vcl::mtError, vcl::mbOK);
    } else if (vcl::MessageDlg(kCopyTextQuestion, vcl::mtWarning, vcl::mbYesNo) == vcl::mrYes) {
        vcl::Clipboard().SetAsText(text);
    }
}

// ---------------------------------------------------------------------------------------------------
// The button right

bool TmySQL_Work::CheckButGroup(const std::string& buttonId) {
    rtl::Variant checked;
    remoteServer_->AppServer()->Call("CheckButGroup", {UserGroupId, buttonId, true, com::ByRef(checked)});
    // A result the server left empty or null counts as a refusal, and is sorted out before the
    // conversion to Boolean.
    if (checked.IsEmpty() || checked.IsNull()) return false;
    return checked.AsBoolean();
}

// ---------------------------------------------------------------------------------------------------
// Look-ups

std::unique_ptr<data::TClientDataSet> TmySQL_Work::OpenTemp(const std::string& batch,
                                                            const std::string& name) {
    // The provider must already exist. The caller owns the returned dataset and has to keep it
    // while using a field from FirstField, since the field belongs to the dataset.
    auto ds = NewDataSet(remoteServer_, name, batch);
    ds->Open();
    return ds;
}

std::string TmySQL_Work::LookupText(const std::string& batch, const std::string& name) {
    auto ds = OpenTemp(batch, name);
    // The text is copied out before the temporary dataset is destroyed at the end of the method.
    return FirstField(*ds).AsString();
}

std::string TmySQL_Work::NewGUID() {
    // When both provider steps fail, this raises and the query is not sent. The same holds for the
    // other look-ups that use the two-step call directly.
    MakeProviderTwoSteps("clGenid");
    return LookupText("select newid()", "clGenid");
}

std::string TmySQL_Work::GetServerTime() {
    MakeProviderTwoSteps("clGenid");
    return LookupText("select CONVERT(VARCHAR(33), getDate(), 126)", "clGenid");
}

std::string TmySQL_Work::GetClinicID() {
    MakeProviderTwoSteps("clGenid");
    return LookupText("select dbo.getClinicID()", "clGenid");
}

std::string TmySQL_Work::GetClinicName() {
    MakeProviderTwoSteps("clGenid");
    return LookupText(
        Lines({"declare @idglobal_clinic uniqueidentifier;", "set @idglobal_clinic=dbo.getClinicID();",
               "select [dbo].[repl_fn_GetClinickNameMy](@idglobal_clinic);"}),
        "clGenid");
}

std::string TmySQL_Work::GetDBNameID() {
    MakeProviderTwoSteps("clGenDb");
    return LookupText("select dbo.getDBNameID()", "clGenDb");
}

namespace {
// The column name is inserted as it stands, so it has to be a fixed name written in the code, as
// in the callers below. The values are quoted: login O'Neil becomes N'O''Neil'.
std::string ClinicUserBatch(const std::string& column, const std::string& login,
                            const std::string& clinicId) {
    return "select " + column + " from repl_mkuser where mklog=" + TmySQL_Work::QuotedN(login) +
           " and idglobal_Clinic=" + TmySQL_Work::Quoted(clinicId);
}
} // namespace

std::string TmySQL_Work::GetDoctorIdByLogin(const std::string& login, const std::string& clinicId) {
    MakeProvider("cluslogiddoc");
    return LookupText(ClinicUserBatch("IDDoctor", login, clinicId), "cluslogiddoc");
}

std::string TmySQL_Work::GetUserIdByLogin(const std::string& login, const std::string& clinicId) {
    MakeProvider("cluslogiddoc");
    return LookupText(ClinicUserBatch("ID", login, clinicId), "cluslogiddoc");
}

std::string TmySQL_Work::GetClinicUserIdByLogin(const std::string& login, const std::string& clinicId) {
    MakeProvider("cluslogiddoc");
    return LookupText(ClinicUserBatch("id_mklog_clinic", login, clinicId), "cluslogiddoc");
}

std::string TmySQL_Work::GetDoctorNameByLogin(const std::string& login, const std::string& clinicId) {
    try {
        MakeProvider("cluslogiddocss");
        return LookupText(ClinicUserBatch("NameDoc", login, clinicId), "cluslogiddocss");
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
        return {};
    }
}

int TmySQL_Work::GetDoctorIdByLoginLocal(const std::string& login) {
    MakeProvider("clGenlog");
    // Only the login is matched here; there is no clinic condition as in ClinicUserBatch.
    auto ds = OpenTemp("select idDoctor from mkuser where mklog=" + QuotedN(login), "clGenlog");
    return FirstField(*ds).AsInteger();
}

int TmySQL_Work::GetUserIdByDoctor() {
    MakeProvider("clGenlog");
    // The doctor comes from the IDDoctor field, which the caller has to set first; left at its
    // default, the query looks for doctor 0.
    auto ds = OpenTemp("select [id] from mkuser where IDDoctor=" + std::to_string(IDDoctor), "clGenlog");
    return FirstField(*ds).AsInteger();
}

int TmySQL_Work::GetFilialId(const std::string& clinicId) {
    data::TClientDataSet ds;
    OpenQueryExepr(
        "select idfilial from dbo.repl_fn_tab_listClinic() where idglobal_Clinic=" + Quoted(clinicId), ds);
    try {
        // A failed query was already caught by OpenQueryExepr, which put its message into Errors.
        // The dataset is then closed, FirstField raises, and the caller gets -1 while the reason
        // stays in the list.
        return FirstField(ds).AsInteger();
    } catch (const rtl::Exception&) {
        return -1;
    }
}

std::string TmySQL_Work::GenerateCode(const std::string& tableKey) {
    MakeProvider("clGenCode");
    // The procedure returns the code in an output variable, and LookupText can read only a result
    // column. The final select turns the one into the other.
    return LookupText(
        Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @idNameTab nvarchar(150);",
               "declare @genCode nvarchar(150);", "set @idglobal_Clinic=dbo.getClinicID();",
               "set @idNameTab=" + QuotedN(tableKey) + ";",
               "exec dbo.fnsys_GeneratorCode @idglobal_Clinic,@idNameTab, @genCode=@genCode output;",
               "select @genCode as Code;"}),
        "clGenCode");
}

std::string TmySQL_Work::GetMenuParamValue(const std::string& paramId) {
    // This call stands before the try block, so a missing provider raises, while a failing batch
    // gives an empty text that the caller cannot tell from an empty parameter value.
    CallServer("MakeProvider", "clEselcnPr");
    const std::string batch =
        Lines({"declare @idmenu_param uniqueidentifier;", "set @idmenu_param=" + Quoted(paramId) + ";",
               "exec dbo.prsys_admin_getValueParametr @idmenu_param;"});
    try {
        return LookupText(batch, "clEselcnPr");
    } catch (const rtl::Exception&) {
        return {};
    }
}

bool TmySQL_Work::GetSystemConfigParam(const std::string& paramId) {
    MakeProvider("cluslUdsvals");
    const std::string batch =
        Lines({"declare @idmenu_param uniqueidentifier;", "set @idmenu_param=" + Quoted(paramId) + ";",
               "exec dbo.prsys_admin_getSystemConfigParametr @idmenu_param;"});
    try {
        auto ds = OpenTemp(batch, "cluslUdsvals");
        data::TField& code = ds->FieldByName("ErrCode");
        data::TField& value = ds->FieldByName("ValuePar");
        // The null tests come before the conversions, and the evaluation stops at the first one
        // that fails. ErrCode 200 with ValuePar 0 or null gives false without any message.
        return !code.IsNull() && code.AsInteger() == 200 && !value.IsNull() && value.AsInteger() == 1;
    } catch (const rtl::Exception& e) {
        if (vcl::MessageDlg(e.Message() + "\r\n" + kCopyCodeQuestion, vcl::mtError, vcl::mbYesNo) ==
            vcl::mrYes)
            vcl::Clipboard().SetAsText(batch);
        return false;
    }
}

void TmySQL_Work::GetCashierUuid(const std::string& login, const std::string& clinicId, std::string& uuid) {
    MakeProvider("cluslogiddocss");
    const std::string batch =
        Lines({"declare @mklog nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;",
               "declare @uuidKassir nvarchar(50);", "set @mklog=" + QuotedN(login) + ";",
               "set @idglobal_Clinic=" + Quoted(clinicId) + ";",
               "exec dbo.prsys_uds_get_idKassir @mklog,@idglobal_Clinic,@uuidKassir=@uuidKassir output;",
               "select @uuidKassir;"});
    try {
        // The assignment happens only after the look-up has returned, which is why an exception
        // leaves the caller's value untouched.
        uuid = LookupText(batch, "cluslogiddocss");
    } catch (const rtl::Exception& e) {
        if (vcl::MessageDlg(e.Message() + "\r\n" + kCopyCodeQuestion, vcl::mtError, vcl::mbYesNo) ==
            vcl::mrYes)
            vcl::Clipboard().SetAsText(batch);
    }
}

int TmySQL_Work::CheckElementAccess(const std::string& elementId) {
    CallServer("MakeProvider", "clEselcn");
    std::string batch =
        Lines({"declare @element_code uniqueidentifier;", "declare @idglobal_Clinic uniqueidentifier;",
               "declare @mklog nvarchar(50);", "declare @idDoctor int;", "declare @UseIDDoctor bit;"});
    // The user is identified either by doctor id or by login; the other variable is set to NULL,
    // and @UseIDDoctor tells the function which one counts. With UseIDDoctor set and IDDoctor 42,
    // the batch contains "set @idDoctor=42;". Login, IDDoctor and ClinicId are read from the
    // fields at this moment, so they must be filled in before the call.
    if (UseIDDoctor)
        batch += "\r\n" + Lines({"set @mklog=NULL;", "set @UseIDDoctor=1;",
                                 "set @idDoctor=" + std::to_string(IDDoctor) + ";"});
    else
        batch += "\r\n" +
                 Lines({"set @mklog=" + QuotedN(Login) + ";", "set @UseIDDoctor=0;", "set @idDoctor=NULL;"});
    batch += "\r\n" + Lines({"set @element_code=" + Quoted(elementId) + ";",
                             "set @idglobal_Clinic=" + Quoted(ClinicId) + ";",
                             "select dbo.fn_cfg_elementCheckDo(@element_code, "
                             "@idglobal_Clinic,@mklog,@iddoctor,@UseIDDoctor)"});
    try {
        auto ds = OpenTemp(batch, "clEselcn");
        return FirstField(*ds).AsInteger();
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage(e.Message() + "\r" + batch);
        // The value differs from 0, so a caller that allows an element only on 0 also refuses it
        // when the check itself fails.
        return -100;
    }
}

std::string TmySQL_Work::ReadLongTextLines(data::TClientDataSet& dataSet) {
    const std::string value = FirstField(dataSet).AsString();
    rtl::TStringList lines;
    // Passing the text through a string list makes the line ends uniform and ends the last line
    // too: "a\r\nb" becomes "a\r\nb\r\n". An empty value has no lines and gives an empty text.
    lines.SetText(value);
    std::string out;
    for (int i = 0; i < lines.Count(); ++i)
        out += lines[i] + "\r\n";
    return out;
}

std::string TmySQL_Work::LoadKkmSettings(const std::string& kkmId) {
    data::TClientDataSet ds;
    OpenQuery(Lines({"declare @idglobal_clinic uniqueidentifier;", "declare @idkkm uniqueidentifier;",
                     "declare @kkmProperts nvarchar(max);", "set @idglobal_clinic=dbo.getClinicID();",
                     "set @idkkm=" + Quoted(kkmId) + ";",
                     "exec dbo.pr_kkmLoadSettingsNew_byIdKkm "
                     "@idglobal_clinic,@idkkm,@kkmProperts=@kkmProperts output;",
                     "select @kkmProperts;"}),
              "clewdfrs", ds);
    // After a failed query this raises the closed-dataset error from FirstField, not the SQL
    // message; that one is in Errors, together with the batch.
    return ReadLongTextLines(ds);
}

// Differs from LoadKkmSettings in the key: the module id is passed as Unicode text, not as a
// uniqueidentifier. It shares the provider name "clewdfrs", and failures take the same path.
std::string TmySQL_Work::LoadKkmSettingsByModul(const std::string& moduleId) {
    data::TClientDataSet ds;
    OpenQuery(
        Lines({"declare @idglobal_clinic uniqueidentifier;", "declare @idModul nvarchar(50);",
               "declare @kkmProperts nvarchar(max);", "set @idglobal_clinic=dbo.getClinicID();",
               "set @idModul=" + QuotedN(moduleId) + ";",
               "exec dbo.pr_kkmLoadSettingsNew @idglobal_clinic,@idModul,@kkmProperts=@kkmProperts output;",
               "select @kkmProperts;"}),
        "clewdfrs", ds);
    return ReadLongTextLines(ds);
}

// ---------------------------------------------------------------------------------------------------

TmkSTreeHistory::TmkSTreeHistory(vcl::TComponent* owner) : vcl::TTreeView(owner) {}

TmkSTreeHistory::~TmkSTreeHistory() = default;

namespace {
// Form files name the class; streams create it with the properties of the tree view.
const bool treeHistoryRegistered = [] {
    // The constant exists so that its initialiser performs this registration; its value is not
    // used.
    vcl::RegisterClassAlias("TmkSTreeHistory", "TTreeView",
                            [](vcl::TComponent* owner) { return new TmkSTreeHistory(owner); });
    return true;
}();
} // namespace

} // namespace common
