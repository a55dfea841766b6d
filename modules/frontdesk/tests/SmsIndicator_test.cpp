// The SMS indicator and panel and the statistics panel's element check, through the reception window over
// the real server in-process with the SMS gateway a recording peer on loopback: the balances around 100
// and 1000 as a table, a failed balance request counted as not connected, the debug setting that keeps
// the indicator's look while a click still shows a fresh balance, and the element results 0 to 3.
#include "FrontdeskFixture.h"
#include "common/foundation/FormPanel.h"
#include "net/HttpPeer.h"

#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StatusControls.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using frontdesk::testing::FrontdeskTest;
using netpeer::ScriptedReply;

class SmsIndicatorTest : public FrontdeskTest {
protected:
    netpeer::HttpPeer gate;

    void SetUp() override {
        FrontdeskTest::SetUp();
        Settings({{"SMPSW", "secret"}, {"SMUSR", "clinic"}, {"SMSER", gate.Url("/api")}, {"SMSW", "0"},
                  {"SMSLF", "1"}, {"SMCH1", "Vet"}, {"SMAL1", "0"}, {"SMUS1", "0"}, {"SMDL1", "0"}});
        Exec(std::string("insert into dbo.repl_mkrt_sms_params (idglobal_clinic, iddo, ndo) values ('") + kClinic +
             "', 1, N'/balance')");
    }
    void Settings(const std::vector<std::pair<std::string, std::string>>& values) {
        for (const auto& [code, value] : values) {
            Exec("delete from dbo.mk_params where idpar = '" + code + "'");
            Exec("insert into dbo.mk_params (idpar, valpar) values ('" + code + "', N'" + value + "')");
        }
    }
    static void Balance(netpeer::HttpPeer& peer, const std::string& account) {
        if (account == "-")
            peer.Enqueue(ScriptedReply::WithStatus(500, "Internal Server Error", "<account>5000</account>"));
        else
            peer.Enqueue(ScriptedReply::Ok("<data><account>" + account + "</account></data>"));
    }
    vcl::TRzGlyphStatus* Indicator() { return Part<vcl::TRzGlyphStatus>("RzGlyphStatus11"); }
    static vcl::TComponent* Named(vcl::TComponent& root, const std::string& name) {
        for (int i = 0; i < root.ComponentCount(); ++i) {
            auto* c = root.Components(i);
            if (c->Name() == name) return c;
            if (auto* inner = Named(*c, name)) return inner;
        }
        return nullptr;
    }
    vcl::TControl* SmsFrame() { return dynamic_cast<vcl::TControl*>(Named(*Window(), "mk_SMSInfo")); }
    std::string SmsText(const char* label) {
        return dynamic_cast<vcl::TLabel*>(Named(*SmsFrame(), label))->Caption();
    }
    common::TmkS_CustomFormPanel* PanelCaptioned(const std::string& caption) {
        for (int i = 0; i < Window()->ComponentCount(); ++i)
            if (auto* p = dynamic_cast<common::TmkS_CustomFormPanel*>(Window()->Components(i)))
                if (p->Caption() == caption) return p;
        return nullptr;
    }
    void Tick() {
        auto* timer = Part<vcl::TTimer>("Timer1");
        timer->OnTimer(timer);
    }
};

TEST_F(SmsIndicatorTest, TheIndicatorFollowsTheBalanceAndAFailedRequestIsNotConnected) {
    LoadNM("reg");
    ASSERT_TRUE(SmsFrame()) << "the SMS panel is made with the window";
    const struct {
        const char* account;
        const char* caption;
        vcl::TColor fill;
        bool blinking;
    } table[] = {{"100", "SMS On", 9672185, true},     {"100.01", "SMS On", 2358524, true},
                 {"999.99", "SMS On", 2358524, true},  {"1000", "SMS On", 9829786, false},
                 {"25000.5", "SMS On", 9829786, false}, {"-", "SMS Off", 2962162, false},
                 {"0", "SMS On", 9672185, true}};
    for (const auto& t : table) {
        SCOPED_TRACE(t.account);
        Balance(gate, t.account);
        Tick();
        auto* pane = Indicator();
        EXPECT_EQ(pane->Caption(), t.caption);
        EXPECT_EQ(pane->FillColor(), t.fill);
        EXPECT_EQ(pane->Blinking(), t.blinking);
        if (t.blinking || std::string(t.account) == "-") {
            EXPECT_EQ(pane->BlinkColor(), t.fill);
        }
        const bool connected = std::string(t.account) != "-";
        EXPECT_EQ(SmsText("lbState"),
                  connected ? "Соединение установлено" : "Учетные данные указаны неверно или отсутствуют!");
        EXPECT_EQ(SmsFrame()->Color(), connected ? 12648155 : 13092862);
        EXPECT_EQ(dynamic_cast<vcl::TControl*>(Named(*SmsFrame(), "btnRegister"))->Visible(), !connected);
        if (connected) {
            EXPECT_EQ(SmsText("lbBalance"), t.account);
        }
    }
    EXPECT_EQ(gate.Requests().size(), std::size(table));
    EXPECT_EQ(gate.Requests()[0].Target, "/api/balance");
}

TEST_F(SmsIndicatorTest, TheDebugSettingKeepsTheIndicatorButAClickShowsAFreshBalance) {
    LoadNM("reg");
    Balance(gate, "50");
    Tick();
    ASSERT_EQ(Indicator()->FillColor(), 9672185);
    Settings({{"SMSW", "1"}});
    Tick();
    EXPECT_EQ(gate.Requests().size(), 1u) << "no request while the indicator keeps its look";
    EXPECT_EQ(Indicator()->Caption(), "SMS On");
    EXPECT_EQ(Indicator()->FillColor(), 9672185);
    Balance(gate, "1500");
    auto* item = Indicator();
    item->OnClick(item);
    EXPECT_EQ(gate.Requests().size(), 2u);
    EXPECT_EQ(SmsText("lbBalance"), "1500");
    EXPECT_EQ(Indicator()->FillColor(), 9672185) << "the indicator still keeps its look";
    auto* panel = PanelCaptioned("SMS info");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->Visible());
}

