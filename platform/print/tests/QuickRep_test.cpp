/*
 * Builds small reports in memory, lays them out with Prepare and compares the result with
 * positions worked out by hand in millimetres. The prepared report is read in two ways: Placements
 * gives named elements in millimetres, while Pages holds the drawing operations of each page in
 * tenths of a millimetre. Some tests go on to export PDF and PNG files into a temporary directory
 * and read them back, with zbarimg decoding the barcodes. The printing tests swap the process-wide
 * printer program and desktop handler, so they put the previous values back at the end.
 */
#include "print/QuickRep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "TestUtil.h"
#include "readers/Readers.h"
#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "os/Process.h"
#include "rtl/DateTime.h"
#include "rtl/Strings.h"

namespace print {
namespace {

using data::TFieldType;

// A file that cannot be opened yields an empty string, so a missing export shows up as a failed
// comparison or a page count of 0.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Counts page objects by plain text search, which relies on the PDF keeping its object
// dictionaries uncompressed and spelled with exactly one space. The page tree node "/Type /Pages"
// also contains the search text, so the twelfth character is compared to leave it out.
int CountPdfPages(const std::string& pdf) {
    int n = 0;
    for (size_t p = pdf.find("/Type /Page"); p != std::string::npos; p = pdf.find("/Type /Page", p + 1))
        if (pdf.compare(p, 12, "/Type /Pages") != 0) ++n;
    return n;
}

// Writes a screenshot for the documents when CORVALT_SCREENSHOTS names a folder.
void Screenshot(const TQRPreparedReport& rep, const std::string& name) {
    // With the variable unset no file is written, so an ordinary run leaves nothing outside the
    // test's own directory.
    if (const char* dir = std::getenv("CORVALT_SCREENSHOTS"))
        rep.ExportToPng(0, std::string(dir) + "/" + name, 48);
}

// Matches the whole text, not a part of it, and returns the first hit in drawing order. The
// pointer refers into the list, so the prepared report must outlive it.
const vcl::TDrawOp* FindText(const TDisplayList& ops, const std::string& text) {
    for (const auto& op : ops)
        if (op.Kind == vcl::TDrawKind::Text && op.Text == text) return &op;
    return nullptr;
}

// Turns display-list units into millimetres so they can be compared with the layout numbers: 170
// units are 17 mm.
double Mm(int units) {
    return UnitsToMm(units);
}

// The price-tag sheet: one tag per detail band, name, price with its display format, EAN-13 of the goods.
struct PriceTags : ::testing::Test {
    // Declared before the report that points to it, so it is destroyed after the report.
    data::TClientDataSet goods;
    TQuickRep rep{nullptr};
    TQRLabel* name = nullptr;
    TQRDBText* price = nullptr;
    TQRBarcode* code = nullptr;

