#pragma once
// Text encodings. Texts are UTF-8 std::string throughout the system; Windows-1251 is the encoding of the
// files, plug-in exports and devices of the original system.
//
// Windows-1251: every byte 0x00..0xFF maps to one character; the unassigned byte 0x98 maps to U+0098 so that
// every byte string survives a round trip. Encoding to Windows-1251 writes '?' for characters outside the
// code page and for invalid UTF-8 bytes.

#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

// The character a Windows-1251 byte stands for.
char32_t Cp1251ToChar(unsigned char byte) noexcept;
// The Windows-1251 byte of a character; '?' when the code page has none.
unsigned char CharToCp1251(char32_t ch) noexcept;

std::string Cp1251ToUtf8(std::string_view cp1251);
std::string Utf8ToCp1251(std::string_view utf8);

// CP866, the DOS code page of Russian archivers and consoles (every byte maps to one character).
char32_t Cp866ToChar(unsigned char byte) noexcept;
std::string Cp866ToUtf8(std::string_view cp866);
// Writes '?' for characters outside the code page.
std::string Utf8ToCp866(std::string_view utf8);

// True when the text is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text) noexcept;

// Reads the character at pos and moves pos past it. An invalid or truncated sequence yields U+FFFD and
// consumes one byte. pos must be < text.size().
char32_t Utf8Next(std::string_view text, std::size_t& pos) noexcept;
// Appends a character in UTF-8 (invalid code points become U+FFFD).
void Utf8Append(std::string& out, char32_t ch);
// Number of characters (invalid bytes count one each).
std::size_t Utf8Length(std::string_view text) noexcept;

// UTF-16 (invalid UTF-8 bytes and lone surrogates become U+FFFD).
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

} // namespace rtl
