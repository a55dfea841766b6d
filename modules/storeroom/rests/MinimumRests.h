#pragma once
// The minimum rests of a stock.
//
//   Tfrm_EdMinR    the minimum rest and reserve percentage of one rest (prstock_minRestListSee, which makes
//                  the rest's empty row when it has none); "Сохранить" writes a changed record through
//                  prsys_stock_editMinRest (numbers with a point, the reserve with two decimals) and closes
//                  with OK in every case.
//   TForm_Control  the stocks of this database ("Список складов", a doctor's stock with image 1) and, for the
//                  chosen one, the materials at or under their minimum rest (V_RESTCONTROL).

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
class TButton;
class TDBEdit;
class TDBGridEh;
class TImage;
class TLabel;
class TRzGroup;
class TRzGroupBar;
class TRzGroupItem;
class TTrackBar;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace storeroom {

class Tfrm_EdMinR : public vcl::TForm {
public:
    explicit Tfrm_EdMinR(vcl::TComponent* owner);
    ~Tfrm_EdMinR() override;

    void SetServer(remote::TCustomRemoteServer* server);
    int Iddd = 0;
    std::string Clinic;
    int MaterialId = 0;
    int UnitId = 0;

    void LoadMinRest(int stockId);
    // The statement of "Сохранить" for the record as it stands.
    std::string SaveBatch() const;
    void Save();
    // The reserve track bar moved (also the record's PRRESERV).
    void ReserveChanged();

    data::TClientDataSet* clDatMinRest = nullptr;
    vcl::TDBEdit* edCount = nullptr;
    vcl::TTrackBar* tbReserve = nullptr;
    vcl::TLabel* lbReserveValue = nullptr;
    vcl::TButton* btnSave = nullptr;
    common::TmySQL_Work* Work = nullptr;

protected:
    static const vcl::TMethodTable<Tfrm_EdMinR>& Methods();
    void btnSaveClick(vcl::TObject*) { Save(); }

private:
    remote::TCustomRemoteServer* server_ = nullptr;
    bool loading_ = false;
};

class TForm_Control : public vcl::TForm {
public:
    explicit TForm_Control(vcl::TComponent* owner);
    ~TForm_Control() override;

    void SetServer(remote::TCustomRemoteServer* server);
    void LoadStocks();
    void LoadRestControl(vcl::TRzGroupItem& item);

    data::TClientDataSet* clRestSee = nullptr;
    data::TClientDataSet* clStocksSee = nullptr;
    vcl::TDBGridEh* gridRestSee = nullptr;
    vcl::TRzGroupBar* RzGroupBar1 = nullptr;
    vcl::TRzGroup* RzGroupStocks = nullptr;
    vcl::TLabel* lbStock = nullptr;
    vcl::TImage* imgStock = nullptr;

private:
    remote::TCustomRemoteServer* server_ = nullptr;
};

} // namespace storeroom
