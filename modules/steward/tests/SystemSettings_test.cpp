// The system settings window: its 26 pages in order under their keys, the topic tree, the two stores
// with their defaults, switches and the 150-character limit, a store that cannot be read, the secrets
// kept out of every message, the logos and the folder message, over the application server in-process
// on the reference database with scripted dialogs.

#include "modules/steward/settings/PolicyPages.h"
#include "modules/steward/settings/SafeSettings.h"
#include "modules/steward/settings/SettingsScreens.h"
#include "modules/steward/settings/SummaryReportSettings.h"
#include "modules/steward/settings/SystemSettings.h"
#include "modules/steward/settings/WhatsAppSettings.h"

#include "common/entry/FrameMakers.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/frames/TvxDataTreeView.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "net/HttpPeer.h"
#include "os/Clock.h"
#include "os/Paths.h"
#include "os/EventLoop.h"
#include "os/TRegistry.h"
#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using steward::Tfr_FormSystemSettings;

constexpr const char* kSecrets[] = {"sms-S3cret'pw", "mail-S3cret", "mob-S3cret"};

class SystemSettingsTest : public common::testing::ExecutorTest {
protected:
    std::unique_ptr<vcl::TForm> window;
    Tfr_FormSystemSettings* frame = nullptr;
    vcl::TDialogScript dialogs;

    void SetUp() override {
        ExecutorTest::SetUp();
        window = std::make_unique<vcl::TForm>(nullptr);
        window->SetBounds(0, 0, 1280, 760);
    }
    void TearDown() override {
        EXPECT_EQ(dialogs.Problems(), "");
        for (const auto& text : dialogs.Texts())
            for (const char* secret : kSecrets) EXPECT_EQ(text.find(secret), std::string::npos) << text;
        window.reset();
        os::EventLoop::Main().ProcessMessages();
        ExecutorTest::TearDown();
    }
    void Open() {
        delete frame;
        frame = new Tfr_FormSystemSettings(window.get());
        frame->SQLWork->SetRemoteServer(&connection);
        frame->Start();
        window->Show();
        frame->BuildPages();
    }
    void Param(const std::string& code, const std::string& value) {
        Exec("delete from dbo.repl_mk_params where idpar=N'" + code + "'");
        Exec("insert into dbo.repl_mk_params (idglobal_Clinic, idpar, valpar) values (dbo.getClinicID(), N'" + code +
             "', N'" + value + "')");
    }
    std::string Stored(const std::string& code) {
        data::TClientDataSet ds;
        work->OpenQuery("select valpar from repl_mk_params where idpar=N'" + code + "'", "clStored", ds);
        return ds.IsEmpty() ? "<none>" : ds.Fields()[0].AsString();
    }
    vcl::TTreeNode* Node(const std::string& text) const {
        for (auto* n = frame->Tree->Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text() == text) return n;
        return nullptr;
    }
    int VisiblePages() const {
        int n = 0;
        for (int i = 0; i < frame->Pages().Count(); ++i) n += frame->Pages().GetItem(i).Visible();
        return n;
    }
};

TEST_F(SystemSettingsTest, TwentySixPagesInOrderAndTheTreeShowsOneOrNone) {
    Open();
    ASSERT_EQ(frame->Pages().Count(), 26);
    const auto& entries = Tfr_FormSystemSettings::PageTable();
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(frame->Pages().GetItem(i).Key, entries[i].Key);
        if (*entries[i].Name) {
            EXPECT_EQ(frame->Pages().GetItem(i).Frame()->Name(), entries[i].Name);
        }
        EXPECT_EQ(frame->Pages().GetItem(i).Frame()->Parent(), frame->rzContPanel);
    }
    EXPECT_EQ(VisiblePages(), 0) << "none before a click";
    EXPECT_TRUE(frame->rzContPanel->Visible());
    ASSERT_NE(Node("SMS шлюз"), nullptr);
    frame->Tree->SetSelected(Node("SMS шлюз"));
    frame->Tree->Click();
    EXPECT_EQ(frame->rzCaptionPage->Caption(), "SMS шлюз");
    EXPECT_EQ(VisiblePages(), 1);
    EXPECT_TRUE(frame->SmsPage->Visible());
    frame->Tree->SetSelected(Node("Связь и документы"));
    frame->Tree->Click();
    EXPECT_EQ(frame->rzCaptionPage->Caption(), "Связь и документы");
    EXPECT_EQ(VisiblePages(), 0) << "a group node hides every page";
    // the last of equal keys, nothing for an empty key
    auto& twin = frame->Pages().Add();
    twin.Key = Tfr_FormSystemSettings::kSmsPage;
    EXPECT_EQ(frame->Pages().FindByKey(Tfr_FormSystemSettings::kSmsPage), &twin);
    EXPECT_EQ(frame->Pages().FindByKey(""), nullptr);
}

