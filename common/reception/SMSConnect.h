#pragma once
// TSMSConnect: one SMS through the clinic's SMS gateway (XML over HTTP), the account balance, and the SMS
// journal (dbo.mkrt_sms_all through dbo.pr_InsertSMS_in_Table_mkrt_sms_all).
//
// Settings are rows of mk_params (SMPSW, SMUSR, SMSER, SMSW, SMSLF, SMCH1, SMAL1, SMUS1, SMDL1; a flag
// is on only for exactly "1"); the operation addresses (1 balance, 2 send) are rows of
// repl_mkrt_sms_params of the current clinic, appended to SMSER. A setting that cannot be read stops
// every request until the next PrepearData reads them all; nothing is sent while SMSLF is not "1".
// Requests go to the URL as configured (an https address is verified, WebTls.h). The password and the
// request bodies never reach the log. No failure reaches the user: the host reads GetLogText or the reply.

#include "rtl/Currency.h"
#include "rtl/TStringList.h"
#include "vcl/Classes.h"

#include <string>

namespace remote {
class TCustomRemoteServer;
}

namespace common {

class TmySQL_Work;

class TSMSConnect : public vcl::TComponent {
public:
    static constexpr const char* kRefusedLine = "->в параметрах стоит запрет на отправку личных сообщений";
    static constexpr const char* kSettingsFailedLine =
        "->настройки SMS не прочитаны, отправка остановлена";

    explicit TSMSConnect(vcl::TComponent* owner);
    ~TSMSConnect() override;

    rtl::TStringList& ResponseLines() { return responseLines_; }
    std::string ServiceUrl;
    std::string MessageText;
    std::string Phone;
    std::string SmsLogin;
    std::string SmsPassword;
    bool SmsSwitch = false;
    bool SendingAllowed = false;
    std::string Channel;
    rtl::Currency Balance;
    bool UseAlphaSource = false;
    bool UseChannel = false;
    bool OnlyDelivery = false;
    std::string ClientId;
    rtl::TStringList& LogLines() { return logLines_; }
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    // Sets the connection of the object and of its worker.
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    TmySQL_Work& Worker() { return *worker_; }
    // True after a PrepearData whose every setting was read.
    bool SettingsRead() const { return settingsRead_; }

    void PrepearData();
    void SendMessage(std::string& reply);
    void SendMessageToDoctorWriteInRaspisanieVersion1(std::string& reply);
    // The "account" of the balance reply; "-" on any failure.
    void GetBalance(std::string& balance);
    std::string GetLogText() const { return logLines_.Text(); }

    // ---- steps
    void AddLog(const std::string& text);
    void ReadSettings();
    // valpar of the mk_params row; "Error" when it cannot be read (logged).
    std::string GetParamValue(const std::string& code);
    std::string GetOperationURL(int number);
    std::string MakeSendXML();
    std::string MakeXMLData(const std::string& phone, const std::string& text);
    std::string RequestBalanceXML();
    std::string PostRequest(const std::string& xml, const std::string& url);
    // The gateway's UTF-8 reply read as the class library did: complete sequences become characters of
    // the 8-bit code page ('?' for the others), stray continuation bytes stay as they are; the result is
    // given as text.
    static std::string DecodeUtf8(const std::string& bytes);
    static std::string Utf8SeqToStr(const std::string& sequence);
    static std::string GetTagValue(const std::string& text, const std::string& tag);
    void SaveSendResult(const std::string& reply);
    void SaveSendResultToDoctor(const std::string& reply);

private:
    void Send(std::string& reply, int journalKind);
    void SaveResult(const std::string& reply, int journalKind);
    bool ReadParam(const std::string& code, std::string& value);

    rtl::TStringList responseLines_;
    rtl::TStringList logLines_;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    TmySQL_Work* worker_;
    bool settingsRead_ = false;
    bool paramFailed_ = false;
};

} // namespace common
