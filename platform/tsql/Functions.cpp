// The functions and collations the translated SQL calls: conversions, arithmetic, numbers, types, JSON,
// FORMAT, aggregates, and their registration (dates: FunctionsDate.cpp, strings: FunctionsText.cpp).

#include "tsql/FunctionsImpl.h"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace tsql {

using namespace fn;

namespace fn {

// Gives 10 to the power n, and 1 when n is zero or negative. The largest power an int64_t holds is
// 10^18, so a caller that may need more has to split the exponent, as FnDDiv does, or answer
// before calling, as the ROUND functions do.
int64_t P10(int n) {
    int64_t r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// The last error raised by a function here, kept with its number, severity and state, since
// SQLite's own error channel carries just the message text. It is per thread, so it has to be
// fetched with TakePendingError on the thread that ran the statement.
thread_local std::unique_ptr<SqlError> g_pendingError;

// Reports an error twice: the full SqlError goes to g_pendingError, replacing one already there,
// and its text goes to SQLite, which makes the running statement fail. It returns normally, so the
// caller has to leave without setting another result.
void Fail(sqlite3_context* ctx, const SqlError& e) {
    g_pendingError = std::make_unique<SqlError>(e);
    sqlite3_result_error(ctx, e.what(), -1);
}

// A function of SQL whose result is NULL when one of the given arguments is NULL: sets that result.
bool NullResult(sqlite3_context* ctx, sqlite3_value** argv, std::initializer_list<int> args) {
    // The list holds argument positions, so scales, type codes and flags can be left out of the
    // NULL test. On true the result is already set and the caller must return at once.
    for (int i : args)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return true;
        }
    return false;
}

// Copies an argument's text with its byte length, so embedded NUL characters survive. SQL NULL
// comes back as an empty string; a function that must tell the two apart has to test the type
// first.
std::string ArgText(sqlite3_value* v) {
    // The text call may convert the value to UTF-8, and sqlite3_value_bytes then gives the length
    // of that converted form. Asking for the bytes first could measure another representation.
    const char* p = (const char*)sqlite3_value_text(v);
    return p ? std::string(p, sqlite3_value_bytes(v)) : std::string();
}

// Types travel through the SQL as integer codes; this turns such an argument back into a SqlType.
SqlType ArgType(sqlite3_value* v) {
    return TypeFromCode(sqlite3_value_int64(v));
}

// tsql_cvt(x, fromCode, toCode, style, try)
void FnConvert(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // Exceptions must not unwind through SQLite's C frames, so work that can Raise stands between
    // GUARD_BEGIN and GUARD_END here and in the functions below.
    GUARD_BEGIN
    SqlType from = ArgType(argv[1]), to = ArgType(argv[2]);
    // The three-argument and four-argument forms leave out the trailing values: a missing style is
    // passed on as -1, and a missing try flag means that a failed conversion is an error.
    int style = argc > 3 ? sqlite3_value_int(argv[3]) : -1;
    bool isTry = argc > 4 && sqlite3_value_int(argv[4]) != 0;
    Value v = ReadSqliteValue(argv[0], from);
    if (isTry) {
        // The TRY form turns a SqlError from the conversion, or from handing over its result, into
        // NULL. Other exception types are not caught here and go on to the guard.
        try {
            ResultValue(ctx, Convert(v, from, to, style), to);
        } catch (const SqlError&) {
            sqlite3_result_null(ctx);
        }
        return;
    }
    ResultValue(ctx, Convert(v, from, to, style), to);
    GUARD_END
}

// tsql_fit(x, toCode, column, table): a value stored into a column: truncation is an error
void FnFit(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    SqlType to = ArgType(argv[1]);
    if (NullResult(ctx, argv, {0})) return;
    // Binary values are measured in bytes and passed on unchanged, without padding; text below is
    // measured in characters. In both branches a length of zero or less means that no limit is
    // checked.
    if (to.IsBinary()) {
        int n = sqlite3_value_bytes(argv[0]);
        if (to.length > 0 && n > to.length) Raise(8152, "String or binary data would be truncated.");
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    std::string s = ArgText(argv[0]);
    // The limit counts characters, not bytes, so a text with multi-byte characters may take more
    // bytes than the column's length.
    size_t n = Utf8Length(s);
    if (to.length > 0 && (int)n > to.length) {
        // trailing blanks may be cut silently
        std::string t = s;
        // Blanks are cut just until the text fits, so 'ab   ' stored at length 3 becomes 'ab '
        // with one blank left. 'abcd ' at length 3 stops at 'abcd', which is still 4 long, and
        // raises 8152.
        while (!t.empty() && t.back() == ' ' && (int)Utf8Length(t) > to.length)
            t.pop_back();
        if ((int)Utf8Length(t) > to.length) Raise(8152, "String or binary data would be truncated.");
        s = t;
        n = Utf8Length(s);
    }
    // Fixed-length types are filled up with blanks to their declared length: 'ab' for a char(5)
    // gets three. The count n has to be that of the possibly shortened text, which is why it is
    // taken again after the cut.
    if ((to.id == TypeId::Char || to.id == TypeId::NChar) && to.length > 0 && (int)n < to.length)
        s.append(to.length - n, ' ');
    // The text lives in a local string, so SQLITE_TRANSIENT makes SQLite take its own copy before
    // the function returns.
    sqlite3_result_text(ctx, s.data(), (int)s.size(), SQLITE_TRANSIENT);
    GUARD_END
}

// Lets an SQL expression raise an error when it is evaluated: the first argument is the error
// number, the second the message, with severity 16 and state 1.
void FnError(sqlite3_context* ctx, int, sqlite3_value** argv) {
    SqlError e(sqlite3_value_int(argv[0]), 16, 1, ArgText(argv[1]));
    // The conversion errors 245 and 8114 are marked as ending the whole batch; other numbers
    // raised this way are explicitly marked as not doing so.
    e.SetBatchAborting(sqlite3_value_int(argv[0]) == 245 || sqlite3_value_int(argv[0]) == 8114);
    Fail(ctx, e);
}

// Shared by the division functions. As it is declared noreturn, the code after each zero test can
// count on a divisor other than zero.
[[noreturn]] void DivideByZero() {
    Raise(8134, "Divide by zero error encountered.");
}

// integer division/modulo with SQL Server's errors
void FnIDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    if (NullResult(ctx, argv, {0, 1})) return;
    // C++ integer division drops the fraction toward zero, so -7 / 2 gives -3.
    int64_t a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
    if (b == 0) DivideByZero();
    // The one quotient that does not fit: -2^63 divided by -1 is 2^63, one more than the largest
    // bigint. The C++ division would be undefined there, so the test has to come before it.
    if (a == INT64_MIN && b == -1)
        Raise(8115, "Arithmetic overflow error converting expression to data type bigint.");
    sqlite3_result_int64(ctx, a / b);
    GUARD_END
}

// The remainder takes the sign of the dividend, as C++'s % does: -7 % 3 gives -1.
void FnIMod(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    if (NullResult(ctx, argv, {0, 1})) return;
    int64_t a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
    if (b == 0) DivideByZero();
    // A remainder by -1 is 0 for every dividend. Answering early also avoids INT64_MIN % -1, which
    // is undefined in C++ although its mathematical result is plain.
    if (b == -1) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    sqlite3_result_int64(ctx, a % b);
    GUARD_END
}

void FnFDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    if (NullResult(ctx, argv, {0, 1})) return;
    double b = sqlite3_value_double(argv[1]);
    // Floating-point division would quietly give infinity or NaN for a zero divisor, so the error
    // has to be raised before dividing. The comparison also catches negative zero.
    if (b == 0) DivideByZero();
    sqlite3_result_double(ctx, sqlite3_value_double(argv[0]) / b);
    GUARD_END
}

