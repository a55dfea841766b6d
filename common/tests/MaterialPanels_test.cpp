// The catalogue's panels of the current material over the real server in-process on the reference
// database: the barcodes with their editing, the services whose norms use the material, the rests on the
// stocks, the shelf map, the month history of receipts, the shelf choice and the duplicates by name.

#include "common/catalog/MaterialPanels.h"
#include "common/catalog/MaterialUnits.h"
#include "common/catalog/Tfr_SPRAV_MATERIALOV_NEW.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "rtl/Strings.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using common::Tfr_SPRAV_MATERIALOV_NEW;

// The panels are reached the way a user reaches them, through a key or a menu item of a catalogue
// whose current row is "Бинт". Each test adds the rows its panel reads, opens it, and compares the
// list with those rows or the database with what was edited.
class MaterialPanelsTest : public common::testing::ExecutorTest {
protected:
    // Owns the catalogue, so resetting it destroys the catalogue together with the window.
    std::unique_ptr<vcl::TForm> form;
    // Not owned here; it is valid only between SetUp and the reset of form in TearDown.
    Tfr_SPRAV_MATERIALOV_NEW* catalogue = nullptr;

    void SetUp() override {
        ExecutorTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        Exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM) values (61, N'шт'), (62, N'уп')");
        // Both names occur twice. The two "Вата" belong to the clinic and are duplicates of each
        // other, while the second "Бинт", 9873, belongs to another clinic and must not be mixed up
        // with 9870.
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, Kind, idglobal_clinic, gl_id_svc_materials) "
             "values (9870, N'Бинт', 1, " + c + ", NEWID()), (9871, N'Вата', 1, " + c + ", NEWID()), "
             "(9872, N'Вата', 1, " + c + ", NEWID()), (9873, N'Бинт', 1, '{7B2E3F4A-1C8D-4F66-8B4C-2D3E4F5A6B71}', NEWID())");
        // Only 9870 is linked to a unit, "шт". The other materials have no link, which the test of
        // a new barcode for 9871 relies on.
        Exec("insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, ID_EDISM, idglobal_Clinic, "
             "gl_id_svc_materials_comb, PRICE_MATERIALS) values (9880, 9870, 61, " + c + ", NEWID(), 10)");
        Exec("insert into dbo.repl_SCodeMaterials (id_SCode, idglobal_Clinic, id_svc_materials, id_edism, S_Code, idCodeUni) "
             "values (NEWID(), " + c + ", 9870, 61, N'4600001', NEWID())");
        form = std::make_unique<vcl::TForm>(nullptr);
        catalogue = new Tfr_SPRAV_MATERIALOV_NEW(form.get());
        catalogue->SetServer(&connection);
        catalogue->ClinicId = kClinic;
        catalogue->LoadMaterials();
        // The panels take the material of the current row, so the cursor is placed on "Бинт"
        // before each test. If the row is not found, the set-up fails fatally and the test body
        // does not run.
        ASSERT_TRUE(catalogue->List().Locate("NameMaterial", "Бинт"));
    }
    void TearDown() override {
        // The catalogue holds a pointer to the fixture's connection, so it has to go before the
        // base fixture is torn down.
        form.reset();
        ExecutorTest::TearDown();
    }
    // The rows of a list as "a|b|..." over the fields of its columns, after checking that the result
    // carries every column's field.
    static std::vector<std::string> Rows(common::Tfr_listSystemModuls& list) {
        std::vector<std::string> rows;
        data::TClientDataSet& ds = *list.clLoadData;
        // A fatal ASSERT is allowed only in functions that return void, so the failure is recorded
        // with EXPECT and the inactive data set is left by the return below.
        EXPECT_TRUE(ds.Active());
        if (!ds.Active()) return rows;
        vcl::TDBGridEh& grid = *list.DBGridEh1;
        // A column bound to a field that the result lacks would show as blank, so each column is
        // checked by name and the message tells which one failed.
        for (int i = 0; i < grid.ColumnCount(); ++i)
            EXPECT_NE(ds.FindField(grid.Columns(i).FieldName()), nullptr) << grid.Columns(i).FieldName();
        for (ds.First(); !ds.Eof(); ds.Next()) {
            std::string row;
            // The separator depends on the column's index, so an empty value still keeps its
            // place, as in "a||c". A column whose field is missing adds nothing at all.
            for (int i = 0; i < grid.ColumnCount(); ++i)
                if (data::TField* f = ds.FindField(grid.Columns(i).FieldName()))
                    row += (i ? "|" : "") + f->AsString();
            rows.push_back(row);
        }
        return rows;
    }
    // The first component of the class that the window owns.
    template <class List> static List* ListIn(vcl::TForm& window) {
        for (int i = 0; i < window.ComponentCount(); ++i)
            if (auto* l = dynamic_cast<List*>(window.Components(i))) return l;
        return nullptr;
    }
    std::string Value(const std::string& select) {
        data::TClientDataSet ds;
        work->OpenQuery(select, "clPanelsProbe", ds);
        EXPECT_EQ(work->GetErrorText(), "");
        return ds.Active() && !ds.IsEmpty() ? ds.Fields()[0].AsString() : std::string("<none>");
    }
};

