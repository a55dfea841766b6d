// The loyalty client and its panel over a recording HTTP peer on loopback and the real server in-process:
// the look-up by code and by phone (paths, header order, the Basic value), "notFound", the entry rules of
// the pages, the purchase's body line by line, the points spread over the lines, a lost reply retried
// with the same nonce, a failed store retried without a second post, the refund, nothing sent while
// sending is off, the reading of reply texts, and the log that never holds the key or the credential.

#include "ServicesTabFixture.h"

#include "modules/clientcards/services/TmkUDSPanel.h"
#include "modules/clientcards/services/TmknewUDSWork.h"

#include "net/HttpPeer.h"
#include "os/Paths.h"
#include "rtl/Base64.h"
#include "rtl/Encoding.h"
#include "vcl/ComCtrls.h"
#include "vcl/CurrencyEdit.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using clientcards::TmknewUDSWork;
using clientcards::TmkUDSPanel;
using netpeer::RecordedRequest;
using netpeer::ScriptedReply;

constexpr const char* kKey = "k3y-Secret-77";
constexpr const char* kAccount = "acc-42";

const char* kCustomer = R"({"user":{"uid":"u-1","displayName":"Пётр Сидоров","phone":"+79001234567",)"
                        R"("participant":{"id":555,"points":120.5,"discountRate":5,"cashbackRate":3}},)"
                        R"("code":"CODE-777","purchase":{"maxPoints":100}})";

class UdsTest : public clientcards::testing::ServicesTabTest {
protected:
    netpeer::HttpPeer peer;
    // what the peer answers /operations (the first posts) with; afterwards 200 with the operation id
    std::vector<ScriptedReply> operationReplies;
    int operationPosts = 0;

