#pragma once
// The racks of a stock and the shelves of a rack, list screens on the common list frame:
//
//   TmkSee_ListStells    the racks of one stock (repl_stock_stels): position, name, number of shelves;
//                        "Настройка" (and a double click) opens the rack's shelves, "Карта" shows the
//                        rack map (pr_HTML_StellMap) in the print window. New rows get a new global key
//                        and the stock's clinic and id; saving goes through the list frame's generic
//                        procedures; a delete asks and runs prsys_stel_dellStel.
//   TmkSee_ShelfsOfStel  the shelves of one rack (repl_stock_stels_shelf): number, name, number of
//                        materials; a double click opens the shelf's materials (the screen its library
//                        registers, family "storeroom", "Tfr_setMaterialsToStelShelf").
//   TmkStellsOfStock     the racks as a chooser: a double click closes the owner form with OK.
//
// ChooseRack shows the chooser for a stock in a modal form; ShowRacksOfStock the racks for editing.

#include "common/frames/Tfr_listSystemModuls.h"

#include <functional>
#include <string>

namespace data {
class TDataSource;
}
namespace vcl {
class TDBEdit;
class TForm;
} // namespace vcl
namespace common {
class Tfr_printWebForm;
}

namespace storeroom {

// The row editor of a rack or a shelf, in the list frame's edit panel (StockRackEditor.vfm).
class TStockRackEditor : public vcl::TFrame {
public:
    TStockRackEditor(vcl::TComponent* owner, const std::string& numberCaption, const std::string& nameCaption,
                     const std::string& numberField, const std::string& nameField);
    data::TDataSource& Source();
    vcl::TDBEdit* edNumber = nullptr;
    vcl::TDBEdit* edName = nullptr;
};

// The three edits of a row of racks or shelves: a new row with a new global key, an edit of the current
// row, and a delete of the current row after "Удалить запись?".
class TStockRowList : public common::Tfr_listSystemModuls {
public:
    using common::Tfr_listSystemModuls::Tfr_listSystemModuls;

protected:
    struct TRowEdit {
        const char* KeyField;
        std::function<void(const std::string& key)> BindEditQuery;
        std::function<void(const std::string& key)> FillNew; // the new row appended to the edit data
        std::function<std::string(const std::string& key)> DeleteBatch;
    };
    void EditRow(int mode, const TRowEdit& edit);
};

class TmkSee_ListStells : public TStockRowList {
public:
    explicit TmkSee_ListStells(vcl::TWinControl* owner);
    ~TmkSee_ListStells() override;

    std::string Clinic;
    int StockId = 0;
    const std::string& StockText() const { return stockText_; }
    // Also the owner form's caption "Список стеллажей на складе " + text.
    void SetStockText(const std::string& text);

    void PrepareLoadSQL() override;
    void EditRecord(int mode) override;
    virtual void RowDoubleClicked();
    void OpenShelves();
    void ShowRackMap();

    vcl::TRzToolButton* BtnShelves = nullptr; // "Настройка"
    vcl::TRzToolButton* BtnMap = nullptr;     // "Карта"
    vcl::TForm* PrintWindow = nullptr;
    common::Tfr_printWebForm* PrintWeb = nullptr;

private:
    void BindEditQuery(const std::string& key);
    TStockRackEditor* editor_ = nullptr;
    std::string stockText_;
};

class TmkSee_ShelfsOfStel : public TStockRowList {
public:
    explicit TmkSee_ShelfsOfStel(vcl::TWinControl* owner);
    ~TmkSee_ShelfsOfStel() override;

    std::string RackId;
    int StockId = 0;
    // The owner form's caption.
    void SetCaptionText(const std::string& text);

    void PrepareLoadSQL() override;
    void EditRecord(int mode) override;
    void OpenShelfMaterials();

private:
    void BindEditQuery(const std::string& key);
    TStockRackEditor* editor_ = nullptr;
};

class TmkStellsOfStock : public TmkSee_ListStells {
public:
    using TmkSee_ListStells::TmkSee_ListStells;
    void RowDoubleClicked() override;
};

// The rack chooser for a stock of a clinic; true with the chosen rack's id after OK.
bool ChooseRack(vcl::TComponent* owner, remote::TCustomRemoteServer* server, int stockId, const std::string& clinic,
                std::string& rackId);
// The racks of a stock for editing, modal.
void ShowRacksOfStock(vcl::TComponent* owner, remote::TCustomRemoteServer* server, const std::string& clinic,
                      int stockId, const std::string& stockText);

} // namespace storeroom
