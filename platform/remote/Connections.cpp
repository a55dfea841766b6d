/*
 * Opens a connection to a server class and forwards the provider calls to the instance behind it.
 * The base class keeps the instance's proxy, and holding one is what counts as being connected.
 * Each concrete connection supplies DoConnect, which finds the class through the activation
 * registry, at an explicit endpoint or in a host of this process. A provider call goes through
 * AppServer, so the first one opens a closed connection. The last part does the same look-up for
 * code that creates objects through the com layer.
 */
#include "remote/Connections.h"

#include <array>

#include "com/ClassRegistry.h"
#include "com/ComErrors.h"
#include "remote/ActivationRegistry.h"
#include "remote/RemoteHost.h"
#include "remote/Session.h"

namespace remote {

TCustomRemoteServer::TCustomRemoteServer() = default;

// Swallows exceptions, since one leaving a destructor would end the process. The disconnect events
// are not fired here; only Close fires them.
TCustomRemoteServer::~TCustomRemoteServer() {
    try {
        if (appServer_) {
            if (auto* r = dynamic_cast<RemoteObject*>(appServer_.get())) r->Disconnect();
            appServer_.reset();
        }
    } catch (...) {
    }
}

void TCustomRemoteServer::SetConnected(bool value) {
    // Opening an open connection or closing a closed one does nothing and fires no events.
    if (value == Connected()) return;
    if (value) {
        if (BeforeConnect) BeforeConnect();
        // If DoConnect raises, appServer_ stays null and AfterConnect is not run, so a later Open
        // tries again from the start.
        appServer_ = DoConnect();
        if (AfterConnect) AfterConnect();
    } else {
        if (BeforeDisconnect) BeforeDisconnect();
        // Releases the instance even when someone still holds the proxy.
        if (auto* r = dynamic_cast<RemoteObject*>(appServer_.get())) r->Disconnect();
        // Cleared before AfterDisconnect, so the handler already sees Connected() as false.
        appServer_.reset();
        if (AfterDisconnect) AfterDisconnect();
    }
}

com::DispatchPtr TCustomRemoteServer::AppServer() {
    if (!appServer_) Open();
    return appServer_;
}

// The arguments travel as an array whose elements the call may overwrite, so in-out values are
// copied back by position: here errorCount from index 3 and ownerData from index 4. If the call
// raises, the caller's variables keep their old values.
rtl::Variant TCustomRemoteServer::AS_ApplyUpdates(const std::string& providerName, const rtl::Variant& delta,
                                                  int maxErrors, int& errorCount, rtl::Variant& ownerData) {
    std::vector<rtl::Variant> a{providerName, delta, maxErrors, errorCount, ownerData};
    rtl::Variant r = AppServer()->Call("AS_ApplyUpdates", a);
    // An element that comes back empty counts as 0 errors instead of being converted.
    errorCount = a[3].IsEmpty() ? 0 : a[3].AsInteger();
    ownerData = std::move(a[4]);
    return r;
}

rtl::Variant TCustomRemoteServer::AS_GetRecords(const std::string& providerName, int count, int& recsOut,
                                                int options, const std::string& commandText,
                                                rtl::Variant& params, rtl::Variant& ownerData) {
    // The order is the server method's parameter order. Indexes 2, 5 and 6 are read back below, so
    // inserting an argument means shifting them too.
    std::array<rtl::Variant, 7> a{providerName, count, recsOut, options, commandText, params, ownerData};
    rtl::Variant r = AppServer()->Call("AS_GetRecords", a);
    recsOut = a[2].IsEmpty() ? 0 : a[2].AsInteger();
    params = std::move(a[5]);
    ownerData = std::move(a[6]);
    return r;
}

rtl::Variant TCustomRemoteServer::AS_DataRequest(const std::string& providerName, const rtl::Variant& data) {
    std::vector<rtl::Variant> a{providerName, data};
    return AppServer()->Call("AS_DataRequest", a);
}

rtl::Variant TCustomRemoteServer::AS_GetProviderNames() {
    std::vector<rtl::Variant> a;
    return AppServer()->Call("AS_GetProviderNames", a);
}

rtl::Variant TCustomRemoteServer::AS_GetParams(const std::string& providerName, rtl::Variant& ownerData) {
    std::vector<rtl::Variant> a{providerName, ownerData};
    rtl::Variant r = AppServer()->Call("AS_GetParams", a);
    ownerData = std::move(a[1]);
    return r;
}

rtl::Variant TCustomRemoteServer::AS_RowRequest(const std::string& providerName, const rtl::Variant& row,
                                                int requestType, rtl::Variant& ownerData) {
    std::vector<rtl::Variant> a{providerName, row, requestType, ownerData};
    rtl::Variant r = AppServer()->Call("AS_RowRequest", a);
    ownerData = std::move(a[3]);
    return r;
}

void TCustomRemoteServer::AS_Execute(const std::string& providerName, const std::string& commandText,
                                     rtl::Variant& params, rtl::Variant& ownerData) {
    std::vector<rtl::Variant> a{providerName, commandText, params, ownerData};
    // There is no result to return; the output arrives only through params and ownerData.
    AppServer()->Call("AS_Execute", a);
    params = std::move(a[2]);
    ownerData = std::move(a[3]);
}

// ---------------------------------------------------------------------------------------------------

namespace {

// Settings are read only while connecting, so changing one on an open connection would leave the
// property disagreeing with the live instance.
void RequireClosed(const TCustomRemoteServer& c, const char* what) {
    if (c.Connected())
        throw rtl::EInvalidOperation(std::string("Cannot change ") + what + " of an open connection");
}

// The GUID wins when both are set; with neither, raises CO_E_CLASSSTRING.
std::string ClassOf(const std::string& name, const std::string& guid) {
    if (!guid.empty()) return guid;
    if (!name.empty()) return name;
    com::RaiseOleError(com::CO_E_CLASSSTRING, "No server name or server GUID is set", "");
}

} // namespace

void TDCOMConnection::SetServerName(std::string progId) {
    RequireClosed(*this, "ServerName");
    serverName_ = std::move(progId);
}

void TDCOMConnection::SetServerGUID(std::string clsid) {
    RequireClosed(*this, "ServerGUID");
    // Stored in normalized form; an empty text clears the GUID, so that ClassOf falls back to the
    // name.
    serverGuid_ = clsid.empty() ? std::string() : com::NormalizeClsid(clsid);
}

void TDCOMConnection::SetComputerName(std::string name) {
    RequireClosed(*this, "ComputerName");
    computerName_ = std::move(name);
}

// Looks the class up by GUID first, and by name only when both are set and the GUID has no entry.
// The connection then uses the CLSID of the entry found, or the text looked up if the entry has
// none.
com::DispatchPtr TDCOMConnection::DoConnect() {
    const std::string cls = ClassOf(serverName_, serverGuid_);
    auto entry = ActivationRegistry::Default().Find(computerName_, cls);
    if (!entry && !serverGuid_.empty() && !serverName_.empty())
        entry = ActivationRegistry::Default().Find(computerName_, serverName_);
    if (!entry)
        com::RaiseOleError(com::REGDB_E_CLASSNOTREG,
                           "Cannot create " + cls + ": " + com::ErrorText(com::REGDB_E_CLASSNOTREG), cls);
    ClientSettings settings = GetClientSettings();
    // An entry can switch TLS on but not off: without its mark the client's own setting stands.
    // The change is made to a copy, so other connections are unaffected.
    if (entry->tls) settings.tls.enabled = true;
    return ConnectRemote(entry->endpoint, entry->clsid.empty() ? cls : entry->clsid, settings);
}

void TSocketConnection::SetHost(std::string host) {
    RequireClosed(*this, "Host");
    host_ = std::move(host);
}

void TSocketConnection::SetPort(int port) {
    RequireClosed(*this, "Port");
    // Accepts 0 to 65535, which keeps the cast to 16 bits in DoConnect lossless; 65536 would
    // otherwise wrap to 0.
    if (port < 0 || port > 65535) throw rtl::EArgumentException("Port out of range: " + std::to_string(port));
    port_ = port;
}

void TSocketConnection::SetSocketPath(std::string path) {
    RequireClosed(*this, "SocketPath");
    socketPath_ = std::move(path);
}

void TSocketConnection::SetServerName(std::string progId) {
    RequireClosed(*this, "ServerName");
    serverName_ = std::move(progId);
}

void TSocketConnection::SetServerGUID(std::string clsid) {
    RequireClosed(*this, "ServerGUID");
    serverGuid_ = clsid.empty() ? std::string() : com::NormalizeClsid(clsid);
}

// Uses no activation registry: the endpoint carries host, port and socket path as set, and the
// class text goes to the server as it stands.
com::DispatchPtr TSocketConnection::DoConnect() {
    Endpoint at;
    at.host = host_;
    at.port = static_cast<std::uint16_t>(port_);
    at.unixPath = socketPath_;
    return ConnectRemote(at, ClassOf(serverName_, serverGuid_), GetClientSettings());
}

void TLocalConnection::SetServerName(std::string progIdOrClsid) {
    RequireClosed(*this, "ServerName");
    serverName_ = std::move(progIdOrClsid);
}

com::DispatchPtr TLocalConnection::DoConnect() {
    if (!host_) com::RaiseOleError(com::RPC_S_SERVER_UNAVAILABLE, "No host is set for the connection", "");
    // Only the installation key is taken from the client settings; TLS and the frame limit are not
    // passed on.
    return host_->ConnectLocal(ClassOf(serverName_, ""), GetClientSettings().installationKey);
}

} // namespace remote

// ---------------------------------------------------------------------------------------------------
// CreateRemoteComObject: the class's server from the activation registry.

namespace remote {

namespace {

// A registered remote entry takes precedence. Without one, a class in this process's own class
// registry is created locally, but only when no computer was named, so a request for a particular
// computer is never quietly served here.
com::DispatchPtr Activate(std::string_view computer, std::string_view cls) {
    auto entry = ActivationRegistry::Default().Find(computer, cls);
    if (!entry) {
        if (computer.empty() && com::ClassRegistry::Default().Find(cls))
            return com::ClassRegistry::Default().Create(cls);
        com::RaiseOleError(com::REGDB_E_CLASSNOTREG);
    }
    ClientSettings settings = GetClientSettings();
    if (entry->tls) settings.tls.enabled = true;
    return ConnectRemote(entry->endpoint, entry->clsid, settings);
}

// Installed when the library is loaded: a program that links the remote layer activates remote classes.
const bool kActivatorInstalled = [] {
    com::SetRemoteActivator(&Activate);
    return true;
}();

} // namespace

} // namespace remote
