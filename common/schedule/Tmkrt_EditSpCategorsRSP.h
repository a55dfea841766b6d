#pragma once
// The categories of working time: the reference list Tmkrt_EditSpCategorsRSP with its edit frame
// Tfr_editSprKategor_TimeWork (insert and edit through the per-table procedures of cfg_CategorRSP;
// categories are never deleted from this list), and the hours of one doctor's period by category,
// Tmkrt_SvodKategorsTimes (read only). The month editor opens both in modal windows.

#include "common/frames/Tfr_listSystemModuls.h"

#include <memory>
#include <string>

namespace vcl {
class TcxDBTextEdit;
class TcxDBCheckBox;
} // namespace vcl

namespace common {

class Tfr_grafwork;

class Tfr_editSprKategor_TimeWork : public vcl::TFrame {
public:
    explicit Tfr_editSprKategor_TimeWork(vcl::TComponent* owner);
    vcl::TRzLabel* lbName;
    vcl::TcxDBTextEdit* edName;  // NameCategorRSP
    vcl::TRzLabel* lbColor;
    vcl::TcxDBTextEdit* edColor; // colorCategorRSP; double-click picks a colour
    vcl::TcxDBCheckBox* cbDefault; // isDef, "Использовать по умолчанию"
    void SetDataSource(data::TDataSource* source);
    // Puts the row into edit state unless it is being inserted or edited, asks the colour dialog and,
    // when confirmed, writes the colour's name into the row and paints the editor with it.
    void PickColor();

private:
    data::TDataSource* source_ = nullptr;
};

class Tmkrt_EditSpCategorsRSP : public Tfr_listSystemModuls {
public:
    explicit Tmkrt_EditSpCategorsRSP(vcl::TWinControl* owner);
    ~Tmkrt_EditSpCategorsRSP() override;
    Tfr_editSprKategor_TimeWork* EditFrame;
    void LoadData() override;
    // 1 insert, 2 edit; 3 (delete) does nothing.
    void EditRecord(int mode) override;
    void GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont, vcl::TColor& Background,
                           unsigned State) override;

private:
    void PrepareEdit(const std::string& key);
    std::unique_ptr<data::TDataSource> editSource_;
};

class Tmkrt_SvodKategorsTimes : public Tfr_listSystemModuls {
public:
    explicit Tmkrt_SvodKategorsTimes(vcl::TWinControl* owner);
    std::string IdGlobalClinic;
    int IdDoctor = 0;
    rtl::TDateTime PeriodBegin, PeriodEnd;
    void LoadData() override;
};

// The month editor's windows: the category reference, and the hours by category of a period.
void OpenCategoriesBook(Tfr_grafwork& editor);
void OpenHoursByCategory(Tfr_grafwork& editor, rtl::TDateTime from, rtl::TDateTime to);

} // namespace common
