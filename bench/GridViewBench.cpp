#include "bench/PictureBench.h"

namespace korvel {
namespace {

// A painted 100 x 100 grid: every attribute, so every brush change is taken.
void paintEveryAttribute(TfrmKorvel& window)
{
    paintLargestGrid(window, [](int x, int y) { return static_cast<TImageAttr>((x + y) % 7); });
}

void BM_GridView100x100(benchmark::State& state)
{
    TfrmKorvel window;
    paintEveryAttribute(window);
    measureRepaint(state, window);
}
BENCHMARK(BM_GridView100x100)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace korvel
