/*
 * Builds the T-SQL and the ticks of a check list whose entries come from one table and whose ticks
 * come from another. Loading fills the visible list and a parallel list of keys in the same order,
 * so an index means the same entry in both; ticks are then set by looking up keys. Saving walks
 * the two lists together and turns the ticked entries into one batch. The table, field and
 * procedure names and the parameters have to be set before loading or saving, because each
 * statement is put together from them when it is needed.
 */
#include "common/frames/TCheckDataList.h"

#include "common/foundation/TmySQL_Work.h"
#include "data/TClientDataSet.h"

#include <algorithm>

namespace common {

namespace {

constexpr const char* kEol = "\r\n";

// An unset event is skipped. Handlers get a null sender, so they cannot learn from it which list
// changed.
void Fire(const vcl::TNotifyEvent& event) {
    if (event) event(nullptr);
}

void AddLine(std::string& out, const std::string& line) {
    if (!out.empty()) out += kEol;
    out += line;
}

} // namespace

// ---- TxumDataParametrs

TxumDataParametr& TxumDataParametrs::Add(const std::string& name, const std::string& value) {
    // The returned reference points into the vector, so the next Add or a Clear may leave it
    // dangling.
    items_.push_back({name, value});
    Fire(OnItemChange);
    return items_.back();
}

void TxumDataParametrs::Clear() {
    items_.clear();
    Fire(OnItemChange);
}

// Only the values are quoted. The names go into the text as they are and must be valid T-SQL
// identifiers.
std::string TxumDataParametrs::BuildDeclareSQL() const {
    std::string out;
    for (const auto& p : items_) {
        AddLine(out, "declare @" + p.Name + " uniqueidentifier;");
        AddLine(out, "set @" + p.Name + "=" + TmySQL_Work::Quoted(p.Value) + ";");
    }
    return out;
}

// The procedures receive these by position, so the order of the Add calls must match the order of
// their arguments. A link call appends ",@key" to this list and therefore needs at least one
// parameter.
std::string TxumDataParametrs::BuildParamList() const {
    std::string out;
    for (const auto& p : items_) {
        if (!out.empty()) out += ",";
        out += "@" + p.Name;
    }
    return out;
}

std::string TxumDataParametrs::BuildWhereClause() const {
    std::string out;
    for (const auto& p : items_) {
        if (!out.empty()) AddLine(out, " and ");
        AddLine(out, "(" + p.Name + "=" + TmySQL_Work::Quoted(p.Value) + ")");
    }
    return out;
}

// ---- TxumCheckItemsList

TxumCheckItem& TxumCheckItemsList::Add(const std::string& key, const std::string& caption) {
    items_.push_back({key, caption});
    Fire(OnItemChange);
    return items_.back();
}

void TxumCheckItemsList::Clear() {
    items_.clear();
    Fire(OnItemChange);
}

// Keys are compared as exact text, case included, so both tables must deliver a GUID in the same
// spelling. Ticks are only set here, never removed.
void TxumCheckItemsList::CheckByKey(const std::string& key) {
    const int n = std::min(Count(), list_.Items().Count());
    for (int i = 0; i < n; ++i)
        if (items_[static_cast<std::size_t>(i)].Key == key) list_.SetChecked(i, true);
}

std::string TxumCheckItemsList::GetCheckedKeysSQL() const {
    std::string out;
    const int n = std::min(Count(), list_.Items().Count());
    for (int i = 0; i < n; ++i) {
        if (!list_.Checked(i)) continue;
        // A quote of the key doubled twice: once for the literal, once for the literal around it.
        std::string key;
        // The key a'b comes out as ''a''''b'', which the outer literal reduces to 'a''b' and the
        // inner statement reads as a'b.
        for (char c : items_[static_cast<std::size_t>(i)].Key) key += c == '\'' ? std::string("''''") : std::string(1, c);
        if (!out.empty()) out += ",";
        out += "''" + key + "''";
    }
    return out.empty() ? "NULL" : out;
}

// ---- TCheckDataList

TCheckDataList::TCheckDataList(vcl::TComponent* owner, Build build)
    : vcl::TRzCheckList(owner), build_(build), items_(*this),
      itemsData_(std::make_unique<data::TClientDataSet>()), linksData_(std::make_unique<data::TClientDataSet>()),
      work_(std::make_unique<TmySQL_Work>(nullptr)) {}

// Defined here because the header only forward-declares the types held by the unique_ptr members,
// and deleting them needs the complete types.
TCheckDataList::~TCheckDataList() = default;

void TCheckDataList::SetServer(remote::TCustomRemoteServer* server) { work_->SetRemoteServer(server); }

void TCheckDataList::LoadItems() {
    Items().Clear();
    items_.Clear();
    itemsData_->Close();
    linksData_->Close();

    work_->OpenQuery("select * from " + ItemsTable + " order by " + CaptionField, "clMainSpData", *itemsData_);
    if (work_->ErrorCount() > 0) {
        work_->ShowErrors();
        return;
    }
    for (itemsData_->First(); !itemsData_->Eof(); itemsData_->Next()) {
        const std::string caption = itemsData_->FieldByName(CaptionField).AsString();
        // Key and caption are added in the same pass, which keeps the indices of the two lists
        // equal.
        items_.Add(itemsData_->FieldByName(KeyField).AsString(), caption);
        Items().Add(caption);
    }
    if (build_ == Build::Small) return;

    std::string links = "select * from " + LinkTable;
    if (parametrs_.Count() > 0) links += std::string(kEol) + "where " + parametrs_.BuildWhereClause();
    work_->OpenQuery(links, "clTagData", *linksData_);
    if (work_->ErrorCount() > 0) {
        work_->ShowErrors();
        return;
    }
    for (linksData_->First(); !linksData_->Eof(); linksData_->Next())
        items_.CheckByKey(linksData_->FieldByName(LinkKeyName).AsString());
}

std::string TCheckDataList::BuildDeleteLinksSQL() const {
    std::string out = parametrs_.BuildDeclareSQL();
    AddLine(out, "exec " + ProcedureName + "_del " + parametrs_.BuildParamList() + ";");
    return out;
}

// Declares its own variables, so it must run as a batch of its own: T-SQL rejects a second
// declaration of the same variable within one batch.
std::string TCheckDataList::BuildInsertLinkSQL(const std::string& key) const {
    std::string out = parametrs_.BuildDeclareSQL();
    AddLine(out, "declare @" + LinkKeyName + "  uniqueidentifier;");
    AddLine(out, "set @" + LinkKeyName + "=" + TmySQL_Work::Quoted(key) + ";");
    AddLine(out, "exec " + ProcedureName + " " + parametrs_.BuildParamList() + ",@" + LinkKeyName + ";");
    return out;
}

std::string TCheckDataList::BuildSaveLinksSQL() const {
    // XACT_ABORT covers the errors that end the batch before the CATCH could see them.
    std::string out = "set xact_abort on;";
    AddLine(out, parametrs_.BuildDeclareSQL());
    // Declared once and set anew before each insert, so two ticked entries give one delete call,
    // two set lines and two insert calls.
    AddLine(out, "declare @" + LinkKeyName + "  uniqueidentifier;");
    AddLine(out, "declare @save_error nvarchar(2048);");
    AddLine(out, "begin try");
    AddLine(out, "begin transaction;");
    AddLine(out, "exec " + ProcedureName + "_del " + parametrs_.BuildParamList() + ";");
    const int n = std::min(items_.Count(), Items().Count());
    for (int i = 0; i < n; ++i) {
        if (!Checked(i)) continue;
        AddLine(out, "set @" + LinkKeyName + "=" + TmySQL_Work::Quoted(items_[i].Key) + ";");
        AddLine(out, "exec " + ProcedureName + " " + parametrs_.BuildParamList() + ",@" + LinkKeyName + ";");
    }
    AddLine(out, "commit transaction;");
    AddLine(out, "end try");
    AddLine(out, "begin catch");
    // A rollback with no open transaction would itself raise an error, hence the test of the
    // count.
    AddLine(out, "if @@trancount > 0 rollback transaction;");
    // raiserror accepts a variable but not a function call as its argument. Passing the text
    // through '%s' keeps percent signs in the message from being read as format marks.
    AddLine(out, "set @save_error=error_message();");
    AddLine(out, "raiserror('%s', 16, 1, @save_error);");
    AddLine(out, "end catch;");
    // The setting belongs to the session and would otherwise stay on for later batches of the same
    // connection.
    AddLine(out, "set xact_abort off;");
    return out;
}

bool TCheckDataList::SaveLinks() {
    if (build_ == Build::Small) return false;
    // Errors counted earlier must not make this save look failed, so only a change of the count
    // matters.
    const int before = work_->ErrorCount();
    work_->ExecSQLCollect(BuildSaveLinksSQL());
    return work_->ErrorCount() == before;
}

namespace {
// the settings editor's frame designs the list in its form file (the full build)
const bool checkDataListRegistered = [] {
    // The flag exists so that its initialiser registers the class during static initialisation.
    // Lists created this way get the default full build.
    vcl::RegisterClassAlias("TCheckDataList", "TRzCheckList",
                            [](vcl::TComponent* owner) { return new TCheckDataList(owner); });
    return true;
}();
} // namespace

} // namespace common
