/*
 * Serves one client session of a data module: it opens the session's database connection, keeps
 * queries, tables and providers by name, and answers interface calls through a table of handlers.
 * SetConnectString enters the session in the shared ServerState and reserves the prepared query
 * and provider pairs, which are built when their name is first asked for. Calls reach the object
 * through PelmoMethods, whose handlers turn the positional arguments into calls on the session.
 * The data calls stamp the time of activity, which IdleCheck compares with the idle limit to end
 * an unused session. Destroy undoes the session's entry in the shared state.
 */
#include "server/PelmoServer.h"

#include "ado/ConnectionString.h"
#include "ado/TADOConnection.h"
#include "ado/TADOQuery.h"
#include "com/ComErrors.h"
#include "data/TClientDataSet.h"
#include "data/TDataSetProvider.h"
#include "os/TRegistry.h"
#include "rtl/Exception.h"
#include "server/DesignTime.h"
#include "server/Generators.h"
#include "server/Handlers.h"
#include "server/ProviderNames.h"
#include "tsql/Connection.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <string_view>
#include <unordered_map>

namespace pelmora {

// The handle is returned as shared_ptr<void>, whose deleter still knows the real type. A caller
// keeps the object in being by holding the pointer and needs no knowledge of tsql.
std::shared_ptr<void> ReuseClosedDatabaseHandles() {
    return std::make_shared<tsql::ReuseClosedHandles>();
}

// The callbacks are optional. The test is needed because calling an empty std::function throws
// std::bad_function_call.
void ServerState::Event(const std::string& line) {
    if (addEvent) addEvent(line);
}
void ServerState::Info(const std::string& line) {
    if (addInfo) addInfo(line);
}
// Falls back to Event when no appendEvent callback is set, so the line is still reported, though
// not necessarily at the end.
void ServerState::EventAtEnd(const std::string& line) {
    if (appendEvent)
        appendEvent(line);
    else
        Event(line);
}
void ServerState::ConnectionLine(const std::string& line) {
    if (addConnection)
        addConnection(line);
    else
        Event(line);
}
// Returns a copy taken under the lock, so a later SetBlobs does not alter the settings a caller
// already holds.
BlobSettings ServerState::Blobs() {
    std::lock_guard guard(lock);
    // The folders are read on the first request only. If reading throws, blobs_ stays empty and
    // the next call tries again; if SetBlobs came first, nothing is read.
    if (!blobs_) blobs_ = BlobSettings::ReadDataFolders();
    return *blobs_;
}
void ServerState::SetBlobs(BlobSettings settings) {
    std::lock_guard guard(lock);
    blobs_ = std::move(settings);
}
std::string ServerState::ModuleConnectionString(const TmkConnectData& settings,
                                                const std::string& moduleName) {
    // The lock is held for the whole call because all sessions share the one master_ connection,
    // which is made on first use. Sessions that connect at the same moment therefore wait for each
    // other here.
    std::lock_guard guard(lock);
    if (!master_) master_ = std::make_shared<ado::TADOConnection>("MasterConnection");
    return settings.GetModuleConnectionString(moduleName, *master_);
}

namespace {

// Gives the key form used by every name map in this class. A lookup with a key that has not passed
// through here misses entries stored under their lower-case form.
std::string Lower(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The prepared names by lower-case name: the position of the first of the names equal but for case.
// Shared by every session; never changed after it is made.
const std::unordered_map<std::string, std::size_t>& PreparedByName() {
    static const std::unordered_map<std::string, std::size_t> byName = [] {
        std::unordered_map<std::string, std::size_t> m;
        const auto& names = PreparedProviderNames();
        m.reserve(names.size());
        // emplace leaves an existing key alone, so the first spelling wins. With "Abc" at 3 and
        // "ABC" at 7, the key "abc" maps to 3.
        for (std::size_t i = 0; i < names.size(); ++i)
            m.emplace(Lower(names[i]), i);
        return m;
    }();
    return byName;
}

// "ds" + name, compared without regard to case: the query name of a pair's provider name, else empty.
std::string_view QueryNameOfProvider(std::string_view provider) {
    // Fewer than three characters cannot hold "ds" and a name, so "ds" alone gives an empty
    // result. "dsClient" gives "Client" in its original case. The result is a view into the
    // caller's text and must not outlive it.
    if (provider.size() < 3 || std::tolower(static_cast<unsigned char>(provider[0])) != 'd' ||
        std::tolower(static_cast<unsigned char>(provider[1])) != 's')
        return {};
    return provider.substr(2);
}

// A valid component name: a letter or "_", then letters, digits and "_".
bool ValidComponentName(const std::string& name) {
    // The first character is tested apart because digits are allowed only after it: "fd_1" passes,
    // "1fd" fails. An empty name is refused before name[0] is read.
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// What PairNameFree asks of a prepared name, worked out once for every session: its lower-case forms,
// the position of the first prepared name equal to it but for case, and that of the query it is the
// provider of ("ds" + a prepared name), else npos.
struct PreparedNameKeys {
    bool valid = false;
    std::string lower, providerLower;
    std::size_t first = std::string::npos, queryOf = std::string::npos;
};

// Built once from the prepared names, with entry i describing name i, so an index into
// PreparedProviderNames is also an index here and into pendingOrder_.
const std::vector<PreparedNameKeys>& PreparedKeys() {
    static const std::vector<PreparedNameKeys> keys = [] {
        const auto& names = PreparedProviderNames();
        const auto& byName = PreparedByName();
        std::vector<PreparedNameKeys> v(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            v[i].valid = ValidComponentName(names[i]);
            v[i].lower = Lower(names[i]);
            v[i].providerLower = Lower("ds" + names[i]);
            // at() cannot throw here, because PreparedByName was filled from the same list with
            // the same Lower.
            v[i].first = byName.at(v[i].lower);
            // Matters for a prepared name that itself begins with "ds". If "Foo" and "dsFoo" are
            // both prepared, the entry for "dsFoo" gets the position of "Foo" as queryOf, since
            // the pair "Foo" needs "dsFoo" for its provider.
            std::string_view query = QueryNameOfProvider(names[i]);
            if (query.empty()) continue;
            auto it = byName.find(Lower(std::string(query)));
            if (it != byName.end()) v[i].queryOf = it->second;
        }
        return v;
    }();
    return keys;
}

constexpr int kPreparedTimeout = 30;
// Command timeouts are in seconds. This longer one goes to the prepared pair named "clexe"; the
// other prepared pairs get kPreparedTimeout.
constexpr int kExeTimeout = 600;

} // namespace

TPelmoServer::TPelmoServer(std::shared_ptr<ServerState> state)
    : state_(std::move(state)), ADOC1(std::make_unique<ado::TADOConnection>("ADOC1")),
      blobs_(std::make_unique<BlobFiles>(state_, [this] { Stamp(); })) {
    ADOC1->SetCommandTimeout(1200);
    ADOC1->SetLoginPrompt(false);
    LastActivity = rtl::Now();
    // Has to follow the creation of ADOC1, since the design-time queries and tables are given a
    // pointer to it.
    AddDesignTimeComponents(*this);
    // 120000 ms is two minutes, so a running timer may notice an expired limit up to about two
    // minutes late.
    timer_ = AddTimer(std::chrono::milliseconds(120000), [this] { IdleCheck(); });
    OnCreate = [this] { Create(); };
    OnDestroy = [this] { Destroy(); };
}

TPelmoServer::~TPelmoServer() {
    // The providers go first (they point at the queries), then the queries, then the connection.
    RemoveOwnedProviders(); // every provider of providerNames_ is owned by the module
    // Cleared in the body, not left to member destruction, so that ADOC1 still exists while the
    // queries and tables that point to it are destroyed, whatever the order in which the members
    // are declared.
    queries_.clear();
    tables_.clear();
}

void TPelmoServer::Create() {
    // A settings file that cannot be loaded is reported but does not stop the session from being
    // created. Settings then keeps whatever it holds at that point.
    try {
        Settings.LoadData();
    } catch (const std::exception& e) {
        state_->Event(std::string("Settings file: ") + e.what());
    }
    state_->Event(Settings.UserID + " (" + Settings.DataBase + ")");
}

void TPelmoServer::Destroy() {
    // The flag pairs this with the registration in SetConnectString: a session that never
    // registered must not lower the count, and a second call must not lower it twice.
    if (registered_) {
        {
            // The inner block ends the lock before the session list is called, so the state's lock
            // is not held during that call.
            std::lock_guard guard(state_->lock);
            --state_->connectionCount;
        }
        state_->sessions.DeleteByGuid(SessionKey);
        registered_ = false;
    }
    // An error while closing is swallowed because the session is ending and has no further use for
    // the connection.
    try {
        ADOC1->Close();
    } catch (...) {
    }
}

// Connects with the chosen configuration and reserves the prepared pairs. A failed open does not
// throw out of here: it is recorded as the session's status, and the pairs are reserved all the
// same. A repeated call changes the connection string but keeps the session key.
void TPelmoServer::SetConnectString(int configIndex) {
    Settings.ConfigIndex = configIndex;
    Settings.ConnectionString = state_->ModuleConnectionString(Settings, "");
    ADOC1->SetConnectionString(Settings.ConnectionString);
    // Registration happens once per session, whatever the number of calls, so connectionCount
    // rises by one and Destroy's single decrement balances it.
    if (!registered_) {
        TModul item = state_->sessions.Add(kStatusConnecting, false);
        SessionKey = item.Key;
        registered_ = true;
        std::lock_guard guard(state_->lock);
        ++state_->connectionCount;
    }
    try {
        state_->Info("Считываем строку подключения...");
        state_->Info(ado::MaskPassword(Settings.ConnectionString));
        state_->Info("Подключаемся...");
        ADOC1->Open();
        state_->sessions.SetState(SessionKey, kStatusReady, true);
    } catch (const std::exception&) {
        state_->Info("Ошибка функции _mkConnectData._EditConnectionString ");
    }
    // Runs whether or not the first attempt succeeded, so a failed open is tried once more. The
    // status set by this block is the final one, and it is what GetError reports.
    try {
        ADOC1->Open();
        state_->sessions.SetStatus(SessionKey, kStatusReady);
    } catch (const std::exception&) {
        state_->sessions.SetStatus(SessionKey, kStatusNotOpened);
    }
    if (state_->clearInfo) state_->clearInfo();
    state_->Info("Формирование компонет...");
    // The pairs take their names and places now and are made on first use (ProvideOnDemand).
    const auto& names = PreparedProviderNames();
    // resize fills only the added entries. On a repeated call the places reserved earlier
    // therefore stay as they are, and their names fail the test below.
    pendingOrder_.resize(names.size(), kNotPending);
    std::vector<std::size_t> deferred;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!PreparedNameFree(i)) continue;
        pendingOrder_[i] = 0; // taken, so that a repeat in other letter case is not
        ++pendingCount_;
        deferred.push_back(i);
    }
    // The places are reserved as one block once the number of free names is known. With three
    // names and a first place of 10, they get 10, 11 and 12 in list order. A pair built later
    // takes its reserved place, so the order of first use does not change the order of the
    // providers.
    std::uint64_t first = Providers().ReserveOrders(deferred.size());
    for (std::size_t k = 0; k < deferred.size(); ++k)
        pendingOrder_[deferred[k]] = first + k;
    state_->Info("Ok.");
    Stamp();
}

// Gives the no-session status both before SetConnectString has registered the session and when its
// entry is gone from the shared list.
int TPelmoServer::GetError() const {
    if (!registered_) return kStatusNoSession;
    auto item = state_->sessions.FindByGuid(SessionKey);
    return item ? item->Status : kStatusNoSession;
}

// Counts a reserved pair as present without building it, which makes this the cheap test.
// FindQuery on the same name would build the pair.
bool TPelmoServer::HasQuery(const std::string& name) const {
    return queries_.count(Lower(name)) != 0 || PendingPair(name) != std::string::npos;
}

// Returns a borrowed pointer owned by queries_, or null for an unknown name. It stops being valid
// when KP removes the query or AddDesignQuery replaces it.
ado::TADOQuery* TPelmoServer::FindQuery(const std::string& name) const {
    // Making a prepared pair on first use changes what the session holds, not what it answers.
    if (std::size_t i = PendingPair(name); i != std::string::npos) const_cast<TPelmoServer*>(this)->MakePending(i);
    auto it = queries_.find(Lower(name));
    return it == queries_.end() ? nullptr : it->second.get();
}

std::size_t TPelmoServer::PendingPair(std::string_view queryName) const {
    // Besides saving the look-up, this guards the indexing below: pendingOrder_ is empty until
    // SetConnectString sizes it, and the count is zero until then.
    if (pendingCount_ == 0) return std::string::npos;
    const auto& byName = PreparedByName();
    auto it = byName.find(Lower(std::string(queryName)));
    // The map holds the first of the names equal but for case, and that is the only one that can
    // be pending, so looking at its slot is enough.
    if (it == byName.end() || pendingOrder_[it->second] == kNotPending) return std::string::npos;
    return it->second;
}

// The index must be that of a pending pair, as returned by PendingPair. Otherwise pendingCount_
// goes wrong and a value that is not a place is passed on as one.
void TPelmoServer::MakePending(std::size_t index) {
    std::uint64_t order = pendingOrder_[index];
    // The slot is cleared before the pair is built, so a look-up of the same name during MakePair
    // finds nothing pending and cannot start building it again.
    pendingOrder_[index] = kNotPending;
    --pendingCount_;
    const std::string& name = PreparedProviderNames()[index];
    MakePair(name, ADOC1.get(), {}, Lower(name) == "clexe" ? kExeTimeout : kPreparedTimeout, &order);
}

// Takes a provider name, not a query name: "dsFoo" builds the pending pair "Foo". A name without
// the prefix, or one whose pair is not pending, is ignored.
void TPelmoServer::ProvideOnDemand(std::string_view name) {
    std::string_view query = QueryNameOfProvider(name);
    if (query.empty()) return;
    if (std::size_t i = PendingPair(query); i != std::string::npos) MakePending(i);
}

void TPelmoServer::ProvideAllOnDemand() {
    // Stops as soon as nothing is pending, since MakePending lowers the count on each build. It
    // does nothing when the list is still empty.
    for (std::size_t i = 0; pendingCount_ > 0 && i < pendingOrder_.size(); ++i)
        if (pendingOrder_[i] != kNotPending) MakePending(i);
}

// A pair takes two names, so both are tested: "Foo" needs "foo" free among queries, tables and
// providers, and "dsfoo" free among the providers.
bool TPelmoServer::PairNameFree(const std::string& name) const {
    // The name must be free among all components: queries, tables and providers.
    if (!ValidComponentName(name) || HasQuery(name) || tables_.count(Lower(name)) != 0) return false;
    std::string provider = Lower("ds" + name);
    if (providerNames_.count(Lower(name)) != 0 || providerNames_.count(provider) != 0) return false;
    // A prepared pair not made yet holds its provider's name too.
    std::string_view query = QueryNameOfProvider(name);
    return query.empty() || PendingPair(query) == std::string::npos;
}

bool TPelmoServer::PreparedNameFree(std::size_t index) const {
    // PairNameFree(PreparedProviderNames()[index]) without making its keys again
    const PreparedNameKeys& k = PreparedKeys()[index];
    // The count is tested first so that the vector is not read when nothing is pending.
    // SetConnectString raises the count while it loops over the names, so names taken earlier in
    // the same loop are seen here.
    auto pending = [&](std::size_t i) { return pendingCount_ != 0 && pendingOrder_[i] != kNotPending; };
    if (!k.valid || queries_.count(k.lower) != 0 || pending(k.first) || tables_.count(k.lower) != 0) return false;
    if (providerNames_.count(k.lower) != 0 || providerNames_.count(k.providerLower) != 0) return false;
    return k.queryOf == std::string::npos || !pending(k.queryOf);
}

// Returns false, with nothing made, when the name is invalid or taken. With a null connection the
// query gets the connection string instead, and so does not run on ADOC1.
bool TPelmoServer::AddPair(const std::string& name, ado::TADOConnection* connection,
                           const std::string& connectionString, int timeout) {
    if (!PairNameFree(name)) return false;
    MakePair(name, connection, connectionString, timeout, nullptr);
    return true;
}

// Does not check the names; the caller must have done so. A null order adds the provider without a
// fixed place, while a value puts it in the place reserved for it.
void TPelmoServer::MakePair(const std::string& name, ado::TADOConnection* connection,
                            const std::string& connectionString, int timeout, const std::uint64_t* order) {
    auto query = std::make_unique<ado::TADOQuery>(name);
    if (connection)
        query->SetConnection(connection);
    else
        query->SetConnectionString(connectionString);
    query->SetCommandTimeout(timeout);
    auto provider = std::make_unique<data::TDataSetProvider>("ds" + name, query.get());
    // Lets a client send its own command text through the provider, in place of the text set on
    // the query.
    provider->SetOptions(data::poAllowCommandText);
    blobs_->Attach(*provider);
    if (order)
        AddProvider(std::move(provider), *order);
    else
        AddProvider(std::move(provider));
    providerNames_.insert(Lower("ds" + name));
    // The provider already holds a raw pointer to this query. Moving the unique_ptr into the map
    // leaves the query at the same address, so that pointer stays good.
    queries_.emplace(Lower(name), std::move(query));
}

ado::TADOQuery& TPelmoServer::AddDesignQuery(const std::string& name) {
    auto query = std::make_unique<ado::TADOQuery>(name);
    query->SetConnection(ADOC1.get());
    // The reference is taken before the move, after which the local pointer is null.
    auto& ref = *query;
    // Assignment replaces and destroys an earlier query of the same name, unlike the emplace in
    // MakePair. A provider still pointing to the old query would be left dangling, so design-time
    // names need to be unique.
    queries_[Lower(name)] = std::move(query);
    return ref;
}

ado::TADOTable& TPelmoServer::AddDesignTable(const std::string& name, const std::string& tableName) {
    auto table = std::make_unique<ado::TADOTable>(name);
    table->SetConnection(ADOC1.get());
    table->SetTableName(tableName);
    auto& ref = *table;
    tables_[Lower(name)] = std::move(table);
    return ref;
}

// The provider's name is used as given, with no "ds" added, and so need not match its dataset's
// name. The recorded name and dataset let KP find the provider from the dataset.
data::TDataSetProvider& TPelmoServer::AddDesignProvider(const std::string& name, data::TDataSet* dataSet) {
    providerNames_.insert(Lower(name));
    designProviders_.emplace_back(name, dataSet);
    return AddProvider(std::make_unique<data::TDataSetProvider>(name, dataSet));
}

data::TDataSet* TPelmoServer::FindDesignDataSet(const std::string& name) const {
    // Queries are searched before tables, so a query hides a table of the same name. A pending
    // prepared pair is built by this look-up.
    if (auto* q = FindQuery(name)) return q;
    auto it = tables_.find(Lower(name));
    return it == tables_.end() ? nullptr : it->second.get();
}

// Returns 0 if the query already exists or is reserved, -1 if the pair was made now, and 1 if the
// name was refused or an error occurred. The kinds differ in timeout, and Global also in where its
// connection string comes from.
int TPelmoServer::MakeProvider(const std::string& name, MakeKind kind) {
    if (HasQuery(name)) return 0;
    try {
        switch (kind) {
        case MakeKind::Normal:
            return AddPair(name, nullptr, Settings.ConnectionString, 600) ? -1 : 1;
        case MakeKind::Big:
            return AddPair(name, nullptr, Settings.ConnectionString, 900) ? -1 : 1;
        case MakeKind::Global:
            return AddPair(name, nullptr, Settings.BuildConnectionString(), 600) ? -1 : 1;
        case MakeKind::Form:
            return AddPair(name, nullptr, Settings.ConnectionString, 60) ? -1 : 1;
        }
    } catch (const std::exception&) {
    }
    return 1;
}

// Returns 1 if the form's list cannot be read, 0 if at least one listed name was already present,
// and -1 if none was. With three names of which one exists, the other two are passed to
// MakeProvider and the result is 0.
int TPelmoServer::MakeNewProvider(const std::string& formGuid) {
    int result = -1;
    std::vector<std::string> names;
    try {
        ado::TADOQuery q;
        q.SetConnectionString(Settings.ConnectionString);
        q.SQL().SetText("select * from [dbo].[fd_dataonform] where GUID_FORM = :g");
        // The GUID is bound as a parameter, so quotes inside it cannot change the statement.
        q.Parameters().ParamByName("g").SetAsString(formGuid);
        q.Open();
        // All names are collected before any pair is made. The query is therefore destroyed, at
        // the end of the try block, before MakeProvider runs.
        for (q.First(); !q.Eof(); q.Next())
            names.push_back(q.FieldByName("NameDC").AsString());
    } catch (const std::exception&) {
        return 1;
    }
    state_->ConnectionLine("ОТкрыли таблицу");
    state_->ConnectionLine("Новых компонентов:" + std::to_string(names.size()));
    for (const auto& name : names) {
        if (HasQuery(name)) {
            state_->ConnectionLine("Найден Компонент " + name);
            result = 0;
        } else {
            state_->ConnectionLine("Компонента " + name + " нету, созадем заново");
            MakeProvider(name, MakeKind::Form);
        }
    }
    return result;
}

// Removes a dataset along with the providers on it, in that order, because the providers hold
// plain pointers to the dataset. An unknown name is no error: the result is 0 in that case too.
int TPelmoServer::KP(const std::string& name) {
    try {
        RemoveProvider("ds" + name);
    } catch (...) {
    }
    // Done even when RemoveProvider threw, so that the name counts as free again for a later pair.
    providerNames_.erase(Lower("ds" + name));
    data::TDataSet* dataSet = FindDesignDataSet(name);
    if (!dataSet) return 0;
    // A design-time provider of another name may still point at the dataset.
    for (auto d = designProviders_.begin(); d != designProviders_.end();) {
        if (d->second == dataSet) {
            RemoveProvider(d->first);
            providerNames_.erase(Lower(d->first));
            // erase returns the next element, so the iterator advances only in the other branch.
            // All matching entries are removed, as several providers may share one dataset.
            d = designProviders_.erase(d);
        } else {
            ++d;
        }
    }
    // A failing Close must not keep the dataset in the maps; it is erased below in either case.
    try {
        dataSet->Close();
    } catch (...) {
    }
    queries_.erase(Lower(name));
    tables_.erase(Lower(name));
    return 0;
}

// Gives 5 when the key cannot be opened or the value cannot be read. IdleCheck calls this each
// time, so a changed setting takes effect without a restart. A stored 0 switches the idle limit
// off.
int TPelmoServer::IdleLimitMinutes() {
    try {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        if (!reg.OpenKeyReadOnly("SOFTWARE\\CORVALT\\MAIN")) return 5;
        return reg.ReadInteger("SRV_MINUTES");
    } catch (const std::exception&) {
        return 5;
    }
}

bool TPelmoServer::IdleCheck() {
    int limit = IdleLimitMinutes();
    if (limit == 0) return false;
    // Dates are counted in days, so the difference times 24 and 60 gives minutes. The tiny addend
    // lifts a result that falls less than 1e-9 short of a whole minute, which floor would
    // otherwise cut to the minute before.
    double minutes = std::floor((rtl::Now().Value() - LastActivity.Value()) * 24.0 * 60.0 + 1e-9);
    // Compares whole minutes strictly: with a limit of 5, an idle time of 5 min 59 s counts as 5
    // and the session stays, while 6 min ends it.
    if (minutes > limit) {
        // No member is used after this call, since it may end the object.
        FreeSelf();
        return true;
    }
    return false;
}

rtl::TDateTime ActivityNow() {
    // A hooked clock must win here as well, or the activity times would not be comparable with the
    // rtl::Now that IdleCheck reads.
    if (rtl::NowIsHooked()) return rtl::Now();
    // the broken-down local time of the clock's second, kept for the calls within that second (the
    // time zone's look-up costs about a thousand instructions; the zone's offset changes only on a
    // whole second)
    thread_local time_t second = -1;
    thread_local std::tm local{};
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    if (ts.tv_sec != second) {
        localtime_r(&ts.tv_sec, &local);
        second = ts.tv_sec;
    }
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. tm_sec may be 60 in a leap
    // second, so it is capped at 59. Nanoseconds are cut to milliseconds: 123456789 becomes 123.
    return rtl::EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                               local.tm_min, std::min(local.tm_sec, 59), static_cast<int>(ts.tv_nsec / 1000000));
}

