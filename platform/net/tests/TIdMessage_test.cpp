/*
 * Checks message building and its encoders from the receiving side. Texts go through the
 * quoted-printable and header encoders or a whole Build, and the result is read back by the MIME
 * reader of the test peers or by Python's mail parser, so an encoder is not judged by its own
 * decoder. The remaining checks compare exact bytes, line lengths, parsed address lists and the
 * refusal of line ends inside addresses. The tests share no state; each makes its own message or
 * list.
 */
#include "net/TIdMessage.h"

#include "net/MimeReader.h"
#include "readers/Readers.h"

#include <gtest/gtest.h>

using namespace net;

TEST(TIdMessage, QuotedPrintableKeepsLinesShortAndEncodesWhatMustBe) {
    // "=" must become its own escape, and a blank before a line end is escaped as well, because
    // mail transport may strip trailing blanks.
    EXPECT_EQ(EncodeQuotedPrintable("a=b\r\nc \r\n"), "a=3Db\r\nc=20\r\n");
    // A bare "\n" becomes CRLF, and a last line without an end gets one; the round trips below
    // therefore expect an added "\r\n".
    EXPECT_EQ(EncodeQuotedPrintable("x\ny"), "x\r\ny\r\n");
    EXPECT_EQ(EncodeQuotedPrintable("\xCF\xF0"), "=CF=F0\r\n");
    // 200 plain characters exceed the limit of 76, so soft breaks are needed even though no
    // character is escaped.
    std::string longLine(200, 'a');
    std::string qp = EncodeQuotedPrintable(longLine);
    std::size_t start = 0;
    while (start < qp.size()) {
        // The loop relies on the output ending in CRLF: with no match, end + 2 would wrap round to
        // 1 and the loop would not finish.
        std::size_t end = qp.find("\r\n", start);
        EXPECT_LE(end - start, 76u);
        start = end + 2;
    }
    EXPECT_EQ(netpeer::DecodeQuotedPrintable(qp), longLine + "\r\n");
    // An escape is never split by a soft break.
    std::string cyr = EncodeQuotedPrintable(std::string(100, '\xE0'));
    // Each byte becomes three characters, 300 in total, so several breaks fall near escapes; a
    // split one would not decode to the same bytes.
    EXPECT_EQ(netpeer::DecodeQuotedPrintable(cyr), std::string(100, '\xE0') + "\r\n");
}

TEST(TIdMessage, HeaderTextsAreBEncodedInTheirCharsetAndSplit) {
    EXPECT_EQ(EncodeHeaderText("Plain subject", "windows-1251"), "Plain subject");
    // Six letters are six bytes in windows-1251, which gives eight base64 characters and no
    // padding.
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
            // The length leaves out the line end and the blank that starts a continuation line,
            // because start moves three characters past the break.
            std::size_t len = (end == std::string::npos ? encoded.size() : end) - start;
            EXPECT_LE(len, 76u);
            if (end == std::string::npos) break;
            start = end + 3;
        }
        std::string unfolded;
        // Unfolding drops CRLF but keeps the blank: i += 1 moves to "\n", the loop's ++i moves to
        // the blank, and the next round copies it.
        for (std::size_t i = 0; i < encoded.size(); ++i)
            if (encoded.compare(i, 3, "\r\n ") == 0)
                i += 1;
            else
                unfolded.push_back(encoded[i]);
        // The decoder has to drop the blank between neighbouring encoded words; otherwise the
        // pieces of the subject would come back with extra blanks.
        std::string decoded = netpeer::DecodeHeader(unfolded);
        // The Windows-1251 round trip keeps "№" and "ё", which that code page has.
        EXPECT_EQ(decoded, subject) << cs;
    }
    EXPECT_EQ(netpeer::DecodeHeader(EncodeHeaderText("Тест", "utf-8", 'Q')), "Тест");
}

