#pragma once

#include "shell/controls/DarkComboBox.h"

/// A drop-down list of pictures. An item keeps its picture under `kImageRole` and the caller's data under `kDataRole`.
class ImageComboBox : public DarkComboBox {
    Q_OBJECT

public:
    static constexpr int kImageRole = Qt::UserRole;
    static constexpr int kDataRole = Qt::UserRole + 1;

    explicit ImageComboBox(QWidget* parent = nullptr);

    void addImageItem(const QPixmap& picture, const QString& text = {}, const QVariant& data = {});
    /// Adds nothing for a file that does not load. An empty text is the file's name.
    void addImageItem(const QString& path, const QString& text = {}, const QVariant& data = {});
    void insertImageItem(int index, const QPixmap& picture, const QString& text = {}, const QVariant& data = {});
    QPixmap currentImage() const { return currentData(kImageRole).value<QPixmap>(); }
    void setCurrentImageIndex(int index) { setCurrentIndex(index); }

    QSize imageSize() const { return m_imageSize; }
    void setImageSize(const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void StoreImage(int index, const QPixmap& picture);

    QSize m_imageSize{80, 60};
};
