#pragma once

#include <QWidget>

class QToolButton;

/// One draft in the list: its thumbnail, name and length. The thumbnail is read when the item is first shown: the
/// list is made with the start window, which an editor started on a draft does not show.
class DraftItem : public QWidget {
    Q_OBJECT

public:
    DraftItem(const QString& folder, QWidget* parent);

    const QString& Folder() const { return m_folder; }

Q_SIGNALS:
    void openRequested();
    void menuRequested(const QPoint& globalPoint);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_folder;
    QToolButton* m_thumbnail;
    bool m_thumbnailRead = false;
};
