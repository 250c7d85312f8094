/*
 * Brings pictures into the window as clipboard images, encoded data, file URLs and drops, and
 * checks the size, the cells, the undo steps and the error boxes that follow. Decoding goes on
 * beside the window's thread, so a test waits for the import to end before it looks at the result.
 * Two further fixtures build on the first and put in a decoder of their own, one held at a gate
 * and one running until it is cancelled, which lets a test act in the middle of a decoding. Such a
 * decoder has to be in place before the paste it is meant for.
 */
#include "platform/DropTarget.h"
#include "platform/Panel.h"
#include "platform/PictureDecoding.h"
#include "platform/PushButton.h"
#include "platform/SpeedButton.h"
#include "platform/SpinEdit.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/PixelCheck.h"
#include "tests/support/WhiteRegions.h"
#include "tests/support/WindowFixture.h"

#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <utility>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {
namespace {

using Probe = TfrmKorvelProbe;
using test::Cells;

// Black where dark(x, y), white elsewhere.
QImage picture(int width, int height, const std::function<bool(int, int)>& dark)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, dark(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

class PictureIn : public test::WindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(activate());
        ASSERT_TRUE(folder.isValid());
    }

    void paste() { pasteAndWait(); }
    void undo() { key(QKeySequence::Undo); }

    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = test::writeFile(folder, name, bytes);
        // An EXPECT because the function returns a value; the ASSERT macros work only in functions
        // that return void.
        EXPECT_FALSE(path.isEmpty()) << name.toStdString();
        return path;
    }
    QString pngFile(const QString& name, const QImage& image)
    {
        const QString path = QDir(folder.path()).filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // As a drag from another program: entered over the picture, then dropped.
    // Whether the drag was accepted.
    bool drop(const QString& path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        return dropData(data);
    }

    bool dropText(const QString& text)
    {
        QMimeData data;
        data.setText(text);
        return dropData(data);
    }
    bool dropData(const QMimeData& data)
    {
        // Position (5, 5) is in the first cell. The data stays the caller's and has to live until
        // the drop has been handled.
        const QPoint at(5, 5);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window.imgSrc, &enter);
        // Qt sends no drop to a widget that refused the drag, so none is sent here either.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window.imgSrc, &dropped);
        // Lets posted events run first, so that work the drop has merely queued is under way when
        // the wait begins.
        QCoreApplication::processEvents();
        waitForImport();
        return true;
    }
    static void setClipboardUrls(const QList<QUrl>& urls)
    {
        // Made with new and not deleted here, since the clipboard takes ownership of it.
        auto* data = new QMimeData;
        data->setUrls(urls);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    // Goes with its files when the fixture is destroyed, so the tests needn't remove what they
    // write.
    QTemporaryDir folder;
};

