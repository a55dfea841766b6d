#pragma once
// Rounding and small arithmetic helpers of the class library.
//
// Round rounds to the nearest integer with halves to even (the floating-point unit's default, which the class
// library's Round used); SimpleRoundTo rounds halves away from zero. Both work on the binary value, so 2.675
// (stored just below) rounds down at two decimals. NaN, infinities and values outside the int64 range raise
// EInvalidOp.

#include <cstdint>

namespace rtl {

std::int64_t Round(double value);                   // halves to even
std::int64_t Trunc(double value);                   // toward zero
double Frac(double value);                          // value - Int(value), with the sign of value
double Int(double value);                           // the integer part, toward zero
double RoundTo(double value, int digit);            // halves to even at 10^digit (digit -2: hundredths)
double SimpleRoundTo(double value, int digit = -2); // halves away from zero at 10^digit
// (a * b) / c rounded to the nearest integer, halves away from zero; -1 when c is 0 or the result does not
// fit 32 bits (the window system's MulDiv).
int MulDiv(int a, int b, int c);
bool SameValue(double a, double b, double epsilon = 0); // epsilon 0: a relative tolerance of 1e-12
bool IsZero(double value, double epsilon = 0);          // epsilon 0: 1e-12

} // namespace rtl
