#pragma once
// A check list whose entries are the rows of a reference table and whose ticks are the rows of a link
// table that point at the edited record (named by one or more GUID parameters). LoadItems reads both;
// SaveLinks replaces the record's links: "<procedure>_del" and one "<procedure>" call per ticked entry,
// sent as one batch inside a transaction, so a failing insert rolls the delete back and no link is lost.
// The smaller build reads no links and saves nothing; its owner embeds GetCheckedKeysSQL in a statement.

#include "vcl/VendorClasses.h"

#include <memory>
#include <string>
#include <vector>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}

namespace common {

class TmySQL_Work;

// One parameter of the edited record: a T-SQL variable and column name (without "@") and a GUID text.
struct TxumDataParametr {
    std::string Name;
    std::string Value;
};

class TxumDataParametrs {
public:
    TxumDataParametr& Add(const std::string& name, const std::string& value);
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    TxumDataParametr& operator[](int index) { return items_.at(static_cast<std::size_t>(index)); }

    // "declare @name uniqueidentifier;" and "set @name='value';" per parameter, one per line.
    std::string BuildDeclareSQL() const;
    // "@a,@b"
    std::string BuildParamList() const;
    // "(a='…')" per parameter, lines " and " between them.
    std::string BuildWhereClause() const;

    vcl::TNotifyEvent OnItemChange;

private:
    std::vector<TxumDataParametr> items_;
};

struct TxumCheckItem {
    std::string Key;
    std::string Caption;
};

// The entries' keys and captions, one per entry of the owning check list and in its order.
class TxumCheckItemsList {
public:
    explicit TxumCheckItemsList(vcl::TCheckListBox& list) : list_(list) {}
    TxumCheckItem& Add(const std::string& key, const std::string& caption);
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    TxumCheckItem& operator[](int index) { return items_.at(static_cast<std::size_t>(index)); }
    const TxumCheckItem& operator[](int index) const { return items_.at(static_cast<std::size_t>(index)); }

    // Ticks every entry whose key equals the value.
    void CheckByKey(const std::string& key);
    // The ticked keys as ''a'',''b'' (for a quoted dynamic statement), or NULL when none is ticked.
    std::string GetCheckedKeysSQL() const;

    vcl::TNotifyEvent OnItemChange;

private:
    vcl::TCheckListBox& list_;
    std::vector<TxumCheckItem> items_;
};

class TCheckDataList : public vcl::TRzCheckList {
public:
    enum class Build { Full, Small };
    explicit TCheckDataList(vcl::TComponent* owner, Build build = Build::Full);
    ~TCheckDataList() override;

    std::string ItemsTable;
    std::string KeyField;
    std::string CaptionField;
    std::string LinkTable;
    std::string LinkKeyName;
    std::string ProcedureName;

    TxumDataParametrs& Parametrs() { return parametrs_; }
    TxumCheckItemsList& CheckItems() { return items_; }
    data::TClientDataSet& ItemsData() { return *itemsData_; }
    data::TClientDataSet& LinksData() { return *linksData_; }
    TmySQL_Work& Work() { return *work_; }
    void SetServer(remote::TCustomRemoteServer* server);

    void LoadItems();
    // Writes the ticks (the full build only). True when the batch ran without errors.
    bool SaveLinks();

    std::string BuildDeleteLinksSQL() const;
    std::string BuildInsertLinkSQL(const std::string& key) const;
    // The delete and every ticked entry's insert as one transaction.
    std::string BuildSaveLinksSQL() const;

private:
    Build build_;
    TxumDataParametrs parametrs_;
    TxumCheckItemsList items_;
    std::unique_ptr<data::TClientDataSet> itemsData_;
    std::unique_ptr<data::TClientDataSet> linksData_;
    std::unique_ptr<TmySQL_Work> work_;
};

} // namespace common
