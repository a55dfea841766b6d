// The small reference screens both module windows open, over the real server: numbered receipts as
// prepared pages (both halves, the year), counts 0 and -1, the preview; series created, cancelled and
// refused; the discounts' and actions' in-place saves, the periods read-only; the templates' marks and
// sorting; the mail settings stored and without their table; the makers of both windows.

#include "common/admin/AdminScreens.h"
#include "common/admin/Blanks.h"
#include "common/admin/Loyalty.h"
#include "common/admin/Templates.h"

#include "common/entry/FrameMakers.h"
#include "common/tests/ExecutorFixture.h"
#include "common/tests/PaintedPictures.h"

#include "data/TClientDataSet.h"
#include "os/Clock.h"
#include "print/QuickRep.h"
#include "print/Render.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/Spin.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

using common::testing::ExecutorTest;
using common::testing::PicturesIn;

// The texts a page shows, in drawing order.
std::vector<std::string> Texts(const print::TDisplayList& page) {
    std::vector<std::string> out;
    for (const auto& op : page) {
        if (!op.Text.empty()) out.push_back(op.Text);
        for (const auto& l : op.Lines) out.push_back(l);
    }
    return out;
}
int Occurrences(const std::vector<std::string>& texts, const std::string& text) {
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}
const print::TQRPlacement* Placed(const print::TQRPreparedReport& rep, const std::string& name) {
    for (const auto& p : rep.Placements)
        if (p.Name == name) return &p;
    return nullptr;
}
// Types over an editor's text and leaves it.
void Type(vcl::TComponent& root, const char* editor, const std::string& text) {
    auto* edit = vcl::FindAs<vcl::TDBEdit>(root, editor);
    edit->SelectAll();
    std::string keys = text;
    edit->KeyPress(keys);
    edit->DoExit();
}

class AdminScreensTest : public ExecutorTest {
protected:
    void SetUp() override {
        ExecutorTest::SetUp();
        panel = std::make_unique<vcl::TPanel>(nullptr);
        panel->SetBounds(0, 0, 1000, 600);
        common::RegisterAdminScreens();
    }
    void TearDown() override {
        panel.reset();
        ExecutorTest::TearDown();
    }
    template <class Frame> Frame* Make(const char* className, const char* family = "steward") {
        auto maker = common::FindFrameMaker(family, className);
        EXPECT_TRUE(maker) << family << " " << className;
        if (!maker) return nullptr;
        common::TFrameContext context;
        context.Server = &connection;
        auto* frame = dynamic_cast<Frame*>(maker(*panel, context));
        EXPECT_TRUE(frame) << className;
        return frame;
    }
    std::string Value(const std::string& select) {
        data::TClientDataSet ds;
        work->OpenQuery(select, "clAdminTestValue", ds);
        EXPECT_EQ(work->GetErrorText(), "") << select;
        return ds.Active() && !ds.IsEmpty() ? ds.Fields()[0].AsString() : "";
    }
    int Count(const std::string& select) { return std::stoi(Value(select)); }

    os::FakeClock clock{os::FakeClock::LocalTime(2026, 3, 5, 9, 30)};
    os::ScopedClock scopedClock{clock};
    std::unique_ptr<vcl::TPanel> panel;
};

TEST_F(AdminScreensTest, BothWindowsFindTheMakers) {
    for (const char* family : {"steward", "frontdesk"})
        for (const char* name : {"Tfr_newblanks", "TFrBlankKvoFin", "Tfr_userskid", "Tfr_userbonus", "Tfr_useraction",
                                 "Tfr_listshablons", "Tfr_listshablonsdocum", "Tfr_mailset"})
            EXPECT_TRUE(common::FindFrameMaker(family, name)) << family << " " << name;
    auto* bonus = Make<common::Tfr_userbonus>("Tfr_userbonus", "frontdesk");
    ASSERT_TRUE(bonus);
    EXPECT_TRUE(connection.proxy->commandTexts.empty()) << "the bonus screen loads nothing";
}

