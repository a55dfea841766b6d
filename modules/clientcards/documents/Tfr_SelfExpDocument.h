#pragma once
// The renderer of a personal template of a document kind: the kind's stored pages in the layout menu
// tree, each page opened once into a tab bound to the template's row of the kind's template table
// (repl_sh_<TNN>, by template key and clinic), with its own insert and update of that row.
//
// The host docks it into its container, sets the connection (SetRemoteServer, also the SQL worker's),
// DocKind, IdGlobalClinic and Ids, and calls Load_Left_Menu_of_Document.

#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include <memory>
#include <string>
#include <vector>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace common {
class TmkMenuTree;
class TmkItem;
class TDocumentPG;
class TmySQL_Work;
} // namespace common

namespace clientcards {

class Tfr_SelfExpDocument : public vcl::TFrame {
public:
    explicit Tfr_SelfExpDocument(vcl::TComponent* owner);
    ~Tfr_SelfExpDocument() override;

    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    std::string DocKind;
    std::string IdGlobalClinic;
    std::string Ids; // the template key

    vcl::TRzPanel* LeftPanel;
    common::TmkMenuTree* Tree;
    common::TDocumentPG* Pages;
    vcl::TImageList* IML1;
    common::TmySQL_Work& SQLWork() { return *sqlWork_; }
    data::TClientDataSet& TemplateRow() { return *templateRow_; }
    data::TDataSource& TemplateSource() { return *templateSource_; }

    // The groups and pages of the kind, the template row, the reference books; the failures of these
    // steps are shown together, newest first.
    void Load_Left_Menu_of_Document();
    void Prepear_Data_Table();
    void CreateDataSetsAndSource();
    // A click on a page item: its tab activated when open, else made, filled with the page's layout and
    // bound to the template row.
    void OpenPage(common::TmkItem* item);
    // The template row written: an inserted row by an insert, an edited one by an update; otherwise
    // nothing. A failed statement opens the save dialog for it.
    void SaveTemplate();
    std::string BuildInsert();
    std::string BuildUpdate();
    // The name of the template table ("NULL" when the kind has none).
    const std::string& TableName() const { return tableName_; }

private:
    struct OpenedPage {
        vcl::TTabSheet* Sheet;
        common::TmkItem* Item;
    };
    void BindPanel(vcl::TWinControl* panel);
    void BindComponent(vcl::TComponent* component);
    void BindLookup(vcl::TComponent* component, const std::string& field);
    std::unique_ptr<data::TClientDataSet> OpenTemp(const std::string& provider, const std::string& text);
    std::vector<std::string> ListedFields();
    void Execute(const std::string& statement);

    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    common::TmySQL_Work* sqlWork_ = nullptr;
    std::unique_ptr<data::TClientDataSet> templateRow_;
    std::unique_ptr<data::TDataSource> templateSource_;
    std::vector<OpenedPage> opened_;
    std::string tableName_ = "NULL";
};

} // namespace clientcards
