/*
 * Turns HTML templates with insert marks into T-SQL functions that build documents, and runs the
 * resulting scripts on the server. For one document type the row supplies the query function, the
 * lines and the extra SQL; ShablonTranslator turns each line into a string expression while
 * collecting the select items, and the script is assembled around them. A second script builds the
 * dispatcher, which calls the function matching a document's type. Both go through Run, which
 * falls back to a line by line upload when direct execution fails.
 */
#include "modules/formsmith/templates/ShablonTemplates.h"

#include "modules/formsmith/fields/KindNames.h"

#include "common/documents/ProvidedQuery.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "rtl/Encoding.h"
#include "rtl/Strings.h"

#include <algorithm>
#include <cstdint>

namespace formsmith {

using common::TmySQL_Work;

namespace {

void AddOnce(std::vector<std::string>& list, const std::string& name) {
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

// Breaks go between lines only, so the result has no trailing CRLF and an empty list gives an
// empty string.
std::string JoinCrLf(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + lines[i];
    return out;
}

const char* const kExcluded[] = {"CB3749C7-AD7C-40A2-8FE8-026EC9EE7C7A", "D3D9A4F9-6F88-4667-A1D9-7ACC747FD983"};

// Each brace is removed on its own and the case is raised, so "{ab-1}" and "AB-1" both give
// "AB-1". Ids must pass through here before being compared with kExcluded, which is upper case
// without braces.
std::string Bare(std::string id) {
    if (!id.empty() && id.front() == '{') id.erase(0, 1);
    if (!id.empty() && id.back() == '}') id.pop_back();
    return rtl::UpperCase(id);
}

} // namespace

// Produces one T-SQL expression per line, with open telling whether an N' literal is still
// unclosed. For example, a[f#X#]b becomes N'a'+@Fld_1+N'b', and the select item that fills @Fld_1
// is added to items_. The counter and the lists live in the translator, so numbering continues
// across the lines of a template.
std::string ShablonTranslator::TranslateLine(std::string_view line) {
    std::string out = "N'";
    bool open = true;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // Near the end of the line kind stays zero, which fails the test below before line[i + 2]
        // can be read out of range.
        const char kind = i + 2 < line.size() ? line[i + 1] : '\0';
        if (c == '[' && std::string_view("fmdlsp").find(kind) != std::string_view::npos && kind && line[i + 2] == '#') {
            const size_t close = line.find("#]", i + 3);
            if (close == std::string_view::npos) {
                // Without a closing mark the rest of the line cannot be split into text and name,
                // so scanning stops here. The fragment is kept for Check, which rejects the whole
                // template.
                AddOnce(unclosed_, std::string(line.substr(i)));
                break;
            }
            const std::string name(line.substr(i + 3, close - i - 3));
            if (open) out += "'";
            open = false;
            if (kind == 'p') {
                out += "+" + name;
            } else {
                // The number advances for s too, although s adds neither a select item nor text.
                // After [s#A#] a following [f#B#] is therefore @Fld_2, not @Fld_1.
                const int n = ++count_;
                const bool column = std::any_of(source_.Columns.begin(), source_.Columns.end(),
                                                [&](const std::string& col) { return rtl::SameText(col, name); });
                // Unknown names are collected rather than thrown, so one message can list them
                // all. Columns are matched without regard to case.
                if (!column) AddOnce(unknown_, name);
                if (kind != 's') {
                    std::string value = Bracketed(name);
                    if (kind == 'd') value = "dbo.fn_DataToString(" + value + ")";
                    if (kind == 'l') value = "dbo.fn_GetBoolToString(" + value + ")";
                    // In T-SQL, adding NULL to a string gives NULL, so one NULL column would wipe
                    // out the whole document. ISNULL turns it into empty text.
                    items_.push_back("@Fld_" + std::to_string(n) + "=ISNULL(CAST(" + value + " as nvarchar(max)), '')");
                    out += "+@Fld_" + std::to_string(n);
                }
            }
            i = close + 2;
            // The literal is reopened only if something follows the insert; at the end of the line
            // it stays closed and the final quote is skipped. Two adjacent inserts get an empty
            // N'' between them, which adds nothing.
            if (i < line.size()) {
                out += "+N'";
                open = true;
            }
            continue;
        }
        out += c;
        // An apostrophe is doubled to stay inside the T-SQL literal: it's becomes it''s. Working
        // byte by byte is fine for UTF-8, whose multibyte characters contain no ASCII bytes.
        if (c == '\'') out += '\'';
        ++i;
    }
    if (open) out += "'";
    return out;
}

// Has to run after the last TranslateLine, since the lists fill up during translation. Unknown
// fields and unclosed inserts are reported together in a single exception.
void ShablonTranslator::Check() const {
    std::string message;
    if (!unknown_.empty()) {
        message = "Шаблон называет поля, которых нет в запросе " + source_.NameQuery + ":";
        for (const auto& n : unknown_) message += " \"" + n + "\"";
    }
    for (const auto& u : unclosed_) message += (message.empty() ? "" : "\n") + std::string("Не закрыта вставка: ") + u;
    if (!message.empty()) throw ETemplateError(message);
}

std::string ShablonFunctionName(const std::string& fnName) {
    return "[dbo]." + Bracketed("fn_HTMLD_" + fnName);
}

// Both names are checked first because they become part of the script text. All lines are
// translated before anything is written: the declarations and the SELECT come earlier in the
// script than the SET lines, yet depend on the placeholders found in them.
std::string MakeShablonFunctionScript(const ShablonSource& source, const std::vector<std::string>& lines,
                                      const std::string& sqlCode, int existence) {
    if (!IsIdentifier(source.FnName)) throw ETemplateError(RefusedNameText("Имя функции", source.FnName));
    if (!IsIdentifier(source.NameQuery)) throw ETemplateError(RefusedNameText("Функция запроса", source.NameQuery));
    ShablonTranslator t(source);
    std::vector<std::string> sets;
    std::vector<size_t> used;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Empty lines are dropped but the others keep their original index: "a", "", "b" give
        // @TX_R_0 and @TX_R_2. The used list makes the declarations and the final sum name the
        // same variables as the SET lines.
        if (lines[i].empty()) continue;
        used.push_back(i);
        sets.push_back("SET @TX_R_" + std::to_string(i) + "=" + t.TranslateLine(lines[i]) + ";");
    }
    t.Check();
    const std::string name = ShablonFunctionName(source.FnName);
    std::vector<std::string> s;
    if (existence == 1) s.push_back(" CREATE FUNCTION " + name);
    else if (existence == 2) s.push_back(" ALTER FUNCTION " + name);
    for (const char* l : {" (  ", "   \t@iddogovor uniqueidentifier  ", " )  ", " RETURNS nvarchar(max) ", " AS  ", " BEGIN "})
        s.push_back(l);
    for (size_t i : used) s.push_back(" DECLARE @TX_R_" + std::to_string(i) + " nvarchar(max);");
    s.push_back("DECLARE @RES nvarchar(max); ");
    for (int n = 1; n <= t.PlaceholderCount(); ++n) s.push_back("DECLARE @Fld_" + std::to_string(n) + " nvarchar(max);");
    if (!t.SelectItems().empty()) {
        // no data placeholder: no query (an empty SELECT does not compile)
        for (const char* l : {"-- =========================== ", "-- запрос к таблице ", "-- =========================== "})
            s.push_back(l);
        s.push_back("SELECT ");
        for (size_t k = 0; k < t.SelectItems().size(); ++k) {
            if (k) s.push_back(",");
            s.push_back(t.SelectItems()[k]);
        }
        s.push_back("FROM [dbo]." + Bracketed(source.NameQuery) + "(@iddogovor)");
        // The type's own SQL continues the statement right after FROM, so it is left out together
        // with the query when there are no select items.
        s.push_back(sqlCode);
    }
    for (const char* l : {"-- =========================== ", "-- суммирование переменных ", "-- =========================== "})
        s.push_back(l);
    // The SET lines read the @Fld_ variables, so they must follow the SELECT that assigns them.
    s.insert(s.end(), sets.begin(), sets.end());
    s.push_back("SET @Res=");
    // Each term ends with a plus, and the closing N'' completes the expression. If every line was
    // empty, the function returns just N''.
    for (size_t i : used) s.push_back("@TX_R_" + std::to_string(i) + "+");
    s.push_back("N'';");
    s.push_back("RETURN @RES  ");
    s.push_back(" END  ");
    return JoinCrLf(s);
}

