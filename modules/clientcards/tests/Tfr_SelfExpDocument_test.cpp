// The template renderer over the real server: the kind's groups and pages, the template table made
// from the kind's data table, the reference books (a system book found by its own number), pages opened
// once and bound, the template row's insert and update read back, and a failed statement offered for
// saving; the blank's hidden menu and the universal save frame.
#include "modules/clientcards/documents/TFr_Universal.h"
#include "modules/clientcards/documents/Tfr_Bolvanka.h"
#include "modules/clientcards/documents/Tfr_SelfExpDocument.h"

#include "common/documents/TmkMenuTree.h"
#include "common/foundation/TmySQL_Work.h"
#include "modules/clientcards/tests/TemplateKindFixture.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/ComCtrls.h"
#include "vcl/ComponentStream.h"
#include "vcl/DBCtrls.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "os/Paths.h"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace {

using clientcards::Tfr_SelfExpDocument;
using common::TmySQL_Work;
using clientcards::testing::TemplateKindTest;
using common::testing::ExecutorTest;
using namespace clientcards::testing;

// Runs the template renderer against a real database: the frame gets its connection, kind, clinic
// and template key, and loading the left menu then fills the tree and prepares the template table
// and its row. Pages opened from the tree bind their controls to that shared row, and what saving
// sends is read back with separate queries. The fixture stops short of loading, so a test must
// call Load_Left_Menu_of_Document before using the tree, pages or row. The remaining tests check
// the blank's menu panels without a server and the universal frame's save button on a sample
// table.
class SelfExpDocumentTest : public TemplateKindTest {
protected:
    // Owns the frame, so the raw pointer below is valid only until the form is reset.
    std::unique_ptr<vcl::TForm> form;
    Tfr_SelfExpDocument* frame = nullptr;

    // The base set-up comes first because the connection handed to the frame has to be ready by
    // then.
    void SetUp() override {
        TemplateKindTest::SetUp();
        form = std::make_unique<vcl::TForm>(nullptr);
        frame = new Tfr_SelfExpDocument(form.get());
        frame->SetRemoteServer(&connection);
        frame->DocKind = "TSH";
        frame->IdGlobalClinic = kClinic;
        frame->Ids = kTemplate;
    }
    // The form, and the frame with it, goes before the base tears down the server side that the
    // frame still points to.
    void TearDown() override {
        form.reset();
        TemplateKindTest::TearDown();
    }
    // Both indexes count from zero, so Page(0, 1) is the second page of the first group, "Кожа".
    // The walk has no bounds check: the menu must be loaded and the group must exist. The node
    // keeps its item as an untyped pointer, hence the cast.
    common::TmkItem* Page(int group, int page) {
        vcl::TTreeNode* g = frame->Tree->Items().GetFirstNode();
        for (int i = 0; i < group; ++i) g = g->GetNextSibling();
        return static_cast<common::TmkItem*>(g->Item(page)->Data());
    }
};

