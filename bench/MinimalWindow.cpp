#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <cstdlib>

namespace {

// The floor that the reaction benchmark measures the window against: the least
// a Qt Widgets window can do for the same input. Every press, release, move
// with a button held and key press fills a picture of the grid's size and shows
// it whole; Ctrl+V instead decodes the PNG on the clipboard and shows that.
class MinimalWindow : public QWidget {
public:
    MinimalWindow(QSize client, QSize picture)
        : m_picture(picture, QImage::Format_RGB32)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(client);
        m_picture.fill(Qt::white);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_pasted.isNull() ? m_picture : m_pasted);
    }
    void mousePressEvent(QMouseEvent*) override { react(); }
    void mouseReleaseEvent(QMouseEvent*) override { react(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (event->buttons() != Qt::NoButton)
            react();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->matches(QKeySequence::Paste)) {
            paste();
            return;
        }
        switch (event->key()) {
        case Qt::Key_Control:
        case Qt::Key_Shift:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
            return;
        default:
            react();
        }
    }

private:
    void react()
    {
        m_pasted = QImage();
        m_shade = m_shade == 0xFFFFFFFF ? 0xFFF0F0F0 : 0xFFFFFFFF;
        m_picture.fill(m_shade);
        update();
    }

    void paste()
    {
        const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
        if (offered == nullptr)
            return;
        QByteArray png = offered->data(QStringLiteral("image/png"));
        QBuffer buffer(&png);
        QImageReader reader(&buffer, "png");
        m_pasted = reader.read();
        update();
    }

    QImage m_picture;
    QImage m_pasted;
    QRgb m_shade = 0xFFFFFFFF;
};

} // namespace

// Arguments: client width and height, picture width and height.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 5)
        return 2;
    MinimalWindow window({std::atoi(argv[1]), std::atoi(argv[2])},
                         {std::atoi(argv[3]), std::atoi(argv[4])});
    window.setWindowTitle(QStringLiteral("minimal"));
    window.show();
    return application.exec();
}
