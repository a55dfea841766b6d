#pragma once
// A loopback HTTP(S) server for tests: records every request byte for byte and answers with scripted
// replies (status, headers, body, a delay before answering, redirects).

#include "net/LoopbackServer.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace netpeer {

struct RecordedRequest {
    // The request exactly as received: request line, header lines and body.
    std::string Raw;
    std::string Method;
    std::string Target; // path and query as sent
    std::string Version;
    std::vector<std::pair<std::string, std::string>> Headers; // in the order received
    std::string Body;
    bool Tls = false;

    // The value of the first header of that name (case-insensitive); empty when missing.
    std::string Header(const std::string& name) const;
    std::vector<std::string> HeaderNames() const;
};

struct ScriptedReply {
    int Status = 200;
    std::string Reason = "OK";
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    // Milliseconds to wait before the reply (cut short when the peer stops).
    int DelayMs = 0;
    // Close the connection instead of answering.
    bool Drop = false;

    static ScriptedReply Ok(std::string body, std::string contentType = "text/plain");
    static ScriptedReply WithStatus(int status, std::string reason, std::string body = {});
    static ScriptedReply Redirect(int status, std::string location);
};

class HttpPeer : public LoopbackServer {
public:
    explicit HttpPeer(bool tls = false);
    ~HttpPeer() override;

    // "http://127.0.0.1:<port>" + path (https when TLS).
    std::string Url(const std::string& path = "/") const;
    // Replies used in order, one per request; when none is left, the default reply (200 "OK", empty).
    void Enqueue(ScriptedReply reply);
    void SetDefault(ScriptedReply reply);
    // A handler that decides the reply from the request (takes precedence over the queue). It runs on the
    // connection's thread.
    void SetHandler(std::function<ScriptedReply(const RecordedRequest&)> handler);

    std::vector<RecordedRequest> Requests() const;
    std::size_t RequestCount() const;
    // For clients that run on another thread: waits until count requests have arrived (true) or
    // timeoutMs has passed (false).
    bool WaitForRequests(std::size_t count, int timeoutMs = 10000) const;

private:
    void Serve(PeerConnection& connection);
    ScriptedReply Next(const RecordedRequest& request);

    bool tls_;
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::deque<ScriptedReply> queue_;
    ScriptedReply default_;
    std::function<ScriptedReply(const RecordedRequest&)> handler_;
    std::vector<RecordedRequest> requests_;
};

} // namespace netpeer
