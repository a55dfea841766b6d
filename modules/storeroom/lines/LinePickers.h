#pragma once
// The pickers through which the document editor adds lines, each made once in the editor's panel:
//
//   Tnew_Sp_Materials  the materials catalogue of a supplier receipt. After the catalogue's own key
//       handling, Enter on a material enters it (EnterGoods): the goods entry window for the row's
//       combination fills the editor's new-line record (the document, the clinic, a key of its own for
//       every good entered, the material, the unit and the stock); OK stores it through the generic insert
//       of the document's lines, Cancel leaves no line. Then the editor's lines are refreshed.
//   TListSpMaterialsOnStock  the rests of the document's stock in units of account, per material and
//       unit (transfers and write-offs by reason). Enter on a rest opens the count editor in its panel
//       with the rest as the maximum; its "ОК" and the tool button "Списать все" run the editor's
//       write-offs (OnWriteOffOne, OnWriteOffAll).
//   Tfr_EditCountSpisMat  "Количество": above 0 and not above the maximum, else "Превышено допустимое
//       количество!" and "ОК" disabled.
//   Tfr_EditPriceOfMaterial  the purchase price with VAT and the VAT rate of a line.

#include "common/catalog/Tfr_SPRAV_MATERIALOV_NEW.h"

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <functional>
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
class TPanel;
class TRzToolButton;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace storeroom {

class Tnew_Sp_Materials : public common::Tfr_SPRAV_MATERIALOV_NEW {
public:
    explicit Tnew_Sp_Materials(vcl::TWinControl* owner);
    ~Tnew_Sp_Materials() override;

    data::TClientDataSet* Line = nullptr; // the editor's new-line record
    std::string DocumCode;
    std::string LinesClinicId;
    std::string PositionId;
    std::string DocumId;
    int StockId = 0;
    void SetConnection(remote::TCustomRemoteServer* server);
    // The editor's refresh of its lines ("Обновить").
    std::function<void()> RefreshLines;

    void GridKeyUp(vcl::TObject* sender, int& key, vcl::TShiftState shift) override;
    // The goods entry of the current catalogue row; true when a line was stored.
    bool EnterGoods();

private:
    std::unique_ptr<common::TmySQL_Work> executor_;
    remote::TCustomRemoteServer* connection_ = nullptr;
};

class Tfr_EditCountSpisMat : public vcl::TFrame {
public:
    explicit Tfr_EditCountSpisMat(vcl::TComponent* owner);
    ~Tfr_EditCountSpisMat() override;

    void SetMaximum(double maximum);
    double Maximum() const { return maximum_; }
    void SetValue(double value);
    // The typed quantity (0 when it is no number).
    double Value() const;
    bool Valid() const;

    vcl::TEdit* edCount = nullptr;
    vcl::TLabel* lbMessage = nullptr;
    vcl::TButton* btnOk = nullptr;
    vcl::TButton* btnCancel = nullptr;

private:
    void Check();
    double maximum_ = 0;
};

class TListSpMaterialsOnStock : public vcl::TFrame {
public:
    explicit TListSpMaterialsOnStock(vcl::TComponent* owner);
    ~TListSpMaterialsOnStock() override;

    std::string ClinicId;
    int StockId = 0;
    void SetConnection(remote::TCustomRemoteServer* server);
    void LoadRests();
    // Loads again, keeping the current row.
    void ReloadRests();
    data::TClientDataSet& Rests() { return *clRealRests_; }
    // Enter on a rest: the count editor with the rest as its maximum.
    void OpenCountEditor();
    void HideCountEditor();
    void SetProgress(int percent);
    void ShowProgress(bool visible);

    std::function<void()> OnWriteOffOne; // the count editor's "ОК"
    std::function<void()> OnWriteOffAll; // "Списать все"

    vcl::TDBGridEh* gridRests = nullptr;
    vcl::TPanel* pnEditor = nullptr;
    Tfr_EditCountSpisMat* CountEditor = nullptr;
    vcl::TPanel* pnProgress = nullptr;
    vcl::TLabel* lbProgress = nullptr;
    vcl::TRzToolButton* btnWriteOffAll = nullptr;

private:
    remote::TCustomRemoteServer* connection_ = nullptr;
    std::unique_ptr<common::TmySQL_Work> work_;
    std::unique_ptr<data::TClientDataSet> clRealRests_;
    std::unique_ptr<data::TDataSource> ds_;
};

// The price correction's record: what the frame edits and whether the user changed it.
struct TPriceCorrection {
    std::string idglobal_clinic;
    std::string gl_id_position;
    double price_withTax = 0;
    double value_tax = 0;
    bool Edited = false;
};

class Tfr_EditPriceOfMaterial : public vcl::TFrame {
public:
    explicit Tfr_EditPriceOfMaterial(vcl::TComponent* owner);
    ~Tfr_EditPriceOfMaterial() override;

    void Load(const TPriceCorrection& record);
    // The record with the typed values; Edited when the user changed one.
    TPriceCorrection Record() const;

    std::function<void()> OnOk;
    std::function<void()> OnCancel;

    vcl::TEdit* edPrice = nullptr; // "Цена с НДС"
    vcl::TEdit* edTax = nullptr;   // "НДС"
    vcl::TButton* btnOk = nullptr;
    vcl::TButton* btnCancel = nullptr;

private:
    TPriceCorrection record_;
    bool loading_ = false;
};

} // namespace storeroom
