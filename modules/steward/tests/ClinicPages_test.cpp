// A clinic's settings pages: the page menu of the clinic's menu key, the information page with its
// generic save, the bill footer as one line and the pictures, the taxes of the clinic, over the
// application server in-process on the reference database with scripted dialogs.

#include "modules/steward/clinics/ClinicPages.h"
#include "modules/steward/clinics/CabinetLists.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/frames/TvxDataTreeView.h"
#include "ScreenFixture.h"

#include "data/TClientDataSet.h"
#include "os/EventLoop.h"
#include "rtl/DateTime.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

using steward::Tmk_ClinicEditMenuPages;

constexpr const char* kSad = "6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60";

class ClinicPagesTest : public steward::testing::ScreenTest {
protected:
    ClinicPagesTest() : ScreenTest(1280, 760) {}
    steward::Tmk_ClinicDataPages* pages = nullptr;

    void SetUp() override {
        ScreenTest::SetUp();
        Exec(std::string("insert into dbo.repl_xum_tax (idtax, idfilial, dtbeg, dtend, nametax, valtax, idglobal_clinic) values "
                         "(newid(), 1, '20260101', '20261231', N'НДС', 20, '") + kSad + "'), "
                         "(newid(), 2, '20260101', '20261231', N'Чужой', 10, 'B0000000-0000-4000-8000-0000000000B2')");
        pages = steward::MakeClinicDataPages(*window, &connection, nullptr, kSad);
        connection.proxy->commandTexts.clear();
    }
    template <class T> T* PageOf(const std::string& key) {
        auto* page = pages->Pages().Pages().FindById(key);
        return page ? dynamic_cast<T*>(page->PageFrame) : nullptr;
    }
};

TEST_F(ClinicPagesTest, TheClinicsMenuAndItsPagesMadeOnce) {
    EXPECT_EQ(pages->MenuKey(), "763A78F9-8CB4-46A8-8FD7-C465E1B36DFC");
    EXPECT_EQ(pages->Pages().MenuTree().MasterTable.Table,
              "dbo.treeFn_alfa_config_MenuItemsUniversal('763A78F9-8CB4-46A8-8FD7-C465E1B36DFC')");
    EXPECT_EQ(pages->Pages().MenuTree().Items().Count(), 5);
    ASSERT_TRUE(pages->Pages().OpenPageByKey(Tmk_ClinicEditMenuPages::kInfoItem));
    auto* info = PageOf<steward::Tfr_edit_ClinicInfo>(Tmk_ClinicEditMenuPages::kInfoItem);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->clLoadData().FieldByName("namefilial").AsString(), "Клиника на Садовой");
    connection.proxy->commandTexts.clear();
    ASSERT_TRUE(pages->Pages().OpenPageByKey(Tmk_ClinicEditMenuPages::kInfoItem));
    EXPECT_EQ(PageOf<steward::Tfr_edit_ClinicInfo>(Tmk_ClinicEditMenuPages::kInfoItem), info);
    EXPECT_TRUE(connection.proxy->commandTexts.empty()) << "not read again";
    const struct {
        const char* key;
        const char* name;
    } lists[] = {{Tmk_ClinicEditMenuPages::kTerminalsItem, "my_ListTerminals"},
                 {Tmk_ClinicEditMenuPages::kOrganisationsItem, "my_ListSelfOrgs"},
                 {Tmk_ClinicEditMenuPages::kTaxesItem, "my_taxList"},
                 {Tmk_ClinicEditMenuPages::kCabinetsItem, "my_CabinetList"}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.name);
        ASSERT_TRUE(pages->Pages().OpenPageByKey(l.key));
        auto* page = pages->Pages().Pages().FindById(l.key);
        ASSERT_TRUE(page && page->PageFrame);
        EXPECT_EQ(page->PageFrame->Name(), l.name);
    }
    EXPECT_EQ(pages->Pages().Pages().Count(), 5);
}

