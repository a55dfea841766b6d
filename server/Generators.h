#pragma once
// Running numbers from the counter tables, the card code, and the age arithmetic of the client card.
//
// A number is issued in one transaction that locks its key (updlock, holdlock): the key's row is
// incremented, or made with 1 when there is none; with two or more rows nothing is written and the
// first row's value comes back again. -100 when no row is there afterwards.

#include "rtl/DateTime.h"

#include <string>

namespace ado {
class TADOConnection;
}

namespace pelmora {

int GeneratorID(ado::TADOConnection& con, const std::string& namTab);
struct CardNumber {
    int Number = 0;
    std::string Code; // YY-CCC-NNNNNN, "--" when Number <= 0
};
CardNumber GeneratorKart(ado::TADOConnection& con, int year, int clinic);
std::string GeneratorN(ado::TADOConnection& con, const std::string& p, const std::string& c,
                       const std::string& y, const std::string& m);
CardNumber GeneratorNew(ado::TADOConnection& con, const std::string& table, int year, int clinic);

// "YY-CCC-NNNNNN": YY of the server's current year, the clinic padded to 3 and the number to 6 digits.
std::string CardCode(int clinic, int number);
// The number left-padded with "0" to `width` characters (a longer one written whole).
std::string ZeroPad(long long value, int width);

struct Age {
    int Years = 0, Months = 0, Days = 0;
    friend bool operator==(const Age&, const Age&) = default;
};
// Whole years, then months, then days from `from` to `to` (spans of 365.25 and 30.4375 days).
Age ReturnAge(rtl::TDateTime from, rtl::TDateTime to);
// The date lying the given years, months and days before `date` (days first, then months, then years).
rtl::TDateTime ReversReturnAge(rtl::TDateTime date, int years, int months, int days);
// The age text from a birth date to today: "<Y>лет <M>м <D>дней" for kind 1, else empty.
std::string GetAGE(rtl::TDateTime birth, int kind);
// The birth date of an age at today.
rtl::TDateTime GetAGER(int years, int months, int days);

} // namespace pelmora
