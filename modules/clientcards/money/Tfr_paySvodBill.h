#pragma once
// Tfr_paySvodBill: pays the open bills of a card together as one summary bill. The clinic web service
// sums them ("bills.details" on "/bills"), the cashier splits the sum between cash, card and the client's
// advance, the payment goes back to the service ("bills.prepay"), and the receipt of the payment link it
// answers is printed through the receipt processor on the chosen register. "Тест ККМ" tests the
// register's shift.
//
// The payment is made once: "Оплатить" is off from the click until the reply, and a payment whose reply
// was lost is sent again under the same request id (the service answers a repeated id with its first
// reply), as long as its text is the same. The button "Оплатить" has no action of its own: the holding
// panel binds it.

#include "vcl/Forms.h"

#include "rtl/Currency.h"

#include <memory>
#include <string>
#include <vector>

namespace vcl {
template <class Form>
class TMethodTable;
class TButton;
class TComboBox;
class TCurrencyEdit;
class TEdit;
class TGroupBox;
class TLabel;
class TRadioButton;
} // namespace vcl

namespace common {
class TmySQL_Work;
class Tmknew_HTTP;
class Tmknew_KKM;
class Tmknew_WebSBP;
} // namespace common

namespace clientcards {

// The bank terminal a payment by advance sends when its card part is 0; a setting (HKLM
// "SOFTWARE\CORVALT\MAIN" "PrepaidTerminal") with this default.
inline constexpr const char* kPrepaidTerminalDefault = "2A551AE5-2A43-448E-9062-32017D6477DB";

// The register test's answers.
inline constexpr int kKkmReady = 200, kKkmNotChosen = 401, kKkmShiftExpired = 402, kKkmShiftClosed = 403,
                     kKkmUnreadable = 500;

class Tfr_paySvodBill : public vcl::TFrame {
public:
    explicit Tfr_paySvodBill(vcl::TComponent* owner);
    ~Tfr_paySvodBill() override;

    common::TmySQL_Work& SqlWork() { return *sql_; }
    common::Tmknew_HTTP& Http() { return *http_; }
    common::Tmknew_WebSBP& WebSBP() { return *sbp_; }

    // ---- inputs
    std::string IdGlobalClinic, IdCard, Login, IdClient;
    int IdUser = 0;
    vcl::TButton* RefreshButton = nullptr; // the card's "Баланс", clicked by the panel after a payment
    vcl::TControl* HostPanel = nullptr;

    vcl::TLabel* lbSumma;        // "Сумма сводного счета:"
    vcl::TLabel* lbBalance;      // "Баланс л/с:"
    vcl::TRadioButton* rbCash;   // kind 1
    vcl::TRadioButton* rbCard;   // kind 2
    vcl::TRadioButton* rbMixed;  // kind 3
    vcl::TRadioButton* rbAdvance; // kind 4
    vcl::TGroupBox* gbPay;       // "Оплата"
    vcl::TCurrencyEdit* edCash;  // under "Наличными"
    vcl::TEdit* edCashText;      // disabled, beside it
    vcl::TLabel* lbCardRest;     // "Остаток картой"
    vcl::TLabel* lbAdvance;      // "Аванс"
    vcl::TGroupBox* gbTerminal;  // "Банковский терминал"
    vcl::TComboBox* cbTerminal;
    vcl::TComboBox* cbKKM;       // under "Укажите ККМ"
    vcl::TButton* btnPay;        // "Оплатить"
    vcl::TButton* RzButton1;     // "Тест ККМ"

    std::vector<std::string> TerminalIds, KKMIds;

    // ---- state
    rtl::Currency Summa() const { return sum_; }
    rtl::Currency CashSum() const { return cash_; }
    rtl::Currency CardRest() const { return card_; }
    rtl::Currency PrepaidSum() const { return advance_; }
    rtl::Currency LSRest() const { return balance_; }
    const std::string& BillsJson() const { return bills_; }
    int PayKind() const { return kind_; }
    bool UseAdvance() const { return useAdvance_; }
    // The terminal a payment by advance sends when its card part is 0.
    std::string PrepaidTerminal() const;

    void SetSumma(rtl::Currency v);
    void SetCashSum(rtl::Currency v);
    void SetCardRest(rtl::Currency v);
    void SetPrepaidSum(rtl::Currency v);
    void SetLSRest(rtl::Currency v);
    void SetBillsJson(const std::string& v) { bills_ = v; }
    void SetUseAdvance(bool v) { useAdvance_ = v; }
    void SetShowAdvance(bool v);
    void SetSummaText(const std::string& text);

    void ApplyPayKind(int kind);
    void RecalcCardRest();
    void LoadTerminals();
    void LoadRegisters();
    void LoadBillDetails();
    void PayBills();
    // Prints the link's receipt; true when the register refused it (Tmknew_KKM::ReceiptRefused).
    bool PrintLinkCheck(const std::string& idLink);
    // The payment of a link whose receipt the register refused is taken back by the summary bills list's
    // undo: its payments and the link go, its bills are open again; a link with a recorded sale receipt
    // stays. True when it was taken back.
    bool UndoLinkPayment(const std::string& idLink);
    int TestKKM();
    void RzButton1Click(vcl::TObject* sender);
    void rbPayKindClick(vcl::TObject* sender);
    std::string GetSelectedTerminal() const;
    std::string GetSelectedKKM() const;
    std::string GetClientEmail();

    // An amount as a JSON number: its text with "." as the decimal separator.
    static std::string MoneyToJson(rtl::Currency v);
    // The params of the two requests, as they are sent.
    std::string DetailsParams() const;
    std::string PayParams() const;
    // The payment object of the kind ("pays").
    std::string PaymentObject() const;

private:
    static const vcl::TMethodTable<Tfr_paySvodBill>& Methods();
    void ShowAmounts();
    void CashKeyDown(int& key);
    // Posts a request on "/bills" (the service's address from the fast-payment client).
    void Post(const std::string& method, const std::string& id, const std::string& params);
    // The receipt processor on the frame's connection, login, clinic, client e-mail and the register.
    void SetUpProcessor(common::Tmknew_KKM& processor, const std::string& kkm);

    std::unique_ptr<common::TmySQL_Work> sql_;
    common::Tmknew_HTTP* http_;
    common::Tmknew_WebSBP* sbp_;
    rtl::Currency sum_, cash_, card_, advance_, balance_;
    std::string bills_;
    int kind_ = 1;
    bool useAdvance_ = false;
    bool inCashChange_ = false;
    // The id and params of a payment sent whose reply never came.
    std::string pendingId_, pendingParams_;
};

} // namespace clientcards
