// The stand-in of the outside print library `printkit` (libprintkit.so): PrintClientBill, PrintMAIN_LIST and
// PrintUniversalDOC print nothing; each call is appended as one line to "printkit.log" in the data root:
// "<export>|<arguments, texts as given in Windows-1251>|<server: 1 given, 0 none>". A client or card text
// "raise" makes the call raise (rtl::Exception "printkit: the print failed"), as a failing print does.
// Built with PRINTKIT_WITHOUT_UNIVERSAL_DOC it is an older library without PrintUniversalDOC.

#include "common/entry/ModuleEntry.h"

#include "data/TDataSet.h"
#include "os/Paths.h"
#include "rtl/Exception.h"
#include "rtl/DateTime.h"
#include "rtl/TStringList.h"
#include "rtl/Variant.h"
#include "vcl/DBGridEh.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

namespace {

std::mutex g_mutex;

void Record(const std::string& line, const std::string& text) {
    {
        std::lock_guard lock(g_mutex);
        std::ofstream out(os::DataRoot() / "printkit.log", std::ios::app | std::ios::binary);
        out << line << "\n";
    }
    if (common::EntryText(text.c_str()) == "raise") throw rtl::Exception("printkit: the print failed");
}

} // namespace

CORVALT_MODULE_ENTRY void PrintClientBill(common::AppHandle, common::Server server, common::Text client, int bill) {
    const std::string text = client ? client : "";
    Record("PrintClientBill|" + text + "|" + std::to_string(bill) + "|" + (server ? "1" : "0"), text);
}

CORVALT_MODULE_ENTRY void PrintMAIN_LIST(common::AppHandle, common::Text card, common::Text kind, common::Server server) {
    const std::string text = card ? card : "";
    Record("PrintMAIN_LIST|" + text + "|" + (kind ? kind : "") + "|" + (server ? "1" : "0"), text);
}

#ifndef PRINTKIT_WITHOUT_UNIVERSAL_DOC
CORVALT_MODULE_ENTRY void PrintUniversalDOC(common::AppHandle, common::Server server, int kind, int mode,
                                            rtl::Variant card) {
    const std::string text = common::ToEntryText(card.AsString());
    Record("PrintUniversalDOC|" + std::to_string(kind) + "|" + std::to_string(mode) + "|" + text + "|" +
               (server ? "1" : "0"),
           text);
}
#endif

// ---- the administration's reports editor and the reception's prints and journals: each records its call
// as "<export>|<arguments>|<server: 1 given, 0 none>"; a file "printkit.raise" in the data root makes the
// next call raise (and is removed), as a failing report does.

namespace {

void RecordCall(const std::string& line) {
    Record(line, std::string());
    const auto trigger = os::DataRoot() / "printkit.raise";
    std::error_code ec;
    if (std::filesystem::remove(trigger, ec)) throw rtl::Exception("printkit: the report failed");
}

std::string S(common::Server server) { return server ? "1" : "0"; }
std::string T(common::Text text) { return text ? text : ""; }

} // namespace

