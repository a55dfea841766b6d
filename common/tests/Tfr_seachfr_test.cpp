// The catalogue's search tab against the real application server in-process (the module connection) and
// the client-search server's stand-in on loopback over the same reference database; dialogs scripted,
// the card module the recording stand-in library in a module folder.

#include "common/reception/Tfr_seachfr.h"
#include "common/tests/ExecutorFixture.h"
#include "outside/seekhost/TcoSeekHost.h"

#include "data/TClientDataSet.h"
#include "os/Clock.h"
#include "os/Paths.h"
#include "os/TLibrary.h"
#include "remote/ActivationRegistry.h"
#include "remote/Connections.h"
#include "remote/RemoteHost.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using common::Tfr_seachfr;

// A second clinic, different from the fixture's kClinic. Rows under it show whether a search
// crosses clinics and how rows of another clinic are painted.
constexpr const char* kOther = "{11111111-2222-3333-4444-555555555555}";

// Each test calls StartSeekHost when it needs the find server, then Version if it wants a setting
// other than the default, then Make. Make reads the settings once, so a Version call after it
// would not reach the frame unless LoadSettings ran again.
class SearchTest : public common::testing::ExecutorTest {
protected:
    // Stays null in a test that does not call StartSeekHost, which is how the failing connection
    // is produced.
    std::unique_ptr<remote::RemoteHost> seekHost;
    // Taken when the fixture object is built, before StartSeekHost can change the process-wide
    // settings, so that TearDown can put them back.
    remote::ClientSettings previous = remote::GetClientSettings();
    std::unique_ptr<vcl::TForm> window;
    // Not owned here: the window is the frame's owner and destroys it, so the pointer dangles once
    // window is reset.
    Tfr_seachfr* frame = nullptr;
    std::filesystem::path modules;
    std::unique_ptr<os::TLibrary> cards;

