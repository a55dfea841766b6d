#pragma once
// TPelmoServer: the remote data module of the application server, one per client connection.
//
// SetConnectString opens the session's own connection ADOC1 with the connection string the database
// hands out (getConnectionString of the settings file's master connection), registers the session in
// the session list and prepares the query and provider pairs of the prepared name list (bound to
// ADOC1, not opened). MakeProvider and its siblings add pairs on request, each with a connection of its
// own; KP removes one. Component names compare without regard to case.
//
// Every provider the session makes carries the blob-file handlers (BlobFiles.h); the components placed on
// the module at design time (DesignTime.h) are made at construction. AS_ApplyUpdates moves the blob files
// of a delta into place only when every change was applied.
//
// Idle freeing: every 120 s the instance reads "SRV_MINUTES" (local machine, "SOFTWARE\CORVALT\MAIN";
// missing or unreadable: 5, 0: never) and frees itself when more whole minutes than that have passed
// since its last data activity. The activity clock starts at creation, so a session that has not
// fetched anything yet gets the full limit too.

#include "com/ClassRegistry.h"
#include "remote/ActivationRegistry.h"
#include "remote/TRemoteDataModule.h"
#include "rtl/DateTime.h"
#include "rtl/Guid.h"
#include "server/BlobFiles.h"
#include "server/ConnectData.h"
#include "server/Moduls.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ado {
class TADOConnection;
class TADOQuery;
class TADOTable;
} // namespace ado

namespace data {
class TDataSet;
class TDataSetProvider;
} // namespace data

namespace pelmora {

// While the result lives, closed connections of the embedded engine leave their database handles to
// the next connections to the same file (tsql::ReuseClosedHandles).
std::shared_ptr<void> ReuseClosedDatabaseHandles();

// State shared by all instances of a server process (the console's), under one lock.
struct ServerState {
    // A session's connection (and a provider's) opens on a handle an ended one left: SQLite's schema
    // read was most of SetConnectString. First, so that it goes last.
    std::shared_ptr<void> handleReuse = ReuseClosedDatabaseHandles();
    std::recursive_mutex lock;
    TModuls sessions{&lock};
    int connectionCount = 0;
    // Console lines: the event history (new lines at its top), the information pane.
    std::function<void(const std::string&)> addEvent;
    std::function<void(const std::string&)> addInfo;
    std::function<void()> clearInfo;
    // Lines appended at the end of the event history (the dumps of failed updates), and lines of the
    // connection history; both fall back to addEvent when unset.
    std::function<void(const std::string&)> appendEvent;
    std::function<void(const std::string&)> addConnection;
    void Event(const std::string& line);
    void Info(const std::string& line);
    void EventAtEnd(const std::string& line);
    void ConnectionLine(const std::string& line);
    // The folders of the blob files: as set, else read from the registry on first use.
    BlobSettings Blobs();
    void SetBlobs(BlobSettings settings);
    // The module connection string of `settings`, read over one master connection that the sessions
    // share (opened on first use, reopened after a failure or when the master string changes).
    std::string ModuleConnectionString(const TmkConnectData& settings, const std::string& moduleName);

private:
    std::optional<BlobSettings> blobs_;
    std::shared_ptr<ado::TADOConnection> master_;
};

inline constexpr const char* kPelmoProgId = "Pelmora.PelmoServer";
inline constexpr const char* kPelmoClsid = "{6B04A4A0-04B8-45BB-B14F-2D3D36C2B51C}";
inline constexpr const char* kPelmoInterfaceName = "IPelmoServer";
// The stock server the stock module connects to is this server under a second class name: connecting to
// it makes a second connection and a second session instance, answering as the first does.
inline constexpr const char* kStockProgId = "bayhost.coBayHost";
inline constexpr const char* kStockClsid = "{78621B0A-40DD-4843-8E77-3BBF3424CCE6}";

// The activation entry of the class served at `at`.
remote::ActivationEntry PelmoActivationEntry(const remote::Endpoint& at);
// The activation entry of the stock server's class name at the same endpoint.
remote::ActivationEntry StockActivationEntry(const remote::Endpoint& at);
// What the program's --register (--unregister) writes (removes): the server's class with its transport
// marks (UpdateRegistry) and the stock server's class at the same endpoint.
void UpdateServerRegistry(bool doRegister, const remote::Endpoint& at, bool tls,
                          remote::ActivationRegistry& registry);
// Registers the class and then marks it for the socket and web transports ("Sockets" and "Web" = "1"),
// or removes the marks first and then the class.
void UpdateRegistry(bool doRegister, const remote::ActivationEntry& entry,
                    remote::ActivationRegistry& registry);

class TPelmoServer : public remote::TRemoteDataModule {
public:
    explicit TPelmoServer(std::shared_ptr<ServerState> state);
    ~TPelmoServer() override;

