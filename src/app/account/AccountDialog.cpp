/*
 * Common parts of the account dialogs: a frameless window of fixed size, a banner fetched from a
 * URL, and factories for the controls. Widgets are placed by absolute geometry and styled through
 * Theme. LoadBanner delivers its picture later to ShowBanner, which draws into the label that
 * MakeBanner created. A password login is started by StartPasswordLogin, which checks the input,
 * and is finished by PasswordLoginAnswered, which reports an error or closes the dialog.
 */
#include "account/AccountDialog.h"

#include "api/Deployment.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "kit/U7UIUtility.h"
#include "services/EventLog.h"
#include "services/UsageStatisticsUtil.h"
#include "shell/AppIdentity.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ClickableLabel.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>

namespace {

constexpr int kBannerRadius = Theme::kWindowRadius;
constexpr int kBannerTimeoutMs = 8000;
constexpr char kLinkStyle[] = "QLabel { background: transparent; border: none; color: @accountLink; font-size: 9px; }";

} // namespace

// Opens nothing when the deployment has no address set.
void OpenUserAgreement()
{
    const QString address = deployment::Value(deployment::Setting::AgreementUrl);
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl(address));
}

AccountDialog::AccountDialog(QWidget* parent, const QSize& size, const QColor& background)
    : FramelessDialog(parent, background.name())
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The dialog deletes itself once closed, so it must be created with new, and a pointer to it
    // must not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Form");
    setFixedSize(size);
}

void AccountDialog::LoadBanner(const QString& url, std::function<void()> loaded, Unloaded unloaded)
{
    // Remembers the latest request. The callback compares its own URL with this one, so a slow
    // answer to an earlier request cannot replace a newer banner.
    m_bannerUrl = url;
    // A banner that never comes gives way to our own picture.
    m_pictures.Picture(
        QUrl(url), this,
        [this, url, loaded = std::move(loaded), unloaded](const QImage& picture) {
            // A banner named later takes the place of this one, whenever this one ends.
            if (url != m_bannerUrl)
                return;
            // A failed download shows our own picture, or nothing, and the dialog goes on without the service's.
            if (!picture.isNull() || unloaded == Unloaded::OurOwn)
                ShowBanner(QPixmap::fromImage(picture));
            else if (m_banner)
                m_banner->clear();
            // Runs after a failure or a timeout as well as after a success, so the dialog can go
            // on without the picture. A request that a later one has replaced does not call it.
            if (loaded)
                loaded();
        },
        std::chrono::milliseconds(kBannerTimeoutMs));
}

// Has to come before a picture can be shown, since ShowBanner takes the size and place of the
// drawing from this label.
QLabel* AccountDialog::MakeBanner(const QRect& geometry)
{
    m_banner = MakeLabel(this, "promote_image", geometry, {}, "QLabel { background: transparent; border: none; }");
    return m_banner;
}

void AccountDialog::ShowBanner(const QPixmap& given)
{
    if (!m_banner)
        return;
    // Without the service's picture the place of the banner is not left blank.
    const QPixmap picture = given.isNull() ? QPixmap(":/icon/resources/icon/login/banner.png") : given;
    const QRect place = m_banner->geometry();
    // Rounded where the banner meets the dialog's own rounded corners, square where it meets the plate.
    QPainterPath outline;
    // All four corners start out rounded; those that do not lie on a corner of the dialog are
    // filled in again below.
    outline.addRoundedRect(QRectF(QPointF(), place.size()), kBannerRadius, kBannerRadius);
    const QSizeF corner(kBannerRadius, kBannerRadius);
    // Joins a square as wide as the radius to the outline, which fills the part that the rounding
    // had cut away.
    const auto squareOff = [&](bool dialogCorner, const QPointF& at) {
        if (dialogCorner)
            return;
        QPainterPath square;
        square.addRect(QRectF(at, corner));
        outline = outline.united(square);
    };
    // A banner counts as touching an edge when it reaches or passes it. QRect::right() is left +
    // width - 1, so in a dialog 600 wide, a banner at 300 with a width of 300 ends at 599 and
    // touches. The bottom edge allows one pixel more.
    const bool left = place.left() <= 0;
    const bool top = place.top() <= 0;
    const bool right = place.right() >= width() - 1;
    const bool bottom = place.bottom() >= height() - 2;
    // Left and top of the squares at the far corners, in the banner's own coordinates.
    const double farX = place.width() - kBannerRadius;
    const double farY = place.height() - kBannerRadius;
    // A banner that fills the left half of the dialog keeps its two left corners rounded and gets
    // two square ones on the right, where it meets the plate.
    squareOff(left && top, {0, 0});
    squareOff(right && top, {farX, 0});
    squareOff(left && bottom, {0, farY});
    squareOff(right && bottom, {farX, farY});

    QPixmap shown(place.size());
    // A new pixmap has undefined contents; the parts outside the outline and beside the picture
    // have to be transparent.
    shown.fill(Qt::transparent);
    QPainter painter(&shown);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setClipPath(outline);
    // The picture keeps its proportions: it fits inside the banner, centred, and the dialog shows beside it.
    QRect fitted(QPoint(), picture.size().scaled(place.size(), Qt::KeepAspectRatio));
    // A picture of 400 by 100 in a banner of 200 by 200 is scaled to 200 by 50, and centring
    // leaves 75 pixels free above and below it.
    fitted.moveCenter(shown.rect().center());
    painter.drawPixmap(fitted, picture);
    // Painting must have ended before the pixmap is handed to the label, because the painter still
    // holds it until then.
    painter.end();
    m_banner->setPixmap(shown);
}

