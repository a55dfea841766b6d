#pragma once
// The workstation's journal of unrecorded receipts: a receipt the register has closed whose record has
// not reached the clinic database yet. An entry is written (and synced to disk) as soon as the receipt
// has closed, before its record is tried and before the user is told anything, so that neither a
// database failure given up by the user nor a process ended in between loses it; it is removed when the
// record is made. The frames that print receipts offer their entries again when they start and before
// the next payment of the same client, and refuse a second receipt for a document's services while one
// of its receipts is pending.
//
// One file per entry in "C:\CORVALT\KKM\UNRECORDED" under the data root, named by the entry's id; the
// file is written beside its final name, synced, renamed and the folder synced. Main thread only; other
// processes on the same data root may add and remove entries at the same time (a removal succeeds once).

#include "rtl/Currency.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace common {

class TmySQL_Work;

struct TUnrecordedReceipt {
    std::string Id;        // the entry's own id (a GUID), given by Add when empty
    std::string Source;    // who can record it: "TFr_KassApparat", "Tfr_MoneyBack", "Tmknew_KKM"
    std::string Key;       // the operation, as its source names it (a check id, a bill, a link ...)
    std::string What;      // the receipt's kind as the user reads it ("продажа", "возврат продажи", ...)
    std::string IdKKM;     // the register
    std::string SNKKM;     // its serial number
    std::string IdSession; // the shift the receipt was printed in
    std::string Number;    // the receipt's number on the register
    std::string DateTime;  // the register's date and time of the receipt ("yyyymmdd hh:nn:ss")
    rtl::Currency Sum;
    std::string PayKinds;  // the payment kinds of the receipt ("0" cash, "1" card, "2" account; comma list)
    std::string IdClient;
    std::string DocumCode; // the document whose services it sold or refunded ("" for none)
    std::string Batch;     // the record batch, as it is sent
};

class TReceiptJournal {
public:
    // The journal under the current data root.
    TReceiptJournal();
    explicit TReceiptJournal(std::filesystem::path folder);

    const std::filesystem::path& Folder() const { return folder_; }

    // Writes the entry and syncs it; gives it an id when it has none; returns the id. Throws
    // rtl::Exception when the entry cannot be written.
    std::string Add(TUnrecordedReceipt entry);
    // True when this call removed the entry (false when it was gone already).
    bool Remove(const std::string& id);
    // The pending entries, oldest first; an unreadable file is skipped.
    std::vector<TUnrecordedReceipt> Pending() const;
    std::optional<TUnrecordedReceipt> Find(const std::string& id) const;
    std::vector<TUnrecordedReceipt> Where(const std::function<bool(const TUnrecordedReceipt&)>& match) const;

    // The entry's text form and back (one "name=value" line per field, the values escaped).
    static std::string Format(const TUnrecordedReceipt& entry);
    static std::optional<TUnrecordedReceipt> Parse(const std::string& text);

private:
    std::filesystem::path folder_;
};

// "Чек №<n> от <date> на сумму <sum> (<what>)": how a message names a pending receipt.
std::string DescribeReceipt(const TUnrecordedReceipt& entry);

// Tells whether the receipt of a pending entry is in the database already (a record made by a process
// that ended before it could remove the entry): its register shift holds a receipt of that number.
// False when it cannot be told.
bool ReceiptRecorded(TmySQL_Work& sql, const TUnrecordedReceipt& entry);

// Records a pending entry: when its receipt is in the database already the entry is only removed;
// otherwise its batch runs until it succeeds or the user gives it up ("Чек №… напечатан, но не записан в
// базу (what): … Повторить запись?"), and a success removes the entry. `log` gets the steps. True once the
// receipt is recorded (by this call or before).
bool RecordPendingReceipt(TmySQL_Work& sql, TReceiptJournal& journal, const TUnrecordedReceipt& entry,
                          const std::function<void(const std::string&)>& log, bool probeFirst = true);

} // namespace common
