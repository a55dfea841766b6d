#include "common/reception/SMSConnect.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "net/HttpPeer.h"

namespace {

using common::TSMSConnect;
using netpeer::HttpPeer;
using netpeer::ScriptedReply;

// The clinic's SMS settings in mk_params, the operation addresses of the own clinic and a gateway on
// loopback.
class SmsTest : public common::testing::ExecutorTest {
protected:
    HttpPeer gate;
    std::unique_ptr<TSMSConnect> sms;

    void SetUp() override {
        ExecutorTest::SetUp();
        Settings({{"SMPSW", "p@ss<1>"}, {"SMUSR", "clinic"}, {"SMSER", gate.Url("/api")}, {"SMSW", "1"},
                  {"SMSLF", "1"}, {"SMCH1", "VetClinic"}, {"SMAL1", "1"}, {"SMUS1", "0"}, {"SMDL1", "0"}});
        Exec(std::string("insert into dbo.repl_mkrt_sms_params (idglobal_clinic, iddo, ndo) values ('") + kClinic +
             "', 1, N'/balance'), ('" + kClinic + "', 2, N'/send'), ('{0B0B0B0B-1111-4222-8333-444455556666}', 2, N'/other')");
        sms = std::make_unique<TSMSConnect>(nullptr);
        sms->SetRemoteServer(&connection);
    }
    void TearDown() override {
        sms.reset();
        ExecutorTest::TearDown();
    }
    void Settings(const std::vector<std::pair<std::string, std::string>>& values) {
        for (const auto& [code, value] : values) {
            Exec("delete from dbo.mk_params where idpar = '" + code + "'");
            Exec("insert into dbo.mk_params (idpar, valpar) values ('" + code + "', N'" + value + "')");
        }
    }
    struct JournalRow {
        std::string client, phone, kind, smsid, code, descr, count, price, text;
    };
    std::vector<JournalRow> Journal() {
        data::TClientDataSet ds;
        work->OpenQuery("select id_clienta, TelNom, IDRAS, smsid, errcode, descr_err, colsmsOfSending, priceOfSending, "
                        "textofsms from dbo.mkrt_sms_all order by dt_send, IDRAS",
                        "clSmsJournal", ds);
        std::vector<JournalRow> rows;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            auto v = [&](int i) { return ds.Fields()[i].IsNull() ? std::string("NULL") : ds.Fields()[i].AsString(); };
            rows.push_back({v(0), v(1), v(2), v(3), v(4), v(5), v(6), v(7), v(8)});
        }
        return rows;
    }
};

TEST_F(SmsTest, SettingsFlagsAreOnOnlyForExactlyOne) {
    Settings({{"SMSW", "1 "}, {"SMDL1", "1"}});
    sms->PrepearData();
    EXPECT_TRUE(sms->SettingsRead());
    EXPECT_EQ(sms->SmsPassword, "p@ss<1>");
    EXPECT_EQ(sms->SmsLogin, "clinic");
    EXPECT_EQ(sms->ServiceUrl, gate.Url("/api"));
    EXPECT_FALSE(sms->SmsSwitch) << "\"1 \" is not \"1\"";
    EXPECT_TRUE(sms->SendingAllowed);
    EXPECT_EQ(sms->Channel, "VetClinic");
    EXPECT_TRUE(sms->UseAlphaSource);
    EXPECT_FALSE(sms->UseChannel);
    EXPECT_TRUE(sms->OnlyDelivery);
    EXPECT_EQ(sms->GetOperationURL(2), gate.Url("/api") + "/send") << "the current clinic's address";
}

