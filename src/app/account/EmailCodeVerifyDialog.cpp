/*
 * Collects a six-digit mailed code in separate one-character fields, registers the account with it
 * and then opens a fresh login. `setRegisterInfo` must come first, because its values go into both
 * the registration and the request for a new code. Typing, pasting and cursor keys meet in the
 * field handlers, which keep the Continue button in step with the digits. `m_busy` marks a
 * registration under way and `m_sending` a code request; an answer that finds its flag down is
 * dropped. The resend link also waits for `m_secondsLeft`, counted down by the timer.
 */
#include "account/EmailCodeVerifyDialog.h"

#include "account/LoginEmailDialog.h"
#include "api/doors/CatalogueDoor.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ClickableLabel.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace {

constexpr int kResendWaitSeconds = 60;
// The marker takes a colour token such as `@accountLink`, not a colour value, which is why the
// result goes through `Style`.
constexpr char kResendStyle[] = "QLabel { background: transparent; border: none; color: %1; font-size: 11px; }";

} // namespace

EmailCodeVerifyDialog::EmailCodeVerifyDialog(QWidget* parent)
    : AccountDialog(parent, {520, 340}, Theme::kAccountPlate), m_resendTimer(new QTimer(this))
{
    // The labels and the button get empty rectangles because this layout places them, unlike the
    // close button, which keeps its fixed position outside it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 48, 32, 24);
    layout->setSpacing(0);
    auto* title = MakeLabel(this, "title", {}, tr("Confirm your email address"),
                            "QLabel { color: @text; font-size: 18px; font-weight: bold; }");
    title->setWordWrap(true);
    m_hint = MakeLabel(this, "hint", {}, {}, "QLabel { color: @accountHint; font-size: 12px; }");
    m_hint->setWordWrap(true);
    m_hint->setTextFormat(Qt::RichText);
    auto* codeLabel =
        MakeLabel(this, "codeLabel", {}, tr("Enter code"), "QLabel { color: @accountHint; font-size: 11px; }");
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    setupCodeEdits(row);
    m_continue = MakeButton(this, "continue", {}, tr("Continue"), 12);
    m_continue->setFixedHeight(32);
    // Stays off until six digits are in; `updateContinueState` and `setBusy` switch it from then
    // on.
    m_continue->setEnabled(false);
    auto* question = MakeLabel(this, "question", {}, tr("Didn't get your email?"),
                               "QLabel { color: @accountHint; font-size: 11px; }");
    m_resend = MakeLabel<ClickableLabel>(this, "resend", {}, tr("Resend the code"), {});
    auto* resendRow = new QHBoxLayout;
    resendRow->setContentsMargins(0, 0, 0, 0);
    resendRow->setSpacing(4);
    resendRow->addWidget(question);
    resendRow->addWidget(m_resend);
    resendRow->addStretch();

    layout->addWidget(title);
    layout->addSpacing(10);
    layout->addWidget(m_hint);
    layout->addSpacing(22);
    layout->addWidget(codeLabel);
    layout->addSpacing(8);
    layout->addLayout(row);
    layout->addSpacing(24);
    layout->addWidget(m_continue);
    layout->addSpacing(18);
    layout->addLayout(resendRow);
    layout->addStretch();
    // The `false` makes this button close the dialog without the question about quitting, even in
    // the edition that needs an account.
    MakeCloseButton({486, 18}, {}, false)->raise();

    m_resendTimer->setInterval(1000);
    connect(m_resendTimer, &QTimer::timeout, this, &EmailCodeVerifyDialog::onResendTimeout);
    connect(m_continue, &QPushButton::clicked, this, &EmailCodeVerifyDialog::onContinue);
    connect(m_resend, &ClickableLabel::clicked, this, &EmailCodeVerifyDialog::onResendCode);
    // Gives the resend link its first style and cursor. No wait is running yet, so a new code can
    // be asked for as soon as the dialog opens.
    updateResendState();
    m_fields.first()->setFocus();
}

// Keeps what both service calls need later and fills the hint, which is blank until this has run.
void EmailCodeVerifyDialog::setRegisterInfo(const QString& email, const QString& password, const QString& username)
{
    m_email = email;
    m_password = password;
    m_userName = username;
    updateHintText();
}

