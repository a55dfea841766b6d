/*
 * Serves the provider calls of client datasets by name and runs the instance's timers. A
 * late-bound call arrives through the method table, whose lambdas turn Variant arguments into
 * typed ones and call the matching AS_ method; that method first lets ProvideOnDemand or
 * ProvideAllOnDemand make what is needed, then forwards to providers_. The registry holds plain
 * pointers and owned_ holds the ownership of some of them, so an owned provider must leave the
 * registry before it is destroyed. Timers work apart from this: NextDue tells when to come back
 * and RunDueTimers runs what is due.
 */
#include "remote/TRemoteDataModule.h"

#include <algorithm>

#include "data/TDataSetProvider.h"
#include "os/Clock.h"
#include "rtl/Exception.h"

namespace remote {

namespace {

int IntOf(const rtl::Variant& v) {
    // An argument the client left empty or null counts as 0, and as an empty string in TextOf,
    // instead of reaching a conversion.
    return v.IsEmpty() || v.IsNull() ? 0 : v.AsInteger();
}
std::string TextOf(const rtl::Variant& v) {
    return v.IsEmpty() || v.IsNull() ? std::string() : v.AsString();
}

// The same without a copy of a text argument (the command texts of the fetches); other kinds are
// converted into room.
const std::string& TextRef(const rtl::Variant& v, std::string& room) {
    // The result refers either to the string inside the Variant or to room, so both must outlive
    // its use. A number, for example, is converted into room, and a Variant that already holds
    // text leaves room untouched.
    if (const std::string* s = v.StringIf()) return *s;
    return room = TextOf(v);
}

TRemoteDataModule& Self(com::Dispatch& d) {
    // The cast is unchecked: the table may serve only objects that derive from TRemoteDataModule.
    return static_cast<TRemoteDataModule&>(d);
}

} // namespace

TRemoteDataModule::TRemoteDataModule() = default;
TRemoteDataModule::~TRemoteDataModule() {
    // The registry holds the owned providers too: drop it before they go.
    for (auto& p : owned_)
        providers_.UnregisterProvider(p.get());
}

const com::MethodTable& TRemoteDataModule::AppServerMethods() {
    using com::CallArgs;
    using com::In;
    using com::Out;
    using com::Ref;
    // Built once, on the first call. The numbers in a[] and a.Out() are positions in the parameter
    // list beside them: in AS_ApplyUpdates, 3 is ErrorCount and 4 is OwnerData. A change to a list
    // therefore needs the same change in its lambda.
    static const com::MethodTable table =
        com::MethodTable::Builder("IAppServer", 20000000)
            .Method("AS_ApplyUpdates",
                    {In("ProviderName"), In("Delta"), In("MaxErrors"), Out("ErrorCount"), Ref("OwnerData")},
                    [](com::Dispatch& d, CallArgs& a) {
                        int errors = 0;
                        a.SetResult(
                            Self(d).AS_ApplyUpdates(TextOf(a[0]), a[1], IntOf(a[2]), errors, a.Out(4)));
                        // Pure outputs go through a local and are stored after the call, so an
                        // exception leaves them unset; OwnerData is passed by reference and is
                        // written in place.
                        a.Out(3) = errors;
                    })
            .Method("AS_GetRecords",
                    {In("ProviderName"), In("Count"), Out("RecsOut"), In("Options"), In("CommandText"),
                     Ref("Params"), Ref("OwnerData")},
                    [](com::Dispatch& d, CallArgs& a) {
                        int recsOut = 0;
                        // Each text argument needs its own room, since a second conversion into a
                        // shared one would overwrite the first while its reference is still in
                        // use.
                        std::string name, text;
                        a.SetResult(Self(d).AS_GetRecords(TextRef(a[0], name), IntOf(a[1]), recsOut,
                                                          IntOf(a[3]), TextRef(a[4], text), a.Out(5),
                                                          a.Out(6)));
                        a.Out(2) = recsOut;
                    })
            .Method("AS_DataRequest", {In("ProviderName"), In("Data")},
                    [](com::Dispatch& d, CallArgs& a) {
                        a.SetResult(Self(d).AS_DataRequest(TextOf(a[0]), a[1]));
                    })
            .Method("AS_GetProviderNames", {},
                    [](com::Dispatch& d, CallArgs& a) { a.SetResult(Self(d).AS_GetProviderNames()); })
            .Method("AS_GetParams", {In("ProviderName"), Ref("OwnerData")},
                    [](com::Dispatch& d, CallArgs& a) {
                        a.SetResult(Self(d).AS_GetParams(TextOf(a[0]), a.Out(1)));
                    })
            .Method("AS_RowRequest", {In("ProviderName"), In("Row"), In("RequestType"), Ref("OwnerData")},
                    [](com::Dispatch& d, CallArgs& a) {
                        a.SetResult(Self(d).AS_RowRequest(TextOf(a[0]), a[1], IntOf(a[2]), a.Out(3)));
                    })
            .Method("AS_Execute", {In("ProviderName"), In("CommandText"), Ref("Params"), Ref("OwnerData")},
                    [](com::Dispatch& d, CallArgs& a) {
                        Self(d).AS_Execute(TextOf(a[0]), TextOf(a[1]), a.Out(2), a.Out(3));
                    })
            .Build();
    return table;
}

data::TDataSetProvider& TRemoteDataModule::AddProvider(std::unique_ptr<data::TDataSetProvider> provider) {
    if (!provider) throw rtl::EArgumentException("A provider to add is null");
    // Clears the name first, whoever owns the provider that holds it. RemoveProvider also calls
    // ProvideOnDemand for this name, so an override that makes its provider through AddProvider is
    // entered again before the new one is registered; it must mark the name as handled beforehand
    // or it would recurse without end.
    RemoveProvider(provider->Name());
    providers_.RegisterProvider(provider.get());
    owned_.push_back(std::move(provider));
    // The reference stays valid when owned_ grows, because the vector moves the pointers and not
    // the providers.
    return *owned_.back();
}

data::TDataSetProvider& TRemoteDataModule::AddProvider(std::unique_ptr<data::TDataSetProvider> provider,
                                                       std::uint64_t order) {
    if (!provider) throw rtl::EArgumentException("A provider to add is null");
    RemoveProvider(provider->Name());
    providers_.RegisterProvider(provider.get(), order);
    owned_.push_back(std::move(provider));
    return *owned_.back();
}

void TRemoteDataModule::ProvideOnDemand(std::string_view) {}
void TRemoteDataModule::ProvideAllOnDemand() {}

void TRemoteDataModule::RegisterProvider(data::TDataSetProvider* provider) {
    if (!provider) throw rtl::EArgumentException("A provider to register is null");
    providers_.RegisterProvider(provider);
}

void TRemoteDataModule::UnregisterProvider(data::TDataSetProvider* provider) {
    providers_.UnregisterProvider(provider);
}

bool TRemoteDataModule::RemoveProvider(std::string_view name) {
    ProvideOnDemand(name);
    data::TDataSetProvider* p = providers_.FindProvider(std::string(name));
    if (!p) return false;
    providers_.UnregisterProvider(p);
    // A provider missing from owned_ belongs to someone else and is only unregistered. For an
    // owned one the erase destroys it, which is why the registry lets go of it first.
    auto it = std::find_if(owned_.begin(), owned_.end(), [&](auto& o) { return o.get() == p; });
    if (it != owned_.end()) owned_.erase(it);
    return true;
}

void TRemoteDataModule::RemoveOwnedProviders() {
    for (auto& p : owned_)
        providers_.UnregisterProvider(p.get());
    owned_.clear();
}

data::TDataSetProvider* TRemoteDataModule::FindProvider(std::string_view name) const {
    // Making a provider on first use changes what the module holds, not what it answers.
    const_cast<TRemoteDataModule*>(this)->ProvideOnDemand(name);
    return providers_.FindProvider(std::string(name));
}

rtl::Variant TRemoteDataModule::AS_ApplyUpdates(const std::string& providerName, const rtl::Variant& delta,
                                                int maxErrors, int& errorCount, rtl::Variant& ownerData) {
    ProvideOnDemand(providerName);
    return providers_.AS_ApplyUpdates(providerName, delta, maxErrors, errorCount, ownerData);
}

rtl::Variant TRemoteDataModule::AS_GetRecords(const std::string& providerName, int count, int& recsOut,
                                              int options, const std::string& commandText,
                                              rtl::Variant& params, rtl::Variant& ownerData) {
    ProvideOnDemand(providerName);
    return providers_.AS_GetRecords(providerName, count, recsOut, options, commandText, params, ownerData);
}

rtl::Variant TRemoteDataModule::AS_DataRequest(const std::string& providerName, const rtl::Variant& data) {
    ProvideOnDemand(providerName);
    return providers_.AS_DataRequest(providerName, data);
}

rtl::Variant TRemoteDataModule::AS_GetProviderNames() {
    ProvideAllOnDemand();
    return providers_.AS_GetProviderNames();
}

rtl::Variant TRemoteDataModule::AS_GetParams(const std::string& providerName, rtl::Variant& ownerData) {
    ProvideOnDemand(providerName);
    return providers_.AS_GetParams(providerName, ownerData);
}

rtl::Variant TRemoteDataModule::AS_RowRequest(const std::string& providerName, const rtl::Variant& row,
                                              int requestType, rtl::Variant& ownerData) {
    ProvideOnDemand(providerName);
    return providers_.AS_RowRequest(providerName, row, requestType, ownerData);
}

void TRemoteDataModule::AS_Execute(const std::string& providerName, const std::string& commandText,
                                   rtl::Variant& params, rtl::Variant& ownerData) {
    ProvideOnDemand(providerName);
    providers_.AS_Execute(providerName, commandText, params, ownerData);
}

// ---------------------------------------------------------------------------------------------------
// Timers

std::chrono::steady_clock::time_point TRemoteDataModule::Now() const {
    return clock_ ? clock_() : os::MonotonicNow();
}

void TRemoteDataModule::SetClock(std::function<std::chrono::steady_clock::time_point()> clock) {
    clock_ = std::move(clock);
    // Due times taken from the old clock cannot be compared with the new one, so each timer starts
    // a full interval again, disabled ones too. An empty function brings back the module's own
    // clock.
    const auto now = Now();
    for (auto& t : timers_)
        t.due = now + t.interval;
}

int TRemoteDataModule::AddTimer(std::chrono::milliseconds interval, std::function<void()> handler,
                                bool enabled) {
    // RunDueTimers adds the interval until the due time has passed now; with zero or less that
    // loop would not end.
    if (interval.count() <= 0) throw rtl::EArgumentException("Timer interval must be positive");
    const int id = nextTimer_++;
    timers_.push_back(Timer{id, interval, std::move(handler), enabled, Now() + interval});
    return id;
}

void TRemoteDataModule::EnableTimer(int id, bool enabled) {
    for (auto& t : timers_) {
        if (t.id != id) continue;
        t.enabled = enabled;
        // A full interval starts even if the timer was already running, so repeated enabling keeps
        // pushing the handler back.
        if (enabled) t.due = Now() + t.interval;
        return;
    }
    throw rtl::EArgumentException("No timer " + std::to_string(id));
}

void TRemoteDataModule::RunDueTimers(std::chrono::steady_clock::time_point now) {
    // A handler may free the instance; the rest of the timers then wait for nothing.
    for (std::size_t i = 0; i < timers_.size() && !freeRequested_; ++i) {
        // The reference is not used after the handler runs, since a timer added there may move the
        // vector; the loop also goes by index and reads the size anew for that reason. The due
        // time moves on before the handler: with an interval of 100, due at 1000 and now at 1350,
        // it steps to 1400 and the handler runs once. A handler that enables its own timer again
        // thus has the last word.
        Timer& t = timers_[i];
        if (!t.enabled || t.due > now) continue;
        // One run per check, however many intervals passed (a window timer does not queue ticks).
        while (t.due <= now)
            t.due += t.interval;
        // A copy: the handler may add timers and move the list.
        auto handler = t.handler;
        if (handler) handler();
    }
}

std::chrono::steady_clock::time_point TRemoteDataModule::NextDue() const {
    // Disabled timers are left out below because they keep an old due time, which would otherwise
    // look like work waiting.
    auto due = std::chrono::steady_clock::time_point::max();
    for (auto& t : timers_)
        if (t.enabled) due = std::min(due, t.due);
    return due;
}

} // namespace remote
