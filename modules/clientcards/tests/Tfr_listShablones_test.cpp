// Personal templates over the real server: the authors' checks, a new template with its page values,
// and applying a template to a document's data row (all fields but DOCUM_CODE, No changes and saves
// nothing, no login box, a template table that is not one of the database's tables is refused).
#include "modules/clientcards/documents/Tfr_SelfExpDocument.h"
#include "modules/clientcards/documents/Tfr_listShablones.h"
#include "modules/clientcards/documents/DocumentHooks.h"
#include "modules/clientcards/documents/TFr_Universal.h"
#include "modules/clientcards/services/DocumentTabs.h"
#include "modules/clientcards/services/Tfr_list_services_and_materials.h"
#include "modules/clientcards/tests/TemplateKindFixture.h"
#include "textfit/TextFit.h"

#include "data/TDataSource.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace clientcards::testing;
using clientcards::Tfr_listShablones;
using clientcards::Tfr_SShab;

constexpr const char* kOwn = "{5E1F0000-0000-4000-8000-0000000000F1}";
constexpr const char* kForeign = "{5E1F0000-0000-4000-8000-0000000000F2}";

class TemplatesTest : public TemplateKindTest {
protected:
    std::unique_ptr<vcl::TForm> form;
    Tfr_listShablones* list = nullptr;
    data::TClientDataSet document;
    std::unique_ptr<vcl::TButton> save;
    int saves = 0;

    void SetUp() override {
        TemplateKindTest::SetUp();
        Exec("insert into dbo.mkuser (mklog, mkpas, IDDOCTOR, NameDoc) values (N'Иванова', N'p', 42, N'Иванова И.И.'), "
             "(N'Петрова', N'p', 43, N'Петрова П.П.')");
        Exec(std::string("insert into dbo.HH_SHA (ids, nams, isself, dt, idavtor, HH_DOCCODE) values ('") + kOwn +
             "', N'Мой осмотр', 1, '20261201', 42, N'TSH'), ('" + kForeign +
             "', N'Общий осмотр', 0, '20261202', 43, N'TSH')");
        Exec("exec dbo.repl_pr_Create_Shablone_table N'TSH'");
        Exec(std::string("insert into dbo.repl_sh_TSH (ids, idglobal_clinic, DOCUM_CODE, WEIGHT, NOTE, COLOR) values ('") +
             kOwn + "', '" + kClinic + "', N'TPL', 5.5, N'из шаблона', 2)");
        // the document's data row: a field the template table lacks keeps its value
        document.FieldDefs().Add("DOCUM_CODE", data::TFieldType::ftWideString, 50);
        document.FieldDefs().Add("WEIGHT", data::TFieldType::ftFloat);
        document.FieldDefs().Add("NOTE", data::TFieldType::ftWideString, 200);
        document.FieldDefs().Add("COLOR", data::TFieldType::ftInteger);
        document.FieldDefs().Add("EXTRA", data::TFieldType::ftWideString, 20);
        document.CreateDataSet();
        document.Append();
        document.FieldByName("DOCUM_CODE").SetAsString("DOC-1");
        document.FieldByName("EXTRA").SetAsString("keep");
        document.Post();
        form = std::make_unique<vcl::TForm>(nullptr);
        list = new Tfr_listShablones(form.get());
        list->SetRemoteServer(&connection);
        list->Login = "Иванова";
        list->DocKind = "TSH";
        save = std::make_unique<vcl::TButton>(nullptr);
        save->OnClick = [this](vcl::TObject*) { ++saves; };
        list->SaveButton = save.get();
        list->dsUprav().SetDataSet(&document);
        list->LoadList();
    }
    void TearDown() override {
        form.reset();
        TemplateKindTest::TearDown();
    }
    void Select(const char* key) { ASSERT_TRUE(list->clLSTofSha().Locate("ids", std::string(key))); }
    std::string Value(const std::string& select) {
        data::TClientDataSet ds;
        work->OpenQuery(select, "clCheck", ds);
        EXPECT_EQ(work->GetErrorText(), "") << select;
        if (!ds.Active() || ds.IsEmpty()) return "<none>";
        return ds.Fields()[0].IsNull() ? "<null>" : ds.Fields()[0].AsString();
    }
};

TEST_F(TemplatesTest, TheListShowsTheKindsTemplatesWithTheirAuthors) {
    EXPECT_EQ(form->Caption(), "Список Личных шаблонов: Иванова");
    EXPECT_EQ(list->clLSTofSha().RecordCount(), 2);
    Select(kOwn);
    EXPECT_EQ(list->clLSTofSha().FieldByName("NameDoc").AsString(), "Иванова И.И.");
    EXPECT_EQ(list->clLSTofSha().FieldByName("TNN").AsString(), "repl_sh_TSH");
    EXPECT_EQ(list->btnAdd->Hint(), "Добавить шаблон");
}

