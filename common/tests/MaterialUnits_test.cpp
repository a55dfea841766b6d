// The links of a material as the older catalogue edits them, over the real server in-process on the
// reference database: a new link from an empty result, the unit asked only for a new link, Escape, the
// delete question, the price history given the clinic; and the barcode and shelf frames.

#include "common/catalog/MaterialUnits.h"
#include "common/catalog/Tfr_MaterialsVariant.h"
#include "common/rights/Tfr_histmatprice.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using common::Tfr_MatEdismPropertes;

// The fixture seeds two materials: 9850 with one link, 9860, in unit 71 at price 35, and 9851
// without links, so both a filled and an empty list can be opened. One frame is prepared per test
// but not loaded; a test calls Open with the material it needs and then drives the frame through
// keys, buttons or direct calls. Stored values are read back with separate queries, independent of
// the frame's datasets.
class MaterialUnitsTest : public common::testing::ExecutorTest {
protected:
    std::unique_ptr<vcl::TForm> window = std::make_unique<vcl::TForm>(nullptr);
    // Owned by the window, so it must not be deleted here and is invalid once the window is reset.
    Tfr_MatEdismPropertes* units = nullptr;

    void SetUp() override {
        ExecutorTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        Exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM) values (71, N'шт'), (72, N'уп')");
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, Kind, idglobal_clinic, gl_id_svc_materials) "
             "values (9850, N'Бинт', 1, " + c + ", NEWID()), (9851, N'Вата', 1, " + c + ", NEWID())");
        Exec("insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, ID_EDISM, idglobal_Clinic, "
             "gl_id_svc_materials_comb, PRICE_MATERIALS, isinet) values (9860, 9850, 71, " + c + ", NEWID(), 35, 1)");
        units = new Tfr_MatEdismPropertes(window.get());
        units->SetServer(&connection);
        units->ClinicId = kClinic;
    }
    // The window goes first, because its frame works on the fixture's connection and must not
    // outlive it.
    void TearDown() override {
        window.reset();
        ExecutorTest::TearDown();
    }
    // The material is set before the load that uses it. Clearing the log afterwards leaves just
    // the commands sent by later actions.
    void Open(int material) {
        units->MaterialId = material;
        units->LoadData();
        connection.proxy->commandTexts.clear();
    }
    std::string Value(const std::string& select) {
        data::TClientDataSet ds;
        work->OpenQuery(select, "clUnitsProbe", ds);
        EXPECT_EQ(work->GetErrorText(), "");
        return ds.Active() && !ds.IsEmpty() ? ds.Fields()[0].AsString() : std::string("<none>");
    }
    // Calls the control's handler directly, so neither focus nor a message loop is involved. The
    // local copy is there because the handler takes the key by reference.
    void Key(vcl::TWinControl& control, int key) {
        int k = key;
        control.OnKeyUp(&control, k, 0);
    }
};

TEST_F(MaterialUnitsTest, TheWindowTakesTheNameAndListsTheLinks) {
    Open(9850);
    EXPECT_EQ(window->Caption(), "Бинт");
    EXPECT_EQ(window->BorderStyle(), vcl::bsToolWindow);
    EXPECT_TRUE(window->KeyPreview());
    ASSERT_EQ(units->Links().RecordCount(), 1);
    EXPECT_EQ(units->Links().FieldByName("N_E").AsString(), "шт");
    EXPECT_EQ(units->Links().FieldByName("ID_SVC_MATERIALS_COMB").AsInteger(), 9860);
    // The unit list is wider than the material's links: уп is offered although 9850 is linked to
    // шт alone.
    EXPECT_TRUE(units->UnitsList().Locate("N_E", "уп"));
    EXPECT_EQ(units->Grid->Columns(0).TitleCaption(), "Интернет - магазин");
    // The bar in the caption is the grid's separator between the levels of a title, here a group
    // heading and its column.
    EXPECT_EQ(units->Grid->Columns(6).TitleCaption(), "Действие цены|Окончание");
}

