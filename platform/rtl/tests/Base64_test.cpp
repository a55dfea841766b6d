/*
 * Checks Base64 encoding and decoding against fixed pairs, the line-broken MIME form and malformed
 * input. Encoded output is decoded again and compared with the source bytes, so the two directions
 * check one another. Blanks are skipped in decoding, while other foreign characters raise
 * EConvertError.
 */
#include "rtl/Base64.h"

#include "rtl/Exception.h"

#include <gtest/gtest.h>

using namespace rtl;

TEST(Base64, KnownVectors) {
    struct Case {
        const char* data;
        const char* text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"Жук", "0JbRg9C6"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeBase64(std::string_view(c.data)), c.text) << c.data;
        EXPECT_EQ(DecodeBase64(c.text), c.data) << c.text;
    }
    // These bytes reach the last two letters of the alphabet: 00 FF FE gives AP/+, and the lone 80
    // gives gA and two pads.
    std::vector<std::uint8_t> bytes = {0x00, 0xFF, 0xFE, 0x80};
    EXPECT_EQ(EncodeBase64(bytes), "AP/+gA==");
    EXPECT_EQ(DecodeBase64Bytes("AP/+gA=="), bytes);
}

TEST(Base64, MimeLineBreaks) {
    struct Case {
        std::size_t size;
        std::size_t lines;
    } cases[] = {{0, 0}, {56, 1}, {57, 1}, {58, 2}, {114, 2}, {115, 3}, {1000, 18}};
    // A line holds 76 characters, or 57 bytes: 57 stays on one line, 58 needs a second, and 1000
    // bytes give 1336 characters, so 18 lines.
    for (const auto& c : cases) {
        std::string data(c.size, '\0');
        for (std::size_t i = 0; i < c.size; ++i)
            data[i] = static_cast<char>(i * 7);
        std::string mime = EncodeBase64Mime(data);
        std::string plain = EncodeBase64(data);
        std::size_t breaks = 0;
        for (std::size_t p = mime.find("\r\n"); p != std::string::npos; p = mime.find("\r\n", p + 2)) {
            ++breaks;
            // Earlier breaks are taken off the offset first: the second one sits at 154, and 154 -
            // 2 is 2 * 76.
            EXPECT_EQ((p - (breaks - 1) * 2) % 76, 0u) << c.size; // a break after every 76 characters
        }
        EXPECT_EQ(breaks, c.lines == 0 ? 0 : c.lines - 1) << c.size;
        EXPECT_NE(mime.substr(mime.size() >= 2 ? mime.size() - 2 : 0), "\r\n");
        EXPECT_EQ(plain.find('\r'), std::string::npos);
        EXPECT_EQ(DecodeBase64(mime), data) << c.size;
        EXPECT_EQ(DecodeBase64(plain), data) << c.size;
    }
}

TEST(Base64, DecodingIsLenientWithBlanksAndStrictWithGarbage) {
    EXPECT_EQ(DecodeBase64(" Zm9v\r\nYmFy \n"), "foobar");
    EXPECT_EQ(DecodeBase64("Zm8"), "fo"); // padding left off
    EXPECT_EQ(DecodeBase64("Zg"), "f");
    for (const char* bad : {"Zm9v!", "Z", "Zm9vY", "Zg=x", "Z===", "Zm9v=", "Zg==Zg==", "Zg=", "Ж"})
        EXPECT_THROW(DecodeBase64(bad), EConvertError) << bad;
}
