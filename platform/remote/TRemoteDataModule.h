#pragma once
// The remote data module: the server object that a remote host creates for each client connection.
//
// It serves the dataset-provider calls of client datasets (IAppServer: AS_ApplyUpdates, AS_GetRecords,
// AS_DataRequest, AS_GetProviderNames, AS_GetParams, AS_RowRequest, AS_Execute) by provider name,
// compared without regard to case, through its data::TLocalAppServer: the providers it owns (AddProvider)
// and those that other owners register (RegisterProvider). A server class adds its own late-bound methods
// in a method table whose base is AppServerMethods().
//
// Life: the host calls OnCreate after construction and OnDestroy before destruction (the create and
// destroy handlers), on the instance's own call thread. Timers added with AddTimer run on that thread
// too, never during a call. FreeSelf (from a call or a timer handler) asks the host to destroy the
// instance once the handler returns; later calls of its client fail with CO_E_OBJNOTCONNECTED.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "com/Dispatch.h"
#include "data/TLocalAppServer.h"
#include "remote/IAppServer.h"

namespace data {
class TDataSetProvider;
}

namespace remote {

class TRemoteDataModule : public com::Dispatch, public IAppServer {
public:
    TRemoteDataModule();
    ~TRemoteDataModule() override;

    // The IAppServer members (dispatch ids 20000000 .. 20000006), the base table of server interfaces.
    static const com::MethodTable& AppServerMethods();
    const com::MethodTable& Methods() const override { return AppServerMethods(); }

    // Create and destroy handlers (RemoteDataModuleCreate, RemoteDataModuleDestroy).
    std::function<void()> OnCreate;
    std::function<void()> OnDestroy;

    // A provider owned by the module; one of the same name (case-insensitive) is replaced and freed.
    data::TDataSetProvider& AddProvider(std::unique_ptr<data::TDataSetProvider> provider);
    // The same, listed at a place reserved with Providers().ReserveOrders.
    data::TDataSetProvider& AddProvider(std::unique_ptr<data::TDataSetProvider> provider, std::uint64_t order);
    // A provider owned elsewhere (a component of the module); it must be unregistered before it goes.
    void RegisterProvider(data::TDataSetProvider* provider);
    void UnregisterProvider(data::TDataSetProvider* provider);
    // Unregisters the provider of that name and frees it when the module owns it; false when none.
    bool RemoveProvider(std::string_view name);
    // Unregisters and destroys every provider the module owns (at once, not one search each).
    void RemoveOwnedProviders();
    // nullptr when the module has no provider of that name.
    data::TDataSetProvider* FindProvider(std::string_view name) const;
    data::TLocalAppServer& Providers() { return providers_; }

protected:
    // Providers made on first use: the module's chance to make the provider of that name before it is
    // looked up (by FindProvider, RemoveProvider and every IAppServer call), and every such provider
    // before AS_GetProviderNames lists them. The defaults do nothing.
    virtual void ProvideOnDemand(std::string_view name);
    virtual void ProvideAllOnDemand();

public:

    // IAppServer by provider name; an unknown name raises the data layer's "Provider not exported: X".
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

    // Timers of the instance: handler every interval from now while enabled. Returns the timer's id.
    int AddTimer(std::chrono::milliseconds interval, std::function<void()> handler, bool enabled = true);
    void EnableTimer(int id, bool enabled); // (re)starts the interval when enabled
    // Runs the handlers that are due at `now` (the host does this under the instance's call lock).
    void RunDueTimers(std::chrono::steady_clock::time_point now);
    // Earliest due time of an enabled timer (time_point::max() when none).
    std::chrono::steady_clock::time_point NextDue() const;

    // Asks the host to destroy this instance after the current handler.
    void FreeSelf() { freeRequested_ = true; }
    bool FreeRequested() const { return freeRequested_; }

    // The clock of the timers (monotonic): the host's, set before the create handler runs (timers made
    // earlier restart their interval on it); steady_clock when the module runs on its own.
    void SetClock(std::function<std::chrono::steady_clock::time_point()> clock);
    std::chrono::steady_clock::time_point Now() const;

private:
    struct Timer {
        int id;
        std::chrono::milliseconds interval;
        std::function<void()> handler;
        bool enabled;
        std::chrono::steady_clock::time_point due;
    };
    data::TLocalAppServer providers_;
    std::vector<std::unique_ptr<data::TDataSetProvider>> owned_;
    std::vector<Timer> timers_;
    int nextTimer_ = 1;
    std::function<std::chrono::steady_clock::time_point()> clock_;
    bool freeRequested_ = false;
};

} // namespace remote
