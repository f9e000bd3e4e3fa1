/*
 * Builds the start window's side bar: a logo, a card for the user and one checkable tile per page.
 * Clicks leave as signals, and the owner answers through Select and ShowUser. The button group
 * ties tiles to pages by using the enum value as the button's id, and keeps at most one tile
 * checked.
 */
#include "home/HomeNavigation.h"

#include "home/Tile.h"
#include "kit/Labels.h"
#include "kit/Theme.h"
#include "kit/U7PixmapUtil.h"
#include "shell/AppIdentity.h"
#include "shell/Features.h"

#include <QButtonGroup>
#include <QEvent>

namespace {

constexpr QSize kAvatarSize{36, 36};
// The bar's 220 less its margins of 20 leaves a card of 180. Its margins (14 and 8), the avatar
// (36) and the spacing (10) leave 112 for the name, so 110 fits.
constexpr int kNameWidth = 110;

struct Entry {
    HomePage page;
    // The tile's object name, not a text for the user.
    const char* name;
    const char* picture;
    const char* caption;
};

constexpr Entry kEntries[] = {
    {HomePage::Drafts, "widget_home", ":/icon/resources/icon/HomePage.png", QT_TR_NOOP("首页")},
    {HomePage::ProductVideo, "widget_video_agent", ":/icon/resources/icon/homePage/VideoAgent.png",
     QT_TR_NOOP("商品视频")},
    {HomePage::ProductImages, "widget_picture_agent", ":/icon/resources/icon/homePage/PictureAgent.png",
     QT_TR_NOOP("商品图片")},
    {HomePage::VideoFission, "widget_video_fission", ":/icon/resources/icon/homePage/hot.png", QT_TR_NOOP("视频裂变")},
    {HomePage::FirstPictureAgent, "widget_first_picture_agent", ":/icon/resources/icon/homePage/FirstAgent.png",
     QT_TR_NOOP("创意agent")},
};

// The drafts page is there in every edition, the product-video page in one edition only, and the
// other three need that edition and a registered page as well.
bool IsOffered(HomePage page)
{
    switch (page) {
    case HomePage::Drafts: return true;
    case HomePage::ProductVideo: return AppIdentity::IsCormy();
    case HomePage::ProductImages:
    case HomePage::VideoFission:
    case HomePage::FirstPictureAgent: return AppIdentity::IsCormy() && Features::Pages<HomePage>::Has(page);
    }
    return false;
}

QLabel* MakeLogo(QWidget* parent)
{
    // Drawn at twice its size, for dense screens.
    QPixmap picture(AppIdentity::IsCormy() ? ":/icon/resources/icon/homePage/VeldraCormy.png"
                                           : ":/icon/resources/icon/homePage/veldra.png");
    auto* logo = new QLabel(parent);
    logo->setObjectName("label_win_icon");
    logo->setPixmap(picture);
    logo->setScaledContents(true);
    // A picture of 300x80 pixels gives a label of 150x40, into which setScaledContents fits it.
    logo->setFixedSize(picture.size() / 2);
    return logo;
}

} // namespace

HomeNavigation::HomeNavigation(QWidget* parent) : QFrame(parent), m_entries(new QButtonGroup(this))
{
    setObjectName("navi");
    setFixedWidth(220);
    Theme::SetStyle(this, R"(
        #navi { background: @panel; border-top-left-radius: 6px; border-bottom-left-radius: 6px; }
        #logWidget { background: @field; border: none; border-radius: 12px; }
        #logWidget:hover { background: @hover; })");

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 14, 20, 20);
    column->setSpacing(8);
    column->addWidget(MakeLogo(this));
    column->addSpacing(14);
    column->addWidget(MakeUserCard());
    column->addSpacing(20);

    const Tile::Look look{QBoxLayout::LeftToRight, 18,
                          "Tile:hover { background: @dialog; } Tile:checked { background: @field; }"};
    for (const Entry& entry : kEntries) {
        auto* tile = new Tile(look, entry.picture, entry.caption, this);
        tile->setObjectName(entry.name);
        tile->setFixedHeight(56);
        tile->setCheckable(true);
        column->addWidget(tile);
        tile->setVisible(IsOffered(entry.page));
        // Tiles that are not offered join the group too, so Select finds a button for every page
        // in the table.
        m_entries->addButton(tile, static_cast<int>(entry.page));
    }
    column->addStretch();
    connect(m_entries, &QButtonGroup::idClicked, this,
            [this](int id) { Q_EMIT pageClicked(static_cast<HomePage>(id)); });

    // Shows the logged-out state at first. It needs the labels that MakeUserCard has made above.
    ShowUser({}, {});
}

void HomeNavigation::ShowUser(const QString& name, const QImage& avatar)
{
    const QPixmap picture = avatar.isNull() ? QPixmap(Theme::Icon("User.png")) : QPixmap::fromImage(avatar);
    // The picture is fitted into the square without distortion: 200x100 becomes 36x18.
    m_avatar->setPixmap(U7PixmapUtil::CreateRoundedPixmap(
        picture, picture.size().scaled(kAvatarSize, Qt::KeepAspectRatio), Theme::kControlRadius));
    // Kept in full, because the label holds only the shortened text and cannot supply the name
    // again.
    m_name = name;
    ShowUserName();
}

// The page must have an entry in the table, as the group returns null for an unknown id. Checking
// a tile from code does not emit idClicked, so this causes no pageClicked.
void HomeNavigation::Select(HomePage page)
{
    m_entries->button(static_cast<int>(page))->setChecked(true);
}

// The login prompt is translated text and has to be set again; a user's name comes out unchanged.
void HomeNavigation::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        ShowUserName();
    QFrame::changeEvent(event);
}

QAbstractButton* HomeNavigation::MakeUserCard()
{
    auto* card = new QPushButton(this);
    card->setObjectName("logWidget");
    card->setFixedHeight(68);
    card->setAutoDefault(false);
    card->setFocusPolicy(Qt::NoFocus);
    card->setCursor(Qt::PointingHandCursor);
    connect(card, &QPushButton::clicked, this, &HomeNavigation::loginClicked);

    // The labels lie inside the button and let mouse presses through, so the whole card is one
    // click area.
    m_avatar = new QLabel(card);
    m_avatar->setObjectName("label_avatar");
    m_avatar->setFixedSize(kAvatarSize);
    m_avatar->setAlignment(Qt::AlignCenter);
    m_nameLabel = MakeLabel({}, card, "@text", 14);
    m_nameLabel->setObjectName("label_username");

    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 0, 8, 0);
    row->setSpacing(10);
    row->addWidget(m_avatar);
    row->addWidget(m_nameLabel, 1);
    return card;
}

void HomeNavigation::ShowUserName()
{
    m_nameLabel->ensurePolished();
    const QString text = m_name.isEmpty() ? tr("登录/注册") : m_name;
    m_nameLabel->setText(m_nameLabel->fontMetrics().elidedText(text, Qt::ElideMiddle, kNameWidth));
}
