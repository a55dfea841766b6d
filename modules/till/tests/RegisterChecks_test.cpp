// The check of the register's sums against the database, the summary grid of both drivers after a
// scripted shift, driver 8's "Дополнительно" lines, and the work frame with its summary under the real
// fonts.

#include "TillFixture.h"

#include "com/Dispatch.h"
#include "fiscal/Register.h"
#include "textfit/TextFit.h"
#include "vcl/Graphics.h"
#include "vcl/Grids.h"
#include "vcl/VendorClasses.h"

#include <cstdlib>

namespace {

using till::testing::TillTest;

class RegisterChecksTest : public TillTest {
protected:
    // A shift as a cashier runs it: opened, 150 in, 50 out.
    void ScriptedShift(till::Tfr_KASSA_WRK& frame) {
        frame.tbOpenSmena->Click();
        AnswerCash(rtl::Currency(150), "Размен");
        frame.btnCAshINput->Click();
        AnswerCash(rtl::Currency(50), "Инкассация");
        frame.btnCAshOutput->Click();
        ASSERT_EQ(ActiveSessions(), 1);
        ExpectAgreement();
    }
    // A frame of the driver after the scripted shift, its state shown again with the summary.
    till::Tfr_KASSA_WRK& FrameWithSummary(int driver) {
        SetInstalled(driver == 10, true);
        auto& frame = MakeFrame();
        ScriptedShift(frame);
        frame.checkSvodInfoKKM->SetChecked(true);
        frame.RzToolButton1->Click();
        return frame;
    }
    bool PortHeld() {
        std::vector<rtl::Variant> none;
        return rec8->InvokeByName("DeviceEnabled", com::InvokeKind::PropertyGet, none).AsBoolean();
    }
    static std::string Memo(vcl::TRzMemo& memo) {
        std::string s;
        for (int i = 0; i < memo.Lines().Count(); ++i) s += memo.Lines()[i] + "\n";
        return s;
    }
};

// "Контроль": the register's figures of the shift against the session's sum in the database, exact to the
// fourth decimal; driver 8's figures come from its registers 3 (payments), 4 (cash in) and 5 (cash out).
TEST_F(RegisterChecksTest, TheCheckOfTheSums) {
    for (int driver : {10, 8}) {
        SCOPED_TRACE(driver);
        SetInstalled(driver == 10, true);
        auto& frame = MakeFrame();
        ScriptedShift(frame);
        const std::string session = Scalar("select idSession from dbo.AA_KKM_SESSIONS where dtClose is null");

        const struct {
            const char* what;
            const char* extraRow; // cash in written to the database only
            int mismatches;
        } cases[] = {{"equal", nullptr, 0}, {"0.0001 apart", "0.0001", 1}, {"1 apart", "1", 1}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            if (c.extraRow)
                Exec(std::string("insert into dbo.aa_kkmcash (idkkmcash, cashinput, ncash, dtcash, idkindop, idsession) "
                                 "values (newid(), ") +
                     c.extraRow + ", N'0', getdate(), 1, '" + session + "')");
            dialogs.texts.clear();
            if (driver == 8) rec8->calls.clear();
            frame.RzToolButton7->Click();
            EXPECT_EQ(frame.MismatchCount, c.mismatches);
            EXPECT_EQ(dialogs.Count("Суммы не совпадают на "), c.mismatches) << dialogs.All();
            EXPECT_EQ(frame.SessionId, session);
            if (driver == 8) {
                for (const char* reg : {"RegisterNumber=3", "RegisterNumber=4", "RegisterNumber=5"})
                    EXPECT_NE(std::find(rec8->calls.begin(), rec8->calls.end(), reg), rec8->calls.end()) << reg;
                EXPECT_FALSE(PortHeld());
            }
            Exec("delete from dbo.aa_kkmcash where ncash=N'0'");
        }

        // a Z report over a disagreement asks again; no leaves the shift open
        Exec("insert into dbo.aa_kkmcash (idkkmcash, cashinput, ncash, dtcash, idkindop, idsession) values (newid(), "
             "0.0001, N'0', getdate(), 1, '" + session + "')");
        dialogs.rules = {{"Несмотря на расхождение сумм", vcl::mrNo}};
        frame.tbZReport->Click();
        dialogs.rules.clear();
        EXPECT_TRUE(Reg()->State().shiftOpen);
        EXPECT_EQ(ActiveSessions(), 1);
        Exec("delete from dbo.aa_kkmcash where ncash=N'0'");
        frame.tbZReport->Click();
        EXPECT_FALSE(Reg()->State().shiftOpen);
        ExpectAgreement();

        // no session: the database's sum cannot be read (the session id "NULL" is no key), it counts as
        // -1 000 000 000 and the difference is shown
        dialogs.texts.clear();
        frame.rzMessagesWin->Lines().Clear();
        frame.RzToolButton7->Click();
        EXPECT_EQ(frame.SessionId, "NULL");
        EXPECT_EQ(frame.MismatchCount, 1);
        EXPECT_EQ(dialogs.Count("Суммы не совпадают на -1000000"), 1) << dialogs.All();
        EXPECT_NE(Memo(*frame.rzMessagesWin).find("Кривые суммы !!!"), std::string::npos);
    }
}

// The summary grid after the scripted shift: its captions, the cash figures, the shift's state and the
// register's serial number under both drivers; driver 8 also its model.
TEST_F(RegisterChecksTest, TheSummaryGridAfterAShift) {
    for (int driver : {10, 8}) {
        SCOPED_TRACE(driver);
        auto& frame = FrameWithSummary(driver);
        const auto& g = *frame.SG1;
        EXPECT_EQ(g.ColCount(), 7);
        EXPECT_EQ(g.RowCount(), 22);
        EXPECT_EQ(g.Cells(1, 0), "продажа");
        EXPECT_EQ(g.Cells(0, 3), driver == 8 ? "Сумма платежей" : "Сумма оплат");
        EXPECT_EQ(g.Cells(1, 4), "150") << "cash in";
        EXPECT_EQ(g.Cells(1, 5), "50") << "cash out";
        EXPECT_EQ(g.Cells(1, 8), "1") << "cash in count";
        EXPECT_EQ(g.Cells(1, 9), "1") << "cash out count";
        EXPECT_EQ(g.Cells(1, 20), Serial());
        EXPECT_NE(g.Cells(1, 18), "");
        if (driver == 8) {
            EXPECT_EQ(g.Cells(1, 18), "ОТКРЫТА до");
            EXPECT_NE(g.Cells(1, 21), "");
            EXPECT_NE(g.Cells(1, 21), "Ошибка определения имени");
            EXPECT_FALSE(PortHeld());
        }
        frame.tbZReport->Click();
        frame.RzToolButton1->Click();
        if (driver == 8) {
            EXPECT_EQ(g.Cells(1, 18), "ЗАКРЫТА");
        }
    }
}

// Driver 8's three actions of "Дополнительно": the link state lines, the unsent documents and the
// registration data, each with the port given back.
TEST_F(RegisterChecksTest, TheLinesOfDriver8sAdditionalActions) {
    SetInstalled(false, true);
    auto& frame = MakeFrame();
    frame.btnFNLinkState->Click();
    const std::string info = Memo(*frame.RzMemo1) + Memo(*frame.rzMessagesWin);
    for (const char* line : {"Код ошибки сети: ", "Код ошибки ОФД: ", "Код ошибки ФН: "})
        EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
    EXPECT_FALSE(PortHeld());

    frame.btnUnsentDocuments->Click();
    const std::string unsent = Memo(*frame.RzMemo1);
    EXPECT_NE(unsent.find("Количество неотправленных документов: "), std::string::npos) << unsent;
    EXPECT_NE(unsent.find("Дата самого старого неотправленного документа: "), std::string::npos);
    EXPECT_FALSE(PortHeld());

    frame.btnRegistrationData->Click();
    const std::string data = Memo(*frame.RzMemo1);
    for (const char* line : {"Наименование пользователя: ", "ИНН пользователя: ", "Регистрационный номер ККТ: ",
                             "Номер фискального накопителя: ", "Номер фискального документа: "})
        EXPECT_NE(data.find(line), std::string::npos) << line << "\n" << data;
    EXPECT_EQ(frame.RzMemo1->Lines().Count(), 17);
    EXPECT_FALSE(PortHeld());
}

// Under the real fonts the work frame shows its captions whole, and the summary grid's row and column
// captions fit their columns, under both drivers.
TEST_F(RegisterChecksTest, TheWorkFrameAndItsSummaryShowNoCutText) {
    textfit::RealFonts fonts;
    for (int driver : {10, 8}) {
        SCOPED_TRACE(driver);
        auto& frame = FrameWithSummary(driver);
        auto& form = *forms.back();
        form.Show();
        const auto report = textfit::CutCaptions(form);
        EXPECT_EQ(textfit::Describe(report.cut), "");
        const auto& g = *frame.SG1;
        std::string cut;
        for (int r = 0; r < g.RowCount(); ++r)
            for (int c = 0; c < g.ColCount(); ++c) {
                if (r != 0 && c != 0) continue; // the figures' cells clip by design
                const std::string& text = g.Cells(c, r);
                const int width = vcl::TextExtentOf(g.Font(), text).cx + 4; // the cell's margins
                if (width > g.ColWidths(c)) cut += text + " (" + std::to_string(width - g.ColWidths(c)) + " px)\n";
            }
        EXPECT_EQ(cut, "");
        frame.tbZReport->Click();
    }
}

} // namespace
