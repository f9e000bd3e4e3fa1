#pragma once

#include "ai/image/agent/SuiteGenerateSetting.h"
#include "api/doors/ImageAgentDoor.h"
#include "resources/ai/GenerationResultInterface.h"

#include <QWidget>

#include <map>
#include <utility>
#include <vector>

class FlowLayout;
class ImageResultImage;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class SuiteGenerateWidget;
struct PictureAgentTaskInfo;

/// One generated suite: it uploads the product photos, submits one group task of the type "ProductImageSet" with one
/// prompt per planned picture, polls each picture's task, downloads each finished picture into the cloud media
/// cache and shows it in the picture's own tile; "一键下载" copies them into a folder, the dustbin deletes the group
/// in the cloud too. Owned by the results column; GUI thread. Each of its calls is answered to the item alone.
class SuiteResultItem : public GenerationResultInterface {
    Q_OBJECT

public:
    explicit SuiteResultItem(QWidget* parent = nullptr);

    void SetGenerateInfo(const SuiteGenerateSetting& setting, const QList<QString>& titles,
                         const QList<QString>& descriptions, const std::pair<int, int>& size);
    void StartGenerate();

    QString id() const { return m_id; }
    const QList<ImageResultImage*>& tiles() const { return m_tiles; }
    QString groupCode() const { return m_groupCode; }

Q_SIGNALS:
    void deleteItem();

public Q_SLOTS:
    void onUploadFinished(int code, const QString& msg, const QVariant& data);
    void onGetImageAgentTaskInfoFinished(int code, const QString& msg, const PictureAgentTaskInfo& info);
    void onDownloadFinished(int code, const QString& msg, const QVariant& data);
    void onDownloadImages();
    void deleteResultItem();

protected:
    void onUpdate(const QList<QString>& ids) override;

private:
    void SetupUI();
    /// Every tile that has not ended takes the failure; the suite is over.
    void FailAll(const QString& text);
    void UpdateDownloadButton();
    void onSubmitted(const cloud::AsyncAnswer<cloud::ImageAgentSubmission>& answer);

    SuiteGenerateSetting m_setting;
    QList<QString> m_titles;
    QList<QString> m_descriptions;
    std::pair<int, int> m_size{0, 0};

    QLabel* m_header = nullptr;
    QList<QLabel*> m_tags;
    QHBoxLayout* m_thumbnails = nullptr;
    QPushButton* m_download = nullptr;
    FlowLayout* m_pictures = nullptr;
    QList<ImageResultImage*> m_tiles;

    std::map<int, int> m_taskPictures;
    int m_failedCount = 0;
    std::map<QString, QString> m_pendingDownloads;
    QList<int> m_finishedIds;
    QString m_groupCode;
    QString m_id;
    /// Between the submission and its answer.
    bool m_submitting = false;
    /// The context of the item's cloud calls; gone once the item is deleted, and with it every answer still due.
    QObject* m_answers;
    static inline int mGenId = 0;
};

/// The middle column of the suite tab: the plan card at the top and the generated suites under it, newest first.
/// GUI thread.
class SuiteResultWidget : public QWidget {
    Q_OBJECT

public:
    explicit SuiteResultWidget(QWidget* parent = nullptr);

    /// Shows the plan card with the setting and asks for its plan.
    void startGenerateTask(const SuiteGenerateSetting& setting);

    SuiteGenerateWidget* planCard() const { return m_plan; }
    /// Newest first.
    QList<SuiteResultItem*> items() const;
    QScrollArea* scrollArea() const { return m_scroll; }

public Q_SLOTS:
    void onGenerateImages(const SuiteGenerateSetting& setting, const QList<QString>& titles,
                          const QList<QString>& descriptions, const std::pair<int, int>& size);

private:
    void SetupUI();

    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_column = nullptr;
    SuiteGenerateWidget* m_plan = nullptr;
};
