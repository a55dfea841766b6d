#pragma once
// Tfr_ExpressRecClient: the editor of one record to reception, embedded by the record panel
// (Tpanel_AddEditRecord). It holds the record's dataset clExpressInsRec (columns of the record table,
// read through vsh_repl_mkrtu_record_to_priem or mkrtu_record_to_priem) and the look-up lists, and offers:
//
//   CheckCrossTime        another record of the doctor meets [DTBEG + 3 s, DTEND - 3 s] -> false
//   CheckDoctorWorkTime   1 inside the doctor's working time, 0 outside, -1 the check failed
//   SendSMSToDoctor       the text of prsys_sms_raspisanie_SendToDoctor by SMS (code 100: no mobile number)
//   SendTelegramToDoctor  the same text to the doctor's Telegram user, when he has one
//   SendToSubscribers     prsys_telegram_raspisanie_SendMessagesSubscribers queues it for the clinic's chats
//   QueueClientMessage    prsys_SaveMessageInTable_mkkvo_messages queues the client's message (kind 1, 11
//                         or 3) and, when queued, the messenger gateway sends it
//   ShowRecordStatus      the status pane from id_recordstatus (GUID with or without braces)
//   SearchByPhone, FindClientsByNameAndPhone, copy and paste of the phone, the record's history and the
//   history of its messages.
//
// Each doctor notification is two steps, reading the text (Read...) and delivering it (Deliver...), so that
// a deletion can read while the record exists and deliver only after the row is gone. Every text that
// goes into a batch is a literal with single quotes doubled; numbers are decimal.

#include "rtl/DateTime.h"
#include "rtl/TStringList.h"
#include "vcl/Forms.h"

#include <functional>
#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TField;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TButton;
class TCheckBox;
class TDBEdit;
class TDBGridEh;
class TDBLookupComboBox;
class TDBMemo;
class TDBDateTimeEdit;
class TImageList;
class TLabel;
class TPageControl;
class TPanel;
class TStatusBar;
} // namespace vcl

namespace common {

class TmySQL_Work;
class TSMSConnect;
class TmkTelegaPanel;

// What prsys_sms_raspisanie_SendToDoctor answered for a doctor notification.
struct TDoctorNotice {
    bool Read = false; // the batch ran and its row was read
    int ErrorCode = -1;
    std::string Phone;
    std::string Text;
    bool HasTelegram = false;
    std::string TelegramUser;
};

class Tfr_ExpressRecClient : public vcl::TFrame {
public:
    static constexpr const char* kStatusPreliminary = "{C33F3983-8003-4BC2-A415-C268FB469DEA}";
    static constexpr const char* kStatusConfirmed = "{DFD94AB6-7019-4880-BCE0-61BBC8CC4CDE}";
    static constexpr const char* kStatusUndefined = "{3659565B-7CFC-4F5B-85B2-BCFA134E5B06}";
    static constexpr vcl::TColor kInformOnColor = 12648155;  // $C0FEDB
    static constexpr vcl::TColor kInformOffColor = 13092862; // $C7C7FE
    static constexpr vcl::TColor kPreliminaryColor = 33023;  // $0080FF
    static constexpr vcl::TColor kConfirmedColor = 9829786;  // $95FD9A
    // The status bar's panes.
    enum Pane { paneSMS = 0, paneMessages = 1, paneStatus = 2, paneDoctor = 3, paneClient = 4 };

    explicit Tfr_ExpressRecClient(vcl::TComponent* owner);
    ~Tfr_ExpressRecClient() override;

    // ---- the form's components
    vcl::TPanel* pnlEdit;
    vcl::TDBLookupComboBox* lcbDoctor;
    vcl::TDBEdit* edClientFio;
    vcl::TDBEdit* edClientPhone;
    vcl::TDBEdit* edPetInfo;
    vcl::TDBDateTimeEdit* deBegDate;
    vcl::TDBDateTimeEdit* teBegTime;
    vcl::TDBDateTimeEdit* deEndDate;
    vcl::TDBDateTimeEdit* teEndTime;
    vcl::TDBLookupComboBox* lcbOperator;
    vcl::TDBLookupComboBox* lcbOperator2;
    vcl::TDBLookupComboBox* lcbStatus;
    vcl::TDBMemo* memoPrim;
    vcl::TButton* btnCopyPhone;
    vcl::TButton* btnPastePhone;
    vcl::TButton* btnHistory;
    vcl::TLabel* lbLastChangeValue;
    vcl::TLabel* lbAuthorValue;
    vcl::TLabel* lbNotice;
    vcl::TPageControl* pcPages;
    vcl::TCheckBox* cbSearch;
    vcl::TDBGridEh* gridFind;
    vcl::TStatusBar* StatusBar1;
    vcl::TImageList* ilExpress;
    data::TClientDataSet* clExpressInsRec;
    data::TClientDataSet* cldocSeeDr;
    data::TClientDataSet* cldocSeeDr2;
    data::TClientDataSet* clspStatusRecord;
    data::TClientDataSet* clSFfindMe;

    // ---- fields set by the grid and the record panel
    std::string RecordId;
    rtl::TDateTime DtBegin;
    rtl::TDateTime DtEnd;
    int IdDoctor = 0;
    std::string IdGlobalClinic;
    bool IsGlobal = false;
    int IdOperator = 0;
    std::string IdOperatorGlobalClinic;
    int OperationCode = 0;
    rtl::TStringList LastCheckSQL;

