#pragma once

#include "api/CloudRecords.h"
#include "api/GenerationFamily.h"
#include "kit/GenerationTaskManager.h"
#include "resources/ManagerItem.h"
#include "resources/ResourcePageInterface.h"
#include "resources/ai/GenerationResultWidget.h"

#include <QMap>
#include <vector>

class QUrl;

/// The user's generated videos: takes the new generation codes from the submit answers, polls the pending ones until
/// each ends, loads older ones page by page, fetches the covers, keeps GenerationTaskManager up to date and deletes a
/// record on request. A subclass chooses the generation type, the family it polls and the submissions it hears. GUI
/// thread.
class AiTextToVideoResultWidget : public GenerationResultWidget {
    Q_OBJECT
public:
    explicit AiTextToVideoResultWidget(QWidget* parent = nullptr);

protected:
    bool LoadHistoryPage() override;
    void onUpdate(const QList<QString>& ids) override;

    void onGetUserGenerateInfoFinished(int code, const QString& msg, const std::vector<AiGenerateInfo>& generations);
    void onGenerateFinished(int code, const QString& msg, const QString& customId);

    GenerationTaskManager::GenerationType generationType = GenerationTaskManager::ImageToVideo;
    cloud::GenerationFamily resultFamily = cloud::GenerationFamily::ImageToVideo;

private:
    void CheckProcessData(const AiGenerateInfo& record);
    void RecordChanged(const ResultRecord& record) override;
    /// The type that the generation behind `generationId` was registered with: a submission without pictures is a
    /// text-to-video one, though its answer comes to this list.
    GenerationTaskManager::GenerationType RegisteredType(const QString& generationId) const;
    void SetTaskStatus(const QString& code, GenerationTaskManager::TaskStatus status);

    /// By generation code, for those submitted while this list lived.
    QMap<QString, GenerationTaskManager::GenerationType> m_codeTypes;
};

/// The results of the image-to-video and the product-video page.
class AII2VResultWidget : public AiTextToVideoResultWidget, public ResourcePageInterface {
    Q_OBJECT
public:
    explicit AII2VResultWidget(QWidget* parent = nullptr);

    void clearPage() override { ClearResult(); }
    void retranslateUi() override { AiTextToVideoResultWidget::retranslateUi(); }
};
