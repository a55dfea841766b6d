#pragma once
// Tfr_billsSee: the tab "Счета и накладные" of a visit document - the bills made from the document and
// the stock invoices written off for it, with their commands: date and number of a bill (Tfrm_datnombill),
// deletion (by the summary bill, the daily report sent or not, the invoices, and for a bill paid through
// the register the refund), the refund of a whole summary bill, a new quick-payment code, the print of a
// bill through the clinic web service, marking for deletion, and the invoices (view, delete, re-date in
// Tmk_DateEditPanel). A bill paid through the register is refunded first; its invoices go only once the
// refund frame closed with OK. The journal uses the frame without a window: the bills of a document, the
// global id of its first bill and the act of that bill (empty, with the error offered, when the act cannot
// be read).

#include "common/foundation/FormPanel.h"

#include "rtl/DateTime.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <memory>
#include <string>

namespace vcl {
class TButton;
class TColumnEh;
class TDBGridEh;
class TImageList;
class TGroupBox;
class TPopupMenu;
class TMenuItem;
class TDBEdit;
class TDBDateTimeEdit;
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
class Tfr_EditData;
} // namespace common

namespace clientcards {

class Tmk_DateEditPanel;

// The rights of the bills tab.
inline constexpr const char* kRightDeleteBill = "{162D2013-B6C9-4F08-BB31-530496E52AC7}";
inline constexpr const char* kRightPrintBill = "{298D6CFC-0C3A-4C38-8F7E-264918167887}";
inline constexpr const char* kRightEditBill = "{3CD07F88-3F5C-4A8C-889B-87EE21486216}";
inline constexpr const char* kRightDeleteInvoice = "{ADD65E9C-DD8E-4853-8B1C-8E64D7FAAD1E}";
inline constexpr const char* kRightRedateInvoice = "{2627F194-9F0B-486B-A570-2DADBE9CE504}";

class Tfr_billsSee : public vcl::TFrame {
public:
    explicit Tfr_billsSee(vcl::TComponent* owner);
    ~Tfr_billsSee() override;

    common::TmySQL_Work& SqlWork() { return *sql_; }
    common::Tmknew_WebLink& LinkClient() { return *link_; }
    Tmk_DateEditPanel& DatePanel() { return *datePanel_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);

    // ---- inputs
    std::string DocumCode, Login, IdGlobalClinic;
    int UserGroup = 0;
    bool MultiClinic = false;
    common::Tfr_printWebForm* PrintView = nullptr;
    vcl::TControl* ServicesRefreshButton = nullptr; // "Обновить таблицу" of the services tab
    // The log of the last refund confirmed in the refund frame (its lines, newest first); "" before.
    std::string RefundLog;
    data::TDataSource* HeaderSource; // the document's header row

    data::TClientDataSet* clListBillInDoc;
    data::TClientDataSet* clListNNN;
    data::TClientDataSet* clBillsQSme;
    data::TClientDataSet* clEditBill1;
    vcl::TButton* btnRefresh;     // "Обновить"
    vcl::TButton* btnEditBill;    // "Редактировать дату и номер счета"
    vcl::TButton* btnMarkDelete;  // hidden "Delete"
    vcl::TButton* btnDeleteBill;  // "Удалить счет"
    vcl::TButton* btnPrintBill;   // "Печатать счет"
    vcl::TButton* btnRefreshNNN;  // "Обновить" of the invoices
    vcl::TButton* btnDeleteNNN;   // "Удалить накладную"
    vcl::TButton* btnShowNNN;     // "Посмотреть накладную"
    vcl::TDBGridEh* gridBills;
    vcl::TDBGridEh* gridNNN;
    vcl::TMenuItem* miNewCode;    // "Выдать новый код быстрой оплаты"
    vcl::TMenuItem* miRedateNNN;  // "Сменить дату и время накладной"

