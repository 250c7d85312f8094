/*
 * Drives the main window with simulated keys and mouse strokes, and with a close request sent over
 * a second X connection, then reads the outcome back through the probe, the widgets and the
 * clipboard. GoogleTest builds a fresh fixture for each test, so a test relies only on its own
 * earlier steps. The tests that use keys or the mouse activate the window first, because key
 * handling depends on which widget has the focus.
 */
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
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/WindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace korvel {
namespace {

using Probe = TfrmKorvelProbe;

// The X11 platform binds the standard keys its own way; the three the README
// names must work there with the focus on a button and in a size field.
using UndoKeys = test::WindowFixture;

TEST_F(UndoKeys, WorkOnARealXServer)
{
    // A fatal assertion inside a helper returns only from that helper; this wrapper ends the test
    // too.
    ASSERT_NO_FATAL_FAILURE(activate());
    QWindow* handle = window.windowHandle();
    const QPoint cell = window.imgSrc->mapTo(&window, test::cellCentre(1, 1));
    QTest::mousePress(handle, Qt::LeftButton, {}, cell);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, cell);
    // The loop below needs this painted cell as the one step to undo.
    ASSERT_EQ(Probe::getAttr(window, 1, 1), iaRandom);

    // Each pass ends with the cell painted again, so the second widget starts from the same state
    // as the first.
    for (QWidget* focus :
         {static_cast<QWidget*>(window.btnClear), static_cast<QWidget*>(window.seWidth)}) {
        focus->setFocus();
        // The widget that really holds the focus is asked for, since a composite control may pass
        // it to a child. It is null when no widget has the focus.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Probe::getAttr(window, 1, 1), iaNone) << "Ctrl+Z";
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(Probe::getAttr(window, 1, 1), iaRandom) << "Ctrl+Shift+Z";
        // Undoes once more so that Ctrl+Y has something to redo; otherwise the cell would already
        // be iaRandom and the check would prove nothing.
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
    // Black on one diagonal and white elsewhere: (0, 0) must come in as iaRandom and (1, 0) as
    // iaNone.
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
    // Undo brings back the size as well as the cells: 50 columns before the paste, 2 after it.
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
    // The same kind of digit key, marked as coming from the numeric keypad.
    QTest::keyClick(handle, Qt::Key_4, Qt::KeypadModifier);
    EXPECT_EQ(Probe::currentAttr(window), ia4);
    QTest::keyClick(handle, Qt::Key_R);
    EXPECT_EQ(Probe::currentAttr(window), iaRandom);
    // Press, auto-repeated press, release. Were the repeat to count, the button would toggle twice
    // and end up raised.
    QTest::simulateEvent(handle, true, Qt::Key_P, {}, QStringLiteral("p"), false);
    QTest::simulateEvent(handle, true, Qt::Key_P, {}, QStringLiteral("p"), true);
    QTest::simulateEvent(handle, false, Qt::Key_P, {}, QStringLiteral("p"), false);
    EXPECT_TRUE(window.sbPreview->Down());
    QTest::keyClick(handle, Qt::Key_P);
    EXPECT_FALSE(window.sbPreview->Down());
    QTest::keyClick(handle, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    // Eight rows of 50 digits, each ended by CR LF, then an empty line: 8 * 52 + 2 = 418
    // characters.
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
    // Lets pending resize and layout events run before the scroll bar's range is read.
    QCoreApplication::processEvents();
    QWidget* view = window.ScrollBox1->viewport();
    QScrollBar* down = window.ScrollBox1->verticalScrollBar();
    ASSERT_GT(down->maximum(), 0);
    QWindow* handle = window.windowHandle();
    // Three pixels above the bottom of the viewport, so the pointer stays inside it while at the
    // edge.
    const QPoint edge = view->mapTo(&window, QPoint(view->width() / 2, view->height() - 3));
    QTest::mousePress(handle, Qt::LeftButton, {},
                      view->mapTo(&window, QPoint(view->width() / 2, 5)));
    // The only move sent. Further scrolling has to come from the timer, which runs while qWaitFor
    // spins the event loop.
    QTest::mouseMove(handle, edge);
    EXPECT_TRUE(QTest::qWaitFor([&] { return down->value() >= 30; }, 5000));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, edge);
    const int stopped = down->value();
    // Three timer periods give a timer left running the chance to show itself.
    QTest::qWait(3 * AutoScroll::IntervalMs);
    EXPECT_EQ(down->value(), stopped) << "scrolled on after the release";
    // Mapped after the scrolling, so it names the cell now under the pointer. With under at (155,
    // 215), the column is 155 / 10 = 15 and the row (215 - 10) / 10 = 20.
    const QPoint under = window.imgSrc->mapFrom(&window, edge);
    EXPECT_NE(Probe::getAttr(window, under.x() / 10, (under.y() - 10) / 10), iaNone);
}

// What a window manager sends when its close button is clicked.
void sendDeleteWindow(const QWidget& window)
{
    // A null display name means the one in DISPLAY, so the request comes from a separate client of
    // the same server.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        // A failed lookup gives 0, the null atom. The reply belongs to the caller and free accepts
        // null.
        const xcb_atom_t value = reply ? reply->atom : 0;
        std::free(reply);
        return value;
    };
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    // The data is read as 32-bit items: the protocol atom first, then the timestamp.
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window.winId());
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers to the client that created the window, whatever
    // events it selected. The result is null on success.
    xcb_generic_error_t* error = xcb_request_check(
        connection,
        xcb_send_event_checked(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char*>(&message)));
    // Checked, so that the server has taken the event before the connection goes.
    EXPECT_EQ(error, nullptr) << "X error " << (error ? int(error->error_code) : 0);
    std::free(error);
    xcb_disconnect(connection);
}

// The window manager's close asks before a painted picture that no copy holds
// is lost, and closes once told to.
TEST_F(UndoKeys, CloseOnARealXServerAsksFirst)
{
    Probe::setAttr(window, 2, 2, ia8);
    // Cancelling comes first, because the window must still be open to receive the second request.
    for (const char* answer : {"キャンセル", "閉じる"}) {
        SCOPED_TRACE(answer);
        // A new watcher for each pass starts its count afresh, so exactly one box is expected each
        // time. The button is found by its caption.
        test::MessageBoxWatcher boxes([answer](QMessageBox& box) {
            for (QAbstractButton* button : box.buttons())
                if (button->text().toStdString() == answer)
                    button->click();
        });
        sendDeleteWindow(window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.seen() == 1; }, 5000));
        // Leaves the event loop time to act on the answer before visibility is read.
        QTest::qWait(50);
        EXPECT_EQ(window.isVisible(), std::string(answer) == "キャンセル");
    }
}

} // namespace
} // namespace korvel