    void SetUp() override {
        ExecutorTest::SetUp();
        // Both identifiers are wrapped in SQL quotes once, so that they can be spliced into the
        // insert statements below.
        const std::string c = std::string("'") + kClinic + "'", o = std::string("'") + kOther + "'";
        Exec("insert into dbo.repl_listfilials (idglobal_Clinic, idfilial, namefilial) values (" + o + ", 2, N'Северная')");
        Exec("insert into dbo.xum_sp_Pets_vid (Id_vid, Vid_name) values (101, N'Кошка'), (102, N'Собака')");
        // C1 and C2 belong to the own clinic, C3 to the other. C2 carries an apostrophe in FAMIL
        // and a separate name in NCU, so one client serves both the quoting cases and the search
        // by NCU. The phones of C1 and C3 share the digits 8916 and differ at the next one, so
        // 9161 finds C1 only.
        Exec("insert into dbo.repl_Clients (idglobal_clinic, ID_CLIENT, FAMIL, NCU, Adress, tel_sot, Discont) values "
             "(" + c + ", 'C1', N'Иванов И.И.', NULL, N'ул. Ленина, 1', N'89161234567', N'D100'), "
             "(" + c + ", 'C2', N'О''Брайен П.', N'ООО Ромашка', N'пр. Мира, 5', N'89037654321', N'D200'), "
             "(" + o + ", 'C3', N'Иванова А.А.', NULL, N'ул. Садовая, 7', N'89160000000', NULL)");
        // Each card differs in what a filter looks at: K1 has ExLetal 0 and K2 has NULL, both
        // counting as live; K3 has ExLetal 1; K4 has idprich 3 and lies in the preliminary base
        // (Basa_vid 2), with quotes and a backslash in its name; K5 shares K1's name but belongs
        // to the other clinic. Many expected lists below depend on these values, so a changed or
        // added row changes them too.
        Exec("insert into dbo.repl_Pacients (idglobal_clinic, IDKART, ID_CLIENT, SHORTNAME, ID_Vid, ExLetal, "
             "UNI_COD, idprich, Basa_vid, idTypeCodeKart) values "
             "(" + c + ", 'K1', 'C1', N'Барсик', 101, 0, N'643000001', NULL, 1, 1), "
             "(" + c + ", 'K2', 'C2', N'Рыжий Кот', 101, NULL, NULL, NULL, 1, 2), "
             "(" + c + ", 'K3', 'C1', N'Шарик', 102, 1, NULL, NULL, 1, NULL), "
             "(" + c + ", 'K4', 'C2', N'Кот \"Б\\с\"', 101, NULL, NULL, 3, 2, NULL), "
             "(" + o + ", 'K5', 'C3', N'Барсик', 101, NULL, NULL, NULL, 1, NULL)");
        modules = root / "modules";
        std::filesystem::create_directories(modules);
        // The folder has to be set and the library copied into it before the load by bare name on
        // the last line of SetUp.
        os::SetModuleFolder(modules);
        std::filesystem::copy_file(FAKECLIENTCARDS_FILE, modules / os::LibraryFileName("clientcards"));
        cards = os::TLibrary::Load("clientcards"); // held, so that its journal outlives each call
    }
    void TearDown() override {
        // The window goes first and takes the frame with it while the find server and the module
        // connection still exist. The process-wide settings and the module folder are restored
        // after their users are gone, and the base fixture is taken down last.
        window.reset();
        cards.reset();
        seekHost.reset();
        remote::SetClientSettings(previous);
        os::SetModuleFolder({});
        ExecutorTest::TearDown();
    }
    void StartSeekHost() {
        remote::HostOptions o;
        o.installationKey = "seek-key";
        o.timerThread = false;
        // Port 0 lets the system choose a free port, so the real address is known only after
        // Start.
        o.listen.push_back({"127.0.0.1", 0, ""});
        seekHost = std::make_unique<remote::RemoteHost>(o);
        seekHost->AddClass(outside::TcoSeekHost::ClassInfoFor(outside::TQueryHostModule::EmbeddedConnectionString(
            "clinic", (os::MapPath("C:\\CORVALT\\DATA") / "clinic.db").string())));
        seekHost->Start();
        // Registered after Start because the entry needs the bound address. The frame gets no
        // address from the test; it reaches the server through this registry.
        remote::ActivationRegistry::Default().Register(outside::TcoSeekHost::ActivationEntryAt(seekHost->Bound().at(0)));
        remote::ClientSettings s = previous;
        // The client side gets the same key as the host's options above. The other settings stay
        // as they were before the test.
        s.installationKey = "seek-key";
        remote::SetClientSettings(s);
    }
    // The frame as the catalogue makes it, connected and with its settings read.
    void Make() {
        window = std::make_unique<vcl::TForm>(nullptr);
        window->SetBounds(0, 0, 1000, 700);
        // Created with the window as owner, so it must not be deleted by hand.
        frame = new Tfr_seachfr(window.get());
        // The module connection comes before ConnectFindServer, which asks it for getIDParam.
        // LoadSettings comes last: with no find server the version stays 0, as the retry test
        // shows.
        frame->SetRemoteServer(&connection);
        frame->ConnectFindServer();
        frame->Login = "Иванова";
        frame->Password = "пароль";
        frame->LoadSettings();
    }
    // Empties the card search only. The two state boxes are unticked because LoadSettings may have
    // ticked them. The three base check boxes, the document fields and the laboratory fields keep
    // their values, so a test that changes those must reset them itself.
    void Clear() {
        for (vcl::TRzEdit* e : {frame->RzEdit1, frame->RzEdit2, frame->RzFamil, frame->RzAdress, frame->RzPhone,
                                frame->RzUNI, frame->RzShortName, frame->RzVid_name, frame->RzPoroda_name,
                                frame->RzOldKartID, frame->rzIDClienta, frame->RzLVRACH})
            e->SetText("");
        frame->rzCH_Live->SetChecked(false);
        frame->rzCH_GO->SetChecked(false);
    }
    // Lists the found cards in row order, each followed by a space, as in "K1 K5 ". "closed" means
    // no open result, while an empty string means a query ran and found no rows. The walk leaves
    // the cursor at the end, so a caller that needs a current row must position it again.
    std::string Cards() {
        std::string out;
        auto& ds = frame->clResDataSF();
        if (!ds.Active()) return "closed";
        for (ds.First(); !ds.Eof(); ds.Next()) out += ds.FieldByName("IDKART").AsString() + " ";
        return out;
    }
    // Returns the whole journal since the library was loaded, copied into a string. To see only
    // new calls, a test keeps the earlier text and cuts off its length. It needs cards to be
    // loaded, so it cannot be used after cards.reset().
    std::string CardCalls() {
        return cards->Function<const char* (*)()>("FakeClientCardsJournal")();
    }
    // Must run before Make. Without it the frame reads version 2, as the version two test asserts.
    void Version(int v) { Exec("update dbo.cfg_reception_find_settings set VersionFind=" + std::to_string(v)); }
};

