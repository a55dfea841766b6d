// The express record frame's own behaviour: literals of the write, the status pane and the notification
// panes, the searches, copy and paste of the phone, the message history; and the journal entries the
// day grid loads beside the records.

#include "common/schedule/TClientRecords.h"
#include "common/schedule/Tfr_ExpressRecClient.h"
#include "common/schedule/Tmkrt_ResultOfSearch.h"
#include "common/tests/ExecutorFixture.h"

#include "data/Fields.h"
#include "data/TClientDataSet.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "vcl/Clipbrd.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace {

using common::Tfr_ExpressRecClient;

TEST(ExpressRecLiterals, EveryFieldTypeOfTheRecordWritesItsLiteral) {
    data::TClientDataSet ds;
    auto& defs = ds.FieldDefs();
    defs.Add("s", data::TFieldType::ftWideString, 50);
    defs.Add("m", data::TFieldType::ftMemo);
    defs.Add("g", data::TFieldType::ftGuid, 38);
    defs.Add("i", data::TFieldType::ftInteger);
    defs.Add("b", data::TFieldType::ftBoolean);
    defs.Add("f", data::TFieldType::ftFloat);
    defs.Add("c", data::TFieldType::ftCurrency);
    defs.Add("d", data::TFieldType::ftDateTime);
    defs.Add("n", data::TFieldType::ftInteger);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("s").SetAsString("O'Brien");
    ds.FieldByName("m").SetAsString("строка 1\r\n'две'");
    ds.FieldByName("g").SetAsString("{C33F3983-8003-4BC2-A415-C268FB469DEA}");
    ds.FieldByName("i").SetAsInteger(-42);
    ds.FieldByName("b").SetAsBoolean(true);
    ds.FieldByName("f").SetAsFloat(1.25);
    ds.FieldByName("c").SetAsCurrency(rtl::Currency::FromString("1234.5"));
    ds.FieldByName("d").SetAsDateTime(
        rtl::TDateTime(rtl::EncodeDate(2026, 12, 16).Value() + rtl::EncodeTime(9, 5, 7, 30).Value()));
    const std::pair<const char*, std::string> cases[] = {
        {"s", "'O''Brien'"},
        {"m", "'строка 1\r\n''две'''"},
        {"g", "'{C33F3983-8003-4BC2-A415-C268FB469DEA}'"},
        {"i", "-42"},
        {"b", "1"},
        {"f", "1.25"},
        {"c", "1234.5"},
        {"d", "'20261216 09:05:07.030'"},
        {"n", "NULL"},
    };
    for (const auto& [name, literal] : cases)
        EXPECT_EQ(Tfr_ExpressRecClient::FieldToSQLLiteral(ds.FieldByName(name)), literal) << name;
}

TEST(ExpressRecSearch, BlanksBecomeWildcardsAndQuotesAreDoubled) {
    EXPECT_EQ(Tfr_ExpressRecClient::FindClientsSQL("", ""), "");
    const std::string both = Tfr_ExpressRecClient::FindClientsSQL("Иванов Пётр", "900 12");
    EXPECT_NE(both.find(" where dbo.fn_getClientFio(ID_Client) like '%Иванов%Пётр%' and "
                        "dbo.fn_getphones(ID_Client) like '%900%12%'"),
              std::string::npos)
        << both;
    const std::string quoted = Tfr_ExpressRecClient::FindClientsSQL("O'Brien'; drop table Clients --", "");
    EXPECT_NE(quoted.find("like '%O''Brien'';%drop%table%Clients%--%'"), std::string::npos) << quoted;
    EXPECT_EQ(quoted.find("fn_getphones(ID_Client) like"), std::string::npos) << "no phone, no condition";
}

class ExpressRecFrameTest : public common::testing::ExecutorTest {
protected:
    vcl::TDialogScript dialogs;
    std::unique_ptr<vcl::TForm> host;
    Tfr_ExpressRecClient* frame = nullptr;

