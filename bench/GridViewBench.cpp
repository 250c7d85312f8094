#include "bench/PictureBench.h"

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

void BM_PlainFill1001(benchmark::State& state)
{
    TfrmKorvel window;
    paintLargestGrid(window);
    measurePlainFill(state, window);
}
BENCHMARK(BM_PlainFill1001);

void BM_GridView100x100(benchmark::State& state)
{
    TfrmKorvel window;
    paintLargestGrid(window);
    measureRepaint(state, window);
}
BENCHMARK(BM_GridView100x100);

} // namespace
} // namespace korvel
