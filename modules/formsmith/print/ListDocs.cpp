/*
 * Generates the SQL functions that return a document's printed form by its kind code, and moves
 * the kinds' templates between the database and a file. ExportTemplates and WriteTemplateFile lead
 * out; ReadTemplateFile and ImportTemplates lead back in. For an update, TDownLoader fetches the
 * file on its own thread and hands the bytes to a callback, while ApplyTemplateUpdate reads and
 * imports such bytes and then regenerates the functions. Reader and writer share the column list
 * in FileColumns, and codes are checked before they are built into function names.
 */
#include "modules/formsmith/print/ListDocs.h"

#include "modules/formsmith/fields/KindNames.h"

#include "common/documents/ProvidedQuery.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/WebTls.h"

#include "data/TClientDataSet.h"
#include "net/TIdHTTP.h"
#include "rtl/Strings.h"

#include <set>

namespace formsmith {

using common::TmySQL_Work;

namespace {

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

// Guards the BEGIN block that follows it. The types are SQL Server's function kinds, so a table or
// procedure of the same name does not count as existing. The name goes in as it is, which is why
// the codes are checked beforehand.
std::string ExistsTest(const std::string& name) {
    return " IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[" + name +
           "]') AND type in (N'FN', N'IF', N'TF', N'FS', N'FT'))";
}

// Codes become parts of function names and of quoted literals without further escaping, so the
// first one that is not an identifier stops the generation before any script is built.
void CheckCodes(const std::vector<std::string>& codes) {
    for (const auto& c : codes)
        if (!IsIdentifier(c)) throw ETemplateError(RefusedNameText("Код документа", c));
}

} // namespace

std::vector<std::string> KindCodesInOrder(TmySQL_Work& work) {
    data::TClientDataSet ds;
    common::OpenProvided(work, ds, "cllistdocs", " SELECT HH_DOC_CODE FROM cfg_HH_DOC_CODES ORDER BY HH_DOC_CODE ");
    std::vector<std::string> codes;
    for (ds.First(); !ds.Eof(); ds.Next()) codes.push_back(ds.Fields()[0].AsString());
    return codes;
}

// Builds one script that creates the dispatcher function if it is missing and alters it otherwise,
// with the same body for both. CREATE FUNCTION has to stand first in its batch, so each version
// runs through sp_executesql as a string.
std::string MakeDispatcherScript(const std::vector<std::string>& codes, PrintVariant variant, bool html) {
    CheckCodes(codes);
    const std::string p = VariantPrefix(variant);
    const bool clinic = variant == PrintVariant::Clinic;
    const std::string fn = p + (html ? "fn_HTML_getInfoDoc" : "fn_TXT_getInfoDoc");
    // This text sits inside an N'...' literal, so its quotes are doubled: two quotes reach the
    // function as one, and four as an empty string. A single quote added here would end the
    // literal early.
    std::vector<std::string> body = {
        " (  ",
        clinic ? "   \t@DOCUM_CODE varchar(19), @idglobal_clinic uniqueidentifier  " : "   \t@DOCUM_CODE varchar(19)  ",
        " )  ",
        " RETURNS nvarchar(max) ",
        " AS  ",
        " BEGIN ",
        " DECLARE @HH_DOC_CODE varchar(5)  ",
        " Declare @HTML_CODE nvarchar(max) ",
        html ? " SET @HTML_CODE=''Нет формы HTML для данного документа!''"
             : " SET @HTML_CODE=''Нет текстовой формы для данного документа!''",
        " SET @HH_DOC_CODE=''''",
        " SELECT TOP 1 @HH_DOC_CODE=HH_DOC_CODE FROM dbo." + p + "HH_HISTORY_DOCUMENTS ",
        !clinic ? " WHERE DOCUM_CODE=@DOCUM_CODE   "
        : html  ? " WHERE DOCUM_CODE=@DOCUM_CODE  and idglobal_clinic=@idglobal_clinic  "
                : " WHERE DOCUM_CODE=@DOCUM_CODE and idglobal_clinic=@idglobal_clinic  ",
        html ? " SET @HTML_CODE=''Нет формы HTML для документа:''+ISNULL(dbo.fn_mkn_getDocumNameByCode(@HH_DOC_CODE),'''')"
             : " SET @HTML_CODE=''Нет текстовой формы для документа: ''+ISNULL(dbo.fn_mkn_getDocumNameByCode(@HH_DOC_CODE),'''')"};
    // One branch per kind. For code A01 without a prefix, the HTML dispatcher calls
    // dbo.fn_HTML_getInfoDoc_A01. A kind without a branch keeps the message set above. The clinic
    // variant passes the clinic id on as well, so its per-kind functions must take two parameters.
    for (const auto& code : codes) {
        body.push_back(" IF @HH_DOC_CODE=''" + code + "'' BEGIN ");
        body.push_back(" SET @HTML_CODE=dbo." + fn + "_" + code +
                       (clinic ? "(@DOCUM_CODE, @idglobal_clinic) " : "(@DOCUM_CODE) "));
        body.push_back("           END  ");
    }
    // The lone quote closes the literal opened by the sp_executesql line, once for CREATE and once
    // for ALTER.
    for (const char* l : {" RETURN @HTML_CODE  ", " END ", " ' "}) body.push_back(l);

    std::vector<std::string> s = {ExistsTest(fn), " BEGIN ", " execute dbo.sp_executesql @statement = N' ",
                                  " CREATE FUNCTION [dbo].[" + fn + "] "};
    s.insert(s.end(), body.begin(), body.end());
    s.push_back(html ? " END  ELSE BEGIN" : " END  ELSE BEGIN    ");
    s.push_back(" execute dbo.sp_executesql @statement = N' ");
    s.push_back(" ALTER FUNCTION [dbo].[" + fn + "] ");
    s.insert(s.end(), body.begin(), body.end());
    s.push_back(html ? " END" : "           END      ");
    return Lines(s);
}

// Writes placeholder functions that return a "template not set up" message. There is no ALTER
// branch, so a function that already exists keeps its body. The names match those the dispatcher
// calls when the variant prefix is empty, and the quotes are doubled for the same reason as there.
std::string MakeEmptyFunctionScripts(const std::vector<std::string>& codes, bool html) {
    CheckCodes(codes);
    std::vector<std::string> s;
    int n = 0;
    for (const auto& code : codes) {
        ++n;
        const std::string fn = (html ? "fn_HTML_getInfoDoc_" : "fn_TXT_getInfoDoc_") + code;
        if (html) s.push_back("-- " + std::to_string(n) + " Запись ");
        for (const std::string& l :
             {ExistsTest(fn), std::string(" BEGIN "), std::string(" execute dbo.sp_executesql @statement = N' "),
              " CREATE FUNCTION [dbo].[" + fn + "] ", std::string(" (  "), std::string("   \t@DOCUM_CODE varchar(19)  "),
              std::string(" )  "), std::string(" RETURNS nvarchar(max) "), std::string(" AS  "), std::string(" BEGIN "),
              std::string(" DECLARE @HH_DOC_CODE varchar(5)  "), std::string(" Declare @HTML_CODE nvarchar(max) "),
              std::string(html ? " SET @HTML_CODE=''Необходимо настроить шаблон формы HTML для документа!''"
                               : " SET @HTML_CODE=''Необходимо настроить текстовую форму для документа!''"),
              std::string(" SET @HH_DOC_CODE=''''"),
              std::string(" SELECT TOP 1 @HH_DOC_CODE=HH_DOC_CODE FROM dbo.HH_HISTORY_DOCUMENTS "),
              std::string(" WHERE DOCUM_CODE=@DOCUM_CODE   "),
              std::string(html ? " SET @HTML_CODE=''Необходимо настроить шаблон формы HTML для документа!:''+ISNULL(dbo."
                                 "fn_mkn_getDocumNameByCode(@HH_DOC_CODE),'''')"
                               : " SET @HTML_CODE=''Необходимо настроить текстовую форму для документа :''+ISNULL(dbo."
                                 "fn_mkn_getDocumNameByCode(@HH_DOC_CODE),'''')"),
              std::string(" RETURN @HTML_CODE  "), std::string(" END "), std::string(" ' "), std::string(" END ")})
            s.push_back(l);
        // GO is a separator for client tools, not a SQL statement, so whoever runs this script has
        // to split it at these lines.
        s.push_back(html ? "GO" : " GO ");
    }
    return Lines(s);
}

// ---- the template file

namespace {

// The file format: WriteTemplateFile creates these columns, and ReadTemplateFile demands the same
// count, order, names and types. A change here makes it refuse files written before.
const std::vector<std::pair<const char*, data::TFieldType>>& FileColumns() {
    static const std::vector<std::pair<const char*, data::TFieldType>> columns = {
        {"HH_DOC_CODE", data::TFieldType::ftString}, {"realq", data::TFieldType::ftBlob}, {"realhtmlq", data::TFieldType::ftBlob}};
    return columns;
}

} // namespace

std::string WriteTemplateFile(const std::vector<TemplateRow>& rows) {
    data::TClientDataSet ds;
    for (const auto& [name, type] : FileColumns()) ds.FieldDefs().Add(name, type, type == data::TFieldType::ftString ? 5 : 0);
    ds.CreateDataSet();
    for (const auto& r : rows) {
        // The code column holds 5 characters, so a six-character code such as ABC123 is refused
        // instead of being cut.
        if (r.Code.empty() || r.Code.size() > 5 || !IsIdentifier(r.Code))
            throw ETemplateFileError(RefusedNameText("Код документа", r.Code));
        ds.Append();
        ds.FieldByName("HH_DOC_CODE").SetAsString(r.Code);
        // A template that is absent leaves the field null, which the reader tells apart from one
        // that is present but empty.
        if (r.HasText) ds.FieldByName("realq").SetAsBytes(r.Text);
        if (r.HasHtml) ds.FieldByName("realhtmlq").SetAsBytes(r.Html);
        ds.Post();
    }
    return ds.SaveToBytes();
}

// Takes the whole file or nothing: a wrong column, a bad code or a repeated one raises
// ETemplateFileError, and no rows are returned.
std::vector<TemplateRow> ReadTemplateFile(std::string_view bytes) {
    data::TClientDataSet ds;
    try {
        ds.LoadFromBytes(bytes);
    } catch (const std::exception& e) {
        throw ETemplateFileError(std::string("Файл не является файлом шаблонов (") + e.what() + ")");
    }
    const auto& defs = ds.FieldDefs();
    // The count is compared first, so the loop cannot index past FileColumns; it stops at the
    // first column that differs.
    bool same = defs.Count() == static_cast<int>(FileColumns().size());
    for (int i = 0; same && i < defs.Count(); ++i)
        same = rtl::SameText(defs[i].Name, FileColumns()[static_cast<size_t>(i)].first) &&
               defs[i].DataType == FileColumns()[static_cast<size_t>(i)].second;
    if (!same) throw ETemplateFileError("Файл шаблонов содержит не те колонки");
    std::vector<TemplateRow> rows;
    std::set<std::string> seen;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        TemplateRow r;
        r.Code = ds.FieldByName("HH_DOC_CODE").IsNull() ? std::string() : ds.FieldByName("HH_DOC_CODE").AsString();
        if (r.Code.empty() || r.Code.size() > 5 || !IsIdentifier(r.Code))
            throw ETemplateFileError(RefusedNameText("Код документа", r.Code));
        // Compared in upper case because ImportTemplates matches codes without regard to case: ab1
        // and AB1 would otherwise both update the same kind.
        if (!seen.insert(rtl::UpperCase(r.Code)).second)
            throw ETemplateFileError("Документ " + r.Code + " встречается в файле дважды");
        r.HasText = !ds.FieldByName("realq").IsNull();
        r.HasHtml = !ds.FieldByName("realhtmlq").IsNull();
        if (r.HasText) r.Text = ds.FieldByName("realq").AsBytes();
        if (r.HasHtml) r.Html = ds.FieldByName("realhtmlq").AsBytes();
        rows.push_back(std::move(r));
    }
    return rows;
}