TEST_F(TemplatesTest, ApplyingCopiesEveryFieldButTheDocumentCodeAndSaves) {
    Select(kOwn);
    vcl::TDialogScript dialogs;
    dialogs.Answer("Вставить значения полей из шаблона?", vcl::mrYes);
    list->Grid->OnDblClick(list->Grid);
    EXPECT_EQ(dialogs.Problems(), "");
    EXPECT_EQ(dialogs.Shown().size(), 1u); // no box with the login afterwards
    EXPECT_EQ(document.FieldByName("DOCUM_CODE").AsString(), "DOC-1");
    EXPECT_EQ(document.FieldByName("WEIGHT").AsFloat(), 5.5);
    EXPECT_EQ(document.FieldByName("NOTE").AsString(), "из шаблона");
    EXPECT_EQ(document.FieldByName("COLOR").AsInteger(), 2);
    EXPECT_EQ(document.FieldByName("EXTRA").AsString(), "keep");
    EXPECT_EQ(saves, 1);
}

TEST_F(TemplatesTest, AnsweringNoChangesAndSavesNothing) {
    Select(kOwn);
    vcl::TDialogScript dialogs;
    dialogs.Answer("Вставить значения полей из шаблона?", vcl::mrNo);
    int key = 13;
    list->Grid->OnKeyUp(list->Grid, key, 0);
    EXPECT_EQ(dialogs.Problems(), "");
    EXPECT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(document.State(), data::TDataSetState::dsBrowse);
    EXPECT_TRUE(document.FieldByName("WEIGHT").IsNull());
    EXPECT_EQ(saves, 0);
}

TEST_F(TemplatesTest, ATemplateTableThatIsNoTableOfTheDatabaseIsRefused) {
    Exec("update dbo.cfg_HH_DOC_CODES set TNN = N'TSH where 1=0; delete from dbo.HH_SHA; --' where HH_DOC_CODE=N'TSH'");
    list->LoadList();
    Select(kOwn);
    vcl::TDialogScript dialogs;
    dialogs.Answer("Вставить значения полей из шаблона?", vcl::mrYes).Answer(vcl::mrOk);
    list->ApplyTemplate();
    EXPECT_EQ(dialogs.Problems(), "");
    ASSERT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_NE(dialogs.Shown()[1].Request.Text.find("SELECT * FROM repl_sh_TSH where 1=0"), std::string::npos);
    EXPECT_EQ(Value("select count(*) from dbo.HH_SHA"), "2");
    EXPECT_TRUE(document.FieldByName("WEIGHT").IsNull());
    EXPECT_EQ(saves, 0);
}

TEST_F(TemplatesTest, AnotherAuthorsTemplateCannotBeDeletedAndOpensReadOnly) {
    Select(kForeign);
    {
        vcl::TDialogScript dialogs;
        dialogs.Answer("Вы не имеете права удалять чужой шаблон!", vcl::mrOk);
        list->EditTemplate(3);
        EXPECT_EQ(dialogs.Problems(), "");
    }
    EXPECT_EQ(Value("select count(*) from dbo.HH_SHA"), "2");

    Select(kForeign);
    bool readOnly = false;
    vcl::TDialogScript dialogs;
    dialogs.SetAcceptPlainMessages(true);
    dialogs.Answer("Вы не меете права редактировать чужой шаблон!", vcl::mrOk);
    dialogs.OnModal("TForm", [&](vcl::TCustomForm& window) {
        auto* edit = dynamic_cast<Tfr_SShab*>(window.FindComponent("fr_SShab"));
        ASSERT_NE(edit, nullptr);
        readOnly = edit->clCURShab().ReadOnly();
        window.SetModalResult(vcl::mrCancel);
    });
    list->EditTemplate(2);
    EXPECT_EQ(dialogs.Problems(), "");
    EXPECT_TRUE(readOnly);
}

