#include "modules/steward/settings/TmkTransportClass.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/WebTls.h"

#include "data/TClientDataSet.h"
#include "net/SecretMask.h"
#include "net/TIdHTTP.h"
#include "os/Paths.h"
#include "rtl/DateTime.h"
#include "rtl/Encoding.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"

#include <filesystem>
#include <fstream>
#include <memory>

namespace steward {

namespace {

std::string XmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

std::string CrLf(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

// The body with the password element's content in asterisks.
std::string MaskPassword(const std::string& body) {
    const std::string open = "<password>", close = "</password>";
    const auto b = body.find(open);
    if (b == std::string::npos) return body;
    const auto e = body.find(close, b + open.size());
    if (e == std::string::npos) return body;
    return body.substr(0, b + open.size()) + std::string(net::kSecretMask) + body.substr(e);
}

} // namespace

TmkTransportClass::TmkTransportClass(vcl::TComponent* owner) : vcl::TComponent(owner) {
    SQLWork = new common::TmySQL_Work(this);
}

TmkTransportClass::~TmkTransportClass() {
    Destroying();
}

std::string TmkTransportClass::GetParam(const std::string& code) {
    data::TClientDataSet ds;
    SQLWork->OpenQuery("select * from mk_params where idpar=" + common::TmySQL_Work::Quoted(code), "dscljsg12fg", ds);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    try {
        if (!ds.Active() || ds.IsEmpty()) return {};
        return ds.FieldByName("valpar").AsString();
    } catch (const rtl::Exception&) {
        return {};
    }
}

std::string TmkTransportClass::BalanceRequest(const std::string& login, const std::string& password) {
    return "<?xml version='1.0' encoding='UTF-8'?>\r\n<data>\r\n<login>" + XmlEscape(login) +
           "</login>\r\n<password>" + XmlEscape(password) + "</password>\r\n</data>\r\n";
}

std::string TmkTransportClass::PostRequest(const std::string& request, int operation) {
    lastError_.clear();
    // the module's texts are UTF-8 already (the entries convert the shell's Windows-1251); a stray
    // Windows-1251 text is converted here
    const std::string body = rtl::IsValidUtf8(request) ? request : rtl::Cp1251ToUtf8(request);
    std::string address = GetParam("SMSER");
    {
        data::TClientDataSet ds;
        SQLWork->OpenQuery("select ndo from mkrt_sms_params where iddo=" + std::to_string(operation), "dsclpCL", ds);
        if (ds.Active() && !ds.IsEmpty()) address += ds.Fields()[0].AsString();
    }
    const std::string mode = GetParam("SMSW");
    if (mode == "0") {
        const std::string password = GetParam("SMPSW");
        net::TIdHTTP http;
        http.SetProtocolVersion("1.1");
        auto& r = http.Request();
        r.Clear();
        r.UserAgent.clear();
        r.ContentType = "text/xml; charset=utf-8";
        r.Accept = "text/xml";
        r.Connection = "keep-alive";
        common::ApplyTlsTrust(http);
        http.AddSecret(password);
        try {
            const std::string answer = http.Post(address, body);
            return rtl::IsValidUtf8(answer) ? answer : rtl::Cp1251ToUtf8(answer);
        } catch (const std::exception& e) {
            net::TSecretMasker masker;
            masker.Add(password);
            lastError_ = masker.Mask(e.what());
            if (lastError_.empty()) lastError_ = "Ошибка запроса к SMS шлюзу";
            return {};
        }
    }
    if (mode == "1") {
        WriteDebugFile(address, body);
        return "Те" "st";
    }
    return {};
}

void TmkTransportClass::WriteDebugFile(const std::string& address, const std::string& body) {
    ++counter_;
    const std::string name =
        rtl::FormatDateTime("yyyymmdd hh_nn_ss_zzz", rtl::Now()) + "_" + std::to_string(counter_) + ".txt";
    // the folder is a Windows path of the installation, under the data root like every other
    const std::filesystem::path file = os::MapPath(GetParam("TMDIR")) / name;
    std::ofstream out(file, std::ios::binary);
    if (!out) throw rtl::Exception("Не удалось записать файл " + file.string());
    out << address << "\r\n" << MaskPassword(body);
    if (!out) throw rtl::Exception("Не удалось записать файл " + file.string());
}

std::string TmkTransportClass::GetBalance() {
    return CrLf(PostRequest(BalanceRequest(GetParam("SMUSR"), GetParam("SMPSW")), 1));
}

std::string TmkTransportClass::GetTagValue(const std::string& text, const std::string& tag) {
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    const auto b = text.find(open);
    const auto e = text.find(close);
    if (b == std::string::npos || e == std::string::npos || e < b + open.size()) return {};
    return text.substr(b + open.size(), e - b - open.size());
}

void ShowSmsBalance(vcl::TComponent* owner, remote::TCustomRemoteServer* server, vcl::TMemo* results) {
    auto transport = std::make_unique<TmkTransportClass>(owner);
    transport->SQLWork->SetRemoteServer(server);
    if (results) results->Lines().SetText(transport->GetBalance());
    const std::string answer = transport->GetBalance();
    if (!transport->LastError().empty()) {
        vcl::MessageDlg(transport->LastError(), vcl::mtError, vcl::mbOK);
        return;
    }
    vcl::ShowMessage(TmkTransportClass::GetTagValue(answer, "account"));
}

} // namespace steward
