#pragma once

#include <QEasingCurve>
#include <QLayout>

/// Lays its items out in rows, wrapping at its width.
class FlowLayout : public QLayout {
    Q_OBJECT

public:
    /// With `animated`, a widget glides to a new place. With `tight`, a hidden widget leaves no gap.
    explicit FlowLayout(QWidget* parent = nullptr, bool animated = false, bool tight = false);
    ~FlowLayout() override;

    void setHorizontalSpacing(int spacing);
    void setVerticalSpacing(int spacing);
    int horizontalSpacing() const { return m_spacing.width(); }
    int verticalSpacing() const { return m_spacing.height(); }
    void setAnimation(int durationMs, const QEasingCurve& easing = QEasingCurve::Linear);
    void insertWidget(int index, QWidget* widget);

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    /// Tells `place` where each item goes, and returns the height that they take.
    int Arrange(const QRect& rect, const std::function<void(QLayoutItem*, const QRect&)>& place) const;
    void Place(QLayoutItem* item, const QRect& target);

    QList<QLayoutItem*> m_items;
    QSize m_spacing{10, 10};
    bool m_animated;
    bool m_tight;
    int m_durationMs = 300;
    QEasingCurve m_easing;
};
