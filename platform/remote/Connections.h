#pragma once
// Client connection components: the "remote-server connection" that the shell hands to the modules, and
// the RemoteServer of client datasets.
//
//   TDCOMConnection   the class by ServerName (ProgID) or ServerGUID (CLSID), optionally on ComputerName;
//                     the activation registry says which host and port serve it.
//   TSocketConnection the same class, at an explicit Host and Port.
//   TLocalConnection  a class served by a RemoteHost of this process, without a socket (tests).
//
// Open connects, presents the installation key and creates the server instance; AppServer() is the
// instance's late-bound face (opening the connection when it is closed). The connection itself is an
// IAppServer that forwards the provider calls to the instance. Close releases the instance. A failure to
// connect raises rtl::EOleException with the reason (host unreachable, class not registered, key refused).
//
// A connection is used by one thread at a time (the calls of its AppServer are serialised all the same).

#include <functional>
#include <memory>
#include <string>

#include "com/Dispatch.h"
#include "remote/IAppServer.h"
#include "remote/Transport.h"

namespace remote {

class RemoteHost;

// Settings of the client side of the process: the installation key and TLS. Set once at start-up from
// the settings file.
struct ClientSettings {
    std::string installationKey;
    TlsOptions tls;
    std::uint32_t maxFrame = 64u * 1024u * 1024u;
};
void SetClientSettings(ClientSettings settings);
ClientSettings GetClientSettings();

// Connects to a class at an endpoint and creates its instance: the late-bound proxy. Raises
// rtl::EOleException with the reason.
com::DispatchPtr ConnectRemote(const Endpoint& at, const std::string& className,
                               const ClientSettings& settings);

class TCustomRemoteServer : public data::IAppServer, public data::TCustomRemoteServer {
public:
    TCustomRemoteServer();
    ~TCustomRemoteServer() override; // closes

    bool Connected() const override { return appServer_ != nullptr; }
    // The RemoteServer face for client datasets: this connection's IAppServer.
    data::IAppServer& GetServer() override { return *this; }
    void SetConnected(bool value);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }

    // Kept for the components' published form; there is no login dialog (OnLogin may supply one).
    bool LoginPrompt() const { return loginPrompt_; }
    void SetLoginPrompt(bool value) { loginPrompt_ = value; }

    // The server instance's late-bound interface; opens the connection when it is closed.
    com::DispatchPtr AppServer();

    std::function<void()> BeforeConnect;
    std::function<void()> AfterConnect;
    std::function<void()> BeforeDisconnect;
    std::function<void()> AfterDisconnect;

    // IAppServer over AppServer().
    rtl::Variant AS_ApplyUpdates(const std::string& providerName, const rtl::Variant& delta, int maxErrors,
                                 int& errorCount, rtl::Variant& ownerData) override;
    rtl::Variant AS_GetRecords(const std::string& providerName, int count, int& recsOut, int options,
                               const std::string& commandText, rtl::Variant& params,
                               rtl::Variant& ownerData) override;
    rtl::Variant AS_DataRequest(const std::string& providerName, const rtl::Variant& data) override;
    rtl::Variant AS_GetProviderNames() override;
    rtl::Variant AS_GetParams(const std::string& providerName, rtl::Variant& ownerData) override;
    rtl::Variant AS_RowRequest(const std::string& providerName, const rtl::Variant& row, int requestType,
                               rtl::Variant& ownerData) override;
    void AS_Execute(const std::string& providerName, const std::string& commandText, rtl::Variant& params,
                    rtl::Variant& ownerData) override;

protected:
    // Makes the connection and returns the instance's proxy; raises with the reason.
    virtual com::DispatchPtr DoConnect() = 0;

private:
    com::DispatchPtr appServer_;
    bool loginPrompt_ = true;
};

class TDCOMConnection : public TCustomRemoteServer {
public:
    const std::string& ServerName() const { return serverName_; }
    void SetServerName(std::string progId);
    const std::string& ServerGUID() const { return serverGuid_; }
    void SetServerGUID(std::string clsid);
    const std::string& ComputerName() const { return computerName_; }
    void SetComputerName(std::string name);

protected:
    com::DispatchPtr DoConnect() override;

private:
    std::string serverName_;
    std::string serverGuid_;
    std::string computerName_;
};

class TSocketConnection : public TCustomRemoteServer {
public:
    const std::string& Host() const { return host_; }
    void SetHost(std::string host);
    int Port() const { return port_; }
    void SetPort(int port);
    // A Unix socket path instead of Host and Port.
    const std::string& SocketPath() const { return socketPath_; }
    void SetSocketPath(std::string path);
    const std::string& ServerName() const { return serverName_; }
    void SetServerName(std::string progId);
    const std::string& ServerGUID() const { return serverGuid_; }
    void SetServerGUID(std::string clsid);

protected:
    com::DispatchPtr DoConnect() override;

private:
    std::string host_ = "127.0.0.1";
    int port_ = 211;
    std::string socketPath_;
    std::string serverName_;
    std::string serverGuid_;
};

class TLocalConnection : public TCustomRemoteServer {
public:
    // The host must outlive the connection.
    void SetHost(RemoteHost* host) { host_ = host; }
    const std::string& ServerName() const { return serverName_; }
    void SetServerName(std::string progIdOrClsid);

protected:
    com::DispatchPtr DoConnect() override;

private:
    RemoteHost* host_ = nullptr;
    std::string serverName_;
};

} // namespace remote