TEST_F(SystemSettingsTest, DefaultsAndSwitchesThatAreExactlyOne) {
    Open();
    auto& sms = *frame->SmsPage;
    EXPECT_EQ(sms.RzEdit5->Text(), "");
    EXPECT_FALSE(sms.rzChRotladka->Checked());
    EXPECT_EQ(sms.rzChanel->ItemIndex(), 0);
    EXPECT_EQ(sms.rzChanel->Text(), "0 - Прямой (гарантия, мультиподпись)");
    EXPECT_EQ(sms.rzChanel->Items().Count(), 4);
    EXPECT_FALSE(frame->MailPage->rzSSLMail->Checked());
    EXPECT_FALSE(frame->MobilePage->RzCheckBox1->Checked());
    EXPECT_EQ(frame->MobilePage->RzEdit1->Text(), "");
    const struct {
        const char* stored;
        bool checked;
    } cases[] = {{"1", true}, {"1 ", false}, {"true", false}, {"0", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.stored + "\"");
        Param("SMSW", c.stored);
        Param("MLADV", c.stored);
        Exec("delete from dbo.xumw_params");
        Exec(std::string("insert into dbo.xumw_params (name_param, value_param) values (N'clientSeePhone', N'") + c.stored + "')");
        Open();
        EXPECT_EQ(frame->SmsPage->rzChRotladka->Checked(), c.checked);
        EXPECT_EQ(frame->MailPage->rzAdvetHave->Checked(), c.checked);
        EXPECT_EQ(frame->MobilePage->RzCheckBox1->Checked(), c.checked);
    }
    // the channel: a number selects, a text that is no number leaves the selection
    Param("SMCH1", "2");
    Open();
    EXPECT_EQ(frame->SmsPage->rzChanel->ItemIndex(), 2);
    Param("SMCH1", "два");
    Open();
    EXPECT_EQ(frame->SmsPage->rzChanel->ItemIndex(), -1);
}

TEST_F(SystemSettingsTest, SavedValuesRoundTripCutAt150) {
    Open();
    frame->MailPage->RzEdit9->SetText("O'Neil");
    frame->MailPage->rzSSLMail->SetChecked(true);
    frame->MailPage->RzEdit4->SetText(kSecrets[1]);
    frame->MailPage->rzSaveBtn->Click();
    EXPECT_EQ(Stored("MLWHO"), "O'Neil");
    EXPECT_EQ(Stored("MLSSL"), "1");
    EXPECT_EQ(Stored("MLADV"), "0");
    EXPECT_EQ(Stored("MLPAS"), kSecrets[1]) << "as its readers expect";
    frame->HtmlPage->RzEdit1->SetText(std::string(200, 'a'));
    frame->HtmlPage->rzSaveBtn->Click();
    EXPECT_EQ(Stored("HTSCR"), std::string(150, 'a'));
    frame->SmsPage->rzChanel->SetItemIndex(-1);
    frame->SmsPage->RzEdit7->SetText(kSecrets[0]);
    frame->SmsPage->rzSaveBtn->Click();
    EXPECT_EQ(Stored("SMCH1"), "-1");
    EXPECT_EQ(Stored("SMPSW"), kSecrets[0]);
    frame->MobilePage->RzEdit2->SetText(kSecrets[2]);
    frame->MobilePage->RzCheckBox1->SetChecked(true);
    frame->MobilePage->rzSaveBtn->Click();
    Open();
    EXPECT_EQ(frame->MailPage->RzEdit9->Text(), "O'Neil");
    EXPECT_EQ(frame->SmsPage->rzChanel->ItemIndex(), -1) << "no item";
    EXPECT_EQ(frame->SmsPage->RzEdit7->Text(), kSecrets[0]);
    EXPECT_EQ(frame->MobilePage->RzEdit2->Text(), kSecrets[2]);
    EXPECT_TRUE(frame->MobilePage->RzCheckBox1->Checked());
    for (auto* secret : {frame->SmsPage->RzEdit7, frame->MailPage->RzEdit4, frame->MobilePage->RzEdit2})
        EXPECT_EQ(secret->PasswordChar(), "*");
}

