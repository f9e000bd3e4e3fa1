#include "account/UserLoginDialog.h"

#include "account/LoginDialog.h"
#include "api/AccountClient.h"
#include "kit/Theme.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ClickableLabel.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr char kGrey9[] = "QLabel { background: transparent; border: none; color: @accountHint; font-size: 9px; }";
constexpr char kLink9[] = "QLabel { background: transparent; border: none; color: @accountLink; font-size: 9px; }";
constexpr char kCodeStyle[] = "QLabel { background: transparent; border: none; color: @accountHint; font-size: 11px; }";

} // namespace

UserLoginDialog::UserLoginDialog(QWidget* parent) : AccountDialog(parent, {690, 431}, Theme::kAccountPlate)
{
    MakeBanner({0, 0, 300, 430});
    // One centred line, so that the words keep their own widths in every language.
    auto* agreement = new QWidget(this);
    Place(agreement, "widget_agreement", {300, 255, 360, 16});
    auto* row = new QHBoxLayout(agreement);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addStretch();
    auto* agree = new QLabel(tr("扫码即表示您已同意"), agreement);
    agree->setObjectName("label");
    Style(agree, kGrey9);
    row->addWidget(agree);
    for (const auto& [name, text] :
         {std::pair{"label_protocal_user", tr("用户协议、")}, std::pair{"label_protocal_private", tr("隐私协议")}}) {
        auto* link = new ClickableLabel(agreement);
        link->setObjectName(name);
        link->setText(text);
        Style(link, kLink9);
        link->setCursor(Qt::PointingHandCursor);
        connect(link, &ClickableLabel::clicked, this, [] { OpenUserAgreement(); });
        row->addWidget(link);
    }
    row->addStretch();
    MakeLabel<ClickableLabel>(this, "label_other", {410, 312, 154, 15}, tr("其他登录方式"), kGrey9)
        ->setAlignment(Qt::AlignCenter);
    auto* account = MakeButton(this, "pushButton", {387, 348, 195, 24}, tr("账号密码登录"), 11);
    // Until the code has come, and when it cannot come, the place of the code says why it is empty.
    m_code = MakeLabel(this, "scan_code", {396, 75, 165, 165}, tr("正在获取二维码…"), kCodeStyle);
    m_code->setAlignment(Qt::AlignCenter);
    m_code->setWordWrap(true);
    MakeLabel<ClickableLabel>(this, "label_scan", {346, 50, 265, 20}, tr("请使用微信扫描二维码登录"),
                              "QLabel { background: transparent; border: none; color: @text; font-size: 12px; }")
        ->setAlignment(Qt::AlignCenter);
    MakeCloseButton({660, 15}, [this] { cleanupBeforeClose(); });

    connect(account, &QPushButton::clicked, this, &UserLoginDialog::OpenAccountLogin);
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    m_appConnections = {connect(app, &U7VideoApp::qrLoginSuccess, this, &UserLoginDialog::LoginSuccess),
                        connect(app, &U7VideoApp::qrCodeLogin, this, &UserLoginDialog::LoginCallback)};
}

UserLoginDialog::~UserLoginDialog()
{
    cleanupBeforeClose();
}

void UserLoginDialog::setCodeUrl(const QString& url)
{
    // The service expects the code's request after the banner's. The banner's own limit of silence keeps one that
    // never comes from holding the code back for long.
    LoadBanner(url, [this] { AskForCode(); });
}

void UserLoginDialog::AskForCode()
{
    if (m_closed || std::exchange(m_codeAsked, true))
        return;
    m_waits.Run([accounts = U7VideoApp::GetU7VideoApp()->Accounts()] { return accounts.QrCode(); },
                [this](const cloud::QrCodeAnswer& answer) { GenerateQRCodeCallback(answer); });
}

void UserLoginDialog::GenerateQRCodeCallback(const cloud::QrCodeAnswer& answer)
{
    // A dialog that was closed while the service took its time has nothing more to show or to poll.
    if (m_closed)
        return;
    if (!answer.call.Accepted()) {
        // No service configured, none reachable, one that fails or one that refuses: the message says which, as the
        // other logins do when used.
        m_code->setText(answer.call.msg.isEmpty() ? tr("无法连接服务，请检查网络后重试") : answer.call.msg);
        return;
    }
    m_pictures.Picture(QUrl(answer.pictureUrl), this, [this](const QImage& picture) {
        if (!picture.isNull())
            m_code->setPixmap(
                QPixmap::fromImage(picture).scaled(m_code->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        else
            m_code->setText(tr("二维码加载失败，请检查网络后重试"));
    });
    // An answer that names no code leaves nothing that a scan could confirm.
    if (answer.sceneId == 0 && answer.ticket.isEmpty())
        return;
    // The first poll at once; the next ones at the period from the first answer that was not a login. Each goes out
    // at its time, however long the one before takes to be answered.
    m_poll.Start({.poll = CloudJob<>::Poll{.ask =
                                               [sceneId = answer.sceneId,
                                                ticket = answer.ticket](const QString&, const CloudJob<>::Turn& turn) {
                                                   U7VideoApp::GetU7VideoApp()->QRCodeLogin(sceneId, ticket);
                                                   turn.StillRunning();
                                               },
                                           .period = std::chrono::milliseconds(kPollMs),
                                           .atOnce = true,
                                           .paused = true},
                  .name = "QR login"});
}

void UserLoginDialog::LoginCallback(int code, const QString&, const QString& uuid)
{
    if (code != 0 || uuid.isEmpty()) {
        m_poll.Resume();
        return;
    }
    Use("QRLogWindow::Login@Success");
    Event("login_success_wechat");
    cleanupBeforeClose();
    close();
}

void UserLoginDialog::LoginSuccess()
{
    m_poll.Cancel();
}

void UserLoginDialog::cleanupBeforeClose()
{
    m_closed = true;
    m_poll.Cancel();
    for (const auto& connection : std::exchange(m_appConnections, {}))
        disconnect(connection);
    m_pictures.DropAll();
}

void UserLoginDialog::OpenAccountLogin()
{
    Event("login_method_phone");
    HandOver<LoginDialog>(
        [this](LoginDialog& next) {
            next.setCodeUrl(BannerUrl());
            cleanupBeforeClose();
        },
        "login_dialog_open_method_phone");
}

void UserLoginDialog::closeEvent(QCloseEvent* event)
{
    cleanupBeforeClose();
    Event("login_dialog_closed");
    AccountDialog::closeEvent(event);
}
