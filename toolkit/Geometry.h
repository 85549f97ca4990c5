#pragma once
// Pixel sizes and rectangles as the controls report them.

struct Size {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A window's size as restored: no larger than the screen's work area it goes
// on (a size kept from a larger screen, or written by hand, would otherwise
// cost a window's worth of pixels in memory), and no smaller than the least
// size, which wins where the two meet.
inline Size FitSize(Size wanted, Size work, Size least)
{
    auto fit = [](int want, int most, int fewest) {
        const int top = most > fewest ? most : fewest;
        return want > top ? top : want < fewest ? fewest : want;
    };
    return {fit(wanted.cx, work.cx, least.cx), fit(wanted.cy, work.cy, least.cy)};
}
