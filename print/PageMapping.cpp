/*
 * Works out the scale and origin that turn points from the printable corner into context pixels.
 */
#include "print/PageMapping.h"

#include <algorithm>
#include <cmath>

namespace
{
// Context pixels per page pixel: 1 when printing, the zoom in the preview.
double Ratio(int dcSize, int pageSize)
{
    return dcSize > 0 && pageSize > 0 ? double(dcSize) / pageSize : 1.0;
}
} // namespace

PageMargins PrintableCorner(const PageMargins& pageSetup, const std::optional<PageMargins>& printer)
{
    const PageMargins& m = printer ? *printer : pageSetup;
    return {std::max(m.left, 0.0), std::max(m.top, 0.0), std::max(m.right, 0.0), std::max(m.bottom, 0.0)};
}

PageMapping MapPointsToPrintableArea(const PageGeometry& page)
{
    PageMapping mapping;
    // At 600 ppi the scale is 600 / 72 = 8.33 when printing, and 2.08 in a preview at quarter
    // size. An 18-point margin then puts the origin at pixel 150 or 38.
    mapping.scaleX = page.ppiX / 72.0 * Ratio(page.dcWidth, page.pageWidth);
    mapping.scaleY = page.ppiY / 72.0 * Ratio(page.dcHeight, page.pageHeight);
    mapping.deviceOriginX = int(std::lround(page.printable.left * mapping.scaleX));
    mapping.deviceOriginY = int(std::lround(page.printable.top * mapping.scaleY));
    return mapping;
}
