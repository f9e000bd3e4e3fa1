/*
 * Puts one button and one caption into a styled tile. The base class creates both, and each
 * derived class lays them out, stacked or side by side. The stacked tile also turns its spare
 * height into margins on each resize, repeats a press beside the button as the button's own
 * signal, and draws a solid frame while the button is checked.
 */
#include "shell/controls/ItemButton.h"

#include "kit/Labels.h"
#include "kit/Theme.h"
#include "shell/controls/U7FixedPushButton.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

ItemTile::ItemTile(QWidget* parent)
    : QWidget(parent), m_button(new U7FixedPushButton(this)), m_label(MakeLabel({}, this, "@dimText"))
{
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    Theme::SetStyle(this, R"(
        ItemTile { background: @field; border: 1px dashed @faintLine; border-radius: 6px; }
        QPushButton { background: transparent; color: @text; border: none; font-size: 12px; outline: none; })");
    m_label->setAlignment(Qt::AlignCenter);
}

ItemButton::ItemButton(QWidget* parent) : ItemTile(parent)
{
    setMinimumSize(100, 75);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(button());
    column->addWidget(label());
    // The checked frame is drawn by the tile, so a toggle of the button has to repaint the tile
    // too.
    connect(button(), &QPushButton::toggled, this, qOverload<>(&QWidget::update));
    // Only the signal is repeated: such a press neither toggles the button nor makes it emit
    // `clicked`.
    connect(this, &ItemButton::pressed, button(), &QPushButton::pressed);
}

void ItemButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT pressed();
}

void ItemButton::resizeEvent(QResizeEvent* /*event*/)
{
    // A caption that wraps needs the height of its lines at the tile's width, which its size hint does not give.
    const QLabel* caption = label();
    const int captionHeight = caption->wordWrap() ? caption->heightForWidth(width()) : caption->sizeHint().height();
    // With a button of 30 and a caption of 15, a height of 75 leaves 30: 20 go above and 10 below.
    // A height of 50 leaves 5, all above; with no room left, both margins are 0.
    const int room = std::max(height() - button()->sizeHint().height() - captionHeight, 0);
    const int top = std::min(height() * 20 / 75, room);
    layout()->setContentsMargins(0, top, 0, room - top);
}

void ItemButton::paintEvent(QPaintEvent* /*event*/)
{
    if (!button()->isChecked())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Theme::kAccent);
    painter.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 6, 6);
}

ItemTitleButton::ItemTitleButton(QWidget* parent) : ItemTile(parent)
{
    setMinimumSize(400, 40);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(12);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label());
    row->addWidget(button());
}
