#pragma once
// Tfr_InsNewMaterialNV: "Ввод товара в накладную", one line of a receipt invoice. The opener sets the
// login, the document code, the clinic (of the variant prices), the material-unit combination and the
// connection, calls LoadMaterialComb and LoadUserSettings, hands it the invoice line record (in insert
// state) and shows its form modally: OK after "Сохранить", Cancel after "Отмена".
//
// The record and its arithmetic are TGoodsEntry (GoodsEntry.h): the price box shows the field of the way
// the VAT switch and "вид расчета" choose, the two result labels the fields the way computes. A new way
// keeps the typed number. After each recalculation the sale price of the combination is checked against the
// purchase ("Необходимо скорректировать цену продажи в прайсе!") and the prices of every price category are
// read again for the new purchase price; Enter on a category that needs it opens the sale-price change
// (Tfr_changePrice) with its proposal. F3 in the producer opens refbooks' producers.
//
// "Сохранить" refuses a quantity that is not above 0; otherwise it copies COUNTS, SN, DE (empty: NULL),
// COUNTLABELS, VALUE_TAX, idproisv and PRICE_INPUT (always without VAT, as a currency value) into a line
// that is being inserted and posts it, and stores the two settings of the user in the current clinic.

#include "modules/storeroom/goods/GoodsEntry.h"

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>
#include <vector>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TButton;
class TComboBox;
class TDBGridEh;
class TEdit;
class TLabel;
class TRadioButton;
class TRadioGroup;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace storeroom {

// The ids of the two settings of the goods entry.
extern const char* const kSettingIncludesVat;
extern const char* const kSettingKind;

class Tfr_InsNewMaterialNV : public vcl::TFrame {
public:
    explicit Tfr_InsNewMaterialNV(vcl::TComponent* owner);
    ~Tfr_InsNewMaterialNV() override;

    std::string Login;
    std::string DocumCode;
    std::string ClinicId;
    int CombId = 0;
    void SetServer(remote::TCustomRemoteServer* server);
    // The invoice line the entry fills (the opener's, in insert state).
    data::TClientDataSet* Line = nullptr;

    void LoadMaterialComb();
    void LoadUserSettings();
    void Save();
    void Cancel();

    TGoodsEntry& Record() { return record_; }
    // The price box's way chosen in the controls.
    bool IncludesVat() const;
    TPriceKind Kind() const;
    // A user setting of this login in the current clinic ("" when unread).
    std::string ReadSetting(const char* parameter);
    void WriteSetting(const char* parameter, const std::string& value);
    // The sale-price correction of the current variant-price row (Enter in its grid).
    void CorrectSalePrice();
    // Shows the record in the controls.
    void ShowRecord();

    data::TClientDataSet& Combination() { return *clCombSVCSv_; }
    data::TClientDataSet& VariantPrices() { return *clListCategorPricesSee_; }
    data::TClientDataSet& Taxes() { return *spTX_; }
    data::TClientDataSet& Producers() { return *clspListProisv_; }

    vcl::TLabel* lbMaterial = nullptr;
    vcl::TLabel* lbUnit = nullptr;
    vcl::TEdit* cxDBTextEdit1 = nullptr;  // quantity
    vcl::TRadioButton* rbIncludes = nullptr;
    vcl::TRadioButton* rbExcludes = nullptr;
    vcl::TRadioGroup* rgKind = nullptr;   // "вид расчета"
    vcl::TLabel* lbPriceInput = nullptr;  // "Цена входная"
    vcl::TEdit* cxDBCalcEdit1 = nullptr;  // the price box
    vcl::TComboBox* cxDBLookupComboBox1 = nullptr; // the VAT rate
    vcl::TLabel* Label13 = nullptr;
    vcl::TLabel* cxDBLabel6 = nullptr;
    vcl::TLabel* Label14 = nullptr;
    vcl::TLabel* cxDBLabel5 = nullptr;
    vcl::TEdit* cxDBTextEdit5 = nullptr;  // serial number
    vcl::TEdit* cxDBDateEdit1 = nullptr;  // expiry date
    vcl::TEdit* cxDBTextEdit7 = nullptr;  // labels
    vcl::TComboBox* cxDBLookupComboBox2 = nullptr; // producer
    vcl::TLabel* cxDBLabel7 = nullptr;    // the purchase price
    vcl::TLabel* lbWarning = nullptr;
    vcl::TDBGridEh* gridPrices = nullptr;
    vcl::TButton* btnHistory = nullptr;
    vcl::TButton* btnSave = nullptr;
    vcl::TButton* btnCancel = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_InsNewMaterialNV>& Methods();
    void btnSaveClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
    void btnHistoryClick(vcl::TObject* Sender);

private:
    void ApplyWay();
    void Recalculate();
    void LoadTaxes();
    void LoadProducers();
    void LoadVariantPrices();
    void ReadCombination();
    void OpenProducers();
    void CloseWith(int result);
    std::string SettingBatch(const char* parameter) const;

    TGoodsEntry record_;
    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<common::TmySQL_Work> work_;
    std::unique_ptr<data::TClientDataSet> clCombSVCSv_, spTX_, clspListProisv_, clListCategorPricesSee_;
    std::unique_ptr<data::TDataSource> dsPrices_;
    std::vector<int> taxKeys_;
    std::vector<std::string> producerKeys_;
    bool showing_ = false;
    std::string refusal_;
};

} // namespace storeroom
