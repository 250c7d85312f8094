/*
 * Checks that reading a picture file stops at a byte limit or on cancelling, and that huge or
 * endless files are refused with little memory. The first test steps a bounded device over a short
 * buffer. The second writes sparse files, offers each as a dropped file, decodes it and compares
 * the process's resident memory before, at the peak and after. Those figures come from Linux's
 * /proc, and the peak has to be reset just before each decoding.
 */
#include "platform/BoundedDevice.h"
#include "platform/ClipboardPaste.h"
#include "platform/PictureDecoding.h"
#include "tests/support/PictureFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>

namespace korvel {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC defines the macro above when the address sanitizer is switched on.
constexpr bool UnderAsan = true;
#else
constexpr bool UnderAsan = false;
#endif

// 64 bits wide, because 8192 * MiB is 2 to the power 33 and would overflow a 32-bit int.
constexpr qint64 MiB = qint64{1} << 20;

struct DeviceStep {
    const char* name;
    // Before the read: the limit set, and whether the job is cancelled.
    qint64 limit;
    bool cancel;
    qint64 read;
    QByteArray expected;
};

TEST(BoundedDevice, ReadsStopAtTheLimitWhereverItIsMovedAndOnceCancelled)
{
    QByteArray bytes = "0123456789";
    QBuffer source(&bytes);
    source.open(QIODevice::ReadOnly);
    // The device sees later changes of this flag, so it is declared first and outlives the device.
    std::atomic<bool> cancelled{false};
    BoundedDevice device(source, 4, cancelled);
    // The rows build on each other, since the device keeps its position. The limit counts from the
    // start of the file and not from the last read: after 4 bytes, a limit of 7 yields the three
    // bytes "456". At position 7 a limit of 5 yields nothing, and 100 then gives the remaining
    // "789".
    const DeviceStep steps[] = {
        {"up to the limit", 4, false, 100, "0123"},
        {"nothing past it", 4, false, 100, ""},
        {"on once it is moved", 7, false, 100, "456"},
        {"not back when it is moved below where reading stands", 5, false, 100, ""},
        {"to the end", 100, false, 100, "789"},
    };
    for (const DeviceStep& step : steps) {
        SCOPED_TRACE(step.name);
        device.setLimit(step.limit);
        cancelled = step.cancel;
        EXPECT_EQ(device.read(step.read), step.expected);
    }
    ASSERT_TRUE(device.seek(1));
    EXPECT_EQ(device.read(2), "12") << "a seek goes through to the file";
    // The position is 3 and the limit still 100, so without the flag this read would give "34".
    cancelled = true;
    EXPECT_EQ(device.read(2), "") << "nothing once cancelled";
    EXPECT_TRUE(device.atEnd());
    device.setLimit(3);
    cancelled = false;
    EXPECT_EQ(device.size(), 3) << "the size a reader sees ends at the limit";
}

// Sets the high-water mark of resident memory to what is resident now.
void resetPeak()
{
    // Writing 5 makes the kernel set VmHWM back to the current VmRSS. The temporary stream closes
    // at the end of the statement, which flushes the write.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Gives a field of the status file in MB. The name must include its colon: for "VmRSS: 10240 kB"
// the text behind it is parsed up to the unit, and 10240 / 1024 gives 10. A field that isn't found
// gives 0.
double statusMB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::string(field).size())) / 1024;
    return 0;
}

// Files whose headers never end or whose size alone is refused, as sparse files
// that cost no disk: each is refused, without more memory at its peak than the
// limit, and leaves nothing behind.
struct Bomb {
    const char* name;
    const char* fileName;
    // The real bytes at the front of the file; the rest, up to size, reads as zeros.
    QByteArray start;
    qint64 size;
    // Part of the reason the box gives.
    QString reason;
};

class SparseBombs : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The image plugins are loaded at the first decoding, and stay: not the
        // bombs' memory.
        for (const char* format : {"png", "xpm", "ppm", "xbm", "gif", "jpeg", "tiff", "webp"}) {
            QImage image(2, 2, QImage::Format_RGB32);
            image.fill(Qt::black);
            QByteArray bytes = test::encoded(image, format);
            QMimeData data;
            data.setData(QStringLiteral("image/png"), bytes);
            // The result is ignored, as the call is made only for what it loads.
            decodePicture(takePictureOffer(&data, PictureOrigin::Clipboard));
        }
    }

    QString sparseFile(const Bomb& bomb)
    {
        // The name is kept exactly, because the test expects it back in the result.
        const QString path = folder.filePath(QString::fromLatin1(bomb.fileName));
        QFile file(path);
        // Growing the file by resize writes no data, which is what keeps it sparse. Any failure
        // gives an empty path, which the caller must check.
        if (!file.open(QIODevice::WriteOnly) || file.write(bomb.start) != bomb.start.size()
            || !file.resize(bomb.size))
            return {};
        return path;
    }

    QTemporaryDir folder;
};

