#pragma once
// Tfrm_materials: the catalogue of materials of one clinic. Groups and materials are rows of
// SVC_MATERIALS told apart by Kind (0 a group, 1 a material), linked by ID_SVC_MATERIALS_P, all under one
// root row "Справочник материалов" that the first load makes for the clinic.
//
// Left, the groups twice: the universal tree (groups only, edited from its pop-up menu; new rows are
// groups) and below it the read-only tree RzTreeView1 that drives the list. Right, the list dbG1 of the
// chosen group's subgroups and materials, edited in place: a row with no name is dropped, a row added
// under the root is a group and one added under any other group a material; changes are applied at once
// and a refused one is undone ("Данная запись используется в документах!!!" for a refused delete). Enter
// or a double click on a material opens its properties.
//
// The catalogue is read through the clinic view repl_SVC_MATERIALS and written to SVC_MATERIALS, where a
// new row takes the next free key.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <functional>
#include <string>

namespace data {
class TClientDataSet;
class TDataSet;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TImageList;
class TPopupMenu;
class TRzLabel;
class TRzPanel;
class TRzToolButton;
class TRzTreeView;
class TTreeNode;
} // namespace vcl

namespace storeroom {

class TmkUniversalDBTree;

class Tfrm_materials : public vcl::TFrame {
public:
    explicit Tfrm_materials(vcl::TComponent* owner);
    ~Tfrm_materials() override;

    std::string ClinicId;
    remote::TCustomRemoteServer* Server() const { return server_; }
    void SetServer(remote::TCustomRemoteServer* server);
    TmkUniversalDBTree& GroupTree() { return *groups_; }

    void LoadTree();
    // The id of the clinic's root row, made first when there is none.
    int EnsureRootRow();
    void FillLowerTree();
    void ShowGroup(vcl::TTreeNode* node);
    void DeleteLowerGroup();
    void SetShowStockRests(bool show);
    // The id a node of the lower tree stands for.
    int NodeId(const vcl::TTreeNode* node) const;
    void OpenProperties();
    // Windows opened from here, shown modally; a test replaces this to look at them.
    std::function<int(vcl::TForm&)> ShowDialog;

    data::TClientDataSet* cledTreeProvider = nullptr;
    vcl::TRzTreeView* RzTreeView1 = nullptr;
    vcl::TRzPanel* RzGroupsHost = nullptr;
    vcl::TRzPanel* RzRestsPanel = nullptr;
    vcl::TRzLabel* RzDir = nullptr;
    vcl::TDBGridEh* dbG1 = nullptr;
    vcl::TRzToolButton* BtnAdd = nullptr;
    vcl::TRzToolButton* BtnEdit = nullptr;
    vcl::TRzToolButton* BtnDelete = nullptr;
    vcl::TRzToolButton* BtnHistory = nullptr;
    vcl::TRzToolButton* BtnSave = nullptr;
    vcl::TPopupMenu* pmGroups = nullptr;
    vcl::TImageList* ImageList1 = nullptr;

protected:
    static const vcl::TMethodTable<Tfrm_materials>& Methods();
    void miRefreshClick(vcl::TObject*);
    void miAddGroupClick(vcl::TObject*);
    void miAddChildGroupClick(vcl::TObject*);
    void miEditClick(vcl::TObject*);
    void miDeleteClick(vcl::TObject*);
    void BtnAddClick(vcl::TObject*);
    void BtnEditClick(vcl::TObject*);
    void BtnDeleteClick(vcl::TObject*);
    void BtnSaveClick(vcl::TObject*);
    void RzTreeView1Click(vcl::TObject*);
    void RzTreeView1KeyUp(vcl::TObject*, int& Key, vcl::TShiftState);
    void dbG1KeyDown(vcl::TObject*, int& Key, vcl::TShiftState);
    void dbG1DblClick(vcl::TObject*);

private:
    void OpenList(const std::string& sql, data::TClientDataSet& ds, const char* name);
    void FillLevel(vcl::TTreeNode* parent, int parentId);
    void BeforeListPost(data::TDataSet& ds);
    void AfterListChange();
    void SetGroupKind(bool group);

    TmkUniversalDBTree* groups_ = nullptr;
    remote::TCustomRemoteServer* server_ = nullptr;
    int rootId_ = 0;
    bool deleting_ = false;
};

} // namespace storeroom
