/*
 * Answers each HTTP request with an HTML page: the one stored for its path or, failing that, a
 * page that echoes the request back. The constructor hands Answer to HttpPeer as its handler, and
 * Answer checks the key first, then the stored pages, then chooses between the JSON-RPC echo and
 * the plain one. A small scanner cuts the RPC members out of the body as raw text, without
 * building a JSON tree. The key and the pages share pagesMutex_, so a test may change them while
 * requests are being served.
 */
#include "net/ClinicWebPeer.h"

#include <cctype>

namespace netpeer {
namespace {

std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

std::size_t SkipBlanks(const std::string& s, std::size_t at) {
    while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
    return at;
}

// The end of the JSON value that starts at `at` (strings, objects and arrays balanced).
std::size_t ValueEnd(const std::string& s, std::size_t at) {
    if (at >= s.size()) return at;
    if (s[at] == '"') {
        for (std::size_t i = at + 1; i < s.size(); ++i) {
            // Steps over the character after a backslash, so an escaped quote does not end the
            // string.
            if (s[i] == '\\') ++i;
            else if (s[i] == '"') return i + 1;
        }
        return s.size();
    }
    if (s[at] == '{' || s[at] == '[') {
        int depth = 0;
        for (std::size_t i = at; i < s.size(); ++i) {
            char c = s[i];
            if (c == '"') {
                // A string is skipped whole so that brackets inside it do not count towards depth.
                // The -1 leaves i on the closing quote, and the loop's ++i then moves past it.
                i = ValueEnd(s, i) - 1;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (--depth == 0) return i + 1;
            }
        }
        return s.size();
    }
    // A bare value (number, true, null) runs to the next comma or closing bracket, less trailing
    // blanks: for "7 }" the end is just after the 7.
    std::size_t i = at;
    while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ']') ++i;
    while (i > at && std::isspace(static_cast<unsigned char>(s[i - 1]))) --i;
    return i;
}

// The raw JSON text of a member of the top-level object.
std::string Member(const std::string& json, const std::string& name) {
    std::size_t at = SkipBlanks(json, 0);
    if (at >= json.size() || json[at] != '{') return std::string();
    ++at;
    while (at < json.size()) {
        at = SkipBlanks(json, at);
        if (at >= json.size() || json[at] != '"') return std::string();
        std::size_t keyEnd = ValueEnd(json, at);
        // Drops both quotes: in {"id":7} the key starts at 1 and keyEnd is 5, so two characters
        // from position 2 give id.
        std::string key = json.substr(at + 1, keyEnd - at - 2);
        at = SkipBlanks(json, keyEnd);
        if (at >= json.size() || json[at] != ':') return std::string();
        at = SkipBlanks(json, at + 1);
        // Nested values are skipped as a whole, so {"params":{"id":1},"id":2} yields 2 for "id".
        std::size_t end = ValueEnd(json, at);
        if (key == name) return json.substr(at, end - at);
        at = SkipBlanks(json, end);
        if (at < json.size() && json[at] == ',') ++at;
        else break;
    }
    return std::string();
}

std::string Unquote(const std::string& v) {
    // Escapes inside the string stay as written; a value without quotes, such as a numeric id,
    // passes through unchanged.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
    return v;
}

} // namespace

// With a handler installed HttpPeer no longer consults its queue or default reply, so Enqueue and
// SetDefault have no effect on this peer.
ClinicWebPeer::ClinicWebPeer(bool tls) : HttpPeer(tls) {
    SetHandler([this](const RecordedRequest& request) { return Answer(request); });
}

void ClinicWebPeer::SetAuthorization(std::string key) {
    std::lock_guard lock(pagesMutex_);
    authorization_ = std::move(key);
}

void ClinicWebPeer::SetPage(const std::string& path, std::string html) {
    std::lock_guard lock(pagesMutex_);
    pages_[path] = std::move(html);
}

ClinicWebPeer::RpcCall ClinicWebPeer::ReadRpc(const std::string& json) {
    RpcCall call;
    call.Method = Unquote(Member(json, "method"));
    call.Id = Unquote(Member(json, "id"));
    call.Params = Member(json, "params");
    return call;
}

// Takes pagesMutex_ itself, so it must not be called with that mutex held; Answer calls it before
// its own locked block.
bool ClinicWebPeer::Authorized(const RecordedRequest& request) const {
    std::lock_guard lock(pagesMutex_);
    return authorization_.empty() || request.Header("Authorization") == authorization_;
}

ScriptedReply ClinicWebPeer::Denied() {
    ScriptedReply denied =
        ScriptedReply::WithStatus(401, "Unauthorized", "<!DOCTYPE html><html><body>Нет доступа</body></html>");
    denied.Headers.push_back({"Content-Type", "text/html; charset=utf-8"});
    return denied;
}

ScriptedReply ClinicWebPeer::Answer(const RecordedRequest& request) {
    // Without a '?' find returns npos and the whole target is the path; "/a?x=1" looks up "/a".
    std::string path = request.Target.substr(0, request.Target.find('?'));
    std::string page;
    if (!Authorized(request)) return Denied();
    {
        std::lock_guard lock(pagesMutex_);
        auto found = pages_.find(path);
        if (found != pages_.end()) page = found->second;
    }
    // A page set to an empty string counts as not set, and the request is echoed instead.
    if (page.empty()) {
        bool isPost = request.Method == "POST" || request.Method == "post";
        // A substring test, so "application/json; charset=utf-8" matches too; the comparison is
        // case-sensitive.
        if (isPost && request.Header("Content-Type").find("json") != std::string::npos) {
            RpcCall call = ReadRpc(request.Body);
            page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><h1 id=\"method\">" +
                   Escape(call.Method) + "</h1><p id=\"rpc-id\">" + Escape(call.Id) + "</p><pre id=\"params\">" +
                   Escape(call.Params) + "</pre></body></html>";
        } else {
            page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><h1 id=\"path\">" +
                   Escape(request.Target) + "</h1><pre id=\"body\">" + Escape(request.Body) + "</pre></body></html>";
        }
    }
    return ScriptedReply::Ok(page, "text/html; charset=utf-8");
}

} // namespace netpeer