TEST_F(SparseBombs, AreRefusedWithinTheLimitAndLeaveNothingBehind)
{
    const QString tooLarge = QStringLiteral("ファイルが大きすぎます（%1 MiB）");
    // Files over 256 MiB are refused for their size, with the MiB rounded up: one byte more reads
    // as 257. Those of 255 MiB, and the one of exactly 256, get past that check and must fail
    // while being decoded; their reason is left empty here, as any text will do.
    const Bomb bombs[] = {
        {"an XPM of 8 GiB whose first string never ends", "string.xpm",
         "/* XPM */\nstatic char *x[] = {\n\"", 8192 * MiB, tooLarge.arg(8192)},
        {"an XPM under the limit whose first string never ends",
         "string.xpm",
         "/* XPM */\nstatic char *x[] = {\n\"",
         255 * MiB,
         {}},
        {"an XPM whose colour table never ends",
         "colours.xpm",
         "/* XPM */\nstatic char *x[] = {\n\"1 1 1 1\",\n\"",
         255 * MiB,
         {}},
        {"a file named as an XPM whose string never ends", "named.xpm", "\"", 255 * MiB, {}},
        {"a PPM of 8 GiB whose header opens an endless comment", "comment.ppm", "P6\n#", 8192 * MiB,
         tooLarge.arg(8192)},
        {"a PPM under the limit whose header opens an endless comment",
         "comment.ppm",
         "P6\n#",
         255 * MiB,
         {}},
        {"a PGM whose size is followed by an endless comment",
         "comment.pgm",
         "P2\n1 #",
         255 * MiB,
         {}},
        {"a PBM of exactly the limit with an endless comment",
         "comment.pbm",
         "P4\n#",
         256 * MiB,
         {}},
        {"an XBM whose bytes never begin",
         "scan.xbm",
         "#define x_width 8\n#define x_height 8\nstatic char x_bits[] = {",
         255 * MiB,
         {}},
        {"a PNG one byte over the limit", "over.png",
         test::encoded(QImage(1, 1, QImage::Format_RGB32), "png"), 256 * MiB + 1,
         tooLarge.arg(257)},
    };
    for (const Bomb& bomb : bombs) {
        SCOPED_TRACE(bomb.name);
        // Under ASan one row is enough to find a wrong access; its shadow and
        // its quarantine of freed memory make the memory figures meaningless.
        if (UnderAsan && std::string(bomb.fileName) != "colours.xpm")
            continue;
        const QString path = sparseFile(bomb);
        ASSERT_FALSE(path.isEmpty());
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const PictureOffer offer = takePictureOffer(&data, PictureOrigin::Drop);
        // Comes after the offer is taken, so that only the decoding is measured, and right before
        // the starting figure is read.
        resetPeak();
        const double before = statusMB("VmRSS:");
        const DecodedPicture picture = decodePicture(offer);
        // The peak counts from the memory already resident, so what the test program itself holds
        // doesn't add to it.
        const double peak = statusMB("VmHWM:") - before;
        const double after = statusMB("VmRSS:") - before;
        EXPECT_TRUE(picture.image.isNull());
        EXPECT_EQ(picture.fileName, QString::fromLatin1(bomb.fileName));
        EXPECT_FALSE(picture.reason.isEmpty());
        if (!bomb.reason.isEmpty()) {
            EXPECT_TRUE(picture.reason.contains(bomb.reason)) << picture.reason.toStdString();
        }
        if (!UnderAsan) {
            EXPECT_LT(peak, ImageAllocationLimitMB) << "MB at the peak";
            // Leaves some room for what the allocator keeps; a file's content still held would go
            // far beyond it.
            EXPECT_LT(after, 10) << "MB left resident";
        }
        // Some rows share a file name, so each file goes before the next row writes its own.
        QFile::remove(path);
    }
}

} // namespace
} // namespace korvel
