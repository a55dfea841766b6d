// The SMS gateway's transport and the balance: the request as the gateway receives it, the debug file
// (on a fake clock), the switch's values, the answer's account, the failures and the password kept out
// of every text, over the application server in-process and a recording gateway on loopback.

#include "modules/steward/settings/TmkTransportClass.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/WebTls.h"
#include "common/tests/ExecutorFixture.h"

#include "net/HttpPeer.h"
#include "os/Clock.h"
#include "os/Paths.h"
#include "os/TRegistry.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using netpeer::HttpPeer;
using netpeer::ScriptedReply;
using steward::TmkTransportClass;

constexpr const char* kPassword = "s3cr&t<pw>";

class SmsTransportTest : public common::testing::ExecutorTest {
protected:
    HttpPeer gate;
    std::filesystem::path debugDir;
    vcl::TDialogScript dialogs;

    void SetUp() override {
        ExecutorTest::SetUp();
        debugDir = os::MapPath("c:\\corvalt\\smsdebug");
        std::filesystem::create_directories(debugDir);
        Settings({{"SMSER", gate.Url("/gate")}, {"SMUSR", "Ромашка & Co"}, {"SMPSW", kPassword}, {"SMSW", "0"},
                  {"TMDIR", "c:\\corvalt\\smsdebug"}});
        Exec(std::string("insert into dbo.repl_mkrt_sms_params (idglobal_clinic, iddo, ndo) values ('") + kClinic +
             "', 1, N'/balance.php'), ('{0B0B0B0B-1111-4222-8333-444455556666}', 1, N'/other')");
    }
    void TearDown() override {
        EXPECT_EQ(dialogs.Problems(), "");
        for (const auto& text : dialogs.Texts()) EXPECT_EQ(text.find(kPassword), std::string::npos) << text;
        ExecutorTest::TearDown();
    }
    void Settings(const std::vector<std::pair<std::string, std::string>>& values) {
        for (const auto& [code, value] : values) {
            Exec("delete from dbo.mk_params where idpar = '" + code + "'");
            Exec("insert into dbo.mk_params (idpar, valpar) values ('" + code + "', N'" + value + "')");
        }
    }
    std::unique_ptr<TmkTransportClass> Transport() {
        auto t = std::make_unique<TmkTransportClass>(nullptr);
        t->SQLWork->SetRemoteServer(&connection);
        return t;
    }
    std::vector<std::filesystem::path> DebugFiles() const {
        std::vector<std::filesystem::path> out;
        for (const auto& e : std::filesystem::directory_iterator(debugDir)) out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(SmsTransportTest, TheBalanceRequestArrivesByteForByte) {
    gate.Enqueue(ScriptedReply::Ok("<?xml version='1.0' encoding='UTF-8'?>\n<data>\n<account>12.50</account>\n</data>",
                                   "text/xml"));
    auto t = Transport();
    const std::string answer = t->GetBalance();
    ASSERT_EQ(gate.RequestCount(), 1u);
    const auto r = gate.Requests()[0];
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Target, "/gate/balance.php") << "the current clinic's operation path";
    EXPECT_EQ(r.Version, "HTTP/1.1");
    EXPECT_EQ(r.Body, "<?xml version='1.0' encoding='UTF-8'?>\r\n<data>\r\n<login>Ромашка &amp; Co</login>\r\n"
                      "<password>s3cr&amp;t&lt;pw&gt;</password>\r\n</data>\r\n");
    EXPECT_EQ(r.Header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(r.Header("Accept"), "text/xml");
    EXPECT_EQ(r.Header("Connection"), "keep-alive");
    EXPECT_EQ(r.Header("User-Agent"), "") << "no other request options";
    EXPECT_EQ(answer, "<?xml version='1.0' encoding='UTF-8'?>\r\n<data>\r\n<account>12.50</account>\r\n</data>");
    EXPECT_EQ(TmkTransportClass::GetTagValue(answer, "account"), "12.50");
    EXPECT_EQ(t->LastError(), "");
}

TEST_F(SmsTransportTest, TagValues) {
    const struct {
        const char* text;
        const char* value;
    } cases[] = {
        {"<a><account>1</account><account>2</account></a>", "1"},
        {"<account></account>", ""},
        {"<account>3", ""},
        {"3</account>", ""},
        {"</account>5<account>", ""},
        {"<balance>7</balance>", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TmkTransportClass::GetTagValue(c.text, "account"), c.value) << c.text;
}

TEST_F(SmsTransportTest, TheBalanceBoxShowsTheAccountOrNothingOrTheError) {
    vcl::TForm window(nullptr);
    vcl::TMemo results(&window);
    // 12.50 shown, the full answer in the results memo
    gate.SetDefault(ScriptedReply::Ok("<data><account>12.50</account></data>", "text/xml"));
    dialogs.Answer("12.50", vcl::mrOk);
    steward::ShowSmsBalance(&window, &connection, &results);
    EXPECT_EQ(results.Lines().Text(), "<data><account>12.50</account></data>\r\n");
    EXPECT_EQ(gate.RequestCount(), 2u);
    // no account: an empty message
    gate.SetDefault(ScriptedReply::Ok("<data><error>no</error></data>", "text/xml"));
    dialogs.Answer("", vcl::mrOk);
    steward::ShowSmsBalance(&window, &connection, nullptr);
    EXPECT_EQ(gate.RequestCount(), 3u);
    // the gateway refuses: its error is shown, not an empty balance; the password in none of it
    gate.SetDefault(ScriptedReply::WithStatus(500, "Internal Server Error", kPassword));
    dialogs.Answer("500", vcl::mrOk);
    steward::ShowSmsBalance(&window, &connection, nullptr);
    EXPECT_EQ(gate.RequestCount(), 4u);
    // an unreachable gateway
    Settings({{"SMSER", "http://127.0.0.1:1"}});
    auto t = Transport();
    EXPECT_EQ(t->GetBalance(), "");
    EXPECT_NE(t->LastError(), "");
    EXPECT_EQ(t->LastError().find(kPassword), std::string::npos);
}

TEST_F(SmsTransportTest, TheDebugSwitchWritesAFileWithThePasswordMaskedAndSendsNothing) {
    Settings({{"SMSW", "1"}});
    os::FakeClock clock{os::FakeClock::LocalTime(2026, 3, 2, 14, 36, 30)};
    os::ScopedClock scoped(clock);
    for (int press = 0; press < 2; ++press) {
        auto t = Transport();
        EXPECT_EQ(t->GetBalance(), "Теst");
        clock.Advance(std::chrono::seconds(1));
    }
    EXPECT_EQ(gate.RequestCount(), 0u);
    const auto files = DebugFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].filename().string(), "20260302 14_36_30_000_1.txt");
    EXPECT_EQ(files[1].filename().string(), "20260302 14_36_31_000_1.txt") << "each transport counts anew";
    const std::string text = Read(files[0]);
    EXPECT_EQ(text, gate.Url("/gate") + "/balance.php\r\n<?xml version='1.0' encoding='UTF-8'?>\r\n<data>\r\n"
                                       "<login>Ромашка &amp; Co</login>\r\n<password>***</password>\r\n</data>\r\n");
    // a second request of one transport counts on
    auto t = Transport();
    t->GetBalance();
    t->GetBalance();
    EXPECT_EQ(t->RequestCount(), 2);
}

TEST_F(SmsTransportTest, OtherSwitchValuesSendAndWriteNothing) {
    for (const char* value : {"", "1 ", "true", "2"}) {
        SCOPED_TRACE(value);
        Settings({{"SMSW", value}});
        dialogs.Answer("", vcl::mrOk);
        steward::ShowSmsBalance(nullptr, &connection, nullptr);
    }
    Exec("delete from dbo.mk_params where idpar = 'SMSW'");
    EXPECT_EQ(Transport()->GetBalance(), "") << "never saved";
    EXPECT_EQ(gate.RequestCount(), 0u);
    EXPECT_TRUE(DebugFiles().empty());
}

TEST_F(SmsTransportTest, HttpsIsHonouredAndItsCertificateVerifiedByTheInstallationsTrust) {
    HttpPeer secure(true);
    secure.SetDefault(ScriptedReply::Ok("<account>3.00</account>", "text/xml"));
    Settings({{"SMSER", secure.Url("/gate")}});
    auto t = Transport();
    EXPECT_EQ(t->GetBalance(), "");
    EXPECT_NE(t->LastError(), "") << "a self-signed gateway is refused";
    EXPECT_EQ(secure.RequestCount(), 0u);
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(common::kTlsTrustKey, true));
    reg.WriteInteger(common::kTlsTrustValue, 1);
    EXPECT_EQ(t->GetBalance(), "<account>3.00</account>");
    ASSERT_EQ(secure.RequestCount(), 1u);
    EXPECT_TRUE(secure.Requests()[0].Tls);
    EXPECT_EQ(secure.Requests()[0].Target, "/gate/balance.php");
}

} // namespace
