// The service editor over the real server in-process on the reference database: a new service inserted
// once and then updated, "Материалы" on a service never saved, "Отмена" after "Применить", the outside
// services, and the two forms of the colour text.

#include "modules/steward/pricelist/Tfr_editService.h"

#include "modules/steward/pricelist/ServiceMaterials.h"
#include "modules/steward/pricelist/ServiceOrganisations.h"

#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using steward::Tfr_editService;

// Clinic of the service rows this fixture inserts, spelled without braces. The editor is not given
// this text; SetUp hands it the id from work->GetClinicID().
constexpr const char* kClinicText = "6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60";

// Hosts the editor in a form and prepares two nested price-list groups, so a test can either start
// a new service under group 9701 or open the stored service 9710. Results are mostly checked
// twice: through the editor's fields and, with Rows, straight from the table.
class ServiceEditorTest : public common::testing::ExecutorTest {
protected:
    // Owns the editor through the usual VCL owner relation, which is why the editor pointer below
    // is raw and must not be deleted separately.
    std::unique_ptr<vcl::TForm> form;
    Tfr_editService* editor = nullptr;

    void SetUp() override {
        ExecutorTest::SetUp();
        // Both rows are groups (kind 1): 9700 has no parent and 9701 lies under it. That
        // difference matters to the group list, where one of the two is expected, and 9701 serves
        // as the parent of the services in these tests.
        Exec(std::string("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, gl_id_svc_services, idglobal_clinic, kind, "
                         "NameServices, ID_SVC_SERVICES_P) values "
                         "(9700, newid(), '") + kClinicText + "', 1, N'Прайс', null), (9701, newid(), '" + kClinicText +
             "', 1, N'Хирургия', 9700)");
        form = std::make_unique<vcl::TForm>(nullptr);
        editor = new Tfr_editService(form.get());
        // The connection and the clinic are set before a test calls StartEdit, because the
        // datasets are expected to be filled as soon as StartEdit returns.
        editor->SetRemoteServer(&connection);
        editor->IdGlobalClinic = work->GetClinicID();
    }
    void TearDown() override {
        // The form goes first and takes the editor with it, so the editor no longer exists when
        // the base fixture is torn down.
        form.reset();
        ExecutorTest::TearDown();
    }
    // Writes service 9710 with a fixed key and GUID, so a test that needs it twice must delete the
    // row in between. The color argument is pasted as raw SQL: pass NULL or a literal with its own
    // quotes. An apostrophe in name would have to be doubled. Inside this function the parameter
    // work hides the fixture's object of the same name.
    void AddExisting(const std::string& name, double work, const std::string& color = "NULL") {
        Exec("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, gl_id_svc_services, idglobal_clinic, kind, NameServices, "
             "ID_SVC_SERVICES_P, PriceWork, PriceServices, color_svc) values (9710, "
             "'3B6E0F10-0002-4F00-8000-00000000A010', '" +
             std::string(kClinicText) + "', 0, N'" + name + "', 9701, " + std::to_string(work) + ", " +
             std::to_string(work) + ", " + color + ")");
    }
    void OpenExisting() {
        // Same GUID and number as in AddExisting, here with braces; change them together.
        // StartEdit(2) opens a stored service, where the other tests use StartEdit(1) to begin a
        // new one.
        editor->GlIdService = "{3B6E0F10-0002-4F00-8000-00000000A010}";
        editor->IdService = 9710;
        editor->StartEdit(2);
    }
    // name, cost of work, total of the clinic's rows of that name
    std::vector<std::string> Rows(const std::string& name) {
        data::TClientDataSet ds;
        // Matches by prefix, so asking for "Вакцинация" also returns "Вакцинация комплексная". A
        // renamed row is still found under its old beginning, and an unwanted second insert shows
        // up as an extra entry.
        work->OpenQuery("select NameServices, PriceWork, PriceServices, ID_SVC_SERVICES_P from dbo.SVC_SERVICES "
                        "where kind = 0 and NameServices like N'" +
                            name + "%' order by ID_SVC_SERVICES",
                        "clEditorRows", ds);
        std::vector<std::string> v;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            char buf[200];
            // %g drops trailing zeros and keeps six significant digits: 350 prints as "350" and
            // 150.555 stays whole. Expected strings with longer numbers would come out rounded. A
            // service without a parent prints -1.
            std::snprintf(buf, sizeof buf, "%s %g %g %d", ds.Fields()[0].AsString().c_str(), ds.Fields()[1].AsFloat(),
                          ds.Fields()[2].AsFloat(), ds.Fields()[3].IsNull() ? -1 : ds.Fields()[3].AsInteger());
            v.emplace_back(buf);
        }
        return v;
    }
    data::TField& Field(const char* name) { return editor->clEditServDo->FieldByName(name); }
};

