/*
 * Drives a number field through key, mouse, clipboard, drop and focus events, and checks its text
 * together with how often it changed or refused input. Most cases are table rows: run() opens a
 * new Form with the row's starting text, plays its actions in order and compares the text and both
 * counters. An action is a function of a Form, made by a small factory or kept as a constant, so
 * that a row reads like a script. The tests after the tables work on a Form or a field directly,
 * where the steps between need checking too.
 */
#include "platform/SpinEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace korvel;

namespace {

// A size field as the window has it, a button after it in the tab order and a
// second window, like an error box, that takes the activation and the focus.
struct Form {
    // The two windows stand before the pointers because the children take their addresses as
    // parents. The windows own the children, so Form deletes nothing itself, and a test may delete
    // the field early.
    QWidget window;
    QWidget elsewhere;
    QPushButton* elsewhereButton = new QPushButton(QStringLiteral("OK"), &elsewhere);
    SpinEdit* field = new SpinEdit(&window);
    QPushButton* neighbour = new QPushButton(QStringLiteral("next"), &window);
    int changes = 0;
    int refusals = 0;

    Form()
    {
        window.resize(200, 60);
        field->setGeometry(8, 10, 41, 21);
        // The stepping and leaving tables count on this range: 150 ends as 100, and 0 as 1.
        field->setRange(1, 100);
        neighbour->setGeometry(60, 8, 65, 25);
        elsewhere.resize(100, 40);
    }

    // Shows the window active with the focus in the field; counting starts here.
    bool open(const QString& text)
    {
        // Set before the signals are connected, so that the starting text does not count as a
        // change.
        field->setText(text);
        QObject::connect(field, &SpinEdit::textChanged, [this] { ++changes; });
        QObject::connect(field, &SpinEdit::refused, [this] { ++refusals; });
        window.show();
        window.activateWindow();
        // Focus is only given within an active window, and activation may arrive later through the
        // event loop.
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        field->setFocus();
        // Focus set on the field has to arrive in its inner edit, which is where the actions send
        // their keys.
        return QApplication::focusWidget() == field->lineEdit();
    }

    QLineEdit* edit() const { return field->lineEdit(); }
};

using Action = std::function<void(Form&)>;

Action typed(const QString& keys)
{
    // The string is captured by value, since the action runs after the argument is gone.
    return [keys](Form& form) { QTest::keyClicks(form.edit(), keys); };
}

Action key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return [k, modifiers](Form& form) { QTest::keyClick(form.edit(), k, modifiers); };
}

Action pasted(const QString& text)
{
    // Goes by way of the clipboard, which outlives the Form, so each paste puts its own text there
    // first.
    return [text](Form& form) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(form.edit(), Qt::Key_V, Qt::ControlModifier);
    };
}

const Action selectAll = key(Qt::Key_A, Qt::ControlModifier);
const Action cut = key(Qt::Key_X, Qt::ControlModifier);

// Takes the accessor and not a button, because the constants made from it exist before there is a
// Form. The button is looked up when the action runs.
Action clicked(QToolButton* (SpinEdit::*button)() const)
{
    return [button](Form& form) { QTest::mouseClick((form.field->*button)(), Qt::LeftButton); };
}

const Action upButton = clicked(&SpinEdit::upButton);
const Action downButton = clicked(&SpinEdit::downButton);

// Hands over the whole text in one event, so it is taken or refused as one: "1a" leaves the field
// empty with one refusal, where typing it would send two keys.
Action committed(const QString& text)
{
    return [text](Form& form) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(form.edit(), &event);
    };
}

// Plays the enter and the move before the drop, the order in which a real drag reaches a widget.
Action dropped(const QString& text)
{
    return [text](Form& form) {
        QMimeData data;
        data.setText(text);
        const QPoint at = form.edit()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.edit(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.edit(), &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.edit(), &drop);
    };
}

// The angle is in eighths of a degree, so 120 is one notch of a common wheel and -120 one notch
// back.
Action wheel(int angle)
{
    return [angle](Form& form) {
        const QPointF at = form.edit()->rect().center();
        QWheelEvent event(at, form.edit()->mapToGlobal(at), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(form.edit(), &event);
    };
}

Action setText(const QString& text)
{
    return [text](Form& form) { form.field->setText(text); };
}

// The focus is checked inside the action, so that a row cannot pass merely because Tab failed to
// move it.
const Action leave = [](Form& form) {
    QTest::keyClick(form.edit(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.neighbour);
};

// Takes the activation from the whole window, where leave moves the focus within it. The field is
// expected to keep its text, so 150 stays 150.
const Action deactivate = [](Form& form) {
    form.elsewhere.show();
    form.elsewhere.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form.elsewhere));
    form.elsewhereButton->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), form.elsewhereButton);
};

