// Template documents: the translation of a template line with its numbered placeholders, refused names,
// the type's function and the dispatcher made and run on the engine and called on a stored document, the
// stored-script fallback, the ".shdoc" file.

#include "FormsmithFixture.h"

#include "modules/formsmith/templates/ShablonTemplates.h"

namespace {

using namespace formsmith;

// Checks how template lines become T-SQL, first as plain text and then by running the result on
// the engine. The tests without a database use this sample source, whose last list names the
// fields a placeholder may refer to, and compare scripts and file bytes directly. The database
// tests register a document type with its query, save template lines for it, build the type's
// function and then the dispatcher, and compare the rendered HTML of one stored document.
ShablonSource Source() {
    return {"fn_q_consent", "CONSENT", {"FIO", "DT", "OK1", "PET"}};
}

// Each case lists the expression for a line and the SELECT items that fill its variables. Numbers
// go by placeholder and not by field, so FIO used twice gives @Fld_1 and @Fld_2. An s placeholder
// yields an empty literal but still uses up a number, which is why OK1 after it is @Fld_2. A p
// placeholder is copied in as an expression and needs no item. Brackets that form no placeholder
// stay text, with apostrophes doubled.
TEST(TemplateDocument, LinesAreTranslatedWithNumberedPlaceholders) {
    const ShablonSource source = Source();
    struct Case {
        const char* line;
        const char* expression;
        std::vector<std::string> items;
    } cases[] = {
        {"<p>[f#FIO#]</p>", "N'<p>'+@Fld_1+N'</p>'", {"@Fld_1=ISNULL(CAST([FIO] as nvarchar(max)), '')"}},
        {"[d#DT#]", "N''+@Fld_1", {"@Fld_1=ISNULL(CAST(dbo.fn_DataToString([DT]) as nvarchar(max)), '')"}},
        {"[f#FIO#] и [m#FIO#]", "N''+@Fld_1+N' и '+@Fld_2",
         {"@Fld_1=ISNULL(CAST([FIO] as nvarchar(max)), '')", "@Fld_2=ISNULL(CAST([FIO] as nvarchar(max)), '')"}},
        {"[s#PET#][l#OK1#]", "N''+N''+@Fld_2", {"@Fld_2=ISNULL(CAST(dbo.fn_GetBoolToString([OK1]) as nvarchar(max)), '')"}},
        {"Дата: [p#CONVERT(nvarchar(4), 2026)#]", "N'Дата: '+CONVERT(nvarchar(4), 2026)", {}},
        {"it's [x] ]", "N'it''s [x] ]'", {}},
    };
    for (const auto& c : cases) {
        // A new translator for each case, since the numbering and the collected items build up
        // inside it.
        ShablonTranslator t(source);
        EXPECT_EQ(t.TranslateLine(c.line), c.expression) << c.line;
        EXPECT_EQ(t.SelectItems(), c.items) << c.line;
        EXPECT_NO_THROW(t.Check()) << c.line;
    }
    // Three refusals: a field name that carries SQL, a name the source does not list, and a
    // placeholder that is not closed.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"[f#a]; DROP TABLE x --#]"}, {"[f#NOPE#]"}, {"[d#FIO"}}) {
        EXPECT_THROW(MakeShablonFunctionScript(source, bad, "", 1), ETemplateError) << bad.front();
    }
    ShablonSource badName = source;
    // This name ends up inside the brackets of the created function's name, where a closing
    // bracket would end the identifier early.
    badName.FnName = "X](); DROP TABLE y --";
    EXPECT_THROW(MakeShablonFunctionScript(badName, {"a"}, "", 1), ETemplateError);
    ShablonSource badQuery = source;
    badQuery.NameQuery = "sys.objects; --";
    EXPECT_THROW(MakeShablonFunctionScript(badQuery, {"a"}, "", 1), ETemplateError);

    // no data placeholder: no SELECT block
    const std::string plain = MakeShablonFunctionScript(source, {"Текст", "", "[p#N'x'#]"}, "", 2);
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(plain.rfind(" ALTER FUNCTION [dbo].[fn_HTMLD_CONSENT]\r\n", 0), 0u);
    EXPECT_EQ(plain.find("SELECT "), std::string::npos);
    EXPECT_NE(plain.find("SET @Res=\r\n@TX_R_0+\r\n@TX_R_2+\r\nN'';\r\n"), std::string::npos);
}

TEST(TemplateDocument, TheShdocFile) {
    const std::string htm = "<p>Согласие</p>\r\n[f#FIO#]", sql = "WHERE 1=1";
    const std::string file = WriteShdoc(htm, sql);
    std::string h, s;
    ReadShdoc(file, h, s);
    EXPECT_EQ(h, htm);
    EXPECT_EQ(s, sql);
    // further sections are read and ignored
    std::string three = file;
    // The file starts with the number of sections, low byte first, and each section is a four-byte
    // length followed by its bytes. Raising the count to 3 and appending length 2 with "zz" makes
    // a valid third section. The explicit size 6 is needed because the literal contains zero
    // bytes.
    three[0] = 3;
    three += std::string("\x02\x00\x00\x00zz", 6);
    ReadShdoc(three, h, s);
    EXPECT_EQ(h, htm);
    EXPECT_EQ(s, sql);
    // In turn: the last byte missing, a count of zero, a header shorter than four bytes, and a
    // section claiming 0xFFFFFFFF bytes with none behind it.
    for (const std::string& bad : {file.substr(0, file.size() - 1), std::string("\x00\x00\x00\x00", 4), std::string("\x02\x00", 2),
                                   std::string("\x01\x00\x00\x00\xff\xff\xff\xff", 8)})
        EXPECT_THROW(ReadShdoc(bad, h, s), ETemplateError);
}