TEST_F(PictureIn, PastedPictureBecomesTheCells)
{
    struct Row {
        const char* name;
        QImage image;
        QSize cells;
        // The expected cells as a rule of their own, so the check doesn't read them back from the
        // image it pasted.
        std::function<bool(int, int)> paintedAt;
    };
    QImage transparent(6, 4, QImage::Format_ARGB32);
    // Transparent pixels have the colour values of black. If the alpha were ignored, all 24 cells
    // would come out painted instead of the three in row 2.
    transparent.fill(Qt::transparent);
    for (int x = 1; x <= 3; ++x)
        transparent.setPixel(x, 2, qRgba(20, 20, 20, 255));
    const Row rows[] = {
        {"checkerboard",
         picture(2, 2, [](int x, int y) { return x == y; }),
         {2, 2},
         [](int x, int y) { return x == y; }},
        {"smaller than the grid",
         picture(7, 3, [](int x, int) { return x < 3; }),
         {7, 3},
         [](int x, int) { return x < 3; }},
        {"transparent around a dark shape",
         transparent,
         {6, 4},
         [](int x, int y) { return y == 2 && x >= 1 && x <= 3; }},
        {"all black",
         picture(5, 5, [](int, int) { return true; }),
         {5, 5},
         [](int, int) { return true; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QGuiApplication::clipboard()->setImage(row.image);
        // Taken just before the paste: painting with the random digit must not move the generator
        // on as long as no digit is drawn.
        const std::uint32_t generator = RandomState;
        paste();
        ASSERT_EQ(size(), row.cells);
        EXPECT_EQ(fields(), row.cells);
        Cells expected;
        for (int x = 0; x < row.cells.width(); ++x)
            for (int y = 0; y < row.cells.height(); ++y)
                if (row.paintedAt(x, y))
                    expected.insert({x, y});
        EXPECT_EQ(painted(), expected);
        EXPECT_EQ(RandomState, generator) << "the grid view draws no digit";
        EXPECT_TRUE(test::pixelsMatch(Probe::picture(window), gridView()));
    }
}

// A picture larger than the grid comes in cut into rectangles of a preview
// digit's shape: a filled circle comes back round from the digits.
TEST_F(PictureIn, ALargePictureKeepsItsProportionsInThePreview)
{
    QImage circle(400, 400, QImage::Format_RGB32);
    circle.fill(Qt::white);
    // The centre 199.5 lies between the two middle pixels, so the circle is even on all sides:
    // with radius 180 it covers pixels 20 to 379 each way.
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            if ((x - 199.5) * (x - 199.5) + (y - 199.5) * (y - 199.5) <= 180.0 * 180.0)
                circle.setPixel(x, y, qRgb(0, 0, 0));
    // One digit for all the cells gives the preview dots of one shape, so their common outline
    // depends on the cells alone.
    QTest::mouseClick(window.pnNumber0, Qt::LeftButton);
    QGuiApplication::clipboard()->setImage(circle);
    paste();
    // 400 pixels in 100 columns are 4 to a column. A row takes more than 4, as a preview digit is
    // higher than wide, which leaves fewer than 100 rows.
    ASSERT_EQ(size().width(), 100);
    EXPECT_LT(size().height(), 100) << "a digit is higher than wide";
    QTest::mouseClick(window.sbPreview, Qt::LeftButton);
    const std::vector<QRect> dots = test::whiteRegions(Probe::picture(window));
    // With only a few dots the box around them would say little about the circle's shape.
    ASSERT_GT(dots.size(), 100u);
    // Starts as a null rectangle; united() with one gives the other, so the first dot sets the
    // box.
    QRect box;
    for (const QRect& dot : dots)
        box = box.united(dot);
    // A circle's box is square, so the ratio should be near 1; 5 percent either way allows for the
    // coarse steps of the cells.
    const double ratio = static_cast<double>(box.width()) / box.height();
    EXPECT_GE(ratio, 0.95) << box.width() << " x " << box.height();
    EXPECT_LE(ratio, 1.05) << box.width() << " x " << box.height();
}

// Every cell, hidden ones too, gives way to the picture, which takes the
// palette's attribute; one undo brings back the picture and the size before it.
TEST_F(PictureIn, PasteReplacesEveryCellAndIsOneStep)
{
    QTest::mouseClick(window.pnNumber6, Qt::LeftButton);
    Probe::setImageSize(window, 50, 8);
    Probe::setAttr(window, 40, 6, ia9);
    // Narrowing through the field hides cell (40, 6) without emptying it, and is an undo step of
    // its own, the one the second undo below takes back.
    window.seWidth->setText(QStringLiteral("5"));
    // Takes the focus to a button, so that paste and undo don't end up in the size field.
    window.btnCopy->setFocus();
    QGuiApplication::clipboard()->setImage(picture(2, 2, [](int x, int y) { return x == y; }));
    paste();
    EXPECT_EQ(Probe::getAttr(window, 0, 0), ia6);
    // Widened for a moment to look at the hidden cell, then set back to 2 by 2, so that the undo
    // starts from the size the paste left.
    Probe::setImageSize(window, 50, 8);
    EXPECT_EQ(Probe::getAttr(window, 40, 6), iaNone) << "a hidden cell outlived the paste";
    Probe::setImageSize(window, 2, 2);
    undo();
    EXPECT_EQ(size(), QSize(5, 8));
    EXPECT_EQ(fields(), QSize(5, 8));
    // The first undo brings back 5 by 8, where the 9 is hidden again and has to be read from the
    // data. The second makes the picture 50 wide, and the cell can be seen.
    EXPECT_EQ(Probe::data(window)[40][6], ia9);
    undo();
    EXPECT_EQ(size(), QSize(50, 8));
    EXPECT_EQ(Probe::getAttr(window, 40, 6), ia9);
}

TEST_F(PictureIn, NothingToPasteOrNotNow)
{
    // A painted cell gives the checks below something that a wrongly taken paste would wipe out.
    Probe::setAttr(window, 1, 1, ia8);
    QGuiApplication::clipboard()->setText(QStringLiteral("not a picture"));
    {
        test::MessageBoxWatcher boxes;
        paste();
        EXPECT_EQ(boxes.seen(), 1) << "a text without a digit block is said to hold none";
    }
    EXPECT_EQ(size(), QSize(50, 8));
    EXPECT_EQ(painted(), (Cells{{1, 1}}));
    ASSERT_NO_FATAL_FAILURE(activate());

    QGuiApplication::clipboard()->setImage(picture(2, 2, [](int, int) { return true; }));
    // The button is pressed and not released, so the stroke is still going on when the paste
    // comes.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {},
                      window.imgSrc->mapTo(&window, QPoint(25, 5)));
    paste();
    EXPECT_EQ(size(), QSize(50, 8)) << "a paste during a stroke";
}

TEST_F(PictureIn, FileUrlOnTheClipboard)
{
    auto* data = new QMimeData;
    // The clipboard holds the URL and no image data, so the picture can only come from the file.
    // Its black column 0 becomes three cells.
    data->setUrls({QUrl::fromLocalFile(
        pngFile("logo.png", picture(4, 3, [](int x, int) { return x == 0; })))});
    QGuiApplication::clipboard()->setMimeData(data);
    paste();
    EXPECT_EQ(size(), QSize(4, 3));
    EXPECT_EQ(painted(), (Cells{{0, 0}, {0, 1}, {0, 2}}));
}

// In a size field the keys paste text as any line edit does; a picture, the window takes.
TEST_F(PictureIn, InASizeFieldTextIsPastedAsText)
{
    window.seWidth->lineEdit()->setFocus();
    window.seWidth->lineEdit()->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("12"));
    // The 12 replaces the selected text and the window follows the field: the width becomes 12,
    // the height stays 8.
    paste();
    EXPECT_EQ(window.seWidth->text(), QStringLiteral("12"));
    EXPECT_EQ(size(), QSize(12, 8));
    // The focus is still in the field. The picture goes to the window all the same, and the field
    // then shows the new width, 3.
    QGuiApplication::clipboard()->setImage(picture(3, 3, [](int x, int) { return x == 1; }));
    paste();
    EXPECT_EQ(size(), QSize(3, 3));
    EXPECT_EQ(window.seWidth->text(), QStringLiteral("3"));
}

