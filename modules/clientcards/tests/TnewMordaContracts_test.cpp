// The contract and agreement buttons of the card window: the states read at the load (both bases),
// their captions, the blinking on the fake clock, and the commands with their guards.

#include "CardWindowFixture.h"

#include "modules/clientcards/card/TnewMorda.h"

#include "common/foundation/PrintWebForm.h"

#include "data/TClientDataSet.h"
#include "os/Clock.h"
#include "vcl/Dialogs.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using clientcards::TnewMorda;

// Runs the contract and agreement buttons of a card window against a real test database. A test
// seeds contract and agreement rows, opens the window, then compares captions, colours, state
// fields, box texts and stored rows. State 0 means still to be concluded, 1 waits for a signature,
// 2 is signed. Contract() comes before Agreement(), which needs its key, and it links the client
// itself, whereas the patient's link is left to the test. Rows must be in place before the window
// loads, because the load reads the states.
class ContractsTest : public clientcards::testing::CardWindowTest {
protected:
    // A contract of CL1 in a state (the client's current one), written on 5 March 2026.
    int Contract(int sost) {
        Exec("insert into dbo.xum_dogovors (sost, dtwrite, ID_CLIENTA, whomake) values (" + std::to_string(sost) +
             ", '20260305 10:00:00', 'CL1', 42)");
        // The insert names no key, so the highest one is read back as the new row's. This holds
        // while keys grow and nothing else inserts in between.
        const int id = ScalarInt("select max(iddogovora) from dbo.xum_dogovors");
        Exec("update dbo.Clients set iddogovora=" + std::to_string(id) + " where ID_Client='CL1'");
        return id;
    }
    // The id is fixed, so a table must be emptied before a second call. The row alone is not
    // enough: the tests point the patient's id_dopsoglash at this same id.
    void Agreement(int contract, int sost, const char* table = "xum_dopsoglash") {
        Exec(std::string("insert into dbo.") + table + " (id_dopsoglash, iddogovora, sost, dtwrite, IDKART, idglobal_clinic) "
             "values ('{0A0A0A0A-0000-0000-0000-000000000001}', " + std::to_string(contract) + ", " + std::to_string(sost) +
             ", '20260306', 'K1', " + Clinic() + ")");
    }
    // std::stoi throws on text that is not a number, so the query has to yield one.
    int ScalarInt(const std::string& sql) { return std::stoi(Scalar(sql)); }
    // Counts texts, not occurrences: a text holding the part twice adds one. It takes the texts as
    // it counts, so call it once per check.
    int Executed(const std::string& part) {
        int n = 0;
        for (auto& t : TakeTexts())
            if (t.find(part) != std::string::npos) ++n;
        return n;
    }
};

TEST_F(ContractsTest, TheLoadShowsTheStatesOfTheContractAndTheAgreement) {
    struct Case {
        int contract; // -1 none, -2 a key without its row
        int agreement; // -1 none
        const char* caption;
        // The button shrinks from 45 to 20 only where the cancel button needs room beneath it.
        int height;
        bool cancelShown;
        const char* agreementCaption;
    } cases[] = {
        {-1, -1, "Требуется заключить договор", 45, false, "Треб. заключить доп.соглашение"},
        {-2, -1, "Требуется заключить договор", 45, false, "Треб. заключить доп.соглашение"},
        {0, 0, "Требуется заключить договор", 45, false, "Треб. заключить доп.соглашение"},
        {1, 1, "На подписании...", 20, true, "Ожидаем подпись клиента"},
        {2, 2, "Дог. заключен 05.03.2026 История", 45, false, "Закл.06.03.2026 История"},
        {7, 9, "Заключить договор", 45, false, "Заключить Доп.соглашение"}, // another state changes nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // Agreements carry a contract's key, so they go before the contracts. Both links are then
        // cleared too, or a case would start with the previous one's keys.
        Exec("delete from dbo.xum_dopsoglash");
        Exec("delete from dbo.xum_dogovors");
        Exec("update dbo.Clients set iddogovora=null");
        Exec("update dbo.Pacients set id_dopsoglash=null");
        // The contracts were just deleted, so key 99 points at nothing and must look the same as
        // no contract.
        if (c.contract == -2) Exec("update dbo.Clients set iddogovora=99 where ID_Client='CL1'");
        if (c.contract >= 0) {
            // The dates in the captions come from the seeded rows: dtwrite 20260305 gives
            // "05.03.2026" for the contract, and 20260306 gives "06.03.2026" for the agreement.
            const int id = Contract(c.contract);
            if (c.agreement >= 0) {
                Agreement(id, c.agreement);
                Exec("update dbo.Pacients set id_dopsoglash='{0A0A0A0A-0000-0000-0000-000000000001}' where IDKART='K1'");
            }
        }
        // The script is created before the window so that it covers boxes raised during the load.
        vcl::TDialogScript script;
        auto w = Loaded();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(w->rzDogovorBtn->Caption(), c.caption);
        EXPECT_EQ(w->rzDogovorBtn->Height(), c.height);
        EXPECT_EQ(w->rzOtmenaDog->Visible(), c.cancelShown);
        if (c.cancelShown) { // the lowered contract button leaves the cancel button its place under it
            EXPECT_TRUE(
                vcl::IntersectRect(w->rzDogovorBtn->BoundsRect(), w->rzOtmenaDog->BoundsRect()).IsEmpty());
        }
        EXPECT_EQ(w->rzDopSoglBtn->Caption(), c.agreementCaption);
        // Cases -1 and -2 both read as 0, while the unlisted state 7 is kept as 7 although the
        // captions stay at their defaults.
        EXPECT_EQ(w->DogovorState, c.contract < 0 ? 0 : c.contract);
        EXPECT_TRUE(w->Timer2->Enabled());
        EXPECT_TRUE(w->Timer3->Enabled());
    }
}

