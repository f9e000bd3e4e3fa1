#pragma once

#include "kit/CloudWaits.h"
#include "properties/PropertyWidgetBase.h"
#include "shell/controls/PropertyContentWidgetBase.h"

#include <QTimer>

class DarkComboBox;
struct ResourceCheckInfo;

/// The settings of the cloud super-resolution: the scale and the folder for the result, and the button that uploads
/// the video picked in the resource panel's super-resolution page, with its picture, checks the upload and submits
/// the job. It does not wait for the job: the resource panel's page follows it. GUI thread; the uploads and the check
/// run on a worker of the page and answer on the GUI thread.
class AiHighDefinitionFixWidget : public PropertyContentWidgetBase {
    Q_OBJECT

public:
    explicit AiHighDefinitionFixWidget(QWidget* parent);

    /// Back to 2× and the default folder; the folder kept for the other AI pages stays as it is.
    void ResetUI() override;
    QWidget* SetupContentUI() override;

    /// The documents folder's "veldra".
    static QString DefaultSaveFolder();

protected:
    /// A press on the folder box opens the folder choice instead of its list.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SelectSavePath();
    /// The folder box's only entry.
    void ShowFolder(const QString& folder);
    void onHighDefinitionFixButton();
    void resetButtonState() { m_ready = true; }
    /// "2" or "4".
    QString Scale() const;
    /// Uploads the video and its picture, then checks the video's upload and submits.
    void Upload(const QString& video, const QImage& picture, const QString& scale, const QString& token);
    /// Submits when the check says the whole video is stored; otherwise only the log tells why not.
    void Submit(const ResourceCheckInfo& check, const QString& video, int videoId, int imageId, const QString& scale,
                const QString& token);

    DarkComboBox* m_clarity = nullptr;
    DarkComboBox* m_saveLocation = nullptr;
    /// A press counts only while this is set; it is cleared for a moment after each.
    bool m_ready = true;
    /// From the press to the submission, through every wait on the service.
    bool m_running = false;
    QTimer m_clickTimer;
    CloudWaits m_waits{this};
};

/// The property panel's host while the resource panel shows the cloud super-resolution: one page, "修复模式".
class AiHighDefinitionFixPropertyWidget : public PropertyWidgetBase {
    Q_OBJECT

public:
    explicit AiHighDefinitionFixPropertyWidget(QWidget* parent);

protected:
    void retranslateSubPageTitles() override;
};
