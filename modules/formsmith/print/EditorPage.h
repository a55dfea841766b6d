#pragma once
// The page of the browser-based HTML editor: the editor's script from the script server's address
// (dbo.pr_cl_get_scriptserver), a text area "editor1" holding the text (HTML-escaped, so any text stays
// the area's content) and the script that makes it the editor. Texts handed to the editor's insertText
// are written as script strings.

#include <string>

namespace common {
class TmySQL_Work;
}

namespace formsmith {

// The script server's address: an http or https address without quotes, blanks or angle brackets
// (anything else raises ETemplateError).
std::string ScriptServerAddress(common::TmySQL_Work& work);
std::string CheckedScriptServer(const std::string& address);

std::string HtmlEscaped(const std::string& text);
// A JavaScript string literal in single quotes.
std::string ScriptString(const std::string& text);

// The template editor's page (SaveCKeditor and ExecuteCommand) and the recommendation editor's page; an
// empty recommendation text is "<Пишем тут>".
std::string ShablonEditorPage(const std::string& scriptServer, const std::string& text);
std::string RecommendEditorPage(const std::string& scriptServer, const std::string& text);
// "CKEDITOR.instances.editor1.insertText('...')".
std::string InsertTextScript(const std::string& text);
inline constexpr const char* kGetEditorData = "CKEDITOR.instances.editor1.getData()";

} // namespace formsmith
