#pragma once
// TFr_KassApparat: the frame that prints one fiscal receipt through TAtolKassa and records it in the
// clinic database - the sale of a document (kind of operation 1), a deposit to the personal account (3)
// and the return of the unused balance (4); kinds 0 and 2 set up their screens and print nothing.
//
// A host creates it on a form of its own, sets the inputs, prepares it (settings, lists, positions or the
// check record, the register and session check, the settings row), sets the kind and shows the form or
// calls RzButton1Click from code. A receipt is recorded only when the register confirmed it closed, with
// that receipt's own number; a record is made once per check id. A record that fails after the receipt
// closed is offered again; given up, batch and number go to the log and the receipt stays in the journal of
// unrecorded receipts (ReceiptJournal.h): the next press offers the record instead of printing a second
// receipt, the frame's next start offers the register's pending receipts, and a press for a document with
// a pending receipt prints nothing. While a receipt runs, the frame's other register commands are
// disabled. Main thread only: the waits process window messages.

#include "rtl/Currency.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>
#include <vector>

namespace vcl {
class TLabel;
class TButton;
class TRadioGroup;
class TPanel;
class TMemo;
class TCheckBox;
class TEdit;
class TComboBox;
class TCurrencyEdit;
class TSpinEdit;
class TDBGridEh;
} // namespace vcl

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data

namespace common {
class TAtolKassa;
class TmySQL_Work;
struct TUnrecordedReceipt;
} // namespace common

namespace clientcards {

class TFr_KassApparat : public vcl::TFrame {
public:
    explicit TFr_KassApparat(vcl::TComponent* owner);
    ~TFr_KassApparat() override;

    common::TAtolKassa& Kassa() { return *kassa_; }
    common::TmySQL_Work& SqlWork() { return *sql_; }

    // ---- inputs
    std::string DocumCode, IdKKM, IdClient, Login, IdGlobalClinic;
    int IdDoctor = 0;
    int PayKind = 0; // 0 cash, 1 card, 2 bank transfer
    int NFilial = 0;
    bool ByKKM = false, Electronic = false, SendToBuyer = false;
    std::string BuyerContact;
    rtl::Currency AmountToReturn;
    void SetClientId(const std::string& id);
    void SetByKKM(bool v) { ByKKM = v; }
    void SetElectronicCheck(bool v);
    void SetSendToBuyer(bool v);
    void SetBuyerContact(const std::string& v);

    // ---- working state
    int KKMStatus = -100;
    std::string IdCheck, SNKKM, IdSession = "NULL";
    rtl::Currency DocumentSum;
    // The check id of the return's record (kept for a record offered again).
    std::string ReturnCheckId;

    // ---- data sets
    data::TClientDataSet* clSettings;
    data::TClientDataSet* clInfCheck;
    data::TClientDataSet* clListUslug;
    data::TClientDataSet* clspkkmItemType;
    data::TClientDataSet* clspKKMPaymentMode;
    data::TClientDataSet* clSpListBanksTerms;

    // ---- screen
    vcl::TMemo* mmLog;
    vcl::TLabel* lbBuyerCaption;
    vcl::TLabel* lbBuyer;
    vcl::TLabel* lbKassir;
    vcl::TLabel* lbKassirInn;
    vcl::TLabel* RzLabel2; // the status label
    vcl::TButton* RzButton2; // "Поверка подключения"
    vcl::TButton* RzButton3; // "Настройка ККМ"
    vcl::TButton* RzButton4; // "Отмена чека"
    vcl::TButton* RzButton1; // "ПЕЧАТЬ ЧЕКА"
    vcl::TRadioGroup* rgKind;
    vcl::TPanel* pnCash;
    vcl::TLabel* lbCash;
    vcl::TCurrencyEdit* edCash;
    vcl::TLabel* lbChangeCaption;
    vcl::TLabel* lbChange;
    vcl::TPanel* pnSale;
    vcl::TLabel* lbSaleCaption;
    vcl::TLabel* lbSale;
    vcl::TLabel* lbMethod;
    vcl::TCurrencyEdit* edSumSale;
    vcl::TDBGridEh* DBGridEh1;
    vcl::TSpinEdit* edDepartment;
    vcl::TCheckBox* cbElectronic;
    vcl::TCheckBox* cbSendToBuyer;
    vcl::TEdit* edContact;
    vcl::TLabel* lbTerminal;
    vcl::TComboBox* cbTerminal;
    vcl::TComboBox* cbItemType;
    vcl::TComboBox* cbPaymentMode;
    vcl::TCheckBox* cbSMS;
    vcl::TEdit* edSMS;
    std::vector<std::string> TerminalIds;
    std::vector<int> ItemTypeIds, PaymentModeIds;

