// The print scripts of all kinds: the dispatchers (their text, run on the engine, each kind's function
// chosen), the empty functions, the template file written and read back and refused when damaged, and the
// update from a loopback HTTPS site: a good file imported and the functions made again; a truncated, an
// oversized, a foreign file, an "http:" address and an untrusted site write nothing.

#include "FormsmithFixture.h"

#include "modules/formsmith/print/ListDocs.h"
#include "modules/formsmith/print/Tfr_ListDocs.h"

#include "net/HttpPeer.h"
#include "rtl/Encoding.h"
#include "net/TestCertificate.h"
#include "data/TClientDataSet.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "textfit/TextFit.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace formsmith;

// The local HTML dispatcher for QSL and QV, as it is written.
const char* kHtmlDispatcher =
    " IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[fn_HTML_getInfoDoc]') AND type in "
    "(N'FN', N'IF', N'TF', N'FS', N'FT'))\r\n"
    " BEGIN \r\n"
    " execute dbo.sp_executesql @statement = N' \r\n"
    " CREATE FUNCTION [dbo].[fn_HTML_getInfoDoc] \r\n"
    "%BODY%"
    " END  ELSE BEGIN\r\n"
    " execute dbo.sp_executesql @statement = N' \r\n"
    " ALTER FUNCTION [dbo].[fn_HTML_getInfoDoc] \r\n"
    "%BODY%"
    " END\r\n";
// The body is the same for CREATE and ALTER. It sits inside the N'...' literal given to
// sp_executesql, so every quote in it is doubled: ''QSL'' reaches the function as 'QSL' and ''''
// as an empty string. The last line closes that literal. The kind's code starts empty and stays so
// when the document is not in the history; then neither IF matches and the message is returned.
const char* kHtmlBody =
    " (  \r\n"
    "   \t@DOCUM_CODE varchar(19)  \r\n"
    " )  \r\n"
    " RETURNS nvarchar(max) \r\n"
    " AS  \r\n"
    " BEGIN \r\n"
    " DECLARE @HH_DOC_CODE varchar(5)  \r\n"
    " Declare @HTML_CODE nvarchar(max) \r\n"
    " SET @HTML_CODE=''Нет формы HTML для данного документа!''\r\n"
    " SET @HH_DOC_CODE=''''\r\n"
    " SELECT TOP 1 @HH_DOC_CODE=HH_DOC_CODE FROM dbo.HH_HISTORY_DOCUMENTS \r\n"
    " WHERE DOCUM_CODE=@DOCUM_CODE   \r\n"
    " SET @HTML_CODE=''Нет формы HTML для документа:''+ISNULL(dbo.fn_mkn_getDocumNameByCode(@HH_DOC_CODE),'''')\r\n"
    " IF @HH_DOC_CODE=''QSL'' BEGIN \r\n"
    " SET @HTML_CODE=dbo.fn_HTML_getInfoDoc_QSL(@DOCUM_CODE) \r\n"
    "           END  \r\n"
    " IF @HH_DOC_CODE=''QV'' BEGIN \r\n"
    " SET @HTML_CODE=dbo.fn_HTML_getInfoDoc_QV(@DOCUM_CODE) \r\n"
    "           END  \r\n"
    " RETURN @HTML_CODE  \r\n"
    " END \r\n"
    " ' \r\n";

// The search goes on behind the inserted text, so a replacement that itself contains the searched
// text is not replaced again. The searched text must not be empty: it would be found at every
// position and the loop would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
}

