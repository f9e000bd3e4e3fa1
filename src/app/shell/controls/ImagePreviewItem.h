#pragma once

#include "shell/controls/ImageWidget.h"

class QPushButton;

/// A picture tile that shows a "change" and a "delete" button while the pointer is on it.
class PreviewTile : public QWidget {
    Q_OBJECT

public:
    void Resize(int width, int height) { resize(width, height); }
    /// Always true: a file that does not load shows nothing.
    bool SetImageFile(const QString& path);
    QString ImageFile() const { return m_imageFile; }
    /// What the tile shows: the picture, or a video's first frame.
    const QImage& Image() const { return m_picture->Image(); }

    void SetSelected(bool shaded) { m_picture->SetSelectStatus(shaded); }
    void SetBorder(int width, const QString& color) { m_picture->SetBorder(width, color); }
    void SetBorderRadius(int radius) { m_picture->SetBorderRadius(radius); }
    void SetImageBorderRadius(int topLeft, int topRight, int bottomLeft, int bottomRight);

Q_SIGNALS:
    /// The file that the user chose; empty when they pressed "delete".
    void imageChanged(const QString& imageFile);

protected:
    explicit PreviewTile(QWidget* parent);

    ImageWidget& Picture() const { return *m_picture; }
    virtual void Change() = 0;
    virtual void Delete() = 0;
    /// Shows and reports the picture that the user picks, if they pick one.
    void ChoosePicture(const QString& title, const QString& filter);

    void enterEvent(QEnterEvent* /*event*/) override { SetHovered(true); }
    void leaveEvent(QEvent* /*event*/) override { SetHovered(false); }
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetHovered(bool hovered);

    ImageWidget* m_picture;
    QPushButton* m_change;
    QPushButton* m_delete;
    QString m_imageFile;
};

/// A tile of a fixed size. On "delete" it keeps its picture: the owner removes or resets it.
class ImagePreviewItem : public PreviewTile {
    Q_OBJECT

public:
    explicit ImagePreviewItem(QWidget* parent = nullptr);

protected:
    void Change() override;
    void Delete() override;
};

/// A tile of any size for a picture or, from the first `SetVideoFile` on, for a video.
class ImagePreviewItem2 : public PreviewTile {
    Q_OBJECT

public:
    explicit ImagePreviewItem2(QWidget* parent = nullptr);

    /// Shows the first frame. Always true.
    bool SetVideoFile(const QString& path);
    QString VideoFile() const { return m_videoFile.value_or(QString()); }

    /// Limits for a video chosen in the tile; 0 is none.
    int maxVideoSizeMB = 0;
    int maxVideoSeconds = 0;
    /// Whether a click on the picture emits `imageSelected`.
    bool selectable = false;

Q_SIGNALS:
    void imageSelected(const QString& file);
    /// Before and after the file dialog.
    void duringSelectImage(bool start);

protected:
    void Change() override;
    void Delete() override;

private:
    void ChooseVideo();

    std::optional<QString> m_videoFile;
};
