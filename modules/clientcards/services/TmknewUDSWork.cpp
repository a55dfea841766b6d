/*
 * Runs the loyalty exchange behind the panel: settings come from the database, requests go to the
 * service over HTTP, and SQL procedures parse the replies and record the result. Requests share
 * state instead of passing it: the caller fills _udsRequest, prsys_MakeQueryHttp sends it and
 * leaves the outcome in _httpCode and _udsResponse. pr_LoadData supplies the address and
 * authorization those requests use. A purchase is posted first and stored second; pendingNonce_
 * and unstored_ carry it over a failure between these steps, so that a repeated click does not
 * charge twice. Values set or read here are shown through the owning panel, if there is one.
 */
#include "modules/clientcards/services/TmknewUDSWork.h"

#include "modules/clientcards/services/TmkUDSPanel.h"

#include "common/foundation/JetApi.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/WebTls.h"

#include "data/TClientDataSet.h"
#include "net/NetError.h"
#include "net/TIdHTTP.h"
#include "os/Paths.h"
#include "rtl/Base64.h"
#include "rtl/DateTime.h"
#include "rtl/Encoding.h"
#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "rtl/Strings.h"
#include "vcl/Clipbrd.h"
#include "vcl/Controls.h"
#include "vcl/Dialogs.h"

#include <cstdio>
#include <fstream>

namespace clientcards {

using common::TmySQL_Work;

namespace {

// Ids of settings, not the settings themselves: GetConfigData looks up the value for each in the
// database.
constexpr const char* kApiKey = "DAB8BD4F-8CA9-4C5F-9297-57C466AB7A25";
constexpr const char* kUrl = "AF478A66-45EB-4C11-8B29-7AD8A5B2C29E";
constexpr const char* kAccountId = "C7A053AB-DBB9-4498-9C54-845752710A48";
// These two ids go to GetMenuParamValue, which asks a different procedure than GetConfigData.
constexpr const char* kLogOn = "{288ACED2-6FC6-4E6D-BB00-E7870E4BF83B}";
constexpr const char* kLogDir = "{16AEE705-D2C0-4F93-9583-963BDDD13661}";

std::string Q(const std::string& v) { return TmySQL_Work::Quoted(v); }

// Turns "{288A...}" into "288A..."; used on new GUIDs before they become a request id or a nonce.
// Text without braces comes back unchanged.
std::string WithoutBraces(const std::string& guid) {
    std::string out;
    for (char c : guid)
        if (c != '{' && c != '}') out.push_back(c);
    return out;
}

// The text goes into JSON, the address and SQL without quotes around it, so a locale's comma would
// split the number in two.
std::string Amount(rtl::Currency v) { return rtl::CurrToStr(v, rtl::TFormatSettings::Invariant()); }

// The column of the first row as text; empty when there is none.
std::string FirstText(data::TClientDataSet& ds, int column) {
    // Column 1 needs at least two fields, hence the FieldCount test before the field is touched.
    if (!ds.Active() || ds.IsEmpty() || ds.FieldCount() <= column || ds.Fields()[column].IsNull()) return {};
    return ds.Fields()[column].AsString();
}

// A column absent from the result and a null in it both give the fallback, so callers need no
// separate check.
std::string FieldOr(data::TClientDataSet& ds, const char* name, const std::string& fallback) {
    const data::TField* f = ds.FindField(name);
    return f && !f->IsNull() ? f->AsString() : fallback;
}

// A part of the address: letters, digits and "-._~" kept, "+" as "%2b", every other byte %XX.
std::string AddressPart(std::string_view text) {
    std::string out;
    // The byte is taken as unsigned so that values from 128 up print as two hex digits; a
    // sign-extended one would not fit the four bytes of buf.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else if (c == '+') {
            // A bare "+" in a query is commonly read as a space, which would spoil a phone: "+7"
            // must travel as "%2b7".
            out += "%2b";
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

// Every line gets a break, the last one too; an empty list gives an empty text, which
// RefundOperation uses for a request without a body.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

// Undoes JoinLines: "a\r\nb\r\n" gives "a" and "b". A lone CR or LF also ends a line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The CR of a CRLF pair is skipped and the LF closes the line; otherwise each pair would
        // yield an extra empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n' || text[i] == '\r') {
            out.push_back(line);
            line.clear();
        } else {
            line.push_back(text[i]);
        }
    }
    // Keeps a last line that has no break, while a text ending in a break adds no empty line, so
    // the log does not grow on each load and save.
    if (!line.empty()) out.push_back(line);
    return out;
}

} // namespace

