#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <mutex>
#include <set>
#include <vector>

/// The AI generation jobs started since the process began. It only records and reports. Any thread.
class GenerationTaskManager : public QObject {
    Q_OBJECT

public:
    enum GenerationType : int {
        TextToImage = 0,
        TextToVideo = 1,
        ImageToVideo = 2,
        DigitalHuman = 3,
        Music = 4,
        VideoTranslation = 5,
        ProductImages = 6,
    };

    /// The first three are final.
    enum TaskStatus : int {
        Succeeded = 0,
        Failed = 1,
        SubmitFailed = 2,
        Submitting = 3,
        Queued = 4,
        Generating = 5,
        Reviewing = 6,
        Unregistered = 7, ///< Only ever the answer for an unknown id.
    };

    struct TaskInfo {
        QString prompt;
        QString startTime;
        QString id;
        TaskStatus status = Submitting;
        GenerationType type = TextToImage;
    };

    static GenerationTaskManager* GetInstance();
    static void ReleaseInstance();

    /// Returns the job's generation id.
    QString StartTask(GenerationType type, const QString& prompt);
    /// Either id may be empty. With both, the cloud id becomes an alias of the generation id. A call that names the
    /// generation id of a job that its session's end has failed is the late answer of its submission: it only records
    /// the alias, so that a list that takes the job up later by its cloud id finds it.
    void SetTaskStatus(GenerationType type, const QString& cloudId, TaskStatus status,
                       const QString& generationId = {});

    /// Every generation that has not ended fails: nothing follows it any more once its session has ended. A list that
    /// takes it up again later, by its cloud id, sets its status anew.
    void FailUnfinished();
    /// Whether the job ended with its session (FailUnfinished), so that an answer for it comes from a session that
    /// is gone.
    bool EndedWithSession(GenerationType type, const QString& generationId) const;

    /// `id` is a generation id or an alias.
    TaskStatus GetTaskStatus(GenerationType type, const QString& id) const;
    TaskStatus GetTaskInfo(GenerationType type, const QString& id, QString& startTime, QString& prompt) const;
    QString GetPrompt(GenerationType type, const QString& generationId) const;
    /// Appends by type, then by id as text.
    void GetAllTasks(std::vector<TaskInfo>& tasks) const;
    bool HasTask() const;
    /// Whether a cloud id is already an alias, of a generation of any type.
    bool TaskExisted(const QString& cloudId) const;

    static QString GetTypeString(GenerationType type);
    QString GetStatusSummary() const;

Q_SIGNALS:
    /// A job was added or its status set; `id` is the generation id.
    void GenerateStatusChanged(int type, QString id);

private:
    GenerationTaskManager() = default;

    QString GetGenId(GenerationType type, const QString& id) const;

    mutable std::mutex m_mutex;
    std::map<std::pair<GenerationType, QString>, TaskInfo> m_tasks;
    /// The generation ids that FailUnfinished ended.
    std::set<std::pair<GenerationType, QString>> m_endedWithSession;
    /// By type as well: the lists of different kinds name their generations by numbers that may coincide.
    std::map<std::pair<GenerationType, QString>, QString> m_aliases;
};
