/*
 * Reads HTTP requests off a connection, records them and writes back the reply chosen for each.
 * Serve parses a request and passes it to Next, which stores it, wakes WaitForRequests and takes
 * the reply from the handler, the queue or the default, in that order. Serve then applies the
 * delay or drop and sends the rest. The log, queue, default reply and handler are shared between
 * connection and test threads under mutex_.
 */
#include "net/HttpPeer.h"

#include <chrono>
#include <strings.h>

namespace netpeer {

std::string RecordedRequest::Header(const std::string& name) const {
    for (const auto& [n, v] : Headers)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
    return {};
}

std::vector<std::string> RecordedRequest::HeaderNames() const {
    std::vector<std::string> names;
    for (const auto& h : Headers)
        names.push_back(h.first);
    return names;
}

ScriptedReply ScriptedReply::Ok(std::string body, std::string contentType) {
    ScriptedReply r;
    r.Body = std::move(body);
    r.Headers.push_back({"Content-Type", std::move(contentType)});
    return r;
}

ScriptedReply ScriptedReply::WithStatus(int status, std::string reason, std::string body) {
    ScriptedReply r;
    r.Status = status;
    r.Reason = std::move(reason);
    r.Body = std::move(body);
    return r;
}

ScriptedReply ScriptedReply::Redirect(int status, std::string location) {
    ScriptedReply r;
    r.Status = status;
    r.Reason = status == 301 ? "Moved Permanently" : status == 303 ? "See Other" : "Found";
    // An empty location gives a redirect without a Location header.
    if (!location.empty()) r.Headers.push_back({"Location", std::move(location)});
    return r;
}

HttpPeer::HttpPeer(bool tls) : tls_(tls) {
    Start([this](PeerConnection& c) { Serve(c); }, tls);
}

HttpPeer::~HttpPeer() {
    // Stops the server before the members that Serve and Next use are destroyed.
    Stop();
}

std::string HttpPeer::Url(const std::string& path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(Port()) + path;
}

void HttpPeer::Enqueue(ScriptedReply reply) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(reply));
}

void HttpPeer::SetDefault(ScriptedReply reply) {
    std::lock_guard lock(mutex_);
    default_ = std::move(reply);
}

void HttpPeer::SetHandler(std::function<ScriptedReply(const RecordedRequest&)> handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

std::vector<RecordedRequest> HttpPeer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t HttpPeer::RequestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

ScriptedReply HttpPeer::Next(const RecordedRequest& request) {
    std::function<ScriptedReply(const RecordedRequest&)> handler;
    ScriptedReply reply;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        // The handler is copied and called after the lock is released, so it may itself call
        // Requests or Enqueue without locking mutex_ twice.
        handler = handler_;
        if (!handler) {
            if (queue_.empty()) {
                reply = default_;
            } else {
                reply = std::move(queue_.front());
                queue_.pop_front();
            }
        }
    }
    arrived_.notify_all();
    return handler ? handler(request) : reply;
}

bool HttpPeer::WaitForRequests(std::size_t count, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    // Returns at once if enough requests are already recorded; the predicate also guards against
    // spurious wake-ups.
    return arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return requests_.size() >= count; });
}

void HttpPeer::Serve(PeerConnection& connection) {
    // Keep-alive: several requests per connection, bounded.
    for (int n = 0; n < 100; ++n) {
        RecordedRequest request;
        request.Tls = connection.IsTls();
        std::string line;
        if (!connection.ReadLine(line)) return;
        request.Raw = line + "\r\n";
        // The target lies between the first and the last space, so "GET /a b HTTP/1.1" gives "/a
        // b". With fewer than two spaces the connection is closed and nothing is recorded.
        std::size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
        if (sp1 == std::string::npos || sp2 == sp1) return;
        request.Method = line.substr(0, sp1);
        request.Target = line.substr(sp1 + 1, sp2 - sp1 - 1);
        request.Version = line.substr(sp2 + 1);
        for (int h = 0; h < 200; ++h) {
            if (!connection.ReadLine(line)) return;
            request.Raw += line + "\r\n";
            if (line.empty()) break;
            std::size_t colon = line.find(':');
            // A line without a colon stays in Raw but adds no entry to Headers.
            if (colon == std::string::npos) continue;
            std::size_t v = colon + 1;
            while (v < line.size() && line[v] == ' ')
                ++v;
            request.Headers.push_back({line.substr(0, colon), line.substr(v)});
        }
        std::string length = request.Header("Content-Length");
        if (!length.empty()) {
            std::size_t n = std::stoul(length);
            // Bodies over 64 MiB (64 * 1048576 bytes) are refused before reading, by closing the
            // connection.
            if (n > (64u << 20) || !connection.ReadExact(n, request.Body)) return;
        } else if (strcasecmp(request.Header("Transfer-Encoding").c_str(), "chunked") == 0) {
            for (int chunk = 0; chunk < 100000; ++chunk) {
                if (!connection.ReadLine(line)) return;
                request.Raw += line + "\r\n";
                // Chunk sizes are hexadecimal, "1a" being 26; stoul stops at the first other
                // character, so an extension after ';' is ignored.
                std::size_t size = std::stoul(line, nullptr, 16);
                std::string data;
                if (size > 0 && !connection.ReadExact(size, data)) return;
                request.Body += data;
                request.Raw += data;
                // Consumes the line break that follows the chunk data; left unread, it would be
                // taken for the next size line.
                if (!connection.ReadLine(line)) return;
                request.Raw += "\r\n";
                if (size == 0) break;
            }
        }
        // A chunked body went into Raw piece by piece above, so only a body with Content-Length is
        // added here.
        if (length.size()) request.Raw += request.Body;

        // The request is recorded before any delay, so a test can see it in WaitForRequests while
        // the client is still waiting. Dropped requests are recorded too.
        ScriptedReply reply = Next(request);
        if (reply.DelayMs > 0) connection.Pause(reply.DelayMs);
        if (reply.Drop || Stopping().load()) return;
        std::string out = "HTTP/1.1 " + std::to_string(reply.Status) + " " + reply.Reason + "\r\n";
        bool hasLength = false;
        for (const auto& [name, value] : reply.Headers) {
            out += name + ": " + value + "\r\n";
            if (strcasecmp(name.c_str(), "Content-Length") == 0) hasLength = true;
        }
        // A Content-Length set by the script is sent as it is, even if it differs from the body;
        // otherwise the real size lets a keep-alive client find the end of the reply.
        if (!hasLength) out += "Content-Length: " + std::to_string(reply.Body.size()) + "\r\n";
        out += "\r\n" + reply.Body;
        if (!connection.Write(out)) return;
        if (strcasecmp(request.Header("Connection").c_str(), "close") == 0 || request.Version == "HTTP/1.0")
            return;
    }
}

} // namespace netpeer
