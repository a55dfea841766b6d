#pragma once
// What the side catalogues' lists share: their columns and a current row's value.

#include "common/foundation/Quietly.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include "data/TDataSet.h"
#include "vcl/DBGridEh.h"
#include "vcl/VendorClasses.h"

#include <initializer_list>
#include <string>

namespace formsmith::catalogs {

struct Column {
    const char* field;
    const char* title;
    int width; // 0: as it comes
    bool sortable;
    bool fixedWidth;
};

inline void Columns(vcl::TDBGridEh& grid, std::initializer_list<Column> columns) {
    grid.ClearColumns();
    for (const Column& c : columns) {
        auto& column = grid.AddColumn(c.field);
        column.SetTitleCaption(c.title);
        if (c.width > 0) column.SetWidth(c.width);
        column.SetTitleButton(c.sortable);
        if (c.fixedWidth) column.SetAutoFitColWidth(false);
    }
}

// The current row's value of a field, empty when there is none or it is NULL.
inline std::string RowValue(data::TDataSet& ds, const char* field) {
    std::string value;
    common::Quietly([&] {
        if (ds.Active() && !ds.IsEmpty() && !ds.FieldByName(field).IsNull()) value = ds.FieldByName(field).AsString();
    });
    return value;
}

// A list whose New, Edit and Delete buttons are hidden.
inline void HideEditing(common::Tfr_listSystemModuls& list) {
    list.RzToolButton1->SetVisible(false);
    list.RzToolButton2->SetVisible(false);
    list.RzToolButton3->SetVisible(false);
    list.SetShowEditButtons(false);
}

} // namespace formsmith::catalogs
