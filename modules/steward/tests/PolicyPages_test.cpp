// The list pages of the system settings: a module's parameters edited only; the price-category policy
// with its grid from the database, its editor and its own save (a failing value keeps the stored one);
// the read-only tax types; the prescription-code generator's yearly rows on a fake clock. Over the
// application server in-process on the reference database with scripted dialogs.

#include "modules/steward/settings/PolicyPages.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/frames/TCheckDataList.h"
#include "common/frames/Tfr_cfgsEData.h"
#include "ScreenFixture.h"

#include "data/TClientDataSet.h"
#include "os/Clock.h"
#include "rtl/Strings.h"
#include "os/EventLoop.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kErrorOffer = "Ошибка выполнения запроса. Показать текст ошибки?";
// the kiosk's page, which the reference data gives no parameters
constexpr const char* kKiosk = "{C47C0A22-3E3E-40F3-9C54-384529C31465}";
constexpr const char* kParamUrl = "0D000000-0000-4000-8000-000000000001";
constexpr const char* kParamPin = "0D000000-0000-4000-8000-000000000002";
constexpr const char* kParamMissing = "0D000000-0000-4000-8000-000000000003";
// the pharmacy's policy of the reference data and its three parameters
constexpr const char* kPharmacy = "576D4CA2-C4C6-4575-84EA-924E3D37CAF4";
constexpr const char* kPar1 = "D1C00000-0000-4000-8000-000000000011";
constexpr const char* kPar2 = "D1C00000-0000-4000-8000-000000000012";
constexpr const char* kPar3 = "D1C00000-0000-4000-8000-000000000013";
constexpr const char* kYes = "D1A00000-0000-4000-8000-000000000001";
constexpr const char* kNo = "D1A00000-0000-4000-8000-000000000002";
constexpr const char* kRetail = "CA000000-0000-4000-8000-00000000000A";
constexpr const char* kWholesale = "CA000000-0000-4000-8000-00000000000B";
constexpr const char* kReduced = "CA000000-0000-4000-8000-00000000000C";

class PolicyPagesTest : public steward::testing::ScreenTest {
protected:
    template <class L, class... A> L* Make(A&&... args) {
        auto* list = new L(window.get(), std::forward<A>(args)...);
        list->RemoteServer = &connection;
        list->SQLWork->SetRemoteServer(&connection);
        return list;
    }
    static void Key(common::Tfr_listSystemModuls& list, int key) {
        list.GridKeyUp(list.DBGridEh1, key, {});
    }
    // The values of a policy parameter of the pharmacy, as names in name order.
    std::string Values(const std::string& param) {
        data::TClientDataSet ds;
        work->OpenQuery("select coalesce(c.NameCategor, y.NameYesNo) from dbo.cfg_sys_ParametrsModulsValues v "
                        "left join dbo.cfgmat_listCategors c on c.idCategor = v.ValueParam "
                        "left join dbo.cfgmat_listYesNo y on y.idYesNo = v.ValueParam "
                        "where v.idsysModul = '" + std::string(kPharmacy) + "' and v.idparam = '" + param +
                            "' order by 1",
                        "clValues", ds);
        EXPECT_EQ(work->GetErrorText(), "");
        std::string out;
        for (ds.First(); !ds.Eof(); ds.Next()) out += (out.empty() ? "" : ",") + ds.Fields()[0].AsString();
        return out;
    }
};

// ---- module parameters

class ModuleParametersTest : public PolicyPagesTest {
protected:
    void SetUp() override {
        PolicyPagesTest::SetUp();
        Exec(std::string("insert into dbo.cfg_menuparametrs_configsettings (idmenu_parametr, name_parametr, value_parametr) "
                         "values ('") + kParamUrl + "', N'Адрес киоска', N'http://kiosk.local'), ('" + kParamPin +
             "', N'Код входа', N'1234')");
        Exec(std::string("insert into dbo.cfg_menuparametrs_moduls (idModul, idmenu_parametr, NameCfgParametr, porNomber) "
                         "values ('") + kKiosk + "', '" + kParamPin + "', N'Код', 2), ('" + kKiosk + "', '" + kParamUrl +
             "', N'Адрес', 1), ('" + kKiosk + "', '" + kParamMissing + "', N'Не заведён', 3)");
    }
};

