#pragma once
// The e-mail templates of mailings (menu page 121005: Tmk_ListEmailShablones, the stored templates by date
// and name; the catalogue makes, changes and deletes none, so its New, Edit and Delete stay disabled and
// its edit panel "Наименование шаблона", bound to no field, is never opened) and the mandatory-field objects (menu page 121006: Tmk_CfgObjects, each object tied to a table;
// a double click lists the object's fields that must be filled, "Новый" there offers the table's fields not
// yet controlled, a double click on one puts it under control, "Удалить" asks and removes the control).

#include "common/foundation/FormPanel.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include <string>

namespace data {
class TDataSource;
}
namespace vcl {
class TEdit;
}

namespace formsmith {

class Tfr_EditAdkvo_Shablon : public vcl::TFrame {
public:
    explicit Tfr_EditAdkvo_Shablon(vcl::TComponent* owner);
    vcl::TEdit* edName = nullptr; // bound to no field
};

class Tmk_ListEmailShablones : public common::Tfr_listSystemModuls {
public:
    explicit Tmk_ListEmailShablones(vcl::TWinControl* owner);
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    // New, edit and delete do nothing.
    void EditRecord(int) override {}
    Tfr_EditAdkvo_Shablon* Editor = nullptr;
};

class Tfr_edit_CfgObject : public vcl::TFrame {
public:
    explicit Tfr_edit_CfgObject(vcl::TComponent* owner);
    ~Tfr_edit_CfgObject() override;
    data::TDataSource* dsMainData = nullptr;
};

class Tmk_cfgObjectNonControlFields : public common::Tfr_listSystemModuls {
public:
    explicit Tmk_cfgObjectNonControlFields(vcl::TWinControl* owner);
    std::string ObjectId;
    void SetupGrid() override;
    void PrepareLoadSQL() override;
};

class Tform_ListCfgObjectNonControlFields : public common::TmkS_CustomFormPanel {
public:
    explicit Tform_ListCfgObjectNonControlFields(vcl::TWinControl* owner);
    Tmk_cfgObjectNonControlFields* List = nullptr;
};

class Tmk_CfgObjectFields : public common::Tfr_listSystemModuls {
public:
    explicit Tmk_CfgObjectFields(vcl::TWinControl* owner);
    std::string ObjectId;
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    // 1: the available fields shown and loaded; 3: RemoveControlField; edit is hidden.
    void EditRecord(int mode) override;
    // A double click on an available field; the available list stays open.
    void AddControlField();
    // "Убрать контроль заполнения поля?"; a row without idCfgField does nothing.
    void RemoveControlField();
    Tform_ListCfgObjectNonControlFields* Available = nullptr;
};

class Tform_ListCfgObjectFields : public common::TmkS_CustomFormPanel {
public:
    explicit Tform_ListCfgObjectFields(vcl::TWinControl* owner);
    void SetCfgObjectId(const std::string& id);
    Tmk_CfgObjectFields* List = nullptr;

private:
    std::string objectId_;
};

class Tmk_CfgObjects : public common::Tfr_listSystemModuls {
public:
    explicit Tmk_CfgObjects(vcl::TWinControl* owner);
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    // 1 new, 2 edit; delete does nothing.
    void EditRecord(int mode) override;
    // A double click: the object's fields, 800 by 600, centred.
    void OpenFields();
    Tfr_edit_CfgObject* Editor = nullptr;
    Tform_ListCfgObjectFields* Fields = nullptr;
};

void RegisterMandatoryFieldPages();

} // namespace formsmith