    // ---- preparation
    void CreateSettingsData();
    void LoadKKMSettings();
    void LoadKassirNameAndINN();
    void LoadKKMLists();
    void LoadBankTerminals();
    void LoadDepartment();
    void SetLeftCaptionsWithSumma();
    void SetLeftCaptionsWithSummaByKKM();
    void PrepareCheckRecord();
    void PrepCheckDATA();
    void OpenKKMAndCheckSession();
    void LoadActiveSession();
    void SetKKMStatus(int status);
    // the message of a print command the register could not start: the status and the register's errors
    std::string RegisterNotReadyText() const;
    // Inserts the settings row with the register object's item type and payment mode (and a terminal).
    void InsertSettingsRow(const std::string& terminal = {});
    void SetOperationKind(int kind);
    // Sets the radio group's index from code and applies the kind, as a change of the group does.
    void SetKindIndex(int kind);
    void AddLog(const std::string& text);
    void RzLabel2Click(vcl::TObject* sender);

    // ---- cash and change
    void PostCash();
    void CashKeyDown(vcl::TObject* sender, int& key);
    void SumSaleKeyDown(vcl::TObject* sender, int& key);
    // The background of the current position: $C7C7FE when its discounted price times its count is not
    // its sum, else white.
    int PositionColour() const;

    // ---- commands
    void RzButton1Click(vcl::TObject* sender);
    void RzButton2Click(vcl::TObject* sender);
    void RzButton3Click(vcl::TObject* sender);
    void RzButton4Click(vcl::TObject* sender);
    void PrintCHECK_1();
    void PrintCheckWithPay();
    void PrintReturnRest();
    void PrintShapkaCheka();
    void PrintPodvalCheka();
    int GetAvanceTaxId();

    // ---- small operations
    std::string NewCheckId();
    int GetDoctorIdByLogin();
    static int GetFilialFromRegistry();
    static std::string MoneyToSQL(rtl::Currency value);
    static void WaitSeconds(int n);
    // The record batches, as they are sent.
    std::string SaleBatch(const std::string& dt, const std::string& number);
    std::string DepositBatch(const std::string& dt, const std::string& number);
    std::string ReturnBatch(const std::string& checkId, const std::string& dt, const std::string& number) const;

    // True while a receipt command runs (the other register commands are disabled meanwhile).
    bool Busy() const { return busy_; }
    // The settings row's terminal, "" when empty or unreadable.
    std::string SettingsTerminal() const;

private:
    class BusyScope;
    void PostSettings();
    void EditCheck();
    void ShowTerminals(bool v);
    std::string DeviceTime();
    std::string DeviceTimeOr(const std::string& fallback);
    int QueryDepartment(const std::string& provider, bool* failed);
    void PrintLine(int alignment, const std::string& text);
    void Payment(const char* type, rtl::Currency sum);
    void CloseModal(int result);
    // The record of a closed receipt, written to the journal of unrecorded receipts first; true once
    // recorded (then the frame prints no more receipts).
    bool Record(const std::string& batch, const std::string& what, const std::string& number,
                const std::string& dt, rtl::Currency sum, const std::string& checkId);
    // Before a print: this frame's receipt not yet recorded, then the client's receipts of the journal are
    // offered; true when the press must print nothing (a receipt of the same document was pending).
    bool OfferPendingRecord();
    // At the frame's first register check: the journal's receipts of this register are offered.
    void OfferJournalAtStart();
    bool RecordEntry(const common::TUnrecordedReceipt& entry, bool probeFirst);
    void PrintCheck1Body(bool& open);
    void PrintCheckWithPayBody(bool& open);
    void PrintReturnRestBody(bool& open);
    // The steps the one-position receipts (deposit, return of the balance) share: the register opened and
    // the device time, the document number before opening, the serial number and the receipt's electronic
    // settings read; a failed position shown, logged and its receipt cancelled (the form closes with
    // Cancel); the footer, the close and the register closed, giving the closed receipt's time and number
    // (false, the form closed with Cancel, unless the receipt closed).
    void BeginReceipt(std::string& dt, std::string& number);
    void AbandonPosition(bool& open, bool withServiceName);
    bool FinishReceipt(bool& open, std::string& dt, std::string& number);

    std::unique_ptr<common::TmySQL_Work> sql_;
    std::unique_ptr<common::TAtolKassa> kassa_;
    std::vector<std::unique_ptr<data::TClientDataSet>> sets_;
    std::unique_ptr<data::TDataSource> dsListUslug_;
    bool busy_ = false;
    bool done_ = false; // a receipt of this frame is recorded
    bool startOffered_ = false;
    std::unique_ptr<common::TUnrecordedReceipt> pending_; // this frame's receipt, printed and not recorded
};

} // namespace clientcards