TEST_F(ClinicPagesTest, InformationSavedAndTheFooterAsOneLine) {
    ASSERT_TRUE(pages->Pages().OpenPageByKey(Tmk_ClinicEditMenuPages::kInfoItem));
    auto* info = PageOf<steward::Tfr_edit_ClinicInfo>(Tmk_ClinicEditMenuPages::kInfoItem);
    ASSERT_NE(info, nullptr);
    info->clLoadData().Edit();
    info->clLoadData().FieldByName("nameOrgOnPrices").SetAsString("ООО \"Ромашка\" O'Neil");
    info->memPodval->Lines().SetText("Реквизиты \"банка\"\r\nсчёт д'Арк\r\nспасибо");
    info->RzButton1->Click();
    EXPECT_EQ(Scalar("select nameOrgOnPrices from repl_listfilials where idfilial=1"), "ООО \"Ромашка\" O'Neil");
    EXPECT_EQ(Scalar("select podval from cfg_bill_podval"), "Реквизиты #банка#счёт д'Арксп" "асибо");
    EXPECT_EQ(info->memPodval->Lines().Count(), 1);
    EXPECT_EQ(info->memPodval->Lines().Get(0), "Реквизиты #банка#счёт д'Арксп" "асибо");
}

TEST_F(ClinicPagesTest, TheSignatureRowIsMadeFirst) {
    ASSERT_TRUE(pages->Pages().OpenPageByKey(Tmk_ClinicEditMenuPages::kInfoItem));
    auto* info = PageOf<steward::Tfr_edit_ClinicInfo>(Tmk_ClinicEditMenuPages::kInfoItem);
    ASSERT_NE(info, nullptr);
    vcl::TBitmap bitmap(4, 4);
    vcl::TJPEGImage jpeg;
    jpeg.Assign(bitmap);
    const std::string bytes = jpeg.SaveToBytes();
    const auto file = root / "sign.jpg";
    std::ofstream(file, std::ios::binary) << bytes;
    EXPECT_EQ(Scalar("select count(*) from cfg_AA_HTML_PARS where IDHTML_PAR='img_sign1'"), "0");
    dialogs.AnswerFiles({file.string()});
    info->RzButton2->Click();
    EXPECT_EQ(Scalar("select datalength(HTML_VAL) from cfg_AA_HTML_PARS where IDHTML_PAR='img_sign1'"),
              std::to_string(bytes.size()));
}

TEST_F(ClinicPagesTest, TaxesOfTheClinicAndANewOnesKeyAndClinic) {
    ASSERT_TRUE(pages->Pages().OpenPageByKey(Tmk_ClinicEditMenuPages::kTaxesItem));
    auto* taxes = PageOf<steward::Tmy_taxList>(Tmk_ClinicEditMenuPages::kTaxesItem);
    ASSERT_NE(taxes, nullptr);
    EXPECT_EQ(taxes->CurrentDataSet()->RecordCount(), 1);
    EXPECT_EQ(taxes->CurrentDataSet()->FieldByName("nametax").AsString(), "НДС");
    taxes->RzToolButton1->Click();
    ASSERT_TRUE(taxes->clEditData->Active());
    EXPECT_EQ(taxes->clEditData->FieldByName("idtax").AsString().size(), 38u);
    EXPECT_NE(rtl::UpperCase(taxes->clEditData->FieldByName("idglobal_clinic").AsString()).find(kSad), std::string::npos);
    taxes->clEditData->FieldByName("nametax").SetAsString("Налог 'Б'");
    taxes->clEditData->FieldByName("valtax").SetAsFloat(5);
    taxes->clEditData->FieldByName("idfilial").SetAsInteger(1);
    taxes->clEditData->FieldByName("dtbeg").SetAsDateTime(rtl::EncodeDate(2026, 1, 1));
    taxes->RzButton1->Click();
    EXPECT_EQ(taxes->CurrentDataSet()->RecordCount(), 2);
    taxes->RzToolButton3->Click(); // delete does nothing here
    EXPECT_EQ(Scalar("select count(*) from repl_xum_tax"), "3");
}

TEST_F(ClinicPagesTest, TheInformationPageShowsItsCaptionsWhole) {
    textfit::RealFonts fonts;
    auto form = std::make_unique<vcl::TForm>(nullptr);
    form->SetBounds(0, 0, 1280, 760);
    form->Show();
    auto* info = new steward::Tfr_edit_ClinicInfo(form.get());
    info->SetParent(form.get());
    info->SetAlign(vcl::alClient);
    info->RemoteServer = &connection;
    info->IdGlobalClinic = kSad;
    info->Load();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*form).cut), "");
    form.reset();
}

} // namespace
