// Categories of services over the real server in-process: the clinic's categories made, renamed and
// deleted, and services moved into and out of a category through the table of keys on the embedded
// engine.

#include "modules/steward/tests/PriceListFixture.h"

#include "modules/steward/pricelist/ServiceCategories.h"

#include "common/frames/FindElements.h"

#include "vcl/DBCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace {

using steward::Tmk_ServiceKategors;
using steward::Tmkp_panelDoubleServices;

class ServiceCategoriesTest : public steward::testing::PriceListTest {
protected:
    Tmk_ServiceKategors* list = nullptr;

    void SetUp() override {
        PriceListTest::SetUp();
        frame->Start();
        frame->ServiceMenuItem("Дополнительно|Настройка Категорий #Tag")->Click();
        ASSERT_NE(frame->CategoriesPanel, nullptr);
        list = frame->CategoriesPanel->List;
    }
    // A new category through the list's editor.
    void AddCategory(const std::string& name) {
        list->RzToolButton1->Click();
        ASSERT_TRUE(list->rzEditPanel->Visible());
        list->edName->SetText(name);
        list->clEditData->FieldByName("Name_categorsServ").SetAsString(name);
        list->RzButton1->Click();
    }
    void OpenCategory(const std::string& name) {
        auto& ds = *list->clLoadData;
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName("Name_categorsServ").AsString() == name) break;
        ASSERT_FALSE(ds.Eof()) << name;
        list->DBGridEh1->DblClick();
    }
    std::vector<std::string> Names(common::Tfr_listSystemModuls& l, const char* field) {
        std::vector<std::string> v;
        auto& ds = *l.clLoadData;
        if (!ds.Active()) return v;
        const int recNo = ds.RecNo();
        for (ds.First(); !ds.Eof(); ds.Next()) v.push_back(ds.FieldByName(field).AsString());
        if (recNo > 0) ds.SetRecNo(recNo);
        return v;
    }
    void MarkIn(steward::TServ_InPanelList& l, const std::string& field, const std::string& name) {
        auto& ds = *l.clLoadData;
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName(field).AsString() == name) {
                int key = vcl::VK_SPACE;
                l.DBGridEh1->OnKeyDown(l.DBGridEh1, key, {});
                return;
            }
        FAIL() << name;
    }
    std::string Members(const std::string& category) {
        return Value("select count(*) from dbo.cfg_categorsServ_services l join dbo.cfg_categorsServ c on "
                     "c.idgl_categorsServ = l.idgl_categorsServ where c.Name_categorsServ = N'" + category + "'");
    }
};

