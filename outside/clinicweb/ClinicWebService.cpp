/*
 * Answers the HTTP requests of a local clinic web service and keeps a log of them. The constructor
 * hands Serve to the base peer as its handler; Serve turns each request into a Call, picks the
 * reply by path, key and JSON-RPC method, then logs the call with the status answered. The setters
 * change what later requests get, and logMutex_ guards these settings together with the log. That
 * mutex is not recursive, so Log and Database must be called without holding it.
 */
#include "outside/clinicweb/ClinicWebService.h"

#include "rtl/Encoding.h"

namespace outside {
namespace {

// Works in one pass over the input, so the "&" of an entity just written is not escaped again:
// "a<b&c" gives "a&lt;b&amp;c". The bytes of multi-byte UTF-8 characters match no case and pass
// unchanged.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// Returns the text with its surrounding quotes, ready to be put in as a JSON value: A"1 becomes
// "A\"1".
std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The bytes decide, not a charset header: a body that is valid UTF-8 stays as it is, and any other
// is read as Windows-1251. Plain ASCII is the same in both.
std::string AsUtf8(const std::string& body) {
    return rtl::IsValidUtf8(body) ? body : rtl::Cp1251ToUtf8(body);
}

std::string Page(const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>";
}

netpeer::ScriptedReply Html(int status, const std::string& body) {
    netpeer::ScriptedReply reply = status == 200 ? netpeer::ScriptedReply::Ok(Page(body), "text/html; charset=utf-8")
                                                 : netpeer::ScriptedReply::WithStatus(status, "Not Found", Page(body));
    // Ok was given the content type as an argument, WithStatus was not, so the header is added
    // here.
    if (status != 200) reply.Headers.push_back({"Content-Type", "text/html; charset=utf-8"});
    return reply;
}

bool IsPost(const std::string& method) { return method == "POST" || method == "post"; }

} // namespace

TClinicWebService::TClinicWebService(bool tls) : netpeer::ClinicWebPeer(tls) {
    SetHandler([this](const netpeer::RecordedRequest& request) { return Serve(request); });
}

// Stops the serving while the log and its mutex still exist. The base's destructor runs only after
// these members are gone, and the handler uses them through "this".
TClinicWebService::~TClinicWebService() { Stop(); }

std::vector<TClinicWebService::Call> TClinicWebService::Log() const {
    std::lock_guard lock(logMutex_);
    return log_;
}

// Filters the copy that Log returns, so the lock is taken inside Log and must not be taken here
// too.
std::vector<TClinicWebService::Call> TClinicWebService::CallsTo(const std::string& path) const {
    std::vector<Call> calls;
    for (auto& c : Log())
        if (c.Path == path) calls.push_back(c);
    return calls;
}

// Empties the log only: linkCount_ goes on, so link ids are not given out twice after a clear.
void TClinicWebService::ClearLog() {
    std::lock_guard lock(logMutex_);
    log_.clear();
}

void TClinicWebService::SetDatabase(std::string path) {
    std::lock_guard lock(logMutex_);
    database_ = std::move(path);
}

std::string TClinicWebService::Database() const {
    std::lock_guard lock(logMutex_);
    return database_;
}

// The flag waits for a "bills.details" or "bills.prepay" request answered from the database; other
// requests to /bills leave it set.
void TClinicWebService::DropNextBillsReply() {
    std::lock_guard lock(logMutex_);
    dropNextBills_ = true;
}

// Spent by the same requests as the drop flag. When both are set, this status replaces the whole
// reply, and both settings are cleared.
void TClinicWebService::AnswerNextBillsWith(int status) {
    std::lock_guard lock(logMutex_);
    nextBillsStatus_ = status;
}

// Used up by the next link request that is given an id; one answered with an error or a status
// leaves it waiting. An empty id means the numbered ones.
void TClinicWebService::SetNextLinkId(std::string id) {
    std::lock_guard lock(logMutex_);
    nextLinkId_ = std::move(id);
}

void TClinicWebService::SetLinkError(int code) {
    std::lock_guard lock(logMutex_);
    linkError_ = code;
}

// Checked before the link error, so with both set the status is what the client gets.
void TClinicWebService::SetLinkStatus(int status) {
    std::lock_guard lock(logMutex_);
    linkStatus_ = status;
}

// Finds whole names only, and the first match wins. In "a=1&id=5&b=2" the name "id" is found at 4,
// its value runs from 7 up to the "&" at 8, giving "5". The value is returned undecoded, and a
// missing name gives the same empty text as an empty value.
std::string TClinicWebService::ParameterOf(const std::string& text, const std::string& name) {
    const std::string key = name + "=";
    std::size_t at = 0;
    while ((at = text.find(key, at)) != std::string::npos) {
        if (at == 0 || text[at - 1] == '&' || text[at - 1] == '?') {
            std::size_t begin = at + key.size();
            std::size_t end = text.find('&', begin);
            return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        }
        // The match was the tail of a longer name; without this step find would return the same
        // position for ever.
        at += key.size();
    }
    return {};
}

// A small stand-in of the browser HTML editor: CKEDITOR.replace makes a text area the editor
// (instances.<area id>), getData gives its text, setData sets it, insertText puts a text at the caret.
const char* const kEditorScript = R"(window.CKEDITOR = (function () {
  function Editor(area) { this.area = area; this.mode = 'wysiwyg'; }
  Editor.prototype.getData = function () { return this.area.value; };
  Editor.prototype.setData = function (text) { this.area.value = text; };
  Editor.prototype.insertText = function (text) {
    var a = this.area, s = a.selectionStart, e = a.selectionEnd;
    if (typeof s !== 'number') { a.value += text; return; }
    a.value = a.value.slice(0, s) + text + a.value.slice(e);
    a.selectionStart = a.selectionEnd = s + text.length;
  };
  Editor.prototype.execCommand = function () { return true; };
  var api = { instances: {} };
  api.replace = function (name) {
    var area = document.getElementsByName(name)[0] || document.getElementById(name);
    if (!area) return null;
    var editor = new Editor(area);
    api.instances[area.id || name] = editor;
    return editor;
  };
  return api;
})();
)";

