#pragma once
// Tfr_Bills: every bill of a client in one frame ("Список всех счетов клиента"). The page "Весь список"
// lists the bills with their marks (daily report, deleted, fast-payment link, summary bill, receipt) and
// prints a bill ("billprint" on "/rpc" of the clinic web service, through the card's print view) or its act
// of rendered services; the page "Сводная информация по питомцам" totals the bills per animal card, and a
// double click there opens the bills of that card (TBillsForCheck) in a modal window.
//
// TBillsForCheck: the bills of one card, with the summary acts of rendered services and of laboratory work
// for the list's period (its last day up to 23:59:56).

#include "common/frames/Tfr_listSystemModuls.h"

#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <memory>
#include <string>

namespace vcl {
class TButton;
class TColumnEh;
class TDBGridEh;
class TImageList;
class TPageControl;
class TTabSheet;
} // namespace vcl

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data

namespace remote {
class TCustomRemoteServer;
}

namespace common {
class TmySQL_Work;
class Tfr_printWebForm;
class Tmknew_WebLink;
} // namespace common

namespace clientcards {

// The background of a bill row of the client's list: odd records white, even ones light grey, the payment
// cells of a bill with an active fast-payment link (state 1 and in a summary bill) light yellow.
vcl::TColor BillRowColour(int recNo, const std::string& field, bool activeLink);

class TBillsForCheck : public common::Tfr_listSystemModuls {
public:
    explicit TBillsForCheck(vcl::TWinControl* owner);

    std::string IdKart, IdGlobalClinic;
    common::Tfr_printWebForm* PrintView = nullptr;
    vcl::TCustomForm* PrintForm = nullptr;
    vcl::TRzToolButton* btnLabAct;      // "Акт для лаборатории"
    vcl::TRzToolButton* btnServicesAct; // "Акт вет.услуги"

    void SetupColumns();
    void SetupToolbar();
    void LoadData() override;
    void ShowServicesAct();
    void ShowLabAct();
    // The act's period as its batch gives it: the begin, and the last day at 23:59:56.
    std::string PeriodBegin() const;
    std::string PeriodEnd() const;

private:
    void ShowAct(const char* procedure, const char* caption);
};

class Tfr_Bills : public vcl::TFrame {
public:
    explicit Tfr_Bills(vcl::TComponent* owner);
    ~Tfr_Bills() override;

    common::TmySQL_Work& SqlWork() { return *sql_; }
    common::Tmknew_WebLink& LinkClient() { return *link_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server) { server_ = server; }
    remote::TCustomRemoteServer* RemoteServer() const { return server_; }

    std::string IdClient;
    common::Tfr_printWebForm* PrintView = nullptr;
    vcl::TCustomForm* PrintForm = nullptr;

    data::TClientDataSet* clBillsAll;
    data::TClientDataSet* clGroupBills;
    vcl::TPageControl* Pages;
    vcl::TTabSheet* tsAll;    // "Весь список"
    vcl::TTabSheet* tsGroups; // "Сводная информация по питомцам"
    vcl::TButton* btnPrintBill;  // "Печать счета"
    vcl::TButton* btnExcelBill;  // "Вывести счет в Excel", hidden
    vcl::TButton* btnPrintAct;   // "Печать акта оказанных услуг"
    vcl::TDBGridEh* gridAll;
    vcl::TDBGridEh* gridGroups;

    void LoadBillsOfClient();
    void LoadGroupBills();
    void PrintBill();
    void PrintAct();
    void ExportBill();
    // The bills of the current animal card, in a modal window (its list named "BillsForCheck").
    void ShowBillsOfPet();
    // The marks of the bills page (GridMarks.h): the mark a column shows for the current row, -1 for none.
    vcl::TImageList* MarkImages;
    int MarkImageOf(const std::string& field) const;

private:
    void DrawBillCell(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column, unsigned state);
    std::string Current(const char* field) const;
    std::unique_ptr<common::TmySQL_Work> sql_;
    std::unique_ptr<data::TClientDataSet> all_, groups_;
    std::unique_ptr<data::TDataSource> allSource_, groupsSource_;
    common::Tmknew_WebLink* link_;
    remote::TCustomRemoteServer* server_ = nullptr;
};

} // namespace clientcards
