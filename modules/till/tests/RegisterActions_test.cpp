// The register work frame's actions on the emulated register under both drivers: a shift with its cash
// operations, reports and corrections as a cashier runs them, each recorded once and agreeing with the
// register's journal.

#include "TillFixture.h"

#include "common/kassa/ReceiptJournal.h"
#include "common/kassa/TAtolKassa.h"

#include "data/TClientDataSet.h"
#include "vcl/DBGridEh.h"
#include "vcl/Grids.h"
#include "vcl/VendorClasses.h"

namespace {

using till::testing::TillTest;

class RegisterActionsTest : public TillTest {
protected:
    // The driver of a run: driver 8 with driver 10 made unavailable.
    static void UseDriver(int driver) { SetInstalled(driver == 10, true); }
};

TEST_F(RegisterActionsTest, AShiftWithItsCashOperationsAndReportsUnderBothDrivers) {
    for (int driver : {10, 8}) {
        SCOPED_TRACE(driver);
        UseDriver(driver);
        auto& frame = MakeFrame();
        ASSERT_EQ(frame.DriverVersion(), driver);
        EXPECT_EQ(frame.RegisterNumber, Serial());
        dialogs.texts.clear();

        frame.tbOpenSmena->Click();
        EXPECT_TRUE(Reg()->State().shiftOpen);
        ASSERT_EQ(ActiveSessions(), 1);
        // the session names the register document that opened the shift
        EXPECT_EQ(Scalar("select ncash from dbo.AA_KKM_SESSIONS where dtClose is null"),
                  std::to_string(Reg()->State().lastDocumentNumber));
        EXPECT_EQ(Scalar("select convert(varchar(19), dtPlanClose, 120) from dbo.AA_KKM_SESSIONS where dtClose is null"),
                  "2024-03-06 09:03:07");
        EXPECT_EQ(frame.Label5->Caption(), "Открыта");
        EXPECT_FALSE(frame.tbOpenSmena->Enabled());
        const std::string session = Scalar("select idSession from dbo.AA_KKM_SESSIONS where dtClose is null");

        AnswerCash(rtl::Currency(150), "Размен");
        frame.btnCAshINput->Click();
        AnswerCash(rtl::Currency(50), "Инкассация");
        frame.btnCAshOutput->Click();
        ExpectAgreement();
        EXPECT_EQ(Count("from dbo.aa_kkmcash where idsession='" + session + "'"), 2);
        EXPECT_EQ(Scalar("select r.ncashinput from dbo.aa_kkmcash c join dbo.sp_cashinput r on r.idcashinput=c.idcahinput "
                         "where c.idsession='" + session + "'"),
                  "Размен");
        EXPECT_EQ(Scalar("select r.ncashoutput from dbo.aa_kkmcash c join dbo.sp_cashoutput r "
                         "on r.idcashoutput=c.idcashoutput where c.idsession='" + session + "'"),
                  "Инкассация");
        EXPECT_EQ(frame.clCurCashInSession->RecordCount(), 2); // the session's operations on the frame

        const int reports = Occurrences(Journal(), "ОТЧЁТ БЕЗ ГАШЕНИЯ (X-ОТЧЁТ)");
        frame.tbXReport->Click();
        EXPECT_EQ(Occurrences(Journal(), "ОТЧЁТ БЕЗ ГАШЕНИЯ (X-ОТЧЁТ)"), reports + 1);

        frame.tbZReport->Click();
        EXPECT_FALSE(Reg()->State().shiftOpen);
        EXPECT_EQ(ActiveSessions(), 0);
        EXPECT_EQ(dialogs.Count("Суммы не совпадают"), 0) << dialogs.All();
        ExpectAgreement();
        EXPECT_EQ(frame.Label5->Caption(), "Закрыта");
        EXPECT_TRUE(frame.tbOpenSmena->Enabled());
        EXPECT_FALSE(frame.Busy());
    }
}

} // namespace
