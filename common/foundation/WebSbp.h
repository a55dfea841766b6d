#pragma once
// The fast-payment and payment-link clients: the JSON client base with the URL and key of their own
// service, read from the database before each exchange, and a JSON-RPC request builder of their own.
//
//   Tmknew_ConnectWebSBP   exec dbo.prsys_kiosk_sbp_getConnectionData;      "dsfgvcsxrfgq1"
//   Tmknew_ConnectWebLink  exec dbo.prsys_kiosk_weblink_getConnectionData;  "dsfgvcsxrfgq1"
//
// LoadSettings gives the connection data the remote server of the client's own worker, reads it and
// takes UrlApi as ServerUrl and ApiKey as the "Authorization" value; "User-Id" stays as the host set it.

#include "common/foundation/JetApi.h"

namespace common {

class Tmknew_ConnectWebSBP : public Tmknew_ConnectData {
public:
    using Tmknew_ConnectData::Tmknew_ConnectData;
    void LoadConnectData() override;
};

class Tmknew_ConnectWebLink : public Tmknew_ConnectData {
public:
    using Tmknew_ConnectData::Tmknew_ConnectData;
    void LoadConnectData() override;
};

class Tmknew_WebSBP : public Tmknew_ControlServer {
public:
    explicit Tmknew_WebSBP(vcl::TComponent* owner);
    ~Tmknew_WebSBP() override;
    Tmknew_ConnectData& ConnectData() { return *connectData_; }
    Tmknew_JsonRpc& Rpc() { return *rpc_; }
    void LoadSettings() override;

private:
    Tmknew_ConnectData* connectData_;
    Tmknew_JsonRpc* rpc_;
};

class Tmknew_WebLink : public Tmknew_ControlServer {
public:
    explicit Tmknew_WebLink(vcl::TComponent* owner);
    ~Tmknew_WebLink() override;
    Tmknew_ConnectData& ConnectData() { return *connectData_; }
    Tmknew_JsonRpc& Rpc() { return *rpc_; }
    void LoadSettings() override;

private:
    Tmknew_ConnectData* connectData_;
    Tmknew_JsonRpc* rpc_;
};

} // namespace common