TEST_F(MaterialPanelsTest, F4ShowsTheBarcodesAndANewOneGetsTwoNewKeys) {
    int key = vcl::VK_F4;
    // The key handler is called directly, without a keyboard message, and the panel it opens is
    // then fetched from the catalogue.
    catalogue->GridKeyUp(catalogue->Grid, key, 0);
    auto& panel = common::BarcodesPanel(*catalogue);
    EXPECT_TRUE(panel.Visible());
    EXPECT_EQ(panel.Caption(), "Справочник штрих кодов - Бинт");
    EXPECT_EQ(panel.PanelWidth(), 800);
    EXPECT_EQ(panel.PanelHeight(), 400);
    auto& list = *panel.list;
    ASSERT_EQ(list.clLoadData->RecordCount(), 1);
    EXPECT_EQ(list.clLoadData->FieldByName("S_Code").AsString(), "4600001");
    EXPECT_EQ(list.clLoadData->FieldByName("N_E").AsString(), "шт");

    // EditRecord takes the action as a number: 1 inserts, 2 edits and 3 deletes, as the steps of
    // this test show.
    list.EditRecord(1);
    ASSERT_EQ(list.clEditData->State(), data::TDataSetState::dsInsert);
    // Two units were added to the list of units, but 9870 is linked only to "шт", so just that one
    // may be offered.
    EXPECT_EQ(list.Units().RecordCount(), 1) << "only the units of the material's links";
    // Both keys are read before saving, so that the query below can prove that the stored row
    // carries these very values and not ones made later.
    const std::string scode = list.clEditData->FieldByName("id_SCode").AsString();
    const std::string uni = list.clEditData->FieldByName("idCodeUni").AsString();
    EXPECT_FALSE(scode.empty());
    EXPECT_FALSE(uni.empty());
    EXPECT_NE(scode, uni);
    list.clEditData->FieldByName("id_edism").SetAsInteger(61);
    list.clEditData->FieldByName("S_Code").SetAsString("4600002");
    // The button writes the row and reloads the list, which is why the list grows from one record
    // to two without another call.
    list.RzButton1->Click();
    EXPECT_EQ(Value("select count(*) from dbo.repl_SCodeMaterials where id_svc_materials = 9870 and S_Code = N'4600002' "
                    "and id_SCode = '" + scode + "' and idCodeUni = '" + uni + "'"),
              "1");
    EXPECT_EQ(list.clLoadData->RecordCount(), 2);

    // The reload may leave the cursor on either of the two rows, so the new one is looked up
    // before it is edited.
    ASSERT_TRUE(list.clLoadData->Locate("S_Code", "4600002"));
    list.EditRecord(2);
    list.clEditData->FieldByName("S_Code").SetAsString("4600003");
    list.RzButton1->Click();
    // The row is found by the key noted at the insert, so this also proves that editing the code
    // changed the same row and did not add another.
    EXPECT_EQ(Value("select S_Code from dbo.repl_SCodeMaterials where id_SCode = '" + scode + "'"), "4600003");

    ASSERT_TRUE(list.clLoadData->Locate("S_Code", "4600003"));
    // The refusal comes first, because the row has to survive it for the second round to delete
    // it. Of the two barcodes one must be left: a delete that ignored the answer would remove one
    // in each round and leave none.
    for (int answer : {vcl::mrNo, vcl::mrYes}) {
        vcl::TDialogScript script;
        // The script answers the question in place of a user and lives for one round, so each
        // answer is checked on its own.
        script.Answer("Вы хотите удалить связку со штрих кодом?", answer);
        list.EditRecord(3);
        EXPECT_EQ(script.Problems(), "");
    }
    EXPECT_EQ(Value("select count(*) from dbo.repl_SCodeMaterials where id_svc_materials = 9870"), "1");
}