// Takes only kinds that have an HTML template, hence the fixed HasHtml; a kind with nothing but a
// text template is not exported.
std::vector<TemplateRow> ExportTemplates(TmySQL_Work& work) {
    data::TClientDataSet ds;
    common::OpenProvided(work, ds, "clexptempl",
                         "select HH_DOC_CODE, realq, realhtmlq from cfg_HH_DOC_CODES WHERE NOT (realhtmlq IS NULL) "
                         "ORDER BY HH_DOC_CODE");
    std::vector<TemplateRow> rows;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        TemplateRow r;
        r.Code = ds.FieldByName("HH_DOC_CODE").AsString();
        r.HasText = !ds.FieldByName("realq").IsNull();
        r.HasHtml = true;
        if (r.HasText) r.Text = ds.FieldByName("realq").AsBytes();
        r.Html = ds.FieldByName("realhtmlq").AsBytes();
        rows.push_back(std::move(r));
    }
    return rows;
}

// Returns the refused rows; they do not hold up the others. If the table knows A01 but not X99, a
// file with both gives one UPDATE and one refusal. A database error raises instead, and then no
// list is returned.
std::vector<std::string> ImportTemplates(TmySQL_Work& work, const std::vector<TemplateRow>& rows) {
    const auto codes = KindCodesInOrder(work);
    std::vector<std::string> refused;
    // With XACT_ABORT a run-time error in one UPDATE rolls back the whole transaction, so a failed
    // import does not leave some kinds with new templates and others with old ones.
    std::vector<std::string> batch = {"SET XACT_ABORT ON;", "BEGIN TRANSACTION;"};
    for (const auto& r : rows) {
        const bool known = std::any_of(codes.begin(), codes.end(), [&](const std::string& c) { return rtl::SameText(c, r.Code); });
        if (!known) {
            refused.push_back(r.Code + ": нет такого документа");
            continue;
        }
        // A template missing from the row is written as NULL, so the import clears the one stored
        // for that kind.
        batch.push_back("UPDATE dbo.cfg_HH_DOC_CODES SET realq=" +
                        (r.HasText ? TmySQL_Work::BinaryLiteral(r.Text) : std::string("NULL")) +
                        ", realhtmlq=" + (r.HasHtml ? TmySQL_Work::BinaryLiteral(r.Html) : std::string("NULL")) +
                        " WHERE HH_DOC_CODE=" + TmySQL_Work::QuotedN(r.Code) + ";");
    }
    batch.push_back("COMMIT TRANSACTION;");
    common::ExecProvided(work, "climptempl", Lines(batch));
    return refused;
}

