#include "app/UMain.h"
#include "platform/Image.h"
#include "tests/support/KorvelProbe.h"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

using korvel::TfrmKorvel;
using korvel::TfrmKorvelProbe;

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

// One step of a left-button drag over the largest grid, 100 x 100 cells: from
// the move reaching the window until the picture's repaint is on the screen.
void BM_DragStep100x100(benchmark::State& state)
{
    TfrmKorvel window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("the window was never exposed");
        return;
    }
    TfrmKorvelProbe::setImageSize(window, 100, 100);
    PaintCounter paints(*window.imgSrc);
    QWindow* handle = window.windowHandle();
    // Two neighbouring cells in view; each step paints the other one.
    const QPoint cells[2] = {window.imgSrc->mapTo(&window, QPoint(5, 5)),
                             window.imgSrc->mapTo(&window, QPoint(15, 5))};
    QTest::mousePress(handle, Qt::LeftButton, {}, cells[0]);
    waitForPaint(paints, 0);

    int step = 0;
    for (auto _ : state) {
        const int before = paints.count();
        QTest::mouseMove(handle, cells[++step % 2]);
        if (!waitForPaint(paints, before)) {
            state.SkipWithError("a drag step did not repaint the picture");
            break;
        }
    }
    QTest::mouseRelease(handle, Qt::LeftButton, {}, cells[step % 2]);
}
BENCHMARK(BM_DragStep100x100)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

} // namespace