TEST_F(MaterialPanelsTest, AMaterialWithoutLinksOffersNoUnitForANewBarcode) {
    // The material is passed by its key while the current row of the catalogue is still "Бинт".
    // The new row must therefore carry 9871, the key passed, and not 9870.
    common::ShowMaterialBarcodes(*catalogue, 9871);
    auto& list = *common::BarcodesPanel(*catalogue).list;
    EXPECT_EQ(list.clLoadData->RecordCount(), 0);
    list.EditRecord(1);
    // The units come from the links of the material. Without a link the list is empty, although
    // the insert itself is still opened.
    EXPECT_EQ(list.Units().RecordCount(), 0);
    EXPECT_EQ(list.clEditData->FieldByName("id_svc_materials").AsInteger(), 9871);
}

TEST_F(MaterialPanelsTest, TheServicesWindowAndTheRests) {
    const std::string c = std::string("'") + kClinic + "'";
    // The second service is a child of the first through ID_SVC_SERVICES_P, and the parent's name
    // is what the window shows as NameGroup.
    Exec("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, NameServices, CodeServicesFull, ID_SVC_SERVICES_P, idglobal_clinic) "
         "values (9890, N'Перевязки', NULL, NULL, " + c + "), (9891, N'Перевязка лапы', N'P-1', 9890, " + c + ")");
    // The norm names link 9880, not a material, so the window has to go from material 9870 through
    // its links to the services.
    Exec("insert into dbo.SVC_MaterialConsumptionRate (ID_SVC_SERVICES, ID_SVC_MATERIAL_COMB, MCOUNT) values (9891, 9880, 1)");
    Exec("insert into dbo.repl_AA_D_SCLADTREE (idglobal_clinic, ID_SCLAD, N_SCLAD) values (" + c + ", 9895, N'Основной')");
    // Two rests in "шт" on one stock add up to 3 + 4.5 = 7.5. The 100 in "уп" is there to be left
    // out, since the current row is in "шт".
    Exec("insert into dbo.AA_D_MATERDOCUMS (ID_SVC_MATERIALS, ID_EDISM, ID_PSTOCK, REST) values "
         "(9870, 61, 9895, 3), (9870, 61, 9895, 4.5), (9870, 62, 9895, 100)");
    std::string caption;
    std::vector<std::string> services;
    // Collects the rows while the window exists, as the data set belongs to a list inside it. The
    // captured strings are locals of the test and outlive the click that runs this.
    catalogue->ShowDialog = [&](vcl::TForm& window) {
        caption = window.Caption();
        for (int i = 0; i < window.ComponentCount(); ++i)
            if (auto* l = dynamic_cast<common::TmkListServicesOfUseCurrentMaterial*>(window.Components(i)))
                for (l->clLoadData->First(); !l->clLoadData->Eof(); l->clLoadData->Next())
                    services.push_back(l->clLoadData->FieldByName("CodeServicesFull").AsString() + " " +
                                       l->clLoadData->FieldByName("NameServices").AsString() + " / " +
                                       l->clLoadData->FieldByName("NameGroup").AsString());
        return vcl::mrOk;
    };
    catalogue->GridMenuItem("Показать список услуг, в которые входит материал по нормам")->Click();
    EXPECT_EQ(caption, "Список услуг, в которые входит материал по нормам расхода");
    EXPECT_EQ(services, (std::vector<std::string>{"P-1 Перевязка лапы / Перевязки"}));

    // The rests open as a panel of the catalogue and not through ShowDialog, so they are read
    // after the click.
    catalogue->GridMenuItem("Показать остатки материала на складах")->Click();
    auto& rests = common::RestsPanel(*catalogue);
    EXPECT_EQ(rests.Caption(), "Остатки на складах по : Бинт шт");
    // One record for the two receipts shows that the rests are grouped by stock.
    ASSERT_EQ(rests.list->clLoadData->RecordCount(), 1);
    EXPECT_EQ(rests.list->clLoadData->FieldByName("NameStock").AsString(), "Основной");
    EXPECT_DOUBLE_EQ(rests.list->clLoadData->FieldByName("CMAX").AsFloat(), 7.5) << "only the unit of the row";
}

