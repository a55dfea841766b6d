// The print templates of a kind and the functions made from them: the translation of a line, the joins of
// reference books, the text and HTML scripts, refused templates, and the scripts run on the engine with
// the functions called on a fixture kind; random templates give an error or a function that returns text.

#include "FormsmithFixture.h"

#include "modules/formsmith/pages/PageLayout.h"
#include "modules/formsmith/print/PrintTemplates.h"
#include "modules/formsmith/print/Tfr_objlistsee.h"

#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

#include <random>

namespace {

using namespace formsmith;

// A kind that needs no database. Columns are the names a placeholder may use, and Reference gives
// the book of a field: table, key and shown column. Only SP1 and SP2 have one, so VES is a good
// name for [f#...#] and a refused one for [s#...#].
TemplateSource Source() {
    TemplateSource s;
    s.KindCode = "K1";
    s.TNN = "T1";
    s.Columns = {"VES", "DT", "FLAG", "SP1", "SP2", "NOTE"};
    s.Reference = [](const std::string& field) -> std::optional<ReferenceBook> {
        if (field == "SP1") return ReferenceBook{"spr_colors", "ID_c", "N_c"};
        if (field == "SP2") return ReferenceBook{"spr_sizes", "ID_s", "N_s"};
        return std::nullopt;
    };
    return s;
}

// One line as an expression: literals, the five kinds, quotes, brackets that stay text.
TEST(PrintTemplate, LinesAreTranslated) {
    const TemplateSource source = Source();
    // Each expression starts with a literal, even an empty one, so a line that begins with a
    // placeholder gives N''+CAST(...) and an empty line N''. Quotes in the text are doubled, as in
    // it's to it''s. The column name is matched without regard to case and kept as the template
    // spells it: flag finds FLAG. Brackets that form no placeholder stay text.
    struct Case {
        const char* line;
        const char* expression;
    } cases[] = {
        {"Вес: [f#VES#] кг", "N'Вес: '+CAST([dbo].[T1].[VES] as nvarchar(max))+N' кг'"},
        {"[d#DT#]", "N''+CAST(dbo.fn_DataToString([dbo].[T1].[DT]) as nvarchar(max))"},
        {"[m#NOTE#]!", "N''+CAST([dbo].[T1].[NOTE] as nvarchar(max))+N'!'"},
        {"Да/нет: [l#flag#]", "N'Да/нет: '+CAST(dbo.fn_GetBoolToString([dbo].[T1].[flag]) as nvarchar(max))"},
        {"it's O'Neil", "N'it''s O''Neil'"},
        {"[x] a ] b [f c [#]", "N'[x] a ] b [f c [#]'"},
        {"", "N''"},
    };
    for (const auto& c : cases) {
        // A translator gathers joins and refused names over all the lines it is given, so each
        // case gets a fresh one.
        TemplateTranslator t(source, PrintVariant::Local);
        EXPECT_EQ(t.TranslateLine(c.line), c.expression) << c.line;
        // TranslateLine does not report a bad name by itself in its result; Check, called after
        // it, throws when names were refused.
        EXPECT_NO_THROW(t.Check()) << c.line;
    }
    TemplateTranslator clinic(source, PrintVariant::Clinic);
    // The clinic variant differs in the table name only: T1 becomes repl_T1.
    EXPECT_EQ(clinic.TranslateLine("[f#VES#]"), "N''+CAST([dbo].[repl_T1].[VES] as nvarchar(max))");

    // each s placeholder its own join, in order, also for a field used twice
    TemplateTranslator t(source, PrintVariant::Local);
    // The alias number counts the placeholders and not the books. SP1 gets A1, SP2 gets A2, and
    // the second SP1 gets A3 although A1 already joins the same book. The expression and the join
    // must carry the same number, so lines have to be translated in their final order.
    EXPECT_EQ(t.TranslateLine("[s#SP1#] [s#SP2#] [s#SP1#]"),
              "N''+CAST(A1.[N_c] as nvarchar(max))+N' '+CAST(A2.[N_s] as nvarchar(max))+N' '+CAST(A3.[N_c] as "
              "nvarchar(max))");
    EXPECT_EQ(t.Joins(), (std::vector<std::string>{"LEFT JOIN [dbo].[spr_colors] A1 ON  A1.[ID_c]=[dbo].[T1].[SP1]",
                                                   "LEFT JOIN [dbo].[spr_sizes] A2 ON  A2.[ID_s]=[dbo].[T1].[SP2]",
                                                   "LEFT JOIN [dbo].[spr_colors] A3 ON  A3.[ID_c]=[dbo].[T1].[SP1]"}));
}

// Names that are no column of the kind, a book the catalogue lacks and an unclosed placeholder are
// refused, every one named; nothing is generated.
TEST(PrintTemplate, ForeignNamesAreRefused) {
    const TemplateSource source = Source();
    struct Case {
        std::vector<std::string> lines;
        // The parts that the message must contain. A placeholder ends at "#]" and not at the first
        // "]", so the first case yields the whole name "a]; DROP TABLE x --". The second spreads
        // its bad names over several placeholders of one line, and the last has no end at all.
        std::vector<std::string> named;
    } cases[] = {
        {{"x [f#a]; DROP TABLE x --#] y"}, {"a]; DROP TABLE x --"}},
        {{"[f#VES#]", "[d#NOPE#] [f#NOPE#] [l#OTHER#]"}, {"\"NOPE\"", "\"OTHER\""}},
        {{"[s#VES#]"}, {"\"VES\""}},
        {{"Вес [f#VES"}, {"[f#VES"}},
    };
    for (const auto& c : cases) {
        // Both makers must refuse the same templates, so each case is run through the two of them.
        // Reaching the line after the call means that no error was thrown.
        for (bool html : {false, true}) {
            try {
                html ? MakeHtmlFunctionScript(source, PrintVariant::Clinic, c.lines, false, 1)
                     : MakeTextFunctionScript(source, PrintVariant::Clinic, c.lines, 1);
                ADD_FAILURE() << c.lines.front() << " was accepted";
            } catch (const ETemplateError& e) {
                for (const auto& n : c.named) EXPECT_NE(std::string(e.what()).find(n), std::string::npos) << e.what();
            }
        }
    }
    // The kind's code goes into the function name between brackets, so it is checked like the
    // names in the template. A copy is changed to keep the good source as it is.
    TemplateSource bad = source;
    bad.KindCode = "K1]; DROP TABLE x --";
    EXPECT_THROW(MakeTextFunctionScript(bad, PrintVariant::Local, {"a"}, 1), ETemplateError);
}

// The scripts line by line: the header by the existence answer, the parameters of each variant, the
// expression, the joins, the WHERE of each variant.
TEST(PrintTemplate, TheScripts) {
    const TemplateSource source = Source();
    // The last argument is the answer to whether the function exists: 1 gives CREATE and 2 gives
    // ALTER. A line with a placeholder is wrapped together with its char(13) in ISNULL, so a NULL
    // value drops the whole line with its break. The empty second line adds just char(13).
    const std::string text = MakeTextFunctionScript(source, PrintVariant::Local, {"Вес: [f#VES#] кг", ""}, 1);
    EXPECT_EQ(text, "CREATE FUNCTION [dbo].[fn_TXT_getInfoDoc_K1] \r\n (  \r\n   \t@DOCUM_CODE varchar(19)  \r\n )  \r\n"
                    " RETURNS nvarchar(max) \r\n AS  \r\n BEGIN \r\nDECLARE @RES nvarchar(max) \r\nSELECT @RES=\r\n\r\n"
                    " ISNULL(N'Вес: '+CAST([dbo].[T1].[VES] as nvarchar(max))+N' кг'+char(13), '')+char(13)\r\n"
                    "FROM [dbo].[T1]\r\n WHERE DOCUM_CODE=@DOCUM_CODE  \r\nRETURN @RES  \r\n END  ");
    const std::string clinic = MakeTextFunctionScript(source, PrintVariant::Clinic, {"[s#SP1#]"}, 2);
    EXPECT_EQ(clinic.rfind("ALTER FUNCTION [dbo].[repl_fn_TXT_getInfoDoc_K1] \r\n", 0), 0u);
    EXPECT_NE(clinic.find("   \t@DOCUM_CODE varchar(19),  \r\n   \t@idglobal_clinic uniqueidentifier \r\n"), std::string::npos);
    // The join condition has to use the clinic's table name as well, because that is the table in
    // FROM.
    EXPECT_NE(clinic.find("FROM [dbo].[repl_T1]\r\nLEFT JOIN [dbo].[spr_colors] A1 ON  A1.[ID_c]=[dbo].[repl_T1].[SP1]\r\n"
                          " WHERE DOCUM_CODE=@DOCUM_CODE  and idglobal_clinic=@idglobal_clinic\r\n"),
              std::string::npos);
    // With 0 there is no header, and the script begins at the parameter list.
    EXPECT_EQ(MakeTextFunctionScript(source, PrintVariant::Local, {"a"}, 0).rfind(" (  ", 0), 0u);

    // HTML as a table: an empty first line is the row of a non-breaking space after the opening tag
    const std::string table = MakeHtmlFunctionScript(source, PrintVariant::Clinic, {"", "a"}, false, 1);
    EXPECT_EQ(table.rfind(" CREATE FUNCTION [dbo].[repl_fn_HTML_getInfoDoc_K1] ", 0), 0u);
    EXPECT_NE(table.find("\r\nN'<TABLE border=\"0\" cellpadding=\"0\" cellspacing=\"0\">'+N'<tr><td>&nbsp;</td></tr>'+"
                         "ISNULL(N'<tr valign=\"top\"><td>'+N'a'+N'</td></tr>','')+N'</TABLE>'\r\n"),
              std::string::npos);
    EXPECT_NE(table.find(" WHERE DOCUM_CODE=@DOCUM_CODE and idglobal_clinic=@idglobal_clinic\r\n"), std::string::npos);

    // HTML in its own formatting: the whole construction with a line in each part
    const std::vector<std::string> construction = {"#FN-BEGIN",      "#FN-PRED-BEGIN", "a",  "#FN-PRED-END",
                                                   "#FN-TELO-BEGIN", "b",              "#FN-TELO-END",
                                                   "#FN-POST-BEGIN ", "c",             "#FN-POST-END",
                                                   "#FN-END"};
    // With the flag true the three parts become the three arguments of fn_html_mkrtu, and each
    // line is followed by a space. The opening directive of the last part is written with a
    // trailing space here and must still be recognised.
    const std::string own = MakeHtmlFunctionScript(source, PrintVariant::Local, construction, true, 2);
    EXPECT_NE(own.find("\r\nN' '+dbo.fn_html_mkrtu(ISNULL(N'a','')+N' ',ISNULL(N'b','')+N' ',ISNULL(N'c','')+N' ')\r\n"),
              std::string::npos)
        << own;
    // directives out of their order are refused (the script would not compile)
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"#FN-END"}, {"#FN-BEGIN", "a"}, {"#FN-BEGIN", "#FN-TELO-BEGIN"}, {"#FN-BEGIN"}})
        EXPECT_THROW(MakeHtmlFunctionScript(source, PrintVariant::Local, wrong, true, 1), ETemplateError) << wrong.front();
}