netpeer::ScriptedReply TClinicWebService::Serve(const netpeer::RecordedRequest& request) {
    Call call;
    call.HttpMethod = request.Method;
    const std::size_t q = request.Target.find('?');
    // Without a "?" q is npos, and substr then takes the whole target.
    call.Path = request.Target.substr(0, q);
    if (q != std::string::npos) call.Query = request.Target.substr(q + 1);
    call.Headers = request.Headers;
    // Converted before ReadRpc sees it, so the method, id and params in the log are UTF-8 as well.
    call.Body = AsUtf8(request.Body);
    // JSON-RPC by its content type, or by its body (clients that post JSON as a form, as Indy's do)
    const bool rpc = IsPost(request.Method) && (request.Header("Content-Type").find("json") != std::string::npos ||
                                                !ReadRpc(call.Body).Method.empty());
    if (rpc) {
        const RpcCall read = ReadRpc(call.Body);
        call.RpcMethod = read.Method;
        call.RpcId = read.Id;
        call.Params = read.Params;
    }

    netpeer::ScriptedReply reply;
    if (call.Path == "/ckeditor/ckeditor.js") {
        reply = netpeer::ScriptedReply::Ok(kEditorScript, "application/javascript; charset=utf-8");
    } else if (!Authorized(request)) {
        reply = Denied();
    } else if (rpc && call.Path == "/bills" && !Database().empty() &&
               (call.RpcMethod == "bills.details" || call.RpcMethod == "bills.prepay")) {
        // The request is served in full before the drop flag and the status are looked at, so a
        // client that gets no proper answer may repeat a request already acted on. The lock comes
        // after BillsReply, which keeps other requests from waiting on it.
        reply = netpeer::ScriptedReply::Ok(BillsReply(call), "application/json; charset=utf-8");
        std::lock_guard lock(logMutex_);
        reply.Drop = dropNextBills_;
        dropNextBills_ = false;
        if (nextBillsStatus_ != 0) reply = netpeer::ScriptedReply::WithStatus(nextBillsStatus_, "Bad Gateway");
        nextBillsStatus_ = 0;
    } else if (rpc && call.Path == "/rpc" && call.RpcMethod == "stock.receipt_invoice.markcode.add") {
        // Has to stand before the general /rpc branch, which would answer this method with an HTML
        // page.
        reply = netpeer::ScriptedReply::Ok(MarkCodeReply(call), "application/json; charset=utf-8");
    } else if (rpc && (call.Path == "/rpc" || call.Path == "/bills")) {
        // Stays empty for methods without a printed part; "bills.details" and "bills.prepay" also
        // come here when no database is set.
        std::string bill;
        if (call.RpcMethod == "billprint") bill = BillPrintHtml(call);
        if (call.RpcMethod == "create.summary.report" || call.RpcMethod == "print.summary.report")
            bill = SummaryReportHtml(call);
        if (call.RpcMethod == "stock.document.print") bill = StockDocumentHtml(call);
        // Texts from the request are escaped, while bill is markup already and goes in as it is.
        reply = Html(200, "<p id=\"path\">" + Escape(call.Path) + "</p><h1 id=\"method\">" + Escape(call.RpcMethod) +
                              "</h1><p id=\"rpc-id\">" + Escape(call.RpcId) + "</p><pre id=\"params\">" +
                              Escape(call.Params) + "</pre>" + bill);
    } else if (rpc && (call.Path == "/link" || call.Path == "/doclink")) {
        // Held for the whole branch, so two link requests at once cannot take the same number or
        // the same set id.
        std::lock_guard lock(logMutex_);
        if (linkStatus_ != 0) {
            reply = netpeer::ScriptedReply::WithStatus(linkStatus_, "Error");
        } else if (linkError_ != 0) {
            reply = netpeer::ScriptedReply::Ok("{\"jsonrpc\": \"2.0\", \"error\": {\"code\": " + std::to_string(linkError_) +
                                                   ", \"message\": \"link refused\"}, \"id\": " + JsonString(call.RpcId) + "}",
                                               "application/json");
        } else {
            // A set id does not raise the counter: after "7A0C" the first numbered id is still
            // "LNK-1". Storing it in the call puts it in the log too.
            call.LinkId = nextLinkId_.empty() ? "LNK-" + std::to_string(++linkCount_) : nextLinkId_;
            nextLinkId_.clear();
            reply = netpeer::ScriptedReply::Ok("{\"jsonrpc\": \"2.0\", \"result\": {\"id\": " + JsonString(call.LinkId) +
                                                   "}, \"id\": " + JsonString(call.RpcId) + "}",
                                               "application/json");
        }
    } else if (call.Path == "/v10/recom/edit" || call.Path == "/v10/recom/sample") {
        // The query goes first; the body is searched only when the query has no value.
        std::string code = ParameterOf(call.Query, "gl-docum-code");
        if (code.empty()) code = ParameterOf(call.Body, "gl-docum-code");
        const char* title = call.Path == "/v10/recom/edit" ? "Рекомендации: редактирование" : "Шаблон рекомендаций";
        reply = Html(200, "<p id=\"path\">" + Escape(call.Path) + "</p><h1 id=\"page\">" + title +
                              "</h1><p id=\"gl-docum-code\">" + Escape(code) + "</p>");
    } else if (call.Path == "/dc" || call.Path == "/doc") {
        reply = Html(200, "<p id=\"path\">" + Escape(call.Path) + "</p><h1 id=\"link\">" +
                              Escape(ParameterOf(call.Query, "id")) + "</h1>");
    } else if (call.Path == "/rpc" || call.Path == "/bills" || call.Path == "/link" || call.Path == "/doclink") {
        // Reached only by requests that are not JSON-RPC, as the branches above take the others on
        // these four paths.
        reply = Html(404, "<h1 id=\"error\">JSON-RPC expected</h1>");
    } else {
        reply = Answer(request); // the peer's own pages, or the page naming the path and the body
    }
    call.Status = reply.Status;
    {
        // Logged before the reply is returned, so a client that has its answer finds the call in
        // the log. Refused requests and dropped replies are logged too. The branches' own locks
        // have ended by here.
        std::lock_guard lock(logMutex_);
        log_.push_back(call);
    }
    return reply;
}

} // namespace outside
