// Services of outside organisations over the real server in-process on the reference database: linking
// found services to a service (an apostrophe in the search, closed and empty results), unlinking, the
// organisations list and the services of one organisation.

#include "modules/steward/pricelist/ServiceOrganisations.h"

#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using steward::T_mkListOrgServices;
using steward::T_mkSettingOrgListServices;
using steward::T_mkSettingsOfOrgServices;

// Goes with its braces both into the inserts and to SetGlIdService, and has to mean the same key
// in both places.
constexpr const char* kService = "{3B6E0F10-0004-4F00-8000-00000000A001}";
constexpr const char* kOrg = "5C0A0000-0000-4000-8000-000000000001";

// Each test starts with one service, one organisation and two services of that organisation, one
// open and one closed. Nothing is linked yet; the tests make the links through the panel or by
// SQL.
class ServiceOrganisationsTest : public common::testing::ExecutorTest {
protected:
    // Owns the lists that Make creates. As a member of the derived class it is destroyed before
    // the members of the base class, and so before the connection the lists point to.
    vcl::TForm form{nullptr};

    void SetUp() override {
        ExecutorTest::SetUp();
        Exec(std::string("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, gl_id_svc_services, idglobal_clinic, kind, "
                         "NameServices) values (9960, '") +
             kService + "', '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 0, N'Анализы')");
        Exec(std::string("insert into dbo.sxum_StorOrgList (id_StorOrg, name_StorOrg) values ('") + kOrg +
             "', N'Лаборатория Вет')");
        // L1 costs 400 and is open, L2 costs 250 and has isClose 1. The name of L1 contains an
        // apostrophe, doubled here for SQL, which the search has to cope with.
        Exec(std::string("insert into dbo.sxum_StorOrgServices (id_StorOrgServices, id_StorOrg, Code_StorOrgServices, "
                         "name_StorOrgServices, Price_StorOrgServices, isClose) values "
                         "('5C0A0000-0000-4000-8000-000000000011', '") +
             kOrg + "', N'L1', N'Тест д''Эрелля', 400, 0), ('5C0A0000-0000-4000-8000-000000000012', '" + kOrg +
             "', N'L2', N'Посев', 250, 1)");
    }
    // Gives the server to the list and to its SQLWork, since both hold one. It does not load: the
    // caller first sets what the list depends on, such as the service, and then calls LoadData.
    template <class List> List* Make() {
        auto* list = new List(&form);
        list->RemoteServer = &connection;
        list->SQLWork->SetRemoteServer(&connection);
        return list;
    }
    // The price and the number of linked outside services as stored on the service's own row, for
    // example "400 1". This shows whether a change of the links was followed by a recalculation.
    std::string ServiceOther() {
        data::TClientDataSet ds;
        work->OpenQuery("select PriceOther, CountPositionsOfOtherServices from dbo.SVC_SERVICES where "
                        "ID_SVC_SERVICES = 9960",
                        "clOtherRow", ds);
        return ds.Fields()[0].AsString() + " " + ds.Fields()[1].AsString();
    }
};

