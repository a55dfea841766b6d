// The daily summary reports over the real server in-process, the clinic web service stand-in on loopback
// (with the clinic database, so its pages carry the report's figures) and the fake clock: creating a
// report by the database's status, the editor and its "Применить", signing and sending by the answer
// codes, deletes by the report's state and the right, the print, the list range, the clinic's range
// settings, the expenses of a report with the counterparty finder, and the window's status item opening
// the reports through its maker.
#include "modules/frontdesk/report/SvodReportRashods.h"
#include "modules/frontdesk/report/Tfr_NewSvodReport.h"
#include "modules/frontdesk/report/Tfr_editSetNewReport.h"
#include "modules/frontdesk/report/Tfr_listFindContrAgents.h"
#include "modules/frontdesk/report/Tfr_workWith_NewSvodOtchet.h"

#include "FrontdeskFixture.h"
#include "common/foundation/JetApi.h"
#include "common/foundation/PrintWebForm.h"
#include "common/tests/ExecutorFixture.h"
#include "outside/clinicweb/ClinicWebService.h"

#include "data/TClientDataSet.h"
#include "os/Clock.h"
#include "os/Paths.h"
#include "rtl/DateTime.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StatusControls.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"
#include "web/Chromium.h"

#include "textfit/TextFit.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using frontdesk::Tfr_editSetNewReport;
using frontdesk::Tfr_listFindContrAgents;
using frontdesk::Tfr_NewSvodReport;
using frontdesk::Tfr_workWith_NewSvodOtchet;
using frontdesk::Tmy_frListContrAgents;

constexpr const char* kReport = "5A000000-0000-4000-8000-000000000001";
constexpr const char* kArticle = "5B000000-0000-4000-8000-000000000001";
constexpr const char* kSupplier = "5C000000-0000-4000-8000-000000000001";
constexpr const char* kMainSupplier = "5C000000-0000-4000-8000-000000000002";
constexpr const char* kQuery = "Ошибка выполнения запроса. Показать текст ошибки?";

template <class T> T* FindIn(vcl::TComponent& root) {
    for (int i = 0; i < root.ComponentCount(); ++i) {
        if (auto* found = dynamic_cast<T*>(root.Components(i))) return found;
        if (auto* deeper = FindIn<T>(*root.Components(i))) return deeper;
    }
    return nullptr;
}

void Press(vcl::TControl& control, const std::function<void(vcl::TObject*, int&, vcl::TShiftState)>& handler, int key) {
    ASSERT_TRUE(handler);
    handler(&control, key, 0);
}

class SummaryReportsTest : public common::testing::ExecutorTest {
protected:
    os::FakeClock clock{os::FakeClock::LocalTime(2026, 12, 16, 20, 0)};
    std::unique_ptr<os::ScopedClock> scopedClock;
    outside::TClinicWebService service;
    std::unique_ptr<vcl::TForm> form, printForm;
    common::Tfr_printWebForm* view = nullptr;
    Tfr_workWith_NewSvodOtchet* frame = nullptr;

