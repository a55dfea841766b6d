/*
 * Sends messages through the SMTP client to a local test server and examines what arrived: the
 * envelope, the login and the MIME tree of the data. One helper builds a message that uses the
 * text, inline and attachment features together, another prepares a client for a given server and
 * TLS setting. Further tests go through the TLS modes, the exception type of several failures, and
 * a server that stays silent. Messages are read from the server after Send has returned.
 */
#include "net/TIdSMTP.h"

#include "net/HttpPeer.h"
#include "net/MimeReader.h"
#include "net/NetError.h"
#include "net/SmtpPeer.h"
#include "net/TIdMessage.h"
#include "net/TestCertificate.h"

#include <gtest/gtest.h>

using namespace net;
using netpeer::SmtpPeer;

namespace {

// Builds a message with two text forms, an inline picture, two attachments and a hidden recipient,
// which leads to nested multiparts when it is built.
TIdMessage ClinicMessage(const std::string& jpeg) {
    TIdMessage m;
    m.From = {"Ветклиника «Корвалт»", "clinic@corvalt.test"};
    m.Sender = m.From;
    m.Recipients.SetEMailAddresses("Иван Петров <ivan@client.test>, owner@client.test");
    m.CCList.Add("copy@client.test");
    m.BccList.Add("archive@corvalt.test");
    m.Subject = "Результаты анализов";
    m.CharSet = "windows-1251";
    m.HeaderCharSet = "windows-1251";
    m.Organization = "Ветклиника";
    // HTML is added before the plain text on purpose of order: the test expects the plain form
    // first in the built message, as multipart/alternative lists the preferred form last.
    m.AddText("text/html", "<html><body><img src=\"cid:logo.jpg\"><p>Здравствуйте!</p></body></html>");
    m.AddText("text/plain", "Здравствуйте!");
    // The first argument is the content id and has to match the "cid:logo.jpg" in the HTML above.
    m.AddInline("logo.jpg", "logo.jpg", jpeg, "image/jpeg");
    // The length is given because the data holds a zero byte: nine characters up to the line end
    // plus three binary ones make 12.
    m.AddAttachment("анализ.pdf", std::string("%PDF-1.4\n\x00\x01\xFF", 12), "application/pdf");
    // A line starting with a dot tests the dot doubling of the SMTP data phase.
    m.AddAttachment("notes.txt", "line 1\r\n.line starting with a dot\r\n", "text/plain");
    return m;
}

// Returns a client that is set up but not connected; callers may still change fields such as the
// password before Connect or Send.
TIdSMTP Client(const SmtpPeer& peer, TIdUseTLS tls) {
    TIdSMTP smtp;
    smtp.Host = "127.0.0.1";
    smtp.Port = peer.Port();
    smtp.Username = "mailer";
    smtp.Password = "p@ss-Word1";
    smtp.UseTLS = tls;
    smtp.CaFile = netpeer::TestCertificate::Get().CertificateFile();
    smtp.ReadTimeout = 5000;
    return smtp;
}

} // namespace

