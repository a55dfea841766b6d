// The cash register groups opened from the price list over the real server in-process: groups made, edited
// and deleted (asks; its links go, the services stay), the services of a group found by name (an
// apostrophe, the inactive mark), added without a question and once only, and removed after a question.

#include "modules/steward/tests/PriceListFixture.h"

#include "modules/steward/pricelist/CashRegisterGroups.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/tests/PaintedPictures.h"

#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <algorithm>

namespace {

using steward::Tmk_FirmaGroups;

constexpr const char* kModel = "{4D3C2B1A-0000-4000-8000-0000000000C1}";
constexpr const char* kOtherModel = "{4D3C2B1A-0000-4000-8000-0000000000C2}";

class CashRegisterGroupsTest : public steward::testing::PriceListTest {
protected:
    void SetUp() override {
        PriceListTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        Exec("insert into dbo.cfg_kkm_models (idglobal_Clinic, idModul, idKKM, kkm_discribtion) values (" +
             c + ", N'kkm_a', '" + kModel + "', N'Атол 30Ф'), (" + c + ", N'kkm_b', '" + kOtherModel +
             "', N'Меркурий'), ('" + kOtherClinic + "', N'kkm_c', newid(), N'Чужая касса')");
        Exec("insert into dbo.repl_AA_D_SCLADTREE (idglobal_clinic, ID_SCLAD, N_SCLAD, isClose) values (" +
             c + ", 9201, N'Аптека', 0), (" + c + ", 9202, N'Закрытый склад', 1), ('" + kOtherClinic +
             "', 9203, N'Чужой склад', 0)");
        frame->Start();
        frame->ServiceMenuItem("Дополнительно|Настройка Услуги - ККМ")->Click();
        ASSERT_NE(frame->CashRegisterPanel, nullptr);
        list = frame->CashRegisterPanel->List;
    }
    Tmk_FirmaGroups* list = nullptr;

    std::vector<std::string> Rows(data::TDataSet& ds, const char* field) {
        std::vector<std::string> v;
        if (!ds.Active()) return v;
        for (ds.First(); !ds.Eof(); ds.Next())
            v.push_back(ds.FieldByName(field).AsString());
        return v;
    }
    // A new group through the edit panel, as "Новый" and "Сохранить" do.
    void AddGroup(const std::string& name, const char* model, int stock) {
        list->RzToolButton1->Click();
        ASSERT_EQ(list->clEditData->State(), data::TDataSetState::dsInsert);
        list->clEditData->FieldByName("NameFormaGroupKKM").SetAsString(name);
        list->clEditData->FieldByName("idKKM").SetAsString(model);
        list->clEditData->FieldByName("ID_SCLAD").SetAsInteger(stock);
        list->RzButton1->Click();
    }
    bool GoToGroup(const std::string& name) {
        auto& ds = *list->clLoadData;
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName("NameFormaGroupKKM").AsString() == name) return true;
        return false;
    }
};

