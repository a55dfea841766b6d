// The card window on its own (the library's classes linked in): its modes and captions, the load and
// each step's message, the owner header, the new-card owner choice, the animals, the blinking
// attention buttons on the fake clock, the keys, and the list of open cards.

#include "CardFixture.h"

#include "modules/clientcards/card/CardEntries.h"
#include "modules/clientcards/card/CardHooks.h"
#include "modules/clientcards/card/Tfr_mkfDateEdit.h"
#include "modules/clientcards/card/TmkUniversalPanel.h"
#include "modules/clientcards/card/TmkTreeHistory.h"
#include "modules/clientcards/card/TnewMorda.h"
#include "modules/clientcards/card/Tfrm_ListK.h"
#include "modules/clientcards/card/Tfrm_optNewKARTA.h"

#include "common/foundation/FormPanel.h"

#include "data/TClientDataSet.h"
#include "os/Clock.h"
#include "vcl/Dialogs.h"
#include "vcl/ImgList.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Mask.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using clientcards::TnewMorda;
using clientcards::testing::CardTest;

// Reduces the script's record to message texts. The record also holds the names of shown forms, so
// the three form names used by these tests are left out by exact match. A test can then expect an
// empty list to mean that no message box appeared, even when a form was opened.
std::vector<std::string> Boxes(const vcl::TDialogScript& script) {
    std::vector<std::string> texts;
    for (auto& t : script.Texts())
        if (t != "newMorda" && t != "frm_optNewKARTA" && t != "frmInfoPet") texts.push_back(t);
    return texts;
}

// Builds on the card fixture, which supplies the database, the connection and the clinic code.
// Tests get a prepared window from here and then decide how much of the load to run: the whole of
// SET_REZHIM_WORK or a single step.
class WindowTest : public CardTest {
protected:
    // Fills in what the load reads (user, server, card, mode code, clinic) but does not start it,
    // so a test can still change a property first. By default the mode is "R002", which loads an
    // existing card.
    std::unique_ptr<TnewMorda> Window(const std::string& card, const std::string& code = "R002") {
        // Created without an owner, so the unique_ptr alone frees the window when the test or the
        // loop pass ends.
        auto w = std::make_unique<TnewMorda>(nullptr);
        w->Login = "Иванова";
        w->Password = "пароль";
        w->SetRemoteServer(&connection);
        w->IdKart = card;
        w->RezhimCode = code;
        w->IdGlobalClinic = kClinic;
        return w;
    }
    // The update has no where clause, so the flag is set on each row of the identity table.
    void SetGlobalBase(bool on) { Exec(std::string("update dbo.sys_db_identity set IsGlobal=") + (on ? "1" : "0")); }
};

