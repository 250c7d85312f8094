#include "platform/DropTarget.h"
#include "platform/ImageImport.h"
#include "platform/Panel.h"
#include "platform/PushButton.h"
#include "platform/SpeedButton.h"
#include "platform/SpinEdit.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/PixelCheck.h"
#include "tests/support/WindowFixture.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <utility>

namespace korvel {
namespace {

using Probe = TfrmKorvelProbe;
using Cells = std::set<std::pair<int, int>>;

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

    void paste() { key(QKeySequence::Paste); }
    void undo() { key(QKeySequence::Undo); }

    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(folder.path()).filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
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
        auto data = std::make_unique<QMimeData>();
        data->setUrls({QUrl::fromLocalFile(path)});
        const QPoint at(5, 5);
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(window.imgSrc, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(window.imgSrc, &dropped);
        // The drop is reported once it has returned.
        QCoreApplication::processEvents();
        return true;
    }

    Cells painted() const
    {
        Cells cells;
        for (std::int32_t x = 0; x < Probe::width(window); ++x)
            for (std::int32_t y = 0; y < Probe::height(window); ++y)
                if (Probe::getAttr(window, x, y) != iaNone)
                    cells.insert({x, y});
        return cells;
    }
    QTemporaryDir folder;
};

TEST_F(PictureIn, PastedPictureBecomesTheCells)
{
    struct Row {
        const char* name;
        QImage image;
        QSize cells;
        std::function<bool(int, int)> paintedAt;
    };
    QImage transparent(6, 4, QImage::Format_ARGB32);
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
        {"larger, scaled to fit",
         picture(300, 150, [](int x, int) { return x < 150; }),
         {100, 50},
         [](int x, int) { return x < 50; }},
        {"transparent around a dark shape",
         transparent,
         {6, 4},
         [](int x, int y) { return y == 2 && x >= 1 && x <= 3; }},
        {"one colour",
         picture(5, 5, [](int, int) { return true; }),
         {5, 5},
         [](int, int) { return false; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QGuiApplication::clipboard()->setImage(row.image);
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

// Every cell, hidden ones too, gives way to the picture, which takes the
// palette's attribute; one undo brings back the picture and the size before it.
TEST_F(PictureIn, PasteReplacesEveryCellAndIsOneStep)
{
    QTest::mouseClick(window.pnNumber6, Qt::LeftButton);
    Probe::setImageSize(window, 50, 8);
    Probe::setAttr(window, 40, 6, ia9);
    window.seWidth->setText(QStringLiteral("5"));
    window.btnCopy->setFocus();
    QGuiApplication::clipboard()->setImage(picture(2, 2, [](int x, int y) { return x == y; }));
    paste();
    EXPECT_EQ(Probe::getAttr(window, 0, 0), ia6);
    Probe::setImageSize(window, 50, 8);
    EXPECT_EQ(Probe::getAttr(window, 40, 6), iaNone) << "a hidden cell outlived the paste";
    Probe::setImageSize(window, 2, 2);
    undo();
    EXPECT_EQ(size(), QSize(5, 8));
    EXPECT_EQ(fields(), QSize(5, 8));
    EXPECT_EQ(Probe::data(window)[40][6], ia9);
    undo();
    EXPECT_EQ(size(), QSize(50, 8));
    EXPECT_EQ(Probe::getAttr(window, 40, 6), ia9);
}

TEST_F(PictureIn, NothingToPasteOrNotNow)
{
    Probe::setAttr(window, 1, 1, ia8);
    QGuiApplication::clipboard()->setText(QStringLiteral("not a picture"));
    paste();
    EXPECT_EQ(size(), QSize(50, 8));
    EXPECT_EQ(painted(), (Cells{{1, 1}}));

    QGuiApplication::clipboard()->setImage(picture(2, 2, [](int, int) { return true; }));
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {},
                      window.imgSrc->mapTo(&window, QPoint(25, 5)));
    paste();
    EXPECT_EQ(size(), QSize(50, 8)) << "a paste during a stroke";
}

TEST_F(PictureIn, FileUrlOnTheClipboard)
{
    auto* data = new QMimeData;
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
    paste();
    EXPECT_EQ(window.seWidth->text(), QStringLiteral("12"));
    EXPECT_EQ(size(), QSize(12, 8));
    QGuiApplication::clipboard()->setImage(picture(3, 3, [](int x, int) { return x == 1; }));
    paste();
    EXPECT_EQ(size(), QSize(3, 3));
    EXPECT_EQ(window.seWidth->text(), QStringLiteral("3"));
}

TEST_F(PictureIn, DroppedFiles)
{
    EXPECT_FALSE(drop(file("notes.txt", "a shopping list")));
    EXPECT_FALSE(drop(file("notes.png", "a shopping list"))) << "a name is no picture";

    Probe::setAttr(window, 2, 2, ia4);
    ASSERT_TRUE(drop(pngFile("face.png", picture(8, 8, [](int x, int y) { return x == y; }))));
    EXPECT_EQ(size(), QSize(8, 8));
    EXPECT_EQ(painted().size(), 8u);
    undo();
    EXPECT_EQ(size(), QSize(50, 8));
    EXPECT_EQ(painted(), (Cells{{2, 2}}));
}

TEST_F(PictureIn, UndecodableFileShowsOneBoxAfterTheDropAndChangesNothing)
{
    QByteArray broken;
    QBuffer buffer(&broken);
    buffer.open(QIODevice::WriteOnly);
    picture(20, 20, [](int, int) { return true; }).save(&buffer, "PNG");
    broken.truncate(40);
    const QString path = file("broken.png", broken);
    Probe::setAttr(window, 1, 1, ia8);
    test::MessageBoxWatcher boxes;
    ASSERT_TRUE(drop(path));
    ASSERT_EQ(boxes.seen(), 1);
    const std::string text = boxes.boxes()[0].text.toStdString();
    const std::string cannotRead = "broken.png を画像として読み込めません。\n";
    EXPECT_TRUE(text.starts_with(cannotRead)) << text;
    EXPECT_GT(text.size(), cannotRead.size()) << "no reason given";
    // Its title, icon and button; its text is checked above.
    EXPECT_TRUE(test::isErrorBox(boxes.boxes()[0], text));
    EXPECT_EQ(size(), QSize(50, 8));
    EXPECT_EQ(painted(), (Cells{{1, 1}}));
}

TEST_F(PictureIn, PasteInThePreviewMakesOneDigitText)
{
    QTest::mouseClick(window.sbPreview, Qt::LeftButton);
    QGuiApplication::clipboard()->setImage(picture(3, 2, [](int x, int) { return x == 1; }));
    textDrawnBy([&] { paste(); });
    EXPECT_TRUE(window.sbPreview->Down());
    EXPECT_EQ(size(), QSize(3, 2));
}

} // namespace
} // namespace korvel
