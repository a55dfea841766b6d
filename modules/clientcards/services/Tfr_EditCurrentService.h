#pragma once
// Tfr_EditCurrentService: the editor of one service line of a visit document with its materials
// ("Редактирование услуги. Ввод материалов"). The upper part edits the line's count, responsible person
// and discounts ("Скидки на работы" by "%" or "Суммой", "Общая скидка" "Вводится" or "Рассчитывается"),
// stored by "Сохранить"; the page "Материалы, в услуге" lists the line's materials, whose commands
// (add through the materials picker, the count dialog Tfrm_Countrec, delete, a percentage on the
// materials) store their change at once. Nothing is changed once the line has gone into a bill.
//
// The host (the services tab) sets the connection, the clinic, the line's key and number, then calls
// LoadService and shows the owner form modally.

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
class TDBEdit;
class TDBLookupComboBox;
class TDBText;
class TButton;
class TPanel;
class TRadioGroup;
class TLabel;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace clientcards {

class Tfrb_sprav_materialov;
class Tfrm_Countrec;

class Tfr_EditCurrentService : public vcl::TFrame {
public:
    explicit Tfr_EditCurrentService(vcl::TComponent* owner);
    ~Tfr_EditCurrentService() override;

    // ---- inputs
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    std::string IdGlobalClinic;
    std::string GlIndServices; // the line's key
    int IndServices = 0;       // the line's number

    // ---- controls
    vcl::TDBEdit* edCount;           // "Количество"
    vcl::TDBLookupComboBox* lcDoctor; // "Ответственный"
    vcl::TPanel* pnlSums;            // the sums: "работы", "материалы", "стор.услуги"
    vcl::TRadioGroup* rgWorks;       // "Скидки на работы": "%", "Суммой"
    vcl::TDBEdit* edWorksPercent;
    vcl::TDBEdit* edWorksSum;
    vcl::TRadioGroup* rgOverall; // "Общая скидка": "Вводится", "Рассчитывается"
    vcl::TDBEdit* edOverallPercent;
    vcl::TDBText* lbOverallPercent;
    vcl::TButton* btnSave;          // "Сохранить"
    vcl::TButton* btnAddMaterial;   // "Добавить"
    vcl::TButton* btnEditMaterial;  // "Редактировать"
    vcl::TButton* btnDeleteMaterial; // "Удалить"
    vcl::TButton* rzBtnSetSkidMats; // "Установить % скидки на материалы"
    vcl::TDBGridEh* gridMaterials;  // "Материалы, в услуге"
    data::TClientDataSet* clInfoClientService;
    data::TClientDataSet* clListMaterialsInServ;
    data::TClientDataSet* clkdUsers;

    // ---- operations
    void LoadService();
    void LoadMaterials();
    bool CanOperate();
    void SaveService();
    void AddMaterial();
    // The picker's "ОК": the picked material with the count panel's count.
    void AddPickedMaterial();
    void EditMaterialCount();
    void DeleteMaterial();
    void rzBtnSetSkidMatsClick(vcl::TObject* Sender);
    // The choices' handlers (a click on an item).
    void WorksChoiceChanged();
    void OverallChoiceChanged();
    bool WorksBySum() const;
    bool OverallInput() const;
    // The materials grid's keys: Enter edits the count, Delete deletes.
    void MaterialsKey(int key);
    // The background of the current material row: red when it has no service link.
    bool MaterialRowColour(vcl::TColor& colour) const;
    // The picker while AddMaterial shows it (tests drive it).
    Tfrb_sprav_materialov* Picker() const { return picker_; }

private:
    void SelectChoices();
    int MaterialRow() const;
    void GoToMaterialRow(int row);
    common::TmySQL_Work* worker_;
    data::TDataSource* serviceSource_;
    data::TDataSource* materialsSource_;
    data::TDataSource* usersSource_;
    Tfrb_sprav_materialov* picker_ = nullptr;
};

// Tfrm_Countrec: "Количество материала в счете и истории болезни", the count of the current material of
// the editor: for the bill ("Количество:", MATERIAL_COUNT) and for therapy ("Включать в терапию",
// "Ед.изм.", "Количество:"); the group "Инфо" shows the animal's mass (Massa), the material's dose per
// kilogram (dosa_on_kg) and the amount they need (RecKolvo, mass times dose, in mg) from clInfo, empty until
// a row is put there; "О препарате..." shows the material's description.
class Tfrm_Countrec : public vcl::TForm {
public:
    Tfrm_Countrec(vcl::TComponent* owner, data::TDataSource* material, remote::TCustomRemoteServer* server);
    ~Tfrm_Countrec() override;

    vcl::TDBEdit* edCount;
    vcl::TDBEdit* edTerCount;
    vcl::TDBLookupComboBox* lcTerEdism;
    vcl::TButton* btnOk;
    vcl::TButton* btnCancel;
    vcl::TButton* btnAbout; // "О препарате..."
    vcl::TDBEdit* edMassa;
    vcl::TDBEdit* edDosaOnKg;
    vcl::TDBEdit* edRecKolvo; // "Требуемое кол-во с учетом веса, в мг"
    data::TClientDataSet* clSPEdismNew;
    data::TClientDataSet* clInfo;

    void LoadUnits(const std::string& clinic);
    // "О препарате...": the description of the current material (its key and clinic).
    void ShowAbout();

private:
    data::TDataSource* material_;
    data::TDataSource* unitsSource_;
    data::TDataSource* infoSource_;
    common::TmySQL_Work* worker_;
};

// Tfr_aboutMaterials: the description of a material ("Описание:").
class Tfr_aboutMaterials : public vcl::TFrame {
public:
    explicit Tfr_aboutMaterials(vcl::TComponent* owner);
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    // Loads ShortOpisanie of the material of that clinic.
    void LoadMaterial(const std::string& clinic, int idSvcMaterials);
    vcl::TLabel* lbText;
    vcl::TButton* btnOk;

private:
    common::TmySQL_Work* worker_;
};

} // namespace clientcards
