/*
 * Turns stored print templates into T-SQL functions that return a document's text or HTML as one
 * string. The server half reads a kind's table name, columns and template lines, asks whether the
 * function exists, and hands all this to a script maker. A script maker checks the names, lets a
 * TemplateTranslator turn the lines into string expressions while it gathers joins and errors,
 * calls Check, and then wraps the expression in a head and a tail. The joins are complete once the
 * last line is translated, so this order matters. Single functions go through Make, the bulk run
 * through RegenerateAllFunctions, and the two treat NULL values differently.
 */
#include "modules/formsmith/print/PrintTemplates.h"

#include "modules/formsmith/fields/KindNames.h"

#include "common/documents/ProvidedQuery.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "rtl/Encoding.h"
#include "rtl/Strings.h"

#include <algorithm>

namespace formsmith {

using common::TmySQL_Work;

namespace {

// With any other letter after "[", as in "[x#NAME#]", the bracket stays plain text and is not
// reported.
bool PlaceholderKind(char c) {
    return c == 'f' || c == 'm' || c == 's' || c == 'd' || c == 'l';
}

// Strips spaces and tabs only, so that an indented directive line is recognised.
std::string Trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return std::string(s.substr(b, e - b));
}

// Keeps first-seen order for the error message. The comparison is exact, so a name written in two
// letter cases is listed twice.
void AddOnce(std::vector<std::string>& list, const std::string& name) {
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

} // namespace

// The same prefix goes before the function name, the table it reads and the table whose columns
// are looked up, so a clinic function is checked against the clinic table.
const char* VariantPrefix(PrintVariant variant) {
    return variant == PrintVariant::Clinic ? "repl_" : "";
}

// Holds a reference to the source, not a copy, so the source must outlive the translator. One
// translator serves one script, since its joins and error lists grow from line to line.
TemplateTranslator::TemplateTranslator(const TemplateSource& source, PrintVariant variant)
    : source_(source), table_("[dbo]." + Bracketed(std::string(VariantPrefix(variant)) + source.TNN)) {}

// Each successful call adds a join of its own, even for a field named before: two placeholders of
// one field give A1 and A2. The "NULL" for a missing book only keeps the expression going until
// Check refuses the template.
std::string TemplateTranslator::AddReferenceJoin(const std::string& field) {
    const auto book = source_.Reference ? source_.Reference(field) : std::nullopt;
    if (!book) {
        AddOnce(unknown_, field);
        return "NULL";
    }
    const std::string alias = "A" + std::to_string(joins_.size() + 1);
    // LEFT JOIN keeps the document's row when its value has no match in the book; an inner join
    // would lose the row and with it the whole text.
    joins_.push_back("LEFT JOIN [dbo]." + Bracketed(book->Table) + " " + alias + " ON  " + alias + "." +
                     Bracketed(book->KeyColumn) + "=" + table_ + "." + Bracketed(field));
    return alias + "." + Bracketed(book->ListColumn);
}

// Walks the line once, switching between an open N'...' literal and values joined by "+". For
// column X of table T, "a [f#X#] b" gives N'a '+CAST([dbo].[T].[X] as nvarchar(max))+N' b'. Errors
// are only noted here, so that Check can report them together.
std::string TemplateTranslator::TranslateLine(std::string_view line) {
    std::string out = "N'";
    bool open = true;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // The length test comes first, so a bracket among the last two characters is text and
        // nothing past the end is read.
        if (c == '[' && i + 2 < line.size() && PlaceholderKind(line[i + 1]) && line[i + 2] == '#') {
            // The search starts right behind the opening mark, so "[f##]" has an empty name, which
            // is then refused as no column.
            const size_t close = line.find("#]", i + 3);
            if (close == std::string_view::npos) {
                AddOnce(unclosed_, std::string(line.substr(i)));
                break;
            }
            const char kind = line[i + 1];
            const std::string name(line.substr(i + 3, close - i - 3));
            const bool column = std::any_of(source_.Columns.begin(), source_.Columns.end(),
                                            [&](const std::string& col) { return rtl::SameText(col, name); });
            // A line that begins with a placeholder closes an empty literal here and gives
            // N''+CAST(...), so the "+" has a left side.
            if (open) out += "'";
            open = false;
            std::string value;
            if (!column) {
                AddOnce(unknown_, name);
                value = "NULL";
            } else if (kind == 's') {
                value = AddReferenceJoin(name);
            } else {
                value = table_ + "." + Bracketed(name);
                if (kind == 'd') value = "dbo.fn_DataToString(" + value + ")";
                if (kind == 'l') value = "dbo.fn_GetBoolToString(" + value + ")";
            }
            // The cast makes "+" join text; a bare number column would make the server convert the
            // literals to numbers. Unwrapped, a NULL value makes the whole line NULL, and the
            // single-function makers turn that into an empty text. Wrapped, only the value becomes
            // empty.
            out += WrapValues ? "+ISNULL(CAST(" + value + " as nvarchar(max)), '')" : "+CAST(" + value + " as nvarchar(max))";
            i = close + 2;
            // A new literal opens only when more of the line follows, so a placeholder at the end
            // leaves no literal open.
            if (i < line.size()) {
                out += "+N'";
                open = true;
            }
            continue;
        }
        out += c;
        // Doubling keeps the quote inside the literal: O'K becomes N'O''K'.
        if (c == '\'') out += '\'';
        ++i;
    }
    if (open) out += "'";
    return out;
}

