/*
 * Fills a record store from packets and turns the store back into packets, for files, streams,
 * variants and an application server. Opening takes its rows from a packet parked in pending_,
 * from nowhere when creating or cloning, or from the provider; AppendPacketRows then turns packet
 * rows into records with their change state and log. Local changes gather in the store until
 * ApplyUpdates sends DeltaPacket to the server and settles what came back, or until they are
 * undone, cancelled or merged. Clones share the store, so a change through one cursor is a change
 * for all of them.
 */
#include "data/TClientDataSet.h"
#include "data/PacketBytes.h"

#include "data/TDataSource.h"
#include "rtl/Exception.h"
#include "rtl/Streams.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <unordered_map>

namespace data {

namespace {

bool EndsWithXml(const std::string& name) {
    // Without this check the unsigned size() - 4 would wrap for a short name and substr would
    // throw.
    if (name.size() < 4) return false;
    return SameText(std::string_view(name).substr(name.size() - 4), ".xml");
}

// A definition written over another, its texts copied only where they differ (the same query opened
// again sends the same definitions).
void AssignDef(TFieldDef& to, const TFieldDef& from) {
    AssignText(to.Name, from.Name);
    to.DataType = from.DataType;
    to.Size = from.Size;
    to.Precision = from.Precision;
    to.Scale = from.Scale;
    to.Required = from.Required;
    to.ReadOnly = from.ReadOnly;
    to.Hidden = from.Hidden;
    to.InKey = from.InKey;
    AssignText(to.Origin, from.Origin);
}

// The alternatives are compared first, so an empty cell differs from one with a value, whatever
// CompareCells makes of the pair.
bool SameCell(const Cell& a, const Cell& b) {
    return a.index() == b.index() && CompareCells(a, b, false) == 0;
}

} // namespace

TClientDataSet::TClientDataSet(std::string name) : TDataSet(std::move(name)) {}

TClientDataSet::~TClientDataSet() = default;

// Opens on the definitions or fields already present, with no rows. creating_ keeps InternalOpen
// from asking the provider, and it has to be reset on failure too, or a later plain Open would
// come up empty instead of fetching.
void TClientDataSet::CreateDataSet() {
    if (Active()) Close();
    if (FieldDefs().Count() == 0 && FieldCount() == 0)
        throw rtl::EDatabaseError("Missing data provider or data packet");
    creating_ = true;
    try {
        Open();
    } catch (...) {
        creating_ = false;
        throw;
    }
    creating_ = false;
}

void TClientDataSet::EmptyDataSet() {
    CheckBrowseMode();
    // The change log goes with the records, so emptying puts no deletions into the delta.
    store_->Clear();
    ResetView(false);
    DataEvent(TDataEvent::deDataSetChange);
}

// The order of the sources matters: a parked packet wins over the provider, and the creating and
// cloning flags are tested before the provider so that a dataset with a provider name can still
// open without a fetch.
void TClientDataSet::InternalOpen() {
    if (pending_) {
        // Moving the packet out leaves pending_ null, so the next opening does not load it again.
        auto packet = std::move(pending_);
        FillDefs(*packet);
        AppendPacketRows(*packet, false);
        // The packet is the whole content; without this GetNextPacket could ask a named provider
        // for more rows.
        allFetched_ = true;
        return;
    }
    if (cloning_ || creating_) return;
    if (!providerName_.empty()) {
        if (BeforeGetRecords) BeforeGetRecords(*this, ownerData_);
        rtl::Variant v = FetchPacket(packetRecords_, grMetaData | grReset);
        // the packet and the definitions of the last opening keep the room of their texts
        if (!incoming_) incoming_ = std::make_unique<DataPacket>();
        DataPacket& p = *incoming_;
        DecodePacketInto(PacketBytes(v), p);
        auto& defs = FieldDefs().Items();
        // resize keeps the definitions already there, so AssignDef can write over them and reuse
        // their texts.
        defs.resize(p.fields.size());
        for (std::size_t i = 0; i < defs.size(); ++i)
            AssignDef(defs[i], p.fields[i]);
        // Afterwards the plain rows of p no longer hold the fetched values: AppendSwapping
        // exchanged them for old cells.
        AppendPacketRows(p, false);
        // a few rows stay with the cells of the records let go, for the next packet to be read into
        if (p.rows.size() > RecordStore::kKeptRecords) p.rows.clear();
        if (AfterGetRecords) AfterGetRecords(*this, ownerData_);
        return;
    }
    throw rtl::EDatabaseError("Missing data provider or data packet");
}

void TClientDataSet::InternalClose() {
    TDataSet::InternalClose();
    allFetched_ = true;
}

// Takes only the rows of the new packet; its field definitions are not copied to the dataset.
// Clearing the store also drops the change log, which is why Refresh refuses to run while changes
// are pending.
void TClientDataSet::InternalRefresh() {
    store_->Clear();
    if (BeforeGetRecords) BeforeGetRecords(*this, ownerData_);
    rtl::Variant v = FetchPacket(packetRecords_, grMetaData | grReset);
    DataPacket p = DecodePacket(PacketBytes(v));
    AppendPacketRows(p, false);
    if (AfterGetRecords) AfterGetRecords(*this, ownerData_);
}

void TClientDataSet::Refresh() {
    if (!Active()) return;
    CheckBrowseMode();
    // With no provider there is nothing to fetch again, so only the event goes out and the local
    // changes stay.
    if (providerName_.empty()) {
        DataEvent(TDataEvent::deDataSetChange);
        return;
    }
    if (ChangeCount() > 0) throw rtl::EDatabaseError("Must apply updates before refreshing data");
    TDataSet::Refresh();
}

// A server set directly wins over the one reached through the remote server; with neither the
// answer is null, which Server turns into an exception.
IAppServer* TClientDataSet::AppServer() const {
    if (appServer_) return appServer_;
    if (remoteServer_) return &remoteServer_->GetServer();
    return nullptr;
}

IAppServer& TClientDataSet::Server() const {
    if (providerName_.empty()) throw rtl::EDatabaseError("Missing data provider or data packet");
    IAppServer* s = AppServer();
    if (!s) throw rtl::EDatabaseError("Remote server is not assigned");
    return *s;
}

// Asks the provider for up to count rows, or for all of them when count is negative. The packed
// parameters go out and may come back changed in the same variant; those not declared as input
// take the returned value, matched by name.
rtl::Variant TClientDataSet::FetchPacket(int count, int options) {
    IAppServer& s = Server();
    rtl::Variant params = PackParams(params_);
    int recsOut = 0;
    rtl::Variant v =
        s.AS_GetRecords(providerName_, count, recsOut, options, commandText_, params, ownerData_);
    if (!params.IsEmpty() && !params.IsNull()) {
        TParams back = UnpackParams(params);
        for (auto& p : back)
            if (auto* mine = params_.FindParam(p.Name); mine && mine->ParamType != TParamType::ptInput)
                mine->Value = p.Value;
    }
    // A short packet means the end. With count 50, 50 rows leave the question open and the next
    // call may bring 0, which settles it; 20 rows settle it at once. A count of 0 with no rows
    // leaves more to fetch.
    allFetched_ = count < 0 || recsOut < count;
    return v;
}

// Continues where the last packet ended: options of 0 ask for neither metadata nor a reset.
// Returns the rows in the packet, 0 when all were fetched already or there is no provider.
int TClientDataSet::GetNextPacket() {
    CheckActive();
    if (allFetched_ || providerName_.empty()) return 0;
    if (BeforeGetRecords) BeforeGetRecords(*this, ownerData_);
    rtl::Variant v = FetchPacket(packetRecords_, 0);
    DataPacket p = DecodePacket(PacketBytes(v));
    // The position of the first new record, taken before the append, so that LayoutLoadedRows
    // starts there and not at the records loaded earlier.
    std::size_t from = store_->rows.size();
    AppendPacketRows(p, false);
    LayoutLoadedRows(from);
    if (AfterGetRecords) AfterGetRecords(*this, ownerData_);
    return static_cast<int>(p.rows.size());
}

// The tests run left to right, so no server call is made unless fetching on demand is on and rows
// may be left.
bool TClientDataSet::FetchMore() {
    return fetchOnDemand_ && !allFetched_ && GetNextPacket() > 0;
}

void TClientDataSet::FetchParams() {
    IAppServer& s = Server();
    rtl::Variant packed = s.AS_GetParams(providerName_, ownerData_);
    // The whole list is replaced, so values set locally before the call are lost.
    params_ = UnpackParams(packed);
}

// Runs the command on the server without opening the dataset. Unlike FetchPacket, it takes back
// the value of any returned parameter found by name, input ones included.
void TClientDataSet::Execute() {
    IAppServer& s = Server();
    if (BeforeExecute) BeforeExecute(*this, ownerData_);
    rtl::Variant params = PackParams(params_);
    s.AS_Execute(providerName_, commandText_, params, ownerData_);
    if (!params.IsEmpty() && !params.IsNull()) {
        TParams back = UnpackParams(params);
        for (auto& p : back)
            if (auto* mine = params_.FindParam(p.Name)) mine->Value = p.Value;
    }
    if (AfterExecute) AfterExecute(*this, ownerData_);
}

void TClientDataSet::FillDefs(const DataPacket& packet) {
    FieldDefs().Clear();
    FieldDefs().Items().reserve(packet.fields.size());
    for (auto& f : packet.fields)
        FieldDefs().Items().push_back(f);
}

// Without keepStates, an original row and the modified row after it become one record, and each
// changed record gets one log entry, so that UndoLast works on loaded changes. With keepStates
// each row becomes its own record, tagged with the sender's record id and not logged, as a delta
// needs. The packet is not const because plain rows swap their cells away.
void TClientDataSet::AppendPacketRows(DataPacket& packet, bool keepStates) {
    RecordStore& s = *store_;
    std::size_t nf = packet.fields.size();
    // Example: with room for 1000 records and 1050 needed, 2000 are reserved. Reserving just the
    // need would move the whole array again for nearly each packet.
    if (const std::size_t need = s.rows.size() + packet.rows.size(); need > s.rows.capacity())
        s.rows.reserve(std::max(need, 2 * s.rows.capacity())); // packet after packet still grows geometrically
    for (std::size_t i = 0; i < packet.rows.size(); ++i) {
        PacketRow& r = packet.rows[i];
        if (r.cells.size() != nf)
            throw rtl::EDatabaseError("Invalid data packet: a row does not match the fields");
        if (keepStates) {
            RecordEntry& e = s.Append(r.cells);
            // Append gave the record an id of its own; tag keeps the one the sender knows it by.
            e.tag = r.recordId;
            e.assigned = r.assigned;
            switch (r.state) {
            case rsInserted:
                e.status = TUpdateStatus::usInserted;
                break;
            case rsDeleted:
                e.status = TUpdateStatus::usDeleted;
                e.orig = r.cells;
                break;
            case rsModified:
                e.status = TUpdateStatus::usModified;
                break;
            default:
                // Original rows land here too: under keepStates they stay as unmodified records
                // ahead of their modified row.
                e.status = TUpdateStatus::usUnmodified;
            }
            continue;
        }
        switch (r.state) {
        case rsInserted: {
            RecordEntry& e = s.Append(r.cells);
            e.status = TUpdateStatus::usInserted;
            // existed stays false, so undoing this entry removes the record.
            UndoEntry u;
            u.id = e.id;
            s.log.push_back(std::move(u));
            break;
        }
        case rsDeleted: {
            RecordEntry& e = s.Append(r.cells);
            e.orig = r.cells;
            e.status = TUpdateStatus::usDeleted;
            // Undoing this entry puts back the cells, the unmodified status and an empty orig,
            // which are the defaults of UndoEntry apart from cur.
            UndoEntry u;
            u.id = e.id;
            u.existed = true;
            u.cur = r.cells;
            s.log.push_back(std::move(u));
            break;
        }
        // Example: original (1, a, 5) followed by a modified row with flags 0, 1, 0 and b in the
        // middle gives current values (1, b, 5) and original values (1, a, 5).
        case rsOriginal: {
            CellRow cur = r.cells;
            if (i + 1 < packet.rows.size() && packet.rows[i + 1].state == rsModified) {
                // ++i consumes the modified row here, so the loop does not meet it again and throw
                // below.
                const PacketRow& m = packet.rows[++i];
                if (m.cells.size() != nf)
                    throw rtl::EDatabaseError("Invalid data packet: a row does not match the fields");
                // Empty flags mean that the row carries a value for every field, the form ToPacket
                // builds; DeltaPacket sets the flags.
                for (std::size_t k = 0; k < nf; ++k)
                    if (m.assigned.empty() || (k < m.assigned.size() && m.assigned[k])) cur[k] = m.cells[k];
            }
            RecordEntry& e = s.Append(std::move(cur));
            e.orig = r.cells;
            e.status = TUpdateStatus::usModified;
            // However many edits led to the modified values, the packet holds only the two ends,
            // so a single undo goes straight back to the original.
            UndoEntry u;
            u.id = e.id;
            u.existed = true;
            u.cur = r.cells;
            s.log.push_back(std::move(u));
            break;
        }
        case rsModified:
            // Reached only when no original row directly before has consumed this one; without the
            // original values the record could not be reverted.
            throw rtl::EDatabaseError("Invalid data packet: changed values without their original row");
        default:
            s.AppendSwapping(r.cells); // the row gets the values of a record let go, to be filled again
        }
    }
    s.Touch();
}

// Opens an empty dataset on the packet's fields, then adds the rows. With keepStates the records
// stand for someone else's changes: local logging is turned off and deleted rows are shown so that
// they can be visited.
void TClientDataSet::LoadRows(const DataPacket& packet, bool keepStates) {
    if (Active()) Close();
    FillDefs(packet);
    creating_ = true;
    try {
        Open();
    } catch (...) {
        creating_ = false;
        throw;
    }
    creating_ = false;
    // AppendPacketRows swaps cells out of the packet it gets, so the caller's packet is copied
    // first.
    DataPacket rows = packet;
    AppendPacketRows(rows, keepStates);
    LayoutLoadedRows(0);
    if (keepStates) {
        store_->logChanges = false;
        SetShowDeleted(true);
    }
    ResetView(false);
    First();
}

void TClientDataSet::SetShowDeleted(bool v) {
    includeDeleted_ = v;
    if (Active()) {
        ResetView(true);
        DataEvent(TDataEvent::deDataSetChange);
    }
}

// With the change log, a modified record becomes an original row directly followed by a modified
// one, the order AppendPacketRows relies on. Without it only the current values go out, as
// unmodified rows, and deleted records are left out. Dropped records are skipped either way.
DataPacket TClientDataSet::ToPacket(bool withChangeLog) const {
    CheckBrowseModeConst();
    DataPacket p;
    const auto& df = DataFieldIndices();
    for (int fi : df) {
        const TField& f = Fields()[fi];
        TFieldDef d;
        d.Name = f.FieldName();
        d.DataType = f.DataType();
        d.Size = f.Size();
        d.Precision = f.Precision();
        // The scale is read from the definition, not the field, and the definition's precision
        // fills in where the field has none.
        if (const TFieldDef* def = FieldDefs().Find(f.FieldName())) {
            d.Scale = def->Scale;
            if (d.Precision == 0) d.Precision = def->Precision;
        }
        d.Required = f.Required();
        d.ReadOnly = f.ReadOnly();
        d.Hidden = !f.Visible();
        d.InKey = (f.ProviderFlags() & pfInKey) != 0;
        d.Origin = f.Origin();
        p.fields.push_back(std::move(d));
    }
    // Records have cells for fields that do not travel as well. With df holding 0 and 2, a row of
    // three cells gives its first and third, in the order of p.fields.
    auto pick = [&](const CellRow& row) {
        CellRow out;
        out.reserve(df.size());
        for (int fi : df)
            out.push_back(row[static_cast<std::size_t>(fi)]);
        return out;
    };
    p.rows.reserve(store_->rows.size());
    for (auto& e : store_->rows) {
        if (e->dropped) continue;
        PacketRow r;
        switch (e->status) {
        case TUpdateStatus::usUnmodified:
            r.cells = pick(e->cur);
            p.rows.push_back(std::move(r));
            break;
        case TUpdateStatus::usInserted:
            r.state = withChangeLog ? rsInserted : rsUnmodified;
            r.cells = pick(e->cur);
            p.rows.push_back(std::move(r));
            break;
        case TUpdateStatus::usModified:
            if (withChangeLog) {
                r.state = rsOriginal;
                r.cells = pick(e->Original());
                p.rows.push_back(std::move(r));
                PacketRow m;
                m.state = rsModified;
                m.cells = pick(e->cur);
                p.rows.push_back(std::move(m));
            } else {
                r.cells = pick(e->cur);
                p.rows.push_back(std::move(r));
            }
            break;
        case TUpdateStatus::usDeleted:
            if (withChangeLog) {
                r.state = rsDeleted;
                r.cells = pick(e->Original());
                p.rows.push_back(std::move(r));
            }
            break;
        }
    }
    return p;
}

// The const methods built on ToPacket must not read a half-finished edit, so they end the editing
// state first. They can therefore change the dataset although they are const.
void TClientDataSet::CheckBrowseModeConst() const {
    if (State() == TDataSetState::dsEdit || State() == TDataSetState::dsInsert)
        const_cast<TClientDataSet*>(this)->CheckBrowseMode();
}

// Only changed records go in, with their store ids, by which ApplyUpdates later finds the records
// of returned errors. A modified record sends its full original row and then a row with just the
// cells that differ.
DataPacket TClientDataSet::DeltaPacket() const {
    // Called for its field list; its rows are not used. It also ends a pending edit before the
    // store is read below.
    DataPacket all = ToPacket(true);
    DataPacket d;
    d.fields = std::move(all.fields);
    const auto& df = DataFieldIndices();
    std::size_t nf = df.size();
    for (auto& e : store_->rows) {
        if (e->dropped || e->status == TUpdateStatus::usUnmodified) continue;
        auto pick = [&](const CellRow& row) {
            CellRow out;
            out.reserve(nf);
            for (int fi : df)
                out.push_back(row[static_cast<std::size_t>(fi)]);
            return out;
        };
        PacketRow r;
        r.recordId = e->id;
        if (e->status == TUpdateStatus::usInserted) {
            r.state = rsInserted;
            r.cells = pick(e->cur);
            d.rows.push_back(std::move(r));
        } else if (e->status == TUpdateStatus::usDeleted) {
            r.state = rsDeleted;
            r.cells = pick(e->Original());
            d.rows.push_back(std::move(r));
        } else {
            r.state = rsOriginal;
            r.cells = pick(e->Original());
            PacketRow m;
            m.state = rsModified;
            m.recordId = e->id;
            m.cells.resize(nf);
            // The flags tell an unchanged field from one set to null, since both leave an empty
            // cell. Original (7, a, 3) and current (7, empty, 3) give flags 0, 1, 0.
            m.assigned.assign(nf, 0);
            CellRow cur = pick(e->cur);
            for (std::size_t k = 0; k < nf; ++k)
                if (!SameCell(cur[k], r.cells[k])) {
                    m.cells[k] = cur[k];
                    m.assigned[k] = 1;
                }
            d.rows.push_back(std::move(r));
            d.rows.push_back(std::move(m));
        }
    }
    return d;
}

rtl::Variant TClientDataSet::Data() const {
    if (!Active()) return rtl::Null();
    // The change log travels along, so a dataset that loads this packet can still undo and apply
    // the changes.
    return BytesVariant(EncodePacket(ToPacket(true)));
}

void TClientDataSet::SetData(const rtl::Variant& packet) {
    if (packet.IsNull() || packet.IsEmpty()) {
        Close();
        return;
    }
    // Decoding comes before LoadFromPacket closes the dataset, so a packet that fails to decode
    // leaves the open data as it was.
    LoadFromPacket(DecodePacket(PacketBytes(packet)));
}

// The packet is parked in pending_, where InternalOpen picks it up before it looks at the
// provider.
void TClientDataSet::LoadFromPacket(DataPacket packet) {
    Close();
    pending_ = std::make_unique<DataPacket>(std::move(packet));
    try {
        Open();
    } catch (...) {
        // If opening failed before the packet was used, a later Open must not load it by surprise.
        pending_.reset();
        throw;
    }
}

rtl::Variant TClientDataSet::Delta() const {
    return BytesVariant(EncodePacket(DeltaPacket()));
}

// Encodes the whole dataset to measure it, so it costs as much as Data.
int TClientDataSet::DataSize() const {
    return Active() ? static_cast<int>(EncodePacket(ToPacket(true)).size()) : 0;
}

std::string TClientDataSet::SaveToBytes(bool xml) const {
    CheckActiveConst();
    DataPacket p = ToPacket(true);
    return xml ? EncodeXmlPacket(p) : EncodePacket(p);
}

void TClientDataSet::SaveToStream(rtl::TStream& stream, bool xml) const {
    std::string bytes = SaveToBytes(xml);
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

// Takes everything from the current position to the end: size 100 at position 40 reads 60 bytes.
// Data written after the packet would be read as part of it, since SaveToStream writes no length.
// A position past the end counts as no bytes.
void TClientDataSet::LoadFromStream(rtl::TStream& stream) {
    std::int64_t left = stream.Size() - stream.Position();
    std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(0, left)), '\0');
    if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    LoadFromBytes(bytes);
}