// Adds a kind, PT1, whose tables really exist, so that the scripts can be run and the functions
// called. The local and the clinic table hold the same row, so both variants have to give the same
// text.
class PrintFunctionTest : public formsmith::testing::FormsmithTest {
protected:
    void SetUp() override {
        FormsmithTest::SetUp();
        MakeKind("PT1", "Взвешивание", "doc_pt1", "E2000000-0000-4000-8000-000000000001");
        for (const char* table : {"doc_pt1", "repl_doc_pt1"})
            Exec(std::string("create table dbo.") + table +
                 " (DOCUM_CODE varchar(19) not null, idglobal_clinic uniqueidentifier null, VES nvarchar(50) null, "
                 "DT datetime null, FLAG bit null, COLOR int null)");
        Exec("create table dbo.spr_colors (ID_c int not null primary key, N_c nvarchar(50) null)");
        Exec("insert into dbo.spr_colors values (1, N'рыжий'), (2, N'серый')");
        // The book is registered under the number 9101, and the field COLOR below refers to it by
        // that number, with ID_c as the key and N_c as the shown column. [s#COLOR#] needs both
        // rows to find its join.
        Exec("insert into dbo.cfg_AA_SS_TABLES (SPR_CODE, SS_NAME, SS_DISCR) values (9101, N'spr_colors', N'Окрасы')");
        Exec("insert into dbo.cfg_MKUSER_GLOBAL (HH_DOC_CODE, HH_NAMEFIELD, HH_DISCRFIELD, HH_TYPE, idPosition, IDDDDD, "
             "HH_SPR, HH_SPR_KEY, HH_SPR_LIST) values (N'PT1', N'COLOR', N'Окрас', 8, 1, "
             "'F2000000-0000-4000-8000-000000000001', 9101, N'ID_c', N'N_c')");
        const std::string c = std::string("'") + kClinic + "'";
        // The weight is text and keeps its comma. Colour 2 is the second row of the book, so the
        // look-up gives "серый".
        for (const char* table : {"doc_pt1", "repl_doc_pt1"})
            Exec(std::string("insert into dbo.") + table + " values ('D1', " + c +
                 ", N'4,5', '2026-03-05T10:00:00', 1, 2)");
    }
    // The clinic variant takes the clinic as a second parameter, so the flag must match the
    // function's name or the engine refuses the call.
    std::string Call(const std::string& function, bool clinic) {
        return Scalar("select dbo." + function + "('D1'" + (clinic ? std::string(", '") + kClinic + "'" : "") + ")");
    }
};