void TPelmoServer::Stamp() {
    LastActivity = ActivityNow();
}

rtl::Variant TPelmoServer::AS_ApplyUpdates(const std::string& providerName, const rtl::Variant& delta,
                                           int maxErrors, int& errorCount, rtl::Variant& ownerData) {
    Stamp();
    // Blob files written by the handlers belong to their changes: a change that fails drops its files
    // (seen through the provider's update-error event, wrapped for this call), and the files of the
    // applied changes move into place when the provider commits: no failure, or no more failures than
    // the caller allowed (a negative maximum allows any number).
    blobs_->BeginApply();
    // May be null for an unknown name. The wrapping is then skipped, and the inherited call deals
    // with the name.
    data::TDataSetProvider* provider = FindProvider(providerName);
    decltype(provider->OnUpdateError) previous;
    bool aborted = false;
    if (provider) {
        previous = provider->OnUpdateError;
        provider->OnUpdateError = [this, previous, &aborted](data::TDataSetProvider& p, data::TClientDataSet& ds,
                                                             data::EUpdateError& e, data::TUpdateKind kind,
                                                             data::TResolverResponse& response) {
            // The earlier handler runs first because it may change the response, and the tests
            // below must see its final choice.
            if (previous) previous(p, ds, e, kind, response);
            if (response == data::TResolverResponse::rrAbort) aborted = true;
            // Merge and ignore are the two responses that keep the record's files; any other
            // counts the record as failed. The record number tells BlobFiles which files to drop.
            if (response != data::TResolverResponse::rrMerge && response != data::TResolverResponse::rrIgnore)
                blobs_->FailedRecord(ds.RecNo());
        };
    }
    // Has to run on both the normal and the throwing path: the wrapper refers to the local
    // variable aborted, so it must not stay on the provider after this method returns.
    auto restore = [&] {
        if (provider) provider->OnUpdateError = previous;
    };
    rtl::Variant result;
    try {
        result = TRemoteDataModule::AS_ApplyUpdates(providerName, delta, maxErrors, errorCount, ownerData);
    } catch (...) {
        restore();
        // An exception means the update as a whole did not go through, so the files are not put in
        // place. The exception then goes on to the caller unchanged.
        blobs_->EndApply(false);
        throw;
    }
    restore();
    // With a maximum of 2, two errors still commit and three do not. With -1 the count does not
    // matter, but an abort still prevents the commit.
    blobs_->EndApply(!aborted && (maxErrors < 0 || errorCount <= maxErrors));
    return result;
}

