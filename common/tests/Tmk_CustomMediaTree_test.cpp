// The input assistant over the real server: templates by kind and field, appending a template to a
// memo, creating templates and child templates through the edit panel, and the delete's question.
#include "common/documents/Tmk_CustomMediaTree.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using common::Tmk_CustomMediaTree;
using common::testing::ExecutorTest;

// The keys are fixed so that a test can pick a template with SelectTemplate: kFirst is "Аппетит
// сохранён" and kSecond is "Вакцинирован", both of kind OSM and field ANAMNEZ.
constexpr const char* kFirst = "{7E5C0000-0000-4000-8000-000000000001}";
constexpr const char* kSecond = "{7E5C0000-0000-4000-8000-000000000002}";

class MediaTreeTest : public ExecutorTest {
protected:
    // The form owns the assistant through the owner argument of its constructor, so the raw
    // pointer below is valid only while the form lives and must not be deleted by a test.
    std::unique_ptr<vcl::TForm> form;
    Tmk_CustomMediaTree* assistant = nullptr;

    // The four rows differ in kind and field on purpose. Two match OSM with ANAMNEZ, one has the
    // same kind with another field, and one has the same field with the kind VAC. A list that
    // ignored either filter would show "Здоров" or "Чужой" as well.
    void SetUp() override {
        ExecutorTest::SetUp();
        Exec(std::string("insert into dbo.cfg_hh_doc_usercomments (id_usercomm, hh_doc_code, FieldNameParent, "
                         "valueComm) values ('") +
             kFirst + "', N'OSM', N'ANAMNEZ', N'Аппетит сохранён'), ('" + kSecond +
             "', N'OSM', N'ANAMNEZ', N'Вакцинирован'), ('{7E5C0000-0000-4000-8000-000000000003}', N'OSM', "
             "N'DIAGNOZ', N'Здоров'), ('{7E5C0000-0000-4000-8000-000000000004}', N'VAC', N'ANAMNEZ', N'Чужой')");
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 900, 700);
        assistant = new Tmk_CustomMediaTree(form.get());
        assistant->SetParent(form.get());
        assistant->SetPanelSize(600, 400);
        form->Show();
    }
    void TearDown() override {
        // The form goes first because the assistant inside it was given the address of the
        // fixture's connection, which the base class still needs in working order at this point.
        form.reset();
        ExecutorTest::TearDown();
    }
    // The owner's opening sequence on a memo field of the kind.
    void Open(const std::string& field, const std::string& kind = "OSM") {
        // Field, kind and connection are set before LoadComments, which takes no arguments and so
        // has to find them in the assistant. A test may call Open again with another field to
        // reload the same assistant.
        assistant->SetCaption("Ассистент ввода данных");
        assistant->SetFieldName(field);
        assistant->SetDocCode(kind);
        assistant->SQLWork().SetRemoteServer(&connection);
        assistant->LoadComments();
        assistant->SetVisible(true);
    }
    // Walks the list's own dataset instead of a copy, so the cursor ends past the last row. A test
    // that needs a current template calls SelectTemplate after this, not before.
    std::vector<std::string> Listed() {
        std::vector<std::string> out;
        auto& ds = *assistant->List().clLoadData;
        for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(ds.FieldByName("ValueComm").AsString());
        return out;
    }
    void SelectTemplate(const std::string& key) {
        // A failed ASSERT here leaves only this helper. The test is marked failed but goes on with
        // whatever row is current.
        ASSERT_TRUE(assistant->List().clLoadData->Locate("id_usercomm", key));
    }
    std::string Value(const std::string& select) {
        data::TClientDataSet ds;
        work->OpenQuery(select, "clCheck", ds);
        EXPECT_EQ(work->GetErrorText(), "");
        if (!ds.Active() || ds.IsEmpty()) return "<none>";
        return ds.Fields()[0].IsNull() ? "<null>" : ds.Fields()[0].AsString();
    }
};

TEST_F(MediaTreeTest, TwoMemosOfOnePageListTheTemplatesOfTheirOwnField) {
    Open("ANAMNEZ");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Аппетит сохранён", "Вакцинирован"}));
    EXPECT_EQ(assistant->Caption(), "Ассистент ввода данных");
    Open("DIAGNOZ");
    EXPECT_EQ(Listed(), std::vector<std::string>{"Здоров"});
    // a field name with a quote does not break the list's batch
    Open("AN'AMNEZ");
    EXPECT_TRUE(Listed().empty());
}

