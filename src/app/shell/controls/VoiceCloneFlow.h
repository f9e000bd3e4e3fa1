#pragma once

#include "api/AsyncAnswer.h"
#include "kit/CloudJob.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QVariant;

/// The steps of cloning a voice, for the pages that offer it: the service makes a clone template; the user records
/// its sample, on this machine in the English interface or on the phone through a QR code in the Chinese one; the
/// recording is uploaded and handed to the template; then the voice list is asked for again, several times, until the
/// new voice shows. Each step that fails ends with a warning over the owner. It also counts the list's answers, for
/// which the owner may set a budget. GUI thread; the page that offers cloning owns it.
class VoiceCloneFlow : public QObject {
    Q_OBJECT

public:
    explicit VoiceCloneFlow(QWidget* owner);
    ~VoiceCloneFlow() override;

    /// Asks for a new template; the login is offered to a user who has none.
    void Start();
    /// The number of list answers after which the polling stops; it does not start it.
    void SetPollBudget(int answers) { m_budget = answers; }
    bool IsPolling() const { return m_poll.Running(); }

private:
    void voiceTemplateCreated(int code, const QString& templateName, const QString& templateCode,
                              const QString& readingText);
    void submitRecordedVoice(const QString& filePath, const QString& templateCode, const QString& templateName);
    void onVoiceRecordUploadFinished(const QString& taskId, int resourceId, const QVariant& userData);
    void onVoiceRecordUploadFailed(const QString& taskId, const QString& error, int errorCode,
                                   const QVariant& userData);
    void onSubmitVoiceTemplateRecordFinished(const cloud::AsyncAnswer<QString>& answer);
    /// Forgets the template record submitted last: its answer is no longer heard.
    void disconnectVoiceTemplateSubmit();
    void disconnectVoiceRecordUpload();

    /// Asks again at short intervals (`CloudJobTimes::VoiceListPoll`), one request at a time, for a few answers.
    void StartPolling();
    void CountAnswer();
    void Warn(const QString& text) const;

    QWidget* m_owner;
    CloudJob<> m_poll{this};
    int m_budget = 3;
    QString m_uploadTask;
    QString m_templateCode;
    QString m_templateName;
    QMetaObject::Connection m_creation;
    /// Counts the template records submitted and forgotten: an answer is heard while its count is current.
    int m_submission = 0;
    QList<QMetaObject::Connection> m_upload;
};
