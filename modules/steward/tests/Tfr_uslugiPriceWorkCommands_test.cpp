// The price list's commands over the real server in-process: the rights of the toolbar and of the
// commands that take them, the bulk commands over 0, 1 and 3 marked rows, the percentage increases, the
// tax type, the service commands, the group commands and the import of data through its hook.

#include "modules/steward/tests/PriceListFixture.h"

#include "modules/steward/pricelist/PriceListHooks.h"

#include "common/catalog/Tfr_EditGroupSVS.h"
#include "common/reception/TOperator.h"

#include "vcl/Clipbrd.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace {

using steward::Tfr_uslugiPriceWork;

class PriceListCommandsTest : public steward::testing::PriceListTest {
protected:
    int group = 0;

    void SetUp() override {
        steward::RegisterImportDataHook({}); // the administration's import of clients registers itself on loading
        PriceListTest::SetUp();
        Exec("insert into dbo.mkuser (mklog, IDDoctor, NameDoc) values (N'price_admin', 77, N'Администратор')");
        group = std::stoi(Value("select id from dbo.mkuser where mklog = N'price_admin'"));
        frame->Operator().Login = "price_admin";
        frame->Operator().SetIDDoctor(77);
        frame->Start();
    }
    void TearDown() override {
        steward::RegisterImportDataHook({});
        PriceListTest::TearDown();
    }
    void Grant(const std::vector<std::string>& rights) {
        Exec("delete from dbo.MKN_MKOBJCL where idcl = " + std::to_string(group));
        for (const auto& r : rights)
            Exec("insert into dbo.MKN_MKOBJCL (idmkobject, idcl, isenable) values (N'" + r + "', " +
                 std::to_string(group) + ", 1)");
    }
    std::vector<std::string> Of(const std::string& column, int from, int to) {
        std::vector<std::string> v;
        data::TClientDataSet ds;
        work->OpenQuery("select " + column + " from dbo.SVC_SERVICES where ID_SVC_SERVICES between " +
                            std::to_string(from) + " and " + std::to_string(to) + " order by ID_SVC_SERVICES",
                        "clPriceListProbe", ds);
        for (ds.First(); !ds.Eof(); ds.Next()) v.push_back(ds.Fields()[0].AsString());
        return v;
    }
    void AddFourthService() {
        Exec(std::string("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, gl_id_svc_services, idglobal_clinic, kind, "
                         "ID_SVC_SERVICES_P, NameServices, PriceWork, PriceServices, useUDSCanSpis, isHaveStatus) "
                         "values (9115, NEWID(), '") + kClinic + "', 0, 9101, N'Яды', 10, 10, 0, 0)");
    }
};

TEST_F(PriceListCommandsTest, RightsOnAndOffForEveryCommand) {
    const std::vector<vcl::TRzToolButton*> buttons = frame->RightButtons();
    ASSERT_EQ(buttons.size(), 8u);
    const std::vector<std::string> editItems = {
        "С Выбранными...|Разрешить применение UDS бонусов", "С Выбранными...|Запретить применение UDS бонусов",
        "С Выбранными...|Увеличить стоимость работ на _ %",
        "С Выбранными...|Увеличить стоимость услуги на %, оперируя только стоимостью работ",
        "С Выбранными...|Включить учет статуса услуги", "С Выбранными...|Выключить учет статуса услуги",
        "С Выбранными...|Назначить НДС", "Сменить отношение к группе", "Перерассчитать услугу",
        "Назначить услугу для списания в модуле Аптека", "Назначить для списания материалов в карте",
        "Дополнительно|Проставить тип изменения стоимости работ по умолчанию"};
    const std::vector<std::string> editGroupItems = {"Закрыть все услуги выбранной группы",
                                                     "Открыть все услуги выбранной группы",
                                                     "Изменить цену услуг для группы"};
    for (int granted = -1; granted < 8; ++granted) {
        Grant(granted < 0 ? std::vector<std::string>{} : std::vector<std::string>{steward::kPriceListRights[granted].guid});
        connection.proxy->calls.clear();
        frame->ApplyRights();
        EXPECT_EQ(connection.proxy->CountOf("CheckButGroup"), 8);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(buttons[i]->Enabled(), i == granted) << steward::kPriceListRights[i].hint << " with " << granted;
        for (const auto& path : editItems)
            EXPECT_EQ(frame->ServiceMenuItem(path)->Enabled(), granted == 1) << path << " with " << granted;
        for (const auto& caption : editGroupItems)
            EXPECT_EQ(frame->GroupMenuItem(caption)->Enabled(), granted == 1) << caption << " with " << granted;
        EXPECT_EQ(frame->GroupMenuItem("Удалить группу")->Enabled(), granted == 2) << granted;
        EXPECT_EQ(frame->btnImport->Enabled(), granted == 0) << granted;
        EXPECT_EQ(frame->miImportServices->Enabled(), granted == 0) << granted;
        EXPECT_EQ(frame->miImportOther->Enabled(), granted == 0) << granted;
        EXPECT_FALSE(frame->miImportData->Enabled()) << "no import hook registered";
        // the selection items and the price control need no right
        EXPECT_TRUE(frame->ServiceMenuItem("Выбор|Выбор всех")->Enabled());
        EXPECT_TRUE(frame->ServiceMenuItem("Контроль стоимости услуги")->Enabled());
    }
    EXPECT_FALSE(frame->btnMaterials->Visible()) << "the materials button stays hidden";
}

