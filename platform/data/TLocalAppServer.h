#pragma once
// TLocalAppServer: IAppServer over the providers of one process (a server session or a test).
// Providers are looked up by name without regard to case; an unknown name raises
// "Provider not exported: x"; the providers are not owned. Registering, finding and unregistering by
// name take logarithmic time (an index by the upper-case name); a provider's name is taken when it is
// registered, so a provider renamed afterwards must be registered again. Of two providers with the same
// name, the one registered first answers. AS_GetProviderNames lists them in the order of registration,
// or in the places reserved for them (ReserveOrders): an owner that makes providers on first use keeps
// the order they would have had if made at once.

#include "data/IAppServer.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

namespace data {

class TDataSetProvider;

class TLocalAppServer : public IAppServer, public TCustomRemoteServer {
public:
    TLocalAppServer();
    ~TLocalAppServer() override;

    void RegisterProvider(TDataSetProvider* provider);
    // Registers at a place taken earlier with ReserveOrders (one place, one provider).
    void RegisterProvider(TDataSetProvider* provider, std::uint64_t order);
    // Takes n places in the order of registration; returns the first. Providers registered later
    // without a place come after them.
    std::uint64_t ReserveOrders(std::uint64_t n);
    void UnregisterProvider(TDataSetProvider* provider);
    TDataSetProvider* FindProvider(const std::string& name) const;
    TDataSetProvider& ProviderByName(const std::string& name) const;

    IAppServer& GetServer() override { return *this; }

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

private:
    struct Entry {
        std::uint64_t order;
        std::string key; // the upper-case name at registration
    };
    std::unordered_map<TDataSetProvider*, Entry> entries_;
    std::multimap<std::string, TDataSetProvider*> byName_; // equal names in registration order
    std::map<std::uint64_t, TDataSetProvider*> byOrder_;
    std::uint64_t nextOrder_ = 0;
};

} // namespace data