TEST_F(ModuleParametersTest, AModulesParametersAreListedInOrderAndOnlyEdited) {
    auto* page = Make<steward::TPoliticsOfModul>(kKiosk);
    page->LoadData();
    EXPECT_EQ(Rows(*page, "NameCfgParametr"), (std::vector<std::string>{"Адрес киоска", "Код входа", "Не заведён"}));
    EXPECT_EQ(Rows(*page, "ValueParametr"), (std::vector<std::string>{"http://kiosk.local", "1234", "NULL"}));
    EXPECT_FALSE(page->RzToolButton1->Visible());
    EXPECT_FALSE(page->RzToolButton3->Visible());
    EXPECT_TRUE(page->RzToolButton2->Visible());
    const auto& grid = *page->DBGridEh1;
    ASSERT_EQ(grid.ColumnCount(), 2);
    EXPECT_EQ(grid.Columns(0).TitleCaption(), "Параметр");
    EXPECT_EQ(grid.Columns(0).Width(), 250);
    EXPECT_EQ(grid.Columns(1).TitleCaption(), "Значение");
    EXPECT_EQ(grid.Columns(1).Width(), 80);

    // a value with an apostrophe and a line break is written to its own row only
    Select(*page, "NameCfgParametr", "Код входа");
    page->RzToolButton2->Click();
    ASSERT_TRUE(page->rzEditPanel->Visible());
    ASSERT_EQ(page->clEditData->RecordCount(), 1);
    EXPECT_EQ(page->clEditData->FieldByName("name_parametr").AsString(), "Код входа");
    page->clEditData->Edit();
    page->clEditData->FieldByName("value_parametr").SetAsString("O'Neil\r\n4321");
    page->RzButton1->Click();
    EXPECT_FALSE(page->rzEditPanel->Visible());
    EXPECT_EQ(Scalar(std::string("select value_parametr from dbo.cfg_menuparametrs_configsettings where idmenu_parametr='") +
                     kParamPin + "'"),
              "O'Neil\r\n4321");
    EXPECT_EQ(Scalar(std::string("select value_parametr from dbo.cfg_menuparametrs_configsettings where idmenu_parametr='") +
                     kParamUrl + "'"),
              "http://kiosk.local");
    EXPECT_EQ(page->CurrentDataSet()->FieldByName("ValueParametr").AsString(), "O'Neil\r\n4321") << "read again at its row";

    // a parameter the installation has no row of, and the insert and delete keys, do nothing
    Select(*page, "NameCfgParametr", "Не заведён");
    const auto before = Sent();
    page->RzToolButton2->Click();
    Key(*page, vcl::VK_INSERT);
    Key(*page, vcl::VK_DELETE);
    EXPECT_FALSE(page->rzEditPanel->Visible());
    EXPECT_EQ(Sent(), before);
    EXPECT_EQ(page->CurrentDataSet()->RecordCount(), 3);
}

TEST_F(ModuleParametersTest, AModuleWithoutParametersShowsAnEmptyListThatEditsNothing) {
    auto* page = Make<steward::TPoliticsOfModul>("{3B03A698-8041-4845-B9B1-627D535D1D6C}");
    page->LoadData();
    EXPECT_EQ(page->CurrentDataSet()->RecordCount(), 0);
    const auto before = Sent();
    page->RzToolButton2->Click();
    EXPECT_FALSE(page->rzEditPanel->Visible());
    EXPECT_EQ(Sent(), before);
}

// ---- the price-category policy

class PriceCategoriesTest : public PolicyPagesTest {
protected:
    steward::TPoliticsCategorPriceMaterials* page = nullptr;

