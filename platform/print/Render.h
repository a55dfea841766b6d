#pragma once
// Replays a canvas display list through cairo into PNG pictures and multi-page PDF documents.
//
// Coordinates of the list are device units; `unitsPerInch` says how many make an inch (96 for screen
// canvases, 254 for report pages laid out in tenths of a millimetre). Font sizes stay in points.

#include <string>
#include <vector>

#include "rtl/Exception.h"
#include "vcl/Graphics.h"

namespace print {

class ERenderError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

using TDisplayList = std::vector<vcl::TDrawOp>;

// A page of `width` x `height` units rendered at `dpi` pixels per inch into a PNG file (or bytes).
void RenderPng(const TDisplayList& ops, double width, double height, double unitsPerInch, double dpi,
               const std::string& path);
std::string RenderPngBytes(const TDisplayList& ops, double width, double height, double unitsPerInch,
                           double dpi);
// Every list one page of `width` x `height` units.
void RenderPdf(const std::vector<TDisplayList>& pages, double width, double height, double unitsPerInch,
               const std::string& path);
// An SVG document of one page (charts).
void RenderSvg(const TDisplayList& ops, double width, double height, double unitsPerInch,
               const std::string& path);

// Frees the font caches of cairo and fontconfig (at program end, so leak checkers stay quiet).
void ReleaseRenderCaches();

} // namespace print