// tsql_real(x): a float rounded to a real's 24 bits, as every real operation's result is
void FnReal(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    if (NullResult(ctx, argv, {0})) return;
    double d = sqlite3_value_double(argv[0]);
    // The bound is the largest finite float. It is tested before the cast, because converting a
    // double beyond float's range is undefined in C++.
    if (std::fabs(d) > 3.4028234663852886e38)
        Raise(8115, "Arithmetic overflow error converting expression to data type real.");
    // The trip through float drops the extra bits, and the result is a double again because SQLite
    // has just that floating type: 0.1 comes back as about 0.100000001490116.
    sqlite3_result_double(ctx, (double)(float)d);
    GUARD_END
}

// Moves a scaled integer from one number of decimals to another, rounding half away from zero when
// decimals are dropped. It takes an __int128 so that FnDMul can pass a full product, and raises
// 8115 when the result leaves int64_t. The gap between the scales has to stay within the 18 digits
// P10 can give.
int64_t RescaleRound(__int128 v, int from, int to) {
    if (to >= from) {
        __int128 r = v * (__int128)P10(to - from);
        if (r > INT64_MAX || r < INT64_MIN)
            Raise(8115, "Arithmetic overflow error converting expression to data type numeric.");
        return (int64_t)r;
    }
    __int128 p = P10(from - to);
    // Division truncates toward zero and the remainder keeps the sign of v, so each direction has
    // its own test and at most one applies. From scale 2 to 1, 125 gives q 12 and rem 5; 5 * 2
    // reaches 10, so the result is 13. -125 gives -12 and -5, and becomes -13.
    __int128 q = v / p, rem = v % p;
    if (rem * 2 >= p) ++q;
    if (rem * 2 <= -p) --q;
    if (q > INT64_MAX || q < INT64_MIN)
        Raise(8115, "Arithmetic overflow error converting expression to data type numeric.");
    return (int64_t)q;
}

// tsql_dmul(a, sa, b, sb, sr): exact product of two scaled integers at scale sr
void FnDMul(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    if (NullResult(ctx, argv, {0, 2})) return;
    __int128 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[2]);
    int sa = sqlite3_value_int(argv[1]), sb = sqlite3_value_int(argv[3]), sr = sqlite3_value_int(argv[4]);
    // Two 64-bit factors always fit a 128-bit product, so nothing is lost before the one rounding
    // step. 1.5 * 0.25 at scale 2 is 15 * 25 = 375 at scale 3, which RescaleRound turns into 38,
    // that is 0.38.
    __int128 p = a * b;
    sqlite3_result_int64(ctx, RescaleRound(p, sa + sb, sr));
    GUARD_END
}

// tsql_ddiv(a, sa, b, sb, sr): a / b at scale sr, truncated as SQL Server does for decimals
void FnDDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    if (NullResult(ctx, argv, {0, 2})) return;
    __int128 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[2]);
    int sa = sqlite3_value_int(argv[1]), sb = sqlite3_value_int(argv[3]), sr = sqlite3_value_int(argv[4]);
    // The test is on the unscaled integer, which is zero exactly when the decimal is zero,
    // whatever its scale.
    if (b == 0) DivideByZero();
    // a/10^sa / (b/10^sb) * 10^sr = a * 10^(sb + sr - sa) / b
    int e = sb + sr - sa;
    __int128 num = a, den = b;
    // P10 stops at 10^18, so a larger exponent is applied as two factors. A negative exponent goes
    // into the divisor instead, so that no digits are lost before the division.
    if (e >= 0) num *= (__int128)P10(std::min(e, 18));
    if (e > 18) num *= (__int128)P10(e - 18);
    if (e < 0) den *= (__int128)P10(-e);
    // 2 / 3 with both scales 0 and a result scale of 2 has e = 2, so 200 / 3 gives q 66 and rem 2.
    // Twice the remainder, 4, is at least 3, and the result is 67, read as 0.67.
    __int128 q = num / den, rem = num % den;
    // round half away from zero
    if (rem != 0) {
        __int128 r2 = rem * 2;
        if (r2 < 0) r2 = -r2;
        __int128 d2 = den < 0 ? -den : den;
        // The direction comes from the operands' signs and not from q, which may be 0: for -1 / 2
        // at scale 0, q is 0 and rem is -1, and the rounded result has to be -1.
        if (r2 >= d2) q += ((num < 0) != (den < 0)) ? -1 : 1;
    }
    if (q > INT64_MAX || q < INT64_MIN)
        Raise(8115, "Arithmetic overflow error converting expression to data type numeric.");
    sqlite3_result_int64(ctx, (int64_t)q);
    GUARD_END
}

// tsql_rescale(a, from, to): rounding rescale
void FnRescale(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    if (NullResult(ctx, argv, {0})) return;
    // The scaled integer goes straight to RescaleRound, so a widening of the scale can overflow
    // with 8115 and a narrowing one rounds half away from zero.
    sqlite3_result_int64(ctx, RescaleRound(sqlite3_value_int64(argv[0]), sqlite3_value_int(argv[1]),
                                           sqlite3_value_int(argv[2])));
    GUARD_END
}

void FnLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (NullResult(ctx, argv, {0, 1})) return;
    uint32_t esc = 0;
    // A NULL or empty escape argument leaves esc at 0, the same value as when none is given. From
    // a longer text just the first character is taken, decoded from UTF-8 and not as a single
    // byte.
    if (argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL) {
        std::string e = ArgText(argv[2]);
        size_t i = 0;
        if (!e.empty()) esc = Utf8Next(e, i);
    }
    Collation c = argc > 3 ? (Collation)sqlite3_value_int(argv[3]) : Collation::CI;
    bool unicode = argc > 4 && sqlite3_value_int(argv[4]) != 0;
    sqlite3_result_int(ctx, LikeMatch(ArgText(argv[0]), ArgText(argv[1]), esc, c, unicode) ? 1 : 0);
}

// The three collation callbacks differ just in the rule they pass to CollateCompare. SQLite gives
// lengths in bytes and no terminating NUL, hence the string_views. Indexes are stored in the order
// these return, so changing a comparison would make existing indexes disagree with it.
int CollCi(void*, int n1, const void* a, int n2, const void* b) {
    return CollateCompare(std::string_view((const char*)a, n1), std::string_view((const char*)b, n2),
                          Collation::CI);
}
int CollCs(void*, int n1, const void* a, int n2, const void* b) {
    return CollateCompare(std::string_view((const char*)a, n1), std::string_view((const char*)b, n2),
                          Collation::CS);
}
int CollBin(void*, int n1, const void* a, int n2, const void* b) {
    return CollateCompare(std::string_view((const char*)a, n1), std::string_view((const char*)b, n2),
                          Collation::BIN);
}

// tsql_round(x, scale, n, truncate): rounding a scaled integer to n decimals
void FnRoundDec(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The fifth argument is the precision of the result's type. The NULL test covers the first
    // three arguments; the truncate flag and the precision are read as plain numbers.
    GUARD_BEGIN
    if (AnyNull(3, argv)) return sqlite3_result_null(ctx);
    int64_t v = sqlite3_value_int64(argv[0]);
    int scale = sqlite3_value_int(argv[1]);
    int64_t n = sqlite3_value_int64(argv[2]);
    bool trunc = sqlite3_value_int(argv[3]) != 0;
    // The number of decimal digits to clear. Zero or less means that the value has no digits
    // beyond the requested position and is returned as it is; above 18 the power would not fit
    // int64_t and the result is 0.
    int drop = (int)(scale - n);
    if (drop <= 0) return sqlite3_result_int64(ctx, v);
    if (drop > 18) return sqlite3_result_int64(ctx, 0);
    int64_t p = P10(drop);
    int64_t q = v / p, rem = v % p;
    // As in RescaleRound, the half is rounded away from zero. Without rounding, q is already cut
    // toward zero, which is what the truncate form needs.
    if (!trunc) {
        if (rem * 2 >= p) ++q;
        if (rem * 2 <= -p) --q;
    }
    // The cleared digits come back as zeros, so the scale stays: 1.25 rounded to one decimal is
    // 125, q becomes 13 and r is 130, read as 1.30. The product is 128 bits wide because rounding
    // up can push it past int64_t.
    __int128 r = (__int128)q * p;
    // the result keeps the argument's type: ROUND(9.6, 0) of a decimal(2,1) has no room for 10.0
    int precision = sqlite3_value_int(argv[4]);
    // For 9.6 as decimal(2,1), 96 rounds to 100, which is not below 10^2, so 8115 is raised. A
    // precision of zero or less, or above 18, skips this test and leaves just the int64_t range.
    bool fits = precision <= 0 || precision > 18 || (r < P10(precision) && r > -P10(precision));
    if (r > INT64_MAX || r < INT64_MIN || !fits)
        Raise(8115, "Arithmetic overflow error converting expression to data type numeric.");
    sqlite3_result_int64(ctx, (int64_t)r);
    GUARD_END
}

