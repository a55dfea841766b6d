// The materials import over the real server in-process on the reference database: .xlsx written with the
// office layer and the office tests' hand-made BIFF .xls, read through "Excel.Application" into the staging
// table, checked and taken into the catalogue; one import of the table at a time.

#include "common/catalog/Tfr_import_materials.h"

#include "common/catalog/Tfr_MaterialsVariant.h"
#include "common/catalog/Tfr_SPRAV_MATERIALOV_NEW.h"
#include "common/foundation/SpreadsheetImport.h"
#include "common/tests/ExecutorFixture.h"
#include "common/tests/WorkbookRows.h"

#include "data/TClientDataSet.h"
#include "office/Automation.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using common::Tfr_import_materials;
using Rows = common::testing::SheetRows;

// SetUp inserts a category row under this key and Catalogue() filters on it, so materials the
// reference database holds in other categories stay out of the comparisons.
constexpr const char* kRetail = "{CA7E0000-0000-4000-8000-00000000A081}";

// Goes through std::string so that the cell is a text; numbers in the tables below are written
// bare and become numeric cells, which is what tells 450.0 from "12.5" in the price column.
rtl::Variant T(const char* text) {
    return rtl::Variant(std::string(text));
}

// A heading, Cyrillic texts, a price with "руб", one with a decimal comma and "руб.", a row without a
// unit, a row without a name, a price that is a statement and no number, a row without a group.
const Rows kPrice = {
    {T("Группа"), T("Код"), T("Наименование"), T("Ед."), T("Цена")},
    {T("Вакцины"), T("V-01"), T("Нобивак DHPPi"), T("доза"), 450.0},
    {T("Вакцины"), T("V-02"), T("Мультикан-8"), T("доза"), T("380 руб")},
    {T("Корма"), T("K-10"), T("Корм для кошек, 400 г"), rtl::Variant(), T("1 200,50руб.")},
    {T("Корма"), T("K-11"), rtl::Variant(), T("шт"), 10.0},
    {T("Корма"), T("K-12"), T("Лакомство"), T("шт"), T("1; DROP TABLE x")},
    {rtl::Variant(), T("S-01"), T("Шприц 2 мл"), T("шт"), T("12.5")},
};

class MaterialsImportTest : public common::testing::ExecutorTest {
protected:
    std::filesystem::path folder;

    // The base part runs first, since the folder and the insert rest on what it provides. The
    // automation classes must be registered before a test reads a file, because the import opens
    // workbooks through "Excel.Application".
    void SetUp() override {
        ExecutorTest::SetUp();
        office::RegisterAutomationClasses();
        folder = root / "materials-import";
        std::filesystem::create_directories(folder);
        Exec(std::string("insert into dbo.cfgmat_listCategors (idCategor, NameCategor) values ('") + kRetail +
             "', N'Розница импорт')");
    }
    // The extension inside the name is all that differs between an .xlsx and an .xls case. The
    // full path is returned because the frame is expected to report it unchanged from FileName().
    std::string Write(const std::string& name, const Rows& rows) {
        const auto file = folder / name;
        common::testing::WriteSheetRows(file, "Материалы", rows);
        return file.string();
    }
    std::vector<std::string> Query(const std::string& sql) { return common::testing::QueryLines(*work, sql); }
    // One line per staged row in reading order, with the fields joined by "|". A null field shows
    // as empty text, so a missing unit appears as "||".
    std::vector<std::string> Staged() {
        return Query("select groupname, codematerial, namematerial, edism, pricemat from dbo.tmp_price_mat "
                     "order by id_row");
    }
    // The form owns the frame, so the pointer handed out through the reference is good only while
    // the returned form lives. Destroying the form is also how a test gives the staging table
    // back. The server and the login are set before LoadLists, which queries that server.
    std::unique_ptr<vcl::TForm> Import(Tfr_import_materials*& frame, const std::string& login) {
        auto form = std::make_unique<vcl::TForm>(nullptr);
        frame = new Tfr_import_materials(form.get());
        frame->SetRemoteServer(&connection);
        frame->Login = login;
        frame->LoadLists();
        return form;
    }
    // Picks a category as the bound box would, by writing the key into the one-row data set.
    // Edit() has to come first, because a field can't be assigned in browse state. The row is left
    // unposted.
    void ChooseCategory(Tfr_import_materials& frame, const std::string& key) {
        frame.clsded->Edit();
        frame.clsded->FieldByName("idCategor").SetAsString(key);
    }
    // Searches the whole memo rather than the last line, so a negative check also covers the
    // messages of earlier clicks in the same test.
    bool Logged(Tfr_import_materials& frame, const std::string& text) {
        return frame.memoLog->Lines().Text().find(text) != std::string::npos;
    }
    // The catalogue rows of the clinic made by the import: group, code, name, unit, price, category.
    std::vector<std::string> Catalogue() {
        // The joins are all inner: a link shows up only if its material has a parent group, a unit
        // and a category. A half-made import therefore appears as missing lines. Sorting by code
        // and then by unit keeps the order stable when one material has two units.
        return Query("select g.NameMaterial, m.CodeMaterial, m.NameMaterial, e.N_EDISM, c.PRICE_MATERIALS, k.NameCategor "
                     "from dbo.SVC_MATERIAL_COMB c join dbo.SVC_MATERIALS m on m.ID_SVC_MATERIALS = c.ID_SVC_MATERIALS "
                     "join dbo.SVC_MATERIALS g on g.ID_SVC_MATERIALS = m.ID_SVC_MATERIALS_P "
                     "join dbo.AA_D_EDISMLIST e on e.ID_E = c.ID_EDISM "
                     "join dbo.cfgmat_listCategors k on k.idCategor = c.idCategor "
                     "where c.idCategor = '" + std::string(kRetail) + "' order by m.CodeMaterial, e.N_EDISM");
    }
};