TEST_F(TemplatesTest, OwnTemplatesAreDeletedAfterTheQuestionAndNewOnesSavedWithTheirPage) {
    Select(kOwn);
    {
        vcl::TDialogScript dialogs;
        dialogs.Answer("Вы действительно хотите удалить шаблон?", vcl::mrYes);
        list->EditTemplate(3);
        EXPECT_EQ(dialogs.Problems(), "");
    }
    EXPECT_EQ(Value(std::string("select count(*) from dbo.HH_SHA where ids='") + kOwn + "'"), "0");

    std::string key;
    vcl::TDialogScript dialogs;
    dialogs.SetAcceptPlainMessages(true);
    dialogs.OnModal("TForm", [&](vcl::TCustomForm& window) {
        auto* edit = dynamic_cast<Tfr_SShab*>(window.FindComponent("fr_SShab"));
        ASSERT_NE(edit, nullptr);
        key = edit->Ids;
        edit->clCURShab().Edit();
        edit->clCURShab().FieldByName("nams").SetAsString("Новый 'шаблон'");
        edit->Document->TemplateRow().FieldByName("WEIGHT").SetAsString("3");
        edit->RzButton1->Click();
        window.SetModalResult(vcl::mrOk);
    });
    list->EditTemplate(1);
    EXPECT_EQ(dialogs.Problems(), "");
    ASSERT_FALSE(key.empty());
    const std::string row = " from dbo.HH_SHA where ids='" + key + "'";
    EXPECT_EQ(Value("select nams" + row), "Новый 'шаблон'");
    EXPECT_EQ(Value("select idavtor" + row), "42");
    EXPECT_EQ(Value("select HH_DOCCODE" + row), "TSH");
    EXPECT_EQ(Value("select cast(WEIGHT as int) from dbo.repl_sh_TSH where ids='" + key + "'"), "3");
    EXPECT_EQ(list->clLSTofSha().RecordCount(), 2);
}

TEST_F(TemplatesTest, TheEditWindowHoldsTheUniversalFrameBeneathTheRenderer) {
    Select(kOwn);
    vcl::TDialogScript dialogs;
    bool shown = false;
    dialogs.OnModal("TForm", [&](vcl::TCustomForm& window) {
        auto* edit = dynamic_cast<Tfr_SShab*>(window.FindComponent("fr_SShab"));
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(edit->Universal, nullptr);
        EXPECT_EQ(edit->Universal->Parent(), edit->tsDocument);
        EXPECT_EQ(edit->tsDocument->Controls(0), edit->Universal) << "beneath the renderer";
        EXPECT_EQ(edit->Universal->dsclHistory->Source().DataSet(), nullptr);
        shown = true;
        window.SetModalResult(vcl::mrCancel);
    });
    list->EditTemplate(2);
    EXPECT_TRUE(shown);
    EXPECT_EQ(dialogs.Problems(), "");
}

// With the services area registered, the edit window's tab "Услуги и материалы" holds the template's
// services and materials, loaded for the template and the clinic, its captions whole under the real fonts;
// without it the tab stays empty.
TEST_F(TemplatesTest, TheServicesTabHoldsTheTemplatesServicesWhenTheServicesAreaIsRegistered) {
    textfit::RealFonts fonts;
    Exec("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, NAME_SERVICE, PRICE, CodeServicesFull, kind) values "
         "(1, N'Осмотр', 500, N'A01', 0)");
    Exec(std::string("exec dbo.prsys_ins_repl_hh_sha_services '") + kOwn + "', '" + kClinic + "', 1");
    Select(kOwn);
    auto open = [&](std::function<void(Tfr_SShab&)> check) {
        vcl::TDialogScript dialogs;
        dialogs.OnModal("TForm", [&](vcl::TCustomForm& window) {
            auto* edit = dynamic_cast<Tfr_SShab*>(window.FindComponent("fr_SShab"));
            ASSERT_NE(edit, nullptr);
            check(*edit);
            window.SetModalResult(vcl::mrCancel);
        });
        list->EditTemplate(2);
        EXPECT_EQ(dialogs.Problems(), "");
    };
    open([](Tfr_SShab& edit) {
        EXPECT_EQ(edit.Services(), nullptr);
        EXPECT_EQ(edit.tsServices->ControlCount(), 0);
    });
    clientcards::RegisterDocumentTabs();
    open([](Tfr_SShab& edit) {
        ASSERT_NE(edit.Services(), nullptr);
        auto* page = dynamic_cast<clientcards::Tfr_list_services_and_materials*>(edit.Services()->Control());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Parent(), edit.tsServices);
        EXPECT_EQ(page->IdShablone, kOwn);
        ASSERT_TRUE(page->clServices->Active());
        ASSERT_EQ(page->clServices->RecordCount(), 1);
        EXPECT_EQ(page->clServices->FieldByName("NameServices").AsString(), "Осмотр");
        EXPECT_TRUE(page->clMaterials->Active());
        edit.Pages->SetActivePage(edit.tsServices);
        const auto report = textfit::CutCaptions(*page);
        EXPECT_TRUE(report.cut.empty()) << textfit::Describe(report.cut);
    });
    clientcards::RegisterDocumentTabsFactory(nullptr);
}

} // namespace