TEST_F(ServiceOrganisationsTest, FoundServicesAreLinkedUnlessClosedAndUnlinkedAfterTheQuestion) {
    auto* list = Make<T_mkListOrgServices>();
    // Has to come before LoadData, which loads the links of this service.
    list->SetGlIdService(kService);
    list->LoadData();
    EXPECT_EQ(list->clLoadData->RecordCount(), 0);
    list->RzToolButton1->Click();
    EXPECT_EQ(list->rzLabelEdPan1->Caption(), "Вставка");
    int enter = vcl::VK_RETURN;
    // Enter with no row found must do nothing, neither add a link nor fail for want of a current
    // row.
    list->Search->FindServices("нет такой");
    list->Search->DBGridEh1->KeyUp(enter, {}); // an empty result adds nothing
    // Part of the name is enough, and the apostrophe must reach the query as text and not end the
    // string.
    list->Search->FindServices("д'Эрелля");
    ASSERT_EQ(list->Search->clListOrgservs->RecordCount(), 1) << "an apostrophe in the search text";
    list->Search->DBGridEh1->KeyUp(enter, {});
    // L2 is closed, so Enter on it adds nothing and the list stays at the one link to L1.
    list->Search->FindServices("Посев");
    list->Search->DBGridEh1->KeyUp(enter, {}); // closed
    EXPECT_EQ(list->clLoadData->RecordCount(), 1);
    EXPECT_EQ(list->clLoadData->FieldByName("Code_StorOrgServices").AsString(), "L1");
    // One link to L1 at 400; the two refused attempts have left no trace in the sum.
    EXPECT_EQ(ServiceOther(), "400 1");

    list->HideEditPanel(); // the search panel's close area
    vcl::TDialogScript script;
    script.Answer("Удалить запись?", vcl::mrYes);
    list->RzToolButton3->Click();
    EXPECT_EQ(list->clLoadData->RecordCount(), 0);
    // Without links the sums go back to zero and do not keep the last values.
    EXPECT_EQ(ServiceOther(), "0 0");
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(ServiceOrganisationsTest, ALinkToAServiceClosedLaterIsDrawnForAttention) {
    // Linked by SQL, since the panel does not link a closed service. This is the state left behind
    // when a service is closed after it was linked.
    Exec(std::string("insert into dbo.sxum_svc_services_StorOrgServices (id_glPositionServ, gl_id_svc_services, "
                     "id_StorOrgServices, count_serv) values (newid(), '") +
         kService + "', '5C0A0000-0000-4000-8000-000000000012', 2)");
    auto* list = Make<T_mkListOrgServices>();
    list->SetGlIdService(kService);
    list->LoadData();
    ASSERT_EQ(list->clLoadData->RecordCount(), 1);
    // The price times count_serv: 250 x 2.
    EXPECT_EQ(list->clLoadData->FieldByName("Price_Etalon_service").AsFloat(), 500);
    vcl::TFont font;
    // The handler changes the colour it is given, so starting from the ordinary window colour
    // makes the change visible.
    vcl::TColor background = vcl::clWindow;
    list->GridGetCellParams(list->DBGridEh1, list->DBGridEh1->FindColumn("name_StorOrgServices"), font, background, 0);
    EXPECT_EQ(background, T_mkListOrgServices::kAttentionColor);
}

TEST_F(ServiceOrganisationsTest, TheOrganisationsOpenTheirServicesWhichAreAddedAndDeleted) {
    auto* orgs = Make<T_mkSettingsOfOrgServices>();
    int shown = 0;
    // Takes the place of the modal window: it runs inside the click on btnServices and its return
    // value is the result of the window. The services are already loaded when it is called.
    orgs->ShowWindow = [&](vcl::TForm& window) {
        ++shown;
        EXPECT_EQ(window.Caption(), "Список услуг организации Лаборатория Вет");
        auto* services = dynamic_cast<T_mkSettingOrgListServices*>(window.FindComponent("mkSettingOrgListServices"));
        // Ends the callback without touching a null pointer. The test still fails then, because
        // the codes compared at the end would be L1 and L2.
        if (!services) return vcl::mrCancel;
        EXPECT_EQ(services->clLoadData->RecordCount(), 2);
        services->RzToolButton1->Click(); // "Новый"
        services->clEditData->FieldByName("Code_StorOrgServices").SetAsString("L3");
        services->clEditData->FieldByName("name_StorOrgServices").SetAsString("Цитология");
        services->clEditData->FieldByName("Price_StorOrgServices").SetAsFloat(700);
        services->RzButton1->Click(); // "Сохранить"
        EXPECT_EQ(services->clLoadData->RecordCount(), 3);
        vcl::TDialogScript script;
        script.Answer("Вы действительно хотите удалить услугу?", vcl::mrYes);
        // The delete button works on the current row, so L2 has to be made current first.
        EXPECT_TRUE(services->clLoadData->Locate("Code_StorOrgServices", std::string("L2"), {}));
        services->RzToolButton3->Click();
        EXPECT_EQ(services->clLoadData->RecordCount(), 2);
        EXPECT_EQ(script.Problems(), "");
        return vcl::mrOk;
    };
    orgs->btnServices->Click(); // not loaded: no current organisation
    EXPECT_EQ(shown, 0);
    orgs->LoadData();
    ASSERT_EQ(orgs->clLoadData->RecordCount(), 1);
    // Both services count in the first number, and only L1, which is not closed, in the second.
    EXPECT_EQ(orgs->clLoadData->FieldByName("ServAllCount").AsInteger(), 2);
    EXPECT_EQ(orgs->clLoadData->FieldByName("ServActiveCount").AsInteger(), 1);
    orgs->btnServices->Click();
    EXPECT_EQ(shown, 1);
    // Read from the database after the window has returned: L3 was really added and L2 really
    // deleted, not just in the data set of the window.
    data::TClientDataSet ds;
    work->OpenQuery("select Code_StorOrgServices from dbo.sxum_StorOrgServices order by Code_StorOrgServices",
                    "clOrgCodes", ds);
    std::vector<std::string> codes;
    for (ds.First(); !ds.Eof(); ds.Next())
        codes.push_back(ds.Fields()[0].AsString());
    EXPECT_EQ(codes, (std::vector<std::string>{"L1", "L3"}));
}

} // namespace
