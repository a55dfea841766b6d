#pragma once
// What the settings' list pages share: columns of a fixed width with sort buttons on their titles, and
// the clinics' list helpers (the current row's text, a procedure batch with its errors offered).

#include "modules/steward/clinics/ListRows.h"

#include <initializer_list>

namespace vcl {
class TDBGridEh;
}

namespace steward {

struct TFixedColumn {
    const char* field;
    const char* caption;
    int width;
};

// The grid's columns as given: each at its width (no automatic fitting), its title a sort button.
void SetFixedColumns(vcl::TDBGridEh& grid, std::initializer_list<TFixedColumn> columns);

} // namespace steward
