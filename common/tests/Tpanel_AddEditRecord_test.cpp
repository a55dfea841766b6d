// The life of a record to reception through the record panel on the real application server in-process:
// new, edit, transfer, delete, the checks' refusals with scripted dialogs, the status changes, and the
// notifications against loopback SMS, Bot API and messenger gateway peers.

#include "common/foundation/JetApi.h"
#include "common/foundation/TelegramBot.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/reception/TOperator.h"
#include "common/schedule/RecordStatus.h"
#include "common/schedule/Tfr_ExpressRecClient.h"
#include "common/schedule/Tpanel_AddEditRecord.h"
#include "common/tests/ExecutorFixture.h"

#include "data/Fields.h"
#include "data/TClientDataSet.h"
#include "net/HttpPeer.h"
#include "os/Paths.h"
#include "rtl/DateTime.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace {

using common::Tfr_ExpressRecClient;
using common::Tpanel_AddEditRecord;
using netpeer::HttpPeer;
using netpeer::ScriptedReply;

constexpr const char* kToken = "777:bot-token";
// The key carries braces, and tests pass it to Open and to the status functions in this form. It
// belongs to the one record SetUp inserts, so Count("1=1") is 1 until a test adds or deletes a
// row.
constexpr const char* kExisting = "{11111111-2222-4333-8444-555566667777}";

// A clinic with one doctor (mobile number and Telegram user), his working day 16.12.2026 09:00-18:00, one
// record 11:00-11:20, a Telegram subscriber, the SMS settings, the bot and the messenger gateway on
// loopback, and the panel over a stand-in of the grid.
class RecordPanelTest : public common::testing::ExecutorTest {
public:
    HttpPeer smsGate, botApi, messenger;
    // Questions that need a choice must be given an answer before they come up. TearDown requires
    // Problems() to be empty, so a dialog the script could not deal with fails the test.
    vcl::TDialogScript dialogs;
    std::unique_ptr<vcl::TForm> host;
    vcl::TPanel* grid = nullptr;
    Tpanel_AddEditRecord* panel = nullptr;
    int refreshed = 0;

    // Adds the time, a fraction of a day, to the whole day number: At(12, 0) is 16.12.2026 plus
    // 0.5. For the same reason, subtracting 1 from such a value gives the same hour on the day
    // before.
    static rtl::TDateTime At(int hour, int minute) {
        return rtl::TDateTime(rtl::EncodeDate(2026, 12, 16).Value() +
                              rtl::EncodeTime(hour, minute, 0, 0).Value());
    }

