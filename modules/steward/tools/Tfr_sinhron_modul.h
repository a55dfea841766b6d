#pragma once
// Tfr_sinhron_modul (menu code 600): the configuration of the table exchange between the central database
// and the branches. On the central database it edits glob_tablelist (the tables taking part: source,
// target, what a branch may do) and glob_fieldlist (the fields of each table, filled from the source
// table's columns), and writes both into a configuration file; on a branch it loads such a file into
// loc_tablelist and loc_fieldlist, which it replaces. A source table must be a table of the catalog before
// its columns are read; it is written bracket-quoted as the catalog spells it.
//
// The file: a data packet of three columns (iddata, namedata, blobdata) and two rows - 1 "Список таблиц"
// and 2 "Список полей", each blob the binary packet of all rows of its list - in XML form when the file
// name ends in ".xml" (any case), binary otherwise.

#include "vcl/Forms.h"

#include <optional>
#include <string>

namespace data {
class TClientDataSet;
class TField;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TButton;
class TCheckListBox;
class TDBGridEh;
class TMenuItem;
class TPanel;
class TToolButton;
} // namespace vcl

namespace steward {

class Tfr_sinhron_modul : public vcl::TFrame {
public:
    explicit Tfr_sinhron_modul(vcl::TComponent* owner);
    ~Tfr_sinhron_modul() override;

    remote::TCustomRemoteServer* RemoteServer = nullptr;

    vcl::TToolButton* RzToolButton1; // "Синхронизация" (no action)
    vcl::TToolButton* RzToolButton2; // "Настройка таблиц" (no action)
    vcl::TToolButton* RzToolButton3; // "Выгрузить конфигурацию"
    vcl::TToolButton* RzToolButton4; // "Загрузить глобальную конфигурацию"
    vcl::TDBGridEh* gridTables;
    vcl::TDBGridEh* gridFields;
    vcl::TPanel* pnFields; // the floating "Список полей"
    vcl::TCheckListBox* clbSource;
    vcl::TButton* RzButton1; // "Записать"
    vcl::TMenuItem* N00001;  // "Список полей взять из таблицы источника"
    vcl::TMenuItem* N2;      // "Удалить запись"
    data::TClientDataSet* clListTabDs;
    data::TClientDataSet* clListFldsTabs;

    bool Attached() const { return attached_; }
    void LoadTables();
    void LoadFields();
    void LoadSourceFields();
    // "Записать": the ticked columns into the field list.
    void WriteCheckedFields();
    // "Удалить запись": the current field entry, without a question.
    void DeleteField();
    void ExportConfiguration();
    void LoadConfiguration();
    // The type name and the size of a field as the field list stores them.
    static void FieldTypeName(const data::TField& field, std::string& typeName, int& size);

private:
    // The current entry's source table as the catalog names it ("[dbo].[Clients]"); none (after a message)
    // when the catalog has no such table.
    std::optional<std::string> SourceTable();
    void Exec(const std::string& datasetName, const std::string& sql);
    void SaveRow(data::TClientDataSet& ds);
    bool attached_ = false;
    bool saving_ = false;
    std::string currentTable_;
};

// The main window's maker of the frame (registered when the library loads): the frame with its tables.
void RegisterSyncConfiguration();

} // namespace steward
