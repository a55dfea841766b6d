// The reception's list of payments over the real server in-process with the fake clock: the day's
// payments of the clinic and the pharmacy by card code, the filters as a table, the right of kind 2, the
// totals panel, the mark of a payment in a daily report on the display list, both exports read back from
// the written workbook, the terminal correction of a card payment (a cash payment not correctable, a
// refused update keeping its dialog) and the window's "Платежи" opening the list through its maker.
#include "modules/frontdesk/money/Tfr_CorrectPayTerminal.h"
#include "modules/frontdesk/money/Tfr_ListPaysNewSystem.h"

#include "FrontdeskFixture.h"
#include "common/tests/ExecutorFixture.h"

#include "com/ClassRegistry.h"
#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "office/Automation.h"
#include "office/Workbook.h"
#include "os/Clock.h"
#include "os/Paths.h"
#include "os/Process.h"
#include "rtl/DateTime.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

using frontdesk::Tfr_CorrectPayTerminal;
using frontdesk::Tfr_ListPaysNewSystem;

constexpr const char* kCash = "D8B8CD25-AF79-42AA-A6E1-3C004F35E910";
constexpr const char* kCard = "41740619-8817-4BB1-BE9B-A73D693B3D8E";
constexpr const char* kSber = "A1000000-0000-4000-8000-0000000000A1";
constexpr const char* kVtb = "A2000000-0000-4000-8000-0000000000A2";
constexpr const char* kOther = "A3000000-0000-4000-8000-0000000000A3";

class PaymentsListTest : public common::testing::ExecutorTest {
protected:
    os::FakeClock clock{os::FakeClock::LocalTime(2026, 12, 16, 10, 30)};
    std::unique_ptr<os::ScopedClock> scopedClock;
    std::unique_ptr<vcl::TForm> form;
    Tfr_ListPaysNewSystem* list = nullptr;