// Scales the value, rounds or cuts it to a whole number and scales it back. A negative n rounds
// left of the decimal point: 1234 with n = -2 is multiplied by 0.01 to 12.34, becomes 12 and comes
// back as about 1200. std::round takes halves away from zero.
void FnRoundFloat(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
    double d = sqlite3_value_double(argv[0]);
    int64_t n = sqlite3_value_int64(argv[1]);
    bool trunc = sqlite3_value_int(argv[2]) != 0;
    double p = std::pow(10.0, (double)n);
    double r = trunc ? std::trunc(d * p) / p : std::round(d * p) / p;
    sqlite3_result_double(ctx, r);
}

// An integer has no decimals, so just a negative n changes it. 1250 with n = -2 has p = 100, q 12
// and rem 50; twice 50 reaches 100, so q becomes 13 and the result 1300. With truncation it stays
// 1200.
void FnRoundInt(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
    int64_t v = sqlite3_value_int64(argv[0]);
    int64_t n = sqlite3_value_int64(argv[1]);
    bool trunc = sqlite3_value_int(argv[2]) != 0;
    if (n >= 0) return sqlite3_result_int64(ctx, v);
    // A power beyond 10^18 does not fit int64_t, so the answer is given before P10 is called.
    if (-n > 18) return sqlite3_result_int64(ctx, 0);
    int64_t p = P10((int)-n);
    int64_t q = v / p, rem = v % p;
    if (!trunc) {
        if (rem * 2 >= p) ++q;
        if (rem * 2 <= -p) --q;
    }
    sqlite3_result_int64(ctx, q * p);
}

// FLOOR/CEILING of a scaled integer: stays at its scale
void FnFloorDec(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
    int64_t v = sqlite3_value_int64(argv[0]);
    int64_t p = P10(sqlite3_value_int(argv[1]));
    // The division has to round toward negative infinity, not toward zero as C++'s / does: -1.25
    // at scale 2 is -125, which goes to -2 and back to -200, that is -2.00.
    sqlite3_result_int64(ctx, FloorDiv(v, p) * p);
}

void FnCeilDec(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
    int64_t v = sqlite3_value_int64(argv[0]);
    int64_t p = P10(sqlite3_value_int(argv[1]));
    // The ceiling is the negated floor of the negated value. For 1.25, -125 is floored to -2,
    // which is negated and multiplied by 100 to give 200, read as 2.00.
    sqlite3_result_int64(ctx, -FloorDiv(-v, p) * p);
}

// One callback serves all the names in kMathFunctions. It reads the name from the user data, where
// the functions in kScalarFunctions get the engine instead. A name added to that list also needs a
// branch here, since without one r stays 0 and that is returned.
void FnMath(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    GUARD_BEGIN
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    const char* fn = (const char*)sqlite3_user_data(ctx);
    double a = sqlite3_value_double(argv[0]);
    double r = 0;
    std::string f = fn;
    if (f == "floor")
        r = std::floor(a);
    else if (f == "ceiling")
        r = std::ceil(a);
    else if (f == "sqrt") {
        // The domain tests stand before the calls so that the error number is right. log(0), for
        // instance, is minus infinity, which the check at the end would report as the overflow
        // 8115 instead of 3623.
        if (a < 0) Raise(3623, "An invalid floating point operation occurred.");
        r = std::sqrt(a);
    } else if (f == "power")
        r = std::pow(a, sqlite3_value_double(argv[1]));
    else if (f == "exp")
        r = std::exp(a);
    else if (f == "log") {
        if (a <= 0) Raise(3623, "An invalid floating point operation occurred.");
        // The two-argument form divides by the logarithm of the base: log(8) / log(2) gives 3. A
        // base of 1 divides by zero and a negative base gives NaN; both are caught by the checks
        // after the chain.
        r = argc > 1 ? std::log(a) / std::log(sqlite3_value_double(argv[1])) : std::log(a);
    } else if (f == "log10") {
        if (a <= 0) Raise(3623, "An invalid floating point operation occurred.");
        r = std::log10(a);
    } else if (f == "sin")
        r = std::sin(a);
    else if (f == "cos")
        r = std::cos(a);
    else if (f == "tan")
        r = std::tan(a);
    else if (f == "atan")
        r = std::atan(a);
    else if (f == "pi")
        r = M_PI;
    else if (f == "square")
        r = a * a;
    else if (f == "asin" || f == "acos") {
        if (a < -1 || a > 1) Raise(3623, "An invalid floating point operation occurred.");
        r = f == "asin" ? std::asin(a) : std::acos(a);
    } else if (f == "cot") {
        // 1 / tan(0) would be infinite and be reported as an overflow, so zero is refused here
        // with the domain error.
        if (a == 0) Raise(3623, "An invalid floating point operation occurred.");
        r = 1 / std::tan(a);
    } else if (f == "atn2")
        r = std::atan2(a, sqlite3_value_double(argv[1]));
    else if (f == "degrees")
        r = a * 180 / M_PI;
    else if (f == "radians")
        r = a * M_PI / 180;
    // a result outside the numbers: no value (a negative base to a fractional power), or past float's range
    if (std::isnan(r)) Raise(3623, "An invalid floating point operation occurred.");
    if (std::isinf(r)) Raise(8115, "Arithmetic overflow error converting expression to data type float.");
    sqlite3_result_double(ctx, r);
    GUARD_END
}

// Tells whether a text would convert to some numeric type. It strips blanks and a money prefix,
// scans the characters once while noting what it met, and then checks the range of the type those
// marks leave possible. NULL gives 0, not NULL, and a value SQLite stores as a number is 1 at
// once.
void FnIsNumeric(sqlite3_context* ctx, int, sqlite3_value** argv) {
    int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_NULL) return sqlite3_result_int(ctx, 0);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return sqlite3_result_int(ctx, 1);
    std::string text = ArgText(argv[0]);
    std::string_view s = text;
    // trailing spaces go (a text of spaces only is 0); leading white space, tabs and line ends included,
    // goes too, and what is left of a text of only those converts to money's 0: ISNUMERIC(CHAR(9)) = 1
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    if (s.empty()) return sqlite3_result_int(ctx, 0);
    for (;;) {
        // The range from tab to carriage return covers codes 9 to 13. The no-break space is two
        // bytes in UTF-8, so it needs a test of its own.
        if (!s.empty() && (s[0] == ' ' || (s[0] >= '\t' && s[0] <= '\r')))
            s.remove_prefix(1);
        else if (s.size() >= 2 && (unsigned char)s[0] == 0xC2 && (unsigned char)s[1] == 0xA0)
            s.remove_prefix(2); // no-break space
        else
            break;
    }
    if (s.empty()) return sqlite3_result_int(ctx, 1);
    // a sign and a currency sign, in either order: on their own they convert to money (0), as SQL
    // Server's ISNUMERIC('+'), ('-'), ('$') = 1 show
    bool currency = false;
    // The prefix is removed before the scan, so the loop needs no case for a leading sign; a sign
    // found later is accepted just directly after an exponent letter.
    size_t prefixLength = MoneyPrefixLength(s, &currency);
    bool prefix = prefixLength > 0;
    s.remove_prefix(prefixLength);
    bool digit = false, dot = false, ok = true, comma = false, exponent = false;
    int digits = 0;
    for (size_t i = 0; i < s.size() && ok; ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            digit = true;
            ++digits;
        } else if (c == '.' && !dot) {
            dot = true;
        } else if ((c == 'e' || c == 'E' || c == 'd' || c == 'D') && digit && !currency) {
            // exponent (ISNUMERIC('1d5') is 1 as '1e5'): float only, which takes no currency sign
            size_t j = i + 1;
            if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
            bool ed = false;
            for (; j < s.size(); ++j) {
                if (s[j] < '0' || s[j] > '9') {
                    ok = false;
                    break;
                }
                ed = true;
            }
            ok = ok && ed;
            exponent = true;
            break;
        } else if (c == ',') {
            comma = true;
        } else {
            ok = false;
        }
    }
    // A lone point, comma or prefix is enough; the digit is not required. This also refuses a text
    // in which nothing of the kind was found.
    ok = ok && (digit || dot || comma || prefix);
    if (ok && (currency || comma)) {
        // only money takes a currency sign or commas: the number has to be in its range
        std::string f;
        for (char c : s)
            if (c != ',') f += c;
        // Commas are removed first because strtod would stop at one and check just the digits
        // before it. A text without digits gives 0, which is in range. The sign went with the
        // prefix, so the comparison is on the size alone.
        ok = std::fabs(std::strtod(f.c_str(), nullptr)) <= 922337203685477.5807;
    } else if (ok && (exponent || digits > 38)) {
        // past decimal's 38 digits only float holds the number, and past float's range nothing does
        std::string f(s);
        // strtod does not know d as an exponent letter, so it becomes e. '1e400' then gives
        // infinity and the answer 0.
        for (char& c : f)
            if (c == 'd' || c == 'D') c = 'e';
        ok = std::isfinite(std::strtod(f.c_str(), nullptr));
    }
    sqlite3_result_int(ctx, ok ? 1 : 0);
}