// Both variants of both functions made from the stored templates, run on the engine and called on the
// kind's document; made again they are altered.
TEST_F(PrintFunctionTest, TheFunctionsRunAndGiveTheDocumentsText) {
    SaveTemplate(*work, "PT1", false, {"Вес: [f#VES#] кг, O'Neil", "", "[d#DT#] [l#FLAG#] [s#COLOR#] [x]"});
    EXPECT_EQ(ReadTemplate(*work, "PT1", false),
              (std::vector<std::string>{"Вес: [f#VES#] кг, O'Neil", "", "[d#DT#] [l#FLAG#] [s#COLOR#] [x]"}));
    // The three lines each end with char(13), which leaves two in a row for the empty one. DT
    // gives 05.03.2026, FLAG 1 gives "Да", COLOR 2 gives "серый", and [x] stays text.
    const std::string text = "Вес: 4,5 кг, O'Neil\r\r05.03.2026 Да серый [x]\r";
    for (auto variant : {PrintVariant::Local, PrintVariant::Clinic}) {
        const auto made = MakeTextFunction(*work, "PT1", variant, true);
        ASSERT_EQ(made.Error, "");
        EXPECT_TRUE(made.Ran);
        // Neither function exists yet, so both scripts create.
        EXPECT_EQ(made.Script.rfind("CREATE", 0), 0u);
        const bool clinic = variant == PrintVariant::Clinic;
        EXPECT_EQ(Call(clinic ? "repl_fn_TXT_getInfoDoc_PT1" : "fn_TXT_getInfoDoc_PT1", clinic), text);
    }
    SaveTemplate(*work, "PT1", false, {"[f#VES#]"});
    // The loop above created this function, so the same call now has to alter it, and the result
    // must follow the new template.
    const auto again = MakeTextFunction(*work, "PT1", PrintVariant::Clinic, true);
    EXPECT_EQ(again.Script.rfind("ALTER", 0), 0u);
    EXPECT_TRUE(again.Ran) << again.Error;
    EXPECT_EQ(Call("repl_fn_TXT_getInfoDoc_PT1", true), "4,5\r");

    SaveTemplate(*work, "PT1", true, {"#FN-BEGIN", "#FN-PRED-BEGIN", "<p>", "#FN-PRED-END", "#FN-TELO-BEGIN",
                                      "[f#VES#]", "#FN-TELO-END", "#FN-POST-BEGIN ", "</p>", "#FN-POST-END", "#FN-END"});
    const auto own = MakeHtmlFunction(*work, "PT1", PrintVariant::Clinic, true, true);
    ASSERT_TRUE(own.Ran) << own.Error << "\n" << own.Script;
    // The script starts with a space and puts one behind each line: " " and "<p> " and "4,5 " and
    // "</p> ".
    EXPECT_EQ(Call("repl_fn_HTML_getInfoDoc_PT1", true), " <p> 4,5 </p> ");
    SaveTemplate(*work, "PT1", true, {"", "[f#VES#]"});
    const auto table = MakeHtmlFunction(*work, "PT1", PrintVariant::Local, false, true);
    ASSERT_TRUE(table.Ran) << table.Error;
    EXPECT_EQ(Call("fn_HTML_getInfoDoc_PT1", false),
              "<TABLE border=\"0\" cellpadding=\"0\" cellspacing=\"0\"><tr><td>&nbsp;</td></tr>"
              "<tr valign=\"top\"><td>4,5</td></tr></TABLE>");

    // a refused template: the error, no run, the function as it was
    SaveTemplate(*work, "PT1", false, {"[f#a]; DROP TABLE spr_colors --#]"});
    // SaveTemplate stores the bad template without complaint; the refusal comes when the function
    // is made. The function from the earlier template still answers, and the two rows of the book
    // are still there.
    const auto refused = MakeTextFunction(*work, "PT1", PrintVariant::Clinic, true);
    EXPECT_FALSE(refused.Ran);
    EXPECT_NE(refused.Error.find("a]; DROP TABLE spr_colors --"), std::string::npos);
    EXPECT_EQ(Call("repl_fn_TXT_getInfoDoc_PT1", true), "4,5\r");
    EXPECT_EQ(Count("select count(*) from dbo.spr_colors"), 2);
}

