#pragma once
// Tfr_SettingsKKMList: the register models of the clinic (cfg_kkm_models) with the default register of each
// module marked (dbo.fnsys_kkm_checkOnDefault, image 8 of IMadd1 in the column "SGS1"). New and edited rows go
// through the edit panel Tfr_EditKKMName and the list frame's generic save; nothing is deleted. The pop-up
// item "Установить как ККМ по умолчанию для модуля" makes the current row the default of its module; the edit
// panel's "Настроить ккм" opens the driver's settings of the selected register (ConfigureDriver) and, while a
// row is being edited, takes its settings text (double quotes as "#", without CR LF pairs) and serial
// number into the row.

#include "common/frames/Tfr_listSystemModuls.h"

#include <memory>

namespace vcl {
class TImageList;
class TMenuItem;
class TPopupMenu;
} // namespace vcl

namespace till {

class Tfr_EditKKMName;

class Tfr_SettingsKKMList : public common::Tfr_listSystemModuls {
public:
    explicit Tfr_SettingsKKMList(vcl::TWinControl* owner);
    ~Tfr_SettingsKKMList() override;

    void LoadData() override;
    void EditRecord(int mode) override;
    void SetupGrid() override;

    void SetDefaultForModule();
    void ConfigureClick();
    void ConfigureDriver();
    void DrawDefaultMark(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column, unsigned state);

    Tfr_EditKKMName* Editor = nullptr;
    vcl::TPopupMenu* PopupMenu = nullptr;
    vcl::TMenuItem* ppItem1 = nullptr;
    vcl::TImageList* IMadd1 = nullptr;

private:
    std::string CurrentKey() const;
};

} // namespace till