    void SetUp() override {
        ExecutorTest::SetUp();
        scopedClock = std::make_unique<os::ScopedClock>(clock);
        const std::string c = std::string("'") + kClinic + "'";
        Exec("insert into dbo.listfilials (idfilial, namefilial) values (1, N'Центральная')");
        Exec(std::string("insert into dbo.AA_LISTKASS (idkkm, idglobal_clinic, idkassa, nkassa, idclinik) values "
                         "(newid(), ") + c + ", '" + kSber + "', N'Сбер', 1), (newid(), " + c + ", '" + kVtb +
             "', N'ВТБ', NULL), (newid(), " + c + ", '" + kOther + "', N'Чужой', 1)");
        Exec(std::string("insert into dbo.repl_AA_LISTKASS (idkassa, idglobal_Clinic, nkassa) values ('") + kSber +
             "', " + c + ", N'Сбер'), ('" + kVtb + "', " + c + ", N'ВТБ'), ('" + kOther +
             "', '{00000000-0000-4000-8000-0000000000FF}', N'Чужой')");
        Exec("insert into dbo.mkuser (mklog, IDDoctor, NameDoc) values ('kas', 51, N'Кассиров К.К.'), "
             "('doc', 52, N'Врачев В.В.')");
        Exec("insert into dbo.Clients (ID_Client, FAMIL) values ('199-1', N'Иванов И.И.'), ('99-123', N'Аптечный А.А.'), "
             "('12-99-1', N'Петров П.П.')");
        // the day: a cash payment of the clinic, a card payment of the pharmacy in a daily report, a card
        // payment of the day's last second, one without a card code; outside it: the day before and after
        AddPay("C1000000-0000-4000-8000-000000000001", "199-1", "20261216 09:00:00", "100", kCash, 1, kSber, "NULL");
        AddPay("C2000000-0000-4000-8000-000000000002", "99-123", "20261216 10:00:00", "50", kCard, 2, kVtb,
               "'E3000000-0000-4000-8000-000000000001'");
        AddPay("C3000000-0000-4000-8000-000000000003", "12-99-1", "20261216 23:59:59", "200.50", kCard, 2, kSber, "NULL");
        AddPay("C4000000-0000-4000-8000-000000000004", nullptr, "20261216 12:00:00", "70", kCash, 1, kSber, "NULL");
        AddPay("C5000000-0000-4000-8000-000000000005", "199-1", "20261217 00:00:00", "1000", kCash, 1, kSber, "NULL");
        AddPay("C6000000-0000-4000-8000-000000000006", "199-1", "20261215 23:59:59.997", "1000", kCash, 1, kSber, "NULL");
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1200, 600);
        list = new Tfr_ListPaysNewSystem(form.get());
        list->SetRemoteServer(&connection);
        list->Login = "reg";
        list->LoadFilters();
        connection.proxy->commandTexts.clear();
    }
    void TearDown() override {
        form.reset();
        scopedClock.reset();
        ExecutorTest::TearDown();
    }
    void AddPay(const char* key, const char* card, const char* when, const char* sum, const char* type, int kind,
                const char* terminal, const char* report) {
        Exec(std::string("insert into dbo.AA_B_PAYS (idpays, ID_CLIENTA, DTP, VL, idvidr, IDKINDPAY, idkassa, "
                         "DOCNOMBER, Userlog, IDDOCTOR, idSvodReport, idglobal_Clinic) values ('") +
             key + "', " + (card ? "'" + std::string(card) + "'" : std::string("NULL")) + ", '" + when + "', " + sum +
             ", '" + type + "', " + std::to_string(kind) + ", '" + terminal + "', N'№" + key[1] + "', 'kas', 52, " +
             report + ", '" + kClinic + "')");
    }
    void Grant(const char* haveDo) {
        Exec("delete from dbo.mkrt_rightsSeeReport");
        Exec(std::string("insert into dbo.mkrt_rightsSeeReport (idglobal_clinic, mklog, kindOper, HaveDo) values ('") +
             kClinic + "', N'reg', 2, " + haveDo + ")");
    }
    std::string Scalar(const std::string& statement) {
        data::TClientDataSet ds;
        work->OpenQuery(statement, "clScalar", ds);
        return ds.Active() && !ds.IsEmpty() ? ds.Fields()[0].AsString() : "<" + work->GetErrorText() + ">";
    }
    std::string AllBatches() const {
        std::string all;
        for (const auto& t : connection.proxy->commandTexts) all += t + "\n";
        return all;
    }
    // The loaded rows as "card:object" in order of their amounts.
    std::string Rows() {
        std::vector<std::pair<double, std::string>> rows;
        auto& ds = *list->clListAllPays;
        for (ds.First(); !ds.Eof(); ds.Next())
            rows.emplace_back(ds.FieldByName("VL").AsFloat(),
                              ds.FieldByName("ID_CLIENTA").AsString() + ":" + ds.FieldByName("Obj").AsString());
        std::sort(rows.begin(), rows.end());
        std::string out;
        for (const auto& r : rows) out += (out.empty() ? "" : " ") + r.second;
        return out;
    }
    static void Choose(vcl::TcxComboBox& box, const std::string& text) {
        box.SetItemIndex(box.Items().IndexOf(text));
        ASSERT_GE(box.ItemIndex(), 0) << text;
    }
    bool Locate(const char* key) {
        auto& ds = *list->clListAllPays;
        for (ds.First(); !ds.Eof(); ds.Next())
            if (rtl::SameText(ds.FieldByName("idpays").AsString(), key) ||
                rtl::SameText(ds.FieldByName("idpays").AsString(), std::string("{") + key + "}"))
                return true;
        return false;
    }
};