    // Three categories; the pharmacy's default is retail, it allows retail and wholesale, fixed prices on.
    void SetUp() override {
        PolicyPagesTest::SetUp();
        Exec(std::string("insert into dbo.cfgmat_listCategors (idCategor, NameCategor) values ('") + kRetail +
             "', N'Розница'), ('" + kWholesale + "', N'Опт'), ('" + kReduced + "', N'Льготная')");
        const std::string m = std::string("'") + kPharmacy + "'";
        Exec("insert into dbo.cfg_sys_ParametrsModulsValues (idsysModul, idparam, ValueParam) values (" + m + ", '" +
             kPar1 + "', '" + kRetail + "'), (" + m + ", '" + kPar2 + "', '" + kRetail + "'), (" + m + ", '" + kPar2 +
             "', '" + kWholesale + "'), (" + m + ", '" + kPar3 + "', '" + kYes + "')");
    }
    void Open() {
        page = Make<steward::TPoliticsCategorPriceMaterials>();
        page->ConfigureGrid();
        page->LoadData();
    }
    void EditPharmacy() {
        Select(*page, "NameModul", "Аптека");
        page->RzToolButton2->Click();
        ASSERT_TRUE(page->rzEditPanel->Visible());
    }
    // Picks the look-up's row of a key.
    static void Pick(vcl::TDBLookupComboBox& lookUp, const std::string& key) {
        const auto& keys = lookUp.Keys();
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (rtl::UpperCase(keys[i].AsString()).find(key) != std::string::npos) {
                lookUp.SelectItem(static_cast<int>(i));
                return;
            }
        FAIL() << key;
    }
    static void Tick(common::TCheckDataList& list, const std::string& caption, bool on) {
        for (int i = 0; i < list.Items().Count(); ++i)
            if (list.Items()[i] == caption) {
                list.SetChecked(i, on);
                return;
            }
        FAIL() << caption;
    }
    static std::string Ticked(common::TCheckDataList& list) {
        std::string out;
        for (int i = 0; i < list.Items().Count(); ++i)
            if (list.Checked(i)) out += (out.empty() ? "" : ",") + list.Items()[i];
        return out;
    }
};

TEST_F(PriceCategoriesTest, TheGridIsDescribedByTheDatabaseAndEachPolicyIsARow) {
    Open();
    const struct {
        const char* field;
        const char* caption;
        int width;
    } columns[] = {{"NameModul", "Модуль", 150},
                   {"NamePolitic", "Политика", 200},
                   {"NameDefault", "По умолчанию", 150},
                   {"KolValues", "Доступно", 80},
                   {"NameFixPrice", "Фикс. цены", 90}};
    const auto& grid = *page->DBGridEh1;
    ASSERT_EQ(grid.ColumnCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(grid.Columns(i).FieldName(), columns[i].field);
        EXPECT_EQ(grid.Columns(i).TitleCaption(), columns[i].caption);
        EXPECT_EQ(grid.Columns(i).Width(), columns[i].width);
        EXPECT_TRUE(grid.Columns(i).TitleButton());
        EXPECT_FALSE(grid.Columns(i).AutoFitColWidth());
    }
    EXPECT_EQ(Rows(*page, "NameModul"), (std::vector<std::string>{"Аптека", "Склад"}));
    EXPECT_EQ(Rows(*page, "NameDefault"), (std::vector<std::string>{"Розница", "NULL"}));
    EXPECT_EQ(Rows(*page, "KolValues"), (std::vector<std::string>{"2", "0"}));
    EXPECT_EQ(Rows(*page, "NameFixPrice"), (std::vector<std::string>{"Да", "NULL"}));
    EXPECT_FALSE(page->RzToolButton1->Visible());
    EXPECT_FALSE(page->RzToolButton3->Visible());
    EXPECT_EQ(page->Categors().RecordCount(), 3);
    EXPECT_EQ(page->YesNo().RecordCount(), 2);
}

TEST_F(PriceCategoriesTest, WithoutItsGridDescriptionTheListHasNoColumnsButTheLookUpsAreRead) {
    Exec("drop procedure dbo.prsys_admin_generateGridTable");
    dialogs.Answer(kErrorOffer, vcl::mrNo);
    Open();
    EXPECT_TRUE(page->DBGridEh1->AutoColumns()) << "no columns of its own: the grid shows the rows' fields";
    EXPECT_EQ(page->Categors().RecordCount(), 3);
    EXPECT_EQ(page->YesNo().RecordCount(), 2);
    EXPECT_EQ(page->CurrentDataSet()->RecordCount(), 2);
}

