// The prices of materials over the real server in-process on the reference database: the links of a
// material with their required fields and author, the price categories, the fixed prices read from real
// workbooks and saved only as numbers; and the catalogue opening these windows.

#include "common/catalog/MaterialPrices.h"
#include "common/catalog/Tfr_SPRAV_MATERIALOV_NEW.h"
#include "common/tests/ExecutorFixture.h"
#include "platform/office/tests/Fixtures.h"

#include "data/TClientDataSet.h"
#include "office/Automation.h"
#include "office/Workbook.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Grids.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using common::TMatEdismProperties;
using common::TmkFixedMaterialPrices;
using common::TSpravKategorPrices;

// The keys are fixed so that the tests can find a category or a link by its key after its name or
// price has changed.
constexpr const char* kRetail = "{CA7E0000-0000-4000-8000-0000000000B1}";
constexpr const char* kWholesale = "{CA7E0000-0000-4000-8000-0000000000B2}";
constexpr const char* kPiece = "{1B000000-0000-4000-8000-000000000001}";

// Gives the tests of links, categories and fixed prices one linked material, one without a link,
// two price categories and a known user. The tests drive the windows as a user would and then
// check the tables with queries of their own, so a list that only looks right does not pass.
class MaterialPricesTest : public common::testing::ExecutorTest {
protected:
    std::filesystem::path folder;

