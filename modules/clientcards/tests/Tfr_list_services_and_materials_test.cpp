// The services and additional materials of a personal template over the real server in-process: services
// picked into the template (the picker staying open), deleted after the question, the materials of a
// service added with typed counts and deleted without a question.

#include "ServicesTabFixture.h"

#include "modules/clientcards/services/Tfr_list_services_and_materials.h"
#include "modules/clientcards/services/Tfrb_sprav_materialov.h"
#include "modules/clientcards/services/Tfrm_smallList.h"

#include "vcl/DBGridEh.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

using clientcards::Tfr_Edit_shablone_ServMat;
using clientcards::Tfr_list_services_and_materials;
using clientcards::Tfrb_sprav_materialov;
using clientcards::Tfrm_smallList;

// Both tests start from the template filled by AddTwoServices and then work the page as a user
// would, through button clicks and the grid's key handler. Modal windows block the click that
// opens them, so their handlers and answers are queued in a TDialogScript beforehand, and an empty
// Problems() afterwards is the check on the dialogs. Results are read back from the page's
// datasets, mostly through Column, which moves the cursor of the dataset it reads.
constexpr const char* kTemplate = "{5AB10000-0000-4000-8000-0000000000A1}";

class TemplateServicesTest : public clientcards::testing::ServicesTabTest {
protected:
    vcl::TForm owner{nullptr};
    // Created with owner as its owner, so it is freed by DestroyComponents() in TearDown and must
    // not be deleted separately.
    Tfr_list_services_and_materials* page = nullptr;

    void SetUp() override {
        ServicesTabTest::SetUp();
        // newid() is evaluated for each row, so every combination gets an id of its own.
        Exec("update dbo.SVC_MATERIAL_COMB set gl_id_svc_materials_comb=newid()");
        page = new Tfr_list_services_and_materials(&owner);
        page->SetParent(&owner);
        page->SetRemoteServer(&connection);
        page->IdShablone = kTemplate;
        page->IdGlobalClinic = kClinic;
        // Comes last, once the connection, the template and the clinic are set on the page.
        page->LoadData();
    }
    void TearDown() override {
        // The page goes before the base fixture is torn down, because it was given that fixture's
        // connection.
        owner.DestroyComponents();
        ServicesTabTest::TearDown();
    }
    // Reads one field from the first row to the last, with a null as "NULL". The cursor is left at
    // the end, so a caller that next acts on the current row has to call First() again.
    static std::vector<std::string> Column(data::TClientDataSet& ds, const char* field) {
        std::vector<std::string> out;
        for (ds.First(); ds.Active() && !ds.Eof(); ds.Next())
            out.push_back(ds.FieldByName(field).IsNull() ? "NULL" : ds.FieldByName(field).AsString());
        return out;
    }
    // Picks services 3 and 1 into the template.
    void AddTwoServices() {
        vcl::TDialogScript script;
        script.OnModal("frm_smallList", [&](vcl::TCustomForm& form) {
            auto& picker = static_cast<Tfrm_smallList&>(form);
            for (int service : {3, 1}) {
                // A failed ASSERT leaves only this handler, not the test, and the modal result
                // below is then not set.
                ASSERT_TRUE(picker.clList->Locate("ID_SVC_SERVICES", {rtl::Variant(service)}, {}));
                int key = vcl::VK_RETURN;
                picker.DBGridEh1->OnKeyUp(picker.DBGridEh1, key, 0);
            }
            // Cancel loses nothing: each Enter has already added its service, as the tests see
            // both in the list.
            form.SetModalResult(vcl::mrCancel);
        });
        page->btnAdd->Click();
        EXPECT_EQ(script.Problems(), "");
    }
    // Picks the syringe into the picker's material with each count typed.
    static void PickMaterial(Tfrb_sprav_materialov& picker, const std::vector<const char*>& counts) {
        picker.edSearch->SetText("Шприц");
        picker.Search();
        // Enter acts on the current row, so the search has to narrow the list to exactly one
        // material.
        ASSERT_EQ(picker.clList->RecordCount(), 1);
        for (const char* typed : counts) {
            int key = vcl::VK_RETURN;
            picker.DBGridEh1->OnKeyUp(picker.DBGridEh1, key, 0);
            picker.edCount->SetText(typed);
            picker.btnOk->Click();
            EXPECT_FALSE(picker.pnlCount->Visible());
        }
    }
};

