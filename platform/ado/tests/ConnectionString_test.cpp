/*
 * Checks how connection strings are parsed, written back and masked, and what is derived from
 * them: the driver kind, the embedded engine's file path and, apart from connection strings, the
 * field type for a SQL column type. Parse or Set fills a ConnectionString, and Get, KindOf and
 * EmbeddedPath then read that object. MaskPassword works on the raw text instead, so it also
 * handles text that Parse refuses. The tests share no state, and most of them walk a table of
 * cases and print the failing input.
 */
#include "ado/ConnectionString.h"
#include "ado/Driver.h"
#include "rtl/Exception.h"

#include <gtest/gtest.h>

using namespace ado;

TEST(ConnectionString, ParsesTheFormsTheSystemBuilds) {
    auto cs =
        ConnectionString::Parse("Provider=SQLOLEDB.1;Password=s3cret;Persist Security Info=True;User ID=sa;"
                                "Initial Catalog=clinic;Data Source=srv\\SQL2019");
    // Keys are found without regard to case: the text says "Provider" and the lookup says
    // "provider".
    EXPECT_EQ(cs.Get("provider"), "SQLOLEDB.1");
    EXPECT_EQ(cs.Get("Password"), "s3cret");
    EXPECT_EQ(cs.Get("User ID"), "sa");
    EXPECT_EQ(cs.Get("Initial Catalog"), "clinic");
    EXPECT_EQ(cs.Get("Data Source"), "srv\\SQL2019");
    // The second argument comes back only when the key is absent; a key that is present but empty
    // gives "".
    EXPECT_EQ(cs.Get("Missing", "dflt"), "dflt");
    EXPECT_EQ(KindOf(cs), DriverKind::SqlServer);
    // A ';' inside a value needs quotes; unquoted, the rest is a pair without '='.
    EXPECT_THROW(ConnectionString::Parse("Password=a;b;Data Source=x"), rtl::EDatabaseError);
}

TEST(ConnectionString, QuotingRules) {
    // The key column often differs in case from the text on purpose. Inside quotes a doubled quote
    // of the same kind stands for one, so 'it''s' gives it's. A doubled '=' belongs to the key, so
    // a==b=c is key "a=b" with value "c". Empty segments are skipped and a repeated key keeps its
    // last value, so X=1;;;X=2 gives 2.
    struct Case {
        const char* text;
        const char* key;
        const char* value;
    } cases[] = {
        {"Provider=SQLOLEDB.1;Password=\"a;b\";User ID=sa", "Password", "a;b"},
        {"Password='it''s';X=1", "password", "it's"},
        {"Password=\"say \"\"hi\"\"\"", "PASSWORD", "say \"hi\""},
        {"  User ID =  sa  ; Data Source=host,1433", "user id", "sa"},
        {"Data Source=host,1433", "Data Source", "host,1433"},
        {"Initial File Name=\"\";Trust Server Certificate=True", "Initial File Name", ""},
        {"a==b=c", "a=b", "c"},
        {"X=1;;;X=2", "X", "2"},
        {"Data Source=file:///var/lib/corvalt/clinic.db", "data source", "file:///var/lib/corvalt/clinic.db"},
    };
    for (auto& c : cases) {
        auto cs = ConnectionString::Parse(c.text);
        EXPECT_EQ(cs.Get(c.key), c.value) << c.text;
        // and back to text and again
        EXPECT_EQ(ConnectionString::Parse(cs.ToString()).Get(c.key), c.value) << cs.ToString();
    }
    // Four ways to be malformed: a quote never closed, text after the closing quote, a segment
    // without '=', and an empty key.
    for (const char* bad : {"Password=\"abc", "Password='a'b", "novalue", "=x"}) {
        try {
            ConnectionString::Parse(bad);
            ADD_FAILURE() << bad;
        } catch (const rtl::EDatabaseError& e) {
            EXPECT_EQ(std::string(e.what()).find("abc"), std::string::npos); // values stay out of messages
        }
    }
}

TEST(ConnectionString, MsOleDbFormWithTrailingPairs) {
    std::string text =
        "Provider=MSOLEDBSQL.1;Password=p;Persist Security Info=True;User ID=u;Initial Catalog=db;"
        "Data Source=srv;Initial File Name=\"\";Trust Server Certificate=True;Server SPN=\"\";"
        "Authentication=\"\";Access Token=\"\"";
    auto cs = ConnectionString::Parse(text);
    // Pairs whose value is an empty quoted string count too: six with text up to Data Source, then
    // five more, four of them empty.
    EXPECT_EQ(cs.Pairs().size(), 11u);
    EXPECT_EQ(cs.Get("Trust Server Certificate"), "True");
    EXPECT_EQ(cs.Get("Access Token", "none"), "");
    EXPECT_EQ(KindOf(cs), DriverKind::SqlServer);
}