// The SMS and the information panels are made with the window and stay hidden until they are used.
TEST_F(SmsIndicatorTest, ThePanelsMadeWithTheWindowStayHiddenUntilUsed) {
    LoadNM("reg");
    for (const char* caption : {"SMS info", "Информация."}) {
        auto* panel = PanelCaptioned(caption);
        ASSERT_TRUE(panel) << caption;
        EXPECT_FALSE(panel->Visible()) << caption;
    }
}

TEST_F(FrontdeskTest, TheStatisticsPanelOpensOnlyWhenTheElementIsAllowed) {
    LoadNM("reg");
    const struct {
        int result;
        const char* text; // nullptr: the panel opens
    } table[] = {{1, "Доступ закрыт, недостаточно прав."},
                 {2, "Нет доступа. Проверьте настройки в администрировании"},
                 {3, "Нет доступа. Элемент не указан. Проверьте настройки в администрировании"},
                 {0, nullptr}};
    for (const auto& t : table) {
        SCOPED_TRACE(t.result);
        Exec("drop function dbo.fn_cfg_elementCheckDo");
        Exec("create function dbo.fn_cfg_elementCheckDo (@e uniqueidentifier, @c uniqueidentifier, @l nvarchar(50), "
             "@d int, @u bit) returns int as begin return case when @l = N'reg' and @u = 0 and @e = "
             "'DE9FACA6-A21A-41A5-A90B-ABC766611B71' then " + std::to_string(t.result) + " else 99 end end");
        vcl::TDialogScript script;
        if (t.text) script.Answer(t.text, vcl::mrOk);
        auto* item = Part<vcl::TRzGlyphStatus>("RzGlyphStatus12");
        item->OnClick(item);
        EXPECT_EQ(script.Problems(), "");
        bool shown = false;
        for (int i = 0; i < Window()->ComponentCount(); ++i)
            if (auto* p = dynamic_cast<common::TmkS_CustomFormPanel*>(Window()->Components(i)))
                if (p->Caption() == "Статистика. Сводная информация") shown = p->Visible();
        EXPECT_EQ(shown, t.text == nullptr);
    }
}

} // namespace

#include "modules/frontdesk/money/Tmk_SMSInfo.h"
#include "textfit/TextFit.h"

#include <cstdlib>

namespace {

// Under the real fonts the SMS panel's contents show whole in both states.
TEST(SmsPanelLookTest, BothStatesShowTheirTextsWhole) {
    textfit::RealFonts fonts;
    for (bool connected : {false, true}) {
        SCOPED_TRACE(connected);
        vcl::TForm form(nullptr);
        form.SetBounds(0, 0, 400, 150);
        auto* info = new frontdesk::Tmk_SMSInfo(&form);
        info->SetParent(&form);
        info->SetAlign(vcl::alClient);
        info->Connected = connected;
        info->lbBalance->SetCaption("25000.50");
        info->ShowState();
        form.Show();
        EXPECT_EQ(textfit::Describe(textfit::CutCaptions(form).cut), "");
        if (const char* dir = std::getenv("CORVALT_SCREEN_DIR")) {
            vcl::TBitmap picture(form.Width(), form.Height());
            form.PaintTo(picture.Canvas(), 0, 0);
            vcl::TPicture file;
            file.Bitmap().Assign(picture);
            file.SaveToFile(std::string(dir) + "/frontdesk-sms-" + (connected ? "on" : "off") + ".bmp");
        }
    }
}

} // namespace

#include "common/foundation/PrintWebForm.h"

namespace {

common::Tfr_printWebForm* InfoView(vcl::TComponent& window) {
    std::function<vcl::TComponent*(vcl::TComponent&)> find = [&](vcl::TComponent& root) -> vcl::TComponent* {
        for (int i = 0; i < root.ComponentCount(); ++i) {
            auto* c = root.Components(i);
            if (c->Name() == "mk_InfoSystemPanel") return c;
            if (auto* inner = find(*c)) return inner;
        }
        return nullptr;
    };
    auto* panel = find(window);
    if (!panel) return nullptr;
    for (int i = 0; i < panel->ComponentCount(); ++i)
        if (auto* view = dynamic_cast<common::Tfr_printWebForm*>(panel->Components(i))) return view;
    return nullptr;
}

// The information panel is made with the window and loads its page once at LoadNM_Modul; a failing page
// does not stop the entry.
TEST_F(FrontdeskTest, TheInformationPageLoadsOnceWhenTheModuleLoads) {
    LoadNM("reg");
    auto* view = InfoView(*Window());
    ASSERT_TRUE(view);
    EXPECT_NE(view->HtmlLines().Text().find("Информация о системе"), std::string::npos) << view->HtmlLines().Text();
    int batches = 0;
    for (const auto& text : connection.proxy->commandTexts)
        if (text.rfind("exec  [dbo].[pr_HTML_InfoSystemUse];", 0) == 0) ++batches;
    EXPECT_EQ(batches, 1);
    EXPECT_FALSE(view->ShowToolbar());
}

TEST_F(FrontdeskTest, AFailingInformationPageDoesNotStopTheModule) {
    Exec("drop procedure dbo.pr_HTML_InfoSystemUse");
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    LoadNM("reg");
    EXPECT_TRUE(Window());
    EXPECT_TRUE(InfoView(*Window()));
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(script.Shown().size(), 0u) << "nothing is asked at start";
}

} // namespace
