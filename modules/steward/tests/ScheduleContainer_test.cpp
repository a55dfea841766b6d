// The staff schedule's container: the clinic tree and one tab per opened clinic with its own schedule
// frame, and its maker under the window's class name and the module menu's run code.

#include "modules/steward/clinics/ClinicScreens.h"
#include "modules/steward/clinics/Tfr_global_conf_conteiner.h"

#include "common/entry/FrameMakers.h"
#include "common/reception/TOperator.h"
#include "common/rights/TmkDBTree.h"
#include "common/schedule/StaffSchedule.h"
#include "common/schedule/TmkCorvaltGrid.h"
#include "common/tests/ExecutorFixture.h"

#include "os/Clock.h"
#include "os/EventLoop.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using steward::Tfr_global_conf_conteiner;

class ScheduleContainerTest : public common::testing::ExecutorTest {
protected:
    os::FakeClock clock{os::FakeClock::LocalTime(2026, 2, 11, 10, 0)};
    std::unique_ptr<os::ScopedClock> scopedClock;
    std::unique_ptr<vcl::TForm> window;
    vcl::TDialogScript dialogs;

    void SetUp() override {
        ExecutorTest::SetUp();
        scopedClock = std::make_unique<os::ScopedClock>(clock);
        Exec(R"(
insert into repl_listfilials (idglobal_Clinic, idfilial, namefilial) values ('B0000000-0000-4000-8000-0000000000B2', 2, N'Клиника на Лесной');
insert into repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, avlog, NameDoc, inRW, isDell) values
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 1, 7, 'petrov', 'petrov', N'Петров', 1, 0),
 (newid(), 'B0000000-0000-4000-8000-0000000000B2', 3, 9, 'ivanov', 'ivanov', N'Иванов', 1, 0);
insert into mkuser (mklog, avlog, IDDoctor, NameDoc) values (N'admin', N'admin', 7, N'Петров');
)");
        window = std::make_unique<vcl::TForm>(nullptr);
        window->SetBounds(0, 0, 1280, 800);
        window->Show();
    }
    void TearDown() override {
        EXPECT_EQ(dialogs.Problems(), "");
        window.reset();
        os::EventLoop::Main().ProcessMessages();
        scopedClock.reset();
        ExecutorTest::TearDown();
    }
    // This program's makers (a window of the loaded library may have registered the library's own).
    static void Register() {
        common::RegisterFrameMaker("steward", "Tfr_global_conf_conteiner", {});
        common::RegisterFrameMaker("steward.menu", "111004", {});
        steward::RegisterClinicScreens();
    }
    Tfr_global_conf_conteiner* Make() {
        Register();
        auto maker = common::FindFrameMaker("steward", "Tfr_global_conf_conteiner");
        EXPECT_TRUE(maker);
        common::TFrameContext context;
        context.Server = &connection;
        context.Login = "admin";
        context.Password = "pw";
        context.Title = "График работы персонала";
        return dynamic_cast<Tfr_global_conf_conteiner*>(maker(*window, context));
    }
    static void Click(Tfr_global_conf_conteiner& c, const std::string& part) {
        for (auto* n = c.Tree->Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text().find(part) != std::string::npos) c.Tree->SetSelected(n);
        c.Tree->Click();
    }
    static std::string DoctorsOf(common::Tfr_grWork& w) {
        std::string out;
        for (int i = 0; i < w.Grid->mkDoctors().Count(); ++i) out += w.Grid->mkDoctors().GetItem(i)->Name() + ";";
        return out;
    }
};

TEST_F(ScheduleContainerTest, OneTabPerClinicEachWithItsOwnSchedule) {
    auto* c = Make();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->rzCaption->Caption(), "График работы персонала");
    EXPECT_EQ(c->Password, "pw");
    EXPECT_NE(c->CurrentClinic(), "");
    ASSERT_GE(c->Tree->Items().Count(), 2);
    Click(*c, "Садовой");
    Click(*c, "Садовой");
    ASSERT_EQ(c->rzPG->PageCount(), 1) << "the same clinic twice opens one tab";
    Click(*c, "Лесной");
    ASSERT_EQ(c->rzPG->PageCount(), 2);
    EXPECT_EQ(c->rzPG->ActivePage(), c->rzPG->Pages(1));
    EXPECT_EQ(c->rzPG->Pages(0)->Caption(), "Клиника на Садовой");
    EXPECT_EQ(c->rzPG->Pages(1)->Caption(), "Клиника на Лесной");
    auto* first = Tfr_global_conf_conteiner::ScheduleOf(*c->rzPG->Pages(0));
    auto* second = Tfr_global_conf_conteiner::ScheduleOf(*c->rzPG->Pages(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(DoctorsOf(*first), "Петров;");
    EXPECT_EQ(DoctorsOf(*second), "Иванов;");
    EXPECT_EQ(second->rzCaptionClinic->Caption(), "Клиника на Лесной");
    EXPECT_EQ(second->Operator->Login, "admin");
    EXPECT_EQ(second->Operator->IdDoctor(), 7);
    // back to the first: its tab, no third
    Click(*c, "Садовой");
    EXPECT_EQ(c->rzPG->PageCount(), 2);
    EXPECT_EQ(c->rzPG->ActivePage(), c->rzPG->Pages(0));
}

TEST_F(ScheduleContainerTest, TheModuleMenusRunCodeOpensItToo) {
    Register();
    auto maker = common::FindFrameMaker("steward.menu", "111004");
    ASSERT_TRUE(maker);
    common::TFrameContext context;
    context.Server = &connection;
    context.Title = "График работы персонала";
    auto* c = dynamic_cast<Tfr_global_conf_conteiner*>(maker(*window, context));
    ASSERT_NE(c, nullptr);
    EXPECT_GE(c->Tree->Items().Count(), 2);
}

TEST_F(ScheduleContainerTest, CaptionsShowWholeUnderTheRealFonts) {
    textfit::RealFonts fonts;
    auto* c = Make();
    ASSERT_NE(c, nullptr);
    Click(*c, "Садовой");
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*window).cut), "");
}

} // namespace
