#include "bench/PictureBench.h"
#include "platform/SpeedButton.h"

namespace korvel {
namespace {

// A 100 x 100 picture in the preview: every other column painted, so the text
// mixes hole and solid digits as a real picture does.
void showLargestPreview(TfrmKorvel& window)
{
    paintLargestGrid(window, [](int x, int y) {
        return x % 2 ? iaNone : static_cast<TImageAttr>(1 + (x + y) % 6);
    });
    window.sbPreview->click();
}

void BM_Preview100x100(benchmark::State& state)
{
    TfrmKorvel window;
    showLargestPreview(window);
    measureRepaint(state, window);
}
BENCHMARK(BM_Preview100x100)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace korvel