bool ExcludedShablonType(const std::string& id) {
    const std::string bare = Bare(id);
    return std::any_of(std::begin(kExcluded), std::end(kExcluded), [&](const char* x) { return bare == x; });
}

// Writes one independent IF block per type, in the order given. A single invalid function name
// throws and no script is produced.
std::string MakeShablonDispatcherScript(const std::vector<ShablonType>& types, int existence) {
    std::vector<std::string> s;
    if (existence == 1) s.push_back(" CREATE FUNCTION [dbo].[fn_HTML_MYINFO_SOGLASIE]");
    else if (existence == 2) s.push_back(" ALTER FUNCTION [dbo].[fn_HTML_MYINFO_SOGLASIE]");
    for (const char* l :
         {" (  ", "   \t@id_infosoglas uniqueidentifier  ", " )  ", " RETURNS nvarchar(max) ", " AS  ", " BEGIN ",
          "DECLARE @RES nvarchar(max) ", "DECLARE @CSSSTYLE nvarchar(max) ", "DECLARE @INFO_LOGO nvarchar(max) ",
          "DECLARE @TELODOCUMENTA nvarchar(max) ", "DECLARE @SHAPKA_DOCUMENTA nvarchar(max) ",
          "SET @CSSSTYLE=dbo.fn_HTML_CSS_OfDocuments() ", "DECLARE @iddocumenttype uniqueidentifier ",
          "SELECT @iddocumenttype=iddocumenttype FROM dbo.xum_infosoglas WHERE id_infosoglas=@id_infosoglas "})
        s.push_back(l);
    for (const auto& t : types) {
        // Exclusion is tested before the name, so an excluded type with an invalid function name
        // does not stop the script.
        if (ExcludedShablonType(t.Id)) continue;
        if (!IsIdentifier(t.FnName)) throw ETemplateError(RefusedNameText("Имя функции", t.FnName));
        s.push_back(" IF  @iddocumenttype='" + Bare(t.Id) + "' BEGIN ");
        s.push_back("   SET @TELODOCUMENTA=" + ShablonFunctionName(t.FnName) + "(@id_infosoglas)");
        s.push_back(" END ");
    }
    for (const char* l : {" SET @Res =  ", "  N'<HTML>'+", "  N'<HEAD><meta charset=windows-1251>'+", "   @CSSSTYLE+  ",
                          "  N'</HEAD>'+ ", "  N'<BODY>'+   ", "  -- Логотип   ", "N'<DIV width=\"1024\">'+", " N'<DIV>'+  ",
                          "  @TELODOCUMENTA+ ", " N'</DIV>'+ ", " -- Дополнительные признаки по документу ", "   N'</DIV>'+ ",
                          "   N'</BODY>'+N'</HTML>'  ", "RETURN @RES  ", " END  "})
        s.push_back(l);
    return JoinCrLf(s);
}

