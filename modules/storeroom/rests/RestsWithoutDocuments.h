#pragma once
// TListMaterialsWOUT_Documents: the positions of a stock whose stock document is missing
// (prsys_stock_seeMatersWithoutStockDocum), on the common list frame without its new, edit and delete
// buttons. "Восстановить накладную" makes the document of the row's code again, "Восстановить все" those of
// every code (asked; its errors are not shown), "Убрать позиция" removes a row without a code by its number,
// "Убрать позицию New" by its global key.

#include "common/frames/Tfr_listSystemModuls.h"

#include <string>

namespace storeroom {

class TListMaterialsWOUT_Documents : public common::Tfr_listSystemModuls {
public:
    explicit TListMaterialsWOUT_Documents(vcl::TWinControl* owner);
    ~TListMaterialsWOUT_Documents() override;

    std::string Clinic;
    int StockId = 0;

    void LoadData() override;
    void RestoreDocument();
    void RestoreAll();
    void RemovePosition();
    void RemovePositionByKey();

    vcl::TRzToolButton* BtnRestore = nullptr;
    vcl::TRzToolButton* BtnRestoreAll = nullptr;
    vcl::TRzToolButton* BtnRemove = nullptr;
    vcl::TRzToolButton* BtnRemoveNew = nullptr;

private:
    std::string Text(const char* field) const;
};

} // namespace storeroom
