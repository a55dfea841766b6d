// The statistics screens' pictures, drawn pixel by pixel.
#include "common/statistics/StatisticsPictures.h"

#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"

#include <algorithm>
#include <cstdlib>

namespace common {

namespace {

constexpr vcl::TColor kClear = 0x00FF00FF; // the transparent colour

void Fill(vcl::TBitmap& b, int x0, int y0, int x1, int y1, vcl::TColor c) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) b.SetPixel(x, y, c);
}

void Frame(vcl::TBitmap& b, int x0, int y0, int x1, int y1, vcl::TColor c) {
    Fill(b, x0, y0, x1, y0, c);
    Fill(b, x0, y1, x1, y1, c);
    Fill(b, x0, y0, x0, y1, c);
    Fill(b, x1, y0, x1, y1, c);
}

void Line(vcl::TBitmap& b, int x0, int y0, int x1, int y1, vcl::TColor c) {
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
        const int x = x0 + (steps ? (x1 - x0) * i / steps : 0), y = y0 + (steps ? (y1 - y0) * i / steps : 0);
        b.SetPixel(x, y, c);
        if (y + 1 < 16) b.SetPixel(x, y + 1, c);
    }
}

void Paint(vcl::TBitmap& b, TStatPicture picture) {
    b.SetSize(16, 16);
    Fill(b, 0, 0, 15, 15, kClear);
    const vcl::TColor ink = vcl::RGB(60, 60, 60), paper = vcl::RGB(250, 250, 240);
    switch (picture) {
    case TStatPicture::List: // a sheet with lines
        Fill(b, 2, 1, 13, 14, paper);
        Frame(b, 2, 1, 13, 14, ink);
        for (int y = 4; y <= 12; y += 3) Fill(b, 4, y, 11, y, vcl::RGB(40, 90, 200));
        break;
    case TStatPicture::DeadMark: // a cross
        Fill(b, 7, 1, 8, 14, ink);
        Fill(b, 3, 4, 12, 5, ink);
        break;
    case TStatPicture::Chart: // axes and a rising line
        Fill(b, 1, 1, 1, 14, ink);
        Fill(b, 1, 14, 14, 14, ink);
        Line(b, 2, 12, 6, 7, vcl::RGB(210, 40, 40));
        Line(b, 6, 7, 9, 9, vcl::RGB(210, 40, 40));
        Line(b, 9, 9, 14, 2, vcl::RGB(210, 40, 40));
        break;
    case TStatPicture::Cards: // two cards, one over the other
        Fill(b, 4, 1, 14, 10, vcl::RGB(255, 236, 160));
        Frame(b, 4, 1, 14, 10, ink);
        Fill(b, 1, 5, 11, 14, vcl::RGB(255, 248, 210));
        Frame(b, 1, 5, 11, 14, ink);
        Fill(b, 3, 8, 9, 8, ink);
        Fill(b, 3, 11, 7, 11, ink);
        break;
    case TStatPicture::Export: // a sheet and an arrow leaving it
    case TStatPicture::Import: { // a sheet and an arrow entering it
        Fill(b, 1, 3, 8, 14, paper);
        Frame(b, 1, 3, 8, 14, ink);
        const vcl::TColor arrow = picture == TStatPicture::Export ? vcl::RGB(30, 150, 50) : vcl::RGB(40, 90, 200);
        Fill(b, 5, 8, 12, 9, arrow);
        const int tip = picture == TStatPicture::Export ? 14 : 4;
        const int dir = picture == TStatPicture::Export ? -1 : 1;
        for (int i = 0; i < 4; ++i) Fill(b, tip + dir * i, 8 - i, tip + dir * i, 9 + i, arrow);
        break;
    }
    }
}

} // namespace

void AddStatPictures(vcl::TCustomImageList& list, std::initializer_list<TStatPicture> pictures) {
    for (TStatPicture p : pictures) {
        vcl::TBitmap b;
        Paint(b, p);
        list.AddMasked(b, kClear);
    }
}

void AddFamilyPictures(vcl::TCustomImageList& list) {
    AddStatPictures(list, {TStatPicture::List, TStatPicture::DeadMark, TStatPicture::Chart, TStatPicture::Cards});
}

void SetFormIcon(vcl::TCustomForm& form, const vcl::TCustomImageList& list, int index) {
    if (index < 0 || index >= list.Count()) return;
    list.GetBitmap(index, form.Icon().Bitmap());
}

} // namespace common
