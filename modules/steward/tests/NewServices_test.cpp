// The newer layout's view over the real server in-process on the reference database: one sub-row per
// ticked clinic (a clinic without a price row on $BBD8FF), the row height, the search with an apostrophe,
// closing a service, the editor's refused save undone, and the change-of-group dialog.

#include "modules/steward/pricelist/NewServices.h"

#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "vcl/DBGridEh.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using steward::TSubRowFlag;
using steward::Tfr_new_services_edit;

// Shared by the inserted service, its price row and the final query, so all three speak of the
// same record.
constexpr const char* kSterile = "8E0D0000-0000-4000-8000-000000000001";

// Prepares two groups with one service each and gives a price row to the first clinic alone, so
// priced and unpriced clinics can be compared within one service.
class NewServicesTest : public common::testing::ExecutorTest {
protected:
    vcl::TForm form{nullptr};
    Tfr_new_services_edit* view = nullptr;

    void SetUp() override {
        ExecutorTest::SetUp();
        Exec("insert into dbo.xum_svc_group (idsvc_group, name_svc_group) values "
             "('8E0D0000-0000-4000-8000-0000000000A1', N'Хирургия'), ('8E0D0000-0000-4000-8000-0000000000A2', N'Терапия')");
        Exec(std::string("insert into dbo.xum_svc_services (idsvc_services, code_services, name_services, idsvc_group, "
                         "isclose) values ('") +
             kSterile + "', N'X1', N'Стерилизация', '8E0D0000-0000-4000-8000-0000000000A1', 0), "
                        "('8E0D0000-0000-4000-8000-000000000002', N'X2', N'Приём д''Артаньяна', "
                        "'8E0D0000-0000-4000-8000-0000000000A2', 0)");
        view = new Tfr_new_services_edit(&form);
        // The connection must be set before Start, which fills the clinic list read just below.
        view->SetRemoteServer(&connection);
        view->Start();
        // The first clinic's id goes into the price row, so an empty list has to stop the setup
        // here.
        ASSERT_GE(view->Clinics().size(), 1u);
        // a price row for the first clinic only
        Exec("insert into dbo.xum_svc_clinica_services (idsvc_clinica_service, idsvc_service, idglobal_clinic, "
             "PriceWork, PriceMaterials, KofMaterials, DTBEG, PrintMat, DntPrintService, PriceServices) values "
             "(newid(), '" + std::string(kSterile) + "', '" + view->Clinics()[0] + "', 1000, 150, 1, '20200101', null, 0, 1150)");
        // The price row was inserted after Start, so the prices are loaded again; otherwise the
        // first clinic would look unpriced too.
        view->LoadClinicPrices();
    }
};

TEST_F(NewServicesTest, EveryTickedClinicIsASubRowAndOneWithoutPricesIsMarked) {
    EXPECT_EQ(view->ClinicCount(), 1);
    // The clinic count is 1 even with nothing ticked, so the height of two lines per clinic never
    // falls to zero.
    EXPECT_EQ(view->DBGridEh1->RowLines(), 2) << "no clinic ticked: two lines, no clinic values";
    EXPECT_EQ(view->clServListAdmin->Active(), false) << "empty until a search or a group";
    view->tvGroups->SetSelected(view->tvGroups->Items().GetFirstNode());
    // Selecting a node in code is followed by an explicit ChooseGroup, which takes the selection
    // over into the view and its label.
    view->ChooseGroup();
    EXPECT_EQ(view->lbGroup->Caption(), "Терапия");
    view->edSearch->SetText("д'Артаньяна");
    ASSERT_EQ(view->clServListAdmin->RecordCount(), 1) << "an apostrophe in the search text";
    // The next service belongs to the other group, so the chosen group is cleared before searching
    // for it.
    view->tvGroups->SetSelected(nullptr);
    view->ChooseGroup();
    EXPECT_EQ(view->lbGroup->Caption(), "Отсутствует");
    view->edSearch->SetText("Стерилизация");
    ASSERT_EQ(view->clServListAdmin->RecordCount(), 1);
    EXPECT_TRUE(view->ClinicSubRows().empty());

    const int clinics = view->clbClinics->Items().Count();
    view->pmClinics->Items()->Items(0)->Click(); // "Выбрать все"
    EXPECT_EQ(view->ClinicCount(), clinics);
    // Two lines per ticked clinic: three clinics would make a row six lines high.
    EXPECT_EQ(view->DBGridEh1->RowLines(), 2 * clinics);
    const auto rows = view->ClinicSubRows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(clinics));
    EXPECT_TRUE(rows[0].Found);
    EXPECT_EQ(rows[0].PriceWork, "1000.00");
    EXPECT_EQ(rows[0].PriceServices, "1150.00");
    // The price row holds 1, null and 0 in these three columns, giving On, Null and Off. A clinic
    // without a row gets Empty, so a missing row can be told from a null value.
    EXPECT_EQ(rows[0].KofMaterials, TSubRowFlag::On);
    EXPECT_EQ(rows[0].PrintMat, TSubRowFlag::Null);
    EXPECT_EQ(rows[0].DntPrintService, TSubRowFlag::Off);
    // Starts at 1 because the first clinic has the price row. With a single clinic in the database
    // the loop does not run.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_FALSE(rows[i].Found);
        EXPECT_EQ(rows[i].Color, Tfr_new_services_edit::kNoPriceColor);
        EXPECT_EQ(rows[i].PriceWork, "");
        EXPECT_EQ(rows[i].KofMaterials, TSubRowFlag::Empty);
        EXPECT_FALSE(rows[i].Clinic.empty());
    }
    view->pmClinics->Items()->Items(2)->Click(); // "Инвертировать выбор"
    // Everything was ticked, so inverting leaves nothing ticked and the height returns to its
    // two-line minimum.
    EXPECT_EQ(view->DBGridEh1->RowLines(), 2);
    view->pmClinics->Items()->Items(2)->Click();
    EXPECT_EQ(view->DBGridEh1->RowLines(), 2 * clinics) << "inverting twice restores the ticks and the height";
}