TEST_F(SystemSettingsTest, AFailingSaveOffersTheServersMessageWithoutTheSecret) {
    Open();
    Exec("drop procedure dbo.prsys_admin_settings_setparametrs");
    frame->SmsPage->RzEdit7->SetText(kSecrets[0]);
    // one offer per code of the page; what it would show holds the server's message, not the value
    for (int i = 0; i < 9; ++i) dialogs.Answer("Ошибка выполнения запроса. Показать текст ошибки?", vcl::mrNo);
    frame->SmsPage->rzSaveBtn->Click();
    const std::string offered = frame->SQLWork->GetErrorText();
    EXPECT_NE(offered, "");
    EXPECT_EQ(offered.find(kSecrets[0]), std::string::npos) << offered;
    EXPECT_EQ(Stored("SMPSW"), "<none>");
}

TEST_F(SystemSettingsTest, AnUnreadableStoreEndsTheBuildWithThePagesHidden) {
    Exec("drop table dbo.xumw_params");
    frame = new Tfr_FormSystemSettings(window.get());
    frame->SQLWork->SetRemoteServer(&connection);
    frame->Start();
    window->Show();
    EXPECT_THROW(frame->BuildPages(), rtl::Exception);
    EXPECT_FALSE(frame->rzContPanel->Visible());
    EXPECT_EQ(frame->Pages().Count(), 26) << "the mobile page is the last";
    EXPECT_EQ(VisiblePages(), 0);
}

TEST_F(SystemSettingsTest, FolderMessageAndLogos) {
    Open();
    dialogs.Answer("Каталог :", vcl::mrOk); // no value
    frame->ShowFtpFolder();
    {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true));
        reg.WriteString("FTPDir", "\\\\server\\ftp");
    }
    dialogs.Answer("Каталог :\\\\server\\ftp", vcl::mrOk);
    frame->ShowFtpFolder();
    {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.DeleteKey("SOFTWARE\\CORVALT\\MAIN"));
    }
    dialogs.Answer("Каталог :Y:\\", vcl::mrOk); // no key
    frame->ShowFtpFolder();
    vcl::TBitmap bitmap(4, 4);
    vcl::TJPEGImage jpeg;
    jpeg.Assign(bitmap);
    const std::string bytes = jpeg.SaveToBytes();
    const auto file = root / "logo2.jpg";
    std::ofstream(file, std::ios::binary) << bytes;
    dialogs.AnswerFiles({file.string()});
    frame->HtmlPage->rzBtnLogo2->Click();
    data::TClientDataSet ds;
    work->OpenQuery("select datalength(HTML_VAL) from cfg_AA_HTML_PARS where IDHTML_PAR='IMG_LOGO2'", "clLogo", ds);
    ASSERT_FALSE(ds.IsEmpty());
    EXPECT_EQ(ds.Fields()[0].AsInteger(), static_cast<int>(bytes.size()));
}

