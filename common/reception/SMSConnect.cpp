// The SMS gateway client: settings, the XML requests, the post, the reply's values and the journal.

#include "common/reception/SMSConnect.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/WebTls.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "net/TIdHTTP.h"
#include "rtl/DateTime.h"
#include "rtl/Encoding.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"

#include <cstdlib>

namespace common {

namespace {

// Builds XML requests for an SMS gateway, posts them and picks values out of the replies by tag.
// Settings must be loaded through PrepearData first, because PostRequest refuses until every one
// was read. A send takes its address from the database, posts the current Phone and MessageText,
// then writes the reply to the journal. Database and HTTP errors are turned into log lines and
// fallback values, so callers judge the outcome by the returned text.
std::string XmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// The separator goes between lines only; PostRequest adds the final line break.
std::string CrLfJoin(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += "\r\n";
        out += lines[i];
    }
    return out;
}

// A number of the reply as a T-SQL literal; NULL when empty or not a number.
std::string NumberOrNull(const std::string& text, bool integer) {
    const std::string t = rtl::Trim(text);
    if (t.empty()) return "NULL";
    char* end = nullptr;
    if (integer) {
        const long long v = std::strtoll(t.c_str(), &end, 10);
        // The whole text must be consumed: "12" gives 12, while "12a" gives NULL, so stray reply
        // text does not enter the batch as a number.
        if (end == t.c_str() || *end) return "NULL";
        return std::to_string(v);
    }
    std::strtod(t.c_str(), &end);
    if (end == t.c_str() || *end) return "NULL";
    return t;
}

} // namespace

// The worker is created with this object as its owner, and that ownership governs its lifetime;
// nothing here deletes it.
TSMSConnect::TSMSConnect(vcl::TComponent* owner) : vcl::TComponent(owner), worker_(new TmySQL_Work(this)) {}

TSMSConnect::~TSMSConnect() { Destroying(); }

// Both are set together because the queries take their connection from the worker, while the host
// reads it from RemoteServer.
void TSMSConnect::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server;
    worker_->SetRemoteServer(server);
}

// Inserts at the top, so the newest line comes first.
void TSMSConnect::AddLog(const std::string& text) {
    logLines_.Insert(0, rtl::FormatDateTime("dd.mm.yyyy hh:nn:ss", rtl::Now()) + " > " + text);
}

// Tells a failed read from a stored value that happens to be "Error", which the returned text
// alone cannot do. On failure the caller's value is left untouched.
bool TSMSConnect::ReadParam(const std::string& code, std::string& value) {
    // GetParamValue only raises the flag, so it has to be lowered before each read.
    paramFailed_ = false;
    const std::string read = GetParamValue(code);
    if (paramFailed_) return false;
    value = read;
    return true;
}

// A missing row is not a failure: it gives an empty text, and ReadParam still succeeds.
std::string TSMSConnect::GetParamValue(const std::string& code) {
    try {
        worker_->MakeProvider("clreadparmsd");
        data::TClientDataSet ds;
        ds.SetRemoteServer(worker_->RemoteServer());
        // The provider name is the name given to MakeProvider with "ds" in front, as in the other
        // queries here; the two must change together.
        ds.SetProviderName("dsclreadparmsd");
        ds.SetCommandText("select valpar from mk_params where idpar=" + TmySQL_Work::Quoted(code));
        ds.Open();
        return ds.IsEmpty() ? std::string() : ds.Fields()[0].AsString();
    } catch (const rtl::Exception& e) {
        AddLog(e.Message());
        paramFailed_ = true;
        return "Error";
    }
}

// Reads into a local array first, so one failed row leaves the earlier login, address and channel
// whole instead of half replaced. SendingAllowed is the exception: it is cleared on failure.
void TSMSConnect::ReadSettings() {
    settingsRead_ = false;
    std::string v[9];
    // The order is fixed by the indexes used below: v[0] is the password, v[4] the permission to
    // send. A code inserted in the middle shifts every later setting.
    const char* codes[9] = {"SMPSW", "SMUSR", "SMSER", "SMSW", "SMSLF", "SMCH1", "SMAL1", "SMUS1", "SMDL1"};
    for (int i = 0; i < 9; ++i) {
        if (!ReadParam(codes[i], v[i])) {
            AddLog(kSettingsFailedLine);
            SendingAllowed = false;
            return;
        }
    }
    SmsPassword = v[0];
    SmsLogin = v[1];
    ServiceUrl = v[2];
    SmsSwitch = v[3] == "1";
    SendingAllowed = v[4] == "1";
    Channel = v[5];
    UseAlphaSource = v[6] == "1";
    UseChannel = v[7] == "1";
    OnlyDelivery = v[8] == "1";
    // Set last, once all nine values are in place; PostRequest depends on it.
    settingsRead_ = true;
}

void TSMSConnect::PrepearData() { ReadSettings(); }

