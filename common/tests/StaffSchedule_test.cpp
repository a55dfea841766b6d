// The staff work schedule frame over the real week grid, the filter, assistants and clinic panels and the
// week print, against the application server in-process on the reference database, on a fake clock.

#include "common/tests/ExecutorFixture.h"

#include "common/entry/FrameMakers.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/reception/TItCheckList.h"
#include "common/reception/TOperator.h"
#include "common/rights/TmkDBTree.h"
#include "common/schedule/StaffSchedule.h"
#include "common/schedule/TFr_SetFilters.h"
#include "common/schedule/TQRW1.h"
#include "common/schedule/TmkCorvaltGrid.h"

#include "data/TClientDataSet.h"
#include "os/Clock.h"
#include "os/EventLoop.h"
#include "print/QuickRep.h"
#include "rtl/DateTime.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using common::Tfr_grWork;

// The clinic ids are repeated as literals in the SQL of SetUp, so a change here must be made there
// as well. SetUp adds a name row just for kOther; the first clinic's name is expected to be in the
// database already.
constexpr const char* kClinicId = "6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60";
constexpr const char* kOther = "B0000000-0000-4000-8000-0000000000B2";

// The week of 9 .. 15 February 2026: Петров (7) and Смирнова (8) in this clinic with their intervals,
// Иванов (9) in the clinic on Лесная.
class StaffScheduleTest : public common::testing::ExecutorTest {
protected:
    // 11 February 2026 is a Wednesday, so the current week begins on Monday the 9th. The expected
    // week starts and the print period follow from this date.
    os::FakeClock clock{os::FakeClock::LocalTime(2026, 2, 11, 10, 0)};
    std::unique_ptr<os::ScopedClock> scopedClock;
    std::unique_ptr<vcl::TForm> window;
    Tfr_grWork* frame = nullptr;
    vcl::TDialogScript dialogs;

    void SetUp() override {
        ExecutorTest::SetUp();
        scopedClock = std::make_unique<os::ScopedClock>(clock);
        // Doctor 7 has 4 hours on Tuesday and 3.5 on Sunday evening inside the week, plus a Monday
        // interval on the 16th that must stay out. Doctor 8 has 2 hours. Doctor 9 works in the
        // other clinic and must not show in the first one.
        Exec(std::string(R"(
insert into repl_listfilials (idglobal_Clinic, idfilial, namefilial) values ('B0000000-0000-4000-8000-0000000000B2', 2, N'Клиника на Лесной');
insert into repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, avlog, NameDoc, inRW, isDell) values
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 1, 7, 'petrov', 'petrov', N'Петров', 1, 0),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 2, 8, 'smirnova', 'smirnova', N'Смирнова', 1, 0),
 (newid(), 'B0000000-0000-4000-8000-0000000000B2', 3, 9, 'ivanov', 'ivanov', N'Иванов', 1, 0);
insert into mkuser (mklog, avlog, IDDoctor, NameDoc, idkinduser) values
 (N'petrov', N'petrov', 7, N'Петров', 1), (N'smirnova', N'smirnova', 8, N'Смирнова', 1), (N'ivanov', N'ivanov', 9, N'Иванов', 1);
insert into cfg_CategorRSP (idCategorRSP, NameCategorRSP, ColorCategorRSP, isDef) values
 ('C0000000-0000-4000-8000-000000000001', N'Дневная', 'clLime', 1);
insert into repl_AAV_LISTGWORK (idr, idglobal_Clinic, IDDoctor, DTBeg, DTEnd, idCategorRSP) values
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 7, '20260210 09:00', '20260210 13:00', 'C0000000-0000-4000-8000-000000000001'),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 7, '20260215 20:00', '20260215 23:30', 'C0000000-0000-4000-8000-000000000001'),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 7, '20260216 09:00', '20260216 18:00', 'C0000000-0000-4000-8000-000000000001'),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 8, '20260211 10:00', '20260211 12:00', 'C0000000-0000-4000-8000-000000000001'),
 (newid(), 'B0000000-0000-4000-8000-0000000000B2', 9, '20260212 08:00', '20260212 14:00', 'C0000000-0000-4000-8000-000000000001');
)"));
        window = std::make_unique<vcl::TForm>(nullptr);
        // Starts wider than the frame needs, so the width of 1130 checked later shows that the
        // frame resized its owner.
        window->SetBounds(0, 0, 1300, 760);
        frame = common::StaffScheduleFactory()(window.get());
        // the host's set-up
        frame->SetRemoteServer(&connection);
        // The operator needs the server and the login before LoadDoctorByLogin, which uses both to
        // find the doctor.
        frame->Operator->SetRemoteServer(&connection);
        frame->Operator->Login = "petrov";
        frame->Operator->LoadDoctorByLogin();
        frame->IdGlobalClinic = kClinicId;
        window->Show();
        // Clears the commands recorded during set-up so that Sent counts just what the test itself
        // causes.
        connection.proxy->commandTexts.clear();
    }
    void TearDown() override {
        // Checked first, while the window still exists, so a dialog problem is reported for the
        // test that caused it.
        EXPECT_EQ(dialogs.Problems(), "");
        // The window goes first, then the messages still queued are handled, and only after that
        // are the fake clock and the base fixture released. Code that runs during destruction
        // therefore still sees the fake time and a live connection.
        window.reset();
        os::EventLoop::Main().ProcessMessages();
        scopedClock.reset();
        ExecutorTest::TearDown();
    }
    // Returns the names in grid order, so comparisons with it check the order as well as the
    // membership.
    std::vector<std::string> Doctors() const {
        std::vector<std::string> out;
        for (int i = 0; i < frame->Grid->mkDoctors().Count(); ++i)
            out.push_back(frame->Grid->mkDoctors().GetItem(i)->Name());
        return out;
    }
    int Sent(const std::string& part) const {
        const auto& t = connection.proxy->commandTexts;
        // Counts recorded commands that contain the text, with letter case significant. A command
        // that holds the text twice still counts once.
        return static_cast<int>(
            std::count_if(t.begin(), t.end(), [&](const std::string& s) { return s.find(part) != std::string::npos; }));
    }
    int PanelsNamed(const std::string& name) const {
        // Counts instead of stopping at the first match, so a panel created twice under one name
        // shows up as 2.
        int n = 0;
        for (int i = 0; i < window->ComponentCount(); ++i)
            if (window->Components(i)->Name() == name) ++n;
        return n;
    }
};

