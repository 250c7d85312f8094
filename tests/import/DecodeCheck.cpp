// Decodes each file named as a drop of it does, and turns the picture into
// cells, printing one line a file: what the cells are, or why it failed. Run
// under memcheck by scripts/check-decoders-memcheck, and by the import tests
// with different malloc fillings, which must not change a line.
//
//   decode_check [--mark] FILE...      one line a file; with --mark, each
//                                      file's name on stderr before it is read
//   decode_check --formats             the formats Qt reads here, one a line
//   decode_check --write FORMAT FILE   a small two-tone picture by Qt's writer

#include "model/PictureCells.h"
#include "platform/Application.h"
#include "platform/ClipboardPaste.h"
#include "platform/PictureDecoding.h"
#include "platform/PictureRows.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QUrl>

#include <valgrind/memcheck.h>

#include <cstdio>

namespace {

using namespace korvel;

// Every byte of the rows the cells are counted from, checked on its own, so
// that an undefined pixel is named here even where the counting would not
// branch on it.
void checkPictureRowsDefined(const QImage& image)
{
    PictureRows rows(image);
    for (int y = 0; y < rows.height(); ++y)
        (void)VALGRIND_CHECK_MEM_IS_DEFINED(rows.row(y), std::size_t{4} * rows.width());
}

QByteArray describe(const QString& path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const DecodedPicture picture = decodePicture(takePictureOffer(&data, PictureOrigin::Drop));
    if (picture.image.isNull())
        return "failed: " + picture.reason.toUtf8();
    checkPictureRowsDefined(picture.image);
    PictureRows rows(picture.image);
    const PictureCells cells = ConvertPicture(rows);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (CellPoint c : cells.painted) {
        const qint32 xy[2] = {c.x, c.y};
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(xy), sizeof xy));
    }
    return QByteArray::number(cells.size.width) + "x" + QByteArray::number(cells.size.height)
        + " cells, " + QByteArray::number(cells.painted.size()) + " painted, "
        + hash.result().toHex().left(16);
}

QImage twoTone()
{
    QImage image(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x * 7 + y * 3) % 5 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Application::loadToolkitTranslations();
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--formats")) {
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            std::printf("%s\n", format.constData());
        return 0;
    }
    if (args.value(0) == QLatin1String("--write") && args.size() == 3) {
        QImageWriter writer(args[2], args[1].toLatin1());
        writer.setQuality(100);
        return writer.write(twoTone()) ? 0 : 1;
    }
    // Unbuffered, stderr keeps each name before what memcheck says of its file.
    const bool mark = args.value(0) == QLatin1String("--mark");
    for (const QString& path : args.mid(mark ? 1 : 0)) {
        if (mark)
            std::fprintf(stderr, "decode_check: %s\n", qPrintable(path));
        std::printf("%s: %s\n", qPrintable(path), describe(path).constData());
        std::fflush(stdout);
    }
    return 0;
}
