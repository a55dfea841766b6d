#pragma once
// The two small windows the goods entry opens for one material-unit combination:
//
//   Tfr_changePrice  "Редактирование цены продажи": the old sale price and the new one (the opener sets
//       both, the new one as a proposal). "ОК" warns of an empty new price ("Вы не установили новую
//       цену!") and stays; a new price below the old one is asked for ("Внимание! Новая цена меньше
//       старой! Сохранить изменения?", No closes with Cancel); otherwise the combination's sale price is
//       written and the window closes with OK; a refused write shows the server's words and stays.
//   Tfr_history_sales  "История закупок": the receipts of the material in the unit, newest first.
//
// A form owner is sized to the frame plus 20 and 30 and gets a tool-window border.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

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
class TButton;
class TDBGridEh;
class TEdit;
class TLabel;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace storeroom {

class Tfr_changePrice : public vcl::TFrame {
public:
    explicit Tfr_changePrice(vcl::TComponent* owner);
    ~Tfr_changePrice() override;

    int id_svc_materials_comb = 0;
    int Extra = 0; // handed in by some openers, only kept
    void SetServer(remote::TCustomRemoteServer* server);
    // The old price and the proposed new one.
    void SetPrices(double oldPrice, double newPrice);
    double PriceOld() const { return priceOld_; }

    vcl::TLabel* lbPriceOld = nullptr;
    vcl::TEdit* edPriceNew = nullptr;
    vcl::TButton* btnOk = nullptr;
    vcl::TButton* btnCancel = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_changePrice>& Methods();
    void btnOkClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);

private:
    void CloseWith(int result);
    double priceOld_ = 0;
    std::unique_ptr<common::TmySQL_Work> work_;
};

class Tfr_history_sales : public vcl::TFrame {
public:
    explicit Tfr_history_sales(vcl::TComponent* owner);
    ~Tfr_history_sales() override;

    int id_svc_materials = 0;
    int id_edism = 0;
    void SetServer(remote::TCustomRemoteServer* server);
    void LoadHistory();
    data::TClientDataSet& History() { return *clDTseeMatHist_; }

    vcl::TDBGridEh* DBGridEh1 = nullptr;

private:
    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<common::TmySQL_Work> work_;
    std::unique_ptr<data::TClientDataSet> clDTseeMatHist_;
    std::unique_ptr<data::TDataSource> ds_;
};

} // namespace storeroom
