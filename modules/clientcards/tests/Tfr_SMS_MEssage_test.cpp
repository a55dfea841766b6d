// The SMS of a client: the consent and the signature, the counter, a template replacing the text, the
// send through the gateway client to a recording gateway on loopback, and a send the settings refuse.

#include "CardWindowFixture.h"

#include "modules/clientcards/card/Tfr_SMS_MEssage.h"

#include "common/reception/SMSConnect.h"

#include "data/TClientDataSet.h"
#include "net/HttpPeer.h"
#include "textfit/TextFit.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using clientcards::Tfr_listClientaSMS;
using clientcards::Tfr_SMS_MEssage;
using clientcards::Tfr_sms_shablones;

// The fixture points the SMS settings at a local gateway that records requests, and stores three
// clients who differ in consent and number. List() loads a client's messages; its CreateMessage
// opens the message window, which the tests handle from inside the modal call. The signature and
// the number travel from the list to that window, and a send ends as a request in gate.
class SmsCardTest : public clientcards::testing::CardWindowTest {
protected:
    netpeer::HttpPeer gate;
    void SetUp() override {
        CardWindowTest::SetUp();
        // The address is taken from the running peer, so sends reach it and can be read back from
        // gate.Requests().
        Settings({{"SMPSW", "pw"}, {"SMUSR", "clinic"}, {"SMSER", gate.Url("/api")}, {"SMSW", "1"}, {"SMSLF", "1"},
                  {"SMCH1", "Vet"}, {"SMAL1", "0"}, {"SMUS1", "0"}, {"SMDL1", "0"}});
        Exec("insert into dbo.repl_mkrt_sms_params (idglobal_clinic, iddo, ndo) values (" + Clinic() + ", 2, N'/send')");
        // CL1's number is stored with spaces around it, which the message window must trim. CL2
        // has a number but no consent, CL3 consent but no number.
        Exec("insert into dbo.repl_Clients (idglobal_clinic, ID_CLIENT, FAMIL, tel_sot, smssend) values (" + Clinic() +
             ", 'CL1', N'Петров', N' 79001234567 ', 1), (" + Clinic() + ", 'CL2', N'Сидоров', N'79007654321', 0), (" +
             Clinic() + ", 'CL3', N'Без номера', null, 1)");
        // Both names are filled so that the signature has something to fall back to when the first
        // is removed.
        Exec("update dbo.repl_listfilials set sms_podpis=N'Клиника', ShName=N'Кл' where idglobal_Clinic=" + Clinic());
    }
    void Settings(const std::vector<std::pair<std::string, std::string>>& values) {
        for (const auto& [code, value] : values) {
            // Deleting before inserting lets a test call Settings again for one code and keep the
            // rest as SetUp left them.
            Exec("delete from dbo.mk_params where idpar = '" + code + "'");
            Exec("insert into dbo.mk_params (idpar, valpar) values ('" + code + "', N'" + value + "')");
        }
    }
    // Connection, client and clinic are set before LoadSmsList, which needs them. The list has no
    // owner, so the returned pointer alone keeps it alive.
    std::unique_ptr<Tfr_listClientaSMS> List(const char* client) {
        auto list = std::make_unique<Tfr_listClientaSMS>(nullptr);
        list->SqlWork().SetRemoteServer(&connection);
        list->ClientCode = client;
        list->ClinicKey = kClinic;
        list->LoadSmsList();
        return list;
    }
};

// In the card's pop-up window, which takes the list's own size, every column title shows whole under the
// real fonts, the last one inside the grid's edge.
TEST_F(SmsCardTest, TheListShowsEveryColumnTitleWholeInItsWindow) {
    textfit::RealFonts fonts;
    vcl::TForm window(nullptr);
    window.SetBorderStyle(vcl::bsNone);
    auto* list = new Tfr_listClientaSMS(&window);
    list->SetParent(&window);
    list->SqlWork().SetRemoteServer(&connection);
    list->ClientCode = "CL1";
    list->ClinicKey = kClinic;
    list->LoadSmsList();
    // The window takes the list's own size before the list is aligned to fill it. Aligned first,
    // the list would take the window's size and its own would be lost.
    window.SetClientWidth(list->Width());
    window.SetClientHeight(list->Height());
    list->SetAlign(vcl::alClient);
    window.Show();
    const auto report = textfit::CutCaptions(window);
    EXPECT_TRUE(report.cut.empty()) << textfit::Describe(report.cut);
}

