// Report layouts from component streams (the stored price-tag layout), the page count, stretching
// bands and rich text.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

#include "TestUtil.h"
#include "readers/Readers.h"
#include "data/TClientDataSet.h"
#include "print/QuickRep.h"
#include "print/RichText.h"
#include "rtl/Strings.h"
#include "vcl/ComponentStream.h"
#include "vcl/ExtCtrls.h"

namespace print {
namespace {

// Writes page 0 as a picture only when CORVALT_SCREENSHOTS names a directory, so a plain run
// leaves no screenshots behind. No check depends on the picture.
void LayoutScreenshot(const TQRPreparedReport& rep, const std::string& name) {
    if (const char* dir = std::getenv("CORVALT_SCREENSHOTS"))
        rep.ExportToPng(0, std::string(dir) + "/" + name, 48);
}

// The result keeps the order of the display list and points into it, so the list must outlive the
// result. Tests that keep these pointers first hold the prepared report in a variable.
std::vector<const vcl::TDrawOp*> Texts(const TDisplayList& ops) {
    std::vector<const vcl::TDrawOp*> out;
    for (const auto& op : ops)
        if (op.Kind == vcl::TDrawKind::Text) out.push_back(&op);
    return out;
}

// Compares the whole text of an operation, not a part of it, and gives the first match in drawing
// order. A null result is what the tests use to show that a text is not on a page.
const vcl::TDrawOp* FindLayoutText(const TDisplayList& ops, const std::string& text) {
    for (const auto* op : Texts(ops))
        if (op->Text == text) return op;
    return nullptr;
}

// Gives the first placement of that name. An element printed for several rows, or split over
// pages, has several placements under one name, so tests that need the later ones walk Placements
// themselves.
const TQRPlacement* Placed(const TQRPreparedReport& rep, const std::string& name) {
    for (const auto& p : rep.Placements)
        if (p.Name == name) return &p;
    return nullptr;
}

// The loop variable is unsigned because a signed char of 0x80 or more could turn negative, and the
// shifted value would then index before the digits. A byte 0x9F gives "9F": 9 from the high half,
// 15 from the low.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// A tag layout as it is kept in the database: a panel with the template report, the page area,
// the tag and its elements, in the order their positions give them (3 tags of 227 x 151 pixels to a
// row, 4 rows to a page).
std::string TagLayoutText(const std::string& logoHex) {
    // The order of the objects is part of the contract: TagSheet finds them by position. 0 is the
    // template report, 1 the area, 2 the tag, 3 organisation, 4 name, 5 price, 6 price caption, 7
    // maker, 8 unit, 9 unit caption, 10 date, 11 date caption, 12 logo, 13 code and 14 barcode. An
    // object put in between shifts the ones after it and needs the numbers there changed.
    return R"(object CennicLayout: TPanel
  Width = 800
  Height = 700
  object qrTemplate: TQuickRep
    ReportTitle = 'Шаблон ценника'
  end
  object pnArea: TPanel
    Width = 718
    Height = 620
    object pnTag: TPanel
      Width = 227
      Height = 151
      object qrlOrg: TQRLabel
        Left = 4
        Top = 2
        Width = 219
        Height = 15
        Alignment = taCenter
        Caption = 'организация'
        Font.Height = -11
        Font.Name = 'Arial'
      end
      object qrlName: TQRLabel
        Left = 4
        Top = 18
        Width = 219
        Height = 32
        Caption = 'наименование'
        WordWrap = True
        Font.Height = -13
        Font.Name = 'Arial'
        Font.Style = [fsBold]
      end
      object qrlPrice: TQRLabel
        Left = 56
        Top = 52
        Width = 130
        Height = 26
        Caption = '0,00 руб.'
        Font.Height = -19
        Font.Name = 'Arial'
        Font.Style = [fsBold]
      end
      object qrlPriceCap: TQRLabel
        Left = 4
        Top = 58
        Width = 50
        Height = 15
        Caption = 'Цена:'
      end
      object qrlMaker: TQRLabel
        Left = 4
        Top = 80
        Width = 219
        Height = 15
      end
      object qrlUnit: TQRLabel
        Left = 40
        Top = 96
        Width = 60
        Height = 15
      end
      object qrlUnitCap: TQRLabel
        Left = 4
        Top = 96
        Width = 34
        Height = 15
        Caption = 'Ед.:'
      end
      object qrlDate: TQRLabel
        Left = 150
        Top = 96
        Width = 73
        Height = 15
        Alignment = taRightJustify
      end
      object qrlDateCap: TQRLabel
        Left = 110
        Top = 96
        Width = 38
        Height = 15
        Caption = 'Дата:'
      end
      object qrImgLogo: TQRImage
        Left = 190
        Top = 52
        Width = 32
        Height = 32
        Stretch = False
        Center = True
        Picture.Data = {)" +
           logoHex + R"(}
      end
      object qrlCode: TQRLabel
        Left = 4
        Top = 132
        Width = 80
        Height = 15
        Font.Height = -9
      end
      object qrBarcode: TQRBarcode
        Left = 96
        Top = 112
        Width = 127
        Height = 36
        BarcodeType = btCode128
        ModuleWidth = 0.25
        ShowText = False
        Text = '0'
      end
    end
  end
end
)";
}

// One row of the list to print. The count is how many tags the row gets; with 0 it takes no place
// on the sheet.
struct Material {
    std::string name, unit, maker, code;
    double price;
    int count;
};

// The tag sheet made from a read layout the way the price-tag screen makes it: one report of one
// title band per page, each tag a frame and copies of the layout's elements moved to the tag's place.
struct TagSheet {
    // The sheet owns its reports here, while the composite keeps plain pointers to them. Members
    // are destroyed in reverse order, so the composite goes before the reports it points to.
    std::vector<std::unique_ptr<TQuickRep>> pages;
    TQRCompositeReport composite{nullptr};