    void SetUp() override {
        goods.FieldDefs().Add("NAME", TFieldType::ftString, 60);
        goods.FieldDefs().Add("PRICE", TFieldType::ftFloat);
        goods.FieldDefs().Add("EAN", TFieldType::ftString, 13);
        goods.CreateDataSet();
        const char* eans[] = {"4601234567893", "4607001234562", "4600000000008", "4601111111119",
                              "4602222222220", "4603333333331", "4604444444442"};
        // Prices run from 1234.5 to 1240.5 in steps of 1, so a test can tell records apart by
        // price alone.
        for (int i = 0; i < 7; ++i)
            goods.AppendRecord({rtl::Variant("Корм для кошек " + std::to_string(i + 1)),
                                rtl::Variant(1234.5 + i), rtl::Variant(std::string(eans[i]))});
        rep.SetDataSet(&goods);
        rep.SetReportTitle("Ценники");
        // The bottom margin is left at its default, which the page arithmetic in the tests takes
        // to be 10 mm.
        rep.Page().TopMargin = 10;
        rep.Page().LeftMargin = 15;
        auto* detail = rep.AddBand(rbDetail, 40);
        auto* frame = detail->Add<TQRShape>(0, 0, 70, 38);
        // Element names are carried into Placements, where the tests pick out "Frame" and "Price"
        // by them.
        frame->SetName("Frame");
        frame->Brush().SetStyle(vcl::bsClear);
        auto* nameText = detail->Add<TQRDBText>(2, 2, 66, 8);
        nameText->SetName("GoodsName");
        nameText->SetDataSet(&goods);
        nameText->SetDataField("NAME");
        price = detail->Add<TQRDBText>(2, 11, 40, 8);
        price->SetName("Price");
        price->SetDataSet(&goods);
        price->SetDataField("PRICE");
        price->SetMask("#,##0.00 р.");
        price->Font().SetSize(14);
        code = detail->Add<TQRBarcode>(38, 12, 31, 24);
        code->SetName("Code");
        code->SetKind(TBarcodeKind::EAN13);
        code->SetDataSet(&goods);
        code->SetDataField("EAN");
        code->SetModuleWidth(0.3);
        auto* footer = rep.AddBand(rbPageFooter, 8);
        auto* page = footer->Add<TQRSysData>(150, 1, 30, 6);
        page->SetName("PageNo");
        // The text is a prefix to the value: the second page prints "Страница 2".
        page->SetText("Страница ");
    }
};

TEST_F(PriceTags, TagsFlowOverPagesAtTheirMillimetrePlaces) {
    TQRPreparedReport out = rep.Prepare();
    EXPECT_DOUBLE_EQ(out.PageWidth, 210);
    EXPECT_DOUBLE_EQ(out.PageHeight, 297);
    // 297 - 10 - 10 - 8 (footer) leaves 269 mm: six tags of 40 mm, the seventh on page 2
    ASSERT_EQ(out.PageCount(), 2);
    std::vector<const TQRPlacement*> prices;
    for (const auto& p : out.Placements)
        if (p.Name == "Price") prices.push_back(&p);
    ASSERT_EQ(prices.size(), 7u);
    // Left is the 15 mm margin plus the element's 2 mm. Top is the 10 mm margin, 40 mm for each
    // earlier tag and the element's own 11 mm, giving 21, 61 and so on to 221.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(prices[i]->Page, 0);
        EXPECT_DOUBLE_EQ(prices[i]->Left, 17);
        EXPECT_DOUBLE_EQ(prices[i]->Top, 10 + 40 * i + 11);
    }
    // Seven tags would need 280 mm of the 269 available, so the last one starts again at the top
    // margin: 10 + 11 = 21.
    EXPECT_EQ(prices[6]->Page, 1);
    EXPECT_DOUBLE_EQ(prices[6]->Top, 21);

    // the display list agrees: the price text sits in its rectangle, formatted
    const vcl::TDrawOp* second = FindText(out.Pages[0], rtl::FormatFloat("#,##0.00 р.", 1235.5));
    ASSERT_NE(second, nullptr);
    EXPECT_DOUBLE_EQ(Mm(second->Rect.Left), 17);
    EXPECT_DOUBLE_EQ(Mm(second->Rect.Top), 61);
    EXPECT_DOUBLE_EQ(Mm(second->Rect.Width()), 40);
    EXPECT_DOUBLE_EQ(Mm(second->Rect.Height()), 8);
    EXPECT_EQ(second->FontSize, 14);
    // the frame of the first tag and the page number in the footer at the bottom margin
    const vcl::TDrawOp* frame = nullptr;
    // The frame is the first element added to the detail band, so the first rectangle on the page
    // belongs to the first tag.
    for (const auto& op : out.Pages[0])
        if (op.Kind == vcl::TDrawKind::Rectangle && !frame) frame = &op;
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Rect, vcl::Bounds(150, 100, 700, 380));
    const vcl::TDrawOp* pageNo = FindText(out.Pages[1], "Страница 2");
    ASSERT_NE(pageNo, nullptr);
    // The footer's 8 mm end at the bottom margin, not right after the last tag, so the number sits
    // at 280 mm even though page 2 holds a single tag.
    EXPECT_DOUBLE_EQ(Mm(pageNo->Rect.Top), 297 - 10 - 8 + 1);
    // the barcode bars start at the element's left edge, 0.3 mm a module
    const vcl::TDrawOp* bar = nullptr;
    for (const auto& op : out.Pages[0])
        if (op.Kind == vcl::TDrawKind::FillRect && !bar) bar = &op;
    ASSERT_NE(bar, nullptr);
    // 530 is the 15 mm margin plus the element's 38 mm, so no quiet zone is added inside the
    // element. EAN-13 opens with a guard bar one module wide, which makes the first bar 3 units.
    EXPECT_EQ(bar->Rect.Left, 530);
    EXPECT_EQ(bar->Rect.Width(), 3);
    EXPECT_EQ(bar->Rect.Top, 100 + 120);
}

