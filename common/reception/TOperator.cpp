// The operator record, the card reference and the two unit functions of the reception side.

#include "common/reception/TOperator.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "os/TRegistry.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"

#include <array>
#include <initializer_list>

namespace common {

namespace {

std::string Lines(std::initializer_list<std::string> lines) {
    return TmySQL_Work::Lines(lines);
}

// The text of a look-up as an integer; -1 when it is not one.
int IntegerOr(const std::string& text, bool ok) {
    // The parse runs only when ok is true, so a failed look-up gives -1 whatever the text holds.
    // With ok true, "17" gives 17, while "" or "abc" gives -1.
    std::int32_t value = 0;
    return ok && rtl::TryStrToInt(text, value) ? value : -1;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TOperator

TOperator::TOperator(vcl::TComponent* owner)
    : vcl::TComponent(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()),
      remoteServer_(ownServer_.get()), worker_(new TmySQL_Work(this)) {}

TOperator::~TOperator() = default;

// The connection is copied as a plain pointer: both operators then use the same object, and the
// copy's own unconnected one stays unused. Whoever owns that connection must therefore outlive the
// copy's use of it. The doctor code keeps its old value, so call LoadDoctorByLogin or SetIDDoctor
// afterwards when it matters.
void TOperator::Assign(const vcl::TPersistent& source) {
    const auto* other = dynamic_cast<const TOperator*>(&source);
    if (!other) {
        vcl::TComponent::Assign(source);
        return;
    }
    Login = other->Login;
    Password = other->Password;
    DoctorName = other->DoctorName;
    idGlobalClinic_ = other->idGlobalClinic_;
    remoteServer_ = other->remoteServer_;
    AuthorUserId = other->AuthorUserId;
}

// Shared by the look-ups that need one value. `ok` tells an empty value from no value: a first
// column holding "" gives ok true and "", while an error, no row or NULL gives ok false and "".
// Callers that drop `ok` cannot tell these apart.
std::string TOperator::Lookup(const std::string& batch, const std::string& name, bool showErrors, bool& ok) {
    // SetRemoteServer of the operator changes only its own pointer, so the worker has to be given
    // the current connection before it runs a query.
    worker_->SetRemoteServer(remoteServer_);
    data::TClientDataSet ds;
    worker_->OpenQuery(batch, name, ds);
    ok = false;
    if (worker_->ErrorCount() > 0) {
        if (showErrors) worker_->ShowErrors();
        return {};
    }
    // A column that cannot be read as text counts as no value. `ok` turns true only after AsString
    // has returned, so an exception there leaves it false.
    try {
        if (!ds.Active() || ds.IsEmpty() || ds.FieldCount() == 0 || ds.Fields()[0].IsNull()) return {};
        std::string text = ds.Fields()[0].AsString();
        ok = true;
        return text;
    } catch (const rtl::Exception&) {
        return {};
    }
}

// The caller's select goes last because T-SQL variables must be declared and set before they are
// used. It has to name them as declared here, @avlog and @idglobal_Clinic.
std::string TOperator::LoginClinicBatch(const std::string& select) const {
    return Lines({"declare @avlog nvarchar(50), @idglobal_Clinic uniqueidentifier;",
                  "set @avlog=" + TmySQL_Work::QuotedN(Login) + ";",
                  "set @idglobal_Clinic=" + TmySQL_Work::Quoted(idGlobalClinic_) + ";", select});
}

int TOperator::GetUserIDByLogin() {
    bool ok = false;
    std::string text =
        Lookup(LoginClinicBatch("select dbo.fn_get_user_IDByLogin(@avlog,@idglobal_Clinic);"), "clUsgrSedf", true, ok);
    return IntegerOr(text, ok);
}

std::string TOperator::GetAuthorUserID() {
    // A user id that was not found is not a stop: -1 goes on into the batch as "set @idUser=-1;"
    // and the second query still runs.
    const int userId = GetUserIDByLogin();
    const std::string batch =
        Lines({"declare @idUser int;", "declare @idglobal_Clinic uniqueidentifier;",
               "set @idUser=" + std::to_string(userId) + ";",
               "set @idglobal_Clinic=" + TmySQL_Work::Quoted(idGlobalClinic_) + ";",
               "select [dbo].[fn_get_id_avtor_user_ByID] (@idUser,@idglobal_clinic)"});
    bool ok = false;
    return Lookup(batch, "clUsgrSedf", true, ok);
}

// Unlike GetUserIDByLogin, this takes the clinic from the worker's GetClinicID and not from the
// operator's stored clinic, so the two can answer for different clinics.
int TOperator::GetUserIDInClinic() {
    std::string batch;
    try {
        // GetClinicID is called while the batch is being built, before Lookup sets the connection,
        // so the worker needs it here already. An exception from this step is shown and ends in -1
        // without running the query.
        worker_->SetRemoteServer(remoteServer_);
        batch = "select id from dbo.repl_mkuser where avlog=" + TmySQL_Work::QuotedN(Login) +
                " and idglobal_clinic=" + TmySQL_Work::Quoted(worker_->GetClinicID());
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
        return -1;
    }
    bool ok = false;
    std::string text = Lookup(batch, "clUsgrSedf", true, ok);
    return IntegerOr(text, ok);
}

// With showErrors false a failure is silent: the caller gets "" and can still find the errors in
// the worker.
std::string TOperator::GetDoctorFIOByLogin() {
    bool ok = false;
    return Lookup(LoginClinicBatch("select dbo.fn_getDoctorFIOByLogin(@avlog,@idglobal_Clinic);"), "clUsgrSedfg1",
                  false, ok);
}

int TOperator::LoadDoctorByLogin() {
    worker_->SetRemoteServer(remoteServer_);
    // The provider is made on the server under the bare name, and the data set then refers to it
    // with "ds" in front: "clDgtu1" becomes "dsclDgtu1". It must exist before Open.
    worker_->MakeProvider("clDgtu1");
    data::TClientDataSet ds;
    ds.SetProviderName("dsclDgtu1");
    ds.SetRemoteServer(remoteServer_);
    ds.SetCommandText("select * from dbo.mkuser where avlog=" + TmySQL_Work::QuotedN(Login));
    ds.Open();
    // The fields are assigned after Open has returned, so when Open raises, the operator keeps its
    // earlier doctor code and name.
    idDoctor_ = ds.FieldByName("IDDoctor").AsInteger();
    DoctorName = ds.FieldByName("NameDoc").AsString();
    return 0;
}

int TOperator::GetUserGroup() {
    rtl::Variant group;
    // The group comes back through the second argument, which is passed by reference; the call's
    // own return value is not used.
    remoteServer_->AppServer()->Call("GetUserGroup", {Login, com::ByRef(group)});
    return group.AsInteger();
}

// ---------------------------------------------------------------------------------------------------
// TmkKarta

TmkKarta::TmkKarta(vcl::TComponent* owner) : vcl::TComponent(owner), worker_(new TmySQL_Work(this)) {}

TmkKarta::~TmkKarta() = default;

// Nothing here hands the worker a connection; it runs on the one the caller gave it through
// Worker(). Errors are checked before the row, so a failed query is reported and not mistaken for
// a record without a card.
void TmkKarta::LoadFromRecordToPriem(const std::string& recordId, const std::string& clinicId) {
    const std::string batch = Lines({"declare @idrrr uniqueidentifier, @idglobal_Clinic uniqueidentifier;",
                                     "set @idrrr=" + TmySQL_Work::Quoted(recordId) + ";",
                                     "set @idglobal_Clinic=" + TmySQL_Work::Quoted(clinicId) + ";",
                                     "exec dbo.prsys_getKartdataFrom_recordToPriem @idrrr,@idglobal_Clinic;"});
    data::TClientDataSet ds;
    worker_->OpenQuery(batch, "dscnjkhdvbz", ds);
    if (worker_->ErrorCount() > 0) {
        worker_->ShowErrors();
        idKart_.clear();
        idGlobalClinicKart_.clear();
        return;
    }
    if (!ds.Active() || ds.IsEmpty()) {
        // Clearing both values keeps the card of an earlier call from being taken for this
        // record's card.
        idKart_.clear();
        idGlobalClinicKart_.clear();
        return;
    }
    idKart_ = ds.FieldByName("idKart").AsString();
    idGlobalClinicKart_ = ds.FieldByName("idglobal_clinic_Kart").AsString();
}

// ---------------------------------------------------------------------------------------------------
// Unit functions

int ReadRegistryIDF() {
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    // Opening for reading is enough here and does not need the right to write under
    // HKEY_LOCAL_MACHINE.
    if (!reg.OpenKeyReadOnly("SOFTWARE\\CORVALT\\MAIN")) return 1;
    try {
        return reg.ReadInteger("IDF");
    } catch (const os::ERegistryException&) {
        return 1; // a value that is missing or not an integer: the first clinic, as without the key
    }
}

std::string GetDayOfWeekName(rtl::TDateTime date) {
    static const std::array<const char*, 7> names = {"Понедельник", "Вторник", "Среда",      "Четверг",
                                                     "Пятница",     "Суббота", "Воскресенье"};
    // DayOfTheWeek counts from 1 for Monday to 7 for Sunday, and the array from 0. A Wednesday
    // gives 3 - 1 = 2, which is "Среда".
    return names[static_cast<std::size_t>(rtl::DayOfTheWeek(date) - 1)];
}

} // namespace common
