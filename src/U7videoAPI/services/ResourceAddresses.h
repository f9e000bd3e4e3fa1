#pragma once

#include <QString>

#include <optional>

/// The service's side of `MediaFetcher`: the address of a cloud resource by its id. Any thread but the GUI thread.
namespace ResourceAddresses {

/// Of a generated voice's last finished take, or of a material's file: empty when the service knows none, nothing when
/// it does not answer. Each call makes its own blocking client, which waits for the answer or its time-out; on the GUI
/// thread the client refuses to wait, and the call ends as one that was not answered.
std::optional<QString> Ask(bool isVoice, int id, const QString& token);

} // namespace ResourceAddresses
