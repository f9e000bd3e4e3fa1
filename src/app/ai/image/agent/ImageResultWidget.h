#pragma once

#include "ai/image/PictureTaskList.h"

/// The middle column of a product-image tab: each request becomes one cloud generation whose tasks, one per
/// picture, are submitted as a group; each task's news and picture go to its own tile.
class ImageResultWidget : public PictureTaskList {
    Q_OBJECT

public:
    /// `groupType` names the tab in every submission and in its records ("Default", "ImageTranslate").
    explicit ImageResultWidget(const QString& groupType, QWidget* parent = nullptr);

protected:
    QString StartRecord(const QString& prompt) override;
    bool SendSubmission(const PictureAgentData& record, const std::vector<int>& imageIds,
                        const QString& token) override;
    void OnSubmitted(PictureAgentData& record) override;
    void OnTaskFailed(PictureAgentData& record, int taskId, const QString& text) override;
    void OnTaskProgress(PictureAgentData& record, int taskId, const QString& text) override;
    void OnTaskDone(PictureAgentData& record, const PictureAgentTaskInfo& info) override;
    void onDownloadFinished(int code, const QString& message, const QVariant& data) override;

private:
    int TileOfTask(const PictureAgentData& record, int taskId) const;

    QString m_groupType;
    static inline int mGenId = 0;
};
