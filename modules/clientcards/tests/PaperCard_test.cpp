// The paper card's movement from the card window over the server in-process: the enabling rule as a
// table, each command's record, the choosers scripted, and the notice "refreshcabs" received by a
// loopback listener standing in for the local relay.

#include "CardFixture.h"

#include "modules/clientcards/card/Tfr_PanInsrtr.h"
#include "modules/clientcards/card/Tfrm_Kabinets.h"
#include "modules/clientcards/card/Tfrm_listClinikForMoves.h"
#include "modules/clientcards/card/TnewMorda.h"

#include "data/TClientDataSet.h"
#include "os/Clock.h"
#include "os/TRegistry.h"
#include "os/Udp.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using clientcards::PaperButtons;
using clientcards::PaperButtonsFor;
using clientcards::Tfrm_Kabinets;
using clientcards::TnewMorda;

// "1 7" -> the buttons 1 and 7 enabled
PaperButtons Set(const std::string& list) {
    // All eight start as false, and characters outside 1 to 8 are skipped, so the spaces are just
    // separators. "1 7" sets b[0] and b[6].
    PaperButtons b{};
    for (char c : list)
        if (c >= '1' && c <= '8') b[c - '1'] = true;
    return b;
}

TEST(PaperButtonsRule, TheEnabledButtonsByStateAndLetter) {
    struct Case {
        int state;
        const char* k;     // letter K
        const char* r;     // letter R
        const char* other; // letter S
    };
    // F4..F8 are 1..5; 6, 7 and 8 the date, the other clinic and the return home
    const Case cases[] = {
        {1, "1 7", "1 7", "1"},         {6, "1 7", "1 7", "1"},         {3, "4 6", "4 6", "4 6"},
        {10, "4 6", "4 6", "4 6"},      {4, "3 5 6", "2 3 5 6", "2 3 5 6"}, {11, "3 5 6", "2 3 5 6", "2 3 5 6"},
        {7, "6", "1 6 8", "1 6 8"},     {8, "7", "1 7", "1 7"},         {13, "1 8", "1 8", "1"},
        {2, "3 5", "2 3 5 6", "2 3 5 6"}, {5, "3 5", "2 3 5 6", "2 3 5 6"}, {9, "3 5", "2 3 5 6", "2 3 5 6"},
        {12, "3 5", "2 3 5 6", "2 3 5 6"},
    };
    // Each row is tried with three letters. State 4, for example, gives K the buttons 3, 5 and 6,
    // while R and S also get button 2.
    for (const auto& c : cases) {
        for (const auto& [letter, expected] : {std::pair{'K', c.k}, std::pair{'R', c.r}, std::pair{'S', c.other}}) {
            SCOPED_TRACE(std::to_string(c.state) + letter);
            PaperButtons b{};
            // Starting with every button on shows that the rule also switches off the ones it
            // doesn't list; from an all-off array a rule that only switches on would pass too.
            b.fill(true);
            ASSERT_TRUE(PaperButtonsFor(c.state, true, letter, b));
            EXPECT_EQ(b, Set(expected));
        }
    }
    // state 0, beyond 13, or a card elsewhere: nothing changes
    for (const auto& [state, here] : {std::pair{0, true}, std::pair{14, true}, std::pair{-1, true}, std::pair{2, false},
                                      std::pair{1, false}}) {
        SCOPED_TRACE(state);
        // A mixed start, so that a refusal which cleared or filled the array would be noticed.
        PaperButtons b = Set("2 4");
        EXPECT_FALSE(PaperButtonsFor(state, here, 'R', b));
        EXPECT_EQ(b, Set("2 4"));
    }
}

// The location record of a card: state, home clinic, clinic where it is, cabinet, holder, note, return.
struct Record {
    // The order matters for the brace lists in the tests: {7, 1, 2} is state 7, home clinic 1,
    // card now in clinic 2.
    int self = 0, home = 0, at = 0;
    // The word NULL is kept as text, since Put pastes it into the SQL as it stands and Field
    // returns the same word for a null, so records written and read compare equal.
    std::string cab = "NULL", doc = "NULL", com = "NULL", dv = "NULL";
    bool operator==(const Record&) const = default;
};

