#pragma once

// How a page's drawing context is set up so that one logical unit is one point
// on the paper, counted from the top-left corner of the page's printable area.
// Pure arithmetic, so each print route only has to say what it knows.

#include <optional>

// Margins in points from the paper's edges: left and top from its corner, right and
// bottom from the opposite edges (0 where unknown).
struct PageMargins
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// The printable area's corner: where the printer can start printing (its hard
// margins) when they are known. GTK's page setup only counts where nothing tells
// the printer's reach (a file printer): its default margins are a guess of GTK's,
// not the printer's, and would move the card off the printer's corner.
PageMargins PrintableCorner(const PageMargins& pageSetup, const std::optional<PageMargins>& printer);

// What a print route reports about the page it draws on.
struct PageGeometry
{
    // Page pixels per inch (the printer's resolution).
    double ppiX = 72;
    double ppiY = 72;
    // The page the context stands for, in page pixels.
    int pageWidth = 0;
    int pageHeight = 0;
    // The context's own size in pixels: the page's size when printing, the
    // zoomed page image in the preview. 0 when unknown (taken as the page's).
    int dcWidth = 0;
    int dcHeight = 0;
    // The printable area's top-left corner seen from the context's origin, in
    // points: 0, 0 where the context starts at the printable area, the margins
    // where it starts at the paper's corner.
    PageMargins printable;
};

// The context's user scale and device origin (in its own pixels) that put point
// 0, 0 at the printable area's corner. A printer's calibration composes here:
// an offset in device units and a scale about that corner.
struct PageMapping
{
    double scaleX = 1;
    double scaleY = 1;
    int deviceOriginX = 0;
    int deviceOriginY = 0;
};

PageMapping MapPointsToPrintableArea(const PageGeometry& page);