// ---- the template file

std::string WriteShdoc(const std::string& htm, const std::string& sqlCode) {
    std::string out;
    auto put = [&out](std::uint32_t v) {
        for (int b = 0; b < 4; ++b) out += static_cast<char>((v >> (8 * b)) & 0xFF);
    };
    // The layout is a section count, then a length and the bytes for each section, with numbers as
    // four bytes, lowest first. With htm "ab" and empty SQL the file has 4+4+2+4 = 14 bytes.
    put(2);
    put(static_cast<std::uint32_t>(htm.size()));
    out += htm;
    put(static_cast<std::uint32_t>(sqlCode.size()));
    out += sqlCode;
    return out;
}

// The outputs are assigned only after all sections have been walked, so a damaged file leaves the
// caller's strings untouched. A file with one section gives empty SQL; sections after the second
// are checked for length and skipped.
void ReadShdoc(std::string_view bytes, std::string& htm, std::string& sqlCode) {
    size_t at = 0;
    auto get = [&]() -> std::int32_t {
        if (bytes.size() - at < 4) throw ETemplateError("Файл шаблона повреждён: он короче своих разделов");
        std::uint32_t v = 0;
        for (int b = 0; b < 4; ++b) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + b])) << (8 * b);
        at += 4;
        return static_cast<std::int32_t>(v);
    };
    const std::int32_t count = get();
    if (count < 1) throw ETemplateError("Файл шаблона повреждён: нет разделов");
    std::string sections[2];
    for (std::int32_t s = 0; s < count; ++s) {
        const std::int32_t length = get();
        // The length is compared with the bytes that remain, which keeps at within the file, so
        // the subtraction here and in get cannot wrap below zero.
        if (length < 0 || static_cast<size_t>(length) > bytes.size() - at)
            throw ETemplateError("Файл шаблона повреждён: раздел длиннее файла");
        if (s < 2) sections[s] = std::string(bytes.substr(at, static_cast<size_t>(length)));
        at += static_cast<size_t>(length);
    }
    htm = sections[0];
    sqlCode = sections[1];
}