// In the global mode of a central base the agreement is looked up among the clinics' rows.
TEST_F(ContractsTest, TheAgreementOfACentralBaseInGlobalModeIsTheClinicsRow) {
    const int id = Contract(2);
    // The agreement and its patient link exist only in the repl_ tables, which lets the two modes
    // give different answers.
    Agreement(id, 2, "repl_xum_dopsoglash");
    Exec("insert into dbo.repl_Pacients (idglobal_clinic, IDKART, ID_CLIENT, SHORTNAME, id_dopsoglash) values (" + Clinic() +
         ", 'K1', 'CL1', N'Рекс', '{0A0A0A0A-0000-0000-0000-000000000001}')");
    SetGlobalBase(true);
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    auto w = Window();
    w->IsGlobalMode = true;
    // Drops the texts of opening the window, so the searches below see only what the check itself
    // ran.
    TakeTexts();
    w->CheckDopSoglashState();
    const auto texts = TakeTexts();
    EXPECT_GE(IndexOf(texts, "select id_dopsoglash from repl_Pacients where IDKART='K1'\r\n and idglobal_clinic='"), 0);
    EXPECT_GE(IndexOf(texts, "select * from dbo.repl_xum_dopsoglash where id_dopsoglash="), 0);
    EXPECT_EQ(w->DopSoglashState, 2);
    // the local form otherwise: no row in Pacients' own agreement
    w->IsGlobalMode = false;
    // The same window goes from 2 to 0, which shows that a lookup finding nothing resets the state
    // instead of keeping the old one.
    w->CheckDopSoglashState();
    EXPECT_EQ(w->DopSoglashState, 0);
}

TEST_F(ContractsTest, TheButtonsBlinkByTheirStateOnTheClock) {
    os::FakeClock clock;
    // The fake clock has to be in force before the window loads, since its timers are to run on
    // it.
    os::ScopedClock scoped(clock);
    const vcl::TColor red = TnewMorda::kContractRed, yellow = TnewMorda::kContractYellow,
                      green = TnewMorda::kContractGreen, white = vcl::clWhite;
    struct Case {
        int contract, agreement;
        std::vector<vcl::TColor> contractColours, agreementColours; // after each of three ticks
    } cases[] = {
        {0, 0, {red, white, red}, {red, white, red}},
        {1, 1, {yellow, white, yellow}, {yellow, white, yellow}},
        {2, 2, {green, green, green}, {green, green, green}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contract);
        Exec("delete from dbo.xum_dopsoglash");
        Exec("delete from dbo.xum_dogovors");
        // The link can be set before the row exists because Agreement() uses this same fixed id.
        Exec("update dbo.Pacients set id_dopsoglash='{0A0A0A0A-0000-0000-0000-000000000001}' where IDKART='K1'");
        Agreement(Contract(c.contract), c.agreement);
        vcl::TDialogScript script;
        auto w = Loaded();
        for (int tick = 0; tick < 3; ++tick) {
            // One second makes one blink step for both buttons. State 1 shows yellow, white,
            // yellow over the three ticks; state 2 stays green.
            clock.AdvanceMs(1000);
            EXPECT_EQ(w->rzDogovorBtn->Color(), c.contractColours[tick]) << tick;
            EXPECT_EQ(w->rzDopSoglBtn->Color(), c.agreementColours[tick]) << tick;
        }
    }
}