TmknewUDSWork::TmknewUDSWork(vcl::TComponent* owner) : vcl::TComponent(owner), sql_(new TmySQL_Work(this)) {}

TmknewUDSWork::~TmknewUDSWork() { Destroying(); }

// Null when the owner is absent or is not the panel; callers test for it, and the work then runs
// without a display.
TmkUDSPanel* TmknewUDSWork::Panel() const { return dynamic_cast<TmkUDSPanel*>(Owner()); }

void TmknewUDSWork::ShowOnPanel() {
    if (TmkUDSPanel* p = Panel()) p->ShowWorkValues();
}

// This and the following setters assign first and refresh second, so the panel is told when the
// new value is already in place.
void TmknewUDSWork::SetClientName(const std::string& v) {
    name_ = v;
    ShowOnPanel();
}
void TmknewUDSWork::SetClientPoints(const std::string& v) {
    points_ = v;
    ShowOnPanel();
}
void TmknewUDSWork::SetClientMaxPoints(const std::string& v) {
    maxPoints_ = v;
    ShowOnPanel();
}
void TmknewUDSWork::SetClientDiscountRate(const std::string& v) {
    discountRate_ = v;
    ShowOnPanel();
}
void TmknewUDSWork::SetClientCashbackRate(const std::string& v) {
    cashbackRate_ = v;
    ShowOnPanel();
}
void TmknewUDSWork::SetKassirName(const std::string& v) {
    kassirName_ = v;
    ShowOnPanel();
}
// The sum is kept as text in the form the address needs, so FindPath can append it as it is.
void TmknewUDSWork::SetTotal(rtl::Currency v) {
    total_ = Amount(v);
    ShowOnPanel();
}
void TmknewUDSWork::SetSkipLoyaltyTotal(rtl::Currency v) {
    skipLoyaltyTotal_ = Amount(v);
    ShowOnPanel();
}

// ---------------------------------------------------------------------------------------------------
// Settings and the log

std::string TmknewUDSWork::GetConfigData(const std::string& guid) {
    // A failed query and a missing value both return an empty text.
    data::TClientDataSet ds;
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idParametr uniqueidentifier;", "set @idParametr=" + Q(guid) + ";",
                                        "select dbo.fnsys_admin_configData(@idParametr) as sD;"}),
                    "dsfgvg", ds);
    sql_->ShowErrors();
    return sql_->ErrorCount() > 0 ? std::string() : FirstText(ds, 0);
}

std::string TmknewUDSWork::GetMenuParamValue(const std::string& guid) {
    data::TClientDataSet ds;
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idmenu_param uniqueidentifier;", "set @idmenu_param=" + Q(guid) + ";",
                                        "exec dbo.prsys_admin_getValueOfParametrSettingMenu @idmenu_param;"}),
                    "clgsfaxd", ds);
    sql_->ShowErrors();
    // The value stands in the second column of this procedure's row, unlike the single column
    // GetConfigData reads.
    return sql_->ErrorCount() > 0 ? std::string() : FirstText(ds, 1);
}

void TmknewUDSWork::LoadConnectSettings() {
    _udsApiKey = GetConfigData(kApiKey);
    _udsUrl = GetConfigData(kUrl);
    _udsAccountId = GetConfigData(kAccountId);
    // Needs the account id and key read just above. MIME base64 is broken into lines, and a header
    // value must stay on one line, so the breaks are taken out.
    _udsAuthBasic = StripBreaks(rtl::EncodeBase64Mime(_udsAccountId + ":" + _udsApiKey));
}