// Lets a failed comparison and PrintToString show a record readably; {7, 1, 2} begins with "7/1/2
// cab NULL".
std::ostream& operator<<(std::ostream& os, const Record& r) {
    return os << r.self << "/" << r.home << "/" << r.at << " cab " << r.cab << " doc " << r.doc << " com " << r.com
              << " dv " << r.dv;
}

// Works on one row of HH_KART_SOST per card: Put writes the state before a command, the window
// runs the command, Read fetches the row again, and Notices tells what was sent to the relay's
// port. A test puts the record before it opens the window, because the window takes the card's
// state when it starts.
class PaperCardTest : public clientcards::testing::CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        Exec("insert into dbo.listfilials (idfilial, namefilial) values (1, N'Садовая'), (2, N'Северная'), "
             "(3, N'Южная')");
        // Cabinet number 1 exists in clinic 1 and in clinic 2. The second has another clinic id
        // and must stay out of the chooser's tree.
        Exec("insert into dbo.repl_xv_Cabinets (gl_IDCab, IDCab, NameCab, Clinik, idglobal_clinic) values "
             "(newid(), 1, N'Терапия', 1, " + c + "), (newid(), 2, N'Хирургия', 1, " + c + "), "
             "(newid(), 1, N'Чужой кабинет', 2, newid())");
        // Ties doctor 42 to cabinet 1, which puts a doctor's node under "Терапия" in the tree.
        Exec("insert into dbo.repl_xv_CabDoct (gl_IDPPP, IDCab, IDDoctor, idglobal_Clinic) values (newid(), 1, 42, " + c +
             ")");
        // Bound first, because the port written to the registry below is known only once the
        // socket has it. The window's notices reach this listener through that RELAY_PORT value.
        listener.Bind();
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true);
        reg.WriteInteger("RELAY_PORT", listener.LocalPort());
    }
    // Deletes before inserting, so a card has one row however often a test puts it. The mover
    // IDDOCTOR starts as 7, unlike the signed-in user 42, which makes a rewritten mover visible.
    // The note and the date get their quotes here unless they are NULL; cabinet and doctor are
    // numbers and go in bare.
    void Put(const std::string& card, const Record& r) {
        Exec("delete from dbo.HH_KART_SOST where IDKART='" + card + "'");
        Exec("insert into dbo.HH_KART_SOST (IDKART, SELF_ID, SELF_CLINIK, TAG_CLINIK, CAB_CLINIK, DOC_CLINIK, IDDOCTOR, "
             "COM, DV) values ('" + card + "', " + std::to_string(r.self) + ", " + std::to_string(r.home) + ", " +
             std::to_string(r.at) + ", " + r.cab + ", " + r.doc + ", 7, " +
             (r.com == "NULL" ? r.com : "N'" + r.com + "'") + ", " + (r.dv == "NULL" ? r.dv : "'" + r.dv + "'") + ")");
    }
    // The field goes into the select as an expression, so a caller may pass a conversion as well
    // as a column name.
    std::string Field(const std::string& card, const std::string& field) {
        data::TClientDataSet ds("clPaperTest");
        work->OpenQuery("select " + field + " from dbo.HH_KART_SOST where IDKART='" + card + "'", "clPaperTest", ds);
        if (ds.IsEmpty() || ds.Fields()[0].IsNull()) return "NULL";
        return ds.Fields()[0].AsString();
    }
    Record Read(const std::string& card) {
        Record r;
        // std::stoi throws on the text "NULL", so the three number columns must hold values.
        r.self = std::stoi(Field(card, "SELF_ID"));
        r.home = std::stoi(Field(card, "SELF_CLINIK"));
        r.at = std::stoi(Field(card, "TAG_CLINIK"));
        r.cab = Field(card, "CAB_CLINIK");
        r.doc = Field(card, "DOC_CLINIK");
        r.com = Field(card, "COM");
        // Style 112 gives yyyymmdd without separators, the form the expected records use, such as
        // 20260110.
        r.dv = Field(card, "CONVERT(varchar(8), DV, 112)");
        return r;
    }
    // Unlike a bare constructor call, this returns a window already started on the card, so the
    // card's record must be in place before it.
    std::unique_ptr<TnewMorda> Window(const std::string& card, const std::string& code = "R002") {
        auto w = std::make_unique<TnewMorda>(nullptr);
        w->Login = "Иванова";
        w->Password = "пароль";
        w->SetRemoteServer(&connection);
        w->IdKart = card;
        w->RezhimCode = code;
        w->IdGlobalClinic = kClinic;
        w->SET_REZHIM_WORK();
        w->IsUserLocked();
        return w;
    }
    // The datagrams the relay received, up to a marker sent after them.
    std::vector<std::string> Notices() {
        os::UdpSocket marker;
        // The marker goes to the same port after the command's notices, so reading can stop at it.
        // A command that sends nothing is then recognised at once, without waiting out the receive
        // timeout.
        marker.SendTo("127.0.0.1", listener.LocalPort(), "end");
        std::vector<std::string> got;
        os::Datagram d;
        while (listener.Receive(d, 5000) && d.data != "end") got.push_back(d.data);
        return got;
    }
    static vcl::TRzToolButton* Button(TnewMorda& w, int command) {
        // Listed in command order; command 1 is b[0], so the argument must be from 1 to 8.
        vcl::TRzToolButton* b[] = {w.RzBtn1, w.RzBtn2, w.RzBtn3, w.RzBtn4, w.RzBtn5, w.RzBtn6, w.RzBtn7, w.RzBtn8};
        return b[command - 1];
    }
    // Selects the tree node with that text and presses Enter.
    static void Choose(Tfrm_Kabinets& f, const std::string& text) {
        // Goes through the whole tree without stopping, so with equal texts the last node would
        // win; with no match the selection stays as it was.
        for (auto* n = f.TrV1->Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text() == text) f.TrV1->SetSelected(n);
        int key = 13;
        // Calls the handler directly, so it runs even while the tree is disabled. The chooser test
        // uses this to try a second choice.
        f.TrV1KeyUp(f.TrV1, key, {});
    }
    os::UdpSocket listener;
};

