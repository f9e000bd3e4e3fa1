/*
 * Builds one tile of the draft list and reports clicks on it through signals, leaving the opening
 * and the menu to its owner. The constructor reads the name and the length at once, while
 * showEvent fetches the picture later through ThumbnailOf, using the stored folder. The menu
 * button lies on top of the thumbnail button, so each has its own click area.
 */
#include "home/DraftItem.h"

#include "PlatformOpen.h"

#include "foundation/U7Time.h"
#include "kit/Labels.h"
#include "kit/Theme.h"
#include "kit/U7PixmapUtil.h"
#include "session/U7ProjectManager.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QImageReader>
#include <QToolButton>

#include <utility>

namespace {

constexpr QSize kThumbnailSize{110, 110};

/// A wide picture fills the square with its middle; an upright one is shown whole.
QPixmap ThumbnailOf(const QString& folder)
{
    // Not through QPixmap's loader, which would remember the picture of an earlier save; and only from a regular file,
    // as a pipe in its place would hold the start window until someone wrote into it.
    QImage picture = QImageReader(platform::OpenForReading(U7ProjectManager::GetThumbnailFile(folder)).get()).read();
    // A 160x90 picture has 70 to spare, so the 90x90 square from x = 35 is kept. A picture that
    // could not be read has size 0x0 and skips the crop.
    if (const int spare = picture.width() - picture.height(); spare > 0)
        picture = picture.copy(spare / 2, 0, picture.height(), picture.height());
    return U7PixmapUtil::CreateRoundedPixmapWithRatio(QPixmap::fromImage(picture), kThumbnailSize, Theme::kPanelRadius);
}

QToolButton* MakeButton(const QString& name, const QIcon& icon, const QSize& iconSize, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setIconSize(iconSize);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

DraftItem::DraftItem(const QString& folder, QWidget* parent) : QWidget(parent), m_folder(folder)
{
    Theme::SetStyle(this, R"(
        #thumbnail { background: @panel; border: 2px solid @panel; border-radius: 12px; padding: 0; }
        #thumbnail:hover { border-color: @accent; }
        #menuLabel { background: rgba(0, 0, 0, 150); border: none; border-radius: 4px; }
        #menuLabel:hover { background: @accent; })");

    m_thumbnail = MakeButton("thumbnail", QIcon(), kThumbnailSize, this);
    QToolButton* thumbnail = m_thumbnail;
    // Two pixels more on each side, for the border in the style above; the icon keeps its full
    // 110x110.
    thumbnail->setFixedSize(kThumbnailSize + QSize(4, 4));
    connect(thumbnail, &QToolButton::pressed, this, [this, thumbnail] {
        // The window goes away before the button is released.
        thumbnail->setDown(false);
        Q_EMIT openRequested();
    });

    QToolButton* menu = MakeButton("menuLabel", QIcon(Theme::Icon("homePage/menu.png")), {16, 16}, thumbnail);
    // The thumbnail is 114 wide, so the button spans 84 to 106 and leaves 8 pixels at the right,
    // as at the top.
    menu->setGeometry(thumbnail->width() - 30, 8, 22, 22);
    connect(menu, &QToolButton::clicked, this, [this, menu] { Q_EMIT menuRequested(menu->mapToGlobal(QPoint(8, 8))); });

    const QString name = QFileInfo(folder).fileName();
    QLabel* title = MakeLabel({}, this, "@softText", 14);
    // The font size comes from the style, which has to be applied before the metrics below are
    // taken.
    title->ensurePolished();
    title->setText(title->fontMetrics().elidedText(name, Qt::ElideMiddle, thumbnail->width()));
    // Tooltips detect rich text, so a name with markup in it is escaped to appear literally.
    setToolTip(Qt::convertFromPlainText(name, Qt::WhiteSpaceNormal));
    QLabel* length =
        MakeLabel(U7Time(U7ProjectManager::GetDurationTime(folder), true).toString(), this, "@dimText", 14);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 12, 0);
    column->setSpacing(2);
    column->addWidget(thumbnail);
    column->addSpacing(4);
    column->addWidget(title);
    column->addWidget(length);
}

void DraftItem::showEvent(QShowEvent* event)
{
    // The flag is set before reading, so a failed read is not tried again on a later show.
    if (!std::exchange(m_thumbnailRead, true))
        m_thumbnail->setIcon(ThumbnailOf(m_folder));
    QWidget::showEvent(event);
}