    void SetUp() override {
        ExecutorTest::SetUp();
        // Done before any test can read a workbook; the tests of fixed prices are built on this
        // set-up.
        office::RegisterAutomationClasses();
        folder = root / "material-prices";
        std::filesystem::create_directories(folder);
        const std::string c = std::string("'") + kClinic + "'";
        Exec(std::string("insert into dbo.cfgmat_listCategors (idCategor, NameCategor) values ('") + kRetail +
             "', N'Розница'), ('" + kWholesale + "', N'Опт')");
        Exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM) values (81, N'шт'), (82, N'уп')");
        // Ties the login "pricer" to the number 78, which the tests expect as the author of each
        // link they save.
        Exec("insert into dbo.mkuser (mklog, IDDOCTOR, NameDoc) values (N'pricer', 78, N'Петрова')");
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, Kind, idglobal_clinic, gl_id_svc_materials) "
             "values (9810, N'Бинт', 1, " + c + ", NEWID()), (9811, N'Вата', 1, " + c + ", NEWID())");
        // The link has no author at first, so finding 78 there after an edit proves that the edit
        // wrote it. "Вата", 9811, gets no link.
        Exec("insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, ID_EDISM, idglobal_Clinic, "
             "gl_id_svc_materials_comb, PRICE_MATERIALS, idCategor, idAvtor) values "
             "(9820, 9810, 81, " + c + ", '" + kPiece + "', 35, '" + kRetail + "', NULL)");
    }
    std::string Value(const std::string& select) {
        data::TClientDataSet ds;
        work->OpenQuery(select, "clPriceProbe", ds);
        EXPECT_EQ(work->GetErrorText(), "");
        return ds.Active() && !ds.IsEmpty() ? ds.Fields()[0].AsString() : std::string("<none>");
    }
    // Returns the window that owns the frame and hands the frame out through links, which is valid
    // only while the caller keeps the window. Login, clinic and material are set before LoadData,
    // so that the first load already works with them.
    std::unique_ptr<vcl::TForm> NewLinks(TMatEdismProperties*& links, int material) {
        auto window = std::make_unique<vcl::TForm>(nullptr);
        links = new TMatEdismProperties(window.get());
        links->RemoteServer = &connection;
        links->Login = "pricer";
        links->ClinicId = kClinic;
        links->MaterialId = material;
        links->LoadData();
        return window;
    }
    // Searches the texts of the commands that passed the connection since the list was last
    // cleared, so a test that asks about one step has to clear it before that step.
    bool RanBatchHolding(const std::string& text) const {
        for (const auto& t : connection.proxy->commandTexts)
            if (t.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(MaterialPricesTest, TheLinksOfAMaterialWithTheirLookUps) {
    TMatEdismProperties* links = nullptr;
    auto window = NewLinks(links, 9810);
    auto& grid = *links->DBGridEh1;
    ASSERT_EQ(grid.ColumnCount(), 11);
    EXPECT_EQ(grid.Columns(0).TitleCaption(), "Ед.Измерения");
    EXPECT_EQ(grid.Columns(4).TitleCaption(), "Наценка|Применять");
    EXPECT_EQ(grid.Columns(10).TitleCaption(), "Дата и время последнего изменения");
    ASSERT_EQ(links->clLoadData->RecordCount(), 1);
    // The link stores only the keys 81 and kRetail; the names shown come from the lists of units
    // and categories.
    EXPECT_EQ(links->clLoadData->FieldByName("N_E").AsString(), "шт");
    EXPECT_EQ(links->clLoadData->FieldByName("NameCategor").AsString(), "Розница");
    // Here the whole list of units is offered, including "уп", to which the material has no link
    // yet; otherwise a link to a new unit could not be made.
    EXPECT_TRUE(links->Units().Locate("N_E", "уп"));
    EXPECT_EQ(links->Categories().RecordCount(), 2);
    EXPECT_TRUE(links->Taxes().Locate("text_LIBFPTR_PARAM_TAX_TYPE", "НДС 20%"));
    // another material's window lists nothing
    TMatEdismProperties* other = nullptr;
    auto second = NewLinks(other, 9811);
    EXPECT_EQ(other->clLoadData->RecordCount(), 0);
}

TEST_F(MaterialPricesTest, ANewLinkNeedsUnitCategoryAndPriceAndCarriesItsAuthor) {
    TMatEdismProperties* links = nullptr;
    auto window = NewLinks(links, 9811);
    // Action 1 opens the panel with a new row, already filled with what the user is not asked for:
    // the material, the author and the time of the change.
    links->EditRecord(1);
    ASSERT_TRUE(links->rzEditPanel->Visible());
    EXPECT_EQ(links->rzLabelEdPan1->Caption(), "Вставка");
    auto& row = *links->clEditData;
    ASSERT_EQ(row.State(), data::TDataSetState::dsInsert);
    EXPECT_EQ(row.FieldByName("id_svc_materials").AsInteger(), 9811);
    // Nobody typed this number: it was found from the login given in NewLinks.
    EXPECT_EQ(row.FieldByName("idAvtor").AsInteger(), 78);
    EXPECT_FALSE(row.FieldByName("DTLastChange").IsNull());
    // Only the unit is filled in, so of the three required fields two are still missing at the
    // first click.
    row.FieldByName("ID_EDISM").SetAsInteger(82);
    // no category, no price: nothing is written and the empty editors turn red
    links->RzButton1->Click();
    // The refused save leaves the row open for insert, so the user can complete it. The test does
    // the same below, on the same row, and clicks again.
    EXPECT_EQ(row.State(), data::TDataSetState::dsInsert);
    EXPECT_EQ(links->Editor->lcbCategor->Color(), vcl::clRed);
    EXPECT_EQ(links->Editor->edPrice->Color(), vcl::clRed);
    EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIALS = 9811"), "0");
    row.FieldByName("idCategor").SetAsString(kWholesale);
    row.FieldByName("PRICE_MATERIALS").SetAsFloat(120.5);
    links->RzButton1->Click();
    // One query checks all that was saved at once, so a count of 1 means a single row meets each
    // condition. The key above 9820 shows that the new link got a number of its own past the
    // existing one.
    EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIALS = 9811 and ID_EDISM = 82 and "
                    "PRICE_MATERIALS = 120.5 and idAvtor = 78 and idglobal_Clinic = '" + std::string(kClinic) +
                    "' and ID_SVC_MATERIAL_COMB > 9820 and DTLastChange is not null"),
              "1");
    EXPECT_EQ(links->clLoadData->RecordCount(), 1) << "the list reloaded";
    EXPECT_FALSE(links->rzEditPanel->Visible());
}