// Must run after the last line is translated and before the script is used, because a faulty
// template's expression holds NULL for unknown names or lacks the rest of a line. Unknown names
// share one message line; each unclosed placeholder gets its own.
void TemplateTranslator::Check() const {
    std::string message;
    if (!unknown_.empty()) {
        message = "Шаблон называет поля, которых нет в документе " + source_.KindCode + ":";
        for (const auto& n : unknown_) message += " \"" + n + "\"";
    }
    for (const auto& u : unclosed_) message += (message.empty() ? "" : "\n") + std::string("Не закрыта вставка: ") + u;
    if (!message.empty()) throw ETemplateError(message);
}

std::string PrintFunctionName(const std::string& kindCode, PrintVariant variant, bool html) {
    return "[dbo]." + Bracketed(std::string(VariantPrefix(variant)) + (html ? "fn_HTML_getInfoDoc_" : "fn_TXT_getInfoDoc_") +
                                kindCode);
}

namespace {

// The kind code becomes part of the function's name and TNN part of the table's, so both must be
// identifiers before anything is built.
void CheckNames(const TemplateSource& source) {
    if (!IsIdentifier(source.KindCode))
        throw ETemplateError(RefusedNameText("Код документа", source.KindCode));
    if (!IsIdentifier(source.TNN)) throw ETemplateError(RefusedNameText("Таблица документа", source.TNN));
}

// Builds the lines up to "SELECT @RES=", after which ScriptTail puts the expression. The clinic
// variant takes the clinic's id as a second parameter, and the tail's WHERE clause must use the
// same one.
std::vector<std::string> ScriptHead(const TemplateSource& source, PrintVariant variant, bool html, int existence) {
    std::vector<std::string> s;
    const std::string name = PrintFunctionName(source.KindCode, variant, html);
    if (existence == 1) s.push_back(std::string(html ? " CREATE FUNCTION " : "CREATE FUNCTION ") + name + " ");
    else if (existence == 2) s.push_back(std::string(html ? " ALTER FUNCTION " : "ALTER FUNCTION ") + name + " ");
    s.push_back(" (  ");
    if (variant == PrintVariant::Local) {
        s.push_back("   \t@DOCUM_CODE varchar(19)  ");
    } else {
        s.push_back("   \t@DOCUM_CODE varchar(19),  ");
        s.push_back("   \t@idglobal_clinic uniqueidentifier ");
    }
    for (const char* l : {" )  ", " RETURNS nvarchar(max) ", " AS  ", " BEGIN ", "DECLARE @RES nvarchar(max) ", "SELECT @RES=", ""})
        s.push_back(l);
    return s;
}

// Completes the head it is given. All lines must be translated by now, since the joins follow
// FROM. When no row matches, the SELECT assigns nothing and the function returns NULL.
std::string ScriptTail(std::vector<std::string> s, const std::string& expression, const TemplateTranslator& t,
                       PrintVariant variant, bool html) {
    s.push_back(expression);
    s.push_back("FROM " + t.Table());
    for (const auto& j : t.Joins()) s.push_back(j);
    if (variant == PrintVariant::Local) s.push_back(" WHERE DOCUM_CODE=@DOCUM_CODE  ");
    else if (html) s.push_back(" WHERE DOCUM_CODE=@DOCUM_CODE and idglobal_clinic=@idglobal_clinic");
    else s.push_back(" WHERE DOCUM_CODE=@DOCUM_CODE  and idglobal_clinic=@idglobal_clinic");
    s.push_back("RETURN @RES  ");
    s.push_back(" END  ");
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) out += (i ? "\r\n" : "") + s[i];
    return out;
}

