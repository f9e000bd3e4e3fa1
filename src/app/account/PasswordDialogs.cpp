/*
 * Builds the password reset as three dialogs over a common base that draws the layout and holds
 * the two ways back to a login. The first has the phone number and SMS code checked, the second
 * sends both again together with the new password, and the third counts down and opens the account
 * login. Each service call goes through Await, whose second function takes an empty string as
 * success and anything else as the reason for refusal. codeUrl is copied from dialog to dialog at
 * every handover, so a new step must pass it on too.
 */
#include "account/PasswordDialogs.h"

#include "account/LoginDialog.h"
#include "account/U7VerifyLineEdit.h"
#include "account/UserLoginDialog.h"
#include "kit/Theme.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ClickableLabel.h"
#include "shell/controls/ImageWidget.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr QSize kSize(690, 435);
constexpr int kBannerWidth = 225;
/// Between the banner and the dialog's edge, and on either side of "other ways", the rules keep this distance.
constexpr int kRuleMargin = 20;
constexpr int kRuleGap = 8;
constexpr int kShortestPassword = 6;
constexpr char kWhite13[] = "QLabel { background: transparent; border: none; color: @text; font-size: 13px; }";

} // namespace

PasswordDialogBase::PasswordDialogBase(QWidget* parent, const QString& picture, const QString& title,
                                       const QRect& titleGeometry, const QRect& otherGeometry,
                                       const QRect& weixinGeometry)
    : AccountDialog(parent, kSize, Theme::kAccountPlate)
{
    // With this attribute off, closing hides the dialog but leaves the object and its children
    // alive, a running timer included.
    setAttribute(Qt::WA_DeleteOnClose, false);
    MakeBanner({0, 0, kBannerWidth, kSize.height()});
    // The side picture comes from the resources. codeUrl is not shown here, only carried along to
    // the login that follows.
    ShowBanner(QPixmap(picture));
    MakeLabel<ClickableLabel>(this, "label_phone", titleGeometry, title, kWhite13)->setAlignment(Qt::AlignCenter);
    MakeLabel(this, "label_2", otherGeometry, tr("其他登录方式"),
              "QLabel { background: transparent; border: none; color: @accountHint; font-size: 9px; }")
        ->setAlignment(Qt::AlignCenter);
    // The rules frame the caption within the form's side, clear of the banner and of the dialog's edge.
    const int rule = otherGeometry.center().y();
    // The two-point QRect includes both corners, so equal heights give a rule one pixel thick. For
    // a caption at {410, 313, 94, 14} the height is 319, the left rule runs from 225 + 20 = 245 to
    // 410 - 8 = 402, and the right one from 503 + 8 = 511 to 690 - 20 = 670.
    const QRect lines[] = {
        QRect(QPoint(kBannerWidth + kRuleMargin, rule), QPoint(otherGeometry.left() - kRuleGap, rule)),
        QRect(QPoint(otherGeometry.right() + kRuleGap, rule), QPoint(kSize.width() - kRuleMargin, rule))};
    for (const auto& [name, geometry] : {std::pair{"line", lines[0]}, std::pair{"line_2", lines[1]}}) {
        auto* line = new QFrame(this);
        Place(line, name, geometry);
        Style(line, "QFrame { background-color: @groove; border: none; }");
    }
    auto* scan = new ImageWidget(this);
    Place(scan, "scan_code", {444, 350, 30, 30});
    scan->SetDirectMode();
    scan->SetBorderRadius(0);
    scan->SetImage(QImage(":/icon/resources/icon/login/scan_code.png"));
    scan->setCursor(Qt::PointingHandCursor);
    auto* weixin = MakeLabel<ClickableLabel>(this, "label_weixin", weixinGeometry, tr("微信扫码登录"),
                                             "QLabel { background: transparent; border: none; color: @text;"
                                             " font-size: 9px; }");
    weixin->setAlignment(Qt::AlignCenter);
    weixin->setCursor(Qt::PointingHandCursor);
    connect(weixin, &ClickableLabel::clicked, this, &PasswordDialogBase::OpenQrLogin);
    connect(scan, &ImageWidget::clicked, this, &PasswordDialogBase::OpenQrLogin);
}

