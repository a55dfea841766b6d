/*
 * Tests the XML document model from the outside: lookup, building and saving, parse errors,
 * windows-1251 and escaping. Most cases go through a full round trip or compare whole strings, so
 * a change in indentation, declaration or escaping shows up here. One test writes a file in the
 * temporary folder and removes it after reading it back.
 */
#include "xml/XmlDocument.h"

#include "rtl/Encoding.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace {

// A raw string, so the backslash in the server name is a single character; the ordinary literal in
// the test below has to double it.
const char* kSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<ConfigSQL>
  <ServerName>
    <Data_Source>SRV\SQLEXPRESS</Data_Source>
    <Provider>SQLOLEDB.1</Provider>
  </ServerName>
  <User><User_ID>sa</User_ID><Pass>CVS1:abc</Pass></User>
  <Base><Default>Клиника</Default></Base>
  <SSL><UseSSL>0</UseSSL></SSL>
</ConfigSQL>
)";

TEST(XmlDocument, FindsChildrenAndReadsTexts) {
    const xml::Document doc = xml::Document::FromText(kSettings);
    const xml::Node root = doc.DocumentNode().Child("ConfigSQL");
    ASSERT_TRUE(root);
    // Nodes compare by the pointer they hold, so this proves that both ways lead to the same node
    // and not merely to equal content.
    EXPECT_EQ(root, doc.Root());
    EXPECT_EQ(root.Child("ServerName").Child("Data_Source").Text(), "SRV\\SQLEXPRESS");
    EXPECT_EQ(doc.Root().Find("Base/Default").Text(), "Клиника");
    // ServerName, User, Base and SSL; the line breaks between them are not elements and do not
    // count.
    EXPECT_EQ(root.Children().size(), 4u);
    EXPECT_EQ(root.Child("User").Text(), "saCVS1:abc"); // all the text below an element
    // Missing elements are null nodes that answer with nothing.
    const xml::Node missing = root.Child("Nothing").Child("Deeper");
    // The second Child call already ran on a null node, so the chain needs no test in between.
    EXPECT_TRUE(missing.IsNull());
    EXPECT_EQ(missing.Text(), "");
    EXPECT_EQ(missing.Attribute("x", "default"), "default");
    EXPECT_THROW(xml::Node().SetText("x"), xml::EXmlError);
    EXPECT_EQ(root.Child("configsql"), xml::Node()); // names compare exactly
}

