#pragma once

#include <QPixmap>
#include <QWidget>

/// A set of pictures drawn as a small fan of rounded thumbnails, each over the one before, for places that have no
/// room for a tile per picture. Child of its owner; GUI thread.
class ImageStackWidget : public QWidget {
    Q_OBJECT

public:
    /// Fixed at that size, which is also the base of the thumbnails' size.
    ImageStackWidget(QWidget* parent, int width, int height);

    void addImage(const QString& path);
    void addImages(const QList<QString>& paths);
    void clearImages();
    const QList<QString>& imagePaths() const { return m_paths; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// Read once, no larger than a thumbnail needs: the fan repaints on every hover.
    QPixmap Load(const QString& path) const;

    QList<QString> m_paths;
    QList<QPixmap> m_pixmaps;
    int m_baseWidth;
    int m_baseHeight;
};
