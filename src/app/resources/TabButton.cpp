/*
 * Makes a checkable button of fixed height that joins its group and swaps its whole style sheet
 * whenever it is toggled.
 */
#include "resources/TabButton.h"

#include "kit/Theme.h"
#include "shell/AppConstants.h"

#include <QButtonGroup>

TabButton::TabButton(const QString& text, QButtonGroup* group, QWidget* parent, Caption caption)
    : U7FixedPushButton(text, parent)
{
    setCheckable(true);
    group->addButton(this);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(28);
    const auto restyle = [this, caption](bool checked) {
        if (caption == AtLeft)
            Theme::SetStyle(this, checked ? ManagerButtonSelectedLeft_qss : ManagerButtonNormalLeft_qss);
        else // In a row, the captions need room on either side.
            Theme::SetStyle(this, (checked ? ManagerButtonSelected_qss : ManagerButtonNormal_qss) +
                                      "QPushButton { padding: 0 8px; }");
    };
    connect(this, &QPushButton::toggled, this, restyle);
    // A new button is unchecked and has emitted no toggled signal yet, so its normal style has to
    // be applied by hand.
    restyle(false);
}
