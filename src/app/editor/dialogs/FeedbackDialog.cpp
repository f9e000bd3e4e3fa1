/*
 * Collects feedback text and a contact, checks the text and hands both to the application on
 * another thread. The submit button stays off until submitFeedbackFinished reaches OnAnswer, which
 * either leaves the dialog open for another try or closes it.
 */
#include "editor/dialogs/FeedbackDialog.h"

#include "kit/Labels.h"
#include "kit/LineEdit.h"
#include "kit/Prompts.h"
#include "services/UsageStatisticsUtil.h"
#include "shell/AppIdentity.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/U7TextEdit.h"

#include <QBoxLayout>
#include <QDebug>
#include <QPushButton>

FeedbackDialog::FeedbackDialog(QWidget* parent)
    : MessageBoxBase(parent), m_content(new U7TextEdit(this)), m_contact(new LineEdit(this))
{
    resize(400, 300);
    viewLayout()->addLayout(MakeTitleRow(tr("反馈")));
    viewLayout()->addWidget(MakeLabel(tr("反馈内容:"), this));
    viewLayout()->addWidget(m_content, 1);
    viewLayout()->addWidget(MakeLabel(tr("联系方式:"), this));
    viewLayout()->addWidget(m_contact);
    yesButton()->setText(tr("提交"));
    PlaceButtonsAtTheRight();
    m_content->setFocus();
    connect(U7VideoApp::GetU7VideoApp(), &U7VideoApp::submitFeedbackFinished, this, &FeedbackDialog::OnAnswer);
}

void FeedbackDialog::accept()
{
    constexpr int kMinLength = 3;
    const QString content = m_content->toPlainText();
    // Blanks at both ends do not count: two letters between spaces have length 2 and are turned
    // away. What is sent further down is the untrimmed text.
    if (const auto length = content.trimmed().size(); length < kMinLength)
        return Prompts::Warning(this, tr("提示"), length == 0 ? tr("请输入反馈内容") : tr("反馈内容不少于3个字符"));
    yesButton()->setEnabled(false);
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    const QString contact = m_contact->text();
    const QString version = QString("PC-%1-%2").arg(AppIdentity::kVersion, AppIdentity::kChannel);
    const QString session = UsageStatisticsUtil::GetInstance().getSessionId();
    qDebug().noquote() << "反馈内容：" + content;
    qDebug().noquote() << "联系方式：" + contact;
    qDebug().noquote() << "软件版本：" + version;
    qDebug().noquote() << "SessionId：" + session;
    // The fields and the token are read on the GUI thread; the job works on copies and touches no
    // widget.
    m_waits.Run([app, token = app->GetUserToken(), content, contact, version, session] {
        app->submitFeedback(token, content, contact, version, session);
    });
}

void FeedbackDialog::OnAnswer(int code)
{
    yesButton()->setEnabled(true);
    // A refusal keeps the dialog and what was typed, to be sent again; the application tells of a lost login itself.
    if (code != 0)
        return;
    Prompts::Information(this, tr("反馈成功"), tr("您的反馈已成功提交！"));
    // The base's version is named because a plain accept() would run the override above and submit
    // again.
    MessageBoxBase::accept();
}
