#include "platform/ClipboardPaste.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

#include <xcb/xcb.h>

#include <cstdlib>

namespace korvel {

namespace {

const QString UriList = QStringLiteral("text/uri-list");
const QString QtImage = QStringLiteral("application/x-qt-image");

// Qt tells no timeout from an empty list; the server tells whether anyone
// holds the selection at all.
bool clipboardHasOwner()
{
#if QT_CONFIG(xcb)
    // Other platforms may give the interface too, with no connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || x11 == nullptr
        || x11->connection() == nullptr)
        return false;
    xcb_connection_t* connection = x11->connection();
    static constexpr char Name[] = "CLIPBOARD";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof Name - 1, Name), nullptr);
    if (atom == nullptr)
        return false;
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool owned = owner != nullptr && owner->owner != XCB_NONE;
    std::free(owner);
    std::free(atom);
    return owned;
#else
    return false;
#endif
}

// In the order offered.
QStringList readableImageFormats(const QStringList& formats)
{
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    QStringList found;
    for (const QString& format : formats)
        if (readable.contains(format.toLatin1()))
            found << format;
    return found;
}

QStringList localFiles(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        paths << url.toLocalFile();
        if (paths.size() == MaxOfferedFiles)
            break;
    }
    return paths;
}

} // namespace

ClipboardPaste::ClipboardPaste()
{
    m_deadline = QDeadlineTimer(BudgetMs);
    m_started.start();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (const QMimeData* data = clipboard->mimeData())
        m_formats = data->formats();
    m_waitedMs = m_started.elapsed();
    m_ownerSilent = m_formats.isEmpty() && !clipboard->ownsClipboard() && clipboardHasOwner();
}

const PictureOffer& ClipboardPaste::offer()
{
    if (!m_offer) {
        const QMimeData* data
            = m_formats.isEmpty() ? nullptr : QGuiApplication::clipboard()->mimeData();
        m_offer = takeOfferedFormat(data, m_formats, PictureOrigin::Clipboard, m_deadline);
    }
    return *m_offer;
}

PictureOffer ClipboardPaste::nextOffer()
{
    if (!m_offer || m_offer->kind != PictureOffer::ImageData || m_deadline.hasExpired())
        return {};
    const QString failed = m_offer->mimeType;
    m_offer = takeOfferedFormat(QGuiApplication::clipboard()->mimeData(), m_formats,
                                PictureOrigin::Clipboard, m_deadline, failed);
    return *m_offer;
}

bool ClipboardPaste::dataStalled() const
{
    return m_offer && m_offer->kind == PictureOffer::Nothing && m_deadline.hasExpired()
        && (formatsOfferPicture(m_formats) || formatsOfferText(m_formats));
}

bool formatsOfferPicture(const QStringList& formats)
{
    return !readableImageFormats(formats).isEmpty() || formats.contains(QtImage)
        || formats.contains(UriList);
}

// Qt gives URLs as text too; URLs that name no local file are not looked at.
bool formatsOfferText(const QStringList& formats)
{
    return !formats.contains(UriList)
        && (formats.contains(QStringLiteral("text/plain"))
            || formats.contains(QStringLiteral("text/plain;charset=utf-8")));
}

PictureOffer takeOfferedFormat(const QMimeData* data, const QStringList& formats,
                               PictureOrigin origin, QDeadlineTimer deadline, const QString& after)
{
    // Qt keeps one limit for every reader. Set here, on the window's thread,
    // before each decoding, so that nothing else can have raised it and no
    // other reader reads it while it changes.
    QImageReader::setAllocationLimit(ImageAllocationLimitMB);
    PictureOffer offer;
    offer.origin = origin;
    if (data == nullptr)
        return offer;
    QStringList images = readableImageFormats(formats);
    if (!after.isEmpty())
        images = images.mid(images.indexOf(after) + 1);
    for (const QString& format : images) {
        if (deadline.hasExpired())
            return offer;
        QByteArray bytes = data->data(format);
        if (bytes.isEmpty())
            continue;
        offer.kind = PictureOffer::ImageData;
        offer.mimeType = format;
        offer.bytes = std::move(bytes);
        return offer;
    }
    // A picture that failed is what the paste is; its failure is reported.
    if (!after.isEmpty())
        return offer;
    if (formats.contains(QtImage) && !deadline.hasExpired()) {
        // Only a picture given within the program comes decoded.
        if (QImage image = qvariant_cast<QImage>(data->imageData()); !image.isNull()) {
            offer.kind = PictureOffer::Image;
            offer.image = std::move(image);
            return offer;
        }
    }
    if (formats.contains(UriList)) {
        if (deadline.hasExpired())
            return offer;
        if (QStringList paths = localFiles(data->urls()); !paths.isEmpty()) {
            offer.kind = PictureOffer::Files;
            offer.paths = std::move(paths);
        }
        return offer;
    }
    for (const QString& format :
         {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain")}) {
        if (!formats.contains(format))
            continue;
        if (deadline.hasExpired())
            return offer;
        const QByteArray bytes = data->data(format);
        // An empty text is one, where it did not run out the time.
        if (bytes.isEmpty() && deadline.hasExpired())
            return offer;
        offer.kind = PictureOffer::Text;
        offer.text = QString::fromUtf8(bytes);
        return offer;
    }
    return offer;
}

PictureOffer takePictureOffer(const QMimeData* data, PictureOrigin origin, QDeadlineTimer deadline)
{
    return takeOfferedFormat(data, data ? data->formats() : QStringList(), origin, deadline);
}

} // namespace korvel
