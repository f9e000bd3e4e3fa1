/*
 * Builds picture-only buttons, and loads rounded icons late, when their button is shown.
 */
#include "shell/controls/U7FixedPushButton.h"

#include "kit/Theme.h"
#include "kit/U7PixmapUtil.h"

U7FixedPushButton* MakeIconButton(const QString& iconPath, const QSize& size, QWidget* parent)
{
    auto* button = new U7FixedPushButton(QIcon(iconPath), {}, parent);
    // Without this the icon would keep the style's default size and not fill the button.
    button->setIconSize(size);
    button->setFixedSize(size);
    button->setCursor(Qt::PointingHandCursor);
    Theme::SetStyle(button, "QPushButton { background: transparent; border: none; padding: 0; outline: none; }");
    return button;
}

void U7FixedIconButton::showEvent(QShowEvent* event)
{
    if (!m_pendingFile.isEmpty()) {
        // Taking the path out empties it, so the file is read once and not again at each later
        // show.
        const QPixmap picture(std::exchange(m_pendingFile, {}));
        // Only a picture wider than it is high goes the first way; a square or upright one goes
        // the second.
        setIcon(picture.width() > picture.height()
                    ? U7PixmapUtil::CreateRoundedPixmap(picture, size(), Theme::kPanelRadius)
                    : U7PixmapUtil::CreateRoundedPixmapWithRatio(picture, size(), Theme::kPanelRadius));
    }
    U7FixedPushButton::showEvent(event);
}