    TagSheet(vcl::TPanel& layout, const std::vector<Material>& list, bool barcodes) {
        // The area gives the space for tags and the tag gives the step between them, both in
        // pixels. Their sizes are read from the layout, so a stored layout with another tag size
        // changes the grid without a change here.
        auto* area = dynamic_cast<vcl::TControl*>(layout.Components(1));
        auto* tag = dynamic_cast<vcl::TControl*>(layout.Components(2));
        const int W = tag->Width(), H = tag->Height();
        // Whole tags only, by integer division: 718 / 227 gives 3 to a row and 620 / 151 gives 4
        // rows, so 12 to a page. The remaining pixels stay empty at the right and at the bottom.
        const int perRow = area->Width() / W, perPage = perRow * (area->Height() / H);
        auto templ = [&](int pos) { return dynamic_cast<TQRPrintable*>(layout.Components(pos)); };
        int total = 0;
        for (auto& m : list)
            total += m.count;
        // Rounds up, so a partly filled page still gets its report: 13 tags at 12 to a page give 1
        // + 1 = 2 pages, 12 tags give 1 and an empty list gives none.
        const int pageCount = total / perPage + (total % perPage ? 1 : 0);
        for (int i = 0; i < pageCount; ++i) {
            auto rep = std::make_unique<TQuickRep>(nullptr);
            rep->SetName("qrReport_" + std::to_string(i));
            // The single band is as tall as the whole tag area, so every row of tags fits inside
            // it and the tags are placed by offsets within the band.
            auto* band = rep->AddBand(rbTitle, PixelsToMm(area->Height()));
            band->SetName("qrBand_" + std::to_string(i));
            // The plain pointer is taken before the move empties rep. It stays valid afterwards,
            // because moving a unique_ptr, also when the vector grows, does not move the report
            // itself.
            composite.Reports().push_back(rep.get());
            pages.push_back(std::move(rep));
        }
        // Counts tags from 1 through the whole list and does not start again for a new material,
        // so tags of different materials follow one another without gaps.
        int k = 0;
        for (auto& m : list)
            for (int n = 0; n < m.count; ++n) {
                ++k;
                // Here p is the page from 0 and q the tag's number on that page from 1. Tag 12
                // gives p = 11 / 12 = 0 and q = 12; tag 13 gives p = 1 and q = 13 - 12 = 1.
                int p = (k - 1) / perPage, q = k - p * perPage;
                // Row and column both count from 1. For q = 12 with 3 to a row, r = 11 / 3 + 1 = 4
                // and c = 12 - 3 * 3 = 3. Taking 1 off before dividing keeps the last tag of a row
                // in its row.
                int r = (q - 1) / perRow + 1, c = q - (r - 1) * perRow;
                TQRBand* band = pages[static_cast<size_t>(p)]->Bands()[0];
                auto* frame = band->Add<TQRShape>(PixelsToMm((c - 1) * W), PixelsToMm((r - 1) * H),
                                                  PixelsToMm(W), PixelsToMm(H));
                // The frame is added to the band before the tag's elements, and the clear brush
                // leaves its inside unfilled, so it gives an outline only.
                frame->Brush().SetStyle(vcl::bsClear);
                // Starts after the template, the area and the tag itself, and ends with the
                // barcode at 14, which is left out when the sheet is made without barcodes.
                for (int pos = 3; pos <= 14; ++pos) {
                    if (pos == 14 && !barcodes) continue;
                    // The name joins the layout position and the running tag number, so it is
                    // unique over the whole sheet. The tests look elements up by it: qrLabel4_12
                    // is the material name on tag 12.
                    TQRPrintable* copy =
                        templ(pos)->CopyTo(band, "qrLabel" + std::to_string(pos) + "_" + std::to_string(k));
                    // The copy still has its template's place within the tag, in millimetres, so
                    // the tag's offset is added to it. For tag 12 that is two tag widths and three
                    // tag heights; the size does not change.
                    copy->SetBounds(copy->Left() + PixelsToMm((c - 1) * W),
                                    copy->Top() + PixelsToMm((r - 1) * H), copy->Width(), copy->Height());
                    // Labels at positions 6, 9 and 11 are not listed, so they keep the fixed
                    // captions copied from the layout. The logo at 12 is no label and is passed
                    // over here.
                    if (auto* l = dynamic_cast<TQRLabel*>(copy)) {
                        if (pos == 3) l->SetCaption("ООО \"Вет-Центр\"");
                        if (pos == 4) l->SetCaption(m.name);
                        if (pos == 5) l->SetCaption(rtl::FormatFloat("0.00", m.price) + " руб.");
                        if (pos == 7) l->SetCaption(m.maker);
                        if (pos == 8) l->SetCaption(m.unit);
                        if (pos == 10) l->SetCaption("15.12.2026");
                        if (pos == 13) l->SetCaption(m.code);
                    }
                    // The bars carry the same code that is printed as text at position 13, in
                    // place of the '0' kept in the layout.
                    if (auto* b = dynamic_cast<TQRBarcode*>(copy)) b->SetText(m.code);
                }
            }
    }
};

// Each test gets its own panel, filled from the stream by SetUp, so what one test does to the
// layout does not reach the next.
struct PriceTagLayout : ::testing::Test {
    vcl::TPanel layout{nullptr};

    void SetUp() override {
        // Comes before the layout is read, since the stream gives the report classes by name only.
        RegisterReportClasses();
        vcl::TBitmap logo;
        logo.SetSize(12, 12);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                logo.SetPixel(x, y, x < 2 || y < 2 || x > 9 || y > 9 ? vcl::clNavy : vcl::clRed);
        vcl::TPicture pic;
        pic.SetGraphic(&logo);
        // Picture.Data starts with the class name of the graphic as a counted string: one byte
        // with the length, 7 for "TBitmap", then the name, then the picture's own bytes. Another
        // class name needs another length byte.
        std::string data = std::string(1, 7) + "TBitmap" + pic.SaveToBytes();
        std::string image = vcl::ObjectTextToBinary(TagLayoutText(Hex(data)));
        // kept in the database in the resource form
        vcl::ReadComponentRes(vcl::WrapResource("CENNIC", image), &layout);
    }
};

TEST_F(PriceTagLayout, StoredLayoutReadsIntoPanelInStreamOrder) {
    // The template, the area, the tag and the 12 elements. The panel being read owns them in one
    // flat list, however deep they are nested, which is what makes access by position possible.
    ASSERT_EQ(layout.ComponentCount(), 15);
    EXPECT_NE(dynamic_cast<TQuickRep*>(layout.Components(0)), nullptr);
    EXPECT_NE(dynamic_cast<vcl::TPanel*>(layout.Components(1)), nullptr);
    EXPECT_EQ(dynamic_cast<vcl::TControl*>(layout.Components(2))->Width(), 227);
    auto* price = dynamic_cast<TQRLabel*>(layout.Components(5));
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->Band(), nullptr); // a template, not printed by itself
    // Ownership and nesting differ here: the label is in the panel's component list, but its
    // parent is the tag, because it was nested in the tag's object.
    EXPECT_EQ(price->GetParentComponent(), layout.Components(2));
    // The stream keeps positions and sizes in pixels, while the elements hold millimetres, so the
    // expected values go through PixelsToMm.
    EXPECT_NEAR(price->Left(), PixelsToMm(56), 1e-9);
    EXPECT_NEAR(price->Height(), PixelsToMm(26), 1e-9);
    EXPECT_TRUE(price->Font().Style() & vcl::fsBold);
    auto* logo = dynamic_cast<TQRImage*>(layout.Components(12));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->Picture().Width(), 12);
    auto* code = dynamic_cast<TQRBarcode*>(layout.Components(14));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->Kind(), TBarcodeKind::Code128);
    EXPECT_DOUBLE_EQ(code->ModuleWidth(), 0.25);
    EXPECT_FALSE(code->ShowText());
    // the template report previews as an empty page
    EXPECT_EQ(dynamic_cast<TQuickRep*>(layout.Components(0))->Prepare().PageCount(), 1);
}

TEST_F(PriceTagLayout, TagSheetPlacesTagsAtTheirPlacesOverPages) {
    // The counts 7, 0 and 6 make 13 tags, one more than a page holds. Tags 1 to 7 are the first
    // material, 8 to 13 the third; the second must not leave a gap.
    std::vector<Material> list = {
        {"Корм сухой для кошек с курицей, 400 г", "шт", "Royal Canin", "4601234567", 1234.5, 7},
        {"Шампунь от блох", "фл", "", "4609876543", 356, 0},
        {"Ошейник", "шт", "Hunter", "4600000777", 99.9, 6}};
    TagSheet sheet(layout, list, true);
    TQRPreparedReport out = sheet.composite.Prepare();
    ASSERT_EQ(out.PageCount(), 2); // 13 tags, 12 to a page
    const double W = PixelsToMm(227), H = PixelsToMm(151);
    // tag 12 is row 4, column 3 of page 1; tag 13 the first tag of page 2
    const TQRPlacement* name12 = Placed(out, "qrLabel4_12");
    ASSERT_NE(name12, nullptr);
    EXPECT_EQ(name12->Page, 0);
    // 10 is the page margin in millimetres, 4 pixels the label's place within the tag, and two tag
    // widths lead to column 3.
    EXPECT_NEAR(name12->Left, 10 + PixelsToMm(4) + 2 * W, 1e-9);
    EXPECT_NEAR(name12->Top, 10 + PixelsToMm(18) + 3 * H, 1e-9);
    const TQRPlacement* name13 = Placed(out, "qrLabel4_13");
    ASSERT_NE(name13, nullptr);
    EXPECT_EQ(name13->Page, 1);
    EXPECT_NEAR(name13->Left, 10 + PixelsToMm(4), 1e-9);
    EXPECT_NEAR(name13->Top, 10 + PixelsToMm(18), 1e-9);
    // copies keep their template's captions, sizes, fonts and picture
    const TQRPlacement* cap = Placed(out, "qrLabel6_5");
    ASSERT_NE(cap, nullptr);
    EXPECT_NEAR(cap->Width, PixelsToMm(50), 1e-9);
    // The price caption is one of those TagSheet does not replace, so it must be found once for
    // each of the 12 tags of the full page.
    int captions = 0;
    for (const auto* op : Texts(out.Pages[0]))
        if (op->Text == "Цена:") ++captions;
    EXPECT_EQ(captions, 12);
    // the display list agrees with the placements: the price of tag 12
    const vcl::TDrawOp* price = nullptr;
    // Tags 8 to 12 all show this price on page 1, so the text alone does not pick one out. The
    // loop keeps the lowest match and, within a row, the one furthest right, which is tag 12.
    for (const auto* op : Texts(out.Pages[0]))
        if (op->Text == rtl::FormatFloat("0.00", 99.9) + " руб.")
            if (!price || op->Rect.Top > price->Rect.Top ||
                (op->Rect.Top == price->Rect.Top && op->Rect.Left > price->Rect.Left))
                price = op;
    ASSERT_NE(price, nullptr);
    // The rectangle is in display units. Left, top, width and height are each converted from
    // millimetres on their own, as a conversion of the sum of left and width could round
    // differently.
    EXPECT_EQ(price->Rect,
              vcl::Bounds(MmToUnits(10 + PixelsToMm(56) + 2 * W), MmToUnits(10 + PixelsToMm(52) + 3 * H),
                          MmToUnits(PixelsToMm(130)), MmToUnits(PixelsToMm(26))));
    EXPECT_TRUE(price->FontStyle & vcl::fsBold);
    // Page 2 holds tag 13 alone, so one copy of the logo is expected.
    int logos = 0;
    for (const auto& op : out.Pages[1])
        if (op.Kind == vcl::TDrawKind::Picture) ++logos;
    EXPECT_EQ(logos, 1);
    LayoutScreenshot(out, "report-price-tags-stream.png");

    // Stands after the layout checks, so these have run before anything depends on an outside
    // program.
    CORVALT_REQUIRE_PROGRAM("zbarimg");
    test::TempDir dir;
    // Page index 1 is the second page. It has a single tag, so the code found in the picture can
    // only come from that tag's barcode.
    out.ExportToPng(1, dir / "page2.png", 300);
    EXPECT_NE(test::Zbar(dir / "page2.png").find("CODE-128:4600000777"), std::string::npos);
}

