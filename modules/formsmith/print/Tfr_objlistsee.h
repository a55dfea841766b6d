#pragma once
// Tfr_objlistsee: the object list of a page being designed and the print templates of its kind. The tree
// lists the page's data controls by kind and its captions; a double click inserts the node's placeholder
// into the text template at the caret; Del removes the node's control from the page after a question.
// The tabs hold the text template, the last script with the table of the page's objects, the HTML
// template with its toolbar and block commands, and the shared CSS table of the prints. The function
// buttons build the kind's functions (both variants) and, when "Выполнить скрипт на сервере" is ticked,
// run them (a failing script offers to save itself to a file). "Просмотр" lists the kind's documents
// ("Загрузить...") in a floating list and shows the chosen one's HTML page in the browser.

#include "modules/formsmith/print/PrintTemplates.h"

#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace vcl {
class TButton;
class TCheckBox;
class TDBGridEh;
class TMemo;
class TPageControl;
class TTreeNode;
class TTreeView;
class TWinControl;
} // namespace vcl
namespace common {
class TmySQL_Work;
}
namespace web {
class TChromium;
}

namespace formsmith {

class Tfr_objlistsee : public vcl::TFrame {
public:
    explicit Tfr_objlistsee(vcl::TComponent* owner);
    ~Tfr_objlistsee() override;

    vcl::TWinControl* PageContainer = nullptr;
    std::string PageId, KindCode;
    void SetRemoteServer(remote::TCustomRemoteServer* server);

    // The tree and object table of the page, then the templates and the CSS table (each failure shown
    // with its step's name, the next step still run).
    void BuildObjectTree();
    // The placeholder a node inserts ("" for nodes that insert nothing).
    std::string PlaceholderOf(vcl::TTreeNode* node) const;
    void InsertPlaceholder(vcl::TTreeNode* node);
    // Del on a node: the question, then the control and the node go.
    void DeleteObject(vcl::TTreeNode* node);

    void LoadBlobData();
    void LoadBlobHTMLData();
    void LoadCSS_TableOfDocument();
    void SaveTextTemplate();
    void SaveHtmlTemplate();
    void SaveCSS();
    // Both variants, the local first; the last script shows on "Скрипт тестовый".
    void MakeTextFunction(PrintVariant variant);
    void MakeHtmlFunction(PrintVariant variant);
    // The HTML toolbar and pop-up.
    void WrapHtmlSelection(const std::string& before, const std::string& after);
    void InsertHtmlLines(const std::vector<std::string>& lines);
    // The object table into tmp_editorFields for the page.
    void SaveComponentTable();
    // The kind's documents into the document list (a failure leaves it as it is), an empty page shown.
    void LoadKindDocuments();
    // The HTML page of the list's current document in the browser.
    void PreviewDocument();
    // The address the preview's page strings are shown under.
    static constexpr const char* kPreviewBase = "about:blank";

    vcl::TTreeView* tvObjects = nullptr;
    vcl::TMemo *meText = nullptr, *meScript = nullptr, *meHtml = nullptr, *meCss = nullptr;
    vcl::TCheckBox *cbKeepHtml = nullptr, *cbRun = nullptr;
    vcl::TButton *btHtmlSave = nullptr, *btSaveCss = nullptr;
    vcl::TPageControl* PageControl1 = nullptr;
    web::TChromium* Preview = nullptr;
    data::TClientDataSet& Objects() { return *objects_; }
    data::TClientDataSet& Documents() { return *documents_; }

private:
    void ShowScript(const FunctionScript& made);
    common::TmySQL_Work* work_ = nullptr;
    std::unique_ptr<data::TClientDataSet> objects_;
    data::TDataSource* objectsSource_ = nullptr;
    std::unique_ptr<data::TClientDataSet> documents_;
    std::unique_ptr<data::TDataSource> documentsSource_;
};

// The list for the page open in the designer, in a sizeable tool window.
void ShowObjectList(vcl::TComponent* owner, remote::TCustomRemoteServer* server, vcl::TWinControl& container,
                    const std::string& pageId, const std::string& kindCode);

} // namespace formsmith
