#pragma once
// Tfrm_liststocks: the stocks of the clinics as a tree (common::TmkDBTree) with a pop-up menu that adds,
// renames, deletes, closes and reopens stocks, marks this workstation's work stock ("ARMSTOCK") and its
// automatic write-off stock ("ARMAUTOSTOCK", local machine, SOFTWARE\CORVALT\MAIN), and opens the racks
// of a stock. Commands act only on the own clinic's nodes (a stock whose clinic is OwnClinic); closing
// and opening a stock and the racks work on any stock node. Registry values are written only when the
// key opens; it is never created. The toolbar's button opens the inventory settings.
//
// LoadStocksTable reads the stocks table (every stock in the general mode, the doctor's otherwise) and
// the doctors; LoadTree the tree.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TMenuItem;
class TPopupMenu;
class TRzPanel;
class TRzToolButton;
} // namespace vcl
namespace common {
class TmkDBTree;
class TmySQL_Work;
} // namespace common

namespace storeroom {

constexpr const char* kWorkstationKey = "SOFTWARE\\CORVALT\\MAIN";

// The workstation's stock settings; 0 when the key or the value cannot be read.
int ReadWorkstationStock(const char* value);
// Writes only when the key opens without being created; false otherwise.
bool WriteWorkstationStock(const char* value, int stockId);

class Tfrm_liststocks : public vcl::TFrame {
public:
    explicit Tfrm_liststocks(vcl::TComponent* owner);
    ~Tfrm_liststocks() override;

    bool GeneralMode = true;
    int DoctorId = 0;
    bool TreeLoading = false;
    std::string OwnClinic;
    remote::TCustomRemoteServer* Server() const { return server_; }
    void SetServer(remote::TCustomRemoteServer* server);
    common::TmkDBTree& Tree() { return *tree_; }

    void LoadStocksTable();
    void LoadTree();
    // The selected node is a stock of the own clinic.
    bool OwnStockSelected() const;
    bool OwnNodeSelected() const;

    void AddStock();
    void RenameStock();
    void SetWorkStock();
    void DeleteStock();
    void SetAutoWriteOffStock();
    void ResetAutoWriteOffStock();
    void CloseOrOpenStock();
    void ToggleClosedStocks();
    void OpenRacks();
    void OpenInventorySetup();

    // the statement that deletes a stock of a clinic unless a document refers to it
    static std::string DeleteBatch(const std::string& clinic, int stockId);

    data::TClientDataSet* clScladTree = nullptr;
    data::TClientDataSet* edclScladTree = nullptr;
    data::TClientDataSet* clSpisDoctors = nullptr;
    data::TClientDataSet* clClinicTreeNew = nullptr;
    vcl::TRzPanel* RzTreeHost = nullptr;
    vcl::TPopupMenu* PopupMenu1 = nullptr;
    vcl::TMenuItem* N16 = nullptr; // "Показывать закрытые склады"
    vcl::TRzToolButton* BtnInventSetup = nullptr;

protected:
    static const vcl::TMethodTable<Tfrm_liststocks>& Methods();
    void N1Click(vcl::TObject*) { AddStock(); }
    void N3Click(vcl::TObject*) { RenameStock(); }
    void N6Click(vcl::TObject*) { SetWorkStock(); }
    void N4Click(vcl::TObject*) { DeleteStock(); }
    void N9Click(vcl::TObject*) { SetAutoWriteOffStock(); }
    void N10Click(vcl::TObject*) { ResetAutoWriteOffStock(); }
    void N12Click(vcl::TObject*) { CloseOrOpenStock(); }
    void N14Click(vcl::TObject*) { LoadTree(); }
    void N16Click(vcl::TObject*) { ToggleClosedStocks(); }
    void N18Click(vcl::TObject*) { OpenRacks(); }
    void BtnInventSetupClick(vcl::TObject*) { OpenInventorySetup(); }

private:
    // The name editor in a modal form; true after "Сохранить".
    bool EditName(int mode, const std::string& parent, const std::string& stock, const std::string& caption);
    void OpenTable(data::TClientDataSet& ds, const std::string& name, const std::string& sql);

    common::TmkDBTree* tree_ = nullptr;
    common::TmySQL_Work* work_ = nullptr;
    remote::TCustomRemoteServer* server_ = nullptr;
};

} // namespace storeroom
