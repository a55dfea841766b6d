/*
 * Runs SQL over a shared or an own connection and holds the last result set as dataset records.
 * Changing the SQL closes the dataset and rebuilds the parameters; opening sends the statement,
 * fits the field definitions to the result columns and moves the rows into the record store.
 * Posting and deleting first write the change to the database, as a delta packet applied by a
 * temporary provider over the same dataset, and then change the local records. The table class
 * differs just in how it makes its statement, and the command class runs text without a dataset.
 */
#include "ado/TADOQuery.h"

#include "data/DataPacket.h"
#include "data/TDataSetProvider.h"

#include <algorithm>

namespace ado {

TADOQuery::TADOQuery(std::string name) : TDataSet(std::move(name)) {
    // The open records belong to the old statement, so they are closed before the parameter list
    // is rebuilt.
    sql_.OnChange = [this] {
        if (Active()) Close();
        RefreshParams();
    };
}

TADOQuery::~TADOQuery() = default;

void TADOQuery::SetConnection(TADOConnection* connection) {
    if (Active()) Close();
    connection_ = connection;
}

void TADOQuery::SetConnectionString(std::string text) {
    if (Active()) Close();
    if (!own_) own_ = std::make_unique<TADOConnection>(Name() + "Connection");
    own_->SetConnectionString(std::move(text));
    // Conn prefers the shared connection, so it must be cleared for the query's own one to be
    // used. SetConnection leaves own_ in place, and setting a null connection falls back to it.
    connection_ = nullptr;
}

std::string TADOQuery::ConnectionString() const {
    if (connection_) return connection_->ConnectionString();
    return own_ ? own_->ConnectionString() : std::string();
}

TADOConnection& TADOQuery::Conn() const {
    if (connection_) return *connection_;
    if (own_) return *own_;
    throw rtl::EDatabaseError("Missing Connection or ConnectionString");
}

// Builds a new list in statement order and carries over what is known by name: going from ":x, :y"
// to ":y, :z" keeps the value of y, drops x and adds an unset z. With ParamCheck off the list
// stays as it is.
void TADOQuery::RefreshParams() {
    if (!paramCheck_) return;
    data::TParams fresh;
    for (auto& name : ParseParamNames(sql_.Text())) {
        data::TParam& p = fresh.Ensure(name);
        if (const data::TParam* old = params_.FindParam(name)) p = *old;
        // Copying the old parameter also copied its Name, so the spelling of the new statement is
        // put back.
        p.Name = name;
    }
    params_ = std::move(fresh);
}

void TADOQuery::InternalOpen() {
    // Edits go to the database as they are posted, so the store keeps no change log.
    store_->logChanges = false;
    BatchResults r = Conn().Run(StatementText(), &params_, commandTimeout_, streamTo_);
    messages_ = std::move(r.messages);
    rowsAffected_ = static_cast<int>(r.rowsAffected);
    if (r.sets.empty()) throw rtl::EDatabaseError("CommandText does not return a result set");
    // A batch may give several result sets; the last one becomes the records and the others are
    // dropped.
    ResultSet& rs = r.sets.back();
    // the definitions of the last open stay when they are those of these columns (a screen that opens
    // the same statement again)
    static const std::vector<ColumnInfo> kNone;
    const std::vector<ColumnInfo>& columns = rs.columns ? *rs.columns : kNone;
    if (!DefinitionsMatch(columns)) {
        FieldDefs().Clear();
        FieldDefs().Items().reserve(columns.size());
        resultTable_.clear();
        for (const auto& c : columns) {
            std::string name = c.name;
            // Unnamed expressions get the names the class library gives them.
            if (name.empty()) name = "COLUMN" + std::to_string(FieldDefs().Count() + 1);
            // Field names must be unique. Three columns named Id become Id, Id_1 and Id_1_1; an
            // unnamed third column starts as COLUMN3.
            while (FieldDefs().IndexOf(name) >= 0)
                name += "_1";
            data::TFieldDef& d = FieldDefs().AddUnique(std::move(name), c.type, c.size);
            d.Precision = c.precision;
            d.Scale = c.scale;
            d.Required = false;
            if (!c.baseTable.empty() && !c.baseColumn.empty()) {
                d.Origin.reserve(c.baseTable.size() + 1 + c.baseColumn.size());
                d.Origin.append(c.baseTable).append(1, '.').append(c.baseColumn);
                // The first column with a known origin decides the table that PSGetTableName falls
                // back to.
                if (resultTable_.empty()) resultTable_ = c.baseTable;
            }
        }
    }
    store_->rows.reserve(rs.rows.size());
    for (auto& row : rs.rows)
        store_->Append(std::move(row));
}

// Compares without building any strings, so that a repeated open can skip rebuilding the
// definitions. On a match it also sets resultTable_, as the rebuild would have done.
bool TADOQuery::DefinitionsMatch(const std::vector<ColumnInfo>& columns) {
    auto& defs = FieldDefs().Items();
    if (defs.size() != columns.size()) return false;
    std::string_view table;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const ColumnInfo& c = columns[i];
        const data::TFieldDef& d = defs[i];
        // A guid in braces takes 38 characters, so a guid column reported with size 0 is compared
        // as 38.
        const int size = c.type == data::TFieldType::ftGuid && c.size == 0 ? 38 : c.size;
        const bool origin = !c.baseTable.empty() && !c.baseColumn.empty();
        // a name made for an unnamed or repeated column is made again
        if (c.name.empty() || d.Name != c.name || d.DataType != c.type || d.Size != size ||
            d.Precision != c.precision || d.Scale != c.scale || d.Required || d.ReadOnly || d.Hidden ||
            d.InKey)
            return false;
        // The length is compared first, which keeps the later index and offsets in range: "dbo.T"
        // and "Id" need an Origin of 5 + 1 + 2 = 8 characters.
        if (origin ? d.Origin.size() != c.baseTable.size() + 1 + c.baseColumn.size() ||
                         d.Origin.compare(0, c.baseTable.size(), c.baseTable) != 0 ||
                         d.Origin[c.baseTable.size()] != '.' ||
                         d.Origin.compare(c.baseTable.size() + 1, std::string::npos, c.baseColumn) != 0
                   : !d.Origin.empty())
            return false;
        if (origin && table.empty()) table = c.baseTable;
    }
    if (table != resultTable_) resultTable_ = std::string(table);
    return true;
}

