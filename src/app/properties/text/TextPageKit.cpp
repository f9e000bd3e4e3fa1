#include "properties/text/TextPageKit.h"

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
    line->setStyleSheet("background-color:#4E4E4E;");
    return line;
}

void ShowToggle(QPushButton* button, std::optional<bool> on)
{
    if (!button)
        return;
    const bool pressed = on.value_or(false);
    const QSignalBlocker quiet(button);
    button->setChecked(pressed);
    button->setStyleSheet(pressed ? "QPushButton { background-color:#BBBBBB; color:#EEEEEE; font-weight:bold; }"
                                  : "QPushButton { background-color:#000000; color:#EEEEEE; font-weight:bold; }");
}

void NarrowChoice(QComboBox* box, int width, int englishWidth)
{
    box->setFixedSize(U7Controller::GetU7Controller()->GetUiLanguage() ? englishWidth : width, 24);
    auto* row = static_cast<CaptionRow*>(box->parentWidget());
    row->Row()->insertStretch(row->Row()->indexOf(box));
}

QString Icon(const QString& name)
{
    return ":/icon/resources/icon/textProp/" + name;
}

} // namespace TextPageKit