// Gives every test two kinds, QV and QSL, each with its own table and one document, DQV and DQSL.
// The kinds start without templates; a test adds them with Store.
class PrintScriptsTest : public formsmith::testing::FormsmithTest {
protected:
    void SetUp() override {
        FormsmithTest::SetUp();
        // the kinds of the reference data are made again as this fixture needs them
        Exec("delete from dbo.cfg_HH_DOC_CODES where HH_DOC_CODE in (N'QV', N'QSL')");
        // The tables are created below without a check, so one left by an earlier test has to go
        // first.
        for (const char* table : {"doc_qv", "doc_qsl"})
            Exec(std::string("if object_id(N'dbo.") + table + "') is not null drop table dbo." + table);
        MakeKind("QV", "Вакцинация", "doc_qv", "E3000000-0000-4000-8000-000000000001");
        MakeKind("QSL", "Стационар", "doc_qsl", "E3000000-0000-4000-8000-000000000002");
        const std::string c = std::string("'") + kClinic + "'";
        for (const char* code : {"QV", "QSL"}) {
            const std::string k = code;
            // The kind is registered with doc_qv while the table is created as doc_QV. The two
            // names meet only in a database that compares names without regard to case.
            Exec("create table dbo.doc_" + k + " (DOCUM_CODE varchar(19) not null, idglobal_clinic uniqueidentifier null, "
                 "NOTE nvarchar(50) null)");
            Exec("insert into dbo.doc_" + k + " values ('D" + k + "', " + c + ", N'заметка " + k + "')");
            // The local dispatcher learns a document's kind from this row alone. Without it a call
            // for DQV would give the message instead of the text of QV's function.
            Exec("insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, HH_DOC_CODE) values (N'D" + k + "', N'" + k + "')");
            Exec("insert into dbo.repl_hh_history_documents (idglobal_clinic, docum_code, HH_DOC_CODE) values (" + c +
                 ", N'D" + k + "', N'" + k + "')");
        }
    }
    std::string Body(const std::vector<std::string>& lines) { return JoinTemplateLines(lines); }
    // Writes the templates straight to the columns as CP1251 bytes. An empty html is stored as
    // NULL, which means that the kind has no HTML template, while an empty text is still written
    // as a value. The code goes into the SQL as it is, so it must hold no quote.
    void Store(const std::string& code, const std::string& text, const std::string& html) {
        Exec("update dbo.cfg_HH_DOC_CODES set realq = " + common::TmySQL_Work::BinaryLiteral(rtl::Utf8ToCp1251(text)) +
             ", realhtmlq = " +
             (html.empty() ? std::string("NULL") : common::TmySQL_Work::BinaryLiteral(rtl::Utf8ToCp1251(html))) +
             " where HH_DOC_CODE = N'" + code + "'");
    }
    // A snapshot for comparing before and after: one string per kind with its columns parted by
    // "|" and NULL spelled out. The fixed order puts QSL first.
    std::vector<std::string> Templates() {
        return Rows("select HH_DOC_CODE, cast(realq as nvarchar(max)), cast(realhtmlq as nvarchar(max)) from "
                    "dbo.cfg_HH_DOC_CODES where HH_DOC_CODE in (N'QV', N'QSL') order by HH_DOC_CODE");
    }
};