// The settings row is changed before Make so that the two state boxes come out different, which
// shows that each follows its own setting.
TEST_F(SearchTest, OpensTheFindServerGivesItTheIndexAndReadsTheSettings) {
    StartSeekHost();
    Version(1);
    Exec("update dbo.cfg_reception_find_settings set isSeeOnlyLive=0");
    // In place before Make, so that a dialog raised while connecting or reading the settings is
    // caught by the script.
    vcl::TDialogScript dialogs;
    Make();
    EXPECT_EQ(dialogs.Problems(), "");
    EXPECT_EQ(connection.proxy->CountOf("getIDParam"), 1);
    EXPECT_TRUE(frame->FindServer().Connected());
    EXPECT_EQ(frame->FindServer().ServerName(), "seekhost.coSeekHost");
    EXPECT_EQ(frame->FindServer().ServerGUID(), "{C46F9A49-7812-44C2-8FFA-29796417D9AA}");
    EXPECT_EQ(frame->Version(), 1);
    EXPECT_FALSE(frame->CheckisSeePetCards->Visible()) << "version 1 hides the base check boxes";
    EXPECT_FALSE(frame->rzCH_Live->Checked());
    EXPECT_TRUE(frame->rzCH_GO->Checked());
    // the queries run on the find server, not on the module connection
    const int before = connection.proxy->CountOf("AS_GetRecords");
    frame->RzShortName->SetText("Барсик");
    frame->RzButton1->Click();
    // K5 belongs to the other clinic, so the search by name is not limited to the own one.
    EXPECT_EQ(Cards(), "K1 K5 ");
    EXPECT_EQ(connection.proxy->CountOf("AS_GetRecords"), before);
    EXPECT_TRUE(frame->sfResult->Visible());
    EXPECT_FALSE(frame->sfPets->Visible());
}

// No StartSeekHost here, so the connection attempt fails, the settings cannot be read and the
// version stays 0.
TEST_F(SearchTest, WithoutTheFindServerItRetriesOnceAfterTwoSecondsAndTheSearchShowsTheError) {
    os::FakeClock clock;
    // The fake clock moves forward by itself when the code waits, so the retry delay is measured
    // on it without the test really sleeping.
    clock.SetAutoAdvance(true);
    os::ScopedClock scoped(clock);
    const auto start = clock.Monotonic();
    vcl::TDialogScript dialogs;
    // Both answers are scripted before Make because the dialogs appear inside it. An empty
    // Problems() afterwards shows that the script matched what was shown.
    dialogs.Answer("Ошибка выполнения запроса. Показать текст ошибки?", vcl::mrNo); // the settings
    dialogs.Answer("CreateAndOpenFindServer() -> ", vcl::mrOk);                    // SetConnectString
    Make();
    EXPECT_GE(clock.Monotonic() - start, os::Milliseconds(Tfr_seachfr::kRetryDelayMs));
    EXPECT_FALSE(frame->FindServer().Connected());
    EXPECT_EQ(frame->Version(), 0);
    EXPECT_EQ(dialogs.Problems(), "");
    // version 0: the card search does nothing
    frame->RzShortName->SetText("Барсик");
    frame->RzButton1->Click();
    EXPECT_EQ(Cards(), "closed");
    EXPECT_EQ(dialogs.Problems(), "");
}