TEST_F(SelfExpDocumentTest, TheKindsGroupsAndPagesTheTemplateTableAndItsRow) {
    // Created before loading so that a dialog raised while the menu is built would be recorded and
    // fail the two checks below.
    vcl::TDialogScript dialogs;
    frame->Load_Left_Menu_of_Document();
    EXPECT_EQ(dialogs.Problems(), "");
    EXPECT_TRUE(dialogs.Shown().empty());
    auto* g1 = frame->Tree->Items().GetFirstNode();
    ASSERT_NE(g1, nullptr);
    EXPECT_EQ(g1->Text(), "Осмотр");
    EXPECT_EQ(g1->Count(), 2);
    EXPECT_EQ(g1->Item(1)->Text(), "Кожа");
    EXPECT_EQ(g1->GetNextSibling()->Text(), "Назначения");
    EXPECT_EQ(g1->GetNextSibling()->Count(), 1);
    EXPECT_TRUE(Page(0, 1)->IsPage());

    // the template table: key, clinic, rowguid and the kind's other columns, all nullable
    EXPECT_EQ(frame->TableName(), "repl_sh_TSH");
    // Counting the eight names proves that each one exists, since a table cannot hold two columns
    // of one name. Extra columns would not fail this check.
    EXPECT_EQ(Value("select count(*) from INFORMATION_SCHEMA.COLUMNS where TABLE_NAME=N'repl_sh_TSH' and "
                    "COLUMN_NAME in (N'ids', N'idglobal_clinic', N'rowguid', N'DOCUM_CODE', N'WEIGHT', N'NOTE', "
                    "N'COLOR', N'PLACE')"),
              "8");
    EXPECT_EQ(Value("select IS_NULLABLE from INFORMATION_SCHEMA.COLUMNS where TABLE_NAME=N'repl_sh_TSH' and "
                    "COLUMN_NAME=N'DOCUM_CODE'"),
              "YES");
    // a key without a row: a new row of that key and clinic
    auto& row = frame->TemplateRow();
    // The insert state matters later: it is what makes the first save an insert instead of an
    // update.
    EXPECT_EQ(row.State(), data::TDataSetState::dsInsert);
    EXPECT_EQ(row.FieldByName("ids").AsString(), kTemplate);
    EXPECT_EQ(row.FieldByName("idglobal_clinic").AsString(), kClinic);

    // the system book of the field is the table of its own number, not of the setting's row number
    ASSERT_EQ(frame->Tree->Spravochniks().Count(), 1);
    auto* book = frame->Tree->Spravochniks().GetItem(0);
    EXPECT_EQ(book->Name(), "1");
    EXPECT_EQ(book->SprType(), 0);
    EXPECT_EQ(book->Key(), "7");
    EXPECT_EQ(book->TableName(), "tst_colors");
    EXPECT_EQ(book->Data().RecordCount(), 2);
}

TEST_F(SelfExpDocumentTest, APageOpensOnceAndItsControlsAreBoundToTheTemplateRow) {
    frame->Load_Left_Menu_of_Document();
    common::TmkItem* exam = Page(0, 0);
    frame->OpenPage(exam);
    frame->OpenPage(Page(0, 1));
    // The third call asks for a page that already has a tab. Two tabs in all, with "Общий" active,
    // show that it was brought to the front and not built again.
    frame->OpenPage(exam);
    ASSERT_EQ(frame->Pages->PageCount(), 2);
    EXPECT_EQ(frame->Pages->ActivePage()->Caption(), "Общий");
    vcl::TTabSheet* sheet = frame->Pages->Pages(0);
    // The controls are looked up in the sheet's first component, not in the sheet itself, because
    // that panel is their owner.
    auto* panel = dynamic_cast<vcl::TWinControl*>(sheet->Components(0));
    ASSERT_NE(panel, nullptr);
    // Control names carry the index of their tab, so "edWeight" on the first tab is found as
    // "edWeight_0". A missing name is reported with EXPECT because ASSERT cannot be used in a
    // lambda that returns a value.
    auto find = [&](const std::string& name) {
        vcl::TComponent* c = panel->FindComponent(name + "_0");
        EXPECT_NE(c, nullptr) << name;
        return c;
    };
    // Addresses are compared: the editors must share the frame's own source object, not merely one
    // that shows equal data.
    EXPECT_EQ(dynamic_cast<vcl::TDBControlLink*>(find("edWeight"))->DataSource(), &frame->TemplateSource());
    EXPECT_EQ(dynamic_cast<vcl::TDBControlLink*>(find("meNote"))->DataSource(), &frame->TemplateSource());
    auto* color = dynamic_cast<vcl::TcxDBLookupComboBox*>(find("lcColor"));
    EXPECT_EQ(color->DataSource(), &frame->TemplateSource());
    EXPECT_EQ(color->ListSource(), &frame->Tree->Spravochniks().GetItem(0)->Source());
    // a field without a setting keeps the list source the layout gave it (none)
    auto* place = dynamic_cast<vcl::TcxDBLookupComboBox*>(find("lcPlace"));
    EXPECT_EQ(place->DataSource(), &frame->TemplateSource());
    EXPECT_EQ(place->ListSource(), nullptr);
    // the second page's controls end in its tab's index
    EXPECT_NE(frame->Pages->Pages(1)->Components(0)->Name().find("_1"), std::string::npos);

    // typing into the bound editor reaches the template row
    frame->TemplateRow().FieldByName("WEIGHT").SetAsString("4.25");
    // The value is set on the field and read through the editor, which shows that the binding is
    // live. Comparing with the field's own text keeps the check independent of how many decimals
    // the column gives back.
    EXPECT_EQ(dynamic_cast<vcl::TcxDBTextEdit*>(find("edWeight"))->Text(), frame->TemplateRow().FieldByName("WEIGHT").AsString());
}