TEST(TIdSMTP, HtmlMessageWithInlineImageAndTwoAttachmentsIsParsedBack) {
    SmtpPeer peer(SmtpPeer::Mode::StartTls, "mailer", "p@ss-Word1");
    // The explicit length carries the data past its zero byte, where a plain C string would stop.
    std::string jpeg("\xFF\xD8\xFF\xE0JFIF\0fake picture", 20);
    TIdSMTP smtp = Client(peer, TIdUseTLS::utUseRequireTLS);
    std::vector<std::string> log;
    smtp.OnLog = [&](const std::string& line) { log.push_back(line); };
    smtp.Connect();
    EXPECT_TRUE(smtp.Connected());
    smtp.Send(ClinicMessage(jpeg));
    EXPECT_EQ(smtp.LastReplyCode(), 250);
    smtp.Disconnect();

    auto messages = peer.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const auto& sent = messages[0];
    EXPECT_TRUE(sent.Tls);
    EXPECT_EQ(sent.AuthUser, "mailer");
    EXPECT_EQ(sent.MailFrom, "clinic@corvalt.test");
    // The envelope lists To, Cc and Bcc recipients in that order, as bare addresses without names.
    EXPECT_EQ(sent.Recipients, (std::vector<std::string>{"ivan@client.test", "owner@client.test",
                                                         "copy@client.test", "archive@corvalt.test"}));

    auto root = netpeer::ParseMime(sent.Data);
    EXPECT_EQ(netpeer::DecodeHeader(root.Header("Subject")), "Результаты анализов");
    // rfind with position 0 is a prefix test: it gives 0 when the text starts with the pattern and
    // npos otherwise.
    EXPECT_EQ(root.Header("Subject").rfind("=?windows-1251?B?", 0), 0u);
    EXPECT_EQ(netpeer::DecodeHeader(root.Header("From")), "Ветклиника «Корвалт» <clinic@corvalt.test>");
    EXPECT_EQ(netpeer::DecodeHeader(root.Header("To")), "Иван Петров <ivan@client.test>, owner@client.test");
    EXPECT_EQ(root.Header("Cc"), "copy@client.test");
    EXPECT_EQ(root.Header("Bcc"), "");
    // The hidden recipient may appear in the envelope but nowhere in the data that the other
    // recipients get.
    EXPECT_EQ(sent.Data.find("archive@corvalt.test"), std::string::npos);

    // Expected nesting: mixed holds related and the two attachments, related holds alternative and
    // the picture, alternative holds the two texts. The ASSERTs on sizes guard the indexing that
    // follows.
    ASSERT_EQ(root.MediaType(), "multipart/mixed");
    ASSERT_EQ(root.Parts.size(), 3u);
    const auto& related = root.Parts[0];
    ASSERT_EQ(related.MediaType(), "multipart/related");
    ASSERT_EQ(related.Parts.size(), 2u);
    const auto& alternative = related.Parts[0];
    ASSERT_EQ(alternative.MediaType(), "multipart/alternative");
    ASSERT_EQ(alternative.Parts.size(), 2u);
    EXPECT_EQ(alternative.Parts[0].MediaType(), "text/plain");
    EXPECT_EQ(alternative.Parts[1].MediaType(), "text/html");
    EXPECT_EQ(alternative.Parts[1].Param("Content-Type", "charset"), "windows-1251");
    EXPECT_EQ(alternative.Parts[1].Header("Content-Transfer-Encoding"), "quoted-printable");
    EXPECT_EQ(alternative.Parts[1].Text(),
              "<html><body><img src=\"cid:logo.jpg\"><p>Здравствуйте!</p></body></html>");
    EXPECT_EQ(alternative.Parts[0].Text(), "Здравствуйте!");

    const auto& logo = related.Parts[1];
    EXPECT_EQ(logo.MediaType(), "image/jpeg");
    EXPECT_EQ(logo.Header("Content-ID"), "<logo.jpg>");
    EXPECT_EQ(logo.Header("Content-Disposition").rfind("inline", 0), 0u);
    EXPECT_EQ(logo.Param("Content-Disposition", "filename"), "logo.jpg");
    EXPECT_EQ(logo.DecodedBody(), jpeg);

    EXPECT_EQ(root.Parts[1].MediaType(), "application/pdf");
    EXPECT_EQ(netpeer::DecodeHeader(root.Parts[1].Param("Content-Disposition", "filename")), "анализ.pdf");
    EXPECT_EQ(root.Parts[1].DecodedBody(), std::string("%PDF-1.4\n\x00\x01\xFF", 12));
    EXPECT_EQ(root.Parts[2].Param("Content-Type", "name"), "notes.txt");
    // The attachment comes back byte for byte, with its single leading dot and its own line end.
    EXPECT_EQ(root.Parts[2].DecodedBody(), "line 1\r\n.line starting with a dot\r\n");

    // The replies of the envelope, and no secret in the log.
    std::vector<int> codes;
    for (const auto& r : smtp.Replies())
        codes.push_back(r.Code);
    EXPECT_EQ(codes.back(), 250);
    // 354 is the server's go-ahead for the message data, so its presence shows that the replies of
    // the whole exchange are recorded.
    EXPECT_NE(std::find(codes.begin(), codes.end(), 354), codes.end());
    std::string all;
    for (const auto& l : log)
        all += l + "\n";
    // AUTH PLAIN carries the password in base64, so a search for the plain text alone would not
    // notice it in the log; the encoded form is searched for as well.
    EXPECT_NE(all.find("> AUTH PLAIN"), std::string::npos) << all;
    EXPECT_EQ(all.find("p@ss-Word1"), std::string::npos);
    EXPECT_EQ(all.find("AG1haWxlcgBwQHNzLVdvcmQx"), std::string::npos) << all;
}