    void SetUp() override {
        ExecutorTest::SetUp();
        if (HasFatalFailure()) return;
        scopedClock = std::make_unique<os::ScopedClock>(clock);
        service.SetDatabase((os::MapPath("C:\\CORVALT\\DATA") / "clinic.db").string());
        Exec("insert into dbo.sys_service_connections (service_code, UrlApi, ApiKey) values ('kiosk_weblink', N'" +
             service.Url("") + "', N'link-key')");
        Exec(std::string("insert into dbo.cfg_menuparametrs_configsettings (idmenu_parametr, value_parametr) values ('") +
             common::kServiceUrlParameter + "', N'" + service.Url("") + "'), ('" + common::kServiceKeyParameter +
             "', N'svc-key')");
        Exec("insert into dbo.mkuser (mklog, IDDoctor, NameDoc) values ('reg', 31, N'Регистратор Р.Р.')");
        Exec(std::string("insert into dbo.cfg_local_xumfin_spArticalRashod values ('") + kArticle + "', N'Хозтовары')");
        Exec(std::string("insert into dbo.cfg_local_xumfin_listContragent values ('") + kSupplier +
             "', N'ООО Ромашка', '7700000001', '770001001', NULL), ('" + kMainSupplier +
             "', N'АО Главснаб', '7700000002', '770001002', '" + kMainSupplier + "')");
        Exec(std::string("insert into dbo.AA_B_PAYS (ID_CLIENTA, VL, TYPEPAY, DTP, idglobal_Clinic) values "
                         "('C1', 1500, 1, '20261216 10:00:00', '") + kClinic + "'), ('C1', 700, 1, '20261216 12:00:00', '" +
             kClinic + "'), ('C1', 99, 1, '20261217 10:00:00', '" + kClinic + "')");
        printForm = std::make_unique<vcl::TForm>(nullptr);
        view = new common::Tfr_printWebForm(printForm.get());
        view->SetRemoteServer(&connection);
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1200, 600);
        frame = new Tfr_workWith_NewSvodOtchet(form.get());
        frame->RemoteServer = &connection;
        frame->DoctorLogin = "reg";
        frame->PrintForm = printForm.get();
        frame->PrintWebForm = view;
        connection.proxy->commandTexts.clear();
    }
    void TearDown() override {
        form.reset();
        printForm.reset();
        scopedClock.reset();
        ExecutorTest::TearDown();
    }
    std::string Scalar(const std::string& select) {
        data::TClientDataSet ds;
        work->Errors().Clear();
        work->OpenQuery(select, "clTestScalar", ds);
        EXPECT_EQ(work->GetErrorText(), "");
        if (!ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull()) return "NULL";
        return ds.Fields()[0].AsString();
    }
    // The first column of the rows, joined by "; " in the order the statement gives.
    std::string Joined(const std::string& select) {
        data::TClientDataSet ds;
        work->Errors().Clear();
        work->OpenQuery(select, "clTestRows", ds);
        EXPECT_EQ(work->GetErrorText(), "");
        std::string all;
        if (!ds.Active()) return all;
        for (ds.First(); !ds.Eof(); ds.Next()) all += (all.empty() ? "" : "; ") + ds.Fields()[0].AsString();
        return all;
    }
    void AddReport(const char* id, const char* period, const char* sent = "NULL") {
        Exec(std::string("insert into dbo.mkfm_svodReports (idSvodReport, idglobal_clinic, dtPeriod, dtbegin, dtend, "
                         "doctorLogin, dtMakeReport, dtSend) values ('") +
             id + "', '" + kClinic + "', '" + period + "', '" + period + " 00:00:00', '" + period +
             " 23:59:59', 'reg', '" + period + " 21:00:00', " + sent + ")");
    }
    void AddExpense(const char* id, int sum) {
        Exec(std::string("insert into dbo.mkfm_svodReportRashod (idRashod, idSvodReport, idglobal_clinic, sumRashoda, "
                         "id_Artical, idContrAgent, comment) values ('") +
             id + "', '" + kReport + "', '" + kClinic + "', " + std::to_string(sum) + ", '" + kArticle + "', '" +
             kSupplier + "', N'Мыло')");
    }
    void GrantSigning() {
        Exec(std::string("insert into dbo.mkrt_rightsSeeReport (idglobal_clinic, mklog, kindOper, HaveDo) values ('") +
             kClinic + "', N'reg', 3, 1)");
    }
    // The new-report panel filled as the user would.
    void FillNewReport(rtl::TDateTime day, rtl::TDateTime begin, rtl::TDateTime end) {
        frame->StartNewReport();
        frame->deReportDate->SetDate(day);
        frame->deBegin->SetDate(rtl::DateOf(begin));
        frame->teBegin->SetTime(rtl::TDateTime(begin.Value() - rtl::DateOf(begin).Value()));
        frame->deEnd->SetDate(rtl::DateOf(end));
        frame->teEnd->SetTime(rtl::TDateTime(end.Value() - rtl::DateOf(end).Value()));
    }
    std::string FirstHistoryLine() const {
        return frame->mmHistory->Lines().Count() > 0 ? frame->mmHistory->Lines()[0] : std::string();
    }
    bool Select(const char* id) {
        frame->LoadReportList();
        return frame->clListCLRepSe->Locate("idSvodReport", std::string("{") + id + "}") ||
               frame->clListCLRepSe->Locate("idSvodReport", id);
    }
    std::string AllBatches() const {
        std::string all;
        for (const auto& t : connection.proxy->commandTexts) all += t + "\n";
        return all;
    }
};

// ---- the list and a new report

TEST_F(SummaryReportsTest, TheListShowsTheClinicsReportsOfTheLastMonthOnlyAndTheRangePanelWidensIt) {
    AddReport(kReport, "20261215");
    AddReport("5A000000-0000-4000-8000-000000000002", "20261101");
    frame->LoadReportList();
    ASSERT_TRUE(frame->clListCLRepSe->Active());
    EXPECT_EQ(frame->clListCLRepSe->RecordCount(), 1) << "30 days back to tomorrow at first";
    EXPECT_EQ(frame->clListCLRepSe->FieldByName("sostoyanie").AsString(), "Сформирован");
    EXPECT_EQ(frame->clListCLRepSe->FieldByName("Avtor").AsString(), "Регистратор Р.Р.");

    frame->ShowRangePanel();
    EXPECT_TRUE(frame->pnRange->Visible());
    EXPECT_FALSE(frame->DBGridEh1->Enabled()) << "the list waits while the panel is up";
    frame->deRangeFrom->SetDate(rtl::EncodeDate(2026, 11, 1));
    frame->btnRangeOk->Click();
    EXPECT_FALSE(frame->pnRange->Visible());
    EXPECT_TRUE(frame->DBGridEh1->Enabled());
    EXPECT_EQ(frame->clListCLRepSe->RecordCount(), 2);
}