TEST_F(SmsCardTest, OnlyAClientWithConsentAndANumberGetsAMessageWindow) {
    struct Case {
        const char* client;
        bool window;
    } cases[] = {{"CL1", true}, {"CL2", false}, {"CL3", false}, {"CL9", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client);
        vcl::TDialogScript script;
        int shown = 0;
        // A handler is registered only where a window is expected; for the other clients the
        // counter must stay at 0. CL9 is not stored at all and must be turned down like the two
        // without consent or number.
        if (c.window)
            script.OnModal("", [&](vcl::TCustomForm& form) {
                ++shown;
                EXPECT_EQ(form.Caption(), "Создание SMS сообщения");
                auto* m = vcl::FindAs<Tfr_SMS_MEssage>(form, "fr_SMS_MEssage");
                ASSERT_NE(m, nullptr);
                EXPECT_EQ(m->lbNumber->Caption(), "79001234567");
                EXPECT_EQ(m->lbSignature->Caption(), "Клиника");
                // Cancelling closes the window without sending, so the loop can go on to the next
                // client.
                form.SetModalResult(vcl::mrCancel);
            });
        auto list = List(c.client);
        list->CreateMessage();
        EXPECT_EQ(shown, c.window ? 1 : 0);
        EXPECT_EQ(script.Problems(), "");
    }
}

TEST_F(SmsCardTest, TheSignatureFallsBackAndTheCounterAddsIt) {
    auto list = List("CL1");
    list->LoadSignature();
    EXPECT_EQ(list->Signature, "Клиника");
    // The signature is sms_podpis, then ShName, then a fixed default; each step empties one source
    // and reloads.
    Exec("update dbo.repl_listfilials set sms_podpis=null where idglobal_Clinic=" + Clinic());
    list->LoadSignature();
    EXPECT_EQ(list->Signature, "Кл");
    Exec("update dbo.repl_listfilials set ShName=null where idglobal_Clinic=" + Clinic());
    list->LoadSignature();
    EXPECT_EQ(list->Signature, Tfr_listClientaSMS::kDefaultSignature);
    // With the function gone the lookup itself fails, and the signature must still come out as a
    // usable word rather than an error.
    Exec("drop function dbo.repl_fn_tab_listClinic");
    list->LoadSignature();
    EXPECT_EQ(list->Signature, "ветклиника");

    Tfr_SMS_MEssage m(nullptr);
    m.Signature = "Клиника";
    // The count is in letters, not bytes: "Клиника" is 7, though it takes 14 bytes in UTF-8. With
    // "abc" it becomes 3 + 7 = 10.
    EXPECT_EQ(m.CharacterCount(), 7);
    m.SetMessageText("abc");
    EXPECT_EQ(m.lbCount->Caption(), "10");
    // the frame's own caption is not the message
    m.SetCaption("Создание SMS сообщения");
    EXPECT_EQ(m.Caption(), "Создание SMS сообщения");
    EXPECT_EQ(m.lbCount->Caption(), "10");
}

