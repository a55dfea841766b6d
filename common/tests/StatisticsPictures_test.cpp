// The statistics screens' pictures over the real server: the cards of a breed mark a dead animal in its
// first column (and no living one), the drill-down windows take their icons from the frames' lists (the
// list for the cards of a breed, the chart for a diagnosis' dynamics, the cards for the cards of a
// diagnosis), and the month's diagnoses print after the printer set-up, in the orientation chosen there,
// and not at all when it is cancelled.
#include "common/statistics/CardStatistics.h"
#include "common/statistics/DiagnosisStatistics.h"
#include "common/statistics/StatisticsPictures.h"
#include "common/tests/ExecutorFixture.h"
#include "common/tests/PaintedPictures.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DBGridEhPrint.h"
#include "vcl/DBGridViews.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"

#include <gtest/gtest.h>

namespace {

using common::testing::ExecutorTest;
using common::testing::PicturesIn;

// The pixels of a bitmap, row by row.
std::vector<vcl::TColor> Pixels(vcl::TBitmap& b) {
    std::vector<vcl::TColor> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) out.push_back(b.Pixel(x, y));
    return out;
}

// A picture of the family's set as the form icon shows it.
std::vector<vcl::TColor> Picture(common::TStatPicture p) {
    vcl::TImageList list(nullptr);
    common::AddStatPictures(list, {p});
    vcl::TBitmap b;
    list.GetBitmap(0, b);
    return Pixels(b);
}

std::vector<vcl::TColor> IconOf(vcl::TCustomForm& form) { return Pixels(form.Icon().Bitmap()); }


class StatisticsPicturesTest : public ExecutorTest {
protected:
    vcl::TPanel panel{nullptr};
    void SetUp() override {
        ExecutorTest::SetUp();
        panel.SetBounds(0, 0, 800, 600);
        Exec("insert into dbo.xum_sp_Pets_vid (Id_vid, Vid_name) values (901, N'Кошка')");
        Exec("insert into dbo.poroda (IDP, ID_Vid, Poroda_Name) values (9010, 901, N'Сиамская')");
        Exec("insert into dbo.Clients (ID_Client, FAMIL) values ('C1', N'Иванов И.И.')");
        Exec("insert into dbo.Pacients (IDKART, ID_Client, SHORTNAME, ID_Vid, IDP, ExLetal, DayRozhd) values "
             "('K1', 'C1', N'Мурка', 901, 9010, 0, '20200101'), ('K2', 'C1', N'Барсик', 901, 9010, 1, '20190101'), "
             "('K3', 'C1', N'Пушок', 901, 9010, null, '20210101')");
        Exec("insert into dbo.mk_Diagnos (IDDiagnos, DiagnosName) values (1, N'Отит')");
        Exec("insert into dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME, H_DIAGNOS) values (N'EXM', N'Осмотр', 1)");
        Exec("insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, HH_DOC_CODE, IDKART, IDKart_P, DatDoc, IDDoctor) values "
             "(N'D1', N'EXM', 'K1', 'K1', '20240305 10:00:00', 42)");
        Exec("insert into dbo.HH_DIAGNOS_DOCUMS (DOCUM_CODE, IDDIAGNOS, IDTYPE) values (N'D1', 1, 1)");
    }
};

