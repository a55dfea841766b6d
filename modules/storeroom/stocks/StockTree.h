#pragma once
// The look of the stock screens' trees of clinics and stocks: grey, no border, white bold text, the
// selection kept in sight, read-only, a hand cursor.

namespace common {
class TmkDBTree;
}

namespace storeroom {

void StyleStockTree(common::TmkDBTree& tree);

} // namespace storeroom
