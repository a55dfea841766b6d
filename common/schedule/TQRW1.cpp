// TQRW1: the printed working-time graph of a week.

#include "common/schedule/TQRW1.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/schedule/TmkCorvaltGrid.h"

#include "data/TClientDataSet.h"

namespace common {

namespace {

constexpr const char* kDayNames[7] = {"Понедельник", "Вторник", "Среда",      "Четверг",
                                      "Пятница",     "Суббота", "Воскресенье"};

// The layout below is written in pixels while bands and elements take millimetres, so band heights
// and element rectangles are converted here.
double Mm(double px) {
    return print::PixelsToMm(px);
}

template <class T> T* Put(print::TQRBand* band, const char* name, double left, double top, double width, double height) {
    T* e = band->Add<T>(Mm(left), Mm(top), Mm(width), Mm(height));
    e->SetName(name);
    return e;
}

} // namespace

// The dataset exists before the body runs, so SetDataSet can attach it at once. It is still closed
// then; fields are bound by name and OpenData supplies them later.
TQRW1::TQRW1(vcl::TComponent* owner) : print::TQuickRep(owner), listDocs_(std::make_unique<data::TClientDataSet>()) {
    SetName("QRW1");
    sqlWork_ = new TmySQL_Work(this);
    Page().PaperSize = print::A4;
    Page().Orientation = print::poLandscape;
    Page().LeftMargin = Page().RightMargin = 5;
    SetDataSet(listDocs_.get());
    SetReportTitle("График работы");

    TitleBand = AddBand(print::rbTitle, Mm(99));
    TitleBand->SetName("TitleBand1");
    lbTitle = Put<print::TQRLabel>(TitleBand, "lbTitle", 0, 2, 400, 26);
    lbTitle->SetCaption("ГРАФИК РАБОТЫ");
    lbTitle->Font().SetSize(16);
    lbTitle->Font().SetStyle(vcl::fsBold);
    lbPeriod = Put<print::TQRLabel>(TitleBand, "lbPeriod", 0, 30, 400, 16);
    lbProgram = Put<print::TQRLabel>(TitleBand, "lbProgram", 0, 84, 257, 13);
    lbProgram->SetCaption("Corvalt: график работы сотрудников");
    lbProgram->Font().SetSize(6);
    auto* fio = Put<print::TQRLabel>(TitleBand, "lbFIO", 2, 66, 250, 16);
    fio->SetCaption("Фамилия И.О.");
    fio->Font().SetStyle(vcl::fsBold);
    for (int i = 0; i < 7; ++i) {
        // Seven columns of 113 pixels start at 259, where the detail band's picture also starts:
        // Monday at 259, Tuesday at 372, Sunday at 937.
        const double left = 259 + 113.0 * i;
        auto* box = Put<print::TQRShape>(TitleBand, ("shDay" + std::to_string(i + 1)).c_str(), left, 48, 113, 49);
        box->SetShape(print::qrsRectangle);
        lbDayNames[static_cast<std::size_t>(i)] =
            Put<print::TQRLabel>(TitleBand, ("lbDay" + std::to_string(i + 1)).c_str(), left + 3, 52, 107, 16);
        lbDayNames[static_cast<std::size_t>(i)]->SetCaption(kDayNames[i]);
        lbDayNames[static_cast<std::size_t>(i)]->Font().SetStyle(vcl::fsBold);
        lbDates[static_cast<std::size_t>(i)] =
            Put<print::TQRLabel>(TitleBand, ("lbDate" + std::to_string(i + 1)).c_str(), left + 3, 72, 107, 16);
    }

    DetailBand = AddBand(print::rbDetail, Mm(72));
    DetailBand->SetName("DetailBand1");
    auto* nameBox = Put<print::TQRShape>(DetailBand, "shName", 0, 1, 257, 70);
    nameBox->SetShape(print::qrsRectangle);
    txNameDoc = Put<print::TQRDBText>(DetailBand, "txNameDoc", 4, 4, 249, 32);
    txNameDoc->SetDataField("NameDoc");
    txNameDoc->SetWordWrap(true);
    txNameDoc->Font().SetStyle(vcl::fsBold);
    auto* hours = Put<print::TQRLabel>(DetailBand, "lbHours", 4, 48, 80, 16);
    hours->SetCaption("Число часов:");
    txWCH = Put<print::TQRDBText>(DetailBand, "txWCH", 88, 48, 80, 16);
    txWCH->SetDataField("WCH");
    imIPG = Put<print::TQRDBImage>(DetailBand, "imIPG", 259, 2, kPictureWidth, kPictureHeight);
    imIPG->SetDataField("IPG");
    imIPG->SetStretch(true);

    SummaryBand = AddBand(print::rbSummary, Mm(32));
    SummaryBand->SetName("SummaryBand1");
    auto* total = Put<print::TQRLabel>(SummaryBand, "lbTotal", 4, 8, 160, 16);
    total->SetCaption("Всего часов в неделе: ");
    exTotal = Put<print::TQRExpr>(SummaryBand, "exTotal", 168, 8, 100, 16);
    exTotal->SetExpression("SUM(WCH)");
}

// Defined here because the header only declares TClientDataSet, and unique_ptr needs the full type
// to delete it.
TQRW1::~TQRW1() = default;

void TQRW1::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server;
    sqlWork_->SetRemoteServer(server);
}

