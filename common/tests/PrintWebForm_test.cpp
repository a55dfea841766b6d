#include "common/foundation/JetApi.h"
#include "common/foundation/PrintWebForm.h"
#include "common/foundation/SendMail.h"
#include "common/foundation/WebTls.h"
#include "common/reception/WebUniversal.h"
#include "common/tests/CopyingPageEngine.h"
#include "common/tests/ExecutorFixture.h"

#include "net/ClinicWebPeer.h"
#include "net/MimeReader.h"
#include "net/SmtpPeer.h"
#include "os/TRegistry.h"
#include "vcl/ListView.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "office/Automation.h"
#include "os/Paths.h"
#include "rtl/Encoding.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"
#include "web/Chromium.h"
#include "web/Engine.h"
#include "com/ClassRegistry.h"
#include "os/Process.h"
#include "vcl/Clipbrd.h"

#include "readers/Readers.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using common::Tfr_printWebForm;
using netpeer::ClinicWebPeer;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The document view on a plain form, the real server in-process, the clinic web service on loopback.
class PrintWebFormTest : public common::testing::ExecutorTest {
protected:
    ClinicWebPeer web;
    vcl::TDialogScript dialogs;
    std::unique_ptr<vcl::TForm> form;
    Tfr_printWebForm* view = nullptr;

    void SetUp() override {
        ExecutorTest::SetUp();
        form = std::make_unique<vcl::TForm>(nullptr);
        view = new Tfr_printWebForm(form.get());
        view->SetRemoteServer(&connection);
    }
    void TearDown() override {
        form.reset();
        ExecutorTest::TearDown();
    }
    std::string Shown() {
        EXPECT_TRUE(view->WebChromium->WaitForLoad(10000));
        return view->WebChromium->MainFrameSource();
    }
};

TEST_F(PrintWebFormTest, CreationSizesThePlainFormAndHidesTheDateRange) {
    EXPECT_EQ(form->Caption(), "Просмотр документа");
    EXPECT_EQ(form->Width(), 900 + 20);
    EXPECT_EQ(form->Height(), 640 + 30);
    EXPECT_FALSE(view->rzBtnHaveDate->Visible());
    EXPECT_FALSE(view->MailFromBrowser());
    EXPECT_EQ(view->RzToolButton1->Caption(), "Печать");
    EXPECT_EQ(view->rzSendMail->Caption(), "Отправить по E-mail ");
    view->SetShowPrint(false);
    EXPECT_FALSE(view->RzToolButton1->Visible());
}

TEST_F(PrintWebFormTest, QueryPagesEmptyFailingAndFound) {
    view->HtmlLines().SetText("<p>предыдущий документ</p>");
    view->ShowHtml();
    Shown();
    view->LoadData();
    EXPECT_EQ(Shown(), "<!DOCTYPE html><html><body>\r\nпусто в запросе\r\n</body></html>\r\n")
        << "not the previous document";

    view->SqlText().SetText("select * from dbo.no_such_table");
    view->LoadData();
    const std::string failed = Shown();
    EXPECT_EQ(failed.rfind("<!DOCTYPE html><html><body>\r\nОшибка", 0), 0u);
    EXPECT_NE(failed.find("no_such_table"), std::string::npos) << "the collected error text";

    view->SqlText().SetText("select N'<html><body><h1>Счёт № 7</h1></body></html>' as html");
    view->LoadData();
    EXPECT_EQ(Shown(), "<html><body><h1>Счёт № 7</h1></body></html>\r\n");
    EXPECT_EQ(view->PageSource().Text(), "<html><body><h1>Счёт № 7</h1></body></html>\r\n")
        << "the main frame's load end captures the source";

    view->WebChromiumLoadEnd(view->WebChromium, web::TWebFrame{false, "http://127.0.0.1/frame", "<p>frame</p>"}, 200);
    EXPECT_EQ(view->PageSource().Count(), 0) << "a sub-frame's load end empties the capture";
}

