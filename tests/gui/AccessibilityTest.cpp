/*
 * Checks what the window's controls report to assistive technology through Qt's accessibility
 * interfaces. A table of expected reports is compared control by control with a helper that stops
 * at the first difference and names it. One test runs the table at the start and again after the
 * palette, a size field and the preview button have been used, so the second pass depends on the
 * state those steps leave. The other test puts text into the width field and reads it back as a
 * number, then sets a number and reads back the text.
 */
#include "platform/Panel.h"
#include "platform/PushButton.h"
#include "platform/SpeedButton.h"
#include "platform/SpinEdit.h"
#include "tests/support/WindowFixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace korvel {
namespace {

using Probe = TfrmKorvelProbe;

// What assistive technology is told of a control.
struct Told {
    QAccessible::Role role;
    std::string name;
    // Checkable and checked, where the control is checkable.
    std::optional<bool> checked = {};
    // The value interface's minimum and maximum, and its current value, where
    // it has one.
    std::optional<QPoint> range = {};
    std::optional<int> value = {};
    // Compared only when not empty, so a control with no expected description may report one
    // freely.
    std::string description = {};
    // Compared both ways: a control that offers a press action while this is false fails too.
    bool press = false;
};

// Returns the first mismatch as a failure carrying the reported value, so the message shows what
// the control said.
testing::AssertionResult tells(QWidget* control, const Told& want)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    if (face == nullptr)
        return testing::AssertionFailure() << "no interface";
    const std::string name = face->text(QAccessible::Name).toStdString();
    if (face->role() != want.role)
        return testing::AssertionFailure() << "role " << face->role();
    if (name != want.name)
        return testing::AssertionFailure() << "name " << testing::PrintToString(name);
    const QAccessible::State state = face->state();
    // An expected false still requires the control to be checkable; an unchecked radio button must
    // not pass for a plain button.
    if (want.checked && (!state.checkable || bool(state.checked) != *want.checked))
        return testing::AssertionFailure()
            << "checkable " << state.checkable << ", checked " << state.checked;
    if (!want.checked && state.checked)
        return testing::AssertionFailure() << "checked";
    if (!want.description.empty()
        && face->text(QAccessible::Description).toStdString() != want.description)
        return testing::AssertionFailure()
            << "description " << face->text(QAccessible::Description).toStdString();
    QAccessibleValueInterface* value = face->valueInterface();
    // Presence must agree in both directions. Past this point a non-null interface means an
    // expected value is set, which the dereference below relies on; a row that gives a value must
    // give its range as well.
    if (want.value.has_value() != (value != nullptr))
        return testing::AssertionFailure() << "value interface " << (value != nullptr);
    if (value != nullptr
        && (value->currentValue().toInt() != *want.value
            || value->minimumValue().toInt() != want.range->x()
            || value->maximumValue().toInt() != want.range->y()))
        return testing::AssertionFailure()
            << "value " << value->currentValue().toInt() << " in " << value->minimumValue().toInt()
            << " .. " << value->maximumValue().toInt();
    QAccessibleActionInterface* actions = face->actionInterface();
    const bool press = actions != nullptr
        && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
    if (press != want.press)
        return testing::AssertionFailure() << "press action " << press;
    return testing::AssertionSuccess();
}