// ---- on the server

namespace {

// Opens the row into the caller's dataset and returns that same dataset. A missing type throws, so
// callers can read fields without testing for an empty result.
data::TClientDataSet& TypeRow(TmySQL_Work& work, data::TClientDataSet& ds, const std::string& typeId) {
    common::OpenProvided(work, ds, "clEditGlDat",
                         "select * from xum_listtypesdocuments where iddocumenttype=" + TmySQL_Work::Quoted(Bare(typeId)));
    if (ds.IsEmpty()) throw ETemplateError("Тип документа " + typeId + " не найден");
    return ds;
}

std::string Field(data::TDataSet& ds, const char* name) {
    const auto& f = ds.FieldByName(name);
    return f.IsNull() ? std::string() : f.AsString();
}

} // namespace

// Both names are validated before they are used in a query. The select with a NULL argument is run
// for its column names, against which the translator later checks the inserts; its rows are not
// read.
ShablonSource ReadShablonSource(TmySQL_Work& work, const std::string& typeId) {
    data::TClientDataSet row;
    TypeRow(work, row, typeId);
    ShablonSource source;
    source.NameQuery = Field(row, "namequery");
    source.FnName = Field(row, "fnname");
    if (!IsIdentifier(source.FnName)) throw ETemplateError(RefusedNameText("Имя функции", source.FnName));
    if (!IsIdentifier(source.NameQuery)) throw ETemplateError(RefusedNameText("Функция запроса", source.NameQuery));
    data::TClientDataSet kind;
    common::OpenProvided(work, kind, "clvarsdfsee",
                         "select count(*) from sys.objects where name=" + TmySQL_Work::QuotedN(source.NameQuery) +
                             " and type in (N'IF', N'TF')");
    // IF and TF are SQL Server's inline and multi-statement table functions. A scalar function, a
    // view or a missing object counts zero and is refused here, before the select from it.
    if (kind.IsEmpty() || kind.Fields()[0].AsInteger() == 0)
        throw ETemplateError("Функция запроса " + source.NameQuery + " не является табличной функцией");
    data::TClientDataSet fields;
    common::OpenProvided(work, fields, "clvarsdfsee", "select * from [dbo]." + Bracketed(source.NameQuery) + "(NULL)");
    for (int i = 0; i < fields.Fields().Count(); ++i) source.Columns.push_back(fields.Fields()[i].FieldName());
    return source;
}

std::vector<std::string> ReadShablonLines(TmySQL_Work& work, const std::string& typeId) {
    data::TClientDataSet row;
    TypeRow(work, row, typeId);
    // The column holds windows-1251 bytes while the program works in UTF-8; SaveShablon converts
    // the other way, so the two must stay in step.
    return TemplateLines(rtl::Cp1251ToUtf8(row.FieldByName("htm").AsBytes()));
}

std::string ReadShablonSql(TmySQL_Work& work, const std::string& typeId) {
    data::TClientDataSet row;
    TypeRow(work, row, typeId);
    return rtl::Cp1251ToUtf8(row.FieldByName("sqlcode").AsBytes());
}

void SaveShablon(TmySQL_Work& work, const std::string& typeId, const std::vector<std::string>& lines,
                 const std::string& sqlCode) {
    common::ExecProvided(work, "clEditGlDat",
                         "update dbo.xum_listtypesdocuments set htm=" +
                             TmySQL_Work::BinaryLiteral(rtl::Utf8ToCp1251(JoinTemplateLines(lines))) +
                             ", sqlcode=" + TmySQL_Work::BinaryLiteral(rtl::Utf8ToCp1251(sqlCode)) +
                             " where iddocumenttype=" + TmySQL_Work::Quoted(Bare(typeId)));
}

