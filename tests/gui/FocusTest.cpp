#include "model/DigitText.h"
#include "platform/Panel.h"
#include "platform/PushButton.h"
#include "platform/ScrollBox.h"
#include "platform/SpeedButton.h"
#include "platform/SpinEdit.h"
#include "tests/support/GridLooks.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/PixelCheck.h"
#include "tests/support/RecordingClipboard.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace korvel {
namespace {

using Probe = TfrmKorvelProbe;
using test::Cells;

class Focus : public test::WindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(activate());
        replaceClipboard(&copies);
    }

    // A left click at a point of a control, through the window as the user's are.
    void click(QWidget* control, QPoint at)
    {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, control->mapTo(&window, at));
    }

    // Types text over the whole of the height field, which the focus is then in.
    void typeHeight(const QString& text)
    {
        QLineEdit* edit = window.seHeight->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        ASSERT_EQ(QApplication::focusWidget(), edit);
    }

    void showLargePicture()
    {
        Probe::setImageSize(window, 100, 100);
        window.seWidth->setText(QStringLiteral("100"));
        window.seHeight->setText(QStringLiteral("100"));
    }

    QPoint scrolled() const
    {
        return {window.ScrollBox1->horizontalScrollBar()->value(),
                window.ScrollBox1->verticalScrollBar()->value()};
    }

    test::RecordingClipboard copies;
};

// A press where no control takes the keys leaves the size field for the
// picture, its value bounded as leaving bounds it, before the press does its work.
TEST_F(Focus, APressOutsideTheFieldsAndButtonsTakesTheKeysToThePicture)
{
    struct Row {
        const char* name;
        std::function<void()> press;
        // The height the press finds, and the palette digit after it.
        int height;
        TImageAttr attr;
        bool preview = false;
    };
    const Row rows[] = {
        {"a palette panel",
         [&] {
             click(window.pnNumber8, {12, 12});
         },
         100, ia8},
        {"the indicator",
         [&] {
             click(window.pnCurrent, {12, 12});
         },
         100, iaRandom},
        {"the preview toggle",
         [&] {
             click(window.sbPreview, {30, 12});
         },
         100, iaRandom, true},
        {"the tool panel's background",
         [&] {
             click(window.Panel1, {4, 40});
         },
         100, iaRandom},
        {"the grey area beside the picture",
         [&] {
             QWidget* grey = window.ScrollBox1->viewport();
             const QPoint at((window.imgSrc->width() + grey->width()) / 2, grey->height() / 2);
             ASSERT_EQ(grey->childAt(at), nullptr) << "the point is the grey area's own";
             click(grey, at);
         },
         100, iaRandom},
        {"the picture", [&] { click(window.imgSrc, test::cellCentre(3, 3)); }, 100, iaRandom},
        {"Escape", [&] { press(Qt::Key_Escape); }, 100, iaRandom},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(typeHeight(QStringLiteral("489")));
        ASSERT_EQ(size(), QSize(50, 489));
        row.press();
        EXPECT_EQ(QApplication::focusWidget(), window.imgSrc);
        EXPECT_EQ(window.seHeight->text().toStdString(), std::to_string(row.height));
        EXPECT_EQ(size().height(), row.height);
        EXPECT_EQ(Probe::currentAttr(window), row.attr);
        EXPECT_EQ(window.sbPreview->Down(), row.preview);
        press(Qt::Key_8);
        EXPECT_EQ(Probe::currentAttr(window), ia8) << "the palette key reached the palette";
        EXPECT_EQ(window.seHeight->text().toStdString(), std::to_string(row.height));
        if (window.sbPreview->Down())
            QTest::mouseClick(window.sbPreview, Qt::LeftButton);
        QTest::mouseClick(window.pnRandom, Qt::LeftButton);
    }
    EXPECT_EQ(painted(), (Cells{{3, 3}})) << "the press on the picture painted";
}