// Compares statement text only; no search is run. The fields differ in their wildcards: IDKART,
// address, phone and name match anywhere, FAMIL matches from the start, and others such as the
// discount code match as typed. A typed star becomes %, in the name field a space does too, and an
// apostrophe is doubled.
TEST_F(SearchTest, VersionOneMakesOneConditionPerFieldInOrder) {
    StartSeekHost();
    Version(1);
    Make();
    struct Case {
        // A pointer to member, so that one loop can fill a different edit in each case.
        vcl::TRzEdit* Tfr_seachfr::*field;
        std::string text;
        std::string where;
    } cases[] = {
        {&Tfr_seachfr::RzEdit1, "K1", " (IDKART LIKE '%K1%') "},
        {&Tfr_seachfr::RzEdit2, "D1", " (Discont LIKE 'D1') "},
        {&Tfr_seachfr::RzFamil, "Ив", " ((FAMIL LIKE 'Ив%') OR (NCU like '%Ив%')) "},
        {&Tfr_seachfr::RzAdress, "Мира", " (ADRESS LIKE '%Мира%') "},
        {&Tfr_seachfr::RzPhone, "916", " (PHONES LIKE ('%916%')) "},
        {&Tfr_seachfr::RzUNI, "643", " (UNI_Cod LIKE '643') "},
        {&Tfr_seachfr::RzShortName, "Рыж Кот", " (SHORTNAME2 LIKE '%Рыж%Кот%') "},
        {&Tfr_seachfr::RzVid_name, "Кошка", " (VID_NAME LIKE 'Кошка') "},
        {&Tfr_seachfr::RzPoroda_name, "Перс", " (PORODA_NAME LIKE 'Перс') "},
        {&Tfr_seachfr::RzOldKartID, "77", " (OldKartID LIKE '77') "},
        {&Tfr_seachfr::rzIDClienta, "C1", " (ID_Client LIKE 'C1') "},
        {&Tfr_seachfr::RzLVRACH, "Петров", " (LVRACH LIKE 'Петров') "},
        {&Tfr_seachfr::RzShortName, "Ры*ий", " (SHORTNAME2 LIKE '%Ры%ий%') "},
        {&Tfr_seachfr::RzFamil, "О'Брайен", " ((FAMIL LIKE 'О''Брайен%') OR (NCU like '%О''Брайен%')) "},
    };
    const std::string head =
        "SELECT TOP 100 PERCENT *, dbo.getClinicID() as selfID FROM repl_V_VV_SEARCHPACIENTA WHERE ";
    for (const Case& c : cases) {
        Clear();
        (frame->*c.field)->SetText(c.text);
        EXPECT_EQ(frame->CardStatement(), head + c.where) << c.text;
    }
    // several fields keep the table's order, the state conditions after the discount code
    Clear();
    // Filled in the reverse of the expected order, so the statement cannot be following the order
    // of typing. The star in the client field shows that a field without wildcards of its own
    // still accepts a typed one: C* becomes 'C%'. The double spaces after AND come from each
    // condition bringing its own leading space.
    frame->RzLVRACH->SetText("Петров");
    frame->rzIDClienta->SetText("C*");
    frame->RzEdit1->SetText("K");
    frame->rzCH_Live->SetChecked(true);
    frame->rzCH_GO->SetChecked(true);
    EXPECT_EQ(frame->CardStatement(), head + " (IDKART LIKE '%K%') AND  (ID_Client LIKE 'C%') AND  ((ExLetal IS NULL) "
                                             "OR (ExLetal = 0)) AND  (idprich IS NULL) AND  (LVRACH LIKE 'Петров') ");
}

TEST_F(SearchTest, VersionOneFindsThroughTheFindServerAndWithoutConditionsRunsNothing) {
    StartSeekHost();
    Version(1);
    Make();
    vcl::TDialogScript dialogs;
    struct Case {
        // A function and not a value, so that the fields are filled inside the loop, after Clear
        // has emptied them. The state case drops K3 for its ExLetal of 1 and K4 for its idprich,
        // leaving K1, K2 and K5; "рыж кот" in lower case still finds "Рыжий Кот".
        std::function<void()> fill;
        std::string cards;
    } cases[] = {
        {[&] { frame->RzShortName->SetText("рыж кот"); }, "K2 "},
        {[&] { frame->RzFamil->SetText("О'Брайен"); }, "K2 K4 "},
        {[&] { frame->RzFamil->SetText("Ромашка"); }, "K2 K4 "},
        {[&] { frame->RzPhone->SetText("9161"); }, "K1 K3 "},
        {[&] { frame->rzCH_Live->SetChecked(true); frame->rzCH_GO->SetChecked(true); }, "K1 K2 K5 "},
        {[&] { frame->RzEdit1->SetText("K*1"); }, "K1 "},
    };
    for (const Case& c : cases) {
        Clear();
        c.fill();
        frame->RzButton1->Click();
        std::string found = Cards();
        EXPECT_EQ(found, c.cards);
    }
    // nothing typed, nothing ticked: no query, no columns
    Clear();
    // The error count tells a search that was not sent from one that was sent and failed, since
    // both could leave the result closed. The previous case left rows open, so "closed" also shows
    // that the old result is dropped.
    const int before = frame->Worker().ErrorCount();
    frame->RzButton1->Click();
    EXPECT_EQ(Cards(), "closed");
    EXPECT_EQ(frame->DBGridEh1->ColumnCount(), 0);
    EXPECT_EQ(frame->Worker().ErrorCount(), before);
    EXPECT_EQ(dialogs.Problems(), "");
}