TEST_F(PriceListCommandsTest, TheImportOfDataThroughTheRegisteredHook) {
    Grant({steward::kPriceListRights[0].guid});
    remote::TCustomRemoteServer* opened = nullptr;
    steward::RegisterImportDataHook([&](remote::TCustomRemoteServer* server) { opened = server; });
    frame->ApplyRights();
    EXPECT_TRUE(frame->miImportData->Enabled());
    frame->miImportData->Click();
    EXPECT_EQ(opened, &connection);
    Grant({});
    frame->ApplyRights();
    EXPECT_FALSE(frame->miImportData->Enabled()) << "the add right rules it";
}

TEST_F(PriceListCommandsTest, LoyaltyAndStatusWithNoneOneAndThreeMarkedRows) {
    AddFourthService();
    for (int n : {0, 1, 3}) {
        Exec("update dbo.SVC_SERVICES set useUDSCanSpis = 0, isHaveStatus = 0 where ID_SVC_SERVICES between 9111 and 9115");
        ShowGroup("Терапия"); // Вакцинация, Осмотр, Чистка, Яды
        std::vector<std::string> names = {"Вакцинация", "Осмотр", "Чистка д'Артаньяна"};
        names.resize(n);
        Mark(names);
        connection.proxy->commandTexts.clear();
        frame->ServiceMenuItem("С Выбранными...|Разрешить применение UDS бонусов")->Click();
        EXPECT_EQ(CommandsWith("exec dbo.prsys_admin_setServicesToUseUDS @codesServ,@isActive;"), 1) << n;
        const std::vector<std::string> expected = {n >= 2 ? "True" : "False", n >= 1 ? "True" : "False",
                                                   n >= 3 ? "True" : "False", "False", "False"};
        // 9111 Осмотр, 9112 Вакцинация, 9113 Чистка, 9114 another clinic's, 9115 Яды
        EXPECT_EQ(Of("useUDSCanSpis", 9111, 9115),
                  (std::vector<std::string>{expected[0], expected[1], expected[2], "False", "False"}))
            << n;

        vcl::TDialogScript script;
        if (n > 0) script.Answer("Включить выбранным услугам учет статуса?", vcl::mrYes);
        frame->ReloadServices();
        Mark(names);
        frame->ServiceMenuItem("С Выбранными...|Включить учет статуса услуги")->Click();
        EXPECT_EQ(script.Problems(), "") << n << " marked: asked only with some mark";
        EXPECT_EQ(Of("isHaveStatus", 9111, 9115),
                  (std::vector<std::string>{expected[0], expected[1], expected[2], "False", "False"}))
            << n;
    }
    vcl::TDialogScript script;
    ShowGroup("Терапия");
    Mark({"Осмотр"});
    script.Answer("Выключить выбранным услугам учет статуса?", vcl::mrNo);
    frame->ConfirmStatusOff();
    EXPECT_EQ(Of("isHaveStatus", 9111, 9111), (std::vector<std::string>{"True"})) << "No changes nothing";
    script.Answer("Выключить выбранным услугам учет статуса?", vcl::mrYes);
    frame->ConfirmStatusOff();
    EXPECT_EQ(Of("isHaveStatus", 9111, 9111), (std::vector<std::string>{"False"}));
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(PriceListCommandsTest, IncreasesZeroAbcAndTen) {
    ShowGroup("Терапия");
    {
        vcl::TDialogScript script; // nothing marked: not even asked
        connection.proxy->commandTexts.clear();
        frame->AskServiceCostIncrease(false);
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(CommandsWith("prsys_admin_setServicesIncrees"), 0);
    }
    Mark({"Осмотр"});
    struct Case {
        const char* answer;
        bool cancel;
        bool sent;
        const char* workAfter;
    };
    const Case cases[] = {{"0", false, false, "100"},
                          {"", true, false, "100"},
                          {"abc", false, false, "100"},
                          {"10", false, true, "110"}};
    for (const Case& c : cases) {
        vcl::TDialogScript script;
        if (c.cancel)
            script.Answer("Значение", vcl::mrCancel);
        else
            script.AnswerText(c.answer, "Значение");
        if (std::string(c.answer) == "abc") script.Answer("'abc' is not a valid integer value", vcl::mrOk);
        connection.proxy->commandTexts.clear();
        frame->AskServiceCostIncrease(false);
        EXPECT_EQ(script.Problems(), "") << c.answer;
        EXPECT_EQ(CommandsWith("exec  [dbo].[prsys_admin_setServicesIncreesWokrCost] @idglobal_Clinic,@codesServ,"
                               "@valueProcent;"),
                  c.sent ? 1 : 0)
            << c.answer;
        EXPECT_EQ(Of("PriceWork", 9111, 9111), (std::vector<std::string>{c.workAfter})) << c.answer;
        if (c.sent) {
            EXPECT_EQ(CommandsWith("set @valueProcent=10;"), 1);
            EXPECT_EQ(CommandsWith("prsys_admin_serv_SeeListServicesOfGroup"), 1) << "reloaded";
            GoTo("Осмотр");
            EXPECT_EQ(frame->clLoadData->FieldByName("PriceWork").AsFloat(), 110);
        }
    }
    vcl::TDialogScript script;
    script.AnswerText("10", "Значение");
    GoTo("Осмотр");
    frame->ToggleServiceSelection(); // the reload cleared the marks
    frame->ServiceMenuItem("С Выбранными...|Увеличить стоимость услуги на %, оперируя только стоимостью работ")->Click();
    EXPECT_EQ(script.Problems(), "");
    // total 110 (the work, no materials counted without rates) raised by 10 % through the work alone
    EXPECT_EQ(Of("PriceServices", 9111, 9111), (std::vector<std::string>{"121"}));
}

TEST_F(PriceListCommandsTest, TheTaxTypeOfTheCurrentRowOrOfTheMarkedOnes) {
    ShowGroup("Терапия");
    int chosen = 3;
    frame->ShowDialog = [&](vcl::TForm& f) {
        common::Tfr_TaxSet* picker = nullptr;
        for (int i = 0; i < f.ComponentCount(); ++i)
            if (auto* p = dynamic_cast<common::Tfr_TaxSet*>(f.Components(i))) picker = p;
        EXPECT_NE(picker, nullptr);
        if (!picker) return vcl::mrCancel;
        picker->clDataTag->Edit();
        picker->clDataTag->FieldByName("id_LIBFPTR_PARAM_TAX_TYPE").SetAsInteger(chosen);
        picker->Save();
        return vcl::mrOk;
    };
    Exec("update dbo.SVC_SERVICES set id_LIBFPTR_PARAM_TAX_TYPE = 0 where ID_SVC_SERVICES between 9111 and 9113");
    GoTo("Вакцинация");
    connection.proxy->commandTexts.clear();
    frame->ServiceMenuItem("С Выбранными...|Назначить НДС")->Click();
    EXPECT_EQ(Of("id_LIBFPTR_PARAM_TAX_TYPE", 9111, 9113), (std::vector<std::string>{"0", "3", "0"}))
        << "nothing marked: the current row alone";
    EXPECT_EQ(CommandsWith("SeeListServicesOfGroup"), 1) << "reloaded";

    chosen = 6;
    connection.proxy->commandTexts.clear();
    Mark({"Осмотр", "Чистка д'Артаньяна"});
    GoTo("Вакцинация");
    frame->ChangeTaxOfSelected();
    EXPECT_EQ(Of("id_LIBFPTR_PARAM_TAX_TYPE", 9111, 9113), (std::vector<std::string>{"6", "3", "6"}))
        << "the marked rows, not the unmarked current one";
    EXPECT_EQ(CommandsWith("set @idUser=77;"), 1) << "the operator's doctor code";

    ShowGroup("Группы услуг");
    connection.proxy->commandTexts.clear();
    frame->ChangeTaxOfSelected();
    EXPECT_EQ(CommandsWith("prsys_admin_ChangeTaxServices"), 0) << "not for a group";
}

TEST_F(PriceListCommandsTest, TheChangeOfGroupThroughTheDialog) {
    ShowGroup("Терапия");
    const std::string surgery = Value("select 9102");
    std::string askedFor;
    frame->ChooseGroup = [&](Tfr_uslugiPriceWork&, const std::string& service) {
        askedFor = service;
        return surgery;
    };
    GoTo("Осмотр");
    frame->ServiceMenuItem("Сменить отношение к группе")->Click();
    EXPECT_EQ(askedFor, "9111");
    EXPECT_EQ(Of("ID_SVC_SERVICES_P", 9111, 9113), (std::vector<std::string>{"9102", "9101", "9101"}));
    EXPECT_EQ(Column("NameServices"), (std::vector<std::string>{"Вакцинация", "Чистка д'Артаньяна"})) << "reloaded";
}

TEST_F(PriceListCommandsTest, DeleteRefusesGroupsAndAsksForServices) {
    vcl::TDialogScript script;
    ShowGroup("Группы услуг");
    GoTo("Терапия");
    script.Answer("Удалить группу", vcl::mrOk);
    connection.proxy->commandTexts.clear();
    frame->RzToolButton3->Click();
    EXPECT_EQ(CommandsWith("prsys_admin_services_dellService"), 0) << "a group row is refused";
    EXPECT_EQ(Of("count(*)", 9101, 9101), (std::vector<std::string>{"1"}));

    ShowGroup("Терапия");
    GoTo("Осмотр");
    script.Answer("Вы действительно хотите удалить услугу?", vcl::mrNo);
    frame->EditService(3);
    EXPECT_EQ(Of("count(*)", 9111, 9111), (std::vector<std::string>{"1"}));
    script.Answer("Вы действительно хотите удалить услугу?", vcl::mrYes);
    frame->EditService(3);
    EXPECT_EQ(Of("count(*)", 9111, 9111), (std::vector<std::string>{"0"}));
    EXPECT_EQ(Column("NameServices"), (std::vector<std::string>{"Вакцинация", "Чистка д'Артаньяна"}));
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(PriceListCommandsTest, TheServiceEditorOpensForServicesOnly) {
    std::vector<Tfr_uslugiPriceWork::ServiceEditorRequest> requests;
    frame->ServiceEditor = [&](Tfr_uslugiPriceWork&, const Tfr_uslugiPriceWork::ServiceEditorRequest& r) {
        requests.push_back(r);
    };
    ShowGroup("Терапия");
    GoTo("Осмотр");
    frame->ToggleServiceSelection();
    frame->RzToolButton2->Click();
    frame->RzToolButton1->Click();
    ShowGroup("Группы услуг");
    frame->EditService(2); // a group row: nothing
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].mode, 2);
    EXPECT_EQ(requests[0].serviceKey, "9111");
    EXPECT_TRUE(rtl::SameText(requests[0].globalKey, kExam));
    EXPECT_EQ(requests[1].mode, 1);
    EXPECT_EQ(requests[1].groupKey, "9101");
    EXPECT_FALSE(requests[1].clinicKey.empty());
}

