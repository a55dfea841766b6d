#pragma once
// The print templates of a kind and the functions made from them. A template is lines of text with
// placeholders "[f#NAME#]" (a value), "[m#NAME#]" (the same), "[d#NAME#]" (a date), "[l#NAME#]" (a yes/no)
// and "[s#NAME#]" (the list column of the field's reference book). Each line becomes a string expression
// of the function fn_TXT_getInfoDoc_<code> or fn_HTML_getInfoDoc_<code> (the clinic-keyed variants begin
// with "repl_"); the text goes in as N'...' literals with quotes doubled.
//
// A template fills only its function: a placeholder must name a column of the kind's table, a book's
// join only takes a table and columns the catalogue has, every name is written in brackets with "]"
// doubled, and any other bracket stays text. A template naming anything else is refused with every
// unknown name listed (ETemplateError); nothing is generated.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace common {
class TmySQL_Work;
}

namespace formsmith {

class ETemplateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class PrintVariant { Local, Clinic };
// "" or "repl_".
const char* VariantPrefix(PrintVariant variant);

struct ReferenceBook {
    std::string Table, KeyColumn, ListColumn;
};

// What a kind's templates may name.
struct TemplateSource {
    std::string KindCode;
    std::string TNN;
    std::vector<std::string> Columns; // of the table the function reads (letter case ignored)
    // The checked book of a field (its table and both columns exist); nullopt when it has none.
    std::function<std::optional<ReferenceBook>(const std::string& field)> Reference;
};

class TemplateTranslator {
public:
    TemplateTranslator(const TemplateSource& source, PrintVariant variant);
    // The bulk regeneration's form: every value wrapped so that a NULL gives an empty text.
    bool WrapValues = false;
    // "[dbo].[" prefix TNN "]".
    const std::string& Table() const { return table_; }
    // One template line as a string expression; the joins of its "s" placeholders are added.
    std::string TranslateLine(std::string_view line);
    // The join of the field's book (A1, A2, ... in order) and the value it gives ("A1.[list]").
    std::string AddReferenceJoin(const std::string& field);
    const std::vector<std::string>& Joins() const { return joins_; }
    // Names that were not columns of the kind (or had no usable book), in order, each once.
    const std::vector<std::string>& Unknown() const { return unknown_; }
    // Raises ETemplateError when any name was unknown or a placeholder was not closed.
    void Check() const;

private:
    const TemplateSource& source_;
    std::string table_;
    std::vector<std::string> joins_;
    std::vector<std::string> unknown_;
    std::vector<std::string> unclosed_;
};

// The function's name: "[dbo].[" prefix "fn_TXT_getInfoDoc_" code "]" (or fn_HTML_).
std::string PrintFunctionName(const std::string& kindCode, PrintVariant variant, bool html);

// The scripts; existence is fn_checkObjInBase's answer (1: CREATE, 2: ALTER, else no header line).
std::string MakeTextFunctionScript(const TemplateSource& source, PrintVariant variant,
                                   const std::vector<std::string>& lines, int existence);
std::string MakeHtmlFunctionScript(const TemplateSource& source, PrintVariant variant,
                                   const std::vector<std::string>& lines, bool keepHtml, int existence);

// The bulk regeneration's scripts (the local functions; values wrapped, lines not).
std::string RegenerateTextFunctionScript(const TemplateSource& source, const std::vector<std::string>& lines,
                                         int existence);
std::string RegenerateHtmlFunctionScript(const TemplateSource& source, const std::vector<std::string>& lines,
                                         int existence);

// Lines of a stored template (CR LF or LF) and back (CR LF).
std::vector<std::string> TemplateLines(std::string_view text);
std::string JoinTemplateLines(const std::vector<std::string>& lines);

// ---- on the server

// The kind's TNN, the columns of the table the variant's function reads (TNN, or "repl_" + TNN) and the
// check of its books.
TemplateSource ReadTemplateSource(common::TmySQL_Work& work, const std::string& kindCode, PrintVariant variant);
// The kind's text (realq) or HTML (realhtmlq) template, stored in Windows-1251.
std::vector<std::string> ReadTemplate(common::TmySQL_Work& work, const std::string& kindCode, bool html);
void SaveTemplate(common::TmySQL_Work& work, const std::string& kindCode, bool html, const std::vector<std::string>& lines);
// fn_checkObjInBase of the function (1 or 2).
int FunctionExistence(common::TmySQL_Work& work, const std::string& functionName);

struct FunctionScript {
    std::string Script;
    bool Ran = false;
    std::string Error; // the failure of the run (or of the template), empty when none
};
// Builds the kind's function from its stored template; with run, executes it.
FunctionScript MakeTextFunction(common::TmySQL_Work& work, const std::string& kindCode, PrintVariant variant, bool run);
FunctionScript MakeHtmlFunction(common::TmySQL_Work& work, const std::string& kindCode, PrintVariant variant,
                                bool keepHtml, bool run);

// Every kind's local text and HTML functions made again from its stored templates (a kind without a
// template keeps its function); each is created when missing and altered when present. Answers the kinds
// that failed, each as its code, ": " and the error.
std::vector<std::string> RegenerateAllFunctions(common::TmySQL_Work& work);

} // namespace formsmith