TEST_F(PictureIn, DroppedFiles)
{
    Probe::setAttr(window, 2, 2, ia4);
    {
        test::MessageBoxWatcher boxes;
        EXPECT_TRUE(dropText("a shopping list")) << "text may hold a digit text";
        EXPECT_EQ(boxes.seen(), 1) << "text without one is said to hold none";
    }
    ASSERT_NO_FATAL_FAILURE(activate());
    EXPECT_EQ(painted(), (Cells{{2, 2}})) << "text without one changes nothing";
    ASSERT_TRUE(drop(pngFile("face.png", picture(8, 8, [](int x, int y) { return x == y; }))));
    EXPECT_EQ(size(), QSize(8, 8));
    EXPECT_EQ(painted().size(), 8u);
    // One undo takes back size and cells together, down to the cell set at the start.
    undo();
    EXPECT_EQ(size(), QSize(50, 8));
    EXPECT_EQ(painted(), (Cells{{2, 2}}));
}

// Any local file is accepted while it is dragged, since nothing may look into
// it then; what it holds is found out after the drop.
TEST_F(PictureIn, WhatCannotBeReadShowsOneBoxOverTheWindowAndChangesNothing)
{
    // The same bytes come in as a dropped file, as pasted data and as dropped data, so the second
    // line of the message stays the same and the first says where they came from.
    const QByteArray broken = test::pngClaiming(4, 4);
    struct Row {
        const char* name;
        // Tells whether the drag was accepted. A paste has nothing that could refuse it, so those
        // rows return true.
        std::function<bool()> bring;
        const char* text;
    };
    const Row rows[] = {
        {"a broken file dropped", [&] { return drop(file("broken.png", broken)); },
         "「broken.png」を画像として読み込めません。\n画像データを読み込めません。"},
        {"text named like a picture, dropped",
         [&] { return drop(file("notes.png", "a shopping list")); },
         "「notes.png」を画像として読み込めません。\nサポートされていない画像形式です。"},
        {"a missing file pasted by URL",
         [&] {
             setClipboardUrls({QUrl::fromLocalFile(QDir(folder.path()).filePath("gone.png"))});
             paste();
             return true;
         },
         "「gone.png」を画像として読み込めません。\nファイルが見つかりません。"},
        {"a FIFO pasted by URL",
         [&] {
             const QString fifo = QDir(folder.path()).filePath("fifo.png");
             // Opening a FIFO for reading normally waits for a writer, and none comes here; a
             // reader that treated it like any file would hang instead of showing the box.
             EXPECT_EQ(mkfifo(fifo.toStdString().c_str(), 0600), 0);
             setClipboardUrls({QUrl::fromLocalFile(fifo)});
             paste();
             return true;
         },
         "「fifo.png」を画像として読み込めません。\n通常のファイルではありません。"},
        {"broken image data pasted",
         [&] {
             auto* data = new QMimeData;
             data->setData("image/png", broken);
             QGuiApplication::clipboard()->setMimeData(data);
             paste();
             return true;
         },
         "クリップボードの内容を画像として読み込めません。\n画像データを読み込めません。"},
        {"broken image data dropped",
         [&] {
             QMimeData data;
             data.setData("image/png", broken);
             return dropData(data);
         },
         "ドロップしたデータを画像として読み込めません。\n画像データを読み込めません。"},
    };
    // Set once for all the rows: as none may change anything, the same single cell has to be found
    // after each.
    Probe::setAttr(window, 1, 1, ia8);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The box before took the activation, and the keys with it.
        ASSERT_NO_FATAL_FAILURE(activate());
        test::MessageBoxWatcher boxes;
        ASSERT_TRUE(row.bring());
        // An ASSERT, since the first box is indexed below. Two boxes for one failure would be
        // wrong as well.
        ASSERT_EQ(boxes.seen(), 1);
        EXPECT_TRUE(test::isErrorBox(boxes.boxes()[0], row.text));
        const QPoint offCentre = boxes.boxes()[0].frame.center() - window.frameGeometry().center();
        // Centres are whole pixels, so odd and even sizes can put them one pixel apart in each
        // direction, two in all.
        EXPECT_LE(offCentre.manhattanLength(), 2) << "not centred over the window";
        EXPECT_EQ(size(), QSize(50, 8));
        EXPECT_EQ(painted(), (Cells{{1, 1}}));
    }
}

