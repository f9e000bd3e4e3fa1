#pragma once

#include <QString>

class QComboBox;

/// Fills the list with the system's sound inputs, each as its description with its id (bytes) as data. The input
/// chosen before stays chosen while it is there, else the system's default input, else the first. With no input the
/// list holds `noneText` alone, with empty data. The list's signals are blocked meanwhile. GUI thread.
void FillAudioInputs(QComboBox& list, const QString& noneText);
