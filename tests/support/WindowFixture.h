#pragma once

#include "app/UMain.h"
#include "model/DigitText.h"
#include "platform/Clipboard.h"
#include "tests/support/Digits.h"
#include "tests/support/GridLooks.h"
#include "tests/support/KorvelProbe.h"

#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace korvel::test {

// What a program start leaves in the state that outlives a window: the generator
// at 0, no button flagged down over the picture, the system clipboard.
inline void resetProcessState()
{
    RandomState = 0;
    ButtonDown = {};
    replaceClipboard(nullptr);
}

// Lets go, over window, of every button that QTest or Qt still holds down, so that
// the next press is a press of its own and no double click.
inline void releaseMouseButtons(QWindow* window)
{
    const Qt::MouseButtons held = QTestPrivate::qtestMouseButtons | QGuiApplication::mouseButtons();
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        if (held.testFlag(button))
            QTest::mouseRelease(window, button);
    }
}

// The main window, shown and exposed, made on a process as a program start leaves
// it whichever cases ran before in the same process; each case ends with no mouse
// button held and the system clipboard back.
class WindowFixture : public testing::Test {
protected:
    void SetUp() override
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void TearDown() override
    {
        if (QWindow* handle = window.windowHandle())
            releaseMouseButtons(handle);
        replaceClipboard(nullptr);
    }

    // For cases that need the keyboard.
    void activate()
    {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // What the grid view must show of the cells as they are now.
    std::function<QRgb(int, int)> gridView() const
    {
        return gridViewOf(TfrmKorvelProbe::data(window));
    }

    void paint(const AttrRows& rows)
    {
        for (std::int32_t y = 0; y < std::ssize(rows); ++y)
            for (std::int32_t x = 0; x < std::ssize(rows[y]); ++x)
                TfrmKorvelProbe::setAttr(window, x, y, rows[y][x]);
    }

private:
    struct ProcessStart {
        ProcessStart() { resetProcessState(); }
    };
    // Before the window, which must find the state as a program start leaves it.
    ProcessStart m_start;

protected:
    TfrmKorvel window;
};

} // namespace korvel::test
