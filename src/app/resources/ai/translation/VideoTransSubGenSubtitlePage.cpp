/*
 * Runs the recognition of one video in a background task, shows its progress, lets the user
 * correct the subtitles and hands the task over for submission. The page holds the task from
 * StartGenSubtitle until StopTask unregisters it or SubmitTask gives it away through transferTask.
 * The task's reports move m_state from Pending to Recognised or Failed, and that state decides the
 * prompt, whether correcting is possible and whether submitting is refused.
 */
#include "resources/ai/translation/VideoTransSubGenSubtitlePage.h"

#include "foundation/BackgroundTaskManager.h"
#include "kit/Labels.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "resources/ai/GenSubtitleTask.h"
#include "resources/ai/translation/SubtitleProofreadDialog.h"
#include "shell/controls/ImageWidget.h"
#include "shell/controls/VoiceListWidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char kPromptStyle[] = "font-size: 10px; color: @text; background: @well; border-radius: 4px;";
const char kFailedPromptStyle[] = "font-size: 10px; color: @danger; background: @text; border-radius: 4px;";
const char kIdleButton[] = "QPushButton { background: @raised; color: @dimText; border: none; border-radius: 4px; "
                           "font-size: 12px; }";
const char kReadyButton[] = "QPushButton { background: @accent; color: @text; border: none; border-radius: 4px; "
                            "font-size: 12px; } QPushButton:hover { background: @accentHover; }";

} // namespace

VideoTransSubGenSubtitlePage::VideoTransSubGenSubtitlePage(QWidget* parent)
    : QWidget(parent),
      m_head(this),
      m_voices(new VoiceListWidget(this)),
      m_lipSync(new QCheckBox(this)),
      m_lipSyncLabel(MakeLabel({}, this, "@text", 12))
{
    SetCalibrateEnabled(false);
    m_head.thumbnail->SetSelectStatus(true);
    m_head.thumbnail->SetProgressVisible(true);
    m_head.thumbnail->SetProgress(20);
    m_lipSync->setObjectName("lipSyncBox");
    m_lipSync->setFixedSize(14, 14);
    m_head.prompt->hide();

    auto* lipRow = new QHBoxLayout;
    lipRow->addWidget(m_lipSync);
    lipRow->addWidget(m_lipSyncLabel);
    lipRow->addStretch(1);
    m_head.column->addWidget(m_voices, 1);
    m_head.column->addLayout(lipRow);
    connect(m_head.calibrate, &QPushButton::clicked, this, &VideoTransSubGenSubtitlePage::onCalibrateSubtitle);
    retranslateUi();
}

// Ends only a task the page still holds; one handed over by SubmitTask has left m_task and runs
// on.
VideoTransSubGenSubtitlePage::~VideoTransSubGenSubtitlePage()
{
    StopTask();
}

void VideoTransSubGenSubtitlePage::retranslateUi()
{
    m_head.title->setText(tr("翻译"));
    m_head.calibrate->setText(tr("校对字幕"));
    m_lipSyncLabel->setText(tr("同步对口型"));
    m_voices->retranslateUi();
    // The prompt is rebuilt from the state, not from the text on show. A reason that came with a
    // failure keeps its own language; only the sentence around it changes.
    if (m_state == Recognised)
        ShowPrompt(tr("文案识别已完成，现在可以精细校对"), false);
    else if (m_state == Failed)
        ShowPrompt(FailureText(m_failure), true);
    else if (m_head.prompt->isVisible())
        ShowPrompt(tr("文案正在识别中，完成后可以精细校对"), false);
}

QString VideoTransSubGenSubtitlePage::FailureText(const QString& reason) const
{
    // A recognition that failed with no reason of its own is told once, not as its own reason.
    if (reason.isEmpty())
        return GenSubtitleTask::RecognitionFailedText();
    return tr("文案识别失败，原因:%1").arg(reason);
}

void VideoTransSubGenSubtitlePage::SetVideoFile(const QString& path)
{
    m_head.SetVideoFile(path);
}

void VideoTransSubGenSubtitlePage::SetTranslateLang(const QString& source, const QString& target)
{
    m_head.SetTranslateLang(source, target);
}

void VideoTransSubGenSubtitlePage::ShowPrompt(const QString& text, bool failure)
{
    // Set on each call, or the failure colours would stay on for the next run.
    Theme::SetStyle(m_head.prompt, failure ? kFailedPromptStyle : kPromptStyle);
    m_head.SetPrompt(text);
    m_head.prompt->show();
    m_head.prompt->raise();
}

// Neither style has a rule for the disabled state, so the look has to be swapped together with the
// flag.
void VideoTransSubGenSubtitlePage::SetCalibrateEnabled(bool enabled)
{
    m_head.calibrate->setEnabled(enabled);
    Theme::SetStyle(m_head.calibrate, enabled ? kReadyButton : kIdleButton);
}

