// The shell's main block. For now it opens the borderless main window over the whole screen;
// Esc ends the program.
#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

namespace {

class MainWindow : public QWidget {
public:
    MainWindow()
    {
        setWindowTitle(QStringLiteral("Halvorn 3D"));
        setWindowFlag(Qt::FramelessWindowHint);
        setStyleSheet(QStringLiteral("background: black;"));
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape)
            close();
        else
            QWidget::keyPressEvent(event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    MainWindow window;
    window.show();
    return app.exec();
}
