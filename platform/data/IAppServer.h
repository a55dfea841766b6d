#pragma once
// IAppServer: the provider operations that a client dataset calls.
//
// A TClientDataSet with a remote server calls these operations by provider name. Two
// implementations exist: TLocalAppServer (data/TLocalAppServer.h) calls TDataSetProviders in the
// same process; the remote layer's connection implements the same interface over the wire and, on
// the server side, hands each call to the session's TLocalAppServer unchanged. The client dataset
// never knows which one it talks to.
//
// Values:
// - data packets (records, deltas, error packets) are rtl::Variant holding rtl::Bytes in the binary
//   packet format of data/DataPacket.h (docs/data-packet.md);
// - Params is the variant of PackParams (data/TParams.h); output parameters come back in it;
// - OwnerData is any variant the caller and the provider's events pass to each other;
// - errors raise rtl::Exception (EDatabaseError with the server's message); the remote layer carries
//   them back as exceptions with the same message.
//
// AS_GetRecords options (bit set): grMetaData (the packet carries field descriptors; always sent),
// grReset (close and reopen the provider's dataset before fetching). Count: -1 all records, 0 only
// metadata, N at most N records from where the previous call stopped; RecsOut tells how many came
// (fewer than Count means the end was reached).

#include "rtl/Variant.h"

#include <string>
#include <vector>

namespace data {

enum TGetRecordOption : int { grMetaData = 1, grReset = 2, grXML = 4, grXMLUTF8 = 8 };

class IAppServer {
public:
    virtual ~IAppServer();

    // Resolves a delta; returns an error packet (empty when every change applied) and the error count.
    virtual rtl::Variant AS_ApplyUpdates(const std::string& providerName, const rtl::Variant& delta,
                                         int maxErrors, int& errorCount, rtl::Variant& ownerData) = 0;
    // Runs the command text (when the provider allows it) and returns records as a data packet.
    virtual rtl::Variant AS_GetRecords(const std::string& providerName, int count, int& recsOut, int options,
                                       const std::string& commandText, rtl::Variant& params,
                                       rtl::Variant& ownerData) = 0;
    // Free-form request to the provider's OnDataRequest.
    virtual rtl::Variant AS_DataRequest(const std::string& providerName, const rtl::Variant& data) = 0;
    // Names of the exported providers, as an array of texts.
    virtual rtl::Variant AS_GetProviderNames() = 0;
    // The parameters of the provider's dataset (packed).
    virtual rtl::Variant AS_GetParams(const std::string& providerName, rtl::Variant& ownerData) = 0;
    // Refreshes or fetches details of one row (given as a one-row packet); returns a packet.
    virtual rtl::Variant AS_RowRequest(const std::string& providerName, const rtl::Variant& row,
                                       int requestType, rtl::Variant& ownerData) = 0;
    // Runs the command text (a batch without a result); output parameters come back in params.
    virtual void AS_Execute(const std::string& providerName, const std::string& commandText,
                            rtl::Variant& params, rtl::Variant& ownerData) = 0;
};

// What a client dataset's RemoteServer property points at: something that yields an IAppServer
// (the remote layer's connection component, or a TLocalAppServer wrapper).
class TCustomRemoteServer {
public:
    virtual ~TCustomRemoteServer();
    virtual IAppServer& GetServer() = 0;
    virtual bool Connected() const { return true; }
};

} // namespace data