TEST_F(MaterialPanelsTest, ADuplicateGoesIntoTheFindBoxWithoutAFind) {
    catalogue->GridMenuItem("Дополнительно|Показать дубли по наименованию")->Click();
    auto& panel = common::DoublesPanel(*catalogue);
    EXPECT_EQ(panel.Caption(), "Список дублей материалов по наименованию");
    auto& list = *panel.list;
    // Two "Вата" of the clinic make one record with cnt 2. "Бинт" occurs once in the clinic and
    // once elsewhere, so it does not reach two.
    ASSERT_EQ(list.clLoadData->RecordCount(), 1) << "another clinic's Бинт is no duplicate";
    EXPECT_EQ(list.clLoadData->FieldByName("NameMaterial").AsString(), "Вата");
    EXPECT_EQ(list.clLoadData->FieldByName("cnt").AsInteger(), 2);
    // Clears the commands recorded so far, so that the check at the end sees only what the double
    // click sends.
    connection.proxy->commandTexts.clear();
    // The handler is called directly with the grid as its sender. It puts the name into the find
    // box, and starting the find is left to the user.
    list.DBGridEh1->OnDblClick(list.DBGridEh1);
    EXPECT_EQ(catalogue->edFind->Text(), "Вата");
    EXPECT_TRUE(connection.proxy->commandTexts.empty()) << "no find started";
}

