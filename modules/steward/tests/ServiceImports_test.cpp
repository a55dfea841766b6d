// The imports of services from spreadsheets over the real server in-process on the reference database:
// .xlsx and .ods files written with the office layer and a hand-made BIFF .xls, read through
// "Excel.Application" into the staging tables and imported by the final procedures; one import per
// staging table at a time.

#include "modules/steward/pricelist/ServiceImports.h"

#include "common/tests/ExecutorFixture.h"
#include "common/tests/WorkbookRows.h"

#include "data/TClientDataSet.h"
#include "office/Automation.h"
#include "office/Workbook.h"
#include "rtl/DateTime.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Grids.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using steward::T_mkImportStorServices;
using steward::T_mkImportUniversalLaboratServices;
using steward::Tfr_tmp_importservices;

// The sheet every format carries: a header, a Cyrillic text with "руб", a price with a decimal comma, an
// empty group, a price that is a text and no number, a price with a point.
const std::vector<std::vector<rtl::Variant>> kPriceRows = {
    {std::string("Группа"), std::string("Код"), std::string("Наименование"), std::string("Цена")},
    {std::string("Хирургия"), std::string("A1"), std::string("Стерилизация кошки"), 1500.0},
    {std::string("Терапия"), std::string("A2"), std::string("Приём, руб"), std::string("350,50")},
    {rtl::Variant(), std::string("A3"), std::string("Без группы"), 100.0},
    {std::string("Терапия"), std::string("A4"), std::string("Осмотр"), std::string("150 руб")},
    {std::string("Терапия"), std::string("A5"), std::string("Вакцина"), std::string("99.9")},
};

// Shared ground of the import tests. A test writes a workbook into folder, drives an import frame
// over the connection of ExecutorTest, and then reads the staging table, the lock table or the
// price list back with its own SQL, so that what the frame shows and what the database holds are
// checked apart from each other.
class ServiceImportTest : public common::testing::ExecutorTest {
protected:
    // Set in SetUp under root. Write puts its files here, so a test that writes the same name
    // twice gets the same path again, as "other.xlsx" below.
    std::filesystem::path folder;

    // The base class goes first because folder is built from its root. The automation classes have
    // to be registered before any ReadFile, which opens the workbook through them.
    void SetUp() override {
        ExecutorTest::SetUp();
        office::RegisterAutomationClasses();
        folder = root / "service-imports";
        std::filesystem::create_directories(folder);
    }
    // A workbook of the rows in the given format; .xlsx and .ods carry a second sheet that must not be read.
    std::string Write(const std::string& name, const std::vector<std::vector<rtl::Variant>>& rows) {
        const auto file = folder / name;
        common::testing::WriteSheetRows(file, "Прайс", rows);
        return file.string();
    }
    // One string per row, the fields joined by "|" and numbers without trailing zeros, for example
    // "A1|Стерилизация кошки|1500|1500|Хирургия|20261201". The expected lists below rely on this
    // form.
    std::vector<std::string> Query(const std::string& sql) { return common::testing::QueryLines(*work, sql); }
    // Ordered by code, so a comparison does not depend on the order of insertion. The laboratory
    // import stages into dbo.tmp_price_serv_lab, which this does not show.
    std::vector<std::string> Staged() {
        return Query("select groupname, codeserv, servname, price from dbo.tmp_price_serv order by codeserv");
    }
    // The returned form owns the frame, and the pointer handed out through the parameter is valid
    // just as long as the caller keeps that form. Destroying the form is also how a test lets go
    // of the staging table. The login is what the lock table records and what a refused
    // workstation gets to read.
    std::unique_ptr<vcl::TForm> PriceListImport(Tfr_tmp_importservices*& frame, const std::string& login) {
        auto form = std::make_unique<vcl::TForm>(nullptr);
        frame = new Tfr_tmp_importservices(form.get());
        frame->SetRemoteServer(&connection);
        frame->Login = login;
        return form;
    }
};

