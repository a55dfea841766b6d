/*
 * Sends the records of a dataset to clients as byte packets and turns the deltas they send back
 * into insert, update and delete statements. GetRecords opens or reuses the dataset, and its rows
 * reach the packet by one of three ways: streamed from the statement, encoded from the stored
 * records, or copied through a temporary client dataset so that a handler can edit them.
 * ApplyUpdates decodes a delta, lets handlers see it, and has a Resolver write the SQL for each
 * change inside a transaction. The database side is reached through the IProviderSupport interface
 * of the dataset, where it has one. The server class at the end keeps a registry of providers and
 * passes calls on by provider name.
 */
#include "data/TDataSetProvider.h"

#include "data/FieldVariant.h"
#include "data/IProviderSupport.h"
#include "data/PacketBytes.h"
#include "data/TClientDataSet.h"
#include "data/TLocalAppServer.h"

#include <algorithm>
#include <cstring>

namespace data {

IAppServer::~IAppServer() = default;
TCustomRemoteServer::~TCustomRemoteServer() = default;
IProviderSupport::~IProviderSupport() = default;
IRowStream::~IRowStream() = default;
// Together with the two defaults below, this opts a stream out of the exchange of rows that are
// already in written form. A stream that wants them has to override the methods, as PacketStream
// does.
bool IRowStream::TakesWrittenRows() const {
    return false;
}
std::shared_ptr<const WrittenRows> IRowStream::Written() const {
    return nullptr;
}
bool IRowStream::OnWrittenRows(const WrittenRows&) {
    return false;
}

namespace {

// Trims spaces outside the quoting, then takes off one enclosing pair: " [Order] " gives "Order",
// while "[a" stays as it is because both ends must match. The result points into the argument's
// memory, so that text has to outlive it.
std::string_view StripBracketsView(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    if (s.size() >= 2 && ((s.front() == '[' && s.back() == ']') || (s.front() == '"' && s.back() == '"')))
        s = s.substr(1, s.size() - 2);
    return s;
}

// An owning copy, for callers whose source text does not outlive the result.
std::string StripBrackets(std::string_view s) {
    return std::string(StripBracketsView(s));
}

// The last part of a dotted name ("dbo.T" -> "T"), without brackets.
std::string LastPart(std::string_view name) {
    // Dots inside brackets do not split: "[a.b].[T]" gives the parts "[a.b]" and "[T]", and the
    // result is "T". The brackets stay in the parts while scanning and come off at the end.
    std::vector<std::string> parts;
    std::string cur;
    bool inBr = false;
    for (char c : name) {
        if (c == '[') inBr = true;
        if (c == ']') inBr = false;
        if (c == '.' && !inBr) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    // No dot closes the last part, so it is added here. This also keeps the list from being empty
    // for an empty name, which back() relies on.
    parts.push_back(cur);
    return StripBrackets(parts.back());
}

// [a].[b]: each part of a dotted name bracketed, with ] doubled inside.
std::string QuoteName(std::string_view name) {
    // Same split as in LastPart, but each part is kept: "dbo.T" and "[dbo].T" both become
    // "[dbo].[T]".
    std::vector<std::string> parts;
    std::string cur;
    bool inBr = false;
    for (char c : name) {
        if (c == '[') inBr = true;
        if (c == ']') inBr = false;
        if (c == '.' && !inBr) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    parts.push_back(cur);
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string p = StripBrackets(parts[i]);
        // An empty part cannot be quoted into an identifier, so "a..b" and an empty name raise
        // here instead of giving a broken statement later.
        if (p.empty()) throw rtl::EDatabaseError("Invalid table name \"" + std::string(name) + "\"");
        if (i) out += '.';
        out += '[';
        for (char c : p) {
            out += c;
            if (c == ']') out += ']';
        }
        out += ']';
    }
    return out;
}

// The last dot outside brackets of an origin "table.column", npos when there is none.
std::size_t OriginCut(std::string_view origin) {
    // most origins have no brackets: their last dot
    if (!std::memchr(origin.data(), '[', origin.size()) && !std::memchr(origin.data(), ']', origin.size()))
        return origin.rfind('.');
    // With brackets present the dots have to be checked one by one. Each dot at depth 0 overwrites
    // the earlier one, so the last one stays: in "[a.b].c" the dot at 2 is passed over and the
    // result is 5.
    int depth = 0;
    std::size_t cut = std::string_view::npos;
    for (std::size_t i = 0; i < origin.size(); ++i) {
        if (origin[i] == '[') ++depth;
        if (origin[i] == ']') --depth;
        if (origin[i] == '.' && depth == 0) cut = i;
    }
    return cut;
}

// Origin "table.column": splits at the last dot outside brackets.
bool SplitOrigin(const std::string& origin, std::string& table, std::string& column) {
    // "dbo.T.Id" gives the table "dbo.T" and the column "Id". The table keeps its brackets, since
    // QuoteName and LastPart strip them themselves. On false the outputs are not to be used: an
    // origin ending in a dot has already written to them.
    const std::size_t cut = OriginCut(origin);
    if (cut == std::string::npos) return false;
    table = origin.substr(0, cut);
    column = StripBrackets(std::string_view(origin).substr(cut + 1));
    return !column.empty();
}

// The column of a field for its table's key: the column part of its origin, else its name.
std::string_view KeyColumnOf(const TField& f) {
    // Gives a view and not a copy, because PackDataSet asks this for every field of a packet with
    // known keys. Use the result while the field is unchanged.
    const std::string& origin = f.Origin();
    const std::size_t cut = OriginCut(origin);
    if (cut != std::string::npos) {
        std::string_view column = StripBracketsView(std::string_view(origin).substr(cut + 1));
        if (!column.empty()) return column;
    }
    return f.FieldName();
}

// What the Resolver knows about one field of the delta. The flags are worked out once in its
// constructor and then read for each change.
struct Column {
    int delta = -1;   // index in the delta's fields
    std::string name; // column of the base table
    TFieldType type = TFieldType::ftUnknown;
    // Cleared for read-only and generated fields, for those without pfInUpdate and for columns of
    // another table.
    bool updatable = true;  // written by INSERT/UPDATE
    bool searchable = true; // usable in WHERE
    // Part of the key that identifies a row. It comes from the field flags at first, and the key
    // fields the database reports replace it when there are some.
    bool key = false;
};

} // namespace

// Writes the SQL for the changes of one delta. The constructor settles the table, the columns and
// the key, so a delta that cannot be resolved fails before a statement runs; Apply then builds and
// executes one statement per change.
class TDataSetProvider::Resolver {
public:
    Resolver(TDataSetProvider& owner, IProviderSupport* ps, const DataPacket& delta)
        : owner_(owner), ps_(ps) {
        // The table is looked for in three places in turn: the provider's own setting, the
        // dataset's support interface, and last the first field whose origin names a table.
        TDataSet* src = owner.dataSet_;
        table_ = owner.updateTableName_;
        if (table_.empty() && ps_) table_ = ps_->PSGetTableName();
        if (table_.empty() && src) {
            for (auto& f : src->Fields()) {
                std::string t, c;
                if (SplitOrigin(f->Origin(), t, c)) {
                    table_ = t;
                    break;
                }
            }
        }
        if (table_.empty())
            throw rtl::EDatabaseError(
                "No table to resolve the updates to; set the provider's UpdateTableName");
        quotedTable_ = QuoteName(table_);
        std::string tableLast = LastPart(table_);
        for (std::size_t k = 0; k < delta.fields.size(); ++k) {
            const TFieldDef& d = delta.fields[k];
            Column col;
            col.delta = static_cast<int>(k);
            col.type = d.DataType;
            col.name = d.Name;
            TField* sf = src ? src->FindField(d.Name) : nullptr;
            // An open dataset must know every field of the delta. A closed one may have no fields
            // yet, so there a missing field falls back on the definition in the packet.
            if (src && src->Active() && !sf) throw rtl::EDatabaseError("Field '" + d.Name + "' not found");
            if (sf) {
                col.type = sf->DataType();
                std::string t, c;
                if (SplitOrigin(sf->Origin(), t, c)) {
                    col.name = c;
                    // In a join, columns of the other tables are neither written nor searched.
                    // Just the last name part is compared, so an origin of "T" matches an update
                    // table of "dbo.T".
                    if (!SameText(LastPart(t), tableLast)) col.updatable = col.searchable = false;
                }
                if (!(sf->ProviderFlags() & pfInUpdate) || sf->ReadOnly()) col.updatable = false;
                if (!(sf->ProviderFlags() & pfInWhere)) col.searchable = false;
                if (sf->AutoGenerateValue()) col.updatable = false;
                if (sf->ProviderFlags() & pfInKey) col.key = col.searchable;
            } else {
                // Without a source field the packet's definition is the one source of flags, the
                // InKey that PackDataSet put there among them.
                if (d.DataType == TFieldType::ftAutoInc || d.ReadOnly) col.updatable = false;
                col.key = d.InKey;
            }
            // Comes after both branches, so it holds wherever the type came from. The search for
            // key columns below passes blobs over for this reason.
            if (IsBlobType(col.type)) col.searchable = false;
            cols_.push_back(std::move(col));
        }
        // Static, so that the reference below has a list to bind to when there is no support
        // interface.
        static const std::vector<std::string> none;
        const std::vector<std::string>& keys = ps_ ? ps_->PSGetKeyFields(table_) : none;
        // The key reported for the table overrides the field flags, but as a whole or not at all.
        // With a key of A and B and a delta that carries just A, searching by A alone could hit
        // several rows.
        if (!keys.empty()) {
            bool all = true;
            std::vector<int> found;
            for (auto& kname : keys) {
                auto it = std::find_if(cols_.begin(), cols_.end(), [&](const Column& c) {
                    return c.searchable && SameText(c.name, kname);
                });
                if (it == cols_.end()) {
                    all = false;
                    break;
                }
                found.push_back(static_cast<int>(it - cols_.begin()));
            }
            // Flags are cleared even when the key is incomplete. Then hasKey_ ends up false and
            // rows are searched by their searchable columns instead.
            for (auto& c : cols_)
                c.key = false;
            if (all)
                for (int i : found)
                    cols_[static_cast<std::size_t>(i)].key = true;
        }
        hasKey_ = std::any_of(cols_.begin(), cols_.end(), [](const Column& c) { return c.key; });
    }