TEST_F(MaterialUnitsTest, ANewLinkStartsFromAnEmptyRowAndNeedsAUnit) {
    Open(9851);
    Key(*units->Grid, vcl::VK_INSERT); // an empty list still opens a new link
    EXPECT_TRUE(units->Editing());
    EXPECT_EQ(units->lbMode->Caption(), "Новое значение");
    EXPECT_FALSE(units->Grid->Enabled());
    EXPECT_TRUE(units->lcbEdism->Enabled());
    EXPECT_EQ(units->EditRow().State(), data::TDataSetState::dsInsert);
    // The table already holds link 9860, so a count of zero shows that the edit dataset was opened
    // without existing rows. The row being inserted is not counted until it is posted.
    EXPECT_EQ(units->EditRow().RecordCount(), 0) << "the new row alone, not the table's links";
    // The material is filled in by the frame when the insert starts; the test supplies just the
    // price and later the unit.
    EXPECT_EQ(units->EditRow().FieldByName("ID_SVC_MATERIALS").AsInteger(), 9851);
    units->EditRow().FieldByName("PRICE_MATERIALS").SetAsFloat(12);
    {
        vcl::TDialogScript script;
        // The script covers this block alone. The refused save must leave the edit open, so the
        // same row can be completed and saved below.
        script.Answer("Не указана единица измерения!", vcl::mrOk);
        units->btnSave->Click();
        EXPECT_EQ(script.Problems(), "");
    }
    EXPECT_TRUE(units->Editing()) << "nothing else happens";
    EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIALS = 9851"), "0");
    units->EditRow().FieldByName("ID_EDISM").SetAsInteger(72);
    units->btnSave->Click();
    EXPECT_FALSE(units->Editing());
    EXPECT_TRUE(units->Grid->Enabled());
    // One count checks the whole stored row: unit, price, clinic, a filled global id and a key
    // above the seeded 9860. The result 1 also rules out a second row from the first, refused
    // attempt.
    EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIALS = 9851 and ID_EDISM = 72 and "
                    "PRICE_MATERIALS = 12 and gl_id_svc_materials_comb is not null and ID_SVC_MATERIAL_COMB > 9860 and "
                    "idglobal_Clinic = '" + std::string(kClinic) + "'"),
              "1");
    ASSERT_EQ(units->Links().RecordCount(), 1);
    EXPECT_EQ(units->Links().FieldByName("N_E").AsString(), "уп");
}

TEST_F(MaterialUnitsTest, AnEditedLinkKeepsItsUnitAndEscapeCancelsThenCloses) {
    Open(9850);
    Key(*units->Grid, vcl::VK_F2);
    EXPECT_EQ(units->lbMode->Caption(), "Редактирование");
    EXPECT_FALSE(units->lcbEdism->Enabled());
    units->EditRow().FieldByName("PRICE_MATERIALS").SetAsFloat(40);
    {
        // A script without answers turns any unexpected dialog into a reported problem, which is
        // how the absence of the unit question is checked.
        vcl::TDialogScript none; // no unit question
        units->btnSave->Click();
        EXPECT_EQ(none.Problems(), "");
    }
    EXPECT_EQ(Value("select PRICE_MATERIALS from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIAL_COMB = 9860"), "40");
    EXPECT_FALSE(units->Editing());

    // Return starts an edit just as F2 did above. The 99 entered next must never reach the table,
    // where 40 is expected afterwards.
    Key(*units->Grid, vcl::VK_RETURN);
    units->EditRow().FieldByName("PRICE_MATERIALS").SetAsFloat(99);
    // Escape goes to the window's handler, not to the grid's. Its effect depends on the state: it
    // cancels while an edit is open and closes with mrOk otherwise.
    units->WindowKeyUp(vcl::VK_ESCAPE);
    EXPECT_FALSE(units->Editing());
    EXPECT_EQ(window->ModalResult(), vcl::mrNone) << "the first Escape only cancels";
    EXPECT_EQ(Value("select PRICE_MATERIALS from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIAL_COMB = 9860"), "40");
    units->WindowKeyUp(vcl::VK_ESCAPE);
    EXPECT_EQ(window->ModalResult(), vcl::mrOk);
}

TEST_F(MaterialUnitsTest, ARefusedChangeIsUndoneAndTheListReloaded) {
    Open(9850);
    units->BeginEdit();
    // Deleted after the edit has begun, so the frame still holds the row and its update finds
    // nothing to change.
    Exec("delete from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIAL_COMB = 9860"); // gone meanwhile
    units->EditRow().FieldByName("PRICE_MATERIALS").SetAsFloat(50);
    units->Save();
    // Zero pending changes means the rejected price was dropped and cannot be sent again with a
    // later save. The empty list below shows that the links were read anew, as the old list had
    // one row.
    EXPECT_EQ(units->EditRow().ChangeCount(), 0);
    EXPECT_EQ(units->Links().RecordCount(), 0);
    EXPECT_FALSE(units->Editing());
}

