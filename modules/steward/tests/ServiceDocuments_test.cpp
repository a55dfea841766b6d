// The documents a service fills over the real server in-process on the reference database: a link made
// and removed, the reference book of print forms through the refbooks stand-in, and the fields added and
// removed through the settings panel's buttons.

#include "modules/steward/pricelist/ServiceDocuments.h"

#include "common/entry/RefBooks.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "os/TLibrary.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using steward::T_mkDocumentFieldsInService;
using steward::T_mkDocumentsDefaultsInService;

constexpr const char* kLink = "7D0C0000-0000-4000-8000-000000000001";

class ServiceDocumentsTest : public common::testing::ExecutorTest {
protected:
    std::unique_ptr<vcl::TForm> form;
    T_mkDocumentsDefaultsInService* list = nullptr;

    void SetUp() override {
        ExecutorTest::SetUp();
        Exec("delete from dbo.cfg_HH_DOC_CODES where HH_DOC_CODE in (N'LAB1', N'LAB2'); insert into dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME) values (N'LAB1', N'Анализ крови'), "
             "(N'LAB2', N'Пустой бланк')");
        Exec("insert into dbo.cfg_LabDocsPrintNames (idLabDocsPrint, nameLabDocsPrint) values "
             "('7D0C0000-0000-4000-8000-0000000000A1', N'Бланк лаборатории')");
        Exec("insert into dbo.cfg_MKUSER_GLOBAL (HH_DOC_CODE, HH_NAMEFIELD, HH_DISCRFIELD) values "
             "(N'LAB1', N'HGB', N'Гемоглобин'), (N'LAB1', N'RBC', N'Эритроциты'), (N'LAB1', N'WBC', N'Лейкоциты')");
        Exec("insert into dbo.cfg_editor_fieldsOfDocument (hh_doc_code, HH_NAMEFIELD, HH_DISCRFIELD, idPosition) "
             "values (N'LAB1', N'HGB', N'Гемоглобин', 1), (N'LAB1', N'RBC', N'Эритроциты', 2), "
             "(N'LAB1', N'WBC', N'Лейкоциты', 3)");
        Exec(std::string("insert into dbo.cfg_services_documents (id_var_document, id_svc_services, idglobal_clinic, "
                         "hh_doc_code, idLabDocsPrint) values ('") +
             kLink + "', 9950, '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', N'LAB1', "
                     "'7D0C0000-0000-4000-8000-0000000000A1')");
        form = std::make_unique<vcl::TForm>(nullptr);
        list = new T_mkDocumentsDefaultsInService(form.get());
        list->RemoteServer = &connection;
        list->SQLWork->SetRemoteServer(&connection);
        list->IdGlobalClinic = "{6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60}";
        list->IdService = "9950";
        list->LoadData();
    }
    void TearDown() override {
        os::SetModuleFolder({});
        form.reset();
        ExecutorTest::TearDown();
    }
    std::vector<std::string> Query(const std::string& sql) {
        data::TClientDataSet ds;
        work->OpenQuery(sql, "clDocRows", ds);
        std::vector<std::string> v;
        for (ds.First(); ds.Active() && !ds.Eof(); ds.Next())
            v.push_back(ds.Fields()[0].AsString());
        return v;
    }
    std::vector<std::string> Filled() {
        return Query("select HH_NAMEFIELD from dbo.cfg_services_documents_fields order by HH_NAMEFIELD");
    }
};

