#pragma once

#include "platform/Colors.h"
#include "tests/support/KorvelProbe.h"

#include <benchmark/benchmark.h>

#include <string>

namespace korvel {

// A repaint of the window's picture as it stands, one per iteration.
inline void measureRepaint(benchmark::State& state, TfrmKorvel& window)
{
    for (auto _ : state) {
        TfrmKorvelProbe::drawImage(window);
        benchmark::ClobberMemory();
    }
}

// The floor a repaint is measured against, in the same run: one plain fill of
// the same bitmap.
inline void measurePlainFill(benchmark::State& state, TfrmKorvel& window)
{
    Canvas& canvas = window.imgSrc->bitmap().canvas();
    const QSize size = TfrmKorvelProbe::picture(window).size();
    for (auto _ : state) {
        canvas.setBrushColor(clWhite);
        canvas.fillRect({0, 0, size.width(), size.height()});
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(size.width()) + " x " + std::to_string(size.height()));
}

} // namespace korvel