int TADOQuery::ExecSQL() {
    if (Active()) Close();
    BatchResults r = Conn().Run(StatementText(), &params_, commandTimeout_);
    messages_ = std::move(r.messages);
    rowsAffected_ = static_cast<int>(r.rowsAffected);
    return rowsAffected_;
}

void TADOQuery::PSSetCommandText(const std::string& commandText) {
    if (commandText != sql_.Text()) sql_.SetText(commandText);
}

// Merges rather than replaces: parameters not named in params keep their values, and an unknown
// data or parameter type does not overwrite a known one.
void TADOQuery::PSSetParams(const data::TParams& params) {
    for (auto& p : params) {
        data::TParam& mine = params_.Ensure(p.Name);
        mine.Value = p.Value;
        if (p.DataType != data::TFieldType::ftUnknown) mine.DataType = p.DataType;
        if (p.ParamType != data::TParamType::ptUnknown) mine.ParamType = p.ParamType;
    }
}

int TADOQuery::PSExecuteStatement(const std::string& sql, const data::TParams& params) {
    // Run writes output values into the list it is given, so a copy protects the caller's constant
    // one.
    data::TParams copy = params;
    BatchResults r = Conn().Run(sql, &copy, commandTimeout_);
    return static_cast<int>(r.rowsAffected);
}

