// JPEG pictures through libjpeg.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "vcl/Graphics.h"

namespace vcl {

namespace {

// The library's struct must stay the first member: libjpeg only hands back a pointer to it, and
// OnError casts that to the whole struct.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default error exit, which ends the process. It must not return to the
// library, so it keeps the message text and jumps to the setjmp of Decode or Encode; the exception
// is thrown there and never has to unwind through C frames.
void OnError(j_common_ptr info) {
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

// Drops the warnings that libjpeg would otherwise print to stderr.
void Quiet(j_common_ptr) {}

void Decode(const std::string& data, TJPEGScale scale, bool gray, TBitmap& out) {
    jpeg_decompress_struct info{};
    ErrorManager err{};
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.output_message = Quiet;
    // Declared ahead of setjmp because longjmp runs no destructors; the throw in the error branch
    // then releases them normally.
    std::vector<unsigned char> row;
    std::vector<TColor> px;
    int w = 0, h = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        throw EInvalidGraphic(std::string("JPEG error: ") + err.message);
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.data()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    // The scale's numeric value is a power of two: 0 keeps full size, 3 divides by 8, so 800
    // pixels become 100.
    info.scale_denom = 1u << static_cast<unsigned>(scale);
    info.out_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&info);
    // The output size and component count reflect the scale and colour space chosen above, and are
    // final only once decompression has started.
    w = static_cast<int>(info.output_width);
    h = static_cast<int>(info.output_height);
    int comps = info.output_components;
    row.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(comps));
    px.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    while (info.output_scanline < info.output_height) {
        int y = static_cast<int>(info.output_scanline);
        unsigned char* rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        for (int x = 0; x < w; ++x) {
            auto* p = &row[static_cast<std::size_t>(x * comps)];
            px[static_cast<std::size_t>(y * w + x)] =
                comps == 1 ? RGB(p[0], p[0], p[0]) : RGB(p[0], p[1], p[2]);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // The target is touched only after the whole picture has decoded, so a failure leaves it as it
    // was.
    out.SetSize(w, h);
    out.Data() = std::move(px);
}

std::string Encode(const TBitmap& bmp, int quality, bool gray) {
    jpeg_compress_struct info{};
    ErrorManager err{};
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<unsigned char> row;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        throw EInvalidGraphic(std::string("JPEG error: ") + err.message);
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(bmp.Width());
    info.image_height = static_cast<JDIMENSION>(bmp.Height());
    info.input_components = gray ? 1 : 3;
    info.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, which must therefore be set before this call;
    // the quality is then applied over them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // Sized for RGB in both modes; a grey row uses just the first third.
    row.resize(static_cast<std::size_t>(bmp.Width()) * 3);
    while (info.next_scanline < info.image_height) {
        int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < bmp.Width(); ++x) {
            TColor c = bmp.Pixel(x, y);
            if (gray)
                row[static_cast<std::size_t>(x)] = static_cast<unsigned char>(
                    (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000);
            else {
                row[static_cast<std::size_t>(x * 3)] = static_cast<unsigned char>(GetRValue(c));
                row[static_cast<std::size_t>(x * 3 + 1)] = static_cast<unsigned char>(GetGValue(c));
                row[static_cast<std::size_t>(x * 3 + 2)] = static_cast<unsigned char>(GetBValue(c));
            }
        }
        unsigned char* rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // Buffer and size are valid only after the finish call, and the library leaves the buffer for
    // the caller to free, hence the copy first.
    std::string out(reinterpret_cast<char*>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

} // namespace

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

// Decodes on first need and caches the result. The flag is set last, so when Decode throws, the
// next call tries again. Without data the bitmap stays as it is, possibly empty.
void TJPEGImage::DIBNeeded() const {
    if (decoded_) return;
    if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
    if (!data_.empty()) Decode(data_, scale_, grayscale_, *bitmap_);
    decoded_ = true;
}

int TJPEGImage::Width() const {
    DIBNeeded();
    return bitmap_->Width();
}
int TJPEGImage::Height() const {
    DIBNeeded();
    return bitmap_->Height();
}
const TBitmap& TJPEGImage::AsBitmap() const {
    DIBNeeded();
    return *bitmap_;
}

void TJPEGImage::LoadFromBytes(std::string_view bytes) {
    std::string copy(bytes);
    auto bmp = std::make_unique<TBitmap>();
    Decode(copy, scale_, grayscale_, *bmp); // fails before anything changes
    data_ = std::move(copy);
    bitmap_ = std::move(bmp);
    decoded_ = true;
    Changed();
}

std::string TJPEGImage::SaveToBytes() const {
    if (!bitmap_ && data_.empty()) return {};
    DIBNeeded();
    if (bitmap_->Empty()) return {};
    // Encodes from the pixels rather than returning the loaded bytes, so the current quality,
    // scale and grey setting take effect.
    return Encode(*bitmap_, quality_, grayscale_);
}

void TJPEGImage::Assign(const TPersistent& source) {
    if (auto* j = dynamic_cast<const TJPEGImage*>(&source)) {
        if (j == this) return;
        data_ = j->data_;
        quality_ = j->quality_;
        scale_ = j->scale_;
        grayscale_ = j->grayscale_;
        performance_ = j->performance_;
        bitmap_ = std::make_unique<TBitmap>();
        if (j->bitmap_) bitmap_->Assign(*j->bitmap_);
        // A source that is not decoded yet stays so here too, and this object decodes its own copy
        // of the data when needed.
        decoded_ = j->decoded_;
        Changed();
        return;
    }
    if (auto* g = dynamic_cast<const TGraphic*>(&source)) {
        // A picture of another kind becomes the pixels of this one; encoded when saved.
        bitmap_ = std::make_unique<TBitmap>();
        bitmap_->Assign(g->AsBitmap());
        // The old bytes no longer match the pixels; if they stayed, a later change of scale or
        // grey would decode them over the new picture.
        data_.clear();
        decoded_ = true;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

void TJPEGImage::SetCompressionQuality(int q) {
    if (q < 1 || q > 100) throw EInvalidGraphic("JPEG quality must be between 1 and 100");
    quality_ = q;
}

void TJPEGImage::SetScale(TJPEGScale s) {
    if (s == scale_) return;
    scale_ = s;
    // Only a picture that still has its JPEG bytes can be decoded anew; assigned pixels are kept.
    if (!data_.empty()) decoded_ = false;
    Changed();
}

void TJPEGImage::SetGrayscale(bool g) {
    if (g == grayscale_) return;
    grayscale_ = g;
    if (!data_.empty()) decoded_ = false;
    Changed();
}

} // namespace vcl
