#include "app/UMain.h"
#include "model/DigitText.h"
#include "platform/Bevel.h"
#include "platform/Clipboard.h"
#include "platform/Panel.h"
#include "platform/ScrollBox.h"
#include "platform/SpeedButton.h"
#include "platform/SpinEdit.h"
#include "tests/support/GridLooks.h"
#include "tests/support/KorvelProbe.h"
#include "tests/support/RecordingClipboard.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/XTestInput.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {
namespace {

using Probe = TfrmKorvelProbe;
using test::Cells;

// Long enough for a loaded machine running many servers side by side; a state
// reached at all is reached well within it.
constexpr int Patience = 10000;

bool waitFor(const std::function<bool()>& reached)
{
    return QTest::qWaitFor(reached, Patience);
}

// A tooltip shows where the pointer rests, in a window of its own over the
// controls; the next click could land on one left by the last.
class NoToolTips : public QObject {
public:
    NoToolTips() { qApp->installEventFilter(this); }
    ~NoToolTips() override { qApp->removeEventFilter(this); }

private:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ToolTip; }
};

// The user's hands: clicks and keys through the X server, on a connection of
// their own, to the window that has the server's keyboard focus.
class Hands {
public:
    Hands()
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_input(m_connection)
    {
    }
    ~Hands() { xcb_disconnect(m_connection); }
    Hands(const Hands&) = delete;
    Hands& operator=(const Hands&) = delete;

    // Why no input can be given, if it cannot.
    std::optional<std::string> missing() const
    {
        if (xcb_connection_has_error(m_connection))
            return "no connection to the X server";
        if (!m_input.hasXTest())
            return "the X server has no XTEST extension";
        if (!m_input.hasKeyboardMapping())
            return "the X server's keyboard mapping could not be read";
        return std::nullopt;
    }

    // A left click at a point of a control, where the server shows it; the
    // point must be the control's own, not a child's over it.
    void click(const QWidget& control, QPoint at)
    {
        const QWidget& window = *control.window();
        const QPoint inWindow = control.mapTo(&window, at);
        ASSERT_EQ(window.childAt(inWindow), &control) << "another control lies over the point";
        const qreal scale = window.devicePixelRatioF();
        xcb_translate_coordinates_reply_t* onScreen = xcb_translate_coordinates_reply(
            m_connection,
            xcb_translate_coordinates(
                m_connection, static_cast<xcb_window_t>(window.winId()),
                xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root,
                static_cast<std::int16_t>(std::lround(inWindow.x() * scale)),
                static_cast<std::int16_t>(std::lround(inWindow.y() * scale))),
            nullptr);
        ASSERT_NE(onScreen, nullptr) << "the window is not on the server";
        m_input.move(onScreen->dst_x, onScreen->dst_y);
        std::free(onScreen);
        m_input.press();
        m_input.release();
        xcb_flush(m_connection);
    }

    // A key pressed and let go with the modifiers held, as keysyms. Qt on X11
    // takes a release and a press of the same key at the same millisecond of
    // the server's clock for the key's own repeat, and no hand presses a key
    // again that fast; so each press comes a little after the input before it.
    void key(xcb_keysym_t keysym, const std::vector<xcb_keysym_t>& modifiers = {})
    {
        constexpr std::uint32_t gap = 2;
        std::vector<xcb_keycode_t> held;
        for (xcb_keysym_t modifier : modifiers) {
            const std::optional<xcb_keycode_t> code = keycode(modifier);
            ASSERT_TRUE(code);
            held.push_back(*code);
        }
        const std::optional<xcb_keycode_t> code = keycode(keysym);
        ASSERT_TRUE(code);
        for (xcb_keycode_t modifier : held)
            m_input.keyDown(modifier, gap);
        m_input.keyDown(*code, gap);
        m_input.keyUp(*code);
        for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier)
            m_input.keyUp(*modifier);
        xcb_flush(m_connection);
    }

    // Digits and small letters, one key each.
    void type(std::string_view text)
    {
        for (char c : text)
            ASSERT_NO_FATAL_FAILURE(key(static_cast<unsigned char>(c)));
    }

