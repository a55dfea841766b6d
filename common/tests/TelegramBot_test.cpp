/*
 * Drives the bot and its panel against a scripted HTTP peer on loopback. The fixture stores the
 * peer's address and the token in the bot table; the bot reads them from there and builds its
 * request, and the tests compare the request line the peer received. Outcomes are also looked up
 * in the bot's state, the database and the log file. A scripted reply has to be queued before the
 * call that consumes it.
 */
#include "common/foundation/JetApi.h"
#include "common/foundation/TelegramBot.h"
#include "common/foundation/TmkHistoryLogs.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "net/HttpPeer.h"
#include "net/NetError.h"
#include "os/Paths.h"
#include "rtl/Encoding.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <fstream>
#include <sstream>

namespace {

using common::TmknewTelega;
using common::TmkQueryBaseTelegram;
using common::TmkTelegaPanel;
using netpeer::HttpPeer;
using netpeer::ScriptedReply;

// GetMeReadsTheParametersAndStoresTheBot searches the log for a literal part of this value, so the
// two must be changed together.
constexpr const char* kToken = "123456:AAE-secret_Token";

// The log is stored in code page 1251 and converted here, because the literals it is compared with
// are UTF-8. A file that cannot be opened gives an empty string.
std::string ReadLog(const std::string& windowsPath) {
    std::ifstream in(os::MapPath(windowsPath), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return rtl::Cp1251ToUtf8(s.str());
}

// The bot's parameters in the database, the Bot API on loopback.
class TelegramTest : public common::testing::ExecutorTest {
protected:
    HttpPeer api;
    // The text must arrive already encoded, while the chat id is inserted as it is. The stored
    // address ends in "/bot" and the token follows it without a separator.
    std::string Target(const std::string& chat, const std::string& encoded) {
        return std::string("/bot") + kToken + "/sendMessage?chat_id=" + chat + "&text=" + encoded + "&parse_mode=html";
    }
    void SetUp() override {
        // The base set-up comes first, since Exec needs the connection it prepares.
        ExecutorTest::SetUp();
        os::ForceDirectories("c:\\corvalt\\logs");
        Exec("insert into dbo.cf_telegram_bot (idbot, urla, apiKey) values (1, N'" + api.Url("/bot") + "', N'" +
             kToken + "')");
    }
};

// Encoding works byte by byte: "€" is three bytes in UTF-8 and gives %E2%82%AC. A space becomes
// %20 rather than "+", and "~" is escaped too.
TEST(TelegramEncodeTest, UrlEncodingOfUtf8Bytes) {
    struct Case {
        std::string text, encoded;
    } cases[] = {
        {"a-b.c_d09", "a-b.c_d09"},
        {"Tom & Jerry", "Tom%20%26%20Jerry"},
        {"Привет", "%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82"},
        {"€ ё", "%E2%82%AC%20%D1%91"},
        {"<b>x</b>+~", "%3Cb%3Ex%3C%2Fb%3E%2B%7E"},
    };
    for (const auto& c : cases) EXPECT_EQ(TmknewTelega::UrlEncode(c.text), c.encoded) << c.text;
}

TEST_F(TelegramTest, GetMeReadsTheParametersAndStoresTheBot) {
    api.Enqueue(ScriptedReply::Ok(R"({"ok":true,"result":{"id":777,"is_bot":true,"first_name":"Клиника","username":"vet_bot"}})",
                                  "application/json"));
    TmknewTelega bot(nullptr);
    bot.SetRemoteServer(&connection);
    bot.GetMe();
    EXPECT_EQ(bot.ApiKey, kToken);
    EXPECT_EQ(bot.BotUrl, api.Url("/bot"));
    ASSERT_EQ(api.RequestCount(), 1u);
    EXPECT_EQ(api.Requests()[0].Method, "GET");
    EXPECT_EQ(api.Requests()[0].Target, std::string("/bot") + kToken + "/GetMe");
    EXPECT_NE(bot.ResponseLines().Text().find("vet_bot"), std::string::npos);
    EXPECT_TRUE(bot.BotProperties().BotInfoStored());
    // Looks at the last recorded command, so it has to stay ahead of the test's own query below.
    EXPECT_NE(connection.proxy->commandTexts.back().find("exec dbo.prsys_telega_AboutBot @json_In_base64;"),
              std::string::npos);
    data::TClientDataSet ds;
    work->OpenQuery("select bot_id, bot_username from dbo.cf_telegram_bot", "clBot", ds);
    // The fixture's insert left both columns out, so these values can only come from the scripted
    // reply.
    EXPECT_EQ(ds.Fields()[0].AsString(), "777");
    EXPECT_EQ(ds.Fields()[1].AsString(), "vet_bot");

    const std::string log = ReadLog("c:\\corvalt\\logs\\telegramBot.log");
    EXPECT_NE(log.find("Старт запроса"), std::string::npos);
    EXPECT_EQ(log.find("AAE-secret_Token"), std::string::npos) << "the token never reaches the log";
}

TEST_F(TelegramTest, NoParametersNoRequest) {
    // No connection: counted, logged, nothing sent.
    TmkQueryBaseTelegram base(nullptr);
    EXPECT_TRUE(base.Silent());
    base.Connect();
    EXPECT_EQ(base.ErrorCount(), 1);

    TmknewTelega bot(nullptr);
    bot.GetMe();
    EXPECT_EQ(api.RequestCount(), 0u);
    EXPECT_NE(ReadLog("c:\\corvalt\\logs\\telegramBot.log").find(TmknewTelega::kNoParametersLine), std::string::npos);

    // A bot table without a row: false, nothing sent.
    Exec("delete from dbo.cf_telegram_bot");
    bot.SetRemoteServer(&connection);
    EXPECT_FALSE(bot.prsys_ReadParametrsOfBot());
    bot.GetMe();
    EXPECT_EQ(api.RequestCount(), 0u);

    // A failing query: "Ошибка : " in the log, no box (silent).
    connection.proxy->refused = {"as_getrecords"};
    // The table is already empty, so false alone would not tell this case from the previous one;
    // the log line does.
    EXPECT_FALSE(bot.prsys_ReadParametrsOfBot());
    EXPECT_NE(ReadLog("c:\\corvalt\\logs\\telegramBot.log").find("Ошибка : "), std::string::npos);
}

TEST_F(TelegramTest, PanelSendsTheMemoWithTheSignatureAndClearsIt) {
    vcl::TForm host(nullptr);
    host.SetBounds(0, 0, 800, 600);
    auto* panel = new TmkTelegaPanel(&host);
    panel->Bot().SetRemoteServer(&connection);
    EXPECT_EQ(panel->Mode(), 1);
    EXPECT_EQ(panel->PanelWidth(), 420) << "the designed frame's width";
    EXPECT_EQ(panel->PanelHeight(), 220 + 50) << "and its height + 50";
    EXPECT_TRUE(panel->ShowButtons());
    EXPECT_EQ(panel->MessageFrame().Label1->Caption(), "Сообщение");

    // This is the first request, which is why the message sent by OkClick is looked up at index 1.
    panel->CheckBot(); // reads the parameters (getMe)
    panel->ChatId = "-100200300";
    panel->AddSignature = true;
    panel->Signature = "Др. Иванова";
    panel->SetMessageText("Приём в 10:00 & до встречи");
    EXPECT_EQ(panel->MessageFrame().RzMemo1->Text(), "Приём в 10:00 & до встречи");
    panel->OkClick(panel);
    ASSERT_EQ(api.RequestCount(), 2u);
    // The signature is put in bold directly after the text, with no separator, and the whole is
    // encoded once, tags included.
    EXPECT_EQ(api.Requests()[1].Target,
              Target("-100200300", TmknewTelega::UrlEncode("Приём в 10:00 & до встречи<b>Др. Иванова</b>")));
    EXPECT_NE(api.Requests()[1].Target.find("10%3A00%20%26%20"), std::string::npos);
    EXPECT_EQ(panel->MessageFrame().RzMemo1->Text(), "") << "the memo is cleared";
    EXPECT_FALSE(panel->Visible()) << "OK closes the panel";

    // A Bot API failure reaches the caller.
    api.Enqueue(ScriptedReply::WithStatus(400, "Bad Request", R"({"ok":false})"));
    // OkClick has emptied the memo, so a new text is set before sending again.
    panel->SetMessageText("x");
    EXPECT_THROW(panel->SendMessage(), net::EIdHTTPProtocolException);
}

} // namespace