TEST_F(MaterialUnitsTest, DeleteAsksAndAnEmptyListIgnoresEditAndDelete) {
    Open(9850);
    // The order matters: No comes first and must leave the link in place, as the second Delete
    // needs a row to ask about. Yes then removes it.
    for (int answer : {vcl::mrNo, vcl::mrYes}) {
        vcl::TDialogScript script;
        script.Answer("Вы действительно хотите удалить связку?", answer);
        Key(*units->Grid, vcl::VK_DELETE);
        EXPECT_EQ(script.Problems(), "");
    }
    EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIAL_COMB = 9860"), "0");
    EXPECT_EQ(units->Links().RecordCount(), 0);
    // The list is empty now, so the three keys must neither ask anything nor open an edit.
    vcl::TDialogScript none;
    for (int key : {vcl::VK_F2, vcl::VK_RETURN, vcl::VK_DELETE}) Key(*units->Grid, key);
    EXPECT_EQ(none.Problems(), "");
    EXPECT_FALSE(units->Editing());
}

TEST_F(MaterialUnitsTest, ThePriceHistoryGetsTheLinkAndTheClinic) {
    struct Case {
        const char* name;
        std::string clinic; // given by the opener; empty: the server's
    };
    for (const Case& k : {Case{"given", kClinic}, Case{"the server's", ""}}) {
        SCOPED_TRACE(k.name);
        // Set before Open, replacing the clinic given in SetUp. The empty value of the second case
        // makes the frame fall back on the server's clinic.
        units->ClinicId = k.clinic;
        Open(9850);
        std::string comb, clinic, caption;
        units->ShowDialog = [&](vcl::TForm& w) {
            caption = w.Caption();
            // The history frame is read inside the hook, while the dialog exists; the strings
            // declared outside carry its values to the checks.
            for (int i = 0; i < w.ComponentCount(); ++i)
                if (auto* h = dynamic_cast<common::Tfr_histmatprice*>(w.Components(i))) {
                    comb = h->CombId;
                    clinic = h->Clinic;
                }
            return vcl::mrOk;
        };
        units->btnHistory->Click();
        // The trailing space belongs to the expected caption.
        EXPECT_EQ(caption, "История изменения цены ");
        EXPECT_EQ(comb, "9860");
        // Both sides are upper-cased because identifiers may differ in letter case between the
        // constant and the server without being different.
        EXPECT_EQ(rtl::UpperCase(clinic), rtl::UpperCase(k.clinic.empty() ? Value("select dbo.getClinicID()") : k.clinic));
    }
}

TEST_F(MaterialUnitsTest, TheOlderCatalogueOpensTheLinksOfItsRow) {
    vcl::TForm form(nullptr);
    auto* catalogue = new common::Tfr_MaterialsVariant(&form);
    catalogue->SetServer(&connection);
    // Minus one tells a dialog without the links frame from one whose list is empty.
    int links = -1;
    std::string caption;
    catalogue->ShowDialog = [&](vcl::TForm& w) {
        caption = w.Caption();
        for (int i = 0; i < w.ComponentCount(); ++i)
            if (auto* u = dynamic_cast<Tfr_MatEdismPropertes*>(w.Components(i))) links = u->Links().RecordCount();
        return vcl::mrOk;
    };
    // The test does not assign this handler itself: it must be set once the catalogue has been
    // created and given its server. An unset one stops the test before the call.
    ASSERT_TRUE(catalogue->UnitsAndPrices);
    catalogue->UnitsAndPrices(*catalogue, 9850);
    EXPECT_EQ(caption, "Бинт");
    EXPECT_EQ(links, 1);
}

// Needs no database: the frames are created without a server, and just their bindings, sizes and
// buttons are checked.
TEST(MaterialSmallFrames, TheBarcodeAreaAndTheShelfChoice) {
    vcl::TForm window(nullptr);
    auto* code = new common::Tfr_EditShtrihCode(&window);
    EXPECT_EQ(code->lcbEdism->DataField(), "id_edism");
    EXPECT_EQ(code->edCode->DataField(), "S_Code");
    // Compares addresses, so the lookup must be bound to this frame's own data source and not to
    // an equal one.
    EXPECT_EQ(code->lcbEdism->DataSource(), &code->dsclMainData());

    struct Case {
        bool ok;
        vcl::TModalResult result;
    };
    for (const Case& k : {Case{true, vcl::mrOk}, Case{false, vcl::mrCancel}}) {
        // A new form for each case, so the result of the OK button cannot carry over into the
        // Cancel case.
        vcl::TForm form(nullptr);
        auto* shelf = new common::Tfr_FormTagStockStelShelf(&form);
        // The frame sizes its parent form when created: 360 by 150 becomes 380 by 180.
        EXPECT_EQ(form.Width(), 360 + 20) << "20 wider and 30 higher than the frame";
        EXPECT_EQ(form.Height(), 150 + 30);
        (k.ok ? shelf->btnOk : shelf->btnCancel)->Click();
        EXPECT_EQ(form.ModalResult(), k.result);
    }
}

} // namespace