// A press while the picture holds the mouse goes to the picture wherever it
// is, and Qt then gives the focus to nothing: the field is left all the same.
TEST_F(Focus, APressDuringAStrokeOutsideThePictureLeavesTheField)
{
    QWindow* handle = window.windowHandle();
    const QPoint cell = window.imgSrc->mapTo(&window, test::cellCentre(1, 1));
    QTest::mousePress(handle, Qt::RightButton, {}, cell);
    ASSERT_NO_FATAL_FAILURE(typeHeight(QStringLiteral("150")));
    QWidget* grey = window.ScrollBox1->viewport();
    const QPoint beside = grey->mapTo(&window, QPoint(grey->width() - 2, grey->height() / 2));
    QTest::mousePress(handle, Qt::LeftButton, Qt::KeyboardModifiers(), beside);
    EXPECT_EQ(QApplication::focusWidget(), window.imgSrc);
    EXPECT_EQ(window.seHeight->text(), QStringLiteral("100"));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, beside);
    QTest::mouseRelease(handle, Qt::RightButton, {}, beside);
}

// Enter ends the edit where the focus stays, so the next typed digit is the
// field's again; the size step is one undo.
TEST_F(Focus, EnterInASizeFieldBoundsTheValueAndKeepsTheFocus)
{
    ASSERT_NO_FATAL_FAILURE(typeHeight(QStringLiteral("489")));
    press(Qt::Key_Return);
    EXPECT_EQ(window.seHeight->text(), QStringLiteral("100"));
    EXPECT_EQ(size(), QSize(50, 100));
    EXPECT_EQ(QApplication::focusWidget(), window.seHeight->lineEdit());
    window.seHeight->lineEdit()->selectAll();
    press(Qt::Key_2);
    EXPECT_EQ(window.seHeight->text(), QStringLiteral("2"));
    EXPECT_EQ(Probe::currentAttr(window), iaRandom);
    window.btnClear->setFocus();
    key(QKeySequence::Undo);
    EXPECT_EQ(size(), QSize(50, 100)) << "the typing after Enter was a step of its own";
    key(QKeySequence::Undo);
    EXPECT_EQ(size(), QSize(50, 8));
}

// The keys that stand for the window's controls act with the focus on the
// picture as on a button.
TEST_F(Focus, TheWindowsKeysOnThePicture)
{
    paint({{ia4}});
    struct Row {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Cells painted;
    };
    const Row rows[] = {
        {"Ctrl+I", Qt::Key_I, Qt::ControlModifier, {}},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, {{0, 0}}},
        {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier, {}},
        {"Ctrl+Z again", Qt::Key_Z, Qt::ControlModifier, {{0, 0}}},
        {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        window.imgSrc->setFocus();
        press(row.key, row.modifiers);
        EXPECT_EQ(painted().size() > 1, row.painted.empty()) << "inverted or not";
        if (!row.painted.empty()) {
            EXPECT_EQ(painted(), row.painted);
        }
    }
    replaceClipboard(nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("04\r\n19\r\n\r\n")
                                          + QString::fromUtf8(InstructionLine));
    window.imgSrc->setFocus();
    pasteAndWait();
    EXPECT_EQ(size(), QSize(2, 2)) << "Ctrl+V";
    EXPECT_EQ(QApplication::focusWidget(), window.imgSrc);
}

// The focus coming to the picture by Tab leaves the view where it was; on the
// picture, the scroll keys move it as a scroll box does.
TEST_F(Focus, TabLeavesTheViewAndTheScrollKeysMoveIt)
{
    showLargePicture();
    QScrollBar* down = window.ScrollBox1->verticalScrollBar();
    QScrollBar* across = window.ScrollBox1->horizontalScrollBar();
    ASSERT_GT(down->maximum(), 0);
    ASSERT_GT(across->maximum(), 0);
    down->setValue(down->maximum() / 2);
    across->setValue(across->maximum() / 2);
    const QPoint before = scrolled();
    window.seHeight->lineEdit()->setFocus();
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), window.imgSrc);
    EXPECT_EQ(scrolled(), before) << "Tab into the picture";
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window.btnClear);
    EXPECT_EQ(scrolled(), before) << "Tab out of the picture";

    struct Row {
        const char* name;
        Qt::Key key;
        std::function<bool(QPoint from, QPoint to)> moved;
    };
    const Row rows[] = {
        {"Down", Qt::Key_Down, [](QPoint f, QPoint t) { return t.y() > f.y() && t.x() == f.x(); }},
        {"Up", Qt::Key_Up, [](QPoint f, QPoint t) { return t.y() < f.y() && t.x() == f.x(); }},
        {"Right", Qt::Key_Right,
         [](QPoint f, QPoint t) { return t.x() > f.x() && t.y() == f.y(); }},
        {"Left", Qt::Key_Left, [](QPoint f, QPoint t) { return t.x() < f.x() && t.y() == f.y(); }},
        {"PageDown", Qt::Key_PageDown,
         [down](QPoint f, QPoint t) {
             return t.y() == std::min(down->maximum(), f.y() + down->pageStep());
         }},
        {"PageUp", Qt::Key_PageUp,
         [down](QPoint f, QPoint t) { return t.y() == std::max(0, f.y() - down->pageStep()); }},
        {"End", Qt::Key_End, [down](QPoint, QPoint t) { return t.y() == down->maximum(); }},
        {"Home", Qt::Key_Home, [](QPoint, QPoint t) { return t.y() == 0; }},
    };
    window.imgSrc->setFocus();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QPoint from = scrolled();
        press(row.key);
        EXPECT_TRUE(row.moved(from, scrolled()))
            << "from (" << from.x() << ", " << from.y() << ") to (" << scrolled().x() << ", "
            << scrolled().y() << ")";
    }
    EXPECT_TRUE(painted().empty());
}