    const std::string& IdKart() const { return idKart_; }
    void SetIdKart(const std::string& v) { idKart_ = v; }
    const std::string& IdGlobalClinicKart() const { return idGlobalClinicKart_; }
    void SetIdGlobalClinicKart(const std::string& v) { idGlobalClinicKart_ = v; }
    bool WriteKartData() const { return writeKartData_; }
    void SetWriteKartData(bool v) { writeKartData_ = v; }
    const std::string& ClientFio() const { return clientFio_; }
    void SetClientFio(const std::string& v) { clientFio_ = v; }
    const std::string& ClientPhone() const { return clientPhone_; }
    void SetClientPhone(const std::string& v) { clientPhone_ = v; }
    const std::string& PetInfo() const { return petInfo_; }
    void SetPetInfo(const std::string& v) { petInfo_ = v; }
    bool InformDoctor() const { return informDoctor_; }
    void SetInformDoctor(bool v);
    bool NotifyDoctor() const { return notifyDoctor_; }
    void SetNotifyDoctor(bool v);
    bool NotifyClient() const { return notifyClient_; }
    void SetNotifyClient(bool v);
    bool NoticeShown() const { return noticeShown_; }
    void SetNoticeShown(bool v);
    bool IsRealKart() const { return isRealKart_; }
    void SetRealKart(bool v);
    bool TransferMode() const { return transferMode_; }
    void SetTransferMode(bool v);

    // The connection: the frame's, its SQL worker's and (for the notifications) the SMS client's. An
    // unconnected one of the frame's own until the panel assigns the grid's (never freed by the frame).
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    TmySQL_Work& Worker() { return *worker_; }
    TSMSConnect& SMS() { return *sms_; }
    TmkTelegaPanel& TelegaPanel() { return *telegaPanel_; }

    // ---- operations
    void ShowNotice(const std::string& text);
    // The name of the user logged on to the workstation (at most 253 characters).
    static std::string GetWindowsUserName();
    // The field's value as a T-SQL literal: NULL; texts, GUIDs, memos and untyped values quoted with
    // single quotes doubled; integers in decimal digits; Boolean 1 or 0; floats, currency and BCD with "."
    // as the decimal separator; dates and times 'yyyymmdd hh:nn:ss.zzz'; any other type the empty text.
    static std::string FieldToSQLLiteral(const data::TField& field);
    bool CheckCrossTime();
    int CheckDoctorWorkTime();
    void SendSMSToDoctor(int operation, const std::string& recordId);
    void SendTelegramToDoctor(int operation, const std::string& recordId);
    void SendToSubscribers(int operation, const std::string& recordId);
    TDoctorNotice ReadSMSForDoctor(int operation, const std::string& recordId);
    void DeliverSMSToDoctor(const TDoctorNotice& notice);
    TDoctorNotice ReadTelegramForDoctor(int operation, const std::string& recordId);
    void DeliverTelegramToDoctor(const TDoctorNotice& notice);
    // Queues the client's message of the record; true when it was queued and handed to the gateway.
    bool QueueClientMessage(int kind, const std::string& recordId);
    // Hands a queued message to the messenger gateway (a failure of the gateway is shown).
    void SendClientMessage(const std::string& phone, const std::string& text);
    void ShowRecordStatus();
    void SearchByPhone();
    void FindClientsByNameAndPhone();
    void PastePhone();
    void CopyPhone();
    void ShowRecordHistory();
    void ShowMessageHistory();

    // ---- batches
    static std::string CrossTimeBatch(const std::string& idrrr, const std::string& clinic, int doctor,
                                      rtl::TDateTime begin, rtl::TDateTime end);
    static std::string WorkTimeBatch(const std::string& clinic, int doctor, rtl::TDateTime begin,
                                     rtl::TDateTime end);
    static std::string DoctorNoticeBatch(int operation, const std::string& recordId, bool telegram);
    static std::string SubscribersBatch(int operation, const std::string& recordId);
    // The client message's declarations and assignments, and its call (the batch without its final select).
    static std::string ClientMessageDeclarations(int kind, const std::string& clinic,
                                                 const std::string& recordId);
    static std::string ClientMessageExec();
    static std::string ClientMessageBatch(int kind, const std::string& clinic, const std::string& recordId);
    // The search of clients by the typed name and phone; empty when both are empty.
    static std::string FindClientsSQL(const std::string& name, const std::string& phone);

    // The history form's modal step and the message-history form's: tests and hosts may act on the
    // form before it runs (the default runs it modally).
    std::function<void(vcl::TForm&)> RunModalForm;

    // ---- handlers of the form
    void btnCopyPhoneClick(vcl::TObject* sender);
    void btnPastePhoneClick(vcl::TObject* sender);
    void btnHistoryClick(vcl::TObject* sender);
    void cbSearchClick(vcl::TObject* sender);
    void gridFindDblClick(vcl::TObject* sender);
    void StatusBar1Click(vcl::TObject* sender);
    void StatusBar1DblClick(vcl::TObject* sender);
    void PhoneKeyDown(int& key);
    void NameKeyDown(int& key);

private:
    bool Editing() const;
    void UpdateClientEditors();
    void RunModal(vcl::TForm& form);
    TDoctorNotice ReadDoctorNotice(int operation, const std::string& recordId, bool telegram);

    std::string idKart_, idGlobalClinicKart_;
    bool writeKartData_ = false;
    std::string clientFio_, clientPhone_, petInfo_;
    bool informDoctor_ = false, notifyDoctor_ = false, notifyClient_ = false;
    bool noticeShown_ = false, isRealKart_ = false, transferMode_ = false;
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    TmySQL_Work* worker_;
    TSMSConnect* sms_;
    TmkTelegaPanel* telegaPanel_;
};

} // namespace common