TEST_F(ServiceEditorTest, ANewServiceIsInsertedOnceAndThenUpdated) {
    vcl::TDialogScript script; // any error box fails the test
    editor->IdGroup = 9701;
    editor->StartEdit(1);
    EXPECT_EQ(editor->clEditServDo->State(), data::TDataSetState::dsInsert);
    EXPECT_EQ(Field("ID_SVC_SERVICES_P").AsInteger(), 9701);
    EXPECT_TRUE(Field("isCommon").AsBoolean());
    EXPECT_EQ(Field("PriceWork").AsFloat(), 0);
    EXPECT_EQ(editor->clSpListGrUsSdr->RecordCount(), 1) << "only groups that have a parent group";
    // The counts here and on the next check rest on the reference data, since the fixture adds no
    // rows of these kinds; a change of that data changes them.
    EXPECT_EQ(editor->clTaxSpr->RecordCount(), 11);
    EXPECT_EQ(editor->clSpTypeMethods->RecordCount(), 2);
    Field("NameServices").SetAsString("Вакцинация");
    // Three decimals are chosen on purpose: the stored cost of work stays 150.555 while the total
    // becomes 150.56, so the two columns can be told apart in the check below.
    Field("PriceWork").SetAsFloat(150.555);
    editor->btnApply->Click();
    EXPECT_EQ(Rows("Вакцинация"), (std::vector<std::string>{"Вакцинация 150.555 150.56 9701"}))
        << "the total is the database's, in kopecks";
    EXPECT_EQ(editor->clEditServDo->State(), data::TDataSetState::dsBrowse);
    EXPECT_EQ(Field("PriceServices").AsFloat(), 150.56) << "the reopened row shows the database's values";
    // The test does not assign IdService itself; after the first save it is expected to carry the
    // key of the inserted row.
    EXPECT_GT(editor->IdService, 0);

    // Applying left the dataset in browse state, where fields cannot be assigned, so editing has
    // to be started again.
    editor->clEditServDo->Edit();
    Field("NameServices").SetAsString("Вакцинация комплексная");
    editor->btnSave->Click();
    EXPECT_EQ(form->ModalResult(), vcl::mrOk);
    // The prefix covers the old and the new name, so a second insert would give two entries here
    // instead of one.
    EXPECT_EQ(Rows("Вакцинация"), (std::vector<std::string>{"Вакцинация комплексная 150.555 150.56 9701"}))
        << "the second save updates the row instead of inserting it again";
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(ServiceEditorTest, CancelAfterApplyKeepsWhatApplyWrote) {
    AddExisting("Осмотр", 300);
    OpenExisting();
    EXPECT_EQ(Field("NameServices").AsString(), "Осмотр");
    editor->clEditServDo->Edit();
    Field("PriceWork").SetAsFloat(350);
    editor->btnApply->Click();
    // A second round of editing after the applied price of 350. The new name typed here is the
    // part that cancelling has to drop.
    editor->clEditServDo->Edit();
    Field("NameServices").SetAsString("Осмотр повторный");
    editor->btnCancel->Click();
    EXPECT_EQ(form->ModalResult(), vcl::mrCancel);
    // The price is the applied 350, not the original 300, and the name is the old one. Had the
    // second change been written, the prefix search would still find the row and the text would
    // differ.
    EXPECT_EQ(Rows("Осмотр"), (std::vector<std::string>{"Осмотр 350 350 9701"}));
}

TEST_F(ServiceEditorTest, MaterialsOnANewServiceInsertTheServiceFirst) {
    // The second name holds an apostrophe, doubled for SQL, so that the picker's search can be
    // tried with one. The prices 12.5 and 3 add up to the 15.5 expected at the end.
    Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NAME_MATERIAL, NameMaterial, PRICE) values "
         "(9751, N'Шприц', N'Шприц 5 мл', 12.5), (9752, N'Бинт', N'Бинт д''Арк', 3)");
    // The combinations tie 9761 and 9762 to the two materials; the picker test needs one for each
    // of them.
    Exec("insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, gl_id_svc_materials_comb) values "
         "(9761, 9751, newid()), (9762, 9752, newid())");
    editor->IdGroup = 9701;
    editor->StartEdit(1);
    Field("NameServices").SetAsString("Инъекция");
    Field("PriceWork").SetAsFloat(100);
    // With KofMaterials at 1 the materials enter the total at their plain prices.
    Field("KofMaterials").SetAsFloat(1);
    // Counts the calls of the callback. The checks inside it would pass unnoticed if it were not
    // run, so the count is compared after the click.
    int shown = 0;
    // Takes the place of showing the window: the callback works on it while the button's click is
    // still in progress, and its return value is the modal result.
    editor->ShowWindow = [&](vcl::TForm& window) {
        ++shown;
        EXPECT_EQ(window.Caption(), "Список материалов в услуге");
        EXPECT_EQ(Rows("Инъекция").size(), 1u) << "the service exists before its materials are added";
        auto* list = dynamic_cast<steward::T_mkListMaterialsInService*>(window.FindComponent("mkListMaterialsInService"));
        // EXPECT with a separate return, because the ASSERT macros return without a value and this
        // lambda has to give a modal result.
        EXPECT_NE(list, nullptr);
        if (!list) return vcl::mrCancel;
        list->RzToolButton1->Click(); // "Новый": the picker in the edit panel
        EXPECT_TRUE(list->Picker->Visible());
        list->Picker->edSearch->SetText("д'Арк");
        list->Picker->SearchMaterials();
        EXPECT_EQ(list->Picker->clWsdesad->RecordCount(), 1) << "an apostrophe in the search text";
        int enter = vcl::VK_RETURN;
        // Enter in the picker's grid adds the current material. The search left just "Бинт д'Арк",
        // so no row has to be chosen first.
        list->Picker->DBGridEh1->KeyUp(enter, {});
        list->Picker->edSearch->SetText("Шприц");
        list->Picker->SearchMaterials();
        list->Picker->DBGridEh1->KeyUp(enter, {});
        EXPECT_EQ(list->clLoadData->RecordCount(), 2) << "each addition refreshes the list behind the picker";
        return vcl::mrOk;
    };
    editor->btnMaterials->Click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Rows("Инъекция"), (std::vector<std::string>{"Инъекция 100 115.5 9701"}))
        << "recalculated after the window: 100 + 12.5 + 3";
    // Read from the editor's own dataset without reopening it in the test, so the editor must have
    // fetched the recalculated row after the window closed.
    EXPECT_EQ(Field("PriceMaterials").AsFloat(), 15.5);
    EXPECT_EQ(Field("CountPositionsOfMaterials").AsInteger(), 2);
}

