#pragma once
// The marks of the grids of the money lists and the card's list panels (payments, the bills of a document
// and of a client, prescriptions, work plans, recommendation templates): one picture per kind of mark, plain
// coloured 16-pixel squares, drawn at the top left of a mark cell (or centred) in place of the cell's text; a
// later mark of a cell is drawn over an earlier one.

#include "vcl/Graphics.h"

#include <initializer_list>

namespace vcl {
class TComponent;
class TImageList;
} // namespace vcl

namespace clientcards {

enum MoneyMark {
    kMarkReportOpen, // in a daily summary report not sent yet
    kMarkReportSent, // in a sent daily summary report
    kMarkDeleted,
    kMarkCash, // paid in cash; a payment in cash
    kMarkCard,
    kMarkTransfer,
    kMarkBonus,
    kMarkRegister, // made through the fiscal register
    kMarkLoyalty,
    kMarkBill,
    kMarkLinked, // in a summary bill
    kMarkFastPayment,
    kMarkAdvance,
    kMarkReturnedAdvance,
    kMarkPayback,
    kMarkReceipt,
    kMarkCodeAvailable,
    kMarkCodeExpired,
    kMarkCodeActivated,
    kMarkCodeNoLink,
    kMarkIssued,          // an issued prescription
    kMarkReceptionRecord, // a record to reception among the work plans
    kMarkPersonalTemplate,
    kMarkCount
};

// The pictures of the marks, owned by `owner`.
vcl::TImageList* MakeMoneyMarks(vcl::TComponent* owner);

// A mark cell: its background, then each mark that is not -1 (centred in the cell when asked).
void DrawMarks(const vcl::TImageList& marks, vcl::TCanvas& canvas, const vcl::TRect& cell,
               std::initializer_list<int> shown, bool centred = false);

} // namespace clientcards