TEST_F(TemplateServicesTest, ServicesArePickedIntoTheTemplateAndDeletedAfterTheQuestion) {
    AddTwoServices();
    EXPECT_EQ(Column(*page->clServices, "NameServices"), (std::vector<std::string>{"Осмотр", "Чистка O'Neil"}));
    EXPECT_EQ(Column(*page->clServices, "Countsv"), (std::vector<std::string>{"1", "1"}));
    // No changes nothing but still reloads both lists
    page->clServices->First();
    // Discards the texts gathered so far, so that the procedure names found below can come only
    // from the delete click.
    TakeTexts();
    vcl::TDialogScript script;
    script.Answer("Вы действительно хотите удалить запись?", vcl::mrNo);
    page->btnDelete->Click();
    EXPECT_EQ(script.Problems(), "");
    auto texts = TakeTexts();
    EXPECT_NE(IndexOf(texts, "prsys_SeeServicesInShablone"), -1);
    EXPECT_NE(IndexOf(texts, "prsys_shablone_listMaterials"), -1);
    EXPECT_EQ(page->clServices->RecordCount(), 2);
    page->clServices->First();
    script.Answer("Вы действительно хотите удалить запись?", vcl::mrYes);
    page->btnDelete->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Column(*page->clServices, "NameServices"), (std::vector<std::string>{"Чистка O'Neil"}));
}

TEST_F(TemplateServicesTest, TheMaterialsOfAServiceWithTypedCountsDeletedWithoutAQuestion) {
    AddTwoServices();
    page->clServices->First(); // "Осмотр"
    std::vector<std::string> seen;
    vcl::TDialogScript script;
    script.OnModal("frmEditShabloneServMat", [&](vcl::TCustomForm& form) {
        EXPECT_EQ(form.Caption(), "Список дополнительных материалов на услуге");
        auto* frame = dynamic_cast<Tfr_Edit_shablone_ServMat*>(form.FindComponent("fr_Edit_shablone_ServMat"));
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->clService->FieldByName("NameServices").AsString(), "Осмотр");
        frame->btnAdd->Click();
        seen = Column(*frame->clMaterials, "MATERIAL_COUNT");
        // Column left the cursor at the end; of the three materials, the first delete leaves 2 and
        // the next two leave 0.
        frame->clMaterials->First();
        frame->btnDelete->Click(); // no question
        EXPECT_EQ(frame->clMaterials->RecordCount(), 2);
        frame->btnDelete->Click();
        frame->btnDelete->Click();
        EXPECT_EQ(frame->clMaterials->RecordCount(), 0);
        frame->btnDelete->Click(); // an empty list sends an empty key: the batch's error is shown
        frame->btnAdd->Click();
        form.SetModalResult(vcl::mrOk);
    });
    // One handler for each btnAdd click in the materials window, in order: the first adds three
    // rows, the second the single "3". counts is captured by value because the loop's lists are
    // gone by the time the handlers run.
    for (const std::vector<const char*>& counts : {std::vector<const char*>{"0,5", "2.5", "abc"}, {"3"}})
        script.OnModal("frb_sprav_materialov", [&, counts](vcl::TCustomForm& form) {
            auto& picker = static_cast<Tfrb_sprav_materialov&>(form);
            EXPECT_EQ(picker.Caption(), "Справочник Материал-Ед.изм");
            PickMaterial(picker, counts);
            form.SetModalResult(vcl::mrCancel);
        });
    script.Answer("abc", vcl::mrOk); // its conversion error, then the count 1
    script.Answer("Ошибка выполнения запроса", vcl::mrNo); // the delete of an empty key
    // Runs everything queued above: the materials window opens, and its own handler opens the
    // picker twice from inside it.
    page->btnEdit->Click();
    EXPECT_EQ(script.Problems(), "");
    // The order of the rows is not part of the check. Typed "0,5" and "2.5" give 0.5 and 2.5, so
    // both decimal separators are accepted, and "abc" gives the 1.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"0.5", "1", "2.5"}));
    // the page shows the material that is left, with its service
    EXPECT_EQ(Column(*page->clMaterials, "Material_count"), (std::vector<std::string>{"3"}));
    EXPECT_EQ(Column(*page->clMaterials, "NameServices"), (std::vector<std::string>{"Осмотр"}));
}

} // namespace
