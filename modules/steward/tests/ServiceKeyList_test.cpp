// The key list of the bulk commands: its text, its MIME Base64 form, and the database's reading of it
// (dbo.fn_base64_decode, then STRING_SPLIT on the commas) on a copy of the reference database.

#include "modules/steward/pricelist/ServiceKeyList.h"

#include "db/testing/ReferenceDb.h"
#include "rtl/Base64.h"

#include <gtest/gtest.h>

namespace {

using steward::CodesServ;
using steward::ServiceKeyList;

std::vector<std::string> Keys(int n) {
    std::vector<std::string> keys;
    for (int i = 1; i <= n; ++i) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "{0C1D2E3F-0000-4000-8000-%012d}", i);
        keys.emplace_back(buf);
    }
    return keys;
}

TEST(ServiceKeyList, QuotedKeysEachFollowedByAComma) {
    EXPECT_EQ(ServiceKeyList({}), "");
    EXPECT_EQ(CodesServ({}), "");
    EXPECT_EQ(ServiceKeyList({"a"}), "'a',");
    EXPECT_EQ(ServiceKeyList({"a", "b", "c"}), "'a','b','c',");
    EXPECT_EQ(rtl::DecodeBase64(CodesServ({"a", "b", "c"})), "'a','b','c',");
}

TEST(ServiceKeyList, MimeLinesOf76Characters) {
    const auto text = CodesServ(Keys(3)); // 3 x 41 bytes: 164 characters of Base64
    ASSERT_EQ(text.size(), 164u + 2 * 2);
    EXPECT_EQ(text.substr(76, 2), "\r\n");
    EXPECT_EQ(text.substr(154, 2), "\r\n");
    EXPECT_EQ(text.find("\r\n", 156), std::string::npos); // no break after the last line
}

// What the bulk procedures see: the keys decoded and split, the quotes taken off, empty parts dropped.
TEST(ServiceKeyList, TheDatabaseDecodesAndSplitsIt) {
    tsql::testing::ReferenceDb db;
    for (int n : {0, 1, 3}) {
        const auto keys = Keys(n);
        auto res = db.Con().Query("select replace(value, '''', '') as k from STRING_SPLIT(cast(dbo.fn_base64_decode(N'" +
                                  CodesServ(keys) + "') as varchar(max)), ',') where value <> '' ");
        std::vector<std::string> read;
        for (const auto& row : res[0].rows) read.push_back(row[0].Str());
        EXPECT_EQ(read, keys) << n;
    }
}

} // namespace
