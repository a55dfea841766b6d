#pragma once
// Tfr_TCONT: the stock documents screen: the tree of clinics and their stocks in a floating panel
// ("Список клиник и складов"), the documents grid (Tfr_SeeGrido) in the main panel and, on the right, a
// group bar whose item tags are the document kinds:
//   "Приход товара"   От поставщиков 1, От внутренних перемещений 2, Лоток входящих документов 4, Авто приход 11
//   "Расход товара"   На пациентов 5, На внутренние перемещения 6, Списание по причине 7,
//                     Лоток исходящих документов 9
//   "Инвентаризация"  Список инвентаризаций 10
// The opener sets the login, the stock server (SetServer: the frame's SQL worker, the tree and the grid),
// the tree loading flag (also the grid's multi-clinic flag), the doctor id and the own clinic, then calls
// LOAD_DATA_OF_STOCKS. Its failures show numbered messages and the remaining steps still run; it ends by
// choosing kind 1, and the grid lists documents only once a stock is selected (the roots are clinics).
// A click on a clinic node or an empty place does nothing; choosing a kind then only records it.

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
class TImage;
class TImageList;
class TRzGroupBar;
class TRzGroupItem;
class TRzLabel;
class TRzPanel;
class TRzStatusPane;
class TRzGlyphStatus;
} // namespace vcl
namespace common {
class TmkDBTree;
class TmySQL_Work;
} // namespace common

namespace storeroom {

class Tfr_SeeGrido;

class Tfr_TCONT : public vcl::TFrame {
public:
    explicit Tfr_TCONT(vcl::TComponent* owner);
    ~Tfr_TCONT() override;

    std::string Login;
    int DoctorId = 0;
    bool TreeLoading = false;
    std::string OwnClinic;
    int CurrentKind = 4;

    remote::TCustomRemoteServer* Server() const { return server_; }
    void SetServer(remote::TCustomRemoteServer* server);
    common::TmySQL_Work& Work() { return *work_; }
    common::TmkDBTree& Tree() { return *tree_; }
    Tfr_SeeGrido& Grid() { return *grid_; }

    void LOAD_DATA_OF_STOCKS();
    void SelectStock();
    void ChooseKind(vcl::TObject* item);
    // The group item of a kind; null when no item has that tag.
    vcl::TRzGroupItem* ItemOfKind(int kind, std::string* groupCaption = nullptr) const;
    void ShowTreePanel();

    // designed components
    vcl::TRzPanel* RzTreePanel = nullptr; // the floating panel
    vcl::TRzPanel* RzTreeTitle = nullptr;
    vcl::TRzLabel* RzTreeLabel = nullptr;
    vcl::TImage* ImgCloseTree = nullptr;
    vcl::TRzPanel* RzTreeHost = nullptr;
    vcl::TRzPanel* RzMainPanel = nullptr;
    vcl::TRzGroupBar* RzGroupBar1 = nullptr;
    vcl::TRzStatusPane* RzStockPane = nullptr;
    vcl::TRzGlyphStatus* RzKindStatus = nullptr;
    vcl::TRzGlyphStatus* RzGroupStatus = nullptr;
    vcl::TImageList* ImageList1 = nullptr;
    data::TClientDataSet* clSTTree = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_TCONT>& Methods();
    void GroupItemClick(vcl::TObject* Sender);
    void TitleMouseDown(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);
    void ImgCloseTreeClick(vcl::TObject* Sender);

private:
    common::TmkDBTree* tree_ = nullptr;
    Tfr_SeeGrido* grid_ = nullptr;
    common::TmySQL_Work* work_ = nullptr;
    remote::TCustomRemoteServer* server_ = nullptr;
};

} // namespace storeroom
