#pragma once

#include <QString>

#include <optional>

/// The service's side of `MediaFetcher`: the address of a cloud resource by its id. Any thread.
namespace ResourceAddresses {

/// Of a generated voice's last finished take, or of a material's file: empty when the service knows none, nothing when
/// it does not answer. Each call makes its own blocking client on a thread of its own and blocks until the answer or
/// the client's time-out, without running the calling thread's events.
std::optional<QString> Ask(bool isVoice, int id, const QString& token);

} // namespace ResourceAddresses
