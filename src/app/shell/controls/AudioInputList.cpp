/*
 * Rebuilds a combo box from the system's current sound inputs and carries the selection over by
 * device id.
 */
#include "shell/controls/AudioInputList.h"

#include <QAudioDevice>
#include <QComboBox>
#include <QMediaDevices>

void FillAudioInputs(QComboBox& list, const QString& noneText)
{
    // Read before clear(), which drops the row's data.
    const QByteArray chosen = list.currentData().toByteArray();
    const QSignalBlocker blocker(&list);
    list.clear();
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    for (const QAudioDevice& input : inputs)
        list.addItem(input.description(), input.id());
    if (inputs.isEmpty()) {
        list.addItem(noneText, QByteArray());
        return;
    }
    int index = chosen.isEmpty() ? -1 : list.findData(chosen);
    if (index < 0)
        index = list.findData(QMediaDevices::defaultAudioInput().id());
    // findData gives -1 when neither id is listed, and this turns it into row 0.
    list.setCurrentIndex(std::max(index, 0));
}
