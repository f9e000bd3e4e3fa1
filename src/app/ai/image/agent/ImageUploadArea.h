#pragma once

#include "shell/controls/DropableWidget.h"

class FlowLayout;
class ImagePreviewItem2;
class UploadImageWidget;

/// The empty face of the upload area: an invitation to drop pictures or choose them with a button.
class ImageUploadAreaNoImage : public DropableWidget {
    Q_OBJECT

public:
    /// The most pictures that one pick may bring, whatever the area's own maximum.
    static constexpr int kPickLimit = 5;
    /// The most pictures that one drop collects before the area's maximum is checked.
    static constexpr int kDropLimit = 20;
    static constexpr qint64 kMaxFileBytes = 10485760;

    explicit ImageUploadAreaNoImage(QWidget* parent = nullptr);

    QStringList paths() const { return m_paths; }
    void clearImages() { m_paths.clear(); }
    /// A drop of more pictures than this is refused; 0 takes any number (the one-picture area keeps the first).
    void setDropMaximum(int count) { m_dropMaximum = count; }

Q_SIGNALS:
    void imagesChanged();

public Q_SLOTS:
    void onSelectFile();

protected:
    void dropEvent(QDropEvent* event) override;

private:
    /// Appends those files of a picture kind and size that fit under the drop limit.
    void Collect(const QStringList& files);

    QStringList m_paths;
    int m_dropMaximum = 0;
};

/// The filled face: the chosen pictures as thumbnails and, when several are allowed, a tile that adds more.
class ImageUploadAreaWithImage : public DropableWidget {
    Q_OBJECT

public:
    /// `mode` 0 holds several pictures, 1 exactly one.
    explicit ImageUploadAreaWithImage(int mode, QWidget* parent = nullptr);

    /// Adds the pictures after those shown, without checking the maximum (the one-picture face shows the first).
    void setImages(const QList<QString>& paths);
    void clearImage();
    QList<QString> getImages() const;
    int getImageCount() const;
    void setMaxImageCount(int count);
    int maxImageCount() const { return m_maximum; }

Q_SIGNALS:
    void imagesChanged();

public Q_SLOTS:
    void onUploadImage();

private:
    void Remove(ImagePreviewItem2* item);
    void ShowAddTile();

    int m_mode;
    int m_maximum;
    QList<ImagePreviewItem2*> m_items;
    ImagePreviewItem2* m_single = nullptr;
    UploadImageWidget* m_addTile = nullptr;
    FlowLayout* m_flow = nullptr;
};

/// The box in which the user gives reference pictures: an empty face for a drop or pick and a filled face with
/// thumbnails, swapped by the box itself. It keeps local paths only; uploading them is the result list's business.
/// A child of its settings page. GUI thread.
class ImageUploadArea : public QWidget {
    Q_OBJECT

public:
    explicit ImageUploadArea(QWidget* parent = nullptr) : ImageUploadArea(0, parent) {}
    /// `mode` 0 holds several pictures (at most five unless told otherwise), 1 exactly one.
    ImageUploadArea(int mode, QWidget* parent);

    /// Empty while the empty face is shown.
    QList<QString> getImages() const;
    int getImageCount() const;
    /// Shows these pictures without a signal.
    void setImages(const QList<QString>& paths);
    void clear();
    /// For the several-pictures box only.
    void setMaxImageCount(int count);

Q_SIGNALS:
    void imageCountChanged(int count);

private:
    void onInitImages();
    void onMoreImages();

    ImageUploadAreaNoImage* m_empty;
    ImageUploadAreaWithImage* m_filled;
};