TEST_F(PrintWebFormTest, GetWithUrlParametersAndPostOfJson) {
    web.SetAuthorization("svc-key");
    view->SetBaseUrl(web.Url(""));
    view->SetAuthorization("svc-key");
    view->SetUrlPath("/v10/recom/edit");
    view->UrlParams().Add("gl-docum-code", "D-1");
    view->UrlParams().Add("mode", "sample & edit");
    view->LoadUrlWithParams();
    Shown();
    auto r = web.Requests().back();
    EXPECT_EQ(r.Method, "GET");
    EXPECT_EQ(r.Target, "/v10/recom/edit");
    EXPECT_EQ(r.Body, "gl-docum-code=D-1mode=sample & edit") << "one element per parameter, nothing between";
    EXPECT_EQ(r.Header("Host"), web.Url("").substr(7)) << "the base URL's host";
    EXPECT_EQ(r.Header("Authorization"), "svc-key");
    EXPECT_EQ(r.Header("User-Agent"), Tfr_printWebForm::kUserAgent);
    EXPECT_EQ(r.Header("Accept"), "*/*");

    common::Tmknew_JsonRpc rpc(nullptr);
    rpc.SetMethod("billprint");
    rpc.SetId("{0F8FAD5B-D9CB-469F-A165-70867728950E}");
    rpc.SetParams(R"({"gl-id-bill": "Счёт-5"})");
    view->SetUrlPath("/rpc");
    view->PostJson(rpc.BuildRequest());
    const std::string page = Shown();
    r = web.Requests().back();
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Target, "/rpc");
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
    EXPECT_EQ(r.Body, rtl::Utf8ToCp1251(rpc.BuildRequest())) << "the JSON in Windows-1251";
    EXPECT_NE(page.find("billprint"), std::string::npos) << "the service's page is shown";
    EXPECT_NE(view->PageSource().Text().find("billprint"), std::string::npos);
}

// Run as root, the program installs no page engine (Chromium's sandbox cannot run there): the view
// shows why in place of the page, and printing and the exports through the selection say it in a box.
TEST_F(PrintWebFormTest, WithoutAnEngineForRootPrintingAndTheExportsSayWhyInABox) {
    web::TEngine* previous = web::InstallEngine(nullptr);
    const std::string why = web::RootRefusal(true, nullptr, nullptr);
    web::SetEngineUnavailable(why);
    view->HtmlLines().SetText("<p>Счет 15</p>");
    view->ShowHtml();
    Shown();
    form->Show();
    std::string drawn;
    for (const vcl::TDrawOp& op : form->PaintToOps()) {
        drawn += op.Text + " ";
        for (const std::string& line : op.Lines) drawn += line + " ";
    }
    EXPECT_NE(drawn.find("Просмотр документов недоступен"), std::string::npos) << "the reason stands in place of the page";
    EXPECT_NE(drawn.find("root"), std::string::npos);
    for (vcl::TMenuItem* item : {view->Excel1, view->Word1}) {
        dialogs.Answer(why, vcl::mrOk);
        EXPECT_NO_THROW(item->Click()) << item->Caption();
    }
    dialogs.Answer(why, vcl::mrOk);
    EXPECT_NO_THROW(view->RzToolButton1->Click());
    EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>(3, why)));
    EXPECT_EQ(dialogs.Problems(), "");
    web::SetEngineUnavailable("");
    web::InstallEngine(previous);
}