TEST_F(PaymentsListTest, TheDaysPaymentsAreListedByObjectToTheLastSecondWithTheirFooterAndTotals) {
    Grant("1");
    vcl::TDialogScript script;
    list->cxButton1->Click();
    EXPECT_EQ(script.Problems(), "");
    ASSERT_TRUE(list->clListAllPays->Active());
    EXPECT_EQ(Rows(), "99-123:Аптека 199-1:Клиника 12-99-1:Клиника")
        << "99- begins the pharmacy's codes only; 23:59:59 is the day's; a payment without a card is no one's";
    ASSERT_TRUE(Locate("C2000000-0000-4000-8000-000000000002"));
    auto& row = *list->clListAllPays;
    EXPECT_EQ(row.FieldByName("KASSA").AsString(), "ВТБ") << "a terminal without a branch";
    EXPECT_EQ(row.FieldByName("FIO").AsString(), "Аптечный А.А.");
    EXPECT_EQ(row.FieldByName("operator").AsString(), "Кассиров К.К.");
    EXPECT_EQ(row.FieldByName("Doctor").AsString(), "Врачев В.В.");
    EXPECT_EQ(row.FieldByName("nvidr").AsString(), "Банковская карта");
    EXPECT_EQ(row.FieldByName("nkindpay").AsString(), "Кассовый чек");
    ASSERT_TRUE(Locate("C1000000-0000-4000-8000-000000000001"));
    EXPECT_EQ(row.FieldByName("KASSA").AsString(), "Сбер(Центральная)");
    list->DBGridEh1->RecalcFooters();
    EXPECT_EQ(list->DBGridEh1->FindColumn("VL")->FooterText(0), "350,5");

    // the totals: by object, type, kind and terminal of the period, shown in their panel
    auto& totals = *list->clsumPayDs;
    ASSERT_TRUE(totals.Active());
    std::string lines;
    for (totals.First(); !totals.Eof(); totals.Next())
        lines += totals.FieldByName("Obj").AsString() + "/" + totals.FieldByName("nvidr").AsString() + "/" +
                 totals.FieldByName("nkassa").AsString() + "=" + totals.FieldByName("cnsum").AsString() + "\n";
    EXPECT_EQ(lines, "Аптека/Банковская карта/ВТБ=50\nКлиника/Банковская карта/Сбер=200.5\nКлиника/Наличные/Сбер=100\n");
    EXPECT_TRUE(list->rzSumPanel->Visible());
    list->DBGridEh2->RecalcFooters();
    EXPECT_EQ(list->DBGridEh2->FindColumn("nvidr")->FooterText(0), "Итого:");
    EXPECT_EQ(list->DBGridEh2->FindColumn("cnsum")->FooterText(0), "350,5");

    const std::string batches = AllBatches();
    for (const char* text : {"set @kindOper=2;", "set @mklogin='reg';", "set @dtBeg='20261216 00:00:00.000';",
                             "set @dtEnd='20261216 23:59:59.996';",
                             "exec dbo.prsys_reception_listPays @dtbeg,@dtend, @idglobal_Clinic;"})
        EXPECT_NE(batches.find(text), std::string::npos) << text << "\n" << batches;

    // the box hides and shows the panel; its close glyph hides it and leaves the box ticked
    list->RzCheckBox1->Click();
    EXPECT_FALSE(list->RzCheckBox1->Checked());
    EXPECT_FALSE(list->rzSumPanel->Visible());
    list->RzCheckBox1->Click();
    EXPECT_TRUE(list->rzSumPanel->Visible());
    list->RzBackground11->Click();
    EXPECT_FALSE(list->rzSumPanel->Visible());
    EXPECT_TRUE(list->RzCheckBox1->Checked());
}

