/*
 * Carries a voice clone from one asynchronous answer to the next. Start asks for a template; its
 * answer opens a recording dialog or a dialog with a code for the phone. A recording goes through
 * submitRecordedVoice to the upload queue, then to the service as a template record, and an
 * accepted record asks for the voice list again; the phone's way goes straight to polling. Uploads
 * are matched by task id and submissions by a running count, so a late answer to an earlier step
 * is ignored. CountAnswer ends the polling when its budget is spent.
 */
#include "shell/controls/VoiceCloneFlow.h"

#include "api/CallOutcome.h"
#include "api/Deployment.h"
#include "api/UploadTaskManager.h"
#include "api/doors/MediaJobDoor.h"
#include "kit/Prompts.h"
#include "shell/U7Controller.h"
#include "shell/U7VideoApp.h"
#include "shell/U7VoiceActing.h"
#include "shell/controls/AudioCloneDialogs.h"

#include <QDebug>
#include <QFile>
#include <QPointer>

namespace {

constexpr int kPollAnswers = 10;

} // namespace

VoiceCloneFlow::VoiceCloneFlow(QWidget* owner) : QObject(owner), m_owner(owner)
{
    // The signal is shared: answers to requests made elsewhere, such as in
    // VoiceListWidget::showEvent, use up the budget too.
    connect(U7VoiceActing::GetU7VoiceActing(), &U7VoiceActing::submitGetVoiceListFinished, this,
            &VoiceCloneFlow::CountAnswer);
}

VoiceCloneFlow::~VoiceCloneFlow()
{
    disconnectVoiceRecordUpload();
    disconnect(m_creation);
}

void VoiceCloneFlow::Start()
{
    qDebug() << "onAddButtonClicked";
    // A second click before the answer must leave one connection, or a single answer would open
    // two dialogs.
    disconnect(m_creation);
    m_creation = connect(U7VideoApp::GetU7VideoApp(), &U7VideoApp::submitCreateVoiceTemplateFinished, this,
                         &VoiceCloneFlow::voiceTemplateCreated);
    U7VideoApp::GetU7VideoApp()->createVoiceTemplate();
}

