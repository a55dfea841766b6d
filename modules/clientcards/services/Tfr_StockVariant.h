#pragma once
// Tfr_StockVariant: the choice of the stock a write-off takes the materials from (Tfr_StockVariant.vfm):
// "Наименование склада" with a drop-down of the stocks, "ОК" (enabled once a stock is chosen) and
// "Отмена" ending the owner form with OK or cancel. Of stocks with equal names the first one is taken.

#include "vcl/Forms.h"

#include <string>
#include <vector>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TComboBox;
class TRzButton;
template <class Form> class TMethodTable;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace clientcards {

class Tfr_StockVariant : public vcl::TFrame {
public:
    explicit Tfr_StockVariant(vcl::TComponent* owner);

    vcl::TComboBox* cbStocks;
    vcl::TRzButton* btnOk;
    vcl::TRzButton* btnCancel;

    void SetRemoteServer(remote::TCustomRemoteServer* server);
    void LoadStocks();
    int ChosenStock() const { return chosen_; }
    const std::vector<int>& StockIds() const { return ids_; }

    void cbStocksChange(vcl::TObject* Sender);
    void btnOkClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);

private:
    static const vcl::TMethodTable<Tfr_StockVariant>& Methods();
    common::TmySQL_Work* worker_;
    std::vector<int> ids_;
    std::vector<std::string> names_;
    int chosen_ = 0;
};

} // namespace clientcards