TEST_F(PriceCategoriesTest, TheEditorSavesTheDefaultTheAllowedCategoriesAndTheFixedPriceAnswer) {
    Open();
    EditPharmacy();
    EXPECT_NE(rtl::UpperCase(page->IdSysModul).find(kPharmacy), std::string::npos);
    EXPECT_NE(rtl::UpperCase(page->DefaultData().FieldByName("ValueParam").AsString()).find(kRetail), std::string::npos);
    EXPECT_NE(rtl::UpperCase(page->FixPriceData().FieldByName("ValueParam").AsString()).find(kYes), std::string::npos);
    auto& editor = *page->Editor;
    EXPECT_EQ(editor.lcbDefault->Text(), "Розница");
    EXPECT_EQ(editor.lcbFixPrice->Text(), "Да");
    EXPECT_EQ(Ticked(*editor.CheckDataList), "Опт,Розница");

    Pick(*editor.lcbDefault, kReduced);
    Tick(*editor.CheckDataList, "Розница", false);
    Tick(*editor.CheckDataList, "Льготная", true);
    Pick(*editor.lcbFixPrice, kNo);
    page->RzButton1->Click();
    EXPECT_FALSE(page->rzEditPanel->Visible());
    EXPECT_EQ(Values(kPar1), "Льготная");
    EXPECT_EQ(Values(kPar2), "Льготная,Опт");
    EXPECT_EQ(Values(kPar3), "Нет");
    EXPECT_EQ(page->CurrentDataSet()->FieldByName("NameModul").AsString(), "Аптека") << "the list again at its row";
    EXPECT_EQ(page->CurrentDataSet()->FieldByName("NameDefault").AsString(), "Льготная");

    // ticking nothing leaves the module no allowed category
    EditPharmacy();
    for (int i = 0; i < editor.CheckDataList->Items().Count(); ++i) editor.CheckDataList->SetChecked(i, false);
    page->RzButton1->Click();
    EXPECT_EQ(Values(kPar2), "");
    EXPECT_EQ(Values(kPar1), "Льготная");
}

TEST_F(PriceCategoriesTest, AFailingWriteKeepsTheStoredValuesAndIsOffered) {
    Open();
    EditPharmacy();
    Pick(*page->Editor->lcbDefault, kReduced);
    Tick(*page->Editor->CheckDataList, "Льготная", true);
    Pick(*page->Editor->lcbFixPrice, kNo);
    // the chosen category is no longer a price category when the writes arrive
    Exec("drop procedure dbo.prsys_admin_settings_set_cfgsysmodulsValues");
    Exec("create procedure dbo.prsys_admin_settings_set_cfgsysmodulsValues @idsysModul uniqueidentifier, "
         "@idparam uniqueidentifier, @ValueParam uniqueidentifier as begin "
         "if @ValueParam = '" + std::string(kReduced) + "' raiserror(N'Категория удалена', 16, 1); "
         "else insert into dbo.cfg_sys_ParametrsModulsValues (idsysModul, idparam, ValueParam) "
         "values (@idsysModul, @idparam, @ValueParam); end");
    dialogs.Answer(kErrorOffer, vcl::mrNo); // the allowed categories
    dialogs.Answer(kErrorOffer, vcl::mrNo); // the default
    page->RzButton1->Click();
    EXPECT_EQ(Values(kPar1), "Розница") << "the old default stays";
    EXPECT_EQ(Values(kPar2), "Опт,Розница") << "the old links stay";
    EXPECT_EQ(Values(kPar3), "Нет") << "the fixed-price answer went through";
}

TEST_F(PriceCategoriesTest, NoDefaultChosenKeepsTheStoredOne) {
    Open();
    EditPharmacy();
    page->Editor->lcbDefault->ClearValue();
    page->RzButton1->Click();
    EXPECT_EQ(Values(kPar1), "Розница");
    // a policy that never had one writes none
    Select(*page, "NameModul", "Склад");
    page->RzToolButton2->Click();
    EXPECT_TRUE(page->DefaultData().FieldByName("ValueParam").IsNull());
    page->RzButton1->Click();
    EXPECT_EQ(Scalar("select count(*) from dbo.cfg_sys_ParametrsModulsValues where idparam='D1C00000-0000-4000-8000-000000000021'"),
              "0");
}

// ---- tax types

TEST_F(PolicyPagesTest, TaxTypesAreListedReadOnly) {
    auto* page = Make<steward::TSettingsTaxSpr>();
    page->LoadData();
    const auto ids = Rows(*page, "id_LIBFPTR_PARAM_TAX_TYPE");
    ASSERT_EQ(ids.size(), 11u);
    EXPECT_EQ(ids.front(), "0");
    EXPECT_EQ(Rows(*page, "text_LIBFPTR_PARAM_TAX_TYPE")[5], "НДС 20%");
    EXPECT_EQ(page->DBGridEh1->Columns(0).TitleCaption(), "Id");
    EXPECT_EQ(page->DBGridEh1->Columns(0).Width(), 60);
    for (auto* button : {page->RzToolButton1, page->RzToolButton2, page->RzToolButton3})
        EXPECT_FALSE(button->Visible());
    const auto before = Sent();
    for (int key : {vcl::VK_INSERT, vcl::VK_F2, vcl::VK_DELETE}) Key(*page, key);
    EXPECT_EQ(Sent(), before);
    EXPECT_FALSE(page->rzEditPanel->Visible());
}