TEST(TIdMessage, AddressListsAreReadAsTyped) {
    TIdEMailAddressList list;
    // Both ";" and "," separate entries, a comma inside quotes belongs to the name, and the empty
    // entries at the end are dropped, which leaves three.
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
    // A line end in the subject does not make Build fail, but the text after it must not begin a
    // header line of its own.
    EXPECT_EQ(built.find("\r\nBcc:"), std::string::npos);
    m.Recipients.Add("c@x.ru>\r\nRCPT TO:<d@x.ru");
    // An address is refused instead of altered, since a line end in it would also end the SMTP
    // command that carries it. The header path and the envelope path are both checked.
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
    // The body was given without a final line end; the CRLF after the last "<br>" comes from the
    // encoder.
    EXPECT_EQ(e.Text(), "Строка 1<br>\r\nСтрока 2<br>\r\n");
    EXPECT_EQ(e.Header("Date"), "Tue, 15 Dec 2026 18:25:00 +0000");
    EXPECT_EQ(netpeer::DecodeHeader(e.Header("From")), "Клиника <clinic@x.ru>");
    // Four letters are four bytes in windows-1251, hence eight base64 characters with two of
    // padding.
    EXPECT_EQ(e.Header("Subject"), "=?windows-1251?B?0uXs4A==?=");
    EXPECT_EQ(netpeer::DecodeHeader(e.Header("Organization")), "Клиника");
    EXPECT_EQ(e.Header("MIME-Version"), "1.0");
    EXPECT_EQ(e.Header("X-Priority"), "");
}

namespace {

// Gives two lower-case digits per byte, the form of Python's bytes.hex(), so attachment contents
// can be compared as text. 0xFF gives "ff".
std::string Hex(std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (char ch : bytes) {
        // char may be signed; without the cast a byte such as 0xFF would be negative and index
        // outside the table.
        auto c = static_cast<unsigned char>(ch);
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
    return out;
}

// What Python's e-mail parser (default policy) reads from a message, one "key<TAB>value" a line.
const char* kPythonMailReader = R"(
import sys, email, email.policy
msg = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.default)
defects = len(msg.defects)
for name in ('Subject', 'Organization', 'X-Document'):
    h = msg[name]
    if h is not None:
        defects += len(h.defects)
        print(name + '\t' + str(h))
for name in ('From', 'To', 'Cc'):
    h = msg[name]
    if h is None: continue
    defects += len(h.defects)
    for a in h.addresses:
        # The default policy keeps the blank between two encoded words of a name (RFC 2047 drops it):
        # the names are split at blanks, so this parser sees a blank twice where others see it once.
        print(name + '\t' + ' '.join(a.display_name.split()) + ' <' + a.addr_spec + '>')
# The name of Content-Type keeps the encoded words that mail programs without RFC 2231 show; Python notes
# that form and reads it.
kept = ('encoded word inside quoted string', 'missing trailing whitespace after encoded-word')
for part in msg.walk():
    defects += len(part.defects)
    for k in ('Content-Type', 'Content-Disposition'):
        if part[k] is not None:
            defects += len([d for d in part[k].defects if not (k == 'Content-Type' and str(d) in kept)])
    if part.get_filename() is not None:
        print('File\t' + part.get_filename() + '\t' + part.get_content().hex())
print('Defects\t' + str(defects))
)";

} // namespace