void VoiceCloneFlow::voiceTemplateCreated(int code, const QString& templateName, const QString& templateCode,
                                          const QString& readingText)
{
    // One answer for each start.
    disconnect(m_creation);
    // An expired login is told and offered again by the application itself.
    if (cloud::IsLoginExpired(code))
        return;
    if (code != 0)
        return Warn(tr("Failed to create the voice template."));
    if (U7Controller::GetU7Controller()->GetUiLanguage()) {
        auto* dialog = new AudioCloneRecordDialog(m_owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setReadingText(readingText);
        dialog->setVoiceTemplateName(templateName);
        dialog->setVoiceTemplateCode(templateCode);
        connect(dialog, &QDialog::accepted, this, [this, dialog] {
            submitRecordedVoice(dialog->recordedFilePath(), dialog->voiceTemplateCode(), dialog->voiceTemplateName());
        });
        // Returns at once; the flow goes on only when the dialog is accepted, and closing it
        // otherwise uploads nothing.
        dialog->show();
        return;
    }
    auto* dialog = new AudioCloneDialog(m_owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // The close button accepts: the user is done with the phone. Any other way out lets the poll's answers run out.
    connect(dialog, &QDialog::accepted, this, [this] { m_poll.Cancel(); });
    dialog->setCodeUrl(cloud::ApiBase() + "/qrCode/wechatMiniAppVoiceRecordQr?templateCode=" + templateCode);
    dialog->show();
    StartPolling();
}

void VoiceCloneFlow::submitRecordedVoice(const QString& filePath, const QString& templateCode,
                                         const QString& templateName)
{
    if (filePath.isEmpty() || !QFile::exists(filePath))
        return Warn(tr("Recording file not found."));
    if (templateCode.isEmpty())
        return Warn(tr("Voice template code is missing."));
    // The upload ends after this call has returned, so its handler reads the template from these
    // members.
    m_templateCode = templateCode;
    m_templateName = templateName;
    // An earlier upload is no longer listened to, though it is not cancelled.
    disconnectVoiceRecordUpload();
    UploadTaskManager* uploads = UploadTaskManager::getInstance();
    m_upload = {connect(uploads, &UploadTaskManager::taskFinished, this, &VoiceCloneFlow::onVoiceRecordUploadFinished),
                connect(uploads, &UploadTaskManager::taskFailed, this, &VoiceCloneFlow::onVoiceRecordUploadFailed)};
    m_uploadTask = uploads->addTask(filePath);
    if (m_uploadTask.isEmpty()) {
        disconnectVoiceRecordUpload();
        Warn(tr("Failed to start uploading the recording."));
    }
}

void VoiceCloneFlow::onVoiceRecordUploadFinished(const QString& taskId, int resourceId, const QVariant& /*userData*/)
{
    // The upload queue reports all its tasks to this slot; only the one started last by this flow
    // counts.
    if (m_uploadTask.isEmpty() || taskId != m_uploadTask)
        return;
    // Forgotten before the login below runs events, so a repeated report of this task is ignored.
    disconnectVoiceRecordUpload();
    m_uploadTask.clear();
    if (resourceId <= 0)
        return Warn(tr("Failed to upload the recording."));
    // The login waits in events, in which the page and this flow with it may be closed.
    const QPointer<VoiceCloneFlow> alive(this);
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(m_owner);
    if (!alive)
        return;
    if (token.isEmpty())
        return Warn(tr("Please sign in first."));
    // Moves the count on first: from 0 to 1 for the first record, whose answer is heard while the
    // count is 1. Its handler makes it 2, so a second call with the same answer would be dropped.
    disconnectVoiceTemplateSubmit();
    // The answer comes to this flow alone, and not at all once it is gone; one of a submission forgotten since is not
    // heard.
    const int submission = m_submission;
    const bool sent = U7VideoApp::GetU7VideoApp()->MediaJobs().SubmitVoiceTemplateRecord(
        m_templateCode, resourceId, token, m_templateName, this,
        [this, submission](const cloud::AsyncAnswer<QString>& answer) {
            if (submission == m_submission)
                onSubmitVoiceTemplateRecordFinished(answer);
        });
    if (!sent) {
        disconnectVoiceTemplateSubmit();
        Warn(tr("Failed to submit the voice template."));
    }
}

void VoiceCloneFlow::onVoiceRecordUploadFailed(const QString& taskId, const QString& error, int /*errorCode*/,
                                               const QVariant& /*userData*/)
{
    if (m_uploadTask.isEmpty() || taskId != m_uploadTask)
        return;
    disconnectVoiceRecordUpload();
    m_uploadTask.clear();
    Warn(error.isEmpty() ? tr("Failed to upload the recording.") : error);
}

void VoiceCloneFlow::onSubmitVoiceTemplateRecordFinished(const cloud::AsyncAnswer<QString>& answer)
{
    disconnectVoiceTemplateSubmit();
    // An expired login is told and offered again by the application itself.
    if (answer.LoginExpired())
        return;
    if (answer.code != 0)
        return Warn(answer.message.isEmpty() ? tr("Failed to submit the voice template.") : answer.message);
    // One request goes out now; further ones follow only through the polling, which is not
    // restarted while it runs, so its budget is not refilled.
    U7VoiceActing::GetU7VoiceActing()->GetVoiceList(true);
    if (!m_poll.Running())
        StartPolling();
}

void VoiceCloneFlow::disconnectVoiceTemplateSubmit()
{
    ++m_submission;
}

void VoiceCloneFlow::disconnectVoiceRecordUpload()
{
    for (const QMetaObject::Connection& connection : std::exchange(m_upload, {}))
        disconnect(connection);
}

void VoiceCloneFlow::StartPolling()
{
    // Replaces whatever SetPollBudget gave, and is set before the first answer can be counted.
    m_budget = kPollAnswers;
    // The job is only ever told that it is still running: it ends through CountAnswer, or when the
    // phone dialog is accepted, not on finding the new voice.
    m_poll.Start({.poll = CloudJob<>::Poll{.ask =
                                               [this](const QString&, const CloudJob<>::Turn& turn) {
                                                   // The answer is counted first; the next request goes out a period
                                                   // after it, if the budget is not spent by then.
                                                   U7VoiceActing::GetU7VoiceActing()->GetVoiceList(
                                                       true, this, [turn] { turn.StillRunning(); });
                                               },
                                           .period = CloudJobTimes::Get(CloudJobTimes::VoiceListPoll)},
                  .name = "voice list"});
}

void VoiceCloneFlow::CountAnswer()
{
    // With a budget of 3, the first two answers leave 2 and 1 and return; the third leaves 0 and
    // cancels. At 0 it is not lowered further, and later answers cancel again.
    if (m_budget > 0 && --m_budget > 0)
        return;
    m_poll.Cancel();
}

void VoiceCloneFlow::Warn(const QString& text) const
{
    Prompts::Warning(m_owner, tr("Create Voice"), text);
}