TEST_F(SmsTest, SendRequestOnTheWireAndTheChannelRule) {
    struct Case {
        std::string useChannel, alpha, delivery, senderLines;
    } cases[] = {
        {"0", "0", "0", "<use_alfasource>0</use_alfasource>\r\n"},
        {"0", "1", "1", "<use_alfasource>1</use_alfasource>\r\n<onlydelivery>1</onlydelivery>\r\n"},
        {"1", "1", "0", "<channel>VetClinic</channel>\r\n"},
    };
    for (const auto& c : cases) {
        Settings({{"SMUS1", c.useChannel}, {"SMAL1", c.alpha}, {"SMDL1", c.delivery}});
        sms->PrepearData();
        sms->Phone = "79001234567";
        sms->MessageText = "Запись к врачу <завтра> & в 10:00";
        std::string reply;
        sms->SendMessage(reply);
        const auto r = gate.Requests().back();
        EXPECT_EQ(r.Target, "/api/send");
        EXPECT_EQ(r.Body, "<?xml version='1.0' encoding='UTF-8'?>\r\n<data>\r\n<login>clinic</login>\r\n"
                          "<password>p@ss&lt;1&gt;</password>\r\n<action>send</action>\r\n" +
                              c.senderLines +
                              "<text>Запись к врачу &lt;завтра&gt; &amp; в 10:00</text>\r\n"
                              "<to number='79001234567'></to>\r\n</data>\r\n")
            << c.useChannel << c.alpha << c.delivery;
    }
    const auto r = gate.Requests().back();
    EXPECT_EQ(r.HeaderNames(), (std::vector<std::string>{"Host", "Connection", "Content-Type", "Accept",
                                                         "Accept-Charset", "Accept-Encoding", "User-Agent",
                                                         "Content-Length"}));
    EXPECT_EQ(r.Header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(r.Header("Accept"), "text/xml");
    EXPECT_EQ(r.Header("Connection"), "keep-alive");
    EXPECT_EQ(r.Header("User-Agent"), "Opera/9.80 (Windows NT 5.1; U; ru) Presto/2.6.30 Version/10.62");
    EXPECT_EQ(r.Header("Accept-Encoding"), "iso-8859-1");
    EXPECT_EQ(r.Header("Accept-Charset"), "iso-8859-1");
    EXPECT_EQ(sms->GetLogText().find("p@ss"), std::string::npos) << "neither password nor body is logged";
    EXPECT_EQ(sms->GetLogText().find("Запись"), std::string::npos);
}

TEST_F(SmsTest, RepliesAreRecordedInTheJournal) {
    sms->PrepearData();
    sms->Phone = "79001234567";
    sms->ClientId = "0000000000123";
    sms->MessageText = "Ждём вас в O'Brien's";
    gate.Enqueue(ScriptedReply::Ok("<?xml version='1.0' encoding='UTF-8'?><data><code>1</code><descr>Сообщения "
                                   "приняты</descr><smsid>A-77</smsid><colsmsOfSending>2</colsmsOfSending>"
                                   "<priceOfSending>3.5</priceOfSending></data>",
                                   "text/xml; charset=utf-8"));
    std::string reply;
    sms->SendMessage(reply);
    EXPECT_NE(reply.find("<smsid>A-77</smsid>"), std::string::npos);
    EXPECT_EQ(sms->ResponseLines().Text(), reply + "\r\n");

    sms->ClientId = "-";
    sms->MessageText = "Новая запись";
    gate.Enqueue(ScriptedReply::Ok("<data><code>1</code><smsid>A-78</smsid></data>"));
    sms->SendMessageToDoctorWriteInRaspisanieVersion1(reply);

    const auto rows = Journal();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].client, "0000000000123");
    EXPECT_EQ(rows[0].phone, "79001234567");
    EXPECT_EQ(rows[0].kind, "5");
    EXPECT_EQ(rows[0].smsid, "A-77");
    EXPECT_EQ(rows[0].code, "1");
    EXPECT_EQ(rows[0].count, "2");
    EXPECT_EQ(rows[0].price, "3.5");
    EXPECT_EQ(rows[0].text, "Ждём вас в O'Brien's") << "an apostrophe recorded unchanged";
    EXPECT_EQ(rows[1].client, "-");
    EXPECT_EQ(rows[1].kind, "21");
    EXPECT_EQ(rows[1].descr, "");
    EXPECT_EQ(rows[1].count, "NULL") << "a reply without colsmsOfSending";
    EXPECT_EQ(rows[1].price, "NULL");
}