// ParsePriceCell has three outcomes. Spaces around and inside the number are dropped and a comma
// counts as a point, so " 1 200,5 " gives 1200.5. Forms that the C library's strtod would accept,
// "1e3", "nan" and "0x10", are refused, and so is a number followed by text, which must not be cut
// down to its leading digits.
TEST_F(ServiceImportTest, PricesAreReadAsNumbersWithACommaOrAPoint) {
    struct Case {
        rtl::Variant cell;
        const char* expected; // "none" for an empty price, "refused" for no number
    } cases[] = {
        {rtl::Variant(1500.0), "1500"},       {std::string("350,50"), "350.5"}, {std::string("99.9"), "99.9"},
        {std::string(" 1 200,5 "), "1200.5"}, {rtl::Variant(), "none"},         {std::string(""), "none"},
        {std::string("150 руб"), "refused"},  {std::string("abc"), "refused"},  {std::string("1e3"), "refused"},
        {std::string("nan"), "refused"},      {std::string("0x10"), "refused"}, {std::string("-7,25"), "-7.25"},
    };
    for (const auto& c : cases) {
        const auto parsed = common::ParsePriceCell(c.cell);
        // The result is an optional within an optional: the outer one is empty for a refused text,
        // the inner one for a cell without a price. An empty got therefore means that a number is
        // left to print.
        std::string got = !parsed ? "refused" : !*parsed ? "none" : "";
        if (got.empty()) {
            char buf[32];
            // "%g" prints six significant digits and drops trailing zeros, so 1500.0 becomes
            // "1500" and 350.5 stays "350.5". A new case with more digits than that would be
            // rounded here.
            std::snprintf(buf, sizeof buf, "%g", **parsed);
            got = buf;
        }
        // The cell is added to the message because all cases share this line. An empty cell gets a
        // label of its own, since its text would show nothing.
        EXPECT_EQ(got, c.expected) << (c.cell.IsEmpty() ? std::string("<empty>") : c.cell.AsString());
    }
}

// The same rows go through all three formats and must end in the same staged rows and the same
// services, so a difference between the readers shows up under the file name given by
// SCOPED_TRACE.
TEST_F(ServiceImportTest, ThePriceListImportReadsEveryFormatBackAndImportsIt) {
    for (const char* name : {"prices.xlsx", "prices.ods", "prices.xls"}) {
        SCOPED_TRACE(name);
        // Removes what the previous format imported, the services by their code and the group rows
        // by kind = 1. Otherwise the second and third pass could find the services of the first.
        Exec("delete from dbo.SVC_SERVICES where CodeServicesFull like 'A%' or kind = 1");
        const std::string file = Write(name, kPriceRows);
        Tfr_tmp_importservices* frame = nullptr;
        auto form = PriceListImport(frame, "admin");
        frame->ReadFile(file);
        // Six is the header and the five data rows, including the two that are not staged.
        EXPECT_EQ(frame->sgPreview->RowCount(), 6) << "a title row and every data row";
        // Cells takes the column first, then the row. Column 0 holds the row number, so a column
        // of the sheet stands one further to the right: Cells(3, 3) is the name in the third data
        // row, and Cells(4, 4) the price in the fourth.
        EXPECT_EQ(frame->sgPreview->Cells(0, 3), "3");
        EXPECT_EQ(frame->sgPreview->Cells(3, 3), "Без группы") << "shown in the preview, dropped before the import";
        EXPECT_EQ(frame->sgPreview->Cells(4, 4), "150 руб");
        // Three of the five rows are left: A3 has no group and A4 has the price "150 руб", which
        // is no number. The prices typed as text, "350,50" and "99.9", are staged as 350.5 and
        // 99.9.
        EXPECT_EQ(Staged(), (std::vector<std::string>{"Хирургия|A1|Стерилизация кошки|1500",
                                                      "Терапия|A2|Приём, руб|350.5", "Терапия|A5|Вакцина|99.9"}));
        EXPECT_NE(frame->memoLog->Lines().Text().find("150 руб"), std::string::npos) << "the refused price is logged";
        // The start date becomes DTBEG of the imported services and returns below as 20261201, the
        // yyyymmdd form of convert style 112.
        frame->deStart->SetDate(rtl::EncodeDate(2026, 12, 1));
        frame->btnImport->Click();
        // The join of the table with itself over ID_SVC_SERVICES_P finds the group of each
        // service; a service imported without its group row would be missing from the result. The
        // staged price must arrive in both PriceWork and PriceServices.
        EXPECT_EQ(Query("select s.CodeServicesFull, s.NameServices, s.PriceWork, s.PriceServices, g.NameServices, "
                        "convert(varchar(8), s.DTBEG, 112) from dbo.SVC_SERVICES s join dbo.SVC_SERVICES g "
                        "on g.ID_SVC_SERVICES = s.ID_SVC_SERVICES_P where s.CodeServicesFull like 'A%' "
                        "order by s.CodeServicesFull"),
                  (std::vector<std::string>{"A1|Стерилизация кошки|1500|1500|Хирургия|20261201",
                                            "A2|Приём, руб|350.5|350.5|Терапия|20261201",
                                            "A5|Вакцина|99.9|99.9|Терапия|20261201"}));
        // Reading alone keeps the lock row, as the test with two workstations shows; a finished
        // import has to remove it while the window is still open.
        EXPECT_TRUE(Query("select table_name from dbo.tmp_import_locks").empty()) << "released after the import";
    }
}

