// The printed working-time graph of a week, read back from the prepared report: the captions, one line
// per doctor matched to the week grid's doctors, and each line's picture (the red strip, the day
// separators, the day boxes with their bars and times).

#include "common/schedule/TQRW1.h"
#include "common/schedule/TmkCorvaltGrid.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "os/EventLoop.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using common::TQRW1;
using vcl::TDrawKind;

constexpr const char* kClinicId = "6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60";
constexpr vcl::TColor kCell = static_cast<vcl::TColor>(0x00FEE8DA);

rtl::TDateTime At(int y, int m, int d, int h = 0, int n = 0) {
    return rtl::EncodeDateTime(y, m, d, h, n, 0, 0);
}

// The week grid of 9 .. 15 February 2026 with Петров (7; three intervals on Tuesday) and Смирнова (8; no
// interval), in that order.
class PrintedWeekTest : public common::testing::ExecutorTest {
protected:
    std::unique_ptr<common::TmkCorvaltGrid> grid;
    std::unique_ptr<TQRW1> report;

    void SetUp() override {
        ExecutorTest::SetUp();
        Exec(R"(
insert into repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, NameDoc, inRW) values
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 1, 7, 'petrov', N'Петров', 1),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 2, 8, 'smirnova', N'Смирнова', 1);
)");
        grid = std::make_unique<common::TmkCorvaltGrid>(nullptr);
        grid->CurrentDate = At(2026, 2, 11);
        grid->LoadDaysData();
        for (auto [id, name] : {std::pair{7, "Петров"}, std::pair{8, "Смирнова"}}) {
            auto* d = grid->mkDoctors().Add();
            d->SetID(id);
            d->SetName(name);
        }
        for (int h : {8, 11, 14}) {
            auto* r = grid->DocRecords().Add();
            r->SetIDDoctor(7);
            r->SetDate(At(2026, 2, 10));
            r->SetDTBeg(At(2026, 2, 10, h));
            r->SetDTEnd(At(2026, 2, 10, h + 2));
            r->SetColor(vcl::clLime);
        }
        report = std::make_unique<TQRW1>(nullptr);
        report->SetRemoteServer(&connection);
        report->Grid = grid.get();
        report->ReportDate = grid->CurrentDate;
    }
    void TearDown() override {
        report.reset();
        grid.reset();
        ExecutorTest::TearDown();
    }
    // The statement of the caller; Смирнова first, unlike the grid.
    static std::string Statement(bool withId) {
        return std::string("select ") + (withId ? "IDDoctor, " : "") +
               "NameDoc, cast(NULL as varbinary(max)) as IPG, 12 as WCH from repl_mkuser where idglobal_clinic='" +
               kClinicId + "' order by NameDoc desc";
    }
    // The texts a picture's canvas wrote, with their tops.
    static std::vector<std::pair<std::string, int>> PictureTexts(vcl::TBitmap& picture) {
        std::vector<std::pair<std::string, int>> out;
        for (const auto& op : picture.Canvas().Ops())
            if (op.Kind == TDrawKind::Text) out.emplace_back(op.Text, op.Points[0].Y);
        return out;
    }
    // The pictures of the prepared report, in print order.
    static std::vector<std::shared_ptr<const vcl::TBitmap>> Pictures(const print::TQRPreparedReport& rep) {
        std::vector<std::shared_ptr<const vcl::TBitmap>> out;
        for (const auto& page : rep.Pages)
            for (const auto& op : page)
                if (op.Kind == TDrawKind::Picture && op.Image && op.Image->Width() == TQRW1::kPictureWidth)
                    out.push_back(op.Image);
        return out;
    }
    static bool HasText(const print::TQRPreparedReport& rep, const std::string& text) {
        for (const auto& page : rep.Pages)
            for (const auto& op : page)
                if ((op.Kind == TDrawKind::Text || op.Kind == TDrawKind::DrawText) && op.Text == text) return true;
        return false;
    }
};

