#pragma once
// Template documents (informed consents and the like): a template type's HTML template with placeholders
// "[f#NAME#]", "[m#NAME#]" (a value), "[d#NAME#]" (a date), "[l#NAME#]" (yes/no), "[s#NAME#]" (takes a
// number, renders nothing) and "[p#EXPRESSION#]" (the author's T-SQL expression, compiled only when the
// function is made). The function fn_HTMLD_<fnname> renders one document from the row of the type's
// query function; fn_HTML_MYINFO_SOGLASIE renders a stored document of any type as a page.
//
// A template fills only its function: the query function must be a table-valued function, fnname an
// identifier, the data placeholders must name its columns (bracketed, "]" doubled), other brackets stay
// text; a template without data placeholders has no SELECT block.

#include "modules/formsmith/print/PrintTemplates.h"

#include <string>
#include <string_view>
#include <vector>

namespace common {
class TmySQL_Work;
}

namespace formsmith {

struct ShablonSource {
    std::string NameQuery;            // the table-valued function of one uniqueidentifier
    std::string FnName;               // the suffix of fn_HTMLD_
    std::vector<std::string> Columns; // of the query function's result
};

class ShablonTranslator {
public:
    explicit ShablonTranslator(const ShablonSource& source) : source_(source) {}
    std::string TranslateLine(std::string_view line);
    // The select items made so far ("@Fld_1=ISNULL(CAST([X] as nvarchar(max)), '')", ...).
    const std::vector<std::string>& SelectItems() const { return items_; }
    int PlaceholderCount() const { return count_; }
    void Check() const; // raises ETemplateError naming the unknown names and unclosed placeholders

private:
    const ShablonSource& source_;
    std::vector<std::string> items_;
    std::vector<std::string> unknown_, unclosed_;
    int count_ = 0;
};

// "[dbo].[fn_HTMLD_" fnname "]".
std::string ShablonFunctionName(const std::string& fnName);
// The function's script; existence as fn_checkObjInBase answers (1 CREATE, 2 ALTER).
std::string MakeShablonFunctionScript(const ShablonSource& source, const std::vector<std::string>& lines,
                                      const std::string& sqlCode, int existence);

struct ShablonType {
    std::string Id, FnName;
};
// The two types the dispatcher leaves out.
bool ExcludedShablonType(const std::string& id);
std::string MakeShablonDispatcherScript(const std::vector<ShablonType>& types, int existence);

// The ".shdoc" file: the section count (2), then each section's Int32 length and bytes (the htm and the
// sqlcode blobs), little-endian. Reading takes the first two sections and skips further ones; a count or
// length outside the file raises ETemplateFileError-like ETemplateError.
std::string WriteShdoc(const std::string& htm, const std::string& sqlCode);
void ReadShdoc(std::string_view bytes, std::string& htm, std::string& sqlCode);

// ---- on the server

// The type's query function checked (table-valued) with its columns, and its fnname checked.
ShablonSource ReadShablonSource(common::TmySQL_Work& work, const std::string& typeId);
// The type's template (htm, Windows-1251 lines) and extra SQL text.
std::vector<std::string> ReadShablonLines(common::TmySQL_Work& work, const std::string& typeId);
std::string ReadShablonSql(common::TmySQL_Work& work, const std::string& typeId);
void SaveShablon(common::TmySQL_Work& work, const std::string& typeId, const std::vector<std::string>& lines,
                 const std::string& sqlCode);

struct ShablonRun {
    std::string Script;
    bool Ran = false;
    bool BigScript = false; // ran through the stored-script fallback
    std::string Error;
    std::vector<std::string> Log; // newest last
};
// Makes and runs the type's function (then, in the fallback, through ExecBigScript).
ShablonRun MakeShablonFunction(common::TmySQL_Work& work, const std::string& typeId);
// Makes and runs the dispatcher over every type.
ShablonRun MakeShablonDispatcher(common::TmySQL_Work& work);
// Stores the script line by line (quotes as #39 and #38) under a new id and has the server run it.
void ExecBigScript(common::TmySQL_Work& work, const std::string& script);

} // namespace formsmith
