// The private rights of a user over the real server in-process: the rows of every element group made on
// the first load and not again, a right switched off and on by double clicks, the closing date chosen on
// the month calendar and written as "yyyymmdd hh:nn:ss.zzz" (read alike under every language), a calendar closed without a choice, other
// columns inert, and a failing load showing its batch.
#include "AccessFixture.h"

#include "modules/steward/access/PrivateRights.h"

#include "rtl/DateTime.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"

namespace {

using steward::Tfr_calend;
using steward::Tfr_nastrprav;

class PrivateRightsTest : public steward::testing::AccessTest {
protected:
    vcl::TForm form{nullptr};
    Tfr_nastrprav* rights = nullptr;

    void SetUp() override {
        AccessTest::SetUp();
        rights = new Tfr_nastrprav(&form);
        rights->Server = &connection;
        rights->UserCode = 102;
    }
    void DoubleClick(const char* field, const char* group) {
        auto& ds = rights->Rights();
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName("ngr").AsString() == group) break;
        auto& grid = *rights->DBGridEh1;
        for (int i = 0; i < grid.ColumnCount(); ++i)
            if (grid.Columns(i).FieldName() == field) grid.SetSelectedIndex(i);
        grid.OnDblClick(&grid);
    }
    std::string Row(const char* group) {
        return Scalar("select cast(isnew as varchar(1)) + cast(isedit as varchar(1)) + cast(isdell as varchar(1)) "
                      "+ ' ' + convert(varchar(23), dt, 121) from dbo.AA_US_RIGHTS r join dbo.AA_US_GROUPS g on "
                      "g.idgr = r.idgr where r.iddoctor = 102 and g.ngr = N'" + std::string(group) + "'");
    }
};

TEST_F(PrivateRightsTest, EveryGroupGetsOneRowOnceWithAllRightsClosedFrom2008) {
    EXPECT_EQ(form.Caption(), "Частные права доступа к элементам");
    EXPECT_EQ(form.ClientWidth(), 580 + 10); // the designed frame + 10
    rights->Load();
    EXPECT_EQ(rights->Rights().RecordCount(), 3);
    rights->Load();
    EXPECT_EQ(rights->Rights().RecordCount(), 3);
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_US_RIGHTS where iddoctor = 102"), "3");
    EXPECT_EQ(Row("Счета и оплаты"), "111 2008-01-01 00:00:00.000");
    // a group made since: only its row is added
    Exec("insert into dbo.AA_US_GROUPS (idgr, ngr) values (4, N'Склад')");
    rights->Load();
    EXPECT_EQ(rights->Rights().RecordCount(), 4);
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_US_RIGHTS where iddoctor = 101"), "0");
}

TEST_F(PrivateRightsTest, DoubleClicksSwitchTheThreeRightsAndOtherColumnsDoNothing) {
    rights->Load();
    DoubleClick("isnew", "Счета и оплаты");
    EXPECT_EQ(Row("Счета и оплаты"), "011 2008-01-01 00:00:00.000");
    EXPECT_EQ(rights->Rights().FieldByName("ngr").AsString(), "Счета и оплаты") << "the row stays selected";
    DoubleClick("isnew", "Счета и оплаты");
    EXPECT_EQ(Row("Счета и оплаты"), "111 2008-01-01 00:00:00.000");
    DoubleClick("isdell", "Записи на прием");
    DoubleClick("ngr", "Записи на прием");
    EXPECT_EQ(Row("Записи на прием"), "110 2008-01-01 00:00:00.000");
}

TEST_F(PrivateRightsTest, TheClosingDateIsPickedOnTheCalendar) {
    rights->Load();
    vcl::TDialogScript script;
    script.OnModal("TForm", [](vcl::TCustomForm& f) {
        Tfr_calend* calendar = nullptr;
        for (int i = 0; i < f.ComponentCount(); ++i)
            if (auto* c = dynamic_cast<Tfr_calend*>(f.Components(i))) calendar = c;
        ASSERT_NE(calendar, nullptr);
        EXPECT_EQ(calendar->MonthCalendar1->Date(), rtl::EncodeDate(2008, 1, 1)) << "the row's date shown";
        EXPECT_EQ(f.BorderStyle(), vcl::bsToolWindow);
        calendar->MonthCalendar1->SetDate(rtl::EncodeDate(2027, 3, 9));
        calendar->MonthCalendar1->OnDblClick(calendar->MonthCalendar1);
    });
    DoubleClick("dt", "Документы приема");
    EXPECT_EQ(Row("Документы приема"), "111 2027-03-09 00:00:00.000");
    // closed without a double click: nothing written
    vcl::TDialogScript cancel;
    cancel.OnModal("TForm", [](vcl::TCustomForm& f) { f.SetModalResult(vcl::mrCancel); });
    DoubleClick("dt", "Счета и оплаты");
    EXPECT_EQ(Row("Счета и оплаты"), "111 2008-01-01 00:00:00.000");
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(PrivateRightsTest, AFailingLoadShowsItsBatch) {
    Exec("drop table dbo.AA_US_GROUPS");
    vcl::TDialogScript script;
    script.Answer("insert into AA_US_RIGHTS (iddoctor, idgr, isnew, isedit, isdell, dt)", vcl::mrOk);
    rights->Load();
    EXPECT_FALSE(rights->Rights().Active());
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(rights->UpdateBatch("isnew", "0", "7"), " UPDATE AA_US_RIGHTS \r\n SET isnew=0\r\nWHERE idr='7'");
}

} // namespace