// The system types by their ids in sys.types (sysname is nvarchar(128) of its own id)
const std::pair<int, const char*> kSystemTypes[] = {{34, "image"},
                                                    {35, "text"},
                                                    {36, "uniqueidentifier"},
                                                    {40, "date"},
                                                    {41, "time"},
                                                    {42, "datetime2"},
                                                    {43, "datetimeoffset"},
                                                    {48, "tinyint"},
                                                    {52, "smallint"},
                                                    {56, "int"},
                                                    {58, "smalldatetime"},
                                                    {59, "real"},
                                                    {60, "money"},
                                                    {61, "datetime"},
                                                    {62, "float"},
                                                    {98, "sql_variant"},
                                                    {99, "ntext"},
                                                    {104, "bit"},
                                                    {106, "decimal"},
                                                    {108, "numeric"},
                                                    {122, "smallmoney"},
                                                    {127, "bigint"},
                                                    {165, "varbinary"},
                                                    {167, "varchar"},
                                                    {173, "binary"},
                                                    {175, "char"},
                                                    {189, "timestamp"},
                                                    {231, "nvarchar"},
                                                    {239, "nchar"},
                                                    {241, "xml"},
                                                    {256, "sysname"}};

// TYPE_NAME of a system type's id (NULL for another: the translation looks up table types)
void FnTypeName(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    int64_t id = sqlite3_value_int64(argv[0]);
    // The names are string literals that live as long as the program, so SQLITE_STATIC lets SQLite
    // use them without a copy.
    for (const auto& [tid, name] : kSystemTypes)
        if (tid == id) return sqlite3_result_text(ctx, name, -1, SQLITE_STATIC);
    sqlite3_result_null(ctx);
}

// The name of TYPE_ID's argument without its schema and brackets ('dbo.[IdList]' -> 'IdList')
std::string TypeBaseName(sqlite3_value* v) {
    std::string n = ArgText(v);
    // Everything up to the last point is dropped, and then one pair of brackets. The order
    // matters: in 'dbo.[IdList]' the opening bracket is at the front just after the schema is
    // gone.
    size_t dot = n.rfind('.');
    if (dot != std::string::npos) n = n.substr(dot + 1);
    if (n.size() >= 2 && n.front() == '[' && n.back() == ']') n = n.substr(1, n.size() - 2);
    return n;
}

// TYPE_ID of a system type's name, case-insensitive (NULL for another)
void FnTypeId(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string n = ArgText(argv[0]);
    // A qualified name has to belong to the sys schema: 'sys.INT' gives 56, while 'dbo.int' gives
    // NULL. The test uses the full text because TypeBaseName has already dropped the schema.
    bool qualified = n.find('.') != std::string::npos;
    n = AsciiLower(TypeBaseName(argv[0]));
    if (qualified && AsciiLower(ArgText(argv[0])).rfind("sys.", 0) != 0) return sqlite3_result_null(ctx);
    for (const auto& [tid, name] : kSystemTypes)
        if (n == name) return sqlite3_result_int64(ctx, tid);
    sqlite3_result_null(ctx);
}

// Offers the name parsing of FnTypeId to the SQL itself. Letter case is kept, since the lowering
// is done in FnTypeId and not in TypeBaseName.
void FnTypeBaseName(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string n = TypeBaseName(argv[0]);
    sqlite3_result_text(ctx, n.data(), (int)n.size(), SQLITE_TRANSIENT);
}

// JSON_VALUE(json, path): text of a scalar, NULL for objects, arrays and missing paths
// tsql_isjson(text, kind): 1 when the text is JSON of the kind (0: an object or an array, as ISJSON without a
// type; 1 VALUE: any JSON value; 2 ARRAY; 3 OBJECT; 4 SCALAR: a number or a string), else 0; NULL of NULL
void FnIsJson(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    sqlite3* db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt* st = nullptr;
    // SQLite's own JSON functions do the parsing, on the same connection. The CASE is needed
    // because json_type raises an error for malformed text; here such text gives NULL and leaves
    // type empty.
    if (sqlite3_prepare_v2(db, "SELECT CASE WHEN json_valid(?1) THEN json_type(?1) END", -1, &st, nullptr) !=
        SQLITE_OK)
        return sqlite3_result_int(ctx, 0);
    std::string js = ArgText(argv[0]);
    sqlite3_bind_text(st, 1, js.data(), (int)js.size(), SQLITE_TRANSIENT);
    std::string type;
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
        type = (const char*)sqlite3_column_text(st, 0);
    // The type name has been copied into a string by now, because the column's text is no longer
    // valid once the statement is finalized.
    sqlite3_finalize(st);
    bool ok = false;
    // JSON's true, false and null have types of their own in SQLite, so kind 1 accepts them while
    // kind 4 takes just numbers and strings.
    switch (sqlite3_value_int(argv[1])) {
    case 1: ok = !type.empty(); break;
    case 2: ok = type == "array"; break;
    case 3: ok = type == "object"; break;
    case 4: ok = type == "integer" || type == "real" || type == "text"; break;
    default: ok = type == "object" || type == "array";
    }
    sqlite3_result_int(ctx, ok ? 1 : 0);
}

// tsql_nullif(a, b, typeA, typeB, typeCompared, collation): NULL when a equals b compared as the type both
// convert to (texts under the collation), else a; a is read once however large its expression
void FnNullIf(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    SqlType ta = ArgType(argv[2]), tb = ArgType(argv[3]), t = ArgType(argv[4]);
    // NULL equals nothing, so no conversion is needed. Returning the first argument covers both
    // cases: it is NULL itself, or it stands because the second one is NULL.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_value(ctx, argv[0]);
    Value a = Convert(ReadSqliteValue(argv[0], ta), ta, t), b = Convert(ReadSqliteValue(argv[1], tb), tb, t);
    bool equal = t.IsText() ? CollateCompare(a.Str(), b.Str(), (Collation)sqlite3_value_int(argv[5])) == 0
                            : a == b;
    if (equal) return sqlite3_result_null(ctx);
    // The original argument is returned and not its converted copy, so the value keeps the form it
    // had before the comparison.
    sqlite3_result_value(ctx, argv[0]);
    GUARD_END
}