    // The marks of the bill grid (GridMarks.h).
    vcl::TImageList* MarkImages;
    // The mark a column shows for the current bill row (a MoneyMark), -1 for none; the summary-bill mark
    // is drawn over the fast-payment mark.
    int MarkImageOf(const std::string& field) const;
    bool LinkMarkShown() const;
    // The state of the current row's quick-payment code as its cell shows it: the text, its picture (-1
    // none) and where the text starts (19 pixels after a picture, 1 without one); an unknown state shows
    // nothing.
    struct QuickCodeCell {
        std::string Text;
        int Image = -1;
        int TextLeft = 1;
    };
    QuickCodeCell QuickCodeOf() const;
    // The background of a bill cell: the fast-payment and sum cells of a bill with a fast-payment link in a
    // summary bill are light yellow.
    vcl::TColor BillCellColour(const std::string& field, vcl::TColor background) const;

    void LoadData();
    void Reload();
    void LoadBillsList();
    void LoadStockInvoices();
    void ApplyRights();
    bool CheckButGroup(const std::string& id);
    bool IsReportCheckSkipped();
    bool CanDeleteBill();
    int GetDoctorIdByLogin();
    std::string GetClientSmsNumber();
    std::string GetClientEmail();
    std::string GetCurrentBillGlobalId() const;
    std::string GetStockInvoiceHtml();

    void EditBillDateAndNumber();
    void DeleteBill();
    void DeleteBillFromSentReport();
    // The refund frame of the current bill; true when it closed with OK (the bill refunded).
    bool RefundCashBill();
    void ReturnSummaryBill(const std::string& idLink);
    void IssueNewQuickPayCode();
    void PrintBill();
    void MarkForDeletion();
    void ShowStockInvoice();
    void DeleteStockInvoice();
    void RedateStockInvoice();

    // ---- the journal's use
    void LoadBillsOfDocument();
    std::string GetGlobalBillId() const;
    std::string GetBillActHtml();

private:
    void DrawBillCell(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column, unsigned state);
    std::string Bill(const char* field) const;
    bool HasBill() const;
    std::string Header(const char* field) const;
    void DeleteInvoice(const std::string& code);
    std::string ChooseKKM();

    std::unique_ptr<common::TmySQL_Work> sql_;
    std::unique_ptr<data::TClientDataSet> bills_, nnn_, qsme_, edit_;
    std::unique_ptr<data::TDataSource> billsSource_, nnnSource_, editSource_, headerSource_;
    common::Tmknew_WebLink* link_;
    Tmk_DateEditPanel* datePanel_;
    remote::TCustomRemoteServer* server_ = nullptr;
};

// The date and number of one bill (modal; OK or Cancel).
class Tfrm_datnombill : public vcl::TForm {
public:
    Tfrm_datnombill(vcl::TComponent* owner, data::TDataSource* source);
    ~Tfrm_datnombill() override;
    vcl::TDBDateTimeEdit* edDate;
    vcl::TDBDateTimeEdit* edTime;
    vcl::TDBEdit* edNomber;
    vcl::TButton* btnOk;
    vcl::TButton* btnCancel;
};

// The date of a stock invoice (pop-up panel, hidden between uses).
class Tmk_DateEditPanel : public common::TmkS_CustomFormPanel {
public:
    explicit Tmk_DateEditPanel(vcl::TWinControl* owner);
    ~Tmk_DateEditPanel() override;
    common::TmySQL_Work& SqlWork() { return *sql_; }
    common::Tfr_EditData& Editor() { return *editor_; }
    std::string StockDocumCode, IdGlobalClinic;
    vcl::TButton* RefreshButton = nullptr;
    rtl::TDateTime Value() const { return value_; }
    void SetValue(rtl::TDateTime value);
    void LoadStockDocumentDate();
    void SaveStockDocumentDate();
    void AfterOk() override;

private:
    std::unique_ptr<common::TmySQL_Work> sql_;
    common::Tfr_EditData* editor_;
    rtl::TDateTime value_{};
};

} // namespace clientcards
