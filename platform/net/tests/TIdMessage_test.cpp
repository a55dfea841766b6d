#include "net/TIdMessage.h"

#include "net/MimeReader.h"

#include <gtest/gtest.h>

using namespace net;

TEST(TIdMessage, QuotedPrintableKeepsLinesShortAndEncodesWhatMustBe) {
    EXPECT_EQ(EncodeQuotedPrintable("a=b\r\nc \r\n"), "a=3Db\r\nc=20\r\n");
    EXPECT_EQ(EncodeQuotedPrintable("x\ny"), "x\r\ny\r\n");
    EXPECT_EQ(EncodeQuotedPrintable("\xCF\xF0"), "=CF=F0\r\n");
    std::string longLine(200, 'a');
    std::string qp = EncodeQuotedPrintable(longLine);
    std::size_t start = 0;
    while (start < qp.size()) {
        std::size_t end = qp.find("\r\n", start);
        EXPECT_LE(end - start, 76u);
        start = end + 2;
    }
    EXPECT_EQ(netpeer::DecodeQuotedPrintable(qp), longLine + "\r\n");
    // An escape is never split by a soft break.
    std::string cyr = EncodeQuotedPrintable(std::string(100, '\xE0'));
    EXPECT_EQ(netpeer::DecodeQuotedPrintable(cyr), std::string(100, '\xE0') + "\r\n");
}

TEST(TIdMessage, HeaderTextsAreBEncodedInTheirCharsetAndSplit) {
    EXPECT_EQ(EncodeHeaderText("Plain subject", "windows-1251"), "Plain subject");
    EXPECT_EQ(EncodeHeaderText("Привет", "windows-1251"), "=?windows-1251?B?z/Do4uXy?=");
    std::string subject;
    for (int i = 0; i < 20; ++i)
        subject += "Счёт №" + std::to_string(i) + " ";
    for (const char* cs : {"windows-1251", "utf-8"}) {
        std::string encoded = EncodeHeaderText(subject, cs);
        EXPECT_NE(encoded.find("\r\n "), std::string::npos);
        std::size_t start = 0;
        while (start < encoded.size()) {
            std::size_t end = encoded.find("\r\n ", start);
            std::size_t len = (end == std::string::npos ? encoded.size() : end) - start;
            EXPECT_LE(len, 76u);
            if (end == std::string::npos) break;
            start = end + 3;
        }
        std::string unfolded;
        for (std::size_t i = 0; i < encoded.size(); ++i)
            if (encoded.compare(i, 3, "\r\n ") == 0)
                i += 1;
            else
                unfolded.push_back(encoded[i]);
        std::string decoded = netpeer::DecodeHeader(unfolded);
        // The Windows-1251 round trip keeps "№" and "ё", which that code page has.
        EXPECT_EQ(decoded, subject) << cs;
    }
    EXPECT_EQ(netpeer::DecodeHeader(EncodeHeaderText("Тест", "utf-8", 'Q')), "Тест");
}

TEST(TIdMessage, AddressListsAreReadAsTyped) {
    TIdEMailAddressList list;
    list.SetEMailAddresses("a@x.ru; Иван Петров <ivan@x.ru>, \"Smith, J\" <j@x.ru>,, ");
    ASSERT_EQ(list.Items().size(), 3u);
    EXPECT_EQ(list.Items()[0].Address, "a@x.ru");
    EXPECT_EQ(list.Items()[1].Name, "Иван Петров");
    EXPECT_EQ(list.Items()[1].Address, "ivan@x.ru");
    EXPECT_EQ(list.Items()[2].Name, "Smith, J");
}

TEST(TIdMessage, HeaderTextsCannotStartNewHeaders) {
    TIdMessage m;
    m.From.Address = "a@x.ru";
    m.Recipients.Add("b@x.ru");
    m.Subject = "Hi\r\nBcc: victim@x.ru";
    std::string built = m.Build();
    EXPECT_EQ(built.find("\r\nBcc:"), std::string::npos);
    m.Recipients.Add("c@x.ru>\r\nRCPT TO:<d@x.ru");
    EXPECT_ANY_THROW(m.Build());
    EXPECT_ANY_THROW(m.EnvelopeRecipients());
}

TEST(TIdMessage, SingleBodyMessage) {
    TIdMessage m;
    m.From = {"Клиника", "clinic@x.ru"};
    m.Recipients.Add("b@x.ru");
    m.Subject = "Тема";
    m.CharSet = "windows-1251";
    m.Body = "Строка 1<br>\r\nСтрока 2<br>";
    m.ContentType = "text/html";
    m.Date = 1797359100; // 2026-12-15 18:25:00 UTC
    m.Organization = "Клиника";
    auto e = netpeer::ParseMime(m.Build());
    EXPECT_EQ(e.MediaType(), "text/html");
    EXPECT_EQ(e.Param("Content-Type", "charset"), "windows-1251");
    EXPECT_EQ(e.Header("Content-Transfer-Encoding"), "quoted-printable");
    EXPECT_EQ(e.Text(), "Строка 1<br>\r\nСтрока 2<br>\r\n");
    EXPECT_EQ(e.Header("Date"), "Tue, 15 Dec 2026 18:25:00 +0000");
    EXPECT_EQ(netpeer::DecodeHeader(e.Header("From")), "Клиника <clinic@x.ru>");
    EXPECT_EQ(e.Header("Subject"), "=?windows-1251?B?0uXs4A==?=");
    EXPECT_EQ(netpeer::DecodeHeader(e.Header("Organization")), "Клиника");
    EXPECT_EQ(e.Header("MIME-Version"), "1.0");
    EXPECT_EQ(e.Header("X-Priority"), "");
}
