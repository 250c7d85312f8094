#include "model/DigitText.h"
#include "base/IntegerReader.h"
#include "platform/Clipboard.h"
#include "platform/Panel.h"
#include "platform/PushButton.h"
#include "platform/ScrollBox.h"
#include "platform/SpeedButton.h"
#include "platform/SpinEdit.h"
#include "tests/support/GridLooks.h"
#include "tests/support/KorvelProbe.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/RecordingClipboard.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {
namespace {

using Probe = TfrmKorvelProbe;
using test::CellPitch;

// The soak only ever keeps grids up to this many cells, so that a long run spends
// its time on actions and not on drawing a few huge pictures.
constexpr std::int64_t MaxCells = 20000;

// The largest side the window takes.
constexpr std::int32_t MaxSide = 1000;

std::uint64_t settingFromEnvironment(const char* name, std::uint64_t fallback)
{
    bool ok = false;
    const qulonglong value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

// QTest warns for every event it sends beside the window, which the soak does on purpose.
class OutsideEventWarningFilter {
public:
    OutsideEventWarningFilter() { s_previous = qInstallMessageHandler(&filter); }
    ~OutsideEventWarningFilter() { qInstallMessageHandler(s_previous); }

private:
    static void filter(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtWarningMsg && message.contains(QLatin1String("occurs outside target window")))
            return;
        s_previous(type, context, message);
    }

    static inline QtMessageHandler s_previous = nullptr;
};

// What a size field's text stands for: the integer it reads as, 1 for any other text.
std::int32_t fieldValue(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return ReadInteger(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))
        .value_or(1);
}

QString steppedText(const QString& text, int delta)
{
    const std::int64_t next = std::int64_t{fieldValue(text)} + delta;
    return QString::number(std::clamp<std::int64_t>(next, 1, 100));
}

// Leaving a field for another control puts an integer outside 1 .. 100 back in range.
QString leftText(const QString& text)
{
    const std::int32_t value = fieldValue(text);
    if (value < 1)
        return QStringLiteral("1");
    if (value > 100)
        return QStringLiteral("100");
    return text;
}

bool isTypeable(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-'
        || QString(c) == QLocale::system().decimalPoint();
}

// The sizes the window takes; any other leaves the grid as it was.
bool storable(std::int64_t width, std::int64_t height)
{
    return width >= 0 && width <= MaxSide && height >= 0 && height <= MaxSide;
}

struct Texts {
    QString width;
    QString height;
};

// The cell a position in the picture falls in, rounded down also left of and above it.
QPoint cellAt(QPoint p)
{
    return {static_cast<int>(std::floor(p.x() / double{CellPitch})),
            static_cast<int>(std::floor(p.y() / double{CellPitch}))};
}

// The cells of the 8-connected line from `from` to `to`, leaving out `from`, which
// the stroke set before, unless the line is that one cell. Each step along the
// longer axis also steps along the shorter one once the error it leaves reaches half
// a cell, ties towards `to`.
std::vector<QPoint> lineCells(QPoint from, QPoint to)
{
    if (from == to)
        return {to};
    const QPoint d = to - from;
    const bool alongX = std::abs(d.x()) >= std::abs(d.y());
    const int major = alongX ? std::abs(d.x()) : std::abs(d.y());
    const int minor = alongX ? std::abs(d.y()) : std::abs(d.x());
    const auto sign = [](int v) { return v < 0 ? -1 : 1; };
    const QPoint majorStep = alongX ? QPoint(sign(d.x()), 0) : QPoint(0, sign(d.y()));
    const QPoint minorStep = alongX ? QPoint(0, sign(d.y())) : QPoint(sign(d.x()), 0);
    std::vector<QPoint> cells;
    QPoint p = from;
    int error = 0;
    for (int i = 0; i < major; ++i) {
        p += majorStep;
        error += minor;
        if (2 * error >= major) {
            p += minorStep;
            error -= major;
        }
        cells.push_back(p);
    }
    return cells;
}

// What one press or move of a stroke sets: the cells of the line with the attribute.
struct Line {
    QPoint from;
    QPoint to;
    TImageAttr attr;
};

// The line edit's state that an edit replaces or inserts at.
struct EditState {
    QString text;
    int cursor = 0;
    int selectionStart = -1;
    int selectionLength = 0;
};

