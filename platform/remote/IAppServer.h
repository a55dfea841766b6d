#pragma once
// The dataset-provider calls of client datasets, as plain C++ calls with data packets as byte-array
// variants (the data-packet format of the data layer).
//
// IAppServer is what a client dataset's remote server offers: the remote data module on the server side,
// and the client connection objects (over the wire) on the client side. IProvider is one provider of a
// remote data module, addressed by name.

#include <string>

#include "rtl/Variant.h"

namespace remote {

// Options of AS_GetRecords (grXXX of the class library).
enum GetRecordOption : int {
    grMetaData = 1,
    grReset = 2,
};

class IProvider {
public:
    virtual ~IProvider();
    // Applies a delta packet; returns the packet of errors (empty when none) and counts them.
    virtual rtl::Variant ApplyUpdates(const rtl::Variant& delta, int maxErrors, int& errorCount,
                                      rtl::Variant& ownerData) = 0;
    // Runs the command text (when the provider takes it from the client) and returns a data packet of at
    // most count records (-1: all); recsOut receives the number sent.
    virtual rtl::Variant GetRecords(int count, int& recsOut, int options, const std::string& commandText,
                                    rtl::Variant& params, rtl::Variant& ownerData) = 0;
    virtual rtl::Variant DataRequest(const rtl::Variant& data) = 0;
    virtual rtl::Variant GetParams(rtl::Variant& ownerData) = 0;
    virtual rtl::Variant RowRequest(const rtl::Variant& row, int requestType, rtl::Variant& ownerData) = 0;
    // Executes the command text without a result set.
    virtual void Execute(const std::string& commandText, rtl::Variant& params, rtl::Variant& ownerData) = 0;
};

class IAppServer {
public:
    virtual ~IAppServer();
    virtual rtl::Variant AS_ApplyUpdates(const std::string& providerName, const rtl::Variant& delta,
                                         int maxErrors, int& errorCount, rtl::Variant& ownerData) = 0;
    virtual rtl::Variant AS_GetRecords(const std::string& providerName, int count, int& recsOut, int options,
                                       const std::string& commandText, rtl::Variant& params,
                                       rtl::Variant& ownerData) = 0;
    virtual rtl::Variant AS_DataRequest(const std::string& providerName, const rtl::Variant& data) = 0;
    // A variant array of the provider names.
    virtual rtl::Variant AS_GetProviderNames() = 0;
    virtual rtl::Variant AS_GetParams(const std::string& providerName, rtl::Variant& ownerData) = 0;
    virtual rtl::Variant AS_RowRequest(const std::string& providerName, const rtl::Variant& row,
                                       int requestType, rtl::Variant& ownerData) = 0;
    virtual void AS_Execute(const std::string& providerName, const std::string& commandText,
                            rtl::Variant& params, rtl::Variant& ownerData) = 0;
};

} // namespace remote
