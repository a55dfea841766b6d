/*
 * Checks conversion between Windows-1251, UTF-8 and UTF-16, and the validation of UTF-8. Text that
 * fits must survive the way there and back unchanged. What can't be converted is replaced instead
 * of raising an error: a question mark in Windows-1251, U+FFFD when UTF-16 becomes UTF-8.
 */
#include "rtl/Encoding.h"

#include <gtest/gtest.h>

using namespace rtl;

TEST(Cp1251, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    std::string utf8 = Cp1251ToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(utf8));
    EXPECT_EQ(Utf8ToCp1251(utf8), all);
    // Each byte becomes exactly one character, so the length in characters is 256 although the
    // UTF-8 text has more bytes.
    EXPECT_EQ(Utf8Length(utf8), 256u);
}

TEST(Cp1251, KnownCharacters) {
    struct Case {
        unsigned char byte;
        char32_t ch;
    } cases[] = {
        {0x41, U'A'},   {0x80, U'Ђ'}, {0x88, U'€'}, {0x96, U'–'}, {0x97, U'—'}, {0x98, 0x0098}, {0x99, U'™'},
        {0xA0, 0x00A0}, {0xA8, U'Ё'}, {0xAB, U'«'}, {0xB8, U'ё'}, {0xB9, U'№'}, {0xBB, U'»'},   {0xC0, U'А'},
        {0xDF, U'Я'},   {0xE0, U'а'}, {0xFF, U'я'}, {0xA5, U'Ґ'}, {0xB4, U'ґ'}, {0xB2, U'І'},
    };
    for (const auto& c : cases) {
        // Byte 0x98 has no character in Windows-1251 and maps to U+0098; without that pairing the
        // full round trip above would lose it.
        EXPECT_EQ(Cp1251ToChar(c.byte), c.ch) << int(c.byte);
        EXPECT_EQ(CharToCp1251(c.ch), c.byte) << int(c.byte);
    }
}

TEST(Cp1251, TextBothWays) {
    EXPECT_EQ(Cp1251ToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2, \xB8\xE6"), "Привет, ёж");
    // The literal is split because a hex escape takes in all hex digits that follow, so the 5
    // would join B9.
    EXPECT_EQ(Utf8ToCp1251("Счёт №5"), "\xD1\xF7\xB8\xF2 \xB9"
                                       "5");
}

TEST(Cp1251, UnknownCharactersBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToCp1251("日本"), "??");
    EXPECT_EQ(Utf8ToCp1251("a\xFF"
                           "b"),
              "a?b");                                   // invalid byte
    EXPECT_EQ(Utf8ToCp1251("x\xD0"), "x?");             // truncated sequence
    // The four bytes of the emoji are one character and give one mark, not four.
    EXPECT_EQ(Utf8ToCp1251("\xF0\x9F\x98\x80!"), "?!"); // emoji
}

TEST(Utf8, Validation) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"Ёлка", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xC0\xAF", false},         // overlong '/'
        {"\xE0\x80\xAF", false},     // overlong
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\x80", false},             // lone continuation
        {"\xD0", false},             // truncated
        // longer texts, read eight ASCII bytes at a time: the fault at every place of a word
        {"select * from dbo.Clients where ID = 1", true},
        {"12345678\x80", false},
        {"1234567\x80z", false},
        {"12345678abcdefg\x80", false},
        {"12345678abcdefgh\xC0\xAF", false},
        {"12345678abcdefgh\xD0", false},
        {"12345678Ёлка12345678", true},
        {"Ёлка12345678abcdefgh\xED\xA0\x80", false},
        {"12345678abcdefgh", true},
    };
    // The eight-byte steps make the place of a fault matter: in one row 0x80 is the last byte of
    // the first word, in another the first byte after it.
    for (const auto& c : cases)
        EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
}

TEST(Utf16, RoundTripAndReplacement) {
    std::string s = "Ёж € \xF0\x9F\x98\x80";
    std::u16string w = Utf8ToUtf16(s);
    // Five characters take one unit each and the emoji takes two.
    EXPECT_EQ(w.size(), 7u); // surrogate pair for the emoji
    EXPECT_EQ(Utf16ToUtf8(w), s);
    // Half of a surrogate pair stands for no character, so it becomes U+FFFD, the bytes EF BF BD,
    // and its neighbours stay.
    std::u16string lone = {u'a', static_cast<char16_t>(0xD800), u'b'};
    EXPECT_EQ(Utf16ToUtf8(lone), "a\xEF\xBF\xBD"
                                 "b");
}