    void SetUp() override {
        // The base fixture goes first, because Exec and the connection used below come from it.
        ExecutorTest::SetUp();
        os::ForceDirectories("c:\\corvalt\\logs");
        // Plain message boxes pass without a scripted answer, and their texts can still be read
        // through Texts(). The working-time question is a choice, so its test scripts an answer
        // with Answer().
        dialogs.SetAcceptPlainMessages(true);
        smsGate.SetDefault(ScriptedReply::Ok("<data><code>1</code><smsid>S-1</smsid></data>"));
        botApi.SetDefault(
            ScriptedReply::Ok(R"({"ok":true,"result":{"id":1,"username":"vet_bot"}})", "application/json"));
        messenger.SetDefault(ScriptedReply::Ok("{\"status\":\"queued\"}", "application/json"));
        const std::string clinic = kClinic;
        // Both ways to reach the doctor are filled in: the tests look for this mobile number in
        // the SMS body and for 4455 as the chat_id of the Telegram message.
        Exec("insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, IDDoctor, NameDoc, MobPhone, "
             "idTelegrammUser) values (newid(), '" +
             clinic + "', 5, N'Петров П.П.', N'+79001112233', N'4455')");
        // Records from 09:00 to 18:00 pass the working-time check without a question; one test
        // uses 18:30-19:00 to provoke it.
        Exec("insert into dbo.repl_AAV_LISTGWORK (idr, idglobal_Clinic, IDDoctor, DTBeg, DTEnd) values "
             "(newid(), '" +
             clinic + "', 5, '20261216 09:00', '20261216 18:00')");
        // The writing time 10:15:30 on 01.12.2026 is what the edit test expects to see as the last
        // change. The name and phone are the ones expected later in the deletion's and the
        // transfer's messages.
        Exec("insert into dbo.repl_mkrtu_record_to_priem (idrrr, idglobal_clinic, iddoctor, dtbeg, dtend, "
             "dtrec, "
             "dtcreate, idoperator, id_operator_global_clinic, isRealKart, id_recordstatus, client_fio, "
             "client_phone, "
             "pet_info) values ('" +
             std::string(kExisting) + "', '" + clinic +
             "', 5, '20261216 11:00', '20261216 11:20', '20261201 10:15:30', '20261201 10:15:30', 107, '" +
             clinic +
             "', 0, 'C33F3983-8003-4BC2-A415-C268FB469DEA', N'Сидорова', N'+79005554433', N'кошка Мурка')");
        Exec("insert into dbo.mkrt_telegram_subscribers (idSubscriber, idglobal_clinic, chat_id, isActive) "
             "values "
             "(newid(), '" +
             clinic + "', N'-100200', 1)");
        Exec("insert into dbo.cf_telegram_bot (idbot, urla, apiKey) values (1, N'" + botApi.Url("/bot") +
             "', N'" + kToken + "')");
        for (auto [code, value] : {std::pair{"SMPSW", "pw"},
                                   {"SMUSR", "clinic"},
                                   {"SMSW", "1"},
                                   {"SMSLF", "1"},
                                   {"SMCH1", "Vet"},
                                   {"SMAL1", "0"},
                                   {"SMUS1", "0"},
                                   {"SMDL1", "0"}})
            Exec(std::string("insert into dbo.mk_params (idpar, valpar) values ('") + code + "', N'" + value +
                 "')");
        // The address is known only once the loopback peer is running, so this setting is built
        // from its URL and stays out of the list of literals above.
        Exec("insert into dbo.mk_params (idpar, valpar) values ('SMSER', N'" + smsGate.Url("/sms") + "')");
        Exec("insert into dbo.repl_mkrt_sms_params (idglobal_clinic, iddo, ndo) values ('" + clinic +
             "', 2, N'/send')");
        // the doctors' list of the grid's loader, when the loader's scripts are not there
        Exec("if object_id(N'dbo.prsys_raspis_getListDoctors') is null exec sp_executesql N'create procedure "
             "dbo.prsys_raspis_getListDoctors @idglobal_Clinic uniqueidentifier as begin select IDDoctor, "
             "NameDoc "
             "from dbo.repl_mkuser where idglobal_clinic = @idglobal_Clinic end'");

        host = std::make_unique<vcl::TForm>(nullptr);
        host->SetBounds(0, 0, 1000, 700);
        grid = new vcl::TPanel(host.get());
        grid->SetParent(host.get());
        grid->SetBounds(0, 0, 1000, 700);
        // The host is the owner and so frees the panel; the parent set on the next line only
        // decides where it is shown.
        panel = new Tpanel_AddEditRecord(host.get());
        panel->SetParent(host.get());
        panel->SetShowButtons(true);
        panel->SetRemoteServer(&connection);
        // Counts the panel's requests to reload the grid. The tests expect one for each close,
        // whether by OK, by Apply or by Cancel, and none while the panel stays open.
        panel->OnRefresh = [this] { ++refreshed; };
        auto& f = panel->Frame();
        // The gateway's address is set on the messenger object itself, unlike the SMS and bot
        // addresses, which are stored in tables.
        f.TelegaPanel().Messenger().SetUrlApi(messenger.Url("/send"));
        f.TelegaPanel().Messenger().SetToken("gw-token");
        host->Show();
    }
    void TearDown() override {
        // Destroying the controls before reading Problems() means that a dialog raised during
        // their destruction is caught too. They are also gone before the base fixture takes down
        // its part.
        host.reset();
        EXPECT_EQ(dialogs.Problems(), "");
        ExecutorTest::TearDown();
    }

