#pragma once
// Image lists: pictures of one size drawn by index, each with a transparency mask.

#include <string_view>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/Graphics.h"

namespace vcl {

class TCustomImageList : public TComponent {
public:
    explicit TCustomImageList(TComponent* AOwner);
    ~TCustomImageList() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Changing the size clears the list.
    void SetWidth(int w);
    void SetHeight(int h);
    int Count() const { return static_cast<int>(images_.size()); }

    // Adds the bitmap as one or more images (a strip as wide as several images is split). The mask
    // colour is the bitmap's pixel (0, 0) when no mask bitmap is given. Returns the first new index.
    int Add(const TBitmap& image, const TBitmap* mask = nullptr);
    int AddMasked(const TBitmap& image, TColor maskColor);
    // A picture from a blob (BMP or JPEG), scaled to the list's size when it differs.
    int AddFromBytes(std::string_view bytes);
    void Replace(int index, const TBitmap& image);
    void Delete(int index);
    void Clear();
    void Move(int from, int to);
    // Copies image index into bmp (the list's size; transparent pixels in the mask colour).
    void GetBitmap(int index, TBitmap& bmp) const;
    bool IsTransparentAt(int index, int x, int y) const;
    // Draws image index at (x, y); a disabled image is drawn greyed.
    void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true) const;
    TColor BkColor() const { return bkColor_; }
    void SetBkColor(TColor c) { bkColor_ = c; }
    bool Masked() const { return masked_; }
    void SetMasked(bool m) { masked_ = m; }
    TNotifyEvent OnChange;

private:
    struct Image {
        std::vector<TColor> Pixels;
        std::vector<bool> Mask; // true: transparent
    };
    void CheckIndex(int index) const;
    void Changed();
    int width_ = 16, height_ = 16;
    TColor bkColor_ = clNone;
    bool masked_ = true;
    std::vector<Image> images_;
};

class TImageList : public TCustomImageList {
public:
    using TCustomImageList::TCustomImageList;
};

} // namespace vcl