TEST(TIdSMTP, ImplicitTlsAndPlainConnections) {
    // The third pair shows that utUseExplicitTLS goes on in the clear when the server offers no
    // TLS, while utUseRequireTLS fails against such a server in the next test.
    for (auto [mode, tls] : {std::pair{SmtpPeer::Mode::ImplicitTls, TIdUseTLS::utUseImplicitTLS},
                             std::pair{SmtpPeer::Mode::Plain, TIdUseTLS::utNoTLSSupport},
                             std::pair{SmtpPeer::Mode::Plain, TIdUseTLS::utUseExplicitTLS}}) {
        SmtpPeer peer(mode, "mailer", "p@ss-Word1");
        TIdSMTP smtp = Client(peer, tls);
        TIdMessage m;
        m.From.Address = "a@corvalt.test";
        m.Recipients.Add("b@client.test");
        m.Subject = "Hello";
        m.Body = "Text";
        // Send is called without Connect and opens the session itself.
        smtp.Send(m);
        auto messages = peer.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].Tls, mode == SmtpPeer::Mode::ImplicitTls);
        EXPECT_EQ(netpeer::ParseMime(messages[0].Data).Text(), "Text\r\n");
    }
}

TEST(TIdSMTP, FailuresNameTheirCause) {
    // The blocks share this server but use clients of their own; none of the sends may leave a
    // message behind, which is checked once after the block with the rejected recipient.
    SmtpPeer peer(SmtpPeer::Mode::StartTls, "mailer", "p@ss-Word1");
    TIdMessage m;
    m.From.Address = "a@corvalt.test";
    m.Recipients.Add("b@client.test");
    m.Body = "x";
    {
        TIdSMTP smtp = Client(peer, TIdUseTLS::utUseRequireTLS);
        smtp.Password = "wrong-password";
        try {
            smtp.Send(m);
            // Reached when Send returns without an exception, which would make the catch block
            // below pass unnoticed.
            FAIL();
        } catch (const EAuthenticationError& e) {
            EXPECT_EQ(e.Message().find("wrong-password"), std::string::npos);
        }
    }
    {
        TIdSMTP smtp = Client(peer, TIdUseTLS::utUseRequireTLS);
        smtp.CaFile.clear(); // the test certificate is unknown to the system
        EXPECT_THROW(smtp.Connect(), ETlsError);
        // With verification off, the same client and the same unknown certificate must connect.
        smtp.VerifyPeer = false;
        smtp.Connect();
    }
    {
        TIdSMTP smtp = Client(peer, TIdUseTLS::utUseRequireTLS);
        smtp.Password = "wrong-password";
        EXPECT_THROW(smtp.Connect(), EAuthenticationError);
        // A failed login must not leave the client looking connected.
        EXPECT_FALSE(smtp.Connected());
    }
    {
        SmtpPeer plain(SmtpPeer::Mode::Plain, "mailer", "p@ss-Word1");
        TIdSMTP smtp = Client(plain, TIdUseTLS::utUseRequireTLS);
        EXPECT_THROW(smtp.Send(m), ETlsError);
        // The client has to stop before the data is sent, not just report the absent TLS
        // afterwards.
        EXPECT_TRUE(plain.Messages().empty());
    }
    {
        // The rejection stays in force for this server until the test ends, so it comes after the
        // blocks that need other causes of failure.
        peer.RejectRecipient("b@client.test", 550);
        TIdSMTP smtp = Client(peer, TIdUseTLS::utUseRequireTLS);
        try {
            smtp.Send(m);
            FAIL();
        } catch (const EReplyError& e) {
            EXPECT_EQ(e.ReplyCode(), 550);
        }
    }
    EXPECT_TRUE(peer.Messages().empty());
    {
        TIdSMTP smtp = Client(peer, TIdUseTLS::utUseRequireTLS);
        // A message with a sender but no recipients has to be refused with an exception.
        TIdMessage none;
        none.From.Address = "a@corvalt.test";
        EXPECT_THROW(smtp.Send(none), ENetError);
    }
}

TEST(TIdSMTP, AServerThatNeverGreetsEndsInATimeOut) {
    // The HTTP peer waits for a request line and never sends an SMTP greeting.
    netpeer::HttpPeer silent;
    TIdSMTP smtp;
    smtp.Host = "127.0.0.1";
    smtp.Port = silent.Port();
    smtp.ConnectTimeout = 150;
    smtp.ReadTimeout = 150;
    // The TCP connection itself succeeds; what runs out is the wait for the greeting, and it is
    // reported as a connect timeout.
    EXPECT_THROW(smtp.Connect(), EIdConnectTimeout);
}
