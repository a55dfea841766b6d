#pragma once
// The money panels of the client card: its summary bills (several bills joined for one payment by link)
// with the bills and payments of one summary bill, the bills a fast-payment link may pay, and the
// prepayment panel that pays the card's open bills through the summary payment frame and the register.

#include "modules/clientcards/money/ListPanel.h"

#include "common/foundation/FormPanel.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include <string>

namespace vcl {
class TControl;
class TPopupMenu;
class TMenuItem;
} // namespace vcl

namespace common {
class Tmknew_WebSBP;
}

namespace clientcards {

class Tfr_paySvodBill;

// The bills of one summary bill.
class Tmkrt_SvodBillsLink : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_SvodBillsLink(vcl::TWinControl* owner);
    void SetIdLink(const std::string& id) { idLink_ = id; }
    void SetupGrid() override;
    void PrepareLoadSQL() override;

private:
    std::string idLink_;
};

// The payments of one summary bill.
class Tmkrt_SvodPaysLink : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_SvodPaysLink(vcl::TWinControl* owner);
    void SetIdLink(const std::string& id) { idLink_ = id; }
    void SetupGrid() override;
    void PrepareLoadSQL() override;

private:
    std::string idLink_;
};

using TPanel_SvodBillsLink = TListPanel<Tmkrt_SvodBillsLink>;
using TPanel_SvodPaysLink = TListPanel<Tmkrt_SvodPaysLink>;

// The summary bills of a card, with the pop-up menu of a row (tags 1 to 5).
class Tmkrt_SvodBills : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_SvodBills(vcl::TWinControl* owner);
    ~Tmkrt_SvodBills() override;
    std::string IdKart, IdGlobalClinic;
    vcl::TPopupMenu* PopupMenu = nullptr;
    TPanel_SvodBillsLink* BillsPanel = nullptr;
    TPanel_SvodPaysLink* PaysPanel = nullptr;

    void SetupGrid() override;
    void PrepareLoadSQL() override;
    void CreatePopupMenu();
    void CreateLinkPanels();
    void FreePopupMenu();
    void FreeLinkPanels();
    void MenuClick(int tag);
    void KillLink();
    void UnlinkPays();
    // The mark of a cell of the current row: "receipt" (the receipt columns), "paid" or "returned" (SGS1), or
    // "" for none; a row without a summary bill has none.
    std::string MarkOf(const std::string& field) const;

private:
    std::string Current(const char* field) const;
    void RunOnLink(const std::string& question, const std::string& procedure, const char* name);
};

using TPanel_SvodBills = TListPanel<Tmkrt_SvodBills>;

// The bills of a card a fast-payment link may pay; a double click selects or unselects a bill.
class Tmkrt_BillsForPay_SBPList : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_BillsForPay_SBPList(vcl::TWinControl* owner);
    std::string IdGlobalClinic, IdKart;
    common::Tmknew_WebSBP& WebSBP() { return *sbp_; }
    vcl::TRzToolButton* btnCash;  // "Наличные", tag 1
    vcl::TRzToolButton* btnCard;  // "Безнал", tag 2
    vcl::TRzToolButton* btnPay;   // "Оплатить счета", tag 3

    void LoadData() override;
    void PrepareLoadSQL() override;
    void SetupGrid() override;
    void GridDblClick();
    void ToolButtonClick(int tag);
    // {"bills":[ one object per line {"id":n,"glidbill":"..."} ]}, or "" when no bill is selected.
    std::string BuildSelectedBillsJson();
    void ShowSummaryBillForPay();

private:
    common::Tmknew_WebSBP* sbp_;
};

using TPanel_BillsForPay_SBP = TListPanel<Tmkrt_BillsForPay_SBPList>;

// The payment of the card's open bills; the frame's "Оплатить" runs PayClick.
class TActivePrePayPanel : public common::TmkS_CustomFormPanel {
public:
    explicit TActivePrePayPanel(vcl::TWinControl* owner);
    Tfr_paySvodBill& Frame() { return *frame_; }
    // The card's "Баланс", clicked after a payment.
    vcl::TControl* BalanceButton = nullptr;
    void PayClick();

private:
    void Pay();
    Tfr_paySvodBill* frame_;
};

} // namespace clientcards