rtl::Variant TPelmoServer::AS_GetRecords(const std::string& providerName, int count, int& recsOut,
                                         int options, const std::string& commandText, rtl::Variant& params,
                                         rtl::Variant& ownerData) {
    // Stamped before the work, so the call counts as activity even if it fails, and the idle time
    // is measured from its start.
    Stamp();
    return TRemoteDataModule::AS_GetRecords(providerName, count, recsOut, options, commandText, params,
                                            ownerData);
}

void TPelmoServer::AS_Execute(const std::string& providerName, const std::string& commandText,
                              rtl::Variant& params, rtl::Variant& ownerData) {
    Stamp();
    TRemoteDataModule::AS_Execute(providerName, commandText, params, ownerData);
}

// ---- the interface ----

namespace {

using K = com::ParamKind;

// The names are plain pointers and must refer to text that lives as long as the table, as string
// literals do.
struct MemberSpec {
    const char* name;
    bool property;
    std::vector<std::pair<const char*, K>> params;
};

// The members of IPelmoServer in their order; dispatch ids from 301.
const std::vector<MemberSpec>& Specs() {
    // The position of a parameter here is the index its handler uses: ReturnAge reads a[0] and
    // a[1] and writes Out(2) to Out(4). Moving a parameter means changing the handler as well, and
    // moving a member changes the ids that clients call by.
    static const std::vector<MemberSpec> specs = {
        {"GetUserPas", false, {{"User", K::In}, {"Pas", K::In}, {"Group", K::Out}}},
        {"ReturnAge", false, {{"DB", K::In}, {"DE", K::In}, {"Y", K::Out}, {"M", K::Out}, {"D", K::Out}}},
        {"ReversReturnAge", false, {{"DB", K::In}, {"Y", K::In}, {"M", K::In}, {"D", K::In}, {"DE", K::Ref}}},
        {"GeneratorKart", false, {{"IDY", K::In}, {"IDCl", K::In}, {"IDK", K::Out}, {"FC", K::Out}}},
        {"GeneratorID", false, {{"NamTab", K::In}, {"ID", K::Out}}},
        {"GetFieldTabSize", false, {{"TabName", K::In}, {"FN", K::In}, {"FSize", K::Out}}},
        {"SEEME", false, {{"Tim", K::Out}}},
        {"CheckUser", false, {{"User", K::In}, {"IDKart", K::In}, {"INFlag", K::In}, {"CanDo", K::Out}}},
        {"JPGtoBase", false, {{"Param1", K::In}}},
        {"GetConnectString", false, {{"Param1", K::Out}}},
        {"GeneratorN", false, {{"P", K::In}, {"C", K::In}, {"Y", K::In}, {"M", K::In}, {"IDP", K::Out}}},
        {"CHANGEBase", false, {{"IDBase", K::In}}},
        {"GeneratorNew",
         false,
         {{"IDTab", K::In}, {"IDY", K::In}, {"IDCl", K::In}, {"IDFC", K::Out}, {"FC", K::Out}}},
        {"GetSystemDT", false, {{"SystDT", K::Out}}},
        {"GetIDFromLog", false, {{"LOG", K::InRef}, {"ID", K::Out}}},
        {"SendStr", false, {{"Kind", K::In}, {"Stroka", K::In}}},
        {"AddServiceMaterials",
         false,
         {{"ID_CLIENTA", K::In},
          {"IDZ", K::In},
          {"ID_VISITA", K::In},
          {"ID_SERVICE", K::In},
          {"_RESULTS", K::Out}}},
        {"AddNewBill",
         false,
         {{"ID_CLIENTA", K::In},
          {"ID_VISITA", K::In},
          {"IDDoctor", K::In},
          {"NomberBill", K::In},
          {"DateBill", K::In},
          {"IsSelfPay", K::In},
          {"_RESULTS", K::Out}}},
        {"AddNewPay",
         false,
         {{"ID_CLIENTA", K::In},
          {"ID_TYPEPAY", K::In},
          {"SUMMAPAY", K::In},
          {"WHOLOGIN", K::In},
          {"_RESULTS", K::Out}}},
        {"CalcRest", false, {{"ID_CLIENTA", K::In}, {"_RESULTS", K::Out}}},
        {"GetIdStock",
         false,
         {{"NameLog", K::In}, {"IDDoctor", K::In}, {"IDSTOCK", K::Out}, {"ERR_CODE", K::Out}}},
        {"AddDocStockPerem",
         false,
         {{"ID_DOCUM_P", K::In},
          {"NB", K::In},
          {"ID_PSTOCK", K::In},
          {"OSNOVANIE", K::In},
          {"TAG_STOCK", K::In},
          {"ERR_CODE", K::Out}}},
        {"AddToStock", false, {}},
        {"GetMinEdism", false, {{"IDEDISM", K::In}, {"IDMIN", K::Out}, {"KOF", K::Out}}},
        {"GetID_Count", false, {{"IDSVC", K::In}, {"IDSTOCK", K::In}, {"COUNTV", K::Out}}},
        {"GetMat_InNaklad",
         false,
         {{"IDDOCUM", K::In}, {"IDSVC", K::In}, {"IDED", K::In}, {"COUNTR", K::Out}}},
        {"AddNewVariants", false, {{"ID", K::In}}},
        {"DeleteUslug1", false, {{"s_IDREP", K::In}, {"s_ID_SVC", K::In}, {"s_ERR", K::Out}}},
        {"GetCountRecords", false, {{"TxField", K::In}, {"TxTable", K::In}, {"RCOUNT", K::Out}}},
        {"GetCountRecordsSQ", false, {{"Param1", K::In}, {"Param2", K::Out}}},
        {"GetNameCliniki", false, {{"_IDC", K::In}, {"_StrC", K::Out}}},
        {"GetAGE", false, {{"DayRozh", K::In}, {"Typ", K::In}, {"Age1", K::Out}}},
        {"GetAGER", false, {{"Y", K::In}, {"M", K::In}, {"D", K::In}, {"DRzh", K::Out}}},
        {"GetTypeNameDocum", false, {{"DOC_COD", K::In}, {"NTYPE", K::Out}, {"NTYPEFULL", K::Out}}},
        {"DOCUMCODE", true, {}},
        {"RecalcPriceServicePrMat", false, {{"IDCOMB", K::In}, {"ResID", K::Out}}},
        {"MKInsertServiceNew",
         false,
         {{"IDCLIENT", K::In}, {"DOCCODE", K::In}, {"IDSVC", K::In}, {"ResLT", K::Out}}},
        {"MKDeleteServiseNew", false, {{"INDID", K::In}, {"RRes", K::Out}}},
        {"MKEditServiceCount", false, {{"NewCount", K::In}, {"IDServInd", K::In}, {"RRes", K::Out}}},
        {"MKRecalcMATPriceServiceNew", false, {{"IndServ", K::In}, {"RRes", K::Out}}},
        {"MKInsertNewMaterialInServices",
         false,
         {{"IDGroups", K::In},
          {"IDServic", K::In},
          {"MCOUNT", K::In},
          {"TER_ENABLE", K::In},
          {"TER_EDISM", K::In},
          {"TER_COUNT", K::In},
          {"RRes", K::Out}}},
        {"MKDeleteMaterialInService", false, {{"ID_MAter", K::In}, {"RRes", K::Out}}},
        {"MKDELETE_AMBKART", false, {{"FIDKART", K::InRef}, {"ERRCOD", K::Out}}},
        {"GetListDiagnosov", false, {{"DC_DOCUM_CODE", K::In}, {"ID", K::In}, {"LISTD", K::Out}}},
        {"MKDELETE_NAKLAD", false, {{"DOCUM", K::InRef}, {"ERRC", K::Out}}},
        {"RECALCREST_OFSTOCKS", false, {{"IDST", K::InRef}}},
        {"UpdateCountPercentSVC", false, {{"IDSVC", K::InRef}, {"Kind", K::InRef}, {"Count", K::InRef}}},
        {"RecalcAllTooths", false, {}},
        {"MakeNewProvider", false, {{"compguid", K::In}, {"resultsee", K::Out}}},
        {"DeleteRecordInTable", false, {{"TBNAME", K::In}, {"WHNAME", K::In}}},
        {"GETSESSIONID", false, {{"IDG", K::Out}}},
        {"REGSESSION", false, {{"GUIDSESS", K::In}, {"login", K::In}, {"ip", K::In}}},
        {"CheckSmena", false, {{"idwork", K::In}, {"res", K::Out}}},
        {"GetOpenSmena", false, {{"idlog", K::In}, {"idsmena", K::Out}}},
        {"GetUserName", false, {{"inlog", K::In}, {"uname", K::Out}}},
        {"RegSmena", false, {{"idsmena", K::In}, {"idlogin", K::In}, {"dtbegin", K::Out}}},
        {"CloseSmena", false, {{"idsmena", K::In}}},
        {"CloseSessionData", false, {{"idsess", K::In}}},
        {"RecalcStockItogs", false, {{"dtbeg", K::In}}},
        {"TaskCountForIspol", false, {{"idispol", K::In}, {"Count", K::Ref}}},
        {"TaskCountForControl", false, {{"idcontrol", K::In}, {"Count", K::Ref}}},
        {"KVOPREPSTAT", false, {{"code", K::In}}},
        {"SesID_O", true, {}},
        {"GetUserGroup", false, {{"mklog", K::In}, {"idgroup", K::Out}}},
        {"GetUserSprR",
         false,
         {{"idgr", K::In}, {"vOpen", K::Out}, {"vInsert", K::Out}, {"vEdit", K::Out}, {"vDel", K::Out}}},
        {"MakeProvider", false, {{"nProv", K::In}, {"nRes", K::Out}}},
        {"KartaPredToReal", false, {{"IDK", K::In}}},
        {"AddDetalPriema",
         false,
         {{"p1", K::In},
          {"p2", K::In},
          {"p3", K::In},
          {"p4", K::In},
          {"p5", K::In},
          {"p6", K::In},
          {"p7", K::In},
          {"p8", K::In},
          {"p9", K::In}}},
        {"AddFinishPriem", false, {{"idoper", K::In}, {"IDP", K::In}, {"DOCCODE", K::In}}},
        {"MKNewMaterialsInSrvCode", false, {{"p1", K::In}, {"p2", K::In}, {"p3", K::In}}},
        {"docdostup", false, {{"idpr", K::In}, {"IDDoctor", K::In}, {"idb", K::In}, {"docan", K::Out}}},
        {"docsostupdata",
         false,
         {{"idpr", K::In}, {"IDDoctor", K::In}, {"IDBUTTON", K::In}, {"DT", K::In}, {"res", K::Out}}},
        {"CallOp", false, {{"seeat", K::Out}}},
        {"SFile", false, {{"Param1", K::InRef}}},
        {"NewMenuSet", false, {{"idgroup", K::In}}},
        {"CheckButGroup",
         false,
         {{"idgroup", K::InRef}, {"idbut", K::InRef}, {"isid", K::InRef}, {"checkval", K::Out}}},
        {"GenerGUID", false, {{"iddd", K::Out}}},
        {"KP", false, {{"nProv", K::InRef}, {"nRes", K::Out}}},
        {"MakeBIGProvider", false, {{"ProvName", K::In}, {"v1", K::Out}}},
        {"MakePrividerGLOBAL", false, {{"nPar", K::InRef}, {"nRes", K::Out}}},
        {"SendIDWork", false, {{"isw", K::InRef}}},
        {"getError", false, {{"ErrCode", K::Out}}},
        {"SetConnectString", false, {{"exeParam", K::InRef}, {"ErrCode", K::Out}}},
        {"getID_Param", false, {{"Param1", K::Out}}},
        {"getIDParam", false, {{"Param1", K::Out}}},
    };
    return specs;
}

void DoNothing(com::Dispatch&, com::CallArgs&) {}

// Collects handlers by member name. The entries assigned here come after the Add functions and so
// replace any handler those registered under the same name. PelmoMethods looks handlers up by the
// names in Specs, so one under any other name is never reached.
HandlerMap Handlers() {
    HandlerMap h;
    AddRightsHandlers(h);
    AddSessionHandlers(h);
    AddServiceHandlers(h);
    AddStockHandlers(h);
    AddCardHandlers(h);
    // These members answer successfully and leave their output arguments untouched. Without an
    // entry here they would get the handler that throws ENotImplemented.
    for (const char* inert : {"GetFieldTabSize", "SEEME", "JPGtoBase", "GetConnectString", "CHANGEBase",
                              "AddToStock", "GetUserSprR", "SFile"})
        h[inert] = DoNothing;
    h["DOCUMCODE"] = DoNothing;
    h["SesID_O"] = [](com::Dispatch& d, com::CallArgs& a) { a.SetResult(Self(d).SessionId); };
    h["ReturnAge"] = [](com::Dispatch&, com::CallArgs& a) {
        Age age = ReturnAge(a[0].AsDateTime(), a[1].AsDateTime());
        a.Out(2) = age.Years;
        a.Out(3) = age.Months;
        a.Out(4) = age.Days;
    };
    h["ReversReturnAge"] = [](com::Dispatch&, com::CallArgs& a) {
        a.Out(4) = ReversReturnAge(a[0].AsDateTime(), a[1].AsInteger(), a[2].AsInteger(), a[3].AsInteger());
    };
    h["GetAGE"] = [](com::Dispatch&, com::CallArgs& a) {
        std::string text = GetAGE(a[0].AsDateTime(), a[1].AsInteger());
        // An empty text leaves the output argument as it was, instead of setting it to an empty
        // string.
        if (!text.empty()) a.Out(2) = text;
    };
    h["GetAGER"] = [](com::Dispatch&, com::CallArgs& a) {
        a.Out(3) = GetAGER(a[0].AsInteger(), a[1].AsInteger(), a[2].AsInteger());
    };
    h["GeneratorID"] = [](com::Dispatch& d, com::CallArgs& a) {
        a.Out(1) = GeneratorID(Self(d).Connection(), a[0].AsString());
    };
    h["GeneratorKart"] = [](com::Dispatch& d, com::CallArgs& a) {
        CardNumber n = GeneratorKart(Self(d).Connection(), a[0].AsInteger(), a[1].AsInteger());
        a.Out(2) = n.Number;
        a.Out(3) = n.Code;
    };
    h["GeneratorN"] = [](com::Dispatch& d, com::CallArgs& a) {
        a.Out(4) = GeneratorN(Self(d).Connection(), a[0].AsString(), a[1].AsString(), a[2].AsString(),
                              a[3].AsString());
    };
    h["GeneratorNew"] = [](com::Dispatch& d, com::CallArgs& a) {
        CardNumber n =
            GeneratorNew(Self(d).Connection(), a[0].AsString(), a[1].AsInteger(), a[2].AsInteger());
        a.Out(3) = n.Number;
        a.Out(4) = n.Code;
    };
    h["GenerGUID"] = [](com::Dispatch& d, com::CallArgs& a) {
        ado::TADOQuery q;
        q.SetConnection(&Self(d).Connection());
        q.SQL().SetText("select newid()");
        q.Open();
        // The column is read by position because the select gives it no name.
        a.Out(0) = q.Fields()[0].AsString();
    };
    h["GetSystemDT"] = [](com::Dispatch& d, com::CallArgs& a) {
        a.Out(0) = rtl::Now();
        // Asking for the time counts as activity, so a client can keep its session from going idle
        // with this call alone.
        Self(d).Stamp();
    };
    auto make = [](TPelmoServer::MakeKind kind) {
        // The kind is captured by value because the returned handler outlives the call to make.
        return [kind](com::Dispatch& d, com::CallArgs& a) {
            int r = Self(d).MakeProvider(a[0].AsString(), kind);
            // Only 0 and 1 are passed on. For a newly made pair the result is -1, and the output
            // argument keeps its earlier value.
            if (r >= 0) a.Out(1) = r;
        };
    };
    h["MakeProvider"] = make(TPelmoServer::MakeKind::Normal);
    h["MakeBIGProvider"] = make(TPelmoServer::MakeKind::Big);
    h["MakePrividerGLOBAL"] = make(TPelmoServer::MakeKind::Global);
    h["MakeNewProvider"] = [](com::Dispatch& d, com::CallArgs& a) {
        int r = Self(d).MakeNewProvider(a[0].AsString());
        if (r >= 0) a.Out(1) = r;
    };
    h["KP"] = [](com::Dispatch& d, com::CallArgs& a) {
        std::string name;
        // An argument that cannot be read as text gives the result 1 and removes nothing. This is
        // the only nonzero result of the member, since KP itself returns 0.
        try {
            name = a[0].AsString();
        } catch (const std::exception&) {
            a.Out(1) = 1;
            return;
        }
        a.Out(1) = Self(d).KP(name);
    };
    h["SendIDWork"] = [](com::Dispatch& d, com::CallArgs& a) {
        // Only the value 1 has an effect: it starts the idle timer. Other values do not stop a
        // timer that is already running.
        if (a[0].AsInteger() == 1) Self(d).EnableIdleTimer();
    };
    h["getError"] = [](com::Dispatch& d, com::CallArgs& a) { a.Out(0) = Self(d).GetError(); };
    h["SetConnectString"] = [](com::Dispatch& d, com::CallArgs& a) {
        Self(d).SetConnectString(a[0].AsInteger());
    };
    h["getID_Param"] = [](com::Dispatch& d, com::CallArgs& a) { a.Out(0) = Self(d).ConfigIndex(); };
    // Must stay after the line above, because it copies the handler stored there; before it,
    // operator[] would yield an empty one.
    h["getIDParam"] = h["getID_Param"];
    // No outside call handling in this system.
    h["CallOp"] = [](com::Dispatch&, com::CallArgs& a) { a.Out(0) = -1; };
    return h;
}

} // namespace

