#include "app/UMain.h"
#include "model/DigitText.h"
#include "platform/AutoScroll.h"
#include "platform/Image.h"
#include "platform/Panel.h"
#include "platform/PushButton.h"
#include "platform/ScrollBox.h"
#include "platform/SpeedButton.h"
#include "platform/SpinEdit.h"
#include "tests/support/GridLooks.h"
#include "tests/support/KorvelProbe.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace korvel {
namespace {

using Probe = TfrmKorvelProbe;

// The X11 platform binds the standard keys its own way; the three the README
// names must work there with the focus on a button and in a size field.
using UndoKeys = test::WindowFixture;

TEST_F(UndoKeys, WorkOnARealXServer)
{
    ASSERT_NO_FATAL_FAILURE(activate());
    QWindow* handle = window.windowHandle();
    const QPoint cell = window.imgSrc->mapTo(&window, test::cellCentre(1, 1));
    QTest::mousePress(handle, Qt::LeftButton, {}, cell);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, cell);
    ASSERT_EQ(Probe::getAttr(window, 1, 1), iaRandom);

    for (QWidget* focus :
         {static_cast<QWidget*>(window.btnClear), static_cast<QWidget*>(window.seWidth)}) {
        focus->setFocus();
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Probe::getAttr(window, 1, 1), iaNone) << "Ctrl+Z";
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(Probe::getAttr(window, 1, 1), iaRandom) << "Ctrl+Shift+Z";
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(Probe::getAttr(window, 1, 1), iaRandom) << "Ctrl+Y";
    }
}

// A picture on the X server's clipboard, pasted with Ctrl+V and taken back.
TEST_F(UndoKeys, PasteOnARealXServer)
{
    ASSERT_NO_FATAL_FAILURE(activate());
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(1, 1, qRgb(0, 0, 0));
    QGuiApplication::clipboard()->setImage(image);
    window.btnClear->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    waitForImport();
    ASSERT_EQ(Probe::width(window), 2);
    EXPECT_EQ(Probe::getAttr(window, 0, 0), iaRandom);
    EXPECT_EQ(Probe::getAttr(window, 1, 0), iaNone);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Probe::width(window), 50);
}

// The palette, preview and copy keys as X11 delivers them, a held key once.
TEST_F(UndoKeys, PaletteAndPreviewKeysOnARealXServer)
{
    ASSERT_NO_FATAL_FAILURE(activate());
    window.btnClear->setFocus();
    QWindow* handle = window.windowHandle();
    QTest::keyClick(handle, Qt::Key_8);
    EXPECT_EQ(Probe::currentAttr(window), ia8);
    QTest::keyClick(handle, Qt::Key_4, Qt::KeypadModifier);
    EXPECT_EQ(Probe::currentAttr(window), ia4);
    QTest::keyClick(handle, Qt::Key_R);
    EXPECT_EQ(Probe::currentAttr(window), iaRandom);
    QTest::simulateEvent(handle, true, Qt::Key_P, {}, QStringLiteral("p"), false);
    QTest::simulateEvent(handle, true, Qt::Key_P, {}, QStringLiteral("p"), true);
    QTest::simulateEvent(handle, false, Qt::Key_P, {}, QStringLiteral("p"), false);
    EXPECT_TRUE(window.sbPreview->Down());
    QTest::keyClick(handle, Qt::Key_P);
    EXPECT_FALSE(window.sbPreview->Down());
    QTest::keyClick(handle, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^([0-9]{50}\r\n){8}\r\n")).match(copied).hasMatch())
        << copied.toStdString();
}

// On a real server the timer does the ticks: a stroke held at the edge scrolls.
TEST_F(UndoKeys, AStrokeAtTheEdgeScrollsOnARealXServer)
{
    ASSERT_NO_FATAL_FAILURE(activate());
    window.resize(300, 200);
    Probe::setImageSize(window, 100, 100);
    QCoreApplication::processEvents();
    QWidget* view = window.ScrollBox1->viewport();
    QScrollBar* down = window.ScrollBox1->verticalScrollBar();
    ASSERT_GT(down->maximum(), 0);
    QWindow* handle = window.windowHandle();
    const QPoint edge = view->mapTo(&window, QPoint(view->width() / 2, view->height() - 3));
    QTest::mousePress(handle, Qt::LeftButton, {},
                      view->mapTo(&window, QPoint(view->width() / 2, 5)));
    QTest::mouseMove(handle, edge);
    EXPECT_TRUE(QTest::qWaitFor([&] { return down->value() >= 30; }, 5000));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, edge);
    const int stopped = down->value();
    QTest::qWait(3 * AutoScroll::IntervalMs);
    EXPECT_EQ(down->value(), stopped) << "scrolled on after the release";
    const QPoint under = window.imgSrc->mapFrom(&window, edge);
    EXPECT_NE(Probe::getAttr(window, under.x() / 10, (under.y() - 10) / 10), iaNone);
}

} // namespace
} // namespace korvel
