#pragma once
// TDataSetProvider: serves a dataset to client datasets as data packets and resolves their deltas.
//
// GetRecords: BeforeGetRecords(owner data) -> (re)opens the dataset, with the client's command text
// when poAllowCommandText is set, and the client's parameters -> packs up to Count records into a
// packet -> OnGetData sees the packet as a client dataset and may edit and post its records ->
// AfterGetRecords(owner data).
//
// ApplyUpdates: BeforeApplyUpdates -> OnUpdateData sees the delta as a client dataset (rows in
// order: an inserted row, a deleted row, or for a modification the original values followed by the
// changed ones, where unchanged fields carry no value) and may change it -> inside one transaction
// each change becomes one INSERT/UPDATE/DELETE of the base table with every value bound as a
// parameter -> a failure goes to OnUpdateError (response rrSkip by default, rrAbort stops, rrIgnore
// counts it as applied) -> when more than MaxErrors changes failed (MaxErrors -1: any number is
// allowed) the transaction rolls back and nothing is applied, else it commits ->
// AfterApplyUpdates. The error packet holds the failed delta rows with their messages.
//
// The base table: UpdateTableName when set, else the statement's first FROM table
// (IProviderSupport::PSGetTableName), else the table part of the fields' Origin. A stored-procedure
// result or a statement without a single table therefore needs UpdateTableName. Only fields that
// belong to that table (by Origin "table.column", or all when origins are unknown) and carry
// pfInUpdate are written. Rows are found by the table's primary key (catalog) when the delta holds
// all its columns, else by the original values of all non-blob fields with pfInWhere ("where
// all"); UpdateMode upWhereChanged adds the changed fields to the key. A change that touches no
// row fails with "Record not found or changed by another user" (error code 1).

#include "data/FieldTypes.h"
#include "data/TParams.h"
#include "rtl/Exception.h"
#include "rtl/Variant.h"

#include <functional>
#include <memory>
#include <string>

namespace data {

class TDataSet;
class TClientDataSet;
class TDataSetProvider;
class IProviderSupport;
struct DataPacket;

enum TProviderOption : unsigned {
    poFetchBlobsOnDemand = 1,
    poFetchDetailsOnDemand = 2,
    poIncFieldProps = 4,
    poCascadeDeletes = 8,
    poCascadeUpdates = 16,
    poReadOnly = 32,
    poAllowMultiRecordUpdates = 64,
    poDisableInserts = 128,
    poDisableEdits = 256,
    poDisableDeletes = 512,
    poNoReset = 1024,
    poAutoRefresh = 2048,
    poPropogateChanges = 4096,
    poAllowCommandText = 8192,
    poRetainServerOrder = 16384,
};
using TProviderOptions = unsigned;

// A failed change of ApplyUpdates.
class EUpdateError : public rtl::EDatabaseError {
public:
    EUpdateError(std::string message, int errorCode = 0, std::string context = {})
        : EDatabaseError(std::move(message)), errorCode_(errorCode), context_(std::move(context)) {}
    int ErrorCode() const { return errorCode_; }
    const std::string& Context() const { return context_; }

private:
    int errorCode_;
    std::string context_;
};

class TDataSetProvider {
public:
    explicit TDataSetProvider(std::string name = {}, TDataSet* dataSet = nullptr);
    ~TDataSetProvider();
    TDataSetProvider(const TDataSetProvider&) = delete;
    TDataSetProvider& operator=(const TDataSetProvider&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet) {
        dataSet_ = dataSet;
        supportKnown_ = false;
    }
    TProviderOptions Options() const { return options_; }
    void SetOptions(TProviderOptions options) { options_ = options; }
    TUpdateMode UpdateMode() const { return updateMode_; }
    void SetUpdateMode(TUpdateMode mode) { updateMode_ = mode; }
    // The table that deltas are written to, for statements whose base table cannot be found.
    const std::string& UpdateTableName() const { return updateTableName_; }
    void SetUpdateTableName(std::string name) { updateTableName_ = std::move(name); }
    // Changes are applied to the dataset itself (its Edit/Post) rather than as SQL.
    bool ResolveToDataSet() const { return resolveToDataSet_; }
    void SetResolveToDataSet(bool v) { resolveToDataSet_ = v; }

    // The IAppServer operations, by the provider.
    rtl::Variant GetRecords(int count, int& recsOut, int options, const std::string& commandText,
                            rtl::Variant& params, rtl::Variant& ownerData);
    void Execute(const std::string& commandText, rtl::Variant& params, rtl::Variant& ownerData);
    rtl::Variant ApplyUpdates(const rtl::Variant& delta, int maxErrors, int& errorCount,
                              rtl::Variant& ownerData);
    rtl::Variant GetParams(rtl::Variant& ownerData);
    rtl::Variant DataRequest(const rtl::Variant& input);
    rtl::Variant RowRequest(const rtl::Variant& row, int requestType, rtl::Variant& ownerData);

    // Events.
    std::function<void(TDataSetProvider& sender, TClientDataSet& dataSet)> OnGetData;
    // When set, OnGetData runs only for an opened dataset this returns true for; the records of the
    // others go into the packet straight, without the copy OnGetData works on. It looks at the fields:
    // the rows of a fetch of all records may have gone into the packet as the statement gave them.
    std::function<bool(const TDataSet& dataSet)> WantsGetData;
    std::function<void(TDataSetProvider& sender, TClientDataSet& delta)> OnUpdateData;
    std::function<void(TDataSetProvider& sender, TClientDataSet& delta, EUpdateError& error, TUpdateKind kind,
                       TResolverResponse& response)>
        OnUpdateError;
    // Before one change is resolved; setting applied skips the provider's own statement.
    std::function<void(TDataSetProvider& sender, TDataSet* sourceDS, TClientDataSet& delta, TUpdateKind kind,
                       bool& applied)>
        BeforeUpdateRecord;
    std::function<void(TDataSetProvider& sender, TDataSet* sourceDS, TClientDataSet& delta, TUpdateKind kind)>
        AfterUpdateRecord;
    std::function<void(TDataSetProvider&sender, rtl::Variant&ownerData)> BeforeGetRecords, AfterGetRecords;
    std::function<void(TDataSetProvider&sender, rtl::Variant&ownerData)> BeforeApplyUpdates,
        AfterApplyUpdates;
    std::function<void(TDataSetProvider&sender, rtl::Variant&ownerData)> BeforeExecute, AfterExecute;
    std::function<rtl::Variant(TDataSetProvider& sender, const rtl::Variant& input)> OnDataRequest;

private:
    class Resolver;
    void CheckDataSet() const;
    std::string name_;
    TDataSet* dataSet_ = nullptr;
    // the data set as IProviderSupport (or none), looked up at the first call after it was set
    IProviderSupport* Support();
    IProviderSupport* support_ = nullptr;
    bool supportKnown_ = false;
    TProviderOptions options_ = 0;
    TUpdateMode updateMode_ = TUpdateMode::upWhereAll;
    std::string updateTableName_;
    bool resolveToDataSet_ = false;
    std::unique_ptr<DataPacket> header_; // the fields of the last packet, their room for the next
};

} // namespace data