TPelmoServer& Self(com::Dispatch& d) {
    // The cast is unchecked, so d must be a TPelmoServer. That holds for calls made through the
    // table that Methods returns for such an object.
    return static_cast<TPelmoServer&>(d);
}

// Builds the table on first use and shares it between all sessions. Handlers must therefore keep
// no session data of their own and reach the session through the Dispatch argument.
const com::MethodTable& TPelmoServer::PelmoMethods() {
    static const com::MethodTable table = [] {
        com::MethodTable::Builder b(kPelmoInterfaceName, 301, &AppServerMethods());
        auto handlers = Handlers();
        for (const auto& spec : Specs()) {
            auto it = handlers.find(spec.name);
            com::Handler handler;
            if (it != handlers.end()) {
                handler = it->second;
            } else {
                std::string name = spec.name;
                // A member listed in Specs but without a handler stays in the table, so the others
                // keep their ids. Calling it throws an error that names the member.
                handler = [name](com::Dispatch&, com::CallArgs&) {
                    throw rtl::ENotImplemented(name + " is not implemented yet");
                };
            }
            if (spec.property) {
                // The second handler does nothing, so assigning to a property is accepted without
                // effect.
                b.Property(spec.name, handler, DoNothing);
            } else {
                std::vector<com::Param> params;
                for (const auto& [pname, kind] : spec.params)
                    params.push_back({pname, kind, false});
                b.Method(spec.name, std::move(params), handler);
            }
        }
        return b.Build();
    }();
    return table;
}