// Runs SQLite's json_type and json_extract over the text, the type first, because it separates a
// missing path from a JSON null and tells which results are scalars.
void FnJsonValue(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
    sqlite3* db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt* st = nullptr;
    std::string path = ArgText(argv[1]);
    bool strict = false;
    // The mode word is cut off since SQLite's paths begin at the $. The match is on lower case
    // with one blank; without a mode word the path is treated as lax.
    if (path.rfind("strict ", 0) == 0) {
        strict = true;
        path = path.substr(7);
    } else if (path.rfind("lax ", 0) == 0) {
        path = path.substr(4);
    }
    if (sqlite3_prepare_v2(db, "SELECT json_type(?1, ?2), json_extract(?1, ?2)", -1, &st, nullptr) !=
        SQLITE_OK) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string js = ArgText(argv[0]);
    sqlite3_bind_text(st, 1, js.data(), (int)js.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, path.data(), (int)path.size(), SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    // The query has no table and so gives one row when it succeeds; a failed step means that
    // SQLite refused the JSON or the path. The statement is finalized before the error is set, so
    // this exit leaks nothing.
    if (rc != SQLITE_ROW) {
        std::string msg = sqlite3_errmsg(db);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            Fail(ctx, SqlError(13609, 16, 4,
                               "JSON text is not properly formatted. Unexpected character '" +
                                   (js.empty() ? std::string("") : js.substr(0, 1)) +
                                   "' is found at position 0."));
        else
            sqlite3_result_null(ctx);
        return;
    }
    const char* type = (const char*)sqlite3_column_text(st, 0);
    std::string ty = type ? type : "";
    // An empty type means that the path leads nowhere, which is an error in strict mode. Objects,
    // arrays and JSON null give NULL in both modes.
    if (ty.empty() || ty == "object" || ty == "array" || ty == "null") {
        sqlite3_finalize(st);
        if (strict && ty.empty())
            Fail(ctx, SqlError(13608, 16, 2, "Property cannot be found on the specified JSON path."));
        else
            sqlite3_result_null(ctx);
        return;
    }
    std::string v;
    // json_extract turns true and false into 1 and 0, so the words are taken from the type and not
    // from the extracted value.
    if (ty == "true")
        v = "true";
    else if (ty == "false")
        v = "false";
    else {
        const char* t = (const char*)sqlite3_column_text(st, 1);
        v = t ? t : "";
    }
    sqlite3_finalize(st);
    ResultText(ctx, v);
}

// Maps SQLite's JSON type names to the type numbers of OPENJSON. An unknown name or a NULL
// argument ends as 0, the number of JSON null.
void FnOpenJsonType(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::string t = ArgText(argv[0]);
    int r = 0;
    if (t == "null")
        r = 0;
    else if (t == "text")
        r = 1;
    else if (t == "integer" || t == "real")
        r = 2;
    else if (t == "true" || t == "false")
        r = 3;
    else if (t == "array")
        r = 4;
    else if (t == "object")
        r = 5;
    sqlite3_result_int(ctx, r);
}

void FnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    GUARD_BEGIN
    if (NullResult(ctx, argv, {0, 1})) return;
    SqlType t = ArgType(argv[2]);
    (void)argc;
    std::string fmt = ArgText(argv[1]);
    Value v = ReadSqliteValue(argv[0], t);
    std::string out;
    // The type code, not the format text, decides between the two halves, because letters such as
    // d mean a date part in one and a number format in the other.
    if (t.IsDateTime()) {
        int64_t ticks = v.Ticks();
        int y, m, d;
        // The split needs a time of day that is not negative, also for ticks below zero. That is
        // why the days come from FloorDiv: plain division would round such a value toward zero and
        // leave a negative rest.
        int64_t days = FloorDiv(ticks, kTicksPerDay), tod = ticks - days * kTicksPerDay;
        CivilFromDays(days, y, m, d);
        int hh = (int)(tod / (3600 * kTicksPerSecond)), mi = (int)(tod / (60 * kTicksPerSecond) % 60),
            ss = (int)(tod / kTicksPerSecond % 60);
        int64_t frac = tod % kTicksPerSecond;
        size_t i = 0;
        // Counts how often the character at i repeats from there on. The length of the run picks
        // the form of a part, as M, MM, MMM and MMMM do, and the loop then moves past the whole
        // run.
        auto run = [&](char c) {
            size_t n = 0;
            while (i + n < fmt.size() && fmt[i + n] == c)
                ++n;
            return n;
        };
        char b[32];
        while (i < fmt.size()) {
            char c = fmt[i];
            size_t n = run(c);
            if (c == 'y') {
                // One or two letters give the last two digits of the year, and more give at least
                // four: 2024 is 24 for yy and 2024 for yyyy.
                std::snprintf(b, sizeof b, n <= 2 ? "%02d" : "%04d", n <= 2 ? y % 100 : y);
                out += b;
            } else if (c == 'M') {
                if (n >= 4)
                    out += kLanguages[1].months[m - 1];
                else if (n == 3)
                    out += std::string(kLanguages[1].months[m - 1]).substr(0, 3);
                else {
                    std::snprintf(b, sizeof b, n == 2 ? "%02d" : "%d", m);
                    out += b;
                }
            } else if (c == 'd') {
                if (n >= 4)
                    out += kLanguages[1].days[WeekdayOf(ticks, 1) - 1];
                else if (n == 3)
                    out += std::string(kLanguages[1].days[WeekdayOf(ticks, 1) - 1]).substr(0, 3);
                else {
                    std::snprintf(b, sizeof b, n == 2 ? "%02d" : "%d", d);
                    out += b;
                }
            } else if (c == 'H' || c == 'h') {
                // The 12-hour clock has no hour 0: hours 0 and 12 both show as 12, and 13 as 1.
                int h = c == 'h' ? (hh % 12 == 0 ? 12 : hh % 12) : hh;
                std::snprintf(b, sizeof b, n >= 2 ? "%02d" : "%d", h);
                out += b;
            } else if (c == 'm') {
                std::snprintf(b, sizeof b, n >= 2 ? "%02d" : "%d", mi);
                out += b;
            } else if (c == 's') {
                std::snprintf(b, sizeof b, n >= 2 ? "%02d" : "%d", ss);
                out += b;
            } else if (c == 'f' || c == 'F') {
                // The fraction is padded to seven digits and then cut from the right, not rounded:
                // 1234567 with fff gives 123, and 120000 with ff gives 01. More than seven letters
                // give no more than seven digits.
                std::snprintf(b, sizeof b, "%07lld", (long long)frac);
                out += std::string(b).substr(0, std::min<size_t>(n, 7));
            } else if (c == 't') {
                out += hh < 12 ? (n >= 2 ? "AM" : "A") : (n >= 2 ? "PM" : "P");
            } else if (c == '\\' && i + 1 < fmt.size()) {
                out += fmt[i + 1];
                i += 2;
                continue;
            } else {
                // Characters without a meaning here, such as separators, are copied with their
                // whole run, since i then moves past all of it.
                out.append(n, c);
            }
            i += n;
        }
        return ResultText(ctx, out);
    }
    double d = v.ToDouble();
    // numeric formats: N2, F2, 0.00, #,##0.00, D, P
    char b[128];
    // The first letter alone selects a standard format; a pattern such as #,##0.00 begins with
    // none of these letters and goes to the part further down.
    if (!fmt.empty() && (fmt[0] == 'N' || fmt[0] == 'n' || fmt[0] == 'F' || fmt[0] == 'f' || fmt[0] == 'D' ||
                         fmt[0] == 'd' || fmt[0] == 'P' || fmt[0] == 'p')) {
        char k = (char)std::toupper((unsigned char)fmt[0]);
        // The digits after the letter are decimals for N, F and P, 2 when absent, but the least
        // number of digits for D: D5 of 42 gives 00042.
        int digits = fmt.size() > 1 ? std::atoi(fmt.c_str() + 1) : (k == 'D' ? 0 : 2);
        if (k == 'P') d *= 100;
        if (k == 'D') {
            std::snprintf(b, sizeof b, "%0*lld", digits, (long long)std::llround(d));
            return ResultText(ctx, b);
        }
        std::snprintf(b, sizeof b, "%.*f", digits, d);
        std::string s = b;
        if (k == 'N' || k == 'P') {
            size_t dot = s.find('.');
            std::string ip = s.substr(0, dot == std::string::npos ? s.size() : dot);
            std::string fp = dot == std::string::npos ? "" : s.substr(dot);
            // The sign is taken off before grouping because the commas are placed by counting
            // characters: with it, -123 would become -,123.
            bool neg = !ip.empty() && ip[0] == '-';
            if (neg) ip.erase(0, 1);
            std::string o;
            for (size_t i = 0; i < ip.size(); ++i) {
                // A comma goes in where the digits still to come are a multiple of three: 1234567
                // gets one before index 1, with 6 left, and one before index 4, with 3 left,
                // giving 1,234,567.
                if (i > 0 && (ip.size() - i) % 3 == 0) o += ',';
                o += ip[i];
            }
            s = (neg ? "-" : "") + o + fp;
            if (k == 'P') s += "%";
        }
        return ResultText(ctx, s);
    }
    // custom pattern with 0 and #
    size_t dot = fmt.find('.');
    // The 0 and # signs right after the point give the number of decimals to round to. Trailing
    // zeros that a # allows to go are removed at the end.
    int decimals = 0;
    if (dot != std::string::npos)
        for (size_t i = dot + 1; i < fmt.size() && (fmt[i] == '0' || fmt[i] == '#'); ++i)
            ++decimals;
    // A comma asks for grouping just when it stands before the point; where and how often it
    // stands makes no difference, as the groups are always of three.
    bool group = fmt.find(',') != std::string::npos && (dot == std::string::npos || fmt.find(',') < dot);
    std::snprintf(b, sizeof b, "%.*f", decimals, d);
    std::string s = b;
    size_t sd = s.find('.');
    std::string ip = s.substr(0, sd == std::string::npos ? s.size() : sd);
    std::string fp = sd == std::string::npos ? "" : s.substr(sd);
    bool neg = !ip.empty() && ip[0] == '-';
    if (neg) ip.erase(0, 1);
    // Each 0 before the point asks for one more integer digit: 000.0 turns 5 into 005.0. The zeros
    // are added before the grouping, so they are grouped too, and 000,000 shows 1234 as 001,234.
    size_t minInt = 0;
    for (size_t i = 0; i < (dot == std::string::npos ? fmt.size() : dot); ++i)
        if (fmt[i] == '0') ++minInt;
    while (ip.size() < minInt)
        ip.insert(0, "0");
    // A pattern without a 0 before the point shows no integer zero, so #.## gives .5 for 0.5 and
    // an empty text for 0.
    if (minInt == 0 && ip == "0") ip = "";
    if (group) {
        std::string o;
        for (size_t i = 0; i < ip.size(); ++i) {
            if (i > 0 && (ip.size() - i) % 3 == 0) o += ',';
            o += ip[i];
        }
        ip = o;
    }
    // optional decimals (#) drop trailing zeros
    if (dot != std::string::npos) {
        size_t req = 0;
        for (size_t i = dot + 1; i < fmt.size() && fmt[i] == '0'; ++i)
            ++req;
        // The +1 stands for the point itself, which fp still holds. With 0.0#, 1.5 is first
        // printed as .50; one decimal is required, so the last zero goes and .5 remains. A point
        // left alone is removed as well.
        while (fp.size() > req + 1 && fp.back() == '0')
            fp.pop_back();
        if (fp == ".") fp.clear();
    }
    ResultText(ctx, (neg ? "-" : "") + ip + fp);
    GUARD_END
}

