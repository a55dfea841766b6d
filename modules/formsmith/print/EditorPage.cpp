/*
 * Builds the HTML pages that host the CKEditor text editor, and the script calls that put text
 * into it. The script server's address is read from the database and checked, then checked again
 * by each page builder before it goes into the script tag. Text takes one of two routes:
 * HtmlEscaped for the content of the text area, ScriptString for a JavaScript literal. The area's
 * id, editor1, ties the pages to InsertTextScript and kGetEditorData, so they must change
 * together.
 */
#include "modules/formsmith/print/EditorPage.h"

#include "modules/formsmith/print/PrintTemplates.h"

#include "common/documents/ProvidedQuery.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "rtl/Strings.h"

#include <cstdio>
#include <vector>

namespace formsmith {

// The scheme is compared without regard to case, and an empty address fails that test and raises.
// Trailing slashes are cut because the callers append a path that starts with one.
std::string CheckedScriptServer(const std::string& address) {
    const bool scheme = rtl::SameText(address.substr(0, 7), "http://") || rtl::SameText(address.substr(0, 8), "https://");
    bool clean = scheme;
    // The unsigned type matters: as signed char, bytes above 127 could be negative and would fail
    // the test against 32.
    for (unsigned char c : address) clean = clean && c > 32 && c != '"' && c != '\'' && c != '<' && c != '>' && c != '\\';
    if (!clean) throw ETemplateError("Адрес сервера скриптов редактора не годится: \"" + address + "\"");
    std::string a = address;
    while (!a.empty() && a.back() == '/') a.pop_back();
    return a;
}

std::string ScriptServerAddress(common::TmySQL_Work& work) {
    data::TClientDataSet ds;
    common::OpenProvided(work, ds, "clscriptserver", "exec dbo.pr_cl_get_scriptserver");
    // An empty result is passed on as an empty string, so a server that is not configured raises
    // the same ETemplateError as a malformed address.
    return CheckedScriptServer(ds.IsEmpty() ? std::string() : ds.Fields()[0].AsString());
}

// Works in one pass over the input, so the ampersands it writes are not escaped again. Single
// quotes stay as they are: the result fits element content or a double-quoted attribute. UTF-8
// bytes are copied unchanged.
std::string HtmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A raw line break would end the literal with a syntax error, hence the escapes. Other control
// characters become two hex digits: a tab, code 9, gives \x09. Bytes from 128 up are copied, which
// keeps UTF-8 text intact; the unsigned loop variable stops them from counting as below 32.
std::string ScriptString(const std::string& text) {
    std::string out = "'";
    for (unsigned char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\'': out += "\\'"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '<': out += "\\x3C"; break; // no "</script>" inside a page
        default:
            if (c < 32) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
                out += buffer;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "'";
}

namespace {

std::string Page(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

} // namespace

// CKEDITOR.replace finds the area by its name, myfield, while the instance is registered under the
// id, editor1; both attributes are needed. ExecuteCommand passes commands on only in wysiwyg mode
// and shows a message otherwise.
std::string ShablonEditorPage(const std::string& scriptServer, const std::string& text) {
    const std::string server = CheckedScriptServer(scriptServer);
    return Page({"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">", "<html>", "<title>Редактор шаблона</title>",
                 "<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">",
                 "<script src=\"" + server + "/ckeditor/ckeditor.js\" type=\"text/javascript\"></script>", "<body>",
                 "  <!-- This div will hold the editor. -->", "<textarea id=\"editor1\" name=\"myfield\">" + HtmlEscaped(text) +
                 "</textarea>", "<script type=\"text/javascript\">", "CKEDITOR.replace('myfield' )", "</script>",
                 "<script type=\"text/javascript\">", "     var sData;", "     function SaveCKeditor()",
                 "       {", "           sData=CKEDITOR.instances.editor1.getData();", "           return sData;",
                 "       };", "     function ExecuteCommand(commandName)", "       {",
                 "           var oEditor = CKEDITOR.instances.editor1;",
                 "           if (oEditor.mode == 'wysiwyg') oEditor.execCommand(commandName);",
                 "           else alert('You must be in WYSIWYG mode!');", "       };", "</script>", "</body></html>"});
}

// The text stands on lines of its own: HTML drops the line break right after the opening tag, but
// the one before the closing tag belongs to the content. The prompt for an empty text is escaped
// too, as it contains angle brackets, and it is ordinary content that the user has to overwrite.
std::string RecommendEditorPage(const std::string& scriptServer, const std::string& text) {
    const std::string server = CheckedScriptServer(scriptServer);
    return Page({"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">", "<html>", "<title>Редактор шаблона    ",
                 "   </title>                ", "   <meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">",
                 "<script src=\"" + server + "/ckeditor/ckeditor.js\" type=\"text/javascript\"></script>  ",
                 "<body>                                     ", "  <!-- This div will hold the editor. -->   ",
                 "<textarea id=\"editor1\" name=\"myfield\">", HtmlEscaped(text.empty() ? "<Пишем тут>" : text), "</textarea>",
                 "<script type=\"text/javascript\">             ", "CKEDITOR.replace('myfield' )", "</script>",
                 "<script type=\"text/javascript\">             ", "     var sData;                             ",
                 "        function SaveCKeditor()                          ",
                 "       {                                                 ",
                 "           sData=CKEDITOR.instances.editor1.getData();   ",
                 "           return sData;                                 ",
                 "       };                                                ", "</script>      ", "</body></html>      "});
}

// Returns the call as text for the caller to run inside the page; it works only after the editor
// instance has been created.
std::string InsertTextScript(const std::string& text) {
    return "CKEDITOR.instances.editor1.insertText(" + ScriptString(text) + ")";
}

} // namespace formsmith
