#include "modules/frontdesk/report/Tfr_workWith_NewSvodOtchet.h"
#include "modules/frontdesk/report/ReportTexts.h"
#include "modules/frontdesk/report/SvodReportRashods.h"
#include "modules/frontdesk/report/Tfr_NewSvodReport.h"
#include "modules/frontdesk/report/Tfr_editSetNewReport.h"

#include "common/foundation/PeriodTexts.h"
#include "common/foundation/PrintWebForm.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/WebSbp.h"

#include "data/TClientDataSet.h"
#include "os/EventLoop.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <cmath>

namespace frontdesk {

using common::TmySQL_Work;

namespace {

constexpr int kEnter = 13;

// A date and a time of day as one date-time.
rtl::TDateTime Joined(rtl::TDateTime date, rtl::TDateTime time) {
    return rtl::TDateTime(std::floor(date.Value()) + (time.Value() - std::floor(time.Value())));
}

} // namespace

const vcl::TMethodTable<Tfr_workWith_NewSvodOtchet>& Tfr_workWith_NewSvodOtchet::Methods() {
    using T = Tfr_workWith_NewSvodOtchet;
    static const vcl::TMethodTable<T> table{{"btnNewClick", &T::btnNewClick},
                                            {"btnEditClick", &T::btnEditClick},
                                            {"btnDeleteClick", &T::btnDeleteClick},
                                            {"btnSendClick", &T::btnSendClick},
                                            {"btnPrintClick", &T::btnPrintClick},
                                            {"btnNewOkClick", &T::btnNewOkClick},
                                            {"btnNewCancelClick", &T::btnNewCancelClick},
                                            {"btnRangeSettingsClick", &T::btnRangeSettingsClick},
                                            {"btnRangeOkClick", &T::btnRangeOkClick},
                                            {"btnRangeCancelClick", &T::btnRangeCancelClick},
                                            {"lbHistoryCloseClick", &T::lbHistoryCloseClick},
                                            {"deReportDateChange", &T::deReportDateChange},
                                            {"deReportDateKeyUp", &T::deReportDateKeyUp},
                                            {"miRefreshClick", &T::miRefreshClick},
                                            {"miRangeClick", &T::miRangeClick},
                                            {"miExpensesClick", &T::miExpensesClick},
                                            {"CaptionMouseDown", &T::CaptionMouseDown}};
    return table;
}

Tfr_workWith_NewSvodOtchet::Tfr_workWith_NewSvodOtchet(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_workWith_NewSvodOtchet.vfm", Methods());
    using vcl::FindAs;
    RzPageControl1 = FindAs<vcl::TRzPageControl>(*this, "RzPageControl1");
    tsList = FindAs<vcl::TRzTabSheet>(*this, "tsList");
    pnTools = FindAs<vcl::TRzPanel>(*this, "pnTools");
    btnNew = FindAs<vcl::TRzButton>(*this, "btnNew");
    btnEdit = FindAs<vcl::TRzButton>(*this, "btnEdit");
    btnDelete = FindAs<vcl::TRzButton>(*this, "btnDelete");
    btnSend = FindAs<vcl::TRzButton>(*this, "btnSend");
    btnPrint = FindAs<vcl::TRzButton>(*this, "btnPrint");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    pnNewReport = FindAs<vcl::TRzPanel>(*this, "pnNewReport");
    pnHistory = FindAs<vcl::TRzPanel>(*this, "pnHistory");
    pnRange = FindAs<vcl::TRzPanel>(*this, "pnRange");
    deReportDate = FindAs<vcl::TcxDateEdit>(*this, "deReportDate");
    deBegin = FindAs<vcl::TcxDateEdit>(*this, "deBegin");
    deEnd = FindAs<vcl::TcxDateEdit>(*this, "deEnd");
    teBegin = FindAs<vcl::TcxTimeEdit>(*this, "teBegin");
    teEnd = FindAs<vcl::TcxTimeEdit>(*this, "teEnd");
    deRangeFrom = FindAs<vcl::TcxDateEdit>(*this, "deRangeFrom");
    deRangeTo = FindAs<vcl::TcxDateEdit>(*this, "deRangeTo");
    btnRangeSettings = FindAs<vcl::TRzButton>(*this, "btnRangeSettings");
    btnNewOk = FindAs<vcl::TRzButton>(*this, "btnNewOk");
    btnNewCancel = FindAs<vcl::TRzButton>(*this, "btnNewCancel");
    btnRangeOk = FindAs<vcl::TRzButton>(*this, "btnRangeOk");
    btnRangeCancel = FindAs<vcl::TRzButton>(*this, "btnRangeCancel");
    mmHistory = FindAs<vcl::TMemo>(*this, "mmHistory");
    pmGrid = FindAs<vcl::TPopupMenu>(*this, "pmGrid");
    miRefresh = FindAs<vcl::TMenuItem>(*this, "miRefresh");
    miRange = FindAs<vcl::TMenuItem>(*this, "miRange");
    miExpenses = FindAs<vcl::TMenuItem>(*this, "miExpenses");
    clListCLRepSe = &FindAs<vcl::TClientDataSetComponent>(*this, "clListCLRepSe")->DataSet();
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    work_ = new TmySQL_Work(this);
    link_ = new common::Tmknew_WebLink(this);
    expenses_ = new TmkPanel_SvodReportRashods(tsList);
    expenses_->SetPanelSize(500, 300);
    expenses_->Hide();
    const rtl::TDateTime today = rtl::Date();
    ListDateFrom = today - 30;
    ListDateTo = today + 1;
}

Tfr_workWith_NewSvodOtchet::~Tfr_workWith_NewSvodOtchet() {
    Destroying();
}

std::string Tfr_workWith_NewSvodOtchet::ReportParams(const std::string& reportId) {
    return SummaryReportParams(reportId);
}

std::string Tfr_workWith_NewSvodOtchet::Selected(const char* field) const {
    std::string text;
    common::Quietly([&] {
        if (clListCLRepSe->Active() && !clListCLRepSe->IsEmpty() && !clListCLRepSe->FieldByName(field).IsNull())
            text = clListCLRepSe->FieldByName(field).AsString();
    });
    return text;
}

std::string Tfr_workWith_NewSvodOtchet::SelectedId() const {
    return Selected("idSvodReport");
}

bool Tfr_workWith_NewSvodOtchet::SelectedIsSent() const {
    return !Selected("dtSend").empty();
}

void Tfr_workWith_NewSvodOtchet::AddHistory(const std::string& text) {
    mmHistory->Lines().Insert(0, rtl::FormatDateTime("dd.mm.yyyy hh:nn:ss", rtl::Now()) + " > " + text);
    pnHistory->Show();
    pnHistory->BringToFront();
}

void Tfr_workWith_NewSvodOtchet::ShowPanel(vcl::TRzPanel* panel, bool visible) {
    panel->SetVisible(visible);
    if (visible) panel->BringToFront();
    // while the new-report or the range panel is up, the list and its tools wait
    const bool modal = pnNewReport->Visible() || pnRange->Visible();
    DBGridEh1->SetEnabled(!modal);
    pnTools->SetEnabled(!modal);
}

// ---- the list

void Tfr_workWith_NewSvodOtchet::LoadReportList() {
    work_->SetRemoteServer(RemoteServer);
    const std::string batch =
        TmySQL_Work::Lines({"declare @idcl uniqueidentifier;", "declare @dtBeg datetime;", "declare @dtEnd datetime;",
                            "set @idcl=dbo.getClinicID();",
                            "set @dtBeg=" + TmySQL_Work::Quoted(rtl::FormatDateTime("yyyymmdd", ListDateFrom)) + ";",
                            "set @dtEnd=" + TmySQL_Work::Quoted(rtl::FormatDateTime("yyyymmdd", ListDateTo)) + ";",
                            "exec [dbo].[pr_cl_tab_sel_mkfm_svodReports] @idcl, @dtBeg, @dtEnd;"});
    clListCLRepSe->Close();
    work_->OpenQuery(batch, "clListCLRepSe", *clListCLRepSe);
    if (work_->ErrorCount() > 0) {
        const auto& errors = work_->Errors();
        vcl::MessageDlg(batch + "->" + (errors.Count() > 0 ? errors[0] : std::string()), vcl::mtError, vcl::mbOK);
    }
    common::Quietly([&] {
        link_->Worker().SetRemoteServer(RemoteServer);
        link_->LoadSettings();
    });
}

// ---- a new report

void Tfr_workWith_NewSvodOtchet::StartNewReport() {
    const rtl::TDateTime today = rtl::Date();
    settingDate_ = true;
    deReportDate->SetDate(today);
    deBegin->SetDate(today);
    teBegin->SetTime(rtl::TDateTime(0.0));
    const rtl::TDateTime end = common::PeriodEnd(today);
    deEnd->SetDate(today);
    teEnd->SetTime(rtl::TDateTime(end.Value() - std::floor(end.Value())));
    settingDate_ = false;
    ShowPanel(pnNewReport, true);
    common::Quietly([&] { LoadPeriodFromSettings(); });
}

void Tfr_workWith_NewSvodOtchet::LoadPeriodFromSettings() {
    work_->SetRemoteServer(RemoteServer);
    data::TClientDataSet ds;
    work_->OpenQuery(TmySQL_Work::Lines({"declare @dtBegin datetime;", "declare @dtEnd datetime;",
                                         "exec dbo.pr_svodReportGetDatas @idglobal_clinic=dbo.getClinicID(), @dtPeriod=" +
                                             TmySQL_Work::Quoted(rtl::FormatDateTime("yyyymmdd", deReportDate->Date())) +
                                             ", @dtBegin=@dtBegin output, @dtEnd=@dtEnd output;",
                                         "select @dtBegin as dtbeg, @dtEnd as dtend;"}),
                     "clesdqasw", ds);
    if (!ds.Active() || ds.IsEmpty()) return;
    const rtl::TDateTime begin = ds.FieldByName("dtbeg").AsDateTime(), end = ds.FieldByName("dtend").AsDateTime();
    deBegin->SetDate(rtl::DateOf(begin));
    teBegin->SetTime(rtl::TDateTime(begin.Value() - std::floor(begin.Value())));
    deEnd->SetDate(rtl::DateOf(end));
    teEnd->SetTime(rtl::TDateTime(end.Value() - std::floor(end.Value())));
}

void Tfr_workWith_NewSvodOtchet::CopyReportDate() {
    deBegin->SetDate(deReportDate->Date());
    deEnd->SetDate(deReportDate->Date());
}

void Tfr_workWith_NewSvodOtchet::deReportDateChange(vcl::TObject*) {
    if (settingDate_) return;
    CopyReportDate();
    common::Quietly([&] { LoadPeriodFromSettings(); });
}

void Tfr_workWith_NewSvodOtchet::deReportDateKeyUp(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key == kEnter) CopyReportDate();
}

