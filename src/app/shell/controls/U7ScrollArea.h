#pragma once

#include "kit/SingleDirectionScrollArea.h"

#include <QKeyEvent>

/// The vertical scroll area of the pages. It leaves the keys to the window's shortcuts.
class U7ScrollArea : public SingleDirectionScrollArea {
    Q_OBJECT

public:
    explicit U7ScrollArea(QWidget* parent = nullptr) : SingleDirectionScrollArea(parent) {}

protected:
    void keyPressEvent(QKeyEvent* event) override { event->ignore(); }
};
