#pragma once
// The print, export and summary commands of the stock documents grid (Tfr_SeeGrido). Each acts on the
// grid's current row and on its stock, stock clinic and server, handed over in a TStockPrintContext.
//
// PrintDocument by the document's kind: 1 asks the price variant (Tfr_checkVariantPrices) and prints
// through printkit's PrintDocumFromStock with code 50100 (input prices) or through the clinic web service
// (sale prices, PrintWebDocument); 2, 5, 6 and 7 ask their question and print through printkit with codes
// 50200, 50500, 50600 and 50700; 10 the inventory list. An empty grid prints nothing.
// PrintWebDocument posts the JSON-RPC call "stock.document.print" on "/rpc" of the payment-link service,
// the params {"gl-iddocum" : "<the global id without braces>"}, through the print window's page frame;
// a row without a global id does nothing. PrintHtmlDocument shows dbo.pr_HTML_StockDocument's page.
//
// The movement summaries run on a provider made by the stock server's MakeBIGProvider and raise the
// server's errors; a range runs from the start of its first day to the day's end of its last
// (common::PeriodEndText). The rests and the document go to XML files chosen in the save dialog. The
// receipts' export for the accounting program (ExportReceiptsFor1C) writes the titles joined by ";" and
// one line a row (ReceiptsLine), Windows-1251 with CR LF, the header line alone for a period without
// receipts; its batch is executed a second time after the last row is read. No batch of these commands
// goes to the clipboard.

#include "rtl/DateTime.h"

#include <string>
#include <vector>

namespace data {
class TDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TComponent;
class TForm;
class TProgressBar;
} // namespace vcl
namespace common {
class TmySQL_Work;
class Tfr_printWebForm;
} // namespace common

namespace storeroom {

struct TStockPrintContext {
    vcl::TComponent* Owner = nullptr;
    remote::TCustomRemoteServer* Server = nullptr;
    common::TmySQL_Work* Work = nullptr;
    int Kind = 0;
    int StockId = 0;
    std::string StockClinic;
    bool MultiClinic = false;
    // the current row; HasRow false for an empty grid
    bool HasRow = false;
    std::string DocumCode, GlobalId, RowClinic, InventoryId;
    bool InventoryPosted = false;
    // the print window with its page frame
    vcl::TForm* PrintForm = nullptr;
    common::Tfr_printWebForm* PrintWeb = nullptr;
    vcl::TProgressBar* Progress = nullptr;
};

// printkit's print codes by document kind (0 for a kind printed otherwise).
int PrintkitCodeOf(int kind);

void PrintDocument(TStockPrintContext& c);
// printkit's PrintDocumFromStock(application, code of the document, print code, stock server).
void PrintThroughPrintkit(TStockPrintContext& c, int code, const std::string& documCode);
void PrintWebDocument(TStockPrintContext& c);
void PrintHtmlDocument(TStockPrintContext& c);
void PrintInventoryList(TStockPrintContext& c);
void PrintLabels(TStockPrintContext& c);
void PrintPriceTags(TStockPrintContext& c);

// The params of "stock.document.print".
std::string WebPrintParams(const std::string& globalId);

void CalcWholePeriodSummary(TStockPrintContext& c);
void CalcRangeSummary(TStockPrintContext& c);
// The batch of a range summary: the first day's start and the last day's end.
std::string RangeSummaryBatch(rtl::TDateTime firstDay, rtl::TDateTime lastDay);

void ExportRests(TStockPrintContext& c);
void ExportDocument(TStockPrintContext& c);

struct TExportField {
    std::string Title, Field;
};
// One line of the receipts' export: a named field appends its text and ";" (a field the row lacks
// appends nothing), an unnamed one ";" unless it is the last.
std::string ReceiptsLine(const data::TDataSet& row, const std::vector<TExportField>& fields);
void ExportReceiptsFor1C(TStockPrintContext& c);

} // namespace storeroom