    void SetUp() override {
        ExecutorTest::SetUp();
        dialogs.SetAcceptPlainMessages(true);
        host = std::make_unique<vcl::TForm>(nullptr);
        frame = new Tfr_ExpressRecClient(host.get());
        frame->SetRemoteServer(&connection);
        host->Show();
    }
    void TearDown() override {
        host.reset();
        EXPECT_EQ(dialogs.Problems(), "");
        ExecutorTest::TearDown();
    }
    // The record's dataset over one row of the record table, being edited.
    void EditRow(const std::string& status, bool realCard = false) {
        auto& r = *frame->clExpressInsRec;
        work->OpenQuery("select * from dbo.vsh_repl_mkrtu_record_to_priem", "clRec", r);
        r.Insert();
        r.FieldByName("idrrr").SetAsString("{AAAAAAAA-1111-4222-8333-444455556666}");
        r.FieldByName("idglobal_clinic").SetAsString(kClinic);
        r.FieldByName("id_recordstatus").SetAsString(status);
        r.FieldByName("client_phone").SetAsString("+79000000000");
        frame->SetRealKart(realCard);
    }
    vcl::TStatusPanel* Pane(int i) { return frame->StatusBar1->Panel(i); }
};

TEST_F(ExpressRecFrameTest, CreationPanesAndSetters) {
    EXPECT_EQ(host->BorderStyle(), vcl::bsToolWindow) << "a plain owner form";
    EXPECT_EQ(host->Caption(), "");
    EXPECT_FALSE(frame->NoticeShown());
    EXPECT_FALSE(frame->lbNotice->Visible());
    EXPECT_EQ(Pane(Tfr_ExpressRecClient::paneSMS)->Text(), "Информирование врача Выкл");
    EXPECT_EQ(Pane(Tfr_ExpressRecClient::paneSMS)->Color(), Tfr_ExpressRecClient::kInformOffColor);
    EXPECT_EQ(Pane(Tfr_ExpressRecClient::paneDoctor)->Text(), "Вр");
    EXPECT_EQ(Pane(Tfr_ExpressRecClient::paneClient)->Text(), "Клиенту Выкл");
    EXPECT_EQ(Pane(Tfr_ExpressRecClient::paneStatus)->Text(), "Статус записи неопределен");
    EXPECT_EQ(Pane(Tfr_ExpressRecClient::paneDoctor)->ImageIndex(), 0) << "the doctor's glyph";

    frame->SetInformDoctor(true);
    EXPECT_EQ(Pane(Tfr_ExpressRecClient::paneSMS)->Text(), "Информирование врача Вкл");
    EXPECT_EQ(Pane(Tfr_ExpressRecClient::paneSMS)->Color(), vcl::TColor(0xC0FEDB));
    frame->SetNotifyDoctor(true);
    EXPECT_EQ(Pane(Tfr_ExpressRecClient::paneDoctor)->Text(), "Врачу Вкл");
    frame->SetNotifyDoctor(false);
    EXPECT_EQ(Pane(Tfr_ExpressRecClient::paneDoctor)->Text(), "Врачу Выкл");
    frame->SetNotifyClient(true);
    EXPECT_EQ(Pane(Tfr_ExpressRecClient::paneClient)->Text(), "Клиенту Вкл");

    // a double click on the client's glyph toggles the client's message
    const vcl::TRect clientPane = frame->StatusBar1->PanelRect(Tfr_ExpressRecClient::paneClient);
    vcl::TInput::DblClickAt(frame->StatusBar1, clientPane.Left + 5, 5);
    EXPECT_FALSE(frame->NotifyClient());
    EXPECT_EQ(Pane(Tfr_ExpressRecClient::paneClient)->Text(), "Клиенту Выкл");

    frame->SetRealKart(true);
    EXPECT_FALSE(frame->edClientFio->Enabled());
    EXPECT_FALSE(frame->btnPastePhone->Enabled());
    frame->SetTransferMode(true);
    EXPECT_TRUE(frame->lcbDoctor->Enabled());
    EXPECT_FALSE(frame->edPetInfo->Enabled());
    frame->SetRealKart(false);
    EXPECT_FALSE(frame->edPetInfo->Enabled()) << "a transfer keeps the client's texts locked";
    frame->SetTransferMode(false);
    EXPECT_FALSE(frame->lcbDoctor->Enabled());
    EXPECT_TRUE(frame->edPetInfo->Enabled());

    frame->ShowNotice("Отсутствует телефон!");
    EXPECT_TRUE(frame->lbNotice->Visible());
    EXPECT_EQ(frame->lbNotice->Caption(), "Отсутствует телефон!");
    EXPECT_LE(Tfr_ExpressRecClient::GetWindowsUserName().size(), 253u);
}

