#pragma once
// The print scripts of all kinds at once: the dispatchers fn_HTML_getInfoDoc and fn_TXT_getInfoDoc (and
// their clinic-keyed variants) that choose a document's function by its kind, the scripts of empty
// functions per kind, the template file of all kinds (this system's data packet with HH_DOC_CODE, realq
// and realhtmlq) and its update from the maker's site.
//
// The update is fetched over HTTPS only, the site's certificate verified, at most kMaxTemplateFile bytes;
// the file is checked whole as a template file before anything is written, and a failed download or a
// file that is no template file imports nothing and says so.

#include "modules/formsmith/print/PrintTemplates.h"

#include "os/TThread.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace common {
class TmySQL_Work;
}

namespace formsmith {

class ETemplateFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The kinds in the list's order (by code).
std::vector<std::string> KindCodesInOrder(common::TmySQL_Work& work);

// The dispatcher (CREATE when missing, else ALTER, a block per kind in the given order); codes that are
// not identifiers are refused.
std::string MakeDispatcherScript(const std::vector<std::string>& codes, PrintVariant variant, bool html);
// The empty function of every kind, made only where none exists.
std::string MakeEmptyFunctionScripts(const std::vector<std::string>& codes, bool html);

struct TemplateRow {
    std::string Code;
    bool HasText = false, HasHtml = false;
    std::string Text, Html; // the stored bytes
};
std::string WriteTemplateFile(const std::vector<TemplateRow>& rows);
// Raises ETemplateFileError for anything but a template file: not a packet, other columns, a code that
// is empty, longer than 5 or no identifier, a code twice.
std::vector<TemplateRow> ReadTemplateFile(std::string_view bytes);
// The kinds with an HTML template, each with both templates.
std::vector<TemplateRow> ExportTemplates(common::TmySQL_Work& work);
// Writes the rows' templates into their kinds (one transaction); rows of kinds that do not exist are
// answered ("код: нет такого документа") and not written.
std::vector<std::string> ImportTemplates(common::TmySQL_Work& work, const std::vector<TemplateRow>& rows);

constexpr std::size_t kMaxTemplateFile = 16u << 20;

struct TemplateDownload {
    std::string Url;
    std::string CaFile; // trusted authorities besides the system's (empty: the system's only)
    std::size_t MaxBytes = kMaxTemplateFile;
    int TimeoutMs = 60000;
};
// The file's bytes; raises ETemplateFileError for an address that is not https, a failed request or a
// reply over the limit.
std::string DownloadTemplateFile(const TemplateDownload& download);

struct TemplateUpdate {
    bool Imported = false;
    std::string Error;                // why nothing was imported
    std::vector<std::string> Refused; // rows not written
    std::vector<std::string> Failed;  // kinds whose functions failed
};
// Checks downloaded bytes as a template file, imports them and makes every kind's functions again.
TemplateUpdate ApplyTemplateUpdate(common::TmySQL_Work& work, const std::string& bytes);

// The download on a thread of its own; the bytes (or the error) are handed back on the main thread.
class TDownLoader : public os::TThread {
public:
    TDownLoader(TemplateDownload download, std::function<void(const std::string& bytes, const std::string& error)> done);
    ~TDownLoader() override;

protected:
    void Execute() override;

private:
    TemplateDownload download_;
    std::function<void(const std::string&, const std::string&)> done_;
};

} // namespace formsmith