const Action clickAway = [](Form& form) {
    QTest::mouseClick(form.neighbour, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), form.neighbour);
};

// Takes the focus from the edit without giving it to another widget. The row that uses this
// expects 150 to stay as typed.
const Action clearFocus = [](Form& form) { form.edit()->clearFocus(); };

// A menu, as the edit's own context menu, takes the keys but leaves the focus.
const Action menuShown = [](Form& form) {
    QMenu menu(&form.window);
    menu.addAction(QStringLiteral("item"));
    // popup() returns at once, where exec() would block here until the menu closed.
    menu.popup(form.field->mapToGlobal(QPoint(0, form.field->height())));
    EXPECT_EQ(QApplication::activePopupWidget(), &menu);
    EXPECT_EQ(QApplication::focusWidget(), form.edit());
    menu.close();
    EXPECT_EQ(QApplication::focusWidget(), form.edit());
};

// A popup with a control of its own takes the focus there, out of the window.
const Action popupFocused = [](Form& form) {
    QWidget popup(&form.window, Qt::Popup);
    auto* edit = new QLineEdit(&popup);
    // Asked for while the popup is still hidden; Qt carries it out when the widget is shown.
    edit->setFocus();
    popup.move(form.field->mapToGlobal(QPoint(0, form.field->height())));
    popup.show();
    EXPECT_EQ(QApplication::focusWidget(), edit);
    popup.close();
    EXPECT_EQ(QApplication::focusWidget(), form.edit());
};

// The edit must get the focus back from the activation alone, with no call to setFocus. Leaving
// afterwards still corrects the text, so 150 becomes 100.
const Action reactivate = [](Form& form) {
    form.window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form.window));
    EXPECT_EQ(QApplication::focusWidget(), form.edit());
};

struct Row {
    const char* name;
    QString initial;
    std::vector<Action> actions;
    QString text;
    // Counts signals, not actions: typing 150 gives three, and its correction to 100 on leaving a
    // fourth.
    int changes;
    int refusals;
};

// A new Form for each row keeps undo history, focus and counters apart. The assertion returns from
// run(), so a window that does not become active ends the whole table.
void run(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Form form;
        ASSERT_TRUE(form.open(row.initial));
        for (const Action& action : row.actions)
            action(form);
        EXPECT_EQ(form.field->text(), row.text);
        EXPECT_EQ(form.changes, row.changes);
        EXPECT_EQ(form.refusals, row.refusals);
    }
}

// Taken from the system locale, so that the rows typing a separator hold where it is a comma as
// well as where it is a point.
QString decimalPoint()
{
    return QLocale::system().decimalPoint();
}

} // namespace

// Typed keys are judged one by one, so "x1F" leaves "1" with two refusals. A paste goes in whole,
// whatever it holds, while a drop or an input method commit is taken or refused as a whole. Text
// replaced by the same text is no change.
TEST(SpinEdit, Typing)
{
    run({
        {"digits-into-empty", "", {typed("3"), typed("5")}, "35", 2, 0},
        {"appended", "50", {typed("1")}, "501", 1, 0},
        {"signs-and-separator", "", {typed("+-" + decimalPoint())}, "+-" + decimalPoint(), 3, 0},
        {"letters-refused", "50", {typed("ab")}, "50", 0, 2},
        {"mixed", "", {typed("x1F")}, "1", 1, 2},
        {"space-refused", "5", {typed(" ")}, "5", 0, 1},
        {"backspace", "50", {key(Qt::Key_Backspace)}, "5", 1, 0},
        {"home-delete",
         "50",
         {key(Qt::Key_Home), key(Qt::Key_Delete), key(Qt::Key_End)},
         "0",
         1,
         0},
        {"cut-all", "50", {selectAll, cut}, "", 1, 0},
        {"undo", "50", {selectAll, cut, key(Qt::Key_Z, Qt::ControlModifier)}, "50", 2, 0},
        {"paste-any-text", "", {pasted("x1F")}, "x1F", 1, 0},
        {"paste-same-text-over-it", "5", {selectAll, pasted("5")}, "5", 0, 0},
        {"shift-insert-paste",
         "",
         {[](Form&) { QGuiApplication::clipboard()->setText(QStringLiteral("$FF")); },
          key(Qt::Key_Insert, Qt::ShiftModifier)},
         "$FF",
         1,
         0},
        {"input-method-digits", "", {committed("12")}, "12", 1, 0},
        {"input-method-whole-commit-refused", "", {committed("1a")}, "", 0, 1},
        {"input-method-fullwidth-digit", "", {committed(QStringLiteral("１"))}, "", 0, 1},
        {"drop-digits", "", {dropped("42")}, "42", 1, 0},
        {"drop-refused", "", {dropped("4x")}, "", 0, 1},
        {"set-same-text", "50", {setText("50")}, "50", 0, 0},
        {"set-new-text", "50", {setText("8")}, "8", 1, 0},
    });
}