TEST_F(PriceTagLayout, WithoutBarcodesNoBarcodeIsMade) {
    TagSheet sheet(layout, {{"Ошейник", "шт", "Hunter", "4600000777", 99.9, 2}}, false);
    TQRPreparedReport out = sheet.composite.Prepare();
    ASSERT_EQ(out.PageCount(), 1);
    // Placements point to the elements they were made from, so the sheet has to be alive while its
    // prepared report is examined this way.
    for (const auto& p : out.Placements)
        EXPECT_EQ(dynamic_cast<const TQRBarcode*>(p.Element), nullptr) << p.Name;
    // Only the bars are left out: the code as text, at position 13, is still printed on the second
    // tag.
    EXPECT_NE(Placed(out, "qrLabel13_2"), nullptr);
}

// ---- a report written to a stream and read back

TEST(ReportStream, ReportWrittenAndReadBackPrintsTheSame) {
    data::TClientDataSet ds;
    ds.FieldDefs().Add("NAME", data::TFieldType::ftString, 40);
    ds.FieldDefs().Add("SUM", data::TFieldType::ftFloat);
    ds.CreateDataSet();
    // Each row takes 7 mm for the detail and 5 mm for its child band, so 30 rows need 360 mm. That
    // is far more than an A5 landscape page has, and the comparison below covers page breaks too.
    for (int i = 0; i < 30; ++i)
        ds.AppendRecord({rtl::Variant("Клиент " + std::to_string(i + 1)), rtl::Variant(100.0 * i + 0.5)});

    TQuickRep rep(nullptr);
    rep.SetName("qrClients");
    rep.SetReportTitle("Клиенты");
    rep.Page().PaperSize = A5;
    rep.Page().Orientation = poLandscape;
    // Differs from the 10 mm of the right margin, so the centred caption checked at the end shows
    // whether this margin came back from the stream.
    rep.Page().LeftMargin = 12.5;
    rep.SetPrintIfEmpty(false);
    auto* title = rep.AddBand(rbTitle, 15);
    title->SetName("bTitle");
    auto* caption = title->Add<TQRLabel>(0, 2, 80, 8);
    caption->SetName("lCaption");
    caption->SetCaption("Список клиентов");
    caption->SetAlignment(vcl::taCenter);
    caption->SetAlignToBand(true);
    caption->Font().SetSize(14);
    caption->Font().SetStyle(vcl::fsBold);
    auto* detail = rep.AddBand(rbDetail, 7);
    detail->SetName("bDetail");
    auto* name = detail->Add<TQRDBText>(0, 1, 90, 5);
    name->SetName("dName");
    name->SetDataField("NAME");
    auto* sum = detail->Add<TQRDBText>(100, 1, 40, 5);
    sum->SetName("dSum");
    sum->SetDataField("SUM");
    sum->SetMask("#,##0.00");
    sum->SetAlignment(vcl::taRightJustify);
    sum->FrameSides().DrawBottom = true;
    auto* line = detail->Add<TQRShape>(0, 6.5, 180, 0.5);
    line->SetName("sLine");
    line->SetShape(qrsHorLine);
    line->Pen().SetColor(vcl::clGray);
    auto* child = rep.AddBand(rbChild, 5);
    child->SetName("bChild");
    // The stream writes this link as the child band's name. The child stands after the detail
    // there, so when the reader meets the name, the band it refers to has not been read yet.
    detail->SetChildBand(child);
    auto* code = child->Add<TQRBarcode>(0, 0, 40, 5);
    code->SetName("bcCode");
    code->SetKind(TBarcodeKind::Code39);
    code->SetText("K1");
    code->SetShowText(false);
    auto* footer = rep.AddBand(rbPageFooter, 8);
    footer->SetName("bFooter");
    auto* page = footer->Add<TQRSysData>(150, 1, 40, 6);
    page->SetName("sPage");
    page->SetData(qrsPageNumberOfCount);
    page->SetText("Стр. ");
    // Memo lines, expressions and rich text bring in apostrophes, backslashes and braces, which
    // the stream has to give back unchanged.
    auto* memo = footer->Add<TQRMemo>(0, 1, 100, 6);
    memo->SetName("mNote");
    memo->Lines() = {"первая строка", "it's second"};
    auto* count = footer->Add<TQRExpr>(60, 1, 30, 6);
    count->SetName("xCount");
    count->SetExpression("'строк: ' + COUNT");
    count->SetResetAfterPrint(true);
    auto* rich = footer->Add<TQRRichText>(100, 1, 40, 6);
    rich->SetName("rNote");
    rich->SetRichText("{\\rtf1 \\b Итого\\b0 }");

    // The binary form is the one read back and compared. The text form is made from it just to
    // check a few properties by eye-readable names.
    std::string binary = vcl::WriteComponent(&rep);
    std::string text = vcl::ObjectBinaryToText(binary);
    EXPECT_NE(text.find("object bDetail: TQRBand"), std::string::npos) << text;
    EXPECT_NE(text.find("ChildBand = bChild"), std::string::npos) << text;
    EXPECT_NE(text.find("PaperSize = A5"), std::string::npos) << text;

    // Makes the root object from the class named in the stream, with no owner, so the unique_ptr
    // owns it. The pointer back is a view of the same object and must not be deleted.
    std::unique_ptr<vcl::TComponent> made(vcl::ReadNewComponent(binary, nullptr));
    auto* back = dynamic_cast<TQuickRep*>(made.get());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Bands().size(), 4u);
    EXPECT_EQ(back->Bands()[1]->ChildBand(), back->Bands()[2]);
    EXPECT_FALSE(back->PrintIfEmpty());
    // Writing the copy again must give the same bytes. This catches a written property that is
    // lost or changed on the way back, also where no separate check names it.
    EXPECT_EQ(vcl::WriteComponent(back), binary);

    // Both reports are connected to the same rows and given the same print date, so a difference
    // between the two results comes from the stream and not from their surroundings.
    rep.SetDataSet(&ds);
    back->SetDataSet(&ds);
    rep.SetPrintDate(46000);
    back->SetPrintDate(46000);
    TQRPreparedReport a = rep.Prepare(), b = back->Prepare();
    ASSERT_EQ(a.PageCount(), b.PageCount());
    ASSERT_GT(a.PageCount(), 1);
    // Equal counts are asserted before the loop, because it uses one index for both lists.
    ASSERT_EQ(a.Placements.size(), b.Placements.size());
    for (size_t i = 0; i < a.Placements.size(); ++i) {
        EXPECT_EQ(a.Placements[i].Name, b.Placements[i].Name);
        EXPECT_EQ(a.Placements[i].Page, b.Placements[i].Page);
        EXPECT_DOUBLE_EQ(a.Placements[i].Left, b.Placements[i].Left);
        EXPECT_DOUBLE_EQ(a.Placements[i].Top, b.Placements[i].Top);
    }
    for (int p = 0; p < a.PageCount(); ++p) {
        auto ta = Texts(a.Pages[static_cast<size_t>(p)]), tb = Texts(b.Pages[static_cast<size_t>(p)]);
        ASSERT_EQ(ta.size(), tb.size());
        for (size_t i = 0; i < ta.size(); ++i)
            EXPECT_EQ(ta[i]->Text, tb[i]->Text);
    }
    // a band freed on its own lets go of the elements its report owns, and its parent forgets it
    TQRBand* childBack = back->Bands()[2];
    // Found before the band is deleted. The report owns the barcode, so this pointer is still good
    // afterwards and can show that its link to the band was cleared.
    auto* codeBack = dynamic_cast<TQRBarcode*>(back->FindComponent("bcCode"));
    ASSERT_NE(codeBack, nullptr);
    delete childBack;
    EXPECT_EQ(back->Bands()[1]->ChildBand(), nullptr);
    EXPECT_EQ(codeBack->Band(), nullptr);
    EXPECT_EQ(back->Bands().size(), 3u);
    // the caption is centred on the band: A5 landscape 210 mm less 12.5 and 10 of margins
    const TQRPlacement* cap = Placed(b, "lCaption");
    ASSERT_NE(cap, nullptr);
    // The 80 mm caption has 210 - 22.5 - 80 = 107.5 mm to spare. Half of it, 53.75, after the left
    // margin gives 66.25 mm; the designed left of 0 no longer counts once the label is aligned to
    // the band.
    EXPECT_NEAR(cap->Left, 12.5 + (210 - 22.5 - 80) / 2, 1e-9);
}