TEST_F(SummaryReportsTest, ANewReportOpensInTheEditorOnlyWhenTheDatabaseMadeIt) {
    AddReport(kReport, "20261215");
    const struct {
        const char* name;
        rtl::TDateTime day, begin, end;
        bool opened;
        const char* message;
    } cases[] = {
        {"made", rtl::EncodeDate(2026, 12, 16), rtl::EncodeDateTime(2026, 12, 16, 8, 0, 0, 0),
         rtl::EncodeDateTime(2026, 12, 16, 21, 30, 0, 0), true, "Отчет за 16.12.2026 создан"},
        {"the day has one", rtl::EncodeDate(2026, 12, 15), rtl::EncodeDateTime(2026, 12, 15, 0, 0, 0, 0),
         rtl::EncodeDateTime(2026, 12, 15, 23, 59, 59, 0), false, "Отчет за 15.12.2026 уже существует"},
        {"the range ends before it starts", rtl::EncodeDate(2026, 12, 14), rtl::EncodeDateTime(2026, 12, 14, 18, 0, 0, 0),
         rtl::EncodeDateTime(2026, 12, 14, 9, 0, 0, 0), false, "Окончание диапазона раньше его начала"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame->CloseReportEditor();
        vcl::TDialogScript script;
        FillNewReport(c.day, c.begin, c.end);
        EXPECT_TRUE(frame->pnNewReport->Visible());
        frame->btnNewOk->Click();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_FALSE(frame->pnNewReport->Visible());
        EXPECT_EQ(FirstHistoryLine(), "16.12.2026 20:00:00 > " + std::string(c.message));
        EXPECT_TRUE(frame->pnHistory->Visible());
        EXPECT_EQ(frame->Editor() != nullptr, c.opened);
        EXPECT_EQ(frame->tsList->Enabled(), !c.opened) << "the list tab waits for the editor's \"Применить\"";
    }
    EXPECT_EQ(Scalar("select count(*) from dbo.mkfm_svodReports"), "2");
    EXPECT_EQ(Scalar("select convert(nvarchar(19), dtbegin, 120) + N' ' + convert(nvarchar(19), dtend, 120) + N' ' + "
                     "doctorLogin from dbo.mkfm_svodReports where dtPeriod='20261216'"),
              "2026-12-16 08:00:00 2026-12-16 21:30:00 reg");
}

TEST_F(SummaryReportsTest, TheNewReportPanelTakesTheClinicsRangeForTheChosenDay) {
    Exec(std::string("insert into dbo.mkfm_svodReportClinicSettings values ('") + kClinic + "', '09:00:00', '02:00:00', 1)");
    frame->StartNewReport();
    EXPECT_EQ(rtl::FormatDateTime("dd.mm.yyyy", frame->deBegin->Date()) + " " +
                  rtl::FormatDateTime("hh:nn:ss", frame->teBegin->Time()) + " - " +
                  rtl::FormatDateTime("dd.mm.yyyy", frame->deEnd->Date()) + " " +
                  rtl::FormatDateTime("hh:nn:ss", frame->teEnd->Time()),
              "16.12.2026 09:00:00 - 17.12.2026 02:00:00");
    frame->deReportDate->SetDate(rtl::EncodeDate(2026, 12, 10));
    EXPECT_EQ(rtl::FormatDateTime("dd.mm.yyyy hh:nn:ss", rtl::TDateTime(frame->deEnd->Date().Value() +
                                                                           frame->teEnd->Time().Value())),
              "11.12.2026 02:00:00")
        << "a changed day reads the range again";
    frame->btnNewCancel->Click();
    EXPECT_FALSE(frame->pnNewReport->Visible());
    EXPECT_EQ(Scalar("select count(*) from dbo.mkfm_svodReports"), "0");
}

TEST_F(SummaryReportsTest, TheEditorCalculatesThroughTheServiceAndApplyGivesTheListBack) {
    FillNewReport(rtl::EncodeDate(2026, 12, 16), rtl::EncodeDateTime(2026, 12, 16, 0, 0, 0, 0),
                  rtl::EncodeDateTime(2026, 12, 16, 23, 59, 59, 0));
    frame->btnNewOk->Click();
    Tfr_NewSvodReport* editor = frame->Editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(frame->EditorTab()->Caption(), "Новый сводный отчет");
    EXPECT_EQ(frame->RzPageControl1->ActivePage(), frame->EditorTab());
    EXPECT_EQ(editor->lbPeriod->Caption(), "C 16.12.2026 00:00:00 по 16.12.2026 23:59:59");
    EXPECT_FALSE(editor->btnApply->Enabled()) << "not before the calculation";

    vcl::TDialogScript script;
    editor->btnCalc->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_TRUE(view->WebChromium->WaitForLoad(10000));
    ASSERT_EQ(service.CallsTo("/rpc").size(), 1u);
    const auto call = service.CallsTo("/rpc")[0];
    EXPECT_EQ(call.RpcMethod, "create.summary.report");
    std::string id = editor->ReportId;
    std::erase(id, '{');
    std::erase(id, '}');
    EXPECT_EQ(call.Params, "{\"id_summary_report\" : \"" + id + "\"}");
    EXPECT_NE(view->WebChromium->MainFrameSource().find("2200.00"), std::string::npos)
        << "the service's page carries the day's payments";
    ASSERT_TRUE(editor->clIndicators->Active());
    ASSERT_TRUE(editor->clIndicators->Locate("namePokasatel", "Расходы"));
    EXPECT_TRUE(editor->btnApply->Enabled());

    editor->btnApply->Click();
    EXPECT_EQ(frame->Editor(), nullptr);
    EXPECT_TRUE(frame->tsList->Enabled());
    EXPECT_EQ(frame->RzPageControl1->ActivePage(), frame->tsList);
    EXPECT_EQ(frame->clListCLRepSe->RecordCount(), 1) << "the list is loaded again";
}

// ---- sending, deleting, printing

TEST_F(SummaryReportsTest, SendingTellsTheHistoryByTheAnswerCode) {
    const struct {
        const char* name;
        bool grant, goneBeforeSend;
        const char* line; // nullptr: no new line
        const char* state;
    } cases[] = {
        {"not granted", false, false, "Нет права подписи сводного отчета: reg", "NULL"},
        {"granted", true, false, "Сводный отчет отправлен Успешно", "NOT NULL"},
        {"deleted meanwhile", true, true, nullptr, "GONE"},
    };
    AddReport(kReport, "20261216");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.goneBeforeSend) AddReport("5A000000-0000-4000-8000-000000000009", "20261214");
        const char* id = c.goneBeforeSend ? "5A000000-0000-4000-8000-000000000009" : kReport;
        if (c.grant && !c.goneBeforeSend) GrantSigning();
        ASSERT_TRUE(Select(id));
        if (c.goneBeforeSend) Exec(std::string("delete from dbo.mkfm_svodReports where idSvodReport='") + id + "'");
        frame->mmHistory->Lines().Clear();
        vcl::TDialogScript script;
        frame->btnSend->Click();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(FirstHistoryLine(), c.line ? "16.12.2026 20:00:00 > " + std::string(c.line) : std::string());
        const std::string sent = Scalar(std::string("select case when count(*) = 0 then 'GONE' when max(dtSend) is null "
                                                    "then 'NULL' else 'NOT NULL' end from dbo.mkfm_svodReports where "
                                                    "idSvodReport='") + id + "'");
        EXPECT_EQ(sent, c.state);
    }
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_B_PAYS where idSvodReport is not null"), "2")
        << "the sent report took its range's payments";
    ASSERT_TRUE(Select(kReport));
    EXPECT_EQ(frame->clListCLRepSe->FieldByName("sostoyanie").AsString(), "Отправлен") << "the list was reloaded";
    vcl::TDialogScript script;
    script.Answer("Отчет уже отправлен !", vcl::mrOk);
    frame->btnSend->Click();
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(SummaryReportsTest, DeletesFollowTheReportsStateAndTheRight) {
    constexpr const char* kSent = "5A000000-0000-4000-8000-000000000003";
    AddReport(kReport, "20261216");
    AddReport(kSent, "20261215", "'20261215 22:00:00'");
    Exec(std::string("insert into dbo.mkfm_svodReportAutoReceipts (idReceipt, idSvodReport, idglobal_clinic, sumReceipt) "
                     "values (newid(), '") + kSent + "', '" + kClinic + "', 100)");
    {
        SCOPED_TRACE("sent, without the right");
        ASSERT_TRUE(Select(kSent));
        vcl::TDialogScript script;
        script.Answer("Удаление отправленного отчета запрещено!", vcl::mrOk);
        frame->btnDelete->Click();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(Scalar("select count(*) from dbo.mkfm_svodReportAutoReceipts"), "1");
    }
    {
        SCOPED_TRACE("sent, with the right");
        frame->CanDeleteSentReceipts = true;
        ASSERT_TRUE(Select(kSent));
        vcl::TDialogScript script;
        script.Answer("Вы точно хотите удалить автоприход по этому отчету?", vcl::mrYes);
        frame->btnDelete->Click();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(Scalar("select count(*) from dbo.mkfm_svodReportAutoReceipts"), "0");
        EXPECT_EQ(Scalar(std::string("select count(*) from dbo.mkfm_svodReports where idSvodReport='") + kSent + "'"), "1")
            << "the report itself stays";
    }
    {
        SCOPED_TRACE("unsent, but sent by another desk since the list was loaded: refused and offered");
        ASSERT_TRUE(Select(kReport));
        Exec(std::string("update dbo.mkfm_svodReports set dtSend=getdate() where idSvodReport='") + kReport + "'");
        vcl::TDialogScript script;
        script.Answer("Вы действительно хотите удалить выбранный суточный очет?", vcl::mrYes).Answer(kQuery, vcl::mrNo);
        frame->btnDelete->Click();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(Scalar(std::string("select count(*) from dbo.mkfm_svodReports where idSvodReport='") + kReport + "'"),
                  "1");
        Exec(std::string("update dbo.mkfm_svodReports set dtSend=NULL where idSvodReport='") + kReport + "'");
    }
    {
        SCOPED_TRACE("unsent, the question refused, then accepted");
        AddExpense("5D000000-0000-4000-8000-000000000001", 300);
        ASSERT_TRUE(Select(kReport));
        vcl::TDialogScript script;
        script.Answer("суточный очет", vcl::mrNo).Answer("суточный очет", vcl::mrYes);
        frame->btnDelete->Click();
        EXPECT_EQ(Scalar("select count(*) from dbo.mkfm_svodReports"), "2");
        frame->btnDelete->Click();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(Scalar(std::string("select count(*) from dbo.mkfm_svodReports where idSvodReport='") + kReport + "'"),
                  "0");
        EXPECT_EQ(Scalar("select count(*) from dbo.mkfm_svodReportRashod"), "0") << "its expenses go with it";
    }
}