TEST_F(StaffScheduleTest, ShowsTheClinicsWeekWithItsName) {
    EXPECT_EQ(window->Width(), 1100 + 30) << "the owner form fits the frame";
    // SetUp only stored the clinic id on the frame; this call is what passes it to the grid and
    // loads the week.
    frame->ShowScheduleGrid();
    EXPECT_EQ(frame->Grid->IdGlobalClinic, kClinicId);
    EXPECT_EQ(frame->Grid->Operator().Login, "petrov");
    EXPECT_EQ(frame->Grid->WeekBegin().Value(), rtl::EncodeDate(2026, 2, 9).Value());
    EXPECT_EQ(Doctors(), (std::vector<std::string>{"Петров", "Смирнова"}));
    EXPECT_EQ(frame->rzCaptionClinic->Caption(), "Клиника на Садовой");
    EXPECT_EQ(frame->RzLabel1->Caption(), "Фильтр выкл.");
    EXPECT_EQ(Sent("select top 1 namefilial from dbo.repl_fn_tab_listclinic()"), 1);
    // the week buttons move the grid; the time block toggles
    frame->BtnNextRecord->Click();
    // One step forward moves the week start from the 9th to the 16th.
    EXPECT_EQ(frame->Grid->WeekBegin().Value(), rtl::EncodeDate(2026, 2, 16).Value());
    frame->miMonthBack->Click();
    // The bound fits either way of going back a month from 16 February: four weeks give 19
    // January, and the same day of January falls in the week of the 12th.
    EXPECT_LT(frame->Grid->WeekBegin().Value(), rtl::EncodeDate(2026, 1, 20).Value());
    frame->BtnEditRecord->Click();
    // Despite its name, the button returns to the week of the current date, which the fake clock
    // holds at 9 February.
    EXPECT_EQ(frame->Grid->WeekBegin().Value(), rtl::EncodeDate(2026, 2, 9).Value());
    EXPECT_TRUE(frame->Grid->ShowTimeTexts);
    frame->RzToolButton5->Click();
    EXPECT_FALSE(frame->Grid->ShowTimeTexts);
}