// Makes the fields in reading order, so that an index in `m_fields` is also the position of the
// digit in the code. `row` must be a box layout, as it is cast to one without a check.
void EmailCodeVerifyDialog::setupCodeEdits(QLayout* row)
{
    static const QRegularExpression oneDigit("[0-9]");
    for (int i = 0; i < kDigits; ++i) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QString("code%1").arg(i));
        field->setMaxLength(1);
        field->setAlignment(Qt::AlignCenter);
        field->setFixedHeight(40);
        field->setMinimumWidth(36);
        field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        field->setValidator(new QRegularExpressionValidator(oneDigit, field));
        Style(field, "QLineEdit { border: 1px solid @disabled; border-radius: 4px; background: @accountCode;"
                     " color: @text; font-size: 16px; font-weight: bold; }"
                     "QLineEdit:focus { border: 1px solid @accountLink; }");
        // The dialog sees the keys before the field does, which lets `eventFilter` move between
        // fields and spread a pasted code.
        field->installEventFilter(this);
        connect(field, &QLineEdit::textChanged, this, [this, i](const QString& text) {
            if (text.size() > 1) {
                fillCode(text);
                return;
            }
            // A typed digit moves on to the next field and selects what is there, so the next key
            // replaces it despite the limit of one character. The last field keeps the focus, and
            // a field that was emptied moves nothing.
            if (text.size() == 1 && i + 1 < m_fields.size()) {
                m_fields[i + 1]->setFocus();
                m_fields[i + 1]->selectAll();
            }
            updateContinueState();
        });
        m_fields.append(field);
        static_cast<QBoxLayout*>(row)->addWidget(field, 1);
    }
}

// Joins the fields from left to right. A field holds at most one character, so a length of
// `kDigits` proves that none is empty: with the third of six blank, the result has five
// characters.
QString EmailCodeVerifyDialog::collectedCode() const
{
    QString code;
    for (const QLineEdit* field : m_fields)
        code += field->text().trimmed();
    return code;
}

// Skips whatever is not a digit, stops after six and empties the fields left over. "12-3" puts 1,
// 2 and 3 in the first three fields, clears the other three and focuses the fourth. Empty text
// clears the whole row.
void EmailCodeVerifyDialog::fillCode(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (digits.size() == kDigits)
            break;
        // A digit of any script counts, and is kept as its ASCII form, which is what the service compares.
        if (c.isDigit())
            digits += QChar('0' + c.digitValue());
    }
    for (int i = 0; i < m_fields.size(); ++i) {
        // Without the blocker, each `setText` would run the `textChanged` handler and move the
        // focus along while the row is still being filled. The button is therefore updated once,
        // at the end.
        const QSignalBlocker quiet(m_fields[i]);
        m_fields[i]->setText(i < digits.size() ? QString(digits[i]) : QString());
    }
    // The count of digits is the index of the first free field; with six digits it would be one
    // past the end, so it is held at 5, the last field.
    QLineEdit* focus = m_fields[std::min<int>(digits.size(), kDigits - 1)];
    focus->setFocus();
    if (digits.size() == kDigits)
        focus->selectAll();
    updateContinueState();
}

void EmailCodeVerifyDialog::updateContinueState()
{
    // During a registration the button belongs to `setBusy`, and a change in the fields must not
    // turn it on again.
    if (!m_busy)
        m_continue->setEnabled(collectedCode().size() == kDigits);
}

void EmailCodeVerifyDialog::updateHintText()
{
    // The label shows rich text, so the address is escaped; otherwise a "<" in it would be read as
    // markup.
    const QString email = QString("<span style='color:%1; font-weight:bold;'>%2</span>")
                              .arg(Theme::kText.name(), m_email.toHtmlEscaped());
    m_hint->setText(tr("We have sent a code to %1").arg(email));
}

