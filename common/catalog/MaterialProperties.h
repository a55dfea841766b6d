#pragma once
// The properties of a material for recommendations to animals and the settings of its indications:
//
//   Tfr_PropertiesOfMaterial  the producing firm, the showing period, a group photo, a short description,
//                             the diet and treatment flags, the dose per kilogram, and per kind of
//                             indication a switch, the linked entries as text and "Настроить"
//   Tfr_Nastroyka             one kind of indication (modes 1..6): the material's links on the left, the
//                             entries still available on the right; "<" links, ">" unlinks
//
// The datasets are bound to providers the server makes by name. Link commands take the entries' keys as
// the database gave them: texts as quoted literals, numbers as numbers.

#include "vcl/Forms.h"

#include <functional>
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
class TDBGridEh;
class TRzButton;
class TRzLabel;
class TRzPageControl;
class TcxDBCheckBox;
class TcxDBDateEdit;
class TcxDBImage;
class TcxDBLookupComboBox;
class TcxDBMemo;
class TcxDBTextEdit;
class TcxMemo;
} // namespace vcl

namespace common {

class TmySQL_Work;
class Tfr_SPRAV_MATERIALOV_NEW;

class Tfr_Nastroyka : public vcl::TFrame {
public:
    explicit Tfr_Nastroyka(vcl::TComponent* owner);
    ~Tfr_Nastroyka() override;

    void SetServer(remote::TCustomRemoteServer* server);
    int Mode = 6; // 1 breed groups, 2 breeds, 3 age, 4 diagnoses, 5 contra-indicating diagnoses, 6 species
    int MaterialId = 0;
    std::string Login;

    void LoadData(); // the title, the linked list, the available list
    void LoadLinked();
    void LoadAvailable();
    void SetTitle();
    // "<": the selected available rows (or the current one) are linked; ">": the linked ones unlinked.
    void LinkSelected();
    void UnlinkSelected();
    // The batch of the available list of the mode.
    std::string AvailableSQL() const;
    // F3 in the available grid: the mode's reference book, then the available list again.
    void OpenReferenceBook();
    int GetUserId();

    data::TClientDataSet& Linked() { return *linked_; }
    data::TClientDataSet& Available() { return *available_; }
    vcl::TRzLabel* lbTitle;
    vcl::TDBGridEh* gridLinked;    // "Текущие"
    vcl::TDBGridEh* gridAvailable; // "для выбора"
    vcl::TRzButton* btnLink;       // "<"
    vcl::TRzButton* btnUnlink;     // ">"
    vcl::TRzButton* btnLinkAll;    // "<<" (no action)
    vcl::TRzButton* btnUnlinkAll;  // ">>" (no action)

private:
    std::vector<std::string> ChosenKeys(vcl::TDBGridEh& grid, data::TClientDataSet& ds);
    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<TmySQL_Work> work_;
    std::unique_ptr<data::TClientDataSet> linked_, available_;
    std::unique_ptr<data::TDataSource> linkedSource_, availableSource_;
};

class Tfr_PropertiesOfMaterial : public vcl::TFrame {
public:
    explicit Tfr_PropertiesOfMaterial(vcl::TComponent* owner);
    ~Tfr_PropertiesOfMaterial() override;

    void SetServer(remote::TCustomRemoteServer* server);
    int MaterialId = 0;
    std::string Login;

    void LoadData(); // the firms, the material's row, the texts
    void LoadTexts();
    void Save();         // "Сохранить": applied, undone when the server refuses
    void SaveAndClose(); // "Сохранить и закрыть"
    void CloseWindow();  // "Закрыть"
    // "Настроить" of a kind: the settings dialog, then the texts again.
    void OpenIndicationSettings(int mode);
    // F3 in "Компания-производитель".
    void OpenReferenceBook();
    // Windows opened from here, shown modally; a test replaces this to look at them.
    std::function<int(vcl::TForm&)> ShowDialog;

    data::TClientDataSet& Material() { return *material_; }
    data::TClientDataSet& Texts() { return *texts_; }
    data::TClientDataSet& Firms() { return *firms_; }

    vcl::TcxDBTextEdit* edName;
    vcl::TcxDBTextEdit* edCode;
    vcl::TRzPageControl* Pages;
    vcl::TcxDBLookupComboBox* lcbFirm; // "Компания-производитель"
    vcl::TcxDBImage* imgPhoto;         // "Фото группы материалов"
    vcl::TcxDBMemo* mmShort;           // "Описание кратко"
    vcl::TcxDBTextEdit* edDose;        // "Доза действующего вещества в мг на 1 кг веса животного"
    vcl::TRzButton* btnSave;
    vcl::TRzButton* btnSaveClose;
    vcl::TRzButton* btnClose;
    // the "Настроить" buttons by mode (1..6)
    vcl::TRzButton* Setting(int mode) const { return settings_[mode]; }

private:
    void Open(data::TClientDataSet& ds, const std::string& name, const std::string& batch);
    void Close(int result);
    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<TmySQL_Work> work_;
    std::unique_ptr<data::TClientDataSet> firms_, material_, texts_;
    std::unique_ptr<data::TDataSource> firmsSource_, materialSource_, textsSource_;
    vcl::TRzButton* settings_[7] = {};
};

// F3 of the catalogue: "Свойства материала" of the material, given the catalogue's properties text as the
// login (the catalogue's login while that text is empty).
void OpenMaterialProperties(Tfr_SPRAV_MATERIALOV_NEW& catalogue, int materialId);

} // namespace common
