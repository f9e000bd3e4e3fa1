/*
 * Lays category buttons out in a row that scrolls sideways without a visible scroll bar. A
 * button's position in `m_buttons` is its index, which a press carries through
 * `handleButtonClicked` to the outgoing signal. The hidden scroll bar holds the state of the
 * strip: its value and maximum decide where the arrow jumps, which way it points and whether it is
 * shown.
 */
#include "shell/controls/NavigationBar.h"

#include "kit/SingleDirectionScrollArea.h"
#include "kit/Theme.h"
#include "kit/U7UIUtility.h"
#include "shell/AppConstants.h"

#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QScrollBar>

namespace U7 {

NavigationButton::NavigationButton(QWidget* parent) : U7FixedPushButton(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void NavigationButton::SetImage(const QString& icon, const QString& selectedIcon)
{
    Theme::SetStyle(this, qss.arg(icon, selectedIcon));
}

void NavigationButton::SetSelect(bool selected)
{
    U7UIUtility::SetStyleProperty(this, "select", selected ? "1" : "0");
}

NavigationButtonSub::NavigationButtonSub(QWidget* parent) : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setStyle();
}

void NavigationButtonSub::setStyle()
{
    Theme::SetStyle(this, NavigationButtonSub_qss);
}

void NavigationButtonSub::SetSelect(bool selected)
{
    U7UIUtility::SetStyleProperty(this, "select", selected ? "1" : "0");
}

NavigationBar::NavigationBar(QWidget* parent)
    : QFrame(parent), m_row(new QHBoxLayout), m_arrow(MakeIconButton({}, {14, 14}, this))
{
    setObjectName("navBar");
    setFixedHeight(52);
    Theme::SetStyle(this, R"(
        #navBar { background: @panel; border: 1px solid @line; border-top-left-radius: 10px; border-top-right-radius: 10px; }
        #navRow { background: transparent; })");

    auto* row = new QWidget;
    row->setObjectName("navRow");
    row->setLayout(m_row);
    m_row->setContentsMargins(6, 0, 6, 0);
    m_row->setSpacing(16);
    auto* scroller = new SingleDirectionScrollArea(this, Qt::Horizontal);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidget(row);
    m_scroller = scroller;

    m_jump = new QPropertyAnimation(scroller->horizontalScrollBar(), "value", this);
    m_jump->setDuration(300);
    m_jump->setEasingCurve(QEasingCurve::OutCubic);
    m_arrow->setObjectName("navArrow");
    m_arrow->setFixedSize(20, 40);
    connect(m_arrow, &QPushButton::clicked, this, &NavigationBar::onScrollButton);
    connect(scroller->horizontalScrollBar(), &QScrollBar::valueChanged, this, &NavigationBar::UpdateButtonStates);
    // A resize or a new caption can change the range while the value stays the same, so both
    // signals are needed to keep the arrow right.
    connect(scroller->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &NavigationBar::UpdateButtonStates);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 4, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scroller);
    layout->addWidget(m_arrow);
}

int NavigationBar::AddButton(const QString& icon, const QString& selectedIcon, const QString& text, bool hidden)
{
    // Taken before the button is added, so the first one gets 0. Buttons are only ever appended,
    // which keeps the index captured below valid.
    const auto index = static_cast<int>(m_buttons.size());
    auto* button = m_buttons.emplace_back(new NavigationButton(this));
    button->SetImage(icon, selectedIcon);
    button->setText(text);
    m_row->addWidget(button);
    button->setHidden(hidden);
    connect(button, &QPushButton::pressed, this, [this, index] { handleButtonClicked(index); });
    return index;
}

void NavigationBar::FinishAddButton()
{
    // The stretch keeps the buttons at the left; a button added later would land to the right of
    // it.
    m_row->addStretch();
    UpdateButtonStates();
}

void NavigationBar::setButtonText(int index, const QString& text)
{
    // `value` gives null for an index outside the list, so an unknown index changes nothing.
    if (NavigationButton* button = m_buttons.value(index))
        button->setText(text);
}

void NavigationBar::handleButtonClicked(int index)
{
    if (const NavigationButton* chosen = m_buttons.value(index)) {
        for (NavigationButton* button : m_buttons)
            button->SetSelect(button == chosen);
    }
    // Sent after the selection has changed, and also for an index without a button, which leaves
    // the selection as it was.
    Q_EMIT buttonClicked(index);
}

void NavigationBar::resetUI()
{
    // A jump still running would overwrite the 0 with its next step.
    m_jump->stop();
    m_scroller->horizontalScrollBar()->setValue(0);
}

void NavigationBar::onScrollButton()
{
    const QScrollBar* bar = m_scroller->horizontalScrollBar();
    m_jump->stop();
    // With no start value set, the animation starts from where the bar is. With a maximum of 240,
    // a click at 0 goes to 240, and a click at 100 or 240 goes back to 0.
    m_jump->setEndValue(bar->value() > 0 ? 0 : bar->maximum());
    m_jump->start();
}

void NavigationBar::UpdateButtonStates()
{
    const QScrollBar* bar = m_scroller->horizontalScrollBar();
    // Uses the same test as `onScrollButton`, so the arrow points the way the next click goes.
    m_arrow->setIcon(QPixmap(Theme::Icon("Forward.png")).transformed(QTransform().rotate(bar->value() > 0 ? 180 : 0)));
    // The maximum is 0 when the whole row fits. The layout then gives the hidden arrow's width to
    // the scroller.
    m_arrow->setVisible(bar->maximum() > 0);
}

} // namespace U7