TEST_F(SummaryReportsTest, AStoredReportPrintsThroughTheServiceWithItsKeyWithoutBraces) {
    AddReport(kReport, "20261216");
    AddExpense("5D000000-0000-4000-8000-000000000001", 300);
    ASSERT_TRUE(Select(kReport));
    EXPECT_EQ(Tfr_workWith_NewSvodOtchet::ReportParams(std::string("{") + kReport + "}"),
              std::string("{\"id_summary_report\" : \"") + kReport + "\"}");
    vcl::TDialogScript script;
    frame->btnPrint->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_TRUE(view->WebChromium->WaitForLoad(10000));
    EXPECT_TRUE(printForm->Visible());
    EXPECT_EQ(view->MailSubject, "Суточный отчет за 16.12.2026");
    ASSERT_EQ(service.CallsTo("/rpc").size(), 1u);
    const auto call = service.CallsTo("/rpc")[0];
    EXPECT_EQ(call.Body, std::string("{\r\n\"jsonrpc\": \"2.0\",\r\n\"method\": \"print.summary.report\",\r\n\"params\": "
                                     "{\"id_summary_report\" : \"") +
                             kReport + "\"},\r\n\"id\": \"" + call.RpcId + "\"\r\n}\r\n");
    EXPECT_EQ(call.RpcId.size(), 36u);
    const std::string page = view->WebChromium->MainFrameSource();
    EXPECT_NE(page.find("2200.00"), std::string::npos) << page;
    EXPECT_NE(page.find("300.00"), std::string::npos) << page;
}