void TmknewUDSWork::LoadLogSettings() {
    _logOn = GetMenuParamValue(kLogOn) == "1";
    _logDir = GetMenuParamValue(kLogDir);
    // With the log off the file is neither read here nor written by SaveLog.
    if (!_logOn) return;
    std::ifstream in(os::MapPath(LogFileName()), std::ios::binary);
    if (!in) return;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // SaveLog rewrites the whole file from _logLines, so the old lines must be loaded to survive.
    // The assignment replaces the list: lines added before this call are lost.
    _logLines = SplitLines(text);
}

void TmknewUDSWork::pr_LoadData() {
    LoadConnectSettings();
    LoadLogSettings();
}

std::string TmknewUDSWork::LogFileName() const {
    // The separator is added here, so the setting is expected without a trailing backslash.
    return _logDir.empty() ? std::string("c:\\corvalt\\udslogs.log") : _logDir + "\\" + "udslogs.log";
}

void TmknewUDSWork::AddLog(const std::string& text) {
    // The newest entry goes to the top. In Delphi's format codes "nn" is minutes, as "mm" is the
    // month. The entry reaches the file when SaveLog is called.
    _logLines.insert(_logLines.begin(), rtl::FormatDateTime("yyyymmdd hh:nn:ss", rtl::Now()) + " > " + text);
}

void TmknewUDSWork::SaveLog() {
    if (!_logOn) return;
    // PostOperation saves the log just before sending, so an exception here must not stop the
    // purchase.
    try {
        std::ofstream out(os::MapPath(LogFileName()), std::ios::binary | std::ios::trunc);
        if (out) out << JoinLines(_logLines);
    } catch (const std::exception&) {
    }
}

// ---------------------------------------------------------------------------------------------------
// Texts

std::string TmknewUDSWork::Utf8ToAnsiText(std::string_view utf8) {
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length of the sequence: 0xD0 is 208, so 2 bytes, and D0 90
        // becomes the single cp1251 byte C0. Values 128 to 191 are continuation bytes and get 0.
        std::size_t len = b < 128 ? 1 : b < 192 ? 0 : b < 224 ? 2 : b < 240 ? 3 : b < 248 ? 4 : b < 252 ? 5 : 6;
        if (len == 1 || len == 0) {
            out.push_back(static_cast<char>(b)); // a plain byte, or a continuation byte outside a sequence
            ++i;
            continue;
        }
        // An incomplete tail is dropped; without this test substr would pass a cut sequence to the
        // conversion.
        if (i + len > utf8.size()) break; // an unfinished sequence at the end
        out += rtl::Utf8ToCp1251(utf8.substr(i, len));
        i += len;
    }
    return out;
}

std::string TmknewUDSWork::StripBreaks(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != '\t' && c != '\r' && c != '\n') out.push_back(c);
    return out;
}

// "12,50" becomes "12.50". Every comma is replaced, so the text must not use commas to group
// thousands.
std::string TmknewUDSWork::PointDecimal(std::string_view text) { return rtl::StringReplace(text, ",", ".", rtl::rfReplaceAll); }

std::string TmknewUDSWork::JsonString(std::string_view text) {
    std::string out = "\"";
    // Unsigned, so that bytes of UTF-8 letters compare above 0x20 and pass through as they are
    // instead of being escaped as control characters.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // JSON forbids raw control characters in strings. The escape takes six characters, so
            // buf holds it with its terminator.
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    return out + "\"";
}

// ---------------------------------------------------------------------------------------------------
// Requests