// What Ctrl+V takes: a picture or file before text, also in a size field.
TEST_F(PictureIn, ThePasteRuleInAndOutOfASizeField)
{
    // As a file manager copies a file: its URL and its path as text.
    const auto copiedFile = [&](int width) {
        // The width is captured by value: the returned function runs in the loop below, long after
        // the parameter is gone.
        return [this, width] {
            const QString path = pngFile(QStringLiteral("copied%1.png").arg(width),
                                         picture(width, 3, [](int x, int) { return x == 0; }));
            auto* data = new QMimeData;
            data->setUrls({QUrl::fromLocalFile(path)});
            data->setText(path);
            QGuiApplication::clipboard()->setMimeData(data);
        };
    };
    const auto text = [] { QGuiApplication::clipboard()->setText(QStringLiteral("12")); };
    struct Row {
        const char* name;
        std::function<void()> copy;
        bool inField;
        QSize size;
        // Said to hold no digit block.
        int boxes = 0;
    };
    // The rows build on each other. The height of 3 comes from the copied pictures and lasts to
    // the end, the text outside a field leaves 5 by 3 as it was, and the 12 in the field changes
    // the width alone. The two files differ in width, so a paste that did nothing would show.
    const Row rows[] = {
        {"a copied file in a field", copiedFile(4), true, {4, 3}},
        {"a copied file outside", copiedFile(5), false, {5, 3}},
        {"text alone outside", text, false, {5, 3}, 1},
        {"text alone in a field", text, true, {12, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(activate());
        row.copy();
        if (row.inField) {
            window.seWidth->lineEdit()->setFocus();
            window.seWidth->lineEdit()->selectAll();
        } else {
            window.btnClear->setFocus();
        }
        test::MessageBoxWatcher boxes;
        paste();
        EXPECT_EQ(boxes.seen(), row.boxes);
        EXPECT_EQ(size(), row.size);
        EXPECT_EQ(fields(), row.size);
    }
}

// A slow decoder, held at a gate until the test lets it go; it notes what it
// was given.
class Gate {
public:
    std::function<DecodedPicture(const PictureOffer&)> decoder()
    {
        // Holds a pointer to the gate, so the gate has to outlive any decoding that uses the
        // function.
        return [this](const PictureOffer& offer) {
            std::unique_lock lock(m_mutex);
            // Noted before the wait, so that reached() can report a decoder that is still held. An
            // offer without files adds an empty entry and counts too.
            m_seen.push_back(offer.kind == PictureOffer::Files ? offer.paths.value(0) : QString());
            m_changed.notify_all();
            // The wait gives up the mutex, which lets open() and reached() take it. Once open, the
            // gate stays open, and decodings that come later pass straight through.
            m_changed.wait(lock, [&] { return m_open; });
            // The real decoding runs without the lock, so seen() and reached() aren't held up by
            // it.
            lock.unlock();
            return decodePicture(offer);
        };
    }
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Until the decoder has been given `count` pictures.
    bool reached(qsizetype count)
    {
        std::unique_lock lock(m_mutex);
        // The limit turns a decoder that is never called into a failed check instead of a test
        // that hangs.
        return m_changed.wait_for(lock, std::chrono::seconds(20),
                                  [&] { return m_seen.size() >= count; });
    }
    QStringList seen()
    {
        const std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    // Guards the flag and the list, which the decoding thread and the test's thread both use.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    QStringList m_seen;
};

class SlowPictureIn : public PictureIn {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PictureIn::SetUp());
        // After the base set-up, once the window is active, and before a test can paste.
        Probe::decodeWith(window, gate.decoder());
    }
    void TearDown() override
    {
        // A test that fails early may leave the decoder held. The gate is opened first, or the
        // wait for the import would not end, and the window is torn down only after the decoding
        // has let go of the gate.
        gate.open();
        waitForImport();
        PictureIn::TearDown();
    }
    void pasteFile(const QString& name, int width)
    {
        setClipboardUrls({QUrl::fromLocalFile(
            pngFile(name, picture(width, 2, [](int x, int) { return x == 0; })))});
        // Sends the key and returns at once, unlike paste(): waiting for the import here would
        // mean waiting at the closed gate.
        key(QKeySequence::Paste);
    }
    Gate gate;
};

// The window goes on answering while a picture decodes; one that arrives
// during a stroke waits for its end and is a step of its own.
TEST_F(SlowPictureIn, APictureThatArrivesDuringAStrokeWaitsForItsEnd)
{
    // 8 is the digit at the time of the paste and 4 the one chosen while it decodes, so the digit
    // found in the cells at the end tells which moment counts.
    QTest::mouseClick(window.pnNumber8, Qt::LeftButton);
    pasteFile("slow.png", 3);
    // From here on the decoder is known to be held, and what follows happens during the decoding.
    ASSERT_TRUE(gate.reached(1));
    QTest::mouseClick(window.pnNumber4, Qt::LeftButton);
    QWindow* handle = window.windowHandle();
    const auto at
        = [&](int x, int y) { return window.imgSrc->mapTo(&window, test::cellCentre(x, y)); };
    QTest::mousePress(handle, Qt::LeftButton, {}, at(10, 1));
    QTest::mouseMove(handle, at(11, 1));
    EXPECT_EQ(Probe::getAttr(window, 11, 1), ia4) << "the stroke paints while the picture decodes";
    gate.open();
    // The wait keeps the event loop running, so the decoded picture can reach the window, where it
    // is kept back until the button is released.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Probe::pictureWaiting(window); }, 20000));
    QTest::mouseMove(handle, at(12, 1));
    EXPECT_EQ(size(), QSize(50, 8)) << "taken in during the stroke";
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at(12, 1));
    // Checked straight after the release, with no further wait: the end of the stroke is what
    // takes the picture in.
    ASSERT_EQ(size(), QSize(3, 2));
    EXPECT_EQ(painted(), (Cells{{0, 0}, {0, 1}}));
    EXPECT_EQ(Probe::getAttr(window, 0, 0), ia4) << "the palette's digit as it is when taken in";
    // The picture is the later of two steps. The first undo takes it back and shows the three
    // cells of the stroke, the second takes back the stroke.
    undo();
    EXPECT_EQ(size(), QSize(50, 8));
    EXPECT_EQ(painted(), (Cells{{10, 1}, {11, 1}, {12, 1}}));
    undo();
    EXPECT_EQ(painted(), Cells{});
}