// One marker line of an HTML template: the SQL put in its place and the block states around it.
// Even states accept text, odd ones lie between the parts.
struct Directive {
    const char* Text;
    const char* Replacement;
    int From, To; // the block state it needs and the one it leaves
};
// 0 outside, 1 after BEGIN, 2 in PRED, 3 after PRED, 4 in TELO, 5 after TELO, 6 in POST, 7 after POST
constexpr Directive kDirectives[] = {
    {"#FN-BEGIN", "dbo.fn_html_mkrtu(", 0, 1}, {"#FN-PRED-BEGIN", "", 1, 2}, {"#FN-PRED-END", "N' ',", 2, 3},
    {"#FN-TELO-BEGIN", "", 3, 4},              {"#FN-TELO-END", "N' ',", 4, 5}, {"#FN-POST-BEGIN", "", 5, 6},
    {"#FN-POST-END", "N' '", 6, 7},            {"#FN-END", ")+", 7, 0},
};

} // namespace

// The char(13) stands inside the ISNULL, so a line with a NULL value vanishes together with its
// line end. The lines "a" and "" give ISNULL(N'a'+char(13), '')+char(13).
std::string MakeTextFunctionScript(const TemplateSource& source, PrintVariant variant,
                                   const std::vector<std::string>& lines, int existence) {
    CheckNames(source);
    TemplateTranslator t(source, variant);
    std::string expression;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) expression += "+";
        expression += lines[i].empty() ? "char(13)" : " ISNULL(" + t.TranslateLine(lines[i]) + "+char(13), '')";
    }
    // A template without lines still needs an operand after "SELECT @RES=".
    if (expression.empty()) expression = "N''";
    t.Check();
    return ScriptTail(ScriptHead(source, variant, false, existence), expression, t, variant, false);
}

