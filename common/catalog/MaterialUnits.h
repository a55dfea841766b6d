#pragma once
// Frames of the units of a material:
//
//   Tfr_MatEdismPropertes      the links of one material to units with price, mark-up and period, as
//                              the older catalogue edits them: a new link starts from an empty row, an
//                              edited one from its own row, and the change is applied through the
//                              row's provider (undone when the server refuses it)
//   Tfr_EditShtrihCode         the edit area of a barcode (unit and barcode)
//   Tfr_FormTagStockStelShelf  the choice of a stock, a rack and a shelf ("ОК"/"Отмена")
//
// The datasets of Tfr_MatEdismPropertes are bound to providers the server makes by name.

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
class TRzPanel;
class TRzLabel;
class TRzToolbar;
class TRzToolButton;
class TRzButton;
class TcxDBTextEdit;
class TcxDBCheckBox;
class TcxDBDateEdit;
class TcxDBLookupComboBox;
} // namespace vcl

namespace common {

class TmySQL_Work;
class Tfr_MaterialsVariant;
class Tfr_SPRAV_MATERIALOV_NEW;
class Tfr_stockEditLinkPriceMaterial;

class Tfr_MatEdismPropertes : public vcl::TFrame {
public:
    explicit Tfr_MatEdismPropertes(vcl::TComponent* owner);
    ~Tfr_MatEdismPropertes() override;

    void SetServer(remote::TCustomRemoteServer* server);
    int MaterialId = 0;   // ID_SVC_MATERIALS
    std::string ClinicId; // the clinic of new links and of the price history; the server's when empty

    // The material's name into the window caption, the units, the links.
    void LoadData();
    void LoadLinks();
    void BeginNew();  // toolbar, or Insert in the grid
    void BeginEdit(); // toolbar, F2 or Enter in the grid; only when there are links
    void DeleteLink(); // toolbar or Delete in the grid, after a question
    void Save();      // "Сохранить"
    void Cancel();    // "Отмена"
    void ShowPriceHistory();
    void ShowEditPanel();
    void HideEditPanel();
    // 1 a new row, 2 the current link's row.
    void OpenEditRow(int mode);
    bool Editing() const { return editing_; }
    // Escape of the window: "Отмена" while editing, else the window closes with OK.
    void WindowKeyUp(int key);

    data::TClientDataSet& Links() { return *links_; }
    data::TClientDataSet& EditRow() { return *row_; }
    data::TClientDataSet& UnitsList() { return *units_; }
    // Windows opened from here, shown modally; a test replaces this to look at them.
    std::function<int(vcl::TForm&)> ShowDialog;

    vcl::TRzToolbar* Toolbar;
    vcl::TRzToolButton* btnNew;
    vcl::TRzToolButton* btnEdit;
    vcl::TRzToolButton* btnDelete;
    vcl::TRzToolButton* btnHistory; // "Показать историю изменения цены"
    vcl::TDBGridEh* Grid;
    vcl::TRzPanel* EditPanel;
    vcl::TRzLabel* lbMode;
    // the price list's link editor, its category and tax rows hidden; the editors below are its own
    Tfr_stockEditLinkPriceMaterial* Editor;
    vcl::TcxDBLookupComboBox* lcbEdism; // "Ед. измерения"
    vcl::TcxDBTextEdit* edPrice;        // "Цена"
    vcl::TcxDBCheckBox* cbAuto;         // "% наценки"
    vcl::TcxDBTextEdit* edPcAdd;
    vcl::TcxDBDateEdit* deBeg;          // "Дата начала"
    vcl::TcxDBDateEdit* deEnd;          // "Дата окончания"
    vcl::TcxDBCheckBox* cbInet;         // "включить в интернет-магазин"
    vcl::TRzButton* btnSave;
    vcl::TRzButton* btnCancel;

private:
    void BindEditors(data::TDataSource* source);
    void Open(data::TClientDataSet& ds, const std::string& name, const std::string& batch);
    std::string Clinic();
    void CloseWindow(int result);
    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<TmySQL_Work> work_;
    std::unique_ptr<data::TClientDataSet> name_, units_, links_, row_;
    std::unique_ptr<data::TDataSource> unitsSource_, linksSource_, rowSource_;
    bool editing_ = false;
};

class Tfr_EditShtrihCode : public vcl::TFrame {
public:
    explicit Tfr_EditShtrihCode(vcl::TComponent* owner);
    ~Tfr_EditShtrihCode() override;
    // The data source of the edited barcode row; the barcode list sets its dataset.
    data::TDataSource& dsclMainData() { return *main_; }
    vcl::TcxDBLookupComboBox* lcbEdism; // "Единица измерения"
    vcl::TcxDBTextEdit* edCode;         // "Штрих-код"

private:
    std::unique_ptr<data::TDataSource> main_;
};

class Tfr_FormTagStockStelShelf : public vcl::TFrame {
public:
    explicit Tfr_FormTagStockStelShelf(vcl::TComponent* owner);
    vcl::TcxDBLookupComboBox* lcbStock; // "Склад"
    vcl::TcxDBLookupComboBox* lcbStell; // "Стеллаж"
    vcl::TcxDBLookupComboBox* lcbShelf; // "Полка"
    vcl::TRzButton* btnOk;
    vcl::TRzButton* btnCancel;
};

// The older catalogue's units and prices: the links of the material in a window of their own.
void OpenMaterialUnits(Tfr_MaterialsVariant& catalogue, int materialId);
// The shelf choice in its window over the catalogue, run modally; it is given nothing and its result is
// not used, so the catalogue keeps its item disabled (an "ОК" there would store nothing).
int ShowShelfAssignment(Tfr_SPRAV_MATERIALOV_NEW& catalogue);

} // namespace common