// Joins the two parts as they are, so any separator must already be in ServiceUrl or in ndo.
// Without a row the result is ServiceUrl alone; after a failed query it is empty.
std::string TSMSConnect::GetOperationURL(int number) {
    try {
        worker_->MakeProvider("clkwstgdka");
        data::TClientDataSet ds;
        ds.SetRemoteServer(worker_->RemoteServer());
        ds.SetProviderName("dsclkwstgdka");
        ds.SetCommandText("select ndo from repl_mkrt_sms_params where idglobal_clinic=dbo.getClinicID() and iddo=" +
                          std::to_string(number));
        ds.Open();
        return ServiceUrl + (ds.IsEmpty() ? std::string() : ds.Fields()[0].AsString());
    } catch (const rtl::Exception& e) {
        AddLog(e.Message());
        return {};
    }
}

std::string TSMSConnect::MakeXMLData(const std::string& phone, const std::string& text) {
    try {
        std::vector<std::string> lines = {"<?xml version='1.0' encoding='UTF-8'?>", "<data>",
                                          "<login>" + XmlEscape(SmsLogin) + "</login>",
                                          "<password>" + XmlEscape(SmsPassword) + "</password>",
                                          "<action>send</action>"};
        // The request carries either the channel or the alpha source element, not both; with
        // UseChannel on, UseAlphaSource has no effect.
        if (UseChannel)
            lines.push_back("<channel>" + XmlEscape(Channel) + "</channel>");
        else
            lines.push_back(UseAlphaSource ? "<use_alfasource>1</use_alfasource>" : "<use_alfasource>0</use_alfasource>");
        // Left out entirely when off, unlike the alpha source flag, which is sent as 0.
        if (OnlyDelivery) lines.push_back("<onlydelivery>1</onlydelivery>");
        lines.push_back("<text>" + XmlEscape(text) + "</text>");
        // The number sits in a single-quoted attribute, so the escaping of apostrophes matters
        // here.
        lines.push_back("<to number='" + XmlEscape(phone) + "'></to>");
        lines.push_back("</data>");
        return CrLfJoin(lines);
    } catch (const std::exception& e) {
        AddLog(e.what());
        return "Error";
    }
}

// SaveResult later reads the same Phone and MessageText, so they must stay unchanged until the
// journal is written.
std::string TSMSConnect::MakeSendXML() { return MakeXMLData(Phone, MessageText); }

// Has no action element; the operation is chosen by the address that GetOperationURL(1) returns.
std::string TSMSConnect::RequestBalanceXML() {
    return CrLfJoin({"<?xml version='1.0' encoding='UTF-8'?>", "<data>", "<login>" + XmlEscape(SmsLogin) + "</login>",
                     "<password>" + XmlEscape(SmsPassword) + "</password>", "</data>"});
}

std::string TSMSConnect::PostRequest(const std::string& xml, const std::string& url) {
    std::string result;
    // Checked before the permission, because a failed read also clears SendingAllowed and would
    // otherwise be logged as a ban on sending.
    if (!settingsRead_) {
        AddLog(kSettingsFailedLine);
    } else if (!SendingAllowed) {
        AddLog(kRefusedLine);
    } else {
        net::TIdHTTP http;
        http.SetProtocolVersion("1.1");
        auto& r = http.Request();
        r.ContentType = "text/xml; charset=utf-8";
        r.Accept = "text/xml";
        r.Connection = "keep-alive";
        r.UserAgent = "Opera/9.80 (Windows NT 5.1; U; ru) Presto/2.6.30 Version/10.62";
        r.AcceptEncoding = "iso-8859-1";
        r.AcceptCharset = "iso-8859-1";
        ApplyTlsTrust(http);
        // Has to precede the post, since the message of a failed post is both logged and returned.
        http.AddSecret(SmsPassword);
        try {
            result = DecodeUtf8(http.Post(url, xml + "\r\n"));
        } catch (const rtl::Exception& e) {
            // The error text takes the place of the reply. GetTagValue finds no tags in ordinary
            // error text, so it ends up as "-" for the balance and as NULL numbers in the journal.
            result = e.Message();
            AddLog(e.Message());
        }
    }
    // Also runs after a refusal, so the lines of an earlier reply are replaced by an empty text.
    responseLines_.SetText(result);
    return result;
}

// Expects exactly one sequence. If decoding stops before its end or yields the replacement
// character U+FFFD, the result is "?".
std::string TSMSConnect::Utf8SeqToStr(const std::string& sequence) {
    std::size_t pos = 0;
    const char32_t ch = rtl::Utf8Next(sequence, pos);
    if (pos != sequence.size() || ch == 0xFFFD) return "?";
    return std::string(1, static_cast<char>(rtl::CharToCp1251(ch)));
}

// Takes each sequence's length from its lead byte, collects code page 1251 bytes and converts them
// to UTF-8 once at the end. Bytes 208 159 announce length 2, decode to U+041F, become the single
// byte 207 and return as the same Cyrillic letter.
std::string TSMSConnect::DecodeUtf8(const std::string& bytes) {
    std::string cp1251;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t len = 0;
        // Covers ASCII and also 128 to 191, which cannot start a sequence; these bytes are copied
        // and later read as code page 1251 characters.
        if (c < 192) len = 1;
        else if (c >= 252) len = 6;
        else if (c >= 248) len = 5;
        else if (c >= 240) len = 4;
        else if (c >= 224) len = 3;
        else len = 2;
        if (len == 1) {
            cp1251.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        if (i + len > bytes.size()) break; // an incomplete sequence at the end is dropped
        cp1251 += Utf8SeqToStr(bytes.substr(i, len));
        i += len;
    }
    return rtl::Cp1251ToUtf8(cp1251);
}