// Without keepHtml each line becomes a table row, and a line with a NULL value loses its row. With
// keepHtml the lines go in as they are, empty ones are skipped, and directives build calls of
// dbo.fn_html_mkrtu with three arguments.
std::string MakeHtmlFunctionScript(const TemplateSource& source, PrintVariant variant,
                                   const std::vector<std::string>& lines, bool keepHtml, int existence) {
    CheckNames(source);
    TemplateTranslator t(source, variant);
    std::string expression;
    if (!keepHtml) {
        std::vector<std::string> parts{"N'<TABLE border=\"0\" cellpadding=\"0\" cellspacing=\"0\">'"};
        for (const auto& line : lines)
            parts.push_back(line.empty() ? "N'<tr><td>&nbsp;</td></tr>'"
                                         : "ISNULL(N'<tr valign=\"top\"><td>'+" + t.TranslateLine(line) +
                                               "+N'</td></tr>','')");
        parts.push_back("N'</TABLE>'");
        for (size_t i = 0; i < parts.size(); ++i) expression += (i ? "+" : "") + parts[i];
    } else {
        // Each text line and each closed block ends in "+", so the last one is taken off after the
        // loop. A block with only the line x in its first part gives N'
        // '+dbo.fn_html_mkrtu(ISNULL(N'x','')+N' ',N' ',N' ').
        expression = "N' '+";
        int state = 0;
        for (const auto& line : lines) {
            const std::string trimmed = Trimmed(line);
            const Directive* d = nullptr;
            for (const auto& k : kDirectives)
                if (trimmed == k.Text) d = &k;
            if (d) {
                // The directives must follow the table's order, so a block can neither skip a part
                // nor contain another. #FN-END returns to state 0, and a further block may follow.
                if (d->From != state)
                    throw ETemplateError("Директива " + trimmed + " не на своём месте в шаблоне документа " + source.KindCode);
                state = d->To;
                expression += d->Replacement;
            } else if (!line.empty()) {
                // Between the parts, text would break the argument list. A line of spaces counts
                // as text here, since only empty lines are skipped.
                if (state % 2 == 1)
                    throw ETemplateError("Текст вне частей блока #FN-BEGIN в шаблоне документа " + source.KindCode + ": " + line);
                expression += "ISNULL(" + t.TranslateLine(line) + ",'')+";
            }
        }
        if (state != 0) throw ETemplateError("Блок #FN-BEGIN не закрыт в шаблоне документа " + source.KindCode);
        if (!expression.empty() && expression.back() == '+') expression.pop_back();
    }
    t.Check();
    return ScriptTail(ScriptHead(source, variant, true, existence), expression, t, variant, true);
}

std::string RegenerateTextFunctionScript(const TemplateSource& source, const std::vector<std::string>& lines,
                                         int existence) {
    CheckNames(source);
    TemplateTranslator t(source, PrintVariant::Local);
    // Set before any line is translated, as TranslateLine reads it for each value. A NULL then
    // empties only its placeholder, and the line with its char(13) stays.
    t.WrapValues = true;
    std::string expression;
    for (size_t i = 0; i < lines.size(); ++i)
        expression += (i ? "+" : "") + (lines[i].empty() ? std::string("char(13)") : t.TranslateLine(lines[i]) + "+char(13)");
    if (expression.empty()) expression = "N''";
    t.Check();
    return ScriptTail(ScriptHead(source, PrintVariant::Local, false, existence), expression, t, PrintVariant::Local, false);
}

// Wraps values as the bulk text form does, so a row stays in the table even when its value is
// NULL.
std::string RegenerateHtmlFunctionScript(const TemplateSource& source, const std::vector<std::string>& lines,
                                         int existence) {
    CheckNames(source);
    TemplateTranslator t(source, PrintVariant::Local);
    t.WrapValues = true;
    std::vector<std::string> parts{"N'<TABLE border=\"0\" cellpadding=\"0\" cellspacing=\"0\">'"};
    for (const auto& line : lines)
        parts.push_back(line.empty() ? "N'<tr><td>&nbsp;</td></tr>'"
                                     : "N'<tr valign=\"top\"><td>'+" + t.TranslateLine(line) + "+N'</td></tr>'");
    parts.push_back("N'</TABLE>'");
    std::string expression;
    for (size_t i = 0; i < parts.size(); ++i) expression += (i ? "+" : "") + parts[i];
    t.Check();
    return ScriptTail(ScriptHead(source, PrintVariant::Local, true, existence), expression, t, PrintVariant::Local, true);
}

// A break at the very end closes the last line and starts no new one: "a\r\n" gives one line,
// "a\n\n" gives "a" and an empty line.
std::vector<std::string> TemplateLines(std::string_view text) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
        if (start == text.size()) break;
    }
    return lines;
}

std::string JoinTemplateLines(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + lines[i];
    return out;
}

// ---- on the server