TEST_F(ExpressRecFrameTest, StatusPaneWithOrWithoutBraces) {
    struct Case {
        std::string status, text;
        vcl::TColor colour;
    } cases[] = {
        {"C33F3983-8003-4BC2-A415-C268FB469DEA", "Предварительная запись", 33023},
        {"{3659565B-7CFC-4F5B-85B2-BCFA134E5B06}", "Предварительная запись", 33023},
        {"dfd94ab6-7019-4880-bce0-61bbc8cc4cde", "Запись подтверждена клиентом", 9829786},
        {"{00000000-0000-0000-0000-000000000001}", "Запись подтверждена клиентом", 9829786}, // unchanged
    };
    for (const auto& c : cases) {
        EditRow(c.status);
        frame->ShowRecordStatus();
        EXPECT_EQ(Pane(Tfr_ExpressRecClient::paneStatus)->Text(), c.text) << c.status;
        EXPECT_EQ(Pane(Tfr_ExpressRecClient::paneStatus)->Color(), c.colour) << c.status;
    }
}

TEST_F(ExpressRecFrameTest, SearchByPhoneBindsTheRecordToTheChosenCard) {
    Exec("insert into dbo.Clients (ID_Client, FAMIL, tel_sot, Adress) values ('C77', N'Кузнецова Анна', "
         "N'+7 (912) 345-67-89', N'ул. Лесная, 3')");
    Exec("insert into dbo.Pacients (IDKART, ID_Client, SHORTNAME) values ('K77', 'C77', N'Рыжик')");
    struct Case {
        int answer;
        bool bound;
    } cases[] = {{vcl::mrNo, false}, {vcl::mrYes, true}};
    for (const auto& c : cases) {
        EditRow("C33F3983-8003-4BC2-A415-C268FB469DEA");
        frame->clExpressInsRec->FieldByName("client_phone").SetAsString("912 345 67");
        int rows = -1;
        std::string caption;
        frame->RunModalForm = [&](vcl::TForm& form) {
            auto* list =
                dynamic_cast<common::Tmkrt_ResultOfSearch*>(form.FindComponent("mkrt_ResultOfSearch"));
            ASSERT_NE(list, nullptr);
            rows = list->clLoadData->RecordCount();
            caption = list->ListCaption();
            dialogs.Answer("Внести данного клиента в запись?", c.answer);
            list->ConfirmChoice();
        };
        frame->SearchByPhone();
        EXPECT_EQ(rows, 1);
        EXPECT_EQ(caption, "Результат поиска по номеру телефона");
        auto& r = *frame->clExpressInsRec;
        EXPECT_EQ(frame->IsRealKart(), c.bound);
        EXPECT_EQ(r.FieldByName("idKart").AsString(), c.bound ? "K77" : "");
        EXPECT_EQ(r.FieldByName("client_fio").AsString(), c.bound ? "Кузнецова Анна" : "");
        EXPECT_EQ(r.FieldByName("client_phone").AsString(), "912 345 67") << "the typed phone stays";
        if (c.bound) {
            EXPECT_EQ(r.FieldByName("idglobal_clinic_Kart").AsString(), kClinic);
            EXPECT_EQ(frame->PetInfo(), r.FieldByName("pet_info").AsString());
        }
        r.Cancel();
    }
}

TEST_F(ExpressRecFrameTest, PasteAndCopyOfThePhone) {
    vcl::Clipboard().SetAsText("+79990001122");
    frame->RunModalForm = [](vcl::TForm& form) { form.SetModalResult(vcl::mrCancel); };
    EditRow("C33F3983-8003-4BC2-A415-C268FB469DEA", true);
    frame->PastePhone();
    EXPECT_EQ(frame->clExpressInsRec->FieldByName("client_phone").AsString(), "+79000000000")
        << "a record bound to a card takes no pasted phone";
    frame->clExpressInsRec->Cancel();
    EditRow("C33F3983-8003-4BC2-A415-C268FB469DEA", false);
    frame->PastePhone();
    EXPECT_EQ(frame->clExpressInsRec->FieldByName("client_phone").AsString(), "+79990001122");
    frame->clExpressInsRec->FieldByName("client_phone").SetAsString("+78880001122");
    frame->CopyPhone();
    EXPECT_EQ(vcl::Clipboard().AsText(), "+78880001122");
    EXPECT_EQ(dialogs.Texts().back(), "Номер скопирован в буфер");
}