    void SetUp() override {
        ServicesTabTest::SetUp();
        GrantAll();
        Exec("update dbo.SVC_SERVICES set useUDSCanSpis = case when ID_SVC_SERVICES in (1, 2) then 1 else 0 end");
        Exec(std::string("insert into dbo.cfg_menuparametrs_configsettings (idmenu_parametr, value_parametr) values "
                         "('DAB8BD4F-8CA9-4C5F-9297-57C466AB7A25', N'") + kKey + "'), "
             "('AF478A66-45EB-4C11-8B29-7AD8A5B2C29E', N'" + peer.Url("") + "'), "
             "('C7A053AB-DBB9-4498-9C54-845752710A48', N'" + kAccount + "')");
        SetMenuParam("288ACED2-6FC6-4E6D-BB00-E7870E4BF83B", "1");
        SetMenuParam("16AEE705-D2C0-4F93-9583-963BDDD13661", "c:\\corvalt\\udstest");
        std::filesystem::create_directories(os::MapPath("c:\\corvalt\\udstest"));
        Exec("insert into dbo.cfg_system_params (idmenu_param, ValuePar) values "
             "('F2B448C8-CF55-4959-A70C-FFB3EE4F8C1A', 1)");
        Exec(std::string("insert into dbo.uds_kassirs (mklog, idglobal_Clinic, uuidKassir) values (N'Иванова', '") +
             kClinic + "', N'cashier-7')");
        Exec("update dbo.repl_mkuser set NameDoc=N'Иванова И. \"Касса\"' where mklog=N'Иванова'");
        peer.SetHandler([this](const RecordedRequest& r) {
            if (r.Target.rfind("/customers/find?code=123456", 0) == 0)
                return ScriptedReply::Ok(kCustomer, "application/json; charset=utf-8");
            if (r.Target.rfind("/customers/find?", 0) == 0)
                return ScriptedReply::WithStatus(404, "Not Found", R"({"errorCode":"notFound","message":"x"})");
            if (r.Target == "/operations") {
                const int n = operationPosts++;
                if (n < static_cast<int>(operationReplies.size())) return operationReplies[n];
                return ScriptedReply::Ok(R"({"id":9001,"points":-100})", "application/json");
            }
            if (r.Target == "/operations/9001/refund") return ScriptedReply::Ok(R"({"id":9002})", "application/json");
            return ScriptedReply::WithStatus(400, "Bad Request", R"({"errorCode":"badRequest"})");
        });
    }
    std::vector<RecordedRequest> Requests() { return peer.Requests(); }
    static std::string Basic() { return "Basic " + rtl::EncodeBase64(std::string(kAccount) + ":" + kKey); }
    std::string Log() {
        std::ifstream in(os::MapPath("c:\\corvalt\\udstest\\udslogs.log"), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // The tab's "Применить" up to page 0 of the panel.
    TmkUDSPanel& Apply() {
        tab->N18Click(nullptr);
        return *tab->UDSPanel;
    }
    static void Type(TmkUDSPanel& p, const std::string& text) { p.Page0->edInput->SetText(text); }
    // The nonce of a recorded purchase body.
    static std::string Nonce(const std::string& body) {
        const auto at = body.find("\"nonce\": \"");
        return at == std::string::npos ? std::string() : body.substr(at + 10, 32 + 4);
    }
    // A key as the service sent it: without braces.
    static std::string Bare(const std::string& guid) {
        std::string out;
        for (char c : guid)
            if (c != '{' && c != '}') out.push_back(c);
        return out;
    }
    std::string Line(int service, const char* field) {
        return Scalar(std::string("select ") + field + " from dbo.AA_AA_CLIENT_SERVICE where ID_SVC_SERVICES=" +
                      std::to_string(service));
    }
};

// "Применить" by the app's code: the look-up, the points, the purchase posted and stored, the points
// spread over the lines of the programme with the last taking the rest; then "Вернуть" refunds it.
TEST_F(UdsTest, ApplyByCodePostsStoresSpreadsThePointsAndTheRefundTakesThemBack) {
    AddLine(1);
    AddLine(2);
    AddLine(3);
    Host();
    EXPECT_EQ(tab->StatusBar1->Panel(2)->Text(), "нет карты");
    EXPECT_EQ(tab->StatusBar1->Panel(3)->Text(), "Можно списывать UDS баллы");
    vcl::TDialogScript script;
    TmkUDSPanel& p = Apply();
    EXPECT_TRUE(p.Visible());
    EXPECT_EQ(p.CurrentPage(), 0);
    EXPECT_EQ(tab->StatusBar1->Panel(2)->Text(), "Карта введена");
    EXPECT_EQ(p.Work().Total(), "1700.5");
    EXPECT_EQ(p.Work().SkipLoyaltyTotal(), "333.33");
    EXPECT_EQ(p.Work()._uidKassir, "cashier-7");
    EXPECT_EQ(p.Work()._docum_code, "D-1");
    EXPECT_FALSE(p.Page0->edInput->Visible());
    p.EnterByCode(nullptr);
    for (const auto& [text, enabled] : std::vector<std::pair<std::string, bool>>{
             {"12345", false}, {"1234567", false}, {"12345ё", true}, {"123456", true}})
    {
        Type(p, text);
        EXPECT_EQ(p.Page0->btnNext->Enabled(), enabled) << text;
    }
    p.Page0->btnNext->Click();
    ASSERT_EQ(Requests().size(), 1u);
    const RecordedRequest find = Requests()[0];
    EXPECT_EQ(find.Method, "GET");
    EXPECT_EQ(find.Target, "/customers/find?code=123456&exchangeCode=true&total=1700.5");
    EXPECT_EQ(find.HeaderNames(), (std::vector<std::string>{"Host", "Accept", "Accept-Charset", "Authorization",
                                                            "X-Origin-Request-Id", "X-Timestamp"}));
    EXPECT_EQ(find.Header("Accept"), "application/json");
    EXPECT_EQ(find.Header("Accept-Charset"), "utf-8");
    EXPECT_EQ(find.Header("Authorization"), Basic());
    EXPECT_EQ(find.Header("X-Origin-Request-Id").size(), 36u);
    EXPECT_EQ(p.CurrentPage(), 1);
    EXPECT_EQ(p.Page1->lbName->Caption(), "Пётр Сидоров");
    EXPECT_EQ(p.Page1->lbPoints->Caption(), "120.5");
    EXPECT_EQ(p.Page1->lbMaxPoints->Caption(), "100");
    EXPECT_EQ(p.Page1->edAmount->Value(), 100);
    // at most the points available
    for (const auto& [text, enabled] :
         std::vector<std::pair<std::string, bool>>{{"95", true}, {"100,01", false}, {"100.00", true}}) {
        p.Page1->edAmount->SetText(text);
        EXPECT_EQ(p.Page1->btnWriteOff->Enabled(), enabled) << text;
        EXPECT_EQ(p.Page1->edAmount->Font().Color(), enabled ? vcl::clBlack : vcl::clRed) << text;
    }
    p.Page1->btnWriteOff->Click();
    EXPECT_EQ(p.CurrentPage(), 2);
    EXPECT_EQ(p.ToPay(), rtl::Currency::FromString("1600.5"));
    EXPECT_EQ(p.TotalToPay(), rtl::Currency::FromString("1933.83"));
    EXPECT_EQ(p.Page2->lbCashback->Caption(), "3%");
    script.Answer("Оплата UDS onClickBtn_PayUDS", vcl::mrOk);
    p.Page2->btnApply->Click();
    EXPECT_EQ(script.Problems(), "");
    ASSERT_EQ(Requests().size(), 2u);
    const RecordedRequest post = Requests()[1];
    EXPECT_EQ(post.Method, "POST");
    EXPECT_EQ(post.Target, "/operations");
    EXPECT_EQ(post.HeaderNames(),
              (std::vector<std::string>{"Host", "Accept", "Accept-Charset", "Authorization", "X-Origin-Request-Id",
                                        "X-Timestamp", "Content-Type", "Content-Length"}));
    const std::string nonce = Nonce(post.Body);
    EXPECT_EQ(post.Body, "{\r\n\"code\": \"CODE-777\",\r\n\"nonce\": \"" + nonce +
                             "\",\r\n\"cashier\": {\r\n\"externalId\": \"cashier-7\",\r\n"
                             "\"name\": \"Иванова И. \\\"Касса\\\"\"\r\n},\r\n\"receipt\": {\r\n\"total\": 2033.83,\r\n"
                             "\"skipLoyaltyTotal\": 333.33,\r\n\"cash\": 1933.83,\r\n\"points\": 100,\r\n"
                             "\"number\": \"D-1\"\r\n}\r\n}\r\n");
    EXPECT_FALSE(p.Visible());
    // stored with the service's id; the two lines of the programme took it and its 100 points exactly
    EXPECT_EQ(Scalar("select idTransation from dbo.AA_UDS_OPERATIONS"), "9001");
    EXPECT_TRUE(rtl::SameText(Bare(Line(1, "iduds_uuid")), nonce));
    EXPECT_TRUE(rtl::SameText(Bare(Line(2, "iduds_uuid")), nonce));
    EXPECT_EQ(Line(3, "iduds_uuid"), "NULL");
    EXPECT_EQ(Line(1, "cast(SKIDKA_SUM as varchar(20))"), "29.40");
    EXPECT_EQ(Line(2, "cast(SKIDKA_SUM as varchar(20))"), "70.60");
    EXPECT_EQ(ListColumn("ITOGO"), (std::vector<std::string>{"470.6", "1129.9", "333.33"}));
    EXPECT_TRUE(tab->IsPassedThroughUDS());

    // "Вернуть" on the first line
    tab->clClientServices->First();
    script.Answer("Выполнить возврат UDS бонусов?", vcl::mrYes)
        .Answer("Вы действительно хотите вернуть операцию UDS?", vcl::mrYes)
        .Answer("Возврат транзакции 9001", vcl::mrOk)
        .Answer("url: /operations/9001/refund", vcl::mrOk);
    tab->N19Click(nullptr);
    EXPECT_EQ(script.Problems(), "");
    ASSERT_EQ(Requests().size(), 3u);
    EXPECT_EQ(Requests()[2].Method, "POST");
    EXPECT_EQ(Requests()[2].Target, "/operations/9001/refund");
    EXPECT_EQ(Requests()[2].Body, "");
    EXPECT_EQ(Scalar("select cast(isReturned as int) from dbo.AA_UDS_OPERATIONS"), "1");
    EXPECT_EQ(Line(1, "iduds_uuid"), "NULL");
    EXPECT_EQ(ListColumn("ITOGO"), (std::vector<std::string>{"500", "1200.5", "333.33"}));
    EXPECT_FALSE(tab->IsPassedThroughUDS());

    // the log: what was asked and posted, never the key or the credential
    const std::string log = Log();
    EXPECT_NE(log.find("url_query => /customers/find?code=123456"), std::string::npos);
    EXPECT_NE(log.find("json for post => {"), std::string::npos);
    EXPECT_EQ(log.find(kKey), std::string::npos);
    EXPECT_EQ(log.find(rtl::EncodeBase64(std::string(kAccount) + ":" + kKey)), std::string::npos);
}

// By phone: the entry rules, the plus sent as "%2b", an unknown phone still leads on and the purchase goes
// with "participant" and a null code; "Не списывать" posts 0 points, and no sum without the programme
// leaves "skipLoyaltyTotal" out. An unknown code stays on page 0 with its error.
TEST_F(UdsTest, ByPhoneAnUnknownClientStillBuysWithoutPoints) {
    AddLine(1);
    AddLine(2);
    Host();
    vcl::TDialogScript script;
    TmkUDSPanel& p = Apply();
    p.EnterByCode(nullptr);
    Type(p, "654321");
    p.Page0->btnNext->Click();
    EXPECT_EQ(p.CurrentPage(), 0);
    EXPECT_EQ(p.Page0->lbError->Caption(), "Неверный код");
    p.EnterByPhone(nullptr);
    EXPECT_EQ(p.Page0->lbPrompt->Caption(), "Введите номер телефона в формате +71234567890");
    Type(p, "");
    p.EnterByPhone(nullptr);
    EXPECT_EQ(p.Page0->edInput->Text(), "+79001234567"); // the client's phone the tab preset
    for (const auto& [text, enabled] : std::vector<std::pair<std::string, bool>>{
             {"79001234567", false}, {"+8900123456", false}, {"+7900123456", false}, {"+79001234567", true}})
    {
        Type(p, text);
        EXPECT_EQ(p.Page0->btnNext->Enabled(), enabled) << text;
    }
    p.Page0->btnNext->Click();
    ASSERT_EQ(Requests().size(), 2u);
    EXPECT_EQ(Requests()[1].Target, "/customers/find?phone=%2b79001234567&total=1700.5");
    EXPECT_EQ(p.Page0->lbError->Caption(), "Клиента с таким номером в системе не найдено!");
    EXPECT_EQ(p.CurrentPage(), 1);
    p.Page1->btnNoWriteOff->Click();
    EXPECT_EQ(p.CurrentPage(), 2);
    script.Answer("Оплата UDS", vcl::mrOk);
    p.Page2->btnApply->Click();
    EXPECT_EQ(script.Problems(), "");
    ASSERT_EQ(Requests().size(), 3u);
    const std::string body = Requests()[2].Body;
    EXPECT_EQ(body, "{\r\n\"code\": null,\r\n\"participant\": {\r\n\"uid\": null,\r\n\"phone\": \"+79001234567\"\r\n"
                    "},\r\n\"nonce\": \"" + Nonce(body) +
                        "\",\r\n\"cashier\": {\r\n\"externalId\": \"cashier-7\",\r\n"
                        "\"name\": \"Иванова И. \\\"Касса\\\"\"\r\n},\r\n\"receipt\": {\r\n\"total\": 1700.5,\r\n"
                        "\"cash\": 1700.5,\r\n\"points\": 0,\r\n\"number\": \"D-1\"\r\n}\r\n}\r\n");
    EXPECT_EQ(Line(1, "cast(isnull(SKIDKA_SUM, 0) as varchar(20))"), "0.00");
}

// A purchase whose reply was lost is posted again with the same nonce and stored once; one the service
// took whose storing failed is stored by the next "Применить" without a second post. Without sending
// nothing leaves the program and the last code stays.
TEST_F(UdsTest, ALostReplyKeepsTheNonceAndAFailedStoreIsRetriedWithoutASecondPost) {
    AddLine(1);
    Host();
    vcl::TDialogScript script;
    TmkUDSPanel& p = Apply();
    TmknewUDSWork& w = p.Work();
    p.EnterByCode(nullptr);
    Type(p, "123456");
    p.Page0->btnNext->Click();
    p.Page1->edAmount->SetText("50");
    p.Page1->btnWriteOff->Click();
    ScriptedReply lost;
    lost.Drop = true;
    operationReplies = {lost};
    script.Answer("Оплата UDS", vcl::mrOk).Answer("Исключение -> ", vcl::mrOk);
    p.Page2->btnApply->Click();
    EXPECT_EQ(w._httpCode, -1);
    EXPECT_TRUE(p.Visible());
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_UDS_OPERATIONS"), "0");
    // the store fails: the document's clinic cannot be read
    const std::string clinic = w._idglobal_clinic;
    w._idglobal_clinic = "no clinic";
    script.Answer("Оплата UDS", vcl::mrOk).Answer("Ошибка выполнения запроса", vcl::mrNo);
    p.Page2->btnApply->Click();
    EXPECT_EQ(script.Problems(), "");
    ASSERT_EQ(Requests().size(), 3u);
    EXPECT_EQ(Nonce(Requests()[2].Body), Nonce(Requests()[1].Body));
    EXPECT_EQ(Requests()[2].Body, Requests()[1].Body);
    EXPECT_TRUE(w.HasUnstoredOperation());
    EXPECT_NE(p.Page2->lbError->Caption(), "");
    EXPECT_TRUE(p.Visible());
    EXPECT_EQ(p.CurrentPage(), 2);
    w._idglobal_clinic = clinic;
    script.Answer("Оплата UDS", vcl::mrOk);
    p.Page2->btnApply->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Requests().size(), 3u); // not posted again
    EXPECT_FALSE(p.Visible());
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_UDS_OPERATIONS"), "1");
    EXPECT_TRUE(rtl::SameText(Bare(Scalar("select iduds_uuid from dbo.AA_UDS_OPERATIONS")), Nonce(Requests()[2].Body)));
    EXPECT_EQ(Line(1, "cast(SKIDKA_SUM as varchar(20))"), "50.00");
    // a new purchase gets a new nonce
    w._CanSendHTTP = false;
    w._httpCode = 7;
    w._udsRequest = {"{}"};
    w.prsys_MakeQueryHttp("/operations", "post", true);
    w.prsys_MakeQueryHttp("/customers/find?code=123456", "get", false);
    EXPECT_EQ(w._httpCode, 7);
    EXPECT_EQ(Requests().size(), 3u);
}

// "Применить" with nothing for the programme or nothing to bill, and "Вернуть" on a line without an
// operation or with a bill, do nothing without a message; a discount on a line of the programme forbids
// writing points off and hides "Списать".
TEST_F(UdsTest, TheTabsLoyaltyCommandsAndTheWriteOffState) {
    AddLine(3);
    Host();
    vcl::TDialogScript script;
    tab->N18Click(nullptr);
    EXPECT_FALSE(tab->UDSPanel->Visible());
    EXPECT_FALSE(tab->UDSCardEntered());
    tab->N19Click(nullptr);
    AddLine(1);
    tab->RefreshData();
    Exec("update dbo.AA_AA_CLIENT_SERVICE set iduds_uuid=newid(), IDBILL=5 where ID_SVC_SERVICES=3");
    tab->RefreshData();
    tab->clClientServices->First();
    tab->N19Click(nullptr);
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Requests().size(), 0u);
    Exec("update dbo.AA_AA_CLIENT_SERVICE set SKIDKA_SUM=10 where ID_SVC_SERVICES=1");
    tab->RefreshUDSWriteOffState();
    EXPECT_FALSE(tab->UDSWriteOffAllowed());
    EXPECT_EQ(tab->StatusBar1->Panel(3)->Text(), "Запрет списания UDS баллов");
    EXPECT_EQ(tab->StatusBar1->Panel(3)->Color(), vcl::RGB(254, 199, 199));
    EXPECT_FALSE(tab->UDSPanel->Page1->btnWriteOff->Visible());
    EXPECT_EQ(tab->StatusBar1->Panel(2)->Color(), vcl::RGB(250, 203, 241));
}

