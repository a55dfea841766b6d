/*
 * Drives the mail frame from its fields and buttons to a real SMTP conversation over TLS, then
 * takes the received message apart. The fixture fills the database, the attachment store and the
 * certificate setting before it creates the frame, because sending draws on all three. Tests set
 * the recipient, subject, body and attachment list, start a send, and read the result from the
 * peer's record, the temp folder and the frame's log. Two ways of sending are covered: the button,
 * which turns the memo into HTML, and SendPreparedHtml, which sends markup as given. Refused sends
 * must leave the peer without a message.
 */
#include "common/foundation/SendMail.h"
#include "common/foundation/WebTls.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "net/MimeReader.h"
#include "net/NetError.h"
#include "net/SmtpPeer.h"
#include "os/Paths.h"
#include "os/TRegistry.h"
#include "server/BlobFiles.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/ListView.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <filesystem>
#include <fstream>

namespace {

using common::Tfr_SendMail;
using netpeer::MimeEntity;
using netpeer::SmtpPeer;

constexpr const char* kFile1 = "{A0000000-0000-4000-8000-000000000001}";
constexpr const char* kFile2 = "{A0000000-0000-4000-8000-000000000002}";

// The clinic's mail settings, its details, clients with cards and a document, two attached files of one
// name kept as the server keeps them, and an SMTP server with implicit TLS on loopback.
class SendMailTest : public common::testing::ExecutorTest {
protected:
    // The peer is a member, so it exists before SetUp runs and its port can be written into the
    // mail settings.
    SmtpPeer smtp{SmtpPeer::Mode::ImplicitTls, "mailer", "pw-secret"};
    vcl::TDialogScript dialogs;
    // The form owns the frame; the raw pointer below is valid only until the form is reset.
    std::unique_ptr<vcl::TForm> form;
    Tfr_SendMail* frame = nullptr;