void TmknewUDSWork::prsys_MakeQueryHttp(const std::string& path, const std::string& method, bool showErrors) {
    std::string url;
    net::TIdHTTP http;
    try {
        // The request id is new for each call, even for a retry; it is the nonce in the body that
        // stays the same between attempts.
        _requestId = WithoutBraces(sql_->NewGUID());
        const std::string timestamp = sql_->GetServerTime();
        url = _udsUrl + path;
        http.Request().Clear();
        http.Request().Accept.clear();
        http.Request().UserAgent.clear();
        auto& headers = http.Request().CustomHeaders;
        headers.AddValue("Accept", "application/json");
        headers.AddValue("Accept-Charset", "utf-8");
        headers.AddValue("Authorization", "Basic " + _udsAuthBasic);
        headers.AddValue("X-Origin-Request-Id", _requestId);
        headers.AddValue("X-Timestamp", timestamp);
        if (method == "post") headers.AddValue("Content-Type", "application/json");
        if (!_udsApiKey.empty()) http.AddSecret(_udsApiKey);
        common::ApplyTlsTrust(http);
    } catch (const std::exception& e) {
        vcl::ShowMessage(std::string("Исключение -> ") + e.what());
        return;
    }
    // With sending switched off, _httpCode and _udsResponse keep the values of an earlier request,
    // so callers test this flag before reading them.
    if (!_CanSendHTTP) return;
    // Stays -1 if the connection fails or times out, which PostOperation takes as "outcome
    // unknown". A reply sets 0, an error status sets its own number.
    _httpCode = -1;
    const std::string body = JoinLines(_udsRequest);
    try {
        // The comparison is exact: anything but lower-case "post" is sent as a GET, and the body
        // is not used.
        const std::string reply = method == "post" ? http.Post(url, body) : http.Get(url);
        _httpCode = 0;
        // The reply passes through cp1251 and returns to UTF-8, so characters outside that code
        // page do not survive unchanged.
        _udsResponse = rtl::Cp1251ToUtf8(Utf8ToAnsiText(reply));
    } catch (const net::EIdHTTPProtocolException& e) {
        // An answer with an error status lands here, which tells a refusal by the service from no
        // answer at all.
        _httpCode = e.ErrorCode();
        const std::string received = e.ErrorMessage();
        const std::string shown = common::DecodeReplyText(received, http.Response().ContentType);
        // The parse runs whatever showErrors says, since it also sets _parseCode. An unrecognized
        // error asks its own question, so with showErrors on two dialogs can follow one another;
        // "notFound" with showErrors off stays silent.
        if (ParseErrorReply(received) == -100 &&
            vcl::MessageDlg("Ошибка парсера: " + shown + "\r" + "Копировать в память?", vcl::mtError,
                            vcl::mbYesNo) == vcl::mrYes)
            vcl::Clipboard().SetAsText(shown);
        if (showErrors &&
            vcl::MessageDlg("Контроль ошибки: " + shown + "\r" + "Ошибка " + std::to_string(_httpCode) +
                                " Копировать в память?",
                            vcl::mtError, vcl::mbYesNo) == vcl::mrYes)
            vcl::Clipboard().SetAsText("pathURL = " + url + "\r" + "_method=" + method + "\r" + shown + "\r" +
                                       "JSON=" + body);
    } catch (const std::exception& e) {
        vcl::ShowMessage(std::string("Исключение -> ") + e.what());
    }
}

// The total must be set before the search, as it is part of both addresses: for a total of 1500
// the phone form ends in "&total=1500". The code typed here is not the one sent with the purchase;
// that is the code ReadCustomerReply takes from the reply.
std::string TmknewUDSWork::FindPath(const std::string& typed) const {
    if (_byCode)
        return "/customers/find?code=" + AddressPart(typed) + "&exchangeCode=true" + "&total=" + total_;
    return "/customers/find?phone=" + AddressPart(typed) + "&total=" + total_;
}

int TmknewUDSWork::ParseErrorReply(const std::string& body) {
    // The raw reply goes in as base64, so its quotes and encoding cannot disturb the SQL text.
    data::TClientDataSet ds;
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idPath int;", "declare @uds_JSON_base64 nvarchar(max);",
                                        "set @uds_JSON_base64=" + Q(rtl::EncodeBase64Mime(body)) + ";",
                                        "exec [dbo].[prsys_uds_parserErrorDataFromJSON] @idPath, @uds_JSON_base64;"}),
                    "cldfdscdfg", ds);
    sql_->ShowErrors();
    // Gives -200 for "notFound" and -100 for the rest, including a result with no ErrorName.
    _parseCode = FieldOr(ds, "ErrorName", "") == "notFound" ? -200 : -100;
    return _parseCode;
}

