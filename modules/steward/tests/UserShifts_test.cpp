// The users' shifts and sessions over the real server: code 582 of the window opens the screen with the
// open shifts; the shifts and the sessions that touch a range (open before it, ending in it, starting at
// its end; not one that ended before it), equal ends accepted and an end before the begin refused with
// nothing loaded; the columns following the view and back; the list copied into a workbook through the
// office layer's "Excel.Application", and the box when no spreadsheet application starts.
#include "modules/steward/tools/Tfr_usergraf.h"
#include "StewardFixture.h"

#include "common/tests/DataSetRows.h"

#include "com/ClassRegistry.h"
#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "office/Automation.h"
#include "rtl/DateTime.h"
#include "textfit/TextFit.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using common::testing::Rows;
using steward::Tfr_usergraf;

class UserShiftsTest : public steward::testing::StewardTest {
protected:
    std::unique_ptr<vcl::TForm> form;
    Tfr_usergraf* frame = nullptr;
    void SetUp() override {
        StewardTest::SetUp();
        // admin: a shift open since before the range, one ended before it, one starting at its end;
        // closed: a shift ending inside it
        Exec("insert into dbo.aa_worksm (idwork, login, dtwbegin, dtwend) values "
             "('w1', N'admin', '20240301 08:00', null), ('w2', N'admin', '20240304 08:00', '20240304 17:00'), "
             "('w3', N'admin', '20240305 18:00', '20240305 22:00'), ('w4', N'closed', '20240305 07:00', '20240305 11:00')");
        Exec("insert into dbo.aa_sessions (idsession, loginus, ip, dtbegin, dtend) values "
             "('s1', N'admin', '10.0.0.5', '20240305 18:00', null), ('s2', N'closed', '10.0.0.7', '20240305 09:00', "
             "'20240305 09:30'), ('s3', N'closed', '10.0.0.7', '20240306 09:00', null)");
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1000, 700);
        frame = new Tfr_usergraf(form.get());
        frame->RemoteServer = &connection;
    }
    void TearDown() override {
        frame = nullptr;
        form.reset();
        StewardTest::TearDown();
    }
    // The range from 5 March 10:00 to 18:00.
    void Range(int beginHour, int endHour) {
        frame->deBegin->SetDate(rtl::EncodeDate(2024, 3, 5));
        frame->teBegin->SetTime(rtl::EncodeTime(beginHour, 0, 0, 0));
        frame->deEnd->SetDate(rtl::EncodeDate(2024, 3, 5));
        frame->teEnd->SetTime(rtl::EncodeTime(endHour, 0, 0, 0));
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> out;
        for (int i = 0; i < frame->Grid->ColumnCount(); ++i) out.push_back(frame->Grid->Columns(i).TitleCaption());
        return out;
    }
};

TEST_F(UserShiftsTest, Code582OpensTheScreenWithTheOpenShifts) {
    steward::RegisterUserShifts();
    LoadNM("admin");
    ClickCode(582);
    auto* place = dynamic_cast<vcl::TWinControl*>(Window()->FindComponent("RzPlaceFraim"));
    ASSERT_EQ(place->ControlCount(), 2);
    auto* shown = dynamic_cast<Tfr_usergraf*>(place->Controls(1));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->rbActive->Checked());
    EXPECT_FALSE(shown->gbRange->Enabled());
    EXPECT_EQ(Rows(*shown->clSPR, {"NameDoc", "dtwbegin"}), (std::vector<std::string>{"Админ А.А.|01.03.2024 8:00:00"}));
    EXPECT_EQ(shown->Grid->Columns(0).TitleCaption(), "Пользователь:");
}

TEST_F(UserShiftsTest, TheShiftsAndSessionsThatTouchTheRangeAreListed) {
    frame->rbShifts->SetChecked(true);
    EXPECT_TRUE(frame->gbRange->Enabled());
    EXPECT_FALSE(frame->clSPR->Active()) << "nothing until the range is asked";
    Range(10, 18);
    frame->cxButton1->Click();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Пользователь", "Дата начала", "Дата окончания"}));
    EXPECT_EQ(Rows(*frame->clSPR, {"idwork"}), (std::vector<std::string>{"w1", "w3", "w4"}));

    frame->rbSessions->SetChecked(true);
    frame->cxButton1->Click();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Пользователь", "IP", "Дата начала", "Дата окончания"}));
    EXPECT_EQ(Rows(*frame->clSPR, {"idsession", "ip"}), (std::vector<std::string>{"s1|10.0.0.5"}));

    // back to the open shifts: their columns again
    frame->rbActive->SetChecked(true);
    EXPECT_FALSE(frame->gbRange->Enabled());
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Пользователь", "Дата начала", "Дата окончания"}));
    EXPECT_EQ(Rows(*frame->clSPR, {"idwork"}), (std::vector<std::string>{"w1"}));
}

