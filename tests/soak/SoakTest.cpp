#include "base/IntegerReader.h"
#include "model/DigitText.h"
#include "platform/AutoScroll.h"
#include "platform/Bevel.h"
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
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <iostream>
#include <numeric>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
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

// The undo history keeps this many steps, dropping the oldest first, within
// this many bytes.
constexpr std::size_t KeptSteps = 100;
constexpr std::size_t HistoryBytes = std::size_t{64} << 20;
// What a step may take at most: a few bytes for each cell it changed (never more
// than a list of those cells would take) and its bookkeeping.
constexpr std::size_t BytesPerChangedCell = 16;
constexpr std::size_t BytesPerStep = 1024;

// Pictures for the clipboard and for drops: small enough to paint quickly, at
// one cell per pixel.
constexpr int MaxPictureSide = 12;

std::uint64_t settingFromEnvironment(const char* name, std::uint64_t fallback)
{
    bool ok = false;
    const qulonglong value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

// QTest warns for every event it sends beside the window, and the offscreen platform
// for each box and for each tooltip that a copy shows, which it cannot raise: all
// on purpose.
class ExpectedWarningFilter {
public:
    ExpectedWarningFilter() { s_previous = qInstallMessageHandler(&filter); }
    ~ExpectedWarningFilter() { qInstallMessageHandler(s_previous); }

private:
    static void filter(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtWarningMsg
            && (message.contains(QLatin1String("occurs outside target window"))
                || message.contains(QLatin1String("propagateSizeHints"))
                || message.contains(QLatin1String("does not support raise()"))))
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

// What a size field's line edit was given since its text was last set, which
// starts Qt's undo history of a line edit afresh. A plain line edit given the
// same goes where the field's own undo and redo go.
struct FieldEdit {
    enum Kind { Key, Paste, Undo, Redo, Place };
    Kind kind = Place;
    // The field's cursor and selection before the edit; for Place, where a
    // click or the focus coming in left them.
    EditState state;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
    // A key's text, or what was pasted.
    QString text;
};

struct FieldLog {
    QString base;
    std::vector<FieldEdit> edits;
};

void sendKey(QLineEdit& edit, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(&edit, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(&edit, &release);
}

// Moves the cursor as clicks and keys do, so that the line edit parts its undo
// steps where the field's did; a selection is made from its anchor. A line edit
// already where the field was is left alone, even in a state no click or key
// makes (after a redo Qt can report a selection length without a selection,
// and the next key replaces what that hidden selection covers).
void placeCursor(QLineEdit& edit, const EditState& state)
{
    if (edit.cursorPosition() == state.cursor && edit.selectionStart() == state.selectionStart
        && edit.selectionLength() == state.selectionLength)
        return;
    const bool selected = state.selectionStart >= 0 && state.selectionLength > 0;
    if (!selected) {
        edit.setCursorPosition(state.cursor);
        return;
    }
    const int anchor = state.cursor == state.selectionStart
        ? state.selectionStart + state.selectionLength
        : state.selectionStart;
    edit.setCursorPosition(anchor);
    edit.cursorForward(true, state.cursor - anchor);
}

// Sends the window's keys as the field's line edit got them; a paste takes
// its text through the clipboard, as the line edit's own paste parts its undo
// steps around what it inserts.
void replay(QLineEdit& edit, const FieldLog& log)
{
    // As the field does, the selection that Qt can leave without its start
    // after a redo is dropped.
    QObject::connect(&edit, &QLineEdit::textChanged, &edit, [&edit] {
        if (edit.selectionStart() < 0 && edit.selectionLength() != 0)
            edit.deselect();
    });
    edit.setText(log.base);
    for (const FieldEdit& e : log.edits) {
        placeCursor(edit, e.state);
        switch (e.kind) {
        case FieldEdit::Key:
            sendKey(edit, e.key, e.modifiers, e.text);
            break;
        case FieldEdit::Paste:
            QGuiApplication::clipboard()->setText(e.text);
            sendKey(edit, Qt::Key_V, Qt::ControlModifier, {});
            break;
        case FieldEdit::Undo:
            edit.undo();
            break;
        case FieldEdit::Redo:
            edit.redo();
            break;
        case FieldEdit::Place:
            break;
        }
    }
}

// A whole picture as the history must give it back: the size and every stored
// cell that is not empty, by its place in the store.
struct Picture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::pair<std::size_t, TImageAttr>> cells;
    friend bool operator==(const Picture&, const Picture&) = default;
};

// What the step being recorded began with: a stroke lasts until no painting
// flag is set, a size change until its field is left; the others are whole at once.
enum class Step { None, Stroke, Size, Other };

std::size_t changedCells(const Picture& a, const Picture& b)
{
    std::size_t changed = 0;
    auto i = a.cells.begin();
    auto j = b.cells.begin();
    while (i != a.cells.end() || j != b.cells.end()) {
        if (j == b.cells.end() || (i != a.cells.end() && i->first < j->first)) {
            ++i;
            ++changed;
        } else if (i == a.cells.end() || j->first < i->first) {
            ++j;
            ++changed;
        } else {
            changed += i->second != j->second;
            ++i;
            ++j;
        }
    }
    return changed;
}

// A field's edits as a failure shows them, so that a plain line edit can be
// given them by hand.
std::string describe(const FieldLog& log)
{
    static const char* const Kinds[] = {"key", "paste", "undo", "redo", "place"};
    std::ostringstream out;
    out << "  set \"" << log.base.toStdString() << "\"\n";
    for (const FieldEdit& e : log.edits)
        out << "  " << Kinds[e.kind] << " at cursor " << e.state.cursor << ", selection "
            << e.state.selectionStart << "+" << e.state.selectionLength << " of \""
            << e.state.text.toStdString() << "\": key " << e.key << " modifiers "
            << e.modifiers.toInt() << " text \"" << e.text.toStdString() << "\"\n";
    return out.str();
}

std::string describe(const QImage& image)
{
    return std::to_string(image.width()) + "x" + std::to_string(image.height()) + " picture";
}

const char* const BrokenFileName = "broken.png";

const std::string Title = "コルベルジェネレータ";

// A box the window must show: its icon and title, and its text or how that begins.
struct ExpectedBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::string title;
    std::string text;
    bool whole = true;
};

// What a pasted or dropped text without a digit block brings up.
ExpectedBox noBlockBox(const std::string& how)
{
    return {QMessageBox::Information, Title, how + "テキストに数字の列がありません。", true};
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
        m_reachWidth = m_width;
        m_reachHeight = m_height;
        m_store.assign(static_cast<std::size_t>(MaxSide) * MaxSide, iaNone);
        m_pictures = {picture()};
        m_changes = {0};
        m_attr = Probe::currentAttr(window);
        m_mouse = QPoint(m_window.width() / 2, m_window.height() / 2);
        for (std::size_t i = 0; i < m_fields.size(); ++i)
            m_logs[i].base = m_fields[i]->text();

        const auto redoKey = [](QKeyCombination key) {
            return QKeySequence::keyBindings(QKeySequence::Redo).contains(QKeySequence(key))
                || key == (Qt::CTRL | Qt::Key_Y);
        };
        for (const QKeyCombination key : {Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::SHIFT | Qt::Key_Z}) {
            if (redoKey(key))
                m_redoKeys.push_back(key);
        }

        EXPECT_TRUE(m_folder.isValid());
        QFile notes(QDir(m_folder.path()).filePath(QStringLiteral("notes.txt")));
        EXPECT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("a shopping list");
        // A PNG cut short after its header: recognised by its header, and undecodable.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImage(20, 20, QImage::Format_RGB32).save(&buffer, "PNG");
        bytes.truncate(40);
        QFile broken(QDir(m_folder.path()).filePath(QString::fromLatin1(BrokenFileName)));
        EXPECT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(bytes);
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
            << m_shownAgain << ", undos " << m_undos << ", redos " << m_redos
            << ", undos and redos of a field's text " << m_fieldUndos << ", pastes " << m_pastes
            << ", drops " << m_drops << ", oldest steps dropped " << m_droppedSteps
            << ", undecodable files reported " << m_undecodable
            << ", texts without a digit block reported " << m_noBlock << ", About boxes "
            << m_abouts << ", inverts " << m_inverts << ", scrolls by key " << m_scrolls
            << "; field edits ended by leaving " << m_leftByFocus << " (by Escape " << m_escapes
            << "), by Enter " << m_enters << ", values bounded " << m_bounded;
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
        const QRect r
            = rectInWindow(m_window.imgSrc).adjusted(-margin, -margin, margin, margin) & viewport();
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
    QPoint pictureCell() const { return cellAt(m_mouse - rectInWindow(m_window.imgSrc).topLeft()); }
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

    // What the picture does with an event: at once, or, from the presses of
    // press() and doubleClick() on, after the size change that their taking the
    // focus from a field may make.
    void onPicture(std::function<void()> effect)
    {
        if (m_afterFocusChange)
            m_afterFocus.push_back(std::move(effect));
        else
            effect();
    }
    // A stroke is one step from its first press with neither painting flag set
    // until no painting flag is set, and the picture ends it whenever it sees
    // none set.
    void continueStroke(QPoint cell)
    {
        const std::optional<Line> line = strokeTo(cell);
        onPicture([this, line] {
            if (line)
                paintLine(*line);
            else
                endStep(Step::Stroke);
        });
    }

    // The press of b, already in m_held, about to be sent at m_mouse.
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
            continueStroke(cell);
            return;
        }
        onPicture([this] { endStep(Step::Stroke); });
        if (b != Qt::MiddleButton) {
            m_last = cell;
            const Line line{cell, cell, b == Qt::LeftButton ? m_attr : iaNone};
            onPicture([this, line] {
                recordStep(Step::Stroke);
                paintLine(line);
            });
        }
    }
    void expectMove()
    {
        if (!reachesPicture() || m_preview)
            return;
        forgetReleased();
        continueStroke(pictureCell());
    }
    // The release of b, still in m_held, about to be sent.
    void expectRelease(Qt::MouseButton b)
    {
        if (!reachesPicture())
            return;
        down(b) = false;
        if (!painting()) {
            m_last.reset();
            onPicture([this] { endStep(Step::Stroke); });
        }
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
        // Whether it may end a size field's edit, by moving the focus from it or
        // in place, and so bound the field's value.
        bool endsEdit;
        std::string (Soak::*run)();
    };

    // While ending the focused field's edit would make the grid large, only what
    // leaves the edit under way is drawn.
    const Action& pickAction()
    {
        static const std::array<Action, 27> Actions = {{{10, true, &Soak::press},
                                                        {18, false, &Soak::move},
                                                        {7, false, &Soak::release},
                                                        {3, true, &Soak::doubleClick},
                                                        {4, true, &Soak::paletteClick},
                                                        {4, true, &Soak::clickIntoField},
                                                        {22, false, &Soak::type},
                                                        {6, false, &Soak::paste},
                                                        {8, false, &Soak::stepField},
                                                        {4, true, &Soak::leaveByTab},
                                                        {5, true, &Soak::leaveByClick},
                                                        {3, true, &Soak::pressEscape},
                                                        {3, true, &Soak::pressEnter},
                                                        {2, true, &Soak::clickClear},
                                                        {2, true, &Soak::clickCopy},
                                                        {2, true, &Soak::copyByKey},
                                                        {2, false, &Soak::pressFocusedButton},
                                                        {6, true, &Soak::togglePreview},
                                                        {4, false, &Soak::pictureKey},
                                                        {3, false, &Soak::scrollByKey},
                                                        {4, false, &Soak::resizeWindow},
                                                        {10, false, &Soak::undoOrRedo},
                                                        {2, false, &Soak::throughHistory},
                                                        {4, true, &Soak::pastePicture},
                                                        {3, false, &Soak::dropFile},
                                                        {2, false, &Soak::dropText},
                                                        {1, false, &Soak::help}}};
        const bool mayEnd = fits(m_expected);
        int total = 0;
        for (const Action& a : Actions)
            total += mayEnd || !a.endsEdit ? a.weight : 0;
        int roll = static_cast<int>(below(static_cast<std::uint32_t>(total)));
        for (const Action& a : Actions) {
            if (!mayEnd && a.endsEdit)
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
        m_shown = m_before;
        m_expected = m_before;
        m_focusBefore = QApplication::focusWidget();
        m_focusExpected = nullptr;
        m_copiesExpected = m_clipboard.copies;
        m_copied = false;
        m_afterFocusChange = false;
        m_afterFocus.clear();
        m_clickedInto = nullptr;
        m_repaint.reset();

        std::string what;
        if (m_preview && chance(15) && fits(m_expected))
            what = togglePreview();
        else if (m_held && chance(50))
            what = move();
        else
            what = (this->*pickAction().run)();
        QCoreApplication::processEvents();
        // A paste or drop is decoded off the window's thread; what it brought is
        // taken in before the window is checked.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Probe::importing(m_window); }, 20000))
            << "the import did not end";
        // A stroke held at the scroll box's edge scrolls the picture on a timer,
        // whose ticks the soak does not foresee; they are tested apart.
        m_window.asPicture->stop();
        // The offscreen platform leaves no window active once a box has closed,
        // where a desktop hands the activation back to the window.
        if (m_watcher.boxes().size() > m_boxesChecked && !m_window.isActiveWindow()) {
            m_window.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&m_window));
        }

        m_history.push_back(what);
        if (m_history.size() > 15)
            m_history.pop_front();
        follow();
        // From here on, what they defer meets the picture's handling at once.
        m_afterFocusChange = false;
        for (const std::function<void()>& effect : m_afterFocus)
            effect();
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
        // A press of its own, not one that goes where an earlier one went, leaves
        // the focus on the picture.
        if (!m_held) {
            m_grabber = m_window.childAt(m_mouse);
            m_focusExpected = m_window.imgSrc;
        }
        m_held |= b;
        m_afterFocusChange = true;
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
        m_afterFocusChange = true;
        m_focusExpected = m_window.imgSrc;
        // Two presses, each released, the second reported as a double-click. The
        // second goes to what is under the mouse once the first one's taking the
        // focus has resized the picture.
        const auto pressAndRelease = [this, b] {
            m_grabber = m_window.childAt(m_mouse);
            m_held = b;
            expectPress(b);
            expectRelease(b);
            m_held = {};
        };
        pressAndRelease();
        m_afterFocus.push_back(pressAndRelease);
        QTest::mouseDClick(m_handle, b, {}, m_mouse);
        return std::string("double-click ") + buttonName(b) + at(m_mouse);
    }

    std::string paletteClick()
    {
        struct Choice {
            Panel* panel;
            const char* name;
            std::optional<TImageAttr> attr; // none for the panel showing the current one
        };
        const std::array<Choice, 7> choices = {{{m_window.pnNumber0, "0", ia0},
                                                {m_window.pnNumber4, "4", ia4},
                                                {m_window.pnNumber6, "6", ia6},
                                                {m_window.pnNumber8, "8", ia8},
                                                {m_window.pnNumber9, "9", ia9},
                                                {m_window.pnRandom, "R", iaRandom},
                                                {m_window.pnCurrent, "current", std::nullopt}}};
        const Choice& c = pick(choices);
        if (!reachable(c.panel))
            return resizeWindow();
        click(c.panel);
        m_focusExpected = m_window.imgSrc;
        if (c.attr)
            m_attr = *c.attr;
        return std::string("palette ") + c.name;
    }

    // A click, with the focus in a size field, on what takes no focus by a click:
    // the picture takes it, and the field's edit ends before the click does
    // anything at the size it leaves.
    std::string leaveByClick()
    {
        if (!focusedField())
            return clickIntoField();
        switch (below(6)) {
        case 0:
        case 1:
            return clickPicture();
        case 2:
            return paletteClick();
        case 3:
            return togglePreview();
        case 4:
            return clickPanelBackground();
        default:
            return clickGreyArea();
        }
    }

    // A press and release of one button in one place on the picture.
    std::string clickPicture()
    {
        releaseAll();
        const std::uint32_t roll = below(10);
        const Qt::MouseButton b = roll < 6 ? Qt::LeftButton
            : roll < 9                     ? Qt::RightButton
                                           : Qt::MiddleButton;
        const QRect shown = rectInWindow(m_window.imgSrc) & viewport();
        moveTo(pointIn(shown.isEmpty() ? viewport() : shown));
        m_grabber = m_window.childAt(m_mouse);
        m_held = b;
        m_afterFocusChange = true;
        m_focusExpected = m_window.imgSrc;
        expectPress(b);
        QTest::mousePress(m_handle, b, {}, m_mouse);
        sendRelease(b);
        return std::string("click ") + buttonName(b) + at(m_mouse);
    }

    // The tool panel where no control is, or the bevel beside the indicator.
    std::string clickPanelBackground()
    {
        const QRect panel = rectInWindow(m_window.Panel1) & m_window.rect();
        const QRect bevel = rectInWindow(m_window.Bevel1) & m_window.rect();
        for (int tries = 0; tries < 20; ++tries) {
            const bool onBevel = chance(20);
            const QPoint p = pointIn(onBevel ? bevel : panel);
            const QWidget* under = m_window.childAt(p);
            if (under != m_window.Panel1 && under != m_window.Bevel1)
                continue;
            click(m_window.Panel1, m_window.Panel1->mapFrom(&m_window, p));
            m_focusExpected = m_window.imgSrc;
            return std::string(under == m_window.Bevel1 ? "click on the bevel"
                                                        : "click on the panel")
                + at(p);
        }
        return paletteClick();
    }

    // The scroll box's grey area beside a picture smaller than it.
    std::string clickGreyArea()
    {
        const QRect box = viewport();
        const QRect picture = rectInWindow(m_window.imgSrc);
        for (int tries = 0; tries < 20; ++tries) {
            const QPoint p = pointIn(box);
            if (picture.contains(p) || m_window.childAt(p) != m_window.ScrollBox1->viewport())
                continue;
            click(m_window.ScrollBox1->viewport(),
                  m_window.ScrollBox1->viewport()->mapFrom(&m_window, p));
            m_focusExpected = m_window.imgSrc;
            return "click beside the picture" + at(p);
        }
        return clickPicture();
    }

    std::string focusName(const QWidget* w) const
    {
        if (w == nullptr)
            return "nothing";
        if (w == m_window.imgSrc)
            return "the picture";
        for (const SpinEdit* field : m_fields)
            if (w == field->lineEdit())
                return std::string("the ") + fieldName(field, m_window) + " field";
        return w->metaObject()->className();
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
        m_clickedInto = field;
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
            const FieldEdit backspace{FieldEdit::Key, state, Qt::Key_Backspace, {}, {}};
            expected = predicted(field, backspace);
            logEdit(field, backspace);
            QTest::keyClick(m_handle, Qt::Key_Backspace);
            return "Backspace";
        }
        if (roll < 74)
            return typeChar(field, state, pick(std::array{'+', '-', '.', '-'}));
        if (roll < 82) {
            static constexpr std::string_view Others = "abzAXxe$ ,_/*#%";
            return typeChar(field, state, Others[below(static_cast<std::uint32_t>(Others.size()))]);
        }
        if (roll < 85)
            return pressEnter();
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
        logEdit(field, {FieldEdit::Key, state, m.key, m.modifiers, {}});
        QTest::keyClick(m_handle, m.key, m.modifiers);
        return m.name;
    }

    std::string typeChar(SpinEdit* field, const EditState& state, char c)
    {
        Texts next = m_expected;
        QString& text = textOf(next, field, m_window);
        // The field refuses what it cannot take before its line edit sees it.
        const bool typeable = isTypeable(QChar::fromLatin1(c));
        const FieldEdit key{
            FieldEdit::Key, state, static_cast<Qt::Key>(c), {}, QString(QChar::fromLatin1(c))};
        if (typeable)
            text = predicted(field, key);
        if (!fits(next))
            return selectAllInstead(field);
        if (typeable)
            logEdit(field, key);
        QTest::keyClick(m_handle, c);
        m_expected = next;
        return std::string("type '") + c + "' into " + fieldName(field, m_window);
    }

    std::string selectAllInstead(SpinEdit* field)
    {
        logEdit(field, {FieldEdit::Key, editState(field), Qt::Key_A, Qt::ControlModifier, {}});
        QTest::keyClick(m_handle, Qt::Key_A, Qt::ControlModifier);
        return "Ctrl+A instead of a large size";
    }

    // Return or the keypad's Enter ends the field's edit where the focus stays.
    std::string pressEnter()
    {
        SpinEdit* field = focusedField();
        if (!field)
            return clickIntoField();
        if (!fits(m_expected))
            return selectAllInstead(field);
        const bool keypad = chance(40);
        QTest::keyClick(m_handle, keypad ? Qt::Key_Enter : Qt::Key_Return,
                        keypad ? Qt::KeypadModifier : Qt::NoModifier);
        endEdit(field, m_shown);
        ++m_enters;
        m_focusExpected = field->lineEdit();
        return std::string(keypad ? "keypad Enter" : "Return") + " in "
            + fieldName(field, m_window);
    }

    // Escape leaves the field for the picture; elsewhere it does nothing.
    std::string pressEscape()
    {
        SpinEdit* field = focusedField();
        if (!field && chance(70))
            return clickIntoField();
        m_focusExpected = QApplication::focusWidget();
        QTest::keyClick(m_handle, Qt::Key_Escape);
        if (!field)
            return "Escape outside the fields";
        ++m_escapes;
        m_focusExpected = m_window.imgSrc;
        return std::string("Escape in ") + fieldName(field, m_window);
    }

    QString pasteText()
    {
        static const std::array<const char*, 26> Samples = {
            "0",   "1",   "100",  "150",  "101",  "-1",         "+7",          "$64",       "0x96",
            "x0A", " 12", "1000", "1001", "$3E8", "2147483648", "-2147483648", "$FFFFFFFF", "5.",
            "1e3", "",    "abc",  "\t3",  "4\n5", "12 ",        "12\r\n34",    "8 \r 6\n9"};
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
        if (const std::optional<Picture> block = digitBlock(text); block && block->height >= 2)
            return pasteBlockIntoField(field, text, *block);
        const FieldEdit pasted{FieldEdit::Paste, state, {}, {}, text};
        Texts next = m_expected;
        textOf(next, field, m_window) = predicted(field, pasted);
        if (!fits(next))
            return move();
        QGuiApplication::clipboard()->setText(text);
        logEdit(field, pasted);
        QTest::keyClick(m_handle, Qt::Key_V, Qt::ControlModifier);
        m_expected = next;
        return "paste \"" + text.toStdString() + "\" into " + fieldName(field, m_window);
    }

    // A digit block of two lines or more is a picture, not a size: the field's
    // edit ends first, as leaving it does, outside a stroke.
    std::string pasteBlockIntoField(SpinEdit* field, const QString& text, const Picture& block)
    {
        if (!fits(m_expected))
            return move();
        QGuiApplication::clipboard()->setText(text);
        watchRepaint();
        QTest::keyClick(m_handle, Qt::Key_V, Qt::ControlModifier);
        const std::string what = "paste \"" + text.toStdString() + "\" into "
            + fieldName(field, m_window) + ", a picture";
        if (painting()) {
            m_repaint = false;
            return what + " while painting";
        }
        const bool rewritten = endEdit(field, m_shown);
        loadCells(block);
        ++m_pastes;
        if (!rewritten)
            m_repaint = true;
        return what;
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
        restartLog(field, text);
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
        m_afterFocus.push_back([this] { clearPicture(); });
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
        m_focusExpected = m_window.imgSrc;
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

    // Space or Enter on the button with the focus, which leaves the mouse
    // buttons as they are: a Clear while a stroke lasts is part of it.
    std::string pressFocusedButton()
    {
        const QWidget* focus = QApplication::focusWidget();
        if (focus != m_window.btnClear && focus != m_window.btnCopy)
            return move();
        const bool space = chance(50);
        QTest::keyClick(m_handle, space ? Qt::Key_Space : Qt::Key_Return);
        if (focus == m_window.btnClear) {
            clearPicture();
        } else {
            ++m_copiesExpected;
            m_copied = true;
        }
        return std::string(space ? "Space" : "Enter") + " on "
            + (focus == m_window.btnClear ? "Clear" : "Copy");
    }

    // Ctrl+C: a field's selection the field copies itself; without one, and
    // elsewhere, the keys copy the picture as Copy does, outside a stroke, after
    // the end of a field's edit.
    std::string copyByKey()
    {
        SpinEdit* field = focusedField();
        if (field && field->lineEdit()->hasSelectedText()) {
            const QString selected = field->lineEdit()->selectedText();
            QGuiApplication::clipboard()->clear();
            QTest::keyClick(m_handle, Qt::Key_C, Qt::ControlModifier);
            EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), selected.toStdString())
                << "the field's selection copied";
            return std::string("Ctrl+C of a selection in ") + fieldName(field, m_window);
        }
        QTest::keyClick(m_handle, Qt::Key_C, Qt::ControlModifier);
        const std::string in
            = field ? std::string(" in ") + fieldName(field, m_window) : std::string();
        if (painting())
            return "Ctrl+C while painting" + in;
        if (field)
            endEdit(field, m_shown);
        ++m_copiesExpected;
        m_copied = true;
        return "Ctrl+C" + in;
    }

    // The palette's keys, P and Ctrl+I, which the picture and the buttons let
    // through to the window; in a size field the digits are typed, and Ctrl+I
    // does nothing there.
    std::string pictureKey()
    {
        enum Does { Palette, Preview, Invert, Nothing };
        struct Key {
            const char* name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            Does does;
            TImageAttr attr;
        };
        static const std::array<Key, 13> Keys = {{
            {"0", Qt::Key_0, {}, Palette, ia0},
            {"keypad 0", Qt::Key_0, Qt::KeypadModifier, Palette, ia0},
            {"4", Qt::Key_4, {}, Palette, ia4},
            {"6", Qt::Key_6, {}, Palette, ia6},
            {"keypad 8", Qt::Key_8, Qt::KeypadModifier, Palette, ia8},
            {"9", Qt::Key_9, {}, Palette, ia9},
            {"r", Qt::Key_R, {}, Palette, iaRandom},
            {"Shift+R", Qt::Key_R, Qt::ShiftModifier, Palette, iaRandom},
            {"p", Qt::Key_P, {}, Preview, iaNone},
            {"Shift+P", Qt::Key_P, Qt::ShiftModifier, Preview, iaNone},
            {"Ctrl+I", Qt::Key_I, Qt::ControlModifier, Invert, iaNone},
            {"1, no palette's digit", Qt::Key_1, {}, Nothing, iaNone},
            {"keypad 5, no palette's digit", Qt::Key_5, Qt::KeypadModifier, Nothing, iaNone},
        }};
        if (const SpinEdit* field = focusedField()) {
            if (!chance(20))
                return type();
            QTest::keyClick(m_handle, Qt::Key_I, Qt::ControlModifier);
            return std::string("Ctrl+I in ") + fieldName(field, m_window);
        }
        const Key& k = pick(Keys);
        if (painting() || k.does == Nothing) {
            QTest::keyClick(m_handle, k.key, k.modifiers);
            return std::string(k.name) + (painting() ? " while painting" : "");
        }
        const std::string name = k.name;
        switch (k.does) {
        case Palette:
            QTest::keyClick(m_handle, k.key, k.modifiers);
            m_attr = k.attr;
            break;
        case Preview: {
            const int lineHeight = Probe::previewLineHeight(m_window);
            QTest::keyClick(m_handle, k.key, k.modifiers);
            m_preview = !m_preview;
            if (m_preview)
                m_lineHeight = lineHeight;
            m_previews += m_preview;
            break;
        }
        case Invert:
            watchRepaint();
            QTest::keyClick(m_handle, k.key, k.modifiers);
            invertPicture();
            m_repaint = true;
            ++m_inverts;
            break;
        case Nothing:
            break;
        }
        return name;
    }

    // The arrows, PageUp, PageDown, Home and End scroll the picture that has
    // the focus; on a button the arrows move the focus, in a field Up and Down
    // step it.
    std::string scrollByKey()
    {
        struct Scroll {
            const char* name;
            Qt::Key key;
            bool vertical;
            // Back, on, or to the start or the end.
            enum { Back, On, Start, End } way;
        };
        static const std::array<Scroll, 8> Keys = {{
            {"Up", Qt::Key_Up, true, Scroll::Back},
            {"Down", Qt::Key_Down, true, Scroll::On},
            {"Left", Qt::Key_Left, false, Scroll::Back},
            {"Right", Qt::Key_Right, false, Scroll::On},
            {"PageUp", Qt::Key_PageUp, true, Scroll::Back},
            {"PageDown", Qt::Key_PageDown, true, Scroll::On},
            {"Home", Qt::Key_Home, true, Scroll::Start},
            {"End", Qt::Key_End, true, Scroll::End},
        }};
        if (focusedField())
            return stepField();
        const Scroll& k = pick(Keys);
        if (QApplication::focusWidget() != m_window.imgSrc) {
            if (k.key == Qt::Key_Home || k.key == Qt::Key_End || k.key == Qt::Key_PageUp
                || k.key == Qt::Key_PageDown)
                return move();
            QTest::keyClick(m_handle, k.key);
            return std::string(k.name) + " outside the picture";
        }
        const QScrollBar* bar = k.vertical ? m_window.ScrollBox1->verticalScrollBar()
                                           : m_window.ScrollBox1->horizontalScrollBar();
        const int before = bar->value();
        QTest::keyClick(m_handle, k.key);
        const int after = bar->value();
        switch (k.way) {
        case Scroll::Back:
            EXPECT_TRUE(before == bar->minimum() ? after == before : after < before)
                << k.name << " scrolled from " << before << " to " << after;
            break;
        case Scroll::On:
            EXPECT_TRUE(before == bar->maximum() ? after == before : after > before)
                << k.name << " scrolled from " << before << " to " << after;
            break;
        case Scroll::Start:
            EXPECT_EQ(after, bar->minimum()) << k.name;
            break;
        case Scroll::End:
            EXPECT_EQ(after, bar->maximum()) << k.name;
            break;
        }
        m_focusExpected = m_window.imgSrc;
        ++m_scrolls;
        return std::string(k.name) + " on the picture";
    }

    // F1 opens the About box, outside a stroke.
    std::string help()
    {
        if (painting()) {
            QTest::keyClick(m_handle, Qt::Key_F1);
            return "F1 while painting";
        }
        // The box takes the mouse from whatever held it.
        releaseAll();
        m_focusExpected = QApplication::focusWidget();
        QTest::keyClick(m_handle, Qt::Key_F1);
        expectBox({QMessageBox::NoIcon, Title + "について", "<h3>" + Title + " ", false});
        ++m_abouts;
        return "F1";
    }

    // The field with the focus, where it has an edit of its own to undo (or
    // redo): typed since the focus came in and the last step was recorded.
    SpinEdit* fieldWithOwnEdit(bool redo)
    {
        SpinEdit* field = focusedField();
        if (!field)
            return nullptr;
        QLineEdit edit;
        replay(edit, logOf(field));
        return (redo ? edit.isRedoAvailable() : edit.isUndoAvailable()) ? field : nullptr;
    }

    std::string undoOrRedo()
    {
        // Mostly redo where there is something to redo, before a new step drops it.
        const bool redo = chance(m_current + 1 < m_pictures.size() ? 75 : 25);
        const QKeyCombination key = redo
            ? m_redoKeys[below(static_cast<std::uint32_t>(m_redoKeys.size()))]
            : QKeyCombination(Qt::CTRL | Qt::Key_Z);
        const std::string name = QKeySequence(key).toString().toStdString();
        if (painting()) {
            QTest::keyClick(m_handle, key.key(), key.keyboardModifiers());
            return name + " while painting";
        }
        if (SpinEdit* field = fieldWithOwnEdit(redo)) {
            QLineEdit edit;
            replay(edit, logOf(field));
            if (edit.text() != textOf(m_expected, field, m_window))
                ADD_FAILURE() << "the soak lost the " << fieldName(field, m_window)
                              << " field's edits: replayed \"" << edit.text().toStdString() << "\"";
            redo ? edit.redo() : edit.undo();
            Texts next = m_expected;
            textOf(next, field, m_window) = edit.text();
            if (!fits(next))
                return move();
            logEdit(field,
                    {redo ? FieldEdit::Redo : FieldEdit::Undo, editState(field), {}, {}, {}});
            QTest::keyClick(m_handle, key.key(), key.keyboardModifiers());
            m_expected = next;
            ++m_fieldUndos;
            return name + " in " + fieldName(field, m_window);
        }
        watchRepaint();
        QTest::keyClick(m_handle, key.key(), key.keyboardModifiers());
        m_repaint = stepThroughHistory(redo);
        return name;
    }

    // Undo back to the oldest step kept, or redo forward to the newest, and once
    // more, which must do nothing. Going back is mostly left until the history is
    // full, as every step after it drops all the steps undone.
    std::string throughHistory()
    {
        const bool redo = m_current + 1 < m_pictures.size() && chance(60);
        if (painting() || fieldWithOwnEdit(false) || fieldWithOwnEdit(true)
            || (!redo && m_pictures.size() <= KeptSteps && !chance(10)))
            return undoOrRedo();
        endStep(m_step);
        const std::size_t steps = redo ? m_pictures.size() - 1 - m_current : m_current;
        const QKeyCombination key
            = redo ? m_redoKeys.front() : QKeyCombination(Qt::CTRL | Qt::Key_Z);
        for (std::size_t i = 0; i <= steps; ++i)
            QTest::keyClick(m_handle, key.key(), key.keyboardModifiers());
        if (steps > 0) {
            restore(redo ? m_pictures.size() - 1 : 0);
            (redo ? m_redos : m_undos) += static_cast<int>(steps);
        }
        return QKeySequence(key).toString().toStdString() + " " + std::to_string(steps + 1)
            + " times, " + (redo ? "past the newest step" : "past the oldest step kept");
    }

    // Ctrl+V with a picture, a picture file, text or nothing on the clipboard.
    // In a size field, what the field leaves to the window ends the field's edit
    // first, as leaving it does, outside a stroke.
    std::string pastePicture()
    {
        SpinEdit* field = focusedField();
        const std::uint32_t roll = below(100);
        if (roll < 15 && field)
            return paste();
        const std::string in
            = field ? std::string(" in ") + fieldName(field, m_window) : std::string();
        if (roll >= 85 && !painting()) {
            // A one-line block in a field is a text the field pastes itself.
            if (const std::optional<Picture> copied = digitBlock(m_clipboard.last);
                copied && readable(*copied) && (!field || copied->height >= 2)) {
                QGuiApplication::clipboard()->setText(m_clipboard.last);
                watchRepaint();
                QTest::keyClick(m_handle, Qt::Key_V, Qt::ControlModifier);
                const bool rewritten = field && endEdit(field, m_shown);
                loadCells(*copied);
                if (!rewritten)
                    m_repaint = true;
                ++m_pastes;
                return "Ctrl+V with the last copy's digits on the clipboard" + in;
            }
        }
        if (roll < 15)
            return pasteTextOverPicture();
        std::optional<QImage> image;
        std::string what;
        if (roll < 30) {
            QGuiApplication::clipboard()->clear();
            what = "nothing";
        } else if (roll < 45) {
            // Also in a size field: a file comes before text.
            image = randomPicture();
            const QString path = QDir(m_folder.path()).filePath(QStringLiteral("copied.png"));
            EXPECT_TRUE(image->save(path, "PNG"));
            auto* data = new QMimeData;
            data->setUrls({QUrl::fromLocalFile(path)});
            QGuiApplication::clipboard()->setMimeData(data);
            what = "the file of a " + describe(*image);
        } else {
            image = randomPicture();
            QGuiApplication::clipboard()->setImage(*image);
            what = "a " + describe(*image);
        }
        watchRepaint();
        QTest::keyClick(m_handle, Qt::Key_V, Qt::ControlModifier);
        const bool rewritten = field && !painting() && endEdit(field, m_shown);
        if (image && !painting()) {
            loadPicture(*image);
            ++m_pastes;
        }
        m_repaint = image && !painting();
        if (rewritten)
            m_repaint.reset();
        return "Ctrl+V with " + what + " on the clipboard" + in;
    }

    // Ctrl+V with a text, the focus outside the size fields: a digit block is
    // the picture it hides; any other text is said to hold none, and changes
    // nothing.
    std::string pasteTextOverPicture()
    {
        QString text = chance(50) ? QStringLiteral("12") : pasteText();
        std::optional<Picture> block = overPicture(text);
        // The box that follows takes the mouse from whatever held it.
        if (!block && !painting())
            releaseAll();
        QGuiApplication::clipboard()->setText(text);
        watchRepaint();
        QTest::keyClick(m_handle, Qt::Key_V, Qt::ControlModifier);
        m_repaint = false;
        const std::string what = "Ctrl+V with \"" + text.toStdString() + "\" on the clipboard";
        if (painting())
            return what + " while painting";
        if (block) {
            loadCells(*block);
            m_repaint = true;
            ++m_pastes;
        } else {
            expectBox(noBlockBox("貼り付けた"));
            ++m_noBlock;
        }
        return what;
    }

    // A drag from another program over the picture or the scroll box, of a
    // picture file, a text file or a file that only starts as a picture.
    std::string dropFile()
    {
        QWidget* target
            = chance(50) ? static_cast<QWidget*>(m_window.imgSrc) : m_window.ScrollBox1->viewport();
        const std::uint32_t roll = below(100);
        std::optional<QImage> image;
        QString name;
        if (roll < 35) {
            // The box that follows takes the mouse from whatever held it.
            releaseAll();
            name = roll < 20 ? QStringLiteral("notes.txt") : QString::fromLatin1(BrokenFileName);
        } else {
            image = randomPicture();
            name = QStringLiteral("dropped.png");
            EXPECT_TRUE(image->save(QDir(m_folder.path()).filePath(name), "PNG"));
        }
        const std::string what = name.toStdString()
            + (image ? " (" + describe(*image) + ")" : std::string()) + " onto the "
            + (target == m_window.imgSrc ? "picture" : "scroll box");
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QDir(m_folder.path()).filePath(name))});
        const QPoint at = pointIn(target->rect());
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        // What the file holds is found out after the drop.
        EXPECT_TRUE(enter.isAccepted()) << what;
        QDragMoveEvent over(pointIn(target->rect()), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &over);
        EXPECT_TRUE(over.isAccepted()) << what;
        watchRepaint();
        QDropEvent drop(over.position(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        if (!painting()) {
            if (image) {
                loadPicture(*image);
                ++m_drops;
            } else {
                expectBox({QMessageBox::Critical, Title,
                           "「" + name.toStdString() + "」を画像として読み込めません。\n", false});
                ++m_undecodable;
            }
        }
        m_repaint = image && !painting();
        return "drop " + what;
    }

    // A text dragged from another program over the picture or the scroll box: a
    // digit block is the picture it hides, a text without one says so.
    std::string dropText()
    {
        QWidget* target
            = chance(50) ? static_cast<QWidget*>(m_window.imgSrc) : m_window.ScrollBox1->viewport();
        QString text = chance(30) ? m_clipboard.last
            : chance(30)          ? QStringLiteral("12")
                                  : pasteText();
        std::optional<Picture> block = overPicture(text);
        if (!block && !painting())
            releaseAll();
        QMimeData data;
        data.setText(text);
        const std::string what = "drop \"" + text.left(40).toStdString() + "\" onto the "
            + (target == m_window.imgSrc ? "picture" : "scroll box");
        QDragEnterEvent enter(pointIn(target->rect()), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted()) << what;
        QDragMoveEvent over(pointIn(target->rect()), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &over);
        EXPECT_TRUE(over.isAccepted()) << what;
        watchRepaint();
        QDropEvent drop(over.position(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        m_repaint = false;
        if (painting())
            return what + " while painting";
        if (block) {
            loadCells(*block);
            m_repaint = true;
            ++m_drops;
        } else {
            expectBox(noBlockBox("ドロップした"));
            ++m_noBlock;
        }
        return what;
    }

    QImage randomPicture()
    {
        QImage image(1 + static_cast<int>(below(MaxPictureSide)),
                     1 + static_cast<int>(below(MaxPictureSide)), QImage::Format_RGB32);
        const std::uint32_t kind = below(10);
        const std::uint32_t darkPercent = kind == 0 ? 0 : kind == 1 ? 100 : below(101);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, chance(darkPercent) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        return image;
    }

    // The texts the fields must show and the size the window must now hold. A
    // press takes the focus before anything else it does, so a field left is
    // rewritten, and its size step ended, before the action changes the other one.
    void follow()
    {
        QWidget* focus = QApplication::focusWidget();
        Texts shown = m_shown;
        SpinEdit* left = nullptr;
        for (SpinEdit* field : m_fields) {
            if (m_focusBefore == field->lineEdit() && focus != field->lineEdit() && focus != nullptr
                && focus->window() == &m_window)
                left = field;
        }
        if (left) {
            endEdit(left, shown);
            ++m_leftByFocus;
        }
        for (SpinEdit* field : m_fields) {
            const QString& text = textOf(m_expected, field, m_window);
            if (field != left && text != textOf(shown, field, m_window)) {
                textOf(shown, field, m_window) = text;
                changeSize(shown);
            }
        }
        if (SpinEdit* field = focusedField();
            field && (m_focusBefore != field->lineEdit() || m_clickedInto == field)) {
            // The focus coming in starts the field's own edits afresh.
            if (m_focusBefore != field->lineEdit())
                restartLog(field, textOf(m_expected, field, m_window));
            logEdit(field, {FieldEdit::Place, editState(field), {}, {}, {}});
        }

        const Texts now = texts();
        EXPECT_EQ(now.width.toStdString(), m_expected.width.toStdString())
            << "width field, before: " << m_before.width.toStdString() << "; its edits:\n"
            << describe(logOf(m_window.seWidth));
        EXPECT_EQ(now.height.toStdString(), m_expected.height.toStdString())
            << "height field, before: " << m_before.height.toStdString() << "; its edits:\n"
            << describe(logOf(m_window.seHeight));
        if (now.width == m_before.width && now.height == m_before.height)
            return;
        for (const QString& text : {now.width, now.height})
            if (!text.isEmpty() && !ReadInteger(text.toStdString()))
                ++m_nonIntegers;
    }

    // A field's edit ends, by leaving it or in place: a value outside 1 .. 100 is
    // rewritten to the nearer bound, which is a size change the size step takes
    // in, and the step ends. `shown` is what the fields showed until then;
    // whether the field's text was rewritten.
    bool endEdit(const SpinEdit* field, Texts& shown)
    {
        QString& text = textOf(m_expected, field, m_window);
        const QString bounded = leftText(text);
        m_bounded += bounded != text;
        text = bounded;
        const bool rewritten = text != textOf(shown, field, m_window);
        if (rewritten) {
            textOf(shown, field, m_window) = text;
            restartLog(field, text);
            changeSize(shown);
        }
        endStep(Step::Size);
        return rewritten;
    }

    // A change of a field's text: a size the window takes belongs to a size step.
    void changeSize(const Texts& t)
    {
        if (t.width.isEmpty() || t.height.isEmpty())
            return;
        const std::int32_t w = fieldValue(t.width);
        const std::int32_t h = fieldValue(t.height);
        if (!storable(w, h)) {
            ++m_refused;
            return;
        }
        recordStep(Step::Size);
        countShownAgain(w, h);
        setSize(w, h);
        for (std::int32_t side : {w, h}) {
            const std::array<std::int32_t, 5> marks = {0, 1, 100, 150, 1000};
            for (std::size_t i = 0; i < marks.size(); ++i)
                m_seen[i] += side == marks[i];
        }
    }
    void setSize(std::int32_t w, std::int32_t h)
    {
        m_width = w;
        m_height = h;
        m_reachWidth = std::max(m_reachWidth, w);
        m_reachHeight = std::max(m_reachHeight, h);
    }
    // A size that the history or a picture sets shows in the fields as plain
    // numbers, set as a whole, which starts the line edits' undo afresh.
    void showSize()
    {
        m_expected = {QString::number(m_width), QString::number(m_height)};
        m_shown = m_expected;
        restartLog(m_window.seWidth, m_expected.width);
        restartLog(m_window.seHeight, m_expected.height);
    }

    FieldLog& logOf(const SpinEdit* field) { return m_logs[field == m_window.seWidth ? 0 : 1]; }
    void logEdit(const SpinEdit* field, const FieldEdit& edit)
    {
        logOf(field).edits.push_back(edit);
    }
    void restartLog(const SpinEdit* field, const QString& text) { logOf(field) = {text, {}}; }
    // What the field will hold after `edit`: what a plain line edit holds once
    // given the field's edits so far and then it.
    QString predicted(const SpinEdit* field, const FieldEdit& edit)
    {
        FieldLog log = logOf(field);
        log.edits.push_back(edit);
        QLineEdit line;
        replay(line, log);
        return line.text();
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
    static std::size_t cellIndex(std::int32_t x, std::int32_t y)
    {
        return static_cast<std::size_t>(x) * MaxSide + static_cast<std::size_t>(y);
    }
    TImageAttr& stored(std::int32_t x, std::int32_t y) { return m_store[cellIndex(x, y)]; }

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

    // The shown cells trade places: a painted one is emptied, an empty one takes
    // the palette's attribute; the hidden ones stay as they are.
    void invertPicture()
    {
        recordStep(Step::Other);
        for (std::int32_t x = 0; x < m_width; ++x)
            for (std::int32_t y = 0; y < m_height; ++y)
                stored(x, y) = stored(x, y) == iaNone ? m_attr : iaNone;
        endStep(Step::Other);
    }

    void clearPicture()
    {
        recordStep(Step::Other);
        std::fill(m_store.begin(), m_store.end(), iaNone);
        endStep(Step::Other);
    }

    // The digit block a text holds, read here apart from the program as far as
    // the soak's texts need: lines split at CR LF, LF or CR and trimmed of spaces
    // and tabs; a digit line holds ASCII digits only; the block is the first run
    // of them, where a run of one line counts only with an empty line and the
    // instruction line after it, as a copy of one row has. Each digit is the
    // cell it came from, a short line's cells to its right empty. None for a
    // text without one.
    // A text for the picture: its digit block, where it has one the soak
    // can follow, else "12", which has none. Whether an empty text over the
    // picture is a text without a block or no text at all is left to the
    // window's own tests: it is pasted in the fields only.
    static std::optional<Picture> overPicture(QString& text)
    {
        std::optional<Picture> block = digitBlock(text);
        if (text.isEmpty() || (block && !readable(*block))) {
            text = QStringLiteral("12");
            block.reset();
        }
        return block;
    }

    static std::optional<Picture> digitBlock(const QString& text)
    {
        static const QRegularExpression Breaks(QStringLiteral("\r\n|\r|\n"));
        QStringList lines = text.split(Breaks);
        for (QString& line : lines) {
            const auto space = [](QChar c) { return c == u' ' || c == u'\t'; };
            qsizetype start = 0;
            qsizetype end = line.size();
            while (start < end && space(line[start]))
                ++start;
            while (end > start && space(line[end - 1]))
                --end;
            line = line.mid(start, end - start);
        }
        const auto digits = [](const QString& line) {
            return !line.isEmpty() && std::all_of(line.begin(), line.end(), [](QChar c) {
                return c >= u'0' && c <= u'9';
            });
        };
        const QString instruction = QString::fromUtf8(
            InstructionLine.data(), static_cast<qsizetype>(InstructionLine.size()));
        for (qsizetype first = 0; first < lines.size(); ++first) {
            if (!digits(lines[first]))
                continue;
            qsizetype end = first;
            while (end < lines.size() && digits(lines[end]))
                ++end;
            if (end - first == 1
                && !(end + 1 < lines.size() && lines[end].isEmpty()
                     && lines[end + 1] == instruction)) {
                first = end;
                continue;
            }
            Picture picture{0, static_cast<std::int32_t>(end - first), {}};
            for (qsizetype y = first; y < end; ++y) {
                const QString& line = lines[y];
                picture.width = std::max(picture.width, static_cast<std::int32_t>(line.size()));
                for (qsizetype x = 0; x < line.size(); ++x) {
                    const char16_t digit = line[x].unicode();
                    const TImageAttr attr = digit == u'0' ? ia0
                        : digit == u'4'                   ? ia4
                        : digit == u'6'                   ? ia6
                        : digit == u'8'                   ? ia8
                        : digit == u'9'                   ? ia9
                                                          : iaNone;
                    if (attr != iaNone)
                        picture.cells.push_back({cellIndex(static_cast<std::int32_t>(x),
                                                           static_cast<std::int32_t>(y - first)),
                                                 attr});
                }
            }
            std::sort(picture.cells.begin(), picture.cells.end());
            return picture;
        }
        return std::nullopt;
    }
    // A block the window takes in; a larger one it refuses with an error.
    static bool readable(const Picture& block) { return block.width <= 100 && block.height <= 100; }

    // A digit text taken in: every cell, hidden ones too, gives way to its picture.
    void loadCells(const Picture& copied)
    {
        recordStep(Step::Other);
        std::fill(m_store.begin(), m_store.end(), iaNone);
        for (const auto& [index, attr] : copied.cells)
            m_store[index] = attr;
        setSize(copied.width, copied.height);
        showSize();
        endStep(Step::Other);
    }

    // The picture replaces every cell, hidden ones too, at one cell per pixel.
    void loadPicture(const QImage& image)
    {
        recordStep(Step::Other);
        std::fill(m_store.begin(), m_store.end(), iaNone);
        // Black and white: the black pixels, also where all are black (one dark
        // level); all white, none.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) == 0)
                    stored(x, y) = m_attr;
        setSize(image.width(), image.height());
        showSize();
        endStep(Step::Other);
    }

    Picture picture() const
    {
        Picture p{m_width, m_height, {}};
        const auto painted = [](TImageAttr a) { return a != iaNone; };
        for (std::int32_t x = 0; x < m_reachWidth; ++x) {
            const auto column = m_store.begin() + static_cast<std::ptrdiff_t>(cellIndex(x, 0));
            const auto end = column + m_reachHeight;
            for (auto c = std::find_if(column, end, painted); c != end;
                 c = std::find_if(c + 1, end, painted))
                p.cells.emplace_back(static_cast<std::size_t>(c - m_store.begin()), *c);
        }
        return p;
    }
    void restore(std::size_t step)
    {
        m_current = step;
        const Picture& p = m_pictures[step];
        std::fill(m_store.begin(), m_store.end(), iaNone);
        for (const auto& [at, attr] : p.cells)
            m_store[at] = attr;
        setSize(p.width, p.height);
        showSize();
    }

    // Every change of the picture belongs to a step. A change of another kind
    // ends a size step first; a stroke takes in whatever happens while it lasts.
    void recordStep(Step kind)
    {
        if (m_step == kind || m_step == Step::Stroke)
            return;
        endStep(m_step);
        m_begun = picture();
        m_step = kind;
    }
    // A step that left every cell and the size as they were is none.
    void endStep(Step kind)
    {
        if (m_step != kind || kind == Step::None)
            return;
        m_step = Step::None;
        // A step ended, recorded or not, starts the fields' own edits afresh.
        for (const SpinEdit* field : m_fields)
            restartLog(field, textOf(m_expected, field, m_window));
        Picture now = picture();
        if (now == m_begun)
            return;
        const std::size_t changed = changedCells(m_begun, now);
        m_pictures.resize(m_current + 1);
        m_changes.resize(m_current + 1);
        m_pictures.push_back(std::move(now));
        m_changes.push_back(changed);
        if (m_pictures.size() > KeptSteps + 1) {
            m_pictures.erase(m_pictures.begin());
            m_changes.erase(m_changes.begin());
            m_changes.front() = 0;
            ++m_droppedSteps;
        }
        m_current = m_pictures.size() - 1;
        const std::size_t cells
            = std::accumulate(m_changes.begin(), m_changes.end(), std::size_t{0});
        EXPECT_LE(cells * BytesPerChangedCell + KeptSteps * BytesPerStep, HistoryBytes)
            << "the history's byte bound may drop steps before its step bound does";
    }
    // One step back or forward, after the end of any step still open; whether
    // there was one to take.
    bool stepThroughHistory(bool redo)
    {
        endStep(m_step);
        if (redo ? m_current + 1 >= m_pictures.size() : m_current == 0)
            return false;
        restore(redo ? m_current + 1 : m_current - 1);
        ++(redo ? m_redos : m_undos);
        return true;
    }

    // Marks the picture so that check() can tell whether the action repainted
    // it, and in the preview how many digit texts it made.
    void watchRepaint()
    {
        m_randomBefore = RandomState;
        const Bitmap& bitmap = m_window.imgSrc->bitmap();
        if (!m_preview && bitmap.width() > 0 && bitmap.height() > 0)
            Probe::markPicture(m_window);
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
        if (m_focusExpected) {
            EXPECT_EQ(QApplication::focusWidget(), m_focusExpected)
                << "the focus on " << focusName(QApplication::focusWidget()) << ", not on "
                << focusName(m_focusExpected);
        }

        EXPECT_NE(Probe::currentAttr(m_window), iaNone);
        EXPECT_EQ(Probe::currentAttr(m_window), m_attr);

        checkRepaint();
        checkBoxes();
        EXPECT_TRUE(m_popup.empty()) << "a popup opened: " << m_popup;
        EXPECT_EQ(m_clipboard.copies, m_copiesExpected);
        if (m_copied) {
            const std::size_t digits
                = static_cast<std::size_t>(m_height) * (static_cast<std::size_t>(m_width) + 2);
            EXPECT_EQ(static_cast<std::size_t>(m_clipboard.last.toUtf8().size()),
                      digits + 2 + InstructionLine.size());
        }
    }

    // An undo, redo or picture taken in repaints once: in the preview that is one
    // digit text, which takes the generator as far as one text of the picture now.
    void checkRepaint()
    {
        if (!m_repaint)
            return;
        if (m_preview) {
            const std::uint32_t after = RandomState;
            RandomState = m_randomBefore;
            if (*m_repaint)
                Probe::makeText(m_window);
            EXPECT_EQ(RandomState, after)
                << (*m_repaint ? "not one digit text made" : "a digit text made");
            RandomState = after;
            return;
        }
        const Bitmap& bitmap = m_window.imgSrc->bitmap();
        if (bitmap.width() > 0 && bitmap.height() > 0) {
            EXPECT_EQ(Probe::repaintedSinceMark(m_window), *m_repaint) << "grid view repainted";
        }
    }

    void expectBox(ExpectedBox box) { m_boxesExpected.push_back(std::move(box)); }

    // The boxes shown are those expected, in their order: an error for each
    // undecodable file dropped, a notice for each text without a digit block, and
    // the About box for each F1.
    void checkBoxes()
    {
        const std::vector<test::ShownBox>& boxes = m_watcher.boxes();
        for (std::size_t i = m_boxesChecked; i < boxes.size(); ++i) {
            const std::string text = boxes[i].text.toStdString();
            if (i >= m_boxesExpected.size()) {
                ADD_FAILURE() << "box: " << text;
                continue;
            }
            const ExpectedBox& expected = m_boxesExpected[i];
            EXPECT_EQ(boxes[i].icon, expected.icon) << "box: " << text;
            EXPECT_EQ(boxes[i].title.toStdString(), expected.title) << "box: " << text;
            if (expected.whole)
                EXPECT_EQ(text, expected.text);
            else
                EXPECT_EQ(text.rfind(expected.text, 0), 0u) << "box: " << text;
        }
        EXPECT_GE(boxes.size(), m_boxesExpected.size())
            << "no box for: " << m_boxesExpected.back().text;
        m_boxesChecked = boxes.size();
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
    // While set, the picture's handling of the action's mouse events waits in
    // m_afterFocus for the focus change of its press.
    bool m_afterFocusChange = false;
    std::vector<std::function<void()>> m_afterFocus;
    std::vector<TImageAttr> m_store;
    // The largest sides held so far, which bound the cells ever painted.
    std::int32_t m_reachWidth = 0;
    std::int32_t m_reachHeight = 0;

    // The pictures each step led to, the oldest kept first, with the cells each
    // step changed; m_current is the one shown.
    std::vector<Picture> m_pictures;
    std::vector<std::size_t> m_changes;
    std::size_t m_current = 0;
    Step m_step = Step::None;
    Picture m_begun;
    std::array<FieldLog, 2> m_logs;
    std::vector<QKeyCombination> m_redoKeys;
    const SpinEdit* m_clickedInto = nullptr;
    // Whether the action must have repainted the picture; none when not watched.
    std::optional<bool> m_repaint;
    std::uint32_t m_randomBefore = 0;

    QTemporaryDir m_folder;
    // The boxes so far, in their order.
    std::vector<ExpectedBox> m_boxesExpected;
    std::size_t m_boxesChecked = 0;

    Texts m_before;
    // What the fields have shown so far in the action, as far as the soak has
    // followed the window.
    Texts m_shown;
    Texts m_expected;
    QWidget* m_focusBefore = nullptr;
    // Where the action must leave the focus; none where the soak lets it be.
    const QWidget* m_focusExpected = nullptr;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    // Measured when the preview was switched on; it keeps it across size changes.
    int m_lineHeight = 0;
    bool m_preview = false;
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
    int m_undos = 0;
    int m_redos = 0;
    int m_fieldUndos = 0;
    int m_pastes = 0;
    int m_drops = 0;
    int m_droppedSteps = 0;
    int m_undecodable = 0;
    int m_noBlock = 0;
    int m_abouts = 0;
    int m_inverts = 0;
    int m_scrolls = 0;
    int m_leftByFocus = 0;
    int m_escapes = 0;
    int m_enters = 0;
    int m_bounded = 0;
};

using SoakTest = test::WindowFixture;

TEST_F(SoakTest, RandomUserActionsKeepTheWindowConsistent)
{
    const auto seed = static_cast<std::uint32_t>(settingFromEnvironment("KORVEL_SOAK_SEED", 1));
    const std::uint64_t actions = settingFromEnvironment("KORVEL_SOAK_ACTIONS", 2000);
    SCOPED_TRACE("KORVEL_SOAK_SEED=" + std::to_string(seed)
                 + " KORVEL_SOAK_ACTIONS=" + std::to_string(actions));

    ExpectedWarningFilter quiet;
    ASSERT_NO_FATAL_FAILURE(activate());

    Soak soak(window, seed);
    const std::uint64_t clean = soak.run(actions);
    std::cout << "seed " << seed << ": " << clean << " of " << actions << " actions clean; "
              << soak.coverage() << std::endl;
}

} // namespace
} // namespace korvel