TEST_F(SystemSettingsTest, SafeRestsCarryTodayAndAskBeforeTheyGo) {
    os::FakeClock clock{os::FakeClock::LocalTime(2026, 3, 2, 10, 0)};
    os::ScopedClock scoped(clock);
    Open();
    ASSERT_NE(frame->SafePage, nullptr);
    auto& rests = *frame->SafePage->Rests;
    rests.RzToolButton3->Click(); // empty: asks nothing
    rests.RzToolButton1->Click();
    ASSERT_TRUE(rests.clEditData->Active());
    rests.clEditData->FieldByName("dtRestNalBegin").SetAsDateTime(rtl::EncodeDate(2026, 3, 1));
    rests.clEditData->FieldByName("SumRestNalBeg").SetAsFloat(12500.5);
    rests.RzButton1->Click();
    data::TClientDataSet ds;
    work->OpenQuery("select convert(nvarchar(10), dtRecord, 112), cast(SumRestNalBeg as nvarchar(20)), "
                    "cast(idglobal_clinic as nvarchar(40)) from mkfm_svodSeifRestNalFix", "clRests", ds);
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.Fields()[0].AsString(), "20260302");
    EXPECT_EQ(ds.Fields()[1].AsString(), "12500.50");
    EXPECT_NE(rtl::UpperCase(ds.Fields()[2].AsString()).find("6A1D2F3E"), std::string::npos);
    EXPECT_EQ(rests.CurrentDataSet()->RecordCount(), 1);
    // an edit a day later carries that day
    clock.Advance(std::chrono::hours(24));
    rests.RzToolButton2->Click();
    rests.clEditData->FieldByName("SumRestNalBeg").SetAsFloat(100);
    rests.RzButton1->Click();
    work->OpenQuery("select convert(nvarchar(10), dtRecord, 112) from mkfm_svodSeifRestNalFix", "clRests", ds);
    EXPECT_EQ(ds.Fields()[0].AsString(), "20260303");
    dialogs.Answer("Вы действительно хотите удалить данные?", vcl::mrNo);
    rests.RzToolButton3->Click();
    EXPECT_EQ(rests.CurrentDataSet()->RecordCount(), 1);
    dialogs.Answer("Вы действительно хотите удалить данные?", vcl::mrYes);
    rests.RzToolButton3->Click();
    EXPECT_EQ(rests.CurrentDataSet()->RecordCount(), 0);
}

TEST_F(SystemSettingsTest, TheRunCodeOpensTheWindowBuilt) {
    common::RegisterFrameMaker("steward.menu", "111007", {});
    steward::RegisterSettingsScreens();
    common::TFrameContext context;
    context.Server = &connection;
    window->Show();
    auto* made = dynamic_cast<Tfr_FormSystemSettings*>(common::FindFrameMaker("steward.menu", "111007")(*window, context));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Pages().Count(), 26);
    EXPECT_GT(made->Tree->Items().Count(), 26);
}

TEST_F(SystemSettingsTest, PagesShowTheirCaptionsWhole) {
    textfit::RealFonts fonts;
    Open();
    for (auto* page : std::vector<vcl::TControl*>{frame->HtmlPage, frame->SmsPage, frame->MailPage, frame->MobilePage,
                                                 frame->SafePage, frame->PricePage, frame->TaxPage,
                                                 frame->GeneratorPage, frame->ModulPages.front(), frame->WhatsAppPage,
                                                 frame->SummaryPage}) {
        frame->Pages().ShowByKey(frame->Pages().GetItem(frame->Pages().Count() - 1).Key);
        for (int i = 0; i < frame->Pages().Count(); ++i)
            if (frame->Pages().GetItem(i).Frame() == page) frame->Pages().ShowOnly(i);
        EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*window).cut), "") << page->ClassName();
    }
}