TEST_F(MaterialPricesTest, AnEditedLinkRecordsTheUserEvenWhenOnlyThePeriodChanges) {
    TMatEdismProperties* links = nullptr;
    auto window = NewLinks(links, 9810);
    links->EditRecord(2);
    auto& row = *links->clEditData;
    ASSERT_EQ(row.State(), data::TDataSetState::dsEdit);
    EXPECT_EQ(links->rzLabelEdPan1->Caption(), "Редактирование");
    // The end of the period is the only field touched, so a save that noted the author only with a
    // new price would leave it empty.
    row.FieldByName("DTEND").SetAsDateTime(rtl::EncodeDate(2030, 1, 31));
    links->RzButton1->Click();
    // The author was NULL in the set-up, so 78 can only come from this save.
    EXPECT_EQ(Value("select idAvtor from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIAL_COMB = 9820"), "78");
    EXPECT_EQ(Value("select PRICE_MATERIALS from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIAL_COMB = 9820"), "35");
    // The cast drops the time of day, so the check holds whichever time is stored with the date.
    EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIAL_COMB = 9820 and "
                    "CAST(DTEND AS date) = '20300131'"),
              "1");
}

TEST_F(MaterialPricesTest, DeletingALinkAsksFirst) {
    TMatEdismProperties* links = nullptr;
    auto window = NewLinks(links, 9810);
    // The refusal has to come first: it must leave the link in place for the second round to ask
    // again and delete it.
    for (int answer : {vcl::mrNo, vcl::mrYes}) {
        vcl::TDialogScript script;
        script.Answer("Вы хотите удалить связку?", answer);
        links->EditRecord(3);
        EXPECT_EQ(script.Problems(), "");
    }
    EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIAL_COMB = 9820"), "0");
    EXPECT_EQ(links->clLoadData->RecordCount(), 0);
    // an empty list asks nothing
    vcl::TDialogScript none;
    // The script holds no answers, so a question asked here would have nothing to answer it.
    links->EditRecord(3);
    EXPECT_EQ(none.Problems(), "");
}

TEST_F(MaterialPricesTest, PriceCategoriesAreMadeRenamedAndDeletedOnlyWhenUnused) {
    vcl::TForm window(nullptr);
    auto* categories = new TSpravKategorPrices(&window);
    categories->RemoteServer = &connection;
    categories->LoadData();
    ASSERT_EQ(categories->DBGridEh1->ColumnCount(), 2);
    EXPECT_EQ(categories->DBGridEh1->Columns(0).TitleCaption(), "Наименование категории цены");
    // The first row after loading is "Опт", although "Розница" was inserted first.
    EXPECT_EQ(categories->clLoadData->FieldByName("NameCategor").AsString(), "Опт") << "ordered by name";

    categories->EditRecord(1);
    // The apostrophe tests the quoting: unescaped, it would end the string in the SQL text. The
    // query below doubles it for the same reason.
    categories->clEditData->FieldByName("NameCategor").SetAsString("Клубная д'Арк");
    categories->clEditData->FieldByName("isSystem").SetAsBoolean(true);
    categories->RzButton1->Click();
    EXPECT_EQ(Value("select count(*) from dbo.cfgmat_listCategors where NameCategor = N'Клубная д''Арк' and isSystem = 1"),
              "1");
    ASSERT_TRUE(categories->clLoadData->Locate("NameCategor", "Опт"));
    categories->EditRecord(2);
    // Edit does nothing on a data set that is already being edited, so the call is harmless
    // whichever state EditRecord left.
    categories->clEditData->Edit();
    categories->clEditData->FieldByName("NameCategor").SetAsString("Оптовая");
    categories->RzButton1->Click();
    // Looking the row up by its key proves that the category was renamed in place, which matters
    // because links refer to it by that key.
    EXPECT_EQ(Value(std::string("select NameCategor from dbo.cfgmat_listCategors where idCategor = '") + kWholesale + "'"),
              "Оптовая");

    // "Розница" is used by a link: the delete is refused and the refusal offered
    ASSERT_TRUE(categories->clLoadData->Locate("NameCategor", "Розница"));
    {
        // The script has a block of its own, so it is gone before the next one, with other
        // answers, is set up.
        vcl::TDialogScript script;
        // The refusal may also bring plain messages, which have no question to answer; they are
        // accepted so that only the two questions below have to be scripted.
        script.SetAcceptPlainMessages(true);
        script.Answer("Удалить запись?", vcl::mrYes).Answer("Показать текст ошибки?", vcl::mrNo);
        categories->EditRecord(3);
        EXPECT_EQ(script.Problems(), "");
    }
    // The confirmed delete must leave the category in place, as link 9820 still refers to it.
    EXPECT_EQ(Value(std::string("select count(*) from dbo.cfgmat_listCategors where idCategor = '") + kRetail + "'"), "1");
    // "Оптовая" is used by no link, so the same steps now succeed with a single question.
    ASSERT_TRUE(categories->clLoadData->Locate("NameCategor", "Оптовая"));
    vcl::TDialogScript script;
    script.Answer("Удалить запись?", vcl::mrYes);
    categories->EditRecord(3);
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Value(std::string("select count(*) from dbo.cfgmat_listCategors where idCategor = '") + kWholesale + "'"),
              "0");
}