TEST_F(PriceTags, RendersToPdfAndPngWhoseBarcodesDecode) {
    test::TempDir dir;
    TQRPreparedReport out = rep.Prepare();
    out.ExportToPdf(dir / "tags.pdf");
    std::string pdf = ReadFile(dir / "tags.pdf");
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_EQ(CountPdfPages(pdf), 2);
    out.ExportToPng(0, dir / "tags.png", 300);
    Screenshot(out, "report-price-tags.png");
    // Placed after the exports, so the PDF checks have already run on a machine without zbarimg.
    CORVALT_REQUIRE_PROGRAM("zbarimg");
    std::string codes = test::Zbar(dir / "tags.png");
    // These codes belong to records 1, 2, 3 and 6, which all lie on the first page, the one
    // exported. The seventh record's code is on page 2 and would not be found here.
    for (const char* ean : {"4601234567893", "4607001234562", "4600000000008", "4603333333331"})
        EXPECT_NE(codes.find(std::string("EAN-13:") + ean), std::string::npos) << codes;
}

TEST_F(PriceTags, ThreeColumnsFillRowsLeftToRight) {
    rep.Page().Columns = 3;
    rep.Page().LeftMargin = 10;
    rep.Page().RightMargin = 10;
    rep.Page().ColumnSpace = 3;
    rep.Bands()[0]->SetHeight(100); // two rows a page: seven tags give three rows, two pages
    TQRPreparedReport out = rep.Prepare();
    EXPECT_EQ(out.PageCount(), 2);
    std::vector<const TQRPlacement*> frames;
    for (const auto& p : out.Placements)
        if (p.Name == "Frame") frames.push_back(&p);
    ASSERT_EQ(frames.size(), 7u);
    const double col = (210 - 20 - 2 * 3) / 3.0; // 61.33 mm
    // Tags fill a row before moving down. The left edges are 10, 74.33 and 138.67 mm; for i = 6
    // the column is 0, the row (6 / 3) % 2 is 0 again and the page is 1, so the tag opens page 2.
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(frames[i]->Left, 10 + (i % 3) * (col + 3), 1e-9) << i;
        EXPECT_DOUBLE_EQ(frames[i]->Top, 10 + ((i / 3) % 2) * 100.0) << i;
        EXPECT_EQ(frames[i]->Page, i / 6) << i;
    }
    // A column count of zero is refused by Prepare, not by the assignment.
    rep.Page().Columns = 0;
    EXPECT_THROW(rep.Prepare(), EReportError);
}

TEST_F(PriceTags, PrintIfAndOnPrintDecideWhatPrints) {
    // The condition reads the data set's current record, so it depends on Prepare moving through
    // the records as it lays out bands. 1234.5, 1235.5 and 1236.5 pass; the four suppressed tags
    // take up no room, otherwise there would be a second page.
    rep.Bands()[0]->PrintIf = [&] { return goods.FieldByName("PRICE").AsFloat() < 1237; };
    // The handler gets the text after the display format has been applied and may change it in
    // place, so the prefix ends up before the formatted price.
    price->OnPrint = [](TQRPrintable*, std::string& text, bool&) { text = "≈ " + text; };
    TQRPreparedReport out = rep.Prepare();
    EXPECT_EQ(out.PageCount(), 1);
    int prices = 0;
    for (const auto& p : out.Placements)
        prices += p.Name == "Price";
    EXPECT_EQ(prices, 3);
    EXPECT_NE(FindText(out.Pages[0], "≈ " + rtl::FormatFloat("#,##0.00 р.", 1234.5)), nullptr);
}

