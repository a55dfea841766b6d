#pragma once
// The value frame of the module-settings editor: the default value of a parameter (a look-up of the
// owner's category list), the values it offers (a TCheckDataList) and the fixed-price control (a
// look-up of the owner's yes-no list); the designed components are in Tfr_cfgsEData.vfm. The owner
// gives the four data sources their datasets, sets up and loads the check list, and on save calls
// PostDefault, the list's SaveLinks and PostFixedPrice.

#include "vcl/Forms.h"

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

    // the sources of the form's data source components
    data::TDataSource* dsDefault;
    data::TDataSource* dsCategors;
    data::TDataSource* dsFixPrice;
    data::TDataSource* dsYesNo;

    // Post the default-value or fixed-price dataset when it is being edited or inserted.
    void PostDefault();
    void PostFixedPrice();
    void PostMainData() { PostDefault(); }
    void PostFixPriceData() { PostFixedPrice(); }
};

} // namespace common