// ---- the update from the site

std::string DownloadTemplateFile(const TemplateDownload& download) {
    // The scheme is compared without regard to case, and any other address is refused before a
    // connection is made.
    if (!rtl::SameText(download.Url.substr(0, 8), "https://"))
        throw ETemplateFileError("Обновления загружаются только по защищённому адресу (https): " + download.Url);
    net::TIdHTTP http;
    http.SetVerifyPeer(true);
    common::ApplyTlsTrust(http);
    if (!download.CaFile.empty()) http.SetCaFile(download.CaFile);
    // The same limit applies separately to connecting and to reading, so the whole download can
    // take longer than TimeoutMs.
    http.SetConnectTimeout(download.TimeoutMs);
    http.SetReadTimeout(download.TimeoutMs);
    std::string body;
    try {
        body = http.Get(download.Url);
    } catch (const std::exception& e) {
        throw ETemplateFileError(std::string("Файл обновлений не загружен: ") + e.what());
    }
    // A body of exactly MaxBytes is still accepted.
    if (body.size() > download.MaxBytes)
        throw ETemplateFileError("Файл обновлений больше допустимого (" + std::to_string(download.MaxBytes) + " байт)");
    return body;
}

// Failures in reading or importing come back in Error with Imported false. Imported true can still
// go with entries in Refused, for unknown kinds, and in Failed, from the regeneration, so callers
// should look at all of them.
TemplateUpdate ApplyTemplateUpdate(TmySQL_Work& work, const std::string& bytes) {
    TemplateUpdate result;
    std::vector<TemplateRow> rows;
    try {
        rows = ReadTemplateFile(bytes);
    } catch (const std::exception& e) {
        result.Error = e.what();
        return result;
    }
    try {
        result.Refused = ImportTemplates(work, rows);
    } catch (const std::exception& e) {
        result.Error = e.what();
        return result;
    }
    result.Imported = true;
    // Runs last, when the new templates are already stored.
    result.Failed = RegenerateAllFunctions(work);
    return result;
}

TDownLoader::TDownLoader(TemplateDownload download,
                         std::function<void(const std::string& bytes, const std::string& error)> done)
    : download_(std::move(download)), done_(std::move(done)) {
    // Started in the body, after both members are initialised, because Execute reads them on the
    // new thread.
    Start();
}

// Execute uses the members, so the object must outlive it. Terminate only sets a flag that Execute
// does not look at; destroying the object during a download therefore blocks until the download
// ends or times out.
TDownLoader::~TDownLoader() {
    Terminate();
    WaitFor();
}

// A failed download is turned into text here, so that it reaches the callback instead of leaving
// the thread as an exception; bytes is then empty.
void TDownLoader::Execute() {
    std::string bytes, error;
    try {
        bytes = DownloadTemplateFile(download_);
    } catch (const std::exception& e) {
        error = e.what();
    }
    // The queued call owns copies of everything it needs and does not touch this object, which may
    // already be destroyed when the main thread gets to it. Whatever the callback itself captures
    // has to live that long too.
    auto done = done_;
    os::TThread::Queue([done, bytes = std::move(bytes), error = std::move(error)] {
        if (done) done(bytes, error);
    });
}

} // namespace formsmith
