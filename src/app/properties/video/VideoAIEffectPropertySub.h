#pragma once

#include "api/CloudRecords.h"
#include "kit/CloudJob.h"
#include "kit/CloudWaits.h"
#include "properties/ClipPropertyWidgetInterface.h"
#include "shell/controls/PropertyContentWidgetBase.h"

#include <QImage>
#include <QMap>
#include <QPointer>

#include <memory>
#include <optional>
#include <stop_token>

class FlowLayout;
struct TransferResultInfo;
class QButtonGroup;
class QLabel;
class U7CheckBox;
class U7FixedPushButton;
class U7VideoClip;

/// What the AI effect page keeps of its work.
namespace ai_effect {

/// A clip's source as it was before a result replaced it.
struct Source {
    QString path;
    qint64 start = 0;
    qint64 rawDuration = 0;
};

/// What a submission is for, kept until its task ends.
struct Task {
    QString clipId;
    Source before;
    QString taskId;
    /// Shared by the copies of the task; made once the service has taken it. It ends with the status to show.
    std::shared_ptr<CloudJob<QString>> job;
    /// The highest progress the service has told of, 0 to 1.
    double progress = 0;
};

} // namespace ai_effect

/// Restyles a video clip in the cloud: the user ticks "AI特效", picks a style tile and presses the process button. The
/// clip's source range goes to the style-transfer service (after an upload when the source is a local file), the task
/// is polled every second (`CloudJobTimes::EffectPoll`), and the restyled video becomes the clip's source. Every task
/// remembers its clip by id and the source and trim it had, so the result goes to that clip alone (to none when it has
/// gone), and reset gives the bound clip back what it had before. The source change is outside the undo history. GUI
/// thread; the calls that wait for the service (the upload, its check, the submission, each state and result, the
/// restyled file) run one after another on a worker of the page and answer on the GUI thread, so the window never
/// waits for them.
class VideoAIEffectPropertySub : public PropertyContentWidgetBase, public ClipPropertyWidgetInterface {
    Q_OBJECT

public:
    explicit VideoAIEffectPropertySub(QWidget* parent);
    ~VideoAIEffectPropertySub() override;

    QWidget* SetupContentUI() override;
    void BindTrackClip(U7TrackClip* clip) override;
    void UnbindTrackClip() override;
    void UpdateClipProperty(U7TrackClip* clip) override;
    /// Nothing here follows the play head.
    void UpdateClipAnimProperty(const U7Time& /*time*/) override {}

protected:
    void showEvent(QShowEvent* event) override;

private Q_SLOTS:
    void onCheckBoxStateChanged(int state);
    void onApplyBtnClicked();
    void onResetBtnClicked();
    void onStyleListFinished(int code, const QString& message, const std::vector<TransferStyleInfo>& styles);
    void onSubmitTransferFinished(int code, const QString& result, const QString& message, const QString& clientId);

private:
    using Source = ai_effect::Source;
    using Task = ai_effect::Task;

    void addStyleItem(const QString& label, const QImage& image);
    void setStyle(const QString& label);
    /// The local file was uploaded as that resource (none at or below 0): its upload is checked, then submitted.
    void OnUploaded(int resourceId, const QList<qint64>& range);
    void Submit(const QString& input, const QList<qint64>& range);
    void Poll(const std::shared_ptr<Task>& task, const CloudJob<QString>::Turn& turn);
    void OnState(const std::shared_ptr<Task>& task, const CloudJob<QString>::Turn& turn,
                 const std::optional<TransferTaskStatus>& state);
    /// Fetches the result into the draft, off the GUI thread, and then puts it on the task's clip.
    void FetchResult(const std::shared_ptr<Task>& task, const CloudJob<QString>::Turn& turn,
                     const TransferResultInfo& reply);
    /// The fetched result (empty when it did not come) on the task's clip; the text to show.
    QString ApplyResult(const Task& task, const QString& file);
    void EndTask(const std::shared_ptr<Task>& task, const QString& status);
    void SetStatus(const QString& text);
    void SetButton(const QString& text, bool enabled);
    void UpdateResetButton();
    /// The bound clip, when it is still in the scene.
    U7VideoClip* BoundClip() const;
    static void Announce(U7TrackClip* clip);

    U7CheckBox* m_checkBox = nullptr;
    QLabel* m_status = nullptr;
    U7FixedPushButton* m_reset = nullptr;
    QWidget* m_styleArea = nullptr;
    FlowLayout* m_styleFlow = nullptr;
    QButtonGroup* m_styleGroup = nullptr;

    QString m_clipId;
    QString m_styleKey;
    QString m_styleLabel;
    /// From the press until the service has answered the submission.
    std::optional<Task> m_submitting;
    /// The tasks being polled; each holds its poll.
    QList<std::shared_ptr<Task>> m_running;
    bool m_stylesAsked = false;
    /// By clip id: the source before the last result applied to it.
    QMap<QString, Source> m_saved;
    /// Ends a wait for a restyled file when the page goes.
    std::stop_source m_stop;
    CloudWaits m_waits{this};
};
