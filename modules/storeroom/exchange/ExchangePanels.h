#pragma once
// The pop-up panels of the e-invoice import and the list of stored XML files:
// - TListPriceInfo: the sale prices of a material's unit in every price category, with the margin over
//   the purchase price (a row with a negative margin is light pink); TmkPanel_PriceInfo hosts it
//   ("Стоимость материалов в прайсе"). Enter on a category that has the link opens the sale price
//   editor for it ("Редактирование цены продажи", the old price given, the new one to type); the list
//   is read again when the editor closes.
// - TmkPanel_Logs: a memo filling the panel ("Лог"), the reader's log view.
// - Tmk_xmlDataListFiles: whole XML files stored in tmp_stock_xmldata for server-side processing;
//   "Новый" stores a chosen file (not empty, at most the reader's file limit), "Редактировать" is hidden.

#include "common/foundation/FormPanel.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include "rtl/Currency.h"

#include <string>

namespace vcl {
class TMemo;
class TOpenDialog;
} // namespace vcl

namespace storeroom {

class TListPriceInfo : public common::Tfr_listSystemModuls {
public:
    explicit TListPriceInfo(vcl::TWinControl* owner);
    std::string Clinic;
    int MaterialId = 0;
    int UnitId = 0;
    rtl::Currency PurchasePrice;
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    // Enter on the current row: the sale price editor when the row's category has the link (isRecalc 1).
    void EditSalePrice();

    void GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont, vcl::TColor& Background,
                           unsigned State) override;
};

class TmkPanel_PriceInfo : public common::TmkS_CustomFormPanel {
public:
    explicit TmkPanel_PriceInfo(vcl::TWinControl* owner);
    TListPriceInfo* List = nullptr;
};

class TmkPanel_Logs : public common::TmkS_CustomFormPanel {
public:
    explicit TmkPanel_Logs(vcl::TWinControl* owner);
    vcl::TMemo* Memo = nullptr;
};

class Tmk_xmlDataListFiles : public common::Tfr_listSystemModuls {
public:
    explicit Tmk_xmlDataListFiles(vcl::TWinControl* owner);
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    // The dialog's file stored under a new id; false when cancelled, missing, empty or too large.
    bool StoreXMLFile();
    void AddFileClick(vcl::TObject* Sender);
    vcl::TOpenDialog* OpenDialog = nullptr;
    std::int64_t MaxFileSize = 32LL << 20;
};

} // namespace storeroom