TEST_F(SummaryReportsTest, TheExpensesPanelListsTheSelectedReportsExpenses) {
    AddReport(kReport, "20261216");
    AddExpense("5D000000-0000-4000-8000-000000000001", 300);
    AddExpense("5D000000-0000-4000-8000-000000000002", 120);
    ASSERT_TRUE(Select(kReport));
    frame->miExpenses->Click();
    auto& list = frame->ExpensesPanel().List();
    EXPECT_TRUE(frame->ExpensesPanel().Visible());
    ASSERT_TRUE(list.clLoadData->Active());
    EXPECT_EQ(list.clLoadData->RecordCount(), 2);
    EXPECT_EQ(list.clLoadData->FieldByName("namerashodArtical").AsString(), "Хозтовары");
    EXPECT_EQ(list.clLoadData->FieldByName("nameContragent").AsString(), "ООО Ромашка");
}

// ---- the clinic's range

TEST_F(SummaryReportsTest, TheRangeSettingsMakeTheClinicsRowAndThenChangeIt) {
    vcl::TForm dialog(nullptr);
    auto* editor = new Tfr_editSetNewReport(&dialog);
    editor->SetRemoteServer(&connection);
    editor->LoadSettings();
    EXPECT_EQ(rtl::FormatDateTime("hh:nn:ss", editor->teTimeBegin->Time()), "00:00:00");
    EXPECT_EQ(rtl::FormatDateTime("hh:nn:ss", editor->teTimeEnd->Time()), "23:59:59");
    EXPECT_FALSE(editor->cbNextDay->Checked());
    for (const char* end : {"03:00:00", "04:30:00"}) {
        SCOPED_TRACE(end);
        vcl::TDialogScript script;
        editor->teTimeBegin->SetTime(rtl::EncodeTime(9, 0, 0, 0));
        editor->teTimeEnd->SetTime(rtl::StrToTime(end));
        editor->cbNextDay->SetChecked(true);
        editor->btnOk->Click();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(dialog.ModalResult(), vcl::mrOk);
        EXPECT_EQ(Scalar("select count(*) from dbo.mkfm_svodReportClinicSettings"), "1");
        EXPECT_EQ(Scalar("select convert(nvarchar(8), time_end, 108) from dbo.mkfm_svodReportClinicSettings where "
                         "isNextday=1 and time_begin='09:00:00'"),
                  end);
        dialog.SetModalResult(vcl::mrNone);
    }
}

