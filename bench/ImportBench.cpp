// Peak memory and time of taking a picture in through the window: files whose
// headers claim huge pictures, a large photo-sized PNG, and sparse files whose
// headers never end (an XPM string, a PPM comment), each pasted by URL and
// waited for; then a file that takes long to read, overtaken by a newer paste.
// Peak resident growth is the peak during the import (the kernel's high-water
// mark, reset just before) over the resident size before it; the import may
// take 256 MB (ImageAllocationLimitMB). On the offscreen platform unless the
// environment names another.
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

void paste(const QString& path)
{
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path)});
    QGuiApplication::clipboard()->setMimeData(data);
    QCoreApplication::processEvents();
}

bool writeFile(const QString& path, const QByteArray& bytes, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()
        && (size == 0 || file.resize(size));
}

} // namespace

int main(int argc, char** argv)
{
    // A window of its own, never shown to anyone: no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
    constexpr qint64 MiB = qint64{1} << 20;
    struct Case {
        const char* name;
        QByteArray bytes;
        // Where not 0, the file is made this long, sparse, past the bytes.
        qint64 sparseSize = 0;
    };
    const Case cases[] = {
        {"GIF, 8000 x 8000 screen",
         korvel::test::gif(
             1, 1, [](int, int) { return true; }, 8000, 8000)},
        {"PNG, 1-bit 8192 x 8192", compressedPng(oneBit)},
        {"BMP, 32-bit 8000 x 8000 header", korvel::test::bmpClaiming(8000, 8000, 0)},
        {"PNG, 4000 x 3000 photo-sized", korvel::test::encoded(stripes(4000, 3000), "png")},
        {"XPM, 8 GiB, string never ends", "/* XPM */\nstatic char *x[] = {\n\"", 8192 * MiB},
        {"XPM, 255 MiB, string never ends", "/* XPM */\nstatic char *x[] = {\n\"", 255 * MiB},
        {"XPM, 255 MiB, colours never end", "/* XPM */\nstatic char *x[] = {\n\"1 1 1 1\",\n\"",
         255 * MiB},
        {"PPM, 8 GiB, endless comment", "P6\n#", 8192 * MiB},
        {"PPM, 255 MiB, endless comment", "P6\n#", 255 * MiB},
    };
    int i = 0;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("picture%1").arg(i++));
        if (!writeFile(path, c.bytes, c.sparseSize)) {
            std::fprintf(stderr, "korvel_import_bench: could not write %s\n", qPrintable(path));
            return 1;
        }
        paste(path);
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
        std::printf("%-34s %11lld bytes: peak growth %6.1f MB, after %+5.1f MB, %5lld ms, %s\n",
                    c.name, static_cast<long long>(c.sparseSize ? c.sparseSize : c.bytes.size()),
                    statusMegabytes("VmHWM:") - before, statusMegabytes("VmRSS:") - before, ms,
                    outcome.toUtf8().constData());
        std::fflush(stdout);
        QFile::remove(path);
    }
    // A JPEG that is 255 MiB of nothing after its start, which libjpeg reads
    // through looking for a marker, is overtaken 50 ms into its decoding by a
    // small PNG: the time from that paste to the PNG's cells.
    {
        const QString slow = dir.filePath(QStringLiteral("slow.jpg"));
        const QString newer = dir.filePath(QStringLiteral("newer.png"));
        if (!writeFile(slow, "\xff\xd8\xff", 255 * MiB)
            || !writeFile(newer, korvel::test::encoded(stripes(400, 300), "png"), 0)) {
            std::fprintf(stderr, "korvel_import_bench: could not write the slow file\n");
            return 1;
        }
        korvel::test::MessageBoxWatcher boxes;
        paste(slow);
        window.actPasteExecute(&window);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 50)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        paste(newer);
        timer.restart();
        window.actPasteExecute(&window);
        while (Probe::importing(window))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::printf("%-34s %11lld bytes: newer PNG in after %lld ms, %s\n",
                    "JPEG, 255 MiB, overtaken at 50 ms", static_cast<long long>(255 * MiB),
                    static_cast<long long>(timer.elapsed()),
                    boxes.seen() > 0 ? "a box opened"
                                     : QStringLiteral("read: %1 x %2 cells")
                                           .arg(Probe::width(window))
                                           .arg(Probe::height(window))
                                           .toUtf8()
                                           .constData());
    }
    std::printf("limit: %d MB\n", korvel::ImageAllocationLimitMB);
    return 0;
}
