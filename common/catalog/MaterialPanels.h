#pragma once
// The facts of the catalogue's current material, each a list over the list frame, most in a pop-up panel
// of 800 by 400 drawn over the catalogue (made hidden on first use):
//
//   Tmkrt_ShtrihCodesPanel / Tmk_MaterialCodesList   the barcodes by unit, edited in Tfr_EditShtrihCode
//                                                    (a new barcode gets two new global keys); F4
//   TmkListServicesOfUseCurrentMaterial              the services whose norms consume it (a window)
//   Tmkrt_MaterialStellMapPanel / Tmk_MaterialStockStelPol       the shelves of the clinic's racks
//                                                    that hold it
//   Tmkrt_MaterialRestOnStocksPanel / Tmk_MaterialRestOnStocks  its rests on the stocks
//   Tmkrt_DoublesMaterialsPanel / TmkMaterialsDoubles           names carried by several materials; a
//                                                    double click puts the name into the find box
//                                                    without finding
//   TmkMonthHistoryOfMaterial                        what came in month by month in the row's unit,
//                                                    from suppliers and from moves (a window)

#include "common/foundation/FormPanel.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace vcl {
class TcxTextEdit;
}

namespace common {

class Tfr_EditShtrihCode;
class Tfr_SPRAV_MATERIALOV_NEW;

class Tmk_MaterialCodesList : public Tfr_listSystemModuls {
public:
    explicit Tmk_MaterialCodesList(vcl::TWinControl* owner);
    ~Tmk_MaterialCodesList() override;
    std::string ClinicId;
    int MaterialId = 0;
    void LoadData() override;
    void EditRecord(int mode) override;
    // The units of the material's links, for the editor's unit box.
    void LoadUnits();
    Tfr_EditShtrihCode* Editor;
    data::TClientDataSet& Units() { return *units_; }

private:
    void PrepareEdit(const std::string& key);
    std::unique_ptr<data::TClientDataSet> units_;
    std::unique_ptr<data::TDataSource> unitsSource_;
};

// A pop-up panel holding one list (with the list's own executor).
template <class List> class TMaterialListPanel : public TmkS_CustomFormPanel {
public:
    explicit TMaterialListPanel(vcl::TWinControl* owner) : TmkS_CustomFormPanel(owner) {
        SetVisible(false);
        SetPanelSize(800, 400);
        list = new List(this);
        list->SetParent(this);
        list->SetAlign(vcl::alClient);
    }
    List* list;
};

class TmkListServicesOfUseCurrentMaterial : public Tfr_listSystemModuls {
public:
    explicit TmkListServicesOfUseCurrentMaterial(vcl::TWinControl* owner);
    std::string ClinicId;
    int MaterialId = 0;
    int UnitId = 0;
    void PrepareLoadSQL() override;
};

class Tmk_MaterialStockStelPol : public Tfr_listSystemModuls {
public:
    explicit Tmk_MaterialStockStelPol(vcl::TWinControl* owner);
    std::string ClinicId;
    int MaterialId = 0;
    std::string MaterialGuid;
    int UnitId = 0;
    void PrepareLoadSQL() override;
};

class TmkMonthHistoryOfMaterial : public Tfr_listSystemModuls {
public:
    explicit TmkMonthHistoryOfMaterial(vcl::TWinControl* owner);
    std::string ClinicId;
    int MaterialId = 0;
    int UnitId = 0;
    void PrepareLoadSQL() override;
};

class Tmk_MaterialRestOnStocks : public Tfr_listSystemModuls {
public:
    explicit Tmk_MaterialRestOnStocks(vcl::TWinControl* owner);
    std::string ClinicId;
    int MaterialId = 0;
    int UnitId = 0;
    void PrepareLoadSQL() override;
};

class TmkMaterialsDoubles : public Tfr_listSystemModuls {
public:
    explicit TmkMaterialsDoubles(vcl::TWinControl* owner);
    std::string ClinicId;
    vcl::TcxTextEdit* FindBox = nullptr; // the catalogue's
    void PrepareLoadSQL() override;
    // The current row's name into the find box; no find starts.
    void TakeName();
};

using Tmkrt_ShtrihCodesPanel = TMaterialListPanel<Tmk_MaterialCodesList>;
using Tmkrt_MaterialStellMapPanel = TMaterialListPanel<Tmk_MaterialStockStelPol>;
using Tmkrt_MaterialRestOnStocksPanel = TMaterialListPanel<Tmk_MaterialRestOnStocks>;
using Tmkrt_DoublesMaterialsPanel = TMaterialListPanel<TmkMaterialsDoubles>;

// The catalogue's commands: F4 (the row's material is known), the services and month history windows,
// the shelf map, the rests and the duplicates panels. Each panel is made once, hidden, owned by the
// catalogue.
void ShowMaterialBarcodes(Tfr_SPRAV_MATERIALOV_NEW& catalogue, int materialId);
void ShowServicesOfMaterial(Tfr_SPRAV_MATERIALOV_NEW& catalogue);
void ShowMonthHistoryOfMaterial(Tfr_SPRAV_MATERIALOV_NEW& catalogue);
void ShowMaterialShelfMap(Tfr_SPRAV_MATERIALOV_NEW& catalogue);
void ShowMaterialRests(Tfr_SPRAV_MATERIALOV_NEW& catalogue);
void ShowMaterialDoubles(Tfr_SPRAV_MATERIALOV_NEW& catalogue);
// The catalogue's panels, made on first use.
Tmkrt_ShtrihCodesPanel& BarcodesPanel(Tfr_SPRAV_MATERIALOV_NEW& catalogue);
Tmkrt_MaterialStellMapPanel& ShelfMapPanel(Tfr_SPRAV_MATERIALOV_NEW& catalogue);
Tmkrt_MaterialRestOnStocksPanel& RestsPanel(Tfr_SPRAV_MATERIALOV_NEW& catalogue);
Tmkrt_DoublesMaterialsPanel& DoublesPanel(Tfr_SPRAV_MATERIALOV_NEW& catalogue);

} // namespace common
