#pragma once
// The JSON web service clients of the desktop modules.
//
// Tmknew_ControlServer posts a JSON text to ServerUrl + Path with the headers "Authorization" (ApiKey),
// "Content-Type: application/json" and "User-Id" (UserId), a header with an empty value left out, keeps
// the reply in ResponseLines, logs both to "c:\corvalt\logs\_control_serv_api.log" and, with ParseErrors
// on, hands the reply to dbo.prsys_ctlServer_parserErrorDataFromJSON for its error code. Tmknew_JsonRpc
// builds the JSON-RPC 2.0 envelope the local clinic web service reads. Tmknew_HTTP posts the bill
// requests and hands the replies to dbo.prsys_universal_readDataFromJSON, which makes a result set of
// them. Tmknew_ConnectData reads the URL and key of an outside service from the database;
// Tmknew_ParloAPI posts one WhatsApp message to the messenger gateway as an HTML form.
//
// Replies go to the database as the Base64 of their Windows-1251 bytes (CR LF after every 76
// characters). Certificates are verified (WebTls.h). Keys and tokens travel in headers and form fields
// and never reach a log. Every request runs on the calling thread with an HTTP client of its own.

#include "rtl/TStringList.h"
#include "vcl/Classes.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
}

namespace common {

class TmySQL_Work;
class TmkHistoryLogs;

// The text of a parameter of cfg_menuparametrs_configsettings: the batch
// "exec dbo.prsys_getParametrFrom_configsettings" under "clmenuParams1"; collected errors are offered to
// the user; reading the result raises when it has no row.
std::string ReadConfigSettingsParameter(TmySQL_Work& worker, const std::string& parameterGuid);

// The configuration parameters of the local clinic web service: its base URL, its key, and the public
// address of the links it hands out.
constexpr const char* kServiceUrlParameter = "E51BF1A1-3F07-4E5E-A020-8ADABB4D0DE9";
constexpr const char* kServiceKeyParameter = "DCE6FF4B-2846-41AF-95B4-11CD1DF50843";
constexpr const char* kPublicLinkParameter = "6CD9DEB9-2B53-4763-9AC2-7971949A32B4";

// A reply body as text: Windows-1251 when the reply says so or is not UTF-8, else UTF-8 as it is.
std::string DecodeReplyText(const std::string& body, const std::string& contentType);

// The Base64 of the Windows-1251 form of a text, CR LF after every 76 characters.
std::string ReplyToBase64(const std::string& text);

class Tmknew_ControlServer : public vcl::TComponent {
public:
    static constexpr int kDefaultTimeout = 1500; // ms

    explicit Tmknew_ControlServer(vcl::TComponent* owner);
    ~Tmknew_ControlServer() override;

    rtl::TStringList& ResponseLines() { return responseLines_; }
    const std::string& ServerUrl() const { return serverUrl_; }
    void SetServerUrl(const std::string& value);
    const std::string& ApiKey() const { return apiKey_; }
    void SetApiKey(const std::string& value);
    const std::string& UserId() const { return userId_; }
    void SetUserId(const std::string& value);
    bool ParseErrors() const { return parseErrors_; }
    void SetParseErrors(bool value);
    bool DebugMode() const { return debugMode_; }
    void SetDebugMode(bool value);
    int ConnectTimeout() const { return connectTimeout_; }
    void SetConnectTimeout(int ms);
    int ReadTimeout() const { return readTimeout_; }
    void SetReadTimeout(int ms);
    const std::string& Path() const { return path_; }
    void SetPath(const std::string& value);
    int StatusCode() const { return statusCode_; }
    void SetStatusCode(int value);
    TmySQL_Work& Worker() { return *worker_; }
    TmkHistoryLogs& Log() { return *log_; }

    std::string GetResponseText() const { return responseLines_.Text(); }
    // dbo.fnsys_admin_configData of the parameter; empty when the batch fails.
    std::string GetConfigData(const std::string& parameterGuid);
    // The "ErrCode" the database finds in a reply; -100 when it cannot be read.
    int ParseErrorReply(const std::string& reply);

    // ServerUrl, ApiKey and UserId from dbo.prsys_admin_load_SettingsForControlServer; no row leaves them.
    virtual void LoadSettings();
    // Posts the JSON text (see the header comment). An HTTP error status sets StatusCode, is shown
    // ("prsys_Http_Send Ошибка ответа " + code) and logged; network failures raise to the caller.
    virtual void PostJson(const std::string& json);

private:
    rtl::TStringList responseLines_;
    std::string serverUrl_;
    std::string apiKey_;
    std::string userId_;
    bool parseErrors_ = true;
    bool debugMode_ = false;
    int connectTimeout_ = kDefaultTimeout;
    int readTimeout_ = kDefaultTimeout;
    std::string path_;
    int statusCode_ = 0;
    TmySQL_Work* worker_;
    TmkHistoryLogs* log_;
};

class Tmknew_JsonRpc : public vcl::TComponent {
public:
    explicit Tmknew_JsonRpc(vcl::TComponent* owner);
    ~Tmknew_JsonRpc() override;