TEST(QuickRep, CardPageOnA5LandscapeWithWrappedMemoImageAndGs1Code) {
    test::TempDir dir;
    // The bitmap has the same 4:3 shape as the 40 by 30 mm image element it is loaded into.
    vcl::TBitmap photo(40, 30);
    photo.Canvas().Brush().SetColor(vcl::clNavy);
    photo.Canvas().FillRect(vcl::Rect(0, 0, 40, 30));
    photo.SaveToFile(dir / "photo.bmp");

    TQuickRep rep(nullptr);
    rep.Page().PaperSize = A5;
    rep.Page().Orientation = poLandscape;
    rep.Page().LeftMargin = rep.Page().TopMargin = 12;
    // A fixed print date keeps the expected date text independent of the clock.
    rep.SetPrintDate(rtl::EncodeDate(2026, 12, 15).Value());
    auto* title = rep.AddBand(rbTitle, 20);
    auto* caption = title->Add<TQRLabel>(0, 0, 186, 10);
    caption->SetCaption("Карта пациента");
    caption->SetAlignment(vcl::taCenter);
    caption->Font().SetSize(16);
    auto* date = title->Add<TQRSysData>(0, 12, 60, 6);
    date->SetData(qrsDate);
    date->SetText("Дата: ");
    auto* line = title->Add<TQRShape>(0, 19, 186, 1);
    line->SetShape(qrsHorLine);
    // No data set is attached, so the detail band prints once. With the 20 mm title it takes 120
    // mm of the page's 148 mm height, leaving room for the margins on a single page.
    auto* detail = rep.AddBand(rbDetail, 100);
    auto* memo = detail->Add<TQRMemo>(0, 0, 60, 40);
    memo->SetName("Notes");
    memo->Lines() = {"Кличка: Барсик. Порода: британская короткошерстная, окрас голубой, возраст три года"};
    auto* image = detail->Add<TQRImage>(70, 0, 40, 30);
    image->SetName("Photo");
    image->Picture().LoadFromFile(dir / "photo.bmp");
    auto* code = detail->Add<TQRBarcode>(70, 40, 100, 30);
    code->SetKind(TBarcodeKind::GS1_128);
    code->SetText("(01)04601234567893(21)000123");
    code->SetModuleWidth(0.4);

    TQRPreparedReport out = rep.Prepare();
    ASSERT_EQ(out.PageCount(), 1);
    EXPECT_DOUBLE_EQ(out.PageWidth, 210);
    EXPECT_DOUBLE_EQ(out.PageHeight, 148);
    const TDisplayList& ops = out.Pages[0];
    ASSERT_NE(FindText(ops, "Дата: 15.12.2026"), nullptr);
    const vcl::TDrawOp* head = FindText(ops, "Карта пациента");
    ASSERT_NE(head, nullptr);
    // 120 is the left margin in units. Left-aligned text would start there, so a start more than
    // 30 mm further right shows that the alignment was applied.
    EXPECT_GT(head->Points[0].X, 120 + 300); // centred in the 186 mm line
    // the memo wraps inside its 60 mm, one line under another
    std::vector<const vcl::TDrawOp*> memoLines;
    // Each wrapped line is its own operation but carries the rectangle of the whole memo, so the
    // rectangle identifies the lines and Points[0] tells where each one sits. The top of 320 is
    // the 12 mm margin plus the 20 mm title.
    for (const auto& op : ops)
        if (op.Kind == vcl::TDrawKind::Text && op.Rect == vcl::Bounds(120, 320, 600, 400))
            memoLines.push_back(&op);
    ASSERT_GE(memoLines.size(), 3u);
    for (size_t i = 0; i < memoLines.size(); ++i) {
        // The text extent is in pixels at 96 to the inch, and 254 units make an inch: 226 pixels
        // come to about 598 units and fit in 600. The default font is right here because the
        // memo's font was not changed.
        EXPECT_LE(vcl::TextExtentOf(vcl::TFont(), memoLines[i]->Text).cx * 254 / 96, 600)
            << memoLines[i]->Text;
        if (i) {
            EXPECT_GT(memoLines[i]->Points[0].Y, memoLines[i - 1]->Points[0].Y);
        }
    }
    const vcl::TDrawOp* pic = nullptr;
    for (const auto& op : ops)
        if (op.Kind == vcl::TDrawKind::Picture) pic = &op;
    ASSERT_NE(pic, nullptr);
    EXPECT_DOUBLE_EQ(Mm(pic->Rect.Left), 82);
    EXPECT_DOUBLE_EQ(Mm(pic->Rect.Top), 32);
    EXPECT_DOUBLE_EQ(Mm(pic->Rect.Width()), 40);

    out.ExportToPdf(dir / "card.pdf");
    EXPECT_EQ(CountPdfPages(ReadFile(dir / "card.pdf")), 1);
    out.ExportToPng(0, dir / "card.png", 300);
    Screenshot(out, "report-card.png");
    CORVALT_REQUIRE_PROGRAM("zbarimg");
    std::string codes = test::Zbar(dir / "card.png");
    // The parentheses in the source text mark the application identifiers and are not encoded, so
    // the decoded data runs 01 straight into the 14-digit number.
    EXPECT_NE(codes.find("0104601234567893"), std::string::npos) << codes;
}