// ---- the prescription-code generator

TEST_F(PolicyPagesTest, TheGeneratorOpensANewRowForTheCurrentYearAndEditsTheSelectedOne) {
    os::FakeClock clock{os::FakeClock::LocalTime(2026, 3, 2, 10, 0)};
    os::ScopedClock scoped(clock);
    Exec("insert into dbo.cfg_generator_prescriptions_drugs values (2025, 120, 1, 9999, 6)");
    auto* page = Make<steward::TPoliticsGeneratorReceptCodes>();
    page->LoadData();
    EXPECT_FALSE(page->RzToolButton3->Visible());
    EXPECT_EQ(page->rzEditPanel->Width(), 400);
    EXPECT_EQ(page->rzEditPanel->Height(), page->rzEditCaption->Height() + page->RzPanel1->Height() + 250);
    EXPECT_EQ(page->DBGridEh1->Columns(2).TitleCaption(), "Пределы|min");

    page->RzToolButton1->Click();
    ASSERT_TRUE(page->rzEditPanel->Visible());
    EXPECT_NE(connection.proxy->commandTexts.back().find("set @current_year=2026;"), std::string::npos);
    EXPECT_EQ(page->clEditData->State(), data::TDataSetState::dsInsert);
    auto& row = *page->clEditData;
    row.FieldByName("current_year").SetAsInteger(2026);
    row.FieldByName("current_id").SetAsInteger(0);
    row.FieldByName("min_id").SetAsInteger(1);
    row.FieldByName("max_id").SetAsInteger(500);
    row.FieldByName("count_digits").SetAsInteger(4);
    page->RzButton1->Click();
    EXPECT_EQ(Rows(*page, "current_year"), (std::vector<std::string>{"2026", "2025"}));

    // the year's row exists: a new row opens all the same, and the year typed twice is refused
    page->RzToolButton1->Click();
    page->clEditData->FieldByName("current_year").SetAsInteger(2026);
    dialogs.Answer(kErrorOffer, vcl::mrNo);
    page->RzButton1->Click();
    EXPECT_EQ(Scalar("select max_id from dbo.cfg_generator_prescriptions_drugs where current_year=2026"), "500");

    Select(*page, "current_year", "2025");
    page->RzToolButton2->Click();
    EXPECT_NE(connection.proxy->commandTexts.back().find("set @current_year=2025;"), std::string::npos);
    page->clEditData->Edit();
    page->clEditData->FieldByName("max_id").SetAsInteger(5000);
    page->RzButton1->Click();
    EXPECT_EQ(Scalar("select max_id from dbo.cfg_generator_prescriptions_drugs where current_year=2025"), "5000");
    const auto before = Sent();
    Key(*page, vcl::VK_DELETE);
    EXPECT_EQ(Sent(), before) << "nothing is deleted";
    EXPECT_EQ(page->CurrentDataSet()->RecordCount(), 2);
}

TEST_F(PolicyPagesTest, TheEditorsShowTheirCaptionsWhole) {
    textfit::RealFonts fonts;
    Exec(std::string("insert into dbo.cfgmat_listCategors (idCategor, NameCategor) values ('") + kRetail + "', N'Розница')");
    auto* price = Make<steward::TPoliticsCategorPriceMaterials>();
    price->SetName("price");
    price->ConfigureGrid();
    price->LoadData();
    price->RzToolButton2->Click();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*price).cut), "");
    price->SetVisible(false);
    auto* generator = Make<steward::TPoliticsGeneratorReceptCodes>();
    generator->SetName("generator");
    generator->RzToolButton1->Click();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*generator).cut), "");
    generator->SetVisible(false);
    Exec(std::string("insert into dbo.cfg_menuparametrs_configsettings (idmenu_parametr, name_parametr, value_parametr) "
                     "values ('") + kParamUrl + "', N'Адрес киоска', N'x')");
    Exec(std::string("insert into dbo.cfg_menuparametrs_moduls (idModul, idmenu_parametr, NameCfgParametr) values ('") +
         kKiosk + "', '" + kParamUrl + "', N'Адрес')");
    auto* modul = Make<steward::TPoliticsOfModul>(kKiosk);
    modul->LoadData();
    modul->RzToolButton2->Click();
    ASSERT_TRUE(modul->rzEditPanel->Visible());
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*modul).cut), "");
}

} // namespace