    // The grid's opening: the panel shown modally over the grid, the frame prepared, then OpenRecord.
    void Open(int mode, const std::string& id = {}) {
        // ShowModalOver takes this control as the one to block, so it is set first. The grid is
        // then disabled until the panel closes.
        panel->BlockedControl = grid;
        panel->ShowModalOver();
        auto& f = panel->Frame();
        f.IdDoctor = 5;
        f.IdGlobalClinic = kClinic;
        f.IdOperator = 107;
        f.IdOperatorGlobalClinic = kClinic;
        f.IsGlobal = false;
        // Empty for a new record; after OpenRecord(1) the frame holds a fresh GUID here, which
        // tests use to find the written row.
        f.RecordId = id;
        // Modes are 1 for new, 2 for edit and 3 for delete. Deletion is the odd one: the frame
        // gets operation code 0, while OpenRecord below still gets 3.
        f.OperationCode = mode == 3 ? 0 : mode;
        // The doctor, clinic, operator and record id above must be in the frame by now, since the
        // opening works from them.
        panel->OpenRecord(mode);
        panel->SetVisible(true);
    }
    // Hands the times and client data to the frame before Open(1), so that the opened row already
    // holds them. Changes after this call have to go through Field(). The apostrophe in the name
    // checks that quotes survive the way into SQL.
    void NewRecord(int h1, int m1, int h2, int m2) {
        auto& f = panel->Frame();
        f.DtBegin = At(h1, m1);
        f.DtEnd = At(h2, m2);
        f.SetWriteKartData(true);
        f.SetClientFio("O'Brien Иван");
        f.SetClientPhone("+79001234567");
        f.SetPetInfo("пёс Шарик");
        Open(1);
    }
    // Sets the three switches in the order SMS to the doctor, Telegram to the doctor, message to
    // the client. Tests call it before opening the record.
    void Notify(bool sms, bool telegram, bool client) {
        auto& f = panel->Frame();
        f.SetInformDoctor(sms);
        f.SetNotifyDoctor(telegram);
        f.SetNotifyClient(client);
    }
    // Gives a field of the row being edited, so setting it stands in for typing in the panel. It
    // is meaningful only after a record has been opened.
    data::TField& Field(const char* name) { return panel->Frame().clExpressInsRec->FieldByName(name); }
    void Ok() { panel->OkClick(nullptr); }
    std::string Scalar(const std::string& sql) {
        data::TClientDataSet ds;
        work->OpenQuery(sql, "clScalar", ds);
        EXPECT_EQ(work->GetErrorText(), "") << sql;
        if (!ds.Active() || ds.IsEmpty()) return "<none>";
        return ds.Fields()[0].IsNull() ? "NULL" : ds.Fields()[0].AsString();
    }
    int Count(const std::string& where) {
        return std::stoi(Scalar("select count(*) from dbo.repl_mkrtu_record_to_priem where " + where));
    }
    // Counts only the requests that send a message. Tests that expect silence use it so that other
    // calls to the bot do not count as telling someone.
    std::size_t TelegramSends() const {
        std::size_t n = 0;
        for (const auto& r : botApi.Requests())
            if (r.Target.find("/sendMessage?") != std::string::npos) ++n;
        return n;
    }
};