// Whatever day ReportDate falls on, the captions start from the Monday of its week: a Wednesday
// gives dates from two days earlier to four days later.
void TQRW1::SetPeriodCaptions() {
    const rtl::TDateTime monday = rtl::StartOfTheWeek(ReportDate);
    for (int i = 0; i < 7; ++i)
        lbDates[static_cast<std::size_t>(i)]->SetCaption(rtl::FormatDateTime("dd.mm.yyyy", rtl::IncDay(monday, i)));
    lbPeriod->SetCaption("за период c: " + lbDates[0]->Caption() + " по: " + lbDates[6]->Caption());
}

void TQRW1::OpenData(const std::string& sql) {
    listDocs_->Close();
    sqlWork_->OpenQuery(sql, "dsdfedr", *listDocs_);
    // A failure is shown but not returned to the caller; RenderRowImages tests Active before it
    // touches the lines.
    if (sqlWork_->ErrorCount() > 0) sqlWork_->ShowErrors();
}

void TQRW1::RenderRowImages() {
    auto& ds = *listDocs_;
    if (!ds.Active()) return;
    // FindField is used because the column is optional: a null result switches the loop to
    // matching by position.
    data::TField* idField = ds.FindField("IDDoctor");
    int n = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++n) {
        const TmkDoctor* doctor = nullptr;
        if (Grid) {
            // A line with a null IDDoctor gets an empty week and does not fall back to its
            // position. Position matching relies on the statement returning doctors in the grid's
            // order.
            if (idField)
                doctor = idField->IsNull() ? nullptr : Grid->mkDoctors().FindByID(idField->AsInteger());
            else if (n < Grid->mkDoctors().Count())
                doctor = Grid->mkDoctors().Items(n);
        }
        vcl::TBitmap picture(kPictureWidth, kPictureHeight);
        RenderRow(picture, doctor);
        ds.Edit();
        ds.FieldByName("IPG").SetAsBytes(picture.SaveToBytes());
        ds.Post();
    }
    // Leaves the cursor on the first line instead of past the end.
    ds.First();
}

void TQRW1::RenderRow(vcl::TBitmap& picture, const TmkDoctor* doctor) const {
    auto& c = picture.Canvas();
    const int w = picture.Width(), h = picture.Height();
    c.Brush().SetStyle(vcl::bsSolid);
    c.Brush().SetColor(vcl::clWhite);
    c.FillRect({0, 0, w, h});
    c.Brush().SetColor(vcl::clRed);
    // The strip is 5 pixels high, but day boxes are painted later from y = 3, so only its top 3
    // rows stay red above a day with intervals.
    c.FillRect({0, 0, 781, 5});
    // Integer division: 782 / 7 = 111. The separators then stand at x = 111, 223 and so on to 671,
    // and the second day's box starts at 112, one pixel after the first separator.
    const int a = w / 7;
    c.Pen().SetColor(vcl::clBlack);
    for (int i = 1; i <= 6; ++i) {
        c.MoveTo(i + a * i - 1, 0);
        c.LineTo(i + a * i - 1, h);
    }
    if (!doctor || !Grid) return;
    // The grid may hold fewer than seven days: with five, the last two columns keep only the
    // background, strip and separators.
    for (int i = 1; i <= 7 && i <= Grid->mkDays().Count(); ++i)
        DrawDay(c, {i + a * (i - 1) - 1, 3, i + a * i - 1, h - 1}, *doctor, Grid->mkDays().Items(i - 1)->Date());
}

void TQRW1::DrawDay(vcl::TCanvas& c, const vcl::TRect& r, const TmkDoctor& doctor, rtl::TDateTime day) const {
    auto& records = Grid->DocRecords();
    int k = 0;
    for (int i = 0; i < records.Count(); ++i) {
        const TDocRecord& rec = *records.Items(i);
        // The dates are compared as whole values, so a record matches only if its time part equals
        // that of the grid's day.
        if (rec.IDDoctor() != doctor.ID() || rec.Date().Value() != day.Value()) continue;
        if (k == 0) {
            // the day's box once, so that each interval's bar and times stay on it
            c.Brush().SetStyle(vcl::bsSolid);
            c.Brush().SetColor(CellColor);
            c.Pen().SetColor(vcl::clBlack);
            c.Rectangle(r);
        }
        // The lowest 30 pixels are kept for the times. With a 68-pixel picture the box spans 3 to
        // 67, the bar area ends at 37 and the first text line starts at 39.
        rec.DrawBar(c, {r.Left, r.Top, r.Right, r.Bottom - 30});
        c.Brush().SetStyle(vcl::bsClear);
        const std::string text = rec.TimesText();
        // Centres the times in the column and puts each further interval one text height lower.
        c.TextOut(r.Left + (r.Width() - c.TextWidth(text)) / 2, r.Bottom + k * c.TextHeight(text) - 28, text);
        ++k;
    }
}

} // namespace common
