#pragma once
// The small dialogs of the materials catalogue, each a frame in a window its opener makes (a plain
// owning form becomes 20 wider and 30 higher than the frame):
//
//   Tfr_EditNameOfMateriala     the material card: a new material (a new global key, Kind 1, the group
//                               given) or an edited one (by its global key, or by its integer key as the
//                               stock module opens it: -1 for a new one, a name to preset); "ОК" writes
//                               through the generic insert or update of repl_svc_materials
//   Tfr_new_group_of_materials  moves the selected materials (integer keys one a line) into one group
//   Tfr_edit_sprmat_groupmarks  the choice of a marking group; the opener stores it

#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TRzButton;
class TcxDBTextEdit;
class TcxDBMemo;
class TcxDBCheckBox;
class TcxDBLookupComboBox;
} // namespace vcl

namespace common {

class TmySQL_Work;

class Tfr_EditNameOfMateriala : public vcl::TFrame {
public:
    explicit Tfr_EditNameOfMateriala(vcl::TComponent* owner);
    ~Tfr_EditNameOfMateriala() override;

    int EditMode = 1; // 1 new, 2 edit
    std::string idglobal_Clinic;
    std::string id_svc_materials_p; // the group of a new material; may be empty
    std::string gl_id_svc_materials; // the material to edit
    void SetServer(remote::TCustomRemoteServer* server);
    TmySQL_Work& Work() { return *work_; }

    // The stock module's way: -1 opens a new material, another id the material of that integer key;
    // a name given is put into the name editor. Then LoadData.
    void OpenByMaterialId(int materialId, const std::string& presetName = {});
    void LoadData();
    void Ok();     // "ОК"
    void Cancel(); // "Отмена"
    data::TClientDataSet& Record() { return *record_; }
    // "id_svc_materials_p" of the record as text (empty when none).
    std::string GroupKey() const;

    vcl::TcxDBTextEdit* edName = nullptr;         // "Наименование материала:"
    vcl::TcxDBLookupComboBox* lcbGroup = nullptr; // "Отношение к группе:"
    vcl::TcxDBTextEdit* edCode = nullptr;         // "Код материала"
    vcl::TcxDBTextEdit* edArticle = nullptr;      // "Артикул"
    vcl::TcxDBTextEdit* edFullName = nullptr;     // "Полное наименование материала (для интернет-магазина)"
    vcl::TcxDBMemo* mmDescription = nullptr;      // "Описание материала (для интернет-магазина)"
    vcl::TcxDBCheckBox* cbClosed = nullptr;       // "Закрыть наименование материала"
    vcl::TcxDBCheckBox* cbMarking = nullptr;      // "Маркированный товар"
    vcl::TcxDBCheckBox* cbRecept = nullptr;       // "Рецептурный препарат"
    vcl::TcxDBLookupComboBox* lcbMarkGroup = nullptr; // "Группа маркированных товаров:"
    vcl::TRzButton* btnOk = nullptr;
    vcl::TRzButton* btnCancel = nullptr;

private:
    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<TmySQL_Work> work_;
    std::unique_ptr<data::TClientDataSet> groups_, markGroups_, record_;
    std::unique_ptr<data::TDataSource> dsGroups_, dsMarkGroups_, dsRecord_;
    std::string presetName_;
};

class Tfr_new_group_of_materials : public vcl::TFrame {
public:
    explicit Tfr_new_group_of_materials(vcl::TComponent* owner);
    ~Tfr_new_group_of_materials() override;

    std::string idglobal_Clinic;
    std::string MaterialKeys; // integer keys one a line, every line but the first beginning with ","
    void SetServer(remote::TCustomRemoteServer* server);

    void LoadGroups();
    // "Сохранить": without a group says so and stays; otherwise moves the materials and closes with OK.
    void Save();
    void Cancel();
    data::TClientDataSet& Choice() { return *choice_; }
    // The move batch for a group key.
    std::string BuildMoveSQL(int groupKey) const;

    vcl::TcxDBLookupComboBox* lcbGroup = nullptr; // "Укажите группу "
    vcl::TRzButton* btnSave = nullptr;
    vcl::TRzButton* btnCancel = nullptr;

private:
    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<TmySQL_Work> work_;
    std::unique_ptr<data::TClientDataSet> groups_, choice_;
    std::unique_ptr<data::TDataSource> dsGroups_, dsChoice_;
};

class Tfr_edit_sprmat_groupmarks : public vcl::TFrame {
public:
    explicit Tfr_edit_sprmat_groupmarks(vcl::TComponent* owner);
    ~Tfr_edit_sprmat_groupmarks() override;

    void SetServer(remote::TCustomRemoteServer* server);
    void LoadData();
    void Save();   // posts a pending choice, closes with OK
    void Cancel(); // cancels it, closes with Cancel
    // The chosen group's key; empty when none.
    std::string MarkGroup() const;
    data::TClientDataSet& Choice() { return *choice_; }

    vcl::TcxDBLookupComboBox* lcbMarkGroup = nullptr; // "Укажите товарную группу при маркировке"
    vcl::TRzButton* btnSave = nullptr;
    vcl::TRzButton* btnCancel = nullptr;

private:
    std::unique_ptr<TmySQL_Work> work_;
    std::unique_ptr<data::TClientDataSet> groups_, choice_;
    std::unique_ptr<data::TDataSource> dsGroups_, dsChoice_;
};

} // namespace common
