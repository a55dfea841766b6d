#pragma once
// TSQLLocal: writes one edited row of a clinic table back without a stored procedure.
//
// The caller opens the bound dataset (DataSet()) on the row, edits and posts it, then asks for a
// statement and runs it:
//   BuildStatement(1)  insert into <table> (<fields but the key>[,<extra key columns>]) VALUES (...)
//   BuildStatement(2)  update <table> SET <fields but the key and idglobal_clinic>=... WHERE
//                      idglobal_clinic='<clinic>' and <key>=<key literal>
//   BuildStatement(3)  the row is deleted only when no row of the table has it as its parent
// A field named "rowguid" is never written. Extra keys (DopKeys) are columns that are not in the
// dataset; their values are SQL literals already and go into the text unchanged.
//
// Values become literals by field type (FieldValueToSQL): numbers with "." whatever the locale,
// booleans 1/0, dates 'yyyymmdd', times 'hh:nn:ss', date-times 'yyyymmdd hh:nn:ss', plain strings and
// GUIDs '...', wide and fixed strings and memos N'...' (quotes doubled), binary values 0x...; a null
// value is NULL. A type that has no literal (objects, arrays, references) puts its type name in
// the value's place, so the server refuses the statement.
//
// ExecuteScript runs the text on the provider "dsclexdofyqwsa" (made on the server first); a failure
// shows "Ошибка выполнения скрипта:" and the statement, and ExecuteScript returns false.

#include "vcl/Classes.h"
#include "vcl/TypInfo.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TField;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}

namespace common {

class TmkClientDataSet;

// An extra key column of the written rows.
class TDopKey : public vcl::TCollectionItem {
public:
    explicit TDopKey(vcl::TCollection* collection) : vcl::TCollectionItem(collection) {}
    std::string ColumnName;
    std::string Value; // an SQL literal: 0, 'text', '{GUID}', ...
};

class TDopKeys : public vcl::TCollection {
public:
    explicit TDopKeys(vcl::TPersistent* owner);
    TDopKey* Add() override;
    TDopKey* Items(int index) const override;
};

class TSQLLocal : public vcl::TComponent {
public:
    explicit TSQLLocal(vcl::TComponent* owner);
    ~TSQLLocal() override;

    std::string Clinic; // idglobal_clinic of the rows
    std::string TableName;
    std::string KeyField;
    std::string ParentField;
    TDopKeys& DopKeys() { return *dopKeys_; }
    TmkClientDataSet& DataSet() { return *dataSet_; }

    // The shell's connection (never freed here); an unconnected one of the builder's own until set.
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);

    // The field names of a dataset, one per line, without "rowguid".
    static std::string GetFieldList(const data::TClientDataSet& dataSet);
    // 1 insert, 2 update, 3 guarded delete; any other kind gives "". A key field or idglobal_clinic
    // field missing from the dataset raises rtl::EListError before any text is built.
    std::string BuildStatement(int kind);
    // Runs the statement; false (after the error box) when it failed.
    bool ExecuteScript(const std::string& text);
    static std::string FieldValueToSQL(const data::TField& field);

private:
    std::unique_ptr<TDopKeys> dopKeys_;
    std::unique_ptr<TmkClientDataSet> dataSet_;
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
};

} // namespace common
