#include "print/CardFit.h"

#include "pictures/PictureFile.h"
#include "print/LabelLayout.h"

#include <algorithm>
#include <cmath>

double SmallestFitSize(double pointSize)
{
    // A hair of slack, so that a share that lands on a step exactly counts as reached.
    const int steps = int(std::floor(pointSize * (1 - MinFitShare) / FitStep + 1e-9));
    return pointSize - std::max(0, steps) * FitStep;
}

FittedText FitText(const wxString& text, double pointSize, double room, const TextWidth& width, double measured)
{
    const double full = measured >= 0 ? measured : width(text, pointSize);
    if (full <= room)
        return {text, pointSize, false};

    const int lastStep = int(std::lround((pointSize - SmallestFitSize(pointSize)) / FitStep));
    auto sizeAt = [&](int step) { return pointSize - step * FitStep; };
    double smallestWidth = full; // the text's width at the smallest size, once measured
    auto fits = [&](int step) {
        const double w = width(text, sizeAt(step));
        if (step == lastStep)
            smallestWidth = w;
        return w <= room;
    };
    if (lastStep > 0)
    {
        // Widths grow about in proportion to the size: start at the step that gives,
        // then walk to the largest step that fits.
        const double guess = full > 0 ? (pointSize - pointSize * room / full) / FitStep : lastStep;
        int step = std::clamp(int(std::ceil(guess - 1e-9)), 1, lastStep);
        if (fits(step))
        {
            while (step > 1 && fits(step - 1))
                --step;
            return {text, sizeAt(step), false};
        }
        while (++step <= lastStep)
            if (fits(step))
                return {text, sizeAt(step), false};
    }

    // Still too wide at the smallest size: the longest start that fits with the ellipsis,
    // looked for from the share of the text the room holds.
    const double smallest = SmallestFitSize(pointSize);
    auto cutAt = [&](size_t length) {
        wxString start = text.Left(length);
        start.Trim(true);
        return start + wxString(FitEllipsis);
    };
    auto cutFits = [&](size_t length) { return width(cutAt(length), smallest) <= room; };
    const size_t length = text.length(); // the whole text does not fit, with or without the ellipsis
    size_t keep = smallestWidth > 0 ? std::min(length - 1, size_t(length * room / smallestWidth)) : 0;
    if (cutFits(keep))
    {
        while (keep + 1 < length && cutFits(keep + 1))
            ++keep;
        return {cutAt(keep), smallest, true};
    }
    while (keep > 0)
        if (cutFits(--keep))
            return {cutAt(keep), smallest, true};
    return {wxString(), smallest, true};
}

wxRect CropToFill(const wxSize& picture, const LayoutRect& rect)
{
    return CentredCrop(picture, wxSize(rect.width, rect.height));
}