void Tfr_workWith_NewSvodOtchet::CreateReport() {
    work_->SetRemoteServer(RemoteServer);
    auto stamp = [](rtl::TDateTime date, rtl::TDateTime time) {
        return rtl::FormatDateTime("yyyymmdd", date) + " " + rtl::FormatDateTime("hh:nn:ss", time);
    };
    const std::string batch = TmySQL_Work::Lines(
        {"declare @dtbeg datetime;", "declare @dtend datetime;", "declare @dtPeriod date;",
         "declare @doctorLogin nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;",
         "set @dtbeg=" + TmySQL_Work::Quoted(stamp(deBegin->Date(), teBegin->Time())) + ";",
         "set @dtend=" + TmySQL_Work::Quoted(stamp(deEnd->Date(), teEnd->Time())) + ";",
         "set @doctorLogin=" + TmySQL_Work::Quoted(DoctorLogin) + ";",
         "set @dtPeriod=" + TmySQL_Work::Quoted(rtl::FormatDateTime("yyyymmdd", deReportDate->Date())) + ";",
         "set @idglobal_clinic=dbo.getClinicID();",
         "exec dbo.pr_SvodReportsCreateNew @dtPeriod, @dtbeg, @dtend, @doctorLogin, @idglobal_clinic;"});
    data::TClientDataSet ds;
    work_->OpenQuery(batch, "clsvrepnw", ds);
    if (work_->ErrorCount() > 0 || !ds.Active() || ds.IsEmpty() || ds.FieldCount() < 3) {
        const auto& errors = work_->Errors();
        AddHistory(errors.Count() > 0 ? errors[0] : std::string("нет ответа"));
        return;
    }
    const int status = ds.Fields()[0].AsInteger();
    AddHistory(ds.Fields()[1].AsString());
    if (status < 1) OpenReportEditor(1, ds.Fields()[2].AsString());
}