TEST_F(MaterialsImportTest, PriceCellsAreNumbersAndTextsAreCutAtRoubles) {
    // With the cut on, the text ends at "руб": "1 200,50руб." leaves "1 200,50", the space is
    // dropped and the comma counts as the decimal point, giving 1200.5. "12,5 руб; DROP TABLE x"
    // gives 12.5 since the tail goes with the cut, while "1; DROP TABLE x" has no "руб" to cut at
    // and is refused as a whole. "руб" alone leaves nothing, which is an empty price and no error.
    struct Case {
        rtl::Variant cell;
        bool cut;
        const char* expected; // "none" for an empty price, "refused" for no number
    } cases[] = {
        {rtl::Variant(450.0), true, "450"},         {T("380 руб"), true, "380"},
        {T("1 200,50руб."), true, "1200.5"},        {T("380 руб"), false, "refused"},
        {T("руб"), true, "none"},                   {T("1; DROP TABLE x"), true, "refused"},
        {T("12,5 руб; DROP TABLE x"), true, "12.5"}, {T("0x1F руб"), true, "refused"},
        {rtl::Variant(), true, "none"},
    };
    for (const auto& c : cases) {
        const auto parsed = common::ParsePriceCell(c.cell, c.cut);
        // The result is nested: an empty outer value means the cell is no number, an empty inner
        // one means the price is blank. The empty string marks a real number that still has to be
        // formatted.
        std::string got = !parsed ? "refused" : !*parsed ? "none" : "";
        if (got.empty()) {
            char buf[32];
            // %g drops trailing zeros, so 450.0 prints as "450" and 1200.50 as "1200.5"; its six
            // significant digits are enough for these prices.
            std::snprintf(buf, sizeof buf, "%g", **parsed);
            got = buf;
        }
        EXPECT_EQ(got, c.expected) << (c.cell.IsEmpty() ? std::string("<empty>") : c.cell.AsString()) << " cut " << c.cut;
    }
}

