#pragma once

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

/// Shows a rich tooltip once the pointer has rested on a registered widget, and closes it when the pointer has left
/// both the widget and the tooltip.
class HoverTooltipFilter : public QObject {
    Q_OBJECT

public:
    enum class Position { Above, Below, Left, Right, AboveLeft, AboveRight, BelowLeft, BelowRight };

    struct TooltipConfig {
        /// A picture or an animation.
        QString imagePath = {};
        QString text = {};
        /// A swatch of `color`, when there is no picture.
        bool showColorBlock = false;
        QColor color = {};
        QString buttonText = {};
        std::function<void()> buttonAction = {};
        int showDelayMs = 500;
        /// With a negative delay the tooltip stays until the pointer has entered and left it.
        int closeDelayMs = 0;
        Position position = Position::Above;
    };

    explicit HoverTooltipFilter(QObject* parent = nullptr);
    ~HoverTooltipFilter() override;

    void registerWidget(QWidget* widget, const TooltipConfig& config);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTooltip();
    void scheduleCloseTooltip();
    void CloseTooltip();

    QHash<const QObject*, TooltipConfig> m_configs;
    QTimer m_showTimer;
    QTimer m_closeTimer;
    QPointer<QWidget> m_current;
    QPointer<QWidget> m_tooltip;
};