TEST(ReportStream, ReportInsideAPanelPrintsItsBands) {
    RegisterReportClasses();
    // Two units meet in this text: the margin of 15.5 is in millimetres, while the places and
    // sizes of bands and labels are in pixels. The checks below convert only the latter.
    const char* text = R"(object pnHost: TPanel
  Width = 400
  Height = 300
  object qrTemplate: TQuickRep
    Page.Orientation = poLandscape
    Page.TopMargin = 15.5
    object bTitle: TQRBand
      BandType = rbTitle
      Height = 38
      object lTitle: TQRLabel
        Left = 38
        Top = 4
        Width = 200
        Height = 20
        Caption = 'АМБУЛАТОРНАЯ КАРТА'
        Frame.DrawBottom = True
      end
    end
  end
end
)";
    vcl::TPanel host(nullptr);
    vcl::ReadComponent(vcl::ObjectTextToBinary(text), &host);
    auto* rep = dynamic_cast<TQuickRep*>(host.FindComponent("qrTemplate"));
    ASSERT_NE(rep, nullptr);
    ASSERT_EQ(rep->Bands().size(), 1u);
    // The panel is the root of the stream, so it owns the band, although the band is printed by
    // the report it is nested in. Code that looks for a report's bands must not go by the owner.
    EXPECT_EQ(rep->Bands()[0]->Owner(), &host);
    TQRPreparedReport out = rep->Prepare();
    // The paper size is not set in the stream, so the width is the long side of A4, turned by the
    // landscape orientation.
    EXPECT_DOUBLE_EQ(out.PageWidth, 297);
    const TQRPlacement* title = Placed(out, "lTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(title->Left, 10 + PixelsToMm(38), 1e-9);
    EXPECT_NEAR(title->Top, 15.5 + PixelsToMm(4), 1e-9);
    EXPECT_NE(FindLayoutText(out.Pages[0], "АМБУЛАТОРНАЯ КАРТА"), nullptr);
    int lines = 0;
    for (const auto& op : out.Pages[0])
        lines += op.Kind == vcl::TDrawKind::Line;
    EXPECT_EQ(lines, 1); // the bottom side of the frame only
}

TEST(ReportStream, BadStreamsRaiseClearErrors) {
    RegisterReportClasses();
    // Each text has one bad value: a negative repeat count, a paper size that is not accepted, a
    // band type outside its range, a negative module width and a negative width.
    const char* bad[] = {
        "object r: TQuickRep\n  RepeatCount = -3\nend\n",
        "object r: TQuickRep\n  Page.PaperSize = A3\nend\n",
        "object r: TQuickRep\n  object b: TQRBand\n    BandType = 42\n  end\nend\n",
        "object r: TQuickRep\n  object b: TQRBand\n    object l: TQRBarcode\n      ModuleWidth = -1\n    "
        "end\n  end\nend\n",
        "object r: TQuickRep\n  object b: TQRBand\n    object l: TQRLabel\n      Width = -10\n    end\n  "
        "end\nend\n",
    };
    for (const char* t : bad) {
        // A new report for each text, so that whatever a failed read leaves behind does not touch
        // the next case. The check spans both the conversion to binary and the reading, and does
        // not tell which of them raised the error.
        TQuickRep rep(nullptr);
        EXPECT_THROW(vcl::ReadComponent(vcl::ObjectTextToBinary(t), &rep), rtl::Exception) << t;
    }
}

// ---- data elements

TEST(DataElements, BlobPicturesAutoSizedFieldsAndEmptyReports) {
    vcl::TBitmap bmp;
    bmp.SetSize(40, 10);
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 10; ++y)
            bmp.SetPixel(x, y, y < 2 ? vcl::clRed : vcl::clWhite);
    vcl::TPicture pic;
    pic.SetGraphic(&bmp);
    data::TClientDataSet ds;
    ds.FieldDefs().Add("NameDoc", data::TFieldType::ftString, 60);
    ds.FieldDefs().Add("IPG", data::TFieldType::ftBlob);
    ds.FieldDefs().Add("WCH", data::TFieldType::ftFloat);
    ds.CreateDataSet();
    // The picture field of this row is null. The row must still print its hours, but without a
    // picture.
    ds.AppendRecord({rtl::Variant("Иванова И.И."), rtl::Variant(), rtl::Variant(12.0)});
    ds.Append();
    ds.FieldByName("NameDoc").SetAsString("Петров П.П.");
    ds.FieldByName("IPG").SetAsBytes(pic.SaveToBytes());
    ds.FieldByName("WCH").SetAsFloat(40);
    ds.Post();

    TQuickRep rep(nullptr);
    rep.Page().Orientation = poLandscape;
    rep.SetDataSet(&ds);
    auto* title = rep.AddBand(rbTitle, PixelsToMm(99));
    title->Add<TQRLabel>(0, 0, 100, 8)->SetCaption("ГРАФИК РАБОТЫ");
    auto* detail = rep.AddBand(rbDetail, PixelsToMm(72));
    auto* hours = detail->Add<TQRDBText>(10, 8, 60, 5);
    hours->SetName("Hours");
    hours->SetDataField("WCH");
    hours->SetAutoSize(true);
    hours->SetAlignment(vcl::taRightJustify);
    auto* graph = detail->Add<TQRDBImage>(PixelsToMm(259), 0, PixelsToMm(782), PixelsToMm(68));
    graph->SetName("Graph");
    graph->SetDataField("IPG");
    TQRPreparedReport out = rep.Prepare();
    ASSERT_EQ(out.PageCount(), 1);
    std::vector<const vcl::TDrawOp*> pictures;
    for (const auto& op : out.Pages[0])
        if (op.Kind == vcl::TDrawKind::Picture) pictures.push_back(&op);
    ASSERT_EQ(pictures.size(), 1u); // the first row has no picture
    // The picture belongs to the second row, so its top is under the title of 99 pixels and the
    // first detail of 72. The empty row still takes its full height.
    EXPECT_EQ(pictures[0]->Rect,
              vcl::Bounds(MmToUnits(10 + PixelsToMm(259)), MmToUnits(10 + PixelsToMm(99 + 72)),
                          MmToUnits(PixelsToMm(782)), MmToUnits(PixelsToMm(68))));
    ASSERT_NE(pictures[0]->Image, nullptr);
    EXPECT_EQ(pictures[0]->Image->Width(), 40);
    // the auto-sized field is as wide as its text and keeps its right edge
    const vcl::TDrawOp* text = FindLayoutText(out.Pages[0], "40");
    ASSERT_NE(text, nullptr);
    // This is the first row's field, with the text 12, while the text found above is 40 from the
    // second row. They can be compared because both fields end at the same right edge, 10 + 10 +
    // 60 = 80 mm, whatever their widths.
    const TQRPlacement* placed = Placed(out, "Hours");
    EXPECT_LT(placed->Width, 10);
    EXPECT_NEAR(placed->Left + placed->Width, 10 + 10 + 60, 0.05);
    EXPECT_EQ(text->Rect.Right, MmToUnits(placed->Left + placed->Width));

    ds.EmptyDataSet();
    EXPECT_EQ(rep.Prepare().PageCount(), 1); // printed even when empty: the title
    // With the setting off, a data set without rows gives no pages at all, not even the title, and
    // Print reports by false that nothing was printed.
    rep.SetPrintIfEmpty(false);
    EXPECT_EQ(rep.Prepare().PageCount(), 0);
    EXPECT_FALSE(rep.Print());
}