TEST_F(ServiceImportTest, AHeaderOnlySheetLoadsNothing) {
    // A row left over from an earlier reading. Without it the empty staging table below would
    // prove nothing, because a sheet with only a header adds no rows anyway.
    Exec("insert into dbo.tmp_price_serv (groupname, codeserv, servname, price) values (N'Старая', N'Z1', N'z', 1)");
    Tfr_tmp_importservices* frame = nullptr;
    auto form = PriceListImport(frame, "admin");
    frame->ReadFile(Write("header.xls", {kPriceRows[0]}));
    // The title row alone.
    EXPECT_EQ(frame->sgPreview->RowCount(), 1);
    EXPECT_TRUE(Staged().empty()) << "each reading empties the staging table first";
}

TEST_F(ServiceImportTest, ClosingAllServicesFirstEndsThemAtTheEndOfTheCloseDate) {
    // A service already in the price list, with no end date given. Its code does not begin with
    // "A", which keeps it out of the count of imported services at the end.
    Exec(std::string("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, gl_id_svc_services, idglobal_clinic, kind, "
                     "CodeServicesFull, NameServices, DTBEG) values (9810, newid(), '") +
         "6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60" + "', 0, N'OLD', N'Старая услуга', '20260101')");
    Tfr_tmp_importservices* frame = nullptr;
    auto form = PriceListImport(frame, "admin");
    // The defaults of the window: nothing is closed unless asked for, and the close date offered
    // is yesterday.
    EXPECT_FALSE(frame->cbCloseAll->Checked());
    EXPECT_EQ(frame->deClose->Date(), rtl::Date() - 1);
    frame->ReadFile(Write("prices.xlsx", kPriceRows));
    frame->cbCloseAll->SetChecked(true);
    // The close date is the day before the start date. The old service ends at 23:59:59 on 30
    // November and the new ones begin on 1 December, so the two price lists neither overlap nor
    // leave a day between them.
    frame->deClose->SetDate(rtl::EncodeDate(2026, 11, 30));
    frame->deStart->SetDate(rtl::EncodeDate(2026, 12, 1));
    frame->ImportIntoPrice();
    EXPECT_EQ(Query("select convert(varchar(19), DTEND, 120) from dbo.SVC_SERVICES where ID_SVC_SERVICES = 9810"),
              (std::vector<std::string>{"2026-11-30 23:59:59"}));
    // A1, A2 and A5 stay open: closing all services must not end the ones that the same import
    // brings in.
    EXPECT_EQ(Query("select count(*) from dbo.SVC_SERVICES where CodeServicesFull like 'A%' and DTEND is null"),
              (std::vector<std::string>{"3"}));
}