TEST_F(CashRegisterGroupsTest, GroupsAreMadeEditedAndDeleted) {
    EXPECT_TRUE(frame->CashRegisterPanel->Visible());
    EXPECT_EQ(frame->CashRegisterPanel->Caption(), "Список групп Услуги - ККМ");
    EXPECT_TRUE(rtl::SameText(list->ClinicKey, work->GetClinicID()));
    std::vector<std::string> models = Rows(*list->clModels, "kkm_discribtion");
    std::sort(models.begin(), models.end());
    EXPECT_EQ(models, (std::vector<std::string>{"", "Атол 30Ф", "Меркурий"}))
        << "the clinic's models (the reference data's module row has no description)";
    EXPECT_EQ(Rows(*list->clStocks, "N_SCLAD"), (std::vector<std::string>{"Аптека"}))
        << "the clinic's open stocks";
    EXPECT_TRUE(list->clLoadData->Active());
    EXPECT_EQ(list->clLoadData->RecordCount(), 0);

    AddGroup("Ветаптека д'Артаньяна", kModel, 9201);
    ASSERT_EQ(list->clLoadData->RecordCount(), 1);
    EXPECT_EQ(list->clLoadData->FieldByName("NameFormaGroupKKM").AsString(), "Ветаптека д'Артаньяна");
    EXPECT_EQ(list->clLoadData->FieldByName("kkm_discribtion").AsString(), "Атол 30Ф");
    EXPECT_EQ(list->clLoadData->FieldByName("idModul").AsString(), "kkm_a");
    EXPECT_EQ(list->clLoadData->FieldByName("N_SCLAD").AsString(), "Аптека");
    EXPECT_EQ(list->clLoadData->FieldByName("countServices").AsInteger(), 0);

    list->RzToolButton2->Click();
    ASSERT_EQ(list->clEditData->State(), data::TDataSetState::dsEdit);
    EXPECT_EQ(list->clEditData->FieldByName("NameFormaGroupKKM").AsString(), "Ветаптека д'Артаньяна");
    list->clEditData->FieldByName("idKKM").SetAsString(kOtherModel);
    list->RzButton1->Click();
    EXPECT_EQ(list->clLoadData->FieldByName("kkm_discribtion").AsString(), "Меркурий");
    EXPECT_EQ(Value("select count(*) from dbo.cfg_kkm_FormaGroups"), "1") << "edited, not inserted again";

    // delete asks; its links go with it, the services stay
    const std::string group = list->clLoadData->FieldByName("idFormaGroupKKM").AsString();
    Exec("insert into dbo.cfg_kkm_FormaGroups_services (idFormaGroupKKMService, idFormaGroupKKM, "
         "idglobal_Clinic, "
         "gl_id_svc_services) values (newid(), '" +
         group + "', '" + kClinic + "', '" + kExam + "')");
    vcl::TDialogScript script;
    script.Answer("Вы хотите удалить связку услуг с ККМ?", vcl::mrNo);
    list->RzToolButton3->Click();
    EXPECT_EQ(Value("select count(*) from dbo.cfg_kkm_FormaGroups"), "1");
    script.Answer("Вы хотите удалить связку услуг с ККМ?", vcl::mrYes);
    list->RzToolButton3->Click();
    EXPECT_EQ(Value("select count(*) from dbo.cfg_kkm_FormaGroups"), "0");
    EXPECT_EQ(Value("select count(*) from dbo.cfg_kkm_FormaGroups_services"), "0");
    EXPECT_EQ(Value("select count(*) from dbo.SVC_SERVICES where ID_SVC_SERVICES = 9111"), "1");
    EXPECT_EQ(list->clLoadData->RecordCount(), 0);
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(CashRegisterGroupsTest, TheServicesOfAGroupAreFoundAddedOnceAndRemoved) {
    AddGroup("Касса приёма", kModel, 9201);
    AddGroup("Касса аптеки", kOtherModel, 9201);
    ASSERT_TRUE(GoToGroup("Касса приёма"));
    list->rzModSettings->Click();
    steward::Tmkp_panelFirmaGroupsServices& panel = *list->ServicesPanel;
    EXPECT_TRUE(panel.Visible());
    EXPECT_EQ(panel.Caption(), "Установка списка услуг");
    steward::Tfr_editFirmaGroupServices& editor = *panel.Editor;
    EXPECT_TRUE(editor.Assigned->clLoadData->Active());
    EXPECT_EQ(editor.Assigned->clLoadData->RecordCount(), 0);

    // the found services: an apostrophe in the text; a service whose period ended bears the inactive mark
    steward::Tmk_Find_Services& found = *editor.Find->List;
    editor.Find->edSearch->SetText("д'Арт");
    int enter = vcl::VK_RETURN;
    editor.Find->edSearch->OnKeyDown(editor.Find->edSearch, enter, {});
    EXPECT_EQ(Rows(*found.clLoadData, "NameServices"), (std::vector<std::string>{"Чистка д'Артаньяна"}));
    EXPECT_EQ(found.clLoadData->FieldByName("group_service").AsString(), "Терапия");
    EXPECT_FALSE(found.RowInactive()) << "valid from today";
    editor.Find->Search("о");
    EXPECT_EQ(Rows(*found.clLoadData, "NameServices"), (std::vector<std::string>{"Осмотр"}))
        << "the clinic's services only, no groups";
    editor.Find->Search("Вакц");
    EXPECT_TRUE(found.RowInactive()) << "valid until yesterday";
    {
        panel.SetBounds(0, 0, 1400, 700);
        const auto ops = found.DBGridEh1->PaintToOps();
        bool named = false;
        for (const auto& op : ops)
            named = named || (op.Kind == vcl::TDrawKind::DrawText && !op.Lines.empty() &&
                              op.Lines.front() == "Вакцинация");
        EXPECT_TRUE(named) << "the found service's cells are drawn";
        EXPECT_EQ(common::testing::PaintedPictureCentres(ops),
                  (std::vector<vcl::TColor>{vcl::TColor(0x808080)}))
            << "the inactive mark is a grey square, not nothing (clNone)";
    }

    // Enter adds the found service without a question, once
    vcl::TDialogScript script; // any question fails the test
    for (const char* text : {"Осмотр", "Вакц", "Осмотр"}) {
        editor.Find->Search(text);
        found.DBGridEh1->OnKeyUp(found.DBGridEh1, enter, {});
    }
    EXPECT_EQ(Rows(*editor.Assigned->clLoadData, "nameServices"),
              (std::vector<std::string>{"Вакцинация", "Осмотр"}));
    EXPECT_EQ(script.Problems(), "");
    list->RefreshData();
    ASSERT_TRUE(GoToGroup("Касса приёма"));
    EXPECT_EQ(list->clLoadData->FieldByName("countServices").AsInteger(), 2);
    ASSERT_TRUE(GoToGroup("Касса аптеки"));
    EXPECT_EQ(list->clLoadData->FieldByName("countServices").AsInteger(), 0)
        << "the other group is not touched";

    // Delete removes the current service after the question
    int del = vcl::VK_DELETE;
    editor.Assigned->clLoadData->First();
    script.Answer("Удалить услугу из списка?", vcl::mrNo);
    editor.Assigned->DBGridEh1->OnKeyUp(editor.Assigned->DBGridEh1, del, {});
    EXPECT_EQ(editor.Assigned->clLoadData->RecordCount(), 2);
    script.Answer("Удалить услугу из списка?", vcl::mrYes);
    editor.Assigned->DBGridEh1->OnKeyUp(editor.Assigned->DBGridEh1, del, {});
    EXPECT_EQ(Rows(*editor.Assigned->clLoadData, "nameServices"), (std::vector<std::string>{"Осмотр"}));
    EXPECT_EQ(Value("select count(*) from dbo.SVC_SERVICES where ID_SVC_SERVICES = 9112"), "1")
        << "the service stays";
    EXPECT_EQ(script.Problems(), "");

    // the other group's list is its own
    ASSERT_TRUE(GoToGroup("Касса аптеки"));
    list->rzModSettings->Click();
    EXPECT_EQ(editor.Assigned->clLoadData->RecordCount(), 0);
}

} // namespace