void PasswordDialogBase::OpenQrLogin()
{
    // Only a dialog with something to stop sets this hook. The test is needed because calling an
    // empty std::function throws.
    if (leaving)
        leaving();
    // codeUrl is read at the moment of the click, so it may be filled in after construction, which
    // is how the handovers set it.
    HandOver<UserLoginDialog>([this](UserLoginDialog& next) { next.setCodeUrl(codeUrl); });
}

// Serves both the countdown's end and the jump label of the success dialog. The hook runs first,
// so the timer is stopped before the login opens.
void PasswordDialogBase::OpenAccountLogin()
{
    if (leaving)
        leaving();
    HandOver<LoginDialog>([this](LoginDialog& next) { next.setCodeUrl(codeUrl); });
}

PasswordVerifyDialog::PasswordVerifyDialog(QWidget* parent)
    : PasswordDialogBase(parent, ":/icon/resources/icon/login/passwd_lock2x.png", tr("密码找回"), {380, 72, 154, 19},
                         {410, 313, 94, 14}, {405, 382, 104, 14})
{
    MakeCloseButton({660, 22});
    m_phone = MakeEdit(this, "lineEdit_phone", {323, 113, 270, 30}, tr("请输入手机号"),
                       ":/icon/resources/icon/login/username2x.png");
    m_code = new U7VerifyLineEdit(this);
    // The geometry has to be set before SetupUI, which works out the send button's position from
    // the field's current size.
    Place(m_code, "lineEdit_verify", {323, 155, 270, 30});
    m_code->SetupUI();
    // The send button reads the number from this field when pressed. Without the link it would see
    // an empty number and refuse to send.
    m_code->phoneEdit = m_phone;
    auto* verify = MakeButton(this, "verify_btn", {323, 239, 270, 30}, tr("下一步"), 12);
    connect(verify, &QPushButton::clicked, this, &PasswordVerifyDialog::VerifyBtnPressed);
}

void PasswordVerifyDialog::VerifyBtnPressed()
{
    // A press that comes while an earlier question is still open is dropped, so the code is not
    // submitted twice.
    if (Asking())
        return;
    Use("RegisterUsernameDialog::Register@Pressed");
    const QString phone = m_phone->text();
    const QString code = m_code->text();
    if (phone.isEmpty() || code.isEmpty()) {
        Warn(tr("错误"), tr("手机号和验证码不能为空"));
        return;
    }
    // The request works on copies of the number and the code, so it needs neither the widgets nor
    // this dialog. The same copies go to the next step, even if the fields have been edited since.
    Await([phone, code] { return U7VideoApp::GetU7VideoApp()->PhoneCodeVerify(phone, code); },
          [this, phone, code](const QString& refusal) {
              if (!refusal.isEmpty()) {
                  Warn(tr("错误"), tr("手机验证失败：%1").arg(refusal));
                  return;
              }
              // This function captures by reference, so it relies on being run before HandOver
              // returns; it must not be stored for later.
              HandOver<PasswordResetDialog>([&](PasswordResetDialog& next) {
                  next.codeUrl = codeUrl;
                  next.phone = phone;
                  next.verifyCode = code;
              });
          });
}

PasswordResetDialog::PasswordResetDialog(QWidget* parent)
    : PasswordDialogBase(parent, ":/icon/resources/icon/login/passwd_lock2x.png", tr("密码找回"), {380, 72, 154, 19},
                         {420, 313, 74, 14}, {410, 382, 94, 14})
{
    // phone and verifyCode are still empty here, since the verify dialog fills them in after
    // construction. Nothing in this constructor may depend on them.
    MakeCloseButton({660, 22}, {}, false);
    m_password = MakeEdit(this, "lineEdit_pwd", {323, 113, 270, 30}, tr("请输入密码"),
                          ":/icon/resources/icon/login/passwd2x.png");
    m_repeated = MakeEdit(this, "lineEdit_pwd_2", {323, 155, 270, 30}, tr("请再次输入密码"),
                          ":/icon/resources/icon/login/passwd2x.png");
    AddEye(m_password);
    AddEye(m_repeated);
    auto* reset = MakeButton(this, "reset_btn", {323, 239, 270, 30}, tr("重置密码"), 12);
    connect(reset, &QPushButton::clicked, this, &PasswordResetDialog::ResetBtnPressed);
}

