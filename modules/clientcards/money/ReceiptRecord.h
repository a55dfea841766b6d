#pragma once
// What the receipt frames share about a driver call that broke a receipt: the cancel of a receipt left
// open. (The record of a closed receipt goes through the journal of unrecorded receipts, ReceiptJournal.h.)

#include <functional>
#include <string>

namespace common {
class TAtolKassa;
class TmySQL_Work;
} // namespace common

namespace clientcards {

using TLogLine = std::function<void(const std::string&)>;

// A driver call raised in the middle of a receipt: the open receipt is cancelled (a failure of the cancel
// is logged), the register closed, the error shown. Never raises.
void AbandonReceipt(common::TAtolKassa& kassa, bool open, const std::string& error, const TLogLine& log);

// After a receipt that did not close: a receipt the register still holds open is cancelled (once more,
// when the cancel of the close failed). Never raises.
void CancelLeftOpenReceipt(common::TAtolKassa& kassa, const TLogLine& log);

// A text as a T-SQL literal: between single quotes, its single quotes doubled.
std::string SqlText(const std::string& text);

// A text as the inside of a JSON string: quote and backslash escaped, control characters as \u00XX.
std::string JsonEscaped(const std::string& text);

// The integer value of HKLM "SOFTWARE\CORVALT\MAIN"; `missingKey` when the key cannot be opened, 0 with
// `*missingValue` set when the key has no such value.
int MainRegistryInt(const std::string& name, int missingKey, bool* missingValue = nullptr);

// The access password driver 8 expects for SetMode: the value "KassaPassword8" of HKLM
// "SOFTWARE\CORVALT\MAIN", "30" (the drivers' factory setting) without it.
std::string Driver8Password();

} // namespace clientcards
