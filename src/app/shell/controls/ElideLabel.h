#pragma once

#include "shell/controls/ClickableLabel.h"

/// A clickable label that shortens its text with an ellipsis to the width it is given.
class ElideLabel : public ClickableLabel {
    Q_OBJECT
    Q_PROPERTY(Qt::TextElideMode elideMode READ elideMode WRITE setElideMode)
    Q_PROPERTY(int maxWidth READ maxWidth WRITE setMaxWidth)

public:
    explicit ElideLabel(QWidget* parent = nullptr);

    Qt::TextElideMode elideMode() const { return m_elideMode; }
    void setElideMode(Qt::TextElideMode mode);
    /// The most width that it asks for.
    int maxWidth() const { return m_maxWidth; }
    void setMaxWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
    int m_maxWidth = 200;
};
