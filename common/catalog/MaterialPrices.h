#pragma once
// The prices of materials, three list windows of the catalogue over the list frame:
//
//   TMatEdismProperties     the links of one material to units, each with its price, price category,
//                           mark-up, period, online-shop flag and tax type (F1 of the catalogue); new and
//                           edited links are written through the table procedures of
//                           repl_SVC_MATERIALS_COMB with the current user as author; unit, category and
//                           price are required
//   TSpravKategorPrices     the price categories (cfgmat_listCategors)
//   TmkFixedMaterialPrices  the prices fixed by material and unit names, read from a workbook (first
//                           worksheet, row 1 the titles) into a grid and saved row by row
//
// A fixed price is written as a numeric literal only when its cell is a number (a decimal comma or
// point, blanks, and everything from "руб" on are ignored); any other cell is logged and its row skipped.

#include "common/frames/Tfr_listSystemModuls.h"

#include "vcl/Forms.h"

#include <memory>
#include <optional>
#include <string>

namespace com {
class IDispatchObject;
}
namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace vcl {
class TRzLabel;
class TRzToolButton;
class TcxDBTextEdit;
class TcxDBCheckBox;
class TcxDBDateEdit;
class TcxDBLookupComboBox;
class TStringGrid;
class TOpenDialog;
} // namespace vcl

namespace common {

class Tfr_SPRAV_MATERIALOV_NEW;

// The price cell of a fixed price, cut before its first "руб" (the text as the grid shows it).
std::string CutBeforeRoubles(const std::string& cell);
// The price text as a numeric literal ("1 200,50" -> "1200.50"); nullopt when it is no number.
std::optional<std::string> PriceLiteral(const std::string& text);

// The edit area of a link: unit, price, mark-up, period, the online-shop flag, category and tax type. The
// price list's links (TMatEdismProperties) and the older catalogue's (Tfr_MatEdismPropertes) edit in it.
class Tfr_stockEditLinkPriceMaterial : public vcl::TFrame {
public:
    explicit Tfr_stockEditLinkPriceMaterial(vcl::TComponent* owner);
    void SetDataSource(data::TDataSource* source);
    // The category and tax rows, the last two; a host without price categories hides them.
    void SetCategoryAndTaxShown(bool shown);
    void SetLists(data::TDataSource* units, data::TDataSource* categories, data::TDataSource* taxes);

    vcl::TcxDBLookupComboBox* lcbEdism;     // "Ед. измерения"
    vcl::TcxDBTextEdit* edPrice;            // "Цена"
    vcl::TcxDBCheckBox* cbAuto;             // "% наценки"
    vcl::TcxDBTextEdit* edPcAdd;
    vcl::TcxDBDateEdit* deBeg;              // "Дата начала"
    vcl::TcxDBDateEdit* deEnd;              // "Дата окончания"
    vcl::TcxDBLookupComboBox* lcbCategor;   // "Категория"
    vcl::TcxDBLookupComboBox* lcbTax;       // "НДС"
    vcl::TcxDBCheckBox* cbInet;             // "для Интернет магазина"
};

class TMatEdismProperties : public Tfr_listSystemModuls {
public:
    explicit TMatEdismProperties(vcl::TWinControl* owner);
    ~TMatEdismProperties() override;

    std::string Login;
    std::string ClinicId;
    int MaterialId = 0;

    void LoadData() override;
    // 1 new link, 2 the current link, 3 delete the current link after a question.
    void EditRecord(int mode) override;

    Tfr_stockEditLinkPriceMaterial* Editor;
    data::TClientDataSet& Units() { return *units_; }
    data::TClientDataSet& Categories() { return *categories_; }
    data::TClientDataSet& Taxes() { return *taxes_; }

private:
    void OpenList(const std::string& batch, const std::string& name, data::TClientDataSet& list);
    void PrepareEdit(const std::string& key);
    std::unique_ptr<data::TClientDataSet> units_, categories_, taxes_;
    std::unique_ptr<data::TDataSource> unitsSource_, categoriesSource_, taxesSource_, editSource_;
};

// The edit area of a price category.
class Tfr_EditCategorPrice : public vcl::TFrame {
public:
    explicit Tfr_EditCategorPrice(vcl::TComponent* owner);
    void SetDataSource(data::TDataSource* source);
    vcl::TcxDBTextEdit* edName;   // "Наименование категории"
    vcl::TcxDBCheckBox* cbSystem; // "Системная"
};

class TSpravKategorPrices : public Tfr_listSystemModuls {
public:
    explicit TSpravKategorPrices(vcl::TWinControl* owner);
    ~TSpravKategorPrices() override;
    void LoadData() override;
    void EditRecord(int mode) override;
    Tfr_EditCategorPrice* Editor;

private:
    std::unique_ptr<data::TDataSource> editSource_;
};

class TmkFixedMaterialPrices : public Tfr_listSystemModuls {
public:
    explicit TmkFixedMaterialPrices(vcl::TWinControl* owner);
    ~TmkFixedMaterialPrices() override;

    void LoadData() override;
    // "Импорт файла из Excel": the open dialog, then ReadFile for a file that exists.
    void ImportFixedPricesFromExcel();
    // Reads the first worksheet of the workbook into the grid (rows 2..n), logging what is missing.
    void ReadFile(const std::string& file);
    // "Сохранить" of the edit panel: one batch per grid row whose price is a number.
    void SaveFixedPricesFromGrid();
    void DeleteCurrent(); // "Удалить позицию"
    void DeleteAll();     // "Удалить все", after a question
    const std::string& FileName() const { return fileName_; }

    vcl::TRzToolButton* btnImport; // "Импорт файла из Excel"
    vcl::TRzToolButton* btnShow;   // "Показать данные из файла"
    vcl::TStringGrid* sgFile;
    vcl::TOpenDialog* OpenDialog;

private:
    void RunAndRefresh(const std::string& batch);
    std::shared_ptr<com::IDispatchObject> excel_;
    std::string fileName_;
};

// The catalogue's windows of prices: the links of the current material (F1, captioned with its name),
// "Категории цен" and "Список фиксированных цен".
void OpenUnitsAndPrices(Tfr_SPRAV_MATERIALOV_NEW& catalogue, int materialId);
void OpenPriceCategories(Tfr_SPRAV_MATERIALOV_NEW& catalogue);
void OpenFixedPrices(Tfr_SPRAV_MATERIALOV_NEW& catalogue);

} // namespace common