// Follows one new record from opening to the written row and then through each channel: SMS,
// Telegram, the subscribers' outbox and the client's message.
TEST_F(RecordPanelTest, NewRecordIsWrittenWithItsNoteAndEveryoneIsTold) {
    Notify(true, true, true);
    NewRecord(12, 0, 12, 30);
    auto& f = panel->Frame();
    EXPECT_TRUE(panel->Form()->rzBtnOk->Visible());
    EXPECT_FALSE(panel->Form()->rzBtnSet->Visible());
    // A GUID with braces has 32 digits, 4 hyphens and 2 braces, 38 characters in all.
    EXPECT_EQ(f.RecordId.size(), 38u) << "a new GUID";
    EXPECT_EQ(Field("id_recordstatus").AsString(), "C33F3983-8003-4BC2-A415-C268FB469DEA")
        << "without braces";
    // The date takes 10 characters, the space 1 and the time 8, which makes 19.
    EXPECT_EQ(f.lbLastChangeValue->Caption().size(), 19u) << "now as dd.mm.yyyy hh:nn:ss";
    EXPECT_EQ(f.StatusBar1->Panel(Tfr_ExpressRecClient::paneStatus)->Text(), "Предварительная запись");
    EXPECT_EQ(f.cldocSeeDr->RecordCount(), 1) << "the clinic's doctors";
    EXPECT_EQ(f.clspStatusRecord->RecordCount(), 3);
    // the note is a memo: its literal goes into the insert
    Field("primRecord").SetAsString("Первичный приём; 'срочно'");

    Ok();
    EXPECT_FALSE(panel->Visible());
    // The grid was blocked by ShowModalOver; closing the panel must release it, or the schedule
    // could not be used any more.
    EXPECT_TRUE(grid->Enabled());
    EXPECT_EQ(refreshed, 1) << "one reload per close";
    const std::string where = "idrrr = '" + f.RecordId + "'";
    ASSERT_EQ(Count(where), 1);
    EXPECT_EQ(Scalar("select client_fio from dbo.repl_mkrtu_record_to_priem where " + where), "O'Brien Иван");
    EXPECT_EQ(Scalar("select primRecord from dbo.repl_mkrtu_record_to_priem where " + where),
              "Первичный приём; 'срочно'");
    // Style 120 gives yyyy-mm-dd hh:mi:ss, so the comparison does not depend on the server's
    // language settings.
    EXPECT_EQ(
        Scalar("select convert(varchar(19), dtbeg, 120) from dbo.repl_mkrtu_record_to_priem where " + where),
        "2026-12-16 12:00:00");
    EXPECT_EQ(Scalar("select idoperator from dbo.repl_mkrtu_record_to_priem where " + where), "107");
    // The status code is read from mkrtu_record_to_priem, not from the repl_ table queried above.
    EXPECT_EQ(Scalar("select codestatus from dbo.mkrtu_record_to_priem where " + where), "1");

    // the doctor: an SMS to his mobile number and a Telegram message to his user
    ASSERT_EQ(smsGate.RequestCount(), 1u);
    EXPECT_NE(smsGate.Requests()[0].Body.find("+79001112233"), std::string::npos);
    EXPECT_NE(smsGate.Requests()[0].Body.find("Новая запись на прием: 16.12.2026 12:00"), std::string::npos);
    ASSERT_EQ(TelegramSends(), 1u);
    // The recipient travels in the request's URL and not in its body, so the target is searched.
    // The sending must also be the last request the bot received.
    EXPECT_NE(botApi.Requests().back().Target.find("chat_id=4455"), std::string::npos);
    // the subscribers' outbox and the client's message through the gateway
    EXPECT_EQ(
        Scalar(
            "select count(*) from dbo.mkrt_telegram_outbox where chat_id = N'-100200' and idOperation = 1"),
        "1");
    // The client's message is both stored, with kind 1 for a new record, and sent to the gateway,
    // so the two are checked separately.
    EXPECT_EQ(Scalar("select count(*) from dbo.mkkvo_messages where idKindMessage = 1 and idrrr = '" +
                     f.RecordId + "'"),
              "1");
    ASSERT_EQ(messenger.RequestCount(), 1u);
    // The phone was entered with a leading plus; the gateway gets the digits alone.
    EXPECT_NE(messenger.Requests()[0].Body.find("phone=79001234567"), std::string::npos);
}

// Each case spoils one new record and presses OK. The refusal is a notice inside the panel, not a
// dialog, and the panel and the blocked grid stay as they were.
TEST_F(RecordPanelTest, EachCheckRefusesInItsOrderAndKeepsThePanelOpen) {
    struct Case {
        const char* what;
        std::function<void(RecordPanelTest&)> change;
        std::string notice;
    } cases[] = {
        {"no name", [](RecordPanelTest& t) { t.Field("client_fio").Clear(); },
         "Отсутствуют контактные данные по клиенту!"},
        {"no phone, no animal",
         [](RecordPanelTest& t) {
             // Phone and animal are both missing here, yet the notice names the phone, which
             // proves that the phone check comes before the animal check.
             t.Field("client_phone").Clear();
             t.Field("pet_info").Clear();
         },
         "Отсутствует телефон!"},
        {"no animal", [](RecordPanelTest& t) { t.Field("pet_info").Clear(); },
         "Отсутствует информация по животному!"},
        {"crossing",
         [](RecordPanelTest& t) {
             // The record becomes 10:50-11:05 and so runs into the existing one of 11:00-11:20.
             t.Field("dtend").SetAsDateTime(At(11, 5));
             t.Field("dtbeg").SetAsDateTime(At(10, 50));
         },
         "Временной диапазон занят !!!"},
    };
    for (const auto& c : cases) {
        NewRecord(12, 0, 12, 30);
        c.change(*this);
        Ok();
        EXPECT_TRUE(panel->Visible()) << c.what;
        EXPECT_TRUE(panel->Frame().NoticeShown()) << c.what;
        EXPECT_EQ(panel->Frame().lbNotice->Caption(), c.notice) << c.what;
        EXPECT_FALSE(grid->Enabled()) << c.what;
        // Cancelling drops the spoiled data, so the next case starts from a fresh record.
        panel->CancelClick(nullptr);
    }
    EXPECT_EQ(Count("1=1"), 1) << "nothing written";
    EXPECT_EQ(smsGate.RequestCount() + botApi.RequestCount() + messenger.RequestCount(), 0u);
    EXPECT_EQ(refreshed, static_cast<int>(std::size(cases))) << "every cancel reloads the grid";
}