// The bulk run: every kind with a template gets its local functions, created when missing and altered
// when present; values that are NULL give empty texts; the kinds that failed are listed and the others
// still made.
TEST_F(PrintFunctionTest, AllFunctionsAreMadeAgainAndFailuresListed) {
    // PT2 will have a template but no table, so making its function fails. PT3 has no template and
    // is passed over: it is neither listed as failed nor given a function.
    MakeKind("PT2", "Сломанный", "doc_pt2", "E2000000-0000-4000-8000-000000000002");
    MakeKind("PT3", "Без шаблона", "doc_pt3", "E2000000-0000-4000-8000-000000000003");
    Exec("update dbo.doc_pt1 set VES = null");
    SaveTemplate(*work, "PT1", false, {"Вес: [f#VES#] кг", "[s#COLOR#]"});
    SaveTemplate(*work, "PT1", true, {"[d#DT#]"});
    SaveTemplate(*work, "PT2", false, {"[f#VES#]"}); // its table does not exist
    // The first run creates and the second alters. PT2 fails both times and must not keep PT1 from
    // being made.
    for (int run = 0; run < 2; ++run) {
        const auto failed = RegenerateAllFunctions(*work);
        ASSERT_EQ(failed.size(), 1u) << run;
        EXPECT_EQ(failed.front().rfind("PT2: ", 0), 0u) << failed.front();
        // The weight is NULL here, yet its line stays, with two spaces where the value would be.
        // The bulk run guards each value by itself, unlike MakeTextFunctionScript, which would
        // drop the whole line.
        EXPECT_EQ(Call("fn_TXT_getInfoDoc_PT1", false), "Вес:  кг\rсерый\r") << run;
        EXPECT_EQ(Call("fn_HTML_getInfoDoc_PT1", false),
                  "<TABLE border=\"0\" cellpadding=\"0\" cellspacing=\"0\"><tr valign=\"top\"><td>05.03.2026</td></tr>"
                  "</TABLE>");
    }
    EXPECT_EQ(Count("select count(*) from sys.objects where name like N'fn_%_getInfoDoc_PT3'"), 0);
    const TemplateSource source = ReadTemplateSource(*work, "PT1", PrintVariant::Local);
    EXPECT_NE(RegenerateTextFunctionScript(source, {"[f#VES#]"}, 2)
                  .find("ALTER FUNCTION [dbo].[fn_TXT_getInfoDoc_PT1] \r\n"),
              std::string::npos);
    // The ISNULL stands around the value alone, and the line's char(13) is outside it, so the
    // break is kept also for a NULL.
    EXPECT_NE(RegenerateTextFunctionScript(source, {"[f#VES#]"}, 2)
                  .find("\r\nN''+ISNULL(CAST([dbo].[doc_pt1].[VES] as nvarchar(max)), '')+char(13)\r\n"),
              std::string::npos);
}