TemplateSource ReadTemplateSource(TmySQL_Work& work, const std::string& kindCode, PrintVariant variant) {
    TemplateSource source;
    source.KindCode = kindCode;
    data::TClientDataSet kind;
    common::OpenProvided(work, kind, "cltnnprint",
                         " SELECT TNN FROM dbo.cfg_HH_DOC_CODES  WHERE HH_DOC_CODE=" + TmySQL_Work::QuotedN(kindCode));
    if (kind.IsEmpty()) throw ETemplateError("Документ " + kindCode + " не найден");
    source.TNN = kind.Fields()[0].AsString();
    // If the table does not exist the list stays empty, and every placeholder is then refused as
    // unknown.
    data::TClientDataSet columns;
    common::OpenProvided(work, columns, "clprintcols",
                         "select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS where TABLE_NAME=" +
                             TmySQL_Work::QuotedN(std::string(VariantPrefix(variant)) + source.TNN) + " order by ORDINAL_POSITION");
    for (columns.First(); !columns.Eof(); columns.Next()) source.Columns.push_back(columns.Fields()[0].AsString());
    // Runs later, for each "s" placeholder on a known column, and holds work by reference, so the
    // source must not be used once work is gone.
    source.Reference = [&work, kindCode](const std::string& field) -> std::optional<ReferenceBook> {
        data::TClientDataSet ds;
        common::OpenProvided(
            work, ds, "clprintjoin",
            TmySQL_Work::Lines({" SELECT TOP 1 A2.SS_NAME, A1.HH_SPR_KEY, A1.HH_SPR_LIST FROM cfg_MKUSER_GLOBAL A1 ",
                                " LEFT JOIN cfg_AA_SS_TABLES A2 ON A2.SPR_CODE=A1.HH_SPR ",
                                " WHERE A1.HH_DOC_CODE=" + TmySQL_Work::QuotedN(kindCode),
                                "       AND  A1.HH_NAMEFIELD=" + TmySQL_Work::QuotedN(field)}));
        if (ds.IsEmpty()) return std::nullopt;
        ReferenceBook book{ds.Fields()[0].AsString(), ds.Fields()[1].AsString(), ds.Fields()[2].AsString()};
        // An incomplete book record counts as no book, so the field is reported instead of giving
        // a broken join.
        if (book.Table.empty() || book.KeyColumn.empty() || book.ListColumn.empty()) return std::nullopt;
        // the catalogue must have the table and both columns
        data::TClientDataSet check;
        common::OpenProvided(work, check, "clprintjoinchk",
                             "select count(*) from INFORMATION_SCHEMA.COLUMNS where TABLE_NAME=" +
                                 TmySQL_Work::QuotedN(book.Table) + " and COLUMN_NAME in (" +
                                 TmySQL_Work::QuotedN(book.KeyColumn) + "," + TmySQL_Work::QuotedN(book.ListColumn) + ")");
        // The query counts columns by name, so a book whose key and list are one column needs a
        // count of 1, and two different columns need 2.
        const int found = check.IsEmpty() ? 0 : check.Fields()[0].AsInteger();
        if (found < (rtl::SameText(book.KeyColumn, book.ListColumn) ? 1 : 2)) return std::nullopt;
        return book;
    };
    return source;
}

// A missing kind and a NULL template both give no lines.
std::vector<std::string> ReadTemplate(TmySQL_Work& work, const std::string& kindCode, bool html) {
    data::TClientDataSet ds;
    common::OpenProvided(work, ds, html ? "clprinthtml" : "clprinttext",
                         std::string(html ? "select realhtmlq from cfg_HH_DOC_CODES" : "select realq from cfg_HH_DOC_CODES") +
                             " WHERE  HH_DOC_CODE=" + TmySQL_Work::QuotedN(kindCode));
    if (ds.IsEmpty() || ds.Fields()[0].IsNull()) return {};
    return TemplateLines(rtl::Cp1251ToUtf8(ds.Fields()[0].AsBytes()));
}

// Writes the code page that ReadTemplate converts from. For an unknown kind the UPDATE changes
// nothing and no row is added.
void SaveTemplate(TmySQL_Work& work, const std::string& kindCode, bool html, const std::vector<std::string>& lines) {
    common::ExecProvided(work, "clprintsave",
                         std::string("UPDATE dbo.cfg_HH_DOC_CODES SET ") + (html ? "realhtmlq=" : "realq=") +
                             TmySQL_Work::BinaryLiteral(rtl::Utf8ToCp1251(JoinTemplateLines(lines))) +
                             " WHERE HH_DOC_CODE=" + TmySQL_Work::QuotedN(kindCode));
}

