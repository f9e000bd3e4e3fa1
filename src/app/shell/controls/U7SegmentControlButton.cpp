/*
 * Slides a highlight widget behind the button chosen last. A click, or a direct call of
 * onButtonClicked, records the id in m_chosen, starts the slide and emits buttonClicked. When a
 * button is moved or resized, the event filter puts the highlight straight in its place, without a
 * slide.
 */
#include "shell/controls/U7SegmentControlButton.h"

#include "kit/Theme.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QPushButton>

U7SegmentControlButton::U7SegmentControlButton(QWidget* parent)
    : QWidget(parent),
      m_buttons(new QButtonGroup(this)),
      m_highlight(new QWidget(this)),
      m_slide(new QPropertyAnimation(m_highlight, "geometry", this))
{
    setAttribute(Qt::WA_StyledBackground);
    Theme::SetStyle(this, R"(
        U7SegmentControlButton { background: @well; border-radius: 4px; }
        #highlight { background: @line; border-radius: 4px; }
        QPushButton { background: transparent; color: @text; border: none; padding: 5px 15px; min-height: 20px; outline: none; })");
    m_highlight->setObjectName("highlight");
    m_slide->setDuration(150);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The highlight was created before the buttons, so it lies behind them. addButton needs the
    // row layout to be set by now.
    addButton({});
    addButton({});
    connect(m_buttons, &QButtonGroup::idClicked, this, &U7SegmentControlButton::onButtonClicked);
}

void U7SegmentControlButton::setButtonsText(const QList<QString>& texts)
{
    // Both texts or neither: a single one changes nothing, and a third is left out.
    for (int id = 0; id < 2 && texts.size() >= 2; ++id)
        m_buttons->button(id)->setText(texts[id]);
}

void U7SegmentControlButton::addButton(const QString& text)
{
    auto* button = new QPushButton(text, this);
    button->setCursor(Qt::PointingHandCursor);
    button->installEventFilter(this);
    // The count before the adding is the new id: 0, then 1. The button joins the group before the
    // layout can place it, since eventFilter looks up the chosen button there.
    m_buttons->addButton(button, static_cast<int>(m_buttons->buttons().size()));
    layout()->addWidget(button);
}

void U7SegmentControlButton::onButtonClicked(int id)
{
    if (!m_buttons->button(id))
        return;
    m_chosen = id;
    m_slide->stop();
    // No start value is set, so the slide begins where the highlight is now, even halfway through
    // an earlier slide.
    m_slide->setEndValue(m_buttons->button(id)->geometry());
    m_slide->start();
    Q_EMIT buttonClicked(id);
}

bool U7SegmentControlButton::eventFilter(QObject* /*watched*/, QEvent* event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
        // A slide under way still aims at the old geometry and would leave the highlight off its
        // button.
        m_slide->stop();
        m_highlight->setGeometry(m_buttons->button(m_chosen)->geometry());
    }
    return false;
}