TEST_F(PrintedWeekTest, EachLinesPictureShowsItsDoctorsWeek) {
    // three intervals of one day: the day's box once, the bars in it shortened by 30, the times on three
    // lines from 28 pixels above the day's bottom down
    vcl::TBitmap petrov(TQRW1::kPictureWidth, TQRW1::kPictureHeight);
    report->RenderRow(petrov, grid->mkDoctors().FindByID(7));
    const int a = TQRW1::kPictureWidth / 7;
    const vcl::TRect tuesday{2 + a - 1, 3, 2 + 2 * a - 1, TQRW1::kPictureHeight - 1};
    std::vector<vcl::TRect> boxes, bars;
    std::vector<int> separators;
    bool strip = false;
    for (const auto& op : petrov.Canvas().Ops()) {
        if (op.Kind == TDrawKind::Rectangle && op.BrushColor == kCell) boxes.push_back(op.Rect);
        if (op.Kind == TDrawKind::Rectangle && op.BrushColor == vcl::clLime) bars.push_back(op.Rect);
        if (op.Kind == TDrawKind::FillRect && op.BrushColor == vcl::clRed)
            strip = op.Rect == vcl::TRect{0, 0, 781, 5};
        if (op.Kind == TDrawKind::Line && op.Points.size() == 2 && op.Points[0].X == op.Points[1].X)
            separators.push_back(op.Points[0].X);
    }
    EXPECT_TRUE(strip);
    EXPECT_EQ(separators, (std::vector<int>{a, 2 * a + 1, 3 * a + 2, 4 * a + 3, 5 * a + 4, 6 * a + 5}));
    EXPECT_EQ(boxes, (std::vector<vcl::TRect>{tuesday}));
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0], (vcl::TRect{tuesday.Left + tuesday.Width() * 480 / 1440, 5,
                                   tuesday.Left + tuesday.Width() * 600 / 1440, tuesday.Bottom - 32}));
    const auto texts = PictureTexts(petrov);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], std::make_pair(std::string("08:00-10:00"), tuesday.Bottom - 28));
    EXPECT_EQ(texts[1].first, "11:00-13:00");
    EXPECT_EQ(texts[2].first, "14:00-16:00");
    EXPECT_GT(texts[1].second, texts[0].second);
    EXPECT_EQ(texts[2].second - texts[1].second, texts[1].second - texts[0].second);
    // all three times stay on the picture
    EXPECT_NE(petrov.Pixel(tuesday.Left + 3, tuesday.Bottom - 2), petrov.Pixel(2, 40));
    // a doctor without intervals: the strip and the separators only
    vcl::TBitmap empty(TQRW1::kPictureWidth, TQRW1::kPictureHeight);
    report->RenderRow(empty, grid->mkDoctors().FindByID(8));
    int drawn = 0;
    for (const auto& op : empty.Canvas().Ops())
        if (op.Kind == TDrawKind::Text || op.Kind == TDrawKind::Rectangle) ++drawn;
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(empty.Pixel(10, 2), vcl::clRed);
    EXPECT_EQ(empty.Pixel(150, 40), vcl::clWhite);
}

TEST_F(PrintedWeekTest, ThePreparedReportHoldsTheWeekAndTheLinesOfTheGridsDoctors) {
    struct Case {
        const char* name;
        bool withId;
        std::vector<bool> worked; // per printed line: the Tuesday box drawn
    };
    const std::vector<Case> cases = {
        // Смирнова comes first: matched by IDDoctor, her line has no box
        {"by doctor code", true, {false, true}},
        // without the code the lines are taken in the grid's order
        {"by position", false, {true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        report->SetPeriodCaptions();
        report->OpenData(Statement(c.withId));
        ASSERT_EQ(report->clListDocs().RecordCount(), 2);
        report->RenderRowImages();
        const auto rep = report->Prepare();
        ASSERT_EQ(rep.PageCount(), 1);
        EXPECT_GT(rep.PageWidth, rep.PageHeight); // landscape
        for (const char* text : {"ГРАФИК РАБОТЫ", "Фамилия И.О.", "Понедельник", "Воскресенье", "09.02.2026",
                                 "15.02.2026", "за период c: 09.02.2026 по: 15.02.2026", "Петров", "Смирнова",
                                 "Число часов:", "Всего часов в неделе: ", "24"})
            EXPECT_TRUE(HasText(rep, text)) << text;
        const auto pictures = Pictures(rep);
        ASSERT_EQ(pictures.size(), 2u);
        const int a = TQRW1::kPictureWidth / 7;
        for (std::size_t i = 0; i < 2; ++i)
            EXPECT_EQ(pictures[i]->Pixel(2 + a + 1, TQRW1::kPictureHeight - 3) == kCell, c.worked[i]) << i;
    }
}

TEST_F(PrintedWeekTest, AFailedStatementGoesToTheErrorDialog) {
    vcl::TDialogScript dialogs;
    dialogs.SetAcceptPlainMessages(true);
    dialogs.Answer(vcl::mrNo);
    report->OpenData("select NameDoc from no_such_table");
    EXPECT_FALSE(dialogs.Texts().empty());
    EXPECT_FALSE(report->clListDocs().Active());
    report->RenderRowImages(); // nothing to draw
}

} // namespace
