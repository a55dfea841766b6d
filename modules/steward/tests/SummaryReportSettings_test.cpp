// The summary report settings of the system settings: the indicators and the laboratory's service groups
// switched by a double click and coloured by their activity, the user-defined indicators linked to the
// clinic through their panel (a link made once, edited, never deleted) and edited in their own panel,
// over the application server in-process on the reference database with scripted dialogs.

#include "modules/steward/settings/SummaryReportSettings.h"

#include "common/foundation/Elements.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "ScreenFixture.h"

#include "data/TClientDataSet.h"
#include "os/EventLoop.h"
#include "rtl/Strings.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using steward::TSvodReportActivityList;

constexpr const char* kOtherClinic = "{0B0B0B0B-1111-4222-8333-444455556666}";
constexpr const char* kLinked = "5B000000-0000-4000-8000-000000000001";
constexpr const char* kFree = "5B000000-0000-4000-8000-000000000002";
constexpr const char* kCatLab = "5C000000-0000-4000-8000-00000000000A";
constexpr const char* kCatSurgery = "5C000000-0000-4000-8000-00000000000B";

class SummaryReportSettingsTest : public steward::testing::ScreenTest {
protected:
    SummaryReportSettingsTest() : ScreenTest(1100, 760) {}
    steward::Tfr_SettingsOfSvodReport* page = nullptr;

    // Two service groups of the clinic (and one of another clinic), two service categories, two user
    // indicators: "Анализы" linked to the laboratory category, "Операции" not linked.
    void SetUp() override {
        ScreenTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        Exec("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, NameServices, kind, idglobal_clinic) values "
             "(901, N'Лабораторные исследования', 1, " + c + "), (902, N'Хирургия', 1, " + c + "), "
             "(903, N'Анализ крови', 0, " + c + "), (904, N'Чужая группа', 1, '" + kOtherClinic + "')");
        Exec("insert into dbo.cfg_categorsServ (idgl_categorsServ, idglobal_Clinic, Name_categorsServ) values ('" +
             std::string(kCatLab) + "', " + c + ", N'Лаборатория'), ('" + kCatSurgery + "', " + c + ", N'Хирургия'), "
             "(newid(), '" + kOtherClinic + "', N'Чужая')");
        Exec("insert into dbo.mkfm_svodReportConfigUserPokas (idUserPokaz, porNomber, NameUserPokaz) values ('" +
             std::string(kLinked) + "', 1, N'Анализы'), ('" + kFree + "', 2, N'Операции')");
        Exec("insert into dbo.mkfm_svodReportConfigUserPokasClinic (idUserPokClin, idglobal_Clinic, idUserPokaz, "
             "idgl_catgorsServ) values (newid(), " + c + ", '" + kLinked + "', '" + kCatLab + "')");
        page = new steward::Tfr_SettingsOfSvodReport(window.get());
        page->SetParent(window.get());
        page->SetAlign(vcl::alClient);
        page->SQLWork->SetRemoteServer(&connection);
        page->LoadAll();
    }
    static unsigned Background(TSvodReportActivityList& list, unsigned state) {
        vcl::TFont font;
        vcl::TColor colour = vcl::clWhite;
        list.GridGetCellParams(list.DBGridEh1, nullptr, font, colour, state);
        return static_cast<unsigned>(colour);
    }
};

TEST_F(SummaryReportSettingsTest, ThreeTabsWithTheUserIndicatorsFirstShown) {
    ASSERT_EQ(page->RzPageControl1->PageCount(), 3);
    EXPECT_EQ(page->tsIndicators->Caption(), "Список параметров");
    EXPECT_EQ(page->tsGroups->Caption(), "Список групп услуг для расчета Лаборатории");
    EXPECT_EQ(page->RzPageControl1->ActivePage(), page->tsUserIndicators);
    EXPECT_EQ(Rows(*page->Indicators, "NamePokasSvodReport").size(), 6u);
    EXPECT_EQ(Rows(*page->Groups, "NameServices"),
              (std::vector<std::string>{"Лабораторные исследования", "Хирургия"})) << "the clinic's groups only";
    EXPECT_EQ(Rows(*page->UserIndicators, "NameUserPokaz"), (std::vector<std::string>{"Анализы", "Операции"}));
    EXPECT_EQ(Rows(*page->UserIndicators, "Name_categorsServ"), (std::vector<std::string>{"Лаборатория", "NULL"}));
    const auto& grid = *page->UserIndicators->DBGridEh1;
    ASSERT_EQ(grid.ColumnCount(), 4);
    EXPECT_EQ(grid.Columns(3).TitleCaption(), "Активность в клинике");
}