std::string TADOQuery::PSGetTableName() const {
    // a provider asks after every open: the table of each of the last few statements is found once
    const std::string& text = StatementText();
    auto known = std::find_if(tablesOfTexts_.begin(), tablesOfTexts_.end(),
                              [&](const auto& seen) { return seen.first == text; });
    if (known == tablesOfTexts_.end()) {
        // the places are written over in turn, their texts keeping their room
        if (tablesOfTexts_.size() < 8) tablesOfTexts_.emplace_back();
        // While the list grows, nextTableOfText_ is the index of the place just added. After eight
        // texts it is back at 0, so the ninth different text replaces the first.
        known = tablesOfTexts_.begin() + static_cast<std::ptrdiff_t>(nextTableOfText_);
        nextTableOfText_ = (nextTableOfText_ + 1) % 8;
        known->first.assign(text);
        known->second.assign(BaseTableOf(text));
    }
    const std::string& t = known->second;
    if (!t.empty() && t[0] == '#') return t;
    // Without a usable FROM table, the base table reported by the result columns serves.
    return t.empty() ? resultTable_ : t;
}

const std::vector<std::string>& TADOQuery::PSGetKeyFields(const std::string& tableName) {
    return Conn().PrimaryKey(tableName);
}

bool TADOQuery::PSOpenStreaming(data::IRowStream& rows) {
    if (Active()) Close();
    // InternalOpen passes this pointer to Run. It is cleared on both ways out, or a later plain
    // Open would write to a stream that may be gone.
    streamTo_ = &rows;
    try {
        Open();
    } catch (...) {
        streamTo_ = nullptr;
        throw;
    }
    streamTo_ = nullptr;
    return true;
}

void TADOQuery::PSStartTransaction() {
    Conn().BeginTrans();
}

void TADOQuery::PSEndTransaction(bool commit) {
    // CommitTrans and RollbackTrans throw without an active transaction; here that case simply
    // returns.
    if (!Conn().InTransaction()) return;
    commit ? Conn().CommitTrans() : Conn().RollbackTrans();
}

bool TADOQuery::PSInTransaction() const {
    return Conn().InTransaction();
}