// The text is read as a number, stepped and held to 1 to 100, so 150 stepped up gives 100. Text
// that is no integer counts as the lower bound: "5." gives 2 going up and 1 going down. A step may
// rewrite text without changing its value, as "+100" becomes "100". At the ends of int the step
// must not overflow. In the last row the changes tell more than the text, since opposite steps
// would cancel out.
TEST(SpinEdit, Stepping)
{
    run({
        {"up-button", "50", {upButton}, "51", 1, 0},
        {"down-button", "50", {downButton}, "49", 1, 0},
        {"up-arrow", "50", {key(Qt::Key_Up)}, "51", 1, 0},
        {"down-arrow", "50", {key(Qt::Key_Down)}, "49", 1, 0},
        {"up-at-max", "100", {upButton, key(Qt::Key_Up)}, "100", 0, 0},
        {"down-at-min", "1", {downButton, key(Qt::Key_Down)}, "1", 0, 0},
        {"up-on-non-integer", "5.", {upButton}, "2", 1, 0},
        {"up-on-empty", "", {key(Qt::Key_Up)}, "2", 1, 0},
        {"down-on-empty", "", {downButton}, "1", 1, 0},
        {"up-above-range", "150", {upButton}, "100", 1, 0},
        {"down-below-range", "-5", {key(Qt::Key_Down)}, "1", 1, 0},
        {"up-at-int-max", "2147483647", {key(Qt::Key_Up)}, "100", 1, 0},
        {"down-at-int-min", "-2147483648", {downButton}, "1", 1, 0},
        {"up-on-signed-max", "+100", {upButton}, "100", 1, 0},
        {"hex-stepped", "$10", {upButton}, "17", 1, 0},
        {"page-keys-and-wheel",
         "50",
         {key(Qt::Key_PageUp), key(Qt::Key_PageDown), wheel(120), wheel(-120)},
         "50",
         0,
         0},
    });
}

// An integer outside the range is corrected when the focus moves to another widget of the window,
// or on Enter. Text within the range keeps its spelling, as "+5" and "08" do, and text that is no
// integer stays as it is. $FFFFFFFF is taken as a 32-bit pattern, which is -1, and so ends as 1.
// Escape, a deactivated window, a menu, a popup or cleared focus corrects nothing.
TEST(SpinEdit, Leaving)
{
    run({
        {"above-max", "", {typed("150"), leave}, "100", 4, 0},
        {"zero", "", {typed("0"), leave}, "1", 2, 0},
        {"negative", "", {typed("-5"), leave}, "1", 3, 0},
        {"in-range", "50", {leave}, "50", 0, 0},
        {"lone-minus", "", {typed("-"), leave}, "-", 1, 0},
        {"trailing-separator",
         "",
         {typed("5" + decimalPoint()), leave},
         "5" + decimalPoint(),
         2,
         0},
        {"plus-sign", "", {typed("+5"), leave}, "+5", 2, 0},
        {"leading-zero", "", {typed("08"), leave}, "08", 2, 0},
        {"emptied", "50", {selectAll, key(Qt::Key_Backspace), leave}, "", 1, 0},
        {"hex-pasted", "", {pasted("$FF"), leave}, "100", 2, 0},
        {"hex-bit-pattern-pasted", "", {pasted("$FFFFFFFF"), leave}, "1", 2, 0},
        {"letters-pasted", "", {pasted("abc"), leave}, "abc", 1, 0},
        {"fullwidth-digits-pasted",
         "",
         {pasted(QStringLiteral("１５０")), leave},
         QStringLiteral("１５０"),
         1,
         0},
        {"clicked-away", "", {typed("150"), clickAway}, "100", 4, 0},
        {"enter", "", {typed("150"), key(Qt::Key_Return)}, "100", 4, 0},
        {"keypad-enter", "", {typed("0"), key(Qt::Key_Enter, Qt::KeypadModifier)}, "1", 2, 0},
        {"enter-in-range", "", {typed("+5"), key(Qt::Key_Return)}, "+5", 2, 0},
        {"escape-leaves-it-to-the-window", "", {typed("150"), key(Qt::Key_Escape)}, "150", 3, 0},
        {"window-deactivated", "", {typed("150"), deactivate}, "150", 3, 0},
        {"menu-shown", "", {typed("150"), menuShown}, "150", 3, 0},
        {"popup-focused", "", {typed("150"), popupFocused}, "150", 3, 0},
        {"focus-cleared", "", {typed("150"), clearFocus}, "150", 3, 0},
        {"left-after-reactivation", "", {typed("150"), deactivate, reactivate, leave}, "100", 4, 0},
    });
}