// In version 2 the typed values travel as JSON members, so the escaping is that of JSON: a quote
// and a backslash each get a backslash in front.
TEST_F(SearchTest, VersionTwoSendsEighteenEscapedMembersAndAlwaysRuns) {
    StartSeekHost();
    Make();
    ASSERT_EQ(frame->Version(), 2);
    EXPECT_TRUE(frame->CheckisSeePredCards->Visible());
    Clear();
    // The last three members are true because Clear leaves the base check boxes alone, while the
    // two state members are false because it unticks them. Empty fields are sent as empty strings
    // and not left out.
    EXPECT_EQ(frame->CardJson(),
              "{\"discontcard\":\"\",\"oldcard\":\"\",\"clientcard\":\"\",\"petcard\":\"\",\"shortname\":\"\","
              "\"chipcode\":\"\",\"petvid\":\"\",\"petporoda\":\"\",\"ownername\":\"\",\"isfindinotherowner\":false,"
              "\"adress\":\"\",\"phone\":\"\",\"doctor\":\"\",\"isonlylive\":false,\"isonlyactive\":false,"
              "\"isseepetcards\":true,\"isseepredcards\":true,\"isseelabcards\":true}");
    vcl::TDialogScript dialogs;
    // all fields empty: the search still runs (both bases)
    frame->RzButton1->Click();
    // The rows come in the order of the names: the two Барсик, then Кот, Рыжий Кот and Шарик.
    EXPECT_EQ(Cards(), "K1 K5 K4 K2 K3 ");
    // a quote and a backslash are searched as typed
    frame->RzShortName->SetText("Кот \"Б\\с\"");
    EXPECT_NE(frame->CardJsonBatch().find("\"shortname\":\"Кот \\\"Б\\\\с\\\"\""), std::string::npos)
        << frame->CardJsonBatch();
    frame->RzButton1->Click();
    EXPECT_EQ(Cards(), "K4 ");
    // a typed text cannot add members: the preliminary base stays searched
    frame->RzShortName->SetText("Кот\",\"isseepredcards\":false,\"x\":\"");
    frame->RzButton1->Click();
    // Empty and not "closed": the query ran, and the whole typed text was looked up as one name
    // that no card has.
    EXPECT_EQ(Cards(), "");
    frame->RzShortName->SetText("");
    frame->RzFamil->SetText("О'Брайен");
    frame->rzCH_GO->SetChecked(true);
    // K4 shares its owner with K2 but has an idprich and lies in the preliminary base, so both
    // boxes bear on it and only K2 is left.
    frame->CheckisSeePredCards->SetChecked(false);
    frame->RzButton1->Click();
    EXPECT_EQ(Cards(), "K2 ");
    EXPECT_EQ(dialogs.Problems(), "");
}