TEST_F(PriceListCommandsTest, CopyRecalculationAndThePharmacyService) {
    vcl::TDialogScript script;
    ShowGroup("Терапия");
    GoTo("Осмотр");
    frame->btnCopy->Click();
    EXPECT_EQ(Column("NameServices"), (std::vector<std::string>{"Вакцинация", "Осмотр", "Осмотр", "Чистка д'Артаньяна"}));
    EXPECT_EQ(Value("select count(distinct gl_id_svc_services) from dbo.SVC_SERVICES where NameServices = N'Осмотр'"),
              "2");

    GoTo("Вакцинация");
    frame->ServiceMenuItem("Перерассчитать услугу")->Click();
    // the work -10 plus the outside services 5 counted
    EXPECT_EQ(Of("PriceServices", 9112, 9112), (std::vector<std::string>{"-5"}));
    GoTo("Чистка д'Артаньяна");
    Exec("update dbo.SVC_SERVICES set PriceWork = 40 where ID_SVC_SERVICES = 9113");
    frame->RecalcService();
    EXPECT_EQ(Of("PriceServices", 9113, 9113), (std::vector<std::string>{"40"}));
    GoTo("Чистка д'Артаньяна");
    EXPECT_EQ(frame->clLoadData->FieldByName("PriceServices").AsFloat(), 40) << "refreshed";

    script.Answer("Вы действительно хотите переназначить услугу?", vcl::mrYes);
    frame->ServiceMenuItem("Назначить услугу для списания в модуле Аптека")->Click();
    EXPECT_TRUE(rtl::SameText(frame->PharmacyServiceKey(), kCleaning)) << "the highlight moves";
    GoTo("Осмотр");
    script.Answer("учета материалов в карте клиента", vcl::mrYes);
    frame->ServiceMenuItem("Назначить для списания материалов в карте")->Click();
    EXPECT_TRUE(rtl::SameText(Value("select gl_id_svc_service from dbo.cfg_admin_settings_services where "
                                    "kind_setting = N'cardapteka'"),
                              kExam));
    EXPECT_TRUE(rtl::SameText(frame->PharmacyServiceKey(), kCleaning));
    EXPECT_EQ(script.Problems(), "");

    frame->ServiceMenuItem("Дополнительно|Проставить тип изменения стоимости работ по умолчанию")->Click();
    EXPECT_EQ(Of("idTypeChangePriceWrk", 9111, 9113), (std::vector<std::string>{"0", "0", "1"}));
}