void TClientDataSet::LoadFromBytes(std::string_view bytes) {
    LoadFromPacket(DecodePacket(bytes));
}

void TClientDataSet::SaveToFile(const std::string& fileName) const {
    // Encoded before the file is opened, so that a failure here does not truncate an existing
    // file.
    std::string bytes = SaveToBytes(EndsWithXml(fileName));
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) throw rtl::EFOpenError("Cannot create file \"" + fileName + "\"");
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Buffered bytes may reach the disk only on close, so the stream is tested for write errors
    // after it.
    out.close();
    if (!out) throw rtl::EWriteError("Cannot write file \"" + fileName + "\"");
}

void TClientDataSet::LoadFromFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw rtl::EFOpenError("Cannot open file \"" + fileName + "\"");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LoadFromBytes(bytes);
}

void TClientDataSet::CheckActiveConst() const {
    if (!Active()) throw rtl::EDatabaseError("Cannot perform this operation on a closed dataset");
}

int TClientDataSet::ChangeCount() const {
    return Active() ? store_->ChangeCount() : 0;
}

// An unposted edit is cancelled first; then the last logged step is taken back.
bool TClientDataSet::UndoLastChange(bool followChange) {
    CheckActiveConst();
    Cancel();
    if (store_->log.empty()) return false;
    // Read before UndoLast, which pops the entry.
    std::uint64_t id = store_->log.back().id;
    store_->UndoLast();
    ResetView(true);
    // Undoing an insertion removes the record, and one that is left may still lie outside the
    // current view, hence both checks.
    if (followChange && store_->Find(id)) {
        TBookmark b{id};
        if (BookmarkValid(b)) GotoBookmark(b);
    }
    DataEvent(TDataEvent::deDataSetChange);
    return true;
}

