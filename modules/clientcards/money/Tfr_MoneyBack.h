#pragma once
// Tfr_MoneyBack: the refund of a paid bill of a visit document ("Касса. Возврат продажи, сторнирование
// платежа"): a return receipt with the bill's positions, in cash or to the card, through driver 8 (its own
// late-bound calls) or driver 10 (TAtolKassa), then ZQ_DELETE_BILL cancels the bill and gives its payments
// back. The bill is touched only when the register confirmed the return receipt closed; a receipt that
// cannot be finished is cancelled. A record that fails is offered again; given up, it stays in the journal
// of unrecorded receipts (ReceiptJournal.h): the next "ОК" offers the record instead of printing a second
// receipt, the frame's next start (PrepCheck) offers the register's pending refunds, and "ОК" for a bill
// with a pending refund prints nothing. A deleted bill has no positions: "ОК" does nothing.

#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace vcl {
class TLabel;
class TButton;
class TRadioButton;
class TCheckBox;
class TEdit;
class TDBGridEh;
} // namespace vcl

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data

namespace rtl {
class TStringList;
}

namespace common {
class TAtolKassa;
class TmySQL_Work;
struct TUnrecordedReceipt;
} // namespace common

namespace clientcards {

class Tfr_MoneyBack : public vcl::TFrame {
public:
    explicit Tfr_MoneyBack(vcl::TComponent* owner);
    ~Tfr_MoneyBack() override;

    common::TAtolKassa& Kassa() { return *kassa_; }
    common::TmySQL_Work& SqlWork() { return *sql_; }
    const rtl::TStringList& Log() const { return *log_; }

    // ---- inputs
    int IdBill = 0;
    int IdDoctor = 0;
    std::string DocumCode, IdClient;
    void SetIdKKM(const std::string& id);
    void SetElectronicCheck(bool v);
    void SetSendToBuyer(bool v);
    void SetBuyerContact(const std::string& v);

    // ---- state
    int KKMStatus = -100;
    std::string SNKKM, IdSession = "NULL";
    int PayKind() const;

    data::TClientDataSet* clListMB;
    vcl::TLabel* lbText;
    vcl::TRadioButton* rbCash;  // "Наличными"
    vcl::TRadioButton* rbCard;  // "безнал"
    vcl::TCheckBox* cbElectronic;
    vcl::TCheckBox* cbSendToBuyer;
    vcl::TEdit* edContact;
    vcl::TDBGridEh* DBGridEh1;
    vcl::TButton* RzButton1; // "ОК"
    vcl::TButton* RzButton2; // "Отмена"

    void AddLog(const std::string& text);
    void PrepCheck();
    void Reshenie();
    void LoadActiveSession();
    void LoadServicesOfBill();
    static int GetFilialFromRegistry();
    void RzButton1Click(vcl::TObject* sender);
    void RzButton2Click(vcl::TObject* sender);
    // The record batch, as it is sent.
    std::string RecordBatch(const std::string& dt, const std::string& number, int filial) const;

private:
    void Refund8();
    void Refund10(bool& open);
    int Department();
    void RecordRefund(const std::string& dt, const std::string& number);
    bool RecordEntry(const common::TUnrecordedReceipt& entry, bool probeFirst);
    // Before a refund: the client's refunds of the journal offered; true when this bill's refund was pending.
    bool OfferPending();
    void CloseModal(int result);

    std::unique_ptr<common::TmySQL_Work> sql_;
    std::unique_ptr<common::TAtolKassa> kassa_;
    std::unique_ptr<rtl::TStringList> log_;
    std::unique_ptr<data::TClientDataSet> list_;
    std::unique_ptr<data::TDataSource> source_;
    bool busy_ = false;
    bool done_ = false;
    std::unique_ptr<common::TUnrecordedReceipt> pending_; // this frame's refund, printed and not recorded
};

} // namespace clientcards
