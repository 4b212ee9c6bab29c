// A small program of another kind beside the shell, as a file manager is to it: a window that
// starts a drag of the URIs given as arguments (text/uri-list, the lines as given) when the left
// button is pressed and moved in it, and takes drops of text/uri-list. It prints its window id
// first, then a line per event, so that a test can wait for each step: "drag-started", "action <n>"
// when the target's answer changes the drag's action, "drag-ended <action number>", and as a
// target "drag-over" at each move of a drag over it and "dropped <the uri-list's lines joined by
// a space>".
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>
#include <cstdio>

namespace {

void say(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class DragSource : public QWidget {
public:
    explicit DragSource(QByteArray uris) : m_uris(std::move(uris))
    {
        setWindowTitle(QStringLiteral("HV Drag Source"));
        setAcceptDrops(true);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::darkYellow);
        setPalette(p);
        resize(240, 240);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { m_pressed = event->button() == Qt::LeftButton; }
    void mouseReleaseEvent(QMouseEvent*) override { m_pressed = false; }
    void mouseMoveEvent(QMouseEvent*) override
    {
        if (!m_pressed || m_uris.isEmpty())
            return;
        m_pressed = false;
        auto* data = new QMimeData;
        data->setData(QStringLiteral("text/uri-list"), m_uris);
        // On the heap and never deleted here: the drop's target reads the data after exec()
        // returns, and Qt frees the drag when the transfer is over.
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        connect(drag, &QDrag::actionChanged, this,
                [](Qt::DropAction action) { say("action " + QByteArray::number(int(action))); });
        m_dragging = true;
        say("drag-started");
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        m_dragging = false;
        say("drag-ended " + QByteArray::number(int(action)));
    }
    // Its own drag is not taken back: the action changes only when another window takes it.
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (!m_dragging && event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (m_dragging)
            return event->ignore();
        event->acceptProposedAction();
        say("drag-over");
    }
    void dropEvent(QDropEvent* event) override
    {
        QByteArray lines = event->mimeData()->data(QStringLiteral("text/uri-list"));
        lines.replace("\r\n", " ").replace('\n', ' ');
        event->acceptProposedAction();
        say("dropped " + lines.trimmed());
    }

private:
    QByteArray m_uris;
    bool m_pressed = false;
    bool m_dragging = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QByteArray uris;
    for (int i = 1; i < argc; ++i)
        uris += QByteArray(argv[i]) + "\r\n";
    DragSource window(uris);
    window.show();
    say("0x" + QByteArray::number(qulonglong(window.winId()), 16));
    return app.exec();
}
