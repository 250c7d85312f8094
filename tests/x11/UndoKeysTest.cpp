#include "app/UMain.h"
#include "model/DigitText.h"
#include "platform/Image.h"
#include "platform/PushButton.h"
#include "platform/SpinEdit.h"
#include "tests/support/KorvelProbe.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace korvel {
namespace {

using Probe = TfrmKorvelProbe;

// The X11 platform binds the standard keys its own way; the three the README
// names must work there with the focus on a button and in a size field.
TEST(UndoKeys, WorkOnARealXServer)
{
    RandomState = 0;
    ButtonDown = {};
    TfrmKorvel window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWindow* handle = window.windowHandle();
    const QPoint cell = window.imgSrc->mapTo(&window, QPoint(15, 15));
    QTest::mousePress(handle, Qt::LeftButton, {}, cell);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, cell);
    ASSERT_EQ(Probe::getAttr(window, 1, 1), iaRandom);

    for (QWidget* focus : {static_cast<QWidget*>(window.btnClear), static_cast<QWidget*>(window.seWidth)}) {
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

} // namespace
} // namespace korvel