TEST(QuickRep, GroupsHeadersFootersTitleAndSummaryPrintInOrder) {
    data::TClientDataSet ds;
    ds.FieldDefs().Add("KIND", TFieldType::ftString, 10);
    ds.FieldDefs().Add("NAME", TFieldType::ftString, 10);
    ds.CreateDataSet();
    // Records of one kind stand next to each other, because a group ends when the expression's
    // value changes from one record to the next.
    for (auto [k, n] : {std::pair{"cat", "a"}, {"cat", "b"}, {"dog", "c"}})
        ds.AppendRecord({rtl::Variant(std::string(k)), rtl::Variant(std::string(n))});
    TQuickRep rep(nullptr);
    rep.SetDataSet(&ds);
    auto addText = [&](TQRBand* b, const std::string& field) {
        auto* t = b->Add<TQRDBText>(0, 0, 50, 5);
        t->SetDataSet(&ds);
        t->SetDataField(field);
    };
    auto* title = rep.AddBand(rbTitle, 10);
    title->Add<TQRLabel>(0, 0, 50, 5)->SetCaption("T");
    auto* header = rep.AddBand(rbGroupHeader, 6);
    header->SetExpression("KIND");
    addText(header, "KIND");
    auto* footer = rep.AddBand(rbGroupFooter, 6);
    footer->Add<TQRLabel>(0, 0, 50, 5)->SetCaption("end");
    // The group footer was added before the detail band yet prints after it: the kind of band sets
    // the order, not the order of the calls.
    header->SetFooterBand(footer);
    addText(rep.AddBand(rbDetail, 6), "NAME");
    rep.AddBand(rbSummary, 6)->Add<TQRLabel>(0, 0, 50, 5)->SetCaption("S");
    auto out = rep.Prepare();
    std::string seq;
    for (const auto& op : out.Pages[0])
        if (op.Kind == vcl::TDrawKind::Text) seq += op.Text + "|";
    // The change from cat to dog closes the first group before the new header prints, and the end
    // of the data closes the last group before the summary.
    EXPECT_EQ(seq, "T|cat|a|b|end|dog|c|end|S|");
}