TEST_F(StaffScheduleTest, TheReceptionsFactoryMakesItForTheCurrentClinic) {
    // The maker is looked up by area and class name, so this also proves that the frame is
    // registered under that pair.
    auto maker = common::FindFrameMaker("frontdesk", "Tfr_grWork");
    ASSERT_TRUE(maker);
    common::TFrameContext context;
    context.Server = &connection;
    context.Login = "smirnova";
    // The context names a login but no clinic, and ShowScheduleGrid is not called here. The maker
    // has to find the current clinic, load the operator and fill the grid by itself.
    auto* made = dynamic_cast<Tfr_grWork*>(maker(*window, context));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->rzCaptionClinic->Caption(), "Клиника на Садовой");
    EXPECT_EQ(made->Operator->IdDoctor(), 8);
    EXPECT_EQ(made->Grid->mkDoctors().Count(), 2);
}

TEST_F(StaffScheduleTest, UnknownClinicShowsAnEmptyCaption) {
    // An id that matches no clinic must give an empty name and an empty grid, not an error.
    frame->IdGlobalClinic = "C0000000-0000-4000-8000-0000000000C3";
    frame->ShowScheduleGrid();
    EXPECT_EQ(frame->ClinicName(), "");
    EXPECT_TRUE(Doctors().empty());
}

TEST_F(StaffScheduleTest, FilterByEmployeesReloadsTheGridOthersOnlyTheLabel) {
    frame->ShowScheduleGrid();
    frame->RzToolButton1->Click();
    auto* panel = frame->FilterPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Name(), "_panelSetFilter1");
    EXPECT_EQ(panel->Caption(), "Установка фильтра");
    EXPECT_TRUE(panel->Visible());
    EXPECT_FALSE(frame->Enabled()) << "the frame is blocked while the panel is shown";
    auto& list = *panel->Filters->CheckList;
    // The tabs are numbered from 0: employees, then categories, then cabinets. The panel opens on
    // employees.
    EXPECT_EQ(list.IdTab(), 0);
    ASSERT_EQ(list._itDoctors().Count(), 2);
    // Смирнова unticked, the employees applied
    for (int i = 0; i < list._itDoctors().Count(); ++i)
        list._itDoctors().GetItem(i)->SetChecked(list._itDoctors().GetItem(i)->Name() == "Петров");
    // Applies whichever tab is current. On the employees tab the ticked names go to the grid,
    // which drops Смирнова.
    panel->Filters->cxButton1->Click();
    EXPECT_TRUE(frame->FilterOn());
    EXPECT_EQ(frame->RzLabel1->Caption(), "Фильтр: Сотрудники");
    EXPECT_EQ(Doctors(), (std::vector<std::string>{"Петров"}));

    // categories and cabinets change only the label
    const struct {
        int tab;
        const char* label;
    } others[] = {{1, "Фильтр: Категории"}, {2, "Фильтр: Кабинеты"}};
    // The grid already holds just Петров from the employees filter. Applying either of the other
    // tabs must change the label and leave that list as it is.
    for (const auto& o : others) {
        SCOPED_TRACE(o.label);
        list.SetIdTab(o.tab);
        panel->Filters->cxButton1->Click();
        EXPECT_EQ(frame->RzLabel1->Caption(), o.label);
        EXPECT_EQ(Doctors(), (std::vector<std::string>{"Петров"}));
    }
    // Turning the filter off resets the flag and the label but does not bring Смирнова back: the
    // grid still lists Петров alone at this point.
    panel->Filters->cxButton2->Click();
    EXPECT_FALSE(frame->FilterOn());
    EXPECT_EQ(frame->RzLabel1->Caption(), "Фильтр выкл.");
    EXPECT_EQ(Doctors(), (std::vector<std::string>{"Петров"}));

    // a second opening keeps the panel and the ticks of the first
    const int loads = Sent("prsys_rasp");
    // The menu item is a second way to the same panel. The count of loading commands was taken
    // just before it, so any new read of the check list would raise it.
    frame->miFilter->Click();
    EXPECT_EQ(frame->FilterPanel(), panel);
    EXPECT_EQ(PanelsNamed("_panelSetFilter1"), 1);
    // The tab was left at 2 by the loop above, so opening the panel again has to set it back to
    // employees while keeping the ticks.
    EXPECT_EQ(list.IdTab(), 0);
    ASSERT_EQ(list._itDoctors().Count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(list._itDoctors().GetItem(i)->Checked(), list._itDoctors().GetItem(i)->Name() == "Петров");
    EXPECT_EQ(Sent("prsys_rasp"), loads) << "the check list is not read again";
}