TEST(XmlDocument, BuildsSavesAndLoadsBack) {
    xml::Document doc;
    xml::Node root = doc.CreateRoot("ConfigSQL");
    xml::Node server = root.AddChild("ServerName");
    server.AddChild("Data_Source").SetText("host & <port>");
    server.SetAttribute("kind", "a \"quoted\" value");
    root.AddChild("User").AddChild("User_ID").SetText("пользователь");

    // The process id in the name keeps parallel test runs apart.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("xml-test-" + std::to_string(::getpid()) + ".xml"))
            .string();
    doc.SaveToFile(path);
    const xml::Document again = xml::Document::FromFile(path);
    std::filesystem::remove(path);
    EXPECT_EQ(again.Root().Find("ServerName/Data_Source").Text(), "host & <port>");
    EXPECT_EQ(again.Root().Child("ServerName").Attribute("kind"), "a \"quoted\" value");
    EXPECT_EQ(again.Root().Find("User/User_ID").Text(), "пользователь");
    // Searching backwards from position 0 can match at 0 alone, so this checks the beginning of
    // the text. It also fixes that the root follows the declaration after one line feed.
    EXPECT_EQ(doc.SaveToText().rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ConfigSQL>", 0), 0u);

    xml::Node user = root.Child("User");
    EXPECT_TRUE(root.RemoveChild(user));
    // Data_Source is a grandchild of the root, and RemoveChild takes direct children.
    EXPECT_FALSE(root.RemoveChild(server.Child("Data_Source"))); // not a child of the root
    EXPECT_TRUE(server.RemoveAttribute("kind"));
    // User and the kind attribute are gone by now, and the raw output has no indentation. Quotes
    // need no escaping here, but the ampersand and both angle brackets do.
    EXPECT_EQ(
        root.Xml(),
        "<ConfigSQL><ServerName><Data_Source>host &amp; &lt;port&gt;</Data_Source></ServerName></ConfigSQL>");
}

TEST(XmlDocument, ParseErrorsGiveLineAndReason) {
    struct Case {
        const char* text;
        int line;
    } cases[] = {
        {"<a>\n<b></a>", 2},
        {"<ConfigSQL>\n  <User>\n    <Pass>x</Pass>", 3}, // cut short
        {"", 1},
        {"<?xml version=\"1.0\"?>\n<a>\n  <b x=1/>\n</a>", 3},
        {"just text", 1},
    };
    for (const Case& c : cases) {
        try {
            xml::Document::FromText(c.text);
            // FAIL returns from the test, so the first text that parses without an error ends the
            // loop.
            FAIL() << "no error for " << c.text;
        } catch (const xml::EXmlParseError& e) {
            EXPECT_EQ(e.Line(), c.line) << c.text << ": " << e.Message();
            EXPECT_FALSE(e.Reason().empty());
            EXPECT_NE(e.Message().find("line " + std::to_string(c.line)), std::string::npos);
        }
    }
    // A failed load keeps what the document had.
    xml::Document doc = xml::Document::FromText("<kept/>");
    // The parser fails on the unclosed element before the tree is swapped, so the old root is
    // still there.
    EXPECT_THROW(doc.LoadFromText("<broken>"), xml::EXmlParseError);
    EXPECT_EQ(doc.Root().Name(), "kept");
    EXPECT_THROW(xml::Document::FromFile("/nonexistent/CorvaltSet.xml"), xml::EXmlError);
}

TEST(XmlDocument, Windows1251DocumentsAreReadAndWrittenInTheirEncoding) {
    // The source of this test is UTF-8, so the text is converted first to get the bytes such a
    // file would hold.
    const std::string text =
        rtl::Utf8ToCp1251("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                          "<Файл ИдФайл=\"ON_NSCHFDOPPR\"><Документ>Счёт-фактура</Документ></Файл>");
    xml::Document doc = xml::Document::FromText(text);
    EXPECT_EQ(doc.Encoding(), "windows-1251");
    EXPECT_EQ(doc.Root().Name(), "Файл");
    EXPECT_EQ(doc.Root().Attribute("ИдФайл"), "ON_NSCHFDOPPR");
    EXPECT_EQ(doc.Root().Child("Документ").Text(), "Счёт-фактура");
    const std::string saved = doc.SaveToText();
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"windows-1251\"?>", 0), 0u);
    // The search is for windows-1251 bytes; finding them shows that the content was converted and
    // not just the declaration.
    EXPECT_NE(saved.find(rtl::Utf8ToCp1251("Счёт-фактура")), std::string::npos);
    EXPECT_THROW(doc.SetEncoding("koi8-r"), xml::EXmlError);
}

TEST(XmlDocument, EscapingForHandBuiltXml) {
    struct Case {
        // One input with the expected results of EscapeText, EscapeAttribute and EscapeValue, in
        // this order.
        std::string in, text, attribute, value;
    };
    // The literals are split because a \x escape takes in the hex digits that follow: "\x01b"
    // would be one escape. The zero byte is added as a string of its own, since a plain literal
    // would end there.
    const std::string controls = std::string("a\x01") + "b\x1f" + std::string(1, '\0') + "c";
    const Case cases[] = {
        {"a&b<c>d\"e'", "a&amp;b&lt;c&gt;d\"e'", "a&amp;b&lt;c&gt;d&quot;e&apos;",
         "a&amp;b&lt;c&gt;d&quot;e'"},
        {"\"'&", "\"'&amp;", "&quot;&apos;&amp;", "&quot;'&amp;"},
        {"r1\r\nr2\tx", "r1\r\nr2\tx", "r1\r\nr2\tx", "r1&#13;\nr2\tx"},
        {controls, controls, controls, "abc"},
        {"Счёт №1", "Счёт №1", "Счёт №1", "Счёт №1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(xml::EscapeText(c.in), c.text) << c.in;
        EXPECT_EQ(xml::EscapeAttribute(c.in), c.attribute) << c.in;
        EXPECT_EQ(xml::EscapeValue(c.in), c.value) << c.in;
    }
}

} // namespace
