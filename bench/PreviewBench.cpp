#include "bench/PictureBench.h"
#include "platform/SpeedButton.h"

namespace korvel {
namespace {

using Probe = TfrmKorvelProbe;

// A 100 x 100 picture in the preview: half painted, so the text mixes hole
// and solid digits as a real picture does.
void showLargestPreview(TfrmKorvel& window)
{
    Probe::setImageSize(window, 100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; x += 2)
            Probe::setAttr(window, x, y, static_cast<TImageAttr>(1 + (x + y) % 6));
    window.sbPreview->click();
}

void BM_PreviewPlainFill(benchmark::State& state)
{
    TfrmKorvel window;
    showLargestPreview(window);
    measurePlainFill(state, window);
}
BENCHMARK(BM_PreviewPlainFill);

void BM_Preview100x100(benchmark::State& state)
{
    TfrmKorvel window;
    showLargestPreview(window);
    measureRepaint(state, window);
}
BENCHMARK(BM_Preview100x100);

} // namespace
} // namespace korvel