const com::MethodTable& TPelmoServer::Methods() const {
    return PelmoMethods();
}

void TPelmoServer::EnableIdleTimer() {
    EnableTimer(timer_, true);
}

remote::ActivationEntry PelmoActivationEntry(const remote::Endpoint& at) {
    remote::ActivationEntry entry;
    entry.progId = kPelmoProgId;
    entry.clsid = kPelmoClsid;
    entry.description = "PelmoServer Object";
    entry.threadingModel = "Free";
    entry.endpoint = at;
    return entry;
}

remote::ActivationEntry StockActivationEntry(const remote::Endpoint& at) {
    // Starts from the other entry, so the threading model and the endpoint stay the same for both
    // classes; only the identity and description differ.
    remote::ActivationEntry entry = PelmoActivationEntry(at);
    entry.progId = kStockProgId;
    entry.clsid = kStockClsid;
    entry.description = "coBayHost Object";
    return entry;
}

// Registers the class before setting its values, and removes the values before the class, so the
// values are never handled without their class being registered.
void UpdateRegistry(bool doRegister, const remote::ActivationEntry& entry,
                    remote::ActivationRegistry& registry) {
    if (doRegister) {
        registry.Register(entry);
        registry.SetClassValue(entry.clsid, "Sockets", "1");
        registry.SetClassValue(entry.clsid, "Web", "1");
    } else {
        registry.DeleteClassValue(entry.clsid, "Sockets");
        registry.DeleteClassValue(entry.clsid, "Web");
        registry.Unregister(entry.clsid);
    }
}