TEST(DataElements, BarcodePicturesKeptInABlobPrintAndDecode) {
    // labels whose barcode picture is drawn by a working barcode and kept in the row
    data::TClientDataSet rows;
    rows.FieldDefs().Add("IDCOD", data::TFieldType::ftInteger);
    rows.FieldDefs().Add("NMAT", data::TFieldType::ftString, 200);
    rows.FieldDefs().Add("IM", data::TFieldType::ftBlob);
    rows.CreateDataSet();
    TQuickRep rep(nullptr);
    rep.SetDataSet(&rows);
    rep.Page().Columns = 4;
    // The barcode needs a band to belong to, but serves here as a drawing tool: its text is
    // changed for each row and the picture taken from it is stored.
    auto* work = rep.AddBand(rbTitle, 10)->Add<TQRBarcode>(0, 0, PixelsToMm(179), PixelsToMm(30));
    work->SetKind(TBarcodeKind::Code128);
    work->SetModuleWidth(0.3);
    work->SetShowText(false);
    // The text must be set before the picture is saved, as the picture shows the code of that
    // moment. Each row keeps its own picture bytes, so changing the code for the next row does not
    // alter it.
    for (int id : {1501, 1502, 1503}) {
        work->SetText(std::to_string(id));
        vcl::TPicture pic;
        work->SaveToPicture(pic, 300);
        rows.Append();
        rows.FieldByName("IDCOD").SetAsInteger(id);
        rows.FieldByName("NMAT").SetAsString("Бинт-шт 3( 1)");
        rows.FieldByName("IM").SetAsBytes(pic.SaveToBytes());
        rows.Post();
    }
    work->SetEnabled(false); // the working barcode does not print
    auto* detail = rep.AddBand(rbDetail, PixelsToMm(80));
    auto* im = detail->Add<TQRDBImage>(0, 0, PixelsToMm(179), PixelsToMm(30));
    im->SetName("IM");
    im->SetDataField("IM");
    auto* text = detail->Add<TQRDBText>(0, PixelsToMm(32), PixelsToMm(179), 4);
    text->SetDataField("NMAT");
    TQRPreparedReport out = rep.Prepare();
    int pictures = 0;
    // One stored picture for each of the three rows. Four columns leave room for them side by
    // side, so page 0 has them all.
    for (const auto& op : out.Pages[0])
        if (op.Kind == vcl::TDrawKind::Picture) ++pictures;
    EXPECT_EQ(pictures, 3);
    // EAN-13 takes digits only. The check covers the whole sequence, so it holds whether the bad
    // text is refused when it is set or when the picture is drawn.
    EXPECT_THROW(
        [&] {
            work->SetKind(TBarcodeKind::EAN13);
            work->SetText("not digits");
            vcl::TPicture pic;
            work->SaveToPicture(pic);
        }(),
        EBarcodeError);

    CORVALT_REQUIRE_PROGRAM("zbarimg");
    test::TempDir dir;
    out.ExportToPng(0, dir / "labels.png", 300);
    std::string read = test::Zbar(dir / "labels.png");
    for (const char* id : {"1501", "1502", "1503"})
        EXPECT_NE(read.find(std::string("CODE-128:") + id), std::string::npos) << read;
}

// ---- child bands

TEST(ChildBands, StayInTheirColumnAndCyclesEnd) {
    TQuickRep rep(nullptr);
    // Without a data set the repeat count gives the number of details, here four. Three columns
    // take the first three, and the fourth starts a new row.
    rep.SetRepeatCount(4);
    rep.Page().Columns = 3;
    rep.Page().ColumnSpace = 5;
    auto* detail = rep.AddBand(rbDetail, 20);
    detail->Add<TQRSysData>(0, 0, 30, 6)->SetData(qrsDetailNo);
    auto* child = rep.AddBand(rbChild, 6);
    auto* note = child->Add<TQRLabel>(1, 0, 30, 5);
    note->SetName("Note");
    note->SetCaption("примечание");
    detail->SetChildBand(child);
    TQRPreparedReport out = rep.Prepare();
    std::vector<const TQRPlacement*> notes;
    for (const auto& p : out.Placements)
        if (p.Name == "Note") notes.push_back(&p);
    ASSERT_EQ(notes.size(), 4u);
    // The width left between the margins, less two gaps, shared by three columns: (210 - 20 - 10)
    // / 3 = 60 mm. The notes then stand at 11, 76 and 141 mm.
    const double colW = (210 - 20 - 2 * 5) / 3.0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(notes[static_cast<size_t>(i)]->Left, 10 + i * (colW + 5) + 1, 1e-9) << i;
        EXPECT_NEAR(notes[static_cast<size_t>(i)]->Top, 10 + 20, 1e-9) << i;
    }
    // the second row starts under the tallest cell of the first: detail and child
    EXPECT_NEAR(notes[3]->Left, 11, 1e-9);
    // The first row of cells is 20 + 6 = 26 mm tall, so the second starts at 36 mm and its note,
    // under a 20 mm detail, at 56 mm.
    EXPECT_NEAR(notes[3]->Top, 10 + 26 + 20, 1e-9);

    // a chain of child bands that comes back to itself prints each band once
    TQuickRep loop(nullptr);
    // The chain runs from a to b to c and back to b. The label in c is counted to show that the
    // walk ends and that the last band is not printed again.
    auto* a = loop.AddBand(rbTitle, 10);
    auto* b = loop.AddBand(rbChild, 10);
    auto* c = loop.AddBand(rbChild, 10);
    a->SetChildBand(b);
    b->SetChildBand(c);
    c->SetChildBand(b);
    c->Add<TQRLabel>(0, 0, 20, 5)->SetName("InC");
    TQRPreparedReport once = loop.Prepare();
    int printed = 0;
    for (const auto& p : once.Placements)
        printed += p.Name == "InC";
    EXPECT_EQ(printed, 1);
}

// ---- expressions

