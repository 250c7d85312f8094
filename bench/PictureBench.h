#pragma once

#include "bench/Timing.h"
#include "platform/Colors.h"
#include "tests/support/KorvelProbe.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace korvel {

// The largest side the picture keeps steady.
inline constexpr int LargestSide = 100;

// The largest grid, each cell set to what attrAt(x, y) gives; cells left empty
// are not set.
template <typename AttrAt> void paintLargestGrid(TfrmKorvel& window, AttrAt attrAt)
{
    TfrmKorvelProbe::setImageSize(window, LargestSide, LargestSide);
    for (int y = 0; y < LargestSide; ++y) {
        for (int x = 0; x < LargestSide; ++x) {
            if (const TImageAttr attr = attrAt(x, y); attr != iaNone)
                TfrmKorvelProbe::setAttr(window, x, y, attr);
        }
    }
}

// The floor of a repaint: QImage::fill of the picture's own pixels, which
// writes them at the speed of the library's vectorized fill, as memset does.
// The repaint that follows writes every pixel again.
inline void fillPicture(TfrmKorvel& window)
{
    const_cast<QImage&>(TfrmKorvelProbe::picture(window)).fill(clWhite);
}

// Evicts the picture from every cache level, as the gaps between real input
// events do: writes twice the machine's last-level cache, a line at a time (a
// large memset may bypass the cache).
class CacheEvictor {
public:
    CacheEvictor()
        : m_buffer(2 * lastLevelCacheBytes())
    {
    }
    void evict()
    {
        for (std::size_t i = 0; i < m_buffer.size(); i += 64)
            ++m_buffer[i];
        benchmark::DoNotOptimize(m_buffer.data());
        benchmark::ClobberMemory();
    }

private:
    static std::size_t lastLevelCacheBytes()
    {
        for (const int level : {_SC_LEVEL3_CACHE_SIZE, _SC_LEVEL2_CACHE_SIZE})
            if (const long bytes = sysconf(level); bytes > 0)
                return static_cast<std::size_t>(bytes);
        return std::size_t{64} << 20;
    }
    std::vector<unsigned char> m_buffer;
};

// x_floor: the work against its floor, each timed in every iteration.
class FloorRatio : public MedianRatio {
public:
    explicit FloorRatio(benchmark::State& state)
        : MedianRatio(state, "x_floor", "floor_us")
    {
    }
};

// A repaint of the window's picture as it stands, up to pixels that can be read
// (as the picture's paint event reads them), one per iteration. Needs UseManualTime.
inline void measureRepaint(benchmark::State& state, TfrmKorvel& window)
{
    FloorRatio ratio(state);
    for (auto _ : state) {
        ratio.round(
            [&] {
                return secondsOf([&] {
                    TfrmKorvelProbe::drawImage(window);
                    benchmark::DoNotOptimize(TfrmKorvelProbe::picture(window).constBits());
                });
            },
            [&] { return secondsOf([&] { fillPicture(window); }); });
    }
    const QSize size = TfrmKorvelProbe::picture(window).size();
    state.SetLabel(std::to_string(size.width()) + " x " + std::to_string(size.height()));
}

} // namespace korvel