void TmknewUDSWork::ReadCustomerReply(const std::string& reply) {
    data::TClientDataSet ds;
    // The procedure receives base64 of the cp1251 text although the variable is named @uds_JSON;
    // _udsResponse is UTF-8, hence the conversion.
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idPath int;", "declare @uds_JSON nvarchar(max);", "set @idPath=1;",
                                        "set @uds_JSON=" + Q(rtl::EncodeBase64Mime(rtl::Utf8ToCp1251(reply))) + ";",
                                        "exec dbo.prsys_uds_readDataFromJSON @idPath,@uds_JSON;"}),
                    "dsfgbcdfg", ds);
    sql_->ShowErrors();
    // Unless the procedure reports "0", the previous client's values stay and the panel is not
    // refreshed.
    if (!ds.Active() || ds.IsEmpty() || FieldOr(ds, "ErrCode", "") != "0") return;
    name_ = FieldOr(ds, "nameClient", "");
    const data::TField* phone = ds.FindField("Phone");
    // A reply without a phone leaves the known one in place, because OperationBody identifies the
    // client by it when the search was by phone.
    if (phone && !phone->IsNull()) phone_ = phone->AsString();
    points_ = FieldOr(ds, "Points", "0");
    maxPoints_ = FieldOr(ds, "maxPoints", "0");
    discountRate_ = FieldOr(ds, "discountRate", "0");
    cashbackRate_ = FieldOr(ds, "cashbackRate", "0");
    code_ = FieldOr(ds, "code", "");
    // The fields above are assigned directly, not through the setters, so the panel is refreshed
    // once with a complete set.
    ShowOnPanel();
}

// ---------------------------------------------------------------------------------------------------
// The purchase

std::string TmknewUDSWork::OperationBody(const std::string& nonce, rtl::Currency total, rtl::Currency cash,
                                         rtl::Currency points) const {
    // Identifies the client in one of two ways: by code alone, or by a null code with the phone in
    // "participant". Amounts are written as bare numbers, names and ids as escaped strings.
    std::vector<std::string> lines{"{"};
    if (_byCode) {
        lines.push_back("\"code\": " + JsonString(code_) + ",");
    } else {
        lines.push_back("\"code\": null,");
        lines.push_back("\"participant\": {");
        lines.push_back("\"uid\": null,");
        lines.push_back("\"phone\": " + JsonString(phone_));
        lines.push_back("},");
    }
    lines.push_back("\"nonce\": " + JsonString(nonce) + ",");
    lines.push_back("\"cashier\": {");
    lines.push_back("\"externalId\": " + JsonString(_uidKassir) + ",");
    lines.push_back("\"name\": " + JsonString(kassirName_));
    lines.push_back("},");
    lines.push_back("\"receipt\": {");
    lines.push_back("\"total\": " + Amount(total) + ",");
    // Compared as text: this matches the form Amount gives to zero, while a value such as "0.00"
    // would be sent.
    if (skipLoyaltyTotal_ != "0") lines.push_back("\"skipLoyaltyTotal\": " + skipLoyaltyTotal_ + ",");
    lines.push_back("\"cash\": " + Amount(cash) + ",");
    lines.push_back("\"points\": " + Amount(points) + ",");
    lines.push_back("\"number\": " + JsonString(_docum_code));
    lines.push_back("}");
    lines.push_back("}");
    return JoinLines(lines);
}

