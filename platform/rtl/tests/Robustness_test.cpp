// Random text through every parser and formatter: each either succeeds or raises an rtl::Exception, and the
// sanitizers see no undefined behaviour.

#include "rtl/Base64.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Encoding.h"
#include "rtl/Exception.h"
#include "rtl/Guid.h"
#include "rtl/Strings.h"
#include "rtl/TStringList.h"
#include "rtl/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

using namespace rtl;

namespace {

// Texts built from the characters the parsers care about, plus arbitrary bytes.
std::string RandomText(std::mt19937& rng) {
    // Digits, separators, signs, quotes and format letters make near-valid input common, which
    // gets further into a parser than pure noise.
    static const std::string alphabet = "0123456789.,:;-+eE ' \"#%$xX*dfsnmgupyhzatcAMP/\\{}=\r\n\t";
    // The upper bound is inclusive, so nine picks lie past the alphabet and yield an arbitrary
    // byte, which may be zero or break UTF-8.
    std::uniform_int_distribution<int> len(0, 24), pick(0, static_cast<int>(alphabet.size()) + 8);
    std::string s;
    int n = len(rng);
    for (int i = 0; i < n; ++i) {
        int k = pick(rng);
        if (k < static_cast<int>(alphabet.size()))
            s.push_back(alphabet[static_cast<std::size_t>(k)]);
        else
            s.push_back(static_cast<char>(rng() & 0xFF));
    }
    return s;
}

// Runs one call and passes if it returns or throws an rtl::Exception. Another standard exception
// is recorded as a failure with the input, and the run goes on. The library's own type must be
// caught first, or the wider handler could take it.
void Survives(const std::function<void()>& f, const std::string& input) {
    try {
        f();
    } catch (const Exception&) {
    } catch (const std::exception& e) {
        ADD_FAILURE() << "foreign exception " << e.what() << " for \"" << input << "\"";
    }
}

} // namespace

TEST(Robustness, ParsersAndFormattersTakeAnyText) {
    // The fixed seed repeats the same sequence of numbers, so a failing input can be met again.
    std::mt19937 rng(20261215);
    double values[] = {0,
                       -0.5,
                       1234567.891,
                       1e-300,
                       1e300,
                       0.125,
                       -999999999999.99,
                       std::nan(""),
                       -std::numeric_limits<double>::infinity()};
    for (int round = 0; round < 3000; ++round) {
        std::string s = RandomText(rng);
        // Cycles through the nine values, so the NaN, the infinity and the extremes each meet
        // hundreds of different texts.
        double value = values[static_cast<std::size_t>(round) % std::size(values)];
        Survives([&] { (void)StrToFloat(s); }, s);
        Survives([&] { (void)StrToInt(s); }, s);
        Survives([&] { (void)StrToInt64(s); }, s);
        Survives([&] { (void)StrToCurr(s); }, s);
        Survives([&] { (void)StrToBool(s); }, s);
        Survives([&] { (void)StrToDateTime(s); }, s);
        Survives([&] { (void)StrToTime(s); }, s);
        Survives([&] { (void)ISO8601ToDate(s); }, s);
        Survives([&] { (void)StringToGUID(s); }, s);
        Survives([&] { (void)DecodeBase64(s); }, s);
        Survives([&] { (void)PercentDecode(s, true); }, s);
        // Here the random text is the format and the number comes from the table.
        Survives([&] { (void)FormatFloat(s, value); }, s);
        Survives([&] { (void)FormatDateTime(s, EncodeDateTime(2026, 12, 15, 18, 5, 7, 9)); }, s);
        Survives([&] { (void)Format(s, {Variant(5), Variant("x"), Variant(value)}); }, s);
        // The remainders 5, 20 and 7 walk through formats 0 to 4, precisions 0 to 19 and digits 0
        // to 6 in changing combinations.
        Survives(
            [&] { (void)FloatToStrF(value, static_cast<TFloatFormat>(round % 5), round % 20, round % 7); },
            s);
        Survives([&] { (void)Utf8ToCp1251(s); }, s);
        Survives([&] { (void)AnsiUpperCase(s); }, s);
        Survives([&] { (void)Copy(s, 3, 4); }, s);
        Survives([&] { (void)StringReplace(s, "a", "bb", rfReplaceAll | rfIgnoreCase); }, s);
        Survives([&] { (void)Variant(s).AsDateTime(); }, s);
        Survives([&] { (void)Variant(s).AsInteger(); }, s);
        Survives(
            [&] {
                TStringList sl;
                // Random text may be badly quoted, so the comparison is between the parsed list
                // and the list read back from its own CommaText, not with the input. If parsing
                // throws, the rest of the lambda is skipped.
                sl.SetCommaText(s);
                std::string back = sl.CommaText();
                TStringList again;
                again.SetCommaText(back);
                EXPECT_EQ(again.ToVector(), sl.ToVector()) << s; // CommaText round trips
                sl.SetText(s);
                (void)sl.Values("a");
            },
            s);
    }
}

TEST(Robustness, DatesAtTheEdges) {
    // The first two values are 1 January of year 1 and the last day of 9999; the huge ones and the
    // NaN lie outside any calendar.
    for (double v : {-693593.0, 2958465.999, -0.999, 1e20, -1e20, std::nan("")}) {
        std::string input = std::to_string(v);
        Survives([&] { (void)FormatDateTime("dd.mm.yyyy hh:nn:ss.zzz", TDateTime(v)); }, input);
        Survives([&] { (void)IncMonth(TDateTime(v), 1); }, input);
        // A billion days leads past year 9999 from every finite start in the list that is itself a
        // valid date.
        Survives([&] { (void)IncDay(TDateTime(v), 1e9); }, input);
        Survives([&] { (void)DayOfTheWeek(TDateTime(v)); }, input);
    }
    // Survives would also accept a returned text, so the error is demanded here explicitly.
    EXPECT_THROW(FormatDateTime("yyyy", TDateTime(1e20)), EConvertError);
}
