#pragma once

#include <QWidget>

/// One draft in the list: its thumbnail, name and length.
class DraftItem : public QWidget {
    Q_OBJECT

public:
    DraftItem(const QString& folder, QWidget* parent);

    const QString& Folder() const { return m_folder; }

Q_SIGNALS:
    void openRequested();
    void menuRequested(const QPoint& globalPoint);

private:
    QString m_folder;
};