// Uses the first opening and the first closing tag, without attributes, and does not undo XML
// escapes. A missing tag and an empty element both give an empty text.
std::string TSMSConnect::GetTagValue(const std::string& text, const std::string& tag) {
    const std::string open = "<" + tag + ">";
    const std::string close = "</" + tag + ">";
    const auto a = text.find(open);
    const auto b = text.find(close);
    if (a == std::string::npos || b == std::string::npos) return {};
    const auto from = a + open.size();
    // Without this test a closing tag ahead of the opening one would make the unsigned length wrap
    // round, and substr would return the rest of the text.
    if (b < from) return {};
    return text.substr(from, b - from);
}

// The journal entry is attempted even when PostRequest refused or failed; the reply is already set
// by then, so journal trouble cannot change it.
void TSMSConnect::Send(std::string& reply, int journalKind) {
    const std::string url = GetOperationURL(2);
    AddLog(url);
    reply = PostRequest(MakeSendXML(), url);
    try {
        SaveResult(reply, journalKind);
    } catch (const rtl::Exception&) {
        // the journal is best effort
    }
}

// The two sends differ only in the journal kind, 5 here and 21 for the doctor's message.
void TSMSConnect::SendMessage(std::string& reply) { Send(reply, 5); }
void TSMSConnect::SendMessageToDoctorWriteInRaspisanieVersion1(std::string& reply) { Send(reply, 21); }

// Sending already journals its reply, so calling this after SendMessage with the same reply would
// journal it again.
void TSMSConnect::SaveSendResult(const std::string& reply) { SaveResult(reply, 5); }
void TSMSConnect::SaveSendResultToDoctor(const std::string& reply) { SaveResult(reply, 21); }

// Declares and fills T-SQL variables in one batch, then passes them to the procedure by position,
// so their order in the EXEC must match its parameters. Texts go through the quoting helpers and
// numbers through NumberOrNull, since reply values are put into the statement itself.
void TSMSConnect::SaveResult(const std::string& reply, int journalKind) {
    const std::string batch = TmySQL_Work::Lines({
        "declare @id_clienta nvarchar(13);",
        "declare @TelNom nvarchar(50);",
        "declare @IDRAS int;",
        "declare @idsms_universal uniqueidentifier;",
        "declare @smsid varchar(250);",
        "declare @errcode int;",
        "declare @descr_err varchar(150);",
        "declare @colsmsOfSending int;",
        "declare @priceOfSending money;",
        "declare @textofsms nvarchar(2000);",
        "set @id_clienta=" + TmySQL_Work::QuotedN(ClientId) + ";",
        "set @TelNom=" + TmySQL_Work::QuotedN(Phone) + ";",
        "set @IDRAS=" + std::to_string(journalKind) + ";",
        "set @idsms_universal=NULL;",
        "set @smsid=" + TmySQL_Work::Quoted(GetTagValue(reply, "smsid")) + ";",
        "set @errcode=" + NumberOrNull(GetTagValue(reply, "code"), true) + ";",
        "set @descr_err=" + TmySQL_Work::Quoted(GetTagValue(reply, "descr")) + ";",
        "set @colsmsOfSending=" + NumberOrNull(GetTagValue(reply, "colsmsOfSending"), true) + ";",
        "set @priceOfSending=" + NumberOrNull(GetTagValue(reply, "priceOfSending"), false) + ";",
        "set @textofsms=" + TmySQL_Work::QuotedN(MessageText) + ";",
        "EXEC  dbo.pr_InsertSMS_in_Table_mkrt_sms_all @id_clienta, @TelNom, @IDRAS, @idsms_universal, @smsid, "
        "@errcode, @descr_err, @colsmsOfSending, @priceOfSending, @textofsms ",
    });
    try {
        worker_->MakeProvider("clprsmsclsend");
        data::TClientDataSet ds;
        ds.SetRemoteServer(worker_->RemoteServer());
        ds.SetProviderName("dsclprsmsclsend");
        ds.SetCommandText(batch);
        ds.Execute();
    } catch (const rtl::Exception& e) {
        AddLog(e.Message());
    }
}

// Hands back the account text as received and updates Balance only when that text parses as money.
// After "-" or an unreadable amount, Balance keeps its previous value.
void TSMSConnect::GetBalance(std::string& balance) {
    try {
        const std::string reply = PostRequest(RequestBalanceXML(), GetOperationURL(1));
        const std::string account = GetTagValue(reply, "account");
        if (account.empty()) {
            balance = "-";
            return;
        }
        balance = account;
        rtl::Currency value;
        if (rtl::TryStrToCurr(rtl::Trim(account), value)) Balance = value;
    } catch (const rtl::Exception&) {
        balance = "-";
    }
}

} // namespace common
