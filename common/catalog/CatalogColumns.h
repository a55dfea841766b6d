#pragma once
// The columns of the catalogue's list windows: field, title and width, each title a sort button unless
// told otherwise.

#include "vcl/DBGridEh.h"

#include <initializer_list>

namespace common {

struct CatalogColumn {
    const char* field;
    const char* title;
    int width;
};

inline void SetCatalogColumns(vcl::TDBGridEh& grid, std::initializer_list<CatalogColumn> columns,
                              bool titleButtons = true) {
    grid.ClearColumns();
    for (const CatalogColumn& c : columns) {
        vcl::TColumnEh& column = grid.AddColumn(c.field);
        column.SetTitleCaption(c.title);
        column.SetWidth(c.width);
        column.SetTitleButton(titleButtons);
    }
}

} // namespace common
