/*
 * Tests the two fiscal drivers through their automation objects, created by ProgID and called by
 * name. The driver-10 scenarios run again here over DispatchPort, while DriversTest covers the
 * choice of driver, constants and raised errors. Driver8Test follows the older protocol: put the
 * parameters as properties, call a command, check the returned code, then read the answer from
 * other properties. Results are also compared with the state and journal of the same register,
 * opened separately through Reg. Sums pass through the drivers in rubles and stand in the state in
 * kopecks, so 300.00 is 30000 there.
 */
#include "fiscal/Drivers.h"

#include "com/ClassRegistry.h"
#include "com/ComErrors.h"
#include "fiscal/FprnM8Driver.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"

#include "DriverTestSupport.h"

#include <gtest/gtest.h>

using namespace fiscal_test;
using fiscal::Fault;
using rtl::Variant;

namespace {

// A date-time is wrapped in TDateTime so that the variant carries the date kind; passed as a bare
// double, it would look like any other number.
Variant ToVariant(const Value& v) {
    switch (v.kind) {
    case Value::Kind::Empty:
        return {};
    case Value::Kind::Bool:
        return Variant(v.b);
    case Value::Kind::Int:
        return Variant(static_cast<int>(v.i));
    case Value::Kind::Double:
        return Variant(v.d);
    case Value::Kind::Text:
        return Variant(v.s);
    case Value::Kind::DateTime:
        return Variant(rtl::TDateTime(v.d));
    }
    return {};
}

// The driver-10 port over the automation object, created by ProgID as the callers do.
class DispatchPort : public Driver10Port {
public:
    com::DispatchPtr obj = com::CreateOleObject("AddIn.Fptr10");