TEST_F(ContractsTest, TheAgreementButtonsGuardsAndTheirTexts) {
    struct Case {
        const char* name;
        int contract, agreement; // -1 none
        bool otherClinic;
        const char* box;
    } cases[] = {
        {"no contract", -1, -1, false, "Вначале заключите договор!"},
        {"contract and agreement waiting", 1, 1, false, "Вначале подпишите договор!"},
        {"another clinic's card", 2, 1, true, "Окрыта карта не текущей клиники!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("delete from dbo.xum_dopsoglash");
        Exec("delete from dbo.xum_dogovors");
        Exec("update dbo.Clients set iddogovora=null");
        if (c.contract >= 0) {
            const int id = Contract(c.contract);
            if (c.agreement >= 0) {
                Agreement(id, c.agreement);
                Exec("update dbo.Pacients set id_dopsoglash='{0A0A0A0A-0000-0000-0000-000000000001}' where IDKART='K1'");
            }
        }
        vcl::TDialogScript script;
        script.SetAcceptPlainMessages(true);
        auto w = Loaded();
        // The clinic changes only after the load, so the card loads normally and the click alone
        // meets the mismatch.
        if (c.otherClinic) w->IdGlobalClinic = "{11111111-2222-3333-4444-555555555555}";
        TakeTexts();
        w->rzDopSoglBtnClick(nullptr);
        // The whole list is compared, so a second box, or one raised by the load, would fail the
        // case too.
        EXPECT_EQ(script.Texts(), std::vector<std::string>{c.box});
        EXPECT_EQ(Executed("pr_insert_dopsoglash"), 0);
    }
}

TEST_F(ContractsTest, SigningCancellingAndTheAgreementsCommands) {
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    const int id = Contract(1);
    auto w = Loaded();
    // the contract button signs a waiting contract
    w->DogovorCommand(nullptr);
    EXPECT_EQ(w->DogovorState, 2);
    EXPECT_EQ(Scalar("select sost from dbo.xum_dogovors where iddogovora=" + std::to_string(id)), "2");
    // the agreement: concluded (and shown), then signed
    w->rzDopSoglBtnClick(nullptr);
    EXPECT_EQ(w->DopSoglashState, 1);
    EXPECT_EQ(w->CardPrintWindow->Caption(), "Просмотр доп.соглашения к договору с клиентом");
    EXPECT_NE(w->CardPrintForm->HtmlLines().Text().find("Дополнительное соглашение №K1"), std::string::npos);
    w->rzDopSoglBtnClick(nullptr);
    EXPECT_EQ(w->DopSoglashState, 2);
    EXPECT_EQ(script.Problems(), "");
}

// "Отменить подписание" runs the clinic check of the contract button: it would drop the contract of
// the card's clinic from another clinic.
TEST_F(ContractsTest, CancellingTheSigningChecksTheClinic) {
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    const int id = Contract(1);
    auto w = Loaded();
    w->IdGlobalClinic = "{11111111-2222-3333-4444-555555555555}";
    w->rzOtmenaDogClick(nullptr);
    EXPECT_EQ(script.Texts(), std::vector<std::string>{"Открыта карта не текущей клиники!"});
    // The refusal must leave the row in place, not merely show the box.
    EXPECT_EQ(Scalar("select count(*) from dbo.xum_dogovors where iddogovora=" + std::to_string(id)), "1");
    w->IdGlobalClinic = kClinic;
    w->rzOtmenaDogClick(nullptr);
    // Cancelling deletes the contract row rather than setting its state back, and the window
    // returns to the look of a client without a contract.
    EXPECT_EQ(Scalar("select count(*) from dbo.xum_dogovors"), "0");
    EXPECT_EQ(w->DogovorState, 0);
    EXPECT_EQ(w->rzDogovorBtn->Caption(), "Требуется заключить договор");
    EXPECT_FALSE(w->rzOtmenaDog->Visible());
}

TEST_F(ContractsTest, ConcludingTakesTheChosenOrganisation) {
    Exec("insert into dbo.repl_aa_SelfOrgs (idSelfOrg, idglobal_clinic, ShName, idPosition) values "
         "('{0B0B0B0B-0000-0000-0000-000000000001}', " + Clinic() + ", N'ООО Вет', 1)");
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    auto w = Loaded();
    // The handler picks nothing and just accepts, so the contract gets the organisation the dialog
    // offers by itself.
    script.OnModal("", [](vcl::TCustomForm& form) { form.SetModalResult(vcl::mrOk); });
    w->DogovorCommand(nullptr);
    EXPECT_EQ(w->DogovorState, 1);
    EXPECT_EQ(Scalar("select idselforg from dbo.xum_dogovors"), "{0B0B0B0B-0000-0000-0000-000000000001}");
    EXPECT_EQ(Scalar("select whomake from dbo.xum_dogovors"), "42");
    // a card of another clinic concludes nothing
    w->IdGlobalClinic = "{11111111-2222-3333-4444-555555555555}";
    // After concluding, the state is 1 and the command would sign instead. Setting it back to 0
    // leads to the concluding step, so a count still at 1 shows that the clinic check stopped it.
    w->DogovorState = 0;
    w->DogovorCommand(nullptr);
    EXPECT_EQ(Scalar("select count(*) from dbo.xum_dogovors"), "1");
}

} // namespace
