#pragma once
// The columns of the price list's small lists, and the edit panel's data source: field, title ("Группа|Поле" for a two-level title) and
// width (0 leaves the grid's own); every title sorts on click unless told otherwise.

#include <initializer_list>

namespace common {
class Tfr_listSystemModuls;
}
namespace data {
class TDataSource;
}
namespace vcl {
class TDBGridEh;
class TWinControl;
} // namespace vcl

namespace steward {

struct ColumnSpec {
    const char* field;
    const char* title;
    int width;
};

void AddColumns(vcl::TDBGridEh& grid, std::initializer_list<ColumnSpec> columns, bool sortOnTitle = true);

// A grid of the list's own on parent over source: filling the parent, or at the bounds given (width > 0).
vcl::TDBGridEh* MakeGrid(vcl::TWinControl& parent, const char* name, data::TDataSource* source, bool readOnly,
                         int left = 0, int top = 0, int width = 0, int height = 0);

// A data source over the list's edit dataset for the editors of its edit panel (made once, owned by the
// list).
data::TDataSource* EditSource(common::Tfr_listSystemModuls& list);

} // namespace steward