class Accessibility : public test::WindowFixture {
protected:
    // The width is expected to be 50 in every call, so a caller may change the height but not the
    // width beforehand.
    void expectTold(const char* when, int chosen, const char* indicator, int height, bool preview)
    {
        SCOPED_TRACE(when);
        struct Row {
            const char* name;
            QWidget* control;
            Told told;
        };
        // Name and description are taken from the panel itself, so the interface is held to the
        // caption and tooltip on show. With 4 chosen, the panel tagged 4 must be checked and the
        // other five unchecked.
        const auto choice = [&](Panel* panel, int tag) {
            return Told{.role = QAccessible::RadioButton,
                        .name = panel->caption().toStdString(),
                        .checked = tag == chosen,
                        .description = panel->toolTip().toStdString(),
                        .press = true};
        };
        const auto field = [](const char* name, int value) {
            return Told{.role = QAccessible::SpinBox,
                        .name = name,
                        .range = QPoint(1, 100),
                        .value = value};
        };
        // Leaving out the second argument means no checked state is expected; the preview button
        // passes one because it toggles.
        const auto button = [](const char* name, std::optional<bool> checked = {}) {
            return Told{
                .role = QAccessible::Button, .name = name, .checked = checked, .press = true};
        };
        const Row rows[] = {
            {"window", &window, {.role = QAccessible::Window, .name = "コルベルジェネレータ"}},
            {"0", window.pnNumber0, choice(window.pnNumber0, 0)},
            {"4", window.pnNumber4, choice(window.pnNumber4, 4)},
            {"6", window.pnNumber6, choice(window.pnNumber6, 6)},
            {"8", window.pnNumber8, choice(window.pnNumber8, 8)},
            {"9", window.pnNumber9, choice(window.pnNumber9, 9)},
            {"R", window.pnRandom, choice(window.pnRandom, 100)},
            {"indicator", window.pnCurrent, {.role = QAccessible::StaticText, .name = indicator}},
            {"width", window.seWidth, field("幅", 50)},
            {"height", window.seHeight, field("高さ", height)},
            {"width up", window.seWidth->upButton(), button("増やす")},
            {"width down", window.seWidth->downButton(), button("減らす")},
            {"height up", window.seHeight->upButton(), button("増やす")},
            {"height down", window.seHeight->downButton(), button("減らす")},
            {"picture",
             window.imgSrc,
             {.role = QAccessible::Graphic,
              .name = QStringLiteral("絵 50×%1 マス").arg(height).toStdString()}},
            {"preview", window.sbPreview, button("プレビュー", preview)},
            {"clear", window.btnClear, button("クリア")},
            {"copy", window.btnCopy, button("コピー")},
        };
        // A failed row does not stop the loop, so one run reports every control that differs.
        for (const Row& row : rows)
            EXPECT_TRUE(tells(row.control, row.told)) << row.name;
    }
};

// Every control has a role, a name and a state; the palette is chosen through
// its press action as by a click, and the indicator's name follows.
TEST_F(Accessibility, EveryControlSaysWhatItIsAndIs)
{
    expectTold("at the start", 100, "R", 8, false);

    QAccessibleInterface* four = QAccessible::queryAccessibleInterface(window.pnNumber4);
    // Fatal, because the next line dereferences the interface.
    ASSERT_NE(four->actionInterface(), nullptr);
    four->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(Probe::currentAttr(window), ia4);
    window.seHeight->lineEdit()->setFocus();
    // Selecting the old text makes the typed digits replace it instead of joining it.
    window.seHeight->lineEdit()->selectAll();
    QTest::keyClicks(window.seHeight->lineEdit(), QStringLiteral("489"));
    // The click both moves on from the field and switches the preview on. The typed 489 is then
    // expected as 100, the top of the field's range.
    QTest::mouseClick(window.sbPreview, Qt::LeftButton);
    expectTold("after choosing 4, typing 489 and leaving for the preview", 4, "4", 100, true);
}

// The value reads the text as the field does while the user types.
TEST_F(Accessibility, ASizeFieldsValueIsItsTextRead)
{
    struct Row {
        const char* typed;
        int value;
    };
    window.seWidth->lineEdit()->setFocus();
    // The value is not held to the range of 1 to 100 here: 0 and 489 come back as they are, while
    // text that is no number reads as 1.
    for (const Row& row : {Row{"0", 0}, Row{"489", 489}, Row{"abc", 1}, Row{"+7", 7}}) {
        SCOPED_TRACE(row.typed);
        window.seWidth->setText(QString::fromLatin1(row.typed));
        QAccessibleValueInterface* value
            = QAccessible::queryAccessibleInterface(window.seWidth)->valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->currentValue().toInt(), row.value);
    }
    // Setting the value through the interface must reach both the field's text and the image size;
    // the height keeps its starting 8.
    QAccessible::queryAccessibleInterface(window.seWidth)->valueInterface()->setCurrentValue(12);
    EXPECT_EQ(window.seWidth->text(), QStringLiteral("12"));
    EXPECT_EQ(size(), QSize(12, 8));
}

} // namespace
} // namespace korvel
