#pragma once

#include "clipmodel/U7Material.h"
#include "foundation/BackgroundTask.h"

#include <atomic>

/// A task whose result is one local file. It reports the file as `msg` and its id as `data`.
class LocalFileTaskInterface : public BackgroundTask {
    Q_OBJECT

public:
    QString GetDestFile() const { return m_destFile; }
    ResourceType GetDestFileType() const { return m_destFileType; }
    int GetTaskId() const { return m_taskId; }

protected:
    void Report(bool succeeded, const QString& failureText);

    QString m_destFile;
    ResourceType m_destFileType = ResourceType::Video;

private:
    static std::atomic<int> mGenTaskId;
    int m_taskId = mGenTaskId++;
};