// The dispatchers: QSL's block before QV's in both halves; run on the engine twice (created, then
// altered), each document gets its own kind's function; a document of another kind the dispatcher's text.
TEST_F(PrintScriptsTest, TheDispatchersChooseEachKindsFunction) {
    const auto codes = KindCodesInOrder(*work);
    const auto qsl = std::find(codes.begin(), codes.end(), "QSL"), qv = std::find(codes.begin(), codes.end(), "QV");
    ASSERT_TRUE(qsl != codes.end() && qv != codes.end());
    // Both kinds are known to be present here, so this compares real positions; a missing QV would
    // otherwise be the end iterator and pass.
    EXPECT_LT(qsl, qv);
    const std::vector<std::string> kinds = {"QSL", "QV"};
    // The placeholder stands in both halves, so one body is compared twice, and a difference
    // between the created and the altered function would show.
    EXPECT_EQ(MakeDispatcherScript(kinds, PrintVariant::Local, true), Replace(kHtmlDispatcher, "%BODY%", kHtmlBody));
    const std::string text = MakeDispatcherScript(kinds, PrintVariant::Clinic, false);
    EXPECT_NE(text.find(" ALTER FUNCTION [dbo].[repl_fn_TXT_getInfoDoc] \r\n"), std::string::npos);
    EXPECT_NE(text.find(" SET @HTML_CODE=dbo.repl_fn_TXT_getInfoDoc_QSL(@DOCUM_CODE, @idglobal_clinic) \r\n"), std::string::npos);
    EXPECT_NE(text.find(" WHERE DOCUM_CODE=@DOCUM_CODE and idglobal_clinic=@idglobal_clinic  \r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n END  ELSE BEGIN    \r\n"), std::string::npos);
    // The ending has 22 characters: 11 spaces, END, 6 spaces, CR and LF.
    EXPECT_EQ(text.substr(text.size() - 22), "           END      \r\n");
    // A kind's code becomes part of a function name and of a quoted literal, so a code with other
    // characters is refused, and one such code stops the whole script although QV is good.
    EXPECT_THROW(MakeDispatcherScript({"QV", "Q'); DROP TABLE x --"}, PrintVariant::Local, true), ETemplateError);

    // The dispatchers only call the functions of the kinds, so these are made first. The returned
    // list names the kinds that failed; an empty one means that all were made.
    for (const char* code : {"QSL", "QV"}) Store(code, "Текст " + std::string(code) + " [f#NOTE#]", "[f#NOTE#]");
    ASSERT_EQ(RegenerateAllFunctions(*work), std::vector<std::string>{});
    Exec("insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, HH_DOC_CODE) values (N'DX', N'PG9')");
    for (int run = 0; run < 2; ++run) {
        for (bool html : {true, false}) Exec(MakeDispatcherScript(kinds, PrintVariant::Local, html));
        // The text function ends each template line with char(13), hence the "\r" after the note.
        EXPECT_EQ(Scalar("select dbo.fn_TXT_getInfoDoc('DQSL')"), "Текст QSL заметка QSL\r");
        EXPECT_EQ(Scalar("select dbo.fn_TXT_getInfoDoc('DQV')"), "Текст QV заметка QV\r");
        EXPECT_EQ(Scalar("select dbo.fn_HTML_getInfoDoc('DQV')"),
                  "<TABLE border=\"0\" cellpadding=\"0\" cellspacing=\"0\"><tr valign=\"top\"><td>заметка QV</td></tr></TABLE>");
        // PG9 matches neither IF, so the second message stays. ISNULL keeps a missing kind name
        // from turning the whole concatenation into NULL; the text simply ends after the colon.
        EXPECT_EQ(Scalar("select dbo.fn_HTML_getInfoDoc('DX')"), "Нет формы HTML для документа:");
    }
}

// The empty functions: made where none exists, an existing one kept.
TEST_F(PrintScriptsTest, EmptyFunctionsAreMadeWhereNoneExists) {
    // Only QV's text function gets made from a template. It is the existing one that the script
    // further down has to leave alone.
    Store("QV", "[f#NOTE#]", "");
    ASSERT_EQ(RegenerateAllFunctions(*work), std::vector<std::string>{});
    const std::string html = MakeEmptyFunctionScripts({"QSL", "QV"}, true);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means
    // "begins with".
    EXPECT_EQ(html.rfind("-- 1 Запись \r\n IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = "
                         "OBJECT_ID(N'[dbo].[fn_HTML_getInfoDoc_QSL]')", 0),
              0u);
    const std::string text = MakeEmptyFunctionScripts({"QSL", "QV"}, false);
    EXPECT_EQ(text.substr(text.size() - 18), " ' \r\n END \r\n GO \r\n");
    for (const std::string& script : {html, text}) {
        // GO is a separator for client tools and no statement of the engine, so the script is cut
        // at these lines and each batch is run alone. Whatever followed the last GO would not be
        // run; the text script ends with one, as checked above.
        std::string batch;
        for (const auto& line : TemplateLines(script)) {
            if (line == "GO" || line == " GO ") {
                Exec(batch);
                batch.clear();
            } else {
                batch += line + "\r\n";
            }
        }
    }
    // The empty function answers with the fixed message and the name that the kind was given in
    // SetUp.
    EXPECT_EQ(Scalar("select dbo.fn_HTML_getInfoDoc_QSL('DQSL')"),
              "Необходимо настроить шаблон формы HTML для документа!:Стационар");
    EXPECT_EQ(Scalar("select dbo.fn_TXT_getInfoDoc_QV('DQV')"), "заметка QV\r") << "an existing function is kept";
}

