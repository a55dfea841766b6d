/*
 * Shows the recorded telephone calls of a period in a grid and lets the user change that period.
 * The constructor sets the period to today but reads nothing; the host gives the connection and
 * calls LoadCalls, which builds the batch from BeginDate and EndDate and reopens the grid's data
 * set. One tool button repeats that load, and the other asks for two dates in a modal dialog and
 * loads only after OK.
 */
#include "common/reception/Tfr_listCalls.h"

#include "common/foundation/PeriodTexts.h"
#include "common/foundation/TmySQL_Work.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/VendorClasses.h"

namespace common {

Tfrm_Calendar1::Tfrm_Calendar1(vcl::TComponent* owner) : vcl::TForm(owner) {
    vcl::ReadFormFile(*this, "Tfrm_Calendar1.vfm");
    deBegin = vcl::FindAs<vcl::TcxDateEdit>(*this, "deBegin");
    deEnd = vcl::FindAs<vcl::TcxDateEdit>(*this, "deEnd");
    // Runs last, so whatever it triggers already finds both date fields set.
    DoCreate();
}

const vcl::TMethodTable<Tfr_listCalls>& Tfr_listCalls::Methods() {
    static const vcl::TMethodTable<Tfr_listCalls> table{{"RzToolButton6Click", &Tfr_listCalls::RzToolButton6Click},
                                                        {"RzToolButton1Click", &Tfr_listCalls::RzToolButton1Click}};
    return table;
}

Tfr_listCalls::Tfr_listCalls(vcl::TComponent* owner)
    : vcl::TFrame(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()), server_(ownServer_.get()) {
    vcl::ReadFormFile(*this, "Tfr_listCalls.vfm", Methods());
    DBGridEh1 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    RzToolButton6 = vcl::FindAs<vcl::TRzToolButton>(*this, "RzToolButton6");
    RzToolButton1 = vcl::FindAs<vcl::TRzToolButton>(*this, "RzToolButton1");
    // The data set belongs to the designed component; the frame keeps only a pointer to it and
    // must not free it.
    clListCls = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clListCls")->DataSet();
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    BeginDate = rtl::Date();
    EndDate = PeriodEnd(rtl::Date());
}

Tfr_listCalls::~Tfr_listCalls() {
    server_ = nullptr;
}

void Tfr_listCalls::SetRemoteServer(remote::TCustomRemoteServer* server) {
    // A null server falls back to the frame's own unconnected connection. The data set takes the
    // new one at the next LoadCalls.
    server_ = server ? server : ownServer_.get();
}

// The start is written as yyyymmdd, which SQL Server reads the same under different language
// settings and takes as midnight. BETWEEN includes both ends, so a one-day period needs its end at
// the last moment of that day: 23:59:59.996 is stored by datetime as .997, still the same day.
std::string Tfr_listCalls::CallsBatch() const {
    return TmySQL_Work::Lines({
        "declare @dtbeg datetime;",
        "declare @dtend datetime;",
        "set @dtbeg='" + rtl::FormatDateTime("yyyymmdd", BeginDate) + "'",
        "set @dtend='" + PeriodEndText(EndDate) + "'",
        "select [dbo].[fn_getPETInfo](A1.IDKart_p) as Pinfo,[dbo].[fn_getClientFio]([dbo].[fn_getClientID](A1.IDKart_p)) "
        "as ClientInfo,  ",
        "A2.ntemacall, A3.nsostcall,                              ",
        "* from [dbo].[HH_HISTORY_CALLS] A1                       ",
        "left join [dbo].[repl_spc_temacall] A2 on A2.idtemacall=A1.idtemacall",
        "left join [dbo].[repl_spc_sostcall] A3 ON A3.idsostcall=A1.idsost    ",
        " where A1.dtcall between @dtbeg and @dtend ",
        "order by A1.dtcall desc  ",
    });
}

void Tfr_listCalls::LoadCalls() {
    // The set is closed before its provider and text change, and the provider is made on the
    // server before Open needs it. If a step raises, the grid is left closed and empty.
    clListCls->Close();
    rtl::Variant result;
    server_->AppServer()->Call("MakeProvider", {std::string("clListCls"), com::ByRef(result)});
    clListCls->SetProviderName("dsclListCls");
    clListCls->SetRemoteServer(server_);
    clListCls->SetCommandText(CallsBatch());
    clListCls->Open();
}

void Tfr_listCalls::AskPeriod() {
    Tfrm_Calendar1 dialog(this);
    dialog.deBegin->SetDate(BeginDate);
    dialog.deEnd->SetDate(EndDate);
    // Leaving the dialog other than by OK keeps both the period and the loaded calls.
    if (dialog.ShowModal() != vcl::mrOk) return;
    BeginDate = rtl::DateOf(dialog.deBegin->Date());
    EndDate = PeriodEnd(dialog.deEnd->Date());
    LoadCalls();
}

void Tfr_listCalls::RzToolButton6Click(vcl::TObject*) {
    LoadCalls();
}

void Tfr_listCalls::RzToolButton1Click(vcl::TObject*) {
    AskPeriod();
}

} // namespace common