TEST(Expressions, SumsCountsPagesAndTextJoin) {
    data::TClientDataSet ds;
    ds.FieldDefs().Add("NameDoc", data::TFieldType::ftString, 60);
    ds.FieldDefs().Add("Otdel", data::TFieldType::ftString, 20);
    ds.FieldDefs().Add("WCH", data::TFieldType::ftFloat);
    ds.CreateDataSet();
    // Rows of one department stand next to each other, so the group header sees two groups. The
    // sums to expect are 12.5 + 40 = 52.5 and 20, and 72.5 over the whole report.
    ds.AppendRecord({rtl::Variant("Иванова"), rtl::Variant("Хирургия"), rtl::Variant(12.5)});
    ds.AppendRecord({rtl::Variant("Петров"), rtl::Variant("Хирургия"), rtl::Variant(40.0)});
    ds.AppendRecord({rtl::Variant("Сидорова"), rtl::Variant("Терапия"), rtl::Variant(20.0)});
    TQuickRep rep(nullptr);
    rep.SetDataSet(&ds);
    rep.SetReportTitle("График работы");
    auto* header = rep.AddBand(rbGroupHeader, 8);
    header->SetExpression("Otdel");
    auto* footer = rep.AddBand(rbGroupFooter, 8);
    header->SetFooterBand(footer);
    auto* groupSum = footer->Add<TQRExpr>(0, 0, 80, 6);
    groupSum->SetExpression("'По отделению часов: ' + SUM(WCH)");
    // Clears the sum after the footer is printed. Without it the second group would go on from the
    // first and show 72.5 instead of 20.
    groupSum->SetResetAfterPrint(true);
    auto* detail = rep.AddBand(rbDetail, 8);
    // A plus with text on one side joins, so the row number and the hours are turned into text.
    // The qListDocs prefix is accepted although this data set was never given a name.
    detail->Add<TQRExpr>(0, 0, 80, 6)->SetExpression("DETAILNO + '. ' + qListDocs.NameDoc + ' ' + WCH");
    auto* summary = rep.AddBand(rbSummary, 8);
    auto* total = summary->Add<TQRExpr>(0, 0, 100, 6);
    // Written in small letters to show that function names are read without regard to case. It is
    // not reset, so it runs on over both groups.
    total->SetExpression("'Всего часов в неделе: ' + sum(WCH)");
    auto* stats = summary->Add<TQRExpr>(100, 0, 80, 6);
    // With numbers on both sides the plus adds: 3 rows and 100 give 103. A count carried over into
    // a second run would give 106.
    stats->SetExpression("COUNT + 100");
    auto* avg = summary->Add<TQRExpr>(0, 6, 80, 6);
    avg->SetExpression("AVERAGE(WCH)");
    avg->SetMask("0.00");
    auto* pages = rep.AddBand(rbPageFooter, 8)->Add<TQRExpr>(0, 0, 80, 6);
    pages->SetExpression("REPORTTITLE + ', стр. ' + PAGENUMBER + ' из ' + PAGECOUNT");
    TQRPreparedReport out = rep.Prepare();
    ASSERT_EQ(out.PageCount(), 1);
    // Expected numbers are formatted by the same library routine, so the test does not fix the
    // decimal sign. The pattern drops a needless fraction.
    auto num = [](double v) { return rtl::FormatFloat("0.##########", v); };
    for (const std::string& text :
         {"1. Иванова " + num(12.5), std::string("3. Сидорова 20"), "По отделению часов: " + num(52.5),
          std::string("По отделению часов: 20"), "Всего часов в неделе: " + num(72.5), std::string("103"),
          std::string("График работы, стр. 1 из 1")})
        EXPECT_NE(FindLayoutText(out.Pages[0], text), nullptr) << text;
    EXPECT_NE(FindLayoutText(out.Pages[0], rtl::FormatFloat("0.00", 72.5 / 3)), nullptr);
    // the same totals on a second run: the aggregates start again
    EXPECT_NE(FindLayoutText(rep.Prepare().Pages[0], "103"), nullptr);

    // In order: an unclosed quote, a sum without its argument, an unknown function, a missing
    // operand, a missing operator and brackets around a name. These are refused when the
    // expression is set, before any data is there.
    for (const char* bad : {"'open", "SUM()", "FOO(x)", "a +", "a b", "(a)"})
        EXPECT_THROW(TQRExpr(nullptr).SetExpression(bad), EReportError) << bad;
    // A field name can't be checked while no data set is connected, so setting the expression
    // succeeds and the error comes when the value is asked for.
    TQRExpr unknown(nullptr);
    unknown.SetExpression("NoSuchField");
    unknown.SetDataSet(&ds);
    EXPECT_THROW(unknown.ValueText({}), rtl::Exception);
}

// ---- page count

TEST(PageCount, PageOfPagesNeedsTheSecondPass) {
    TQuickRep rep(nullptr);
    rep.SetRepeatCount(60);
    auto* title = rep.AddBand(rbTitle, 10);
    // Stands on page 1 but shows a total known only once the last page is laid out, which is why
    // one pass is not enough.
    auto* total = title->Add<TQRSysData>(0, 0, 60, 6);
    total->SetName("Total");
    total->SetData(qrsPageCount);
    total->SetText("Всего страниц: ");
    auto* detail = rep.AddBand(rbDetail, 10);
    detail->Add<TQRSysData>(0, 0, 30, 6)->SetData(qrsDetailNo);
    auto* footer = rep.AddBand(rbPageFooter, 8);
    auto* page = footer->Add<TQRSysData>(150, 1, 40, 6);
    page->SetData(qrsPageNumberOfCount);
    page->SetText("Страница ");
    // 297 - 20 - 8 leaves 269 mm: the title and 25 details on page 1, 26 on page 2, 9 on page 3
    TQRPreparedReport out = rep.Prepare();
    ASSERT_EQ(out.PageCount(), 3);
    EXPECT_NE(FindLayoutText(out.Pages[0], "Всего страниц: 3"), nullptr);
    for (int p = 0; p < 3; ++p)
        EXPECT_NE(FindLayoutText(out.Pages[static_cast<size_t>(p)], "Страница " + std::to_string(p + 1) + " из 3"),
                  nullptr)
            << p;
    // The number of the last detail, which shows that no repeat was lost at the page breaks.
    EXPECT_NE(FindLayoutText(out.Pages[2], "60"), nullptr);
    // the same numbers through a numbered loop: each report counts its own pages
    TQRPreparedReport joined;
    // The repeat count is changed between the two calls, so 3 pages are followed by a report of 1.
    // The last page must say 1 of 1, not 4 of 4: joining does not renumber.
    joined.Append(rep.Prepare());
    rep.SetRepeatCount(2);
    joined.Append(rep.Prepare());
    ASSERT_EQ(joined.PageCount(), 4);
    EXPECT_NE(FindLayoutText(joined.Pages[3], "Страница 1 из 1"), nullptr);
}

// ---- stretching bands

struct Stretching : ::testing::Test {
    // The title takes 200 of the 277 mm between the margins, which leaves 77 mm on page 1. The
    // tests choose the number of memo lines by whether the band fits there, fits on a page of its
    // own, or fits on neither.
    TQuickRep rep{nullptr};
    // These two point to elements of rep, set by SetUp, and are not to be deleted here.
    TQRMemo* memo = nullptr;
    TQRLabel* after = nullptr;

    void SetUp() override {
        auto* title = rep.AddBand(rbTitle, 200);
        title->Add<TQRLabel>(0, 0, 50, 6)->SetCaption("Заголовок");
        auto* detail = rep.AddBand(rbDetail, 10);
        // The memo starts 2 mm down in a 10 mm band and is 6 mm high, so 2 mm remain under it. The
        // band must keep this rest when it grows.
        memo = detail->Add<TQRMemo>(0, 2, 120, 6);
        memo->SetName("Notes");
        memo->SetAutoStretch(true);
        auto* summary = rep.AddBand(rbSummary, 8);
        after = summary->Add<TQRLabel>(0, 1, 50, 6);
        after->SetName("After");
        after->SetCaption("Итог");
    }
    // Replaces the text with n numbered lines. A report prepared earlier does not follow, so each
    // test calls Prepare again afterwards.
    void Lines(int n) {
        memo->Lines().reserve(static_cast<size_t>(n));
        memo->Lines().clear();
        for (int i = 0; i < n; ++i)
            memo->Lines().push_back("строка " + std::to_string(i + 1));
    }
    // The height of one line as it is printed: pixels at 96 to the inch are rounded to whole
    // display units and then turned into millimetres. Leaving out the rounding would make an error
    // that grows with the number of lines and breaks the 1e-9 comparisons.
    double LineMm() const {
        return UnitsToMm(
            static_cast<int>(std::lround(vcl::FontLineHeight(memo->Font()) * kUnitsPerInch / 96.0)));
    }
};

TEST_F(Stretching, GrownBandMovesToTheNextPageAndPushesTheNextBand) {
    Lines(3); // fits under the title: the band keeps its place
    TQRPreparedReport small = rep.Prepare();
    ASSERT_EQ(small.PageCount(), 1);
    // The designed height of 6 mm is the least: fewer lines than fill it do not make the memo
    // shrink.
    EXPECT_NEAR(Placed(small, "Notes")->Height, std::max(6.0, 3 * LineMm()), 1e-9);
    EXPECT_EQ(Placed(small, "Notes")->Page, 0);
    // Too tall for the rest of page 1, but not for a whole page, so the band moves as one piece
    // and is not split.
    Lines(30);
    TQRPreparedReport out = rep.Prepare();
    ASSERT_EQ(out.PageCount(), 2);
    const TQRPlacement* notes = Placed(out, "Notes");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->Page, 1);
    EXPECT_DOUBLE_EQ(notes->Top, 10 + 2);
    EXPECT_NEAR(notes->Height, 30 * LineMm(), 1e-9);
    // the band grew with the memo and kept the 2 mm the design leaves under it
    const TQRPlacement* next = Placed(out, "After");
    EXPECT_EQ(next->Page, 1);
    // Top margin, 2 mm above the memo, its 30 lines, 2 mm under it, and the label's own 1 mm
    // within the summary.
    EXPECT_NEAR(next->Top, 10 + 2 + 30 * LineMm() + 2 + 1, 1e-9);
    EXPECT_NE(FindLayoutText(out.Pages[1], "строка 30"), nullptr);
    EXPECT_EQ(FindLayoutText(out.Pages[0], "строка 1"), nullptr);
}

