// The JSON web service clients: the client base, the JSON-RPC envelope, the bill client, the connection
// data of outside services and the messenger gateway client.

#include "common/foundation/JetApi.h"

#include "common/foundation/TmkHistoryLogs.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/WebTls.h"

#include "data/TClientDataSet.h"
#include "net/NetError.h"
#include "net/TIdHTTP.h"
#include "os/Paths.h"
#include "rtl/Base64.h"
#include "rtl/Encoding.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"

#include <fstream>

namespace common {

namespace {

// Both parameters share one T, so a caller must pass the exact type of the field; a string literal
// for a std::string field does not compile.
template <typename T> void Store(T& field, const T& value) {
    if (field != value) field = value;
}

// A custom header, left out when its value is empty.
void AddHeader(net::TIdHTTP& http, const std::string& name, const std::string& value) {
    if (!value.empty()) http.Request().CustomHeaders.AddValue(name, value);
}

std::string DecimalText(int value) { return std::to_string(value); }

} // namespace

// A declared Windows-1251 charset wins even if the bytes would pass as UTF-8; lower-casing first
// makes the match independent of case. Without such a declaration the bytes decide: CF F0 is not
// valid UTF-8, since F0 cannot follow CF, so it is read as Windows-1251 and gives "Пр". Plain
// ASCII comes out the same either way.
std::string DecodeReplyText(const std::string& body, const std::string& contentType) {
    const std::string type = rtl::LowerCase(contentType);
    if (type.find("windows-1251") != std::string::npos || type.find("cp1251") != std::string::npos ||
        !rtl::IsValidUtf8(body))
        return rtl::Cp1251ToUtf8(body);
    return body;
}

// Expects UTF-8, as DecodeReplyText returns it, and encodes the Windows-1251 bytes, so the SQL
// side must decode to that code page. Base64 contains no quotes and no letters outside ASCII, so
// the result fits an ordinary SQL literal whatever the reply holds.
std::string ReplyToBase64(const std::string& text) { return rtl::EncodeBase64Mime(rtl::Utf8ToCp1251(text)); }

// The value is the first column of the result. A failed query is shown to the user and then, if it
// left no open result, ends in an exception, so callers must be ready for a throw rather than an
// empty string.
std::string ReadConfigSettingsParameter(TmySQL_Work& worker, const std::string& parameterGuid) {
    data::TClientDataSet ds;
    worker.OpenQuery(TmySQL_Work::Lines({"declare @idmenu_parametr uniqueidentifier;",
                                         "set @idmenu_parametr=" + TmySQL_Work::Quoted(parameterGuid) + ";",
                                         "exec dbo.prsys_getParametrFrom_configsettings @idmenu_parametr;"}),
                     "clmenuParams1", ds);
    if (worker.ErrorCount() > 0) worker.ShowErrors();
    if (!ds.Active() || ds.FieldCount() == 0)
        throw rtl::EDatabaseError("Cannot perform this operation on a closed dataset");
    return ds.Fields()[0].AsString();
}

// ---------------------------------------------------------------- Tmknew_ControlServer

Tmknew_ControlServer::Tmknew_ControlServer(vcl::TComponent* owner)
    : vcl::TComponent(owner), worker_(new TmySQL_Work(this)), log_(new TmkHistoryLogs(this)) {
    log_->Folder = "c:\\corvalt\\logs\\";
    log_->FileName = "_control_serv_api";
    log_->SetCaption("История");
    log_->AutoSave = true;
}

Tmknew_ControlServer::~Tmknew_ControlServer() { Destroying(); }

void Tmknew_ControlServer::SetServerUrl(const std::string& value) { Store(serverUrl_, value); }
void Tmknew_ControlServer::SetApiKey(const std::string& value) { Store(apiKey_, value); }
void Tmknew_ControlServer::SetUserId(const std::string& value) { Store(userId_, value); }
void Tmknew_ControlServer::SetParseErrors(bool value) { Store(parseErrors_, value); }
void Tmknew_ControlServer::SetDebugMode(bool value) { Store(debugMode_, value); }
void Tmknew_ControlServer::SetConnectTimeout(int ms) { Store(connectTimeout_, ms); }
void Tmknew_ControlServer::SetReadTimeout(int ms) { Store(readTimeout_, ms); }
void Tmknew_ControlServer::SetPath(const std::string& value) { Store(path_, value); }
void Tmknew_ControlServer::SetStatusCode(int value) { Store(statusCode_, value); }

// Unlike ReadConfigSettingsParameter, this neither shows an error nor throws for a missing result.
// An empty return can therefore mean a failed query as well as an empty setting.
std::string Tmknew_ControlServer::GetConfigData(const std::string& parameterGuid) {
    data::TClientDataSet ds;
    worker_->OpenQuery(TmySQL_Work::Lines({"declare @idParametr uniqueidentifier",
                                           "set @idParametr=" + TmySQL_Work::Quoted(parameterGuid),
                                           "select dbo.fnsys_admin_configData(@idParametr) as sD;"}),
                       "dsfgvg", ds);
    if (worker_->ErrorCount() > 0 || !ds.Active() || ds.FieldCount() == 0) return {};
    return ds.Fields()[0].AsString();
}

// path_ goes along so that the procedure can tell which call the reply belongs to; T-SQL cuts it
// to 250 characters when it is assigned to @idPath. The result is the ErrCode of the row, or -100
// when there is no row, the code is null or the column is missing.
int Tmknew_ControlServer::ParseErrorReply(const std::string& reply) {
    data::TClientDataSet ds;
    worker_->OpenQuery(
        TmySQL_Work::Lines({"declare @idPath nvarchar(250)", "declare @jetApi_JSON_base64 nvarchar(max)",
                            "set @idPath=" + TmySQL_Work::QuotedN(path_),
                            "set @jetApi_JSON_base64=" + TmySQL_Work::Quoted(ReplyToBase64(reply)),
                            "exec [dbo].[prsys_ctlServer_parserErrorDataFromJSON] @idPath, @jetApi_JSON_base64;"}),
        "cldfdscdfg", ds);
    if (worker_->ErrorCount() > 0) worker_->ShowErrors();
    try {
        // The order matters: the field is looked up only once the data set is known to be open and
        // to have a row.
        if (!ds.Active() || ds.IsEmpty() || ds.FieldByName("ErrCode").IsNull()) return -100;
        return ds.FieldByName("ErrCode").AsInteger();
    } catch (const rtl::Exception&) {
        return -100;
    }
}

// No result or no row leaves the present settings alone. The three values are stored one by one,
// so a missing key column leaves the new address together with the old key and user.
void Tmknew_ControlServer::LoadSettings() {
    data::TClientDataSet ds;
    worker_->OpenQuery("exec dbo.prsys_admin_load_SettingsForControlServer;", "dsfdcf", ds);
    if (!ds.Active() || ds.IsEmpty()) return;
    try {
        SetServerUrl(ds.FieldByName("http_server_control").AsString());
        SetApiKey(ds.FieldByName("http_server_control_apikey").AsString());
        SetUserId(ds.FieldByName("http_server_control_userid").AsString());
    } catch (const rtl::Exception&) {
        // a settings row without these columns leaves the values read so far
    }
}

// Nothing is returned: the outcome is left in responseLines_ and the status code. Server address,
// path, key and user id must be set beforehand, as they are read at the moment of sending.
void Tmknew_ControlServer::PostJson(const std::string& json) {
    rtl::TStringList jsonLines;
    jsonLines.SetText(json);
    std::string body;
    // Each line is converted and closed with CR LF, the last one included, so the body ends in a
    // line break even if the JSON does not. An opening and a closing brace separated by a bare LF
    // go out as six bytes.
    for (const auto& line : jsonLines.ToVector()) body += rtl::Utf8ToCp1251(line) + "\r\n";

    net::TIdHTTP http;
    http.Request().Clear();
    http.Request().CustomHeaders.Clear();
    AddHeader(http, "Authorization", apiKey_);
    AddHeader(http, "Content-Type", "application/json");
    AddHeader(http, "User-Id", userId_);
    ApplyTlsTrust(http);
    // Emptied before sending, so after a failed post no earlier reply can be taken for the new
    // one, and the reply part of the log below is skipped.
    responseLines_.Clear();
    const std::string url = serverUrl_ + path_;

    log_->AddLog("Текст запроса: " + url);
    log_->AddLog("JSON запроса: ");
    log_->AddLog(json);
    if (debugMode_) vcl::ShowMessage("Адрес куда ломимся : " + url);

    // The timeouts have to be in place before Post, which opens the connection.
    http.SetConnectTimeout(connectTimeout_);
    http.SetReadTimeout(readTimeout_);
    try {
        http.Post(url, body);
        SetStatusCode(200);
        responseLines_.SetText(DecodeReplyText(http.Response().Body, http.Response().ContentType));
        if (debugMode_) {
            vcl::ShowMessage(url);
            vcl::ShowMessage(responseLines_.Text());
        }
        // Runs inside the try block, after the reply has been stored, so the lines are already
        // filled when the procedure gets the text.
        if (parseErrors_) ParseErrorReply(responseLines_.Text());
    } catch (const net::EIdHTTPProtocolException& e) {
        SetStatusCode(e.ErrorCode());
        vcl::ShowMessage("prsys_Http_Send Ошибка ответа " + DecimalText(e.ErrorCode()));
        log_->AddLog("ERROR -> " + e.Message());
    }
    // An empty reply writes neither the reply heading nor the file; the request entries made above
    // stay in the log object.
    if (responseLines_.Count() > 0) {
        log_->AddLog("Что прилетело в ответе: ");
        log_->AddLog(responseLines_.Text());
        log_->SaveLog();
        log_->AddLog("JSON ->");
        log_->AddLog(json);
    }
}

// ---------------------------------------------------------------- Tmknew_JsonRpc

Tmknew_JsonRpc::Tmknew_JsonRpc(vcl::TComponent* owner) : vcl::TComponent(owner) {}
Tmknew_JsonRpc::~Tmknew_JsonRpc() { Destroying(); }

void Tmknew_JsonRpc::SetParams(const std::string& value) { Store(params_, value); }
void Tmknew_JsonRpc::SetMethod(const std::string& value) { Store(method_, value); }
void Tmknew_JsonRpc::SetId(const std::string& value) { Store(id_, value); }

// Braces are dropped wherever they stand, so {12AB-34} becomes 12AB-34. id_ itself keeps them.
std::string Tmknew_JsonRpc::GetBareId() const {
    std::string bare;
    for (char c : id_)
        if (c != '{' && c != '}') bare.push_back(c);
    return bare;
}

// params_ is inserted as it stands, so it must already be JSON; an empty one would leave nothing
// between the colon and the comma. method_ and the id are put between quotes without escaping, so
// they must contain no quote or backslash. The id goes out as a JSON string, and a JSON-RPC reply
// repeats it as a string.
std::string Tmknew_JsonRpc::BuildRequest() const {
    return "{\r\n"
           "\"jsonrpc\": \"2.0\",\r\n"
           "\"method\": \"" + method_ + "\",\r\n"
           "\"params\": " + params_ + ",\r\n"
           "\"id\": \"" + GetBareId() + "\"\r\n"
           "}\r\n";
}

// ---------------------------------------------------------------- Tmknew_HTTP

Tmknew_HTTP::Tmknew_HTTP(vcl::TComponent* owner) : vcl::TComponent(owner), worker_(new TmySQL_Work(this)) {}
Tmknew_HTTP::~Tmknew_HTTP() { Destroying(); }

void Tmknew_HTTP::SetAuthorization(const std::string& value) { Store(authorization_, value); }
void Tmknew_HTTP::SetPath(const std::string& value) { Store(path_, value); }
void Tmknew_HTTP::SetBaseUrl(const std::string& value) { Store(baseUrl_, value); }
void Tmknew_HTTP::SetStatusCode(int value) { Store(statusCode_, value); }

std::string Tmknew_HTTP::GetConfigParameter(const std::string& parameterGuid) {
    return ReadConfigSettingsParameter(*worker_, parameterGuid);
}

// Either read may throw. The address is stored before the key is read, so a failure at the key
// leaves the new address with the old key.
void Tmknew_HTTP::LoadServiceSettings() {
    SetBaseUrl(GetConfigParameter(kServiceUrlParameter));
    SetAuthorization(GetConfigParameter(kServiceKeyParameter));
}

// Unlike the control server client, this sends the JSON with its own line breaks, records the
// actual response code and also keeps the body of an error reply. Callers must look at the status
// code before treating responseLines_ as a result.
void Tmknew_HTTP::PostJson(const std::string& json) {
    net::TIdHTTP http;
    http.Request().Clear();
    http.Request().CustomHeaders.Clear();
    // With basic authentication on, the HTTP component would build its own Authorization header;
    // off, the one from authorization_ is used.
    http.Request().BasicAuthentication = false;
    AddHeader(http, "Accept", "application/json");
    AddHeader(http, "Authorization", authorization_);
    ApplyTlsTrust(http);
    const std::string body = rtl::Utf8ToCp1251(json);
    responseLines_.Clear();
    try {
        http.Post(baseUrl_ + path_, body);
        // Keeps the exact code of a successful answer, such as 201.
        SetStatusCode(http.ResponseCode());
        responseLines_.SetText(DecodeReplyText(http.Response().Body, http.Response().ContentType));
    } catch (const net::EIdHTTPProtocolException& e) {
        SetStatusCode(e.ErrorCode());
        vcl::ShowMessage("Ошибка ответа сервера : " + DecimalText(e.ErrorCode()));
        // An error answer can carry its reason in the body, so it is decoded like a normal reply.
        responseLines_.SetText(DecodeReplyText(http.Response().Body, http.Response().ContentType));
    }
}

// The caller owns dataSet, and the procedure's rows are opened into it. A failure is shown but not
// reported back, so the caller must check that the data set is active before reading it. T-SQL
// cuts a method name longer than 150 characters without an error.
void Tmknew_HTTP::SaveJsonResult(const std::string& methodName, const std::string& reply,
                                 data::TClientDataSet& dataSet) {
    worker_->OpenQuery(TmySQL_Work::Lines({"declare @methodName nvarchar(150)", "declare @uniJSON nvarchar(max)",
                                           "set @methodName=" + TmySQL_Work::QuotedN(methodName),
                                           "set @uniJSON=" + TmySQL_Work::Quoted(ReplyToBase64(reply)),
                                           "exec dbo.prsys_universal_readDataFromJSON @methodName,@uniJSON;"}),
                       "dsfdcxbmls", dataSet);
    if (worker_->ErrorCount() > 0) worker_->ShowErrors();
}

// ---------------------------------------------------------------- Tmknew_ConnectData

Tmknew_ConnectData::Tmknew_ConnectData(vcl::TComponent* owner)
    : vcl::TComponent(owner), worker_(new TmySQL_Work(this)) {}
Tmknew_ConnectData::~Tmknew_ConnectData() { Destroying(); }

void Tmknew_ConnectData::SetUrlApi(const std::string& value) { Store(urlApi_, value); }
void Tmknew_ConnectData::SetApiKey(const std::string& value) { Store(apiKey_, value); }

void Tmknew_ConnectData::LoadConnectData() {
    ReadConnectData("exec dbo.prsys_whatsApp_getConnectionData;", "dsfgvcsxq1");
}

// The batch must return a row with the columns UrlApi and ApiKey. Errors are shown first; with no
// row, the stored pair stays as it was.
void Tmknew_ConnectData::ReadConnectData(const std::string& batch, const std::string& dataSetName) {
    data::TClientDataSet ds;
    worker_->OpenQuery(batch, dataSetName, ds);
    if (worker_->ErrorCount() > 0) worker_->ShowErrors();
    try {
        if (!ds.Active() || ds.IsEmpty()) return;
        // Both columns are read before either is stored. If ApiKey is missing, the exception comes
        // before SetUrlApi, so an address is not paired with the key of another service.
        const std::string url = ds.FieldByName("UrlApi").AsString();
        const std::string key = ds.FieldByName("ApiKey").AsString();
        SetUrlApi(url);
        SetApiKey(key);
    } catch (const rtl::Exception&) {
        // a missing column leaves the previous values
    }
}

// ---------------------------------------------------------------- Tmknew_ParloAPI

Tmknew_ParloAPI::Tmknew_ParloAPI(vcl::TComponent* owner) : vcl::TComponent(owner) {}
Tmknew_ParloAPI::~Tmknew_ParloAPI() { Destroying(); }

void Tmknew_ParloAPI::SetToken(const std::string& value) { Store(token_, value); }
void Tmknew_ParloAPI::SetUrlApi(const std::string& value) { Store(urlApi_, value); }
void Tmknew_ParloAPI::SetMsgType(int value) { Store(msgType_, value); }
void Tmknew_ParloAPI::SetPhone(const std::string& value) { Store(phone_, value); }
void Tmknew_ParloAPI::SetBody(const std::string& value) { Store(body_, value); }

// Posts the message as form fields and leaves the outcome in replyText_, statusCode_ and
// statusText_. Address, token, type, phone and body must be set before the call.
void Tmknew_ParloAPI::SendMessage() {
    net::TIdHTTP http;
    http.Request().Clear();
    http.Request().CustomHeaders.Clear();
    http.Request().CustomHeaders.AddValue("Content-Type", "text/html");
    ApplyTlsTrust(http);
    http.SetHandleRedirects(true);
    http.AddSecret(token_);

    // The plus sign is removed and the result stored back, so Phone itself changes for the caller:
    // +700 is 700 afterwards.
    std::string phone;
    for (char c : phone_)
        if (c != '+') phone.push_back(c);
    SetPhone(phone);

    // The body is converted to Windows-1251 for sending, while requestText_ below keeps it in
    // UTF-8 for reading.
    const std::vector<std::string> fields = {"body=" + rtl::Utf8ToCp1251(body_), "phone=" + phone_,
                                             "token=" + token_, "msgtype=" + DecimalText(msgType_)};
    requestText_ = "body=" + body_ + "\r\nphone=" + phone_ + "\r\ntoken=" + token_ +
                   "\r\nmsgtype=" + DecimalText(msgType_) + "\r\n";
    // Cleared before the post, so a failed send does not leave the reply of the previous message.
    replyText_.clear();
    try {
        http.PostForm(urlApi_, fields);
        const std::string reply = DecodeReplyText(http.Response().Body, http.Response().ContentType);
        {
            // The file gets the bytes as received, before decoding, and binary mode keeps their
            // line breaks. Each reply replaces the last one. A stream that cannot open the file
            // does not throw by default, so the send still completes. The inner block closes the
            // file before the results are stored.
            std::ofstream out(os::MapPath(kReplyFile), std::ios::binary | std::ios::trunc);
            out << http.Response().Body;
        }
        replyText_ = reply;
        statusCode_ = http.ResponseCode();
        statusText_ = http.ResponseText();
    } catch (const net::EIdHTTPProtocolException& e) {
        // Code and text are stored before the possible rethrow, so a caller that catches the
        // exception can still read them.
        statusCode_ = http.ResponseCode();
        statusText_ = http.ResponseText();
        // Integer division picks the class of the code: 302 gives 3 and ends quietly with an empty
        // reply text, 404 gives 4 and goes on to the caller.
        if (e.ErrorCode() / 100 != 3) throw;
    }
}

} // namespace common