// Registers the script under a fresh id, stores its lines one by one and then asks the server to
// run it by that id. The run must come last, after all lines are stored.
void ExecBigScript(TmySQL_Work& work, const std::string& script) {
    data::TClientDataSet id;
    common::OpenProvided(work, id, "clmksomprex", "select newid()");
    const std::string key = Bare(id.Fields()[0].AsString());
    common::ExecProvided(work, "clmksomprex",
                         "declare @dt datetime; set @dt=getdate(); insert into [dbo].[cfgex_script] (idscript, dtbeg) "
                         "values (" + TmySQL_Work::Quoted(key) + ", @dt)");
    int n = 0;
    for (std::string line : TemplateLines(script)) {
        std::string coded;
        // Apostrophes travel in coded form, so N'a' is sent as N#39a#39.
        for (char c : line) coded += c == '\'' ? std::string("#39") : c == '"' ? std::string("#38") : std::string(1, c);
        common::ExecProvided(work, "clmksomprex",
                             "exec dbo.pr_insert_cfgex_detailscript " + TmySQL_Work::QuotedN(coded) + ", " +
                                 std::to_string(++n) + ", " + TmySQL_Work::Quoted(key));
    }
    common::ExecProvided(work, "clmksomprex", "exec dbo.pr_exec_sql_sript " + TmySQL_Work::Quoted(key));
}

namespace {

// Tries the script directly, then through ExecBigScript. Success on the second way clears the
// first error; if both fail, Error holds the second one. Standard exceptions end up in the result
// instead of reaching the caller.
ShablonRun Run(TmySQL_Work& work, std::string script, ShablonRun run) {
    run.Script = std::move(script);
    try {
        common::ExecProvided(work, "clsriptvyp", run.Script);
        run.Ran = true;
        run.Log.push_back("1 Вариант");
        return run;
    } catch (const std::exception& e) {
        run.Log.push_back("Скрипт не могу выполнить");
        run.Log.push_back("Запускаю процедуру  Exec_Big_Script()");
        run.Error = e.what();
    }
    try {
        ExecBigScript(work, run.Script);
        run.Ran = true;
        run.BigScript = true;
        run.Error.clear();
    } catch (const std::exception& e) {
        run.Error = e.what();
    }
    return run;
}

} // namespace

// Reading and building sit inside one try, so a failure there returns with Error set and nothing
// executed. The existence of the function is looked up first because it decides between CREATE and
// ALTER.
ShablonRun MakeShablonFunction(TmySQL_Work& work, const std::string& typeId) {
    ShablonRun run;
    run.Log.push_back("Запуск MakeHTMLSheet");
    std::string script;
    try {
        const ShablonSource source = ReadShablonSource(work, typeId);
        const auto lines = ReadShablonLines(work, typeId);
        const std::string sql = ReadShablonSql(work, typeId);
        run.Log.push_back("Запуск ///");
        const int existence = FunctionExistence(work, ShablonFunctionName(source.FnName));
        script = MakeShablonFunctionScript(source, lines, sql, existence);
    } catch (const std::exception& e) {
        run.Error = e.what();
        return run;
    }
    return Run(work, std::move(script), std::move(run));
}

ShablonRun MakeShablonDispatcher(TmySQL_Work& work) {
    ShablonRun run;
    std::string script;
    try {
        data::TClientDataSet ds;
        common::OpenProvided(work, ds, "clLopdassasee",
                             "select iddocumenttype, fnname from xum_listtypesdocuments order by namedocument");
        std::vector<ShablonType> types;
        // Types with a NULL function name are left out here, since Field would turn the NULL into
        // an empty name and the dispatcher script would receive it as a type to call.
        for (ds.First(); !ds.Eof(); ds.Next())
            if (!ds.FieldByName("fnname").IsNull()) types.push_back({Field(ds, "iddocumenttype"), Field(ds, "fnname")});
        script = MakeShablonDispatcherScript(types, FunctionExistence(work, "[dbo].[fn_HTML_MYINFO_SOGLASIE]"));
    } catch (const std::exception& e) {
        run.Error = e.what();
        return run;
    }
    return Run(work, std::move(script), std::move(run));
}

} // namespace formsmith