void Tfr_workWith_NewSvodOtchet::btnNewOkClick(vcl::TObject*) {
    ShowPanel(pnNewReport, false);
    CreateReport();
}

void Tfr_workWith_NewSvodOtchet::btnNewCancelClick(vcl::TObject*) {
    ShowPanel(pnNewReport, false);
}

// ---- the editor

void Tfr_workWith_NewSvodOtchet::OpenReportEditor(int mode, const std::string& reportId) {
    std::string id = reportId;
    rtl::TDateTime begin, end;
    if (mode == 2) {
        id = SelectedId();
        if (id.empty()) return;
        begin = clListCLRepSe->FieldByName("dtbegin").AsDateTime();
        end = clListCLRepSe->FieldByName("dtend").AsDateTime();
    } else {
        begin = Joined(deBegin->Date(), teBegin->Time());
        end = Joined(deEnd->Date(), teEnd->Time());
    }
    if (editorTab_) {
        delete editorTab_;
        editorTab_ = nullptr;
        editor_ = nullptr;
    }
    editorTab_ = new vcl::TRzTabSheet(RzPageControl1);
    editorTab_->SetPageControl(RzPageControl1);
    editorTab_->SetCaption(mode == 1 ? "Новый сводный отчет" : "Редактирование сводного отчета");
    tsList->SetEnabled(false);
    editor_ = new Tfr_NewSvodReport(editorTab_);
    editor_->PrintForm = PrintForm;
    editor_->PrintWebForm = PrintWebForm;
    editor_->SetRemoteServer(RemoteServer);
    editor_->ReportId = id;
    editor_->DateBegin = begin;
    editor_->DateEnd = end;
    editor_->LoadReport();
    RzPageControl1->SetActivePage(editorTab_);
    editor_->btnApply->OnClick = [this](vcl::TObject*) { CloseReportEditor(); };
}