TEST_F(MaterialsImportTest, EveryFormatIsReadBackIntoTheStagingTableAndThePreview) {
    // The second pass runs over the rows the first one staged. It expects the same four rows and
    // not eight, so it also proves that a reading replaces the table's content. The form of the
    // first pass is gone by then and no longer holds the table.
    for (const char* name : {"materials.xlsx", "materials.xls"}) {
        SCOPED_TRACE(name);
        Tfr_import_materials* frame = nullptr;
        auto form = Import(frame, "admin");
        frame->ReadFile(Write(name, kPrice));
        EXPECT_EQ(frame->FileName(), (folder / name).string());
        // Four of the six data rows arrive. K-11 has no name and K-12 has no usable price, so both
        // are skipped. K-10 without a unit and S-01 without a group are staged all the same, and
        // are stopped only when the import is started.
        EXPECT_EQ(Staged(), (std::vector<std::string>{"Вакцины|V-01|Нобивак DHPPi|доза|450",
                                                      "Вакцины|V-02|Мультикан-8|доза|380",
                                                      "Корма|K-10|Корм для кошек, 400 г||1200.5",
                                                      "|S-01|Шприц 2 мл|шт|12.5"}));
        // Row numbers in the log leave out the heading: K-10 is the third data row, though it
        // stands in the fourth row of the sheet.
        EXPECT_TRUE(Logged(*frame, "Не указана Ед. измерения в строке 3 -> Корм для кошек, 400 г"));
        EXPECT_TRUE(Logged(*frame, "Пустое наименование в строке 4"));
        EXPECT_TRUE(Logged(*frame, "\"1; DROP TABLE x\" в строке 5 не число, строка пропущена"));
        // The count covers the rows read, including the two that were skipped.
        EXPECT_EQ(frame->memoLog->Lines()[0], "Прочитано строк: 6") << "the newest line first";
        EXPECT_EQ(frame->Progress->Position(), 100);
        EXPECT_EQ(Query("select count(*) from dbo.tmp_price_mat"), (std::vector<std::string>{"4"}))
            << "the refused price ran nothing";

        ASSERT_EQ(frame->cltmpprmatse->RecordCount(), 4);
        const vcl::TColor white = vcl::clWhite;
        // CellColor judges the current record and hands back the colour it was given when the cell
        // is in order. The cursor is therefore stepped to row 3 (K-10, no unit) and row 4 (S-01,
        // no group).
        frame->cltmpprmatse->First();
        EXPECT_EQ(frame->CellColor("edism", white), white);
        frame->cltmpprmatse->Next();
        frame->cltmpprmatse->Next();
        EXPECT_EQ(frame->CellColor("edism", white), vcl::clRed) << "an empty unit is drawn on red";
        EXPECT_EQ(frame->CellColor("namematerial", white), white);
        frame->cltmpprmatse->Next();
        EXPECT_EQ(frame->CellColor("groupname", white), vcl::clRed) << "an empty group is drawn on red";
    }
}

TEST_F(MaterialsImportTest, AHeaderOnlySheetLeavesTheStagingTableEmpty) {
    // A leftover row from an earlier import; the reading must remove it even though the sheet
    // brings nothing to put in its place.
    Exec("insert into dbo.tmp_price_mat (groupname, namematerial, edism) values (N'Старая', N'z', N'шт')");
    Tfr_import_materials* frame = nullptr;
    auto form = Import(frame, "admin");
    frame->ReadFile(Write("header.xls", {kPrice[0]}));
    EXPECT_TRUE(Staged().empty());
    EXPECT_EQ(frame->cltmpprmatse->RecordCount(), 0);
}

TEST_F(MaterialsImportTest, ImportingNeedsACategoryAndRowsWithUnitsAndGroups) {
    Tfr_import_materials* frame = nullptr;
    auto form = Import(frame, "admin");
    EXPECT_GE(frame->clTabCategors->RecordCount(), 1);
    frame->ReadFile(Write("materials.xlsx", kPrice));

    // No dialog is scripted in this test: the category is checked before anything else, and the
    // checks that follow answer through the log alone.
    frame->btnImport->Click();
    EXPECT_EQ(frame->lcbCategory->Color(), vcl::clRed) << "without a category only the box is coloured";
    EXPECT_FALSE(Logged(*frame, ">> ERROR >>"));

    ChooseCategory(*frame, kRetail);
    frame->btnImport->Click(); // no question: the rows are refused first
    EXPECT_EQ(frame->lcbCategory->Color(), vcl::clWhite);
    // The newest line is first, so the particular error sits at index 1 and the closing summary,
    // written after it, at index 0.
    EXPECT_EQ(frame->memoLog->Lines()[1], ">> ERROR >> В исходных данных имеются позиции с пустыми единицами измерения !!!");
    EXPECT_EQ(frame->memoLog->Lines()[0], ">> ERROR >> Имеются ошибки в исходных данных !!!");

    // The unit is mended in the table itself without reading the file again, so the next click has
    // to judge what the table holds at that moment. S-01 still has no group, and that error now
    // takes the place of the unit error.
    Exec("update dbo.tmp_price_mat set edism = N'уп' where codematerial = 'K-10'");
    frame->btnImport->Click();
    EXPECT_EQ(frame->memoLog->Lines()[1], ">> ERROR >> В исходных данных имеются позиции с пустой группой !!!");
    EXPECT_TRUE(Catalogue().empty()) << "nothing is imported before the data is sound";
}

