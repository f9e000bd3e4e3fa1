#pragma once

#include <QWidget>

class QLabel;

/// Takes the place of a dock's title bar. A double click maximises a floating dock, and another restores it.
class DockTitleWidget : public QWidget {
    Q_OBJECT

public:
    explicit DockTitleWidget(QWidget* parent = nullptr);

    void setText(const QString& text);
    void SetHeight(int height) { setFixedHeight(height); }
    QSize sizeHint() const override { return {40, minimumHeight()}; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QLabel* m_label;
    /// Valid while the dock is maximised.
    QRect m_normalGeometry;
};
