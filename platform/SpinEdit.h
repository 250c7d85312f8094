#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace korvel {

// Stands in for the toolkit's spin edit used as a size field: a line edit that
// keeps whatever integer-like text the user types (empty, "-", "5." included),
// with up and down buttons that step within the range.
class SpinEdit : public QWidget {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr);

    void setRange(int minValue, int maxValue);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }

    QString text() const;
    // Setting the text the field already shows changes nothing and signals nothing.
    void setText(const QString& text);
    // The text read as an integer; a text that is none reads as the minimum.
    int value() const;

    // Forgets the line edit's own undo and redo; the text, cursor and selection
    // stay as they are.
    void clearUndo();

    // Ends the edit as leaving the field does, the focus staying where it is: a
    // value outside the range is rewritten to the nearer bound.
    void finishEdit();

    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

signals:
    // Once per real change of the text, whatever made it.
    void textChanged();
    // A typed character was refused; the field has already beeped.
    void refused();
    // The edit ended, after its rewrite: the field was left for another control
    // of its window, Enter was pressed, or finishEdit() was called. A click on a
    // spin button takes the focus into the field.
    void editingFinished();
    // Escape was pressed in the field, which leaves where the focus goes to
    // whoever listens.
    void escaped();
    // The focus came into the field from another control of its window, before
    // the key or click that brought it is handled.
    void entered();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    bool filterKey(const QKeyEvent& event);
    bool filterInputMethod(const QInputMethodEvent& event);
    bool filterDrop(QDropEvent& event);
    void refuse();
    void step(int delta);
    void onEditTextChanged(const QString& text);
    void onFocusOut();

    QLineEdit* m_edit = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    int m_min = 0;
    int m_max = 100;
    // QLineEdit signals a replacement by the same text (a paste over a selection
    // of it) as a change; this is what the field showed when it last signalled.
    QString m_shownText;
};

} // namespace korvel