TEST_F(SearchTest, RowsArePaintedByClinicAndParityAndOpenByKind) {
    StartSeekHost();
    Make();
    Clear();
    frame->RzShortName->SetText("*");
    frame->RzButton1->Click();
    auto& ds = frame->clResDataSF();
    ASSERT_EQ(Cards(), "K1 K5 K4 K2 K3 ");
    // One colour per row of the list above. Odd rows are white here; even rows are coloured by
    // clinic, so K5 in row 2 gets the other clinic's colour and K2 in row 4 the own one. A change
    // to the order or number of cards shifts the whole table.
    const vcl::TColor expected[] = {vcl::clWhite, Tfr_seachfr::kOtherEven, vcl::clWhite, Tfr_seachfr::kOwnEven,
                                    vcl::clWhite};
    int i = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++i) {
        // Starts from a colour that is not among the expected ones, so a handler that left it
        // untouched would fail even on the white rows.
        vcl::TColor bg = vcl::clWindow;
        vcl::TFont font;
        // Called directly with no sender or column: the handler goes by the current record, which
        // the loop moves.
        frame->DBGridEh1->OnGetCellParams(nullptr, nullptr, font, bg, 0);
        EXPECT_EQ(bg, expected[i]) << ds.FieldByName("IDKART").AsString();
    }
    // opening: a card of the base, a card of the preliminary base
    vcl::TDialogScript dialogs;
    // A single answer for two double clicks: K1 must open without a dialog, while K4 gives only
    // this message and no call to the card library.
    dialogs.Answer("Это предварительная карта!!!", vcl::mrOk);
    const std::string journal = CardCalls();
    ds.SetRecNo(1);
    frame->DBGridEh1->DblClick();
    ds.SetRecNo(3); // K4, preliminary
    frame->DBGridEh1->DblClick();
    const std::string calls = CardCalls().substr(journal.size());
    EXPECT_NE(calls.find("KartaSee_Global|"), std::string::npos);
    // The last field is empty for a card opened from the card search; the laboratory test finds
    // the document code in that place.
    EXPECT_NE(calls.find("|K1|R003|" + std::string(kClinic) + "||"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("K4"), std::string::npos);
    // the kind at the double click decides: the documents kind looks for IDKART_P, which cards lack
    frame->SwitchKind(2);
    ds.SetRecNo(1);
    frame->DBGridEh1->DblClick();
    EXPECT_EQ(CardCalls().substr(journal.size()), calls);
    EXPECT_EQ(dialogs.Problems(), "");
    // without the card library nothing is said
    cards.reset();
    std::filesystem::remove(modules / os::LibraryFileName("clientcards"));
    frame->SwitchKind(1);
    frame->OpenCurrentCard();
    EXPECT_EQ(dialogs.Problems(), "");
}

TEST_F(SearchTest, DocumentsNeedBothPeriodDatesAndNeverShowCardsEndingInSixZeros) {
    StartSeekHost();
    Make();
    const std::string c = std::string("'") + kClinic + "'";
    Exec("insert into dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME) values ('PR', N'Первичный прием')");
    // Only DOC-1 may be found. DOC-2 matches the number and the period and is dropped solely for
    // its card ending in six zeros; DOC-3 is dated 1 December, outside the period.
    Exec("insert into dbo.repl_hh_history_documents (idglobal_clinic, docum_code, HH_DOC_CODE, IDKart_P, DatDoc, "
         "iddoctor) values (" + c + ", 'DOC-1', 'PR', 'K1', '20261110 10:00', 42), (" + c +
         ", 'DOC-2', 'PR', 'K1000000', '20261110 11:00', 42), (" + c + ", 'DOC-3', 'PR', 'K2', '20261201', 42)");
    frame->SwitchKind(2);
    EXPECT_TRUE(frame->sfDocs->Visible());
    EXPECT_EQ(frame->d_NomDoc->MaxLength(), 19);
    EXPECT_EQ(frame->DocumentStatement(), "") << "no condition, no query";
    frame->d_NomDoc->SetText("DOC*");
    frame->d_DB->SetDate(rtl::EncodeDate(2026, 11, 1));
    // Only the start date is left, so the period condition must be missing from the statement
    // while the number condition remains.
    frame->d_DE->Clear();
    EXPECT_EQ(frame->DocumentStatement().find("DatDoc BETWEEN"), std::string::npos) << "one date: no period";
    frame->d_DE->SetDate(rtl::EncodeDate(2026, 11, 30));
    const std::string statement = frame->DocumentStatement();
    EXPECT_NE(statement.find("\r\n WHERE  (A.DOCUM_CODE LIKE 'DOC%') AND  (DatDoc BETWEEN '20261101' AND '20261130') "
                             " AND NOT A.IDKart_P LIKE '%000000'"),
              std::string::npos)
        << statement;
    vcl::TDialogScript dialogs;
    frame->RzButton4->Click();
    auto& ds = frame->clResDataSF();
    ASSERT_TRUE(ds.Active());
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName("NOMDOC").AsString(), "DOC-1");
    EXPECT_EQ(frame->DBGridEh1->Columns(0).FieldName(), "IDKART_P");
    frame->DBGridEh1->DblClick();
    EXPECT_EQ(dialogs.Problems(), "");
}