// The reply's bytes as Windows-1251 text.
TEST(UdsTextTest, Utf8ToAnsiTextFollowsTheByteRules) {
    const struct {
        std::string utf8, ansi;
    } cases[] = {
        {"abc", "abc"},
        {"Пётр", rtl::Utf8ToCp1251("Пётр")},
        {"a\x80z", "a\x80z"},                 // a continuation byte outside a sequence is copied
        {"x\xF0\x9F\x98\x80y", "x?y"},        // a sequence outside the code page
        {"end\xD0", "end"},                   // an unfinished sequence at the end is dropped
        {"\xE2\x82\xAC", "\x88"},             // the euro sign
    };
    for (const auto& c : cases) EXPECT_EQ(TmknewUDSWork::Utf8ToAnsiText(c.utf8), c.ansi) << c.utf8;
    EXPECT_EQ(TmknewUDSWork::StripBreaks("a\tb\r\nc"), "abc");
    EXPECT_EQ(TmknewUDSWork::PointDecimal("1,5"), "1.5");
    EXPECT_EQ(TmknewUDSWork::JsonString("a\"b\\c\nd"), "\"a\\\"b\\\\c\\nd\"");
}

// The log file's place: the configured folder, or c:\corvalt when none is set.
TEST(UdsTextTest, TheLogFileIsInTheConfiguredFolder) {
    TmknewUDSWork w(nullptr);
    EXPECT_EQ(w.LogFileName(), "c:\\corvalt\\udslogs.log");
    w._logDir = "d:\\logs";
    EXPECT_EQ(w.LogFileName(), "d:\\logs\\udslogs.log");
}

} // namespace
