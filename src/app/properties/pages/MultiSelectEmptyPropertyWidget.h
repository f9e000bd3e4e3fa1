#pragma once

#include <QWidget>

/// The notice that the selected clips have nothing in common to edit.
class MultiSelectEmptyPropertyWidget : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};
