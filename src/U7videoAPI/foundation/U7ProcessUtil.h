#pragma once

#include <QString>

namespace U7ProcessUtil {

/// The program's folder, without a trailing separator. The plug-in folders lie in it.
QString getExecutablePath();

} // namespace U7ProcessUtil
