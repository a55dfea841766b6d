#pragma once
// Tfr_list_services_and_materials: the page "Услуги и материалы" of a personal document template: the
// template's services with their counts (left) and the materials added to them beyond their consumption
// norms (right). "Добавить" picks services in Tfrm_smallList (staying open), "Удалить" asks, "Редактировать"
// opens the materials of the current service in Tfr_Edit_shablone_ServMat. Rows are stored at once.
//
// Tfr_Edit_shablone_ServMat: "Список дополнительных материалов на услуге", the materials of one service
// of the template: added through the materials picker (staying open), deleted without a question.

#include "vcl/Forms.h"

#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TButton;
class TDBText;
class TPanel;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace clientcards {

class Tfrm_smallList;
class Tfrb_sprav_materialov;

class Tfr_list_services_and_materials : public vcl::TFrame {
public:
    explicit Tfr_list_services_and_materials(vcl::TComponent* owner);
    ~Tfr_list_services_and_materials() override;

    void SetRemoteServer(remote::TCustomRemoteServer* server);
    std::string IdShablone;
    std::string IdGlobalClinic;

    vcl::TDBGridEh* gridServices;
    vcl::TDBGridEh* gridMaterials;
    vcl::TButton* btnAdd;
    vcl::TButton* btnEdit;
    vcl::TButton* btnDelete;
    data::TClientDataSet* clServices;
    data::TClientDataSet* clMaterials;

    void LoadData();
    void LoadServices();
    void LoadMaterials();
    // The materials reloaded on the same row number (0 when it cannot be read).
    void ReloadMaterialsKeepingRow();
    void AddService();
    void PickerGridKeyUp(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);
    void DeleteService();
    void EditServiceMaterials();
    void EditClick();
    Tfrm_smallList* Picker() const { return picker_; }

private:
    common::TmySQL_Work* worker_;
    data::TDataSource* servicesSource_;
    data::TDataSource* materialsSource_;
    Tfrm_smallList* picker_ = nullptr;
};

class Tfr_Edit_shablone_ServMat : public vcl::TFrame {
public:
    explicit Tfr_Edit_shablone_ServMat(vcl::TComponent* owner);
    ~Tfr_Edit_shablone_ServMat() override;

    void SetRemoteServer(remote::TCustomRemoteServer* server);
    std::string IdGlobalClinic, IdShablone, Idsv;

    vcl::TDBGridEh* gridMaterials; // "Дополнительные материалы, в услуге"
    vcl::TButton* btnAdd;
    vcl::TButton* btnEdit;
    vcl::TButton* btnDelete;
    data::TClientDataSet* clService;
    data::TClientDataSet* clMaterials;

    void LoadService();
    void LoadMaterials();
    void AddMaterial();
    // The picker's "ОК": the picked material with the count panel's count.
    void AddPickedMaterial();
    void DeleteMaterial();
    Tfrb_sprav_materialov* Picker() const { return picker_; }

private:
    void ReloadKeepingRow();
    common::TmySQL_Work* worker_;
    data::TDataSource* serviceSource_;
    data::TDataSource* materialsSource_;
    Tfrb_sprav_materialov* picker_ = nullptr;
};

} // namespace clientcards
