#pragma once
// Pictures for buttons whose image list is empty or who have none: a product's table names an icon for
// an image list's index (by the list's owner class and name) or for a button (by its form's class, its
// name and the index it shows), and the renderer loads icons by name from an icon theme. A button or
// list the table lacks draws as before.

#include <functional>
#include <memory>
#include <string>

namespace vcl {

class TBitmap;
class TCanvas;
class TControl;
class TCustomImageList;

struct TStockKey {
    std::string Owner; // the class of the list's owner, or of the button's form ("TnewMorda")
    std::string Name;  // the list's name ("ImageList1") or the button's ("rzRefreshBtn2")
    int Index = -1;    // the picture's index; -1 for a button that names none
};

// The icon name for a key, "" when the table has none.
using TStockTable = std::function<std::string(const TStockKey&)>;
// An icon of the theme at the size (square), nullptr when the theme lacks it.
using TIconLoader = std::function<std::unique_ptr<TBitmap>(const std::string& icon, int size)>;

void InstallStockTable(TStockTable table);
void InstallIconLoader(TIconLoader loader);

// The picture the table and the theme give (cached; nullptr when either lacks it).
const TBitmap* StockPicture(const TStockKey& key, int size);
// The picture for image index of the list when the list itself has none at that index.
const TBitmap* StockPictureOf(const TCustomImageList& list, int index);
// The picture for a button that has neither caption nor picture of its own: by its form's class, its
// name and the index it shows, then its name alone.
const TBitmap* StockPictureOf(const TControl& button, int index, int size);
// Draws a stock picture (its transparent colour left out), greyed when disabled.
void DrawStockPicture(TCanvas& canvas, int x, int y, const TBitmap& picture, bool enabled);

} // namespace vcl
