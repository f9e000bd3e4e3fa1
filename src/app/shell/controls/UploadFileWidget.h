#pragma once

#include <QWidget>

class ImagePreviewItem2;
class QLabel;
class QStackedLayout;

/// The place for one video: an invitation to drop or choose it, and then its first frame and its name.
class UploadFileWidget : public QWidget {
    Q_OBJECT

public:
    explicit UploadFileWidget(QWidget* parent = nullptr);

    /// An empty path goes back to the invitation. Emits `videoChanged`.
    void setVideoFile(const QString& path);
    /// Empty while no video is shown.
    QString getUploadedFile() const;
    void onUploadSingleVideo();
    void retranslateUi();

Q_SIGNALS:
    void videoChanged(const QString& videoFile);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void onChangeVideo(const QString& path);

    QStackedLayout* m_areas;
    QLabel* m_invitation;
    ImagePreviewItem2* m_tile;
    QLabel* m_fileName;
};