TEST_F(UserShiftsTest, EqualEndsAreTakenAndAnEndBeforeTheBeginIsRefused) {
    frame->rbSessions->SetChecked(true);
    Range(9, 9);
    frame->cxButton1->Click();
    EXPECT_EQ(Rows(*frame->clSPR, {"idsession"}), (std::vector<std::string>{"s2"}));

    Range(12, 11);
    connection.proxy->commandTexts.clear();
    vcl::TDialogScript script;
    script.Answer("Дата окончания диапазона не может быть меньше даты начала!", vcl::mrOk);
    frame->cxButton1->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(script.Shown().at(0).Request.Buttons, std::vector<std::string>{"OK"});
    EXPECT_TRUE(connection.proxy->commandTexts.empty());
}

TEST_F(UserShiftsTest, TheRangeIsWrittenToTheMillisecond) {
    EXPECT_EQ(Tfr_usergraf::RangeSQL(Tfr_usergraf::Columns::Sessions, rtl::EncodeDateTime(2024, 3, 5, 10, 0, 0, 0),
                                     rtl::EncodeDateTime(2024, 3, 5, 18, 30, 15, 250)),
              "SELECT * FROM vv_aa_sessions WHERE ((dtbegin >= '20240305 10:00:00.000' AND dtbegin <= "
              "'20240305 18:30:15.250' AND (dtend IS NULL OR dtend > '20240305 10:00:00.000')) OR (dtbegin < "
              "'20240305 10:00:00.000' AND (dtend IS NULL OR dtend >= '20240305 10:00:00.000'))) ORDER BY NAMEDOC, "
              "DTBEGIN");
}

class UserShiftsExcelTest : public UserShiftsTest {
protected:
    std::optional<com::ClassInfo> excelClass;
    com::DispatchPtr excel;
    void SetUp() override {
        UserShiftsTest::SetUp();
        office::RegisterAutomationClasses();
        excelClass = com::ClassRegistry::Default().Find("Excel.Application");
        ASSERT_TRUE(excelClass);
        com::ClassInfo keeping = *excelClass;
        keeping.factory = [this, make = excelClass->factory] { return excel = make(); };
        com::ClassRegistry::Default().Register(std::move(keeping));
    }
    void TearDown() override {
        if (excelClass) com::ClassRegistry::Default().Register(*excelClass);
        if (excel) excel->Call("Quit");
        excel.reset();
        UserShiftsTest::TearDown();
    }
    static com::DispatchPtr Obj(const rtl::Variant& v) {
        return std::dynamic_pointer_cast<com::IDispatchObject>(v.AsDispatch());
    }
    std::string Cell(int row, int column) {
        auto sheet = Obj(excel->Get("ActiveSheet"));
        return Obj(sheet->Get("Cells", {row, column}))->Get("Value").AsString();
    }
};

TEST_F(UserShiftsExcelTest, TheListGoesToAWorkbookUnderItsCaptions) {
    frame->rbSessions->SetChecked(true);
    Range(8, 10);
    frame->cxButton1->Click();
    ASSERT_EQ(frame->clSPR->RecordCount(), 1);
    vcl::TDialogScript script; // no box
    frame->cxButton2->Click();
    EXPECT_EQ(script.Problems(), "");
    ASSERT_TRUE(excel);
    EXPECT_TRUE(excel->Get("Visible").AsBoolean());
    EXPECT_EQ(Cell(1, 1) + ";" + Cell(1, 2) + ";" + Cell(1, 3) + ";" + Cell(1, 4), "Пользователь;IP;Дата начала;Дата окончания");
    EXPECT_EQ(Cell(2, 1) + ";" + Cell(2, 2), "Закрытый;10.0.0.7");
    EXPECT_EQ(Cell(3, 1), "");
}

TEST_F(UserShiftsExcelTest, WithoutTheSpreadsheetApplicationTheBoxIsShown) {
    com::ClassRegistry::Default().Unregister("Excel.Application");
    vcl::TDialogScript script;
    script.Answer("Ошибка приложения, Excel не найден", vcl::mrOk);
    frame->cxButton2->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_FALSE(excel);
}

TEST_F(UserShiftsTest, TheCaptionsShowWholeUnderTheRealFonts) {
    textfit::RealFonts fonts;
    form->Show();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*form).cut), "");
}

} // namespace
