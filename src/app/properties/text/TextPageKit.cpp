/*
 * Builds and adjusts small widgets for the text page's sections, and shows a state on a button
 * without reporting it as an edit.
 */
#include "properties/text/TextPageKit.h"

#include "kit/Theme.h"
#include "properties/parts/PropertyRow.h"
#include "shell/U7Controller.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>

namespace TextPageKit {

QFrame* MakeSeparator()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    Theme::SetStyle(line, "background-color:@edge;");
    return line;
}

void ShowToggle(QPushButton* button, std::optional<bool> on)
{
    if (!button)
        return;
    const bool pressed = on.value_or(false);
    // setChecked would emit toggled, so the blocker keeps the display of a clip's state from
    // reaching handlers as an edit.
    const QSignalBlocker quiet(button);
    button->setChecked(pressed);
    Theme::SetStyle(button,
                    pressed ? "QPushButton { background-color:@togglePressed; color:@toggleText; font-weight:bold; }"
                            : "QPushButton { background-color:@toggleOff; color:@toggleText; font-weight:bold; }");
}

void NarrowChoice(QComboBox* box, int width, int englishWidth)
{
    box->setFixedSize(U7Controller::GetU7Controller()->GetUiLanguage() ? englishWidth : width, 24);
    // The list must be a direct child of a CaptionRow, since the cast does not test it. The
    // stretch goes in at the list's own index and so pushes it to the right.
    auto* row = static_cast<CaptionRow*>(box->parentWidget());
    row->Row()->insertStretch(row->Row()->indexOf(box));
}

QString Icon(const QString& name)
{
    return ":/icon/resources/icon/textProp/" + name;
}

} // namespace TextPageKit
