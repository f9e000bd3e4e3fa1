/*
 * Builds the editor's top row and turns clicks and typing into signals, leaving the menu, search,
 * feedback and export themselves to whoever connects to them. The constructor fills one horizontal
 * layout from left to right, so the order of its calls is the order on screen. Texts are set apart
 * from construction, in `retranslateUi`, which runs at the end of the constructor and again on a
 * language change. It finishes with `setLoginUI`, which reads the account afresh and is also run
 * after a login. The buttons for minimising, maximising and closing act directly on `window()`.
 */
#include "editor/EditorTitleBar.h"

#include "editor/EditorServices.h"
#include "editor/dialogs/ShortCutDialog.h"
#include "kit/Buttons.h"
#include "kit/Labels.h"
#include "kit/LineEdit.h"
#include "kit/Theme.h"
#include "kit/U7PixmapUtil.h"
#include "shell/AppIdentity.h"
#include "shell/Features.h"
#include "shell/U7VideoApp.h"

#include <QBoxLayout>
#include <QEvent>

using namespace editor;

namespace {

// Also the side of the square window buttons and the height of the search box and logo. The bar's
// 36 pixels less its top margin of 4 leave 32, which the 28 of the avatar still fits.
constexpr int kButtonHeight = 24;
constexpr QSize kAvatarSize{28, 28};

} // namespace

EditorTitleBar::EditorTitleBar(QWidget* parent)
    : QWidget(parent), m_row(new QHBoxLayout(this)), m_logo(new QLabel(this)), m_title(MakeLabel({}, this))
{
    setObjectName("titlebar");
    setFixedHeight(36);
    m_row->setContentsMargins(10, 4, 8, 0);
    m_row->setSpacing(6);
    const QIcon logo(AppIdentity::IsCormy() ? Theme::Icon("homePage/VeldraCormy.png")
                                            : Theme::Icon("homePage/veldra.png"));
    m_logo->setPixmap(logo.pixmap(194, kButtonHeight));
    m_row->addWidget(m_logo);
    m_row->addSpacing(14);

    m_menu = AddButton(new PushButton(this), "pushButton_Menu", Theme::Icon("DownArrow.png"));
    // Which puts the arrow after the text.
    m_menu->setLayoutDirection(Qt::RightToLeft);
    // The button's lower left corner in screen coordinates, worked out at the click because the
    // window may have moved.
    connect(m_menu, &QPushButton::clicked, this,
            [this] { Q_EMIT menuPressed(m_menu->mapToGlobal(QPoint(0, m_menu->height()))); });
    m_feedback = AddButton(new PushButton(this), "pushButton_Feedback", Theme::Icon("feedback.png"));
    connect(m_feedback, &QPushButton::clicked, this, &EditorTitleBar::feedbackClicked);
    AddSearchBox();

    m_title->setObjectName("label_title");
    m_title->setAlignment(Qt::AlignCenter);
    // Ignored, so that a long draft name cannot raise the least width of the window; the stretch
    // of 1 below gives the label what the other widgets leave.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_row->addWidget(m_title, 1);

    AddUserArea();
    QToolButton* shortcuts = AddWindowButton("pushButton_shortcut", Theme::Icon("Keyboard.png"));
    connect(shortcuts, &QToolButton::clicked, this, [this] {
        // `show()` returns at once, so the dialog lives on the heap and deletes itself when
        // closed.
        auto* sheet = new ShortCutDialog(window());
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->show();
    });
    m_export = AddButton(new PrimaryPushButton(this), "pushButton_Export", Theme::Icon("Export.png"));
    connect(m_export, &QPushButton::clicked, this, &EditorTitleBar::exportClicked);
    m_row->addSpacing(14);
    connect(AddWindowButton("pushButton_Minimize", Theme::Icon("WinMinimize.png")), &QToolButton::clicked, this,
            [this] { window()->showMinimized(); });
    m_maximize = AddWindowButton("pushButton_Maximize", Theme::Icon("WinMaximize.png"));
    // The icon is not touched here: the window calls `ShowMaximized` when its state changes, which
    // also covers changes not made with this button.
    connect(m_maximize, &QToolButton::clicked, this,
            [this] { window()->isMaximized() ? window()->showNormal() : window()->showMaximized(); });
    connect(AddWindowButton("pushButton_Close", Theme::Icon("close.png")), &QToolButton::clicked, this,
            [this] { window()->close(); });
    // Must come last, as it writes to widgets made by the calls above.
    retranslateUi();
}

void EditorTitleBar::SetDraftTitle(const QString& title)
{
    m_title->setText(title);
}

void EditorTitleBar::ShowMaximized(bool maximized)
{
    m_maximize->setIcon(QIcon(maximized ? Theme::Icon("WinNormalize.png") : Theme::Icon("WinMaximize.png")));
}

void EditorTitleBar::FocusSearch()
{
    m_search->setFocus();
}