TEST_F(ServiceDocumentsTest, ALinkIsMadeWithTheServiceAndClinicAndRemovedAfterTheQuestion) {
    ASSERT_EQ(list->clLoadData->RecordCount(), 1);
    EXPECT_EQ(list->clLoadData->FieldByName("hh_doc_name").AsString(), "Анализ крови");
    list->RzToolButton1->Click(); // "Новый"
    EXPECT_EQ(list->rzLabelEdPan1->Caption(), "Вставка");
    EXPECT_EQ(list->cLDocs->RecordCount(), std::stoi(Query("select count(*) from dbo.cfg_HH_DOC_CODES").at(0)))
        << "every kind of document, the two added here among them";
    EXPECT_EQ(list->clPrintDocNames->RecordCount(), 1);
    list->clEditData->FieldByName("hh_doc_code").SetAsString("LAB2");
    list->RzButton1->Click(); // "Сохранить"
    EXPECT_EQ(Query("select hh_doc_code + ' ' + cast(id_svc_services as varchar(10)) from dbo.cfg_services_documents "
                    "order by hh_doc_code"),
              (std::vector<std::string>{"LAB1 9950", "LAB2 9950"}));
    EXPECT_EQ(list->clLoadData->RecordCount(), 2);

    vcl::TDialogScript script;
    ASSERT_TRUE(list->clLoadData->Locate("hh_doc_code", std::string("LAB2"), {}));
    script.Answer("Вы действительно хотите удалить привязку к документу?", vcl::mrNo);
    list->RzToolButton3->Click();
    script.Answer("Вы действительно хотите удалить привязку к документу?", vcl::mrYes);
    list->RzToolButton3->Click();
    EXPECT_EQ(Query("select hh_doc_code from dbo.cfg_services_documents"), (std::vector<std::string>{"LAB1"}));
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(ServiceDocumentsTest, ThePrintFormsBookOpensThroughRefbooksWithItsArguments) {
    const auto empty = root / "no-modules-docs";
    std::filesystem::create_directories(empty);
    os::SetModuleFolder(empty);
    common::ReleaseRefBooks();
    {
        vcl::TDialogScript script;
        script.Answer("Невозможно загрузить библиотеку refbooks.dll...", vcl::mrOk);
        list->OpenPrintFormsBook();
        EXPECT_EQ(script.Problems(), "");
    }
    os::SetModuleFolder(std::filesystem::path(REFBOOKS_FILE).parent_path());
    os::TLibrary::Load("refbooks")->Function<void (*)()>("RefbooksClear")();
    vcl::TDialogScript script;
    script.OnModal("frmRefBook", [](vcl::TCustomForm& f) { f.SetModalResult(vcl::mrCancel); });
    list->RzToolButton1->Click();
    int f3 = vcl::VK_F3;
    list->Editor->lcbPrintForm->KeyDown(f3, {});
    EXPECT_EQ(script.Problems(), "");
    const std::string calls = os::TLibrary::Load("refbooks")->Function<const char* (*)()>("RefbooksCalls")();
    EXPECT_EQ(calls, "LoadSpravN_User|cfg_LabDocsPrintNames|0|1|1\n") << "the table, false, the user 1, a connection";
    common::ReleaseRefBooks();
}

TEST_F(ServiceDocumentsTest, FieldsAreAddedAndRemovedOneOrAll) {
    vcl::TForm fieldsForm(nullptr);
    auto* fields = new T_mkDocumentFieldsInService(&fieldsForm);
    fields->RemoteServer = &connection;
    fields->SQLWork->SetRemoteServer(&connection);
    fields->IdVarDocument = kLink;
    fields->IdGlobalClinic = "{6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60}";
    fields->IdService = "9950";
    fields->LoadData();
    fields->ShowFieldSettings();
    auto* settings = fields->Panel->Settings;
    EXPECT_EQ(settings->DocumentFields->clLoadData->RecordCount(), 3);
    EXPECT_EQ(settings->ServiceFields->clLoadData->RecordCount(), 0);

    vcl::TDialogScript script;
    script.Answer("Выберите поле для удаления слева!", vcl::mrOk);
    settings->btnRemoveOne->Click(); // nothing on the left
    settings->btnRemoveAll->Click(); // ">>" with an empty left list asks nothing and does nothing
    ASSERT_TRUE(settings->DocumentFields->clLoadData->Locate("HH_NAMEFIELD", std::string("RBC"), {}));
    settings->btnAddOne->Click();
    EXPECT_EQ(Filled(), (std::vector<std::string>{"RBC"}));
    EXPECT_EQ(fields->clLoadData->RecordCount(), 1) << "the window's list follows";
    EXPECT_EQ(settings->ServiceFields->clLoadData->RecordCount(), 1);
    script.Answer("Вы хотите добавить все поля?", vcl::mrYes);
    settings->btnAddAll->Click();
    EXPECT_EQ(Filled(), (std::vector<std::string>{"HGB", "RBC", "WBC"}));
    ASSERT_TRUE(settings->ServiceFields->clLoadData->Locate("HH_NAMEFIELD", std::string("WBC"), {}));
    settings->btnRemoveOne->Click();
    EXPECT_EQ(Filled(), (std::vector<std::string>{"HGB", "RBC"}));
    script.Answer("Вы хотите убрать все поля?", vcl::mrYes);
    settings->btnRemoveAll->Click();
    EXPECT_TRUE(Filled().empty());
    EXPECT_EQ(fields->clLoadData->RecordCount(), 0);
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