// Бинт lies on one shelf of each of two racks standing on two stocks; Вата on a third shelf; a rack of
// another clinic holding Бинт is not the catalogue's.
TEST_F(MaterialPanelsTest, TheShelfMapListsTheShelvesOfTheClinicsRacksThatHoldTheMaterial) {
    const std::string c = std::string("'") + kClinic + "'";
    // A known key takes the place of the generated one, because the text of the query is compared
    // below letter by letter. The quotes are part of the string, ready for use in SQL.
    const std::string bint = "'{5C0E1A2B-3C4D-4E5F-8A9B-0C1D2E3F4A51}'";
    Exec("update dbo.SVC_MATERIALS set gl_id_svc_materials = " + bint + " where ID_SVC_MATERIALS = 9870");
    Exec("insert into dbo.repl_AA_D_SCLADTREE (idglobal_clinic, ID_SCLAD, N_SCLAD) values (" + c +
         ", 9895, N'Основной'), (" + c + ", 9896, N'Процедурная')");
    // The racks are inserted in the opposite order to the expected one: "Левый" stands on
    // "Процедурная", "У окна" on "Основной". The third rack stands on stock 9895 too but has
    // another clinic's key, so the clinic must be checked on the rack and not just on the stock.
    Exec("insert into dbo.repl_stock_stels (id_stockStel, id_Stock, idglobal_clinic, PosNomber, "
         "Name_stockStel) values "
         "('{A0000000-0000-4000-8000-000000000001}', 9896, " +
         c +
         ", 1, N'Левый'), "
         "('{A0000000-0000-4000-8000-000000000002}', 9895, " +
         c +
         ", 2, N'У окна'), "
         "('{A0000000-0000-4000-8000-000000000003}', 9895, '{7B2E3F4A-1C8D-4F66-8B4C-2D3E4F5A6B71}', 1, "
         "N'Чужой')");
    Exec(
        "insert into dbo.repl_stock_stels_shelf (id_shelf, id_stockStel, nomber_shelf, name_shelf) values "
        "('{B0000000-0000-4000-8000-000000000001}', '{A0000000-0000-4000-8000-000000000001}', 3, N'Нижняя'), "
        "('{B0000000-0000-4000-8000-000000000002}', '{A0000000-0000-4000-8000-000000000002}', 1, "
        "N'Верхняя'), "
        "('{B0000000-0000-4000-8000-000000000003}', '{A0000000-0000-4000-8000-000000000002}', 2, "
        "N'Средняя'), "
        "('{B0000000-0000-4000-8000-000000000004}', '{A0000000-0000-4000-8000-000000000003}', 1, N'Чужая')");
    // "Бинт" lies on shelves 3, 1 and 1 of the three racks, the last being the foreign one. The
    // key of "Вата" was generated, so it is read back by a subquery.
    Exec("insert into dbo.repl_stock_stels_shelf_materials (id_shelf, gl_id_svc_materials) values "
         "('{B0000000-0000-4000-8000-000000000001}', " +
         bint + "), ('{B0000000-0000-4000-8000-000000000002}', " + bint +
         "), ('{B0000000-0000-4000-8000-000000000004}', " + bint +
         "), ('{B0000000-0000-4000-8000-000000000003}', "
         "(select gl_id_svc_materials from dbo.SVC_MATERIALS where ID_SVC_MATERIALS = 9871))");
    Exec("insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, ID_EDISM, "
         "idglobal_Clinic, "
         "gl_id_svc_materials_comb, PRICE_MATERIALS) values (9881, 9871, 61, " +
         c + ", NEWID(), 4)");
    // The catalogue was loaded before the key of "Бинт" was changed, and its row still holds the
    // old one. The list is fetched again and the row looked up anew, otherwise the panel would ask
    // for a material that lies on no shelf.
    catalogue->RefetchList();
    ASSERT_TRUE(catalogue->List().Locate("NameMaterial", "Бинт"));

    catalogue->GridMenuItem("Показать распределение материала по стеллажной карте")->Click();
    auto& panel = common::ShelfMapPanel(*catalogue);
    EXPECT_TRUE(panel.Visible());
    EXPECT_EQ(panel.Caption(), "Распределение согласно стеллажной карты Бинт");
    EXPECT_EQ(panel.PanelWidth(), 800);
    EXPECT_EQ(panel.PanelHeight(), 400);
    auto& list = *panel.list;
    // The text is compared whole, including the line ends, each of which is CR LF. The quotes are
    // stripped from the key because the expected text adds its own.
    EXPECT_EQ(list.LoadSQL.Text(),
              "declare @idglobal_Clinic uniqueidentifier;\r\n"
              "declare @gl_id_svc_materials uniqueidentifier;\r\n"
              "set @idglobal_Clinic='" +
                  std::string(kClinic) +
                  "';\r\n"
                  "set @gl_id_svc_materials='" +
                  rtl::StringReplace(bint, "'", "", rtl::rfReplaceAll) +
                  "';\r\n"
                  "exec dbo.prsys_StellMapOfMaterial @idglobal_Clinic, @gl_id_svc_materials;\r\n");
    // A row reads stock, rack number, rack name, shelf number, shelf name. The shelf "Чужая" is
    // missing since its rack is another clinic's, and the shelf "Средняя" since it holds only
    // "Вата".
    EXPECT_EQ(Rows(list),
              (std::vector<std::string>{"Основной|2|У окна|1|Верхняя", "Процедурная|1|Левый|3|Нижняя"}));
    EXPECT_FALSE(list.RzToolButton1->Visible());

    // The panel is already open, so this proves that choosing the item again replaces the rows for
    // the new current material. Only 9871 of the two "Вата" lies on a shelf.
    ASSERT_TRUE(catalogue->List().Locate("NameMaterial", "Вата"));
    catalogue->GridMenuItem("Показать распределение материала по стеллажной карте")->Click();
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"Основной|2|У окна|2|Средняя"}));
    // Comparing the addresses shows that the second opening used the same panel object.
    EXPECT_EQ(&common::ShelfMapPanel(*catalogue), &panel) << "one panel, made once";
}

