#pragma once
// Tfrm_ScladWork: the stock work area of the catalogue's pages: the tree of clinics (with their stocks in
// mode 0) above, one tab per chosen node below. A node of the kind the mode acts on opens (or activates) its
// tab: 0 the rests of a stock (Tfr_Listrestov, the double click of its history opens the stock document of
// the row), 1 the units, 2 the materials catalogue, 3 the suppliers, 4 the write-off reasons of a clinic.
// Another clinic's units and reasons are read-only (the reasons are not loaded) and its rests open no
// minimum-rest editor. Opened from the main window's older pages, it shows the stock list only and accepts
// the name of the view the window asks for.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <map>
#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TRzPanel;
class TRzPageControl;
class TTabSheet;
class TImageList;
} // namespace vcl
namespace common {
class TmkDBTree;
}

namespace storeroom {

class Tfr_Listrestov;

class Tfrm_ScladWork : public vcl::TFrame {
public:
    explicit Tfrm_ScladWork(vcl::TComponent* owner);
    ~Tfrm_ScladWork() override;

    void SetServer(remote::TCustomRemoteServer* server);
    std::string OwnClinic;
    bool TreeOption = true;
    int Mode = 0;
    std::string Login;
    int UserId = 0;
    bool GeneralMode = true;

    void LOAD_DATA_OF_STOCKS();
    // What a click on the tree opens: the tab of the selected node (nothing for a node of another kind).
    void TreeClick();
    // The double click of a rests tab's history: its row's document in the editor, in edit mode.
    void OpenHistoryDocument(Tfr_Listrestov& rests);
    // The main window's older pages: the stock list in the upper panel, and the view it names.
    void ShowStockList();
    void SetViewName(const std::string& name) { viewName_ = name; }
    const std::string& ViewName() const { return viewName_; }

    common::TmkDBTree& Tree() { return *tree_; }
    vcl::TRzPageControl* rzPG = nullptr;
    vcl::TRzPanel* RzPanelTop = nullptr;
    data::TClientDataSet* clClinicTreeNew = nullptr;

private:
    remote::TCustomRemoteServer* server_ = nullptr;
    common::TmkDBTree* tree_ = nullptr;
    std::string viewName_;
    std::map<vcl::TTabSheet*, const void*> tabNodes_; // the tree node each tab was opened for
};

// The catalogue's stock pages of the work area (304 rests, 322 units, 323 materials, 324 suppliers, 325
// reasons) and the main window's older pages by name.
void RegisterWorkAreaPages();

} // namespace storeroom
