#pragma once

#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class FlowLayout;
class ImagePreviewItem2;
class OverlayWidgetController;
class QTimer;

/// The pictures of a stack laid out as full tiles, in which each can be replaced or removed. A parentless tool-tip
/// window that its stack makes on hover and deletes when it hides. GUI thread.
class ImagePopupWidget : public QWidget {
    Q_OBJECT

public:
    ImagePopupWidget(const QList<QString>& images, QWidget* parent, Qt::WindowFlags flags);

    /// The tiles, in the order of the stack's pictures.
    QList<ImagePreviewItem2*> tiles() const;

Q_SIGNALS:
    void focusLost();
    void imageRemoved(const QString& imageFile);
    void imageChanged(const QString& orgImageFile, const QString& imageFile);
    /// Before and after a tile's file dialog.
    void duringSelectImage(bool start);

protected:
    void enterEvent(QEnterEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void onTileChanged(ImagePreviewItem2* tile, const QString& path);

    FlowLayout* m_flow;
    QMap<ImagePreviewItem2*, QString> m_tiles;
};

/// A set of pictures drawn as a small fan of rounded thumbnails, each over the one before, for places that have no
/// room for a tile per picture. Hovering it dims the window and opens a popup with the pictures as tiles, where the
/// user may replace or remove them. Child of its owner; GUI thread.
class ImageStackWidget : public QWidget {
    Q_OBJECT

public:
    /// Fixed at that size, which is also the base of the thumbnails' size.
    ImageStackWidget(QWidget* parent, int width, int height);
    ~ImageStackWidget() override;

    void addImage(const QString& path);
    void addImages(const QList<QString>& paths);
    void clearImages();
    const QList<QString>& imagePaths() const { return m_paths; }

    /// Null while no popup is up.
    ImagePopupWidget* popup() const { return m_popup; }

    /// While set, hovering opens neither popup nor sheet.
    bool popupDisabled = false;

Q_SIGNALS:
    /// A picture was removed through the popup; the list already holds the rest.
    void imageRemoved();

public Q_SLOTS:
    void onPopupFocusLost();
    void onHideTimerTimeout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Read once, no larger than a thumbnail needs: the fan repaints on every hover.
    QPixmap Load(const QString& path) const;
    void showPopup();
    void hidePopup();
    void showOverlay();
    void hideOverlay();
    void startHideTimer();
    void cancelHideTimer();
    void onImageChanged(const QString& original, const QString& replacement);
    void onImageRemoved(const QString& original);

    QList<QString> m_paths;
    QList<QPixmap> m_pixmaps;
    QPointer<ImagePopupWidget> m_popup;
    QTimer* m_hideTimer;
    std::unique_ptr<OverlayWidgetController> m_overlay;
    bool m_selecting = false;
    int m_baseWidth;
    int m_baseHeight;
};