// The object list of a page: the tree by class, the object table, placeholders inserted at the caret,
// a control removed after the question, the templates and the CSS table saved and read back, the object
// table stored for the page, the screen under the real fonts.
TEST_F(PrintFunctionTest, TheObjectListOfAPage) {
    textfit::RealFonts fonts;
    vcl::TRzPanel page(nullptr);
    page.SetBounds(0, 0, 500, 300);
    // The name is set for every control, the field only for those that are bound to data; for the
    // label the empty field is ignored.
    auto add = [&](vcl::TControl* c, const char* name, const char* field) {
        c->SetName(name);
        c->SetParent(&page);
        if (auto* link = dynamic_cast<vcl::TDBControlLink*>(c)) link->SetDataField(field);
    };
    auto* label = new vcl::TRzLabel(&page);
    add(label, "RzLabel1", "");
    label->SetCaption("Вес");
    add(new vcl::TcxDBTextEdit(&page), "cxDBTextEdit2", "VES");
    add(new vcl::TcxDBDateEdit(&page), "cxDBDateEdit3", "DT");
    auto* check = new vcl::TcxDBCheckBox(&page);
    add(check, "cxDBCheckBox4", "FLAG");
    check->SetCaption("Кастрирован");
    add(new vcl::TcxDBLookupComboBox(&page), "cxDBLookupComboBox5", "COLOR");
    // The class is looked up by its name in the next step, so it has to be registered first.
    formsmith::RegisterDesignerClasses();
    add(dynamic_cast<vcl::TControl*>(vcl::FindClass("TcxDBTimeEdit").Create(&page)), "cxDBTimeEdit6", "DT");

    Exec("insert into dbo.cfg_AA_HTML_PARS (IDHTML_PAR, HTML_TEXT) values (N'STYLE_DOCS', N'.cap1 {font-weight: bold}')");
    SaveTemplate(*work, "PT1", false, {"Осмотр"});
    vcl::TForm window(nullptr);
    window.SetBounds(0, 0, 1000, 640);
    auto* list = new Tfr_objlistsee(&window);
    list->SetParent(&window);
    list->SetAlign(vcl::alClient);
    list->SetRemoteServer(&connection);
    // The page, its id and the kind must be set before the tree is built: the build goes through
    // the page's controls and also loads the kind's template and the style table.
    list->PageContainer = &page;
    list->PageId = "E2000000-0000-4000-8000-0000000000AA";
    list->KindCode = "PT1";
    list->BuildObjectTree();
    EXPECT_EQ(list->meText->Text(), "Осмотр");
    EXPECT_EQ(list->meCss->Text(), ".cap1 {font-weight: bold}");
    // Loading the style table must not count as an edit. The button becomes available only when
    // the text is changed further down.
    EXPECT_FALSE(list->btSaveCss->Enabled());
    // Six controls are on the page, but the date and the time edit appear in the tree only.
    EXPECT_EQ(list->Objects().RecordCount(), 4); // the label, the text edit, the check box, the look-up

    std::vector<std::string> tree;
    auto& items = list->tvObjects->Items();
    // Nodes without data are the class headings; only nodes that carry an object are collected,
    // each with its heading.
    for (int i = 0; i < items.Count(); ++i)
        if (items.Item(i)->Data()) tree.push_back(items.Item(i)->Parent()->Text() + ": " + items.Item(i)->Text());
    EXPECT_EQ(tree, (std::vector<std::string>{"Поле: cxDBTextEdit2 (VES)", "Справочник: cxDBLookupComboBox5 (COLOR)",
                                              "Дата: cxDBDateEdit3 (DT)", "Время: cxDBTimeEdit6 (DT)",
                                              "Логическое поле: cxDBCheckBox4 (FLAG)", "Надписи: RzLabel1 (Вес)"}));
    // Finds a node by the start of its text, since the field or caption follows the name in
    // brackets. It is searched anew for each use because a deletion makes an earlier pointer
    // invalid; null means that there is no such node.
    auto node = [&](const std::string& text) -> vcl::TTreeNode* {
        for (int i = 0; i < items.Count(); ++i)
            if (items.Item(i)->Text().rfind(text, 0) == 0) return items.Item(i);
        return nullptr;
    };
    list->meText->SetText("");
    for (const char* n : {"RzLabel1", "cxDBTextEdit2", "cxDBCheckBox4", "cxDBTimeEdit6", "cxDBLookupComboBox5"})
        list->InsertPlaceholder(node(n));
    // The label gives its caption in bold and a space, the check box puts its caption before the
    // placeholder, and the time edit adds nothing.
    EXPECT_EQ(list->meText->Text(), "<b>Вес</b> [f#VES#]Кастрирован: [l#FLAG#][s#COLOR#]");

    {
        vcl::TDialogScript dialogs;
        // The same question is answered twice, first with no and then with yes, so the node must
        // survive the first call and be gone after the second.
        dialogs.Answer("Вы действительно хотите удалить объект?", vcl::mrNo)
            .Answer("Вы действительно хотите удалить объект?", vcl::mrYes);
        list->DeleteObject(node("cxDBTimeEdit6"));
        EXPECT_TRUE(node("cxDBTimeEdit6"));
        list->DeleteObject(node("cxDBTimeEdit6"));
        EXPECT_FALSE(node("cxDBTimeEdit6"));
        // Six controls less one: the control itself leaves the page and not just its node.
        EXPECT_EQ(page.ControlCount(), 5);
    }

    list->meCss->SetText("p {}");
    EXPECT_TRUE(list->btSaveCss->Enabled());
    list->SaveCSS();
    EXPECT_EQ(Scalar("select HTML_TEXT from dbo.cfg_AA_HTML_PARS where IDHTML_PAR = N'STYLE_DOCS'"), "p {}");
    list->meHtml->SetText("ab");
    // Selects the single "b" of "ab"; the tags must go around the selection and leave the "a"
    // outside.
    list->meHtml->SetSelStart(1);
    list->meHtml->SetSelLength(1);
    list->WrapHtmlSelection("<b>", "</b>");
    EXPECT_EQ(list->meHtml->Text(), "a<b>b</b>");
    list->SaveTextTemplate();
    list->SaveHtmlTemplate();
    EXPECT_EQ(ReadTemplate(*work, "PT1", false), std::vector<std::string>{"<b>Вес</b> [f#VES#]Кастрирован: [l#FLAG#][s#COLOR#]"});
    EXPECT_EQ(ReadTemplate(*work, "PT1", true), std::vector<std::string>{"a<b>b</b>"});

    // With the box checked the script is also run, which the call of the function below relies on.
    list->cbRun->SetChecked(true);
    list->MakeTextFunction(PrintVariant::Clinic);
    EXPECT_EQ(list->meScript->Text().rfind("CREATE FUNCTION [dbo].[repl_fn_TXT_getInfoDoc_PT1]", 0), 0u);
    EXPECT_EQ(Call("repl_fn_TXT_getInfoDoc_PT1", true), "<b>Вес</b> 4,5Кастрирован: Дасерый\r");

    list->SaveComponentTable();
    // Saved a second time on purpose: the rows of the page must be replaced, so there are still
    // four and not eight.
    list->SaveComponentTable();
    EXPECT_EQ(Rows("select NameComponent, FieldName, cast(isDB as int) from dbo.tmp_editorFields where idPage = N'" +
                   list->PageId + "' order by NameComponent"),
              (std::vector<std::string>{"cxDBCheckBox4|FLAG|1", "cxDBLookupComboBox5|COLOR|1", "cxDBTextEdit2|VES|1",
                                        "RzLabel1||0"}));

    window.Show();
    for (int tab = 0; tab < list->PageControl1->PageCount(); ++tab) {
        list->PageControl1->SetActivePageIndex(tab);
        const auto report = textfit::CutCaptions(window);
        EXPECT_EQ(textfit::Describe(report.cut), "") << tab;
    }
}

