#pragma once
// The provisional bill of the quick price look-ups (the reception's and the administrator's), never
// stored: ID (auto-increment, the index), NameUSMAT, Count, Price, Pecent (discount in per cent), IDType
// (1 service, 2 material) and the calculated Itogo = Price x Count x (100 - Pecent) / 100, left empty
// when a value is missing.

#include <string>

namespace data {
class TClientDataSet;
class TDataSet;
class TField;
} // namespace data

namespace common::quickbill {

// Makes the fields once and starts an empty bill. With limitDiscount a discount below 0 is posted as 0
// and one above 100 as 100.
void Create(data::TClientDataSet& bill, bool limitDiscount = false);
// Appends one entry: Count 1, Pecent 0, the price as the row has it (empty stays empty); posted.
void Add(data::TClientDataSet& bill, int type, const std::string& name, const data::TField& price);
// The image of the current entry in the look-ups' image lists: 1 service, 2 material, -1 none.
int ImageOf(data::TDataSet& bill);

} // namespace common::quickbill