// ---- receipts

class ReceiptsTest : public AdminScreensTest {
protected:
    void SetUp() override {
        AdminScreensTest::SetUp();
        Exec("delete from dbo.listfilials");
        Exec("insert into dbo.listfilials (idfilial, namefilial, contextfilial) values "
             "(1, N'Клиника \"Айболит\"', N'Москва, ул. Лесная, 5')");
        receipts = Make<common::TFrBlankKvoFin>("TFrBlankKvoFin");
        ASSERT_TRUE(receipts);
        receipts->PrintJob = [this](const print::TQRPreparedReport& r, const std::string& title) {
            jobs.emplace_back(title, r);
        };
    }
    std::vector<std::pair<std::string, print::TQRPreparedReport>> jobs;
    common::TFrBlankKvoFin* receipts = nullptr;
};

TEST_F(ReceiptsTest, ReceiptsOneHundredToOneHundredTwoPrintEachNumberOnBothHalves) {
    EXPECT_EQ(receipts->seYear->Value(), 2026) << "the current year when the screen is made";
    EXPECT_EQ(receipts->clClinics->RecordCount(), 1);
    receipts->seStart->SetValue(100);
    receipts->seCount->SetValue(3);
    receipts->BtnPrint->Click();
    ASSERT_EQ(jobs.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::string number = std::to_string(100 + i);
        const auto& [title, report] = jobs[static_cast<std::size_t>(i)];
        EXPECT_EQ(title, "qrKv" + number);
        ASSERT_EQ(report.PageCount(), 1);
        EXPECT_NEAR(report.PageWidth, 210, 0.5) << "A5 landscape";
        EXPECT_NEAR(report.PageHeight, 148, 0.5);
        const auto texts = Texts(report.Pages[0]);
        EXPECT_EQ(Occurrences(texts, number), 2);
        EXPECT_EQ(Occurrences(texts, "2026 г."), 2);
        EXPECT_EQ(Occurrences(texts, "Клиника \"Айболит\""), 2);
        EXPECT_EQ(Occurrences(texts, "Москва, ул. Лесная, 5"), 2);
        EXPECT_EQ(Occurrences(texts, "Квитанция №"), 1);
        EXPECT_EQ(Occurrences(texts, "Корешок квитанции №"), 1);
        const auto* left = Placed(report, "qrNumber1");
        const auto* right = Placed(report, "qrNumber2");
        ASSERT_TRUE(left && right);
        EXPECT_LT(left->Left, 105) << "the receipt on the left half";
        EXPECT_GT(right->Left, 105) << "the counterfoil on the right half";
        EXPECT_GE(left->Left, 10 - 0.01) << "10 mm margins";
    }
    if (const char* dir = std::getenv("CORVALT_SCREENSHOTS"))
        jobs[0].second.ExportToPng(0, (std::filesystem::path(dir) / "receipt.png").string());
}

TEST_F(ReceiptsTest, CountsBelowOnePrintNothingAndThePreviewShowsTheBlankNumber) {
    receipts->seStart->SetValue(100);
    for (int count : {0, -1}) {
        receipts->seCount->SetValue(count);
        receipts->BtnPrint->Click();
    }
    EXPECT_TRUE(jobs.empty());
    std::vector<print::TQRPreparedReport> shown;
    auto previous = print::SetReportPreviewHandler(
        [&](print::TQRPreview& p, const std::string&) { shown.push_back(p.Report()); });
    receipts->BtnPrintPreview->Click();
    print::SetReportPreviewHandler(previous);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(Occurrences(Texts(shown[0].Pages.at(0)), "____"), 2);
    EXPECT_TRUE(jobs.empty()) << "the preview prints nothing";
}

// ---- series