// Drops an unposted edit, then takes the current record back to its original values; an inserted
// record disappears. False when there is no current record or it had no change.
bool TClientDataSet::RevertRecord() {
    CheckActiveConst();
    Cancel();
    const RecordEntry* e = CurrentEntry();
    if (!e) return false;
    bool done = store_->Revert(e->id);
    ResetView(true);
    DataEvent(TDataEvent::deDataSetChange);
    return done;
}

void TClientDataSet::CancelUpdates() {
    CheckActiveConst();
    Cancel();
    store_->CancelAll();
    ResetView(true);
    DataEvent(TDataEvent::deDataSetChange);
}

// Settles the changes locally, without the server: they no longer count as changes and will not be
// part of a later delta. A pending edit goes through CheckBrowseMode here, whereas the undo
// methods cancel it.
void TClientDataSet::MergeChangeLog() {
    CheckActiveConst();
    CheckBrowseMode();
    store_->MergeChangeLog();
    ResetView(true);
    DataEvent(TDataEvent::deDataSetChange);
}

// Sends the changes, settles those the server took, then offers each failed record to
// OnReconcileError. Returns the server's error count, or 0 without a call when nothing changed.
// Example: records 3, 5 and 8 changed and an error comes back for 5; 3 and 8 become unmodified, or
// go if deleted, and 5 stays pending.
int TClientDataSet::ApplyUpdates(int maxErrors) {
    CheckActiveConst();
    CheckBrowseMode();
    if (ChangeCount() == 0) return 0;
    IAppServer& s = Server();
    if (BeforeApplyUpdates) BeforeApplyUpdates(*this, ownerData_);
    // Built after BeforeApplyUpdates, so that changes its handler makes are sent too.
    rtl::Variant delta = Delta();
    int errorCount = 0;
    rtl::Variant result = s.AS_ApplyUpdates(providerName_, delta, maxErrors, errorCount, ownerData_);
    if (AfterApplyUpdates) AfterApplyUpdates(*this, ownerData_);

    DataPacket errors;
    if (!result.IsEmpty() && !result.IsNull()) {
        PacketBytes bytes(result);
        if (!bytes.empty()) errors = DecodePacket(bytes);
    }
    const std::string* appliedProp = errors.Property("APPLIED");
    // Only an explicit 0 means that nothing was kept; an empty result or one without the property
    // counts as applied. When it is 0, all changes stay in the log, including those without an
    // error.
    bool applied = !appliedProp || *appliedProp != "0";
    std::set<std::uint64_t> failed;
    for (auto& r : errors.rows)
        if (r.recordId) failed.insert(r.recordId);
    if (applied) {
        // Changes that reached the database leave the log.
        std::vector<std::uint64_t> done;
        for (auto& e : store_->rows)
            if (e->status != TUpdateStatus::usUnmodified && !failed.count(e->id)) done.push_back(e->id);
        // The ids were gathered beforehand because Remove erases from rows.
        for (auto id : done) {
            RecordEntry* e = store_->Find(id);
            // Applied changes must leave the log, or UndoLast would take back locally what the
            // database already holds.
            std::erase_if(store_->log, [&](const UndoEntry& u) { return u.id == id; });
            if (e->Deleted()) {
                store_->Remove(id);
            } else {
                e->orig.clear();
                e->status = TUpdateStatus::usUnmodified;
            }
        }
        store_->Touch();
    }
    // The view is rebuilt before the handler runs, so that it can be placed on records that are
    // still there.
    ResetView(true);
    std::set<std::uint64_t> seen;
    for (auto& r : errors.rows) {
        // Rows without a record id belong to no record, and a record with several error rows is
        // reconciled once, on the first.
        if (!r.recordId || !seen.insert(r.recordId).second) continue;
        RecordEntry* e = store_->Find(r.recordId);
        if (!e) continue;
        TUpdateKind kind = e->status == TUpdateStatus::usInserted  ? TUpdateKind::ukInsert
                           : e->status == TUpdateStatus::usDeleted ? TUpdateKind::ukDelete
                                                                   : TUpdateKind::ukModify;
        // Without a handler, or with an action not treated below, the change stays pending and
        // goes out again with the next ApplyUpdates.
        TReconcileAction action = TReconcileAction::raSkip;
        if (OnReconcileError) {
            TBookmark b{e->id};
            if (BookmarkValid(b)) GotoBookmark(b);
            EReconcileError err(r.errorMessage, r.errorCode);
            OnReconcileError(*this, err, kind, action);
        }
        // The remaining failed records keep their changes; the view is still rebuilt after the
        // loop.
        if (action == TReconcileAction::raAbort) break;
        if (action == TReconcileAction::raCancel) {
            store_->Revert(e->id);
        } else if (action == TReconcileAction::raMerge && applied) {
            // Merging accepts the local values as the new originals, as for an applied change.
            // When the server kept nothing, the action has no effect and the change stays pending.
            std::erase_if(store_->log, [&](const UndoEntry& u) { return u.id == e->id; });
            if (e->Deleted()) {
                store_->Remove(e->id);
            } else {
                e->orig.clear();
                e->status = TUpdateStatus::usUnmodified;
            }
            store_->Touch();
        }
    }
    ResetView(true);
    DataEvent(TDataEvent::deDataSetChange);
    return errorCount;
}