TEST_F(StaffScheduleTest, ChoosingAnotherClinicReloadsTheGridAndKeepsThePanel) {
    frame->ShowScheduleGrid();
    frame->btnMenuClinic->Click();
    auto* panel = frame->ClinicPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Name(), "_panelSetClinic");
    EXPECT_EQ(panel->Caption(), "Выбор клиники");
    EXPECT_EQ(panel->PanelWidth(), 400);
    auto& tree = *panel->Tree;
    // The node is found by part of its text, because the tree may add to the clinic's name. If
    // several nodes match, the last one wins.
    vcl::TTreeNode* lesnaya = nullptr;
    for (auto* n = tree.Items().GetFirstNode(); n; n = n->GetNext())
        if (n->Text().find("Лесной") != std::string::npos) lesnaya = n;
    ASSERT_NE(lesnaya, nullptr);
    // The selection has to be made before the click, since the click handler works from the
    // selected node.
    tree.SetSelected(lesnaya);
    tree.Click();
    // Searches within the upper-cased id instead of testing equality, so braces or lower-case
    // letters from the tree do not matter.
    EXPECT_NE(rtl::UpperCase(frame->IdGlobalClinic).find(kOther), std::string::npos) << frame->IdGlobalClinic;
    EXPECT_EQ(frame->Grid->IdGlobalClinic, frame->IdGlobalClinic);
    EXPECT_EQ(frame->rzCaptionClinic->Caption(), "Клиника на Лесной");
    EXPECT_EQ(Doctors(), (std::vector<std::string>{"Иванов"}));
    EXPECT_TRUE(panel->Visible()) << "the panel stays open";
    // and back: the first clinic's doctors again
    for (auto* n = tree.Items().GetFirstNode(); n; n = n->GetNext())
        if (n->Text().find("Садовой") != std::string::npos) tree.SetSelected(n);
    // Choosing the first clinic again must replace Иванов, not add to him, and must work from the
    // panel that stayed open.
    tree.Click();
    EXPECT_EQ(Doctors(), (std::vector<std::string>{"Петров", "Смирнова"}));
    // made once
    frame->btnMenuClinic->Click();
    // The same pointer and a count of one together show that the button reuses the panel instead
    // of hiding a second one.
    EXPECT_EQ(frame->ClinicPanel(), panel);
    EXPECT_EQ(PanelsNamed("_panelSetClinic"), 1);
}

TEST_F(StaffScheduleTest, AssistantsPanelIsMadeOnceAndLoadedEachTime) {
    frame->ShowScheduleGrid();
    frame->RzToolButton6->Click();
    auto* panel = frame->AssistantsPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Name(), "_panelSetAssovClocks1");
    EXPECT_EQ(panel->Caption(), "Установка часов работы ассистентов");
    EXPECT_TRUE(panel->Visible());
    // The panel is still visible from the first click. The second click must neither replace it
    // nor add another of the same name.
    frame->RzToolButton6->Click();
    EXPECT_EQ(frame->AssistantsPanel(), panel);
    EXPECT_EQ(PanelsNamed("_panelSetAssovClocks1"), 1);
}

TEST_F(StaffScheduleTest, CaptionsShowWholeUnderTheRealFonts) {
    // Created before the form so that captions are laid out and measured with these fonts. The
    // fixture's window was built earlier without them, which is why the test makes a form of its
    // own.
    textfit::RealFonts fonts;
    auto form = std::make_unique<vcl::TForm>(nullptr);
    form->SetBounds(0, 0, 1280, 760);
    auto* f = common::StaffScheduleFactory()(form.get());
    f->SetRemoteServer(&connection);
    // Copies the operator already loaded in SetUp, so no login lookup is needed here.
    f->Operator->Assign(*frame->Operator);
    f->IdGlobalClinic = kClinicId;
    form->Show();
    f->ShowScheduleGrid();
    // An empty description means no caption was found cut; otherwise the failure message shows
    // which ones were.
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*form).cut), "");
    f->ShowFilterPanel();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*f->FilterPanel()).cut), "");
    // The form is released and its queued messages handled while the real fonts are still in
    // place, as they are destroyed later, at the end of the scope.
    form.reset();
    os::EventLoop::Main().ProcessMessages();
}