    int Const(const std::string& name) override { return obj->Get(name).AsInteger(); }
    void SetParam(int id, const Value& value) override {
        // prices and sums go in as currency values, as the callers send them
        if (value.kind == Value::Kind::Double)
            obj->Call("setParam", {id, rtl::Currency(value.d)});
        else
            obj->Call("setParam", {id, ToVariant(value)});
    }
    int DoCall(const std::string& method) override { return obj->Call(method).AsInteger(); }
    std::int64_t GetInt(int id) override { return obj->Call("getParamInt", {id}).AsInt64(); }
    double GetDouble(int id) override { return obj->Call("getParamDouble", {id}).AsDouble(); }
    bool GetBool(int id) override { return obj->Call("getParamBool", {id}).AsBoolean(); }
    std::string GetString(int id) override { return obj->Call("getParamString", {id}).AsString(); }
    // The kind is checked before the conversion, so a driver that answers with a plain number
    // instead of a date is reported.
    double GetDateTime(int id) override {
        const Variant v = obj->Call("getParamDateTime", {id});
        EXPECT_EQ(v.Kind(), rtl::VariantKind::Date);
        return v.AsDateTime().Value();
    }
    int ErrorCode() override { return obj->Call("errorCode").AsInteger(); }
    std::string ErrorDescription() override { return obj->Call("errorDescription").AsString(); }
};

std::unique_ptr<Driver10Port> MakeDispatchPort() {
    return std::make_unique<DispatchPort>();
}

// The parameter is a factory, not a finished port, because parameters are made outside any
// fixture, while the object has to be created after the fixture has set the folder and clock.
INSTANTIATE_TEST_SUITE_P(Automation, Driver10Scenarios, ::testing::Values(PortFactory(&MakeDispatchPort)),
                         [](const auto&) { return std::string("AddInFptr10"); });

class DriversTest : public RegistersTest {
protected:
    // The driver choice of the register object: driver 10 first, then driver 8.
    struct Choice {
        int driverNumber = 0;
        std::vector<std::string> errors;
        com::DispatchPtr obj;
    };
    // A driver that can't be created raises, and its message is kept before the next one is tried.
    // Thus errors may hold one entry even when the choice succeeds; when both fail, driverNumber
    // stays 0, obj stays empty and errors holds two entries.
    static Choice Choose() {
        Choice c;
        try {
            c.obj = com::CreateOleObject("AddIn.Fptr10");
            c.driverNumber = 10;
            return c;
        } catch (const rtl::Exception& e) {
            c.errors.push_back(std::string("Скорее всего не установлен драйвер ккм Версии 10 : ") + e.what());
        }
        try {
            c.obj = com::CreateOleObject("AddIn.FprnM8");
            c.driverNumber = 8;
        } catch (const rtl::Exception& e) {
            c.errors.push_back(std::string("Скорее всего не установлен драйвер ккм Версии 8 : ") + e.what());
        }
        return c;
    }
    // Starts from default settings and saves them whole, so other driver settings a test saved
    // earlier are replaced.
    void Installed(bool ten, bool eight) {
        fiscal::DriverSettings s;
        s.fptr10Installed = ten;
        s.fprnM8Installed = eight;
        fiscal::SaveDriverSettings(s);
    }
};

TEST_F(DriversTest, DriverTenIsTakenFirstAndASettingFallsBackToDriverEight) {
    auto c = Choose();
    EXPECT_EQ(c.driverNumber, 10);
    // The number only tells which ProgID answered; this checks that the object really holds the
    // driver-10 implementation.
    EXPECT_NE(fiscal::Fptr10Of(c.obj), nullptr);
    EXPECT_TRUE(c.errors.empty());

    Installed(false, true);
    c = Choose();
    EXPECT_EQ(c.driverNumber, 8);
    EXPECT_NE(fiscal::FprnM8Of(c.obj), nullptr);
    ASSERT_EQ(c.errors.size(), 1u);
    // This is the usual COM text for an unknown ProgID, so a driver switched off in the settings
    // looks to callers like one that was never installed.
    EXPECT_NE(c.errors[0].find("Invalid class string"), std::string::npos) << c.errors[0];
    EXPECT_EQ(c.obj->Call("AddDevice").AsInteger(), 0);

    Installed(false, false);
    c = Choose();
    EXPECT_EQ(c.driverNumber, 0);
    EXPECT_EQ(c.errors.size(), 2u);

    fiscal::RegisterDrivers(); // idempotent
    Installed(true, true);
    EXPECT_EQ(Choose().driverNumber, 10);
}

TEST_F(DriversTest, ConstantsAreReadOnlyPropertiesAndUnknownNamesFail) {
    auto obj = com::CreateOleObject("AddIn.Fptr10");
    EXPECT_EQ(obj->Get("LIBFPTR_PARAM_TEXT").AsInteger(), 65536);
    // Names are matched without regard to case, as late-bound callers expect.
    EXPECT_EQ(obj->Get("libfptr_pt_cash").AsInteger(), fiscal::libfptr::PT_CASH);
    EXPECT_THROW(obj->Put("LIBFPTR_PT_CASH", Variant(5)), rtl::EOleException);
    try {
        // An unknown method must raise the automation error for unknown names, not come back as a
        // driver result code.
        obj->Call("printReceipt");
        FAIL();
    } catch (const rtl::EOleException& e) {
        EXPECT_EQ(e.ErrorCode(), com::DISP_E_UNKNOWNNAME);
    }
    obj->Put("ApplicationHandle", Variant(123456));
    EXPECT_EQ(obj->Get("ApplicationHandle").AsInteger(), 123456);
    EXPECT_EQ(obj->Call("version").AsString(), "10.10.0.0");
    EXPECT_EQ(obj->Call("setSettings", {R"({"Register": "k1"})"}).AsInteger(), 0);
    EXPECT_EQ(obj->Call("getSettings").AsString(), R"({"Register": "k1"})");
    EXPECT_EQ(obj->Call("showProperties", {obj->Get("LIBFPTR_GUI_PARENT_NATIVE"), 0}).AsInteger(), 0);
    // a value of a kind no register understands
    EXPECT_THROW(obj->Call("setParam", {65536, Variant(rtl::Bytes{1, 2})}), rtl::EOleException);
}

// The fault has two occurrences, and both objects draw them from the same default register. The
// call on driver 10 uses up the first and GetRegister on driver 8 the second, so the repeated
// GetRegister succeeds. The constant read in between must not use one up.
TEST_F(DriversTest, BrokenCallFaultRaisesToTheCaller) {
    auto ten = com::CreateOleObject("AddIn.Fptr10");
    auto eight = com::CreateOleObject("AddIn.FprnM8");
    ten->Call("open");
    Reg()->SetFault(Fault::CallRaises, 2);
    try {
        ten->Call("queryData");
        FAIL();
    } catch (const rtl::EOleException& e) {
        EXPECT_NE(std::string(e.what()).find("Нет связи"), std::string::npos) << e.what();
        EXPECT_EQ(e.Source(), "AddIn.Fptr10");
    }
    EXPECT_EQ(ten->Get("LIBFPTR_DT_STATUS").AsInteger(),
              fiscal::libfptr::DT_STATUS); // constants still answer
    eight->Put("RegisterNumber", 22);
    EXPECT_THROW(eight->Call("GetRegister"), rtl::EOleException); // the serial number reads as "-"
    EXPECT_EQ(eight->Call("GetRegister").AsInteger(), 0);
    EXPECT_EQ(eight->Get("SerialNumber").AsString(), Reg()->State().serialNumber);
}

// ---------------------------------------------------------------- driver 8

class Driver8Test : public DriversTest {
protected:
    com::DispatchPtr kkm = com::CreateOleObject("AddIn.FprnM8");
    int Res(const char* method) { return kkm->Call(method).AsInteger(); }
    void Set(const char* name, Variant v) { kkm->Put(name, std::move(v)); }
    Variant Get(const char* name) { return kkm->Get(name); }
    // Password and Mode are parameters of the SetMode command and must be put before it. The
    // register accepts the default password "30"; another test shows "29" being refused. Like
    // other commands it returns 0 on success or a negated ErrorCode.
    int SetMode(int mode, const char* password = "30") {
        Set("Password", password);
        Set("Mode", mode);
        return Res("SetMode");
    }
    // Sends one fiscal tag: the number and value are put first, then the command takes them.
    // Callers here mostly ignore the result, and the journal shows whether the tag arrived.
    int WriteAttr(int number, const std::string& value) {
        Set("AttrNumber", number);
        Set("AttrValue", value);
        return Res("WriteAttribute");
    }
    // the open-shift sequence of the cash register module
    void OpenShift8() {
        ASSERT_EQ(Res("ResetMode"), 0);
        ASSERT_EQ(SetMode(1), 0);
        // The result of the first call is deliberately left unchecked; only the second has to
        // succeed.
        Res("NewDocument");
        ASSERT_EQ(Res("NewDocument"), 0);
        ASSERT_EQ(SetMode(1), 0);
        // Tags 1021 and 1203 carry the cashier's name and INN; they are sent before OpenSession so
        // that they are in place when the shift opens.
        WriteAttr(1021, "Кассир Орлова");
        WriteAttr(1203, "771234567890");
        ASSERT_EQ(Res("OpenSession"), 0);
    }
};

TEST_F(Driver8Test, ShiftCashInReportsAndTheSummaryRegisters) {
    Res("AddDevice");
    // A property put has no return value, so its outcome has to be read from ResultCode.
    Set("DeviceEnabled", true);
    EXPECT_EQ(Get("ResultCode").AsInteger(), 0);
    ASSERT_EQ(Res("GetStatus"), 0);
    EXPECT_FALSE(Get("SessionOpened").AsBoolean());
    EXPECT_EQ(Get("Day").AsInteger(), 15);
    EXPECT_EQ(Get("Month").AsInteger(), 12);
    EXPECT_EQ(Get("Year").AsInteger(), 2026);
    EXPECT_EQ(Get("Hour").AsInteger(), 8);
    OpenShift8();
    Set("RegisterNumber", 19);
    ASSERT_EQ(Res("GetRegister"), 0);
    // Register 19 answers with the number of the next document. The opening report is document 1,
    // so DocNumber reads 2.
    EXPECT_EQ(Get("DocNumber").AsInteger() - 1, 1); // the shift opening report

    ASSERT_EQ(Res("ResetMode"), 0);
    ASSERT_EQ(SetMode(1), 0);
    // The sum goes in once as a currency value and once as a double; both have to be accepted. The
    // drawer then holds 2500 - 400 = 2100.
    Set("Summ", rtl::Currency(2500.0));
    ASSERT_EQ(Res("CashIncome"), 0);
    Set("Summ", 400.0);
    ASSERT_EQ(Res("CashOutcome"), 0);
    ASSERT_EQ(Res("GetSumm"), 0);
    EXPECT_DOUBLE_EQ(Get("Summ").AsDouble(), 2100);

    struct Row {
        int reg;
        const char* prop;
        double value;
    };
    // Each row gives a register number, the property its answer lands in and the expected value.
    // Registers 4 and 5 hold the sums of cash put in and taken out, 8 and 9 their counts, 10 the
    // cash in the drawer. Cash movements alone leave register 11 at 0.
    for (const Row& r : {Row{4, "Summ", 2500}, Row{5, "Summ", 400}, Row{8, "Count", 1}, Row{9, "Count", 1},
                         Row{10, "Summ", 2100}, Row{11, "Summ", 0}, Row{21, "Session", 1}}) {
        Set("RegisterNumber", r.reg);
        ASSERT_EQ(Res("GetRegister"), 0) << r.reg;
        EXPECT_DOUBLE_EQ(Get(r.prop).AsDouble(), r.value) << r.reg;
    }
    Set("RegisterNumber", 22);
    Res("GetRegister");
    EXPECT_EQ(Get("SerialNumber").AsString(), Reg()->State().serialNumber);
    Set("RegisterNumber", 18);
    Res("GetRegister");
    EXPECT_TRUE(Get("SessionOpened").AsBoolean());
    EXPECT_EQ(Get("Day").AsInteger(), 16); // open until the next day

    // X report in mode 2 with the cashier's tags
    EXPECT_EQ(SetMode(2), 0);
    WriteAttr(1021, "Кассир Орлова");
    Set("ReportType", 2);
    EXPECT_EQ(Res("Report"), 0);
    EXPECT_NE(Journal().find("ОТЧЁТ БЕЗ ГАШЕНИЯ (X-ОТЧЁТ)"), std::string::npos);
    // Z report in mode 3
    Set("ReportType", 1);
    // Mode 2 is still set here, so the Z report is refused with InvalidMode, which is 15 and comes
    // back as -15. It passes only after the switch to mode 3, and it closes the shift.
    EXPECT_EQ(Res("Report"), -static_cast<int>(fiscal::ErrorCode::InvalidMode));
    EXPECT_EQ(SetMode(3), 0);
    EXPECT_EQ(Res("Report"), 0);
    EXPECT_FALSE(Reg()->State().shiftOpen);
    Set("DeviceEnabled", false);
}

TEST_F(Driver8Test, RefundOfABillWithFfd105Positions) {
    OpenShift8();
    // Cash is put in first so that the drawer can cover the refund of 2100: 5000 - 2100 leaves
    // 2900, or 290000 kopecks, which is checked below.
    Set("Summ", 5000.0);
    Res("CashIncome");
    EXPECT_EQ(Get("CheckState").AsInteger(), 0);
    ASSERT_EQ(Res("GetStatus"), 0);
    ASSERT_EQ(SetMode(1), 0);
    WriteAttr(1021, "Кассир Орлова");
    WriteAttr(1203, "771234567890");
    WriteAttr(1008, "client@mail.ru");
    Set("CheckType", 2);
    ASSERT_EQ(Res("OpenCheck"), 0);
    EXPECT_EQ(Get("CheckState").AsInteger(), 2);
    struct Item {
        const char* name;
        double price;
        int qty;
        double sum;
    };
    // The positions come to 1200 + 2 * 450 = 2100 rubles, the 210000 kopecks expected in the
    // state.
    for (const Item& it : {Item{"Приём", 1200, 1, 1200}, Item{"Анализ крови", 450, 2, 900}}) {
        // Item properties are put between BeginItem and EndItem, and EndItem is the step that can
        // refuse the position.
        ASSERT_EQ(Res("BeginItem"), 0);
        Set("Name", it.name);
        Set("Price", rtl::Currency(it.price));
        Set("Quantity", it.qty);
        Set("Summ", rtl::Currency(it.sum));
        Set("ItemType", 4);
        Set("PaymentMode", 4);
        Set("Department", 1);
        ASSERT_EQ(Res("EndItem"), 0) << Get("ResultDescription").AsString();
    }
    Set("TypeClose", 0);
    ASSERT_EQ(Res("CloseCheck"), 0);
    Set("RegisterNumber", 19);
    Res("GetRegister");
    const auto st = Reg()->State();
    EXPECT_EQ(Get("DocNumber").AsInteger() - 1, st.last.number);
    EXPECT_EQ(st.cashInDrawer, 500000 - 210000);
    // Index 2 is SellReturn, the same number as the CheckType put above.
    EXPECT_EQ(st.totals.registrationsSum[2], 210000);
    const auto journal = Journal();
    for (const char* text :
         {"ВОЗВРАТ ПРИХОДА", "2. Анализ крови", "ТЕГ 1212: 4", "ЭЛ. АДР. ПОКУПАТЕЛЯ: client@mail.ru",
          "КАССИР: Кассир Орлова   ИНН КАССИРА: 771234567890"})
        EXPECT_NE(journal.find(text), std::string::npos) << text;

    // the summary grid's columns by CheckType
    Set("RegisterNumber", 1);
    // CheckType now selects the column of the summary instead of the kind of a new receipt.
    // Register 3 also needs TypeClose to pick the payment kind, 0 being cash.
    Set("CheckType", 2);
    Res("GetRegister");
    EXPECT_DOUBLE_EQ(Get("Summ").AsDouble(), 2100);
    Set("RegisterNumber", 3);
    Set("TypeClose", 0);
    Res("GetRegister");
    EXPECT_DOUBLE_EQ(Get("Summ").AsDouble(), 2100);
    Set("RegisterNumber", 6);
    Res("GetRegister");
    // Two positions were registered in a single receipt, so this register counts positions, not
    // receipts.
    EXPECT_EQ(Get("Count").AsInteger(), 2);
}

TEST_F(Driver8Test, FfdOneReturnAndAnOpenReceiptCancelledFirst) {
    OpenShift8();
    Set("Summ", 1000.0);
    Res("CashIncome");
    Set("CheckType", 1);
    Res("OpenCheck");
    // Makes sure a receipt really is open; otherwise the cancellation that follows would prove
    // nothing.
    ASSERT_NE(Get("CheckState").AsInteger(), 0); // "Имеется открытый чек!"
    ASSERT_EQ(Res("CancelCheck"), 0);
    Set("CheckType", 2);
    ASSERT_EQ(Res("OpenCheck"), 0);
    Set("Name", "Стрижка");
    Set("Quantity", 1);
    Set("Price", 300.0);
    Set("Department", 1);
    Set("PointPosition", 2);
    // Return registers the position in one command, without BeginItem and EndItem. Summ was last
    // put as 1000 for the cash income, yet the receipt must come to 300 * 1, taken from price and
    // quantity.
    ASSERT_EQ(Res("Return"), 0);
    Set("TypeClose", 1);
    ASSERT_EQ(Res("CloseCheck"), 0);
    // The first index is the receipt type SellReturn, the second the payment kind Electronically,
    // chosen by TypeClose 1.
    EXPECT_EQ(Reg()->State().totals.payments[2][1], 30000);
    // The cancelled receipt had no positions but still counts as one cancellation, under type 1,
    // Sell.
    EXPECT_EQ(Reg()->State().totals.cancellationsCount[1], 1);
}

TEST_F(Driver8Test, CorrectionReceiptOfIncome) {
    OpenShift8();
    Set("OperatorName", "Кассир Орлова");
    ASSERT_EQ(Res("NewDocument"), 0);
    // Driver 8 numbers receipts in its own way: CheckType 7 becomes SellCorrection, which is index
    // 3 in the totals.
    Set("CheckType", 7);
    Set("CheckMode", 1);
    ASSERT_EQ(Res("OpenCheck"), 0);
    Set("Name", "Коррекция прихода");
    Set("Price", 150.0);
    Set("Quantity", 1);
    Set("Department", 0);
    // This is also the driver's own numbering: 4 prints as "БЕЗ НДС", although 4 in TaxType is
    // Vat7.
    Set("TaxTypeNumber", 4);
    ASSERT_EQ(Res("Registration"), 0);
    Set("TypeClose", 0);
    ASSERT_EQ(Res("CloseCheck"), 0);
    EXPECT_EQ(Reg()->State().totals.registrationsSum[3], 15000);
    EXPECT_NE(Journal().find("КОРРЕКЦИЯ ПРИХОДА"), std::string::npos);
    EXPECT_NE(Journal().find("БЕЗ НДС"), std::string::npos);
}

TEST_F(Driver8Test, RefusalsOfARealRegister) {
    EXPECT_EQ(SetMode(1, "29"), -static_cast<int>(fiscal::ErrorCode::WrongPassword));
    EXPECT_EQ(Get("ResultCode").AsInteger(), -static_cast<int>(fiscal::ErrorCode::WrongPassword));
    EXPECT_EQ(Get("ResultDescription").AsString(), "Неверный пароль");
    Set("CheckType", 1);
    // The refused password left the driver in mode 0, where a receipt can't be opened.
    EXPECT_EQ(Res("OpenCheck"), -static_cast<int>(fiscal::ErrorCode::InvalidMode)); // mode 0
    OpenShift8();
    // The fake clock stood still since the shift opened, so the shift is now exactly 24 hours old,
    // and that already counts as expired. Mode 1 is then refused, but mode 3 must stay reachable,
    // since the Z report is the way to close the shift.
    now += 24 * 3600;
    EXPECT_EQ(SetMode(1),
              -static_cast<int>(fiscal::ErrorCode::ShiftExpired)); // "Скорее всего незакрыта смена!"
    EXPECT_EQ(SetMode(3), 0);
    Set("ReportType", 1);
    EXPECT_EQ(Res("Report"), 0);
    EXPECT_EQ(SetMode(1), 0);

    // The single occurrence is used up by the first put of DeviceEnabled, so the second put
    // connects.
    Reg()->SetFault(Fault::CommunicationLost, 1);
    Set("DeviceEnabled", true);
    EXPECT_NE(Get("ResultCode").AsInteger(), 0); // "Ошибка. Порт ККМ занят."
    Set("DeviceEnabled", true);
    EXPECT_EQ(Get("ResultCode").AsInteger(), 0);

    Set("RegisterNumber", 99);
    EXPECT_EQ(Res("GetRegister"), -static_cast<int>(fiscal::ErrorCode::NotSupported));
    // Misuse of the object itself raises, unlike refusals by the register, which come back as
    // result codes.
    EXPECT_THROW(Get("NoSuchProperty"), rtl::EOleException);
    EXPECT_THROW(Set("ResultCode", 0), rtl::EOleException);

    // the registration data of the register
    for (int attr : {1048, 1018, 1062, 1037}) {
        Set("AttrNumber", attr);
        EXPECT_EQ(Res("ReadAttribute"), 0);
        EXPECT_FALSE(Get("AttrValue").AsString().empty()) << attr;
    }
    Set("DeviceSettings", "Register=k8");
    EXPECT_EQ(Get("DeviceSettings").AsString(), "Register=k8");
    // Showing the properties must leave the chosen settings as they were.
    EXPECT_EQ(Res("ShowProperties"), 0);
    EXPECT_EQ(Get("DeviceSettings").AsString(), "Register=k8");
}

TEST_F(Driver8Test, PrintedLinesOfTheReceiptHeader) {
    OpenShift8();
    Set("TextWrap", 1);
    // The carriage return splits the caption into two printed lines, and each is aligned by
    // itself.
    Set("Caption", "ВетКлиника\rул. Лесная, 1");
    Set("Alignment", 1);
    ASSERT_EQ(Res("PrintString"), 0);
    Set("Caption", "ДИСКОНТ КЛИЕНТА:777");
    Set("Alignment", 0);
    ASSERT_EQ(Res("PrintString"), 0);
    const auto journal = Journal();
    // The 19 blanks fit a line of 48 characters: (48 - 10) / 2 = 19. The width is counted in
    // letters, since the ten Cyrillic letters take 20 bytes in UTF-8 and counting bytes would give
    // 14. The line break right after the name shows that no blanks are added on the right.
    EXPECT_NE(journal.find(std::string(19, ' ') + "ВетКлиника\n"), std::string::npos);
    EXPECT_NE(journal.find("\nДИСКОНТ КЛИЕНТА:777\n"), std::string::npos);
}

} // namespace
