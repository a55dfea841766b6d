#pragma once
// One sortable column of a list grid: field, caption ("|" between the header levels), width, and
// whether it fits to the grid's width.

#include "vcl/DBGridEh.h"

#include <string>

namespace steward {

inline vcl::TColumnEh& AddListColumn(vcl::TDBGridEh& grid, const std::string& field, const std::string& caption,
                                     int width, bool fitted = true) {
    vcl::TColumnEh& column = grid.AddColumn(field);
    column.SetTitleCaption(caption);
    column.SetWidth(width);
    column.SetTitleButton(true);
    column.SetAutoFitColWidth(fitted);
    return column;
}

} // namespace steward