TEST_F(PaymentsListTest, TheFiltersNarrowTheListButNotTheTotals) {
    Grant("1");
    const struct {
        const char *kind, *terminal, *begin, *end, *rows, *condition;
    } cases[] = {
        {"- не учитывать -", "- не учитывать -", "16.12.2026", "16.12.2026", "99-123:Аптека 199-1:Клиника 12-99-1:Клиника", nullptr},
        {"Кассовый чек", "- не учитывать -", "16.12.2026", "16.12.2026", "99-123:Аптека 12-99-1:Клиника", "AND A.IDKINDPAY='2' "},
        {"- не учитывать -", "Сбер", "16.12.2026", "16.12.2026", "199-1:Клиника 12-99-1:Клиника", "AND A.idkassa='{"},
        {"Приходный кассовый ордер", "ВТБ", "16.12.2026", "16.12.2026", "", nullptr},
        {"- не учитывать -", "- не учитывать -", "15.12.2026", "17.12.2026", "99-123:Аптека 199-1:Клиника 12-99-1:Клиника 199-1:Клиника 199-1:Клиника", nullptr},
        {"- не учитывать -", "- не учитывать -", "17.12.2026", "16.12.2026", "", nullptr}, // the end before the begin
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.terminal + " " + c.begin + "-" + c.end);
        Choose(*list->cxComboBox1, c.kind);
        Choose(*list->cxComboBox2, c.terminal);
        list->cxDateEdit1->SetDate(rtl::StrToDate(c.begin));
        list->cxDateEdit2->SetDate(rtl::StrToDate(c.end));
        vcl::TDialogScript script;
        list->LoadPayments();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(Rows(), c.rows);
        const std::string statement = list->PaymentsStatement();
        if (c.condition) {
            EXPECT_NE(statement.find(c.condition), std::string::npos) << statement;
        }
        if (std::string(c.kind) == "- не учитывать -") {
            EXPECT_EQ(statement.find("IDKINDPAY="), std::string::npos);
        }
        if (std::string(c.terminal) == "- не учитывать -") {
            EXPECT_EQ(statement.find("idkassa='"), std::string::npos);
        }
        if (std::string(c.begin) == "16.12.2026") {
            EXPECT_EQ(list->clsumPayDs->RecordCount(), 3) << "the totals follow no filter";
        }
    }
    EXPECT_EQ(std::to_string(list->cxComboBox2->Items().Count() - 1),
              Scalar(std::string("select count(*) from dbo.repl_AA_LISTKASS where idglobal_Clinic='") + kClinic + "'"))
        << "the terminals of the clinic only";
}

TEST_F(PaymentsListTest, ARefusedOrMissingRightWarnsAndKeepsTheListShown) {
    Grant("1");
    list->LoadPayments();
    ASSERT_EQ(list->clListAllPays->RecordCount(), 3);
    for (const char* haveDo : std::initializer_list<const char*>{"0", "NULL", nullptr}) {
        SCOPED_TRACE(haveDo ? haveDo : "no grant");
        Exec("delete from dbo.mkrt_rightsSeeReport");
        if (haveDo) Grant(haveDo);
        Exec("update dbo.AA_B_PAYS set VL = VL + 1");
        vcl::TDialogScript script;
        script.Answer("Нет прав доступа!", vcl::mrOk);
        list->LoadPayments();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(list->clListAllPays->RecordCount(), 3);
        list->DBGridEh1->RecalcFooters();
        EXPECT_EQ(list->DBGridEh1->FindColumn("VL")->FooterText(0), "350,5") << "the rows shown stay";
    }
    // a failing right batch offers its error and loads nothing
    Exec("drop procedure dbo.prsys_admin_getRightsSeeReport");
    vcl::TForm other(nullptr);
    Tfr_ListPaysNewSystem fresh(&other);
    fresh.SetRemoteServer(&connection);
    vcl::TDialogScript script;
    script.Answer("Ошибка выполнения запроса", vcl::mrNo);
    fresh.LoadPayments();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_FALSE(fresh.clListAllPays->Active());
    EXPECT_FALSE(fresh.cxButton2->Enabled()) << "no export before a load";
}

TEST_F(PaymentsListTest, APaymentOfADailyReportIsMarkedInItsFirstColumn) {
    Grant("1");
    list->LoadPayments();
    form->Show();
    const auto ops = list->DBGridEh1->PaintToOps();
    int pictures = 0;
    for (const auto& op : ops)
        if (op.Kind == vcl::TDrawKind::Picture) ++pictures;
    EXPECT_EQ(pictures, 1) << "one payment belongs to a daily summary report";
}

// ---- the correction of a card payment's terminal

