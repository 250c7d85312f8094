#include "platform/SpinEdit.h"

#include "base/IntegerReader.h"
#include "platform/Accessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <string_view>

namespace korvel {

namespace {

// Leaves room for "100" and the cursor beside the buttons in a 41 px field.
constexpr int ButtonWidth = 13;

// Digits, signs and the user's decimal separator; the field leaves telling a
// number from a non-number to value().
bool isTypeable(const QString& text)
{
    const QString decimalPoint = QLocale::system().decimalPoint();
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        const QStringView rest = QStringView(text).sliced(i);
        if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-') {
            ++i;
        } else if (!decimalPoint.isEmpty() && rest.startsWith(decimalPoint)) {
            i += decimalPoint.size();
        } else {
            return false;
        }
    }
    return true;
}

// The test QLineEdit applies before it inserts a key's text, so that exactly
// what would be typed is filtered and shortcuts such as Ctrl+V pass.
bool insertsText(const QKeyEvent& event)
{
    const QString text = event.text();
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    if (c.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    return c.isPrint() || c.category() == QChar::Other_PrivateUse
        || (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

QToolButton* createSpinButton(QWidget* parent, Qt::ArrowType arrow)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setFocusPolicy(Qt::NoFocus);
    // A click steps on release; a held button steps again after 400 ms and then
    // every 100 ms.
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(400);
    button->setAutoRepeatInterval(100);
    return button;
}

} // namespace

SpinEdit::SpinEdit(QWidget* parent)
    : QWidget(parent)
{
    m_edit = new QLineEdit(this);
    m_edit->setTextMargins(0, 0, ButtonWidth, 0);
    m_edit->installEventFilter(this);
    m_up = createSpinButton(this, Qt::UpArrow);
    m_down = createSpinButton(this, Qt::DownArrow);
    setFocusProxy(m_edit);
    // QWidget::setTabOrder skips a widget without a focus policy, proxy or not.
    setFocusPolicy(m_edit->focusPolicy());
    Accessibility::install();

    connect(m_edit, &QLineEdit::textChanged, this, &SpinEdit::onEditTextChanged);
    connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
}

void SpinEdit::setRange(int minValue, int maxValue)
{
    m_min = minValue;
    m_max = maxValue;
}

QString SpinEdit::text() const
{
    return m_edit->text();
}

void SpinEdit::setText(const QString& text)
{
    m_edit->setText(text);
}

void SpinEdit::clearUndo()
{
    // A line edit starts its undo history afresh whenever its text is set.
    const QSignalBlocker blocker(m_edit);
    const int cursor = m_edit->cursorPosition();
    const int start = m_edit->selectionStart();
    const int length = m_edit->selectionLength();
    m_edit->setText(m_edit->text());
    if (start < 0)
        m_edit->setCursorPosition(cursor);
    else if (cursor == start)
        m_edit->setSelection(start + length, -length);
    else
        m_edit->setSelection(start, length);
}

int SpinEdit::value() const
{
    const QByteArray bytes = m_edit->text().toUtf8();
    return ReadInteger(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))
        .value_or(m_min);
}

bool SpinEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_edit)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        return filterKey(*static_cast<QKeyEvent*>(event));
    case QEvent::InputMethod:
        return filterInputMethod(*static_cast<QInputMethodEvent*>(event));
    case QEvent::Drop:
        return filterDrop(*static_cast<QDropEvent*>(event));
    case QEvent::FocusOut:
        onFocusOut();
        return false;
    case QEvent::FocusIn: {
        // The focus coming back with the window's activation, or from a menu,
        // is no entry: the field was never left for another control.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            emit entered();
        return false;
    }
    default:
        return false;
    }
}

bool SpinEdit::filterKey(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Up:
        step(1);
        return true;
    case Qt::Key_Down:
        step(-1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        finishEdit();
        return true;
    case Qt::Key_Escape:
        emit escaped();
        return true;
    default:
        break;
    }
    if (insertsText(event) && !isTypeable(event.text())) {
        refuse();
        return true;
    }
    return false;
}

// A commit with any refused character is dropped whole; the composition it
// came with still reaches the edit so that the input method stays in step.
bool SpinEdit::filterInputMethod(const QInputMethodEvent& event)
{
    if (isTypeable(event.commitString()))
        return false;
    refuse();
    QInputMethodEvent composition(event.preeditString(), event.attributes());
    QCoreApplication::sendEvent(m_edit, &composition);
    return true;
}

bool SpinEdit::filterDrop(QDropEvent& event)
{
    const QString dropped = event.mimeData()->text();
    if (dropped.isNull() || isTypeable(dropped))
        return false;
    refuse();
    event.ignore();
    // Takes away the drop cursor that the drag showed in the edit.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(m_edit, &leave);
    return true;
}

void SpinEdit::refuse()
{
    QApplication::beep();
    emit refused();
}

void SpinEdit::step(int delta)
{
    setText(QString::number(
        std::clamp<long long>(static_cast<long long>(value()) + delta, m_min, m_max)));
}

void SpinEdit::onEditTextChanged(const QString& text)
{
    // Qt 6.4's line edit can come out of a redo with a selection length but no
    // selection; its next edit and undo then read history entries it never
    // wrote, and put characters from uninitialised memory into the text.
    if (m_edit->selectionStart() < 0 && m_edit->selectionLength() != 0)
        m_edit->deselect();
    if (text == m_shownText)
        return;
    m_shownText = text;
    QAccessibleValueChangeEvent event(this, value());
    QAccessible::updateAccessibility(&event);
    emit textChanged();
}

// Only a move to another control of this window puts the value back in range:
// when the window loses the focus as a whole, the field keeps what it shows. Qt
// names the new focus widget before it sends the edit its focus-out, and a menu
// takes the keys with a focus-out but leaves the focus in the edit.
void SpinEdit::onFocusOut()
{
    const QWidget* now = QApplication::focusWidget();
    if (now == nullptr || now == m_edit || now->window() != window())
        return;
    finishEdit();
}

void SpinEdit::finishEdit()
{
    const int current = value();
    const int inRange = std::clamp(current, m_min, m_max);
    if (inRange != current)
        setText(QString::number(inRange));
    emit editingFinished();
}

void SpinEdit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_edit->setGeometry(rect());
    const int frame = m_edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_edit);
    const int left = width() - frame - ButtonWidth;
    const int inner = height() - 2 * frame;
    const int upHeight = (inner + 1) / 2;
    m_up->setGeometry(left, frame, ButtonWidth, upHeight);
    m_down->setGeometry(left, frame + upHeight, ButtonWidth, inner - upHeight);
}

} // namespace korvel
