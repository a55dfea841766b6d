// The materials of a service over the real server in-process on the reference database: the window
// "Перечень материалов, применяемых в услуге" (the calculated cost, changes applied at once and refused
// ones undone, the combination picker, deleting, closing) and the service editor's list (norm, removal).

#include "modules/steward/pricelist/ServiceMaterials.h"

#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using steward::Tfrb_listMatInService;
using steward::Tfrb_SerchCombMater;

// Every test starts from one service with one material and looks at each change twice: in the data
// set of the window, and through Rates and MaterialsPrice with queries of its own on the database.
class ServiceMaterialsTest : public common::testing::ExecutorTest {
protected:
    // A norm row points to a combination, the combination to a material, and the material to its
    // unit and price. Service 9901 uses 2 of combination 9931 at 25 each, so the cost starts at
    // 50. Combination 9932, at 40, belongs to no service yet and is the one the picker adds.
    void SetUp() override {
        ExecutorTest::SetUp();
        Exec(std::string("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, gl_id_svc_services, idglobal_clinic, kind, "
                         "NameServices) values (9901, '3B6E0F10-0003-4F00-8000-00000000A001', '") +
             "6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60" + "', 0, N'Перевязка')");
        Exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM) values (9911, N'шт'), (9912, N'упак')");
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NAME_MATERIAL, NameMaterial, CodeMaterial, ID_EDISM, "
             "PRICE) values (9921, N'Бинт', N'Бинт', N'M1', 9911, 25), (9922, N'Вата', N'Вата', N'M2', 9912, 40)");
        Exec("insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, gl_id_svc_materials_comb) "
             "values (9931, 9921, newid()), (9932, 9922, newid())");
        // The norm row carries the service under both of its keys. The window looks it up by the
        // number 9901, the editor's list by the GUID, so the two must name the same service.
        Exec("insert into dbo.SVC_MaterialConsumptionRate (ID_SVC_SERVICES, ID_SVC_MATERIAL_COMB, MCOUNT, "
             "gl_id_svc_services, idglobal_clinic, gl_id_svc_material_rate) values (9901, 9931, 2, "
             "'3B6E0F10-0003-4F00-8000-00000000A001', '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', newid())");
    }
    // The server and the service have to be set before LoadMaterials, which queries with them. The
    // caller owns the window.
    std::unique_ptr<Tfrb_listMatInService> Window() {
        auto w = std::make_unique<Tfrb_listMatInService>(nullptr);
        w->SetRemoteServer(&connection);
        w->IdService = 9901;
        w->LoadMaterials();
        return w;
    }
    // combination and norm of the service's rows in the database
    std::vector<std::string> Rates() {
        data::TClientDataSet ds;
        work->OpenQuery("select ID_SVC_MATERIAL_COMB, MCOUNT from dbo.SVC_MaterialConsumptionRate "
                        "where ID_SVC_SERVICES = 9901 order by ID_SVC_MATERIAL_COMB",
                        "clRates", ds);
        std::vector<std::string> v;
        for (ds.First(); !ds.Eof(); ds.Next())
            v.push_back(ds.Fields()[0].AsString() + " " + ds.Fields()[1].AsString());
        return v;
    }
    // Gives -1 while PRICE_MAT is null, which keeps a cost that was not calculated apart from the
    // cost 0 of a service whose last material has been removed.
    double MaterialsPrice() {
        data::TClientDataSet ds;
        work->OpenQuery("select PRICE_MAT from dbo.SVC_SERVICES where ID_SVC_SERVICES = 9901", "clMatPrice", ds);
        return ds.Fields()[0].IsNull() ? -1 : ds.Fields()[0].AsFloat();
    }
};