TEST_F(MaterialsImportTest, AConfirmedImportMakesGroupsUnitsMaterialsAndLinksAndASecondOneUpdatesThem) {
    // K-10 comes twice with different units. That has to give one material with two links, each
    // with its own unit and price: 1200.5 for "уп" and 95 for "шт".
    Rows rows = {kPrice[0], kPrice[1], kPrice[2],
                 {T("Корма"), T("K-10"), T("Корм для кошек, 400 г"), T("уп"), T("1 200,50руб.")},
                 {T("Корма"), T("K-10"), T("Корм для кошек, 400 г"), T("шт"), 95.0}};
    Tfr_import_materials* frame = nullptr;
    auto form = Import(frame, "admin");
    frame->ReadFile(Write("clean.xlsx", rows));
    ChooseCategory(*frame, kRetail);
    {
        vcl::TDialogScript script;
        script.Answer("Вы точно хотите импортировать данный прайс?", vcl::mrNo);
        frame->btnImport->Click();
        EXPECT_EQ(script.Problems(), "");
    }
    EXPECT_TRUE(Catalogue().empty()) << "a refused question imports nothing";
    {
        // A new script in its own block, so that this click is answered only by what is set here.
        vcl::TDialogScript script;
        script.Answer("Вы точно хотите импортировать данный прайс?", vcl::mrYes);
        frame->btnImport->Click();
        EXPECT_EQ(script.Problems(), "");
    }
    EXPECT_EQ(frame->memoLog->Lines()[0], "Импорт выполнен успешно");
    EXPECT_EQ(Catalogue(), (std::vector<std::string>{"Корма|K-10|Корм для кошек, 400 г|уп|1200.5|Розница импорт",
                                                     "Корма|K-10|Корм для кошек, 400 г|шт|95|Розница импорт",
                                                     "Вакцины|V-01|Нобивак DHPPi|доза|450|Розница импорт",
                                                     "Вакцины|V-02|Мультикан-8|доза|380|Розница импорт"}));
    EXPECT_TRUE(Query("select table_name from dbo.tmp_import_locks").empty()) << "released after the import";

    // the same codes again: the names, groups and prices change, nothing is made twice
    rows = {kPrice[0], {T("Прививки"), T("V-01"), T("Нобивак DHPPi 1 мл"), T("доза"), 470.0}};
    // V-01 is found by its code, so its name, group and price change in place. The materials the
    // second file doesn't mention keep their rows and prices.
    frame->ReadFile(Write("second.xls", rows));
    vcl::TDialogScript script;
    script.Answer("Вы точно хотите импортировать данный прайс?", vcl::mrYes);
    frame->btnImport->Click();
    EXPECT_EQ(Catalogue(), (std::vector<std::string>{"Корма|K-10|Корм для кошек, 400 г|уп|1200.5|Розница импорт",
                                                     "Корма|K-10|Корм для кошек, 400 г|шт|95|Розница импорт",
                                                     "Прививки|V-01|Нобивак DHPPi 1 мл|доза|470|Розница импорт",
                                                     "Вакцины|V-02|Мультикан-8|доза|380|Розница импорт"}));
    // Counted in the materials table directly, because a duplicate without a link would not pass
    // the joins of Catalogue().
    EXPECT_EQ(Query("select count(*) from dbo.SVC_MATERIALS where CodeMaterial = 'V-01'"),
              (std::vector<std::string>{"1"}));
}