TEST_F(PaperCardTest, TheWindowEnablesTheButtonsByTheRecordAndLeavesThemForACardElsewhere) {
    struct Case {
        Record record;
        const char* code;
        const char* enabled; // "" with keep: as they were
        bool keep;
    };
    // The first letter of the code picks the column of the rule: {4, 1, 1} gives "3 5 6" under
    // K003 and "2 3 5 6" under S002. The kept cases are cards in clinic 2 or 3, and a card that is
    // here but in state 0.
    const Case cases[] = {
        {{1, 1, 1}, "K003", "1 7", false},  {{4, 1, 1}, "K003", "3 5 6", false}, {{4, 1, 1}, "S002", "2 3 5 6", false},
        {{13, 2, 1}, "R002", "1 8", false}, {{7, 1, 2}, "R002", "", true},       {{0, 1, 1}, "R002", "", true},
        {{2, 1, 3}, "R002", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.record) + " " + c.code);
        Put("K1", c.record);
        vcl::TDialogScript script;
        script.SetAcceptPlainMessages(true);
        // Built by hand and not with Window, because the buttons must get their starting state
        // before SET_REZHIM_WORK applies the rule.
        auto w = std::make_unique<TnewMorda>(nullptr);
        w->Login = "Иванова";
        w->Password = "пароль";
        w->SetRemoteServer(&connection);
        w->IdKart = "K1";
        w->RezhimCode = c.code;
        w->IdGlobalClinic = kClinic;
        // Buttons 2, 4, 6 and 8 are on beforehand. A kept case must show exactly that pattern
        // afterwards, and the others must replace it.
        for (int i = 1; i <= 8; ++i) Button(*w, i)->SetEnabled(i % 2 == 0); // a state to keep
        w->SET_REZHIM_WORK();
        EXPECT_EQ(w->KartSost, c.record.self);
        EXPECT_EQ(w->KartInOurClinic, c.record.at == 1);
        // Kind 1 is a card standing in its home clinic, kind 2 a card standing in another one:
        // {13, 2, 1} gives 2.
        EXPECT_EQ(w->KartKind, c.record.home == c.record.at ? 1 : 2);
        PaperButtons shown{};
        for (int i = 1; i <= 8; ++i) shown[i - 1] = Button(*w, i)->Enabled();
        EXPECT_EQ(shown, c.keep ? Set("2 4 6 8") : Set(c.enabled));
    }
}