TEST(QuickRep, NumberedLoopPrintsOnePagePerNumberWithoutCups) {
    test::TempDir dir;
    os::ScopedDataRoot root(dir.path);
    std::vector<std::string> opened;
    // Records the path instead of launching a viewer, and reports success to the caller.
    auto previous = os::SetDesktopHandler([&](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    std::string program = PrinterProgram();
    SetPrinterProgram("");

    TQuickRep rep(nullptr);
    rep.Page().PaperSize = A5;
    auto* detail = rep.AddBand(rbDetail, 60);
    auto* number = detail->Add<TQRLabel>(10, 10, 50, 8);
    // Both ends of the range are included, so 101 to 105 gives five pages. The callback sets the
    // caption for each number, and all pages go into one file that is opened once. The document
    // name contains a slash and dots, yet the file must still land under the data root.
    int pages = PrintNumbered(
        rep, 101, 105, [&](int n) { number->SetCaption("Квитанция № " + std::to_string(n)); },
        "Квитанции/..");
    EXPECT_EQ(pages, 5);
    ASSERT_EQ(opened.size(), 1u);
    std::string pdf = ReadFile(opened[0]);
    EXPECT_EQ(CountPdfPages(pdf), 5);
    EXPECT_TRUE(opened[0].find(dir.path.string()) == 0) << opened[0]; // kept under the data root

    // a repeat count with a forced new page does the same inside one report
    rep.SetRepeatCount(3);
    // Three repeats give three pages, so the forced break adds no blank page before the first
    // band.
    detail->SetForceNewPage(true);
    auto* no = detail->Add<TQRSysData>(10, 20, 30, 8);
    no->SetData(qrsDetailNo);
    auto out = rep.Prepare();
    EXPECT_EQ(out.PageCount(), 3);
    // The detail number restarts in this report and reaches 3 on the third page. The exact match
    // keeps the receipt caption from counting as a hit.
    EXPECT_NE(FindText(out.Pages[2], "3"), nullptr);
    SetPrinterProgram(program);
    // The handler holds a reference to the local list, so it must not stay installed once the test
    // returns.
    os::SetDesktopHandler(previous);
}

TEST(QuickRep, PrintsThroughThePrinterProgramWhenThereIsOne) {
    test::TempDir dir;
    // a stand-in for lp that keeps the job's title and file
    std::string lp = dir / "lp";
    {
        // The inner block closes the stream before the script is run; Linux refuses to execute a
        // file that is still open for writing.
        std::ofstream f(lp);
        // The script takes the title from the second argument and the file from the fourth, so the
        // order in which Print passes its arguments matters.
        f << "#!/bin/sh\necho \"$2\" > '" << (dir / "title") << "'\ncp \"$4\" '" << (dir / "job.pdf")
          << "'\n";
    }
    std::filesystem::permissions(lp, std::filesystem::perms::owner_all);
    std::string program = PrinterProgram();
    SetPrinterProgram(lp);
    TQuickRep rep(nullptr);
    rep.AddBand(rbDetail, 10)->Add<TQRLabel>(0, 0, 10, 5)->SetCaption("x");
    rep.SetReportTitle("Накладная");
    EXPECT_TRUE(rep.Print());
    SetPrinterProgram(program);
    // The files are read as soon as Print returns, which relies on it waiting for the program to
    // finish. The line break comes from echo.
    EXPECT_EQ(ReadFile(dir / "title"), "Накладная\n");
    EXPECT_EQ(CountPdfPages(ReadFile(dir / "job.pdf")), 1);
}

TEST(QuickRep, PreviewNavigatesAndZooms) {
    TQuickRep rep(nullptr);
    rep.SetRepeatCount(4);
    auto* d = rep.AddBand(rbDetail, 10);
    d->SetForceNewPage(true);
    d->Add<TQRLabel>(0, 0, 10, 5)->SetCaption("x");
    TQRPreview preview = rep.Preview();
    int changes = 0;
    preview.OnChange = [&](TQRPreview*) { ++changes; };
    EXPECT_EQ(preview.PageCount(), 4);
    EXPECT_EQ(preview.PageNumber(), 1);
    preview.Prior();
    EXPECT_EQ(preview.PageNumber(), 1);
    preview.Next();
    preview.Last();
    EXPECT_EQ(preview.PageNumber(), 4);
    preview.Next();
    EXPECT_EQ(preview.PageNumber(), 4);
    // Only real moves are reported: Next from 1 to 2 and Last from 2 to 4. Prior on the first page
    // and Next on the last change nothing and stay silent.
    EXPECT_EQ(changes, 2);
    // A4 at 96 pixels to the inch is 793.7 by 1122.5, rounded to whole pixels. At 50 percent the
    // same sums give 396.9 and 561.3, and 1588 is twice the full width, hence zoom 200.
    EXPECT_EQ(preview.PageSizePx(), (vcl::TSize{794, 1123}));
    preview.SetZoom(50);
    EXPECT_EQ(preview.PageSizePx(), (vcl::TSize{397, 561}));
    preview.ZoomToWidth(1588);
    EXPECT_EQ(preview.Zoom(), 200);
    // A PNG file starts with a non-text byte, so the readable letters begin at index 1.
    EXPECT_EQ(preview.PagePng().substr(1, 3), "PNG");
}

TEST(QuickRep, BadSetupRaisesClearErrors) {
    TQuickRep rep(nullptr);
    // Margins of 120 and 100 mm add up to more than the 210 mm page width and leave no room for a
    // band.
    rep.Page().LeftMargin = 120;
    rep.Page().RightMargin = 100;
    EXPECT_THROW(rep.Prepare(), EReportError);
    // Sensible margins are put back so that they cannot be the cause of the next error, which is
    // meant to come from the data set that was never opened.
    rep.Page().LeftMargin = rep.Page().RightMargin = 10;
    data::TClientDataSet closed;
    rep.SetDataSet(&closed);
    EXPECT_THROW(rep.Prepare(), EReportError);
    auto* band = rep.AddBand(rbDetail, 10);
    // Negative sizes are refused at the call that sets them, without waiting for Prepare.
    EXPECT_THROW(band->SetHeight(-1), EReportError);
    EXPECT_THROW(band->Add<TQRLabel>(0, 0, -5, 5), EReportError);
    // A report that was not prepared has no pages, so even page 0 is out of range for export.
    TQRPreparedReport empty;
    EXPECT_THROW(empty.ExportToPng(0, "/tmp/none.png"), EReportError);
}

} // namespace
} // namespace print
