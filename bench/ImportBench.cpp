// Peak memory and time of taking a picture in through the window: files whose
// headers claim huge pictures, and a large photo-sized PNG, each pasted by URL
// and waited for. Peak resident growth is the peak during the import (the
// kernel's high-water mark, reset just before) over the resident size before it;
// the import may take 256 MB (ImageAllocationLimitMB).
//   build/release/bench/korvel_import_bench
#include "app/PreviewFace.h"
#include "bench/ProcessStatus.h"
#include "platform/Application.h"
#include "platform/PictureDecoding.h"
#include "tests/support/KorvelProbe.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/PictureFiles.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using korvel::statusMegabytes;
using Probe = korvel::TfrmKorvelProbe;

// Sets the high-water mark to the resident size now.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

QImage stripes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = ((x / 40 + y / 30) % 2) ? qRgb(250, 240, 230) : qRgb(20, 30, 40);
    }
    return image;
}

QByteArray compressedPng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png", 0);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    korvel::Application::loadToolkitTranslations();
    korvel::setUpPreviewFace();
    korvel::TfrmKorvel window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "korvel_import_bench: the window was never exposed\n");
        return 1;
    }
    QTemporaryDir dir;
    QImage oneBit(8192, 8192, QImage::Format_Mono);
    oneBit.fill(1);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"GIF, 8000 x 8000 screen",
         korvel::test::gif(
             1, 1, [](int, int) { return true; }, 8000, 8000)},
        {"PNG, 1-bit 8192 x 8192", compressedPng(oneBit)},
        {"BMP, 32-bit 8000 x 8000 header", korvel::test::bmpClaiming(8000, 8000, 0)},
        {"PNG, 4000 x 3000 photo-sized", korvel::test::encoded(stripes(4000, 3000), "png")},
    };
    int i = 0;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("picture%1").arg(i++));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(c.bytes);
        file.close();
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(path)});
        QGuiApplication::clipboard()->setMimeData(data);
        QCoreApplication::processEvents();
        resetPeak();
        const double before = statusMegabytes("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        // A refused picture's box is closed as it opens.
        korvel::test::MessageBoxWatcher boxes;
        window.actPasteExecute(&window);
        while (Probe::importing(window))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 ms = timer.elapsed();
        const QString outcome = boxes.seen() > 0
            ? QStringLiteral("refused: ") + boxes.boxes()[0].text.section(u'\n', 1)
            : QStringLiteral("read: %1 x %2 cells")
                  .arg(Probe::width(window))
                  .arg(Probe::height(window));
        std::printf("%-34s %8lld bytes: peak growth %6.1f MB, %5lld ms, %s\n", c.name,
                    static_cast<long long>(c.bytes.size()), statusMegabytes("VmHWM:") - before, ms,
                    outcome.toUtf8().constData());
        std::fflush(stdout);
    }
    std::printf("limit: %d MB\n", korvel::ImageAllocationLimitMB);
    return 0;
}