// Sets up one document type, its query and one stored document. The tests call the built functions
// with the document's key alone, so the row in xum_infosoglas is what ties that document to its
// type.
class TemplateDocumentTest : public formsmith::testing::FormsmithTest {
protected:
    static constexpr const char* kType = "C0000000-0000-4000-8000-000000000001";
    static constexpr const char* kDoc = "C0000000-0000-4000-8000-0000000000D1";
    void SetUp() override {
        FormsmithTest::SetUp();
        Exec("create table dbo.t_consent (id uniqueidentifier null, FIO nvarchar(100) null, DT datetime null, OK1 bit null, "
             "PET int null)");
        Exec(std::string("insert into dbo.t_consent values ('") + kDoc + "', N'Иванов И.И.', '20260305', 1, 7)");
        // SQL Server wants CREATE FUNCTION to be the first statement of its batch, hence an Exec
        // of its own. It is a table-valued function taking the document's key, and its columns are
        // the fields the template may use.
        Exec("create function dbo.fn_q_consent (@id uniqueidentifier) returns table as return "
             "(select FIO, DT, OK1, PET from dbo.t_consent where id = @id)");
        Exec(std::string("insert into dbo.xum_listtypesdocuments (iddocumenttype, namedocument, namequery, fnname) values ('") +
             kType + "', N'Согласие', N'fn_q_consent', N'CONSENT')");
        Exec(std::string("insert into dbo.xum_infosoglas (id_infosoglas, iddocumenttype) values ('") + kDoc + "', '" + kType + "')");
    }
};

// The type's function and the dispatcher, made twice (created, then altered), render the stored document.
TEST_F(TemplateDocumentTest, TheFunctionAndTheDispatcherRenderADocument) {
    SaveShablon(*work, kType, {"<p>Я, [f#FIO#], согласен (O'Neil)</p>", "", "<p>[d#DT#] [l#OK1#][s#PET#]</p>"}, "");
    EXPECT_EQ(ReadShablonLines(*work, kType),
              (std::vector<std::string>{"<p>Я, [f#FIO#], согласен (O'Neil)</p>", "", "<p>[d#DT#] [l#OK1#][s#PET#]</p>"}));
    // The lines are joined without separators and the blank one adds nothing. DT 20260305 comes
    // out as 05.03.2026 and OK1 = 1 as Да, while PET = 7 leaves no trace because its placeholder
    // is of the s kind.
    const std::string body = "<p>Я, Иванов И.И., согласен (O'Neil)</p><p>05.03.2026 Да</p>";
    for (int run = 0; run < 2; ++run) {
        const auto made = MakeShablonFunction(*work, kType);
        ASSERT_TRUE(made.Ran) << made.Error << "\n" << made.Script;
        EXPECT_FALSE(made.BigScript);
        // The first pass finds no function and creates it, the second must alter the existing one.
        // The leading space belongs to the script.
        EXPECT_EQ(made.Script.rfind(run ? " ALTER FUNCTION" : " CREATE FUNCTION", 0), 0u);
        EXPECT_EQ(Scalar(std::string("select dbo.fn_HTMLD_CONSENT('") + kDoc + "')"), body);
        const auto dispatcher = MakeShablonDispatcher(*work);
        ASSERT_TRUE(dispatcher.Ran) << dispatcher.Error << "\n" << dispatcher.Script;
        const std::string page = Scalar(std::string("select dbo.fn_HTML_MYINFO_SOGLASIE('") + kDoc + "')");
        EXPECT_NE(page.find("<DIV>" + body + "</DIV>"), std::string::npos) << page;
        EXPECT_EQ(page.rfind("<HTML><HEAD><meta charset=windows-1251>", 0), 0u) << page;
    }
    // a template naming what the query lacks: the error, nothing run, the function as it was
    SaveShablon(*work, kType, {"[f#a]; DROP TABLE t_consent --#]"}, "");
    const auto refused = MakeShablonFunction(*work, kType);
    EXPECT_FALSE(refused.Ran);
    EXPECT_NE(refused.Error.find("a]; DROP TABLE t_consent --"), std::string::npos);
    // The earlier function still renders the old text, so the refusal came before anything was
    // altered.
    EXPECT_EQ(Scalar(std::string("select dbo.fn_HTMLD_CONSENT('") + kDoc + "')"), body);
    // a query that is not a table-valued function is refused
    Exec(std::string("update dbo.xum_listtypesdocuments set namequery = N'fn_DataToString' where iddocumenttype = '") + kType + "'");
    // The refused template is still stored at this point, yet the error has to speak of the
    // query's kind.
    EXPECT_NE(MakeShablonFunction(*work, kType).Error.find("табличной"), std::string::npos);
}

// The stored-script fallback: the lines stored with #39 and #38, joined and run by the server.
TEST_F(TemplateDocumentTest, ALongScriptIsStoredAndRunByTheServer) {
    ExecBigScript(*work, "CREATE FUNCTION dbo.fn_big_test ()\r\nRETURNS nvarchar(max)\r\nAS\r\nBEGIN\r\n"
                         "RETURN N'it''s \"Барсик\"'\r\nEND");
    EXPECT_EQ(Scalar("select dbo.fn_big_test()"), "it's \"Барсик\"");
    // Lines count from 1, so the RETURN line is the fifth. Each apostrophe is stored as #39 and
    // each double quote as #38; the result checked above shows that both are turned back before
    // the script runs.
    EXPECT_EQ(Scalar("select txt from dbo.cfgex_detailscript where nline = 5"), "RETURN N#39it#39#39s #38Барсик#38#39");
    EXPECT_EQ(Count("select count(*) from dbo.cfgex_script"), 1);
}

} // namespace
