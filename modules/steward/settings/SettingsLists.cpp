#include "modules/steward/settings/SettingsLists.h"

#include "vcl/DBGridEh.h"

namespace steward {

void SetFixedColumns(vcl::TDBGridEh& grid, std::initializer_list<TFixedColumn> columns) {
    grid.ClearColumns();
    for (const TFixedColumn& c : columns) {
        auto& column = grid.AddColumn(c.field);
        column.SetTitleCaption(c.caption);
        column.SetTitleButton(true);
        column.SetWidth(c.width);
        column.SetAutoFitColWidth(false);
    }
}

} // namespace steward