TEST_F(AdminScreensTest, ASeriesIsStoredOnOkOnlyAndARefusedOneIsReported) {
    auto* series = Make<common::Tfr_newblanks>("Tfr_newblanks", "frontdesk");
    ASSERT_TRUE(series);
    EXPECT_EQ(series->clSeries->RecordCount(), 0);
    vcl::TDialogScript script;
    script.OnModal("TForm", [](vcl::TCustomForm& form) {
        EXPECT_EQ(form.Caption(), "Создание серии бланков");
        auto* dialog = dynamic_cast<common::Tfr_blsakas*>(form.Components(0));
        ASSERT_TRUE(dialog);
        Type(*dialog, "edSer", "АБ");
        Type(*dialog, "edCount", "500");
        dialog->btnCancel->Click();
    });
    series->N6->Click();
    EXPECT_EQ(Count("select count(*) from dbo.BB_BLSER"), 0) << "Отмена stores nothing";
    script.OnModal("TForm", [](vcl::TCustomForm& form) {
        auto* dialog = dynamic_cast<common::Tfr_blsakas*>(form.Components(0));
        Type(*dialog, "edSer", "АБ");
        Type(*dialog, "edCount", "500");
        dialog->btnOk->Click();
    });
    series->N6->Click();
    EXPECT_EQ(Value("select concat(nser, '/', tircount, '/', ncount, '/', convert(nvarchar(8), dtreg, 112), ' ', "
                    "datepart(hour, dtreg)) from dbo.BB_BLSER"),
              "АБ/500/0/20260305 0")
        << "today's date without a time, nothing printed";
    EXPECT_EQ(series->clSeries->RecordCount(), 1) << "the list is read again";
    // no series: the database refuses the row, the user is told
    script.OnModal("TForm", [](vcl::TCustomForm& form) {
        auto* dialog = dynamic_cast<common::Tfr_blsakas*>(form.Components(0));
        Type(*dialog, "edCount", "100");
        dialog->btnOk->Click();
    });
    script.Answer("Серия не сохранена", vcl::mrOk);
    series->N6->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Count("select count(*) from dbo.BB_BLSER"), 1);
    EXPECT_EQ(series->clSeries->RecordCount(), 1);
    // "Печать бланков" asks the number and nothing follows
    script.AnswerText("5", "Требуемое число");
    series->N9->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(script.Shown().back().Request.Value, "0");
}

// ---- discounts and actions