TEST_F(SelfExpDocumentTest, SavingInsertsTheRowThenUpdatesIt) {
    frame->Load_Left_Menu_of_Document();
    auto& row = frame->TemplateRow();
    row.FieldByName("WEIGHT").SetAsString("4.25");
    row.FieldByName("NOTE").SetAsString("Шерсть 'густая'");
    row.FieldByName("COLOR").SetAsInteger(2);
    vcl::TDialogScript dialogs;
    frame->SaveTemplate();
    EXPECT_TRUE(dialogs.Shown().empty());
    // The tail starts with a space so it can follow any select list. It names key and clinic
    // together, the pair that identifies a template row.
    const std::string where = std::string(" from dbo.repl_sh_TSH where ids='") + kTemplate + "' and idglobal_clinic='" +
                              kClinic + "'";
    // Scaling to a whole number avoids depending on how the server prints decimals: 4.25 * 1000 is
    // compared as 4250.
    EXPECT_EQ(Value("select cast(WEIGHT * 1000 as int)" + where), "4250");
    // a memo is written line by line, each line followed by a line break
    EXPECT_EQ(Value("select NOTE" + where), "Шерсть 'густая'\r\n");
    EXPECT_EQ(Value("select COLOR" + where), "2");

    // The same row object is used after the first save, so this change has to go out as an update
    // of the stored row.
    row.Edit();
    row.FieldByName("COLOR").SetAsInteger(1);
    row.FieldByName("NOTE").Clear();
    // The statement is built while the changes are still pending, before the save. The search
    // covers its whole text, so neither bracketed name may occur even in the condition.
    const std::string update = frame->BuildUpdate();
    EXPECT_EQ(update.find("[ids]"), std::string::npos);
    EXPECT_EQ(update.find("[rowguid]"), std::string::npos);
    frame->SaveTemplate();
    EXPECT_TRUE(dialogs.Shown().empty());
    // Still one row, so the second save did not insert a duplicate. The cleared memo must arrive
    // as a real null, not as an empty line.
    EXPECT_EQ(Value("select count(*)" + where), "1");
    EXPECT_EQ(Value("select COLOR" + where), "1");
    EXPECT_EQ(Value("select NOTE" + where), "<null>");

    // a reopened frame finds the row and edits it
    vcl::TForm other(nullptr);
    // The second frame belongs to its own form and shares nothing with the first but the
    // connection, so what it shows must come from the database.
    auto* again = new Tfr_SelfExpDocument(&other);
    again->SetRemoteServer(&connection);
    again->DocKind = "TSH";
    again->IdGlobalClinic = kClinic;
    again->Ids = kTemplate;
    again->Load_Left_Menu_of_Document();
    EXPECT_EQ(again->TemplateRow().State(), data::TDataSetState::dsEdit);
    EXPECT_EQ(again->TemplateRow().FieldByName("COLOR").AsInteger(), 1);
}