// Receipts of Бинт in "шт" on the clinic's stocks: two from suppliers and one move in November, one from a
// supplier in January; an expense, a receipt in "уп" and another clinic's receipt do not count.
TEST_F(MaterialPanelsTest, TheMonthHistoryGivesWhatCameFromSuppliersAndFromMovesEachMonth) {
    const std::string c = std::string("'") + kClinic + "'";
    // MH-1 and MH-2 are the November receipts from suppliers, the latter in the evening of the
    // last day of the month, where a bound without a time would lose it. MH-3 is the move, MH-4
    // the January receipt, MH-5 the expense and MH-6 the foreign document.
    Exec("insert into dbo.AA_D_STOCKDOCUMS (DOCUM_CODE, idglobal_clinic, DT, TYPE_DOC, SUBTYPE_DOC, "
         "ID_PSTOCK) values "
         "(N'MH-1', " +
         c + ", '20261103 10:00', 1, 1, 9895), (N'MH-2', " + c +
         ", '20261130 18:00', 1, 1, 9895), "
         "(N'MH-3', " +
         c + ", '20261115', 1, 2, 9896), (N'MH-4', " + c +
         ", '20270112', 1, 1, 9895), "
         "(N'MH-5', " +
         c +
         ", '20261120', 2, 6, 9895), "
         "(N'MH-6', '{7B2E3F4A-1C8D-4F66-8B4C-2D3E4F5A6B71}', '20261110', 1, 1, 9895)");
    // MH-1 also carries a line in "уп" and one of another material, so choosing the right
    // documents is not enough: the unit and the material have to be matched on each line.
    Exec("insert into dbo.AA_D_MATERDOCUMS (DOCUM_CODE, ID_SVC_MATERIALS, ID_EDISM, COUNTS) values "
         "(N'MH-1', 9870, 61, 10), (N'MH-1', 9870, 62, 100), (N'MH-2', 9870, 61, 2.5), (N'MH-3', 9870, 61, "
         "4), "
         "(N'MH-4', 9870, 61, 7), (N'MH-5', 9870, 61, 3), (N'MH-6', 9870, 61, 50), (N'MH-1', 9871, 61, 1)");
    std::vector<std::string> rows;
    std::string caption;
    // The lines are read inside the callback, while the window and its list exist. A missing list
    // is recorded as a failure and leaves rows empty, without a null pointer being used.
    catalogue->ShowDialog = [&](vcl::TForm& window) {
        caption = window.Caption();
        auto* list = ListIn<common::TmkMonthHistoryOfMaterial>(window);
        EXPECT_NE(list, nullptr);
        if (list) rows = Rows(*list);
        return vcl::mrOk;
    };
    catalogue->GridMenuItem("История покупки/продажи помесячно")->Click();
    EXPECT_EQ(caption, "История покупки/продажи помесячно - Бинт шт");
    // November gives 10 + 2.5 = 12.5 from suppliers and 4 from moves; January gives 7 and a 0, not
    // a blank, for the moves it lacks. The order follows time: sorted as text, "01.2027" would
    // come before "11.2026".
    EXPECT_EQ(rows, (std::vector<std::string>{"11.2026|12.5|4", "01.2027|7|0"}));
}

TEST_F(MaterialPanelsTest, TheShelfChoiceStoresNothingSoItsItemStaysDisabled) {
    // Each mode has its own submenu for the selected rows. Going back to 0 checks that switching
    // the mode does not enable the item on the way.
    for (int mode : {0, 1, 0}) {
        catalogue->SetSelectionMode(mode);
        // The path names the submenu and the item, divided by a bar. The last part is the same in
        // both modes, only the submenu differs.
        vcl::TMenuItem* item = catalogue->GridMenuItem(
            (mode ? "С выбранными связками материалов...|" : "С выбранными материалами...|") +
            std::string("Назначить для склада стеллаж и полку"));
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->Enabled()) << "mode " << mode;
    }
    std::string caption;
    catalogue->ShowDialog = [&](vcl::TForm& window) {
        caption = window.Caption();
        EXPECT_EQ(window.Position(), vcl::poMainFormCenter);
        auto* frame = ListIn<common::Tfr_FormTagStockStelShelf>(window);
        EXPECT_NE(frame, nullptr);
        // Without the frame there is no button to click. Returning mrCancel makes the comparison
        // with mrOk fail as well, and the test goes on without a crash.
        if (!frame) return vcl::mrCancel;
        // The click sets the window's modal result, and passing that on does what a real modal
        // display would do at its end.
        frame->btnOk->Click();
        return window.ModalResult();
    };
    // Cleared before the window is made, so the check at the end covers opening it as well as
    // confirming it.
    connection.proxy->commandTexts.clear();
    // The menu item is disabled, so the window is opened by calling its function directly.
    EXPECT_EQ(common::ShowShelfAssignment(*catalogue), vcl::mrOk);
    EXPECT_EQ(caption, "Установка связки для выбранных материалов \"Склад - Стеллаж - Полка\"");
    EXPECT_TRUE(connection.proxy->commandTexts.empty()) << "nothing is read or written";
}

} // namespace