    // One change: returns the rows affected (or -1 when nothing needed doing).
    int Apply(TUpdateKind kind, const PacketRow* original, const PacketRow& row) {
        // Parameters are collected while the text is built, so their numbers follow the order in
        // which the placeholders appear.
        TParams params;
        std::string sql;
        // Adds a parameter and returns its placeholder: the first call makes P1 and gives ":P1",
        // the next one ":P2". Cell values reach the statement this way and are not written into
        // its text.
        auto bind = [&](const Column& c, const Cell& v) {
            std::string name = "P" + std::to_string(params.Count() + 1);
            TParam& p = params.CreateParam(c.type, name);
            p.Value = CellToVariant(v, c.type);
            return ":" + name;
        };
        // Builds the condition from the values before the change, since those are what the table
        // should still hold. The new row is passed for updates, so that upWhereChanged can tell
        // which columns were touched.
        auto where = [&](const PacketRow& orig, const PacketRow* changed) {
            std::string w;
            for (auto& c : cols_) {
                bool use = hasKey_ && owner_.updateMode_ != TUpdateMode::upWhereAll ? c.key : c.searchable;
                if (hasKey_ && owner_.updateMode_ == TUpdateMode::upWhereAll) use = c.key;
                // In this mode the columns that were changed join the key, so an update also
                // misses when someone else altered one of the same columns.
                if (!use && owner_.updateMode_ == TUpdateMode::upWhereChanged && changed && c.searchable)
                    use = Assigned(*changed, c.delta);
                if (!use) continue;
                const Cell& v = orig.cells[static_cast<std::size_t>(c.delta)];
                w += w.empty() ? " where " : " and ";
                // In SQL a comparison with null is not true even for a null column, so "= :P1"
                // would not find the row.
                if (IsNullCell(v))
                    w += "[" + Escape(c.name) + "] is null";
                else
                    w += "[" + Escape(c.name) + "] = " + bind(c, v);
            }
            // Without a condition the statement would hit the whole table, so this raises before
            // anything is executed.
            if (w.empty()) throw EUpdateError("No fields to find the record by in table " + table_, 2);
            return w;
        };
        switch (kind) {
        case TUpdateKind::ukInsert: {
            std::string names, values;
            // Nulls and columns that may not be written are left out, which lets the database fill
            // in defaults and generated values. With a null Id and the Name 'x' the text is
            // "insert into [T] ([Name]) values (:P1)".
            for (auto& c : cols_) {
                const Cell& v = row.cells[static_cast<std::size_t>(c.delta)];
                if (!c.updatable || IsNullCell(v)) continue;
                names += (names.empty() ? "" : ", ") + ("[" + Escape(c.name) + "]");
                values += (values.empty() ? "" : ", ") + bind(c, v);
            }
            // SQL does not accept an empty column list, so a row with nothing to write takes the
            // "default values" form.
            sql = names.empty() ? "insert into " + quotedTable_ + " default values"
                                : "insert into " + quotedTable_ + " (" + names + ") values (" + values + ")";
            break;
        }
        case TUpdateKind::ukDelete:
            sql = "delete from " + quotedTable_;
            sql += where(row, nullptr);
            break;
        case TUpdateKind::ukModify: {
            std::string set;
            for (auto& c : cols_) {
                // Columns the client did not assign are not in the set list, so changes others
                // made to them in the meantime survive.
                if (!c.updatable || !Assigned(row, c.delta)) continue;
                set += (set.empty() ? "" : ", ") + ("[" + Escape(c.name) + "] = ");
                const Cell& v = row.cells[static_cast<std::size_t>(c.delta)];
                // A null is written as a literal, so it takes no parameter number: setting A to
                // null and B to 5 gives "[A] = null, [B] = :P1", and the condition goes on with
                // :P2.
                set += IsNullCell(v) ? std::string("null") : bind(c, v);
            }
            // No writable column changed. The caller's checks for 0 and for more than 1 let -1
            // through, so the row counts as done without a statement.
            if (set.empty()) return -1;
            // The set list is complete before where() runs, so its parameters come first. An
            // original is required here; ApplyUpdates passes one for each modification.
            sql = "update " + quotedTable_ + " set " + set + where(*original, &row);
            break;
        }
        }
        // Stored before execution, so the text is still there when the statement raises.
        lastSql_ = sql;
        // Needs the support interface, although the constructor copes without one. ApplyUpdates
        // raises before it builds a Resolver with none.
        return ps_->PSExecuteStatement(sql, params);
    }