// ---- the expenses of a report and the counterparties

class ReportEditorTest : public SummaryReportsTest {
protected:
    std::unique_ptr<vcl::TForm> host;
    Tfr_NewSvodReport* editor = nullptr;

    void SetUp() override {
        SummaryReportsTest::SetUp();
        if (HasFatalFailure()) return;
        AddReport(kReport, "20261216");
        host = std::make_unique<vcl::TForm>(nullptr);
        host->SetBounds(0, 0, 1000, 600);
        editor = new Tfr_NewSvodReport(host.get());
        editor->SetRemoteServer(&connection);
        editor->ReportId = kReport;
        editor->LoadReport();
    }
    void TearDown() override {
        host.reset();
        SummaryReportsTest::TearDown();
    }
    std::string Expenses() {
        return Joined("select convert(nvarchar(20), convert(int, sumRashoda)) + N' ' + isnull(comment, N'-') + N' ' + "
                      "case when idContrAgent is null then N'-' else N'c' end from dbo.mkfm_svodReportRashod "
                      "order by sumRashoda");
    }
    // The finder's form answered by `act`, which gets the finder.
    void AnswerFinder(std::function<void(Tfr_listFindContrAgents&, vcl::TForm&)> act) {
        editor->ShowDialog = [act](vcl::TForm& form) {
            auto* finder = FindIn<Tfr_listFindContrAgents>(form);
            EXPECT_TRUE(finder);
            EXPECT_EQ(form.Caption(), "Выбор контрагента");
            if (finder) act(*finder, form);
            return form.ModalResult();
        };
    }
};

TEST_F(ReportEditorTest, AnExpenseIsAddedWithAChosenCounterpartyEditedAndDeleted) {
    vcl::TDialogScript script;
    editor->btnAdd->Click();
    EXPECT_TRUE(editor->pnExpense->Visible());
    EXPECT_FALSE(editor->DBGridEh1->Enabled());
    editor->clEdit->FieldByName("sumRashoda").SetAsString("450");
    editor->clEdit->FieldByName("id_Artical").SetAsString(kArticle);
    editor->clEdit->FieldByName("comment").SetAsString("Перчатки");
    AnswerFinder([](Tfr_listFindContrAgents& finder, vcl::TForm&) {
        finder.edName->SetText("ромаш");
        Press(*finder.edName, finder.edName->OnKeyUp, vcl::VK_RETURN);
        ASSERT_EQ(finder.List->clLoadData->RecordCount(), 1);
        Press(*finder.List->DBGridEh1, finder.List->DBGridEh1->OnKeyUp, vcl::VK_RETURN);
    });
    Press(*editor->lcContragent, editor->lcContragent->OnKeyUp, vcl::VK_RETURN);
    EXPECT_EQ(editor->clEdit->FieldByName("idContrAgent").AsString().find("5C000000-0000-4000-8000-000000000001") !=
                  std::string::npos,
              true);
    editor->btnSave->Click();
    EXPECT_FALSE(editor->pnExpense->Visible());
    EXPECT_EQ(Expenses(), "450 Перчатки c");
    ASSERT_EQ(editor->clExpenses->RecordCount(), 1);
    EXPECT_EQ(editor->clExpenses->FieldByName("nameContragent").AsString(), "ООО Ромашка");

    editor->btnEditExpense->Click();
    EXPECT_TRUE(editor->pnExpense->Visible());
    editor->clEdit->Edit(); // as typing into the sum box does
    editor->clEdit->FieldByName("sumRashoda").SetAsString("500");
    editor->btnClearContragent->Click();
    editor->btnSave->Click();
    EXPECT_EQ(Expenses(), "500 Перчатки -");

    script.Answer("Удалить запись о расходе?", vcl::mrYes);
    editor->btnDeleteExpense->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Expenses(), "");
    EXPECT_TRUE(editor->clExpenses->IsEmpty());
}