private:
    std::optional<xcb_keycode_t> keycode(xcb_keysym_t keysym) const
    {
        const std::optional<xcb_keycode_t> code = m_input.keycode(keysym);
        EXPECT_TRUE(code) << "no key of the server's keyboard gives keysym 0x" << std::hex
                          << keysym;
        return code;
    }

    xcb_connection_t* m_connection;
    test::XTestInput m_input;
};

// Each window is made on a process as a program start leaves it, shown and
// given the server's keyboard focus; the copies go to a recorder.
class FocusByRealInput : public testing::Test {
protected:
    void SetUp() override
    {
        if (const std::optional<std::string> why = hands.missing())
            FAIL() << *why;
    }

    void TearDown() override { replaceClipboard(nullptr); }

    // A new window in place of the last.
    void open()
    {
        shown.reset();
        test::resetProcessState();
        shown = std::make_unique<TfrmKorvel>();
        replaceClipboard(&copies);
        shown->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.get()));
        shown->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(shown.get(), Patience));
    }

    static Cells painted(const TfrmKorvel& window)
    {
        Cells cells;
        for (std::int32_t x = 0; x < Probe::width(window); ++x)
            for (std::int32_t y = 0; y < Probe::height(window); ++y)
                if (Probe::getAttr(window, x, y) != iaNone)
                    cells.insert({x, y});
        return cells;
    }

    static QSize size(const TfrmKorvel& window)
    {
        return {Probe::width(window), Probe::height(window)};
    }

    static QString caption(const TfrmKorvel& window) { return window.pnCurrent->caption(); }

    NoToolTips noToolTips;
    Hands hands;
    test::RecordingClipboard copies;
    std::unique_ptr<TfrmKorvel> shown;
};

// The middle of the grey the scroll box shows right of the picture.
QPoint besideThePicture(const TfrmKorvel& window)
{
    const QWidget* view = window.ScrollBox1->viewport();
    const int right = window.imgSrc->geometry().right() + 1;
    return {(right + view->width()) / 2, 20};
}

