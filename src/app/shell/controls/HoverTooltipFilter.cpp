/*
 * Watches Enter and Leave events of the registered widgets and of the tooltip itself to decide
 * when a tooltip appears and goes. Entering a widget makes it `m_current` and starts the show
 * timer, which builds a window from the widget's configuration and places it beside the widget.
 * Leaving closes the tooltip at once or through the close timer, which leaves time for the pointer
 * to reach the tooltip. There is one tooltip at a time, and showing the next closes it.
 */
#include "shell/controls/HoverTooltipFilter.h"

#include "PlatformOpen.h"

#include "kit/Buttons.h"
#include "kit/Labels.h"
#include "kit/MediaPlayer.h"
#include "kit/Theme.h"

#include <QEvent>
#include <QImageReader>
#include <QMovie>
#include <QScreen>
#include <QVBoxLayout>

namespace {

using Config = HoverTooltipFilter::TooltipConfig;

QLabel* MakeSwatch(const QSize& size, const QColor& color)
{
    QPixmap swatch(size);
    swatch.fill(color);
    auto* label = new QLabel;
    label->setPixmap(swatch);
    return label;
}

QLabel* MakePicture(const QString& path)
{
    auto* label = new QLabel;
    // A file that does not open as a movie is read as a still picture instead, and the unused
    // movie is deleted rather than kept by its parent label until the tooltip closes.
    if (auto* movie = MakeMovie(path, label); movie->isValid()) {
        label->setMovie(movie);
        movie->start();
    } else {
        delete movie;
        // The opened file is a temporary that lives to the end of this statement, so it is still
        // open while the reader uses it.
        label->setPixmap(QPixmap::fromImage(QImageReader(platform::OpenForReading(path).get()).read()));
    }
    return label;
}

QWidget* MakeTooltip(const Config& config)
{
    auto* tooltip = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    tooltip->setAttribute(Qt::WA_DeleteOnClose);
    // The leading dot limits the rule to plain QWidget objects; without it the labels and the
    // button would get a border too.
    Theme::SetStyle(tooltip, ".QWidget { background: white; border: 1px solid gray; }");
    auto* column = new QVBoxLayout(tooltip);
    column->setContentsMargins(5, 5, 5, 5);
    column->setSpacing(4);
    if (!config.imagePath.isEmpty())
        column->addWidget(MakePicture(config.imagePath));
    else if (config.showColorBlock)
        column->addWidget(MakeSwatch({320, 240}, config.color));
    if (!config.text.isEmpty()) {
        QLabel* text = MakeLabel(config.text, tooltip, "red");
        text->setWordWrap(true);
        column->addWidget(text);
    }
    if (!config.buttonText.isEmpty()) {
        auto* button = new PushButton(config.buttonText);
        if (config.buttonAction)
            QObject::connect(button, &QPushButton::clicked, tooltip, config.buttonAction);
        column->addWidget(button);
    }
    // A configuration without any content still gives a visible tooltip, a grey swatch.
    if (column->count() == 0)
        column->addWidget(MakeSwatch({100, 60}, Qt::lightGray));
    return tooltip;
}

QPoint PlaceBeside(const QWidget& widget, const QSize& size, HoverTooltipFilter::Position position)
{
    // For each position, whether the tooltip lies before the widget, at its start or after it, across and down.
    constexpr std::array<QPoint, 8> kSides{QPoint(0, -1), {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    // The table follows the order of `Position`, whose value is the index. A negative factor moves
    // back by the tooltip's size, a positive one forward by the widget's: `Left` with a tooltip
    // 200 wide gives x -200, `Below` a widget 30 high gives y 30.
    const QPoint side = kSides.at(static_cast<std::size_t>(position));
    const QPoint place = widget.mapToGlobal(QPoint(side.x() * (side.x() < 0 ? size.width() : widget.width()),
                                                   side.y() * (side.y() < 0 ? size.height() : widget.height())));
    const QRect screen = widget.screen()->geometry();
    // The left and top limits are applied last, so a tooltip larger than the screen keeps its
    // upper left corner visible.
    return {std::max(std::min(place.x(), screen.right() - size.width()), screen.left()),
            std::max(std::min(place.y(), screen.bottom() - size.height()), screen.top())};
}

} // namespace

HoverTooltipFilter::HoverTooltipFilter(QObject* parent) : QObject(parent)
{
    m_showTimer.setSingleShot(true);
    m_closeTimer.setSingleShot(true);
    m_showTimer.callOnTimeout(this, &HoverTooltipFilter::showTooltip);
    m_closeTimer.callOnTimeout(this, &HoverTooltipFilter::CloseTooltip);
}

HoverTooltipFilter::~HoverTooltipFilter()
{
    // The tooltip has no parent that would delete it, so it must be closed here.
    CloseTooltip();
}

void HoverTooltipFilter::registerWidget(QWidget* widget, const TooltipConfig& config)
{
    if (!widget)
        return;
    m_configs[widget] = config;
    widget->installEventFilter(this);
    // The keys are bare addresses, so an entry must go with its widget.
    connect(widget, &QObject::destroyed, this, [this](QObject* gone) { m_configs.remove(gone); });
}

bool HoverTooltipFilter::eventFilter(QObject* watched, QEvent* event)
{
    const bool isWidget = m_configs.contains(watched);
    if (event->type() == QEvent::Enter && isWidget) {
        m_current = static_cast<QWidget*>(watched);
        m_showTimer.start(m_configs[watched].showDelayMs);
    } else if (event->type() == QEvent::Enter && watched == m_tooltip) {
        m_closeTimer.stop();
    } else if (event->type() == QEvent::Leave && (isWidget || watched == m_tooltip)) {
        m_showTimer.stop();
        // A negative delay matters only on leaving the widget; leaving the tooltip closes it in
        // any case.
        if (!isWidget || m_configs[watched].closeDelayMs >= 0)
            scheduleCloseTooltip();
    }
    return false;
}

void HoverTooltipFilter::showTooltip()
{
    // The previous tooltip goes even if `m_current` has become null because its widget was
    // destroyed during the delay.
    CloseTooltip();
    if (!m_current)
        return;
    const TooltipConfig& config = m_configs[m_current];
    m_tooltip = MakeTooltip(config);
    m_tooltip->installEventFilter(this);
    // The size hint is used because the window has not been laid out before it is shown.
    m_tooltip->move(PlaceBeside(*m_current, m_tooltip->sizeHint(), config.position));
    m_tooltip->show();
}

void HoverTooltipFilter::scheduleCloseTooltip()
{
    // Without a current widget the default configuration applies, whose delay of 0 closes at once.
    if (const int delay = m_configs.value(m_current).closeDelayMs; delay > 0)
        m_closeTimer.start(delay);
    else
        CloseTooltip();
}

void HoverTooltipFilter::CloseTooltip()
{
    // A close still pending must not hit the next tooltip. `m_tooltip` is emptied before
    // `close()`, so events raised by closing no longer match it.
    m_closeTimer.stop();
    if (QWidget* tooltip = std::exchange(m_tooltip, nullptr))
        tooltip->close();
}
