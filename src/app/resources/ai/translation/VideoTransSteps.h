#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>

class ClickableWidget;
class DarkComboBox;
class ImagePreviewItem2;
class QLabel;
class QTimer;

/// The popup of what a video to translate must be like, shown below the upload area while the pointer rests on it.
/// It deletes itself when closed.
class VideoUploadRequirementDialog : public QDialog {
    Q_OBJECT

public:
    explicit VideoUploadRequirementDialog(QWidget* parent);

Q_SIGNALS:
    void mouseEntered();
    void mouseLeft();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

/// The first step of the video and subtitle translation wizards: the video, at most 500 MB and 60 s, and the language
/// it speaks and the one it is translated into. GUI thread.
class VideoTransSubInitPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxMegabytes = 500;
    static constexpr int kMaxSeconds = 60;

    explicit VideoTransSubInitPage(QWidget* parent = nullptr);

    /// Empty while no video is chosen.
    QString GetVideoFile() const { return m_videoFile; }
    /// The codes sent to the cloud for the two chosen languages.
    void GetLanguage(QString& source, QString& target) const;
    void retranslateUi();

private Q_SLOTS:
    void onUploadSingleVideo();
    void onChangeVideo(const QString& path);
    void onHoverVideoUpload();
    void onHoverVideoLeave();
    void onCloseDialogTimer();

private:
    void ShowVideo(const QString& path);
    void FillLanguages();

    QString m_videoFile;
    ClickableWidget* m_uploadArea;
    QLabel* m_uploadText;
    QWidget* m_card;
    ImagePreviewItem2* m_preview;
    QLabel* m_name;
    QLabel* m_sourceLabel;
    QLabel* m_targetLabel;
    DarkComboBox* m_source;
    DarkComboBox* m_target;
    QTimer* m_closeTimer;
    QPointer<VideoUploadRequirementDialog> m_requirements;
};

/// Asks before going back from the second step, which ends the task that runs there. Modal; deletes itself when
/// closed.
class VideoTransConfirmBackDialog : public QDialog {
    Q_OBJECT

public:
    explicit VideoTransConfirmBackDialog(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