    const std::string& LastSql() const { return lastSql_; }

private:
    // An empty list means that nothing was recorded, and each column then counts as assigned. In a
    // shorter list the columns beyond its end count as not assigned.
    static bool Assigned(const PacketRow& r, int k) {
        return r.assigned.empty() ||
               (static_cast<std::size_t>(k) < r.assigned.size() && r.assigned[static_cast<std::size_t>(k)]);
    }
    // Doubles a closing bracket so that it does not end the identifier: "a]b" becomes "a]]b". The
    // callers add the outer brackets.
    static std::string Escape(const std::string& name) {
        std::string out;
        for (char c : name) {
            out += c;
            if (c == ']') out += ']';
        }
        return out;
    }

    // Borrowed, like the pointer below; a Resolver lives within a single ApplyUpdates call.
    TDataSetProvider& owner_;
    IProviderSupport* ps_;
    std::string table_, quotedTable_, lastSql_;
    std::vector<Column> cols_;
    bool hasKey_ = false;
};

// The dataset is borrowed, not owned, and may be null; the calls that need one go through
// CheckDataSet.
TDataSetProvider::TDataSetProvider(std::string name, TDataSet* dataSet)
    : name_(std::move(name)), dataSet_(dataSet) {}

TDataSetProvider::~TDataSetProvider() = default;

void TDataSetProvider::CheckDataSet() const {
    if (!dataSet_) throw rtl::EDatabaseError("Missing DataSet property of provider '" + name_ + "'");
}

namespace {

// The rows of a statement written into a packet as they come.
class PacketStream : public IRowStream {
public:
    PacketRowWriter writer;
    void OnResultSet(const std::vector<TFieldType>& types) override { writer.Start(types); }
    void OnRow(const CellRow& cells) override { writer.Row(cells); }
    bool TakesWrittenRows() const override { return true; }
    std::shared_ptr<const WrittenRows> Written() const override {
        // Hands out a separate copy, so the writer can go on and finish its own packet.
        auto rows = std::make_shared<WrittenRows>();
        writer.CopyRows(*rows);
        return rows;
    }
    bool OnWrittenRows(const WrittenRows& rows) override { return writer.AddRows(rows); }
};

// Whether a closed ds shows the records of its statement in the order they come, all of them and only
// them: no filter, index or master range, no fields of its own (calculated, look-up, or of another type
// than its column), and no handler that looks at its records as it opens. Only such a dataset's rows go
// straight into a packet: the statement then runs once, never again for the records.
bool ShowsRowsAsTheyCome(const TDataSet& ds) {
    return !ds.Filtered() && ds.IndexFieldNames().empty() && ds.IndexName().empty() && !ds.MasterSource() &&
           ds.FieldCount() == 0 && !ds.AfterOpen && !ds.AfterScroll && !ds.OnCalcFields;
}

// Whether the data fields of an open ds are its field definitions, one for one and in their order (as
// the columns of its statement made them).
bool FieldsAreTheColumns(const TDataSet& ds) {
    const auto& defs = ds.DataFieldDefIndices();
    // A count that differs means some definition has no data field or the reverse. With equal
    // counts, the loop still refuses a changed order such as {1, 0, 2}.
    if (static_cast<int>(defs.size()) != ds.FieldDefs().Count() || ds.DataFieldIndices().size() != defs.size())
        return false;
    for (std::size_t k = 0; k < defs.size(); ++k)
        if (defs[k] != static_cast<int>(k)) return false;
    return true;
}

// The fields of a packet of ds, and the records from the current one on (count of them at most, all
// when count < 0): copied into the packet's rows, or, given rows, pointed at there (records the dataset
// makes up per row are copied into the packet's rows and pointed at).
// p: a packet to fill (its texts keep their room from the packet it held before).
void PackDataSet(DataPacket& p, TDataSet& ds, int count, IProviderSupport* ps,
                 std::vector<const CellRow*>* rows = nullptr) {
    // The packet may be one that was filled before. Rows and properties go, while the field
    // entries are resized and overwritten one by one below.
    p.rows.clear();
    p.properties.clear();
    const auto& df = ds.DataFieldIndices();
    static const std::vector<std::string> none;
    const std::vector<std::string>* keyOf = &none;
    // Key columns are looked up just when the caller passes the support interface. GetRecords does
    // so for the packet that follows a reopening.
    if (ps) {
        std::string table = ps->PSGetTableName();
        if (!table.empty()) keyOf = &ps->PSGetKeyFields(table);
    }
    const std::vector<std::string>& keys = *keyOf;
    p.fields.resize(df.size());
    const auto& defOf = ds.DataFieldDefIndices();
    for (std::size_t k = 0; k < df.size(); ++k) {
        const TField& f = ds.Fields()[df[k]];
        TFieldDef& d = p.fields[k];
        AssignText(d.Name, f.FieldName());
        d.DataType = f.DataType();
        d.Size = f.Size();
        d.Precision = f.Precision();
        d.Scale = 0;
        // its definition (the one of its name)
        const TFieldDef* def =
            k < defOf.size() && defOf[k] < ds.FieldDefs().Count() ? &ds.FieldDefs()[defOf[k]] : nullptr;
        // The linked definition is trusted by position and then checked by name; when the names
        // differ, the search by name decides.
        if (!def || !SameText(def->Name, f.FieldName())) def = ds.FieldDefs().Find(f.FieldName());
        if (def) {
            d.Scale = def->Scale;
            if (d.Precision == 0) d.Precision = def->Precision;
        }
        d.Required = f.Required();
        d.ReadOnly = f.ReadOnly();
        d.Hidden = !f.Visible() || (f.ProviderFlags() & pfHidden);
        AssignText(d.Origin, f.Origin());
        d.InKey = (f.ProviderFlags() & pfInKey) != 0;
        // The database key adds to the field flags and does not clear a flag that is already set.
        if (!keys.empty()) {
            const std::string_view col = KeyColumnOf(f);
            for (auto& key : keys)
                if (SameText(col, key)) d.InKey = true;
        }
    }
    // Asking for 0 records gives the field list alone, which GetRecords uses as the header of
    // streamed rows.
    if (count == 0) return;
    if (rows) {
        // The cells of a stored record stay where they are while the dataset is only walked; cells
        // the dataset makes up per record (calculated fields, a filter's look) are copied.
        // (the copies live in the packet's rows, which move with the packet and keep their addresses)
        std::vector<std::pair<std::size_t, CellRow>> own;
        // Both loops below start at the current record and leave the cursor after the last one
        // taken, so a later call without a reset goes on from there.
        const int all = ds.RecordCount();
        rows->reserve(static_cast<std::size_t>(count < 0 ? all : std::min(count, all)));
        while (!ds.Eof() && (count < 0 || static_cast<int>(rows->size()) < count)) {
            const CellRow* row = ds.ActiveCells();
            if (!row) break;
            const RecordEntry* e = ds.CurrentEntry();
            // When the active cells are the stored record itself, a pointer is enough. Otherwise
            // they are the dataset's own working cells, which may change at the next move.
            if (e && row == &e->cur) {
                rows->push_back(row);
            } else {
                // Notes the position and leaves a null there to be filled in later. If the second
                // of three records is made up, rows is {a, null, c} and own holds position 1.
                own.emplace_back(rows->size(), *row);
                rows->push_back(nullptr);
            }
            ds.Next();
        }
        // Sized once, after the walk, because growing it in between could move cells that rows
        // already points at. These copies keep the dataset's full field layout, not the packet's
        // order.
        p.rows.resize(own.size());
        for (std::size_t i = 0; i < own.size(); ++i) {
            p.rows[i].cells = std::move(own[i].second);
            (*rows)[own[i].first] = &p.rows[i].cells;
        }
        return;
    }
    while (!ds.Eof() && (count < 0 || static_cast<int>(p.rows.size()) < count)) {
        const CellRow* row = ds.ActiveCells();
        if (!row) break;
        // Here the cells are copied in the order of the packet's fields, unlike the pointers
        // above, whose readers need DataFieldIndices to pick them.
        PacketRow r;
        r.cells.reserve(df.size());
        for (int fi : df)
            r.cells.push_back((*row)[static_cast<std::size_t>(fi)]);
        p.rows.push_back(std::move(r));
        ds.Next();
    }
}

} // namespace

IProviderSupport* TDataSetProvider::Support() {
    // A separate flag marks the answer as known, because null is a valid answer too. Code that
    // replaces dataSet_ has to clear it, or the old interface stays in use.
    if (!supportKnown_) {
        support_ = dynamic_cast<IProviderSupport*>(dataSet_);
        supportKnown_ = true;
    }
    return support_;
}

rtl::Variant TDataSetProvider::GetRecords(int count, int& recsOut, int options,
                                          const std::string& commandText, rtl::Variant& params,
                                          rtl::Variant& ownerData) {
    CheckDataSet();
    if (BeforeGetRecords) BeforeGetRecords(*this, ownerData);
    TDataSet& ds = *dataSet_;
    auto* ps = Support();
    // A closed dataset has no position to go on from, so it counts as a reset even when none was
    // asked for.
    bool reset = (options & grReset) || !ds.Active();
    if (!commandText.empty()) {
        if (!(options_ & poAllowCommandText))
            throw rtl::EDatabaseError("CommandText changes are not allowed by provider '" + name_ + "'");
        // A different text means other records, so it forces a reopening. Sending the same text
        // again lets the client go on fetching.
        if (ps && commandText != ps->PSGetCommandText()) reset = true;
    }
    TParams incoming = UnpackParams(params);
    std::vector<std::uint8_t> streamed; // the packet, when the rows went into it as they came
    if (reset) {
        // Closed first, so that the new text and parameters are in place before the statement runs
        // again.
        ds.Close();
        if (ps) {
            if (!commandText.empty()) ps->PSSetCommandText(commandText);
            if (incoming.Count() > 0) {
                // Merged by name into a copy of the current set: parameters the client did not
                // send keep their values. This happens on a reset only; otherwise the open records
                // stand.
                TParams mine = ps->PSGetParams();
                for (auto& p : incoming)
                    mine.Ensure(p.Name) = p;
                ps->PSSetParams(mine);
            }
        }
        // All the records of a dataset that shows them as its statement gives them, for no handler that
        // looks at the dataset after: the rows go from the statement straight into the packet's bytes.
        if (count < 0 && ps && !AfterGetRecords && (!OnGetData || WantsGetData) && ShowsRowsAsTheyCome(ds)) {
            PacketStream stream;
            // On false nothing was streamed, and the ordinary opening further down takes over if
            // the dataset is still closed.
            if (ps->PSOpenStreaming(stream)) {
                ds.First();
                // The header packet is kept between calls so that its field entries can be used
                // again.
                if (!header_) header_ = std::make_unique<DataPacket>();
                DataPacket& header = *header_;
                PackDataSet(header, ds, 0, ps);
                const std::size_t sent = stream.writer.Rows();
                // Streamed bytes hold the columns as the statement gave them, so they are valid
                // just when the fields match those columns. If not, the bytes are dropped and the
                // dataset is reopened below; an empty streamed is what later code takes as the
                // sign for this.
                if (FieldsAreTheColumns(ds) && stream.writer.Finish(header, streamed)) {
                    recsOut = static_cast<int>(sent);
                } else {
                    streamed.clear();
                    ds.Close(); // fields of their own kinds: the records, as the dataset shows them
                }
            }
        }
        if (!ds.Active()) {
            ds.Open();
            ds.First();
        }
    }
    // WantsGetData can turn the handler down for this dataset, which spares the copy into a
    // temporary client dataset.
    if (!OnGetData || (WantsGetData && !WantsGetData(ds))) {
        if (!streamed.empty()) {
            // Parameters go back only to a client that sent some, with the values they have after
            // the run. AfterGetRecords needs no call here, since rows are not streamed when it is
            // set.
            if (incoming.Count() > 0) params = PackParams(ps->PSGetParams());
            return rtl::Variant(std::move(streamed));
        }
        // Straight from the records into the packet's bytes.
        std::vector<const CellRow*> rows;
        if (!header_) header_ = std::make_unique<DataPacket>();
        DataPacket& header = *header_;
        PackDataSet(header, ds, count, (reset && ps) ? ps : nullptr, &rows);
        recsOut = static_cast<int>(rows.size());
        // Has to run before the header's rows are cleared, because some of the pointers lead into
        // them. The indices pick the packet's columns out of the full records.
        auto bytes = EncodePacketOf(header, rows, ds.DataFieldIndices());
        header.rows.clear(); // the copies of made-up records
        if (ps && incoming.Count() > 0) params = PackParams(ps->PSGetParams());
        if (AfterGetRecords) AfterGetRecords(*this, ownerData);
        return rtl::Variant(std::move(bytes));
    }
    DataPacket packet;
    if (!streamed.empty()) // the rows OnGetData looks at, as they were sent
        DecodeBinaryPacketInto(std::string_view(reinterpret_cast<const char*>(streamed.data()), streamed.size()),
                               packet);
    else
        PackDataSet(packet, ds, count, (reset && ps) ? ps : nullptr);
    {
        // The handler edits a throwaway client dataset, so its changes go into the packet and not
        // into the source.
        TClientDataSet view;
        view.LoadRows(packet, false);
        OnGetData(*this, view);
        // Posts an edit the handler left open, so that it is in the rows read back next.
        view.CheckBrowseMode();
        DataPacket changed = view.ToPacket(false);
        // The definitions packed from the source go out, in place of those the temporary dataset
        // made from them.
        changed.fields = packet.fields;
        packet = std::move(changed);
    }
    // Counted after the handler, so the number matches the rows that are sent.
    recsOut = static_cast<int>(packet.rows.size());
    if (ps && incoming.Count() > 0) params = PackParams(ps->PSGetParams());
    if (AfterGetRecords) AfterGetRecords(*this, ownerData);
    return BytesVariant(EncodePacket(packet));
}

void TDataSetProvider::Execute(const std::string& commandText, rtl::Variant& params,
                               rtl::Variant& ownerData) {
    CheckDataSet();
    auto* ps = Support();
    // Commands need a database behind the dataset, so one without the interface is refused before
    // any event fires.
    if (!ps) throw rtl::EDatabaseError("Provider '" + name_ + "' cannot execute commands");
    if (BeforeExecute) BeforeExecute(*this, ownerData);
    if (!commandText.empty()) {
        if (!(options_ & poAllowCommandText))
            throw rtl::EDatabaseError("CommandText changes are not allowed by provider '" + name_ + "'");
        // Records of the old text must not stay open under the new one.
        dataSet_->Close();
        ps->PSSetCommandText(commandText);
    }
    TParams incoming = UnpackParams(params);
    if (incoming.Count() > 0) {
        // Same merge by name as in GetRecords: values that were not sent stay as they are.
        TParams mine = ps->PSGetParams();
        for (auto& p : incoming)
            mine.Ensure(p.Name) = p;
        ps->PSSetParams(mine);
    }
    ps->PSExecute();
    // Read back after the run, so output values the command set reach the client.
    if (incoming.Count() > 0) params = PackParams(ps->PSGetParams());
    if (AfterExecute) AfterExecute(*this, ownerData);
}

rtl::Variant TDataSetProvider::GetParams(rtl::Variant&) {
    CheckDataSet();
    auto* ps = Support();
    // Gives an empty variant when the dataset has no support interface.
    return ps ? PackParams(ps->PSGetParams()) : rtl::Variant();
}

rtl::Variant TDataSetProvider::DataRequest(const rtl::Variant& input) {
    return OnDataRequest ? OnDataRequest(*this, input) : rtl::Variant();
}

rtl::Variant TDataSetProvider::RowRequest(const rtl::Variant&, int, rtl::Variant&) {
    // Packets always carry blobs and details; there is nothing to fetch per row.
    return rtl::Variant();
}

rtl::Variant TDataSetProvider::ApplyUpdates(const rtl::Variant& delta, int maxErrors, int& errorCount,
                                            rtl::Variant& ownerData) {
    CheckDataSet();
    if (options_ & poReadOnly) throw rtl::EDatabaseError("Cannot modify a read-only dataset");
    // Reset before the first handler runs, so the caller's old value does not leak into the checks
    // against maxErrors.
    errorCount = 0;
    if (BeforeApplyUpdates) BeforeApplyUpdates(*this, ownerData);
    DataPacket packet = DecodePacket(PacketBytes(delta));
    // The handlers see the delta as a dataset. The SQL is not built from it directly but from the
    // packet copied out of it below.
    TClientDataSet deltaDS;
    deltaDS.LoadRows(packet, true);
    // Modified rows see their originals as old values.
    {
        auto& rows = deltaDS.Store().rows;
        // A modification is stored as two neighbours, the unmodified row and then the modified
        // one. The loop starts at 1 because row 0 has no predecessor.
        for (std::size_t i = 1; i < rows.size(); ++i)
            if (rows[i]->status == TUpdateStatus::usModified &&
                rows[i - 1]->status == TUpdateStatus::usUnmodified)
                rows[i]->orig = rows[i - 1]->cur;
    }
    if (OnUpdateData) {
        OnUpdateData(*this, deltaDS);
        deltaDS.CheckBrowseMode();
    }
    // The delta as the handler left it, back in packet form (cells in delta field order).
    DataPacket work;
    work.fields = packet.fields;
    // Runs parallel to work.rows, so that the dataset can be moved to the record of any row by its
    // id.
    std::vector<std::uint64_t> entryIds;
    {
        const auto& df = deltaDS.DataFieldIndices();
        for (auto& e : deltaDS.Store().rows) {
            PacketRow r;
            for (int fi : df)
                r.cells.push_back(e->cur[static_cast<std::size_t>(fi)]);
            // An empty list is left empty, because the Resolver reads that as "all assigned".
            if (!e->assigned.empty())
                for (int fi : df)
                    r.assigned.push_back(e->assigned[static_cast<std::size_t>(fi)]);
            r.recordId = e->tag;
            r.state = e->status == TUpdateStatus::usInserted   ? rsInserted
                      : e->status == TUpdateStatus::usDeleted  ? rsDeleted
                      : e->status == TUpdateStatus::usModified ? rsModified
                                                               : rsOriginal;
            work.rows.push_back(std::move(r));
            entryIds.push_back(e->id);
        }
    }
    auto* ps = Support();
    if (!ps)
        throw rtl::EDatabaseError("Provider '" + name_ +
                                  "' cannot resolve updates: its dataset has no database");
    // Built before the transaction starts, so a missing table or unknown field raises with nothing
    // to roll back.
    Resolver resolver(*this, ps, work);
    // Joins a transaction that is already running. In that case it is neither committed nor rolled
    // back here; that stays with whoever began it.
    bool ownTransaction = !ps->PSInTransaction();
    if (ownTransaction) ps->PSStartTransaction();
    DataPacket errors;
    errors.fields = packet.fields;
    bool aborted = false;
    try {
        for (std::size_t i = 0; i < work.rows.size() && !aborted; ++i) {
            const PacketRow& row = work.rows[i];
            const PacketRow* original = nullptr;
            const PacketRow* target = &row;
            TUpdateKind kind;
            // Keeps the start of the change, since i moves on to the second row of a modification.
            std::size_t first = i;
            if (row.state == rsInserted) {
                kind = TUpdateKind::ukInsert;
            } else if (row.state == rsDeleted) {
                kind = TUpdateKind::ukDelete;
            } else if (row.state == rsOriginal && i + 1 < work.rows.size() &&
                       work.rows[i + 1].state == rsModified) {
                kind = TUpdateKind::ukModify;
                original = &row;
                // Steps onto the modified row, so the outer loop does not meet it again. For a
                // pair at 3 and 4, first is 3 and i is 4.
                target = &work.rows[++i];
            } else {
                continue; // an original without changes: nothing to do
            }
            // Taken after i has moved, so for a modification the handlers stand on the modified
            // row, where old and new values are both at hand.
            TBookmark at{entryIds[i]};
            if (deltaDS.BookmarkValid(at)) deltaDS.GotoBookmark(at);
            for (int attempt = 0;; ++attempt) {
                try {
                    bool applied = false;
                    // A handler that sets applied has done the work itself; no statement is run
                    // and no row count is checked.
                    if (BeforeUpdateRecord) BeforeUpdateRecord(*this, dataSet_, deltaDS, kind, applied);
                    if (!applied) {
                        int rows = resolver.Apply(kind, original, *target);
                        // For an update or delete, 0 rows means the condition no longer matches
                        // the table. The -1 of an update with nothing to write passes.
                        if (rows == 0 && kind != TUpdateKind::ukInsert)
                            throw EUpdateError("Record not found or changed by another user", 1);
                        if (rows > 1 && !(options_ & poAllowMultiRecordUpdates))
                            throw EUpdateError("Too many records were changed by one update (" +
                                                   std::to_string(rows) + ")",
                                               2);
                    }
                    if (AfterUpdateRecord) AfterUpdateRecord(*this, dataSet_, deltaDS, kind);
                    break;
                } catch (const rtl::Exception& ex) {
                    // Other exceptions get the code 0, so the handler is given one error type
                    // whatever went wrong.
                    auto* ue = dynamic_cast<const EUpdateError*>(&ex);
                    EUpdateError err(ex.Message(), ue ? ue->ErrorCode() : 0);
                    TResolverResponse response = TResolverResponse::rrSkip;
                    if (OnUpdateError) {
                        // Handlers may have moved the cursor, so it is put back on the failing
                        // record first.
                        if (deltaDS.BookmarkValid(at)) deltaDS.GotoBookmark(at);
                        OnUpdateError(*this, deltaDS, err, kind, response);
                    }
                    // One retry per change: if the second attempt fails as well, rrApply is
                    // counted as an error like rrSkip.
                    if (response == TResolverResponse::rrApply && attempt == 0) continue;
                    // These two answers drop the change without counting an error or reporting the
                    // row.
                    if (response == TResolverResponse::rrMerge || response == TResolverResponse::rrIgnore)
                        break;
                    ++errorCount;
                    // A failed modification goes back as both rows, the original and the modified,
                    // each with the error on it.
                    for (std::size_t k = first; k <= i; ++k) {
                        PacketRow e = work.rows[k];
                        e.errorCode = err.ErrorCode();
                        e.errorMessage = err.Message();
                        if (e.errorMessage.empty()) e.errorMessage = "Update failed";
                        errors.rows.push_back(std::move(e));
                    }
                    if (response == TResolverResponse::rrAbort) aborted = true;
                    // A negative limit means no limit. With 1, the first error goes on because 1 >
                    // 1 is false, and the second one stops the loop; with 0 the first error stops
                    // it.
                    if (maxErrors >= 0 && errorCount > maxErrors) aborted = true;
                    break;
                }
            }
        }
    } catch (...) {
        // Reached by exceptions outside the rtl family and by those raised in OnUpdateError. A
        // transaction begun here is rolled back before the exception goes on.
        if (ownTransaction) ps->PSEndTransaction(false);
        throw;
    }
    bool commit = !aborted && (maxErrors < 0 || errorCount <= maxErrors);
    if (ownTransaction) ps->PSEndTransaction(commit);
    // Tells the client whether the changes that did not fail were kept, which the error rows alone
    // do not show.
    errors.SetProperty("APPLIED", commit ? "1" : "0");
    if (AfterApplyUpdates) AfterApplyUpdates(*this, ownerData);
    // An empty result means full success; otherwise the failed rows go back in packet form.
    if (errorCount == 0 && commit) return rtl::Variant();
    return BytesVariant(EncodePacket(errors));
}

// ---- TLocalAppServer ----

TLocalAppServer::TLocalAppServer() = default;
TLocalAppServer::~TLocalAppServer() = default;

// Null and an already registered provider are ignored, so a repeated call uses up no order number.
void TLocalAppServer::RegisterProvider(TDataSetProvider* provider) {
    if (!provider || entries_.count(provider) != 0) return;
    RegisterProvider(provider, nextOrder_++);
}

std::uint64_t TLocalAppServer::ReserveOrders(std::uint64_t n) {
    // Sets aside a block of places for the overload that takes an order: with nextOrder_ at 5 and
    // n at 3 it returns 5, the caller may use 5 to 7, and the next provider gets 8.
    std::uint64_t first = nextOrder_;
    nextOrder_ += n;
    return first;
}

void TLocalAppServer::RegisterProvider(TDataSetProvider* provider, std::uint64_t order) {
    if (!provider || entries_.count(provider) != 0) return;
    // Checked before the three maps are touched, since they have to hold the same providers.
    if (byOrder_.count(order) != 0) throw rtl::EInvalidOperation("A provider's place is taken twice");
    // Keeps the upper-case name as it was at registration. Removal searches by this key, so it
    // still works if the provider is renamed afterwards.
    Entry e{order, UpperText(provider->Name())};
    byName_.emplace(e.key, provider);
    byOrder_.emplace(e.order, provider);
    // The entry is moved last, because the other two maps read its key and order first.
    entries_.emplace(provider, std::move(e));
}

void TLocalAppServer::UnregisterProvider(TDataSetProvider* provider) {
    auto it = entries_.find(provider);
    if (it == entries_.end()) return;
    // Several providers may share a name, so the one to remove is picked by its pointer among
    // those with the key.
    auto [first, last] = byName_.equal_range(it->second.key);
    for (auto n = first; n != last; ++n)
        if (n->second == provider) {
            byName_.erase(n);
            break;
        }
    byOrder_.erase(it->second.order);
    // Erased last, since the key and order used above live in this entry.
    entries_.erase(it);
}

TDataSetProvider* TLocalAppServer::FindProvider(const std::string& name) const {
    std::string key = UpperText(name);
    auto it = byName_.lower_bound(key); // the first registered of equal names
    // lower_bound may stop at the next larger name, hence the comparison. Letter case does not
    // matter, as both keys are in upper case.
    return it == byName_.end() || it->first != key ? nullptr : it->second;
}

TDataSetProvider& TLocalAppServer::ProviderByName(const std::string& name) const {
    // The calls that name a provider come through here, so an unknown name raises before any work
    // starts.
    if (auto* p = FindProvider(name)) return *p;
    throw rtl::EDatabaseError("Provider not exported: " + name);
}

rtl::Variant TLocalAppServer::AS_ApplyUpdates(const std::string& providerName, const rtl::Variant& delta,
                                              int maxErrors, int& errorCount, rtl::Variant& ownerData) {
    return ProviderByName(providerName).ApplyUpdates(delta, maxErrors, errorCount, ownerData);
}

rtl::Variant TLocalAppServer::AS_GetRecords(const std::string& providerName, int count, int& recsOut,
                                            int options, const std::string& commandText, rtl::Variant& params,
                                            rtl::Variant& ownerData) {
    return ProviderByName(providerName).GetRecords(count, recsOut, options, commandText, params, ownerData);
}

rtl::Variant TLocalAppServer::AS_DataRequest(const std::string& providerName, const rtl::Variant& data) {
    return ProviderByName(providerName).DataRequest(data);
}

rtl::Variant TLocalAppServer::AS_GetProviderNames() {
    std::vector<rtl::Variant> names;
    // Lists the names the providers have now, which after a rename can differ from the keys
    // FindProvider searches.
    for (const auto& [order, p] : byOrder_)
        names.emplace_back(p->Name());
    return rtl::VarArrayOf(std::move(names));
}

rtl::Variant TLocalAppServer::AS_GetParams(const std::string& providerName, rtl::Variant& ownerData) {
    return ProviderByName(providerName).GetParams(ownerData);
}

rtl::Variant TLocalAppServer::AS_RowRequest(const std::string& providerName, const rtl::Variant& row,
                                            int requestType, rtl::Variant& ownerData) {
    return ProviderByName(providerName).RowRequest(row, requestType, ownerData);
}

void TLocalAppServer::AS_Execute(const std::string& providerName, const std::string& commandText,
                                 rtl::Variant& params, rtl::Variant& ownerData) {
    ProviderByName(providerName).Execute(commandText, params, ownerData);
}

} // namespace data