TEST_F(Stretching, TextTallerThanAPageGoesOnOverTheNextPages) {
    Lines(200);
    TQRPreparedReport out = rep.Prepare();
    std::vector<const TQRPlacement*> parts;
    for (const auto& p : out.Placements)
        if (p.Name == "Notes") parts.push_back(&p);
    ASSERT_GE(parts.size(), 2u);
    // every line printed once, in order, none below the bottom margin
    int expect = 1;
    // The prefix test passes over the title and the summary. A single counter runs on over the
    // pages, so a line lost, doubled or out of order at a page break fails the comparison.
    for (size_t page = 0; page < out.Pages.size(); ++page)
        for (const auto* op : Texts(out.Pages[page]))
            if (op->Text.rfind("строка ", 0) == 0) {
                EXPECT_EQ(op->Text, "строка " + std::to_string(expect)) << page;
                EXPECT_LE(UnitsToMm(op->Points[0].Y) + LineMm(), 297 - 10 + 1e-9);
                ++expect;
            }
    // One past the last of the 200 lines, as the counter holds the next number expected.
    EXPECT_EQ(expect, 201);
    // the first part starts under the band's top on page 2; the next ones at the top of the body
    EXPECT_EQ(parts[0]->Page, 1);
    EXPECT_DOUBLE_EQ(parts[0]->Top, 12);
    EXPECT_EQ(parts[1]->Page, 2);
    EXPECT_DOUBLE_EQ(parts[1]->Top, 10);
    // the part heights are whole lines that fill their pages
    const int perPage = static_cast<int>((277 - 2) / LineMm() + 1e-9);
    // The small amount added before the cut to a whole number keeps an exact fit from losing a
    // line to floating-point error. Space too low for another line stays empty.
    EXPECT_NEAR(parts[0]->Height, perPage * LineMm(), 1e-9);
    // the summary follows the last line and the 2 mm under the memo
    const TQRPlacement* last = parts.back();
    const TQRPlacement* next = Placed(out, "After");
    EXPECT_EQ(next->Page, last->Page);
    // Only the last part is followed by the 2 mm rest; the further 1 mm is the label's place in
    // its band.
    EXPECT_NEAR(next->Top, last->Top + last->Height + 2 + 1, 1e-9);
}

// ---- rich text

struct RtfCase {
    // Shown in failure messages to tell which case went wrong.
    const char* name;
    const char* rtf;
    std::vector<std::vector<TRichRun>> runs; // per paragraph
    // One entry for each paragraph, in step with runs; the checks use the same index for both.
    std::vector<vcl::TAlignment> align;
};

} // namespace

// Kept out of the unnamed namespace on purpose: googletest finds PrintTo through the namespace of
// its argument type, and would not look inside an unnamed one. Without it a failed comparison
// would print raw bytes.
void PrintTo(const TRichRun& r, std::ostream* os) {
    *os << "{'" << r.Text << "' style " << r.Style << " size " << r.Size << " colour " << r.Color << " font '"
        << r.FontName << "'}";
}