TEST_F(ServiceEditorTest, ChangesBeforeOutsideServicesAreWrittenAndTheOutsideCostShows) {
    Exec("insert into dbo.sxum_StorOrgList (id_StorOrg, name_StorOrg) values "
         "('5C0A0000-0000-4000-8000-000000000001', N'Лаборатория Вет')");
    // Both services match the search "Анализ", but the second has isClose = 1. Their prices
    // differ, so a wrongly linked one would show in the total: 500 + 400 + 200 = 1100 instead of
    // 900.
    Exec("insert into dbo.sxum_StorOrgServices (id_StorOrgServices, id_StorOrg, Code_StorOrgServices, "
         "name_StorOrgServices, Price_StorOrgServices, isClose) values "
         "('5C0A0000-0000-4000-8000-000000000011', '5C0A0000-0000-4000-8000-000000000001', N'L1', N'Анализ крови', 400, 0), "
         "('5C0A0000-0000-4000-8000-000000000012', '5C0A0000-0000-4000-8000-000000000001', N'L2', N'Анализ мочи', 200, 1)");
    AddExisting("Диагностика", 500);
    OpenExisting();
    editor->clEditServDo->Edit();
    Field("isCalcSumWrk").SetAsBoolean(true);
    // Typed but not applied: the button for outside services has to write it, which the callback
    // checks by looking for the new name in the table.
    Field("NameServices").SetAsString("Диагностика лабораторная");
    editor->ShowWindow = [&](vcl::TForm& window) {
        EXPECT_EQ(window.Caption(), "Список услуг сторонних организаций");
        EXPECT_EQ(Rows("Диагностика лабораторная").size(), 1u) << "typed changes are written before the window opens";
        auto* list = dynamic_cast<steward::T_mkListOrgServices*>(window.FindComponent("mkListOrgServices"));
        if (!list) return vcl::mrCancel;
        list->RzToolButton1->Click();
        list->Search->FindServices("Анализ");
        int enter = vcl::VK_RETURN;
        // The first and second rows are taken by position, so this relies on the search listing
        // "Анализ крови" ahead of "Анализ мочи".
        list->Search->clListOrgservs->First(); // "Анализ крови"
        list->Search->DBGridEh1->KeyUp(enter, {});
        list->Search->clListOrgservs->Next(); // "Анализ мочи" is closed
        list->Search->DBGridEh1->KeyUp(enter, {});
        EXPECT_EQ(list->clLoadData->RecordCount(), 1) << "a closed outside service is not linked";
        return vcl::mrOk;
    };
    editor->btnServices->Click();
    // The 900 is 500 for the work plus 400 for the linked analysis. It also shows that the
    // callback ran, since without a link nothing would raise the total above 500.
    EXPECT_EQ(Rows("Диагностика"), (std::vector<std::string>{"Диагностика лабораторная 500 900 9701"}));
    EXPECT_EQ(Field("PriceOther").AsFloat(), 400);
    EXPECT_EQ(Field("CountPositionsOfOtherServices").AsInteger(), 1);
}

