/*
 * Checks parsing, printing, byte order and creation of GUIDs. Parsing takes either letter case,
 * with or without braces, and printing gives upper case, so text is normalised by a round trip.
 */
#include "rtl/Guid.h"

#include "rtl/Exception.h"

#include <gtest/gtest.h>

#include <set>

using namespace rtl;

TEST(Guid, TextForms) {
    TGUID g = StringToGUID("{a7104f0d-4e9c-4d09-9e78-ca4a68e3fa13}");
    EXPECT_EQ(g.D1, 0xA7104F0Du);
    EXPECT_EQ(g.D2, 0x4E9C);
    EXPECT_EQ(g.D3, 0x4D09);
    EXPECT_EQ(g.D4[0], 0x9E);
    EXPECT_EQ(g.D4[7], 0x13);
    EXPECT_EQ(GUIDToString(g), "{A7104F0D-4E9C-4D09-9E78-CA4A68E3FA13}");
    EXPECT_EQ(GUIDToStringNoBraces(g), "A7104F0D-4E9C-4D09-9E78-CA4A68E3FA13");
    EXPECT_EQ(StringToGUID("A7104F0D-4E9C-4D09-9E78-CA4A68E3FA13"), g);
    EXPECT_TRUE(IsEqualGUID(StringToGUID("{A7104F0D-4E9C-4D09-9E78-CA4A68E3FA13}"), g));
    EXPECT_EQ(GUIDToString(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
    EXPECT_TRUE(GUID_NULL.IsNull());
    // Braces must come as a pair or not at all, and a trailing blank is refused rather than
    // trimmed.
    for (const char* bad :
         {"", "{A7104F0D-4E9C-4D09-9E78-CA4A68E3FA13", "A7104F0D-4E9C-4D09-9E78-CA4A68E3FA1G",
          "A7104F0D4E9C-4D09-9E78-CA4A68E3FA13-", "(A7104F0D-4E9C-4D09-9E78-CA4A68E3FA13)",
          "A7104F0D-4E9C-4D09-9E78-CA4A68E3FA13 "}) {
        TGUID out;
        EXPECT_FALSE(TryStringToGUID(bad, out)) << bad;
    }
    try {
        StringToGUID("nope");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'nope' is not a valid GUID value");
    }
}

TEST(Guid, BytesOrderAndComparison) {
    TGUID g = StringToGUID("{00112233-4455-6677-8899-AABBCCDDEEFF}");
    auto b = g.ToBytes();
    // The first three fields are stored low byte first, so 00112233 becomes 33 22 11 00, while the
    // last eight bytes keep their written order.
    std::array<std::uint8_t, 16> expected = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                             0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(b, expected);
    EXPECT_EQ(TGUID::FromBytes(b), g);
    EXPECT_LT(StringToGUID("{00000000-0000-0000-0000-000000000001}"), g);
    EXPECT_NE(g, GUID_NULL);
}

TEST(Guid, CreatesDistinctVersion4Guids) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        TGUID g = CreateGUID();
        // The top four bits of D3 hold the version, 4 for random GUIDs, and the top two bits of
        // D4[0] must be binary 10.
        EXPECT_EQ(g.D3 >> 12, 4);
        EXPECT_EQ(g.D4[0] & 0xC0, 0x80);
        std::string s = GUIDToString(g);
        EXPECT_EQ(StringToGUID(s), g);
        seen.insert(s);
    }
    EXPECT_EQ(seen.size(), 200u);
    // 32 digits, 4 hyphens and 2 braces make 38.
    EXPECT_EQ(NewGUIDString().size(), 38u);
}
