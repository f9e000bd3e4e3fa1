/*
 * Builds a button out of two child labels, a picture and a caption, in a row or a column. The
 * caption is set at construction and again at each language change, while the picture waits as a
 * file name until the first show. Both event handlers pass the event on to QPushButton.
 */
#include "home/Tile.h"

#include "kit/Theme.h"
#include "kit/Translations.h"

#include <QEvent>
#include <QLabel>

#include <utility>

Tile::Tile(const Look& look, const QString& picture, const char* caption, QWidget* parent)
    : QPushButton(parent),
      m_source(caption),
      m_caption(new QLabel(this)),
      m_picture(new QLabel(this)),
      m_pictureFile(picture)
{
    // In a dialog, Enter would otherwise press the first tile.
    setAutoDefault(false);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // The look's own style comes last, so it wins over the base rules of equal weight.
    Theme::SetStyle(this, "Tile { border: none; border-radius: 12px; background: transparent; }"
                          "QLabel { background: transparent; color: @text; font-size: 16px; }" +
                              look.style);

    m_picture->setScaledContents(true);
    m_picture->setFixedSize(look.pictureSize, look.pictureSize);

    auto* layout = new QBoxLayout(look.direction, this);
    // Only LeftToRight counts as a row; any other direction gets the column's margins and spacing.
    const bool isRow = look.direction == QBoxLayout::LeftToRight;
    layout->setContentsMargins(isRow ? 22 : 4, 4, 4, 4);
    layout->setSpacing(isRow ? 14 : 8);
    layout->setAlignment(isRow ? Qt::AlignLeft : Qt::AlignVCenter);
    layout->addWidget(m_picture, 0, Qt::AlignCenter);
    layout->addWidget(m_caption, 0, Qt::AlignCenter);
    Translate();
}

void Tile::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        Translate();
    QPushButton::changeEvent(event);
}

void Tile::showEvent(QShowEvent* event)
{
    // The exchange empties the name as it is read, so later shows do not load the file again.
    if (!m_pictureFile.isEmpty())
        m_picture->setPixmap(QPixmap(std::exchange(m_pictureFile, {})));
    QPushButton::showEvent(event);
}

void Tile::Translate()
{
    // Translated from the kept source text, never from the shown one. Only the pointer is stored,
    // so the caption must outlive the tile, as a literal does.
    m_caption->setText(Tr(m_source));
    setAccessibleName(m_caption->text());
}