TEST_F(ExpressRecFrameTest, ClientsByNameAndPhoneFillTheRecord) {
    Exec("insert into dbo.Clients (ID_Client, FAMIL, tel_sot) values ('C1', N'Иванов Пётр Ильич', "
         "N'+79001112233'), "
         "('C2', N'Иванова Мария', N'+79004445566'), ('C3', N'Пётр Иванов', N'+79007778899')");
    EditRow("C33F3983-8003-4BC2-A415-C268FB469DEA");
    frame->cbSearch->SetChecked(true);
    EXPECT_TRUE(frame->gridFind->Visible());
    frame->edClientFio->SetText("Иванов Пётр");
    frame->edClientPhone->SetText("");
    int key = vcl::VK_RETURN;
    frame->NameKeyDown(key);
    ASSERT_TRUE(frame->clSFfindMe->Active());
    ASSERT_EQ(frame->clSFfindMe->RecordCount(), 1) << "both words in that order";
    EXPECT_EQ(frame->clSFfindMe->FieldByName("FIO").AsString(), "Иванов Пётр Ильич");
    frame->gridFindDblClick(nullptr);
    EXPECT_EQ(frame->clExpressInsRec->FieldByName("client_fio").AsString(), "Иванов Пётр Ильич");
    EXPECT_EQ(frame->clExpressInsRec->FieldByName("client_phone").AsString(), "+79001112233");
}

TEST_F(ExpressRecFrameTest, MessageHistoryOfTheRecord) {
    const std::string id = "{AAAAAAAA-1111-4222-8333-444455556666}";
    Exec(
        "insert into dbo.mkkvo_messages (idMessage, idglobal_clinic, idrrr, idKindMessage, dtMessage, Phone, "
        "txtMessage, idMessSystem) values (newid(), '" +
        std::string(kClinic) + "', '" + id +
        "', 1, '20261216 09:00', N'+79001234567', N'Вы записаны', N'WhatsApp'), (newid(), '" + kClinic +
        "', '{BBBBBBBB-1111-4222-8333-444455556666}', 1, '20261216 09:00', N'+7', N'другая', N'WhatsApp')");
    frame->RecordId = id;
    std::vector<std::string> titles;
    int rows = -1;
    std::string caption;
    frame->RunModalForm = [&](vcl::TForm& form) {
        caption = form.Caption();
        auto* list = dynamic_cast<common::Tmkrt_MessageHistory*>(form.FindComponent("mkrt_MessageHistory"));
        ASSERT_NE(list, nullptr);
        rows = list->clLoadData->RecordCount();
        for (int i = 0; i < list->DBGridEh1->ColumnCount(); ++i)
            titles.push_back(list->DBGridEh1->Columns(i).TitleCaption());
        EXPECT_FALSE(list->RzToolButton1->Visible());
    };
    // a click on the pane "История сообщений"
    const vcl::TRect pane = frame->StatusBar1->PanelRect(Tfr_ExpressRecClient::paneMessages);
    vcl::TInput::ClickAt(frame->StatusBar1, pane.Left + 5, 5);
    EXPECT_EQ(caption, "История сообщений по записи на прием");
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Дата и время сообщения", "Телефон", "Текст сообщения", "Система"}));
}

