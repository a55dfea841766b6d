// The executor's operations of the administration and the reception (TmySQL_WorkModules.h).

#include "common/foundation/TmySQL_WorkModules.h"

#include "common/foundation/TmySQL_Work.h"

#include "common/entry/RefBooks.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"

namespace common {

namespace {

// The server method hands its answer back through the by-reference argument, which is dropped
// here, so an exception is the one sign of failure that callers get.
void Call(remote::TCustomRemoteServer* server, const char* method, const std::string& name) {
    rtl::Variant result;
    server->AppServer()->Call(method, {name, com::ByRef(result)});
}

// MakeProviderR, then MakeProvider; the second failure is raised.
void MakeTwoSteps(remote::TCustomRemoteServer* server, const std::string& name) {
    try {
        Call(server, "MakeProviderR", name);
    } catch (const rtl::Exception&) {
        Call(server, "MakeProvider", name);
    }
}

} // namespace

// Works in a single pass and does not look again at what it has written. For example, a"b CR LF c
// becomes a#bc, while CR CR LF LF loses just its inner pair and comes out as CR LF.
std::string CleanText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            out += '#';
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // Steps over the CR, and the loop's own increment then steps over the LF.
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// A failed provider request does not end the call, because the open is still tried. If that open
// succeeds, the provider's message stays in the list beside the returned code. Without any failure
// the list is left as it was.
int ExecSQLResponse(TmySQL_Work& work, const std::string& batch) {
    auto* server = work.RemoteServer();
    auto& errors = work.Errors();
    try {
        MakeTwoSteps(server, "clExeprExEr");
    } catch (const rtl::Exception& e) {
        errors.Clear();
        errors.Add(e.Message());
    }
    data::TClientDataSet ds;
    // The dataset's provider name is "ds" plus the name given to MakeProvider, and the two must be
    // changed together.
    ds.SetProviderName("dsclExeprExEr");
    ds.SetRemoteServer(server);
    ds.SetCommandText(batch);
    try {
        ds.Open();
        // Reading the field inside the try sends a failed read down the same path as a failed
        // open.
        return ds.FieldByName("ResponseCode").AsInteger();
    } catch (const rtl::Exception& e) {
        errors.Clear();
        errors.Add(e.Message() + " " + batch);
        return 404;
    }
}

// Failures leave by exception, so the result is 0 whenever the call returns. clinicId is assigned
// last and keeps its old text if an earlier step raises.
int GetClinicIDAlt(TmySQL_Work& work, std::string& clinicId) {
    auto* server = work.RemoteServer();
    work.MakeProvider("clEdGenid");
    data::TClientDataSet ds;
    ds.SetProviderName("dsclEdGenid");
    ds.SetRemoteServer(server);
    ds.SetCommandText("select dbo.getClinicID()");
    ds.Open();
    if (ds.FieldCount() == 0) throw rtl::EDatabaseError("The query returned no columns");
    clinicId = ds.Fields()[0].AsString();
    return 0;
}

void OpenGeneratorTable(TmySQL_Work& work, const std::string& table, const std::string& value,
                        data::TClientDataSet& dataSet) {
    auto* server = work.RemoteServer();
    auto& errors = work.Errors();
    // The comparison is exact, so "NULL" goes into the batch bare, while "null" or an empty text
    // is passed as a quoted literal.
    const std::string valueText = value == "NULL" ? std::string("NULL") : TmySQL_Work::Quoted(value);
    const std::string batch =
        " exec [dbo].[pr_cl_generator_select_any_table] " + TmySQL_Work::Quoted(table) + ", NULL, " + valueText + ", 1 ";
    // Closed first, so that rows of an earlier table do not remain if the new open fails.
    dataSet.Close();
    try {
        MakeTwoSteps(server, "clExeParN");
    } catch (const rtl::Exception&) {
        // the open below reports what the server lacks
    }
    dataSet.SetProviderName("dsclExeParN");
    dataSet.SetRemoteServer(server);
    dataSet.SetCommandText(batch);
    try {
        dataSet.Open();
        dataSet.Refresh();
    } catch (const rtl::Exception& e) {
        // Refresh can fail after Open has succeeded, so the dataset has to be closed explicitly
        // here.
        dataSet.Close();
        errors.Clear();
        errors.Add(e.Message());
    }
}

bool OpenReferenceBook(TmySQL_Work& work, const std::string& book, bool flag) {
    CallRefBook(RefBookEntry::LoadSpravN_User, book, work.RemoteServer(), work.UserId, "! Exception error: ", flag);
    return true;
}

void GetUserClinicKey(TmySQL_Work& work, const std::string& login, const std::string& clinicId, std::string& key) {
    auto* server = work.RemoteServer();
    Call(server, "MakeProvider", "cluslogiddoc");
    data::TClientDataSet ds;
    ds.SetProviderName("dscluslogiddoc");
    ds.SetRemoteServer(server);
    ds.SetCommandText(TmySQL_Work::Lines({"select id_mklog_clinic from repl_mkuser", " where mklog=" + TmySQL_Work::Quoted(login),
                             " and idglobal_Clinic=" + TmySQL_Work::Quoted(clinicId)}));
    ds.Open();
    // The emptiness tests run before the first field is touched. Unlike GetClinicIDAlt, a result
    // without columns gives an empty key here instead of an exception.
    key = ds.IsEmpty() || ds.FieldCount() == 0 ? std::string() : ds.Fields()[0].AsString();
}

} // namespace common