// The first OK corrects the date and shows a notice without saving, so the user can look at the
// result; the second OK writes it.
TEST_F(RecordPanelTest, EndBeforeStartMovesTheEndToTheStartsDayThenSaves) {
    NewRecord(14, 0, 14, 40);
    // One day back puts the end at 15.12 14:40, before the start at 16.12 14:00. The correction
    // takes the start's day and keeps the time, giving 16.12 14:40.
    Field("dtend").SetAsDateTime(rtl::TDateTime(At(14, 40).Value() - 1)); // 15.12 14:40
    Ok();
    EXPECT_TRUE(panel->Visible());
    EXPECT_EQ(panel->Frame().lbNotice->Caption(), "Дата окончания меньше даты начала");
    EXPECT_EQ(rtl::FormatDateTime("dd.mm.yyyy hh:nn", Field("dtend").AsDateTime()), "16.12.2026 14:40");
    Ok();
    EXPECT_FALSE(panel->Visible()) << "the second OK saves";
    EXPECT_EQ(Count("dtend = '20261216 14:40'"), 1);
}

TEST_F(RecordPanelTest, WorkingTimeQuestionAndFailure) {
    // outside the working day: No keeps the panel open with the data, Yes saves
    NewRecord(18, 30, 19, 0);
    // The answer has to be in place before OK, because the question comes up during the click.
    // 18:30-19:00 lies after the working day's end at 18:00.
    dialogs.Answer("Вы пытаетесь записать вне диапазона рабочего времени врача! Продолжить?", vcl::mrNo);
    Ok();
    EXPECT_TRUE(panel->Visible());
    EXPECT_EQ(Field("client_fio").AsString(), "O'Brien Иван");
    EXPECT_EQ(Count("dtbeg = '20261216 18:30'"), 0);
    // Part of the question's text is enough to match it. A second answer is scripted because the
    // question is asked again on the second OK.
    dialogs.Answer("вне диапазона рабочего времени", vcl::mrYes);
    Ok();
    EXPECT_FALSE(panel->Visible());
    EXPECT_EQ(Count("dtbeg = '20261216 18:30'"), 1);

    // a check that cannot run: the error box, the panel stays open
    Exec("drop procedure dbo.prsys_raspisanie_CheckWorkTimeofDoctorForRecord");
    NewRecord(15, 0, 15, 30);
    Ok();
    EXPECT_TRUE(panel->Visible());
    // The failure is not taken for permission: the box appears, and the next line confirms that
    // nothing was written.
    EXPECT_EQ(dialogs.Texts().back(), "Ошибка при проверки времени работы");
    EXPECT_EQ(Count("dtbeg = '20261216 15:00'"), 0);
}

// Takes the existing record 11:00-11:20 and tries neighbours that touch it, overlap it by a
// minute, enclose it and lie inside it.
TEST_F(RecordPanelTest, RecordsThatOnlyTouchDoNotCross) {
    struct Case {
        int h1, m1, h2, m2;
        bool free;
    } cases[] = {{11, 20, 11, 40, true},
                 {10, 40, 11, 0, true},
                 {11, 19, 11, 40, false},
                 {10, 0, 12, 0, false},
                 {11, 5, 11, 10, false}};
    for (const auto& c : cases) {
        NewRecord(c.h1, c.m1, c.h2, c.m2);
        // Post puts the values into the dataset's row without pressing OK, so the check can be
        // called on its own and nothing is written to the server.
        panel->Frame().clExpressInsRec->Post();
        EXPECT_EQ(panel->Frame().CheckCrossTime(), c.free)
            << c.h1 << ":" << c.m1 << "-" << c.h2 << ":" << c.m2;
        // The shift lets a record start at the very moment another ends: 11:20 is searched as
        // 11:20:03, past the end at 11:20. A start at 11:19 becomes 11:19:03 and still crosses.
        EXPECT_NE(panel->Frame().LastCheckSQL.Text().find(
                      rtl::FormatDateTime("yyyymmdd hh:nn:ss", rtl::IncSecond(At(c.h1, c.m1), 3))),
                  std::string::npos)
            << "the begin moved by 3 seconds";
        panel->CancelClick(nullptr);
    }
    // the record itself does not cross itself
    Open(2, kExisting);
    panel->Frame().clExpressInsRec->Post();
    EXPECT_TRUE(panel->Frame().CheckCrossTime());
    // The result is 1 when the record fits the working day, as 11:00-11:20 does in 09:00-18:00.
    EXPECT_EQ(panel->Frame().CheckDoctorWorkTime(), 1);
}

