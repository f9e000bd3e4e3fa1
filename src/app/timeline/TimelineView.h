#pragma once

#include <QGraphicsView>

class TimelineScene;
class WorkQueue;

/// The window onto the timeline scene, and the target of drops from the resource panel and from file managers. It
/// leaves every key to the editor window. GUI thread.
class TimelineView : public QGraphicsView {
    Q_OBJECT

public:
    /// The scene must outlive the view.
    explicit TimelineView(TimelineScene& scene, QWidget* parent = nullptr);

    /// Whether videos or sounds dropped from a file manager are still being looked at, off this thread, before they
    /// go on the timeline.
    bool CheckingDrops() const { return m_dropsChecked > 0; }

Q_SIGNALS:
    /// A dropped file has been added to the draft's library.
    void switchToMediaPanel();
    void zoomTimeline(bool in);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    /// Puts dropped files on the timeline at `point`, in the media panel too.
    void PlaceFiles(const QStringList& files, const QPointF& point);

    TimelineScene& m_scene;
    /// Decodes the first frame of each video or sound dropped from a file manager, which a large or slow file makes
    /// long.
    WorkQueue* m_dropChecker;
    int m_dropsChecked = 0;
    /// Counts the drafts closed, so that files dropped on one are not placed on the next.
    int m_draftsClosed = 0;
};
