#pragma once

#include <QString>

class QWidget;

namespace U7FileUtility {

/// Whether a file keeps both limits (0 is no limit); tells the user which one it breaks. GUI thread.
bool CheckVideoFileLimit(QWidget* parent, const QString& path, int maxMegabytes, int maxSeconds);

} // namespace U7FileUtility
