// The reference database: fresh copies per test and the base objects it offers.

#include "db/testing/ReferenceDb.h"

#include <gtest/gtest.h>

namespace {

TEST(ReferenceDb, CopiesAreIndependent) {
    tsql::testing::ReferenceDb a, b;
    a.Con().Query("create table dbo.OnlyInA (id int)");
    EXPECT_TRUE(a.Con().ObjectExists("dbo.OnlyInA"));
    EXPECT_FALSE(b.Con().ObjectExists("dbo.OnlyInA"));
    EXPECT_NE(a.Path(), b.Path());
}

TEST(ReferenceDb, Base64Decoding) {
    tsql::testing::ReferenceDb db;
    struct Case {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"QUJD", "ABC"},
        {"0J/RgNC40LLQtdGC", "Привет"},
        {"eyJvayI6dHJ1ZX0=", "{\"ok\":true}"},
        {"YWJj\r\nZGVm", "abcdef"},
        {"", ""},
    };
    for (const auto& c : cases) {
        auto res = db.Con().Query(std::string("select dbo.fn_base64_decode(N'") + c.text + "') as b");
        EXPECT_EQ(res[0].rows[0][0].Str(), c.bytes) << c.text;
    }
    auto res = db.Con().Query("select cast(dbo.fn_base64_decode(N'0J/RgNC40LLQtdGC') as nvarchar(max)) as t, "
                              "dbo.fn_base64_decode(null) as n");
    EXPECT_EQ(res[0].rows[0][0].Str(), "Привет");
    EXPECT_TRUE(res[0].rows[0][1].IsNull());
}

} // namespace