TEST(FixedPriceCells, TheCellIsCutAtRoublesAndWrittenOnlyAsANumber) {
    struct Case {
        const char* cell;
        const char* shown;
        const char* literal; // nullptr: no number
    };
    // "1 200,50руб." is cut to "1 200,50", and then loses its space and turns the comma into a
    // point: "1200.50". "1,2,3" has two commas and "12abc" letters, so neither is taken as a
    // number, not even in part. A cell with nothing before "руб" is left empty and gives no number
    // either.
    for (const Case& k : {Case{"150 руб", "150 ", "150"}, Case{"1 200,50руб.", "1 200,50", "1200.50"},
                          Case{"99.9", "99.9", "99.9"}, Case{"-5", "-5", "-5"}, Case{"", "", nullptr},
                          Case{"руб", "", nullptr}, Case{"1; DROP TABLE x", "1; DROP TABLE x", nullptr},
                          Case{"1,2,3", "1,2,3", nullptr}, Case{"12abc", "12abc", nullptr}}) {
        SCOPED_TRACE(k.cell);
        // The cut keeps the blank before the word, as in "150 ", and PriceLiteral has to cope with
        // it. The two steps are chained here in the order in which an import and a save use them.
        const std::string shown = common::CutBeforeRoubles(k.cell);
        EXPECT_EQ(shown, k.shown);
        const auto literal = common::PriceLiteral(shown);
        if (k.literal) {
            ASSERT_TRUE(literal.has_value());
            EXPECT_EQ(*literal, k.literal);
        } else {
            EXPECT_FALSE(literal.has_value());
        }
    }
}

// Adds the window of fixed prices to the material set-up. A test writes a workbook with Write,
// reads it into the grid with ReadFile, saves the grid, and then checks the table with Saved and
// the messages with Logged.
class FixedPricesTest : public MaterialPricesTest {
protected:
    // GoogleTest builds a new fixture object for each test, so each one gets a fresh window.
    std::unique_ptr<vcl::TForm> window = std::make_unique<vcl::TForm>(nullptr);
    TmkFixedMaterialPrices* prices = nullptr;