// With `askInEdition` set, one edition of the program asks about leaving it altogether; the click
// then runs neither `closing` nor close().
QPushButton* AccountDialog::MakeCloseButton(const QPoint& position, std::function<void()> closing, bool askInEdition)
{
    auto* button = new QPushButton(this);
    Place(button, "pushButton_close", {position, QSize(14, 14)});
    button->setIcon(QIcon(Theme::Icon("close.png")));
    button->setIconSize({14, 14});
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    Style(button, "QPushButton { background-color: transparent; border: none; }");
    connect(button, &QPushButton::clicked, this, [this, closing = std::move(closing), askInEdition] {
        if (askInEdition && AppIdentity::IsCormy()) {
            U7VideoApp::GetU7VideoApp()->confirmExit();
            return;
        }
        // Called before close(), while the dialog and its fields still exist. An empty function is
        // allowed.
        if (closing)
            closing();
        close();
    });
    return button;
}

// Returns the check box, whose state StartPasswordLogin reads. The box has a place of its own,
// while the lead text and the two links share a row with a layout, so that translated texts of
// different length still follow one another.
QCheckBox* AccountDialog::MakeAgreement(const QPoint& box, const QRect& row, const QString& lead, const QString& user,
                                        const QString& privacy)
{
    auto* check = new QCheckBox(this);
    Place(check, "checkBox", {box, QSize(14, 14)});
    check->setIconSize({10, 10});
    check->setCursor(Qt::PointingHandCursor);
    Style(check, "QCheckBox { background: transparent; spacing: 0; }"
                 "QCheckBox::indicator { width: 12px; height: 12px; border: 1px solid @accountHint; border-radius: 2px;"
                 " background: transparent; }"
                 "QCheckBox::indicator:checked { background: @accountLink; border-color: @accountLink;"
                 " image: url(@icons/CheckBoxSel.png); }");

    auto* holder = new QWidget(this);
    Place(holder, "widget", row);
    auto* layout = new QHBoxLayout(holder);
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* leadLabel = new QLabel(lead, holder);
    leadLabel->setObjectName("label");
    Style(leadLabel, "QLabel { background: transparent; border: none; color: @accountHint; font-size: 9px; }");
    layout->addWidget(leadLabel);
    for (const auto& [name, text] : {std::pair{"label_protocal", user}, std::pair{"label_protocal_2", privacy}}) {
        auto* link = new ClickableLabel(holder);
        link->setObjectName(name);
        link->setText(text);
        link->setCursor(Qt::PointingHandCursor);
        Style(link, kLinkStyle);
        connect(link, &ClickableLabel::clicked, this, [] { OpenUserAgreement(); });
        layout->addWidget(link);
    }
    // Takes up the spare width, which keeps the three texts together at the left.
    layout->addStretch();
    return check;
}

// Adds a button inside the field that shows or hides the password. The first icon stands for
// hidden text, so the field should be in password mode when it is passed in.
QPushButton* AccountDialog::AddEye(QLineEdit* edit)
{
    QPushButton* eye = U7UIUtility::SetEditTrailingAction(edit, ":/icon/resources/icon/login/eye2x.png");
    eye->setObjectName("eye");
    eye->setCursor(Qt::PointingHandCursor);
    eye->setFlat(true);
    Style(eye, "QPushButton { background: transparent; border: none; }");
    // The field is the context object, so the connection ends with it. `hidden` is the state
    // before the click, and both the new mode and the new icon are its opposite.
    connect(eye, &QPushButton::clicked, edit, [edit, eye] {
        const bool hidden = edit->echoMode() == QLineEdit::Password;
        edit->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
        eye->setIcon(
            QIcon(hidden ? ":/icon/resources/icon/login/eye_close2x.png" : ":/icon/resources/icon/login/eye2x.png"));
    });
    return eye;
}