void UpdateServerRegistry(bool doRegister, const remote::Endpoint& at, bool tls,
                          remote::ActivationRegistry& registry) {
    auto entry = PelmoActivationEntry(at);
    entry.tls = tls;
    auto stock = StockActivationEntry(at);
    stock.tls = tls;
    if (doRegister) {
        UpdateRegistry(true, entry, registry);
        // The second class is registered directly, without the "Sockets" and "Web" values that
        // UpdateRegistry adds. That is why its removal below is a plain Unregister too.
        registry.Register(stock);
    } else {
        registry.Unregister(stock.clsid);
        UpdateRegistry(false, entry, registry);
    }
}

com::ClassInfo TPelmoServer::ClassInfoFor(std::shared_ptr<ServerState> state) {
    com::ClassInfo info;
    info.progId = kPelmoProgId;
    info.clsid = kPelmoClsid;
    info.description = "PelmoServer Object";
    info.threading = com::ThreadingModel::Free;
    info.instancing = com::Instancing::MultiInstance;
    // Each call makes a new session object, while all of them share the captured state. The
    // capture also keeps that state alive for as long as the factory exists.
    info.factory = [state] { return com::DispatchPtr(std::make_shared<TPelmoServer>(state)); };
    return info;
}

com::ClassInfo TPelmoServer::StockClassInfoFor(std::shared_ptr<ServerState> state) {
    // The copy includes the factory, so both class ids create the same kind of object on the same
    // shared state.
    com::ClassInfo info = ClassInfoFor(std::move(state));
    info.progId = kStockProgId;
    info.clsid = kStockClsid;
    info.description = "coBayHost Object";
    return info;
}

} // namespace pelmora