// A size typed into a field, then the field left by a click or a key where no
// control takes the keys: the picture has them, the field's value bounded to
// 1..100 as leaving bounds it, and the click did its own work too. The 8
// pressed then is the palette's, not the field's. Each row is run after Enter,
// which bounds the value with the focus staying, and straight after the typing.
TEST_F(FocusByRealInput, LeavingASizeFieldGivesTheKeysToThePicture)
{
    struct Row {
        const char* name;
        SpinEdit* TfrmKorvel::*field;
        const char* typed;
        int settled;
        std::function<void(TfrmKorvel&)> leave;
        // What the leaving did besides, waited for before the 8.
        TImageAttr attr = iaRandom;
        bool preview = false;
        Cells painted = {};
    };
    const Row rows[] = {
        {"a click on the picture", &TfrmKorvel::seHeight, "489", 100,
         [&](TfrmKorvel& w) { hands.click(*w.imgSrc, test::cellCentre(3, 3)); }, iaRandom, false,
         Cells{{3, 3}}},
        {"a click on a palette panel", &TfrmKorvel::seWidth, "0", 1,
         [&](TfrmKorvel& w) {
             hands.click(*w.pnNumber0, {12, 12});
         },
         ia0},
        {"a click on the preview toggle", &TfrmKorvel::seHeight, "150", 100,
         [&](TfrmKorvel& w) {
             hands.click(*w.sbPreview, {32, 12});
         },
         iaRandom, true},
        {"a click on the indicator", &TfrmKorvel::seHeight, "0", 1,
         [&](TfrmKorvel& w) {
             hands.click(*w.pnCurrent, {12, 12});
         }},
        // The bevel lets its presses through to the tool panel under it.
        {"a click on the bevel", &TfrmKorvel::seWidth, "101", 100,
         [&](TfrmKorvel& w) { hands.click(*w.Panel1, w.Bevel1->mapTo(w.Panel1, QPoint(6, 12))); }},
        {"a click on the tool panel's background", &TfrmKorvel::seWidth, "7", 7,
         [&](TfrmKorvel& w) {
             hands.click(*w.Panel1, {76, 20});
         }},
        {"a click on the grey beside the picture", &TfrmKorvel::seWidth, "20", 20,
         [&](TfrmKorvel& w) { hands.click(*w.ScrollBox1->viewport(), besideThePicture(w)); }},
        {"Escape", &TfrmKorvel::seWidth, "489", 100, [&](TfrmKorvel&) { hands.key(XK_Escape); }},
        {"Tab from the height", &TfrmKorvel::seHeight, "0", 1,
         [&](TfrmKorvel&) { hands.key(XK_Tab); }},
    };
    // A row stops at its first failure; the rest of it would only wait out
    // the same fault.
    const auto run = [&](const Row& row, bool enter) {
        ASSERT_NO_FATAL_FAILURE(open());
        TfrmKorvel& window = *shown;
        SpinEdit* field = window.*row.field;
        SpinEdit* other = field == window.seWidth ? window.seHeight : window.seWidth;
        const QString otherText = other->text();
        QLineEdit* edit = field->lineEdit();

        ASSERT_NO_FATAL_FAILURE(hands.click(*edit, {10, edit->height() / 2}));
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == edit; }))
            << "the click did not enter the field";
        ASSERT_NO_FATAL_FAILURE(hands.key(XK_a, {XK_Control_L}));
        ASSERT_NO_FATAL_FAILURE(hands.type(row.typed));
        ASSERT_TRUE(waitFor([&] { return field->text() == QLatin1String(row.typed); }))
            << "the field shows " << field->text().toStdString();
        const QString settled = QString::number(row.settled);
        if (enter) {
            ASSERT_NO_FATAL_FAILURE(hands.key(XK_Return));
            // An in-range value gives nothing to wait for; the input after it
            // is taken after it all the same.
            ASSERT_TRUE(waitFor([&] { return field->text() == settled; }))
                << "Enter left " << field->text().toStdString();
            ASSERT_EQ(QApplication::focusWidget(), edit) << "Enter moved the focus";
        }

        ASSERT_NO_FATAL_FAILURE(row.leave(window));
        const bool left = waitFor([&] {
            return QApplication::focusWidget() == window.imgSrc && field->text() == settled
                && Probe::currentAttr(window) == row.attr && window.sbPreview->Down() == row.preview
                && painted(window) == row.painted;
        });
        EXPECT_EQ(QApplication::focusWidget(), window.imgSrc);
        EXPECT_EQ(field->text(), settled);
        EXPECT_EQ(Probe::currentAttr(window), row.attr);
        EXPECT_EQ(window.sbPreview->Down(), row.preview);
        EXPECT_EQ(painted(window), row.painted);
        ASSERT_TRUE(left);

        ASSERT_NO_FATAL_FAILURE(hands.key(XK_8));
        EXPECT_TRUE(waitFor([&] { return Probe::currentAttr(window) == ia8; }))
            << "the 8 did not reach the palette";
        EXPECT_EQ(caption(window), QStringLiteral("8"));
        EXPECT_EQ(QApplication::focusWidget(), window.imgSrc);
        EXPECT_EQ(field->text(), settled) << "the 8 went to the field";
        EXPECT_EQ(other->text(), otherText);
        EXPECT_EQ(field == window.seWidth ? size(window).width() : size(window).height(),
                  row.settled);
        EXPECT_EQ(window.sbPreview->Down(), row.preview);
        EXPECT_EQ(painted(window), row.painted);
    };
    for (const bool enter : {true, false}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (enter ? " after Enter" : " while typing"));
            run(row, enter);
        }
    }
}

