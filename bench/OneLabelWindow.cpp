#include <QApplication>
#include <QLabel>

// The baseline that start-up and memory are measured against: a Qt Widgets
// window of one label showing the program's name, in the face given (the face
// the program draws its texts in) at the program's caption size.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QFont font(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("VL PGothic"));
    font.setPixelSize(12);
    QLabel label(QStringLiteral("コルベルジェネレータ"));
    label.setFont(font);
    label.show();
    return application.exec();
}