void Tfr_workWith_NewSvodOtchet::CloseReportEditor() {
    common::Quietly([&] {
        if (editor_) editor_->LockEditor();
    });
    common::Quietly([&] {
        // the tab goes after the click that asked for it has returned
        if (auto* tab = editorTab_) {
            editorTab_ = nullptr;
            editor_ = nullptr;
            tab->SetTabVisible(false);
            vcl::TRef<vcl::TRzTabSheet> gone(tab);
            os::EventLoop::Main().Post([gone]() mutable {
                if (auto* t = gone.get()) delete t;
            });
        }
    });
    common::Quietly([&] { tsList->SetEnabled(true); });
    common::Quietly([&] { RzPageControl1->SetActivePage(tsList); });
    common::Quietly([&] { LoadReportList(); });
}

void Tfr_workWith_NewSvodOtchet::EditSelected() {
    if (SelectedId().empty()) return;
    if (SelectedIsSent()) {
        vcl::MessageDlg("Редактирование отправленного отчета запрещено!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    OpenReportEditor(2);
}

// ---- deletes

void Tfr_workWith_NewSvodOtchet::DeleteSelected() {
    const std::string id = SelectedId();
    if (id.empty()) return;
    if (SelectedIsSent()) {
        if (!CanDeleteSentReceipts) {
            vcl::MessageDlg("Удаление отправленного отчета запрещено!", vcl::mtWarning, vcl::mbOK);
            return;
        }
        if (vcl::MessageDlg("Вы точно хотите удалить автоприход по этому отчету?", vcl::mtConfirmation,
                            vcl::mbYes | vcl::mbNo) != vcl::mrYes)
            return;
        DeleteAutoReceipts();
        LoadReportList();
        return;
    }
    if (vcl::MessageDlg("Вы действительно хотите удалить выбранный суточный очет?", vcl::mtConfirmation,
                        vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    work_->SetRemoteServer(RemoteServer);
    work_->Errors().Clear();
    work_->ExecSQL("exec dbo.pr_deleteSvodReportById " + TmySQL_Work::Quoted(id));
    // a refused delete is offered; the list still shows the report
    work_->ShowErrors();
    common::Quietly([&] { clListCLRepSe->Refresh(); });
}

void Tfr_workWith_NewSvodOtchet::DeleteAutoReceipts() {
    work_->SetRemoteServer(RemoteServer);
    data::TClientDataSet ds;
    work_->OpenQuery(TmySQL_Work::Lines({"declare @idSvodReport uniqueidentifier;",
                                         "declare @idglobal_Clinic uniqueidentifier;",
                                         "set @idSvodReport=" + TmySQL_Work::Quoted(SelectedId()) + ";",
                                         "set @idglobal_Clinic=dbo.getClinicID();",
                                         "exec dbo.prsys_svodReport_Dell_AutoBills @idSvodReport, @idglobal_Clinic;"}),
                     "dsfdsdfgd", ds);
    work_->ShowErrors();
}

// ---- sending and printing

void Tfr_workWith_NewSvodOtchet::SignAndSend() {
    const std::string id = SelectedId();
    if (id.empty()) return;
    if (SelectedIsSent()) {
        vcl::MessageDlg("Отчет уже отправлен !", vcl::mtWarning, vcl::mbOK);
        return;
    }
    work_->SetRemoteServer(RemoteServer);
    data::TClientDataSet ds;
    work_->OpenQuery(TmySQL_Work::Lines({"declare @idSvodReport uniqueidentifier;",
                                         "declare @idglobal_Clinic uniqueidentifier;",
                                         "declare @doctorLogin nvarchar(50);", "declare @ErrCode int;",
                                         "declare @txtError nvarchar(max);",
                                         "set @idSvodReport=" + TmySQL_Work::Quoted(id) + ";",
                                         "set @doctorLogin=" + TmySQL_Work::Quoted(DoctorLogin) + ";",
                                         "set @idglobal_Clinic=dbo.getClinicID();",
                                         "exec dbo.pr_svodReportPodisAndSend @idSvodReport, @idglobal_Clinic, "
                                         "@DoctorLogin, @ErrCode output, @txtError output;",
                                         "select @ErrCode, @txtError;"}),
                     "dsclupservwsd", ds);
    common::Quietly([&] { work_->DropProvider("dsclupservwsd"); });
    if (work_->ErrorCount() > 0) {
        AddHistory(work_->GetErrorText());
    } else {
        common::Quietly([&] {
            const int code = ds.Fields()[0].AsInteger();
            if (code == 200) AddHistory("Сводный отчет отправлен Успешно");
            else if (code == 401) AddHistory(ds.Fields()[1].AsString());
        });
    }
    common::Quietly([&] { work_->DropProvider("dsclupservwsd"); });
    LoadReportList();
}

void Tfr_workWith_NewSvodOtchet::PrintSelected() {
    const std::string id = SelectedId();
    if (id.empty() || !PrintWebForm) return;
    if (PrintForm) PrintForm->Show();
    PrintWebForm->SetRemoteServer(RemoteServer);
    PrintWebForm->LoadServiceSettings();
    common::Quietly([&] {
        PrintWebForm->MailSubject =
            "Суточный отчет за " + rtl::FormatDateTime("dd.mm.yyyy", clListCLRepSe->FieldByName("dtPeriod").AsDateTime());
    });
    PrintWebForm->HtmlLines().SetText("Выполняется запрос...");
    PrintWebForm->ShowHtml();
    link_->Worker().SetRemoteServer(RemoteServer);
    link_->LoadSettings();
    link_->SetPath("/rpc");
    link_->Rpc().SetMethod("print.summary.report");
    link_->Rpc().SetId(WithoutBraces(work_->NewGUID()));
    link_->Rpc().SetParams(ReportParams(id));
    PrintWebForm->SetAuthorization(link_->ApiKey());
    PrintWebForm->SetUrlPath(link_->Path());
    PrintWebForm->PostJson(link_->Rpc().BuildRequest());
}

// ---- panels

void Tfr_workWith_NewSvodOtchet::ShowExpenses() {
    const std::string id = SelectedId();
    if (id.empty()) return;
    auto& list = expenses_->List();
    list.RemoteServer = RemoteServer;
    list.SQLWork->SetRemoteServer(RemoteServer);
    list.SetReportId(id);
    list.LoadData();
    expenses_->SetCaption("Расходы в отчете");
    expenses_->Show();
    expenses_->BringToFront();
}

void Tfr_workWith_NewSvodOtchet::ShowRangePanel() {
    deRangeFrom->SetDate(ListDateFrom);
    deRangeTo->SetDate(ListDateTo);
    ShowPanel(pnRange, true);
}

void Tfr_workWith_NewSvodOtchet::btnRangeOkClick(vcl::TObject*) {
    ShowPanel(pnRange, false);
    ListDateFrom = deRangeFrom->Date();
    ListDateTo = deRangeTo->Date();
    LoadReportList();
}

void Tfr_workWith_NewSvodOtchet::btnRangeCancelClick(vcl::TObject*) {
    ShowPanel(pnRange, false);
}

void Tfr_workWith_NewSvodOtchet::lbHistoryCloseClick(vcl::TObject*) {
    pnHistory->Hide();
}

void Tfr_workWith_NewSvodOtchet::EditClinicRange() {
    vcl::TForm form(this);
    form.SetCaption("Настройка");
    form.SetBorderStyle(vcl::bsToolWindow);
    auto* editor = new Tfr_editSetNewReport(&form);
    editor->SetRemoteServer(RemoteServer);
    editor->LoadSettings();
    form.SetPosition(vcl::poMainFormCenter);
    form.ShowModal();
}

void Tfr_workWith_NewSvodOtchet::CaptionMouseDown(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState,
                                                  int, int) {
    if (button != vcl::mbLeft) return;
    auto* strip = dynamic_cast<vcl::TControl*>(sender);
    if (!strip || !strip->Parent()) return;
    vcl::ReleaseCapture();
    strip->Parent()->Perform(vcl::WM_SYSCOMMAND, vcl::SC_DRAGMOVE, 0);
}

} // namespace frontdesk