TEST_F(AdminScreensTest, DiscountsSaveRowByRowAndTheirPeriodsAreReadOnly) {
    Exec("insert into dbo.SPMK_SKIDS (idskid, namesk, vcount) values ('{00000000-0000-4000-8000-00000000D001}', "
         "N'Пенсионная', 5), ('{00000000-0000-4000-8000-00000000D002}', N'Праздничная', 10)");
    Exec("insert into dbo.SPRA_TIME (udskid, nday, tbeg, tend) values ('{00000000-0000-4000-8000-00000000D001}', 1, "
         "'09:00', '12:00'), ('{00000000-0000-4000-8000-00000000D002}', 6, '10:00', '18:00'), "
         "('{00000000-0000-4000-8000-00000000D002}', 7, '10:00', '18:00')");
    Exec("ALTER TABLE dbo.SPMK_SKIDS ADD CONSTRAINT CK_SPMK_SKIDS_test CHECK (vcount <= 100)");
    auto* list = Make<common::Tfr_userskid>("Tfr_userskid", "frontdesk");
    ASSERT_TRUE(list);
    auto& ds = *list->clList;
    EXPECT_EQ(ds.RecordCount(), 2);
    // a new row, posted: stored at once
    list->RzToolButton1->Click();
    ds.FieldByName("namesk").SetAsString("Новая");
    ds.FieldByName("vcount").SetAsInteger(7);
    ds.Post();
    EXPECT_EQ(Count("select count(*) from dbo.SPMK_SKIDS where namesk = N'Новая' and vcount = 7"), 1);
    // while a row is edited the new-row button does nothing
    ASSERT_TRUE(ds.Locate("namesk", std::string("Пенсионная"), {}));
    list->RzToolButton2->Click();
    ASSERT_EQ(ds.State(), data::TDataSetState::dsEdit);
    list->RzToolButton1->Click();
    EXPECT_EQ(ds.State(), data::TDataSetState::dsEdit);
    // a refused change is undone without a message and the list read again
    ds.FieldByName("vcount").SetAsInteger(150);
    {
        vcl::TDialogScript none;
        ds.Post();
        EXPECT_TRUE(none.Shown().empty());
    }
    EXPECT_EQ(Value("select vcount from dbo.SPMK_SKIDS where namesk = N'Пенсионная'"), "5");
    ASSERT_TRUE(ds.Locate("namesk", std::string("Пенсионная"), {}));
    EXPECT_EQ(ds.FieldByName("vcount").AsInteger(), 5);
    EXPECT_EQ(ds.ChangeCount(), 0);
    // a deleted row is gone from the database
    ASSERT_TRUE(ds.Locate("namesk", std::string("Новая"), {}));
    list->RzToolButton3->Click();
    EXPECT_EQ(Count("select count(*) from dbo.SPMK_SKIDS where namesk = N'Новая'"), 0);

    // the periods of the current discount only, and nothing typed there can be kept
    ASSERT_TRUE(ds.Locate("namesk", std::string("Праздничная"), {}));
    vcl::TDialogScript script;
    script.OnModal("TForm", [](vcl::TCustomForm& form) {
        EXPECT_EQ(form.Caption(), "Свойства текущей скидки");
        auto* dialog = dynamic_cast<common::Tfr_propset*>(form.Components(0));
        ASSERT_TRUE(dialog);
        auto& periods = *dialog->clPeriods;
        EXPECT_EQ(periods.RecordCount(), 2);
        for (periods.First(); !periods.Eof(); periods.Next())
            EXPECT_TRUE(rtl::SameText(periods.FieldByName("udskid").AsString(), "{00000000-0000-4000-8000-00000000D002}"));
        EXPECT_TRUE(periods.ReadOnly());
        EXPECT_THROW(periods.Edit(), rtl::Exception);
        form.SetModalResult(vcl::mrCancel);
    });
    list->RzToolButton4->Click();
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(AdminScreensTest, TheActionsNewRowPostsTheEditedRowFirst) {
    Exec("insert into dbo.AA_MK_ACTIONS (nameaction) values (N'Весна')");
    auto* list = Make<common::Tfr_useraction>("Tfr_useraction");
    ASSERT_TRUE(list);
    auto& ds = *list->clList;
    ASSERT_EQ(ds.RecordCount(), 1);
    list->RzToolButton2->Click();
    ds.FieldByName("nameaction").SetAsString("Весна-2026");
    list->RzToolButton1->Click();
    EXPECT_EQ(ds.State(), data::TDataSetState::dsInsert);
    EXPECT_EQ(Count("select count(*) from dbo.AA_MK_ACTIONS where nameaction = N'Весна-2026'"), 1);
    ds.FieldByName("nameaction").SetAsString("Лето");
    ds.Post();
    EXPECT_EQ(Count("select count(*) from dbo.AA_MK_ACTIONS"), 2);
}

// ---- templates and mail

TEST_F(AdminScreensTest, TemplatesMarkPersonalOnesAndSortByAuthorThenName) {
    Exec("insert into dbo.mkuser (mklog, IDDOCTOR, NameDoc) values (N'a', 501, N'Борисова'), (N'b', 502, N'Андреев')");
    Exec("insert into dbo.repl_HH_SHABLONES (IDShablone, idglobal_clinic, NShablone, ShabloneTXT, SelfShablone, IDDoctor) "
         "values (newid(), dbo.getClinicID(), N'Осмотр', N'Текст осмотра', 1, 501), "
         "(newid(), dbo.getClinicID(), N'Вакцинация', N'Текст', 0, 502), "
         "(newid(), dbo.getClinicID(), N'Анализы', N'Текст', 0, 501), "
         "(newid(), dbo.getClinicID(), N'Ушедший', N'Текст', 1, 999)");
    auto* list = Make<common::Tfr_listshablons>("Tfr_listshablons", "frontdesk");
    ASSERT_TRUE(list);
    auto& ds = *list->clList;
    EXPECT_EQ(ds.RecordCount(), 4);
    ASSERT_TRUE(ds.Locate("NShablone", std::string("Ушедший"), {}));
    EXPECT_EQ(ds.FieldByName("NameDoc").AsString(), "") << "an author who is gone";
    auto* grid = list->DBGridEh1;
    grid->TitleClick(1, {});
    grid->TitleClick(2, vcl::TShiftState{vcl::ssCtrl});
    EXPECT_EQ(grid->SortMarkedColumns().size(), 2u);
    std::vector<std::string> order;
    for (ds.First(); !ds.Eof(); ds.Next()) order.push_back(ds.FieldByName("NShablone").AsString());
    EXPECT_EQ(order, (std::vector<std::string>{"Ушедший", "Вакцинация", "Анализы", "Осмотр"}));
    // the mark: the personal ones only, in "Тип" only
    const auto ops = grid->PaintToOps();
    EXPECT_EQ(PicturesIn(ops, grid->CellRect(0, 0)), 1) << "Ушедший is personal";
    EXPECT_EQ(PicturesIn(ops, grid->CellRect(0, 1)), 0);
    EXPECT_EQ(PicturesIn(ops, grid->CellRect(0, 3)), 1);
    EXPECT_EQ(PicturesIn(ops, grid->CellRect(2, 3)), 0);
}

TEST_F(AdminScreensTest, DocumentTemplatesJoinTheirKindAndAuthor) {
    Exec("insert into dbo.mkuser (mklog, IDDOCTOR, NameDoc) values (N'a', 501, N'Борисова')");
    Exec("delete from dbo.HH_SHA");
    Exec("insert into dbo.HH_SHA (ids, nams, isself, idavtor, HH_DOCCODE) values "
         "(newid(), N'Выписка', 1, 501, N'NOKIND'), (newid(), N'Справка', 0, 999, null)");
    auto* list = Make<common::Tfr_listshablonsdocum>("Tfr_listshablonsdocum");
    ASSERT_TRUE(list);
    auto& ds = *list->clList;
    EXPECT_EQ(ds.RecordCount(), 2) << "left joins keep templates without a kind or an author";
    ASSERT_TRUE(ds.Locate("nams", std::string("Выписка"), {}));
    EXPECT_EQ(ds.FieldByName("NameDoc").AsString(), "Борисова");
    EXPECT_TRUE(ds.ReadOnly());
}

TEST_F(AdminScreensTest, MailSettingsAreStoredInPlaceAndAskForTheConfigurationWithoutTheirTable) {
    Exec("insert into dbo.mk_mailset (nampar, ruspar, valuepar) values (N'SMTP', N'Сервер', N'smtp.example.ru')");
    auto* mail = Make<common::Tfr_mailset>("Tfr_mailset");
    ASSERT_TRUE(mail);
    auto& ds = *mail->clMSet;
    ASSERT_EQ(ds.RecordCount(), 1);
    ds.Edit();
    ds.FieldByName("valuepar").SetAsString("mail.example.ru");
    ds.Post();
    EXPECT_EQ(Value("select valuepar from dbo.mk_mailset where nampar = N'SMTP'"), "mail.example.ru");

    Exec("drop table dbo.mk_mailset");
    vcl::TDialogScript script;
    script.Answer("Обновите конфигурацию!", vcl::mrOk);
    auto* empty = Make<common::Tfr_mailset>("Tfr_mailset", "frontdesk");
    EXPECT_EQ(script.Problems(), "");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->clMSet->Active());
}

} // namespace
