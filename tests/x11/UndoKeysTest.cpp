#include "app/UMain.h"
#include "model/DigitText.h"
#include "platform/Image.h"
#include "platform/PushButton.h"
#include "platform/SpinEdit.h"
#include "tests/support/GridLooks.h"
#include "tests/support/KorvelProbe.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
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

} // namespace
} // namespace korvel