TEST_F(ServiceMaterialsTest, ANormChangesTheCostAtOnceAndIsAppliedWithTheRecalculation) {
    auto w = Window();
    auto& list = *w->clListMatInService;
    ASSERT_EQ(list.RecordCount(), 1);
    EXPECT_EQ(list.FieldByName("NameEdism").AsString(), "шт");
    // 2 x 25.
    EXPECT_EQ(list.FieldByName("ITOGO").AsFloat(), 50);
    EXPECT_EQ(w->DBGridEh1->FindColumn("ITOGO")->FooterText(), "50");
    EXPECT_FALSE(w->Changed);
    list.Edit();
    // Setting the field must recalculate ITOGO by itself: 3 x 25 = 75, while the database still
    // holds the norm 2.
    list.FieldByName("MaterialConsumptionRate").SetAsFloat(3);
    EXPECT_EQ(list.FieldByName("ITOGO").AsFloat(), 75) << "calculated in the window before the post";
    // Post sends the change to the database at once; there is no separate saving step in this
    // window.
    list.Post();
    EXPECT_EQ(Rates(), (std::vector<std::string>{"9931 3"}));
    EXPECT_EQ(MaterialsPrice(), 75) << "the service recalculated after the change";
    EXPECT_TRUE(w->Changed);
    // The footer follows the sum of the column after the post.
    EXPECT_EQ(w->DBGridEh1->FindColumn("ITOGO")->FooterText(), "75");
}

TEST_F(ServiceMaterialsTest, ARefusedChangeIsUndoneAndTheRowShownAgain) {
    // Makes the database refuse a norm the window itself lets through. The existing row, with 2,
    // meets the constraint, so adding it succeeds.
    Exec("alter table dbo.SVC_MaterialConsumptionRate add constraint CK_RateLimitTest check (MCOUNT < 100)");
    auto w = Window();
    auto& list = *w->clListMatInService;
    list.Edit();
    list.FieldByName("MaterialConsumptionRate").SetAsFloat(500);
    // The refusal must not leave Post as an exception. The window undoes the change and shows the
    // stored 2 again.
    list.Post();
    EXPECT_EQ(Rates(), (std::vector<std::string>{"9931 2"}));
    EXPECT_EQ(list.FieldByName("MaterialConsumptionRate").AsFloat(), 2);
    EXPECT_EQ(list.ChangeCount(), 0) << "the refused change is not kept for a later post";
    // Changed is set by the attempt, even though the row in the database is as it was.
    EXPECT_TRUE(w->Changed);
}

// Appending a row to the list opens the picker. ShowPicker takes the place of the modal window, so
// the callback plays the user while Append is still running.
TEST_F(ServiceMaterialsTest, ThePickerAddsOneRowPerEnterAndClosingItLeavesNoEmptyRow) {
    auto w = Window();
    int shown = 0;
    w->ShowPicker = [&](Tfrb_SerchCombMater& picker) {
        ++shown;
        EXPECT_EQ(picker.Name(), "mkSerchCombMater");
        EXPECT_EQ(picker.Caption(), "Справочник Материал-Единица измерения");
        EXPECT_EQ(picker.clCombs->IndexName(), "ind1");
        // The data set of the picker names the key ID_SVC_MATERIALS_COMB, unlike the column
        // ID_SVC_MATERIAL_COMB of the tables. The assertion leaves only the callback, not the
        // test.
        ASSERT_TRUE(picker.clCombs->Locate("ID_SVC_MATERIALS_COMB", 9932, {}));
        EXPECT_EQ(picker.clCombs->FieldByName("NameEdism").AsString(), "упак") << "the unit looked up";
        int enter = vcl::VK_RETURN;
        picker.DBGridEh1->KeyUp(enter, {});
        // The row is in the database, with the norm 1, while the picker is still open; closing it
        // is not what saves the choice.
        EXPECT_EQ(Rates(), (std::vector<std::string>{"9931 2", "9932 1"}));
    };
    w->clListMatInService->Append(); // a new row of the grid
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(w->clListMatInService->RecordCount(), 2);
    // 2 x 25 + 1 x 40.
    EXPECT_EQ(MaterialsPrice(), 90);

    w->ShowPicker = [&](Tfrb_SerchCombMater&) { ++shown; }; // closed without a choice
    w->clListMatInService->Append();
    EXPECT_EQ(shown, 2);
    // The append that opened the picker has to be cancelled when nothing was chosen, or the grid
    // would be left with an empty row in insert state.
    EXPECT_NE(w->clListMatInService->State(), data::TDataSetState::dsInsert);
    EXPECT_EQ(w->clListMatInService->RecordCount(), 2);
    EXPECT_EQ(Rates().size(), 2u);
}