// The template file: the kinds with an HTML template with both templates, read back as written; damaged
// and foreign files are refused before anything is written; rows of unknown kinds are reported.
TEST_F(PrintScriptsTest, TheTemplateFile) {
    Store("QV", "text QV", "html QV");
    Store("QSL", "text QSL", "");
    const auto rows = ExportTemplates(*work);
    const auto qv = std::find_if(rows.begin(), rows.end(), [](const TemplateRow& r) { return r.Code == "QV"; });
    ASSERT_NE(qv, rows.end());
    // QSL has a text but its HTML is NULL, and that alone keeps it out of the export.
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const TemplateRow& r) { return r.Code == "QSL"; }), 0);
    EXPECT_EQ(qv->Text, "text QV");
    EXPECT_EQ(qv->Html, "html QV");
    // The second row is made by hand: a code that the database lacks, and no HTML. After reading
    // back, HasHtml must still be false, so a missing HTML template stays different from an empty
    // one.
    const std::string file = WriteTemplateFile({*qv, {"ZZZ", true, false, "x", ""}});
    const auto back = ReadTemplateFile(file);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].Code, "QV");
    EXPECT_EQ(back[0].Html, "html QV");
    EXPECT_FALSE(back[1].HasHtml);

    // QV is changed after the export, so the old values can come back only through the import.
    Store("QV", "old", "old");
    const auto refused = ImportTemplates(*work, back);
    EXPECT_EQ(refused, std::vector<std::string>{"ZZZ: нет такого документа"});
    // An unknown kind does not stop the others: QV is written, and QSL, which the file does not
    // mention, keeps its text.
    EXPECT_EQ(Templates(), (std::vector<std::string>{"QSL|text QSL|NULL", "QV|text QV|html QV"}));

    // An undamaged data set with another column, so that its refusal cannot come from broken
    // bytes.
    data::TClientDataSet other;
    other.FieldDefs().Add("CODE", data::TFieldType::ftString, 5);
    other.CreateDataSet();
    // The last of the four is well formed but names QV twice; duplicate codes are refused as well.
    for (const std::string& bad : {file.substr(0, file.size() / 2), std::string("garbage"), other.SaveToBytes(),
                                   WriteTemplateFile({{"QV", true, true, "a", "b"}, {"QV", true, true, "a", "b"}})})
        EXPECT_THROW(ReadTemplateFile(bad), ETemplateFileError);
}

class TemplateUpdateTest : public PrintScriptsTest {
protected:
    // The loopback site shows the test certificate, so that certificate is given as the authority
    // to accept. A test that needs an untrusted site clears CaFile again.
    TemplateDownload Download(const std::string& url) {
        TemplateDownload d;
        d.Url = url;
        d.CaFile = netpeer::TestCertificate::Get().CertificateFile();
        d.TimeoutMs = 15000; // handshakes of a sanitized build on a busy machine
        return d;
    }
    // Downloads and applies as the update does; the error when nothing was imported.
    std::string Update(const TemplateDownload& d) {
        std::string bytes;
        try {
            bytes = DownloadTemplateFile(d);
        } catch (const ETemplateFileError& e) {
            // Only the template file error counts as an expected refusal; any other exception
            // fails the test.
            return e.what();
        }
        const auto result = ApplyTemplateUpdate(*work, bytes);
        // An empty string tells the caller "imported", so a result that is neither imported nor
        // explained has to be caught here, or it would pass for success.
        EXPECT_TRUE(result.Imported || !result.Error.empty());
        return result.Imported ? std::string() : result.Error;
    }
};

TEST_F(TemplateUpdateTest, AGoodFileIsImportedAndTheFunctionsMadeAgain) {
    netpeer::HttpPeer site(true);
    // The text is Cyrillic and goes into the file as CP1251; the HTML is plain ASCII, the same
    // bytes in both encodings. ReadTemplate below gives UTF-8 back.
    const std::string file =
        WriteTemplateFile({{"QV", true, true, rtl::Utf8ToCp1251("Сайт [f#NOTE#]"), "<i>[f#NOTE#]</i>"}});
    site.Enqueue(netpeer::ScriptedReply::Ok(file, "application/octet-stream"));
    EXPECT_EQ(Update(Download(site.Url("/upd/xmldocs.xml"))), "");
    ASSERT_EQ(site.RequestCount(), 1u);
    EXPECT_EQ(site.Requests()[0].Target, "/upd/xmldocs.xml");
    EXPECT_EQ(ReadTemplate(*work, "QV", false), std::vector<std::string>{"Сайт [f#NOTE#]"});
    EXPECT_EQ(ReadTemplate(*work, "QV", true), std::vector<std::string>{"<i>[f#NOTE#]</i>"});
    EXPECT_EQ(ReadTemplate(*work, "QSL", false), std::vector<std::string>{});
    // The call shows that the update made the function anew: with only the template stored, the
    // new word would not be in the result.
    EXPECT_EQ(Scalar("select dbo.fn_TXT_getInfoDoc_QV('DQV')"), "Сайт заметка QV\r");
}