TEST_F(SearchTest, TheLaboratoryBatchWritesEmptyFieldsAsNullAndEndsItsPeriodWithTheDaysEnd) {
    StartSeekHost();
    Make();
    frame->SwitchKind(3);
    // The only laboratory text typed. Its apostrophe is doubled in the batch, and the doctor, left
    // empty, must appear as null and not as an empty string.
    frame->rzLabtxVladel->SetText("О'Брайен");
    frame->cxDateEdit1->SetDate(rtl::EncodeDate(2026, 11, 1));
    frame->cxDateEdit2->SetDate(rtl::EncodeDate(2026, 11, 30));
    const std::string batch = frame->LaboratoryBatch();
    for (const char* line : {"set @fnd_LbrDoctor=null;", "set @fnd_LbrVladel='О''Брайен';", "set @dtBeg='20261101';",
                             "set @dtEnd='20261130 23:59:59.996';", "set @idglobal_Clinic=dbo.getClinicID();"})
        EXPECT_NE(batch.find(line), std::string::npos) << line;
    const std::string c = std::string("'") + kClinic + "'";
    // L-1 falls half a second before midnight on the last day: an end of plain 20261130 would mean
    // that day's start and lose it. L-2 lies well inside the period and is left out by its owner's
    // name.
    Exec("insert into dbo.repl_hh_history_documents (idglobal_clinic, docum_code, TDOC, IDKart_P, DatDoc, txFIOOwner) "
         "values (" + c + ", 'L-1', 9, 'K2', '20261130 23:59:59.500', N'О''Брайен П.'), (" + c +
         ", 'L-2', 9, 'K1', '20261115', N'Иванов')");
    vcl::TDialogScript dialogs;
    frame->RzButton5->Click();
    auto& ds = frame->clResDataSF();
    ASSERT_TRUE(ds.Active());
    ASSERT_EQ(ds.RecordCount(), 1) << "the day's last second is inside the period";
    EXPECT_EQ(ds.FieldByName("docum_code").AsString(), "L-1");
    frame->DBGridEh1->DblClick();
    // The laboratory kind opens the pet's card and passes the document code as well, so L-1 stands
    // where the card search leaves an empty field.
    EXPECT_NE(CardCalls().find("|K2|R003|" + std::string(kClinic) + "|L-1|"), std::string::npos);
    EXPECT_EQ(dialogs.Problems(), "");
}

TEST_F(SearchTest, SwitchesShowOnePanelAndEnterSearchesTheCurrentKind) {
    StartSeekHost();
    Version(1);
    Make();
    EXPECT_TRUE(frame->sfPets->Visible());
    EXPECT_FALSE(frame->sfResult->Visible());
    // Clicking the label of the visible panel hides it, while clicking the label of another kind
    // shows that panel and changes the kind.
    frame->lbSwPets->Click(); // its panel is shown: hidden
    EXPECT_FALSE(frame->sfPets->Visible());
    frame->lbSwLabor->Click();
    EXPECT_TRUE(frame->sfLabor->Visible());
    EXPECT_FALSE(frame->sfDocs->Visible());
    EXPECT_EQ(frame->Kind(), 3);
    EXPECT_TRUE(frame->clListUSVwwwComponent->DataSet().Active()) << "the doctors are read";
    frame->swPets->Click();
    EXPECT_EQ(frame->Kind(), 1);
    EXPECT_FALSE(frame->sfLabor->Visible());
    // Needed for the result below: K3 has ExLetal 1, so a live box still ticked from the settings
    // would hide it.
    Clear();
    frame->RzShortName->SetText("Шарик");
    // A named variable because a VCL key handler takes the key by reference and may change it.
    int key = vcl::VK_RETURN;
    frame->RzShortName->OnKeyDown(frame->RzShortName, key, 0);
    EXPECT_EQ(Cards(), "K3 ");
}

} // namespace
