#include "model/DigitText.h"

#include <benchmark/benchmark.h>

using namespace korvel;

// The largest steady image, half empty and half random: two draws per cell.
static void BM_DigitText100x100(benchmark::State& state)
{
    TImageData data;
    ResizeImageData(data, 100, 100);
    for (std::int32_t x = 50; x < 100; ++x)
        for (auto& cell : data[x])
            cell = iaRandom;
    for (auto _ : state) {
        std::string text;
        MakeText(data, 100, 100, text);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_DigitText100x100)->Unit(benchmark::kMicrosecond);