TEST_F(ExpressRecFrameTest, RecordHistoryThenTheLastCheckOnTheClipboard) {
    const std::string id = "{AAAAAAAA-1111-4222-8333-444455556666}";
    Exec("insert into dbo.repl_mkrtu_record_history (idhist, idrrr, idglobal_clinic, dtChangeSost, NameSost) "
         "values (newid(), '" +
         id + "', '" + std::string(kClinic) + "', '20261216 09:00', N'Клиент пришел')");
    EditRow("C33F3983-8003-4BC2-A415-C268FB469DEA");
    frame->RecordId = id;
    frame->clExpressInsRec->FieldByName("IDDoctor").SetAsInteger(5);
    frame->clExpressInsRec->FieldByName("DTBEG").SetAsDateTime(rtl::EncodeDate(2026, 12, 16));
    frame->clExpressInsRec->FieldByName("DTEND").SetAsDateTime(rtl::EncodeDate(2026, 12, 16) + 0.01);
    EXPECT_TRUE(frame->CheckCrossTime());
    int rows = -1;
    std::string caption;
    frame->RunModalForm = [&](vcl::TForm& form) {
        caption = form.Caption();
        for (int i = 0; i < form.ComponentCount(); ++i)
            if (auto* list = dynamic_cast<common::Tfr_listSystemModuls*>(form.Components(i)))
                rows = list->clLoadData->RecordCount();
    };
    frame->btnHistory->Click();
    EXPECT_EQ(caption, "История записи на прием");
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(vcl::Clipboard().AsText(), frame->LastCheckSQL.Text());
    EXPECT_NE(vcl::Clipboard().AsText().find("exec dbo.prsys_raspisanie_CheckCrossTime"), std::string::npos);
}

// ---- the journal entries of the grid

TEST(ClientRecordsTest, RowsLookUpsAndChangeEvents) {
    data::TClientDataSet ds;
    for (auto [name, type] : {std::pair{"idrecz", data::TFieldType::ftString},
                              {"idclient", data::TFieldType::ftString},
                              {"IDKART", data::TFieldType::ftString},
                              {"idoper", data::TFieldType::ftInteger},
                              {"DT", data::TFieldType::ftDateTime},
                              {"DTE", data::TFieldType::ftDateTime},
                              {"PRICH", data::TFieldType::ftString},
                              {"PINFO", data::TFieldType::ftString}})
        ds.FieldDefs().Add(name, type, type == data::TFieldType::ftString ? 40 : 0);
    ds.CreateDataSet();
    const double day = rtl::EncodeDate(2026, 12, 16).Value();
    auto at = [&](int h, int m) { return rtl::TDateTime(day + rtl::EncodeTime(h, m, 0, 0).Value()); };
    ds.AppendRecord({"R1", "C1", "K1", 7, at(10, 0).Value(), rtl::Variant(), "осмотр", "кот"});
    ds.AppendRecord({"R2", "C2", "K2", 7, at(11, 0).Value(), at(11, 30).Value(), "прививка", "пёс"});
    ds.AppendRecord({"R1", "C3", "K3", 7, at(12, 0).Value(), at(12, 30).Value(), "", ""});

    common::TClientRecords records(nullptr);
    int changes = 0;
    records.OnItemChange = [&](vcl::TCollection*, vcl::TCollectionItem*) { ++changes; };
    for (ds.First(); !ds.Eof(); ds.Next())
        records.AddRecord().LoadFromRow(ds, 5);
    ASSERT_EQ(records.Count(), 3);
    EXPECT_EQ(records.Item(0).DtEnd(), rtl::IncMinute(at(10, 0), 10)) << "no end: ten minutes";
    EXPECT_EQ(records.Item(0).IdDoctor(), 5);
    EXPECT_EQ(records.Item(0).Reason(), "осмотр");
    EXPECT_EQ(records.Item(1).RecordAt(5, at(11, 30)), "R2") << "both ends included";
    EXPECT_EQ(records.Item(1).RecordAt(5, at(11, 0)), "R2");
    EXPECT_EQ(records.Item(1).RecordAt(5, at(11, 31)), "");
    EXPECT_EQ(records.Item(1).RecordAt(6, at(11, 10)), "") << "another doctor";
    EXPECT_EQ(records.GetItemByRecordCode("R1"), &records.Item(0)) << "the first of two";
    EXPECT_EQ(records.GetItemByRecordCode("R9"), nullptr);
    EXPECT_EQ(records.GetOwner(), nullptr);
    changes = 0;
    records.Item(1).SetPetInfo("пёс");
    EXPECT_EQ(changes, 0) << "an equal value assigns nothing";
    records.Item(1).SetPetInfo("пёс Бим");
    EXPECT_EQ(changes, 1);
}

} // namespace
