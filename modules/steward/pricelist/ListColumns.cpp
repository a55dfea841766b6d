// The columns of the price list's small lists.

#include "modules/steward/pricelist/ListColumns.h"

#include "common/frames/Tfr_listSystemModuls.h"

#include "data/TDataSource.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"

namespace steward {

// Appends one column per entry in list order; sortOnTitle holds for the whole call, so a grid
// mixing sortable and fixed titles needs two calls.
void AddColumns(vcl::TDBGridEh& grid, std::initializer_list<ColumnSpec> columns, bool sortOnTitle) {
    for (const auto& c : columns) {
        auto& column = grid.AddColumn(c.field);
        column.SetTitleCaption(c.title);
        if (c.width > 0) column.SetWidth(c.width);
        column.SetTitleButton(sortOnTitle);
    }
}

vcl::TDBGridEh* MakeGrid(vcl::TWinControl& parent, const char* name, data::TDataSource* source, bool readOnly,
                         int left, int top, int width, int height) {
    // The parent is also the owner, so callers must not delete the grid.
    auto* grid = new vcl::TDBGridEh(&parent);
    grid->SetName(name);
    grid->SetParent(&parent);
    if (width > 0)
        grid->SetBounds(left, top, width, height);
    else
        grid->SetAlign(vcl::alClient);
    grid->SetReadOnly(readOnly);
    grid->SetDataSource(source);
    return grid;
}

// Looks for the source by component name first, so repeated calls share one.
data::TDataSource* EditSource(common::Tfr_listSystemModuls& list) {
    if (auto* found = dynamic_cast<vcl::TDataSourceComponent*>(list.FindComponent("dsclEditData")))
        return found->SourcePtr();
    auto* source = new vcl::TDataSourceComponent(&list);
    // The lookup above finds the source by this name; under another name each call would add one
    // more.
    source->SetName("dsclEditData");
    source->Source().SetDataSet(list.clEditData);
    return source->SourcePtr();
}

} // namespace steward