// tsql_live(k): the value of the k-th variable the running SELECT assigns, as the rows before left it
void FnLive(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    const std::vector<Variable*>* targets = EngineOf(ctx)->liveTargets;
    int64_t k = sqlite3_value_int64(argv[0]);
    // The position counts from 0. When no target list is set, or the position lies outside it, the
    // result is NULL and not an error.
    if (!targets || k < 0 || k >= (int64_t)targets->size()) {
        sqlite3_result_null(ctx);
    } else {
        const Variable& v = *(*targets)[(size_t)k];
        ResultValue(ctx, v.value, v.type);
    }
    GUARD_END
}

// Calls a scalar function written in T-SQL. The first two arguments, a number and the name, find
// the routine, and its own arguments start at the third. NULL arguments are passed on, because the
// routine has to decide what they mean.
void FnUdf(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    GUARD_BEGIN
    Engine* e = EngineOf(ctx);
    RoutineInfo* r = e->FindUdf(ArgText(argv[1]), sqlite3_value_int64(argv[0]));
    if (!r) Raise(4121, "Cannot find the user-defined function.");
    const Stmt* cs = e->RoutineCreate(*r);
    std::vector<Value> args;
    for (int i = 2; i < argc; ++i) {
        size_t pi = (size_t)(i - 2);
        // Each argument is read as the type its parameter declares. One beyond the declared
        // parameters is read with a default SqlType, which avoids indexing past the list.
        SqlType t = pi < cs->params.size() ? cs->params[pi].type : SqlType();
        args.push_back(ReadSqliteValue(argv[i], t));
    }
    Value v = e->CallScalarFunction(*r, args);
    ResultValue(ctx, v, cs->returnType);
    GUARD_END
}

void FnBase64Decode(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string s = ArgText(argv[0]), out;
    // val collects six bits per character, and bits tells how many lie beyond the next full byte,
    // so it starts at -8. For 'TWE=', T and W bring it to 4 and the first byte, M, comes out; E
    // brings it from -4 to 2 and gives a. The = ends the loop and the spare bits are dropped.
    int val = 0, bits = -8;
    for (unsigned char c : s) {
        int d;
        if (c >= 'A' && c <= 'Z')
            d = c - 'A';
        else if (c >= 'a' && c <= 'z')
            d = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            d = c - '0' + 52;
        else if (c == '+' || c == '-')
            d = 62;
        else if (c == '/' || c == '_')
            d = 63;
        else if (c == '=')
            break;
        else
            continue; // CR, LF, blanks
        val = (val << 6) | d;
        bits += 6;
        if (bits >= 0) {
            out += (char)((val >> bits) & 0xFF);
            bits -= 8;
        }
    }
    sqlite3_result_blob(ctx, out.data(), (int)out.size(), SQLITE_TRANSIENT);
}

void FnBinConcat(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
    std::string r;
    for (int i = 0; i < 2; ++i) {
        const char* p = (const char*)sqlite3_value_blob(argv[i]);
        // SQLite gives a null pointer for an empty blob, so an empty literal takes its place in
        // the append, with a length of zero.
        r.append(p ? p : "", sqlite3_value_bytes(argv[i]));
    }
    sqlite3_result_blob(ctx, r.data(), (int)r.size(), SQLITE_TRANSIENT);
}

void FnBase64Encode(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const unsigned char* p = (const unsigned char*)sqlite3_value_blob(argv[0]);
    int n = sqlite3_value_bytes(argv[0]);
    static const char* tbl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (int i = 0; i < n; i += 3) {
        // Three bytes form one 24-bit number that is read as four groups of six bits. Bytes
        // missing at the end count as zero and their characters become =: the two bytes of 'Ma'
        // give 'TWE='. An empty input gives an empty text.
        uint32_t v =
            (uint32_t)p[i] << 16 | (i + 1 < n ? (uint32_t)p[i + 1] << 8 : 0) | (i + 2 < n ? p[i + 2] : 0);
        out += tbl[(v >> 18) & 63];
        out += tbl[(v >> 12) & 63];
        out += i + 1 < n ? tbl[(v >> 6) & 63] : '=';
        out += i + 2 < n ? tbl[v & 63] : '=';
    }
    ResultText(ctx, out);
}

// STRING_AGG keeps NULL-free values joined by the separator
struct AggState {
    std::string s;
    // Tells whether a value has been added yet. The text alone cannot tell, since the first value
    // may be an empty string, and the separator after it would then be lost.
    bool any = false;
};

void AggStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    // SQLite's aggregate memory is just zeroed bytes and no constructor runs on it. As AggState
    // holds a std::string, the memory keeps a pointer to an object made with new at the first
    // value that is not NULL.
    auto** st = (AggState**)sqlite3_aggregate_context(ctx, sizeof(AggState*));
    if (!st) return;
    if (!*st) *st = new AggState();
    // The separator goes in front of each value but the first and is read from the current row, so
    // a separator that changes from row to row is used as it comes.
    if ((*st)->any) (*st)->s += ArgText(argv[1]);
    (*st)->s += ArgText(argv[0]);
    (*st)->any = true;
}

void AggFinal(sqlite3_context* ctx) {
    // A size of 0 asks for the existing memory without creating any, so a group without rows, or
    // with NULLs alone, gives NULL. The state made by AggStep is deleted here, after its text has
    // been handed over.
    auto** st = (AggState**)sqlite3_aggregate_context(ctx, 0);
    if (!st || !*st) return sqlite3_result_null(ctx);
    ResultText(ctx, (*st)->s);
    delete *st;
    *st = nullptr;
}

// tsql_split_json(text, separator): STRING_SPLIT's pieces as a JSON array for json_each (NULL: no rows)
void FnSplitJson(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
    std::string text = ArgText(argv[0]), sep = ArgText(argv[1]);
    // The opening bracket and quote are written in advance, so each separator just closes one
    // string and opens the next: 'a,,b' gives ["a","","b"]. An empty text gives one empty piece,
    // and so does the end after a trailing separator.
    std::string json = "[\"";
    auto piece = [&](char c) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if ((unsigned char)c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", (unsigned char)c);
            json += buf;
        } else {
            json += c;
        }
    };
    for (size_t i = 0; i < text.size();) {
        // An empty separator matches everywhere without moving i, which would loop forever; it is
        // ruled out first, and the text then stays one piece.
        if (!sep.empty() && text.compare(i, sep.size(), sep) == 0) {
            json += "\",\"";
            i += sep.size();
        } else {
            piece(text[i++]);
        }
    }
    json += "\"]";
    sqlite3_result_text(ctx, json.data(), (int)json.size(), SQLITE_TRANSIENT);
}

// tsql_maxrec(level, limit): the recursion level of a row of a recursive CTE; past the limit (unless 0)
// error 530 ends the statement
void FnMaxRec(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The level is handed back unchanged, so the call can stand around the level expression
    // itself. A level equal to the limit still passes: with a limit of 100, level 101 is the first
    // to fail.
    int64_t level = sqlite3_value_int64(argv[0]), limit = sqlite3_value_int64(argv[1]);
    if (limit > 0 && level > limit) {
        Fail(ctx, SqlError(530, 16, 1,
                           "The statement terminated. The maximum recursion " + std::to_string(limit) +
                               " has been exhausted before statement completion."));
        return;
    }
    sqlite3_result_int64(ctx, level);
}

// tsql_single(x): the only value of a scalar subquery; a second row is error 512
SqlError SubqueryRows() {
    return SqlError(512, 16, 1,
                    "Subquery returned more than 1 value. This is not permitted when the subquery "
                    "follows =, !=, <, <= , >, >= or when the subquery is used as an expression.");
}

// Unlike AggState this lies directly in SQLite's aggregate memory. No constructor runs there, but
// the zeroed bytes mean the same as the initial values shown here.
struct SingleState {
    sqlite3_value* v = nullptr;
    int64_t n = 0;
};

void SingleStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* st = (SingleState*)sqlite3_aggregate_context(ctx, sizeof(SingleState));
    if (!st) return;
    // An argument is valid just during the call, so the first value is duplicated; SingleFinal
    // owns the copy from then on. A NULL counts as a row like any other.
    if (++st->n == 1) st->v = sqlite3_value_dup(argv[0]);
    if (st->n == 2) Fail(ctx, SubqueryRows()); // at the second row, without reading further
}

void SingleFinal(sqlite3_context* ctx) {
    auto* st = (SingleState*)sqlite3_aggregate_context(ctx, 0);
    // A sub-query without rows gives NULL. SQLite runs the final step even after a failed one, so
    // the branch for several rows frees the copy and sets the same error again.
    if (!st || st->n == 0) return sqlite3_result_null(ctx);
    if (st->n > 1) {
        sqlite3_value_free(st->v);
        st->v = nullptr;
        Fail(ctx, SubqueryRows());
        return;
    }
    // sqlite3_result_value makes its own copy, so the duplicate can be freed right after it.
    sqlite3_result_value(ctx, st->v);
    sqlite3_value_free(st->v);
    st->v = nullptr;
}

} // namespace fn

// Hands the stored error to the caller and leaves the slot empty, so one error is reported once.
// The result is null when a statement failed for a reason that did not pass through Fail.
std::unique_ptr<SqlError> TakePendingError() {
    return std::move(g_pendingError);
}
// Drops an error left by an earlier statement, which could otherwise be taken for the cause of a
// later failure.
void ClearPendingError() {
    g_pendingError.reset();
}

