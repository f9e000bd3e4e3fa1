// Another program from which files are dragged, as from a file manager: a small window at the top left of the screen
// that drags the files named on its command line when it is pressed, and says on its standard output when it is on
// show and when a drag has ended, with the action that the target chose.

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

class Source : public QLabel {
public:
    explicit Source(QStringList files) : QLabel("files"), m_files(std::move(files))
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setGeometry(0, 0, 80, 80);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QLabel::showEvent(event);
        QTimer::singleShot(0, this, [] { Say("shown"); });
    }
    void mousePressEvent(QMouseEvent* /*event*/) override
    {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& file : m_files)
            urls << QUrl::fromLocalFile(file);
        data->setUrls(urls);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        Say(action == Qt::CopyAction ? "copied" : action == Qt::MoveAction ? "moved" : "ignored");
    }

private:
    static void Say(const char* word)
    {
        std::printf("%s\n", word);
        std::fflush(stdout);
    }

    QStringList m_files;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    Source source(QApplication::arguments().mid(1));
    source.show();
    return QApplication::exec();
}