// Of the pastes that come while one decodes, only the newest is decoded, and
// only its picture is taken in.
TEST_F(SlowPictureIn, ANewerPasteOvertakesTheOneDecoding)
{
    pasteFile("first.png", 3);
    // The first file has to be in the decoder before the others come, otherwise it might be
    // overtaken while still waiting and never be seen by the gate.
    ASSERT_TRUE(gate.reached(1));
    pasteFile("second.png", 5);
    pasteFile("third.png", 7);
    gate.open();
    waitForImport();
    // The widths 3, 5 and 7 tell the pictures apart.
    EXPECT_EQ(size(), QSize(7, 2));
    QStringList names;
    for (const QString& path : gate.seen())
        names << QFileInfo(path).fileName();
    EXPECT_EQ(names, (QStringList{"first.png", "third.png"}));
    undo();
    EXPECT_EQ(size(), QSize(50, 8)) << "the thrown-away pictures left no step";
}

TEST_F(SlowPictureIn, TheBusyPointerShowsWhileAPictureDecodes)
{
    window.btnClear->setFocus();
    pasteFile("slow.png", 3);
    const auto busy = [] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor != nullptr && cursor->shape() == Qt::BusyCursor;
    };
    // The pointer doesn't change with the key itself but some time later, while the gate keeps the
    // decoding going.
    EXPECT_FALSE(busy()) << "at once";
    EXPECT_TRUE(QTest::qWaitFor(busy, 5000));
    gate.open();
    waitForImport();
    // Qt stacks override cursors, so a null pointer here means that every one set has been taken
    // back.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A decoding that goes on until its job is cancelled, as a huge file's would;