TEST_F(PaymentsListTest, ACardPaymentsTerminalIsCorrectedAndItsRowSelectedAgain) {
    Grant("1");
    list->LoadPayments();
    ASSERT_TRUE(Locate("C3000000-0000-4000-8000-000000000003"));
    const int row = list->clListAllPays->RecNo();
    vcl::TDialogScript script;
    std::string caption, shownTerminal;
    int terminals = 0;
    script.OnModal("TForm", [&](vcl::TCustomForm& dialog) {
        caption = dialog.Caption();
        auto* frame = dynamic_cast<Tfr_CorrectPayTerminal*>(dialog.Components(0));
        ASSERT_TRUE(frame);
        terminals = frame->clsprTermsee->RecordCount();
        shownTerminal = frame->cxDBLookupComboBox1->Text();
        frame->clEdt->Edit();
        frame->clEdt->FieldByName("idkassa").SetAsString(kVtb);
        frame->RzButton1->Click();
    });
    list->N1->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(caption, "Оплата по карте. Уточнение терминала");
    EXPECT_EQ(std::to_string(terminals), Scalar("select count(*) from dbo.AA_LISTKASS")) << "every row of the terminals' table";
    EXPECT_EQ(shownTerminal, "Сбер") << "the payment's terminal is shown";
    EXPECT_EQ(list->clListAllPays->RecNo(), row) << "reloaded and moved back";
    EXPECT_EQ(list->clListAllPays->FieldByName("KASSA").AsString(), "ВТБ");
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_B_PAYS where idkassa='" + std::string(kVtb) + "'"), "2");
}

TEST_F(PaymentsListTest, ACashPaymentOrAnEmptyListOpensNoCorrection) {
    Grant("1");
    vcl::TDialogScript script;
    list->N1->Click(); // not loaded
    list->LoadPayments();
    ASSERT_TRUE(Locate("C1000000-0000-4000-8000-000000000001"));
    list->N1->Click();
    EXPECT_EQ(script.Problems(), "") << "no dialog";
}

TEST_F(PaymentsListTest, ARefusedCorrectionOffersItsErrorAndKeepsTheDialogOpen) {
    Grant("1");
    list->LoadPayments();
    ASSERT_TRUE(Locate("C2000000-0000-4000-8000-000000000002"));
    Exec("drop synonym dbo.repl_AA_B_PAYS");
    vcl::TDialogScript script;
    script.Answer("Ошибка выполнения запроса", vcl::mrNo);
    int afterSave = -1;
    script.OnModal("TForm", [&](vcl::TCustomForm& dialog) {
        auto* frame = dynamic_cast<Tfr_CorrectPayTerminal*>(dialog.Components(0));
        ASSERT_TRUE(frame);
        frame->clEdt->Edit();
        frame->clEdt->FieldByName("idkassa").SetAsString(kSber);
        frame->RzButton1->Click();
        afterSave = dialog.ModalResult();
        frame->RzButton2->Click();
    });
    list->N1->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(afterSave, vcl::mrNone) << "the dialog stays for another choice";
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_B_PAYS where idkassa='" + std::string(kVtb) + "'"), "1");
}

// ---- the exports

// Excel is kept when an export starts it, so that the test saves the workbook and reads the file back.
class PaymentsExportTest : public PaymentsListTest {
protected:
    std::optional<com::ClassInfo> excelClass;
    com::DispatchPtr excel;
    os::DesktopHandler previousDesktop;
    int started = 0;

