#pragma once

#include "model/SourceImage.h"

#include <QPoint>
#include <QRgb>

#include <algorithm>
#include <array>
#include <functional>

// How the grid view and the palette must look, written out here rather than taken
// from the window's own tables, so that a wrong entry there shows up as a failure.
namespace korvel::test {

// Pixels from one grid line to the next; neighbouring cells share their line.
inline constexpr int CellPitch = 10;

// The middle of cell (x, y) in picture pixels, also for cells outside the grid.
constexpr QPoint cellCentre(int x, int y)
{
    return {CellPitch * x + CellPitch / 2, CellPitch * y + CellPitch / 2};
}

inline constexpr QRgb GridLineColor = qRgb(128, 128, 128);

struct AttrLooks {
    TImageAttr attr;
    // Inside each cell that holds the attribute, and the palette panel that chooses it.
    QRgb color;
    // The panel's caption and its colour; the empty cell has no panel.
    char caption;
    QRgb captionColor;
};

inline constexpr std::array<AttrLooks, 7> Looks = {{
    {iaNone, qRgb(255, 255, 255), 0, 0},
    {ia0, qRgb(255, 0, 255), '0', qRgb(0, 0, 0)},
    {ia4, qRgb(166, 202, 240), '4', qRgb(0, 0, 0)},
    {ia6, qRgb(192, 220, 192), '6', qRgb(0, 0, 0)},
    {ia8, qRgb(0, 255, 255), '8', qRgb(0, 0, 0)},
    {ia9, qRgb(0, 255, 0), '9', qRgb(0, 0, 0)},
    {iaRandom, qRgb(0, 0, 0), 'R', qRgb(255, 255, 255)},
}};

constexpr const AttrLooks& looksOf(TImageAttr attr)
{
    return *std::ranges::find(Looks, attr, &AttrLooks::attr);
}

// The grid view of data as it must be drawn: a grey line every CellPitch pixels,
// each cell's colour inside.
// data must outlive the function.
inline std::function<QRgb(int, int)> gridViewOf(const TImageData& data)
{
    return [&data](int x, int y) {
        if (x % CellPitch == 0 || y % CellPitch == 0)
            return GridLineColor;
        return looksOf(data[x / CellPitch][y / CellPitch]).color;
    };
}

} // namespace korvel::test