    const std::string& Params() const { return params_; }
    void SetParams(const std::string& value);
    const std::string& Method() const { return method_; }
    void SetMethod(const std::string& value);
    const std::string& Id() const { return id_; }
    void SetId(const std::string& value);

    // Id without "{" and "}".
    std::string GetBareId() const;
    // Six lines, each ended by CR LF: "{", "\"jsonrpc\": \"2.0\",", "\"method\": \"<Method>\",",
    // "\"params\": <Params>," (Params raw), "\"id\": \"<bare id>\"", "}".
    std::string BuildRequest() const;

private:
    std::string params_;
    std::string method_;
    std::string id_;
};

class Tmknew_HTTP : public vcl::TComponent {
public:
    explicit Tmknew_HTTP(vcl::TComponent* owner);
    ~Tmknew_HTTP() override;

    const std::string& Authorization() const { return authorization_; }
    void SetAuthorization(const std::string& value);
    const std::string& Path() const { return path_; }
    void SetPath(const std::string& value);
    const std::string& BaseUrl() const { return baseUrl_; }
    void SetBaseUrl(const std::string& value);
    int StatusCode() const { return statusCode_; }
    void SetStatusCode(int value);
    rtl::TStringList& ResponseLines() { return responseLines_; }
    TmySQL_Work& Worker() { return *worker_; }

    // BaseUrl and Authorization from the configuration parameters of the local clinic web service.
    void LoadServiceSettings();
    std::string GetConfigParameter(const std::string& parameterGuid);
    // POST of the JSON text (Windows-1251, unchanged) to BaseUrl + Path with "Accept: application/json"
    // and "Authorization". An HTTP error status sets StatusCode, is shown ("Ошибка ответа сервера : " +
    // code) and leaves the error reply in ResponseLines; network failures raise.
    void PostJson(const std::string& json);
    // Runs dbo.prsys_universal_readDataFromJSON of the method and the reply into the caller's dataset.
    void SaveJsonResult(const std::string& methodName, const std::string& reply, data::TClientDataSet& dataSet);

private:
    std::string authorization_;
    std::string path_;
    std::string baseUrl_;
    int statusCode_ = 0;
    rtl::TStringList responseLines_;
    TmySQL_Work* worker_;
};

// The URL and key of an outside service, read from the database. The base reads the messenger
// gateway's pair (dbo.prsys_whatsApp_getConnectionData).
class Tmknew_ConnectData : public vcl::TComponent {
public:
    explicit Tmknew_ConnectData(vcl::TComponent* owner);
    ~Tmknew_ConnectData() override;

    const std::string& UrlApi() const { return urlApi_; }
    void SetUrlApi(const std::string& value);
    const std::string& ApiKey() const { return apiKey_; }
    void SetApiKey(const std::string& value);
    TmySQL_Work& Worker() { return *worker_; }

    // The columns "UrlApi" and "ApiKey" of the procedure's first row; collected errors are offered to the
    // user; no row or column leaves both values as they were.
    virtual void LoadConnectData();

protected:
    void ReadConnectData(const std::string& batch, const std::string& dataSetName);

private:
    std::string urlApi_;
    std::string apiKey_;
    TmySQL_Work* worker_;
};

// One WhatsApp message through the messenger gateway: an HTML form of body (Windows-1251), phone (every
// "+" removed), token and msgtype, posted to UrlApi with the custom header "Content-Type: text/html";
// redirects are followed and a 3xx reply left at the end is not an error. The reply is written to
// "c:\corvalt\logs\result_apiParlo.txt".
class Tmknew_ParloAPI : public vcl::TComponent {
public:
    static constexpr const char* kReplyFile = "c:\\corvalt\\logs\\result_apiParlo.txt";

    explicit Tmknew_ParloAPI(vcl::TComponent* owner);
    ~Tmknew_ParloAPI() override;

    const std::string& Token() const { return token_; }
    void SetToken(const std::string& value);
    const std::string& UrlApi() const { return urlApi_; }
    void SetUrlApi(const std::string& value);
    int MsgType() const { return msgType_; }
    void SetMsgType(int value);
    const std::string& Phone() const { return phone_; }
    void SetPhone(const std::string& value);
    const std::string& Body() const { return body_; }
    void SetBody(const std::string& value);
    int StatusCode() const { return statusCode_; }
    const std::string& StatusText() const { return statusText_; }
    const std::string& ReplyText() const { return replyText_; }
    const std::string& RequestText() const { return requestText_; }

    // Network failures and error statuses other than 3xx raise to the caller.
    void SendMessage();

private:
    std::string token_;
    std::string urlApi_;
    int msgType_ = 1;
    std::string phone_;
    std::string body_;
    int statusCode_ = 0;
    std::string statusText_;
    std::string replyText_;
    std::string requestText_;
};

} // namespace common