    void SetUp() override {
        PaymentsListTest::SetUp();
        office::RegisterAutomationClasses();
        excelClass = com::ClassRegistry::Default().Find("Excel.Application");
        ASSERT_TRUE(excelClass);
        com::ClassInfo keeping = *excelClass;
        keeping.factory = [this, make = excelClass->factory] {
            ++started;
            return excel = make();
        };
        com::ClassRegistry::Default().Register(std::move(keeping));
        previousDesktop = os::SetDesktopHandler([](const std::string&) { return true; });
    }
    void TearDown() override {
        if (excelClass) com::ClassRegistry::Default().Register(*excelClass);
        if (excel) excel->Call("Quit");
        excel.reset();
        os::SetDesktopHandler(previousDesktop);
        PaymentsListTest::TearDown();
    }
    std::unique_ptr<office::Workbook> Written(const char* name) {
        EXPECT_TRUE(excel);
        if (!excel) return nullptr;
        EXPECT_TRUE(excel->Get("Visible").AsBoolean());
        auto book = std::dynamic_pointer_cast<com::IDispatchObject>(excel->Get("ActiveWorkbook").AsDispatch());
        os::ForceDirectories("C:\\corvalt\\out");
        const std::string file = std::string("C:\\corvalt\\out\\") + name;
        book->Call("SaveAs", {file});
        return office::Workbook::Load(os::MapPath(file));
    }
    static std::string Text(const office::Worksheet& sheet, int r, int c) {
        const auto* cell = sheet.Find(r, c);
        if (!cell) return "";
        if (!cell->formula.empty()) return cell->formula;
        return sheet.Text(r, c);
    }
    static bool Bordered(const office::Worksheet& sheet, int r, int c) {
        const auto& s = sheet.StyleAt(r, c);
        return s.left.lineStyle == office::xlContinuous && s.top.lineStyle == office::xlContinuous &&
               s.right.lineStyle == office::xlContinuous && s.bottom.lineStyle == office::xlContinuous;
    }
};

TEST_F(PaymentsExportTest, NoSpreadsheetIsStartedBeforeTheListIsLoaded) {
    EXPECT_FALSE(list->cxButton2->Enabled());
    list->ExportSimplified();
    list->ExportExpanded();
    EXPECT_EQ(started, 0);
}

TEST_F(PaymentsExportTest, TheSimplifiedExportHoldsDatesSumsTypesAndPayersWithTheirSum) {
    Grant("1");
    list->SetCaption("Список платежей по клинике: Центральная");
    list->LoadPayments();
    ASSERT_TRUE(list->N2->Enabled());
    vcl::TDialogScript none;
    list->N2->Click();
    EXPECT_EQ(none.Problems(), "");
    auto book = Written("pays-simple.xlsx");
    ASSERT_TRUE(book);
    const auto& sheet = book->Sheet(0);
    EXPECT_EQ(Text(sheet, 1, 1), "Список платежей по клинике: Центральная");
    EXPECT_EQ(sheet.StyleAt(1, 1).fontSize, 24);
    const char* titles[] = {"Дата", "Сумма", "Тип оплаты", "Плательщик"};
    for (int c = 1; c <= 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(Text(sheet, 10, c), titles[c - 1]);
        const auto& s = sheet.StyleAt(10, c);
        EXPECT_EQ(s.fillIndex, 37);
        EXPECT_EQ(s.horizontal, office::xlJustify);
        EXPECT_EQ(s.vertical, office::xlCenter);
        EXPECT_TRUE(s.wrap);
        EXPECT_TRUE(Bordered(sheet, 10, c));
        EXPECT_TRUE(Bordered(sheet, 13, c));
        EXPECT_EQ(sheet.StyleAt(15, c).fillIndex, 36) << "the footer band under an empty row";
        EXPECT_TRUE(Bordered(sheet, 15, c));
        EXPECT_EQ(Text(sheet, 14, c), "");
    }
    std::vector<std::string> rows;
    for (int r = 11; r <= 13; ++r) {
        const rtl::Variant date = sheet.Value(r, 1);
        rows.push_back(rtl::FormatDateTime("dd.mm.yyyy hh:nn:ss", date.AsDateTime()) + ";" + Text(sheet, r, 2) + ";" +
                       Text(sheet, r, 3) + ";" + Text(sheet, r, 4));
    }
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"16.12.2026 00:00:00;100;Наличные;Иванов И.И.",
                                              "16.12.2026 00:00:00;200,5;Банковская карта;Петров П.П.",
                                              "16.12.2026 00:00:00;50;Банковская карта;Аптечный А.А."}))
        << "the date without its time";
    EXPECT_EQ(Text(sheet, 15, 2), "=SUM(B11:B13)");
    EXPECT_EQ(Text(sheet, 15, 1), "");
}