TEST_F(PriceListCommandsTest, GroupsAddedEditedAndDeleted) {
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    frame->GroupsTree->SetSelected(Node("Хирургия"));
    frame->GroupMenuItem("Добавить главную группу к списку услуг")->Click();
    EXPECT_TRUE(frame->pnGroupEditor->Visible());
    EXPECT_EQ(frame->GroupEditorMode(), 1);
    frame->GroupEditor->edNameGroup->SetText("Зубы д'Артаньяна");
    frame->GroupEditor->mmDescription->SetText("стоматология");
    frame->btnGroupOk->Click();
    EXPECT_FALSE(frame->pnGroupEditor->Visible());
    EXPECT_EQ(Value("select count(*) from dbo.SVC_SERVICES where kind = 1 and ID_SVC_SERVICES_P is null and "
                    "NameServices = N'Зубы д''Артаньяна' and DescrServices = N'стоматология'"),
              "1");
    ASSERT_NE(Node("Зубы д'Артаньяна"), nullptr) << "the tree is reloaded";

    frame->GroupsTree->SetSelected(Node("Хирургия"));
    frame->GroupMenuItem("Добавить группу дочернюю")->Click();
    EXPECT_EQ(frame->GroupEditor->edNameGroup->Text(), "");
    frame->GroupEditor->edNameGroup->SetText("Ортопедия");
    frame->btnGroupOk->Click();
    EXPECT_EQ(Value("select ID_SVC_SERVICES_P from dbo.SVC_SERVICES where NameServices = N'Ортопедия'"), "9102");
    ASSERT_NE(Node("Ортопедия"), nullptr);
    EXPECT_EQ(Node("Ортопедия")->Parent()->Text(), "Хирургия");

    frame->GroupsTree->SetSelected(Node("Терапия"));
    frame->GroupMenuItem("Редактировать наименование/код/описание группы")->Click();
    EXPECT_EQ(frame->GroupEditorMode(), 3);
    EXPECT_EQ(frame->GroupEditor->edNameGroup->Text(), "Терапия");
    EXPECT_EQ(frame->GroupEditor->mmDescription->Text(), "терапевтические");
    EXPECT_EQ(frame->GroupEditor->edCodeGroup->Text(), "T");
    frame->GroupEditor->edCodeGroup->SetText("TT");
    frame->btnGroupCancel->Click();
    EXPECT_FALSE(frame->pnGroupEditor->Visible());
    EXPECT_EQ(Of("CodeServicesFull", 9101, 9101), (std::vector<std::string>{"T"}));
    frame->EditGroup();
    frame->GroupEditor->edCodeGroup->SetText("TT");
    frame->SaveGroup();
    EXPECT_EQ(Of("CodeServicesFull", 9101, 9101), (std::vector<std::string>{"TT"}));

    // deleting asks first; a group that still holds services is refused with the error shown and copied
    frame->GroupsTree->SetSelected(Node("Полостные"));
    script.Answer("Вы действительно хотите удалить группу?", vcl::mrNo);
    frame->GroupMenuItem("Удалить группу")->Click();
    EXPECT_EQ(Of("count(*)", 9103, 9103), (std::vector<std::string>{"1"}));
    script.Answer("Вы действительно хотите удалить группу?", vcl::mrYes);
    frame->GroupMenuItem("Удалить группу")->Click();
    EXPECT_EQ(Of("count(*)", 9103, 9103), (std::vector<std::string>{"0"}));
    EXPECT_EQ(Node("Полостные"), nullptr);
    frame->GroupsTree->SetSelected(Node("Терапия"));
    script.Answer("Вы действительно хотите удалить группу?", vcl::mrYes);
    frame->DeleteGroup();
    EXPECT_EQ(Of("count(*)", 9101, 9101), (std::vector<std::string>{"1"}));
    EXPECT_NE(vcl::Clipboard().AsText().find("не может быть удалена"), std::string::npos);
    EXPECT_NE(script.Texts().back().find("не может быть удалена"), std::string::npos);
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(PriceListCommandsTest, ClosingOpeningAndRaisingTheGroupsPrices) {
    vcl::TDialogScript script;
    ShowGroup("Терапия");
    script.Answer("закрыть все услуги данной группы", vcl::mrNo);
    frame->GroupMenuItem("Закрыть все услуги выбранной группы")->Click();
    EXPECT_EQ(Of("count(*)", 9111, 9113), (std::vector<std::string>{"3"}));
    EXPECT_EQ(Value("select count(*) from dbo.SVC_SERVICES where ID_SVC_SERVICES between 9111 and 9113 and DTEND is null"),
              "2");
    script.Answer("закрыть все услуги данной группы", vcl::mrYes);
    frame->CloseOpenGroup(true);
    EXPECT_EQ(Value("select count(*) from dbo.SVC_SERVICES where ID_SVC_SERVICES between 9111 and 9113 and "
                    "dbo.fn_checkrealdate(DTBEG, DTEND, GETDATE()) = 1"),
              "0");
    EXPECT_EQ(Of("count(*)", 9114, 9114), (std::vector<std::string>{"1"}));
    EXPECT_EQ(Value("select count(*) from dbo.SVC_SERVICES where ID_SVC_SERVICES = 9114 and DTEND is null"), "1")
        << "another clinic's service stays open";
    frame->GroupsTree->SetSelected(Node("Терапия")); // the command reloaded the tree
    script.Answer("открыть все услуги данной группы", vcl::mrYes);
    frame->GroupMenuItem("Открыть все услуги выбранной группы")->Click();
    EXPECT_EQ(Value("select count(*) from dbo.SVC_SERVICES where ID_SVC_SERVICES between 9111 and 9113 and DTEND is null"),
              "3");

    struct Case {
        const char* answer;
        const char* literal; // empty: nothing sent
        const char* workAfter;
    };
    const Case cases[] = {{"12,5", "12.5", "112.5"}, {"-5", "", "112.5"}, {"x", "", "112.5"}, {"0", "", "112.5"}};
    for (const Case& c : cases) {
        frame->GroupsTree->SetSelected(Node("Терапия"));
        script.Answer("изменить стоимость всех услуг данной группы", vcl::mrYes);
        script.AnswerText(c.answer, "Процент");
        connection.proxy->commandTexts.clear();
        frame->GroupMenuItem("Изменить цену услуг для группы")->Click();
        EXPECT_EQ(CommandsWith("exec dbo.prsys_admin_priceServices_ChangePriceOfGroup"), *c.literal ? 1 : 0) << c.answer;
        if (*c.literal) {
            EXPECT_EQ(CommandsWith(std::string("set @procent=") + c.literal + ";"), 1) << c.answer;
        }
        EXPECT_EQ(Of("PriceWork", 9111, 9111), (std::vector<std::string>{c.workAfter})) << c.answer;
    }
    EXPECT_EQ(Of("PriceWork", 9114, 9114), (std::vector<std::string>{"1"})) << "another clinic's price stays";
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
