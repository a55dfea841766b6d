#pragma once
// Tfr_KASSA_WRK: the work frame of one fiscal register (a tab of the registers page, Tfr_ListKKMs.h). It owns
// the register object (common::TAtolKassa: driver 10 when the machine has it, else driver 8), shows the
// register's state, counters and the operations of its active session, and runs the register's actions.
//
//   start and state (Tfr_KASSA_WRK.cpp)   StartWork, the cashier, the active session and its operations,
//                                          the button rights, the message window and the info memo
//   shift (RegisterShift.cpp)             open shift, X and Z reports, the check of the sums
//   money (RegisterMoney.cpp)             cash in, cash out, correction receipts
//   checks (RegisterChecks.cpp)           the state checks of both drivers, the summary grid, the three
//                                          actions of "Дополнительно"
//
// Every action runs alone: while one runs, the frame's register commands are disabled and a second press
// does nothing; a failure that leaves an action is shown in an error box. The connection an action took
// (driver 10's open connection, driver 8's port) is given back on every way out of it.
//
// What the register did is recorded once: a shift's session only after the register opened it, a cash
// operation or a correction only after the register made it (the document number read afterwards). A
// record the database refuses is kept in the workstation's journal of unrecorded receipts and offered
// again ("... Повторить запись?"), now and when the frame starts; one given up is written with its kind,
// sum and document number to the message window and to "c:\corvalt\logs\till.log". Records are
// idempotent by a key made once on the workstation.
//
// Under driver 10 the correction receipts and the three actions of "Дополнительно" (which speak driver
// 8's interface) are disabled. Under driver 8 the Z report is made (mode 3, report type 1) and closes the
// register's sessions, and the check of the sums reads the shift's payments, cash in and cash out from
// the operational registers 3, 4 and 5.

#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace com {
class IDispatchObject;
}
namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace rtl {
class Variant;
}
namespace vcl {
class TDBGridEh;
class TImage;
class TImageList;
class TRzLabel;
class TRzMemo;
class TRzPageControl;
class TRzPanel;
class TRzToolbar;
class TRzToolButton;
class TStringGrid;
class TcxCheckBox;
} // namespace vcl
namespace common {
class TAtolKassa;
class TmySQL_Work;
struct TUnrecordedReceipt;
} // namespace common

namespace till {

inline constexpr const char* kCashInRight = "{C9ACD6AE-A0E7-4BDE-AA5F-D812738075D3}";
inline constexpr const char* kCashOutRight = "{056AD2EE-6AC0-4D18-B389-68F846A44146}";
// The source name of the frame's entries in the journal of unrecorded receipts.
inline constexpr const char* kJournalSource = "Tfr_KASSA_WRK";
// The database balance that counts when it cannot be read.
inline constexpr long long kUnreadableSum = -1000000000LL;

class Tfr_KASSA_WRK;

// Driver 8's port for one action: taken when made (Taken() false when the port is busy, with its line),
// given back when it ends or on GiveBack.
class TPortHold {
public:
    explicit TPortHold(Tfr_KASSA_WRK& frame, const char* takenText = "успешно заняли порт");
    ~TPortHold();
    TPortHold(const TPortHold&) = delete;
    TPortHold& operator=(const TPortHold&) = delete;
    bool Taken() const { return taken_; }
    void GiveBack();

private:
    Tfr_KASSA_WRK& frame_;
    bool taken_ = false;
};

// Driver 10's connection for one action: opened when made, closed when it ends or on Close (a failing
// close is written to the message window).
class TLinkHold {
public:
    explicit TLinkHold(Tfr_KASSA_WRK& frame);
    ~TLinkHold();
    TLinkHold(const TLinkHold&) = delete;
    TLinkHold& operator=(const TLinkHold&) = delete;
    void Close();

private:
    Tfr_KASSA_WRK& frame_;
    bool open_ = true;
};

class Tfr_KASSA_WRK : public vcl::TFrame {
public:
    explicit Tfr_KASSA_WRK(vcl::TComponent* owner);
    ~Tfr_KASSA_WRK() override;

    // ---- fields
    int MismatchCount = 0;
    std::string RegisterId; // idkkm
    std::string RegisterName; // the register's name in the chooser (the message window names it)
    int DoctorId = 0;       // the author of correction receipts
    std::string RegisterNumber;
    std::string SessionId = "NULL";
    std::string CashierName, CashierInn;
    int UserGroup = 0;
    std::string Login;
    bool ElectronicReceipt = true;
    // the register's figures of the shift (the check of the sums)
    rtl::Currency SalePayments() const { return salePayments_; }
    rtl::Currency SaleReturnPayments() const { return saleReturnPayments_; }
    rtl::Currency CashIn() const { return cashIn_; }
    rtl::Currency CashOut() const { return cashOut_; }
    void SetSalePayments(rtl::Currency v);
    void SetSaleReturnPayments(rtl::Currency v);
    void SetCashIn(rtl::Currency v);
    void SetCashOut(rtl::Currency v);

