#pragma once

#include "kit/CloudJob.h"
#include "kit/CloudWaits.h"
#include "properties/ClipPropertyWidgetInterface.h"
#include "shell/controls/PropertyContentWidgetBase.h"

#include <QList>
#include <QSize>

#include <map>
#include <memory>

class QCheckBox;
class QPushButton;
class QThread;
class U7FileDownloadWorker;
class U7VideoClip;
struct MediaProcessJobInfo;

/// Erases an object from a stretch of a video clip with the cloud's video-erase job. With the custom mode on, the
/// user draws a box on the monitor with the smart eraser and starts the erase: the clip's file is uploaded and the
/// job submitted for the clip's played range and the box; the finished video is downloaded into the draft's folder
/// and the clip plays it. Reset points the clip back at the file, the start and the length that it had when it was
/// sent. A job holds its clip's id and finds the clip again: one removed meanwhile gets nothing. GUI thread; the
/// upload's check, the submission and each state request run one after another on a worker of the page and answer on
/// the GUI thread, and each download runs on a thread of its own, which ends with its download and before the page
/// goes.
class VideoColorRubberPropertySub : public PropertyContentWidgetBase, public ClipPropertyWidgetInterface {
    Q_OBJECT

public:
    static constexpr qint64 kMaxFileBytes = 262144000;
    static constexpr qint64 kMaxRangeMs = 60000;
    /// Polls in a row without a readable answer after which a job counts as lost.
    static constexpr int kMaxUnreadPolls = 20;

    explicit VideoColorRubberPropertySub(QWidget* parent);
    ~VideoColorRubberPropertySub() override;

    /// Binds video clips only; anything else unbinds.
    void BindTrackClip(U7TrackClip* clip) override;
    void UnbindTrackClip() override;
    void UpdateClipProperty(U7TrackClip* clip) override;
    void UpdateClipAnimProperty(const U7Time& /*time*/) override {}
    QWidget* SetupContentUI() override;

    /// Jobs between their start and their end (or their download).
    int RunningTasks() const { return m_runningTasks; }

public Q_SLOTS:
    /// The box drawn on the monitor, as left, top, right and bottom in pixels of the picture of that size.
    void setBbox(QList<int> box, const QSize& frameSize);

Q_SIGNALS:
    void showProgressBar(QString title, QString text);
    /// 1 after a failure, 0 when the last running job has completed.
    void hideProgressBar(int code);
    void setProgressBar(QString title, QString text);

private:
    struct ClipTaskInfo {
        QString clipId;
        QString sourcePath;
        qint64 start = 0;
        qint64 end = 0;
        QList<int> box;
        QList<int> frameSize;
        int jobId = 0;
        /// Polls the job until it ends with the address of the erased video.
        std::shared_ptr<CloudJob<QString>> poll;
        QThread* thread = nullptr;
        U7FileDownloadWorker* worker = nullptr;
        /// Where the erased film goes, a free name in the draft's folder, while no clip has it.
        QString outputPath;
        bool timedOut = false;
    };

    void onCheckBoxChanged(int state);
    void smartEraseBtnPressed(bool checked);
    void applyBtnClicked();
    void resetBtnClicked();
    void ConnectProcessButton();
    /// Unchecks the smart eraser without running its handler.
    void UncheckSmartEraser();

    void OnUploaded(int task, int code, const QVariant& data);
    void Submit(int task, int resourceId);
    void OnSubmitted(int task, const MediaProcessJobInfo& reply);
    void onEraseTaskQuery(int task, const CloudJob<QString>::Turn& turn);
    void OnJobState(const CloudJob<QString>::Turn& turn, const MediaProcessJobInfo& reply);
    /// The job is done: its video is fetched.
    void OnErased(int task, const QString& url);
    void StartDownload(int task, const QString& url);
    void OnDownloaded(int task, bool ok, const QString& message);
    /// Warns, takes the job off the count and ends it.
    void Fail(int task, const QString& message);
    /// Forgets the job; its download thread is asked to end.
    void EndTask(int task);
    void SubmissionEnded();
    /// The clip of the job, if it is still a video clip of the draft.
    static U7VideoClip* ClipOf(const ClipTaskInfo& info);
    /// "<base>_erased.mp4" in the draft's folder, or, when that is taken or a result on its way is to take it, the same
    /// with a number.
    QString FreeOutputPath(const QString& sourcePath) const;

    U7VideoClip* m_clip = nullptr;
    QCheckBox* m_customMode = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_smartErase = nullptr;
    /// The monitor draws boxes for this page.
    bool m_drawing = false;
    QList<int> m_box;
    QList<int> m_frameSize;
    int m_runningTasks = 0;
    int m_nextTask = 1;
    std::map<int, ClipTaskInfo> m_tasks;
    /// Erase mode 0 asks for an object box, not subtitles.
    int m_eraseMode = 0;
    CloudWaits m_waits{this};
};
