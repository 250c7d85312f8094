#pragma once

#include "app/UMain.h"
#include "model/DigitText.h"
#include "platform/Clipboard.h"
#include "platform/SpinEdit.h"
#include "tests/support/Digits.h"
#include "tests/support/GridLooks.h"
#include "tests/support/KorvelProbe.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>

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

// Runs action and gives back the digit text it drew in window, rebuilt from the
// generator's state before it; the state after it must be the same, so that the
// action drew exactly one digit text.
inline std::string textDrawnBy(TfrmKorvel& window, const std::function<void()>& action)
{
    const std::uint32_t before = RandomState;
    action();
    const std::uint32_t after = RandomState;
    RandomState = before;
    std::string text = TfrmKorvelProbe::makeText(window);
    EXPECT_EQ(RandomState, after) << "the action drew other than one digit text";
    return text;
}

// Cells by their place, (x, y).
using Cells = std::set<std::pair<int, int>>;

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

    // The keys go where the focus is, as the user's do; to the window where
    // nothing has it.
    void key(const QKeySequence& sequence)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keySequence(target, sequence);
    }

    // A key pressed and let go through the window system, as the user's are.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(window.windowHandle(), key, modifiers);
    }

    // Ctrl+V, and what it took decoded and taken in.
    void pasteAndWait()
    {
        key(QKeySequence::Paste);
        waitForImport();
    }

    // The visible cells that hold anything.
    Cells painted() const
    {
        Cells cells;
        for (std::int32_t x = 0; x < TfrmKorvelProbe::width(window); ++x)
            for (std::int32_t y = 0; y < TfrmKorvelProbe::height(window); ++y)
                if (TfrmKorvelProbe::getAttr(window, x, y) != iaNone)
                    cells.insert({x, y});
        return cells;
    }

    // Until the pastes and drops made so far are decoded and taken in.
    void waitForImport()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !TfrmKorvelProbe::importing(window); }, 20000))
            << "the import did not end";
    }

    std::string textDrawnBy(const std::function<void()>& action)
    {
        return test::textDrawnBy(window, action);
    }

    // The picture's size, and the one the size fields show.
    QSize size() const { return {TfrmKorvelProbe::width(window), TfrmKorvelProbe::height(window)}; }
    QSize fields() const
    {
        return {window.seWidth->text().toInt(), window.seHeight->text().toInt()};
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
