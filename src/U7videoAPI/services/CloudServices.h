#pragma once

#include <QString>

/// The cloud client's queues, which the engine starts before anything asks the service and stops after the last user.
/// Both on the thread of the application object.
namespace CloudServices {

/// Tells the asynchronous client who is calling (`version` and `channel`, sent with its requests) and starts the
/// request, upload and download queues.
void Start(const QString& version, const QString& channel);
/// Stops the download, upload and request queues, in that order.
void Stop();

} // namespace CloudServices
