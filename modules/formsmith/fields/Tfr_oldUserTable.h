#pragma once
// Tfr_oldUserTable: the section "Таблица" of the kind editor: the field descriptions of the kind
// (prsys_cfg_editor_SeeListFieldsOfDocument, grid DescGrid) and the physical columns of its data table
// repl_<TNN> (grid ColumnsGrid), with the commands of the menus "Редактор", "Просмотр" and "База" and of
// the grids' pop-ups.
//
// LoadFields: a kind without descriptions whose table exists gets descriptions for its columns at once;
// without a table, an editable (user) kind asks "Добавить запись о таблице?" and CreateKindTable makes it
// in four batches (the table with its key, the clinic default, the cascading foreign key to the header
// rows, its check). Names in DDL are checked (KindNames.h); a column is dropped only when it holds no
// value (otherwise the user is told and it stays), by its name in the catalogue. Deleting a description
// by name removes it from this kind only.

#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace vcl {
class TDBGridEh;
class TMenuItem;
class TRzLabel;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace formsmith {

class Tfr_oldUserTable : public vcl::TFrame {
public:
    explicit Tfr_oldUserTable(vcl::TComponent* owner);
    ~Tfr_oldUserTable() override;

    void SetRemoteServer(remote::TCustomRemoteServer* server);
    remote::TCustomRemoteServer* RemoteServer() const { return server_; }
    std::string KindCode;
    std::string TNN;

    void SetEditable(bool editable);
    bool Editable() const { return editable_; }
    void LoadFields(const std::string& kindCode);
    void RefreshDescriptions();
    bool TableExists();
    void CreateKindTable();
    void AddMissingDescriptions();
    void ShowPhysicalColumns();
    void DropPhysicalColumn();
    void DeleteDescriptionByName();
    void DeleteDescription();
    void ClearDescriptions();
    void EditDescription();
    void RenameField();
    void ToggleControl();
    void SetControlForAll(int value);
    void MakeTableProcedures();
    void RebuildInfoDocFunction();
    void CopyTableSQL();
    void CopyReferenceTablesSQL();
    void CopyUsedTableNames();
    // "Добавить поле" and "Добавить Поле - справочник": the dialogs in a modal form, then a refresh.
    void AddField();
    void AddReferenceField();

    data::TClientDataSet& Descriptions() { return *descriptions_; }
    data::TClientDataSet& Columns() { return *columns_; }

    vcl::TDBGridEh* DescGrid = nullptr;
    vcl::TDBGridEh* ColumnsGrid = nullptr;
    vcl::TRzLabel* lbColumns = nullptr;
    vcl::TControl* btEditor = nullptr;
    vcl::TMenuItem* miAddField = nullptr;
    vcl::TMenuItem* miAddRefField = nullptr;

private:
    std::string Table() const;
    std::string CurrentKey() const;
    void UpdateDescription(const std::string& set);

    remote::TCustomRemoteServer* server_ = nullptr;
    common::TmySQL_Work* work_ = nullptr;
    std::unique_ptr<data::TClientDataSet> descriptions_, columns_, tables_, types_;
    data::TDataSource* dsDescriptions_ = nullptr;
    data::TDataSource* dsColumns_ = nullptr;
    bool editable_ = true;
};

} // namespace formsmith
