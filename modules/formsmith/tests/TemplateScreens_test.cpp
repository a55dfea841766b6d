// The screens of the template documents: the catalogue (a new type, a delete without a question), the
// editor (insertions, what "html код" shows is stored, the .shdoc export and import, nothing run by an
// import). The browser editor is tested off screen in web/ (a binary of its own, with the page engine).

#include "FormsmithFixture.h"

#include "modules/formsmith/print/EditorPage.h"
#include "modules/formsmith/templates/ShablonTemplates.h"
#include "modules/formsmith/templates/TemplateScreens.h"

#include "vcl/ComCtrls.h"
#include "vcl/StdCtrls.h"


namespace {

using namespace formsmith;

// One fixed key lets SetUp insert the type and the tests load, store, delete and count that same
// row by its text.
constexpr const char* kType = "C1000000-0000-4000-8000-000000000001";

class TemplateScreensTest : public formsmith::testing::FormsmithTest {
protected:
    // The base SetUp comes first because Exec works on the database it prepares. The table is made
    // before the function, since SQL Server checks the tables of an inline function when it is
    // created. The inserted type then names that function in namequery.
    void SetUp() override {
        FormsmithTest::SetUp();
        Exec("create table dbo.t_agree (id uniqueidentifier null, FIO nvarchar(100) null)");
        Exec("create function dbo.fn_q_agree (@id uniqueidentifier) returns table as return "
             "(select FIO from dbo.t_agree where id = @id)");
        Exec(std::string("insert into dbo.xum_listtypesdocuments (iddocumenttype, namedocument, namequery, fnname) values ('") +
             kType + "', N'Договор', N'fn_q_agree', N'AGREE')");
    }
};

TEST_F(TemplateScreensTest, TheCatalogueMakesAndDeletesTypes) {
    vcl::TForm host(nullptr);
    auto* list = new Tfr_ListShablDocuments(&host);
    list->SetParent(&host);
    list->SetRemoteServer(&connection);
    list->LoadList();
    const int before = list->Rows().RecordCount();
    {
        vcl::TDialogScript dialogs;
        // The handler runs while NewType is still inside its modal form, so it has to be
        // registered before that call. The frame is the form's first component.
        dialogs.OnModal("TForm", [](vcl::TCustomForm& form) {
            auto* frame = dynamic_cast<Tfr_infSoglas*>(form.Components(0));
            ASSERT_TRUE(frame);
            // The quotes in the name check that it reaches the database as plain text: the row is
            // counted below with each quote doubled, as an SQL literal needs.
            frame->edName->SetText("Согласие на 'операцию'");
            vcl::FindAs<vcl::TButton>(*frame, "btSave")->Click();
        });
        list->NewType();
        EXPECT_EQ(dialogs.Problems(), "");
    }
    EXPECT_EQ(list->Rows().RecordCount(), before + 1);
    EXPECT_EQ(Count("select count(*) from dbo.xum_listtypesdocuments where namedocument = N'Согласие на ''операцию'''"), 1);
    Tfr_infSoglas empty(nullptr);
    empty.SetRemoteServer(&connection);
    EXPECT_FALSE(empty.SaveType()) << "an empty name makes nothing";

    ASSERT_TRUE(list->Rows().Locate("namedocument", "Договор"));
    // No answer is prepared here, so a question from DeleteCurrent would be listed in Problems().
    vcl::TDialogScript none; // deleted without a question
    list->DeleteCurrent();
    EXPECT_EQ(none.Problems(), "");
    EXPECT_EQ(Count(std::string("select count(*) from dbo.xum_listtypesdocuments where iddocumenttype = '") + kType + "'"), 0);
}

TEST_F(TemplateScreensTest, TheEditorStoresWhatItShowsAndMovesFiles) {
    vcl::TForm host(nullptr);
    auto* editor = new Tfr_EditorShablona(&host);
    editor->SetParent(&host);
    editor->SetRemoteServer(&connection);
    editor->LoadType(kType);
    EXPECT_EQ(editor->edQuery->Text(), "fn_q_agree");
    EXPECT_EQ(editor->edFn->Text(), "AGREE");
    editor->ListFields();
    // The query function returns the single column FIO, hence one field in the list.
    ASSERT_EQ(editor->lbFields->Items().Count(), 1);
    editor->meHtml->SetText("<p></p>");
    // Position 3 is just after "<p>". The field goes in there and the "<br>" lands right behind
    // it, so the first insertion must leave the caret after its own text.
    editor->meHtml->SetSelStart(3);
    editor->InsertField("FIO");
    editor->InsertAtCaret("<br>");
    EXPECT_EQ(editor->meHtml->Text(), "<p>[f#FIO#]<br></p>");
    editor->meSql->SetText("-- без условий");
    editor->Save();
    // The lines are read back through the fixture's own worker, not from the editor, so this
    // proves what was stored.
    EXPECT_EQ(ReadShablonLines(*work, kType), std::vector<std::string>{"<p>[f#FIO#]<br></p>"});

    const std::string file = editor->ExportFile();
    // Both boxes are emptied first, so the texts compared below can have come from the file alone.
    editor->meHtml->SetText("");
    editor->meSql->SetText("");
    editor->ImportFile(file);
    EXPECT_EQ(editor->meHtml->Text(), "<p>[f#FIO#]<br></p>");
    EXPECT_EQ(editor->meSql->Text(), "-- без условий");
    EXPECT_EQ(editor->ExportFile(), file);
    // This count comes after the save, both exports and the import, so it holds for all of them.
    EXPECT_EQ(Count("select count(*) from sys.objects where name = N'fn_HTMLD_AGREE'"), 0) << "an import runs nothing";
}


} // namespace
