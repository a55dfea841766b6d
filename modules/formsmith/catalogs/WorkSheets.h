#pragma once
// The laboratory worksheets (menu page 121004): the list Tmk_WorkSheets (edited in Tfrlab_EditWorkSheet; a
// new worksheet is switched off; delete does nothing) and on a double click the panel "Данные по рабочему
// листу" with the worksheet's parameters Tmk_WorkSheetParams: "Новый" asks and adds the kind's fields, a
// parameter's row, column and caption are edited in Tfrlab_EditElement, "Удалить" asks and deletes one.

#include "common/foundation/FormPanel.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include <string>

namespace data {
class TDataSource;
}

namespace formsmith {

class Tfrlab_EditWorkSheet : public vcl::TFrame {
public:
    explicit Tfrlab_EditWorkSheet(vcl::TComponent* owner);
    ~Tfrlab_EditWorkSheet() override;
    data::TDataSource* dsMainData = nullptr;
};

class Tfrlab_EditElement : public vcl::TFrame {
public:
    explicit Tfrlab_EditElement(vcl::TComponent* owner);
    ~Tfrlab_EditElement() override;
    data::TDataSource* dsMainData = nullptr;
};

class Tmk_WorkSheetParams : public common::Tfr_listSystemModuls {
public:
    explicit Tmk_WorkSheetParams(vcl::TWinControl* owner);
    std::string WorkSheetId;
    const std::string& DocCode() const { return docCode_; }
    void SetDocCode(const std::string& code) { docCode_ = code; }
    void SetupGrid() override;
    void LoadData() override;
    // 1 AddDocumentFields, 2 the parameter in the edit panel, 3 asks and deletes it.
    void EditRecord(int mode) override;
    // "Добавить поля документа в рабочий лист?"; No runs nothing.
    void AddDocumentFields();
    Tfrlab_EditElement* Editor = nullptr;

private:
    std::string docCode_;
};

class Tform_SetWorkSheet : public common::TmkS_CustomFormPanel {
public:
    explicit Tform_SetWorkSheet(vcl::TWinControl* owner);
    void SetWorkSheetId(const std::string& id);
    Tmk_WorkSheetParams* List = nullptr;

private:
    std::string workSheetId_;
};

class Tmk_WorkSheets : public common::Tfr_listSystemModuls {
public:
    explicit Tmk_WorkSheets(vcl::TWinControl* owner);
    void SetupGrid() override;
    void LoadData() override;
    // 1 new (switched off, created now), 2 edit; delete does nothing.
    void EditRecord(int mode) override;
    // A double click: the worksheet's parameters, 800 by 600, centred; the same panel for every worksheet.
    void OpenParams();
    Tfrlab_EditWorkSheet* Editor = nullptr;
    Tform_SetWorkSheet* Params = nullptr;
};

void RegisterWorkSheetPages();

} // namespace formsmith
