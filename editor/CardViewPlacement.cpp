#include "editor/CardViewPlacement.h"

#include <algorithm>

namespace CardViewPlacement
{
namespace
{
long long Overlap(const wxRect& a, const wxRect& b)
{
    // Rectangles that only touch count as no overlap. The cast comes before the multiplication, so
    // the area is worked out in 64 bits.
    const wxRect common = a.Intersect(b);
    return common.IsEmpty() ? 0 : (long long)common.width * common.height;
}

// Squared distance between the centres of two rectangles.
long long Distance(const wxRect& a, const wxRect& b)
{
    const long long dx = (a.x + a.width / 2) - (b.x + b.width / 2);
    const long long dy = (a.y + a.height / 2) - (b.y + b.height / 2);
    return dx * dx + dy * dy;
}

// `rect` made to fit `screen` (no smaller than the minimum unless the screen is) and
// moved the least that puts it wholly on it.
wxRect OntoScreen(wxRect rect, const wxRect& screen)
{
    // Size goes first: with the width capped at the screen's, the upper limit of the clamp below
    // cannot fall under its lower one. On a screen 1920 wide starting at 0, x 1900 and width 100
    // become width 160 and x 1760.
    rect.width = std::min(std::max(rect.width, MinWidth), screen.width);
    rect.height = std::min(std::max(rect.height, MinHeight), screen.height);
    rect.x = std::clamp(rect.x, screen.x, screen.x + screen.width - rect.width);
    rect.y = std::clamp(rect.y, screen.y, screen.y + screen.height - rect.height);
    return rect;
}
} // namespace

int ScreenOf(const wxRect& rect, const std::vector<wxRect>& screens)
{
    int best = -1;
    for (int i = 0; i < int(screens.size()); ++i)
    {
        if (best < 0)
        {
            best = i;
            continue;
        }
        const long long overlap = Overlap(rect, screens[i]);
        const long long bestOverlap = Overlap(rect, screens[best]);
        // Distance decides only while neither screen overlaps; on a tie the earlier screen stays.
        if (overlap > bestOverlap || (overlap == 0 && bestOverlap == 0 &&
                                      Distance(rect, screens[i]) < Distance(rect, screens[best])))
            best = i;
    }
    return best;
}

wxRect Place(const Input& input)
{
    if (input.screens.empty())
        return input.remembered ? *input.remembered : wxRect(input.mainFrame.GetTopRight(), input.size);

    const wxRect& main = input.mainFrame;
    const wxRect controls(main.x, main.y, main.width, std::max(0, input.mainControlsBottom - main.y));
    if (input.remembered && !input.remembered->IsEmpty())
    {
        const wxRect& last = *input.remembered;
        int screen = -1;
        for (int i = 0; i < int(input.screens.size()); ++i)
            if (Overlap(last, input.screens[i]) > 0 &&
                (screen < 0 || Overlap(last, input.screens[i]) > Overlap(last, input.screens[screen])))
                screen = i;
        if (screen < 0)
            screen = ScreenOf(input.mainFrame, input.screens);
        const wxRect kept = OntoScreen(last, input.screens[screen]);
        if (controls.IsEmpty() || !kept.Intersects(controls))
            return kept;
        // Where the main frame's menu bar and toolbar are now (it may have moved since):
        // moved down under them, shortened where the screen ends, else beside the frame.
        const wxRect& area = input.screens[screen];
        wxRect below(kept.x, input.mainControlsBottom, kept.width,
                     std::min(kept.height, area.y + area.height - input.mainControlsBottom));
        if (below.height >= MinHeight)
            return below;
        Input beside = input;
        beside.remembered.reset();
        beside.size = kept.GetSize();
        return Place(beside);
    }

    const wxRect& area = input.screens[ScreenOf(main, input.screens)];
    const wxRect sized = OntoScreen(wxRect(area.GetPosition(), input.size), area);
    const int width = sized.width;
    const int height = sized.height;
    const int top = std::clamp(main.y, area.y, area.y + area.height - height);

    const int right = main.x + main.width + Gap;
    if (right + width <= area.x + area.width)
        return {right, top, width, height};
    const int left = main.x - Gap - width;
    if (left >= area.x)
        return {left, top, width, height};

    // No room beside it: over the main frame's right side, under its controls.
    const int below = std::clamp(input.mainControlsBottom, area.y, area.y + area.height);
    const int x = std::min(main.x + main.width, area.x + area.width) - width;
    wxRect rect(std::max(area.x, x), below, width, std::min(height, area.y + area.height - below));
    if (rect.height < MinHeight)
        rect = OntoScreen(rect, area); // a screen too short for both: keep the window usable
    return rect;
}
} // namespace CardViewPlacement