TEST_F(TemplateUpdateTest, AFailedOrForeignDownloadWritesNothing) {
    Store("QV", "old", "old");
    const auto before = Templates();
    const std::string file = WriteTemplateFile({{"QV", true, true, "new", "new"}});
    netpeer::HttpPeer site(true);
    netpeer::HttpPeer plain(false);
    struct Case {
        // The lambdas hold references to the file and the two sites, so those must be declared
        // before the table. The last member is a part of the message that the case must give.
        const char* what;
        std::function<TemplateDownload()> download;
        std::function<void()> reply;
        const char* says;
    } cases[] = {
        {"truncated", [&] { return Download(site.Url("/upd/xmldocs.xml")); },
         [&] { site.Enqueue(netpeer::ScriptedReply::Ok(file.substr(0, file.size() - 7))); }, "шаблонов"},
        {"oversized",
         [&] {
             auto d = Download(site.Url("/upd/xmldocs.xml"));
             // One byte less than the file has, so the file passes the limit by the smallest
             // possible amount.
             d.MaxBytes = file.size() - 1;
             return d;
         },
         [&] { site.Enqueue(netpeer::ScriptedReply::Ok(file)); }, "больше допустимого"},
        {"not a template file", [&] { return Download(site.Url("/upd/xmldocs.xml")); },
         [&] { site.Enqueue(netpeer::ScriptedReply::Ok("<html>maintenance</html>")); }, "шаблонов"},
        {"not found", [&] { return Download(site.Url("/upd/xmldocs.xml")); },
         [&] { site.Enqueue(netpeer::ScriptedReply::WithStatus(404, "Not Found")); }, "не загружен"},
        {"http", [&] { return Download(plain.Url("/upd/xmldocs.xml")); },
         [&] { plain.Enqueue(netpeer::ScriptedReply::Ok(file)); }, "https"},
        {"untrusted site",
         [&] {
             auto d = Download(site.Url("/upd/xmldocs.xml"));
             // Without the test certificate nothing vouches for the site, so the download fails
             // although the reply would be a good file.
             d.CaFile.clear();
             return d;
         },
         [&] { site.Enqueue(netpeer::ScriptedReply::Ok(file)); }, "не загружен"},
    };
    for (const auto& c : cases) {
        // The reply has to be queued before the download asks for it.
        c.reply();
        const std::string error = Update(c.download());
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
        // The snapshot is taken once before all cases, so a write by any of them is seen at its
        // own name.
        EXPECT_EQ(Templates(), before) << c.what;
    }
    EXPECT_EQ(plain.RequestCount(), 0u) << "an http address is not asked";
}

