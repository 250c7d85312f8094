#include "app/UMain.h"
#include "bench/PictureBench.h"
#include "platform/Image.h"
#include "tests/support/GridLooks.h"
#include "tests/support/KorvelProbe.h"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <vector>

namespace {

using korvel::TfrmKorvel;
using korvel::TfrmKorvelProbe;
using korvel::test::cellCentre;

// Counts the paint events that reach one widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count;
        return false;
    }

private:
    int m_count = 0;
};

// Delivers posted events until the picture has painted since `before`.
bool waitForPaint(const PaintCounter& paints, int before)
{
    for (int round = 0; round < 100 && paints.count() == before; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    return paints.count() != before;
}

// After a left press at `start`, each step moves the held button to the next of
// `points` (picture pixels, taken in turn) over the largest grid, 100 x 100
// cells, and is timed from the move reaching the window until the picture's
// repaint is on the screen, beside its floor, a plain fill of the picture. With
// a cold cache, as real input finds it after its gaps of milliseconds, the
// caches are emptied before each of the two.
void measureDragSteps(benchmark::State& state, QPoint start, std::initializer_list<QPoint> points,
                      bool coldCache)
{
    TfrmKorvel window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("the window was never exposed");
        return;
    }
    TfrmKorvelProbe::setImageSize(window, korvel::LargestSide, korvel::LargestSide);
    PaintCounter paints(*window.imgSrc);
    QWindow* handle = window.windowHandle();
    std::vector<QPoint> steps;
    for (QPoint p : points)
        steps.push_back(window.imgSrc->mapTo(&window, p));
    QTest::mousePress(handle, Qt::LeftButton, {}, window.imgSrc->mapTo(&window, start));
    waitForPaint(paints, 0);

    korvel::CacheEvictor evictor;
    const auto evict = [&] {
        if (coldCache)
            evictor.evict();
    };
    std::size_t step = 0;
    bool repainted = true;
    {
        korvel::FloorRatio ratio(state);
        for (auto _ : state) {
            ratio.round(
                [&] {
                    evict();
                    return korvel::secondsOf([&] {
                        const int before = paints.count();
                        QTest::mouseMove(handle, steps[step++ % steps.size()]);
                        repainted = waitForPaint(paints, before);
                    });
                },
                [&] {
                    evict();
                    return korvel::secondsOf([&] { korvel::fillPicture(window); });
                });
            if (!repainted) {
                state.SkipWithError("a drag step did not repaint the picture");
                break;
            }
        }
    }
    QTest::mouseRelease(handle, Qt::LeftButton, {},
                        steps[(step + steps.size() - 1) % steps.size()]);
}

// Two neighbouring cells in view; each step paints the other one.
void BM_DragStep100x100(benchmark::State& state, bool coldCache)
{
    measureDragSteps(state, cellCentre(0, 0), {cellCentre(1, 0), cellCentre(0, 0)}, coldCache);
}
BENCHMARK_CAPTURE(BM_DragStep100x100, hot_cache, false)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
// Each step's eviction takes milliseconds outside the timed part: fewer steps.
BENCHMARK_CAPTURE(BM_DragStep100x100, cold_cache, true)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->MinTime(0.05)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// A move from just left of the grid to just right of it, and back: a line of
// 100 cells stored and one repaint per step.
void BM_LineAcross100x100(benchmark::State& state)
{
    measureDragSteps(state, cellCentre(0, 0),
                     {cellCentre(korvel::LargestSide, 0), cellCentre(-1, 0)}, false);
}
BENCHMARK(BM_LineAcross100x100)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

} // namespace