TEST_F(SelfExpDocumentTest, AFailedStatementIsOfferedForSaving) {
    frame->Load_Left_Menu_of_Document();
    // Dropped after loading, when the row is already open in the frame, so that it is the save
    // that fails and not the opening.
    Exec("drop table dbo.repl_sh_TSH");
    frame->TemplateRow().FieldByName("WEIGHT").SetAsString("1");
    const std::string file = "C:\\insert.sql";
    vcl::TDialogScript dialogs;
    dialogs.AnswerFiles({file});
    frame->SaveTemplate();
    EXPECT_EQ(dialogs.Problems(), "");
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].Request.Value, "Ошибка запроса записи в базу.sql");
    // The dialog was answered with a Windows-style path, which has to be mapped to the real place
    // on disk. Binary mode keeps the line breaks as written.
    std::ifstream in(os::MapPath(file), std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(written.rfind(" insert into  repl_sh_TSH (", 0), 0u) << written;
}

// ---- the blank and the universal frame

TEST(Tfr_BolvankaMenu, HidingAndShowingTheMenu) {
    vcl::TForm form(nullptr);
    auto* blank = new clientcards::Tfr_Bolvanka(&form);
    blank->SetParent(&form);
    // The wide menu panel and the narrow strip replace each other: after each step that checks
    // both, exactly one is visible.
    EXPECT_TRUE(blank->RzSizePanel1->Visible());
    EXPECT_FALSE(blank->RzPanel8->Visible());
    EXPECT_EQ(blank->imgHideMenu->Hint(), "Спрятать меню");
    EXPECT_EQ(blank->tsMenu->Caption(), "Меню");
    blank->imgHideMenu->OnClick(blank->imgHideMenu);
    EXPECT_FALSE(blank->RzSizePanel1->Visible());
    EXPECT_TRUE(blank->RzPanel8->Visible());
    blank->RzPanel8->OnClick(blank->RzPanel8);
    EXPECT_TRUE(blank->RzSizePanel1->Visible());
    EXPECT_FALSE(blank->RzPanel8->Visible());
    // Hiding by the method instead of the icon must leave a state from which the show icon can
    // bring the menu back.
    blank->HideMenu();
    blank->imgShowMenu->OnClick(blank->imgShowMenu);
    EXPECT_TRUE(blank->RzSizePanel1->Visible());
}

class UniversalTest : public ExecutorTest {};

TEST_F(UniversalTest, SavingATemplateRowAppliesItWithoutShowingItsCommand) {
    Exec("insert into dbo.cl_list_sample (id_item, name_item, note_item) values "
         "('{5E1F0000-0000-4000-8000-0000000000C1}', N'Шаблон', N'старый')");
    // The provider is made under the dataset's name and addressed below with "ds" in front of it,
    // so the two strings have to change together.
    work->MakeProvider("clDOCSHab");
    data::TClientDataSet row;
    row.SetName("clDOCSHab");
    row.SetRemoteServer(&connection);
    row.SetProviderName("dsclDOCSHab");
    // The alias gives the row a DOCUM_CODE column, filled from name_item. That is why the callback
    // is expected to report "Шаблон".
    row.SetCommandText("select id_item, name_item, note_item, name_item as DOCUM_CODE from dbo.cl_list_sample");
    row.Open();
    vcl::TForm form(nullptr);
    auto* frame = new clientcards::TFr_Universal(&form);
    frame->dsclUserTablesSee->Source().SetDataSet(&row);
    std::string code;
    frame->OnDocumCode = [&](const std::string& c) { code = c; };
    EXPECT_EQ(frame->RzButton1->Hint(), "Сохранить изменения в документе");
    // The edit is left open on purpose: the button has to take up a change that has not been
    // posted yet.
    row.Edit();
    row.FieldByName("note_item").SetAsString("новый");
    vcl::TDialogScript dialogs;
    dialogs.SetAcceptPlainMessages(true);
    frame->RzButton1->Click();
    // The whole list of messages is compared, so showing the SQL command as a further message
    // would fail here.
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Сохраняем данные..."});
    EXPECT_EQ(code, "Шаблон");
    data::TClientDataSet check;
    // Read into a separate dataset, because the edited one would show the new text even if nothing
    // had reached the table.
    work->OpenQuery("select note_item from dbo.cl_list_sample where id_item='{5E1F0000-0000-4000-8000-0000000000C1}'",
                    "clCheck", check);
    EXPECT_EQ(check.Fields()[0].AsString(), "новый");
}

} // namespace