// cancelled, it still hands back its picture, which must then be thrown away.
class EndlessPictureIn : public PictureIn {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PictureIn::SetUp());
        Probe::decodeWith(
            window,
            TDecodePicture([this](const PictureOffer& offer, const std::atomic<bool>& cancelled) {
                // Only the file with this name runs on; whatever is pasted after it is decoded
                // without delay.
                if (offer.kind == PictureOffer::Files
                    && offer.paths.value(0).endsWith(u"endless.png")) {
                    started = true;
                    // If no cancel comes, the loop ends after 30 seconds with sawCancel still
                    // false, and the test fails rather than hangs.
                    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                    while (!cancelled && std::chrono::steady_clock::now() < until)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    sawCancel = cancelled.load();
                    // Set after sawCancel, so a test that sees ended as true also reads the final
                    // value of sawCancel.
                    ended = true;
                }
                return decodePicture(offer);
            }));
    }
    static bool busy()
    {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor != nullptr && cursor->shape() == Qt::BusyCursor;
    }
    // Atomic because the decoding thread writes them while the test's thread reads and resets
    // them.
    std::atomic<bool> started{false};
    std::atomic<bool> sawCancel{false};
    std::atomic<bool> ended{false};
};

TEST_F(EndlessPictureIn, ANewerPasteEndsTheRunningDecoding)
{
    window.btnClear->setFocus();
    // 9 cells wide, a width no row expects, so a late result that was taken in after all would
    // show in the size.
    const QString endless
        = pngFile("endless.png", picture(9, 2, [](int x, int) { return x == 0; }));
    struct Row {
        const char* name;
        std::function<void()> pasteNewer;
        // What the window holds once the newer paste is in.
        std::function<QSize()> size;
    };
    // The order of the last two rows matters: the digit text is made from what the window holds at
    // that moment, the 7 by 2 picture of the row before, and so comes back as 7 by 2.
    const Row rows[] = {
        {"a picture file",
         [&] {
             setClipboardUrls({QUrl::fromLocalFile(
                 pngFile("newer.png", picture(5, 2, [](int x, int) { return x == 0; })))});
             key(QKeySequence::Paste);
         },
         [] { return QSize(5, 2); }},
        {"image data",
         [&] {
             auto* data = new QMimeData;
             data->setData(QStringLiteral("image/png"),
                           test::encoded(picture(7, 2, [](int x, int) { return x == 1; }), "png"));
             QGuiApplication::clipboard()->setMimeData(data);
             key(QKeySequence::Paste);
         },
         [] { return QSize(7, 2); }},
        {"a digit text",
         [&] {
             QGuiApplication::clipboard()->setText(QString::fromStdString(Probe::makeText(window)));
             key(QKeySequence::Paste);
             EXPECT_FALSE(busy()) << "the busy pointer goes at once";
         },
         [] { return QSize(7, 2); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Nothing is still writing to these flags, as the row before waited for its decoding to
        // end.
        started = sawCancel = ended = false;
        setClipboardUrls({QUrl::fromLocalFile(endless)});
        key(QKeySequence::Paste);
        // Waits for both: the decoder is in its loop and the pointer shows it, so the newer paste
        // surely meets a decoding under way.
        ASSERT_TRUE(QTest::qWaitFor([&] { return started.load() && busy(); }, 10000));
        row.pasteNewer();
        // The size is settled only when the old decoding has returned its picture and no import is
        // left that could still change it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended && !Probe::importing(window); }, 10000));
        EXPECT_TRUE(sawCancel) << "the newer paste cancelled the running decoding";
        EXPECT_EQ(size(), row.size());
    }
}

// Where the memory runs out in the decoder, the box names what was being read.
TEST_F(PictureIn, MemoryRunningOutWhileAFileIsReadNamesTheFile)
{
    window.btnClear->setFocus();
    // The file is small and whole; the exception alone plays the part of the exhausted memory. It
    // has to be caught around the decoding and turned into a box, as one that left a thread
    // uncaught would end the program.
    Probe::decodeWith(window,
                      [](const PictureOffer&) -> DecodedPicture { throw std::bad_alloc(); });
    setClipboardUrls({QUrl::fromLocalFile(
        pngFile("huge.png", picture(3, 2, [](int x, int) { return x == 0; })))});
    test::MessageBoxWatcher boxes;
    paste();
    ASSERT_EQ(boxes.seen(), 1);
    EXPECT_TRUE(test::isErrorBox(
        boxes.boxes()[0],
        "「huge.png」を画像として読み込めません。\n画像を読み込むためのメモリーが足りません。"));
}

// A drag is decided by what it carries: no file is opened while it goes on,
// however many it names, a FIFO among them.
TEST_F(PictureIn, ADragOpensNoFile)
{
    const QString fifo = QDir(folder.path()).filePath("fifo.png");
    ASSERT_EQ(mkfifo(fifo.toStdString().c_str(), 0600), 0);
    // The FIFO comes first and is followed by 20000 names, of which only 0.png is ever written.
    // That makes it the second entry.
    QList<QUrl> urls{QUrl::fromLocalFile(fifo)};
    for (int i = 0; i < 20000; ++i)
        urls << QUrl::fromLocalFile(QDir(folder.path()).filePath(QStringLiteral("%1.png").arg(i)));
    pngFile("0.png", picture(2, 2, [](int x, int y) { return x == y; }));
    // Non-blocking, so a read without events fails at once, and opened() gives false instead of
    // waiting.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Watching the folder reports the opening of files in it. The watch begins after 0.png is
    // written, since saving it would count as an opening.
    ASSERT_GE(inotify_add_watch(watch, folder.path().toLocal8Bit().constData(), IN_OPEN), 0);
    const auto opened = [&] {
        alignas(inotify_event) char events[4096];
        return read(watch, events, sizeof events) > 0;
    };
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(window.imgSrc, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Twenty moves, each of which has to be accepted again, without a file being opened to decide
    // it.
    for (int x = 6; x < 26; ++x) {
        QDragMoveEvent over(QPoint(x, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window.imgSrc, &over);
        EXPECT_TRUE(over.isAccepted());
    }
    QDropEvent dropped(QPoint(26, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(window.imgSrc, &dropped);
    // Read before the event loop runs again, so it covers the enter, the moves and the drop
    // handler itself. Files are opened only in the import that follows.
    EXPECT_FALSE(opened()) << "a file was opened on the window's thread";
    test::MessageBoxWatcher boxes;
    QCoreApplication::processEvents();
    waitForImport();
    close(watch);
    // The FIFO and the missing files are passed over without a box, as one file in the list gives
    // a picture.
    EXPECT_EQ(boxes.seen(), 0);
    EXPECT_EQ(size(), QSize(2, 2)) << "the first picture of the first 16 files";
}

TEST_F(PictureIn, PasteInThePreviewMakesOneDigitText)
{
    QTest::mouseClick(window.sbPreview, Qt::LeftButton);
    QGuiApplication::clipboard()->setImage(picture(3, 2, [](int x, int) { return x == 1; }));
    textDrawnBy([&] { paste(); });
    // The paste leaves the preview on; it doesn't switch the window back to the grid.
    EXPECT_TRUE(window.sbPreview->Down());
    EXPECT_EQ(size(), QSize(3, 2));
}

} // namespace
} // namespace korvel