    common::TAtolKassa& Kassa() { return *kassa_; }
    common::TmySQL_Work& Work() { return *work_; }
    remote::TCustomRemoteServer* Server() const { return server_; }
    void SetServer(remote::TCustomRemoteServer* server);
    // 10, 8, or 0 without a driver.
    int DriverVersion() const;
    // True while an action runs.
    bool Busy() const { return busy_; }

    // ---- start and state
    void StartWork();
    void CheckState();
    // The active session's id in single quotes, or "NULL" (SessionId follows).
    std::string GetCurrentActiveSessionID();
    void LoadCashMoove();
    void LoadKassirNameAndINN();
    bool CheckButtonRight(const std::string& buttonId);
    // Registry "KKMLeft" = 1: a register not made by ATOL.
    static bool IsNotAtolRegister();
    void SetKKMNumber(const std::string& number);
    void SetElectronicReceipt(bool on);
    void AddMessage(const std::string& text);
    void AddInfoLine(const std::string& text);
    // The frame's entries of the journal of unrecorded receipts for this register, recorded again.
    void OfferPendingRecords();

    // ---- shift, reports, the check of the sums
    void tbOpenSmenaClick(vcl::TObject* Sender);
    void pr_OpenSmena10Driver();
    void pr_OpenSmena8Driver();
    void AutoCloseKKMSessions(const std::string& number);
    void AutoOpenKKMSession(const std::string& number, const std::string& documentNumber, rtl::TDateTime plannedClose,
                            rtl::TDateTime openTime);
    void tbXReportClick(vcl::TObject* Sender);
    void tbZReportClick(vcl::TObject* Sender);
    void pr_CloseSmena10Driver();
    void ReconcileSessionSums();
    rtl::Currency LoadSessionSumFromDB();

    // ---- money
    void btnCAshINputClick(vcl::TObject* Sender);
    void btnCAshOutputClick(vcl::TObject* Sender);
    // 1 "Чек коррекции прихода", 2 "Чек коррекции расхода".
    void MakeCorrectionReceipt(int kind);

    // ---- state checks, summary, "Дополнительно"
    void CheckSostKassa_10Ver();
    void CheckSostKassa_8Ver();
    void ShowRegisterSummary8();
    void ShowReceiptState8();
    void SetupSummaryGrid();
    std::string GetModelName(int modelCode);
    void ShowFNLinkState();
    void ShowUnsentDocuments();
    void ShowRegistrationData();