TEST_F(SmsTest, NothingIsSentWhenSendingIsOff) {
    Settings({{"SMSLF", "0"}});
    sms->PrepearData();
    sms->Phone = "79001234567";
    sms->MessageText = "x";
    std::string reply = "previous";
    sms->SendMessage(reply);
    std::string balance;
    sms->GetBalance(balance);
    EXPECT_EQ(gate.RequestCount(), 0u);
    EXPECT_EQ(reply, "");
    EXPECT_EQ(balance, "-");
    const auto log = sms->LogLines().ToVector();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.find(TSMSConnect::kRefusedLine) != std::string::npos; }),
              2)
        << "the send and the balance request";
    const auto rows = Journal();
    ASSERT_EQ(rows.size(), 1u) << "the attempt is recorded";
    EXPECT_EQ(rows[0].code, "NULL");
}

TEST_F(SmsTest, AFailedSettingReadStopsSendingInsteadOfBecomingTheValue) {
    auto& refused = connection.proxy->refused;
    refused = {"makeproviderr", "makeprovider", "makepr"};
    sms->PrepearData();
    EXPECT_FALSE(sms->SettingsRead());
    EXPECT_NE(sms->SmsPassword, "Error");
    EXPECT_NE(sms->GetLogText().find(TSMSConnect::kSettingsFailedLine), std::string::npos);
    refused.clear();
    std::string reply;
    sms->Phone = "79001234567";
    sms->SendMessage(reply);
    EXPECT_EQ(gate.RequestCount(), 0u);

    sms->PrepearData();
    EXPECT_TRUE(sms->SettingsRead()) << "the next full read allows sending again";
    sms->SendMessage(reply);
    EXPECT_EQ(gate.RequestCount(), 1u);
}

TEST_F(SmsTest, BalanceAndFailures) {
    sms->PrepearData();
    gate.Enqueue(ScriptedReply::Ok("<data><account>1520.75</account></data>"));
    std::string balance;
    sms->GetBalance(balance);
    EXPECT_EQ(balance, "1520.75");
    EXPECT_EQ(sms->Balance, rtl::Currency::FromString("1520.75"));
    EXPECT_EQ(gate.Requests()[0].Target, "/api/balance");
    EXPECT_EQ(gate.Requests()[0].Body, "<?xml version='1.0' encoding='UTF-8'?>\r\n<data>\r\n<login>clinic</login>\r\n"
                                       "<password>p@ss&lt;1&gt;</password>\r\n</data>\r\n");

    gate.Enqueue(ScriptedReply::WithStatus(500, "Internal Server Error", "<account>1</account>"));
    sms->GetBalance(balance);
    EXPECT_EQ(balance, "-");
    EXPECT_EQ(sms->Balance, rtl::Currency::FromString("1520.75")) << "kept";

    std::string reply;
    gate.Enqueue(ScriptedReply::WithStatus(503, "Service Unavailable"));
    sms->SendMessage(reply);
    EXPECT_NE(reply.find("503"), std::string::npos) << "the failure becomes the reply";
    EXPECT_EQ(sms->GetLogText().find("p@ss"), std::string::npos);
}

TEST(SmsDecodeTest, Utf8RepliesAndTagValues) {
    struct Case {
        std::string bytes, text;
    } cases[] = {
        {"plain", "plain"},
        {"Баланс", "Баланс"},
        {"a\xA0z", "a\u00A0z"},             // a stray continuation byte kept as its 8-bit character
        {"\xF0\x9F\x98\x80!", "?!"},         // a character outside the code page
        {"ok\xD0", "ok"},                    // an incomplete sequence at the end
    };
    for (const auto& c : cases) EXPECT_EQ(TSMSConnect::DecodeUtf8(c.bytes), c.text) << c.text;

    EXPECT_EQ(TSMSConnect::GetTagValue("<a><code>7</code></a>", "code"), "7");
    EXPECT_EQ(TSMSConnect::GetTagValue("<code>7", "code"), "");
    EXPECT_EQ(TSMSConnect::GetTagValue("<descr>x</descr><descr>y</descr>", "descr"), "x");
}

} // namespace