namespace {

// The defaults stand for what the text does not set: no style, size 0, the default colour and no
// font name. A case then spells out only what its codes change.
TRichRun R(std::string text, vcl::TFontStyles style = 0, int size = 0, vcl::TColor color = vcl::clDefault,
           std::string font = {}) {
    TRichRun r;
    r.Text = std::move(text);
    r.Style = style;
    r.Size = size;
    r.Color = color;
    r.FontName = std::move(font);
    return r;
}

// A \par ends a paragraph and, at the end of the text, opens no empty one. Alignment carries over
// to the next paragraph until \pard clears it, so in the alignment case c is still to the right.
TEST(RichText, ReadsTheSubsetReportsUse) {
    using vcl::taCenter;
    using vcl::taLeftJustify;
    using vcl::taRightJustify;
    const RtfCase cases[] = {
        {"plain", "one\ntwo", {{R("one")}, {R("two")}}, {taLeftJustify, taLeftJustify}},
        {"bold off",
         "{\\rtf1\\ansi \\b Жирный\\b0  обычный\\par}",
         {{R("Жирный", vcl::fsBold), R(" обычный")}},
         {taLeftJustify}},
        {"code page",
         "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}",
         {{R("Привет")}},
         {taLeftJustify}},
        {"unicode", "{\\rtf1\\uc1\\u1055?\\u1088?}", {{R("Пр")}}, {taLeftJustify}},
        {"bad code point", "{\\rtf1\\u99999999 x}", {{R("\uFFFD")}}, {taLeftJustify}},
        {"unicode with a UTF-8 replacement", "{\\rtf1\\uc1\\u1055Пx}", {{R("Пx")}}, {taLeftJustify}},
        {"colour and size",
         "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf1\\fs28 red\\cf0\\fs20  auto}",
         {{R("red", 0, 14, vcl::clRed), R(" auto", 0, 10)}},
         {taLeftJustify}},
        {"groups",
         "{\\rtf1 a{\\i b{\\ul c}}d}",
         {{R("a"), R("b", vcl::fsItalic), R("c", vcl::fsItalic | vcl::fsUnderline), R("d")}},
         {taLeftJustify}},
        {"fonts",
         "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}\\f1 x\\f0 y}",
         {{R("x", 0, 0, vcl::clDefault, "Times New Roman"), R("y", 0, 0, vcl::clDefault, "Arial")}},
         {taLeftJustify}},
        {"alignment",
         "{\\rtf1\\qc a\\par\\pard\\qr b\\par c}",
         {{R("a")}, {R("b")}, {R("c")}},
         {taCenter, taRightJustify, taRightJustify}},
        {"skipped",
         "{\\rtf1{\\*\\generator Riched20;}{\\info{\\title T}}x\\plain\\b y}",
         {{R("x"), R("y", vcl::fsBold)}},
         {taLeftJustify}},
        {"escapes", "{\\rtf1 a\\{b\\}\\\\c\\line d}", {{R("a{b}\\c\nd")}}, {taLeftJustify}},
    };
    for (const auto& c : cases) {
        auto paras = ParseRichText(c.rtf);
        // Stops the test on a different number of paragraphs, as the loop would otherwise index
        // past the end of the expected runs.
        ASSERT_EQ(paras.size(), c.runs.size()) << c.name;
        for (size_t p = 0; p < paras.size(); ++p) {
            EXPECT_EQ(paras[p].Runs, c.runs[p]) << c.name << " paragraph " << p;
            EXPECT_EQ(paras[p].Alignment, c.align[p]) << c.name << " paragraph " << p;
        }
    }
    // A group that is never closed, a byte code that is not hexadecimal and one cut short by the
    // end of the text. They raise an error and do not give half a result.
    for (const char* bad : {"{\\rtf1 abc", "{\\rtf1 \\'zz}", "{\\rtf1 \\'c"})
        EXPECT_THROW(ParseRichText(bad), ERichTextError) << bad;
}

TEST(RichText, RunsArePlacedAsTheTextSays) {
    TQuickRep rep(nullptr);
    rep.Page().PaperSize = Custom;
    rep.Page().Width = 140;
    rep.Page().Height = 55;
    auto* band = rep.AddBand(rbTitle, 40);
    auto* rich = band->Add<TQRRichText>(20, 5, 100, 30);
    rich->Font().SetName("Arial");
    rich->Font().SetSize(10);
    rich->SetRichText("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\pard\\qc Обычный \\b жирный\\b0\\par"
                      "\\pard\\qr\\cf1\\fs32 Крупно\\par\\pard\\i курсив \\ul подчёркнуто\\par}");
    TQRPreparedReport out = rep.Prepare();
    const auto& ops = out.Pages[0];
    // The space before \b belongs to the normal run, so the text searched for ends with it. The
    // bold run starts after that space.
    const vcl::TDrawOp* normal = FindLayoutText(ops, "Обычный ");
    const vcl::TDrawOp* bold = FindLayoutText(ops, "жирный");
    const vcl::TDrawOp* big = FindLayoutText(ops, "Крупно");
    const vcl::TDrawOp* italic = FindLayoutText(ops, "курсив ");
    const vcl::TDrawOp* under = FindLayoutText(ops, "подчёркнуто");
    // On failure the message lists every text on the page, as a run cut in another place is the
    // likely reason for a null here.
    ASSERT_TRUE(normal && bold && big && italic && under) << [&] {
        std::string all;
        for (const auto* op : Texts(ops))
            all += "[" + op->Text + "]";
        return all;
    }();
    // The element's place on the page: the 10 mm margins added to its 20 and 5 mm within the band,
    // with its own size of 100 by 30.
    const vcl::TRect r = vcl::Bounds(MmToUnits(30), MmToUnits(15), MmToUnits(100), MmToUnits(30));
    // Measures a run with the font stored in its own operation and rounds to whole display units,
    // so places can be compared exactly and not within a tolerance.
    auto width = [](const vcl::TDrawOp* op) {
        vcl::TFont f;
        f.SetName(op->FontName);
        f.SetSize(op->FontSize);
        f.SetStyle(op->FontStyle);
        return static_cast<int>(std::lround(vcl::TextExtentOf(f, op->Text).cx * kUnitsPerInch / 96.0));
    };
    // line 1 centred: the bold run right after the normal one, on one baseline
    EXPECT_EQ(normal->FontStyle, 0u);
    EXPECT_EQ(bold->FontStyle, vcl::fsBold);
    EXPECT_EQ(bold->Points[0].X, normal->Points[0].X + width(normal));
    EXPECT_EQ(bold->Points[0].Y, normal->Points[0].Y);
    int used = bold->Points[0].X + width(bold) - normal->Points[0].X;
    // The line is centred as a whole, both runs together, and the spare width is halved in whole
    // units, so an odd unit is dropped.
    EXPECT_EQ(normal->Points[0].X - r.Left, (r.Width() - used) / 2);
    EXPECT_EQ(normal->Points[0].Y, r.Top);
    // line 2 right-aligned, 16 points, red, below line 1
    EXPECT_EQ(big->FontSize, 16);
    EXPECT_EQ(big->FontColor, vcl::clRed);
    EXPECT_EQ(big->Points[0].X + width(big), r.Right);
    EXPECT_GT(big->Points[0].Y, normal->Points[0].Y);
    // line 3 left: italic, then italic underlined
    EXPECT_EQ(italic->Points[0].X, r.Left);
    EXPECT_EQ(italic->FontStyle, vcl::fsItalic);
    EXPECT_EQ(under->FontStyle, vcl::fsItalic | vcl::fsUnderline);
    EXPECT_EQ(under->Points[0].X, r.Left + width(italic));
    EXPECT_EQ(normal->Rect, r); // clipped to the element
    if (const char* dir = std::getenv("CORVALT_SCREENSHOTS"))
        out.ExportToPng(0, std::string(dir) + "/report-rich-text.png", 144);
}

TEST(RichText, JustifiedLinesReachBothEdges) {
    TQuickRep rep(nullptr);
    auto* rich = rep.AddBand(rbTitle, 60)->Add<TQRRichText>(0, 0, 60, 60);
    rich->SetRichText("{\\rtf1\\qj раз два три четыре пять шесть семь восемь девять десять одиннадцать "
                      "двенадцать тринадцать\\par}");
    TQRPreparedReport out = rep.Prepare();
    // Keyed by height on the page, so the map gives the lines from top to bottom. Within a line
    // the pieces keep their drawing order, and the checks take the first as leftmost and the last
    // as rightmost.
    std::map<int, std::vector<const vcl::TDrawOp*>> lines;
    for (const auto* op : Texts(out.Pages[0]))
        lines[op->Points[0].Y].push_back(op);
    ASSERT_GE(lines.size(), 3u);
    // The right end of the visible text. Spaces at the end are taken off first, because a space
    // left at a line break would put the measured end past the edge the letters reach.
    auto right = [](const vcl::TDrawOp* op) {
        vcl::TFont f;
        f.SetName(op->FontName);
        f.SetSize(op->FontSize);
        f.SetStyle(op->FontStyle);
        std::string t = op->Text;
        while (!t.empty() && t.back() == ' ')
            t.pop_back();
        return op->Points[0].X +
               static_cast<int>(std::lround(vcl::TextExtentOf(f, t).cx * kUnitsPerInch / 96.0));
    };
    size_t n = 0;
    for (auto& [y, ops] : lines) {
        ++n;
        // The element starts at the 10 mm margin and is 60 mm wide, so its edges are at 10 and 70
        // mm.
        EXPECT_EQ(ops.front()->Points[0].X, MmToUnits(10)) << y;
        if (n < lines.size())
            EXPECT_EQ(right(ops.back()), MmToUnits(70)) << y; // full lines end at the right edge
        else
            EXPECT_LT(right(ops.back()), MmToUnits(70)); // the last line stays left-aligned
    }
}

TEST(RichText, LongTextWrapsAndStretchesItsBand) {
    TQuickRep rep(nullptr);
    auto* band = rep.AddBand(rbTitle, 10);
    auto* rich = band->Add<TQRRichText>(0, 0, 40, 5);
    rich->SetName("Rich");
    rich->SetAutoStretch(true);
    rich->SetRichText("{\\rtf1 раз два три четыре пять шесть семь восемь девять десять одиннадцать}");
    auto* summary = rep.AddBand(rbSummary, 5);
    summary->Add<TQRLabel>(0, 0, 20, 5)->SetName("Next");
    TQRPreparedReport out = rep.Prepare();
    int lines = 0, lastY = -1;
    for (const auto* op : Texts(out.Pages[0])) {
        EXPECT_LE(op->Points[0].X + 0, MmToUnits(10 + 40));
        // Counts a line when the height changes, so several runs at one height count once. This
        // relies on the runs of a line being drawn one after another.
        if (op->Points[0].Y != lastY) ++lines, lastY = op->Points[0].Y;
    }
    EXPECT_GT(lines, 1);
    const TQRPlacement* p = Placed(out, "Rich");
    EXPECT_GT(p->Height, 5);
    // The band keeps the 5 mm that the design leaves under the text. A text 20 mm high would make
    // it 25 mm and put the next label at 35; the designed 10 mm is the least.
    EXPECT_NEAR(Placed(out, "Next")->Top, 10 + std::max(10.0, p->Height + 5), 1e-9);
}

TEST(RichText, TallTextSplitsOverPagesAtWholeLines) {
    TQuickRep rep(nullptr);
    auto* band = rep.AddBand(rbDetail, 10);
    auto* rich = band->Add<TQRRichText>(0, 0, 100, 10);
    rich->SetName("Rich");
    rich->SetAutoStretch(true);
    std::string rtf = "{\\rtf1 ";
    // Every tenth paragraph is 18 points and the others 10, so lines differ in height and the
    // split can't be worked out from one line height.
    for (int i = 1; i <= 150; ++i)
        rtf += (i % 10 == 0 ? "\\fs36 " : "\\fs20 ") + std::string("абзац ") + std::to_string(i) + "\\par ";
    rich->SetRichText(rtf + "}");
    TQRPreparedReport out = rep.Prepare();
    ASSERT_GE(out.PageCount(), 2);
    int expect = 1;
    for (const auto& page : out.Pages)
        for (const auto* op : Texts(page)) {
            // Passes over pieces that do not start a paragraph, so the counter follows the
            // paragraphs alone.
            if (op->Text.rfind("абзац ", 0) != 0) continue;
            EXPECT_EQ(op->Text, "абзац " + std::to_string(expect));
            EXPECT_EQ(op->FontSize, expect % 10 == 0 ? 18 : 10);
            // Each line has to start within the body of its page, between 10 and 287 mm. This
            // looks at the start of the line, not at its lower edge.
            EXPECT_LE(op->Points[0].Y, MmToUnits(297 - 10));
            EXPECT_GE(op->Points[0].Y, MmToUnits(10));
            ++expect;
        }
    EXPECT_EQ(expect, 151);
}

} // namespace
} // namespace print
