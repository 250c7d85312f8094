#include "model/DigitText.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

// The same text made one generator step per draw, as the generator is defined.
void referenceText(const TImageData& data, std::string& s)
{
    for (std::int32_t y = 0; y < 100; ++y) {
        for (std::int32_t x = 0; x < 100; ++x) {
            NextRandom(RandomState, 5);
            const TImageAttr attr = data[x][y];
            s += attr == iaNone ? SolidDigits[NextRandom(RandomState, 5)]
                                : HoleDigits[NextRandom(RandomState, 5)];
        }
        s += "\r\n";
    }
}

template <typename Make> double secondsPerText(const Make& make, int count)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        std::string text;
        make(text);
        benchmark::DoNotOptimize(text.data());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / count;
}

} // namespace

// x_reference: the time of one MakeText against the one-step-per-draw text,
// both measured in the same run, interleaved.
static void BM_DigitText100x100(benchmark::State& state)
{
    const TImageData data = halfRandom();
    double made = 0, reference = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reference += secondsPerText([&](std::string& s) { referenceText(data, s); }, 20);
        made += secondsPerText([&](std::string& s) { MakeText(data, 100, 100, s); }, 20);
        state.ResumeTiming();
        std::string text;
        MakeText(data, 100, 100, text);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["x_reference"] = made / reference;
}
BENCHMARK(BM_DigitText100x100)->Unit(benchmark::kMicrosecond);
