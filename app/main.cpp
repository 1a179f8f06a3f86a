#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fennaro"));
    QLabel label(QStringLiteral("Fennaro"));
    label.show();
    return app.exec();
}
