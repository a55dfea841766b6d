#pragma once
// Numbered blanks, shown by both module windows:
//   Tfr_newblanks   the series of blanks (BB_BLSER) and "Создать серию" through the dialog Tfr_blsakas
//                   ("Создание серии бланков"); a series the database refuses is reported and not listed
//   TFrBlankKvoFin  receipts of the state form with a chosen clinic's name and address: a preview of one
//                   with the number "____", and receipts S .. S + C - 1 printed one job each, without
//                   preview (none for C < 1)
//   TqrKvitan       the receipt: A5 landscape, 10 mm margins, the receipt and its counterfoil side by side

#include "print/QuickRep.h"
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
class TDBEdit;
class TDBGridEh;
class TMenuItem;
class TRzToolButton;
class TSpinEdit;
} // namespace vcl

namespace common {

class TmySQL_Work;

class TqrKvitan : public print::TQuickRep {
public:
    explicit TqrKvitan(vcl::TComponent* owner);
    // The receipt's filled parts, [0] on the receipt, [1] on the counterfoil.
    print::TQRLabel* OrgName[2] = {};
    print::TQRLabel* OrgAddress[2] = {};
    print::TQRLabel* Number[2] = {};
    print::TQRLabel* Year[2] = {};
};

class Tfr_blsakas : public vcl::TFrame {
public:
    // A plain form owner is sized to the frame plus 10 by 20 and captioned "Создание серии бланков".
    explicit Tfr_blsakas(vcl::TComponent* owner);
    vcl::TDBEdit* edSer = nullptr;   // "Серия:" nser
    vcl::TDBEdit* edCount = nullptr; // "Тираж:" tircount
    vcl::TButton* btnOk = nullptr;
    vcl::TButton* btnCancel = nullptr;
    data::TDataSource* DataSource = nullptr;
};

class Tfr_newblanks : public vcl::TFrame {
public:
    explicit Tfr_newblanks(vcl::TComponent* owner);
    ~Tfr_newblanks() override;

    vcl::TDBGridEh* DBGridEh1 = nullptr; // "Список серий"
    vcl::TDBGridEh* DBGridEh2 = nullptr; // "Список бланков: ", bound to no data
    vcl::TMenuItem* N2 = nullptr;        // "Создать и напечатать серию бланков": no action
    vcl::TMenuItem* N6 = nullptr;        // "Серия" / "Создать серию"
    vcl::TMenuItem* N8 = nullptr;        // "Серия" / "Резервирование номеров бланков": no action
    vcl::TMenuItem* N9 = nullptr;        // pop-up "Печать бланков"
    data::TClientDataSet* clSeries = nullptr;
    remote::TCustomRemoteServer* RemoteServer = nullptr; // the window's

    void LoadSeries();
    void CreateSeries();
    // Asks the number ("Требуемое число", "0"); nothing follows.
    void N9Click();

private:
    TmySQL_Work* work_ = nullptr;
};

class TFrBlankKvoFin : public vcl::TFrame {
public:
    explicit TFrBlankKvoFin(vcl::TComponent* owner);
    ~TFrBlankKvoFin() override;

    vcl::TDBGridEh* DBGridEh1 = nullptr; // "Список клиник"
    vcl::TSpinEdit* seStart = nullptr;   // "Стартовый номер"
    vcl::TSpinEdit* seCount = nullptr;   // "Число квитанций:"
    vcl::TSpinEdit* seYear = nullptr;    // "Год:"
    vcl::TRzToolButton* BtnPrintPreview = nullptr;
    vcl::TRzToolButton* BtnPrint = nullptr;
    data::TClientDataSet* clClinics = nullptr;
    TqrKvitan* Receipt = nullptr; // the preview's
    remote::TCustomRemoteServer* RemoteServer = nullptr;

    // Where a receipt goes without preview; the printer by default (print::PrintReport).
    std::function<void(const print::TQRPreparedReport& report, const std::string& title)> PrintJob;

    void LoadClinics();
    void FillReceipt(TqrKvitan& report, const std::string& number);
    void BtnPrintPreviewClick();
    void BtnPrintClick();
};

} // namespace common
