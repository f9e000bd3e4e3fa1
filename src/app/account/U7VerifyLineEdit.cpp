/*
 * Turns a line edit into an SMS code field with its own send button, which checks the linked phone
 * field, requests the code and then blocks itself for a countdown. The button exists only after
 * SetupUI.
 */
#include "account/U7VerifyLineEdit.h"

#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "kit/U7UIUtility.h"
#include "shell/U7VideoApp.h"

#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kButtonWidth = 100;

} // namespace

bool HoldsPhoneNumber(const QString& text)
{
    // Matches 1, a digit from 3 to 9 and nine more digits, 11 in all. The pattern is not anchored,
    // so a number with a country prefix passes too.
    static const QRegularExpression number(R"(1[3-9]\d{9})");
    return number.match(text).hasMatch();
}

U7VerifyLineEdit::U7VerifyLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setPlaceholderText(tr("请输入验证码"));
}

U7VerifyLineEdit::~U7VerifyLineEdit()
{
    if (m_countdown)
        m_countdown->stop();
}

void U7VerifyLineEdit::SetupUI()
{
    U7UIUtility::SetEditAction(this, ":/icon/resources/icon/login/verify2x.png", QLineEdit::LeadingPosition);
    m_send = new QToolButton(this);
    m_send->setObjectName("sendButton");
    m_send->setText(tr("获取验证码"));
    m_send->setCursor(Qt::PointingHandCursor);
    Theme::SetStyle(m_send, "QToolButton { border: none; background: @accountSend; color: @text; font-size: 11px; }");
    m_send->setFixedWidth(kButtonWidth);
    // Keeps typed text from running underneath the button.
    setTextMargins(0, 0, kButtonWidth, 0);
    const QSize hint = m_send->sizeHint();
    PlaceButton(hint);
    connect(this, &QLineEdit::textChanged, this, [this, hint] { PlaceButton(hint); });
    connect(m_send, &QToolButton::clicked, this, &U7VerifyLineEdit::Send);
}

void U7VerifyLineEdit::PlaceButton(const QSize& hint)
{
    // In a field 270 wide rect().right() is 269, so the button starts at 169 and leaves the last
    // column free.
    m_send->move(rect().right() - kButtonWidth, (height() - hint.height()) / 2);
}

void U7VerifyLineEdit::Send()
{
    const QString phone = phoneEdit ? phoneEdit->text() : QString();
    if (!HoldsPhoneNumber(phone)) {
        Prompts::Warning(this, tr("错误"), tr("请输入正确的手机号"));
        return;
    }
    m_countdown = new QTimer(this);
    connect(m_countdown, &QTimer::timeout, this, &U7VerifyLineEdit::onSendTimeout);
    m_countdown->start(1000);
    // The wait begins with the request, not with its answer, and a refusal does not shorten it.
    // Disabling the button also keeps a second timer from being created.
    m_send->setEnabled(false);
    m_waits.Run([phone] { return U7VideoApp::GetU7VideoApp()->SendPhoneVerifyCode(phone); },
                [this](const QString& refusal) {
                    // A dialog closed meanwhile hears nothing of it; one that shows another page of it meanwhile does.
                    if (window()->isVisible() && !refusal.isEmpty())
                        Prompts::Warning(this, tr("验证码发送失败"), tr("错误原因：%1").arg(refusal));
                });
}

void U7VerifyLineEdit::onSendTimeout()
{
    if (m_secondsLeft != 0) {
        m_send->setText(tr("%1秒后再次获取").arg(m_secondsLeft));
        --m_secondsLeft;
        return;
    }
    m_countdown->stop();
    // Deletion is deferred because this slot is running from the timer's own signal. The pointer
    // is cleared so that the destructor does not touch a deleted timer.
    m_countdown->deleteLater();
    m_countdown = nullptr;
    m_send->setEnabled(true);
    m_send->setText(tr("获取验证码"));
    m_secondsLeft = kWaitSeconds;
}
