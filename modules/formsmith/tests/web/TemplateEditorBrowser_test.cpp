// The template editor's browser editor off screen on the page engine: its page takes the editor script
// from the script server's address, getData gives the text back whole (Cyrillic, quotes, markup),
// insertText takes a name with a quote; the editor under the real fonts.

#include "../FormsmithFixture.h"

#include "modules/formsmith/print/EditorPage.h"
#include "modules/formsmith/templates/ShablonTemplates.h"
#include "modules/formsmith/templates/TemplateScreens.h"

#include "outside/clinicweb/ClinicWebService.h"
#include "vcl/ComCtrls.h"
#include "vcl/StdCtrls.h"
#include "web/Chromium.h"
#include "web/Engine.h"
#include "web/QtWebEngine.h"

#include "textfit/TextFit.h"

namespace {

using namespace formsmith;

constexpr const char* kType = "C1000000-0000-4000-8000-000000000001";

// This class supplies the document type, and the class derived from it adds the page engine and
// the script server, so the data is the same as in the tests without a browser.
class TemplateScreensTest : public formsmith::testing::FormsmithTest {
protected:
    void SetUp() override {
        FormsmithTest::SetUp();
        Exec("create table dbo.t_agree (id uniqueidentifier null, FIO nvarchar(100) null)");
        Exec("create function dbo.fn_q_agree (@id uniqueidentifier) returns table as return "
             "(select FIO from dbo.t_agree where id = @id)");
        Exec(std::string("insert into dbo.xum_listtypesdocuments (iddocumenttype, namedocument, namequery, fnname) values ('") +
             kType + "', N'Договор', N'fn_q_agree', N'AGREE')");
    }
};

class TemplateEditorBrowserTest : public TemplateScreensTest {
protected:
    // The engine in use before is kept so that TearDown can put it back. The old scriptserver row
    // is deleted before the new one goes in, which leaves the local service as the one address the
    // editor can find.
    void SetUp() override {
        TemplateScreensTest::SetUp();
        previous_ = web::InstallEngine(web::InstallQtWebEngine());
        Exec("delete from dbo.sys_service_connections where service_code = 'scriptserver'");
        Exec("insert into dbo.sys_service_connections (service_code, UrlApi) values ('scriptserver', N'" + service.Url("") + "')");
    }
    // The teardown goes in reverse: first the engine is put back, then the base fixture clears up.
    void TearDown() override {
        web::InstallEngine(previous_);
        TemplateScreensTest::TearDown();
    }
    // As a member, the service exists before SetUp asks for its address and lasts until the test
    // is over.
    outside::TClinicWebService service;
    web::TEngine* previous_ = nullptr;
};

TEST_F(TemplateEditorBrowserTest, TheBrowserEditorGivesItsTextBack) {
    textfit::RealFonts fonts;
    // An address with a script scheme and one whose quote and markup would break out of an
    // attribute are both refused with an exception.
    EXPECT_THROW(CheckedScriptServer("javascript:alert(1)"), ETemplateError);
    EXPECT_THROW(CheckedScriptServer("http://x\"><script>"), ETemplateError);
    // The quote is escaped so that it does not end the script's string, and "<" becomes \x3C so
    // that "</script>" inside the text cannot close the script element. The C++ literal doubles
    // each backslash.
    EXPECT_EQ(InsertTextScript("[f#O'Neil#]</script>"), "CKEDITOR.instances.editor1.insertText('[f#O\\'Neil#]\\x3C/script>')");

    // The text holds what could break the page it is put into: quotes, an entity and a closing
    // textarea tag. The two stored lines are expected back joined by a line break.
    SaveShablon(*work, kType, {"<p>Согласие \"клиента\" O'Neil &amp; </textarea><b>", "</p>"}, "");
    vcl::TForm window(nullptr);
    window.SetBounds(0, 0, 1040, 700);
    auto* editor = new Tfr_EditorShablona(&window);
    editor->SetParent(&window);
    editor->SetAlign(vcl::alClient);
    editor->SetRemoteServer(&connection);
    editor->LoadType(kType);
    window.Show();
    editor->LoadEditor();
    ASSERT_TRUE(editor->Browser->HasEngine());
    // One request at the local service shows that the page took the script from the address stored
    // in SetUp.
    EXPECT_EQ(service.CallsTo("/ckeditor/ckeditor.js").size(), 1u);
    const std::string text = "<p>Согласие \"клиента\" O'Neil &amp; </textarea><b>\r\n</p>";
    // The page gives line ends as \n while the expected text has \r\n, so they are converted
    // before comparing.
    EXPECT_EQ(editor->Browser->EvaluateJavaScript("CKEDITOR.instances.editor1.getData().replace(/\\n/g, '\\r\\n')"), text);
    // With the caret at 0 the field must land before the first "<p>"; the rfind below with
    // position 0 tests just the start of the text.
    editor->Browser->ExecuteJavaScript("var a = document.getElementById('editor1'); a.selectionStart = a.selectionEnd = 0;");
    editor->InsertField("O'Neil");
    EXPECT_EQ(editor->Browser->EvaluateJavaScript(kGetEditorData).rfind("[f#O'Neil#]<p>", 0), 0u);

    for (int tab = 0; tab < 4; ++tab) {
        // Each of the four pages is made active before it is measured, and the failure text
        // carries its index.
        editor->PageControl1->SetActivePageIndex(tab);
        const auto report = textfit::CutCaptions(window);
        EXPECT_EQ(textfit::Describe(report.cut), "") << tab;
    }
}

} // namespace