// Enter ends the edit where the field stays focused; Escape is the window's to
// act on, and ends nothing by itself.
TEST(SpinEdit, EnterEndsTheEditAndEscapeIsReported)
{
    struct Row {
        const char* name;
        Qt::Key key;
        int finished;
        int escaped;
    };
    const Row rows[] = {
        {"return", Qt::Key_Return, 1, 0},
        {"enter", Qt::Key_Enter, 1, 0},
        {"escape", Qt::Key_Escape, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Form form;
        // 50 lies within the range, so the signal for Enter is expected even when there is nothing
        // to correct.
        ASSERT_TRUE(form.open(QStringLiteral("50")));
        int finished = 0, escaped = 0;
        QObject::connect(form.field, &SpinEdit::editingFinished, [&] { ++finished; });
        QObject::connect(form.field, &SpinEdit::escaped, [&] { ++escaped; });
        QTest::keyClick(form.edit(), row.key);
        EXPECT_EQ(finished, row.finished);
        EXPECT_EQ(escaped, row.escaped);
        EXPECT_EQ(QApplication::focusWidget(), form.edit());
    }
}

// The range serves only as a fallback here: 150 and -5 come back as they are, while text that is
// no integer gives the minimum.
TEST(SpinEdit, ValueReadsTextUnclamped)
{
    struct ValueRow {
        const char* name;
        QString text;
        int value;
    };
    const ValueRow rows[] = {
        {"plain", "50", 50},
        {"above-range", "150", 150},
        {"below-range", "-5", -5},
        {"plus", "+5", 5},
        {"hex", "$FF", 255},
        {"empty", "", 3},
        {"separator", "5.", 3},
        {"fullwidth-digits", QStringLiteral("１５"), 3},
        {"latin-1-letter", QStringLiteral("5é"), 3},
    };
    SpinEdit field;
    // A minimum of 3 tells the fallback from a plain zero, and from the 5 that a partial reading
    // of "5." or "5é" would give.
    field.setRange(3, 9);
    for (const ValueRow& row : rows) {
        field.setText(row.text);
        EXPECT_EQ(field.value(), row.value) << row.name;
    }
}

// Qt's line edit, redoing a paste over a selection, can leave a selection
// length without a selection; the field drops it, so that the next key and
// undo work on the text and nothing from uninitialised memory gets in.
TEST(SpinEdit, UndoAfterARedoKeepsToTheText)
{
    Form form;
    ASSERT_TRUE(form.open(QStringLiteral("9")));
    QLineEdit* edit = form.edit();
    // Puts the cursor before the 9, so that the 4 typed next makes "49" and Shift with Left
    // selects just the 4.
    QTest::keyClick(edit, Qt::Key_Left);
    edit->undo();
    QTest::keyClick(edit, Qt::Key_4);
    QTest::keyClick(edit, Qt::Key_Left, Qt::ShiftModifier);
    edit->redo();
    QGuiApplication::clipboard()->setText(QStringLiteral("12345"));
    // Replaces the selected 4, turning "49" into "123459". The undo and redo that follow take this
    // step back and do it again.
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    edit->undo();
    edit->redo();
    ASSERT_EQ(edit->text().toStdString(), "123459");
    EXPECT_EQ(edit->selectionLength(), 0);
    // The cursor stands after the pasted 5, so the 6 goes in before the 9. A leftover selection
    // length could make this key remove text as well.
    QTest::keyClick(edit, Qt::Key_6);
    EXPECT_EQ(edit->text().toStdString(), "1234569");
    edit->undo();
    EXPECT_EQ(edit->text().toStdString(), "123459");
}

TEST(SpinEdit, HeldButtonRepeatsAndStillStepsOnRelease)
{
    Form form;
    ASSERT_TRUE(form.open("10"));
    QToolButton* up = form.field->upButton();
    QTest::mousePress(up, Qt::LeftButton);
    EXPECT_EQ(form.changes, 0);
    // Waiting runs the event loop, which the button's repeat timer needs in order to fire.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.changes >= 2; }));
    // Read just before the release, so that the difference afterwards is the release's own step.
    const int held = form.changes;
    QTest::mouseRelease(up, Qt::LeftButton);
    EXPECT_EQ(form.changes, held + 1);
    // Each change is one step up from 10, so three changes would give 13.
    EXPECT_EQ(form.field->text(), QString::number(10 + form.changes));
}

TEST(SpinEdit, SpinButtonsSitInsideTheBoxUpOverDown)
{
    Form form;
    ASSERT_TRUE(form.open("50"));
    const SpinEdit& field = *form.field;
    // The points are in the field's own coordinates, 41 wide and 21 high: x 36 is near the right
    // edge, with y 4 in the upper half and y 16 in the lower.
    EXPECT_EQ(field.childAt(36, 4), field.upButton());
    EXPECT_EQ(field.childAt(36, 16), field.downButton());
    EXPECT_EQ(field.childAt(6, 10), field.lineEdit());
    // A button that stuck out of the box could still be hit at the points above, so the whole
    // rectangles are checked as well.
    EXPECT_TRUE(field.rect().contains(field.upButton()->geometry()));
    EXPECT_TRUE(field.rect().contains(field.downButton()->geometry()));
}

// As with the toolkit's spin edit, a press on a spin button puts the focus in
// its field, never on the button.
TEST(SpinEdit, SpinButtonPressFocusesTheField)
{
    Form form;
    ASSERT_TRUE(form.open("50"));
    QTest::mouseClick(form.field->downButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), form.edit());
    // The first click found the focus already in the edit. Moving it away shows that a press also
    // brings it back, before the release.
    form.neighbour->setFocus();
    QTest::mousePress(form.field->upButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), form.edit());
    QTest::mouseRelease(form.field->upButton(), Qt::LeftButton);
    // The click down made 49, and the release of the up button made 50 again.
    EXPECT_EQ(form.field->text(), "50");
}