// Returns true once the service has accepted the purchase and the database has stored it. While
// unstored_ is set, the arguments are not used, as the sums were fixed by the earlier post.
bool TmknewUDSWork::PostOperation(const std::string& pointsText, const std::string& toPayText) {
    lastError_.clear();
    if (unstored_) return FinishOperation(); // the service has it: store it, never post it again
    rtl::Currency points, cash, total;
    try {
        points = rtl::StrToCurr(PointDecimal(pointsText));
        // The part outside the loyalty programme is paid in money, so it joins the cash. With 200
        // points, "1000,50" to pay and 300 outside, cash is 1300.50 and total 1500.50.
        cash = rtl::StrToCurr(PointDecimal(toPayText)) + rtl::StrToCurr(skipLoyaltyTotal_);
        total = cash + points;
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg("!!! my_Cash " + e.Message(), vcl::mtError, vcl::mbOK);
        return false;
    }
    // A kept nonce belongs to one document; reusing it for another would present a different
    // purchase as a repeat of the first.
    if (pendingDocument_ != _docum_code) pendingNonce_.clear();
    const std::string nonce = pendingNonce_.empty() ? WithoutBraces(sql_->NewGUID()) : pendingNonce_;
    const std::string body = OperationBody(nonce, total, cash, points);
    AddLog("json for post => " + body);
    SaveLog();
    // prsys_MakeQueryHttp joins these lines again. JsonString escapes breaks inside values, so the
    // joined text equals body, and what is stored later is what was sent.
    _udsRequest = SplitLines(body);
    prsys_MakeQueryHttp("/operations", "post", true);
    if (!_CanSendHTTP) return false; // nothing was sent: an earlier reply's code means nothing here
    // A 5xx status counts as no answer, because the service may have failed after recording the
    // operation.
    if (_httpCode == -1 || _httpCode >= 500) {
        // no answer: the service may have the operation; a retry sends the same nonce
        pendingNonce_ = nonce;
        pendingDocument_ = _docum_code;
        return false;
    }
    // The answer is definite here. After a refusal such as 400 the next attempt is a new operation
    // with a new nonce.
    pendingNonce_.clear();
    if (_httpCode != 0) return false;
    // Set before the database is touched, so that if storing fails the next PostOperation resumes
    // from here without a second post.
    unstored_ = Posted{nonce, body, _udsResponse, points};
    return FinishOperation();
}

bool TmknewUDSWork::FinishOperation() {
    // Requires unstored_ to be set. On failure it stays set, and the error text goes to the panel
    // through lastError_.
    if (!StoreOperation(unstored_->nonce, unstored_->request, unstored_->response)) {
        lastError_ = sql_->GetErrorText();
        if (TmkUDSPanel* p = Panel()) p->ShowWorkValues();
        return false;
    }
    // The points are copied out because reset destroys the record. The reset comes before the
    // steps below, so trouble in them cannot lead to storing the operation again.
    const rtl::Currency points = unstored_->points;
    unstored_.reset();
    // The purchase is already stored, so exceptions from here on do not change the result. Closing
    // has its own block so that it still happens when the refresh throws.
    try {
        ApplyPointsToServices(points);
        if (_btnRefresh) _btnRefresh->Click();
    } catch (const std::exception&) {
    }
    try {
        // Closing comes last; no member is used after it.
        if (TmkUDSPanel* p = Panel()) p->ClosePanel();
    } catch (const std::exception&) {
    }
    return true;
}

bool TmknewUDSWork::StoreOperation(const std::string& nonce, const std::string& request,
                                   const std::string& response) {
    sql_->Errors().Clear(); // ExecSQL keeps the errors of earlier batches
    sql_->ExecSQL(TmySQL_Work::Lines(
        {"declare @iduds_uuid uniqueidentifier;", "declare @docum_Code nvarchar(50);",
         "declare @idglobal_Clinic uniqueidentifier;", "declare @jsonUDS_In_base64 nvarchar(max);",
         "declare @jsonUDS_Out_base64 nvarchar(max);", "set @iduds_uuid=" + Q(nonce) + ";",
         "set @docum_Code=" + Q(_docum_code) + ";", "set @idglobal_Clinic=" + Q(_idglobal_clinic) + ";",
         "set @jsonUDS_In_base64=" + Q(rtl::EncodeBase64Mime(rtl::Utf8ToCp1251(request))) + ";",
         "set @jsonUDS_Out_base64=" + Q(rtl::EncodeBase64Mime(rtl::Utf8ToCp1251(response))) + ";",
         "exec dbo.prsys_uds_insertSetQueryes @iduds_uuid,@docum_Code,@idglobal_Clinic,@jsonUDS_In_base64,"
         "@jsonUDS_Out_base64;"}));
    // Counted before the errors are shown, so the result depends on this batch alone and not on
    // what showing does to the list.
    const bool stored = sql_->ErrorCount() == 0;
    sql_->ShowErrors();
    return stored;
}