TEST(ConnectionString, PasswordMasking) {
    // The mask has one star per character of the value, without its quotes: "a;b" becomes three
    // stars. An unclosed quote is counted as a character and the mask ends at the next ';', hence
    // 13 stars for the 12 letters of the last case.
    struct Case {
        const char* text;
        const char* masked;
    } cases[] = {
        {"Provider=SQLOLEDB.1;Password=Qwerty12;Persist Security Info=True;User ID=sa",
         "Provider=SQLOLEDB.1;Password=********;Persist Security Info=True;User ID=sa"},
        {"Password=\"a;b\";User ID=sa", "Password=***;User ID=sa"},
        {"pwd=x", "pwd=*"},
        {"User ID=sa;Password=", "User ID=sa;Password="},
        {"Password=\"unterminated;User ID=sa", "Password=*************;User ID=sa"}, // crude, still masked
    };
    for (auto& c : cases)
        EXPECT_EQ(MaskPassword(c.text), c.masked) << c.text;
}

TEST(ConnectionString, DataSourceChoosesTheDriver) {
    struct Case {
        const char* ds;
        DriverKind kind;
    } cases[] = {
        {"/var/lib/corvalt/clinic.db", DriverKind::Embedded},
        {"file:clinic.db", DriverKind::Embedded},
        {"./data/x.db", DriverKind::Embedded},
        {"C:\\BASE\\clinic.db", DriverKind::Embedded},
        {"srv", DriverKind::SqlServer},
        {"10.0.0.5,1433", DriverKind::SqlServer},
        {"srv\\SQLEXPRESS", DriverKind::SqlServer},
    };
    for (auto& c : cases) {
        ConnectionString cs;
        cs.Set("Data Source", c.ds);
        EXPECT_EQ(KindOf(cs), c.kind) << c.ds;
    }
    // A Data Source ending in '/' is a folder, and the file in it is named after Initial Catalog
    // with ".db" added. A catalog that would lead out of the folder is refused.
    ConnectionString folder;
    folder.Set("Data Source", "/tmp/");
    folder.Set("Initial Catalog", "../etc/passwd");
    EXPECT_THROW(EmbeddedPath(folder), rtl::EDatabaseError);
    folder.Set("Initial Catalog", "clinic");
    EXPECT_EQ(EmbeddedPath(folder), "/tmp/clinic.db");
    ConnectionString url;
    // Three slashes leave the host empty, and %20 is decoded to a space. A URL that names another
    // host is refused, since the engine opens a local file.
    url.Set("Data Source", "file:///tmp/a%20b.db");
    EXPECT_EQ(EmbeddedPath(url), "/tmp/a b.db");
    url.Set("Data Source", "file://otherhost/tmp/x.db");
    EXPECT_THROW(EmbeddedPath(url), rtl::EDatabaseError);
}

TEST(Driver, TypeMapping) {
    using data::TFieldType;
    // Length -1 stands for (max) and turns nvarchar into a memo and varbinary into a blob.
    // Precision and scale choose between the two decimal types: (18,2) fits ftBCD, (38,10) needs
    // ftFMTBcd. The identity flag is what makes an int ftAutoInc.
    struct Case {
        const char* name;
        int length, precision, scale;
        bool identity;
        TFieldType type;
    } cases[] = {
        {"int", 0, 0, 0, false, TFieldType::ftInteger},
        {"int", 0, 0, 0, true, TFieldType::ftAutoInc},
        {"bigint", 0, 0, 0, false, TFieldType::ftLargeint},
        {"smallint", 0, 0, 0, false, TFieldType::ftSmallint},
        {"tinyint", 0, 0, 0, false, TFieldType::ftWord},
        {"bit", 0, 0, 0, false, TFieldType::ftBoolean},
        {"money", 0, 19, 4, false, TFieldType::ftCurrency},
        {"decimal", 0, 18, 2, false, TFieldType::ftBCD},
        {"decimal", 0, 38, 10, false, TFieldType::ftFMTBcd},
        {"float", 0, 0, 0, false, TFieldType::ftFloat},
        {"varchar", 50, 0, 0, false, TFieldType::ftString},
        {"nvarchar", 50, 0, 0, false, TFieldType::ftWideString},
        {"nvarchar", -1, 0, 0, false, TFieldType::ftMemo},
        {"char", 10, 0, 0, false, TFieldType::ftFixedChar},
        {"text", 0, 0, 0, false, TFieldType::ftMemo},
        {"datetime", 0, 0, 0, false, TFieldType::ftDateTime},
        {"date", 0, 0, 0, false, TFieldType::ftDate},
        {"time", 0, 0, 7, false, TFieldType::ftTime},
        {"uniqueidentifier", 0, 0, 0, false, TFieldType::ftGuid},
        {"image", 0, 0, 0, false, TFieldType::ftBlob},
        {"varbinary", -1, 0, 0, false, TFieldType::ftBlob},
        {"varbinary", 16, 0, 0, false, TFieldType::ftVarBytes},
    };
    for (auto& c : cases)
        EXPECT_EQ(FieldTypeOfSqlType(c.name, c.length, c.precision, c.scale, c.identity), c.type) << c.name;
}