TEST_F(RecordPanelTest, AFailedInsertKeepsThePanelOpenAndTellsNobody) {
    Notify(true, true, true);
    // The key is already made at opening, long before the insert, which is why another row can
    // take it in between.
    NewRecord(12, 0, 12, 30);
    // another workstation wrote a row with the same key meanwhile
    Exec("insert into dbo.repl_mkrtu_record_to_priem (idrrr, idglobal_clinic, iddoctor, dtbeg, dtend) values "
         "('" +
         panel->Frame().RecordId + "', '" + kClinic + "', 6, '20261216 08:00', '20261216 08:10')");
    // The row in the way belongs to doctor 6 at 08:00, so neither the crossing check nor the
    // working-time check stops this OK; the insert itself fails on the key.
    Ok();
    ASSERT_FALSE(dialogs.Texts().empty());
    EXPECT_NE(dialogs.Texts().back().find(". Не могу вставить запись! из-за Ошибки, с сообщением : "),
              std::string::npos);
    EXPECT_TRUE(panel->Visible()) << "the data stays for another try";
    EXPECT_EQ(Field("client_fio").AsString(), "O'Brien Иван");
    EXPECT_EQ(smsGate.RequestCount() + TelegramSends() + messenger.RequestCount(), 0u);
    EXPECT_EQ(Scalar("select count(*) from dbo.mkkvo_messages"), "0");
    // A reload belongs to closing, and the panel is still open.
    EXPECT_EQ(refreshed, 0);
}

// Runs two edits on the same row, a plain one and a transfer, with both of the doctor's channels
// off and the client's on.
TEST_F(RecordPanelTest, EditWritesTheSameRowAndOnlyATransferTellsTheClient) {
    Notify(false, false, true);
    Open(2, kExisting);
    EXPECT_EQ(panel->Frame().lbLastChangeValue->Caption(), "01.12.2026 10:15:30") << "the previous writing";
    EXPECT_EQ(panel->Frame().StatusBar1->Panel(Tfr_ExpressRecClient::paneStatus)->Text(),
              "Предварительная запись");
    Field("pet_info").SetAsString("кошка Мурка, прививка");
    Ok();
    EXPECT_FALSE(panel->Visible());
    EXPECT_EQ(Count("1=1"), 1);
    EXPECT_EQ(Scalar("select pet_info from dbo.repl_mkrtu_record_to_priem"), "кошка Мурка, прививка");
    EXPECT_EQ(Scalar("select count(*) from dbo.mkkvo_messages"), "0")
        << "no client message without a transfer";
    // The subscribers' outbox gets its row although both of the doctor's switches are off.
    // Operation 2 stands for a change, next to 1 for a new record and 3 for a deletion.
    EXPECT_EQ(Scalar("select count(*) from dbo.mkrt_telegram_outbox where idOperation = 2"), "1");

    // a transfer to another doctor of the clinic updates the same row and queues kind 11
    Exec("insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, IDDoctor, NameDoc) values (newid(), "
         "'" +
         std::string(kClinic) + "', 6, N'Иванова И.И.')");
    // The new doctor needs working hours at 11:00 as well; without them the working-time question
    // could come up, and no answer is scripted for it.
    Exec("insert into dbo.repl_AAV_LISTGWORK (idr, idglobal_Clinic, IDDoctor, DTBeg, DTEnd) values (newid(), "
         "'" +
         std::string(kClinic) + "', 6, '20261216 09:00', '20261216 18:00')");
    // Transfer mode is set before the opening, which then frees the doctor's list and locks the
    // client's name.
    panel->Frame().SetTransferMode(true);
    Open(2, kExisting);
    EXPECT_TRUE(panel->Frame().lcbDoctor->Enabled());
    EXPECT_FALSE(panel->Frame().edClientFio->Enabled());
    // Selecting by name writes the doctor's number into the row, as the next line checks.
    panel->Frame().lcbDoctor->SelectItem(panel->Frame().lcbDoctor->Items().IndexOf("Иванова И.И."));
    EXPECT_EQ(Field("iddoctor").AsInteger(), 6);
    Ok();
    EXPECT_FALSE(panel->Visible());
    EXPECT_EQ(Count("1=1"), 1) << "never a new row";
    EXPECT_EQ(Scalar("select iddoctor from dbo.repl_mkrtu_record_to_priem"), "6");
    EXPECT_EQ(Scalar("select count(*) from dbo.mkkvo_messages where idKindMessage = 11"), "1");
    // The peer counts from the start of the test, so a single request also shows that the plain
    // edit before sent nothing.
    ASSERT_EQ(messenger.RequestCount(), 1u);
    EXPECT_NE(messenger.Requests()[0].Body.find("phone=79005554433"), std::string::npos);
}

