// The small editors of the price list and the extended history of a service, over the real server
// in-process on the reference database, dialogs scripted.

#include "common/catalog/Tfr_EditGroupSVS.h"
#include "common/catalog/Tmk_HistoryServicePrice.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using common::Tfr_dateditdat;
using common::Tfr_EditGroupSVS;
using common::Tfr_TaxSet;
using common::Tmk_HistoryServicePrice;

// The seeded history rows, the frame's ServiceKey and the expected command text take the key from
// here, so a change keeps them in step.
constexpr const char* kService = "{1B6F3C2A-5D4E-4F70-8A91-0C2B3D4E5F61}";

class PriceDialogsTest : public common::testing::ExecutorTest {
protected:
    std::unique_ptr<vcl::TForm> form;
    void SetUp() override {
        ExecutorTest::SetUp();
        form = std::make_unique<vcl::TForm>(nullptr);
    }
    void TearDown() override {
        // The form goes first: it owns the frames the tests create with new, and those may still
        // hold the address of the fixture's connection.
        form.reset();
        ExecutorTest::TearDown();
    }
};

TEST_F(PriceDialogsTest, TaxPickerOffersTheDriversTypesAndReturnsTheChoice) {
    auto* frame = new Tfr_TaxSet(form.get());
    frame->SQLWork->SetRemoteServer(&connection);
    EXPECT_EQ(form->Caption(), "Смена отношения услуги к группе");
    EXPECT_EQ(form->BorderStyle(), vcl::bsToolWindow);
    EXPECT_EQ(form->Width(), 320 + 20);
    EXPECT_EQ(form->Height(), 80 + 30);
    frame->LoadTaxTypes();
    EXPECT_EQ(frame->clSpTax->RecordCount(), 11);
    ASSERT_TRUE(frame->clSpTax->Locate("id_LIBFPTR_PARAM_TAX_TYPE", 5, {}));
    EXPECT_EQ(frame->clSpTax->FieldByName("text_LIBFPTR_PARAM_TAX_TYPE").AsString(), "НДС 20%");

    frame->btnSave->Click(); // untouched: the first tax type
    EXPECT_EQ(form->ModalResult(), vcl::mrOk);
    // 0 is the first tax type's id and also what TaxType() gives after a cancel or a failed read,
    // so a caller has to look at the modal result to know whether it was chosen.
    EXPECT_EQ(frame->TaxType(), 0);

    frame->LoadTaxTypes();
    frame->lcbTaxType->SelectItem(5); // the user picks "НДС 20%"
    frame->btnSave->Click();
    EXPECT_EQ(frame->clDataTag->State(), data::TDataSetState::dsBrowse) << "the choice is posted on save";
    EXPECT_EQ(frame->TaxType(), 5);

    // Loading again starts the choice over. The save above left 5, the reload puts it back to 0,
    // and the cancelled pick of 3 is dropped, so TaxType() gives 0 and not 5 or 3.
    frame->LoadTaxTypes();
    frame->lcbTaxType->SelectItem(3);
    form->SetModalResult(vcl::mrNone);
    frame->btnCancel->Click();
    EXPECT_EQ(form->ModalResult(), vcl::mrCancel);
    EXPECT_EQ(frame->TaxType(), 0) << "a cancelled pick leaves the choice as it was";
}

TEST_F(PriceDialogsTest, TaxPickerOffersAFailedRead) {
    Exec("drop procedure dbo.prsys_admin_LIBFPTR_PARAM_TAX_TYPE");
    auto* frame = new Tfr_TaxSet(form.get());
    frame->SQLWork->SetRemoteServer(&connection);
    vcl::TDialogScript script;
    // The answer has to be queued before LoadTaxTypes, which asks the question while it runs. mrNo
    // declines the error text, so no second dialog is expected.
    script.Answer("Ошибка выполнения запроса. Показать текст ошибки?", vcl::mrNo);
    frame->LoadTaxTypes();
    EXPECT_EQ(script.Problems(), "");
    // The list and the choice are separate datasets: the failed read leaves the list closed, yet
    // TaxType() can still be called.
    EXPECT_FALSE(frame->clSpTax->Active());
    EXPECT_EQ(frame->TaxType(), 0) << "the choice still opens";
}

TEST_F(PriceDialogsTest, PeriodEditorEditsTheCallersDatesAndClosesWithOk) {
    data::TClientDataSet dates;
    dates.FieldDefs().Add("DTBEG", data::TFieldType::ftDateTime);
    dates.FieldDefs().Add("DTEND", data::TFieldType::ftDateTime);
    dates.CreateDataSet();
    // A posted blank row gives the editors an existing record to change, so the first edit takes
    // the dataset from browse to dsEdit and not to dsInsert.
    dates.Append();
    dates.Post();
    auto* frame = new Tfr_dateditdat(form.get());
    EXPECT_EQ(form->Width(), 330 + 10);
    EXPECT_EQ(form->Height(), 70 + 10);
    // The frame keeps no dates of its own: both editors write through this source into the
    // caller's dataset, so it must be attached before anything is edited.
    frame->dsDates->SetDataSet(&dates);
    frame->edBegin->EditValue(rtl::EncodeDate(2026, 12, 1));
    frame->edEnd->EditValue(rtl::EncodeDate(2026, 12, 31));
    frame->btnSave->Click();
    EXPECT_EQ(form->ModalResult(), vcl::mrOk);
    ASSERT_EQ(dates.State(), data::TDataSetState::dsEdit) << "the caller posts";
    dates.Post();
    EXPECT_EQ(dates.FieldByName("DTBEG").AsDateTime(), rtl::EncodeDate(2026, 12, 1));
    EXPECT_EQ(dates.FieldByName("DTEND").AsDateTime(), rtl::EncodeDate(2026, 12, 31));
}

