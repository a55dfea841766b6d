#include "remote/TRemoteDataModule.h"

#include <algorithm>

#include "os/Clock.h"
#include "rtl/Exception.h"

namespace remote {

IProvider::~IProvider() = default;
IAppServer::~IAppServer() = default;

namespace {

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

int IntOf(const rtl::Variant& v) {
    return v.IsEmpty() || v.IsNull() ? 0 : v.AsInteger();
}
std::string TextOf(const rtl::Variant& v) {
    return v.IsEmpty() || v.IsNull() ? std::string() : v.AsString();
}

TRemoteDataModule& Self(com::Dispatch& d) {
    return static_cast<TRemoteDataModule&>(d);
}

} // namespace

TRemoteDataModule::TRemoteDataModule() = default;
TRemoteDataModule::~TRemoteDataModule() = default;

const com::MethodTable& TRemoteDataModule::AppServerMethods() {
    using com::CallArgs;
    using com::In;
    using com::Out;
    using com::Ref;
    static const com::MethodTable table =
        com::MethodTable::Builder("IAppServer", 20000000)
            .Method("AS_ApplyUpdates",
                    {In("ProviderName"), In("Delta"), In("MaxErrors"), Out("ErrorCount"), Ref("OwnerData")},
                    [](com::Dispatch& d, CallArgs& a) {
                        int errors = 0;
                        a.SetResult(
                            Self(d).AS_ApplyUpdates(TextOf(a[0]), a[1], IntOf(a[2]), errors, a.Out(4)));
                        a.Out(3) = errors;
                    })
            .Method("AS_GetRecords",
                    {In("ProviderName"), In("Count"), Out("RecsOut"), In("Options"), In("CommandText"),
                     Ref("Params"), Ref("OwnerData")},
                    [](com::Dispatch& d, CallArgs& a) {
                        int recsOut = 0;
                        a.SetResult(Self(d).AS_GetRecords(TextOf(a[0]), IntOf(a[1]), recsOut, IntOf(a[3]),
                                                          TextOf(a[4]), a.Out(5), a.Out(6)));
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

void TRemoteDataModule::AddProvider(std::string name, std::shared_ptr<IProvider> provider) {
    if (!provider) throw rtl::EArgumentException("Provider " + name + " is null");
    for (auto& e : providers_) {
        if (SameName(e.name, name)) {
            e.provider = std::move(provider);
            return;
        }
    }
    providers_.push_back({std::move(name), std::move(provider)});
}

bool TRemoteDataModule::RemoveProvider(std::string_view name) {
    auto it =
        std::find_if(providers_.begin(), providers_.end(), [&](auto& e) { return SameName(e.name, name); });
    if (it == providers_.end()) return false;
    providers_.erase(it);
    return true;
}

IProvider* TRemoteDataModule::FindProvider(std::string_view name) const {
    for (auto& e : providers_)
        if (SameName(e.name, name)) return e.provider.get();
    return nullptr;
}

std::vector<std::string> TRemoteDataModule::ProviderNames() const {
    std::vector<std::string> names;
    names.reserve(providers_.size());
    for (auto& e : providers_)
        names.push_back(e.name);
    return names;
}

IProvider& TRemoteDataModule::Provider(std::string_view name) const {
    IProvider* p = FindProvider(name);
    if (!p) throw rtl::EDatabaseError("Provider not found: " + std::string(name));
    return *p;
}

rtl::Variant TRemoteDataModule::AS_ApplyUpdates(const std::string& providerName, const rtl::Variant& delta,
                                                int maxErrors, int& errorCount, rtl::Variant& ownerData) {
    return Provider(providerName).ApplyUpdates(delta, maxErrors, errorCount, ownerData);
}

rtl::Variant TRemoteDataModule::AS_GetRecords(const std::string& providerName, int count, int& recsOut,
                                              int options, const std::string& commandText,
                                              rtl::Variant& params, rtl::Variant& ownerData) {
    return Provider(providerName).GetRecords(count, recsOut, options, commandText, params, ownerData);
}

rtl::Variant TRemoteDataModule::AS_DataRequest(const std::string& providerName, const rtl::Variant& data) {
    return Provider(providerName).DataRequest(data);
}

rtl::Variant TRemoteDataModule::AS_GetProviderNames() {
    std::vector<rtl::Variant> names;
    for (auto& e : providers_)
        names.emplace_back(e.name);
    return rtl::VarArrayOf(std::move(names));
}

rtl::Variant TRemoteDataModule::AS_GetParams(const std::string& providerName, rtl::Variant& ownerData) {
    return Provider(providerName).GetParams(ownerData);
}

rtl::Variant TRemoteDataModule::AS_RowRequest(const std::string& providerName, const rtl::Variant& row,
                                              int requestType, rtl::Variant& ownerData) {
    return Provider(providerName).RowRequest(row, requestType, ownerData);
}

void TRemoteDataModule::AS_Execute(const std::string& providerName, const std::string& commandText,
                                   rtl::Variant& params, rtl::Variant& ownerData) {
    Provider(providerName).Execute(commandText, params, ownerData);
}

// ---------------------------------------------------------------------------------------------------
// Timers

std::chrono::steady_clock::time_point TRemoteDataModule::Now() const {
    return clock_ ? clock_() : os::MonotonicNow();
}

void TRemoteDataModule::SetClock(std::function<std::chrono::steady_clock::time_point()> clock) {
    clock_ = std::move(clock);
    const auto now = Now();
    for (auto& t : timers_)
        t.due = now + t.interval;
}

int TRemoteDataModule::AddTimer(std::chrono::milliseconds interval, std::function<void()> handler,
                                bool enabled) {
    if (interval.count() <= 0) throw rtl::EArgumentException("Timer interval must be positive");
    const int id = nextTimer_++;
    timers_.push_back(Timer{id, interval, std::move(handler), enabled, Now() + interval});
    return id;
}

void TRemoteDataModule::EnableTimer(int id, bool enabled) {
    for (auto& t : timers_) {
        if (t.id != id) continue;
        t.enabled = enabled;
        if (enabled) t.due = Now() + t.interval;
        return;
    }
    throw rtl::EArgumentException("No timer " + std::to_string(id));
}

void TRemoteDataModule::RunDueTimers(std::chrono::steady_clock::time_point now) {
    // A handler may free the instance; the rest of the timers then wait for nothing.
    for (std::size_t i = 0; i < timers_.size() && !freeRequested_; ++i) {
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
    auto due = std::chrono::steady_clock::time_point::max();
    for (auto& t : timers_)
        if (t.enabled) due = std::min(due, t.due);
    return due;
}

} // namespace remote