TEST_F(RecordPanelTest, DeletionQueuesKindThreeWhileTheRowExistsAndTellsAfterwards) {
    Notify(true, true, true);
    Open(3, kExisting);
    // Deletion is confirmed with this button and ApplyClick; the OK button is hidden, so the
    // saving path cannot be taken by mistake.
    EXPECT_TRUE(panel->Form()->rzBtnSet->Visible());
    EXPECT_EQ(panel->Form()->rzBtnSet->Caption(), "Удалить");
    EXPECT_FALSE(panel->Form()->rzBtnOk->Visible());
    EXPECT_TRUE(panel->Form()->rzBtnCancel->Visible());
    EXPECT_FALSE(panel->Frame().pnlEdit->Enabled()) << "read-only";
    EXPECT_EQ(Field("client_fio").AsString(), "Сидорова");

    // The order inside matters: the client's message needs the name, time and phone of the row, so
    // it is queued before the delete, and the sending follows once the row is gone.
    panel->ApplyClick(nullptr);
    EXPECT_FALSE(panel->Visible());
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(Count("1=1"), 0);
    // the client's message was built from the row before it went
    EXPECT_EQ(Scalar("select txtMessage from dbo.mkkvo_messages where idKindMessage = 3")
                  .rfind("Ваша запись на прием 16.12.2026 в 11:00 отменена.", 0),
              0u);
    EXPECT_NE(Scalar("select txtMessage from dbo.mkrt_telegram_outbox where idOperation = 3")
                  .find("Отменена запись"),
              std::string::npos);
    ASSERT_EQ(smsGate.RequestCount(), 1u);
    EXPECT_NE(smsGate.Requests()[0].Body.find("Отменена запись на прием: 16.12.2026 11:00, Сидорова"),
              std::string::npos);
    EXPECT_EQ(TelegramSends(), 1u);
    // The phone comes from the deleted record, so it must have been read before the deletion.
    ASSERT_EQ(messenger.RequestCount(), 1u);
    EXPECT_NE(messenger.Requests()[0].Body.find("phone=79005554433"), std::string::npos);
}

// The outbox entry, the client's message and the delete form one transaction. If one step fails,
// the row stays and the outside channels, which cannot be rolled back, must not have been used.
TEST_F(RecordPanelTest, AFailedDeletionIsShownAndNobodyIsTold) {
    Notify(true, true, true);
    Open(3, kExisting);
    // a step of the deletion's transaction fails: the subscribers' outbox is gone
    Exec("drop table dbo.mkrt_telegram_outbox");
    panel->ApplyClick(nullptr);
    // Stops the test here if no box came, since back() on an empty list is undefined.
    ASSERT_FALSE(dialogs.Texts().empty());
    EXPECT_EQ(dialogs.Texts().back().rfind("Запись не удалена: ", 0), 0u) << dialogs.Texts().back();
    EXPECT_EQ(Count("1=1"), 1) << "the record stays";
    EXPECT_EQ(Scalar("select count(*) from dbo.mkkvo_messages"), "0") << "the client's message rolled back";
    EXPECT_EQ(smsGate.RequestCount() + TelegramSends() + messenger.RequestCount(), 0u);
}