// The window orders its fields with setTabOrder on the fields themselves.
TEST(SpinEdit, TabOrderSetOnTheFields)
{
    QWidget window;
    // Created before the field that should precede it, so that the default tab order, which
    // follows creation, cannot pass the test.
    auto* second = new SpinEdit(&window);
    auto* first = new SpinEdit(&window);
    auto* start = new QPushButton(QStringLiteral("start"), &window);
    second->setGeometry(100, 10, 41, 21);
    first->setGeometry(50, 10, 41, 21);
    start->setGeometry(0, 10, 41, 21);
    QWidget::setTabOrder(start, first);
    QWidget::setTabOrder(first, second);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    start->setFocus();
    QTest::keyClick(start, Qt::Key_Tab);
    // The order names the fields, but the focus has to land in their inner edits, going forward
    // and back.
    EXPECT_EQ(QApplication::focusWidget(), first->lineEdit());
    QTest::keyClick(first->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), second->lineEdit());
    QTest::keyClick(second->lineEdit(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), first->lineEdit());
}

// The base destructor takes the focus from the edit when the field is no longer
// a SpinEdit; a rewrite reaching it then would work on destroyed members, which
// the sanitizer build reports.
TEST(SpinEdit, DestroyedWhileFocused)
{
    Form form;
    // 0 lies below the range, so a correction made while the focus is lost would show up as a
    // change.
    ASSERT_TRUE(form.open("0"));
    // Deleting a child also takes it off its parent's list, so the window does not delete it
    // again. From here on form.edit() must not be called, as it goes through the deleted field.
    delete form.field;
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(form.changes, 0);
}