QString edited(const EditState& state, const QString& inserted)
{
    QString text = state.text;
    if (state.selectionStart >= 0 && state.selectionLength > 0)
        return text.replace(state.selectionStart, state.selectionLength, inserted);
    return text.insert(state.cursor, inserted);
}

QString backspaced(const EditState& state)
{
    QString text = state.text;
    if (state.selectionStart >= 0 && state.selectionLength > 0)
        return text.remove(state.selectionStart, state.selectionLength);
    if (state.cursor > 0)
        text.remove(state.cursor - 1, 1);
    return text;
}

// Drives the window with a seeded stream of user actions and keeps, from those
// actions alone, what the window must show; checks it after every action.
class Soak {
public:
    Soak(TfrmKorvel& window, std::uint32_t seed)
        : m_window(window)
        , m_handle(window.windowHandle())
        , m_random(seed)
        , m_fields{window.seWidth, window.seHeight}
    {
        // A popup runs its own loop until it is closed, which would stop the run.
        QObject::connect(&m_popupGuard, &QTimer::timeout, [this] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                m_popup = popup->metaObject()->className();
                popup->close();
            }
        });
        m_popupGuard.start(10);
        replaceClipboard(&m_clipboard);
        m_width = Probe::width(window);
        m_height = Probe::height(window);
        m_store.assign(static_cast<std::size_t>(MaxSide) * MaxSide, iaNone);
        m_attr = Probe::currentAttr(window);
        m_mouse = QPoint(m_window.width() / 2, m_window.height() / 2);
    }
    ~Soak() { replaceClipboard(nullptr); }

    // Runs until the first failure; returns how many actions ran clean.
    std::uint64_t run(std::uint64_t actions)
    {
        for (std::uint64_t i = 0; i < actions; ++i) {
            act();
            check();
            if (testing::Test::HasFailure()) {
                std::cerr << "failed at action " << i << "; the last actions were:\n";
                for (const std::string& line : m_history)
                    std::cerr << "  " << line << '\n';
                return i;
            }
        }
        return actions;
    }

    std::string coverage() const
    {
        std::ostringstream out;
        out << "sides seen: 0 x" << m_seen[0] << ", 1 x" << m_seen[1] << ", 100 x" << m_seen[2]
            << ", 150 x" << m_seen[3] << ", 1000 x" << m_seen[4] << "; non-integer texts "
            << m_nonIntegers << ", refused sizes " << m_refused << ", previews " << m_previews
            << ", copies " << m_clipboard.copies << ", cells painted " << m_cellsPainted
            << ", lines of more than one cell " << m_longLines << ", hidden cells shown again "
            << m_shownAgain;
        return out.str();
    }