TEST_F(ServiceMaterialsTest, DeleteAsksAndTheWindowClosesByItsState) {
    auto w = Window();
    vcl::TDialogScript script;
    int del = vcl::VK_DELETE;
    // The first answer is No and must leave the row both in the database and in the grid; the
    // second Delete, answered with Yes, removes it.
    script.Answer("Вы точно удаляете? Восстановление не возможно!", vcl::mrNo);
    w->DBGridEh1->KeyUp(del, {});
    EXPECT_EQ(Rates().size(), 1u);
    EXPECT_EQ(w->clListMatInService->RecordCount(), 1);
    script.Answer("Вы точно удаляете? Восстановление не возможно!", vcl::mrYes);
    w->DBGridEh1->KeyUp(del, {});
    EXPECT_TRUE(Rates().empty());
    // The service is recalculated after the last material has gone and gets 0, not null, which
    // would come back as -1.
    EXPECT_EQ(MaterialsPrice(), 0);
    EXPECT_EQ(script.Problems(), "");

    EXPECT_TRUE(w->CanCloseWindow());
    // The list is in insert state as long as the picker is open, and the window must refuse to
    // close then. Before the append it was allowed to, even with no materials left.
    w->ShowPicker = [&](Tfrb_SerchCombMater& picker) { EXPECT_FALSE(w->CanCloseWindow()) << "while inserting"; (void)picker; };
    w->clListMatInService->Append();
}

// The list inside the service editor edits the same norm rows as the window but works through a
// panel: Enter copies the row into clEditData, and the button saves it and loads the list again.
TEST_F(ServiceMaterialsTest, TheEditorsListChangesTheNormAndRemovesARow) {
    vcl::TForm form(nullptr);
    auto* list = new steward::T_mkListMaterialsInService(&form);
    list->RemoteServer = &connection;
    list->SQLWork->SetRemoteServer(&connection);
    // This list finds the service by its GUID and the clinic, and needs both, with the server,
    // before LoadData.
    list->GlIdService = "{3B6E0F10-0003-4F00-8000-00000000A001}";
    list->IdGlobalClinic = "{6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60}";
    list->LoadData();
    ASSERT_EQ(list->clLoadData->RecordCount(), 1);
    EXPECT_EQ(list->clLoadData->FieldByName("ITOGO").AsFloat(), 50);
    int enter = vcl::VK_RETURN;
    list->DBGridEh1->KeyUp(enter, {}); // "Редактировать"
    // When an existing row is edited, its norm can be changed but not its material, so the picker
    // stays hidden.
    EXPECT_TRUE(list->CountEditor->Visible());
    EXPECT_FALSE(list->Picker->Visible());
    EXPECT_EQ(list->rzLabelEdPan1->Caption(), "Редактирование");
    list->clEditData->FieldByName("MCOUNT").SetAsFloat(4);
    list->RzButton1->Click(); // "Сохранить"
    EXPECT_EQ(Rates(), (std::vector<std::string>{"9931 4"}));
    // 4 x 25, read from clLoadData and not from the edited copy, which shows that the list was
    // refreshed after saving.
    EXPECT_EQ(list->clLoadData->FieldByName("ITOGO").AsFloat(), 100);

    vcl::TDialogScript script;
    // The question differs from that of the window, so the two texts are not interchangeable in a
    // script.
    script.Answer("Удалить связку материала?", vcl::mrYes);
    int del = vcl::VK_DELETE;
    list->DBGridEh1->KeyUp(del, {});
    EXPECT_TRUE(Rates().empty());
    EXPECT_EQ(list->clLoadData->RecordCount(), 0);
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
