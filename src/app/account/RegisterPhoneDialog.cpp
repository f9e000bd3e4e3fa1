/*
 * Collects a phone number, an SMS code and a password, checks them locally and sends them in a
 * single registration request. The code field fetches the SMS by itself, using the number from the
 * linked phone field. Success leads to the account login and the QR controls lead to the QR login,
 * and both receive this dialog's banner address. Registering does not sign the user in.
 */
#include "account/RegisterPhoneDialog.h"

#include "account/LoginDialog.h"
#include "account/U7VerifyLineEdit.h"
#include "account/UserLoginDialog.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ClickableLabel.h"
#include "shell/controls/ImageWidget.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kShortestPassword = 6;

} // namespace

RegisterPhoneDialog::RegisterPhoneDialog(QWidget* parent) : AccountDialog(parent, {690, 430}, Theme::kAccountPlate)
{
    // Closing only hides the dialog; the object stays alive until its owner deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    MakeBanner({0, 0, 300, 430});
    MakeLabel(this, "label_phone", {409, 72, 168, 19}, tr("新用户注册"),
              "QLabel { background: transparent; border: none; color: @text; font-size: 14px; }")
        ->setAlignment(Qt::AlignCenter);
    m_phone = MakeEdit(this, "lineEdit_phone", {357, 105, 270, 30}, tr("请输入手机号"),
                       ":/icon/resources/icon/login/phone2x.png");
    m_code = new U7VerifyLineEdit(this);
    Place(m_code, "lineEdit_verify", {357, 147, 270, 30});
    // Comes after Place because the send button is positioned from the field's size, and before
    // any use of the field, since SetupUI is what creates that button.
    m_code->SetupUI();
    m_code->phoneEdit = m_phone;
    m_password = MakeEdit(this, "lineEdit_passwd", {357, 189, 270, 30}, tr("请输入密码"),
                          ":/icon/resources/icon/login/passwd2x.png");
    AddEye(m_password);
    m_agreed = MakeAgreement({357, 227}, {377, 226, 271, 16}, tr("已阅读并同意"), tr("用户协议、"), tr("隐私协议"));
    auto* verify = MakeButton(this, "verify_btn", {357, 276, 270, 30}, tr("验证"), 12);
    MakeLabel(this, "label_2", {446, 312, 94, 14}, tr("其他登录方式"),
              "QLabel { background: transparent; border: none; color: @accountHint; font-size: 9px; }")
        ->setAlignment(Qt::AlignCenter);
    // The first pair spells out its type, and the braces of the second are converted to it.
    for (const auto& [name, geometry] : {std::pair{"line", QRect(320, 320, 118, 1)}, {"line_2", {540, 320, 118, 1}}}) {
        auto* line = new QFrame(this);
        Place(line, name, geometry);
        Style(line, "QFrame { background-color: @groove; border: none; }");
    }
    auto* scan = new ImageWidget(this);
    Place(scan, "scan_code", {480, 348, 30, 30});
    scan->SetDirectMode();
    scan->SetBorderRadius(0);
    scan->SetImage(QImage(":/icon/resources/icon/login/scan_code.png"));
    scan->setCursor(Qt::PointingHandCursor);
    auto* weixin = MakeLabel<ClickableLabel>(this, "label_weixin", {416, 381, 154, 14}, tr("微信扫码登录"),
                                             "QLabel { background: transparent; border: none; color: @text;"
                                             " font-size: 9px; }");
    weixin->setAlignment(Qt::AlignCenter);
    weixin->setCursor(Qt::PointingHandCursor);
    MakeCloseButton({660, 22});

    // One function serves both the icon and its caption, so the two cannot drift apart. The banner
    // address is read at the click, after setCodeUrl has had its chance to run.
    const auto toQr = [this] {
        HandOver<UserLoginDialog>([this](UserLoginDialog& next) { next.setCodeUrl(BannerUrl()); });
    };
    connect(scan, &ImageWidget::clicked, this, toQr);
    connect(weixin, &ClickableLabel::clicked, this, toQr);
    connect(verify, &QPushButton::clicked, this, &RegisterPhoneDialog::onVerify);
}

void RegisterPhoneDialog::onVerify()
{
    // Ignores presses while a registration is still waiting for its answer, so the same number is
    // not submitted twice.
    if (Asking())
        return;
    const QString phone = m_phone->text();
    const QString code = m_code->text();
    const QString password = m_password->text();
    // Number and code are only tested for being empty here. The number's form is checked by the
    // code field when it sends the SMS, and the code itself is left to the service.
    if (phone.isEmpty() || code.isEmpty()) {
        Warn(tr("错误"), tr("手机号和验证码不能为空"));
        return;
    }
    if (!m_agreed->isChecked()) {
        Warn(tr("错误"), tr("请同意用户协议、隐私协议"));
        return;
    }
    // Counts characters as typed, without trimming: five are refused, six pass.
    if (password.size() < kShortestPassword) {
        Warn(tr("错误"), tr("密码长度不能小于6位"));
        return;
    }
    // Logged only after the local checks, so a press refused by them does not count as an attempt.
    Use("PhoneRegisterWindow::Register@Pressed");
    // The phone number is the user name too.
    Await([phone, code,
           password] { return U7VideoApp::GetU7VideoApp()->PhonePasswordRegister(phone, code, phone, password); },
          [this](const QString& refusal) {
              // An empty string means the account was created; any other text is the reason shown
              // to the user, and the dialog stays open for another try.
              if (!refusal.isEmpty()) {
                  Warn(tr("错误"), tr("注册失败：%1").arg(refusal));
                  return;
              }
              Prompts::Information(this, tr("成功"), tr("注册成功，请登录"));
              Use("PhoneRegisterWindow::Register@Registered");
              HandOver<LoginDialog>([this](LoginDialog& next) { next.setCodeUrl(BannerUrl()); });
          });
}
