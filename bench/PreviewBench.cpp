#include "platform/Colors.h"
#include "platform/SpeedButton.h"
#include "tests/support/KorvelProbe.h"

#include <benchmark/benchmark.h>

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

// The floor that the preview is measured against: one fill of the same bitmap.
void BM_PreviewPlainFill(benchmark::State& state)
{
    TfrmKorvel window;
    showLargestPreview(window);
    Canvas& canvas = window.imgSrc->bitmap().canvas();
    const QSize size = Probe::picture(window).size();
    for (auto _ : state) {
        canvas.setBrushColor(clWhite);
        canvas.fillRect({0, 0, size.width(), size.height()});
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(size.width()) + " x " + std::to_string(size.height()));
}
BENCHMARK(BM_PreviewPlainFill);

void BM_Preview100x100(benchmark::State& state)
{
    TfrmKorvel window;
    showLargestPreview(window);
    for (auto _ : state) {
        Probe::drawImage(window);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Preview100x100);

} // namespace
} // namespace korvel
