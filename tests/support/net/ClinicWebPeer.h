#pragma once
// A loopback stand-in of the local clinic web service for tests: pages by GET (the path and the
// request's body listed in the page) and JSON-RPC 2.0 by POST (an HTML page naming the method, its id and
// its parameters). Every request is recorded with its headers (HttpPeer::Requests). With an
// authorization key set, a request without that "Authorization" value gets 401 and a page saying so.

#include "net/HttpPeer.h"

#include <map>
#include <string>

namespace netpeer {

class ClinicWebPeer : public HttpPeer {
public:
    explicit ClinicWebPeer(bool tls = false);

    void SetAuthorization(std::string key);
    // A page of its own for a path (GET or POST), served as text/html; charset=utf-8.
    void SetPage(const std::string& path, std::string html);

    // The parts of a JSON-RPC request as the peer read them (empty when absent).
    struct RpcCall {
        std::string Method;
        std::string Id;
        std::string Params; // the JSON text of "params"
    };
    static RpcCall ReadRpc(const std::string& json);

protected:
    // The reply described above (a stand-in built on the peer answers its other paths with it).
    ScriptedReply Answer(const RecordedRequest& request);
    // False when a key is set and the request does not carry it.
    bool Authorized(const RecordedRequest& request) const;
    static ScriptedReply Denied();

private:

    mutable std::mutex pagesMutex_;
    std::string authorization_;
    std::map<std::string, std::string> pages_;
};

} // namespace netpeer