TEST_F(SystemSettingsTest, TheListPagesStandUnderTheirKeysLoaded) {
    Open();
    ASSERT_EQ(frame->ModulPages.size(), 16u);
    std::size_t modul = 0;
    const auto& entries = Tfr_FormSystemSettings::PageTable();
    for (int i = 0; i < 26; ++i) {
        if (entries[i].Kind != Tfr_FormSystemSettings::TPageKind::Modul) continue;
        auto* page = dynamic_cast<steward::TPoliticsOfModul*>(frame->Pages().GetItem(i).Frame());
        ASSERT_NE(page, nullptr) << entries[i].Key;
        EXPECT_EQ(page, frame->ModulPages[modul++]);
        EXPECT_EQ(page->IdModul, entries[i].Key) << "a module's page lists the module of its key";
        EXPECT_TRUE(page->CurrentDataSet()->Active());
    }
    const auto pageOf = [&](const std::string& key) { return frame->Pages().FindByKey(key)->Frame(); };
    EXPECT_EQ(pageOf("{76AE4A7B-23F8-49C0-86C6-164C419D75D8}"), frame->PricePage);
    EXPECT_EQ(frame->PricePage->DBGridEh1->ColumnCount(), 5);
    EXPECT_EQ(frame->PricePage->CurrentDataSet()->RecordCount(), 2);
    EXPECT_EQ(pageOf("{DED9FFF2-89CB-4064-93A7-4787651EA7B4}"), frame->TaxPage);
    EXPECT_EQ(frame->TaxPage->CurrentDataSet()->RecordCount(), 11);
    EXPECT_EQ(pageOf("{4EE9F8BC-F295-415B-ACD3-8F5F8F992A12}"), frame->GeneratorPage);
    EXPECT_TRUE(frame->GeneratorPage->CurrentDataSet()->Active());
    EXPECT_EQ(pageOf("{B4F70615-076B-4204-8C78-AF4873AF31B1}"), frame->WhatsAppPage);
    EXPECT_TRUE(frame->WhatsAppPage->Templates->List->CurrentDataSet()->Active());
    EXPECT_EQ(pageOf("{D4978004-ABF3-4D5C-BF02-ED4A05034CB1}"), frame->SummaryPage);
    EXPECT_EQ(frame->SummaryPage->Indicators->CurrentDataSet()->RecordCount(), 6);
    EXPECT_TRUE(frame->SummaryPage->UserIndicators->CurrentDataSet()->Active());
    // the reference data's parameters on their modules' pages
    auto* smsModul = dynamic_cast<steward::TPoliticsOfModul*>(pageOf("{C2A01E65-252D-4269-AD79-2AE829598DD2}"));
    ASSERT_NE(smsModul, nullptr);
    EXPECT_EQ(smsModul->CurrentDataSet()->FieldByName("NameCfgParametr").AsString(), "Расписание: SMS врачу о записи");
    ASSERT_NE(Node("Ценовая политика материалов"), nullptr);
    frame->Tree->SetSelected(Node("Ценовая политика материалов"));
    frame->Tree->Click();
    EXPECT_TRUE(frame->PricePage->Visible());
    EXPECT_EQ(VisiblePages(), 1);
    // the count the window gives for its build is what the build sends
    connection.proxy->commandTexts.clear();
    frame->BuildPages();
    EXPECT_EQ(static_cast<std::size_t>(frame->BuildQueries()), connection.proxy->commandTexts.size());
}

TEST_F(SystemSettingsTest, TheSmsRequestShowsInTheResultsAndTheApiPathsAreWrittenOnce) {
    netpeer::HttpPeer gate;
    gate.SetDefault(netpeer::ScriptedReply::Ok("<data><account>12.50</account></data>", "text/xml"));
    Open();
    auto& sms = *frame->SmsPage;
    sms.RzEdit5->SetText(gate.Url("/gate"));
    sms.RzEdit6->SetText("clinic");
    sms.RzEdit7->SetText(kSecrets[0]);
    sms.rzSaveBtn->Click();
    EXPECT_FALSE(sms.rzLogMemo->Visible());
    EXPECT_FALSE(sms.rzBtnSaveAPISms->Visible());
    sms.rzCheckSeeResults->Click();
    EXPECT_TRUE(sms.ShowResults());
    EXPECT_TRUE(sms.rzLogMemo->Visible());
    EXPECT_TRUE(sms.rzBtnSaveAPISms->Visible());

    // "Прописать API": the gateway's standard paths for this clinic, once
    for (int press = 0; press < 2; ++press) sms.rzBtnSaveAPISms->Click();
    data::TClientDataSet paths;
    work->OpenQuery("select iddo, ndo from dbo.repl_mkrt_sms_params where idglobal_clinic=dbo.getClinicID() order by iddo",
                    "clPaths", paths);
    ASSERT_EQ(paths.RecordCount(), 2);
    EXPECT_EQ(paths.FieldByName("ndo").AsString(), "/xml/balance.php");

    // "Баланс": the saved settings reach the gateway; the whole answer goes into the results
    dialogs.Answer("12.50", vcl::mrOk);
    sms.RzButton3->Click();
    ASSERT_EQ(gate.RequestCount(), 2u) << "the results' request, then the balance's";
    EXPECT_EQ(gate.Requests()[0].Target, "/gate/xml/balance.php");
    EXPECT_NE(gate.Requests()[0].Body.find("<login>clinic</login>"), std::string::npos);
    EXPECT_EQ(sms.rzLogMemo->Lines().Text(), "<data><account>12.50</account></data>\r\n");
    // with the results off the memo keeps what it showed and only the balance is asked
    sms.rzCheckSeeResults->Click();
    EXPECT_FALSE(sms.rzLogMemo->Visible());
    gate.SetDefault(netpeer::ScriptedReply::Ok("<data><account>7.00</account></data>", "text/xml"));
    dialogs.Answer("7.00", vcl::mrOk);
    sms.RzButton3->Click();
    EXPECT_EQ(gate.RequestCount(), 3u);
    EXPECT_EQ(sms.rzLogMemo->Lines().Text(), "<data><account>12.50</account></data>\r\n");

    // a database that cannot set the paths offers its error
    Exec("drop procedure dbo.prsys_sms_system_settauto");
    sms.rzCheckSeeResults->Click();
    dialogs.Answer("Ошибка выполнения запроса. Показать текст ошибки?", vcl::mrNo);
    sms.rzBtnSaveAPISms->Click();
    EXPECT_NE(frame->SQLWork->GetErrorText(), "");
}