TEST_F(MediaTreeTest, ADoubleClickAppendsTheTemplateDirectlyAndLeavesTheMemoEditing) {
    data::TClientDataSet document;
    document.FieldDefs().Add("ANAMNEZ", data::TFieldType::ftMemo);
    document.CreateDataSet();
    document.Append();
    document.FieldByName("ANAMNEZ").SetAsString("Кот.");
    document.Post();
    data::TDataSource source(&document);
    auto* memo = new vcl::TcxDBMemo(form.get());
    memo->SetParent(form.get());
    memo->SetDataSource(&source);
    memo->SetDataField("ANAMNEZ");

    Open("ANAMNEZ");
    SelectTemplate(kSecond);
    // a target of another class receives nothing
    assistant->List().SetTarget(memo, "TMemo");
    // The handler is called directly with the grid as sender, as a double click would do. With the
    // class name "TMemo" the document must not even enter edit mode, hence the check of dsBrowse.
    assistant->List().DBGridEh1->OnDblClick(assistant->List().DBGridEh1);
    EXPECT_EQ(document.State(), data::TDataSetState::dsBrowse);
    EXPECT_EQ(document.FieldByName("ANAMNEZ").AsString(), "Кот.");

    assistant->List().SetTarget(memo, "TcxDBMemo");
    assistant->List().DBGridEh1->OnDblClick(assistant->List().DBGridEh1);
    EXPECT_EQ(document.State(), data::TDataSetState::dsEdit);
    // The text is joined without a separator: "Кот." and "Вакцинирован" give "Кот.Вакцинирован".
    // The record stays in dsEdit, so the second double click below adds to the same unposted edit.
    EXPECT_EQ(document.FieldByName("ANAMNEZ").AsString(), "Кот.Вакцинирован");
    SelectTemplate(kFirst);
    assistant->List().DBGridEh1->OnDblClick(assistant->List().DBGridEh1);
    EXPECT_EQ(document.FieldByName("ANAMNEZ").AsString(), "Кот.ВакцинированАппетит сохранён");
}

TEST_F(MediaTreeTest, NewTemplatesAndChildTemplatesAreWrittenForTheKindAndField) {
    Open("ANAMNEZ");
    auto& list = assistant->List();
    vcl::TDialogScript dialogs;
    // Mode 1 opens the edit panel for a new template, and mode 3, used by the delete test, asks
    // and deletes.
    list.EditRecord(1);
    ASSERT_TRUE(list.rzEditPanel->Visible());
    EXPECT_EQ(list.rzLabelEdPan1->Caption(), "Вставка");
    EXPECT_EQ(list.EditPanel()->cxDBMemo1->DataSource()->DataSet(), list.clEditData);
    list.clEditData->FieldByName("valueComm").SetAsString("Шерсть 'блестящая'");
    list.SaveEditData();
    EXPECT_EQ(dialogs.Problems(), "");
    // Quotes are doubled for the SQL literal, so the stored text searched for is Шерсть
    // 'блестящая'. Finding the row also proves that the save escaped the quotes.
    const std::string row = " from dbo.cfg_hh_doc_usercomments where valueComm=N'Шерсть ''блестящая'''";
    EXPECT_EQ(Value("select hh_doc_code" + row), "OSM");
    EXPECT_EQ(Value("select FieldNameParent" + row), "ANAMNEZ");
    EXPECT_EQ(Value("select id_usercomm_p" + row), "<null>");

    // a child of the selected template, from the list's pop-up item
    SelectTemplate(kFirst);
    ASSERT_EQ(list.DBGridEh1->PopupMenu(), list.CommentsMenu());
    EXPECT_EQ(list.ChildItem()->Caption(), "Создать подчиненный узел");
    list.ChildItem()->Click();
    list.clEditData->FieldByName("valueComm").SetAsString("и аппетит");
    list.SaveEditData();
    // Both keys go through the same cast on the server, so the comparison does not depend on how
    // braces or letter case are written in kFirst.
    EXPECT_EQ(Value("select cast(id_usercomm_p as varchar(38)) from dbo.cfg_hh_doc_usercomments where "
                    "valueComm=N'и аппетит'"),
              Value(std::string("select cast(id_usercomm as varchar(38)) from dbo.cfg_hh_doc_usercomments where id_usercomm='") +
                    kFirst + "'"));
    // The list is loaded again before the flag is read, since the child was added after kFirst had
    // been fetched. The reload can move the cursor, so the template is selected anew.
    list.LoadData();
    SelectTemplate(kFirst);
    EXPECT_EQ(list.clLoadData->FieldByName("isHaveDetails").AsInteger(), 1);
}

TEST_F(MediaTreeTest, DeletingAsksFirstAndNoKeepsTheTemplate) {
    Open("ANAMNEZ");
    auto& list = assistant->List();
    const std::string count = "select count(*) from dbo.cfg_hh_doc_usercomments where FieldNameParent=N'ANAMNEZ' and "
                              "hh_doc_code=N'OSM'";
    {
        // The block ends the first script before the second one is created, so the answer "no" and
        // its check stay apart from the answer "yes" below.
        vcl::TDialogScript dialogs;
        dialogs.Answer("Вы действительно хотите удалить запись?", vcl::mrNo);
        SelectTemplate(kSecond);
        list.EditRecord(3);
        EXPECT_EQ(dialogs.Problems(), "");
    }
    // Both ANAMNEZ templates of the kind are still there after "no". After "yes" the same query
    // must give 1, and the list must show the remaining one.
    EXPECT_EQ(Value(count), "2");
    vcl::TDialogScript dialogs;
    dialogs.Answer("Вы действительно хотите удалить запись?", vcl::mrYes);
    SelectTemplate(kSecond);
    list.EditRecord(3);
    EXPECT_EQ(dialogs.Problems(), "");
    EXPECT_EQ(Value(count), "1");
    EXPECT_EQ(Listed(), std::vector<std::string>{"Аппетит сохранён"});
}

} // namespace