// Messages read by Python's e-mail parser with its default policy: names, subject and attachment names as
// they were given (attachment names from their RFC 2231 parameters), no defects, no line past 76.
TEST(TIdMessage, PythonsMailParserReadsTheHeadersAsWritten) {
    CORVALT_REQUIRE(test::HaveProgram("/usr/bin/python3"), "/usr/bin/python3");
    // The names cover non-ASCII text, a name too long for one header line in both scripts, a plain
    // name, and characters that have a meaning in header parameters (";", "=", brackets).
    const std::vector<std::string> files = {
        "Счёт №15 от 01.03.2024.pdf",
        "Акт сверки взаиморасчётов с ООО «Ветеринарная клиника Айболит» за 2024 год.xlsx",
        "report.txt",
        "a_very_long_ascii_file_name_that_does_not_fit_on_one_header_line_of_mail_2024.csv",
        "name; with=signs (1).txt",
    };
    struct Case {
        const char* charset;
        char encoding;
    };
    // The same message is built for both character sets with B encoding and once with Q, as the
    // split points differ with bytes per letter and characters per byte.
    for (const auto& c : {Case{"utf-8", 'B'}, Case{"windows-1251", 'B'}, Case{"utf-8", 'Q'}}) {
        SCOPED_TRACE(std::string(c.charset) + " " + c.encoding);
        TIdMessage m;
        m.CharSet = c.charset;
        m.HeaderEncoding = c.encoding;
        m.From = {"Ветеринарная клиника «Айболит» на Садовой", "clinic@vet.example"};
        m.Recipients.Add("ivan@x.example", "Иван Петрович Сидоров-Кузнецов");
        m.Recipients.Add("j@x.example", "Smith, John Alexander the Third of the Long Names");
        m.Recipients.Add("buh@x.example", "Бухгалтерия");
        m.CCList.Add("cc@x.example");
        m.Subject = "Счёт на оплату №15 от 01.03.2024 за вакцинацию и осмотр питомцев клиники, с приложениями";
        m.Organization = "ООО «Ветеринарная клиника Айболит» — сеть клиник города";
        m.ExtraHeaders.emplace_back("X-Document", "Акт выполненных работ и услуг по договору №42-В от 2024");
        m.Body = "Добрый день!";
        for (std::size_t i = 0; i < files.size(); ++i)
            m.AddAttachment(files[i], "bytes " + std::to_string(i) + "\x01\xFF");
        std::string built = m.Build();
        std::size_t start = 0;
        while (start < built.size()) {
            auto end = built.find("\r\n", start);
            // Here a last line without CRLF is accepted and measured up to the end of the message.
            if (end == std::string::npos) end = built.size();
            EXPECT_LE(end - start, 76u) << built.substr(start, end - start);
            start = end + 2;
        }
        auto r = test::Run({"/usr/bin/python3", "-c", kPythonMailReader}, built);
        ASSERT_EQ(r.status, 0) << r.err;
        // The order follows the script's prints: the three text headers, From, To, Cc, then the
        // attachments in message order. An address without a name prints as a blank before "<".
        std::vector<std::string> expected = {
            "Subject\t" + m.Subject,
            "Organization\t" + m.Organization,
            "X-Document\tАкт выполненных работ и услуг по договору №42-В от 2024",
            "From\tВетеринарная клиника «Айболит» на Садовой <clinic@vet.example>",
            "To\tИван Петрович Сидоров-Кузнецов <ivan@x.example>",
            "To\tSmith, John Alexander the Third of the Long Names <j@x.example>",
            "To\tБухгалтерия <buh@x.example>",
            "Cc\t <cc@x.example>",
        };
        for (std::size_t i = 0; i < files.size(); ++i)
            expected.push_back("File\t" + files[i] + "\t" + Hex("bytes " + std::to_string(i) + "\x01\xFF"));
        expected.push_back("Defects\t0");
        std::vector<std::string> seen;
        std::size_t pos = 0;
        while (pos < r.out.size()) {
            auto end = r.out.find('\n', pos);
            // When no line end is left, end - pos is a huge count and substr stops at the end of
            // the text, so an unfinished last line is kept too.
            seen.push_back(r.out.substr(pos, end - pos));
            pos = end == std::string::npos ? r.out.size() : end + 1;
        }
        // Comparing the whole lists also catches an entry that is missing, doubled or out of
        // order, and the closing line demands zero defects.
        EXPECT_EQ(seen, expected) << built;
    }
}