// While the picture has the keys its scroll box's border is the highlight
// colour, at the width of the sunken one, so nothing inside it moves.
TEST_F(Focus, TheBorderShowsThePictureHasTheKeys)
{
    ScrollBox* box = window.ScrollBox1;
    const QRect viewport = box->viewport()->geometry();
    const QRgb highlight = box->palette().color(QPalette::Highlight).rgb();
    const auto border = [&](bool focused) {
        const QImage shot = box->grab().toImage();
        const int width = box->frameWidth();
        return test::pixelsMatch(
            shot,
            [&](int x, int y) {
                const bool onBorder = x < width || y < width || x >= shot.width() - width
                    || y >= shot.height() - width;
                return onBorder == focused && onBorder ? highlight : shot.pixel(x, y);
            },
            QRect(0, 0, shot.width(), 1));
    };
    window.btnClear->setFocus();
    EXPECT_FALSE(border(true)) << "a sunken border without the keys";
    const QImage picture = Probe::picture(window);
    window.imgSrc->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(border(true));
    EXPECT_EQ(box->viewport()->geometry(), viewport);
    EXPECT_EQ(window.imgSrc->pos(), QPoint(0, 0));
    EXPECT_EQ(Probe::picture(window), picture);
    window.btnClear->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(border(true)) << "sunken again";
}

// The focus moving, by Tab or a press on a panel, neither ends nor starts a stroke.
TEST_F(Focus, AFocusChangeLeavesTheStrokeAsItIs)
{
    QWindow* handle = window.windowHandle();
    const auto at
        = [&](int x, int y) { return window.imgSrc->mapTo(&window, test::cellCentre(x, y)); };
    QTest::mousePress(handle, Qt::LeftButton, {}, at(1, 1));
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window.btnClear);
    QTest::mouseMove(handle, at(3, 1));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at(3, 1));
    EXPECT_EQ(painted(), (Cells{{1, 1}, {2, 1}, {3, 1}}));
    key(QKeySequence::Undo);
    EXPECT_TRUE(painted().empty()) << "one stroke";
}

// F1 tells what the program is, its keys and its licences, in a modal box that
// Enter and Escape close.
TEST_F(Focus, F1OpensTheAboutBox)
{
    for (Qt::Key closing : {Qt::Key_Escape, Qt::Key_Return}) {
        ASSERT_NO_FATAL_FAILURE(activate());
        window.imgSrc->setFocus();
        bool closed = false;
        test::MessageBoxWatcher boxes([&](QMessageBox& box) {
            QTest::keyClick(&box, closing);
            closed = !box.isVisible();
        });
        press(Qt::Key_F1);
        ASSERT_EQ(boxes.seen(), 1);
        EXPECT_TRUE(closed);
        const test::ShownBox& box = boxes.boxes()[0];
        EXPECT_EQ(box.title.toStdString(), "コルベルジェネレータについて");
        EXPECT_EQ(box.buttons, 1);
        const QString text = box.text;
        for (const char* part : {"コルベルジェネレータ 1.0", "Ctrl+Shift+Z", "F1", "Ctrl+Q", "MIT",
                                 "M+ FONTS", "BSD-3-Clause", "/usr/share/doc/korvel/copyright"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
    }
}

} // namespace
} // namespace korvel