QWidget* EditorTitleBar::ExportButton() const
{
    return m_export;
}

void EditorTitleBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

QPushButton* EditorTitleBar::AddButton(QPushButton* button, const QString& name, const QString& icon)
{
    button->setObjectName(name);
    button->setIcon(QIcon(icon));
    button->setIconSize({12, 12});
    // A click leaves the keyboard focus where it was, for instance in the search box.
    button->setFocusPolicy(Qt::NoFocus);
    // Appended to the sheet that the button already carries, so that its own rules are passed on
    // too.
    Theme::SetStyle(button, button->styleSheet() + "QPushButton { padding: 0 10px; }");
    button->setFixedHeight(kButtonHeight);
    m_row->addWidget(button);
    return button;
}

QToolButton* EditorTitleBar::AddWindowButton(const QString& name, const QString& icon)
{
    auto* button = new TransparentToolButton(QIcon(icon), this);
    button->setObjectName(name);
    button->setFixedSize(kButtonHeight, kButtonHeight);
    button->setFocusPolicy(Qt::NoFocus);
    m_row->addWidget(button);
    return button;
}

void EditorTitleBar::AddSearchBox()
{
    m_search = new LineEdit(this);
    m_search->setObjectName("lineEdit_Search");
    m_search->setFixedSize(220, kButtonHeight);
    Theme::SetStyle(m_search, m_search->styleSheet() + "LineEdit { padding: 0 8px; }");
    m_search->setFocusPolicy(Qt::ClickFocus);
    // Keeps the typed text clear of the search button, which lies over the right end of the box.
    m_search->setTextMargins(0, 0, 44, 0);
    m_searchButton = new TransparentToolButton(m_search);
    m_searchButton->setFocusPolicy(Qt::NoFocus);
    auto* inside = new QHBoxLayout(m_search);
    inside->setContentsMargins(0, 0, 2, 0);
    inside->addWidget(m_searchButton, 0, Qt::AlignRight);
    m_row->addWidget(m_search);

    const auto search = [this] { Q_EMIT searchRequested(m_search->text()); };
    connect(m_searchButton, &QToolButton::clicked, this, search);
    connect(m_search, &QLineEdit::returnPressed, this, search);
    // Typing "ab" asks for "a", then "ab"; deleting both letters asks for "a" again and then emits
    // `searchCleared`. Return and the button send the text as it is, even when empty.
    connect(m_search, &QLineEdit::textChanged, this,
            [this, search](const QString& text) { text.isEmpty() ? Q_EMIT searchCleared() : search(); });
}

void EditorTitleBar::AddUserArea()
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    m_login = AddButton(new PrimaryPushButton(this), "loginBtn");
    connect(m_login, &QPushButton::clicked, this, [this, app] {
        LogEvent("login_click_main_window_left");
        app->RunLoginDialog(window(), "login_dialog_open_main_window_click");
    });
    m_avatar = new QLabel(this);
    m_avatar->setFixedSize(kAvatarSize);
    m_userName = MakeLabel({}, this);
    m_userName->setObjectName("label_UserID");
    m_row->addWidget(m_avatar);
    m_row->addWidget(m_userName);
    // Follows the signal rather than the dialog's return, so a login started elsewhere updates the
    // bar too.
    connect(app, &U7VideoApp::loginSuccess, this, [this, app] {
        app->SaveToken();
        setLoginUI();
    });
}

// Logged in without a picture, only the name shows. Logged out, only the login button shows, and
// not even that where the feature is off.
void EditorTitleBar::setLoginUI()
{
    QString name, token, refreshToken;
    QImage avatar;
    const bool loggedIn = U7VideoApp::GetU7VideoApp()->GetUserAccountInfo(name, token, refreshToken, avatar);
    m_login->setVisible(!loggedIn && Features::Account().login);
    m_avatar->setVisible(loggedIn && !avatar.isNull());
    m_avatar->setPixmap(
        U7PixmapUtil::CreateRoundedPixmap(QPixmap::fromImage(avatar), kAvatarSize, Theme::kControlRadius));
    m_userName->setVisible(loggedIn);
    // The translated label is joined to the name here, which is why a language change has to come
    // through this method.
    m_userName->setText(tr("昵称: ") + name);
}

void EditorTitleBar::retranslateUi()
{
    m_menu->setText(tr("菜单"));
    m_feedback->setText(tr("反馈"));
    m_search->setPlaceholderText(tr("搜索素材..."));
    m_searchButton->setText(tr("搜索"));
    m_login->setText(tr("登录"));
    // Found by the object name given in the constructor, as no member holds it. The two strings
    // must stay equal, since `findChild` returns null for an unknown name.
    findChild<QToolButton*>("pushButton_shortcut")->setToolTip(tr("快捷键说明"));
    m_export->setText(tr("导出"));
    setLoginUI();
}