TEST_F(PaymentsExportTest, TheExpandedExportHoldsEveryColumnWithErrForTheMarkAndTheFooterSum) {
    Grant("1");
    list->LoadPayments();
    vcl::TDialogScript none;
    list->N3->Click();
    EXPECT_EQ(none.Problems(), "");
    auto book = Written("pays-full.xlsx");
    ASSERT_TRUE(book);
    const auto& sheet = book->Sheet(0);
    const int columns = list->DBGridEh1->ColumnCount();
    ASSERT_EQ(columns, 12);
    EXPECT_EQ(Text(sheet, 10, 4), "Платежный документ|Дата и время") << "a caption with its levels unchanged";
    EXPECT_EQ(Text(sheet, 10, 12), "Распределено на врача");
    for (int c = 1; c <= columns; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(sheet.StyleAt(10, c).fillIndex, 37);
        EXPECT_EQ(sheet.StyleAt(15, c).fillIndex, 36);
        EXPECT_TRUE(Bordered(sheet, 12, c));
        EXPECT_TRUE(Bordered(sheet, 15, c));
    }
    for (int r = 11; r <= 13; ++r) EXPECT_EQ(Text(sheet, r, 1), "err") << "the mark column has no field";
    bool withTime = false;
    for (int r = 11; r <= 13; ++r)
        if (rtl::FormatDateTime("hh:nn:ss", sheet.Value(r, 4).AsDateTime()) == "23:59:59") withTime = true;
    EXPECT_TRUE(withTime) << "the payment's time kept";
    EXPECT_EQ(Text(sheet, 15, 7), "=SUM(G11:G13)");
    EXPECT_EQ(Text(sheet, 16, 7), "");
}

// Under the real fonts the list, its totals panel and the correction dialog show their captions whole.
TEST_F(PaymentsListTest, TheListAndItsDialogShowTheirCaptionsWholeUnderTheRealFonts) {
    textfit::RealFonts fonts;
    Grant("1");
    list->LoadPayments();
    form->Show();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*form).cut), "");
    vcl::TForm dialog(nullptr);
    auto* frame = new Tfr_CorrectPayTerminal(&dialog);
    frame->SetRemoteServer(&connection);
    dialog.Show();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(dialog).cut), "");
}

// ---- through the window

using PaymentsWindowTest = frontdesk::testing::FrontdeskTest;

TEST_F(PaymentsWindowTest, ThePaymentsButtonOpensTheListWithItsCaptionAndFilters) {
    Exec("insert into dbo.listfilials (idfilial, namefilial) values (1, N'Центральная')");
    LoadNM("reg");
    vcl::TDialogScript script;
    auto* button = Part<vcl::TControl>("RzToolButton4");
    ASSERT_TRUE(button);
    button->OnClick(button);
    EXPECT_EQ(script.Problems(), "");
    Tfr_ListPaysNewSystem* frame = nullptr;
    for (int i = 0; i < vcl::Screen->FormCount() && !frame; ++i) {
        std::function<void(vcl::TComponent&)> find = [&](vcl::TComponent& c) {
            for (int j = 0; j < c.ComponentCount() && !frame; ++j) {
                if (auto* f = dynamic_cast<Tfr_ListPaysNewSystem*>(c.Components(j))) frame = f;
                else find(*c.Components(j));
            }
        };
        find(*vcl::Screen->Forms(i));
    }
    ASSERT_TRUE(frame) << "the maker of the payments panel is registered";
    EXPECT_EQ(frame->Caption(), "Список платежей по клинике: Центральная");
    EXPECT_EQ(frame->cxComboBox1->Items().Count(), 5) << "\"- не учитывать -\" and the four kinds";
    EXPECT_EQ(frame->cxComboBox1->Text(), "- не учитывать -");
    EXPECT_FALSE(frame->clListAllPays->Active()) << "loaded only on \"Смотреть\"";
}

} // namespace