// The lock runs from a successful reading until the import is done or the window is destroyed. The
// test holds it with the first window, tries it from two others, and then hands it over.
TEST_F(ServiceImportTest, AnotherWorkstationIsRefusedWhileTheStagingTableIsHeld) {
    Tfr_tmp_importservices* first = nullptr;
    auto firstForm = PriceListImport(first, "admin");
    first->ReadFile(Write("prices.xlsx", kPriceRows));
    // Kept for the comparison after the refusals. The size is asserted, since two empty lists
    // would also be equal.
    const auto staged = Staged();
    ASSERT_EQ(staged.size(), 3u);

    Tfr_tmp_importservices* second = nullptr;
    auto secondForm = PriceListImport(second, "petrov");
    auto otherForm = std::make_unique<vcl::TForm>(nullptr);
    // A different import, that of an organisation's services, is turned away by the same lock as a
    // second window of the price list import.
    auto* org = new T_mkImportStorServices(otherForm.get());
    org->RemoteServer = &connection;
    org->SQLWork->SetRemoteServer(&connection);
    org->SQLWork->Login = "smirnova";
    {
        // One answer for each of the three refused calls: the second window's reading, its import,
        // and the organisation's reading. The text names the login of the holder, admin, and not
        // that of the user being refused.
        vcl::TDialogScript script;
        script.Answer("уже выполняет пользователь admin", vcl::mrOk);
        script.Answer("уже выполняет пользователь admin", vcl::mrOk);
        script.Answer("уже выполняет пользователь admin", vcl::mrOk);
        second->ReadFile(Write("other.xlsx", {kPriceRows[0], kPriceRows[1]}));
        // Importing without having read a file must be refused as well, or petrov would import the
        // rows that admin has staged.
        second->ImportIntoPrice();
        org->ReadFile(Write("org.xlsx", {kPriceRows[0], kPriceRows[1]}));
        EXPECT_EQ(script.Problems(), "");
    }
    EXPECT_EQ(Staged(), staged) << "the refused readings did not empty the staging table";
    // A refused reading leaves the button as it was before any file was read.
    EXPECT_FALSE(org->btnImport->Enabled());
    EXPECT_EQ(Query("select count(*) from dbo.SVC_SERVICES where CodeServicesFull like 'A%'"),
              (std::vector<std::string>{"0"}));

    firstForm.reset(); // closing the window gives the table back
    // The same window that was refused now succeeds without being opened again, and its single row
    // replaces the three of the first.
    second->ReadFile(Write("other.xlsx", {kPriceRows[0], kPriceRows[1]}));
    EXPECT_EQ(Staged(), (std::vector<std::string>{"Хирургия|A1|Стерилизация кошки|1500"}));
    // The lock has passed to the new holder and stays, because petrov has read a file but not
    // imported it.
    EXPECT_EQ(Query("select login from dbo.tmp_import_locks"), (std::vector<std::string>{"petrov"}));
}

TEST_F(ServiceImportTest, TheOrganisationsImportShowsTheStagedRowsAndItsFinalErrors) {
    // The key is stored without braces and handed to the import with them; both forms must mean
    // the same organisation.
    Exec("insert into dbo.sxum_StorOrgList (id_StorOrg, name_StorOrg) values "
         "('5C0A0000-0000-4000-8000-000000000001', N'Лаборатория Вет')");
    auto form = std::make_unique<vcl::TForm>(nullptr);
    auto* import = new T_mkImportStorServices(form.get());
    import->RemoteServer = &connection;
    import->SQLWork->SetRemoteServer(&connection);
    import->SQLWork->Login = "admin";
    import->IdOrg = "{5C0A0000-0000-4000-8000-000000000001}";
    EXPECT_FALSE(import->btnImport->Enabled()) << "until a file has been read";
    EXPECT_FALSE(import->RzToolButton1->Visible());
    import->ReadFile(Write("org.ods", kPriceRows));
    EXPECT_TRUE(import->btnImport->Enabled());
    // Four of the five rows: A3 stays although it has no group, and only A4 is dropped for its
    // price. The price list import keeps three of the same sheet.
    EXPECT_EQ(import->clLoadData->RecordCount(), 4) << "the organisation's import keeps rows without a group";
    import->btnImport->Click();
    // The services arrive as not closed, isClose 0, with the staged prices.
    EXPECT_EQ(Query("select Code_StorOrgServices, name_StorOrgServices, Price_StorOrgServices, cast(isClose as int) "
                    "from dbo.sxum_StorOrgServices order by Code_StorOrgServices"),
              (std::vector<std::string>{"A1|Стерилизация кошки|1500|0", "A2|Приём, руб|350.5|0",
                                        "A3|Без группы|100|0", "A5|Вакцина|99.9|0"}));

    import->IdOrg = "{5C0A0000-0000-4000-8000-0000000000FF}"; // no such organisation
    // A single answer stands for the reading and the import together, so the reading of the file
    // has to go through without a dialog. mrNo declines to see the text of the error.
    vcl::TDialogScript script;
    script.Answer("Ошибка выполнения запроса. Показать текст ошибки?", vcl::mrNo);
    import->ReadFile(Write("org.xlsx", kPriceRows));
    import->btnImport->Click();
    EXPECT_EQ(script.Problems(), "") << "the final procedure's error is shown";
}