namespace {

// One row of the registration table: the SQL name, the number of arguments with -1 for any number,
// the callback, and whether equal arguments always give an equal result. The last is used both for
// SQLite's flag and by IsPureFunction.
struct F {
    const char* name;
    int n;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

// SQLite chooses a function by name and argument count, so each permitted count has a row of its
// own. IsPureFunction looks at the first row of a name, so all rows of one name have to carry the
// same flag.
const F kScalarFunctions[] = {
    {"tsql_cvt", 3, FnConvert, true},
    {"tsql_cvt", 4, FnConvert, true},
    {"tsql_cvt", 5, FnConvert, true},
    {"tsql_fit", 2, FnFit, true},
    {"tsql_error", 2, FnError, false},
    {"tsql_idiv", 2, FnIDiv, true},
    {"tsql_imod", 2, FnIMod, true},
    {"tsql_fdiv", 2, FnFDiv, true},
    {"tsql_real", 1, FnReal, true},
    {"tsql_dmul", 5, FnDMul, true},
    {"tsql_ddiv", 5, FnDDiv, true},
    {"tsql_rescale", 3, FnRescale, true},
    {"tsql_like", 5, FnLike, true},
    {"tsql_dateadd", 4, FnDateAdd, true},
    {"tsql_datediff", 3, FnDateDiff, true},
    {"tsql_datediff", 4, FnDateDiff, true},
    {"tsql_datefromparts", 3, FnDateFromParts, true},
    {"tsql_datepart", 2, FnDatePart, true},
    {"tsql_datepart", 3, FnDatePart, true},
    {"tsql_datename", 2, FnDateName, true},
    {"tsql_datename", 3, FnDateName, true},
    {"tsql_getdate", 0, FnNow, false},
    {"tsql_getutcdate", 0, FnUtcNow, false},
    // the clock in a computed column: SQLite takes only functions flagged deterministic into a generated
    // column; the value is the statement's (GETDATE() is one value per statement), and the results of a
    // query that reads it are not kept (IsPureFunction)
    {"tsql_getdate_col", 0, FnNow, true},
    {"tsql_getutcdate_col", 0, FnUtcNow, true},
    {"tsql_newid", 0, FnNewId, false},
    {"tsql_eomonth", 1, FnEoMonth, true},
    {"tsql_eomonth", 2, FnEoMonth, true},
    {"tsql_len", 1, FnLen, true},
    {"tsql_left", 2, FnLeft, true},
    {"tsql_right", 2, FnRight, true},
    {"tsql_substring", 3, FnSubstring, true},
    {"tsql_charindex", 4, FnCharIndex, true},
    {"tsql_patindex", 2, FnPatIndex, true},
    {"tsql_replace", 4, FnReplace, true},
    {"tsql_replace_chain", -1, FnReplaceChain, true},
    {"tsql_stuff", 4, FnStuff, true},
    {"tsql_replicate", 2, FnReplicate, true},
    {"tsql_ltrim", 1, FnLTrim, true},
    {"tsql_rtrim", 1, FnRTrim, true},
    {"tsql_ltrim", 2, FnLTrim, true},
    {"tsql_rtrim", 2, FnRTrim, true},
    {"tsql_trim", 1, FnTrim, true},
    {"tsql_upper", 1, FnUpper, true},
    {"tsql_lower", 1, FnLower, true},
    {"tsql_char", 1, FnChar, true},
    {"tsql_nchar", 1, FnNChar, true},
    {"tsql_unicode", 1, FnUnicode, true},
    {"tsql_ascii", 1, FnAscii, true},
    {"tsql_space", 1, FnSpace, true},
    {"tsql_reverse", 1, FnReverse, true},
    {"tsql_str", 1, FnStr, true},
    {"tsql_str", 2, FnStr, true},
    {"tsql_str", 3, FnStr, true},
    {"tsql_quotename", 2, FnQuoteName, true},
    {"tsql_datalength", 2, FnDataLength, true},
    {"tsql_round_dec", 5, FnRoundDec, true},
    {"tsql_round_float", 3, FnRoundFloat, true},
    {"tsql_round_int", 3, FnRoundInt, true},
    {"tsql_floor_dec", 2, FnFloorDec, true},
    {"tsql_ceil_dec", 2, FnCeilDec, true},
    {"tsql_isnumeric", 1, FnIsNumeric, true},
    {"tsql_type_name", 1, FnTypeName, true},
    {"tsql_type_id", 1, FnTypeId, true},
    {"tsql_type_base", 1, FnTypeBaseName, true},
    {"tsql_json_value", 2, FnJsonValue, true},
    {"tsql_isjson", 2, FnIsJson, true},
    {"tsql_nullif", 6, FnNullIf, true},
    {"tsql_openjson_type", 1, FnOpenJsonType, true},
    {"tsql_format", 3, FnFormat, true},
    {"tsql_format", 4, FnFormat, true},
    {"tsql_base64_decode", 1, FnBase64Decode, true},
    {"tsql_base64_encode", 1, FnBase64Encode, true},
    {"tsql_binconcat", 2, FnBinConcat, true},
};

// Each name is registered with the prefix tsql_m_ and is passed to FnMath as its user data, where
// it selects the calculation.
const char* const kMathFunctions[] = {"floor", "ceiling", "sqrt", "power", "exp",  "log",  "log10",
                                      "sin",   "cos",     "tan",  "atan",  "pi",   "square", "asin",
                                      "acos",  "cot",     "atn2", "degrees", "radians"};

} // namespace

// Adds the functions and collations to one connection, so it has to run for each connection before
// SQL that uses them is prepared. The engine is passed as a plain pointer without a destructor:
// SQLite does not own it, and it has to stay alive while the connection can call these functions.
void RegisterFunctions(sqlite3* db, Engine* engine) {
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    for (const F& f : kScalarFunctions) {
        sqlite3_create_function_v2(db, f.name, f.n, f.deterministic ? det : SQLITE_UTF8, engine, f.fn,
                                   nullptr, nullptr, nullptr);
    }
    for (const char* m : kMathFunctions) {
        std::string name = std::string("tsql_m_") + m;
        // The literal m is passed on and not the local string name, because the user data has to
        // outlive this loop. The count -1 leaves the number of arguments unchecked by SQLite.
        sqlite3_create_function_v2(db, name.c_str(), -1, det, (void*)m, FnMath, nullptr, nullptr, nullptr);
    }
    // These three run other code or read state that changes between rows, so they are registered
    // without the deterministic flag; with it, SQLite could compute a call once and reuse the
    // result.
    sqlite3_create_function_v2(db, "tsql_udf", -1, SQLITE_UTF8, engine, FnUdf, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "tsql_lift", -1, SQLITE_UTF8, engine, FnLift, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "tsql_live", 1, SQLITE_UTF8, engine, FnLive, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "tsql_split_json", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               FnSplitJson, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "tsql_maxrec", 2, SQLITE_UTF8, nullptr, FnMaxRec, nullptr, nullptr,
                               nullptr);
    // An aggregate has no scalar callback; the step and final functions take its place.
    sqlite3_create_function_v2(db, "tsql_single", 1, SQLITE_UTF8, nullptr, nullptr, SingleStep, SingleFinal,
                               nullptr);
    // tsql_single(x, anchor): the anchor, a column of the sub-query's own, only binds the aggregate to it
    sqlite3_create_function_v2(db, "tsql_single", 2, SQLITE_UTF8, nullptr, nullptr, SingleStep, SingleFinal,
                               nullptr);
    sqlite3_create_function_v2(db, "tsql_string_agg", 2, SQLITE_UTF8, nullptr, nullptr, AggStep, AggFinal,
                               nullptr);
    sqlite3_create_collation_v2(db, "TSQL_CI", SQLITE_UTF8, nullptr, CollCi, nullptr);
    sqlite3_create_collation_v2(db, "TSQL_CS", SQLITE_UTF8, nullptr, CollCs, nullptr);
    sqlite3_create_collation_v2(db, "TSQL_BIN", SQLITE_UTF8, nullptr, CollBin, nullptr);
    // SQLite 3.40 puts a Bloom filter in front of an automatic index that hashes a text by its length, so
    // a join on texts that TSQL_CI holds equal but whose lengths differ ('x' and 'x  ', a char column's
    // padding) skipped the row; with the filter off the index alone, in its collation, decides
    const int kBloomFilter = 0x00080000; // SQLite's SQLITE_BloomFilter
    // The argument is the full mask of optimizations to turn off and replaces one set before, so a
    // further one has to be added to this value and not set by a second call.
    sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, db, kBloomFilter);
}

// Tells whether a function's result depends on its arguments alone, so that results of a query
// using it may be kept. The comparison is case-sensitive, and a name found in none of the lists,
// such as tsql_udf or tsql_live, counts as not pure.
bool IsPureFunction(std::string_view name) {
    // registered without SQLite's flag only so that SQLite neither folds nor moves them: the error a
    // value raises, the recursion check, the aggregates, a part lifted out of a statement (what it reads is
    // watched when it is prepared with the statement)
    static const char* const kEngine[] = {"tsql_error",  "tsql_split_json", "tsql_maxrec",
                                          "tsql_single", "tsql_string_agg", "tsql_lift"};
    // This list has to be searched before the table, where tsql_error is marked as not
    // deterministic and would give the opposite answer.
    for (const char* n : kEngine)
        if (name == n) return true;
    // These two carry the deterministic flag in the table just to be allowed in generated columns.
    // They read the clock, so they are answered before the table is searched.
    if (name == "tsql_getdate_col" || name == "tsql_getutcdate_col") return false;
    for (const F& f : kScalarFunctions)
        if (name == f.name) return f.deterministic; // not: the clock, NEWID
    // The prefix has seven characters; the rest has to be one of the registered names, so an
    // unknown tsql_m_ name is not pure.
    if (name.substr(0, 7) == "tsql_m_") {
        for (const char* m : kMathFunctions)
            if (name.substr(7) == m) return true;
        return false;
    }
    // SQLite's own: random(), the clock, the connection's counters and the rest are not here
    static const char* const kSqlite[] = {
        "abs",          "avg",         "char",      "coalesce",     "count",     "cume_dist",
        "dense_rank",   "first_value", "glob",      "group_concat", "hex",       "ifnull",
        "iif",          "instr",       "json",      "json_array",   "json_each", "json_extract",
        "json_object",  "json_quote",  "json_type", "json_valid",   "lag",       "last_value",
        "lead",         "length",      "like",      "likelihood",   "likely",    "lower",
        "ltrim",        "max",         "min",       "nth_value",    "ntile",     "nullif",
        "percent_rank", "printf",      "format",    "quote",        "rank",      "replace",
        "round",        "row_number",  "rtrim",     "sign",         "substr",    "substring",
        "sum",          "total",       "trim",      "typeof",       "unicode",   "unlikely",
        "upper",        "zeroblob"};
    for (const char* n : kSqlite)
        if (name == n) return true;
    // An unknown function is taken as not pure: the cost is a result that is not kept, while the
    // opposite answer could bring back an outdated one.
    return false;
}

} // namespace tsql