void VideoTransSubGenSubtitlePage::StartGenSubtitle(const QString& video, const QString& sourceCode,
                                                    const QString& targetCode)
{
    // The page holds one task at a time, so the previous one is ended before its state is reset.
    StopTask();
    // A new run knows nothing of the last one's outcome.
    m_state = Pending;
    m_failure.clear();
    m_head.thumbnail->SetProgress(0);
    ShowPrompt(tr("文案正在识别中，完成后可以精细校对"), false);
    SetCalibrateEnabled(false);

    auto* task = new GenSubtitleTask(video);
    task->SetLanguage(sourceCode, targetCode);
    // Reports of a task that has been handed over or ended are no longer this page's.
    connect(task, &GenSubtitleTask::subtitleGeneration, this,
            [this, task](bool ok, int progress, const QString& message) {
                // The pointer is only compared, never followed, so a report still queued when its
                // task has gone is simply dropped.
                if (task == m_task)
                    onSubtitleGeneration(ok, progress, message);
            });
    // Set before the task is registered, because a report that came first would fail the
    // comparison above and be lost.
    m_task = task;
    m_thread = BackgroundTaskManager::GetInstance()->RegisterTask(task);
}

void VideoTransSubGenSubtitlePage::StopTask()
{
    // m_task is emptied before the call, so reports raised while the task is being unregistered
    // are already ignored. Without a task this does nothing.
    if (GenSubtitleTask* task = std::exchange(m_task, nullptr))
        BackgroundTaskManager::GetInstance()->UnregisterTask(task);
    m_thread = nullptr;
}

void VideoTransSubGenSubtitlePage::onSubtitleGeneration(bool ok, int progress, const QString& message)
{
    // The task stays in m_task until the next run or the destructor, but the Failed state bars
    // both correcting and submitting it.
    if (!ok) {
        m_state = Failed;
        // A failure with no reason of its own is kept as none, to be told in whatever language is shown later.
        m_failure = message == GenSubtitleTask::RecognitionFailedText() ? QString() : message;
        ShowPrompt(FailureText(m_failure), true);
        return;
    }
    // The clamp serves the display, turning -5 into 0; recognition counts as done only on a report
    // of exactly 100.
    m_head.thumbnail->SetProgress(std::clamp(progress, 0, 100));
    if (progress == 100) {
        m_state = Recognised;
        ShowPrompt(tr("文案识别已完成，现在可以精细校对"), false);
        SetCalibrateEnabled(true);
    }
}

void VideoTransSubGenSubtitlePage::onCalibrateSubtitle()
{
    if (!m_task || m_state != Recognised)
        return;
    SubtitleProofreadDialog dialog(this);
    dialog.SetSubtitleData(m_task->SourceSubtitles(), m_task->TranslatedTexts());
    // exec() runs an event loop in which the task can be stopped, so m_task is tested again before
    // its subtitles are updated.
    if (dialog.exec() != QDialog::Accepted || !m_task)
        return;
    QList<QString> sources;
    QList<QString> translations;
    dialog.GetSubtitleData(sources, translations);
    m_task->UpdateSubtitle(sources, translations);
}

// Returns whether the task was handed over; on false the page still holds what it had. Recognition
// need not be finished: a Pending task is accepted too, and only a failed one is refused by state.
bool VideoTransSubGenSubtitlePage::SubmitTask()
{
    if (m_state == Failed)
        return false;
    const int voice = m_voices->GetSelectedVoice();
    if (voice == -1) {
        Prompts::Warning(this, tr("声音信息"), tr("请选择声音模板"));
        return false;
    }
    // Only a task that still runs may be handed over, or the results page would wait for it for ever.
    GenSubtitleTask* task = m_task;
    // The tests run left to right, so m_thread is asked whether it runs only after the manager has
    // named it as the task's thread.
    if (!task || !m_thread || BackgroundTaskManager::GetInstance()->GetTaskThread(task) != m_thread ||
        !m_thread->isRunning())
        return false;
    // Given up before the signal, so that a new run or the page's destruction can no longer end
    // the task.
    m_task = nullptr;
    m_thread = nullptr;
    task->SetParams(m_lipSync->isChecked(), voice);
    // Emitted before the submission is queued, which lets a directly connected receiver listen
    // from the start.
    Q_EMIT transferTask(task);
    // Queued, so it runs in the task's own thread after the parameters are set. It is found by
    // name, so doSubmitTask must remain a slot or invokable; a mismatch shows only at run time.
    QMetaObject::invokeMethod(task, "doSubmitTask", Qt::QueuedConnection);
    return true;
}