TEST_F(SummaryReportSettingsTest, ADoubleClickSwitchesARowAndItsGreenFollows) {
    struct Case {
        TSvodReportActivityList* list;
        const char* field;
        const char* row;
        std::string stored;
    } cases[] = {
        {page->Indicators, "NamePokasSvodReport", "Средний чек",
         "select count(*) from dbo.mkfm_svodReportPokasInClinic where idPokasSvodReport=N'AVGBILL'"},
        {page->Groups, "NameServices", "Хирургия",
         "select count(*) from dbo.mkfm_svodReportGroupsServicesLab where id_svc_services=902"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        auto& list = *c.list;
        Select(list, c.field, c.row);
        EXPECT_EQ(Background(list, 0), static_cast<unsigned>(vcl::clWhite)) << "inactive keeps the grid's colour";
        list.DBGridEh1->OnDblClick(list.DBGridEh1);
        EXPECT_EQ(Scalar(c.stored), "1");
        EXPECT_EQ(list.CurrentDataSet()->FieldByName(c.field).AsString(), c.row) << "read again at its row";
        EXPECT_TRUE(list.CurrentDataSet()->FieldByName("isActive").AsBoolean());
        EXPECT_EQ(Background(list, 0), TSvodReportActivityList::kActiveColor);
        EXPECT_EQ(Background(list, vcl::gdSelected), TSvodReportActivityList::kActiveSelectedColor);
        list.DBGridEh1->OnDblClick(list.DBGridEh1);
        EXPECT_EQ(Scalar(c.stored), "0");
        EXPECT_EQ(Background(list, 0), static_cast<unsigned>(vcl::clWhite));
    }
    EXPECT_NE(connection.proxy->commandTexts.end(),
              std::find(connection.proxy->commandTexts.begin(), connection.proxy->commandTexts.end(),
                        "declare @idglobal_Clinic uniqueidentifier;\r\ndeclare @id_svc_services int;\r\n"
                        "set @idglobal_Clinic=dbo.getClinicID();\r\nset @id_svc_services='902';\r\n"
                        "exec prsys_SvodReport_admin_ChangeGroupsServicesInClinic @idglobal_Clinic,\t@id_svc_services;"));
    // the edit keys do nothing in these lists
    const auto before = Sent();
    for (int key : {vcl::VK_INSERT, vcl::VK_F2, vcl::VK_DELETE}) page->Groups->GridKeyUp(page->Groups->DBGridEh1, key, {});
    EXPECT_EQ(Sent(), before);
}

TEST_F(SummaryReportSettingsTest, AnIndicatorIsLinkedOnceThenEditedAndNeverDeleted) {
    auto& links = *page->UserIndicators;
    auto& panel = *links.EditPanel;
    EXPECT_FALSE(panel.Visible());
    EXPECT_EQ(panel.Width(), 300);
    EXPECT_EQ(panel.Height(), 120);
    EXPECT_EQ(panel.Form()->FormCaption(), "Настройка показателя для клиники");

    // a linked indicator is not linked again
    Select(links, "NameUserPokaz", "Анализы");
    auto before = Sent();
    links.RzToolButton1->Click();
    EXPECT_FALSE(panel.Visible());
    EXPECT_EQ(Sent(), before);

    // a new link: the clinic's categories, the link row made for the clinic and the indicator
    Select(links, "NameUserPokaz", "Операции");
    links.RzToolButton1->Click();
    ASSERT_TRUE(panel.Visible());
    EXPECT_EQ(panel.Categories().RecordCount(), 2);
    auto* lookUp = panel.Category->LookUp();
    ASSERT_EQ(lookUp->Items().Count(), 2);
    lookUp->SelectItem(lookUp->Items().IndexOf("Хирургия"));
    panel.Form()->rzBtnOk->Click();
    EXPECT_FALSE(panel.Visible());
    EXPECT_EQ(Scalar("select count(*) from dbo.mkfm_svodReportConfigUserPokasClinic where idUserPokaz='" +
                     std::string(kFree) + "' and idglobal_Clinic='" + kClinic + "' and idgl_catgorsServ='" +
                     kCatSurgery + "'"),
              "1");
    EXPECT_EQ(Rows(links, "Name_categorsServ"), (std::vector<std::string>{"Лаборатория", "Хирургия"}));

    // the link edited: its category shown; "Применить" keeps the new one; "Отмена" writes nothing
    Select(links, "NameUserPokaz", "Анализы");
    links.RzToolButton2->Click();
    ASSERT_TRUE(panel.Visible());
    EXPECT_EQ(lookUp->Text(), "Лаборатория");
    lookUp->SelectItem(lookUp->Items().IndexOf("Хирургия"));
    panel.Form()->rzBtnCancel->Click();
    EXPECT_EQ(Rows(links, "Name_categorsServ"), (std::vector<std::string>{"Лаборатория", "Хирургия"}));
    Select(links, "NameUserPokaz", "Анализы");
    links.RzToolButton2->Click();
    EXPECT_EQ(lookUp->Text(), "Лаборатория");
    lookUp->SelectItem(lookUp->Items().IndexOf("Хирургия"));
    panel.Form()->rzBtnSet->Click();
    EXPECT_FALSE(panel.Visible());
    EXPECT_EQ(Rows(links, "Name_categorsServ"), (std::vector<std::string>{"Хирургия", "Хирургия"}));

    // an indicator without a link has nothing to edit; nothing is ever deleted
    Exec("delete from dbo.mkfm_svodReportConfigUserPokasClinic where idUserPokaz='" + std::string(kFree) + "'");
    links.RefreshData();
    Select(links, "NameUserPokaz", "Операции");
    before = Sent();
    links.RzToolButton2->Click();
    links.RzToolButton3->Click();
    EXPECT_FALSE(panel.Visible());
    EXPECT_EQ(Sent(), before);
    EXPECT_EQ(Scalar("select count(*) from dbo.mkfm_svodReportConfigUserPokas"), "2");
}

TEST_F(SummaryReportSettingsTest, TheIndicatorsPanelEditsRightAfterOpeningAndAddsNewOnes) {
    auto& links = *page->UserIndicators;
    EXPECT_TRUE(links.rzModSettings->Visible());
    auto& panel = *links.IndicatorsPanel;
    EXPECT_FALSE(panel.Visible());
    links.rzModSettings->Click();
    ASSERT_TRUE(panel.Visible());
    EXPECT_EQ(panel.Width(), 600);
    EXPECT_EQ(panel.Height(), 450);
    auto& list = *panel.List;
    EXPECT_EQ(Rows(list, "NameUserPokaz"), (std::vector<std::string>{"Анализы", "Операции"}));

    // an edit with no insert before it
    Select(list, "NameUserPokaz", "Операции");
    list.RzToolButton2->Click();
    ASSERT_TRUE(list.rzEditPanel->Visible());
    list.clEditData->Edit();
    list.clEditData->FieldByName("NameUserPokaz").SetAsString("Операции (хирургия)");
    list.RzButton1->Click();
    EXPECT_EQ(Scalar("select NameUserPokaz from dbo.mkfm_svodReportConfigUserPokas where idUserPokaz='" +
                     std::string(kFree) + "'"),
              "Операции (хирургия)");
    EXPECT_EQ(Rows(links, "NameUserPokaz"), (std::vector<std::string>{"Анализы", "Операции (хирургия)"}))
        << "the clinic's list follows";

    list.RzToolButton1->Click();
    ASSERT_EQ(list.clEditData->State(), data::TDataSetState::dsInsert);
    EXPECT_FALSE(list.clEditData->FieldByName("idUserPokaz").IsNull()) << "the server's new key";
    list.clEditData->FieldByName("porNomber").SetAsInteger(3);
    list.clEditData->FieldByName("NameUserPokaz").SetAsString("Вакцинации");
    list.RzButton1->Click();
    EXPECT_EQ(Rows(list, "NameUserPokaz"), (std::vector<std::string>{"Анализы", "Операции (хирургия)", "Вакцинации"}));
    EXPECT_EQ(Rows(links, "NameUserPokaz").back(), "Вакцинации") << "not linked to the clinic yet";
    EXPECT_EQ(Rows(links, "Name_categorsServ").back(), "NULL");
    const auto before = Sent();
    list.RzToolButton3->Click();
    EXPECT_EQ(Sent(), before) << "nothing is deleted";
}

TEST_F(SummaryReportSettingsTest, ThePageAndItsPanelsShowTheirCaptionsWhole) {
    textfit::RealFonts fonts;
    auto* fitted = new steward::Tfr_SettingsOfSvodReport(window.get());
    fitted->SetParent(window.get());
    fitted->SetAlign(vcl::alClient);
    fitted->BringToFront();
    fitted->SQLWork->SetRemoteServer(&connection);
    fitted->LoadAll();
    for (auto* sheet : {fitted->tsIndicators, fitted->tsGroups, fitted->tsUserIndicators}) {
        fitted->RzPageControl1->SetActivePage(sheet);
        EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*fitted).cut), "") << sheet->Caption();
    }
    auto& links = *fitted->UserIndicators;
    Select(links, "NameUserPokaz", "Анализы");
    links.RzToolButton2->Click();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*links.EditPanel).cut), "");
    links.EditPanel->Form()->rzBtnCancel->Click();
    links.rzModSettings->Click();
    links.IndicatorsPanel->List->RzToolButton2->Click();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*links.IndicatorsPanel).cut), "");
}

} // namespace
