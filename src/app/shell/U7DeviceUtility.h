#pragma once

#include <QString>

namespace U7DeviceUtility {

/// The hardware addresses of the network adapters, in lower case and joined by commas.
QString GetDeviceID();

} // namespace U7DeviceUtility

/// Claims the name for the rest of this process. True when one of the user's processes, this one included, has it
/// already, or when it cannot be claimed at all. GUI thread.
bool IsAnotherInstanceRunning(const QString& name);
