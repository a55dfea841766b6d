#pragma once
// Tfr_ListDocs "Список всех документов": all kinds at once. The kinds ("Документы в системе"; a kind
// switched off on colour 255, one with an HTML template on 14613724), the shared CSS table, the text the
// database appends below recommendations (edited in the browser editor), the shared header of the prints
// (the tables and fields it may name, edited in two grids whose posted rows are written at once, and its
// HTML with the tree of those names, a double click on a field inserting its placeholder), and the menus "Скрипты" (the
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
class TTreeNode;
class TTreeView;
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

    // The kinds, the header's tables and fields, the CSS table.
    void LoadKinds();
    void LoadCSS();
    // The header's tables, and the fields of the current one (again at every move to another table).
    void LoadHeaderTables();
    void LoadHeaderFields();
    // The tree "Список элементов": the tables with their fields by name; then the header HTML.
    void LoadHeaderTree();
    void LoadHeader();
    // The header HTML into "SHAPKA_DOCS" (Windows-1251); a failure is shown.
    void SaveHeader();
    // "[f#" + table + "." + field + "#]" for a field node; "" for a table node or none.
    static std::string HeaderPlaceholderOf(vcl::TTreeNode* node);
    void InsertHeaderPlaceholder(vcl::TTreeNode* node);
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
    vcl::TTreeView* tvHeader = nullptr;
    vcl::TMemo* meHeader = nullptr;
    data::TClientDataSet& Kinds() { return *kinds_; }
    data::TClientDataSet& HeaderTables() { return *tables_; }
    data::TClientDataSet& HeaderFields() { return *fields_; }
    TDownLoader* Download() const { return download_.get(); }

private:
    bool SaveScript(const std::string& script, const std::string& extension);
    // A posted row of a header grid written at once; on a failure shown and read again (undone).
    void WriteHeaderTable();
    void WriteHeaderField();
    std::string UpdateSite();
    common::TmySQL_Work* work_ = nullptr;
    std::unique_ptr<data::TClientDataSet> kinds_;
    data::TDataSource* source_ = nullptr;
    std::unique_ptr<TDownLoader> download_;
    bool editorLoaded_ = false;
    std::unique_ptr<data::TClientDataSet> tables_, fields_;
    std::unique_ptr<data::TDataSource> tablesSource_, fieldsSource_;
    std::vector<std::unique_ptr<std::string>> nodeIds_; // the ids the tree's nodes point at
    bool reading_ = false;                             // a header grid's rows are being read
};

// The list in a window of its own (modal), loaded.
void ShowAllDocuments(vcl::TComponent* owner, remote::TCustomRemoteServer* server);

} // namespace formsmith