namespace {

// The fields of a dataset as packet field descriptors, and its cells in that order.
data::DataPacket Shape(data::TDataSet& ds) {
    data::DataPacket p;
    for (int fi : ds.DataFieldIndices()) {
        const data::TField& f = ds.Fields()[fi];
        data::TFieldDef d;
        d.Name = f.FieldName();
        d.DataType = f.DataType();
        d.Size = f.Size();
        d.Origin = f.Origin();
        p.fields.push_back(std::move(d));
    }
    return p;
}

// Takes the cells in the same DataFieldIndices order as Shape, so cell k belongs to packet field
// k.
data::CellRow Pick(data::TDataSet& ds, const data::CellRow& row) {
    data::CellRow out;
    for (int fi : ds.DataFieldIndices())
        out.push_back(row[static_cast<std::size_t>(fi)]);
    return out;
}

void Resolve(data::TDataSet& ds, data::DataPacket& delta) {
    data::TDataSetProvider provider("", &ds);
    int errors = 0;
    rtl::Variant owner;
    std::string bytes = data::EncodePacket(delta);
    rtl::Variant result =
        provider.ApplyUpdates(rtl::Variant(rtl::Bytes(bytes.begin(), bytes.end())), 0, errors, owner);
    // Any counted error becomes an exception with the message of the first returned row, which
    // stops the caller before it changes its local records.
    if (errors > 0) {
        auto b = result.AsBytes();
        data::DataPacket e =
            data::DecodePacket(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
        throw EADOError(e.rows.empty() ? std::string("Update failed") : e.rows.front().errorMessage);
    }
}

} // namespace

void TADOQuery::InternalPost(bool inserting) {
    data::DataPacket delta = Shape(*this);
    const data::CellRow& buf = *ActiveCells();
    if (inserting) {
        data::PacketRow r;
        r.state = data::rsInserted;
        r.cells = Pick(*this, buf);
        delta.rows.push_back(std::move(r));
    } else {
        // The stored entry still has the values from before the edit, while buf holds the edited
        // ones. The delta carries both, the original row directly before the modified one.
        const data::RecordEntry* e = store_->Find(Bookmark().id);
        if (!e) throw rtl::EDatabaseError("Record not found");
        data::PacketRow o;
        o.state = data::rsOriginal;
        o.cells = Pick(*this, e->cur);
        data::PacketRow m;
        m.state = data::rsModified;
        m.cells = Pick(*this, buf);
        m.assigned.resize(m.cells.size());
        // A cell counts as assigned when its kind or its value differs. Going from (1, "a", null)
        // to (1, "b", 0) marks the second and third cells; the kind test catches null against 0.
        for (std::size_t k = 0; k < m.cells.size(); ++k)
            m.assigned[k] = !(m.cells[k].index() == o.cells[k].index() &&
                              data::CompareCells(m.cells[k], o.cells[k], false) == 0);
        delta.rows.push_back(std::move(o));
        delta.rows.push_back(std::move(m));
    }
    // Resolve throws when the database refuses the change, so the record is posted locally only
    // after it was written.
    Resolve(*this, delta);
    TDataSet::InternalPost(inserting);
}

void TADOQuery::InternalDelete() {
    data::DataPacket delta = Shape(*this);
    data::PacketRow r;
    r.state = data::rsDeleted;
    r.cells = Pick(*this, *ActiveCells());
    delta.rows.push_back(std::move(r));
    // Deleted in the database first; if that throws, the local record stays.
    Resolve(*this, delta);
    TDataSet::InternalDelete();
}

void TADOTable::SetTableName(std::string name) {
    if (Active()) Close();
    tableName_ = std::move(name);
}

// Splits the name at its dots and puts each part in brackets: dbo.[Order Items] gives [dbo].[Order
// Items]. An empty part, as in "a..b" or after a trailing dot, throws. The returned reference is
// overwritten by the next call.
const std::string& TADOTable::StatementText() const {
    if (tableName_.empty()) throw rtl::EDatabaseError("Missing TableName property");
    std::string quoted;
    std::string part;
    auto flush = [&] {
        if (part.empty()) throw rtl::EDatabaseError("Invalid table name \"" + tableName_ + "\"");
        if (part.size() >= 2 && part.front() == '[' && part.back() == ']')
            part = part.substr(1, part.size() - 2);
        if (!quoted.empty()) quoted += '.';
        quoted += '[';
        for (char c : part) {
            quoted += c;
            // A closing bracket inside a part is doubled, so it cannot end the quoted name: a]b
            // becomes [a]]b].
            if (c == ']') quoted += ']';
        }
        quoted += ']';
        part.clear();
    };
    for (char c : tableName_) {
        if (c == '.')
            flush();
        else
            part += c;
    }
    flush();
    statement_.assign("select * from ").append(quoted);
    return statement_;
}

// Parameters are matched by name as in TADOQuery::RefreshParams, so values set before a change of
// text survive it.
void TADOCommand::SetCommandText(std::string text) {
    commandText_ = std::move(text);
    data::TParams fresh;
    for (auto& name : ParseParamNames(commandText_)) {
        data::TParam& p = fresh.Ensure(name);
        if (const data::TParam* old = params_.FindParam(name)) p = *old;
    }
    params_ = std::move(fresh);
}

int TADOCommand::Execute() {
    if (!connection_) throw rtl::EDatabaseError("Missing Connection property");
    // Output values of the statement are written back into params_ by Run.
    BatchResults r = connection_->Run(commandText_, &params_, commandTimeout_);
    return static_cast<int>(r.rowsAffected);
}

} // namespace ado
