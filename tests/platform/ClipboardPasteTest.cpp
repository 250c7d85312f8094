/*
 * Runs takeOfferedFormat over a table of offered formats and compares the kind of offer returned,
 * its content and the exact list of formats read to get it. The names offered are kept apart from
 * the bytes held, so that a row can announce a type and then deliver nothing for it. The order of
 * the names matters, since image types are tried in the order offered. A second table feeds two
 * predicates that decide from the format names alone, with no data object to read from.
 */
#include "platform/ClipboardPaste.h"
#include "tests/support/CountingMimeData.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace korvel {
namespace {

using test::CountingMimeData;

const QString Png = QStringLiteral("image/png");
const QString Bmp = QStringLiteral("image/bmp");
const QString Uris = QStringLiteral("text/uri-list");
const QString Plain = QStringLiteral("text/plain");
const QString Utf8 = QStringLiteral("text/plain;charset=utf-8");

// The list of reads is compared whole, so an extra read, or the same reads in another order, fails
// a row even when the offer itself is right.
TEST(ClipboardPasteTest, FetchesOnlyWhatTheRulePicks)
{
    struct Row {
        const char* name;
        QStringList offered;
        std::map<QString, QByteArray> held;
        // The type already tried, empty for a first attempt. With {Png, Bmp} offered and Png here,
        // the search goes on at Bmp and Png is not read again.
        QString after;
        bool timeSpent;
        PictureOffer::Kind kind;
        // The image type, the first path, or the text taken.
        std::string taken;
        // In the order of reading. A type that gave nothing counts too, as in the row where
        // image/png stands before image/bmp.
        std::vector<std::string> fetched;
    };
    const Row rows[] = {
        {"the first readable image type, in the order offered",
         {Plain, QStringLiteral("application/x-unknown"), Bmp, Png},
         {{Plain, "12"}, {Bmp, "BM"}, {Png, "png"}},
         {},
         false,
         PictureOffer::ImageData,
         "image/bmp",
         {"image/bmp"}},
        {"an image type that gives nothing: the next",
         {Png, Bmp},
         {{Bmp, "BM"}},
         {},
         false,
         PictureOffer::ImageData,
         "image/bmp",
         {"image/png", "image/bmp"}},
        {"after a type that failed to decode, the next only",
         {Png, Bmp},
         {{Png, "png"}, {Bmp, "BM"}},
         Png,
         false,
         PictureOffer::ImageData,
         "image/bmp",
         {"image/bmp"}},
        {"after the last image type, nothing else",
         {Png, Plain},
         {{Png, "png"}, {Plain, "12"}},
         Png,
         false,
         PictureOffer::Nothing,
         "",
         {}},
        {"files before text",
         {Uris, Plain},
         {{Uris, "file:///tmp/a.png\r\nfile:///tmp/b.png\r\n"}, {Plain, "/tmp/a.png"}},
         {},
         false,
         PictureOffer::Files,
         "/tmp/a.png",
         {"text/uri-list"}},
        {"URLs that name no local file: neither they nor their text",
         {Uris, Plain},
         {{Uris, "https://example.org/a.png\r\n"}, {Plain, "https://example.org/a.png"}},
         {},
         false,
         PictureOffer::Nothing,
         "",
         {"text/uri-list"}},
        {"text as UTF-8 where offered so",
         {Plain, Utf8},
         {{Plain, "?"}, {Utf8, "１２"}},
         {},
         false,
         PictureOffer::Text,
         "１２",
         {"text/plain;charset=utf-8"}},
        {"an empty text is a text",
         {Plain},
         {{Plain, ""}},
         {},
         false,
         PictureOffer::Text,
         "",
         {"text/plain"}},
        {"nothing the rule takes: nothing fetched",
         {QStringLiteral("application/x-unknown")},
         {},
         {},
         false,
         PictureOffer::Nothing,
         "",
         {}},
        {"the press's time spent: nothing fetched",
         {Png, Uris, Plain},
         {{Png, "png"}},
         {},
         true,
         PictureOffer::Nothing,
         "",
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CountingMimeData data(row.offered, row.held);
        // A deadline of 0 has expired before the call begins, so that row must come back without a
        // single read.
        const PictureOffer offer = takeOfferedFormat(
            &data, data.formats(), PictureOrigin::Clipboard,
            row.timeSpent ? QDeadlineTimer(0) : QDeadlineTimer(5000), row.after);
        EXPECT_EQ(offer.kind, row.kind);
        // The check of the kind above does not end the row, so the content is read from the member
        // that fits the kind returned, not the one expected.
        switch (offer.kind) {
        case PictureOffer::ImageData:
            EXPECT_EQ(offer.mimeType.toStdString(), row.taken);
            // at() throws for a type the row holds no bytes for, so an offer that names such a
            // type fails here.
            EXPECT_EQ(offer.bytes, row.held.at(offer.mimeType));
            break;
        case PictureOffer::Files:
            // front() on an empty list is undefined, so the test stops here if no path came back.
            ASSERT_FALSE(offer.paths.isEmpty());
            EXPECT_EQ(offer.paths.front().toStdString(), row.taken);
            break;
        case PictureOffer::Text:
            EXPECT_EQ(offer.text.toStdString(), row.taken);
            break;
        default:
            break;
        }
        EXPECT_EQ(data.fetched, row.fetched);
    }
}

// A drag is judged by these while it only enters and moves.
TEST(ClipboardPasteTest, FormatsAloneTellPictureFromText)
{
    struct Row {
        const char* name;
        QStringList formats;
        // The two answers are checked separately: URLs with plain text beside them count as a
        // picture and not as text, and an image type Qt cannot read counts as neither.
        bool picture;
        bool text;
    };
    const Row rows[] = {
        {"a readable image type", {Png}, true, false},
        {"a picture within the program", {QStringLiteral("application/x-qt-image")}, true, false},
        {"URLs, with their text", {Uris, Plain}, true, false},
        {"text", {Plain}, false, true},
        {"UTF-8 text", {Utf8}, false, true},
        {"an image type Qt cannot read", {QStringLiteral("image/x-unknown")}, false, false},
        {"nothing", {}, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(formatsOfferPicture(row.formats), row.picture);
        EXPECT_EQ(formatsOfferText(row.formats), row.text);
    }
}

} // namespace
} // namespace korvel
