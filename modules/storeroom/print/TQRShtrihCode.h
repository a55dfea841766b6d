#pragma once
// TQRShtrihCode: the sticky labels of the materials of one stock document, four columns of 179 x 80
// pixels on A4 portrait pages with 10 mm margins. Each position prints as many labels as its
// COUNTLABELS (none for 0 or empty); a label shows, from the top, the branch's print requisites, the
// barcode of the position id (Code 128 in code set A, module 1 pixel, bars 25 pixels high), the
// position id and the label text: the material's name, "-" and the unit when the material has one, the
// quantity and the number of labels in brackets ("Бинт-шт 3( 2)").
//
// LoadLabels builds the label rows in _TEMP_NAKL under a key of this print alone (two prints at the same
// moment never mix or empty each other's rows), reads them back and deletes them by the key; the
// working barcode of the title band then draws each row's picture into its IM, which is kept locally.
// LoadHeader puts the requisites (listfilials.rekprint) of the branch "IDF" of HKLM
// "SOFTWARE\CORVALT\MAIN" into the labels' top line: no key (or no value) leaves the line as it is, no
// branch row empties it.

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
class TQRBand;
class TQRBarcode;
class TQRLabel;
} // namespace print
namespace common {
class TmySQL_Work;
}

namespace storeroom {

class TQRShtrihCode : public vcl::TComponent {
public:
    static constexpr int kColumns = 4;
    static constexpr int kLabelWidth = 179; // pixels at 96 dpi
    static constexpr int kLabelHeight = 80;

    explicit TQRShtrihCode(vcl::TComponent* owner);
    ~TQRShtrihCode() override;

    void SetRemoteServer(remote::TCustomRemoteServer* server);
    std::string DocumentCode;
    // The document's clinic; its lines only (empty: the lines of the code in any clinic).
    std::string ClinicId;

    void LoadHeader();
    void LoadLabels();
    // The opener's steps after LoadLabels: the working barcode is removed before the preview.
    void RemoveWorkingBarcode();
    // Title, labels, the working barcode removed, the preview.
    void ShowPreview(const std::string& title);

    // The label batch of the positions read under the print's key (one INSERT per label, the text's
    // quotes doubled), ending with the select of the print's rows.
    static std::string LabelBatch(data::TClientDataSet& positions, const std::string& key);

    print::TQuickRep& QuickRep() { return *report_; }
    print::TQRBand& TitleBand() { return *title_; }
    print::TQRBand& DetailBand() { return *detail_; }
    print::TQRBarcode* WorkingBarcode() const { return barcode_; }
    print::TQRLabel& TopLine() { return *requisites_; }
    data::TClientDataSet& qLabels() { return *labels_; }
    common::TmySQL_Work& Work() { return *work_; }

private:
    std::unique_ptr<data::TClientDataSet> labels_;
    common::TmySQL_Work* work_;
    print::TQuickRep* report_;
    print::TQRBand* title_;
    print::TQRBand* detail_;
    print::TQRBarcode* barcode_;
    print::TQRLabel* requisites_;
};

} // namespace storeroom
