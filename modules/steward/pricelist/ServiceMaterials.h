#pragma once
// The materials a service consumes (material-unit combinations with a consumption norm).
//
// T_mkListMaterialsInService: the materials list of the service editor on the list frame. "Новый" shows
// the picker Tfr_PodborMateriala in the edit panel (Enter in its results adds the material through the
// database, one after another); "Редактировать" shows the quantity editor Tfr_EditCountMaterial and
// writes the norm through the generic update of repl_SVC_MaterialConsumptionRate; "Удалить" removes the
// row through pr_cl_tab_del_repl_SVC_MaterialConsumptionRate after "Удалить связку материала?". The service
// editor recalculates the service after the window closes.
//
// Tfrb_listMatInService: "Перечень материалов, применяемых в услуге" of the price list. Its rows come from
// prsys_administr_services_SeeListCombMaterials with the consumption rate's own columns first, so that the
// window's changes resolve to SVC_MaterialConsumptionRate. ITOGO (price times norm) is calculated in the
// window; every post is applied at once, a refused change is undone, and the service is recalculated
// after each change (RECALC_PRICE_SERVICE). A new row opens Tfrb_SerchCombMater, "Справочник
// Материал-Единица измерения": Enter adds the picked combination with the norm 1.

#include "common/frames/Tfr_listSystemModuls.h"

#include "vcl/Forms.h"

#include <functional>
#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
class TField;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TEdit;
class TCheckBox;
class TcxDBCalcEdit;
} // namespace vcl

namespace steward {

// The material picker: "Поиск материала", "Категория цены по умолчанию" (ticked at start) and the results.
class Tfr_PodborMateriala : public vcl::TFrame {
public:
    explicit Tfr_PodborMateriala(vcl::TComponent* owner);
    ~Tfr_PodborMateriala() override;
    common::TmySQL_Work& SQLWork() { return *worker_; }
    void SearchMaterials();

    vcl::TEdit* edSearch;
    vcl::TCheckBox* cbDefaultCategor;
    vcl::TDBGridEh* DBGridEh1;
    data::TClientDataSet* clWsdesad;

private:
    std::unique_ptr<common::TmySQL_Work> worker_;
    std::unique_ptr<data::TClientDataSet> results_;
    std::unique_ptr<data::TDataSource> source_;
};

// The quantity editor: "Количество:" over the norm of the edit dataset.
class Tfr_EditCountMaterial : public vcl::TFrame {
public:
    explicit Tfr_EditCountMaterial(vcl::TComponent* owner);
    ~Tfr_EditCountMaterial() override;
    void SetDataSource(data::TDataSource* source);
    vcl::TcxDBCalcEdit* edCount;
};

class T_mkListMaterialsInService : public common::Tfr_listSystemModuls {
public:
    explicit T_mkListMaterialsInService(vcl::TWinControl* owner);
    ~T_mkListMaterialsInService() override;

    std::string GlIdService;
    std::string IdGlobalClinic;
    std::unique_ptr<Tfr_PodborMateriala> Picker;
    Tfr_EditCountMaterial* CountEditor;

    void LoadData() override;
    void EditRecord(int mode) override;
    // Insert: "Новый", Enter: "Редактировать", Delete: "Удалить".
    void ListKeyUp(int key);
    // Enter: the picked material added; Esc: back to the search text.
    void PickerKeyUp(int key);
    void AddPickedMaterial();

private:
    std::string EditBatch(const std::string& key) const;
    int pickerWidth_, pickerHeight_, editorWidth_, editorHeight_;
};

class Tfrb_SerchCombMater : public vcl::TForm {
public:
    explicit Tfrb_SerchCombMater(vcl::TComponent* owner);
    ~Tfrb_SerchCombMater() override;
    remote::TCustomRemoteServer* RemoteServer = nullptr;
    // The combinations of VV_MATERIALS_COMB with the unit's name looked up; only when not open yet.
    void LoadCombinations();
    data::TClientDataSet* clEdism;
    data::TClientDataSet* clCombs;
    vcl::TDBGridEh* DBGridEh1;
    // Enter in the grid.
    std::function<void()> OnPick;

private:
    std::unique_ptr<data::TClientDataSet> edism_, combs_;
    std::unique_ptr<data::TDataSource> source_;
};

class Tfrb_listMatInService : public vcl::TForm {
public:
    explicit Tfrb_listMatInService(vcl::TComponent* owner);
    ~Tfrb_listMatInService() override;

    int IdService = 0;
    bool Changed = false;
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);

    void LoadMaterials();
    void RecalcServicePrice();
    // Enter in the combination picker: the picked combination as a new row with the norm 1.
    void PickerKeyUp();
    // Delete in the grid: the current row after the question, applied or undone.
    void DeleteCurrent();
    // Free in browse state; an edited row is posted first; refused while a row is being inserted.
    bool CanCloseWindow();

    // The combination picker is shown through this (tests answer it); the default shows it modally.
    std::function<void(Tfrb_SerchCombMater&)> ShowPicker;

    data::TClientDataSet* clListMatInService;
    vcl::TDBGridEh* DBGridEh1;
    Tfrb_SerchCombMater* Picker() const { return picker_; }

private:
    void ApplyAfterPost();
    void OpenPicker();
    void CalcFields();
    std::unique_ptr<data::TClientDataSet> list_;
    std::unique_ptr<data::TDataSource> source_;
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    std::unique_ptr<common::TmySQL_Work> worker_;
    Tfrb_SerchCombMater* picker_ = nullptr;
    bool reloading_ = false;
};

} // namespace steward