TEST_F(ReportEditorTest, AFinderClosedWithoutAChoiceLeavesTheCounterpartyAndARefusedWriteIsOffered) {
    AddExpense("5D000000-0000-4000-8000-000000000001", 300);
    editor->LoadExpenses();
    vcl::TDialogScript script;
    editor->btnEditExpense->Click();
    AnswerFinder([](Tfr_listFindContrAgents& finder, vcl::TForm&) {
        finder.edName->SetText("нет такого");
        Press(*finder.edName, finder.edName->OnKeyUp, vcl::VK_RETURN);
        EXPECT_TRUE(finder.List->clLoadData->IsEmpty());
        Press(*finder.List->DBGridEh1, finder.List->DBGridEh1->OnKeyUp, vcl::VK_RETURN);
        EXPECT_EQ(finder.SelectedId, "");
    });
    Press(*editor->lcContragent, editor->lcContragent->OnKeyUp, vcl::VK_RETURN);
    editor->btnCancel->Click();
    EXPECT_EQ(Expenses(), "300 Мыло c");

    // a new expense under the key of the stored one: the database refuses it, the refusal is offered
    editor->btnAdd->Click();
    editor->clEdit->FieldByName("idRashod").SetAsString("5D000000-0000-4000-8000-000000000001");
    editor->clEdit->FieldByName("sumRashoda").SetAsString("10");
    script.Answer(kQuery, vcl::mrNo);
    editor->btnSave->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Expenses(), "300 Мыло c");
    EXPECT_EQ(editor->clExpenses->RecordCount(), 1);
}

class CounterpartiesTest : public SummaryReportsTest {
protected:
    std::unique_ptr<vcl::TForm> dialog;
    Tfr_listFindContrAgents* finder = nullptr;

    void SetUp() override {
        SummaryReportsTest::SetUp();
        if (HasFatalFailure()) return;
        dialog = std::make_unique<vcl::TForm>(nullptr);
        finder = new Tfr_listFindContrAgents(dialog.get());
        finder->SetRemoteServer(&connection);
    }
    void TearDown() override {
        dialog.reset();
        SummaryReportsTest::TearDown();
    }
    void Search(const std::string& text) {
        finder->edName->SetText(text);
        Press(*finder->edName, finder->edName->OnKeyUp, vcl::VK_RETURN);
    }
    std::string Names() {
        return Joined("select nameContragent from dbo.cfg_local_xumfin_listContragent order by nameContragent");
    }
};

TEST_F(CounterpartiesTest, TheSearchTextReachesTheProcedureUnchangedAndEnterChoosesTheRow) {
    Exec("insert into dbo.cfg_local_xumfin_listContragent values (newid(), N'ИП О''Нил', '5000000001', NULL, NULL)");
    EXPECT_FALSE(finder->List->clLoadData->Active()) << "nothing is loaded before the first search";
    EXPECT_EQ(dialog->Width(), 640 + 30) << "the designed width plus 30";
    Search("О'Нил");
    EXPECT_NE(AllBatches().find("set @str_seach='О''Нил';"), std::string::npos) << AllBatches();
    ASSERT_EQ(finder->List->clLoadData->RecordCount(), 1);
    EXPECT_EQ(finder->List->clLoadData->FieldByName("nameContragent").AsString(), "ИП О'Нил");
    Search("");
    EXPECT_EQ(finder->List->clLoadData->RecordCount(), 3) << "an empty text finds every counterparty";
    ASSERT_TRUE(finder->List->clLoadData->Locate("nameContragent", "ООО Ромашка"));
    Press(*finder->List->DBGridEh1, finder->List->DBGridEh1->OnKeyUp, vcl::VK_RETURN);
    EXPECT_NE(finder->SelectedId.find(kSupplier), std::string::npos);
    EXPECT_EQ(dialog->ModalResult(), vcl::mrOk);
}

TEST_F(CounterpartiesTest, AMainCounterpartysRowCanBeNeitherSavedNorDeleted) {
    Search("");
    auto* list = finder->List;
    ASSERT_TRUE(list->clLoadData->Locate("nameContragent", "АО Главснаб"));
    vcl::TDialogScript script; // no question may come
    list->RzToolButton3->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Names(), "АО Главснаб; ООО Ромашка");
    list->RzToolButton2->Click();
    EXPECT_TRUE(list->rzEditPanel->Visible());
    EXPECT_FALSE(list->RzButton1->Enabled()) << "\"Сохранить\" is off for a main counterparty's row";
    EXPECT_EQ(list->Editor->RzDBEdit3->Text(), "АО Главснаб");
    list->RzButton2->Click();

    ASSERT_TRUE(list->clLoadData->Locate("nameContragent", "ООО Ромашка"));
    list->RzToolButton2->Click();
    EXPECT_TRUE(list->RzButton1->Enabled());
    list->clEditData->FieldByName("kppContragent").SetAsString("770009999");
    list->RzButton1->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Scalar(std::string("select kppContragent from dbo.cfg_local_xumfin_listContragent where idContragent='") +
                     kSupplier + "'"),
              "770009999");

    ASSERT_TRUE(list->clLoadData->Locate("nameContragent", "ООО Ромашка"));
    script.Answer("Вы действительно хотите удалить запись?", vcl::mrYes);
    list->RzToolButton3->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Names(), "АО Главснаб");
    EXPECT_EQ(list->clLoadData->RecordCount(), 1) << "the list is loaded again";
}

