// Build-time generator: writes the application icon at the desktop's icon sizes as
// PNG files, from the same compiled-in artwork the frames show ("INLAY.ICO").
//
//   quillbox_icongen OUTDIR SIZE...   writes OUTDIR/<SIZE>x<SIZE>/apps/quillbox.png

#include "resources/Pictures.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <vector>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>

namespace
{
// Area-weighted resampling with premultiplied alpha: whole-number enlargements keep
// the pixel art sharp, reductions average what each target pixel covers, and the
// colour of transparent pixels never bleeds into the edges.
wxImage Resample(const wxImage& source, int size)
{
    const int sw = source.GetWidth();
    const int sh = source.GetHeight();
    const double fx = double(sw) / size;
    const double fy = double(sh) / size;
    wxImage target(size, size);
    target.InitAlpha();
    for (int ty = 0; ty < size; ++ty)
        for (int tx = 0; tx < size; ++tx)
        {
            const double x0 = tx * fx, x1 = (tx + 1) * fx;
            const double y0 = ty * fy, y1 = (ty + 1) * fy;
            double r = 0, g = 0, b = 0, a = 0, area = 0;
            for (int sy = int(y0); sy < sh && sy < y1; ++sy)
                for (int sx = int(x0); sx < sw && sx < x1; ++sx)
                {
                    const double w = (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0)) *
                                     (std::min<double>(sy + 1, y1) - std::max<double>(sy, y0));
                    if (w <= 0)
                        continue;
                    const double alpha = source.GetAlpha(sx, sy) / 255.0;
                    r += w * alpha * source.GetRed(sx, sy);
                    g += w * alpha * source.GetGreen(sx, sy);
                    b += w * alpha * source.GetBlue(sx, sy);
                    a += w * alpha;
                    area += w;
                }
            const auto channel = [a](double v) { return (unsigned char)(a > 0 ? v / a + 0.5 : 0); };
            target.SetRGB(tx, ty, channel(r), channel(g), channel(b));
            target.SetAlpha(tx, ty, (unsigned char)(area > 0 ? 255.0 * a / area + 0.5 : 0));
        }
    return target;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: " << argv[0] << " OUTDIR SIZE...\n";
        return 2;
    }
    wxInitializer initializer;
    wxImage::AddHandler(new wxPNGHandler);

    wxImage artwork(FindPictureXpm("INLAY.ICO"));
    if (!artwork.IsOk())
    {
        std::cerr << argv[0] << ": no INLAY.ICO artwork\n";
        return 1;
    }
    // The XPM's transparent colour becomes a mask; turn it into real alpha.
    artwork.InitAlpha();

    for (int i = 2; i < argc; ++i)
    {
        const int size = std::atoi(argv[i]);
        if (size <= 0)
        {
            std::cerr << argv[0] << ": bad size " << argv[i] << "\n";
            return 2;
        }
        const wxString dir = wxString::Format("%s/%dx%d/apps", argv[1], size, size);
        if (!wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL) ||
            !Resample(artwork, size).SaveFile(dir + "/quillbox.png", wxBITMAP_TYPE_PNG))
        {
            std::cerr << argv[0] << ": cannot write " << dir << "/quillbox.png\n";
            return 1;
        }
    }
    return 0;
}
