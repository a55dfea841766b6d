#pragma once
// TClientDataSet: a dataset in memory with a change log, fed by a provider or by data packets.
//
// - CreateDataSet makes an empty dataset from FieldDefs (or from persistent fields).
// - Records changed by Post/Delete are logged: ChangeCount (records that differ from their
//   original: inserted, modified or deleted), UndoLastChange, RevertRecord, CancelUpdates,
//   MergeChangeLog, UpdateStatus. LogChanges false edits without logging.
// - Delta is the change log as a packet (see TDataSetProvider.h for its row order).
// - With ProviderName and RemoteServer (or AppServer) set, Open fetches through
//   IAppServer::AS_GetRecords with CommandText and Params; PacketRecords > 0 fetches in packets,
//   and FetchOnDemand fetches the next one when navigation reaches the end; Execute runs the command
//   text; ApplyUpdates(maxErrors) sends the delta and returns the number of errors: changes that
//   were applied leave the log, failed ones stay and go to OnReconcileError (default action raSkip).
//   When the server rolled everything back, every change stays in the log.
// - Data/SetData give and take the records as a packet; SaveToFile/LoadFromFile write and read
//   packets, XML for names ending in ".xml" (any case) and binary otherwise; LoadFromFile also
//   recognises the form by content.
// - CloneCursor shares the records (and their change log) of another client dataset with a cursor,
//   filter and index of its own.

#include "data/DataPacket.h"
#include "data/IAppServer.h"
#include "data/TDataSet.h"
#include "data/TDataSetProvider.h"
#include "data/TParams.h"

namespace rtl {
class TStream;
}

#include <functional>
#include <string>

namespace data {

// A failed change as the client dataset sees it while reconciling.
class EReconcileError : public rtl::EDatabaseError {
public:
    EReconcileError(std::string message, int errorCode)
        : EDatabaseError(std::move(message)), errorCode_(errorCode) {}
    int ErrorCode() const { return errorCode_; }

private:
    int errorCode_;
};

class TClientDataSet : public TDataSet {
public:
    explicit TClientDataSet(std::string name = {});
    ~TClientDataSet() override;

    void CreateDataSet();
    void EmptyDataSet(); // removes every record (logged as deletions of fetched records)

    // Packets
    rtl::Variant Data() const; // rtl::Bytes of the binary packet, with the change log
    void SetData(const rtl::Variant& packet);
    DataPacket ToPacket(bool withChangeLog = true) const;
    void LoadFromPacket(DataPacket packet); // closes, loads and opens
    rtl::Variant Delta() const;
    DataPacket DeltaPacket() const;
    int DataSize() const;

    void SaveToFile(const std::string& fileName) const;
    void LoadFromFile(const std::string& fileName);
    // Streams: the packet is written at the stream's position, and read from its position to the end.
    void SaveToStream(rtl::TStream& stream, bool xml = false) const;
    void LoadFromStream(rtl::TStream& stream);
    std::string SaveToBytes(bool xml = false) const;
    void LoadFromBytes(std::string_view bytes);

    // Change log
    int ChangeCount() const;
    bool LogChanges() const { return store_->logChanges; }
    void SetLogChanges(bool v) { store_->logChanges = v; }
    bool UndoLastChange(bool followChange = true);
    bool RevertRecord();
    void CancelUpdates();
    void MergeChangeLog();

    // Provider link
    const std::string& ProviderName() const { return providerName_; }
    void SetProviderName(std::string name) { providerName_ = std::move(name); }
    TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(TCustomRemoteServer* server) { remoteServer_ = server; }
    // An IAppServer used directly (takes precedence over RemoteServer).
    IAppServer* AppServer() const;
    void SetAppServer(IAppServer* server) { appServer_ = server; }
    const std::string& CommandText() const { return commandText_; }
    void SetCommandText(std::string text) { commandText_ = std::move(text); }
    TParams& Params() { return params_; }
    int PacketRecords() const { return packetRecords_; }
    void SetPacketRecords(int n) { packetRecords_ = n; }
    bool FetchOnDemand() const { return fetchOnDemand_; }
    void SetFetchOnDemand(bool v) { fetchOnDemand_ = v; }
    rtl::Variant& OwnerData() { return ownerData_; }
    void Execute();
    int GetNextPacket(); // records fetched; 0 at the end
    bool AllFetched() const { return allFetched_; }
    void FetchParams();
    int ApplyUpdates(int maxErrors);
    void Refresh() override;
    // Shows records of the given states (usDeleted included); default: all but deleted.
    void SetShowDeleted(bool v);
    // A read-only dataset refuses Edit, Insert, Append and Delete ("Cannot modify a read-only
    // dataset"); data-aware controls and grids do not offer editing (CanModify). Reopening keeps it.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }

    void CloneCursor(TClientDataSet& source, bool reset, bool keepSettings = false);

    std::function<void(TClientDataSet& dataSet, EReconcileError& error, TUpdateKind kind,
                       TReconcileAction& action)>
        OnReconcileError;
    std::function<void(TClientDataSet&sender, rtl::Variant&ownerData)> BeforeGetRecords, AfterGetRecords;
    std::function<void(TClientDataSet&sender, rtl::Variant&ownerData)> BeforeApplyUpdates, AfterApplyUpdates;
    std::function<void(TClientDataSet&sender, rtl::Variant&ownerData)> BeforeExecute, AfterExecute;

    // For providers: a delta or packet whose edits must not enter a change log keeps row states.
    void LoadRows(const DataPacket& packet, bool keepStates);

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalRefresh() override;
    bool FetchMore();
    bool FetchMoreRecords() override { return FetchMore(); }
    std::size_t RowsLaidOut() const override { return cloning_ ? store_->rows.size() : 0; }
    bool RecordsReadOnly() const override { return readOnly_; }

private:
    void CheckBrowseModeConst() const;
    void CheckActiveConst() const;
    void FillDefs(const DataPacket& packet);
    void AppendPacketRows(DataPacket& packet, bool keepStates); // moves the rows out
    IAppServer& Server() const;
    rtl::Variant FetchPacket(int count, int options);

    std::string providerName_;
    TCustomRemoteServer* remoteServer_ = nullptr;
    IAppServer* appServer_ = nullptr;
    std::string commandText_;
    TParams params_;
    int packetRecords_ = -1;
    bool fetchOnDemand_ = true;
    bool allFetched_ = true;
    bool creating_ = false;
    bool cloning_ = false;
    bool readOnly_ = false;
    std::unique_ptr<DataPacket> pending_;
    std::unique_ptr<DataPacket> incoming_; // the last packet fetched at an opening, its room kept
    rtl::Variant ownerData_;
};

} // namespace data
