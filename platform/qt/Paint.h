#pragma once
// Inside the Qt renderer: fonts of the model mapped to installed ones, the text metrics of real fonts,
// and the painter of a display list. Declarations only; Qt stays in the source files.

#include "vcl/Graphics.h"

#include <memory>
#include <string>
#include <vector>

class QPainter;
class QColor;
class QFont;
class QImage;
class QRect;
class QString;

namespace qt::detail {

// The installed family a layout's font name stands for: MS Sans Serif, Tahoma and Arial are drawn
// with Liberation Sans, Verdana with DejaVu Sans, Times New Roman with Liberation Serif, Courier New
// with Liberation Mono; other names are asked of the font system as they are.
std::string MappedFamily(const std::string& name);
// The font of a size in points at 96 dpi (the model's logical pixels), cached.
const QFont& FontOf(const std::string& name, int size, vcl::TFontStyles style);
int FontAscentOf(const std::string& name, int size, vcl::TFontStyles style);

// Text measured with real fonts (what the renderer installs into the model).
std::unique_ptr<vcl::TTextMetrics> MakeTextMetrics();

// A run turned by a font's orientation (tenths of a degree, counter-clockwise) about its start (x, y):
// drawn flat into a picture of its own, which is then turned, so that the letters of a bitmap face (MS
// Sans Serif's strike, which the painter cannot turn) turn with the run as a scalable face's do.
void DrawTurnedRun(QPainter& painter, const QFont& font, const QColor& colour, int orientation, int x, int y,
                   int ascent, const QString& text);

// Paints a display list; pictures are converted once and kept while their pixels stay the same.
void PaintOps(QPainter& painter, const std::vector<vcl::TDrawOp>& ops);
// Bitmap pixels (0x00BBGGRR) as an image and back.
QImage ToImage(const vcl::TBitmap& bitmap);
void CopyImage(const QImage& image, vcl::TBitmap& bitmap);
// Number of picture conversions so far (the cache's misses).
long PictureConversions();

} // namespace qt::detail