TEST_F(StatisticsPicturesTest, TheCardsOfABreedMarkTheDeadAndTheirWindowShowsTheList) {
    connection.AppServer()->Call("KVOPREPSTAT", {rtl::Variant(1)});
    auto* frame = new common::Tfr_statvids(&panel);
    frame->RemoteServer = &connection;
    frame->LoadData();
    frame->Grid->FullExpand();
    int breed = -1;
    for (int r = 0; r < frame->Grid->RowCount(); ++r)
        if (frame->Grid->Rows(r).Kind == vcl::grkData && frame->Grid->Rows(r).Level == 1) breed = r;
    ASSERT_GE(breed, 0);
    frame->Grid->SetFocusedRow(breed);

    vcl::TDialogScript script;
    script.OnModal("TForm", [&](vcl::TCustomForm& form) {
        EXPECT_EQ(IconOf(form), Picture(common::TStatPicture::List));
        auto* list = dynamic_cast<common::Tfr_listcarts*>(form.Controls(0));
        ASSERT_TRUE(list);
        ASSERT_EQ(list->clSeefry->RecordCount(), 3);
        list->Grid->SetBounds(0, 0, 700, 300);
        const auto ops = list->Grid->PaintToOps();
        // the rows in their order: K1 living, K2 dead, K3 of no mark
        int row = 0;
        for (list->clSeefry->First(); !list->clSeefry->Eof(); list->clSeefry->Next(), ++row) {
            const bool dead = list->clSeefry->FieldByName("IDKART").AsString() == "K2";
            SCOPED_TRACE(list->clSeefry->FieldByName("IDKART").AsString());
            EXPECT_EQ(PicturesIn(ops, list->Grid->CellRect(0, row)), dead ? 1 : 0);
            EXPECT_EQ(PicturesIn(ops, list->Grid->CellRect(1, row)), 0) << "the first column only";
        }
        form.SetModalResult(vcl::mrOk);
    });
    frame->OpenBreedCards();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Picture(common::TStatPicture::DeadMark).size(), 256u);
    EXPECT_NE(Picture(common::TStatPicture::DeadMark), Picture(common::TStatPicture::List));
}

TEST_F(StatisticsPicturesTest, TheChartWindowShowsTheChartAndTheCardsWindowsTheCards) {
    auto* frame = new common::Tfr_statdiag(&panel);
    frame->RemoteServer = &connection;
    frame->Mode = 2;
    frame->LoadByDiagnosis();
    ASSERT_TRUE(frame->clExe->Locate("iddiagnos", rtl::Variant(1)));
    vcl::TDialogScript script;
    int windows = 0;
    script.OnModal("TForm", [&](vcl::TCustomForm& form) {
        ++windows;
        EXPECT_EQ(IconOf(form), Picture(common::TStatPicture::Chart));
        auto* graf = dynamic_cast<common::Tfr_graf*>(form.Controls(0));
        ASSERT_TRUE(graf);
        script.OnModal("TForm", [&](vcl::TCustomForm& cards) {
            ++windows;
            EXPECT_EQ(IconOf(cards), Picture(common::TStatPicture::Cards));
            cards.SetModalResult(vcl::mrOk);
        });
        graf->btnCards->Click();
        form.SetModalResult(vcl::mrOk);
    });
    frame->OpenDetail();
    EXPECT_EQ(windows, 2);
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(StatisticsPicturesTest, TheMonthsDiagnosesPrintAfterThePrinterSetUp) {
    Exec("exec dbo.pr_GLOBALSTAT03");
    auto* frame = new common::Tfr_listdiag(&panel);
    frame->RemoteServer = &connection;
    frame->LoadPeriod("2024-03");
    ASSERT_EQ(frame->clExe->RecordCount(), 1);
    std::vector<double> previews; // the page widths shown
    auto previous = vcl::SetGridPreviewHandler(
        [&](const vcl::TGridPrintPages& pages, const std::string&) { previews.push_back(pages.PageWidth); });
    {
        vcl::TDialogScript script;
        script.Answer(vcl::mrCancel);
        frame->btnPrint->Click();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_TRUE(previews.empty()) << "cancelled: no preview";
    }
    {
        vcl::TDialogScript script;
        script.AnswerPrinter("Office", vcl::orLandscape);
        frame->btnPrint->Click();
        EXPECT_EQ(script.Problems(), "");
    }
    {
        vcl::TDialogScript script;
        script.AnswerPrinter("Office", vcl::orPortrait);
        frame->btnPrint->Click();
    }
    vcl::SetGridPreviewHandler(previous);
    EXPECT_EQ(previews, (std::vector<double>{297, 210})) << "landscape, then portrait";
}

} // namespace
