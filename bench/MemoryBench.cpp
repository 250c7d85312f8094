// Resident size of the window: its peak at 100 x 100 with the preview on, and
// what 1,000 cycles of preview on, a size change and preview off leave behind.
// Run it on the platform the program runs on, beside korvel_startup_bench's
// figure for the one-label window: scripts/with-xvfb build/release/bench/korvel_memory_bench
#include "app/PreviewFace.h"
#include "bench/PictureBench.h"
#include "bench/ProcessStatus.h"
#include "platform/SpeedButton.h"
#include "platform/SpinEdit.h"

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace {

using korvel::statusMegabytes;
using korvel::TfrmKorvel;
using Probe = korvel::TfrmKorvelProbe;

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void togglePreview(TfrmKorvel& window)
{
    window.sbPreview->click();
    settle();
}

// Through a size field, as typed and left: one step of the undo history.
void typeSize(korvel::SpinEdit& field, int size)
{
    field.setText(QString::number(size));
    emit field.editingFinished();
    settle();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    korvel::setUpPreviewFace();
    TfrmKorvel window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "korvel_memory_bench: the window was never exposed\n");
        return 1;
    }
    typeSize(*window.seWidth, korvel::LargestSide);
    typeSize(*window.seHeight, korvel::LargestSide);
    std::mt19937 random(1);
    korvel::paintLargestGrid(
        window, [&](int, int) { return static_cast<korvel::TImageAttr>(random() % 7); });
    togglePreview(window);
    std::printf("peak RSS at %d x %d with the preview on: %.1f MB\n", korvel::LargestSide,
                korvel::LargestSide, statusMegabytes("VmHWM:"));
    togglePreview(window);

    // Each cycle's size change is a step of the undo history, which holds its
    // last MaxSteps steps: from that cycle on it stays at that bound.
    constexpr int Cycles = 1000;
    constexpr int AtBound = korvel::ImageHistory::MaxSteps;
    double afterFirst = 0, atBound = 0;
    for (int cycle = 1; cycle <= Cycles; ++cycle) {
        togglePreview(window);
        typeSize(*window.seWidth, cycle % 2 ? korvel::LargestSide - 1 : korvel::LargestSide);
        togglePreview(window);
        if (cycle == 1)
            afterFirst = statusMegabytes("VmRSS:");
        if (cycle == AtBound)
            atBound = statusMegabytes("VmRSS:");
    }
    const double afterLast = statusMegabytes("VmRSS:");
    std::printf("RSS after cycle 1: %.2f MB, after cycle %d (undo history at its bound): %.2f MB, "
                "after cycle %d: %.2f MB; last - first: %+.2f MB\n",
                afterFirst, AtBound, atBound, Cycles, afterLast, afterLast - afterFirst);
    return 0;
}
