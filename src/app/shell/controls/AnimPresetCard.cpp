/*
 * Draws a selectable card with a preset's title and a still of its animation, which plays while
 * the pointer is over the thumbnail. `StillOf` makes the still when the path is set; `SetHovered`
 * creates the movie on demand and deletes it again, so `m_movie` being set means the card is
 * playing. Painting takes the movie's frame if there is a valid one, and the still otherwise.
 */
#include "shell/controls/AnimPresetCard.h"

#include "PlatformOpen.h"

#include "kit/MediaPlayer.h"
#include "kit/Theme.h"
#include "shell/controls/ElideLabel.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QVBoxLayout>

namespace {

/// An animation's first frames are often still empty.
constexpr int kStillFrame = 3;
constexpr int kRadius = 8;

QPixmap StillOf(const QString& path)
{
    // The reader does not own the file, which must outlive it and so is declared first.
    const auto file = platform::OpenForReading(path);
    QImageReader reader(file.get());
    reader.setAutoTransform(true);
    QImage still;
    // Reads up to four frames and keeps the last good one, so a shorter animation or a plain
    // picture still gives a still.
    for (int frame = 0; frame <= kStillFrame && reader.canRead(); ++frame) {
        if (const QImage next = reader.read(); !next.isNull())
            still = next;
    }
    return QPixmap::fromImage(still);
}

} // namespace

AnimPresetCard::AnimPresetCard(const QString& title, const QString& gifPath, QWidget* parent)
    : QWidget(parent), m_title(new ElideLabel(this))
{
    setMinimumWidth(72);
    setFixedHeight(96);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Without tracking, moves would arrive only while a button is down and hovering would go
    // unnoticed.
    setMouseTracking(true);
    m_title->setMaxWidth(64);
    m_title->setAlignment(Qt::AlignCenter);
    // Lets clicks and moves over the title reach the card.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    Theme::SetStyle(m_title, "color: @mutedText; font-size: 12px; background: transparent; border: none;");
    auto* layout = new QVBoxLayout(this);
    // The top margin keeps the title in the lowest 20 pixels of the content.
    layout->setContentsMargins(4, 72, 4, 4);
    layout->addWidget(m_title);
    setTitle(title);
    setGifPath(gifPath);
}

void AnimPresetCard::setTitle(const QString& title)
{
    m_title->setText(title);
    setToolTip(title);
}

void AnimPresetCard::setSelected(bool selected)
{
    if (std::exchange(m_selected, selected) != selected)
        update();
}

void AnimPresetCard::setGifPath(const QString& path)
{
    // Ends the old animation first, since `SetHovered` does not replace a movie that exists.
    SetHovered(false);
    m_gifPath = path;
    m_still = path.isEmpty() ? QPixmap() : StillOf(path);
    update();
}

void AnimPresetCard::SetHovered(bool hovered)
{
    if (!hovered && m_movie) {
        delete std::exchange(m_movie, nullptr);
        // Without a movie no frame change would bring the still back.
        update();
    } else if (hovered && !m_movie && !m_still.isNull()) {
        // Reached only if a frame could be read, so an unreadable file is not played.
        m_movie = MakeMovie(m_gifPath, this);
        connect(m_movie, &QMovie::frameChanged, this, qOverload<>(&QWidget::update));
        m_movie->start();
    }
}

void AnimPresetCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
    else
        QWidget::mousePressEvent(event);
}

void AnimPresetCard::mouseMoveEvent(QMouseEvent* event)
{
    SetHovered(Thumbnail().contains(event->position().toPoint()));
}

void AnimPresetCard::enterEvent(QEnterEvent* event)
{
    // Starts the animation on entry, without waiting for a first move.
    SetHovered(Thumbnail().contains(event->position().toPoint()));
}

void AnimPresetCard::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect thumbnail = Thumbnail();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::kField);
    painter.drawRoundedRect(thumbnail, kRadius, kRadius);

    const QPixmap picture = m_movie && m_movie->isValid() ? m_movie->currentPixmap() : m_still;
    if (!picture.isNull()) {
        // Fills the thumbnail and lets the surplus be cut off: 200x100 for a 64x64 space becomes
        // 128x64.
        const QPixmap filling =
            picture.scaled(thumbnail.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.setBrush(filling);
        // A brush starts at the widget's origin, so it is shifted to centre the picture. Painting
        // with a brush also gives it the rounded corners.
        painter.setBrushOrigin(thumbnail.center() - filling.rect().center());
        painter.drawRoundedRect(thumbnail, kRadius, kRadius);
    }
    // Otherwise the outlines below would be filled with the last brush.
    painter.setBrush(Qt::NoBrush);
    if (picture.isNull()) {
        const QRect box = thumbnail.adjusted(10, 10, -10, -10);
        painter.setPen(QPen(Theme::kDimText, 1.5));
        painter.drawRoundedRect(box, 4, 4);
        painter.drawLine(box.topLeft() + QPoint(4, 4), box.bottomRight() - QPoint(4, 4));
    }
    painter.setPen(m_selected ? QPen(Theme::kText, 2) : QPen(Theme::kSeparator, 1));
    // The inset keeps the two pixel outline of a selected card within the thumbnail.
    painter.drawRoundedRect(thumbnail.adjusted(1, 1, -1, -1), kRadius, kRadius);
}