    // ---- designed components
    vcl::TRzToolbar* RzToolbar1 = nullptr;
    vcl::TRzToolButton* tbOpenSmena = nullptr;
    vcl::TRzToolButton* tbXReport = nullptr;
    vcl::TRzToolButton* tbZReport = nullptr;
    vcl::TRzToolButton* btnCAshINput = nullptr;
    vcl::TRzToolButton* btnCAshOutput = nullptr;
    vcl::TRzToolButton* RzToolButton1 = nullptr; // "Обновить"
    vcl::TRzToolButton* RzToolButton7 = nullptr; // "Контроль"
    vcl::TRzPanel* rzKKmPanelName = nullptr;
    vcl::TRzLabel* rzKKMNomLab = nullptr;
    vcl::TRzPanel* RzPanel1 = nullptr;
    vcl::TImage* IM1 = nullptr;
    vcl::TRzLabel* Label5 = nullptr;
    vcl::TRzLabel* rzOperatorKKM = nullptr;
    vcl::TcxCheckBox* checkSvodInfoKKM = nullptr;
    vcl::TcxCheckBox* cxElectronCheck = nullptr;
    vcl::TRzPanel* RzPanel2 = nullptr;
    vcl::TRzLabel* Label4 = nullptr;
    vcl::TRzLabel* lbSostCheka = nullptr;
    vcl::TRzLabel* Label1 = nullptr;
    vcl::TRzPageControl* RzPageControl1 = nullptr;
    vcl::TStringGrid* SG1 = nullptr;
    vcl::TRzToolButton* btnCorrectionIncome = nullptr;
    vcl::TRzToolButton* btnCorrectionExpense = nullptr;
    vcl::TDBGridEh* DBGridEh1 = nullptr;
    vcl::TRzToolButton* btnFNLinkState = nullptr;
    vcl::TRzToolButton* btnUnsentDocuments = nullptr;
    vcl::TRzToolButton* btnRegistrationData = nullptr;
    vcl::TRzMemo* RzMemo1 = nullptr;
    vcl::TRzMemo* rzMessagesWin = nullptr;
    vcl::TImageList* IML1 = nullptr;
    vcl::TImageList* ImageList3 = nullptr;
    data::TClientDataSet* clCurCashInSession = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_KASSA_WRK>& Methods();
    void RzToolButton1Click(vcl::TObject* Sender);
    void RzToolButton7Click(vcl::TObject* Sender);
    void cxElectronCheckClick(vcl::TObject* Sender);
    void btnCorrectionIncomeClick(vcl::TObject* Sender);
    void btnCorrectionExpenseClick(vcl::TObject* Sender);
    void btnFNLinkStateClick(vcl::TObject* Sender);
    void btnUnsentDocumentsClick(vcl::TObject* Sender);
    void btnRegistrationDataClick(vcl::TObject* Sender);

public:
    // ---- what the action files share (not for other callers)
    // Runs an action alone (nothing while one runs); a failure is shown in an error box.
    void RunAction(const std::function<void()>& action);
    // The state a register command should have; applied unless an action runs (the driver-8-only
    // commands stay disabled under another driver).
    void SetCommand(vcl::TRzToolButton* button, bool enabled);
    void ApplyCommands();
    // Driver 8 access: the driver object and its members by name (a missing driver raises).
    com::IDispatchObject& Driver();
    int Call8(const char* method);
    void Put8(const char* property, const rtl::Variant& value);
    rtl::Variant Get8(const char* property);
    // Driver 8's port (TPortHold takes and gives it back).
    bool TakePort(const char* takenText);
    void GivePortBack();
    // Driver 8's ResetMode, its codes of the table shown; returns the code.
    int ResetMode8();
    // Driver 8: Mode := mode with the access password, SetMode; returns its result.
    int SetMode8(int mode);
    // Driver 8: the cashier's name and INN as the attributes 1021 and 1203.
    void WriteCashierAttributes8();
    // The driver 8 date and time values without leading zeros ("d.m.yyyy", "h:n:s").
    std::string Date8();
    std::string Time8();
    // Driver 10: whether the last command (a query) succeeded; its values are empty otherwise.
    bool Answered10();
    // The number the register gives its next document (driver 10: the receipt state, driver 8: register
    // 19); -1 when it cannot be read.
    int NextDocumentNumber();
    // The receipt state line of a driver 8 CheckState value ("" for one outside 0..5).
    static std::string ReceiptStateText(int checkState);
    // Records what the register did (the entry goes to the journal of unrecorded receipts, then its batch
    // runs, offered again while the user wants); true once recorded; one given up is logged.
    bool RecordRegisterOperation(common::TUnrecordedReceipt entry);
    // Runs a session batch after the register changed its shift, offered again while the user wants; one
    // given up is logged.
    bool RecordSessionChange(const std::string& what, const std::function<void()>& record);
    // The message window and the module's log file "c:\corvalt\logs\till.log".
    void LogGivenUp(const std::string& text);

private:
    void OpenShiftAction();
    void CashIn10();
    void CashIn8();
    void CashOut10();
    void CashOut8();
    void Correction(int kind);
    // "Не активной сессии в базе! Открыть смену?": Yes opens the shift (the caller has given its
    // connection back).
    void AskOpenShift();
    // The cash dialog of a kind (1 in, 2 out): the sum, the new row's key and the reason; false when not
    // confirmed.
    bool ShowCashDialog(int kind, rtl::Currency& sum, std::string& key, std::string& reason);
    // After the register made a cash document: its number and time read, the row recorded, the
    // operations shown again.
    void RecordCash(int kind, rtl::Currency sum, const std::string& key, const std::string& reason);
    // Whether a raising cash call was made after all (the document counter moved past `before`).
    bool MadeAfterAll(int before);
    std::string DocumentTime();
    void ZReport8();
    // The batch that closes the register's active sessions; a database error raises.
    void CloseSessionsOf(const std::string& number);
    void ReadFigures8();
    void ShowShiftState10(int state);
    void ShowShiftState8(bool open);
    void SetStateImage(int index);
    // Driver 10's shift state (0 closed, 1 open, 2 expired), -1 when the register does not answer.
    int ShiftState10();
    bool SessionOpened8();

    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<common::TAtolKassa> kassa_;
    std::unique_ptr<common::TmySQL_Work> work_;
    rtl::Currency salePayments_, saleReturnPayments_, cashIn_, cashOut_;
    bool busy_ = false;
    std::map<vcl::TRzToolButton*, bool> commands_;
};

} // namespace till
