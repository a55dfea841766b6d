/*
 * Turns a control's class, name and image index into an icon name through an installed table, then
 * loads that icon through an installed loader and keeps the bitmap for later calls. Both callbacks
 * sit in function-local statics, and a lookup made before both are set yields nullptr. The
 * StockPictureOf overloads only build keys for StockPicture.
 */
#include "vcl/StockPictures.h"

#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"

#include <map>
#include <tuple>

namespace vcl {

namespace {

TStockTable& Table() {
    static TStockTable table;
    return table;
}
TIconLoader& Loader() {
    static TIconLoader loader;
    return loader;
}
std::map<std::pair<std::string, int>, std::unique_ptr<TBitmap>>& Loaded() {
    static std::map<std::pair<std::string, int>, std::unique_ptr<TBitmap>> loaded;
    return loaded;
}

} // namespace

void InstallStockTable(TStockTable table) {
    // The cache is keyed by icon name and size, not by stock key, so a new table leaves it valid.
    Table() = std::move(table);
}
void InstallIconLoader(TIconLoader loader) {
    Loader() = std::move(loader);
    // Frees the old loader's bitmaps, so pointers returned earlier by StockPicture must not be
    // used after this.
    Loaded().clear();
}

const TBitmap* StockPicture(const TStockKey& key, int size) {
    if (!Table() || !Loader() || size <= 0) return nullptr;
    const std::string icon = Table()(key);
    if (icon.empty()) return nullptr;
    auto& loaded = Loaded();
    auto it = loaded.find({icon, size});
    // A null from the loader is stored too, so a missing icon is asked for once per size.
    if (it == loaded.end()) it = loaded.emplace(std::make_pair(icon, size), Loader()(icon, size)).first;
    return it->second.get();
}

const TBitmap* StockPictureOf(const TCustomImageList& list, int index) {
    if (index < 0) return nullptr;
    const TComponent* owner = list.Owner();
    return StockPicture({owner ? owner->ClassName() : std::string(), list.Name(), index},
                        std::min(list.Width(), list.Height()));
}

const TBitmap* StockPictureOf(const TControl& button, int index, int size) {
    if (button.Name().empty()) return nullptr;
    const TCustomForm* form = button.ParentForm();
    const TComponent* owner = button.Owner();
    // the class that made the button: its owner (a frame or the form), else the form it stands on
    const std::string cls = owner ? owner->ClassName() : form ? form->ClassName() : std::string();
    if (index >= 0)
        if (const TBitmap* p = StockPicture({cls, button.Name(), index}, size)) return p;
    return StockPicture({cls, button.Name(), -1}, size);
}

void DrawStockPicture(TCanvas& canvas, int x, int y, const TBitmap& picture, bool enabled) {
    if (enabled) {
        canvas.Draw(x, y, &picture);
        return;
    }
    TBitmap grey(picture.Width(), picture.Height());
    const TColor key = picture.TransparentColor();
    for (int py = 0; py < picture.Height(); ++py)
        for (int px = 0; px < picture.Width(); ++px) {
            const TColor c = picture.Pixel(px, py);
            // Maps the channel average into the upper half of the range: black gives 128, white
            // 128 + 765 / 6 = 255.
            const int g = 128 + (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 6;
            grey.SetPixel(px, py, c == key ? key : RGB(g, g, g));
        }
    grey.SetTransparent(true);
    grey.SetTransparentColor(key);
    canvas.Draw(x, y, &grey);
}

} // namespace vcl