// Empty fields are reported first, then a mismatch, then the length, so the length is judged only
// once both entries agree: abcde typed twice is refused for its 5 characters, abcdef passes.
void PasswordResetDialog::ResetBtnPressed()
{
    if (Asking())
        return;
    Use("RegisterUsernameDialog::Register@Pressed");
    const QString password = m_password->text();
    const QString repeated = m_repeated->text();
    if (password.isEmpty() || repeated.isEmpty()) {
        Warn(tr("错误"), tr("密码不能为空"));
        return;
    }
    if (password != repeated) {
        Warn(tr("错误"), tr("两次输入的密码不匹配"));
        return;
    }
    if (password.size() < kShortestPassword) {
        Warn(tr("错误"), tr("密码长度不能小于6位"));
        return;
    }
    // The init-captures copy the members by value, so the request does not capture the dialog
    // itself. The code from the first step travels with the new password.
    Await([phone = phone, code = verifyCode,
           password] { return U7VideoApp::GetU7VideoApp()->ResetPasswdWithPhone(phone, code, password); },
          [this](const QString& refusal) {
              if (!refusal.isEmpty()) {
                  Warn(tr("错误"), tr("重置密码失败：%1").arg(refusal));
                  return;
              }
              HandOver<PasswordResetSuccDialog>([this](PasswordResetSuccDialog& next) { next.codeUrl = codeUrl; });
          });
}

PasswordResetSuccDialog::PasswordResetSuccDialog(QWidget* parent)
    : PasswordDialogBase(parent, ":/icon/resources/icon/login/passwd_succ2x.png", tr("您的密码已成功重置，"),
                         {276, 150, 361, 19}, {410, 313, 94, 14}, {380, 382, 154, 14}),
      m_countdown(new QTimer(this))
{
    // Must be assigned before MakeCloseButton, which receives its present value. Closing does not
    // delete the dialog, so a timer left running would open the login after the user had dismissed
    // the news.
    leaving = [this] { m_countdown->stop(); };
    MakeCloseButton({660, 22}, leaving, false);
    // The label starts at 3 while m_secondsLeft starts at 2, because the first tick comes a second
    // later and shows the next number.
    m_seconds = MakeLabel(this, "label_time", {278, 171, 8, 19}, "3", kWhite13);
    MakeLabel(this, "label_phone_2", {286, 171, 351, 19}, tr(" 秒后将自动跳转至登录页"), kWhite13);
    auto* jump = MakeLabel<ClickableLabel>(this, "label_jump", {316, 203, 272, 14}, tr("直接跳转至登录页"),
                                           "QLabel { background: transparent; border: none; color: @accountHint;"
                                           " font-size: 9px; }");
    jump->setAlignment(Qt::AlignCenter);
    jump->setCursor(Qt::PointingHandCursor);
    connect(jump, &ClickableLabel::clicked, this, &PasswordResetSuccDialog::OpenAccountLogin);
    connect(m_countdown, &QTimer::timeout, this, &PasswordResetSuccDialog::onSendTimeout);
    m_countdown->start(1000);
}

// Shows the number first and lowers it afterwards. The label reads 3 at the start, 2 after one
// second and 1 after two, which leaves the counter at 0, and the third tick opens the login. That
// call also stops the timer, so no further tick opens a second one.
void PasswordResetSuccDialog::onSendTimeout()
{
    if (m_secondsLeft != 0) {
        m_seconds->setText(QString::number(m_secondsLeft));
        --m_secondsLeft;
        return;
    }
    OpenAccountLogin();
}