    const com::MethodTable& Methods() const override;
    static const com::MethodTable& PelmoMethods();
    // The class for a host or the class registry.
    static com::ClassInfo ClassInfoFor(std::shared_ptr<ServerState> state);
    // The same server under the stock server's class name ("bayhost.coBayHost").
    static com::ClassInfo StockClassInfoFor(std::shared_ptr<ServerState> state);

    TmkConnectData Settings;
    std::string SessionId;
    // The document code of the last request to the document-scan provider.
    std::string LastRequestedDocument;
    rtl::TGUID SessionKey;
    rtl::TDateTime LastActivity;

    // Session operations (the interface methods call these).
    void SetConnectString(int configIndex);
    int GetError() const;
    int ConfigIndex() const { return Settings.ConfigIndex; }
    // 0: exists; -1 (empty result): made; 1: failed.
    enum class MakeKind { Normal, Big, Global, Form };
    int MakeProvider(const std::string& name, MakeKind kind = MakeKind::Normal);
    int MakeNewProvider(const std::string& formGuid);
    int KP(const std::string& name);
    bool HasQuery(const std::string& name) const;
    ado::TADOQuery* FindQuery(const std::string& name) const;
    ado::TADOConnection& Connection() { return *ADOC1; }
    // The session's queries, those of the prepared pairs not made yet included.
    std::size_t QueryCount() const { return queries_.size() + pendingCount_; }
    // The blob files of the session (the data handlers of its providers).
    BlobFiles& Blobs() { return *blobs_; }

    // Components placed on the module at design time (DesignTime.cpp): bound to ADOC1, made at
    // construction. A design-time query answers MakeProvider with 0; a table or a provider name is
    // taken, so MakeProvider of it gives 1.
    ado::TADOQuery& AddDesignQuery(const std::string& name);
    ado::TADOTable& AddDesignTable(const std::string& name, const std::string& tableName);
    data::TDataSetProvider& AddDesignProvider(const std::string& name, data::TDataSet* dataSet);
    data::TDataSet* FindDesignDataSet(const std::string& name) const;

    // The idle check of the timer; true when the instance asked to be freed.
    bool IdleCheck();
    static int IdleLimitMinutes();
    void Stamp();
    void EnableIdleTimer();

    // Data requests stamp the activity.
    rtl::Variant AS_ApplyUpdates(const std::string& providerName, const rtl::Variant& delta, int maxErrors,
                                 int& errorCount, rtl::Variant& ownerData) override;
    rtl::Variant AS_GetRecords(const std::string& providerName, int count, int& recsOut, int options,
                               const std::string& commandText, rtl::Variant& params,
                               rtl::Variant& ownerData) override;
    void AS_Execute(const std::string& providerName, const std::string& commandText, rtl::Variant& params,
                    rtl::Variant& ownerData) override;

protected:
    // The prepared pairs are made on first use (docs/server.md): a name of one is taken from
    // SetConnectString on, and the pair is made when its query or provider is first looked up.
    void ProvideOnDemand(std::string_view name) override;
    void ProvideAllOnDemand() override;

private:
    void Create();
    void Destroy();
    bool AddPair(const std::string& name, ado::TADOConnection* connection,
                 const std::string& connectionString, int timeout);
    // Whether a pair of that query name may be made: a valid name that no component has taken.
    bool PairNameFree(const std::string& name) const;
    bool PreparedNameFree(std::size_t index) const; // of PreparedProviderNames()[index]
    // The position in PreparedProviderNames() of the prepared pair of that query name not made yet, or
    // npos; MakePending makes it.
    std::size_t PendingPair(std::string_view queryName) const;
    void MakePending(std::size_t index);
    void MakePair(const std::string& name, ado::TADOConnection* connection, const std::string& connectionString,
                  int timeout, const std::uint64_t* order);

    std::shared_ptr<ServerState> state_;
    std::unique_ptr<ado::TADOConnection> ADOC1;
    std::unique_ptr<BlobFiles> blobs_;
    std::map<std::string, std::unique_ptr<ado::TADOQuery>> queries_; // by lower-case name
    std::map<std::string, std::unique_ptr<ado::TADOTable>> tables_;  // design-time tables, lower-case
    std::set<std::string> providerNames_;                            // lower-case names of our providers
    std::vector<std::pair<std::string, data::TDataSet*>> designProviders_;
    // By position in PreparedProviderNames(): the pair's place among the providers while it is not made
    // yet, kNotPending otherwise.
    static constexpr std::uint64_t kNotPending = ~std::uint64_t{0};
    std::vector<std::uint64_t> pendingOrder_;
    std::size_t pendingCount_ = 0;
    bool registered_ = false;
    int timer_ = 0;
};

// The local time as rtl::Now gives it (the fake clock when one stands in), read cheaply enough for the
// activity stamp of every call.
rtl::TDateTime ActivityNow();

} // namespace pelmora
