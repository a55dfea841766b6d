#pragma once
// The value frame of the module-settings editor: the default value of a parameter (a look-up of the
// owner's category list), the values it offers (a TCheckDataList) and the fixed-price control (a
// look-up of the owner's yes-no list). The owner gives the four data sources their datasets, sets up
// and loads the check list, and on save calls PostDefault, the list's SaveLinks and PostFixedPrice.

#include "vcl/Forms.h"

#include <memory>

namespace data {
class TDataSource;
}
namespace vcl {
class TRzGroupBox;
class TcxDBLookupComboBox;
} // namespace vcl

namespace common {

class TCheckDataList;

class Tfr_cfgsEData : public vcl::TFrame {
public:
    explicit Tfr_cfgsEData(vcl::TWinControl* owner);
    ~Tfr_cfgsEData() override;

    vcl::TRzGroupBox* gbDefault;
    vcl::TRzGroupBox* gbValues;
    vcl::TRzGroupBox* gbFixPrice;
    vcl::TcxDBLookupComboBox* lcbDefault; // ValueParam of dsDefault, idCategor of dsCategors
    TCheckDataList* CheckDataList;
    vcl::TcxDBLookupComboBox* lcbFixPrice; // ValueParam of dsFixPrice, idYesNo of dsYesNo

    std::unique_ptr<data::TDataSource> dsDefault;
    std::unique_ptr<data::TDataSource> dsCategors;
    std::unique_ptr<data::TDataSource> dsFixPrice;
    std::unique_ptr<data::TDataSource> dsYesNo;

    // Post the default-value or fixed-price dataset when it is being edited or inserted.
    void PostDefault();
    void PostFixedPrice();
    void PostMainData() { PostDefault(); }
    void PostFixPriceData() { PostFixedPrice(); }
};

} // namespace common
