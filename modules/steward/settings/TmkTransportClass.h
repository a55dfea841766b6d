#pragma once
// TmkTransportClass: the XML requests to the outside SMS gateway and their answers, behind the button
// "Баланс" of the system settings' SMS page. The settings of the current clinic (mk_params) are read
// on every request: "SMSER" the gateway's address, "SMUSR" the login, "SMPSW" the password, "SMSW" the
// switch ("0" sends, "1" writes the request to a debug file in "TMDIR" and answers "Теst", anything
// else does nothing) and "TMDIR" (a Windows path, under the data root); the path of an operation is
// `ndo` of mkrt_sms_params (1 the balance).
//
// The request goes as an HTTP/1.1 POST to the address as written, http or https; an https peer's
// certificate is verified unless the installation trusts any (common/foundation/WebTls.h). The
// password never reaches a message, a log line or the debug file (the file holds "***" in its place).
// A failed request answers empty and keeps its error (LastError, the secrets masked), which the balance
// shows instead of an empty balance.

#include "vcl/Classes.h"

#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TMemo;
}

namespace common {
class TmySQL_Work;
}

namespace steward {

class TmkTransportClass : public vcl::TComponent {
public:
    explicit TmkTransportClass(vcl::TComponent* owner);
    ~TmkTransportClass() override;

    common::TmySQL_Work* SQLWork; // owned; the caller gives it the remote server
    int RequestCount() const { return counter_; }
    // The error of the last request that failed (empty after one that did not).
    const std::string& LastError() const { return lastError_; }

    // `valpar` of a setting, empty on any error (the executor's errors are shown).
    std::string GetParam(const std::string& code);
    // The request as operation `operation`: the answer, or empty (see above).
    std::string PostRequest(const std::string& request, int operation);
    // The balance request's text for a login and a password (five lines, CR LF, & < > escaped).
    static std::string BalanceRequest(const std::string& login, const std::string& password);
    // The balance request posted as operation 1; the answer with CR LF line breaks.
    std::string GetBalance();
    // The text between the first "<tag>" and the first "</tag>" after... (empty when either is missing or
    // the closing one comes first).
    static std::string GetTagValue(const std::string& text, const std::string& tag);

private:
    void WriteDebugFile(const std::string& address, const std::string& body);
    int counter_ = 0;
    std::string lastError_;
};

// "Баланс": a transport over the server; the full answer into `results` when it is given (the page's
// "Показать результаты запроса" on), then the answer's `account` in a message box, or the failed
// request's error.
void ShowSmsBalance(vcl::TComponent* owner, remote::TCustomRemoteServer* server, vcl::TMemo* results);

} // namespace steward