TEST_F(RecordPanelTest, CancellingANewRecordLeavesNoRow) {
    NewRecord(12, 0, 12, 30);
    panel->CancelClick(nullptr);
    EXPECT_FALSE(panel->Visible());
    EXPECT_EQ(refreshed, 1);
    // The pending insert has to be given up, not just hidden; a dataset left in insert state would
    // carry the row into the next opening.
    EXPECT_EQ(panel->Frame().clExpressInsRec->State(), data::TDataSetState::dsBrowse);
    EXPECT_EQ(Count("1=1"), 1);
}

// The doctor still has his Telegram user, but the Telegram message also depends on the mobile
// number, so both channels refuse with a box of their own. The record is saved all the same and
// the panel closes.
TEST_F(RecordPanelTest, DoctorWithoutMobileNumberGetsBothBoxes) {
    Exec("update dbo.repl_mkuser set MobPhone = NULL where IDDoctor = 5");
    Notify(true, true, false);
    NewRecord(12, 0, 12, 30);
    Ok();
    EXPECT_FALSE(panel->Visible());
    const auto texts = dialogs.Texts();
    // The boxes are read from the end of the list, which needs at least two; the SMS refusal comes
    // before the Telegram one.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], "SMS не отправлено, так как у врача нет мобильного номера!");
    EXPECT_EQ(texts.back(), "Сообщение не отправлено, так как у врача нет мобильного номера!");
    EXPECT_EQ(smsGate.RequestCount() + TelegramSends(), 0u);
}

// Coming and not coming change only the code, to 11 or 32, and add a history line, while the
// record status stays preliminary. Confirmation changes the status as well.
TEST_F(RecordPanelTest, StatusChangesOfTheReceptionDesk) {
    struct Case {
        const char* what;
        std::function<void()> run;
        std::string code, status, history;
    } cases[] = {
        {"came", [this] { common::SetClientCame(*work, kExisting); }, "11",
         "{C33F3983-8003-4BC2-A415-C268FB469DEA}", "Клиент пришел"},
        {"did not come", [this] { common::SetClientNotCame(*work, kExisting); }, "32",
         "{C33F3983-8003-4BC2-A415-C268FB469DEA}", "Клиент не пришел"},
    };
    for (const auto& c : cases) {
        c.run();
        EXPECT_EQ(Scalar("select codestatus from dbo.mkrtu_record_to_priem"), c.code) << c.what;
        EXPECT_EQ(Scalar("select id_recordstatus from dbo.repl_mkrtu_record_to_priem"), c.status) << c.what;
        // Takes the latest history line; the name as second sort key keeps the choice fixed when
        // two lines share the same time.
        EXPECT_EQ(Scalar("select top 1 NameSost from dbo.repl_mkrtu_record_history order by dtChangeSost "
                         "desc, NameSost"),
                  c.history)
            << c.what;
        // Clears the code and the history, so the second case cannot pass on what the first one
        // left behind.
        Exec("update dbo.repl_mkrtu_record_to_priem set codestatus = NULL");
        Exec("delete from dbo.repl_mkrtu_record_history");
    }
    common::TOperator op(nullptr);
    op.SetIdGlobalClinic(kClinic);
    op.SetIDDoctor(107);
    // Drops the commands recorded so far, so that front() below is the first one ConfirmRecord
    // sends.
    connection.proxy->commandTexts.clear();
    common::ConfirmRecord(*work, kExisting, op);
    ASSERT_FALSE(connection.proxy->commandTexts.empty());
    const std::string confirm = connection.proxy->commandTexts.front();
    EXPECT_EQ(Scalar("select codestatus from dbo.vsh_repl_mkrtu_record_to_priem"), "2");
    EXPECT_EQ(Scalar("select id_recordstatus from dbo.repl_mkrtu_record_to_priem"),
              "{DFD94AB6-7019-4880-BCE0-61BBC8CC4CDE}");
    EXPECT_EQ(Scalar("select NameSost from dbo.repl_mkrtu_record_history"), "Запись подтверждена клиентом");
    // The operator's 107, given through SetIDDoctor, and his clinic reach the server as
    // assignments inside the command's text.
    EXPECT_NE(confirm.find("set @idOperator=107;"), std::string::npos);
    EXPECT_NE(confirm.find(std::string("set @idglobal_Clinic='") + kClinic + "';"), std::string::npos);
}

} // namespace