TEST_F(NewServicesTest, CloseOrOpenAServiceAndTheEditorUndoesARefusedSave) {
    view->edSearch->SetText("Стерилизация");
    view->pmGrid->Items()->Items(2)->Click(); // "Закрыть/открыть услугу"
    EXPECT_TRUE(view->clServListAdmin->FieldByName("isclose").AsBoolean());
    // The limit lies between the two names used below: the first has 37 characters and is refused,
    // the second has 18 and is saved.
    Exec("alter table dbo.xum_svc_services add constraint CK_NewServiceNameTest check (len(name_services) < 30)");
    int shown = 0;
    // Replaces the showing of the window with a callback that plays the user, and must be set
    // before the menu click that opens the editor.
    view->ShowWindow = [&](vcl::TForm& window) {
        ++shown;
        EXPECT_EQ(window.Caption(), "Редактирование услуги");
        auto* editor = dynamic_cast<steward::Tfr_newEditService*>(window.FindComponent("fr_newEditService"));
        // A fatal GoogleTest assertion cannot be used in a function that returns a value, so a
        // missing editor ends the callback with Cancel and the name check at the end fails.
        if (!editor) return vcl::mrCancel;
        EXPECT_EQ(editor->clClinicServ->RecordCount(), 1);
        EXPECT_TRUE(editor->clClinicServ->ReadOnly());
        editor->clServEditNow->Edit();
        editor->clServEditNow->FieldByName("name_services").SetAsString("Стерилизация кошек и собак всех пород");
        editor->btnSave->Click();
        EXPECT_EQ(editor->clServEditNow->FieldByName("name_services").AsString(), "Стерилизация")
            << "the refused change is undone";
        // The dataset has to be put into edit mode again, and the second save shows that a refused
        // one leaves the editor usable.
        editor->clServEditNow->Edit();
        editor->clServEditNow->FieldByName("name_services").SetAsString("Стерилизация кошек");
        editor->btnSave->Click();
        return vcl::mrOk;
    };
    view->pmGrid->Items()->Items(1)->Click(); // "Редактировать услугу"
    // The expectations inside the callback count for nothing if it never runs, so its calls are
    // counted.
    EXPECT_EQ(shown, 1);
    data::TClientDataSet ds;
    work->OpenQuery(std::string("select name_services from dbo.xum_svc_services where idsvc_services='") + kSterile + "'",
                    "clNewName", ds);
    // Read with a fresh query, so the name comes from the server and not from the editor's
    // dataset.
    EXPECT_EQ(ds.Fields()[0].AsString(), "Стерилизация кошек");
}

TEST_F(NewServicesTest, TheChangeOfGroupWritesNothingAndCancelKeepsTheGroup) {
    // A root, two groups below it and one service, 9973, that starts in group 9971. The test tries
    // to move it to 9972.
    Exec("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, kind, NameServices, ID_SVC_SERVICES_P) values "
         "(9970, 1, N'Корень', null), (9971, 1, N'Хирургия', 9970), (9972, 1, N'Терапия', 9970), "
         "(9973, 0, N'Шов', 9971)");
    // Cancel runs first, then Save. Both passes start from group 9971, which works because the
    // first leaves the row untouched.
    for (const bool ok : {false, true}) {
        vcl::TForm dialog(nullptr);
        auto* change = new steward::Tfr_changeGroupOfServices(&dialog);
        EXPECT_EQ(dialog.Caption(), "Смена отношения услуги к группе");
        // Connection and service id are set before LoadData, which needs both to fetch the service
        // and the groups on offer.
        change->SQLWork().SetRemoteServer(&connection);
        change->IdService = 9973;
        change->LoadData();
        EXPECT_EQ(change->clSpListGrUsSdr->RecordCount(), 2);
        change->clUusls->Edit();
        change->clUusls->FieldByName("ID_SVC_SERVICES_P").SetAsInteger(9972);
        (ok ? change->btnSave : change->btnCancel)->Click();
        EXPECT_EQ(dialog.ModalResult(), ok ? vcl::mrOk : vcl::mrCancel);
        // Save keeps 9972 in the dialog's dataset for the caller to use, while Cancel puts 9971
        // back.
        EXPECT_EQ(change->clUusls->FieldByName("ID_SVC_SERVICES_P").AsInteger(), ok ? 9972 : 9971);
    }
    data::TClientDataSet ds;
    work->OpenQuery("select ID_SVC_SERVICES_P from dbo.SVC_SERVICES where ID_SVC_SERVICES = 9973", "clGroupRow", ds);
    EXPECT_EQ(ds.Fields()[0].AsInteger(), 9971) << "the dialog writes nothing";
}

} // namespace
