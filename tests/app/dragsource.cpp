// A drag source for the drop tests of the real program: a small window that,
// when a mouse button is pressed on it, drags the files of its command line
// (as file addresses) until the button is released. The pointer is driven
// from outside (xdotool on the same display).
//
//   dragsource [--at X,Y] FILE...
//
// It prints "ready <window id>" once the window is shown, then, after the
// drag, "dropped copy" (or the action the target chose, "dropped none" when
// nobody took the drop), goes on serving the files to the target for two
// seconds and exits: 0 when the drop was taken, 1 when not, 2 on a wrong
// command line.

#include <QDrag>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

namespace {

class SourceWindow : public QRasterWindow
{
public:
    explicit SourceWindow(const QList<QUrl> &urls) : m_urls(urls) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(), size()), QColor(0x2e, 0x7d, 0x32));
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (m_dragging)
            return;
        m_dragging = true;
        event->accept();
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        data->setUrls(m_urls);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        QTextStream out(stdout);
        out << "dropped " << (action == Qt::CopyAction ? "copy" : action == Qt::MoveAction ? "move"
                                                            : action == Qt::LinkAction ? "link" : "none")
            << Qt::endl;
        // The target reads the files from this program after the drop:
        // keep answering for a while before leaving.
        const int code = action == Qt::IgnoreAction ? 1 : 0;
        QTimer::singleShot(2000, [code] { QCoreApplication::exit(code); });
    }

private:
    QList<QUrl> m_urls;
    bool m_dragging = false;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    QPoint at(0, 0);
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--at")) {
        const QStringList xy = arguments.at(1).split(QLatin1Char(','));
        bool okX = false;
        bool okY = false;
        if (xy.size() == 2)
            at = QPoint(xy.at(0).toInt(&okX), xy.at(1).toInt(&okY));
        if (!okX || !okY) {
            QTextStream(stderr) << "dragsource: --at takes X,Y" << Qt::endl;
            return 2;
        }
        arguments = arguments.mid(2);
    }
    if (arguments.isEmpty()) {
        QTextStream(stderr) << "usage: dragsource [--at X,Y] FILE..." << Qt::endl;
        return 2;
    }
    QList<QUrl> urls;
    for (const QString &file : std::as_const(arguments))
        urls.append(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));

    SourceWindow window(urls);
    window.setTitle(QStringLiteral("dragsource"));
    window.setFlag(Qt::FramelessWindowHint);
    window.setGeometry(QRect(at, QSize(120, 120)));
    window.show();
    QTimer::singleShot(0, &window, [&window] {
        QTextStream(stdout) << "ready " << window.winId() << Qt::endl;
    });
    return QGuiApplication::exec();
}
