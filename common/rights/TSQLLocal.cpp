// The statement builder of the stock editors: insert, update and guarded delete of one row.

#include "common/rights/TSQLLocal.h"

#include "common/foundation/SqlLiterals.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/rights/TmkClientDataSet.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"

#include <vector>

namespace common {

namespace {

// Turns the current row of the bound dataset into the text of one SQL batch and runs such text on
// the server. The caller sets Clinic, TableName, KeyField and, for the delete, ParentField, then
// passes the result of BuildStatement to ExecuteScript; building alone sends nothing.
// BuildStatement takes its values through FieldValueToSQL, which chooses the form of the literal
// by field type. The bound dataset and the script runner use the same remoteServer_.
constexpr const char* kScriptError = "Ошибка выполнения скрипта:";

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += "\r\n";
        out += lines[i];
    }
    return out;
}

// The position of a field name among the names (letter case ignored); a missing one raises the
// list-index error of the class library.
std::size_t IndexOfName(const std::vector<std::string>& names, const std::string& name) {
    // KeyField may differ in letter case from the dataset: "ID" finds a field named "id", and the
    // statement's WHERE then uses the spelling of KeyField.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (rtl::SameText(names[i], name)) return i;
    throw rtl::EListError("List index out of bounds (-1)");
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TDopKeys

TDopKeys::TDopKeys(vcl::TPersistent* owner)
    : vcl::TCollection(owner, "TDopKey", [](vcl::TCollection* c) { return new TDopKey(c); }) {}

TDopKey* TDopKeys::Add() {
    return static_cast<TDopKey*>(vcl::TCollection::Add());
}

TDopKey* TDopKeys::Items(int index) const {
    return static_cast<TDopKey*>(vcl::TCollection::Items(index));
}

// ---------------------------------------------------------------------------------------------------
// TSQLLocal

TSQLLocal::TSQLLocal(vcl::TComponent* owner)
    : vcl::TComponent(owner), dopKeys_(std::make_unique<TDopKeys>(this)),
      dataSet_(std::make_unique<TmkClientDataSet>()), ownServer_(std::make_unique<remote::TDCOMConnection>()),
      remoteServer_(ownServer_.get()) {
    dataSet_->SetRemoteServer(remoteServer_);
}

TSQLLocal::~TSQLLocal() {
    Destroying();
}

void TSQLLocal::SetRemoteServer(remote::TCustomRemoteServer* server) {
    // Null returns to the builder's own connection. The bound dataset is moved at once, while
    // ExecuteScript reads remoteServer_ on each run.
    remoteServer_ = server ? server : ownServer_.get();
    dataSet_->SetRemoteServer(remoteServer_);
}

std::string TSQLLocal::GetFieldList(const data::TClientDataSet& dataSet) {
    std::vector<std::string> names;
    for (const auto& f : dataSet.Fields())
        if (!rtl::SameText(f->FieldName(), "rowguid")) names.push_back(f->FieldName());
    return Joined(names);
}

std::string TSQLLocal::FieldValueToSQL(const data::TField& field) {
    using F = data::TFieldType;
    // Tested before the type, so a null in a field whose type has no literal still gives a valid
    // NULL.
    if (field.IsNull()) return "NULL";
    switch (field.DataType()) {
    case F::ftInteger:
    case F::ftAutoInc:
    case F::ftSmallint:
    case F::ftWord:
    case F::ftLargeint:
        // Read as a 64-bit number for the whole group, so that ftLargeint values keep their range.
        return rtl::IntToStr(field.AsLargeInt());
    case F::ftBoolean:
        return field.AsBoolean() ? "1" : "0";
    case F::ftBCD:
    case F::ftCurrency:
    case F::ftFMTBcd:
    case F::ftFloat:
        return DecimalLiteral(field);
    case F::ftDate:
        // SQL Server reads the form without separators the same way under any language or
        // date-order setting: 5 March 2024 becomes '20240305'.
        return "'" + rtl::FormatDateTime("yyyymmdd", field.AsDateTime()) + "'";
    case F::ftTime:
        return "'" + rtl::FormatDateTime("hh:nn:ss", field.AsDateTime()) + "'";
    case F::ftDateTime:
    case F::ftTimeStamp:
        // In these format strings "nn" is minutes, since "mm" is the month. The text ends at whole
        // seconds.
        return "'" + rtl::FormatDateTime("yyyymmdd hh:nn:ss", field.AsDateTime()) + "'";
    case F::ftString:
    case F::ftGuid:
    case F::ftUnknown:
        return rtl::QuotedStr(field.AsString());
    case F::ftWideString:
    case F::ftFixedChar:
    case F::ftMemo:
    case F::ftFmtMemo:
    case F::ftOraClob:
        // The N prefix makes the literal Unicode. Without it the server converts the text to the
        // database's code page and can lose characters.
        return "N" + rtl::QuotedStr(field.AsString());
    case F::ftBlob:
    case F::ftGraphic:
    case F::ftBytes:
    case F::ftVarBytes:
    case F::ftTypedBinary:
    case F::ftOraBlob:
        return TmySQL_Work::BinaryLiteral(field.AsBytes());
    default:
        // no literal: the server refuses the statement and ExecuteScript reports it
        return std::string(data::FieldTypeName(field.DataType()));
    }
}

std::string TSQLLocal::BuildStatement(int kind) {
    std::vector<std::string> names;
    for (const auto& f : dataSet_->Fields())
        if (!rtl::SameText(f->FieldName(), "rowguid")) names.push_back(f->FieldName());
    // both names are checked before any text is built
    const std::size_t keyIndex = IndexOfName(names, KeyField);
    // The clinic column must be present for an insert and a delete too, although its index is used
    // for the update alone.
    const std::size_t clinicIndex = IndexOfName(names, "idglobal_clinic");
    const std::string key = FieldValueToSQL(dataSet_->FieldByName(names[keyIndex]));
    // The condition takes the clinic from the Clinic property, not from the row, so the property
    // must be set before an update or a delete is built.
    const std::string where = "idglobal_clinic='" + Clinic + "'";

    std::vector<std::string> fields;
    // With the fields id, name and idglobal_clinic and the key id, an insert writes name and
    // idglobal_clinic, while an update writes just name: the clinic is part of its condition and
    // is not changed.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (i != keyIndex && !(kind == 2 && i == clinicIndex)) fields.push_back(names[i]);
    auto literal = [&](const std::string& name) { return FieldValueToSQL(dataSet_->FieldByName(name)); };

    switch (kind) {
    case 1: {
        std::string columns, values;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            columns += (i ? "," : "") + fields[i];
            values += (i ? "," : "") + literal(fields[i]);
        }
        for (int i = 0; i < dopKeys_->Count(); ++i) {
            // Columns and values grow in the same pass, which keeps each extra value at the
            // position of its column.
            columns += "," + dopKeys_->Items(i)->ColumnName;
            values += "," + dopKeys_->Items(i)->Value;
        }
        return Joined({"insert into " + TableName, "(", columns, ")", "VALUES (", values, ")"});
    }
    case 2: {
        std::string sets;
        for (std::size_t i = 0; i < fields.size(); ++i)
            sets += (i ? "," : "") + fields[i] + "=" + literal(fields[i]);
        // Each extra column brings its own leading comma, so there must be at least one ordinary
        // column to set before it.
        for (int i = 0; i < dopKeys_->Count(); ++i)
            sets += "," + dopKeys_->Items(i)->ColumnName + "=" + dopKeys_->Items(i)->Value;
        return Joined({"update " + TableName, " SET ", sets, "WHERE ", where, " and " + KeyField + "=" + key});
    }
    case 3:
        // The count and the delete travel in one batch. For key 5 it counts the clinic's rows
        // whose ParentField is 5 and deletes row 5 when there are none. With children present the
        // batch does nothing and still succeeds, so a true result from ExecuteScript does not
        // prove that the row is gone.
        return Joined({"declare @cnt int; ", "select @cnt=count(*) from " + TableName, "     where  ", where,
                       " and " + ParentField + "=" + key, "if isnull(@cnt,0)=0 begin  ",
                       "delete from " + TableName, "WHERE ", where, " and " + KeyField + "=" + key, "end;"});
    default:
        // Reached after the name checks above, so an unknown kind can still raise the list error
        // when a field is missing.
        return {};
    }
}

bool TSQLLocal::ExecuteScript(const std::string& text) {
    TmySQL_Work maker(nullptr);
    maker.SetRemoteServer(remoteServer_);
    // The provider is made under the bare name and addressed below with the prefix "ds". This step
    // stands outside the try, so an exception raised here goes to the caller and not into the
    // error box.
    maker.MakeProvider("clexdofyqwsa");
    data::TClientDataSet ds;
    ds.SetRemoteServer(remoteServer_);
    ds.SetProviderName("dsclexdofyqwsa");
    ds.SetCommandText(text);
    try {
        ds.Execute();
        return true;
    } catch (const rtl::Exception&) {
        vcl::MessageDlg(std::string(kScriptError) + "\r\n" + text, vcl::mtError, vcl::mbOK);
        return false;
    }
}

} // namespace common