// Opens a second cursor on the source's records. Filter and index settings come from the source
// only when both reset and keepSettings are false; otherwise the clone keeps its own filter. The
// provider, server and command text are taken over in any case.
void TClientDataSet::CloneCursor(TClientDataSet& source, bool reset, bool keepSettings) {
    if (!source.Active()) throw rtl::EDatabaseError("Cannot perform this operation on a closed dataset");
    source.CheckBrowseMode();
    Close();
    std::string filter = Filter();
    bool filtered = Filtered();
    if (!reset && !keepSettings) {
        filter = source.Filter();
        filtered = source.Filtered();
    }
    // The clone's fields mirror the source's, so that the shared rows keep one layout.
    if (Fields().Count() > 0)
        throw rtl::EDatabaseError("CloneCursor needs a dataset without persistent fields");
    CopyStructureFrom(source);
    for (const auto& f : source.Fields()) {
        auto copy = std::make_unique<TField>(f->FieldName(), f->DataType(), f->Size(), f->FieldKind());
        copy->SetRequired(f->Required());
        copy->SetReadOnly(f->ReadOnly());
        copy->SetVisible(f->Visible());
        copy->SetDisplayLabel(f->DisplayLabel());
        copy->SetDisplayFormat(f->DisplayFormat());
        copy->SetPrecision(f->Precision());
        copy->SetProviderFlags(f->ProviderFlags());
        copy->SetOrigin(f->Origin());
        AddTransientField(std::move(copy));
    }
    // From here on records and change log are common: an undo, merge or ApplyUpdates on either
    // dataset affects both.
    ShareStoreWith(source);
    providerName_ = source.providerName_;
    remoteServer_ = source.remoteServer_;
    appServer_ = source.appServer_;
    commandText_ = source.commandText_;
    if (!reset && !keepSettings) {
        IndexDefs() = source.IndexDefs();
        if (!source.IndexFieldNames().empty()) SetIndexFieldNames(source.IndexFieldNames());
        if (!source.IndexName().empty()) SetIndexName(source.IndexName());
        SetFilterOptions(source.FilterOptions());
    }
    SetFilter(filter);
    SetFiltered(filtered);
    // Makes InternalOpen return at once; a fetch would append the provider's rows to the shared
    // store.
    cloning_ = true;
    try {
        Open();
    } catch (...) {
        cloning_ = false;
        throw;
    }
    cloning_ = false;
}

} // namespace data