TEST_F(SmsCardTest, ATemplateReplacesTheTextAndTheSendGoesThroughTheGateway) {
    Exec("insert into dbo.cfg_sms_shablones (id_sms_shablone, name_sms_shablone, text_sms_shablone) values "
         "(newid(), N'Прививка', N'Пора на прививку. ')");
    vcl::TDialogScript script;
    bool done = false;
    // This handler runs inside CreateMessage below, while the window is open, so the whole
    // exchange happens before that call returns.
    script.OnModal("", [&](vcl::TCustomForm& form) {
        auto* m = vcl::FindAs<Tfr_SMS_MEssage>(form, "fr_SMS_MEssage");
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->btnSend->Enabled());
        m->SetMessageText("черновик");
        m->ToggleTemplates();
        EXPECT_EQ(m->lbTemplates->Caption(), "ВЕРНУТЬСЯ К СООБЩЕНИЮ");
        EXPECT_FALSE(m->pnWriting->Visible());
        // Choosing takes the current template, puts its text in place of the draft and returns to
        // the writing panel by itself.
        m->Templates->Choose();
        EXPECT_FALSE(m->ShowingTemplates);
        EXPECT_EQ(m->lbTemplates->Caption(), "ВЫБРАТЬ ИЗ ШАБЛОНОВ");
        // A search limited to position 0 tests how the text begins, so a draft left in front of
        // the template would fail.
        EXPECT_EQ(m->mmText->Lines().Text().rfind("Пора на прививку. ", 0), 0u);
        m->btnSendClick();
        EXPECT_EQ(form.ModalResult(), vcl::mrOk);
        // A failed ASSERT in the handler leaves only the handler, so this flag tells the test that
        // it ran to its end.
        done = true;
    });
    auto list = List("CL1");
    list->CreateMessage();
    ASSERT_TRUE(done);
    ASSERT_EQ(gate.Requests().size(), 1u);
    // The request path joins the "/api" of the settings with the "/send" stored for the clinic.
    EXPECT_EQ(gate.Requests()[0].Target, "/api/send");
    EXPECT_NE(gate.Requests()[0].Body.find("<to number='79001234567'>"), std::string::npos);
    EXPECT_NE(gate.Requests()[0].Body.find("Пора на прививку. "), std::string::npos);
    // The signature must stand directly before the closing tag, that is, at the very end of the
    // message.
    EXPECT_NE(gate.Requests()[0].Body.find("Клиника</text>"), std::string::npos) << gate.Requests()[0].Body;
    EXPECT_EQ(script.Problems(), "");
}

// The settings are read when the window opens: a refused send is disabled before the first press.
TEST_F(SmsCardTest, ASendTheSettingsRefuseIsDisabledFromTheStart) {
    // Changes this one setting before the window is opened, because the window decides on the
    // button as it opens.
    Settings({{"SMSLF", "0"}});
    vcl::TDialogScript script;
    bool done = false;
    script.OnModal("", [&](vcl::TCustomForm& form) {
        auto* m = vcl::FindAs<Tfr_SMS_MEssage>(form, "fr_SMS_MEssage");
        ASSERT_NE(m, nullptr);
        EXPECT_FALSE(m->btnSend->Enabled());
        m->SetMessageText("abc");
        // The handler is called directly, past the disabled button, and must still send nothing.
        m->btnSendClick();
        done = true;
    });
    auto list = List("CL1");
    list->CreateMessage();
    EXPECT_TRUE(done);
    EXPECT_TRUE(gate.Requests().empty());
    EXPECT_EQ(script.Problems(), "");
}

