#pragma once
// The period totals and fixed rests of a stock, list screens on the common list frame, each opened in a
// modal form centred on the main form by the screen before it:
//
//   TItogsOfStock                  the totals of a stock in the list's period (prsys_stock_itogs_listOfPeriods);
//                                  its edit panel (Tfr_EditPeriod) saves a new total; the pop-up computes the
//                                  current one or those between two fixed rests and opens the materials
//   TListMaterialsOfStockInPeriod  the materials of a total with their movement and footer sums
//   TList_HistoryOfRealOstMaterial the receipt positions of a material on the stock
//   TListStockDocumentsOfMaterial  every line of a material in the stock's documents
//   TListFixRestsOfStock           the fixed rests of a stock, with an edit panel for a new one
//   TListFixRestsOfStockMaterials  the materials of a fixed rest
//
// Every change runs through the list's SQL worker (errors shown) and refreshes the list; commands that need
// a row do nothing on an empty list or a row without its key.

#include "common/frames/Tfr_listSystemModuls.h"

#include <string>

namespace vcl {
class TDateTimePicker;
class TMenuItem;
class TPopupMenu;
} // namespace vcl

namespace storeroom {

// The date of a new total or fixed rest.
class Tfr_EditPeriod : public vcl::TFrame {
public:
    explicit Tfr_EditPeriod(vcl::TComponent* owner);
    vcl::TDateTimePicker* edDate = nullptr;
};

// What the six lists share: their clinic and stock, the columns, the row's texts, a statement run with its
// errors shown and the list refreshed, and a child list in a modal form.
class TStockTotalsList : public common::Tfr_listSystemModuls {
public:
    explicit TStockTotalsList(vcl::TWinControl* owner);
    std::string Clinic;
    int StockId = 0;
    // The row's text of a field ("" without a row or a value).
    std::string Text(const char* field) const;
    // Runs the statement, shows its errors and refreshes.
    void Run(const std::string& batch);
    vcl::TPopupMenu* Menu = nullptr;

protected:
    vcl::TColumnEh& Column(const char* field, const char* title, int width = 80, bool sum = false);
    vcl::TMenuItem* AddMenuItem(const char* caption, int tag);
    virtual void MenuClick(int /*tag*/) {}
};

class TItogsOfStock : public TStockTotalsList {
public:
    explicit TItogsOfStock(vcl::TWinControl* owner);
    ~TItogsOfStock() override;
    void LoadData() override;
    void EditRecord(int mode) override;
    // "Сохранить" of the edit panel: a new total on the date of the date frame.
    void SaveEditData() override;
    void MenuClick(int tag) override;
    void OpenMaterials();
    void OpenFixedRests();
    void GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont, vcl::TColor& Background,
                           unsigned State) override;
    Tfr_EditPeriod* Period = nullptr;
    vcl::TRzToolButton* BtnFixRests = nullptr;
};

class TListMaterialsOfStockInPeriod : public TStockTotalsList {
public:
    explicit TListMaterialsOfStockInPeriod(vcl::TWinControl* owner);
    ~TListMaterialsOfStockInPeriod() override;
    std::string ItogId;
    bool ShowCurrentRests = false;
    bool ShowClosedLinks = true;
    void LoadData() override;
    void MenuClick(int tag) override;
    void GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont, vcl::TColor& Background,
                           unsigned State) override;
};

class TList_HistoryOfRealOstMaterial : public TStockTotalsList {
public:
    explicit TList_HistoryOfRealOstMaterial(vcl::TWinControl* owner);
    ~TList_HistoryOfRealOstMaterial() override;
    int MaterialId = 0;
    int UnitId = 0;
    void LoadData() override;
    void GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont, vcl::TColor& Background,
                           unsigned State) override;
};

class TListStockDocumentsOfMaterial : public TStockTotalsList {
public:
    explicit TListStockDocumentsOfMaterial(vcl::TWinControl* owner);
    ~TListStockDocumentsOfMaterial() override;
    int MaterialId = 0;
    int UnitId = 0;
    void LoadData() override;
    void MenuClick(int tag) override;
    void GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont, vcl::TColor& Background,
                           unsigned State) override;
};

class TListFixRestsOfStock : public TStockTotalsList {
public:
    explicit TListFixRestsOfStock(vcl::TWinControl* owner);
    ~TListFixRestsOfStock() override;
    void LoadData() override;
    void EditRecord(int mode) override;
    void SaveEditData() override;
    void MenuClick(int tag) override;
    void OpenMaterials();
    Tfr_EditPeriod* Period = nullptr;
};

class TListFixRestsOfStockMaterials : public TStockTotalsList {
public:
    explicit TListFixRestsOfStockMaterials(vcl::TWinControl* owner);
    ~TListFixRestsOfStockMaterials() override;
    std::string FixId;
    void LoadData() override;
    void GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont, vcl::TColor& Background,
                           unsigned State) override;
};

// The totals of a stock in a modal form ("Расчетные итоги :" + the stock's caption).
void ShowStockTotals(vcl::TComponent* owner, remote::TCustomRemoteServer* server, const std::string& clinic, int stockId,
                     const std::string& stockCaption);

} // namespace storeroom
