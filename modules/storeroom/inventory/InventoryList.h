#pragma once
// The inventory list of the stock documents' print command: an inventory's positions (name, group, unit,
// calculated rest, fact; by group, then name) as a spreadsheet from the template "storeroom_inventar.xlt"
// of the folder "TEMP_PATH" (HKLM "SOFTWARE\CORVALT\MAIN"), or an empty workbook without it: the title
// "Инвентаризационная опись" in A1, the time in A3 and the rows from row 11; the spreadsheet is then shown.
// A value that cannot be read goes as "err"; rows Excel refuses are told "Не могу вывести вариантный
// массив"; a spreadsheet program that cannot be started raises its error to the caller.

#include <string>

namespace remote {
class TCustomRemoteServer;
}

namespace storeroom {

void PrintInventoryList(remote::TCustomRemoteServer* server, const std::string& idinventar);

} // namespace storeroom