TEST(StripScriptsTest, EveryScriptBlockInAnyCase) {
    struct Case {
        std::string html, stripped;
    } cases[] = {
        {"<p>a</p><script>x()</script><p>b</p><script src='y.js'></script><p>c</p>", "<p>a</p><p>b</p><p>c</p>"},
        {"<p>a</p><SCRIPT type='text/javascript'>x()</Script><p>b</p>", "<p>a</p><p>b</p>"},
        {"<p>a</p><script>never closed <p>b</p>", "<p>a</p>"},
        {"<p>no scripts</p>", "<p>no scripts</p>"},
        {"<script>a</script><script>b</script>", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Tfr_printWebForm::StripScripts(c.html), c.stripped) << c.html;
}

TEST_F(PrintWebFormTest, SavingAppendsHtmlAndTheOfficeExportWritesAFileOfItsOwn) {
    view->HtmlLines().SetText("<html><body>Отчёт</body></html>");
    view->ShowHtml();
    Shown();
    os::ForceDirectories("C:\\corvalt\\out");
    dialogs.AnswerFiles({"C:\\corvalt\\out\\report.html"});
    view->rzSaveHTML->Click();
    EXPECT_EQ(dialogs.Shown().back().Request.Caption, "Укажите имя файла");
    EXPECT_EQ(ReadFile(os::MapPath("C:\\corvalt\\out\\report.html.html")), "<html><body>Отчёт</body></html>\r\n")
        << "\".html\" appended also to a name that ends in it";

    office::RegisterAutomationClasses();
    view->ExportToOpenOffice();
    const std::string first = view->OfficeFile();
    EXPECT_EQ(ReadFile(os::MapPath(first)), view->PageSource().Text());
    EXPECT_FALSE(view->OfficeDocument.IsEmpty()) << "the suite opened it";
    view->ExportToOpenOffice();
    EXPECT_NE(view->OfficeFile(), first) << "a file of its own for every export";
    EXPECT_TRUE(std::filesystem::exists(os::MapPath(first)));
}

// ---------------------------------------------------------------- the office exports of the page

com::DispatchPtr Obj(const rtl::Variant& v) {
    auto d = std::dynamic_pointer_cast<com::IDispatchObject>(v.AsDispatch());
    if (!d) throw std::runtime_error("not an automation object");
    return d;
}

// The document view with the page engine above; the office classes registered, the applications the
// exports start kept so that the test saves the document the user would save; files handed to the
// desktop recorded.
class PrintWebFormExportTest : public PrintWebFormTest {
protected:
    common::testing::CopyingEngine engine;
    web::TEngine* previousEngine = nullptr;
    std::vector<com::ClassInfo> classes;
    std::map<std::string, com::DispatchPtr> started;
    std::vector<std::string> shown;
    os::DesktopHandler previousDesktop;

    void SetUp() override {
        previousEngine = web::InstallEngine(&engine);
        PrintWebFormTest::SetUp();
        office::RegisterAutomationClasses();
        for (const char* progId : {"Excel.Application", "Word.Application"}) {
            auto info = com::ClassRegistry::Default().Find(progId);
            ASSERT_TRUE(info) << progId;
            classes.push_back(*info);
            com::ClassInfo keeping = *info;
            keeping.factory = [this, progId, make = info->factory] { return started[progId] = make(); };
            com::ClassRegistry::Default().Register(std::move(keeping));
        }
        previousDesktop = os::SetDesktopHandler([this](const std::string& target) {
            shown.push_back(target);
            return true;
        });
    }
    void TearDown() override {
        os::SetDesktopHandler(previousDesktop);
        for (const auto& info : classes) com::ClassRegistry::Default().Register(info);
        started.clear();
        PrintWebFormTest::TearDown();
        vcl::Clipboard().Clear();
        web::InstallEngine(previousEngine);
    }
};

const char* const kReportPage =
    "<html><body><h3>Суточный отчет</h3><table border=1><tr><th>Кличка</th><th>Сумма</th></tr>"
    "<tr><td>Барсик</td><td>1250,50</td></tr><tr><td>Мурка</td><td>300</td></tr></table></body></html>";

TEST_F(PrintWebFormExportTest, ExcelPastesThePageIntoTheDailyReportSheetAndTheSavedWorkbookReadsBack) {
    view->HtmlLines().SetText(kReportPage);
    view->ShowHtml();
    Shown();
    view->Excel1->Click();
    ASSERT_TRUE(started["Excel.Application"]) << "the export started Excel";
    auto excel = started["Excel.Application"];
    EXPECT_TRUE(excel->Get("Visible").AsBoolean());
    auto book = Obj(excel->Get("ActiveWorkbook"));
    os::ForceDirectories("C:\\corvalt\\out");
    book->Call("SaveAs", {std::string("C:\\corvalt\\out\\report.xlsx")});
    const auto file = os::MapPath("C:\\corvalt\\out\\report.xlsx");
    ASSERT_TRUE(std::filesystem::exists(file));

    CORVALT_REQUIRE_PYTHON_MODULE("openpyxl");
    const auto r = ::test::Python("import openpyxl, sys\n"
                                  "book = openpyxl.load_workbook(sys.argv[1])\n"
                                  "print('|'.join(book.sheetnames))\n"
                                  "for row in book.active.iter_rows(values_only=True):\n"
                                  "    print(';'.join('' if v is None else str(v) for v in row))\n",
                                  {file.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Суточный_отчет\n"
                     "Суточный отчет;\n"
                     "Кличка;Сумма\n"
                     "Барсик;1250.5\n"
                     "Мурка;300\n")
        << "the page's heading and table in the cells from A1, numbers as numbers";
}

TEST_F(PrintWebFormExportTest, WordPastesThePageIntoANewDocumentAndTheSavedDocumentReadsBack) {
    view->HtmlLines().SetText(kReportPage);
    view->ShowHtml();
    Shown();
    view->Word1->Click();
    EXPECT_TRUE(dialogs.Shown().empty()) << "Word is there: no message";
    ASSERT_TRUE(started["Word.Application"]) << "the export started Word";
    auto word = started["Word.Application"];
    EXPECT_TRUE(word->Get("Visible").AsBoolean()) << "the view is visible: so is Word";
    EXPECT_EQ(shown.size(), 1u) << "Word shows its document";
    os::ForceDirectories("C:\\corvalt\\out");
    Obj(word->Get("ActiveDocument"))->Call("SaveAs", {std::string("C:\\corvalt\\out\\report.htm")});
    const auto saved = os::MapPath("C:\\corvalt\\out\\report.htm");
    const std::string html = ReadFile(saved);
    EXPECT_NE(html.find("<td>Барсик</td>"), std::string::npos) << html;

    CORVALT_REQUIRE_PROGRAM("soffice");
    const auto out = saved.parent_path() / "converted";
    const auto r = ::test::Soffice(saved, "odt:writerweb8_writer", out);
    const auto odt = out / "report.odt";
    ASSERT_TRUE(std::filesystem::exists(odt)) << r.out << r.err;
    const std::string content = ::test::Run({"unzip", "-p", odt.string(), "content.xml"}).out;
    EXPECT_NE(content.find("Суточный отчет"), std::string::npos);
    EXPECT_NE(content.find("table:table"), std::string::npos);
    EXPECT_NE(content.find("Мурка"), std::string::npos);
}

// ---------------------------------------------------------------- the reception's web panels

// Each panel on a form of its own (frames read from one form file share their name).
class WebPanelsTest : public PrintWebFormTest {
protected:
    std::vector<std::unique_ptr<vcl::TForm>> hosts;
    vcl::TForm* Host() { return hosts.emplace_back(std::make_unique<vcl::TForm>(nullptr)).get(); }
};

TEST_F(WebPanelsTest, DoctorsRecordsOfADayAndThePreparedBatch) {
    Exec(std::string("insert into dbo.repl_mkrtu_record_to_priem (idrrr, idglobal_clinic, iddoctor, dtbeg, client_fio) "
                     "values (newid(), '") + kClinic + "', 101, '20260316 10:30:00', N'Смирнова'), (newid(), '" + kClinic +
         "', 101, '20260317 09:00:00', N'Завтрашний')");
    common::TUserWebRaspis panel(Host());
    panel.SetRemoteServer(&connection);
    panel.ClinicId = kClinic;
    panel.DoctorId = "101";
    const rtl::TDateTime day = rtl::EncodeDate(2026, 3, 16);
    panel.SetDateFrom(day);
    panel.SetDateTo(day);
    panel.LoadData();
    EXPECT_TRUE(panel.WebChromium->WaitForLoad(10000));
    const std::string page = panel.WebChromium->MainFrameSource();
    EXPECT_NE(page.find("Смирнова"), std::string::npos);
    EXPECT_EQ(page.find("Завтрашний"), std::string::npos);
    const std::string batch = panel.SqlText().Text();
    EXPECT_NE(batch.find("set @dtBegin='20260316';"), std::string::npos);
    EXPECT_NE(batch.find("set @dtEnd='20260316 23:59:59.996';"), std::string::npos);
    EXPECT_NE(batch.find("set @idDoctor=101;"), std::string::npos);

    panel.UsePreparedSql = true;
    panel.PreparedSql().SetText("select N'<p>свой отчёт</p>'");
    panel.LoadData();
    EXPECT_TRUE(panel.WebChromium->WaitForLoad(10000));
    EXPECT_EQ(panel.SqlText().Text(), "select N'<p>свой отчёт</p>'\r\n") << "the prepared batch unchanged";
    EXPECT_EQ(panel.WebChromium->MainFrameSource(), "<p>свой отчёт</p>\r\n");
}

TEST_F(WebPanelsTest, ServicePagesAndTheTrialRegistration) {
    common::TUserWhatsAppService whatsapp(Host());
    common::TUserTelegramAvtor telegram(Host());
    for (common::TUserWebPanel* panel : {static_cast<common::TUserWebPanel*>(&whatsapp),
                                         static_cast<common::TUserWebPanel*>(&telegram)}) {
        EXPECT_FALSE(panel->RzToolButton1->Visible()) << "no print button";
        EXPECT_FALSE(panel->rzBtnHaveDate->Visible());
        panel->SetRemoteServer(&connection);
        panel->ClinicId = kClinic;
        panel->DoctorId = "101";
        panel->LoadData();
        EXPECT_TRUE(panel->WebChromium->WaitForLoad(10000));
        EXPECT_NE(panel->SqlText().Text().find(",\t@htmlCode=@htmlCode output;"), std::string::npos)
            << "a tab before @htmlCode";
    }
    EXPECT_NE(whatsapp.WebChromium->MainFrameSource().find("WhatsApp Сервис"), std::string::npos);
    EXPECT_NE(telegram.WebChromium->MainFrameSource().find("Telegram Авторизация"), std::string::npos);
    EXPECT_NE(telegram.WebChromium->MainFrameSource().find("Код врача: 101"), std::string::npos);

    web.SetPage("/uds/trial", "<html><body>Пробная регистрация</body></html>");
    Exec(std::string("insert into dbo.cfg_menuparametrs_configsettings (idmenu_parametr, value_parametr) values ('") +
         common::kUdsTrialPageParameter + "', N'" + web.Url("/uds/trial") + "')");
    common::TUserUDSTrialRegistration uds(Host());
    uds.SetRemoteServer(&connection);
    uds.LoadData();
    EXPECT_TRUE(uds.WebChromium->WaitForLoad(10000));
    EXPECT_FALSE(uds.RzToolbar1->Visible());
    EXPECT_EQ(web.Requests().back().Target, "/uds/trial");
    EXPECT_NE(uds.WebChromium->MainFrameSource().find("Пробная регистрация"), std::string::npos);
}


// ---------------------------------------------------------------- mailing the shown page

TEST_F(PrintWebFormTest, MailingSendsTheCapturedPageWithoutScripts) {
    netpeer::SmtpPeer smtp(netpeer::SmtpPeer::Mode::ImplicitTls, "mailer", "pw-secret");
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"MLWHO", "Клиника"}, {"MLMYL", "clinic@example.ru"}, {"MLSMT", "127.0.0.1"}, {"MLUSR", "mailer"},
             {"MLPAS", "pw-secret"}, {"MLPRT", std::to_string(smtp.Port())}, {"MLCOM", "ООО"}, {"MLECC", ""}})
        Exec("insert into dbo.mk_params (idpar, valpar) values ('" + key + "', N'" + value + "')");
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(common::kTlsTrustKey, true));
    reg.WriteInteger(common::kTlsTrustValue, 1);

    view->HtmlLines().SetText("<html><body><p>Счёт</p><SCRIPT>track()</SCRIPT></body></html>");
    view->ShowHtml();
    Shown();
    view->MailSubject = "Ваш счёт";
    view->MailCardId = "K1";
    view->MailRecipients = "Иванов <ivanov@example.ru>\r\nПетрова <petrova@example.ru>";
    bool shown = false;
    dialogs.OnModal("TForm", [&](vcl::TCustomForm& mailForm) {
        shown = true;
        common::Tfr_SendMail* mail = nullptr;
        for (int i = 0; i < mailForm.ComponentCount(); ++i)
            if (auto* m = dynamic_cast<common::Tfr_SendMail*>(mailForm.Components(i))) mail = m;
        ASSERT_NE(mail, nullptr);
        EXPECT_EQ(mail->Mode, 3);
        EXPECT_EQ(mail->CardId, "K1");
        EXPECT_FALSE(mail->RzListView1->Visible());
        EXPECT_EQ(mail->rzListMails->Items().ToVector(),
                  (std::vector<std::string>{"Иванов <ivanov@example.ru>", "Петрова <petrova@example.ru>"}));
        mail->rzListMails->SetText(mail->rzListMails->Items()[1]);
        mail->RzButton1->Click();
        mailForm.SetModalResult(vcl::mrOk);
    });
    view->rzSendMail->Click();
    EXPECT_TRUE(shown);
    ASSERT_TRUE(smtp.WaitForMessages(1));
    const auto sent = smtp.Messages().back();
    EXPECT_EQ(sent.Recipients, std::vector<std::string>{"petrova@example.ru"});
    const auto mail = netpeer::ParseMime(sent.Data);
    EXPECT_EQ(netpeer::DecodeHeader(mail.Header("Subject")), "Ваш счёт");
    EXPECT_EQ(mail.Leaves()[0]->Text(), "<html><body><p>Счёт</p></body></html>\r\n") << "the captured page, scripts removed";
}

} // namespace
