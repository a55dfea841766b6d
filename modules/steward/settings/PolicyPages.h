#pragma once
// The list pages of the system settings window (SystemSettings.h) that show and edit configuration rows:
//
// - TPoliticsOfModul: the parameters of one program module (prsys_admin_ParametrsOfModul with the page's
//   key as the module), the value edited in Tfr_EditModulParametrValue and written by the generic update
//   of cfg_menuparametrs_configsettings; a row without a parameter row (idmenu_param null) is not edited.
// - TPoliticsCategorPriceMaterials: the price-category policies of materials, one row per module policy;
//   its columns come from the database (ConfigureGrid). The editor Tfr_cfgsEData holds the default
//   category (Par1), the allowed categories (Par2, a TCheckDataList) and the fixed-price answer (Par3).
//   Its save replaces each single value by one batch under a transaction (the delete of the old value
//   and the insert of the new one together), so a failing insert keeps the old value; a parameter with
//   no value chosen keeps the stored one.
// - TSettingsTaxSpr: the read-only list of the fiscal register's tax types.
// - TPoliticsGeneratorReceptCodes: the yearly rows of the prescription-code generator, a new one opened
//   for the current year, edited in Tfr_editGeneratorRecept.
//
// The settings window creates each on its content panel, gives it the server and loads it.

#include "common/frames/Tfr_listSystemModuls.h"

#include <memory>
#include <string>

namespace common {
class Tfr_cfgsEData;
}

namespace steward {

class Tfr_EditModulParametrValue : public vcl::TFrame {
public:
    explicit Tfr_EditModulParametrValue(vcl::TComponent* owner);
    void SetDataSource(data::TDataSource* source);
};

class TPoliticsOfModul : public common::Tfr_listSystemModuls {
public:
    TPoliticsOfModul(vcl::TWinControl* owner, std::string idModul);
    ~TPoliticsOfModul() override;
    const std::string IdModul;
    Tfr_EditModulParametrValue* Editor;
    void LoadData() override;
    // Mode 2 only, for a row with a parameter.
    void EditRecord(int mode) override;

private:
    std::unique_ptr<data::TDataSource> editSource_;
};

class TPoliticsCategorPriceMaterials : public common::Tfr_listSystemModuls {
public:
    explicit TPoliticsCategorPriceMaterials(vcl::TWinControl* owner);
    ~TPoliticsCategorPriceMaterials() override;
    common::Tfr_cfgsEData* Editor;
    data::TClientDataSet& Categors() { return *categors_; }
    data::TClientDataSet& YesNo() { return *yesNo_; }
    data::TClientDataSet& DefaultData() { return *default_; }
    data::TClientDataSet& FixPriceData() { return *fixPrice_; }
    // The row being edited (until the next edit).
    std::string IdSysModul, Par1, Par2, Par3;

    // The grid's columns from prsys_admin_generateGridTable, then the two look-up lists.
    void ConfigureGrid();
    void LoadData() override;
    // Mode 2 only: the row's two single values and its allowed categories, then the edit panel.
    void EditRecord(int mode) override;
    // The default, the allowed categories and the fixed-price answer; then the list again at its row.
    void SaveEditData() override;
    // The batch that replaces the value of a single-valued parameter of the edited module.
    std::string SingleValueBatch(const std::string& param, const std::string& value) const;

private:
    void SaveSingleValue(const std::string& param, data::TClientDataSet& values);
    std::unique_ptr<data::TClientDataSet> categors_, yesNo_, default_, fixPrice_;
};

class TSettingsTaxSpr : public common::Tfr_listSystemModuls {
public:
    explicit TSettingsTaxSpr(vcl::TWinControl* owner);
};

class Tfr_editGeneratorRecept : public vcl::TFrame {
public:
    explicit Tfr_editGeneratorRecept(vcl::TComponent* owner);
    void SetDataSource(data::TDataSource* source);
};

class TPoliticsGeneratorReceptCodes : public common::Tfr_listSystemModuls {
public:
    explicit TPoliticsGeneratorReceptCodes(vcl::TWinControl* owner);
    ~TPoliticsGeneratorReceptCodes() override;
    Tfr_editGeneratorRecept* Editor;
    // 1: a new row, the year's row read for the current year; 2: the selected year's row; 3 nothing.
    void EditRecord(int mode) override;

private:
    std::unique_ptr<data::TDataSource> editSource_;
};

} // namespace steward
