#pragma once
// The row marks of the price list's lists: the flag isSelected of a loaded row, changed in the loaded
// list only.

namespace data {
class TClientDataSet;
}

namespace steward {

// 1 sets, 0 clears, -1 inverts the current row's mark and posts it; a row that cannot be written is
// left as it was and the failure raised.
void SetRowMark(data::TClientDataSet& ds, int how);

} // namespace steward