TEST_F(SystemSettingsTest, NoSecretReachesAMessageALogOrAFile) {
    netpeer::HttpPeer gate;
    gate.SetDefault(netpeer::ScriptedReply::WithStatus(500, "Internal Server Error", kSecrets[0]));
    const auto debugDir = os::MapPath("c:\\corvalt\\smsdebug");
    std::filesystem::create_directories(debugDir);
    Exec("insert into dbo.mk_params (idpar, valpar) values ('TMDIR', N'c:\\corvalt\\smsdebug')");
    Open();
    frame->SmsPage->RzEdit5->SetText(gate.Url("/gate"));
    frame->SmsPage->RzEdit7->SetText(kSecrets[0]);
    frame->SmsPage->rzCheckSeeResults->Click();
    frame->SmsPage->rzSaveBtn->Click();
    frame->MailPage->RzEdit4->SetText(kSecrets[1]);
    frame->MailPage->rzSaveBtn->Click();
    frame->MobilePage->RzEdit2->SetText(kSecrets[2]);
    frame->MobilePage->rzSaveBtn->Click();
    // a refused balance request: its error box; then the debug switch: its file
    dialogs.Answer("500", vcl::mrOk);
    frame->SmsPage->RzButton3->Click();
    frame->SmsPage->rzChRotladka->SetChecked(true);
    frame->SmsPage->rzSaveBtn->Click();
    dialogs.Answer("", vcl::mrOk);
    frame->SmsPage->RzButton3->Click();
    ASSERT_FALSE(std::filesystem::is_empty(debugDir));
    // failing saves offer only the server's message, which the user asks to see
    Exec("drop procedure dbo.prsys_admin_settings_setparametrs");
    Exec("drop procedure dbo.prsys_saveParametrsKvoMobile");
    for (int i = 0; i < 9 + 9 + 3; ++i) {
        dialogs.Answer("Ошибка выполнения запроса. Показать текст ошибки?", vcl::mrYes);
        dialogs.Answer("Текст скопировать в буфер?", vcl::mrYes);
    }
    dialogs.SetAcceptPlainMessages(true);
    frame->SmsPage->rzSaveBtn->Click();
    frame->MailPage->rzSaveBtn->Click();
    frame->MobilePage->rzSaveBtn->Click();
    const std::string memo = frame->SmsPage->rzLogMemo->Lines().Text();
    const std::string clipboard = vcl::Clipboard().AsText();
    for (const char* secret : kSecrets) {
        EXPECT_EQ(memo.find(secret), std::string::npos);
        EXPECT_EQ(clipboard.find(secret), std::string::npos);
        for (const auto& line : frame->SQLWork->Errors().ToVector()) EXPECT_EQ(line.find(secret), std::string::npos);
    }
    // every file the window and the server wrote under the data root, but the database
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        if (name.find(".db") != std::string::npos) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        for (const char* secret : kSecrets) EXPECT_EQ(bytes.str().find(secret), std::string::npos) << entry.path();
    }
}

} // namespace