// Catches the previews and the report's lines while they are shown.
struct WeekPreview {
    Tfr_grWork* frame;
    std::vector<std::string> lines;
    int shown = 0;
    print::TReportPreviewHandler previous;
    // The handler keeps pointers to this object and to the frame, so both must outlive any
    // preview. The handler that was set before is kept for the destructor to put back.
    explicit WeekPreview(Tfr_grWork* f) : frame(f) {
        previous = print::SetReportPreviewHandler([this](print::TQRPreview&, const std::string&) {
            ++shown;
            // The callback receives the preview but not the report, so the report is looked up
            // among the frame's components. That works only during the preview, because the report
            // is freed afterwards.
            for (int i = 0; i < frame->ComponentCount(); ++i)
                if (auto* report = dynamic_cast<common::TQRW1*>(frame->Components(i))) {
                    auto& ds = report->clListDocs();
                    // A report whose list was never opened has no rows to walk; it adds no lines
                    // but still counts as shown.
                    if (!ds.Active()) continue;
                    // Each row becomes the name and the hours times one hundred, rounded to a
                    // whole number, so 7.5 hours read as 750 and no floating-point text is
                    // compared. The walk moves the report's own cursor to the end.
                    for (ds.First(); !ds.Eof(); ds.Next())
                        lines.push_back(ds.FieldByName("nameDoc").AsString() + " " +
                                        std::to_string(std::lround(ds.FieldByName("WCH").AsFloat() * 100)));
                }
        });
    }
    // Puts the earlier handler back even when an assertion leaves the test early, so no later
    // preview calls into a destroyed object.
    ~WeekPreview() { print::SetReportPreviewHandler(previous); }
};

TEST_F(StaffScheduleTest, PrintShowsTheGridsDoctorsWithTheirWeeksHours) {
    frame->ShowScheduleGrid();
    // Has to be in place before the print click, as the preview is shown during that call.
    WeekPreview preview(frame);
    frame->BtnPrint->Click();
    EXPECT_EQ(preview.shown, 1);
    // the Sunday evening counts, Monday's interval of the next week does not
    EXPECT_EQ(preview.lines, (std::vector<std::string>{"Петров 750", "Смирнова 200"}));
    // One command covers both doctors, since the function takes the idDoctor column. As a SQL
    // Server datetime, .996 rounds to .997, the last tick of Sunday; .999 would round up into
    // Monday.
    EXPECT_EQ(Sent("dbo.fn_CountHoursOfDoctor(idDoctor, '20260209 00:00:00.000', '20260215 23:59:59.996')"), 1);
    // The ids come from the doctors now in the grid, so Иванов's 9 from the other clinic is
    // absent.
    EXPECT_EQ(Sent("where IDDoctor in (7,8)"), 1);
    // freed after the preview
    for (int i = 0; i < frame->ComponentCount(); ++i)
        EXPECT_EQ(dynamic_cast<common::TQRW1*>(frame->Components(i)), nullptr);
}

TEST_F(StaffScheduleTest, PrintWithNoDoctorShowsAnEmptyWeek) {
    // A clinic without doctors gives the report an empty id list to build its condition from.
    frame->IdGlobalClinic = "C0000000-0000-4000-8000-0000000000C3";
    frame->ShowScheduleGrid();
    ASSERT_TRUE(Doctors().empty());
    WeekPreview preview(frame);
    frame->miPrint->Click();
    // The preview still opens once; having nobody to list does not cancel the print.
    EXPECT_EQ(preview.shown, 1);
    EXPECT_TRUE(preview.lines.empty());
    // SQL Server rejects an empty IN list as a syntax error, so neither spelling may be sent. Both
    // are searched because Sent distinguishes letter case.
    EXPECT_EQ(Sent("IN ()") + Sent("in ()"), 0);
}

} // namespace
