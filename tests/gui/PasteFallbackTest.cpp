/*
 * Checks two finer points of pasting through the whole window: which clipboard types are fetched,
 * and in what order, when image data is damaged, and how a paste into a size field fits in with
 * the field's undo. Both tests run their rows against one window, so a row first activates it and
 * puts back the size or text it starts from.
 */
#include "app/UMain.h"
#include "platform/SpinEdit.h"
#include "tests/support/CountingMimeData.h"
#include "tests/support/KorvelProbe.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/WindowFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace korvel {
namespace {

using Probe = TfrmKorvelProbe;

using test::CountingMimeData;

// White but for one black pixel. The rows give each type a different size, so the size of the
// window's picture tells which one was decoded.
QByteArray blank(int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    return test::encoded(image, format);
}

using PasteFallback = test::WindowFixture;

// An owner may offer one picture under several types, one of them damaged:
// the next is fetched only once the one before has failed to decode.
TEST_F(PasteFallback, AnImageTypeThatFailsGivesWayToTheNext)
{
    const QString Png = QStringLiteral("image/png");
    const QString Bmp = QStringLiteral("image/bmp");
    // The PNG signature followed by filler: the data passes for a PNG at first sight and fails in
    // the decoding.
    const QByteArray broken = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'x');
    struct Row {
        const char* name;
        std::map<QString, QByteArray> held;
        QSize size;
        bool box;
        // In the order of fetching; a type fetched twice would be listed twice and fail the
        // comparison.
        std::vector<std::string> fetched;
    };
    const Row rows[] = {
        {"a damaged PNG, then a good BMP",
         {{Png, broken}, {Bmp, blank(3, 2, "BMP")}},
         {3, 2},
         false,
         {"image/png", "image/bmp"}},
        {"a good PNG: the BMP is never fetched",
         {{Png, blank(4, 1, "PNG")}, {Bmp, blank(3, 2, "BMP")}},
         {4, 1},
         false,
         {"image/png"}},
        {"both damaged: one box, each fetched once",
         {{Png, broken}, {Bmp, QByteArray("BMxxxxxxxxxxxxxxxxxxxxxx")}},
         {50, 8},
         true,
         {"image/png", "image/bmp"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(activate());
        Probe::setImageSize(window, 50, 8);
        window.imgSrc->setFocus();
        // The clipboard takes ownership and keeps the data until other contents replace it, so the
        // pointer still holds when the fetched types are compared below.
        auto* data = new CountingMimeData({Png, Bmp}, row.held);
        QGuiApplication::clipboard()->setMimeData(data);
        test::MessageBoxWatcher boxes;
        pasteAndWait();
        EXPECT_EQ(QSize(Probe::width(window), Probe::height(window)), row.size);
        // An ASSERT, since the lines below index the first box.
        ASSERT_EQ(boxes.seen(), row.box ? 1 : 0);
        if (row.box) {
            EXPECT_TRUE(test::isErrorBox(boxes.boxes()[0],
                                         "クリップボードの内容を画像として読み込めません。\n"
                                         "画像データを読み込めません。"));
        }
        EXPECT_EQ(data->fetched, row.fetched);
    }
}

// The window pastes a size field's text itself, from the one read of the
// clipboard; the field's undo still takes the paste back as a step of its own,
// as a line edit's own paste is.
TEST_F(PasteFallback, TextPastedIntoASizeFieldIsAnUndoStepOfItsOwn)
{
    struct Row {
        const char* name;
        const char* typed;
        bool selectAll;
        const char* pasted;
        // The field after the paste, and after one undo.
        const char* field;
        const char* undone;
    };
    // Typed 4 and pasted 12 make 412, and one undo leaves the 4. In the last row the paste adds
    // nothing and so must leave no step: the undo takes back the typing, from 4 to 50.
    const Row rows[] = {
        {"after typed digits", "4", false, "12", "412", "4"},
        {"over the selected text", "", true, "12", "12", "50"},
        {"nothing on the clipboard's text", "4", false, "", "4", "50"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(activate());
        window.seWidth->setText(QStringLiteral("50"));
        QLineEdit* edit = window.seWidth->lineEdit();
        edit->setFocus();
        if (*row.typed) {
            // Typing over the selection replaces 50 and leaves the cursor behind the new digits,
            // where the paste goes in.
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(row.typed));
        }
        if (row.selectAll)
            edit->selectAll();
        QGuiApplication::clipboard()->setText(QString::fromLatin1(row.pasted));
        test::MessageBoxWatcher boxes;
        key(QKeySequence::Paste);
        EXPECT_EQ(edit->text().toStdString(), row.field);
        key(QKeySequence::Undo);
        EXPECT_EQ(edit->text().toStdString(), row.undone);
        EXPECT_EQ(boxes.seen(), 0);
    }
}

} // namespace
} // namespace korvel
