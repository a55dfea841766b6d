#pragma once
// The bindings of the outside print library `printkit`, loaded by name from the module folder and kept
// loaded: one bill of a client, the card's main list ("AMB") and a universal document of a card (mode 3).
// A missing library or export costs only the print, silently; an exception out of the call is shown as
// "Exception error: " and its message. MoneyPrintKit is the card's print kit over the same library.

#include <string>

namespace remote {
class TCustomRemoteServer;
}

namespace clientcards {

class ICardPrintKit;

void PrintBillOfClient(remote::TCustomRemoteServer* server, const std::string& clientId, int billId);
void PrintMainList(remote::TCustomRemoteServer* server, const std::string& card);
void PrintUniversalDocument(remote::TCustomRemoteServer* server, const std::string& card, int kind);
// Frees the kept library; the next print loads it again.
void ReleasePrintKit();
ICardPrintKit& MoneyPrintKit();

} // namespace clientcards
