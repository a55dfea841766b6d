#pragma once
// Tfr_seachUSMAT: "Быстрый Счет (Просмотр прайс листа)" - the price list of services and the catalogue
// of materials as two trees with grids, and a provisional bill in memory (name, price, quantity,
// discount, total) that is never saved. The designed components are in Tfr_seachUSMAT.vfm.
//
// ReloadPrice loads both trees (their roots made when the tables have none), expands the service tree
// and shows its first node. A tree node carries its row id, then "1" and "0" for a group (Kind true) or
// "0" otherwise. Enter released in a grid of services or materials (not in a group column set) adds the
// row to the bill; Itogo = Price x Count x (100 - Pecent) / 100. Database failures while loading raise.
//
//   EnsureServiceRoot / EnsureMaterialRoot   "clTrProv"     the root's id, -100 when it was just made
//   LoadServiceTree / LoadMaterialTree       "clDONL"       one select per node, the row number kept
//   ShowServiceGroup                         "clUslugEdit"  the selected group's rows
//   ShowMaterialGroup                        "clMaterial"   groups, or the combinations shown (SSEE=1)

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace data {
class TClientDataSet;
class TDataSet;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TColumnEh;
class TTreeNode;
class TRzTreeView;
class TRzPageControl;
class TImageList;
class TClientDataSetComponent;
class TDataSourceComponent;
} // namespace vcl

namespace common {

class TmySQL_Work;

class Tfr_seachUSMAT : public vcl::TFrame {
public:
    // With a plain form as owner the form takes the frame's size + 10 by + 20, is centred on the main
    // form and gets the caption and the icon; the frame fills its owner and makes the bill list.
    explicit Tfr_seachUSMAT(vcl::TComponent* owner);
    ~Tfr_seachUSMAT() override;

    // The module's connection (never freed here; an unconnected one of the frame's own until set).
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);

    void ReloadPrice();
    void CreateBillDataSet();
    void LoadTrees();
    int EnsureServiceRoot();
    int EnsureMaterialRoot();
    void LoadServiceTree(vcl::TTreeNode* parent);
    void LoadMaterialTree(vcl::TTreeNode* parent);
    void ShowServiceGroup();
    void ShowMaterialGroup();
    void SetGroupColumns();
    void SetServiceColumns();
    void SetMaterialGroupColumns();
    void SetMaterialColumns();
    void AddServiceToBill();
    void AddMaterialToBill();

    // The strings a node carries (empty for a node of neither tree).
    const std::vector<std::string>& NodeStrings(const vcl::TTreeNode* node) const;

    // designed components
    vcl::TRzPageControl* RzPageControl1 = nullptr;
    vcl::TRzTreeView* RzTreeView1 = nullptr;
    vcl::TRzTreeView* RzTreeView2 = nullptr;
    vcl::TDBGridEh* DBGridEh1 = nullptr; // services
    vcl::TDBGridEh* DBGridEh2 = nullptr; // the bill
    vcl::TDBGridEh* DBGridEh3 = nullptr; // materials
    vcl::TImageList* ImageList1 = nullptr;
    data::TClientDataSet& clUslugEdit();
    data::TClientDataSet& clMaterial();
    data::TClientDataSet& clUSL();
    data::TClientDataSet& clDONL();

    // handlers bound by the form file
    void RzTreeView1Click(vcl::TObject* Sender);
    void RzTreeView1KeyUp(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);
    void RzTreeView2Click(vcl::TObject* Sender);
    void RzTreeView2KeyUp(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);
    void DBGridEh1KeyUp(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);
    void DBGridEh3KeyUp(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);
    void DBGridEh2DrawColumnCell(vcl::TObject* Sender, const vcl::TRect& Rect, int DataCol, vcl::TColumnEh* Column,
                                 unsigned State);
    static const vcl::TMethodTable<Tfr_seachUSMAT>& Methods();

private:
    struct TreeQuery;
    int EnsureRoot(const TreeQuery& q);
    void LoadTree(const TreeQuery& q, vcl::TTreeNode* parent);
    data::TClientDataSet& DataSetOf(const char* name);
    void AddToBill(int type, const std::string& name, data::TDataSet& row, const char* priceField);

    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    std::unique_ptr<TmySQL_Work> worker_;
    std::map<const vcl::TTreeNode*, std::vector<std::string>> nodeStrings_;
    bool serviceRowsAdd_ = false;  // the service grid shows the service columns
    bool materialRowsAdd_ = false; // the material grid shows the material columns
};

// The body of a module's SeePriceUslug: a plain form with the frame on it, over the module's connection,
// the price list loaded (its failures raise before anything is shown), shown modally and freed.
void ShowQuickPriceList(remote::TCustomRemoteServer* server);

} // namespace common