TEST_F(MaterialsImportTest, TheFinalProceduresErrorIsLoggedAndShown) {
    Tfr_import_materials* frame = nullptr;
    auto form = Import(frame, "admin");
    frame->ReadFile(Write("clean.xlsx", {kPrice[0], kPrice[1]}));
    // The key is filled in, so the frame's own category check lets it through and the refusal
    // comes from the procedure on the server.
    ChooseCategory(*frame, "{CA7E0000-0000-4000-8000-0000000000FF}"); // no such category
    vcl::TDialogScript script;
    script.Answer("Вы точно хотите импортировать данный прайс?", vcl::mrYes);
    // Declining to see the text must not lose it: the message is still expected in the log.
    script.Answer("Ошибка выполнения запроса. Показать текст ошибки?", vcl::mrNo);
    frame->btnImport->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_TRUE(Logged(*frame, "Категория цены не найдена"));
    EXPECT_FALSE(Logged(*frame, "Импорт выполнен успешно"));
}

TEST_F(MaterialsImportTest, AnotherWorkstationIsRefusedWhileTheStagingTableIsHeld) {
    Tfr_import_materials* first = nullptr;
    auto firstForm = Import(first, "admin");
    first->ReadFile(Write("materials.xlsx", kPrice));
    const auto staged = Staged();
    ASSERT_EQ(staged.size(), 4u);

    Tfr_import_materials* second = nullptr;
    auto secondForm = Import(second, "petrov");
    // Without a category the click would stop at the coloured box and never reach the check for
    // the other user's import.
    ChooseCategory(*second, kRetail);
    {
        vcl::TDialogScript script;
        // Two answers for two refusals: one for the reading and one for the import button.
        script.Answer("Импорт в таблицу tmp_price_mat уже выполняет пользователь admin", vcl::mrOk);
        script.Answer("Импорт в таблицу tmp_price_mat уже выполняет пользователь admin", vcl::mrOk);
        second->ReadFile(Write("other.xlsx", {kPrice[0], kPrice[1]}));
        second->btnImport->Click();
        EXPECT_EQ(script.Problems(), "");
    }
    EXPECT_EQ(Staged(), staged) << "the refused reading did not empty the staging table";
    EXPECT_TRUE(Catalogue().empty());

    firstForm.reset(); // closing the window gives the table back
    second->ReadFile(Write("other.xlsx", {kPrice[0], kPrice[1]}));
    EXPECT_EQ(Staged(), (std::vector<std::string>{"Вакцины|V-01|Нобивак DHPPi|доза|450"}));
    // The lock row now carries the second login, and the one staged row has replaced the four of
    // the first user.
    EXPECT_EQ(Query("select login from dbo.tmp_import_locks"), (std::vector<std::string>{"petrov"}));
}

TEST_F(MaterialsImportTest, BothCataloguesOpenTheImportWindowOverTheirServer) {
    std::vector<std::string> shown;
    // Stands in for the modal call, so it sees the window at the moment the user would, with the
    // server set and the lists loaded. Returning mrCancel ends the call without an import.
    auto record = [&](vcl::TForm& window) {
        auto* import = dynamic_cast<Tfr_import_materials*>(window.FindComponent("fr_import_materials"));
        EXPECT_NE(import, nullptr);
        if (import) {
            EXPECT_EQ(import->RemoteServer(), &connection);
            // Gives "caption|1|1": the first 1 says that there are categories, the second is the
            // record count of the data set that holds the chosen one.
            shown.push_back(window.Caption() + "|" + std::to_string(import->clTabCategors->RecordCount() > 0) + "|" +
                            std::to_string(import->clsded->RecordCount()));
        }
        return vcl::mrCancel;
    };
    vcl::TForm host(nullptr);
    auto* catalogue = new common::Tfr_SPRAV_MATERIALOV_NEW(&host);
    catalogue->SetServer(&connection);
    catalogue->ShowDialog = record;
    catalogue->btnImport->Click();
    auto* older = new common::Tfr_MaterialsVariant(&host);
    older->SetServer(&connection);
    older->ShowDialog = record;
    older->btnImport->Click();
    EXPECT_EQ(shown, (std::vector<std::string>{"Импорт данных по материалам|1|1", "Импорт данных по материалам|1|1"}));
}

} // namespace
