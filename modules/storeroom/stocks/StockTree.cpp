// The look of the stock trees (StockTree.h).

#include "modules/storeroom/stocks/StockTree.h"

#include "common/rights/TmkDBTree.h"

namespace storeroom {

// Gives a tree passed in by its screen one fixed look; the background set here is only a starting
// value, because Tfrm_liststocks::LoadTree replaces it.
void StyleStockTree(common::TmkDBTree& tree) {
    tree.SetColor(static_cast<vcl::TColor>(8421504));
    tree.SetBorderOuter(vcl::rfsNone);
    tree.Font().SetColor(vcl::clWhite);
    tree.Font().SetStyle(vcl::TFontStyles{vcl::fsBold});
    tree.SetHideSelection(false);
    tree.SetReadOnly(true);
    tree.SetCursor(vcl::crHandPoint);
}

} // namespace storeroom