CORVALT_MODULE_ENTRY void EditReports(common::AppHandle, common::Server server) { RecordCall("EditReports|" + S(server)); }
CORVALT_MODULE_ENTRY void PrintServicePrice(common::AppHandle, common::Server server) {
    RecordCall("PrintServicePrice|" + S(server));
}
CORVALT_MODULE_ENTRY void PrintSvodnykReklama(common::AppHandle, common::Server server) {
    RecordCall("PrintSvodnykReklama|" + S(server));
}
CORVALT_MODULE_ENTRY void PrintSvodnykCallOperators(common::AppHandle, common::Server server) {
    RecordCall("PrintSvodnykCallOperators|" + S(server));
}
CORVALT_MODULE_ENTRY void PrintFuturesCallsAndVisits(common::AppHandle, common::Server server) {
    RecordCall("PrintFuturesCallsAndVisits|" + S(server));
}
CORVALT_MODULE_ENTRY void SEE_AMBULATOR_JURNAL(common::AppHandle, common::Text login, common::Text password,
                                               common::Server server) {
    RecordCall("SEE_AMBULATOR_JURNAL|" + T(login) + "|" + T(password) + "|" + S(server));
}
CORVALT_MODULE_ENTRY void SEE_VACTIN_JURNAL(common::AppHandle, common::Server server) {
    RecordCall("SEE_VACTIN_JURNAL|" + S(server));
}
CORVALT_MODULE_ENTRY void SEE_DOCTIME_JURNAL(common::AppHandle, common::Server server) {
    RecordCall("SEE_DOCTIME_JURNAL|" + S(server));
}
CORVALT_MODULE_ENTRY void SEE_RASPIS_OF_NAPRAVLEN(common::AppHandle, common::Text login, common::Text password,
                                                  common::Text a, common::Text b, int flag, common::Server server) {
    RecordCall("SEE_RASPIS_OF_NAPRAVLEN|" + T(login) + "|" + T(password) + "|" + T(a) + "|" + T(b) + "|" +
               std::to_string(flag) + "|" + S(server));
}
CORVALT_MODULE_ENTRY void SEE_VACTIN_REESTR(common::AppHandle, common::Server server) {
    RecordCall("SEE_VACTIN_REESTR|" + S(server));
}
CORVALT_MODULE_ENTRY void SEE_KURATORS(common::AppHandle, common::Text login, common::Text password,
                                       common::Server server) {
    RecordCall("SEE_KURATORS|" + T(login) + "|" + T(password) + "|" + S(server));
}
CORVALT_MODULE_ENTRY void PrintPOSTCARDS(common::AppHandle, common::Server server) {
    RecordCall("PrintPOSTCARDS|" + S(server));
}
CORVALT_MODULE_ENTRY void SEE_DIAGNOSTIC_JURNAL(common::AppHandle, common::Server server) {
    RecordCall("SEE_DIAGNOSTIC_JURNAL|" + S(server));
}

// ---- the statistics screens' exports: PRINT_GRID_IN_EXCEL records the title lines and the captions of the
// grid's visible columns in their order (UTF-8, as the grid holds them) with the number of records,
// "PRINT_GRID_IN_EXCEL|<title lines joined by " / ">|<captions joined by ";">|<records>"; PrintUniversalOtchet
// records "PrintUniversalOtchet|<report>|<flag>|<doctor>|<begin yyyymmdd>|<end yyyymmdd>|<server>". Both
// raise after a "printkit.raise" as the other reports do. The older build has neither.

#ifndef PRINTKIT_WITHOUT_UNIVERSAL_DOC
CORVALT_MODULE_ENTRY void PRINT_GRID_IN_EXCEL(common::AppHandle, vcl::TDBGridEh* grid, const rtl::TStrings* title) {
    std::string titles, captions;
    for (int i = 0; title && i < title->Count(); ++i) titles += (i ? " / " : "") + title->Strings(i);
    int records = 0;
    if (grid) {
        for (int i = 0; i < grid->ColumnCount(); ++i) {
            const vcl::TColumnEh& column = grid->Columns(i);
            if (!column.Visible()) continue;
            captions += (captions.empty() ? "" : ";") + column.TitleCaption();
        }
        if (grid->DataSet() && grid->DataSet()->Active()) records = grid->DataSet()->RecordCount();
    }
    RecordCall("PRINT_GRID_IN_EXCEL|" + titles + "|" + captions + "|" + std::to_string(records));
}

CORVALT_MODULE_ENTRY void PrintUniversalOtchet(common::AppHandle, common::Server server, int report, int flag,
                                               int doctor, double begin, double end) {
    RecordCall("PrintUniversalOtchet|" + std::to_string(report) + "|" + std::to_string(flag) + "|" +
               std::to_string(doctor) + "|" + rtl::FormatDateTime("yyyymmdd", rtl::TDateTime(begin)) + "|" +
               rtl::FormatDateTime("yyyymmdd", rtl::TDateTime(end)) + "|" + S(server));
}
#endif
// ---- the stock's prints: a stock document by its code and print code, the rests of materials on the
// stocks, the stock journal; recorded as the other reports are.

CORVALT_MODULE_ENTRY void PrintDocumFromStock(common::AppHandle, common::Text code, int printCode,
                                              common::Server server) {
    RecordCall("PrintDocumFromStock|" + T(code) + "|" + std::to_string(printCode) + "|" + S(server));
}
CORVALT_MODULE_ENTRY void PrintDocumsOnSclad(common::AppHandle, common::Server server, int kind) {
    RecordCall("PrintDocumsOnSclad|" + std::to_string(kind) + "|" + S(server));
}
CORVALT_MODULE_ENTRY void SEE_STOK_JURNAL(common::AppHandle, common::Server server) {
    RecordCall("SEE_STOK_JURNAL|" + S(server));
}