// The templates' edit panel: a new template left by "Отмена" is never written, the next one is; an edit
// is written over its row; a deletion asks first; the grid is disabled while the panel shows.
TEST_F(SmsCardTest, TemplatesAreAddedEditedAndDeletedAndACancelledOneIsNeverWritten) {
    vcl::TDialogScript script;
    Tfr_sms_shablones t(nullptr);
    t.RemoteServer = &connection;
    t.LoadTemplates();
    // Reads the table itself rather than the frame's data set, so a template that only shows in
    // the grid is not taken for a written one.
    auto templates = [this] {
        data::TClientDataSet ds;
        work->OpenQuery("select name_sms_shablone + '=' + text_sms_shablone from dbo.cfg_sms_shablones "
                        "order by name_sms_shablone",
                        "clTemplatesOfTest", ds);
        std::vector<std::string> out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out.push_back(ds.Fields()[0].AsString());
        return out;
    };
    using V = std::vector<std::string>;

    t.btnAdd->Click();
    EXPECT_TRUE(t.pnEdit->Visible());
    EXPECT_FALSE(t.DBGridEh1->Enabled());
    EXPECT_FALSE(t.RzToolbar1->Enabled());
    t.edTheme->SetText("Черновик");
    t.mmTemplate->SetText("не отправлять");
    t.btnCancelEdit->Click();
    EXPECT_FALSE(t.pnEdit->Visible());
    EXPECT_TRUE(t.DBGridEh1->Enabled());
    t.btnAdd->Click();
    // The abandoned draft must not come back in the fields of the next new template.
    EXPECT_EQ(t.edTheme->Text(), "");
    t.edTheme->SetText("Прививка");
    // The quotes in the text check that it reaches the table unchanged and does not break the
    // statement.
    t.mmTemplate->SetText("Пора на прививку, 'завтра'");
    t.btnSave->Click();
    EXPECT_FALSE(t.pnEdit->Visible());
    // A single row also shows that the cancelled draft was not saved along with this one.
    EXPECT_EQ(templates(), (V{"Прививка=Пора на прививку, 'завтра'"}));
    EXPECT_EQ(t.Templates().RecordCount(), 1);

    t.btnEdit->Click();
    EXPECT_EQ(t.edTheme->Text(), "Прививка");
    t.mmTemplate->SetText("Ждём вас");
    t.btnSave->Click();
    EXPECT_EQ(templates(), (V{"Прививка=Ждём вас"}));

    // The first answer is No and must keep the row; the second, to the same question, is Yes and
    // removes it.
    script.Answer("Вы действительно хотите удалить запись?", vcl::mrNo);
    t.btnDelete->Click();
    EXPECT_EQ(templates().size(), 1u);
    script.Answer("Вы действительно хотите удалить запись?", vcl::mrYes);
    t.btnDelete->Click();
    EXPECT_EQ(templates(), V{});
    EXPECT_EQ(t.Templates().RecordCount(), 0);
    // nothing to edit: the panel hides again
    t.btnEdit->Click();
    EXPECT_FALSE(t.pnEdit->Visible());
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(SmsCardTest, ADoubleClickOnATemplateReplacesTheMessagesText) {
    Exec("insert into dbo.cfg_sms_shablones (id_sms_shablone, name_sms_shablone, text_sms_shablone) values "
         "(newid(), N'Прививка', N'Пора на прививку.')");
    Tfr_SMS_MEssage m(nullptr);
    m.RemoteServer = &connection;
    m.SetMessageText("черновик");
    m.ToggleTemplates();
    // Calls the grid's own event handler, which must do the same as choosing the template: fill in
    // the text and close the template view.
    m.Templates->DBGridEh1->OnDblClick(m.Templates->DBGridEh1);
    EXPECT_FALSE(m.ShowingTemplates);
    EXPECT_TRUE(m.pnWriting->Visible());
    EXPECT_EQ(m.mmText->Text(), "Пора на прививку.");
    // No signature was set on this window, so the count is that of the text alone, 17 characters.
    EXPECT_EQ(m.CharacterCount(), 17);
}

TEST_F(SmsCardTest, TheListsHintIsTheTextOfTheCurrentMessage) {
    Exec("insert into dbo.mkrt_sms_all (idsms, idglobal_clinic, id_clienta, TelNom, IDRAS, textofsms, "
         "dt_send) values "
         "(newid(), " +
         Clinic() + ", 'CL1', N'79001234567', 2, N'Второе', '20260302'), (newid(), " + Clinic() +
         ", 'CL1', N'79001234567', 2, N'Первое', '20260301')");
    auto list = List("CL1");
    ASSERT_EQ(list->Messages().RecordCount(), 2);
    EXPECT_EQ(list->DBGridEh1->Hint(), "Второе");
    // Moving the cursor is enough to change the hint; nothing is reloaded in between.
    list->Messages().Next();
    EXPECT_EQ(list->DBGridEh1->Hint(), "Первое");
}

} // namespace