// The list of all kinds: the row colours, the style table saved only when confirmed, a failed or foreign
// update shown and nothing written, the recommendation text stored with single quotes, a logo that is no
// JPEG refused.
TEST_F(PrintScriptsTest, TheListOfAllKinds) {
    EXPECT_EQ(KindRowColour(false, true), 255);
    EXPECT_EQ(KindRowColour(true, true), 14613724);
    EXPECT_EQ(KindRowColour(true, false), vcl::clWhite);

    vcl::TForm host(nullptr);
    // The form owns the frame and deletes it, so there is no delete here and the form must outlive
    // every use of the pointer.
    auto* list = new Tfr_ListDocs(&host);
    list->SetParent(&host);
    list->SetRemoteServer(&connection);
    list->LoadKinds();
    EXPECT_TRUE(list->Kinds().Locate("HH_DOC_CODE", "QV"));
    EXPECT_EQ(list->Kinds().FieldByName("TNN").AsString(), "doc_qv");

    Exec("delete from dbo.cfg_AA_HTML_PARS where IDHTML_PAR = N'STYLE_DOCS'");
    list->meCss->SetText("p { color: red; }");
    {
        vcl::TDialogScript dialogs;
        dialogs.Answer("Вы действительно хотите сохранить таблицу каскадных стилей?", vcl::mrNo);
        list->SaveCSS();
        EXPECT_EQ(dialogs.Problems(), "");
    }
    EXPECT_EQ(Count("select count(*) from dbo.cfg_AA_HTML_PARS where IDHTML_PAR = N'STYLE_DOCS'"), 0);
    {
        vcl::TDialogScript dialogs;
        dialogs.Answer("Вы действительно хотите сохранить таблицу каскадных стилей?", vcl::mrYes);
        list->SaveCSS();
        EXPECT_EQ(dialogs.Problems(), "");
    }
    // The memo is emptied so that the text checked next can come only from the table.
    list->meCss->SetText("");
    list->LoadCSS();
    EXPECT_EQ(list->meCss->Text(), "p { color: red; }");

    Store("QV", "old", "old");
    const auto before = Templates();
    {
        vcl::TDialogScript dialogs;
        dialogs.Answer("Загрузка файла с данными не удалась: нет связи", vcl::mrOk);
        dialogs.Answer("Обновления не установлены:", vcl::mrOk);
        // First a failed download with its reason and no bytes, then bytes that arrived well but
        // are no template file. The answers above are in the same order, since each case shows its
        // own message.
        list->ApplyDownload("", "нет связи");
        list->ApplyDownload("<html>maintenance</html>", "");
        EXPECT_EQ(dialogs.Problems(), "");
    }
    EXPECT_EQ(Templates(), before);

    // Double quotes become single ones on saving: class="x" comes back as class='x'. The field is
    // cleared before loading so that the stored text is what gets compared.
    list->RecommendText = "<p class=\"x\">Пить воду</p>";
    list->SaveRecommendText();
    list->RecommendText.clear();
    list->LoadRecommendText();
    EXPECT_EQ(list->RecommendText, "<p class='x'>Пить воду</p>");

    const auto notJpeg = std::filesystem::temp_directory_path() / "formsmith_logo_test.jpg";
    // The name ends in .jpg but the content is not JPEG, so the refusal has to look at the bytes.
    std::ofstream(notJpeg, std::ios::binary) << "GIF89a";
    {
        vcl::TDialogScript dialogs;
        // No text is given for this answer, so the number of dialogs shown is checked separately.
        dialogs.Answer(vcl::mrOk);
        list->LoadLogo(notJpeg.string());
        EXPECT_EQ(dialogs.Problems(), "");
        ASSERT_EQ(dialogs.Shown().size(), 1u);
    }
    std::filesystem::remove(notJpeg);
    // The hexadecimal value is the six bytes written to the file above.
    EXPECT_EQ(Count("select count(*) from dbo.cfg_AA_HTML_PARS where IDHTML_PAR = N'IMG_LOGO' and HTML_VAL = 0x474946383961"), 0);
}

// The list as a user sees it.
TEST_F(PrintScriptsTest, TheListOfAllKindsFitsItsTextsUnderTheRealFonts) {
    textfit::RealFonts fonts;
    vcl::TForm host(nullptr);
    auto* list = new Tfr_ListDocs(&host);
    // The form takes the frame's size before the frame is aligned to it; the other way round the
    // frame would be stretched or squeezed to the form's default size.
    host.SetClientWidth(list->Width());
    host.SetClientHeight(list->Height());
    list->SetParent(&host);
    list->SetAlign(vcl::alClient);
    list->SetRemoteServer(&connection);
    list->LoadKinds();
    host.Show();
    auto* pages = vcl::FindAs<vcl::TPageControl>(*list, "PageControl1");
    for (int page = 0; page < pages->PageCount(); ++page) {
        // Only the active page shows its controls, so each page is brought up before it is
        // measured.
        pages->SetActivePageIndex(page);
        const auto report = textfit::CutCaptions(host);
        EXPECT_EQ(textfit::Describe(report.cut), "") << page;
    }
}

} // namespace