    void SetUp() override {
        MaterialPricesTest::SetUp();
        prices = new TmkFixedMaterialPrices(window.get());
        prices->RemoteServer = &connection;
        // The clinic is set on the frame's SQLWork, before the first load.
        prices->SQLWork->ClinicId = kClinic;
        prices->LoadData();
    }
    void TearDown() override {
        // Frees the frame while the connection it points to still exists.
        window.reset();
        MaterialPricesTest::TearDown();
    }
    // Writes the rows in the format that the extension asks for and returns the path. Both
    // branches take the same zero-based rows, so rows[1][3] ends up in the cell D2 in either
    // format.
    std::string Write(const std::string& name, const std::vector<std::vector<rtl::Variant>>& rows) {
        const auto file = folder / name;
        if (file.extension() == ".xls") {
            std::vector<office::test::XlsCell> cells;
            // Empty values are skipped, so the cell is absent from the file instead of holding an
            // empty text, as when a user leaves it blank.
            for (std::size_t r = 0; r < rows.size(); ++r)
                for (std::size_t c = 0; c < rows[r].size(); ++c)
                    if (!rows[r][c].IsEmpty()) cells.push_back({static_cast<int>(r), static_cast<int>(c), rows[r][c]});
            office::test::WriteXls(file, "Цены", cells);
        } else {
            office::Workbook book;
            // Uses the sheet that a new workbook may already have and adds one only if there is
            // none, so the data is on the first sheet in both cases.
            auto& sheet = book.SheetCount() > 0 ? book.Sheet(0) : book.AddSheet("Цены");
            for (std::size_t r = 0; r < rows.size(); ++r)
                for (std::size_t c = 0; c < rows[r].size(); ++c)
                    if (!rows[r][c].IsEmpty())
                        sheet.SetValue(static_cast<int>(r) + 1, static_cast<int>(c) + 1, rows[r][c]);
            book.Save(file);
        }
        return file.string();
    }
    // Reads the table itself and not the frame's list. The order by name makes the result
    // comparable, and a missing unit shows as nothing between the slashes.
    std::vector<std::string> Saved() {
        data::TClientDataSet ds;
        work->OpenQuery("select NameFixMaterial, NameFixEdism, FixPrice from dbo.repl_aa_fixed_materials "
                        "order by NameFixMaterial",
                        "clFixedProbe", ds);
        std::vector<std::string> v;
        for (ds.First(); !ds.Eof(); ds.Next())
            v.push_back(ds.Fields()[0].AsString() + "/" + ds.Fields()[1].AsString() + "/" + ds.Fields()[2].AsString());
        return v;
    }
    // Looks for a part of a line, so the expected text may leave out what the log puts before or
    // after it.
    bool Logged(const std::string& text) const {
        for (const auto& line : prices->Log.ToVector())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

// The first row is a heading. Rows 1 and 2 are good apart from the way the price is written, row 3
// lacks the unit, row 4 the name, and row 5 has a price that is no number. The apostrophe in row 2
// tests the quoting on the way to the database.
const std::vector<std::vector<rtl::Variant>> kFixedRows = {
    {std::string("№"), std::string("Материал"), std::string("Ед."), std::string("Цена")},
    {1.0, std::string("Бинт"), std::string("шт"), std::string("150 руб")},
    {2.0, std::string("Вата д'Арк"), std::string("уп"), std::string("1 200,50руб.")},
    {3.0, std::string("Шприц"), rtl::Variant(), 12.5},
    {4.0, rtl::Variant(), std::string("шт"), 10.0},
    {5.0, std::string("Игла"), std::string("шт"), std::string("1; DROP TABLE x")},
};

TEST_F(FixedPricesTest, AWorkbookIsReadIntoTheGridAndOnlyNumbersAreSaved) {
    // Both formats must give the same grid, the same messages and the same saved rows.
    for (const char* name : {"fixed.xlsx", "fixed.xls"}) {
        SCOPED_TRACE(name);
        // The table and the log still hold the results of the previous format, which would let the
        // second round pass without doing anything.
        Exec("delete from dbo.repl_aa_fixed_materials");
        prices->Log.Clear();
        prices->ReadFile(Write(name, kFixedRows));
        auto& grid = *prices->sgFile;
        // One row of titles and five rows of data; the rows with faults stay in the grid as well.
        ASSERT_EQ(grid.RowCount(), 6);
        EXPECT_EQ(grid.Cells(1, 0), "Наименование материала") << "the titles stay; sheet row 1 is not read";
        EXPECT_EQ(grid.Cells(0, 1), "1");
        EXPECT_EQ(grid.Cells(1, 1), "Бинт");
        // The price is cut at "руб" while the file is read, so the user sees the cut text before
        // saving.
        EXPECT_EQ(grid.Cells(3, 1), "150 ");
        EXPECT_EQ(grid.Cells(3, 2), "1 200,50");
        EXPECT_EQ(grid.Cells(3, 3), "12,5") << "a number cell as the program shows it";
        EXPECT_TRUE(prices->rzEditPanel->Visible());
        // The numbers in the messages are those of the data rows, without the heading: "Шприц" is
        // row 3 and the nameless row is 4. These messages come from reading, before anything is
        // saved.
        EXPECT_TRUE(Logged("Не указана Ед. измерения в строке 3 -> "));
        EXPECT_TRUE(Logged("Пустое наименование в строке 4"));

        // From here on only the commands of the save are recorded, which the check for "DROP"
        // relies on.
        connection.proxy->commandTexts.clear();
        vcl::TDialogScript script;
        script.Answer("Показать текст ошибки?", vcl::mrNo); // the row without a name is refused
        prices->SaveFixedPricesFromGrid();
        EXPECT_EQ(script.Problems(), "");
        // Rows 1 to 3 are stored, "Шприц" with an empty unit, since a missing unit is only
        // reported. "1 200,50" arrives as 1200.5. Row 4 is refused for its missing name, and row 5
        // is left out for its price.
        EXPECT_EQ(Saved(), (std::vector<std::string>{"Бинт/шт/150", "Вата д'Арк/уп/1200.5", "Шприц//12.5"}));
        EXPECT_TRUE(Logged("в строке 5 -> 1; DROP TABLE x"));
        EXPECT_FALSE(RanBatchHolding("DROP")) << "a cell that is no number never reaches the server";
        EXPECT_FALSE(prices->rzEditPanel->Visible());
        // The list holds the three saved rows, so it was loaded again after the save.
        EXPECT_EQ(prices->clLoadData->RecordCount(), 3);
    }
}

TEST_F(FixedPricesTest, SavingBeforeAnyImportRunsNothingAndTheDeletesAskOnlyForAll) {
    // Nothing was imported, so the grid has no data rows and the save must end without sending an
    // insert.
    prices->SaveFixedPricesFromGrid();
    EXPECT_FALSE(RanBatchHolding("FixPricesAdd"));
    // "Бинт" and "шт" match a material and a unit of the set-up, so both flags of that row must be
    // true.
    Exec("insert into dbo.repl_aa_fixed_materials (idfixed, NameFixMaterial, NameFixEdism, FixPrice, dtput) values "
         "(NEWID(), N'Бинт', N'шт', 10, GETDATE()), (NEWID(), N'Чужой', N'кг', 20, GETDATE())");
    prices->LoadData();
    ASSERT_EQ(prices->clLoadData->RecordCount(), 2);
    EXPECT_TRUE(prices->clLoadData->FieldByName("isHaveNameMaterial").AsBoolean()) << "Бинт is a material";
    EXPECT_TRUE(prices->clLoadData->FieldByName("isHaveNameEdism").AsBoolean());
    {
        vcl::TDialogScript none; // "Удалить позицию" asks nothing
        // The current row after the load is "Бинт", as the checks just above show, so "Чужой" is
        // the one that remains.
        prices->DeleteCurrent();
        EXPECT_EQ(none.Problems(), "");
    }
    EXPECT_EQ(Saved(), (std::vector<std::string>{"Чужой/кг/20"}));
    // Refusing first shows that the question is asked again and the list not yet emptied; only the
    // second answer clears it.
    for (int answer : {vcl::mrNo, vcl::mrYes}) {
        vcl::TDialogScript script;
        script.Answer("очистить весь фикcированный список", answer);
        prices->DeleteAll();
        EXPECT_EQ(script.Problems(), "");
    }
    EXPECT_TRUE(Saved().empty());
}

TEST_F(MaterialPricesTest, TheCatalogueOpensThePriceWindows) {
    vcl::TForm form(nullptr);
    auto* catalogue = new common::Tfr_SPRAV_MATERIALOV_NEW(&form);
    catalogue->SetServer(&connection);
    catalogue->ClinicId = kClinic;
    catalogue->Login = "pricer";
    std::vector<std::string> shown;
    // Runs in place of the modal display and notes the captions in the order of opening. Only the
    // first of the three windows holds a TMatEdismProperties, and there it checks that the
    // material of the current row was passed and its single link loaded.
    catalogue->ShowDialog = [&](vcl::TForm& window) {
        shown.push_back(window.Caption());
        for (int i = 0; i < window.ComponentCount(); ++i)
            if (auto* links = dynamic_cast<TMatEdismProperties*>(window.Components(i))) {
                EXPECT_EQ(links->MaterialId, 9810);
                EXPECT_EQ(links->clLoadData->RecordCount(), 1);
            }
        return vcl::mrOk;
    };
    catalogue->LoadMaterials();
    // The window of links opens for the current row, so the cursor has to be on "Бинт" before the
    // key is sent.
    ASSERT_TRUE(catalogue->List().Locate("NameMaterial", "Бинт"));
    int key = vcl::VK_F1;
    // F1 opens the links of the current material, in a window whose caption is the material's
    // name.
    catalogue->GridKeyUp(catalogue->Grid, key, 0);
    catalogue->GridMenuItem("Настройки|Категории цен")->Click();
    catalogue->GridMenuItem("Настройки|Список фиксированных цен")->Click();
    // Comparing the whole list also proves that each step opened exactly one window.
    EXPECT_EQ(shown, (std::vector<std::string>{"Бинт", "Настройка категории цен", "Список фиксированных цен"}));
}

} // namespace
