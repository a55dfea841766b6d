#pragma once
// TRepKarta: the printed outpatient card of an animal, one A4 landscape page (10 mm margins): a page
// header with "АМБУЛАТОРНАЯ КАРТА" and the card code as a Code 128 barcode in code set A, and a title
// band with thirteen rows of labels and values from dbo.VVV_Q_KARTSEE, each value over a line to write
// on. It prints even without a row (labels, lines and barcode with empty values). A card code the code
// set cannot carry prints without its barcode.

#include "vcl/Classes.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace print {
class TQuickRep;
class TQRBarcode;
class TQRBand;
} // namespace print
namespace common {
class TmySQL_Work;
}

namespace clientcards {

class TRepKarta : public vcl::TComponent {
public:
    explicit TRepKarta(vcl::TComponent* owner);
    ~TRepKarta() override;

    void SetRemoteServer(remote::TCustomRemoteServer* server);
    std::string IdKart;
    print::TQuickRep& QuickRep() { return *report_; }
    print::TQRBarcode& Barcode() { return *barcode_; }
    print::TQRBand& PageHeader() { return *header_; }
    print::TQRBand& Title() { return *title_; }
    data::TClientDataSet& qKartSee() { return *card_; }

    // Opens the card's row; a failure is shown by the SQL worker and the report prints empty values.
    void LoadCard();
    // The barcode's text, unless the code set cannot carry it.
    void SetBarcodeText(const std::string& text);
    // What the caller does: load, title "Амбулаторная карта", the barcode of the card code, preview.
    void ShowPreview();
    void QuickRepBeforePrint();
    void QuickRepAfterPreview();

private:
    std::unique_ptr<data::TClientDataSet> card_;
    common::TmySQL_Work* worker_;
    print::TQuickRep* report_;
    print::TQRBand* header_;
    print::TQRBand* title_;
    print::TQRBarcode* barcode_;
};

} // namespace clientcards