private:
    std::uint32_t below(std::uint32_t n)
    {
        return n == 0 ? 0 : static_cast<std::uint32_t>(m_random() % n);
    }
    bool chance(std::uint32_t percent) { return below(100) < percent; }
    template <typename T, std::size_t N> const T& pick(const std::array<T, N>& values)
    {
        return values[below(static_cast<std::uint32_t>(N))];
    }

    QRect rectInWindow(const QWidget* widget) const
    {
        return QRect(widget->mapTo(&m_window, QPoint(0, 0)), widget->size());
    }
    // QTest reads the null point as the window's centre.
    static QPoint notNull(QPoint p) { return p.isNull() ? QPoint(1, 0) : p; }
    QPoint pointIn(const QRect& r)
    {
        return notNull(
            {r.left() + static_cast<int>(below(static_cast<std::uint32_t>(std::max(r.width(), 1)))),
             r.top()
                 + static_cast<int>(below(static_cast<std::uint32_t>(std::max(r.height(), 1))))});
    }
    QRect viewport() const { return rectInWindow(m_window.ScrollBox1->viewport()); }
    // Mostly on the picture, else just beside it, where it shows in the scroll box.
    QPoint nearPicture()
    {
        const int margin = chance(75) ? 0 : 15;
        const QRect r = rectInWindow(m_window.imgSrc).adjusted(-margin, -margin, margin, margin)
            & viewport();
        return pointIn(r.isEmpty() ? viewport() : r);
    }
    QPoint anywhere() { return pointIn(m_window.rect().adjusted(-40, -40, 40, 40)); }
    bool reachable(const QWidget* control) const
    {
        return m_window.rect().contains(rectInWindow(control).center());
    }

    EditState editState(const SpinEdit* field) const
    {
        const QLineEdit* edit = field->lineEdit();
        return {edit->text(), edit->cursorPosition(), edit->selectionStart(),
                edit->selectionLength()};
    }
    SpinEdit* focusedField() const
    {
        for (SpinEdit* field : m_fields)
            if (QApplication::focusWidget() == field->lineEdit())
                return field;
        return nullptr;
    }
    Texts texts() const { return {m_window.seWidth->text(), m_window.seHeight->text()}; }
    static QString& textOf(Texts& t, const SpinEdit* field, const TfrmKorvel& w)
    {
        return field == w.seWidth ? t.width : t.height;
    }

    // Whether the texts, also after the focused field is left, keep the grid small.
    bool fits(Texts t) const
    {
        const auto small = [](const Texts& s) {
            if (s.width.isEmpty() || s.height.isEmpty())
                return true;
            const std::int64_t w = fieldValue(s.width);
            const std::int64_t h = fieldValue(s.height);
            return !storable(w, h) || w * h <= MaxCells;
        };
        if (!small(t))
            return false;
        if (const SpinEdit* field = focusedField()) {
            QString& text = textOf(t, field, m_window);
            text = leftText(text);
        }
        return small(t);
    }

    void releaseAll()
    {
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            if (m_held.testFlag(b))
                sendRelease(b);
        }
    }
    void sendRelease(Qt::MouseButton b)
    {
        expectRelease(b);
        m_held.setFlag(b, false);
        QTest::mouseRelease(m_handle, b, {}, m_mouse);
    }

    // Whether the event about to be sent at m_mouse reaches the picture: while buttons
    // are held, the widget that took the press gets it, else the one under the mouse.
    bool reachesPicture() const
    {
        const QWidget* receiver = m_held ? m_grabber.data() : m_window.childAt(m_mouse);
        return receiver == m_window.imgSrc;
    }
    QPoint pictureCell() const
    {
        return cellAt(m_mouse - rectInWindow(m_window.imgSrc).topLeft());
    }
    static std::size_t downIndex(Qt::MouseButton b)
    {
        return b == Qt::LeftButton ? 0 : b == Qt::RightButton ? 1 : 2;
    }
    bool& down(Qt::MouseButton b) { return m_down[downIndex(b)]; }
    bool painting() const
    {
        return m_down[downIndex(Qt::LeftButton)] || m_down[downIndex(Qt::RightButton)];
    }

    // A button the event reports up was let go where the picture did not see it.
    void forgetReleased()
    {
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            if (!m_held.testFlag(b))
                down(b) = false;
        }
        if (!painting())
            m_last.reset();
    }
    // The line from the stroke's last cell to this one, with the left button's
    // attribute while it is down, else the right one's.
    std::optional<Line> strokeTo(QPoint cell)
    {
        if (!painting() || !m_last)
            return std::nullopt;
        const Line line{*m_last, cell, down(Qt::LeftButton) ? m_attr : iaNone};
        m_last = cell;
        return line;
    }

    // The press of b, already in m_held, about to be sent at m_mouse. It paints after
    // the size change that its taking the focus from a field may make.
    void expectPress(Qt::MouseButton b)
    {
        if (!reachesPicture())
            return;
        if (m_preview) {
            m_last.reset();
            return;
        }
        down(b) = false;
        forgetReleased();
        const bool starts = !painting();
        down(b) = true;
        const QPoint cell = pictureCell();
        if (!starts) {
            if (const std::optional<Line> line = strokeTo(cell))
                m_pressLines.push_back(*line);
        } else if (b != Qt::MiddleButton) {
            m_last = cell;
            m_pressLines.push_back({cell, cell, b == Qt::LeftButton ? m_attr : iaNone});
        }
    }
    // A move comes before any focus change of its action, so it paints at once.
    void expectMove()
    {
        if (!reachesPicture() || m_preview)
            return;
        forgetReleased();
        if (const std::optional<Line> line = strokeTo(pictureCell()))
            paintLine(*line);
    }
    // The release of b, still in m_held, about to be sent.
    void expectRelease(Qt::MouseButton b)
    {
        if (!reachesPicture())
            return;
        down(b) = false;
        if (!painting())
            m_last.reset();
    }

    // Qt moves the mouse before a press or release elsewhere than the last event,
    // with the buttons held until then.
    void moveTo(QPoint p)
    {
        if (p == m_mouse)
            return;
        m_mouse = p;
        expectMove();
    }

    void click(const QWidget* control, QPoint at)
    {
        releaseAll();
        m_mouse = notNull(control->mapTo(&m_window, at));
        QTest::mouseClick(m_handle, Qt::LeftButton, {}, m_mouse);
    }
    void click(const QWidget* control) { click(control, control->rect().center()); }

    Qt::MouseButton randomButton()
    {
        return pick(std::array{Qt::LeftButton, Qt::RightButton, Qt::MiddleButton});
    }
    static const char* buttonName(Qt::MouseButton b)
    {
        return b == Qt::LeftButton ? "left" : b == Qt::RightButton ? "right" : "middle";
    }
    static std::string at(QPoint p)
    {
        return " at (" + std::to_string(p.x()) + ", " + std::to_string(p.y()) + ")";
    }

    struct Action {
        int weight;
        // Whether it may move the focus, and so leave a size field.
        bool takesFocus;
        std::string (Soak::*run)();
    };

    // While leaving the focused field would make the grid large, only what keeps
    // the focus there is drawn.
    const Action& pickAction()
    {
        static const std::array<Action, 14> Actions = {{{10, true, &Soak::press},
                                                        {18, false, &Soak::move},
                                                        {7, false, &Soak::release},
                                                        {3, true, &Soak::doubleClick},
                                                        {4, false, &Soak::paletteClick},
                                                        {4, true, &Soak::clickIntoField},
                                                        {22, false, &Soak::type},
                                                        {6, false, &Soak::paste},
                                                        {8, false, &Soak::stepField},
                                                        {4, true, &Soak::leaveByTab},
                                                        {2, true, &Soak::clickClear},
                                                        {2, true, &Soak::clickCopy},
                                                        {6, false, &Soak::togglePreview},
                                                        {4, false, &Soak::resizeWindow}}};
        const bool mayLeave = fits(m_expected);
        int total = 0;
        for (const Action& a : Actions)
            total += mayLeave || !a.takesFocus ? a.weight : 0;
        int roll = static_cast<int>(below(static_cast<std::uint32_t>(total)));
        for (const Action& a : Actions) {
            if (!mayLeave && a.takesFocus)
                continue;
            if (roll < a.weight)
                return a;
            roll -= a.weight;
        }
        return Actions.back();
    }

    void act()
    {
        m_before = texts();
        m_expected = m_before;
        m_focusBefore = QApplication::focusWidget();
        m_copiesExpected = m_clipboard.copies;
        m_cleared = false;
        m_copied = false;
        m_pressLines.clear();

        std::string what;
        if (m_preview && chance(15))
            what = togglePreview();
        else if (m_held && chance(50))
            what = move();
        else
            what = (this->*pickAction().run)();
        QCoreApplication::processEvents();

        m_history.push_back(what);
        if (m_history.size() > 15)
            m_history.pop_front();
        follow();
        paint();
    }

    std::string press()
    {
        const Qt::MouseButton b = randomButton();
        // Only the left button goes to the scroll bars: the others open their menu,
        // also when a scroll bar holds the mouse from an earlier press.
        if (m_held.testFlag(b) || (b != Qt::LeftButton && qobject_cast<QScrollBar*>(m_grabber)))
            return release();
        const std::uint32_t where = below(100);
        moveTo(where < 65 ? nearPicture()
                   : where < 90 || b != Qt::LeftButton
                   ? pointIn(viewport())
                   : pointIn(rectInWindow(m_window.ScrollBox1)));
        if (!m_held)
            m_grabber = m_window.childAt(m_mouse);
        m_held |= b;
        expectPress(b);
        QTest::mousePress(m_handle, b, {}, m_mouse);
        return std::string("press ") + buttonName(b) + at(m_mouse);
    }

    std::string move()
    {
        m_mouse = chance(m_held ? 60 : 40) ? nearPicture() : anywhere();
        expectMove();
        QTest::mouseMove(m_handle, m_mouse);
        return "move" + at(m_mouse);
    }

    std::string release()
    {
        if (!m_held)
            return move();
        Qt::MouseButton b = randomButton();
        while (!m_held.testFlag(b))
            b = randomButton();
        if (chance(40))
            moveTo(anywhere());
        sendRelease(b);
        return std::string("release ") + buttonName(b) + at(m_mouse);
    }

    std::string doubleClick()
    {
        releaseAll();
        const Qt::MouseButton b = randomButton();
        moveTo(chance(80) ? nearPicture() : pointIn(viewport()));
        m_grabber = m_window.childAt(m_mouse);
        // Two presses, each released, the second reported as a double-click.
        for (int i = 0; i < 2; ++i) {
            m_held = b;
            expectPress(b);
            expectRelease(b);
            m_held = {};
        }
        QTest::mouseDClick(m_handle, b, {}, m_mouse);
        return std::string("double-click ") + buttonName(b) + at(m_mouse);
    }

    std::string paletteClick()
    {
        struct Choice {
            Panel* panel;
            const char* name;
        };
        const std::array<Choice, 7> choices = {{{m_window.pnNumber0, "0"},
                                                {m_window.pnNumber4, "4"},
                                                {m_window.pnNumber6, "6"},
                                                {m_window.pnNumber8, "8"},
                                                {m_window.pnNumber9, "9"},
                                                {m_window.pnRandom, "R"},
                                                {m_window.pnCurrent, "current"}}};
        const Choice& c = pick(choices);
        if (!reachable(c.panel))
            return resizeWindow();
        click(c.panel);
        const std::array<TImageAttr, 6> attrs = {ia0, ia4, ia6, ia8, ia9, iaRandom};
        for (std::size_t i = 0; i < attrs.size(); ++i)
            if (choices[i].panel == c.panel)
                m_attr = attrs[i];
        return std::string("palette ") + c.name;
    }

    SpinEdit* randomField() { return m_fields[below(2)]; }
    static const char* fieldName(const SpinEdit* f, const TfrmKorvel& w)
    {
        return f == w.seWidth ? "width" : "height";
    }

    std::string clickIntoField()
    {
        SpinEdit* field = randomField();
        if (!reachable(field))
            return resizeWindow();
        // Left of the step buttons, where a click places the cursor.
        const QLineEdit* edit = field->lineEdit();
        const QPoint p(2
                           + static_cast<int>(
                               below(static_cast<std::uint32_t>(std::max(edit->width() - 20, 1)))),
                       edit->height() / 2);
        click(edit, p);
        return std::string("click into ") + fieldName(field, m_window);
    }

    std::string type()
    {
        SpinEdit* field = focusedField();
        if (!field)
            return clickIntoField();
        const EditState state = editState(field);
        QString& expected = textOf(m_expected, field, m_window);
        const std::uint32_t roll = below(100);
        // Mostly digits, but few enough past two of them that the sides stay small.
        if (roll < 55 && !(state.text.size() >= 2 && chance(85))) {
            const char digit = static_cast<char>('0' + below(10));
            return typeChar(field, state, digit);
        }
        if (roll < 67) {
            QTest::keyClick(m_handle, Qt::Key_Backspace);
            expected = backspaced(state);
            return "Backspace";
        }
        if (roll < 74)
            return typeChar(field, state, pick(std::array{'+', '-', '.', '-'}));
        if (roll < 82) {
            static constexpr std::string_view Others = "abzAXxe$ ,_/*#%";
            return typeChar(field, state, Others[below(static_cast<std::uint32_t>(Others.size()))]);
        }
        if (roll < 85) {
            QTest::keyClick(m_handle, pick(std::array{Qt::Key_Return, Qt::Key_Enter}));
            return "Enter";
        }
        struct Move {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            const char* name;
        };
        const Move m = pick(std::array<Move, 8>{{{Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
                                                 {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
                                                 {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
                                                 {Qt::Key_Home, {}, "Home"},
                                                 {Qt::Key_End, {}, "End"},
                                                 {Qt::Key_Left, {}, "Left"},
                                                 {Qt::Key_Right, {}, "Right"},
                                                 {Qt::Key_Left, Qt::ShiftModifier, "Shift+Left"}}});
        QTest::keyClick(m_handle, m.key, m.modifiers);
        return m.name;
    }

    std::string typeChar(SpinEdit* field, const EditState& state, char c)
    {
        Texts next = m_expected;
        QString& text = textOf(next, field, m_window);
        if (isTypeable(QChar::fromLatin1(c)))
            text = edited(state, QString(QChar::fromLatin1(c)));
        if (!fits(next)) {
            QTest::keyClick(m_handle, Qt::Key_A, Qt::ControlModifier);
            return "Ctrl+A instead of a large size";
        }
        QTest::keyClick(m_handle, c);
        m_expected = next;
        return std::string("type '") + c + "' into " + fieldName(field, m_window);
    }

    QString pasteText()
    {
        static const std::array<const char*, 24> Samples = {
            "0",         "1",   "100", "150",  "101",  "-1",   "+7",         "$64",
            "0x96",      "x0A", " 12", "1000", "1001", "$3E8", "2147483648", "-2147483648",
            "$FFFFFFFF", "5.",  "1e3", "",     "abc",  "\t3",  "4\n5",       "12 "};
        if (chance(70))
            return QString::fromUtf8(pick(Samples));
        QString junk;
        for (std::uint32_t i = below(6); i > 0; --i)
            junk += QChar(static_cast<char16_t>(0x20 + below(0x5F)));
        return junk;
    }

    std::string paste()
    {
        SpinEdit* field = focusedField();
        if (!field)
            return clickIntoField();
        const EditState state = editState(field);
        QString text = pasteText();
        Texts next = m_expected;
        if (!text.isEmpty() || state.selectionLength > 0)
            textOf(next, field, m_window) = edited(state, text);
        if (!fits(next))
            return move();
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(m_handle, Qt::Key_V, Qt::ControlModifier);
        m_expected = next;
        return "paste \"" + text.toStdString() + "\" into " + fieldName(field, m_window);
    }

    std::string stepField()
    {
        const int delta = chance(50) ? 1 : -1;
        const bool byKey = chance(50);
        SpinEdit* field = byKey ? focusedField() : randomField();
        if (!field)
            return clickIntoField();
        Texts next = m_expected;
        QString& text = textOf(next, field, m_window);
        text = steppedText(text, delta);
        if (!fits(next))
            return move();
        if (byKey) {
            QTest::keyClick(m_handle, delta > 0 ? Qt::Key_Up : Qt::Key_Down);
        } else {
            const QToolButton* button = delta > 0 ? field->upButton() : field->downButton();
            if (!reachable(button))
                return resizeWindow();
            click(button);
        }
        m_expected = next;
        return std::string(delta > 0 ? "step up " : "step down ") + fieldName(field, m_window)
            + (byKey ? " by key" : " by button");
    }

    std::string leaveByTab()
    {
        const bool back = chance(30);
        QTest::keyClick(m_handle, Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        return back ? "Shift+Tab" : "Tab";
    }

    std::string clickClear()
    {
        if (!reachable(m_window.btnClear))
            return resizeWindow();
        click(m_window.btnClear);
        m_cleared = true;
        return "Clear";
    }

    std::string clickCopy()
    {
        if (!reachable(m_window.btnCopy))
            return resizeWindow();
        click(m_window.btnCopy);
        ++m_copiesExpected;
        m_copied = true;
        return "Copy";
    }

    std::string togglePreview()
    {
        if (!reachable(m_window.sbPreview))
            return resizeWindow();
        // Measured before the click, on the picture as the window finds it then.
        const int lineHeight = Probe::previewLineHeight(m_window);
        click(m_window.sbPreview);
        m_preview = !m_preview;
        if (m_preview)
            m_lineHeight = lineHeight;
        m_previews += m_preview;
        return m_preview ? "preview on" : "preview off";
    }

    std::string resizeWindow()
    {
        const QSize size(120 + static_cast<int>(below(800)), 80 + static_cast<int>(below(600)));
        m_window.resize(size);
        return "resize window to " + std::to_string(size.width()) + "x"
            + std::to_string(size.height());
    }

    // The texts the fields must show and the size the window must now hold.
    void follow()
    {
        QWidget* focus = QApplication::focusWidget();
        for (const SpinEdit* field : m_fields) {
            if (m_focusBefore == field->lineEdit() && focus != field->lineEdit() && focus != nullptr
                && focus->window() == &m_window) {
                QString& text = textOf(m_expected, field, m_window);
                text = leftText(text);
            }
        }
        const Texts now = texts();
        EXPECT_EQ(now.width.toStdString(), m_expected.width.toStdString())
            << "width field, before: " << m_before.width.toStdString();
        EXPECT_EQ(now.height.toStdString(), m_expected.height.toStdString())
            << "height field, before: " << m_before.height.toStdString();
        if (now.width == m_before.width && now.height == m_before.height)
            return;
        for (const QString& text : {now.width, now.height})
            if (!text.isEmpty() && !ReadInteger(text.toStdString()))
                ++m_nonIntegers;
        if (now.width.isEmpty() || now.height.isEmpty())
            return;
        const std::int32_t w = fieldValue(now.width);
        const std::int32_t h = fieldValue(now.height);
        if (!storable(w, h)) {
            ++m_refused;
            return;
        }
        countShownAgain(w, h);
        m_width = w;
        m_height = h;
        for (std::int32_t side : {w, h}) {
            const std::array<std::int32_t, 5> marks = {0, 1, 100, 150, 1000};
            for (std::size_t i = 0; i < marks.size(); ++i)
                m_seen[i] += side == marks[i];
        }
    }

    // The painted cells that a size of w x h shows and the current one hides.
    void countShownAgain(std::int32_t w, std::int32_t h)
    {
        for (std::int32_t x = 0; x < w; ++x)
            for (std::int32_t y = x < m_width ? m_height : 0; y < h; ++y)
                m_shownAgain += stored(x, y) != iaNone;
    }
    // Column by column, as large as any size the window takes: a smaller size only
    // hides cells.
    TImageAttr& stored(std::int32_t x, std::int32_t y)
    {
        return m_store[static_cast<std::size_t>(x) * MaxSide + static_cast<std::size_t>(y)];
    }

    void paintLine(const Line& line)
    {
        int painted = 0;
        for (const QPoint c : lineCells(line.from, line.to)) {
            if (c.x() >= 0 && c.x() < m_width && c.y() >= 0 && c.y() < m_height) {
                stored(c.x(), c.y()) = line.attr;
                ++painted;
            }
        }
        m_cellsPainted += painted;
        m_longLines += painted > 1;
    }

    // Clearing and the presses' painting come after the size change that the same
    // click may make by taking the focus from a field.
    void paint()
    {
        if (m_cleared)
            std::fill(m_store.begin(), m_store.end(), iaNone);
        for (const Line& line : m_pressLines)
            paintLine(line);
    }

    void check()
    {
        EXPECT_EQ(Probe::width(m_window), m_width);
        EXPECT_EQ(Probe::height(m_window), m_height);
        if (testing::Test::HasFailure())
            return;
        checkStore();

        const Bitmap& bitmap = m_window.imgSrc->bitmap();
        EXPECT_EQ(bitmap.width(), CellPitch * m_width + 1);
        EXPECT_EQ(bitmap.height(), m_preview ? m_lineHeight * m_height : CellPitch * m_height + 1)
            << (m_preview ? "preview" : "grid view");
        if (bitmap.width() > 0 && bitmap.height() > 0) {
            EXPECT_EQ(Probe::picture(m_window).size(), QSize(bitmap.width(), bitmap.height()));
            EXPECT_EQ(m_window.imgSrc->size(), QSize(bitmap.width(), bitmap.height()));
        }
        EXPECT_EQ(m_window.sbPreview->Down(), m_preview);

        EXPECT_NE(Probe::currentAttr(m_window), iaNone);
        EXPECT_EQ(Probe::currentAttr(m_window), m_attr);

        EXPECT_TRUE(m_watcher.boxes().empty())
            << "error box: " << m_watcher.boxes().front().text.toStdString();
        EXPECT_TRUE(m_popup.empty()) << "a popup opened: " << m_popup;
        EXPECT_EQ(m_clipboard.copies, m_copiesExpected);
        if (m_copied) {
            const std::size_t digits = static_cast<std::size_t>(m_height)
                * (static_cast<std::size_t>(m_width) + 2);
            EXPECT_EQ(static_cast<std::size_t>(m_clipboard.last.toUtf8().size()),
                      digits + 2 + InstructionLine.size());
        }
    }

    // The store must hold the shown cells, and every cell it keeps, shown or hidden,
    // must be the model's; cells past the largest side can never be shown.
    void checkStore()
    {
        const TImageData& data = Probe::data(m_window);
        if (data.size() < static_cast<std::size_t>(m_width)) {
            ADD_FAILURE() << "the store holds " << data.size() << " columns for a width of "
                          << m_width;
            return;
        }
        const auto columns = static_cast<std::int32_t>(std::min<std::size_t>(data.size(), MaxSide));
        for (std::int32_t x = 0; x < columns; ++x) {
            const TImageColumn& column = data[static_cast<std::size_t>(x)];
            if (x < m_width && column.size() < static_cast<std::size_t>(m_height)) {
                ADD_FAILURE() << "column " << x << " holds " << column.size()
                              << " cells for a height of " << m_height;
                return;
            }
            const auto end = column.begin()
                + static_cast<std::ptrdiff_t>(std::min<std::size_t>(column.size(), MaxSide));
            const auto wrong = std::mismatch(column.begin(), end, &stored(x, 0)).first;
            if (wrong != end) {
                const auto y = static_cast<std::int32_t>(wrong - column.begin());
                ADD_FAILURE() << (x < m_width && y < m_height ? "shown" : "hidden") << " cell ("
                              << x << ", " << y << ") holds " << int{*wrong} << ", expected "
                              << int{stored(x, y)};
                return;
            }
        }
    }

    TfrmKorvel& m_window;
    QWindow* m_handle;
    std::mt19937 m_random;
    std::array<SpinEdit*, 2> m_fields;
    // Copies stay in the process: the system clipboard's round trips would dominate the run.
    test::RecordingClipboard m_clipboard;
    test::MessageBoxWatcher m_watcher;
    QTimer m_popupGuard;
    std::string m_popup;

    QPoint m_mouse;
    Qt::MouseButtons m_held;
    // Where the press that began the held buttons went (none: the window itself); it
    // gets every mouse event until all are released.
    QPointer<QWidget> m_grabber;
    // The window's own record of the buttons down on the picture (left, right,
    // middle) and of the cell its stroke reached last.
    std::array<bool, 3> m_down{};
    std::optional<QPoint> m_last;
    std::vector<Line> m_pressLines;
    std::vector<TImageAttr> m_store;

    Texts m_before;
    Texts m_expected;
    QWidget* m_focusBefore = nullptr;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    // Measured when the preview was switched on; it keeps it across size changes.
    int m_lineHeight = 0;
    bool m_preview = false;
    bool m_cleared = false;
    bool m_copied = false;
    TImageAttr m_attr = iaNone;
    int m_copiesExpected = 0;

    std::deque<std::string> m_history;
    std::array<int, 5> m_seen{};
    int m_nonIntegers = 0;
    int m_refused = 0;
    int m_previews = 0;
    int m_cellsPainted = 0;
    int m_longLines = 0;
    int m_shownAgain = 0;
};

using SoakTest = test::WindowFixture;

TEST_F(SoakTest, RandomUserActionsKeepTheWindowConsistent)
{
    const auto seed = static_cast<std::uint32_t>(settingFromEnvironment("KORVEL_SOAK_SEED", 1));
    const std::uint64_t actions = settingFromEnvironment("KORVEL_SOAK_ACTIONS", 2000);
    SCOPED_TRACE("KORVEL_SOAK_SEED=" + std::to_string(seed)
                 + " KORVEL_SOAK_ACTIONS=" + std::to_string(actions));

    OutsideEventWarningFilter quiet;
    ASSERT_NO_FATAL_FAILURE(activate());

    Soak soak(window, seed);
    const std::uint64_t clean = soak.run(actions);
    std::cout << "seed " << seed << ": " << clean << " of " << actions << " actions clean; "
              << soak.coverage() << std::endl;
}

} // namespace
} // namespace korvel
