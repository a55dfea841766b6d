/*
 * Lays out and previews the outpatient card of one animal. The constructor builds the whole page
 * once, from a table of cells, and binds the value fields to one dataset; LoadCard later fills
 * that dataset for IdKart. The server and IdKart must be set before ShowPreview, which loads the
 * row, sets the barcode and opens the preview.
 */
#include "modules/clientcards/card/TRepKarta.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "print/Barcode.h"
#include "print/QuickRep.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"

namespace clientcards {

namespace {

using print::PixelsToMm;

// One label of a row and the field after it (empty field: a label alone).
struct Cell {
    // An empty label makes no label control, but the value still starts 1 mm after left +
    // labelWidth.
    const char* label;
    const char* field;
    double left, labelWidth, valueWidth; // millimetres
    bool boldValue = false;
    int valueSize = 10;
};

struct Row {
    std::vector<Cell> cells;
};

// The number of rows must stay 13, because the constructor divides the band height by it. The
// widest row ends at 175 + 16 + 1 + 85 = 277 mm, which is A4 landscape less its two 10 mm margins.
std::vector<Row> Rows() {
    return {
        {{{"", "IDKART", 0, 0, 80, true, 28}, {"Старый код карты:", "OldKartID", 90, 38, 60}, {"Дата:", "NewPole", 200, 14, 60}}},
        {{{"Кличка:", "ShortName", 0, 30, 120, true}, {"Дата рождения:", "DayRozhd", 160, 34, 80}}},
        {{{"Вид:", "Vid_name", 0, 30, 60}, {"Порода:", "Poroda_name", 95, 20, 80}, {"Пол:", "Polname", 200, 14, 60}}},
        {{{"Окрас:", "color_name", 0, 30, 150}}},
        {{{"№ микрочипа", "UNI_Cod", 0, 30, 90}, {"Татуировка/Клеймо", "UNI_TATU", 130, 40, 100}}},
        {{{"Отец:", "pf", 0, 30, 240}}},
        {{{"Мать:", "pm", 0, 30, 240}}},
        {{{"Заводчик:", "pz", 0, 30, 240}}},
        {{{"Код дисконтной карты владельца:", "ID_CLIENT", 0, 70, 80}}},
        {{{"Ф.И.О. владельца:", "NCLIENTA", 0, 40, 230, true}}},
        {{{"Адрес:", "ADRESS", 0, 30, 240}}},
        {{{"Телефон домашний:", "Tel_dom", 0, 40, 80}, {"Мобильный:", "Tel_sot", 130, 26, 80}}},
        {{{"Рабочий:", "Tel_rab", 0, 30, 60}, {"Факс:", "Fax", 95, 14, 60}, {"E-mail:", "Email", 175, 16, 85}}},
    };
}

} // namespace

TRepKarta::TRepKarta(vcl::TComponent* owner)
    : vcl::TComponent(owner), card_(std::make_unique<data::TClientDataSet>("qKartSee")) {
    // The worker and the report get this component as owner, which frees them; the dataset is held
    // by card_ instead.
    worker_ = new common::TmySQL_Work(this);
    report_ = new print::TQuickRep(this);
    auto& page = report_->Page();
    page.PaperSize = print::A4;
    page.Orientation = print::poLandscape;
    page.LeftMargin = page.TopMargin = page.RightMargin = page.BottomMargin = 10;
    report_->SetPrintIfEmpty(true);
    report_->SetDataSet(card_.get());
    const double width = page.PageWidth() - page.LeftMargin - page.RightMargin;

    header_ = report_->AddBand(print::rbPageHeader, PixelsToMm(91));
    header_->SetName("PageHeaderBand1");
    auto* caption = header_->Add<print::TQRLabel>(0, 2, width, 10);
    caption->SetName("QRLabel1");
    caption->SetCaption("АМБУЛАТОРНАЯ КАРТА");
    caption->Font().SetName("Arial");
    caption->Font().SetSize(20);
    caption->Font().SetStyle(vcl::fsBold);
    caption->SetAlignment(vcl::taCenter);
    caption->SetAlignToBand(true);
    barcode_ = header_->Add<print::TQRBarcode>(width - 80, 2, 80, PixelsToMm(50) + 5);
    barcode_->SetName("QRBarcode1");
    barcode_->SetKind(print::TBarcodeKind::Code128A);
    barcode_->SetModuleWidth(PixelsToMm(1));
    barcode_->SetShowText(true);
    barcode_->Font().SetName("Arial");

    title_ = report_->AddBand(print::rbTitle, PixelsToMm(624));
    title_->SetName("TitleBand1");
    // Gives 624 / 13 = 48 pixels to a row, converted to millimetres.
    const double rowHeight = PixelsToMm(624) / 13;
    int n = 0;
    for (const auto& row : Rows()) {
        // The 2 mm offset leaves room for the tall card code, which starts 2 mm above its row's
        // top and so at 0 in the first row.
        const double top = n * rowHeight + 2;
        for (const auto& cell : row.cells) {
            if (*cell.label) {
                auto* label = title_->Add<print::TQRLabel>(cell.left, top + 3, cell.labelWidth, 5);
                label->SetCaption(cell.label);
                label->Font().SetName("Arial");
                label->Font().SetSize(10);
                label->Font().SetStyle(vcl::fsBold);
            }
            const double valueLeft = cell.left + cell.labelWidth + 1;
            // Values of either height end at top + 8, where the line is drawn. A 5 mm value starts
            // at top + 3, level with its label, and the 10 mm one for size 28 starts at top - 2.
            const double valueHeight = cell.valueSize > 10 ? 10 : 5;
            auto* value = title_->Add<print::TQRDBText>(valueLeft, top + 8 - valueHeight, cell.valueWidth, valueHeight);
            // The name comes from the field, so a field may appear only once in Rows: component
            // names must be unique within an owner.
            value->SetName(std::string("QRDB") + cell.field);
            value->SetDataSet(card_.get());
            value->SetDataField(cell.field);
            value->Font().SetName("Arial");
            value->Font().SetSize(cell.valueSize);
            if (cell.boldValue) value->Font().SetStyle(vcl::fsBold);
            auto* line = title_->Add<print::TQRShape>(valueLeft, top + 8, cell.valueWidth, 1);
            line->SetShape(print::qrsHorLine);
        }
        ++n;
    }
}

// Defined here because the header only forward-declares the dataset, and unique_ptr needs the
// complete type to delete it.
TRepKarta::~TRepKarta() = default;

void TRepKarta::SetRemoteServer(remote::TCustomRemoteServer* server) { worker_->SetRemoteServer(server); }

// Through the provider "dsQVTOOTHSOST" that every session prepares: a dataset made under that name
// itself would look for "dsdsQVTOOTHSOST", which the server never makes (a component of the name exists).
void TRepKarta::LoadCard() {
    // Closed first so that a second call with another IdKart does not go on showing the earlier
    // row.
    card_->Close();
    worker_->OpenQuery("SELECT * FROM VVV_Q_KARTSEE WHERE IDKART=" + common::TmySQL_Work::Quoted(IdKart) + ";",
                       "QVTOOTHSOST", *card_);
    worker_->ShowErrors();
}

void TRepKarta::SetBarcodeText(const std::string& text) {
    try {
        // Called only for its check: the result is dropped, and a text the code set cannot carry,
        // such as one with lowercase letters, throws before the barcode is touched.
        print::EncodeBarcode(print::TBarcodeKind::Code128A, text);
        barcode_->SetText(text);
        barcode_->SetEnabled(true);
    } catch (const print::EBarcodeError&) {
        // Clears and hides the barcode, so the code of a card shown earlier cannot be printed on
        // this one.
        barcode_->SetText("");
        barcode_->SetEnabled(false);
    }
}

// Puts the default cursor back, so that a wait cursor set before the preview does not stay over
// it.
void TRepKarta::QuickRepBeforePrint() { vcl::Screen->SetCursor(vcl::crDefault); }
void TRepKarta::QuickRepAfterPreview() { vcl::Screen->SetCursor(vcl::crDefault); }

void TRepKarta::ShowPreview() {
    LoadCard();
    report_->SetReportTitle("Амбулаторная карта");
    // The text comes from IdKart and not from the loaded row, so the barcode is there even when
    // the query finds nothing.
    SetBarcodeText(IdKart);
    QuickRepBeforePrint();
    report_->Preview();
    QuickRepAfterPreview();
}

} // namespace clientcards
