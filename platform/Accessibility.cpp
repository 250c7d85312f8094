#include "platform/Accessibility.h"

#include "platform/Image.h"
#include "platform/Panel.h"
#include "platform/SpeedButton.h"
#include "platform/SpinEdit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>

namespace korvel {

namespace {

// A checkable panel is a radio button that a press chooses; one with a caption
// is a label that reads as its caption.
class PanelInterface : public QAccessibleWidget {
public:
    explicit PanelInterface(Panel* panel)
        : QAccessibleWidget(panel)
    {
    }

    // Asked anew each time: a panel is made before it is told what it is.
    QAccessible::Role role() const override
    {
        if (panel()->isCheckable())
            return QAccessible::RadioButton;
        return panel()->caption().isEmpty() ? QAccessible::Pane : QAccessible::StaticText;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (panel()->isCheckable()) {
            s.checkable = true;
            s.checked = panel()->isChecked();
        }
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty())
            s = panel()->caption();
        return s;
    }

    QStringList actionNames() const override
    {
        return panel()->isCheckable() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction() && panel()->isCheckable())
            panel()->click();
    }

private:
    Panel* panel() const { return static_cast<Panel*>(widget()); }
};

// A button that stays down: Qt reports a checkable tool button as a check box.
class ToggleInterface : public QAccessibleWidget {
public:
    explicit ToggleInterface(SpeedButton* button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty())
            s = button()->text();
        return s;
    }

    QStringList actionNames() const override { return {pressAction(), toggleAction()}; }

    void doAction(const QString& name) override
    {
        if (name == pressAction() || name == toggleAction())
            button()->click();
    }

private:
    SpeedButton* button() const { return static_cast<SpeedButton*>(widget()); }
};

// The value is the text read as the field reads it, in or out of its range,
// while the user types.
class SpinEditInterface : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SpinEditInterface(SpinEdit* field)
        : QAccessibleWidget(field, QAccessible::SpinBox)
    {
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return field()->text();
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return field()->value(); }
    void setCurrentValue(const QVariant& value) override
    {
        field()->setText(QString::number(value.toInt()));
    }
    QVariant maximumValue() const override { return field()->maximum(); }
    QVariant minimumValue() const override { return field()->minimum(); }
    QVariant minimumStepSize() const override { return 1; }

private:
    SpinEdit* field() const { return static_cast<SpinEdit*>(widget()); }
};

QAccessibleInterface* createInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String("korvel::Panel"))
        return new PanelInterface(static_cast<Panel*>(object));
    if (className == QLatin1String("korvel::SpinEdit"))
        return new SpinEditInterface(static_cast<SpinEdit*>(object));
    if (className == QLatin1String("korvel::SpeedButton"))
        return new ToggleInterface(static_cast<SpeedButton*>(object));
    if (className == QLatin1String("korvel::Image"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    // A form is a plain widget made a window, which Qt reports as a filler.
    if (className == QLatin1String("QWidget") && object->isWidgetType()
        && static_cast<QWidget*>(object)->isWindow())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

void Accessibility::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(createInterface);
        return true;
    }();
    (void)installed;
}

} // namespace korvel
