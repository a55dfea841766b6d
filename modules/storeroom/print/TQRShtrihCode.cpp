// The materials' labels of a stock document (TQRShtrihCode.h).

#include "modules/storeroom/print/TQRShtrihCode.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "os/TRegistry.h"
#include "print/Barcode.h"
#include "print/QuickRep.h"
#include "rtl/Exception.h"

namespace storeroom {

namespace {

using common::TmySQL_Work;
using print::PixelsToMm;

void Centred(print::TQRPrintable& e) {
    e.Font().SetName("Arial");
    e.Font().SetSize(5);
    e.SetAlignment(vcl::taCenter);
}

} // namespace

TQRShtrihCode::TQRShtrihCode(vcl::TComponent* owner)
    : vcl::TComponent(owner), labels_(std::make_unique<data::TClientDataSet>("qLabels")) {
    // This component is the owner of both objects and frees them, so the raw pointers are not
    // deleted in the destructor.
    work_ = new TmySQL_Work(this);
    report_ = new print::TQuickRep(this);
    auto& page = report_->Page();
    page.PaperSize = print::A4;
    page.Orientation = print::poPortrait;
    page.LeftMargin = page.TopMargin = page.RightMargin = page.BottomMargin = 10;
    page.Columns = kColumns;
    page.ColumnSpace = 0;
    report_->SetDataSet(labels_.get());
    report_->SetPrintIfEmpty(false);
    // At 96 dpi 179 pixels are about 47.4 mm, so four columns take some 189.4 mm of the 190 mm
    // between the margins of an A4 page. A label even one pixel wider would not fit four times.
    const double width = PixelsToMm(kLabelWidth);

    title_ = report_->AddBand(print::rbTitle, 8);
    title_->SetName("TitleBand1");
    auto* caption = title_->Add<print::TQRSysData>(0, 1, page.PageWidth() - 20, 6);
    caption->SetName("QRSysData1");
    caption->SetData(print::qrsReportTitle);
    caption->Font().SetName("Arial");
    caption->Font().SetSize(10);
    caption->SetAlignment(vcl::taCenter);
    caption->SetAlignToBand(true);
    // the working barcode draws the pictures; it never prints
    barcode_ = title_->Add<print::TQRBarcode>(0, 0, width, PixelsToMm(25));
    barcode_->SetName("asBarcode1");
    barcode_->SetKind(print::TBarcodeKind::Code128A);
    barcode_->SetModuleWidth(PixelsToMm(1));
    barcode_->SetShowText(false);
    barcode_->SetEnabled(false);

    detail_ = report_->AddBand(print::rbDetail, PixelsToMm(kLabelHeight));
    detail_->SetName("DetailBand1");
    // The parts of a label stand one below the other, in pixels: requisites 1 to 10, barcode 11 to
    // 36, position id 37 to 46, text 47 to 79, within the 80 of the band. A part that grows has to
    // push down those below it.
    requisites_ = detail_->Add<print::TQRLabel>(0, PixelsToMm(1), width, PixelsToMm(9));
    requisites_->SetName("QRLabelRek");
    Centred(*requisites_);
    auto* picture =
        detail_->Add<print::TQRDBImage>(PixelsToMm(4), PixelsToMm(11), width - PixelsToMm(8), PixelsToMm(25));
    picture->SetName("QRDBImage1");
    picture->SetDataSet(labels_.get());
    picture->SetDataField("IM");
    // Unstretched, the picture keeps the one pixel per module it was drawn with, so the widths of
    // the bars stay in proportion.
    picture->SetStretch(false);
    picture->SetCenter(true);
    auto* id = detail_->Add<print::TQRDBText>(0, PixelsToMm(37), width, PixelsToMm(9));
    id->SetName("QRDBTextIDCOD");
    id->SetDataSet(labels_.get());
    id->SetDataField("IDCOD");
    Centred(*id);
    auto* text =
        detail_->Add<print::TQRDBText>(PixelsToMm(2), PixelsToMm(47), width - PixelsToMm(4), PixelsToMm(32));
    text->SetName("QRDBTextNMAT");
    text->SetDataSet(labels_.get());
    text->SetDataField("NMAT");
    text->SetWordWrap(true);
    Centred(*text);
}

TQRShtrihCode::~TQRShtrihCode() = default;

void TQRShtrihCode::SetRemoteServer(remote::TCustomRemoteServer* server) {
    work_->SetRemoteServer(server);
}

void TQRShtrihCode::LoadHeader() {
    int filial = 0;
    try {
        os::TRegistry registry(os::HKEY_LOCAL_MACHINE);
        if (!registry.OpenKeyReadOnly("SOFTWARE\\CORVALT\\MAIN")) return;
        filial = registry.ReadInteger("IDF");
    } catch (const rtl::Exception&) {
        return; // no value: the line stays
    }
    data::TClientDataSet branch("clExe");
    work_->OpenQuery("SELECT * FROM listfilials where idfilial=" + std::to_string(filial), "clExe", branch);
    // A set that did not open, a missing row and a missing column all give a null pointer here,
    // and the line is then emptied just as for a NULL value.
    const data::TField* rek = branch.Active() && !branch.IsEmpty() ? branch.FindField("rekprint") : nullptr;
    requisites_->SetCaption(rek && !rek->IsNull() ? rek->AsString() : std::string());
}

// Position 7 with COUNTLABELS 2 gives two equal INSERTs with IDCOD 7; a NULL, zero or negative
// count gives none. IM goes in as NULL and is filled later by LoadLabels. Without positions the
// batch is the select alone, which finds no rows under a new key.
std::string TQRShtrihCode::LabelBatch(data::TClientDataSet& positions, const std::string& key) {
    const std::string k = TmySQL_Work::Quoted(key);
    std::string batch;
    for (positions.First(); !positions.Eof(); positions.Next()) {
        const data::TField& count = positions.FieldByName("COUNTLABELS");
        const int labels = count.IsNull() ? 0 : count.AsInteger();
        const std::string id = positions.FieldByName("ID_POSITION").AsString();
        const std::string text = positions.FieldByName("NMAT").AsString();
        for (int i = 0; i < labels; ++i)
            batch += " INSERT INTO [_TEMP_NAKL] (IDCOD, COUNTLABELS, NMAT, IM, IDPRINT) VALUES (" + id + "," +
                     std::to_string(labels) + "," + TmySQL_Work::QuotedN(text) + ", NULL, " + k + ") \r\n";
    }
    return batch + " SELECT IDCOD, COUNTLABELS, NMAT, IM FROM [_TEMP_NAKL] WHERE IDPRINT=" + k +
           " ORDER BY IDCOD;";
}

void TQRShtrihCode::LoadLabels() {
    LoadHeader();
    data::TClientDataSet positions("clExe");
    std::string where = " WHERE dbo.AA_D_MATERDOCUMS.DOCUM_CODE=" + TmySQL_Work::QuotedN(DocumentCode);
    if (!ClinicId.empty())
        where += " AND dbo.AA_D_MATERDOCUMS.idglobal_clinic=" + TmySQL_Work::Quoted(ClinicId);
    // The server puts NMAT together: a NULL unit makes '-' + unit NULL as well, so ISNULL drops
    // the dash with it. The left joins keep positions that have no material or unit row.
    work_->OpenQuery(
        TmySQL_Work::Lines(
            {" SELECT    ", " [dbo].[AA_D_MATERDOCUMS].[ID_POSITION],  ",
             " [dbo].[AA_D_MATERDOCUMS].[COUNTLABELS],  ",
             " ISNULL([dbo].[SVC_MATERIALS].[NameMaterial], '')+    ",
             " ISNULL('-'+[dbo].[AA_D_EDISMLIST].[N_EDISM], '')  ", "+' '+",
             " +CAST([dbo].[AA_D_MATERDOCUMS].[COUNTS] as varchar(10)) ",
             " +'( '+ CAST ([dbo].[AA_D_MATERDOCUMS].[COUNTLABELS] as varchar(10)) ", " +')' AS NMAT ",
             " FROM dbo.AA_D_MATERDOCUMS                ", " LEFT JOIN SVC_MATERIALS   ON             ",
             " SVC_MATERIALS.ID_SVC_MATERIALS=          ", " dbo.AA_D_MATERDOCUMS.ID_SVC_MATERIALS    ",
             " LEFT JOIN dbo.AA_D_EDISMLIST ON          ",
             " [dbo].[AA_D_MATERDOCUMS].[ID_EDISM]=[dbo].[AA_D_EDISMLIST].[ID_E]", where,
             " ORDER BY dbo.AA_D_MATERDOCUMS.ID_POSITION"}),
        "clExe", positions);
    // Thrown before anything is inserted, so a failed read leaves no rows behind in _TEMP_NAKL.
    if (work_->ErrorCount() > 0) throw rtl::Exception(work_->GetErrorText());
    // the rows of this print only, taken away once read
    const std::string key = work_->NewGUID();
    work_->OpenQuery(LabelBatch(positions, key), "clExe", *labels_);
    // The errors are copied and cleared before the DELETE and thrown only after it, so the rows of
    // this print are taken away even when the batch failed, and the message is the batch's own.
    const std::string errors = work_->GetErrorText();
    work_->Errors().Clear();
    work_->ExecSQL("DELETE FROM [_TEMP_NAKL] WHERE IDPRINT=" + TmySQL_Work::Quoted(key) + ";");
    if (!errors.empty()) throw rtl::Exception(errors);
    // After RemoveWorkingBarcode there is nothing to draw with, so the rows then stay without
    // pictures.
    if (!barcode_) return;
    for (labels_->First(); !labels_->Eof(); labels_->Next()) {
        // the picture as wide as the symbol at one pixel a module, centred on the label
        const std::string id = labels_->FieldByName("IDCOD").AsString();
        // Encoded here only to learn the width. In Code 128 the start, each character and the
        // check take 11 modules and the stop 13, so the bars of id 12345 need 11 * 7 + 13 = 90
        // pixels of the picture field's 171.
        const auto symbol = print::EncodeBarcode(print::TBarcodeKind::Code128A, id);
        barcode_->SetBounds(0, 0, PixelsToMm(symbol.Columns), PixelsToMm(25));
        barcode_->SetText(id);
        vcl::TPicture picture;
        barcode_->SaveToPicture(picture, 96);
        labels_->Edit();
        labels_->FieldByName("IM").SetAsBytes(picture.SaveToBytes());
        labels_->Post();
    }
    labels_->First();
}

void TQRShtrihCode::RemoveWorkingBarcode() {
    // LoadLabels tests this pointer, so it has to become null together with the deletion; a second
    // call then deletes nothing.
    delete barcode_;
    barcode_ = nullptr;
}

void TQRShtrihCode::ShowPreview(const std::string& title) {
    // The labels must be loaded while the working barcode still exists, since it draws their
    // pictures. An exception from the loading leaves before the preview opens.
    report_->SetReportTitle(title);
    LoadLabels();
    RemoveWorkingBarcode();
    report_->Preview();
}

} // namespace storeroom
