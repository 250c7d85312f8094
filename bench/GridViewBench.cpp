#include "platform/Colors.h"
#include "tests/support/KorvelProbe.h"

#include <benchmark/benchmark.h>

namespace korvel {
namespace {

using Probe = TfrmKorvelProbe;

// A painted 100 x 100 grid: every attribute, so every brush change is taken.
void paintLargestGrid(TfrmKorvel& window)
{
    Probe::setImageSize(window, 100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            Probe::setAttr(window, x, y, static_cast<TImageAttr>((x + y) % 7));
}

// The floor that the grid view is measured against: one fill of the same bitmap.
void BM_PlainFill1001(benchmark::State& state)
{
    TfrmKorvel window;
    paintLargestGrid(window);
    Canvas& canvas = window.imgSrc->bitmap().canvas();
    for (auto _ : state) {
        canvas.setBrushColor(clWhite);
        canvas.fillRect({0, 0, 1001, 1001});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainFill1001);

void BM_GridView100x100(benchmark::State& state)
{
    TfrmKorvel window;
    paintLargestGrid(window);
    for (auto _ : state) {
        Probe::drawImage(window);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GridView100x100);

} // namespace
} // namespace korvel
