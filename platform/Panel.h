#pragma once

#include <QRgb>
#include <QWidget>

namespace korvel {

// Stands in for the toolkit's panel: a coloured box with a centred caption, a
// one-pixel bevel, a Tag, and a click on a left press and release over it. To
// assistive technology a checkable panel is a radio button, one with a caption
// a label, and any other a plain pane.
class Panel : public QWidget {
    Q_OBJECT
public:
    enum class Bevel { Raised, Lowered };

    explicit Panel(QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    QRgb color() const { return m_color; }
    void setColor(QRgb color);
    QRgb fontColor() const { return m_fontColor; }
    void setFontColor(QRgb color);
    void setBevel(Bevel bevel);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool isCheckable() const { return m_checkable; }
    void setCheckable(bool checkable) { m_checkable = checkable; }
    // Shows nothing: the panel's colour already says which is chosen.
    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);

    // A click, as a left press and release over the panel make one.
    void click();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_caption;
    QRgb m_color = 0xFFF0F0F0;
    QRgb m_fontColor = 0xFF000000;
    Bevel m_bevel = Bevel::Raised;
    int m_tag = 0;
    bool m_checkable = false;
    bool m_checked = false;
    bool m_leftPressed = false;
};

} // namespace korvel