    void SetUp() override {
        ExecutorTest::SetUp();
        Param("MLWHO", "Клиника на Садовой");
        Param("MLMYL", "clinic@example.ru");
        Param("MLSMT", "127.0.0.1");
        Param("MLUSR", "mailer");
        Param("MLPAS", "pw-secret");
        Param("MLPRT", std::to_string(smtp.Port()));
        Param("MLCOM", "ООО Садовая");
        // An empty value here means no default copy address, which the recipient and button tests
        // rely on.
        Param("MLECC", "");
        Exec("insert into dbo.listfilials (idfilial, namefilial, rekprint, contextfilial) values "
             "(1, N'Клиника на Садовой', N'ИНН 7701000000', N'Садовая, 5'), (2, N'Вторая', N'-', N'-')");
        Exec("insert into dbo.Clients (ID_Client, FAMIL, Email) values ('C1', N'Иванов И.', N'ivanov@example.ru'),"
             "('C2', N'Петрова А.', N'petrova@example.ru')");
        // Card K1 leads to client C1 and card K2 to C2, while document D-1 belongs to K2. A lookup
        // by document and one by card therefore end at different people.
        Exec("insert into dbo.Pacients (IDKART, ID_Client) values ('K1', 'C1'), ('K2', 'C2')");
        Exec("insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, IDKart_P) values (N'D-1', 'K2')");
        // The second user has no address and must not turn up among the staff recipients.
        Exec("insert into dbo.mkuser (mklog, NameDoc, docmail) values (N'petrov', N'Петров', N'petrov@example.ru'),"
             "(N'nomail', N'Без почты', null)");
        // Both rows stand for a file of the same name, but the second stored name also carries
        // parent-folder steps. Whatever is saved or attached must keep just the last part of it.
        Exec(std::string("insert into dbo.MK_ATF (IDFL, DOCUM_CODE, RealFN) values ('") + kFile1 +
             "', N'D-1', N'отчёт.txt'), ('" + kFile2 + "', N'D-1', N'..\\..\\отчёт.txt')");
        // DataFile looks the id up in MK_ATF, so the rows above have to be inserted first.
        DataFile(kFile1, "первый файл");
        DataFile(kFile2, "второй файл");
        Trust(true);
        form = std::make_unique<vcl::TForm>(nullptr);
        frame = new Tfr_SendMail(form.get());
        frame->SetRemoteServer(&connection);
    }
    void TearDown() override {
        // The frame holds a pointer to the fixture's connection, so the form and its frame are
        // destroyed before the base class tears down.
        form.reset();
        ExecutorTest::TearDown();
    }
    void Param(const std::string& key, const std::string& value) {
        // Removing the key first leaves one row for it, whether or not the reference data already
        // had one.
        Exec("delete from dbo.mk_params where idpar = '" + key + "'");
        Exec("insert into dbo.mk_params (idpar, valpar) values ('" + key + "', N'" + value + "')");
    }
    void Trust(bool on) {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        // A failed ASSERT leaves just this helper; the calling test carries on and fails later at
        // its own checks.
        ASSERT_TRUE(reg.OpenKey(common::kTlsTrustKey, true));
        reg.WriteInteger(common::kTlsTrustValue, on ? 1 : 0);
    }
    // The data file of an attachment as the application server keeps it.
    void DataFile(const std::string& id, const std::string& content) {
        data::TClientDataSet ds;
        // The id is read back from the table so that the file name has the spelling the column
        // returns, which may differ from the constant in braces or letter case.
        work->OpenQuery("select IDFL from dbo.MK_ATF where IDFL='" + id + "'", "clAtfKey", ds);
        const auto folder = os::MapPath("C:\\CORVALT\\DATAFILES");
        std::filesystem::create_directories(folder);
        // Binary mode keeps the compressed bytes unchanged. The stream is a temporary, so the file
        // is complete and closed at the end of this statement.
        std::ofstream(folder / (ds.Fields()[0].AsString() + ".mkn"), std::ios::binary) << pelmora::CompressData(content);
    }
    void AddFileItem(const std::string& id) {
        auto* item = frame->RzListView1->AddItem("отчёт.txt");
        // The attachment's id travels in the first sub-item; the item's own text is the name
        // shown.
        item->SubItems().push_back(id);
    }
    MimeEntity OnlyMessage() {
        const auto messages = smtp.Messages();
        // A helper that returns a value cannot use ASSERT, so a wrong count is recorded here. An
        // empty list is parsed as empty text instead of calling back() on it.
        EXPECT_EQ(messages.size(), 1u);
        return netpeer::ParseMime(messages.empty() ? std::string() : messages.back().Data);
    }
};

TEST_F(SendMailTest, RecipientsByModeAndTheDefaultBody) {
    EXPECT_EQ(form->Caption(), "Форма отправки E-mail сообщения");
    EXPECT_EQ(form->Width(), 640 + 15) << "the designed frame's width + 15";
    struct Case {
        int mode;
        std::vector<std::string> recipients;
    } cases[] = {
        {1, {"Петров <petrov@example.ru>"}},
        {2, {"Петрова А. <petrova@example.ru>"}},
        {3, {"Иванов И. <ivanov@example.ru>"}},
    };
    // Document and card are both set and point to different clients, so a mode that used the wrong
    // key would be caught: mode 2 goes D-1, K2, C2 to Петрова, and mode 3 goes K1, C1 to Иванов.
    // Mode 1 lists the staff.
    frame->DocumentCode = "D-1";
    frame->CardId = "K1";
    for (const auto& c : cases) {
        frame->Mode = c.mode;
        frame->LoadRecipients();
        EXPECT_EQ(frame->rzListMails->Items().ToVector(), c.recipients) << c.mode;
    }
    const auto body = frame->Memo1->Lines().ToVector();
    // The recipients have been loaded three times by now, so sixteen lines also shows that the
    // default text is not appended again on each load.
    ASSERT_EQ(body.size(), 16u);
    EXPECT_EQ(body[0], "Уважаемый(ая),  ");
    EXPECT_EQ(body[8], "Клиника на Садовой");
    EXPECT_EQ(body[9], "ИНН 7701000000");
    EXPECT_EQ(body[10], "Садовая, 5");
    EXPECT_EQ(body[12], " " + std::string(62, '-'));
    EXPECT_EQ(body[15], " " + std::string(62, '-') + " ");

    frame->LoadDefaultCopyAddresses();
    EXPECT_EQ(frame->CopyAddresses(), "");
    frame->rzEmailCopy->SetText("copy@example.ru");
    EXPECT_EQ(frame->CopyAddresses(), "copy@example.ru") << "every change of the copy field is taken";
}

TEST_F(SendMailTest, ButtonSendsTheBodyAsHtmlWithBothAttachmentsOfOneName) {
    frame->RzEdit1->SetText("Результаты анализов");
    frame->rzListMails->SetText("owner@example.org");
    frame->Memo1->Lines().SetText("Строка один\r\nСтрока два");
    frame->LoadDefaultCopyAddresses();
    // Two list items with one visible name and different ids: the contents must be found by id,
    // not by name.
    AddFileItem(kFile1);
    AddFileItem(kFile2);
    frame->RzButton1->Click();

    // The peer's messages are read only after this wait succeeds; otherwise back() below could be
    // called on an empty list.
    ASSERT_TRUE(smtp.WaitForMessages(1));
    const auto sent = smtp.Messages().back();
    EXPECT_TRUE(sent.Tls);
    EXPECT_EQ(sent.AuthUser, "mailer");
    EXPECT_EQ(sent.MailFrom, "clinic@example.ru");
    EXPECT_EQ(sent.Recipients, std::vector<std::string>{"owner@example.org"}) << "an address typed without a name";
    const auto mail = OnlyMessage();
    EXPECT_EQ(mail.Header("Cc"), "") << "no copy header when MLECC is empty";
    EXPECT_EQ(netpeer::DecodeHeader(mail.Header("Subject")), "Результаты анализов");
    // The button puts the clinic's name in this header, whereas SendPreparedHtml is expected to
    // use the MLCOM value.
    EXPECT_EQ(netpeer::DecodeHeader(mail.Header("Organization")), "Клиника на Садовой");
    const auto leaves = mail.Leaves();
    ASSERT_EQ(leaves.size(), 3u);
    EXPECT_EQ(leaves[0]->MediaType(), "text/html");
    EXPECT_EQ(leaves[0]->Param("Content-Type", "charset"), "windows-1251");
    EXPECT_EQ(leaves[0]->Header("Content-Transfer-Encoding"), "quoted-printable");
    EXPECT_EQ(leaves[0]->Text(), "Строка один<br>\r\nСтрока два<br>")
        << "two lines, each ending in <br> (the last line break belongs to the MIME boundary)";
    EXPECT_EQ(leaves[1]->Param("Content-Disposition", "filename"), "отчёт.txt");
    EXPECT_EQ(leaves[2]->Param("Content-Disposition", "filename"), "отчёт.txt");
    EXPECT_EQ(leaves[1]->DecodedBody(), "первый файл");
    EXPECT_EQ(leaves[2]->DecodedBody(), "второй файл") << "the second file did not overwrite the first";

    // The loop counts everything in the temp folder, so the test depends on that folder holding no
    // other files. Looking for the name inside the file name leaves room for whatever makes the
    // two copies distinct.
    int saved = 0;
    for (const auto& e : std::filesystem::directory_iterator(os::MapPath("C:\\CORVALT\\TMP"))) {
        ++saved;
        EXPECT_NE(e.path().filename().string().find("отчёт.txt"), std::string::npos);
    }
    EXPECT_EQ(saved, 2) << "both inside the temp folder, under names of their own";

    const auto log = frame->Memo2->Lines().Text();
    EXPECT_NE(log.find("N Сообщение отправлено."), std::string::npos);
    // The password is part of the settings used for this send, yet must not appear in the visible
    // log.
    EXPECT_EQ(log.find("pw-secret"), std::string::npos);
}

TEST_F(SendMailTest, MissingRecipientOrSubjectSendsNothing) {
    // The first click has a subject but no recipient, the second a recipient but no subject, so
    // each check is reached on its own. The answer is scripted before the click that opens the
    // dialog.
    dialogs.Answer(Tfr_SendMail::kNoRecipient, vcl::mrOk);
    frame->RzEdit1->SetText("Тема");
    frame->RzButton1->Click();
    dialogs.Answer(Tfr_SendMail::kNoSubject, vcl::mrOk);
    frame->rzListMails->SetText("owner@example.org");
    frame->RzEdit1->SetText("");
    frame->RzButton1->Click();
    EXPECT_EQ(dialogs.Problems(), "");
    EXPECT_EQ(smtp.Messages().size(), 0u);
    const auto log = frame->SendLog().ToVector();
    ASSERT_GE(log.size(), 2u);
    // The newest entry is on top: index 0 holds the error of the second click and the last line
    // the start of the first one. Text before the " > " mark is not compared.
    EXPECT_NE(log[0].find(std::string("ERROR : ") + Tfr_SendMail::kNoSubject), std::string::npos);
    EXPECT_EQ(log.back().substr(log.back().find(" > ")), " > N Начинаем отправку...");
}

TEST_F(SendMailTest, PreparedHtmlGoesOutUnchangedWithCopiesAndPreparedFiles) {
    // This file is written straight to the temp folder, and its list item carries a full path with
    // no id. missing.html is never created, so that item must be skipped without stopping the
    // send.
    const auto prepared = os::MapPath("C:\\CORVALT\\TMP\\счёт.html");
    std::filesystem::create_directories(prepared.parent_path());
    std::ofstream(prepared, std::ios::binary) << "<p>счёт</p>";
    frame->RzEdit1->SetText("Счёт");
    frame->rzListMails->SetText("Иванов <ivanov@example.ru>");
    frame->SetCopyAddresses("a@example.ru, b@example.ru");
    frame->HtmlBody().SetText("<html><body><b>Счёт № 5</b></body></html>");
    frame->RzListView1->AddItem("C:\\CORVALT\\TMP\\счёт.html");
    frame->RzListView1->AddItem("C:\\CORVALT\\TMP\\missing.html");
    frame->SendPreparedHtml(nullptr);

    ASSERT_TRUE(smtp.WaitForMessages(1));
    // The comma-separated copies become envelope recipients of their own after the main one, and
    // the display name is stripped from the address.
    EXPECT_EQ(smtp.Messages().back().Recipients,
              (std::vector<std::string>{"ivanov@example.ru", "a@example.ru", "b@example.ru"}));
    const auto mail = OnlyMessage();
    EXPECT_NE(mail.Header("Cc").find("a@example.ru"), std::string::npos);
    EXPECT_EQ(netpeer::DecodeHeader(mail.Header("Organization")), "ООО Садовая");
    const auto leaves = mail.Leaves();
    ASSERT_EQ(leaves.size(), 2u) << "the missing file is left out";
    EXPECT_EQ(leaves[0]->Text(), "<html><body><b>Счёт № 5</b></body></html>");
    EXPECT_EQ(leaves[1]->Param("Content-Disposition", "filename"), "счёт.html");
    // The log runs newest first here too, so the success line stands above the earlier TLS step.
    EXPECT_EQ(frame->Memo2->Lines()[0], "Сообщение отправлено");
    EXPECT_EQ(frame->Memo2->Lines()[1], "Установили SSL параметры...");
}

TEST_F(SendMailTest, AnUntrustedCertificateIsRefused) {
    // SetUp switched the setting on before the frame was created. Switching it off here must still
    // take effect, so the frame has to respect the value in force when it sends.
    Trust(false);
    frame->RzEdit1->SetText("Тема");
    frame->rzListMails->SetText("owner@example.org");
    // The error reaches the caller instead of being swallowed, and neither a message nor a success
    // line may be left behind.
    EXPECT_THROW(frame->SendPreparedHtml(nullptr), net::ETlsError);
    EXPECT_EQ(smtp.Messages().size(), 0u);
    EXPECT_EQ(frame->Memo2->Lines().Text().find("Сообщение отправлено"), std::string::npos);
}

} // namespace
