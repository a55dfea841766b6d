#pragma once
// Tfr_ListDocs "Список всех документов": all kinds at once. The kinds ("Документы в системе"; a kind
// switched off on colour 255, one with an HTML template on 14613724), the shared CSS table, the text the
// database appends below recommendations (edited in the browser editor), and the menus "Скрипты" (the
// dispatchers and empty functions written to ".sql" files, the template file exported and imported, every
// kind's functions made again) and "Обновления" (the templates from the maker's site over HTTPS, the logo
// of the prints).

#include "vcl/Forms.h"

#include <memory>
#include <string>
#include <vector>

namespace remote {
class TCustomRemoteServer;
}
namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace vcl {
class TDBGridEh;
class TMemo;
} // namespace vcl
namespace web {
class TChromium;
}
namespace common {
class TmySQL_Work;
}

namespace formsmith {

class TDownLoader;

// The row colour of a kind in the list.
int KindRowColour(bool enabled, bool hasHtmlTemplate);

class Tfr_ListDocs : public vcl::TFrame {
public:
    explicit Tfr_ListDocs(vcl::TComponent* owner);
    ~Tfr_ListDocs() override;
    void SetRemoteServer(remote::TCustomRemoteServer* server);

    void LoadKinds();
    void LoadCSS();
    // Asks first; an empty text does nothing.
    void SaveCSS();
    // Each script through a save dialog, ".sql" appended; the local variant first.
    void MakeDispatcherScripts(bool html);
    void MakeEmptyScripts(bool html);
    // The template file through a save dialog, ".xml" appended.
    void ExportTemplates();
    // A template file: checked whole, then written; what was refused is shown.
    void ImportTemplatesFromFile(const std::string& path);
    // Every kind's functions made again; the kinds that failed are shown.
    void RegenerateAllFunctions();
    // The update from the site (asked first), fetched on a thread; when it is back, imported and made
    // again, or the reason it was not.
    void UpdateFromSite();
    void ApplyDownload(const std::string& bytes, const std::string& error);
    // The logo of the prints: a JPEG file's bytes (another file is refused).
    void LoadLogo(const std::string& path);
    void LoadRecommendText();
    void ShowEditorPage();
    void TakeEditorText();
    // Double quotes become single ones (the stored form).
    void SaveRecommendText();

    std::string RecommendText;
    std::string UpdateCaFile; // authorities trusted for the update site besides the system's
    vcl::TDBGridEh* gridKinds = nullptr;
    vcl::TMemo* meCss = nullptr;
    web::TChromium* Browser = nullptr;
    data::TClientDataSet& Kinds() { return *kinds_; }
    TDownLoader* Download() const { return download_.get(); }

private:
    bool SaveScript(const std::string& script, const std::string& extension);
    std::string UpdateSite();
    common::TmySQL_Work* work_ = nullptr;
    std::unique_ptr<data::TClientDataSet> kinds_;
    data::TDataSource* source_ = nullptr;
    std::unique_ptr<TDownLoader> download_;
    bool editorLoaded_ = false;
};

// The list in a window of its own (modal), loaded.
void ShowAllDocuments(vcl::TComponent* owner, remote::TCustomRemoteServer* server);

} // namespace formsmith