// With the picture clicked, the window's keys act there as they do on a
// button. Each row starts from where the last left off: cell (1, 1) painted
// by the click.
TEST_F(FocusByRealInput, TheWindowsKeysOnTheClickedPicture)
{
    ASSERT_NO_FATAL_FAILURE(open());
    TfrmKorvel& window = *shown;
    ASSERT_NO_FATAL_FAILURE(hands.click(*window.imgSrc, test::cellCentre(1, 1)));
    ASSERT_TRUE(waitFor([&] {
        return QApplication::focusWidget() == window.imgSrc && painted(window) == Cells{{1, 1}};
    }));

    // Everything but (1, 1) painted, in the current attribute: the click's cell inverted.
    const auto inverted = [&] {
        return painted(window).size() == 50 * 8 - 1 && Probe::getAttr(window, 1, 1) == iaNone
            && Probe::getAttr(window, 0, 0) == Probe::currentAttr(window);
    };
    const auto onlyTheClick = [&] { return painted(window) == Cells{{1, 1}}; };
    const auto choice = [&](TImageAttr attr, const char* indicated) {
        return [&window, attr, indicated] {
            return Probe::currentAttr(window) == attr
                && caption(window) == QLatin1String(indicated);
        };
    };
    // The copy holds the picture as it is when the key is pressed.
    QString expectedCopy;
    const auto expectCopy = [&] {
        const std::uint32_t before = RandomState;
        const std::string digits = Probe::makeText(window);
        RandomState = before;
        expectedCopy = QString::fromStdString(ClipboardText(digits));
    };
    const auto pasteBlock = [] {
        QGuiApplication::clipboard()->setText(QStringLiteral("04\r\n19\r\n\r\n")
                                              + QString::fromUtf8(InstructionLine));
    };

    struct Row {
        const char* name;
        xcb_keysym_t key;
        std::vector<xcb_keysym_t> modifiers;
        std::function<bool()> reached;
        std::function<void()> before = {};
        // The picture's, and what the size fields show: a digit or a letter
        // typed into a field would change both.
        QSize size = {50, 8};
    };
    const Row rows[] = {
        {"0", XK_0, {}, choice(ia0, "0")},
        {"4", XK_4, {}, choice(ia4, "4")},
        {"6", XK_6, {}, choice(ia6, "6")},
        {"8", XK_8, {}, choice(ia8, "8")},
        {"9", XK_9, {}, choice(ia9, "9")},
        {"R", XK_r, {}, choice(iaRandom, "R")},
        {"P", XK_p, {}, [&] { return window.sbPreview->Down(); }},
        {"P again", XK_p, {}, [&] { return !window.sbPreview->Down(); }},
        {"Ctrl+C",
         XK_c,
         {XK_Control_L},
         [&] { return copies.copies == 1 && copies.last == expectedCopy; },
         expectCopy},
        {"Ctrl+I", XK_i, {XK_Control_L}, inverted},
        {"Ctrl+Z", XK_z, {XK_Control_L}, onlyTheClick},
        {"Ctrl+Y", XK_y, {XK_Control_L}, inverted},
        {"Ctrl+Z after Ctrl+Y", XK_z, {XK_Control_L}, onlyTheClick},
        {"Ctrl+Shift+Z", XK_z, {XK_Control_L, XK_Shift_L}, inverted},
        {"Ctrl+V",
         XK_v,
         {XK_Control_L},
         [&] {
             return size(window) == QSize(2, 2) && Probe::getAttr(window, 0, 0) == ia0
                 && Probe::getAttr(window, 1, 0) == ia4 && Probe::getAttr(window, 0, 1) == iaNone
                 && Probe::getAttr(window, 1, 1) == ia9;
         },
         pasteBlock,
         {2, 2}},
        {"Ctrl+Z after the paste", XK_z, {XK_Control_L}, inverted},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.before)
            row.before();
        ASSERT_NO_FATAL_FAILURE(hands.key(row.key, row.modifiers));
        // Each row starts from the state the last one reached.
        ASSERT_TRUE(waitFor(row.reached));
        EXPECT_EQ(QApplication::focusWidget(), window.imgSrc);
        EXPECT_EQ(size(window), row.size);
        EXPECT_EQ(window.seWidth->text(), QString::number(row.size.width()));
        EXPECT_EQ(window.seHeight->text(), QString::number(row.size.height()));
    }
    EXPECT_EQ(copies.copies, 1);
}

} // namespace
} // namespace korvel