// Derives the link's text, colour, cursor and enabled state from `m_sending` and `m_secondsLeft`,
// so it must run after either changes. Sending takes precedence over the countdown.
void EmailCodeVerifyDialog::updateResendState()
{
    m_resend->setEnabled(!m_sending && m_secondsLeft <= 0);
    const bool available = !m_sending && m_secondsLeft < 1;
    if (m_sending)
        m_resend->setText(tr("Sending..."));
    else if (available)
        m_resend->setText(tr("Resend the code"));
    else
        m_resend->setText(tr("Resend in %1s").arg(m_secondsLeft));
    Style(m_resend, QString(kResendStyle).arg(available ? "@accountLink" : "@accountWaiting"));
    m_resend->setCursor(available ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Locks the fields while a registration is out, so the digits on screen stay those that were sent.
// When it ends, Continue comes back only if the code is still complete.
void EmailCodeVerifyDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_continue->setEnabled(!busy && collectedCode().size() == kDigits);
    m_continue->setText(busy ? tr("Please wait...") : tr("Continue"));
    for (QLineEdit* field : m_fields)
        field->setEnabled(!busy);
}

void EmailCodeVerifyDialog::onContinue()
{
    const QString code = collectedCode();
    if (code.size() != kDigits) {
        Warn(tr("Error"), tr("Please enter the 6-digit verification code"));
        return;
    }
    // Must precede the request, since the answer is ignored unless `m_busy` is set.
    setBusy(true);
    const bool asked = U7VideoApp::GetU7VideoApp()->Catalogues().RegisterWithEmail(
        m_email, code, m_password, m_userName, this, [this](const cloud::AsyncAnswer<QString>& answer) {
            // An expired login is reported with the dialog's own text instead of the message that
            // came with the answer.
            if (!answer.LoginExpired())
                return onRegisterFinished(answer.code, answer.message, answer.record);
            if (!m_busy)
                return;
            setBusy(false);
            Warn(tr("Error"), tr("Failed to submit registration request"));
        });
    // The request did not start, so the busy state is undone here to let the user try again.
    if (!asked) {
        setBusy(false);
        Warn(tr("Error"), tr("Failed to submit registration request"));
    }
}

// A refusal shows the service's message and leaves the dialog open with its digits, ready for
// correction. Success replaces this dialog with a login.
void EmailCodeVerifyDialog::onRegisterFinished(int code, const QString& msg, const QString&)
{
    if (!m_busy)
        return;
    setBusy(false);
    if (code != 0) {
        Event("register_blocked_wrong_email_code");
        Warn(tr("Error"), msg);
        return;
    }
    Event("register_success_email");
    Prompts::Information(this, tr("Success"), tr("Registration successful, please sign in"));
    QWidget* window = parentWidget();
    // The new login goes to the window behind an e-mail login, not to that login itself: as its
    // child it would be deleted along with it.
    if (qobject_cast<LoginEmailDialog*>(window))
        window = window->parentWidget();
    auto* login = new LoginEmailDialog(window);
    // The sign-in keeps its banner column: the banner of the dialog the user came from, or our own picture.
    login->setCodeUrl(BannerUrl());
    login->setWindowModality(Qt::WindowModal);
    // Closing first takes this dialog off the screen before `exec` blocks. The banner address has
    // been read by then, and what follows needs only the local pointer.
    close();
    login->exec();
}

void EmailCodeVerifyDialog::onResendCode()
{
    if (m_sending || m_secondsLeft > 0)
        return;
    // Set before the request, because `onSendEmailCodeFinished` discards an answer that finds it
    // false.
    m_sending = true;
    updateResendState();
    const bool asked = U7VideoApp::GetU7VideoApp()->Catalogues().SendEmailCode(
        m_email, m_userName, this, [this](const cloud::AsyncAnswer<int>& answer) {
            // An expired login is not the service's word on the code, so the dialog's own text stands.
            onSendEmailCodeFinished(answer.code, answer.LoginExpired() ? QString() : answer.message, answer.record);
        });
    // No countdown starts after a failed attempt, so the link is usable again at once.
    if (!asked) {
        m_sending = false;
        updateResendState();
        Warn(tr("Error"), tr("Failed to send email code"));
    }
}

// Runs once a second. From 60, the 59th tick leaves 1 and the 60th sets 0 and stops the timer, so
// "0s" is not shown.
void EmailCodeVerifyDialog::onResendTimeout()
{
    if (m_secondsLeft > 1) {
        --m_secondsLeft;
    } else {
        m_secondsLeft = 0;
        m_resendTimer->stop();
    }
    updateResendState();
}

void EmailCodeVerifyDialog::onSendEmailCodeFinished(int code, const QString& msg, int)
{
    if (!m_sending)
        return;
    m_sending = false;
    // The wait is left unset on failure, so the user can retry immediately; a blank reason is
    // replaced by the dialog's own text.
    if (code != 0) {
        updateResendState();
        const QString reason = msg.trimmed();
        Warn(tr("Error"), reason.isEmpty() ? tr("Failed to send email code") : reason);
        return;
    }
    m_secondsLeft = kResendWaitSeconds;
    m_resendTimer->start();
    updateResendState();
    // Digits typed for the earlier code are cleared, which also turns Continue off until the new
    // code is in.
    fillCode({});
    m_fields.first()->setFocus();
}

// Handles key presses of the code fields; other objects and events go to the base class. Returning
// true keeps the key from the field.
bool EmailCodeVerifyDialog::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    const int index = m_fields.indexOf(field);
    if (index < 0 || event->type() != QEvent::KeyPress)
        return AccountDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Left to the field, a paste would be cut to one character.
    if (key->matches(QKeySequence::Paste)) {
        fillCode(QApplication::clipboard()->text());
        return true;
    }
    const auto focusOn = [this](int i) {
        m_fields[i]->setFocus();
        m_fields[i]->selectAll();
    };
    switch (key->key()) {
    case Qt::Key_Backspace:
        // A filled field deletes its own digit. In an empty one Backspace steps back and clears
        // the digit before: after typing 1 and 2 the focus is in the third field, and Backspace
        // removes the 2.
        if (!field->text().isEmpty() || index == 0)
            break;
        m_fields[index - 1]->setFocus();
        m_fields[index - 1]->clear();
        return true;
    case Qt::Key_Left:
        if (index == 0)
            break;
        focusOn(index - 1);
        return true;
    case Qt::Key_Right:
        if (index == kDigits - 1)
            break;
        focusOn(index + 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A disabled button means an incomplete code or a registration under way. Enter is
        // swallowed even then, so it cannot set off a default action of the dialog.
        if (m_continue->isEnabled())
            onContinue();
        return true;
    default: break;
    }
    return AccountDialog::eventFilter(watched, event);
}