bool TmknewUDSWork::ApplyPointsToServices(rtl::Currency points) {
    // Without clearing, an error left from an earlier batch would make the count below report
    // failure.
    sql_->Errors().Clear();
    sql_->ExecSQL(TmySQL_Work::Lines(
        {"declare @idglobal_Clinic uniqueidentifier;", "declare @docum_code nvarchar(50);",
         "declare @SumUDSPayBalls money;", "set @idglobal_Clinic=" + Q(_idglobal_clinic) + ";",
         "set @docum_code=" + Q(_docum_code) + ";", "set @SumUDSPayBalls=" + Amount(points) + ";",
         "exec [dbo].[prsys_kartadocum_SetSkidkaOnServices_forUDS] @idglobal_clinic, @docum_code, @SumUDSPayBalls;"}));
    const bool applied = sql_->ErrorCount() == 0;
    sql_->ShowErrors();
    return applied;
}

std::string TmknewUDSWork::GetTransactionId(const std::string& guid) {
    data::TClientDataSet ds;
    // The procedure returns the id through an output parameter, so the final select is needed to
    // bring it back as a row for FirstText.
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @iduds_uuid uniqueidentifier;", "declare @idTransation nvarchar(150);",
                                        "set @iduds_uuid=" + Q(guid) + ";",
                                        "exec dbo.prsys_uds_getidTransation @iduds_uuid,@idTransation=@idTransation "
                                        "output;",
                                        "select @idTransation;"}),
                    "dsfdcxsdf", ds);
    sql_->ShowErrors();
    return sql_->ErrorCount() > 0 ? std::string() : FirstText(ds, 0);
}

void TmknewUDSWork::ReturnOperationInBase() {
    // Two separate batches: the first passes the document, clinic and operation id to the return
    // procedure, the second calls the services procedure for the same document with 0.
    sql_->ExecSQL(TmySQL_Work::Lines({"declare @docum_Code nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;",
                                      "declare @idUDS_uuid uniqueidentifier;", "set @docum_Code=" + Q(_docum_code) + ";",
                                      "set @idglobal_Clinic=" + Q(_idglobal_clinic) + ";",
                                      "set @idUDS_uuid=" + Q(_idUDS_uuid) + ";",
                                      "exec dbo.prsys_uds_ReturnUDS @docum_Code,@idglobal_Clinic,@idUDS_uuid;"}));
    sql_->ShowErrors();
    sql_->ExecSQL(TmySQL_Work::Lines({"declare @docum_Code nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;",
                                      "set @docum_Code=" + Q(_docum_code) + ";",
                                      "set @idglobal_Clinic=" + Q(_idglobal_clinic) + ";",
                                      "exec [dbo].[prsys_kartadocum_SetProcentOnServices] @idglobal_clinic,@docum_Code,0;"}));
    sql_->ShowErrors();
}

void TmknewUDSWork::RefundOperation() {
    const std::string id = GetTransactionId(_idUDS_uuid);
    if (vcl::MessageDlg("Вы действительно хотите вернуть операцию UDS?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes)
        return;
    const std::string path = "/operations/" + id + "/refund";
    vcl::ShowMessage("Возврат транзакции " + id);
    vcl::ShowMessage("url: " + path);
    // The list may still hold the body of the last purchase, and prsys_MakeQueryHttp would send it
    // with the refund.
    _udsRequest.clear();
    prsys_MakeQueryHttp(path, "post", true);
    // The database is changed after the service has accepted the refund; a refusal or a lost
    // connection leaves it as it was.
    if (!_CanSendHTTP || _httpCode != 0) return;
    ReturnOperationInBase();
    try {
        if (_btnRefresh) _btnRefresh->Click();
    } catch (const std::exception&) {
    }
}

} // namespace clientcards