// The editors hold plain text here: no server or dataset is attached, and the name is read
// straight back from its control.
TEST_F(PriceDialogsTest, GroupEditorHasItsThreeEditors) {
    auto* frame = new Tfr_EditGroupSVS(form.get());
    frame->edNameGroup->SetText("Вакцинация");
    frame->mmDescription->SetText("Прививки");
    frame->edCodeGroup->SetText("V01");
    EXPECT_EQ(frame->edNameGroup->Text(), "Вакцинация");
    EXPECT_EQ(frame->Parent(), form.get());
    EXPECT_EQ(frame->Align(), vcl::alClient);
}

TEST_F(PriceDialogsTest, ExtendedHistoryColoursTheChangedPairsButNotTheTotal) {
    // Two changes of one service: in March only the name differs, in April work goes from 100 to
    // 150 and the total from 120 to 170. The total's columns are spelled PriceService2_old and
    // PriceServices2_new, and the insert depends on that difference.
    Exec(std::string("insert into dbo.SVC_Services_ChangeHistory (gl_id_svc_services, idglobal_clinic, dtChange, "
                     "PriceWork_old, PriceWork_new, PriceMaterials_old, PriceMaterials_new, PriceOther_old, "
                     "PriceOther_new, PriceService2_old, PriceServices2_new, NameServices_old, NameServices_new) "
                     "values ('") +
         kService + "', '" + kClinic + "', '20260301 10:00', 100, 100, 20, 20, 0, 0, 120, 120, N'Приём', N'Приём "
         "первичный'), ('" + kService + "', '" + kClinic + "', '20260401 10:00', 100, 150, 20, 20, 0, 0, 120, 170, "
         "N'Приём первичный', N'Приём первичный')");
    auto* frame = new Tmk_HistoryServicePrice(form.get());
    frame->RemoteServer = &connection;
    frame->ServiceKey = kService;
    frame->ClinicKey = kClinic;
    // Drops the commands logged so far, so the checks below see only what LoadData sends.
    connection.proxy->commandTexts.clear();
    frame->LoadData();
    ASSERT_FALSE(connection.proxy->commandTexts.empty());
    EXPECT_EQ(connection.proxy->commandTexts.back(),
              std::string("declare @gl_id_svc_Services uniqueidentifier;\r\n"
                          "declare @idglobal_Clinic  uniqueidentifier;\r\n"
                          "set @gl_id_svc_Services='") +
                  kService + "';\r\nset @idglobal_Clinic='" + kClinic +
                  "';\r\nexec dbo.prsys_admin_PriceService_HistoryPrice @gl_id_svc_Services,@idglobal_Clinic;\r\n");
    EXPECT_FALSE(frame->RzToolButton1->Visible());
    EXPECT_EQ(frame->DBGridEh1->ColumnCount(), 11);
    auto& ds = *frame->clLoadData;
    ASSERT_EQ(ds.RecordCount(), 2);

    // Calls the grid's cell handler directly for the record the dataset stands on. The background
    // starts as clWindow and the handler overwrites it just for cells to be marked, so clWindow
    // coming back means the cell was left alone.
    auto colourOf = [&](const char* field) {
        vcl::TFont font;
        vcl::TColor background = vcl::clWindow;
        frame->DBGridEh1->OnGetCellParams(frame->DBGridEh1, frame->DBGridEh1->FindColumn(field), font, background,
                                          {});
        return background;
    };
    const auto changed = Tmk_HistoryServicePrice::kChangedColor;
    ds.First(); // newest: the cost of work and the total changed
    EXPECT_EQ(colourOf("PriceWork_old"), changed);
    EXPECT_EQ(colourOf("PriceWork_new"), changed);
    EXPECT_EQ(colourOf("PriceServices2_new"), vcl::clWindow) << "the total is never coloured";
    EXPECT_EQ(colourOf("NameServices_new"), vcl::clWindow);
    ds.Next(); // only the name changed
    EXPECT_EQ(colourOf("NameServices_old"), changed);
    EXPECT_EQ(colourOf("NameServices_new"), changed);
    // One column from each price pair that stayed equal (100/100, 20/20, 0/0), plus dtChange,
    // which has no old and new.
    for (const char* f : {"PriceWork_new", "PriceMaterials_old", "PriceOther_new", "dtChange"})
        EXPECT_EQ(colourOf(f), vcl::clWindow) << f;
}

} // namespace
