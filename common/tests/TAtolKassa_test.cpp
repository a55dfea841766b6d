#include "common/kassa/TAtolKassa.h"
#include "common/tests/KassaTestSupport.h"

#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <gmock/gmock.h>

namespace {

using common::TAtolKassa;
using common::TKKMReceiptState;
using common::TReceiptOutcome;
using common::testing::K;
using common::testing::KassaTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using fiscal::Fault;

class AtolKassaTest : public KassaTest {
protected:
    std::unique_ptr<TAtolKassa> Make(const std::string& settings = kKkm1Settings) {
        auto k = std::make_unique<TAtolKassa>(nullptr);
        k->SqlWork().SetRemoteServer(&connection);
        k->ApplyDeviceSettings(settings);
        k->_kkm_user_login = "Кассир Сидорова";
        k->_kkm_user_inn = "500100732259";
        k->_PredmetRascheta = 4;
        k->_PaymentMode = 4;
        return k;
    }
    // An open sale with one position of 150.00.
    void OpenSaleWithPosition(TAtolKassa& k, const std::string& name = "Приём врача") {
        k.OpenSellReceipt();
        k.RegisterPosition(name, 1, rtl::Currency(150), 1, rtl::Currency(150));
        ASSERT_EQ(k._ErrCodeRegistration, 0) << k._LastErrorText;
    }
    // The values sent with setParam of a driver constant, in order.
    std::vector<std::string> Sent(const char* param) const {
        std::vector<std::string> out;
        const std::string prefix = "setParam(" + K(param) + ",";
        for (const auto& c : rec10->Of("setParam"))
            if (c.rfind(prefix, 0) == 0) out.push_back(c.substr(prefix.size(), c.size() - prefix.size() - 1));
        return out;
    }
    std::vector<std::string> SentTag(int tag) const {
        std::vector<std::string> out;
        const std::string prefix = "setParam(" + std::to_string(tag) + ",";
        for (const auto& c : rec10->Of("setParam"))
            if (c.rfind(prefix, 0) == 0) out.push_back(c.substr(prefix.size(), c.size() - prefix.size() - 1));
        return out;
    }
};

// ---- creation and the driver choice

TEST_F(AtolKassaTest, CreationTakesDriver10AndOpensIt) {
    auto k = Make();
    EXPECT_EQ(k->_DriverNumber, 10);
    EXPECT_TRUE(k->_isReady);
    EXPECT_EQ(k->_ErrorCounts(), 0);
    ASSERT_EQ(k->OperationLog().Count(), 2);
    EXPECT_THAT(k->OperationLog()[0], HasSubstr(">Open ККМ."));
    EXPECT_THAT(k->OperationLog()[1], HasSubstr(">Работаем с 10 драйвером. Создали объект."));
    EXPECT_EQ(rec10->Commands().front(), "open");
    EXPECT_EQ(k->OperationLog()[0].substr(0, 21), "20240305 09:03:07.000");
    EXPECT_EQ(k->_Version_FFD, "");
    EXPECT_TRUE(k->_useTag2108);
}

TEST_F(AtolKassaTest, Driver10UnavailableTakesDriver8WithOneErrorLine) {
    SetInstalled(false, true);
    auto k = Make();
    EXPECT_EQ(k->_DriverNumber, 8);
    EXPECT_TRUE(k->_isReady);
    ASSERT_EQ(k->_ErrorCounts(), 1);
    EXPECT_THAT(k->ErrorList()[0], HasSubstr(">Скорее всего не установлен драйвер ккм Версии 10 : "));
    EXPECT_EQ(rec10, nullptr);
    ASSERT_NE(rec8, nullptr);
    EXPECT_EQ(rec8->calls.front(), "AddDevice()");
    EXPECT_EQ(rec8->Count("open"), 0);
    EXPECT_THAT(k->OperationLog()[0], HasSubstr("Работаем с 8 драйвером. Создали объект."));
}

TEST_F(AtolKassaTest, NoDriverGivesTwoErrorLinesNewestFirstAndEmptiesThemWhenRead) {
    SetInstalled(false, false);
    auto k = Make();
    EXPECT_EQ(k->_DriverNumber, 0);
    EXPECT_FALSE(k->_isReady);
    EXPECT_EQ(k->_ErrorCounts(), 2);
    const std::string text = k->fn_GetErrorMessages();
    EXPECT_LT(text.find("Версии 8"), text.find("Версии 10"));
    EXPECT_NE(text.find("\r\n"), std::string::npos);
    EXPECT_EQ(k->_ErrorCounts(), 0);
    EXPECT_EQ(k->_SN(), "");
}

TEST_F(AtolKassaTest, FfdVersionComesFromTheRegistry) {
    SetMain("KassaFFDVersion", "1.05");
    EXPECT_EQ(Make()->_Version_FFD, "1.05");
    SetMainInt("KassaFFDVersion", 5); // not a text
    EXPECT_EQ(Make()->_Version_FFD, "1");
}

TEST_F(AtolKassaTest, SettingsChooseTheRegisterAndReadBack) {
    auto k = Make(R"({"Register": "kkm2"})");
    EXPECT_EQ(k->GetDeviceSettings(), R"({"Register": "kkm2"})");
    OpenSaleWithPosition(*k);
    EXPECT_EQ(k->CloseReceipt(0), TReceiptOutcome::Closed);
    EXPECT_THAT(Journal("kkm2"), HasSubstr("Приём врача"));
    EXPECT_THAT(Journal("kkm1"), Not(HasSubstr("Приём врача")));
}

// ---- state queries

TEST_F(AtolKassaTest, ShiftStateByTheDriversConstants) {
    auto k = Make();
    k->_idKKM = kKkm1;
    k->QueryShiftState();
    EXPECT_EQ(k->_ShiftState, 0);
    EXPECT_EQ(k->_ShiftStateText, "Смена закрыта");
    EXPECT_THAT(k->OperationLog()[0], HasSubstr("! - Смена закрыта " + std::string(kKkm1)));
    k->OpenShift();
    k->QueryShiftState();
    EXPECT_EQ(k->_ShiftState, 1);
    EXPECT_EQ(k->_ShiftStateText, "Смена открыта");
    clock.Advance(std::chrono::hours(25));
    k->QueryShiftState();
    EXPECT_EQ(k->_ShiftState, 2);
    EXPECT_EQ(k->_ShiftStateText, "Смена истекла");
    EXPECT_THAT(Sent("PARAM_DATA_TYPE"), ::testing::Each(K("DT_SHIFT_STATE")));
}

TEST_F(AtolKassaTest, StatusSerialAndDateTime) {
    auto k = Make();
    k->QueryStatus();
    const std::string sn = k->QuerySerialNumber();
    EXPECT_FALSE(sn.empty());
    EXPECT_EQ(k->_statusSerialNumber, sn);
    EXPECT_EQ(k->_SN(), sn);
    EXPECT_TRUE(k->_statusPaperPresent);
    EXPECT_EQ(rtl::FormatDateTime("yyyymmdd hh:nn:ss", k->GetDeviceDateTime()), "20240305 09:03:07");
    EXPECT_EQ(k->GetCashSum(), rtl::Currency(0));
}

TEST_F(AtolKassaTest, Driver8SerialIsDashWhenTheRegisterFailsAndDateIsPadded) {
    SetInstalled(false, true);
    auto k = Make("Register=kkm1");
    k->fn_GetErrorMessages();
    const std::string sn = k->_SN();
    EXPECT_NE(sn, "-");
    EXPECT_FALSE(sn.empty());
    Reg()->SetFault(Fault::CallRaises, 1);
    EXPECT_EQ(k->_SN(), "-");
    EXPECT_EQ(k->_ErrorCounts(), 1);
    k->KKMObj()->Call("GetStatus");
    EXPECT_EQ(k->fn_getDataKKMByString(), "20240305 09:03:07");
}

TEST_F(AtolKassaTest, DriverVersionOrItsFailureText) {
    auto k = Make();
    EXPECT_FALSE(k->_DriverVersion().empty());
    EXPECT_NE(k->_DriverVersion(), "нет данных по версии драйвера");
}

// ---- positions: the order of the parameters and the mappings

TEST_F(AtolKassaTest, PositionSendsItsParametersInOrderWithTheTags) {
    auto k = Make();
    k->OpenSellReceipt();
    k->_Tag2108Value = 0;
    rec10->calls.clear();
    k->RegisterPosition("Вакцинация", 3, rtl::Currency::FromString("1250.5"), 2, rtl::Currency::FromString("2501"));
    std::vector<std::string> ids;
    for (const auto& c : rec10->Of("setParam")) ids.push_back(c.substr(9, c.find(',') - 9));
    EXPECT_THAT(ids, ElementsAre(K("PARAM_COMMODITY_NAME"), K("PARAM_PRICE"), K("PARAM_QUANTITY"),
                                 K("PARAM_DEPARTMENT"), K("PARAM_POSITION_SUM"), "2108", K("PARAM_TAX_TYPE"), "1212",
                                 "1214"));
    EXPECT_EQ(Sent("PARAM_TAX_TYPE"), std::vector<std::string>{K("TAX_NO")});
    EXPECT_EQ(k->_ErrCodeRegistration, 0);

    k->_useTag2108 = false;
    rec10->calls.clear();
    k->RegisterPosition("Осмотр", 3, rtl::Currency(100), 1, rtl::Currency(100));
    EXPECT_TRUE(SentTag(2108).empty());
    EXPECT_EQ(k->CloseReceipt(0), TReceiptOutcome::Closed);
    const std::string j = Journal();
    EXPECT_THAT(j, HasSubstr("1. Вакцинация\n   1250.50 x 2 = 2501.00"));
    EXPECT_THAT(j, HasSubstr("ТЕГ 1212: 4"));
    EXPECT_THAT(j, HasSubstr("ТЕГ 2108: 0"));
}

TEST_F(AtolKassaTest, AFailingTag2108IsIgnoredAndARaisingRegistrationGivesMinus100) {
    auto k = Make();
    k->OpenSellReceipt();
    rec10->before = [](const std::string& name, std::span<rtl::Variant> args) {
        if (name == "setparam" && args[0].AsInteger() == 2108) throw rtl::Exception("tag refused");
    };
    k->RegisterPosition("Осмотр", 1, rtl::Currency(100), 1, rtl::Currency(100));
    EXPECT_EQ(k->_ErrCodeRegistration, 0);
    rec10->before = nullptr;
    Reg()->SetFault(Fault::CallRaises, 1);
    k->RegisterPosition("Осмотр", 1, rtl::Currency(100), 1, rtl::Currency(100));
    EXPECT_EQ(k->_ErrCodeRegistration, -100);
    k->RegisterPosition("", 1, rtl::Currency(100), 1, rtl::Currency(100)); // refused: no name
    EXPECT_EQ(k->_ErrCodeRegistration, -1);
    EXPECT_EQ(k->_LastErrorCode, K("ERROR_NO_REQUIRED_PARAM") == "-1" ? 13 : std::stoi(K("ERROR_NO_REQUIRED_PARAM")));
    EXPECT_FALSE(k->_LastErrorText.empty());
}

TEST_F(AtolKassaTest, TaxCodesMapToTheDriversTaxTypes) {
    const std::vector<std::pair<int, const char*>> table = {
        {0, "TAX_NO"},      {1, "TAX_VAT0"},  {2, "TAX_DEPARTMENT"}, {3, "TAX_VAT10"},
        {4, "TAX_VAT110"},  {5, "TAX_VAT20"}, {6, "TAX_VAT120"},     {7, "TAX_VAT5"},
        {8, "TAX_VAT105"},  {9, "TAX_VAT7"},  {10, "TAX_VAT107"},    {11, nullptr},
        {-1, nullptr}};
    auto k = Make();
    k->OpenSellReceipt();
    for (const auto& [code, name] : table) {
        rec10->calls.clear();
        k->RegisterPositionWithTax("Позиция", 1, rtl::Currency(10), 1, rtl::Currency(10), code);
        if (name)
            EXPECT_EQ(Sent("PARAM_TAX_TYPE"), std::vector<std::string>{K(name)}) << code;
        else
            EXPECT_TRUE(Sent("PARAM_TAX_TYPE").empty()) << code;
    }
}

TEST_F(AtolKassaTest, ReceiptAndPaymentCodesMapToTheDriversTypes) {
    auto k = Make();
    const std::vector<std::pair<int, const char*>> receipts = {
        {0, nullptr},   {1, "RT_SELL"},       {2, "RT_SELL_RETURN"},    {3, "RT_SELL_CORRECTION"},
        {4, "RT_BUY"},  {5, "RT_BUY_RETURN"}, {6, "RT_BUY_CORRECTION"}, {7, nullptr}};
    for (const auto& [code, name] : receipts) {
        rec10->calls.clear();
        k->GetRegistrationsSum(code);
        EXPECT_EQ(Sent("PARAM_RECEIPT_TYPE"), name ? std::vector<std::string>{K(name)} : std::vector<std::string>{})
            << code;
        rec10->calls.clear();
        k->GetCancellationSum(code);
        EXPECT_EQ(Sent("PARAM_DATA_TYPE"), std::vector<std::string>{K("DT_CANCELLATION_SUM_ALL")});
        EXPECT_EQ(Sent("PARAM_RECEIPT_TYPE"), name ? std::vector<std::string>{K(name)} : std::vector<std::string>{});
    }
    const std::vector<std::pair<int, const char*>> payments = {
        {0, nullptr}, {1, "PT_CASH"}, {2, "PT_ELECTRONICALLY"}, {3, "PT_PREPAID"}, {4, "PT_CREDIT"},
        {5, "PT_OTHER"}, {6, "PT_6"}, {7, "PT_7"}, {8, "PT_8"}, {9, "PT_9"}, {10, "PT_10"}, {11, nullptr}};
    for (const auto& [code, name] : payments) {
        rec10->calls.clear();
        k->GetPaymentSum(1, code);
        EXPECT_EQ(Sent("PARAM_PAYMENT_TYPE"), name ? std::vector<std::string>{K(name)} : std::vector<std::string>{})
            << code;
        // the payment type goes before the receipt type
        const auto calls = rec10->Of("setParam");
        if (name) {
            ASSERT_EQ(calls.size(), 3u);
            EXPECT_THAT(calls[1], HasSubstr(K("PARAM_PAYMENT_TYPE") + ","));
            EXPECT_THAT(calls[2], HasSubstr(K("PARAM_RECEIPT_TYPE") + ","));
        }
    }
}

TEST_F(AtolKassaTest, MarkingCheckTexts) {
    const std::vector<std::pair<int, const char*>> table = {
        {0, "Проверка КП КМ не выполнена, статус товара ОИСМ не проверен"},
        {1, "Проверка КП КМ выполнена в ФН с отрицательным результатом, статус товара ОИСМ не проверен"},
        {2, ""},
        {3, "Проверка КП КМ выполнена с положительным результатом, статус товара ОИСМ не проверен"},
        {5, "Проверка КП КМ выполнена с отрицательным результатом, статус товара у ОИСМ некорректен"},
        {7, "Проверка КП КМ выполнена с положительным результатом, статус товара у ОИСМ некорректен"},
        {15, "Проверка КП КМ выполнена с положительным результатом, статус товара у ОИСМ корректен"},
        {16, "Проверка КП КМ не выполнена, статус товара ОИСМ не проверен (ККТ функционирует в автономном "
             "режиме)"},
        {17, "Проверка КП КМ выполнена в ФН с отрицательным результатом, статус товара ОИСМ не проверен (ККТ "
             "функционирует в автономном режиме)"},
        {19, "Проверка КП КМ выполнена в ФН с положительным результатом, статус товара ОИСМ не проверен (ККТ "
             "функционирует в автономном режиме)"},
        {20, ""}};
    for (const auto& [code, text] : table) EXPECT_EQ(TAtolKassa::fnsys_ResultTextOfCheckKM(code), text) << code;
}

// ---- receipts: opening, header, buyer contact, closing

TEST_F(AtolKassaTest, SaleReceiptCallOrderAndJournal) {
    auto k = Make();
    k->_isSendToBuyer = false;
    k->_BuyerContact = "client@example.ru";
    rec10->calls.clear();
    OpenSaleWithPosition(*k);
    EXPECT_THAT(rec10->Commands(), ElementsAre("queryData", "operatorLogin", "openReceipt", "registration"));
    EXPECT_EQ(Sent("PARAM_RECEIPT_TYPE"), std::vector<std::string>{K("RT_SELL")});
    EXPECT_EQ(Sent("PARAM_RECEIPT_ELECTRONICALLY"), std::vector<std::string>{"False"});
    EXPECT_TRUE(SentTag(1008).empty());
    EXPECT_EQ(SentTag(1021), std::vector<std::string>{"Кассир Сидорова"});
    EXPECT_EQ(k->CloseReceipt(0), TReceiptOutcome::Closed);
    const std::string j = Journal();
    EXPECT_THAT(j, HasSubstr("НАЛИЧНЫМИ =150.00"));
    EXPECT_THAT(j, Not(HasSubstr("client@example.ru")));
    EXPECT_THAT(j, HasSubstr("Кассир Сидорова"));
}

TEST_F(AtolKassaTest, ReturnReceiptWithBuyerContactOnlyWhenSentToBuyer) {
    auto k = Make();
    OpenSaleWithPosition(*k); // cash for the return
    ASSERT_EQ(k->CloseReceipt(0), TReceiptOutcome::Closed);
    k->_isSendToBuyer = true;
    k->_BuyerContact = "+79001234567";
    k->_isElectronic = true;
    rec10->calls.clear();
    k->OpenSellReturnReceipt();
    EXPECT_EQ(Sent("PARAM_RECEIPT_TYPE"), std::vector<std::string>{K("RT_SELL_RETURN")});
    EXPECT_EQ(SentTag(1008), std::vector<std::string>{"+79001234567"});
    k->RegisterPosition("Возврат", 1, rtl::Currency(150), 1, rtl::Currency(150));
    EXPECT_EQ(k->CloseReceipt(0), TReceiptOutcome::Closed);
    const std::string j = Journal();
    EXPECT_THAT(j, HasSubstr("ЭЛ. АДР. ПОКУПАТЕЛЯ: +79001234567"));
    EXPECT_THAT(j, HasSubstr("(ЭЛЕКТРОННЫЙ ДОКУМЕНТ, НЕ ПЕЧАТАЕТСЯ)"));
}

TEST_F(AtolKassaTest, PaymentKindsOfTheClose) {
    const std::vector<std::pair<int, const char*>> table = {
        {0, "PT_CASH"}, {1, "PT_ELECTRONICALLY"}, {2, "PT_ELECTRONICALLY"}, {5, nullptr}};
    for (const auto& [kind, name] : table) {
        auto k = Make();
        OpenSaleWithPosition(*k);
        rec10->calls.clear();
        const auto outcome = k->CloseReceipt(kind);
        EXPECT_EQ(Sent("PARAM_PAYMENT_TYPE"), name ? std::vector<std::string>{K(name)} : std::vector<std::string>{})
            << kind;
        // without a payment type the register refuses the unpaid receipt and it is cancelled
        EXPECT_EQ(outcome, name ? TReceiptOutcome::Closed : TReceiptOutcome::Cancelled) << kind;
    }
    const std::string j = Journal();
    EXPECT_THAT(j, HasSubstr("БЕЗНАЛИЧНЫМИ =150.00"));
    EXPECT_THAT(j, HasSubstr("ЧЕК АННУЛИРОВАН"));
}

TEST_F(AtolKassaTest, NotClosedIsCancelled) {
    auto k = Make();
    OpenSaleWithPosition(*k);
    Reg()->SetFault(Fault::NotClosedAfterClose, 1);
    EXPECT_EQ(k->CloseReceipt(0), TReceiptOutcome::Cancelled);
    EXPECT_EQ(rec10->Count("cancelReceipt"), 1);
    EXPECT_EQ(Reg()->State().totals.cancellationsCount[1], 1);
    EXPECT_EQ(Reg()->State().totals.receiptsCount[1], 0);
}

TEST_F(AtolKassaTest, PaperOutIsClosedAndPrintedByContinuePrint) {
    vcl::TDialogScript dialogs;
    dialogs.Answer("Не удалось напечатать документ", vcl::mrOk);
    auto k = Make();
    OpenSaleWithPosition(*k);
    Reg()->SetFault(Fault::PaperOut, 2); // the close and the first continuePrint
    EXPECT_EQ(k->CloseReceipt(0), TReceiptOutcome::Closed);
    EXPECT_EQ(rec10->Count("continuePrint"), 2);
    ASSERT_EQ(dialogs.Texts().size(), 1u);
    EXPECT_THAT(dialogs.Texts()[0], HasSubstr("Не удалось напечатать документ (Ошибка \""));
    EXPECT_THAT(dialogs.Texts()[0], HasSubstr("\"). Устраните неполадку и повторите."));
    EXPECT_THAT(Journal(), HasSubstr("Приём врача"));
    EXPECT_EQ(Reg()->State().totals.receiptsCount[1], 1);
}

TEST_F(AtolKassaTest, PaperStillOutShowsThreeMessagesAndStillCountsAsClosed) {
    vcl::TDialogScript dialogs;
    for (int i = 0; i < 3; ++i) dialogs.Answer("Не удалось напечатать документ", vcl::mrOk);
    auto k = Make();
    OpenSaleWithPosition(*k);
    Reg()->SetFault(Fault::PaperOut, -1);
    EXPECT_EQ(k->CloseReceipt(0), TReceiptOutcome::Closed);
    EXPECT_EQ(dialogs.Texts().size(), 3u);
    EXPECT_EQ(rec10->Count("continuePrint"), 4);
}

// The register does not answer after closeReceipt: checkDocumentClosed fails `silent` times from the first
// check on (no_connection), the user answers the questions, then the object asks the register again.
struct SilentCase {
    const char* name;
    int silent;                // failing register commands after closeReceipt
    bool closeFails;           // the close itself does not reach the register
    std::vector<int> answers;  // mrYes / mrNo to "Не могу закрыть чек"
    int checks;                // checkDocumentClosed calls
    TReceiptOutcome outcome;
    int receipts, cancellations;
};

class AtolKassaSilentTest : public AtolKassaTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(AtolKassaSilentTest, TheCloseIsJudgedByTheRegistersAnswer) {
    const auto& c = GetParam();
    vcl::TDialogScript dialogs;
    for (int a : c.answers) dialogs.Answer("Не могу закрыть чек: ", a);
    if (c.outcome == TReceiptOutcome::Unconfirmed) dialogs.Answer("Нет ответа ККМ после закрытия чека", vcl::mrOk);
    auto k = Make();
    k->_CheckId = "{C0C0C0C0-1111-2222-3333-444455556666}";
    k->_CheckSum = rtl::Currency(150);
    OpenSaleWithPosition(*k);
    const int before = k->_DocNumberBeforeOpen;
    EXPECT_GT(before, 0);
    auto reg = Reg();
    rec10->before = [&](const std::string& name, std::span<rtl::Variant>) {
        if (name == (c.closeFails ? "closereceipt" : "checkdocumentclosed") &&
            reg->FaultCount(Fault::CommunicationLost) == 0 && rec10->Count("checkDocumentClosed") <= 1)
            reg->SetFault(Fault::CommunicationLost, c.silent);
    };
    EXPECT_EQ(k->CloseReceipt(0), c.outcome);
    rec10->before = nullptr;
    EXPECT_EQ(rec10->Count("checkDocumentClosed"), c.checks);
    EXPECT_EQ(dialogs.Pending(), 0) << dialogs.Problems();
    const auto st = Reg()->State();
    EXPECT_EQ(st.totals.receiptsCount[1], c.receipts);
    EXPECT_EQ(st.totals.cancellationsCount[1], c.cancellations);
    if (c.outcome == TReceiptOutcome::Unconfirmed) {
        EXPECT_EQ(k->_ErrorCounts(), 1);
        EXPECT_THAT(k->OperationLog()[0], HasSubstr("{C0C0C0C0-1111-2222-3333-444455556666}"));
        EXPECT_THAT(k->OperationLog()[0], HasSubstr("сумма 150"));
        EXPECT_THAT(k->OperationLog()[0], HasSubstr("номер документа до открытия " + std::to_string(before)));
        EXPECT_EQ(rec10->Count("cancelReceipt"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AtolKassaSilentTest,
    ::testing::Values(
        SilentCase{"NoThreeTimesThenAnswersClosed", 4, false, {vcl::mrNo, vcl::mrNo, vcl::mrNo}, 4,
                   TReceiptOutcome::Closed, 1, 0},
        SilentCase{"YesOnceThenAnswersClosed", 2, false, {vcl::mrYes}, 2, TReceiptOutcome::Closed, 1, 0},
        SilentCase{"RecoversAfterOneQuestion", 1, false, {vcl::mrNo}, 2, TReceiptOutcome::Closed, 1, 0},
        SilentCase{"StaysSilentUnconfirmed", 5, false, {vcl::mrNo, vcl::mrNo, vcl::mrNo}, 4,
                   TReceiptOutcome::Unconfirmed, 1, 0},
        SilentCase{"CloseLostReceiptStillOpenIsCancelled", 5, true, {vcl::mrNo, vcl::mrNo, vcl::mrNo}, 4,
                   TReceiptOutcome::Cancelled, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- shift, reports, cash, totals

TEST_F(AtolKassaTest, ReportsAndCashReturnTheDriversResult) {
    auto k = Make();
    k->_isElectronic = false;
    k->OpenShift();
    EXPECT_EQ(k->CashIncome(rtl::Currency::FromString("500.25")), 0);
    EXPECT_EQ(k->GetCashInSum(), rtl::Currency::FromString("500.25"));
    EXPECT_EQ(k->GetCashInCount(), 1);
    EXPECT_EQ(k->CashOutcome(rtl::Currency(1000)), -1); // more than the drawer holds
    EXPECT_EQ(k->_ErrorCounts(), 1);
    EXPECT_THAT(k->ErrorList()[0], HasSubstr("Выплата: "));
    EXPECT_EQ(k->GetCashOutCount(), 0);
    rec10->calls.clear();
    EXPECT_EQ(k->PrintXReport(), 0);
    EXPECT_EQ(Sent("PARAM_RECEIPT_ELECTRONICALLY"), std::vector<std::string>{"False"});
    EXPECT_EQ(Sent("PARAM_REPORT_TYPE"), std::vector<std::string>{K("RT_X")});
    Reg()->SetFault(Fault::PaperOut, 1);
    EXPECT_EQ(k->PrintXReport(), -1);
    EXPECT_EQ(k->_ErrorCounts(), 2);
    rec10->calls.clear();
    EXPECT_EQ(k->CloseSmena(), 0);
    EXPECT_EQ(Sent("PARAM_RECEIPT_ELECTRONICALLY"), std::vector<std::string>{"1"});
    EXPECT_EQ(Sent("PARAM_REPORT_TYPE"), std::vector<std::string>{K("RT_CLOSE_SHIFT")});
    EXPECT_EQ(SentTag(1021), std::vector<std::string>{"Кассир Сидорова"});
    EXPECT_FALSE(Reg()->State().shiftOpen);
}

TEST_F(AtolKassaTest, OpenShiftShowsTheDriversErrorWhenRefused) {
    vcl::TDialogScript dialogs;
    dialogs.Answer(vcl::mrOk);
    auto k = Make();
    k->OpenShift();
    EXPECT_TRUE(dialogs.Texts().empty());
    Reg()->SetFault(Fault::CommunicationLost, 3); // the login, the command and its check
    k->OpenShift();
    ASSERT_EQ(dialogs.Texts().size(), 1u);
    EXPECT_EQ(dialogs.Texts()[0].front(), '"');
    EXPECT_THAT(dialogs.Texts()[0], HasSubstr(" ["));
}

TEST_F(AtolKassaTest, PaymentSumAllMakesTenQueriesAndAddsThem) {
    auto k = Make();
    OpenSaleWithPosition(*k);
    ASSERT_EQ(k->CloseReceipt(0), TReceiptOutcome::Closed);
    k->OpenSellReceipt();
    k->RegisterPosition("Анализ", 1, rtl::Currency::FromString("99.99"), 1, rtl::Currency::FromString("99.99"));
    ASSERT_EQ(k->CloseReceipt(1), TReceiptOutcome::Closed);
    rec10->calls.clear();
    EXPECT_EQ(k->GetPaymentSumAll(1), rtl::Currency::FromString("249.99"));
    EXPECT_EQ(rec10->Count("queryData"), 10);
    std::vector<std::string> expected;
    for (const char* pt : {"PT_CASH", "PT_ELECTRONICALLY", "PT_PREPAID", "PT_CREDIT", "PT_OTHER", "PT_6", "PT_7",
                           "PT_8", "PT_9", "PT_10"})
        expected.push_back(K(pt));
    EXPECT_EQ(Sent("PARAM_PAYMENT_TYPE"), expected);
    EXPECT_EQ(k->GetPaymentSum(1, 2), rtl::Currency::FromString("99.99"));
    EXPECT_EQ(k->GetRevenue(), rtl::Currency::FromString("249.99"));
    EXPECT_EQ(k->GetRegistrationsSum(1), rtl::Currency::FromString("249.99"));
    EXPECT_EQ(k->GetCashSumTotal(), rtl::Currency(150));
}

TEST_F(AtolKassaTest, ExpiredShiftRefusesTheReceipt) {
    auto k = Make();
    k->OpenShift();
    Reg()->SetFault(Fault::ShiftOver24Hours, -1);
    k->OpenSellReceipt();
    k->RegisterPosition("Осмотр", 1, rtl::Currency(100), 1, rtl::Currency(100));
    EXPECT_NE(k->_ErrCodeRegistration, 0);
    EXPECT_EQ(k->CloseReceipt(0), TReceiptOutcome::Cancelled);
    EXPECT_EQ(Reg()->State().totals.receiptsCount[1], 0);
}

// ---- header and text

TEST_F(AtolKassaTest, HeaderOfBothDrivers) {
    Exec("update dbo.repl_listfilials set contextfilial=N'ул. Садовая, 1', rekprint=N'ИНН 7701000000'");
    auto k = Make();
    k->_Discount = "CL-77";
    k->_DocumentCode = "DOC-15";
    OpenSaleWithPosition(*k);
    rec10->calls.clear();
    k->PrintReceiptHeader();
    EXPECT_EQ(Sent("PARAM_ALIGNMENT"),
              (std::vector<std::string>{K("ALIGNMENT_CENTER"), K("ALIGNMENT_LEFT"), K("ALIGNMENT_LEFT"),
                                        K("ALIGNMENT_CENTER")}));
    ASSERT_EQ(k->CloseReceipt(0), TReceiptOutcome::Closed);
    const std::string j = Journal();
    EXPECT_THAT(j, HasSubstr("Клиника на Садовой"));
    EXPECT_THAT(j, HasSubstr("ДИСКОНТ КЛИЕНТА:CL-77"));
    EXPECT_THAT(j, HasSubstr("Код документа:DOC-15"));

    SetInstalled(false, true);
    auto k8 = Make("Register=kkm2");
    k8->_Discount = "CL-78";
    rec8->calls.clear();
    k8->PrintReceiptHeader();
    std::vector<std::string> captions;
    for (const auto& c : rec8->calls)
        if (c.rfind("Caption=", 0) == 0) captions.push_back(c.substr(8));
    EXPECT_THAT(captions, ElementsAre(HasSubstr("Клиника на Садовой"), "***", "ДИСКОНТ КЛИЕНТА:CL-78",
                                      "Код документа:", "***"));
    EXPECT_EQ(rec8->Count("PrintString"), 5);
}

TEST_F(AtolKassaTest, PrintTextAlignments) {
    auto k = Make();
    for (int a : {0, 1, 2, 3}) {
        rec10->calls.clear();
        k->PrintText(a, "Строка");
        EXPECT_EQ(Sent("PARAM_TEXT_WRAP"), std::vector<std::string>{K("TW_WORDS")});
        EXPECT_EQ(Sent("PARAM_ALIGNMENT").size(), a < 3 ? 1u : 0u) << a;
    }
}

TEST_F(AtolKassaTest, Driver8AttributesFailIntoTheErrorList) {
    SetInstalled(false, true);
    auto k = Make("Register=kkm1");
    k->fn_GetErrorMessages();
    k->WriteAttr_Kassira();
    EXPECT_EQ(k->_ErrorCounts(), 0);
    Reg()->SetFault(Fault::CallRaises, 2);
    k->WriteAttr_Kassira();
    ASSERT_EQ(k->_ErrorCounts(), 2);
    EXPECT_THAT(k->ErrorList()[0], HasSubstr("AttrNumber:=1203 (ИНН кассира) -> "));
    EXPECT_THAT(k->ErrorList()[1], HasSubstr("AttrNumber:=1021 (должноть и фио кассира) -> "));
    Reg()->SetFault(Fault::CallRaises, 1);
    k->WriteAttr_Pokupatel("+79001234567");
    EXPECT_THAT(k->ErrorList()[0], HasSubstr("AttrNumber:=1008 (SMS покупателя) -> "));
}

// ---- database look-ups

TEST_F(AtolKassaTest, ModuleTagValuesTaxAndCashier) {
    auto k = Make();
    const std::vector<std::tuple<const char*, int, int>> modules = {
        {common::kModuleSales, 4, 4}, {common::kModuleDeposits, 10, 3}, {common::kModulePaybacks, 10, 3},
        {common::kModuleRefunds, 4, 4}};
    for (const auto& [id, item, mode] : modules) {
        k->_idModulSystem = id;
        k->LoadFFDparametrsByIdModulFromDB();
        EXPECT_EQ(k->_PredmetRascheta, item) << id;
        EXPECT_EQ(k->_PaymentMode, mode) << id;
    }
    EXPECT_EQ(k->GetTaxValueOfModule("kvo"), 0);
    k->_idKKM = kKkm1;
    k->_kkm_user_login.clear();
    k->LoadKassirNameAndINN("admin", kClinic);
    EXPECT_EQ(k->_kkm_user_login, "Старший кассир Сидорова А. П.");
    EXPECT_EQ(k->_kkm_user_inn, "500100732259");
    k->LoadKassirNameAndINN("nobody", kClinic); // no row: unchanged
    EXPECT_EQ(k->_kkm_user_login, "Старший кассир Сидорова А. П.");
}

TEST_F(AtolKassaTest, MenuParametersAndTheirFailures) {
    Exec("insert into dbo.cfg_menu_params (idmenu_param, ValuePar) values "
         "('4316D6F9-E229-4AAA-BEED-1C28B62B5A29', '1'), ('C8D5E70D-B569-44E1-8915-9AC89E7047F1', '250'), "
         "('9BDA48E6-5ACF-4A4F-BC98-18BFFD5B302D', '0')");
    auto k = Make();
    EXPECT_TRUE(k->GetParam4316D6F9());
    EXPECT_FALSE(k->GetUseTag2108Param());
    EXPECT_FALSE(k->GetParamE43664AE()); // no row: NULL reads as false
    EXPECT_EQ(k->GetParamC8D5E70D(), 250);
    Exec("update dbo.cfg_menu_params set ValuePar='abc' where idmenu_param='C8D5E70D-B569-44E1-8915-9AC89E7047F1'");
    EXPECT_EQ(k->GetParamC8D5E70D(), 0);
    Exec("update dbo.cfg_menu_params set ValuePar='' where idmenu_param='C8D5E70D-B569-44E1-8915-9AC89E7047F1'");
    EXPECT_EQ(k->GetParamC8D5E70D(), 0);

    // a failed read answers false and offers the error
    Exec("drop function dbo.fn_recept_seeButtonsOfGroup");
    vcl::TDialogScript dialogs;
    dialogs.Answer("Ошибка выполнения запроса", vcl::mrNo);
    EXPECT_FALSE(k->GetParam4316D6F9());
    EXPECT_EQ(dialogs.Pending(), 0) << dialogs.Problems();
    EXPECT_EQ(k->GetMenuParamText("{4316D6F9-E229-4AAA-BEED-1C28B62B5A29}"), "");
}

TEST_F(AtolKassaTest, MoneyToSqlIsInvariant) {
    EXPECT_EQ(common::MoneyToSQL(rtl::Currency::FromString("1234567.5")), "1234567.5");
    EXPECT_EQ(common::MoneyToSQL(rtl::Currency::FromString("-0.01")), "-0.01");
    EXPECT_EQ(common::MoneyToSQL(rtl::Currency(0)), "0");
}

} // namespace
