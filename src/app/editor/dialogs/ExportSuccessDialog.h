#pragma once

#include "kit/DialogBase.h"

/// Says that an export has finished, and offers to show its file.
class ExportSuccessDialog : public DialogBase {
    Q_OBJECT
public:
    ExportSuccessDialog(QWidget* parent, const QString& filePath);
};
