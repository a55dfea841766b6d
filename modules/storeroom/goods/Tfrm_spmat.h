#pragma once
// Tfrm_spmat: "Справочник материалов", the picker of a material-unit link on sale (VV_SVC_MATERIALS_COMB
// with SSEE 1), as one list with a search by code prefix then by name, or by the groups of a tree. Rows
// without a link are orange, rows whose price follows a mark-up blue (the second wins). Keys in the list:
// Insert (and "Новый материал") a new material, F2 its card, F1 its units and prices, F3 its properties,
// Delete a material that has no link yet (no question). NewMaterialWithName opens the card of a new
// material with a name preset. The opener sets the list kind and the flat switch, then calls Load.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TEdit;
class TLabel;
class TPanel;
class TSplitter;
class TTreeNode;
class TTreeView;
class TRzToolButton;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace storeroom {

class Tfrm_spmat : public vcl::TForm {
public:
    explicit Tfrm_spmat(vcl::TComponent* owner);
    ~Tfrm_spmat() override;

    int ListKind = 1;
    bool FlatList = true;
    std::string ClinicId; // handed to the windows the keys open
    std::string Login;
    void SetServer(remote::TCustomRemoteServer* server);

    void Load();
    void LoadList();
    void LoadGroupsTree();
    // Enter in the search box: the code prefix, else the name containing the text.
    void Search(const std::string& text);
    void ToggleGroups();
    // The keys of the list (Insert, F2, F1, F3, Delete).
    void ListKey(int key);
    void NewMaterialWithName(const std::string& name);
    // The row's background by its link and mark-up.
    vcl::TColor RowColor(vcl::TColor base) const;
    data::TClientDataSet& List() { return *spMaterials_; }
    // The windows the keys open, shown modally; a test replaces this to look at them.
    std::function<int(vcl::TForm&)> ShowDialog;

    vcl::TPanel* pnTree = nullptr;
    vcl::TTreeView* tvGroups = nullptr;
    vcl::TSplitter* Splitter = nullptr;
    vcl::TLabel* lbList = nullptr;
    vcl::TLabel* lbOrientation = nullptr;
    vcl::TPanel* pnSearch = nullptr;
    vcl::TEdit* edSearch = nullptr;
    vcl::TDBGridEh* gridMaterials = nullptr;
    vcl::TLabel* lbStatus = nullptr;
    vcl::TRzToolButton* btnNewMaterial = nullptr;
    vcl::TRzToolButton* btnGroups = nullptr;

protected:
    static const vcl::TMethodTable<Tfrm_spmat>& Methods();
    void btnNewMaterialClick(vcl::TObject* Sender);
    void btnGroupsClick(vcl::TObject* Sender);
    void lbOrientationClick(vcl::TObject* Sender);

private:
    void Layout();
    void Columns();
    void OpenList(const std::string& sql);
    void AddGroups(vcl::TTreeNode* parent, const std::string& parentId);
    void GroupChosen();
    void MaterialCard(int materialId, const std::string& name);

    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<common::TmySQL_Work> work_;
    std::unique_ptr<data::TClientDataSet> spMaterials_;
    std::unique_ptr<data::TDataSource> ds_;
    std::deque<int> groupIds_;
    bool vertical_ = false;
};

} // namespace storeroom