TEST_F(CounterpartiesTest, ANewCounterpartyIsWrittenAndFoundByItsTaxNumber) {
    Search("");
    auto* list = finder->List;
    vcl::TDialogScript script;
    list->RzToolButton1->Click();
    EXPECT_TRUE(list->rzEditPanel->Visible());
    EXPECT_TRUE(list->RzButton1->Enabled());
    list->clEditData->FieldByName("nameContragent").SetAsString("ООО Лютик");
    list->clEditData->FieldByName("innContragent").SetAsString("7800000003");
    list->RzButton1->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Names(), "АО Главснаб; ООО Лютик; ООО Ромашка");
    Search("78000");
    ASSERT_EQ(list->clLoadData->RecordCount(), 1);
    EXPECT_EQ(list->clLoadData->FieldByName("nameContragent").AsString(), "ООО Лютик");
}

// ---- the screens under the real fonts

TEST_F(SummaryReportsTest, TheScreensFitTheirTextsUnderTheRealFonts) {
    textfit::RealFonts fonts;
    form->Show();
    frame->StartNewReport();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*form).cut), "");
    frame->btnNewCancel->Click();
    frame->ShowRangePanel();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*form).cut), "");
    frame->btnRangeCancel->Click();

    FillNewReport(rtl::EncodeDate(2026, 12, 16), rtl::EncodeDateTime(2026, 12, 16, 0, 0, 0, 0),
                  rtl::EncodeDateTime(2026, 12, 16, 23, 59, 59, 0));
    frame->btnNewOk->Click();
    ASSERT_TRUE(frame->Editor());
    frame->Editor()->btnAdd->Click();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*form).cut), "");

    vcl::TForm settings(nullptr);
    new Tfr_editSetNewReport(&settings);
    settings.Show();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(settings).cut), "");

    vcl::TForm choose(nullptr);
    auto* finder = new Tfr_listFindContrAgents(&choose);
    finder->SetRemoteServer(&connection);
    choose.Show();
    finder->List->RzToolButton1->Click();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(choose).cut), "");
}

// ---- through the window

class SummaryReportsWindowTest : public frontdesk::testing::FrontdeskTest {
protected:
    Tfr_workWith_NewSvodOtchet* OpenReports() {
        vcl::TDialogScript script;
        auto* item = Part<vcl::TRzGlyphStatus>("RzGlyphStatus8");
        EXPECT_TRUE(item);
        if (!item) return nullptr;
        item->Click();
        EXPECT_EQ(script.Problems(), "");
        for (int i = 0; i < vcl::Screen->FormCount(); ++i)
            if (auto* f = FindIn<Tfr_workWith_NewSvodOtchet>(*vcl::Screen->Forms(i))) return f;
        return nullptr;
    }
};

TEST_F(SummaryReportsWindowTest, TheStatusItemOpensTheReportsWithTheUserAndTheDeleteRight) {
    Exec(std::string("insert into dbo.mkfm_svodReports (idSvodReport, idglobal_clinic, dtPeriod, dtbegin, dtend) values ('") +
         kReport + "', '" + kClinic + "', cast(getdate() as date), getdate(), getdate())");
    Exec("insert into dbo.MKN_MKOBJCL (idmkobject, idcl, isenable) values (N'{A50CF5D8-B630-45F3-811E-461111368C3B}', 1, 1)");
    LoadNM("reg");
    auto* frame = OpenReports();
    ASSERT_TRUE(frame) << "the maker of the reports' panel is registered";
    EXPECT_EQ(frame->DoctorLogin, "reg");
    EXPECT_TRUE(frame->CanDeleteSentReceipts);
    EXPECT_TRUE(frame->PrintWebForm);
    ASSERT_TRUE(frame->clListCLRepSe->Active());
    EXPECT_EQ(frame->clListCLRepSe->RecordCount(), 1);
}

TEST_F(SummaryReportsWindowTest, WithoutTheDeleteRightTheSentReportsReceiptsStay) {
    LoadNM("reg");
    auto* frame = OpenReports();
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->CanDeleteSentReceipts);
}

} // namespace