// Random templates of text, brackets, quotes, placeholders of known and unknown names and directives:
// each gives a template error, or a script that compiles on the engine and a function that returns text.
TEST_F(PrintFunctionTest, RandomTemplatesGiveAnErrorOrAWorkingFunction) {
    // The seed is fixed and the numbers are taken with a plain remainder, so every run gives the
    // same templates and a failure can be repeated.
    std::mt19937 random(20261217);
    // Halves such as "[f#" and "#]" are included so that neighbouring pieces can form placeholders
    // with odd names. The quotes and comment marks would break the script if they reached it
    // unescaped.
    const std::vector<std::string> pieces = {"а", "b", " ", "'", "''", "[", "]", "#", "[f#", "#]", "[f#VES#]", "[d#DT#]",
                                             "[l#FLAG#]", "[s#COLOR#]", "[m#VES#]", "[f#NOPE#]", "[x]", "N'", "--",
                                             "/*", ";", "\t", "%", "+"};
    const std::vector<std::string> directives = {"#FN-BEGIN", "#FN-PRED-BEGIN", "#FN-PRED-END", "#FN-TELO-BEGIN",
                                                 "#FN-TELO-END", "#FN-POST-BEGIN", "#FN-POST-END", "#FN-END"};
    int compiled = 0, refused = 0;
    for (int round = 0; round < 60; ++round) {
        std::vector<std::string> lines;
        // From none to four lines, so an empty template is tried too.
        const int count = static_cast<int>(random() % 5);
        for (int l = 0; l < count; ++l) {
            std::string line;
            if (random() % 6 == 0) {
                line = directives[random() % directives.size()];
            } else {
                const int n = static_cast<int>(random() % 7);
                for (int p = 0; p < n; ++p) line += pieces[random() % pieces.size()];
            }
            lines.push_back(line);
        }
        // Every third round is HTML, 20 of the 60, and these are split evenly between own
        // formatting and table. In the text rounds the second flag is not used.
        const bool html = round % 3 == 0, keep = round % 2 == 0;
        SaveTemplate(*work, "PT1", html, lines);
        const auto made = html ? MakeHtmlFunction(*work, "PT1", PrintVariant::Clinic, keep, true)
                               : MakeTextFunction(*work, "PT1", PrintVariant::Clinic, true);
        if (!made.Ran) {
            // A refused template leaves the script empty. A script that is there but did not run
            // means that a template was accepted and the engine rejected the result, which is the
            // failure looked for.
            EXPECT_EQ(made.Script, "") << "a script failed to run: " << made.Error << "\n" << made.Script;
            ++refused;
            continue;
        }
        ++compiled;
        const std::string fn = html ? "repl_fn_HTML_getInfoDoc_PT1" : "repl_fn_TXT_getInfoDoc_PT1";
        // The count is 1 when the function returns a value and 0 when it returns NULL; an empty
        // text passes.
        EXPECT_EQ(Count("select count(*) where dbo." + fn + "('D1', '" + kClinic + "') is not null"), 1) << made.Script;
    }
    // Lower bounds for both outcomes, so the test cannot pass by refusing everything or by never
    // meeting a bad template.
    EXPECT_GT(compiled, 10);
    EXPECT_GT(refused, 5);
}

} // namespace
