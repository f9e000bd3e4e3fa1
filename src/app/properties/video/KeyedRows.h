#pragma once

#include "properties/parts/PropertyRow.h"
#include "shell/controls/AnimPropertyWidget.h"

#include <QEvent>
#include <QHBoxLayout>

/// Room at the end of a row that is as wide as the keyframe buttons of the row above while they show, and gone while
/// they hide (as for several clips), so that both rows' boxes stay in line. Owned by its row.
class KeyButtonsRoom : public QWidget {
public:
    KeyButtonsRoom(QWidget* buttons, int width, QWidget* row) : QWidget(row)
    {
        setFixedWidth(width);
        setVisible(!buttons->isHidden());
        buttons->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::ShowToParent)
            show();
        else if (event->type() == QEvent::HideToParent)
            hide();
        return false;
    }
};

/// Leaves room at the end of a row for the keyframe buttons that the row above has, so that both rows' boxes line
/// up: the second coordinate of a point is keyed with the first.
inline void LineUpWithKeyedRow(CaptionRow* row, const CaptionRow* keyed)
{
    // The row's spacing goes before the room, as before the buttons.
    if (AnimPropertyWidget* buttons = keyed->KeyButtons())
        row->Row()->addWidget(new KeyButtonsRoom(buttons, buttons->sizeHint().width(), row));
}