TEST_F(ServiceImportTest, TheLaboratoryImportNeedsAGroupAndASupplier) {
    // The group that the user will choose: a row of the services table itself, with kind 1.
    Exec(std::string("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, gl_id_svc_services, idglobal_clinic, kind, "
                     "NameServices) values (9820, newid(), '") +
         "6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60" + "', 1, N'Лаборатория')");
    Exec("insert into dbo.sxum_StorOrgList (id_StorOrg, name_StorOrg) values "
         "('5C0A0000-0000-4000-8000-000000000002', N'Вет-Тест')");
    auto form = std::make_unique<vcl::TForm>(nullptr);
    auto* import = new T_mkImportUniversalLaboratServices(form.get());
    import->RemoteServer = &connection;
    import->SQLWork->SetRemoteServer(&connection);
    import->SQLWork->Login = "admin";
    import->LoadData();
    import->LoadParameters();
    EXPECT_EQ(import->rzFilterLabel->Caption(), "Параметры");
    // One group and one organisation are offered, the two inserted above, so the choices made
    // below are entries of these lists.
    EXPECT_EQ(import->clspGroupServs->RecordCount(), 1);
    EXPECT_EQ(import->clspStorOrgs->RecordCount(), 1);
    // The first column is not read, whatever stands in it. Code, name, price and markup follow,
    // and a number may be a numeric cell or a text: 800.0 next to "200,5", "300" next to 50.0.
    const std::vector<std::vector<rtl::Variant>> rows = {
        {rtl::Variant(), std::string("Код"), std::string("Анализ"), std::string("Цена"), std::string("Маржа")},
        {std::string("не читается"), std::string("B1"), std::string("Биохимия"), 800.0, std::string("200,5")},
        {rtl::Variant(), std::string("B2"), std::string("Гематология"), std::string("300"), 50.0},
    };
    import->ReadFile(Write("lab.xls", rows));
    // Price and markup are staged side by side and are added up only in the final import.
    EXPECT_EQ(Query("select codeserv, servname, price, priceAdd from dbo.tmp_price_serv_lab order by codeserv"),
              (std::vector<std::string>{"B1|Биохимия|800|200.5", "B2|Гематология|300|50"}));

    import->btnImport->Click();
    // The group is checked before the supplier. With neither chosen the first click marks the
    // group; once that is set, the next click clears its colour and marks the supplier.
    EXPECT_EQ(import->lcbGroup->Color(), vcl::clRed);
    import->clPardataSee->Edit();
    import->clPardataSee->FieldByName("idgroup").SetAsInteger(9820);
    import->btnImport->Click();
    EXPECT_EQ(import->lcbGroup->Color(), vcl::clWhite);
    EXPECT_EQ(import->lcbSupplier->Color(), vcl::clRed);
    // The refused clicks have imported nothing into the chosen group.
    EXPECT_EQ(Query("select count(*) from dbo.SVC_SERVICES where ID_SVC_SERVICES_P = 9820"),
              (std::vector<std::string>{"0"}));
    import->clPardataSee->Edit();
    import->clPardataSee->FieldByName("idPostavServ").SetAsString("{5C0A0000-0000-4000-8000-000000000002}");
    import->btnImport->Click();
    EXPECT_EQ(import->lcbSupplier->Color(), vcl::clWhite);
    // The price of the service is the staged price plus the markup: 800 + 200.5 = 1000.5 and 300 +
    // 50 = 350.
    EXPECT_EQ(Query("select CodeServicesFull, NameServices, PriceWork from dbo.SVC_SERVICES "
                    "where ID_SVC_SERVICES_P = 9820 order by CodeServicesFull"),
              (std::vector<std::string>{"B1|Биохимия|1000.5", "B2|Гематология|350"}));
    // The import also enters both services under the chosen supplier, which is why it insists on
    // one.
    EXPECT_EQ(Query("select count(*) from dbo.sxum_StorOrgServices where id_StorOrg = "
                    "'5C0A0000-0000-4000-8000-000000000002'"),
              (std::vector<std::string>{"2"}));
}

} // namespace
