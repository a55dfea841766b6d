/*
 * Shows HTML pages for a doctor and a clinic, most of them produced by stored procedures. A
 * panel's LoadData first has PrepareQuery put a T-SQL batch into SqlText, taken from PageBatch or
 * from a prepared text, and then lets the inherited form load the page. The trial registration
 * panel uses no SQL and sends the browser straight to a configured address.
 */
#include "common/reception/WebUniversal.h"

#include "common/foundation/PeriodTexts.h"
#include "common/foundation/TmySQL_Work.h"

#include "rtl/DateTime.h"
#include "vcl/VendorClasses.h"
#include "web/Chromium.h"

namespace common {

namespace {

// Callers differ only in the procedure name. The procedure returns its page through an output
// parameter, so the closing select is what turns it into a result set; without the output keyword
// in the exec the variable would stay null.
std::vector<std::string> ServicePageBatch(const std::string& procedure, const std::string& doctorId,
                                          const std::string& clinicId) {
    return {"declare @idDoctor int;",
            "declare @idglobal_Clinic uniqueidentifier;",
            "declare @htmlCode nvarchar(max);",
            "set @idDoctor=" + doctorId + ";",
            "set @idglobal_Clinic=" + TmySQL_Work::Quoted(clinicId) + ";",
            "exec " + procedure + " @idDoctor,@idglobal_Clinic,\t@htmlCode=@htmlCode output;",
            "select @htmlCode"};
}

} // namespace

TUserWebPanel::TUserWebPanel(vcl::TComponent* owner) : Tfr_printWebForm(owner) { UseOwnRemoteServer(); }
TUserWebPanel::~TUserWebPanel() { Destroying(); }

void TUserWebPanel::PrepareQuery() {
    // With a prepared text PageBatch is not called, so DoctorId and ClinicId play no part in the
    // query.
    if (UsePreparedSql) {
        SqlText().SetText(preparedSql_.Text());
    } else {
        // AddStrings appends, so without the clearing a second load would declare the same
        // variables twice and the batch would fail.
        SqlText().Clear();
        SqlText().AddStrings(PageBatch());
    }
    Tfr_printWebForm::PrepareQuery();
}

// The batch is rebuilt on each load, so a changed doctor, clinic or period takes effect with the
// next one.
void TUserWebPanel::LoadData() {
    PrepareQuery();
    Tfr_printWebForm::LoadData();
}

std::vector<std::string> TUserWebRaspis::PageBatch() const {
    // SQL Server reads yyyymmdd the same way under every language setting, and a date without a
    // time means midnight: 5 March 2024 becomes '20240305', the start of that day.
    const std::string from = rtl::FormatDateTime("yyyymmdd", DateFrom());
    const std::string to = PeriodEndText(DateTo());
    return {"declare @idDoctor int;",
            "declare @idglobal_Clinic uniqueidentifier;",
            "declare @dtBegin datetime;",
            "declare @dtEnd datetime;",
            "declare @html_code nvarchar(max);",
            "set @idDoctor=" + DoctorId + ";",
            "set @idglobal_Clinic=" + TmySQL_Work::Quoted(ClinicId) + ";",
            "set @dtBegin=" + TmySQL_Work::Quoted(from) + ";",
            "set @dtEnd=" + TmySQL_Work::Quoted(to) + ";",
            "exec dbo.prsys_raspis_HTML_SelfDoctorRaspisanie @idDoctor,@idglobal_Clinic,@dtBegin,@dtEnd,@html_code=@html_code output;",
            "select @html_code"};
}

TUserWhatsAppService::TUserWhatsAppService(vcl::TComponent* owner) : TUserWebPanel(owner) {
    SetShowPrint(false);
    // The batch of this page carries no period, so a date range would change nothing.
    SetShowDateRange(false);
}

std::vector<std::string> TUserWhatsAppService::PageBatch() const {
    return ServicePageBatch("dbo.prsys_html_WhatsAppServices", DoctorId, ClinicId);
}

TUserTelegramAvtor::TUserTelegramAvtor(vcl::TComponent* owner) : TUserWebPanel(owner) {
    SetShowPrint(false);
    SetShowDateRange(false);
}

std::vector<std::string> TUserTelegramAvtor::PageBatch() const {
    return ServicePageBatch("dbo.prsys_html_telegram_Avtorization", DoctorId, ClinicId);
}

TUserUDSTrialRegistration::TUserUDSTrialRegistration(vcl::TComponent* owner) : Tfr_printWebForm(owner) {
    UseOwnRemoteServer();
}

// The inherited LoadData is not called, since there is no query to run; the address is looked up
// anew on each load.
void TUserUDSTrialRegistration::LoadData() {
    SetShowToolbar(false);
    web::TWebRequest request;
    request.Url = GetConfigParameter(kUdsTrialPageParameter);
    request.Method = "GET";
    WebChromium->LoadRequest(request);
}

} // namespace common
