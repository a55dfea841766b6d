/*
 * Stores equally sized pictures as row-major pixel arrays with a parallel transparency mask, and
 * draws them by index. Add is where bitmaps are cut into pieces and masked; AddMasked,
 * AddFromBytes and Replace prepare their input and go through it. Pixels are stored as resolved
 * RGB values, while grey and background colours are applied at drawing time, so changing those
 * needs no rebuild. Operations that alter the pictures end in Changed, which notifies OnChange.
 */
#include "vcl/ImgList.h"
#include "vcl/StockPictures.h"

#include <algorithm>
#include <memory>

namespace vcl {

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}
TCustomImageList::~TCustomImageList() = default;

void TCustomImageList::Changed() {
    if (OnChange) OnChange(this);
}

void TCustomImageList::SetWidth(int w) {
    if (w <= 0) throw EInvalidOperation("Invalid image size");
    if (w == width_) return;
    width_ = w;
    // The stored arrays are laid out for the old width and would be indexed wrongly with the new
    // one.
    Clear();
}

void TCustomImageList::SetHeight(int h) {
    if (h <= 0) throw EInvalidOperation("Invalid image size");
    if (h == height_) return;
    height_ = h;
    Clear();
}

void TCustomImageList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) throw EInvalidOperation("Invalid ImageList Index");
}

int TCustomImageList::Add(const TBitmap& image, const TBitmap* mask) {
    if (image.Empty()) throw EInvalidOperation("Invalid image size");
    TColor maskColor = image.Pixel(0, 0);
    int first = Count();
    // With a list width of 16, a 50-pixel strip gives 3 pieces and its last 2 columns are dropped;
    // a 10-pixel bitmap still gives one.
    int pieces = std::max(1, image.Width() / width_);
    for (int k = 0; k < pieces; ++k) {
        Image img;
        img.Pixels.assign(static_cast<std::size_t>(width_ * height_), clWhite);
        img.Mask.assign(static_cast<std::size_t>(width_ * height_), false);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                int sx = k * width_ + x;
                // Cells beyond the bitmap are filled with the corner colour, so in a masked list
                // without a mask bitmap the padding is transparent.
                TColor c = (sx < image.Width() && y < image.Height()) ? image.Pixel(sx, y) : maskColor;
                img.Pixels[static_cast<std::size_t>(y * width_ + x)] = ColorToRGB(c);
                bool transparent;
                if (mask)
                    transparent = mask->Pixel(sx, y) != clBlack; // white mask pixels are transparent
                else
                    transparent = masked_ && c == maskColor;
                img.Mask[static_cast<std::size_t>(y * width_ + x)] = transparent;
            }
        images_.push_back(std::move(img));
    }
    Changed();
    return first;
}

int TCustomImageList::AddMasked(const TBitmap& image, TColor maskColor) {
    TBitmap mask(image.Width(), image.Height());
    TColor mc = ColorToRGB(maskColor);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            mask.SetPixel(x, y, image.Pixel(x, y) == mc ? clWhite : clBlack);
    return Add(image, &mask);
}

int TCustomImageList::AddFromBytes(std::string_view bytes) {
    TPicture pic;
    pic.LoadFromBytes(bytes);
    const TBitmap& src = pic.Graphic()->AsBitmap();
    if (src.Width() == width_ && src.Height() == height_) return Add(src);
    TBitmap scaled(width_, height_);
    scaled.Canvas().StretchDraw(Bounds(0, 0, width_, height_), &src);
    return Add(scaled);
}

void TCustomImageList::Replace(int index, const TBitmap& image) {
    CheckIndex(index);
    // A temporary list of the same size runs the picture through Add; only its first piece is
    // used, and OnChange here fires once.
    TCustomImageList tmp(nullptr);
    tmp.width_ = width_;
    tmp.height_ = height_;
    tmp.Add(image);
    images_[static_cast<std::size_t>(index)] = std::move(tmp.images_.front());
    Changed();
}

void TCustomImageList::Delete(int index) {
    CheckIndex(index);
    images_.erase(images_.begin() + index);
    Changed();
}

void TCustomImageList::Clear() {
    images_.clear();
    Changed();
}

void TCustomImageList::Move(int from, int to) {
    CheckIndex(from);
    CheckIndex(to);
    // The target index counts after the removal, so it is the picture's final place: moving 0 to 2
    // in A B C gives B C A.
    Image img = std::move(images_[static_cast<std::size_t>(from)]);
    images_.erase(images_.begin() + from);
    images_.insert(images_.begin() + to, std::move(img));
    Changed();
}

void TCustomImageList::GetBitmap(int index, TBitmap& bmp) const {
    CheckIndex(index);
    bmp.SetSize(width_, height_);
    bmp.Data() = images_[static_cast<std::size_t>(index)].Pixels;
}

bool TCustomImageList::IsTransparentAt(int index, int x, int y) const {
    CheckIndex(index);
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return true;
    return images_[static_cast<std::size_t>(index)].Mask[static_cast<std::size_t>(y * width_ + x)];
}

void TCustomImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) const {
    if (index < 0) return;
    if (index >= Count()) {
        // a list the program fills with no pictures of its own: the product's table may name one
        if (const TBitmap* stock = StockPictureOf(*this, index)) DrawStockPicture(canvas, x, y, *stock, enabled);
        return;
    }
    const Image& img = images_[static_cast<std::size_t>(index)];
    // The drawn picture: transparent pixels take a colour that no image pixel has.
    auto out = std::make_unique<TBitmap>(width_, height_);
    // Marks transparent pixels in the temporary bitmap. An opaque pixel that happens to have this
    // colour is shifted to (255, 0, 255) below, so it still gets drawn.
    TColor key = RGB(255, 0, 254);
    for (int py = 0; py < height_; ++py)
        for (int px = 0; px < width_; ++px) {
            bool t = img.Mask[static_cast<std::size_t>(py * width_ + px)];
            TColor c = img.Pixels[static_cast<std::size_t>(py * width_ + px)];
            if (!enabled && !t) {
                // Averages the channels, then squeezes the result into the lighter half: black
                // becomes 128, white 128 + 127 = 255.
                int g = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
                g = 128 + g / 2;
                c = RGB(g, g, g);
            }
            // Comes after the greying, so the background colour stays as set even for a disabled
            // image.
            if (t && bkColor_ != clNone) c = ColorToRGB(bkColor_), t = false;
            out->SetPixel(px, py, t ? key : (c == key ? RGB(255, 0, 255) : c));
        }
    out->SetTransparent(true);
    out->SetTransparentColor(key);
    canvas.Draw(x, y, out.get());
}

} // namespace vcl
