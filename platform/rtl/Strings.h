#pragma once
// String helpers of the class library's run-time on UTF-8 text.
//
// Positions and lengths (Pos, PosEx, Copy, Delete, Insert, Length) are 1-based and counted in characters
// (UTF-8 code points), because the original strings held one byte per character. An invalid UTF-8 byte counts
// as one character.
//
// Case: UpperCase/LowerCase/SameText/CompareText touch ASCII letters only; the Ansi* functions also map
// Cyrillic (including Ё/ё and the other letters of Windows-1251) and Latin-1 letters.
//
// Number parsing (StrToFloat and friends) accepts both '.' and ',' as the decimal separator, leading and
// trailing blanks, an optional sign and an exponent; thousand separators are not accepted. StrToInt accepts
// leading blanks, a sign, and hexadecimal with '$' or "0x"; trailing characters are an error.

#include "rtl/FormatSettings.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace rtl {

class Variant;

std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
int CompareText(std::string_view a, std::string_view b); // ASCII case-insensitive, <0, 0, >0
bool SameText(std::string_view a, std::string_view b);
int CompareStr(std::string_view a, std::string_view b); // byte order

std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);
char32_t AnsiUpperChar(char32_t ch) noexcept;
char32_t AnsiLowerChar(char32_t ch) noexcept;
// Alphabetical comparison as the Russian locale sorts: digits before Latin before Cyrillic, Ё right after Е.
// AnsiCompareText ignores case; AnsiCompareStr orders lower case before upper case for otherwise equal texts.
int AnsiCompareText(std::string_view a, std::string_view b);
int AnsiCompareStr(std::string_view a, std::string_view b);
bool AnsiSameText(std::string_view a, std::string_view b);
bool AnsiSameStr(std::string_view a, std::string_view b);

// Characters, 1-based.
std::size_t Length(std::string_view s);
int Pos(std::string_view sub, std::string_view s);                   // 0 when absent (or sub empty)
int PosEx(std::string_view sub, std::string_view s, int offset = 1); // search from character offset
std::string Copy(std::string_view s, int index, int count);          // clamped like the class library
void Delete(std::string& s, int index, int count);
void Insert(std::string_view sub, std::string& s, int index);
int AnsiPos(std::string_view sub, std::string_view s);

enum TReplaceFlags : unsigned { rfNone = 0, rfReplaceAll = 1, rfIgnoreCase = 2 };
inline TReplaceFlags operator|(TReplaceFlags a, TReplaceFlags b) {
    return static_cast<TReplaceFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          TReplaceFlags flags = rfNone);

std::string StringOfChar(char ch, int count);
std::string DupeString(std::string_view s, int count);
bool StartsText(std::string_view sub, std::string_view s); // Ansi case-insensitive
bool EndsText(std::string_view sub, std::string_view s);
bool ContainsText(std::string_view s, std::string_view sub);

// 'O''Brien' (quotes doubled).
std::string QuotedStr(std::string_view s);
std::string AnsiQuotedStr(std::string_view s, char quote);
// Removes the quotes of a quoted text and undoubles inner quotes; a text that does not start with the quote
// is returned unchanged.
std::string AnsiDequotedStr(std::string_view s, char quote);

std::string IntToStr(std::int64_t value);
std::string IntToHex(std::int64_t value, int digits); // upper case, at least 'digits' digits
std::int32_t StrToInt(std::string_view s);            // EConvertError "'x' is not a valid integer value"
std::int32_t StrToIntDef(std::string_view s, std::int32_t def);
bool TryStrToInt(std::string_view s, std::int32_t& value);
std::int64_t StrToInt64(std::string_view s);
std::int64_t StrToInt64Def(std::string_view s, std::int64_t def);
bool TryStrToInt64(std::string_view s, std::int64_t& value);

double StrToFloat(std::string_view s); // EConvertError "'x' is not a valid floating point value"
double StrToFloatDef(std::string_view s, double def);
bool TryStrToFloat(std::string_view s, double& value);
// With settings: only the settings' DecimalSeparator is accepted, as the class library reads numbers with the
// machine's separator.
double StrToFloat(std::string_view s, const TFormatSettings& settings);
double StrToFloatDef(std::string_view s, double def, const TFormatSettings& settings);
bool TryStrToFloat(std::string_view s, double& value, const TFormatSettings& settings);

// Shortest form with up to 15 significant digits; exponent form "1,5E-7" for very small or large values.
std::string FloatToStr(double value);
std::string FloatToStr(double value, const TFormatSettings& settings);

// Format strings of the class library: '0' digit, '#' optional digit, '.' decimal point, ',' thousand
// separators, "E+"/"E-" exponent, 'x' or "x" literal text, up to three sections positive;negative;zero.
// Rounds half away from zero on the decimal value.
std::string FormatFloat(std::string_view format, double value);
std::string FormatFloat(std::string_view format, double value, const TFormatSettings& settings);

// Fixed notation with 'digits' decimals (ffFixed), and with thousand separators (ffNumber).
std::string FloatToStrFixed(double value, int digits);
std::string FloatToStrFixed(double value, int digits, const TFormatSettings& settings);

// FloatToStrF: ffGeneral (shortest, up to 'precision' digits), ffExponent ("1,2345E+003": 'precision'
// significant digits, at least 'digits' exponent digits), ffFixed ('digits' decimals), ffNumber (with
// thousand separators), ffCurrency ("1 234,50 р."). Fixed forms with more integer digits than 'precision'
// come out in the exponent form.
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits);
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings);

// %[index:][-][width][.precision]type with types d u x X e f g n m s p and %%. Floats use the settings'
// decimal separator. A missing or unsuitable argument raises EConvertError.
std::string Format(std::string_view format, std::initializer_list<Variant> args);
std::string Format(std::string_view format, std::initializer_list<Variant> args,
                   const TFormatSettings& settings);

std::string BoolToStr(bool value, bool useBoolStrs = false); // "-1"/"0", or "True"/"False"
bool StrToBool(std::string_view s);                          // "True"/"False" any case, or a number
bool StrToBoolDef(std::string_view s, bool def);
bool TryStrToBool(std::string_view s, bool& value);

bool IsValidIdent(std::string_view s, bool allowDots = false);

// File names; '\\' and '/' both separate folders.
std::string ExtractFileName(std::string_view path);
std::string ExtractFilePath(std::string_view path); // with the trailing separator
std::string ExtractFileDir(std::string_view path);  // without it
std::string ExtractFileExt(std::string_view path);  // ".txt"
std::string ChangeFileExt(std::string_view path, std::string_view ext);
std::string IncludeTrailingPathDelimiter(std::string_view path); // adds '/' unless it ends in '/' or '\\'
std::string ExcludeTrailingPathDelimiter(std::string_view path);

// Percent-encoding of UTF-8 text: ASCII letters, digits and the characters in 'keep' stay, every other byte
// becomes '%' and two upper-case hex digits (a blank becomes "%20", or '+' with plusForSpace).
std::string PercentEncode(std::string_view text, std::string_view keep = "-._~", bool plusForSpace = false);
// The reverse: "%41" and (with plusForSpace) '+'; a malformed escape raises EConvertError.
std::string PercentDecode(std::string_view text, bool plusForSpace = false);

} // namespace rtl