// Pins the code table: "R002" gives mode 1 and letter 'R', "K003" gives mode 2 and letter 'K'. The
// match is case-sensitive, so "r002" is treated like the unknown "X001" and the empty code: mode
// -1, letter 0, not ready.
TEST_F(WindowTest, TheModeTableSetsModeAndLetterAndOnlyKnownCodesLoad) {
    struct Case {
        const char* code;
        int rezhim;
        char letter;
        bool ready;
    } cases[] = {{"S002", 1, 'S', true}, {"R002", 1, 'R', true}, {"R003", 2, 'R', true},
                 {"R004", 2, 'R', true}, {"K003", 2, 'K', true}, {"r002", -1, 0, false},
                 {"X001", -1, 0, false}, {"", -1, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        vcl::TDialogScript script;
        auto w = Window("K1", c.code);
        w->SET_REZHIM_WORK();
        EXPECT_EQ(w->Rezhim, c.rezhim);
        EXPECT_EQ(w->RezhimLetter, c.letter);
        EXPECT_EQ(w->Ready, c.ready);
        // For an unknown code the client stays empty, which shows that the load stopped before the
        // client look-up. For a known code the look-up turns card K1 into client CL1.
        EXPECT_EQ(w->IdClient, c.ready ? "CL1" : "");
        // An unknown code is turned down silently; the caller learns of it from Ready, not from a
        // box.
        EXPECT_EQ(Boxes(script), std::vector<std::string>{});
    }
}

TEST_F(WindowTest, TheLoadRunsItsStepsInOrderAndShowsTheOwnerAndTheAnimal) {
    vcl::TDialogScript script;
    auto w = Window("K1");
    w->SET_REZHIM_WORK();
    EXPECT_EQ(script.Problems(), "");
    // The executed statements are taken once and then searched by a fragment typical of each step,
    // so their positions give the order in which the steps ran.
    const auto texts = TakeTexts();
    const int client = IndexOf(texts, "repl_fn_getClientID");
    const int owner = IndexOf(texts, "prsys_karta_seeInfoAboutClient");
    const int pets = IndexOf(texts, "FROM Pacients WHERE ID_CLIENT='CL1'");
    const int pet = IndexOf(texts, "from pacients where idkart='K1'");
    const int lock = IndexOf(texts, "FROM repl_mkuser");
    const int visibility = IndexOf(texts, "fn_recept_seeButtonsOfGroup");
    const int journal = IndexOf(texts, "prsys_admin_getValueParametr");
    // IndexOf gives -1 for a missing text. With the first position at least 0 and each later one
    // strictly greater, the chain below also proves that every step was found, so the others need
    // no check of their own.
    ASSERT_GE(client, 0);
    EXPECT_LT(client, owner);
    EXPECT_LT(owner, pets);
    EXPECT_LT(pets, pet);
    EXPECT_LT(pet, lock);
    EXPECT_LT(lock, visibility);
    EXPECT_LT(visibility, journal);
    EXPECT_EQ(w->Caption(), "Карта клиента");
    EXPECT_EQ(w->lbFIO->Caption(), "Петров П.П.");
    EXPECT_EQ(w->lbPINFO->Caption(), "Рекс (K1)");
    // Compares only the start of the caption: rfind with position 0 can match nowhere but at the
    // beginning. The text after the comma is left open.
    EXPECT_EQ(w->lbPINFO2->Caption().rfind("пол - муж, ", 0), 0u) << w->lbPINFO2->Caption();
    EXPECT_EQ(w->IdUser, 1); // the lock check of the journal step
    EXPECT_EQ(w->IdDoctor, 42);
    EXPECT_EQ(w->clListPTS->RecordCount(), 3);
    // The list must stand on the row of the opened card after loading, because the cursor marks
    // the current animal among the three of this owner.
    EXPECT_EQ(w->clListPTS->FieldByName("IDKART").AsString(), "K1");
    EXPECT_EQ(w->rzOwnerStrip->GradientColorStop(), vcl::clYellow);
    EXPECT_FALSE(w->JournalMode);
    // the window's icon is its picture 75; the journal tree draws with ImageTree, knows the document edit
    // panel and follows the journal mode
    vcl::TBitmap picture;
    // One pixel near the middle is compared as a sample; the width check before it makes sure that
    // the icon has a picture to read from.
    w->ILL1->GetBitmap(75, picture);
    ASSERT_GT(w->Icon().Bitmap().Width(), 0);
    EXPECT_EQ(w->Icon().Bitmap().Pixel(8, 8), picture.Pixel(8, 8));
    EXPECT_EQ(w->JournalTree->Images(), w->ImageTree);
    EXPECT_GE(w->ImageTree->Count(), 122);
    EXPECT_EQ(w->JournalTree->EditPanel, w->DocumentPanel);
    // Switching the mode on the window must reach the tree as well, since the tree holds its own
    // JournalMode flag.
    w->SetJournalMode(true);
    EXPECT_TRUE(w->JournalTree->JournalMode);
}

// One procedure fails on purpose: its step shows its message, and the steps after it still run.
TEST_F(WindowTest, AFailingStepShowsItsMessageAndTheNextStepsRun) {
    struct Case {
        const char* drop;
        const char* message;    // the start of the step's box
        const char* sqlError;   // the executor's offer shown before it ("" for none)
        bool petLoaded;
    } cases[] = {
        {"drop procedure dbo.prsys_karta_seeInfoAboutClient", "Err GetInfoAboutClient() Field", "Ошибка выполнения запроса",
         true},
        {"drop function dbo.fn_getPETInfo", "", "Ошибка выполнения запроса", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drop);
        // Each case breaks the database for good, so the fixture is rebuilt before the next drop.
        // The framework has already called SetUp and will call TearDown after the body, so calling
        // them in this order keeps the pairs balanced. The window is local to the loop and is gone
        // before the next TearDown.
        TearDown();
        SetUp();
        Exec(c.drop);
        vcl::TDialogScript script;
        // The failed statement first brings up the executor's own offer. It is answered with No,
        // so the load goes on to the step's message and to the steps after it.
        script.Answer("Ошибка выполнения запроса", vcl::mrNo);
        if (*c.message) script.Answer(c.message, vcl::mrOk);
        if (!c.petLoaded) script.Answer("", vcl::mrOk); // the list's own error box
        script.SetAcceptPlainMessages(true);
        auto w = Window("K1");
        w->SET_REZHIM_WORK();
        const auto boxes = Boxes(script);
        ASSERT_FALSE(boxes.empty());
        if (*c.message) {
            bool found = false;
            // The box may carry more text after the expected start, so a prefix match is enough,
            // and its place among the other boxes does not matter.
            for (auto& b : boxes) found = found || b.rfind(c.message, 0) == 0;
            EXPECT_TRUE(found) << ::testing::PrintToString(boxes);
        }
        // The animal's caption tells whether its step succeeded: it is filled when only the owner
        // procedure is missing, and stays empty when the function behind the animal's data is
        // gone.
        EXPECT_EQ(!w->lbPINFO->Caption().empty(), c.petLoaded);
        EXPECT_EQ(w->IdDoctor, 42); // the journal step ran after the failure
        // A failed step does not withdraw Ready; the window still counts as loaded.
        EXPECT_TRUE(w->Ready);
    }
}

// A card counts as foreign only when three things hold together: the base is global, the window is
// in global mode, and its clinic differs from the base's own. The first three cases each break one
// of these and must fall back to the base's own clinic.
TEST_F(WindowTest, TheCaptionAndTheClinicOfTheLookUpFollowTheBaseAndTheMode) {
    const std::string other = "{11111111-2222-3333-4444-555555555555}";
    // The other clinic gets a card with the same number K1 but the client FOREIGN. Because the
    // numbers collide, the client found at the end shows which clinic the look-up used.
    Exec("insert into dbo.repl_Pacients (idglobal_clinic, IDKART, ID_CLIENT, SHORTNAME) values ('" + other +
         "', 'K1', 'FOREIGN', N'Чужой')");
    struct Case {
        bool globalBase, globalMode;
        std::string clinic;
        const char* caption;
        const char* clinicLine;
        const char* client;
    } cases[] = {
        {false, true, other, "Карта клиента", "set @idglobal_Clinic=dbo.getClinicID();", "CL1"},
        {true, false, other, "Карта клиента", "set @idglobal_Clinic=dbo.getClinicID();", "CL1"},
        {true, true, kClinic, "Карта клиента", "set @idglobal_Clinic=dbo.getClinicID();", "CL1"},
        {true, true, other, "Карта клиента (Чужая !!!)", "set @idglobal_Clinic='{11111111-2222-3333-4444-555555555555}';",
         "FOREIGN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption + std::string(" ") + (c.globalBase ? "global" : "local"));
        SetGlobalBase(c.globalBase);
        vcl::TDialogScript script;
        auto w = Window("K1");
        w->IsGlobalMode = c.globalMode;
        w->IdGlobalClinic = c.clinic;
        // Empties the statement record, so that the clinic line found below can come only from the
        // look-up under test.
        TakeTexts();
        // Runs the look-up alone, without the rest of the load; it sets both the caption and the
        // client.
        w->SET_ID_DISCONT_BY_IDKART();
        EXPECT_EQ(w->Caption(), c.caption);
        EXPECT_EQ(w->IdClient, c.client);
        const auto texts = TakeTexts();
        EXPECT_GE(IndexOf(texts, c.clinicLine), 0);
    }
}

// A user counts as locked unless login and password match an open account, so a wrong password and
// an unknown login give true as well. The password with quotes must be compared as plain text: if
// it were pasted into the statement, its condition would change the result.
TEST_F(WindowTest, TheLockCheckPassesLoginAndPasswordAsParameters) {
    struct Case {
        const char* login;
        const char* password;
        bool locked;
    } cases[] = {{"Иванова", "пароль", false}, {"Иванова", "x' or '1'='1", true}, {"locked", "pw", true},
                 {"nobody", "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.login);
        auto w = Window("K1");
        w->Login = c.login;
        w->Password = c.password;
        TakeTexts();
        EXPECT_EQ(w->IsUserLocked(), c.locked);
        // No statement text may contain the password. For the empty password a character that does
        // not occur in the statements is searched instead, because find("") succeeds at position 0
        // in any string and would fail the check for no reason.
        for (const auto& t : TakeTexts()) EXPECT_EQ(t.find(c.password[0] ? c.password : "\x01"), std::string::npos);
    }
}

// The number's format decides before the consent: with consent given, a number one digit short
// still gives picture 0 and the format hint. A good number gives picture 2 with consent and 1
// without. Spaces around the number do not spoil it.
TEST_F(WindowTest, TheSmsIconFollowsTheNumberAndTheConsent) {
    struct Case {
        const char* phone;
        int sms;
        int picture;
        const char* hint;
    } cases[] = {{" +79001234567 ", 1, 2, "Рассылка SMS возможна!"},
                 {"+79001234567", 0, 1, "Не указана рассылка SMS!"},
                 {"+7900123456", 1, 0, "Неверный формат номера мобильного телефона !!!"},
                 {"", 1, 0, "Неверный формат номера мобильного телефона !!!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phone);
        Exec(std::string("update dbo.Clients set tel_sot=N'") + c.phone + "', smssend=" + std::to_string(c.sms) +
             " where ID_Client='CL1'");
        vcl::TDialogScript script;
        auto w = Window("K1");
        w->SET_REZHIM_WORK();
        EXPECT_EQ(w->SmsPicture(), c.picture);
        EXPECT_EQ(w->SmsHint(), c.hint);
        // The hint is kept in two places, the window's own value and the icon the user points at,
        // and they must agree.
        EXPECT_EQ(w->imgSms->Hint(), c.hint);
    }
}

// Outer spaces are cut off, then exactly a plus and eleven digits must remain. "+7900123456" has
// ten digits and "+790012345678" twelve, so both fail, as do inner spaces, hyphens and a trailing
// letter. The check is called without a window, so no database is needed here.
TEST(CardMobileNumber, PlusAndElevenDigitsTrimmed) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {{"+79001234567", true},  {"  +79001234567  ", true}, {"+7900123456", false},
                 {"79001234567", false},  {"+7-900-123-45-67", false}, {"+790012345678", false},
                 {"+7900123456a", false}, {"", false},                 {"+ 79001234567", false}};
    for (const auto& c : cases) EXPECT_EQ(TnewMorda::IsMobileNumber(c.text), c.valid) << c.text;
}

TEST_F(WindowTest, AttentionButtonsBlinkOnTheClockWhileTheirMarkIsSet) {
    Exec("update dbo.Clients set isAten=1 where ID_Client='CL1'");
    Exec("update dbo.Pacients set isAten=1 where IDKART='K1'");
    os::FakeClock clock;
    // The fake clock must be in place before the window creates its timers. Being declared
    // earlier, it is also destroyed after the window, so the timers do not outlive their clock.
    os::ScopedClock scoped(clock);
    vcl::TDialogScript script;
    auto w = Window("K1");
    w->SET_REZHIM_WORK();
    EXPECT_TRUE(w->TM1->Enabled());
    EXPECT_TRUE(w->TM2->Enabled());
    EXPECT_EQ(w->rzBtnAtenClient->ImageIndex(), 0);
    EXPECT_EQ(w->rzBtnAtenPet->ImageIndex(), 2);
    // Grey is the resting colour of both buttons; yellow belongs to the owner's button and pink to
    // the animal's.
    const vcl::TColor grey = vcl::RGB(211, 211, 211), yellow = vcl::RGB(250, 253, 189), pink = vcl::RGB(253, 210, 208);
    EXPECT_EQ(w->rzBtnAtenClient->Color(), grey);
    // Each second swaps the colours: grey at the start, yellow and pink after 1000 ms, grey again
    // after 2000 ms.
    clock.AdvanceMs(1000);
    EXPECT_EQ(w->rzBtnAtenClient->Color(), yellow);
    EXPECT_EQ(w->rzBtnAtenPet->Color(), pink);
    clock.AdvanceMs(1000);
    EXPECT_EQ(w->rzBtnAtenClient->Color(), grey);
    EXPECT_EQ(w->rzBtnAtenPet->Color(), grey);
    // any other colour stays
    w->rzBtnAtenClient->SetColor(vcl::clRed);
    clock.AdvanceMs(1000);
    EXPECT_EQ(w->rzBtnAtenClient->Color(), vcl::clRed);

    // without the marks nothing blinks
    Exec("update dbo.Clients set isAten=0 where ID_Client='CL1'");
    Exec("update dbo.Pacients set isAten=0 where IDKART='K1'");
    // Clearing the marks in the database is not enough; these two steps read them again and switch
    // the timers. The first handles the owner's button (picture 0 becomes 1), the second the
    // animal's (2 becomes 3).
    w->GetInfoAboutClient();
    w->LoadinfoPET_KRATKO();
    EXPECT_FALSE(w->TM1->Enabled());
    EXPECT_FALSE(w->TM2->Enabled());
    EXPECT_EQ(w->rzBtnAtenClient->ImageIndex(), 1);
    EXPECT_EQ(w->rzBtnAtenPet->ImageIndex(), 3);
}

// The load is not started here, so the calls must come from a window that merely exists and has
// its server.
TEST_F(WindowTest, TheWindowKeepsTheServerSessionActiveEverySecond) {
    os::FakeClock clock;
    os::ScopedClock scoped(clock);
    auto w = Window("K1");
    // Drops the calls made while the window was being set up, so that three seconds give exactly
    // three.
    connection.proxy->calls.clear();
    clock.AdvanceMs(3000);
    EXPECT_EQ(connection.proxy->CountOf("GetSystemDT"), 3);
    connection.proxy->refused = {"getsystemdt"};
    // An exception leaving the timer handler would come out of AdvanceMs, which is why the check
    // wraps the clock step. A lost connection must not disturb the user once a second.
    EXPECT_NO_THROW(clock.AdvanceMs(1000)); // failures are ignored
}

// Codes 115 to 120 are F4 to F9, six keys for five buttons. With the third button disabled the
// result must be 1, 2, 4, 5: each enabled button once and in order, and nothing for the key left
// over.
TEST_F(WindowTest, FunctionKeysClickThePaperCardButtonsOnlyWhileEnabled) {
    auto w = Window("K1");
    std::vector<int> clicked;
    vcl::TRzToolButton* buttons[] = {w->RzBtn1, w->RzBtn2, w->RzBtn3, w->RzBtn4, w->RzBtn5};
    for (int i = 0; i < 5; ++i) buttons[i]->OnClick = [&clicked, i](vcl::TObject*) { clicked.push_back(i + 1); };
    w->RzBtn3->SetEnabled(false);
    for (int key = 115; key <= 120; ++key) w->DispatchKeyUp(key, {});
    EXPECT_EQ(clicked, (std::vector<int>{1, 2, 4, 5}));
}

// Entering a control shows its hint and leaving it clears the bar, with the owner button as the
// exception that keeps its text.
TEST_F(WindowTest, TheStatusBarHintsOfTheHeader) {
    auto w = Window("K1");
    w->ControlEnter("lbCLREST");
    EXPECT_EQ(w->rzHelpSt->Caption(), "Состояние лицевого счета клиента");
    w->ControlExit("lbCLREST");
    EXPECT_EQ(w->rzHelpSt->Caption(), "");
    w->ControlEnter("RzToolButton4");
    w->ControlExit("RzToolButton4"); // leaving the owner button keeps its text
    EXPECT_EQ(w->rzHelpSt->Caption(), "Открыть форму данных владельца");
}

// The header and the current-animal strip of a loaded card: each control stands on its strip (the
// owner strip's controls on the header over the strip's background, the toolbar's in the toolbar in
// their order), inside it, and no shown control covers another shown one of its parent.
TEST_F(WindowTest, TheHeaderControlsStandInTheirStripsWithoutOverlapping) {
    vcl::TDialogScript script;
    auto w = Window("K1");
    w->SET_REZHIM_WORK();
    ASSERT_EQ(script.Problems(), "");
    auto name = [](const vcl::TControl* c) { return c->Name().empty() ? c->ClassName() : c->Name(); };
    auto inside = [](const vcl::TRect& inner, const vcl::TRect& outer) {
        return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
               inner.Bottom <= outer.Bottom;
    };
    // Checks one parent: its visible children must lie inside its client area and must not cover
    // one another. The background is a sibling on which the others lie, so it has to be left out
    // or it would overlap with each of them; nullptr means there is none.
    auto expectNoOverlaps = [&](const vcl::TWinControl& parent, const vcl::TControl* background) {
        std::vector<const vcl::TControl*> controls;
        for (int i = 0; i < parent.ControlCount(); ++i) {
            const auto* c = parent.Controls(i);
            if (c != background && c->Visible()) controls.push_back(c);
        }
        for (size_t i = 0; i < controls.size(); ++i) {
            EXPECT_TRUE(inside(controls[i]->BoundsRect(), parent.ClientRect()))
                << name(controls[i]) << " sticks out of " << name(&parent);
            // Starting at i + 1 compares each pair once and keeps a control from being compared
            // with itself.
            for (size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_TRUE(
                    vcl::IntersectRect(controls[i]->BoundsRect(), controls[j]->BoundsRect()).IsEmpty())
                    << name(controls[i]) << " and " << name(controls[j]) << " overlap on " << name(&parent);
        }
    };
    expectNoOverlaps(*w->rzHeader, w->rzOwnerStrip);
    expectNoOverlaps(*w->rzHeaderToolbar, nullptr);
    expectNoOverlaps(*w->rzPetStrip, nullptr);

    // the owner strip over the toolbar, the balance block right of both
    const vcl::TRect strip = w->rzOwnerStrip->BoundsRect();
    const vcl::TRect bar = w->rzHeaderToolbar->BoundsRect();
    EXPECT_LE(strip.Bottom, bar.Top);
    for (const vcl::TControl* c : std::initializer_list<const vcl::TControl*>{
             w->RzToolButton4, w->lbFIO, w->lbAdress, w->imgSms, w->rzRefreshBtn, w->rzRefreshBtn2,
             w->rzDogovorBtn, w->rzOtmenaDog, w->RzToolButton12}) {
        SCOPED_TRACE(name(c));
        // These controls are children of the header and not of the strip they appear on, so parent
        // and position are checked separately. Both rectangles are in header coordinates and can
        // be compared directly.
        EXPECT_EQ(c->Parent(), w->rzHeader);
        EXPECT_TRUE(inside(c->BoundsRect(), strip));
    }
    for (const vcl::TControl* c : {w->lbCLREST, w->lbSUMUSL}) {
        SCOPED_TRACE(name(c));
        EXPECT_EQ(c->Parent(), w->rzHeader);
        // The allowed area starts at the strip's right edge and takes the full height of the
        // header.
        EXPECT_TRUE(
            inside(c->BoundsRect(), vcl::TRect{strip.Right, 0, w->rzHeader->Width(), w->rzHeader->Height()}));
    }
    EXPECT_LT(w->lbCLREST->Top(), w->lbSUMUSL->Top()) << "the balance over the services without bills";
    // the toolbar's controls in their order from the left
    const vcl::TControl* toolbar[] = {w->rzBtnPays,      w->rzBtnBills,      w->rzBtnBonus,
                                      w->RzDBLabel5,     w->rzBtnBalance,    w->rzPlastic,
                                      w->rzTypeClient,   w->rzBtnAnkets,     w->RzToolButton22,
                                      w->RzToolButton23, w->rzBtnAtenClient, w->rzBtnInfo};
    for (size_t i = 0; i < std::size(toolbar); ++i) {
        SCOPED_TRACE(name(toolbar[i]));
        EXPECT_EQ(toolbar[i]->Parent(), w->rzHeaderToolbar);
        // A neighbour pair is compared only when both are shown, because a hidden control's
        // position says nothing about the layout. Each control must start at or after the right
        // edge of the one before it.
        if (i > 0 && toolbar[i]->Visible() && toolbar[i - 1]->Visible()) {
            EXPECT_GE(toolbar[i]->Left(), toolbar[i - 1]->Left() + toolbar[i - 1]->Width());
        }
    }
    for (const vcl::TControl* c : {w->rzBtnAtenPet, w->RzToolButton9, w->rzDopSoglBtn, w->rzBtnOpenPet})
        EXPECT_EQ(c->Parent(), w->rzPetStrip) << name(c);
}

// ---- owner

class FakeSearch : public clientcards::IClientSearch, public clientcards::ICardFrames {
public:
    std::vector<std::string> answers; // "" cancels
    // An empty answer and an exhausted list both mean that the user cancelled: false is returned
    // and clientId is left as it was.
    bool Search(remote::TCustomRemoteServer*, std::string& clientId) override {
        const std::string a = answers.empty() ? std::string() : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        if (a.empty()) return false;
        clientId = a;
        return true;
    }
    clientcards::IClientSearch* ClientSearch() override { return this; }
};

class OwnerTest : public WindowTest {
protected:
    // Registers the fake once the base fixture is ready. The registry keeps a pointer to a member
    // of this fixture, so TearDown has to clear it before the fixture is destroyed.
    void SetUp() override {
        WindowTest::SetUp();
        clientcards::RegisterCardFrames(&frames);
    }
    void TearDown() override {
        clientcards::RegisterCardFrames(nullptr);
        WindowTest::TearDown();
    }
    FakeSearch frames;
};

// The two buttons exclude each other: button 2 is enabled while no owner is chosen, button 3 once
// a search has succeeded. The two answers serve the two clicks, and the cancelled second search
// takes the first choice back.
TEST_F(OwnerTest, TheOwnerChoiceEnablesAcceptOnlyAfterASuccessfulSearch) {
    frames.answers = {"20-123-000001", ""};
    clientcards::Tfrm_optNewKARTA dialog(nullptr);
    EXPECT_EQ(dialog.Caption(), "Ввод клиента");
    EXPECT_TRUE(dialog.RzButton2->Enabled());
    EXPECT_FALSE(dialog.RzButton3->Enabled());
    dialog.RzButton1->Click();
    EXPECT_FALSE(dialog.RzButton2->Enabled());
    EXPECT_TRUE(dialog.RzButton3->Enabled());
    EXPECT_EQ(dialog.MaskEdit1->Text(), "20-123-000001");
    dialog.RzButton1->Click(); // cancelled after a successful one
    EXPECT_TRUE(dialog.RzButton2->Enabled());
    EXPECT_FALSE(dialog.RzButton3->Enabled());
}

// The dialog's result picks the path. With 1 a new owner is made: the card becomes kNewOwnerCard,
// a client code is generated, the owner's panel opens and the header is disabled. With 6 the
// chosen owner is loaded and the card stays K9. With 2 nothing is loaded, and Ready stays false.
TEST_F(OwnerTest, NewCardModeByTheDialogsResult) {
    Exec("insert into dbo.Clients (ID_Client, FAMIL) values ('20-123-000001', N'Сидоров С.С.')");
    struct Case {
        int result;
        bool ready;
        const char* card;
        const char* client; // "" for a generated code
        bool headerEnabled;
    } cases[] = {{1, true, TnewMorda::kNewOwnerCard, "", false},
                 {6, true, "K9", "20-123-000001", true},
                 {2, false, "K9", "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        vcl::TDialogScript script;
        script.OnModal("Tfrm_optNewKARTA", [&](vcl::TCustomForm& form) {
            if (c.result == 6) {
                auto& d = dynamic_cast<clientcards::Tfrm_optNewKARTA&>(form);
                // The window takes the chosen owner from this edit, so filling it replaces the
                // search the user would make in the dialog.
                d.MaskEdit1->SetText("20-123-000001");
            }
            form.SetModalResult(c.result);
        });
        auto w = Window("K9", "R001");
        w->SET_REZHIM_WORK();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(w->Rezhim, 0);
        EXPECT_EQ(w->Ready, c.ready);
        EXPECT_EQ(w->IdKart, c.card);
        if (c.result == 1) {
            EXPECT_FALSE(w->IdClient.empty()); // the generated client code
            EXPECT_TRUE(w->OwnerDataPanel->Visible());
            EXPECT_EQ(w->OwnerDataPanel->Caption(), "Данные по Владельцу");
        } else if (c.result == 6) {
            EXPECT_EQ(w->IdClient, c.client);
            EXPECT_EQ(w->lbFIO->Caption(), "Сидоров С.С."); // the whole load ran for the owner
        }
        EXPECT_EQ(w->rzHeader->Enabled(), c.headerEnabled);
    }
}

TEST_F(OwnerTest, OwnerDataOfAnotherClinicIsRefusedAndAVisiblePanelIsNotReopened) {
    vcl::TDialogScript script;
    auto w = Window("K1");
    w->SET_REZHIM_WORK();
    // Changing the clinic after the load makes the open card foreign without needing a second
    // database.
    w->IdGlobalClinic = "{11111111-2222-3333-4444-555555555555}";
    script.Answer("Открыта карта чужой клиники!", vcl::mrOk);
    w->RzToolButton4->Click();
    EXPECT_FALSE(w->OwnerDataPanel->Visible());
    w->IdGlobalClinic = kClinic;
    w->RzToolButton4->Click();
    EXPECT_TRUE(w->OwnerDataPanel->Visible());
    // The odd caption is a marker: opening the panel again would put the owner caption back, so
    // "x" surviving proves that the call did nothing.
    w->OwnerDataPanel->SetCaption("x");
    w->ShowOwnerData(); // visible: nothing happens
    EXPECT_EQ(w->OwnerDataPanel->Caption(), "x");
    EXPECT_EQ(script.Problems(), "");
}

// The load shows the stored balance, still 0 although a payment and a bill exist. The button runs
// the recalculation and shows 500 - 120 = 380.
TEST_F(WindowTest, BalanceIsRecalculatedAndShown) {
    Exec("insert into dbo.AA_B_PAYS (ID_CLIENTA, VL) values ('CL1', 500)");
    Exec("insert into dbo.AA_B_BILL (ID_CLIENTA, SUMMA) values ('CL1', 120)");
    vcl::TDialogScript script;
    auto w = Window("K1");
    w->SET_REZHIM_WORK();
    EXPECT_EQ(w->lbCLREST->Caption(), "0");
    w->rzBtnBalance->Click();
    EXPECT_EQ(w->lbCLREST->Caption(), "380");
    EXPECT_GE(IndexOf(TakeTexts(), " EXECUTE CVT_GLOBAL_RECALC_REST 'CL1'"), 0);
}

// ---- animals

TEST_F(WindowTest, ACardNotAmongTheClientsLeavesTheListPastItsEnd) {
    vcl::TDialogScript script;
    auto w = Window("K1");
    w->SET_REZHIM_WORK();
    // K7 is not one of this client's cards. The cursor must then end past the last row, since
    // stopping on some row would present another animal as the current one.
    w->IdKart = "K7";
    w->Load_ListOf_Amb_Karts();
    EXPECT_TRUE(w->clListPTS->Eof());
    w->IdClient = "CL2";
    w->IdKart = "K1";
    // A client without animals gives an empty list, even though K1 exists under another client.
    w->Load_ListOf_Amb_Karts();
    EXPECT_EQ(w->clListPTS->RecordCount(), 0);
}

// The highlight depends on the card the window holds, so SelectPet moves it by changing IdKart;
// the old row returns to white without any step of its own.
TEST_F(WindowTest, TheCurrentCardIsTheOnlyHighlightedRowAndSelectingMovesIt) {
    vcl::TDialogScript script;
    auto w = Window("K1");
    w->SET_REZHIM_WORK();
    const vcl::TColor mark = vcl::RGB(122, 119, 234);
    EXPECT_EQ(w->PetsGridCellColour("K1"), mark);
    EXPECT_EQ(w->PetsGridCellColour("K2"), vcl::clWhite);
    w->SelectPet("K2");
    EXPECT_EQ(w->IdKart, "K2");
    EXPECT_EQ(w->lbPINFO->Caption(), "Мурка (K2)");
    EXPECT_EQ(w->PetsGridCellColour("K1"), vcl::clWhite);
    EXPECT_EQ(w->PetsGridCellColour("K2"), mark);
    w->SelectPet(""); // nothing selected: the card stays
    EXPECT_EQ(w->IdKart, "K2");
    EXPECT_EQ(Boxes(script), std::vector<std::string>{});
}

// Cancel must give back the card that was open before, while OK leaves the window on the newly
// created one. In both cases the animal list is read again.
TEST_F(WindowTest, ANewAnimalCardAndItsCancel) {
    struct Case {
        int result;
        bool kept;
    } cases[] = {{vcl::mrCancel, false}, {vcl::mrOk, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        vcl::TDialogScript script;
        script.OnModal("frmInfoPet", [&](vcl::TCustomForm& form) {
            EXPECT_EQ(form.Caption(), "Ввод новой амбулаторной карты");
            form.SetModalResult(c.result);
        });
        auto w = Window("K1");
        w->SET_REZHIM_WORK();
        // The load has already read the animal list once; without emptying the record here, the
        // search below would find that statement and not the reload.
        TakeTexts();
        w->rzBtnNewPET1->Click();
        EXPECT_EQ(script.Problems(), "");
        const auto texts = TakeTexts();
        EXPECT_GE(IndexOf(texts, "exec [dbo].[pr_cl_tab_sel_repl_Pacients] @IdKart,@idglobal_Clinic;"), 0);
        // reloaded after the form either way
        EXPECT_GE(IndexOf(texts, "FROM Pacients WHERE ID_CLIENT='CL1'"), 0);
        EXPECT_EQ(IndexOf(texts, "repl_CreateGroupsOfPacients"), -1); // not a global base
        if (c.kept)
            EXPECT_NE(w->IdKart, "K1");
        else
            EXPECT_EQ(w->IdKart, "K1");
    }
}

// The foreign clinic and the empty card are refused with a message before any form opens. Each
// answer is scripted just before the action it belongs to, so a missing or additional box shows up
// in Problems.
TEST_F(WindowTest, NewAnimalAndAnimalDataAreRefusedForAnotherClinicOrAnEmptyCard) {
    vcl::TDialogScript script;
    auto w = Window("K1");
    w->SET_REZHIM_WORK();
    w->IdGlobalClinic = "{11111111-2222-3333-4444-555555555555}";
    script.Answer("Окрыта карта не текущей клиники!", vcl::mrOk);
    w->rzBtnNewPET1->Click();
    script.Answer("Открыта карта не текущей клиники!", vcl::mrOk);
    w->OpenPetData();
    w->IdGlobalClinic = kClinic;
    w->IdKart = TnewMorda::kNewOwnerCard;
    script.Answer("Вы не можете редактировать пустую карту! Вначале ее создайте!", vcl::mrOk);
    w->OpenPetData();
    EXPECT_EQ(script.Problems(), "");
}

// Adding the same card twice confirms twice, hence the two answers, but leaves a single row for
// this login and card.
TEST_F(WindowTest, QuickAccessAddsTheCardForTheLogin) {
    vcl::TDialogScript script;
    auto w = Window("K1");
    script.Answer("Карта добавлена в быстрый доступ. Смотри в модуле Регистратура!", vcl::mrOk);
    script.Answer("Карта добавлена в быстрый доступ. Смотри в модуле Регистратура!", vcl::mrOk);
    w->rzBtn10->Click();
    w->rzBtn10->Click();
    EXPECT_EQ(script.Problems(), "");
    data::TClientDataSet ds;
    work->OpenQuery("select count(*) from dbo.AA_HOTCARDS where mklog=N'Иванова' and IDKART='K1'", "cltest", ds);
    EXPECT_EQ(ds.Fields()[0].AsInteger(), 1);
}

// ---- panels

TEST(CardUniversalPanel, TheCloseAreaHidesWithoutFreeing) {
    vcl::TForm form(nullptr);
    // The form owns the panel and frees it, so there is no delete here. The panel starts hidden
    // and 350 wide.
    auto* panel = new clientcards::TmkUniversalPanel(&form);
    EXPECT_FALSE(panel->Visible());
    EXPECT_EQ(panel->Width(), 350);
    EXPECT_EQ(panel->CaptionFrame()->rzCaption->Caption(), "Универсальная панель");
    panel->SetCaption("История иммунитета");
    EXPECT_EQ(panel->CaptionFrame()->rzCaption->Caption(), "История иммунитета");
    EXPECT_EQ(panel->CaptionFrame()->rzCaption->Left(), 25);
    panel->SetShowIcon(true);
    // Showing the icon moves the caption 16 to the right, from 25 to 41, to make room for it.
    EXPECT_EQ(panel->CaptionFrame()->rzCaption->Left(), 41);
    vcl::TPanel content(nullptr);
    content.SetBounds(0, 0, 300, 200);
    // Docking fits the panel to its content: the width becomes 300, and the height is the
    // content's 200 plus 18 for the caption.
    panel->Dock(content);
    EXPECT_EQ(panel->Width(), 300);
    EXPECT_EQ(panel->Height(), 218);
    panel->SetVisible(true);
    panel->CaptionFrame()->RzBackground28->Click();
    EXPECT_FALSE(panel->Visible());
    // Hiding must leave the content docked, so that the panel can be shown again as it was.
    EXPECT_EQ(content.Parent(), panel->CaptionFrame());
    // The content is a local variable, so it is taken out of the panel before both go out of
    // scope; a VCL parent frees the controls still on it.
    content.SetParent(nullptr);
}

// ---- the list of open cards

TEST_F(WindowTest, TheListOfOpenCardsKeepsOneWindowPerCard) {
    vcl::TDialogScript script;
    clientcards::OpenNonModalListKarts("Иванова", "пароль", "K1", &connection);
    auto* list = clientcards::OpenCardList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Caption(), "Список карт в работе");
    EXPECT_FALSE(list->Visible());
    // K1 is already open, so the call adds no window, and its different login does not replace the
    // one the list was created with.
    clientcards::OpenNonModalListKarts("locked", "pw", "K1", &connection); // the first call's user stays
    EXPECT_EQ(list->Windows().size(), 1u);
    clientcards::SeeMyKarta("K2");
    ASSERT_EQ(list->Windows().size(), 2u);
    EXPECT_TRUE(list->Windows()[1]->Visible());
    EXPECT_EQ(list->Windows()[1]->RezhimCode, "R002");
    // a window switched to another animal is found by its new card
    list->Windows()[0]->SelectPet("K3");
    EXPECT_EQ(list->IndexOfCard("K3"), 0);
    EXPECT_EQ(list->IndexOfCard("k3"), -1);
    clientcards::SeeMyKarta("K1");
    EXPECT_EQ(list->Windows().size(), 3u);
    // 0x100 is not zero as an integer, but its low byte is 0, so it means hide.
    clientcards::HideShowPanelOfMainListKarts(0x100); // only the low byte counts
    EXPECT_FALSE(list->Visible());
    clientcards::HideShowPanelOfMainListKarts(1);
    EXPECT_TRUE(list->Visible());
    clientcards::HideShowPanelOfMainListKarts(0);
    EXPECT_FALSE(list->Visible());
    EXPECT_TRUE(list->Windows()[1]->Visible());
    // a closed window leaves the list, stops calling the server and is freed once its close has run
    vcl::TRef<TnewMorda> closed(list->Windows()[1]);
    list->Windows()[1]->Close();
    EXPECT_EQ(list->Windows().size(), 2u);
    EXPECT_FALSE(closed->Timer1->Enabled());
    vcl::Application->ProcessMessages();
    EXPECT_EQ(closed.get(), nullptr);
    EXPECT_EQ(script.Problems(), "");
    // The list outlives a single test, so it is freed here; otherwise the next test would find
    // these windows and this login.
    clientcards::FreeOpenCardList();
}

} // namespace

namespace {

// The frame sizes the form it is created on, 260 + 130 = 390 by 110 + 30 = 140, and the form owns
// it. The end date is moved to the last millisecond of its day, so a range up to 31 March includes
// what happened during that day.
TEST(CardDateRange, TheEndDateIncludesTheWholeLastDayAndTheButtonsEndTheForm) {
    vcl::TForm form(nullptr);
    auto* frame = new clientcards::Tfr_mkfDateEdit(&form);
    EXPECT_EQ(form.ClientWidth(), 260 + 130); // the frame as designed, plus the margins
    EXPECT_EQ(form.ClientHeight(), 110 + 30);
    EXPECT_EQ(frame->RzLabel1->Caption(), "Дата начала:");
    frame->cxDateEdit1->SetDate(rtl::EncodeDate(2024, 3, 1));
    // The change handlers are called directly, as after an edit by the user, before the two dates
    // are read back.
    frame->cxDateEdit1Change(frame->cxDateEdit1);
    frame->cxDateEdit2->SetDate(rtl::EncodeDate(2024, 3, 31));
    frame->cxDateEdit2Change(frame->cxDateEdit2);
    EXPECT_EQ(frame->BeginDate().Value(), rtl::EncodeDate(2024, 3, 1).Value());
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", frame->EndDate()), "2024-03-31 23:59:59.999");
    // The buttons close the dialog by setting the result of the form around the frame: button 2
    // gives 2, button 1 gives 1, the values of mrCancel and mrOk.
    frame->RzButton2->Click();
    EXPECT_EQ(form.ModalResult(), 2);
    frame->RzButton1->Click();
    EXPECT_EQ(form.ModalResult(), 1);
}

} // namespace