QLineEdit* AccountDialog::MakeEdit(QWidget* parent, const char* name, const QRect& geometry, const QString& placeholder,
                                   const QString& icon)
{
    auto* edit = new QLineEdit(parent);
    Place(edit, name, geometry);
    edit->setPlaceholderText(placeholder);
    // A field with a leading icon gets no style sheet here; one without an icon gets its own
    // outline.
    if (!icon.isEmpty())
        U7UIUtility::SetEditAction(edit, icon, QLineEdit::LeadingPosition);
    else
        Style(edit,
              "QLineEdit { border: 1px solid @text; border-radius: 2px; background: transparent; color: @text; }");
    return edit;
}

QPushButton* AccountDialog::MakeButton(QWidget* parent, const char* name, const QRect& geometry, const QString& text,
                                       int fontPx, int radius)
{
    auto* button = new QPushButton(text, parent);
    Place(button, name, geometry);
    button->setCursor(Qt::PointingHandCursor);
    // The two numbers are filled in order: the radius goes to %1 and the font size to %2. Any
    // further percent sign followed by a digit would be taken for a placeholder too.
    Style(button, QString("QPushButton { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 @accountStart,"
                          " stop:0.5 @accountMiddle, stop:1 @accountEnd); border: none; border-radius: %1px;"
                          " color: @text; font-size: %2px; }"
                          "QPushButton:disabled { background: @accountSend; color: @idleText; }")
                      .arg(radius)
                      .arg(fontPx));
    return button;
}

void AccountDialog::Place(QWidget* widget, const char* name, const QRect& geometry)
{
    // The geometry is relative to the parent and is not managed by a layout, so it has to fit the
    // fixed size of the dialog.
    widget->setObjectName(name);
    widget->setGeometry(geometry);
}

void AccountDialog::Style(QWidget* widget, const QString& sheet)
{
    Theme::SetStyle(widget, sheet);
}

void AccountDialog::Warn(const QString& title, const QString& text)
{
    Prompts::Warning(this, title, text);
}

// Event and Use feed two separate services, the event log and the usage statistics. A successful
// login reports to both.
void AccountDialog::Event(const char* name)
{
    EventLog::GetInstance().submitEvent(name);
}

void AccountDialog::Use(const char* name)
{
    UsageStatisticsUtil::GetInstance().submitUseData(name);
}

QFrame* AccountDialog::MakeTabLine(const char* name, const QRect& geometry)
{
    auto* line = new QFrame(this);
    Place(line, name, geometry);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

void AccountDialog::ChooseTab(QLabel* chosen, QFrame* chosenLine, QLabel* other, QFrame* otherLine)
{
    Style(chosen, "QLabel { background-color: transparent; border: none; color: @text; font-size: 12px;"
                  " font-weight: bold; }");
    Style(other, "QLabel { background-color: transparent; border: none; color: @text; font-size: 12px; }");
    chosenLine->setFixedHeight(3);
    Style(chosenLine, "QFrame { color: @accountLink; background-color: @accountLink; border: none; }");
    otherLine->setFixedHeight(1);
    Style(otherLine, "QFrame { color: @accountLink; background-color: @groove; border: none; }");
}

void AccountDialog::StartPasswordLogin(QCheckBox* agreed, QLineEdit* account, QLineEdit* password,
                                       const char* pressedUse)
{
    // The agreement is checked before the fields, so a user who has missed both sees this warning
    // first. Each refusal is logged under its own name and sends no request.
    if (!agreed->isChecked()) {
        Event("login_blocked_agreement");
        Warn(tr("错误"), tr("请接受用户协议"));
        return;
    }
    if (account->text().isEmpty() || password->text().isEmpty()) {
        Event("login_blocked_empty_username_password");
        Warn(tr("错误"), tr("请输入手机号和密码"));
        return;
    }
    // Counted after the checks, so presses that were refused do not appear in the usage figures.
    Use(pressedUse);
    U7VideoApp::GetU7VideoApp()->PhonePasswordLogin(account->text(), password->text());
}

// A code of 0 means success. Any other code shows the message and leaves the dialog open for
// another try; they are all logged as the same event, whatever the cause.
void AccountDialog::PasswordLoginAnswered(int code, const QString& msg, const char* successUse)
{
    if (code != 0) {
        Event("login_blocked_wrong_username_password");
        Warn(tr("错误"), msg);
        return;
    }
    Use(successUse);
    Event("login_success_account");
    // Comes last because closing also schedules the dialog's deletion.
    close();
}
