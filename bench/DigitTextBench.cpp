#include "bench/Timing.h"
#include "model/DigitText.h"
#include "model/SourceImage.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace korvel;

namespace {

// The largest steady image, half empty and half random: two draws per cell.
TImageData halfRandom()
{
    TImageData data;
    ResizeImageData(data, 100, 100);
    for (std::int32_t x = 50; x < 100; ++x)
        for (auto& cell : data[x])
            cell = iaRandom;
    return data;
}

// The same text made one generator step per draw, as the generator is defined,
// sized and read as MakeText sizes and reads it.
void referenceText(const TImageData& data, std::string& s)
{
    s.reserve(100 * 102);
    for (std::int32_t y = 0; y < 100; ++y) {
        for (std::int32_t x = 0; x < 100; ++x) {
            NextRandom(RandomState, 5);
            s += GetAttr(data, 100, 100, x, y) == iaNone ? SolidDigits[NextRandom(RandomState, 5)]
                                                         : HoleDigits[NextRandom(RandomState, 5)];
        }
        s += "\r\n";
    }
}

template <typename Make> double secondsPerText(const Make& make)
{
    return secondsOf([&] {
        std::string text;
        make(text);
        benchmark::DoNotOptimize(text.data());
    });
}

} // namespace

// x_reference: the time of MakeText against the one-step-per-draw text, both
// timed in every iteration.
static void BM_DigitText100x100(benchmark::State& state)
{
    const TImageData data = halfRandom();
    MedianRatio ratio(state, "x_reference", "reference_us");
    for (auto _ : state)
        ratio.round(
            [&] { return secondsPerText([&](std::string& s) { MakeText(data, 100, 100, s); }); },
            [&] { return secondsPerText([&](std::string& s) { referenceText(data, s); }); });
}
BENCHMARK(BM_DigitText100x100)->UseManualTime()->Unit(benchmark::kMicrosecond);