// An empty or NULL answer counts as 0, for which ScriptHead writes no CREATE or ALTER line.
int FunctionExistence(TmySQL_Work& work, const std::string& functionName) {
    data::TClientDataSet ds;
    common::OpenProvided(work, ds, "clchkobj", "select dbo.fn_checkObjInBase(" + TmySQL_Work::QuotedN(functionName) + ")");
    return ds.IsEmpty() || ds.Fields()[0].IsNull() ? 0 : ds.Fields()[0].AsInteger();
}

namespace {

// The common path of both public makers, which report errors in the result. An error with an empty
// Script means that reading or translating failed; an error beside a Script means that running it
// failed. Ran false without an error means that no run was asked for.
FunctionScript Make(TmySQL_Work& work, const std::string& kindCode, PrintVariant variant, bool html, bool keepHtml,
                    bool run) {
    FunctionScript result;
    try {
        const TemplateSource source = ReadTemplateSource(work, kindCode, variant);
        const auto lines = ReadTemplate(work, kindCode, html);
        const int existence = FunctionExistence(work, PrintFunctionName(kindCode, variant, html));
        result.Script = html ? MakeHtmlFunctionScript(source, variant, lines, keepHtml, existence)
                             : MakeTextFunctionScript(source, variant, lines, existence);
    } catch (const std::exception& e) {
        result.Error = e.what();
        return result;
    }
    if (run) {
        try {
            common::ExecProvided(work, "clprintrun", result.Script);
            result.Ran = true;
        } catch (const std::exception& e) {
            result.Error = e.what();
        }
    }
    return result;
}

} // namespace

std::vector<std::string> RegenerateAllFunctions(TmySQL_Work& work) {
    std::vector<std::string> failed;
    data::TClientDataSet kinds;
    common::OpenProvided(work, kinds, "clregenall",
                         "SELECT HH_DOC_CODE, realq, realhtmlq FROM dbo.cfg_HH_DOC_CODES ORDER BY HH_DOC_CODE");
    struct Kind {
        std::string Code;
        bool Text, Html;
    };
    // Only the codes and whether each template is set are kept; the texts are read again through
    // ReadTemplate, which converts and splits them.
    std::vector<Kind> list;
    for (kinds.First(); !kinds.Eof(); kinds.Next())
        list.push_back({kinds.FieldByName("HH_DOC_CODE").AsString(), !kinds.FieldByName("realq").IsNull(),
                        !kinds.FieldByName("realhtmlq").IsNull()});
    for (const auto& kind : list) {
        if (!kind.Text && !kind.Html) continue;
        std::string error;
        try {
            const TemplateSource source = ReadTemplateSource(work, kind.Code, PrintVariant::Local);
            // Text comes first. Its failure ends this kind, so the HTML function is not tried and
            // the kind is listed once; the next kinds still get their turn.
            for (bool html : {false, true}) {
                if (!(html ? kind.Html : kind.Text)) continue;
                const auto lines = ReadTemplate(work, kind.Code, html);
                const int existence = FunctionExistence(work, PrintFunctionName(kind.Code, PrintVariant::Local, html));
                const std::string script = html ? RegenerateHtmlFunctionScript(source, lines, existence)
                                                : RegenerateTextFunctionScript(source, lines, existence);
                // Each script is run separately, because CREATE FUNCTION and ALTER FUNCTION must
                // be alone in their batch.
                common::ExecProvided(work, "clregenrun", script);
            }
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (!error.empty()) failed.push_back(kind.Code + ": " + error);
    }
    return failed;
}

FunctionScript MakeTextFunction(TmySQL_Work& work, const std::string& kindCode, PrintVariant variant, bool run) {
    return Make(work, kindCode, variant, false, false, run);
}

FunctionScript MakeHtmlFunction(TmySQL_Work& work, const std::string& kindCode, PrintVariant variant, bool keepHtml,
                                bool run) {
    return Make(work, kindCode, variant, true, keepHtml, run);
}

} // namespace formsmith