TEST_F(ServiceEditorTest, TheColourTextIsReadInBothFormsAndWrittenAsTheToolkitsText) {
    struct Case {
        const char* stored;
        vcl::TColor shown;
    } cases[] = {
        {"NULL", vcl::clBtnFace},                                    // the panel's default
        {"'clRed'", vcl::clRed},                                     // a colour name
        {"'$0080FF'", static_cast<vcl::TColor>(0x0080FF)},           // six digits, blue-green-red
        {"'$00BBD8FF'", static_cast<vcl::TColor>(0xBBD8FF)},         // eight digits
        {"'не цвет'", vcl::clBtnFace},                               // no colour: ignored
    };
    for (const auto& c : cases) {
        // AddExisting reuses key 9710, so the row of the previous case must go first; on the first
        // pass nothing is deleted.
        Exec("delete from dbo.SVC_SERVICES where ID_SVC_SERVICES = 9710");
        AddExisting("Окраска", 10, c.stored);
        // Replacing the form destroys the previous editor too. A fresh one starts with the panel's
        // default colour, so a colour left by one case cannot pass for the result of the next.
        form = std::make_unique<vcl::TForm>(nullptr);
        editor = new Tfr_editService(form.get());
        editor->SetRemoteServer(&connection);
        editor->IdGlobalClinic = work->GetClinicID();
        // Taken before the service is opened. In the table clBtnFace marks the cases where the
        // colour must stay as it was, and they are compared with this value.
        const vcl::TColor initial = editor->pnColor->Color();
        OpenExisting();
        EXPECT_EQ(editor->pnColor->Color(), c.shown == vcl::clBtnFace ? initial : c.shown) << c.stored;
    }
    EXPECT_EQ(editor->pnColor->Hint(), "Назначить цвет");
    vcl::TDialogScript script;
    script.AnswerColor(static_cast<vcl::TColor>(0x123456));
    // The editor is still the one of the last case, whose stored text is not a colour. No Edit
    // call precedes the double click: choosing a colour must put the dataset into edit state
    // itself.
    editor->pnColor->OnDblClick(editor->pnColor);
    EXPECT_EQ(editor->clEditServDo->State(), data::TDataSetState::dsEdit);
    EXPECT_EQ(Field("color_svc").AsString(), "$00123456");
    editor->btnApply->Click();
    data::TClientDataSet ds;
    // Reads the table directly, to show that the eight-digit text reached the database and not
    // just the editor's field.
    work->OpenQuery("select color_svc from dbo.SVC_SERVICES where ID_SVC_SERVICES = 9710", "clColorRow", ds);
    EXPECT_EQ(ds.Fields()[0].AsString(), "$00123456");
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