// Each command from the window: the record written, the chooser or question answered, the notice sent.
TEST_F(PaperCardTest, EachCommandWritesItsRecordAndNoticesTheRelayOnlyAfterAChange) {
    struct Case {
        const char* name;
        Record before;
        int command;
        std::function<void(vcl::TDialogScript&)> script;
        Record after;
        bool notice;
    };
    // Builds a script step that picks a node and then confirms with result 1 or cancels with any
    // other. The node is chosen even when cancelling, which shows that a choice alone writes
    // nothing to the table.
    auto cabinet = [](const std::string& node, int result) {
        return [node, result](vcl::TDialogScript& s) {
            s.OnModal("Tfrm_Kabinets", [node, result](vcl::TCustomForm& form) {
                auto& f = dynamic_cast<Tfrm_Kabinets&>(form);
                // The group with the date and note is locked until a node is chosen, so Choose has
                // to come before the click on the confirming button.
                EXPECT_FALSE(f.RzGroupBox1->Enabled());
                Choose(f, node);
                (result == 1 ? f.RzButton1 : f.RzButton2)->Click();
            });
        };
    };
    auto answer = [](const char* text, int result) {
        return [text, result](vcl::TDialogScript& s) { s.Answer(text, result); };
    };
    auto none = [](vcl::TDialogScript&) {};
    // The state written depends on whether the card is at home. Moved to a cabinet, a home card
    // becomes 2 and a visiting one 9; put back on the shelf they become 6 and 13. A chosen doctor
    // goes into the note, while the doctor column stays null until the card is taken in hand.
    // Command 1 clears the old note, command 5 keeps it. The return home changes the record, from
    // 7 to 8 with the location back at clinic 1, yet sends no notice.
    const Case cases[] = {
        {"to a cabinet", {1, 1, 1, "NULL", "NULL", "полка"}, 1, cabinet("Хирургия", 1), {2, 1, 1, "2"}, true},
        {"to a doctor, away", {13, 2, 1}, 1, cabinet("Иванова И.И.", 1), {9, 2, 1, "1", "NULL", "Врач: Иванова И.И."}, true},
        {"to a cabinet cancelled", {1, 1, 1, "NULL", "NULL", "полка"}, 1, cabinet("Хирургия", 2),
         {1, 1, 1, "NULL", "NULL", "полка"}, false},
        {"to a cabinet, card elsewhere", {1, 1, 2}, 1,
         answer("Карточка в настоящий момент не находится в вашей клинике,\r\nпоэтому все операции с ней по перемещению "
                "запрещены!",
                vcl::mrOk),
         {1, 1, 2}, false},
        {"back to the shelf", {2, 1, 1, "1", "42", "x", "20260110"}, 2, none, {6, 1, 1}, true},
        {"back to the shelf, away", {4, 2, 1, "1"}, 2, none, {13, 2, 1}, true},
        {"take in hand", {2, 1, 1, "1"}, 3, answer("Взять карту на прием?", vcl::mrYes), {3, 1, 1, "1", "42"}, true},
        {"take in hand refused", {2, 1, 1, "1"}, 3, answer("Взять карту на прием?", vcl::mrNo), {2, 1, 1, "1"}, false},
        {"release", {3, 1, 1, "1", "42"}, 4, none, {4, 1, 1, "1"}, true},
        {"to another cabinet keeps the note", {4, 2, 1, "1", "NULL", "x"}, 5, cabinet("Хирургия", 1),
         {12, 2, 1, "2", "NULL", "x"}, true},
        {"to another clinic", {6, 1, 1, "NULL", "NULL", "x", "20260110"}, 7,
         [](vcl::TDialogScript& s) {
             s.OnModal("Tfrm_listClinikForMoves", [](vcl::TCustomForm& form) {
                 auto& f = dynamic_cast<clientcards::Tfrm_listClinikForMoves&>(form);
                 auto& list = *f.clListFCLin;
                 EXPECT_EQ(list.RecordCount(), 2); // not the current clinic
                 // Moves the list to clinic 3; the confirming button takes the current row, hence
                 // the 3 in the expected record.
                 EXPECT_TRUE(list.Locate("idfilial", 3));
                 EXPECT_TRUE(f.ds_seeT->Source().DataSet()->FieldByName("COM").IsNull()); // cleared before
                 // The note is typed through the form's data source and is expected in the saved
                 // record. The return date is left alone and must survive the move.
                 f.ds_seeT->Source().DataSet()->FieldByName("COM").SetAsString("в Южную");
                 f.RzButton1->Click();
             });
         },
         {7, 1, 3, "NULL", "NULL", "в Южную", "20260110"}, true},
        {"to another clinic when away", {6, 2, 1}, 7, none, {6, 2, 1}, false},
        {"home again", {7, 1, 2, "1", "42", "x", "20260110"}, 8,
         answer("Внимание! Вы действительно хотите вернуть карту в клинику приписки?", vcl::mrYes), {8, 1, 1}, false},
        {"home again refused", {7, 1, 2}, 8,
         answer("Внимание! Вы действительно хотите вернуть карту в клинику приписки?", vcl::mrNo), {7, 1, 2}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh row and a new window, so no case depends on the result of
        // the one before.
        Put("K1", c.before);
        auto w = Window("K1");
        vcl::TDialogScript script;
        c.script(script);
        w->PaperButtonClick(Button(*w, c.command)); // the rule aside: every command decides for itself
        // Checked for the silent cases too: a visiting card sent to another clinic, {6, 2, 1},
        // must stay as it is without any box.
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(Read("K1"), c.after);
        // The mover is compared only when the state changed. Put wrote 7, so 42 proves that the
        // command recorded the signed-in user.
        if (c.after.self != c.before.self) { // the mover, except on the return home
            EXPECT_EQ(Field("K1", "IDDOCTOR"), c.command == 8 ? "7" : "42");
        }
        EXPECT_EQ(Notices(), c.notice ? std::vector<std::string>{"refreshcabs"} : std::vector<std::string>{});
        EXPECT_EQ(w->KartSost, c.after.self); // read again after the command
    }
}

TEST_F(PaperCardTest, TheReturnDateAndNoteChangeWithoutALocationCheck) {
    // The card stands in clinic 2. Command 1 refuses such a card with a message, while button 6
    // must still work.
    Put("K1", {3, 1, 2, "1", "42", "x"}); // elsewhere
    auto w = Window("K1");
    vcl::TDialogScript script;
    script.OnModal("Tfrm_Kabinets", [](vcl::TCustomForm& form) {
        auto& f = dynamic_cast<Tfrm_Kabinets&>(form);
        // The same form in its other mode: tree locked, date and note open, blinking line hidden.
        // For a move to a cabinet the group starts locked and the tree is used.
        EXPECT_FALSE(f.TrV1->Enabled());
        EXPECT_TRUE(f.RzGroupBox1->Enabled());
        EXPECT_FALSE(f.RzLabel1->Visible());
        auto* record = f.dsKartSostNew->Source().DataSet();
        record->FieldByName("DV").SetAsString("2026-02-01");
        record->FieldByName("COM").SetAsString("до февраля");
        f.RzButton1->Click();
    });
    w->PaperButtonClick(w->RzBtn6);
    EXPECT_EQ(script.Problems(), "");
    // State, clinics, cabinet and doctor are as put; just the note and the date differ. The date
    // typed as 2026-02-01 reads back as 20260201.
    EXPECT_EQ(Read("K1"), (Record{3, 1, 2, "1", "42", "до февраля", "20260201"}));
    EXPECT_EQ(Notices(), std::vector<std::string>{"refreshcabs"});
}

// A failing apply of any command is shown; nothing is noticed; the date change is undone in the dataset.
TEST_F(PaperCardTest, AFailingApplyIsShownByEveryCommandAndSendsNoNotice) {
    struct Case {
        int command;
        Record before;
        const char* message;
    };
    // Commands 1 and 8 have messages of their own; the other six share one text. Each record is a
    // state from which its command gets as far as writing.
    const Case cases[] = {
        {1, {1, 1, 1}, "Ошибка записи в таблицу, состояние карты при помещении с полки в кабинет"},
        {2, {2, 1, 1}, "Ошибка записи состояния карты"},
        {3, {2, 1, 1}, "Ошибка записи состояния карты"},
        {4, {3, 1, 1}, "Ошибка записи состояния карты"},
        {5, {4, 1, 1}, "Ошибка записи состояния карты"},
        {6, {4, 1, 1}, "Ошибка записи состояния карты"},
        {7, {6, 1, 1}, "Ошибка записи состояния карты"},
        {8, {7, 1, 2}, "Ошибка записи при возврашении карточки в клинику приписки"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        Put("K1", c.before);
        auto w = Window("K1");
        vcl::TDialogScript script;
        script.SetAcceptPlainMessages(true);
        // One handler serves commands 1, 5 and 6. An enabled tree means that a cabinet is wanted;
        // for the date change the tree is locked and there is nothing to choose.
        script.OnModal("Tfrm_Kabinets", [](vcl::TCustomForm& form) {
            auto& f = dynamic_cast<Tfrm_Kabinets&>(form);
            if (f.TrV1->Enabled()) Choose(f, "Терапия");
            f.dsKartSostNew->Source().DataSet()->FieldByName("COM").SetAsString("новое");
            f.RzButton1->Click();
        });
        script.OnModal("Tfrm_listClinikForMoves", [](vcl::TCustomForm& form) {
            dynamic_cast<clientcards::Tfrm_listClinikForMoves&>(form).RzButton1->Click();
        });
        // The answers for all commands are laid out in every round and those the current command
        // doesn't ask for stay unused, so this test looks at the texts shown and not at Problems.
        script.Answer("Взять карту на прием?", vcl::mrYes);
        script.Answer("вернуть карту в клинику приписки", vcl::mrYes);
        script.Answer(c.message, vcl::mrOk);
        // Refused only after the window has opened, so that loading works and the failure falls on
        // the command's own write.
        connection.proxy->refused = {"as_applyupdates"};
        w->PaperButtonClick(Button(*w, c.command));
        // The connection is shared by the rounds, so the refusal must be lifted before the next
        // window uses it.
        connection.proxy->refused.clear();
        bool shown = false;
        // A match at position 0 means that the text begins with the message; whatever follows it
        // in the box doesn't matter.
        for (const auto& t : script.Texts()) shown = shown || t.rfind(c.message, 0) == 0;
        EXPECT_TRUE(shown);
        EXPECT_EQ(Read("K1"), c.before);
        EXPECT_EQ(Notices(), std::vector<std::string>{});
        if (c.command == 6) { // the local change is undone
            // Put left the note null and the form set it to "новое", so a null here can only come
            // from the undo.
            EXPECT_TRUE(w->Toolbar->clKartSostNow().FieldByName("COM").IsNull());
        }
    }
}

TEST_F(PaperCardTest, ACardOfAnotherClinicRunsNoCommand) {
    Put("K1", {1, 1, 1});
    auto w = Window("K1");
    // Changed after the card was loaded, so the window still holds a card of the first clinic
    // while its current clinic is another.
    w->IdGlobalClinic = "{11111111-2222-3333-4444-555555555555}";
    vcl::TDialogScript script;
    // One answer for each of the two clicks below.
    script.Answer("Окрыта карта не текущей клиники!", vcl::mrOk);
    script.Answer("Окрыта карта не текущей клиники!", vcl::mrOk);
    w->PaperButtonClick(w->RzBtn2);
    w->PaperButtonClick(w->rzBtn10); // the quick access too
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Read("K1"), (Record{1, 1, 1}));
    EXPECT_EQ(Notices(), std::vector<std::string>{});
}

// The cabinet chooser: the tree of the clinic's cabinets and doctors, the blinking line on the clock,
// no confirmation before Enter, and one choice only.
TEST_F(PaperCardTest, TheCabinetChooserBlinksUntilEnterFixesTheChoice) {
    // The fake clock is in place before the form exists, so the blinking follows AdvanceMs and the
    // test doesn't wait in real time.
    os::FakeClock clock;
    os::ScopedClock scoped(clock);
    data::TClientDataSet record;
    record.SetProviderName("dsclPaperRecord");
    // The provider is made under the query's name, and the dataset asks for it with "ds" in front:
    // clPaperRecord becomes dsclPaperRecord. It has to exist before Open.
    work->MakeProvider("clPaperRecord");
    Put("K1", {1, 1, 1, "NULL", "NULL", "x"});
    record.SetRemoteServer(&connection);
    record.SetCommandText("SELECT * FROM dbo.HH_KART_SOST WHERE IDKART='K1';");
    record.Open();
    // The chooser writes the cabinet and the note straight into this record, so it must already be
    // in edit state.
    record.Edit();
    Tfrm_Kabinets f(nullptr);
    EXPECT_EQ(f.Caption(), "Выбор кабинета и врача");
    f.RemoteServer = &connection;
    // Limits the tree to clinic 1; "Чужой кабинет" of clinic 2 must not appear in it.
    f.ClinicNumber = 1;
    f.dsKartSostNew->Source().SetDataSet(&record);
    f.LoadCabinets();
    std::vector<std::string> tree;
    // GetNext goes depth first, so a doctor follows the cabinet that holds him. Two spaces mark a
    // child node, and the image number is 0 for a cabinet and 1 for a doctor.
    for (auto* n = f.TrV1->Items().GetFirstNode(); n; n = n->GetNext())
        tree.push_back(std::string(n->Parent() ? "  " : "") + n->Text() + " " + std::to_string(n->ImageIndex()));
    EXPECT_EQ(tree, (std::vector<std::string>{"Терапия 0", "  Иванова И.И. 1", "Хирургия 0"}));
    f.SetCabinetMode();
    EXPECT_EQ(f.RzLabel1->Caption(), Tfrm_Kabinets::kBlinkText);
    std::vector<vcl::TColor> colours;
    // One colour change a second, beginning with yellow.
    for (int i = 0; i < 3; ++i) {
        clock.AdvanceMs(1000);
        colours.push_back(f.RzLabel1->Font().Color());
    }
    EXPECT_EQ(colours, (std::vector<vcl::TColor>{vcl::clYellow, vcl::clWhite, vcl::clYellow}));
    f.RzButton1->Click(); // the group is disabled: no confirmation yet
    EXPECT_EQ(f.ModalResult(), 0);
    // Choosing a doctor also settles the cabinet, taken from the parent node: number 1 is stored,
    // and the doctor's name goes into the note in place of the old "x".
    Choose(f, "Иванова И.И.");
    EXPECT_EQ(f.RzLabel1->Caption(), "OK ! Выбран кабинет: Терапия Врач: Иванова И.И.");
    EXPECT_EQ(f.RzLabel1->Font().Color(), vcl::clWhite);
    clock.AdvanceMs(2000);
    EXPECT_EQ(f.RzLabel1->Font().Color(), vcl::clWhite); // the blinking stopped
    // The tree locks once a choice is made, and the confirming button now works, as the last click
    // shows.
    EXPECT_FALSE(f.TrV1->Enabled());
    EXPECT_EQ(record.FieldByName("CAB_CLINIK").AsInteger(), 1);
    EXPECT_TRUE(record.FieldByName("DOC_CLINIK").IsNull());
    EXPECT_EQ(record.FieldByName("COM").AsString(), "Врач: Иванова И.И.");
    Choose(f, "Хирургия"); // the choice stays
    EXPECT_EQ(record.FieldByName("CAB_CLINIK").AsInteger(), 1);
    f.RzButton1->Click();
    EXPECT_EQ(f.ModalResult(), 1);
}

} // namespace