TEST_F(ServiceCategoriesTest, CategoriesAreMadeRenamedAndDeleted) {
    EXPECT_TRUE(frame->CategoriesPanel->Visible());
    EXPECT_EQ(frame->CategoriesPanel->Caption(), "Список Категорий Услуг");
    EXPECT_TRUE(rtl::SameText(list->ClinicKey, kClinic)) << list->ClinicKey;
    AddCategory("Акция д'Артаньяна");
    AddCategory("Вакцины");
    EXPECT_EQ(Names(*list, "Name_categorsServ"), (std::vector<std::string>{"Акция д'Артаньяна", "Вакцины"}));
    EXPECT_EQ(Names(*list, "CountServs"), (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(Value("select count(*) from dbo.cfg_categorsServ where idglobal_Clinic = '" + std::string(kClinic) + "'"),
              "2");

    list->clLoadData->First();
    list->RzToolButton2->Click();
    list->clEditData->FieldByName("Name_categorsServ").SetAsString("Акция");
    list->RzButton1->Click();
    EXPECT_EQ(Names(*list, "Name_categorsServ"), (std::vector<std::string>{"Акция", "Вакцины"}));

    // the category leaves with its list; the services stay
    OpenCategory("Вакцины");
    Tmkp_panelDoubleServices& panel = *list->DoublePanel;
    panel.SearchRight("Осмотр");
    MarkIn(*panel.Right, "NameServices", "Осмотр");
    panel.MoveLeftButton->Click();
    EXPECT_EQ(Members("Вакцины"), "1");
    vcl::TDialogScript script;
    script.Answer("Удалить запись?", vcl::mrNo);
    list->RefreshData();
    list->clLoadData->Last();
    list->RzToolButton3->Click();
    EXPECT_EQ(Names(*list, "Name_categorsServ"), (std::vector<std::string>{"Акция", "Вакцины"}));
    script.Answer("Удалить запись?", vcl::mrYes);
    list->clLoadData->Last();
    list->RzToolButton3->Click();
    EXPECT_EQ(Names(*list, "Name_categorsServ"), (std::vector<std::string>{"Акция"}));
    EXPECT_EQ(Value("select count(*) from dbo.cfg_categorsServ_services"), "0");
    EXPECT_EQ(Value("select count(*) from dbo.SVC_SERVICES where ID_SVC_SERVICES = 9111"), "1");
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(ServiceCategoriesTest, ServicesAddedAndRemovedThroughTheTableOfKeys) {
    AddCategory("Акция");
    AddCategory("Вакцины");
    OpenCategory("Акция");
    Tmkp_panelDoubleServices& panel = *list->DoublePanel;
    EXPECT_TRUE(panel.Visible());
    EXPECT_EQ(panel.Caption(), "Акция");
    EXPECT_EQ(panel.Caption1(), "Услуги данной категории");
    EXPECT_EQ(panel.Caption2(), "Все услуги");
    EXPECT_TRUE(panel.Left->clLoadData->Active());
    EXPECT_EQ(Names(*panel.Left, "nameServices"), (std::vector<std::string>{}));
    EXPECT_FALSE(panel.Right->clLoadData->Active()) << "nothing found before a text is given";

    // Enter in the right box finds the clinic's services in force; "Показывать всех" adds the others
    panel.RightFindPanel->FindEdit()->Edit()->SetText("а");
    int key = vcl::VK_RETURN;
    panel.RightFindPanel->FindEdit()->Edit()->OnKeyDown(nullptr, key, {});
    EXPECT_EQ(Names(*panel.Right, "NameServices"), (std::vector<std::string>{"Чистка д'Артаньяна"}));
    panel.Right->MenuItem("Показывать всех")->Click();
    EXPECT_TRUE(panel.Right->MenuItem("Показывать всех")->Checked());
    EXPECT_EQ(Names(*panel.Right, "NameServices"), (std::vector<std::string>{"Вакцинация", "Чистка д'Артаньяна"}));

    // "<<" with nothing marked sends an empty table of keys and changes nothing
    connection.proxy->commandTexts.clear();
    panel.MoveLeftButton->Click();
    EXPECT_EQ(CommandsWith("declare @tab_keys as dbo.ustab_listServices;"), 1);
    EXPECT_EQ(CommandsWith("insert into @tab_keys"), 0);
    EXPECT_EQ(Members("Акция"), "0");

    MarkIn(*panel.Right, "NameServices", "Вакцинация");
    MarkIn(*panel.Right, "NameServices", "Чистка д'Артаньяна");
    connection.proxy->commandTexts.clear();
    panel.MoveLeftButton->Click();
    EXPECT_NE(LastCommand().find("prsys_admin_getListServicesOfCategor"), std::string::npos) << "the left list reloads";
    EXPECT_EQ(Members("Акция"), "2");
    EXPECT_EQ(Names(*panel.Left, "nameServices"), (std::vector<std::string>{"Вакцинация", "Чистка д'Артаньяна"}));
    EXPECT_EQ(Names(*panel.Left, "NameGroup"), (std::vector<std::string>{"Терапия", "Терапия"}));
    EXPECT_EQ(panel.Right->MarkedKeys().size(), 2u) << "the right list keeps its marks";
    panel.MoveLeftButton->Click();
    EXPECT_EQ(Members("Акция"), "2") << "a service already in the category is not added twice";

    // the same service in a second category
    list->RefreshData();
    OpenCategory("Вакцины");
    panel.SearchRight("Вакцинация");
    panel.Right->MarkAll(1);
    panel.MoveLeftButton->Click();
    EXPECT_EQ(Members("Вакцины"), "1");

    // ">>" takes the marked ones out of this category only
    list->RefreshData();
    OpenCategory("Акция");
    MarkIn(*panel.Left, "nameServices", "Вакцинация");
    panel.MoveRightButton->Click();
    EXPECT_EQ(Names(*panel.Left, "nameServices"), (std::vector<std::string>{"Чистка д'Артаньяна"}));
    EXPECT_EQ(Members("Акция"), "1");
    EXPECT_EQ(Members("Вакцины"), "1") << "the other category keeps the service";
    list->RefreshData();
    EXPECT_EQ(Names(*list, "CountServs"), (std::vector<std::string>{"1", "1"}));
}

TEST_F(ServiceCategoriesTest, TheMarksOfTheListsAndTheirColour) {
    AddCategory("Акция");
    OpenCategory("Акция");
    Tmkp_panelDoubleServices& panel = *list->DoublePanel;
    panel.Right->MenuItem("Показывать всех")->Click();
    panel.SearchRight("а");
    panel.Right->MenuItem("Выбор всех")->Click();
    EXPECT_EQ(panel.Right->MarkedKeys().size(), 2u);
    panel.Right->MenuItem("Инвертировать выбор всех")->Click();
    EXPECT_EQ(panel.Right->MarkedKeys().size(), 0u);
    MarkIn(*panel.Right, "NameServices", "Вакцинация");
    vcl::TColor bg = vcl::clWindow;
    vcl::TFont font;
    panel.Right->GridGetCellParams(nullptr, &panel.Right->DBGridEh1->Columns(3), font, bg, 0);
    EXPECT_EQ(bg, steward::TServ_InPanelList::kMarkedColor) << "marked wins over the negative price";
    MarkIn(*panel.Right, "NameServices", "Вакцинация");
    bg = vcl::clWindow;
    panel.Right->GridGetCellParams(nullptr, &panel.Right->DBGridEh1->Columns(3), font, bg, 0);
    EXPECT_EQ(bg, steward::TServ_In_RightPanel::kNegativeColor);
    panel.Right->MenuItem("Отменить выбор всех")->Click();
    EXPECT_TRUE(panel.Right->MarkedKeys().empty());
    panel.SearchRight("");
    EXPECT_FALSE(panel.Right->clLoadData->Active()) << "an empty text empties the list";
}

} // namespace
